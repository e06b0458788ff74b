/*
 * Settles the start-up language and the reason for it, which LogLine turns into one line of text.
 * Choose tries its sources in turn and returns at the first that gives an answer, so a
 * command-line value hides the stored setting, and a stored setting hides the environment. The
 * functions keep no state between calls. Replacing a stored value is left to the caller, who is
 * told of it through replaceStored.
 */
#include "game/shell/LanguageChoice.h"

#include <cstdlib>
#include <stdexcept>

#include "game/shell/ProcedureLaunch.h"
#include "game/ui/GameText.h"

namespace tavrik {

std::string LanguageChoice::LogLine() const {
    return "language: " + std::string(GameText::DisplayName(language)) + " (" + reason + ")";
}

std::optional<fw::Language> LanguageChoice::FromOption(std::string_view value) {
    if (value == "en") {
        return fw::Language::English;
    }
    if (value == "zh") {
        return fw::Language::ChineseSimplified;
    }
    return std::nullopt;
}

std::string LanguageChoice::OptionError(const std::map<std::string, std::string>& extraOptions) {
    const auto it = extraOptions.find("language");
    if (it == extraOptions.end() || FromOption(it->second)) {
        return {};
    }
    return "--language takes en or zh, not '" + it->second + "'";
}

// The test looks at two characters and is case-sensitive, so "zh_TW" also gives simplified
// Chinese. A shorter name such as "C" is fine, since substr from position 0 clips to the length
// instead of throwing.
fw::Language LanguageChoice::FromLocale(std::string_view locale) {
    return locale.substr(0, 2) == "zh" ? fw::Language::ChineseSimplified : fw::Language::English;
}

LanguageChoice LanguageChoice::Choose(std::string_view option, std::string_view stored,
                                      const std::function<const char*(const char*)>& environment) {
    LanguageChoice choice;
    if (!option.empty()) {
        const std::optional<fw::Language> language = FromOption(option);
        if (!language) {
            throw std::invalid_argument(OptionError({{"language", std::string(option)}}));
        }
        choice.language = *language;
        choice.reason = "--language " + std::string(option);
        return choice;
    }
    if (!stored.empty()) {
        // A stored language the game does not offer becomes English, and is stored so.
        choice.language = ProcedureLaunch::LanguageFor(stored);
        // LanguageFor falls back to English, so a name that differs from the stored text marks it
        // for replacement: "Japanese" gives English and true.
        choice.replaceStored = stored != fw::LanguageName(choice.language);
        choice.reason = choice.replaceStored
                            ? "stored setting '" + std::string(stored) + "' is not offered"
                            : "stored setting";
        return choice;
    }
    std::function<const char*(const char*)> read = environment;
    if (!read) {
        read = [](const char* name) -> const char* { return std::getenv(name); };
    }
    for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = read(variable);
        // A variable set to an empty string counts as unset, and the search goes on to the next
        // one.
        if (value != nullptr && *value != '\0') {
            choice.language = FromLocale(value);
            choice.reason = "system locale " + std::string(value);
            return choice;
        }
    }
    choice.language = fw::Language::English;
    choice.reason = "no system locale";
    return choice;
}

}  // namespace tavrik
