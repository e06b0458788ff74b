/*
 * Keeps typed settings and JSON texts in one KeyValueTable bound to the "settings" table. Setters
 * turn their argument into a whole number, double or text before handing it to the table, and
 * getters fall back when the stored type does not match. JSON is stored as ordinary text, so it
 * shares keys with plain strings. Changes reach the file through Commit() or Save().
 */
#include "framework/settings/SettingComponent.h"

#include <stdexcept>

namespace fw {

SettingComponent::SettingComponent(SettingsDatabase& database)
    : m_Table(database, "settings", "settings") {}

bool SettingComponent::HasSetting(std::string_view key) const {
    return m_Table.Find(key) != nullptr;
}

bool SettingComponent::RemoveSetting(std::string_view key) {
    return m_Table.Remove(key);
}

void SettingComponent::RemoveAllSettings() {
    m_Table.RemoveAll();
}

std::vector<std::string> SettingComponent::GetAllSettingNames() const {
    return m_Table.Keys();
}

std::size_t SettingComponent::Count() const {
    return m_Table.Count();
}

bool SettingComponent::GetBool(std::string_view key, bool defaultValue) const {
    return m_Table.GetBool(key, defaultValue);
}

void SettingComponent::SetBool(std::string_view key, bool value) {
    // Stored as 1 or 0, so GetInt on the key returns that number.
    m_Table.Set(key, std::int64_t{value ? 1 : 0});
}

int SettingComponent::GetInt(std::string_view key, int defaultValue) const {
    return m_Table.GetInt(key, defaultValue);
}

void SettingComponent::SetInt(std::string_view key, int value) {
    m_Table.Set(key, std::int64_t{value});
}

float SettingComponent::GetFloat(std::string_view key, float defaultValue) const {
    return m_Table.GetFloat(key, defaultValue);
}

void SettingComponent::SetFloat(std::string_view key, float value) {
    m_Table.Set(key, double{value});
}

std::string SettingComponent::GetString(std::string_view key, std::string_view defaultValue) const {
    return m_Table.GetString(key, defaultValue);
}

void SettingComponent::SetString(std::string_view key, std::string_view value) {
    m_Table.Set(key, std::string(value));
}

std::optional<std::string> SettingComponent::GetObjectJson(std::string_view key) const {
    const StoredValue* value = m_Table.Find(key);
    // A number under the key yields null here and reads as absent. A text stored by SetString is
    // returned without a JSON check.
    const std::string* text = value ? std::get_if<std::string>(value) : nullptr;
    return text ? std::optional<std::string>(*text) : std::nullopt;
}

void SettingComponent::SetObjectJson(std::string_view key, std::string_view json) {
    // Checked before the table is touched, so a rejected text, including an empty one, leaves the
    // earlier value in place.
    if (!nlohmann::json::accept(json)) {
        throw std::invalid_argument("Cannot store setting '" + std::string(key) +
                                    "': the text is not valid JSON");
    }
    m_Table.Set(key, std::string(json));
}

std::string SettingComponent::KeepAside(std::string_view key, std::string_view stamp) {
    const StoredValue* value = m_Table.Find(key);
    if (value == nullptr) {
        return {};
    }
    const std::string base =
        std::string(key) + ".corrupt." + (stamp.empty() ? LocalFileStamp() : std::string(stamp));
    std::string sideKey = base;
    // The lookup also sees keys not yet committed: two calls for "a" with stamp "s" give
    // "a.corrupt.s", then "a.corrupt.s-2".
    for (int n = 2; HasSetting(sideKey); ++n) {
        sideKey = base + "-" + std::to_string(n);
    }
    // A copy: Set may move the map's nodes around.
    StoredValue copy = *value;
    // The original stays under its key; a fresh record set there before the next Commit() is
    // written in the same transaction as this copy.
    m_Table.Set(sideKey, std::move(copy));
    return sideKey;
}

bool SettingComponent::Commit() {
    return m_Table.Commit();
}

bool SettingComponent::Save() {
    return m_Table.Save();
}

}  // namespace fw
