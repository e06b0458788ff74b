/*
 * Opens forms through the real UI and inspects the rendered frame. Both tests write a JSON form to
 * the scratch asset tree, open it in the "Default" group, wait two frames, then capture the
 * picture for checks and save a named screenshot for people to look at. The first asks for a drawn
 * frame without warnings, the second samples single pixels.
 */
#include <gtest/gtest.h>

#include "UiFixture.h"
#include "framework/ui/Image.h"
#include "framework/ui/Text.h"

namespace {

using uitest::UiFixture;

// A panel with a title, a sliced button with a label, a radial ring and a half bar: every
// kind of drawing the forms use, in one screenshot to look at.
TEST_F(UiFixture, SampleFormDrawsPanelsTextsAndFills) {
    const std::string form = WriteForm("Sample", R"({
      "name": "Sample",
      "children": [
        {"name": "Dim", "image": {"color": "#00000066"}},
        {"name": "Panel", "rect": {"anchor": "center", "size": [860, 900]},
         "image": {"sprite": "panel", "type": "sliced"},
         "children": [
           {"name": "Header", "rect": {"anchor": "top", "size": [640, 140], "pos": [0, 10]},
            "image": {"sprite": "panel_header", "type": "sliced"},
            "children": [{"name": "Title", "text": {"text": "游戏设置", "size": 56,
                          "color": "#ffffff", "outline": {"width": 3, "color": "#8a4a1e"}}}]},
           {"name": "Ring", "rect": {"anchor": "center", "size": [240, 240], "pos": [0, 120]},
            "image": {"color": "#ff8a1a", "type": "filled", "fillMethod": "radial",
                      "fillAmount": 0.7, "fillOrigin": 2}},
           {"name": "Bar", "rect": {"anchor": "center", "size": [600, 48], "pos": [0, -100]},
            "image": {"sprite": "progress_back", "type": "sliced"},
            "children": [{"name": "Fill", "image": {"sprite": "progress_fill_green",
                          "type": "filled", "fillAmount": 0.5}}]},
           {"name": "Ok", "rect": {"anchor": "bottom", "size": [420, 140], "pos": [0, 80]},
            "image": {"sprite": "btn_green", "type": "sliced"}, "button": {},
            "children": [{"name": "Label", "text": {"text": "确定", "size": 60,
                          "color": "#ffffff", "outline": 3}}]}
         ]}
      ]})");
    m_Ui->OpenUIForm(form, "Default");
    m_Driver->WaitFrames(2);
    // Shows that the nested tree was built and can be reached by path before the picture is
    // judged.
    ASSERT_NE(m_Driver->Find("Sample/Panel/Ok"), nullptr);
    auto shot = m_Driver->Capture();
    m_Driver->Screenshot("ui-sample");
    // A weak check on purpose of wide coverage: it proves that something was drawn, while the
    // details are left to the screenshot.
    EXPECT_FALSE(fw::ImageCheck::IsBlank(shot.get()));
    // The capture starts at the end of the fixture's Start, so warnings from opening and drawing
    // the form count. front() is evaluated just when the check fails, that is, when there is a
    // line to show.
    EXPECT_TRUE(m_Warnings->Lines().empty()) << m_Warnings->Lines().front();
}

// A child layer sorts above a later sibling of a lower layer; a mask clips; the grey material
// desaturates the sprite.
TEST_F(UiFixture, LayersMasksAndGreyChangeWhatIsDrawn) {
    const std::string form = WriteForm("Looks", R"({"name": "Looks", "canvas": 10, "children": [
        {"name": "High", "rect": {"anchor": "top-left", "pivot": [0, 1], "size": [200, 200]},
         "canvas": 20, "image": {"color": "#0000ff"}},
        {"name": "Low", "rect": {"anchor": "top-left", "pivot": [0, 1], "size": [200, 200]},
         "image": {"color": "#00ff00"}},
        {"name": "Window", "rect": {"anchor": "center", "size": [200, 200]}, "mask": true,
         "children": [{"name": "Big", "rect": {"anchor": "center", "size": [600, 200]},
                       "image": {"color": "#ff0000"}}]},
        {"name": "Grey", "rect": {"anchor": "bottom", "pivot": [0.5, 0], "size": [320, 128]},
         "image": {"sprite": "btn_red", "material": "greyscale"}}]})");
    m_Ui->OpenUIForm(form, "Default");
    m_Driver->WaitFrames(2);
    auto shot = m_Driver->Capture();
    m_Driver->Screenshot("ui-looks");
    // High comes first among the siblings and would lie under Low by order alone; its canvas value
    // of 20 against the form's 10 lifts it, so the shared corner is blue.
    EXPECT_TRUE(uitest::Near(Pixel(shot, {50.f, 50.f}), SDL_Color{0, 0, 255, 255}));
    EXPECT_TRUE(uitest::Near(Pixel(shot, {270.f, 480.f}), SDL_Color{255, 0, 0, 255}));
    // The point is 80 pixels right of the centre. Big reaches 300 units to that side and the
    // window 100, so at a scale between about 0.27 and 0.8 pixels per unit red appears here if the
    // mask does not clip. The wide tolerance of 60 also rules out a faint red.
    EXPECT_FALSE(uitest::Near(Pixel(shot, {350.f, 480.f}), SDL_Color{255, 0, 0, 255}, 60));
    const SDL_Color grey = Pixel(shot, {270.f, 930.f});
    // Grey means nearly equal channels. The fixture's clear colour (250, 236, 214) would give 14 +
    // 22 = 36, so bare background does not pass for the sprite.
    EXPECT_LT(std::abs(grey.r - grey.g) + std::abs(grey.g - grey.b), 12);
    // Black has equal channels too, and Pixel returns it for a point it cannot read, so a minimum
    // brightness is needed.
    EXPECT_GT(grey.r, 60);
}

}  // namespace
