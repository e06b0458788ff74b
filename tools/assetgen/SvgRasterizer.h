#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "Image.h"

namespace assetgen {

// Turns SVG text into a picture of an exact size through SDL_image (whose SVG support is
// nanosvg: paths, basic shapes, gradients, opacity; no filters, text, masks or clip paths).
// Pictures are drawn at a multiple of the target size and averaged down, which gives smoother
// edges than nanosvg's own anti-aliasing.
class SvgRasterizer {
public:
    using Vars = std::map<std::string, std::string>;

    // Replaces every "{{name}}" in text by vars[name]. Throws std::runtime_error naming source
    // and the placeholder when a name has no value, so a typo never yields a silent black shape.
    static std::string ApplyVars(std::string_view text, const Vars& vars, std::string_view source);

    // Replaces every <include href="FILE" x="" y="" width="" height=""/> element by the drawing
    // of FILE (relative to artRoot, placeholders filled from vars, its own includes expanded)
    // scaled into that rectangle. Gradient ids of each inclusion are renamed so that copies do
    // not collide. Appends every file read to deps. Throws std::runtime_error naming source on
    // a bad element, a missing file or includes nested deeper than 8.
    static std::string ExpandIncludes(const std::string& svg, const std::filesystem::path& artRoot,
                                      const Vars& vars, std::string_view source,
                                      std::vector<std::filesystem::path>& deps);

    // Size of the drawing from the root element's viewBox (or width and height), user units.
    // Throws std::runtime_error when neither is present.
    static void DrawingSize(const std::string& svg, double& width, double& height);

    // Draws svg at width x height pixels, drawn supersample times larger and averaged down.
    // The drawing's aspect ratio must match the target's (within 1%). Throws
    // std::runtime_error with SDL_image's message when the text cannot be parsed.
    static Image Rasterize(const std::string& svg, int width, int height, int supersample = 2);
};

}  // namespace assetgen
