#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <string_view>

namespace tavrik {

// One analytics back end of our own. There is no analytics server behind this build, so every
// event is appended as one JSON line {"time", "event", "parameters"} to the back end's file in
// <data dir>/analytics/, where a developer can watch it ("tail -f"). Time is the game clock's
// "yyyy-MM-dd HH:mm:ss fff" (UTC+8). The file stays open and every event is flushed as it is
// written. A file that would grow past its size cap is moved aside as <file>.1 (the older ones to
// .2 and so on, the oldest beyond the kept count deleted), so a long-running install never fills
// the disk. Writing never fails towards the game: a file that cannot be written is reported once as
// a warning and the events are dropped. Main thread only.
class AnalyticsLog {
public:
    static constexpr std::uintmax_t kDefaultMaxBytes = 4u << 20;
    static constexpr int kDefaultKeptFiles = 3;

    explicit AnalyticsLog(std::string fileName, std::uintmax_t maxBytes = kDefaultMaxBytes,
                          int keptFiles = kDefaultKeptFiles);
    ~AnalyticsLog();
    AnalyticsLog(const AnalyticsLog&) = delete;
    AnalyticsLog& operator=(const AnalyticsLog&) = delete;

    // Appends one line. parameters: a JSON object.
    void Write(std::string_view event, const nlohmann::ordered_json& parameters) const;
    // Where the lines go; empty when no data directory is known (no app in the registry and
    // no directory set).
    std::filesystem::path File() const;
    const std::string& FileName() const { return m_FileName; }

    // The folder of every back end's file; empty (the default) means
    // <GameEntryBase::App()->DataDir()>/analytics.
    static void SetDirectory(std::filesystem::path directory);
    static std::filesystem::path Directory();

    // The event-analytics service (numbered and named events, levels, payments, items).
    static const AnalyticsLog& EventAnalytics();
    // The game-analytics service (custom events with text parameters).
    static const AnalyticsLog& GameAnalytics();
    // The publisher's analytics ("gt_" events passed through the platform bridge).
    static const AnalyticsLog& PublisherAnalytics();

private:
    // Opens file for appending unless it is open already (and still there).
    bool Open(const std::filesystem::path& file) const;
    void Rotate() const;

    std::string m_FileName;
    std::uintmax_t m_MaxBytes;
    int m_KeptFiles;
    mutable std::ofstream m_Out;
    mutable std::filesystem::path m_OpenFile;
    mutable std::uintmax_t m_Size = 0;
    mutable bool m_Warned = false;
};

}  // namespace tavrik
