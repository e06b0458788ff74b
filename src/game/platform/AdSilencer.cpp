/*
 * Stops and restarts music, and separately freezes and unfreezes the game around an advertisement.
 * PauseGame saves the time scale and mute flags in members before overwriting them, and ResumeGame
 * writes them back; m_GamePaused pairs the two calls.
 */
#include "game/platform/AdSilencer.h"

#include "framework/app/App.h"
#include "framework/audio/SoundComponent.h"
#include "game/platform/PlatformHooks.h"
#include "game/shell/GameEntryBase.h"
#include "game/ui/SoundExtension.h"

namespace tavrik {

namespace {
constexpr const char* kSoundGroup = SoundExtension::SoundGroupName;
constexpr const char* kUISoundGroup = SoundExtension::UISoundGroupName;
}  // namespace

void AdSilencer::StopMusic() {
    // Each hook replaces the built-in path on its own, so setting stopMusic alone leaves
    // RestartMusic with SoundExtension.
    if (const auto& stop = PlatformHooks::Get().stopMusic) {
        stop();
        return;
    }
    if (fw::SoundComponent* sound = GameEntryBase::Sound()) {
        SoundExtension::StopMusic(*sound);
    }
}

void AdSilencer::RestartMusic() {
    if (const auto& play = PlatformHooks::Get().playLastMusic) {
        play();
        return;
    }
    if (fw::SoundComponent* sound = GameEntryBase::Sound()) {
        SoundExtension::PlayMusic(*sound, SoundExtension::LastMusicID());
    }
}

void AdSilencer::PauseGame() {
    // A second pause would save the 0 time scale and the muted flags as the earlier values, and
    // ResumeGame would then leave the game frozen and silent.
    if (m_GamePaused) {
        return;
    }
    m_GamePaused = true;
    if (fw::App* app = GameEntryBase::App()) {
        m_TimeScale = app->TimeScale();
        app->SetTimeScale(0.f);
    }
    // Cleared on each pause, so the flags tell which groups were found this time.
    m_HasSoundGroup = false;
    m_HasUISoundGroup = false;
    if (fw::SoundComponent* sound = GameEntryBase::Sound()) {
        if (fw::SoundGroup* group = sound->GetSoundGroup(kSoundGroup)) {
            m_HasSoundGroup = true;
            m_SoundMuted = group->Mute();
            group->SetMute(true);
        }
        if (fw::SoundGroup* group = sound->GetSoundGroup(kUISoundGroup)) {
            m_HasUISoundGroup = true;
            m_UISoundMuted = group->Mute();
            group->SetMute(true);
        }
    }
}

void AdSilencer::ResumeGame() {
    if (!m_GamePaused) {
        return;
    }
    m_GamePaused = false;
    if (fw::App* app = GameEntryBase::App()) {
        app->SetTimeScale(m_TimeScale);
    }
    if (fw::SoundComponent* sound = GameEntryBase::Sound()) {
        fw::SoundGroup* group = sound->GetSoundGroup(kSoundGroup);
        // A group that was missing at the pause has no saved flag, so its mute state is left
        // alone.
        if (group != nullptr && m_HasSoundGroup) {
            group->SetMute(m_SoundMuted);
        }
        group = sound->GetSoundGroup(kUISoundGroup);
        if (group != nullptr && m_HasUISoundGroup) {
            group->SetMute(m_UISoundMuted);
        }
    }
}

}  // namespace tavrik
