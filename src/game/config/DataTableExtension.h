#pragma once

#include <any>
#include <string_view>

namespace fw {
class DataTableComponent;
}

namespace tavrik {

// How the game asks the table facility for a table by its name: the name picks the row type
// ("FruitInfo" -> "Tavrik.GMFruitInfo"), an optional "_" part the variant. Bad names are logged
// as warnings and create nothing.
class DataTableExtension {
public:
    // The prefix a table name's first part is appended to, giving its row type name.
    static constexpr std::string_view DataRowClassPrefixName = "Tavrik.GM";
    // Load priority of table assets.
    static constexpr int DataTableAssetPriority = 100;

    // Registers the game's 27 row types with `dataTableComponent` (those already registered are
    // left as they are).
    static void RegisterDataRowTypes(fw::DataTableComponent& dataTableComponent);

    // Creates the table for `dataTableName` and queues reading it from `dataTableAssetName`
    // with priority 100; the result arrives later as the facility's load success or failure
    // notice, carrying `userData`. Warnings, with nothing created and no notice: "Data table
    // name is invalid." (empty, or more than one "_"), "Can not get data row type with class
    // name '{0}'." (no such row type), "Data table '{0}' already exists." (created before).
    static void LoadDataTable(fw::DataTableComponent& dataTableComponent,
                              std::string_view dataTableName, std::string_view dataTableAssetName,
                              std::any userData = {});
};

}  // namespace tavrik
