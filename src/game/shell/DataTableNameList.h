#pragma once

#include <string_view>
#include <vector>

namespace tavrik {

// The data tables the preload phase loads, in load order: one per row type of the game's table
// list (GMDataRowTypes), so a new row type is loaded without touching a second list.
class DataTableNameList {
public:
    // "AwardInfo", "BlockInfo", ..., "QXStatisticsInfo" (27 names).
    static const std::vector<std::string_view>& DataTableNames();
};

}  // namespace tavrik
