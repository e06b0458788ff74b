#pragma once

#include <optional>
#include <string_view>

namespace fw {

// The languages a dictionary can be written for. The names (LanguageName) are what the settings
// store ("Setting.Language") and the dictionary files hold, and what localised asset paths use,
// so they never change once shipped.
enum class Language {
    Unspecified = 0,
    ChineseSimplified,
    ChineseTraditional,
    English,
    Japanese,
    Korean,
    French,
    German,
    Spanish,
    Portuguese,
    Russian,
    Italian,
    Thai,
    Vietnamese,
    Indonesian,
    Arabic,
};

// The language's name, exactly its enumerator ("ChineseSimplified", "English").
std::string_view LanguageName(Language language);
// The language of that exact name (case-sensitive); nothing for any other text.
std::optional<Language> ParseLanguage(std::string_view name);

}  // namespace fw
