#pragma once

#include <cstdint>

#include "game/util/TKInstance.h"

namespace tavrik {

class GMQXAdvertisingInfo;
class GMQXEffectInfo;
class GMQXStatisticsInfo;

// Typed lookups on the effect, statistics and advertising tables of the registry's data-table
// component (GameEntryBase::DataTable()). It keeps no state of its own. Every lookup answers
// null when its table (or the component) is not there. Rows returned live as long as their
// table.
class CommonInfoService : public TKInstance<CommonInfoService>, public TKInstanceInterface {
public:
    void InitData() override {}

    // The effect row with that id, or null.
    const GMQXEffectInfo* FindEffectInfo(std::int32_t eId) const;
    // The first statistics row (file order) with that event id and index, or null.
    const GMQXStatisticsInfo* FindStatisticsInfo(std::int32_t eventId, std::int32_t idx) const;
    // The first advertising row (file order) with that id, or null.
    const GMQXAdvertisingInfo* FindAdInfo(std::int32_t aId) const;

private:
    friend class TKInstance<CommonInfoService>;
    CommonInfoService() = default;
};

}  // namespace tavrik
