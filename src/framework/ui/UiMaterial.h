#pragma once

#include <string>
#include <string_view>

namespace fw {

// What a material does to the images that use it. The software renderer has no shaders, so
// the effects are the few the UI can draw itself.
enum class UiMaterialEffect {
    None,       // the image's own look
    Greyscale,  // the picture desaturated (the grey look of locked controls)
};

// A named look for images ("GrayImage"). Material files are JSON: {"name": "GrayImage",
// "effect": "greyscale"} ("none" or "greyscale"); a missing name takes the file's stem.
struct UiMaterial {
    std::string name;
    UiMaterialEffect effect = UiMaterialEffect::None;

    // Reads a material file. Throws std::runtime_error naming source and the fault.
    static UiMaterial Parse(std::string_view jsonText, std::string_view source,
                            std::string_view fallbackName = {});
};

}  // namespace fw
