/*
 * Prepares SVG text and draws it to pixels. ApplyVars fills placeholders, ExpandIncludes pastes
 * other drawings in as scaled groups, and Rasterize renders the result through SDL_image.
 * Rasterize does neither of the first two steps itself, and ExpandIncludes fills placeholders only
 * in the files it reads, so the caller has to run ApplyVars on the top-level text first.
 * DrawingSize serves both later stages: it gives the scale of an included drawing and the aspect
 * ratio checked before rendering.
 */
#include "SvgRasterizer.h"

#include <SDL.h>
#include <SDL_image.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <regex>
#include <sstream>
#include <stdexcept>

namespace assetgen {

// Copies the text between placeholders and the values in one pass. Inserted values are not scanned
// again, so a "{{" inside a value stays as it is. Names are matched exactly, spaces included: "{{
// fill }}" looks up " fill ".
std::string SvgRasterizer::ApplyVars(std::string_view text, const Vars& vars,
                                     std::string_view source) {
    std::string out;
    out.reserve(text.size());
    size_t pos = 0;
    while (pos < text.size()) {
        size_t open = text.find("{{", pos);
        if (open == std::string_view::npos) {
            out.append(text.substr(pos));
            break;
        }
        size_t close = text.find("}}", open + 2);
        if (close == std::string_view::npos) {
            throw std::runtime_error(std::string(source) + ": unterminated '{{' placeholder");
        }
        out.append(text.substr(pos, open - pos));
        std::string name(text.substr(open + 2, close - open - 2));
        auto it = vars.find(name);
        if (it == vars.end()) {
            throw std::runtime_error(std::string(source) + ": no value for placeholder '{{" + name +
                                     "}}' (give it as " + name + "=... in the manifest)");
        }
        out.append(it->second);
        pos = close + 2;
    }
    return out;
}

namespace {

// Returns the double-quoted value of one attribute, or an empty string both when it is absent and
// when it is empty. Requiring the start or whitespace before the name keeps "x" from matching
// inside "rx". The name goes into the pattern unescaped, so it must hold no regex characters.
std::string Attribute(const std::string& attrs, const std::string& name) {
    std::smatch m;
    if (std::regex_search(attrs, m, std::regex("(^|\\s)" + name + "\\s*=\\s*\"([^\"]*)\""))) {
        return m[2].str();
    }
    return {};
}

// Copies svg through, replacing each include with a <g> built from the file it names, and recurses
// into that file first. deps and counter are shared by the whole recursion: deps gathers the files
// of all levels, with a repeat for each repeated inclusion, and counter keeps the id prefixes
// distinct.
std::string Expand(const std::string& svg, const std::filesystem::path& artRoot,
                   const SvgRasterizer::Vars& vars, std::string_view source,
                   std::vector<std::filesystem::path>& deps, int depth, int& counter) {
    static const std::regex include("<include\\s+([^>]*?)/>");
    std::string out;
    auto begin = std::sregex_iterator(svg.begin(), svg.end(), include);
    size_t last = 0;
    for (auto it = begin; it != std::sregex_iterator(); ++it) {
        const std::smatch& m = *it;
        // Copies the text between the previous include and this one; last then moves past this
        // element. The text after the final include is added behind the loop.
        out.append(svg, last, static_cast<size_t>(m.position()) - last);
        last = static_cast<size_t>(m.position() + m.length());
        const std::string attrs = m[1].str();
        const std::string href = Attribute(attrs, "href");
        const std::string w = Attribute(attrs, "width"), h = Attribute(attrs, "height");
        if (href.empty() || w.empty() || h.empty()) {
            throw std::runtime_error(std::string(source) +
                                     ": <include> needs href, width and height: " + m.str());
        }
        // The top-level text has depth 0, so files may nest eight levels below it. This also ends
        // the recursion when a file includes itself, directly or through others.
        if (depth >= 8) {
            throw std::runtime_error(std::string(source) + ": includes nested too deeply at " +
                                     href);
        }
        const std::filesystem::path file = artRoot / href;
        std::ifstream in(file, std::ios::binary);
        if (!in) {
            throw std::runtime_error(std::string(source) + ": cannot open included '" +
                                     file.string() + "'");
        }
        deps.push_back(file);
        std::ostringstream text;
        text << in.rdbuf();
        // Placeholders are filled before nested includes are expanded, so they may also stand in
        // the attributes of an <include>.
        std::string inner = SvgRasterizer::ApplyVars(text.str(), vars, file.string());
        inner = Expand(inner, artRoot, vars, file.string(), deps, depth + 1, counter);
        double vw = 0, vh = 0;
        SvgRasterizer::DrawingSize(inner, vw, vh);
        // Takes what lies between the root's opening tag and the last </svg>. DrawingSize has
        // thrown by now if there is no root tag, so the inner find starts at a real position.
        const size_t open = inner.find('>', inner.find("<svg"));
        const size_t close = inner.rfind("</svg>");
        if (open == std::string::npos || close == std::string::npos || close < open) {
            throw std::runtime_error(file.string() + ": not a complete <svg> document");
        }
        std::string body = inner.substr(open + 1, close - open - 1);
        // Each copy gets its own gradient ids.
        const std::string prefix = "inc" + std::to_string(++counter) + "_";
        // Ids and the url(#...) references to them get the same prefix, so they still match.
        // Nested files were renamed during their own expansion, so prefixes stack: "g" becomes
        // "inc1_g" there and "inc2_inc1_g" in the file around it.
        body = std::regex_replace(body, std::regex("id=\"([^\"]+)\""), "id=\"" + prefix + "$1\"");
        body = std::regex_replace(body, std::regex("url\\(#([^)]+)\\)"), "url(#" + prefix + "$1)");
        const std::string x = Attribute(attrs, "x"), y = Attribute(attrs, "y");
        const std::string opacity = Attribute(attrs, "opacity");
        const std::string rotate = Attribute(attrs, "rotate");
        // Target size over the drawing's own size: a drawing 100 units wide placed at width 50
        // gets a scale of 0.5.
        const double sx = std::strtod(w.c_str(), nullptr) / vw;
        const double sy = std::strtod(h.c_str(), nullptr) / vh;
        std::ostringstream g;
        // SVG applies a transform list from right to left: the drawing is scaled, then rotated,
        // then moved. The rotation centre is therefore in placed units, 20 10 for a rectangle of
        // 40 by 20, and putting the scale first in the list would shift it.
        g << "<g transform=\"translate(" << (x.empty() ? "0" : x) << " " << (y.empty() ? "0" : y)
          << ")";
        if (!rotate.empty()) {
            // Rotation about the centre of the placed rectangle, degrees clockwise.
            g << " rotate(" << rotate << " " << std::strtod(w.c_str(), nullptr) / 2 << " "
              << std::strtod(h.c_str(), nullptr) / 2 << ")";
        }
        g << " scale(" << sx << " " << sy << ")\"";
        if (!opacity.empty()) {
            g << " opacity=\"" << opacity << "\"";
        }
        g << ">" << body << "</g>";
        out += g.str();
    }
    out.append(svg, last, std::string::npos);
    return out;
}

}  // namespace

std::string SvgRasterizer::ExpandIncludes(const std::string& svg,
                                          const std::filesystem::path& artRoot, const Vars& vars,
                                          std::string_view source,
                                          std::vector<std::filesystem::path>& deps) {
    int counter = 0;
    return Expand(svg, artRoot, vars, source, deps, 0, counter);
}

// The viewBox wins over width and height, because it defines the units the shapes are drawn in.
// Only the root's opening tag is searched, so sizes on inner shapes don't count.
void SvgRasterizer::DrawingSize(const std::string& svg, double& width, double& height) {
    std::smatch root;
    if (!std::regex_search(svg, root, std::regex("<svg[^>]*>"))) {
        throw std::runtime_error("no <svg> element");
    }
    const std::string tag = root.str();
    std::smatch m;
    static const std::regex viewBox(
        "viewBox\\s*=\\s*\"\\s*([-0-9.]+)[\\s,]+([-0-9.]+)[\\s,]+([0-9.]+)[\\s,]+([0-9.]+)\\s*\"");
    if (std::regex_search(tag, m, viewBox)) {
        width = std::strtod(m[3].str().c_str(), nullptr);
        height = std::strtod(m[4].str().c_str(), nullptr);
        return;
    }
    std::smatch w, h;
    // The whitespace before the name keeps "stroke-width" from matching. Reading stops after the
    // digits, so "64px" gives 64.
    if (std::regex_search(tag, w, std::regex("\\swidth\\s*=\\s*\"([0-9.]+)")) &&
        std::regex_search(tag, h, std::regex("\\sheight\\s*=\\s*\"([0-9.]+)"))) {
        width = std::strtod(w[1].str().c_str(), nullptr);
        height = std::strtod(h[1].str().c_str(), nullptr);
        return;
    }
    throw std::runtime_error("the <svg> element has neither viewBox nor width and height");
}

Image SvgRasterizer::Rasterize(const std::string& svg, int width, int height, int supersample) {
    if (width <= 0 || height <= 0) {
        throw std::runtime_error("target size must be positive");
    }
    double dw = 0, dh = 0;
    DrawingSize(svg, dw, dh);
    // The tolerance is 1% of the target's ratio. A 100x50 drawing has ratio 2; a 200x100 target
    // passes, while 200x102 has ratio 1.961 and is refused, being off by 0.039 against an allowed
    // 0.0196.
    if (dw <= 0 || dh <= 0 ||
        std::abs(dw / dh - static_cast<double>(width) / height) > 0.01 * width / height) {
        std::ostringstream msg;
        msg << "drawing is " << dw << "x" << dh << " but the target is " << width << "x" << height
            << "; the aspect ratios must match";
        throw std::runtime_error(msg.str());
    }
    supersample = std::max(1, supersample);
    // SDL reads straight from svg's memory without copying it, so the string has to stay alive
    // until loading is done.
    SDL_RWops* rw = SDL_RWFromConstMem(svg.data(), static_cast<int>(svg.size()));
    if (!rw) {
        throw std::runtime_error(std::string("cannot read SVG text: ") + SDL_GetError());
    }
    SDL_Surface* loaded = IMG_LoadSizedSVG_RW(rw, width * supersample, height * supersample);
    // The loader leaves the stream open, so it is closed here, before the result is tested, to
    // cover success and failure alike.
    SDL_RWclose(rw);
    if (!loaded) {
        throw std::runtime_error(std::string("SDL_image cannot draw the SVG: ") + IMG_GetError());
    }
    // RGBA32 means the bytes R, G, B, A in memory on any byte order, which lets rows be copied as
    // they are.
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    if (!rgba) {
        throw std::runtime_error(std::string("cannot convert the drawing: ") + SDL_GetError());
    }
    Image big(width * supersample, height * supersample);
    SDL_LockSurface(rgba);
    // The smaller of both sizes bounds the copy, so a surface that is not exactly the requested
    // size is neither read nor written past its end.
    const int rows = std::min(rgba->h, big.Height());
    const int cols = std::min(rgba->w, big.Width());
    for (int y = 0; y < rows; ++y) {
        // Rows are stepped by pitch because a surface may pad them beyond width times 4 bytes.
        const auto* row = static_cast<const std::uint8_t*>(rgba->pixels) + y * rgba->pitch;
        std::copy(row, row + cols * 4, big.At(0, y));
    }
    SDL_UnlockSurface(rgba);
    SDL_FreeSurface(rgba);
    return big.Downsample(supersample);
}

}  // namespace assetgen
