/*
 * Turns requests for ads, login and payment into bridge calls and hands the bridge's text answers
 * to the callback waiting under the request's key. ShowAd, Login and ToPay fill the callback map
 * before calling the bridge; LoginData and PaymentReturnData empty it through TakeCallBack.
 * Repeated requests differ: an ad replaces the waiting callback, a login keeps it, a payment is
 * refused.
 */
#include "game/platform/PlatformComponentBase.h"

#include <sys/utsname.h>

#include <algorithm>
#include <cctype>
#include <optional>
#include <stdexcept>
#include <vector>

#include "framework/log/Log.h"
#include "game/net/NetJson.h"
#include "game/net/NetValue.h"
#include "game/platform/BridgeMessage.h"
#include "game/platform/GMDebug.h"
#include "game/platform/GamePlatformBridge.h"

namespace tavrik {

PlatformComponentBase::~PlatformComponentBase() = default;

// Returned by reference, so an override of ChangingClassName can assign another name, which then
// holds for every component.
std::string& PlatformComponentBase::ClassName() {
    static std::string className = "com.tavrik.service.JniService";
    return className;
}

PlatformInterface& PlatformComponentBase::Platform() {
    if (!mPlatform) {
        // Must run before CreatePlatform, so a class name changed by an override is in place when
        // the bridge is built.
        ChangingClassName();
        mPlatform = CreatePlatform();
    }
    return *mPlatform;
}

std::unique_ptr<PlatformInterface> PlatformComponentBase::CreatePlatform() {
    return std::make_unique<GamePlatformBridge>(*this);
}

PlatformComponentBase::CallBack PlatformComponentBase::TakeCallBack(std::string_view key) {
    const auto it = mCallBacks.find(key);
    if (it == mCallBacks.end()) {
        return {};
    }
    CallBack callBack = std::move(it->second);
    mCallBacks.erase(it);
    return callBack;
}

void PlatformComponentBase::ShowAd(AdsType type, std::string_view placeId, CallBack callBack,
                                   float px, float py) {
    // Stored before the bridge is asked, so the result finds it even if it arrives during that
    // call. Position "shop" gives the key "AD_shop".
    if (callBack) {
        std::string key(kAdKeyPrefix);
        key.append(placeId);
        mCallBacks.insert_or_assign(std::move(key), std::move(callBack));
    }
    Platform().ShowAd(type, placeId, px, py);
}

void PlatformComponentBase::CloseAd(AdsType type) {
    Platform().CloseAd(type);
}

void PlatformComponentBase::LocalUserAuthenticate(std::function<void(bool success)> callback) {
    if (callback) {
        callback(false);
    }
}

void PlatformComponentBase::ToPay(int pId, CallBack callBack) {
    if (mCallBacks.count(kPayKey) != 0) {
        // The bridge's answer names no request, so a second pending payment could be paid to
        // the wrong caller; it is refused instead.
        GMDebug::Log("ToPay: a payment is pending; product " + std::to_string(pId) +
                     " is refused.");
        if (callBack) {
            callBack(std::any(pId), CallBackStatus::CALL_FALIED);
        }
        return;
    }
    if (callBack) {
        mCallBacks.emplace(std::string(kPayKey), std::move(callBack));
    }
    Platform().ToPay(pId, 1);
}

void PlatformComponentBase::PaymentReturnData(std::string_view data) {
    const std::vector<std::string_view> fields = BridgeMessage::Split(data);
    int productId = 0;
    int status = 0;
    // Failure stands unless both fields parse. "12#x" keeps CALL_FALIED with product 12; "12"
    // alone fails the size test before its id is read, so the warning branch reads it for the
    // callback.
    CallBackStatus result = CallBackStatus::CALL_FALIED;
    if (fields.size() >= 2 && BridgeMessage::ParseInt(fields[0], productId) &&
        BridgeMessage::ParseInt(fields[1], status)) {
        result = static_cast<CallBackStatus>(status);
    } else {
        fw::Log::Warning("PaymentReturnData: unreadable message '" + std::string(data) +
                         "'; the payment is reported as failed.");
        BridgeMessage::ParseInt(fields[0], productId);
    }
    // An answer with no callback waiting is dropped. The key is free before the callback runs, so
    // a ToPay made inside it is not refused.
    if (CallBack callBack = TakeCallBack(kPayKey)) {
        callBack(std::any(productId), result);
    }
}

void PlatformComponentBase::Login(CallBack action) {
    // While a login is waiting, the new action is dropped uncalled, yet the bridge is asked again;
    // the next answer goes to the earlier action.
    if (action && mCallBacks.count(kLoginKey) == 0) {
        mCallBacks.emplace(std::string(kLoginKey), std::move(action));
    }
    Platform().Login(1);
}

void PlatformComponentBase::LoginData(std::string_view data) {
    std::any object;
    CallBackStatus status = CallBackStatus::CALL_FALIED;
    // Empty text skips both the parsing and the warning, leaving the failed status and the empty
    // object.
    if (!data.empty()) {
        const std::optional<nlohmann::json> json = NetJson::Parse(data);
        try {
            if (!json) {
                throw std::invalid_argument("not JSON");
            }
            NetLoginData login;
            login.FromJson(*json);
            // Object and status are set only after FromJson has returned, so a throw leaves an
            // empty object with CALL_FALIED.
            object = std::move(login);
            status = CallBackStatus::CALL_SUCCESS;
        } catch (const std::exception& e) {
            fw::Log::Warning(std::string("LoginData: unreadable login result (") + e.what() +
                             "); the login is reported as failed.");
        }
    }
    if (CallBack callBack = TakeCallBack(kLoginKey)) {
        callBack(std::move(object), status);
    }
}

bool PlatformComponentBase::IsIphoneX() {
    return Platform().IsIphoneX();
}

bool PlatformComponentBase::IsIpad() const {
    return IsIpadModel(DeviceModel());
}

bool PlatformComponentBase::IsIpadModel(std::string_view model) {
    // The cast is needed because isspace is undefined for negative char values other than EOF.
    while (!model.empty() && std::isspace(static_cast<unsigned char>(model.front()))) {
        model.remove_prefix(1);
    }
    while (!model.empty() && std::isspace(static_cast<unsigned char>(model.back()))) {
        model.remove_suffix(1);
    }
    if (model.size() < 3) {
        return false;
    }
    // " iPad8,1" is trimmed and its head becomes "ipa", so the answer is true; "x86_64" gives
    // "x86", so false.
    std::string head(model.substr(0, 3));
    std::transform(head.begin(), head.end(), head.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (head == "iph") {
        return false;
    }
    return head == "ipa";
}

std::string PlatformComponentBase::DeviceModel() const {
    utsname info{};
    if (uname(&info) != 0) {
        // An empty name is shorter than three characters, so IsIpad answers false when uname
        // fails.
        return {};
    }
    return info.machine;
}

std::string PlatformComponentBase::GetChannel() {
    return Platform().GetChannel();
}

}  // namespace tavrik
