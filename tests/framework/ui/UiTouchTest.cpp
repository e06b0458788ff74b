/*
 * Drives touch input through whole UI forms and checks who receives it: clicks, overlap between
 * forms, scrolling, toggles and sliders. The tests write a form as JSON and open it, then tap or
 * drag a node by its path, or inject raw down, move and up events and run frames so they take
 * effect. Results come back through handlers added to the open form, which append to a list or
 * counter, and through the components' own state. Injected positions are screen pixels with y
 * growing downwards, while form rects use canvas units with y growing upwards, two units to the
 * pixel.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "UiFixture.h"
#include "framework/ui/Button.h"
#include "framework/ui/CanvasGroup.h"
#include "framework/ui/RectTransform.h"
#include "framework/ui/ScrollView.h"
#include "framework/ui/Slider.h"
#include "framework/ui/Toggle.h"

namespace {

class UiTouch : public uitest::UiFixture {
protected:
    // A form with a button in the middle of the lower half bound to "Press".
    std::string ButtonForm(const std::string& name, const std::string& extra = "") {
        // The form's name doubles as the handler's argument, so an entry in m_Presses tells which
        // form got the click. The extra text is pasted right after the name property and must
        // therefore start with its own comma, as in , "canvas": 50.
        return WriteForm(name, R"({"name": ")" + name + R"(")" + extra + R"(, "children": [
            {"name": "Btn", "rect": {"anchor": "center", "size": [400, 200], "pos": [0, -400]},
             "image": {"color": "#3fb834"}, "button": {"onClick": {"handler": "Press", "arg": ")" +
                                   name + R"("}}},
            {"name": "Label", "rect": {"anchor": "center", "size": [400, 200], "pos": [0, 400]},
             "text": {"text": "标签"}}]})");
    }
    // Handlers belong to the opened form, so the form has to exist before "Press" can be added;
    // the frame in between gives it time to open. A failed assertion here only leaves Open, and
    // the calling test runs on.
    void Open(const std::string& asset, const std::string& group) {
        m_Ui->OpenUIForm(asset, group);
        m_Driver->WaitFrames(1);
        auto* form = m_Ui->GetUIForm(asset);
        ASSERT_NE(form, nullptr);
        form->AddHandler("Press", [this](const nlohmann::json& arg) {
            m_Presses.push_back(arg.get<std::string>());
        });
    }
    std::vector<std::string> m_Presses;
};

TEST_F(UiTouch, AClickNeedsDownAndUpOnTheSameControl) {
    const std::string a = ButtonForm("A");
    Open(a, "Default");
    const fw::Vec2 centre = m_Driver->ScreenCenter("A/Btn");
    // The window is 540 x 960 and two canvas units make one pixel: x is 540 / 2 = 270, and y is
    // 480 + 400 / 2 = 680, because pos -400 lies below the middle.
    EXPECT_EQ(centre.x, 270.f);
    EXPECT_EQ(centre.y, 680.f);

    m_Driver->Tap("A/Btn");
    EXPECT_EQ(m_Presses, std::vector<std::string>{"A"});

    // Held: pressed look; released elsewhere: no click.
    auto* button = m_Driver->Require("A/Btn").GetComponent<fw::Button>();
    m_App->GetInput().InjectDown(centre);
    m_App->RunFrames(1);
    EXPECT_TRUE(button->IsPressed());
    EXPECT_LT(button->VisualScale(), 1.f);
    // The button covers y 630 to 730 on the screen, so 100 is well off it when the finger lifts.
    m_App->GetInput().InjectMove({centre.x, 100.f});
    m_App->GetInput().InjectUp({centre.x, 100.f});
    m_App->RunFrames(2);
    EXPECT_FALSE(button->IsPressed());
    // Down elsewhere, up on the button: no click either.
    m_App->GetInput().InjectDown({centre.x, 100.f});
    m_App->RunFrames(1);
    m_App->GetInput().InjectMove(centre);
    m_App->GetInput().InjectUp(centre);
    m_App->RunFrames(2);
    EXPECT_EQ(m_Presses.size(), 1u);

    // Not interactable: the touch is taken (over the UI) but nothing clicks.
    button->SetInteractable(false);
    m_Driver->Tap("A/Btn");
    EXPECT_EQ(m_Presses.size(), 1u);
    EXPECT_TRUE(m_Ui->IsPointerOverUi(centre));
    // A text without a raycast target does not block.
    EXPECT_FALSE(m_Ui->IsPointerOverUi(m_Driver->ScreenCenter("A/Label")));
}

TEST_F(UiTouch, TheTopMostFormInDrawingOrderGetsTheTouch) {
    const std::string a = ButtonForm("A");
    const std::string b = ButtonForm("B");
    Open(a, "Default");
    Open(b, "Top");
    // Only the position of A's button is used; the tap names no receiver, so the hit test alone
    // picks the form.
    m_Driver->Tap("A/Btn");  // same place: B's button is above
    EXPECT_EQ(m_Presses, std::vector<std::string>{"B"});

    // A canvas group that lets touches through makes B transparent to them.
    auto* group = m_Driver->Require("B").AddComponent<fw::CanvasGroup>();
    group->SetBlocksRaycasts(false);
    m_Driver->Tap("A/Btn");
    EXPECT_EQ(m_Presses.back(), "A");
    // Blocking but not interactable: B swallows the touch and nothing clicks.
    group->SetBlocksRaycasts(true);
    group->SetInteractable(false);
    const std::size_t before = m_Presses.size();
    m_Driver->Tap("A/Btn");
    EXPECT_EQ(m_Presses.size(), before);
    EXPECT_TRUE(m_Ui->IsPointerOverUi(m_Driver->ScreenCenter("A/Btn")));
}

// One hit test for the finger going down, made on the screen the player touched: the input's
// over-UI answer, the routing and the forms share it. An element that goes away before the UI's
// step is tested again.
TEST_F(UiTouch, TheFingerGoesDownOnWhatWasUnderItAtTheStartOfTheFrame) {
    const std::string a = ButtonForm("A");
    const std::string b = ButtonForm("B");
    Open(a, "Default");
    Open(b, "Top");
    const fw::Vec2 centre = m_Driver->ScreenCenter("A/Btn");
    fw::Node& bButton = m_Driver->Require("B/Btn");
    auto* pressedA = m_Driver->Require("A/Btn").GetComponent<fw::Button>();
    auto* pressedB = bButton.GetComponent<fw::Button>();
    std::function<void()> between;  // runs after the input, before the UI's step
    // Runs a change once, inside the frame that handles the touch, and then clears it, so the
    // frames run for the release do not repeat it.
    m_App->AddStage(fw::FrameStage::Events, "between", [&](const fw::FrameTime&) {
        if (between) {
            between();
            between = nullptr;
        }
    });
    fw::Input& input = m_App->GetInput();
    // The change is stored before the frame runs, so finger down, change and the UI's step all
    // fall into one frame.
    auto down = [&](std::function<void()> change) {
        between = std::move(change);
        input.InjectDown(centre);
        m_App->RunFrames(1);
    };
    auto up = [&] {
        input.InjectUp(centre);
        m_App->RunFrames(2);
    };

    const fw::Vec3 home = bButton.LocalPosition();
    // B's button moves away after the input's hit test but before the UI's step. It still takes
    // the press, because the first hit is kept as long as the element exists.
    down([&] { bButton.SetLocalPosition({home.x + 1000.f, home.y, home.z}); });
    EXPECT_TRUE(input.TouchBeganOverUi());
    EXPECT_TRUE(pressedB->IsPressed());
    EXPECT_FALSE(pressedA->IsPressed());
    EXPECT_EQ(m_Ui->TouchDownHit(centre), &bButton);
    up();
    // Puts B's button back over A's, so the second case starts with B on top again. The release
    // before this found no button of B under the finger, which is why "B" is missing from the
    // final list.
    bButton.SetLocalPosition(home);

    // Here the hit element itself disappears, so the kept hit cannot be used and the new test
    // finds A's button underneath.
    down([&] { m_Ui->CloseUIForm(*m_Ui->GetUIForm(b)); });
    EXPECT_TRUE(pressedA->IsPressed());
    EXPECT_EQ(m_Ui->TouchDownHit(centre), &m_Driver->Require("A/Btn"));
    up();
    EXPECT_EQ(m_Presses, std::vector<std::string>{"A"});
}

TEST_F(UiTouch, DrawLayersDecideWhichFormIsOnTop) {
    // The lower group's form sorts above the upper group's: drawing order wins.
    const std::string a = ButtonForm("A", R"(, "canvas": 50)");
    const std::string b = ButtonForm("B", R"(, "canvas": 10)");
    Open(a, "Default");
    Open(b, "Top");
    m_Driver->Tap("A/Btn");
    EXPECT_EQ(m_Presses, std::vector<std::string>{"A"});
    auto shot = m_Driver->Capture();
    // The expected colour is the button image's #3fb834: 0x3f is 63, 0xb8 is 184 and 0x34 is 52.
    EXPECT_TRUE(
        uitest::Near(Pixel(shot, m_Driver->ScreenCenter("A/Btn")), SDL_Color{63, 184, 52, 255}));
}

TEST_F(UiTouch, TheBoardAsksThroughTheInputHook) {
    const std::string a = ButtonForm("A");
    Open(a, "Default");
    fw::Input& input = m_App->GetInput();
    input.InjectDown(m_Driver->ScreenCenter("A/Btn"));
    m_App->RunFrames(1);
    // Asks the input object and not the UI component, so this passes only if the UI's answer
    // reaches the input.
    EXPECT_TRUE(input.IsPointerOverUi());
    input.InjectUp(m_Driver->ScreenCenter("A/Btn"));
    m_App->RunFrames(2);
    // The button and the label both span x 170 to 370, so the corner at 20, 20 has no UI element
    // under it.
    input.InjectDown({20.f, 20.f});
    m_App->RunFrames(1);
    EXPECT_FALSE(input.IsPointerOverUi());
    input.InjectUp({20.f, 20.f});
    m_App->RunFrames(1);
}

class UiScroll : public uitest::UiFixture {
protected:
    void SetUp() override {
        UiFixture::SetUp();
        // A 600 x 800 view over a column of ten 200-high entries, each a button.
        std::string entries;
        for (int i = 0; i < 10; ++i) {
            // JSON allows no comma before the first element, so the separator is written from the
            // second entry on. Each entry is 180 high, and the layout's spacing of 20 makes the
            // step from one to the next 200.
            entries += std::string(i ? "," : "") + R"({"name": "E)" + std::to_string(i) +
                       R"(", "rect": {"size": [600, 180]}, "image": {"color": "#ffb21a"},
                          "button": {"onClick": "Entry"}})";
        }
        // The content starts with height 0 and is grown by the vertical fit. Anchor and pivot are
        // both at the top edge, so its anchored y is 0 at the start of the list and rises as the
        // list scrolls towards its end.
        m_Asset = WriteForm("List", R"({"name": "List", "children": [
            {"name": "Scroll", "rect": {"anchor": "center", "size": [600, 800]},
             "image": {"color": "#00000022"},
             "scrollView": {"content": "Viewport/Content", "viewport": "Viewport"},
             "children": [{"name": "Viewport", "mask": true, "children": [
               {"name": "Content", "rect": {"anchor": "top-stretch", "pivot": [0.5, 1], "size": [0, 0]},
                "layout": {"direction": "vertical", "spacing": 20, "fit": "vertical"},
                "children": [)" + entries +
                                        R"(]}]}]}]})");
        m_Ui->OpenUIForm(m_Asset, "Default");
        m_Driver->WaitFrames(1);
        m_Ui->GetUIForm(m_Asset)->AddAction("Entry", [this] { ++m_Entries; });
        // Both pointers refer to parts of the open form and are good only while it stays open.
        m_Content = &fw::RectTransform::Of(m_Driver->Require("List/Scroll/Viewport/Content"));
        m_Scroll = m_Driver->Require("List/Scroll").GetComponent<fw::ScrollView>();
    }
    std::string m_Asset;
    int m_Entries = 0;
    fw::RectTransform* m_Content = nullptr;
    fw::ScrollView* m_Scroll = nullptr;
};

TEST_F(UiScroll, DraggingScrollsInsteadOfClickingAndInertiaCarriesOn) {
    EXPECT_FLOAT_EQ(m_Content->Size().y, 10 * 180.f + 9 * 20.f);
    // This tap proves that entries do click, which gives the unchanged count after the drag its
    // meaning.
    m_Driver->Tap("List/Scroll/Viewport/Content/E0");
    EXPECT_EQ(m_Entries, 1);

    const fw::Vec2 start = m_Driver->ScreenCenter("List/Scroll");
    m_Driver->Drag(start, start + fw::Vec2{0.f, -150.f}, 5, 0);  // finger up: content up
    EXPECT_EQ(m_Entries, 1);
    const float released = m_Content->AnchoredPosition().y;
    EXPECT_GT(released, 250.f);  // 150 screen pixels = 300 canvas pixels, less the elastic start
    m_Driver->WaitFrames(20);
    EXPECT_GT(m_Content->AnchoredPosition().y, released);  // still gliding
    // Long enough for the glide to end, after which the velocity must be zero and not merely
    // small.
    m_Driver->WaitFrames(300);
    EXPECT_FLOAT_EQ(m_Scroll->Velocity().y, 0.f);
    const float top = m_Content->AnchoredPosition().y;
    // The content is 1980 high and the view 800, so the furthest valid offset is 1180; the extra
    // 0.5 is tolerance.
    EXPECT_LE(top, 1980.f - 800.f + 0.5f);  // never left past its end
    // Clipped: an entry scrolled out of the view is not under the finger.
    EXPECT_FALSE(m_Ui->IsPointerOverUi({270.f, 200.f}));
}

TEST_F(UiScroll, PullingPastTheStartSpringsBack) {
    const fw::Vec2 start = m_Driver->ScreenCenter("List/Scroll");
    m_Driver->Drag(start, start + fw::Vec2{0.f, 100.f}, 5, 0);  // pulls the top edge down
    // 100 pixels are 200 canvas units. The content has to follow the finger visibly, but by less
    // than that full distance.
    EXPECT_LT(m_Content->AnchoredPosition().y, -20.f);
    EXPECT_GT(m_Content->AnchoredPosition().y, -200.f);  // resisted: less than the 200 dragged
    m_Driver->WaitFrames(90);
    EXPECT_NEAR(m_Content->AnchoredPosition().y, 0.f, 0.5f);
    // A normalized y of 1 means the top of the list.
    EXPECT_NEAR(m_Scroll->NormalizedPosition().y, 1.f, 1e-3);
}

TEST_F(UiTouch, TogglesFlipAndSlidersFollowTheFinger) {
    const std::string form = WriteForm("Controls", R"({"name": "Controls", "children": [
        {"name": "Music", "rect": {"anchor": "center", "size": [160, 80], "pos": [0, 300]},
         "toggle": {"isOn": true, "on": "On", "off": "Off", "onValueChanged": "Music"},
         "children": [{"name": "On", "image": {"sprite": "toggle_on"}},
                      {"name": "Off", "image": {"sprite": "toggle_off"}}]},
        {"name": "Volume", "rect": {"anchor": "center", "size": [800, 60], "pos": [0, -300]},
         "image": {"sprite": "progress_back", "type": "sliced"},
         "slider": {"value": 0.5, "fill": "Fill"},
         "children": [{"name": "Fill", "image": {"sprite": "progress_fill_blue", "type": "sliced"}}]}]})");
    m_Ui->OpenUIForm(form, "Default");
    m_Driver->WaitFrames(1);
    std::vector<bool> music;
    m_Ui->GetUIForm(form)->AddBoolAction("Music", [&](bool on) { music.push_back(on); });
    EXPECT_TRUE(m_Driver->IsVisible("Controls/Music/On"));
    EXPECT_FALSE(m_Driver->IsVisible("Controls/Music/Off"));
    m_Driver->Tap("Controls/Music");
    // The toggle starts on, so one tap gives exactly one false; comparing the whole list also
    // catches a callback that fires twice.
    EXPECT_EQ(music, std::vector<bool>{false});
    EXPECT_TRUE(m_Driver->IsVisible("Controls/Music/Off"));

    auto* slider = m_Driver->Require("Controls/Volume").GetComponent<fw::Slider>();
    const fw::UiRect bar = m_Ui->ScreenBoundsOf(m_Driver->Require("Controls/Volume"));
    // A tap alone moves the value, without a drag. The bar is 400 pixels wide from x 70, so a
    // quarter is x 170 and the drag below ends at x 430 for 0.9.
    m_Driver->TapAt({bar.min.x + bar.size.x * 0.25f, bar.Center().y});
    EXPECT_NEAR(slider->Value(), 0.25f, 0.01f);
    m_Driver->Drag({bar.min.x + bar.size.x * 0.25f, bar.Center().y},
                   {bar.min.x + bar.size.x * 0.9f, bar.Center().y}, 6);
    EXPECT_NEAR(slider->Value(), 0.9f, 0.01f);
    // The fill is sized through its right anchor, which equals the value: 0.9 stretches it over
    // 90% of the bar.
    EXPECT_NEAR(fw::RectTransform::Of(m_Driver->Require("Controls/Volume/Fill")).AnchorMax().x,
                0.9f, 0.01f);
}

}  // namespace
