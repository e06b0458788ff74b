#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <string_view>

namespace tavrik {

// The switches the server hands out for "findCondition": condition id -> value. The client
// reads 1 (debug log), 3 (debug cheats) and 5 (skip advertisements); 1 means on.
//
// File form: one JSON object whose keys are decimal ids and whose values are whole numbers,
// both within int32: {"1": 1, "3": 0, "5": 0}.
class ServerConditions {
public:
    using Map = std::map<std::int32_t, std::int32_t>;

    // Reads a conditions file. Throws std::runtime_error naming the file (and the key, when one
    // entry is at fault) when it cannot be read or is not of the form above.
    static Map Load(const std::filesystem::path& file);
    // The same for a text; sourceName names it in messages.
    static Map Parse(std::string_view text, std::string_view sourceName);
};

}  // namespace tavrik
