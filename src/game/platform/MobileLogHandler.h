#pragma once

#include <cstdio>
#include <exception>
#include <filesystem>
#include <string>
#include <string_view>

#include "framework/log/Log.h"

namespace tavrik {

// A log handler for testers' devices: it copies every log entry into a file of its own, with an
// excerpt of the stack that wrote it. The framework log (stderr and its own file) keeps
// receiving every entry first; this handler is a sink behind it. The file is made (or
// replaced) when the handler is created, in <data dir>/logs, named
// "Fruvia_Log_yyyy-MM-dd-HH-mm-ss.txt" (local time). A failure while writing a line is
// swallowed: logging must never break the game. The game's start-up does not install it.
class MobileLogHandler {
public:
    // logFormat: write each entry as "{type}:{message}\n{stack excerpt}". logException: pass
    // exceptions given to LogException on and write them; otherwise they are dropped.
    // directory: where the file goes; empty means <GameEntryBase::App()->DataDir()>/logs.
    MobileLogHandler(bool logFormat, bool logException, std::filesystem::path directory = {});
    ~MobileLogHandler();
    MobileLogHandler(const MobileLogHandler&) = delete;
    MobileLogHandler& operator=(const MobileLogHandler&) = delete;

    // The file written, empty when none could be opened.
    const std::filesystem::path& File() const { return m_File; }
    // An exception caught by the caller: to the framework log as an error and into the file,
    // when logException is set.
    void LogException(const std::exception& exception);

    // The lines of a stack trace that follow the fourth line break (from the start when there
    // are at most three) up to the eighth (to the end when there are at most seven).
    static std::string StackExcerpt(std::string_view trace);
    // The current stack, one frame a line (empty where the platform cannot tell).
    static std::string CurrentStackTrace();

private:
    void OnEntry(fw::LogLevel level, std::string_view message);
    void WriteText(const std::string& text);

    bool m_LogFormat = true;
    bool m_LogException = true;
    std::filesystem::path m_File;
    std::FILE* m_Out = nullptr;
    int m_Sink = 0;
};

}  // namespace tavrik
