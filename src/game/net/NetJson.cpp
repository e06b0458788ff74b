/*
 * Checks, parses and writes JSON text without letting malformed input raise a parse exception.
 * Parse measures nesting with a flat scan first, so the parser never sees text that is too deep.
 */
#include "game/net/NetJson.h"

namespace tavrik {

// With maxDepth 1, "[[1]]" fails at the second bracket, where depth becomes 2. Surplus closing
// brackets just lower the count; rejecting them is left to the parser.
bool NetJson::DepthWithin(std::string_view text, int maxDepth) {
    int depth = 0;
    bool inString = false;
    bool escaped = false;
    for (char c : text) {
        if (inString) {
            if (escaped) {
                // Exactly one character is skipped after a backslash, so \" keeps the string open
                // while \\" closes it.
                escaped = false;
            } else if (c == '\\') {
                escaped = true;
            } else if (c == '"') {
                inString = false;
            }
            continue;
        }
        if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > maxDepth) {
                return false;
            }
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return true;
}

std::optional<nlohmann::json> NetJson::Parse(std::string_view text, int maxDepth) {
    if (!DepthWithin(text, maxDepth)) {
        return std::nullopt;
    }
    nlohmann::json json = nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
    if (json.is_discarded()) {
        return std::nullopt;
    }
    return json;
}

std::string NetJson::Quote(std::string_view value) {
    return nlohmann::json(std::string(value))
        .dump(-1, ' ', /*ensure_ascii=*/false, nlohmann::json::error_handler_t::replace);
}

std::optional<std::string> NetJson::AsText(const nlohmann::json& value) {
    if (value.is_string()) {
        return value.get<std::string>();
    }
    // Also true for unsigned values; 1.0, booleans and null fall through to nothing.
    if (value.is_number_integer()) {
        return value.dump();
    }
    return std::nullopt;
}

}  // namespace tavrik
