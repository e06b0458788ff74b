/*
 * Checks what StatisticsService makes of each call. Numbered and named events end up as JSON lines
 * in the event-analytics file, publisher events reach the platform bridge as names and values
 * joined by |, and debug lines go to the log. The fixture adds a RecordedPlatformComponent to the
 * shared one, so a test calls the service and then reads the file, the bridge's records or the
 * captured log. The start and end of TalkingDataComponent and the rotation of AnalyticsLog files
 * are checked in the same way.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "PlatformTestSupport.h"
#include "RecordingBridge.h"
#include "game/platform/StatisticsService.h"
#include "game/platform/TalkingDataComponent.h"

namespace {

using tavrik::StatisticsConstants;
using tavrik::StatisticsService;

class StatisticsServiceTest : public platformtest::PlatformFixture {
protected:
    void SetUp() override {
        // The base SetUp clears the registry before filling it, so the platform slot is set only
        // after it.
        PlatformFixture::SetUp();
        tavrik::GameEntryBase::Platform() = &m_Platform;
    }
    // The only event-analytics line written so far.
    platformtest::AnalyticsLine Only() {
        // Counts from the start of the file, so a test with several events calls Forget between
        // them. EXPECT is used because ASSERT cannot return from a function with a result, and the
        // empty line avoids reading lines[0] of an empty list.
        const auto lines = EventLines();
        EXPECT_EQ(lines.size(), 1u);
        return lines.empty() ? platformtest::AnalyticsLine{} : lines[0];
    }
    // Removes the folder and not just the file, so the next event also has to make the folder
    // again.
    void Forget() { std::filesystem::remove_all(m_Dir.Path() / "analytics"); }

    platformtest::RecordedPlatformComponent m_Platform;
};

TEST_F(StatisticsServiceTest, NumberedEventsFollowTheTableRowOrFallBackToTheirValues) {
    struct Case {
        const char* name;
        bool withRow;
        std::string key;
        std::string parameter;
        nlohmann::json expected;  // the line's parameters
    };
    // Key is filled from the first value and Parameter from the second, so Form_{0} and On_{0}
    // with SettingForm and 1 give the attribute Form_SettingForm = On_1. With an empty Parameter
    // the key becomes a label that may use both values. With an empty Key no parameters are sent,
    // and without a row the two values are sent as they are.
    const std::vector<Case> cases = {
        {"key and parameter",
         true,
         "Form_{0}",
         "On_{0}",
         {{"attributes", {{"Form_SettingForm", "On_1"}}}}},
        {"key only: a label of both values", true, "{0}-{1}", "", {{"label", "SettingForm-1"}}},
        {"no key: the plain id", true, "", "On_{0}", nlohmann::json::object()},
        {"no row", false, "", "", {{"attributes", {{"SettingForm", "1"}}}}},
    };
    for (const Case& c : cases) {
        // Clearing the table keeps the row of one case from answering for the next, above all for
        // the case that expects no row.
        m_Statistics->RemoveAllDataRows();
        if (c.withRow) {
            AddStatisticsRow(8, 8000, 0, c.key, c.parameter);
        }
        Forget();
        StatisticsService::Event(StatisticsConstants::E_8000, "SettingForm", "1", true);
        const auto line = Only();
        EXPECT_EQ(line.event, "8000") << c.name;
        EXPECT_EQ(line.parameters, c.expected) << c.name;
    }

    // Without useStatisticsInfo the row is not read.
    Forget();
    AddStatisticsRow(9, 1001, 0, "Form_{0}", "");
    // Had the row been read, the label would be Form_GameForm_OnBtnHummerClick.
    StatisticsService::Event(StatisticsConstants::E_1001, "GameForm_OnBtnHummerClick", false);
    EXPECT_EQ(Only().parameters, (nlohmann::json{{"label", "GameForm_OnBtnHummerClick"}}));
    // A row of another index is not the row.
    Forget();
    // The row has Idx 0 and the call asks for index 1, so the label is x and not Form_x. The empty
    // second value makes it a label instead of an attribute pair.
    StatisticsService::Event(StatisticsConstants::E_1001, 1, "x", "", true);
    EXPECT_EQ(Only().parameters, (nlohmann::json{{"label", "x"}}));
    Forget();
    // With no values at all, the row with Idx 0 is still used and {0} is filled with nothing,
    // which leaves Form_.
    StatisticsService::Event(StatisticsConstants::E_1001, true);
    EXPECT_EQ(Only().parameters, (nlohmann::json{{"label", "Form_"}}));
}

TEST_F(StatisticsServiceTest, LabelEventWithoutTableRow) {
    fwtest::LogCapture log;
    // The table is asked for but empty, so the value itself becomes the label. The debug line
    // joins the event number and the label with a dash.
    StatisticsService::Event(StatisticsConstants::E_1001, "GameForm_OnBtnHummerClick", true);
    const auto line = Only();
    EXPECT_EQ(line.event, "1001");
    EXPECT_EQ(line.parameters, (nlohmann::json{{"label", "GameForm_OnBtnHummerClick"}}));
    EXPECT_EQ(log.Count(fw::LogLevel::Info, "[Tavrik] Event=1001-GameForm_OnBtnHummerClick"), 1);
}

TEST_F(StatisticsServiceTest, FormatsKeepWhatTheyCannotFill) {
    // Only the value 2 is at hand for the Parameter text: {0} becomes 2, {1} has no value and
    // stays as written, the doubled braces of {{x}} become single ones, and the lone { at the end
    // is kept. A faulty format in the table therefore still gives an event.
    AddStatisticsRow(6, 1005, 0, "{0}", "Reason_{0}_{1}_{{x}}_{");
    StatisticsService::Event(StatisticsConstants::E_1005, "pos", "2", true);
    EXPECT_EQ(Only().parameters, (nlohmann::json{{"attributes", {{"pos", "Reason_2_{1}_{x}_{"}}}}));
}

TEST_F(StatisticsServiceTest, NamedEventsWriteTheirDebugLines) {
    fwtest::LogCapture log;
    StatisticsService::Event("plain");
    // The list is read as pairs, a with 1 and b with 2; the fifth entry has no partner and is left
    // out of the attributes.
    StatisticsService::Event("attrs", std::vector<std::string>{"a", "1", "b", "2", "odd"});
    // This overload puts the number under value, beside the attributes, and writes no debug line
    // even while the debug log is on.
    StatisticsService::Event("counted", 7, std::vector<std::string>{"a", "1"});
    EXPECT_EQ(log.Count(fw::LogLevel::Info, "[Tavrik] plain"), 1);
    EXPECT_EQ(log.Count(fw::LogLevel::Info, "[Tavrik] attrs-a>>1b>>2"), 1);
    EXPECT_EQ(log.Count("counted"), 0);
    const auto lines = EventLines();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[1].parameters, (nlohmann::json{{"attributes", {{"a", "1"}, {"b", "2"}}}}));
    EXPECT_EQ(lines[2].parameters, (nlohmann::json{{"attributes", {{"a", "1"}}}, {"value", 7}}));

    // The debug log is off once the configuration says so; the events still go out.
    m_Config.ShowAllLog = false;
    log.Clear();
    StatisticsService::Event("quiet");
    EXPECT_EQ(log.Count("quiet"), 0);
    EXPECT_EQ(EventLines().back().event, "quiet");
}

TEST_F(StatisticsServiceTest, LevelsSendTheLevelEventAndThePublisherPlayEvents) {
    StatisticsService::StartLevel("3");
    // 95 ends up as game_duration in the event file and 1200 as score in the publisher string. The
    // caller gives neither game_user_level nor role_id; the service fills in 1 and Player here.
    StatisticsService::FailLevel("3", 95, 1200);
    const auto lines = EventLines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].event, "um_plus_game_level");
    EXPECT_EQ(lines[1].parameters["attributes"], (nlohmann::json{{"game_level", "3"},
                                                                 {"game_status", "-1"},
                                                                 {"game_duration", "95"},
                                                                 {"game_user_level", "1"}}));
    const auto& orl = m_Platform.Bridge().orlEvents;
    ASSERT_EQ(orl.size(), 2u);
    EXPECT_EQ(orl[0].first, "gt_start_play");
    // The string is a flat list of name, value, name, value, so both the order and the number of
    // fields matter. 休闲模式 means casual mode, and 失败 below means failed.
    EXPECT_EQ(orl[0].second, "play_type|休闲模式|play_id|3|is_continue|1|role_id|Player");
    EXPECT_EQ(orl[1].second,
              "play_type|休闲模式|play_id|3|role_id|Player|result|失败|is_continue|1|score|1200");
}

TEST_F(StatisticsServiceTest, PublisherEventsOfTheCatalogue) {
    // The first argument picks the event: 0 sends gt_cost_coins here and 3 sends gt_get_coins in
    // the next call.
    StatisticsService::OrlCoin(0, "gold", "shop", 5, 10);
    StatisticsService::OrlCoin(3, "gold", "task", 3, 13);
    StatisticsService::OrlRevive("7", "video");
    StatisticsService::OrlModuleConversion(3, true);
    // Module 3 has the name start_game, while 9 comes out as be_null; the event is sent all the
    // same.
    StatisticsService::OrlModuleConversion(9, false);
    // These last three calls send nothing to the bridge, so the eight calls of this test leave
    // five records, in the order of the first five.
    StatisticsService::Revive();
    StatisticsService::OrlLogin();
    StatisticsService::OrlShopTrade();
    const auto& orl = m_Platform.Bridge().orlEvents;
    ASSERT_EQ(orl.size(), 5u);
    EXPECT_EQ(orl[0],
              std::make_pair(std::string("gt_cost_coins"),
                             std::string("coin_type|gold|method|shop|coin_num|5|coin_left|10")));
    EXPECT_EQ(orl[1].first, "gt_get_coins");
    EXPECT_EQ(orl[2].second, "play_type|休闲模式|play_id|7|method|video");
    EXPECT_EQ(orl[3].second, "module_id|3|module_name|start_game|result|success");
    EXPECT_EQ(orl[4].second, "module_id|9|module_name|be_null|result|fail");
}

TEST_F(StatisticsServiceTest, AdEventLooksThePositionUpAsAnAdId) {
    fwtest::LogCapture log;
    AddAdvertisingRow(2, "RewardVideo", "GameForm_OnBtnHummerClick", "锤子");
    // The position text 2 is read as the row's id, and the row then supplies the type, the
    // position and the position type of the event.
    StatisticsService::OrlAdEvent("gt_ad_show_end", "2", "u1", "成功");
    StatisticsService::OrlAdEvent("gt_ad_show", "3", "", "");
    // This text is the AdPosition of row 2, but the lookup goes by id only, so the call ends like
    // the one for the missing id 3: a log line and no event.
    StatisticsService::OrlAdEvent("gt_ad_show", "GameForm_OnBtnHummerClick", "", "");
    const auto& orl = m_Platform.Bridge().orlEvents;
    ASSERT_EQ(orl.size(), 1u);
    EXPECT_EQ(orl[0].second,
              "ad_type|RewardVideo|ad_position|GameForm_OnBtnHummerClick|ad_position_type|锤子|"
              "rit_id|u1|成功|成功");
    EXPECT_EQ(log.Count(fw::LogLevel::Info, "[Tavrik] gt_ad_show_end-2-锤子"), 1);
    EXPECT_EQ(log.Count(fw::LogLevel::Info, "[Tavrik] ad info is null"), 2);
}

TEST_F(StatisticsServiceTest, InitInfoNeedsThePlayersId) {
    StatisticsService::OrlInitInfo();  // no player service yet
    tavrik::PlayerService::Instance();
    StatisticsService::OrlInitInfo();  // records not loaded
    // One check covers both calls, since an event from either of them would have left a record.
    EXPECT_TRUE(m_Platform.Bridge().orlEvents.empty());
}

TEST_F(StatisticsServiceTest, EventsWithoutAPlatformComponentAreDropped) {
    // Publisher events go through the component, so without one they are dropped and leave no line
    // in the publisher file either. Event writes its own file and does not need the component.
    tavrik::GameEntryBase::Platform() = nullptr;
    StatisticsService::OrlStartPlay("1", "Player");
    StatisticsService::Event("still written");
    EXPECT_EQ(EventLines().size(), 1u);
    EXPECT_TRUE(PublisherLines().empty());
}

TEST_F(StatisticsServiceTest, TalkingDataStartsByChannelAndLogsEachEvent) {
    fwtest::LogCapture log;
    m_Config.TDGAChannelSetting = tavrik::TDGAChannelSetting::Android_Tap;
    {
        // The inner block ends the component's life before the file is read: on_end, the fourth
        // line expected below, is written only when the component goes away.
        tavrik::TalkingDataComponent talkingData;
        talkingData.Start();
        EXPECT_EQ(talkingData.ChannelId(), "Android_Tap");
        EXPECT_EQ(log.Count(fw::LogLevel::Error, "TalkingData--------InitStart"), 1);
        EXPECT_EQ(log.Count(fw::LogLevel::Error,
                            "TalkingData--------DeviceId-----" + m_Config.DeviceUniqueIdentifier()),
                  1);
        talkingData.SendTalkingDataEvent("VideoInfo12", {{"State", "1"}, {"Times", "4"}});
        // The whole block is one log entry with line breaks in it, so it is matched as a single
        // text; the keys appear in their sorted order.
        EXPECT_EQ(log.Count(fw::LogLevel::Info,
                            "[Tavrik] TalkingData---------发送自定义事件VideoInfo12-----start\n"
                            "Key:State  Value:1\nKey:Times  Value:4\n"
                            "TalkingData---------发送自定义事件VideoInfo12-----end"),
                  1);
    }
    const auto lines = Lines(tavrik::AnalyticsLog::GameAnalytics());
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0].event, "on_start");
    EXPECT_EQ(lines[0].parameters["channelId"], "Android_Tap");
    // The device's identifier is used as the account id.
    EXPECT_EQ(lines[1].parameters["accountId"], m_Config.DeviceUniqueIdentifier());
    EXPECT_EQ(lines[2].event, "VideoInfo12");
    EXPECT_EQ(lines[2].parameters, (nlohmann::json{{"State", "1"}, {"Times", "4"}}));
    EXPECT_EQ(lines[3].event, "on_end");

    // The last pair casts 8, which comes out as IOS, so a number without a channel name of its own
    // still gives a usable id.
    for (auto [channel, id] : {std::pair{tavrik::TDGAChannelSetting::IOS, "IOS"},
                               std::pair{tavrik::TDGAChannelSetting::Android_Qemt, "Android_Qemt"},
                               std::pair{tavrik::TDGAChannelSetting::Android_Mi, "Android_Mi"},
                               std::pair{static_cast<tavrik::TDGAChannelSetting>(8), "IOS"}}) {
        EXPECT_EQ(tavrik::TalkingDataComponent::ChannelIdOf(channel), id);
    }
}

}  // namespace

namespace {

TEST_F(StatisticsServiceTest, AnalyticsFilesRotateAtTheirSizeCapAndKeepAFewOldOnes) {
    // A cap of 1000 bytes and two old files kept.
    const tavrik::AnalyticsLog log("rotating.jsonl", 1000, 2);
    const std::filesystem::path file = log.File();
    for (int i = 0; i < 60; ++i) {
        log.Write("Event" + std::to_string(i), {{"Payload", std::string(40, 'x')}});
        // Every event is on disk at once (a crash loses nothing written).
        ASSERT_TRUE(std::filesystem::exists(file));
        // Checked after each write and not just at the end: a line that would pass the cap has to
        // start a new file.
        EXPECT_LE(std::filesystem::file_size(file), 1000u) << i;
    }
    const auto old1 = std::filesystem::path(file.string() + ".1");
    const auto old2 = std::filesystem::path(file.string() + ".2");
    ASSERT_TRUE(std::filesystem::exists(old1));
    ASSERT_TRUE(std::filesystem::exists(old2));
    EXPECT_FALSE(std::filesystem::exists(file.string() + ".3"));
    // Whole lines only, the newest event last in the current file, older ones in order.
    const auto current = Lines(log);
    ASSERT_FALSE(current.empty());
    EXPECT_EQ(current.back().event, "Event59");
    // Lines reads only the log's current file, so the older one is parsed by hand here.
    std::ifstream in(old1);
    std::string last;
    for (std::string line; std::getline(in, line);) {
        last = nlohmann::json::parse(line).at("event").get<std::string>();
    }
    // If the current file holds n events, they end with Event59 and the one before them is 59 - n.
    // With 5 lines, Event55 to Event59 are current and Event54 must close the .1 file. An event
    // lost or written twice at the change of files breaks this.
    EXPECT_EQ(last, "Event" + std::to_string(59 - static_cast<int>(current.size())));

    // A file removed under the running game (a player clearing logs) is made again.
    std::filesystem::remove(file);
    log.Write("After", {});
    ASSERT_EQ(Lines(log).size(), 1u);
}

}  // namespace
