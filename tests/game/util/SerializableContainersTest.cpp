/*
 * Checks how two dictionaries and a list travel to and from JSON. Both dictionaries are stored as
 * parallel key and value lists that are paired by position on loading. They differ on saving:
 * SerializableDictionary writes its lists as they stand, while GMSerializableDictionary first
 * refills them from the current pairs. SerializableList wraps a vector and adds bounds checks.
 */
#include <gtest/gtest.h>

#include <array>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>

#include "game/util/GMSerializableDictionary.h"
#include "game/util/SerializableDictionary.h"
#include "game/util/SerializableList.h"

namespace tavrik {
namespace {

TEST(SerializableDictionary, LoadingPairsUpToTheShorterList) {
    const auto json = nlohmann::json::parse(R"({"keys":["a","b","c"],"values":[1,2]})");
    const auto dict = json.get<SerializableDictionary<std::string, int>>();
    EXPECT_EQ(dict.size(), 2u);
    EXPECT_EQ(dict.at("a"), 1);
    EXPECT_EQ(dict.at("b"), 2);
    // The third key has no value beside it, so it is left out and not given a default.
    EXPECT_EQ(dict.count("c"), 0u);
}

TEST(SerializableDictionary, SavingWritesTheListsAsEdited) {
    SerializableDictionary<std::string, int> dict;
    dict.keys = {"x"};
    dict.values = {5};
    // Builds the dictionary from the two lists, as loading would. It has to be called by hand
    // because the lists were filled directly.
    dict.OnAfterDeserialize();
    dict["added"] = 9;  // a code change to the dictionary is not part of the saved form
    const nlohmann::json saved = dict;
    EXPECT_EQ(saved, nlohmann::json::parse(R"({"keys":["x"],"values":[5]})"));
}

TEST(GMSerializableDictionary, SavingCopiesThePairsAndLoadingRebuildsThem) {
    GMSerializableDictionary<int, std::string> dict;
    dict[2] = "two";
    dict[1] = "one";
    const nlohmann::json saved = dict;
    // Keys come out as 1, 2 although 2 was inserted first, because the underlying std::map is
    // sorted.
    EXPECT_EQ(saved, nlohmann::json::parse(R"({"mKeys":[1,2],"mValues":["one","two"]})"));
    const auto loaded = saved.get<GMSerializableDictionary<int, std::string>>();
    using Map = std::map<int, std::string>;
    // The casts select std::map's comparison, so only the pairs are compared.
    EXPECT_EQ(static_cast<const Map&>(loaded), static_cast<const Map&>(dict));
}

TEST(GMSerializableDictionary, ALaterEqualKeyWinsAndUnpairedEntriesAreIgnored) {
    const auto loaded = nlohmann::json::parse(R"({"mKeys":[1,2,1,3],"mValues":[10,20,30]})")
                            .get<GMSerializableDictionary<int, int>>();
    using Map = std::map<int, int>;
    // Pairs are applied in order: 1 gets 10 and is then overwritten by 30, while 3 has no value
    // and is skipped.
    EXPECT_EQ(static_cast<const Map&>(loaded), (Map{{1, 30}, {2, 20}}));
}

TEST(SerializableList, ForwardsListOperations) {
    SerializableList<int> list;
    list.Add(3);
    list.Add(5);
    list.Insert(1, 4);
    // Index 3 equals the size at this point, which is allowed and appends.
    list.Insert(3, 6);
    EXPECT_EQ(list.list, (std::vector<int>{3, 4, 5, 6}));
    EXPECT_TRUE(list.Contains(5));
    EXPECT_EQ(list.IndexOf(6), 3);
    EXPECT_EQ(list.IndexOf(7), -1);
    EXPECT_TRUE(list.Remove(4));
    // The first call removed the only 4, so a second one finds nothing and reports false.
    EXPECT_FALSE(list.Remove(4));
    list.RemoveAt(0);
    EXPECT_EQ(list.Count(), 2u);
    EXPECT_EQ(list[1], 6);
    // The list now holds 5 and 6. Index 2 equals the size, which is valid for Insert but not for
    // reading.
    EXPECT_THROW(list[2], std::out_of_range);
    EXPECT_THROW(list.Insert(5, 1), std::out_of_range);

    std::array<int, 4> target{};
    list.CopyTo(target, 1);
    EXPECT_EQ(target, (std::array<int, 4>{0, 5, 6, 0}));
    // Starting at 3 leaves one place for two items, so the copy is refused.
    EXPECT_THROW(list.CopyTo(target, 3), std::out_of_range);

    int sum = 0;
    for (int v : list) {
        sum += v;
    }
    EXPECT_EQ(sum, 11);
    const nlohmann::json saved = list;
    EXPECT_EQ(saved, nlohmann::json::parse(R"({"list":[5,6]})"));
    EXPECT_EQ(saved.get<SerializableList<int>>(), list);
    list.Clear();
    EXPECT_EQ(list.Count(), 0u);
}

}  // namespace
}  // namespace tavrik
