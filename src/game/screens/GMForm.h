#pragma once

#include <functional>
#include <string>

#include "game/ui/UGuiForm.h"

namespace tavrik {

// The developer form: sets the level to 9 (not saved), asks for a full-screen video, closes.
class GMForm : public UGuiForm {
public:
    void OnCloseBtnClick();
    void OnSetLevelBtnClick();
    void OnPlayADBtnClick();
    // Where the full-screen video request goes (the platform component's); none: a warning.
    static void SetFullScreenVideoRequest(std::function<void(const std::string& position)> request);

    void OnInit(const std::any& userData) override;
    static void Register();
};

}  // namespace tavrik
