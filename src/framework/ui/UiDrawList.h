#pragma once

#include <vector>

#include "framework/render/Color.h"
#include "framework/scene/Node.h"
#include "framework/ui/Affine2D.h"
#include "framework/ui/UiRect.h"

namespace fw {

class Graphic;
class UiParticleSystem;

// One thing the UI draws this frame, with everything drawing and touch routing need.
struct UiDrawItem {
    Node* node = nullptr;
    Graphic* graphic = nullptr;             // an element, or
    UiParticleSystem* particles = nullptr;  // a particle batch
    Affine2D toCanvas;     // element space -> canvas, as drawn (pressed controls shrink)
    Affine2D hitToCanvas;  // element space -> canvas, as laid out (touches)
    UiRect rect;           // the element's rectangle in its space
    Color tint;            // group alpha and control tints
    bool raycast = false;  // catches touches
    bool clipped = false;
    UiRect clip;  // canvas space, when clipped
    int sortingOrder = 0;
    int batch = 0;
    int sequence = 0;
};

// Walks a UI tree (active nodes only) and lists what it draws in drawing order: batches by
// sorting order (draw layers with override sorting and particle systems start batches), then
// tree order. The same list answers which element a touch hits: the last one in drawing
// order whose rectangle (and clip) holds the point.
class UiDrawList {
public:
    static std::vector<UiDrawItem> Build(Node& root);
    // The top-most touch-catching item at a canvas point, or null.
    static const UiDrawItem* Raycast(const std::vector<UiDrawItem>& items, Vec2 canvas);
};

}  // namespace fw
