/*
 * Checks a queued event dispatcher on its own, without an App around it. Fire only stores an
 * event, and Update delivers the stored ones in firing order to the handlers subscribed at that
 * moment. A handler is identified by its owner and method together, which decides duplicates and
 * removal. The tests call Update by hand, so nothing is delivered before they ask for it.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/event/EventComponent.h"

namespace {

// Inheriting from GameEvent with its own type as argument gives each event type its own id, shared
// by all its instances.
struct PingEvent : fw::GameEvent<PingEvent> {
    explicit PingEvent(int v) : value(v) {}
    int value;
};
struct PongEvent : fw::GameEvent<PongEvent> {
    explicit PongEvent(int v) : value(v) {}
    int value;
};

struct Recorder {
    std::vector<std::string> seen;
    // Needed only when fireFromHandler is set; it must then point to the dispatcher under test.
    fw::EventComponent* events = nullptr;
    bool fireFromHandler = false;

    void OnPing(fw::EventSender, const PingEvent& e) {
        seen.push_back("ping" + std::to_string(e.value));
        // Limited to value 1, so a test with several pings fires just one extra event.
        if (fireFromHandler && e.value == 1) {
            events->Fire<PongEvent>(this, 99);
        }
    }
    void OnPong(fw::EventSender, const PongEvent& e) {
        seen.push_back("pong" + std::to_string(e.value));
    }
    // Takes the same event as OnPing, so the two handlers of one owner differ only by method.
    void OnOther(fw::EventSender, const PingEvent&) { seen.push_back("other"); }
};

TEST(EventComponent, IdsAreDistinctAndStableForTheRun) {
    EXPECT_NE(PingEvent::EventId(), PongEvent::EventId());
    EXPECT_EQ(PingEvent::EventId(), PingEvent(3).Id());
    EXPECT_EQ(PingEvent::EventId(), PingEvent::EventId());
}

TEST(EventComponent, FireQueuesAndUpdateDeliversInFiringOrder) {
    fw::EventComponent events;
    Recorder r;
    r.events = &events;
    events.Subscribe(PingEvent::EventId(), &r, &Recorder::OnPing);
    events.Subscribe(PongEvent::EventId(), &r, &Recorder::OnPong);
    events.Fire<PingEvent>(nullptr, 1);
    events.Fire<PongEvent>(nullptr, 2);
    events.Fire<PingEvent>(nullptr, 3);
    EXPECT_TRUE(r.seen.empty()) << "Fire must never deliver inside the call";
    events.Update();
    EXPECT_EQ(r.seen, (std::vector<std::string>{"ping1", "pong2", "ping3"}));
}

TEST(EventComponent, EventFiredByHandlerComesAfterEverythingQueuedBefore) {
    fw::EventComponent events;
    Recorder r;
    r.events = &events;
    r.fireFromHandler = true;
    events.Subscribe(PingEvent::EventId(), &r, &Recorder::OnPing);
    events.Subscribe(PongEvent::EventId(), &r, &Recorder::OnPong);
    events.Fire<PingEvent>(nullptr, 1);
    events.Fire<PingEvent>(nullptr, 2);
    events.Fire<PongEvent>(nullptr, 3);
    events.Update();
    // pong99 is fired while ping1 is being delivered, with ping2 and pong3 already waiting, so it
    // goes behind them. It is still delivered by the same Update call.
    EXPECT_EQ(r.seen, (std::vector<std::string>{"ping1", "ping2", "pong3", "pong99"}));
}

TEST(EventComponent, HandlersAreThoseSubscribedAtDeliveryTime) {
    fw::EventComponent events;
    Recorder a, b;
    events.Subscribe(PingEvent::EventId(), &a, &Recorder::OnPing);
    events.Fire<PingEvent>(nullptr, 1);
    // Subscribed after firing but before delivery: receives it. Unsubscribed: does not.
    events.Subscribe(PingEvent::EventId(), &b, &Recorder::OnPing);
    events.Unsubscribe(PingEvent::EventId(), &a, &Recorder::OnPing);
    events.Update();
    EXPECT_TRUE(a.seen.empty());
    EXPECT_EQ(b.seen, (std::vector<std::string>{"ping1"}));
}

TEST(EventComponent, EqualHandlerMeansSameOwnerAndSameMethod) {
    fw::EventComponent events;
    Recorder a, b;
    int id = PingEvent::EventId();
    events.Subscribe(id, &a, &Recorder::OnPing);
    events.Subscribe(id, &a, &Recorder::OnOther);
    events.Subscribe(id, &b, &Recorder::OnPing);
    events.Subscribe(id, &a, &Recorder::OnPing);  // duplicate: ignored
    // Four subscriptions, one of them a repeat, leave three handlers.
    EXPECT_EQ(events.Count(id), 3);
    // One call is enough to remove the handler although it was subscribed twice, because the
    // repeat was not counted.
    events.Unsubscribe(id, &a, &Recorder::OnPing);
    EXPECT_EQ(events.Count(id), 2);
    EXPECT_TRUE(events.Check(id, fw::EventHandler::Bind(&a, &Recorder::OnOther)));
    EXPECT_FALSE(events.Check(id, fw::EventHandler::Bind(&a, &Recorder::OnPing)));
}

TEST(EventComponent, HandlerRemovedDuringDeliveryIsNotCalledAfterwards) {
    fw::EventComponent events;
    Recorder victim;
    // Removes the other subscriber while the event that both listen to is being delivered.
    struct Killer {
        fw::EventComponent* events;
        Recorder* victim;
        void OnPing(fw::EventSender, const PingEvent&) {
            events->Unsubscribe(PingEvent::EventId(), victim, &Recorder::OnPing);
        }
    } killer{&events, &victim};
    // The killer has to be subscribed first: handlers run in this order, and the victim would
    // otherwise receive the event before its removal.
    events.Subscribe(PingEvent::EventId(), &killer, &Killer::OnPing);
    events.Subscribe(PingEvent::EventId(), &victim, &Recorder::OnPing);
    events.Fire<PingEvent>(nullptr, 1);
    events.Update();
    EXPECT_TRUE(victim.seen.empty());
}

}  // namespace
