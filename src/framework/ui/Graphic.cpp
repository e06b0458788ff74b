/*
 * Ties a graphic to its node's RectTransform, looked up on attach and again on each Rect call.
 */
#include "framework/ui/Graphic.h"

#include "framework/ui/RectTransform.h"

namespace fw {

void Graphic::OnAttach() {
    RectTransform::Of(*GetNode());
}

RectTransform& Graphic::Rect() const {
    return RectTransform::Of(*GetNode());
}

}  // namespace fw
