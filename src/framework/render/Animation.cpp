/*
 * Plays keyframe clips by writing track values to the node and its descendants. Play resets the
 * clock and applies the first pose; Update then advances m_Time by the scaled frame time and
 * either wraps it for a loop or ends the clip and runs the callback. ApplySampled sits between
 * Update and Apply to hold poses for clips with a sample rate. The current clip is kept by name
 * and looked up again on each update, so a clip replaced through AddClip while playing takes
 * effect there.
 */
#include "framework/render/Animation.h"

#include <cmath>

#include "framework/log/Log.h"

namespace fw {

void Animation::AddClip(AnimationClip clip) {
    clip.SortKeys();
    // The name is copied out first, because the clip that holds it is moved in the next call.
    std::string name = clip.name;
    m_Clips.insert_or_assign(std::move(name), std::move(clip));
}

void Animation::LoadClipsFromJson(std::string_view jsonText, std::string_view source) {
    // Parsing finishes before the first AddClip, so a throw leaves the clips as they were.
    for (auto& clip : AnimationClip::ParseJson(jsonText, source)) {
        AddClip(std::move(clip));
    }
}

bool Animation::HasClip(std::string_view name) const {
    return m_Clips.find(name) != m_Clips.end();
}

const AnimationClip* Animation::GetClip(std::string_view name) const {
    auto it = m_Clips.find(name);
    return it == m_Clips.end() ? nullptr : &it->second;
}

std::vector<std::string> Animation::ClipNames() const {
    std::vector<std::string> names;
    for (const auto& [name, clip] : m_Clips) {
        names.push_back(name);
    }
    return names;
}

bool Animation::Play(std::string_view name, CompleteFn onComplete) {
    const AnimationClip* clip = GetClip(name);
    if (!clip) {
        Log::Warning("Animation clip '" + std::string(name) + "' is not on '" +
                     (GetNode() ? GetNode()->Path() : std::string()) + "'.");
        return false;
    }
    m_Current = clip->name;
    m_OnComplete = std::move(onComplete);
    m_Time = 0.f;
    // No clock from zero up gives sample -1, so the first sampled update after Play always
    // applies.
    m_Sample = -1;
    m_Playing = true;
    Apply(*clip, 0.f);
    return true;
}

void Animation::Stop() {
    m_Playing = false;
    m_OnComplete = nullptr;
}

void Animation::Sample(std::string_view name, float time) {
    if (const AnimationClip* clip = GetClip(name)) {
        // Leaves m_Time and the play state alone, so a clip that is playing overwrites this pose
        // when it next applies.
        Apply(*clip, time);
    }
}

void Animation::OnEnable() {
    if (!m_PlayOnEnable.empty()) {
        Play(m_PlayOnEnable);
    }
}

void Animation::Update(const FrameTime& time) {
    if (!m_Playing) {
        return;
    }
    const AnimationClip* clip = GetClip(m_Current);
    if (!clip) {
        m_Playing = false;
        return;
    }
    m_Time += time.deltaTime * m_Speed;
    const float duration = clip->Duration();
    // A loop of zero length has no valid fmod and falls through to end like a clip that plays
    // once.
    if (clip->loop && duration > 0.f) {
        m_Time = std::fmod(m_Time, duration);
        // fmod keeps the sign, so playing backwards needs the lift: -0.25 in a clip of 1 second
        // becomes 0.75.
        if (m_Time < 0.f) {
            m_Time += duration;
        }
        ApplySampled(*clip, time.gameTime);
        return;
    }
    if (m_Time < duration) {
        ApplySampled(*clip, time.gameTime);
        return;
    }
    // Ended: last values, then the callback, which may start another clip.
    m_Time = duration;
    // Calls Apply directly, because the sample check could skip the final pose.
    Apply(*clip, duration);
    m_Playing = false;
    // The callback is taken out and the state cleared before the call, so that a Play inside it is
    // not undone afterwards. The name is passed as a copy because Play overwrites m_Current.
    CompleteFn done = std::move(m_OnComplete);
    m_OnComplete = nullptr;
    if (done) {
        done(std::string(m_Current));
    }
}

void Animation::ApplySampled(const AnimationClip& clip, double clock) {
    if (clip.sampleRate > 0.f) {
        // Samples follow the game clock, not the clip's start, so clips at one rate change on
        // the same frames; the lift keeps a clock summed from frame steps (just under a
        // boundary by rounding) from falling a frame late.
        const auto sample = static_cast<std::int64_t>(std::floor(clock * clip.sampleRate + 1e-3));
        if (sample == m_Sample) {
            return;
        }
        m_Sample = sample;
    }
    // m_Time has kept advancing while the pose was held, so the new sample shows the true current
    // time.
    Apply(clip, m_Time);
}

void Animation::Apply(const AnimationClip& clip, float time) {
    Node* self = GetNode();
    if (!self) {
        return;
    }
    for (const AnimationTrack& track : clip.tracks) {
        // An empty path means the node itself; tracks whose target is not found are skipped and
        // the rest still play.
        Node* target = track.path.empty() ? self : self->Find(track.path);
        if (!target || track.keys.empty()) {
            continue;
        }
        const float v = track.Evaluate(time);
        // Read afresh for each track, so separate X and Y tracks on one node combine instead of
        // undoing each other.
        Vec3 p = target->LocalPosition();
        Vec2 s = target->LocalScale();
        switch (track.property) {
            case AnimProperty::PositionX:
                target->SetLocalPosition({v, p.y, p.z});
                break;
            case AnimProperty::PositionY:
                target->SetLocalPosition({p.x, v, p.z});
                break;
            case AnimProperty::Rotation:
                target->SetLocalRotation(v);
                break;
            case AnimProperty::ScaleX:
                target->SetLocalScale(Vec2{v, s.y});
                break;
            case AnimProperty::ScaleY:
                target->SetLocalScale(Vec2{s.x, v});
                break;
            case AnimProperty::Scale:
                target->SetLocalScale(v);
                break;
            case AnimProperty::Alpha:
                for (const auto& c : target->Components()) {
                    // Alpha belongs to components, not the node, so each one on the target that
                    // implements AlphaTarget receives it.
                    if (auto* a = dynamic_cast<AlphaTarget*>(c.get())) {
                        a->SetAlpha(v);
                    }
                }
                break;
        }
    }
}

}  // namespace fw
