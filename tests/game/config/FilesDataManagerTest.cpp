/*
 * Exercises FilesDataManager, which appends to, reads and deletes text files inside the app's data
 * directory and refuses any folder or name that could lead out of it. The fixture starts a
 * headless app on a temporary folder and registers it with GameEntryBase, where the manager looks
 * for its directories. Refusals show up as warnings and empty results, not as exceptions, so the
 * tests count captured log lines.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "framework/app/App.h"
#include "framework/log/Log.h"
#include "game/config/FilesDataManager.h"
#include "game/shell/GameEntryBase.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

namespace {

using tavrik::FilesDataManager;
using Lines = std::optional<std::vector<std::string>>;

// A headless app whose data directory is a fresh folder, registered for the manager.
class FilesDataManagerTest : public ::testing::Test {
protected:
    // Options() reads m_Dir, so m_Dir must be declared before m_App; it is already built when this
    // initializer runs.
    FilesDataManagerTest() : m_App(Options()) {
        m_App.Init();
        tavrik::GameEntryBase::Init();
        tavrik::GameEntryBase::App() = &m_App;
        FilesDataManager::Reset();
        // Capturing starts last, so warnings from the app's start-up do not count towards a test.
        m_Warnings.emplace(fw::LogLevel::Warning);
    }
    ~FilesDataManagerTest() override {
        m_Warnings.reset();
        FilesDataManager::Reset();
        tavrik::GameEntryBase::Init();
    }

    fw::AppOptions Options() {
        fw::AppOptions o;
        o.headless = true;
        // The data directory is a child of the temporary folder. A path that climbs one level
        // therefore lands in a place the tests can inspect.
        o.dataDir = (m_Dir.Path() / "data").string();
        o.assetDir = m_Dir.Path().string();
        o.windowWidth = 90;
        o.windowHeight = 160;
        o.seed = 1;
        return o;
    }
    std::filesystem::path DataDir() const { return m_Dir.Path() / "data"; }

    fwtest::TempDir m_Dir;
    fw::App m_App;
    std::optional<fwtest::LogCapture> m_Warnings;
};

TEST_F(FilesDataManagerTest, AppendsReadsAndDeletesInsideTheDataDirectory) {
    FilesDataManager& files = FilesDataManager::Instance();
    files.CreateFile("notes.txt", "first");
    // The form without a folder and the form with an empty one name the same file, and CreateFile
    // appends a line when the file exists.
    files.CreateFile("", "notes.txt", "second");
    EXPECT_EQ(files.LoadFile("", "notes.txt"), (Lines{{"first", "second"}}));
    EXPECT_TRUE(std::filesystem::exists(DataDir() / "notes.txt"));

    files.CreateFile("logs/today", "a.txt", "x");  // subfolders are made
    EXPECT_EQ(files.LoadFile("logs/today", "a.txt"), (Lines{{"x"}}));

    files.DeleteFile("", "notes.txt");
    EXPECT_EQ(files.LoadFile("", "notes.txt"), std::nullopt);
    files.DeleteFile("", "notes.txt");  // already gone: nothing to say
    EXPECT_TRUE(m_Warnings->Lines().empty());
}

TEST_F(FilesDataManagerTest, LinesSplitAtEveryKindOfLineEnd) {
    // "\r\n" counts as one line end, a lone "\r" or "\n" as one each, and the doubled "\n" yields
    // the empty fourth line.
    std::ofstream(DataDir() / "mixed.txt", std::ios::binary) << "a\r\nb\rc\n\nd";
    EXPECT_EQ(FilesDataManager::Instance().LoadFile("", "mixed.txt"),
              (Lines{{"a", "b", "c", "", "d"}}));
    // An existing empty file gives an empty list, which differs from the nullopt of a missing one.
    std::ofstream(DataDir() / "empty.txt", std::ios::binary) << "";
    EXPECT_EQ(FilesDataManager::Instance().LoadFile("", "empty.txt"),
              Lines(std::vector<std::string>{}));
}

TEST_F(FilesDataManagerTest, RefusesPathsThatLeaveTheDataDirectory) {
    // A file outside the data directory that a bad path would reach.
    std::ofstream(m_Dir.Path() / "x") << "outside";
    // The folder may have several levels, but "a/../.." climbs out and is refused. The name must
    // be a single plain component, so "a/b" is refused although it would stay inside, and a
    // backslash counts as a separator on every platform.
    const std::vector<std::pair<std::string, std::string>> refused = {
        {"", "../x"}, {"..", "x"},         {"a/../..", "x"}, {"/tmp", "x"}, {"", "/etc/passwd"},
        {"", "a/b"},  {"", "a\\b"},        {"a\\..", "x"},   {"", ""},      {"", ".."},
        {"", "."},    {"sub/../../", "x"},
    };
    FilesDataManager& files = FilesDataManager::Instance();
    for (const auto& [path, name] : refused) {
        SCOPED_TRACE(path + " | " + name);
        m_Warnings->Clear();
        EXPECT_EQ(files.LoadFile(path, name), std::nullopt);
        files.CreateFile(path, name, "bad");
        files.DeleteFile(path, name);
        // One warning for each of the three calls.
        EXPECT_EQ(m_Warnings->Lines().size(), 3u);
        if (!m_Warnings->Lines().empty()) {
            EXPECT_NE(m_Warnings->Lines()[0].find("FilesDataManager: refusing"), std::string::npos);
        }
    }
    std::ifstream in(m_Dir.Path() / "x");
    std::string text;
    in >> text;
    EXPECT_EQ(text, "outside");
    EXPECT_FALSE(std::filesystem::exists(m_Dir.Path() / "bad"));
}

TEST_F(FilesDataManagerTest, PathUrlNamesThePackagedAssets) {
    EXPECT_EQ(FilesDataManager::PathURL(), "jar:file://" + m_Dir.Path().string() + "!/assets/");
    // The doubled slash is expected: PathURL() already ends in one and "/my.xml" brings its own.
    EXPECT_EQ(FilesDataManager::filepath(),
              "jar:file://" + m_Dir.Path().string() + "!/assets//my.xml");
}

TEST(FilesDataManagerNoApp, DoesNothingWithoutAnApp) {
    tavrik::GameEntryBase::Init();
    FilesDataManager::Reset();
    EXPECT_EQ(FilesDataManager::Instance().LoadFile("", "a.txt"), std::nullopt);
    // With no app registered, the asset directory part is simply empty.
    EXPECT_EQ(FilesDataManager::PathURL(), "jar:file://!/assets/");
    FilesDataManager::Reset();
}

}  // namespace
