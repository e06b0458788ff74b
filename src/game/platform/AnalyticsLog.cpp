#include "game/platform/AnalyticsLog.h"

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

AnalyticsLog::AnalyticsLog(std::string fileName) : m_FileName(std::move(fileName)) {}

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
    std::error_code ec;
    std::filesystem::create_directories(file.parent_path(), ec);
    std::ofstream out(file, std::ios::app | std::ios::binary);
    if (out) {
        // Replace ill-formed UTF-8 rather than throw: a parameter may come from anywhere.
        out << line.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace) << '\n';
        out.flush();
    }
    if (!out && !m_Warned) {
        m_Warned = true;
        fw::Log::Warning("Analytics: cannot write " + file.string() + "; its events are dropped.");
    }
}

const AnalyticsLog& AnalyticsLog::EventAnalytics() {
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
