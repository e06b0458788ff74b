#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace fw {
class Node;
}

namespace tavrik {

// Dictionary texts of the garden's screens. Every sentence the garden, its reward box and its
// guide show is a dictionary entry asked for by key, in the current language.
class GardenText {
public:
    // The text of key with "{0}", "{1}"... filled from args; the key itself (so the fault shows
    // on screen) when there is no localisation component.
    static std::string Get(std::string_view key, const std::vector<std::string>& args = {});
    // Whether the current language (or its fallback) has a text for key.
    static bool Has(std::string_view key);
    // Gives every text label below root whose key "<prefix>.<label name>" is in the dictionary
    // that text, so the layout's own words are only a stand-in.
    static void LocalizeLabels(fw::Node& root, std::string_view prefix);
};

}  // namespace tavrik
