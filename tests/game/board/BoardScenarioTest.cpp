#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "BoardTestSupport.h"
#include "framework/physics/Rigidbody2D.h"

namespace {

using boardtest::BoardRig;

// Runs frames until the level's waiting fruit has grown in (or a few seconds have passed).
tavrik::FruitEntity* AwaitWaitingFruit(BoardRig& rig, tavrik::LevelEntity& level) {
    for (int i = 0; i < 240; ++i) {
        tavrik::FruitEntity* waiting = level.WaitingFruit();
        if (waiting != nullptr && waiting->IsCompleteScale()) {
            return waiting;
        }
        rig.Run(1);
    }
    return nullptr;
}

void SaveScreenshot(BoardRig& rig, const std::string& name) {
    rig.Run(1);
    const std::filesystem::path dir = std::filesystem::path(FRUVIA_BINARY_DIR) / "screenshots";
    std::filesystem::create_directories(dir);
    ASSERT_TRUE(rig.App().GetBackend().SaveScreenshot((dir / name).string()));
}

// A dozen fruits dropped through the steering path ("MousePos", then Drop) fall into the
// container, merge where equal kinds meet and come to rest as a pile inside the walls.
TEST(BoardScenario, DroppedFruitsMergeAndSettleInsideTheContainer) {
    BoardRig rig;
    tavrik::LevelEntity* level = rig.ShowLevel();
    ASSERT_NE(level, nullptr);
    const float xs[] = {-2.2f, -1.9f, 0.3f, 0.1f,  2.4f, -0.8f,
                        1.2f,  -2.6f, 2.7f, -0.2f, 1.6f, -1.3f};
    for (float x : xs) {
        ASSERT_NE(AwaitWaitingFruit(rig, *level), nullptr);
        rig.SteerAndDrop(x);
        rig.RunSeconds(0.5f);
    }
    EXPECT_EQ(rig.completeDrops, 12);
    rig.RunSeconds(6.f);

    EXPECT_FALSE(rig.scores.empty()) << "equal fruits met and merged";
    const fw::Vec3 inner = level->InnerBounds();
    float fastest = 0.f;
    std::vector<tavrik::FruitEntity*> pile;
    for (tavrik::FruitEntity* f : level->Fruits()) {
        if (f->IsWaitingToDrop()) {
            continue;
        }
        pile.push_back(f);
        const fw::Vec3 p = f->GetNode()->WorldPosition();
        const float r = f->FullRadius();
        EXPECT_GE(p.x - r, inner.x - 0.05f) << f->Value();
        EXPECT_LE(p.x + r, inner.y + 0.05f) << f->Value();
        EXPECT_GE(p.y - r, inner.z - 0.05f) << f->Value();
        EXPECT_TRUE(f->IsOnGround()) << "every dropped fruit has landed";
        fastest = std::max(fastest, f->GetRigidbody()->Velocity().Length());
    }
    EXPECT_LT(pile.size(), 12u) << "merges made fewer, bigger fruits";
    EXPECT_LT(fastest, 0.1f) << "the pile has come to rest";
    for (std::size_t i = 0; i < pile.size(); ++i) {
        for (std::size_t j = i + 1; j < pile.size(); ++j) {
            const float d =
                (pile[i]->GetNode()->WorldPosition() - pile[j]->GetNode()->WorldPosition())
                    .Length();
            EXPECT_GT(d, 0.9f * (pile[i]->FullRadius() + pile[j]->FullRadius()))
                << "fruits " << pile[i]->Value() << " and " << pile[j]->Value() << " overlap";
        }
    }
    SaveScreenshot(rig, "board_pile.png");
}

}  // namespace

// A longer game: forty drops across the whole width build a pile of many kinds, the way a
// player sees the board half-way through a game.
TEST(BoardScenario, FortyDropsBuildAMixedPile) {
    BoardRig rig;
    tavrik::LevelEntity* level = rig.ShowLevel();
    ASSERT_NE(level, nullptr);
    std::uint32_t seed = 99;
    for (int i = 0; i < 40; ++i) {
        seed = seed * 1664525u + 1013904223u;
        const float x = -2.8f + 5.6f * static_cast<float>(seed >> 8) / static_cast<float>(1u << 24);
        ASSERT_NE(AwaitWaitingFruit(rig, *level), nullptr);
        rig.SteerAndDrop(x);
        rig.RunSeconds(0.45f);
    }
    rig.RunSeconds(4.f);
    int kinds = 0;
    for (int k = 1; k <= 11; ++k) {
        kinds += rig.FruitsOfKind(k).empty() ? 0 : 1;
    }
    EXPECT_GE(kinds, 5);
    EXPECT_GT(rig.scores.size(), 10u);
    const fw::Vec3 inner = level->InnerBounds();
    for (tavrik::FruitEntity* f : level->Fruits()) {
        const fw::Vec3 p = f->GetNode()->WorldPosition();
        EXPECT_GT(p.x, inner.x) << f->Value();
        EXPECT_LT(p.x, inner.y) << f->Value();
        EXPECT_GT(p.y, inner.z) << f->Value();
    }
    SaveScreenshot(rig, "board_midgame.png");
}

namespace {

struct ColumnResult {
    std::vector<fw::Vec3> positions;  // every dropped fruit still on the board, in board order
    int offColumn = 0;                // of those, how many rolled off the column's line
    bool lost = false;                // the red line ended the game
};

// Twenty fruits steered to the same x and dropped one after another, as a player who keeps
// tapping one spot does.
ColumnResult DropColumn(std::uint64_t seed, float x) {
    BoardRig rig(false);
    fw::Random::Reseed(seed);
    tavrik::LevelEntity* level = rig.ShowLevel();
    ColumnResult out;
    if (level == nullptr) {
        return out;
    }
    for (int i = 0; i < 20; ++i) {
        if (AwaitWaitingFruit(rig, *level) == nullptr) {
            break;
        }
        rig.SteerAndDrop(x);
        rig.RunSeconds(0.5f);
    }
    rig.RunSeconds(2.f);
    for (tavrik::FruitEntity* f : level->Fruits()) {
        if (f->IsWaitingToDrop()) {
            continue;
        }
        const fw::Vec3 p = f->GetNode()->WorldPosition();
        out.positions.push_back(p);
        out.offColumn += std::abs(p.x - x) > 0.5f * f->FullRadius() ? 1 : 0;
    }
    out.lost = std::count(rig.states.begin(), rig.states.end(), tavrik::GameState::OpenReborn) > 0;
    return out;
}

}  // namespace

// Round fruits dropped again and again at one spot roll off each other instead of standing as a
// tower up to the red line; the release varies by a hair, from the seeded engine, so the same
// seed replays the same pile exactly.
TEST(BoardScenario, ColumnOfDropsAtOneSpotTopplesAndReplaysExactly) {
    const ColumnResult centre = DropColumn(1, 0.f);
    const ColumnResult side = DropColumn(2, 1.f);
    for (const ColumnResult* column : {&centre, &side}) {
        ASSERT_GE(column->positions.size(), 4u);
        EXPECT_GE(column->offColumn, 3) << "the fruits stayed a tower";
        EXPECT_FALSE(column->lost);
    }
    const ColumnResult again = DropColumn(1, 0.f);
    ASSERT_EQ(again.positions.size(), centre.positions.size());
    for (std::size_t i = 0; i < again.positions.size(); ++i) {
        EXPECT_EQ(again.positions[i], centre.positions[i]) << i;
    }
}
