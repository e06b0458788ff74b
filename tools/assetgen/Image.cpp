/*
 * Holds pixels as straight RGBA bytes but does its averaging and blending on premultiplied
 * doubles: Fetch converts a pixel on the way in, Store converts the result back. Downsample,
 * Resized and Blend are built on that pair, so a transparent pixel adds no colour to its
 * neighbours. Loading and saving pass through SDL surfaces in the same byte order, so no channel
 * swapping is needed.
 */
#include "Image.h"

#include "AtomicFile.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

namespace assetgen {

namespace {

std::uint8_t ToByte(double v) {
    return static_cast<std::uint8_t>(std::clamp(std::lround(v), 0L, 255L));
}

// Premultiplied sample of one pixel, channels 0..255.
struct Premul {
    double r = 0, g = 0, b = 0, a = 0;
};

// Scales colour by opacity: red 200 at alpha 128 becomes about 100.4. The values stay doubles so
// that summing many pixels loses no precision before Store rounds once.
Premul Fetch(const Image& img, int x, int y) {
    const std::uint8_t* p = img.At(x, y);
    double a = p[3];
    return {p[0] * a / 255.0, p[1] * a / 255.0, p[2] * a / 255.0, a};
}

void Store(Image& img, int x, int y, const Premul& s) {
    std::uint8_t* p = img.At(x, y);
    // A fully transparent result has no colour to recover, and dividing by its alpha would be a
    // division by zero, so it becomes all zeros.
    if (s.a <= 0.0) {
        p[0] = p[1] = p[2] = p[3] = 0;
        return;
    }
    p[0] = ToByte(s.r * 255.0 / s.a);
    p[1] = ToByte(s.g * 255.0 / s.a);
    p[2] = ToByte(s.b * 255.0 / s.a);
    p[3] = ToByte(s.a);
}

}  // namespace

Image::Image(int width, int height) : m_Width(width), m_Height(height) {
    if (width < 0 || height < 0) {
        throw std::runtime_error("image size " + std::to_string(width) + "x" +
                                 std::to_string(height) + " is negative");
    }
    // The cast comes first so that the whole product is computed in size_t rather than int. A new
    // picture is transparent black, and a zero width or height gives an empty one.
    m_Pixels.assign(static_cast<size_t>(width) * height * 4, 0);
}

void Image::Fill(std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a) {
    for (size_t i = 0; i < m_Pixels.size(); i += 4) {
        m_Pixels[i] = r;
        m_Pixels[i + 1] = g;
        m_Pixels[i + 2] = b;
        m_Pixels[i + 3] = a;
    }
}

Image Image::Downsample(int factor) const {
    if (factor <= 1) {
        return *this;
    }
    if (m_Width % factor != 0 || m_Height % factor != 0) {
        throw std::runtime_error("downsample factor does not divide the image size");
    }
    Image out(m_Width / factor, m_Height / factor);
    const double n = static_cast<double>(factor) * factor;
    for (int y = 0; y < out.m_Height; ++y) {
        for (int x = 0; x < out.m_Width; ++x) {
            // Worked case for factor 2: one opaque white pixel and three transparent ones sum to
            // 255 per channel, or 63.75 after dividing by n = 4. Store then yields colour 255 and
            // alpha 64, so the edge stays white and merely fades.
            Premul sum;
            for (int dy = 0; dy < factor; ++dy) {
                for (int dx = 0; dx < factor; ++dx) {
                    Premul s = Fetch(*this, x * factor + dx, y * factor + dy);
                    sum.r += s.r;
                    sum.g += s.g;
                    sum.b += s.b;
                    sum.a += s.a;
                }
            }
            Store(out, x, y, {sum.r / n, sum.g / n, sum.b / n, sum.a / n});
        }
    }
    return out;
}

Image Image::Resized(int width, int height) const {
    Image out(width, height);
    // Returns before the scale factors are computed, since a zero target size would divide by zero
    // and an empty source has no pixel to fetch.
    if (Empty() || out.Empty()) {
        return out;
    }
    const double sx = static_cast<double>(m_Width) / width;
    const double sy = static_cast<double>(m_Height) / height;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            Premul sum;
            // One shrinking axis is enough to choose averaging for both. The axis that grows then
            // has a footprint under one pixel, and the max with x0 + 1 or y0 + 1 keeps at least
            // one source pixel in it, so n is never zero. Going from 5 to 2 columns, sx is 2.5 and
            // the outputs average columns 0-1 and 2-4.
            if (sx > 1.0 || sy > 1.0) {
                // Shrinking: average every source pixel whose centre lies in the footprint.
                int x0 = static_cast<int>(x * sx),
                    x1 = std::max(x0 + 1, static_cast<int>((x + 1) * sx));
                int y0 = static_cast<int>(y * sy),
                    y1 = std::max(y0 + 1, static_cast<int>((y + 1) * sy));
                x1 = std::min(x1, m_Width);
                y1 = std::min(y1, m_Height);
                double n = 0;
                for (int yy = y0; yy < y1; ++yy) {
                    for (int xx = x0; xx < x1; ++xx) {
                        Premul s = Fetch(*this, xx, yy);
                        sum.r += s.r;
                        sum.g += s.g;
                        sum.b += s.b;
                        sum.a += s.a;
                        n += 1;
                    }
                }
                Store(out, x, y, {sum.r / n, sum.g / n, sum.b / n, sum.a / n});
            } else {
                // The half-pixel shifts line up pixel centres rather than corners. Growing 2
                // columns to 4, the source positions are -0.25, 0.25, 0.75 and 1.25; clamping
                // turns the outer two into 0 and 1, so borders repeat the edge pixel.
                double fx = std::clamp((x + 0.5) * sx - 0.5, 0.0, m_Width - 1.0);
                double fy = std::clamp((y + 0.5) * sy - 0.5, 0.0, m_Height - 1.0);
                int ix = static_cast<int>(fx), iy = static_cast<int>(fy);
                int jx = std::min(ix + 1, m_Width - 1), jy = std::min(iy + 1, m_Height - 1);
                double tx = fx - ix, ty = fy - iy;
                Premul c[4] = {Fetch(*this, ix, iy), Fetch(*this, jx, iy), Fetch(*this, ix, jy),
                               Fetch(*this, jx, jy)};
                // The four weights add up to 1, so the sum needs no division before it is stored.
                double w[4] = {(1 - tx) * (1 - ty), tx * (1 - ty), (1 - tx) * ty, tx * ty};
                for (int i = 0; i < 4; ++i) {
                    sum.r += c[i].r * w[i];
                    sum.g += c[i].g * w[i];
                    sum.b += c[i].b * w[i];
                    sum.a += c[i].a * w[i];
                }
                Store(out, x, y, sum);
            }
        }
    }
    return out;
}

void Image::Blend(const Image& src, int x, int y) {
    for (int sy = 0; sy < src.m_Height; ++sy) {
        int dy = y + sy;
        if (dy < 0 || dy >= m_Height) {
            continue;
        }
        for (int sx = 0; sx < src.m_Width; ++sx) {
            int dx = x + sx;
            if (dx < 0 || dx >= m_Width) {
                continue;
            }
            Premul s = Fetch(src, sx, sy);
            Premul d = Fetch(*this, dx, dy);
            // The share of the destination that shows through. Source alpha 128 over an opaque
            // pixel gives k = 127/255, and the alpha becomes 128 + 127 = 255, so an opaque
            // background stays opaque.
            double k = 1.0 - s.a / 255.0;
            Store(*this, dx, dy, {s.r + d.r * k, s.g + d.g * k, s.b + d.b * k, s.a + d.a * k});
        }
    }
}

void Image::SavePng(const std::filesystem::path& file) const {
    AtomicFile::Write(file, [this, &file](const std::filesystem::path& temp) {
        // The surface borrows m_Pixels instead of copying it, so freeing the surface leaves the
        // image intact. The const_cast is there because SDL takes a non-const pointer; saving just
        // reads the pixels.
        SDL_Surface* surface =
            SDL_CreateRGBSurfaceWithFormatFrom(const_cast<std::uint8_t*>(m_Pixels.data()), m_Width,
                                               m_Height, 32, m_Width * 4, SDL_PIXELFORMAT_RGBA32);
        if (!surface) {
            throw std::runtime_error(std::string("cannot wrap image: ") + SDL_GetError());
        }
        int rc = IMG_SavePNG(surface, temp.c_str());
        SDL_FreeSurface(surface);
        if (rc != 0) {
            throw std::runtime_error("cannot write '" + file.string() + "': " + IMG_GetError());
        }
    });
}

Image Image::LoadPng(const std::filesystem::path& file) {
    SDL_Surface* loaded = IMG_Load(file.c_str());
    if (!loaded) {
        throw std::runtime_error("cannot read '" + file.string() + "': " + IMG_GetError());
    }
    // The decoded picture may be palettised, lack alpha or use another channel order; converting
    // gives the four-byte layout that At expects.
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    if (!rgba) {
        throw std::runtime_error("cannot convert '" + file.string() + "': " + SDL_GetError());
    }
    Image img(rgba->w, rgba->h);
    SDL_LockSurface(rgba);
    for (int y = 0; y < rgba->h; ++y) {
        // SDL may pad rows, so the source advances by pitch while the copy takes just w * 4 bytes
        // per row.
        const auto* row = static_cast<const std::uint8_t*>(rgba->pixels) + y * rgba->pitch;
        std::copy(row, row + rgba->w * 4, img.At(0, y));
    }
    SDL_UnlockSurface(rgba);
    SDL_FreeSurface(rgba);
    return img;
}

}  // namespace assetgen
