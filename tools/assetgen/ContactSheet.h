#pragma once

#include <filesystem>

#include "SpriteManifest.h"

namespace assetgen {

// The review picture of the generated art (build/<preset>/assets_preview.png): three mock-ups
// (a board in play, a dialog, the garden) composed from the real sprites at their intended
// proportions, then every sprite of the manifest and the number sprites on a checkerboard,
// each with its name. It is for people judging the art; the game never reads it.
class ContactSheet {
public:
    // root is the runtime asset tree (the one holding GameMain/). Throws std::runtime_error
    // when a listed sprite cannot be read.
    static void Write(const SpriteManifest& manifest, const std::filesystem::path& root,
                      const std::filesystem::path& font, const std::filesystem::path& out);
};

}  // namespace assetgen
