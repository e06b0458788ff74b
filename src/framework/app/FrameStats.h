#pragma once

#include <cstddef>
#include <string>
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

    void Add(double seconds) { m_Intervals.push_back(seconds); }
    std::size_t Count() const { return m_Intervals.size(); }
    Summary Summarize() const;
    // One line: "N frame intervals: median … ms, p99 … ms, max … ms, over 20 ms … % (k)".
    static std::string Describe(const Summary& s);

private:
    std::vector<double> m_Intervals;
};

}  // namespace fw
