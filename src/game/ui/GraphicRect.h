#pragma once

#include "framework/ui/Graphic.h"

namespace tavrik {

// A graphic that draws nothing: an invisible touch target over its rectangle.
class GraphicRect : public fw::Graphic {
public:
    GraphicRect() : fw::Graphic(true) {}
    void Draw(const fw::UiDrawContext&) override {}
};

}  // namespace tavrik
