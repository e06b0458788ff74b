#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <optional>

#include "framework/core/Vector.h"

union SDL_Event;
struct _SDL_Sensor;
struct _SDL_GameController;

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

// Keys and controller buttons the game reads beside the touch.
enum class InputButton {
    Left,        // Left arrow, A, a controller's d-pad left
    Right,       // Right arrow, D, d-pad right
    Submit,      // Space, Enter, keypad Enter, a controller's A
    Back,        // Escape, a controller's B
    FullScreen,  // F11
    Count
};

// Single-touch input: only the first finger (or the left mouse button) is reported; a second
// finger that lands while the first is down produces nothing of its own. Also holds the
// accelerometer reading (in g, x right, y up, z out of the screen; it points where gravity
// pulls, so a phone lying face up on a table reads (0, 0, -1) and one tilted to the right has
// a positive x). The reading comes from the device's accelerometer once it reports; without
// one the tilt is simulated: the arrow keys and a game controller's left stick tilt the
// "phone" up to 0.5 g on x and y, easing there and back at 3 g per second. Keys and controller
// buttons the game acts on are InputButtons: held now, or pressed since the last frame.
class Input {
public:
    // How far the simulated tilt goes (g) and how fast it follows (g per frame at 60 fps).
    static constexpr float kSimulatedTilt = 0.5f;
    static constexpr float kTiltStepPerFrame = 0.05f;

    Input() = default;
    ~Input();
    Input(const Input&) = delete;
    Input& operator=(const Input&) = delete;

    // Translates an SDL event into raw input (mouse, finger, keys); other events are ignored.
    void HandleSdlEvent(const SDL_Event& e, Vec2 outputSize);
    // Queues raw input as if it came from the device (tests, autoplay).
    void Inject(const RawTouchEvent& e) { m_Pending.push_back(e); }
    void InjectDown(Vec2 p) { Inject({RawTouchEvent::Kind::Down, -1, p}); }
    void InjectMove(Vec2 p) { Inject({RawTouchEvent::Kind::Move, -1, p}); }
    void InjectUp(Vec2 p) { Inject({RawTouchEvent::Kind::Up, -1, p}); }

    // Applies this frame's raw input; called once per frame before anything reads the touch.
    void BeginFrame();

    int TouchCount() const { return HasTouch() ? 1 : 0; }
    // The current touch; only valid when TouchCount() is 1.
    const Touch& GetTouch() const { return *m_Touch; }
    bool HasTouch() const { return m_Touch.has_value() && m_CaptureOwner == nullptr; }

    // A modal layer (a full-screen ad) takes the touch for itself: while captured, HasTouch()
    // is false for everyone and only the owner reads the touch through CapturedTouch().
    void SetCapture(const void* owner) { m_CaptureOwner = owner; }
    void ReleaseCapture(const void* owner) {
        if (m_CaptureOwner == owner) {
            m_CaptureOwner = nullptr;
        }
    }
    bool IsCaptured() const { return m_CaptureOwner != nullptr; }
    // The touch for the capturing owner; null for anyone else or when there is no touch.
    const Touch* CapturedTouch(const void* owner) const {
        return owner != nullptr && owner == m_CaptureOwner && m_Touch ? &*m_Touch : nullptr;
    }

    // Whether the button is down now.
    bool IsHeld(InputButton button) const { return m_Held[Index(button)]; }
    // Whether the button went down since the previous frame (key repeats do not count), until
    // someone consumes the press.
    bool WasPressed(InputButton button) const { return m_Pressed[Index(button)]; }
    // Takes this frame's press for the caller, so no one after it acts on the same key.
    void ConsumePress(InputButton button) { m_Pressed[Index(button)] = false; }
    // Sideways steering, -1 (left) to 1 (right): the held Left and Right buttons and the left
    // stick. The arrow keys and the stick also tilt; with withTiltControls false (while the
    // tilt is what they are for) only A, D and the d-pad steer.
    float SteerAxis(bool withTiltControls = true) const;

    Vec3 Acceleration() const { return m_Acceleration; }
    // Sets the reading directly (tests); it holds until a device or the simulation moves it.
    void SetAcceleration(Vec3 a) { m_Acceleration = a; }
    // Whether to look for an accelerometer and game controllers (opened lazily on the first
    // frame after SDL is started; a missing device falls back to the keys). On by default;
    // replays that must not depend on plugged-in devices turn it off.
    void SetMotionDevicesEnabled(bool enabled);
    // True once a device accelerometer has reported; the simulation is then ignored.
    bool HasAccelerometer() const { return m_SensorReading.has_value(); }

    // Asks the UI whether a screen position lies over an interactable element.
    void SetOverUiQuery(std::function<bool(Vec2)> query) { m_OverUi = std::move(query); }
    // Whether the touch is over the UI where it is now.
    bool IsPointerOverUi() const;
    // Whether the current touch went down over the UI. Asked once, when the touch is applied at
    // the start of the frame, so the answer is about the screen the player touched: a form
    // that opens, closes or slides away during the frame cannot change it for those who ask
    // after it. False when there is no touch.
    bool TouchBeganOverUi() const { return m_Touch.has_value() && m_BeganOverUi; }

private:
    static constexpr int kButtons = static_cast<int>(InputButton::Count);
    static int Index(InputButton button) { return static_cast<int>(button); }
    void HandleMotionEvent(const SDL_Event& e);
    void SetButton(InputButton button, bool down, bool repeat);
    void UpdateMotion();
    void OpenMotionDevices();
    void CloseMotionDevices();

    std::deque<RawTouchEvent> m_Pending;
    std::optional<Touch> m_Touch;
    const void* m_CaptureOwner = nullptr;
    std::optional<std::int64_t> m_ActiveFinger;
    bool m_EndedLastFrame = false;
    bool m_MovedThisFrame = false;
    bool m_BeganOverUi = false;
    Vec3 m_Acceleration{0.f, 0.f, -1.f};  // g; at rest flat until something tilts it
    std::function<bool(Vec2)> m_OverUi;

    // Motion devices, opened lazily.
    bool m_MotionEnabled = true;
    bool m_MotionTried = false;
    bool m_SensorSubsystem = false;
    bool m_ControllerSubsystem = false;
    _SDL_Sensor* m_Sensor = nullptr;
    std::int32_t m_SensorId = -1;
    _SDL_GameController* m_Controller = nullptr;
    std::int32_t m_ControllerId = -1;
    std::optional<Vec3> m_SensorReading;  // m/s², SDL's axes (the reaction to gravity)

    // Simulated tilt.
    bool m_TiltKeys[4] = {false, false, false, false};  // left, right, up, down
    Vec2 m_Stick;  // left stick, -1..1 after the dead zone, y up
    Vec2 m_Tilt;   // g

    // Buttons: held now, pressed since the last frame (latched until BeginFrame publishes it).
    bool m_Held[kButtons] = {};
    bool m_Pressed[kButtons] = {};
    bool m_PressedPending[kButtons] = {};
    bool m_LetterKeys[2] = {false, false};  // A, D
    bool m_Pad[2] = {false, false};         // d-pad left, right
};

}  // namespace fw
