/*
 * Pins the exact JSON text that a request envelope serialises to, and how reply records read JSON
 * back. Requests are built through Make and serialised in place; nothing is polled, so no traffic
 * is needed. The request index and the chosen key set are static state shared by the whole
 * process, which is why they are reset before each test and why the order of construction matters
 * within one.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "game/net/NetData.h"
#include "game/net/NetFixture.h"
#include "game/net/NetRecords.h"
#include "game/net/NetValue.h"

namespace {

using tavrik::NetData;

class NetDataTest : public nettest::NetFixture {
protected:
    NetDataTest() : NetFixture(/*attachClient=*/false) {}

    std::shared_ptr<NetData> Make(const std::string& command,
                                  std::shared_ptr<const tavrik::NetRecord> data = nullptr) {
        return std::make_shared<NetData>(command, std::move(data), nullptr, false, true);
    }
};

TEST_F(NetDataTest, TheFirstEnvelopeOfARunHasIndexOneAndTheStatedForm) {
    m_Config.ChannelName = "qemt";
    m_Config.AppVersion = "2.3.4";
    auto first = Make("time");
    auto second = Make("findCondition");
    // The number is given at construction, before either Serialize call, and counting restarts at
    // 1 after the reset in SetUp.
    EXPECT_EQ(first->Index, 1);
    EXPECT_EQ(second->Index, 2);
    const std::string id = m_Config.DeviceUniqueIdentifier();
    // The timestamp member carries the request's index as text, not a time, and a null payload is
    // written as an empty object.
    EXPECT_EQ(first->Serialize(),
              "{\"mCommand\":\"time\",\"mTimestamp\":\"1\",\"mChannelId\":\"qemt\",\"mData\":{},"
              "\"mDeviceId\":\"" +
                  id + "\",\"mPlayerId\":\"\",\"mAreaId\":\"0\",\"mVersion\":\"2.3.4\"}");
    const auto json = nlohmann::json::parse(second->Serialize());
    EXPECT_EQ(json["mTimestamp"], "2");
    EXPECT_TRUE(json["mData"].is_object());
    EXPECT_TRUE(json["mData"].empty());
}

TEST_F(NetDataTest, ThePayloadIsWrittenAsAnObjectByFieldNameInOrder) {
    auto nd = Make("uploadData", std::make_shared<tavrik::UploadScoreData>(120, 3, 1));
    const std::string text = nd->Serialize();
    EXPECT_NE(text.find("\"mData\":{\"mScore\":120,\"mCrossId\":3,\"mType\":1}"), std::string::npos)
        << text;
    // Value records write their error code first.
    EXPECT_EQ(tavrik::NetIntValue(5, 2).ToJson().dump(),
              "{\"mError\":0,\"value\":0,\"mValue\":5,\"mType\":2}");
}

TEST_F(NetDataTest, PreparedQueuedAndThirdPartyRequestsSerialiseAsStated) {
    auto prepared = Make("time");
    prepared->SerializedStr = "prepared";
    prepared->Time = 7;
    EXPECT_EQ(prepared->Serialize(), "prepared");
    EXPECT_EQ(prepared->Time, 7);  // nothing else happens

    auto queued = std::make_shared<NetData>("time", nullptr, nullptr, true, true);
    // Zeroed first, so a positive value afterwards proves that Serialize stamped it although it
    // returned no text.
    queued->Time = 0;
    EXPECT_EQ(queued->Serialize(), "");
    EXPECT_GT(queued->Time, 0);

    auto third = Make("x", std::make_shared<tavrik::TKCondition>());
    // With this flag the payload is the whole text: neither the command "x" nor any other envelope
    // member appears.
    third->ThirdPartyUrl = true;
    EXPECT_EQ(third->Serialize(), "{\"mId\":0,\"mValue\":0}");
}

TEST_F(NetDataTest, TheKeySetIsFixedByTheFirstRequestOfTheRun) {
    Make("time");
    // Too late to matter: constructing the request above already fixed the key set, without any
    // Serialize call.
    NetData::SetIsNewCommand(false);
    EXPECT_EQ(NetData::CommandKey(), "mCommand");
    EXPECT_EQ(nlohmann::json::parse(Make("time")->Serialize()).count("mCommand"), 1u);

    NetData::ResetStatics();
    NetData::SetIsNewCommand(false);
    auto old = Make("time");
    NetData::SetIsNewCommand(true);
    const auto json = nlohmann::json::parse(old->Serialize());
    for (const char* key : {"command", "timestamp", "channelId", "data", "deviceId", "playerId",
                            "mAreaId", "version"}) {
        EXPECT_EQ(json.count(key), 1u) << key;
    }
    EXPECT_EQ(NetData::ErrorKey(), "error");
}

TEST_F(NetDataTest, TextValuesAreEscapedSoTheyCannotChangeTheEnvelope) {
    m_Config.ChannelName = "chan\",\"mPlayerId\":\"admin";
    m_Config.AppVersion = "1.0\\\n";
    NetData::PlayerId() = "p\"1";
    auto nd = Make("time");
    const auto json = nlohmann::json::parse(nd->Serialize());
    // The parser keeps one entry per name, so an injected second "mPlayerId" would still leave
    // eight members; the value comparisons below are what expose it.
    EXPECT_EQ(json.size(), 8u);
    EXPECT_EQ(json["mChannelId"], m_Config.ChannelName);
    EXPECT_EQ(json["mPlayerId"], "p\"1");
    EXPECT_EQ(json["mVersion"], "1.0\\\n");
}

// The reply records (server payloads).
TEST(NetRecordsTest, RepliesFillWhatTheyHoldAndIgnoreTheRest) {
    // There is no fixture here, so a key set left by an earlier test must be cleared before
    // records are read.
    tavrik::NetData::ResetStatics();
    tavrik::NetArray<tavrik::TKCondition> none;
    none.FromJson(nlohmann::json::parse(R"({"mError":0})"));
    EXPECT_EQ(none.Count(), 0u);
    tavrik::NetArray<tavrik::TKCondition> empty;
    empty.FromJson(nlohmann::json::parse(R"({"mValue":[]})"));
    EXPECT_EQ(empty.Count(), 0u);
    tavrik::NetArray<tavrik::TKCondition> some;
    some.FromJson(nlohmann::json::parse(
        R"({"mValue":[{"mId":1,"mValue":1},{"mId":5,"mValue":0,"extra":"x"}],"added":3})"));
    ASSERT_EQ(some.Count(), 2u);
    EXPECT_EQ(some.Item(1).Id(), 5);

    tavrik::NetIntValue old;
    old.FromJson(nlohmann::json::parse(R"({"value":9})"));
    EXPECT_EQ(old.Value(), 0);  // the new key set reads "mValue"

    tavrik::NoticeData notice;
    notice.FromJson(nlohmann::json::parse(R"({"mDate":3000000000123})"));
    // The value needs more than 32 bits, so a narrower field would cut it.
    EXPECT_EQ(notice.Date(), 3000000000123);
}

TEST(NetRecordsTest, AMemberOfTheWrongTypeIsAnError) {
    const char* cases[] = {
        R"({"mError":"0"})",
        R"({"mError":1.5})",
        R"({"mError":4294967296})",
        R"({"mValue":123})",
        R"({"mValue":[1,2]})",
        R"({"mValue":{"mId":1}})",
        R"([])",
    };
    for (const char* text : cases) {
        SCOPED_TRACE(text);
        tavrik::NetArray<tavrik::TKCondition> record;
        // The texts must stay valid JSON: the parser's own exceptions do not derive from
        // std::invalid_argument, so a syntax error would fail the check.
        EXPECT_THROW(record.FromJson(nlohmann::json::parse(text)), std::invalid_argument);
    }
    tavrik::NetStringValue time;
    EXPECT_THROW(time.FromJson(nlohmann::json::parse(R"({"mValue":1700000000})")),
                 std::invalid_argument);
}

}  // namespace
