#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "framework/app/App.h"
#include "framework/log/Log.h"
#include "framework/render/ImageCheck.h"
#include "framework/render/RenderSystem.h"
#include "framework/resource/ResourceComponent.h"
#include "framework/scene/Node.h"
#include "framework/ui/UIComponent.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"
#include "support/UiDriver.h"

namespace uitest {

inline constexpr const char* kForms = "Assets/GameMain/GMResources/UI/UIForms/";

// A headless app of width x height pixels with a world scene, a render system, a resource
// component on a scratch asset tree (the built sprites and fonts linked in), the UI with the
// groups "Default" (depth 0) and "Top" (depth 1), and a UI driver. Warnings are captured.
class UiFixture : public ::testing::Test {
protected:
    void SetUp() override { Start(540, 960); }
    void TearDown() override { Stop(); }

    void Start(int width, int height) {
        fw::AppOptions o;
        o.headless = true;
        o.dataDir = m_Data.Path().string();
        o.assetDir = m_Assets.Root().string();
        o.windowWidth = width;
        o.windowHeight = height;
        o.seed = 3;
        m_App = std::make_unique<fw::App>(o);
        m_App->Init();
        m_App->SetClearColor(250, 236, 214);
        m_Scene = std::make_unique<fw::Scene>();
        m_Render = std::make_unique<fw::RenderSystem>(*m_App, *m_Scene);
        m_Resources = std::make_unique<fw::ResourceComponent>(m_Assets.Root());
        m_Resources->Attach(*m_App);
        m_Ui = std::make_unique<fw::UIComponent>(*m_App, *m_Resources, m_Render.get());
        m_Ui->AddUIGroup("Default", 0);
        m_Ui->AddUIGroup("Top", 1);
        m_Driver = std::make_unique<fwtest::UiDriver>(*m_App, *m_Ui);
        m_Warnings.emplace(fwtest::LogCapture::AtLeast{fw::LogLevel::Warning});
    }

    void Stop() {
        m_Warnings.reset();
        m_Driver.reset();
        m_Ui.reset();
        m_Resources.reset();
        m_Render.reset();
        m_Scene.reset();
        m_App.reset();
    }

    // Writes a form layout "<kForms><name>.json" and returns its logical path.
    std::string WriteForm(const std::string& name, const std::string& json) {
        const std::string path = std::string(kForms) + name + ".json";
        m_Assets.Write(path, json);
        return path;
    }

    SDL_Color Pixel(const fw::ImageCheck::SurfacePtr& s, fw::Vec2 p) const {
        auto c = fw::ImageCheck::PixelAt(s.get(), static_cast<int>(p.x), static_cast<int>(p.y));
        return c.value_or(SDL_Color{0, 0, 0, 0});
    }

    fwtest::TempDir m_Data;
    fwtest::UiAssetTree m_Assets;
    std::unique_ptr<fw::App> m_App;
    std::unique_ptr<fw::Scene> m_Scene;
    std::unique_ptr<fw::RenderSystem> m_Render;
    std::unique_ptr<fw::ResourceComponent> m_Resources;
    std::unique_ptr<fw::UIComponent> m_Ui;
    std::unique_ptr<fwtest::UiDriver> m_Driver;
    std::optional<fwtest::LogCapture> m_Warnings;
};

inline bool Near(SDL_Color a, SDL_Color b, int tolerance = 12) {
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance &&
           std::abs(a.b - b.b) <= tolerance;
}

}  // namespace uitest
