#pragma once

#include <cstdint>

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "framework/render/AnimationClip.h"
#include "framework/scene/Node.h"

namespace fw {

// Plays named clips ("xunhuan", "pengzhuang", "FormOut") on its node and the node's
// descendants, on game time: a paused game holds the pose. One clip plays at a time; playing
// another replaces it. A clip that does not loop ends on its last values and then calls the
// completion callback it was played with; a looping clip plays until stopped.
class Animation : public Component {
public:
    using CompleteFn = std::function<void(const std::string& clipName)>;

    // Adds a clip or replaces the one with the same name.
    void AddClip(AnimationClip clip);
    // Adds every clip of a JSON clip file (see AnimationClip::ParseJson). Throws
    // std::runtime_error naming source and the fault; nothing is added then.
    void LoadClipsFromJson(std::string_view jsonText, std::string_view source = "animation clips");
    bool HasClip(std::string_view name) const;
    const AnimationClip* GetClip(std::string_view name) const;
    std::vector<std::string> ClipNames() const;

    // Starts name from its beginning (its first values are applied at once). An unknown name is
    // logged as a warning and changes nothing; returns false then.
    bool Play(std::string_view name, CompleteFn onComplete = {});
    // Stops where it is, without the completion callback.
    void Stop();
    bool IsPlaying() const { return m_Playing; }
    bool IsPlaying(std::string_view name) const { return m_Playing && m_Current == name; }
    // The clip playing or last played ("" before any).
    const std::string& CurrentClip() const { return m_Current; }
    // Seconds into the current clip.
    float CurrentTime() const { return m_Time; }
    // Playback rate (1 = normal, 0 holds).
    float Speed() const { return m_Speed; }
    void SetSpeed(float speed) { m_Speed = speed; }
    // Clip started each time the node becomes active ("" = none).
    void SetPlayOnEnable(std::string clipName) { m_PlayOnEnable = std::move(clipName); }

    // Applies the values of name at time seconds without playing it.
    void Sample(std::string_view name, float time);

    void OnEnable() override;
    void Update(const FrameTime& time) override;

private:
    // Applies the current time, or with a sample rate only when the clock enters a new sample.
    void ApplySampled(const AnimationClip& clip, double clock);
    void Apply(const AnimationClip& clip, float time);

    std::map<std::string, AnimationClip, std::less<>> m_Clips;
    std::string m_Current;
    std::string m_PlayOnEnable;
    CompleteFn m_OnComplete;
    float m_Time = 0.f;          // seconds
    std::int64_t m_Sample = -1;  // the clip's sample last applied, with a sample rate
    float m_Speed = 1.f;
    bool m_Playing = false;
};

}  // namespace fw
