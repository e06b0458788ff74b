#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <string>

#include "game/net/CommandHandler.h"
#include "game/net/GMTimeUtils.h"
#include "game/net/NetFixture.h"
#include "game/net/PlayerServerGateway.h"
#include "game/net/ServerProcess.h"

namespace {

// The client against the real fruvia-server on loopback, through the real frame loop.
class ServerRoundTripTest : public nettest::NetFixture {};

TEST_F(ServerRoundTripTest, TimeSetsTheClockAndConditionsReachTheirCallback) {
    const auto conditions = m_Dir.Path() / "conditions.json";
    std::ofstream(conditions) << R"({"1": 1, "3": 1, "5": 1, "2": 0})";
    nettest::ServerProcess server(
        {"--conditions", conditions.string(), "--fixed-time", "1700000000"});
    m_Config.ServerUrl = server.Url();
    tavrik::NetService::Instance().SetServerUrl("");  // takes the configured URL again

    tavrik::CommandHandler& handler = tavrik::CommandHandler::Instance();  // sends "time"
    ASSERT_TRUE(RunUntil([] { return tavrik::GMTimeUtils::IsNetTime(); })) << server.Output();
    // The clock continues from the server's answer, not from this machine's time.
    const std::int64_t seconds = tavrik::GMTimeUtils::CurrentTimeMillis() / 1000;
    EXPECT_GE(seconds, 1700000000);
    EXPECT_LT(seconds, 1700000000 + 60);

    int calls = 0;
    tavrik::CallBackStatus status = tavrik::CallBackStatus::CALL_CLOSE;
    std::map<int, int> got;
    // The player service's way in.
    tavrik::PlayerServerGateway gateway;
    gateway.RequestCondition([&](const tavrik::ConditionReply& reply) {
        ++calls;
        status = reply.success ? tavrik::CallBackStatus::CALL_SUCCESS
                               : tavrik::CallBackStatus::CALL_FALIED;
        for (const auto& [id, value] : reply.conditions) {
            got[id] = value;
        }
    });
    int timeCalls = 0;
    tavrik::CallBackStatus timeStatus = tavrik::CallBackStatus::CALL_CLOSE;
    handler.RequestTime([&](tavrik::CallBackStatus s) {
        ++timeCalls;
        timeStatus = s;
    });
    ASSERT_TRUE(RunUntil([&] { return calls > 0 && timeCalls > 0; })) << server.Output();
    Settle();
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(status, tavrik::CallBackStatus::CALL_SUCCESS);
    EXPECT_EQ(got, (std::map<int, int>{{1, 1}, {2, 0}, {3, 1}, {5, 1}}));
    EXPECT_EQ(timeCalls, 1);
    EXPECT_EQ(timeStatus, tavrik::CallBackStatus::CALL_SUCCESS);
    EXPECT_EQ(tavrik::CommandService::Instance().InFlightCount(), 0u);

    EXPECT_EQ(server.Stop(), 0);  // SIGTERM stops it cleanly
    const std::string& out = server.Output();
    EXPECT_NE(out.find("POST /time.action 200"), std::string::npos) << out;
    EXPECT_NE(out.find("POST /findCondition.action 200"), std::string::npos) << out;
}

TEST_F(ServerRoundTripTest, WithTheServerDownTheGameKeepsPhoneTimeAndRetriesTime) {
    // Nobody listens on the configured port: transfers fail at once.
    m_Config.WebRequestTimeout = 0.5f;
    tavrik::CommandHandler::Instance();
    int failures = 0;
    std::int32_t errorCode = 0;
    tavrik::PlayerServerGateway().RequestCondition([&](const tavrik::ConditionReply& reply) {
        failures += reply.success ? 0 : 1;
        errorCode = reply.errorCode;
    });
    ASSERT_TRUE(RunUntil([&] { return failures == 1; }));
    EXPECT_EQ(errorCode, -404);
    EXPECT_FALSE(tavrik::GMTimeUtils::IsNetTime());
    // The time request ends by its time-out; then it can be asked again.
    Advance(600);
    ASSERT_TRUE(RunUntil([] { return !tavrik::CommandService::Instance().IsInFlight("time"); }));
    tavrik::CommandHandler::Instance().InitData();
    EXPECT_TRUE(tavrik::CommandService::Instance().IsInFlight("time"));
}

}  // namespace
