#pragma once

#include <any>
#include <array>
#include <cstdint>

#include "framework/core/Vector.h"
#include "framework/event/EventComponent.h"
#include "framework/scene/Node.h"
#include "game/ui/UGuiForm.h"

namespace fw {
class Button;
class Image;
}  // namespace fw

namespace tavrik {

class ForeknowNextFruitStateEventArgs;
class GameStateChangeEventArgs;

// The next-fruit preview (UIFormId::ForeknowForm) on top of the in-game screen. Bought once
// with a rewarded video, it shows the fruit that comes after the one the player holds; in every
// case, when a new fruit is created, the coming fruit's picture flies from the preview to the
// birth point. It is offered only to players who have made a watermelon.
//
// Fruits are named by display index: the fruit id in the watermelon mode, 111 - id in the
// sesame mode. The picture of a display index is the mode's fruit of that index
// ("Game/Fruit/fruit{id}"), so the sesame mode shows its own fruits.
//
// Layout children: "ForeknowBtn" (the area), "ForeknowBtn/Button" (the offer), its image,
// "ForeknowBtn/NextFruitImage", "TipContent" (the offer panel) with "TipContent/GetFreeBtn" and
// "TipContent/CloseBtn".
class ForeknowForm : public UGuiForm {
public:
    using ScaleTable = std::array<float, 12>;
    // Size factors of the flying picture by display index, per mode.
    static constexpr ScaleTable Scales1 = {0.f,   1.f,  1.f,   0.92f, 0.93f, 0.93f,
                                           0.93f, 1.2f, 0.93f, 0.94f, 1.34f, 0.93f};
    static constexpr ScaleTable Scales2 = {1.f,   1.f, 1.f,  0.92f, 0.93f, 0.93f,
                                           0.93f, 1.f, 0.9f, 0.8f,  0.95f, 0.f};
    // The preview picture's side, canvas pixels: every fruit is shown this big.
    static constexpr float kPreviewSide = 408.f * 0.2f;
    // The flight ends at this many times the preview's size (times the kind's factor).
    static constexpr float kFlightScale = 1.6f;
    static constexpr float kFadeSeconds = 0.2f;

    // The preview is on; setting it stores it in the player's record (mForeknowForm), shows the
    // picture when on and the offer button when off.
    bool IsForeknow() const { return isForeknow; }
    void SetIsForeknow(bool value);
    // Shows the picture of a display index at the preview's size.
    void SetNextFruitImage(int displayIndex);
    // Fades the offer button and the picture out (hide) or back in, over 0.2 s. Hiding does
    // nothing while the picture flies.
    void NextFruitImageFadeHideOrShow(bool hide);
    // Flies the picture to a canvas point (the birth point), then puts it back.
    void NextFruitImageMoveToTargetPos(fw::Vec2 canvasPoint);

    void OnForeknowClick();
    void OnGetFreeClick();
    void OnCloseTipContentClick();

    int CurFruitID() const { return curFruitID; }
    int NextFruitID() const { return nextFruitID; }
    bool IsMove() const { return isMove; }
    const ScaleTable& Scales() const { return *m_Scales; }
    // The fruit id a display index stands for in the current mode.
    static int FruitIdOfDisplayIndex(int displayIndex);

    void OnInit(const std::any& userData) override;
    void OnOpen(const std::any& userData) override;
    void OnClose(bool isShutdown, const std::any& userData) override;

    static void Register();

private:
    void OnForeknowState(fw::EventSender sender, const ForeknowNextFruitStateEventArgs& e);
    void OnGameStateChange(fw::EventSender sender, const GameStateChangeEventArgs& e);
    // Shows the preview area when the player has ever made a watermelon.
    void RefreshArea();
    void UseModeScales();
    void EndFlight();
    float ScaleOf(int displayIndex) const;
    bool IsLive() const { return Available() && !IsLeave(); }

    fw::NodeRef ForeknowBtn;
    fw::NodeRef m_OfferButton;
    fw::NodeRef NextFruitImage;
    fw::NodeRef TipContent;
    fw::Button* m_OfferButtonControl = nullptr;
    fw::Image* m_OfferImage = nullptr;
    fw::Image* m_NextImage = nullptr;

    bool isForeknow = false;
    int curFruitID = 1;
    int nextFruitID = 1;
    const ScaleTable* m_Scales = &Scales1;
    bool isMove = false;
    fw::Vec2 m_ImageHome;  // the picture's anchored position, canvas pixels
    bool m_Subscribed = false;
};

}  // namespace tavrik
