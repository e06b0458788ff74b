#pragma once

namespace tavrik {

// Quiets the game while an advertisement covers it, and undoes what it did. Music is stopped
// and later started again with the last music id (SoundExtension, or the platform hooks when
// they are set). Pausing the game sets the app's time scale to 0 and mutes the "Sound" and
// "UISound" groups directly on the sound component; resuming puts back the time scale and the
// two mute flags as they were before, so a player who had switched effects off keeps them off
// and the stored sound settings are never touched. Every step skips a missing registry entry.
class AdSilencer {
public:
    // SoundExtension::StopMusic.
    void StopMusic();
    // SoundExtension::PlayMusic with SoundExtension::LastMusicID().
    void RestartMusic();
    // Time scale 0 and both effect groups muted; the earlier values are kept for ResumeGame.
    // Does nothing while the game is already paused by this silencer.
    void PauseGame();
    // Puts back the time scale and the two groups' mute flags; nothing when not paused.
    void ResumeGame();
    bool IsGamePaused() const { return m_GamePaused; }

private:
    bool m_GamePaused = false;
    float m_TimeScale = 1.f;
    bool m_HasSoundGroup = false;
    bool m_SoundMuted = false;
    bool m_HasUISoundGroup = false;
    bool m_UISoundMuted = false;
};

}  // namespace tavrik
