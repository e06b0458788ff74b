#pragma once

#include <any>
#include <cstdint>
#include <optional>
#include <string_view>

#include "framework/core/Vector.h"

namespace fw {
class EntityLogic;
class SoundComponent;
}  // namespace fw

namespace tavrik {

// Every sound of the game goes through here: music, board and garden effects, and interface
// sounds, each addressed by its id in the MusicInfo, SoundInfo or UISoundInfo table and played
// in the sound group of its kind. It keeps the one music track that plays, so an advertisement
// can stop it and restart the last one afterwards, and stores every group's mute flag and volume
// in the settings store ("Setting.{group}Muted", "Setting.{group}Volume") as soon as they change.
//
// Tables come from the registry's data table component, settings from its settings component.
// A missing row or a bad group name is logged as a warning and the call does nothing.
class SoundExtension {
public:
    static constexpr const char* MusicGroupName = "Music";
    static constexpr const char* SoundGroupName = "Sound";
    static constexpr const char* UISoundGroupName = "UISound";
    // Seconds the music fades in over when it starts.
    static constexpr float FadeVolumeDuration = 1.0f;
    // Load priorities of the requests (higher are started first within a frame).
    static constexpr int MusicLoadPriority = 20;
    static constexpr int SoundLoadPriority = 30;
    // Play priority of music within its group.
    static constexpr int MusicPriority = 64;
    // The music started before the first PlayMusic (the home theme).
    static constexpr std::int32_t DefaultMusicId = 1000;

    // Stops the current music, then starts the MusicInfo row's track looping, fading in. The
    // serial id, or none (warning "Can not load music '{0}' from data table.") without a row;
    // LastMusicID then stays as it was.
    static std::optional<int> PlayMusic(fw::SoundComponent& soundComponent, std::int32_t musicId,
                                        std::any userData = {});
    // Stops the current music at once and forgets it; nothing when none plays.
    static void StopMusic(fw::SoundComponent& soundComponent);

    // The SoundInfo row's sound in "Sound": positioned and following the entity's node while it
    // lives when one is given, flat otherwise. None (warning "Can not load UI sound '{0}' from
    // data table.") without a row.
    static std::optional<int> PlaySoundById(fw::SoundComponent& soundComponent,
                                            std::int32_t soundId,
                                            fw::EntityLogic* bindingEntity = nullptr,
                                            bool isLoop = false, std::any userData = {});
    // As above, positioned at a world point (world units).
    static std::optional<int> PlaySoundById(fw::SoundComponent& soundComponent,
                                            std::int32_t soundId, fw::Vec3 worldPosition,
                                            bool isLoop = false);
    // The UISoundInfo row's sound in "UISound", flat; none (the same warning) without a row.
    static std::optional<int> PlayUISound(fw::SoundComponent& soundComponent, std::int32_t soundId,
                                          bool isLoop = false, std::any userData = {});
    // The sound asset of that name in "Sound", play priority 0, flat, with the given pitch
    // (playback speed factor), volume within the group (0..1) and loop flag.
    static int PlaySpecialSound(fw::SoundComponent& soundComponent, std::string_view assetName,
                                float pitch, float volume, bool isLoop);
    static int PlaySkillSoundByAssetName(fw::SoundComponent& soundComponent,
                                         std::string_view assetName, float pitch, float volume,
                                         bool isLoop);

    // Forwarded to the sound component.
    static void StopSoundById(fw::SoundComponent& soundComponent, int serialId);
    static void PauseSoundById(fw::SoundComponent& soundComponent, int serialId);
    static void ResumeSoundById(fw::SoundComponent& soundComponent, int serialId);
    // Stops the sound whose id is set and clears the id; false when it is not set.
    static bool StopSound(fw::SoundComponent& soundComponent, std::optional<int>& serialId);

    // Set the group's mute flag / volume (0..1) and store it in the settings store, saved at
    // once. An empty name: warning "Sound group is invalid."; a group the component does not
    // have: warning "Sound group '{0}' is invalid."; nothing changes then.
    static void Mute(fw::SoundComponent& soundComponent, std::string_view soundGroupName,
                     bool mute);
    static void SetVolume(fw::SoundComponent& soundComponent, std::string_view soundGroupName,
                          float volume);
    // The group's mute flag / volume; false / 0 with the same warnings for a bad name.
    static bool IsMuted(fw::SoundComponent& soundComponent, std::string_view soundGroupName);
    static float GetVolume(fw::SoundComponent& soundComponent, std::string_view soundGroupName);

    // The serial id of the music that plays, or none.
    static std::optional<int> MusicSerialId();
    // The id of the music started last (DefaultMusicId before any); music restarts with it
    // after an advertisement.
    static std::int32_t LastMusicID();
    // Forgets the music and sets LastMusicID back to DefaultMusicId (tests, restarts).
    static void Reset();
};

}  // namespace tavrik
