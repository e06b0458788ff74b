#pragma once

#include <any>
#include <optional>

#include "framework/core/Vector.h"
#include "framework/routine/Routine.h"
#include "game/ui/UGuiForm.h"

namespace tavrik {

// The gravity mode (UIFormId::GravityModelForm), opened by the in-game screen's shake prop.
// While it is open the board's sideways gravity follows the tilt of the phone (on a desktop the
// arrow keys tilt it, see fw::Input), and an animated phone shows what to do. It lasts about
// 7 s: 2 s of explanation, then 5 s with the shake sound while the phone icon sits in the
// corner; the red line cannot end the game meanwhile (PlayerService::IsShakeState). Closing
// it puts the gravity back to straight down.
//
// Layout children: "ShakeImage/Text" and "ShakeImage/Image" (the countdown: a text and an image
// with a SpriteHelper of at least ten digit sprites), ShakeAnimator (the phone, with the clip
// "ui_shoujidoudon"), the markers TransfStartPoint and TransfFlyPoint, and TransfBg (the bar).
class GravityModelForm : public UGuiForm {
public:
    // The board's gravity straight down, world units per second squared.
    static constexpr float kGravity = 9.81f;
    static constexpr int kShakeSoundId = 109;
    static constexpr const char* kShakeClip = "ui_shoujidoudon";
    // Seconds of the explanation, of the flight into the corner, and of the shaking.
    static constexpr float kExplainSeconds = 2.f;
    static constexpr float kFlySeconds = 0.6f;
    static constexpr float kShakeSeconds = 5.f;

    // 0..9: the countdown's number and digit sprite; another value logs "index is out of range"
    // and shows nothing new.
    int TimeCount() const { return timeCount; }
    void SetTimeCount(int value);
    // Starts the icon sequence again.
    void ShakeAnimatorShow();

    // The sideways direction for a tilt (a, b) of the accelerometer: +1 or -1 by quadrant and by
    // which of |a| and |b| is larger; with b = 0 it follows a's sign, with a = 0 it is +1.
    static float GravitySign(float a, float b);
    // The board's gravity for a tilt: (s x sqrt(a^2 + b^2) x 9.81 x rate, -9.81).
    static fw::Vec2 GravityFor(fw::Vec2 tilt, float gravityRata);

    bool IsStartShake() const { return isStartShake; }
    std::optional<int> ShakeSoundID() const { return m_ShakeSoundID; }
    // The last tilt, then the sideways gravity applied.
    fw::Vec2 Direction() const { return m_Direction; }

    void OnOpen(const std::any& userData) override;
    void OnClose(bool isShutdown, const std::any& userData) override;
    void OnUpdate(const fw::FrameTime& time) override;

    static void Register();

private:
    fw::Routine IconSequence();
    // The phone back at its start marker, the bar whole again.
    void ResetIcon();
    static void SetShakeState(bool shaking);

    int timeCount = 0;
    bool isStartShake = false;
    std::optional<int> m_ShakeSoundID;  // the looping shake sound
    fw::Vec2 m_Direction;
};

}  // namespace tavrik
