/*
 * Checks where sprites and shapes land, and in what colour, by drawing whole frames and reading
 * pixels back. The pixel tests build nodes under the scene root, call Frame() and sample the
 * surface it returns; a later change to a component is seen only in a newly drawn frame, so
 * Frame() is called again after it. The expected numbers follow from one mapping: world (x, y)
 * falls on pixel (50 + 10x, 100 - 10y), so world y grows upwards while pixel y grows downwards.
 * The last test goes through screenshot files instead of surfaces.
 */
#include "framework/render/SpriteRenderer.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "RenderFixture.h"
#include "framework/render/ParticleEmitter.h"
#include "framework/render/ShapeRenderer.h"

namespace {

using rendertest::kBlack;
using rendertest::kBlue;
using rendertest::kGreen;
using rendertest::kRed;
using rendertest::RenderFixture;
using rendertest::SameColor;

// Holds no state of its own: the helpers work on the scene of the base fixture, so nodes added in
// one test body add up in its later frames.
class SpriteRendererTest : public RenderFixture {
protected:
    SDL_Color At(const SDL_Surface* frame, int x, int y) {
        // A pixel outside the frame gives an empty optional. That is recorded as a failure, and
        // the odd fallback colour, which matches none of the expected ones, lets the test run on
        // without reading an empty value.
        auto c = fw::ImageCheck::PixelAt(frame, x, y);
        EXPECT_TRUE(c.has_value()) << x << "," << y;
        return c.value_or(SDL_Color{1, 2, 3, 4});
    }
    // Expects colour inside [x0, x1) x [y0, y1) and black on the pixel just outside each edge.
    void ExpectBox(const SDL_Surface* frame, int x0, int y0, int x1, int y1, SDL_Color colour) {
        // The upper bounds are exclusive, so the last inside pixel is x1 - 1. The first pair is
        // spelled out to fix the element type for the plain braces after it.
        for (auto [x, y] : {std::pair{x0, y0}, {x1 - 1, y0}, {x0, y1 - 1}, {x1 - 1, y1 - 1}}) {
            EXPECT_TRUE(SameColor(At(frame, x, y), colour)) << "inside at " << x << "," << y;
        }
        // For the box 65..75 the middle is 70, so the outside samples are (64, 70), (75, 70), (70,
        // 64) and (70, 75). The box must leave one pixel of frame free on each side, or At()
        // reports a failure.
        int mx = (x0 + x1) / 2, my = (y0 + y1) / 2;
        for (auto [x, y] : {std::pair{x0 - 1, my}, {x1, my}, {mx, y0 - 1}, {mx, y1}}) {
            EXPECT_TRUE(SameColor(At(frame, x, y), kBlack)) << "outside at " << x << "," << y;
        }
    }
    fw::SpriteRenderer* AddSprite(SDL_Texture* texture, fw::Vec3 position) {
        fw::Node* n = m_Scene->Root().CreateChild("Sprite");
        n->SetLocalPosition(position);
        return n->AddComponent<fw::SpriteRenderer>(fw::Sprite::FromTexture(texture, 10.f));
    }
};

TEST_F(SpriteRendererTest, LandsOnThePixelsItsPositionPivotAndSizeGive) {
    // 10 px at 10 px per unit is one world unit; the camera also shows 10 px per unit.
    auto* sprite = AddSprite(SolidTexture(10, 10, kRed), {2.f, 3.f});
    auto frame = Frame();
    // World (2, 3) is pixel (70, 70); a centred 10 px square spans 65..74.
    ExpectBox(frame.get(), 65, 65, 75, 75, kRed);

    // The sprite is changed as a copy, so nothing happens until SetSprite hands it back.
    fw::Sprite s = sprite->GetSprite();
    s.pivot = {0.f, 0.f};  // bottom-left corner on the node
    sprite->SetSprite(s);
    frame = Frame();
    ExpectBox(frame.get(), 70, 60, 80, 70, kRed);

    // An explicit size, then the node's scale on top: 2 x 1 units x (1.5, 2) = 30 x 20 px.
    sprite->SetSize({2.f, 1.f});
    // The pivot is still the bottom-left corner, so the box grows right and up from pixel (50,
    // 70): x 50..80 and y 50..70.
    sprite->GetNode()->SetLocalScale(fw::Vec2{1.5f, 2.f});
    sprite->GetNode()->SetLocalPosition({0.f, 3.f});
    frame = Frame();
    ExpectBox(frame.get(), 50, 50, 80, 70, kRed);
}

TEST_F(SpriteRendererTest, ColourTintsAndAlphaBlends) {
    auto* sprite = AddSprite(SolidTexture(10, 10, rendertest::kWhite), {});
    sprite->SetColor({0.f, 1.f, 0.f});
    auto frame = Frame();
    EXPECT_TRUE(SameColor(At(frame.get(), 50, 100), kGreen));
    // Half of green over black is 255 * 0.5 = 127.5, which may round either way, so this
    // comparison is given some slack.
    sprite->SetAlpha(0.5f);
    EXPECT_FLOAT_EQ(sprite->GetColor().a, 0.5f);
    frame = Frame();
    EXPECT_TRUE(SameColor(At(frame.get(), 50, 100), SDL_Color{0, 128, 0, 255}, 3));
    sprite->SetAlpha(0.f);
    frame = Frame();
    EXPECT_TRUE(fw::ImageCheck::IsBlank(frame.get()));
}

TEST_F(SpriteRendererTest, FlipAndNegativeScaleMirrorAndSourceRectPicksARegion) {
    // Left half red, right half blue.
    SDL_Texture* tex = MakeTexture(10, 10, [](int x, int) { return x < 5 ? kRed : kBlue; });
    auto* sprite = AddSprite(tex, {});
    auto frame = Frame();
    // The sprite covers x 45..54 with the colours meeting at 50. Pixels 46 and 53 mirror each
    // other around that line, so a flip must swap exactly these two.
    EXPECT_TRUE(SameColor(At(frame.get(), 46, 100), kRed));
    EXPECT_TRUE(SameColor(At(frame.get(), 53, 100), kBlue));

    sprite->SetFlipX(true);
    frame = Frame();
    EXPECT_TRUE(SameColor(At(frame.get(), 46, 100), kBlue));
    EXPECT_TRUE(SameColor(At(frame.get(), 53, 100), kRed));

    // A negative scale mirrors too, so with the flip the picture is back to normal.
    sprite->GetNode()->SetLocalScale(fw::Vec2{-1.f, 1.f});
    frame = Frame();
    EXPECT_TRUE(SameColor(At(frame.get(), 46, 100), kRed));

    sprite->SetFlipX(false);
    // The mirroring is undone first, so that the region below is drawn with a plain scale of 1.
    sprite->GetNode()->SetLocalScale(1.f);
    fw::Sprite s = sprite->GetSprite();
    // The colour changes at column 5, so columns 6..9 hold no red. At 10 px per unit the region is
    // drawn 4 x 10 px around (50, 100).
    s.rect = {6, 0, 4, 10};  // blue only: 0.4 x 1 units
    sprite->SetSprite(s);
    frame = Frame();
    ExpectBox(frame.get(), 48, 95, 52, 105, kBlue);
}

TEST_F(SpriteRendererTest, RotationIsCounterClockwiseAroundThePivot) {
    // A 20 x 4 px bar whose pivot is its left end: it points along the node's +x.
    auto* bar = AddSprite(SolidTexture(20, 4, kRed), {});
    fw::Sprite s = bar->GetSprite();
    s.pivot = {0.f, 0.5f};
    bar->SetSprite(s);
    auto frame = Frame();
    // With its left end on the node the bar covers x 50..70. A bar still centred on the node would
    // end at 60 and leave this pixel black.
    EXPECT_TRUE(SameColor(At(frame.get(), 65, 100), kRed));
    EXPECT_TRUE(SameColor(At(frame.get(), 35, 100), kBlack));

    bar->GetNode()->SetLocalRotation(90.f);  // now it points up: smaller screen y
    frame = Frame();
    // The bar now covers y 80..100. A clockwise turn would light (50, 115) instead, and a missing
    // turn would leave (65, 100) red.
    EXPECT_TRUE(SameColor(At(frame.get(), 50, 85), kRed));
    EXPECT_TRUE(SameColor(At(frame.get(), 50, 115), kBlack));
    EXPECT_TRUE(SameColor(At(frame.get(), 65, 100), kBlack));
}

TEST_F(SpriteRendererTest, ShapesFillCirclesAndRoundedRectangles) {
    fw::Node* dot = m_Scene->Root().CreateChild("Dot");
    dot->AddComponent<fw::ShapeRenderer>(fw::ShapeKind::Ellipse, fw::Vec2{2.f, 2.f},
                                         fw::Color{0.f, 1.f, 0.f});
    fw::Node* box = m_Scene->Root().CreateChild("Box");
    box->SetLocalPosition({0.f, 5.f});
    auto* rect = box->AddComponent<fw::ShapeRenderer>(fw::ShapeKind::RoundedRect,
                                                      fw::Vec2{4.f, 2.f}, fw::Color{0.f, 0.f, 1.f});
    rect->SetCornerRadius(0.8f);
    auto frame = Frame();
    // Circle of radius 10 px at (50, 100).
    EXPECT_TRUE(SameColor(At(frame.get(), 50, 100), kGreen));
    // This point is 8 px from the centre. The black one after it is 8 px off on both axes, inside
    // the bounding square but outside the circle, so a plain square would fail.
    EXPECT_TRUE(SameColor(At(frame.get(), 58, 100), kGreen));
    EXPECT_TRUE(SameColor(At(frame.get(), 58, 92), kBlack));  // 11.3 px from the centre
    // Rectangle 40 x 20 px centred on (50, 50): edges filled, corners cut.
    EXPECT_TRUE(SameColor(At(frame.get(), 31, 50), kBlue));
    EXPECT_TRUE(SameColor(At(frame.get(), 50, 41), kBlue));
    // The radius of 0.8 units is 8 px, so the nearest corner circle is centred on (38, 48). The
    // middle of this pixel is about 9.2 px away from it and stays empty.
    EXPECT_TRUE(SameColor(At(frame.get(), 31, 41), kBlack));
    EXPECT_TRUE(SameColor(At(frame.get(), 69, 59), kBlack));
}

TEST_F(SpriteRendererTest, ScreenshotOfADrawnSceneIsNotBlankAndOfAnEmptyOneIs) {
    const auto empty = m_Dir.Path() / "empty.png";
    // A frame has to be drawn before the screenshot; nothing is in the scene yet.
    m_App->RunFrames(1);
    ASSERT_TRUE(m_App->GetBackend().SaveScreenshot(empty.string()));
    EXPECT_TRUE(fw::ImageCheck::IsBlankFile(empty));

    m_App->SetClearColor(40, 40, 60);
    AddSprite(MakeTexture(20, 20, [](int x, int y) { return (x / 5 + y / 5) % 2 ? kRed : kBlue; }),
              {-2.f, 4.f})
        ->GetNode()
        ->SetLocalRotation(30.f);
    m_Scene->Root().CreateChild("Disc")->AddComponent<fw::ShapeRenderer>(
        fw::ShapeKind::SoftEllipse, fw::Vec2{5.f, 5.f}, fw::Color{1.f, 0.9f, 0.2f});
    auto* fx = m_Scene->Root().CreateChild("Fx")->AddComponent<fw::ParticleEmitter>();
    fx->GetNode()->SetLocalPosition({0.f, -5.f});
    fx->Burst();
    m_App->RunFrames(5);
    const auto shot = m_Dir.Path() / "scene.png";
    ASSERT_TRUE(m_App->GetBackend().SaveScreenshot(shot.string()));
    EXPECT_FALSE(fw::ImageCheck::IsBlankFile(shot));
    // When the variable names a folder, the picture is kept there for viewing. The folder must
    // exist, since copy_file does not create it; overwriting lets repeated runs succeed.
    if (const char* keep = std::getenv("FRUVIA_TEST_SHOTS")) {
        std::filesystem::copy_file(shot, std::filesystem::path(keep) / "render-scene.png",
                                   std::filesystem::copy_options::overwrite_existing);
    }
    // A missing file must be an error, not a verdict of blank or not blank.
    EXPECT_THROW(fw::ImageCheck::IsBlankFile(m_Dir.Path() / "missing.png"), std::runtime_error);
}

}  // namespace
