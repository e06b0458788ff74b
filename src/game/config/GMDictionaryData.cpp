/*
 * Keeps small named values as texts in memory and mirrors them to the settings store as one JSON
 * object. Instance() loads that object once; getters and setters then work on the memory copy, and
 * a change rewrites the whole object through SaveData(). mList owns the entries and fixes their
 * order, while mDictionary points into it for lookup, so both must change together. The typed
 * getters and setters are thin layers that turn values into text and back around GetValue and the
 * text SetValue.
 */
#include "game/config/GMDictionaryData.h"

#include <nlohmann/json.hpp>

#include <charconv>
#include <limits>
#include <optional>
#include <stdexcept>
#include <system_error>

#include "framework/log/Log.h"
#include "framework/settings/SettingComponent.h"
#include "game/shell/GameEntryBase.h"
#include "game/util/StringUtils.h"

namespace tavrik {

// The JSON library finds this by argument type; SaveData relies on it when it pushes an entry into
// the list.
void to_json(nlohmann::json& json, const GMDictionary& entry) {
    json = nlohmann::json{{"mKey", entry.mKey}, {"mValue", entry.mValue}};
}

// value() falls back only for an absent member and throws for one of another type, null included.
// Load therefore reads through ReadEntry, which tolerates such entries.
void from_json(const nlohmann::json& json, GMDictionary& entry) {
    entry.mKey = json.value("mKey", std::string());
    entry.mValue = json.value("mValue", std::string());
}

namespace {

// to_chars ignores the locale and gives a float the shortest text that reads back as the same
// value, so 2.5 becomes "2.5". The 32 bytes cover the longest int64, 20 characters with its sign.
template <class T>
std::string DecimalText(T value) {
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

// The stored text as a T, or std::invalid_argument naming the key, the text and the type.
template <class T>
T ParseStored(std::string_view key, const std::string& text, const char* typeName) {
    // Whatever the parser throws is replaced, because its error cannot name the key.
    try {
        return StringUtils::ParseValue<T>(text);
    } catch (const std::exception&) {
        throw std::invalid_argument("GMDictionaryData: the value '" + text + "' of key '" +
                                    std::string(key) + "' is not " + typeName);
    }
}

// One stored entry; nothing when it is not an object or a member holds something other than
// text (a missing or null member reads as "").
std::optional<GMDictionary> ReadEntry(const nlohmann::json& json) {
    if (!json.is_object()) {
        return std::nullopt;
    }
    GMDictionary entry;
    // The pairs hold pointers into entry, so writing through field fills the entry itself.
    for (auto [name, field] :
         {std::pair{"mKey", &entry.mKey}, std::pair{"mValue", &entry.mValue}}) {
        const auto it = json.find(name);
        if (it == json.end() || it->is_null()) {
            continue;
        }
        if (!it->is_string()) {
            return std::nullopt;
        }
        *field = it->get<std::string>();
    }
    return entry;
}

}  // namespace

GMDictionaryData& GMDictionaryData::Instance() {
    if (s_Instance == nullptr) {
        // Checked first because Load() uses the settings store without testing it for null.
        if (GameEntryBase::Setting() == nullptr) {
            throw std::logic_error(
                "GMDictionaryData: no settings store is registered (GameEntryBase::Setting())");
        }
        auto* created = new GMDictionaryData();
        created->Load();
        // Set only after loading. Load() has by now put a damaged text aside, so the save that
        // follows may overwrite the key.
        s_Instance = created;
        // Written back at once, so the key exists from the first run on.
        s_Instance->SaveData();
    }
    return *s_Instance;
}

// References from Instance() and pointers from GetDictionary end here. Nothing is saved, so
// entries added with isSave false since the last save are lost.
void GMDictionaryData::Reset() {
    GMDictionaryData* old = s_Instance;
    s_Instance = nullptr;
    delete old;
}

void GMDictionaryData::Load() {
    mList.clear();
    mDictionary.clear();
    const std::optional<std::string> stored = GameEntryBase::Setting()->GetObjectJson(SaveDataKey);
    if (!stored) {
        return;
    }
    std::vector<GMDictionary> entries;
    std::string problem;
    // With exceptions turned off, malformed text comes back as a discarded value and is handled
    // like the other kinds of damage.
    const nlohmann::json json = nlohmann::json::parse(*stored, nullptr, false);
    if (json.is_discarded()) {
        problem = "it is not JSON";
    } else if (!json.is_object()) {
        // An object whose mList is absent or null counts as an empty store, not as damage.
        problem = "it is not a JSON object";
    } else if (const auto list = json.find("mList"); list != json.end() && !list->is_null()) {
        if (!list->is_array()) {
            problem = "its mList is not a list";
        } else {
            // One bad entry does not cost the others: of three entries with one unreadable, two
            // are kept and the problem text reports 1.
            int unreadable = 0;
            for (const nlohmann::json& element : *list) {
                if (std::optional<GMDictionary> entry = ReadEntry(element)) {
                    entries.push_back(std::move(*entry));
                } else {
                    ++unreadable;
                }
            }
            if (unreadable > 0) {
                problem = std::to_string(unreadable) + " of its entries cannot be read";
            }
        }
    }
    if (!problem.empty()) {
        // "DayTime" and "ShowInterstitial" live here: keep the text for a later look rather than
        // let the save below write over the only copy.
        const std::string sideKey = GameEntryBase::Setting()->KeepAside(SaveDataKey);
        fw::Log::Warning(std::string("The stored '") + SaveDataKey + "' cannot be fully read (" +
                         problem + "); it is kept under '" + sideKey +
                         "' and the readable entries are used.");
    }
    for (GMDictionary& entry : entries) {
        if (mDictionary.contains(entry.mKey)) {
            // The map can hold one entry per key; the first one read wins, and the list keeps
            // only what the map holds so both agree from now on.
            fw::Log::Warning(std::string("The stored '") + SaveDataKey + "' repeats the key '" +
                             entry.mKey + "'; the later entry is dropped.");
            continue;
        }
        mList.push_back(std::make_unique<GMDictionary>(std::move(entry)));
        // The key is read from the stored record because entry has just been moved from. The
        // record sits on the heap, so this pointer survives later growth of mList.
        mDictionary.emplace(mList.back()->mKey, mList.back().get());
    }
}

GMDictionary* GMDictionaryData::Find(std::string_view key) {
    // The map is keyed by std::string and has no lookup by view, hence the temporary copy.
    const auto it = mDictionary.find(std::string(key));
    return it == mDictionary.end() ? nullptr : it->second;
}

const GMDictionary* GMDictionaryData::GetDictionary(std::string_view key) const {
    const auto it = mDictionary.find(std::string(key));
    return it == mDictionary.end() ? nullptr : it->second;
}

// A read can therefore write: on a miss the default is stored and saved before it is returned.
std::string GMDictionaryData::GetValue(std::string_view key, std::string_view value) {
    if (const GMDictionary* entry = Find(key)) {
        return entry->mValue;
    }
    AddData(GMDictionary{std::string(key), std::string(value)}, true);
    return std::string(value);
}

void GMDictionaryData::SetValue(std::string_view key, std::string_view value) {
    GMDictionary* entry = Find(key);
    if (entry == nullptr) {
        AddData(GMDictionary{std::string(key), std::string(value)}, true);
        return;
    }
    // Changed in place, so the entry keeps its position in the list and pointers to it stay valid.
    entry->mValue = std::string(value);
    SaveData();
}

// The default takes the same route through text as a stored value: on a missing key, a default of
// 5 is saved as "5" and parsed back to 5.
std::int32_t GMDictionaryData::GetInt(std::string_view key, std::int32_t value) {
    return ParseStored<std::int32_t>(key, GetValue(key, DecimalText(value)), "an int32");
}

// Any positive number counts as true: "2" gives true, "0" and "-1" give false, and "true" throws.
bool GMDictionaryData::GetBool(std::string_view key, bool value) {
    return ParseStored<std::int32_t>(key, GetValue(key, value ? "1" : "0"), "an int32") > 0;
}

float GMDictionaryData::GetFloat(std::string_view key, float value) {
    return ParseStored<float>(key, GetValue(key, DecimalText(value)), "a float");
}

std::int64_t GMDictionaryData::GetLong(std::string_view key, std::int64_t value) {
    return ParseStored<std::int64_t>(key, GetValue(key, DecimalText(value)), "an int64");
}

void GMDictionaryData::SetValue(std::string_view key, std::int32_t value, bool isAdd) {
    // Summed in 64 bits so the range test sees the real result: 2147483647 stored plus 1 gives
    // 2147483648, which throws before anything is written.
    std::int64_t result = value;
    if (isAdd) {
        // A missing key is first saved as "0" by this read, then saved again with the sum. Without
        // isAdd the old text is never parsed, so a plain set also replaces text that is not a
        // number.
        result += GetInt(key, 0);
        if (result < std::numeric_limits<std::int32_t>::min() ||
            result > std::numeric_limits<std::int32_t>::max()) {
            throw std::overflow_error("GMDictionaryData: adding " + DecimalText(value) +
                                      " to key '" + std::string(key) + "' leaves the int32 range");
        }
    }
    SetValue(key, std::string_view(DecimalText(result)));
}

void GMDictionaryData::SetValue(std::string_view key, float value) {
    // The view refers to a temporary string that lives until the call returns; the text overload
    // makes its own copy.
    SetValue(key, std::string_view(DecimalText(value)));
}

void GMDictionaryData::SetValue(std::string_view key, std::int64_t value) {
    SetValue(key, std::string_view(DecimalText(value)));
}

void GMDictionaryData::SetValue(std::string_view key, bool value) {
    SetValue(key, std::string_view(value ? "1" : "0"));
}

// The list {"a", "b"} is stored as "a,b"; an empty list still creates the key, with an empty text.
void GMDictionaryData::SetList(std::string_view key, const std::vector<std::string>& list) {
    std::string joined;
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (i > 0) {
            joined += ',';
        }
        joined += list[i];
    }
    SetValue(key, std::string_view(joined));
}

void GMDictionaryData::AddData(const GMDictionary& data, bool isSave) {
    // Tested before either container changes, so a refused key leaves both as they were. GetValue
    // and SetValue call this only after a failed lookup.
    if (mDictionary.contains(data.mKey)) {
        throw std::invalid_argument("GMDictionaryData: the key '" + data.mKey +
                                    "' is already present");
    }
    mList.push_back(std::make_unique<GMDictionary>(data));
    mDictionary.emplace(data.mKey, mList.back().get());
    // Without isSave the entry waits in memory until the next save, which writes the whole list.
    if (isSave) {
        SaveData();
    }
}

void GMDictionaryData::CleanAllData() {
    // The map goes first because its pointers refer to records that mList is about to free.
    mDictionary.clear();
    mList.clear();
    SaveData();
}

void GMDictionaryData::SaveData() const {
    // Fetched on each save rather than remembered, so a store registered later receives the full
    // list at the next change.
    fw::SettingComponent* setting = GameEntryBase::Setting();
    if (setting == nullptr) {
        fw::Log::Warning(std::string("No settings store is registered; '") + SaveDataKey +
                         "' is kept in memory only.");
        return;
    }
    nlohmann::json list = nlohmann::json::array();
    for (const auto& entry : mList) {
        list.push_back(*entry);
    }
    // Texts that are not UTF-8 cannot go into JSON; replace them rather than lose the store.
    const std::string json = nlohmann::json{{"mList", std::move(list)}}.dump(
        -1, ' ', false, nlohmann::json::error_handler_t::replace);
    setting->SetObjectJson(SaveDataKey, json);
}

}  // namespace tavrik
