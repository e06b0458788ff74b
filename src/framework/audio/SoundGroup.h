#pragma once

#include <map>
#include <string>

namespace fw {

class SoundComponent;

// How a sound group limits and mixes its voices. Defaults: no cap, no gap, full volume.
struct SoundGroupDef {
    int maxVoices = 0;         // voices at once; 0: only the mixer's channels limit it
    float minRepeatGap = 0.f;  // seconds (real) before the same asset may start again here
    bool avoidBeingReplacedBySamePriority = false;  // a full group keeps voices of equal priority
    float replaceFadeOutSeconds = 0.5f;  // fade-out of a voice that makes room for a new one
    bool mute = false;
    float volume = 1.f;  // 0..1
    // Played as SDL_mixer music, read from the file while it plays instead of decoded whole
    // (long tracks): one such voice at a time in the whole component, which a new one ends;
    // no pitch and no pan.
    bool streamed = false;
};

// A named mixing group ("Music", "Sound", "UISound"): a mute flag and a volume over all its
// voices, a voice cap and a minimum gap between repeats of one asset, so a burst of equal
// requests (ten merges in one frame) plays one sound. Owned by the SoundComponent.
class SoundGroup {
public:
    SoundGroup(SoundComponent& owner, std::string name, const SoundGroupDef& def);

    const std::string& Name() const { return m_Name; }
    const SoundGroupDef& Def() const { return m_Def; }
    bool Mute() const { return m_Def.mute; }
    // Applies to the group's playing voices at once.
    void SetMute(bool mute);
    float Volume() const { return m_Def.volume; }
    // Clamped to 0..1; applies to the group's playing voices at once.
    void SetVolume(float volume);
    // Voices now playing or paused (not those waiting to start or fading out to stop).
    int PlayingCount() const;

private:
    friend class SoundComponent;
    SoundComponent& m_Owner;
    std::string m_Name;
    SoundGroupDef m_Def;
    std::map<std::string, double> m_LastStart;  // asset -> real seconds it last started
};

}  // namespace fw
