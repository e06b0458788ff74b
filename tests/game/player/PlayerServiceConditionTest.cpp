/*
 * Checks when PlayerService asks its server gateway for the condition list, when it asks again,
 * and what an answer changes in the configuration. FakeGateway counts the requests and either
 * fails them inside the call or holds their callbacks until a test answers. The tests then let
 * time pass with RunRealTime and compare the request count, so most expectations are about timing.
 */
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <vector>

#include "PlayerTestSupport.h"

namespace {

using tavrik::ConditionReply;
using tavrik::PlayerService;

// A server layer answered by hand. With `failAtOnce` every request fails inside the call, as a
// refused connection does; otherwise the callbacks wait in `pending`.
class FakeGateway : public tavrik::IPlayerServerGateway {
public:
    void InitCommandHandler() override {}
    // Counts before it fails or waits, so refused requests are included. With failAtOnce the
    // callback runs before this method returns, while the service is still inside its own request
    // call.
    void RequestCondition(ConditionCallback done) override {
        ++requests;
        if (failAtOnce) {
            ConditionReply failed;
            failed.errorCode = -404;
            done(failed);
        } else {
            pending.push_back(std::move(done));
        }
    }
    bool IsNetworkReachable() const override { return reachable; }

    // Answers the oldest waiting request.
    void Answer(const ConditionReply& reply) {
        ASSERT_FALSE(pending.empty());
        // The callback leaves the queue before it runs, so a request started from inside it can
        // add to pending without disturbing this one.
        ConditionCallback done = std::move(pending.front());
        pending.erase(pending.begin());
        done(reply);
    }

    int requests = 0;
    bool failAtOnce = false;
    bool reachable = true;
    std::vector<ConditionCallback> pending;
};

ConditionReply Success(std::vector<std::pair<std::int32_t, std::int32_t>> conditions) {
    ConditionReply reply;
    reply.success = true;
    reply.conditions = std::move(conditions);
    return reply;
}

ConditionReply Failure() {
    ConditionReply reply;
    reply.errorCode = -404;
    return reply;
}

class PlayerServiceConditionTest : public playertest::PlayerFixture {
protected:
    void SetUp() override {
        PlayerFixture::SetUp();
        PlayerService::SetServerGateway(&m_Gateway);
        tavrik::PlayerServiceHooks hooks;
        hooks.setDebugWindowActive = [this](bool active) { m_DebugWindow = active; };
        PlayerService::SetHooks(hooks);
    }

    FakeGateway m_Gateway;
    // Empty until the hook is first called, which keeps "never called" apart from "called with
    // false".
    std::optional<bool> m_DebugWindow;
};

// A connection refused inside the call must not become a request every frame.
TEST_F(PlayerServiceConditionTest, ImmediateFailuresAreRetriedAtMostOncePerSecond) {
    m_Gateway.failAtOnce = true;
    Service().RequestCondition();
    EXPECT_EQ(m_Gateway.requests, 1);
    RunRealTime(0.9);
    EXPECT_EQ(m_Gateway.requests, 1);
    // The first request plus ten retries makes 11. Stopping half a second after the last one keeps
    // the count clear of frame rounding.
    RunRealTime(9.6);  // to 10.5 s: retries at 1, 2, ... 10 s
    EXPECT_EQ(m_Gateway.requests, 11);
    EXPECT_FALSE(Service().IsGetCondition());
}

TEST_F(PlayerServiceConditionTest, WithoutNetworkFailuresAreRetriedEveryThreeSeconds) {
    m_Gateway.failAtOnce = true;
    m_Gateway.reachable = false;
    Service().RequestCondition();
    RunRealTime(10.5);  // requests at 0, 3, 6, 9 s
    EXPECT_EQ(m_Gateway.requests, 4);
}

TEST_F(PlayerServiceConditionTest, SlowFailureIsRetriedAtOnceEvenWhileGameTimeIsPaused) {
    Service().RequestCondition();
    EXPECT_TRUE(Service().IsGetingCondition());
    RunRealTime(5.0);  // the request times out after 5 s
    EXPECT_EQ(m_Gateway.requests, 1);
    // The fake has no timeout of its own, so the test delivers the failure by hand. The request
    // has by then run longer than the one-second spacing, so a single frame is enough for the
    // retry.
    m_Gateway.Answer(Failure());
    EXPECT_FALSE(Service().IsGetingCondition());
    RunRealTime(1.0 / 60.0);
    EXPECT_EQ(m_Gateway.requests, 2);
}

TEST_F(PlayerServiceConditionTest, EmptyListIsAskedAgainAfterTenSeconds) {
    Service().RequestCondition();
    m_Gateway.Answer(Success({}));
    // An empty list counts as received, yet it does not end the requests as a filled one does.
    EXPECT_TRUE(Service().IsGetCondition());
    EXPECT_FALSE(Service().IsGetingCondition());
    RunRealTime(9.9);
    EXPECT_EQ(m_Gateway.requests, 1);
    RunRealTime(0.2);
    EXPECT_EQ(m_Gateway.requests, 2);
}

TEST_F(PlayerServiceConditionTest, KnownListSwitchesTheConfigurationAndEndsTheRequests) {
    struct Case {
        std::vector<std::pair<std::int32_t, std::int32_t>> conditions;
        bool showAllLog;
        bool isDebugCheat;
        bool skipAd;
    };
    const Case cases[] = {
        {{{1, 1}, {3, 0}, {5, 1}, {7, 4}}, true, false, true},
        {{{1, 0}, {3, 1}, {5, 0}}, false, true, false},
        {{{1, 2}, {3, 2}, {5, -1}}, false, false, false},  // only exactly 1 switches on
        {{{6, 1}}, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.conditions.size());
        // A service that holds a list asks no more, so each round needs a new instance. The
        // gateway and hook from SetUp still serve it.
        PlayerService::Reset();
        // Preset to the opposite of the expected result, so the answer has to write both. In the
        // last case ids 1 and 5 are missing, and that must switch the settings off.
        m_Config.ShowAllLog = !c.showAllLog;
        m_Config.SkipAd = !c.skipAd;
        m_Config.IsDebugCheat = true;
        const int before = m_Gateway.requests;
        Service().RequestCondition();
        EXPECT_FALSE(m_Config.IsDebugCheat);  // cleared while asking
        m_Gateway.Answer(Success(c.conditions));
        EXPECT_EQ(m_Config.ShowAllLog, c.showAllLog);
        EXPECT_EQ(m_Config.IsDebugCheat, c.isDebugCheat);
        EXPECT_EQ(m_Config.SkipAd, c.skipAd);
        EXPECT_EQ(m_DebugWindow, c.showAllLog);
        for (const auto& [id, value] : c.conditions) {
            EXPECT_EQ(Service().GetCondition(id), value);
        }
        EXPECT_EQ(Service().GetCondition(99), 0);
        Service().RequestCondition();
        // Longer than the ten seconds after which an empty list is asked for again, so a repeat
        // would show in the count.
        RunRealTime(15.0);
        EXPECT_EQ(m_Gateway.requests, before + 1);
    }
    EXPECT_EQ(Service().GetCondition(tavrik::ConditionId::CID_6), 1);
}

TEST_F(PlayerServiceConditionTest, OnlyOneRequestRunsAtATime) {
    Service().RequestCondition();
    Service().RequestCondition();
    EXPECT_EQ(m_Gateway.requests, 1);
    m_Gateway.Answer(Failure());
    Service().RequestCondition();  // asked by hand before the retry: runs now
    RunRealTime(2.0);              // the pending retry finds it running
    EXPECT_EQ(m_Gateway.requests, 2);
}

TEST_F(PlayerServiceConditionTest, SecondOrLateAnswersAreIgnored) {
    m_Gateway.failAtOnce = false;
    std::vector<FakeGateway::ConditionCallback> kept;
    // A gateway that keeps a copy of the callback and answers twice.
    Service().RequestCondition();
    // Copied before Answer, which moves the callback out of the queue.
    kept.push_back(m_Gateway.pending.front());
    m_Gateway.Answer(Success({{1, 1}}));
    fwtest::LogCapture log;
    kept.front()(Success({{1, 0}}));
    EXPECT_EQ(Service().GetCondition(1), 1);
    EXPECT_EQ(log.CountContaining(fw::LogLevel::Warning, "arrived twice or too late"), 1);

    // An answer for a service that has been destroyed meanwhile reaches nothing.
    PlayerService::Reset();
    Service().RequestCondition();
    FakeGateway::ConditionCallback orphan = m_Gateway.pending.front();
    PlayerService::Reset();
    // The callback outlives the instance that made it. The next Service() call must find nothing
    // of this answer, so condition 5 reads 0, the value for an unknown id.
    orphan(Success({{5, 1}}));
    EXPECT_EQ(Service().GetCondition(5), 0);
    RunRealTime(2.0);  // no timer of the old instance is left to fire
}

TEST_F(PlayerServiceConditionTest, NoGatewayOrTimerIsReportedNotFatal) {
    PlayerService::SetServerGateway(nullptr);
    fwtest::LogCapture log;
    Service().RequestCondition();
    EXPECT_EQ(log.CountContaining(fw::LogLevel::Warning, "no server gateway is connected"), 1);
    // The refused request must not leave the service marked as busy, or the later request with a
    // gateway would be dropped.
    EXPECT_FALSE(Service().IsGetingCondition());

    PlayerService::SetServerGateway(&m_Gateway);
    tavrik::GameEntryBase::Timer() = nullptr;
    // Failing inside the call brings the service straight to scheduling a retry, which needs the
    // timer just removed.
    m_Gateway.failAtOnce = true;
    Service().RequestCondition();
    EXPECT_EQ(m_Gateway.requests, 1);
    EXPECT_EQ(log.CountContaining(fw::LogLevel::Warning, "condition request is not retried"), 1);
}

}  // namespace
