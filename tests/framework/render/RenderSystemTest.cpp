/*
 * Checks in what order the render system draws, what it leaves out and which camera it uses. Probe
 * components append their names to a log shared with the fixture, so one list shows the sequence
 * of draws, and overlays write to the same list. Tests build a node tree, run frames through the
 * app and compare the log. The last test reads real pixels instead, to show that a later draw
 * covers an earlier one.
 */
#include "framework/render/RenderSystem.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "RenderFixture.h"
#include "framework/log/Log.h"
#include "framework/render/Drawable.h"
#include "framework/render/SpriteRenderer.h"

namespace {

using rendertest::RenderFixture;

// A drawable that records when it is drawn.
class Probe : public fw::Component, public fw::Drawable {
public:
    Probe(std::string name, std::vector<std::string>* log) : m_Name(std::move(name)), m_Log(log) {}
    // A failed ASSERT returns from Draw at once, so a probe drawn without a camera is also absent
    // from the log.
    void Draw(const fw::RenderContext& context) override {
        ASSERT_NE(context.camera, nullptr);
        m_Log->push_back(m_Name);
    }

private:
    std::string m_Name;
    // Not owned: it points at the fixture's list, which outlives the scene because TearDown frees
    // the scene first.
    std::vector<std::string>* m_Log;
};

class RenderSystemTest : public RenderFixture {
protected:
    // Returns the probe so that a test can take its node as a parent or switch it off.
    Probe* Add(fw::Node* parent, const std::string& name, const std::string& layer, int order) {
        auto* p = parent->CreateChild(name)->AddComponent<Probe>(name, &m_Drawn);
        p->SetSortingLayer(layer);
        p->SetOrderInLayer(order);
        return p;
    }
    // Nothing clears this between frames, so two frames list each drawn name twice.
    std::vector<std::string> m_Drawn;
};

TEST_F(RenderSystemTest, SortsByLayerThenOrderThenTreeOrder) {
    m_Render->SetSortingLayers({"Ground", "Default", "Effect"});
    fw::Node& root = m_Scene->Root();
    Add(&root, "effect0", "Effect", 0);
    Add(&root, "default5", "Default", 5);
    fw::Node* parent = Add(&root, "ground0-parent", "Ground", 0)->GetNode();
    // Parent, child and sibling share layer and order, so only the tree decides: a child comes
    // straight after its parent, before the parent's next sibling.
    Add(parent, "ground0-child", "Ground", 0);
    Add(&root, "ground0-sibling", "Ground", 0);
    Add(&root, "ground-1", "Ground", -1);
    Add(&root, "default0", "Default", 0);
    Add(&root, "effect-9", "Effect", -9);

    m_App->RunFrames(1);
    EXPECT_EQ(m_Drawn, (std::vector<std::string>{"ground-1", "ground0-parent", "ground0-child",
                                                 "ground0-sibling", "default0", "default5",
                                                 "effect-9", "effect0"}));
    EXPECT_EQ(m_Render->LastDrawCount(), 8u);
}

TEST_F(RenderSystemTest, SkipsInactiveNodesAndDisabledComponentsAndUnknownLayersDrawAsDefault) {
    std::vector<std::string> warnings;
    // The sink captures the local vector by reference, so it has to be removed before the vector
    // goes out of scope.
    int sink = fw::Log::AddSink([&](fw::LogLevel level, std::string_view line) {
        if (level == fw::LogLevel::Warning) {
            warnings.emplace_back(line);
        }
    });
    m_Render->SetSortingLayers({"Back", "Front"});  // "Default" goes first
    EXPECT_EQ(m_Render->SortingLayers(), (std::vector<std::string>{"Default", "Back", "Front"}));
    fw::Node& root = m_Scene->Root();
    Add(&root, "front", "Front", 0);
    // Falling back to Default, its order 3 places it before "default" with order 4.
    Add(&root, "typo", "Fornt", 3);
    Add(&root, "default", "Default", 4);
    fw::Node* hidden = Add(&root, "hidden-parent", "Default", 0)->GetNode();
    // The child is active and enabled itself; only its inactive parent hides it.
    Add(hidden, "hidden-child", "Front", 0);
    hidden->SetActive(false);
    Add(&root, "disabled", "Default", 0)->SetEnabled(false);

    m_App->RunFrames(2);
    fw::Log::RemoveSink(sink);
    EXPECT_EQ(m_Drawn,
              (std::vector<std::string>{"typo", "default", "front", "typo", "default", "front"}));
    ASSERT_EQ(warnings.size(), 1u);  // once per unknown name, not once per frame
    EXPECT_NE(warnings[0].find("'Fornt'"), std::string::npos);
}

TEST_F(RenderSystemTest, OverlaysDrawAfterTheWorldInTheirOrder) {
    Add(&m_Scene->Root(), "world", "Default", 100);
    // Registered first but drawn last: its order of 10 puts it after "ui", which is added without
    // an order. The world's order of 100 does not count against overlays.
    m_Render->AddOverlay(
        "top", [&](SDL_Renderer*) { m_Drawn.push_back("top"); }, 10);
    int removed = m_Render->AddOverlay("gone", [&](SDL_Renderer*) { m_Drawn.push_back("gone"); });
    m_Render->AddOverlay("ui", [&](SDL_Renderer*) { m_Drawn.push_back("ui"); });
    m_Render->RemoveOverlay(removed);
    m_App->RunFrames(1);
    EXPECT_EQ(m_Drawn, (std::vector<std::string>{"world", "ui", "top"}));
}

TEST_F(RenderSystemTest, FallsBackToTheFirstCameraWhenTheMainOneIsDestroyed) {
    auto* spare = m_Scene->Root().CreateChild("Spare")->AddComponent<fw::Camera>(3.f);
    EXPECT_EQ(m_Render->MainCamera(), m_Camera);
    // The fixture's m_Camera points to freed memory after the next frame, so it must not be used
    // again in this test.
    m_Camera->GetNode()->Destroy();
    m_App->RunFrames(1);  // the scene update frees the node
    EXPECT_EQ(m_Render->MainCamera(), spare);
    // The test never sets a viewport on the spare camera; the size is that of the fixture's
    // window.
    EXPECT_EQ(spare->ViewportSize(), (fw::Vec2{100.f, 200.f}));
}

TEST_F(RenderSystemTest, HigherOrderInLayerIsPaintedOnTop) {
    SDL_Texture* red = SolidTexture(10, 10, rendertest::kRed);
    SDL_Texture* blue = SolidTexture(10, 10, rendertest::kBlue);
    // Blue is added first but has the higher order; red the lower.
    auto* top = m_Scene->Root().CreateChild("blue")->AddComponent<fw::SpriteRenderer>(
        fw::Sprite::FromTexture(blue, 10.f));
    top->SetOrderInLayer(2);
    m_Scene->Root().CreateChild("red")->AddComponent<fw::SpriteRenderer>(
        fw::Sprite::FromTexture(red, 10.f));
    auto frame = Frame();
    EXPECT_TRUE(
        rendertest::SameColor(*fw::ImageCheck::PixelAt(frame.get(), 50, 100), rendertest::kBlue));
    // The order changes between two frames, so a draw list sorted once and then kept would still
    // show blue.
    top->SetOrderInLayer(-2);
    frame = Frame();
    EXPECT_TRUE(
        rendertest::SameColor(*fw::ImageCheck::PixelAt(frame.get(), 50, 100), rendertest::kRed));
}

}  // namespace
