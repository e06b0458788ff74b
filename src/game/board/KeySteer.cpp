/*
 * Translates keys and controller input into an injected finger that goes down, moves sideways and
 * lifts. HasWork is the cheap test before Update, and both rely on m_Down, which says whether that
 * finger is on the screen. Each Down sent is followed by one Up, from a drop or from steering
 * being switched off.
 */
#include "game/board/KeySteer.h"

#include <algorithm>

#include "framework/app/Input.h"

namespace tavrik {

bool KeySteer::HasWork(const fw::Input& input, bool canSteer, bool tiltActive) const {
    // A finger that is down needs Update even when steering has just ended, or it would not be
    // lifted.
    if (m_Down) {
        return true;
    }
    if (!canSteer || input.HasTouch() || input.IsCaptured()) {
        return false;
    }
    return input.SteerAxis(!tiltActive) != 0.f || input.WasPressed(fw::InputButton::Submit);
}

void KeySteer::Update(fw::Input& input, const Frame& frame) {
    using Kind = fw::RawTouchEvent::Kind;
    if (!frame.canSteer) {
        if (m_Down) {
            m_Down = false;
            input.Inject({Kind::Up, kFingerId, {m_X, m_Y}});
        }
        return;
    }
    const float axis = input.SteerAxis(!frame.tiltActive);
    const bool drop = input.WasPressed(fw::InputButton::Submit);
    if (!m_Down) {
        // A real finger (or the mouse) that is down is in charge.
        if ((axis == 0.f && !drop) || input.HasTouch() || input.IsCaptured()) {
            return;
        }
        m_Down = true;
        // std::clamp needs an upper bound not below the lower one; the max collapses a reversed
        // range to minX.
        m_X = std::clamp(frame.start.x, frame.minX, std::max(frame.minX, frame.maxX));
        m_Y = frame.start.y;
        input.Inject({Kind::Down, kFingerId, {m_X, m_Y}});
    }
    if (axis != 0.f) {
        // Full deflection on a 1000 pixel screen over 0.02 s moves the finger 12 pixels.
        m_X += axis * kScreenWidthsPerSecond * frame.screenWidth * frame.seconds;
        m_X = std::clamp(m_X, frame.minX, std::max(frame.minX, frame.maxX));
        input.Inject({Kind::Move, kFingerId, {m_X, m_Y}});
    }
    if (drop) {
        // The press is used up here so that it does not also trigger something else.
        input.ConsumePress(fw::InputButton::Submit);
        m_Down = false;
        input.Inject({Kind::Up, kFingerId, {m_X, m_Y}});
    }
}

}  // namespace tavrik
