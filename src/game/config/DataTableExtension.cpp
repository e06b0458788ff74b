/*
 * Turns a table name into a row type and a variant, then creates the table and starts its load.
 * LoadDataTable registers the row types itself before it looks one up, so callers need no separate
 * setup call. Each check comes before CreateDataTable, which means a refused name leaves no
 * half-made table behind.
 */
#include "game/config/DataTableExtension.h"

#include <string>
#include <vector>

#include "framework/data/DataTableComponent.h"
#include "framework/log/Log.h"
#include "game/config/GMDataRowTypes.h"

namespace tavrik {

void DataTableExtension::RegisterDataRowTypes(fw::DataTableComponent& dataTableComponent) {
    for (const GMDataRowType& type : GMDataRowTypes::All()) {
        // This test makes the method repeatable, which matters because every load with an
        // acceptable name runs it again.
        if (!dataTableComponent.HasDataRowType(type.RowTypeName)) {
            type.Register(dataTableComponent);
        }
    }
}

void DataTableExtension::LoadDataTable(fw::DataTableComponent& dataTableComponent,
                                       std::string_view dataTableName,
                                       std::string_view dataTableAssetName, std::any userData) {
    if (dataTableName.empty()) {
        fw::Log::Warning("Data table name is invalid.");
        return;
    }
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    // Cuts the name at each underscore and keeps empty pieces: "FruitInfo_a" gives "FruitInfo" and
    // "a", while "a_b_c" gives three pieces and is refused below. The pieces are views into
    // dataTableName, so they hold only as long as its characters do.
    while (true) {
        const std::size_t split = dataTableName.find('_', start);
        parts.push_back(dataTableName.substr(
            start, split == std::string_view::npos ? std::string_view::npos : split - start));
        if (split == std::string_view::npos) {
            break;
        }
        start = split + 1;
    }
    if (parts.size() > 2) {
        fw::Log::Warning("Data table name is invalid.");
        return;
    }

    RegisterDataRowTypes(dataTableComponent);
    const std::string rowTypeName = std::string(DataRowClassPrefixName) + std::string(parts[0]);
    if (!dataTableComponent.HasDataRowType(rowTypeName)) {
        fw::Log::Warning("Can not get data row type with class name '" + rowTypeName + "'.");
        return;
    }
    // A name without an underscore and one ending in it both give an empty variant, so "FruitInfo"
    // and "FruitInfo_" name the same table.
    const std::string_view variant = parts.size() > 1 ? parts[1] : std::string_view{};
    if (dataTableComponent.HasDataTable(rowTypeName, variant)) {
        fw::Log::Warning("Data table '" + std::string(dataTableName) + "' already exists.");
        return;
    }
    fw::DataTableBase& table =
        dataTableComponent.CreateDataTable(rowTypeName, variant, dataTableName);
    dataTableComponent.LoadDataTable(table, dataTableAssetName, DataTableAssetPriority,
                                     std::move(userData));
}

}  // namespace tavrik
