/*
 * Sends a rewarded-video request down the configured route and brings either route's answer to the
 * same two caller functions. Request returns true once a component has been asked, which says
 * nothing about the video's outcome. When it returns false, neither function runs and no hint
 * opens, so the caller has to handle that case itself.
 */
#include "game/platform/RewardedVideo.h"

#include <any>
#include <memory>
#include <string>

#include "framework/log/Log.h"
#include "game/platform/KinaroComponent.h"
#include "game/platform/PlatformComponent.h"
#include "game/platform/PlatformHooks.h"
#include "game/platform/PlatformRegistry.h"
#include "game/shell/GMConfigComponent.h"
#include "game/shell/GameEntryBase.h"
#include "game/ui/GameText.h"

namespace tavrik {

bool RewardedVideo::Request(std::string_view position, std::function<void()> onSuccess,
                            std::function<void()> onFailure) {
    const GMConfigComponent* config = GameEntryBase::GmConfig();
    if (config == nullptr) {
        fw::Log::Warning("RewardedVideo: no configuration; no ad is requested.");
        return false;
    }
    // Shared by both routes. onFailure is captured by copy because the answer may come after
    // Request has returned; it runs before the hint opens.
    auto failed = [onFailure] {
        if (onFailure) {
            onFailure();
        }
        PlatformHooks::OpenHint(GameText::Get(kAdFailedHint));
    };
    switch (config->ADSetting) {
        case ADSetting::Kinaro: {
            KinaroComponent* kinaro = PlatformRegistry::Kinaro();
            if (kinaro == nullptr) {
                fw::Log::Warning("RewardedVideo: no publisher bridge; no ad is requested.");
                return false;
            }
            // The position is not passed on here; only the platform route uses it.
            kinaro->ShowRewardAd(
                [onSuccess] {
                    if (onSuccess) {
                        onSuccess();
                    }
                },
                failed);
            return true;
        }
        case ADSetting::OneSDK: {
            PlatformComponent* platform = GameEntryBase::Platform();
            if (platform == nullptr) {
                fw::Log::Warning("RewardedVideo: no platform component; no ad is requested.");
                return false;
            }
            // May call back before it returns: a request made while a blocking ad shows fails at
            // once, so onFailure can run before the caller sees true.
            platform->ShowAd(
                AdsType::AT_RewardVideo, position,
                [onSuccess, failed](std::any, CallBackStatus status) {
                    if (status == CallBackStatus::CALL_SUCCESS) {
                        if (onSuccess) {
                            onSuccess();
                        }
                    } else if (status == CallBackStatus::CALL_FALIED) {
                        failed();
                    }
                },
                0.f, 0.f);
            return true;
        }
        default:
            return false;
    }
}

}  // namespace tavrik
