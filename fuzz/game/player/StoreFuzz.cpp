// Player records and the dictionary store as they are read back from the settings store,
// whatever text a damaged or hand-edited store holds under their keys. The first byte picks the
// key, the rest is the stored text. A record that loads must write out as a text that loads to
// the same record; one that does not load must leave the stored text aside, unchanged.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "framework/settings/SettingComponent.h"
#include "framework/settings/SettingsDatabase.h"
#include "fuzz/FuzzSupport.h"
#include "game/config/GMDictionaryData.h"
#include "game/player/GMUserData.h"
#include "game/player/PlayerFruitData.h"
#include "game/player/PlayerRecordStore.h"
#include "game/player/PlayerTimeData.h"
#include "game/player/RedPointData.h"
#include "game/player/WeaponData.h"
#include "game/shell/GameEntryBase.h"

namespace {

using tavrik::PlayerRecordStore;

fw::SettingComponent& Settings() {
    static fw::SettingsDatabase database(fw::SettingsDatabaseDef{":memory:", false});
    static fw::SettingComponent settings(database);
    return settings;
}

// The stored text of a record that did not load is under exactly one side key.
bool KeptAside(fw::SettingComponent& settings, std::string_view key, std::string_view text) {
    int sides = 0;
    for (const std::string& name : settings.GetAllSettingNames()) {
        if (name.rfind(std::string(key) + ".corrupt.", 0) == 0) {
            ++sides;
            if (settings.GetString(name) != text) {
                return false;
            }
        }
    }
    return sides == 1;
}

template <class T>
void Record(fw::SettingComponent& settings, const char* key, std::string_view text) {
    settings.SetString(key, text);
    const std::optional<T> record = PlayerRecordStore::Load<T>(settings, key);
    if (!record) {
        FUZZ_CHECK(KeptAside(settings, key, text));
        return;
    }
    const std::string written = PlayerRecordStore::ToText(*record);
    settings.RemoveAllSettings();
    settings.SetString(key, written);
    const std::optional<T> again = PlayerRecordStore::Load<T>(settings, key);
    FUZZ_CHECK(again.has_value());
    FUZZ_CHECK(PlayerRecordStore::ToText(*again) == written);
    // A record written by the game reads back whole: nothing is set aside.
    FUZZ_CHECK(settings.Count() == 1);
}

void Dictionary(fw::SettingComponent& settings, std::string_view text) {
    settings.SetString(tavrik::GMDictionaryData::SaveDataKey, text);
    tavrik::GMDictionaryData::Reset();
    tavrik::GMDictionaryData& store = tavrik::GMDictionaryData::Instance();
    // Every key the store holds is found, and the saved form holds the same entries.
    for (std::size_t i = 0; i < store.Count(); ++i) {
        FUZZ_CHECK(store.GetDictionary(store.At(i).Key()) == &store.At(i));
    }
    const std::size_t count = store.Count();
    tavrik::GMDictionaryData::Reset();
    FUZZ_CHECK(tavrik::GMDictionaryData::Instance().Count() == count);
    tavrik::GMDictionaryData::Reset();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::QuietLog();
    if (size == 0) {
        return 0;
    }
    fw::SettingComponent& settings = Settings();
    tavrik::GameEntryBase::Setting() = &settings;
    settings.RemoveAllSettings();
    const std::string_view text = fuzz::Text(data + 1, size - 1);
    switch (data[0] % 6) {
        case 0:
            Record<tavrik::GMUserData>(settings, PlayerRecordStore::kUserDataKey, text);
            break;
        case 1:
            Record<tavrik::WeaponData>(settings, PlayerRecordStore::kWeaponDataKey, text);
            break;
        case 2:
            Record<tavrik::RedPointData>(settings, PlayerRecordStore::kRedPointDataKey, text);
            break;
        case 3:
            Record<tavrik::PlayerTimeData>(settings, PlayerRecordStore::kPlayerTimeDataKey, text);
            break;
        case 4:
            Record<tavrik::PlayerFruitData>(settings, PlayerRecordStore::kPlayerFruitDataKey, text);
            break;
        default:
            Dictionary(settings, text);
            break;
    }
    settings.RemoveAllSettings();
    return 0;
}
