#pragma once

#include <nlohmann/json.hpp>

#include <cstddef>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "framework/log/Log.h"
#include "framework/settings/KeyValueTable.h"
#include "framework/settings/SettingsDatabase.h"

namespace fw {

// The game's settings store: typed values and JSON objects under string keys, kept in the
// "settings" table of the settings database. Every value lives in memory, so reads cost nothing;
// a write only marks its key, and the app's Commit() at the end of each frame makes everything
// changed in that frame durable in one transaction. A crash therefore loses at most the frame in
// which it happens, never what earlier frames wrote. A key read as another type than it was
// stored with gives the default (bools are stored as whole numbers, so they read as ints too).
class SettingComponent {
public:
    // Loads the settings table of `database`, which must outlive this component.
    explicit SettingComponent(SettingsDatabase& database);

    // True when `key` holds a value.
    bool HasSetting(std::string_view key) const;
    // Removes `key`; true when it was present.
    bool RemoveSetting(std::string_view key);
    // Removes every setting.
    void RemoveAllSettings();
    // Every key, in ascending byte order.
    std::vector<std::string> GetAllSettingNames() const;
    // How many settings are stored.
    std::size_t Count() const;

    // The bool under `key`, or `defaultValue`.
    bool GetBool(std::string_view key, bool defaultValue = false) const;
    // Stores a bool under `key`.
    void SetBool(std::string_view key, bool value);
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

    // The JSON text under `key`, or nothing when absent.
    std::optional<std::string> GetObjectJson(std::string_view key) const;
    // Stores JSON text under `key`; throws std::invalid_argument naming the key when it does not
    // parse, so a broken record never reaches the disk.
    void SetObjectJson(std::string_view key, std::string_view json);

    // The object read from the JSON under `key` (T needs from_json); nothing when absent, or when
    // the text does not read as a T, which is also logged as a warning.
    template <typename T>
    std::optional<T> GetObject(std::string_view key) const;
    // Stores `object` as JSON under `key` (T needs to_json); throws std::invalid_argument naming
    // the key when it cannot be written as JSON (such as text that is not UTF-8).
    template <typename T>
    void SetObject(std::string_view key, const T& object);

    // Copies the value under `key`, as stored, to a free side key "{key}.corrupt.{stamp}" and
    // returns that key ("-2", "-3"... is appended when it is taken already), so an unreadable
    // record is kept before a fresh one is written over it. An empty `stamp` uses the machine's
    // local time as "yyyyMMdd-HHmmss". Returns "" (nothing copied) when `key` is absent.
    std::string KeepAside(std::string_view key, std::string_view stamp = {});

    // Writes what changed since the last commit in one transaction; does nothing when nothing
    // changed. Called by the app once at the end of every frame. False when the write failed
    // (logged as a warning); the changes then stay pending for the next commit.
    bool Commit();
    // Commit() now and fold the write-ahead log into the file (going to the background, quit).
    bool Save();

private:
    KeyValueTable m_Table;
};

template <typename T>
std::optional<T> SettingComponent::GetObject(std::string_view key) const {
    std::optional<std::string> json = GetObjectJson(key);
    if (!json) {
        return std::nullopt;
    }
    try {
        return nlohmann::json::parse(*json).get<T>();
    } catch (const nlohmann::json::exception& e) {
        Log::Warning("Setting '" + std::string(key) +
                     "' does not hold a readable object: " + e.what());
        return std::nullopt;
    }
}

template <typename T>
void SettingComponent::SetObject(std::string_view key, const T& object) {
    std::string json;
    try {
        json = nlohmann::json(object).dump();
    } catch (const nlohmann::json::exception& e) {
        throw std::invalid_argument("Cannot store setting '" + std::string(key) +
                                    "' as JSON: " + e.what());
    }
    m_Table.Set(key, std::move(json));
}

}  // namespace fw
