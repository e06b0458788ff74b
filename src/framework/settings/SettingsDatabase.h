#pragma once

#include <sys/types.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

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

// The machine's local time as "yyyyMMdd-HHmmss", for the names of files and keys kept aside.
std::string LocalFileStamp();

// Finalizes a prepared statement when its owner lets go of it.
struct SqlStatementDeleter {
    // Calls sqlite3_finalize.
    void operator()(sqlite3_stmt* statement) const;
};

// A prepared statement owned by the code that runs it.
using SqlStatement = std::unique_ptr<sqlite3_stmt, SqlStatementDeleter>;

// A store built on the database that must follow when the database reopens its file under a
// running game (the file was deleted, renamed or replaced, or a table turned out unusable).
class SettingsDatabaseClient {
public:
    virtual ~SettingsDatabaseClient() = default;
    // The connection is about to close: finalize every prepared statement.
    virtual void ReleaseStatements() = 0;
    // A fresh file is open: prepare again and write everything held in memory at the next
    // commit. Throws std::runtime_error when the fresh file cannot take the store's table.
    virtual void Reattach() = 0;
};

// The one SQLite file behind the settings store and the preference store. It opens the file in
// WAL mode, and when the file turns out not to be a database (or fails the quick integrity check)
// it moves the file aside as "<file>.corrupt-<YYYYmmdd-HHMMSS>" together with its -wal, -shm and
// -journal companions, logs an error naming both files and starts a fresh database, so a damaged
// file never stops the player and is never deleted. A file that cannot be opened at all throws.
// An empty (0-byte) file starts a fresh database with a warning.
//
// The stores keep everything in memory, so the file on disk can always be rebuilt from them:
// before each commit the database checks that the file at its path is still the one it has open
// (same device and inode). When the file was deleted, renamed or replaced under the running game
// it logs an error, keeps whatever now sits at the path aside as "<file>.replaced-<stamp>",
// opens a fresh file at the path and has every store write its whole state there.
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
    // The raw connection, for the stores of this module and for tests; null while a fresh file
    // could not be opened after the old one went away (retried at the next commit).
    sqlite3* Handle() const { return m_Db; }
    // True when this run started without any earlier content: the file was missing, empty, or
    // moved aside as corrupt. A store whose table is missing from a file that had content
    // warns, since its values were lost.
    bool StartedEmpty() const { return m_StartedEmpty; }

    // Registers a store that must follow a reopened file; it must unregister before it dies.
    void AddClient(SettingsDatabaseClient& client);
    // Unregisters a store.
    void RemoveClient(SettingsDatabaseClient& client);
    // Makes sure the open file is the file at the path, reopening a fresh one (and having every
    // store rewrite its state) when it was deleted, renamed or replaced. True when a usable file
    // is open; false (logged, retried at the next call) when no fresh file could be opened.
    // Does nothing for ":memory:".
    bool EnsureFileInPlace();
    // For a store whose table in this file is unusable (a schema that is not its own): moves the
    // whole file aside as corrupt, logs `reason`, opens a fresh one and has every other store
    // rewrite its state there. Throws std::runtime_error when no fresh file can be opened.
    void ReplaceCorruptFile(const std::string& reason);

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
    // WAL and sync mode on the checked connection, and the identity of the file at the path.
    void Configure();
    void Close();
    // Closes the connection after every client let go of its statements.
    void DetachClients();
    // Opens a fresh file at the path and reattaches every client; throws on failure.
    void ReopenFresh();
    // Remembers which -wal and -shm files at the path belong to this connection.
    void NoteCompanions();
    // Removes this connection's -wal and -shm left at the path after it closed.
    void RemoveOwnCompanions();
    // Whether closing leaves the file and its write-ahead log untouched.
    void KeepFileOnClose(bool keep);
    // Empty when the open file passes the quick check, otherwise why it is corrupt; throws when
    // the file cannot be read at all.
    std::optional<std::string> FindCorruption();
    void MoveAside(const std::string& reason);
    // Renames the file at the path and its companions to "<path><tag><stamp>"; returns the new
    // name of the main file (empty when only companions were found). Throws on failure.
    std::string RenameAside(const std::string& tag);
    [[noreturn]] void Fail(std::string_view what) const;

    std::filesystem::path m_File;
    bool m_FullSync = true;
    sqlite3* m_Db = nullptr;
    std::optional<std::filesystem::path> m_MovedAside;
    std::string m_LastTransactionError;
    bool m_StartedEmpty = false;
    // Device and inode of the file the connection has open.
    dev_t m_Device = 0;
    ino_t m_Inode = 0;
    // Device and inode of this connection's -wal and -shm files once they exist (0: not yet).
    // SQLite leaves both behind when the main file moved; only these are removed then.
    dev_t m_WalDevice = 0;
    ino_t m_WalInode = 0;
    dev_t m_ShmDevice = 0;
    ino_t m_ShmInode = 0;
    std::vector<SettingsDatabaseClient*> m_Clients;
    // A fresh file could not be opened after the old one went away; logged once per stretch.
    bool m_ReopenFailing = false;
};

}  // namespace fw
