#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace fw {
class DataTableComponent;
}

namespace tavrik {

// One of the game's row types, with what the table compiler and the loader need of it.
struct GMDataRowType {
    std::string_view TableName;    // "FruitInfo": the table file's name
    std::string_view RowTypeName;  // "Tavrik.GMFruitInfo": the name tables are created by
    // The typed functions behind Register, Compile and Dump.
    void (*RegisterFn)(fw::DataTableComponent& component, std::string_view rowTypeName);
    std::vector<std::uint8_t> (*CompileFn)(std::string_view tableName, std::string_view text,
                                           std::string_view source);
    std::string (*DumpFn)(std::string_view tableName, std::span<const std::uint8_t> bytes,
                          std::string_view source);

    // Registers the row type with a table component under RowTypeName (again: no effect).
    void Register(fw::DataTableComponent& component) const { RegisterFn(component, RowTypeName); }
    // The text form of a whole table turned into its binary form. Throws fw::DataTableError
    // naming the table, `source`, the line and the reason (duplicate ids included).
    std::vector<std::uint8_t> Compile(std::string_view text, std::string_view source) const {
        return CompileFn(TableName, text, source);
    }
    // The binary form of a whole table written as text: two header comment lines, then one line
    // per row. Throws fw::DataTableError naming the table, `source`, the row and the reason.
    std::string Dump(std::span<const std::uint8_t> bytes, std::string_view source) const {
        return DumpFn(TableName, bytes, source);
    }
};

// The list of the game's 27 row types, in the order the preload phase loads their tables.
class GMDataRowTypes {
public:
    static std::span<const GMDataRowType> All();
    // The row type of a one-part table name ("FruitInfo"), or null.
    static const GMDataRowType* FindByTableName(std::string_view tableName);
    // The row type registered under a row type name ("Tavrik.GMFruitInfo"), or null.
    static const GMDataRowType* FindByRowTypeName(std::string_view rowTypeName);
};

}  // namespace tavrik
