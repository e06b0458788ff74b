#pragma once

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "game/player/RecordJson.h"

namespace fw {
class SettingComponent;
}

namespace tavrik {

// Reads and writes the player records as JSON texts in the settings store, and mends what it
// cannot read. A stored text that is not a JSON object (cut short, overwritten, not text at all)
// is never thrown away: it is copied under a side key "{key}.corrupt.{yyyyMMdd-HHmmss}" (game
// clock, UTC+8), a warning names both keys, and the caller gets nothing, so it makes a fresh
// record as for a first launch. A JSON object with some members of the wrong type keeps every
// member that can be read; the original text goes to the side key the same way and the warning
// names the members that kept their defaults. Writing replaces the whole text under the key;
// the settings store makes it durable at the end of the frame.
class PlayerRecordStore {
public:
    // The settings keys of the records ("UsetData" is spelled so on purpose: it is the stored
    // key of every existing install).
    static constexpr const char* kUserDataKey = "UsetData";
    static constexpr const char* kWeaponDataKey = "WeaponData";
    static constexpr const char* kRedPointDataKey = "RedPointData";
    static constexpr const char* kPlayerTimeDataKey = "PlayerTimeData";
    static constexpr const char* kPlayerFruitDataKey = "PlayerFruitData";

    // The record under `key`, or nothing when the key is absent or holds nothing readable. The
    // paths of members that kept their defaults go to `damagedOut` when given.
    template <class T>
    static std::optional<T> Load(fw::SettingComponent& setting, std::string_view key,
                                 std::vector<std::string>* damagedOut = nullptr) {
        std::optional<nlohmann::json> json = LoadJson(setting, key);
        if (!json) {
            return std::nullopt;
        }
        T record;
        std::vector<std::string> damaged;
        RecordJson::Read(*json, record, damaged);
        if (!damaged.empty()) {
            ReportDamaged(setting, key, damaged);
        }
        if (damagedOut != nullptr) {
            *damagedOut = std::move(damaged);
        }
        return record;
    }

    // Stores `record` under `key` as one JSON object in stored field order.
    template <class T>
    static void Save(fw::SettingComponent& setting, std::string_view key, const T& record) {
        SaveJson(setting, key, RecordJson::Write(record));
    }

    // The JSON text a record is stored as. Bytes that are not UTF-8 (in a text field) are
    // replaced by U+FFFD, so writing never fails.
    template <class T>
    static std::string ToText(const T& record) {
        return Dump(RecordJson::Write(record));
    }

    // Copies the value under `key` to a fresh side key "{key}.corrupt.{time}" and returns that
    // key ("-2", "-3"... is appended when the key of this second is taken already).
    static std::string KeepAside(fw::SettingComponent& setting, std::string_view key);

private:
    // The parsed object under `key`; nothing when absent, or when unreadable (then kept aside).
    static std::optional<nlohmann::json> LoadJson(fw::SettingComponent& setting,
                                                  std::string_view key);
    static void ReportDamaged(fw::SettingComponent& setting, std::string_view key,
                              const std::vector<std::string>& damaged);
    static void SaveJson(fw::SettingComponent& setting, std::string_view key,
                         const nlohmann::ordered_json& json);
    static std::string Dump(const nlohmann::ordered_json& json);
};

}  // namespace tavrik
