#pragma once

#include <chrono>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "framework/settings/SettingsDatabase.h"

namespace fw {

// One stored value: a whole number (bools are 0 and 1), a floating-point number or a text.
using StoredValue = std::variant<std::int64_t, double, std::string>;

// A string-keyed table of the settings database held entirely in memory, the shared core of
// SettingComponent and PreferenceStore. Reads are answered from memory; writes change memory and
// mark their key dirty; Commit() writes the dirty keys (and removals) in one transaction and does
// nothing when nothing changed. A commit that fails (file busy or failing) keeps every change
// pending for the next one, so nothing is lost while the disk misbehaves. A value of another type
// than asked for reads as the caller's default. The destructor commits what is still pending.
// A table whose schema is not (key TEXT PRIMARY KEY, value) makes the database move the file
// aside as corrupt and start fresh; a table missing from a file that had content is logged as a
// warning. When the database reopens its file under the running game, the whole table is
// written again from memory.
class KeyValueTable : private SettingsDatabaseClient {
public:
    // Creates the table `table` (a fixed identifier, never input) when missing and loads it;
    // `storeName` names the store in log lines. Throws std::runtime_error when it cannot be read.
    KeyValueTable(SettingsDatabase& database, std::string_view table, std::string_view storeName);
    // Commits what is still pending.
    ~KeyValueTable() override;
    KeyValueTable(const KeyValueTable&) = delete;
    KeyValueTable& operator=(const KeyValueTable&) = delete;

    // The value under `key`, or null when absent.
    const StoredValue* Find(std::string_view key) const;
    // A whole number stored under `key` as a bool (non-zero is true), else `defaultValue`.
    bool GetBool(std::string_view key, bool defaultValue) const;
    // A whole number stored under `key` that fits an int, else `defaultValue`.
    int GetInt(std::string_view key, int defaultValue) const;
    // A number stored under `key` that fits a float, else `defaultValue`.
    float GetFloat(std::string_view key, float defaultValue) const;
    // A text stored under `key`, else `defaultValue`.
    std::string GetString(std::string_view key, std::string_view defaultValue) const;

    // Stores `value` under `key`; a NaN cannot be stored, is logged as a warning and ignored.
    void Set(std::string_view key, StoredValue value);
    // Removes `key`; true when it was present.
    bool Remove(std::string_view key);
    // Removes every key.
    void RemoveAll();
    // Every key, in ascending byte order.
    std::vector<std::string> Keys() const;
    // How many keys are stored.
    std::size_t Count() const { return m_Values.size(); }
    // True when changes wait for a commit.
    bool HasPending() const { return m_ClearTable || !m_Dirty.empty(); }

    // Writes the pending changes in one transaction; true when they are durable (or there were
    // none). On failure logs a warning once per failing stretch and keeps the changes pending.
    bool Commit();
    // Commit(), then folds the write-ahead log into the main file.
    bool Save();

private:
    void ReleaseStatements() override;
    void Reattach() override;
    // Creates the table when missing and prepares the write statements.
    void Prepare();
    // Why the table in the file is not this store's own; nothing when it is (or is missing).
    std::optional<std::string> SchemaMismatch(bool& exists);
    void Load();
    bool Failed(const std::string& reason);

    SettingsDatabase& m_Database;
    std::string m_Table;
    std::string m_StoreName;
    SqlStatement m_Upsert;
    SqlStatement m_Delete;
    SqlStatement m_DeleteAll;
    std::map<std::string, StoredValue, std::less<>> m_Values;
    // Keys written or removed since the last commit; a key missing from m_Values is deleted.
    std::set<std::string, std::less<>> m_Dirty;
    // RemoveAll() since the last commit: the table is emptied before the dirty keys are written.
    bool m_ClearTable = false;
    // With nothing to write, the file is looked for only this often: the commit runs every frame.
    std::chrono::steady_clock::time_point m_NextIdleCheck{};
    // The last commit failed; the next success is logged so the log shows the stretch ended.
    bool m_CommitFailing = false;
};

}  // namespace fw
