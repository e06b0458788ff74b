/*
 * Forwards the board's sound requests to the registry's sound component, fetched anew on each
 * call, so the board also runs without one.
 */
#include "game/board/BoardSound.h"

#include "framework/audio/SoundComponent.h"
#include "framework/core/Random.h"
#include "game/shell/GameEntryBase.h"
#include "game/ui/SoundExtension.h"

namespace tavrik {

std::optional<int> BoardSound::PlaySoundById(std::int32_t soundId, bool loop) {
    fw::SoundComponent* sound = GameEntryBase::Sound();
    if (sound == nullptr) {
        return std::nullopt;
    }
    return SoundExtension::PlaySoundById(*sound, soundId, nullptr, loop);
}

std::optional<int> BoardSound::PlayMergeSound() {
    // Range leaves out its upper bound for integers: Range(100, 105) draws 100 to 104.
    return PlaySoundById(fw::Random::Range(MergeFirst, MergeLast + 1));
}

void BoardSound::StopSound(int serialId) {
    if (fw::SoundComponent* sound = GameEntryBase::Sound()) {
        SoundExtension::StopSoundById(*sound, serialId);
    }
}

}  // namespace tavrik
