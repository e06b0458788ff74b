// Feeds every file of each fuzz target's seed corpus to the target once. A target aborts on a
// broken promise and the sanitizers on a fault, so a passing run means every seed is handled;
// the test also keeps each corpus from going empty or missing.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

namespace {

struct FuzzTarget {
    const char* name;
    int (*fn)(const std::uint8_t*, std::size_t);
};

#include "FuzzTargets.inc"

// Names the target in test output instead of dumping its bytes.
void PrintTo(const FuzzTarget& target, std::ostream* os) {
    *os << target.name;
}

class CorpusReplay : public ::testing::TestWithParam<FuzzTarget> {};

TEST_P(CorpusReplay, EverySeedRunsClean) {
    const std::filesystem::path dir =
        std::filesystem::path(FRUVIA_SOURCE_DIR) / "fuzz" / "corpus" / GetParam().name;
    ASSERT_TRUE(std::filesystem::is_directory(dir)) << dir;
    int seeds = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        std::ifstream in(entry.path(), std::ios::binary);
        const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), {});
        SCOPED_TRACE(entry.path().string());
        EXPECT_EQ(GetParam().fn(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()),
                  0);
        ++seeds;
    }
    EXPECT_GT(seeds, 0) << "no seeds in " << dir;
}

INSTANTIATE_TEST_SUITE_P(Targets, CorpusReplay, ::testing::ValuesIn(kFuzzTargets),
                         [](const auto& target) { return std::string(target.param.name); });

}  // namespace
