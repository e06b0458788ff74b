/*
 * Stores lists of integers and texts as one joined text per preference key and splits them again
 * on reading. Setters join the elements and hand the result to Write(); getters pass the stored
 * text through Split(). The overloads with defaults first ask HasKey() and build a list of the
 * requested size only when the key is absent. Without a preference store, setters return false and
 * getters act as if nothing were stored.
 */
#include "game/player/PlayerPrefsExtension.h"

#include <algorithm>
#include <charconv>

#include "framework/log/Log.h"
#include "framework/settings/PreferenceStore.h"
#include "game/shell/GameEntryBase.h"

namespace tavrik {
namespace {

fw::PreferenceStore* Store() {
    return GameEntryBase::Preferences();
}

bool Write(std::string_view key, const std::string& text) {
    fw::PreferenceStore* store = Store();
    if (store == nullptr) {
        fw::Log::Warning("PlayerPrefsExtension: no preference store; '" + std::string(key) +
                         "' is not stored.");
        return false;
    }
    store->SetString(key, text);
    return true;
}

bool HasKey(std::string_view key) {
    const fw::PreferenceStore* store = Store();
    return store != nullptr && store->HasKey(key);
}

// Cuts at each separator and keeps empty parts: "4||7" gives "4", "" and "7", and "4|" gives "4"
// and "". Empty text gives no parts at all, which lets an empty list read back as empty. The parts
// are views into `text`, so its owner must outlive them.
std::vector<std::string_view> Split(std::string_view text, char separator) {
    std::vector<std::string_view> parts;
    if (text.empty()) {
        return parts;
    }
    std::size_t start = 0;
    while (true) {
        const std::size_t end = text.find(separator, start);
        parts.push_back(text.substr(start, end == std::string_view::npos ? end : end - start));
        if (end == std::string_view::npos) {
            return parts;
        }
        start = end + 1;
    }
}

// A negative size counts as 0; cast directly, it would become a huge unsigned length.
std::size_t SizeOf(int defaultSize) {
    return defaultSize > 0 ? static_cast<std::size_t>(defaultSize) : 0;
}

}  // namespace

bool PlayerPrefsExtension::SetIntArray(std::string_view key,
                                       const std::vector<std::int32_t>& intArray) {
    std::string text;
    for (std::size_t i = 0; i < intArray.size(); ++i) {
        text += (i == 0 ? "" : "|") + std::to_string(intArray[i]);
    }
    // An empty list is still written, as empty text that replaces the earlier value, yet the
    // result is false. So false does not prove that the store is unchanged.
    return Write(key, text) && !intArray.empty();
}

std::vector<std::int32_t> PlayerPrefsExtension::GetIntArray(std::string_view key) {
    std::vector<std::int32_t> result;
    const fw::PreferenceStore* store = Store();
    if (store == nullptr) {
        return result;
    }
    // Kept in a local because the parts from Split() point into it.
    const std::string text = store->GetString(key);
    for (std::string_view part : Split(text, '|')) {
        std::int32_t value = 0;
        const auto [end, error] = std::from_chars(part.data(), part.data() + part.size(), value);
        // The whole part must be a number within 32 bits. "12x" stops early, and "+5" or " 5"
        // fails at once, since from_chars accepts neither a plus sign nor leading spaces.
        if (part.empty() || error != std::errc() || end != part.data() + part.size()) {
            fw::Log::Warning("PlayerPrefsExtension: '" + std::string(part) + "' in '" +
                             std::string(key) + "' is not an integer; it reads as 0.");
            // Needed for a part such as "12x", where 12 has already been parsed. A bad part still
            // takes its place, so "1|x|3" reads as 1, 0, 3 and later elements keep their index.
            value = 0;
        }
        result.push_back(value);
    }
    return result;
}

std::vector<std::int32_t> PlayerPrefsExtension::GetIntArray(std::string_view key,
                                                            std::int32_t defaultValue,
                                                            int defaultSize) {
    // A stored list wins whatever its length; `defaultSize` neither pads nor cuts it.
    if (HasKey(key)) {
        return GetIntArray(key);
    }
    return std::vector<std::int32_t>(SizeOf(defaultSize), defaultValue);
}

std::vector<std::int32_t> PlayerPrefsExtension::GetIntArrayDefaultInts(
    std::string_view key, const std::vector<std::int32_t>& defaultValue, int defaultSize) {
    if (HasKey(key)) {
        return GetIntArray(key);
    }
    std::vector<std::int32_t> result(SizeOf(defaultSize), 0);
    // Copies only as many defaults as fit, and the rest stay 0: defaults 7, 8 give 7, 8, 0 for
    // size 3 and just 7 for size 1.
    std::copy_n(defaultValue.begin(), std::min(result.size(), defaultValue.size()), result.begin());
    return result;
}

bool PlayerPrefsExtension::SetStringArray(std::string_view key, char separator,
                                          const std::vector<std::string>& stringArray) {
    // Unlike SetIntArray, an empty list writes nothing, so the earlier value stays.
    if (stringArray.empty()) {
        return false;
    }
    std::string text;
    for (std::size_t i = 0; i < stringArray.size(); ++i) {
        // The format has no escaping: with ',' as separator, "a,b" would come back as two texts.
        // Returning here, before Write(), leaves the earlier value whole.
        if (stringArray[i].find(separator) != std::string::npos) {
            fw::Log::Warning("PlayerPrefsExtension: a text for '" + std::string(key) +
                             "' holds the separator and would not read back; nothing is "
                             "stored.");
            return false;
        }
        if (i != 0) {
            text += separator;
        }
        text += stringArray[i];
    }
    return Write(key, text);
}

bool PlayerPrefsExtension::SetStringArray(std::string_view key,
                                          const std::vector<std::string>& stringArray) {
    return SetStringArray(key, kDefaultSeparator, stringArray);
}

std::vector<std::string> PlayerPrefsExtension::GetStringArray(std::string_view key,
                                                              char separator) {
    std::vector<std::string> result;
    const fw::PreferenceStore* store = Store();
    if (store == nullptr) {
        return result;
    }
    const std::string text = store->GetString(key);
    for (std::string_view part : Split(text, separator)) {
        // Copies each part into its own string, as the views end with `text`.
        result.emplace_back(part);
    }
    return result;
}

std::vector<std::string> PlayerPrefsExtension::GetStringArray(std::string_view key) {
    return GetStringArray(key, kDefaultSeparator);
}

// The separator must be the one used for storing; with another, the joined text is split in the
// wrong places.
std::vector<std::string> PlayerPrefsExtension::GetStringArray(std::string_view key, char separator,
                                                              const std::string& defaultValue,
                                                              int defaultSize) {
    if (HasKey(key)) {
        return GetStringArray(key, separator);
    }
    return std::vector<std::string>(SizeOf(defaultSize), defaultValue);
}

std::vector<std::string> PlayerPrefsExtension::GetStringArray(std::string_view key,
                                                              const std::string& defaultValue,
                                                              int defaultSize) {
    return GetStringArray(key, kDefaultSeparator, defaultValue, defaultSize);
}

}  // namespace tavrik
