/*
 * Checks how NetService turns the web-request facility's notices into replies for CommandService.
 * Issue sends a command and finds the serial id it was given; the test then calls the success or
 * failure handler itself with that id. Usable replies, and failures rewritten as replies, wait in
 * CommandService's queue until ExecuteCommand hands them to the callbacks. Custom requests bypass
 * that queue and call their own functions directly.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/net/NetFixture.h"
#include "game/net/NetService.h"
#include "game/util/StringUtils.h"

namespace {

using tavrik::CommandService;
using tavrik::NetService;
using tavrik::StringUtils;

fw::WebRequestSuccessEventArgs Success(int serialId, const std::string& body) {
    return fw::WebRequestSuccessEventArgs(
        serialId, "u", std::vector<std::uint8_t>(body.begin(), body.end()), std::any());
}

// Requests go to a client nobody polls; the test plays the facility's notices.
class NetServiceTest : public nettest::NetFixture {
protected:
    NetServiceTest() : NetFixture(/*attachClient=*/false) {}

    // Sends a request and returns the facility's serial id it got.
    int Issue(const std::string& command, nettest::Outcome& outcome) {
        // A copy taken before Send, so the one id that is not in it afterwards belongs to the new
        // request.
        const std::set<int> before = NetService::Instance().NetRequests();
        Send(command, outcome);
        for (int id : NetService::Instance().NetRequests()) {
            if (!before.count(id)) {
                return id;
            }
        }
        // This does not stop the test; the caller carries on with id 0, but the test is still
        // reported as failed.
        ADD_FAILURE() << "no request was issued";
        return 0;
    }
};

TEST_F(NetServiceTest, RepliesAreWrappedOnlyWhenTheyDoNotMentionResponseMsg) {
    NetService& service = NetService::Instance();
    nettest::Outcome a, b, c;
    const int bare = Issue("findCondition", a);
    const int wrapped = Issue("findCondition", b);
    const int mentioned = Issue("findCondition", c);
    const std::string inner = R"({"mCommand":"findCondition","mTimestamp":"2","mData":{}})";
    service.OnWebRequestSuccess(nullptr, Success(bare, StringUtils::CompressString(inner)));
    service.OnWebRequestSuccess(
        nullptr, Success(wrapped, StringUtils::CompressString("{\"responseMsg\":" + inner + "}")));
    // The word occurs only inside a value here, yet the reply is queued as received: the text is
    // searched for it, not the parsed keys.
    const std::string word = R"({"mCommand":"findCondition","note":"responseMsg"})";
    service.OnWebRequestSuccess(nullptr, Success(mentioned, StringUtils::CompressString(word)));
    EXPECT_EQ(CommandService::Instance().QueuedReplies(),
              (std::vector<std::string>{"{\"responseMsg\":" + inner + "}",
                                        "{\"responseMsg\":" + inner + "}", word}));
    EXPECT_TRUE(service.NetRequests().empty());
}

TEST_F(NetServiceTest, UndecodableAndEmptyRepliesQueueNothing) {
    NetService& service = NetService::Instance();
    // Each body stops at a different point: nothing to decode, text that is not Base64, and valid
    // Base64 whose content was never compressed.
    const std::string bodies[] = {"", "!!!not base64", StringUtils::Base64Encode("plain text")};
    for (const std::string& body : bodies) {
        nettest::Outcome outcome;
        service.OnWebRequestSuccess(nullptr, Success(Issue("findNotice", outcome), body));
    }
    EXPECT_EQ(CommandService::Instance().QueuedCount(), 0u);
    EXPECT_TRUE(service.NetRequests().empty());
}

TEST_F(NetServiceTest, AFailedTransferBecomesAReplyWithErrorMinus404) {
    NetService& service = NetService::Instance();
    nettest::Outcome time;
    Send("time", time);  // the handler is not running: this is request 1
    // Only one request has been issued, so the first id in the set is its id.
    const int id = *service.NetRequests().begin();
    // The tag carries the command and index through the facility, and the reply is built from it:
    // "time" and 1 become "mCommand" and "mTimestamp".
    service.OnWebRequestFailure(nullptr,
                                fw::WebRequestFailureEventArgs(id, "u", "Couldn't connect",
                                                               NetService::BuildTag("time", 1)));
    EXPECT_EQ(
        CommandService::Instance().QueuedReplies(),
        (std::vector<std::string>{
            R"({"responseMsg":{"mCommand":"time","mTimestamp":"1","mData":{"mError":-404}}})"}));

    // The same for any command: its own request fails at the next tick.
    nettest::Outcome outcome;
    const int other = Issue("findCondition", outcome);
    // The index of the request just issued: "time" took 1 and this one took 2, so the next would
    // be 3.
    const auto nd = std::to_string(tavrik::NetData::NextIndex() - 1);
    service.OnWebRequestFailure(
        nullptr, fw::WebRequestFailureEventArgs(
                     other, "u", "HTTP 500", NetService::BuildTag("findCondition", std::stoi(nd))));
    // Runs both queued failures, the one for "time" and the one for this request.
    CommandService::Instance().ExecuteCommand();
    EXPECT_TRUE(outcome.Failed());
    EXPECT_EQ(outcome.errorCode, -404);
    EXPECT_EQ(time.calls, 0);  // keyed "time": the -404 reply names an index and is dropped
}

TEST_F(NetServiceTest, NoticesForRequestsItDidNotIssueAreIgnored) {
    NetService& service = NetService::Instance();
    // The body decodes properly, so it is the unknown id alone that keeps it out of the queue.
    service.OnWebRequestSuccess(nullptr, Success(4242, StringUtils::CompressString("{}")));
    service.OnWebRequestFailure(nullptr,
                                fw::WebRequestFailureEventArgs(4243, "u", "x", std::any()));
    EXPECT_EQ(CommandService::Instance().QueuedCount(), 0u);
}

TEST_F(NetServiceTest, TheTestServerWinsWhileIsDebugTestUrlIsSet) {
    NetService& service = NetService::Instance();
    EXPECT_EQ(service.ServerUrl(), m_Config.ServerUrl);
    service.SetServerUrl("http://other/");
    EXPECT_EQ(service.ServerUrl(), "http://other/");
    // An empty URL removes the override and brings the configured address back.
    service.SetServerUrl("");
    EXPECT_EQ(service.ServerUrl(), m_Config.ServerUrl);
    m_Config.IsDebugTestUrl = true;
    service.SetServerUrl("http://other/");
    EXPECT_EQ(service.ServerUrl(), m_Config.TestServerUrl);
    service.SetServerUrl("");
    EXPECT_EQ(service.ServerUrl(), m_Config.TestServerUrl);
}

TEST_F(NetServiceTest, WithoutAFacilityACommandFailsAtTheNextTick) {
    tavrik::GameEntryBase::WebRequest() = nullptr;
    nettest::Outcome outcome;
    Send("findCondition", outcome);
    // The failure is held back until ExecuteCommand, so a callback never runs inside the Send that
    // caused it.
    EXPECT_EQ(outcome.calls, 0);
    CommandService::Instance().ExecuteCommand();
    EXPECT_TRUE(outcome.Failed());

    int failures = 0;
    NetService::Instance().CustomRequest(std::make_shared<tavrik::CustomWebRequest>(
        "http://x/", nullptr, [&](const fw::WebRequestFailureEventArgs&) { ++failures; }));
    // A custom request has no tick to wait for: its failure function has already run when
    // CustomRequest returns.
    EXPECT_EQ(failures, 1);
}

TEST_F(NetServiceTest, ACustomRequestHearsItsOwnNoticeOnce) {
    NetService& service = NetService::Instance();
    int successes = 0;
    const int id = service.CustomRequest(std::make_shared<tavrik::CustomWebRequest>(
        "http://127.0.0.1:9/p.png", [&](const fw::WebRequestSuccessEventArgs&) { ++successes; },
        nullptr));
    service.OnWebRequestSuccess(nullptr, Success(id, "png"));
    // The first notice used up the registration, so repeating it with the same id reaches nobody.
    // The body is plain text, which shows that custom replies are not put through the decoding.
    service.OnWebRequestSuccess(nullptr, Success(id, "png"));
    EXPECT_EQ(successes, 1);
    EXPECT_EQ(CommandService::Instance().QueuedCount(), 0u);
}

}  // namespace
