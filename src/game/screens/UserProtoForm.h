#pragma once

#include "game/ui/UGuiForm.h"

namespace tavrik {

// The user agreement text; its continue button closes it.
class UserProtoForm : public UGuiForm {
public:
    void OnContinueClick();
    fw::Node* ContinueBtn() const { return m_ContinueBtn.Get(); }

    void OnInit(const std::any& userData) override;
    static void Register();

private:
    fw::NodeRef m_ContinueBtn;
};

}  // namespace tavrik
