/*
 * Puts the database through damage and loss: a killed process, garbage or damaged pages, foreign
 * tables, and files deleted, renamed or replaced while open. Tests prepare a file in a temporary
 * folder, open it through SettingsDatabase, and where contents matter run a SettingComponent or
 * PreferenceStore on it. The two stores share one database but are committed separately.
 * Afterwards the tests open the path again to see what survived, and many also count log messages,
 * since a problem should be reported once and not every frame.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <sqlite3.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "SettingsTestSupport.h"
#include "framework/settings/PreferenceStore.h"
#include "framework/settings/SettingComponent.h"
#include "framework/settings/SettingsDatabase.h"

namespace {

using settings_test::LogCapture;
using settings_test::ReadBytes;
using settings_test::TempDir;
using settings_test::WriteBytes;

// Used by both processes, so the parent expects the last frame to be 4. It must stay above 2, or
// the removals in frame 2 never run and the parent still finds the removed keys.
constexpr int kFrames = 5;

// The child's side of the kill test: plays kFrames frames that each commit, reports on the pipe
// and waits to be killed. Never returns; exits with a code the parent can read on failure.
[[noreturn]] void PlayFramesThenWait(const std::filesystem::path& file, int reportFd) {
    try {
        fw::SettingsDatabase db(file);
        fw::SettingComponent settings(db);
        fw::PreferenceStore prefs(db);
        for (int frame = 0; frame < kFrames; ++frame) {
            // This key is overwritten in each frame, while the numbered keys below pile up, so the
            // parent can check both the newest state and every earlier frame.
            settings.SetInt("frame", frame);
            settings.SetString("name." + std::to_string(frame), "n" + std::to_string(frame));
            // Quarters are exact in binary (frame 3 gives 0.75), so the parent can compare for
            // equality.
            prefs.SetFloat("pref." + std::to_string(frame), static_cast<float>(frame) / 4.0f);
            // Both keys were committed in earlier frames, so these removals have to delete rows
            // from the file and not just drop pending writes.
            if (frame == 2) {
                settings.RemoveSetting("name.1");
                prefs.DeleteKey("pref.0");
            }
            if (!settings.Commit() || !prefs.Commit()) {
                // Unlike exit or a return, _exit skips destructors and exit handlers, so the child
                // neither commits on the way out nor runs the test framework's cleanup a second
                // time.
                _exit(2);
            }
        }
        // Begun but never committed: the frame in which the kill lands.
        settings.SetInt("frame", 999);
        // The byte is sent after the last commit, so its arrival tells the parent that all five
        // frames were committed.
        char done = 'k';
        if (write(reportFd, &done, 1) != 1) {
            _exit(3);
        }
        // A handled signal makes pause return, hence the loop. The function must not return: the
        // store's destructor would commit the 999.
        for (;;) {
            pause();
        }
    } catch (...) {
        _exit(4);
    }
}

TEST(SettingsDatabase, EveryCommittedFrameSurvivesAKill) {
    TempDir dir;
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(fds[0]);
        PlayFramesThenWait(dir.Db(), fds[1]);
    }
    // The parent has to close its own write end. Otherwise read would wait forever if the child
    // died early, because the pipe would still have a writer.
    close(fds[1]);
    char done = 0;
    // Blocks until the child reports, giving 1, or exits without a report, giving 0.
    ssize_t got = read(fds[0], &done, 1);
    close(fds[0]);
    kill(child, SIGKILL);
    int status = 0;
    // The child is reaped before the result of read is checked, so that a failure message can show
    // its exit code and no process is left behind.
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_EQ(got, 1) << "the child failed before its last commit, exit status "
                      << (WIFEXITED(status) ? WEXITSTATUS(status) : -1);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);

    fw::SettingsDatabase db(dir.Db());
    fw::SettingComponent settings(db);
    fw::PreferenceStore prefs(db);
    // Expects 4: a 999 would mean that an uncommitted change reached the file.
    EXPECT_EQ(settings.GetInt("frame", -1), kFrames - 1);
    EXPECT_FALSE(settings.HasSetting("name.1"));
    EXPECT_FALSE(prefs.HasKey("pref.0"));
    for (int frame = 0; frame < kFrames; ++frame) {
        SCOPED_TRACE(frame);
        // name.1 and, below, pref.0 were removed in frame 2, so they are left out here and checked
        // as absent above.
        if (frame != 1) {
            EXPECT_EQ(settings.GetString("name." + std::to_string(frame)),
                      "n" + std::to_string(frame));
        }
        if (frame != 0) {
            EXPECT_EQ(prefs.GetFloat("pref." + std::to_string(frame), -1.0f),
                      static_cast<float>(frame) / 4.0f);
        }
    }
}

// The fixed seed gives the same bytes on each run, so a failure can be repeated.
std::string Garbage(std::size_t size) {
    std::mt19937 random(7);
    std::string bytes(size, '\0');
    for (char& b : bytes) {
        b = static_cast<char>(random() & 0xff);
    }
    return bytes;
}

// Files in the folder whose names start with `prefix`, without -wal and -shm companions.
std::vector<std::filesystem::path> FilesStartingWith(const std::filesystem::path& folder,
                                                     const std::string& prefix) {
    // Directory order is unspecified, so callers that depend on order must sort the result
    // themselves.
    std::vector<std::filesystem::path> found;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        std::string name = entry.path().filename().string();
        if (name.starts_with(prefix) && !name.ends_with("-wal") && !name.ends_with("-shm")) {
            found.push_back(entry.path());
        }
    }
    return found;
}

// The moved-aside database files, without their -wal and -shm companions.
std::vector<std::filesystem::path> CorruptCopies(const TempDir& dir) {
    std::vector<std::filesystem::path> found = FilesStartingWith(dir.Path(), "fruvia.db.corrupt-");
    std::sort(found.begin(), found.end());
    return found;
}

TEST(SettingsDatabase, AFileThatIsNoDatabaseIsMovedAsideWithItsLogAndReplaced) {
    TempDir dir;
    const std::string garbage = Garbage(8192);
    const std::string garbageLog = Garbage(100);
    WriteBytes(dir.Db(), garbage);
    // A log beside the file has to move with it under the matching name; left behind, it would lie
    // next to the new database as if it were its own.
    WriteBytes(dir.Db().string() + "-wal", garbageLog);
    // Capturing starts before the database is opened, because the error is logged during
    // construction.
    LogCapture log;

    fw::SettingsDatabase db(dir.Db());
    ASSERT_TRUE(db.MovedAsideFile());
    const std::string aside = db.MovedAsideFile()->string();
    EXPECT_EQ(ReadBytes(aside), garbage) << "the damaged file is kept byte for byte";
    EXPECT_EQ(ReadBytes(aside + "-wal"), garbageLog);
    const std::string name = db.MovedAsideFile()->filename().string();
    EXPECT_TRUE(name.starts_with("fruvia.db.corrupt-")) << name;
    // The prefix has 18 characters and the time stamp 15, so the name has 33: nothing is appended
    // when the name is free.
    EXPECT_EQ(name.size(), std::string("fruvia.db.corrupt-YYYYmmdd-HHMMSS").size()) << name;

    auto errors = log.At(fw::LogLevel::Error);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("'" + dir.Db().string() + "'"), std::string::npos) << errors[0];
    EXPECT_NE(errors[0].find("'" + aside + "'"), std::string::npos) << errors[0];

    fw::SettingComponent settings(db);
    EXPECT_EQ(settings.Count(), 0u);
    settings.SetInt("a", 1);
    ASSERT_TRUE(settings.Commit());
    // The moved-aside path belongs to one opening. This second one finds a sound database and
    // reports none.
    fw::SettingsDatabase again(dir.Db());
    EXPECT_FALSE(again.MovedAsideFile());
    EXPECT_EQ(fw::SettingComponent(again).GetInt("a"), 1);
}

TEST(SettingsDatabase, ADamagedPageFailsTheCheckAndAnEarlierCopyIsNeverOverwritten) {
    TempDir dir;
    {
        fw::SettingsDatabase db(dir.Db());
        fw::SettingComponent settings(db);
        // 400 values of 100 bytes make 40,000 bytes, enough to spread the table over more than the
        // four 4096-byte pages required below.
        for (int i = 0; i < 400; ++i) {
            settings.SetString("key." + std::to_string(i), std::string(100, 'v'));
        }
        ASSERT_TRUE(settings.Save());
    }
    std::string bytes = ReadBytes(dir.Db());
    ASSERT_GT(bytes.size(), 4u * 4096u);
    // Page 3 onwards belongs to the table's b-tree; page 1 (the header and schema) stays sound.
    bytes.replace(2 * 4096, 4096, Garbage(4096));
    WriteBytes(dir.Db(), bytes);
    // Pretend an earlier run already moved a file aside in this very second.
    LogCapture log;
    std::vector<std::filesystem::path> asides;
    for (int run = 0; run < 2; ++run) {
        // The first run leaves a fresh database at the path, so the damaged bytes have to be put
        // back for the second.
        WriteBytes(dir.Db(), bytes);
        fw::SettingsDatabase db(dir.Db());
        ASSERT_TRUE(db.MovedAsideFile()) << "run " << run;
        asides.push_back(*db.MovedAsideFile());
    }
    // Two runs within one second would get the same time stamp, so the second name has to be made
    // different or the first copy would be lost.
    EXPECT_NE(asides[0], asides[1]);
    EXPECT_EQ(CorruptCopies(dir).size(), 2u);
    for (const auto& aside : asides) {
        EXPECT_EQ(ReadBytes(aside), bytes);
    }
    EXPECT_EQ(log.At(fw::LogLevel::Error).size(), 2u);
}

TEST(SettingsDatabase, AnEmptyFileIsAFreshDatabaseNotACorruptOne) {
    TempDir dir;
    // SQLite itself accepts a file of zero bytes as an empty database, so there is nothing to move
    // aside.
    WriteBytes(dir.Db(), "");
    fw::SettingsDatabase db(dir.Db());
    EXPECT_FALSE(db.MovedAsideFile());
    EXPECT_TRUE(CorruptCopies(dir).empty());
}

TEST(SettingsDatabase, AFileThatCannotBeOpenedThrowsNamingItAndWhy) {
    TempDir dir;
    // The reason is a piece of text that must appear in the exception's message beside the quoted
    // path.
    struct Case {
        const char* label;
        std::filesystem::path file;
        const char* reason;
    };
    std::filesystem::create_directory(dir.Path() / "folder.db");
    const std::vector<Case> cases = {
        {"a directory", dir.Path() / "folder.db", "directory"},
        {"a missing folder", dir.Path() / "missing" / "fruvia.db", "No such file or directory"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        try {
            fw::SettingsDatabase db(c.file);
            // ADD_FAILURE records the failure and goes on, so the remaining case still runs; FAIL
            // would leave the test.
            ADD_FAILURE() << "no exception";
        } catch (const std::runtime_error& e) {
            std::string message = e.what();
            EXPECT_NE(message.find("'" + c.file.string() + "'"), std::string::npos) << message;
            EXPECT_NE(message.find(c.reason), std::string::npos) << message;
        }
    }
    EXPECT_TRUE(CorruptCopies(dir).empty());
}

TEST(SettingsDatabase, AWriteProtectedFileIsRefusedRatherThanOpenedReadOnly) {
    if (geteuid() == 0) {
        GTEST_SKIP() << "root ignores file permissions";
    }
    TempDir dir;
    { fw::SettingsDatabase db(dir.Db()); }
    // Replaces all permissions with read for the owner. SQLite falls back to a read-only
    // connection when it may not write, so the constructor has to notice that and throw.
    std::filesystem::permissions(dir.Db(), std::filesystem::perms::owner_read);
    try {
        fw::SettingsDatabase db(dir.Db());
        ADD_FAILURE() << "no exception";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("'" + dir.Db().string() + "'"), std::string::npos)
            << e.what();
    }
}

}  // namespace

namespace {

// Everything the game wrote, deleted, renamed or replaced while it runs, still reaches the file
// at the path: the open handle points at a file nobody will read again.
TEST(SettingsDatabase, AFileDeletedRenamedOrReplacedUnderTheGameGetsEverythingWrittenAfresh) {
    struct Case {
        const char* label;
        // Runs while the database and both stores are open. POSIX allows an open file to be
        // deleted or renamed, and the handle then keeps pointing at the old file.
        std::function<void(const TempDir&)> act;
        const char* keptPrefix;         // where the file that took the path's place is kept, if any
        const char* movedTo = nullptr;  // where the game's own file went, if it still exists
    };
    const auto removeAll = [](const TempDir& dir) {
        for (const char* suffix : {"", "-wal", "-shm"}) {
            // Removing a name that does not exist is no error here, so missing companions do not
            // matter.
            std::filesystem::remove(dir.Db().string() + suffix);
        }
    };
    const std::vector<Case> cases = {
        {"the file alone deleted", [](const TempDir& dir) { std::filesystem::remove(dir.Db()); },
         nullptr},
        {"the file and its log deleted", removeAll, nullptr},
        {"renamed",
         [](const TempDir& dir) { std::filesystem::rename(dir.Db(), dir.Path() / "backup.db"); },
         nullptr, "backup.db"},
        {"replaced by another database",
         [](const TempDir& dir) {
             const std::filesystem::path other = dir.Path() / "other.db";
             {
                 // The inner block closes the other database, and so commits the value, before its
                 // file is renamed over the game's.
                 fw::SettingsDatabase db(other);
                 fw::SettingComponent settings(db);
                 settings.SetInt("foreign", 1);
             }
             std::filesystem::rename(other, dir.Db());
         },
         "fruvia.db.replaced-"},
        {"the whole folder deleted",
         [](const TempDir& dir) { std::filesystem::remove_all(dir.Path()); }, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        TempDir dir;
        LogCapture log;
        {
            fw::SettingsDatabase db(dir.Db());
            fw::SettingComponent settings(db);
            fw::PreferenceStore prefs(db);
            settings.SetInt("bestScore", 1234);
            settings.SetString("UsetData", R"({"mFeiLiaoCount":555})");
            prefs.SetFloat("volume", 0.5f);
            ASSERT_TRUE(settings.Commit());
            ASSERT_TRUE(prefs.Commit());

            c.act(dir);
            // Just the settings change after the file is gone. The preferences have nothing
            // pending, yet their volume has to come back too, so the rewrite must cover everything
            // in memory.
            settings.SetInt("games", 7);
            EXPECT_TRUE(settings.Commit());
            EXPECT_TRUE(prefs.Commit());
            // Both stores committed, but the lost file is reported once between them.
            ASSERT_EQ(log.At(fw::LogLevel::Error).size(), 1u);
            EXPECT_NE(log.At(fw::LogLevel::Error)[0].find(dir.Db().string()), std::string::npos);
            // Nothing is pending any more: one report, not one per frame.
            EXPECT_TRUE(settings.Commit());
            EXPECT_EQ(log.At(fw::LogLevel::Error).size(), 1u);
        }
        // When the whole folder was deleted, this opening would throw unless the commit had
        // created the folder again.
        fw::SettingsDatabase db(dir.Db());
        fw::SettingComponent settings(db);
        fw::PreferenceStore prefs(db);
        EXPECT_EQ(settings.GetInt("bestScore"), 1234);
        EXPECT_EQ(settings.GetString("UsetData"), R"({"mFeiLiaoCount":555})");
        EXPECT_EQ(settings.GetInt("games"), 7);
        // The replacing file is set aside, not merged: its value must be in the kept copy and not
        // in the game's database.
        EXPECT_FALSE(settings.HasSetting("foreign"));
        EXPECT_EQ(prefs.GetFloat("volume"), 0.5f);
        if (c.keptPrefix != nullptr) {
            const auto kept = FilesStartingWith(dir.Path(), c.keptPrefix);
            ASSERT_EQ(kept.size(), 1u);
            fw::SettingsDatabase keptDb(kept[0]);
            EXPECT_EQ(fw::SettingComponent(keptDb).GetInt("foreign"), 1);
        }
        if (c.movedTo != nullptr) {
            // The moved file holds what was committed before it moved, its log folded in.
            fw::SettingsDatabase movedDb(dir.Path() / c.movedTo);
            EXPECT_EQ(fw::SettingComponent(movedDb).GetInt("bestScore"), 1234);
        }
        // A warning is expected exactly in the case where another file had taken the path and was
        // kept.
        EXPECT_TRUE(log.At(fw::LogLevel::Warning).empty() == (c.keptPrefix == nullptr));
    }
}

// The commit runs every frame; with nothing to write it looks for the file only now and then,
// but the first idle commit after a write does look, so a file deleted between games comes back.
TEST(SettingsDatabase, AnIdleCommitStillRewritesADeletedFile) {
    TempDir dir;
    LogCapture log;
    fw::SettingsDatabase db(dir.Db());
    fw::SettingComponent settings(db);
    EXPECT_TRUE(settings.Commit());  // idle: the next idle look is a second away
    settings.SetInt("bestScore", 1234);
    ASSERT_TRUE(settings.Commit());
    std::filesystem::remove(dir.Db());
    // Nothing is pending here, so success alone proves little; the error count and the file's
    // existence show that the commit looked and rewrote it.
    EXPECT_TRUE(settings.Commit());
    EXPECT_EQ(log.At(fw::LogLevel::Error).size(), 1u);
    ASSERT_TRUE(std::filesystem::exists(dir.Db()));
    // The file is back, so another commit must not report again.
    EXPECT_TRUE(settings.Commit());
    EXPECT_EQ(log.At(fw::LogLevel::Error).size(), 1u);
    fw::SettingsDatabase reopened(dir.Db());
    EXPECT_EQ(fw::SettingComponent(reopened).GetInt("bestScore"), 1234);
}

// A table that is not this store's own would fail every start on its first statement; the file
// is treated like a corrupt one instead, and what another store already loaded is rewritten.
TEST(SettingsDatabase, AForeignSchemaIsMovedAsideLikeACorruptFile) {
    struct Case {
        const char* label;
        const char* sql;
    };
    const std::vector<Case> cases = {
        {"other columns", "CREATE TABLE settings (a, b)"},
        {"key without a primary key", "CREATE TABLE settings (key TEXT, value)"},
        {"typed value column", "CREATE TABLE settings (key TEXT PRIMARY KEY, value TEXT)"},
        {"a view", "CREATE VIEW settings AS SELECT 1 AS key, 2 AS value"},
        {"the second store's table",
         "CREATE TABLE settings (key TEXT PRIMARY KEY NOT NULL, value NOT NULL) WITHOUT ROWID;"
         "INSERT INTO settings VALUES ('kept', 5); CREATE TABLE preferences (x)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        TempDir dir;
        {
            fw::SettingsDatabase db(dir.Db());
            // No store has been constructed on this database yet, so the name settings is still
            // free for the case's SQL. The marker table later identifies the original file.
            db.Execute("CREATE TABLE marker (x)");
            ASSERT_EQ(sqlite3_exec(db.Handle(), c.sql, nullptr, nullptr, nullptr), 0);
        }
        LogCapture log;
        {
            fw::SettingsDatabase db(dir.Db());
            fw::SettingComponent settings(db);
            // In the last case the settings table is sound and already loaded when the preferences
            // table turns out to be foreign. The file is then replaced under a live settings
            // store, whose value kept = 5 has to be written into the new file.
            fw::PreferenceStore prefs(db);
            settings.SetInt("a", 1);
            prefs.SetInt("b", 2);
            EXPECT_TRUE(settings.Commit());
            EXPECT_TRUE(prefs.Commit());
        }
        const auto aside = CorruptCopies(dir);
        ASSERT_EQ(aside.size(), 1u);
        {
            // The moved file is the one that was found, untouched.
            fw::SettingsDatabase moved(aside[0]);
            // The query can be prepared only if the marker table exists, so the result 0
            // (SQLITE_OK) identifies the file as the one found.
            EXPECT_EQ(
                sqlite3_exec(moved.Handle(), "SELECT * FROM marker", nullptr, nullptr, nullptr), 0);
        }
        const auto errors = log.At(fw::LogLevel::Error);
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_NE(errors[0].find(aside[0].string()), std::string::npos) << errors[0];
        fw::SettingsDatabase db(dir.Db());
        fw::SettingComponent settings(db);
        EXPECT_EQ(settings.GetInt("a"), 1);
        EXPECT_EQ(fw::PreferenceStore(db).GetInt("b"), 2);
        // Converted to a string because comparing two char pointers would compare addresses.
        if (std::string(c.label) == "the second store's table") {
            EXPECT_EQ(settings.GetInt("kept"), 5) << "the settings read before are rewritten";
        }
    }
}

// Losing everything quietly is what the player cannot tell from a fresh start; say so.
TEST(SettingsDatabase, AnEmptyFileOrAMissingTableIsReportedAFirstStartIsNot) {
    TempDir dir;
    {
        LogCapture log;
        fw::SettingsDatabase db(dir.Db());
        fw::SettingComponent settings(db);
        fw::PreferenceStore prefs(db);
        settings.SetInt("a", 1);
        EXPECT_TRUE(log.At(fw::LogLevel::Warning).empty());
    }
    {
        // Opened without a store, so no store creates the table again or commits to it after the
        // drop.
        fw::SettingsDatabase db(dir.Db());
        db.Execute("DROP TABLE settings");
    }
    {
        LogCapture log;
        fw::SettingsDatabase db(dir.Db());
        fw::SettingComponent settings(db);
        fw::PreferenceStore prefs(db);
        const auto warnings = log.At(fw::LogLevel::Warning);
        // Exactly one warning: the lost settings table is reported, and the preferences store adds
        // nothing.
        ASSERT_EQ(warnings.size(), 1u);
        EXPECT_NE(warnings[0].find("settings table is missing"), std::string::npos) << warnings[0];
    }
    std::filesystem::remove(dir.Db());
    // A file that exists but holds nothing differs from a missing one: something was there before,
    // so this opening has to warn.
    WriteBytes(dir.Db(), "");
    LogCapture log;
    fw::SettingsDatabase db(dir.Db());
    fw::SettingComponent settings(db);
    const auto warnings = log.At(fw::LogLevel::Warning);
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find("empty (0 bytes)"), std::string::npos) << warnings[0];
}

}  // namespace
