#pragma once

#include <cstdint>
#include <functional>

#include "framework/tween/Ease.h"

namespace fw {

class Node;

// What a tween does when one loop ends and another begins.
enum class LoopType {
    Restart,      // jump back to the start value
    Yoyo,         // play the next loop backwards
    Incremental,  // carry on from the end value by the same change again
};

// A tween or sequence by id. Handles are cheap values that stay safe after the tween is gone:
// every call on a dead or empty handle does nothing and every query answers "not active".
// The id 0 is "no tween".
class TweenHandle {
public:
    TweenHandle() = default;
    explicit TweenHandle(std::uint64_t id) : m_Id(id) {}

    std::uint64_t Id() const { return m_Id; }
    bool operator==(const TweenHandle& o) const { return m_Id == o.m_Id; }

    // True from creation until the tween is killed or has completed.
    bool IsActive() const;
    // Active, not paused and not yet complete.
    bool IsPlaying() const;
    // Seconds this tween has run, its delay included (0 when not active).
    float Elapsed() const;
    // Seconds of one loop, delay excluded (a sequence: its timeline's length; 0 when not active).
    float Duration() const;

    // Ends the tween. complete first jumps it to its end (firing its completion callback);
    // without it the target stays where it is. A tween inside a sequence is only dropped from it.
    void Kill(bool complete = false);
    // Jumps to the end, fires the completion callback and ends the tween. An endless tween ends
    // at the end of its current loop. Not for tweens inside a sequence (complete the sequence).
    void Complete();
    // Stops / resumes the clock of a top-level tween (tweens in a sequence follow the sequence).
    void Pause();
    void Play();

protected:
    void SetEaseImpl(Ease ease, float overshoot);
    void SetCustomEaseImpl(std::function<float(float)> curve);
    void SetDelayImpl(float seconds);
    void SetLoopsImpl(int loops, LoopType type);
    void SetRelativeImpl(bool relative);
    void FromImpl(bool relative);
    void SetUnscaledImpl(bool unscaled);
    void SetTargetImpl(const void* target);
    void SetLinkImpl(Node* node);
    void OnStartImpl(std::function<void()> fn);
    void OnUpdateImpl(std::function<void()> fn);
    void OnStepCompleteImpl(std::function<void()> fn);
    void OnCompleteImpl(std::function<void()> fn);
    void OnKillImpl(std::function<void()> fn);

    std::uint64_t m_Id = 0;
};

// The chainable settings shared by tweens and sequences; each returns the same handle so calls
// read as one sentence. Settings are meant to be given in the frame the tween is created, before
// it first updates (and before it is added to a sequence).
template <typename Self>
class TweenOptions : public TweenHandle {
public:
    using TweenHandle::TweenHandle;

    // Easing curve of each loop (default OutQuad; shakes and punches default to Linear).
    Self& SetEase(Ease ease, float overshoot = kDefaultOvershoot) {
        SetEaseImpl(ease, overshoot);
        return Me();
    }
    // A custom curve: progress 0..1 in, eased progress out (should map 0 to 0 and 1 to 1).
    Self& SetEase(std::function<float(float)> curve) {
        SetCustomEaseImpl(std::move(curve));
        return Me();
    }
    // Seconds to wait before starting; the start value is read when the delay is over.
    Self& SetDelay(float seconds) {
        SetDelayImpl(seconds);
        return Me();
    }
    // Number of loops (1 plays once, -1 loops until killed) and how loops follow each other.
    Self& SetLoops(int loops, LoopType type = LoopType::Restart) {
        SetLoopsImpl(loops, type);
        return Me();
    }
    // The given end value is an offset from the value the tween starts from.
    Self& SetRelative(bool relative = true) {
        SetRelativeImpl(relative);
        return Me();
    }
    // Plays from the given value to the current one: the target jumps to the given value now
    // (relative: the current value plus the given offset). Call it last; SetRelative after it
    // has no effect. Not for sequences, shakes or punches.
    Self& From(bool relative = false) {
        FromImpl(relative);
        return Me();
    }
    // Runs on real time, so a time scale of 0 does not stop it.
    Self& SetUnscaled(bool unscaled = true) {
        SetUnscaledImpl(unscaled);
        return Me();
    }
    // The id TweenManager::KillTarget finds this tween by (node tweens default to the node).
    Self& SetTarget(const void* target) {
        SetTargetImpl(target);
        return Me();
    }
    // Ties the tween's life to a node: once the node is destroyed the tween is killed without
    // calling anything and never touches its target again.
    Self& SetLink(Node* node) {
        SetLinkImpl(node);
        return Me();
    }
    // Called once when the delay is over and the tween starts.
    Self& OnStart(std::function<void()> fn) {
        OnStartImpl(std::move(fn));
        return Me();
    }
    // Called after every step that moved the tween.
    Self& OnUpdate(std::function<void()> fn) {
        OnUpdateImpl(std::move(fn));
        return Me();
    }
    // Called at the end of every loop.
    Self& OnStepComplete(std::function<void()> fn) {
        OnStepCompleteImpl(std::move(fn));
        return Me();
    }
    // Called once when the last loop ends (never for endless loops unless Complete() is used).
    Self& OnComplete(std::function<void()> fn) {
        OnCompleteImpl(std::move(fn));
        return Me();
    }
    // Called when the tween ends: killed or completed (not when its linked node died).
    Self& OnKill(std::function<void()> fn) {
        OnKillImpl(std::move(fn));
        return Me();
    }
    Self& Pause() {
        TweenHandle::Pause();
        return Me();
    }
    Self& Play() {
        TweenHandle::Play();
        return Me();
    }

private:
    Self& Me() { return static_cast<Self&>(*this); }
};

}  // namespace fw
