#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace fw {

// Intervals between the starts of consecutive frames, in seconds, and what they add up to.
class FrameStats {
public:
    struct Summary {
        std::size_t count = 0;
        double median = 0.0;  // seconds
        double p99 = 0.0;     // nearest rank
        double max = 0.0;
        double lateShare = 0.0;  // share of intervals over the late threshold, 0..1
        std::size_t late = 0;
    };
    static constexpr double kLate = 0.020;  // seconds: a frame this late misses 60 fps visibly

    // A late interval and what the frame it measures spent its time on.
    struct SlowFrame {
        std::int64_t frame = 0;                             // the frame that started the interval
        double interval = 0.0;                              // seconds
        std::vector<std::pair<std::string, double>> parts;  // name, seconds; in order
    };
    static constexpr std::size_t kMaxSlowFrames = 200;  // the first ones are kept

    void Add(double seconds) { m_Intervals.push_back(seconds); }
    // The interval from the start of `frame` to the start of the next one; a late one keeps
    // the parts timed since the last call as that frame's.
    void EndInterval(std::int64_t frame, double seconds);
    // Time a part of the current frame took (a stage, presenting, waiting for the next).
    void AddPart(std::string_view name, double seconds);
    std::size_t Count() const { return m_Intervals.size(); }
    Summary Summarize() const;
    const std::vector<SlowFrame>& SlowFrames() const { return m_Slow; }
    // One line: "N frame intervals: median … ms, p99 … ms, max … ms, over 20 ms … % (k)".
    static std::string Describe(const Summary& s);
    // "Slow frame F: 34.1 ms (present 31.2, ui 2.0)": parts of at least 0.5 ms, largest first.
    static std::string Describe(const SlowFrame& f);

private:
    std::vector<double> m_Intervals;
    std::vector<std::pair<std::string, double>> m_Parts;
    std::vector<SlowFrame> m_Slow;
};

}  // namespace fw
