/*
 * Supplies the row base's defaults: parsers that reject input and JSON conversion of two integers.
 */
#include "game/config/GMModelBase.h"

namespace tavrik {
namespace {

// A missing field leaves `out` unchanged; a present null, string or 1.0 throws.
void ReadInt(const nlohmann::json& json, const char* name, std::int32_t& out) {
    const auto it = json.find(name);
    if (it == json.end()) {
        return;
    }
    if (!it->is_number_integer()) {
        throw std::invalid_argument(std::string("JSON field '") + name + "' is not an integer.");
    }
    out = it->get<std::int32_t>();
}

}  // namespace

bool GMModelBase::ParseDataRow(std::string_view, const std::any&) {
    return false;
}

bool GMModelBase::ParseDataRow(std::span<const std::uint8_t>, std::size_t, std::size_t,
                               const std::any&) {
    return false;
}

nlohmann::ordered_json GMModelBase::ToJson() const {
    nlohmann::ordered_json json;
    json["ErrorCode"] = m_ErrorCode;
    json["Id"] = m_Id;
    return json;
}

// ErrorCode is read first, so it keeps its new value if Id then throws.
void GMModelBase::FromJson(const nlohmann::json& json) {
    ReadInt(json, "ErrorCode", m_ErrorCode);
    ReadInt(json, "Id", m_Id);
}

}  // namespace tavrik
