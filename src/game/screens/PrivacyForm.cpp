/*
 * Binds the consent form's three actions by name when it is initialised. Opening the agreement
 * leaves this form open, so the choice is still pending afterwards.
 */
#include "game/screens/PrivacyForm.h"

#include "framework/app/App.h"
#include "game/player/PlayerService.h"
#include "game/shell/GameEntryBase.h"

namespace tavrik {

void PrivacyForm::Register() {
    RegisterForm<PrivacyForm>("PrivacyForm");
}

void PrivacyForm::OnInit(const std::any& userData) {
    UGuiForm::OnInit(userData);
    AddAction("OnBtnAgreeClick", [this] { OnBtnAgreeClick(); });
    AddAction("OnBtnDisAgreeClick", [this] { OnBtnDisAgreeClick(); });
    AddAction("OnXieYiClick", [this] { OnXieYiClick(); });
}

void PrivacyForm::OnBtnAgreeClick() {
    PlayerService::Instance().AgreePrivacy();
    Close(true);
}

void PrivacyForm::OnBtnDisAgreeClick() {
    // Without an app object, disagreeing does nothing: the form stays open and no consent is
    // stored.
    if (fw::App* app = GameEntryBase::App()) {
        app->Quit();
    }
}

void PrivacyForm::OnXieYiClick() {
    OpenUIForm(UIFormId::UserProtoForm);
}

}  // namespace tavrik
