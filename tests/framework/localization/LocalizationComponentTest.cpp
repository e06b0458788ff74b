/*
 * Checks looking strings up by key and language, filling {n} placeholders, and the XML reader that
 * loads the dictionaries. Entries go in through ParseData, which takes a whole text, or through
 * AddRawString, one at a time, and are read back with GetString, GetRawString and HasRawString.
 * The component keeps a current language, and HasRawString and DictionaryCount look at that
 * language alone, so each SetLanguage call changes what the later expectations refer to. A
 * rejected text shows itself by a false return and by one logged warning, which a WarningCapture
 * sees only if it was built before the call.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "framework/localization/LocalizationComponent.h"
#include "framework/log/Log.h"
#include "support/LogCapture.h"

namespace {

using fw::Language;
using fw::LocalizationComponent;

// The framework log's warnings while it lives.
struct WarningCapture : fwtest::LogCapture {
    WarningCapture() : fwtest::LogCapture(fw::LogLevel::Warning) {}
};

// The two languages are uneven on purpose: only Hint.AdLoadFailed is in both. Garden.Slider and
// Only.Chinese exist in Chinese alone and Empty in English alone, which gives the fallback tests
// their gaps. Adding a missing key to either side would break those tests.
constexpr const char* kTwoLanguages = R"(<?xml version="1.0" encoding="UTF-8"?>
<!-- test dictionary -->
<Dictionaries>
  <Dictionary Language="ChineseSimplified">
    <String Key="Hint.AdLoadFailed" Value="广告加载失败,请稍后再试" />
    <String Key="Garden.Slider" Value="{0}再施肥{1}%就长成{2}啦" />
    <String Key='Only.Chinese' Value='只有中文' />
  </Dictionary>
  <Dictionary Language="English">
    <String Key="Hint.AdLoadFailed" Value="Ad &quot;failed&quot; &amp; &lt;retry&gt;&#10;&#x4E2D;" />
    <String Key="Empty" Value="" />
  </Dictionary>
</Dictionaries>
)";

TEST(LocalizationComponent, LooksKeysUpInTheCurrentLanguage) {
    LocalizationComponent localization;
    // English is the language of a component built without options, and the tests that never call
    // SetLanguage rely on it.
    EXPECT_EQ(localization.GetLanguage(), Language::English);
    ASSERT_TRUE(localization.ParseData(kTwoLanguages));

    // The value mixes named entities with a decimal reference (&#10;, a line feed) and a
    // hexadecimal one (&#x4E2D;, three bytes in UTF-8), so each decoding path is covered by one
    // string.
    EXPECT_EQ(localization.GetString("Hint.AdLoadFailed"),
              "Ad \"failed\" & <retry>\n\xE4\xB8\xAD");  // entities decoded, U+4E2D in UTF-8
    EXPECT_EQ(localization.GetString("Empty"), "");
    // This is the number of strings in the current language, not of dictionaries. Both happen to
    // be 2 here; the Korean check in the next test, which expects 0, tells them apart.
    EXPECT_EQ(localization.DictionaryCount(), 2u);

    localization.SetLanguage(Language::ChineseSimplified);
    EXPECT_EQ(localization.CurrentLanguageName(), "ChineseSimplified");
    EXPECT_EQ(localization.GetString("Hint.AdLoadFailed"), "广告加载失败,请稍后再试");
    // The number is turned into text before it is inserted, and the % after {1} is an ordinary
    // character of the pattern.
    EXPECT_EQ(localization.GetString("Garden.Slider", "小树", 85, "大树"),
              "小树再施肥85%就长成大树啦");
    EXPECT_FALSE(localization.HasRawString("Empty"));
}

TEST(LocalizationComponent, MissingKeysShowTheNoKeyFormAndTheFallbackFillsGaps) {
    LocalizationComponent localization;
    ASSERT_TRUE(localization.ParseData(kTwoLanguages));
    EXPECT_EQ(localization.GetString("Only.Chinese"), "<NoKey>Only.Chinese");
    // The raw lookup reports a miss as nullopt instead of the <NoKey> text, so a caller can tell a
    // missing key from a stored string.
    EXPECT_EQ(localization.GetRawString("Only.Chinese"), std::nullopt);

    localization.SetFallbackLanguage(Language::ChineseSimplified);
    EXPECT_EQ(localization.GetString("Only.Chinese"), "只有中文");
    // The current language still wins where it has the key.
    EXPECT_EQ(localization.GetString("Empty"), "");
    EXPECT_FALSE(localization.HasRawString("Only.Chinese"));  // only the current language
    // The <NoKey> form comes back only after both the current and the fallback language have
    // missed.
    EXPECT_EQ(localization.GetString("Nowhere"), "<NoKey>Nowhere");

    // GetString still reaches the Chinese fallback from a language that has no entries, while the
    // count of 0 shows that fallback strings are not counted.
    localization.SetLanguage(Language::Korean);  // no dictionary at all
    EXPECT_EQ(localization.GetString("Only.Chinese"), "只有中文");
    EXPECT_EQ(localization.DictionaryCount(), 0u);
}

TEST(LocalizationComponent, LanguageByName) {
    WarningCapture warnings;
    // Starts in a language that no later line asks for, so the first GetLanguage check can pass
    // only if the call by name took effect.
    LocalizationComponent localization({.language = Language::Korean});
    EXPECT_TRUE(localization.SetLanguage(std::string_view("ChineseTraditional")));
    EXPECT_EQ(localization.GetLanguage(), Language::ChineseTraditional);
    EXPECT_FALSE(localization.SetLanguage(std::string_view("Klingon")));
    EXPECT_FALSE(localization.SetLanguage(std::string_view("english")));  // names are exact
    // The two refused names left the last accepted language in place.
    EXPECT_EQ(localization.GetLanguage(), Language::ChineseTraditional);
    // One warning for each refused name; the accepted one logs nothing.
    EXPECT_EQ(warnings.Lines().size(), 2u);
    EXPECT_EQ(fw::ParseLanguage("Japanese"), Language::Japanese);
    EXPECT_EQ(fw::LanguageName(Language::English), "English");
}

TEST(LocalizationComponent, ABadDictionaryTextFailsWholeAndNamesItsLine) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"not xml at all", "line 1"},
        {"", "no root element"},
        {"<Strings/>", "<Dictionaries>"},
        {"<Dictionaries>\n<Dictionary Language=\"English\">\n<String Key=\"a\" Value=\"x\"/>\n"
         "<String Key=\"b\" Value=\"y\">\n</Dictionary></Dictionaries>",
         "line 5"},  // <String> never closed: the mismatch is found on line 5
        {"<Dictionaries><Dictionary Language=\"Klingon\"/></Dictionaries>", "Klingon"},
        {"<Dictionaries><Dictionary/></Dictionaries>", "no Language"},
        {"<Dictionaries><Dictionary Language=\"English\"><Text Key=\"a\" Value=\"b\"/>"
         "</Dictionary></Dictionaries>",
         "<Text>"},
        {"<Dictionaries><Dictionary Language=\"English\"><String Value=\"b\"/>"
         "</Dictionary></Dictionaries>",
         "no Key"},
        {"<Dictionaries><Dictionary Language=\"English\"><String Key=\"a\"/>"
         "</Dictionary></Dictionaries>",
         "no Value"},
        {"<Dictionaries><Dictionary Language=\"English\">\n<String Key=\"a\" Value=\"1\"/>\n"
         "<String Key=\"a\" Value=\"2\"/></Dictionary></Dictionaries>",
         "line 3: key 'a' appears twice"},
        {"<Dictionaries><Dictionary Language=\"English\"><String Key=\"a\" Value=\"&bogus;\"/>"
         "</Dictionary></Dictionaries>",
         "&bogus;"},
        {"<Dictionaries><Dictionary Language=\"English\"><String Key=\"a\" Value=\"&#0;\"/>"
         "</Dictionary></Dictionaries>",
         "not a character"},
        {"<!DOCTYPE d [<!ENTITY x \"y\">]><Dictionaries/>", "document type"},
        {"<Dictionaries><!-- never closed </Dictionaries>", "unterminated comment"},
        {"<Dictionaries></Dictionaries><Dictionaries/>", "after the root"},
        {"<Dictionaries a=\"1\" a=\"2\"/>", "appears twice"},
    };
    for (const auto& [text, expected] : cases) {
        SCOPED_TRACE(text);
        // A new capture for each case keeps the count below at one warning per text.
        WarningCapture warnings;
        LocalizationComponent localization;
        // A valid first dictionary keeps its strings when a later text fails.
        ASSERT_TRUE(localization.ParseData(
            "<Dictionaries><Dictionary Language=\"English\"><String Key=\"kept\" Value=\"k\"/>"
            "</Dictionary></Dictionaries>"));
        EXPECT_FALSE(localization.ParseData(text));
        // Has to be an ASSERT, because the next line reads Lines()[0].
        ASSERT_EQ(warnings.Lines().size(), 1u);
        EXPECT_NE(warnings.Lines()[0].find(expected), std::string::npos) << warnings.Lines()[0];
        // The single entry is "kept". Some of the texts hold a well-formed "a" before their fault,
        // so a count of 2 would mean that part of a failed text was stored.
        EXPECT_EQ(localization.DictionaryCount(), 1u);
        EXPECT_FALSE(localization.HasRawString("a"));
    }
}

TEST(LocalizationComponent, RepeatingAKeyAlreadyHeldAddsNothing) {
    WarningCapture warnings;
    LocalizationComponent localization;
    // Without a language argument the entry goes to the current language, English here.
    ASSERT_TRUE(localization.AddRawString("a", "old"));
    EXPECT_FALSE(localization.AddRawString("a", "new"));
    EXPECT_FALSE(localization.AddRawString("", "no key"));
    // The new key "b" comes before the clash on "a", so a reader that stored entries as it met
    // them would leave "b" behind.
    EXPECT_FALSE(
        localization.ParseData("<Dictionaries><Dictionary Language=\"English\">"
                               "<String Key=\"b\" Value=\"b\"/><String Key=\"a\" Value=\"x\"/>"
                               "</Dictionary></Dictionaries>"));
    EXPECT_EQ(localization.GetString("a"), "old");
    EXPECT_FALSE(localization.HasRawString("b"));  // all or nothing
    // The warning is ParseData's; the two refused AddRawString calls answer with false and log
    // nothing.
    EXPECT_EQ(warnings.Lines().size(), 1u);
    // The same key in another language is a different entry.
    EXPECT_TRUE(localization.AddRawString(Language::Korean, "a", "ko"));
    // Removes the entry of the current language only: the Korean "a" is still found below.
    EXPECT_TRUE(localization.RemoveRawString("a"));
    EXPECT_FALSE(localization.RemoveRawString("a"));
    localization.SetLanguage(Language::Korean);
    EXPECT_EQ(localization.GetString("a"), "ko");
    localization.RemoveAllRawStrings();
    EXPECT_EQ(localization.GetString("a"), "<NoKey>a");
}

TEST(LocalizationComponent, FormatFillsPlaceholdersAndLeavesBadOnesVisible) {
    // Only the indexes 0 and 1 have an argument. Doubled braces stand for one literal brace, so
    // {{0}} gives {0} and not A, and a placeholder that cannot be filled is copied through
    // unchanged.
    const std::vector<std::string> args = {"A", "B"};
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"{0}-{1}-{0}", "A-B-A"},
        {"{{0}} is {0}", "{0} is A"},
        {"{2} {0}", "{2} A"},        // no third argument
        {"{0:D2} {1}", "{0:D2} B"},  // format suffixes are not supported
        {"{x} {", "{x} {"},
        {"}", "}"},
        {"", ""},
    };
    for (const auto& [pattern, expected] : cases) {
        EXPECT_EQ(LocalizationComponent::Format(pattern, args), expected) << pattern;
    }
    LocalizationComponent localization;
    localization.AddRawString("n", "{0}|{1}|{2}|{3}");
    // Covers one conversion per argument type: the float drops trailing zeros and the bool is
    // written as True with a capital letter.
    EXPECT_EQ(localization.GetString("n", 7, 2.5f, true, std::string("s")), "7|2.5|True|s");
    // The missing-key form is formatted too, so the key still shows.
    EXPECT_EQ(localization.GetString("none", 1), "<NoKey>none");
}

TEST(LocalizationComponent, TheShippedDictionaryParses) {
    // Binary mode hands the parser the bytes exactly as they are on disk, with no line end
    // conversion.
    std::ifstream in(std::string(FRUVIA_SOURCE_DIR) + "/assets/config/dictionary.xml",
                     std::ios::binary);
    ASSERT_TRUE(in) << "assets/config/dictionary.xml is missing";
    std::stringstream text;
    text << in.rdbuf();
    WarningCapture warnings;
    LocalizationComponent localization({.language = Language::ChineseSimplified});
    // The message picks the first warning only if there is one, so a failure without a warning
    // does not index an empty list.
    ASSERT_TRUE(localization.ParseData(text.str()))
        << (warnings.Lines().empty() ? "" : warnings.Lines()[0]);
    EXPECT_EQ(localization.GetString("Hint.AdLoadFailed"), "广告加载失败,请稍后再试");
    EXPECT_EQ(localization.GetString("Hint.FeiLiaoGain", 100), "+100肥料");
    // Taken before the language switch, since the count follows the current language.
    const std::size_t chineseCount = localization.DictionaryCount();
    localization.SetLanguage(Language::English);
    // Every text exists in both languages.
    EXPECT_EQ(localization.DictionaryCount(), chineseCount);
}

TEST(LocalizationComponent, TakesTheXmlAroundTheStrings) {
    // A byte-order mark, declaration, comments, processing instructions and text between the
    // elements are all allowed; quotes of either kind and spaces around "=" too.
    LocalizationComponent localization;
    // The CDATA section holds <raw>, which would be refused as an unknown element if it were read
    // as markup. The line break inside the Value attribute is kept as a line break, not turned
    // into a space.
    ASSERT_TRUE(localization.ParseData(
        "\xEF\xBB\xBF<?xml version='1.0'?>\n<!-- c -->\n<Dictionaries><?pi x?>\n"
        "<Dictionary Language = 'English'>text<![CDATA[<raw>]]>\n"
        "<String Key=\"a\" Value='x\ny &#x1F349;'/><!-- c --></Dictionary></Dictionaries>\n"));
    EXPECT_EQ(localization.GetString("a"), "x\ny \xF0\x9F\x8D\x89");  // U+1F349

    // Created only now, so that it sees the warnings of the failing text alone.
    WarningCapture warnings;
    EXPECT_FALSE(
        localization.ParseData("<Dictionaries>\n\n<Dictionary Language=\"English\">"
                               "<String Key=\"b\" Value=\"&#xD800;\"/>"
                               "</Dictionary></Dictionaries>"));
    ASSERT_EQ(warnings.Lines().size(), 1u);
    EXPECT_NE(warnings.Lines()[0].find("line 3: character reference '&#xD800;' is not"),
              std::string::npos)
        << warnings.Lines()[0];
}

}  // namespace
