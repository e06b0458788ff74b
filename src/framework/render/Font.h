#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string_view>

#include "framework/core/Vector.h"

typedef struct _TTF_Font TTF_Font;

namespace fw {

// One TrueType face at one point size, opened through SDL_ttf. Outlined variants (used for texts
// with a border) are separate SDL_ttf handles opened on first use, because switching the outline
// on a shared handle would flush its glyph cache on every draw.
class Font {
public:
    // The Debian package that provides the CJK face the game's texts need.
    static constexpr const char* kCjkFontPackage = "fonts-wqy-microhei";

    // Opens file at ptSize (points = pixels at 72 dpi). Throws std::runtime_error naming the file
    // (and the package to install when the file is missing).
    static std::unique_ptr<Font> Open(const std::filesystem::path& file, int ptSize);
    ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    // Starts SDL_ttf once for the process. Throws std::runtime_error when it cannot start.
    static void EnsureTtf();
    // Where the system keeps the CJK face (fontconfig first, then the package's usual path);
    // nullopt when it is not installed.
    static std::optional<std::filesystem::path> FindSystemCjkFont();

    TTF_Font* Handle() const { return m_Font; }
    // The handle drawing glyph outlines of outlinePx pixels; Handle() when outlinePx <= 0.
    TTF_Font* OutlineHandle(int outlinePx);
    const std::filesystem::path& File() const { return m_File; }
    int PointSize() const { return m_PointSize; }
    // Distinct for every font opened in this process (cache keys; never reused).
    std::uint64_t Id() const { return m_Id; }
    // Recommended distance between baselines, pixels.
    int LineHeight() const;
    // Size of utf8 drawn without wrapping, pixels; each '\n' starts a new line. An outline adds
    // 2 x outlinePx to both sides.
    Vec2 Measure(std::string_view utf8, int outlinePx = 0) const;

private:
    Font(TTF_Font* font, std::filesystem::path file, int ptSize);

    TTF_Font* m_Font = nullptr;
    std::filesystem::path m_File;
    int m_PointSize = 0;
    std::uint64_t m_Id = 0;
    std::map<int, TTF_Font*> m_Outlined;  // outline pixels -> handle
};

}  // namespace fw
