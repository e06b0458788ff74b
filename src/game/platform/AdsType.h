#pragma once

#include <cstdint>
#include <string_view>

namespace tavrik {

// Kinds of advertisement the platform can show. Banners and native ads (1, 2, 5) sit beside the
// game and never block it; every other kind covers the screen, so only one of them may show at
// a time. The values travel as decimal numbers in the bridge's messages, so they never change.
enum class AdsType : std::int32_t {
    None = 0,
    AT_Banner_Top = 1,
    AT_Banner_Bottom = 2,
    AT_Interstitial = 3,
    AT_RewardVideo = 4,
    AT_Native = 5,
    AT_FullScreenVideo = 6,
};

// True for the kinds that cover the game (interstitial, reward and full-screen videos, and any
// value the table does not know).
bool IsBlockingAd(AdsType type);

// The name ad statistics give the kind ("激励视频" for reward videos); "" for kinds without one.
std::string_view AdName(AdsType type);

}  // namespace tavrik
