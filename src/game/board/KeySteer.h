#pragma once

#include <optional>

#include "framework/core/Vector.h"

namespace fw {
class Input;
}

namespace tavrik {

// Steering without a mouse: the keyboard's Left/Right (or A/D) and a game controller's d-pad or
// stick move a finger of their own, and Space, Enter or the controller's A lift it. The finger
// goes down at the fruits' birth point and moves only sideways, through fw::Input exactly as a
// touch does, so the in-game screen steers and drops the fruit the same way for both.
class KeySteer {
public:
    // The finger's id in fw::Input (the mouse is -1, touch fingers are SDL's ids).
    static constexpr long long kFingerId = -2;
    // Full deflection moves the finger this many screen widths per second.
    static constexpr float kScreenWidthsPerSecond = 0.6f;

    // What a frame needs: where the finger goes down (screen pixels), the screen x it stays
    // between, the screen's width, and the frame's seconds.
    struct Frame {
        fw::Vec2 start;
        float minX = 0.f;
        float maxX = 0.f;
        float screenWidth = 0.f;
        float seconds = 0.f;
        // The fruit may be steered now (not in hammer mode, "CanMove" set).
        bool canSteer = false;
        // The arrow keys and the stick tilt the board (gravity mode) instead of steering.
        bool tiltActive = false;
    };

    // Reads this frame's keys and moves the finger; with canSteer false a finger that is down
    // is lifted (the screen has ended the steering itself).
    void Update(fw::Input& input, const Frame& frame);
    // False when Update would do nothing this frame (no key steering, none starting), so the
    // caller can skip working out the frame.
    bool HasWork(const fw::Input& input, bool canSteer, bool tiltActive) const;
    bool IsDown() const { return m_Down; }
    // Screen x of the finger while it is down.
    float X() const { return m_X; }

private:
    bool m_Down = false;
    float m_X = 0.f;
    float m_Y = 0.f;
};

}  // namespace tavrik
