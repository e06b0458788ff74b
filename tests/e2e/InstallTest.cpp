/*
 * Installs the build once into a temporary prefix and examines the result from outside: which
 * files are there, how large the icons are, whether the programs start, and whether the desktop
 * metadata validates. The suite setup stores the prefix and the install's result in statics, SetUp
 * checks that result before each test, and the tests then work on the shared prefix. They should
 * not change it, because a later test would see the change.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "support/RunProgram.h"
#include "support/TempDir.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kAppId = "io.github.tavrik.Fruvia";

// `cmake --install` of this build into one temporary prefix, shared by the tests below.
class Installed : public ::testing::Test {
protected:
    // Runs once, before the suite's first test. The result is only stored here; SetUp turns a
    // failed install into a failure of each test.
    static void SetUpTestSuite() {
        s_Prefix = std::make_unique<fwtest::TempDir>();
        s_Install = fwtest::RunProgram(
            {FRUVIA_CMAKE, "--install", FRUVIA_BINARY_DIR, "--prefix", s_Prefix->Path().string()});
    }
    // Destroys the TempDir object at the end of the suite instead of leaving it to static
    // destruction at program exit.
    static void TearDownTestSuite() { s_Prefix.reset(); }

    // A fatal failure in SetUp makes GoogleTest skip the test body, so no test examines a
    // half-filled prefix.
    void SetUp() override { ASSERT_EQ(s_Install.exitCode, 0) << s_Install.output; }

    static fs::path Prefix() { return s_Prefix->Path(); }

    // Width and height from a PNG's header, or 0x0 when the file is not a PNG.
    static std::pair<std::uint32_t, std::uint32_t> PngSize(const fs::path& file) {
        // 24 bytes reach just far enough: 8 of signature, 8 of chunk length and type, then width
        // at offset 16 and height at offset 20.
        std::ifstream in(file, std::ios::binary);
        unsigned char h[24] = {};
        in.read(reinterpret_cast<char*>(h), sizeof h);
        // A missing file and one shorter than 24 bytes both leave the stream failed, so they come
        // out as 0x0 as well.
        if (!in || h[1] != 'P' || h[2] != 'N' || h[3] != 'G') {
            return {0, 0};
        }
        // PNG numbers are big-endian: the bytes 0, 0, 2, 28 give 2 * 256 + 28 = 540. Widening to
        // 32 unsigned bits before the shift keeps a high first byte out of an int's sign bit.
        auto be = [&h](int at) {
            return std::uint32_t{h[at]} << 24 | std::uint32_t{h[at + 1]} << 16 |
                   std::uint32_t{h[at + 2]} << 8 | h[at + 3];
        };
        return {be(16), be(20)};
    }

    // The validator's path, or empty when it is not installed.
    static std::string Tool(const std::string& name) {
        // The folders are tried in this order and the first match wins; PATH is not consulted.
        for (const char* dir : {"/usr/bin", "/usr/local/bin", "/bin"}) {
            if (fs::exists(fs::path(dir) / name)) {
                return (fs::path(dir) / name).string();
            }
        }
        return {};
    }

    static std::unique_ptr<fwtest::TempDir> s_Prefix;
    static fwtest::ProgramResult s_Install;
};

std::unique_ptr<fwtest::TempDir> Installed::s_Prefix;
fwtest::ProgramResult Installed::s_Install;

TEST_F(Installed, LaysOutProgramsAssetsDesktopFilesIconsAndManPages) {
    const std::string id = kAppId;
    for (const std::string& rel : std::vector<std::string>{
             "bin/fruvia", "bin/fruvia-server", "share/fruvia/config/game.json",
             "share/fruvia/config/dictionary.xml",
             "share/fruvia/GameMain/GMResources/Fonts/MainFont.ttf",
             "share/fruvia/server/conditions.json", "share/applications/" + id + ".desktop",
             "share/metainfo/" + id + ".metainfo.xml",
             "share/icons/hicolor/scalable/apps/" + id + ".svg", "share/man/man6/fruvia.6",
             "share/man/man6/fruvia-server.6"}) {
        EXPECT_TRUE(fs::is_regular_file(Prefix() / rel)) << rel;
    }
    // The build folder's own files stay behind.
    EXPECT_FALSE(fs::exists(Prefix() / "share/fruvia/CMakeFiles"));
    EXPECT_FALSE(fs::exists(Prefix() / "share/fruvia/cmake_install.cmake"));
    for (std::uint32_t size : {64u, 128u, 256u, 512u}) {
        const std::string dir = std::to_string(size) + "x" + std::to_string(size);
        const fs::path png = Prefix() / "share/icons/hicolor" / dir / "apps" / (id + ".png");
        // Size 64 must be found under 64x64/apps and measure 64 by 64. A missing icon reads as 0x0
        // and fails here too.
        EXPECT_EQ(PngSize(png), std::make_pair(size, size)) << png;
    }
}

TEST_F(Installed, TheInstalledProgramsRunFromAnotherFolder) {
    fwtest::TempDir elsewhere;
    const std::string shot = (elsewhere.Path() / "shot.png").string();
    auto game = fwtest::RunProgram(
        {(Prefix() / "bin/fruvia").string(), "--headless", "--frames", "30", "--seed", "1",
         "--data-dir", (elsewhere.Path() / "data").string(), "--screenshot", shot},
        elsewhere.Path());
    EXPECT_EQ(game.exitCode, 0) << game.output;
    // No window size is passed, so this is the size the game picks by itself.
    EXPECT_EQ(PngSize(shot), std::make_pair(540u, 960u)) << game.output;

    auto help =
        fwtest::RunProgram({(Prefix() / "bin/fruvia-server").string(), "--help"}, elsewhere.Path());
    EXPECT_EQ(help.exitCode, 0) << help.output;
    EXPECT_NE(help.output.find("--fixed-time SECS"), std::string::npos) << help.output;
    // 70000 is above 65535, the highest port number, so the server must refuse it and name the
    // option.
    auto bad = fwtest::RunProgram({(Prefix() / "bin/fruvia-server").string(), "--port", "70000"},
                                  elsewhere.Path());
    EXPECT_EQ(bad.exitCode, 2) << bad.output;
    EXPECT_NE(bad.output.find("--port"), std::string::npos) << bad.output;
}

TEST_F(Installed, DesktopEntryAndAppStreamMetadataValidate) {
    const std::string id = kAppId;
    const std::string desktopValidate = Tool("desktop-file-validate");
    const std::string appstream = Tool("appstreamcli");
    // One missing tool skips the whole test, even when the other could have run.
    if (desktopValidate.empty() || appstream.empty()) {
        GTEST_SKIP() << "desktop-file-validate (desktop-file-utils) or appstreamcli (appstream) "
                        "is not installed";
    }
    auto desktop = fwtest::RunProgram(
        {desktopValidate, (Prefix() / "share/applications" / (id + ".desktop")).string()});
    EXPECT_EQ(desktop.exitCode, 0) << desktop.output;
    EXPECT_EQ(desktop.output, "");  // warnings and hints too
    auto metainfo =
        fwtest::RunProgram({appstream, "validate", "--no-net", "--explain",
                            (Prefix() / "share/metainfo" / (id + ".metainfo.xml")).string()});
    EXPECT_EQ(metainfo.exitCode, 0) << metainfo.output;
    // Searching the text makes a warning fail the test whatever the exit code says.
    EXPECT_EQ(metainfo.output.find("W:"), std::string::npos) << metainfo.output;
}

}  // namespace
