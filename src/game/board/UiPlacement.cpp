/*
 * Converts points between world, canvas and screen, and places UI nodes by their pivot. PlaceAt
 * writes what AnchoredPositionFor works out from the node's current layout, so a later change of
 * parent or anchors calls for placing it again.
 */
#include "game/board/UiPlacement.h"

#include "framework/render/Camera.h"
#include "framework/scene/Node.h"
#include "framework/ui/RectTransform.h"
#include "framework/ui/UIComponent.h"
#include "game/shell/GameEntryBase.h"

namespace tavrik {

fw::Vec2 UiPlacement::CanvasPointOf(const fw::Node& node) {
    const auto* rect = node.GetComponent<fw::RectTransform>();
    // The pivot is the origin of the rect's local space. A node without a rect yields a default
    // point, which callers cannot tell from a real one.
    return rect ? rect->LocalToCanvas().Apply({0.f, 0.f}) : fw::Vec2{};
}

fw::Vec2 UiPlacement::AnchoredPositionFor(const fw::Node& node, fw::Vec2 canvasPoint) {
    const auto* rect = node.GetComponent<fw::RectTransform>();
    if (!rect) {
        return {};
    }
    const fw::RectTransform* parent = rect->ParentRect();
    if (!parent) {
        return canvasPoint;
    }
    // Where the pivot is now in the parent's space, and where it must go: the difference moves
    // the anchored position, whatever the anchors are.
    const fw::Vec2 now = rect->PivotPositionIn(parent->Size(), parent->Pivot());
    const fw::Vec2 wanted = parent->CanvasToLocal(canvasPoint);
    // With an anchored position of (10, 20), a pivot now at (110, 220) and (150, 200) wanted, the
    // result is (50, 0).
    return rect->AnchoredPosition() + (wanted - now);
}

void UiPlacement::PlaceAt(fw::Node& node, fw::Vec2 canvasPoint) {
    fw::RectTransform::Of(node).SetAnchoredPosition(AnchoredPositionFor(node, canvasPoint));
}

std::optional<fw::Vec2> UiPlacement::WorldToCanvas(fw::Vec3 world) {
    fw::Camera* camera = GameEntryBase::MainCamera();
    fw::UIComponent* ui = GameEntryBase::UI();
    if (!camera || !ui) {
        return std::nullopt;
    }
    return ui->ScreenToCanvas(camera->WorldToScreen(world));
}

std::optional<fw::Vec2> UiPlacement::CanvasToScreen(fw::Vec2 canvas) {
    fw::UIComponent* ui = GameEntryBase::UI();
    if (!ui) {
        return std::nullopt;
    }
    return ui->CanvasToScreen(canvas);
}

}  // namespace tavrik
