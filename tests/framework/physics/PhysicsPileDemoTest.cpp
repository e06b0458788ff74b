/*
 * Drops sixty balls of mixed size into an open container through the app's frame loop, then checks
 * that the pile is at rest, inside the walls and was reported by well-ordered callbacks. Each ball
 * has an OrderChecker, and all of them add to one fault counter. The settled pile is drawn in a
 * single frame with plain SDL, saved as a picture and read back to count ball-coloured pixels. The
 * world is attached to the app before frames run and detached at the end, while both still exist.
 */
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "PhysicsTestUtil.h"
#include "framework/app/App.h"
#include "support/TempDir.h"

namespace {

using namespace physicstest;

// Follows every (own, other) pair through its callbacks and counts order faults.
class OrderChecker : public fw::Component, public fw::ContactListener {
public:
    explicit OrderChecker(int* faults) : m_Faults(faults) {}
    int enters = 0;
    void OnCollisionEnter2D(const fw::Collision2D& c) override {
        bool& on = m_On[Key(c.colliderRef)];
        *m_Faults += on ? 1 : 0;
        on = true;
        m_EnterStep[Key(c.colliderRef)] = Step();
        ++enters;
    }
    // A stay is in order only if the pair is on and its enter came in another step. For an unseen
    // pair operator[] creates a false entry, so a stay without an enter counts as a fault.
    void OnCollisionStay2D(const fw::Collision2D& c) override {
        *m_Faults += m_On[Key(c.colliderRef)] && m_EnterStep[Key(c.colliderRef)] != Step() ? 0 : 1;
    }
    void OnCollisionExit2D(const fw::Collision2D& c) override {
        bool& on = m_On[Key(c.colliderRef)];
        *m_Faults += on ? 0 : 1;
        on = false;
    }

private:
    // Colliders that are gone all share key 0, so the bookkeeping holds only while colliders
    // outlive their contacts, as they do during the stepping here.
    static std::uint64_t Key(const fw::ColliderRef& r) {
        fw::Collider2D* c = r.Get();
        return c ? c->Serial() : 0;
    }
    static std::int64_t Step() { return fw::PhysicsWorld::Current()->StepCount(); }
    int* m_Faults;
    std::map<std::uint64_t, bool> m_On;
    std::map<std::uint64_t, std::int64_t> m_EnterStep;
};

// World (y up, origin at the container's centre) to pixels (y down, origin top-left).
struct View {
    float scale;  // pixels per world unit
    float cx, cy;
    // The minus turns y over: with scale 36 and centre (180, 320), the world point (1, 2) becomes
    // pixel (216, 248).
    SDL_FPoint ToPixels(fw::Vec2 w) const { return {cx + w.x * scale, cy - w.y * scale}; }
};

void FillCircle(SDL_Renderer* r, const View& v, fw::Vec2 centre, float radius, SDL_Color col) {
    constexpr int kSegments = 28;
    std::vector<SDL_Vertex> verts;
    std::vector<int> indices;
    verts.push_back({v.ToPixels(centre), col, {0.f, 0.f}});
    // Vertex 0 is the centre and rim point i is vertex i + 1, so each triangle joins the centre to
    // rim points i - 1 and i. The loop includes kSegments, so the last rim point repeats the first
    // and closes the circle.
    for (int i = 0; i <= kSegments; ++i) {
        float a = 2.f * 3.14159265f * static_cast<float>(i) / kSegments;
        fw::Vec2 p = centre + fw::Vec2{std::cos(a), std::sin(a)} * radius;
        verts.push_back({v.ToPixels(p), col, {0.f, 0.f}});
        if (i > 0) {
            indices.insert(indices.end(), {0, i, i + 1});
        }
    }
    SDL_RenderGeometry(r, nullptr, verts.data(), static_cast<int>(verts.size()), indices.data(),
                       static_cast<int>(indices.size()));
}

void FillBox(SDL_Renderer* r, const View& v, fw::Vec2 centre, fw::Vec2 size) {
    // World y points up, so the top edge is at plus half the height. The floor at (0, -8.25),
    // sized 10.5 by 0.5, starts at pixel (-9, 608) and measures 378 by 18.
    SDL_FPoint tl = v.ToPixels({centre.x - size.x / 2, centre.y + size.y / 2});
    SDL_FRect rect{tl.x, tl.y, size.x * v.scale, size.y * v.scale};
    SDL_SetRenderDrawColor(r, 120, 84, 52, 255);
    SDL_RenderFillRectF(r, &rect);
}

TEST(PhysicsPileDemo, SixtyBallsSettleInTheContainerAndAreDrawn) {
    fwtest::TempDir dir;
    fw::AppOptions o;
    o.headless = true;
    o.dataDir = dir.Path().string();
    o.assetDir = dir.Path().string();
    o.windowWidth = 360;
    o.windowHeight = 640;
    o.seed = 7;
    fw::App app(o);
    app.Init();
    fw::Scene scene;
    fw::PhysicsWorld world;
    world.Attach(app);

    // The container: about 10 units wide and 16 tall, centred on the origin.
    struct Wall {
        fw::Vec2 centre, size;
    };
    const std::vector<Wall> walls = {
        {{0.f, -8.25f}, {10.5f, 0.5f}}, {{-5.f, 0.f}, {0.5f, 16.f}}, {{5.f, 0.f}, {0.5f, 16.f}}};
    fw::Node* board = scene.Root().CreateChild("board");
    for (const Wall& w : walls) {
        MakeBox(*board, "wall", w.centre, w.size);
    }
    int faults = 0;
    std::vector<fw::Node*> balls;
    std::uint32_t seed = 12345;
    // The fixed seed gives the same pile on each run. The top 24 bits fit a float exactly, so
    // results run from 0 up to but not including 1.
    auto rnd = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return static_cast<float>(seed >> 8) / static_cast<float>(1u << 24);
    };
    for (int i = 0; i < 60; ++i) {
        // Radii run from 0.35 to 0.7 and centres stay within 3.85 of the middle, so even the
        // largest ball starts inside the walls' inner faces at 4.75.
        float radius = 0.35f + 0.35f * rnd();
        fw::Vec2 pos{-3.75f + 1.5f * static_cast<float>(i % 6) + 0.2f * (rnd() - 0.5f),
                     -6.f + 1.5f * static_cast<float>(i / 6)};
        fw::Node* b = MakeBall(*board, "ball" + std::to_string(i), pos, radius);
        b->GetComponent<fw::Rigidbody2D>()->SetLinearDrag(0.1f);
        b->AddComponent<OrderChecker>(&faults);
        balls.push_back(b);
    }

    app.RunFrames(60 * 10);  // ten seconds of game time

    float maxSpeed = 0.f, top = -100.f;
    int enters = 0;
    for (fw::Node* b : balls) {
        maxSpeed = std::max(maxSpeed, b->GetComponent<fw::Rigidbody2D>()->Velocity().Length());
        fw::Vec3 p = b->WorldPosition();
        EXPECT_GT(p.y, -8.1f) << b->Name();  // inside the container
        EXPECT_LT(std::fabs(p.x), 4.8f) << b->Name();
        enters += b->GetComponent<OrderChecker>()->enters;
        top = std::max(top, p.y);
    }
    EXPECT_LT(maxSpeed, 0.05f);
    EXPECT_EQ(faults, 0);
    EXPECT_GT(enters, 60);  // every ball touched something
    EXPECT_GT(world.TouchingPairCount(), 60u);
    EXPECT_LT(top, 2.f);  // a heap in the lower half, not a column

    // Draw the settled pile with plain SDL and keep the frame.
    View view{36.f, 180.f, 320.f};
    app.SetClearColor(250, 236, 214);
    // The stage captures locals by reference, so no frame may run once they are gone; the single
    // frame below is the last.
    app.AddStage(fw::FrameStage::Render, "pile", [&](const fw::FrameTime&) {
        SDL_Renderer* r = app.GetBackend().Renderer();
        for (const Wall& w : walls) {
            FillBox(r, view, w.centre, w.size);
        }
        for (fw::Node* b : balls) {
            float radius = b->GetComponent<fw::CircleCollider2D>()->Radius();
            // Maps radii 0.35 to 0.7 onto green 80 to 250, which fits a byte; 0.525 gives 165. Red
            // and blue are fixed, so the pixel count below recognises a ball of any size.
            auto shade = static_cast<std::uint8_t>(80 + (radius - 0.35f) / 0.35f * 170.f);
            FillCircle(r, view, b->WorldPosition().XY(), radius, SDL_Color{230, shade, 60, 255});
        }
    });
    app.RunFrames(1);
    std::filesystem::path shot = dir.Path() / "physics_pile.png";
    ASSERT_TRUE(app.GetBackend().SaveScreenshot(shot.string()));
    std::filesystem::path keep = std::filesystem::path(FRUVIA_BINARY_DIR) / "screenshots";
    std::filesystem::create_directories(keep);
    std::filesystem::copy_file(shot, keep / "physics_pile.png",
                               std::filesystem::copy_options::overwrite_existing);

    SDL_Surface* img = IMG_Load(shot.string().c_str());
    ASSERT_NE(img, nullptr) << IMG_GetError();
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(img, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(img);
    ASSERT_NE(rgba, nullptr);
    const auto* px = static_cast<const std::uint32_t*>(rgba->pixels);
    std::map<std::uint32_t, int> colours;
    int ballPixels = 0;
    for (int y = 0; y < rgba->h; ++y) {
        for (int x = 0; x < rgba->w; ++x) {
            // The pitch is in bytes and may include padding, so a row can hold more pixels than
            // the width.
            std::uint32_t c = px[y * (rgba->pitch / 4) + x];
            ++colours[c];
            // RGBA32 keeps the bytes in the order red, green, blue, alpha on any machine, so index
            // 0 is red and 2 is blue.
            const auto* ch = reinterpret_cast<const std::uint8_t*>(&c);
            ballPixels += ch[0] == 230 && ch[2] == 60 ? 1 : 0;
        }
    }
    SDL_FreeSurface(rgba);
    EXPECT_GT(colours.size(), 3u);
    // Sixty balls of mean radius ~0.52 units at 36 px per unit: about 60 * pi * 18.9^2 pixels.
    EXPECT_GT(ballPixels, 40000);
    world.Detach();
}

}  // namespace
