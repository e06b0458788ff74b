#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <optional>

#include "framework/core/Vector.h"

union SDL_Event;

namespace fw {

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

// The one touch the game sees this frame. Position in output pixels, origin top-left.
struct Touch {
    int fingerId = 0;
    TouchPhase phase = TouchPhase::Began;
    Vec2 position;
    Vec2 deltaPosition;
};

// What a raw input source reports; SDL events and tests both feed these through one path.
struct RawTouchEvent {
    enum class Kind { Down, Move, Up } kind = Kind::Down;
    std::int64_t fingerId = 0;  // -1 for the mouse
    Vec2 position;              // output pixels
};

// Single-touch input: only the first finger (or the left mouse button) is reported; a second
// finger that lands while the first is down produces nothing of its own. Also holds the
// accelerometer reading (in g, x right, y up, z out of the screen).
class Input {
public:
    // Translates an SDL event into raw input (mouse, finger, keys); other events are ignored.
    void HandleSdlEvent(const SDL_Event& e, Vec2 outputSize);
    // Queues raw input as if it came from the device (tests, autoplay).
    void Inject(const RawTouchEvent& e) { m_Pending.push_back(e); }
    void InjectDown(Vec2 p) { Inject({RawTouchEvent::Kind::Down, -1, p}); }
    void InjectMove(Vec2 p) { Inject({RawTouchEvent::Kind::Move, -1, p}); }
    void InjectUp(Vec2 p) { Inject({RawTouchEvent::Kind::Up, -1, p}); }

    // Applies this frame's raw input; called once per frame before anything reads the touch.
    void BeginFrame();

    int TouchCount() const { return m_Touch ? 1 : 0; }
    // The current touch; only valid when TouchCount() is 1.
    const Touch& GetTouch() const { return *m_Touch; }
    bool HasTouch() const { return m_Touch.has_value(); }

    Vec3 Acceleration() const { return m_Acceleration; }
    void SetAcceleration(Vec3 a) { m_Acceleration = a; }

    // Asks the UI whether a screen position lies over an interactable element.
    void SetOverUiQuery(std::function<bool(Vec2)> query) { m_OverUi = std::move(query); }
    bool IsPointerOverUi() const;

private:
    std::deque<RawTouchEvent> m_Pending;
    std::optional<Touch> m_Touch;
    std::optional<std::int64_t> m_ActiveFinger;
    bool m_EndedLastFrame = false;
    bool m_MovedThisFrame = false;
    Vec3 m_Acceleration{0.f, -1.f, 0.f};
    std::function<bool(Vec2)> m_OverUi;
};

}  // namespace fw
