/*
 * Sets up a world for platform tests in which time moves only by hand. SetUp clears the
 * process-wide state first, then puts the fixture's own settings, timer, tables, configuration,
 * dictionary, hooks and clock sources into the global registry as raw pointers and lambdas. A test
 * then moves time, adds table rows and reads back what the analytics back ends wrote as parsed
 * JSON lines. TearDown clears the globals again, because they refer to members that end with the
 * fixture.
 */
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "framework/app/TimerComponent.h"
#include "framework/data/DataTableComponent.h"
#include "framework/log/Log.h"
#include "framework/settings/PreferenceStore.h"
#include "framework/settings/SettingComponent.h"
#include "framework/settings/SettingsDatabase.h"
#include "game/config/DataTableExtension.h"
#include "game/config/GMDictionaryData.h"
#include "game/config/GMQXAdvertisingInfo.h"
#include "game/config/GMQXStatisticsInfo.h"
#include "game/net/GMTimeUtils.h"
#include "game/platform/AnalyticsLog.h"
#include "game/platform/PlatformHooks.h"
#include "game/platform/PlatformRegistry.h"
#include "game/player/IPlayerServerGateway.h"
#include "game/player/PlayerService.h"
#include "game/shell/GMConfigComponent.h"
#include "game/shell/GameEntryBase.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"
#include "support/TestLanguage.h"

namespace platformtest {

// The condition list of the server, answered at once.
class ConditionGateway : public tavrik::IPlayerServerGateway {
public:
    explicit ConditionGateway(std::vector<std::pair<std::int32_t, std::int32_t>> conditions)
        : m_Conditions(std::move(conditions)) {}
    void InitCommandHandler() override {}
    // Calls done before returning, so the whole reply is handled inside the request and a test
    // needs no waiting step. The reply is a success even with an empty list.
    void RequestCondition(ConditionCallback done) override {
        tavrik::ConditionReply reply;
        reply.success = true;
        reply.conditions = m_Conditions;
        done(reply);
    }
    bool IsNetworkReachable() const override { return true; }

private:
    std::vector<std::pair<std::int32_t, std::int32_t>> m_Conditions;
};

// One line of an analytics file.
struct AnalyticsLine {
    std::string event;
    nlohmann::json parameters;
};

// 2026-12-23 01:15:00 in UTC+8 as Unix ticks: the machine clock of every test.
inline std::int64_t TestWallClockTicks() {
    return tavrik::GMDateTime::FromCalendar(2026, 12, 23, 1, 15, 0).UnixTicks();
}

// A registry with an in-memory settings database, timers driven by hand, data tables with the
// two statistics tables, the configuration, the game clock on a hand-driven source, analytics
// files in a temporary folder and hooks that count music changes and hints.
class PlatformFixture : public ::testing::Test {
protected:
    void SetUp() override {
        // Has to stay ahead of the installs below: it also resets the clock sources, the hooks and
        // the analytics folder, and would undo them if it ran later.
        ResetGlobals();
        // The first lambda reads m_Monotonic at each call, so AdvanceClock takes effect without
        // another Reset. The second gives the same wall time however far the monotonic source has
        // moved.
        tavrik::GMTimeUtils::Reset([this] { return m_Monotonic; },
                                   [] { return TestWallClockTicks(); });
        tavrik::DataTableExtension::RegisterDataRowTypes(m_Tables);
        m_Statistics = &m_Tables.CreateDataTable<tavrik::GMQXStatisticsInfo>();
        m_Advertising = &m_Tables.CreateDataTable<tavrik::GMQXAdvertisingInfo>();
        tavrik::AnalyticsLog::SetDirectory(m_Dir.Path() / "analytics");
        tavrik::PlatformHooks hooks;
        // The hooks capture this, so they must not be left installed once the fixture is gone;
        // ResetGlobals replaces them with an empty set.
        hooks.stopMusic = [this] { ++m_MusicStops; };
        hooks.playLastMusic = [this] { ++m_MusicStarts; };
        hooks.openHint = [this](const std::string& text) { m_Hints.push_back(text); };
        tavrik::PlatformHooks::Set(std::move(hooks));
        // Each registry function returns a reference to a pointer slot, so ownership stays with
        // the fixture. The Platform slot is not filled here; a test that needs one sets it after
        // this SetUp.
        tavrik::GameEntryBase::Setting() = m_Setting.get();
        tavrik::GameEntryBase::Preferences() = m_Preferences.get();
        tavrik::GameEntryBase::Timer() = &m_Timer;
        tavrik::GameEntryBase::DataTable() = &m_Tables;
        tavrik::GameEntryBase::GmConfig() = &m_Config;
        tavrik::GameEntryBase::Localization() = m_Localization.get();
        m_Config.SetDataDirectory(m_Dir.Path());
    }

    void TearDown() override { ResetGlobals(); }

    static void ResetGlobals() {
        tavrik::GMDictionaryData::Reset();
        tavrik::PlayerService::Reset();
        // The fixture owns the gateway and hands over only a raw pointer, so the pointer is
        // cleared before m_Gateway is destroyed.
        tavrik::PlayerService::SetServerGateway(nullptr);
        tavrik::GameEntryBase::Init();
        tavrik::PlatformRegistry::Init();
        tavrik::PlatformHooks::Set({});
        tavrik::AnalyticsLog::SetDirectory({});
        tavrik::GMTimeUtils::Reset();
    }

    // Runs the timers frame by frame (60 a second) for that much game and real time.
    void Run(double seconds) {
        // Adding 0.5 rounds to the nearest frame: 0.1 s gives 6.5, cut to 6 frames, while 0.005 s
        // gives 0.8, cut to 0, and the timers are not updated at all.
        const int frames = static_cast<int>(seconds * 60.0 + 0.5);
        for (int i = 0; i < frames; ++i) {
            ++m_Frame;
            m_GameTime += 1.0 / 60.0;
            m_RealTime += 1.0 / 60.0;
            m_Timer.Update(m_GameTime, m_RealTime);
        }
    }
    // Real time only (game time paused), as while a video covers the game.
    void RunReal(double seconds) {
        // Rounds as Run does, but passes the same game time in each frame and leaves m_Frame
        // alone, so only what is measured in real time moves on.
        const int frames = static_cast<int>(seconds * 60.0 + 0.5);
        for (int i = 0; i < frames; ++i) {
            m_RealTime += 1.0 / 60.0;
            m_Timer.Update(m_GameTime, m_RealTime);
        }
    }
    // Moves the game clock's monotonic source on.
    void AdvanceClock(std::int64_t millis) { m_Monotonic += std::chrono::milliseconds(millis); }

    // Makes the server's condition list known (through the player service).
    void SetConditions(std::vector<std::pair<std::int32_t, std::int32_t>> conditions) {
        // On a second call this destroys the earlier gateway while the service still has its
        // pointer, so nothing may use the service before the next line has replaced it.
        m_Gateway = std::make_unique<ConditionGateway>(std::move(conditions));
        tavrik::PlayerService::SetServerGateway(m_Gateway.get());
        tavrik::PlayerService::Instance().RequestCondition();
    }

    void AddStatisticsRow(int id, int eventId, int idx, std::string key, std::string parameter) {
        tavrik::GMQXStatisticsInfo row;
        // The row is filled through its own FromJson, so the member names here must be the ones
        // that method reads.
        row.FromJson({{"Id", id},
                      {"EventId", eventId},
                      {"Idx", idx},
                      {"Key", std::move(key)},
                      {"Parameter", std::move(parameter)}});
        m_Statistics->AddDataRow(std::move(row));
    }
    void AddAdvertisingRow(int id, std::string type, std::string position,
                           std::string positionType) {
        tavrik::GMQXAdvertisingInfo row;
        row.FromJson({{"Id", id},
                      {"AdType", std::move(type)},
                      {"AdPosition", std::move(position)},
                      {"AdPositionType", std::move(positionType)}});
        m_Advertising->AddDataRow(std::move(row));
    }

    // The lines written so far to an analytics back end's file.
    std::vector<AnalyticsLine> Lines(const tavrik::AnalyticsLog& log) const {
        // Reads the file afresh at each call. A missing file gives an empty list, as the first
        // getline fails; a line that is not JSON, or lacks either member, throws and fails the
        // test.
        std::vector<AnalyticsLine> lines;
        std::ifstream in(log.File());
        std::string text;
        while (std::getline(in, text)) {
            const nlohmann::json json = nlohmann::json::parse(text);
            lines.push_back({json.at("event").get<std::string>(), json.at("parameters")});
        }
        return lines;
    }
    std::vector<std::string> Events(const tavrik::AnalyticsLog& log) const {
        std::vector<std::string> events;
        for (const AnalyticsLine& line : Lines(log)) {
            events.push_back(line.event);
        }
        return events;
    }
    std::vector<AnalyticsLine> EventLines() const {
        return Lines(tavrik::AnalyticsLog::EventAnalytics());
    }
    std::vector<AnalyticsLine> PublisherLines() const {
        return Lines(tavrik::AnalyticsLog::PublisherAnalytics());
    }

    fwtest::TempDir m_Dir;
    std::chrono::nanoseconds m_Monotonic{0};
    std::int64_t m_Frame = 0;
    double m_GameTime = 0.0;
    double m_RealTime = 0.0;
    // Must be declared before m_Setting and m_Preferences, which are built on *m_Db: members are
    // made in this order and destroyed in reverse, so the database outlives both stores.
    std::unique_ptr<fw::SettingsDatabase> m_Db =
        std::make_unique<fw::SettingsDatabase>(std::filesystem::path(":memory:"));
    std::unique_ptr<fw::SettingComponent> m_Setting = std::make_unique<fw::SettingComponent>(*m_Db);
    std::unique_ptr<fw::PreferenceStore> m_Preferences =
        std::make_unique<fw::PreferenceStore>(*m_Db);
    fw::TimerComponent m_Timer;
    fw::DataTableComponent m_Tables;
    tavrik::GMConfigComponent m_Config;
    // The game's dictionary, in the rigs' language: hints are looked up by key.
    std::unique_ptr<fw::LocalizationComponent> m_Localization = fwtest::GameDictionary();
    // Both table pointers refer to tables held by m_Tables and are null until SetUp has run, so
    // the row helpers cannot be used before that.
    fw::DataTable<tavrik::GMQXStatisticsInfo>* m_Statistics = nullptr;
    fw::DataTable<tavrik::GMQXAdvertisingInfo>* m_Advertising = nullptr;
    std::unique_ptr<ConditionGateway> m_Gateway;
    int m_MusicStops = 0;
    int m_MusicStarts = 0;
    std::vector<std::string> m_Hints;
};

}  // namespace platformtest
