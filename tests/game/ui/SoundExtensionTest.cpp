/*
 * Runs the SoundExtension helpers against a real SoundComponent: a single music track, effects
 * looked up by table id, and mute and volume per group with their saved settings. The helpers are
 * handed only the sound component, so the fixture publishes the tables and the settings through
 * GameEntryBase for them. The current and the last music id live in static state, which is why
 * Reset runs before and after each test. The tests compare whole lists of captured warnings, so an
 * extra warning fails them just like a missing one.
 */
#include "game/ui/SoundExtension.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "framework/app/App.h"
#include "framework/audio/SoundComponent.h"
#include "framework/data/DataTableComponent.h"
#include "framework/entity/EntityLogic.h"
#include "framework/log/Log.h"
#include "framework/resource/ResourceComponent.h"
#include "framework/scene/Node.h"
#include "framework/settings/SettingComponent.h"
#include "framework/settings/SettingsDatabase.h"
#include "game/config/DataTableExtension.h"
#include "game/shell/GameEntryBase.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

namespace {

using tavrik::SoundExtension;

// A headless app with the game's three sound groups over the built sounds, the shipped music,
// sound and interface-sound tables and an in-memory settings store, all in the registry.
class SoundExtensionTest : public ::testing::Test {
protected:
    void SetUp() override {
        tavrik::GameEntryBase::Init();
        SoundExtension::Reset();
        fw::AppOptions o;
        o.headless = true;
        o.dataDir = m_Data.Path().string();
        o.assetDir = FRUVIA_ASSET_DIR;
        m_App = std::make_unique<fw::App>(o);
        m_App->Init();
        m_Resources = std::make_unique<fw::ResourceComponent>(m_App->AssetDir());
        // The resolver reads m_Resources each time it is called, so the resources have to outlive
        // the sound component. TearDown resets them in that order.
        m_Sound = std::make_unique<fw::SoundComponent>(
            *m_App, [this](std::string_view p) { return m_Resources->Resolve(p); });
        // The group names are also part of the settings keys, as in Setting.MusicMuted, and a name
        // outside this list is reported as invalid.
        for (const char* group : {"Music", "Sound", "UISound"}) {
            m_Sound->AddSoundGroup(group);
        }
        tavrik::DataTableExtension::RegisterDataRowTypes(m_Tables);
        for (const char* table : {"MusicInfo", "SoundInfo", "UISoundInfo"}) {
            tavrik::DataTableExtension::LoadDataTable(
                m_Tables, table,
                std::string(FRUVIA_SOURCE_DIR) + "/assets/tables/" + table + ".txt");
        }
        // The table component is built without the app, so it is updated here by hand, after the
        // loads and before a test reads a row.
        m_Tables.Update();
        tavrik::GameEntryBase::DataTable() = &m_Tables;
        tavrik::GameEntryBase::Setting() = &m_Setting;
        // Capturing begins after the tables are loaded, so the lists compared below hold only what
        // the test itself caused.
        m_Warnings.emplace(fw::LogLevel::Warning);
    }
    void TearDown() override {
        m_Warnings.reset();
        SoundExtension::Reset();
        // m_Tables and m_Setting are plain members that die after TearDown, so the registry is
        // initialised again while they still exist.
        tavrik::GameEntryBase::Init();
        m_Sound.reset();
        m_Resources.reset();
        m_App.reset();
    }

    // Runs a frame before it asks, so sounds started or stopped just before are counted as they
    // stand after an update. Each call therefore moves time on by one frame.
    std::vector<int> Playing(const char* group) {
        m_App->RunFrames(1);
        return m_Sound->GetPlayingSerialIds(group);
    }

    fwtest::TempDir m_Data;
    std::unique_ptr<fw::App> m_App;
    std::unique_ptr<fw::ResourceComponent> m_Resources;
    std::unique_ptr<fw::SoundComponent> m_Sound;
    fw::DataTableComponent m_Tables;
    // The store lives in memory, so no saved setting passes from one test to the next. It is
    // declared before m_Setting, which is built on it.
    fw::SettingsDatabase m_Db{fw::SettingsDatabaseDef{":memory:", false}};
    fw::SettingComponent m_Setting{m_Db};
    std::optional<fwtest::LogCapture> m_Warnings;
};

TEST_F(SoundExtensionTest, OneMusicTrackPlaysAtATimeAndIsRemembered) {
    // After Reset the last id is already 1000, before any music has been played.
    EXPECT_EQ(SoundExtension::LastMusicID(), 1000);
    SoundExtension::StopMusic(*m_Sound);  // nothing plays yet: no effect, no warning

    const std::optional<int> home = SoundExtension::PlayMusic(*m_Sound, 1000);
    ASSERT_TRUE(home.has_value());
    const std::optional<int> game = SoundExtension::PlayMusic(*m_Sound, 1001);
    ASSERT_TRUE(game.has_value());
    EXPECT_EQ(SoundExtension::LastMusicID(), 1001);
    EXPECT_EQ(SoundExtension::MusicSerialId(), game);
    // Track 1000 was started first, but only the serial id of 1001 is left: starting a track ends
    // the one before it.
    EXPECT_EQ(Playing("Music"), std::vector<int>{*game});
    // The text after << is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(m_Warnings->Lines().empty()) << m_Warnings->Lines().front();

    SoundExtension::StopMusic(*m_Sound);
    EXPECT_FALSE(SoundExtension::MusicSerialId().has_value());
    EXPECT_TRUE(Playing("Music").empty());
}

TEST_F(SoundExtensionTest, MusicWithoutARowStopsTheOldTrackAndKeepsTheLastId) {
    ASSERT_TRUE(SoundExtension::PlayMusic(*m_Sound, 1000).has_value());
    // Id 7 has no row. The call stops track 1000 all the same, so the serial id is empty
    // afterwards, while LastMusicID still names a track that can be started again.
    EXPECT_EQ(SoundExtension::PlayMusic(*m_Sound, 7), std::nullopt);
    EXPECT_EQ(m_Warnings->Lines(),
              std::vector<std::string>{"Can not load music '7' from data table."});
    EXPECT_EQ(SoundExtension::LastMusicID(), 1000) << "an ad's end restarts the previous track";
    EXPECT_FALSE(SoundExtension::MusicSerialId().has_value());
    EXPECT_TRUE(Playing("Music").empty());
}

TEST_F(SoundExtensionTest, SoundsByIdPlayInTheirGroupsOrWarnWithoutARow) {
    const std::optional<int> click = SoundExtension::PlayUISound(*m_Sound, 11);
    const std::optional<int> flat = SoundExtension::PlaySoundById(*m_Sound, 100);
    // The pan comes from the side the sound is on: x = 5 gives a pan of 1, and the entity at x =
    // -5 gives -1.
    const std::optional<int> right =
        SoundExtension::PlaySoundById(*m_Sound, 108, fw::Vec3{5.f, 0.f, 0.f}, true);
    // The node stays in scope until the test ends, so the entity that sound 109 follows is alive
    // whenever its pan is read.
    fw::Node holder("Fruit");
    holder.SetLocalPosition({-5.f, 2.f, 0.f});
    auto* entity = holder.AddComponent<fw::EntityLogic>();
    const std::optional<int> left = SoundExtension::PlaySoundById(*m_Sound, 109, entity, true);
    // All four must have started, because the checks below dereference the ids.
    ASSERT_TRUE(click && flat && right && left);
    EXPECT_EQ(Playing("UISound"), std::vector<int>{*click});
    // Asks the component directly, since the call to Playing above has already run the frame. The
    // three are flat, right and left; the click counts in its own group.
    const std::vector<int> effects = m_Sound->GetPlayingSerialIds("Sound");
    EXPECT_EQ(effects.size(), 3u);
    EXPECT_FLOAT_EQ(m_Sound->GetEffectivePan(*right), 1.f);
    EXPECT_FLOAT_EQ(m_Sound->GetEffectivePan(*left), -1.f) << "follows the entity's node";
    // The row's volume within the group: SoundInfo 108 is 0.8.
    EXPECT_NEAR(m_Sound->GetEffectiveVolume(*right), 0.8f, 1e-4f);

    // A missing row gives no serial id through any of these three calls, and the warning has the
    // same wording for effects and interface sounds.
    EXPECT_EQ(SoundExtension::PlaySoundById(*m_Sound, 99), std::nullopt);
    EXPECT_EQ(SoundExtension::PlaySoundById(*m_Sound, 98, fw::Vec3{}), std::nullopt);
    EXPECT_EQ(SoundExtension::PlayUISound(*m_Sound, 97), std::nullopt);
    EXPECT_EQ(m_Warnings->Lines(),
              (std::vector<std::string>{"Can not load UI sound '99' from data table.",
                                        "Can not load UI sound '98' from data table.",
                                        "Can not load UI sound '97' from data table."}));

    // StopSound takes the id by reference and empties it, so a second call with the same variable
    // has nothing to stop and returns false.
    std::optional<int> loop = right;
    EXPECT_TRUE(SoundExtension::StopSound(*m_Sound, loop));
    EXPECT_FALSE(loop.has_value());
    EXPECT_FALSE(SoundExtension::StopSound(*m_Sound, loop));
}

TEST_F(SoundExtensionTest, MuteAndVolumeAreStoredPerGroupAndBadNamesOnlyWarn) {
    SoundExtension::Mute(*m_Sound, "Music", true);
    SoundExtension::SetVolume(*m_Sound, "Sound", 0.3f);
    EXPECT_TRUE(SoundExtension::IsMuted(*m_Sound, "Music"));
    EXPECT_FALSE(SoundExtension::IsMuted(*m_Sound, "Sound"));
    EXPECT_FLOAT_EQ(SoundExtension::GetVolume(*m_Sound, "Sound"), 0.3f);
    EXPECT_TRUE(m_Setting.GetBool("Setting.MusicMuted"));
    EXPECT_FLOAT_EQ(m_Setting.GetFloat("Setting.SoundVolume"), 0.3f);
    // Only a value that was set is written: muting Music and changing the volume of Sound leave no
    // key for UISound.
    EXPECT_FALSE(m_Setting.HasSetting("Setting.UISoundMuted"));

    // Each of the four calls logs one warning, in call order. An empty name has its own text, and
    // the getters fall back to false and 0.
    SoundExtension::Mute(*m_Sound, "", true);
    SoundExtension::SetVolume(*m_Sound, "Voice", 0.5f);
    EXPECT_FALSE(SoundExtension::IsMuted(*m_Sound, "Voice"));
    EXPECT_FLOAT_EQ(SoundExtension::GetVolume(*m_Sound, ""), 0.f);
    EXPECT_EQ(
        m_Warnings->Lines(),
        (std::vector<std::string>{"Sound group is invalid.", "Sound group 'Voice' is invalid.",
                                  "Sound group 'Voice' is invalid.", "Sound group is invalid."}));
    // A rejected name must not reach the store. Setting.Muted is the key that an empty group name
    // would produce.
    EXPECT_FALSE(m_Setting.HasSetting("Setting.VoiceVolume"));
    EXPECT_FALSE(m_Setting.HasSetting("Setting.Muted"));
}

}  // namespace
