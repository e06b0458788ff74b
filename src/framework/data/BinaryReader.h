#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace fw {

// Reads the primitives of the binary table form from a byte range: 7-bit encoded int32 (lowest
// bits first, at most five bytes), little-endian IEEE 754 float32, one-byte bools and strings with
// a 7-bit encoded byte length. Reading past the end of the range throws DataTableError, so a
// truncated record can never read the bytes of the next one.
class BinaryReader {
public:
    explicit BinaryReader(std::span<const std::uint8_t> bytes) : m_Bytes(bytes) {}

    // Throws DataTableError "7 bit encoded int is invalid." when a sixth byte would be needed.
    std::int32_t Read7BitEncodedInt32();
    float ReadSingle();
    // 0 is false, any other byte true.
    bool ReadBoolean();
    // A byte length, then that many bytes of UTF-8 text (kept as they are).
    std::string ReadString();

    // Bytes consumed so far.
    std::size_t Position() const { return m_Position; }
    std::size_t Remaining() const { return m_Bytes.size() - m_Position; }
    bool AtEnd() const { return m_Position >= m_Bytes.size(); }

private:
    std::uint8_t ReadByte();
    void Require(std::size_t count, const char* what) const;

    std::span<const std::uint8_t> m_Bytes;
    std::size_t m_Position = 0;
};

}  // namespace fw
