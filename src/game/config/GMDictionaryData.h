#pragma once

#include <nlohmann/json_fwd.hpp>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace tavrik {

// One key/value pair of the dictionary store; the server's "findDictionaryApi" reply is a list
// of the same records. Stored by field name: {"mKey": "...", "mValue": "..."}.
struct GMDictionary {
    std::string mKey;    // "" until set
    std::string mValue;  // "" until set

    const std::string& Key() const { return mKey; }
    void SetKey(std::string key) { mKey = std::move(key); }
    const std::string& Value() const { return mValue; }
    void SetValue(std::string value) { mValue = std::move(value); }
};

// Writes {"mKey", "mValue"}.
void to_json(nlohmann::json& json, const GMDictionary& entry);
// Reads the two members; a missing member keeps "", other members are ignored.
void from_json(const nlohmann::json& json, GMDictionary& entry);

// The dictionary store: small persistent values by text key ("ShowInterstitial" = milliseconds
// of the last full-screen video, "DayTime" = the day the daily rules last ran), kept as one JSON
// object {"mList": [{"mKey", "mValue"}, ...]} under the settings key "GMDictionaryData", in
// insertion order.
//
// Every change is written to the settings store at once, and so is every read of a missing key:
// the typed getters add the key with the caller's default before returning it, so after the
// first read the stored value and every later default agree. Values are texts: whole numbers in
// plain decimal, floats in invariant form ("2.5"), bools as "1"/"0", lists joined with ",".
//
// Instance() loads the store from the settings store in the registry (GameEntryBase::Setting())
// on first use and saves it back straight away, so the key exists from the first run on; each
// save goes to the settings store the registry holds at that moment. Reset() drops the instance
// (tests). A damaged stored text is kept under a side key before anything is saved over it.
// Main thread only.
class GMDictionaryData {
public:
    // The settings key the store lives under.
    static constexpr const char* SaveDataKey = "GMDictionaryData";

    // The process-wide store, loaded on first use. Throws std::logic_error when no settings
    // store is registered yet.
    static GMDictionaryData& Instance();
    // Forgets the instance; the next Instance() loads again from the settings store.
    static void Reset();

    GMDictionaryData(const GMDictionaryData&) = delete;
    GMDictionaryData& operator=(const GMDictionaryData&) = delete;

    // The entry for key, or null. Valid until the entry is removed (CleanAllData, Reset).
    const GMDictionary* GetDictionary(std::string_view key) const;
    // The value of key; a missing key is first added with value and saved.
    std::string GetValue(std::string_view key, std::string_view value);
    // Sets key to value (adding it when missing) and saves.
    void SetValue(std::string_view key, std::string_view value);
    // The same for a C string (so a literal does not pick the bool overload).
    void SetValue(std::string_view key, const char* value) {
        SetValue(key, std::string_view(value));
    }

    // GetValue(key, decimal text of value) read as an int32. The typed getters throw
    // std::invalid_argument naming key and text when the stored text is not of their type.
    std::int32_t GetInt(std::string_view key, std::int32_t value);
    // GetValue(key, "1" or "0") read as an int32, then > 0.
    bool GetBool(std::string_view key, bool value);
    // GetValue(key, invariant text of value) read as a float.
    float GetFloat(std::string_view key, float value);
    // GetValue(key, decimal text of value) read as an int64.
    std::int64_t GetLong(std::string_view key, std::int64_t value);

    // Stores value, or with isAdd value + GetInt(key, 0); throws std::overflow_error (nothing
    // stored) when the sum leaves the int32 range.
    void SetValue(std::string_view key, std::int32_t value, bool isAdd = false);
    // Stores the invariant text of value ("2.5", whatever the machine's locale).
    void SetValue(std::string_view key, float value);
    // Stores the decimal text of value.
    void SetValue(std::string_view key, std::int64_t value);
    // Stores "1" or "0".
    void SetValue(std::string_view key, bool value);
    // Stores the texts joined with ",".
    void SetList(std::string_view key, const std::vector<std::string>& list);

    // Appends data (and saves when isSave); throws std::invalid_argument when its key is already
    // present, leaving the store unchanged.
    void AddData(const GMDictionary& data, bool isSave);
    // Removes every entry and saves.
    void CleanAllData();
    // Writes the store under "GMDictionaryData". Without a registered settings store the change
    // stays in memory only, and a warning says so.
    void SaveData() const;

    // The entries in insertion order.
    std::size_t Count() const { return mList.size(); }
    const GMDictionary& At(std::size_t index) const { return *mList.at(index); }

private:
    GMDictionaryData() = default;

    // Reads the stored object and rebuilds mDictionary. A stored text that cannot be read in full
    // is copied to a side key "GMDictionaryData.corrupt.{time}" first (with a warning naming it),
    // and the entries that could be read are used.
    void Load();
    GMDictionary* Find(std::string_view key);

    // Entries own their records so pointers handed out by GetDictionary stay put as mList grows.
    std::vector<std::unique_ptr<GMDictionary>> mList;
    std::unordered_map<std::string, GMDictionary*> mDictionary;

    static inline GMDictionaryData* s_Instance = nullptr;
};

}  // namespace tavrik
