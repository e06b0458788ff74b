/*
 * Looks texts up through the registry's localisation component, fetched anew on each call, so no
 * state is held here. Lookups still answer without that component: Get returns the key, TableText
 * the fallback. SwitchLanguage changes the component first, then the stored setting, then the open
 * interface.
 */
#include "game/ui/GameText.h"

#include "framework/log/Log.h"
#include "framework/settings/SettingComponent.h"
#include "framework/ui/UIComponent.h"
#include "game/shell/GameEntryBase.h"

namespace tavrik {

std::string GameText::Get(std::string_view key) {
    const fw::LocalizationComponent* localization = GameEntryBase::Localization();
    return localization != nullptr ? localization->GetString(key) : std::string(key);
}

std::function<std::string(std::string_view)> GameText::Localizer() {
    // Captures nothing and calls Get at the time of use, so a stored copy follows later language
    // changes.
    return [](std::string_view key) { return Get(key); };
}

void GameText::SwitchLanguage(fw::Language language) {
    fw::LocalizationComponent* localization = GameEntryBase::Localization();
    // Choosing the current language again ends here, without a save or a relabelling.
    if (localization == nullptr || localization->GetLanguage() == language) {
        return;
    }
    localization->SetLanguage(language);
    if (fw::SettingComponent* setting = GameEntryBase::Setting()) {
        setting->SetString(LanguageSettingKey, std::string(fw::LanguageName(language)));
        setting->Save();
    }
    if (fw::UIComponent* ui = GameEntryBase::UI()) {
        // Comes after SetLanguage, so that relabelled texts are looked up in the new language.
        ui->Relocalize();
    }
    fw::Log::Info("language: " + std::string(DisplayName(language)) + " (chosen in the settings)");
}

std::string_view GameText::DisplayName(fw::Language language) {
    switch (language) {
        case fw::Language::ChineseSimplified:
            return "Chinese";
        case fw::Language::ChineseTraditional:
            return "Chinese (Traditional)";
        default:
            return fw::LanguageName(language);
    }
}

std::string GameText::TableTextKey(std::string_view table, std::string_view field, int id) {
    return std::string(table) + "." + std::string(field) + "." + std::to_string(id);
}

std::string GameText::TableText(std::string_view table, std::string_view field, int id,
                                std::string_view fallback) {
    const fw::LocalizationComponent* localization = GameEntryBase::Localization();
    if (localization == nullptr) {
        return std::string(fallback);
    }
    // The result is empty for a missing key, where Get would return a marker text; that is how the
    // fallback gets its turn.
    std::optional<std::string> text = localization->GetRawString(TableTextKey(table, field, id));
    return text ? *std::move(text) : std::string(fallback);
}

}  // namespace tavrik
