/*
 * Builds the error texts that the templated readers in the header throw, so a rejected payload
 * names the member or the payload kind at fault.
 */
#include "game/net/NetRecord.h"

namespace tavrik {

void NetRecord::WrongType(std::string_view name, std::string_view type) {
    throw std::invalid_argument("The member '" + std::string(name) + "' is not a " +
                                std::string(type) + ".");
}

void NetRecord::RequireObject(const nlohmann::json& json, std::string_view what) {
    if (!json.is_object()) {
        throw std::invalid_argument(std::string(what) + ": the payload is not a JSON object.");
    }
}

}  // namespace tavrik
