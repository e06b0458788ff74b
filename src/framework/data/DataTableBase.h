#pragma once

#include <any>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <typeindex>

namespace fw {

// Which of the two file forms a table is read from.
enum class DataTableFormat { Text, Binary };

// The form of a table asset by its name: ".bytes" files are binary, every other file is text.
DataTableFormat DataTableFormatOf(std::string_view assetName);

// What every data table offers whatever its row type: its names, its size, and reading a whole
// file of rows. A table is keyed by its row type and its variant (empty when it has none); its
// name labels it in messages and load notices.
class DataTableBase {
public:
    DataTableBase(std::type_index rowType, std::string rowTypeName, std::string variant,
                  std::string name);
    virtual ~DataTableBase() = default;
    DataTableBase(const DataTableBase&) = delete;
    DataTableBase& operator=(const DataTableBase&) = delete;

    std::type_index RowType() const { return m_RowType; }
    const std::string& RowTypeName() const { return m_RowTypeName; }
    // The variant name; empty for a table without one.
    const std::string& Variant() const { return m_Variant; }
    // The name used in messages and load notices ("FruitInfo", "FruitInfo_Hard").
    const std::string& Name() const { return m_Name; }

    virtual std::size_t Count() const = 0;
    virtual bool HasDataRow(std::int32_t id) const = 0;
    virtual void RemoveAllDataRows() = 0;

    // Reads a whole file of rows and adds them in file order. A row that cannot be read, or that
    // repeats an id, stops the read with a DataTableError naming the table, `source`, the line
    // (text) or row (binary) and the reason; the rows read before it stay in the table.
    void ParseData(std::span<const std::uint8_t> data, DataTableFormat format,
                   std::string_view source = {}, const std::any& userData = {});
    // The text form: comment lines ("#" first) are skipped, an empty line is an error.
    void ParseText(std::string_view text, std::string_view source = {},
                   const std::any& userData = {});
    // The binary form: row records (7-bit encoded length, then the row bytes) to the end.
    void ParseBinary(std::span<const std::uint8_t> bytes, std::string_view source = {},
                     const std::any& userData = {});

protected:
    // Parses one row and adds it; throws any std::exception whose message is the reason.
    virtual void AddDataRowFromText(std::string_view line, const std::any& userData) = 0;
    virtual void AddDataRowFromBinary(std::span<const std::uint8_t> bytes, std::size_t startIndex,
                                      std::size_t length, const std::any& userData) = 0;
    // "Data table 'FruitInfo'" plus the source when there is one, for messages.
    std::string Label(std::string_view source) const;

private:
    std::type_index m_RowType;
    std::string m_RowTypeName;
    std::string m_Variant;
    std::string m_Name;
};

}  // namespace fw
