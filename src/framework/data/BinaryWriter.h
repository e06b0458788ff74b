#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace fw {

// Writes the primitives of the binary table form (the inverse of BinaryReader), appending to a
// growing byte buffer. Used by the table compiler and by tests that build binary records.
class BinaryWriter {
public:
    // Negative values are written as their 32-bit two's complement and take five bytes.
    void Write7BitEncodedInt32(std::int32_t value);
    void WriteSingle(float value);
    void WriteBoolean(bool value);
    // Byte length (7-bit encoded), then the bytes.
    void WriteString(std::string_view text);
    void WriteBytes(std::span<const std::uint8_t> bytes);

    const std::vector<std::uint8_t>& Bytes() const { return m_Bytes; }
    std::vector<std::uint8_t> Take() { return std::move(m_Bytes); }

private:
    std::vector<std::uint8_t> m_Bytes;
};

}  // namespace fw
