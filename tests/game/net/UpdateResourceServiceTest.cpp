/*
 * Drives the resource update queue by hand, with a fake updater that notes which group was started
 * and holds its completion until the test fires it. The fixture puts the fake into the singleton
 * service, the tests queue groups through the extension helper, and the reports reaching each
 * callback are collected as tuples and compared whole. The service is reset before and after each
 * fixture test because it outlives them.
 */
#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "game/net/NetworkExtension.h"
#include "game/net/UpdateResourceService.h"

namespace {

using tavrik::CallBackStatus;
using tavrik::UpdateResourceService;

// A resource facility that completes groups only when the test says so.
class FakeUpdater : public tavrik::IResourceUpdater {
public:
    bool IsUpdatable() const override { return updatable; }
    void Subscribe(Listener* l) override { listener = l; }
    // Clears the pointer whoever asks, so a null listener tells the test that the service has
    // unsubscribed.
    void Unsubscribe(Listener*) override { listener = nullptr; }
    void UpdateResources(const std::string& groupName, GroupComplete complete) override {
        started.push_back(groupName);
        pending = std::move(complete);
    }
    void Complete(bool success) {
        // The callback leaves pending before it runs, because the service can start the next group
        // from inside the call and UpdateResources then stores a new callback there. Completing
        // "ui" does this when "music" is queued behind it.
        GroupComplete done = std::move(pending);
        done(started.back(), success);
    }

    bool updatable = true;
    Listener* listener = nullptr;
    std::vector<std::string> started;
    GroupComplete pending;
};

using Report = std::tuple<CallBackStatus, std::int64_t, std::int64_t, std::string>;

class UpdateResourceServiceTest : public ::testing::Test {
protected:
    void SetUp() override {
        UpdateResourceService::Reset();
        // The service gets a pointer to a member of this fixture, so TearDown resets the service
        // while that member is still alive.
        UpdateResourceService::Instance().SetUpdater(&m_Updater);
    }
    void TearDown() override { UpdateResourceService::Reset(); }

    // The callback keeps a reference to the vector, so the vector has to outlive the last report.
    UpdateResourceService::CallBack Recorder(std::vector<Report>& into) {
        return [&into](CallBackStatus s, std::int64_t c, std::int64_t t, const std::string& n) {
            into.emplace_back(s, c, t, n);
        };
    }

    FakeUpdater m_Updater;
};

TEST_F(UpdateResourceServiceTest, GroupsUpdateInOrderAndReportProgressToEveryCallback) {
    UpdateResourceService& service = UpdateResourceService::Instance();
    std::vector<Report> first, second;
    tavrik::NetworkExtension::TryUpdateResources(service, std::vector<std::string>{"ui", "music"},
                                                 Recorder(first));
    // Asking for "ui" while it is already running does not start it again; this callback joins the
    // running group and hears nothing about "music", which it never asked for.
    tavrik::NetworkExtension::TryUpdateResources(service, "ui", Recorder(second));
    EXPECT_EQ(m_Updater.started, (std::vector<std::string>{"ui"}));
    ASSERT_NE(m_Updater.listener, nullptr);

    m_Updater.listener->OnResourceUpdateStart("Assets/ui.dat", 100);
    m_Updater.listener->OnResourceUpdateChanged("Assets/ui.dat", 40);
    // A finished file makes no report of its own. The group's success comes from Complete, and it
    // still carries the 40 of the last change, not the 100 given here.
    m_Updater.listener->OnResourceUpdateSuccess("Assets/ui.dat", 100);
    m_Updater.Complete(true);
    EXPECT_EQ(m_Updater.started, (std::vector<std::string>{"ui", "music"}));
    m_Updater.Complete(false);

    const std::vector<Report> expectedUi = {
        {CallBackStatus::CALL_START, 0, 100, "Assets/ui.dat"},
        {CallBackStatus::CALL_UPDATE, 40, 100, "Assets/ui.dat"},
        {CallBackStatus::CALL_SUCCESS, 40, 100, "ui"},
    };
    EXPECT_EQ(second, expectedUi);
    std::vector<Report> expectedFirst = expectedUi;
    // The byte counts carry over until the queue runs empty.
    expectedFirst.emplace_back(CallBackStatus::CALL_FALIED, 40, 100, "music");
    EXPECT_EQ(first, expectedFirst);
    EXPECT_TRUE(service.QueuedGroups().empty());
    EXPECT_EQ(m_Updater.listener, nullptr);  // unsubscribed when idle
}

TEST_F(UpdateResourceServiceTest, NothingToUpdateAnswersSureAtOnce) {
    std::vector<Report> reports;
    // Two different reasons to do nothing are tried: an updater that is not updatable although a
    // group is named, then an updatable one with an empty list. Each answers once with zero counts
    // and an empty name.
    m_Updater.updatable = false;
    tavrik::NetworkExtension::TryUpdateResources(UpdateResourceService::Instance(), "ui",
                                                 Recorder(reports));
    m_Updater.updatable = true;
    tavrik::NetworkExtension::TryUpdateResources(UpdateResourceService::Instance(),
                                                 std::vector<std::string>{}, Recorder(reports));
    EXPECT_EQ(reports, (std::vector<Report>{{CallBackStatus::CALL_SURE, 0, 0, ""},
                                            {CallBackStatus::CALL_SURE, 0, 0, ""}}));
    EXPECT_TRUE(m_Updater.started.empty());
}

TEST(UpdateResourceGroupName, IsTheLastSegmentWithoutItsExtension) {
    EXPECT_EQ(UpdateResourceService::GetGroupName("Assets/GameMain/ui.dat"), "ui");
    EXPECT_EQ(UpdateResourceService::GetGroupName("music.bin"), "music");
    // Here the last segment has no extension, and the result is an empty name, not "abc".
    EXPECT_EQ(UpdateResourceService::GetGroupName("a/abc"), "");
}

}  // namespace
