/*
 * Forwards calls to one KeyValueTable bound to the "preferences" table, adding only the conversion
 * of ints, floats and texts to StoredValue; changes stay in memory until Commit() or Save() passes
 * them on to the file.
 */
#include "framework/settings/PreferenceStore.h"

namespace fw {

PreferenceStore::PreferenceStore(SettingsDatabase& database)
    : m_Table(database, "preferences", "preferences") {}

bool PreferenceStore::HasKey(std::string_view key) const {
    return m_Table.Find(key) != nullptr;
}

void PreferenceStore::DeleteKey(std::string_view key) {
    m_Table.Remove(key);
}

void PreferenceStore::DeleteAll() {
    m_Table.RemoveAll();
}

int PreferenceStore::GetInt(std::string_view key, int defaultValue) const {
    return m_Table.GetInt(key, defaultValue);
}

void PreferenceStore::SetInt(std::string_view key, int value) {
    m_Table.Set(key, std::int64_t{value});
}

float PreferenceStore::GetFloat(std::string_view key, float defaultValue) const {
    return m_Table.GetFloat(key, defaultValue);
}

void PreferenceStore::SetFloat(std::string_view key, float value) {
    // Widening a float to double is exact, so GetFloat returns the same number, while GetInt on
    // this key gives its default because the stored type is not a whole number.
    m_Table.Set(key, double{value});
}

std::string PreferenceStore::GetString(std::string_view key, std::string_view defaultValue) const {
    return m_Table.GetString(key, defaultValue);
}

void PreferenceStore::SetString(std::string_view key, std::string_view value) {
    m_Table.Set(key, std::string(value));
}

bool PreferenceStore::Commit() {
    return m_Table.Commit();
}

bool PreferenceStore::Save() {
    return m_Table.Save();
}

}  // namespace fw
