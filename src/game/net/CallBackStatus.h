#pragma once

#include <cstdint>

namespace tavrik {

// The outcome reported to callbacks of the server layer, the downloads and the advertisement
// platform. Each request's callback gets exactly one final status (CALL_SUCCESS, CALL_FALIED,
// ...); CALL_START and CALL_UPDATE are progress reports before it.
enum class CallBackStatus : std::int32_t {
    CALL_SUCCESS = 1,
    CALL_FALIED = 2,
    CALL_SURE = 3,
    CALL_CANCEL = 4,
    CALL_GO = 5,
    CALL_LOADFALIED = 6,
    CALL_ERROR = 7,
    CALL_AD_SHOW = 8,
    CALL_AD_CLICK = 9,
    CALL_AD_LOADED = 10,
    CALL_START = 11,
    CALL_UPDATE = 12,
    CALL_INVALID = 13,
    CALL_SKIPPED = 14,
    CALL_CLOSE = 15,
};

}  // namespace tavrik
