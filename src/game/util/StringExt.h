#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tavrik {

// Small text helpers used by statistics and logging: emptiness of a text that may be absent,
// white-space removal and the positions of a character.
class StringExt {
public:
    // True for a null pointer or "".
    static bool IsNullOrEmpty(const char* target) { return target == nullptr || *target == '\0'; }
    // True for "".
    static bool IsNullOrEmpty(std::string_view target) { return target.empty(); }
    // True for "".
    static bool IsNullOrEmpty(const std::string& target) { return target.empty(); }
    // True for no text or "".
    static bool IsNullOrEmpty(const std::optional<std::string>& target) {
        return !target || target->empty();
    }

    // target without any white-space character (Unicode white space, as char.IsWhiteSpace).
    // Ill-formed UTF-8 bytes are kept as they are.
    static std::string RemoveWhitespace(std::string_view target);
    // Every byte index at which value occurs in target, ascending.
    static std::vector<std::int32_t> AllIndexOf(std::string_view target, char value);
};

}  // namespace tavrik
