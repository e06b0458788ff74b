/*
 * Sends numbered notifications through an event component and checks who receives them and when.
 * Push only queues; the handler runs when the component's Update is called. A subscription is
 * identified by id, owner address and handler name, and the same three values remove it.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/event/EventComponent.h"
#include "game/shell/GameEntryBase.h"
#include "game/util/GMNotification.h"

namespace {

class GMNotificationTest : public ::testing::Test {
protected:
    void SetUp() override {
        tavrik::GameEntryBase::Init();
        tavrik::GMNotification::Reset();
        // Pushes travel through the component set here, so it must be in place before a test
        // subscribes or pushes.
        tavrik::GameEntryBase::Event() = &m_Events;
    }
    void TearDown() override {
        // Clears the subscriptions while m_Events still exists; the member is destroyed only after
        // TearDown has returned.
        tavrik::GMNotification::Reset();
        tavrik::GameEntryBase::Init();
    }
    fw::EventComponent m_Events;
};

TEST_F(GMNotificationTest, RoutesByIdOnceEvenWhenSubscribedTwiceAndStopsAfterRemove) {
    std::vector<std::string> seen;
    int owner = 0;
    auto handler = [&](const tavrik::GMEventArgs& e) {
        // The any_cast throws unless the payload is exactly a std::string, which is why the pushes
        // below wrap their literals.
        seen.push_back(e.EventType + ":" + std::any_cast<std::string>(e.UserData));
    };
    tavrik::GMNotification::AddNotification(7, &owner, "h", handler);
    tavrik::GMNotification::SubscribeNotification(7, &owner, "h", handler);
    tavrik::GMNotification::Push(nullptr, 7, "k", std::string("a"));
    tavrik::GMNotification::Push(nullptr, 8, "other", std::string("b"));
    EXPECT_TRUE(seen.empty()) << "delivery waits for the event component's update";
    m_Events.Update();
    EXPECT_EQ(seen, (std::vector<std::string>{"k:a"}));
    tavrik::GMNotification::RemoveNotification(7, &owner, "h");
    tavrik::GMNotification::Push(nullptr, 7, "k", std::string("c"));
    m_Events.Update();
    EXPECT_EQ(seen.size(), 1u);
}

}  // namespace
