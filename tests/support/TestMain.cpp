#include <gtest/gtest.h>

#include <cstdlib>

#include "framework/log/Log.h"

int main(int argc, char** argv) {
    // Tests never need a display or a sound card.
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    if (!std::getenv("FRUVIA_TEST_LOG")) {
        fw::Log::SetStderr(false);
    }
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
