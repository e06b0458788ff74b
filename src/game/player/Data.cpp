/*
 * Moves the text of Data records between the preference store and their JSON form.
 * Data<T>::Instance() reads through here and sets damaged text aside before a fresh or partly
 * filled object takes over, and Data<T>::Save() dumps the object and writes it back under the same
 * key. Without a store, reading gives empty text, so the object keeps its defaults.
 */
#include "game/player/Data.h"

#include <cstdio>

#include "framework/log/Log.h"
#include "framework/settings/PreferenceStore.h"
#include "game/net/GMTimeUtils.h"
#include "game/shell/GameEntryBase.h"

namespace tavrik::detail {

std::string ReadDataText(std::string_view key) {
    const fw::PreferenceStore* store = GameEntryBase::Preferences();
    return store == nullptr ? std::string() : store->GetString(key);
}

void WriteDataText(std::string_view key, const std::string& text) {
    fw::PreferenceStore* store = GameEntryBase::Preferences();
    if (store == nullptr) {
        fw::Log::Warning("Data: no preference store; '" + std::string(key) + "' is not saved.");
        return;
    }
    store->SetString(key, text);
}

// The text under `key` itself stays until the next save replaces it.
void KeepDataTextAside(std::string_view key, std::string_view reason) {
    fw::PreferenceStore* store = GameEntryBase::Preferences();
    if (store == nullptr) {
        return;
    }
    const GMDateTime now = GMTimeUtils::CurrentNetTime();
    char stamp[32];
    std::snprintf(stamp, sizeof stamp, "%04d%02d%02d-%02d%02d%02d", now.Year(), now.Month(),
                  now.Day(), now.Hour(), now.Minute(), now.Second());
    const std::string base = std::string(key) + ".corrupt." + stamp;
    std::string sideKey = base;
    // Two copies within one second share a stamp, so the second gets "-2" and neither overwrites
    // the other.
    for (int n = 2; store->HasKey(sideKey); ++n) {
        sideKey = base + "-" + std::to_string(n);
    }
    store->SetString(sideKey, store->GetString(key));
    fw::Log::Warning("Data '" + std::string(key) + "' cannot be fully read (" +
                     std::string(reason) + "); its stored text is kept under '" + sideKey + "'.");
}

std::string DumpDataJson(const nlohmann::ordered_json& json) {
    return json.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

}  // namespace tavrik::detail
