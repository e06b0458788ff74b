/*
 * Checks the two ways player data reaches the preference store: arrays joined into one text by
 * PlayerPrefsExtension, and whole objects derived from Data that are saved as JSON under their
 * name. The Data tests follow an object from its first Instance() call, which reads the stored
 * text and registers it with DataManager, through Save and Reset to the next read. The background
 * tests use a database file instead of an in-memory one, because a second connection must be able
 * to show what has been made durable. Singletons and the registry are reset around the tests,
 * since they outlive a single fixture.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "PlayerTestSupport.h"
#include "framework/app/App.h"
#include "game/player/Data.h"
#include "game/player/DataManager.h"
#include "game/player/GamePlayerData.h"
#include "game/player/PlayerPrefsExtension.h"
#include "support/TempDir.h"

namespace {

using tavrik::PlayerPrefsExtension;
using Ints = std::vector<std::int32_t>;
using Texts = std::vector<std::string>;

class PlayerPrefsTest : public playertest::PlayerFixture {};

TEST_F(PlayerPrefsTest, IntArraysAreBarJoinedTexts) {
    struct Case {
        Ints values;
        const char* text;
        bool stored;
    };
    // The limits of int32 must survive the round trip. The empty array is the odd case: the setter
    // returns false, yet the key is written with an empty text.
    const Case cases[] = {
        {{3, 0, 12}, "3|0|12", true},
        {{-7}, "-7", true},
        {{std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()},
         "-2147483648|2147483647",
         true},
        {{}, "", false},
    };
    // All cases reuse the key "k", so each one also proves that the old text is replaced. The
    // empty case comes last because the checks after the loop need its empty text.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(PlayerPrefsExtension::SetIntArray("k", c.values), c.stored);
        EXPECT_EQ(m_Preferences->GetString("k"), c.text);
        EXPECT_EQ(PlayerPrefsExtension::GetIntArray("k"), c.values);
    }
    // The key exists (with the empty text), so the defaults are not used.
    EXPECT_EQ(PlayerPrefsExtension::GetIntArray("k", 7, 3), Ints{});
    EXPECT_EQ(PlayerPrefsExtension::GetIntArrayDefaultInts("k", {1, 2}, 2), Ints{});
}

TEST_F(PlayerPrefsTest, AbsentIntArraysGiveTheDefaults) {
    EXPECT_EQ(PlayerPrefsExtension::GetIntArray("none"), Ints{});
    // The arguments after the key are the default value and how many times to repeat it; a
    // negative count gives an empty array, not an error.
    EXPECT_EQ(PlayerPrefsExtension::GetIntArray("none", 7, 3), (Ints{7, 7, 7}));
    EXPECT_EQ(PlayerPrefsExtension::GetIntArray("none", 7, -1), Ints{});
    // The last argument sets the length of the result: {4, 5, 6} is cut to two values, and {4} is
    // padded with zeros to three.
    EXPECT_EQ(PlayerPrefsExtension::GetIntArrayDefaultInts("none", {4, 5, 6}, 2), (Ints{4, 5}));
    EXPECT_EQ(PlayerPrefsExtension::GetIntArrayDefaultInts("none", {4}, 3), (Ints{4, 0, 0}));
}

TEST_F(PlayerPrefsTest, UnreadableIntPartsReadAsZeroInPlace) {
    // Three of the five parts are unreadable: a letter, an empty part and a number too large for
    // int32. Each keeps its place as 0, so the 6 stays at index 4, and each gives one warning.
    m_Preferences->SetString("k", "4|x||99999999999|6");
    fwtest::LogCapture log;
    EXPECT_EQ(PlayerPrefsExtension::GetIntArray("k"), (Ints{4, 0, 0, 0, 6}));
    EXPECT_EQ(log.CountContaining(fw::LogLevel::Warning, "is not an integer"), 3);
}

TEST_F(PlayerPrefsTest, TextArraysJoinBySeparator) {
    EXPECT_TRUE(PlayerPrefsExtension::SetStringArray("t", Texts{"a", "", "b c"}));
    // Newline is the separator when none is given, and the empty middle element shows up as two
    // newlines in a row.
    EXPECT_EQ(m_Preferences->GetString("t"), "a\n\nb c");
    EXPECT_EQ(PlayerPrefsExtension::GetStringArray("t"), (Texts{"a", "", "b c"}));
    // Reading with a different separator finds nothing to split on, so the whole text comes back
    // as one element.
    EXPECT_EQ(PlayerPrefsExtension::GetStringArray("t", ','), Texts{"a\n\nb c"});

    EXPECT_TRUE(PlayerPrefsExtension::SetStringArray("c", ',', Texts{"x", "y"}));
    EXPECT_EQ(m_Preferences->GetString("c"), "x,y");
    EXPECT_EQ(PlayerPrefsExtension::GetStringArray("c", ','), (Texts{"x", "y"}));

    // An empty array, or a text holding the separator, leaves the stored value alone.
    EXPECT_FALSE(PlayerPrefsExtension::SetStringArray("c", ',', Texts{}));
    fwtest::LogCapture log;
    // Joined, "1,5" and "2" would read back as three elements, so the write is refused with a
    // warning instead of storing a text that cannot be split correctly.
    EXPECT_FALSE(PlayerPrefsExtension::SetStringArray("c", ',', Texts{"1,5", "2"}));
    EXPECT_EQ(log.CountContaining(fw::LogLevel::Warning, "holds the separator"), 1);
    EXPECT_EQ(m_Preferences->GetString("c"), "x,y");

    EXPECT_EQ(PlayerPrefsExtension::GetStringArray("none"), Texts{});
    EXPECT_EQ(PlayerPrefsExtension::GetStringArray("none", "d", 2), (Texts{"d", "d"}));
    EXPECT_EQ(PlayerPrefsExtension::GetStringArray("none", ';', "d", 1), Texts{"d"});
    // A stored empty text differs from an absent key: it reads as an empty array and the default
    // is ignored.
    m_Preferences->SetString("e", "");
    EXPECT_EQ(PlayerPrefsExtension::GetStringArray("e", "d", 2), Texts{});
}

TEST_F(PlayerPrefsTest, WithoutAPreferenceStoreWritesFailAndReadsDefault) {
    // Only the registry entry is cleared; the fixture still owns the store, and TearDown resets
    // the registry anyway.
    tavrik::GameEntryBase::Preferences() = nullptr;
    fwtest::LogCapture log;
    EXPECT_FALSE(PlayerPrefsExtension::SetIntArray("k", {1}));
    EXPECT_FALSE(PlayerPrefsExtension::SetStringArray("k", Texts{"a"}));
    EXPECT_EQ(log.CountContaining(fw::LogLevel::Warning, "no preference store"), 2);
    EXPECT_EQ(PlayerPrefsExtension::GetIntArray("k", 2, 2), (Ints{2, 2}));
    EXPECT_EQ(PlayerPrefsExtension::GetStringArray("k"), Texts{});
}

// A self-saving record for the tests.
class TestProgress : public tavrik::Data<TestProgress> {
public:
// One list feeds both the member declarations and the record's field table, so a new field is
// added here once. The columns are type, member name, a second name and the initial value; the
// order is also the order of members in the saved JSON.
#define TEST_PROGRESS_FIELDS(X)          \
    X(std::int32_t, stars, Stars, 2)     \
    X(std::string, title, Title, "none") \
    X(std::vector<tavrik::FruitData>, seen, Seen, {})

    TEST_PROGRESS_FIELDS(TAVRIK_RECORD_MEMBER)
    TAVRIK_RECORD_FIELDS(TestProgress, TEST_PROGRESS_FIELDS)

    std::string name() const override {
        // This text is the preference key, and also the prefix of the key under which an
        // unreadable text is kept.
        return "TestProgress";
    }
};

class DataTest : public playertest::PlayerFixture {
protected:
    void SetUp() override {
        // The base class comes first because it registers the in-memory stores. The singletons are
        // then dropped so that no object from an earlier test remains.
        PlayerFixture::SetUp();
        TestProgress::Reset();
        tavrik::DataManager::Reset();
    }
    void TearDown() override {
        TestProgress::Reset();
        tavrik::DataManager::Reset();
        PlayerFixture::TearDown();
    }
};

TEST_F(DataTest, InstanceIsReadOnceRegisteredOnceAndSavedAsJson) {
    // Must be stored before the first Instance() call, since later calls return the same object
    // without reading again.
    m_Preferences->SetString("TestProgress", R"({"stars":5,"extra":true})");
    TestProgress& progress = TestProgress::Instance();
    EXPECT_EQ(progress.stars, 5);
    EXPECT_EQ(progress.title, "none");  // missing member: the constructor's value
    EXPECT_EQ(&TestProgress::Instance(), &progress);
    EXPECT_EQ(tavrik::DataManager::Instance().datas(), std::vector<tavrik::IData*>{&progress});

    progress.title = "gardener";
    progress.seen = {{11, 1}};
    progress.Save();
    // The text is rebuilt from the declared fields, so the unknown "extra" member that was read is
    // gone after a save.
    EXPECT_EQ(m_Preferences->GetString("TestProgress"),
              R"({"stars":5,"title":"gardener","seen":[{"FruitId":11,"FruitNums":1}]})");

    // Reset forgets it; the next use reads what was saved.
    TestProgress::Reset();
    EXPECT_TRUE(tavrik::DataManager::Instance().datas().empty());
    EXPECT_EQ(TestProgress::Instance().title, "gardener");
    EXPECT_EQ(tavrik::DataManager::Instance().datas().size(), 1u);
}

TEST_F(DataTest, EmptyOrUnreadableTextGivesANewObjectAndKeepsTheText) {
    EXPECT_EQ(TestProgress::Instance().stars, 2);
    TestProgress::Reset();
    m_Preferences->SetString("TestProgress", "{\"stars\":");
    fwtest::LogCapture log;
    EXPECT_EQ(TestProgress::Instance().stars, 2);
    // The suffix is the fixture's fixed wall clock, 2026-12-23 01:15:00. The broken text is kept
    // under this key, so a later save of the new object cannot destroy it.
    EXPECT_EQ(m_Preferences->GetString("TestProgress.corrupt.20261223-011500"), "{\"stars\":");
    EXPECT_EQ(log.CountContaining(fw::LogLevel::Warning, "'TestProgress' cannot be fully read"), 1);
}

// The background flush, seen from a second connection to the same database file: only what it
// made durable is visible there.
class BackgroundFlushTest : public ::testing::Test {
protected:
    void SetUp() override {
        tavrik::GameEntryBase::Init();
        TestProgress::Reset();
        tavrik::DataManager::Reset();
        tavrik::GameEntryBase::Setting() = &m_Setting;
        tavrik::GameEntryBase::Preferences() = &m_Preferences;
    }
    void TearDown() override {
        TestProgress::Reset();
        tavrik::DataManager::Reset();
        tavrik::GameEntryBase::Init();
    }
    // What another process would read now.
    std::string DurableSetting(const char* key) {
        // The connection lives only for this call, so each check reads the file afresh and sees
        // nothing that m_Db has not yet committed.
        fw::SettingsDatabase other(m_File);
        return fw::SettingComponent(other).GetString(key, "(absent)");
    }
    std::string DurablePreference(const char* key) {
        fw::SettingsDatabase other(m_File);
        return fw::PreferenceStore(other).GetString(key, "(absent)");
    }

    // The declaration order matters: the path needs the directory, the database needs the path,
    // and the two stores need the database. Destruction runs in reverse, so the connection closes
    // before the directory object goes.
    fwtest::TempDir m_Dir;
    std::filesystem::path m_File = m_Dir.Path() / "fruvia.db";
    fw::SettingsDatabase m_Db{m_File};
    fw::SettingComponent m_Setting{m_Db};
    fw::PreferenceStore m_Preferences{m_Db};
};

TEST_F(BackgroundFlushTest, WithNoDataObjectsOnlyTheStoresAreFlushed) {
    m_Setting.SetString("Setting.MusicMuted", "yes");
    // The first connection has the value but has not committed it, which is what makes the later
    // "yes" proof of the flush.
    EXPECT_EQ(DurableSetting("Setting.MusicMuted"), "(absent)");
    tavrik::GamePlayerData::OnApplicationPause(false);  // coming back does nothing
    EXPECT_EQ(DurableSetting("Setting.MusicMuted"), "(absent)");
    tavrik::GamePlayerData::OnApplicationPause(true);
    EXPECT_EQ(DurableSetting("Setting.MusicMuted"), "yes");
    // The flush must not create data objects of its own accord; TestProgress was never used here,
    // so nothing is saved for it.
    EXPECT_FALSE(m_Preferences.HasKey("TestProgress"));
}

TEST_F(BackgroundFlushTest, AppGoingToTheBackgroundSavesDataObjectsThenFlushes) {
    fw::AppOptions options;
    options.headless = true;
    options.dataDir = m_Dir.Path().string();
    options.assetDir = m_Dir.Path().string();
    fw::App app(options);
    app.Init();
    tavrik::GamePlayerData flush(app);

    // Without a Save() call the 9 exists only in the object, so finding it in the file proves that
    // the objects are saved before the stores are flushed.
    TestProgress::Instance().stars = 9;  // changed, not saved
    app.SimulateBackground(true);
    EXPECT_EQ(DurablePreference("TestProgress"), R"({"stars":9,"title":"none","seen":[]})");
}

}  // namespace
