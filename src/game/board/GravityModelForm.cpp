/*
 * Turns the tilt of the phone into sideways gravity on the board while the form is open, and plays
 * the guiding phone animation next to it. OnOpen resets the countdown and the icon, then starts
 * IconSequence, a routine that waits, flies the icon to its corner, waits again and closes the
 * form. OnUpdate meanwhile hands a new gravity vector to the physics world. OnClose takes back
 * what both did (gravity, shake state, sound, tweens), so an early close ends in the same state as
 * a full run.
 */
#include "game/board/GravityModelForm.h"

#include <cmath>
#include <string>

#include "framework/app/App.h"
#include "framework/log/Log.h"
#include "framework/physics/PhysicsWorld.h"
#include "framework/render/Animation.h"
#include "framework/tween/Tween.h"
#include "framework/ui/Image.h"
#include "framework/ui/RectTransform.h"
#include "framework/ui/Text.h"
#include "game/board/FormServices.h"
#include "game/board/UiPlacement.h"
#include "game/player/PlayerService.h"
#include "game/shell/GMConfigComponent.h"
#include "game/shell/GameEntryBase.h"
#include "game/ui/GameText.h"
#include "game/ui/SpriteHelper.h"

namespace tavrik {

namespace {

// The phone's scale at its start marker and in the corner.
constexpr float kIconHomeScale = 0.65f;
constexpr float kIconCornerScale = 0.55f;

// Without a physics world the call does nothing.
void SetGravity(fw::Vec2 gravity) {
    if (fw::PhysicsWorld* world = GameEntryBase::Physics()) {
        world->SetGravity(gravity);
    }
}

}  // namespace

void GravityModelForm::Register() {
    RegisterForm<GravityModelForm>("GravityModelForm");
}

// For nonzero a and b this is the sign of a + b, a tie going to a: equal signs give that sign,
// opposite signs the sign of the larger one. So (0.8, -0.3) gives +1, (0.3, -0.8) gives -1 and
// (-0.3, 0.8) gives +1.
float GravityModelForm::GravitySign(float a, float b) {
    if (a == 0.f) {
        return 1.f;
    }
    if (b == 0.f) {
        // The rows with |a| >= |b| carry on to b = 0, so a tilt straight left pulls left.
        return a > 0.f ? 1.f : -1.f;
    }
    const bool aWins = std::fabs(a) >= std::fabs(b);
    if (a > 0.f) {
        return b > 0.f || aWins ? 1.f : -1.f;
    }
    return b > 0.f && !aWins ? 1.f : -1.f;
}

// The pull uses the length of the whole tilt, not just its x part. A tilt of (0.3, -0.4) at rate
// 1.4 has length 0.5 and sign -1, so the result is (-6.867, -9.81).
fw::Vec2 GravityModelForm::GravityFor(fw::Vec2 tilt, float gravityRata) {
    const float s = GravitySign(tilt.x, tilt.y);
    return {s * std::sqrt(tilt.x * tilt.x + tilt.y * tilt.y) * kGravity * gravityRata, -kGravity};
}

void GravityModelForm::SetShakeState(bool shaking) {
    if (PlayerService* player = FormServices::Player()) {
        player->SetIsShakeState(shaking);
    }
}

void GravityModelForm::SetTimeCount(int value) {
    if (value < 0 || value > 9) {
        fw::Log::Error("index is out of range");
        return;
    }
    // Text and digit image are updated independently: a missing child or a sprite list that is too
    // short leaves that part as it was, while the number is stored all the same.
    timeCount = value;
    if (fw::Text* text = FindText("ShakeImage/Text")) {
        text->SetText(std::to_string(value));
    }
    if (fw::Node* n = GetObject("ShakeImage/Image")) {
        auto* image = n->GetComponent<fw::Image>();
        auto* sprites = n->GetComponent<SpriteHelper>();
        if (image && sprites && static_cast<std::size_t>(value) < sprites->Sprites().size()) {
            image->SetSprite(sprites->Sprites()[static_cast<std::size_t>(value)]);
        }
    }
}

void GravityModelForm::OnOpen(const std::any& userData) {
    UGuiForm::OnOpen(userData);
    isStartShake = false;
    SetTimeCount(5);
    isStartShake = true;
    // OnClose has already asked for the sound of the last opening to stop, so just the id is
    // dropped here.
    m_ShakeSoundID.reset();
    m_Direction = {};
    ResetIcon();
    ShakeAnimatorShow();
}

void GravityModelForm::ShakeAnimatorShow() {
    StartRoutine(IconSequence());
}

void GravityModelForm::ResetIcon() {
    fw::Node* icon = GetObject("ShakeAnimator");
    if (icon) {
        // A flight still running would overwrite the position and scale set below, so it is ended
        // first.
        fw::Tween::KillTarget(icon);
        if (fw::Node* start = GetObject("TransfStartPoint")) {
            UiPlacement::PlaceAt(*icon, UiPlacement::CanvasPointOf(*start));
        }
        icon->SetLocalScale(kIconHomeScale);
        if (auto* anim = icon->GetComponent<fw::Animation>()) {
            anim->Stop();
            // The clip may stop in the middle of a swing; the phone is turned upright by hand.
            icon->SetLocalRotation(0.f);
        }
    }
    if (fw::Node* bar = GetObject("TransfBg")) {
        fw::Tween::KillTarget(bar);
        bar->SetLocalScale(1.f);
    }
}

fw::Routine GravityModelForm::IconSequence() {
    SetShakeState(true);
    co_await fw::WaitSeconds(kExplainSeconds);

    // ShakeAnimatorShow can start the sequence again while a loop plays. Overwriting the id first
    // would leave no way to stop that sound.
    FormServices::StopSound(m_ShakeSoundID);
    m_ShakeSoundID = FormServices::PlaySound(kShakeSoundId, true);
    fw::Node* icon = GetObject("ShakeAnimator");
    if (icon) {
        PlayAnimator(icon, kShakeClip);
        if (fw::Node* fly = GetObject("TransfFlyPoint")) {
            fw::RectTransform* rect = &fw::RectTransform::Of(*icon);
            // The accessors keep the rect pointer after this block ends, so the icon must outlive
            // the flight; ResetIcon kills the tween. The marker's place is converted into an
            // anchored position of the icon, the unit the tween works in.
            fw::Tween::MoveAnchored(
                icon, [rect] { return rect->AnchoredPosition(); },
                [rect](fw::Vec2 p) { rect->SetAnchoredPosition(p); },
                UiPlacement::AnchoredPositionFor(*icon, UiPlacement::CanvasPointOf(*fly)),
                kFlySeconds);
        }
        fw::Tween::Scale(icon, kIconCornerScale, kFlySeconds);
    }
    if (fw::Node* bar = GetObject("TransfBg")) {
        fw::Tween::ScaleX(bar, 0.f, kFlySeconds);
    }
    // The 0.6 s flight runs inside this wait, which leaves about 4.4 s with the phone resting in
    // the corner.
    co_await fw::WaitSeconds(kShakeSeconds);

    ResetIcon();
    SetShakeState(false);
    FormServices::StopSound(m_ShakeSoundID);
    // Closing stops this routine at its next wait; nothing below waits.
    Close(true);
    FormServices::OpenHint(GameText::Get("Hint.GravityModeEnd"), HintType::None);
}

void GravityModelForm::OnUpdate(const fw::FrameTime& time) {
    UGuiForm::OnUpdate(time);
    fw::App* app = GameEntryBase::App();
    if (!app) {
        return;
    }
    const fw::Vec3 a = app->GetInput().Acceleration();
    m_Direction = a.XY();
    const GMConfigComponent* config = GameEntryBase::GmConfig();
    const fw::Vec2 gravity = GravityFor(m_Direction, config ? config->GravityRata : 1.4f);
    // From here on the field holds the sideways gravity; y is 0 because the downward part is
    // constant.
    m_Direction = {gravity.x, 0.f};
    SetGravity(gravity);
}

void GravityModelForm::OnClose(bool isShutdown, const std::any& userData) {
    // The physics world outlives this form and would otherwise keep the pull of the last tilt.
    SetGravity({0.f, -kGravity});
    // Closed before its time (the game ended): the red line counts again and the sound stops.
    SetShakeState(false);
    FormServices::StopSound(m_ShakeSoundID);
    ResetIcon();
    isStartShake = false;
    UGuiForm::OnClose(isShutdown, userData);
}

}  // namespace tavrik
