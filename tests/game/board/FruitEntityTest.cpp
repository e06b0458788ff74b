/*
 * Plays small scenes on a simulated board to check how fruits merge and how the waiting fruit
 * follows the finger and drops. The merge tests place fruits of one kind close together, run the
 * physics for a while and then look at which kinds remain, where they are and what was scored. The
 * waiting-fruit tests steer through shared data nodes and fire drop events. Positions are compared
 * with tolerances, because the fruits move under physics.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "BoardTestSupport.h"
#include "framework/physics/Collider2D.h"
#include "framework/physics/Rigidbody2D.h"

namespace {

using boardtest::BoardRig;
using boardtest::LogCapture;
using tavrik::FruitCreateType;

float X(const tavrik::FruitEntity* f) {
    return f->GetNode()->WorldPosition().x;
}

TEST(FruitMerge, EqualFruitsAtOneHeightMergeOntoTheLeftOne) {
    BoardRig rig;
    rig.ShowLevel();
    // Both start at the same height, so neither is the upper one and the tie is settled by x: the
    // right fruit moves to the left one.
    rig.ShowFruit(3, FruitCreateType::Merge, {-0.3f, -3.9f});
    rig.ShowFruit(3, FruitCreateType::Merge, {0.3f, -3.9f});
    rig.RunSeconds(1.5f);
    EXPECT_TRUE(rig.FruitsOfKind(3).empty());
    const auto made = rig.FruitsOfKind(4);
    ASSERT_EQ(made.size(), 1u);
    EXPECT_LT(X(made[0]), -0.15f) << "the new fruit appears where the left one stood";
    EXPECT_EQ(made[0]->GetFruitEntityData()->ComboNum, 1);
    // Every merged fruit scores when it appears: the two made for the test, then the new one.
    EXPECT_EQ(rig.scores, (std::vector<int>{3, 3, 4}));
}

TEST(FruitMerge, TheUpperFruitSlidesOntoTheLowerOne) {
    BoardRig rig;
    rig.ShowLevel();
    rig.ShowFruit(2, FruitCreateType::Merge, {-1.f, -4.0f});
    // The first fruit gets a second to settle, so the one shown next, higher up, is clearly the
    // one that has to move. The result must lie near x = -1, where the lower fruit rested.
    rig.RunSeconds(1.f);
    rig.ShowFruit(2, FruitCreateType::Merge, {-0.8f, -1.5f});
    rig.RunSeconds(2.f);
    const auto made = rig.FruitsOfKind(3);
    ASSERT_EQ(made.size(), 1u);
    EXPECT_NEAR(X(made[0]), -1.f, 0.12f);
}

TEST(FruitMerge, AFruitAtRestMergesWithOneThatLandsOnItWhileStillGrowingIn) {
    // The resting fruit, grown in and idle from frame to frame, takes a merge move that waits
    // for the newcomer's grow-in.
    BoardRig rig;
    rig.ShowLevel();
    rig.ShowFruit(2, FruitCreateType::Merge, {0.f, -3.9f, 0.f});
    rig.RunSeconds(1.5f);
    rig.ShowFruit(2, FruitCreateType::Merge, {0.f, -3.4f, 0.f});
    rig.RunSeconds(2.f);
    EXPECT_TRUE(rig.FruitsOfKind(2).empty());
    EXPECT_EQ(rig.FruitsOfKind(3).size(), 1u);
}

TEST(FruitMerge, TheLastKindOfEachModeNeverMerges) {
    for (tavrik::MergeMode mode :
         {tavrik::MergeMode::MergeWatermelon, tavrik::MergeMode::MergeSesame}) {
        const bool sesame = mode == tavrik::MergeMode::MergeSesame;
        SCOPED_TRACE(sesame ? "sesame" : "watermelon");
        BoardRig rig;
        rig.Player().SetCurrentMergeMode(mode);
        rig.ShowLevel();
        const int last = sesame ? 111 : 11;
        // The last fruits of the two modes differ greatly in size, so the distance between the
        // centres does too: 0.4 for the small sesame fruit and 2 for the watermelon.
        const float gap = sesame ? 0.4f : 2.f;
        LogCapture warnings;
        rig.ShowFruit(last, FruitCreateType::Merge, {-gap / 2, -3.f});
        rig.ShowFruit(last, FruitCreateType::Merge, {gap / 2, -3.f});
        rig.RunSeconds(2.f);
        EXPECT_EQ(rig.FruitsOfKind(last).size(), 2u);
        // A merge past the last kind would ask the table for a fruit such as 12 or 112 and log
        // this warning.
        EXPECT_EQ(warnings.Count("Can not load entity id"), 0);
        EXPECT_TRUE(rig.FruitsOfKind(last)[0]->IsMerge()) << "both stay marked as merging";
    }
}

TEST(FruitMerge, CombosOfTwoAndFourMakeFiveAndItsAchievementFollows) {
    BoardRig rig;
    rig.ShowLevel();
    ASSERT_FALSE(rig.Player().UserData().hasComboFive);
    // The last argument is the combo count the fruit starts with, so the test needs no chain of
    // earlier merges to reach 2 and 4.
    rig.ShowFruit(2, FruitCreateType::Merge, {-0.25f, -4.f}, 2);
    rig.ShowFruit(2, FruitCreateType::Merge, {0.25f, -4.f}, 4);
    tavrik::FruitEntity* made = nullptr;
    // Frames run one at a time to catch the new fruit as soon as it appears, before the
    // half-second delay of the achievement can pass. The limit of 120 frames ends the loop if no
    // merge happens.
    for (int i = 0; i < 120 && made == nullptr; ++i) {
        rig.Run(1);
        const auto kind3 = rig.FruitsOfKind(3);
        made = kind3.empty() ? nullptr : kind3[0];
    }
    ASSERT_NE(made, nullptr);
    // The new fruit counts one more than the larger combo of its two parents: max(2, 4) + 1 = 5.
    EXPECT_EQ(made->GetFruitEntityData()->ComboNum, 5);
    EXPECT_FALSE(rig.Player().UserData().hasComboFive) << "the achievement waits half a second";
    rig.RunSeconds(0.6f);
    EXPECT_TRUE(rig.Player().UserData().hasComboFive);
    EXPECT_FALSE(rig.Player().UserData().hasComboSix);
}

TEST(FruitMerge, AWatermelonScoresItsBonusAndAsksForTheRating) {
    BoardRig rig;
    int ratings = 0;
    rig.ShowLevel();
    // The hook only counts calls, so the test sees the request for a rating without any form
    // behind it.
    tavrik::BoardHooks::Get().openMergeWatermelonComment = [&] { ++ratings; };
    rig.ShowFruit(10, FruitCreateType::Merge, {-0.9f, -3.f});
    rig.ShowFruit(10, FruitCreateType::Merge, {0.9f, -3.f});
    rig.RunSeconds(2.f);
    ASSERT_EQ(rig.FruitsOfKind(11).size(), 1u);
    // The bonus arrives as a score of its own after the new fruit's 11 and is not added to it.
    EXPECT_EQ(rig.scores, (std::vector<int>{10, 10, 11, rig.Config().MergeWatermelonScore}));
    EXPECT_EQ(ratings, 1);
    EXPECT_EQ(rig.Data().GetInt(tavrik::DataNodeKey::CurrentMergeWatermelonNum), 1);
    EXPECT_EQ(rig.Player().MaxFruitID(), 11);
    EXPECT_EQ(rig.Player().UserData().mergeWatermelonTimes, 1);
}

TEST(FruitMerge, SesameMergesScoreTheIdMinusOneHundredAndLowerTheBestRank) {
    BoardRig rig;
    rig.Player().SetCurrentMergeMode(tavrik::MergeMode::MergeSesame);
    // A lower rank is better in this mode, so starting at 10 leaves room to improve. Fruit 104 has
    // rank 111 - 104 = 7, and the merged fruit 105 brings it down to 6.
    rig.Player().SetMinFruitID(10);
    rig.ShowLevel();
    rig.ShowFruit(104, FruitCreateType::Merge, {-0.6f, -3.5f});
    rig.ShowFruit(104, FruitCreateType::Merge, {0.6f, -3.5f});
    rig.RunSeconds(2.f);
    ASSERT_EQ(rig.FruitsOfKind(105).size(), 1u);
    EXPECT_EQ(rig.scores, (std::vector<int>{4, 4, 5}));
    EXPECT_EQ(rig.Player().MinFruitID(), 6);
}

TEST(WaitingFruit, FollowsTheFingerInsideTheWallsAndNeverMerges) {
    BoardRig rig;
    tavrik::LevelEntity* level = rig.ShowLevel();
    // The waiting fruit is looked up only after half a second, which gives the level time to make
    // it.
    rig.RunSeconds(0.5f);
    tavrik::FruitEntity* waiting = level->WaitingFruit();
    ASSERT_NE(waiting, nullptr);
    const fw::Vec3 start = waiting->GetNode()->WorldPosition();
    rig.RunSeconds(0.2f);  // no finger: it stays
    EXPECT_EQ(waiting->GetNode()->WorldPosition(), start);

    // The finger reaches the fruit as a screen position in the shared data, so the world point is
    // converted first. Only its x is followed: the finger's height is 0 here, yet the fruit keeps
    // its starting height.
    rig.Data().SetVector3(tavrik::DataNodeKey::MousePos, rig.ScreenOf({1.2f, 0.f, 0.f}));
    rig.Run(2);
    EXPECT_NEAR(X(waiting), 1.2f, 0.02f);
    EXPECT_FLOAT_EQ(waiting->GetNode()->WorldPosition().y, start.y);
    rig.Data().SetVector3(tavrik::DataNodeKey::MousePos, rig.ScreenOf({-30.f, 0.f, 0.f}));
    rig.Run(2);
    // With the finger far outside the left wall, the fruit stops where it touches that wall, its
    // centre one full radius from the inner edge.
    EXPECT_NEAR(X(waiting), level->InnerBounds().x + waiting->FullRadius(), 0.02f);
    // The zero vector stands for no finger, so steering no longer moves the waiting fruit in the
    // part that follows.
    rig.Data().SetVector3(tavrik::DataNodeKey::MousePos, {});

    // An equal fruit right on the waiting one: the trigger collider lets it fall through.
    rig.ShowFruit(waiting->Value(), FruitCreateType::Merge, waiting->GetNode()->WorldPosition());
    rig.RunSeconds(0.5f);
    EXPECT_EQ(level->WaitingFruit(), waiting);
    EXPECT_FALSE(waiting->IsMerge());
    EXPECT_TRUE(rig.FruitsOfKind(waiting->Value() + 1).empty());
}

TEST(WaitingFruit, DropsOnlyWhenAllowedAndOnlyOnce) {
    BoardRig rig;
    tavrik::LevelEntity* level = rig.ShowLevel();
    rig.RunSeconds(0.5f);
    tavrik::FruitEntity* waiting = level->WaitingFruit();
    ASSERT_NE(waiting, nullptr);
    // While this flag is false, a drop event leaves the fruit waiting and no completed drop is
    // reported. The same event works once the flag is true.
    rig.Data().SetBool(tavrik::DataNodeKey::CanMove, false);
    rig.Fire(tavrik::FruitEvent::Drop);
    rig.Run(2);
    EXPECT_TRUE(waiting->IsWaitingToDrop());
    EXPECT_EQ(rig.completeDrops, 0);

    rig.Data().SetBool(tavrik::DataNodeKey::CanMove, true);
    rig.Fire(tavrik::FruitEvent::Drop);
    rig.Run(2);
    EXPECT_FALSE(waiting->IsWaitingToDrop());
    // The drop turns the trigger into a solid collider and gives the fruit full gravity. Before
    // that, other fruits pass through it, which is what keeps it from merging while it waits.
    EXPECT_FALSE(waiting->MainCollider()->IsTrigger());
    EXPECT_FLOAT_EQ(waiting->GetRigidbody()->GravityScale(), 1.f);
    rig.Fire(tavrik::FruitEvent::Drop);  // the falling fruit ignores it
    rig.Run(2);
    EXPECT_EQ(rig.completeDrops, 1);
    EXPECT_FALSE(waiting->IsOnGround()) << "not landed yet";
    rig.RunSeconds(2.f);
    EXPECT_TRUE(waiting->IsOnGround());
}

}  // namespace
