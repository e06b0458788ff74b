#pragma once

#include <functional>
#include <memory>

#include "framework/core/Vector.h"
#include "framework/tween/TweenHandle.h"

namespace fw {

class AlphaTarget;
class Node;

namespace detail {
class TweenDriver;
}

// A single animation of one value from its current state to an end value over a duration, on
// the current TweenManager (the app's). Created and started by the factories below; the chained
// settings apply before the first update, which happens in the frame's tween stage:
//
//     fw::Tween::Move(fruit, target, 0.3f)
//         .SetEase(fw::Ease::OutBack)
//         .SetDelay(0.1f)
//         .OnComplete([this] { Merge(); });
//     fw::Tween::Scale(button, 1.1f, 0.5f).SetLoops(-1, fw::LoopType::Yoyo);
//     fw::Tween::Move(segment, {0.f, -5.f, 0.f}, 1.f).SetRelative().SetEase(fw::Ease::Linear);
//     fw::Tween::Value(0.f, 1234.f, 1.6f, [text](float v) { text->SetValue(int(v)); });
//
// Tweens on a node are linked to it: when the node is destroyed the tween is dropped silently
// and never touches it. Tweens of other targets (an AlphaTarget that is not a component, a
// getter/setter pair) live until they end or are killed; link them with SetLink when the
// target dies with a node. Durations are seconds of game time (see SetUnscaled), positions
// world units, rotations degrees counter-clockwise. A null node is an error for the caller
// (std::invalid_argument); a negative duration counts as 0 (the tween ends on its first step).
class Tween : public TweenOptions<Tween> {
public:
    using TweenOptions::TweenOptions;

    // World position.
    static Tween Move(Node* node, Vec3 to, float duration);
    static Tween MoveX(Node* node, float x, float duration);
    static Tween MoveY(Node* node, float y, float duration);
    // Position in the parent's space.
    static Tween LocalMove(Node* node, Vec3 to, float duration);
    static Tween LocalMoveX(Node* node, float x, float duration);
    static Tween LocalMoveY(Node* node, float y, float duration);
    // A settable 2D position, such as a UI rect's anchored position (pixels of the canvas);
    // link is the node that owns it (may be null).
    static Tween MoveAnchored(Node* link, std::function<Vec2()> get, std::function<void(Vec2)> set,
                              Vec2 to, float duration);
    static Tween MoveAnchoredX(Node* link, std::function<Vec2()> get, std::function<void(Vec2)> set,
                               float x, float duration);
    static Tween MoveAnchoredY(Node* link, std::function<Vec2()> get, std::function<void(Vec2)> set,
                               float y, float duration);
    // Local scale.
    static Tween Scale(Node* node, Vec2 to, float duration);
    static Tween Scale(Node* node, float to, float duration);
    static Tween ScaleX(Node* node, float x, float duration);
    static Tween ScaleY(Node* node, float y, float duration);
    // World / local rotation in degrees (no wrapping: 0 to 360 turns once).
    static Tween Rotate(Node* node, float degrees, float duration);
    static Tween LocalRotate(Node* node, float degrees, float duration);
    // Alpha 0..1 of a sprite, image, text or group. A target that is a component is linked to its
    // node; the target id is the AlphaTarget.
    static Tween Fade(AlphaTarget& target, float alpha, float duration);

    // Any value through a getter and a setter (start read from the getter when the tween starts).
    static Tween To(std::function<float()> get, std::function<void(float)> set, float to,
                    float duration);
    static Tween To(std::function<Vec2()> get, std::function<void(Vec2)> set, Vec2 to,
                    float duration);
    static Tween To(std::function<Vec3()> get, std::function<void(Vec3)> set, Vec3 to,
                    float duration);
    // A value from `from` to `to`, handed to onStep after every step (counters, progress bars).
    static Tween Value(float from, float to, float duration, std::function<void(float)> onStep);
    static Tween Value(Vec2 from, Vec2 to, float duration, std::function<void(Vec2)> onStep);
    static Tween Value(Vec3 from, Vec3 to, float duration, std::function<void(Vec3)> onStep);

    // Shakes the local position around where it is when the shake starts and returns it there
    // exactly. strength: largest offset in world units (per axis with Vec2); vibrato: direction
    // changes per second; randomness: 0..180 degrees of deviation from the opposite direction;
    // snapping: round to whole units; fadeOut: offsets shrink to 0 towards the end.
    static Tween ShakePosition(Node* node, float duration, float strength = 1.f, int vibrato = 10,
                               float randomness = 90.f, bool snapping = false, bool fadeOut = true);
    static Tween ShakePosition(Node* node, float duration, Vec2 strength, int vibrato = 10,
                               float randomness = 90.f, bool snapping = false, bool fadeOut = true);
    // Shakes the local rotation (strength in degrees) and returns it to where it started.
    static Tween ShakeRotation(Node* node, float duration, float strength = 90.f, int vibrato = 10,
                               float randomness = 90.f, bool fadeOut = true);
    // A springy kick by `punch` that swings back and settles where it started: vibrato is the
    // number of swings, elasticity 0..1 how far each swing goes past the start (0: never).
    static Tween PunchPosition(Node* node, Vec2 punch, float duration, int vibrato = 10,
                               float elasticity = 1.f);
    static Tween PunchScale(Node* node, Vec2 punch, float duration, int vibrato = 10,
                            float elasticity = 1.f);
    static Tween PunchRotation(Node* node, float punch, float duration, int vibrato = 10,
                               float elasticity = 1.f);

    // Shortcuts to the current manager (see TweenManager).
    static int KillTarget(const void* target, bool complete = false);
    static bool IsTweening(const void* target);

private:
    static Tween Make(std::unique_ptr<detail::TweenDriver> driver, float duration,
                      const void* target, Node* link, Ease ease = kDefaultEase,
                      const void* target2 = nullptr);
};

}  // namespace fw
