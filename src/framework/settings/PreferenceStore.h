#pragma once

#include <string>
#include <string_view>

#include "framework/settings/KeyValueTable.h"
#include "framework/settings/SettingsDatabase.h"

namespace fw {

// The device's preference store: ints, floats and texts under string keys, kept apart from the
// settings in the "preferences" table of the settings database. Like SettingComponent it answers
// reads from memory and makes every change durable at the app's Commit() at the end of the frame
// in which it was made. A key read as another type than it was stored with gives the default,
// except that an int reads as a float.
class PreferenceStore {
public:
    // Loads the preferences table of `database`, which must outlive this store.
    explicit PreferenceStore(SettingsDatabase& database);

    // True when `key` holds a value.
    bool HasKey(std::string_view key) const;
    // Removes `key` if present.
    void DeleteKey(std::string_view key);
    // Removes every preference.
    void DeleteAll();

    // The int under `key`, or `defaultValue`.
    int GetInt(std::string_view key, int defaultValue = 0) const;
    // Stores an int under `key`.
    void SetInt(std::string_view key, int value);
    // The float under `key`, or `defaultValue`.
    float GetFloat(std::string_view key, float defaultValue = 0.0f) const;
    // Stores a float under `key`; NaN is logged as a warning and not stored.
    void SetFloat(std::string_view key, float value);
    // The text under `key`, or `defaultValue`.
    std::string GetString(std::string_view key, std::string_view defaultValue = {}) const;
    // Stores a text under `key`.
    void SetString(std::string_view key, std::string_view value);

    // Writes what changed since the last commit in one transaction; does nothing when nothing
    // changed. Called by the app once at the end of every frame. False when the write failed
    // (logged as a warning); the changes then stay pending for the next commit.
    bool Commit();
    // Commit() now and fold the write-ahead log into the file.
    bool Save();

private:
    KeyValueTable m_Table;
};

}  // namespace fw
