#pragma once

#include "framework/tween/TweenHandle.h"
#include "game/ui/UGuiForm.h"

namespace fw {
class Button;
class Image;
class Toggle;
}  // namespace fw

namespace tavrik {

// The in-game settings panel: a gear ("ShowBtn") slides the panel ("Content") in, a close
// button ("HideBtn", in the same place) slides it back; the panel's "Bg" holds the music and
// sound toggles ("Bg/MusicBtn", "Bg/SoundEffectBtn": on = muted), the language button and the
// home button. The very
// first opening ever shows the panel out (the settings flag "IsFirstOpenSettingForm"); later
// openings start with it in. While it is out, an invisible catcher ("Dismiss") under the panel
// covers the rest of the screen: a touch that begins on it slides the panel back, and since the
// catcher is interface, that touch never also steers or drops the waiting fruit.
class SettingForm : public UGuiForm {
public:
    static constexpr const char* openSet = "IsFirstOpenSettingForm";
    static constexpr float kSlideSeconds = 0.5f;

    void OnShowClick();
    void OnHideClick();
    void OnMusicBtnClick(bool show);
    void OnSoundEffectBtnClick(bool show);
    void OnHomeBtnClick();
    // Switches between Chinese and English ("Bg/LanguageBtn"); the choice is stored.
    void OnLanguageBtnClick();

    // The panel is out (or sliding out).
    bool IsOut() const { return m_Out; }
    bool Initialised() const { return Init; }

    void OnInit(const std::any& userData) override;
    void OnOpen(const std::any& userData) override;
    void OnClose(bool isShutdown, const std::any& userData) override;
    void OnUpdate(const fw::FrameTime& time) override;

    static void Register();

private:
    void SlideOut();
    void SlideBack();
    // The button and its child "Image": alpha now or over seconds; touchable at once.
    void SetButtonLook(fw::Node* button, bool visible, float seconds);
    float SlideWidth() const;
    static void SetGroupMute(const char* group, bool mute);
    static bool GroupMuted(const char* group);

    fw::NodeRef ShowBtn;
    fw::NodeRef HideBtn;
    fw::NodeRef Content;
    fw::NodeRef m_Dismiss;
    fw::Toggle* m_Music = nullptr;
    fw::Toggle* m_Sound = nullptr;
    bool Init = false;
    bool m_Out = false;
};

}  // namespace tavrik
