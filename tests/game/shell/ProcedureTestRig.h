#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "framework/app/App.h"
#include "framework/core/ComponentFactory.h"
#include "framework/entity/EntityComponent.h"
#include "framework/log/Log.h"
#include "framework/physics/PhysicsWorld.h"
#include "framework/resource/ResourceComponent.h"
#include "framework/scene/Node.h"
#include "framework/ui/UIComponent.h"
#include "game/board/BoardComponentFactories.h"
#include "game/board/BoardHooks.h"
#include "game/board/BoardLayers.h"
#include "game/config/EntityData.h"
#include "game/player/PlayerService.h"
#include "game/screens/SmallForms.h"
#include "game/shell/GameEntry.h"
#include "game/shell/GameEntryBase.h"
#include "game/shell/GameProcedures.h"
#include "game/shell/ProcedureComponent.h"
#include "game/ui/GameUiTypes.h"
#include "game/ui/SoundExtension.h"
#include "game/ui/UGuiGroupHelper.h"
#include "game/ui/UIUtils.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"
#include "support/UiDriver.h"

namespace proctest {

namespace fs = std::filesystem;

// A runtime asset tree for one app: the built tree linked in piece by piece, with single files
// replaced by a test's own text (paths below the tree's root, as
// "GameMain/GMResources/DataTables/Bytes/FruitInfo.bytes").
class RigAssets {
public:
    explicit RigAssets(std::map<std::string, std::string> overrides = {}) {
        std::vector<fs::path> special;
        for (const auto& [path, text] : overrides) {
            special.emplace_back(path);
        }
        Mirror(fs::path(FRUVIA_ASSET_DIR), m_Dir.Path(), fs::path(), special);
        for (const auto& [path, text] : overrides) {
            const fs::path file = m_Dir.Path() / path;
            fs::remove(file);
            fs::create_directories(file.parent_path());
            std::ofstream(file, std::ios::binary) << text;
        }
    }
    const fs::path& Root() const { return m_Dir.Path(); }

private:
    // Links every entry of real into mine, except the folders on the way to a special path,
    // which are made for real and mirrored one level further.
    static void Mirror(const fs::path& real, const fs::path& mine, const fs::path& rel,
                       const std::vector<fs::path>& special) {
        fs::create_directories(mine);
        for (const fs::directory_entry& entry : fs::directory_iterator(real)) {
            const fs::path childRel = rel / entry.path().filename();
            bool onTheWay = false;
            for (const fs::path& s : special) {
                const std::string a = s.generic_string();
                const std::string b = childRel.generic_string();
                onTheWay =
                    onTheWay || a == b ||
                    (a.size() > b.size() && a.compare(0, b.size(), b) == 0 && a[b.size()] == '/');
            }
            if (onTheWay && entry.is_directory()) {
                Mirror(entry.path(), mine / entry.path().filename(), childRel, special);
            } else {
                fs::create_symlink(entry.path(), mine / entry.path().filename());
            }
        }
    }

    fwtest::TempDir m_Dir;
};

// The whole app as the program builds it, headless: the game entry, the UI with the game's
// three groups and form logics, and the app phases from launch on. A data directory given by
// the caller survives the rig, so a second rig on it is the app started again.
class AppRig {
public:
    struct Options {
        int width = 540;   // pixels
        int height = 960;  // pixels
        std::map<std::string, std::string> assetOverrides;
        std::optional<fs::path> dataDir;
        bool tablet = false;
        // Seconds the loading screen stays (none: the shipped configuration's).
        std::optional<float> loadingTime;
        // More configuration values over the shipped ones: key -> JSON value text
        // ({"StayLineLoseTime", "1.5"}).
        std::map<std::string, std::string> config;
        // Game options of the command line ({"language", "en"}).
        std::map<std::string, std::string> extra;
    };

    AppRig() : AppRig(Options{}) {}
    explicit AppRig(Options options) : m_Assets(options.assetOverrides) {
        tavrik::PlayerService::Reset();
        tavrik::PlayerService::SetServerGateway(nullptr);
        tavrik::PlayerService::SetHooks({});
        tavrik::BoardHooks::Reset();
        tavrik::SoundExtension::Reset();
        tavrik::EntityExtensionBase::ResetSerialId();
        tavrik::UIUtils::Init();

        fw::AppOptions o;
        o.headless = true;
        o.dataDir = (options.dataDir ? *options.dataDir : m_OwnData.Path()).string();
        o.assetDir = m_Assets.Root().string();
        o.windowWidth = options.width;
        o.windowHeight = options.height;
        o.seed = 11;
        o.extra = options.extra;
        if (options.loadingTime) {
            options.config["LoadingTime"] = std::to_string(*options.loadingTime);
        }
        if (!options.config.empty()) {
            const fs::path config = m_OwnData.Path() / "rig-config.json";
            std::string text;
            for (const auto& [key, value] : options.config) {
                text += (text.empty() ? "{" : ", ") + ("\"" + key + "\": ") + value;
            }
            std::ofstream(config) << text << "}";
            o.configFile = config.string();
        }
        m_App = std::make_unique<fw::App>(o);
        m_App->Init();
        tavrik::GameEntryDef entryDef;
        const bool tablet = options.tablet;
        entryDef.isTablet = [tablet] { return tablet; };
        m_Entry = std::make_unique<tavrik::GameEntry>(*m_App, entryDef);
        m_Entry->Start();
        m_Driver = std::make_unique<fwtest::UiDriver>(*m_App, *tavrik::GameEntryBase::UI());
    }

    ~AppRig() {
        m_Driver.reset();
        m_Entry.reset();
        m_App.reset();
        tavrik::PlayerService::Reset();
        tavrik::SoundExtension::Reset();
        tavrik::UIUtils::Init();
    }
    AppRig(const AppRig&) = delete;
    AppRig& operator=(const AppRig&) = delete;

    fw::App& App() { return *m_App; }
    fw::UIComponent& Ui() { return *tavrik::GameEntryBase::UI(); }
    fwtest::UiDriver& Driver() { return *m_Driver; }
    tavrik::ProcedureComponent& Procedures() { return *m_Entry->Procedures()->Procedure(); }

    void Run(int frames) { m_App->RunFrames(frames); }
    // Runs frames until cond holds (checked before each); false after maxFrames.
    bool RunUntil(const std::function<bool()>& cond, int maxFrames = 240) {
        for (int i = 0; i < maxFrames; ++i) {
            if (cond()) {
                return true;
            }
            m_App->RunFrames(1);
        }
        return cond();
    }
    template <typename TProcedure>
    bool RunUntilIn(int maxFrames = 240) {
        return RunUntil([this] { return Procedures().IsCurrent<TProcedure>(); }, maxFrames);
    }

    fwtest::LogCapture log;

private:
    fwtest::TempDir m_OwnData;
    RigAssets m_Assets;
    std::unique_ptr<fw::App> m_App;
    std::unique_ptr<tavrik::GameEntry> m_Entry;
    std::unique_ptr<fwtest::UiDriver> m_Driver;
};

}  // namespace proctest
