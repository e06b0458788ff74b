/*
 * Opens a TrueType face through SDL_ttf, hands out handles for plain and outlined glyphs, and
 * measures text without drawing it. Open starts the library, checks its input and throws on
 * failure, so a constructed Font holds an open handle. Outlined handles are opened later from the
 * stored path and size, which means the file must stay in place while the Font is in use. The Font
 * owns these handles and closes them together.
 */
#include "framework/render/Font.h"

#include <SDL_ttf.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <stdexcept>
#include <string>

namespace fw {

namespace {

// Counts up from 1, so the 0 that m_Id defaults to is never handed out.
std::uint64_t NextFontId() {
    static std::uint64_t next = 1;
    return next++;
}

}  // namespace

void Font::EnsureTtf() {
    // SDL_ttf counts its users; one start for the whole process is enough and it is never
    // stopped, so fonts may be closed in any order at exit.
    static bool started = false;
    if (started) {
        return;
    }
    if (TTF_Init() != 0) {
        throw std::runtime_error(std::string("Cannot start SDL_ttf: ") + TTF_GetError());
    }
    // Set only after success: a failed start throws above and the next call tries again.
    started = true;
}

std::optional<std::filesystem::path> Font::FindSystemCjkFont() {
    std::error_code ec;
    // The format has no newline, so the output can serve as a path unchanged; the loop joins paths
    // longer than the buffer.
    if (FILE* pipe = popen("fc-match -f '%{file}' 'WenQuanYi Micro Hei' 2>/dev/null", "r")) {
        std::string out;
        std::array<char, 512> buf{};
        while (std::fgets(buf.data(), static_cast<int>(buf.size()), pipe)) {
            out += buf.data();
        }
        pclose(pipe);
        // fc-match always answers with some face; only take it when it is the one asked for.
        if (out.find("wqy-microhei") != std::string::npos &&
            std::filesystem::is_regular_file(out, ec)) {
            return std::filesystem::path(out);
        }
    }
    std::filesystem::path usual = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc";
    if (std::filesystem::is_regular_file(usual, ec)) {
        return usual;
    }
    return std::nullopt;
}

std::unique_ptr<Font> Font::Open(const std::filesystem::path& file, int ptSize) {
    EnsureTtf();
    if (ptSize <= 0) {
        throw std::runtime_error("Font '" + file.string() + "': point size " +
                                 std::to_string(ptSize) + " is not positive.");
    }
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec)) {
        throw std::runtime_error("Font file '" + file.string() +
                                 "' does not exist. Install the Debian package " + kCjkFontPackage +
                                 " (scripts/setup) and rebuild the assets.");
    }
    TTF_Font* f = TTF_OpenFont(file.c_str(), ptSize);
    if (!f) {
        throw std::runtime_error("Font file '" + file.string() +
                                 "' cannot be opened: " + TTF_GetError());
    }
    // The constructor is private, so std::make_unique could not call it.
    return std::unique_ptr<Font>(new Font(f, file, ptSize));
}

Font::Font(TTF_Font* font, std::filesystem::path file, int ptSize)
    : m_Font(font), m_File(std::move(file)), m_PointSize(ptSize), m_Id(NextFontId()) {}

Font::~Font() {
    // m_Font is never in this map, because OutlineHandle returns it before the lookup; no handle
    // is closed twice.
    for (auto& [px, handle] : m_Outlined) {
        TTF_CloseFont(handle);
    }
    TTF_CloseFont(m_Font);
}

// The returned handle stays owned by the Font and is valid only as long as it lives.
TTF_Font* Font::OutlineHandle(int outlinePx) {
    if (outlinePx <= 0) {
        return m_Font;
    }
    auto it = m_Outlined.find(outlinePx);
    if (it != m_Outlined.end()) {
        return it->second;
    }
    TTF_Font* f = TTF_OpenFont(m_File.c_str(), m_PointSize);
    if (!f) {
        throw std::runtime_error("Font file '" + m_File.string() +
                                 "' cannot be opened again for an outline: " + TTF_GetError());
    }
    TTF_SetFontOutline(f, outlinePx);
    m_Outlined.emplace(outlinePx, f);
    return f;
}

int Font::LineHeight() const {
    return TTF_FontLineSkip(m_Font);
}

Vec2 Font::Measure(std::string_view utf8, int outlinePx) const {
    if (utf8.empty()) {
        return {0.f, 0.f};
    }
    int width = 0;
    int lines = 0;
    std::size_t start = 0;
    // With <=, a trailing newline still counts a line: "ab\n" has size 3, so start becomes 3, an
    // empty second line is counted, and start = 4 ends the loop.
    while (start <= utf8.size()) {
        std::size_t end = utf8.find('\n', start);
        if (end == std::string_view::npos) {
            end = utf8.size();
        }
        // SDL_ttf needs a terminated string, which a view into the text does not give.
        std::string line(utf8.substr(start, end - start));
        int w = 0, h = 0;
        // An empty line, or one that cannot be measured, adds height but no width.
        if (!line.empty() && TTF_SizeUTF8(m_Font, line.c_str(), &w, &h) == 0) {
            width = std::max(width, w);
        }
        ++lines;
        start = end + 1;
    }
    // For 3 lines with a line skip of 20, a face height of 18 and an outline of 2, the height is 2
    // * 20 + 18 + 4 = 62.
    int border = 2 * std::max(outlinePx, 0);
    // The last line is as tall as the face, the others one line skip each.
    int height = (lines - 1) * LineHeight() + TTF_FontHeight(m_Font);
    return {static_cast<float>(width + border), static_cast<float>(height + border)};
}

}  // namespace fw
