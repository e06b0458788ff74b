#pragma once

#include <cstdint>

namespace tavrik {

// Ids of the server's condition switches. 1 turns the debug log and window on, 3 the debug
// cheats, 5 skips advertisements; the others are not used by the client.
enum class ConditionId : std::int32_t {
    CID_1 = 1,
    CID_2 = 2,
    CID_3 = 3,
    CID_4 = 4,
    CID_5 = 5,
    CID_6 = 6,
};

}  // namespace tavrik
