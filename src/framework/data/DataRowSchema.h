#pragma once

#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "framework/data/BinaryReader.h"
#include "framework/data/BinaryWriter.h"
#include "framework/data/DataTableError.h"
#include "framework/data/DataTableText.h"

namespace fw {

// The value kinds a table field can hold.
enum class DataFieldType { Int32 = 0, Float32 = 1, Bool = 2, String = 3 };

inline const char* DataFieldTypeName(DataFieldType type) {
    switch (type) {
        case DataFieldType::Int32:
            return "int32";
        case DataFieldType::Float32:
            return "float32";
        case DataFieldType::Bool:
            return "bool";
        case DataFieldType::String:
            return "string";
    }
    return "?";
}

// One field of a row type: its name, the text column it is read from, and the member of TRow
// that holds it. The field's position in its schema is its place in the binary form.
template <typename TRow>
class DataField {
public:
    using Member =
        std::variant<std::int32_t TRow::*, float TRow::*, bool TRow::*, std::string TRow::*>;

    DataField(std::string_view name, int column, std::int32_t TRow::*member)
        : m_Name(name), m_Column(column), m_Member(member) {}
    DataField(std::string_view name, int column, float TRow::*member)
        : m_Name(name), m_Column(column), m_Member(member) {}
    DataField(std::string_view name, int column, bool TRow::*member)
        : m_Name(name), m_Column(column), m_Member(member) {}
    DataField(std::string_view name, int column, std::string TRow::*member)
        : m_Name(name), m_Column(column), m_Member(member) {}

    std::string_view Name() const { return m_Name; }
    // 0-based text column.
    int Column() const { return m_Column; }
    DataFieldType Type() const { return static_cast<DataFieldType>(m_Member.index()); }
    const Member& GetMember() const { return m_Member; }

    // Reads the field from its (already unquoted) text column.
    void ReadText(std::string_view text, TRow& row) const {
        std::visit(
            [&](auto member) {
                using V = std::remove_reference_t<decltype(row.*member)>;
                if constexpr (std::is_same_v<V, std::string>) {
                    row.*member = std::string(text);
                } else {
                    auto value = Parse<V>(text);
                    if (!value) {
                        throw DataTableError(Describe() + ": '" + std::string(text) +
                                             "' is not a valid " + DataFieldTypeName(Type()));
                    }
                    row.*member = *value;
                }
            },
            m_Member);
    }

    void ReadBinary(BinaryReader& reader, TRow& row) const {
        try {
            std::visit(
                [&](auto member) {
                    using V = std::remove_reference_t<decltype(row.*member)>;
                    if constexpr (std::is_same_v<V, std::int32_t>) {
                        row.*member = reader.Read7BitEncodedInt32();
                    } else if constexpr (std::is_same_v<V, float>) {
                        row.*member = reader.ReadSingle();
                    } else if constexpr (std::is_same_v<V, bool>) {
                        row.*member = reader.ReadBoolean();
                    } else {
                        row.*member = reader.ReadString();
                    }
                },
                m_Member);
        } catch (const DataTableError& e) {
            throw DataTableError("field '" + std::string(m_Name) + "' (" +
                                 DataFieldTypeName(Type()) + "): " + e.what());
        }
    }

    void WriteBinary(const TRow& row, BinaryWriter& writer) const {
        std::visit(
            [&](auto member) {
                const auto& value = row.*member;
                using V = std::remove_cvref_t<decltype(value)>;
                if constexpr (std::is_same_v<V, std::int32_t>) {
                    writer.Write7BitEncodedInt32(value);
                } else if constexpr (std::is_same_v<V, float>) {
                    writer.WriteSingle(value);
                } else if constexpr (std::is_same_v<V, bool>) {
                    writer.WriteBoolean(value);
                } else {
                    writer.WriteString(value);
                }
            },
            m_Member);
    }

    // The field's value as its text column. Throws DataTableError for a value the text form
    // cannot carry (a string with a tab, a line break or an outer quote; a float that is not
    // finite).
    std::string WriteText(const TRow& row) const {
        return std::visit(
            [&](auto member) -> std::string {
                const auto& value = row.*member;
                using V = std::remove_cvref_t<decltype(value)>;
                if constexpr (std::is_same_v<V, std::int32_t>) {
                    return std::to_string(value);
                } else if constexpr (std::is_same_v<V, float>) {
                    if (!std::isfinite(value)) {
                        throw DataTableError(Describe() + ": a float32 that is not finite has " +
                                             "no text form");
                    }
                    return DataTableText::FormatFloat(value);
                } else if constexpr (std::is_same_v<V, bool>) {
                    return DataTableText::FormatBool(value);
                } else {
                    if (!DataTableText::CanWriteString(value)) {
                        throw DataTableError(Describe() + ": '" + value +
                                             "' has a tab, a line break or an outer quote, " +
                                             "which the text form cannot carry");
                    }
                    return value;
                }
            },
            m_Member);
    }

    // "column 4 (Mass)", for messages.
    std::string Describe() const {
        return "column " + std::to_string(m_Column) + " (" + std::string(m_Name) + ")";
    }

private:
    template <typename V>
    static auto Parse(std::string_view text) {
        if constexpr (std::is_same_v<V, std::int32_t>) {
            return DataTableText::ParseInt32(text);
        } else if constexpr (std::is_same_v<V, float>) {
            return DataTableText::ParseFloat(text);
        } else {
            return DataTableText::ParseBool(text);
        }
    }

    std::string_view m_Name;
    int m_Column;
    Member m_Member;
};

// The one definition of a row type's fields, in file order: the text parser, the binary parser,
// the table compiler and the text dump all walk this list, so they cannot disagree about a
// field's place or type.
template <typename TRow>
class DataRowSchema {
public:
    DataRowSchema(std::initializer_list<DataField<TRow>> fields) : m_Fields(fields) {
        for (const auto& f : m_Fields) {
            if (f.Column() > m_HighestColumn) {
                m_HighestColumn = f.Column();
            }
        }
    }

    std::span<const DataField<TRow>> Fields() const { return m_Fields; }
    // The highest text column any field is read from.
    int HighestColumn() const { return m_HighestColumn; }

    // Reads one text row. Throws DataTableError with the reason (too few columns, a value not
    // in its form).
    void ReadText(std::string_view line, TRow& row) const {
        const auto columns = DataTableText::SplitColumns(line);
        if (static_cast<int>(columns.size()) <= m_HighestColumn) {
            throw DataTableError("too few columns: the row has " + std::to_string(columns.size()) +
                                 ", the fields need " + std::to_string(m_HighestColumn + 1));
        }
        for (const auto& f : m_Fields) {
            f.ReadText(columns[static_cast<std::size_t>(f.Column())], row);
        }
    }

    // Reads one binary row record (the bytes after its length). Bytes left after the last field
    // are ignored. Throws DataTableError naming the field that ran out of bytes.
    void ReadBinary(std::span<const std::uint8_t> record, TRow& row) const {
        BinaryReader reader(record);
        for (const auto& f : m_Fields) {
            f.ReadBinary(reader, row);
        }
    }

    // The row's record bytes, without the length in front.
    std::vector<std::uint8_t> WriteBinary(const TRow& row) const {
        BinaryWriter writer;
        for (const auto& f : m_Fields) {
            f.WriteBinary(row, writer);
        }
        return writer.Take();
    }

    // The row as one text line: every field in its column, unread columns empty.
    std::string WriteText(const TRow& row) const {
        std::vector<std::string> columns(static_cast<std::size_t>(m_HighestColumn + 1));
        for (const auto& f : m_Fields) {
            columns[static_cast<std::size_t>(f.Column())] = f.WriteText(row);
        }
        return Join(columns);
    }

    // Two comment lines naming and typing the columns ("#\tId\t\tDrag..." and
    // "#\tint32\t\tfloat32..."), for readable dumps.
    std::string HeaderLines() const {
        std::vector<std::string> names(static_cast<std::size_t>(m_HighestColumn + 1));
        std::vector<std::string> types(names.size());
        names[0] = "#";
        types[0] = "#";
        for (const auto& f : m_Fields) {
            names[static_cast<std::size_t>(f.Column())] = std::string(f.Name());
            types[static_cast<std::size_t>(f.Column())] = DataFieldTypeName(f.Type());
        }
        return Join(names) + "\n" + Join(types) + "\n";
    }

private:
    static std::string Join(const std::vector<std::string>& columns) {
        std::string line;
        for (std::size_t i = 0; i < columns.size(); ++i) {
            if (i > 0) {
                line += '\t';
            }
            line += columns[i];
        }
        return line;
    }

    std::vector<DataField<TRow>> m_Fields;
    int m_HighestColumn = 0;
};

}  // namespace fw
