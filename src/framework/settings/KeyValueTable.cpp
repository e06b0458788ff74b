#include "framework/settings/KeyValueTable.h"

#include <sqlite3.h>

#include <bit>
#include <cctype>
#include <cmath>
#include <limits>
#include <stdexcept>

#include "framework/log/Log.h"

namespace fw {

namespace {

// Exact equality: a double compares by its bits so -0.0 and 0.0 count as different writes.
bool SameValue(const StoredValue& a, const StoredValue& b) {
    if (a.index() != b.index()) {
        return false;
    }
    if (const double* x = std::get_if<double>(&a)) {
        return std::bit_cast<std::uint64_t>(*x) ==
               std::bit_cast<std::uint64_t>(std::get<double>(b));
    }
    return a == b;
}

int BindText(sqlite3_stmt* statement, int index, std::string_view text) {
    // SQLITE_STATIC is safe: every statement is stepped, reset and cleared before `text` goes.
    return sqlite3_bind_text64(statement, index, text.data(), text.size(), SQLITE_STATIC,
                               SQLITE_UTF8);
}

int BindValue(sqlite3_stmt* statement, int index, const StoredValue& value) {
    return std::visit(
        [&](const auto& v) -> int {
            using V = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<V, std::int64_t>) {
                return sqlite3_bind_int64(statement, index, v);
            } else if constexpr (std::is_same_v<V, double>) {
                return sqlite3_bind_double(statement, index, v);
            } else {
                return BindText(statement, index, v);
            }
        },
        value);
}

// Steps a write statement to completion and readies it for the next use.
int Run(sqlite3_stmt* statement) {
    int rc = sqlite3_step(statement);
    sqlite3_reset(statement);
    sqlite3_clear_bindings(statement);
    return rc;
}

std::string ColumnText(sqlite3_stmt* statement, int column) {
    const void* data = sqlite3_column_blob(statement, column);
    int size = sqlite3_column_bytes(statement, column);
    return data ? std::string(static_cast<const char*>(data), static_cast<std::size_t>(size))
                : std::string();
}

}  // namespace

KeyValueTable::KeyValueTable(SettingsDatabase& database, std::string_view table,
                             std::string_view storeName)
    : m_Database(database), m_Table(table), m_StoreName(storeName) {
    bool exists = false;
    if (std::optional<std::string> mismatch = SchemaMismatch(exists)) {
        // The file is not this game's store; keep it whole and start over rather than fail
        // every start on a statement that cannot work.
        m_Database.ReplaceCorruptFile(*mismatch);
    } else if (!exists && !m_Database.StartedEmpty()) {
        Log::Warning("The " + m_StoreName + " table is missing from '" +
                     m_Database.File().string() + "'; the " + m_StoreName + " start empty.");
    }
    Prepare();
    Load();
    m_Database.AddClient(*this);
}

KeyValueTable::~KeyValueTable() {
    Commit();
    m_Database.RemoveClient(*this);
}

std::optional<std::string> KeyValueTable::SchemaMismatch(bool& exists) {
    SqlStatement kind =
        m_Database.Prepare("SELECT type FROM sqlite_master WHERE lower(name) = lower(?1)");
    BindText(kind.get(), 1, m_Table);
    exists = sqlite3_step(kind.get()) == SQLITE_ROW;
    if (!exists) {
        return std::nullopt;
    }
    const std::string type = ColumnText(kind.get(), 0);
    if (type != "table") {
        return "'" + m_Table + "' is a " + type + ", not a table";
    }
    // The pragma takes no bound name; the table name is a fixed identifier of this program.
    SqlStatement info = m_Database.Prepare("PRAGMA table_info(\"" + m_Table + "\")");
    std::string columns;
    bool matches = true;
    int count = 0;
    while (sqlite3_step(info.get()) == SQLITE_ROW) {
        const std::string name = ColumnText(info.get(), 1);
        std::string declared = ColumnText(info.get(), 2);
        for (char& c : declared) {
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        }
        const bool primary = sqlite3_column_int(info.get(), 5) != 0;
        columns += (columns.empty() ? "" : ", ") + name;
        if (count == 0) {
            matches = matches && name == "key" && declared == "text" && primary;
        } else if (count == 1) {
            matches = matches && name == "value" && declared.empty() && !primary;
        }
        ++count;
    }
    if (matches && count == 2) {
        return std::nullopt;
    }
    return "table '" + m_Table + "' has the columns (" + columns + ") instead of (key, value)";
}

void KeyValueTable::Prepare() {
    // The value column has no declared type, so SQLite keeps each value's own type as bound.
    m_Database.Execute("CREATE TABLE IF NOT EXISTS " + m_Table +
                       " (key TEXT PRIMARY KEY NOT NULL, value NOT NULL) WITHOUT ROWID");
    m_Upsert =
        m_Database.Prepare("INSERT OR REPLACE INTO " + m_Table + " (key, value) VALUES (?1, ?2)");
    m_Delete = m_Database.Prepare("DELETE FROM " + m_Table + " WHERE key = ?1");
    m_DeleteAll = m_Database.Prepare("DELETE FROM " + m_Table);
}

void KeyValueTable::Load() {
    SqlStatement select = m_Database.Prepare("SELECT key, value FROM " + m_Table);
    int rc;
    while ((rc = sqlite3_step(select.get())) == SQLITE_ROW) {
        std::string key = ColumnText(select.get(), 0);
        switch (sqlite3_column_type(select.get(), 1)) {
            case SQLITE_INTEGER:
                m_Values.emplace(std::move(key), sqlite3_column_int64(select.get(), 1));
                break;
            case SQLITE_FLOAT:
                m_Values.emplace(std::move(key), sqlite3_column_double(select.get(), 1));
                break;
            default:
                // Text and blobs (written by other tools) both read as text.
                m_Values.emplace(std::move(key), ColumnText(select.get(), 1));
                break;
        }
    }
    if (rc != SQLITE_DONE) {
        throw std::runtime_error("Cannot read the " + m_StoreName + " from '" +
                                 m_Database.File().string() +
                                 "': " + sqlite3_errmsg(m_Database.Handle()));
    }
}

void KeyValueTable::ReleaseStatements() {
    m_Upsert.reset();
    m_Delete.reset();
    m_DeleteAll.reset();
}

void KeyValueTable::Reattach() {
    Prepare();
    // The fresh file holds nothing: everything in memory is pending again.
    m_Dirty.clear();
    for (const auto& [key, value] : m_Values) {
        m_Dirty.insert(key);
    }
    m_ClearTable = true;
}

const StoredValue* KeyValueTable::Find(std::string_view key) const {
    auto it = m_Values.find(key);
    return it == m_Values.end() ? nullptr : &it->second;
}

bool KeyValueTable::GetBool(std::string_view key, bool defaultValue) const {
    const StoredValue* value = Find(key);
    const std::int64_t* number = value ? std::get_if<std::int64_t>(value) : nullptr;
    return number ? *number != 0 : defaultValue;
}

int KeyValueTable::GetInt(std::string_view key, int defaultValue) const {
    const StoredValue* value = Find(key);
    const std::int64_t* number = value ? std::get_if<std::int64_t>(value) : nullptr;
    if (!number || *number < std::numeric_limits<int>::min() ||
        *number > std::numeric_limits<int>::max()) {
        return defaultValue;
    }
    return static_cast<int>(*number);
}

float KeyValueTable::GetFloat(std::string_view key, float defaultValue) const {
    const StoredValue* value = Find(key);
    if (!value) {
        return defaultValue;
    }
    if (const std::int64_t* number = std::get_if<std::int64_t>(value)) {
        return static_cast<float>(*number);
    }
    if (const double* real = std::get_if<double>(value)) {
        // Only another program can have stored a double beyond float range.
        if (std::isfinite(*real) && std::fabs(*real) > std::numeric_limits<float>::max()) {
            return defaultValue;
        }
        return static_cast<float>(*real);
    }
    return defaultValue;
}

std::string KeyValueTable::GetString(std::string_view key, std::string_view defaultValue) const {
    const StoredValue* value = Find(key);
    const std::string* text = value ? std::get_if<std::string>(value) : nullptr;
    return text ? *text : std::string(defaultValue);
}

void KeyValueTable::Set(std::string_view key, StoredValue value) {
    if (const double* real = std::get_if<double>(&value); real && std::isnan(*real)) {
        // SQLite stores NaN as NULL, which would read back as nothing after a restart.
        Log::Warning("Cannot store NaN under " + m_StoreName + " key '" + std::string(key) +
                     "'; the value is unchanged.");
        return;
    }
    auto it = m_Values.find(key);
    if (it != m_Values.end()) {
        if (SameValue(it->second, value)) {
            // Records are rewritten after every change, mostly unchanged: skip the disk write.
            return;
        }
        it->second = std::move(value);
    } else {
        m_Values.emplace(std::string(key), std::move(value));
    }
    m_Dirty.emplace(key);
}

bool KeyValueTable::Remove(std::string_view key) {
    auto it = m_Values.find(key);
    if (it == m_Values.end()) {
        return false;
    }
    m_Values.erase(it);
    m_Dirty.emplace(key);
    return true;
}

void KeyValueTable::RemoveAll() {
    m_Values.clear();
    m_Dirty.clear();
    m_ClearTable = true;
}

std::vector<std::string> KeyValueTable::Keys() const {
    std::vector<std::string> keys;
    keys.reserve(m_Values.size());
    for (const auto& [key, value] : m_Values) {
        keys.push_back(key);
    }
    return keys;
}

bool KeyValueTable::Commit() {
    if (!HasPending()) {
        // Nothing to write: a deleted or replaced file is still noticed (and rewritten from what
        // the game holds) within a second, without a file-system call on every frame.
        const auto now = std::chrono::steady_clock::now();
        if (now < m_NextIdleCheck) {
            return true;
        }
        m_NextIdleCheck = now + std::chrono::seconds(1);
    } else {
        m_NextIdleCheck = {};  // the first idle commit after a write looks again
    }
    // Before writing: a file deleted or replaced under the game must not swallow commits.
    if (!m_Database.EnsureFileInPlace()) {
        return Failed(m_Database.LastTransactionError());
    }
    if (!HasPending()) {
        return true;
    }
    if (!m_Database.BeginTransaction()) {
        return Failed(m_Database.LastTransactionError());
    }
    if (m_ClearTable && Run(m_DeleteAll.get()) != SQLITE_DONE) {
        return Failed(sqlite3_errmsg(m_Database.Handle()));
    }
    for (const std::string& key : m_Dirty) {
        auto it = m_Values.find(key);
        int rc;
        if (it != m_Values.end()) {
            BindText(m_Upsert.get(), 1, key);
            BindValue(m_Upsert.get(), 2, it->second);
            rc = Run(m_Upsert.get());
        } else {
            BindText(m_Delete.get(), 1, key);
            rc = Run(m_Delete.get());
        }
        if (rc != SQLITE_DONE) {
            return Failed(sqlite3_errmsg(m_Database.Handle()));
        }
    }
    if (!m_Database.CommitTransaction()) {
        return Failed(m_Database.LastTransactionError());
    }
    m_Dirty.clear();
    m_ClearTable = false;
    if (m_CommitFailing) {
        m_CommitFailing = false;
        Log::Info("The " + m_StoreName + " are written to '" + m_Database.File().string() +
                  "' again.");
    }
    return true;
}

bool KeyValueTable::Save() {
    bool committed = Commit();
    // Best effort: the data is already durable in the log; this only keeps the log short.
    m_Database.Checkpoint();
    return committed;
}

bool KeyValueTable::Failed(const std::string& reason) {
    m_Database.RollbackTransaction();
    if (!m_CommitFailing) {
        m_CommitFailing = true;
        Log::Warning("Cannot write the " + m_StoreName + " to '" + m_Database.File().string() +
                     "': " + reason + "; the changes are kept and retried at the next commit.");
    }
    return false;
}

}  // namespace fw
