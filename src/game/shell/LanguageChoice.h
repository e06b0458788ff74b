#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "framework/localization/Language.h"

namespace tavrik {

// Which language the game starts in, and why. In order: the command line's --language ("en" or
// "zh", for this run only), the language the player chose (stored under "Setting.Language"),
// the system locale (the first of LC_ALL, LC_MESSAGES and LANG that is set: "zh…" is Chinese,
// anything else English).
struct LanguageChoice {
    fw::Language language = fw::Language::English;
    // Why, as the start-up log says it: "--language en", "stored setting", "system locale
    // en_US.UTF-8", "no system locale".
    std::string reason;
    // A stored value the game does not offer, which is to be replaced by the chosen language.
    bool replaceStored = false;

    // The start-up log line: "language: English (system locale en_US.UTF-8)".
    std::string LogLine() const;

    // The language of a --language value; nothing for anything but "en" and "zh".
    static std::optional<fw::Language> FromOption(std::string_view value);
    // What is wrong with the options' --language value; empty when it is absent or good.
    static std::string OptionError(const std::map<std::string, std::string>& extraOptions);
    // The language of a locale name ("zh_CN.UTF-8" → Chinese, "C" → English).
    static fw::Language FromLocale(std::string_view locale);
    // The choice for a --language value (empty: none given), a stored setting (empty: none) and
    // the environment (getenv by default). An unknown option value is a std::invalid_argument.
    static LanguageChoice Choose(std::string_view option, std::string_view stored,
                                 const std::function<const char*(const char*)>& environment = {});
};

}  // namespace tavrik
