/*
 * Decodes primitive values from a row's bytes, moving one shared position forward, so reads must
 * follow the order in which the fields were written. Require guards each access and throws before
 * the position passes the end.
 */
#include "framework/data/BinaryReader.h"

#include <bit>
#include <cstring>

#include "framework/data/DataTableError.h"

namespace fw {

void BinaryReader::Require(std::size_t count, const char* what) const {
    if (count > Remaining()) {
        throw DataTableError(std::string("unexpected end of the row: ") + what + " needs " +
                             std::to_string(count) + " byte(s), " + std::to_string(Remaining()) +
                             " left");
    }
}

std::uint8_t BinaryReader::ReadByte() {
    Require(1, "a byte");
    return m_Bytes[m_Position++];
}

// Each byte carries seven bits, lowest group first, and its high bit says that another follows:
// 0xAC 0x02 gives 44 + (2 << 7) = 300.
std::int32_t BinaryReader::Read7BitEncodedInt32() {
    std::uint32_t value = 0;
    int shift = 0;
    std::uint8_t b = 0;
    do {
        // Five bytes have been read by now, so a sixth is refused.
        if (shift == 35) {
            throw DataTableError("7 bit encoded int is invalid.");
        }
        Require(1, "a 7 bit encoded int");
        b = m_Bytes[m_Position++];
        // In the fifth byte only the low four bits still fit into 32 bits; the rest fall off.
        value |= static_cast<std::uint32_t>(b & 0x7F) << shift;
        shift += 7;
    } while ((b & 0x80) != 0);
    return static_cast<std::int32_t>(value);
}

float BinaryReader::ReadSingle() {
    Require(4, "a float32");
    std::uint32_t bits = 0;
    for (int i = 0; i < 4; ++i) {
        // Assembled as little-endian whatever the host's byte order: 00 00 80 3F becomes 1.0.
        bits |= static_cast<std::uint32_t>(m_Bytes[m_Position + i]) << (8 * i);
    }
    m_Position += 4;
    return std::bit_cast<float>(bits);
}

bool BinaryReader::ReadBoolean() {
    return ReadByte() != 0;
}

std::string BinaryReader::ReadString() {
    const std::int32_t length = Read7BitEncodedInt32();
    // Must precede the cast to size_t, which would turn -1 into a huge count.
    if (length < 0) {
        throw DataTableError("string length " + std::to_string(length) + " is negative");
    }
    Require(static_cast<std::size_t>(length), "a string");
    std::string text(reinterpret_cast<const char*>(m_Bytes.data() + m_Position),
                     static_cast<std::size_t>(length));
    m_Position += static_cast<std::size_t>(length);
    return text;
}

}  // namespace fw
