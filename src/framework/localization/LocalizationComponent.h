#pragma once

#include <charconv>
#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "framework/localization/Language.h"

namespace fw {

// How a localisation component starts.
struct LocalizationDef {
    // The language texts are looked up in until SetLanguage says otherwise.
    Language language = Language::English;
    // Looked in when the current language has no text for a key; Unspecified means none.
    Language fallbackLanguage = Language::Unspecified;
};

// Localised texts by key, one dictionary per language, and the current language. Dictionaries
// come from dictionary text (ParseData) or one by one (AddRawString); lookups go to the current
// language, then to the fallback language, and a key found in neither gives "<NoKey>" + key, so a
// missing translation shows on screen instead of an empty label.
//
// Dictionary text is XML:
//
//     <?xml version="1.0" encoding="UTF-8"?>
//     <Dictionaries>
//       <Dictionary Language="ChineseSimplified">
//         <String Key="Hint.AdLoadFailed" Value="广告加载失败,请稍后再试" />
//       </Dictionary>
//     </Dictionaries>
//
// The root is <Dictionaries>; each <Dictionary> names its language by LanguageName; each <String>
// has a non-empty Key and a Value (entities such as &amp; and &#10; decoded). Any other element,
// an unknown language or a key given twice for one language makes the whole text fail, and
// nothing of it is kept. Values may hold "{0}", "{1}"… placeholders for GetString's arguments.
class LocalizationComponent {
public:
    // What a lookup of a key with no text gives, followed by the key.
    static constexpr std::string_view kMissingKeyPrefix = "<NoKey>";

    explicit LocalizationComponent(const LocalizationDef& def = {});

    // The language lookups use.
    Language GetLanguage() const { return m_Language; }
    void SetLanguage(Language language) { m_Language = language; }
    // Sets the language by its name; an unknown name is logged as a warning and changes nothing
    // (false).
    bool SetLanguage(std::string_view languageName);
    // LanguageName of the current language ("English"), as localised asset paths use it.
    std::string_view CurrentLanguageName() const { return LanguageName(m_Language); }
    // The language looked in when the current one lacks a key (Unspecified: none).
    Language FallbackLanguage() const { return m_FallbackLanguage; }
    void SetFallbackLanguage(Language language) { m_FallbackLanguage = language; }

    // Reads dictionary text (format above) and adds all its strings. False when the text is not
    // a valid dictionary or repeats a key already held; the reason, with its line, is logged as a
    // warning and nothing is added.
    bool ParseData(std::string_view dictionaryText);

    // Adds one text for language; false (nothing changed) when the key is empty or already has a
    // text in that language.
    bool AddRawString(Language language, std::string_view key, std::string_view value);
    // Adds one text for the current language.
    bool AddRawString(std::string_view key, std::string_view value) {
        return AddRawString(m_Language, key, value);
    }
    // Whether the current language has a text for key (the fallback is not consulted).
    bool HasRawString(std::string_view key) const;
    // The text of key in the current language, else in the fallback language, else nothing.
    std::optional<std::string> GetRawString(std::string_view key) const;
    // Removes key from the current language's dictionary; true when it was there.
    bool RemoveRawString(std::string_view key);
    // Forgets every text of every language.
    void RemoveAllRawStrings() { m_Dictionaries.clear(); }
    // How many texts the current language has.
    std::size_t DictionaryCount() const;

    // The text of key (see GetRawString), or "<NoKey>" + key.
    std::string GetString(std::string_view key) const;
    // The text of key with "{0}", "{1}"… replaced by the arguments (texts as they are, numbers in
    // invariant form, bools as "True"/"False"); see Format.
    template <class... Args>
    std::string GetString(std::string_view key, const Args&... args) const {
        return Format(GetString(key), std::vector<std::string>{ArgText(args)...});
    }

    // pattern with each "{n}" replaced by args[n] and "{{" / "}}" by "{" / "}". A placeholder
    // that is malformed, carries a format suffix or names a missing argument stays as written,
    // so a bad translation degrades visibly instead of failing.
    static std::string Format(std::string_view pattern, const std::vector<std::string>& args);

private:
    using Dictionary = std::map<std::string, std::string, std::less<>>;

    const Dictionary* Find(Language language) const;

    static std::string ArgText(std::string_view text) { return std::string(text); }
    static std::string ArgText(const char* text) { return std::string(text); }
    static std::string ArgText(const std::string& text) { return text; }
    static std::string ArgText(bool value) { return value ? "True" : "False"; }
    template <class T>
    requires std::is_arithmetic_v<T>
    static std::string ArgText(T value) {
        char buffer[64];
        const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
        return std::string(buffer, result.ptr);
    }

    Language m_Language;
    Language m_FallbackLanguage;
    std::map<Language, Dictionary> m_Dictionaries;
};

}  // namespace fw
