#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace tavrik {

// UTF-8 decoding and the few Unicode character classes the text utilities need. std::regex and
// <cctype> only see bytes, so every check that speaks of "characters" goes through here.
class Utf8 {
public:
    // U+FFFD, written in place of every ill-formed sequence by Sanitize.
    static constexpr char32_t kReplacement = U'\uFFFD';

    // Decodes the code point starting at byte pos and moves pos past it. For an ill-formed
    // sequence returns nullopt and moves pos past its maximal ill-formed prefix (at least 1 byte);
    // at or past the end returns nullopt and leaves pos.
    static std::optional<char32_t> Next(std::string_view text, std::size_t& pos);
    // Whether text is well-formed UTF-8 (no overlongs, surrogates or values above U+10FFFF).
    static bool IsValid(std::string_view text);
    // text with every ill-formed sequence replaced by U+FFFD, as a lenient UTF-8 decoder does.
    static std::string Sanitize(std::string_view text);
    // Appends the UTF-8 form of cp (must be a Unicode scalar value).
    static void Append(std::string& out, char32_t cp);
    // White space as .NET's char.IsWhiteSpace: categories Zs, Zl, Zp and U+0009-000D, U+0085.
    static bool IsWhiteSpace(char32_t cp);
    // Value 0-9 of a decimal digit (category Nd, any script); -1 for every other code point.
    static int DecimalDigitValue(char32_t cp);
};

}  // namespace tavrik
