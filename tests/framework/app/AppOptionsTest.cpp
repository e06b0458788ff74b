/*
 * Checks command-line parsing without starting the app. Parse builds the argument list a program
 * would receive, and the tests read the filled options together with the outcome's run flag, exit
 * code and message.
 */
#include <gtest/gtest.h>

#include <vector>

#include "framework/app/AppOptions.h"

namespace {

// Puts a program name in front, as in a real argv, and registers two extra options: one with a
// value, one without. The list is taken by value, so the caller's copy stays unchanged.
fw::ParseOutcome Parse(std::vector<const char*> args, fw::AppOptions& o) {
    args.insert(args.begin(), "fruvia");
    return fw::ParseAppOptions(static_cast<int>(args.size()), args.data(), o,
                               {{"games", true, "K", "games to play"}, {"autoplay", false, "", ""}});
}

TEST(AppOptions, ReadsEveryKnownOption) {
    fw::AppOptions o;
    auto r = Parse({"--headless", "--frames", "120", "--seed=7", "--data-dir", "/tmp/x",
                    "--window-size", "300x500", "--games", "3", "--autoplay", "--frame-stats"},
                   o);
    ASSERT_TRUE(r.run) << r.message;
    EXPECT_TRUE(o.headless);
    EXPECT_EQ(o.frames, 120);
    EXPECT_EQ(o.seed, 7u);
    EXPECT_EQ(o.dataDir, "/tmp/x");
    EXPECT_EQ(o.windowWidth, 300);
    EXPECT_EQ(o.windowHeight, 500);
    // Extra options are kept as text, so converting the value is left to whoever reads it.
    EXPECT_EQ(o.extra.at("games"), "3");
    EXPECT_TRUE(o.Has("autoplay"));
    EXPECT_TRUE(o.frameStats);
}

TEST(AppOptions, BadInputExitsWithCodeTwoAndNamesTheProblem) {
    struct Case {
        std::vector<const char*> args;
        const char* mentions;
    } cases[] = {
        {{"--bogus"}, "--bogus"},
        {{"--frames"}, "needs a value"},
        {{"--frames", "zero"}, "--frames"},
        {{"--frames", "0"}, "--frames"},
        {{"--window-size", "12"}, "--window-size"},
        {{"--headless=1"}, "takes no value"},
        {{"stray"}, "stray"},
        {{"--realtime"}, "--realtime"},
        {{"--no-render"}, "--no-render"},
        {{"--headless", "--no-render", "--screenshot", "a.png"}, "--screenshot"},
    };
    // Each case starts from fresh options, so nothing set by an earlier one can hide an error.
    for (const Case& c : cases) {
        fw::AppOptions o;
        auto r = Parse(c.args, o);
        EXPECT_FALSE(r.run) << c.mentions;
        EXPECT_EQ(r.exitCode, 2) << c.mentions;
        EXPECT_NE(r.message.find(c.mentions), std::string::npos) << r.message;
    }
}

TEST(AppOptions, HelpAndVersionExitWithZero) {
    fw::AppOptions o;
    auto help = Parse({"--help"}, o);
    EXPECT_FALSE(help.run);
    EXPECT_EQ(help.exitCode, 0);
    // The K comes from the extra option's definition, which shows that registered options reach
    // the help text.
    EXPECT_NE(help.message.find("--games K"), std::string::npos);
    auto version = Parse({"--version"}, o);
    EXPECT_EQ(version.exitCode, 0);
    EXPECT_NE(version.message.find(FRUVIA_VERSION), std::string::npos);
}

}  // namespace
