/*
 * Decodes hex colour text one digit pair at a time into bytes and passes them to Rgba8, throwing
 * when the length or a digit is wrong.
 */
#include "framework/render/Color.h"

#include <stdexcept>
#include <string>

namespace fw {

namespace {

// Returns 0 to 15, or -1 for other characters, which FromHex turns into an exception.
int HexDigit(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

}  // namespace

Color Color::FromHex(std::string_view hex) {
    std::string_view digits = hex;
    if (!digits.empty() && digits.front() == '#') {
        digits.remove_prefix(1);
    }
    if (digits.size() != 6 && digits.size() != 8) {
        throw std::invalid_argument("Colour '" + std::string(hex) +
                                    "' is not #RRGGBB or #RRGGBBAA.");
    }
    // Alpha starts at 255, so the six-digit form comes out opaque.
    std::uint8_t bytes[4] = {0, 0, 0, 255};
    for (std::size_t i = 0; i < digits.size(); i += 2) {
        int hi = HexDigit(digits[i]);
        int lo = HexDigit(digits[i + 1]);
        if (hi < 0 || lo < 0) {
            throw std::invalid_argument("Colour '" + std::string(hex) +
                                        "' has a character that is not a hex digit.");
        }
        // i moves in steps of two, so i / 2 is the channel; "80" gives 8 * 16 + 0 = 128.
        bytes[i / 2] = static_cast<std::uint8_t>(hi * 16 + lo);
    }
    return Rgba8(bytes[0], bytes[1], bytes[2], bytes[3]);
}

}  // namespace fw
