/*
 * Checks the home screen's mode selector on two levels: as static functions for the nearest item,
 * the item scale and the background colour, and then in a started app driven by taps and drags.
 * The fixture's Start has to come first in each of its tests; it waits until the loading screen
 * has gone and records analytics events through the player service hooks. Tests then write to the
 * player records and reopen the screen to see the new state. Positions are content heights, with
 * the first item at -450 and the second at 350.
 */
#include "game/screens/HomeForm.h"
#include "game/screens/SavePhotoForm.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "framework/settings/PreferenceStore.h"
#include "framework/ui/Text.h"
#include "game/player/PlayerService.h"
#include "game/shell/GameEntryBase.h"
#include "game/shell/ProcedureBattle.h"
#include "game/shell/ProcedureMain.h"
#include "game/shell/ProcedureTestRig.h"
#include "game/ui/UIExtension.h"

namespace {

using proctest::AppRig;
using tavrik::HomeForm;
using tavrik::UIExtension;
using tavrik::UIFormId;

constexpr const char* kItem0 = "HomeForm/TransfScrollRect/RectTransfContent/Item0";
constexpr const char* kItem1 = "HomeForm/TransfScrollRect/RectTransfContent/Item1";
constexpr const char* kSesameBtn =
    "HomeForm/TransfScrollRect/RectTransfContent/Item1/MergeSesameBtn";
constexpr const char* kWatermelonBtn =
    "HomeForm/TransfScrollRect/RectTransfContent/Item0/MergeWaterMelonBtn";

// The content height that puts the selector at position p (two items of 800 from 350).
float HeightAt(float p) {
    // Inverts p = (height - 350) / 800 + 1, so p 0 gives -450, p 0.5 gives -50 and p 1 gives 350.
    // The tests below can then name positions in items instead of pixels.
    return 350.f + 800.f * (p - 1.f);
}

// The nearest item wins, an exact half goes to the lower index, and the result is held between 0
// and the last item. With two items p 0.5 (height -50) gives 0 while p 0.51 (height -42) gives 1.
// With a single item p 0.7 still gives 0.
TEST(HomeSelector, SnapsToTheItemNearestToWhereTheDragEnds) {
    struct Case {
        float p;
        int items;
        int index;
    };
    const Case cases[] = {
        {-2.f, 2, 0},  {0.f, 2, 0},   {0.5f, 2, 0}, {0.51f, 2, 1}, {1.f, 2, 1},
        {1.49f, 2, 1}, {1.6f, 2, 1},  {4.f, 2, 1},  {1.5f, 3, 1},  {1.51f, 3, 2},
        {2.49f, 3, 2}, {0.49f, 3, 0}, {0.7f, 1, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(HomeForm::GetChosenIndex(HeightAt(c.p), c.items, 350.f, 800.f), c.index)
            << "p " << c.p << ", " << c.items << " items";
    }
}

// The expected values follow 1.5 - |p - index|, with 1 as the lower limit: p 0.25 on item 0 gives
// 1.25, and p -0.6 would give 0.9 but stays 1. At p 0.5 both neighbours are at their own size.
TEST(HomeSelector, TheCentredItemGrowsByHalfAndShrinksBackOverHalfAnItem) {
    struct Case {
        float p;
        int index;
        float scale;
    };
    const Case cases[] = {
        {0.f, 0, 1.5f},    {0.25f, 0, 1.25f}, {-0.25f, 0, 1.25f}, {0.5f, 0, 1.f},  {0.5f, 1, 1.f},
        {0.75f, 1, 1.25f}, {1.f, 1, 1.5f},    {1.f, 0, 1.f},      {-0.6f, 0, 1.f},
    };
    for (const Case& c : cases) {
        EXPECT_FLOAT_EQ(HomeForm::ItemScale(c.p, c.index), c.scale)
            << "p " << c.p << ", item " << c.index;
    }
}

TEST(HomeSelector, BackgroundsBlendThroughTheirColourStops) {
    const std::vector<fw::Color> two{fw::Color{1.f, 0.f, 0.f, 1.f}, fw::Color{0.f, 0.f, 1.f, 1.f}};
    // a = 800; t = (300 + y) / 800.
    auto at = [&](float y) { return HomeForm::BlendColor(two, y, 2, 800.f, 300.f); };
    // The result can be empty, so it is tested before the first dereference. For y -300, 100 and
    // 500, t is 0, 0.5 and 1.
    ASSERT_TRUE(at(-300.f));
    EXPECT_FLOAT_EQ(at(-300.f)->r, 1.f);
    EXPECT_FLOAT_EQ(at(-300.f)->b, 0.f);
    EXPECT_FLOAT_EQ(at(100.f)->r, 0.5f);
    EXPECT_FLOAT_EQ(at(100.f)->b, 0.5f);
    EXPECT_FLOAT_EQ(at(500.f)->b, 1.f);
    // Item 0 lies before the first stop: the blend runs past it and is held inside 0..1.
    EXPECT_FLOAT_EQ(at(-450.f)->r, 1.f);
    // Here t is -150 / 800, about -0.19; without the limit red would rise above 1 and blue fall
    // below 0.
    EXPECT_FLOAT_EQ(at(-450.f)->b, 0.f);
    EXPECT_FALSE(at(2000.f)) << "past the last pair's bound the colours stay";
    EXPECT_FALSE(HomeForm::BlendColor({fw::Color::White()}, 0.f, 2, 800.f, 300.f));

    // Three stops: a = 400, the first pair until y < 200.
    const std::vector<fw::Color> three{fw::Color{0.f, 0.f, 0.f, 1.f}, fw::Color{1.f, 1.f, 1.f, 1.f},
                                       fw::Color{0.f, 0.f, 0.f, 1.f}};
    EXPECT_FLOAT_EQ(HomeForm::BlendColor(three, 0.f, 2, 800.f, 100.f)->r, 0.25f);
    // 600 / 400 = 1.5 lies half way through the second pair, from white back to black.
    EXPECT_FLOAT_EQ(HomeForm::BlendColor(three, 500.f, 2, 800.f, 100.f)->r, 0.5f);
}

// The app started to its home screen; the loading screen has gone.
class HomeFormTest : public ::testing::Test {
protected:
    // Returns with the home screen open and settled; the other helpers use m_Rig, which is null
    // until this has run. It returns void because ASSERT macros leave their function with a plain
    // return.
    void Start(AppRig::Options options = {}) {
        if (!options.loadingTime) {
            options.loadingTime = 0.2f;
        }
        m_Rig = std::make_unique<AppRig>(options);
        tavrik::PlayerServiceHooks hooks;
        // Events are kept in arrival order with their parameters, so a test can compare the whole
        // list. The hook is set before the frames that open the home screen, so that the events of
        // its first opening are recorded.
        hooks.customEvent = [this](const std::string& name,
                                   const std::map<std::string, std::string>& parameters) {
            m_Events.emplace_back(name, parameters);
        };
        tavrik::PlayerService::SetHooks(hooks);
        ASSERT_TRUE(m_Rig->RunUntil([this] { return Home() != nullptr; }));
        ASSERT_TRUE(m_Rig->RunUntil([this] { return !m_Rig->Driver().Find("LoadingForm"); }));
        m_Rig->Run(40);
    }
    // The app goes first, while m_Events, which the hook writes to, is still alive; members are
    // destroyed in reverse order, so m_Events would otherwise go before m_Rig.
    void TearDown() override { m_Rig.reset(); }

    // Looks the form up anew on each call and gives null while it is not open. Tests use that null
    // to see that the screen has closed, and fetch the pointer again after Reopen.
    HomeForm* Home() {
        return dynamic_cast<HomeForm*>(UIExtension::GetUIForm(m_Rig->Ui(), UIFormId::HomeForm));
    }
    void Reopen() {
        UIExtension::CloseUIForm(m_Rig->Ui(), UIFormId::HomeForm);
        UIExtension::OpenUIForm(m_Rig->Ui(), UIFormId::HomeForm);
        ASSERT_TRUE(m_Rig->RunUntil([this] { return Home() != nullptr; }));
        m_Rig->Run(40);
    }
    fw::Text& SesameLabel() {
        return *m_Rig->Driver().Require(std::string(kSesameBtn) + "/Text").GetComponent<fw::Text>();
    }
    void SaveShot(const std::string& name) {
        const std::filesystem::path dir = std::filesystem::path(FRUVIA_BINARY_DIR) / "screenshots";
        std::filesystem::create_directories(dir);
        m_Rig->Run(1);
        ASSERT_TRUE(m_Rig->App().GetBackend().SaveScreenshot((dir / name).string()));
    }

    std::unique_ptr<AppRig> m_Rig;
    std::vector<std::pair<std::string, std::map<std::string, std::string>>> m_Events;
};

TEST_F(HomeFormTest, ANewPlayerFindsTheSesameModeLockedUntilTheFirstWatermelon) {
    Start();
    HomeForm* home = Home();
    EXPECT_EQ(home->NowChosenIndex(), 0);
    EXPECT_TRUE(m_Rig->Driver().IsVisible(std::string(kItem1) + "/txt_bg"));
    // The locked look is a dimmed red channel, 109 / 255 or about 0.43, with no outline; the
    // unlocked one further down has 1 and an outline.
    EXPECT_EQ(SesameLabel().GetColor().r, 109.f / 255.f);
    EXPECT_EQ(SesameLabel().OutlineWidth(), 0.f);
    EXPECT_FALSE(m_Rig->Driver().IsVisible("HomeForm/ObjtArrowUp"));

    m_Rig->Driver().Tap("HomeForm/ObjArrowDown", 40);
    EXPECT_EQ(home->NowChosenIndex(), 1);
    EXPECT_FLOAT_EQ(home->ContentY(), 350.f);
    EXPECT_FALSE(m_Rig->Driver().IsVisible(std::string(kItem1) + "/Obj_BtnEffec2"));
    m_Rig->Driver().Tap(kSesameBtn, 3);
    tavrik::UGuiForm* hint = UIExtension::GetUIForm(m_Rig->Ui(), UIFormId::HintForm);
    ASSERT_NE(hint, nullptr);
    EXPECT_EQ(m_Rig->Driver().TextOf("HintForm/LayoutTrans/HintText"), "暂未开放");
    // Gives a wrongly started game a few frames to change the procedure before the check that it
    // is still ProcedureMain.
    m_Rig->Run(5);
    EXPECT_TRUE(m_Rig->Procedures().IsCurrent<tavrik::ProcedureMain>()) << "no game started";
    EXPECT_NE(Home(), nullptr);

    // The first watermelon unlocks it; the next opening shows it white and it starts a game.
    tavrik::PlayerService::Instance().UserData().hasMergeWatermelon = true;
    Reopen();
    home = Home();
    EXPECT_FALSE(m_Rig->Driver().IsVisible(std::string(kItem1) + "/txt_bg"));
    EXPECT_EQ(SesameLabel().GetColor().r, 1.f);
    EXPECT_GT(SesameLabel().OutlineWidth(), 0.f);
    EXPECT_EQ(home->NowChosenIndex(), 0) << "each opening goes back to the watermelon";
    m_Rig->Driver().Tap("HomeForm/ObjArrowDown", 40);
    EXPECT_TRUE(m_Rig->Driver().IsVisible(std::string(kItem1) + "/Obj_BtnEffec2"));
    m_Rig->Driver().Tap(kSesameBtn, 1);
    ASSERT_TRUE(m_Rig->RunUntilIn<tavrik::ProcedureBattle>(10));
    EXPECT_EQ(tavrik::PlayerService::Instance().CurrentMergeMode(), tavrik::MergeMode::MergeSesame);
    EXPECT_EQ(Home(), nullptr);
}

TEST_F(HomeFormTest, TheWatermelonButtonStartsAWatermelonGame) {
    Start();
    // The other mode is set first, so that MergeWatermelon at the end has to come from the button
    // and not from a value that was already there.
    tavrik::PlayerService::Instance().SetCurrentMergeMode(tavrik::MergeMode::MergeSesame);
    m_Rig->Driver().Tap(kWatermelonBtn, 1);
    ASSERT_TRUE(m_Rig->RunUntilIn<tavrik::ProcedureBattle>(10));
    EXPECT_EQ(tavrik::PlayerService::Instance().CurrentMergeMode(),
              tavrik::MergeMode::MergeWatermelon);
    EXPECT_EQ(Home(), nullptr);
}

TEST_F(HomeFormTest, DraggingTheSelectorSnapsToAnItemAndTheArrowsStep) {
    Start();
    HomeForm* home = Home();
    fwtest::UiDriver& driver = m_Rig->Driver();
    const fw::Vec2 from = driver.ScreenCenter("HomeForm/TransfScrollRect");
    // 540 x 960 shows the canvas at half size: 60 screen pixels are 120 canvas pixels, 180 on
    // the content. Not enough to leave item 0.
    driver.Drag(from, from + fw::Vec2{0.f, -60.f}, 10, 40);
    // 180 on the content takes the height from -450 to -270, which is p 0.225 and nearer to item
    // 0, so the selector falls back to -450.
    EXPECT_EQ(home->NowChosenIndex(), 0);
    EXPECT_FLOAT_EQ(home->ContentY(), -450.f);
    // 200 screen pixels: past the middle, so it snaps on to item 1.
    driver.Drag(from, from + fw::Vec2{0.f, -200.f}, 10, 40);
    // At the same scale 200 screen pixels are 600 on the content: -450 becomes 150, p is 0.75, and
    // item 1 is the nearest.
    EXPECT_EQ(home->NowChosenIndex(), 1);
    EXPECT_FLOAT_EQ(home->ContentY(), 350.f);
    EXPECT_TRUE(driver.IsVisible("HomeForm/ObjtArrowUp"));
    EXPECT_FALSE(driver.IsVisible("HomeForm/ObjArrowDown")) << "nothing below the last item";
    // The centred item is drawn half as big again, the other at its own size.
    EXPECT_FLOAT_EQ(driver.Require(kItem1).LocalScale().x, 1.5f);
    EXPECT_FLOAT_EQ(
        driver.Require("HomeForm/TransfScrollRect/RectTransfContent/Item0").LocalScale().x, 1.f);
    // Far past the last item still ends on it.
    driver.Drag(from, from + fw::Vec2{0.f, -400.f}, 10, 40);
    // The pull asks for 1200 more on the content, p 2.5 from item 1; the index is held at the last
    // item and the content rests at 350 again.
    EXPECT_EQ(home->NowChosenIndex(), 1);
    EXPECT_FLOAT_EQ(home->ContentY(), 350.f);

    // Called directly because the down arrow is hidden on the last item, which leaves nothing to
    // tap. The same goes for BtnArrowUp on the first item below.
    home->BtnArrowDown();  // already the last item
    EXPECT_EQ(home->NowChosenIndex(), 1);
    driver.Tap("HomeForm/ObjtArrowUp", 40);
    EXPECT_EQ(home->NowChosenIndex(), 0);
    EXPECT_FLOAT_EQ(home->ContentY(), -450.f);
    home->BtnArrowUp();  // already the first item
    EXPECT_EQ(home->NowChosenIndex(), 0);
}

TEST_F(HomeFormTest, FirstStartIsReportedOncePerInstallation) {
    fwtest::TempDir data;
    AppRig::Options options;
    options.dataDir = data.Path();
    Start(options);
    using Params = std::map<std::string, std::string>;
    const std::vector<std::pair<std::string, Params>> first{
        {"FirstStart", Params{{"FirstStart", "1"}}},
        {"FirstEnterMenu", Params{{"FirstEnterMenu", "1"}}}};
    EXPECT_EQ(m_Events, first);
    Reopen();
    EXPECT_EQ(m_Events, first);
    EXPECT_EQ(tavrik::GameEntryBase::Preferences()->GetInt(HomeForm::FirstOpenKey), 1);

    // The first app is shut down before the list is cleared, so that anything it still reports is
    // dropped too, and before the second app opens the same data folder.
    m_Rig.reset();
    m_Events.clear();
    Start(options);
    EXPECT_TRUE(m_Events.empty()) << "the flag survives a restart";
}

TEST_F(HomeFormTest, CountsAndTheGardenRedDotFollowThePlayerRecords) {
    Start();
    tavrik::PlayerService& player = tavrik::PlayerService::Instance();
    EXPECT_EQ(m_Rig->Driver().TextOf("HomeForm/FeiLiaoBg/FeiLiaoText"),
              std::to_string(player.UserData().mFeiLiaoCount));
    EXPECT_FALSE(m_Rig->Driver().IsVisible("HomeForm/PlantingTreeBtn/RedPoint"));

    player.UserData().mFeiLiaoCount = 4321;
    player.RedPointData().isCanGiveManure = true;
    Reopen();
    EXPECT_EQ(m_Rig->Driver().TextOf("HomeForm/FeiLiaoBg/FeiLiaoText"), "4321");
    EXPECT_TRUE(m_Rig->Driver().IsVisible("HomeForm/PlantingTreeBtn/RedPoint"));
}

TEST_F(HomeFormTest, ShareOpensThePhotoScreenAndTheGardenOpensWithItsRewardBox) {
    Start();
    m_Rig->Driver().Tap("HomeForm/ShareBtn", 3);
    auto* photo = dynamic_cast<tavrik::SavePhotoForm*>(
        UIExtension::GetUIForm(m_Rig->Ui(), UIFormId::SavePhotoForm));
    ASSERT_NE(photo, nullptr) << "the share button opens the photo screen";
    EXPECT_EQ(photo->GetPhotoData()->photoType, tavrik::PhotoType::Random);
    EXPECT_NE(Home(), nullptr) << "the home screen stays";
    UIExtension::CloseUIForm(m_Rig->Ui(), UIFormId::SavePhotoForm);
    m_Rig->Run(3);

    m_Rig->Driver().Tap("HomeForm/PlantingTreeBtn", 3);
    // The garden, its reward box and the end of the home screen are awaited one after another,
    // since they need not fall on the same frame. The procedure stays ProcedureMain, so the garden
    // is a change of screen and not of game state.
    ASSERT_TRUE(m_Rig->RunUntil(
        [this] { return UIExtension::HasUIForm(m_Rig->Ui(), UIFormId::GardenForm); }));
    EXPECT_TRUE(m_Rig->RunUntil(
        [this] { return UIExtension::HasUIForm(m_Rig->Ui(), UIFormId::GardenRewardBoxForm); }));
    EXPECT_TRUE(m_Rig->RunUntil([this] { return Home() == nullptr; }));
    EXPECT_TRUE(m_Rig->Procedures().IsCurrent<tavrik::ProcedureMain>());
}

TEST_F(HomeFormTest, Screenshots) {
    AppRig::Options options;
    options.width = 720;
    options.height = 1280;
    Start(options);
    // The fixed parts of the screen and the mode card in view.
    const auto looksRight = [this](const std::string& item, const char* button) {
        return m_Rig->Driver().LooksRight({"HomeForm/FeiLiaoBg", "HomeForm/Tagline",
                                           "HomeForm/PlantingTreeBtn", "HomeForm/ShareBtn",
                                           item + "/Card", item + "/" + button});
    };
    SaveShot("home.png");
    EXPECT_TRUE(looksRight(kItem0, "MergeWaterMelonBtn"));
    Home()->BtnArrowDown();
    m_Rig->Run(45);
    SaveShot("home_sesame_locked.png");
    EXPECT_TRUE(looksRight(kItem1, "MergeSesameBtn"));
    tavrik::PlayerService::Instance().UserData().hasMergeWatermelon = true;
    // Reopening goes back to item 0, so the arrow is pressed again to show the unlocked sesame
    // card.
    Reopen();
    Home()->BtnArrowDown();
    m_Rig->Run(45);
    SaveShot("home_sesame.png");
    EXPECT_TRUE(looksRight(kItem1, "MergeSesameBtn"));
}

}  // namespace
