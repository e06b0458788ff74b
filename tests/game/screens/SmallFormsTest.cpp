/*
 * Opens the game's small forms one at a time, works them through a frame-stepping UI driver and
 * checks what they show, store and announce. SetUp points the static game services at objects the
 * fixture owns, so a test begins with an empty in-memory store and a new player. A test passes
 * form data to Open, taps nodes by path, and then reads the result from the node tree, the player
 * data, the settings or the vectors that the event and sound callbacks fill. Time passes by
 * counted frames, so the waits between steps are part of what is checked.
 */
#include <gtest/gtest.h>

#include <any>
#include <optional>
#include <vector>

#include "framework/audio/SoundComponent.h"
#include "framework/audio/SoundGroup.h"
#include "framework/settings/PreferenceStore.h"
#include "framework/settings/SettingComponent.h"
#include "framework/settings/SettingsDatabase.h"
#include "framework/ui/CanvasGroup.h"
#include "framework/ui/RectTransform.h"
#include "framework/ui/Text.h"
#include "framework/ui/Toggle.h"
#include "game/board/ForeknowNextFruitStateEventArgs.h"
#include "game/board/GameStateChangeEventArgs.h"
#include "game/config/AssetUtility.h"
#include "game/config/GMUserInfo.h"
#include "game/player/PlayerService.h"
#include "game/player/UserParamCatalogue.h"
#include "game/screens/CommentForm.h"
#include "game/screens/HintForm.h"
#include "game/screens/LoadingForm.h"
#include "game/screens/SavePhotoForm.h"
#include "game/screens/SettingForm.h"
#include "game/screens/SmallForms.h"
#include "game/shell/GMConfigComponent.h"
#include "game/ui/GameUiFixture.h"
#include "game/ui/UIExtension.h"

namespace {

using tavrik::CommentFormData;
using tavrik::CommentFormType;
using tavrik::UIExtension;
using tavrik::UIFormId;

// The game's own layouts and forms, with a player service on an in-memory settings store and
// the shipped dictionary.
class SmallForms : public gameuitest::GameUiFixture {
protected:
    void SetUp() override {
        // The base goes first: the lines below already use the app, the tables, the resources and
        // the localization it provides.
        GameUiFixture::SetUp();
        LinkGameForms();
        tavrik::SmallForms::Register();
        m_Localization->ParseData(
            ReadFile(std::string(FRUVIA_SOURCE_DIR) + "/assets/config/dictionary.xml"));
        using tavrik::GameEntryBase;
        // These accessors return references to plain pointers, so assigning here redirects the
        // game code without giving up ownership; the objects stay with the fixture's members.
        GameEntryBase::Setting() = m_Setting.get();
        GameEntryBase::Preferences() = m_Preferences.get();
        GameEntryBase::GmConfig() = &m_Config;
        // One-second times keep the waits in the tests down to some dozen frames. The hint speed
        // is a step per frame: 5 over 10 frames gives the rise of 50 that the hint test expects.
        m_Config.HintDuration = 1.f;
        m_Config.HintSpeed = 5.f;
        m_Config.LoadingTime = 1.f;
        m_Tables->RegisterDataRowType<tavrik::GMUserInfo>("Tavrik.GMUserInfo");
        auto& users = m_Tables->CreateDataTable<tavrik::GMUserInfo>();
        // The user table is built from the catalogue, one row per parameter with the new player's
        // text as its initial value, so these tests need no table file. It is complete before
        // InitData runs below.
        for (const tavrik::UserParam& param : tavrik::UserParamCatalogue::Entries()) {
            tavrik::GMUserInfo row;
            row.FromJson({{"Id", param.id}, {"InitValue", param.newPlayerText}});
            users.AddDataRow(std::move(row));
        }
        // The service is a singleton that outlives a single test. Reset drops what an earlier test
        // left in it before InitData sets up the new player.
        tavrik::PlayerService::Reset();
        tavrik::PlayerService::Instance().InitData();
        // The component works on the fixture's app, and its path callback captures the fixture to
        // reach the resources. Both have to exist for as long as it does, which fixes its place in
        // TearDown.
        m_Sound = std::make_unique<fw::SoundComponent>(
            *m_App, [this](std::string_view p) { return m_Resources->Resolve(p); });
        // The settings test looks these groups up by name and uses the result at once, so they
        // must exist before a form opens.
        for (const char* g : {"Music", "Sound", "UISound"}) {
            m_Sound->AddSoundGroup(g);
        }
        GameEntryBase::Sound() = m_Sound.get();
        // Interface sounds are recorded by id instead of being played, in the order they were
        // asked for. Tests compare the complete vector, so an extra sound fails as surely as a
        // missing one.
        tavrik::UGuiForm::SetUISoundPlayer([this](int id) { m_UiSounds.push_back(id); });
        // Both subscriptions name the fixture as owner and differ in their number, 1 and 2, which
        // lets one UnsubscribeAll(this) remove them together. The downcast in the handler relies
        // on the event id it was subscribed with.
        m_App->Event().Subscribe(
            tavrik::GameStateChangeEventArgs::EventId(),
            fw::EventHandler(this, 1, [this](fw::EventSender, const fw::GameEventArgs& e) {
                m_States.push_back(
                    static_cast<const tavrik::GameStateChangeEventArgs&>(e).gameState);
            }));
        m_App->Event().Subscribe(
            tavrik::ForeknowNextFruitStateEventArgs::EventId(),
            fw::EventHandler(this, 2, [this](fw::EventSender, const fw::GameEventArgs& e) {
                m_Foreknow.push_back(
                    static_cast<const tavrik::ForeknowNextFruitStateEventArgs&>(e).ForeknowID);
            }));
    }
    // What calls back into the fixture is cut off first: the event handlers, then the sound
    // recorder. The sound component goes before the base tears down because it was built on the
    // app.
    void TearDown() override {
        m_App->Event().UnsubscribeAll(this);
        tavrik::UGuiForm::SetUISoundPlayer({});
        tavrik::PlayerService::Reset();
        m_Sound.reset();
        GameUiFixture::TearDown();
    }

    // Opens by id and waits for it; the form or null.
    template <typename T = tavrik::UGuiForm>
    T* Open(UIFormId id, std::any data = {}) {
        UIExtension::OpenUIForm(*m_Ui, id, std::move(data));
        // The form is looked up two frames after the request. Tests that count frames have to add
        // these two.
        m_Driver->WaitFrames(2);
        // The cast gives null for a form of another type as well as for a missing one, so a
        // non-null result also proves the type.
        return dynamic_cast<T*>(UIExtension::GetUIForm(*m_Ui, id));
    }
    // A screenshot of the current frame; fails when nothing but the clear colour shows.
    void Shot(const std::string& name) {
        // This extra frame counts for animations and timers too.
        m_Driver->WaitFrames(1);
        auto frame = m_Driver->Capture();
        m_Driver->Screenshot(name);
        // At least a fiftieth of the picture has to differ: 540 x 960 = 518400, and 518400 / 50 =
        // 10368 pixels, which the count must exceed.
        EXPECT_GT(fw::ImageCheck::CountDiffering(frame.get(), SDL_Color{250, 236, 214, 255}, 8),
                  static_cast<std::size_t>(540 * 960 / 50))
            << name << " renders (almost) blank";
    }
    bool Shown(const std::string& path) { return m_Driver->IsVisible(path); }
    // The kind of picture the open photo screen shows, if one is open.
    std::optional<tavrik::PhotoType> PhotoShown() {
        // The result of the wait is not checked here. If the form never appears, the lookup and
        // cast below yield null and the caller gets nullopt, which then fails its comparison with
        // a photo type.
        m_Driver->WaitUntil(
            [this] { return UIExtension::HasUIForm(*m_Ui, UIFormId::SavePhotoForm); }, 5);
        auto* form = dynamic_cast<tavrik::SavePhotoForm*>(
            UIExtension::GetUIForm(*m_Ui, UIFormId::SavePhotoForm));
        return form && form->GetPhotoData() ? std::optional(form->GetPhotoData()->photoType)
                                            : std::nullopt;
    }

    // Declared ahead of the two stores built on it. Members are created top to bottom and
    // destroyed bottom to top, so the database outlives both.
    std::unique_ptr<fw::SettingsDatabase> m_Db =
        std::make_unique<fw::SettingsDatabase>(std::filesystem::path(":memory:"));
    std::unique_ptr<fw::SettingComponent> m_Setting = std::make_unique<fw::SettingComponent>(*m_Db);
    std::unique_ptr<fw::PreferenceStore> m_Preferences =
        std::make_unique<fw::PreferenceStore>(*m_Db);
    tavrik::GMConfigComponent m_Config;
    std::unique_ptr<fw::SoundComponent> m_Sound;
    std::vector<int> m_UiSounds;
    std::vector<tavrik::GameState> m_States;
    std::vector<int> m_Foreknow;
};

TEST_F(SmallForms, AFertilizerHintShowsItsIconRisesAndGoesAfterItsDuration) {
    auto* hint = Open<tavrik::HintForm>(
        UIFormId::HintForm, tavrik::HintFormData("恭喜！您获得 600 个", tavrik::HintType::FeiLiao));
    ASSERT_NE(hint, nullptr);
    EXPECT_EQ(m_Driver->TextOf("HintForm/LayoutTrans/HintText"), "恭喜！您获得 600 个");
    EXPECT_TRUE(Shown("HintForm/LayoutTrans/Icons/FeiLiao"));
    // Exactly one icon may show, so the four other kinds are checked as hidden.
    for (const char* other : {"None", "ChuiZi", "TiZi", "YaoYiYao"}) {
        EXPECT_FALSE(Shown(std::string("HintForm/LayoutTrans/Icons/") + other)) << other;
    }
    Shot("form-hint");
    // It does not block the board.
    EXPECT_FALSE(m_Ui->IsPointerOverUi(m_Driver->ScreenCenter("HintForm/LayoutTrans")));
    // Read after the screenshot, because the hint is already rising by then. The next check is
    // therefore relative to y0 and not to the layout's own position.
    const float y0 = fw::RectTransform::Of(*hint->LayoutTrans()).AnchoredPosition().y;
    m_Driver->WaitFrames(10);
    EXPECT_FLOAT_EQ(fw::RectTransform::Of(*hint->LayoutTrans()).AnchoredPosition().y, y0 + 50.f);
    EXPECT_TRUE(UIExtension::HasUIForm(*m_Ui, UIFormId::HintForm));
    // Opening took 2 frames, the screenshot 1 and the rise 10, so the hint was still up after 13.
    // These 60 bring it to 73, past the one second of HintDuration at 60 frames a second.
    m_Driver->WaitFrames(60);
    EXPECT_FALSE(UIExtension::HasUIForm(*m_Ui, UIFormId::HintForm));

    // Reused: back at its start, the plain kind without an icon.
    hint = Open<tavrik::HintForm>(UIFormId::HintForm,
                                  tavrik::HintFormData("暂未开放", tavrik::HintType::None));
    // The slack of 10 covers the two frames Open waits, at 5 a frame. A hint that kept its old
    // height would be at least 50 above y0 and fail.
    EXPECT_LE(fw::RectTransform::Of(*hint->LayoutTrans()).AnchoredPosition().y, y0 + 10.f);
    EXPECT_FALSE(Shown("HintForm/LayoutTrans/Icons/FeiLiao"));
}

TEST_F(SmallForms, TheLeaveConfirmationsCloseButtonOnlyCloses) {
    int sure = 0;
    // The first callback belongs to the sure button. It counts in a local variable, so one form
    // can show both that cancelling leaves the count alone and that confirming raises it once.
    Open(UIFormId::CommentForm,
         CommentFormData(
             CommentFormType::PopupArea, [&] { ++sure; }, nullptr, std::nullopt));
    EXPECT_TRUE(Shown("CommentForm/BG/PopupArea"));
    for (const char* other : {"AssessAuthorArea", "MergeWaterMelonArea", "GetPropRewardArea"}) {
        EXPECT_FALSE(Shown(std::string("CommentForm/BG/") + other)) << other;
    }
    Shot("form-comment-popup");
    m_Driver->Tap("CommentForm/BG/PopupArea/CancelBtn");
    EXPECT_EQ(sure, 0);
    EXPECT_FALSE(UIExtension::HasUIForm(*m_Ui, UIFormId::CommentForm));
    // One tap gives one sound with id 11; opening the form adds none.
    EXPECT_EQ(m_UiSounds, std::vector<int>{11});

    // Opened afresh because the cancel button closed it. The count is still 0, so the 1 below
    // comes from this confirmation alone.
    Open(UIFormId::CommentForm,
         CommentFormData(
             CommentFormType::PopupArea, [&] { ++sure; }, nullptr, std::nullopt));
    m_Driver->Tap("CommentForm/BG/PopupArea/SureBtn");
    EXPECT_EQ(sure, 1);
    EXPECT_FALSE(UIExtension::HasUIForm(*m_Ui, UIFormId::CommentForm));
}

TEST_F(SmallForms, RewardListsUseTheGridForFourAndTheRowOtherwise) {
    // Each entry is a pair of prop and amount wrapped in std::any: {3, 600} appears as 肥料x600 and
    // {1, 2} as 锤子x2. The inner type has to be exactly std::vector<int>, since an any_cast does
    // not convert.
    std::vector<std::any> four{std::vector<int>{0, 1}, std::vector<int>{1, 2},
                               std::vector<int>{2, 1}, std::vector<int>{3, 600}};
    Open(UIFormId::CommentForm,
         CommentFormData(CommentFormType::GetPropRewardArea, nullptr, nullptr, four));
    const std::string area = "CommentForm/BG/GetPropRewardArea/PropIcon/";
    // The number of entries picks the container: four use Content2 and two use Content1. The other
    // container has to be hidden, or both would show at the same time.
    EXPECT_TRUE(Shown(area + "Content2"));
    EXPECT_FALSE(Shown(area + "Content1"));
    EXPECT_EQ(m_Driver->TextOf(area + "Content2/FeiLiao/Text"), "肥料x600");
    EXPECT_EQ(m_Driver->TextOf(area + "Content2/Hammer/Text"), "锤子x2");
    Shot("form-comment-reward4");
    // Both callbacks are null for this form, so the tap also covers a button that has nothing to
    // call. It clears the way for the second list.
    m_Driver->Tap("CommentForm/BG/GetPropRewardArea/SureBtn");

    // The fertilizer comes first here although its number is higher, so the list is not in order
    // of prop. The pictures are found by prop and not by position.
    std::vector<std::any> two{std::vector<int>{3, 600}, std::vector<int>{1, 2}};
    Open(UIFormId::CommentForm,
         CommentFormData(CommentFormType::GetPropRewardArea, nullptr, nullptr, two));
    EXPECT_TRUE(Shown(area + "Content1"));
    EXPECT_FALSE(Shown(area + "Content2"));
    EXPECT_TRUE(Shown(area + "Content1/FeiLiao"));
    EXPECT_TRUE(Shown(area + "Content1/Hammer"));
    // Props 0 and 2 are not in this list, so their pictures in the row must be hidden and not
    // shown with an old or empty amount.
    EXPECT_FALSE(Shown(area + "Content1/Ladder"));
    EXPECT_FALSE(Shown(area + "Content1/Shake"));
    EXPECT_EQ(m_Driver->TextOf(area + "Content1/FeiLiao/Text"), "肥料x600");
    Shot("form-comment-reward2");
}

TEST_F(SmallForms, TheRatingRequestAndAnUnknownKind) {
    Open(UIFormId::CommentForm,
         CommentFormData(CommentFormType::AssessAuthorArea, nullptr, nullptr, std::nullopt));
    EXPECT_TRUE(Shown("CommentForm/BG/AssessAuthorArea"));
    Shot("form-comment-rate");
    m_Driver->Tap("CommentForm/BG/AssessAuthorArea/CloseBtn");
    // A kind with no child shows nothing but still answers its buttons (here: none to press).
    Open(UIFormId::CommentForm,
         CommentFormData(CommentFormType::None, nullptr, nullptr, std::nullopt));
    // The rating area was visible on the opening before this one, so an area that is not hidden
    // again between openings would fail here.
    for (const char* k :
         {"AssessAuthorArea", "PopupArea", "MergeWaterMelonArea", "GetPropRewardArea"}) {
        EXPECT_FALSE(Shown(std::string("CommentForm/BG/") + k));
    }
}

TEST_F(SmallForms, TheWatermelonCelebrationTurnsFadesAndSharesOnce) {
    auto* form = Open<tavrik::CommentForm>(
        UIFormId::CommentForm,
        CommentFormData(CommentFormType::MergeWaterMelonArea, nullptr, nullptr, std::nullopt));
    ASSERT_NE(form, nullptr);
    fw::Node& eff = m_Driver->Require("CommentForm/BG/MergeWaterMelonArea/MergeWatermelonEff");
    const float r0 = eff.LocalRotation();
    m_Driver->WaitFrames(10);
    // The picture turns by a fixed angle each frame, so ten frames give ten times the speed. The
    // tolerance absorbs the rounding of ten float additions.
    EXPECT_NEAR(eff.LocalRotation() - r0, 10 * form->EffRollSpeed(), 1e-3);
    Shot("form-comment-watermelon");
    // The flag is still unset while the celebration runs. It changes with the share and not with
    // the opening, which the check after the next wait relies on.
    EXPECT_FALSE(tavrik::PlayerService::Instance().UserData().hasMergeWatermelon);
    // With the 2 frames of opening, 10 of turning and 1 of the screenshot this makes 123, just
    // over the 120 frames of two seconds at 60 frames a second.
    m_Driver->WaitFrames(110);  // past 2 s: the fade starts and the share runs
    EXPECT_TRUE(tavrik::PlayerService::Instance().UserData().hasMergeWatermelon);
    // The photo screen of the first watermelon is up.
    EXPECT_EQ(PhotoShown(), tavrik::PhotoType::OneWatermelon);
    // Closed here so that PhotoShown at the end cannot find this first photo screen in place of
    // the second.
    UIExtension::CloseUIForm(*m_Ui, UIFormId::SavePhotoForm);
    EXPECT_EQ(m_Foreknow, std::vector<int>{5});
    // The fade has begun but not finished: alpha is below 1 while the form is still open. The 65
    // frames that follow see it to its end.
    EXPECT_LT(form->CachedCanvasGroup()->GetAlpha(), 1.f);
    EXPECT_TRUE(UIExtension::HasUIForm(*m_Ui, UIFormId::CommentForm));
    m_Driver->WaitFrames(65);
    EXPECT_FALSE(UIExtension::HasUIForm(*m_Ui, UIFormId::CommentForm));

    // A second celebration with two watermelons in this game: the second photo, no repeat of
    // the first one's news.
    m_App->DataNode().SetInt("CurrentMergeWatermelonNum", 2);
    Open(UIFormId::CommentForm,
         CommentFormData(CommentFormType::MergeWaterMelonArea, nullptr, nullptr, std::nullopt));
    m_Driver->TapAt({270.f, 300.f});  // a touch before 2 s closes at once
    EXPECT_FALSE(UIExtension::HasUIForm(*m_Ui, UIFormId::CommentForm));
    // Closing early must not skip the share: the flag is set although the two seconds never
    // passed.
    EXPECT_TRUE(tavrik::PlayerService::Instance().UserData().hasMergeTwoWatermelon);
    m_Driver->WaitFrames(2);
    EXPECT_EQ(m_Foreknow, std::vector<int>{5});
    EXPECT_EQ(PhotoShown(), tavrik::PhotoType::TwoWatermelon);
}

TEST_F(SmallForms, SettingsShowOutOnlyTheFirstTimeAndTheBoardSlidesThemBack) {
    auto* form = Open<tavrik::SettingForm>(UIFormId::SettingForm);
    ASSERT_NE(form, nullptr);
    // IsOut turns true as soon as the slide starts, so it is checked before the wait, and the
    // position only after it.
    EXPECT_TRUE(form->IsOut());
    EXPECT_TRUE(m_Setting->GetBool("IsFirstOpenSettingForm"));
    m_Driver->WaitFrames(40);
    fw::Node& content = m_Driver->Require("SettingForm/Content");
    // The panel rests at x = -536 when out and at +536 when in, so the sign tells the two apart
    // once the slide is over.
    EXPECT_FLOAT_EQ(fw::RectTransform::Of(content).AnchoredPosition().x, -536.f);
    Shot("form-settings");
    // A touch on the board (not on the interface) slides the panel back.
    m_Driver->TapAt({200.f, 700.f}, 40);
    EXPECT_FALSE(form->IsOut());
    EXPECT_FLOAT_EQ(fw::RectTransform::Of(content).AnchoredPosition().x, 536.f);
    // The gear brings it out again, the close button takes it back.
    m_Driver->Tap("SettingForm/ShowBtn", 40);
    EXPECT_TRUE(form->IsOut());
    m_Driver->Tap("SettingForm/HideBtn", 40);
    EXPECT_FALSE(form->IsOut());

    // Later openings start with the panel in.
    UIExtension::CloseUIForm(*m_Ui, UIFormId::SettingForm);
    form = Open<tavrik::SettingForm>(UIFormId::SettingForm);
    EXPECT_FALSE(form->IsOut());
}

TEST_F(SmallForms, SettingsTogglesMuteAndRemember) {
    // Set before the form opens because the toggles take their state from the groups at that
    // point. A toggle that is on means muted.
    m_Sound->GetSoundGroup("Sound")->SetMute(true);  // muted before: its toggle starts on
    auto* form = Open<tavrik::SettingForm>(UIFormId::SettingForm);
    m_Driver->WaitFrames(40);
    auto* music = m_Driver->Require("SettingForm/Content/Bg/MusicBtn").GetComponent<fw::Toggle>();
    auto* sound =
        m_Driver->Require("SettingForm/Content/Bg/SoundEffectBtn").GetComponent<fw::Toggle>();
    EXPECT_FALSE(music->IsOn());
    EXPECT_TRUE(sound->IsOn());
    EXPECT_TRUE(form->Initialised());
    // Drops what was recorded so far, so the comparison at the end counts the two taps and nothing
    // else.
    m_UiSounds.clear();
    m_Driver->Tap("SettingForm/Content/Bg/MusicBtn");
    EXPECT_TRUE(m_Sound->GetSoundGroup("Music")->Mute());
    EXPECT_TRUE(m_Setting->GetBool("Setting.MusicMuted"));
    EXPECT_TRUE(Shown("SettingForm/Content/Bg/MusicBtn/Muted"));
    m_Driver->Tap("SettingForm/Content/Bg/SoundEffectBtn");
    EXPECT_FALSE(m_Sound->GetSoundGroup("Sound")->Mute());
    // The effects toggle leaves the interface group audible as well, and the tap that flips it is
    // itself heard, as the second 11 below shows.
    EXPECT_FALSE(m_Sound->GetSoundGroup("UISound")->Mute());
    EXPECT_EQ(m_UiSounds, (std::vector<int>{11, 11}));
}

TEST_F(SmallForms, GoingHomeAsksFirstThenLeavesTheGame) {
    Open(UIFormId::SettingForm);
    m_Driver->WaitFrames(40);
    const int level = tavrik::PlayerService::Instance().UserData().currentLevel;
    // Any value but 0 would do: leaving the game has to bring it back to 0, which could not be
    // seen if it started there.
    m_App->DataNode().SetInt("RebornTime", 1);
    m_Driver->Tap("SettingForm/Content/Bg/HomeBtn", 2);
    ASSERT_TRUE(UIExtension::HasUIForm(*m_Ui, UIFormId::CommentForm));
    EXPECT_TRUE(Shown("CommentForm/BG/PopupArea"));
    // The question alone changes nothing. The level goes up only once the sure button is pressed.
    EXPECT_EQ(tavrik::PlayerService::Instance().UserData().currentLevel, level);
    m_Driver->Tap("CommentForm/BG/PopupArea/SureBtn", 2);
    EXPECT_EQ(tavrik::PlayerService::Instance().UserData().currentLevel, level + 1);
    EXPECT_EQ(m_App->DataNode().GetInt("RebornTime"), 0);
    EXPECT_EQ(m_States, std::vector<tavrik::GameState>{tavrik::GameState::BackToMain});
    m_Driver->WaitFrames(1);
    EXPECT_EQ(m_Log->Count("HomeForm.json"), 1);  // asked for (its layout is not among these forms)
}

TEST_F(SmallForms, LoadingCountsFromZeroToOneHundredThenLetsThePlayerMove) {
    // Starts as false so that the true at the end can only come from the loading form.
    m_App->DataNode().SetBool("CanMove", false);
    m_Ui->OpenUIForm(tavrik::AssetUtility::GetUIFormAsset("LoadingForm"), "Third");
    m_Driver->WaitFrames(1);
    EXPECT_EQ(m_Driver->TextOf("LoadingForm/Text_Progress"), "疯狂吃瓜中0%....");
    m_Driver->WaitFrames(30);
    Shot("form-loading");
    // About half of the one-second loading time has passed here, so the player must still be held.
    EXPECT_FALSE(m_App->DataNode().GetBool("CanMove"));
    // Fetched while the form is open and read again after it has closed, to see the last text it
    // showed. This needs the closed form's nodes to be kept and not destroyed.
    auto* text = m_Driver->Require("LoadingForm/Text_Progress").GetComponent<fw::Text>();
    EXPECT_TRUE(m_Driver->WaitUntil(
        [&] { return !m_Ui->HasUIForm(tavrik::AssetUtility::GetUIFormAsset("LoadingForm")); }));
    EXPECT_EQ(text->GetText(), "疯狂吃瓜中100%....");
    EXPECT_TRUE(m_App->DataNode().GetBool("CanMove"));
}

TEST_F(SmallForms, PrivacyAgreementAndDeveloperForm) {
    Open(UIFormId::PrivacyForm);
    Shot("form-privacy");
    m_Driver->Tap("PrivacyForm/Panel/XieYiBtn", 2);
    ASSERT_TRUE(UIExtension::HasUIForm(*m_Ui, UIFormId::UserProtoForm));
    Shot("form-userproto");
    // The finger moves 200 up the screen, where y shrinks, while the content's anchored y grows.
    // The check asks for more than 100 and not for an exact distance.
    m_Driver->DragNode("UserProtoForm/Panel/Scroll", {0.f, -200.f}, 8, 30);
    EXPECT_GT(
        fw::RectTransform::Of(m_Driver->Require("UserProtoForm/Panel/Scroll/Viewport/Content"))
            .AnchoredPosition()
            .y,
        100.f);
    m_Driver->Tap("UserProtoForm/Panel/ContinueBtn");
    EXPECT_FALSE(UIExtension::HasUIForm(*m_Ui, UIFormId::UserProtoForm));
    // The privacy form stayed open beneath the agreement, so it can be answered without opening it
    // again.
    m_Driver->Tap("PrivacyForm/Panel/AgreeBtn");
    EXPECT_TRUE(tavrik::PlayerService::Instance().UserData().hasAgreePrivacy);
    EXPECT_FALSE(UIExtension::HasUIForm(*m_Ui, UIFormId::PrivacyForm));

    Open(UIFormId::GMForm);
    Shot("form-gm");
    m_Driver->Tap("GMForm/Panel/Buttons/SetLevelBtn");
    // The button works without any input here and sets the level to 9.
    EXPECT_EQ(tavrik::PlayerService::Instance().UserData().currentLevel, 9);
    m_Driver->Tap("GMForm/Panel/Buttons/CloseBtn");
    EXPECT_FALSE(UIExtension::HasUIForm(*m_Ui, UIFormId::GMForm));

    Open(UIFormId::PrivacyForm);
    // Refusing ends the app, so this has to stay the last step of the test.
    m_Driver->Tap("PrivacyForm/Panel/DisAgreeBtn");
    EXPECT_TRUE(m_App->IsQuitting());
}

}  // namespace
