/*
 * Damages a player's settings store in many ways and checks that the next start ends in the
 * outcome listed for that damage, never in a reset that leaves no log line. For each case a store
 * with known progress is written and closed, a function damages the file, and the store is opened
 * again the way the game does it. The log, the copies in the folder, the side keys and the
 * player's values are then compared with the expected outcome. The helpers that damage the store
 * work on the file itself, so the fixture must have closed it before they run.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "PlayerTestSupport.h"
#include "game/config/GMDictionaryData.h"
#include "game/player/PlayerRecordStore.h"
#include "support/TempDir.h"

namespace {

using tavrik::GMDictionaryData;
using tavrik::PlayerService;

namespace fs = std::filesystem;

// What a start on a damaged store must come to.
enum class Outcome {
    // The whole file is moved aside (logged as an error) and the player starts afresh.
    FileKeptAside,
    // The store cannot be opened; the start fails with a message naming the file and why.
    Refused,
    // One record cannot be read: its text is kept under a side key (a warning names it), that
    // record starts afresh and every other record keeps the player's progress.
    RecordKeptAside,
    // A record is read with its bad members defaulted; the text is kept under a side key.
    MemberDefaulted,
    // The file held nothing usable; the fresh start is logged as a warning.
    WarnedFresh,
    // Nothing the player had is lost.
    Kept,
};

// A fresh start has a best score of 0, so this value tells kept progress from a reset.
constexpr std::int32_t kBestScore = 1234;
constexpr std::int32_t kFertilizer = 555;

std::string ReadFile(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteFile(const fs::path& file, const std::string& bytes) {
    // Truncating drops the old content first, so no tail of a longer file is left behind the new
    // bytes.
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string Garbage(std::size_t size, unsigned seed = 11) {
    // The fixed seed gives the same bytes on each run, so a failing case can be repeated; another
    // seed gives other bytes.
    std::mt19937 random(seed);
    std::string bytes(size, '\0');
    for (char& b : bytes) {
        b = static_cast<char>(random() & 0xff);
    }
    return bytes;
}

// Runs SQL straight on the closed store file, as another program (or a damaged disk) would.
void Sql(const fs::path& file, const std::string& sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    char* error = nullptr;
    // EXPECT and not ASSERT, so the connection is closed even after a failed statement and cannot
    // hold the file when the game opens it next. sqlite3_free accepts the null pointer left by a
    // success.
    EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error), SQLITE_OK)
        << (error ? error : "") << " in " << sql;
    sqlite3_free(error);
    sqlite3_close(db);
}

// Replaces the stored value of a settings key with a text (or, with asNumber, a whole number).
void StoreRaw(const fs::path& file, const std::string& key, const std::string& value,
              bool asNumber = false) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    sqlite3_stmt* statement = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, "UPDATE settings SET value = ?1 WHERE key = ?2", -1,
                                 &statement, nullptr),
              SQLITE_OK);
    if (asNumber) {
        sqlite3_bind_int64(statement, 1, std::stoll(value));
    } else {
        // The length is passed separately, so the 50 MB text is not scanned for its end, and
        // SQLITE_TRANSIENT makes SQLite take its own copy.
        sqlite3_bind_text64(statement, 1, value.data(), value.size(), SQLITE_TRANSIENT,
                            SQLITE_UTF8);
    }
    sqlite3_bind_text(statement, 2, key.c_str(), -1, SQLITE_TRANSIENT);
    EXPECT_EQ(sqlite3_step(statement), SQLITE_DONE);
    // UPDATE succeeds even when no row matches. A count of 0 would mean that the key is not stored
    // and the case has damaged nothing.
    EXPECT_EQ(sqlite3_changes(db), 1) << key;
    sqlite3_finalize(statement);
    sqlite3_close(db);
}

// The stored text of a settings key in the closed store file.
std::string StoredText(const fs::path& file, const std::string& key) {
    sqlite3* db = nullptr;
    std::string text;
    // A failed open, a failed query and a missing key all give an empty text, which Check refuses
    // before it applies any damage.
    if (sqlite3_open(file.c_str(), &db) == SQLITE_OK) {
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT value FROM settings WHERE key = ?1", -1, &statement,
                               nullptr) == SQLITE_OK) {
            sqlite3_bind_text(statement, 1, key.c_str(), -1, SQLITE_TRANSIENT);
            if (sqlite3_step(statement) == SQLITE_ROW) {
                text = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
            }
        }
        // Accepts null, which statement still is when the prepare step failed.
        sqlite3_finalize(statement);
    }
    // Needed after a failed open too, since SQLite normally hands out a handle even then.
    sqlite3_close(db);
    return text;
}

// The user record's text with one member replaced by raw JSON text.
std::string WithMember(const std::string& userText, const std::string& member,
                       const std::string& rawValue) {
    // The marker is swapped for the raw text only after the dump, so the new value need not pass
    // through the JSON library: with -5, "bestScore":"@@" becomes "bestScore":-5. A member that
    // does not exist is added.
    nlohmann::ordered_json user = nlohmann::ordered_json::parse(userText);
    user[member] = "@@";
    std::string text = user.dump();
    // The 4 characters are the marker with its quotes. The first match is taken, so the record
    // must not hold the same text further up.
    text.replace(text.find("\"@@\""), 4, rawValue);
    return text;
}

// One row of the damage table. The defaults let a row end after its outcome or name; the
// permission rows spell out an empty name and an empty duringRun to reach the last field.
struct Case {
    const char* label;
    // Damages the closed store of a player with progress (best score, fertilizer, DayTime).
    std::function<void(const fs::path& folder, const fs::path& file)> damage;
    Outcome outcome;
    // The record or member the outcome names (RecordKeptAside, MemberDefaulted).
    const char* name = "";
    // Done to the store while the game runs on it, between two saves.
    std::function<void(const fs::path& folder, const fs::path& file)> duringRun = {};
    // Needs file permissions to hold, which root ignores.
    bool needsPermissions = false;
};

// A player with progress on a store file, then the damage, then a start as the game makes one:
// the database, the two stores, the player service and the dictionary store.
class HostileStoreTest : public playertest::PlayerFixture {
protected:
    void TearDown() override {
        // Also covers a test that an ASSERT ended with the store still open; the stores are gone
        // before the base class takes down the rest.
        Close();
        PlayerFixture::TearDown();
    }

    void Open(const fs::path& file) {
        // Releases an earlier store first, so two databases are never open through the fixture at
        // once.
        Close();
        m_Db = std::make_unique<fw::SettingsDatabase>(
            fw::SettingsDatabaseDef{.file = file, .fullSync = false});
        m_Setting = std::make_unique<fw::SettingComponent>(*m_Db);
        m_Preferences = std::make_unique<fw::PreferenceStore>(*m_Db);
        Register();
        Service().InitData();
        // Called for its effect alone: Close has dropped the dictionary, so this makes it again,
        // and damage to its record shows during Open and not at some later use.
        GMDictionaryData::Instance();
    }

    // Undoes Open in reverse: first the singletons, then the registry's pointers, then the two
    // stores, and the database last because both refer to it. It may run several times in a row,
    // as Open, TearDown and the test loop each call it.
    void Close() {
        PlayerService::Reset();
        GMDictionaryData::Reset();
        tavrik::GameEntryBase::Setting() = nullptr;
        tavrik::GameEntryBase::Preferences() = nullptr;
        m_Preferences.reset();
        m_Setting.reset();
        m_Db.reset();
    }

    void MakePlayer(const fs::path& file) {
        Open(file);
        Service().SetBestScore(kBestScore);
        // The method adds to the present count, so the difference is passed: from a count of 5,
        // say, 550 is added to reach 555.
        Service().AddFeiLiaoCount(kFertilizer - Service().UserData().mFeiLiaoCount);
        GMDictionaryData::Instance().SetValue("DayTime", "2026-12-22 08:00:00");
        // The progress has to be on file before the damage is done, or a case would seem to lose
        // what was never saved.
        ASSERT_TRUE(m_Setting->Commit());
        Close();
    }

    std::vector<fs::path> CorruptCopies(const fs::path& folder) const {
        std::vector<fs::path> found;
        for (const auto& entry : fs::directory_iterator(folder)) {
            const std::string name = entry.path().filename().string();
            // A copy may have its own -wal and -shm files beside it; without these two tests one
            // copy could be counted up to three times.
            if (name.starts_with("fruvia.db.corrupt-") && !name.ends_with("-wal") &&
                !name.ends_with("-shm")) {
                found.push_back(entry.path());
            }
        }
        return found;
    }

    std::vector<std::string> SideKeys(const std::string& key) const {
        std::vector<std::string> keys;
        // Asks the store that is open now, so it can be used only after Open. The dot at the end
        // of the prefix keeps the record's own key out of the result.
        for (const std::string& name : m_Setting->GetAllSettingNames()) {
            if (name.starts_with(key + ".corrupt.")) {
                keys.push_back(name);
            }
        }
        return keys;
    }

    static bool AnyLineHas(const std::vector<std::string>& lines, const std::string& part) {
        for (const std::string& line : lines) {
            if (line.find(part) != std::string::npos) {
                return true;
            }
        }
        return false;
    }

    void Check(const Case& c);
};

// Takes one case from a healthy store to its verdict, in a folder of its own. A failed ASSERT
// returns from this method only, so the loop in the test goes on with the next case.
void HostileStoreTest::Check(const Case& c) {
    fwtest::TempDir temp;
    const fs::path folder = temp.Path() / "data";
    // A folder below the temporary one, so a case can take away its permissions without touching
    // the temporary folder itself.
    fs::create_directory(folder);
    const fs::path file = folder / "fruvia.db";
    MakePlayer(file);
    const std::string userText = StoredText(file, "UsetData");
    ASSERT_FALSE(userText.empty());
    c.damage(folder, file);

    // Starts after MakePlayer and the damage, so the messages judged below come from the damaged
    // store's start and what follows it.
    fwtest::LogCapture log;
    try {
        Open(file);
    } catch (const std::runtime_error& e) {
        // Open may have stopped halfway, so what it had already built is released here.
        Close();
        // Gives the folder its rights back, since files cannot be removed from a folder without
        // write access. It comes before the assertions, which may return early.
        fs::permissions(folder, fs::perms::owner_all);
        ASSERT_EQ(c.outcome, Outcome::Refused) << "refused: " << e.what();
        EXPECT_NE(std::string(e.what()).find(file.string()), std::string::npos) << e.what();
        EXPECT_TRUE(CorruptCopies(folder).empty()) << "a refused file is left where it is";
        return;
    }
    ASSERT_NE(c.outcome, Outcome::Refused) << "the store opened";
    if (c.duringRun) {
        // The first commit happens with the file in place, and the next one after it was taken
        // away, so a running game has to get over the loss within one save.
        ASSERT_TRUE(m_Setting->Commit());
        c.duringRun(folder, file);
        Service().SetSesameBestScore(77);
        EXPECT_TRUE(m_Setting->Commit());
        EXPECT_TRUE(m_Preferences->Commit());
        Close();
        // A removed or renamed file stays usable through its open handle, so a commit alone proves
        // little. Only a full close and a new start by name show that 77 reached the file the game
        // will read.
        Open(file);
        EXPECT_EQ(Service().UserData().sesameBestScore, 77);
    }

    // Read after the possible second start, so for the mid-run cases this includes the messages of
    // the commits and of both starts.
    const auto errors = log.At(fw::LogLevel::Error);
    const auto warnings = log.At(fw::LogLevel::Warning);
    const tavrik::GMUserData& user = Service().UserData();
    const bool progressKept = user.bestScore == kBestScore && user.mFeiLiaoCount == kFertilizer;
    // Whatever the damage, the player is never reset without a word.
    if (!progressKept) {
        EXPECT_FALSE(errors.empty() && warnings.empty()) << "progress lost silently";
    }

    switch (c.outcome) {
        case Outcome::FileKeptAside: {
            const auto copies = CorruptCopies(folder);
            ASSERT_EQ(copies.size(), 1u);
            // The error has to give the full path of the copy, so that the kept file can be found
            // again.
            EXPECT_TRUE(AnyLineHas(errors, copies[0].string()));
            EXPECT_EQ(user.bestScore, 0);
            break;
        }
        case Outcome::RecordKeptAside: {
            const auto keys = SideKeys(c.name);
            ASSERT_EQ(keys.size(), 1u);
            EXPECT_TRUE(AnyLineHas(warnings, keys[0]));
            // Only damage to the user record itself may cost the score; when another record is
            // cut, the player's progress must be untouched.
            if (std::string(c.name) == "UsetData") {
                EXPECT_EQ(user.bestScore, 0) << "the unreadable record starts afresh";
            } else {
                EXPECT_TRUE(progressKept);
            }
            break;
        }
        case Outcome::MemberDefaulted: {
            const auto keys = SideKeys("UsetData");
            ASSERT_EQ(keys.size(), 1u);
            EXPECT_TRUE(AnyLineHas(warnings, keys[0]));
            EXPECT_TRUE(AnyLineHas(warnings, c.name));
            EXPECT_EQ(user.mFeiLiaoCount, kFertilizer) << "the other members are kept";
            // The score falls to 0 only when bestScore is the damaged member; for userDataList[0]
            // it stays at 1234.
            EXPECT_EQ(user.bestScore, std::string(c.name) == "bestScore" ? 0 : kBestScore);
            break;
        }
        case Outcome::WarnedFresh:
            EXPECT_FALSE(warnings.empty());
            EXPECT_TRUE(CorruptCopies(folder).empty());
            EXPECT_EQ(user.bestScore, 0);
            break;
        case Outcome::Kept:
            EXPECT_TRUE(progressKept);
            EXPECT_EQ(GMDictionaryData::Instance().GetValue("DayTime", ""), "2026-12-22 08:00:00");
            // Works in both directions: a case with a duringRun step must log an error, and a case
            // without one, such as the garbage -wal, must log none.
            EXPECT_EQ(c.duringRun != nullptr, !errors.empty())
                << "only a file pulled away under the game is reported";
            break;
        // Not reached, as a refused start returns in the catch block and an opened one is stopped
        // by the ASSERT above; the label keeps the switch complete.
        case Outcome::Refused:
            break;
    }
}

TEST_F(HostileStoreTest, EveryDamageEndsInItsOutcomeAndNeverInASilentReset) {
    const auto truncateTo = [](std::uintmax_t size) {
        return [size](const fs::path&, const fs::path& file) { fs::resize_file(file, size); };
    };
    // Turns an edit of the user record's text into a damage function: the stored text is read,
    // edited and written back to the closed file.
    const auto user = [](std::function<std::string(const std::string&)> edit) {
        return [edit](const fs::path&, const fs::path& file) {
            StoreRaw(file, "UsetData", edit(StoredText(file, "UsetData")));
        };
    };
    const std::vector<Case> cases = {
        {"truncated to 0 bytes", truncateTo(0), Outcome::WarnedFresh},
        {"truncated to 100 bytes", truncateTo(100), Outcome::FileKeptAside},
        {"truncated mid-page",
         [](const fs::path&, const fs::path& file) {
             // With at least three pages of 4096 bytes there is enough to cut: 4096 + 2048 = 6144
             // bytes keep the first page and half of the second.
             ASSERT_GE(fs::file_size(file), 3u * 4096u);
             fs::resize_file(file, 4096 + 2048);
         },
         Outcome::FileKeptAside},
        {"garbage", [](const fs::path&, const fs::path& file) { WriteFile(file, Garbage(16384)); },
         Outcome::FileKeptAside},
        {"garbage pages",
         [](const fs::path&, const fs::path& file) {
             std::string bytes = ReadFile(file);
             // The first 4096 bytes stay, so the file still begins with a valid SQLite header and
             // the damage shows only when later pages are read, unlike the case of garbage from
             // the first byte.
             bytes.replace(4096, bytes.size() - 4096, Garbage(bytes.size() - 4096));
             WriteFile(file, bytes);
         },
         Outcome::FileKeptAside},
        {"wrong schema",
         [](const fs::path&, const fs::path& file) {
             // A settings table is there, but without the key and value columns. Unlike the
             // dropped table in the next case, this still holds something foreign, so the file is
             // kept aside.
             Sql(file, "DROP TABLE settings; CREATE TABLE settings (name TEXT, data BLOB)");
         },
         Outcome::FileKeptAside},
        {"dropped table",
         [](const fs::path&, const fs::path& file) { Sql(file, "DROP TABLE settings"); },
         Outcome::WarnedFresh},
        {"read-only file",
         [](const fs::path&, const fs::path& file) {
             // The file can be read but not written, so a game started on it could not save; the
             // start has to fail instead.
             fs::permissions(file, fs::perms::owner_read);
         },
         Outcome::Refused,
         "",
         {},
         true},
        {"read-only folder",
         [](const fs::path& folder, const fs::path&) {
             // Reading and entering still work, but SQLite cannot create its journal or -wal files
             // beside the store.
             fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec);
         },
         Outcome::Refused,
         "",
         {},
         true},
        {"a folder in the file's place",
         [](const fs::path&, const fs::path& file) {
             fs::remove(file);
             fs::create_directory(file);
         },
         Outcome::Refused},
        {"garbage -wal",
         [](const fs::path&, const fs::path& file) {
             // The store itself is intact. SQLite checks the header and checksums of a -wal file
             // and ignores one that does not fit, so the progress in the main file stays.
             WriteFile(file.string() + "-wal", Garbage(8192, 3));
         },
         Outcome::Kept},
        {"record of the wrong JSON type", user([](const std::string&) { return "[1,2,3]"; }),
         Outcome::RecordKeptAside, "UsetData"},
        {"record stored as a number",
         [](const fs::path&, const fs::path& file) { StoreRaw(file, "UsetData", "42", true); },
         Outcome::RecordKeptAside, "UsetData"},
        {"truncated JSON",
         user([](const std::string& text) { return text.substr(0, text.size() / 2); }),
         Outcome::RecordKeptAside, "UsetData"},
        {"member of the wrong type",
         user([](const std::string& text) { return WithMember(text, "bestScore", "\"lots\""); }),
         Outcome::MemberDefaulted, "bestScore"},
        {"member out of range",
         user([](const std::string& text) { return WithMember(text, "bestScore", "-5"); }),
         Outcome::MemberDefaulted, "bestScore"},
        {"member of 50 MB", user([](const std::string& text) {
             // 50 << 20 is 52,428,800 characters. The member is added beside the real ones, and
             // neither its size nor its unknown name may cost the player anything.
             return WithMember(text, "mNotAField", "\"" + std::string(50 << 20, 'x') + "\"");
         }),
         Outcome::Kept},
        {"100,000-deep nesting", user([](const std::string& text) {
             // The brackets match, so the text is well-formed JSON, but a reader that calls itself
             // for each level could run out of stack. The outermost pair is the list itself, so
             // the warning names its first element, userDataList[0].
             return WithMember(text, "userDataList",
                               std::string(100000, '[') + std::string(100000, ']'));
         }),
         Outcome::MemberDefaulted, "userDataList[0]"},
        {"dictionary store cut short",
         [](const fs::path&, const fs::path& file) {
             // Without its last 5 characters the JSON is no longer closed and cannot be parsed.
             // Only the dictionary's record is hit, so the best score and the fertilizer must
             // survive.
             const std::string text = StoredText(file, "GMDictionaryData");
             StoreRaw(file, "GMDictionaryData", text.substr(0, text.size() - 5));
         },
         Outcome::RecordKeptAside, "GMDictionaryData"},
        {"deleted mid-run", [](const fs::path&, const fs::path&) {}, Outcome::Kept, "",
         [](const fs::path&, const fs::path& file) { fs::remove(file); }},
        {"renamed mid-run", [](const fs::path&, const fs::path&) {}, Outcome::Kept, "",
         [](const fs::path& folder, const fs::path& file) {
             // The open connection follows the renamed file, so without a check of the name the
             // next save would land in moved.db.
             fs::rename(file, folder / "moved.db");
         }},
        {"replaced mid-run", [](const fs::path&, const fs::path&) {}, Outcome::Kept, "",
         [](const fs::path&, const fs::path& file) {
             const fs::path other = file.string() + ".other";
             {
                 // The block closes the new database before the rename, so a finished file with a
                 // table foreign to the game takes the store's place under the running game.
                 fw::SettingsDatabase db(other);
                 db.Execute("CREATE TABLE foreign_data (x)");
             }
             fs::rename(other, file);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        if (c.needsPermissions && geteuid() == 0) {
            continue;  // root ignores file permissions
        }
        Check(c);
        // Check may have returned early with the store open; closing here lets the next case begin
        // without it.
        Close();
    }
}

}  // namespace
