#include <gtest/gtest.h>
#include <httplib.h>

#include <map>
#include <string>
#include <vector>

#include "framework/net/LoopbackServer.h"
#include "game/net/CommandDelegate.h"
#include "game/net/NetFixture.h"
#include "game/net/NetJson.h"

namespace {

using tavrik::StringUtils;

// A fake server whose route /<case>/<command>.action answers with one kind of bad reply. Every
// request must end in exactly one failure callback, with nothing else changed.
class BadReplyTest : public nettest::NetFixture {
protected:
    void SetUp() override {
        NetFixture::SetUp();
        // Short time-outs: requests whose replies are dropped end by the command service's.
        m_Config.WebRequestTimeout = 0.4f;
        m_Web->SetTimeout(0.4f);
        tavrik::StringUtilsSettings codec;
        codec.maxInflatedBytes = 64 * 1024;
        StringUtils::Configure(codec);

        m_Server.Http().Post(
            R"(/(\w+)/(\w+)\.action)", [this](const httplib::Request& req, httplib::Response& res) {
                const std::string kind = req.matches[1];
                const std::string command = req.matches[2];
                // The request's own index, so the well-formed bad replies do match it.
                const std::string stamp = nettest::RequestIndex(req.get_param_value("requestMsg"));
                // "time" is keyed by its name alone: its replies carry no index.
                const std::string head =
                    R"({"responseMsg":{"mCommand":")" + command + "\"" +
                    (command == "time" ? "" : R"(,"mTimestamp":")" + stamp + "\"") + R"(,"mData":)";
                std::string body;
                if (kind == "empty") {
                    body = "";
                } else if (kind == "base64") {
                    body = "*** not base64 ***";
                } else if (kind == "gzip") {
                    body = StringUtils::Base64Encode("not a gzip stream");
                } else if (kind == "truncated") {
                    auto bytes = StringUtils::Base64DecodeBytes(
                        StringUtils::CompressString(head + R"({"mError":0}}})"));
                    bytes.resize(bytes.size() - 6);
                    body = StringUtils::Base64EncodeBytes(bytes);
                } else if (kind == "bomb") {
                    // Inflates far past the client's limit.
                    body = StringUtils::CompressString(std::string(4 << 20, '0'));
                } else if (kind == "json") {
                    body = StringUtils::CompressString("<html>not json</html>");
                } else if (kind == "deep") {
                    body = StringUtils::CompressString(head + std::string(30000, '[') +
                                                       std::string(30000, ']') + "}}");
                } else if (kind == "types") {
                    body = StringUtils::CompressString(head + R"({"mError":0,"mValue":12345}}})");
                } else if (kind == "status") {
                    res.status = 500;
                    body = StringUtils::CompressString(head + R"({"mError":0}}})");
                } else if (kind == "stall") {
                    m_Server.Hold();
                }
                res.set_content(body, "text/plain");
            });
        m_Server.Start();
        tavrik::CommandDelegate::Delegate() = &m_Decoder;
    }

    // Once the facility has answered, requests whose replies were dropped can only end by
    // the command service's time-out: move the clock past it.
    bool FinishAll(const std::function<bool()>& done) {
        if (!RunUntil([&] { return done() || m_Web->WaitingCount() == 0; })) {
            return false;
        }
        Advance(1000);
        return RunUntil(done);
    }

    fwtest::LoopbackServer m_Server;
    tavrik::CommandDelegate m_Decoder;
};

TEST_F(BadReplyTest, EveryBadReplyEndsInOneFailureAndChangesNothing) {
    const std::string kinds[] = {"empty", "base64", "gzip",  "truncated", "bomb",
                                 "json",  "deep",   "types", "status",    "stall"};
    // Conditions all at once; "time" one after another, as only one can be in flight.
    std::map<std::string, nettest::Outcome> conditions;
    for (const std::string& kind : kinds) {
        Send("findCondition", conditions[kind], m_Server.Url("/" + kind + "/"));
    }
    ASSERT_TRUE(FinishAll([&] {
        for (const auto& [kind, o] : conditions) {
            if (o.calls == 0) {
                return false;
            }
        }
        return true;
    }));
    std::map<std::string, nettest::Outcome> times;
    for (const std::string& kind : kinds) {
        nettest::Outcome& outcome = times[kind];
        Send("time", outcome, m_Server.Url("/" + kind + "/"));
        ASSERT_TRUE(FinishAll([&] { return outcome.calls > 0; })) << kind;
    }
    Settle(20);
    for (const auto* outcomes : {&conditions, &times}) {
        for (const auto& [kind, outcome] : *outcomes) {
            SCOPED_TRACE(kind);
            EXPECT_TRUE(outcome.Failed());
            EXPECT_EQ(outcome.errorCode, -404);
        }
    }
    EXPECT_FALSE(tavrik::GMTimeUtils::IsNetTime());
    EXPECT_EQ(tavrik::CommandService::Instance().InFlightCount(), 0u);
}

}  // namespace
