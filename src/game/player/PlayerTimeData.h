#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "game/player/RecordFieldList.h"

namespace tavrik {

// The daily timers, stored under "PlayerTimeData": the online-reward countdown and the sign-in
// cycle. The countdown is lowered in memory once a second and reaches the store with the next
// save of this record, so a launch resumes from the last written value. `lastSignTime` is a
// game-clock time as "yyyy-MM-dd HH:mm:ss" (GMTimeUtils::FormatDateTime); empty means never.
class PlayerTimeData {
public:
#define TAVRIK_PLAYERTIMEDATA_FIELDS(X)                                                          \
    X(std::int32_t, lastOnLineCountDown, LastOnLineCountDown, 0)     /* seconds of play left */  \
    X(std::int32_t, currentOnLineRewardID, CurrentOnLineRewardID, 0) /* online-reward id */      \
    X(std::string, lastSignTime, LastSignTime, {})     /* game-clock time of the last sign-in */ \
    X(std::int32_t, currentSignDay, CurrentSignDay, 0) /* sign-ins in this cycle */

    TAVRIK_PLAYERTIMEDATA_FIELDS(TAVRIK_RECORD_MEMBER)
    TAVRIK_PLAYERTIMEDATA_FIELDS(TAVRIK_RECORD_PROPERTY)

    bool operator==(const PlayerTimeData&) const = default;

    // The id and the day count only ever grow from zero.
    static std::span<const RecordRange> Ranges() {
        static constexpr RecordRange kRanges[] = {
            {"currentOnLineRewardID", 0.0, kRecordCountMax},
            {"currentSignDay", 0.0, kRecordCountMax},
        };
        return kRanges;
    }

    TAVRIK_RECORD_FIELDS(PlayerTimeData, TAVRIK_PLAYERTIMEDATA_FIELDS)
};

}  // namespace tavrik
