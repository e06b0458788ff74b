/*
 * Feeds made-up SDL key and stick events to fw::Input and checks the gravity vector it simulates
 * from them. An event only sets where the tilt should go; BeginFrame moves it there step by step,
 * so the tests run frames between an event and a check. The last test sends its key through SDL's
 * own queue and a headless App instead.
 */
#include <SDL.h>
#include <gtest/gtest.h>

#include <cmath>

#include "framework/app/App.h"
#include "framework/app/Input.h"
#include "support/TempDir.h"

namespace {

using fw::Vec2;
using fw::Vec3;

SDL_Event Key(SDL_Scancode code, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.scancode = code;
    return e;
}

SDL_Event Stick(SDL_GameControllerAxis axis, Sint16 value) {
    SDL_Event e{};
    e.type = SDL_CONTROLLERAXISMOTION;
    e.caxis.axis = static_cast<Uint8>(axis);
    e.caxis.value = value;
    return e;
}

void Frames(fw::Input& in, int n) {
    for (int i = 0; i < n; ++i) {
        in.BeginFrame();
    }
}

const Vec2 kScreen(1080.f, 1920.f);

TEST(Accelerometer, RestsFlatAndArrowKeysTiltSmoothlyAndBack) {
    fw::Input in;
    // With motion devices off, the readings below depend on the events alone.
    in.SetMotionDevicesEnabled(false);
    Frames(in, 1);
    EXPECT_EQ(in.Acceleration(), Vec3(0.f, 0.f, -1.f));

    in.HandleSdlEvent(Key(SDL_SCANCODE_RIGHT, true), kScreen);
    Frames(in, 1);
    // One frame covers a tenth of the way to 0.5, and the nine frames after it cover the rest.
    EXPECT_NEAR(in.Acceleration().x, 0.05f, 1e-6f);  // eases in, no jump
    Frames(in, 9);
    EXPECT_EQ(in.Acceleration().x, 0.5f);
    // With x at 0.5, z is -sqrt(1 - 0.25), about -0.866, which keeps the vector's length at 1.
    EXPECT_NEAR(in.Acceleration().z, -std::sqrt(0.75f), 1e-6f);  // still one g in all

    in.HandleSdlEvent(Key(SDL_SCANCODE_RIGHT, false), kScreen);
    in.HandleSdlEvent(Key(SDL_SCANCODE_LEFT, true), kScreen);
    in.HandleSdlEvent(Key(SDL_SCANCODE_UP, true), kScreen);
    // From 0.5 to -0.5 is a distance of 1.0, which takes all 20 frames at 0.05 each.
    Frames(in, 20);
    EXPECT_EQ(in.Acceleration().x, -0.5f);
    EXPECT_EQ(in.Acceleration().y, 0.5f);

    in.HandleSdlEvent(Key(SDL_SCANCODE_LEFT, false), kScreen);
    in.HandleSdlEvent(Key(SDL_SCANCODE_UP, false), kScreen);
    in.HandleSdlEvent(Key(SDL_SCANCODE_DOWN, true), kScreen);
    Frames(in, 20);
    EXPECT_EQ(in.Acceleration().x, 0.f);
    EXPECT_EQ(in.Acceleration().y, -0.5f);

    in.HandleSdlEvent(Key(SDL_SCANCODE_DOWN, false), kScreen);
    Frames(in, 10);
    EXPECT_EQ(in.Acceleration(), Vec3(0.f, 0.f, -1.f));
}

TEST(Accelerometer, SetValueHoldsUntilTheSimulationMoves) {
    fw::Input in;
    in.SetMotionDevicesEnabled(false);
    in.SetAcceleration({0.5f, 0.5f, 0.f});
    Frames(in, 5);
    // The set vector is about 0.71 long and stays that way: it is neither normalised nor eased
    // back to rest.
    EXPECT_EQ(in.Acceleration(), Vec3(0.5f, 0.5f, 0.f));
    in.HandleSdlEvent(Key(SDL_SCANCODE_LEFT, true), kScreen);
    Frames(in, 1);
    // The tilt starts from rest, not from the value set before: -0.05 rather than 0.45.
    EXPECT_NEAR(in.Acceleration().x, -0.05f, 1e-6f);
    EXPECT_FALSE(in.HasAccelerometer());
}

TEST(Accelerometer, LeftStickTiltsLikeTheKeysWithADeadZone) {
    struct Case {
        Sint16 x, y;
        Vec2 tilt;
    };
    const Case cases[] = {
        {32767, 0, {0.5f, 0.f}},   {-32768, 0, {-0.5f, 0.f}},
        {0, -32768, {0.f, 0.5f}},   // pushed up: SDL's y is negative
        {3000, -3000, {0.f, 0.f}},  // inside the dead zone
        {19660, 0, {0.25f, 0.f}},   // 60 % of the way: half of the range past the dead zone
    };
    // A new Input for each case keeps one case's tilt out of the next.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x);
        SCOPED_TRACE(c.y);
        fw::Input in;
        in.SetMotionDevicesEnabled(false);
        in.HandleSdlEvent(Stick(SDL_CONTROLLER_AXIS_LEFTX, c.x), kScreen);
        in.HandleSdlEvent(Stick(SDL_CONTROLLER_AXIS_LEFTY, c.y), kScreen);
        Frames(in, 20);
        // 19660 is 0.6 of full travel. With a dead zone of 0.2 that leaves (0.6 - 0.2) / 0.8 =
        // 0.5, and half of the 0.5 limit is 0.25.
        EXPECT_NEAR(in.Acceleration().x, c.tilt.x, 1e-3f);
        EXPECT_NEAR(in.Acceleration().y, c.tilt.y, 1e-3f);
    }
}

TEST(Accelerometer, KeysReachTheGameThroughAHeadlessApp) {
    fwtest::TempDir dir;
    fw::AppOptions o;
    o.headless = true;
    o.dataDir = dir.Path().string();
    o.assetDir = dir.Path().string();
    o.windowWidth = 90;
    o.windowHeight = 160;
    o.seed = 1;
    fw::App app(o);
    app.Init();
    app.RunFrames(2);  // motion devices are looked for (and missing) without failing
    SDL_Event e = Key(SDL_SCANCODE_RIGHT, true);
    ASSERT_EQ(SDL_PushEvent(&e), 1);
    // Ten frames reach the limit; two are to spare.
    app.RunFrames(12);
    EXPECT_EQ(app.GetInput().Acceleration().x, 0.5f);
    // Touch still works alongside.
    app.GetInput().InjectDown({10.f, 10.f});
    app.RunFrames(1);
    EXPECT_EQ(app.GetInput().TouchCount(), 1);
}

}  // namespace
