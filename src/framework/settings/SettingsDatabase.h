#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;

namespace fw {

// How the settings database is opened.
struct SettingsDatabaseDef {
    // The database file; the app passes "<data dir>/fruvia.db". ":memory:" opens a private
    // database that lives only as long as the object (for tests of code that uses the stores).
    std::filesystem::path file;
    // Sync the write-ahead log to the device at every commit, so a change survives a power cut
    // and not only a crash of the app. Costs one fsync in each frame that changed something.
    bool fullSync = true;
};

// Finalizes a prepared statement when its owner lets go of it.
struct SqlStatementDeleter {
    // Calls sqlite3_finalize.
    void operator()(sqlite3_stmt* statement) const;
};

// A prepared statement owned by the code that runs it.
using SqlStatement = std::unique_ptr<sqlite3_stmt, SqlStatementDeleter>;

// The one SQLite file behind the settings store and the preference store. It opens the file in
// WAL mode, and when the file turns out not to be a database (or fails the quick integrity check)
// it moves the file aside as "<file>.corrupt-<YYYYmmdd-HHMMSS>" together with its -wal, -shm and
// -journal companions, logs an error naming both files and starts a fresh database, so a damaged
// file never stops the player and is never deleted. A file that cannot be opened at all throws.
// Each store keeps its own table and its own per-frame transaction; the database only hands out
// statements and transactions. Single-threaded; it must outlive the stores built on it.
class SettingsDatabase {
public:
    // Opens (creating when missing) the file; throws std::runtime_error naming the file and the
    // reason when it cannot be opened or is read-only.
    explicit SettingsDatabase(const SettingsDatabaseDef& def);
    // Opens the file with the default definition.
    explicit SettingsDatabase(const std::filesystem::path& file);
    // Closes the connection, which folds the write-ahead log back into the file.
    ~SettingsDatabase();
    SettingsDatabase(const SettingsDatabase&) = delete;
    SettingsDatabase& operator=(const SettingsDatabase&) = delete;

    // The database file as opened.
    const std::filesystem::path& File() const { return m_File; }
    // Where a corrupt file found at open was moved to; empty when the file was sound.
    const std::optional<std::filesystem::path>& MovedAsideFile() const { return m_MovedAside; }
    // The raw connection, for the stores of this module and for tests.
    sqlite3* Handle() const { return m_Db; }

    // Runs fixed SQL (schema statements); throws std::runtime_error on failure.
    void Execute(std::string_view sql);
    // Prepares fixed SQL whose values are bound later; throws std::runtime_error on failure.
    SqlStatement Prepare(std::string_view sql);

    // Starts a write transaction; false (and nothing started) when the file is busy or failing.
    bool BeginTransaction();
    // Commits the open transaction; on failure rolls it back and returns false.
    bool CommitTransaction();
    // Abandons the open transaction, if any.
    void RollbackTransaction();
    // Copies the write-ahead log into the main file without waiting for readers; false on error.
    bool Checkpoint();
    // Why the last failed BeginTransaction or CommitTransaction failed.
    const std::string& LastTransactionError() const { return m_LastTransactionError; }

private:
    void Open();
    void Close();
    // Whether closing leaves the file and its write-ahead log untouched.
    void KeepFileOnClose(bool keep);
    // Empty when the open file passes the quick check, otherwise why it is corrupt; throws when
    // the file cannot be read at all.
    std::optional<std::string> FindCorruption();
    void MoveAside(const std::string& reason);
    [[noreturn]] void Fail(std::string_view what) const;

    std::filesystem::path m_File;
    bool m_FullSync = true;
    sqlite3* m_Db = nullptr;
    std::optional<std::filesystem::path> m_MovedAside;
    std::string m_LastTransactionError;
};

}  // namespace fw
