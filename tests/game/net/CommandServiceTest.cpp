/*
 * Checks how the command service pairs reply texts with the requests in flight, with no server
 * involved. A test sends a request, hands a reply text to the service and calls ExecuteCommand as
 * the tick that processes it, then looks at the recorded outcome and the in-flight keys. Requests
 * are keyed by command name and index, except "time", which is keyed by its name alone. The
 * service is one shared instance, so what one step leaves in flight affects the next. Time-outs
 * come from moving the fixture's clock, not from waiting.
 */
#include <gtest/gtest.h>

#include <string>

#include "game/net/CommandService.h"
#include "game/net/NetFixture.h"
#include "game/net/NetRecords.h"
#include "game/net/NetValue.h"

namespace {

using tavrik::CallBackStatus;
using tavrik::CommandService;

// Requests are recorded and "sent" to a client nobody polls; the test injects the replies.
class CommandServiceTest : public nettest::NetFixture {
protected:
    CommandServiceTest() : NetFixture(/*attachClient=*/false) {}

    void SetUp() override {
        NetFixture::SetUp();
        // The game's decoder. It sends "time" as it starts; forget that request so each test
        // owns everything in flight.
        tavrik::CommandHandler::Instance();
        // A fresh NetData is enough to name the request to forget: "time" has no index in its key,
        // so this object has the same key as the one in flight.
        Service().RemoveCommand(tavrik::NetData("time", nullptr, nullptr, false, true));
    }

    static CommandService& Service() { return CommandService::Instance(); }
    void Reply(const std::string& text) { Service().AddExecuteCommand(text); }
    // A well-formed success reply holding one record with id 3. Only the stamp varies, so whether
    // it matches depends on the index alone.
    static std::string Conditions(const std::string& stamp) {
        return R"({"responseMsg":{"mCommand":"findCondition","mTimestamp":")" + stamp +
               R"(","mData":{"mError":0,"mValue":[{"mId":3,"mValue":1}]}}})";
    }
    // One millisecond past the limit, so it does not matter whether the limit itself counts as
    // expired. This only moves the clock; the failure callback comes from a later ExecuteCommand.
    void TimeOut() { Advance(CommandService::ReplyTimeoutMillis() + 1); }
};

TEST_F(CommandServiceTest, AReplyCompletesOnlyTheRequestWithItsIndex) {
    nettest::Outcome outcome;
    auto nd = Send("findCondition", outcome);
    const std::string own = std::to_string(nd->Index);
    // With index 12, for example, the request waits under findCondition_12, and a reply stamped 13
    // must leave it there.
    const std::string other = std::to_string(nd->Index + 1);

    Reply(Conditions(other));
    Service().ExecuteCommand();
    EXPECT_EQ(outcome.calls, 0);
    EXPECT_TRUE(Service().IsInFlight("findCondition_" + own));

    Reply(Conditions(own));
    m_App->RunFrames(2);  // the tick runs from the app's timers
    ASSERT_TRUE(outcome.Succeeded());
    // The pointer form of any_cast gives null on a wrong type instead of throwing, so the
    // assertion below can report it.
    const auto* list = std::any_cast<tavrik::NetArray<tavrik::TKCondition>>(&outcome.parameter);
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->Count(), 1u);
    EXPECT_EQ(list->Item(0).Id(), 3);
    EXPECT_FALSE(Service().IsInFlight("findCondition_" + own));
}

TEST_F(CommandServiceTest, AMismatchedReplyIsDroppedAndTheRequestTimesOutOnce) {
    nettest::Outcome outcome;
    auto nd = Send("findCondition", outcome);
    Reply(Conditions(std::to_string(nd->Index + 1)));
    Service().ExecuteCommand();
    EXPECT_EQ(outcome.calls, 0);
    TimeOut();
    // This tick fails the request and ends its wait, so the reply queued next carries the right
    // index but finds no request to complete.
    Service().ExecuteCommand();
    // A late reply after the time-out calls nothing again.
    Reply(Conditions(std::to_string(nd->Index)));
    Service().ExecuteCommand();
    Service().ExecuteCommand();
    ASSERT_TRUE(outcome.Failed());
    EXPECT_EQ(outcome.errorCode, -404);
}

TEST_F(CommandServiceTest, TimeIsKeyedByItsNameSoOnlyRepliesWithoutTimestampMatch) {
    // A missing, an empty and a null mTimestamp must all lead to the bare key "time". Each round
    // ends with a successful reply, which frees that key; otherwise the next round's Send would be
    // refused.
    for (const char* stamp : {"", R"(,"mTimestamp":"")", R"(,"mTimestamp":null)"}) {
        SCOPED_TRACE(stamp);
        nettest::Outcome outcome;
        auto nd = Send("time", outcome);
        EXPECT_TRUE(Service().IsInFlight("time"));
        // The tail of both replies: it starts with the comma after the previous field and closes
        // mData, responseMsg and the root object.
        const std::string data = R"(,"mData":{"mError":0,"mValue":"1700000000"}}})";
        // A reply naming the request's index does not match the key "time".
        Reply(R"({"responseMsg":{"mCommand":"time","mTimestamp":")" + std::to_string(nd->Index) +
              "\"" + data);
        Service().ExecuteCommand();
        EXPECT_EQ(outcome.calls, 0);
        Reply(std::string(R"({"responseMsg":{"mCommand":"time")") + stamp + data);
        Service().ExecuteCommand();
        ASSERT_TRUE(outcome.Succeeded());
        EXPECT_EQ(std::any_cast<tavrik::NetStringValue>(outcome.parameter).Value(), "1700000000");
        EXPECT_FALSE(Service().IsInFlight("time"));
    }
}

TEST_F(CommandServiceTest, ErrorCodesDecideSuccessAndFailure) {
    // A missing mError counts as 0. A non-zero one fails the request with the server's own code:
    // the third case reports 7, not -404, although its mValue has the wrong form too. Content that
    // cannot be decoded gives -404.
    const struct {
        const char* data;
        bool succeeds;
        int errorCode;
    } cases[] = {
        {R"({"mError":0,"mValue":[]})", true, 0},
        {R"({"mValue":[]})", true, 0},
        {R"({"mError":7,"mValue":"not decoded"})", false, 7},
        {R"({"mError":"seven"})", false, -404},            // wrong type: failed at once
        {R"({"mError":0,"mValue":"oops"})", false, -404},  // payload of the wrong form
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.data);
        nettest::Outcome outcome;
        auto nd = Send("findCondition", outcome);
        Reply(R"({"responseMsg":{"mCommand":"findCondition","mTimestamp":")" +
              std::to_string(nd->Index) + R"(","mData":)" + c.data + "}}");
        Service().ExecuteCommand();
        ASSERT_EQ(outcome.calls, 1);
        EXPECT_EQ(outcome.status,
                  c.succeeds ? CallBackStatus::CALL_SUCCESS : CallBackStatus::CALL_FALIED);
        EXPECT_EQ(nd->ErrorCode(), c.errorCode);
        if (!c.succeeds) {
            // On failure the callback's parameter is the request itself, the same shared pointer,
            // so a caller can read the error code from it.
            EXPECT_EQ(std::any_cast<std::shared_ptr<tavrik::NetData>>(outcome.parameter), nd);
            EXPECT_FALSE(nd->ResponseData.has_value());
        }
    }
}

TEST_F(CommandServiceTest, ARepliesNamingItsCommandWithCmdIsMatched) {
    nettest::Outcome outcome;
    // This reply also differs in two other ways: its mTimestamp is a number instead of a string,
    // and mError is absent. It must still match and succeed.
    auto nd = Send("checkMail", outcome);
    Reply(R"({"responseMsg":{"cmd":"checkMail","mTimestamp":)" + std::to_string(nd->Index) +
          R"(,"mData":{"mValue":4}}})");
    Service().ExecuteCommand();
    ASSERT_TRUE(outcome.Succeeded());
    EXPECT_EQ(std::any_cast<tavrik::NetIntValue>(outcome.parameter).Value(), 4);
}

TEST_F(CommandServiceTest, UnusableReplyTextsAreDroppedWithoutACallback) {
    nettest::Outcome outcome;
    auto nd = Send("findCondition", outcome);
    const std::string stamp = std::to_string(nd->Index);
    // Some of these carry the right command and index, yet without an object in mData they do not
    // even fail the request. The last one nests 200000 arrays, enough to exhaust the stack of a
    // parser that recurses per level.
    const std::string cases[] = {
        "not json",
        "{\"other\":1}",
        "{\"responseMsg\":[1,2]}",
        "{\"responseMsg\":\"text\"}",
        R"({"responseMsg":{"mCommand":"findCondition","mTimestamp":")" + stamp + "\"}}",
        R"({"responseMsg":{"mCommand":"findCondition","mTimestamp":")" + stamp +
            R"(","mData":"x"}})",
        R"({"responseMsg":{"mTimestamp":")" + stamp + R"(","mData":{}}})",
        R"({"responseMsg":{"mCommand":"","mData":{}}})",
        R"({"responseMsg":{"mCommand":"findCondition","mTimestamp":{},"mData":{}}})",
        "{\"responseMsg\":" + std::string(200000, '[') + std::string(200000, ']') + "}",
    };
    for (const std::string& text : cases) {
        Reply(text);
    }
    // One tick must get through the whole batch: nothing may stay queued afterwards, and the
    // request must still be waiting.
    Service().ExecuteCommand();
    EXPECT_EQ(outcome.calls, 0);
    EXPECT_TRUE(Service().IsInFlight("findCondition_" + stamp));
    EXPECT_EQ(Service().QueuedCount(), 0u);
}

TEST_F(CommandServiceTest, TwoRequestsThatExpireTogetherFailInTwoTicks) {
    nettest::Outcome a;
    nettest::Outcome b;
    Send("findCondition", a);
    Send("findNotice", b);
    TimeOut();
    Service().ExecuteCommand();
    // One tick fails only one expired request. The sum is checked because the test does not depend
    // on which of the two goes first.
    EXPECT_EQ(a.calls + b.calls, 1);
    Service().ExecuteCommand();
    EXPECT_TRUE(a.Failed());
    EXPECT_TRUE(b.Failed());
    EXPECT_EQ(a.errorCode, -404);
}

TEST_F(CommandServiceTest, ADuplicateOrQueuedRequestNeverStartsAndNeverCallsBack) {
    nettest::Outcome first;
    Send("time", first);
    nettest::Outcome duplicate;
    Send("time", duplicate);  // refused: a "time" is in flight
    EXPECT_EQ(Service().InFlightCount(), 1u);

    nettest::Outcome queued;
    // With the queue flag set while "time" is in flight, the request is not started: the in-flight
    // count stays at 1, and the time-out below does not reach it.
    auto nd = std::make_shared<tavrik::NetData>("findCondition", nullptr, queued.Callback(),
                                                /*queue=*/true, true);
    Service().AddExecuteCommand(nd);
    EXPECT_EQ(Service().InFlightCount(), 1u);

    TimeOut();
    Service().ExecuteCommand();
    Service().ExecuteCommand();
    EXPECT_TRUE(first.Failed());
    EXPECT_EQ(duplicate.calls, 0);
    EXPECT_EQ(queued.calls, 0);
    EXPECT_EQ(Service().InFlightCount(), 0u);
}

// The service must free the key before it calls back. If the old "time" were still registered, the
// new one would be refused as a duplicate, or would be erased together with the old one.
TEST_F(CommandServiceTest, ACallbackMaySendTheSameCommandAgainAtOnce) {
    int calls = 0;
    std::shared_ptr<tavrik::NetData> again;
    auto first = std::make_shared<tavrik::NetData>(
        "time", nullptr,
        [&](CallBackStatus, const std::any&) {
            ++calls;
            // No callback here: this request is still in flight when the test body ends, so it
            // must not refer to the test's locals.
            again = std::make_shared<tavrik::NetData>("time", nullptr, nullptr, false, true);
            Service().AddExecuteCommand(again);
        },
        false, true);
    Service().AddExecuteCommand(first);
    TimeOut();
    Service().ExecuteCommand();
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(Service().IsInFlight("time"));  // the new request survived its predecessor
}

TEST_F(CommandServiceTest, WithoutADecoderTheRequestStillSucceedsWithAnEmptyPayload) {
    tavrik::CommandDelegate::Delegate() = nullptr;
    nettest::Outcome outcome;
    auto nd = Send("findCondition", outcome);
    Reply(Conditions(std::to_string(nd->Index)));
    Service().ExecuteCommand();
    // The status comes from the reply's mError, while the payload needs the decoder, so success
    // arrives with an empty std::any.
    ASSERT_TRUE(outcome.Succeeded());
    EXPECT_FALSE(outcome.parameter.has_value());
}

}  // namespace
