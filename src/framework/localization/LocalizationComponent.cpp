/*
 * Holds one dictionary per language and looks texts up by key. Switching the language changes only
 * which dictionary is consulted; nothing is loaded or dropped. GetRawString and GetString go on to
 * the fallback language, whereas HasRawString, RemoveRawString and DictionaryCount see the current
 * language alone.
 */
#include "framework/localization/LocalizationComponent.h"

#include <set>
#include <utility>

#include "framework/localization/DictionaryXml.h"
#include "framework/log/Log.h"

namespace fw {

LocalizationComponent::LocalizationComponent(const LocalizationDef& def)
    : m_Language(def.language), m_FallbackLanguage(def.fallbackLanguage) {}

bool LocalizationComponent::SetLanguage(std::string_view languageName) {
    const std::optional<Language> language = ParseLanguage(languageName);
    if (!language) {
        Log::Warning("Unknown language '" + std::string(languageName) + "'.");
        return false;
    }
    m_Language = *language;
    return true;
}

bool LocalizationComponent::ParseData(std::string_view dictionaryText) {
    std::vector<DictionaryString> strings;
    try {
        strings = ReadDictionaryXml(dictionaryText);
    } catch (const DictionaryXmlError& e) {
        Log::Warning(std::string("Dictionary text is not valid: ") + e.what());
        return false;
    }
    // The check runs over all strings before the first is stored, so a refused text leaves the
    // dictionaries as they were. Repeats within the text were already refused by
    // ReadDictionaryXml; this finds clashes with strings held from before.
    for (const DictionaryString& s : strings) {
        if (const Dictionary* existing = Find(s.language);
            existing != nullptr && existing->contains(s.key)) {
            Log::Warning("Dictionary text repeats the key '" + s.key + "' already held for " +
                         std::string(LanguageName(s.language)) + ".");
            return false;
        }
    }
    for (DictionaryString& s : strings) {
        m_Dictionaries[s.language].emplace(std::move(s.key), std::move(s.value));
    }
    return true;
}

// An existing text is not overwritten: the call returns false and the old value stays.
bool LocalizationComponent::AddRawString(Language language, std::string_view key,
                                         std::string_view value) {
    if (key.empty()) {
        return false;
    }
    Dictionary& dictionary = m_Dictionaries[language];
    if (dictionary.contains(key)) {
        return false;
    }
    dictionary.emplace(std::string(key), std::string(value));
    return true;
}

// Returns null for a language that never received a string, and unlike operator[] does not create
// an entry for it.
const LocalizationComponent::Dictionary* LocalizationComponent::Find(Language language) const {
    const auto it = m_Dictionaries.find(language);
    return it == m_Dictionaries.end() ? nullptr : &it->second;
}

// Can be false for a key that GetRawString still finds in the fallback language.
bool LocalizationComponent::HasRawString(std::string_view key) const {
    const Dictionary* dictionary = Find(m_Language);
    return dictionary != nullptr && dictionary->contains(key);
}

// Tries the current language, then the fallback unless that is unspecified or the same. An empty
// text counts as found and stops the search.
std::optional<std::string> LocalizationComponent::GetRawString(std::string_view key) const {
    std::vector<Language> order{m_Language};
    if (m_FallbackLanguage != Language::Unspecified && m_FallbackLanguage != m_Language) {
        order.push_back(m_FallbackLanguage);
    }
    for (Language language : order) {
        if (const Dictionary* dictionary = Find(language)) {
            if (const auto it = dictionary->find(key); it != dictionary->end()) {
                return it->second;
            }
        }
    }
    return std::nullopt;
}

bool LocalizationComponent::RemoveRawString(std::string_view key) {
    const auto it = m_Dictionaries.find(m_Language);
    if (it == m_Dictionaries.end()) {
        return false;
    }
    const auto entry = it->second.find(key);
    if (entry == it->second.end()) {
        return false;
    }
    it->second.erase(entry);
    return true;
}

std::size_t LocalizationComponent::DictionaryCount() const {
    const Dictionary* dictionary = Find(m_Language);
    return dictionary == nullptr ? 0 : dictionary->size();
}

// A missing key comes back as the key behind a prefix, so the gap shows on screen instead of an
// empty text.
std::string LocalizationComponent::GetString(std::string_view key) const {
    if (std::optional<std::string> text = GetRawString(key)) {
        return *std::move(text);
    }
    return std::string(kMissingKeyPrefix) + std::string(key);
}

// Replaces {N} with args[N], and {{ or }} with a single brace. Doubled braces are tested first,
// from left to right: "{{{0}}}" with the argument "7" gives '{', then "7", then '}', so "{7}".
std::string LocalizationComponent::Format(std::string_view pattern,
                                          const std::vector<std::string>& args) {
    std::string out;
    out.reserve(pattern.size());
    std::size_t i = 0;
    while (i < pattern.size()) {
        const char c = pattern[i];
        if (c == '{' && i + 1 < pattern.size() && pattern[i + 1] == '{') {
            out += '{';
            i += 2;
            continue;
        }
        if (c == '}' && i + 1 < pattern.size() && pattern[i + 1] == '}') {
            out += '}';
            i += 2;
            continue;
        }
        if (c == '{') {
            const std::size_t close = pattern.find('}', i + 1);
            if (close != std::string_view::npos) {
                const std::string_view digits = pattern.substr(i + 1, close - i - 1);
                std::size_t index = 0;
                const auto [ptr, ec] =
                    std::from_chars(digits.data(), digits.data() + digits.size(), index);
                // The whole content must be a number within args. Otherwise the brace is copied as
                // it stands and scanning goes on behind it, so "{1}" with one argument stays
                // "{1}".
                if (!digits.empty() && ec == std::errc{} && ptr == digits.data() + digits.size() &&
                    index < args.size()) {
                    // The argument goes straight to the output and is not scanned, so braces
                    // inside it are kept.
                    out += args[index];
                    i = close + 1;
                    continue;
                }
            }
        }
        out += c;
        ++i;
    }
    return out;
}

}  // namespace fw
