#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

namespace assetgen {

// An RGBA picture with straight (non-premultiplied) 8-bit channels, the form SDL_image reads
// and writes. Resampling and compositing work in premultiplied space internally so that
// transparent edges never pick up a dark fringe.
class Image {
public:
    Image() = default;
    Image(int width, int height);

    int Width() const { return m_Width; }
    int Height() const { return m_Height; }
    bool Empty() const { return m_Width == 0 || m_Height == 0; }

    // Pointer to the 4 bytes (R, G, B, A) of pixel (x, y); no bounds check.
    std::uint8_t* At(int x, int y) { return &m_Pixels[(static_cast<size_t>(y) * m_Width + x) * 4]; }
    const std::uint8_t* At(int x, int y) const {
        return &m_Pixels[(static_cast<size_t>(y) * m_Width + x) * 4];
    }

    // Fills the whole picture with one colour (straight alpha).
    void Fill(std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a);

    // Averages factor x factor blocks (a box filter); the size must divide evenly.
    Image Downsample(int factor) const;
    // Resamples to exactly width x height pixels (area average when shrinking, bilinear when
    // growing).
    Image Resized(int width, int height) const;
    // Draws src over this picture with its top-left corner at (x, y), clipped to the picture.
    void Blend(const Image& src, int x, int y);

    // Writes a PNG file, creating its folder. Throws std::runtime_error on failure.
    void SavePng(const std::filesystem::path& file) const;
    // Reads any picture SDL_image understands. Throws std::runtime_error on failure.
    static Image LoadPng(const std::filesystem::path& file);

    std::vector<std::uint8_t>& Pixels() { return m_Pixels; }
    const std::vector<std::uint8_t>& Pixels() const { return m_Pixels; }

private:
    int m_Width = 0;                     // pixels
    int m_Height = 0;                    // pixels
    std::vector<std::uint8_t> m_Pixels;  // row-major RGBA
};

}  // namespace assetgen
