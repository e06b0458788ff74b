#pragma once

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <string_view>

namespace tavrik {

// JSON helpers shared by the client's server layer and the game server: reading texts that come
// from the network without trusting them, and writing text values into hand-built envelopes.
class NetJson {
public:
    // Nesting depth allowed in a text from the network. The protocol's replies nest four deep;
    // the limit only keeps a hostile text from costing stack or time.
    static constexpr int kMaxDepth = 64;

    // The parsed text, or nothing when it is not one JSON value or nests deeper than maxDepth.
    // Never throws.
    static std::optional<nlohmann::json> Parse(std::string_view text, int maxDepth = kMaxDepth);
    // Whether no array or object in the text nests deeper than maxDepth (strings are skipped;
    // the text need not be valid JSON).
    static bool DepthWithin(std::string_view text, int maxDepth);
    // value as a JSON string literal, quotes included: '"', '\' and control characters escaped,
    // ill-formed UTF-8 replaced by U+FFFD, everything else (including non-ASCII) as it is. An
    // ordinary value comes out as itself between quotes.
    static std::string Quote(std::string_view value);
    // A member's value as text: a string as it is, an integer in decimal, anything else
    // nothing. Reply keys are read this way.
    static std::optional<std::string> AsText(const nlohmann::json& value);
};

}  // namespace tavrik
