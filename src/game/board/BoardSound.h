#pragma once

#include <cstdint>
#include <optional>

namespace tavrik {

// Plays the board's sound effects by their id in the "SoundInfo" table, in the "Sound" group of
// the registry's sound component. A missing component plays nothing; an id without a row logs
// the warning "Can not load UI sound '{0}' from data table." and plays nothing.
class BoardSound {
public:
    // Sound ids of the board.
    static constexpr std::int32_t MergeFirst = 100;  // 100..104: merge, removal and grow pops
    static constexpr std::int32_t MergeLast = 104;
    static constexpr std::int32_t Lose = 105;
    static constexpr std::int32_t LandOnFruit = 106;
    static constexpr std::int32_t LandOnGround = 107;
    static constexpr std::int32_t RedLineWarning = 108;

    // Requests the sound; returns its serial id, or nullopt when nothing was requested.
    static std::optional<int> PlaySoundById(std::int32_t soundId, bool loop = false);
    // One of the five merge pops, chosen uniformly.
    static std::optional<int> PlayMergeSound();
    // Stops a sound started here; nothing when it has ended or there is no sound component.
    static void StopSound(int serialId);
};

}  // namespace tavrik
