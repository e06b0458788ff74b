/*
 * Validates the tables the game ships, in their text sources and in the compiled asset tree. The
 * first tests go through the GMDataRowTypes catalogue and check that text, binary and dump carry
 * the same rows. The ShippedTables fixture then loads all sources once into a shared component,
 * and its tests state what the content must satisfy, such as weights that add up to one and rows
 * for fixed ids. The last test loads the compiled files by name, with the table and event
 * components updated in turn.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "ConfigTestSupport.h"
#include "framework/data/DataTable.h"
#include "framework/data/DataTableComponent.h"
#include "framework/event/EventComponent.h"
#include "game/config/DataTableExtension.h"
#include "game/config/GMAwardInfo.h"
#include "game/config/GMBlockInfo.h"
#include "game/config/GMCharacterInfo.h"
#include "game/config/GMDataRowTypes.h"
#include "game/config/GMEntityInfo.h"
#include "game/config/GMFashionInfo.h"
#include "game/config/GMFruitInfo.h"
#include "game/config/GMLevelInfo.h"
#include "game/config/GMLevelInfo1.h"
#include "game/config/GMMatchInfo.h"
#include "game/config/GMMusicInfo.h"
#include "game/config/GMNameInfo.h"
#include "game/config/GMOnLineRewardInfo.h"
#include "game/config/GMPhotoInfo.h"
#include "game/config/GMQXAdvertisingInfo.h"
#include "game/config/GMQXDictionaryInfo.h"
#include "game/config/GMQXEffectInfo.h"
#include "game/config/GMQXStatisticsInfo.h"
#include "game/config/GMRankInfo.h"
#include "game/config/GMRewardInfo.h"
#include "game/config/GMSigninRewardInfo.h"
#include "game/config/GMSkillInfo.h"
#include "game/config/GMSoundInfo.h"
#include "game/config/GMTreeInfo.h"
#include "game/config/GMUIFormInfo.h"
#include "game/config/GMUISoundInfo.h"
#include "game/config/GMUserInfo.h"
#include "game/config/GMWeaponInfo.h"

namespace {

namespace fs = std::filesystem;
using tavrik::GMDataRowTypes;

// The preload order of the 27 tables.
const std::vector<std::string> kTableNames = {
    "AwardInfo",        "BlockInfo",    "CharacterInfo",    "EntityInfo",
    "FashionInfo",      "FruitInfo",    "LevelInfo",        "LevelInfo1",
    "MatchInfo",        "MusicInfo",    "NameInfo",         "OnLineRewardInfo",
    "PhotoInfo",        "RankInfo",     "RewardInfo",       "SigninRewardInfo",
    "SkillInfo",        "SoundInfo",    "TreeInfo",         "UIFormInfo",
    "UISoundInfo",      "UserInfo",     "WeaponInfo",       "QXAdvertisingInfo",
    "QXDictionaryInfo", "QXEffectInfo", "QXStatisticsInfo",
};

TEST(TableContent, EveryRowTypeHasItsSourceFileAndNoFileLacksARowType) {
    std::vector<std::string> catalogue;
    for (const auto& type : GMDataRowTypes::All()) {
        catalogue.emplace_back(type.TableName);
    }
    // Compares whole sequences, so a row type added to the catalogue in another position fails as
    // well as a missing one.
    EXPECT_EQ(catalogue, kTableNames);
    std::set<std::string> files;
    for (const auto& entry : fs::directory_iterator(configtest::TableSourceDir())) {
        files.insert(entry.path().stem().string());
        EXPECT_EQ(entry.path().extension(), ".txt") << entry.path();
    }
    // A directory is listed in no particular order, so the files are compared as sets. A stray
    // file in the folder fails here too, as does a source without a row type.
    EXPECT_EQ(files, std::set<std::string>(kTableNames.begin(), kTableNames.end()));
}

// Text -> binary -> rows gives the rows the text gives, and the dump reads back the same, for every
// table the game ships.
TEST(TableContent, EveryTableSurvivesTextToBinaryToRows) {
    for (const auto& type : GMDataRowTypes::All()) {
        SCOPED_TRACE(std::string(type.TableName));
        const fs::path source =
            configtest::TableSourceDir() / (std::string(type.TableName) + ".txt");
        const std::string text = configtest::ReadFile(source);

        fw::DataTableComponent tables;
        // The component is new in every round, and registering the type lets the three tables
        // below be created from its name alone.
        type.Register(tables);
        // Three variants of one row type stand side by side, one for each way the rows arrive.
        auto& fromText = tables.CreateDataTable(type.RowTypeName, "text");
        auto& fromBinary = tables.CreateDataTable(type.RowTypeName, "binary");
        auto& fromDump = tables.CreateDataTable(type.RowTypeName, "dump");
        ASSERT_NO_THROW(fromText.ParseText(text, source.string()));
        std::vector<std::uint8_t> bytes;
        ASSERT_NO_THROW(bytes = type.Compile(text, source.string()));
        ASSERT_NO_THROW(fromBinary.ParseBinary(bytes, "compiled"));
        std::string dump;
        // The dump is made from the compiled bytes, not from the source text, so it can hold only
        // what the binary form kept.
        ASSERT_NO_THROW(dump = type.Dump(bytes, "compiled"));
        ASSERT_NO_THROW(fromDump.ParseText(dump, "dump"));

        // An empty table would pass the count comparisons below without showing anything.
        EXPECT_GT(fromText.Count(), 0u);
        EXPECT_EQ(fromBinary.Count(), fromText.Count());
        EXPECT_EQ(fromDump.Count(), fromText.Count());
        // The dump of the binary is the table's canonical text: compiling it gives the same bytes.
        EXPECT_EQ(type.Compile(dump, "dump"), bytes);
    }
}

// Rows read from the compiled binary equal the rows read from the text, field by field (compared
// through their JSON, which lists every field by name), for every table the game ships.
template <typename... Rows>
struct RowTypeList {};

// Checks one catalogue entry against the row class it is supposed to stand for, then compares the
// rows. A failed ASSERT leaves only this function, so the remaining row types are still compared.
template <typename Row>
void CompareTextAndBinaryRows(const tavrik::GMDataRowType& type) {
    SCOPED_TRACE(std::string(type.TableName));
    // The catalogue entry creates tables of exactly this row type.
    fw::DataTableComponent component;
    type.Register(component);
    component.CreateDataTable(type.RowTypeName);
    // The table was created through the entry's name but is asked for by class. If the entry
    // belongs to another class, the lookup gives null and the mismatch shows here.
    ASSERT_NE(component.GetDataTable<Row>(), nullptr);

    const std::string text =
        configtest::ReadFile(configtest::TableSourceDir() / (std::string(type.TableName) + ".txt"));
    // These tables stand alone, typed by Row, so the rows can be read directly without a
    // component.
    fw::DataTable<Row> fromText{std::string(type.RowTypeName)};
    fw::DataTable<Row> fromBinary{std::string(type.RowTypeName)};
    fromText.ParseText(text, "text");
    fromBinary.ParseBinary(type.Compile(text, "text"), "binary");
    // Must hold before the loop, which uses one index for both tables.
    ASSERT_EQ(fromBinary.Count(), fromText.Count());
    for (std::size_t i = 0; i < fromText.Count(); ++i) {
        // Rows are matched by position, so the binary form has to keep the order of the text as
        // well as the values.
        EXPECT_EQ(fromBinary.GetAllDataRows()[i].Serialization(),
                  fromText.GetAllDataRows()[i].Serialization());
    }
}

// Pairs the Nth row type with the Nth catalogue entry. The comma fold runs from left to right, so
// index++ goes up in step with the list, and the list must not be longer than the catalogue.
template <typename... Rows>
void CompareAll(RowTypeList<Rows...>) {
    const auto all = GMDataRowTypes::All();
    std::size_t index = 0;
    (CompareTextAndBinaryRows<Rows>(all[index++]), ...);
}

TEST(TableContent, BinaryRowsEqualTextRowsFieldByField) {
    // In catalogue order, so each row type meets its own catalogue entry.
    CompareAll(
        RowTypeList<
            tavrik::GMAwardInfo, tavrik::GMBlockInfo, tavrik::GMCharacterInfo, tavrik::GMEntityInfo,
            tavrik::GMFashionInfo, tavrik::GMFruitInfo, tavrik::GMLevelInfo, tavrik::GMLevelInfo1,
            tavrik::GMMatchInfo, tavrik::GMMusicInfo, tavrik::GMNameInfo,
            tavrik::GMOnLineRewardInfo, tavrik::GMPhotoInfo, tavrik::GMRankInfo,
            tavrik::GMRewardInfo, tavrik::GMSigninRewardInfo, tavrik::GMSkillInfo,
            tavrik::GMSoundInfo, tavrik::GMTreeInfo, tavrik::GMUIFormInfo, tavrik::GMUISoundInfo,
            tavrik::GMUserInfo, tavrik::GMWeaponInfo, tavrik::GMQXAdvertisingInfo,
            tavrik::GMQXDictionaryInfo, tavrik::GMQXEffectInfo, tavrik::GMQXStatisticsInfo>{});
}

// Loads every table of the source tree into one component, the way the game holds them.
class ShippedTables : public ::testing::Test {
protected:
    // Runs once for all tests of the fixture, which only read the tables. There is no event
    // component, so no notices are sent, and the resolver passes the full source path through
    // unchanged.
    static void SetUpTestSuite() {
        s_Tables = new fw::DataTableComponent(fw::DataTableComponentDef{
            nullptr, [](std::string_view name) { return fs::path(std::string(name)); }});
        for (const std::string& name : kTableNames) {
            tavrik::DataTableExtension::LoadDataTable(
                *s_Tables, name, (configtest::TableSourceDir() / (name + ".txt")).string());
        }
        // Carries out the loads queued above; before this the tables hold no rows. A load that
        // fails here surfaces later, when a test misses the table or its rows.
        s_Tables->Update();
    }
    static void TearDownTestSuite() {
        // The tables belong to the suite, so references obtained from Table() are valid only until
        // this point.
        delete s_Tables;
        s_Tables = nullptr;
    }
    // Gives the unnamed table of a row type. It throws when there is none, because an ASSERT
    // cannot be used in a function that returns a value; the exception fails the calling test.
    template <typename Row>
    static const fw::DataTable<Row>& Table() {
        const auto* table = s_Tables->GetDataTable<Row>();
        if (table == nullptr) {
            throw std::runtime_error("table not loaded");
        }
        return *table;
    }
    static fw::DataTableComponent* s_Tables;
};
fw::DataTableComponent* ShippedTables::s_Tables = nullptr;

TEST_F(ShippedTables, FruitsOfBothModesDrawOnlyTheFirstFiveKindsWithWeightsAddingToOne) {
    const auto& fruits = Table<tavrik::GMFruitInfo>();
    // The kinds of the two modes have the ids 1 to 11 and 101 to 111.
    for (int base : {0, 100}) {
        float sum = 0.f;
        // Higher than any weight can be when they add up to 1, so the first kind passes the
        // falling-weight check.
        float previousWeight = 2.f;
        for (int k = 1; k <= 11; ++k) {
            const auto* row = fruits.GetDataRow(base + k);
            ASSERT_NE(row, nullptr) << base + k;
            EXPECT_GT(row->Mass(), 0.f);
            EXPECT_GE(row->Drag(), 0.f);
            // Kinds 6 to 11 must have a weight of exactly 0. They stay in the sum all the same, so
            // a weight given to one of them by mistake would break both checks.
            if (k <= 5) {
                EXPECT_GT(row->Probability(), 0.f) << base + k;
                EXPECT_LT(row->Probability(), previousWeight) << "weights fall with the kind";
                previousWeight = row->Probability();
            } else {
                EXPECT_EQ(row->Probability(), 0.f) << base + k;
            }
            sum += row->Probability();
        }
        // Exactly 1, so a draw of r = 1 always reaches a row.
        EXPECT_EQ(sum, 1.f) << "mode base " << base;
    }
    // Masses grow with the size: along the chain in the watermelon mode, against it in the
    // sesame mode, whose kinds shrink towards the sesame.
    for (int k = 1; k < 11; ++k) {
        // k stops at 10 because each step looks at the next kind: ids 10 and 11 are the last pair
        // in the first mode, 110 and 111 in the second.
        EXPECT_LT(fruits.GetDataRow(k)->Mass(), fruits.GetDataRow(k + 1)->Mass());
        EXPECT_GT(fruits.GetDataRow(100 + k)->Mass(), fruits.GetDataRow(101 + k)->Mass());
    }
    // Two modes of eleven kinds, so no row exists outside the ids checked above.
    EXPECT_EQ(fruits.Count(), 22u);
}

TEST_F(ShippedTables, TreeHasTwentyLevelsWhoseNeedsGrow) {
    const auto& tree = Table<tavrik::GMTreeInfo>();
    EXPECT_EQ(tree.Count(), 20u);
    for (int level = 1; level <= 20; ++level) {
        const auto* row = tree.GetDataRow(level);
        // Ends the test at the first gap, so the look back at level - 1 below always finds a row.
        ASSERT_NE(row, nullptr) << level;
        EXPECT_FALSE(row->TreeName().empty());
        if (level > 1) {
            // Strictly greater: two neighbouring levels with the same need would fail.
            EXPECT_GT(row->FeiLiaoCount(), tree.GetDataRow(level - 1)->FeiLiaoCount());
        }
    }
}

TEST_F(ShippedTables, RankThresholdsRiseAndEveryScoreFindsARow) {
    const auto rows = Table<tavrik::GMRankInfo>().GetAllDataRows();
    ASSERT_FALSE(rows.empty());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        // The lowest and highest rank of a row may be equal, while the scores of neighbouring
        // rows, checked below, must differ.
        EXPECT_LE(rows[i].WatermelonMinRank(), rows[i].WatermelonMaxRank());
        EXPECT_LE(rows[i].SesameMinRank(), rows[i].SesameMaxRank());
        EXPECT_LE(rows[i].WatermelonMaxRank(), 100);
        if (i > 0) {
            // Scores have to rise strictly in file order, in both modes, so the table cannot be
            // sorted by anything else.
            EXPECT_GT(rows[i].WatermelonScore(), rows[i - 1].WatermelonScore());
            EXPECT_GT(rows[i].SesameScore(), rows[i - 1].SesameScore());
        }
    }
    // Since the scores rise, the last row has the highest one, and it has to reach at least
    // 100000.
    EXPECT_GE(rows[rows.size() - 1].WatermelonScore(), 100000);
}

TEST_F(ShippedTables, SignInHasSevenDaysWithMatchingKindAndAmountLists) {
    const auto rows = Table<tavrik::GMSigninRewardInfo>().GetAllDataRows();
    ASSERT_EQ(rows.size(), 7u);
    // Counts the items of a list separated by '|': "1|2" has one separator and two parts. A text
    // without a separator, even an empty one, counts as one part.
    auto parts = [](const std::string& s) { return std::count(s.begin(), s.end(), '|') + 1; };
    for (const auto& row : rows) {
        // Kinds and amounts belong together by position, so the two lists of a day must be equally
        // long.
        EXPECT_EQ(parts(row.RewardType()), parts(row.RewardNum())) << row.Id();
    }
}

TEST_F(ShippedTables, OnlineRewardsRunFromIdZero) {
    const auto& table = Table<tavrik::GMOnLineRewardInfo>();
    ASSERT_GE(table.Count(), 4u);
    // Ids start at 0 here, unlike the tree levels or the photos, which start at 1.
    for (int id = 0; id < 4; ++id) {
        ASSERT_NE(table.GetDataRow(id), nullptr) << id;
        EXPECT_GT(table.GetDataRow(id)->RewardNum(), 0);
    }
}

TEST_F(ShippedTables, EveryIdTheGameAsksForHasARow) {
    const auto& forms = Table<tavrik::GMUIFormInfo>();
    const std::vector<std::pair<int, std::string>> formsWithClasses = {
        {100, "GameForm"},       {102, "LoseForm"},         {104, "GrowFruitForm"},
        {105, "CommentForm"},    {106, "SavePhotoForm"},    {107, "FruitItem"},
        {108, "PrivacyForm"},    {114, "SettingForm"},      {115, "HintForm"},
        {116, "UserProtoForm"},  {117, "GardenGuideForm"},  {121, "GardenForm"},
        {122, "GardenSignForm"}, {125, "RebornForm"},       {130, "GardenRewardBoxForm"},
        {131, "ForeknowForm"},   {132, "GravityModelForm"}, {133, "HomeForm"},
        {1000, "GMForm"}};
    for (const auto& [id, name] : formsWithClasses) {
        const auto* row = forms.GetDataRow(id);
        ASSERT_NE(row, nullptr) << name;
        EXPECT_EQ(row->AssetName(), name);
        EXPECT_FALSE(row->UIGroupName().empty());
    }
    // Every listed id was found above, so equal counts mean that the table has no other rows. A
    // new form therefore needs an entry in this list too.
    EXPECT_EQ(forms.Count(), formsWithClasses.size()) << "forms without a class have no row";
    EXPECT_TRUE(forms.GetDataRow(107)->AllowMultiInstance()) << "one fruit-bag entry per fruit";

    for (int id = 100; id <= 113; ++id) {
        EXPECT_NE(Table<tavrik::GMSoundInfo>().GetDataRow(id), nullptr) << "sound " << id;
    }
    for (int id : {1, 10, 11}) {
        EXPECT_NE(Table<tavrik::GMUISoundInfo>().GetDataRow(id), nullptr) << "UI sound " << id;
    }
    for (int id : {1000, 1001}) {
        EXPECT_NE(Table<tavrik::GMMusicInfo>().GetDataRow(id), nullptr) << "music " << id;
    }
    const auto& entities = Table<tavrik::GMEntityInfo>();
    for (int id : {1001, 1002}) {
        EXPECT_NE(entities.GetDataRow(id), nullptr) << "level " << id;
    }
    for (int base : {0, 100}) {
        for (int k = 1; k <= 11; ++k) {
            const auto* fruit = entities.GetDataRow(base + k);
            ASSERT_NE(fruit, nullptr) << base + k;
            EXPECT_EQ(fruit->AssetName(), "Fruit_" + std::to_string(base + k));
            // A fruit's effect has the fruit's id plus 2000: fruit 3 uses 2003 and fruit 103 uses
            // 2103. All of these share one asset name, while each fruit has an asset of its own.
            ASSERT_NE(entities.GetDataRow(2000 + base + k), nullptr)
                << "effect " << 2000 + base + k;
            EXPECT_EQ(entities.GetDataRow(2000 + base + k)->AssetName(), "MergeEffect");
        }
    }
    for (int id = 1; id <= 10; ++id) {
        EXPECT_NE(Table<tavrik::GMPhotoInfo>().GetDataRow(id), nullptr) << "photo " << id;
    }
    // The photos end at 10, so an added row has to be matched here.
    EXPECT_EQ(Table<tavrik::GMPhotoInfo>().GetDataRow(11), nullptr);
    for (int id = 1; id <= 26; ++id) {
        EXPECT_NE(Table<tavrik::GMUserInfo>().GetDataRow(id), nullptr) << "user parameter " << id;
    }
}

// The tables the build compiled into the runtime asset tree load the way the preload phase loads
// them: by name, from the binary form, each with its success notice.
TEST(TableContent, CompiledAssetTreeLoadsAllTwentySevenTables) {
    fw::EventComponent events;
    std::vector<std::string> loaded;
    std::vector<std::string> failed;
    fw::DataTableComponent tables{fw::DataTableComponentDef{
        &events, [](std::string_view logical) {
            // Cuts the seven characters of "Assets/", so "Assets/GameMain/..." becomes
            // "GameMain/..." below the asset directory. The logical name must be at least that
            // long, or substr throws.
            return fs::path(FRUVIA_ASSET_DIR) / std::string(logical.substr(7));  // "Assets/"
        }}};
    for (const std::string& name : kTableNames) {
        tavrik::DataTableExtension::LoadDataTable(
            tables, name, "Assets/GameMain/GMResources/DataTables/Bytes/" + name + ".bytes", name);
    }
    // A local struct cannot use the variables of the function around it, so it carries pointers to
    // both lists.
    struct Sink {
        std::vector<std::string>* loaded;
        std::vector<std::string>* failed;
        void OnSuccess(fw::EventSender, const fw::LoadDataTableSuccessEventArgs& e) {
            loaded->push_back(e.DataTableName);
        }
        void OnFailure(fw::EventSender, const fw::LoadDataTableFailureEventArgs& e) {
            failed->push_back(e.ErrorMessage);
        }
    } sink{&loaded, &failed};
    // Subscribing after the load calls is early enough, because they only queue the work and no
    // notice arises before tables.Update().
    events.Subscribe(fw::LoadDataTableSuccessEventArgs::EventId(), &sink, &Sink::OnSuccess);
    events.Subscribe(fw::LoadDataTableFailureEventArgs::EventId(), &sink, &Sink::OnFailure);
    tables.Update();
    events.Update();
    // Comparing the whole list, not just its size, prints the error messages when a load fails.
    EXPECT_EQ(failed, std::vector<std::string>{});
    // The notices must arrive in the order of the requests, once for each table.
    EXPECT_EQ(loaded, kTableNames);
}

}  // namespace
