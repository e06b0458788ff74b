/*
 * Collects the table names from GMDataRowTypes::All() in its order, once on the first call, and
 * returns that same vector from then on.
 */
#include "game/shell/DataTableNameList.h"

#include "game/config/GMDataRowTypes.h"

namespace tavrik {

const std::vector<std::string_view>& DataTableNameList::DataTableNames() {
    static const std::vector<std::string_view> names = [] {
        std::vector<std::string_view> list;
        for (const GMDataRowType& type : GMDataRowTypes::All()) {
            list.push_back(type.TableName);
        }
        return list;
    }();
    return names;
}

}  // namespace tavrik
