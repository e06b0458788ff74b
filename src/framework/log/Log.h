#pragma once

#include <cstdio>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace fw {

enum class LogLevel { Debug = 0, Info = 1, Warning = 2, Error = 3 };

const char* LogLevelName(LogLevel level);

// The framework log: every line goes to stderr and, once a file is opened, to the log file in
// the data directory. Tests can add a sink to capture lines. Safe to call from any thread.
class Log {
public:
    using Sink = std::function<void(LogLevel, std::string_view)>;

    static void Write(LogLevel level, std::string_view message);
    static void Debug(std::string_view message) { Write(LogLevel::Debug, message); }
    static void Info(std::string_view message) { Write(LogLevel::Info, message); }
    static void Warning(std::string_view message) { Write(LogLevel::Warning, message); }
    static void Error(std::string_view message) { Write(LogLevel::Error, message); }

    // Lines below this level are dropped (default Info; Debug when FRUVIA_LOG_DEBUG is set).
    static void SetMinLevel(LogLevel level);
    static LogLevel MinLevel();
    // Opens (appending) the log file; the previous run's file is rotated to ".1" when large.
    static bool OpenFile(const std::filesystem::path& file);
    static void CloseFile();
    static void SetStderr(bool enabled);
    // Adds a capturing sink; returns a handle for RemoveSink.
    static int AddSink(Sink sink);
    static void RemoveSink(int handle);

private:
    struct State;
    static State& GetState();
};

}  // namespace fw
