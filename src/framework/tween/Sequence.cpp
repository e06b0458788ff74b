/*
 * Builds timelines by forwarding each call to the TweenManager that holds this sequence's id. The
 * object keeps no timeline of its own, so the calls only edit what the manager stores. Create
 * needs a manager, while the other methods do nothing when Holding returns null. They return *this
 * either way, so a chain of calls goes on.
 */
#include "framework/tween/Sequence.h"

#include "framework/tween/TweenManager.h"

namespace fw {

Sequence Sequence::Create() {
    return Sequence(TweenManager::Require().AddSequence());
}

Sequence& Sequence::Append(const TweenHandle& tween) {
    if (TweenManager* m = TweenManager::Holding(m_Id)) {
        m->SequenceAdd(m_Id, tween.Id(), TweenManager::Place::Append, 0.0);
    }
    return *this;
}

Sequence& Sequence::Join(const TweenHandle& tween) {
    if (TweenManager* m = TweenManager::Holding(m_Id)) {
        m->SequenceAdd(m_Id, tween.Id(), TweenManager::Place::Join, 0.0);
    }
    return *this;
}

Sequence& Sequence::Insert(float seconds, const TweenHandle& tween) {
    if (TweenManager* m = TweenManager::Holding(m_Id)) {
        m->SequenceAdd(m_Id, tween.Id(), TweenManager::Place::At, seconds);
    }
    return *this;
}

Sequence& Sequence::AppendInterval(float seconds) {
    if (TweenManager* m = TweenManager::Holding(m_Id)) {
        m->SequenceAddInterval(m_Id, seconds);
    }
    return *this;
}

Sequence& Sequence::AppendCallback(std::function<void()> fn) {
    if (TweenManager* m = TweenManager::Holding(m_Id)) {
        // The callback is moved only once a manager is found; otherwise it is destroyed unused
        // when the method returns.
        m->SequenceAddCallback(m_Id, std::move(fn), TweenManager::Place::Append, 0.0);
    }
    return *this;
}

Sequence& Sequence::InsertCallback(float seconds, std::function<void()> fn) {
    if (TweenManager* m = TweenManager::Holding(m_Id)) {
        m->SequenceAddCallback(m_Id, std::move(fn), TweenManager::Place::At, seconds);
    }
    return *this;
}

}  // namespace fw
