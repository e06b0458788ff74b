#pragma once

#include <functional>

#include "framework/core/Vector.h"
#include "framework/event/EventComponent.h"
#include "game/shell/ProcedureBase.h"

namespace fw {
class App;
}

namespace tavrik {

class GameStateChangeEventArgs;

// The main phase: the home screen before the first game. On entry it loads the player's records
// (PlayerService::InitData), resets the shared data-node values, sizes the main camera to the
// screen, selects the watermelon mode, opens the home screen (and the privacy form where the
// channel asks for consent) and starts the home music. The first StartGame moves the app to the
// battle phase.
class ProcedureMain : public ProcedureBase {
public:
    // isTablet: whether the device is a tablet (none: a phone). cameraBaseHalfHeight: the main
    // camera's orthographic half-height, world units, at the UI's reference aspect.
    ProcedureMain(std::function<bool()> isTablet, float cameraBaseHalfHeight);
    ~ProcedureMain() override;

    std::string_view Name() const override { return "ProcedureMain"; }
    void OnEnter(ProcedureComponent& owner) override;
    void OnLeave(ProcedureComponent& owner, bool isShutdown) override;
    // Builds the next game's fruits a few a frame while the home screen is up.
    void OnUpdate(ProcedureComponent& owner, const fw::FrameTime& time) override;

    // The main camera's orthographic half-height (world units) for a screen of screenPixels and
    // a UI canvas of referencePixels: base x screen height x reference width / (reference height
    // x screen width), so the board keeps the width it has on the reference screen, but never
    // less than base: a screen wider than the canvas shows the board at full height between the
    // canvas's letterbox bars. Base on a tablet, or when a size is not positive.
    static float MainCameraSize(fw::Vec2 screenPixels, fw::Vec2 referencePixels, bool isTablet,
                                float baseHalfHeight);

private:
    void ResetDataNode() const;
    void SizeMainCamera() const;
    void OpenForms() const;
    void OnGameStateChange(fw::EventSender sender, const GameStateChangeEventArgs& e);

    std::function<bool()> m_IsTablet;
    float m_CameraBaseHalfHeight;  // world units
    ProcedureComponent* m_Owner = nullptr;
    // The camera follows the window's size from the first entry on, in every later phase too.
    fw::App* m_WindowApp = nullptr;
    int m_WindowSlot = 0;
    int m_FramesInMain = 0;
    bool m_BoardPrepared = false;
};

}  // namespace tavrik
