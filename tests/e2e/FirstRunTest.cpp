/*
 * Starts the game as a separate process and judges it by its exit code, its printed output and the
 * files it leaves behind. One test makes a full headless run in a temporary folder, and the other
 * makes two runs that must fail with a readable message.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "support/RunProgram.h"
#include "support/TempDir.h"

namespace {

TEST(FirstRun, HeadlessRunExitsCleanlyAndSaysWhichBackendRan) {
    fwtest::TempDir dir;
    auto shot = (dir.Path() / "first.png").string();
    auto r = fwtest::RunProgram({FRUVIA_EXE, "--headless", "--frames", "120", "--seed", "3",
                                 "--data-dir", dir.Path().string(), "--screenshot", shot});
    // The captured output is attached to the check, since it is the main clue to why the child
    // process failed.
    EXPECT_EQ(r.exitCode, 0) << r.output;
    EXPECT_NE(r.output.find("backend headless"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("stopped after 120 frames"), std::string::npos) << r.output;
    EXPECT_TRUE(std::filesystem::exists(shot));
    // The run leaves its log in the data directory, not beside the program.
    EXPECT_TRUE(std::filesystem::exists(dir.Path() / "logs" / "fruvia.log"));
    EXPECT_TRUE(std::filesystem::exists(dir.Path() / "fruvia.db"));
}

TEST(FirstRun, BadCommandLineAndBadConfigAreClearErrors) {
    fwtest::TempDir dir;
    auto unknown = fwtest::RunProgram({FRUVIA_EXE, "--no-such-option"});
    EXPECT_EQ(unknown.exitCode, 2);
    EXPECT_NE(unknown.output.find("--no-such-option"), std::string::npos) << unknown.output;

    auto cfg = dir.Path() / "bad.json";
    FILE* f = std::fopen(cfg.c_str(), "w");
    std::fputs("{\"StayLineLoseTime\": \"soon\"}", f);
    std::fclose(f);
    auto bad = fwtest::RunProgram({FRUVIA_EXE, "--headless", "--frames", "5", "--data-dir",
                                   dir.Path().string(), "--config", cfg.string()});
    // A bad option ends with 2, a bad config value with 1, so a calling script can tell them
    // apart.
    EXPECT_EQ(bad.exitCode, 1);
    EXPECT_NE(bad.output.find("StayLineLoseTime"), std::string::npos) << bad.output;
}

}  // namespace
