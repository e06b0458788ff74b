/*
 * Checks the preview of the next fruit, with the video offer that switches it on, and the bag of
 * fruits a player can spend. The preview tests share a fixture whose Start sets the watermelon
 * flag and starts the game; after that they drop fruits, click the offer or fire the preview event
 * by hand. The bag test follows one entry from two fruits down to none, comparing the player's
 * data with the number on the screen.
 */
#include <gtest/gtest.h>

#include "GameFormRig.h"
#include "framework/ui/Button.h"
#include "framework/ui/Image.h"
#include "game/board/ForeknowForm.h"
#include "game/board/FruitItem.h"

namespace {

using formtest::GameFormRig;
using tavrik::CallBackStatus;
using tavrik::ForeknowForm;
using tavrik::UIFormId;

class PreviewTest : public ::testing::Test {
protected:
    void Start(bool madeWatermelon) {
        // The flag is set before the game starts, so that the preview form already finds it when
        // it opens. A failed assertion below ends only this helper, and the test body that called
        // it goes on.
        rig.board.Player().UserData().hasMergeWatermelon = madeWatermelon;
        ASSERT_NE(rig.StartGame(), nullptr);
        preview = rig.Form<ForeknowForm>(UIFormId::ForeknowForm);
        ASSERT_NE(preview, nullptr);
    }
    fw::Node& Image() { return rig.Node("ForeknowForm/ForeknowBtn/NextFruitImage"); }
    fw::Node& Offer() { return rig.Node("ForeknowForm/ForeknowBtn/Button"); }
    // Drops the waiting fruit and runs until the next one has been created.
    void DropAndWaitForTheNextFruit() {
        rig.board.SteerAndDrop(0.f);
        // The picture starts to fly when the next fruit is created, so IsMove turning true marks
        // that moment. The limit keeps a missing fruit from blocking the test.
        rig.Driver().WaitUntil([&] { return preview->IsMove(); }, 60);
    }

    GameFormRig rig;
    // Points to a form that the game opened and is null until Start has run.
    ForeknowForm* preview = nullptr;
};

TEST_F(PreviewTest, WithoutAWatermelonEverThereIsNoPreview) {
    Start(false);
    EXPECT_FALSE(rig.Shown("ForeknowForm/ForeknowBtn"));
    rig.board.SteerAndDrop(0.f);
    rig.board.RunSeconds(1.f);
    EXPECT_FALSE(rig.Shown("ForeknowForm/ForeknowBtn/NextFruitImage"));
}

TEST_F(PreviewTest, WithThePreviewOffTheImageFliesTheNewFruitAndGivesTheOfferBack) {
    Start(true);
    ASSERT_TRUE(rig.Shown("ForeknowForm/ForeknowBtn/Button"));
    // Kept to check that the picture is back in its place after the flight, ready for the next
    // one.
    const fw::Vec3 home = Image().LocalPosition();
    DropAndWaitForTheNextFruit();
    ASSERT_TRUE(preview->IsMove());
    EXPECT_TRUE(Image().ActiveInHierarchy());
    EXPECT_FALSE(Offer().ActiveSelf());

    // A touch while the image flies does not hide the preview.
    rig.board.App().GetInput().InjectDown(rig.board.ScreenOf({0.f, 0.f, 0.f}).XY());
    rig.Run(3);
    EXPECT_TRUE(Offer().GetComponent<fw::Button>()->Interactable());
    EXPECT_FLOAT_EQ(Offer().GetComponent<fw::Image>()->GetAlpha(), 1.f);
    rig.board.App().GetInput().InjectUp(rig.board.ScreenOf({0.f, 0.f, 0.f}).XY());

    rig.board.RunSeconds(0.5f);
    EXPECT_FALSE(preview->IsMove());
    EXPECT_FALSE(Image().ActiveSelf());
    EXPECT_TRUE(Offer().ActiveSelf());
    EXPECT_EQ(Image().LocalPosition(), home);

    // Once not flying, a touch fades the offer out and the next fruit fades it back.
    rig.board.App().GetInput().InjectDown(rig.board.ScreenOf({0.f, 0.f, 0.f}).XY());
    rig.board.RunSeconds(0.3f);
    EXPECT_FALSE(Offer().GetComponent<fw::Button>()->Interactable());
    EXPECT_FLOAT_EQ(Offer().GetComponent<fw::Image>()->GetAlpha(), 0.f);
}

TEST_F(PreviewTest, VideoSwitchesThePreviewOnForGood) {
    Start(true);
    preview->OnForeknowClick();
    EXPECT_TRUE(rig.Shown("ForeknowForm/TipContent"));
    // This click asks the platform for a video under the position name checked below. The preview
    // is switched on by the answer, which the test gives by hand.
    preview->OnGetFreeClick();
    ASSERT_EQ(rig.platform.positions, std::vector<std::string>{"ForeknowForm_GetFreeClick"});
    rig.platform.Answer(CallBackStatus::CALL_SUCCESS);
    EXPECT_TRUE(preview->IsForeknow());
    EXPECT_TRUE(rig.board.Player().UserData().mForeknowForm);
    EXPECT_FALSE(rig.Shown("ForeknowForm/TipContent"));
    EXPECT_TRUE(rig.Shown("ForeknowForm/ForeknowBtn/NextFruitImage"));
    EXPECT_FALSE(rig.Shown("ForeknowForm/ForeknowBtn/Button"));
    // The states are compared as a list, so their order counts as well: 1, 2 and 3, with none
    // repeated or left out.
    EXPECT_EQ(rig.States("VideoInfo15"), (std::vector<std::string>{"1", "2", "3"}));
    // The picture is the coming fruit at the preview's size.
    auto* image = Image().GetComponent<fw::Image>();
    ASSERT_NE(image->GetSprite(), nullptr);
    EXPECT_EQ(image->GetSprite()->name,
              "Game/Fruit/fruit" + std::to_string(rig.board.Level()->NextRandomId()));
    // Scale times sprite width must come to 81.6 for whichever fruit the random draw picked, so
    // large and small kinds fill the same space.
    EXPECT_NEAR(Image().LocalScale().x * image->GetSprite()->PixelSize().x, 81.6f, 0.01f);

    // After a flight the preview stays on and shows the new next fruit.
    DropAndWaitForTheNextFruit();
    // The wait outlasts the flight, which is over within half a second in the earlier test.
    rig.board.RunSeconds(0.8f);
    EXPECT_TRUE(rig.Shown("ForeknowForm/ForeknowBtn/NextFruitImage"));
    EXPECT_EQ(image->GetSprite()->name,
              "Game/Fruit/fruit" + std::to_string(rig.board.Level()->NextRandomId()));
    EXPECT_FLOAT_EQ(image->GetAlpha(), 1.f);
}

TEST_F(PreviewTest, SesameFruitsUseTheirOwnDisplayIndex) {
    Start(true);
    rig.board.Player().SetCurrentMergeMode(tavrik::MergeMode::MergeSesame);
    preview->SetIsForeknow(true);
    // The list holds the current fruit, the next fruit and a flag, in that order. Firing the event
    // by hand fixes both ids, where a real drop would bring random ones.
    rig.board.App().Event().Fire<tavrik::ForeknowNextFruitStateEventArgs>(
        nullptr, 3, std::vector<std::any>{std::any(102), std::any(101), std::any(true)});
    rig.Run(1);
    // A sesame fruit's display index is 111 minus its id: 102 gives 9 and 101 gives 10. The same
    // rule backwards turns index 0 into 111.
    EXPECT_EQ(preview->CurFruitID(), 9);
    EXPECT_EQ(preview->NextFruitID(), 10);
    EXPECT_FLOAT_EQ(preview->Scales()[10], 0.95f);
    EXPECT_EQ(Image().GetComponent<fw::Image>()->GetSprite()->name, "Game/Fruit/fruit101");
    EXPECT_EQ(ForeknowForm::FruitIdOfDisplayIndex(0), 111);
}

// --- Fruit bag ------------------------------------------------------------------------------

TEST(FruitBag, EntriesSitInTheBagAndSpendTheirFruits) {
    GameFormRig rig;
    tavrik::PlayerFruitData bag;
    // The bag holds two of fruit 3 and one of fruit 5. It is set before the game starts, so that
    // the form can make one entry for each kind when it opens.
    bag.MyFruit = {tavrik::FruitData(3, 2), tavrik::FruitData(5, 1)};
    rig.board.Player().SetPlayerFruitData(bag);
    auto* form = rig.StartGame();
    ASSERT_NE(form, nullptr);
    ASSERT_TRUE(rig.Shown("GameForm/MyFruitBagUINode"));
    ASSERT_EQ(form->FruitItemIDs().size(), 2u);
    fw::Node& content = rig.Node("GameForm/MyFruitBagUINode/Content");
    ASSERT_EQ(content.ChildCount(), 2u);
    auto* entry = content.Child(0)->GetComponent<tavrik::FruitItem>();
    ASSERT_NE(entry, nullptr);
    ASSERT_TRUE(entry->GetFruitData().has_value());
    EXPECT_EQ(entry->GetFruitData()->FruitId, 3);

    int changes = 0;
    // Counts only the requests to change the fruit and passes over other fruit events, such as the
    // drop fired further down.
    struct Counter {
        int* n;
        void On(fw::EventSender, const tavrik::FruitEventArgs& e) {
            *n += e.fruitEvent == tavrik::FruitEvent::ChangeFruit ? 1 : 0;
        }
    } counter{&changes};
    rig.board.App().Event().Subscribe(tavrik::FruitEventArgs::EventId(), &counter, &Counter::On);
    // The stock is read from the player's data on each call, not from the local bag, and is
    // compared with the text on the screen, so the test notices if the two drift apart.
    const auto held = [&] { return rig.board.Player().PlayerFruitData()->MyFruit[0].FruitNums; };
    const auto shown = [&] {
        return rig.Driver().TextOf("GameForm/MyFruitBagUINode/Content/FruitItem/Text_FruitNum");
    };
    // A change needs a fruit that is waiting and has finished growing in. The null check comes
    // first, since for a while after a drop there is no waiting fruit.
    const auto awaitWaiting = [&] {
        return rig.Driver().WaitUntil(
            [&] {
                auto* w = rig.board.Level()->WaitingFruit();
                return w && w->IsCompleteScale();
            },
            600);
    };
    ASSERT_TRUE(awaitWaiting());
    entry->OnFruitClick();
    // The click sends its request as an event, so two frames pass before the results are checked.
    rig.Run(2);
    EXPECT_EQ(rig.Data().GetInt(tavrik::DataNodeKey::ChangeFruitID), 3);
    EXPECT_EQ(held(), 1);
    EXPECT_EQ(shown(), "1");

    // Right after a drop no fruit waits: the change is refused and costs nothing.
    ASSERT_TRUE(awaitWaiting());
    rig.board.Fire(tavrik::FruitEvent::Drop);
    rig.Run(2);
    ASSERT_EQ(rig.board.Level()->WaitingFruit(), nullptr);
    entry->OnFruitClick();
    rig.Run(2);
    EXPECT_EQ(held(), 1);
    EXPECT_EQ(shown(), "1");

    ASSERT_TRUE(awaitWaiting());
    entry->OnFruitClick();
    rig.Run(2);
    EXPECT_EQ(held(), 0);
    EXPECT_EQ(shown(), "0");
    // The entry is empty now, so this click sends no request and the stock does not fall below 0.
    entry->OnFruitClick();
    rig.Run(2);
    // The subscription points to a local object, so it must end before that object goes out of
    // scope.
    rig.board.App().Event().UnsubscribeAll(&counter);
    // Four clicks make three requests: the one refused after the drop still counts, the one on the
    // spent entry does not.
    EXPECT_EQ(changes, 3) << "the last touch finds the entry spent";
    EXPECT_EQ(held(), 0);

    // The entries go when the game ends; the sesame mode has no bag.
    rig.board.Fire(tavrik::GameState::BackToMain);
    rig.Run(2);
    EXPECT_FALSE(rig.IsOpen(UIFormId::FruitItem));
    // The mode is changed before the form is opened again, so that the new form leaves the bag out
    // from the start.
    rig.board.Player().SetCurrentMergeMode(tavrik::MergeMode::MergeSesame);
    auto* next = rig.Open<tavrik::GameForm>(UIFormId::GameForm);
    ASSERT_NE(next, nullptr);
    EXPECT_FALSE(rig.Shown("GameForm/MyFruitBagUINode"));
    EXPECT_TRUE(next->FruitItemIDs().empty());
}

}  // namespace
