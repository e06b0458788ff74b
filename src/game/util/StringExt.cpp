/*
 * Filters and searches a text in one forward pass each, building a new result and leaving the
 * input as it was.
 */
#include "game/util/StringExt.h"

#include "game/util/Utf8.h"

namespace tavrik {

std::string StringExt::RemoveWhitespace(std::string_view target) {
    std::string out;
    out.reserve(target.size());
    std::size_t pos = 0;
    while (pos < target.size()) {
        const std::size_t start = pos;
        const std::optional<char32_t> cp = Utf8::Next(target, pos);
        // Utf8::Next has moved pos past the character, so the slice from start copies a multi-byte
        // character whole.
        if (!cp || !Utf8::IsWhiteSpace(*cp)) {
            out.append(target.substr(start, pos - start));
        }
    }
    return out;
}

std::vector<std::int32_t> StringExt::AllIndexOf(std::string_view target, char value) {
    std::vector<std::int32_t> indices;
    for (std::size_t i = target.find(value); i != std::string_view::npos;
         i = target.find(value, i + 1)) {
        indices.push_back(static_cast<std::int32_t>(i));
    }
    return indices;
}

}  // namespace tavrik
