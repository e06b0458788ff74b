#pragma once

#include <optional>

#include "framework/core/Vector.h"

namespace fw {
class Node;
}

namespace tavrik {

// Conversions between the board's world (main camera), the screen (output pixels, y down) and
// the UI canvas (1080 x 1920 pixels, y up), for screen elements that sit on board objects: the
// grow button over its fruit, the preview image flying to the birth point, the birth marker.
// Points of a UI node are its pivot. Every conversion answers nullopt when the registry lacks
// the main camera or the UI it needs.
class UiPlacement {
public:
    // The node's pivot on the canvas.
    static fw::Vec2 CanvasPointOf(const fw::Node& node);
    // The anchored position that puts the node's pivot on the canvas point (its anchors, pivot
    // and parent as they are now).
    static fw::Vec2 AnchoredPositionFor(const fw::Node& node, fw::Vec2 canvasPoint);
    // Puts the node's pivot on the canvas point.
    static void PlaceAt(fw::Node& node, fw::Vec2 canvasPoint);

    // A world point of the board on the canvas (main camera, then the UI's fit).
    static std::optional<fw::Vec2> WorldToCanvas(fw::Vec3 world);
    // A canvas point on the screen.
    static std::optional<fw::Vec2> CanvasToScreen(fw::Vec2 canvas);
};

}  // namespace tavrik
