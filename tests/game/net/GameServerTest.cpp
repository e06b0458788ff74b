/*
 * Sends compressed command envelopes to the game server and checks the status, the reason and the
 * decoded JSON of its answers. Most tests call Handle directly with a header and message, which
 * needs no socket; one runs the server on a thread and talks to it over loopback HTTP. The fixture
 * gives the server a fixed clock, a small body limit and a log callback that collects lines under
 * a mutex. The last test covers the parser for the switches file on its own.
 */
#include <gtest/gtest.h>

#include <httplib.h>
#include <algorithm>

#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "game/util/StringUtils.h"
#include "server/GameServer.h"
#include "server/ServerConditions.h"

namespace {

using tavrik::GameServer;
using tavrik::StringUtils;

// Joins the texts without escaping, so command and stamp must not contain quotes or backslashes.
std::string Envelope(const std::string& command, const std::string& stamp) {
    return R"({"mCommand":")" + command + R"(","mTimestamp":")" + stamp +
           R"(","mChannelId":"default","mData":{},"mDeviceId":"d","mPlayerId":"","mAreaId":"0","mVersion":"1.0.0"})";
}

// Undoes the reply's packing and parses it, so that tests compare JSON values and not key order or
// spacing.
nlohmann::json Decode(const std::string& body) {
    return nlohmann::json::parse(StringUtils::DecompressString(body));
}

class GameServerTest : public ::testing::Test {
protected:
    void SetUp() override {
        StringUtils::Reset();
        tavrik::GameServerDef def;
        // Port 0 lets the system pick a free port, which Bind later returns.
        def.port = 0;
        // Given out of order on purpose: the answer has to list ids 1, 3, 5.
        def.conditions = {{5, 0}, {1, 1}, {3, 1}};
        def.clock = [] { return std::int64_t{1700000000}; };
        def.maxBodyBytes = 4096;
        // Called from the server's own threads in the HTTP test, hence the lock; the view is
        // copied into a string because it may not outlive the call.
        def.log = [this](std::string_view line) {
            std::lock_guard lock(m_Mutex);
            m_Lines.emplace_back(line);
        };
        m_Server = std::make_unique<GameServer>(def);
    }
    void TearDown() override { StringUtils::Reset(); }

    // Sends the right encoding header with any message. Handle takes pointers so that an absent
    // header or field can be passed as null.
    tavrik::GameServerReply Handle(const std::string& command, const std::string& msg) {
        const std::string header = "libTavrikZip";
        return m_Server->Handle(command, &header, &msg);
    }

    std::unique_ptr<GameServer> m_Server;
    std::mutex m_Mutex;
    std::vector<std::string> m_Lines;
};

TEST_F(GameServerTest, TimeAnswersTheServersSecondsWithoutTimestamp) {
    const auto reply = Handle("time", StringUtils::CompressString(Envelope("time", "1")));
    ASSERT_EQ(reply.status, 200) << reply.reason;
    // The whole object is compared, so a stray mTimestamp would fail here. The seconds are sent as
    // text, not as a number.
    EXPECT_EQ(
        Decode(reply.body),
        nlohmann::json::parse(
            R"({"responseMsg":{"mCommand":"time","mData":{"mError":0,"mValue":"1700000000"}}})"));
}

TEST_F(GameServerTest, FindConditionEchoesTheIndexAndListsTheSwitchesById) {
    const auto reply =
        Handle("findCondition", StringUtils::CompressString(Envelope("findCondition", "7")));
    ASSERT_EQ(reply.status, 200) << reply.reason;
    EXPECT_EQ(Decode(reply.body), nlohmann::json::parse(R"({"responseMsg":{
        "mCommand":"findCondition","mTimestamp":"7","mData":{"mError":0,"mValue":[
        {"mId":1,"mValue":1},{"mId":3,"mValue":1},{"mId":5,"mValue":0}]}}})"));
}

// Known commands without an answer of their own still return HTTP 200; the refusal is in mError,
// and the echoed stamp lets the client match it to its request.
TEST_F(GameServerTest, OtherCommandsOfTheProtocolAnswerANonZeroError) {
    for (const char* command : {"findMail", "playerLogin", "keepHeartBeat"}) {
        const auto reply = Handle(command, StringUtils::CompressString(Envelope(command, "4")));
        ASSERT_EQ(reply.status, 200) << reply.reason;
        const auto json = Decode(reply.body);
        EXPECT_EQ(json["responseMsg"]["mTimestamp"], "4");
        EXPECT_NE(json["responseMsg"]["mData"]["mError"], 0);
    }
}

TEST_F(GameServerTest, BadRequestsAreRefusedWithTheirReason) {
    const std::string good = StringUtils::CompressString(Envelope("time", "1"));
    auto bytes = StringUtils::Base64DecodeBytes(good);
    // Cutting the decoded bytes and encoding them again keeps the Base64 valid, so the refusal has
    // to come from the gzip step.
    bytes.resize(bytes.size() / 2);
    const std::string truncated = StringUtils::Base64EncodeBytes(bytes);
    const std::string header = "libTavrikZip";
    const std::string wrongHeader = "gzip";
    // Rows reuse the good message where the fault lies elsewhere, so one thing is wrong at a time.
    // The deep row nests 100000 arrays, enough to exhaust the stack of a reader that recurses
    // without a limit; the other command row posts a time envelope to findCondition.
    const struct {
        const char* name;
        std::string command;
        const std::string* header;
        std::string msg;
        // Separates a missing requestMsg from one that is present but empty.
        bool hasMsg;
        int status;
    } cases[] = {
        {"unknown command", "nope", &header, good, true, 404},
        {"no header", "time", nullptr, good, true, 400},
        {"wrong header", "time", &wrongHeader, good, true, 400},
        {"no requestMsg", "time", &header, "", false, 400},
        {"empty requestMsg", "time", &header, "", true, 400},
        {"bad Base64", "time", &header, "%%%", true, 400},
        {"not gzip", "time", &header, StringUtils::Base64Encode("hello"), true, 400},
        {"truncated gzip", "time", &header, truncated, true, 400},
        {"not JSON", "time", &header, StringUtils::CompressString("{nope"), true, 400},
        {"not an object", "time", &header, StringUtils::CompressString("[1]"), true, 400},
        {"deep", "time", &header,
         StringUtils::CompressString(std::string(100000, '[') + std::string(100000, ']')), true,
         400},
        {"other command", "findCondition", &header, good, true, 400},
        {"no mData", "time", &header,
         StringUtils::CompressString(R"({"mCommand":"time","mTimestamp":"1"})"), true, 400},
        {"number stamp", "time", &header,
         StringUtils::CompressString(R"({"mCommand":"time","mTimestamp":1,"mData":{}})"), true,
         400},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto reply = m_Server->Handle(c.command, c.header, c.hasMsg ? &c.msg : nullptr);
        EXPECT_EQ(reply.status, c.status);
        EXPECT_FALSE(reply.reason.empty());
    }
}

TEST_F(GameServerTest, OverHttpItAnswersFormPostsAndLogsOneLinePerRequest) {
    // Bind runs before the thread starts because the client needs the port it returns.
    const int port = m_Server->Bind();
    std::thread thread([this] { m_Server->Run(); });
    // Waits until the server is serving, so that neither the requests nor Stop come too early.
    while (!m_Server->IsRunning()) {
        std::this_thread::yield();
    }
    httplib::Client client("127.0.0.1", port);
    const httplib::Headers headers = {{"lib-encoding", "libTavrikZip"}};
    httplib::Params form = {{"requestMsg", StringUtils::CompressString(Envelope("time", "1"))}};
    const auto ok = client.Post("/time.action", headers, form);
    // 8000 bytes against the fixture's limit of 4096.
    const auto big = client.Post("/time.action", headers, std::string(8000, 'A'),
                                 "application/x-www-form-urlencoded");
    const auto get = client.Get("/time.action", headers);
    // Stop and join come before the first ASSERT, because returning early with a joinable thread
    // would end the process. They also let the log lines arrive before they are counted.
    m_Server->Stop();
    thread.join();

    ASSERT_TRUE(ok);
    EXPECT_EQ(ok->status, 200);
    EXPECT_EQ(Decode(ok->body)["responseMsg"]["mData"]["mValue"], "1700000000");
    ASSERT_TRUE(big);
    EXPECT_EQ(big->status, 400);
    ASSERT_TRUE(get);
    EXPECT_EQ(get->status, 405);
    EXPECT_EQ(get->get_header_value("Allow"), "POST");
    std::lock_guard lock(m_Mutex);
    // The server logs after it has answered, on its own threads, so the lines may come in any
    // order: one line per request, each saying what happened.
    ASSERT_EQ(m_Lines.size(), 3u);
    // Reads m_Lines without locking, so the caller must already hold m_Mutex.
    auto logged = [this](const char* text) {
        return std::any_of(m_Lines.begin(), m_Lines.end(), [text](const std::string& line) {
            return line.find(text) != std::string::npos;
        });
    };
    EXPECT_TRUE(logged("POST /time.action 200"));
    EXPECT_TRUE(logged("400 (request body too large)"));
    EXPECT_TRUE(logged("GET /time.action 405"));
}

TEST(ServerConditionsTest, AFileIsAnObjectOfWholeNumbers) {
    // Keys are decimal text and may be negative; the map orders them by number.
    EXPECT_EQ(tavrik::ServerConditions::Parse(R"({"1":1,"3":0,"-2":7})", "c"),
              (tavrik::ServerConditions::Map{{-2, 7}, {1, 1}, {3, 0}}));
    // Besides wrong types, this covers a value of 2^32 and a key of eleven digits, neither of
    // which fits 32 bits.
    for (const char* bad : {"[]", R"({"x":1})", R"({"1":"1"})", R"({"1":1.5})",
                            R"({"1":4294967296})", R"({"99999999999":1})", "{"}) {
        SCOPED_TRACE(bad);
        EXPECT_THROW(tavrik::ServerConditions::Parse(bad, "c"), std::runtime_error);
    }
}

}  // namespace
