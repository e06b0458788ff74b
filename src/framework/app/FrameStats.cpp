/*
 * Records the time between frame starts, condenses it into a summary and keeps a breakdown of the
 * late frames. AddPart collects timings for the frame in progress and EndInterval closes it, so a
 * frame's parts must be added before that call. Summarize sorts a copy, leaving the recorded order
 * alone.
 */
#include "framework/app/FrameStats.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace fw {

FrameStats::Summary FrameStats::Summarize() const {
    Summary s;
    s.count = m_Intervals.size();
    if (s.count == 0) {
        return s;
    }
    std::vector<double> sorted = m_Intervals;
    std::sort(sorted.begin(), sorted.end());
    auto rank = [&sorted](double p) {
        const auto n = static_cast<double>(sorted.size());
        // Rank ceil(p * n), counted from 1: for 150 intervals and p = 0.99, 148.5 rounds up to
        // 149, which is index 148.
        const auto i = static_cast<std::size_t>(std::max(1.0, std::ceil(p * n))) - 1;
        return sorted[std::min(i, sorted.size() - 1)];
    };
    s.median = sorted.size() % 2 == 1
                   ? sorted[sorted.size() / 2]
                   : (sorted[sorted.size() / 2 - 1] + sorted[sorted.size() / 2]) * 0.5;
    s.p99 = rank(0.99);
    s.max = sorted.back();
    // Counts values strictly above kLate, matching the test in EndInterval; exactly 20 ms is not
    // late.
    s.late = static_cast<std::size_t>(sorted.end() -
                                      std::upper_bound(sorted.begin(), sorted.end(), kLate));
    s.lateShare = static_cast<double>(s.late) / static_cast<double>(s.count);
    return s;
}

void FrameStats::EndInterval(std::int64_t frame, double seconds) {
    Add(seconds);
    // Once the list is full, the interval still counts in the summary and only its breakdown is
    // dropped.
    if (seconds > kLate && m_Slow.size() < kMaxSlowFrames) {
        SlowFrame& f = m_Slow.emplace_back();
        f.frame = frame;
        f.interval = seconds;
        for (const auto& [name, t] : m_Parts) {
            // Parts with the same name are summed at the first one's place: 1 ms and 2 ms become 3
            // ms.
            auto same = std::find_if(f.parts.begin(), f.parts.end(),
                                     [name = name](const auto& p) { return p.first == name; });
            if (same != f.parts.end()) {
                same->second += t;
            } else {
                f.parts.emplace_back(name, t);
            }
        }
    }
    // Cleared for punctual frames too, or their parts would be charged to the next late one.
    m_Parts.clear();
}

void FrameStats::AddPart(std::string_view name, double seconds) {
    m_Parts.emplace_back(std::string(name), seconds);
}

std::string FrameStats::Describe(const SlowFrame& f) {
    std::vector<std::pair<std::string, double>> parts = f.parts;
    std::stable_sort(parts.begin(), parts.end(),
                     [](const auto& a, const auto& b) { return a.second > b.second; });
    char head[80];
    std::snprintf(head, sizeof head, "Slow frame %lld: %.1f ms", static_cast<long long>(f.frame),
                  f.interval * 1e3);
    std::string line = head;
    // Also records whether a part was written: it turns into ", " after the first, and only then
    // is the bracket closed.
    const char* sep = " (";
    for (const auto& [name, t] : parts) {
        // Parts are sorted largest first, so the rest are below 0.5 ms as well.
        if (t < 0.0005) {
            break;
        }
        char part[32];
        std::snprintf(part, sizeof part, " %.1f", t * 1e3);
        line += sep + name + part;
        sep = ", ";
    }
    if (std::string(sep) == ", ") {
        line += ")";
    }
    return line;
}

std::string FrameStats::Describe(const Summary& s) {
    char line[200];
    std::snprintf(line, sizeof line,
                  "%zu frame intervals: median %.2f ms, p99 %.2f ms, max %.2f ms, over 20 ms "
                  "%.2f %% (%zu)",
                  s.count, s.median * 1e3, s.p99 * 1e3, s.max * 1e3, s.lateShare * 100.0, s.late);
    return line;
}

}  // namespace fw
