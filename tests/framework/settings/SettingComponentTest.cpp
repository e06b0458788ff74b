/*
 * Checks the settings store against a real SQLite file in a temporary folder. Typed setters change
 * values held in memory, Commit writes the pending changes in one transaction, and Reopen replaces
 * store and database so that the next reads must come from the file. Several tests therefore
 * assert the same value twice, before and after reopening. Others use a second SQLite connection
 * or a commit hook to see what the store does to the file, and a log capture to count its
 * warnings.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "SettingsTestSupport.h"
#include "framework/settings/SettingComponent.h"
#include "framework/settings/SettingsDatabase.h"

namespace {

using settings_test::LogCapture;
using settings_test::TempDir;

struct Record {
    int level = 0;
    std::string name;
    std::vector<int> catalogue;
    bool operator==(const Record&) const = default;
};
// Generates to_json and from_json, which the JSON library finds by argument-dependent lookup, so
// this has to stand in the namespace of Record. Reading needs all three fields: a missing one
// throws.
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE(Record, level, name, catalogue)

// One database and settings store on a temp file that a test can close and reopen.
class SettingsFixture : public ::testing::Test {
protected:
    void SetUp() override { Reopen(); }

    // The store goes first because it refers to the database and still commits in its destructor.
    // Both are reset before anything new is built; plain assignment would open the new database
    // while the old one was still open on the same path.
    void Reopen() {
        m_Settings.reset();
        m_Db.reset();
        m_Db = std::make_unique<fw::SettingsDatabase>(m_Dir.Db());
        m_Settings = std::make_unique<fw::SettingComponent>(*m_Db);
    }
    fw::SettingComponent& S() { return *m_Settings; }

    // Members are destroyed in reverse order: store, database, folder. The store's last commit so
    // still finds an open database and an existing folder.
    TempDir m_Dir;
    std::unique_ptr<fw::SettingsDatabase> m_Db;
    std::unique_ptr<fw::SettingComponent> m_Settings;
};

// Writing and checking are separate so that the same check can run right after the write and again
// after reopening.
struct TypedCase {
    const char* label;
    std::function<void(fw::SettingComponent&)> set;
    std::function<void(const fw::SettingComponent&)> check;
};

TEST_F(SettingsFixture, TypedValuesRoundTripThroughMemoryAndTheFile) {
    // The length is given because construction from a plain C string would stop at the NUL and
    // hold just "a".
    const std::string withNul("a\0b", 3);
    const std::vector<TypedCase> cases = {
        {"bool true", [](auto& s) { s.SetBool("Setting.MusicMuted", true); },
         [](const auto& s) { EXPECT_TRUE(s.GetBool("Setting.MusicMuted", false)); }},
        {"bool false over default true", [](auto& s) { s.SetBool("Setting.SoundMuted", false); },
         [](const auto& s) { EXPECT_FALSE(s.GetBool("Setting.SoundMuted", true)); }},
        {"int max", [](auto& s) { s.SetInt("max", std::numeric_limits<int>::max()); },
         [](const auto& s) { EXPECT_EQ(s.GetInt("max", 1), std::numeric_limits<int>::max()); }},
        {"int min", [](auto& s) { s.SetInt("min", std::numeric_limits<int>::min()); },
         [](const auto& s) { EXPECT_EQ(s.GetInt("min", 1), std::numeric_limits<int>::min()); }},
        {"float", [](auto& s) { s.SetFloat("Setting.MusicVolume", 0.7f); },
         [](const auto& s) { EXPECT_EQ(s.GetFloat("Setting.MusicVolume", 1.0f), 0.7f); }},
        {"float negative zero", [](auto& s) { s.SetFloat("nz", -0.0f); },
         [](const auto& s) { EXPECT_TRUE(std::signbit(s.GetFloat("nz", 1.0f))); }},
        {"float infinity",
         [](auto& s) { s.SetFloat("inf", std::numeric_limits<float>::infinity()); },
         [](const auto& s) { EXPECT_TRUE(std::isinf(s.GetFloat("inf", 0.0f))); }},
        {"string utf-8", [](auto& s) { s.SetString("Setting.Language", "한국어 中文"); },
         [](const auto& s) { EXPECT_EQ(s.GetString("Setting.Language", "x"), "한국어 中文"); }},
        {"empty string over default", [](auto& s) { s.SetString("empty", ""); },
         [](const auto& s) {
             // The default "x" tells a stored empty string from an absent key, which would read as
             // "x".
             EXPECT_TRUE(s.HasSetting("empty"));
             EXPECT_EQ(s.GetString("empty", "x"), "");
         }},
        {"string with NUL byte", [&](auto& s) { s.SetString("nul", withNul); },
         [&](const auto& s) { EXPECT_EQ(s.GetString("nul"), withNul); }},
        {"key that looks like SQL", [](auto& s) { s.SetInt("x'); DROP TABLE settings; --", 5); },
         [](const auto& s) { EXPECT_EQ(s.GetInt("x'); DROP TABLE settings; --"), 5); }},
        {"overwrite changes type",
         [](auto& s) {
             // A key holds one value of one type: the text replaces the int 3 instead of standing
             // beside it.
             s.SetInt("t", 3);
             s.SetString("t", "three");
         },
         [](const auto& s) { EXPECT_EQ(s.GetString("t"), "three"); }},
    };
    // The cases use distinct keys, so no case overwrites another and all of them reach the commit
    // together.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        c.set(S());
        c.check(S());
    }
    ASSERT_TRUE(S().Commit());
    Reopen();
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.label) + " after reopening");
        c.check(S());
    }
}

// The defaults for mismatched reads are mostly picked to expose a conversion: "7" read as an int
// must give -1, where parsing would give 7, and 2.5 must give -1, where truncating would give 2.
TEST_F(SettingsFixture, AbsentKeysAndOtherTypesReadAsTheDefault) {
    S().SetString("text", "7");
    S().SetInt("number", 7);
    S().SetFloat("real", 2.5f);
    S().SetBool("flag", true);

    EXPECT_EQ(S().GetInt("missing", 42), 42);
    EXPECT_EQ(S().GetFloat("missing", 0.7f), 0.7f);
    EXPECT_TRUE(S().GetBool("missing", true));
    EXPECT_EQ(S().GetString("missing", "dflt"), "dflt");
    EXPECT_FALSE(S().GetObjectJson("missing"));

    EXPECT_EQ(S().GetInt("text", -1), -1) << "a text is never parsed as a number";
    EXPECT_EQ(S().GetString("number", "d"), "d");
    EXPECT_EQ(S().GetInt("real", -1), -1) << "a float is never truncated to an int";
    EXPECT_TRUE(S().GetBool("real", true));
    EXPECT_EQ(S().GetFloat("number", 0.0f), 7.0f) << "an int widens to a float";
    // A stored true can be read as an int: 1 comes back, not the default 0.
    EXPECT_EQ(S().GetInt("flag", 0), 1);
}

TEST_F(SettingsFixture, ObjectsRoundTripAsJson) {
    const Record record{3, "Player", {1, 2, 26}};
    S().SetObject("UsetData", record);
    EXPECT_EQ(S().GetObject<Record>("UsetData"), record);
    ASSERT_TRUE(S().Commit());
    Reopen();
    EXPECT_EQ(S().GetObject<Record>("UsetData"), record);
    // Both sides are parsed so that key order and spacing in the stored text do not matter.
    EXPECT_EQ(nlohmann::json::parse(*S().GetObjectJson("UsetData")),
              nlohmann::json::parse(R"({"level":3,"name":"Player","catalogue":[1,2,26]})"));
    EXPECT_FALSE(S().GetObject<Record>("WeaponData"));

    // The space after the colon is the point: parsing and writing the text out again in compact
    // form would drop it.
    S().SetObjectJson("WeaponData", R"({"hammerNum": 1})");
    EXPECT_EQ(S().GetObjectJson("WeaponData"), R"({"hammerNum": 1})") << "raw text is kept";
}

TEST_F(SettingsFixture, UnreadableObjectsAreWarnedAboutAndReadAsNothing) {
    LogCapture log;
    // SetString takes any text, while SetObjectJson throws on invalid JSON, so this is the way to
    // get a broken object into the store.
    S().SetString("not json", "{\"level\":");
    // This is valid JSON and is accepted; it fails later, when the text "high" has to become the
    // int field level.
    S().SetObjectJson("wrong shape", R"({"level":"high"})");
    EXPECT_FALSE(S().GetObject<Record>("not json"));
    EXPECT_FALSE(S().GetObject<Record>("wrong shape"));
    auto warnings = log.At(fw::LogLevel::Warning);
    ASSERT_EQ(warnings.size(), 2u);
    EXPECT_NE(warnings[0].find("'not json'"), std::string::npos) << warnings[0];
    EXPECT_NE(warnings[1].find("'wrong shape'"), std::string::npos) << warnings[1];
}

TEST_F(SettingsFixture, InvalidJsonAndUnencodableObjectsAreRefusedNamingTheKey) {
    S().SetObjectJson("UsetData", "{}");
    try {
        S().SetObjectJson("UsetData", "{\"level\":");
        FAIL() << "no exception";
    } catch (const std::invalid_argument& e) {
        EXPECT_NE(std::string(e.what()).find("'UsetData'"), std::string::npos) << e.what();
    }
    try {
        // The bytes 0xff 0xfe are not valid UTF-8, so the JSON library throws its own exception
        // type when writing them out. The store has to turn that into std::invalid_argument, or it
        // would pass the catch below and fail the test.
        S().SetObject("UsetData", Record{1, "\xff\xfe", {}});
        FAIL() << "no exception";
    } catch (const std::invalid_argument& e) {
        EXPECT_NE(std::string(e.what()).find("'UsetData'"), std::string::npos) << e.what();
    }
    EXPECT_EQ(S().GetObjectJson("UsetData"), "{}") << "a refused write leaves the old value";
}

TEST_F(SettingsFixture, RemovalsAreCommittedLikeWrites) {
    for (const char* key : {"a", "b", "c"}) {
        S().SetInt(key, 1);
    }
    ASSERT_TRUE(S().Commit());

    // The result tells whether the key was there: true for the first removal of "b", false for the
    // second and for a key that never existed.
    EXPECT_TRUE(S().RemoveSetting("b"));
    EXPECT_FALSE(S().RemoveSetting("b"));
    EXPECT_FALSE(S().RemoveSetting("never"));
    EXPECT_FALSE(S().HasSetting("b"));
    EXPECT_EQ(S().GetAllSettingNames(), (std::vector<std::string>{"a", "c"}));
    ASSERT_TRUE(S().Commit());
    Reopen();
    EXPECT_EQ(S().GetAllSettingNames(), (std::vector<std::string>{"a", "c"}));

    // Everything removed and a new key written in the same frame: only the new key survives.
    S().RemoveAllSettings();
    EXPECT_EQ(S().Count(), 0u);
    // In the file "a" is still 1 at this point. The commit has to clear the old rows before it
    // writes the new ones, or the 9 would be lost with them. The names come back sorted, "a"
    // before "d", although "d" is written first.
    S().SetInt("d", 4);
    S().SetInt("a", 9);
    ASSERT_TRUE(S().Commit());
    Reopen();
    EXPECT_EQ(S().GetAllSettingNames(), (std::vector<std::string>{"a", "d"}));
    EXPECT_EQ(S().GetInt("a"), 9);
    EXPECT_EQ(S().Count(), 2u);
}

// SQLite calls this as a transaction is about to commit. Zero lets it go on; any other value would
// turn the commit into a rollback.
int CountCommit(void* counter) {
    ++*static_cast<int*>(counter);
    return 0;
}

TEST_F(SettingsFixture, EachCommitIsOneTransactionAndNoneWhenNothingChanged) {
    int commits = 0;
    sqlite3_commit_hook(m_Db->Handle(), &CountCommit, &commits);
    // The frames build on each other: "same values again" changes nothing just because the first
    // frame left a at 1 and b at "x". Reordering them changes the expected counts.
    struct Frame {
        const char* label;
        std::function<void(fw::SettingComponent&)> change;
        int expectedCommits;
    };
    const std::vector<Frame> frames = {
        {"several writes and a removal",
         [](auto& s) {
             s.SetInt("a", 1);
             s.SetString("b", "x");
             s.SetFloat("c", 0.5f);
             s.SetBool("d", true);
             s.RemoveSetting("d");
         },
         1},
        {"nothing", [](auto&) {}, 0},
        {"same values again",
         [](auto& s) {
             s.SetInt("a", 1);
             s.SetString("b", "x");
         },
         0},
        {"removing what is absent", [](auto& s) { s.RemoveSetting("zzz"); }, 0},
        {"one changed value", [](auto& s) { s.SetInt("a", 2); }, 1},
        {"remove all", [](auto& s) { s.RemoveAllSettings(); }, 1},
    };
    for (const auto& f : frames) {
        SCOPED_TRACE(f.label);
        // Reset per frame, so each count covers one Commit call.
        commits = 0;
        f.change(S());
        EXPECT_TRUE(S().Commit());
        EXPECT_EQ(commits, f.expectedCommits);
    }
    // The fixture destroys the store after this function returns, and a commit then would
    // increment a counter that no longer exists.
    sqlite3_commit_hook(m_Db->Handle(), nullptr, nullptr);
}

TEST_F(SettingsFixture, ReadsAreServedFromMemoryAfterOpening) {
    S().SetInt("a", 1);
    ASSERT_TRUE(S().Commit());
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(m_Dir.Db().c_str(), &other), SQLITE_OK);
    // Changes the row behind the store's back; the store must still answer 1, not 2.
    EXPECT_EQ(sqlite3_exec(other, "UPDATE settings SET value = 2", nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(other);
    EXPECT_EQ(S().GetInt("a"), 1);
}

TEST_F(SettingsFixture, AFailedCommitKeepsTheChangesForTheNextFrame) {
    LogCapture log;
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(m_Dir.Db().c_str(), &other), SQLITE_OK);
    // Takes the write lock at once without writing anything, so the store's commits fail until
    // this connection ends its transaction.
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);

    S().SetInt("frame1", 1);
    EXPECT_FALSE(S().Commit());
    S().SetInt("frame2", 2);
    // Removes and rewrites a key that is still pending from the failed commit; the last value, 11,
    // has to win over the earlier 1.
    S().RemoveSetting("frame1");
    S().SetInt("frame1", 11);
    EXPECT_FALSE(S().Commit());
    EXPECT_EQ(log.At(fw::LogLevel::Warning).size(), 1u) << "one warning per failing stretch";
    EXPECT_EQ(S().GetInt("frame1"), 11) << "memory keeps serving the newest values";

    ASSERT_EQ(sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(other);
    // No setter runs between the failed commit and this one, so what it writes are the changes
    // kept from both failed frames.
    EXPECT_TRUE(S().Commit());
    Reopen();
    EXPECT_EQ(S().GetInt("frame1"), 11);
    EXPECT_EQ(S().GetInt("frame2"), 2);
}

TEST_F(SettingsFixture, SaveAndShutdownFlushWhatNoCommitWroteYet) {
    S().SetString("saved", "yes");
    ASSERT_TRUE(S().Save());
    {
        // A second connection sees the saved value while the first store is still open.
        fw::SettingsDatabase db(m_Dir.Db());
        fw::SettingComponent view(db);
        EXPECT_EQ(view.GetString("saved"), "yes");
    }
    S().SetString("at shutdown", "yes");
    Reopen();  // the store's destructor commits
    EXPECT_EQ(S().GetString("saved"), "yes");
    EXPECT_EQ(S().GetString("at shutdown"), "yes");
}

TEST_F(SettingsFixture, NaNIsRefusedAndTheOldValueKept) {
    LogCapture log;
    S().SetFloat("Setting.SoundVolume", 0.5f);
    // SQLite stores a bound NaN as NULL, which could not be read back as a float. The setter warns
    // with the key's name and leaves 0.5 in place.
    S().SetFloat("Setting.SoundVolume", std::nanf(""));
    EXPECT_EQ(S().GetFloat("Setting.SoundVolume"), 0.5f);
    ASSERT_EQ(log.At(fw::LogLevel::Warning).size(), 1u);
    EXPECT_NE(log.At(fw::LogLevel::Warning)[0].find("'Setting.SoundVolume'"), std::string::npos);
    ASSERT_TRUE(S().Commit());
    Reopen();
    EXPECT_EQ(S().GetFloat("Setting.SoundVolume"), 0.5f);
}

// An in-memory database has no file on disk and ends with its connection, so there is no reopening
// here. Commit has to succeed without a file to look for.
TEST(SettingComponent, WorksOnAPrivateInMemoryDatabase) {
    fw::SettingsDatabase db(":memory:");
    fw::SettingComponent settings(db);
    settings.SetInt("a", 1);
    EXPECT_TRUE(settings.Commit());
    EXPECT_EQ(settings.GetInt("a"), 1);
}

}  // namespace
