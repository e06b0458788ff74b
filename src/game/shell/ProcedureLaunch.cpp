/*
 * Prepares the app on its first phase: opens the loading screen, settles the language, derives the
 * resource variant from it and applies the saved sound settings, then asks for the splash phase on
 * the first update. The framework components are fetched through GameEntryBase and checked for
 * null, so a step without its component is skipped or uses defaults. The static language helpers
 * also serve LanguageChoice, which calls LanguageFor to judge a stored name.
 */
#include "game/shell/ProcedureLaunch.h"

#include <string>

#include "framework/app/App.h"
#include "framework/audio/SoundComponent.h"
#include "framework/datanode/DataNodeComponent.h"
#include "framework/localization/LocalizationComponent.h"
#include "framework/log/Log.h"
#include "framework/resource/ResourceComponent.h"
#include "framework/settings/SettingComponent.h"
#include "framework/ui/UIComponent.h"
#include "framework/ui/UiSpriteCache.h"
#include "game/config/AssetUtility.h"
#include "game/shell/GameEntryBase.h"
#include "game/shell/LanguageChoice.h"
#include "game/shell/ProcedurePreload.h"
#include "game/shell/ProcedureSplash.h"
#include "game/ui/SoundExtension.h"

namespace tavrik {

// Decides which stored languages are kept. It is wider than the --language option: Korean and
// traditional Chinese pass here, though the option takes just "en" and "zh".
bool ProcedureLaunch::IsSupportedLanguage(fw::Language language) {
    switch (language) {
        case fw::Language::ChineseSimplified:
        case fw::Language::ChineseTraditional:
        case fw::Language::English:
        case fw::Language::Korean:
            return true;
        default:
            return false;
    }
}

fw::Language ProcedureLaunch::LanguageFor(std::string_view stored) {
    if (stored.empty()) {
        return fw::Language::English;
    }
    const std::optional<fw::Language> parsed = fw::ParseLanguage(stored);
    // A name that does not parse and one that parses to an unsupported language end the same way,
    // in English.
    return parsed && IsSupportedLanguage(*parsed) ? *parsed : fw::Language::English;
}

std::string_view ProcedureLaunch::ResourceVariantOf(fw::Language language) {
    switch (language) {
        case fw::Language::ChineseTraditional:
            return "zh-tw";
        case fw::Language::English:
            return "en-us";
        case fw::Language::Korean:
            return "ko-kr";
        // Simplified Chinese has no case of its own and is served by this default, as is any
        // language not listed above.
        default:
            return "zh-cn";
    }
}

void ProcedureLaunch::OnEnter(ProcedureComponent& owner) {
    ProcedureBase::OnEnter(owner);
    OpenLoadingForm();
    // Must run before InitCurrentVariant, which reads the m_Language set here.
    InitLanguageSettings();
    InitCurrentVariant();
    fw::Log::Info("Init quality settings complete.");
    InitSoundSettings();
    if (fw::DataNodeComponent* dataNode = GameEntryBase::DataNode()) {
        dataNode->SetBool("IsAppLaunch", true);
    }
}

void ProcedureLaunch::OnUpdate(ProcedureComponent& owner, const fw::FrameTime& time) {
    ProcedureBase::OnUpdate(owner, time);
    // Asked for on every update, but the change is applied right after the first one, so the phase
    // lasts a single update.
    ChangeState<ProcedureSplash>(owner);
}

// The loading screen's layout is requested ahead of the others, as it is the first form OnEnter
// opens.
void ProcedureLaunch::DecodeFirstPicturesAhead(fw::ResourceComponent& resources) {
    // Decoded on worker threads while this thread builds the game and draws the frames before
    // those forms open.
    fw::UiSpriteCache::PrefetchLayout(resources,
                                      AssetUtility::GetUIFormAsset(LoadingFormAssetName));
    for (const char* form : FormsDecodedAhead) {
        fw::UiSpriteCache::PrefetchLayout(resources, AssetUtility::GetUIFormAsset(form));
    }
}

void ProcedureLaunch::OpenLoadingForm() const {
    // Nothing is loaded yet: the loading screen waits for the preload phase's progress.
    if (fw::DataNodeComponent* dataNode = GameEntryBase::DataNode()) {
        // Progress and error are reset before the form opens, so it cannot start with values from
        // earlier. This happens even when there is no UI component.
        dataNode->SetFloat(LoadingKey::Progress, 0.f);
        dataNode->SetString(LoadingKey::Error, "");
    }
    fw::UIComponent* ui = GameEntryBase::UI();
    if (ui == nullptr) {
        return;
    }
    const std::string asset = AssetUtility::GetUIFormAsset(LoadingFormAssetName);
    fw::ResourceComponent* resources = GameEntryBase::Resource();
    // A missing layout is reported by name and the launch goes on without a loading screen. With
    // no resource component the check is skipped and opening is tried anyway.
    if (resources != nullptr && !resources->Exists(asset)) {
        fw::Log::Warning("The loading screen cannot open: its layout '" + asset + "' is missing.");
        return;
    }
    // An exception that left this method would end OnEnter early, and the language and sound steps
    // after it would not run.
    try {
        ui->OpenUIForm(asset, LoadingFormGroupName);
    } catch (const std::exception& e) {
        fw::Log::Warning(std::string("The loading screen cannot open: ") + e.what());
    }
}

void ProcedureLaunch::InitLanguageSettings() {
    fw::SettingComponent* setting = GameEntryBase::Setting();
    // No setting component gives an empty string, which Choose reads as nothing stored.
    const std::string stored = setting ? setting->GetString(LanguageSettingKey) : std::string();
    std::string option;
    if (const fw::App* app = GameEntryBase::App()) {
        if (auto it = app->Options().extra.find("language"); it != app->Options().extra.end()) {
            option = it->second;
        }
    }
    // The option wins for this run and is not written to the settings: Choose returns before it
    // looks at the stored value, so replaceStored stays false.
    const LanguageChoice choice = LanguageChoice::Choose(option, stored);
    m_Language = choice.language;
    if (choice.replaceStored && setting) {
        // A language the game does not offer: English is stored in its place, so the setting
        // always names a language the game runs in.
        setting->SetString(LanguageSettingKey, fw::LanguageName(m_Language));
        setting->Save();
    }
    // The component is given the final choice, after any replacement, so it matches what the
    // settings hold when a stored value was used or replaced.
    if (fw::LocalizationComponent* localization = GameEntryBase::Localization()) {
        localization->SetLanguage(m_Language);
    }
    fw::Log::Info(choice.LogLine());
    fw::Log::Info("Init language settings complete, current language is '" +
                  std::string(fw::LanguageName(m_Language)) + "'.");
}

// Depends on m_Language alone: English gives "en-us", Korean "ko-kr".
void ProcedureLaunch::InitCurrentVariant() {
    // The asset tree holds one variant; the name is kept for resources that gain variants.
    m_Variant = std::string(ResourceVariantOf(m_Language));
    fw::Log::Info("Init current variant complete.");
}

void ProcedureLaunch::InitSoundSettings() {
    fw::SoundComponent* sound = GameEntryBase::Sound();
    fw::SettingComponent* setting = GameEntryBase::Setting();
    // Without a sound component there is nothing to apply to. A missing setting component is
    // different: the groups still get defaults, unmuted at DefaultVolume.
    if (sound == nullptr) {
        fw::Log::Warning("Sound settings are not applied: there is no sound component.");
        return;
    }
    for (const char* group : {SoundExtension::MusicGroupName, SoundExtension::SoundGroupName,
                              SoundExtension::UISoundGroupName}) {
        const std::string name(group);
        // Keys are built from the group name, so a group called X reads "Setting.XMuted" and
        // "Setting.XVolume". Renaming a group would therefore lose the player's saved values for
        // it.
        const bool muted = setting ? setting->GetBool("Setting." + name + "Muted", false) : false;
        const float volume = setting
                                 ? setting->GetFloat("Setting." + name + "Volume", DefaultVolume)
                                 : DefaultVolume;
        // Mute state and volume are applied separately, so a muted group still receives its saved
        // volume.
        SoundExtension::Mute(*sound, name, muted);
        SoundExtension::SetVolume(*sound, name, volume);
    }
    fw::Log::Info("Init sound settings complete.");
}

}  // namespace tavrik
