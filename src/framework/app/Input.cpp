/*
 * Turns SDL events into one touch, button presses, steering and a gravity reading that the game
 * polls. Touch events are queued and applied by BeginFrame, while key, pad, stick and sensor
 * events update stored state at once. BeginFrame then refreshes the gravity reading, publishes the
 * latched presses and advances the touch by phases, so a frame's events should be delivered before
 * it runs. The gravity reading comes from the accelerometer once it has reported, and otherwise
 * from a tilt simulated with the arrow keys and the stick.
 */
#include "framework/app/Input.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "framework/log/Log.h"

namespace fw {

namespace {

// Unscoped, so the values index m_TiltKeys without a cast; they must stay within its four entries.
enum TiltKey { kLeft = 0, kRight = 1, kUp = 2, kDown = 3 };

// Stick deflection below this (of the full range) counts as centred.
constexpr float kStickDeadZone = 0.2f;

// Maps a raw axis to -1..1 and rescales what lies beyond the dead zone, so the output grows from 0
// at its edge instead of jumping to 0.2. A deflection of 0.6 gives (0.6 - 0.2) / 0.8 = 0.5.
float StickAxis(Sint16 raw) {
    // The negative end of the raw range is -32768, which would come out slightly below -1 without
    // the clamp.
    float v = std::clamp(static_cast<float>(raw) / 32767.f, -1.f, 1.f);
    float mag = std::fabs(v);
    if (mag < kStickDeadZone) {
        return 0.f;
    }
    return std::copysign((mag - kStickDeadZone) / (1.f - kStickDeadZone), v);
}

// Landing exactly on the target within the last step prevents overshoot, and lets UpdateMotion
// compare the tilt with zero exactly.
float StepTowards(float from, float to, float step) {
    if (std::fabs(to - from) <= step) {
        return to;
    }
    return from + (to > from ? step : -step);
}

}  // namespace

// May run after SDL_Quit; CloseMotionDevices checks for that before it touches a handle.
Input::~Input() {
    CloseMotionDevices();
}

void Input::HandleSdlEvent(const SDL_Event& e, Vec2 outputSize) {
    switch (e.type) {
        case SDL_MOUSEBUTTONDOWN:
            // SDL can synthesize mouse events from touches. Those are skipped, because the same
            // contact already arrives as a finger event and would be queued twice.
            if (e.button.button == SDL_BUTTON_LEFT && e.button.which != SDL_TOUCH_MOUSEID) {
                Inject({RawTouchEvent::Kind::Down, -1,
                        Vec2(static_cast<float>(e.button.x), static_cast<float>(e.button.y))});
            }
            break;
        case SDL_MOUSEMOTION:
            if ((e.motion.state & SDL_BUTTON_LMASK) && e.motion.which != SDL_TOUCH_MOUSEID) {
                Inject({RawTouchEvent::Kind::Move, -1,
                        Vec2(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y))});
            }
            break;
        case SDL_MOUSEBUTTONUP:
            if (e.button.button == SDL_BUTTON_LEFT && e.button.which != SDL_TOUCH_MOUSEID) {
                Inject({RawTouchEvent::Kind::Up, -1,
                        Vec2(static_cast<float>(e.button.x), static_cast<float>(e.button.y))});
            }
            break;
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            RawTouchEvent r;
            r.kind = e.type == SDL_FINGERDOWN ? RawTouchEvent::Kind::Down
                     : e.type == SDL_FINGERUP ? RawTouchEvent::Kind::Up
                                              : RawTouchEvent::Kind::Move;
            r.fingerId = static_cast<std::int64_t>(e.tfinger.fingerId);
            // SDL gives finger positions as fractions of the window, so x = 0.25 on an output 1280
            // wide becomes 320.
            r.position = Vec2(e.tfinger.x * outputSize.x, e.tfinger.y * outputSize.y);
            Inject(r);
            break;
        }
        default:
            HandleMotionEvent(e);
            break;
    }
}

// Arrows, letters and d-pad are stored apart rather than merged, because SteerAxis can leave the
// arrows out and BeginFrame combines all three into Left and Right.
void Input::HandleMotionEvent(const SDL_Event& e) {
    switch (e.type) {
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            const bool down = e.type == SDL_KEYDOWN;
            const bool repeat = e.key.repeat != 0;
            switch (e.key.keysym.scancode) {
                case SDL_SCANCODE_LEFT:
                    m_TiltKeys[kLeft] = down;
                    break;
                case SDL_SCANCODE_RIGHT:
                    m_TiltKeys[kRight] = down;
                    break;
                case SDL_SCANCODE_A:
                    m_LetterKeys[0] = down;
                    break;
                case SDL_SCANCODE_D:
                    m_LetterKeys[1] = down;
                    break;
                case SDL_SCANCODE_SPACE:
                case SDL_SCANCODE_RETURN:
                case SDL_SCANCODE_KP_ENTER:
                    SetButton(InputButton::Submit, down, repeat);
                    break;
                case SDL_SCANCODE_ESCAPE:
                // Android's back button arrives as this scancode.
                case SDL_SCANCODE_AC_BACK:
                    SetButton(InputButton::Back, down, repeat);
                    break;
                case SDL_SCANCODE_F11:
                    SetButton(InputButton::FullScreen, down, repeat);
                    break;
                case SDL_SCANCODE_UP:
                    m_TiltKeys[kUp] = down;
                    break;
                case SDL_SCANCODE_DOWN:
                    m_TiltKeys[kDown] = down;
                    break;
                default:
                    break;
            }
            break;
        }
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP: {
            const bool down = e.type == SDL_CONTROLLERBUTTONDOWN;
            switch (e.cbutton.button) {
                case SDL_CONTROLLER_BUTTON_A:
                    SetButton(InputButton::Submit, down, false);
                    break;
                case SDL_CONTROLLER_BUTTON_B:
                    SetButton(InputButton::Back, down, false);
                    break;
                case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
                    m_Pad[0] = down;
                    break;
                case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
                    m_Pad[1] = down;
                    break;
                default:
                    break;
            }
            break;
        }
        case SDL_CONTROLLERAXISMOTION:
            if (e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTX) {
                m_Stick.x = StickAxis(e.caxis.value);
            } else if (e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTY) {
                m_Stick.y = -StickAxis(e.caxis.value);  // SDL's y points down
            }
            break;
        case SDL_CONTROLLERDEVICEADDED:
            // One controller at a time: further ones are ignored while the first is open.
            if (m_ControllerSubsystem && !m_Controller) {
                m_Controller = SDL_GameControllerOpen(e.cdevice.which);
                if (m_Controller) {
                    // The added event carries a device index, but the removed event carries an
                    // instance id, so the id is kept to recognise this controller when it leaves.
                    m_ControllerId =
                        SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(m_Controller));
                    Log::Info(std::string("Game controller opened: ") +
                              (SDL_GameControllerName(m_Controller)
                                   ? SDL_GameControllerName(m_Controller)
                                   : "unnamed"));
                }
            }
            break;
        case SDL_CONTROLLERDEVICEREMOVED:
            if (m_Controller && e.cdevice.which == m_ControllerId) {
                SDL_GameControllerClose(m_Controller);
                m_Controller = nullptr;
                m_ControllerId = -1;
                // An unplugged stick sends no centring event, so its last deflection would
                // otherwise go on tilting and steering.
                m_Stick = {};
            }
            break;
        case SDL_SENSORUPDATE:
            if (m_Sensor && e.sensor.which == m_SensorId) {
                // The first reading makes HasAccelerometer true, and from then on UpdateMotion
                // bypasses the simulation.
                m_SensorReading = Vec3(e.sensor.data[0], e.sensor.data[1], e.sensor.data[2]);
            }
            break;
        default:
            break;
    }
}

// Latches a press on the change from up to down. The latch survives a release, so a key tapped
// between two frames is still reported by the next BeginFrame.
void Input::SetButton(InputButton button, bool down, bool repeat) {
    if (down && !repeat && !m_Held[Index(button)]) {
        m_PressedPending[Index(button)] = true;
    }
    m_Held[Index(button)] = down;
}

// Works from the live key state, not from m_Held. Opposite directions cancel out, and D held
// together with the right arrow sums to 2 and is clamped to 1.
float Input::SteerAxis(bool withTiltControls) const {
    float axis =
        (m_LetterKeys[1] || m_Pad[1] ? 1.f : 0.f) - (m_LetterKeys[0] || m_Pad[0] ? 1.f : 0.f);
    if (withTiltControls) {
        axis += (m_TiltKeys[kRight] ? 1.f : 0.f) - (m_TiltKeys[kLeft] ? 1.f : 0.f) + m_Stick.x;
    }
    return std::clamp(axis, -1.f, 1.f);
}

void Input::SetMotionDevicesEnabled(bool enabled) {
    m_MotionEnabled = enabled;
    if (!enabled) {
        CloseMotionDevices();
        // Lets a later enable open the devices again; the opening itself waits for UpdateMotion.
        m_MotionTried = false;
    }
}

void Input::OpenMotionDevices() {
    // Set before the attempt, so a failure is not retried on every frame.
    m_MotionTried = true;
    // Both subsystems are optional: without them the keys still tilt.
    if (SDL_InitSubSystem(SDL_INIT_SENSOR) == 0) {
        m_SensorSubsystem = true;
        for (int i = 0; i < SDL_NumSensors(); ++i) {
            if (SDL_SensorGetDeviceType(i) == SDL_SENSOR_ACCEL) {
                m_Sensor = SDL_SensorOpen(i);
                if (m_Sensor) {
                    m_SensorId = SDL_SensorGetInstanceID(m_Sensor);
                    Log::Info("Accelerometer opened.");
                    break;
                }
            }
        }
    } else {
        Log::Info(std::string("No sensor support, tilt is simulated: ") + SDL_GetError());
    }
    // Controllers that are plugged in arrive as SDL_CONTROLLERDEVICEADDED events.
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0) {
        m_ControllerSubsystem = true;
    } else {
        Log::Info(std::string("No game controller support: ") + SDL_GetError());
    }
}

// Closes the devices before their subsystems and quits only the subsystems this object started,
// since SDL counts those references. Everything is reset at the end, so a second call does nothing
// and the simulated tilt takes over again.
void Input::CloseMotionDevices() {
    // After SDL_Quit the devices are gone already and must not be closed again.
    if (m_Sensor && SDL_WasInit(SDL_INIT_SENSOR)) {
        SDL_SensorClose(m_Sensor);
    }
    if (m_Controller && SDL_WasInit(SDL_INIT_GAMECONTROLLER)) {
        SDL_GameControllerClose(m_Controller);
    }
    if (m_SensorSubsystem && SDL_WasInit(SDL_INIT_SENSOR)) {
        SDL_QuitSubSystem(SDL_INIT_SENSOR);
    }
    if (m_ControllerSubsystem && SDL_WasInit(SDL_INIT_GAMECONTROLLER)) {
        SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    }
    m_Sensor = nullptr;
    m_SensorId = -1;
    m_Controller = nullptr;
    m_ControllerId = -1;
    m_SensorSubsystem = false;
    m_ControllerSubsystem = false;
    m_SensorReading.reset();
    m_Stick = {};
}

void Input::UpdateMotion() {
    // Waits until SDL's event subsystem is running, so an Input may be created before SDL is
    // started.
    if (m_MotionEnabled && !m_MotionTried && SDL_WasInit(SDL_INIT_EVENTS)) {
        OpenMotionDevices();
    }
    if (m_SensorReading) {
        // SDL reports the reaction to gravity in m/s²; the reading points where gravity pulls.
        m_Acceleration = *m_SensorReading * (-1.f / static_cast<float>(SDL_STANDARD_GRAVITY));
        return;
    }
    Vec2 target((m_TiltKeys[kRight] ? 1.f : 0.f) - (m_TiltKeys[kLeft] ? 1.f : 0.f) + m_Stick.x,
                (m_TiltKeys[kUp] ? 1.f : 0.f) - (m_TiltKeys[kDown] ? 1.f : 0.f) + m_Stick.y);
    // Clamping before scaling keeps an arrow key plus the stick within 0.5 g. At 0.05 g per frame,
    // full tilt takes about ten frames.
    target.x = std::clamp(target.x, -1.f, 1.f) * kSimulatedTilt;
    target.y = std::clamp(target.y, -1.f, 1.f) * kSimulatedTilt;
    const Vec2 before = m_Tilt;
    m_Tilt.x = StepTowards(m_Tilt.x, target.x, kTiltStepPerFrame);
    m_Tilt.y = StepTowards(m_Tilt.y, target.y, kTiltStepPerFrame);
    // At rest the simulation stays out of the way, so SetAcceleration holds.
    if (m_Tilt == Vec2{} && before == Vec2{}) {
        return;
    }
    // Picks z so the vector keeps a length of 1 g: a tilt of (0.5, 0) gives z = -sqrt(0.75), about
    // -0.87.
    const float z2 = 1.f - m_Tilt.SqrLength();
    m_Acceleration = Vec3(m_Tilt.x, m_Tilt.y, -std::sqrt(std::max(0.f, z2)));
}

void Input::BeginFrame() {
    UpdateMotion();
    // Rebuilt from all three sources each frame, so releasing one leaves the button held while
    // another is still down.
    m_Held[Index(InputButton::Left)] = m_TiltKeys[kLeft] || m_LetterKeys[0] || m_Pad[0];
    m_Held[Index(InputButton::Right)] = m_TiltKeys[kRight] || m_LetterKeys[1] || m_Pad[1];
    for (int i = 0; i < kButtons; ++i) {
        // Overwrites the previous frame's flags, so a press nobody consumed lasts one frame.
        m_Pressed[i] = m_PressedPending[i];
        m_PressedPending[i] = false;
    }
    // An ended touch stays visible for one frame. It is dropped before the queue is read, so a
    // Down waiting there can start a new touch in this same frame.
    if (m_Touch &&
        (m_Touch->phase == TouchPhase::Ended || m_Touch->phase == TouchPhase::Canceled)) {
        m_Touch.reset();
        m_ActiveFinger.reset();
    }
    if (m_Touch) {
        m_Touch->phase = TouchPhase::Stationary;
        // Moves add to the delta below, so it has to start from zero each frame.
        m_Touch->deltaPosition = {};
    }
    // Apply pending raw events in order. A touch that begins and ends within one frame still
    // shows its Began phase this frame; the Up is kept for the next frame.
    while (!m_Pending.empty()) {
        RawTouchEvent r = m_Pending.front();
        if (r.kind == RawTouchEvent::Kind::Down) {
            if (m_ActiveFinger) {
                m_Pending.pop_front();  // second finger: single touch ignores it
                continue;
            }
            m_ActiveFinger = r.fingerId;
            m_Touch = Touch{0, TouchPhase::Began, r.position, {}};
            // Asked at the landing point and stored, so later drags do not change the answer.
            m_BeganOverUi = m_OverUi && m_OverUi(r.position);
            m_Pending.pop_front();
            continue;
        }
        // Also drops the moves and the release of an ignored second finger, whose id was never
        // stored.
        if (!m_ActiveFinger || *m_ActiveFinger != r.fingerId) {
            m_Pending.pop_front();  // not the finger we follow
            continue;
        }
        if (r.kind == RawTouchEvent::Kind::Move) {
            m_Touch->deltaPosition += r.position - m_Touch->position;
            m_Touch->position = r.position;
            // Began outlasts moves in the same frame, so the start of the touch is not hidden; the
            // position and delta still include them.
            if (m_Touch->phase != TouchPhase::Began) {
                m_Touch->phase = TouchPhase::Moved;
            }
            m_Pending.pop_front();
            continue;
        }
        // Up
        if (m_Touch->phase == TouchPhase::Began) {
            break;  // let the game see Began first
        }
        m_Touch->deltaPosition += r.position - m_Touch->position;
        m_Touch->position = r.position;
        m_Touch->phase = TouchPhase::Ended;
        m_Pending.pop_front();
        // Stops here so Ended is seen for a frame. Down, Up, Down queued together show Began, then
        // Ended, then Began over three frames.
        break;
    }
}

// Queries the touch's present position on each call, and does so even while the touch is captured.
bool Input::IsPointerOverUi() const {
    if (!m_Touch || !m_OverUi) {
        return false;
    }
    return m_OverUi(m_Touch->position);
}

}  // namespace fw
