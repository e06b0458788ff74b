/*
 * Ties three button actions to small handlers: one closes the form, one writes straight into the
 * player's record, and one passes a request to a function that was set from outside and is shared
 * by all forms of this type.
 */
#include "game/screens/GMForm.h"

#include "framework/log/Log.h"
#include "game/player/PlayerService.h"

namespace tavrik {

namespace {

// The static is built on first use, so the request can be set before a form exists.
std::function<void(const std::string&)>& VideoRequest() {
    static std::function<void(const std::string&)> request;
    return request;
}

}  // namespace

void GMForm::Register() {
    RegisterForm<GMForm>("GMForm");
}

void GMForm::SetFullScreenVideoRequest(std::function<void(const std::string&)> request) {
    VideoRequest() = std::move(request);
}

void GMForm::OnInit(const std::any& userData) {
    UGuiForm::OnInit(userData);
    AddAction("OnCloseBtnClick", [this] { OnCloseBtnClick(); });
    AddAction("OnSetLevelBtnClick", [this] { OnSetLevelBtnClick(); });
    AddAction("OnPlayADBtnClick", [this] { OnPlayADBtnClick(); });
}

void GMForm::OnCloseBtnClick() {
    Close(true);
}

void GMForm::OnSetLevelBtnClick() {
    PlayerService::Instance().UserData().currentLevel = 9;
}

void GMForm::OnPlayADBtnClick() {
    if (VideoRequest()) {
        VideoRequest()("1");
    } else {
        fw::Log::Warning("GMForm: no platform component to ask for a full-screen video.");
    }
}

}  // namespace tavrik
