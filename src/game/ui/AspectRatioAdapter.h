#pragma once

#include "framework/core/Vector.h"
#include "framework/scene/Node.h"

namespace tavrik {

// On the root of the interface: makes the board's camera show at least the reference view
// (1080 x 1920 at half-height 960): screens taller than the reference see more height, never
// less. Applied to the registry's main camera when its node becomes active.
class AspectRatioAdapter : public fw::Component {
public:
    float prefWidth = 1080.f;
    float prefHeight = 1920.f;
    float prefOrthographicSize = 960.f;
    float match = 0.f;
    bool WorldSpaceMode = false;

    float PrefAspectRatio() const { return m_PrefAspectRatio; }
    // The camera's half-height for a screen of this size, pixels.
    float OrthographicSizeFor(fw::Vec2 screen) const;

    void OnAttach() override;
    void OnEnable() override;

private:
    float m_PrefAspectRatio = 1920.f / 1080.f;
};

}  // namespace tavrik
