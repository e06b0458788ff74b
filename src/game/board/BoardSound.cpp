#include "game/board/BoardSound.h"

#include <string>

#include "framework/audio/PlaySoundParams.h"
#include "framework/audio/SoundComponent.h"
#include "framework/core/Random.h"
#include "framework/data/DataTableComponent.h"
#include "framework/log/Log.h"
#include "game/config/AssetUtility.h"
#include "game/config/GMSoundInfo.h"
#include "game/shell/GameEntryBase.h"

namespace tavrik {

namespace {
constexpr const char* kSoundGroupName = "Sound";
constexpr int kSoundLoadPriority = 30;
}  // namespace

std::optional<int> BoardSound::PlaySoundById(std::int32_t soundId, bool loop) {
    fw::SoundComponent* sound = GameEntryBase::Sound();
    if (sound == nullptr) {
        return std::nullopt;
    }
    const GMSoundInfo* row = nullptr;
    if (fw::DataTableComponent* tables = GameEntryBase::DataTable()) {
        if (auto* table = tables->GetDataTable<GMSoundInfo>()) {
            row = table->GetDataRow(soundId);
        }
    }
    if (row == nullptr) {
        fw::Log::Warning("Can not load UI sound '" + std::to_string(soundId) +
                         "' from data table.");
        return std::nullopt;
    }
    fw::PlaySoundParams params;
    params.priority = row->Priority();
    params.loop = loop;
    params.volumeInSoundGroup = row->Volume();
    return sound->PlaySound(AssetUtility::GetSoundAsset(row->AssetName()), kSoundGroupName,
                            kSoundLoadPriority, params);
}

std::optional<int> BoardSound::PlayMergeSound() {
    return PlaySoundById(fw::Random::Range(MergeFirst, MergeLast + 1));
}

void BoardSound::StopSound(int serialId) {
    if (fw::SoundComponent* sound = GameEntryBase::Sound()) {
        sound->StopSound(serialId);
    }
}

}  // namespace tavrik
