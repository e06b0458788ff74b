/*
 * Routes GMEventArgs events to handlers kept in one table per numeric event id. A single
 * subscription on the event component feeds OnEvent, which looks up the id carried by the event
 * and calls its handlers in the order they were added. Adding a handler and pushing an event both
 * make sure of that subscription first.
 */
#include "game/util/GMNotification.h"

#include <algorithm>

#include "framework/log/Log.h"
#include "game/shell/GameEntryBase.h"

namespace tavrik {

namespace {
GMNotification g_router;
fw::EventComponent* g_subscribedTo = nullptr;
}  // namespace

std::map<int, std::vector<GMNotification::Entry>>& GMNotification::Table() {
    static std::map<int, std::vector<Entry>> table;
    return table;
}

void GMNotification::EnsureSubscribed() {
    fw::EventComponent* events = GameEntryBase::Event();
    if (!events || events == g_subscribedTo) {
        return;
    }
    events->Subscribe(GMEventArgs::EventId(), &g_router, &GMNotification::OnEvent);
    g_subscribedTo = events;
}

void GMNotification::AddNotification(int eventId, const void* owner, const std::string& key,
                                     Handler handler) {
    EnsureSubscribed();
    auto& list = Table()[eventId];
    bool known = std::any_of(list.begin(), list.end(),
                             [&](const Entry& e) { return e.owner == owner && e.key == key; });
    // A repeated owner and key keeps the handler already stored and drops the new one; replacing
    // it takes a removal first.
    if (!known) {
        list.push_back({owner, key, std::move(handler)});
    }
}

void GMNotification::RemoveNotification(int eventId, const void* owner, const std::string& key) {
    auto it = Table().find(eventId);
    if (it == Table().end()) {
        return;
    }
    auto& list = it->second;
    list.erase(std::remove_if(list.begin(), list.end(),
                              [&](const Entry& e) { return e.owner == owner && e.key == key; }),
               list.end());
}

void GMNotification::Push(fw::EventSender sender, int eventId, const std::string& key,
                          std::any userData) {
    fw::EventComponent* events = GameEntryBase::Event();
    if (!events) {
        fw::Log::Warning("GMNotification.Push: no event component.");
        return;
    }
    EnsureSubscribed();
    events->Fire<GMEventArgs>(sender, eventId, key, std::move(userData));
}

void GMNotification::Reset() {
    Table().clear();
    g_subscribedTo = nullptr;
}

void GMNotification::OnEvent(fw::EventSender, const GMEventArgs& e) {
    auto it = Table().find(e.EventIdValue());
    if (it == Table().end()) {
        return;
    }
    // Iterates over a copy because a handler may add or remove entries for this id, which would
    // invalidate iterators into the live list. A handler removed during delivery is still called
    // this time, and one added waits for the next event.
    std::vector<Entry> snapshot = it->second;
    for (const Entry& entry : snapshot) {
        entry.handler(e);
    }
}

}  // namespace tavrik
