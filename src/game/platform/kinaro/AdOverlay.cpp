/*
 * Shows a modal ad card with a countdown and reports presses and the end of the countdown through
 * the callbacks in m_Events. The constructor starts the timer, captures touch input, adds a draw
 * overlay and lays a clear shield over the UI; the destructor takes all of this back. Finish sets
 * m_Finished, after which Draw leaves out the timer and skip button. HandleTouch and Draw both
 * take their rectangles from LayoutFor, so the areas drawn and pressed agree. The overlay does not
 * remove itself; closing is left to whoever handles the callbacks.
 */
#include "game/platform/kinaro/AdOverlay.h"

#include <SDL_render.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "framework/app/App.h"
#include "framework/log/Log.h"
#include "framework/render/Font.h"
#include "framework/render/RenderSystem.h"
#include "framework/render/Shapes.h"
#include "framework/resource/ResourceComponent.h"
#include "framework/ui/Canvas.h"
#include "framework/ui/Image.h"
#include "framework/ui/RectTransform.h"
#include "framework/ui/UIComponent.h"
#include "game/shell/GameEntryBase.h"
#include "framework/render/DrawQueue.h"
#include "game/ui/GameText.h"

namespace tavrik {

namespace {

constexpr float kCanvasWidth = 1080.f;
constexpr float kCanvasHeight = 1920.f;
constexpr int kShieldSortingOrder = 32000;  // above every form's draw layer
constexpr const char* kFontPath = "Assets/GameMain/GMResources/Fonts/MainFont.ttf";
constexpr const char* kSpriteFolder = "Assets/GameMain/GMResources/UI/Sprites/";

// Edges count as inside.
bool Inside(const SDL_FRect& r, fw::Vec2 p) {
    return p.x >= r.x && p.x <= r.x + r.w && p.y >= r.y && p.y <= r.y + r.h;
}

fw::Vec2 Centre(const SDL_FRect& r) {
    return {r.x + r.w * 0.5f, r.y + r.h * 0.5f};
}

void FillRect(SDL_Renderer* renderer, const SDL_FRect& r, SDL_Color c) {
    // The colours carry alpha, such as 240 for the backdrop, so blending is set before the fill.
    SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
    SDL_SetRenderDrawColor(renderer, c.r, c.g, c.b, c.a);
    fw::DrawQueue::FillRect(renderer, &r);
}

const char* Headline(AdOverlayKind kind) {
    switch (kind) {
        case AdOverlayKind::RewardVideo:
            return "AdOverlay.Headline.RewardVideo";
        case AdOverlayKind::FullScreenVideo:
            return "AdOverlay.Headline.FullScreenVideo";
        case AdOverlayKind::Splash:
            return "AdOverlay.Headline.Splash";
    }
    // Reached only by a value outside the three named kinds. The strings above are GameText keys,
    // not the words shown.
    return "";
}

}  // namespace

AdOverlay::AdOverlay(const AdOverlayDef& def, AdOverlayEvents events)
    : m_Def(def), m_Events(std::move(events)) {
    m_Timer = GameEntryBase::Timer();
    // Checked before anything is registered: a throwing constructor gets no destructor call, so
    // nothing may need undoing yet. The app, render and UI components are optional, the timer is
    // not.
    if (m_Timer == nullptr) {
        throw std::logic_error("AdOverlay needs the registry's timer component");
    }
    // A negative duration counts as 0. Passing this as owner lets the destructor cancel the timer,
    // whose callback holds a bare pointer to the overlay.
    m_CountdownTimer = m_Timer->After(
        std::max(0.f, m_Def.seconds), [this] { Finish(); }, this, fw::TimeDomain::Real);

    m_App = GameEntryBase::App();
    if (m_App != nullptr) {
        m_StageHandle = m_App->AddStage(fw::FrameStage::Input, "ad overlay",
                                        [this](const fw::FrameTime&) { HandleTouch(); });
        // The ad is modal: nothing under it (board, hammer, forms) sees the finger.
        m_App->GetInput().SetCapture(this);
    }
    m_Render = GameEntryBase::Render();
    if (m_Render != nullptr) {
        m_OverlayHandle = m_Render->AddOverlay(
            "ad overlay", [this](SDL_Renderer* renderer) { Draw(renderer); }, m_Def.renderOrder);
    }
    // The shield is an invisible image stretched over the whole UI root, on its own canvas sorted
    // above the forms.
    if (fw::UIComponent* ui = GameEntryBase::UI()) {
        fw::Node* shield = ui->Root().CreateChild("AdTouchShield");
        shield->AddComponent<fw::RectTransform>()->StretchToParent();
        auto* layer = shield->AddComponent<fw::Canvas>();
        layer->SetOverrideSorting(true);
        layer->SetSortingOrder(kShieldSortingOrder);
        shield->AddComponent<fw::Image>()->SetColor(fw::Color::Clear());
        m_Shield = fw::NodeRef(shield);
    }
}

AdOverlay::~AdOverlay() {
    // Cancels the countdown and the auto-close timer together, as both were started with this as
    // owner. Left running, they would call into a destroyed overlay; the stage and the draw
    // overlay below are removed for the same reason.
    m_Timer->CancelOwner(this);
    if (m_App != nullptr) {
        m_App->RemoveStage(m_StageHandle);
        m_App->GetInput().ReleaseCapture(this);
    }
    if (m_Render != nullptr) {
        m_Render->RemoveOverlay(m_OverlayHandle);
    }
    if (fw::Node* shield = m_Shield.Get()) {
        // Inactive at once, gone at the UI's next update.
        shield->SetActive(false);
        shield->Destroy();
    }
}

float AdOverlay::Remaining() const {
    // Finish resets the timer handle to 0, so the timer must not be asked after that.
    if (m_Finished) {
        return 0.f;
    }
    const double left = m_Timer->Remaining(m_CountdownTimer);
    return static_cast<float>(std::max(0.0, left));
}

// The flag is set and the close timer started before onFinish runs, so the callback already sees
// Remaining() at 0. The callback comes last, and no member is used after it returns.
void AdOverlay::Finish() {
    m_Finished = true;
    m_CountdownTimer = 0;
    // A splash ad does not close by itself, even with autoClose set.
    if (m_Def.autoClose && m_Def.kind != AdOverlayKind::Splash) {
        m_CloseTimer = m_Timer->After(
            kAutoCloseDelay, [this] { PressClose(); }, this, fw::TimeDomain::Real);
    }
    if (m_Events.onFinish) {
        m_Events.onFinish();
    }
}

void AdOverlay::PressCard() {
    if (m_Events.onClick) {
        m_Events.onClick();
    }
}

void AdOverlay::PressSkip() {
    if (ShowsSkip() && m_Events.onSkip) {
        m_Events.onSkip();
    }
}

// The auto-close timer calls this without a hit test, so ShowsClose is asked here as well as in
// HitTest.
void AdOverlay::PressClose() {
    if (ShowsClose() && m_Events.onClose) {
        m_Events.onClose();
    }
}

AdOverlay::Layout AdOverlay::LayoutFor(fw::Vec2 outputSize) {
    Layout l;
    // The smaller ratio keeps the whole canvas visible, and the offsets centre it. An output of
    // 1080 x 2400 gives scale 1, ox 0 and oy 240, so the card's top moves from 360 to 600.
    l.scale = std::min(outputSize.x / kCanvasWidth, outputSize.y / kCanvasHeight);
    const float ox = (outputSize.x - kCanvasWidth * l.scale) * 0.5f;
    const float oy = (outputSize.y - kCanvasHeight * l.scale) * 0.5f;
    auto rect = [&](float x, float y, float w, float h) {
        return SDL_FRect{ox + x * l.scale, oy + y * l.scale, w * l.scale, h * l.scale};
    };
    l.card = rect(90.f, 360.f, 900.f, 1200.f);
    l.bar = rect(170.f, 1370.f, 740.f, 120.f);
    l.skip = rect(570.f, 200.f, 190.f, 90.f);
    l.timer = rect(780.f, 200.f, 210.f, 90.f);
    // Lies over the right end of the timer's place, which Draw no longer fills once the countdown
    // is over.
    l.close = rect(880.f, 190.f, 110.f, 110.f);
    return l;
}

// Hidden buttons cannot be hit, and without a backend there is no output size to lay out, so
// nothing is hit.
AdOverlay::Button AdOverlay::HitTest(fw::Vec2 position) const {
    if (m_App == nullptr || !m_App->HasBackend()) {
        return Button::None;
    }
    const Layout l = LayoutFor(m_App->GetBackend().OutputSize());
    if (ShowsClose() && Inside(l.close, position)) {
        return Button::Close;
    }
    if (ShowsSkip() && Inside(l.skip, position)) {
        return Button::Skip;
    }
    if (Inside(l.card, position)) {
        return Button::Card;
    }
    return Button::None;
}

void AdOverlay::HandleTouch() {
    const fw::Touch* captured = m_App != nullptr ? m_App->GetInput().CapturedTouch(this) : nullptr;
    if (captured == nullptr) {
        return;
    }
    const fw::Touch& touch = *captured;
    if (touch.phase == fw::TouchPhase::Began) {
        // A touch that starts beside all buttons stores None, so lifting it over a button later
        // does nothing.
        m_Pressed = HitTest(touch.position);
        return;
    }
    if (touch.phase == fw::TouchPhase::Canceled) {
        m_Pressed = Button::None;
        return;
    }
    if (touch.phase != fw::TouchPhase::Ended) {
        return;
    }
    // A button acts when the finger comes up over the button it went down on.
    const Button pressed = m_Pressed;
    // Cleared before the action, because a callback may end the overlay; the switch below works on
    // the local copy. The hit test is repeated with the present state, so a button that vanished
    // while the finger was down does not act.
    m_Pressed = Button::None;
    if (pressed == Button::None || HitTest(touch.position) != pressed) {
        return;
    }
    switch (pressed) {
        case Button::Card:
            PressCard();
            return;
        case Button::Skip:
            PressSkip();
            return;
        case Button::Close:
            PressClose();
            return;
        case Button::None:
            return;
    }
}

void AdOverlay::DrawSprite(SDL_Renderer* renderer, const char* name, const SDL_FRect& rect) {
    fw::ResourceComponent* resources = GameEntryBase::Resource();
    if (resources == nullptr) {
        return;
    }
    const std::string path = std::string(kSpriteFolder) + name + ".png";
    try {
        SDL_Texture* texture = resources->GetTexture(path);
        fw::DrawQueue::Copy(renderer, texture, nullptr, &rect);
    } catch (const std::exception& e) {
        // Draw asks for the sprite again each time, so a missing file is warned about once per
        // path. The rest of the card is still drawn.
        if (m_Warned.insert(path).second) {
            fw::Log::Warning(std::string("Ad overlay: ") + e.what());
        }
    }
}

void AdOverlay::DrawText(const std::string& text, int canvasPx, fw::Vec2 position, fw::Vec2 pivot,
                         float scale) {
    fw::ResourceComponent* resources = GameEntryBase::Resource();
    if (resources == nullptr) {
        return;
    }
    // The font is requested at its final pixel size: 44 at scale 0.5 gives 22. Very small outputs
    // stop at 8, so 36 at scale 0.2 gives 8 instead of 7.
    const int px = std::max(8, static_cast<int>(std::lround(static_cast<float>(canvasPx) * scale)));
    try {
        fw::Font& font = resources->GetFont(kFontPath, px);
        m_Render->Text().Draw(font, text, fw::TextStyle{}, position, pivot);
    } catch (const std::exception& e) {
        // The font path is the key for all texts, so one warning covers them all.
        if (m_Warned.insert(kFontPath).second) {
            fw::Log::Warning(std::string("Ad overlay: texts are not drawn: ") + e.what());
        }
    }
}

void AdOverlay::Draw(SDL_Renderer* renderer) {
    if (renderer == nullptr || m_App == nullptr || !m_App->HasBackend()) {
        return;
    }
    const fw::Vec2 size = m_App->GetBackend().OutputSize();
    const Layout l = LayoutFor(size);
    const float s = l.scale;

    // The video covers everything, letterbox bars included.
    FillRect(renderer, SDL_FRect{0.f, 0.f, size.x, size.y}, SDL_Color{8, 10, 16, 240});
    fw::Shapes::FillRoundedRect(renderer, l.card, 36.f * s, fw::Color::Rgba8(40, 46, 64));

    // The "video": a picture, a headline and the playing progress.
    const fw::Vec2 cardCentre = Centre(l.card);
    const float icon = 280.f * s;
    DrawSprite(renderer, "icon_video",
               SDL_FRect{cardCentre.x - icon * 0.5f, l.card.y + 240.f * s, icon, icon});
    DrawText(GameText::Get(Headline(m_Def.kind)), 56, {cardCentre.x, l.card.y + 640.f * s},
             {0.5f, 0.5f}, s);
    DrawText(GameText::Get("AdOverlay.Badge"), 36, {l.card.x + 36.f * s, l.card.y + 30.f * s},
             {0.f, 0.f}, s);
    // The lower limit avoids dividing by zero for an ad without a duration.
    const float total = std::max(0.001f, m_Def.seconds);
    // With 12 of 30 seconds left this is 0.6, which fills 444 of the track's 740 canvas units.
    const float done = std::clamp(1.f - Remaining() / total, 0.f, 1.f);
    const SDL_FRect track{l.card.x + 80.f * s, l.card.y + 900.f * s, l.card.w - 160.f * s,
                          14.f * s};
    fw::Shapes::FillRoundedRect(renderer, track, 7.f * s, fw::Color::Rgba8(255, 255, 255, 50));
    if (done > 0.f) {
        SDL_FRect fill = track;
        fill.w *= done;
        fw::Shapes::FillRoundedRect(renderer, fill, 7.f * s, fw::Color::Rgba8(120, 210, 90));
    }
    fw::Shapes::FillRoundedRect(renderer, l.bar, 60.f * s, fw::Color::Rgba8(90, 190, 70));
    DrawText(GameText::Get("AdOverlay.LearnMore"), 48, Centre(l.bar), {0.5f, 0.5f}, s);

    // Countdown and buttons.
    if (!m_Finished) {
        fw::Shapes::FillRoundedRect(renderer, l.timer, 45.f * s, fw::Color::Rgba8(0, 0, 0, 160));
        // Rounded up, so 12.2 seconds show as 13 and the display does not reach 0 while time is
        // left.
        const int seconds = static_cast<int>(std::ceil(Remaining()));
        DrawText(GameText::Format("AdOverlay.Seconds", seconds), 44, Centre(l.timer), {0.5f, 0.5f},
                 s);
        fw::Shapes::FillRoundedRect(renderer, l.skip, 45.f * s, fw::Color::Rgba8(0, 0, 0, 160));
        DrawText(GameText::Get("AdOverlay.Skip"), 44, Centre(l.skip), {0.5f, 0.5f}, s);
    } else if (ShowsClose()) {
        DrawSprite(renderer, "btn_close", l.close);
        if (m_Def.kind == AdOverlayKind::RewardVideo) {
            // A horizontal pivot of 1 puts the text's right edge 24 canvas units left of the
            // button, so longer translations grow away from it.
            DrawText(GameText::Get("AdOverlay.CloseForReward"), 44,
                     {l.close.x - 24.f * s, Centre(l.close).y}, {1.f, 0.5f}, s);
        }
    }
}

}  // namespace tavrik
