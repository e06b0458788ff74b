/*
 * Turns a whole file of rows into calls that add one row each, leaving parsing and storing to the
 * derived table. ParseData picks the text or binary walk, and both wrap whatever a row throws in a
 * DataTableError that says where in the file it happened. The first bad row ends the walk.
 */
#include "framework/data/DataTableBase.h"

#include <exception>

#include "framework/data/BinaryReader.h"
#include "framework/data/DataTableError.h"
#include "framework/data/DataTableText.h"

namespace fw {

DataTableFormat DataTableFormatOf(std::string_view assetName) {
    // The size is tested first because the subtraction would wrap for a name shorter than the
    // suffix. The match is case-sensitive, so "a.BYTES" counts as text.
    constexpr std::string_view kBinarySuffix = ".bytes";
    return assetName.size() >= kBinarySuffix.size() &&
                   assetName.substr(assetName.size() - kBinarySuffix.size()) == kBinarySuffix
               ? DataTableFormat::Binary
               : DataTableFormat::Text;
}

DataTableBase::DataTableBase(std::type_index rowType, std::string rowTypeName, std::string variant,
                             std::string name)
    : m_RowType(rowType),
      m_RowTypeName(std::move(rowTypeName)),
      m_Variant(std::move(variant)),
      m_Name(std::move(name)) {}

std::string DataTableBase::Label(std::string_view source) const {
    std::string label = "Data table '" + m_Name + "'";
    if (!source.empty()) {
        label += " (" + std::string(source) + ")";
    }
    return label;
}

void DataTableBase::ParseData(std::span<const std::uint8_t> data, DataTableFormat format,
                              std::string_view source, const std::any& userData) {
    if (format == DataTableFormat::Binary) {
        ParseBinary(data, source, userData);
    } else {
        ParseText(std::string_view(reinterpret_cast<const char*>(data.data()), data.size()), source,
                  userData);
    }
}

void DataTableBase::ParseText(std::string_view text, std::string_view source,
                              const std::any& userData) {
    DataTableText::ForEachLine(text, [&](std::string_view line, int number) {
        // Comments are skipped before the try block, but their lines still have a number in the
        // file, the one a message should show.
        if (DataTableText::IsComment(line)) {
            return;
        }
        try {
            if (line.empty()) {
                throw DataTableError("empty line (empty lines are not allowed in a table)");
            }
            AddDataRowFromText(line, userData);
        } catch (const std::exception& e) {
            throw DataTableError(Label(source) + " line " + std::to_string(number) + ": " +
                                 e.what());
        }
    });
}

void DataTableBase::ParseBinary(std::span<const std::uint8_t> bytes, std::string_view source,
                                const std::any& userData) {
    std::size_t position = 0;
    int number = 0;
    while (position < bytes.size()) {
        ++number;
        try {
            BinaryReader reader(bytes.subspan(position));
            const std::int32_t length = reader.Read7BitEncodedInt32();
            // The reader sees only the bytes from position on, so its own position is added to get
            // an offset into the whole buffer.
            const std::size_t start = position + reader.Position();
            if (length < 0) {
                throw DataTableError("row length " + std::to_string(length) + " is negative");
            }
            // Comparing with what is left avoids adding an unchecked length to start. With 10
            // bytes, a record at 4 and a one-byte length of 5, start is 5 and 5 bytes are left, so
            // it just fits.
            if (static_cast<std::size_t>(length) > bytes.size() - start) {
                throw DataTableError("the row record of " + std::to_string(length) +
                                     " byte(s) runs past the end of the file (" +
                                     std::to_string(bytes.size() - start) + " left)");
            }
            AddDataRowFromBinary(bytes, start, static_cast<std::size_t>(length), userData);
            // Moves by the stated length, whatever the row parser used of it. It comes last so
            // that a failure above still reports the byte where the record begins.
            position = start + static_cast<std::size_t>(length);
        } catch (const std::exception& e) {
            throw DataTableError(Label(source) + " row " + std::to_string(number) + " at byte " +
                                 std::to_string(position) + ": " + e.what());
        }
    }
}

}  // namespace fw
