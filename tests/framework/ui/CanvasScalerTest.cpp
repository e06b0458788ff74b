/*
 * Checks how a 1080 by 1920 canvas is fitted into windows of other shapes. A parameterised test
 * examines the arithmetic alone: scale, offset, both mapping directions, the matrix form and the
 * bars around the canvas. A second fixture opens a real form in a wide window and confirms by
 * pixels and taps that drawing and input use the same fit.
 */
#include "framework/ui/CanvasScaler.h"

#include <gtest/gtest.h>

#include "UiFixture.h"

namespace {

// The scale is the smaller of width / 1080 and height / 1920, and what is left over is split
// evenly. For 1000 by 960 that is min(0.926, 0.5) = 0.5, so the canvas is 540 wide and the left
// bar is (1000 - 540) / 2 = 230.
struct FitCase {
    const char* name;
    fw::Vec2 screen;
    float scale;
    fw::Vec2 offset;  // screen position of the canvas's upper-left corner
};

class CanvasFit : public ::testing::TestWithParam<FitCase> {};

TEST_P(CanvasFit, FitsTheReferenceCanvasAndMapsBothWays) {
    const FitCase& c = GetParam();
    fw::CanvasScaler s;
    s.SetScreenSize(c.screen);
    EXPECT_FLOAT_EQ(s.ScaleFactor(), c.scale);
    EXPECT_NEAR(s.Offset().x, c.offset.x, 1e-3);
    EXPECT_NEAR(s.Offset().y, c.offset.y, 1e-3);
    // Canvas corners land on the canvas's screen rectangle (y flips).
    const fw::Vec2 topLeft = s.CanvasToScreen({0.f, 1920.f});
    // Canvas y grows upwards and screen y downwards, so the canvas's bottom edge has the larger
    // screen y.
    const fw::Vec2 bottomRight = s.CanvasToScreen({1080.f, 0.f});
    EXPECT_NEAR(topLeft.x, c.offset.x, 1e-3);
    EXPECT_NEAR(topLeft.y, c.offset.y, 1e-3);
    EXPECT_NEAR(bottomRight.x, c.offset.x + 1080.f * c.scale, 1e-3);
    EXPECT_NEAR(bottomRight.y, c.offset.y + 1920.f * c.scale, 1e-3);
    for (fw::Vec2 p : {fw::Vec2{0.f, 0.f}, fw::Vec2{540.f, 960.f}, fw::Vec2{1000.f, 33.f}}) {
        const fw::Vec2 back = s.ScreenToCanvas(s.CanvasToScreen(p));
        EXPECT_NEAR(back.x, p.x, 1e-2);
        EXPECT_NEAR(back.y, p.y, 1e-2);
        // The matrix is a second way to the same mapping and must agree with the function.
        const fw::Vec2 m = s.CanvasToScreenMatrix().Apply(p);
        EXPECT_NEAR(m.x, s.CanvasToScreen(p).x, 1e-3);
        EXPECT_NEAR(m.y, s.CanvasToScreen(p).y, 1e-3);
    }
    // Bars cover exactly what the canvas does not.
    float barArea = 0.f;
    // For the wide case: two bars of 230 by 960 plus a canvas of 540 by 960 make 441600 + 518400 =
    // 960000, the whole window.
    for (const SDL_FRect& r : s.Bars()) {
        barArea += r.w * r.h;
    }
    const SDL_FRect canvas = s.CanvasScreenRect();
    EXPECT_NEAR(barArea + canvas.w * canvas.h, c.screen.x * c.screen.y, 1.f);
    // Skipped when the canvas fills the window, as there are no bars to test then.
    if (c.offset.x > 0.f || c.offset.y > 0.f) {
        EXPECT_FALSE(s.IsOnCanvas({c.offset.x - 1.f, c.offset.y - 1.f}));
    }
    EXPECT_TRUE(s.IsOnCanvas(s.CanvasToScreen({540.f, 960.f})));
}

// The last argument builds the test names from the case names, which must stick to letters, digits
// and underscores for GoogleTest.
INSTANTIATE_TEST_SUITE_P(
    Windows, CanvasFit,
    ::testing::Values(FitCase{"same_aspect", {540.f, 960.f}, 0.5f, {0.f, 0.f}},
                      FitCase{"wide_bars_left_right", {1000.f, 960.f}, 0.5f, {230.f, 0.f}},
                      FitCase{"tall_bars_top_bottom", {540.f, 1200.f}, 0.5f, {0.f, 120.f}},
                      FitCase{"full_hd", {1080.f, 1920.f}, 1.f, {0.f, 0.f}}),
    [](const ::testing::TestParamInfo<FitCase>& p) { return std::string(p.param.name); });

// A wide window: the bars are drawn dark and a tap in the canvas lands where the canvas is.
class WideWindow : public uitest::UiFixture {
protected:
    // Replaces the base SetUp in order to choose the window size: at 1000 by 960 the scale is 0.5
    // and the side bars are 230 wide.
    void SetUp() override { Start(1000, 960); }
};

TEST_F(WideWindow, LetterboxBarsAreDarkAndTouchesMapThroughTheFit) {
    const std::string form = WriteForm("Wide", R"({"name": "Wide", "children": [
        {"name": "Corner", "rect": {"anchor": "bottom-left", "pivot": [0, 0], "size": [200, 200]},
         "image": {"color": "#ff0000"}, "button": {"onClick": "Hit"}}]})");
    m_Ui->OpenUIForm(form, "Default");
    m_Driver->WaitFrames(2);
    auto shot = m_Driver->Capture();
    m_Driver->Screenshot("ui-letterbox");
    // x 100 lies in the left bar, which ends at 230, and x 900 in the right one, which begins at
    // 770.
    const SDL_Color bar = Pixel(shot, {100.f, 480.f});
    EXPECT_LT(bar.r + bar.g + bar.b, 120);
    EXPECT_TRUE(uitest::Near(Pixel(shot, {900.f, 480.f}), bar, 2));
    // The canvas starts at x = 230: the red corner covers screen x 230..330, y 860..960.
    EXPECT_TRUE(uitest::Near(Pixel(shot, {280.f, 910.f}), SDL_Color{255, 0, 0, 255}));
    EXPECT_TRUE(m_Ui->IsPointerOverUi({280.f, 910.f}));
    EXPECT_FALSE(m_Ui->IsPointerOverUi({200.f, 910.f}));  // on the bar
    // Still on the canvas but 10 pixels right of the button, so being on the canvas does not by
    // itself count as being over UI.
    EXPECT_FALSE(m_Ui->IsPointerOverUi({340.f, 910.f}));

    int hits = 0;
    auto* logic = m_Ui->GetUIForm(form);
    ASSERT_NE(logic, nullptr);
    // The layout names its click action "Hit"; the handler has to be added under that name before
    // the taps.
    logic->AddAction("Hit", [&] { ++hits; });
    m_Driver->TapAt({280.f, 910.f});
    m_Driver->TapAt({200.f, 910.f});
    // The second tap falls on the bar and must not be pulled to the nearest canvas point.
    EXPECT_EQ(hits, 1);
    // The button is 200 canvas units wide, 100 on screen, so its centre is 230 + 50.
    EXPECT_EQ(m_Driver->ScreenCenter("Wide/Corner").x, 280.f);
}

}  // namespace
