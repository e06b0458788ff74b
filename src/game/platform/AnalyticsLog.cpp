/*
 * Appends analytics events to a file, one JSON object per line, and moves the file aside when it
 * would outgrow its limit. Write resolves the path, builds the line and has Open ready the stream;
 * if the line does not fit, Rotate shifts the old files and Open starts a new one. m_OpenFile and
 * m_Size describe the file behind m_Out and must change together with it. Failures drop the event,
 * with one warning per log object.
 */
#include "game/platform/AnalyticsLog.h"

#include <algorithm>
#include <fstream>
#include <nlohmann/json.hpp>

#include "framework/app/App.h"
#include "framework/log/Log.h"
#include "game/net/GMTimeUtils.h"
#include "game/shell/GameEntryBase.h"

namespace tavrik {

namespace {
std::filesystem::path& DirectoryOverride() {
    static std::filesystem::path directory;
    return directory;
}
}  // namespace

AnalyticsLog::AnalyticsLog(std::string fileName, std::uintmax_t maxBytes, int keptFiles)
    : m_FileName(std::move(fileName)),
      m_MaxBytes(std::max<std::uintmax_t>(1, maxBytes)),
      m_KeptFiles(std::max(0, keptFiles)) {}

AnalyticsLog::~AnalyticsLog() = default;

void AnalyticsLog::SetDirectory(std::filesystem::path directory) {
    DirectoryOverride() = std::move(directory);
}

std::filesystem::path AnalyticsLog::Directory() {
    if (!DirectoryOverride().empty()) {
        return DirectoryOverride();
    }
    if (const fw::App* app = GameEntryBase::App(); app != nullptr && !app->DataDir().empty()) {
        return app->DataDir() / "analytics";
    }
    return {};
}

std::filesystem::path AnalyticsLog::File() const {
    const std::filesystem::path directory = Directory();
    // Stays empty without a directory; joining would yield a bare file name, which resolves
    // against the working directory.
    return directory.empty() ? directory : directory / m_FileName;
}

void AnalyticsLog::Write(std::string_view event, const nlohmann::ordered_json& parameters) const {
    const std::filesystem::path file = File();
    if (file.empty()) {
        if (!m_Warned) {
            m_Warned = true;
            fw::Log::Warning("Analytics: no data directory; events of " + m_FileName +
                             " are dropped.");
        }
        return;
    }
    nlohmann::ordered_json line = nlohmann::ordered_json::object();
    line["time"] = GMTimeUtils::CurrentTime(true);
    line["event"] = std::string(event);
    line["parameters"] = parameters.is_null() ? nlohmann::ordered_json::object() : parameters;
    // Replace ill-formed UTF-8 rather than throw: a parameter may come from anywhere.
    const std::string text =
        line.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + '\n';
    bool open = Open(file);
    // With a limit of 100, 80 bytes plus a line of 20 still fit, while 90 plus 20 rotate first. An
    // empty file takes a line of any length, since rotating would not make it fit.
    if (open && m_Size > 0 && m_Size + text.size() > m_MaxBytes) {
        Rotate();
        open = Open(file);
    }
    if (open) {
        m_Out << text;
        m_Out.flush();
    }
    // Also true after a failed open, which sets the failbit. Forgetting m_OpenFile makes the next
    // Write try to open the file again.
    if (!m_Out.good()) {
        m_Out.close();
        m_OpenFile.clear();
        if (!m_Warned) {
            m_Warned = true;
            fw::Log::Warning("Analytics: cannot write " + file.string() +
                             "; its events are dropped.");
        }
        return;
    }
    m_Size += text.size();
}

bool AnalyticsLog::Open(const std::filesystem::path& file) const {
    std::error_code ec;
    // Reopened when the folder changed or the file was removed under the running game.
    if (m_Out.is_open() && m_OpenFile == file && std::filesystem::exists(file, ec)) {
        return true;
    }
    m_Out.close();
    // close() sets the failbit when no file was open, so the state is reset before opening.
    m_Out.clear();
    std::filesystem::create_directories(file.parent_path(), ec);
    m_Out.open(file, std::ios::app | std::ios::binary);
    m_OpenFile = m_Out.is_open() ? file : std::filesystem::path();
    // Bytes left by an earlier session count towards the limit, because the file is opened for
    // appending.
    const std::uintmax_t size = std::filesystem::file_size(file, ec);
    m_Size = ec ? 0 : size;
    return m_Out.is_open();
}

// Leaves the stream closed, so Write has to call Open again afterwards. Errors go to ec and are
// ignored, as the numbered files may not exist yet.
void AnalyticsLog::Rotate() const {
    const std::filesystem::path file = m_OpenFile;
    m_Out.close();
    m_OpenFile.clear();
    m_Size = 0;
    std::error_code ec;
    const auto aside = [&](int n) {
        return std::filesystem::path(file.string() + "." + std::to_string(n));
    };
    if (m_KeptFiles == 0) {
        std::filesystem::remove(file, ec);
        return;
    }
    std::filesystem::remove(aside(m_KeptFiles), ec);
    // Runs from the highest number down so no file lands on one still to be moved. With three
    // kept, .3 is removed, .2 becomes .3, .1 becomes .2 and the current file becomes .1.
    for (int n = m_KeptFiles - 1; n >= 1; --n) {
        std::filesystem::rename(aside(n), aside(n + 1), ec);
    }
    std::filesystem::rename(file, aside(1), ec);
}

const AnalyticsLog& AnalyticsLog::EventAnalytics() {
    // Built on the first call and shared by all callers, so a single m_Size follows the file.
    static const AnalyticsLog log("event_analytics.jsonl");
    return log;
}

const AnalyticsLog& AnalyticsLog::GameAnalytics() {
    static const AnalyticsLog log("game_analytics.jsonl");
    return log;
}

const AnalyticsLog& AnalyticsLog::PublisherAnalytics() {
    static const AnalyticsLog log("publisher_analytics.jsonl");
    return log;
}

}  // namespace tavrik
