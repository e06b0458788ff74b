#pragma once

#include <any>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "game/net/CallBackStatus.h"
#include "game/platform/AdsType.h"
#include "game/platform/PlatformInterface.h"

namespace tavrik {

// The platform component's base: it owns the bridge to the phone (created on first use), keeps
// one pending callback per key ("AD_" + ad position, "Login", "ToPay") and turns the bridge's
// text messages into calls of those callbacks. Each pending callback is called at most once: it
// is taken out of the map before it runs, so a callback may ask for the same thing again.
// Main thread only.
class PlatformComponentBase {
public:
    // (data, status): the ad type, a NetLoginData or the product id (int), boxed.
    using CallBack = std::function<void(std::any data, CallBackStatus status)>;

    static constexpr std::string_view kAdKeyPrefix = "AD_";
    static constexpr std::string_view kLoginKey = "Login";
    static constexpr std::string_view kPayKey = "ToPay";

    PlatformComponentBase() = default;
    PlatformComponentBase(const PlatformComponentBase&) = delete;
    PlatformComponentBase& operator=(const PlatformComponentBase&) = delete;
    virtual ~PlatformComponentBase();

    // The bridge, created on first use (ChangingClassName runs first).
    PlatformInterface& Platform();
    // The host's Java class of the Android bridge, shared by every component.
    static std::string& ClassName();

    virtual void ChangingClassName() {}
    // The app came back to the foreground.
    virtual void EnterForeground() {}
    // Stores callBack under "AD_" + placeId (an older one there is dropped uncalled) and asks
    // the bridge to show the ad. px, py: banner position, unused by videos.
    virtual void ShowAd(AdsType type, std::string_view placeId, CallBack callBack, float px,
                        float py);
    virtual void CloseAd(AdsType type);
    // The bridge's ad status message: type#status#position#unit id#error code#error message.
    virtual void AdStatusListen(std::string_view /*data*/) {}
    // The bridge's ad result message: type#status#position.
    virtual void OnVideoAdReward(std::string_view /*data*/) {}
    virtual void SubmitScore(int /*type*/, std::int64_t /*score*/,
                             std::string_view /*leaderBoardId*/) {}
    virtual void OpenLeaderBoards() {}
    // Signs in to the phone's game-centre service; this desktop build has none, so the
    // callback hears false at once.
    virtual void LocalUserAuthenticate(std::function<void(bool success)> callback);
    virtual void GetMyScore(std::string_view /*leaderboardID*/,
                            std::function<void(std::int64_t score)> /*callback*/) {}
    // Stores callBack under "ToPay" and asks the bridge to pay for product pId. While another
    // payment is pending the new one fails at once with (pId, CALL_FALIED).
    virtual void ToPay(int pId, CallBack callBack);
    // The bridge's payment message: product id#status. Calls the "ToPay" callback with (product
    // id, status); a message it cannot read reports CALL_FALIED.
    virtual void PaymentReturnData(std::string_view data);

    // Stores action under "Login" unless one is pending, then asks the bridge to log in.
    void Login(CallBack action);
    // The bridge's login message: a NetLoginData JSON object (CALL_SUCCESS), or empty
    // (CALL_FALIED, no object). Calls the "Login" callback.
    void LoginData(std::string_view data);

    bool IsIphoneX();
    // Whether DeviceModel() names a tablet (see IsIpadModel).
    bool IsIpad() const;
    // Lower-cased and trimmed: false when it starts with "iph", true when it starts with "ipa";
    // anything shorter than 3 characters is no tablet.
    static bool IsIpadModel(std::string_view model);
    // The device's model name; the machine type on a desktop.
    virtual std::string DeviceModel() const;
    std::string GetChannel();

    // A blocking ad is on the screen.
    bool IsShowingAd() const { return mIsShowingAd; }
    bool HasCallBack(std::string_view key) const { return mCallBacks.count(key) != 0; }

protected:
    // The bridge this component talks to; the game's always answers by itself.
    virtual std::unique_ptr<PlatformInterface> CreatePlatform();
    // Removes and returns the callback under key (empty when there is none).
    CallBack TakeCallBack(std::string_view key);

    std::unique_ptr<PlatformInterface> mPlatform;
    std::map<std::string, CallBack, std::less<>> mCallBacks;
    bool mIsShowingAd = false;
};

}  // namespace tavrik
