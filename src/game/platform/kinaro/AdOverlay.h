#pragma once

#include <SDL_rect.h>

#include <functional>
#include <set>
#include <string>

#include "framework/app/TimerComponent.h"
#include "framework/core/Vector.h"
#include "framework/scene/Node.h"

struct SDL_Renderer;

namespace fw {
class App;
class RenderSystem;
}  // namespace fw

namespace tavrik {

// What an overlay stands for; it picks the texts and which buttons exist.
enum class AdOverlayKind { RewardVideo, FullScreenVideo, Splash };

// How to create an overlay. Defaults suit a reward video.
struct AdOverlayDef {
    AdOverlayKind kind = AdOverlayKind::RewardVideo;
    float seconds = 5.f;      // real seconds of the countdown
    bool autoClose = false;   // after the countdown, close by itself (headless runs, autoplay)
    int renderOrder = 10000;  // render-system overlay order; the UI draws at 100
};

// What the player did with the overlay. Each handler may destroy the overlay: it is called as
// the overlay's last action.
struct AdOverlayEvents {
    std::function<void()> onClick;   // the ad's card or its "learn more" bar was tapped
    std::function<void()> onSkip;    // the skip button, during the countdown
    std::function<void()> onFinish;  // the countdown ran out (once)
    std::function<void()> onClose;   // the close button after the countdown, or the auto close
};

// The full-screen "advertisement" of the publisher SDK of this build: a dark cover over the
// whole window with an ad card, a countdown, a skip button while it counts and a close button
// once it is done (a splash has only the skip button). It draws as a render-system overlay
// above the UI and takes the touch from fw::Input itself; while it shows, a transparent shield
// on top of the UI canvas catches every touch so no form control and no board input sees it
// (the board asks the UI whether the finger is over it). The countdown runs on real time, so a
// paused game does not stop it. It uses the registry's entries of the moment it is made and must
// be destroyed before them; only the timers are required: without a renderer it does not draw,
// without an app it takes no touches.
class AdOverlay {
public:
    // Seconds after the countdown before an auto-closing overlay closes.
    static constexpr float kAutoCloseDelay = 0.5f;

    // Throws std::logic_error when the registry has no timer component.
    AdOverlay(const AdOverlayDef& def, AdOverlayEvents events);
    ~AdOverlay();
    AdOverlay(const AdOverlay&) = delete;
    AdOverlay& operator=(const AdOverlay&) = delete;

    AdOverlayKind Kind() const { return m_Def.kind; }
    // The countdown has run out.
    bool Finished() const { return m_Finished; }
    // Real seconds left on the countdown.
    float Remaining() const;

    // The buttons, as the player presses them (the touch path ends here too). A button that is
    // not shown at the moment does nothing.
    void PressCard();
    void PressSkip();
    void PressClose();

    // Button rectangles in output pixels for an output of that size (y down).
    struct Layout {
        float scale = 1.f;  // output pixels per canvas pixel
        SDL_FRect card{};   // the ad card
        SDL_FRect bar{};    // the "learn more" bar inside the card
        SDL_FRect skip{};   // skip button (countdown)
        SDL_FRect close{};  // close button (after the countdown)
        SDL_FRect timer{};  // countdown pill
    };
    static Layout LayoutFor(fw::Vec2 outputSize);

private:
    enum class Button { None, Card, Skip, Close };

    void Finish();
    void HandleTouch();
    Button HitTest(fw::Vec2 position) const;
    void Draw(SDL_Renderer* renderer);
    void DrawSprite(SDL_Renderer* renderer, const char* name, const SDL_FRect& rect);
    void DrawText(const std::string& text, int canvasPx, fw::Vec2 position, fw::Vec2 pivot,
                  float scale);
    bool ShowsSkip() const { return !m_Finished; }
    bool ShowsClose() const { return m_Finished && m_Def.kind != AdOverlayKind::Splash; }

    AdOverlayDef m_Def;
    AdOverlayEvents m_Events;
    // The components it registered with; they outlive the overlay.
    fw::TimerComponent* m_Timer = nullptr;
    fw::App* m_App = nullptr;
    fw::RenderSystem* m_Render = nullptr;
    fw::TimerHandle m_CountdownTimer = 0;
    fw::TimerHandle m_CloseTimer = 0;
    bool m_Finished = false;
    Button m_Pressed = Button::None;
    int m_OverlayHandle = 0;
    int m_StageHandle = 0;
    fw::NodeRef m_Shield;
    std::set<std::string> m_Warned;  // assets whose failure was logged
};

}  // namespace tavrik
