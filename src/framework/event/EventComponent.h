#pragma once

#include <any>
#include <cstring>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <type_traits>
#include <vector>

#include "framework/event/GameEventArgs.h"

namespace fw {

// Who sent an event; no handler of the game reads it, but it is kept for debugging.
using EventSender = const void*;

// A subscribed handler. Two handlers are equal when they have the same owner and the same member
// function (or the same explicit key), so unsubscribing with an equal handler works as expected.
class EventHandler {
public:
    using Fn = std::function<void(EventSender, const GameEventArgs&)>;

    EventHandler() = default;
    EventHandler(const void* owner, std::uintptr_t key, Fn fn)
        : m_Owner(owner), m_Key(key), m_Fn(std::move(fn)) {}

    // Binds owner->method(sender, event) where method takes (EventSender, const E&) or
    // (EventSender, const GameEventArgs&).
    template <typename T, typename E>
    static EventHandler Bind(T* owner, void (T::*method)(EventSender, const E&)) {
        EventHandler h;
        h.m_Owner = owner;
        h.m_Key = KeyOf(method);
        h.m_Fn = [owner, method](EventSender sender, const GameEventArgs& e) {
            if constexpr (std::is_same_v<E, GameEventArgs>) {
                (owner->*method)(sender, e);
            } else {
                (owner->*method)(sender, static_cast<const E&>(e));
            }
        };
        return h;
    }

    bool operator==(const EventHandler& other) const {
        return m_Owner == other.m_Owner && m_Key == other.m_Key;
    }
    void operator()(EventSender sender, const GameEventArgs& e) const { m_Fn(sender, e); }
    const void* Owner() const { return m_Owner; }

private:
    template <typename M>
    static std::uintptr_t KeyOf(M method) {
        // Member-function pointers have no portable ordering; hash their bytes instead.
        unsigned char bytes[sizeof(M)];
        std::memcpy(bytes, &method, sizeof(M));
        std::uintptr_t h = 1469598103934665603ull;
        for (unsigned char b : bytes) {
            h = (h ^ b) * 1099511628211ull;
        }
        return h;
    }

    const void* m_Owner = nullptr;
    std::uintptr_t m_Key = 0;
    Fn m_Fn;
};

// The event pool. Fire() queues under a lock and returns at once; Update() delivers everything
// queued so far in firing order to the handlers subscribed at delivery time. An event fired by a
// handler is queued behind every event already waiting and is delivered in the same Update pass
// once those are done.
class EventComponent {
public:
    void Subscribe(int eventId, const EventHandler& handler);
    void Unsubscribe(int eventId, const EventHandler& handler);
    bool Check(int eventId, const EventHandler& handler) const;
    int Count(int eventId) const;

    template <typename T, typename E>
    void Subscribe(int eventId, T* owner, void (T::*method)(EventSender, const E&)) {
        Subscribe(eventId, EventHandler::Bind(owner, method));
    }
    template <typename T, typename E>
    void Unsubscribe(int eventId, T* owner, void (T::*method)(EventSender, const E&)) {
        Unsubscribe(eventId, EventHandler::Bind(owner, method));
    }
    // Removes every handler whose owner is `owner` (used when an object dies).
    void UnsubscribeAll(const void* owner);

    // Queues an event for the next delivery. Safe from any thread.
    void Fire(EventSender sender, std::shared_ptr<const GameEventArgs> e);
    template <typename E, typename... Args>
    void Fire(EventSender sender, Args&&... args) {
        Fire(sender, std::make_shared<const E>(std::forward<Args>(args)...));
    }
    // Delivers at once, bypassing the queue (framework internals only).
    void FireNow(EventSender sender, const GameEventArgs& e);

    // Delivers queued events. Called once per frame by the app.
    void Update();
    // Drops every handler and every queued event.
    void Shutdown();
    std::size_t QueuedCount() const;

private:
    struct Queued {
        EventSender sender;
        std::shared_ptr<const GameEventArgs> event;
    };
    void Deliver(EventSender sender, const GameEventArgs& e);

    mutable std::mutex m_QueueMutex;
    std::deque<Queued> m_Queue;
    std::map<int, std::vector<EventHandler>> m_Handlers;
};

}  // namespace fw
