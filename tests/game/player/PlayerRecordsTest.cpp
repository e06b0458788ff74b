/*
 * Pins the stored JSON form of the player records and how forgivingly it is read back. Records go
 * through RecordJson::Write to check member names, order and value kinds, and texts go through
 * RecordJson::Read to check the resulting record and the list of damaged members. Small helpers
 * wrap both calls, so the tests deal in plain texts and whole records. The last test covers
 * UserParamCatalogue, which sets and prints fields of GMUserData as entry texts.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <nlohmann/json.hpp>
#include <ostream>
#include <string>
#include <vector>

#include "game/player/GMUserData.h"
#include "game/player/PlayerFruitData.h"
#include "game/player/PlayerTimeData.h"
#include "game/player/RecordJson.h"
#include "game/player/RedPointData.h"
#include "game/player/UserParamCatalogue.h"
#include "game/player/WeaponData.h"

namespace {

using tavrik::RecordJson;

// Ordered JSON keeps members in the order of insertion, so the names show the order of writing.
// The plain json type would sort them and hide a changed order.
template <class T>
std::vector<std::string> MemberNames(const T& record) {
    std::vector<std::string> names;
    const nlohmann::ordered_json json = RecordJson::Write(record);
    for (const auto& item : json.items()) {
        names.push_back(item.key());
    }
    return names;
}

// Starts from a default-constructed record, so a member missing from the text shows the
// constructor's value. The text must be well-formed JSON, because parse throws otherwise; damage
// means a wrong member inside a valid text.
template <class T>
T ReadText(const std::string& text, std::vector<std::string>* damaged = nullptr) {
    T record;
    std::vector<std::string> bad;
    RecordJson::Read(nlohmann::json::parse(text), record, bad);
    // The caller's list is replaced, not extended, so one vector can serve several reads without
    // carrying names over.
    if (damaged != nullptr) {
        *damaged = bad;
    }
    return record;
}

// The stored member names and their order are the records' file format: existing installs
// hold texts in exactly this form.
TEST(PlayerRecordsTest, StoredMembersAreNamedAndOrderedAsTheStoredForm) {
    // Whole vectors are compared, so a renamed, added, dropped or moved member fails the test.
    const std::vector<std::string> user = {"userDataList",
                                           "currentLevel",
                                           "passLevelNum",
                                           "mGameMusic",
                                           "mGameSoundEffect",
                                           "userId",
                                           "mOpenId",
                                           "mName",
                                           "mGender",
                                           "mIconUrl",
                                           "iscompleteGuide",
                                           "rebornItemNum",
                                           "stamina",
                                           "bestScore",
                                           "sesameBestScore",
                                           "hasMergeWatermelon",
                                           "hasMergeTwoWatermelon",
                                           "mergeWatermelonTimes",
                                           "historyGameTimes",
                                           "historyMergeMaxFruit",
                                           "historyMergeMinFruit",
                                           "hasMergeHalfWatermelon",
                                           "hasComboFive",
                                           "hasComboSix",
                                           "hasComboSeven",
                                           "hasComboEight",
                                           "hasAgreePrivacy",
                                           "mVersion",
                                           "mGold",
                                           "mDiamond",
                                           "mLastLoginTime",
                                           "mOnLineRewardCountDownTime",
                                           "mOnLineRewardID",
                                           "mLastOfflineTime",
                                           "mLastTaskUpdateTime",
                                           "mLastOnLineRewardUpdateTime",
                                           "mPlayerLevel",
                                           "mExp",
                                           "mRoleId",
                                           "mSkinId",
                                           "mGameShake",
                                           "mQualitySetting",
                                           "mSignInDay",
                                           "mLastSignInTime",
                                           "mRank",
                                           "mHistoryMaxRank",
                                           "mWinningStreak",
                                           "mRewardedMaxRank",
                                           "mIsHadShowIOSStarWindow",
                                           "mNeedShowPropBtn",
                                           "mForeknowForm",
                                           "mADShiFeiCountToday",
                                           "mLastADShiFeiCountTodayRefreshTime",
                                           "mTreeLevel",
                                           "mFeiLiaoCount",
                                           "hasNoviceGuide",
                                           "mTreeExp"};
    EXPECT_EQ(MemberNames(tavrik::GMUserData()), user);
    EXPECT_EQ(MemberNames(tavrik::WeaponData()),
              (std::vector<std::string>{"hammerNum", "hasUseHammer", "riseRedLineNum",
                                        "hasUseRiseRedLine", "gravityModelNum",
                                        "hasUseGravityModel", "hasUseForeKnow"}));
    EXPECT_EQ(
        MemberNames(tavrik::RedPointData()),
        (std::vector<std::string>{"isHaveSignIn", "isCanGiveManure", "isCanGetOnlineReward"}));
    EXPECT_EQ(MemberNames(tavrik::PlayerTimeData()),
              (std::vector<std::string>{"lastOnLineCountDown", "currentOnLineRewardID",
                                        "lastSignTime", "currentSignDay"}));
    EXPECT_EQ(MemberNames(tavrik::PlayerFruitData()), (std::vector<std::string>{"MyFruit"}));
    EXPECT_EQ(MemberNames(tavrik::UserData(1, "CurrentLevel", "1")),
              (std::vector<std::string>{"ID", "ParamsName", "InitValue"}));
    EXPECT_EQ(MemberNames(tavrik::FruitData(3, 2)),
              (std::vector<std::string>{"FruitId", "FruitNums"}));
}

TEST(PlayerRecordsTest, TypedValuesAreWrittenAsJsonOfTheirKind) {
    tavrik::GMUserData user;
    user.userDataList.emplace_back(9, "NickName", "Player");
    user.mGameMusic = true;
    // Five billion lies above 4294967295, the largest unsigned 32-bit number, so it arrives whole
    // only if it stays 64 bits wide from the field to the JSON.
    user.mGold = 5'000'000'000;
    user.mTreeExp = 40.0f;
    const nlohmann::ordered_json json = RecordJson::Write(user);
    EXPECT_EQ(json["userDataList"][0].dump(),
              R"({"ID":9,"ParamsName":"NickName","InitValue":"Player"})");
    EXPECT_TRUE(json["mGameMusic"].is_boolean());
    EXPECT_EQ(json["mGold"].get<std::int64_t>(), 5'000'000'000);
    EXPECT_TRUE(json["mTreeExp"].is_number());
    EXPECT_EQ(json["mTreeExp"].get<double>(), 40.0);
    // A text without a value is the empty text, never null.
    EXPECT_EQ(json["mLastOfflineTime"], "");
}

// Every field type survives writing and reading: a record with no field at its default reads
// back equal.
TEST(PlayerRecordsTest, EveryFieldRoundTrips) {
    tavrik::GMUserData user;
    // Numbers the fields so that integer and text fields differ by position: the second field gets
    // 2000 or a text starting with "text 2". A value read into the wrong one of them then breaks
    // the comparison.
    int n = 1;
    // Fields() gives a tuple of field descriptions; apply unpacks it and the comma fold calls the
    // inner lambda once per description, left to right. A new type without its own branch must be
    // castable from int.
    std::apply(
        [&](const auto&... field) {
            (
                [&](auto member) {
                    auto& value = user.*member;
                    using V = std::remove_reference_t<decltype(value)>;
                    if constexpr (std::is_same_v<V, bool>) {
                        value = true;
                    } else if constexpr (std::is_same_v<V, std::string>) {
                        // The quotes must be escaped in the JSON and the Chinese characters must
                        // survive as UTF-8.
                        value = "text " + std::to_string(n) + " \"quoted\" 中文";
                    } else if constexpr (std::is_same_v<V, std::vector<tavrik::UserData>>) {
                        value = {{1, "CurrentLevel", "4"}, {13, "HasMergeWatermelon", "True"}};
                    } else if constexpr (std::is_same_v<V, float>) {
                        value = 17.0f;
                    } else {
                        value = static_cast<V>(n * 1000);
                    }
                    ++n;
                }(field.member),
                ...);
        },
        tavrik::GMUserData::Fields());
    // Set after the loop, which would overwrite them. 9223372036854775807 needs more digits than a
    // double holds, so it would come back changed if the number passed through floating point.
    user.mGold = std::numeric_limits<std::int64_t>::max();
    user.mDiamond = std::numeric_limits<std::int32_t>::min();

    std::vector<std::string> damaged;
    const auto back = ReadText<tavrik::GMUserData>(RecordJson::Write(user).dump(), &damaged);
    EXPECT_TRUE(damaged.empty());
    EXPECT_EQ(back, user);

    tavrik::PlayerFruitData bag;
    bag.MyFruit = {{3, 2}, {101, -1}};
    EXPECT_EQ(ReadText<tavrik::PlayerFruitData>(RecordJson::Write(bag).dump()), bag);
}

// One row of the read table: the text, the whole record expected from it and the members reported
// as damaged, in order. The name becomes part of the test's name, so it must be unique and made of
// letters and digits.
struct ReadCase {
    const char* name;
    const char* text;
    tavrik::WeaponData expected;
    std::vector<std::string> damaged;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// ReadCase. Without it a failing case would be printed as raw bytes.
void PrintTo(const ReadCase& c, std::ostream* os) {
    *os << c.name;
}

// Takes both counts explicitly, so a table row shows the shake count it relies on: Weapon(2, 1) is
// two hammers and the one default shake.
tavrik::WeaponData Weapon(std::int32_t hammers, std::int32_t shakes) {
    tavrik::WeaponData weapon;
    weapon.hammerNum = hammers;
    weapon.gravityModelNum = shakes;
    return weapon;
}

class WeaponReadTest : public ::testing::TestWithParam<ReadCase> {};

TEST_P(WeaponReadTest, ReadsMembersForgivingly) {
    std::vector<std::string> damaged;
    const auto weapon = ReadText<tavrik::WeaponData>(GetParam().text, &damaged);
    EXPECT_EQ(weapon, GetParam().expected);
    EXPECT_EQ(damaged, GetParam().damaged);
}

// A refused member keeps its default while the others are still read. 4294967296 is 2 to the power
// 32 and would become 0 if cut to 32 bits; the default hammer count is 0 too, so only the damaged
// list tells a refusal from a silent wrap. A float counts when it is whole, as 5.0 is, but 1.5 is
// refused instead of rounded.
INSTANTIATE_TEST_SUITE_P(
    Cases, WeaponReadTest,
    ::testing::Values(
        // The constructor's one shake use stands in for a missing member.
        ReadCase{"MissingShakeIsOne", R"({"hammerNum":2})", Weapon(2, 1), {}},
        ReadCase{"StoredZeroShakeIsZero", R"({"gravityModelNum":0})", Weapon(0, 0), {}},
        ReadCase{
            "UnknownMembersIgnored", R"({"hammerNum":3,"coins":7,"x":{"y":1}})", Weapon(3, 1), {}},
        ReadCase{"WholeFloatAccepted", R"({"hammerNum":5.0})", Weapon(5, 1), {}},
        ReadCase{"TextForCountKeepsDefault",
                 R"({"hammerNum":"many","gravityModelNum":4})",
                 Weapon(0, 4),
                 {"hammerNum"}},
        ReadCase{"OutOfRangeKeepsDefault",
                 R"({"hammerNum":4294967296,"gravityModelNum":4})",
                 Weapon(0, 4),
                 {"hammerNum"}},
        // A count the game never lets fall below zero cannot be stored below zero either.
        ReadCase{"NegativeCountKeepsDefault",
                 R"({"hammerNum":-1,"gravityModelNum":-3})",
                 Weapon(0, 1),
                 {"hammerNum", "gravityModelNum"}},
        ReadCase{"FractionKeepsDefault", R"({"hammerNum":1.5})", Weapon(0, 1), {"hammerNum"}},
        ReadCase{
            "NumberForFlagKeepsDefault", R"({"hasUseHammer":1})", Weapon(0, 1), {"hasUseHammer"}}),
    [](const auto& testInfo) { return std::string(testInfo.param.name); });

// Damage is contained at the smallest piece. The element 7 is no object and is dropped whole,
// while the one with a bad ID keeps its ParamsName and gets ID 0. Null for a text counts as empty
// and is not reported.
TEST(PlayerRecordsTest, NullTextsAndBrokenListElementsAreMendedByMember) {
    std::vector<std::string> damaged;
    const auto user = ReadText<tavrik::GMUserData>(
        R"({"mName":null,"userDataList":[{"ID":3},7,{"ID":"x","ParamsName":"P"}],"mTreeExp":"9"})",
        &damaged);
    EXPECT_EQ(user.mName, "");
    ASSERT_EQ(user.userDataList.size(), 2u);
    EXPECT_EQ(user.userDataList[0], tavrik::UserData(3, "", ""));
    EXPECT_EQ(user.userDataList[1], tavrik::UserData(0, "P", ""));
    // The indexes count positions in the stored list, not in the result: the third element is
    // reported as [2] although it ends up at index 1.
    EXPECT_EQ(damaged,
              (std::vector<std::string>{"userDataList[1]", "userDataList[2].ID", "mTreeExp"}));
}

// The lower bound belongs to the field, not to its type: bestScore refuses -5, but mFeiLiaoCount
// and lastOnLineCountDown accept values below zero. One common bound for all numbers would lose
// values the game can store.
TEST(PlayerRecordsTest, NegativeScoresLevelsAndCountsKeepTheirDefaults) {
    std::vector<std::string> damaged;
    const auto user = ReadText<tavrik::GMUserData>(
        R"({"bestScore":-5,"sesameBestScore":40,"currentLevel":-1,"historyGameTimes":-2,)"
        R"("mergeWatermelonTimes":3,"mFeiLiaoCount":-100})",
        &damaged);
    EXPECT_EQ(user.bestScore, 0);
    EXPECT_EQ(user.sesameBestScore, 40);
    EXPECT_EQ(user.currentLevel, 0);
    EXPECT_EQ(user.historyGameTimes, 0);
    EXPECT_EQ(user.mergeWatermelonTimes, 3);
    // Spending can take the fertilizer below zero; what the game can write, it reads back.
    EXPECT_EQ(user.mFeiLiaoCount, -100);
    // The report follows the order of the fields, not of the text: currentLevel comes first
    // although bestScore stands before it in the JSON.
    EXPECT_EQ(damaged, (std::vector<std::string>{"currentLevel", "bestScore", "historyGameTimes"}));

    const auto time = ReadText<tavrik::PlayerTimeData>(
        R"({"lastOnLineCountDown":-4,"currentSignDay":-1,"currentOnLineRewardID":2})", &damaged);
    EXPECT_EQ(time.lastOnLineCountDown, -4) << "a ready reward counts on below zero";
    EXPECT_EQ(time.currentSignDay, 0);
    EXPECT_EQ(time.currentOnLineRewardID, 2);
    EXPECT_EQ(damaged, std::vector<std::string>{"currentSignDay"});
}

TEST(PlayerRecordsTest, CatalogueTextsFollowTheFieldKinds) {
    tavrik::GMUserData user;
    const auto* level = tavrik::UserParamCatalogue::Find(1);
    const auto* music = tavrik::UserParamCatalogue::Find(3);
    const auto* name = tavrik::UserParamCatalogue::Find(9);
    // The loop below dereferences these pointers, so a missing entry must end the test here.
    ASSERT_NE(level, nullptr);
    ASSERT_NE(music, nullptr);
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(tavrik::UserParamCatalogue::Find(0), nullptr);
    EXPECT_EQ(tavrik::UserParamCatalogue::Find(27), nullptr);

    struct Case {
        const tavrik::UserParam* param;
        const char* text;
        bool accepted;
        const char* valueText;  // the field afterwards, as entry text
    };
    // The rows share one user and depend on their order, since a refused text must leave the
    // previous value: "+7" sets 7, and the four bad texts after it still expect 7. Likewise "1"
    // for the flag expects the True set by "TrUe". Spaces around a number are ignored, but a text
    // field keeps them.
    const Case cases[] = {
        {level, "12", true, "12"},       {level, " -4 ", true, "-4"},
        {level, "+7", true, "7"},        {level, "1e3", false, "7"},
        {level, "", false, "7"},         {level, "99999999999", false, "7"},
        {level, "+-1", false, "7"},      {music, "TRUE", true, "True"},
        {music, "false", true, "False"}, {music, "TrUe", true, "True"},
        {music, "1", false, "True"},     {name, " Ann ", true, " Ann "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.param->paramsName) + " <- '" + c.text + "'");
        EXPECT_EQ(tavrik::UserParamCatalogue::ApplyInitValue(user, *c.param, c.text), c.accepted);
        EXPECT_EQ(tavrik::UserParamCatalogue::ValueText(user, *c.param), c.valueText);
    }
}

}  // namespace
