#pragma once

#include "game/ui/UGuiForm.h"

namespace tavrik {

// The privacy consent: agreeing stores it and closes, disagreeing quits the app, the link
// opens the user agreement.
class PrivacyForm : public UGuiForm {
public:
    void OnBtnAgreeClick();
    void OnBtnDisAgreeClick();
    void OnXieYiClick();

    void OnInit(const std::any& userData) override;
    static void Register();
};

}  // namespace tavrik
