/*
 * Sorts advertisement kinds into blocking and non-blocking, and maps them to the names used in
 * statistics.
 */
#include "game/platform/AdsType.h"

namespace tavrik {

bool IsBlockingAd(AdsType type) {
    switch (type) {
        case AdsType::AT_Banner_Top:
        case AdsType::AT_Banner_Bottom:
        case AdsType::AT_Native:
            return false;
        // None lands here too and counts as blocking, like an unknown value such as 7.
        default:
            return true;
    }
}

std::string_view AdName(AdsType type) {
    switch (type) {
        case AdsType::AT_Banner_Top:
            return "顶部banner";
        case AdsType::AT_Banner_Bottom:
            return "底部banner";
        case AdsType::AT_Interstitial:
            return "插屏广告";
        case AdsType::AT_RewardVideo:
            return "激励视频";
        case AdsType::AT_FullScreenVideo:
            return "全面屏";
        // Covers AT_Native and None as well as unknown values.
        default:
            return "";
    }
}

}  // namespace tavrik
