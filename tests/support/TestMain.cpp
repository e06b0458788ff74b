#include <gtest/gtest.h>

#include <cstdlib>
#include <string_view>

#include "framework/log/Log.h"

int main(int argc, char** argv) {
    // Tests never need a display or a sound card.
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    // Whole-game runs start in the system locale's language; the tests read the game's Chinese
    // texts unless FRUVIA_TEST_LANGUAGE asks for another.
    unsetenv("LC_ALL");
    unsetenv("LC_MESSAGES");
    const char* language = std::getenv("FRUVIA_TEST_LANGUAGE");
    setenv("LANG",
           language != nullptr && std::string_view(language) == "English" ? "en_US.UTF-8"
                                                                          : "zh_CN.UTF-8",
           1);
    if (!std::getenv("FRUVIA_TEST_LOG")) {
        fw::Log::SetStderr(false);
    }
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
