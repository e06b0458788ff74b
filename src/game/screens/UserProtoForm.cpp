/*
 * A form with one action: the layout's "OnContinueClick" is bound in OnInit and closes the form.
 */
#include "game/screens/UserProtoForm.h"

namespace tavrik {

void UserProtoForm::Register() {
    RegisterForm<UserProtoForm>("UserProtoForm");
}

void UserProtoForm::OnInit(const std::any& userData) {
    UGuiForm::OnInit(userData);
    m_ContinueBtn = fw::NodeRef(Find("ContinueBtn"));
    AddAction("OnContinueClick", [this] { OnContinueClick(); });
}

void UserProtoForm::OnContinueClick() {
    Close(true);
}

}  // namespace tavrik
