#pragma once

#include <functional>
#include <string_view>

namespace tavrik {

// The rewarded-video request as every ad-gated button makes it. The configuration's ADSetting
// picks the route: Kinaro asks KinaroComponent::ShowRewardAd, OneSDK asks
// PlatformComponent::ShowAd(AT_RewardVideo, position, ..., 0, 0); any other value asks for
// nothing. Success (the success callback, or CALL_SUCCESS) calls onSuccess, where the button
// grants its reward; failure (the failure callback, or CALL_FALIED) calls onFailure and opens
// the hint "广告加载失败,请稍后再试". Every other status is ignored. The button sends its own
// statistics ("State" 1..4) around this call.
class RewardedVideo {
public:
    // False when nothing was requested (another route value, or the route's component is not
    // in the registry; the latter is logged as a warning).
    static bool Request(std::string_view position, std::function<void()> onSuccess,
                        std::function<void()> onFailure);
};

}  // namespace tavrik
