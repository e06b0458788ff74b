#include "framework/settings/SettingsDatabase.h"

#include <sqlite3.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <stdexcept>
#include <system_error>

#include "framework/log/Log.h"

namespace fw {

namespace {

constexpr const char* kMemoryFile = ":memory:";

// Codes that mean the bytes on disk are not a sound database, as opposed to an unreadable file.
bool IsCorruptionCode(int rc) {
    int primary = rc & 0xff;
    return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT;
}

}  // namespace

std::string LocalFileStamp() {
    std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &tm);
    return stamp;
}

void SqlStatementDeleter::operator()(sqlite3_stmt* statement) const {
    sqlite3_finalize(statement);
}

SettingsDatabase::SettingsDatabase(const SettingsDatabaseDef& def)
    : m_File(def.file), m_FullSync(def.fullSync) {
    try {
        std::error_code ec;
        if (m_File == kMemoryFile || !std::filesystem::exists(m_File, ec)) {
            m_StartedEmpty = true;
        } else if (std::filesystem::is_regular_file(m_File, ec) &&
                   std::filesystem::file_size(m_File, ec) == 0 && !ec) {
            // SQLite reads a 0-byte file as a fresh database; say so, since a file that existed
            // and held nothing usually means something cut it short.
            m_StartedEmpty = true;
            Log::Warning("Settings database '" + m_File.string() +
                         "' is empty (0 bytes); starting a fresh one.");
        }
        Open();
        if (std::optional<std::string> reason = FindCorruption()) {
            MoveAside(*reason);
            Open();
            if (std::optional<std::string> again = FindCorruption()) {
                Fail("the fresh database is unreadable: " + *again);
            }
            m_StartedEmpty = true;
        }
        Configure();
    } catch (...) {
        Close();
        throw;
    }
}

void SettingsDatabase::Configure() {
    KeepFileOnClose(false);
    SqlStatement wal = Prepare("PRAGMA journal_mode=WAL");
    int rc = sqlite3_step(wal.get());
    if (rc != SQLITE_ROW) {
        Fail(sqlite3_errmsg(m_Db));
    }
    std::string mode = reinterpret_cast<const char*>(sqlite3_column_text(wal.get(), 0));
    if (mode != "wal" && m_File != kMemoryFile) {
        // Still correct, only slower and less robust; happens on file systems without the
        // shared memory WAL needs.
        Log::Warning("Settings database '" + m_File.string() + "' runs in journal mode '" + mode +
                     "' instead of WAL.");
    }
    Execute(m_FullSync ? "PRAGMA synchronous=FULL" : "PRAGMA synchronous=NORMAL");
    if (m_File != kMemoryFile) {
        struct stat info {};
        if (::stat(m_File.c_str(), &info) != 0) {
            Fail("the file vanished while it was opened");
        }
        m_Device = info.st_dev;
        m_Inode = info.st_ino;
    }
}

SettingsDatabase::SettingsDatabase(const std::filesystem::path& file)
    : SettingsDatabase(SettingsDatabaseDef{.file = file}) {}

SettingsDatabase::~SettingsDatabase() {
    Close();
}

void SettingsDatabase::Open() {
    std::error_code ec;
    if (m_File != kMemoryFile && std::filesystem::is_directory(m_File, ec)) {
        throw std::runtime_error("Cannot open settings database '" + m_File.string() +
                                 "': it is a directory");
    }
    int rc =
        sqlite3_open_v2(m_File.c_str(), &m_Db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc != SQLITE_OK) {
        Fail(m_Db ? sqlite3_errmsg(m_Db) : sqlite3_errstr(rc));
    }
    sqlite3_extended_result_codes(m_Db, 1);
    // Until the file has passed the check, closing must not checkpoint the log into it or delete
    // the log: a corrupt file and its log are moved aside exactly as they were found.
    KeepFileOnClose(true);
    // SQLite quietly falls back to read-only when the file is write-protected; every commit would
    // then fail, so refuse it here where the player can still be told.
    if (sqlite3_db_readonly(m_Db, "main") == 1) {
        Fail("the file is read-only");
    }
}

void SettingsDatabase::KeepFileOnClose(bool keep) {
    int flag = keep ? 1 : 0;
    sqlite3_db_config(m_Db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, flag, nullptr);
    sqlite3_file_control(m_Db, "main", SQLITE_FCNTL_PERSIST_WAL, &flag);
}

void SettingsDatabase::Close() {
    if (m_Db) {
        sqlite3_close_v2(m_Db);
        m_Db = nullptr;
    }
}

std::optional<std::string> SettingsDatabase::FindCorruption() {
    sqlite3_stmt* raw = nullptr;
    // Preparing reads the schema page, so a file that is not a database already fails here.
    int rc = sqlite3_prepare_v2(m_Db, "PRAGMA quick_check", -1, &raw, nullptr);
    SqlStatement check(raw);
    if (rc == SQLITE_OK) {
        rc = sqlite3_step(check.get());
    }
    if (IsCorruptionCode(rc)) {
        return std::string(sqlite3_errmsg(m_Db));
    }
    if (rc != SQLITE_ROW) {
        Fail(sqlite3_errmsg(m_Db));
    }
    std::string first = reinterpret_cast<const char*>(sqlite3_column_text(check.get(), 0));
    if (first != "ok") {
        // The report spans lines; the log wants one.
        std::replace(first.begin(), first.end(), '\n', ' ');
        return "integrity check: " + first;
    }
    return std::nullopt;
}

std::string SettingsDatabase::RenameAside(const std::string& tag) {
    const std::string file = m_File.string();
    std::string aside = file + tag + LocalFileStamp();
    std::error_code ec;
    // rename() replaces silently, and an earlier copy from the same second must survive.
    for (int n = 2; std::filesystem::exists(aside, ec); ++n) {
        aside = file + tag + LocalFileStamp() + "-" + std::to_string(n);
    }
    // The companions move too: a stale log or journal left beside the fresh file would be
    // replayed into it. Named "<aside>-wal" etc. so the moved copy still opens with its log.
    std::string moved;
    for (const char* suffix : {"", "-wal", "-shm", "-journal"}) {
        std::filesystem::path from = file + suffix;
        if (!std::filesystem::exists(std::filesystem::symlink_status(from, ec))) {
            continue;
        }
        std::filesystem::rename(from, aside + suffix, ec);
        if (ec) {
            throw std::runtime_error("Cannot move settings database '" + from.string() + "' to '" +
                                     aside + suffix + "': " + ec.message());
        }
        if (*suffix == '\0') {
            moved = aside;
        }
    }
    return moved;
}

void SettingsDatabase::MoveAside(const std::string& reason) {
    Close();
    const std::string aside = RenameAside(".corrupt-");
    m_MovedAside = aside;
    Log::Error("Settings database '" + m_File.string() + "' is corrupt (" + reason +
               "); moved it to '" + aside + "' and started a fresh one.");
}

void SettingsDatabase::AddClient(SettingsDatabaseClient& client) {
    m_Clients.push_back(&client);
}

void SettingsDatabase::RemoveClient(SettingsDatabaseClient& client) {
    std::erase(m_Clients, &client);
}

void SettingsDatabase::DetachClients() {
    // Every statement goes before the close: a connection closed with live statements lingers
    // and would checkpoint into, and delete the log of, the fresh file at the same path.
    for (SettingsDatabaseClient* client : m_Clients) {
        client->ReleaseStatements();
    }
    Close();
}

namespace {

bool SameFile(const std::string& path, dev_t device, ino_t inode) {
    struct stat info {};
    return inode != 0 && ::stat(path.c_str(), &info) == 0 && info.st_dev == device &&
           info.st_ino == inode;
}

void Identify(const std::string& path, dev_t& device, ino_t& inode) {
    struct stat info {};
    if (inode == 0 && ::stat(path.c_str(), &info) == 0) {
        device = info.st_dev;
        inode = info.st_ino;
    }
}

}  // namespace

void SettingsDatabase::NoteCompanions() {
    if (m_File != kMemoryFile && (m_WalInode == 0 || m_ShmInode == 0)) {
        Identify(m_File.string() + "-wal", m_WalDevice, m_WalInode);
        Identify(m_File.string() + "-shm", m_ShmDevice, m_ShmInode);
    }
}

void SettingsDatabase::RemoveOwnCompanions() {
    // Their content is already in the moved file and in the stores' memory.
    std::error_code ec;
    if (SameFile(m_File.string() + "-wal", m_WalDevice, m_WalInode)) {
        std::filesystem::remove(m_File.string() + "-wal", ec);
    }
    if (SameFile(m_File.string() + "-shm", m_ShmDevice, m_ShmInode)) {
        std::filesystem::remove(m_File.string() + "-shm", ec);
    }
    m_WalInode = 0;
    m_ShmInode = 0;
}

void SettingsDatabase::ReopenFresh() {
    std::error_code ec;
    // The data folder may have gone with the file; it is the game's own, so it comes back.
    std::filesystem::create_directories(m_File.parent_path(), ec);
    // A 0-byte file alone holds nothing to keep (an earlier attempt here may have made it).
    const bool emptyAlone = std::filesystem::is_regular_file(m_File, ec) &&
                            std::filesystem::file_size(m_File, ec) == 0 &&
                            !std::filesystem::exists(m_File.string() + "-wal", ec) &&
                            !std::filesystem::exists(m_File.string() + "-journal", ec);
    const std::string aside = emptyAlone ? std::string() : RenameAside(".replaced-");
    if (!aside.empty()) {
        Log::Warning("The file found at '" + m_File.string() + "' is kept as '" + aside + "'.");
    }
    Open();
    if (std::optional<std::string> reason = FindCorruption()) {
        Fail("the fresh database is unreadable: " + *reason);
    }
    Configure();
    m_StartedEmpty = true;
    for (SettingsDatabaseClient* client : m_Clients) {
        client->Reattach();
    }
}

bool SettingsDatabase::EnsureFileInPlace() {
    if (m_File == kMemoryFile) {
        return true;
    }
    if (m_Db) {
        struct stat info {};
        if (::stat(m_File.c_str(), &info) == 0 && info.st_dev == m_Device &&
            info.st_ino == m_Inode) {
            return true;
        }
        std::error_code ec;
        const bool replaced = std::filesystem::exists(m_File, ec);
        // The file that moved away gets what its log holds, so a renamed copy is complete.
        sqlite3_wal_checkpoint_v2(m_Db, nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
        Log::Error("Settings database '" + m_File.string() + "' was " +
                   (replaced ? "replaced by another file" : "deleted or moved away") +
                   " while the game ran; writing everything the game holds to a fresh file "
                   "there.");
        DetachClients();
        RemoveOwnCompanions();
    }
    try {
        ReopenFresh();
    } catch (const std::exception& e) {
        DetachClients();
        m_LastTransactionError = e.what();
        if (!m_ReopenFailing) {
            m_ReopenFailing = true;
            Log::Error(std::string(e.what()) +
                       "; everything stays in memory and the file is tried again at the next "
                       "commit.");
        }
        return false;
    }
    if (m_ReopenFailing) {
        m_ReopenFailing = false;
        Log::Info("Settings database '" + m_File.string() + "' is open again.");
    }
    return true;
}

void SettingsDatabase::ReplaceCorruptFile(const std::string& reason) {
    DetachClients();
    m_WalInode = 0;
    m_ShmInode = 0;
    MoveAside(reason);
    ReopenFresh();
}

void SettingsDatabase::Fail(std::string_view what) const {
    std::string message =
        "Cannot open settings database '" + m_File.string() + "': " + std::string(what);
    int osError = m_Db ? sqlite3_system_errno(m_Db) : 0;
    if (osError != 0) {
        message += " (" + std::string(std::strerror(osError)) + ")";
    }
    throw std::runtime_error(message);
}

void SettingsDatabase::Execute(std::string_view sql) {
    SqlStatement statement = Prepare(sql);
    int rc = sqlite3_step(statement.get());
    while (rc == SQLITE_ROW) {
        rc = sqlite3_step(statement.get());
    }
    if (rc != SQLITE_DONE) {
        throw std::runtime_error("Settings database '" + m_File.string() +
                                 "': " + sqlite3_errmsg(m_Db) + " in: " + std::string(sql));
    }
}

SqlStatement SettingsDatabase::Prepare(std::string_view sql) {
    sqlite3_stmt* raw = nullptr;
    int rc = sqlite3_prepare_v3(m_Db, sql.data(), static_cast<int>(sql.size()),
                                SQLITE_PREPARE_PERSISTENT, &raw, nullptr);
    SqlStatement statement(raw);
    if (rc != SQLITE_OK) {
        throw std::runtime_error("Settings database '" + m_File.string() +
                                 "': " + sqlite3_errmsg(m_Db) + " in: " + std::string(sql));
    }
    return statement;
}

bool SettingsDatabase::BeginTransaction() {
    if (!m_Db) {
        m_LastTransactionError = "the settings database is not open";
        return false;
    }
    // IMMEDIATE takes the write lock now, so a busy file fails before anything is written.
    if (sqlite3_exec(m_Db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK) {
        return true;
    }
    m_LastTransactionError = sqlite3_errmsg(m_Db);
    return false;
}

bool SettingsDatabase::CommitTransaction() {
    if (sqlite3_exec(m_Db, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK) {
        NoteCompanions();
        return true;
    }
    // A failed COMMIT can leave the transaction open; close it so the next frame starts clean.
    m_LastTransactionError = sqlite3_errmsg(m_Db);
    RollbackTransaction();
    return false;
}

void SettingsDatabase::RollbackTransaction() {
    if (m_Db && !sqlite3_get_autocommit(m_Db)) {
        sqlite3_exec(m_Db, "ROLLBACK", nullptr, nullptr, nullptr);
    }
}

bool SettingsDatabase::Checkpoint() {
    return m_Db && sqlite3_wal_checkpoint_v2(m_Db, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr,
                                             nullptr) == SQLITE_OK;
}

}  // namespace fw
