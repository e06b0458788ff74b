#include "framework/app/FrameStats.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(FrameStats, SummarizesIntervals) {
    struct Case {
        const char* what;
        std::vector<double> ms;
        double median, p99, max;
        std::size_t late;
    };
    std::vector<double> hundred(100, 16.0);
    hundred[37] = 40.0;  // one late frame in a hundred is the 99th percentile's limit
    std::vector<double> twoHundred(200, 16.0);
    twoHundred[5] = 25.0;  // one in two hundred stays out of it
    const Case cases[] = {
        {"none", {}, 0.0, 0.0, 0.0, 0},
        {"one", {16.7}, 16.7, 16.7, 16.7, 0},
        {"even count", {10.0, 30.0, 20.0, 40.0}, 25.0, 40.0, 40.0, 2},
        {"exactly 20 ms is on time", {20.0, 20.0, 20.0}, 20.0, 20.0, 20.0, 0},
        {"1 in 100", hundred, 16.0, 16.0, 40.0, 1},
        {"1 in 200", twoHundred, 16.0, 16.0, 25.0, 1},
    };
    for (const Case& c : cases) {
        fw::FrameStats stats;
        for (double ms : c.ms) {
            stats.Add(ms / 1000.0);
        }
        const fw::FrameStats::Summary s = stats.Summarize();
        EXPECT_EQ(s.count, c.ms.size()) << c.what;
        EXPECT_NEAR(s.median * 1000.0, c.median, 1e-9) << c.what;
        EXPECT_NEAR(s.p99 * 1000.0, c.p99, 1e-9) << c.what;
        EXPECT_NEAR(s.max * 1000.0, c.max, 1e-9) << c.what;
        EXPECT_EQ(s.late, c.late) << c.what;
        EXPECT_NEAR(s.lateShare, c.ms.empty() ? 0.0 : double(c.late) / double(c.ms.size()), 1e-12)
            << c.what;
    }
}

TEST(FrameStats, DescribesInMilliseconds) {
    fw::FrameStats stats;
    for (double s : {0.016, 0.017, 0.030}) {
        stats.Add(s);
    }
    EXPECT_EQ(fw::FrameStats::Describe(stats.Summarize()),
              "3 frame intervals: median 17.00 ms, p99 30.00 ms, max 30.00 ms, over 20 ms "
              "33.33 % (1)");
}

// A late interval keeps what its frame spent the time on (repeated parts added up, the
// largest named first, tiny ones left out); the parts of an on-time frame are forgotten.
TEST(FrameStats, LateIntervalsKeepTheirFramesParts) {
    fw::FrameStats stats;
    stats.AddPart("logic", 0.004);
    stats.AddPart("present", 0.002);
    stats.EndInterval(1, 0.0167);
    stats.AddPart("logic", 0.003);
    stats.AddPart("present", 0.021);
    stats.AddPart("logic", 0.002);
    stats.AddPart("events", 0.0001);
    stats.EndInterval(2, 0.0262);
    stats.EndInterval(3, 0.0201);
    ASSERT_EQ(stats.SlowFrames().size(), 2u);
    EXPECT_EQ(stats.Count(), 3u);
    EXPECT_EQ(fw::FrameStats::Describe(stats.SlowFrames()[0]),
              "Slow frame 2: 26.2 ms (present 21.0, logic 5.0)");
    EXPECT_EQ(fw::FrameStats::Describe(stats.SlowFrames()[1]), "Slow frame 3: 20.1 ms");
}

}  // namespace
