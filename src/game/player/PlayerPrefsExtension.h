#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tavrik {

// Integer and text arrays kept in the device's preference store (the registry's
// PreferenceStore) as one delimited text: integers joined by "|" ("3|0|12"), texts joined by a
// separator character, "\n" unless another is given. An empty array is the empty text. Without
// a preference store every read gives the defaults and every write fails (false, a warning).
class PlayerPrefsExtension {
public:
    // Line feed: the separator of text arrays unless another is given.
    static constexpr char kDefaultSeparator = '\n';

    // Stores the array as "a|b|c" and returns true; an empty array stores the empty text and
    // returns false.
    static bool SetIntArray(std::string_view key, const std::vector<std::int32_t>& intArray);
    // The stored text split at "|"; an absent key or the empty text gives an empty array. A part
    // that is not a 32-bit decimal integer reads as 0 (a warning names it), so the other
    // elements keep their positions.
    static std::vector<std::int32_t> GetIntArray(std::string_view key);
    // GetIntArray(key) when the key exists, else defaultSize copies of defaultValue.
    static std::vector<std::int32_t> GetIntArray(std::string_view key, std::int32_t defaultValue,
                                                 int defaultSize);
    // GetIntArray(key) when the key exists, else the first defaultSize elements of defaultValue
    // (padded with 0 when defaultValue is shorter).
    static std::vector<std::int32_t> GetIntArrayDefaultInts(
        std::string_view key, const std::vector<std::int32_t>& defaultValue, int defaultSize);

    // Stores the texts joined by `separator` and returns true. An empty array stores nothing and
    // returns false; so does an array with a text that holds the separator (a warning says so),
    // since it would read back as different texts.
    static bool SetStringArray(std::string_view key, char separator,
                               const std::vector<std::string>& stringArray);
    static bool SetStringArray(std::string_view key, const std::vector<std::string>& stringArray);
    // The stored text split at `separator`; an absent key or the empty text gives an empty
    // array.
    static std::vector<std::string> GetStringArray(std::string_view key, char separator);
    static std::vector<std::string> GetStringArray(std::string_view key);
    // With the key: GetStringArray(key, separator). Without: defaultSize copies of defaultValue.
    static std::vector<std::string> GetStringArray(std::string_view key, char separator,
                                                   const std::string& defaultValue,
                                                   int defaultSize);
    static std::vector<std::string> GetStringArray(std::string_view key,
                                                   const std::string& defaultValue,
                                                   int defaultSize);
};

}  // namespace tavrik
