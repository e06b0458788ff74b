#pragma once

#include <cstdint>
#include <span>

#include "game/player/RecordFieldList.h"

namespace tavrik {

// The prop stock, stored under "WeaponData". Counts never go below 0 (the player service clamps
// them). The "hasUse" flags only remember that a prop was used once, which hides its "new"
// badge. A stored text without `gravityModelNum` reads as one shake use, as the constructor
// gives one.
class WeaponData {
public:
#define TAVRIK_WEAPONDATA_FIELDS(X)                                                    \
    X(std::int32_t, hammerNum, HammerNum, 0) /* hammers owned */                       \
    X(bool, hasUseHammer, HasUseHammer, false)                                         \
    X(std::int32_t, riseRedLineNum, RiseRedLineNum, 0) /* ladders owned */             \
    X(bool, hasUseRiseRedLine, HasUseRiseRedLine, false)                               \
    X(std::int32_t, gravityModelNum, GravityModelNum, 1) /* gravity-mode uses owned */ \
    X(bool, hasUseGravityModel, HasUseGravityModel, false)                             \
    X(bool, hasUseForeKnow, HasUseForeKnow, false)

    TAVRIK_WEAPONDATA_FIELDS(TAVRIK_RECORD_MEMBER)
    TAVRIK_WEAPONDATA_FIELDS(TAVRIK_RECORD_PROPERTY)

    bool operator==(const WeaponData&) const = default;

    // The counts the player service never lets fall below zero.
    static std::span<const RecordRange> Ranges() {
        static constexpr RecordRange kRanges[] = {
            {"hammerNum", 0.0, kRecordCountMax},
            {"riseRedLineNum", 0.0, kRecordCountMax},
            {"gravityModelNum", 0.0, kRecordCountMax},
        };
        return kRanges;
    }

    TAVRIK_RECORD_FIELDS(WeaponData, TAVRIK_WEAPONDATA_FIELDS)
};

}  // namespace tavrik
