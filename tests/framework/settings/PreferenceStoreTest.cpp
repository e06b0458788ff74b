/*
 * Stores preferences in a database file and checks what is there after it is opened again. The
 * fixture's Reopen replaces both the database object and the store, so later reads cannot come
 * from the old objects' memory; changes are therefore committed before it. The last test adds a
 * SettingComponent on the same database to show that the two keep separate keys.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "SettingsTestSupport.h"
#include "framework/settings/PreferenceStore.h"
#include "framework/settings/SettingComponent.h"
#include "framework/settings/SettingsDatabase.h"

namespace {

using settings_test::TempDir;

class PreferenceFixture : public ::testing::Test {
protected:
    void SetUp() override { Reopen(); }

    void Reopen() {
        // The store was built on the database object, so it goes first. The declaration order of
        // the members gives the same order at destruction.
        m_Prefs.reset();
        m_Db.reset();
        m_Db = std::make_unique<fw::SettingsDatabase>(m_Dir.Db());
        m_Prefs = std::make_unique<fw::PreferenceStore>(*m_Db);
    }

    fw::PreferenceStore& P() { return *m_Prefs; }

    TempDir m_Dir;
    std::unique_ptr<fw::SettingsDatabase> m_Db;
    std::unique_ptr<fw::PreferenceStore> m_Prefs;
};

TEST_F(PreferenceFixture, ValuesRoundTripAndAbsentOrOtherTypesGiveTheDefault) {
    P().SetInt("FristOpen", 1);
    P().SetFloat("volume", 0.25f);
    P().SetString("ids", "1|2|3");
    ASSERT_TRUE(P().Commit());
    Reopen();

    EXPECT_EQ(P().GetInt("FristOpen", 0), 1);
    EXPECT_EQ(P().GetFloat("volume", 1.0f), 0.25f);
    EXPECT_EQ(P().GetString("ids", ""), "1|2|3");
    EXPECT_TRUE(P().HasKey("ids"));

    EXPECT_FALSE(P().HasKey("missing"));
    EXPECT_EQ(P().GetInt("missing", 7), 7);
    EXPECT_EQ(P().GetFloat("missing", 0.5f), 0.5f);
    EXPECT_EQ(P().GetString("missing", "d"), "d");
    EXPECT_EQ(P().GetInt("ids", -1), -1);
    EXPECT_EQ(P().GetString("FristOpen", "d"), "d");
    // An int is converted when read as a float, 1 to 1.0, whereas the two mismatches between
    // string and int above give the default.
    EXPECT_EQ(P().GetFloat("FristOpen", 0.0f), 1.0f);
}

TEST_F(PreferenceFixture, DeletionsAreCommittedLikeWrites) {
    P().SetInt("a", 1);
    P().SetInt("b", 2);
    ASSERT_TRUE(P().Commit());
    P().DeleteKey("a");
    // Deleting an absent key must not make the commit fail.
    P().DeleteKey("never");
    ASSERT_TRUE(P().Commit());
    Reopen();
    EXPECT_FALSE(P().HasKey("a"));
    EXPECT_EQ(P().GetInt("b"), 2);

    P().DeleteAll();
    // Written after DeleteAll but saved together with it, so the order of the two must be kept or
    // this value would be lost.
    P().SetString("c", "new");
    ASSERT_TRUE(P().Save());
    Reopen();
    EXPECT_FALSE(P().HasKey("b"));
    EXPECT_EQ(P().GetString("c"), "new");
}

TEST_F(PreferenceFixture, SharesTheFileButNotTheKeysWithTheSettings) {
    fw::SettingComponent settings(*m_Db);
    settings.SetInt("shared", 1);
    P().SetInt("shared", 2);
    ASSERT_TRUE(settings.Commit());
    ASSERT_TRUE(P().Commit());

    settings.RemoveAllSettings();
    ASSERT_TRUE(settings.Commit());
    EXPECT_EQ(P().GetInt("shared"), 2);

    // A second database object on the same file sees what was committed, not what the first
    // objects hold.
    fw::SettingsDatabase again(m_Dir.Db());
    fw::PreferenceStore prefs(again);
    fw::SettingComponent settingsAgain(again);
    EXPECT_EQ(prefs.GetInt("shared"), 2);
    EXPECT_FALSE(settingsAgain.HasSetting("shared"));
}

}  // namespace
