/*
 * Finds UI nodes by path, injects touches into the app's input at their screen positions and runs
 * frames so that the UI reacts. Lookups start in Find; Require turns a missing node into an
 * exception for the geometry and text readers, while IsVisible reports it as hidden. The tap and
 * drag calls run the app's frames themselves, so a test can read texts, bounds or a capture as
 * soon as they return. UiAssetTree prepares a temporary resource folder out of symlinks and files
 * the test writes.
 */
#include "support/UiDriver.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <stdexcept>

#include "framework/app/App.h"
#include "framework/app/Backend.h"
#include "framework/scene/Node.h"
#include "framework/ui/CanvasGroup.h"
#include "framework/ui/Text.h"
#include "framework/ui/UIComponent.h"

namespace fwtest {

namespace fs = std::filesystem;

// A match from the canvas root wins; the open forms are searched by name after that fails.
fw::Node* UiDriver::Find(std::string_view path) const {
    if (fw::Node* n = m_Ui.Root().Find(path)) {
        return n;
    }
    const std::size_t slash = path.find('/');
    const std::string_view first = path.substr(0, slash);
    // Without a slash the rest must be empty: npos + 1 wraps to 0, and substr(0) would give the
    // whole path again.
    const std::string_view rest =
        slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    auto groups = m_Ui.GetAllUIGroups();
    // Walks the groups backwards, so that a form in a later group is found before one of the same
    // name in an earlier group.
    for (auto it = groups.rbegin(); it != groups.rend(); ++it) {
        for (fw::UIFormLogic* form : (*it)->GetAllUIForms()) {
            fw::Node* node = form->GetNode();
            if (node && node->Name() == first) {
                // The first form with the right name decides: if rest is not below it, the result
                // is null and no further form is tried.
                return rest.empty() ? node : node->Find(rest);
            }
        }
    }
    return nullptr;
}

fw::Node& UiDriver::Require(std::string_view path) const {
    fw::Node* n = Find(path);
    if (!n) {
        throw std::runtime_error("UI driver: no node at '" + std::string(path) + "'.");
    }
    return *n;
}

fw::Vec2 UiDriver::ScreenCenter(std::string_view path) const {
    return ScreenBounds(path).Center();
}

fw::UiRect UiDriver::ScreenBounds(std::string_view path) const {
    return m_Ui.ScreenBoundsOf(Require(path));
}

::testing::AssertionResult UiDriver::LooksRight(const std::vector<std::string>& paths) const {
    if (fw::ImageCheck::IsBlank(Capture().get())) {
        return ::testing::AssertionFailure() << "the frame is blank";
    }
    const fw::Vec2 screen = m_App.GetBackend().OutputSize();
    constexpr float kSlack = 0.5f;  // pixels of rounding
    std::vector<fw::UiRect> rects;
    for (const std::string& path : paths) {
        if (!IsVisible(path)) {
            return ::testing::AssertionFailure() << path << " is not shown";
        }
        const fw::UiRect r = ScreenBounds(path);
        if (r.Empty() || r.min.x < -kSlack || r.min.y < -kSlack || r.Max().x > screen.x + kSlack ||
            r.Max().y > screen.y + kSlack) {
            return ::testing::AssertionFailure()
                   << path << " at (" << r.min.x << ", " << r.min.y << ") size " << r.size.x
                   << " x " << r.size.y << " is not inside the " << screen.x << " x " << screen.y
                   << " screen";
        }
        // The shared width is the smaller right edge minus the larger left edge, negative when the
        // two are apart: spans 0 to 100 and 90 to 150 share 10. Both directions must exceed the
        // slack, so elements that merely touch pass. rects[i] belongs to paths[i] because a
        // failing path returns before the push.
        for (std::size_t i = 0; i < rects.size(); ++i) {
            const fw::UiRect& o = rects[i];
            const float w = std::min(r.Max().x, o.Max().x) - std::max(r.min.x, o.min.x);
            const float h = std::min(r.Max().y, o.Max().y) - std::max(r.min.y, o.min.y);
            if (w > kSlack && h > kSlack) {
                return ::testing::AssertionFailure()
                       << path << " overlaps " << paths[i] << " by " << w << " x " << h;
            }
        }
        rects.push_back(r);
    }
    return ::testing::AssertionSuccess();
}

void UiDriver::Tap(std::string_view path, int framesAfter) {
    TapAt(ScreenCenter(path), framesAfter);
}

void UiDriver::TapAt(fw::Vec2 screen, int framesAfter) {
    fw::Input& input = m_App.GetInput();
    input.InjectDown(screen);
    // Press and release go into separate frames, so the app runs once with the touch held down.
    m_App.RunFrames(1);
    input.InjectUp(screen);
    // One frame always follows the release to process it; a negative framesAfter counts as 0.
    m_App.RunFrames(1 + std::max(0, framesAfter));
}

void UiDriver::Drag(fw::Vec2 from, fw::Vec2 to, int steps, int framesAfter) {
    fw::Input& input = m_App.GetInput();
    input.InjectDown(from);
    m_App.RunFrames(1);
    // At least one step, which also keeps the division below from dividing by zero. With 4 steps t
    // is 0.25, 0.5, 0.75 and 1, so the last move reaches the end point before the release.
    steps = std::max(1, steps);
    for (int i = 1; i <= steps; ++i) {
        const float t = static_cast<float>(i) / static_cast<float>(steps);
        input.InjectMove(from + (to - from) * t);
        m_App.RunFrames(1);
    }
    input.InjectUp(to);
    m_App.RunFrames(1 + std::max(0, framesAfter));
}

void UiDriver::DragNode(std::string_view path, fw::Vec2 screenDelta, int steps, int framesAfter) {
    const fw::Vec2 from = ScreenCenter(path);
    Drag(from, from + screenDelta, steps, framesAfter);
}

std::string UiDriver::TextOf(std::string_view path) const {
    auto* text = Require(path).GetComponent<fw::Text>();
    return text ? text->GetText() : std::string();
}

bool UiDriver::IsVisible(std::string_view path) const {
    fw::Node* n = Find(path);
    if (!n || !n->ActiveInHierarchy()) {
        return false;
    }
    // The walk starts at the node itself; a single group with zero alpha on the way up hides
    // everything below it.
    for (fw::Node* p = n; p; p = p->Parent()) {
        if (auto* g = p->GetComponent<fw::CanvasGroup>()) {
            if (g->GetAlpha() <= 0.f) {
                return false;
            }
        }
    }
    return true;
}

void UiDriver::WaitFrames(int frames) {
    m_App.RunFrames(frames);
}

bool UiDriver::WaitUntil(const std::function<bool()>& cond, int maxFrames) {
    for (int i = 0; i < maxFrames; ++i) {
        if (cond()) {
            return true;
        }
        m_App.RunFrames(1);
    }
    // Checks once more, so a condition fulfilled by the very last frame still counts.
    return cond();
}

fw::ImageCheck::SurfacePtr UiDriver::Capture() const {
    return fw::ImageCheck::Capture(m_App.GetBackend().Renderer());
}

fs::path UiDriver::ShotDir() {
    fs::path dir;
    if (const char* env = std::getenv("FRUVIA_TEST_SHOTS")) {
        dir = env;
    } else {
        dir = fs::path(FRUVIA_BINARY_DIR) / "test-shots";
    }
    std::error_code ec;
    // The error_code overload keeps a failed creation from throwing here.
    fs::create_directories(dir, ec);
    return dir;
}

fs::path UiDriver::Screenshot(const std::string& name) const {
    const fs::path file = ShotDir() / (name + ".png");
    m_App.GetBackend().SaveScreenshot(file.string());
    return file;
}

UiAssetTree::UiAssetTree() {
    const fs::path real = fs::path(FRUVIA_ASSET_DIR) / "GameMain" / "GMResources";
    const fs::path mine = m_Dir.Path() / "GameMain" / "GMResources";
    // UI is a real folder and just its Sprites are linked, so a test can put its own layouts
    // beside them. Parts absent from the real tree are skipped.
    fs::create_directories(mine / "UI");
    for (const char* part : {"UI/Sprites", "Fonts", "Entities"}) {
        if (fs::exists(real / part)) {
            fs::create_directory_symlink(real / part, mine / part);
        }
    }
}

void UiAssetTree::Write(std::string_view logicalPath, std::string_view text) const {
    std::string_view rest = logicalPath;
    if (rest.starts_with("Assets/")) {
        // 7 is the length of "Assets/": "Assets/GameMain/X.json" ends up as GameMain/X.json below
        // the root.
        rest.remove_prefix(7);
    }
    const fs::path file = m_Dir.Path() / std::string(rest);
    fs::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary);
    out << text;
}

void UiAssetTree::LinkSource(std::string_view sourceFolder, std::string_view logicalFolder) const {
    std::string_view rest = logicalFolder;
    if (rest.starts_with("Assets/")) {
        rest.remove_prefix(7);
    }
    // With a trailing slash, parent_path would return the folder itself, and creating it would
    // occupy the place of the link.
    while (rest.ends_with('/')) {
        rest.remove_suffix(1);
    }
    const fs::path link = m_Dir.Path() / std::string(rest);
    fs::create_directories(link.parent_path());
    // Throws when something already exists at the link's path.
    fs::create_directory_symlink(fs::path(FRUVIA_SOURCE_DIR) / std::string(sourceFolder), link);
}

}  // namespace fwtest
