/*
 * Checks small string helpers and the UTF-8 functions next to them. Empty tests accept pointers,
 * strings and optionals, white space is removed by Unicode character and not by byte, and
 * AllIndexOf lists the matches of one character. The UTF-8 part tells well-formed text from broken
 * text, replaces the broken parts and reads decimal digits from several scripts.
 */
#include "game/util/StringExt.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "game/util/Utf8.h"

namespace tavrik {
namespace {

TEST(StringExt, IsNullOrEmpty) {
    // The typed pointer picks the C string overload and shows that null counts as empty.
    const char* none = nullptr;
    EXPECT_TRUE(StringExt::IsNullOrEmpty(none));
    EXPECT_TRUE(StringExt::IsNullOrEmpty(""));
    EXPECT_FALSE(StringExt::IsNullOrEmpty(" "));
    EXPECT_TRUE(StringExt::IsNullOrEmpty(std::string()));
    EXPECT_FALSE(StringExt::IsNullOrEmpty(std::string("x")));
    EXPECT_TRUE(StringExt::IsNullOrEmpty(std::optional<std::string>()));
    EXPECT_TRUE(StringExt::IsNullOrEmpty(std::optional<std::string>("")));
    EXPECT_FALSE(StringExt::IsNullOrEmpty(std::optional<std::string>("x")));
}

TEST(StringExt, RemoveWhitespaceRemovesUnicodeSpaces) {
    // Besides the ASCII ones this holds an ideographic space, a no-break space, a line separator
    // and a hair space, each several bytes long in UTF-8.
    EXPECT_EQ(StringExt::RemoveWhitespace(" a\tb\u3000c\u00A0d\n\r\u2028e\u200Af "), "abcdef");
    // Not white space: zero-width space, ideographs, and bytes that are not UTF-8.
    EXPECT_EQ(StringExt::RemoveWhitespace("x\u200By 西 瓜\xFF"), "x\u200By西瓜\xFF");
    EXPECT_EQ(StringExt::RemoveWhitespace(""), "");
}

TEST(StringExt, AllIndexOfListsEveryPosition) {
    // Neighbouring matches at 3 and 4 and the one at the very end are listed separately.
    EXPECT_EQ(StringExt::AllIndexOf("a,b,,c,", ','), (std::vector<std::int32_t>{1, 3, 4, 6}));
    EXPECT_TRUE(StringExt::AllIndexOf("abc", '#').empty());
    EXPECT_TRUE(StringExt::AllIndexOf("", '#').empty());
}

TEST(Utf8, RejectsIllFormedSequencesAndReplacesThem) {
    const std::vector<std::pair<std::string, bool>> validity = {
        {"plain", true},
        {"西瓜🍉", true},
        {"\xC0\xAF", false},          // overlong
        {"\xED\xA0\x80", false},      // surrogate
        {"\xF4\x90\x80\x80", false},  // above U+10FFFF
        {"\xE4\xB8", false},          // truncated
        {"\x80", false},
    };
    for (const auto& [text, valid] : validity) {
        EXPECT_EQ(Utf8::IsValid(text), valid) << text;
    }
    // The literal is split because a hex escape takes in all hex digits that follow, and b is one.
    // The stray byte becomes one replacement character, and the two bytes of the cut-off sequence
    // share a single one.
    EXPECT_EQ(Utf8::Sanitize("a\xFF"
                             "b\xE4\xB8"),
              "a\uFFFDb\uFFFD");
    EXPECT_EQ(Utf8::DecimalDigitValue(U'7'), 7);
    // A fullwidth nine and, below it, an Arabic-Indic nine both count as 9, while the superscript
    // two gives -1.
    EXPECT_EQ(Utf8::DecimalDigitValue(U'\uFF19'), 9);
    EXPECT_EQ(Utf8::DecimalDigitValue(U'\u0669'), 9);
    EXPECT_EQ(Utf8::DecimalDigitValue(U'\u00B2'), -1);
    EXPECT_EQ(Utf8::DecimalDigitValue(U'a'), -1);
    EXPECT_EQ(Utf8::DecimalDigitValue(U'\u19DA'), -1);  // a number sign, not a digit
}

}  // namespace
}  // namespace tavrik
