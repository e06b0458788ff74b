/*
 * Checks the lookups that CommonInfoService makes in the data tables registered with
 * GameEntryBase. Each test fills the tables it needs from tab-separated text, then queries the
 * shared service. The fixture must register the row types and the component before a table is
 * created or read.
 */
#include <gtest/gtest.h>

#include "framework/data/DataTableComponent.h"
#include "game/config/CommonInfoService.h"
#include "game/config/DataTableExtension.h"
#include "game/config/GMQXAdvertisingInfo.h"
#include "game/config/GMQXEffectInfo.h"
#include "game/config/GMQXStatisticsInfo.h"
#include "game/shell/GameEntryBase.h"

namespace {

using tavrik::CommonInfoService;
using tavrik::GameEntryBase;

class CommonInfoServiceTest : public ::testing::Test {
protected:
    void SetUp() override {
        GameEntryBase::Init();
        tavrik::DataTableExtension::RegisterDataRowTypes(tables);
        GameEntryBase::DataTable() = &tables;
    }
    void TearDown() override {
        // The registered pointer refers to a member of this fixture, so the shared state is set
        // back before that member is destroyed.
        GameEntryBase::Init();
        CommonInfoService::Reset();
    }

    fw::DataTableComponent tables;
    const CommonInfoService& service = CommonInfoService::Instance();
};

TEST_F(CommonInfoServiceTest, StatisticsLookupTakesTheFirstMatchingRowInFileOrder) {
    // Rows 9 and 2 both match type 8000 with 0. Row 9 stands first in the text, so it wins over
    // the lower id.
    tables.CreateDataTable<tavrik::GMQXStatisticsInfo>().ParseText(
        "\t5\t\t8000\t1\tother\t\n"
        "\t9\t\t8000\t0\tfirst {0}\tp {0}\n"
        "\t2\t\t8000\t0\tsecond {0}\t\n");
    const auto* row = service.FindStatisticsInfo(8000, 0);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->Id(), 9);
    EXPECT_EQ(row->Key(), "first {0}");
    EXPECT_EQ(service.FindStatisticsInfo(8000, 1)->Id(), 5);
    EXPECT_EQ(service.FindStatisticsInfo(8001, 0), nullptr);
}

TEST_F(CommonInfoServiceTest, EffectAndAdLookupsAreById) {
    tables.CreateDataTable<tavrik::GMQXEffectInfo>().ParseText("\t2001\t\t0.6\t100\n");
    tables.CreateDataTable<tavrik::GMQXAdvertisingInfo>().ParseText("\t3\t\tRV\tpos\tkind\n");
    ASSERT_NE(service.FindEffectInfo(2001), nullptr);
    EXPECT_EQ(service.FindEffectInfo(2001)->DestructionTime(), 0.6f);
    EXPECT_EQ(service.FindEffectInfo(2002), nullptr);
    ASSERT_NE(service.FindAdInfo(3), nullptr);
    EXPECT_EQ(service.FindAdInfo(3)->AdPositionType(), "kind");
    EXPECT_EQ(service.FindAdInfo(4), nullptr);
}

TEST_F(CommonInfoServiceTest, EveryLookupIsNullWithoutItsTableOrComponent) {
    EXPECT_EQ(service.FindEffectInfo(1), nullptr);
    EXPECT_EQ(service.FindStatisticsInfo(1, 0), nullptr);
    EXPECT_EQ(service.FindAdInfo(1), nullptr);
    // The table now holds row 1, so the null result below comes from the absent component, not
    // from a missing row.
    tables.CreateDataTable<tavrik::GMQXEffectInfo>().ParseText("\t1\t\t0.6\t0\n");
    GameEntryBase::DataTable() = nullptr;
    EXPECT_EQ(service.FindEffectInfo(1), nullptr);
}

}  // namespace
