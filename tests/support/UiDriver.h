#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "framework/core/Vector.h"
#include "framework/render/ImageCheck.h"
#include "framework/ui/UiRect.h"
#include "support/TempDir.h"

namespace fw {
class App;
class Node;
class UIComponent;
}  // namespace fw

namespace fwtest {

// Drives the UI the way a player does: finds nodes by path, taps and drags them through the
// real input path (touches injected into fw::Input at screen positions, then frames run), reads
// texts and visibility, and saves screenshots. Paths are either from the canvas
// ("Third/HintForm/LayoutTrans") or start at an open form's node name ("HintForm/LayoutTrans"),
// searched from the top-most group down.
class UiDriver {
public:
    UiDriver(fw::App& app, fw::UIComponent& ui) : m_App(app), m_Ui(ui) {}

    fw::Node* Find(std::string_view path) const;
    // Throws std::runtime_error naming the path when nothing is there.
    fw::Node& Require(std::string_view path) const;
    // Centre of the node's rectangle on the screen, pixels.
    fw::Vec2 ScreenCenter(std::string_view path) const;
    // The node's rectangle on the screen, pixels.
    fw::UiRect ScreenBounds(std::string_view path) const;

    // Down at the node's centre, one frame, up, then framesAfter frames.
    void Tap(std::string_view path, int framesAfter = 1);
    void TapAt(fw::Vec2 screen, int framesAfter = 1);
    // Down at from, steps moves to to (a frame each), up, then framesAfter frames.
    void Drag(fw::Vec2 from, fw::Vec2 to, int steps = 10, int framesAfter = 1);
    void DragNode(std::string_view path, fw::Vec2 screenDelta, int steps = 10, int framesAfter = 1);

    // The text of the node's fw::Text (empty when it has none).
    std::string TextOf(std::string_view path) const;
    // Active in the hierarchy and not fully transparent through its canvas groups.
    bool IsVisible(std::string_view path) const;

    void WaitFrames(int frames);
    // Runs frames until cond holds (checked before each frame); false after maxFrames.
    bool WaitUntil(const std::function<bool()>& cond, int maxFrames = 120);

    // Looks the screen over as a player would: the frame drawn last is not blank, and each of
    // the named elements is shown, lies inside the screen and overlaps none of the others.
    ::testing::AssertionResult LooksRight(const std::vector<std::string>& paths) const;

    // The frame drawn last.
    fw::ImageCheck::SurfacePtr Capture() const;
    // Saves the frame drawn last as <ShotDir()>/<name>.png and returns the file.
    std::filesystem::path Screenshot(const std::string& name) const;
    // $FRUVIA_TEST_SHOTS, else <build>/test-shots (created when missing).
    static std::filesystem::path ShotDir();

private:
    fw::App& m_App;
    fw::UIComponent& m_Ui;
};

// A throw-away asset tree for UI tests: the built sprites and fonts of the real tree linked in,
// plus the layout files a test writes.
class UiAssetTree {
public:
    UiAssetTree();
    const std::filesystem::path& Root() const { return m_Dir.Path(); }
    // Writes text at a logical path ("Assets/GameMain/GMResources/UI/UIForms/X.json").
    void Write(std::string_view logicalPath, std::string_view text) const;
    // Links a folder of the source tree (relative to the project) at a logical folder.
    void LinkSource(std::string_view sourceFolder, std::string_view logicalFolder) const;

private:
    TempDir m_Dir;
};

}  // namespace fwtest
