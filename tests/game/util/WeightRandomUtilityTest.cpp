/*
 * Tests weighted random choice at two levels: Select, which maps a given draw to an index and so
 * can be checked exactly, and WeightRandom, which makes the draw and is checked by repetition. The
 * generic form reads weights from items through a callback and borrows a list from the static
 * ListPool, whose counts show whether it was returned.
 */
#include "game/util/WeightRandomUtility.h"

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

#include "framework/core/Random.h"
#include "game/util/ListPool.h"

namespace tavrik {
namespace {

class WeightRandomTest : public ::testing::Test {
protected:
    // A fixed seed makes the draws repeat on each run, so the count limits below can't fail by
    // chance now and then.
    void SetUp() override { fw::Random::Reseed(12345); }
};

TEST_F(WeightRandomTest, ZeroWeightsAreNeverChosen) {
    const std::vector<int> weights = {0, 0, 5};
    for (int i = 0; i < 200; ++i) {
        EXPECT_EQ(WeightRandomUtility::WeightRandom(weights), 2);
    }
    // With no weight to choose from, the result is -1, not an index.
    EXPECT_EQ(WeightRandomUtility::WeightRandom(std::vector<int>{0, 0}), -1);
    EXPECT_EQ(WeightRandomUtility::WeightRandom(std::vector<int>{}), -1);
    EXPECT_EQ(WeightRandomUtility::WeightRandom(std::vector<float>{0.f, 0.f}), -1);
    EXPECT_EQ(WeightRandomUtility::WeightRandom(std::vector<float>{}), -1);
}

TEST_F(WeightRandomTest, IntegerDrawsStayInsideTheSum) {
    // A draw in [0, sum] instead of [0, sum) would fall past the last entry one time in five.
    const std::vector<int> weights = {1, 3};
    int counts[2] = {0, 0};
    for (int i = 0; i < 4000; ++i) {
        const int index = WeightRandomUtility::WeightRandom(weights);
        ASSERT_TRUE(index == 0 || index == 1) << index;
        ++counts[index];
    }
    // Entry 0 holds 1 of 4 parts, so about 1000 of 4000 draws are expected; the limits leave 200
    // either way.
    EXPECT_GT(counts[0], 800);
    EXPECT_LT(counts[0], 1200);
}

TEST_F(WeightRandomTest, FloatDrawsChooseEveryEntryWithWeight) {
    const std::vector<float> weights = {1.f, 1.f};
    int counts[2] = {0, 0};
    for (int i = 0; i < 2000; ++i) {
        const int index = WeightRandomUtility::WeightRandom(weights);
        ASSERT_TRUE(index == 0 || index == 1) << index;
        ++counts[index];
    }
    EXPECT_GT(counts[0], 800);
    EXPECT_GT(counts[1], 800);
}

TEST_F(WeightRandomTest, SelectFindsTheEntryOfADraw) {
    const std::vector<int> ints = {3, 0, 1};
    // Weights 3, 0, 1 give draws 0 to 2 to the first entry and 3 to the last, skipping the zero
    // weight. A draw equal to the sum, 4, belongs to no entry.
    const std::vector<std::pair<long long, int>> intCases = {{0, 0}, {2, 0}, {3, 2}, {4, -1}};
    for (const auto& [r, index] : intCases) {
        EXPECT_EQ(WeightRandomUtility::Select(ints, r), index) << r;
    }
    const std::vector<float> floats = {1.f, 1.f};
    const std::vector<std::pair<float, int>> floatCases = {
        {0.f, 0}, {0.999f, 0}, {1.f, 1}, {std::nextafter(2.f, 0.f), 1}, {2.f, -1}};
    for (const auto& [r, index] : floatCases) {
        EXPECT_EQ(WeightRandomUtility::Select(floats, r), index) << r;
    }
    // Just below a sum of weights that float addition rounds: still the last entry.
    const std::vector<float> tenths = {0.1f, 0.2f, 0.3f, 0.7f};
    const double sum = 0.1 + 0.2 + 0.3 + 0.7;
    EXPECT_EQ(WeightRandomUtility::Select(tenths, std::nextafter(static_cast<float>(sum), 0.f)), 3);
}

TEST_F(WeightRandomTest, NegativeOrNonFiniteWeightsAreRejected) {
    EXPECT_THROW(WeightRandomUtility::WeightRandom(std::vector<int>{2, -1}), std::invalid_argument);
    EXPECT_THROW(WeightRandomUtility::WeightRandom(std::vector<float>{1.f, -0.5f}),
                 std::invalid_argument);
    // NaN compares false with everything, so a plain test for negative weights would let it
    // through.
    EXPECT_THROW(WeightRandomUtility::WeightRandom(std::vector<float>{NAN}), std::invalid_argument);
    EXPECT_THROW(WeightRandomUtility::WeightRandom(std::vector<float>{INFINITY}),
                 std::invalid_argument);
}

TEST_F(WeightRandomTest, LargeIntegerWeightsDoNotOverflow) {
    // The sum, 4000000000, is beyond the largest int, so it has to be gathered in a wider type.
    const std::vector<int> weights = {2000000000, 2000000000, 0};
    for (int i = 0; i < 50; ++i) {
        const int index = WeightRandomUtility::WeightRandom(weights);
        EXPECT_TRUE(index == 0 || index == 1) << index;
    }
}

struct Item {
    std::string name;
    int weight;
    float chance;
};

TEST_F(WeightRandomTest, GenericFormsUseTheItemsWeightsAndReturnThePooledList) {
    // Only "b" has an int weight and only "c" a float one, so the index shows which of the two the
    // callback's return type selected.
    const std::vector<Item> items = {{"a", 0, 0.f}, {"b", 4, 0.f}, {"c", 0, 2.5f}};
    // The pools are shared static state; emptying them first makes the counts below depend on this
    // test alone.
    ListPool<int>::Recycle();
    ListPool<float>::Recycle();
    for (int i = 0; i < 50; ++i) {
        EXPECT_EQ(
            WeightRandomUtility::WeightRandom(items, [](const Item& it) { return it.weight; }), 1);
        EXPECT_EQ(
            WeightRandomUtility::WeightRandom(items, [](const Item& it) { return it.chance; }), 2);
    }
    EXPECT_EQ(ListPool<int>::ActiveCount(), 0u);
    EXPECT_EQ(ListPool<int>::InactiveCount(), 1u) << "one list, reused for every draw";
    EXPECT_EQ(ListPool<float>::ActiveCount(), 0u);
    EXPECT_EQ(ListPool<float>::InactiveCount(), 1u);

    // Throws on the last item, after two weights were already read.
    const auto throwing = [](const Item& it) -> int {
        if (it.name == "c") {
            throw std::runtime_error("bad item");
        }
        return 1;
    };
    EXPECT_THROW(WeightRandomUtility::WeightRandom(items, throwing), std::runtime_error);
    EXPECT_EQ(ListPool<int>::ActiveCount(), 0u) << "the pooled list comes back on errors too";
}

}  // namespace
}  // namespace tavrik
