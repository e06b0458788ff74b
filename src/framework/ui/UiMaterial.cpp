/*
 * Turns the JSON text of a material into a named image effect. Parsing is strict: a field that is
 * unknown or holds the wrong type stops the read with an error carrying the source, so a spelling
 * mistake is not silently ignored.
 */
#include "framework/ui/UiMaterial.h"

#include <nlohmann/json.hpp>

#include <stdexcept>

namespace fw {

UiMaterial UiMaterial::Parse(std::string_view jsonText, std::string_view source,
                             std::string_view fallbackName) {
    // With exceptions turned off, malformed text yields a discarded value, which is not an object
    // and so fails the check below along with arrays and plain numbers.
    const nlohmann::json json = nlohmann::json::parse(jsonText, nullptr, false);
    const std::string where = "Material '" + std::string(source) + "'";
    if (!json.is_object()) {
        throw std::runtime_error(where + " is not a JSON object.");
    }
    UiMaterial m;
    // Set before the loop so that a "name" field can replace it. An explicit empty name also
    // replaces it and is then rejected at the end.
    m.name = std::string(fallbackName);
    for (const auto& [key, value] : json.items()) {
        if (key == "name" && value.is_string()) {
            m.name = value.get<std::string>();
        } else if (key == "effect" && value.is_string()) {
            const std::string effect = value.get<std::string>();
            if (effect == "none") {
                m.effect = UiMaterialEffect::None;
            } else if (effect == "greyscale" || effect == "grayscale") {
                m.effect = UiMaterialEffect::Greyscale;
            } else {
                throw std::runtime_error(where + ": unknown effect '" + effect +
                                         "' (expected \"none\" or \"greyscale\").");
            }
        } else {
            throw std::runtime_error(where + ": unexpected field '" + key + "'.");
        }
    }
    if (m.name.empty()) {
        throw std::runtime_error(where + " has no name.");
    }
    return m;
}

}  // namespace fw
