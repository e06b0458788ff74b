/*
 * Plays the fruit board through a BoardRig and checks how a level feeds fruits, swaps and grows
 * them, raises its red line, clears fruits on a revive and starts over when its instance is
 * reused. Apart from the weighted draw, which is called directly on a small table, the tests show
 * a level, fire events at it and run frames before they check the outcome. Results come from the
 * level's getters, the data nodes and the events the rig has recorded. Placed fruits are kept by
 * id and looked up again, because a fruit can vanish while frames run.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <any>
#include <vector>

#include "BoardTestSupport.h"
#include "framework/physics/BoxCollider2D.h"
#include "framework/physics/Rigidbody2D.h"
#include "framework/render/SpriteRenderer.h"
#include "game/board/FinalWarningLine.h"
#include "game/board/RedLine.h"
#include "game/board/RedLineEventArgs.h"
#include "game/config/GMFruitInfo.h"

namespace {

using boardtest::BoardRig;
using tavrik::FruitCreateType;
using tavrik::LevelEntity;

// Runs frames until the level's waiting fruit has grown in.
tavrik::FruitEntity* AwaitWaitingFruit(BoardRig& rig, LevelEntity& level) {
    // The check comes before the frame, so a fruit that has already grown in is returned without
    // moving the board on. The bound turns a fruit that never comes into a null result instead of
    // an endless loop; callers assert on it.
    for (int i = 0; i < 240; ++i) {
        tavrik::FruitEntity* waiting = level.WaitingFruit();
        if (waiting != nullptr && waiting->IsCompleteScale()) {
            return waiting;
        }
        rig.Run(1);
    }
    return nullptr;
}

// Plays eight drops and follows the supply: the first five kinds come from the configured list,
// the other three from the table weights. It also checks the preview events sent at the start and
// after the ninth fruit is made.
TEST(LevelFruits, TheOpeningListGivesTheFirstFiveThenWeightedDraws) {
    BoardRig rig;
    // The list has to be in the config before ShowLevel, since the first fruit and its preview are
    // already taken from it when the level appears.
    rig.Config().MergeWatermelonInitFiveFruitList = "1|2|3|1|2";
    LevelEntity* level = rig.ShowLevel();
    ASSERT_NE(level, nullptr);
    ASSERT_FALSE(rig.foreknows.empty());
    EXPECT_EQ(rig.foreknows[0].first, 3);
    ASSERT_EQ(rig.foreknows[0].second.size(), 3u);
    EXPECT_EQ(std::any_cast<int>(rig.foreknows[0].second[0]), 1);
    EXPECT_EQ(std::any_cast<int>(rig.foreknows[0].second[1]), 2) << "the preview shows 2";
    EXPECT_TRUE(std::any_cast<bool>(rig.foreknows[0].second[2]));

    std::vector<int> dropped;
    // With the opening list 1, 2, 3, 1, 2 these positions steer equal kinds well apart: the 1s go
    // to -2.4 and 1.2, the 2s to -1.2 and 2.4.
    const float xs[] = {-2.4f, -1.2f, 0.f, 1.2f, 2.4f, -1.8f, 1.8f, 0.6f};
    for (float x : xs) {
        tavrik::FruitEntity* waiting = AwaitWaitingFruit(rig, *level);
        ASSERT_NE(waiting, nullptr);
        // The kind is noted before the drop, while the pointer still means the waiting fruit.
        dropped.push_back(waiting->Value());
        rig.SteerAndDrop(x);
    }
    EXPECT_EQ(std::vector<int>(dropped.begin(), dropped.begin() + 5),
              (std::vector<int>{1, 2, 3, 1, 2}));
    for (std::size_t i = 5; i < dropped.size(); ++i) {
        // Drawn from the kinds with a weight: the first five of the table.
        EXPECT_GE(dropped[i], 1);
        EXPECT_LE(dropped[i], 5);
    }
    // The eighth fruit has just been dropped and the ninth is only scheduled, so the count stays
    // at 8 until the timer has run for FruitCreateTime. The extra 0.1 s below carries the run past
    // that moment.
    EXPECT_EQ(level->CreatNum(), 8);
    EXPECT_TRUE(level->HasCreateTimer());
    rig.RunSeconds(rig.Config().FruitCreateTime + 0.1f);
    EXPECT_EQ(level->CreatNum(), 9);
    // After each new fruit: fly the preview to the birth point, the two kinds, fade back in.
    const auto& last = rig.foreknows;
    ASSERT_GE(last.size(), 4u);
    // The newest three records are read from the back, as the number of earlier ones depends on
    // how many fruits have been made. In order they must be 2, 3, 1.
    EXPECT_EQ(last[last.size() - 3].first, 2);
    EXPECT_EQ(last[last.size() - 2].first, 3);
    EXPECT_FALSE(std::any_cast<bool>(last[last.size() - 2].second[2]));
    EXPECT_EQ(last.back().first, 1);
    EXPECT_FALSE(std::any_cast<bool>(last.back().second[0]));
}

// Pins the boundaries of the draw. The weights add up to 0.25, 0.5 and 1, and the first row whose
// running sum is at least r wins: 0.25 still gives id 1, 0.2501 gives id 2, and 1.01 lies beyond
// the last sum and gives no id. An empty table gives none either.
TEST(LevelFruits, WeightedDrawTakesTheFirstRowTheDrawReaches) {
    std::vector<tavrik::GMFruitInfo> rows(3);
    // These weights and their sums are exact in binary floating point, so the cases that sit right
    // on a boundary don't depend on rounding.
    const float weights[] = {0.25f, 0.25f, 0.5f};
    for (int i = 0; i < 3; ++i) {
        rows[static_cast<std::size_t>(i)].FromJson({{"Id", i + 1}, {"Probability", weights[i]}});
    }
    // The table holds pointers into rows, so rows must not grow or move after this point.
    const std::vector<const tavrik::GMFruitInfo*> table = {&rows[0], &rows[1], &rows[2]};
    struct Case {
        float r;
        std::optional<int> id;
    };
    const Case cases[] = {{0.f, 1},   {0.25f, 1}, {0.2501f, 2},         {0.5f, 2},
                          {0.75f, 3}, {1.f, 3},   {1.01f, std::nullopt}};
    for (const Case& c : cases) {
        EXPECT_EQ(LevelEntity::WeightedDraw(table, c.r), c.id) << "r = " << c.r;
    }
    EXPECT_EQ(LevelEntity::WeightedDraw({}, 0.5f), std::nullopt);
}

// One drop moves the queue on by one: from 1 with 2 to follow, to 2 with 3 to follow. If the
// second event were taken as well, the current kind would be 3, or two fruits would be made when
// the time is up.
TEST(LevelFruits, ASecondCompleteDropWhileTheNextFruitIsPendingChangesNothing) {
    BoardRig rig;
    rig.Config().MergeWatermelonInitFiveFruitList = "1|2|3|4|5";
    LevelEntity* level = rig.ShowLevel();
    // The event is fired directly, without steering a fruit, so that two of them arrive before any
    // frame runs.
    rig.Fire(tavrik::FruitEvent::CompleteDrop);
    rig.Fire(tavrik::FruitEvent::CompleteDrop);
    rig.Run(1);
    EXPECT_TRUE(level->HasCreateTimer());
    EXPECT_EQ(level->CurrentRandomId(), 2);
    EXPECT_EQ(level->NextRandomId(), 3);
    rig.RunSeconds(rig.Config().FruitCreateTime + 0.1f);
    EXPECT_EQ(level->CreatNum(), 2);
    EXPECT_EQ(rig.FruitsOfKind(2).size(), 1u);
    EXPECT_TRUE(rig.FruitsOfKind(3).empty());
}

// Three changes are requested with two allowed. They ask for the kinds 4, 5 and 6 in turn, so a
// waiting 5 at the end shows that the second was carried out and the third was not.
TEST(LevelFruits, TheFruitBagChangesTheWaitingFruitAFixedNumberOfTimes) {
    BoardRig rig;
    rig.Config().ChangeFruitTimes = 2;
    LevelEntity* level = rig.ShowLevel();
    rig.Data().SetInt(tavrik::DataNodeKey::ChangeFruitID, 4);
    for (int i = 0; i < 3; ++i) {
        // Each request waits until the current fruit has grown in, which leaves the used-up count
        // as the reason for the refusal.
        ASSERT_NE(AwaitWaitingFruit(rig, *level), nullptr);
        rig.Data().SetInt(tavrik::DataNodeKey::ChangeFruitID, 4 + i);
        rig.Fire(tavrik::FruitEvent::ChangeFruit);
        rig.Run(3);
    }
    ASSERT_NE(level->WaitingFruit(), nullptr);
    EXPECT_EQ(level->WaitingFruit()->Value(), 5) << "the third change was refused";
    EXPECT_EQ(level->CurrentChangeFruitTimes(), 2);
    const auto hides = std::count_if(rig.uiChanges.begin(), rig.uiChanges.end(), [](auto& c) {
        return c.first == tavrik::UIChangeEvent::HideFruitBag;
    });
    // The bag is hidden a single time, even though a further request comes after the limit is
    // reached.
    EXPECT_EQ(hides, 1);
}

// An offer to grow is only a reference to a fruit on the board, and that fruit can go before the
// player accepts. Accepting must then leave both the board and the use counter as they were.
TEST(LevelGrow, AnOfferWhoseFruitIsGoneGrowsNothingAndCostsNoUse) {
    BoardRig rig;
    rig.Config().GrowProbability = 100;
    rig.Config().GrowUnlockLevel = 0;
    rig.Config().GrowTimes = 2;
    rig.Config().GrowMinLevel = 1;
    rig.Config().GrowMaxLevel = 8;
    LevelEntity* level = rig.ShowLevel();
    // A 4 resting on a 5 can grow; a fruit held in the warning zone makes the board ask.
    rig.ShowFruit(5, FruitCreateType::Merge, {0.f, -3.6f});
    const int four = rig.ShowFruit(4, FruitCreateType::Merge, {0.f, -2.f});
    // The collider's offset is relative to the level node, so the node's height is added to get a
    // world height for the held fruit.
    const float zoneY = level->GetNode()->WorldPosition().y + level->WarningZone()->Offset().y;
    const int held = rig.ShowFruit(9, FruitCreateType::Merge, {2.f, zoneY});
    rig.Run(1);
    // The fruit is stopped after its first frame. Without gravity and speed it hangs in the zone
    // at x = 2, clear of the stack at x = 0.
    rig.Fruit(held)->GetRigidbody()->SetGravityScale(0.f);
    rig.Fruit(held)->GetRigidbody()->SetVelocity({0.f, 0.f});
    rig.RunSeconds(1.5f);
    rig.Fire(tavrik::FruitEvent::JudgeGrow);
    rig.Run(2);
    ASSERT_NE(level->CurrentGrowFruit(), nullptr);
    // The rest of the test removes this very fruit, so it would prove nothing if the offer had
    // picked another one.
    ASSERT_EQ(level->CurrentGrowFruit()->Id(), four);

    // The offered fruit is hammered while the video plays; the video then succeeds.
    rig.Fruit(four)->RemoveThisFruit();
    rig.Run(2);
    rig.Fire(tavrik::FruitEvent::Grow);
    rig.Run(2);
    EXPECT_EQ(level->CurrentGrowFruitTimes(), 0);
    // The 5 counted here is the one placed under the 4 at the start.
    EXPECT_EQ(rig.FruitsOfKind(5).size(), 1u) << "nothing grew";
}

// Follows one raise from start to finish: the flags while it is under way, the removal of the
// fruit at the final line, then the resting places of the red line, the final line and the warning
// zone. The starting heights are stored first because the later checks are relative to them.
TEST(LevelLadder, RaisesTheLineOnceAndClearsTheFruitsAtTheFinalLine) {
    BoardRig rig;
    LevelEntity* level = rig.ShowLevel();
    tavrik::RedLine* line = level->GetRedLine();
    fw::Node* finalLine = level->GetFinalWarningLine()->GetNode();
    const float lineY = line->GetNode()->WorldPosition().y;
    const float finalY = finalLine->WorldPosition().y;
    const float zoneY = level->WarningZone()->Offset().y;
    EXPECT_FLOAT_EQ(lineY, rig.Config().RedLineInitHeight);

    // A landed fruit held at the final line (its gravity switched off for the test).
    const int stuck = rig.ShowFruit(7, FruitCreateType::Merge, {1.f, finalY + 0.45f});
    rig.Run(1);
    rig.Fruit(stuck)->GetRigidbody()->SetGravityScale(0.f);
    rig.Fruit(stuck)->GetRigidbody()->SetVelocity({0.f, 0.f});
    rig.RunSeconds(0.5f);
    EXPECT_TRUE(rig.Data().GetBool(tavrik::DataNodeKey::ReachFinalWarningLine));

    const float rise = rig.Config().RedLineRiseHeight;
    // Two requests are sent but only one raise may happen. A second one would put the line at
    // lineY + 2 * rise, which the height check after the animation would catch.
    for (int i = 0; i < 2; ++i) {
        rig.App().Event().Fire<tavrik::RedLineEventArgs>(nullptr, tavrik::RedLineEvent::Rise);
        rig.Run(2);
    }
    EXPECT_FALSE(level->CanRiseRedLine());
    EXPECT_TRUE(level->IsRiseRedLine());
    EXPECT_TRUE(line->IsAnimationShowing());
    // The height doubles as a time: a raise moving at one unit per second is over after that many
    // seconds, and 0.1 s is added as a margin.
    rig.RunSeconds(rise + 0.1f);
    EXPECT_FALSE(level->IsRiseRedLine());
    EXPECT_EQ(rig.Fruit(stuck), nullptr) << "the fruit at the final line was removed";
    rig.RunSeconds(6.f);  // the whole break-and-reassemble animation
    EXPECT_FALSE(line->IsAnimationShowing());
    EXPECT_NEAR(line->GetNode()->WorldPosition().y, lineY + rise, 1e-4f);
    // The final line rises by 0.9 of the raise, but never over the tops of the container's walls.
    const fw::Node* rim = level->GetNode()->Find("Container/Rim");
    ASSERT_NE(rim, nullptr);
    const float rimY = rim->WorldPosition().y;
    // The lower of two heights wins. For example, with the final line at 3, a raise of 1 and the
    // rim at 3.5, it ends at min(3.9, 3.4) = 3.4, which is 0.1 below the rim.
    EXPECT_NEAR(finalLine->WorldPosition().y, std::min(finalY + 0.9f * rise, rimY - 0.1f), 1e-4f);
    EXPECT_LT(finalLine->WorldPosition().y, rimY);
    // The zone moves by three quarters of the raise, so a raise of 1 adds 0.75 to its offset.
    EXPECT_NEAR(level->WarningZone()->Offset().y, zoneY + 0.75f * rise, 1e-4f);
    // The animation takes the line apart, so each segment must be back at its own height and fully
    // opaque afterwards.
    for (fw::SpriteRenderer* segment : line->LineSegments()) {
        EXPECT_NEAR(segment->GetNode()->LocalPosition().y, 0.f, 1e-4f);
        EXPECT_FLOAT_EQ(segment->GetAlpha(), 1.f);
    }
}

// Fruits resting in a row on the floor, equal kinds apart so nothing merges.
std::vector<int> RowOfFruits(BoardRig& rig, const std::vector<int>& kinds) {
    std::vector<int> ids;
    // The row spans -2.8 to 2.8 and each fruit sits in the middle of an equal slot. Eight kinds
    // give a step of 0.7 and centres from -2.45 to 2.45; a single kind lands at 0.
    const float step = 5.6f / static_cast<float>(kinds.size());
    for (std::size_t i = 0; i < kinds.size(); ++i) {
        ids.push_back(rig.ShowFruit(kinds[i], FruitCreateType::Merge,
                                    {-2.8f + step * (static_cast<float>(i) + 0.5f), -3.6f}));
    }
    rig.RunSeconds(1.5f);
    return ids;
}

// Counts by id: a removed fruit looks up as null, so no pointer to it has to be kept.
int Alive(BoardRig& rig, const std::vector<int>& ids) {
    return static_cast<int>(
        std::count_if(ids.begin(), ids.end(), [&](int id) { return rig.Fruit(id) != nullptr; }));
}

// With three candidates, a revive takes them all, but spaced out over time. The check after two
// frames sees just one gone, and the others follow at FruitRemoveTime intervals.
TEST(LevelRevive, FewCandidatesAreAllRemovedOneAfterTheOther) {
    BoardRig rig;
    LevelEntity* level = rig.ShowLevel();
    const std::vector<int> ids = RowOfFruits(rig, {1, 3, 5});
    const std::vector<int> big = RowOfFruits(rig, {7});  // above the level cap: kept
    ASSERT_EQ(Alive(rig, ids), 3);
    tavrik::FruitEntity* waiting = level->WaitingFruit();
    ASSERT_NE(waiting, nullptr);

    rig.Fire(tavrik::GameState::Reborn);
    rig.Run(2);
    EXPECT_EQ(Alive(rig, ids), 2) << "the first goes at once";
    // The last one is hammered before its turn comes; its removal must skip it.
    rig.Fruit(ids[2])->RemoveThisFruit();
    rig.RunSeconds(3.f * rig.Config().FruitRemoveTime);
    EXPECT_EQ(Alive(rig, ids), 0);
    EXPECT_EQ(Alive(rig, big), 1);
    EXPECT_EQ(level->WaitingFruit(), waiting) << "the waiting fruit is not on the ground";
}

TEST(LevelRevive, ManyCandidatesLoseTheConfiguredNumberAtRandom) {
    BoardRig rig;
    rig.ShowLevel();
    // The expected result depends on this setting: 8 candidates less 5 leaves 3. The assertion
    // stops the test here if the default changes.
    ASSERT_EQ(rig.Config().RebornRemoveFruitNum, 5);
    const std::vector<int> ids = RowOfFruits(rig, {1, 2, 3, 4, 5, 1, 2, 3});
    ASSERT_EQ(Alive(rig, ids), 8);
    rig.Fire(tavrik::GameState::Reborn);
    // Ten intervals are more than five removals need, so a sixth removal would show up too.
    rig.RunSeconds(10.f * rig.Config().FruitRemoveTime);
    EXPECT_EQ(Alive(rig, ids), 3);
}

}  // namespace

// The shell hides the board and shows a new level for every game; the pooled instance must not
// carry anything over: not the raised line, not a pending fruit, not the fruit list.
TEST(LevelReuse, ANewGameOnTheSameInstanceStartsClean) {
    BoardRig rig;
    LevelEntity* level = rig.ShowLevel();
    fw::Node* finalLine = level->GetFinalWarningLine()->GetNode();
    const float finalY = finalLine->WorldPosition().y;
    const float zoneY = level->WarningZone()->Offset().y;
    // Leaves the first game in the middle of things: a raise is being animated and the next fruit
    // is on its timer. The two assertions below make sure both are still under way when the level
    // is hidden.
    rig.App().Event().Fire<tavrik::RedLineEventArgs>(nullptr, tavrik::RedLineEvent::Rise);
    rig.Fire(tavrik::FruitEvent::CompleteDrop);
    rig.RunSeconds(0.3f);
    ASSERT_TRUE(level->HasCreateTimer());
    ASSERT_TRUE(level->GetRedLine()->IsAnimationShowing());

    rig.Entities().HideAllLoadedEntities();
    rig.Run(2);
    LevelEntity* again = rig.ShowLevel();
    ASSERT_EQ(again, level) << "the pooled instance is reused";
    // Waits longer than the create time, so a timer left over from the first game would have made
    // a second fruit by now.
    rig.RunSeconds(rig.Config().FruitCreateTime + 2.f);
    EXPECT_EQ(again->CreatNum(), 1);
    EXPECT_EQ(rig.AllFruits().size(), 1u) << "only the new game's first fruit";
    EXPECT_EQ(again->Fruits().size(), 1u);
    EXPECT_TRUE(again->CanRiseRedLine());
    EXPECT_FALSE(again->GetRedLine()->IsAnimationShowing());
    EXPECT_FLOAT_EQ(again->GetRedLine()->GetNode()->WorldPosition().y,
                    rig.Config().RedLineInitHeight);
    // The node fetched in the first game can still be used, since the assertion above has shown
    // that it is the same instance.
    EXPECT_FLOAT_EQ(finalLine->WorldPosition().y, finalY);
    EXPECT_FLOAT_EQ(again->WarningZone()->Offset().y, zoneY);
    for (fw::SpriteRenderer* segment : again->GetRedLine()->LineSegments()) {
        EXPECT_FALSE(segment->GetNode()->Parent()->ActiveSelf());
    }
}
