/*
 * Runs DataTableComponent's queued loading against real files in a temporary directory.
 * LoadDataTable only queues a request; tables.Update reads the file, fills the table and runs the
 * request's callbacks, and events.Update then delivers the success or failure notice to the
 * fixture's handlers. Tests that look at notices therefore update the tables first and the events
 * second. The cases also cover the choice between text and binary, priorities, rows kept after a
 * failure, and the keys tables are stored under.
 */
#include <gtest/gtest.h>

#include <any>
#include <fstream>
#include <string>
#include <vector>

#include "DataTableTestRow.h"
#include "framework/data/DataTableComponent.h"
#include "framework/event/EventComponent.h"
#include "support/TempDir.h"

namespace {

// Notices as they arrive through the event component.
struct Notices {
    // Arguments are stored by copy so that tests can inspect them after events.Update has
    // returned.
    std::vector<fw::LoadDataTableSuccessEventArgs> successes;
    std::vector<fw::LoadDataTableFailureEventArgs> failures;
    void OnSuccess(fw::EventSender, const fw::LoadDataTableSuccessEventArgs& e) {
        successes.push_back(e);
    }
    void OnFailure(fw::EventSender, const fw::LoadDataTableFailureEventArgs& e) {
        failures.push_back(e);
    }
};

class DataTableComponentTest : public ::testing::Test {
protected:
    void SetUp() override {
        events.Subscribe(fw::LoadDataTableSuccessEventArgs::EventId(), &notices,
                         &Notices::OnSuccess);
        events.Subscribe(fw::LoadDataTableFailureEventArgs::EventId(), &notices,
                         &Notices::OnFailure);
        // CreateDataTable finds row types by this name and throws for one that was not registered,
        // so this has to come before a test creates tables.
        tables.RegisterDataRowType<fwtest::TestRow>("Test.TestRow");
    }

    void WriteAsset(const std::string& rest, const std::string& content) {
        // An ofstream does not create missing directories; it would just fail to open and write
        // nothing.
        std::filesystem::create_directories((dir.Path() / rest).parent_path());
        // Binary mode keeps newlines and record bytes unchanged on each platform. The temporary
        // stream closes at the end of the statement, so the content is on disk before a load runs.
        std::ofstream(dir.Path() / rest, std::ios::binary) << content;
    }

    // The order of these members matters. tables holds a pointer to events and a resolver that
    // uses dir, so it is declared last and destroyed first.
    fwtest::TempDir dir;
    fw::EventComponent events;
    Notices notices;
    fw::DataTableComponent tables{
        fw::DataTableComponentDef{&events, [this](std::string_view logical) {
                                      // Maps "Assets/Tables/A.txt" to "Tables/A.txt" below the
                                      // temporary directory. The prefix is cut by length without
                                      // being compared, so asset names passed to LoadDataTable
                                      // must start with "Assets/".
                                      constexpr std::string_view kRoot = "Assets/";
                                      return dir.Path() / std::string(logical.substr(kRoot.size()));
                                  }}};
};

TEST_F(DataTableComponentTest, LoadIsQueuedAndReportedThroughEventsAndCallbacks) {
    WriteAsset("Tables/Test.txt",
               "#\tcomment\n\t1\t\t10\t0.5\tTrue\tone\n\t2\t\t20\t1\tFalse\ttwo\n");
    // The second argument is the variant and the third a display name. The name is not part of the
    // key, which is why GetDataTable without arguments finds this table further down.
    fw::DataTableBase& table = tables.CreateDataTable("Test.TestRow", "", "Test");
    int callbacks = 0;
    tables.LoadDataTable(
        table, "Assets/Tables/Test.txt", 100, std::any(std::string("marker")),
        [&](const fw::LoadDataTableSuccessEventArgs& e) {
            ++callbacks;
            EXPECT_EQ(e.DataTableName, "Test");
        },
        [&](const fw::LoadDataTableFailureEventArgs&) { ADD_FAILURE() << "no failure expected"; });
    EXPECT_EQ(table.Count(), 0u) << "nothing is read inside the call";
    EXPECT_EQ(tables.PendingLoads(), 1u);

    // Callbacks run inside this call, while the notice waits for events.Update.
    tables.Update();
    EXPECT_EQ(callbacks, 1);
    EXPECT_TRUE(notices.successes.empty()) << "the event travels through the queue";
    events.Update();
    ASSERT_EQ(notices.successes.size(), 1u);
    const auto& notice = notices.successes[0];
    EXPECT_EQ(notice.RowTypeName, "Test.TestRow");
    EXPECT_EQ(notice.DataTableName, "Test");
    EXPECT_EQ(notice.DataTableAssetName, "Assets/Tables/Test.txt");
    EXPECT_EQ(std::any_cast<std::string>(notice.UserData), "marker");

    auto* typed = tables.GetDataTable<fwtest::TestRow>();
    ASSERT_NE(typed, nullptr);
    EXPECT_EQ(typed->Count(), 2u);
    EXPECT_EQ(typed->GetDataRow(2)->Label(), "two");
    EXPECT_EQ(typed->GetDataRow(3), nullptr);
    // Both rows match, with counts of 10 and 20; the single-row lookup returns the first of them.
    EXPECT_EQ(typed->GetDataRow([](const fwtest::TestRow& r) { return r.Count() > 5; })->Id(), 1);
    EXPECT_EQ(typed->GetDataRows([](const fwtest::TestRow& r) { return r.Count() > 5; }).size(),
              2u);
    EXPECT_EQ(typed->GetDataRow([](const fwtest::TestRow& r) { return r.Count() > 50; }), nullptr);
}

// The record's prefix 0x0B announces 11 bytes: Id 7, Count 5, four for Weight 1.0, one for
// Enabled, then 0x03 and "one". The explicit size of 12 is needed because the string constructor
// would otherwise stop at the first zero byte.
TEST_F(DataTableComponentTest, FormIsChosenByTheAssetName) {
    // The same bytes read as a binary record; as text they would be one malformed row.
    const std::string record = std::string("\x0B\x07\x05\x00\x00\x80\x3F\x01\x03one", 12);
    WriteAsset("Tables/Bin.bytes", record);
    WriteAsset("Tables/Bin.txt", record);
    auto& bin = tables.CreateDataTable<fwtest::TestRow>("Bin");
    auto& txt = tables.CreateDataTable<fwtest::TestRow>("Txt");
    tables.LoadDataTable(bin, "Assets/Tables/Bin.bytes");
    tables.LoadDataTable(txt, "Assets/Tables/Bin.txt");
    tables.Update();
    events.Update();
    ASSERT_EQ(bin.Count(), 1u);
    EXPECT_EQ(bin.GetDataRow(7)->Label(), "one");
    EXPECT_EQ(notices.successes.size(), 1u);
    ASSERT_EQ(notices.failures.size(), 1u);
    // No name was given, so the table is called after its row type and variant, joined by an
    // underscore.
    EXPECT_EQ(notices.failures[0].DataTableName, "Test.TestRow_Txt");
}

TEST_F(DataTableComponentTest, FailuresNameTheFileAndKeepTheRowsBefore) {
    WriteAsset("Tables/Bad.txt",
               "\t1\t\t1\t1\tTrue\ta\n\t2\t\tbad\t1\tTrue\tb\n\t3\t\t1\t1\tTrue\tc\n");
    // Here the variant is empty and "Bad" is the name, which the error text must quote.
    auto& bad = tables.CreateDataTable<fwtest::TestRow>("", "Bad");
    auto& missing = tables.CreateDataTable<fwtest::TestRow>("Missing");
    std::string callbackError;
    tables.LoadDataTable(
        bad, "Assets/Tables/Bad.txt", 0, {}, {},
        [&](const fw::LoadDataTableFailureEventArgs& e) { callbackError = e.ErrorMessage; });
    // A file that does not exist is reported through the same failure notice; neither this call
    // nor Update throws.
    tables.LoadDataTable(missing, "Assets/Tables/None.txt");
    tables.Update();
    events.Update();
    ASSERT_EQ(notices.failures.size(), 2u);
    EXPECT_EQ(notices.failures[0].ErrorMessage, callbackError);
    // Columns count from zero and the leading tab makes column 0 empty, so Count is column 3.
    // Lines count from one.
    EXPECT_NE(callbackError.find("Data table 'Bad' (Assets/Tables/Bad.txt) line 2: column 3 "
                                 "(Count): 'bad' is not a valid int32"),
              std::string::npos)
        << callbackError;
    // Row 1 was added before the bad line, and row 3 after it is not read.
    EXPECT_EQ(bad.Count(), 1u);
    EXPECT_NE(notices.failures[1].ErrorMessage.find("None.txt"), std::string::npos);
    EXPECT_EQ(missing.Count(), 0u);
}

TEST_F(DataTableComponentTest, HigherPrioritiesAreReadFirstThenRequestOrder) {
    WriteAsset("Tables/A.txt", "\t1\t\t1\t1\tTrue\ta\n");
    std::vector<std::string> order;
    // The two entries of priority 0 surround the high one, so the result shows both the priority
    // order and that equal priorities keep their request order.
    for (const auto& [variant, priority] :
         std::vector<std::pair<std::string, int>>{{"low", 0}, {"high", 100}, {"low2", 0}}) {
        auto& t = tables.CreateDataTable<fwtest::TestRow>(variant);
        // The callback runs in Update, after the loop variables are gone, so it owns a copy of the
        // variant. order outlives the call and is captured by reference.
        tables.LoadDataTable(t, "Assets/Tables/A.txt", priority, {},
                             [&order, v = variant](const auto&) { order.push_back(v); });
    }
    tables.Update();
    EXPECT_EQ(order, (std::vector<std::string>{"high", "low", "low2"}));
}

TEST_F(DataTableComponentTest, AThrowingCallbackDoesNotStopTheOtherLoads) {
    WriteAsset("Tables/A.txt", "\t1\t\t1\t1\tTrue\ta\n");
    auto& first = tables.CreateDataTable<fwtest::TestRow>("first");
    auto& second = tables.CreateDataTable<fwtest::TestRow>("second");
    // Requested first at equal priority, so the exception is thrown while the second load is still
    // waiting.
    tables.LoadDataTable(first, "Assets/Tables/A.txt", 0, {},
                         [](const auto&) { throw std::runtime_error("handler bug"); });
    tables.LoadDataTable(second, "Assets/Tables/A.txt");
    tables.Update();
    events.Update();
    EXPECT_EQ(second.Count(), 1u);
    EXPECT_EQ(notices.successes.size(), 2u) << "both notices still go out";
}

TEST_F(DataTableComponentTest, TablesAreKeyedByRowTypeAndVariant) {
    EXPECT_FALSE(tables.HasDataTable<fwtest::TestRow>());
    tables.CreateDataTable<fwtest::TestRow>();
    tables.CreateDataTable<fwtest::TestRow>("Hard");
    EXPECT_TRUE(tables.HasDataTable("Test.TestRow"));
    EXPECT_TRUE(tables.HasDataTable<fwtest::TestRow>("Hard"));
    EXPECT_EQ(tables.GetDataTable<fwtest::TestRow>("Hard")->Name(), "Test.TestRow_Hard");
    EXPECT_EQ(tables.Count(), 2u);
    // The pair of row type and variant must be unique, and a second creation throws instead of
    // returning the existing table.
    EXPECT_THROW(tables.CreateDataTable("Test.TestRow", "Hard"), std::invalid_argument);
    EXPECT_THROW(tables.CreateDataTable("Test.Unknown"), std::invalid_argument);
    // Repeating the same registration is harmless, but a type that already has a name cannot take
    // another.
    EXPECT_NO_THROW(tables.RegisterDataRowType<fwtest::TestRow>("Test.TestRow"));
    EXPECT_THROW(tables.RegisterDataRowType<fwtest::TestRow>("Test.Other"), std::invalid_argument);

    // A load whose table is destroyed before it runs reports a failure instead of reading.
    auto& doomed = tables.CreateDataTable<fwtest::TestRow>("Doomed");
    // This test writes no A.txt, so looking for "destroyed" in the message also tells this failure
    // from a missing file.
    tables.LoadDataTable(doomed, "Assets/Tables/A.txt");
    // The reference doomed dangles from here on, and the queued request has to notice that its
    // table is gone.
    EXPECT_TRUE(tables.DestroyDataTable("Test.TestRow", "Doomed"));
    tables.Update();
    events.Update();
    ASSERT_EQ(notices.failures.size(), 1u);
    EXPECT_NE(notices.failures[0].ErrorMessage.find("destroyed"), std::string::npos);
}

}  // namespace
