/*
 * Advances tweens and sequences, kept as records addressed by id, and holds the handle calls that
 * configure and end them. Update passes top-level records to Render, which turns elapsed time into
 * a loop and a progress, then writes a value through the driver or, for a sequence, moves a
 * timeline that renders its children in turn. Callbacks fired on the way may create, kill or
 * complete tweens, so a kill only flags the record, and Compact erases flagged ones once m_Depth
 * is back to 0. Code that goes on after a callback therefore tests the killed flag first. Handles
 * find their record through one unlocked list of live managers, so calls belong on a single
 * thread.
 */
#include "framework/tween/TweenManager.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>

#include "framework/app/App.h"
#include "framework/log/Log.h"
#include "framework/scene/Node.h"
#include "framework/tween/Sequence.h"
#include "framework/tween/TweenDriver.h"

namespace fw {

namespace {

// Tolerance in seconds for time comparisons: a 0.3 s tween fed 18 steps of 1/60 s ends on the
// 18th step even though the float steps do not add up to exactly 0.3.
constexpr double kEps = 1e-5;

// Ids are unique across all managers, so a handle never finds a stranger's tween.
std::uint64_t g_NextId = 1;

// The last entry is the current manager; when it is destroyed, the one before it takes over. Being
// a function-local static, the list exists as soon as the first manager registers.
std::vector<TweenManager*>& LiveManagers() {
    static std::vector<TweenManager*> managers;
    return managers;
}

}  // namespace

// A tweener uses driver and duration, a sequence uses items and timeline. m_Records holds records
// by unique_ptr, so a Record& stays valid while callbacks add tweens, until Compact erases it.
struct TweenManager::Record {
    struct Item {
        double at = 0.0;          // seconds from the start of the timeline
        std::uint64_t child = 0;  // a tween, or 0 for a callback
        std::function<void()> callback;
    };

    std::uint64_t id = 0;
    bool isSequence = false;
    std::unique_ptr<detail::TweenDriver> driver;  // tweeners only

    // Sequence timeline.
    std::vector<Item> items;
    double timeline = 0.0;   // seconds of one loop
    double lastStart = 0.0;  // where the item added last starts (Join puts the next one there)
    // With 0 instead of -1, a callback placed at 0 would fail the "at > from + kEps" test in
    // TimelineGoto and be skipped.
    double cursor = -1.0;    // timeline position rendered last; -1 before the loop has begun

    // Identity.
    const void* target = nullptr;
    const void* target2 = nullptr;  // a second address the target is known by (AlphaTarget base)
    const void* linkPtr = nullptr;
    NodeRef link;
    // Needed beside link because LinkAlive reads a null link.Get() as a destroyed node; this marks
    // tweens that were given no node.
    bool linked = false;
    std::uint64_t parent = 0;  // the sequence holding this tween

    // Settings.
    double duration = 0.0;  // seconds of one loop (tweeners)
    double delay = 0.0;     // seconds
    int loops = 1;          // -1 endless
    LoopType loopType = LoopType::Restart;
    Ease ease = kDefaultEase;
    float overshoot = kDefaultOvershoot;
    std::function<float(float)> curve;
    bool relative = false;
    bool unscaled = false;

    // State.
    double elapsed = 0.0;   // seconds, delay included
    int loop = 0;           // loop rendered last
    // On a loop boundary this runs ahead of loop: after two full loops it is 2 while loop, counted
    // from 0, is still 1.
    int finishedLoops = 0;  // loops whose end has been passed (OnStepComplete fired)
    bool started = false;
    bool paused = false;
    // Completing does not end a child of a sequence: it stays complete, but not killed, so the
    // timeline can rewind and replay it.
    bool complete = false;
    bool killed = false;

    std::function<void()> onStart, onUpdate, onStepComplete, onComplete, onKill;

    double LoopLength() const { return isSequence ? timeline : duration; }
    // The delay counts once, not per loop: delay 0.2 with 3 loops of 0.5 gives 1.7. Endless tweens
    // give infinity, so CompleteRecord and Adopt make loops finite before they use this.
    double Total() const {
        return loops < 0 ? std::numeric_limits<double>::infinity()
                         : delay + LoopLength() * static_cast<double>(loops);
    }
    // A null address matches nothing; otherwise it would catch the tweens that have no target or
    // link.
    bool Matches(const void* t) const { return t && (target == t || target2 == t || linkPtr == t); }
};

namespace {

// Keeps compaction away while any tween is being rendered further up the stack.
struct DepthGuard {
    explicit DepthGuard(int& d) : depth(d) { ++depth; }
    ~DepthGuard() { --depth; }
    int& depth;
};

// Start of a new sequence item: after everything (Append), with the last item (Join) or at a time.
double PlaceTime(double timeline, double lastStart, int place, double at) {
    return place == 0 ? timeline : place == 1 ? lastStart : std::max(0.0, at);
}

// Calls a copy: the callback may replace or clear itself through its handle.
void Fire(const std::function<void()>& fn) {
    if (fn) {
        std::function<void()> copy = fn;
        copy();
    }
}

}  // namespace

TweenManager::TweenManager() {
    LiveManagers().push_back(this);
}

TweenManager::TweenManager(App& app) : TweenManager() {
    m_App = &app;
    // The stage's function holds this, so the destructor has to remove the stage before the
    // manager goes away.
    m_Stage = app.AddStage(FrameStage::Tweens, "tweens", [this](const FrameTime& t) {
        Update(t.deltaTime, t.unscaledDeltaTime);
    });
}

TweenManager::~TweenManager() {
    if (m_App) {
        m_App->RemoveStage(m_Stage);
    }
    auto& live = LiveManagers();
    live.erase(std::remove(live.begin(), live.end(), this), live.end());
}

void TweenManager::MakeCurrent() {
    auto& live = LiveManagers();
    live.erase(std::remove(live.begin(), live.end(), this), live.end());
    live.push_back(this);
}

TweenManager* TweenManager::Current() {
    auto& live = LiveManagers();
    return live.empty() ? nullptr : live.back();
}

TweenManager& TweenManager::Require() {
    TweenManager* m = Current();
    if (!m) {
        throw std::logic_error("No TweenManager exists: create one before starting tweens.");
    }
    return *m;
}

// Ids are not shared between managers, so the first hit is the right one. It may be a killed
// record still waiting for compaction, which Lookup filters out.
TweenManager* TweenManager::Holding(std::uint64_t id) {
    if (id == 0) {
        return nullptr;
    }
    for (TweenManager* m : LiveManagers()) {
        if (m->m_Records.count(id) != 0) {
            return m;
        }
    }
    return nullptr;
}

TweenManager::Record* TweenManager::Find(std::uint64_t id) const {
    auto it = m_Records.find(id);
    return it == m_Records.end() ? nullptr : it->second.get();
}

std::uint64_t TweenManager::AddTweener(std::unique_ptr<detail::TweenDriver> driver, float duration,
                                       const void* target, Node* link, Ease ease,
                                       const void* target2) {
    auto r = std::make_unique<Record>();
    r->id = g_NextId++;
    r->driver = std::move(driver);
    // Written as a comparison so that NaN, which compares false, becomes 0 just like a negative
    // duration.
    r->duration = duration > 0.f ? duration : 0.0;
    r->target = target;
    r->target2 = target2;
    r->ease = ease;
    if (link) {
        r->link = NodeRef(link);
        r->linked = true;
        r->linkPtr = link;
    }
    std::uint64_t id = r->id;
    m_Records.emplace(id, std::move(r));
    m_TopLevel.push_back(id);
    return id;
}

std::uint64_t TweenManager::AddSequence() {
    auto r = std::make_unique<Record>();
    r->id = g_NextId++;
    r->isSequence = true;
    r->ease = Ease::Linear;
    std::uint64_t id = r->id;
    m_Records.emplace(id, std::move(r));
    m_TopLevel.push_back(id);
    return id;
}

bool TweenManager::LinkAlive(const Record& r) const {
    return !r.linked || r.link.Get() != nullptr;
}

void TweenManager::Update(float deltaTime, float unscaledDeltaTime) {
    {
        // Keeps a callback's Kill or Complete from compacting the list and the records this loop
        // is working on.
        DepthGuard guard(m_Depth);
        // Tweens created by callbacks during this loop start on the next update.
        const std::size_t count = m_TopLevel.size();
        // Goes by index, as a callback that creates a tween appends to m_TopLevel and may
        // reallocate it.
        for (std::size_t i = 0; i < count; ++i) {
            Record* r = Find(m_TopLevel[i]);
            // An adopted tween can still be listed here until the next compaction. Its sequence
            // advances it, so rendering it here as well would move it twice.
            if (!r || r->killed || r->parent != 0) {
                continue;
            }
            // Tested before the pause, so a paused tween is also dropped when its node is gone.
            if (!LinkAlive(*r)) {
                KillRecord(*r, false, true);
                continue;
            }
            const double step = r->unscaled ? unscaledDeltaTime : deltaTime;
            if (r->paused || step <= 0.0) {
                continue;
            }
            try {
                Render(*r, r->elapsed + step, true);
                if (!r->killed && r->complete) {
                    KillRecord(*r, false, false);
                }
            } catch (const std::exception& e) {
                // One throwing tween does not stop the others in this update. An exception from a
                // child passes up through its sequence, so the whole top-level sequence is killed.
                Fail(*r, e.what());
            } catch (...) {
                Fail(*r, "unknown exception");
            }
        }
    }
    if (m_Depth == 0) {
        Compact();
    }
}

// elapsed is the absolute time to show, delay included, not a step. With forward false, used for
// rewinds, the value is written and OnUpdate fires, but the loop and completion callbacks do not.
void TweenManager::Render(Record& r, double elapsed, bool forward) {
    if (r.killed) {
        return;
    }
    if (!LinkAlive(r)) {
        KillRecord(r, false, true);
        return;
    }
    r.elapsed = elapsed;
    if (!r.started) {
        if (elapsed + kEps < r.delay) {
            return;
        }
        // Set before OnStart fires, so a callback already finds From() and adding to a sequence
        // refused. Rewinding does not clear it, so later loops of a sequence reuse the start value
        // captured here.
        r.started = true;
        if (r.driver) {
            r.driver->Capture(r.relative);
        }
        Fire(r.onStart);
        if (r.killed) {
            return;
        }
        // OnStart may have destroyed the linked node, and the driver is about to write to it.
        if (!LinkAlive(r)) {
            KillRecord(r, false, true);
            return;
        }
    }

    const double length = r.LoopLength();
    if (r.loops < 0 && length <= kEps) {
        r.loops = 1;  // an endless loop of nothing would never end
    }
    const double played = std::max(0.0, elapsed - r.delay);
    int loop = 0;
    double position = 0.0;
    bool done = false;
    // A zero-length tween goes straight to its end with its loops counted as finished, which also
    // keeps the divisions below away from a zero length.
    if (length <= kEps) {
        loop = std::max(r.loops, 1) - 1;
        position = length;
        done = true;
    } else if (r.loops >= 0 && played >= length * r.loops - kEps) {
        loop = r.loops - 1;
        position = length;
        done = true;
    } else {
        // Example with loops of 0.5 s: played 1.2 gives loop 2 and position 0.2, a progress of
        // 0.4.
        loop = static_cast<int>(std::floor((played + kEps) / length));
        position = std::max(0.0, played - loop * length);
        // Example with 3 loops of 0.5 s: played 1.0 gives loop 2 at position 0, which becomes loop
        // 1 at 0.5, so the end value is shown before the next loop begins.
        if (loop > 0 && position <= kEps) {
            // Exactly on a loop boundary: show the end of the loop that just finished.
            --loop;
            position = length;
        }
    }
    // Computed apart from loop, which the boundary case lowers: at played 1.0 with loops of 0.5 s
    // it is 2, so OnStepComplete fires in the step that reaches the boundary.
    const int finishedLoops =
        done ? std::max(r.loops, 1)
             : static_cast<int>(std::floor((played + kEps) / std::max(length, kEps)));

    if (r.driver) {
        double t = done || length <= kEps ? 1.0 : std::min(1.0, position / length);
        const bool reversed = r.loopType == LoopType::Yoyo && loop % 2 == 1;
        // Odd yoyo loops run backwards, so a yoyo of 2 loops finishes at progress 0, on its start
        // value.
        const float progress = static_cast<float>(reversed ? 1.0 - t : t);
        float eased = r.curve ? r.curve(progress) : EvaluateEase(r.ease, progress, r.overshoot);
        // Pins both ends, so a curve that misses 0 or 1 still lands exactly; LerpExact returns the
        // end value itself only when eased is exactly 1.
        if (progress <= 0.f) {
            eased = 0.f;
        } else if (progress >= 1.f) {
            eased = 1.f;
        }
        // Example: an incremental move from 0 to 10, halfway through loop 2, starts from a base of
        // 20 and writes 25.
        r.driver->Apply(eased, r.loopType == LoopType::Incremental ? loop : 0);
    } else {
        RenderTimeline(r, loop, position, forward);
        if (r.killed) {
            return;
        }
    }

    // Has to follow RenderTimeline, which reads the old value to learn which loops this step
    // passed over.
    r.loop = loop;
    if (forward) {
        // A long step can end several loops: 0.25 s into loops of 0.1 s fires twice. The count
        // goes up before the callback, so calling Complete() from inside it does not fire the same
        // loop again.
        while (r.finishedLoops < finishedLoops) {
            ++r.finishedLoops;
            Fire(r.onStepComplete);
            if (r.killed) {
                return;
            }
        }
    } else {
        // A rewind lowers the count silently, so those loops fire OnStepComplete again when
        // replayed forward.
        r.finishedLoops = finishedLoops;
    }
    Fire(r.onUpdate);
    if (r.killed) {
        return;
    }
    if (!done) {
        // Lets a rewound child complete, and fire OnComplete, again in the sequence's next loop.
        r.complete = false;
        return;
    }
    if (!r.complete) {
        // Set before OnComplete, so a Kill(true) or Complete() made from that callback does not
        // fire it a second time.
        r.complete = true;
        if (forward) {
            Fire(r.onComplete);
        }
    }
}

void TweenManager::RenderTimeline(Record& r, int loop, double position, bool forward) {
    const double length = r.timeline;
    // Maps a position within loop k to the timeline. On odd yoyo loops of a 2 s timeline, 0.5 s
    // into the loop is position 1.5.
    auto local = [&](int k, double pos) {
        return r.loopType == LoopType::Yoyo && k % 2 == 1 ? length - pos : pos;
    };
    if (forward) {
        // Finish every loop passed over in this step so its tweens end and its callbacks fire,
        // then set the timeline up for the next loop.
        for (int k = r.loop; k < loop; ++k) {
            // If the previous step already stopped at this loop's end, this is the same position
            // again: callbacks there are not after the cursor and finished children are skipped,
            // so nothing fires twice.
            TimelineGoto(r, local(k, length));
            if (r.killed) {
                return;
            }
            if (r.loopType != LoopType::Yoyo) {
                TimelineGoto(r, 0.0);  // rewinds the tweens to their start values
                r.cursor = -1.0;
            } else if (k % 2 == 1) {
                r.cursor = -1.0;  // back at the start: callbacks at 0 fire again
            }
            if (r.killed) {
                return;
            }
        }
    }
    TimelineGoto(r, local(loop, position));
}

void TweenManager::TimelineGoto(Record& r, double to) {
    // Moving forward fires the callbacks passed and plays children; moving backwards skips
    // callbacks and only takes started children back.
    const double from = r.cursor;
    if (to >= from) {
        for (std::size_t i = 0; i < r.items.size(); ++i) {
            const double at = r.items[i].at;
            if (r.items[i].child == 0) {
                // Open at the cursor and closed at the target, so a callback lying exactly on a
                // step's end fires in that step and not again in the next.
                if (at > from + kEps && at <= to + kEps) {
                    Fire(r.items[i].callback);
                    if (r.killed) {
                        return;
                    }
                }
                continue;
            }
            Record* c = Find(r.items[i].child);
            if (!c || c->killed || at > to + kEps) {
                continue;
            }
            const double total = c->Total();
            // Clamped to the child's total, so a step that jumps over a whole child still
            // completes it. With a child of 0.5 s at 1.0, moving to 2.0 renders it at 0.5.
            const double t = std::clamp(to - at, 0.0, total);
            // Without this a finished child would write its end value each frame over later tweens
            // of the same target, and keep firing OnUpdate.
            if (c->complete && t >= total - kEps) {
                continue;  // already at its end
            }
            Render(*c, t, true);
            if (r.killed) {
                return;
            }
        }
    } else {
        // Backwards (rewind, yoyo): last item first so earlier tweens win on shared targets.
        for (std::size_t i = r.items.size(); i-- > 0;) {
            if (r.items[i].child == 0) {
                continue;
            }
            Record* c = Find(r.items[i].child);
            if (!c || c->killed || !c->started) {
                continue;
            }
            // The lower bound is the delay, so a child rewound to before its start shows its start
            // value. Total() is at least the delay, as std::clamp requires.
            const double t = std::clamp(to - r.items[i].at, c->delay, c->Total());
            Render(*c, t, false);
            if (r.killed) {
                return;
            }
        }
    }
    r.cursor = to;
}

void TweenManager::CompleteRecord(Record& r) {
    if (r.killed) {
        return;
    }
    if (r.loops < 0) {
        // Example: an endless tween in loop 3 gets 4 loops, which makes Total() finite and ends it
        // where the loop being played ends.
        r.loops = r.loop + 1;  // an endless tween completes at the end of its current loop
    }
    // Jumping to the total passes the delay too, so a tween still waiting reads its start value
    // and fires OnStart first.
    Render(r, r.Total(), true);
}

void TweenManager::KillRecord(Record& r, bool complete, bool silent) {
    if (r.killed) {
        return;
    }
    if (complete && !r.complete) {
        CompleteRecord(r);
        // A completion callback may have killed the tween itself, in which case OnKill has already
        // been dealt with.
        if (r.killed) {
            return;
        }
    }
    // Flagged before OnKill is called, so a kill from inside that callback returns at once instead
    // of recursing.
    r.killed = true;
    m_CompactDue = true;
    for (const Record::Item& item : r.items) {
        // Children are dropped where they stand, without being completed, and their OnKill
        // callbacks run before that of the sequence.
        if (Record* c = item.child ? Find(item.child) : nullptr) {
            KillRecord(*c, false, silent);
        }
    }
    // Moved out first because the next line clears the member.
    std::function<void()> onKill = std::move(r.onKill);
    // Drop what the callbacks captured now rather than at the next compaction.
    r.onStart = r.onUpdate = r.onStepComplete = r.onComplete = r.onKill = nullptr;
    if (!silent && onKill) {
        onKill();
    }
}

void TweenManager::Fail(Record& r, const char* what) {
    Log::Error("Tween " + std::to_string(r.id) + " failed and was killed: " + what);
    KillRecord(r, false, true);
}

void TweenManager::Compact() {
    if (!m_CompactDue) {
        return;  // nothing was killed or adopted into a sequence since the last compaction
    }
    m_CompactDue = false;
    // Runs before the list is filtered, so Find returns null there for the killed ids. Adopted
    // children leave the list but keep their record.
    for (auto it = m_Records.begin(); it != m_Records.end();) {
        it = it->second->killed ? m_Records.erase(it) : std::next(it);
    }
    std::erase_if(m_TopLevel, [this](std::uint64_t id) {
        Record* r = Find(id);
        return !r || r->parent != 0;
    });
}

bool TweenManager::Adopt(Record& seq, std::uint64_t childId, double at) {
    Record* c = Find(childId);
    if (seq.started) {
        Log::Warning("Sequence: cannot add to a sequence that has already started.");
        return false;
    }
    if (!c || c->killed) {
        Log::Warning("Sequence: cannot add a tween that is not active here.");
        return false;
    }
    if (c == &seq) {
        Log::Warning("Sequence: cannot add a sequence to itself.");
        return false;
    }
    if (c->parent != 0) {
        Log::Warning("Sequence: the tween is already in a sequence.");
        return false;
    }
    // The elapsed test also refuses a tween that is still waiting out its delay.
    if (c->started || c->elapsed > 0.0) {
        Log::Warning("Sequence: cannot add a tween that has already started.");
        return false;
    }
    // Walks up from this sequence through its parents. Adopting one of them would close a cycle,
    // and rendering would recurse without end.
    for (std::uint64_t p = seq.parent; p != 0;) {
        Record* up = Find(p);
        if (!up) {
            break;
        }
        if (up == c) {
            Log::Warning("Sequence: cannot add a sequence that contains this one.");
            return false;
        }
        p = up->parent;
    }
    if (c->loops < 0) {
        Log::Warning("Sequence: an endless tween inside a sequence plays once.");
        // Has to come before Total() is used below, or the timeline would become infinitely long.
        c->loops = 1;
    }
    c->parent = seq.id;
    // Makes the next Compact take the child out of m_TopLevel, even though nothing was killed.
    m_CompactDue = true;
    // The timeline does not look at a child's pause flag, but IsPlaying does and would report a
    // running child as paused.
    c->paused = false;
    seq.items.push_back({at, c->id, {}});
    seq.lastStart = at;
    seq.timeline = std::max(seq.timeline, at + c->Total());
    return true;
}

void TweenManager::AddCallback(Record& seq, double at, std::function<void()> fn) {
    if (seq.started) {
        Log::Warning("Sequence: cannot add to a sequence that has already started.");
        return;
    }
    seq.items.push_back({at, 0, std::move(fn)});
    seq.lastStart = at;
    seq.timeline = std::max(seq.timeline, at);
}

int TweenManager::KillTarget(const void* target, bool complete) {
    // Collected first because the callbacks fired by the kills may add records to m_Records while
    // it is being walked.
    std::vector<std::uint64_t> ids;
    for (const auto& [id, r] : m_Records) {
        if (!r->killed && r->Matches(target)) {
            ids.push_back(id);
        }
    }
    // In creation order, so callbacks run in the same order on every replay.
    std::sort(ids.begin(), ids.end());
    int count = 0;
    {
        DepthGuard guard(m_Depth);
        for (std::uint64_t id : ids) {
            Record* r = Find(id);
            if (r && !r->killed) {
                // A child in a sequence is dropped without completing, even when complete is set.
                // Matches that already died with their sequence are skipped and not counted.
                KillRecord(*r, complete && r->parent == 0, false);
                ++count;
            }
        }
    }
    return count;
}

int TweenManager::KillAll(bool complete) {
    std::vector<std::uint64_t> ids;
    for (const auto& [id, r] : m_Records) {
        // Children die with their sequence, so the result counts top-level tweens and sequences.
        // Tweens created by callbacks during the kill are not in ids and live on.
        if (!r->killed && r->parent == 0) {
            ids.push_back(id);
        }
    }
    std::sort(ids.begin(), ids.end());
    int count = 0;
    {
        DepthGuard guard(m_Depth);
        for (std::uint64_t id : ids) {
            Record* r = Find(id);
            if (r && !r->killed) {
                KillRecord(*r, complete, false);
                ++count;
            }
        }
    }
    if (m_Depth == 0) {
        Compact();
    }
    return count;
}

void TweenManager::PauseTarget(const void* target) {
    for (auto& [id, r] : m_Records) {
        if (!r->killed && r->Matches(target)) {
            r->paused = true;
        }
    }
}

void TweenManager::PlayTarget(const void* target) {
    for (auto& [id, r] : m_Records) {
        if (!r->killed && r->Matches(target)) {
            r->paused = false;
        }
    }
}

bool TweenManager::IsTweening(const void* target) const {
    for (const auto& [id, r] : m_Records) {
        if (!r->killed && r->Matches(target)) {
            return true;
        }
    }
    return false;
}

std::size_t TweenManager::ActiveCount() const {
    std::size_t n = 0;
    for (const auto& [id, r] : m_Records) {
        // A sequence and its children each count as one.
        n += r->killed ? 0 : 1;
    }
    return n;
}

TweenManager::Record* TweenManager::Lookup(std::uint64_t id, TweenManager** manager) {
    TweenManager* m = Holding(id);
    Record* r = m ? m->Find(id) : nullptr;
    // A killed record counts as gone even while it awaits compaction. In that case *manager is
    // left untouched, so callers use it only after a non-null result.
    if (!r || r->killed) {
        return nullptr;
    }
    if (manager) {
        *manager = m;
    }
    return r;
}

void TweenManager::SequenceAdd(std::uint64_t seq, std::uint64_t child, Place place, double at) {
    Record* s = Find(seq);
    if (!s || s->killed || !s->isSequence) {
        return;
    }
    Adopt(*s, child, PlaceTime(s->timeline, s->lastStart, static_cast<int>(place), at));
}

void TweenManager::SequenceAddInterval(std::uint64_t seq, double seconds) {
    Record* s = Find(seq);
    if (!s || s->killed || !s->isSequence) {
        return;
    }
    if (s->started) {
        Log::Warning("Sequence: cannot add to a sequence that has already started.");
        return;
    }
    // A Join after the interval starts where the interval starts: with a timeline of 1.0, adding
    // 0.5 gives lastStart 1.0 and timeline 1.5.
    s->lastStart = s->timeline;
    s->timeline += std::max(0.0, seconds);
}

void TweenManager::SequenceAddCallback(std::uint64_t seq, std::function<void()> fn, Place place,
                                       double at) {
    Record* s = Find(seq);
    if (!s || s->killed || !s->isSequence) {
        return;
    }
    AddCallback(*s, PlaceTime(s->timeline, s->lastStart, static_cast<int>(place), at),
                std::move(fn));
}

void TweenManager::CompleteFromHandle(Record& r) {
    if (r.parent != 0) {
        Log::Warning("Tween: a tween inside a sequence completes with its sequence.");
        return;
    }
    {
        // Keeps r alive while its callbacks run, since a nested Kill or Complete would otherwise
        // compact it away. After the Compact below, r may be gone and must not be used.
        DepthGuard guard(m_Depth);
        CompleteRecord(r);
        if (!r.killed) {
            KillRecord(r, false, false);
        }
    }
    if (m_Depth == 0) {
        Compact();
    }
}

void TweenManager::KillFromHandle(Record& r, bool complete) {
    {
        DepthGuard guard(m_Depth);
        KillRecord(r, complete && r.parent == 0, false);
    }
    if (m_Depth == 0) {
        Compact();
    }
}

// ---- TweenHandle ----------------------------------------------------------------------------

bool TweenHandle::IsActive() const {
    return TweenManager::Lookup(m_Id) != nullptr;
}

bool TweenHandle::IsPlaying() const {
    const TweenManager::Record* r = TweenManager::Lookup(m_Id);
    return r && !r->paused && !r->complete;
}

float TweenHandle::Elapsed() const {
    const TweenManager::Record* r = TweenManager::Lookup(m_Id);
    return r ? static_cast<float>(r->elapsed) : 0.f;
}

float TweenHandle::Duration() const {
    const TweenManager::Record* r = TweenManager::Lookup(m_Id);
    return r ? static_cast<float>(r->LoopLength()) : 0.f;
}

void TweenHandle::Kill(bool complete) {
    TweenManager* m = nullptr;
    if (TweenManager::Record* r = TweenManager::Lookup(m_Id, &m)) {
        m->KillFromHandle(*r, complete);
    }
}

void TweenHandle::Complete() {
    TweenManager* m = nullptr;
    if (TweenManager::Record* r = TweenManager::Lookup(m_Id, &m)) {
        m->CompleteFromHandle(*r);
    }
}

void TweenHandle::Pause() {
    if (TweenManager::Record* r = TweenManager::Lookup(m_Id)) {
        r->paused = true;
    }
}

void TweenHandle::Play() {
    if (TweenManager::Record* r = TweenManager::Lookup(m_Id)) {
        r->paused = false;
    }
}

void TweenHandle::SetEaseImpl(Ease ease, float overshoot) {
    if (TweenManager::Record* r = TweenManager::Lookup(m_Id)) {
        r->ease = ease;
        r->overshoot = overshoot;
        // Render prefers a custom curve over the named ease, so an old curve left in place would
        // hide the new ease.
        r->curve = nullptr;
    }
}

void TweenHandle::SetCustomEaseImpl(std::function<float(float)> curve) {
    if (TweenManager::Record* r = TweenManager::Lookup(m_Id)) {
        r->curve = std::move(curve);
    }
}

void TweenHandle::SetDelayImpl(float seconds) {
    if (TweenManager::Record* r = TweenManager::Lookup(m_Id)) {
        r->delay = seconds > 0.f ? seconds : 0.0;
    }
}

void TweenHandle::SetLoopsImpl(int loops, LoopType type) {
    if (TweenManager::Record* r = TweenManager::Lookup(m_Id)) {
        // 0 becomes 1 and any negative count becomes -1, so the other code can test loops < 0 for
        // endless.
        r->loops = loops < 0 ? -1 : std::max(loops, 1);
        r->loopType = type;
        if (r->loops < 0 && r->parent != 0) {
            Log::Warning("Sequence: an endless tween inside a sequence plays once.");
            r->loops = 1;
        }
    }
}

void TweenHandle::SetRelativeImpl(bool relative) {
    if (TweenManager::Record* r = TweenManager::Lookup(m_Id)) {
        r->relative = relative;
    }
}

void TweenHandle::FromImpl(bool relative) {
    TweenManager* m = nullptr;
    TweenManager::Record* r = TweenManager::Lookup(m_Id, &m);
    if (!r) {
        return;
    }
    if (!r->driver) {
        Log::Warning("Tween: From() does not apply to sequences.");
        return;
    }
    if (r->started) {
        Log::Warning("Tween: From() must be set before the tween starts.");
        return;
    }
    // CaptureFrom reads the target and writes to it at once, so the node has to be alive at this
    // point and not just at the next update.
    if (!m->LinkAlive(*r)) {
        return;
    }
    if (!r->driver->CaptureFrom(relative)) {
        Log::Warning("Tween: From() does not apply to shakes and punches.");
        return;
    }
    // CaptureFrom has already used the offset: a current value of 5 with a relative 2 plays from 7
    // to 5.
    r->relative = false;
}

void TweenHandle::SetUnscaledImpl(bool unscaled) {
    if (TweenManager::Record* r = TweenManager::Lookup(m_Id)) {
        r->unscaled = unscaled;
    }
}

void TweenHandle::SetTargetImpl(const void* target) {
    if (TweenManager::Record* r = TweenManager::Lookup(m_Id)) {
        r->target = target;
        // The second address belongs to the replaced target. A linked node still finds the tween
        // through linkPtr.
        r->target2 = nullptr;
    }
}

void TweenHandle::SetLinkImpl(Node* node) {
    if (TweenManager::Record* r = TweenManager::Lookup(m_Id)) {
        r->link = NodeRef(node);
        // Passing null unlinks the tween, so it then lives until it ends or is killed.
        r->linked = node != nullptr;
        r->linkPtr = node;
    }
}

void TweenHandle::OnStartImpl(std::function<void()> fn) {
    if (TweenManager::Record* r = TweenManager::Lookup(m_Id)) {
        r->onStart = std::move(fn);
    }
}

void TweenHandle::OnUpdateImpl(std::function<void()> fn) {
    if (TweenManager::Record* r = TweenManager::Lookup(m_Id)) {
        r->onUpdate = std::move(fn);
    }
}

void TweenHandle::OnStepCompleteImpl(std::function<void()> fn) {
    if (TweenManager::Record* r = TweenManager::Lookup(m_Id)) {
        r->onStepComplete = std::move(fn);
    }
}

void TweenHandle::OnCompleteImpl(std::function<void()> fn) {
    if (TweenManager::Record* r = TweenManager::Lookup(m_Id)) {
        r->onComplete = std::move(fn);
    }
}

void TweenHandle::OnKillImpl(std::function<void()> fn) {
    if (TweenManager::Record* r = TweenManager::Lookup(m_Id)) {
        r->onKill = std::move(fn);
    }
}

}  // namespace fw
