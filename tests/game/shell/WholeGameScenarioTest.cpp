#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "ProcedureTestRig.h"
#include "framework/datanode/DataNodeComponent.h"
#include "framework/entity/EntityComponent.h"
#include "framework/physics/Collider2D.h"
#include "framework/render/Camera.h"
#include "framework/settings/SettingComponent.h"
#include "framework/ui/UIFormLogic.h"
#include "framework/ui/UIGroup.h"
#include "game/board/AddScoreEventArgs.h"
#include "game/board/BoardKeys.h"
#include "game/board/FruitEntity.h"
#include "game/board/FruitEventArgs.h"
#include "game/board/GameStateChangeEventArgs.h"
#include "game/board/LevelEntity.h"
#include "game/board/RedLine.h"
#include "game/platform/KinaroComponent.h"
#include "game/platform/PlatformRegistry.h"
#include "game/player/PlayerRecordStore.h"
#include "game/player/PlayerService.h"
#include "game/screens/LoseForm.h"
#include "game/screens/RebornForm.h"
#include "game/shell/GMConfigComponent.h"
#include "game/shell/PassLevelGame.h"
#include "game/shell/ProcedureBattle.h"
#include "game/shell/ProcedureMain.h"
#include "game/ui/UIExtension.h"

namespace {

namespace fs = std::filesystem;

using proctest::AppRig;
using tavrik::GameEntryBase;
using tavrik::GameState;
using tavrik::UIFormId;

constexpr const char* kPlayButton =
    "HomeForm/TransfScrollRect/RectTransfContent/Item0/MergeWaterMelonBtn";
constexpr const char* kReviveButton = "RebornForm/RebornContainer/Btn_Reborn";
constexpr const char* kDeclineButton = "RebornForm/RebornContainer/CloseBtn";
constexpr const char* kRestartButton = "LoseForm/ContinueContainer/Obj_ReStartCon/Btn_ReStart";
constexpr const char* kHomeButton = "LoseForm/Panel/Btn_Close";
constexpr const char* kBoardScore = "GameForm/ScoreBoard/Text_Score";
constexpr const char* kResultScore = "LoseForm/Panel/Text_Score";
constexpr const char* kResultReward = "LoseForm/ContinueContainer/Reward/Text (1)";
constexpr const char* kHomeFertilizer = "HomeForm/FeiLiaoBg/FeiLiaoText";

constexpr int kSeconds = 60;  // frames

tavrik::LevelEntity* CurrentLevel() {
    for (fw::EntityLogic* e : GameEntryBase::Entity()->GetAllLoadedEntities()) {
        if (auto* level = dynamic_cast<tavrik::LevelEntity*>(e)) {
            return level;
        }
    }
    return nullptr;
}

tavrik::PassLevelGame* Shell(AppRig& rig) {
    auto* battle = rig.Procedures().Get<tavrik::ProcedureBattle>();
    return battle ? dynamic_cast<tavrik::PassLevelGame*>(battle->CurrentGame()) : nullptr;
}

tavrik::GMUserData& User() {
    return tavrik::PlayerService::Instance().UserData();
}

int RebornTime() {
    return GameEntryBase::DataNode()->GetInt(tavrik::DataNodeKey::RebornTime, -1);
}

// The entity ids of the fruits now in the red line's zone.
std::set<int> FruitsInRedLine() {
    std::set<int> ids;
    tavrik::LevelEntity* level = CurrentLevel();
    if (!level || !level->GetRedLine()) {
        return ids;
    }
    for (const fw::ColliderRef& c : level->GetRedLine()->InRedLineCollider2Ds()) {
        if (c && c->GetNode()) {
            if (tavrik::FruitEntity* fruit = tavrik::FruitEntity::FromNode(c->GetNode())) {
                ids.insert(fruit->Id());
            }
        }
    }
    return ids;
}

// What the board and the screens report through the game's events: the points of the current
// game, the fruits dropped, the game states in firing order, and the board as it stood when
// the red line ended the game.
class BoardReport {
public:
    BoardReport() {
        fw::EventComponent& events = *GameEntryBase::Event();
        events.Subscribe(tavrik::AddScoreEventArgs::EventId(), this, &BoardReport::OnScore);
        events.Subscribe(tavrik::FruitEventArgs::EventId(), this, &BoardReport::OnFruit);
        events.Subscribe(tavrik::GameStateChangeEventArgs::EventId(), this, &BoardReport::OnState);
    }
    ~BoardReport() {
        if (fw::EventComponent* events = GameEntryBase::Event()) {
            events->UnsubscribeAll(this);
        }
    }
    BoardReport(const BoardReport&) = delete;
    BoardReport& operator=(const BoardReport&) = delete;

    int Count(GameState state) const {
        int n = 0;
        for (GameState s : states) {
            n += s == state ? 1 : 0;
        }
        return n;
    }

    int score = 0;         // points of the current game
    int scoreAtLoss = -1;  // points when the red line last ended the game
    int merges = 0;        // score events of the current game
    int drops = 0;         // fruits dropped in the current game
    std::set<int> redLineFruitsAtLoss;
    std::vector<GameState> states;

private:
    void OnScore(fw::EventSender, const tavrik::AddScoreEventArgs& e) {
        score += e.Score;
        ++merges;
    }
    void OnFruit(fw::EventSender, const tavrik::FruitEventArgs& e) {
        drops += e.fruitEvent == tavrik::FruitEvent::CompleteDrop ? 1 : 0;
    }
    void OnState(fw::EventSender, const tavrik::GameStateChangeEventArgs& e) {
        states.push_back(e.gameState);
        if (e.gameState == GameState::StartGame) {
            score = 0;
            merges = 0;
            drops = 0;
        } else if (e.gameState == GameState::OpenReborn) {
            scoreAtLoss = score;
            redLineFruitsAtLoss = FruitsInRedLine();
        }
    }
};

// The whole app, headless, driven through the real input path: the touches a player makes go
// into fw::Input at screen positions and the app runs its frames.
class WholeGame : public ::testing::Test {
protected:
    // The forms a player can tell apart in this scenario.
    static constexpr UIFormId kScreens[] = {UIFormId::HomeForm, UIFormId::GameForm,
                                            UIFormId::RebornForm, UIFormId::LoseForm};

    void SetUp() override {
        for (const char* name : {"FRUVIA_AD_FAIL", "FRUVIA_AD_DELAY", "FRUVIA_AD_AUTOCLOSE"}) {
            unsetenv(name);
        }
        // The local publisher SDK plays its videos for this many real seconds; one keeps the
        // scenario short without changing what the game does around them.
        setenv("FRUVIA_AD_LENGTH", "1", 1);
        m_Started = std::chrono::steady_clock::now();
    }
    void TearDown() override {
        unsetenv("FRUVIA_AD_LENGTH");
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - m_Started).count();
        std::printf("whole game scenario: %.1f s of wall time\n", seconds);
    }

    static AppRig::Options Options(const fs::path& dataDir) {
        AppRig::Options options;
        // 0.3 of the canvas: drawing dominates the frame in the sanitizer build.
        options.width = 324;
        options.height = 576;
        options.dataDir = dataDir;
        options.loadingTime = 0.1f;
        // The next fruit comes and grows to its size sooner, and the red line starts low, so a
        // pile in the middle reaches it in a few dozen drops (round fruits roll off each other
        // and merge: at the shipped height that takes a whole game); the loss itself follows
        // the shipped rules (the line's stay time is untouched).
        options.config["FruitCreateTime"] = "0.1";
        options.config["FruitBornScalePlayTime"] = "0.1";
        options.config["RedLineInitHeight"] = "-3";
        return options;
    }

    static bool IsOpen(AppRig& rig, UIFormId id) {
        return tavrik::UIExtension::HasUIForm(rig.Ui(), id);
    }

    // Which of kScreens are open, as "HomeForm GameForm" (for comparisons and messages).
    static std::string Screens(AppRig& rig) {
        std::string names;
        for (UIFormId id : kScreens) {
            if (tavrik::UGuiForm* form = tavrik::UIExtension::GetUIForm(rig.Ui(), id)) {
                names += (names.empty() ? "" : " ") + form->GetNode()->Name();
            }
        }
        return names;
    }

    // Saves the frame drawn last as <build>/screenshots/whole_game_<name>.png.
    static void Shot(AppRig& rig, const std::string& name) {
        const fs::path dir = fs::path(FRUVIA_BINARY_DIR) / "screenshots";
        fs::create_directories(dir);
        const fs::path file = dir / ("whole_game_" + name + ".png");
        EXPECT_TRUE(rig.App().GetBackend().SaveScreenshot(file.string())) << file;
    }

    // The waiting fruit can be steered: the board lets the finger move it, it has grown to its
    // size and no advertisement covers the screen.
    static bool FruitReady(AppRig& rig) {
        tavrik::LevelEntity* level = CurrentLevel();
        tavrik::FruitEntity* f = level ? level->WaitingFruit() : nullptr;
        return GameEntryBase::DataNode()->GetBool(tavrik::DataNodeKey::CanMove) && f &&
               f->IsWaitingToDrop() && f->IsCompleteScale() && !rig.App().GetInput().IsCaptured();
    }

    // Drops the waiting fruit at worldX as a player does: the finger goes down on the open
    // board (at 0.55 of the screen's height, clear of the buttons), steers, and lifts. Returns
    // the dropped fruit's entity id, or 0 when no fruit was ready or the drop did not happen.
    static int DropAt(AppRig& rig, const BoardReport& report, float worldX) {
        if (!rig.RunUntil([&] { return FruitReady(rig); }, 3 * kSeconds)) {
            return 0;
        }
        tavrik::FruitEntity* fruit = CurrentLevel()->WaitingFruit();
        const int id = fruit->Id();
        fw::Camera& camera = *GameEntryBase::MainCamera();
        const float y = rig.App().GetBackend().OutputSize().y * 0.55f;
        const fw::Vec3 at = fruit->GetNode()->WorldPosition();
        const fw::Vec2 from{camera.WorldToScreen(at).x, y};
        const fw::Vec2 to{camera.WorldToScreen({worldX, at.y, 0.f}).x, y};
        fw::Input& input = rig.App().GetInput();
        const int before = report.drops;
        input.InjectDown(from);
        rig.Run(1);
        for (int i = 1; i <= 4; ++i) {
            input.InjectMove(from + (to - from) * (static_cast<float>(i) / 4.f));
            rig.Run(1);
        }
        input.InjectUp(to);
        return rig.RunUntil([&] { return report.drops > before; }, 10) ? id : 0;
    }

    // Drops fruit after fruit in the middle until the red line ends the game, the way a careful
    // player loses: no more drops while landed fruits are over the red line, so the loss comes
    // on a board at rest. False when the game did not end within maxDrops.
    static bool PileUpUntilLoss(AppRig& rig, const BoardReport& report, int maxDrops = 80) {
        const int losses = report.Count(GameState::OpenReborn);
        auto lost = [&] { return report.Count(GameState::OpenReborn) > losses; };
        for (int i = 0; i < maxDrops && !lost(); ++i) {
            if (!FruitsInRedLine().empty()) {
                rig.RunUntil([&] { return lost() || FruitsInRedLine().empty(); }, 5 * kSeconds);
                continue;
            }
            if (DropAt(rig, report, 0.f) == 0) {
                // No fruit to drop: the board has stopped the game, or is about to.
                rig.RunUntil(lost, 5 * kSeconds);
            }
        }
        return lost();
    }

    // Waits until no advertisement covers the screen (the publisher route's videos close by
    // themselves headless).
    static bool WaitForNoAd(AppRig& rig) {
        return rig.RunUntil([&] { return !rig.App().GetInput().IsCaptured(); }, 20 * kSeconds);
    }

private:
    std::chrono::steady_clock::time_point m_Started;
};

TEST_F(WholeGame, PlayReviveLoseRestartGoHomeAndKeepTheRecordsOverARestartOfTheApp) {
    fwtest::TempDir data;
    int bestScore = 0;
    int fertilizer = 0;
    {
        AppRig rig(Options(data.Path()));
        BoardReport report;

        // --- The home screen.
        ASSERT_TRUE(rig.RunUntil([&] { return IsOpen(rig, UIFormId::HomeForm); }, 10 * kSeconds))
            << rig.log.Text();
        EXPECT_TRUE(rig.Procedures().IsCurrent<tavrik::ProcedureMain>());
        rig.Run(kSeconds);  // the selector settles on the watermelon item
        EXPECT_EQ(Screens(rig), "HomeForm");
        EXPECT_EQ(User().bestScore, 0);
        const int fertilizerAtStart = User().mFeiLiaoCount;
        const int levelAtStart = User().currentLevel;
        EXPECT_EQ(rig.Driver().TextOf(kHomeFertilizer), std::to_string(fertilizerAtStart));
        Shot(rig, "1_home");

        // --- The watermelon mode's play button opens the game.
        rig.Driver().Tap(kPlayButton, 2);
        ASSERT_TRUE(rig.RunUntil([&] { return IsOpen(rig, UIFormId::GameForm); }, kSeconds))
            << Screens(rig);
        EXPECT_TRUE(rig.Procedures().IsCurrent<tavrik::ProcedureBattle>());
        EXPECT_EQ(Screens(rig), "GameForm");
        EXPECT_EQ(tavrik::PlayerService::Instance().CurrentMergeMode(),
                  tavrik::MergeMode::MergeWatermelon);
        ASSERT_NE(Shell(rig), nullptr);
        EXPECT_EQ(Shell(rig)->LevelsShown(), 1);
        EXPECT_EQ(rig.Driver().TextOf(kBoardScore), "0");
        // The publisher route has loaded its reward video by now (in real seconds, so it is
        // awaited here rather than under the revive offer's countdown).
        tavrik::KinaroComponent* publisher = tavrik::PlatformRegistry::Kinaro();
        ASSERT_NE(publisher, nullptr);
        ASSERT_TRUE(rig.RunUntil([&] { return publisher->HasRewardVideo(); }, 20 * kSeconds));
        // On the very first game the settings panel slides out; the player puts it away.
        ASSERT_TRUE(rig.RunUntil([&] { return IsOpen(rig, UIFormId::SettingForm); }, kSeconds));
        rig.Run(kSeconds);
        rig.Driver().Tap("SettingForm/HideBtn", kSeconds / 2);

        // --- Three fruits steered apart: each falls from the top and lands on the board.
        tavrik::LevelEntity* level = CurrentLevel();
        ASSERT_NE(level, nullptr);
        const float bornY = level->FruitBornPos().y;
        for (float x : {-2.f, 0.5f, 2.f}) {
            SCOPED_TRACE("drop at x " + std::to_string(x));
            const int id = DropAt(rig, report, x);
            ASSERT_NE(id, 0) << Screens(rig);
            fw::EntityComponent& entities = *GameEntryBase::Entity();
            ASSERT_TRUE(rig.RunUntil(
                [&] {
                    auto* f = entities.GetEntity<tavrik::FruitEntity>(id);
                    return f && f->IsOnGround();
                },
                2 * kSeconds));
            rig.Run(kSeconds / 2);
            auto* f = entities.GetEntity<tavrik::FruitEntity>(id);
            ASSERT_NE(f, nullptr) << "three different fruits this far apart do not merge";
            const fw::Vec3 p = f->GetNode()->WorldPosition();
            EXPECT_LT(p.y, bornY - 5.f) << "it fell down the container";
            EXPECT_NEAR(p.x, x, 0.8f) << "it fell where the finger steered it";
        }
        EXPECT_EQ(report.drops, 3);
        rig.Run(1);
        Shot(rig, "2_board");

        // --- Fruits piled in the middle stay over the red line: the game is lost and the
        // revive offer comes up over the board with the score so far.
        ASSERT_TRUE(PileUpUntilLoss(rig, report)) << Screens(rig);
        EXPECT_FALSE(report.redLineFruitsAtLoss.empty()) << "the red line's own fruits lost it";
        ASSERT_TRUE(rig.RunUntil([&] { return IsOpen(rig, UIFormId::RebornForm); }, kSeconds));
        EXPECT_EQ(Screens(rig), "GameForm RebornForm");
        EXPECT_FALSE(GameEntryBase::DataNode()->GetBool(tavrik::DataNodeKey::CanMove));
        EXPECT_GT(report.merges, 0);
        EXPECT_GT(report.scoreAtLoss, 0);
        EXPECT_EQ(rig.Driver().TextOf(kBoardScore), std::to_string(report.scoreAtLoss));
        auto* offer = dynamic_cast<tavrik::RebornForm*>(
            tavrik::UIExtension::GetUIForm(rig.Ui(), UIFormId::RebornForm));
        ASSERT_NE(offer, nullptr);
        ASSERT_TRUE(offer->GetLoseData().has_value());
        EXPECT_EQ(offer->GetLoseData()->Score, report.scoreAtLoss);
        EXPECT_EQ(RebornTime(), 0);
        rig.Run(kSeconds);  // the offer fades in; its countdown runs
        Shot(rig, "3_revive_offer");

        // --- The revive by video: the publisher route's video covers the game, pays when it
        // closes, and the board clears the red line's fruits and a few small landed ones.
        // Game time stands still under the video, so the board seen here is the one revived.
        ASSERT_TRUE(publisher->HasRewardVideo());
        const std::set<int> redLineFruits = FruitsInRedLine();
        ASSERT_FALSE(redLineFruits.empty());
        const tavrik::GMConfigComponent& config = *GameEntryBase::GmConfig();
        int smallLanded = 0;
        for (tavrik::FruitEntity* f : level->Fruits()) {
            smallLanded += f->IsOnGround() && !redLineFruits.contains(f->Id()) &&
                                   f->Value() <= config.RebornRemoveFruitMaxLevel
                               ? 1
                               : 0;
        }
        ASSERT_GT(smallLanded, 0);
        const int fruitsBefore = static_cast<int>(level->Fruits().size());
        const int mergesBefore = report.merges;
        const int createdBefore = level->CreatNum();
        const int levelId = level->Id();
        rig.Driver().Tap(kReviveButton, 2);
        EXPECT_TRUE(rig.App().GetInput().IsCaptured()) << "the video is up";
        EXPECT_EQ(rig.App().TimeScale(), 0.f) << "the game waits under the video";
        ASSERT_TRUE(
            rig.RunUntil([&] { return report.Count(GameState::Reborn) == 1; }, 20 * kSeconds))
            << Screens(rig) << "\n"
            << rig.log.Text();
        ASSERT_TRUE(WaitForNoAd(rig));
        // The removals (one every FruitRemoveTime), and past the end of the offer's countdown,
        // which must not open the result screen any more.
        rig.Run(5 * kSeconds);
        EXPECT_EQ(Screens(rig), "GameForm") << "revived, and no result screen under the game";
        EXPECT_EQ(RebornTime(), 1);
        EXPECT_TRUE(GameEntryBase::DataNode()->GetBool(tavrik::DataNodeKey::CanMove));
        ASSERT_EQ(CurrentLevel(), level) << "the same game goes on";
        EXPECT_EQ(level->Id(), levelId);
        EXPECT_EQ(Shell(rig)->LevelsShown(), 1);
        for (int id : redLineFruits) {
            EXPECT_FALSE(GameEntryBase::Entity()->HasEntity(id)) << "red-line fruit " << id;
        }
        // Every merge takes one fruit off the board and every new fruit adds one; the rest of
        // the difference is what the revive removed.
        const int removed = fruitsBefore - static_cast<int>(level->Fruits().size()) -
                            (report.merges - mergesBefore) + (level->CreatNum() - createdBefore);
        const int redLineCount = static_cast<int>(redLineFruits.size());
        EXPECT_EQ(removed, redLineCount + std::min(config.RebornRemoveFruitNum, smallLanded))
            << "the red line's " << redLineCount << " fruits and small ones of " << smallLanded;
        EXPECT_EQ(rig.Driver().TextOf(kBoardScore), std::to_string(report.score));

        // --- The game goes on: a fruit dropped after the revive falls as before.
        const int afterRevive = DropAt(rig, report, -2.f);
        EXPECT_NE(afterRevive, 0) << Screens(rig);

        // --- The second loss of the game goes straight to the result screen.
        ASSERT_TRUE(PileUpUntilLoss(rig, report)) << Screens(rig);
        EXPECT_FALSE(report.redLineFruitsAtLoss.empty());
        ASSERT_TRUE(rig.RunUntil([&] { return IsOpen(rig, UIFormId::LoseForm); }, kSeconds));
        EXPECT_EQ(Screens(rig), "GameForm LoseForm");
        EXPECT_EQ(report.Count(GameState::OpenReborn), 2);
        const int score = report.scoreAtLoss;
        EXPECT_GT(score, 0);
        EXPECT_EQ(rig.Driver().TextOf(kBoardScore), std::to_string(score));
        auto* result = dynamic_cast<tavrik::LoseForm*>(
            tavrik::UIExtension::GetUIForm(rig.Ui(), UIFormId::LoseForm));
        ASSERT_NE(result, nullptr);
        ASSERT_TRUE(result->GetLoseData().has_value());
        EXPECT_EQ(result->GetLoseData()->Score, score);
        rig.Run(2 * kSeconds);  // the count-up
        EXPECT_EQ(rig.Driver().TextOf(kResultScore), std::to_string(score));
        const int reward = (score + 4) / 5;
        EXPECT_EQ(rig.Driver().TextOf(kResultReward), ": " + std::to_string(reward));
        EXPECT_FALSE(rig.Driver().IsVisible("LoseForm/ContinueContainer/Btn_ReBornBtn"))
            << "the five-fold video is not offered after a revive";
        // Settled as the result appears: quitting the app now would lose nothing.
        EXPECT_EQ(RebornTime(), 0);
        EXPECT_EQ(User().bestScore, score);
        EXPECT_EQ(User().currentLevel, levelAtStart + 1);
        Shot(rig, "4_result");

        // --- Restart: the best score is kept, the fertilizer paid, and a new game begins.
        const int fertilizerBefore = User().mFeiLiaoCount;
        rig.Driver().Tap(kRestartButton, 2);
        ASSERT_TRUE(
            rig.RunUntil([&] { return report.Count(GameState::StartGame) == 2; }, kSeconds));
        EXPECT_EQ(User().bestScore, score);
        EXPECT_EQ(User().mFeiLiaoCount, fertilizerBefore + reward);
        EXPECT_EQ(User().currentLevel, levelAtStart + 1);
        EXPECT_EQ(RebornTime(), 0);
        // ... and written to the settings store at once, not only when the app quits.
        const auto stored = tavrik::PlayerRecordStore::Load<tavrik::GMUserData>(
            *GameEntryBase::Setting(), tavrik::PlayerRecordStore::kUserDataKey);
        ASSERT_TRUE(stored.has_value());
        EXPECT_EQ(stored->bestScore, score);
        EXPECT_EQ(stored->mFeiLiaoCount, fertilizerBefore + reward);
        ASSERT_TRUE(rig.RunUntil([&] { return IsOpen(rig, UIFormId::HintForm); }, kSeconds));
        EXPECT_EQ(rig.Driver().TextOf("HintForm/LayoutTrans/HintText"),
                  "恭喜！您获得 " + std::to_string(reward) + " 个");
        ASSERT_TRUE(WaitForNoAd(rig));
        ASSERT_TRUE(rig.RunUntil([&] { return FruitReady(rig); }, 3 * kSeconds)) << Screens(rig);
        EXPECT_EQ(Screens(rig), "GameForm");
        EXPECT_EQ(Shell(rig)->LevelsShown(), 2);
        EXPECT_NE(CurrentLevel(), nullptr);
        EXPECT_FALSE(GameEntryBase::Entity()->HasEntity(levelId)) << "the old board is gone";
        EXPECT_EQ(rig.Driver().TextOf(kBoardScore), "0");
        EXPECT_EQ(report.score, 0);
        EXPECT_EQ(CurrentLevel()->Fruits().size(), 1u) << "only the first fruit, waiting";
        rig.RunUntil([&] { return !IsOpen(rig, UIFormId::HintForm); }, 3 * kSeconds);
        Shot(rig, "5_new_game");

        // --- The new game has its own revive offer; the player declines it once the decline
        // button has come up, and goes home from the result screen.
        ASSERT_TRUE(PileUpUntilLoss(rig, report)) << Screens(rig);
        ASSERT_TRUE(rig.RunUntil([&] { return IsOpen(rig, UIFormId::RebornForm); }, kSeconds));
        const int secondScore = report.scoreAtLoss;
        EXPECT_EQ(Screens(rig), "GameForm RebornForm");
        rig.Run(static_cast<int>(tavrik::RebornForm::kCloseButtonDelay) * kSeconds + kSeconds / 2);
        rig.Driver().Tap(kDeclineButton, 2);
        // At once, not at the end of the countdown.
        ASSERT_TRUE(rig.RunUntil([&] { return IsOpen(rig, UIFormId::LoseForm); }, 10))
            << Screens(rig);
        EXPECT_EQ(Screens(rig), "GameForm LoseForm");
        EXPECT_EQ(report.Count(GameState::Reborn), 1) << "declined: no revive";
        rig.Run(2 * kSeconds);
        EXPECT_EQ(rig.Driver().TextOf(kResultScore), std::to_string(secondScore));
        EXPECT_TRUE(rig.Driver().IsVisible("LoseForm/ContinueContainer/Btn_ReBornBtn"))
            << "no revive was used in this game";
        const int fertilizerBeforeHome = User().mFeiLiaoCount;
        rig.Driver().Tap(kHomeButton, 2);
        ASSERT_TRUE(rig.RunUntil([&] { return IsOpen(rig, UIFormId::HomeForm); }, kSeconds));
        ASSERT_TRUE(WaitForNoAd(rig));
        rig.Run(kSeconds);
        EXPECT_EQ(Screens(rig), "HomeForm");
        EXPECT_EQ(report.Count(GameState::StartGame), 2) << "going home starts no game";
        EXPECT_EQ(report.Count(GameState::Lose), 2);
        EXPECT_EQ(User().mFeiLiaoCount, fertilizerBeforeHome) << "going home pays nothing";
        bestScore = std::max(score, secondScore);
        EXPECT_EQ(User().bestScore, bestScore);
        EXPECT_EQ(User().currentLevel, levelAtStart + 2);
        fertilizer = User().mFeiLiaoCount;
        EXPECT_EQ(rig.Driver().TextOf(kHomeFertilizer), std::to_string(fertilizer));
        Shot(rig, "6_home_again");
    }

    // --- The app starts again on the same data: the records are still there.
    AppRig again(Options(data.Path()));
    ASSERT_TRUE(again.RunUntil([&] { return IsOpen(again, UIFormId::HomeForm); }, 10 * kSeconds));
    EXPECT_EQ(User().bestScore, bestScore);
    EXPECT_EQ(User().mFeiLiaoCount, fertilizer);
    EXPECT_EQ(again.Driver().TextOf(kHomeFertilizer), std::to_string(fertilizer));
}

}  // namespace
