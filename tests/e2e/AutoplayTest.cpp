#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "support/RunProgram.h"
#include "support/TempDir.h"

namespace {

std::string ReadFile(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// A whole game played by the built-in player through the real touch path, from the home
// screen through the revive and the result screen back to the home screen.
TEST(Autoplay, PlaysWholeGamesThroughReviveResultAndHome) {
    fwtest::TempDir dir;
    // Photos the player saves go to a Pictures folder of the test's own, never the user's.
    const std::filesystem::path pictures = dir.Path() / "Pictures";
    std::filesystem::create_directories(dir.Path() / "config");
    std::ofstream(dir.Path() / "config" / "user-dirs.dirs")
        << "XDG_PICTURES_DIR=\"" << pictures.string() << "\"\n";
    const char* oldConfig = std::getenv("XDG_CONFIG_HOME");
    const std::string restore = oldConfig ? oldConfig : "";
    setenv("XDG_CONFIG_HOME", (dir.Path() / "config").c_str(), 1);
    auto r = fwtest::RunProgram({FRUVIA_EXE, "--headless", "--no-render", "--autoplay", "--games",
                                 "1", "--seed", "7", "--data-dir", dir.Path().string()});
    if (restore.empty()) {
        unsetenv("XDG_CONFIG_HOME");
    } else {
        setenv("XDG_CONFIG_HOME", restore.c_str(), 1);
    }
    ASSERT_EQ(r.exitCode, 0) << r.output.substr(r.output.size() > 4000 ? r.output.size() - 4000
                                                                       : 0);

    const std::regex line(
        R"(autoplay game (\d+): mode watermelon, score (\d+), merges (\d+), largest fruit (\d+), )"
        R"(frames (\d+), frame median (\d+) us, p99 (\d+) us)");
    // The report goes to standard output a line each (the log repeats it with a time stamp).
    std::vector<std::string> reports;
    std::vector<std::string> garden;
    std::istringstream out(r.output);
    for (std::string text; std::getline(out, text);) {
        if (text.rfind("autoplay game ", 0) == 0) {
            reports.push_back(text);
        } else if (text.rfind("autoplay garden: ", 0) == 0) {
            garden.push_back(text);
        }
        if (text.rfind("autoplay photo: ", 0) == 0) {
            const std::filesystem::path photo = text.substr(16);
            EXPECT_EQ(photo.parent_path(), pictures / "Fruvia") << text;
            EXPECT_TRUE(std::filesystem::is_regular_file(photo)) << text;
        }
    }
    ASSERT_EQ(reports.size(), 1u) << "no per-game report";
    std::smatch g;
    ASSERT_TRUE(std::regex_match(reports[0], g, line)) << reports[0];
    EXPECT_EQ(g[1], "1");
    EXPECT_GT(std::stoi(g[2]), 0) << g.str();     // it scored
    EXPECT_GT(std::stoi(g[3]), 10) << g.str();    // by merging
    EXPECT_GE(std::stoi(g[4]), 5) << g.str();     // up to a middling fruit at least
    EXPECT_GT(std::stoll(g[5]), 600) << g.str();  // a game, not a blink
    EXPECT_LE(std::stoll(g[6]), std::stoll(g[7])) << g.str();

    // After the game, a first visit to the garden: through the guide (which collects the first
    // online reward and fertilizes), then every bit of fertilizer into the tree.
    ASSERT_EQ(garden.size(), 1u) << "no garden report";
    const std::regex visit(
        R"(autoplay garden: tree level (\d+), experience (\d+)/(\d+), fertilizer (\d+), )"
        R"(online reward (\d+))");
    std::smatch v;
    ASSERT_TRUE(std::regex_match(garden[0], v, visit)) << garden[0];
    EXPECT_EQ(v[4], "0") << "all fertilizer poured";
    EXPECT_EQ(v[5], "1") << "the first online reward collected";
    EXPECT_GT(std::stoi(v[2]) + 1000 * (std::stoi(v[1]) - 1), 0) << "the tree grew";

    const std::string log = ReadFile(dir.Path() / "logs" / "fruvia.log");
    EXPECT_NE(log.find("Autoplay presses the guide's target"), std::string::npos);
    EXPECT_NE(log.find("Autoplay takes the revive offer."), std::string::npos);
    EXPECT_NE(log.find("Autoplay goes back to the home screen."), std::string::npos);
    EXPECT_NE(log.find("Autoplay finished 1 game(s)."), std::string::npos);
    EXPECT_EQ(log.find("Autoplay is stuck"), std::string::npos);
}

}  // namespace
