#pragma once

#include <string>
#include <string_view>

#include "framework/localization/Language.h"
#include "game/shell/ProcedureBase.h"

namespace fw {
class ResourceComponent;
}  // namespace fw

namespace tavrik {

// The entry phase. On entry it shows the loading screen, settles the player's language (stored
// under "Setting.Language"; only Chinese Simplified, Chinese Traditional, English and Korean are
// offered, anything else becomes English and is stored so), the resource variant of that language,
// and the stored mute flags and volumes of the three sound groups; it marks the data node
// "IsAppLaunch". On its first update the app moves on to the splash.
class ProcedureLaunch : public ProcedureBase {
public:
    static constexpr const char* LanguageSettingKey = "Setting.Language";
    // Volume of a sound group that has never been set (0..1).
    static constexpr float DefaultVolume = 0.7f;
    // The loading screen's layout (it has no UIFormInfo row) and the UI group it covers all in.
    static constexpr const char* LoadingFormAssetName = "LoadingForm";
    // Forms shown first after the loading screen, whose pictures are decoded while it shows.
    static constexpr const char* FormsDecodedAhead[] = {"HomeForm"};
    // Queues the pictures of the loading screen, then of FormsDecodedAhead, for the decode
    // workers: called as soon as the resources exist, so the decodes overlap the rest of the
    // start-up.
    static void DecodeFirstPicturesAhead(fw::ResourceComponent& resources);
    static constexpr const char* LoadingFormGroupName = "Third";

    std::string_view Name() const override { return "ProcedureLaunch"; }
    void OnEnter(ProcedureComponent& owner) override;
    void OnUpdate(ProcedureComponent& owner, const fw::FrameTime& time) override;

    // The language to run in for a stored setting (empty: none stored): a supported language as
    // it is, English for everything else.
    static fw::Language LanguageFor(std::string_view stored);
    static bool IsSupportedLanguage(fw::Language language);
    // "zh-cn", "zh-tw", "en-us", "ko-kr"; "zh-cn" for any other language.
    static std::string_view ResourceVariantOf(fw::Language language);
    // The variant chosen on entry.
    const std::string& CurrentVariant() const { return m_Variant; }

private:
    void OpenLoadingForm() const;
    void InitLanguageSettings();
    void InitCurrentVariant();
    void InitSoundSettings();

    fw::Language m_Language = fw::Language::English;
    std::string m_Variant;
};

}  // namespace tavrik
