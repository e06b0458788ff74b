#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <type_traits>

#include "framework/localization/Language.h"
#include "framework/localization/LocalizationComponent.h"

namespace tavrik {

// The texts the player sees, by dictionary key, in the current language of the registry's
// localisation component. Code never holds a visible sentence: it names the key here.
class GameText {
public:
    // The settings key of the language the player chose.
    static constexpr const char* LanguageSettingKey = "Setting.Language";

    // The text of key; "<NoKey>" + key when the dictionary lacks it, the key itself when there is
    // no localisation component (tools and bare tests).
    static std::string Get(std::string_view key);
    // The text of key with "{0}", "{1}"… filled with the arguments.
    template <class... Args>
    static std::string Format(std::string_view key, const Args&... args) {
        return fw::LocalizationComponent::Format(Get(key), {ArgText(args)...});
    }
    // Get as a function, for layout texts that name a key.
    static std::function<std::string(std::string_view)> Localizer();

    // The player's choice in the settings: the language changes at once, is stored, and every
    // form shows it (open ones relabelled, later ones built anew).
    static void SwitchLanguage(fw::Language language);
    // How the log names a language: "English", "Chinese".
    static std::string_view DisplayName(fw::Language language);

    // The dictionary key of a table row's display name ("TreeInfo.TreeName.3"); the dictionary
    // holds every language's name beside the table's own.
    static std::string TableTextKey(std::string_view table, std::string_view field, int id);
    // That name in the current language, or fallback (the table's text) when the dictionary has
    // no entry for it.
    static std::string TableText(std::string_view table, std::string_view field, int id,
                                 std::string_view fallback);

private:
    static std::string ArgText(std::string_view text) { return std::string(text); }
    static std::string ArgText(const char* text) { return std::string(text); }
    static std::string ArgText(const std::string& text) { return text; }
    template <class T>
    requires std::is_arithmetic_v<T>
    static std::string ArgText(T value) { return std::to_string(value); }
};

}  // namespace tavrik
