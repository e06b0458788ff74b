/*
 * Drives the in-game screen inside a running level and checks what it does to the board, the data
 * nodes, the prop stocks and the game analytics. Most tests go through a fixture that builds the
 * rig, starts the game and records the screen's events, while the tap table builds its own rig
 * because it sets stocks and player data before the game starts. Injected touches, pushed SDL
 * events and fired game events take effect as frames run, so a step is usually followed by a few
 * frames before its check. Reward videos stay unanswered until a test answers them, which lets it
 * change the board in between.
 */
#include "game/board/GameForm.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <functional>

#include "GameFormRig.h"
#include "framework/ui/RectTransform.h"
#include "game/board/BoolStateChangeEventArgs.h"
#include "game/board/ForeknowForm.h"
#include "game/board/GrowFruitForm.h"
#include "game/board/RedLineEventArgs.h"
#include "game/board/UiPlacement.h"
#include "game/screens/LoseForm.h"
#include "game/screens/RebornForm.h"
#include "game/screens/SettingForm.h"

namespace {

using formtest::GameFormRig;
using tavrik::CallBackStatus;
using tavrik::DataNodeKey;
using tavrik::FruitEvent;
using tavrik::GameForm;
using tavrik::UIFormId;

// Records what the in-game screen tells the board.
struct Recorder {
    // The subscriptions are made for this object's address, so a copied Recorder would receive
    // nothing. Recording starts at construction: the fixture's recorder also sees what happens
    // while the level opens, the one in the tap table starts after that.
    explicit Recorder(fw::EventComponent& events) : m_Events(events) {
        events.Subscribe(tavrik::FruitEventArgs::EventId(), this, &Recorder::OnFruit);
        events.Subscribe(tavrik::RedLineEventArgs::EventId(), this, &Recorder::OnRedLine);
        events.Subscribe(tavrik::BoolStateChangeEventArgs::EventId(), this, &Recorder::OnBool);
    }
    // Takes off all three handlers in one call. It needs the event component still alive, which
    // holds because both recorders are declared after their rig and so are destroyed before it.
    ~Recorder() { m_Events.UnsubscribeAll(this); }
    void OnFruit(fw::EventSender, const tavrik::FruitEventArgs& e) {
        fruit.push_back(e.fruitEvent);
    }
    void OnRedLine(fw::EventSender, const tavrik::RedLineEventArgs&) { ++rises; }
    void OnBool(fw::EventSender, const tavrik::BoolStateChangeEventArgs& e) {
        wuDi.push_back(e.value);
    }
    // Counts over the recorder's whole life, as nothing clears the list. Tests with several rounds
    // therefore compare with a running total or expect zero throughout.
    int Count(FruitEvent e) const {
        return static_cast<int>(std::count(fruit.begin(), fruit.end(), e));
    }

    std::vector<FruitEvent> fruit;
    int rises = 0;
    // The switch values in order of arrival: {true} means the state is on and has not ended yet,
    // {true, false} that one period has run its full course.
    std::vector<bool> wuDi;

private:
    // Kept for the destructor, which has to unsubscribe from the same component.
    fw::EventComponent& m_Events;
};

class GameFormTest : public ::testing::Test {
protected:
    // A failed ASSERT in SetUp makes gtest skip the test body, so the tests use form without
    // checking it again.
    void SetUp() override {
        form = rig.StartGame();
        ASSERT_NE(form, nullptr);
    }
    fw::Input& Input() { return rig.board.App().GetInput(); }
    fw::Vec2 ScreenOf(fw::Vec3 world) { return rig.board.ScreenOf(world).XY(); }
    tavrik::WeaponData& Weapons() { return rig.board.Player().WeaponData(); }
    // A merged fruit resting on the floor, landed (ground layer, hammer target live).
    tavrik::FruitEntity* LandedFruit(int kind, float x) {
        // The fruit is created a little above its resting place and gets a second to settle. It is
        // looked up by id afterwards, not kept from the creation, so a fruit that left the board
        // meanwhile comes back as null and the callers' asserts catch it.
        const int id = rig.board.ShowFruit(kind, tavrik::FruitCreateType::Merge, {x, -3.8f, 0.f});
        rig.board.RunSeconds(1.f);
        return rig.board.Fruit(id);
    }

    GameFormRig rig;
    // Must stay below rig: its initializer uses the rig's event component, and members are
    // destroyed in reverse order, so the recorder unsubscribes first.
    Recorder events{rig.board.App().Event()};
    // Borrowed from the UI component, which owns the screen. A test that closes and reopens the
    // screen fetches the pointer again.
    GameForm* form = nullptr;
};

// --- Steering -------------------------------------------------------------------------------

TEST_F(GameFormTest, FingerOnTheBoardSteersAndLiftingDrops) {
    tavrik::FruitEntity* waiting = rig.board.Level()->WaitingFruit();
    ASSERT_NE(waiting, nullptr);
    const fw::Vec2 from = ScreenOf({0.f, 0.f, 0.f});
    const fw::Vec2 to = ScreenOf({1.5f, -1.f, 0.f});
    // Drops what was recorded while the level opened, so that the size check below counts this
    // touch alone.
    rig.board.foreknows.clear();
    Input().InjectDown(from);
    rig.Run(1);
    EXPECT_TRUE(form->HasTouch());
    // The node holds the finger's screen position with z at 0, not a world position; turning it
    // into a place on the board is left to the reader of the node.
    EXPECT_EQ(rig.Data().GetVector3(DataNodeKey::MousePos), (fw::Vec3{from.x, from.y, 0.f}));
    // The preview fades out as the touch begins (the event arrives in the next frame).
    rig.Run(1);
    ASSERT_EQ(rig.board.foreknows.size(), 1u);
    EXPECT_EQ(rig.board.foreknows[0].first, 1);
    EXPECT_EQ(std::any_cast<bool>(rig.board.foreknows[0].second.at(0)), true);

    Input().InjectMove(to);
    rig.Run(1);
    EXPECT_EQ(rig.Data().GetVector3(DataNodeKey::MousePos), (fw::Vec3{to.x, to.y, 0.f}));
    rig.Run(1);  // the fruit reads the position in the frame after
    EXPECT_NEAR(waiting->GetNode()->WorldPosition().x, 1.5f, 0.01f);
    EXPECT_EQ(events.Count(FruitEvent::Drop), 0);

    Input().InjectUp(to);
    // Two frames, because the drop event fired on the lift is delivered in the frame after.
    rig.Run(2);
    EXPECT_FALSE(form->HasTouch());
    EXPECT_EQ(events.Count(FruitEvent::Drop), 1);
    // The zero vector stands for "no finger is steering"; the other tests rely on this value to
    // show that a touch was ignored.
    EXPECT_EQ(rig.Data().GetVector3(DataNodeKey::MousePos), fw::Vec3{});
    EXPECT_EQ(rig.board.completeDrops, 1);
}

// Keys and a controller steer and drop through a finger of their own, the same path as a touch.
TEST_F(GameFormTest, KeysAndControllerSteerAndDropAsAFingerDoes) {
    struct Case {
        const char* name;
        bool controller;
        int steer;  // scancode or controller button
        // Expected sign of the movement along x, where 0 means the key must leave the fruit in
        // place. The letter A keeps -1 even in gravity mode, since there the arrows tilt while the
        // letters go on steering.
        float direction;
        int drop;
        bool shaking;  // gravity mode: the arrows tilt and do not steer
    };
    const Case cases[] = {
        {"Left arrow, Space", false, SDL_SCANCODE_LEFT, -1.f, SDL_SCANCODE_SPACE, false},
        {"D, Enter", false, SDL_SCANCODE_D, 1.f, SDL_SCANCODE_RETURN, false},
        {"d-pad left, A", true, SDL_CONTROLLER_BUTTON_DPAD_LEFT, -1.f, SDL_CONTROLLER_BUTTON_A,
         false},
        {"A during the gravity mode", false, SDL_SCANCODE_A, -1.f, SDL_SCANCODE_KP_ENTER, true},
        {"Right arrow during the gravity mode", false, SDL_SCANCODE_RIGHT, 0.f, SDL_SCANCODE_SPACE,
         true},
    };
    // Goes through SDL's own queue and not through the Inject calls, so the translation of keys
    // and buttons into a finger is tested too. SDL copies the event when it is pushed, so the
    // local variable may go out of scope.
    const auto push = [](bool controller, int code, bool down) {
        SDL_Event e{};
        if (controller) {
            e.type = down ? SDL_CONTROLLERBUTTONDOWN : SDL_CONTROLLERBUTTONUP;
            e.cbutton.button = static_cast<Uint8>(code);
        } else {
            e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
            // The scancode is the one key field filled in; the key symbol stays zero, so the
            // handling has to go by the physical key.
            e.key.keysym.scancode = static_cast<SDL_Scancode>(code);
        }
        SDL_PushEvent(&e);
    };
    // After a drop the next fruit takes a while to appear. The wait gives up after 300 frames and
    // then returns null, which the callers assert against, so a missing fruit fails the test and
    // does not hang it.
    const auto waitForFruit = [&] {
        for (int i = 0; i < 300 && rig.board.Level()->WaitingFruit() == nullptr; ++i) {
            rig.Run(1);
        }
        rig.Run(30);  // the new fruit has grown to its size
        return rig.board.Level()->WaitingFruit();
    };
    // Running total, because the recorder keeps the drops of earlier cases: the first case expects
    // 0 before its drop key and 1 after it, the fifth 4 and then 5.
    int drops = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Set for each case before its fruit is awaited, so a case does not inherit the mode of
        // the one before.
        rig.board.Player().SetIsShakeState(c.shaking);
        tavrik::FruitEntity* waiting = waitForFruit();
        ASSERT_NE(waiting, nullptr);
        const float x0 = waiting->GetNode()->WorldPosition().x;

        push(c.controller, c.steer, true);
        rig.Run(20);
        // The keys' finger is down while they steer; tilting keys put none down.
        EXPECT_EQ(Input().HasTouch(), c.direction != 0.f);
        EXPECT_EQ(form->HasTouch(), c.direction != 0.f);
        const float x1 = waiting->GetNode()->WorldPosition().x;
        if (c.direction == 0.f) {
            EXPECT_NEAR(x1, x0, 0.01f);
            EXPECT_GT(Input().Acceleration().x, 0.2f);  // tilted instead
        } else {
            // Multiplying by the direction lets one check serve both sides: a move from 0 to -0.8
            // with direction -1 gives 0.8, which passes, while the same move with direction 1
            // gives -0.8 and fails.
            EXPECT_GT((x1 - x0) * c.direction, 0.5f);
        }
        push(c.controller, c.steer, false);
        rig.Run(5);
        // Letting go of a steering key must not count as lifting the finger to drop, so the total
        // is still that of the earlier cases.
        EXPECT_EQ(events.Count(FruitEvent::Drop), drops);

        push(c.controller, c.drop, true);
        // Press and release are queued before the next frame runs, so a key tapped within a single
        // frame must still drop the fruit.
        push(c.controller, c.drop, false);
        rig.Run(5);
        EXPECT_EQ(events.Count(FruitEvent::Drop), ++drops);
        EXPECT_FALSE(Input().HasTouch());
        // Without this pause the tilt left by a gravity case could still act when the next case
        // measures its start position.
        rig.Run(40);  // the tilt settles back
    }
    // The mouse still steers after the keys.
    ASSERT_NE(waitForFruit(), nullptr);
    Input().InjectDown(ScreenOf({0.f, 0.f, 0.f}));
    rig.Run(1);
    EXPECT_TRUE(form->HasTouch());
}

TEST_F(GameFormTest, FruitsAppearAtTheHeightOfTheScreensBirthMarker) {
    // The position is optional, so it is asserted before being used below.
    const auto marker = form->FruitBornScreenPosition();
    ASSERT_TRUE(marker.has_value());
    const fw::Vec2 expected =
        rig.Driver().ScreenCenter("GameForm/FruitBornPos");  // the marker is a small square
    EXPECT_NEAR(marker->y, expected.y, 0.5f);
    // Converts the marker's screen height into board height with the level's camera; the birth
    // position and the waiting fruit must both agree with it, so moving the marker in the layout
    // moves the fruits as well.
    const float bornY = rig.board.Camera().ScreenToWorld(*marker).y;
    EXPECT_NEAR(rig.board.Level()->FruitBornPos().y, bornY, 1e-4f);
    tavrik::FruitEntity* waiting = rig.board.Level()->WaitingFruit();
    ASSERT_NE(waiting, nullptr);
    EXPECT_NEAR(waiting->GetNode()->WorldPosition().y, bornY, 1e-4f);
    // Above the red line, inside the container's walls.
    EXPECT_GT(bornY, 3.3f);
    EXPECT_LT(bornY, 6.f);
}

TEST_F(GameFormTest, TouchThatStartsOnAButtonNeverSteers) {
    const fw::Vec2 button = rig.Driver().ScreenCenter("GameForm/HammerUINode/Btn_Hammer");
    // Down on the button, then dragged onto the board and lifted there.
    rig.Driver().Drag(button, ScreenOf({-1.f, 0.f, 0.f}), 5, 2);
    // The element where a touch begins decides for the whole touch: dragging it out over the board
    // and lifting there still drops nothing.
    EXPECT_EQ(events.Count(FruitEvent::Drop), 0);
    EXPECT_EQ(rig.Data().GetVector3(DataNodeKey::MousePos), fw::Vec3{});
    // No steering either while the player may not move.
    rig.Data().SetBool(DataNodeKey::CanMove, false);
    // This tap begins on open board, where it would otherwise steer and drop, so it is the CanMove
    // flag that holds it back.
    rig.Driver().TapAt(ScreenOf({0.f, 0.f, 0.f}), 2);
    EXPECT_EQ(events.Count(FruitEvent::Drop), 0);
}

// Every element of the in-game screen and of the pop-ups over it, tapped through the input path
// while a fruit waits: the touch does what the element does and never steers or drops the fruit.
// The stocks are empty, so the prop buttons ask for videos (left unanswered) and leave the board
// as it is.
TEST(GameFormTaps, TouchesThatBeginOnTheInterfaceNeverReachTheBoard) {
    // Builds the rig directly instead of using the fixture, because the player data and the empty
    // stocks below have to be in place before StartGame opens the screen.
    GameFormRig rig;
    rig.board.Player().UserData().hasMergeWatermelon = true;  // the preview area shows
    tavrik::WeaponData& weapons = rig.board.Player().WeaponData();
    weapons.hammerNum = weapons.riseRedLineNum = weapons.gravityModelNum = 0;
    GameForm* form = rig.StartGame();
    ASSERT_NE(form, nullptr);
    Recorder events{rig.board.App().Event()};
    auto* preview = rig.Form<tavrik::ForeknowForm>(UIFormId::ForeknowForm);
    auto* settings = rig.Form<tavrik::SettingForm>(UIFormId::SettingForm);
    ASSERT_NE(preview, nullptr);
    ASSERT_NE(settings, nullptr);
    fw::Input& input = rig.board.App().GetInput();
    // Low on the open board, clear of every panel.
    const fw::Vec2 board = rig.board.ScreenOf({-2.f, -4.f, 0.f}).XY();
    // Looks at the latest request alone. That is enough because the four rows using it expect four
    // different positions, so a request left by an earlier row cannot satisfy a later one. The
    // empty check is needed since back() on an empty vector is undefined.
    auto lastVideo = [&] {
        return rig.platform.positions.empty() ? "" : rig.platform.positions.back();
    };
    auto tipOpen = [&] { return rig.Shown("ForeknowForm/TipContent"); };

    struct Case {
        const char* what;
        const char* path;  // the element tapped at its centre; null: the board point
        std::function<void()> setup;
        // May be empty, as may setup; the loop tests both before calling them. A row without an
        // effect still gets the checks that the touch did not reach the board.
        std::function<bool()> effect;  // what the tap did, checked after it
        // Rows that slide the settings panel in or out use 40 so that the slide is over before the
        // effect is checked; rows that open or close a form use 5.
        int settle = 3;                // frames after the lift
    };
    // The order matters, as rows build on the state left by earlier ones. The preview button opens
    // the offer that the next rows tap into until its close row; the preview image row switches
    // the preview on and the gear row switches it off again; "home" opens the pop-up that the
    // cancel row closes; "grow" opens the offer for the last two rows. A new row belongs where its
    // element is shown.
    const std::vector<Case> cases = {
        {"score board", "GameForm/ScoreBoard", {}, {}},
        {"hammer",
         "GameForm/HammerUINode/Btn_Hammer",
         {},
         [&] { return lastVideo() == "GameForm_OnBtnHummerClick"; }},
        {"hammer label", "GameForm/HammerUINode/Text_Hammer", {}, {}},
        {"ladder",
         "GameForm/RiseRedLineUINode/Btn_RiseRedLine",
         {},
         [&] { return lastVideo() == "GameForm_OnBtnRiseRedLineClick"; }},
        {"ladder label", "GameForm/RiseRedLineUINode/Text_RiseRedLine", {}, {}},
        {"gravity",
         "GameForm/GravityModelUINode/Btn_GravityMode",
         {},
         [&] { return lastVideo() == "GameForm_OnBtnGravityModelClick"; }},
        {"gravity label", "GameForm/GravityModelUINode/Text_GravityMode", {}, {}},
        {"preview label", "ForeknowForm/ForeknowBtn/Label", {}, {}},
        {"preview button", "ForeknowForm/ForeknowBtn/Button", {}, tipOpen},
        {"preview offer panel", "ForeknowForm/TipContent/Panel", {}, tipOpen},
        {"preview offer overlay", nullptr, {}, tipOpen},
        {"settings gear under the offer's overlay",
         "SettingForm/ShowBtn",
         {},
         [&] { return tipOpen() && !settings->IsOut(); }},
        {"preview video",
         "ForeknowForm/TipContent/Panel/GetFreeBtn",
         {},
         [&] { return lastVideo() == "ForeknowForm_GetFreeClick"; }},
        {"preview offer close",
         "ForeknowForm/TipContent/Panel/CloseBtn",
         {},
         [&] { return !tipOpen(); }},
        {"preview image", "ForeknowForm/ForeknowBtn", [&] { preview->SetIsForeknow(true); },
         [&] { return preview->IsForeknow(); }},
        {"settings gear", "SettingForm/ShowBtn", [&] { preview->SetIsForeknow(false); },
         [&] { return settings->IsOut(); }, 40},
        {"settings panel", "SettingForm/Content/Bg", {}, [&] { return settings->IsOut(); }},
        {"music switch", "SettingForm/Content/Bg/MusicBtn", {}, [&] { return settings->IsOut(); }},
        {"sound switch",
         "SettingForm/Content/Bg/SoundEffectBtn",
         {},
         [&] { return settings->IsOut(); }},
        {"board while the settings are out", nullptr, {}, [&] { return !settings->IsOut(); }, 40},
        {"settings close", "SettingForm/HideBtn",
         [&] {
             // The row before has closed the panel by tapping the board, so it is opened again
             // here, with time for the slide to finish before the button's centre is read.
             settings->OnShowClick();
             rig.Run(40);
         },
         [&] { return !settings->IsOut(); }, 40},
        {"home", "SettingForm/Content/Bg/HomeBtn",
         [&] {
             // The close button has just sent the panel away; the home button sits on it and has
             // to be back in place before it is tapped.
             settings->OnShowClick();
             rig.Run(40);
         },
         [&] { return rig.IsOpen(UIFormId::CommentForm); }, 5},
        {"leave-game cancel",
         "CommentForm/BG/PopupArea/CancelBtn",
         {},
         [&] { return !rig.IsOpen(UIFormId::CommentForm); },
         5},
        {"grow", "GameForm/Btn_Grow",
         [&] {
             settings->OnHideClick();  // out since "home"; a tap anywhere would only close it
             const int id =
                 rig.board.ShowFruit(5, tavrik::FruitCreateType::Merge, {1.5f, -3.8f, 0.f});
             rig.board.RunSeconds(1.f);
             // Announces the fruit by its id, which makes the screen show the grow button on it.
             // The frames after this let the button appear, since the loop reads its centre right
             // after setup.
             rig.board.App().Event().Fire<tavrik::UIChangeEventArgs>(
                 nullptr, tavrik::UIChangeEvent::ShowGrow, id);
             rig.Run(20);
         },
         [&] { return rig.IsOpen(UIFormId::GrowFruitForm); }, 5},
        {"grow offer overlay", nullptr, {}, [&] { return rig.IsOpen(UIFormId::GrowFruitForm); }},
        {"grow offer close",
         "GrowFruitForm/Panel/BtnClose",
         {},
         [&] { return !rig.IsOpen(UIFormId::GrowFruitForm); },
         5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.setup) {
            c.setup();
        }
        // Fetched after setup, because a setup may run many frames and the fruit waiting then is
        // the one the tap could disturb.
        tavrik::FruitEntity* waiting = rig.board.Level()->WaitingFruit();
        ASSERT_NE(waiting, nullptr);
        const float x = waiting->GetNode()->WorldPosition().x;
        const fw::Vec2 at = c.path != nullptr ? rig.Driver().ScreenCenter(c.path) : board;
        input.InjectDown(at);
        rig.Run(1);
        // Checked while the finger is still down; after the lift there would be no touch in any
        // case and the check would prove nothing.
        EXPECT_FALSE(form->HasTouch());
        EXPECT_EQ(rig.Data().GetVector3(DataNodeKey::MousePos), fw::Vec3{});
        input.InjectUp(at);
        rig.Run(c.settle);
        // The counts are not reset between rows, so one wrong drop fails its own row and the rows
        // after it; the first failing trace names the element at fault.
        EXPECT_EQ(events.Count(FruitEvent::Drop), 0);
        EXPECT_EQ(rig.board.completeDrops, 0);
        // Compared exactly and not within a tolerance: the waiting fruit must not have been moved
        // at all.
        EXPECT_EQ(waiting->GetNode()->WorldPosition().x, x);
        if (c.effect) {
            EXPECT_TRUE(c.effect());
        }
    }
    // The same tap on the open board drops.
    rig.Driver().TapAt(board, 3);
    // The counter-check: the same board point does drop once nothing lies over it, so the zeros
    // above come from the interface taking the touches and not from a point or a fruit that could
    // never react.
    EXPECT_EQ(events.Count(FruitEvent::Drop), 1);
}

// --- Hammer ---------------------------------------------------------------------------------

TEST_F(GameFormTest, HammerModeEndsOnEmptyBoardOnlyAfterTwoFramesWithoutTouch) {
    // More than one in stock, so that the last check can tell whether entering or leaving the mode
    // uses any up.
    Weapons().hammerNum = 3;
    // Frames without a touch since the mode began, then a touch on empty board.
    for (const auto& [idleFrames, leaves] :
         std::vector<std::pair<int, bool>>{{0, false}, {1, false}, {2, true}, {5, true}}) {
        SCOPED_TRACE(idleFrames);
        form->Hummer();
        rig.Run(idleFrames);
        Input().InjectDown(ScreenOf({0.f, 0.f, 0.f}));
        rig.Run(1);
        // With {1, false} a single idle frame has passed, so the touch on empty board leaves the
        // mode on; with {2, true} the second idle frame has passed and the same touch ends it. The
        // delay keeps the press that started the mode from ending it too.
        EXPECT_EQ(form->IsHummerState(), !leaves);
        Input().InjectUp(ScreenOf({0.f, 0.f, 0.f}));
        rig.Run(1);
        form->RefreshBtn();
    }
    // The tap on the hammer button itself enters the mode and never ends it.
    rig.Run(3);
    // The mode has to be off here, or the tap below could not show that it enters it.
    ASSERT_FALSE(form->IsHummerState());
    rig.Driver().Tap("GameForm/HammerUINode/Btn_Hammer", 3);
    EXPECT_TRUE(form->IsHummerState());
    EXPECT_TRUE(rig.Shown("GameForm/HammerUINode/Image_HammerChosenIcon"));
    EXPECT_TRUE(rig.Shown("GameForm/Text_Hint"));
    // Entering the mode costs nothing; the stock goes down when a fruit is actually removed.
    EXPECT_EQ(Weapons().hammerNum, 3);
}

TEST_F(GameFormTest, HammerRemovesTheLandedFruitUnderTheFingerAndWithdrawsItsGrowOffer) {
    // Exactly one, so that the successful hit empties the stock and the video badge must take the
    // place of the count.
    Weapons().hammerNum = 1;
    tavrik::FruitEntity* fruit = LandedFruit(4, 1.5f);
    ASSERT_NE(fruit, nullptr);
    ASSERT_TRUE(fruit->IsOnGround());
    // Saved now because the pointer must not be used once the hammer has removed the fruit.
    const int fruitId = fruit->Id();
    rig.board.App().Event().Fire<tavrik::UIChangeEventArgs>(
        nullptr, tavrik::UIChangeEvent::ShowGrow, fruitId);
    rig.Run(2);
    ASSERT_EQ(form->GrowFruit(), fruit);

    form->Hummer();
    // Three frames without a touch are more than the two the mode needs before a miss may end it.
    rig.Run(3);
    // The waiting fruit is no hammer target: the touch there finds nothing and ends the mode.
    tavrik::FruitEntity* waiting = rig.board.Level()->WaitingFruit();
    ASSERT_NE(waiting, nullptr);
    rig.Driver().TapAt(ScreenOf(waiting->GetNode()->WorldPosition()), 1);
    EXPECT_FALSE(form->IsHummerState());
    EXPECT_NE(rig.board.Fruit(waiting->Id()), nullptr);
    // A miss ends the mode but keeps the hammer, so the second attempt below still has one to use.
    EXPECT_EQ(Weapons().hammerNum, 1);

    form->Hummer();
    rig.Run(3);
    rig.Driver().TapAt(ScreenOf(fruit->GetNode()->WorldPosition()), 2);
    EXPECT_EQ(rig.board.Fruit(fruitId), nullptr);
    EXPECT_EQ(Weapons().hammerNum, 0);
    EXPECT_FALSE(form->IsHummerState());
    // The removed fruit was the one on offer, so the screen has to withdraw the offer itself;
    // otherwise the grow button would point at a fruit that no longer exists.
    EXPECT_EQ(events.Count(FruitEvent::CancelGrow), 1);
    EXPECT_FALSE(rig.Shown("GameForm/Btn_Grow"));
    // The count is gone and the video badge shows instead.
    EXPECT_FALSE(rig.Shown("GameForm/HammerUINode/Btn_Hammer/Text_HammerNum"));
    EXPECT_TRUE(rig.Shown("GameForm/HammerUINode/Btn_Hammer/Image_HammerADCion"));
}

TEST_F(GameFormTest, HammerVideoGivesTwoHammersWithoutEnteringTheMode) {
    Weapons().hammerNum = 0;
    form->OnBtnHummerClick();
    ASSERT_EQ(rig.platform.positions, std::vector<std::string>{"GameForm_OnBtnHummerClick"});
    ASSERT_TRUE(rig.platform.Answer(CallBackStatus::CALL_SUCCESS));
    rig.Run(2);
    EXPECT_EQ(Weapons().hammerNum, 2);
    EXPECT_FALSE(form->IsHummerState());
    EXPECT_EQ(rig.Driver().TextOf("GameForm/HammerUINode/Btn_Hammer/Text_HammerNum"), "2");
    EXPECT_EQ(events.wuDi, std::vector<bool>{true});
    // Just past the three seconds of invulnerability that follow a video.
    rig.board.RunSeconds(3.1f);
    EXPECT_EQ(events.wuDi, (std::vector<bool>{true, false}));
    // The next press enters the mode.
    form->OnBtnHummerClick();
    EXPECT_TRUE(form->IsHummerState());

    // A failed video: state 4, which on the platform route carries no "Times".
    Weapons().hammerNum = 0;
    // Leaves the mode by its own rule: three idle frames, then a tap on empty board. The press
    // after it then starts outside the mode with an empty stock, which is the case that asks for a
    // video.
    form->Hummer();
    form->RefreshBtn();
    rig.Run(3);
    rig.Driver().TapAt(ScreenOf({0.f, 0.f, 0.f}), 1);
    form->OnBtnHummerClick();
    ASSERT_TRUE(rig.platform.Answer(CallBackStatus::CALL_FALIED));
    EXPECT_EQ(Weapons().hammerNum, 0);
    const auto sent = rig.Analytics("VideoInfo12");
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(sent.back().value("State", ""), "4");
    EXPECT_FALSE(sent.back().contains("Times"));
    // The successful video logs 1, 2, 3, as the ladder's does, and the failed one closes with 4 in
    // place of 3; one further 1 falls between the two.
    EXPECT_EQ(rig.States("VideoInfo12"),
              (std::vector<std::string>{"1", "2", "3", "1", "1", "2", "4"}));
}

// --- Ladder and gravity ---------------------------------------------------------------------

TEST_F(GameFormTest, LadderWorksOncePerGameAndTheGravityButtonTakesItsPlace) {
    Weapons().riseRedLineNum = 1;
    fw::Node& gravityBtn = rig.Node("GameForm/GravityModelUINode/Btn_GravityMode");
    // Remembered before the ladder is used, because the gravity button is about to move and must
    // later return to exactly this position.
    const fw::Vec2 gravityHome = fw::RectTransform::Of(gravityBtn).AnchoredPosition();
    form->OnBtnRiseRedLineClick();
    rig.Run(2);
    EXPECT_EQ(events.rises, 1);
    EXPECT_EQ(Weapons().riseRedLineNum, 0);
    EXPECT_TRUE(events.wuDi.empty()) << "an item needs no invulnerability";
    EXPECT_TRUE(form->HasRiseRedLine());
    EXPECT_FALSE(rig.Shown("GameForm/RiseRedLineUINode"));

    // Used once: a second press asks for nothing and raises nothing.
    Weapons().riseRedLineNum = 5;
    // With five in stock it is the once-per-game rule, not a lack of ladders, that stops the
    // press; the empty request list shows that it does not turn to a video either.
    form->OnBtnRiseRedLineClick();
    rig.Run(2);
    EXPECT_EQ(events.rises, 1);
    EXPECT_TRUE(rig.platform.positions.empty());
    EXPECT_EQ(Weapons().riseRedLineNum, 5);

    // Gives the gravity button time to travel to the ladder's place.
    rig.board.RunSeconds(0.6f);
    const fw::Vec2 ladderPoint =
        tavrik::UiPlacement::CanvasPointOf(rig.Node("GameForm/RiseRedLineUINode/Btn_RiseRedLine"));
    // The two buttons have different parents, so their anchored positions cannot be compared; both
    // are brought into canvas coordinates first.
    const fw::Vec2 gravityPoint = tavrik::UiPlacement::CanvasPointOf(gravityBtn);
    EXPECT_NEAR(gravityPoint.x, ladderPoint.x, 0.5f);
    EXPECT_NEAR(gravityPoint.y, ladderPoint.y, 0.5f);

    // Closing the screen puts it back for the next game.
    rig.board.Fire(tavrik::GameState::LoseWithNoAd);
    rig.Run(2);
    EXPECT_FALSE(rig.IsOpen(UIFormId::GameForm));
    // Reads the node after the screen has closed, so this relies on the screen's nodes outliving
    // its closing. The position must be restored exactly, or the shift would carry over into the
    // next game.
    EXPECT_EQ(fw::RectTransform::Of(gravityBtn).AnchoredPosition(), gravityHome);
    EXPECT_TRUE(rig.board.Player().UserData().mNeedShowPropBtn);
}

TEST_F(GameFormTest, LadderByVideoSwitchesInvulnerabilityForThreeSeconds) {
    Weapons().riseRedLineNum = 0;
    form->OnBtnRiseRedLineClick();
    ASSERT_EQ(rig.platform.positions, std::vector<std::string>{"GameForm_OnBtnRiseRedLineClick"});
    // Asking for the video must not raise the line yet; that waits for the successful answer.
    EXPECT_EQ(events.rises, 0);
    rig.platform.Answer(CallBackStatus::CALL_SUCCESS);
    rig.Run(2);
    EXPECT_EQ(events.rises, 1);
    EXPECT_EQ(events.wuDi, std::vector<bool>{true});
    // Checks inside and just outside the period: at about 2.5 seconds it is still on, and 0.6
    // seconds later, at about 3.1, it has ended.
    rig.board.RunSeconds(2.5f);
    EXPECT_EQ(events.wuDi, std::vector<bool>{true});
    rig.board.RunSeconds(0.6f);
    EXPECT_EQ(events.wuDi, (std::vector<bool>{true, false}));
    EXPECT_EQ(rig.States("VideoInfo13"), (std::vector<std::string>{"1", "2", "3"}));
}

TEST_F(GameFormTest, GravityPropOpensTheGravityModeOnce) {
    Weapons().gravityModelNum = 1;
    form->OnBtnGravityModelClick();
    rig.Run(3);
    EXPECT_TRUE(rig.IsOpen(UIFormId::GravityModelForm));
    EXPECT_EQ(Weapons().gravityModelNum, 0);
    EXPECT_FALSE(rig.Shown("GameForm/GravityModelUINode"));
    // The stock is now 0, which in a fresh game would make this press ask for a video. That no
    // request is recorded shows that the once-per-game rule is tested first.
    form->OnBtnGravityModelClick();
    EXPECT_TRUE(rig.platform.positions.empty());
}

TEST_F(GameFormTest, PropsBelowTheirUnlockLevelAreHidden) {
    rig.board.Player().UserData().currentLevel = 2;  // hammer at 2, ladder at 3, shake at 4
    // The change of level shows through this call, and no frame is needed after it. At level 2 the
    // hammer's limit of 2 is just met while 3 and 4 are not; at level 1 the hammer goes as well.
    form->RefreshBtn();
    EXPECT_TRUE(rig.Shown("GameForm/HammerUINode"));
    EXPECT_FALSE(rig.Shown("GameForm/RiseRedLineUINode"));
    EXPECT_FALSE(rig.Shown("GameForm/GravityModelUINode"));
    rig.board.Player().UserData().currentLevel = 1;
    form->RefreshBtn();
    EXPECT_FALSE(rig.Shown("GameForm/HammerUINode"));
}

// --- Hints, pulses, grow, score -------------------------------------------------------------

TEST_F(GameFormTest, PointerHintsAndPulsesFollowTheBoardsWarnings) {
    // Without the level, nothing but the test writes the two warnings.
    rig.board.Entities().HideEntity(*rig.board.Level());
    rig.Run(2);
    // The two flags are separate: this one brings up the pointer hint, the next one makes the prop
    // buttons pulse.
    rig.Data().SetBool(DataNodeKey::ReachFinalWarningLine, true);
    rig.Data().SetBool(DataNodeKey::PlayBtnAnim, true);
    rig.Run(20);
    // One hint at a time: the ladder is pointed at while it is still unused, and the hammer takes
    // over once the ladder has been spent.
    EXPECT_TRUE(rig.Shown("GameForm/RiseRedLineUINode/Image_RiseRedLinePointIcon"));
    EXPECT_FALSE(rig.Shown("GameForm/HammerUINode/Image_HammerPointIcon"));
    fw::Node& hammer = rig.Node("GameForm/HammerUINode/Btn_Hammer");
    EXPECT_GT(hammer.LocalScale().x, 1.f);

    Weapons().riseRedLineNum = 1;
    form->OnBtnRiseRedLineClick();
    rig.Run(2);
    EXPECT_TRUE(rig.Shown("GameForm/HammerUINode/Image_HammerPointIcon"));

    rig.Data().SetBool(DataNodeKey::ReachFinalWarningLine, false);
    rig.Data().SetBool(DataNodeKey::PlayBtnAnim, false);
    rig.Run(2);
    EXPECT_FALSE(rig.Shown("GameForm/HammerUINode/Image_HammerPointIcon"));
    // Stopping must put the scale back to exactly 1, wherever in the pulse it was. The 30 frames
    // after this show that no leftover animation goes on changing it.
    EXPECT_EQ(hammer.LocalScale(), (fw::Vec2{1.f, 1.f}));
    rig.Run(30);
    EXPECT_EQ(hammer.LocalScale(), (fw::Vec2{1.f, 1.f}));
}

TEST_F(GameFormTest, GrowButtonSitsOnItsFruitAndOpensTheOffer) {
    tavrik::FruitEntity* fruit = LandedFruit(5, -1.5f);
    ASSERT_NE(fruit, nullptr);
    rig.board.App().Event().Fire<tavrik::UIChangeEventArgs>(
        nullptr, tavrik::UIChangeEvent::ShowGrow, fruit->Id());
    rig.Run(20);
    fw::Node& button = rig.Node("GameForm/Btn_Grow");
    ASSERT_TRUE(button.ActiveInHierarchy());
    const fw::Vec2 at = tavrik::UiPlacement::CanvasPointOf(button);
    // The fruit lives in world space and the button on the canvas, so the fruit's position is
    // converted before the two are compared.
    const fw::Vec2 want = *tavrik::UiPlacement::WorldToCanvas(fruit->GetNode()->WorldPosition());
    EXPECT_NEAR(at.x, want.x, 0.5f);
    EXPECT_NEAR(at.y, want.y, 0.5f);
    EXPECT_EQ(button.LocalScale(), (fw::Vec2{1.f, 1.f}));

    rig.Driver().Tap("GameForm/Btn_Grow", 3);
    auto* grow = rig.Form<tavrik::GrowFruitForm>(UIFormId::GrowFruitForm);
    ASSERT_NE(grow, nullptr);
    // The offer receives the kind of the fruit, here the 5 passed to LandedFruit, and not its
    // entity id.
    EXPECT_EQ(grow->Value(), 5);
    EXPECT_FALSE(button.ActiveInHierarchy());

    // The fruit leaves the board (merged or hammered) while the video plays: the offer is
    // withdrawn and the late success grows nothing.
    for (const bool hammered : {true, false}) {
        SCOPED_TRACE(hammered ? "hammered" : "merged");
        rig.Open<tavrik::GrowFruitForm>(UIFormId::GrowFruitForm, std::any(5));
        grow = rig.Form<tavrik::GrowFruitForm>(UIFormId::GrowFruitForm);
        ASSERT_NE(grow, nullptr);
        // Leaves a video request waiting, so that the fruit can disappear between the request and
        // its answer.
        grow->OnBtnADClick();
        if (hammered) {
            rig.board.Fire(FruitEvent::CancelGrow);  // the hammer's withdrawal
        } else {
            rig.board.App().Event().Fire<tavrik::UIChangeEventArgs>(
                nullptr, tavrik::UIChangeEvent::HideGrow);  // the board's, after a merge
        }
        rig.Run(2);
        EXPECT_FALSE(rig.IsOpen(UIFormId::GrowFruitForm));
        // The answer arrives after the form has closed. The callback still runs and has to notice
        // that its offer no longer stands.
        rig.platform.Answer(CallBackStatus::CALL_SUCCESS);
        rig.Run(2);
        EXPECT_EQ(events.Count(FruitEvent::Grow), 0);
    }
}

TEST_F(GameFormTest, ScoreAddsUp) {
    for (int points : {3, 11, 100}) {
        rig.board.App().Event().Fire<tavrik::AddScoreEventArgs>(nullptr, points);
    }
    // The three events wait for the next frame and are handled together there: 3 + 11 + 100 = 114.
    rig.Run(1);
    EXPECT_EQ(form->Score(), 114);
    EXPECT_EQ(rig.Driver().TextOf("GameForm/ScoreBoard/Text_Score"), "114");
}

// --- End of a game --------------------------------------------------------------------------

TEST_F(GameFormTest, FirstLossOffersARevivalAndTheSecondShowsTheResult) {
    rig.board.App().Event().Fire<tavrik::AddScoreEventArgs>(nullptr, 42);
    // Fired in the same frame as the 42 points, so the loss data has to include points that were
    // still on their way when the loss was announced.
    rig.board.Fire(tavrik::GameState::OpenReborn);
    rig.Run(3);
    EXPECT_FALSE(rig.Data().GetBool(DataNodeKey::CanMove));
    auto* reborn = rig.Form<tavrik::RebornForm>(UIFormId::RebornForm);
    ASSERT_NE(reborn, nullptr);
    ASSERT_TRUE(reborn->GetLoseData().has_value());
    EXPECT_EQ(reborn->GetLoseData()->Score, 42);
    // Set as soon as the revival is offered, not when it is accepted, so a game gets one offer
    // whatever the player does with it.
    EXPECT_TRUE(form->IsHasReborn());

    reborn->OnBtnRebornClick();
    rig.platform.Answer(CallBackStatus::CALL_SUCCESS);
    rig.Run(3);
    EXPECT_FALSE(rig.IsOpen(UIFormId::RebornForm));
    EXPECT_TRUE(rig.Data().GetBool(DataNodeKey::CanMove));

    rig.board.Fire(tavrik::GameState::OpenReborn);
    rig.Run(3);
    // The second loss skips the offer and goes straight to the result, with the 42 points carried
    // over the revival.
    EXPECT_FALSE(rig.IsOpen(UIFormId::RebornForm));
    auto* result = rig.Form<tavrik::LoseForm>(UIFormId::LoseForm);
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(result->GetLoseData()->Score, 42);
}

TEST_F(GameFormTest, NothingScoresFromTheLossUntilARevive) {
    rig.board.App().Event().Fire<tavrik::AddScoreEventArgs>(nullptr, 42);
    // Two fruits of a kind meet just after the loss is decided: the merge must not score.
    tavrik::FruitEntity* lower = LandedFruit(3, 0.f);
    ASSERT_NE(lower, nullptr);
    // Read from the screen and not assumed to be 42, since more points may have come in while the
    // fruit settled.
    const int atLoss = form->Score();
    ASSERT_GE(atLoss, 42);
    // Starts right above the first fruit and of the same kind, so it is still falling when the
    // loss is fired and the two merge afterwards.
    const int upper = rig.board.ShowFruit(3, tavrik::FruitCreateType::Merge, {0.f, -2.4f, 0.f});
    rig.board.Fire(tavrik::GameState::OpenReborn);
    rig.board.RunSeconds(2.f);
    // Without a merge the score checks below would pass for no reason, so this has to hold first.
    ASSERT_EQ(rig.board.Fruit(upper), nullptr) << "the two fruits merged";
    auto* reborn = rig.Form<tavrik::RebornForm>(UIFormId::RebornForm);
    ASSERT_NE(reborn, nullptr);
    EXPECT_EQ(reborn->GetLoseData()->Score, atLoss);
    EXPECT_EQ(form->Score(), atLoss);
    EXPECT_EQ(rig.Driver().TextOf("GameForm/ScoreBoard/Text_Score"), std::to_string(atLoss));

    // Revived: play and scoring go on.
    reborn->OnBtnRebornClick();
    rig.platform.Answer(CallBackStatus::CALL_SUCCESS);
    rig.Run(3);
    rig.board.App().Event().Fire<tavrik::AddScoreEventArgs>(nullptr, 5);
    rig.Run(1);
    const int atEnd = atLoss + 5;
    EXPECT_EQ(form->Score(), atEnd);

    // The second loss: what the result shows, what is stored and what the board shows agree.
    rig.board.Player().UserData().bestScore = 0;
    rig.board.Fire(tavrik::GameState::OpenReborn);
    rig.Run(2);
    // Points that arrive after the loss must be ignored. With 42 at the first loss the end score
    // is 47, and these 100 must not turn it into 147.
    rig.board.App().Event().Fire<tavrik::AddScoreEventArgs>(nullptr, 100);
    rig.Run(2);
    auto* result = rig.Form<tavrik::LoseForm>(UIFormId::LoseForm);
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(result->GetLoseData()->Score, atEnd);
    EXPECT_EQ(form->Score(), atEnd);
    EXPECT_EQ(rig.Driver().TextOf("GameForm/ScoreBoard/Text_Score"), std::to_string(atEnd));
    // The best score was set to 0 just before, so this value can have been stored by this loss
    // alone.
    EXPECT_EQ(rig.board.Player().UserData().bestScore, atEnd);
}

TEST_F(GameFormTest, EachGameStartsClean) {
    // Taken after the fixture has started its game, so the game opened below has to add exactly
    // one.
    const int gamesBefore = rig.board.Player().UserData().historyGameTimes;
    // Leaves hammer mode on and points scored, so that the next opening has something to clear.
    form->Hummer();
    rig.board.App().Event().Fire<tavrik::AddScoreEventArgs>(nullptr, 9);
    rig.board.Fire(tavrik::GameState::BackToMain);
    rig.Run(3);
    EXPECT_FALSE(rig.IsOpen(UIFormId::GameForm));
    EXPECT_FALSE(rig.IsOpen(UIFormId::ForeknowForm));
    EXPECT_FALSE(rig.IsOpen(UIFormId::SettingForm));

    GameForm* next = rig.Open<GameForm>(UIFormId::GameForm);
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(next->Score(), 0);
    EXPECT_FALSE(next->IsHummerState());
    EXPECT_FALSE(next->IsHasReborn());
    EXPECT_EQ(rig.board.Player().UserData().historyGameTimes, gamesBefore + 1);
    // The maximum starts at 1 and the minimum at 10, crossed over, which is the state before any
    // fruit has been counted.
    EXPECT_EQ(rig.board.Player().MaxFruitID(), 1);
    EXPECT_EQ(rig.board.Player().MinFruitID(), 10);
    const auto begun = rig.Analytics("AdventureBegin");
    ASSERT_FALSE(begun.empty());
    // The log stores its values as text, hence the conversion: after 1 earlier game the event
    // carries "2".
    EXPECT_EQ(begun.back().value("Times", ""), std::to_string(gamesBefore + 1));
    EXPECT_EQ(begun.back().value("Type", ""), "1");
}

}  // namespace
