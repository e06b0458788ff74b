/*
 * Sets the image's alpha hit test once, on the first enable that finds a sprite and the UI
 * component.
 */
#include "game/ui/UIAlphaButton.h"

#include "framework/ui/Image.h"
#include "framework/ui/UIComponent.h"
#include "game/shell/GameEntryBase.h"

namespace tavrik {

void UIAlphaButton::OnEnable() {
    if (m_Done) {
        return;
    }
    auto* image = GetNode()->GetComponent<fw::Image>();
    fw::UIComponent* ui = GameEntryBase::UI();
    if (!image || !image->GetSprite() || !ui) {
        return;
    }
    // Set only after the checks pass, so an early enable can be retried.
    m_Done = true;
    image->SetAlphaHitTest(kThreshold, ui->Sprites().AlphaMask(*image->GetSprite()));
}

}  // namespace tavrik
