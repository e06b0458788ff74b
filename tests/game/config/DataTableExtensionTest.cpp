/*
 * Checks that the name given to DataTableExtension::LoadDataTable decides both the row type and
 * the variant of the new table, and that a rejected name leaves nothing behind. The fixture writes
 * a one-row text file and connects a table component to an event component, whose success notices
 * collect in a list. A call only queues its load, so the tests run tables.Update() to carry it out
 * and then events.Update() before they look at the notices.
 */
#include <gtest/gtest.h>

#include <any>
#include <fstream>
#include <string>
#include <vector>

#include "ConfigTestSupport.h"
#include "framework/data/DataTableComponent.h"
#include "framework/event/EventComponent.h"
#include "game/config/DataTableExtension.h"
#include "game/config/GMFruitInfo.h"
#include "support/TempDir.h"

namespace {

using tavrik::DataTableExtension;

class DataTableExtensionTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::filesystem::create_directories(dir.Path() / "Txt");
        std::ofstream(dir.Path() / "Txt" / "FruitInfo.txt")
            << "#\tId\t\tDrag\tMass\tScore\tProbability\n\t1\tgrape\t0.2\t0.5\t1\t1\n";
        events.Subscribe(fw::LoadDataTableSuccessEventArgs::EventId(), this,
                         &DataTableExtensionTest::OnSuccess);
    }
    void OnSuccess(fw::EventSender, const fw::LoadDataTableSuccessEventArgs& e) {
        loaded.push_back(e.DataTableName);
    }

    fwtest::TempDir dir;
    fw::EventComponent events;
    std::vector<std::string> loaded;
    // Declared after events because it takes that address, and so also destroyed before it. The
    // resolver reads dir on each call, which is why dir comes first.
    fw::DataTableComponent tables{fw::DataTableComponentDef{
        &events, [this](std::string_view logical) { return dir.Path() / std::string(logical); }}};
};

TEST_F(DataTableExtensionTest, BadNamesWarnAndCreateNothing) {
    struct Case {
        std::string name;
        std::string warning;
    };
    // An underscore parts the table name from the variant, and at most one is accepted. "_Hard"
    // has nothing before it, so the row type looked up is the bare prefix 'Tavrik.GM'.
    const Case cases[] = {
        {"", "Data table name is invalid."},
        {"FruitInfo_A_B", "Data table name is invalid."},
        {"Banana", "Can not get data row type with class name 'Tavrik.GMBanana'."},
        {"_Hard", "Can not get data row type with class name 'Tavrik.GM'."},
    };
    for (const Case& c : cases) {
        configtest::WarningCapture warnings;
        DataTableExtension::LoadDataTable(tables, c.name, "Txt/FruitInfo.txt");
        EXPECT_EQ(warnings.Lines(), std::vector<std::string>{c.warning}) << "name: " << c.name;
    }
    EXPECT_EQ(tables.Count(), 0u);
    EXPECT_EQ(tables.PendingLoads(), 0u);
    tables.Update();
    events.Update();
    EXPECT_TRUE(loaded.empty()) << "no notice follows a rejected name";
}

TEST_F(DataTableExtensionTest, NamePicksTheRowTypeAndTheVariant) {
    DataTableExtension::LoadDataTable(tables, "FruitInfo", "Txt/FruitInfo.txt", 1);
    DataTableExtension::LoadDataTable(tables, "FruitInfo_Hard", "Txt/FruitInfo.txt");
    EXPECT_EQ(tables.PendingLoads(), 2u);
    tables.Update();
    events.Update();
    EXPECT_EQ(loaded, (std::vector<std::string>{"FruitInfo", "FruitInfo_Hard"}));
    ASSERT_TRUE(tables.HasDataTable<tavrik::GMFruitInfo>());
    ASSERT_TRUE(tables.HasDataTable<tavrik::GMFruitInfo>("Hard"));
    EXPECT_EQ(tables.GetDataTable<tavrik::GMFruitInfo>("Hard")->GetDataRow(1)->Drag(), 0.2f);
    EXPECT_EQ(tables.GetDataTable("Tavrik.GMFruitInfo", "Hard")->Name(), "FruitInfo_Hard");

    configtest::WarningCapture warnings;
    // The unnamed table exists by now, so this request is turned down in the call itself and
    // nothing is queued.
    DataTableExtension::LoadDataTable(tables, "FruitInfo", "Txt/FruitInfo.txt");
    EXPECT_EQ(warnings.Lines(), std::vector<std::string>{"Data table 'FruitInfo' already exists."});
    EXPECT_EQ(tables.PendingLoads(), 0u);
}

}  // namespace
