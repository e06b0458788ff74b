#pragma once

#include <filesystem>
#include <string>

#include <nlohmann/json.hpp>

#include "Synth.h"

namespace assetgen {

// A sound described as JSON (assets/sound/**.json) and rendered by the synthesiser: either a
// list of voices (effects) or a looped piece of music written as note patterns. The format is
// described in docs/assets.md; every mistake is reported with the recipe's file name and the
// place in it.
class SoundRecipe {
public:
    // Reads and renders file. Throws std::runtime_error naming the file and the bad field.
    static SampleBuffer RenderFile(const std::filesystem::path& file, bool& loop);

    // Renders an already parsed recipe; source names it in messages.
    static SampleBuffer Render(const nlohmann::json& recipe, const std::string& source, bool& loop);
};

}  // namespace assetgen
