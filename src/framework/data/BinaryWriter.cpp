/*
 * Appends values to one growing byte buffer in the order of the calls; nothing marks a value's
 * type or place, so a reader must ask for the same kinds in the same order.
 */
#include "framework/data/BinaryWriter.h"

#include <bit>
#include <stdexcept>
#include <string>

namespace fw {

void BinaryWriter::Write7BitEncodedInt32(std::int32_t value) {
    auto bits = static_cast<std::uint32_t>(value);
    while (bits >= 0x80) {
        // Only the low byte is kept, its top bit saying that more follows: 300 becomes 0xAC, then
        // 0x02.
        m_Bytes.push_back(static_cast<std::uint8_t>(bits | 0x80));
        bits >>= 7;
    }
    m_Bytes.push_back(static_cast<std::uint8_t>(bits));
}

void BinaryWriter::WriteSingle(float value) {
    const auto bits = std::bit_cast<std::uint32_t>(value);
    for (int i = 0; i < 4; ++i) {
        m_Bytes.push_back(static_cast<std::uint8_t>(bits >> (8 * i)));
    }
}

void BinaryWriter::WriteBoolean(bool value) {
    m_Bytes.push_back(value ? 1 : 0);
}

void BinaryWriter::WriteString(std::string_view text) {
    // A longer size would turn negative as an int32 length.
    if (text.size() > 0x7FFFFFFF) {
        throw std::length_error("string of " + std::to_string(text.size()) +
                                " bytes is too long for a table");
    }
    Write7BitEncodedInt32(static_cast<std::int32_t>(text.size()));
    m_Bytes.insert(m_Bytes.end(), text.begin(), text.end());
}

void BinaryWriter::WriteBytes(std::span<const std::uint8_t> bytes) {
    m_Bytes.insert(m_Bytes.end(), bytes.begin(), bytes.end());
}

}  // namespace fw
