/*
 * Runs the in-game settings panel: sliding it in and out, muting sound groups, switching language
 * and leaving for the home screen. SlideOut and SlideBack are the two places that change m_Out,
 * and they move the panel, swap the two buttons and switch the catcher together. OnOpen picks one
 * of them from a stored flag, the buttons call them directly, and OnUpdate calls SlideBack for a
 * touch outside. OnInit must have found the nodes before any of this has an effect.
 */
#include "game/screens/SettingForm.h"

#include "framework/app/App.h"
#include "framework/audio/SoundComponent.h"
#include "framework/datanode/DataNodeComponent.h"
#include "framework/event/EventComponent.h"
#include "framework/settings/SettingComponent.h"
#include "framework/tween/Tween.h"
#include "framework/ui/Button.h"
#include "framework/ui/Image.h"
#include "framework/ui/RectTransform.h"
#include "framework/ui/Toggle.h"
#include "framework/ui/UIComponent.h"
#include "game/board/GameStateChangeEventArgs.h"
#include "game/platform/GMDebug.h"
#include "game/player/PlayerService.h"
#include "game/screens/CommentFormData.h"
#include "game/shell/GameEntryBase.h"
#include "game/ui/GameText.h"
#include "game/ui/SoundExtension.h"
#include "game/ui/UIExtension.h"

namespace tavrik {

void SettingForm::Register() {
    RegisterForm<SettingForm>("SettingForm");
}

// Without a sound component the group counts as not muted, so its toggle starts off.
bool SettingForm::GroupMuted(const char* group) {
    fw::SoundComponent* sound = GameEntryBase::Sound();
    return sound && SoundExtension::IsMuted(*sound, group);
}

void SettingForm::SetGroupMute(const char* group, bool mute) {
    if (fw::SoundComponent* sound = GameEntryBase::Sound()) {
        SoundExtension::Mute(*sound, group, mute);
    }
}

void SettingForm::OnInit(const std::any& userData) {
    UGuiForm::OnInit(userData);
    // Nodes are held as NodeRef and asked for again at each use, and each use checks for null, so
    // a layout without one of them only loses that part.
    ShowBtn = fw::NodeRef(Find("ShowBtn"));
    HideBtn = fw::NodeRef(Find("HideBtn"));
    Content = fw::NodeRef(Find("Content"));
    m_Dismiss = fw::NodeRef(Find("Dismiss"));
    m_Music = FindComponent<fw::Toggle>("Content/Bg/MusicBtn");
    m_Sound = FindComponent<fw::Toggle>("Content/Bg/SoundEffectBtn");
    AddAction("OnShowClick", [this] { OnShowClick(); });
    AddAction("OnHideClick", [this] { OnHideClick(); });
    AddBoolAction("OnMusicBtnClick", [this](bool on) { OnMusicBtnClick(on); });
    AddBoolAction("OnSoundEffectBtnClick", [this](bool on) { OnSoundEffectBtnClick(on); });
    AddAction("OnHomeBtnClick", [this] { OnHomeBtnClick(); });
    AddAction("OnLanguageBtnClick", [this] { OnLanguageBtnClick(); });

    // Sets a starting look with the gear's partner hidden at once; OnOpen then settles both
    // buttons.
    SetButtonLook(HideBtn.Get(), false, 0.f);
    // Setting a toggle can call its click action. While Init is false those actions return before
    // they touch the mute state, so showing the stored state does not write it back.
    Init = false;
    if (m_Music) {
        m_Music->SetIsOn(GroupMuted("Music"));
    }
    if (m_Sound) {
        m_Sound->SetIsOn(GroupMuted("Sound"));
    }
    Init = true;
}

void SettingForm::OnOpen(const std::any& userData) {
    UGuiForm::OnOpen(userData);
    fw::SettingComponent* setting = GameEntryBase::Setting();
    // The flag reads false until the first opening has set it, so that opening slides the panel
    // out and later ones slide it back. With no setting component the panel slides out at each
    // opening.
    if (setting && setting->GetBool(openSet, false)) {
        SlideBack();
    } else {
        SlideOut();
        if (setting) {
            setting->SetBool(openSet, true);
        }
    }
}

void SettingForm::OnClose(bool isShutdown, const std::any& userData) {
    // Tweens on these nodes must not go on moving them after the form has closed.
    for (fw::NodeRef* n : {&ShowBtn, &HideBtn, &Content}) {
        if (fw::Node* node = n->Get()) {
            fw::Tween::KillTarget(node);
        }
    }
    UGuiForm::OnClose(isShutdown, userData);
}

// The distance comes from the width of "Bg": with a width of 400 the panel goes to x -400 when out
// and 400 when back. Without the node it is 0, and both ends fall together.
float SettingForm::SlideWidth() const {
    fw::Node* content = Content.Get();
    fw::Node* bg = content ? content->Find("Bg") : nullptr;
    return bg ? fw::RectTransform::Of(*bg).Size().x : 0.f;
}

// Touchability changes immediately even when the alpha fades, so a button on its way out cannot be
// pressed. Both buttons share one place, so the hidden one must also stop catching touches meant
// for the other.
void SettingForm::SetButtonLook(fw::Node* button, bool visible, float seconds) {
    if (!button) {
        return;
    }
    if (auto* b = button->GetComponent<fw::Button>()) {
        b->SetInteractable(visible);
    }
    for (fw::Node* n : {button, button->Find("Image")}) {
        auto* img = n ? n->GetComponent<fw::Image>() : nullptr;
        if (!img) {
            continue;
        }
        img->SetRaycastTarget(visible);
        // A fade still running from the last change would pull the alpha the other way, so it is
        // ended before the new value is set or a new fade starts.
        fw::Tween::KillTarget(img);
        if (seconds <= 0.f) {
            img->SetAlpha(visible ? 1.f : 0.f);
        } else {
            fw::Tween::Fade(*img, visible ? 1.f : 0.f, seconds);
        }
    }
}

void SettingForm::SlideOut() {
    m_Out = true;
    if (fw::Node* dismiss = m_Dismiss.Get()) {
        dismiss->SetActive(true);
    }
    // Going out, the buttons swap at once, while SlideBack fades them over the length of the
    // slide.
    SetButtonLook(ShowBtn.Get(), false, 0.f);
    SetButtonLook(HideBtn.Get(), true, 0.f);
    if (fw::Node* content = Content.Get()) {
        // Ends a slide in the other direction, so quick taps on the two buttons do not leave two
        // tweens fighting over x.
        fw::Tween::KillTarget(content);
        fw::Tween::LocalMoveX(content, -SlideWidth(), kSlideSeconds);
    }
}

void SettingForm::SlideBack() {
    m_Out = false;
    if (fw::Node* dismiss = m_Dismiss.Get()) {
        // The catcher goes off at the start of the slide, so touches reach the board again without
        // waiting for the panel to arrive.
        dismiss->SetActive(false);
    }
    if (fw::Node* content = Content.Get()) {
        fw::Tween::KillTarget(content);
        fw::Tween::LocalMoveX(content, SlideWidth(), kSlideSeconds);
    }
    SetButtonLook(HideBtn.Get(), false, kSlideSeconds);
    SetButtonLook(ShowBtn.Get(), true, kSlideSeconds);
}

void SettingForm::OnShowClick() {
    PlayFormSound(11);
    SlideOut();
}

void SettingForm::OnHideClick() {
    PlayFormSound(11);
    SlideBack();
}

void SettingForm::OnUpdate(const fw::FrameTime& time) {
    UGuiForm::OnUpdate(time);
    fw::App* app = GameEntryBase::App();
    if (!m_Out || !app) {
        return;
    }
    fw::Input& input = app->GetInput();
    // Only the frame in which a touch begins counts; a finger that started on the panel and drags
    // off it does not close it.
    if (!input.HasTouch() || input.GetTouch().phase != fw::TouchPhase::Began) {
        return;
    }
    fw::Node* dismiss = m_Dismiss.Get();
    fw::UIComponent* ui = Ui();
    // With a catcher, the touch has to hit that very node, so one on the panel or its buttons does
    // not count. Without one, any touch that began off the interface does.
    const bool outside = dismiss != nullptr && ui != nullptr
                             ? ui->TouchDownHit(input.GetTouch().position) == dismiss
                             : !input.TouchBeganOverUi();
    if (outside) {
        SlideBack();
    }
}

void SettingForm::OnMusicBtnClick(bool show) {
    PlayFormSound(11);
    if (!Init) {
        return;
    }
    // The toggle's value is passed straight on as the mute state: on means silent.
    SetGroupMute("Music", show);
    GMDebug::Log(show ? "关闭音乐" : "开启音乐");
}

void SettingForm::OnSoundEffectBtnClick(bool show) {
    PlayFormSound(11);
    if (!Init) {
        return;
    }
    // One toggle drives two groups, effects and interface sounds, but OnInit reads its state from
    // "Sound" alone; the two must therefore be changed together.
    SetGroupMute("Sound", show);
    SetGroupMute("UISound", show);
    GMDebug::Log(show ? "关闭音效" : "开启音效");
}

void SettingForm::OnLanguageBtnClick() {
    PlayFormSound(11);
    const fw::LocalizationComponent* localization = GameEntryBase::Localization();
    // Any language other than English, or no localisation component, leads to English.
    const bool english = localization && localization->GetLanguage() == fw::Language::English;
    GameText::SwitchLanguage(english ? fw::Language::ChineseSimplified : fw::Language::English);
}

void SettingForm::OnHomeBtnClick() {
    PlayFormSound(11);
    fw::UIComponent* ui = Ui();
    if (!ui) {
        return;
    }
    // Handed to the pop-up to run later, so it captures nothing from this form and looks up each
    // component again when it runs.
    auto leave = [] {
        fw::UIComponent* owner = GameEntryBase::UI();
        if (owner) {
            UIExtension::OpenUIForm(*owner, UIFormId::HomeForm);
        }
        // The level is cleared and "RebornTime" set to 0 before BackToMain is fired, so its
        // listeners find both already done.
        PlayerService::Instance().LevelClear();
        if (fw::DataNodeComponent* node = GameEntryBase::DataNode()) {
            node->SetInt("RebornTime", 0);
        }
        if (fw::EventComponent* events = GameEntryBase::Event()) {
            events->Fire<GameStateChangeEventArgs>(nullptr, GameState::BackToMain);
        }
        PlayerService::Instance().SetForeknowState(false);
    };
    UIExtension::OpenUIForm(
        *ui, UIFormId::CommentForm,
        CommentFormData(CommentFormType::PopupArea, leave, nullptr, std::nullopt));
}

}  // namespace tavrik
