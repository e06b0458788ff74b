/*
 * Covers two lookups by key: GMDictionaryData, which keeps changeable key and value texts in the
 * settings store, and DictionaryService, which reads fixed rows from a data table. Both are
 * singletons that find their backing component through GameEntryBase, so each fixture registers
 * its own component and calls Reset() before and after a test to keep instances from leaking into
 * the next one. The store tests compare what the typed getters return with the JSON that was
 * really saved under "GMDictionaryData".
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <clocale>
#include <functional>
#include <stdexcept>
#include <string>
#include <tuple>
#include <vector>

#include "framework/data/DataTableComponent.h"
#include "framework/log/Log.h"
#include "framework/settings/SettingComponent.h"
#include "framework/settings/SettingsDatabase.h"
#include "game/config/DictionaryService.h"
#include "game/config/GMDictionaryData.h"
#include "game/config/GMQXDictionaryInfo.h"
#include "game/shell/GameEntryBase.h"

namespace {

using tavrik::GameEntryBase;
using tavrik::GMDictionary;
using tavrik::GMDictionaryData;

// A settings store on a private in-memory database, registered where the game looks for it.
class DictionaryStoreTest : public ::testing::Test {
protected:
    // The order in the body matters: Init() clears the registrations, the store is registered
    // next, and Reset() drops any earlier instance so that the next Instance() loads from this
    // store.
    DictionaryStoreTest() : m_Db(fw::SettingsDatabaseDef{":memory:", false}), m_Setting(m_Db) {
        GameEntryBase::Init();
        GameEntryBase::Setting() = &m_Setting;
        GMDictionaryData::Reset();
    }
    // Runs before the members are destroyed, so the instance and the registered pointer are gone
    // before the settings store they refer to.
    ~DictionaryStoreTest() override {
        GMDictionaryData::Reset();
        GameEntryBase::Init();
    }

    // The stored list as key -> value pairs, in stored order.
    std::vector<std::pair<std::string, std::string>> Stored() const {
        // The expectation on the next line does not end the function, so value_or supplies an
        // empty list and the parse still has valid text when the setting is absent.
        const auto json = m_Setting.GetObjectJson("GMDictionaryData");
        EXPECT_TRUE(json.has_value());
        std::vector<std::pair<std::string, std::string>> pairs;
        const nlohmann::json stored = nlohmann::json::parse(json.value_or(R"({"mList":[]})"));
        for (const auto& entry : stored.at("mList")) {
            pairs.emplace_back(entry.at("mKey"), entry.at("mValue"));
        }
        return pairs;
    }

    using Pairs = std::vector<std::pair<std::string, std::string>>;

    // m_Setting is built on m_Db, so the database must be declared first and outlive it.
    fw::SettingsDatabase m_Db;
    fw::SettingComponent m_Setting;
};

TEST_F(DictionaryStoreTest, FirstUseWritesTheStoreBackAtOnce) {
    EXPECT_FALSE(m_Setting.HasSetting("GMDictionaryData"));
    GMDictionaryData::Instance();
    // Even with nothing to load, creating the instance saves an empty list, so the setting exists
    // from then on.
    EXPECT_EQ(m_Setting.GetObjectJson("GMDictionaryData"), R"({"mList":[]})");
}

TEST_F(DictionaryStoreTest, ReadingAMissingKeyStoresTheDefault) {
    GMDictionaryData& store = GMDictionaryData::Instance();
    EXPECT_EQ(store.GetLong("ShowInterstitial", 0), 0);
    // A getter is also a write here: the missing key was added with its default and saved without
    // a separate call.
    EXPECT_EQ(Stored(), (Pairs{{"ShowInterstitial", "0"}}));

    EXPECT_EQ(store.GetInt("i", -7), -7);
    EXPECT_FLOAT_EQ(store.GetFloat("f", 0.25f), 0.25f);
    EXPECT_TRUE(store.GetBool("b", true));
    EXPECT_EQ(store.GetValue("s", "text"), "text");
    EXPECT_EQ(
        Stored(),
        (Pairs{{"ShowInterstitial", "0"}, {"i", "-7"}, {"f", "0.25"}, {"b", "1"}, {"s", "text"}}));

    // Once stored, the stored value wins over any later default and is not rewritten.
    EXPECT_EQ(store.GetInt("i", 99), -7);
    // The passed default is the opposite of the stored "1", so a getter that fell back to its
    // default would be caught.
    EXPECT_TRUE(store.GetBool("b", false));
    EXPECT_EQ(store.GetValue("s", "other"), "text");
    EXPECT_EQ(Stored()[4].second, "text");
    // GetDictionary only looks.
    EXPECT_EQ(store.GetDictionary("absent"), nullptr);
    // Five keys were read with defaults; the lookup of "absent" added no sixth.
    EXPECT_EQ(store.Count(), 5u);
}

TEST_F(DictionaryStoreTest, BoolsReadAsIntsGreaterThanZero) {
    GMDictionaryData& store = GMDictionaryData::Instance();
    const std::vector<std::pair<std::string, bool>> cases = {
        {"0", false}, {"-1", false}, {"1", true}, {"2", true}};
    // Each case passes the negated result as the default, so a true expectation can only come from
    // the stored text. "2" reads as true and "-1" as false because the test is greater than zero,
    // not unequal to zero.
    for (const auto& [text, expected] : cases) {
        store.SetValue("flag", std::string_view(text));
        EXPECT_EQ(store.GetBool("flag", !expected), expected) << text;
    }
    store.SetValue("flag", false);
    EXPECT_EQ(store.GetDictionary("flag")->Value(), "0");
}

TEST_F(DictionaryStoreTest, AddingSumsWithTheStoredValue) {
    GMDictionaryData& store = GMDictionaryData::Instance();
    // With the third argument true the number is added to the stored one, and a missing key counts
    // as 0: 0 + 5 + 5 gives "10". Without it, as in the later call with 3, the value is replaced.
    store.SetValue("count", 5, true);
    store.SetValue("count", 5, true);
    EXPECT_EQ(Stored(), (Pairs{{"count", "10"}}));
    store.SetValue("count", 3);
    EXPECT_EQ(store.GetInt("count", 0), 3);

    store.SetValue("big", 2147483600);
    // 2147483600 + 100 is 2147483700, above the int32 limit of 2147483647. The sum is refused
    // before anything is stored, so the old value is still there afterwards.
    EXPECT_THROW(store.SetValue("big", 100, true), std::overflow_error);
    EXPECT_EQ(store.GetInt("big", 0), 2147483600);
}

TEST_F(DictionaryStoreTest, ValueTextsAreInvariant) {
    // A decimal comma locale must not leak into the stored text.
    const char* previous = std::setlocale(LC_NUMERIC, nullptr);
    // Copied into a string because the buffer setlocale returns may be overwritten by the calls in
    // the loop below.
    const std::string restore = previous ? previous : "C";
    // Takes the first of these locales that is installed. When none is, the locale stays as it was
    // and the same expectations still apply.
    for (const char* name : {"de_DE.UTF-8", "fr_FR.UTF-8", "ru_RU.UTF-8"}) {
        if (std::setlocale(LC_NUMERIC, name) != nullptr) {
            break;
        }
    }
    GMDictionaryData& store = GMDictionaryData::Instance();
    store.SetValue("f", 2.5f);
    store.SetValue("l", std::int64_t{1700000000000});
    store.SetValue("t", true);
    store.SetValue("c", "literal");  // a C string is a text, not a bool
    store.SetList("list", {"a", "b", "c"});
    // Only the writing runs under the foreign locale. It is restored before the expectations, so a
    // failing one cannot leave it set for later tests.
    std::setlocale(LC_NUMERIC, restore.c_str());
    EXPECT_EQ(Stored(), (Pairs{{"f", "2.5"},
                               {"l", "1700000000000"},
                               {"t", "1"},
                               {"c", "literal"},
                               {"list", "a,b,c"}}));
    EXPECT_FLOAT_EQ(store.GetFloat("f", 0), 2.5f);
    EXPECT_EQ(store.GetLong("l", 0), 1700000000000);
}

TEST_F(DictionaryStoreTest, AStoredValueOfAnotherTypeIsAnErrorNamingTheKey) {
    GMDictionaryData& store = GMDictionaryData::Instance();
    store.SetValue("word", "abc");
    // Too large for int32 but within int64, so GetInt must refuse it while GetLong, at the end of
    // the test, returns it.
    store.SetValue("huge", "99999999999");
    for (const auto& call : std::vector<std::function<void()>>{
             [&] { store.GetInt("word", 0); }, [&] { store.GetFloat("word", 0); },
             [&] { store.GetLong("word", 0); }, [&] { store.GetBool("word", false); },
             [&] { store.GetInt("huge", 0); }}) {
        try {
            call();
            // Reached only when the call did not throw. An exception of another type is not caught
            // here and fails the test as well.
            ADD_FAILURE() << "no error";
        } catch (const std::invalid_argument& e) {
            const std::string message = e.what();
            EXPECT_TRUE(message.find("'word'") != std::string::npos ||
                        message.find("'huge'") != std::string::npos)
                << message;
        }
    }
    EXPECT_EQ(store.GetLong("huge", 0), 99999999999);
}

TEST_F(DictionaryStoreTest, AddDataRefusesAPresentKeyAndSavesOnlyWhenAsked) {
    GMDictionaryData& store = GMDictionaryData::Instance();
    store.AddData(GMDictionary{"a", "1"}, false);
    // The empty list is the one saved when the instance was created; "a" has not reached the
    // settings yet.
    EXPECT_EQ(Stored(), Pairs{});  // kept in memory only
    EXPECT_THROW(store.AddData(GMDictionary{"a", "2"}, true), std::invalid_argument);
    EXPECT_EQ(store.GetDictionary("a")->Value(), "1");
    // Saving writes the whole list, so the entry that was kept in memory only is stored along with
    // "b".
    store.AddData(GMDictionary{"b", "2"}, true);
    EXPECT_EQ(Stored(), (Pairs{{"a", "1"}, {"b", "2"}}));
    store.CleanAllData();
    EXPECT_EQ(Stored(), Pairs{});
    EXPECT_EQ(store.GetDictionary("a"), nullptr);
}

TEST_F(DictionaryStoreTest, TheStoreSurvivesARestartInInsertionOrder) {
    {
        GMDictionaryData& store = GMDictionaryData::Instance();
        store.SetValue("z", "1");
        store.SetValue("a", "2");
        // Setting a present key changes its value in place, so "z" keeps the first position and
        // the list holds two entries, not three.
        store.SetValue("z", "3");
    }
    // Without the commit the second settings store would not see the list, since it reads only
    // what has reached the database.
    ASSERT_TRUE(m_Setting.Commit());
    GMDictionaryData::Reset();
    // A new settings store on the same database sees only what was committed.
    fw::SettingComponent reopened(m_Db);
    GameEntryBase::Setting() = &reopened;
    GMDictionaryData& store = GMDictionaryData::Instance();
    ASSERT_EQ(store.Count(), 2u);
    EXPECT_EQ(store.At(0).Key(), "z");
    EXPECT_EQ(store.At(0).Value(), "3");
    EXPECT_EQ(store.At(1).Key(), "a");
    // The instance was loaded from the local settings store, so it is dropped before that store
    // goes out of scope.
    GMDictionaryData::Reset();
}

TEST_F(DictionaryStoreTest, DamagedOrRepeatedStoredEntriesDoNotStopTheGame) {
    int warnings = 0;
    // The sink holds a reference to the local counter, so it has to be removed before the test
    // returns.
    const int sink = fw::Log::AddSink([&](fw::LogLevel level, std::string_view) {
        warnings += level == fw::LogLevel::Warning ? 1 : 0;
    });
    m_Setting.SetObjectJson(
        "GMDictionaryData",
        R"({"mList":[{"mKey":"a","mValue":"1"},{"mKey":"b"},{"mKey":"a","mValue":"2"}],"x":1})");
    GMDictionaryData& store = GMDictionaryData::Instance();
    EXPECT_EQ(warnings, 1);  // the repeated "a"
    EXPECT_EQ(store.GetValue("a", ""), "1");
    EXPECT_EQ(store.GetDictionary("b")->Value(), "");  // a missing member keeps ""
    // The cleaned list is also what was saved back: the first "a" stays, its repeat is gone, and
    // "b" now has an explicit empty value.
    EXPECT_EQ(Stored(), (Pairs{{"a", "1"}, {"b", ""}}));

    GMDictionaryData::Reset();
    // The member is present but is an object instead of a list. That adds one warning to the
    // earlier one, making two, and leaves an empty store.
    m_Setting.SetObjectJson("GMDictionaryData", R"({"mList":{"not":"a list"}})");
    EXPECT_EQ(GMDictionaryData::Instance().Count(), 0u);
    EXPECT_EQ(warnings, 2);
    EXPECT_EQ(Stored(), Pairs{});
    fw::Log::RemoveSink(sink);
}

// A damaged store is never saved over without a copy: the text goes to a side key first, and
// whatever entries can still be read are used.
TEST_F(DictionaryStoreTest, ADamagedStoreIsKeptAsideBeforeItIsSavedOver) {
    struct Case {
        const char* label;
        std::string text;
        Pairs readable;
    };
    // The first three texts yield no entry at all. The last has four list elements, of which the
    // one with the numeric key 7 and the bare 5 are skipped, so the two well-formed entries
    // survive in their order.
    const std::vector<Case> cases = {
        {"cut short", R"({"mList":[{"mKey":"DayTime","mValue":"2026-12-)", {}},
        {"not an object", R"([{"mKey":"DayTime","mValue":"1"}])", {}},
        {"list of another type", R"({"mList":"DayTime"})", {}},
        {"one entry of the wrong type",
         R"({"mList":[{"mKey":"DayTime","mValue":"2026-12-23"},{"mKey":7,"mValue":"x"},5,)"
         R"({"mKey":"ShowInterstitial","mValue":"1700000000000"}]})",
         {{"DayTime", "2026-12-23"}, {"ShowInterstitial", "1700000000000"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        GMDictionaryData::Reset();
        // Clears the side key of the previous case too, so the search below can only find the one
        // made in this round.
        m_Setting.RemoveAllSettings();
        std::vector<std::string> warnings;
        const int sink = fw::Log::AddSink([&](fw::LogLevel level, std::string_view line) {
            if (level == fw::LogLevel::Warning) {
                warnings.emplace_back(line);
            }
        });
        // Stored as another build or a damaged disk left it, past the JSON check of the setter.
        m_Setting.SetString("GMDictionaryData", c.text);
        GMDictionaryData::Instance();
        // Removed before the first ASSERT, which may leave the function while the sink still
        // refers to the local list.
        fw::Log::RemoveSink(sink);

        std::string sideKey;
        // Only the prefix of the side key is fixed for this test, so it is searched for among all
        // names, and the warning must then quote the full name.
        for (const std::string& key : m_Setting.GetAllSettingNames()) {
            if (key.starts_with("GMDictionaryData.corrupt.")) {
                sideKey = key;
            }
        }
        ASSERT_FALSE(sideKey.empty());
        EXPECT_EQ(m_Setting.GetString(sideKey), c.text);
        ASSERT_EQ(warnings.size(), 1u);
        EXPECT_NE(warnings[0].find(sideKey), std::string::npos) << warnings[0];
        EXPECT_EQ(Stored(), c.readable);
    }
}

// Init() leaves no settings store registered, and Reset() makes sure Instance() really has to
// build a new instance instead of returning an old one.
TEST(DictionaryStore, NeedsASettingsStore) {
    GameEntryBase::Init();
    GMDictionaryData::Reset();
    EXPECT_THROW(GMDictionaryData::Instance(), std::logic_error);
}

// --- DictionaryService -------------------------------------------------------------------------

class DictionaryServiceTest : public ::testing::Test {
protected:
    DictionaryServiceTest() {
        GameEntryBase::Init();
        // The row type is registered here, but the component is not yet published to the game, so
        // a test can also start with no table component at all.
        m_Tables.RegisterDataRowType<tavrik::GMQXDictionaryInfo>("GMQXDictionaryInfo");
        tavrik::DictionaryService::Reset();
    }
    ~DictionaryServiceTest() override {
        tavrik::DictionaryService::Reset();
        GameEntryBase::Init();
    }

    // Loads rows given as (id, key, value) into the registered table.
    void Load(const std::vector<std::tuple<int, std::string, std::string>>& rows) {
        // Each line starts with a tab, which leaves column 0 empty. The id is then column 1, a
        // fixed note fills column 2, and key and value are columns 3 and 4.
        std::string text;
        for (const auto& [id, key, value] : rows) {
            text += "\t" + std::to_string(id) + "\tnote\t" + key + "\t" + value + "\n";
        }
        m_Tables.CreateDataTable<tavrik::GMQXDictionaryInfo>().ParseText(text);
        // From here on the service can find the table, because it looks the component up through
        // GameEntryBase.
        GameEntryBase::DataTable() = &m_Tables;
    }

    fw::DataTableComponent m_Tables;
};

TEST_F(DictionaryServiceTest, WithoutTheTableEveryKeyIsMissing) {
    const tavrik::DictionaryService& service = tavrik::DictionaryService::Instance();
    EXPECT_EQ(service.FindDictionaryInfo("a"), nullptr);  // no component
    // The same service instance is used for both stages, so it must not remember from the first
    // lookup that there was no component.
    GameEntryBase::DataTable() = &m_Tables;               // component, but no table
    EXPECT_EQ(service.FindDictionaryInfo("a"), nullptr);
    EXPECT_EQ(service.GetString("a"), "0");
    EXPECT_EQ(service.GetInt("a"), 0);
    EXPECT_EQ(service.GetFloat("a"), 0.0f);
}

TEST_F(DictionaryServiceTest, TheFirstRowWithExactlyThatKeyAnswers) {
    // The ids are out of order and "MaxAds" appears twice, so a search by lowest id or by last row
    // would show in the results. The value " x " checks that blanks around a text are kept.
    Load({{5, "MaxAds", "12"}, {2, "Ratio", "2.5"}, {9, "MaxAds", "99"}, {3, "name", " x "}});
    const tavrik::DictionaryService& service = tavrik::DictionaryService::Instance();
    ASSERT_NE(service.FindDictionaryInfo("MaxAds"), nullptr);
    EXPECT_EQ(service.FindDictionaryInfo("MaxAds")->Id(), 5);  // file order, not id order
    EXPECT_EQ(service.GetInt("MaxAds"), 12);
    EXPECT_FLOAT_EQ(service.GetFloat("Ratio"), 2.5f);
    EXPECT_EQ(service.GetString("name"), " x ");
    EXPECT_EQ(service.FindDictionaryInfo("maxads"), nullptr);  // exact, case-sensitive
    EXPECT_EQ(service.GetString("Missing"), "0");
    EXPECT_THROW(service.GetInt("name"), std::invalid_argument);
    // "2.5" reads well as a float, yet GetInt refuses it instead of cutting it down to 2. A
    // present but unreadable value is an error; only a missing key gives zero.
    EXPECT_THROW(service.GetInt("Ratio"), std::invalid_argument);
}

}  // namespace
