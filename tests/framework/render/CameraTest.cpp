/*
 * Checks an orthographic camera's conversions between world units and viewport pixels. The
 * parameterised test builds a fresh scene per case, places the camera through its node, gives it a
 * viewport and compares known points, then goes to the screen and back. The second test covers a
 * camera positioned only by its parent, and the answers given before a viewport has been set.
 */
#include "framework/render/Camera.h"

#include <gtest/gtest.h>

#include "framework/scene/Node.h"

namespace {

struct CameraCase {
    fw::Vec2 viewport;  // pixels
    float size;         // orthographic size
    fw::Vec3 position;  // camera node
};

class CameraTest : public ::testing::TestWithParam<CameraCase> {};

TEST_P(CameraTest, MapsTheVisibleRectangleOntoTheViewportAndBack) {
    const CameraCase c = GetParam();
    fw::Scene scene;
    fw::Node* node = scene.Root().CreateChild("Camera");
    node->SetLocalPosition(c.position);
    auto* cam = node->AddComponent<fw::Camera>(c.size);
    // No render system runs here, so the test sets the viewport itself.
    cam->SetViewportSize(c.viewport);

    // The size is half the visible height. For 540 x 960 and size 8 the half width is 8 * 540 /
    // 960 = 4.5 units, and the scale is 960 / 16 = 60 pixels per unit.
    const float halfWidth = c.size * c.viewport.x / c.viewport.y;
    EXPECT_FLOAT_EQ(cam->HalfWidth(), halfWidth);
    EXPECT_FLOAT_EQ(cam->PixelsPerUnit(), c.viewport.y / (2.f * c.size));

    // Corners of the visible rectangle land on the viewport's corners; y turns over.
    struct Anchor {
        fw::Vec3 world;
        fw::Vec2 screen;
    } anchors[] = {
        {c.position, {c.viewport.x / 2, c.viewport.y / 2}},
        {c.position + fw::Vec3{-halfWidth, c.size}, {0.f, 0.f}},
        {c.position + fw::Vec3{halfWidth, -c.size}, {c.viewport.x, c.viewport.y}},
        {c.position + fw::Vec3{halfWidth, c.size}, {c.viewport.x, 0.f}},
    };
    for (const Anchor& a : anchors) {
        fw::Vec2 s = cam->WorldToScreen(a.world);
        EXPECT_NEAR(s.x, a.screen.x, 1e-3f);
        EXPECT_NEAR(s.y, a.screen.y, 1e-3f);
    }

    // These points ignore the camera's position, and some lie outside the view: y = 30 is far
    // above a half height of 8. The conversion must therefore not clamp to the viewport.
    for (fw::Vec3 p :
         {fw::Vec3{0.f, 0.f}, fw::Vec3{1.5f, -2.25f}, fw::Vec3{-4.f, 7.f}, fw::Vec3{12.f, 30.f}}) {
        fw::Vec3 back = cam->ScreenToWorld(cam->WorldToScreen(p));
        EXPECT_NEAR(back.x, p.x, 1e-3f);
        EXPECT_NEAR(back.y, p.y, 1e-3f);
        EXPECT_EQ(back.z, 0.f);
    }
    // Up in the world is up on the screen.
    EXPECT_LT(cam->WorldToScreen(c.position + fw::Vec3{0.f, 1.f}).y,
              cam->WorldToScreen(c.position).y);
    EXPECT_NEAR(cam->PixelsToWorld(cam->WorldToPixels(2.5f)), 2.5f, 1e-5f);
}

INSTANTIATE_TEST_SUITE_P(
    SizesAndAspects, CameraTest,
    ::testing::Values(CameraCase{{540.f, 960.f}, 8.f, {0.f, 0.f}},     // portrait phone
                      CameraCase{{1080.f, 1920.f}, 9.6f, {0.f, 1.f}},  // reference canvas
                      CameraCase{{960.f, 540.f}, 5.f, {-3.f, 2.f}},    // landscape window
                      CameraCase{{100.f, 100.f}, 1.f, {10.f, -10.f}}));

TEST(CameraViewport, FollowsItsNodeAndHasNoScaleBeforeAViewportIsKnown) {
    fw::Scene scene;
    fw::Node* parent = scene.Root().CreateChild("Rig");
    parent->SetLocalPosition({2.f, 3.f});
    auto* cam = parent->CreateChild("Camera")->AddComponent<fw::Camera>(5.f);
    EXPECT_EQ(cam->PixelsPerUnit(), 0.f);
    EXPECT_EQ(cam->ScreenToWorld({10.f, 10.f}).x, 2.f);  // no division by zero
    cam->SetViewportSize({100.f, 100.f});
    // At 100 / (2 * 5) = 10 pixels per unit, a camera that ignored its parent would put this point
    // at (70, 20).
    fw::Vec2 s = cam->WorldToScreen({2.f, 3.f});
    EXPECT_FLOAT_EQ(s.x, 50.f);
    EXPECT_FLOAT_EQ(s.y, 50.f);
    cam->SetOrthographicSize(-1.f);  // ignored: a size must be positive
    EXPECT_EQ(cam->OrthographicSize(), 5.f);
}

}  // namespace
