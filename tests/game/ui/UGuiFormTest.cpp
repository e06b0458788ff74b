/*
 * Opens UGuiForm forms from small JSON layouts through the real UI and checks their sorting depth,
 * number counting, closing, child lookup, effects, main font and layout errors. FormBase writes
 * the layouts before a form is opened, and since opening takes a frame, OpenGrow waits for one
 * before it fetches the form. Counting, delayed actions and the closing animation all advance with
 * the app's frames, so the expected values are worked out at 60 frames per second. Most checks run
 * shortly before and shortly after the moment of change and not exactly on it.
 */
#include "game/ui/UGuiForm.h"

#include <gtest/gtest.h>

#include "GameUiFixture.h"
#include "framework/render/Animation.h"
#include "framework/ui/Canvas.h"
#include "framework/ui/Text.h"
#include "framework/ui/UiParticleSystem.h"
#include "game/ui/UIExtension.h"

namespace {

using tavrik::UGuiForm;
using tavrik::UIExtension;
using tavrik::UIFormId;

// GrowFruitForm (Second group): a layer at 5, a child layer at 7, a score text with a tag, a
// closing animation, and a particle system.
constexpr const char* kGrowLayout = R"({
  "name": "GrowFruitForm", "canvas": 5, "tag": "GrowFruitForm",
  "logic": {"type": "UGuiForm", "objects": ["Panel/Text_Score"]},
  "animation": {"clips": [{"name": "FormOut", "length": 0.5,
                           "tracks": [{"path": "", "property": "alpha", "keys": [[0, 1], [0.5, 0]]}]}]},
  "children": [
    {"name": "Panel", "canvas": 7, "children": [
      {"name": "Text_Score", "tag": "GrowFruitForm", "text": {"text": ""}}]},
    {"name": "Sparks", "particles": {"playOnEnable": false, "sortingOrder": 3}}]})";

// Supplies the form under test and FruitItem, a bare form of the same group that serves as filler
// below it.
class FormBase : public gameuitest::GameUiFixture {
protected:
    void SetUp() override {
        GameUiFixture::SetUp();
        WriteForm("GrowFruitForm", kGrowLayout);
        WriteForm("FruitItem", R"({"name": "FruitItem", "logic": {"type": "UGuiForm"}})");
        // The raw string is nothing but the placeholder, so the score text shows the bare number
        // and can be compared with 7 or 600.
        m_Localization->AddRawString("GrowFruitForm.Text_Score", "{0}");
    }
    // Returns null when the form did not open. The pointer belongs to the UI, so a test that
    // closes the form calls this again to get the reopened one.
    UGuiForm* OpenGrow() {
        UIExtension::OpenUIForm(*m_Ui, UIFormId::GrowFruitForm);
        m_Driver->WaitFrames(1);
        return UIExtension::GetUIForm(*m_Ui, UIFormId::GrowFruitForm);
    }
};

TEST_F(FormBase, DepthIsTheLayoutOrderPlusGroupAndPlace) {
    // Two entries below it in the group of depth 1: the form is third (index 2).
    UIExtension::OpenUIForm(*m_Ui, UIFormId::FruitItem);
    UIExtension::OpenUIForm(*m_Ui, UIFormId::FruitItem);
    m_Driver->WaitFrames(1);
    UGuiForm* form = OpenGrow();
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->OriginalDepth(), 5);
    // 5 from the layout, 10000 for a group of depth 1 and 200 for two entries below: 10205.
    EXPECT_EQ(form->Depth(), 5 + 1 * 10000 + 2 * 100);
    auto* panel = form->GetNode()->Find("Panel")->GetComponent<fw::Canvas>();
    // The child canvas keeps its distance to the form's own layer: 7 is 2 above 5 in the layout,
    // so it ends at 10207. The particles, with 3, stay 2 below at 10203.
    EXPECT_EQ(panel->SortingOrder(), form->Depth() + 2);
    auto* sparks = form->GetNode()->Find("Sparks")->GetComponent<fw::UiParticleSystem>();
    EXPECT_EQ(sparks->SortingOrder(), form->Depth() - 2);
    // Closing an entry below moves it down one place; everything keeps its offsets.
    auto items = m_Ui->GetUIForms(UIExtension::GetAssetPath(UIFormId::FruitItem));
    // Both filler entries lie below the form, so it makes no difference which of them is closed.
    // The new depth, 10105, is there at once, without a frame in between.
    m_Ui->CloseUIForm(*items.front());
    EXPECT_EQ(form->Depth(), 5 + 10000 + 100);
    EXPECT_EQ(panel->SortingOrder(), form->Depth() + 2);
    // The group's own layer sits at its depth x 10000.
    auto* group = m_Ui->GetUIGroup("Second")->Root()->GetComponent<fw::Canvas>();
    EXPECT_EQ(group->SortingOrder(), 10000);
}

TEST_F(FormBase, JumpNumberCountsOnePerFrameAndEndsOnTheEnd) {
    UGuiForm* form = OpenGrow();
    auto* text = form->GetNode()->Find("Panel/Text_Score")->GetComponent<fw::Text>();
    // 0 to 7 over a second at 60 frames per second: the step is 0, so 0 shows, then 7.
    form->StartRoutine(form->JumpNumber("Text_Score", 0, 7, 1.f));
    EXPECT_EQ(text->GetText(), "0");
    m_App->RunFrames(55);
    // 7 divided by 60 frames is 0 in whole numbers, so the text stands still until the time is up.
    // At 55 frames the second is not over; 10 more take it past the end.
    EXPECT_EQ(text->GetText(), "0");
    m_App->RunFrames(10);
    EXPECT_EQ(text->GetText(), "7");

    // 0 to 600 over 1 s: 10 per frame, ending exactly on 600.
    form->StartRoutine(form->JumpNumber("Text_Score", 0, 600, 1.f));
    // The first step runs inside StartRoutine, so 10 shows before any frame. Nine frames later it
    // is 10 + 9 x 10 = 100.
    EXPECT_EQ(text->GetText(), "10");
    m_App->RunFrames(9);
    EXPECT_EQ(text->GetText(), "100");
    m_App->RunFrames(60);
    EXPECT_EQ(text->GetText(), "600");
    // No time to count over: the end at once.
    form->StartRoutine(form->JumpNumber("Text_Score", 3, 9, 0.f));
    EXPECT_EQ(text->GetText(), "9");
}

TEST_F(FormBase, ClosingStopsTheFormsRoutinesAndWaitCloseZeroSkipsTheAction) {
    UGuiForm* form = OpenGrow();
    auto* text = form->GetNode()->Find("Panel/Text_Score")->GetComponent<fw::Text>();
    // This count needs 120 frames, so it is still running when the form closes, and the 200 frames
    // below would show any further step.
    form->StartRoutine(form->JumpNumber("Text_Score", 0, 1000, 2.f));
    m_App->RunFrames(3);
    bool called = false;
    // A time of 0 closes the form within the call, so it is gone from the UI before the next frame
    // and the action is dropped.
    form->WaitClose(0.f, [&] { called = true; });
    EXPECT_TRUE(form->IsLeave());
    EXPECT_FALSE(UIExtension::HasUIForm(*m_Ui, UIFormId::GrowFruitForm));
    // The text is read again after the form has closed, so the test relies on the closed form's
    // nodes staying alive.
    const std::string shown = text->GetText();
    m_App->RunFrames(200);
    EXPECT_FALSE(called);
    EXPECT_EQ(text->GetText(), shown);

    // Reopened: IsLeave is false again; WaitClose with time runs the action and stays open.
    form = OpenGrow();
    EXPECT_FALSE(form->IsLeave());
    int calls = 0;
    form->WaitClose(0.5f, [&] { ++calls; });
    // 0.5 s is 30 frames: after 25 the action has not run, after 35 it has run exactly once.
    m_App->RunFrames(25);
    EXPECT_EQ(calls, 0);
    m_App->RunFrames(10);
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(UIExtension::HasUIForm(*m_Ui, UIFormId::GrowFruitForm));
}

TEST_F(FormBase, AnimatedCloseWaitsForFormOut) {
    UGuiForm* form = OpenGrow();
    // With false the form plays its FormOut clip first. IsLeave turns true at once, while the UI
    // goes on listing the form until the clip's 0.5 s, or 30 frames, are over: still open at 20,
    // closed at 35.
    form->Close(false);
    EXPECT_TRUE(form->IsLeave());
    EXPECT_TRUE(form->GetNode()->GetComponent<fw::Animation>()->IsPlaying("FormOut"));
    m_App->RunFrames(20);
    EXPECT_TRUE(UIExtension::HasUIForm(*m_Ui, UIFormId::GrowFruitForm));
    m_App->RunFrames(15);
    EXPECT_FALSE(UIExtension::HasUIForm(*m_Ui, UIFormId::GrowFruitForm));
}

TEST_F(FormBase, ObjectsByNameAndPathAndMissingOnesLoggedOnce) {
    UGuiForm* form = OpenGrow();
    // The layout lists the object as Panel/Text_Score, but the map stores it under its last name
    // only.
    EXPECT_EQ(form->ObjectMap().count("Text_Score"), 1u);
    EXPECT_EQ(form->GetObject("Text_Score"), form->GetNode()->Find("Panel/Text_Score"));
    EXPECT_EQ(form->GetObject("Sparks"), form->GetNode()->Find("Sparks"));  // any descendant
    EXPECT_EQ(form->GetObject("Panel/Text_Score"), form->GetNode()->Find("Panel/Text_Score"));
    form->HideObject("Panel");
    EXPECT_FALSE(form->GetNode()->Find("Panel")->ActiveSelf());
    form->ShowObject("Panel");
    EXPECT_TRUE(form->GetNode()->Find("Panel")->ActiveSelf());

    // Three calls ask for the same missing path. Hiding it or setting its text does nothing, and
    // the log holds a single line for all three.
    EXPECT_EQ(form->GetObject("ContinueContainer/Reward/Text (1)"), nullptr);
    form->HideObject("ContinueContainer/Reward/Text (1)");
    form->UpdataText("ContinueContainer/Reward/Text (1)", 3);
    EXPECT_EQ(m_Log->Count("UI form 'UGuiForm' has no child 'ContinueContainer/Reward/Text (1)'."),
              1);
    // A different case from a missing child: Panel exists but has no image to fill, which is
    // logged with its own message.
    form->UpdateFillAmount("Panel", 0.5f);  // no image there
    EXPECT_EQ(m_Log->Count("'Panel' has not the element"), 1);
}

TEST_F(FormBase, ParticlesAndAnimatorsByName) {
    UGuiForm* form = OpenGrow();
    auto* sparks = form->GetNode()->Find("Sparks")->GetComponent<fw::UiParticleSystem>();
    // playOnEnable is false in the layout, so the system is idle until a test starts it.
    EXPECT_TRUE(sparks->IsStopped());
    // The name given is that of the form, which lookup does not find because it searches below the
    // form. The call has to cope with finding nothing.
    form->PlayParticleSystemChilds("GrowFruitForm");
    EXPECT_FALSE(form->GetObject("GrowFruitForm"));  // the form itself is not its own child
    form->PlayParticleSystem("Sparks");
    EXPECT_TRUE(sparks->IsPlaying());
    // Sparks has no children, so this shows that the call also stops the system on the named
    // object itself.
    form->StopParticleSystemChilds("Sparks");
    EXPECT_FALSE(sparks->IsPlaying());

    auto* anim = form->GetNode()->GetComponent<fw::Animation>();
    form->PlayAnimator(form->GetNode(), "FormOut");
    EXPECT_TRUE(anim->IsPlaying("FormOut"));
}

TEST_F(FormBase, MainFontMustBeGiven) {
    // The inner catch compares the message and throws again, so that EXPECT_THROW can still check
    // the type.
    EXPECT_THROW(
        {
            try {
                UGuiForm::SetMainFont(nullptr);
            } catch (const std::invalid_argument& e) {
                EXPECT_STREQ(e.what(), "Main font is invalid.");
                throw;
            }
        },
        std::invalid_argument);
    fw::Font& font = m_Resources->GetFont("Assets/GameMain/GMResources/Fonts/MainFont.ttf", 20);
    UGuiForm::SetMainFont(&font);
    // A refused null leaves the font that was set before in place.
    EXPECT_THROW(UGuiForm::SetMainFont(nullptr), std::invalid_argument);
    EXPECT_EQ(UGuiForm::MainFont(), &font);
}

TEST_F(FormBase, UnknownLayoutParametersAreErrors) {
    // Replaces the layout from SetUp before anything has loaded it. The key objets is one letter
    // short of objects, and the layout is rejected for it: the form does not open and the log
    // names the key.
    WriteForm("GrowFruitForm", R"({"name": "G", "logic": {"type": "UGuiForm", "objets": []}})");
    UIExtension::OpenUIForm(*m_Ui, UIFormId::GrowFruitForm);
    m_Driver->WaitFrames(2);
    EXPECT_FALSE(UIExtension::HasUIForm(*m_Ui, UIFormId::GrowFruitForm));
    EXPECT_EQ(m_Log->Count("unknown parameter 'objets'"), 1);
}

}  // namespace
