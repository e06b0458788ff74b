/*
 * Checks which log lines go out and which reach the log handler's own file. The first test
 * switches the config between missing and quiet while capturing the log; the file tests send
 * entries through a handler in a temporary folder and read its file back.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>

#include "PlatformTestSupport.h"
#include "game/platform/GMDebug.h"
#include "game/platform/MobileLogHandler.h"

namespace {

using tavrik::GMDebug;
using tavrik::MobileLogHandler;

// A file that cannot be opened gives an empty string, the same as an empty file.
std::string ReadAll(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class DebugLogTest : public platformtest::PlatformFixture {};

TEST_F(DebugLogTest, DebugLinesFollowShowAllLogButErrorsAlwaysGoOut) {
    fwtest::LogCapture log;
    // With no config there is no switch to ask, and lines are then let through.
    tavrik::GameEntryBase::GmConfig() = nullptr;
    GMDebug::Log("before config");
    tavrik::GameEntryBase::GmConfig() = &m_Config;
    m_Config.ShowAllLog = false;
    GMDebug::Log("hidden");
    GMDebug::LogWarning("hidden warning");
    GMDebug::Error("shown");
    // Context lines are not held back by the switch either.
    GMDebug::LogContext("context");
    EXPECT_EQ(log.Count(fw::LogLevel::Info, "[Tavrik] before config"), 1);
    EXPECT_EQ(log.Count("hidden"), 0);
    EXPECT_EQ(log.Count(fw::LogLevel::Error, "[Tavrik] shown"), 1);
    EXPECT_EQ(log.Count(fw::LogLevel::Info, "context"), 1);
}

TEST_F(DebugLogTest, StackExcerptTakesTheFifthToEighthLines) {
    // Counting from zero, the fifth to eighth lines are "4" to "7". Six lines leave just "4" and
    // "5", while a text too short to reach the fifth line comes back whole.
    EXPECT_EQ(MobileLogHandler::StackExcerpt("0\n1\n2\n3\n4\n5\n6\n7\n8\n9"), "4\n5\n6\n7");
    EXPECT_EQ(MobileLogHandler::StackExcerpt("0\n1\n2\n3\n4\n5"), "4\n5");
    EXPECT_EQ(MobileLogHandler::StackExcerpt("0\n1\n2"), "0\n1\n2");
    EXPECT_EQ(MobileLogHandler::StackExcerpt(""), "");
}

TEST_F(DebugLogTest, FileHandlerCopiesEveryEntryIntoItsOwnFile) {
    std::filesystem::path file;
    {
        // The inner scope ends the handler before the file is read, which also lets the later
        // warning prove that copying stops with it. The path is taken out first because it is
        // needed afterwards.
        MobileLogHandler handler(true, true, m_Dir.Path() / "logs");
        file = handler.File();
        fw::Log::Warning("careful");
        handler.LogException(std::runtime_error("boom"));
    }
    fw::Log::Warning("after the handler");
    ASSERT_FALSE(file.empty());
    EXPECT_EQ(file.parent_path(), m_Dir.Path() / "logs");
    EXPECT_EQ(file.filename().string().rfind("Fruvia_Log_", 0), 0u);
    EXPECT_EQ(file.extension(), ".txt");
    const std::string text = ReadAll(file);
    // Searching backwards from position 0 matches only at the start, so this demands that the
    // warning is the first entry.
    EXPECT_EQ(text.rfind("Warning:careful\n", 0), 0u) << text;
    EXPECT_NE(text.find("boom\n"), std::string::npos);
    EXPECT_EQ(text.find("Error:boom"), std::string::npos);  // the exception is written once
    EXPECT_EQ(text.find("after the handler"), std::string::npos);
}

TEST_F(DebugLogTest, FileHandlerCanDropFormattedEntriesAndExceptions) {
    fwtest::LogCapture log;
    // With both flags off the file is still created, but it stays empty, and the exception does
    // not reach the general log either.
    MobileLogHandler handler(false, false, m_Dir.Path() / "logs");
    fw::Log::Warning("not copied");
    handler.LogException(std::runtime_error("dropped"));
    EXPECT_EQ(ReadAll(handler.File()), "");
    EXPECT_EQ(log.Count("dropped"), 0);
}

}  // namespace
