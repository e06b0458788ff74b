#pragma once

#include <cstdint>
#include <string>

#include "framework/data/DataRowSchema.h"
#include "game/config/GMDataRow.h"

namespace tavrik {

// An effect's life time and sound, keyed by the effect id.
// Table "QXEffectInfo".
class GMQXEffectInfo : public GMDataRow<GMQXEffectInfo> {
public:
    // Seconds until the effect is removed.
    float DestructionTime() const { return m_DestructionTime; }
    // SoundInfo id played with it (0 = none).
    std::int32_t EffectSound() const { return m_EffectSound; }

    // The fields in file order: Id, then DestructionTime, EffectSound.
    static const fw::DataRowSchema<GMQXEffectInfo>& Schema();

private:
    float m_DestructionTime = 0.f;
    std::int32_t m_EffectSound = 0;
};

}  // namespace tavrik
