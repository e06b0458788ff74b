/*
 * Starts the whole app through AppRig and follows its phases from launch through preload to the
 * home screen and into battle, checking settings, data tables, camera size and level swaps on the
 * way. Game services are reached through static GameEntryBase accessors, so the tests keep one rig
 * alive at a time and end the first before building a second. Results are read from the data
 * nodes, the captured log and the entity component. Most steps need frames to be run before their
 * effect can be checked.
 */
#include <gtest/gtest.h>

#include <string>

#include "ProcedureTestRig.h"
#include "framework/audio/SoundComponent.h"
#include "framework/datanode/DataNodeComponent.h"
#include "framework/entity/EntityComponent.h"
#include "framework/localization/LocalizationComponent.h"
#include "framework/render/Camera.h"
#include "framework/settings/SettingComponent.h"
#include "framework/settings/SettingsDatabase.h"
#include "game/board/FruitEntity.h"
#include "game/board/GameStateChangeEventArgs.h"
#include "game/board/LevelEntity.h"
#include "game/shell/PassLevelGame.h"
#include "game/shell/ProcedureBattle.h"
#include "game/shell/ProcedureLaunch.h"
#include "game/shell/ProcedureMain.h"
#include "game/shell/ProcedurePreload.h"
#include "game/ui/UIExtension.h"

namespace {

using proctest::AppRig;
using tavrik::GameEntryBase;

// Writes settings into the data directory's store before an app starts on it.
void StoreSettings(const std::filesystem::path& dataDir,
                   const std::function<void(fw::SettingComponent&)>& write) {
    fw::SettingsDatabaseDef def;
    // This has to be the file the app opens in its data directory; otherwise the cases with a
    // stored language would start as if nothing were stored.
    def.file = dataDir / "fruvia.db";
    // Both objects are local, so the store is released on return, before the caller builds a rig
    // on the same directory. setting refers to db and is therefore declared after it.
    fw::SettingsDatabase db(def);
    fw::SettingComponent setting(db);
    write(setting);
    setting.Save();
}

// Needs a live rig, because the event component is looked up at the time of the call. Callers run
// frames afterwards before they check the outcome.
void FireGameState(tavrik::GameState state) {
    GameEntryBase::Event()->Fire<tavrik::GameStateChangeEventArgs>(nullptr, state);
}

TEST(ProcedureLaunch, KeepsOfferedLanguagesAndReplacesOthersWithEnglish) {
    struct Case {
        const char* stored;  // nullptr: nothing stored
        fw::Language language;
        const char* storedAfter;  // nullptr: still nothing stored
    };
    // With nothing stored, the locale decides and the setting stays unwritten. A stored language
    // that is not offered, like Japanese, and a name that is no language, like Klingon, both end
    // as English, and the stored value is overwritten.
    const Case cases[] = {
        {nullptr, fw::Language::ChineseSimplified, nullptr},  // the tests' locale, zh_CN
        {"Japanese", fw::Language::English, "English"},
        {"Klingon", fw::Language::English, "English"},
        {"Korean", fw::Language::Korean, "Korean"},
        {"ChineseTraditional", fw::Language::ChineseTraditional, "ChineseTraditional"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored ? c.stored : "(none)");
        // A fresh directory for each case, so that the language written back by one is not read by
        // the next.
        fwtest::TempDir data;
        if (c.stored) {
            StoreSettings(data.Path(), [&](fw::SettingComponent& s) {
                s.SetString(tavrik::ProcedureLaunch::LanguageSettingKey, c.stored);
            });
        }
        AppRig::Options options;
        options.dataDir = data.Path();
        AppRig rig(options);
        // No frames are run by the test first: the launch phase has to settle the language while
        // the rig is being built.
        EXPECT_EQ(GameEntryBase::Localization()->GetLanguage(), c.language);
        fw::SettingComponent& setting = *GameEntryBase::Setting();
        EXPECT_EQ(setting.HasSetting(tavrik::ProcedureLaunch::LanguageSettingKey),
                  c.storedAfter != nullptr);
        if (c.storedAfter) {
            EXPECT_EQ(setting.GetString(tavrik::ProcedureLaunch::LanguageSettingKey),
                      c.storedAfter);
        }
        const std::string line = "Init language settings complete, current language is '" +
                                 std::string(fw::LanguageName(c.language)) + "'.";
        EXPECT_EQ(rig.log.CountContaining(fw::LogLevel::Info, line), 1);
    }
}

TEST(ProcedureLaunch, SoundGroupsStartAtStoredSettingsOrAtSevenTenthsUnmuted) {
    // Owned by the test and not by the rig, so the settings outlive the first app and the second
    // one reads them.
    fwtest::TempDir data;
    AppRig::Options options;
    options.dataDir = data.Path();
    {
        // The block ends this rig before the restart, since both use the same data directory and
        // the same static state.
        AppRig rig(options);
        fw::SoundComponent& sound = *GameEntryBase::Sound();
        for (const char* group : {"Music", "Sound", "UISound"}) {
            SCOPED_TRACE(group);
            EXPECT_FALSE(sound.GetSoundGroup(group)->Mute());
            EXPECT_FLOAT_EQ(sound.GetSoundGroup(group)->Volume(), 0.7f);
        }
        EXPECT_EQ(rig.log.CountContaining(fw::LogLevel::Info, "Init sound settings complete."), 1);
        // The player switches the music off and turns the effects down.
        tavrik::SoundExtension::Mute(sound, "Music", true);
        tavrik::SoundExtension::SetVolume(sound, "Sound", 0.25f);
    }
    AppRig restarted(options);
    // Fetched again because the earlier reference belonged to the first app.
    fw::SoundComponent& sound = *GameEntryBase::Sound();
    // Mute and volume are kept separately for each group: muting Music leaves Sound audible, and
    // the 0.25 set on Sound leaves UISound at 0.7.
    EXPECT_TRUE(sound.GetSoundGroup("Music")->Mute());
    EXPECT_FALSE(sound.GetSoundGroup("Sound")->Mute());
    EXPECT_FLOAT_EQ(sound.GetSoundGroup("Sound")->Volume(), 0.25f);
    EXPECT_FLOAT_EQ(sound.GetSoundGroup("UISound")->Volume(), 0.7f);
    EXPECT_TRUE(GameEntryBase::DataNode()->GetBool("IsAppLaunch"));
}

TEST(ProcedureFlow, RunsThePhasesInOrderAndOpensTheHomeScreen) {
    AppRig rig;
    // Values as a previous game might leave them, set once the rig is built, so the checks further
    // down can show that they are reset by the time the main phase is reached.
    GameEntryBase::DataNode()->SetBool("CanMove", true);
    GameEntryBase::DataNode()->SetInt("RebornTime", 1);
    ASSERT_TRUE(rig.RunUntilIn<tavrik::ProcedureMain>());
    for (const char* phase : {"ProcedureLaunch", "ProcedureSplash", "ProcedureCheckVersion",
                              "ProcedurePreload", "ProcedureMain"}) {
        EXPECT_EQ(rig.log.CountContaining(fw::LogLevel::Info,
                                          "Enter procedure '" + std::string(phase) + "'."),
                  1)
            << phase;
    }
    // Five phases and five entries, so none was entered twice.
    EXPECT_EQ(rig.Procedures().EnterCount(), 5);
    EXPECT_EQ(rig.log.CountContaining(fw::LogLevel::Info, "Init resources complete."), 1);
    // ATableThatFailsKeepsTheAppLoadingAndSaysWhich relies on the same total with its 26 / 27, so
    // a change in the number of tables affects both tests.
    EXPECT_EQ(rig.log.CountContaining(fw::LogLevel::Info, "' OK."), 27);
    EXPECT_EQ(rig.log.CountContaining(fw::LogLevel::Info, "Load data table 'QXStatisticsInfo' OK."),
              1);
    EXPECT_FLOAT_EQ(GameEntryBase::DataNode()->GetFloat(tavrik::LoadingKey::Progress), 1.f);
    EXPECT_EQ(GameEntryBase::DataNode()->GetString(tavrik::LoadingKey::Error), "");

    fw::DataNodeComponent& node = *GameEntryBase::DataNode();
    // The defaults passed here differ from the expected values, so a node that does not exist
    // fails the check just as a stale one does.
    EXPECT_FALSE(node.GetBool("CanMove", true));
    EXPECT_EQ(node.GetInt("RebornTime", -1), 0);
    EXPECT_EQ(node.GetInt("CurrentMergeWatermelonNum", -1), 0);
    EXPECT_TRUE(tavrik::PlayerService::Instance().InitFinish());
    EXPECT_EQ(tavrik::SoundExtension::LastMusicID(), 1000);
    EXPECT_TRUE(tavrik::SoundExtension::MusicSerialId().has_value());
    // The form may open some frames after the phase is entered, so it is waited for.
    ASSERT_TRUE(rig.RunUntil([&] {
        return tavrik::UIExtension::GetUIForm(rig.Ui(), tavrik::UIFormId::HomeForm) != nullptr;
    }));
    // 540 x 960 has the canvas's own shape: the reference half-height.
    EXPECT_FLOAT_EQ(GameEntryBase::MainCamera()->OrthographicSize(), 6.f);
}

TEST(ProcedureFlow, TallScreenGetsATallerCameraAndATabletTheReferenceOne) {
    {
        AppRig::Options options;
        options.width = 540;
        options.height = 1170;  // 1080 x 2340 at half size
        AppRig rig(options);
        ASSERT_TRUE(rig.RunUntilIn<tavrik::ProcedureMain>());
        // 1170 / 540 is 2.1667 against the canvas's 1.7778, a ratio of 1.21875, and 6 times that
        // is 7.3125.
        EXPECT_FLOAT_EQ(GameEntryBase::MainCamera()->OrthographicSize(), 7.3125f);
    }
    // The same screen as above, so the tablet flag alone accounts for the different size.
    AppRig::Options options;
    options.width = 540;
    options.height = 1170;
    options.tablet = true;
    AppRig rig(options);
    ASSERT_TRUE(rig.RunUntilIn<tavrik::ProcedureMain>());
    EXPECT_FLOAT_EQ(GameEntryBase::MainCamera()->OrthographicSize(), 6.f);
}

TEST(ProcedureMain, CameraHalfHeightKeepsTheReferenceWidth) {
    struct Case {
        fw::Vec2 screen;
        fw::Vec2 reference;
        bool tablet;
        float expected;
    };
    // The visible half-width is the half-height times width / height. At the reference shape it is
    // 6 * 0.5625 = 3.375, and on 1080 x 2340 a half-height of 7.3125 gives 3.375 again. 720 x 1280
    // and 1080 x 1920 have the same shape, so either reference yields the same result.
    const Case cases[] = {
        {{1080.f, 2340.f}, {720.f, 1280.f}, false, 7.3125f},
        {{1080.f, 2340.f}, {1080.f, 1920.f}, false, 7.3125f},
        {{1080.f, 1920.f}, {1080.f, 1920.f}, false, 6.f},
        // Wider than the canvas: the board at full height between the letterbox bars.
        {{1536.f, 2048.f}, {1080.f, 1920.f}, false, 6.f},
        {{1000.f, 600.f}, {1080.f, 1920.f}, false, 6.f},
        {{1536.f, 2048.f}, {1080.f, 1920.f}, true, 6.f},
        {{1080.f, 2340.f}, {720.f, 1280.f}, true, 6.f},
        {{0.f, 0.f}, {1080.f, 1920.f}, false, 6.f},
    };
    for (const Case& c : cases) {
        // The last argument is the reference half-height. It must come back unchanged for tablets,
        // for screens wider than the reference and for a screen of zero size, where a ratio cannot
        // be formed.
        EXPECT_FLOAT_EQ(tavrik::ProcedureMain::MainCameraSize(c.screen, c.reference, c.tablet, 6.f),
                        c.expected)
            << c.screen.x << "x" << c.screen.y << " tablet " << c.tablet;
    }
}

TEST(ProcedureFlow, FirstStartGameEntersBattleAndRestartsSwapTheLevelInPlace) {
    AppRig rig;
    ASSERT_TRUE(rig.RunUntilIn<tavrik::ProcedureMain>());
    FireGameState(tavrik::GameState::StartGame);
    ASSERT_TRUE(rig.RunUntilIn<tavrik::ProcedureBattle>(10));
    // Kept for comparison: the restarts and the trip home below must not enter a phase again.
    const int enters = rig.Procedures().EnterCount();
    auto* battle = rig.Procedures().Get<tavrik::ProcedureBattle>();
    // This pointer is used until the end of the test, so the battle phase has to keep the same
    // game object through restarts and the return to the main screen.
    auto* shell = dynamic_cast<tavrik::PassLevelGame*>(battle->CurrentGame());
    ASSERT_NE(shell, nullptr);
    EXPECT_EQ(shell->LevelsShown(), 1);
    fw::EntityComponent& entities = *GameEntryBase::Entity();
    const std::int32_t first = shell->LevelEntityId();
    // The shell can name its level's id before the entity is there, so frames are run until it
    // appears.
    ASSERT_TRUE(rig.RunUntil([&] { return entities.HasEntity(first); })) << rig.log.Text();
    EXPECT_NE(entities.GetEntity<tavrik::LevelEntity>(first), nullptr);
    rig.Run(30);

    // The result screen's restart.
    FireGameState(tavrik::GameState::StartGame);
    rig.Run(1);
    // One frame is enough for the shell to count the new level, although its entity may still need
    // more frames.
    EXPECT_EQ(shell->LevelsShown(), 2);
    const std::int32_t second = shell->LevelEntityId();
    EXPECT_NE(second, first);
    ASSERT_TRUE(rig.RunUntil([&] { return entities.HasEntity(second); }));
    // Checked as soon as the second level is present: the old one must already be gone, so the two
    // do not stay on the board together.
    EXPECT_FALSE(entities.HasEntity(first));
    EXPECT_EQ(entities.GetEntity<tavrik::LevelEntity>(second)->GetNode()->WorldPosition(),
              (fw::Vec3{0.f, 0.f, 0.f}));
    EXPECT_EQ(rig.Procedures().EnterCount(), enters);
    EXPECT_TRUE(rig.Procedures().IsCurrent<tavrik::ProcedureBattle>());

    // Home clears the board and stays in the battle phase; the next game shows one level.
    FireGameState(tavrik::GameState::BackToMain);
    rig.Run(2);
    EXPECT_FALSE(entities.HasEntity(second));
    // Stronger than the line above: nothing else that was spawned during play may remain either.
    EXPECT_EQ(entities.EntityCount(), 0u);
    FireGameState(tavrik::GameState::StartGame);
    // The id is read anew on every pass, because it changes once the event has been handled. Until
    // then an old id cannot satisfy the condition, as the board was just emptied.
    ASSERT_TRUE(rig.RunUntil([&] { return entities.HasEntity(shell->LevelEntityId()); }));
    EXPECT_EQ(shell->LevelsShown(), 3);
    EXPECT_EQ(rig.Procedures().EnterCount(), enters);
}

TEST(ProcedurePreload, ATableThatFailsKeepsTheAppLoadingAndSaysWhich) {
    // Relative to the asset root, as the rig's overrides expect; the logged path below carries an
    // extra "Assets/" in front.
    const std::string table = "GameMain/GMResources/DataTables/Bytes/FruitInfo.bytes";
    // Garbage, and a row record cut short.
    for (const char* content : {"not a table at all",
                                "\x05"
                                "ab"}) {
        // The second content is written as two literals because a and b are hex digits and would
        // otherwise be read as part of the \x05 escape.
        SCOPED_TRACE(std::string("content '") + content + "'");
        AppRig::Options options;
        options.assetOverrides[table] = content;
        AppRig rig(options);
        ASSERT_TRUE(rig.RunUntilIn<tavrik::ProcedurePreload>(10));
        // Far more frames than the ten allowed for reaching this phase, to show that loading stays
        // put and does not merely take longer.
        rig.Run(200);
        EXPECT_TRUE(rig.Procedures().IsCurrent<tavrik::ProcedurePreload>());
        EXPECT_EQ(tavrik::UIExtension::GetUIForm(rig.Ui(), tavrik::UIFormId::HomeForm), nullptr);

        const std::string prefix =
            "Can not load data table 'FruitInfo' from "
            "'Assets/GameMain/GMResources/DataTables/Bytes/FruitInfo.bytes' with error message '";
        // A count of one over all those frames also shows that the warning is not repeated.
        EXPECT_EQ(rig.log.CountContaining(fw::LogLevel::Warning, prefix), 1);
        const std::string error = GameEntryBase::DataNode()->GetString(tavrik::LoadingKey::Error);
        // rfind with position 0 can match at the start alone, so this tests that the error begins
        // with the prefix.
        EXPECT_EQ(error.rfind(prefix, 0), 0u) << error;
        // More than two characters must follow the prefix, so closing punctuation alone does not
        // pass as a reason.
        EXPECT_GT(error.size(), prefix.size() + 2) << "the reason is given";
        EXPECT_EQ(error.find('\n'), std::string::npos) << "only the one table failed";
        auto* preload = rig.Procedures().Get<tavrik::ProcedurePreload>();
        // The other tables still load: one failure holds back its own share of the progress, which
        // stops at 26 / 27, and does not stop the rest.
        EXPECT_EQ(preload->LoadedCount(), 26u);
        EXPECT_FLOAT_EQ(GameEntryBase::DataNode()->GetFloat(tavrik::LoadingKey::Progress),
                        26.f / 27.f);
    }
}

}  // namespace
