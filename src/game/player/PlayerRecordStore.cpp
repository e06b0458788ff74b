/*
 * Passes records between the settings store and the templates in the header as JSON text. LoadJson
 * hands on either a parsed object or nothing, and has an unreadable value copied aside first.
 * ReportDamaged makes the same kind of copy for a record that could be read in part, and SaveJson
 * writes the text made by Dump.
 */
#include "game/player/PlayerRecordStore.h"

#include <cstdio>

#include "framework/log/Log.h"
#include "framework/settings/SettingComponent.h"
#include "game/net/GMTimeUtils.h"

namespace tavrik {
namespace {

// The fields have fixed widths, so side keys of one record sort by time: 5 March 2024, 07:08:09
// gives "20240305-070809".
std::string CompactTime(const GMDateTime& time) {
    char text[32];
    std::snprintf(text, sizeof text, "%04d%02d%02d-%02d%02d%02d", time.Year(), time.Month(),
                  time.Day(), time.Hour(), time.Minute(), time.Second());
    return text;
}

}  // namespace

std::string PlayerRecordStore::KeepAside(fw::SettingComponent& setting, std::string_view key) {
    return setting.KeepAside(key, CompactTime(GMTimeUtils::CurrentNetTime()));
}

std::optional<nlohmann::json> PlayerRecordStore::LoadJson(fw::SettingComponent& setting,
                                                          std::string_view key) {
    if (!setting.HasSetting(key)) {
        return std::nullopt;
    }
    std::string reason;
    if (std::optional<std::string> text = setting.GetObjectJson(key)) {
        // With exceptions turned off, broken text comes back as a discarded value, which also
        // fails the is_object test below.
        nlohmann::json json = nlohmann::json::parse(*text, nullptr, false);
        if (json.is_object()) {
            return json;
        }
        reason = json.is_discarded() ? "it is not JSON" : "it is not a JSON object";
    } else {
        reason = "it is not text";
    }
    const std::string sideKey = KeepAside(setting, key);
    fw::Log::Warning("Player record '" + std::string(key) + "' cannot be read (" + reason +
                     "); its stored value is kept under '" + sideKey +
                     "' and a new record is made.");
    return std::nullopt;
}

void PlayerRecordStore::ReportDamaged(fw::SettingComponent& setting, std::string_view key,
                                      const std::vector<std::string>& damaged) {
    std::string members;
    for (const std::string& name : damaged) {
        members += (members.empty() ? "" : ", ") + name;
    }
    // The copy has to be made before the caller saves the record again, because a save replaces
    // the text under the key.
    const std::string sideKey = KeepAside(setting, key);
    fw::Log::Warning("Player record '" + std::string(key) + "' has unreadable members (" + members +
                     "), which keep their defaults; the stored text is kept under '" + sideKey +
                     "'.");
}

void PlayerRecordStore::SaveJson(fw::SettingComponent& setting, std::string_view key,
                                 const nlohmann::ordered_json& json) {
    setting.SetObjectJson(key, Dump(json));
}

std::string PlayerRecordStore::Dump(const nlohmann::ordered_json& json) {
    return json.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

}  // namespace tavrik
