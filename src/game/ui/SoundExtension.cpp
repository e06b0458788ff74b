/*
 * Turns a sound id into a playing sound: the row is looked up in its data table, its asset name
 * becomes a path, its volume and priority become play parameters, and the sound component gets the
 * request. Only music leaves state behind, a serial id and the last track id, shared by all
 * callers whichever component they pass. Group settings take a separate path: the group is changed
 * first and the settings store is written after it.
 */
#include "game/ui/SoundExtension.h"

#include <string>

#include "framework/audio/SoundComponent.h"
#include "framework/data/DataTableComponent.h"
#include "framework/entity/EntityLogic.h"
#include "framework/log/Log.h"
#include "framework/settings/SettingComponent.h"
#include "game/config/AssetUtility.h"
#include "game/config/GMMusicInfo.h"
#include "game/config/GMSoundInfo.h"
#include "game/config/GMUISoundInfo.h"
#include "game/shell/GameEntryBase.h"

namespace tavrik {

namespace {

// The two fields have different lifetimes: stopping the music clears serialId but keeps
// lastMusicId, which is what lets a caller start the same track again.
struct MusicState {
    std::optional<int> serialId;
    std::int32_t lastMusicId = SoundExtension::DefaultMusicId;
};

// A function-local static, created on first use, so it is ready even when called during the
// start-up of other statics.
MusicState& State() {
    static MusicState state;
    return state;
}

// Gives null alike for no table component, no table of this row type and no row of this id, so
// callers need a single check.
template <typename TRow>
const TRow* FindRow(std::int32_t id) {
    fw::DataTableComponent* tables = GameEntryBase::DataTable();
    fw::DataTable<TRow>* table = tables ? tables->GetDataTable<TRow>() : nullptr;
    return table ? table->GetDataRow(id) : nullptr;
}

// Shared by the SoundInfo and UISoundInfo lookups, so the text alone does not tell which table
// lacked the id.
void WarnMissingSound(std::int32_t soundId) {
    fw::Log::Warning("Can not load UI sound '" + std::to_string(soundId) + "' from data table.");
}

// The named group, or null with the warning for an empty or unknown name.
fw::SoundGroup* FindGroup(fw::SoundComponent& soundComponent, std::string_view groupName) {
    if (groupName.empty()) {
        fw::Log::Warning("Sound group is invalid.");
        return nullptr;
    }
    fw::SoundGroup* group = soundComponent.GetSoundGroup(groupName);
    if (group == nullptr) {
        fw::Log::Warning("Sound group '" + std::string(groupName) + "' is invalid.");
    }
    return group;
}

// A spatialBlend of 0 plays flat and 1 plays fully positioned; the callers here pass just these
// two. Pitch and fade-in keep their defaults unless the caller sets them on the result.
fw::PlaySoundParams SoundParams(std::int32_t priority, float volume, bool isLoop,
                                float spatialBlend) {
    fw::PlaySoundParams params;
    params.priority = priority;
    params.loop = isLoop;
    params.volumeInSoundGroup = volume;
    params.spatialBlend = spatialBlend;
    return params;
}

}  // namespace

std::optional<int> SoundExtension::PlayMusic(fw::SoundComponent& soundComponent,
                                             std::int32_t musicId, std::any userData) {
    // Stopping comes before the lookup, so an id without a row still ends the current track and
    // leaves silence.
    StopMusic(soundComponent);
    const GMMusicInfo* row = FindRow<GMMusicInfo>(musicId);
    if (row == nullptr) {
        fw::Log::Warning("Can not load music '" + std::to_string(musicId) + "' from data table.");
        return std::nullopt;
    }
    // Recorded only once the row is known, so LastMusicID names a track that the table had when it
    // was requested.
    State().lastMusicId = musicId;
    fw::PlaySoundParams params = SoundParams(MusicPriority, row->Volume(), true, 0.f);
    params.fadeInSeconds = FadeVolumeDuration;
    State().serialId =
        soundComponent.PlaySound(AssetUtility::GetMusicAsset(row->AssetName()), MusicGroupName,
                                 MusicLoadPriority, params, std::move(userData));
    return State().serialId;
}

// Clears the serial id but not lastMusicId. A second call finds no id and returns at once.
void SoundExtension::StopMusic(fw::SoundComponent& soundComponent) {
    if (!State().serialId) {
        return;
    }
    soundComponent.StopSound(*State().serialId);
    State().serialId.reset();
}

std::optional<int> SoundExtension::PlaySoundById(fw::SoundComponent& soundComponent,
                                                 std::int32_t soundId,
                                                 fw::EntityLogic* bindingEntity, bool isLoop,
                                                 std::any userData) {
    const GMSoundInfo* row = FindRow<GMSoundInfo>(soundId);
    if (row == nullptr) {
        WarnMissingSound(soundId);
        return std::nullopt;
    }
    const std::string asset = AssetUtility::GetSoundAsset(row->AssetName());
    // An entity may be given and still have no node; the sound then plays flat, just as with no
    // entity.
    fw::Node* node = bindingEntity ? bindingEntity->GetNode() : nullptr;
    if (node != nullptr) {
        // Bound to the node and fully positioned. userData is moved here and again in the flat
        // call below, but only one of the two returns is reached.
        return soundComponent.PlaySound(asset, SoundGroupName, SoundLoadPriority,
                                        SoundParams(row->Priority(), row->Volume(), isLoop, 1.f),
                                        fw::NodeRef(node), std::move(userData));
    }
    return soundComponent.PlaySound(asset, SoundGroupName, SoundLoadPriority,
                                    SoundParams(row->Priority(), row->Volume(), isLoop, 0.f),
                                    std::move(userData));
}

// Takes a fixed point instead of a node, so the request carries no entity to follow and no user
// data.
std::optional<int> SoundExtension::PlaySoundById(fw::SoundComponent& soundComponent,
                                                 std::int32_t soundId, fw::Vec3 worldPosition,
                                                 bool isLoop) {
    const GMSoundInfo* row = FindRow<GMSoundInfo>(soundId);
    if (row == nullptr) {
        WarnMissingSound(soundId);
        return std::nullopt;
    }
    return soundComponent.PlaySound(
        AssetUtility::GetSoundAsset(row->AssetName()), SoundGroupName, SoundLoadPriority,
        SoundParams(row->Priority(), row->Volume(), isLoop, 1.f), worldPosition);
}

// Reads its own table, so the same number can mean one sound here and another in PlaySoundById.
std::optional<int> SoundExtension::PlayUISound(fw::SoundComponent& soundComponent,
                                               std::int32_t soundId, bool isLoop,
                                               std::any userData) {
    const GMUISoundInfo* row = FindRow<GMUISoundInfo>(soundId);
    if (row == nullptr) {
        WarnMissingSound(soundId);
        return std::nullopt;
    }
    return soundComponent.PlaySound(
        AssetUtility::GetUISoundAsset(row->AssetName()), UISoundGroupName, SoundLoadPriority,
        SoundParams(row->Priority(), row->Volume(), isLoop, 0.f), std::move(userData));
}

// Needs no table row, so there is no missing-row case and the result is a plain serial id rather
// than an optional. The caller supplies the pitch and volume that a row would otherwise settle.
int SoundExtension::PlaySpecialSound(fw::SoundComponent& soundComponent, std::string_view assetName,
                                     float pitch, float volume, bool isLoop) {
    fw::PlaySoundParams params = SoundParams(0, volume, isLoop, 0.f);
    params.pitch = pitch;
    return soundComponent.PlaySound(AssetUtility::GetSoundAsset(assetName), SoundGroupName, 0,
                                    params);
}

int SoundExtension::PlaySkillSoundByAssetName(fw::SoundComponent& soundComponent,
                                              std::string_view assetName, float pitch, float volume,
                                              bool isLoop) {
    return PlaySpecialSound(soundComponent, assetName, pitch, volume, isLoop);
}

// Passes the id on without touching the remembered music. Stop music through StopMusic, which also
// clears the id that MusicSerialId reports.
void SoundExtension::StopSoundById(fw::SoundComponent& soundComponent, int serialId) {
    soundComponent.StopSound(serialId);
}

void SoundExtension::PauseSoundById(fw::SoundComponent& soundComponent, int serialId) {
    soundComponent.PauseSound(serialId);
}

void SoundExtension::ResumeSoundById(fw::SoundComponent& soundComponent, int serialId) {
    soundComponent.ResumeSound(serialId);
}

// Takes the id by reference and empties it, so a caller can repeat the call freely: the first
// returns true, the next false, and the component is asked once.
bool SoundExtension::StopSound(fw::SoundComponent& soundComponent, std::optional<int>& serialId) {
    if (!serialId) {
        return false;
    }
    soundComponent.StopSound(*serialId);
    serialId.reset();
    return true;
}

void SoundExtension::Mute(fw::SoundComponent& soundComponent, std::string_view soundGroupName,
                          bool mute) {
    fw::SoundGroup* group = FindGroup(soundComponent, soundGroupName);
    if (group == nullptr) {
        return;
    }
    group->SetMute(mute);
    // Without a settings component the group is still muted for this run, but nothing is stored.
    // For the group "Music" the key is "Setting.MusicMuted".
    if (fw::SettingComponent* setting = GameEntryBase::Setting()) {
        setting->SetBool("Setting." + std::string(soundGroupName) + "Muted", mute);
        setting->Save();
    }
}

void SoundExtension::SetVolume(fw::SoundComponent& soundComponent, std::string_view soundGroupName,
                               float volume) {
    fw::SoundGroup* group = FindGroup(soundComponent, soundGroupName);
    if (group == nullptr) {
        return;
    }
    group->SetVolume(volume);
    if (fw::SettingComponent* setting = GameEntryBase::Setting()) {
        // Stores the volume read back from the group, not the argument, so the setting matches
        // what the group really holds after the change.
        setting->SetFloat("Setting." + std::string(soundGroupName) + "Volume", group->Volume());
        setting->Save();
    }
}

// A bad group name also gives false, so false alone does not prove that the group exists.
bool SoundExtension::IsMuted(fw::SoundComponent& soundComponent, std::string_view soundGroupName) {
    fw::SoundGroup* group = FindGroup(soundComponent, soundGroupName);
    return group != nullptr && group->Mute();
}

float SoundExtension::GetVolume(fw::SoundComponent& soundComponent,
                                std::string_view soundGroupName) {
    fw::SoundGroup* group = FindGroup(soundComponent, soundGroupName);
    return group != nullptr ? group->Volume() : 0.f;
}

std::optional<int> SoundExtension::MusicSerialId() {
    return State().serialId;
}

std::int32_t SoundExtension::LastMusicID() {
    return State().lastMusicId;
}

// Replaces the remembered state only and sends no stop to a component; call StopMusic first if a
// track is still playing.
void SoundExtension::Reset() {
    State() = MusicState{};
}

}  // namespace tavrik
