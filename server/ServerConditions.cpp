/*
 * Turns a JSON text of ids and values into the map a server is set up with. Load reads the whole
 * file and passes it to Parse, which checks every entry before storing it; the first bad key or
 * value throws, so a caller never gets a partial map.
 */
#include "server/ServerConditions.h"

#include <charconv>
#include <fstream>
#include <limits>
#include <sstream>
#include <stdexcept>
#include <string>

#include "game/net/NetJson.h"

namespace tavrik {

ServerConditions::Map ServerConditions::Load(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        throw std::runtime_error("Cannot read the conditions file '" + file.string() + "'.");
    }
    std::ostringstream text;
    text << in.rdbuf();
    return Parse(text.str(), file.string());
}

ServerConditions::Map ServerConditions::Parse(std::string_view text, std::string_view sourceName) {
    const std::string source(sourceName);
    const auto json = NetJson::Parse(text);
    if (!json || !json->is_object()) {
        throw std::runtime_error("The conditions file '" + source +
                                 "' is not a JSON object of id -> value.");
    }
    Map conditions;
    for (const auto& [key, value] : json->items()) {
        std::int32_t id = 0;
        const auto [ptr, ec] = std::from_chars(key.data(), key.data() + key.size(), id);
        // from_chars stops at the first character it cannot use, so the ptr test refuses trailing
        // text: "12a" gives 12 with ptr at the 'a'. A key beyond int32 sets ec; "-3" passes, "+3"
        // does not.
        if (key.empty() || ec != std::errc{} || ptr != key.data() + key.size()) {
            throw std::runtime_error("The conditions file '" + source + "' has the key '" + key +
                                     "', which is not a whole number (int32).");
        }
        std::int64_t number = 0;
        bool fits = false;
        // Compared as unsigned before any signed conversion, which could turn a huge value
        // negative: 2147483647 fits, 2147483648 does not.
        if (value.is_number_unsigned()) {
            const auto u = value.get<std::uint64_t>();
            fits = u <= static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max());
            number = fits ? static_cast<std::int64_t>(u) : 0;
        } else if (value.is_number_integer()) {
            number = value.get<std::int64_t>();
            fits = number >= std::numeric_limits<std::int32_t>::min() &&
                   number <= std::numeric_limits<std::int32_t>::max();
        }
        // Fractions, strings, booleans and null reach here with fits still false; even 1.0 is
        // refused.
        if (!fits) {
            throw std::runtime_error("The conditions file '" + source + "': the value of '" + key +
                                     "' is not a whole number (int32).");
        }
        conditions[id] = static_cast<std::int32_t>(number);
    }
    return conditions;
}

}  // namespace tavrik
