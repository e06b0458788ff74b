#pragma once

#include <cstdint>
#include <vector>

#include "framework/render/ImageCheck.h"

namespace fw {

// A PNG decoder for the common case, several times faster than SDL_image's (libpng with zlib):
// 8-bit RGBA or RGB, not interlaced, inflated with libdeflate. It gives the surface SDL_image
// would (RGBA32 for RGBA, RGB24 for RGB; the stored values, no gamma), or Unsupported for
// everything else and for any file it has doubts about (a bad checksum, a short or long image
// stream, a colour key): SDL_image then decodes or rejects it as it always did.
class PngDecoder {
public:
    enum class Result { Decoded, Unsupported };
    // bytes: the whole file.
    static Result Decode(const std::vector<std::uint8_t>& bytes, ImageCheck::SurfacePtr& surface);
};

}  // namespace fw
