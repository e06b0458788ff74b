/*
 * Tests the UIExtension calls that open, find and close forms by id, and the routines that fade a
 * canvas group or move a slider. An id is looked up in the data table, which decides the asset,
 * the group and whether a second instance may open. Loading takes a frame, so a form passes
 * through a loading state that the tests examine before they wait. The routines take their first
 * step when they are started and one more with each frame, which the expected values count in.
 */
#include "game/ui/UIExtension.h"

#include <gtest/gtest.h>

#include "GameUiFixture.h"
#include "framework/ui/CanvasGroup.h"
#include "framework/ui/Slider.h"
#include "game/ui/UGuiForm.h"

namespace {

using tavrik::UIExtension;
using tavrik::UIFormId;

// Writes bare layouts for the ids in use. Their logic is UGuiForm, the type that GetUIForm hands
// back.
class FormOpening : public gameuitest::GameUiFixture {
protected:
    void SetUp() override {
        GameUiFixture::SetUp();
        // Plain game forms for the ids the tests use.
        for (const char* name : {"SettingForm", "FruitItem", "GrowFruitForm", "HintForm"}) {
            WriteForm(name,
                      std::string(R"({"name": ")") + name + R"(", "logic": {"type": "UGuiForm"}})");
        }
    }
};

TEST_F(FormOpening, ASingleInstanceFormOpensOnceWhileLoadingOrOpen) {
    auto first = UIExtension::OpenUIForm(*m_Ui, UIFormId::SettingForm, std::any(1));
    ASSERT_TRUE(first.has_value());
    // No frame has run since the first call, so the form is still loading. That is enough to
    // refuse a second one, and the refusal logs nothing, as the empty log at the end shows.
    EXPECT_FALSE(UIExtension::OpenUIForm(*m_Ui, UIFormId::SettingForm).has_value());  // loading
    m_Driver->WaitFrames(1);
    EXPECT_FALSE(UIExtension::OpenUIForm(*m_Ui, UIFormId::SettingForm).has_value());  // open
    m_Driver->WaitFrames(2);
    EXPECT_EQ(m_Ui->GetUIForms(UIExtension::GetAssetPath(UIFormId::SettingForm)).size(), 1u);
    EXPECT_TRUE(UIExtension::HasUIForm(*m_Ui, UIFormId::SettingForm));
    // The table puts this form in Second. Asking in another group, or in one that does not exist,
    // is simply false and gives no warning.
    EXPECT_TRUE(UIExtension::HasUIForm(*m_Ui, UIFormId::SettingForm, "Second"));
    EXPECT_FALSE(UIExtension::HasUIForm(*m_Ui, UIFormId::SettingForm, "Third"));
    EXPECT_FALSE(UIExtension::HasUIForm(*m_Ui, UIFormId::SettingForm, "NoSuchGroup"));
    EXPECT_EQ(UIExtension::GetUIForm(*m_Ui, UIFormId::SettingForm)->SerialId(), *first);
    EXPECT_TRUE(m_Log->Lines().empty());
}

TEST_F(FormOpening, AMultiInstanceFormOpensOncePerCall) {
    // Both calls come before any load has finished, and each gets its own serial id and its own
    // instance.
    auto a = UIExtension::OpenUIForm(*m_Ui, UIFormId::FruitItem, std::any(1));
    auto b = UIExtension::OpenUIForm(*m_Ui, UIFormId::FruitItem, std::any(2));
    ASSERT_TRUE(a && b);
    EXPECT_NE(*a, *b);
    m_Driver->WaitFrames(1);
    EXPECT_TRUE(m_Ui->HasUIForm(*a));
    EXPECT_TRUE(m_Ui->HasUIForm(*b));
    EXPECT_NE(m_Ui->GetUIForm(*a), m_Ui->GetUIForm(*b));
}

TEST_F(FormOpening, IdsWithoutARowAndClosingWhatIsNotOpenWarn) {
    // The id has no row, so the warning can only give its number, 103, and not a form name.
    EXPECT_FALSE(UIExtension::OpenUIForm(*m_Ui, UIFormId::CongratulationForm).has_value());
    EXPECT_EQ(m_Log->Count("Can not load UI form '103' from data table."), 1);
    EXPECT_FALSE(UIExtension::HasUIForm(*m_Ui, UIFormId::CongratulationForm));
    // This id does have a row but is not open, so closing it changes nothing and warns with the
    // asset name.
    UIExtension::CloseUIForm(*m_Ui, UIFormId::SettingForm);
    EXPECT_EQ(m_Log->Count("Can not close UI form 'SettingForm'"), 1);

    // Without a data table nothing is open and nothing opens.
    tavrik::GameEntryBase::DataTable() = nullptr;
    EXPECT_FALSE(UIExtension::OpenUIForm(*m_Ui, UIFormId::SettingForm).has_value());
    EXPECT_FALSE(UIExtension::HasUIForm(*m_Ui, UIFormId::SettingForm));
}

TEST_F(FormOpening, ClosingByIdClosesTheOpenInstance) {
    UIExtension::OpenUIForm(*m_Ui, UIFormId::SettingForm);
    m_Driver->WaitFrames(1);
    UIExtension::CloseUIForm(*m_Ui, UIFormId::SettingForm);
    // No frame runs in between: the form is gone as soon as the close call returns.
    EXPECT_FALSE(UIExtension::HasUIForm(*m_Ui, UIFormId::SettingForm));
    EXPECT_EQ(m_Log->Count("Can not close"), 0);
}

TEST_F(FormOpening, FadeToAlphaAndSmoothValueStepOncePerFrameAndLandOnTheTarget) {
    m_App->RunFrames(1);  // routines step with the frame's time: give the clock a frame
    fw::Node node("N");
    auto& group = *node.AddComponent<fw::CanvasGroup>();
    group.SetAlpha(0.2f);
    // Duration 0: the target on the first step, which runs as the routine starts.
    m_Routines->Start(UIExtension::FadeToAlpha(group, 0.9f, 0.f));
    EXPECT_FLOAT_EQ(group.GetAlpha(), 0.9f);

    group.SetAlpha(0.f);
    m_Routines->Start(UIExtension::FadeToAlpha(group, 1.f, 0.5f));
    EXPECT_NEAR(group.GetAlpha(), 1.f / 30.f, 1e-4);  // first step at once: t = 1/60 of 0.5
    m_App->RunFrames(14);
    // One step at the start and 14 frames make 15 of 30 steps, so half the way. The 30 frames
    // after that run past the end, and the value stays exactly on the target.
    EXPECT_NEAR(group.GetAlpha(), 15.f / 30.f, 1e-3);
    m_App->RunFrames(30);
    EXPECT_FLOAT_EQ(group.GetAlpha(), 1.f);

    auto& slider = *node.AddComponent<fw::Slider>();
    slider.SetRange(0.f, 100.f);
    m_Routines->Start(UIExtension::SmoothValue(slider, 50.f, 1.f));
    // The first step and 29 frames are 30 of 60 steps: half of the way from 0 to 50, so 25.
    m_App->RunFrames(29);
    EXPECT_NEAR(slider.Value(), 25.f, 0.01f);
    m_App->RunFrames(40);
    EXPECT_FLOAT_EQ(slider.Value(), 50.f);
}

TEST_F(FormOpening, AFadeWhoseNodeDiesStopsTouchingIt) {
    auto node = std::make_unique<fw::Node>("N");
    auto& group = *node->AddComponent<fw::CanvasGroup>();
    group.SetAlpha(0.f);
    const fw::RoutineHandle fade = m_Routines->Start(UIExtension::FadeToAlpha(group, 1.f, 1.f));
    m_App->RunFrames(5);
    // Only 6 of about 60 steps are done here, so when the routine stops below, it is because the
    // node died and not because the fade was finished.
    ASSERT_TRUE(m_Routines->IsRunning(fade));
    node.reset();
    // The fade ends on the next frame without touching the dead group (ASan would tell).
    m_App->RunFrames(2);
    EXPECT_FALSE(m_Routines->IsRunning(fade));
}

}  // namespace
