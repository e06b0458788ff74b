/*
 * Keeps a handler list per event id and a queue of fired events. Firing only appends to the queue;
 * the frame update takes events off one at a time and hands each to the handlers listed for its
 * id, in subscription order. The mutex guards the queue, while subscribing and delivering use the
 * handler table without it, so those belong on one thread.
 */
#include "framework/event/EventComponent.h"

#include <algorithm>

#include "framework/log/Log.h"

namespace fw {

void EventComponent::Subscribe(int eventId, const EventHandler& handler) {
    auto& list = m_Handlers[eventId];
    // Equality is owner plus method key, so a second subscription of the same method is refused
    // and it still runs once per event.
    if (std::find(list.begin(), list.end(), handler) != list.end()) {
        Log::Warning("Event handler is already subscribed to event " + std::to_string(eventId) +
                     ".");
        return;
    }
    list.push_back(handler);
}

void EventComponent::Unsubscribe(int eventId, const EventHandler& handler) {
    auto it = m_Handlers.find(eventId);
    if (it == m_Handlers.end()) {
        return;
    }
    auto& list = it->second;
    list.erase(std::remove(list.begin(), list.end(), handler), list.end());
}

bool EventComponent::Check(int eventId, const EventHandler& handler) const {
    auto it = m_Handlers.find(eventId);
    return it != m_Handlers.end() &&
           std::find(it->second.begin(), it->second.end(), handler) != it->second.end();
}

int EventComponent::Count(int eventId) const {
    auto it = m_Handlers.find(eventId);
    return it == m_Handlers.end() ? 0 : static_cast<int>(it->second.size());
}

void EventComponent::UnsubscribeAll(const void* owner) {
    for (auto& [id, list] : m_Handlers) {
        // Emptied lists stay in the map, which is why Deliver also tests for an empty list.
        list.erase(std::remove_if(list.begin(), list.end(),
                                  [owner](const EventHandler& h) { return h.Owner() == owner; }),
                   list.end());
    }
}

void EventComponent::Fire(EventSender sender, std::shared_ptr<const GameEventArgs> e) {
    if (!e) {
        Log::Warning("Event is invalid.");
        return;
    }
    std::lock_guard lock(m_QueueMutex);
    m_Queue.push_back({sender, std::move(e)});
}

void EventComponent::FireNow(EventSender sender, const GameEventArgs& e) { Deliver(sender, e); }

void EventComponent::Update() {
    // Events fired while delivering go to the back of the queue and are handled in this pass,
    // after everything that was queued before them.
    for (;;) {
        Queued next;
        {
            // The lock covers only the removal from the queue. Holding it during Deliver would
            // deadlock as soon as a handler fired an event, since the mutex is not recursive.
            std::lock_guard lock(m_QueueMutex);
            if (m_Queue.empty()) {
                return;
            }
            next = std::move(m_Queue.front());
            m_Queue.pop_front();
        }
        Deliver(next.sender, *next.event);
    }
}

void EventComponent::Deliver(EventSender sender, const GameEventArgs& e) {
    auto it = m_Handlers.find(e.Id());
    if (it == m_Handlers.end() || it->second.empty()) {
        return;
    }
    // Handlers may subscribe or unsubscribe while we deliver; work on a snapshot and skip any
    // handler that was removed before its turn.
    std::vector<EventHandler> snapshot = it->second;
    // A handler added during this delivery is not in the snapshot and first runs for the next
    // event. The copy also keeps a handler's function alive while it unsubscribes itself.
    for (const EventHandler& h : snapshot) {
        // Looked up again for each handler because the one before may have called Shutdown; the
        // list is then created empty and the rest are skipped.
        auto& live = m_Handlers[e.Id()];
        if (std::find(live.begin(), live.end(), h) == live.end()) {
            continue;
        }
        h(sender, e);
    }
}

void EventComponent::Shutdown() {
    std::lock_guard lock(m_QueueMutex);
    m_Queue.clear();
    m_Handlers.clear();
}

std::size_t EventComponent::QueuedCount() const {
    std::lock_guard lock(m_QueueMutex);
    return m_Queue.size();
}

}  // namespace fw
