#pragma once

#include "game/player/RecordFieldList.h"

namespace tavrik {

// The reminder dots of the home screen and the garden, stored under "RedPointData". All start
// false.
class RedPointData {
public:
#define TAVRIK_REDPOINTDATA_FIELDS(X)                                                       \
    X(bool, isHaveSignIn, IsHaveSignIn, false)       /* today's sign-in can be collected */ \
    X(bool, isCanGiveManure, IsCanGiveManure, false) /* fertilizer owned, tree can grow */  \
    X(bool, isCanGetOnlineReward, IsCanGetOnlineReward, false) /* online reward ready */

    TAVRIK_REDPOINTDATA_FIELDS(TAVRIK_RECORD_MEMBER)
    TAVRIK_REDPOINTDATA_FIELDS(TAVRIK_RECORD_PROPERTY)

    bool operator==(const RedPointData&) const = default;

    TAVRIK_RECORD_FIELDS(RedPointData, TAVRIK_REDPOINTDATA_FIELDS)
};

}  // namespace tavrik
