#pragma once

#include <any>
#include <cstdint>
#include <utility>

#include "framework/core/Vector.h"
#include "framework/routine/RoutineRunner.h"
#include "game/ui/UGuiForm.h"

namespace tavrik {

class CurveMove;

// The reward box that flies over the garden: out along its curve and back, then a wait of
// IntervalTime seconds, then the next flight. Tapping it stops it and asks for a reward video;
// after the video the reward pop-up shows a random prize (fertilizer, a ladder, two hammers or a
// shake use), which is paid only when the player confirms.
//
// Layout: the box "BoxTransform" (a button bound to OnBoxClick), and on the form's node the path
// mover (component "CurveMove", its target the box). Layout parameters: "manureRata",
// "floorRata", "hammerRata", "shakeRata" (the chances, 0.25 each) and "intervalTime" (120 s).
class GardenRewardBoxForm : public UGuiForm {
public:
    // Prize codes of the reward pop-up.
    static constexpr int kLadder = 0;
    static constexpr int kHammer = 1;
    static constexpr int kShake = 2;
    static constexpr int kFertilizer = 3;
    static constexpr const char* kVideoEvent = "DevelopmentVedioInfo5";

    float ManureRata = 0.25f;
    float FloorRata = 0.25f;
    float HammerRata = 0.25f;
    float ShakeRata = 0.25f;
    float IntervalTime = 120.f;  // seconds between two flights

    static void Register();

    void OnInit(const std::any& userData) override;
    void OnOpen(const std::any& userData) override;
    void OnClose(bool isShutdown, const std::any& userData) override;

    // Shows the box, aims the mover at its second sample and starts the wait for the next
    // flight again.
    void MoveInit();
    void OnBoxClick();
    // The video's answers.
    void OnSuccess();
    void OnFail();

    // The prize (code, amount) for a draw v in [0, 1] with the tree level's requirement.
    std::pair<int, int> PrizeFor(double v, std::int32_t levelRequirement) const;
    // Pays a prize and tells the player, then sends the box on its way again.
    void PayPrize(int code, int amount);
    // Pays a prize and tells the player (the box's own part left out).
    static void PayToPlayer(int code, int amount);

    CurveMove* Mover() const { return m_CurveMove; }
    fw::Node* Box() const { return m_BoxTransform.Get(); }

protected:
    void Configure(FormParams& params) override;

private:
    fw::Routine CycleMove();
    void ResetBox();
    bool IsLive() const { return Available() && !IsLeave(); }

    CurveMove* m_CurveMove = nullptr;
    fw::NodeRef m_BoxTransform;
    fw::Vec2 StartBoxPos;  // canvas pixels, anchored
    fw::RoutineHandle moveCo = 0;
};

}  // namespace tavrik
