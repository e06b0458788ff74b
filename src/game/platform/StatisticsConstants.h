#pragma once

#include <cstdint>

namespace tavrik {

// Numbered statistics events; the id sent is the decimal value. 1000..1100 are the ad events of
// the platform route, 8000..8002 the switches of the settings form.
enum class StatisticsConstants : std::int32_t {
    E_1000 = 1000,  // a reward video was shown (position)
    E_1001 = 1001,  // a reward video was asked for on the platform route (position)
    E_1002 = 1002,  // a reward video failed, was cancelled, skipped or invalid (position)
    E_1003 = 1003,  // a reward video ended with success (position)
    E_1004 = 1004,  // a reward video was clicked (position)
    E_1005 =
        1005,  // a reward video ended early (position; "0" cancelled, "1" skipped, "2" invalid)
    E_1100 = 1100,  // an interstitial was shown (position)
    E_2000 = 2000,
    E_2001 = 2001,
    E_2002 = 2002,
    E_2003 = 2003,
    E_3000 = 3000,
    E_3001 = 3001,
    E_3002 = 3002,
    E_3003 = 3003,
    E_3004 = 3004,
    E_3005 = 3005,
    E_3006 = 3006,
    E_3007 = 3007,
    E_4000 = 4000,
    E_4001 = 4001,
    E_4002 = 4002,
    E_4003 = 4003,
    E_5000 = 5000,
    E_5001 = 5001,
    E_5002 = 5002,
    E_6001 = 6001,
    E_6002 = 6002,
    E_7000 = 7000,
    E_7001 = 7001,
    E_8000 = 8000,  // music switched ("SettingForm", "1" on / "0" off)
    E_8001 = 8001,  // sound effects switched
    E_8002 = 8002,  // vibration switched
};

}  // namespace tavrik
