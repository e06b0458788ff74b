#pragma once

#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "BoardTestSupport.h"
#include "framework/localization/LocalizationComponent.h"
#include "framework/ui/UIComponent.h"
#include "game/board/BoardForms.h"
#include "game/board/BoardKeys.h"
#include "game/board/GameForm.h"
#include "game/config/DataTableExtension.h"
#include "game/platform/AnalyticsLog.h"
#include "game/platform/PlatformComponent.h"
#include "game/platform/PlatformHooks.h"
#include "game/platform/PlatformRegistry.h"
#include "game/platform/TalkingDataComponent.h"
#include "game/screens/HomeForm.h"
#include "game/screens/SmallForms.h"
#include "game/shell/ADSetting.h"
#include "game/ui/GameText.h"
#include "game/ui/GameUiTypes.h"
#include "game/ui/SoundExtension.h"
#include "game/ui/UGuiGroupHelper.h"
#include "game/ui/UIExtension.h"
#include "support/TestLanguage.h"
#include "support/UiDriver.h"

namespace formtest {

// A platform component whose reward videos the test answers: every request is recorded with
// its position and waits until Answer() gives it a status.
class FakePlatform : public tavrik::PlatformComponent {
public:
    void ShowAd(tavrik::AdsType type, std::string_view placeId, CallBack callBack, float,
                float) override {
        positions.emplace_back(placeId);
        m_Pending.push_back({type, std::move(callBack)});
    }
    // Answers the oldest request waiting; false when none waits.
    bool Answer(tavrik::CallBackStatus status) {
        if (m_Pending.empty()) {
            return false;
        }
        auto [type, callBack] = std::move(m_Pending.front());
        m_Pending.pop_front();
        if (callBack) {
            callBack(std::any(type), status);
        }
        return true;
    }
    std::size_t Waiting() const { return m_Pending.size(); }

    std::vector<std::string> positions;

private:
    std::deque<std::pair<tavrik::AdsType, CallBack>> m_Pending;
};

// The board rig of the board tests plus the game's UI on top, as the entry builds it: the UI
// component with the groups "Default", "Second" and "Third", the layouts of assets/ui, the UI
// tables (forms, ranks, interface sounds), every form registered, the rewarded videos on the
// platform route through FakePlatform, the game analytics recorded to the data folder, and the
// player at level 5 (every prop unlocked). The level opens the in-game screen as in the game.
class GameFormRig {
public:
    static constexpr const char* kForms = "Assets/GameMain/GMResources/UI/UIForms/";

    GameFormRig() {
        using R = tavrik::GameEntryBase;
        fw::DataTableComponent& tables = *R::DataTable();
        for (const char* table : {"UIFormInfo", "RankInfo", "UISoundInfo"}) {
            tavrik::DataTableExtension::LoadDataTable(
                tables, table,
                boardtest::BoardRig::Source("assets/tables/" + std::string(table) + ".txt")
                    .string());
        }
        tables.Update();
        R::Sound()->AddSoundGroup(tavrik::SoundExtension::UISoundGroupName);
        R::Sound()->AddSoundGroup(tavrik::SoundExtension::MusicGroupName);
        tavrik::SoundExtension::Reset();

        m_Assets.LinkSource("assets/ui", kForms);
        m_UiResources = std::make_unique<fw::ResourceComponent>(m_Assets.Root());
        m_UiResources->Attach(board.App());
        tavrik::GameUiTypes::Register();
        tavrik::SmallForms::Register();
        tavrik::HomeForm::Register();
        tavrik::BoardForms::Register();
        fw::UIComponentDef def;
        def.localize = tavrik::GameText::Localizer();
        def.groupHelper = [](const std::string&) {
            return std::make_unique<tavrik::UGuiGroupHelper>();
        };
        m_Ui = std::make_unique<fw::UIComponent>(board.App(), *m_UiResources, R::Render(), def);
        m_Ui->AddUIGroup("Default", 0);
        m_Ui->AddUIGroup("Second", 1);
        m_Ui->AddUIGroup("Third", 2);
        R::UI() = m_Ui.get();
        m_Localization = fwtest::GameDictionary();
        R::Localization() = m_Localization.get();
        m_Driver = std::make_unique<fwtest::UiDriver>(board.App(), *m_Ui);

        board.Config().ADSetting = tavrik::ADSetting::OneSDK;
        R::Platform() = &platform;
        tavrik::PlatformRegistry::Init();
        tavrik::PlatformRegistry::TalkingData() = &m_TalkingData;
        tavrik::PlatformHooks::Set({});
        board.Player().UserData().currentLevel = 5;
        tavrik::BoardHooks::Get().openGameForm = [this] {
            tavrik::UIExtension::OpenUIForm(*m_Ui, tavrik::UIFormId::GameForm);
        };
    }

    ~GameFormRig() {
        tavrik::PlatformRegistry::Init();
        tavrik::GameEntryBase::Platform() = nullptr;
        tavrik::GameEntryBase::UI() = nullptr;
        tavrik::GameEntryBase::Localization() = nullptr;
        m_Driver.reset();
        m_Ui.reset();
        m_UiResources.reset();
        m_Localization.reset();
    }

    GameFormRig(const GameFormRig&) = delete;
    GameFormRig& operator=(const GameFormRig&) = delete;

    fw::UIComponent& Ui() { return *m_Ui; }
    fwtest::UiDriver& Driver() { return *m_Driver; }
    fw::DataNodeComponent& Data() { return board.Data(); }
    void Run(int frames) { board.Run(frames); }

    // The open form of an id, or null.
    template <typename T>
    T* Form(tavrik::UIFormId id) {
        return dynamic_cast<T*>(tavrik::UIExtension::GetUIForm(*m_Ui, id));
    }
    bool IsOpen(tavrik::UIFormId id) { return tavrik::UIExtension::HasUIForm(*m_Ui, id); }
    // Opens a form and runs until it is open (a few frames).
    template <typename T>
    T* Open(tavrik::UIFormId id, std::any userData = {}) {
        tavrik::UIExtension::OpenUIForm(*m_Ui, id, std::move(userData));
        m_Driver->WaitUntil([&] { return IsOpen(id); }, 10);
        return Form<T>(id);
    }

    // Shows the level, which opens the in-game screen; runs until the first fruit is there and
    // the settings panel (out on the very first opening) has slid back.
    tavrik::GameForm* StartGame() {
        board.ShowLevel();
        m_Driver->WaitUntil(
            [&] { return board.Level() != nullptr && board.Level()->IsGameBegun(); }, 30);
        m_Driver->WaitUntil([&] { return IsOpen(tavrik::UIFormId::SettingForm); }, 10);
        if (auto* settings = Form<tavrik::UGuiForm>(tavrik::UIFormId::SettingForm)) {
            settings->Invoke("OnHideClick", nullptr);
        }
        Run(40);
        return Form<tavrik::GameForm>(tavrik::UIFormId::GameForm);
    }

    // A node of an open form by path ("GameForm/HammerUINode/Btn_Hammer").
    fw::Node& Node(std::string_view path) { return m_Driver->Require(path); }
    bool Shown(std::string_view path) {
        fw::Node* n = m_Driver->Find(path);
        return n != nullptr && n->ActiveInHierarchy();
    }

    // Saves the last frame as <build>/screenshots/<name>.png.
    void Shot(const std::string& name) {
        const std::filesystem::path dir = std::filesystem::path(FRUVIA_BINARY_DIR) / "screenshots";
        std::filesystem::create_directories(dir);
        EXPECT_TRUE(board.App().GetBackend().SaveScreenshot((dir / (name + ".png")).string()));
    }
    // Saves the shot and checks what a look would: the frame shows something and the named
    // elements are shown, inside the screen and apart.
    void Look(const std::string& name, const std::vector<std::string>& elements) {
        Shot(name);
        EXPECT_TRUE(Driver().LooksRight(elements)) << name;
    }

    // The game-analytics events of that name sent so far: their parameters, in order.
    std::vector<nlohmann::json> Analytics(std::string_view event) const {
        std::vector<nlohmann::json> out;
        std::ifstream in(tavrik::AnalyticsLog::GameAnalytics().File());
        std::string line;
        while (std::getline(in, line)) {
            nlohmann::json j = nlohmann::json::parse(line, nullptr, false);
            if (!j.is_discarded() && j.value("event", "") == event) {
                out.push_back(j["parameters"]);
            }
        }
        return out;
    }
    // The "State" values of the events of that name, in order.
    std::vector<std::string> States(std::string_view event) const {
        std::vector<std::string> out;
        for (const nlohmann::json& p : Analytics(event)) {
            out.push_back(p.value("State", ""));
        }
        return out;
    }

    boardtest::BoardRig board;
    FakePlatform platform;
    boardtest::LogCapture warnings;
    boardtest::LogCapture errors{fw::LogLevel::Error};

private:
    fwtest::UiAssetTree m_Assets;
    std::unique_ptr<fw::ResourceComponent> m_UiResources;
    std::unique_ptr<fw::LocalizationComponent> m_Localization;
    std::unique_ptr<fw::UIComponent> m_Ui;
    std::unique_ptr<fwtest::UiDriver> m_Driver;
    tavrik::TalkingDataComponent m_TalkingData;
};

}  // namespace formtest
