#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "framework/app/TimerComponent.h"
#include "framework/data/DataTableComponent.h"
#include "framework/event/EventComponent.h"
#include "framework/log/Log.h"
#include "framework/settings/PreferenceStore.h"
#include "framework/settings/SettingComponent.h"
#include "framework/settings/SettingsDatabase.h"
#include "game/board/RedPointEventArgs.h"
#include "game/board/UIChangeEventArgs.h"
#include "game/config/DataTableExtension.h"
#include "game/config/GMOnLineRewardInfo.h"
#include "game/config/GMUserInfo.h"
#include "game/net/GMTimeUtils.h"
#include "game/player/PlayerService.h"
#include "game/player/UserParamCatalogue.h"
#include "game/shell/GMConfigComponent.h"
#include "game/shell/GameEntryBase.h"
#include "support/LogCapture.h"

namespace playertest {

// 2026-12-23 01:15:00 in UTC+8, the machine clock of every test, as Unix ticks.
inline std::int64_t TestWallClockTicks() {
    return tavrik::GMDateTime::FromCalendar(2026, 12, 23, 1, 15, 0).UnixTicks();
}

// The user-info rows of the shipped table: ids 1..26 with the new-player texts, except that
// FeiLiaoCount starts at 100 as the shipped table says.
inline std::vector<std::pair<std::int32_t, std::string>> ShippedUserInfo() {
    std::vector<std::pair<std::int32_t, std::string>> rows;
    for (const tavrik::UserParam& param : tavrik::UserParamCatalogue::Entries()) {
        rows.emplace_back(param.id, param.id == 21 ? "100" : param.newPlayerText);
    }
    return rows;
}

// A registry with an in-memory settings database, events, timers, data tables and the
// configuration; a fresh PlayerService; the game clock on a hand-driven monotonic source.
class PlayerFixture : public ::testing::Test {
protected:
    void SetUp() override {
        tavrik::PlayerService::Reset();
        tavrik::PlayerService::SetServerGateway(nullptr);
        tavrik::PlayerService::SetHooks({});
        tavrik::GameEntryBase::Init();
        tavrik::GMTimeUtils::Reset([this] { return m_Monotonic; },
                                   [] { return TestWallClockTicks(); });
        tavrik::DataTableExtension::RegisterDataRowTypes(m_Tables);
        m_UserInfo = &m_Tables.CreateDataTable<tavrik::GMUserInfo>();
        m_OnLineReward = &m_Tables.CreateDataTable<tavrik::GMOnLineRewardInfo>();
        SetUserInfo(ShippedUserInfo());
        m_Events.Subscribe(tavrik::RedPointEventArgs::EventId(), this, &PlayerFixture::OnRedPoint);
        m_Events.Subscribe(tavrik::UIChangeEventArgs::EventId(), this, &PlayerFixture::OnUIChange);
        Register();
    }

    void TearDown() override {
        tavrik::PlayerService::Reset();
        tavrik::PlayerService::SetServerGateway(nullptr);
        tavrik::PlayerService::SetHooks({});
        tavrik::GameEntryBase::Init();
        tavrik::GMTimeUtils::Reset();
    }

    void Register() {
        tavrik::GameEntryBase::Setting() = m_Setting.get();
        tavrik::GameEntryBase::Preferences() = m_Preferences.get();
        tavrik::GameEntryBase::Event() = &m_Events;
        tavrik::GameEntryBase::Timer() = &m_Timer;
        tavrik::GameEntryBase::DataTable() = &m_Tables;
        tavrik::GameEntryBase::GmConfig() = &m_Config;
    }

    tavrik::PlayerService& Service() { return tavrik::PlayerService::Instance(); }

    // Replaces the user-info table's rows.
    void SetUserInfo(const std::vector<std::pair<std::int32_t, std::string>>& rows) {
        m_UserInfo->RemoveAllDataRows();
        for (const auto& [id, initValue] : rows) {
            tavrik::GMUserInfo row;
            row.FromJson({{"Id", id}, {"InitValue", initValue}});
            m_UserInfo->AddDataRow(std::move(row));
        }
    }

    // Replaces the online-reward table's rows: (id, countdown seconds).
    void SetOnLineRewards(const std::vector<std::pair<std::int32_t, std::int32_t>>& rows) {
        m_OnLineReward->RemoveAllDataRows();
        for (const auto& [id, countDown] : rows) {
            tavrik::GMOnLineRewardInfo row;
            row.FromJson({{"Id", id}, {"CountDownTime", countDown}});
            m_OnLineReward->AddDataRow(std::move(row));
        }
    }

    // The stored JSON under `key`, parsed; nothing when absent.
    std::optional<nlohmann::ordered_json> Stored(std::string_view key) const {
        const std::optional<std::string> text = m_Setting->GetObjectJson(key);
        if (!text) {
            return std::nullopt;
        }
        return nlohmann::ordered_json::parse(*text);
    }

    // Stores a JSON text as another build would have written it.
    void StoreText(std::string_view key, const nlohmann::json& json) {
        m_Setting->SetObjectJson(key, json.dump());
    }

    // Moves the game clock's monotonic source on (seconds of real time).
    void Advance(double seconds) {
        m_Monotonic += std::chrono::duration_cast<std::chrono::nanoseconds>(
            std::chrono::duration<double>(seconds));
    }

    // Runs the timers for `seconds` of real time at 60 frames a second, game time paused.
    void RunRealTime(double seconds) {
        const int frames = static_cast<int>(seconds * 60.0 + 0.5);
        for (int i = 0; i < frames; ++i) {
            ++m_Frame;
            m_Timer.Update(0.0, static_cast<double>(m_Frame) / 60.0);
        }
    }

    // Delivers the queued events.
    void DeliverEvents() { m_Events.Update(); }

    void OnRedPoint(fw::EventSender, const tavrik::RedPointEventArgs& e) {
        m_RedPoints.emplace_back(e.redPointEvent, e.isShow);
    }
    void OnUIChange(fw::EventSender, const tavrik::UIChangeEventArgs& e) {
        m_UIChanges.push_back(e.uIChangeEvent);
    }

    std::chrono::nanoseconds m_Monotonic{0};
    std::int64_t m_Frame = 0;
    std::unique_ptr<fw::SettingsDatabase> m_Db =
        std::make_unique<fw::SettingsDatabase>(std::filesystem::path(":memory:"));
    std::unique_ptr<fw::SettingComponent> m_Setting = std::make_unique<fw::SettingComponent>(*m_Db);
    std::unique_ptr<fw::PreferenceStore> m_Preferences =
        std::make_unique<fw::PreferenceStore>(*m_Db);
    fw::EventComponent m_Events;
    fw::TimerComponent m_Timer;
    fw::DataTableComponent m_Tables;
    tavrik::GMConfigComponent m_Config;
    fw::DataTable<tavrik::GMUserInfo>* m_UserInfo = nullptr;
    fw::DataTable<tavrik::GMOnLineRewardInfo>* m_OnLineReward = nullptr;
    std::vector<std::pair<tavrik::RedPointEvent, bool>> m_RedPoints;
    std::vector<tavrik::UIChangeEvent> m_UIChanges;
};

}  // namespace playertest
