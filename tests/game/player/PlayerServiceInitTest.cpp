/*
 * Runs PlayerService's start against a settings store prepared in different states and checks
 * which records it leaves in memory and in the store. A test fills the store and the user-info
 * table first, calls InitData, then compares the live records, the stored JSON and the captured
 * log. PlayerService::Reset stands for a new launch: the live service goes, the store stays, so a
 * second InitData works on what the first one saved. The cases run from an empty store through old
 * records with a missing or partial parameter list to records that cannot be read.
 */
#include <gtest/gtest.h>

#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "PlayerTestSupport.h"
#include "game/player/PlayerRecordStore.h"

namespace {

using tavrik::PlayerRecordStore;

// Counts how often the service starts the command handler.
class CountingGateway : public tavrik::IPlayerServerGateway {
public:
    void InitCommandHandler() override { ++initCalls; }
    // Drops the request without ever calling the callback, so a test must not wait for an answer
    // to a condition.
    void RequestCondition(ConditionCallback) override {}
    bool IsNetworkReachable() const override { return true; }
    int initCalls = 0;
};

// Adds what the start tests need on top of the shared fixture: reading back the listed parameter
// ids and planting a user record before InitData runs.
class PlayerServiceInitTest : public playertest::PlayerFixture {
protected:
    // The ids of the stored user record's parameter entries, in order.
    std::vector<int> StoredEntryIds() {
        std::vector<int> ids;
        // The result is dereferenced unchecked, so the user record must have been stored before
        // this is called.
        const nlohmann::ordered_json user = *Stored("UsetData");
        for (const auto& entry : user["userDataList"]) {
            ids.push_back(entry["ID"].get<int>());
        }
        return ids;
    }
    // A stored user record as an older build wrote it: the given members only.
    void StoreOldUser(nlohmann::json members) { StoreText("UsetData", members); }

    // Both ends are included: Range(22, 26) gives five ids. With from above to, the list is empty.
    static std::vector<int> Range(int from, int to) {
        std::vector<int> ids;
        for (int id = from; id <= to; ++id) {
            ids.push_back(id);
        }
        return ids;
    }
};

TEST_F(PlayerServiceInitTest, FirstLaunchStoresNewPlayerRecords) {
    CountingGateway gateway;
    // Set before InitData, because the one handler start counted below is expected from that call.
    tavrik::PlayerService::SetServerGateway(&gateway);
    EXPECT_FALSE(Service().InitFinish());
    Service().InitData();
    EXPECT_TRUE(Service().InitFinish());
    EXPECT_EQ(gateway.initCalls, 1);

    // Read from the store, not from the live record, so these checks also show that InitData saved
    // what it created.
    const auto user = *Stored("UsetData");
    EXPECT_EQ(user["currentLevel"], 1);
    EXPECT_EQ(user["mGameMusic"], true);
    EXPECT_EQ(user["mGameSoundEffect"], true);
    EXPECT_EQ(user["mGameShake"], true);
    EXPECT_EQ(user["mName"], "Player");
    EXPECT_EQ(user["mTreeLevel"], 1);
    EXPECT_EQ(user["mFeiLiaoCount"], 100);
    EXPECT_EQ(user["bestScore"], 0);
    EXPECT_EQ(user["historyMergeMaxFruit"], 0);
    EXPECT_EQ(user["mLastOfflineTime"], "");
    EXPECT_EQ(StoredEntryIds(), Range(1, 26));
    // The entries carry the catalogue's reference texts, not the field values.
    EXPECT_EQ(
        user["userDataList"][2],
        (nlohmann::ordered_json{{"ID", 3}, {"ParamsName", "MGameMusic"}, {"InitValue", "TRUE"}}));
    // Ids run from 1, so index 20 is id 21, the fertilizer count. Its entry says 1000 while the
    // field mFeiLiaoCount above is stored as 100: the two are independent for a new player.
    EXPECT_EQ(user["userDataList"][20]["InitValue"], "1000");

    // ordered_json compares members in sequence, so this pins their order as well as their values,
    // and an additional member would fail it too.
    EXPECT_EQ(*Stored("WeaponData"), (nlohmann::ordered_json{{"hammerNum", 1},
                                                             {"hasUseHammer", false},
                                                             {"riseRedLineNum", 1},
                                                             {"hasUseRiseRedLine", false},
                                                             {"gravityModelNum", 1},
                                                             {"hasUseGravityModel", false},
                                                             {"hasUseForeKnow", false}}));
    EXPECT_EQ(*Stored("RedPointData"), (nlohmann::ordered_json{{"isHaveSignIn", false},
                                                               {"isCanGiveManure", false},
                                                               {"isCanGetOnlineReward", false}}));
    EXPECT_EQ(*Stored("PlayerTimeData"), (nlohmann::ordered_json{{"lastOnLineCountDown", 0},
                                                                 {"currentOnLineRewardID", 0},
                                                                 {"lastSignTime", ""},
                                                                 {"currentSignDay", 0}}));
    // The fruit bag is the one record a first launch does not create. Its accessor answers null
    // until a bag has been set, so callers have to check it.
    EXPECT_FALSE(m_Setting->HasSetting("PlayerFruitData"));
    EXPECT_EQ(Service().PlayerFruitData(), nullptr);
}

TEST_F(PlayerServiceInitTest, RecordWithoutParameterListIsListedThenSeededFromTable) {
    auto rows = playertest::ShippedUserInfo();
    // Start values for 14..21 that differ from the record's constructor defaults.
    const std::map<int, std::string> seeded = {{14, "7"},    {15, "TRUE"}, {16, "true"},
                                               {17, "TRUE"}, {18, "TRUE"}, {19, "TRUE"},
                                               {20, "3"},    {21, "250"}};
    // Rows are matched by id and not by position; those outside 14 to 21 keep their shipped text.
    for (auto& [id, text] : rows) {
        if (seeded.count(id) != 0) {
            text = seeded.at(id);
        }
    }
    SetUserInfo(rows);
    // The list is present but empty, which makes this an old record. Fields not named here, such
    // as mTreeLevel, start from the constructor defaults.
    StoreOldUser({{"currentLevel", 9},
                  {"mGameMusic", false},
                  {"mGameShake", true},
                  {"mName", "Ann"},
                  {"bestScore", 500},
                  {"sesameBestScore", 40},
                  {"mFeiLiaoCount", 12},
                  {"userDataList", nlohmann::json::array()}});
    // The capture has to exist before InitData, since the lines checked at the end are written
    // during that call.
    fwtest::LogCapture log;
    Service().InitData();

    // The list is built in two steps: first ids 1 to 13 and 22 to 26 from the record's own values,
    // then 14 to 21 as the table seeds them. So id 22 stands at index 13 and id 14 at index 18,
    // after the first 18 entries.
    std::vector<int> expectedIds = Range(1, 13);
    for (int id : Range(22, 26)) {
        expectedIds.push_back(id);
    }
    for (int id : Range(14, 21)) {
        expectedIds.push_back(id);
    }
    EXPECT_EQ(StoredEntryIds(), expectedIds);

    const auto user = *Stored("UsetData");
    // Listed from the record's own values: flags as "True"/"False", the name unchanged.
    EXPECT_EQ(user["userDataList"][0]["InitValue"], "9");
    EXPECT_EQ(user["userDataList"][2]["InitValue"], "False");
    EXPECT_EQ(user["userDataList"][4]["InitValue"], "True");
    EXPECT_EQ(user["userDataList"][8]["InitValue"], "Ann");
    EXPECT_EQ(user["userDataList"][13]["InitValue"], "40");  // id 22, sesame best score
    // Kept values.
    EXPECT_EQ(user["currentLevel"], 9);
    EXPECT_EQ(user["bestScore"], 500);
    EXPECT_EQ(user["mGameMusic"], false);
    // Seeded from the table, and listed with the new values.
    EXPECT_EQ(user["mergeWatermelonTimes"], 7);
    EXPECT_EQ(user["hasMergeHalfWatermelon"], true);
    EXPECT_EQ(user["hasComboFive"], true);
    EXPECT_EQ(user["hasComboEight"], true);
    EXPECT_EQ(user["mTreeLevel"], 3);
    // The record held 12, but id 21 is among those the table seeds when the list is empty, so the
    // table's 250 replaces it. A damaged list is treated differently: there the stored count
    // stays.
    EXPECT_EQ(user["mFeiLiaoCount"], 250);
    EXPECT_EQ(user["userDataList"][18]["InitValue"], "7");     // id 14
    EXPECT_EQ(user["userDataList"][19]["InitValue"], "True");  // id 15
    // Each collected id is written to the error log, in table order.
    std::vector<std::string> idLines;
    for (const std::string& line : log.At(fw::LogLevel::Info)) {
        // The prefix has 9 characters, so a limit of 11 leaves room for two digits: "[Tavrik] 14"
        // passes, while longer messages with the same prefix are skipped.
        if (line.rfind("[Tavrik] ", 0) == 0 && line.size() <= 11) {
            idLines.push_back(line.substr(9));
        }
    }
    EXPECT_EQ(idLines, (std::vector<std::string>{"14", "15", "16", "17", "18", "19", "20", "21"}));
}

// With a list in place, seeding goes by entry: a field whose id is listed keeps its value, and one
// whose id is absent is taken from the table.
TEST_F(PlayerServiceInitTest, MissingEntrySeedsOnlyThatField) {
    struct Case {
        const char* tableText;
        bool expected;
        const char* entryText;
    };
    for (const Case& c : {Case{"TRUE", true, "True"}, Case{"False", false, "False"}}) {
        SCOPED_TRACE(c.tableText);
        // Drops the previous case's live records. Without it the second InitData would keep them
        // and ignore the record stored below.
        tavrik::PlayerService::Reset();
        auto rows = playertest::ShippedUserInfo();
        // Index 12 is the row of id 13, the one parameter left out of the list below.
        rows[12].second = c.tableText;
        SetUserInfo(rows);
        nlohmann::json list = nlohmann::json::array();
        for (int id : Range(1, 26)) {
            if (id != 13) {
                // The text "x" is no number or flag, yet the listed fields keep their values: the
                // presence of an id decides, not the text of its entry.
                list.push_back({{"ID", id}, {"ParamsName", "x"}, {"InitValue", "x"}});
            }
        }
        // The flag is stored as the opposite of what the table says, so the check passes only if
        // the table's value was really written over it.
        StoreOldUser(
            {{"userDataList", list}, {"hasMergeWatermelon", !c.expected}, {"mFeiLiaoCount", 5}});
        Service().InitData();
        EXPECT_EQ(Service().UserData().hasMergeWatermelon, c.expected);
        EXPECT_EQ(Service().UserData().mFeiLiaoCount, 5);  // has its entry: kept
        ASSERT_EQ(Service().UserData().userDataList.size(), 26u);
        // The new entry goes to the end of the list, and its text is made from the parsed flag:
        // "TRUE" in the table is listed as "True".
        EXPECT_EQ(Service().UserData().userDataList.back(),
                  tavrik::UserData(13, "HasMergeWatermelon", c.entryText));
    }
}

TEST_F(PlayerServiceInitTest, UnknownAndUnreadableTableRowsAreReportedAtEveryStart) {
    auto rows = playertest::ShippedUserInfo();
    rows[13].second = "lots";  // id 14 cannot be read as an integer
    rows.emplace_back(27, "5");
    SetUserInfo(rows);
    // Only id 1 is listed, so id 14 counts as missing and the table is asked for it, although the
    // record holds a value of 4.
    StoreOldUser(
        {{"userDataList", nlohmann::json::array({{{"ID", 1}}})}, {"mergeWatermelonTimes", 4}});
    // Neither id ever enters the list, so the second start finds them missing again and has to
    // report them again.
    for (int start = 0; start < 2; ++start) {
        SCOPED_TRACE(start);
        tavrik::PlayerService::Reset();
        // A new capture for each start, so the counts of 1 below mean once per start and not once
        // in total.
        fwtest::LogCapture log;
        Service().InitData();
        EXPECT_EQ(log.CountContaining(fw::LogLevel::Info, "[Tavrik] 27"), 1);
        EXPECT_EQ(
            log.CountContaining(fw::LogLevel::Warning, "User parameter 14 (MergeWatermelonTimes)"),
            1);
        // A row that cannot be read leaves the field alone: the stored 4 stays and is not reset to
        // 0.
        EXPECT_EQ(Service().UserData().mergeWatermelonTimes, 4);
        for (const auto& entry : Service().UserData().userDataList) {
            EXPECT_NE(entry.ID, 14);
            EXPECT_NE(entry.ID, 27);
        }
    }
}

TEST_F(PlayerServiceInitTest, StoredRecordsAreLoadedNotReplaced) {
    Service().InitData();
    // A new player has 1 hammer, so adding 4 gives the 5 expected after the reload.
    Service().AddHammerNum(4);
    Service().SetRedPointOnlineReward(true);
    Service().RefreshSignData();
    Service().SetBestScore(321);
    // The raw texts are kept, so the comparison after the second start notices a rewrite that
    // changes even their formatting.
    const std::string weapon = *m_Setting->GetObjectJson("WeaponData");
    const std::string time = *m_Setting->GetObjectJson("PlayerTimeData");

    // From here the values can come only from the store, so each change above must have been saved
    // by its own call.
    tavrik::PlayerService::Reset();
    Service().InitData();
    EXPECT_EQ(Service().WeaponData().hammerNum, 5);
    EXPECT_TRUE(Service().RedPointData().isCanGetOnlineReward);
    EXPECT_EQ(Service().PlayerTimeData().currentSignDay, 1);
    EXPECT_EQ(Service().UserData().bestScore, 321);
    EXPECT_EQ(*m_Setting->GetObjectJson("WeaponData"), weapon);
    EXPECT_EQ(*m_Setting->GetObjectJson("PlayerTimeData"), time);
}

TEST_F(PlayerServiceInitTest, MisuseIsAnErrorForTheCaller) {
    // Before InitData there are no records to change or read, so both kinds of access throw and do
    // not work on defaults.
    EXPECT_THROW(Service().AddHammerNum(1), std::logic_error);
    EXPECT_THROW(Service().UserData(), std::logic_error);
    // Setting() gives access to the pointer itself, so this takes the store away. InitData must
    // then throw without marking the start as finished, or the later call could not do its work.
    tavrik::GameEntryBase::Setting() = nullptr;
    EXPECT_THROW(Service().InitData(), std::logic_error);
    EXPECT_FALSE(Service().InitFinish());

    // Puts the fixture's components back, the store among them, so the next InitData can succeed
    // after the failed one.
    Register();
    Service().InitData();
    Service().SetBestScore(5);
    fwtest::LogCapture log;
    Service().InitData();  // a second start keeps the live records
    EXPECT_EQ(log.CountContaining(fw::LogLevel::Warning, "InitData has run already"), 1);
    EXPECT_EQ(Service().UserData().bestScore, 5);
}

TEST_F(PlayerServiceInitTest, MissingUserInfoTableIsReportedAndStartStillCompletes) {
    const std::string rowType = m_UserInfo->RowTypeName();
    // Tables are found by the name of their row type. An assertion, because the checks below mean
    // nothing if the table is still there.
    ASSERT_TRUE(m_Tables.DestroyDataTable(rowType));
    fwtest::LogCapture log;
    Service().InitData();
    EXPECT_EQ(log.CountContaining(fw::LogLevel::Warning, "user-info table is not loaded"), 1);
    EXPECT_TRUE(Service().InitFinish());
    // A new player's list does not depend on the table: it is complete with 26 entries even
    // without one.
    EXPECT_EQ(Service().UserData().userDataList.size(), 26u);
}

// --- Lost data ---------------------------------------------------------------------------------

TEST_F(PlayerServiceInitTest, UnreadableRecordsAreKeptAsideAndStartFresh) {
    // Texts that went bad on the device; SetString puts them where SetObjectJson would refuse.
    m_Setting->SetString("UsetData", R"({"currentLevel":7,"mName":"An)");
    // Valid JSON, but an array and not an object, so it cannot be a record either.
    m_Setting->SetString("WeaponData", "[1,2,3]");
    // Stored as an integer, which is the third way to be unreadable: there is no text to parse at
    // all.
    m_Setting->SetInt("RedPointData", 3);
    fwtest::LogCapture log;
    Service().InitData();

    // The side key is the record's key, ".corrupt." and the time on the fixture's clock. The
    // damaged text must arrive there unchanged, cut off as it is.
    EXPECT_EQ(m_Setting->GetString("UsetData.corrupt.20261223-011500"),
              R"({"currentLevel":7,"mName":"An)");
    EXPECT_EQ(m_Setting->GetString("WeaponData.corrupt.20261223-011500"), "[1,2,3]");
    // The value keeps its type on the way to the side key, so it is read back as an integer.
    EXPECT_EQ(m_Setting->GetInt("RedPointData.corrupt.20261223-011500"), 3);
    EXPECT_EQ(
        log.CountContaining(fw::LogLevel::Warning, "'UsetData' cannot be read (it is not JSON)"),
        1);
    EXPECT_EQ(log.CountContaining(fw::LogLevel::Warning, "'WeaponData' cannot be read"), 1);
    EXPECT_EQ(log.CountContaining(fw::LogLevel::Warning,
                                  "'RedPointData' cannot be read (it is not text)"),
              1);
    // Fresh records as for a first launch.
    EXPECT_EQ(Service().UserData().currentLevel, 1);
    EXPECT_EQ(Service().UserData().userDataList.size(), 26u);
    EXPECT_EQ(Service().WeaponData().hammerNum, 1);
    EXPECT_EQ((*Stored("UsetData"))["mName"], "Player");
    EXPECT_TRUE(Stored("RedPointData").has_value());
}

TEST_F(PlayerServiceInitTest, RecordWithBadMembersKeepsTheRestAndItsText) {
    const std::string text = R"({"hammerNum":"many","riseRedLineNum":4,"hasUseHammer":true})";
    m_Setting->SetObjectJson("WeaponData", text);
    fwtest::LogCapture log;
    Service().InitData();
    // A member that cannot be read becomes 0, not the 1 of a new player: this is still the old
    // record, only with a gap.
    EXPECT_EQ(Service().WeaponData().hammerNum, 0);
    EXPECT_EQ(Service().WeaponData().riseRedLineNum, 4);
    EXPECT_TRUE(Service().WeaponData().hasUseHammer);
    // The whole original text is kept although most of it was readable, since the loaded record no
    // longer contains "many".
    EXPECT_EQ(m_Setting->GetString("WeaponData.corrupt.20261223-011500"), text);
    EXPECT_EQ(log.CountContaining(fw::LogLevel::Warning, "unreadable members (hammerNum)"), 1);
}

// An unreadable list is not an old record without one: the values the record holds stay, and
// only the parameters it does not hold are seeded from the table.
TEST_F(PlayerServiceInitTest, ADamagedParameterListNeverLetsTheTableOverwriteStoredValues) {
    // Three kinds of damage: no array at all, an array without one usable entry, and an array
    // where id 21 is readable beside a stray number.
    for (const nlohmann::json& list :
         {nlohmann::json("broken"), nlohmann::json::array({7, {{"ID", "x"}}}),
          nlohmann::json::array({{{"ID", 21}}, 7})}) {
        SCOPED_TRACE(list.dump());
        tavrik::PlayerService::Reset();
        StoreOldUser({{"userDataList", list},
                      {"mFeiLiaoCount", 555},
                      {"mTreeLevel", 4},
                      {"hasComboFive", true}});
        Service().InitData();
        const tavrik::GMUserData& user = Service().UserData();
        EXPECT_EQ(user.mFeiLiaoCount, 555);
        EXPECT_EQ(user.mTreeLevel, 4);
        EXPECT_TRUE(user.hasComboFive);
        // mergeWatermelonTimes was not stored: it takes the table's start value as before.
        EXPECT_EQ(user.mergeWatermelonTimes, 0);
        // A set, so an id listed twice counts once. The range check skips entries whose id is not
        // a known parameter, which a damaged list may leave behind.
        std::set<int> ids;
        for (const tavrik::UserData& entry : user.userDataList) {
            if (entry.ID >= 1 && entry.ID <= 26) {
                ids.insert(entry.ID);
            }
        }
        EXPECT_EQ(ids.size(), 26u) << "every parameter is listed once known";
    }
}

TEST_F(PlayerServiceInitTest, SideKeysOfOneSecondDoNotOverwriteEachOther) {
    m_Setting->SetString("PlayerTimeData", "first");
    // Called directly, without InitData: KeepAside needs just the store and a key, and returns the
    // side key it chose.
    EXPECT_EQ(PlayerRecordStore::KeepAside(*m_Setting, "PlayerTimeData"),
              "PlayerTimeData.corrupt.20261223-011500");
    m_Setting->SetString("PlayerTimeData", "second");
    // The clock has not moved, so the stamp is the same and the taken key is avoided by adding
    // "-2".
    EXPECT_EQ(PlayerRecordStore::KeepAside(*m_Setting, "PlayerTimeData"),
              "PlayerTimeData.corrupt.20261223-011500-2");
    EXPECT_EQ(m_Setting->GetString("PlayerTimeData.corrupt.20261223-011500"), "first");
    EXPECT_EQ(m_Setting->GetString("PlayerTimeData.corrupt.20261223-011500-2"), "second");
}

}  // namespace
