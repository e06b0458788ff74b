#pragma once

#include <any>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "framework/event/EventComponent.h"
#include "game/util/GMEventArgs.h"

namespace tavrik {

// A thin wrapper over the event pool for GMEventArgs: handlers subscribe to a numeric id and are
// called when a GMEventArgs with that id is delivered. A handler is identified by owner + key, so
// subscribing twice is harmless and removing works with an equal handler.
class GMNotification {
public:
    using Handler = std::function<void(const GMEventArgs&)>;

    static void AddNotification(int eventId, const void* owner, const std::string& key,
                                Handler handler);
    static void SubscribeNotification(int eventId, const void* owner, const std::string& key,
                                      Handler handler) {
        AddNotification(eventId, owner, key, std::move(handler));
    }
    static void RemoveNotification(int eventId, const void* owner, const std::string& key);
    static void UnsubscribeNotification(int eventId, const void* owner, const std::string& key) {
        RemoveNotification(eventId, owner, key);
    }
    // Fires a GMEventArgs through the registry's event component.
    static void Push(fw::EventSender sender, int eventId, const std::string& key,
                     std::any userData);
    // Forgets every handler (tests).
    static void Reset();

private:
    struct Entry {
        const void* owner;
        std::string key;
        Handler handler;
    };
    static std::map<int, std::vector<Entry>>& Table();
    static void EnsureSubscribed();
    void OnEvent(fw::EventSender, const GMEventArgs& e);
};

}  // namespace tavrik
