#pragma once

#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "framework/localization/Language.h"
#include "framework/localization/LocalizationComponent.h"

namespace fwtest {

// The language the test rigs show: Chinese, the game's own, unless FRUVIA_TEST_LANGUAGE names
// another (FRUVIA_TEST_LANGUAGE=English to look at the screenshots in English).
inline fw::Language RigLanguage() {
    const char* name = std::getenv("FRUVIA_TEST_LANGUAGE");
    if (name != nullptr && *name != '\0') {
        if (auto language = fw::ParseLanguage(name)) {
            return *language;
        }
    }
    return fw::Language::ChineseSimplified;
}

// A localisation component holding the game's dictionary, in RigLanguage().
inline std::unique_ptr<fw::LocalizationComponent> GameDictionary() {
    auto localization = std::make_unique<fw::LocalizationComponent>(
        fw::LocalizationDef{RigLanguage(), fw::Language::ChineseSimplified});
    std::ifstream in(std::string(FRUVIA_SOURCE_DIR) + "/assets/config/dictionary.xml",
                     std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    localization->ParseData(text.str());
    return localization;
}

}  // namespace fwtest
