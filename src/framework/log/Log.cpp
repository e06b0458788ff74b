/*
 * Formats log lines and hands them to stderr, an optional file and any added sinks. All settings
 * and outputs live in one State, made on first use, and each public function takes its mutex
 * before touching them, so lines from different threads do not mix and an output cannot be closed
 * in the middle of a line.
 */
#include "framework/log/Log.h"

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <map>

namespace fw {

struct Log::State {
    std::mutex mutex;
    // Read once, when the state is first used. The variable only has to exist, so even an empty
    // value selects Debug.
    LogLevel minLevel = std::getenv("FRUVIA_LOG_DEBUG") ? LogLevel::Debug : LogLevel::Info;
    bool toStderr = true;
    std::FILE* file = nullptr;
    std::map<int, Sink> sinks;
    int nextSink = 1;
};

const char* LogLevelName(LogLevel level) {
    switch (level) {
        case LogLevel::Debug:
            return "debug";
        case LogLevel::Info:
            return "info";
        case LogLevel::Warning:
            return "warning";
        case LogLevel::Error:
            return "error";
    }
    return "?";
}

Log::State& Log::GetState() {
    // A function-local static is initialised once, even with several threads, and is ready for
    // logging from other static initialisers.
    static State state;
    return state;
}

void Log::Write(LogLevel level, std::string_view message) {
    State& s = GetState();
    std::lock_guard lock(s.mutex);
    if (level < s.minLevel) {
        return;
    }
    auto now = std::chrono::system_clock::now();
    std::time_t t = std::chrono::system_clock::to_time_t(now);
    int ms = static_cast<int>(
        std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() %
        1000);
    std::tm tm{};
    localtime_r(&t, &tm);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%H:%M:%S", &tm);
    if (s.toStderr) {
        // The message is a view that need not end in a NUL, so its length is passed explicitly.
        std::fprintf(stderr, "%s.%03d [%s] %.*s\n", stamp, ms, LogLevelName(level),
                     static_cast<int>(message.size()), message.data());
    }
    if (s.file) {
        char date[16];
        std::strftime(date, sizeof date, "%Y-%m-%d", &tm);
        std::fprintf(s.file, "%s %s.%03d [%s] %.*s\n", date, stamp, ms, LogLevelName(level),
                     static_cast<int>(message.size()), message.data());
        // Flushing each line hands it to the system at once, so it is not lost if the process
        // crashes next.
        std::fflush(s.file);
    }
    // Sinks run in the order they were added and get the bare message without time or level text.
    // The mutex is still held, so a sink must not call back into Log.
    for (auto& [id, sink] : s.sinks) {
        sink(level, message);
    }
}

void Log::SetMinLevel(LogLevel level) {
    std::lock_guard lock(GetState().mutex);
    GetState().minLevel = level;
}

LogLevel Log::MinLevel() {
    std::lock_guard lock(GetState().mutex);
    return GetState().minLevel;
}

bool Log::OpenFile(const std::filesystem::path& file) {
    std::error_code ec;
    std::filesystem::create_directories(file.parent_path(), ec);
    // 4u << 20 is 4,194,304 bytes; a file of exactly that size is not yet rotated.
    constexpr std::uintmax_t kRotateBytes = 4u << 20;
    if (std::filesystem::exists(file, ec) && std::filesystem::file_size(file, ec) > kRotateBytes) {
        std::filesystem::rename(file, file.string() + ".1", ec);
    }
    std::FILE* f = std::fopen(file.c_str(), "a");
    State& s = GetState();
    std::lock_guard lock(s.mutex);
    if (s.file) {
        std::fclose(s.file);
    }
    // Stored even when null: after a failed open the earlier file is closed too, and no lines go
    // to a file.
    s.file = f;
    return f != nullptr;
}

void Log::CloseFile() {
    State& s = GetState();
    std::lock_guard lock(s.mutex);
    if (s.file) {
        std::fclose(s.file);
        s.file = nullptr;
    }
}

void Log::SetStderr(bool enabled) {
    std::lock_guard lock(GetState().mutex);
    GetState().toStderr = enabled;
}

int Log::AddSink(Sink sink) {
    State& s = GetState();
    std::lock_guard lock(s.mutex);
    int id = s.nextSink++;
    s.sinks.emplace(id, std::move(sink));
    return id;
}

// Waits for a Write in progress, so the sink is not running once this returns. Unknown handles are
// ignored.
void Log::RemoveSink(int handle) {
    State& s = GetState();
    std::lock_guard lock(s.mutex);
    s.sinks.erase(handle);
}

}  // namespace fw
