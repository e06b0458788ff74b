/*
 * Converts between languages and their names through one table used in both directions, so a name
 * from LanguageName parses back to the same value.
 */
#include "framework/localization/Language.h"

#include <array>
#include <utility>

namespace fw {

namespace {

// A new enumerator needs a row here and a larger array size; without the row LanguageName falls
// back to "Unspecified" and ParseLanguage does not find it.
constexpr std::array<std::pair<Language, std::string_view>, 16> kNames = {{
    {Language::Unspecified, "Unspecified"},
    {Language::ChineseSimplified, "ChineseSimplified"},
    {Language::ChineseTraditional, "ChineseTraditional"},
    {Language::English, "English"},
    {Language::Japanese, "Japanese"},
    {Language::Korean, "Korean"},
    {Language::French, "French"},
    {Language::German, "German"},
    {Language::Spanish, "Spanish"},
    {Language::Portuguese, "Portuguese"},
    {Language::Russian, "Russian"},
    {Language::Italian, "Italian"},
    {Language::Thai, "Thai"},
    {Language::Vietnamese, "Vietnamese"},
    {Language::Indonesian, "Indonesian"},
    {Language::Arabic, "Arabic"},
}};

}  // namespace

std::string_view LanguageName(Language language) {
    for (const auto& [value, name] : kNames) {
        if (value == language) {
            return name;
        }
    }
    return "Unspecified";
}

// "Unspecified" is a valid name here, so a caller that needs a real language must test for it.
std::optional<Language> ParseLanguage(std::string_view name) {
    for (const auto& [value, text] : kNames) {
        if (text == name) {
            return value;
        }
    }
    return std::nullopt;
}

}  // namespace fw
