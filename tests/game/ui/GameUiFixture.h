/*
 * Builds a headless game UI before each test and takes it down afterwards. SetUp runs Start, which
 * creates the app and its components, adds the UI groups and then publishes raw pointers to them
 * through the static GameEntryBase accessors that game code reads. TearDown runs Stop, which
 * destroys the objects from the last user back to the app and then calls Init on the static state
 * again. The fixture owns the objects and GameEntryBase only borrows them, so those pointers are
 * good just between Start and Stop. A layout has to be in the scratch tree before the form that
 * uses it is opened.
 */
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "framework/app/App.h"
#include "framework/data/DataTableComponent.h"
#include "framework/localization/LocalizationComponent.h"
#include "framework/log/Log.h"
#include "framework/render/RenderSystem.h"
#include "framework/resource/ResourceComponent.h"
#include "framework/routine/RoutineRunner.h"
#include "framework/tween/TweenManager.h"
#include "framework/ui/UIComponent.h"
#include "game/config/GMUIFormInfo.h"
#include "game/shell/GameEntryBase.h"
#include "game/ui/GameText.h"
#include "game/ui/GameUiTypes.h"
#include "game/ui/UGuiGroupHelper.h"
#include "game/ui/UIUtils.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"
#include "support/TestLanguage.h"
#include "support/UiDriver.h"

namespace gameuitest {

// Asset folder that WriteForm and LinkGameForms share. The trailing slash is needed, because
// WriteForm appends the bare form name to it.
inline constexpr const char* kForms = "Assets/GameMain/GMResources/UI/UIForms/";

// The game's UI as the entry builds it, headless: the UI with the groups "Default" (0),
// "Second" (1) and "Third" (2) and the game's group helper, the real UIFormInfo table, the
// routine runner, tweens and localisation, all in the registry. Layouts come from a scratch
// tree (WriteForm) or, with LinkGameForms(), from assets/ui. Log lines of warning and above
// are captured.
class GameUiFixture : public ::testing::Test {
protected:
    void SetUp() override { Start(540, 960); }
    void TearDown() override { Stop(); }

    // Construction order matters here: the render system needs the app and the scene, and the UI
    // takes references to the app and the resources plus the render pointer.
    void Start(int width, int height) {
        tavrik::GameEntryBase::Init();
        tavrik::UIUtils::Init();
        tavrik::GameUiTypes::Register();
        fw::AppOptions o;
        o.headless = true;
        o.dataDir = m_Data.Path().string();
        o.assetDir = m_Assets.Root().string();
        o.windowWidth = width;
        o.windowHeight = height;
        o.seed = 5;
        m_App = std::make_unique<fw::App>(o);
        m_App->Init();
        m_Scene = std::make_unique<fw::Scene>();
        m_Render = std::make_unique<fw::RenderSystem>(*m_App, *m_Scene);
        m_Resources = std::make_unique<fw::ResourceComponent>(m_Assets.Root());
        m_Resources->Attach(*m_App);
        m_Routines = std::make_unique<fw::RoutineRunner>(*m_App);
        m_Tweens = std::make_unique<fw::TweenManager>(*m_App);
        m_Localization = fwtest::GameDictionary();
        m_Tables = std::make_unique<fw::DataTableComponent>();
        m_Tables->RegisterDataRowType<tavrik::GMUIFormInfo>("Tavrik.GMUIFormInfo");
        auto& table = m_Tables->CreateDataTable<tavrik::GMUIFormInfo>();
        // The rows come from the source tree and not from the scratch tree, so the tests see the
        // real form ids, groups and instance rules.
        table.ParseText(ReadFile(std::string(FRUVIA_SOURCE_DIR) + "/assets/tables/UIFormInfo.txt"),
                        "UIFormInfo.txt");
        fw::UIComponentDef def;
        def.localize = tavrik::GameText::Localizer();
        def.groupHelper = [](const std::string&) {
            return std::make_unique<tavrik::UGuiGroupHelper>();
        };
        m_Ui = std::make_unique<fw::UIComponent>(*m_App, *m_Resources, m_Render.get(), def);
        m_Ui->AddUIGroup("Default", 0);
        m_Ui->AddUIGroup("Second", 1);
        m_Ui->AddUIGroup("Third", 2);
        m_Driver = std::make_unique<fwtest::UiDriver>(*m_App, *m_Ui);

        using tavrik::GameEntryBase;
        // Published only once everything exists, so code that reads the accessors finds a complete
        // set. A test may overwrite one of them, for example with a null data table, as the next
        // Start assigns them again.
        GameEntryBase::App() = m_App.get();
        GameEntryBase::Event() = &m_App->Event();
        GameEntryBase::DataNode() = &m_App->DataNode();
        GameEntryBase::Timer() = &m_App->Timer();
        GameEntryBase::Resource() = m_Resources.get();
        GameEntryBase::UI() = m_Ui.get();
        GameEntryBase::DataTable() = m_Tables.get();
        GameEntryBase::Routines() = m_Routines.get();
        GameEntryBase::Tweens() = m_Tweens.get();
        GameEntryBase::Localization() = m_Localization.get();
        GameEntryBase::Render() = m_Render.get();
        GameEntryBase::Scene() = m_Scene.get();

        // Starts last, so warnings logged during the setup above are not in m_Log and a test can
        // expect an empty log.
        m_Log.emplace(fwtest::LogCapture::AtLeast{fw::LogLevel::Warning});
    }

    // Reverse of Start: the driver and the UI refer to the app and the resources, so they go first
    // and the app goes last.
    void Stop() {
        m_Log.reset();
        m_Driver.reset();
        m_Ui.reset();
        m_Tables.reset();
        m_Localization.reset();
        m_Tweens.reset();
        m_Routines.reset();
        m_Resources.reset();
        m_Render.reset();
        m_Scene.reset();
        m_App.reset();
        tavrik::GameEntryBase::Init();
        tavrik::UIUtils::Init();
    }

    // A path that cannot be opened gives an empty string and no error, so a wrong path shows up
    // later as a table without content.
    static std::string ReadFile(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }

    // Writes the layout of a form asset name ("SettingForm") into the scratch tree.
    void WriteForm(const std::string& assetName, const std::string& json) {
        m_Assets.Write(std::string(kForms) + assetName + ".json", json);
    }
    // Uses the game's own layouts (assets/ui) as the forms folder.
    void LinkGameForms() { m_Assets.LinkSource("assets/ui", kForms); }

    // Declared before the components, so the folders they read from are still there when the
    // members are destroyed.
    fwtest::TempDir m_Data;
    fwtest::UiAssetTree m_Assets;
    std::unique_ptr<fw::App> m_App;
    std::unique_ptr<fw::Scene> m_Scene;
    std::unique_ptr<fw::RenderSystem> m_Render;
    std::unique_ptr<fw::ResourceComponent> m_Resources;
    std::unique_ptr<fw::RoutineRunner> m_Routines;
    std::unique_ptr<fw::TweenManager> m_Tweens;
    std::unique_ptr<fw::LocalizationComponent> m_Localization;
    std::unique_ptr<fw::DataTableComponent> m_Tables;
    std::unique_ptr<fw::UIComponent> m_Ui;
    std::unique_ptr<fwtest::UiDriver> m_Driver;
    std::optional<fwtest::LogCapture> m_Log;
};

}  // namespace gameuitest
