/*
 * Copies framework log entries into a file through a sink. The constructor opens the file and then
 * registers OnEntry, which formats an entry, adds a few frames of the current stack and hands it
 * to WriteText. LogException takes another way: it sends the text through the framework log with
 * t_ForwardingException set, so that OnEntry skips it, and then writes the line itself.
 */
#include "game/platform/MobileLogHandler.h"

#include <ctime>

#if __has_include(<execinfo.h>)
#include <execinfo.h>

#include <cstdlib>
#define TAVRIK_HAS_BACKTRACE 1
#endif

#include "framework/app/App.h"
#include "game/shell/GameEntryBase.h"

namespace tavrik {

namespace {

// Set while LogException hands an exception to the framework log, so the sink does not
// write it a second time as a plain error line.
thread_local bool t_ForwardingException = false;

const char* TypeName(fw::LogLevel level) {
    switch (level) {
        case fw::LogLevel::Warning:
            return "Warning";
        case fw::LogLevel::Error:
            return "Error";
        default:
            return "Log";
    }
}

std::string LocalStamp() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d-%H-%M-%S", &local);
    return text;
}

}  // namespace

MobileLogHandler::MobileLogHandler(bool logFormat, bool logException,
                                   std::filesystem::path directory)
    : m_LogFormat(logFormat), m_LogException(logException) {
    if (directory.empty()) {
        if (const fw::App* app = GameEntryBase::App(); app != nullptr && !app->DataDir().empty()) {
            directory = app->DataDir() / "logs";
        }
    }
    if (directory.empty()) {
        fw::Log::Warning("MobileLogHandler: no data directory; no log file is written.");
    } else {
        std::error_code ec;
        // The error code overload reports a failure without throwing, and the value can be
        // ignored: if the directory is missing, fopen fails and the warning below tells of it.
        std::filesystem::create_directories(directory, ec);
        m_File = directory / ("Fruvia_Log_" + LocalStamp() + ".txt");
        m_Out = std::fopen(m_File.c_str(), "w");
        if (m_Out == nullptr) {
            fw::Log::Warning("MobileLogHandler: cannot create " + m_File.string() + ".");
            m_File.clear();
        }
    }
    // Registered once m_Out has its final value, even when no file could be opened; OnEntry then
    // drops the entries.
    m_Sink = fw::Log::AddSink(
        [this](fw::LogLevel level, std::string_view message) { OnEntry(level, message); });
}

MobileLogHandler::~MobileLogHandler() {
    // Removed before the file is closed, otherwise an entry in between would be written to a
    // closed file.
    fw::Log::RemoveSink(m_Sink);
    if (m_Out != nullptr) {
        std::fclose(m_Out);
    }
}

std::string MobileLogHandler::StackExcerpt(std::string_view trace) {
    std::size_t breaks = 0;
    std::size_t start = 0;
    std::size_t end = trace.size();
    for (std::size_t i = 0; i < trace.size(); ++i) {
        if (trace[i] != '\n') {
            continue;
        }
        ++breaks;
        if (breaks == 4) {
            start = i + 1;
        } else if (breaks == 8) {
            end = i;
            break;
        }
    }
    return std::string(trace.substr(start, end - start));
}

std::string MobileLogHandler::CurrentStackTrace() {
#ifdef TAVRIK_HAS_BACKTRACE
    void* frames[32];
    const int count = backtrace(frames, 32);
    char** names = backtrace_symbols(frames, count);
    std::string trace;
    for (int i = 0; i < count; ++i) {
        // backtrace_symbols gives null when it fails; each frame then becomes "?", so the number
        // of lines stays right. The names lie in one allocated block, so a single free releases
        // them.
        trace += names != nullptr ? names[i] : "?";
        trace += '\n';
    }
    std::free(names);
    return trace;
#else
    return {};
#endif
}

void MobileLogHandler::WriteText(const std::string& text) {
    if (m_Out == nullptr) {
        return;
    }
    std::fwrite(text.data(), 1, text.size(), m_Out);
    // Flushed after each text, so that the last lines are not lost in the buffer when the game
    // crashes.
    std::fflush(m_Out);
}

void MobileLogHandler::OnEntry(fw::LogLevel level, std::string_view message) {
    // Runs inside the framework log: it must not log itself.
    if (t_ForwardingException || !m_LogFormat || m_Out == nullptr) {
        return;
    }
    try {
        std::string line(TypeName(level));
        line.append(":").append(message).append("\n");
        line.append(StackExcerpt(CurrentStackTrace())).append("\n");
        WriteText(line);
    } catch (...) {
        // The framework log has the entry already; losing the copy is acceptable.
    }
}

void MobileLogHandler::LogException(const std::exception& exception) {
    if (!m_LogException) {
        return;
    }
    // The flag is per thread, so entries that other threads write meanwhile still reach the file.
    t_ForwardingException = true;
    fw::Log::Error(exception.what());
    t_ForwardingException = false;
    try {
        WriteText(std::string(exception.what()) + "\n");
    } catch (...) {
        // As for entries: the framework log has it.
    }
}

}  // namespace tavrik
