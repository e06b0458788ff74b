#pragma once

#include <functional>
#include <string>

#include "framework/net/WebRequestFailureEventArgs.h"
#include "framework/net/WebRequestSuccessEventArgs.h"

namespace tavrik {

// A plain GET that is not a server command (a picture, say), with its own two callbacks. Each
// callback is called at most once and then dropped.
class CustomWebRequest {
public:
    using SucceedFn = std::function<void(const fw::WebRequestSuccessEventArgs&)>;
    using FailFn = std::function<void(const fw::WebRequestFailureEventArgs&)>;

    CustomWebRequest(std::string url, SucceedFn onSucceed, FailFn onFail)
        : URL(std::move(url)), OnSucceed(std::move(onSucceed)), OnFail(std::move(onFail)) {}

    // Hands the success notice to OnSucceed once.
    void Succeed(const fw::WebRequestSuccessEventArgs& e) {
        SucceedFn fn = std::move(OnSucceed);
        OnSucceed = nullptr;
        if (fn) {
            fn(e);
        }
    }
    // Hands the failure notice to OnFail once.
    void Fail(const fw::WebRequestFailureEventArgs& e) {
        FailFn fn = std::move(OnFail);
        OnFail = nullptr;
        if (fn) {
            fn(e);
        }
    }

    std::string URL;
    SucceedFn OnSucceed;
    FailFn OnFail;
};

}  // namespace tavrik
