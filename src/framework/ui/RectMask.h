#pragma once

#include "framework/scene/Node.h"

namespace fw {

// Clips everything below its node to the node's rectangle (the viewport of a scroll view):
// nothing outside is drawn and nothing outside takes a touch. Clipping uses the rectangle's
// bounding box on the canvas, so a turned mask clips to its upright bounds.
class RectMask : public Component {};

}  // namespace fw
