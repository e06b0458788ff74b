#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

#include "framework/tween/Ease.h"
#include "framework/tween/TweenHandle.h"

namespace fw {

class App;
class Node;

namespace detail {
class TweenDriver;
}

// Runs every tween and sequence: advances them once per frame on FrameStage::Tweens by the
// frame's game time (so a time scale of 0 freezes them) or real time for unscaled ones, fires
// their callbacks and drops them when they end or their linked node is gone. Tweens are found
// by id through TweenHandle; they are never reached through pointers that may dangle.
//
// The Tween and Sequence factories use the current manager: the one constructed last that is
// still alive, or the one MakeCurrent chose. A manager built on an App must be destroyed before
// the App. Tweens created during an update start advancing on the next update. Exceptions thrown
// by a tween's callbacks or setters during Update are logged as errors and end that tween
// (during Complete or Kill they reach the caller).
class TweenManager {
public:
    // A manager the owner drives with Update (tests, tools).
    TweenManager();
    // A manager that updates itself in the app's tween stage.
    explicit TweenManager(App& app);
    ~TweenManager();
    TweenManager(const TweenManager&) = delete;
    TweenManager& operator=(const TweenManager&) = delete;

    // Advances all top-level tweens: game seconds and real seconds since the last update.
    void Update(float deltaTime, float unscaledDeltaTime);

    // Kills the tweens whose target or linked node is `target`; returns how many.
    int KillTarget(const void* target, bool complete = false);
    int KillAll(bool complete = false);
    void PauseTarget(const void* target);
    void PlayTarget(const void* target);
    // True while some active tween has this target or linked node.
    bool IsTweening(const void* target) const;
    // Active tweens, those inside sequences included.
    std::size_t ActiveCount() const;

    void MakeCurrent();
    static TweenManager* Current();
    // The current manager; throws std::logic_error when there is none.
    static TweenManager& Require();
    // The live manager that holds the tween with this id, or null.
    static TweenManager* Holding(std::uint64_t id);

private:
    friend class TweenHandle;
    friend class Tween;
    friend class Sequence;
    struct Record;

    std::uint64_t AddTweener(std::unique_ptr<detail::TweenDriver> driver, float duration,
                             const void* target, Node* link, Ease ease,
                             const void* target2 = nullptr);
    std::uint64_t AddSequence();
    Record* Find(std::uint64_t id) const;
    // The record of a live tween in any live manager, or null; `manager` receives its manager.
    static Record* Lookup(std::uint64_t id, TweenManager** manager = nullptr);

    // Sequence building. Where a new item goes on the timeline:
    enum class Place { Append, Join, At };
    void SequenceAdd(std::uint64_t seq, std::uint64_t child, Place place, double at);
    void SequenceAddInterval(std::uint64_t seq, double seconds);
    void SequenceAddCallback(std::uint64_t seq, std::function<void()> fn, Place place, double at);
    // Takes a top-level tween into a sequence at `at` seconds; false (with a warning) if it can't.
    bool Adopt(Record& seq, std::uint64_t childId, double at);
    void AddCallback(Record& seq, double at, std::function<void()> fn);
    // Guarded entry points for handles: render only with compaction held off.
    void CompleteFromHandle(Record& r);
    void KillFromHandle(Record& r, bool complete);

    bool LinkAlive(const Record& r) const;
    void Render(Record& r, double elapsed, bool forward);
    void RenderTimeline(Record& r, int loop, double position, bool forward);
    void TimelineGoto(Record& r, double to);
    void CompleteRecord(Record& r);
    void KillRecord(Record& r, bool complete, bool silent);
    void Fail(Record& r, const char* what);
    void Compact();

    std::unordered_map<std::uint64_t, std::unique_ptr<Record>> m_Records;
    std::vector<std::uint64_t> m_TopLevel;  // in creation order
    App* m_App = nullptr;
    int m_Stage = 0;
    int m_Depth = 0;            // > 0 while tweens are being rendered: records must not be erased
    bool m_CompactDue = false;  // a record was killed or adopted since the last Compact
};

}  // namespace fw
