/*
 * Turns the bytes of a plain 8-bit RGB or RGBA PNG into an SDL surface and turns the rest away, so
 * that the caller can use another decoder. Decode walks the chunks up to IEND, checking their
 * checksums and gathering the IDAT data. That data is inflated in one go into filtered rows, which
 * Unfilter restores from top to bottom, each with the help of the finished row above it. The
 * caller's surface changes only when the whole picture has succeeded.
 */
#include "framework/resource/PngDecoder.h"

#include <SDL.h>
#include <libdeflate.h>

#include <cstdlib>
#include <cstring>
#include <memory>

namespace fw {

namespace {

constexpr std::uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
// Larger pictures go to SDL_image (and its limits).
constexpr std::uint64_t kMaxPixels = 8192ull * 8192ull;

// High byte first. Each byte is widened before its shift, since it would otherwise promote to
// signed int, where 0x80 << 24 does not fit. The bytes 00 00 01 00 give 256.
std::uint32_t Be32(const std::uint8_t* p) {
    return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) |
           std::uint32_t{p[3]};
}

// Picks whichever of left (a), above (b) and above-left (c) is closest to a + b - c. For 10, 20
// and 12 the estimate is 18, the distances are 8, 2 and 6, and b wins. Ties go to a, then b, an
// order the format fixes.
int Paeth(int a, int b, int c) {
    const int p = a + b - c;
    const int pa = std::abs(p - a);
    const int pb = std::abs(p - b);
    const int pc = std::abs(p - c);
    return pa <= pb && pa <= pc ? a : (pb <= pc ? b : c);
}

// One row of bpp bytes a pixel from its filtered bytes; up is the row above (null for the
// first row, which counts as zeros).
template <int Bpp>
bool Unfilter(std::uint8_t type, const std::uint8_t* in, std::uint8_t* out, const std::uint8_t* up,
              std::size_t n) {
    switch (type) {
        case 0:
            std::memcpy(out, in, n);
            return true;
        case 1:
            for (std::size_t i = 0; i < n; ++i) {
                // Filters work modulo 256, so the cast is meant to wrap: 200 + 100 gives 44. The
                // left byte comes from out because it must be restored already.
                out[i] = static_cast<std::uint8_t>(in[i] + (i >= Bpp ? out[i - Bpp] : 0));
            }
            return true;
        case 2:
            for (std::size_t i = 0; i < n; ++i) {
                out[i] = static_cast<std::uint8_t>(in[i] + (up ? up[i] : 0));
            }
            return true;
        case 3:
            for (std::size_t i = 0; i < n; ++i) {
                const int left = i >= Bpp ? out[i - Bpp] : 0;
                // Added as int, so the ninth bit survives until the halving: 255 and 254 give 254.
                out[i] = static_cast<std::uint8_t>(in[i] + ((left + (up ? up[i] : 0)) >> 1));
            }
            return true;
        case 4:
            if (!up) {  // Paeth of a first row is Sub
                return Unfilter<Bpp>(1, in, out, nullptr, n);
            }
            for (std::size_t i = 0; i < Bpp && i < n; ++i) {
                out[i] = static_cast<std::uint8_t>(in[i] + up[i]);  // a = c = 0: b
            }
            for (std::size_t i = Bpp; i < n; ++i) {
                out[i] = static_cast<std::uint8_t>(in[i] + Paeth(out[i - Bpp], up[i], up[i - Bpp]));
            }
            return true;
        default:
            return false;
    }
}

struct DecompressorDeleter {
    void operator()(libdeflate_decompressor* d) const { libdeflate_free_decompressor(d); }
};

}  // namespace

PngDecoder::Result PngDecoder::Decode(const std::vector<std::uint8_t>& bytes,
                                      ImageCheck::SurfacePtr& surface) {
    const std::size_t size = bytes.size();
    if (size < 8 + 25 || std::memcmp(bytes.data(), kSignature, 8) != 0) {
        return Result::Unsupported;
    }
    std::uint32_t width = 0, height = 0;
    int bpp = 0;
    std::vector<std::uint8_t> compressed;
    bool ended = false;
    for (std::size_t at = 8; at + 12 <= size && !ended;) {
        const std::uint32_t length = Be32(&bytes[at]);
        // The loop condition keeps this subtraction from wrapping below zero.
        if (length > size - at - 12) {
            return Result::Unsupported;  // truncated: SDL_image reports it
        }
        const std::uint8_t* type = &bytes[at + 4];
        const std::uint8_t* data = type + 4;
        if (libdeflate_crc32(0, type, length + 4) != Be32(data + length)) {
            return Result::Unsupported;
        }
        if (std::memcmp(type, "IHDR", 4) == 0) {
            // Offset 8 is right after the signature, so a late or second IHDR is refused.
            if (at != 8 || length != 13) {
                return Result::Unsupported;
            }
            width = Be32(data);
            height = Be32(data + 4);
            const std::uint8_t depth = data[8], colour = data[9];
            // 8-bit RGB or RGBA, standard compression and filters, not interlaced.
            if (depth != 8 || (colour != 2 && colour != 6) || data[10] != 0 || data[11] != 0 ||
                data[12] != 0) {
                return Result::Unsupported;
            }
            bpp = colour == 6 ? 4 : 3;
        } else if (std::memcmp(type, "IDAT", 4) == 0) {
            // The zlib stream may be split between chunks at any byte, so the pieces are joined
            // before inflating.
            compressed.insert(compressed.end(), data, data + length);
        } else if (std::memcmp(type, "IEND", 4) == 0) {
            ended = true;
        } else if (std::memcmp(type, "tRNS", 4) == 0 || (type[0] & 0x20) == 0) {
            // A colour key, or a critical chunk this decoder does not know (a palette of an
            // RGB picture is only a suggestion, but leave it to SDL_image as well).
            return Result::Unsupported;
        }
        // Optional chunks end up here unread: the 'g' of gAMA (0x67) has bit 0x20 set, the 'P' of
        // PLTE (0x50) does not.
        at += 12 + length;
    }
    if (!ended || bpp == 0 || width == 0 || height == 0 ||
        std::uint64_t{width} * height > kMaxPixels || compressed.empty()) {
        return Result::Unsupported;
    }
    const std::size_t rowBytes = std::size_t{width} * static_cast<std::size_t>(bpp);
    // Each row has its filter type byte in front: 100 RGB pixels take 301 bytes.
    std::vector<std::uint8_t> filtered((rowBytes + 1) * height);
    std::unique_ptr<libdeflate_decompressor, DecompressorDeleter> inflater(
        libdeflate_alloc_decompressor());
    if (!inflater || libdeflate_zlib_decompress(inflater.get(), compressed.data(),
                                                compressed.size(), filtered.data(), filtered.size(),
                                                nullptr) != LIBDEFLATE_SUCCESS) {
        return Result::Unsupported;  // not exactly one picture's bytes: SDL_image decides
    }
    ImageCheck::SurfacePtr out(SDL_CreateRGBSurfaceWithFormat(
        0, static_cast<int>(width), static_cast<int>(height), bpp * 8,
        bpp == 4 ? SDL_PIXELFORMAT_RGBA32 : SDL_PIXELFORMAT_RGB24));
    if (!out) {
        return Result::Unsupported;
    }
    auto* pixels = static_cast<std::uint8_t*>(out->pixels);
    for (std::uint32_t y = 0; y < height; ++y) {
        const std::uint8_t* in = &filtered[y * (rowBytes + 1)];
        // Rows are placed by pitch, which SDL may pad beyond rowBytes.
        std::uint8_t* row = pixels + std::size_t{y} * static_cast<std::size_t>(out->pitch);
        const std::uint8_t* up = y ? row - out->pitch : nullptr;
        const bool ok = bpp == 4 ? Unfilter<4>(in[0], in + 1, row, up, rowBytes)
                                 : Unfilter<3>(in[0], in + 1, row, up, rowBytes);
        if (!ok) {
            return Result::Unsupported;
        }
    }
    surface = std::move(out);
    return Result::Decoded;
}

}  // namespace fw
