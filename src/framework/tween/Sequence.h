#pragma once

#include <functional>

#include "framework/tween/Tween.h"
#include "framework/tween/TweenHandle.h"

namespace fw {

// Tweens and callbacks on one timeline, played as one tween: Append puts an item after
// everything so far, Join runs it together with the item appended last, Insert places it at a
// time. The sequence owns the tweens added to it (they stop updating on their own and die with
// it); each keeps its own delay, loops and ease, which must be set before it is added. Endless
// loops inside a sequence play once. A tween whose linked node dies is dropped from the timeline
// and the rest plays on. Callbacks fire when the timeline passes them going forwards. Loops
// replay the timeline (Restart rewinds every tween to its start value; Yoyo plays it
// backwards); the sequence's own ease is not used.
//
//     auto seq = fw::Sequence::Create();
//     seq.Append(fw::Tween::Scale(seg, 2.f, 0.16f))
//         .Join(fw::Tween::Fade(*sprite, 1.f, 0.12f))
//         .AppendInterval(0.16f)
//         .Append(fw::Tween::LocalMove(seg, home, 0.03f))
//         .AppendCallback([] { fw::Log::Info("reassembled"); })
//         .SetLoops(2, fw::LoopType::Yoyo);
class Sequence : public TweenOptions<Sequence> {
public:
    using TweenOptions::TweenOptions;

    // A new, empty sequence on the current manager.
    static Sequence Create();

    // Handles that are empty, dead, already started or already in a sequence are ignored with a
    // warning, and so is adding a sequence to itself.
    Sequence& Append(const TweenHandle& tween);
    Sequence& Join(const TweenHandle& tween);
    // At `seconds` from the start of the timeline (the timeline grows to fit).
    Sequence& Insert(float seconds, const TweenHandle& tween);
    Sequence& AppendInterval(float seconds);
    Sequence& AppendCallback(std::function<void()> fn);
    Sequence& InsertCallback(float seconds, std::function<void()> fn);
};

}  // namespace fw
