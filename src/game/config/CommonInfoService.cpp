/*
 * Answers configuration lookups by going through one helper that fetches the typed table, then
 * asking that table for a row by id or by a test on its fields. Tables are fetched anew on each
 * call, so a lookup made before loading simply gives null and a later one can succeed.
 */
#include "game/config/CommonInfoService.h"

#include "framework/data/DataTableComponent.h"
#include "game/config/GMQXAdvertisingInfo.h"
#include "game/config/GMQXEffectInfo.h"
#include "game/config/GMQXStatisticsInfo.h"
#include "game/shell/GameEntryBase.h"

namespace tavrik {
namespace {

// Folds two cases into one null, no component and no such table, so callers need a single check
// before they touch the table.
template <typename TRow>
const fw::DataTable<TRow>* TableOf() {
    const fw::DataTableComponent* tables = GameEntryBase::DataTable();
    return tables == nullptr ? nullptr : tables->GetDataTable<TRow>();
}

}  // namespace

const GMQXEffectInfo* CommonInfoService::FindEffectInfo(std::int32_t eId) const {
    const auto* table = TableOf<GMQXEffectInfo>();
    return table == nullptr ? nullptr : table->GetDataRow(eId);
}

const GMQXStatisticsInfo* CommonInfoService::FindStatisticsInfo(std::int32_t eventId,
                                                                std::int32_t idx) const {
    const auto* table = TableOf<GMQXStatisticsInfo>();
    if (table == nullptr) {
        return nullptr;
    }
    // The pair is matched on row fields rather than on the row id: asking for event 5, index 2
    // passes over a row holding 5 and 1.
    return table->GetDataRow([&](const GMQXStatisticsInfo& row) {
        return row.EventId() == eventId && row.Idx() == idx;
    });
}

const GMQXAdvertisingInfo* CommonInfoService::FindAdInfo(std::int32_t aId) const {
    const auto* table = TableOf<GMQXAdvertisingInfo>();
    // Ids are unique within a table, so the row by id is the first row with that id.
    return table == nullptr ? nullptr : table->GetDataRow(aId);
}

}  // namespace tavrik
