#pragma once

#include <algorithm>
#include <map>
#include <nlohmann/json.hpp>
#include <vector>

namespace tavrik {

// A dictionary saved as two parallel lists `mKeys` and `mValues`. Unlike
// SerializableDictionary the dictionary is the source: saving copies every pair into the lists in
// the dictionary's (key) order, loading rebuilds the dictionary from them, a later equal key
// overwriting an earlier one and unpaired entries of the longer list ignored.
template <class K, class V>
class GMSerializableDictionary : public std::map<K, V> {
public:
    // Saved keys; entry i pairs with mValues[i].
    std::vector<K> mKeys;
    // Saved values.
    std::vector<V> mValues;

    // Before saving: the lists become the dictionary's pairs.
    void OnBeforeSerialize() {
        mKeys.clear();
        mValues.clear();
        for (const auto& [key, value] : *this) {
            mKeys.push_back(key);
            mValues.push_back(value);
        }
    }
    // After loading: the dictionary becomes the pairs of mKeys and mValues.
    void OnAfterDeserialize() {
        this->clear();
        const std::size_t count = std::min(mKeys.size(), mValues.size());
        for (std::size_t i = 0; i < count; ++i) {
            this->insert_or_assign(mKeys[i], mValues[i]);
        }
    }
};

template <class K, class V>
void to_json(nlohmann::json& j, const GMSerializableDictionary<K, V>& value) {
    // Same lists OnBeforeSerialize would write, built without touching the saved object.
    GMSerializableDictionary<K, V> copy;
    static_cast<std::map<K, V>&>(copy) = value;
    copy.OnBeforeSerialize();
    j = nlohmann::json{{"mKeys", copy.mKeys}, {"mValues", copy.mValues}};
}

template <class K, class V>
void from_json(const nlohmann::json& j, GMSerializableDictionary<K, V>& value) {
    value.mKeys = j.at("mKeys").template get<std::vector<K>>();
    value.mValues = j.at("mValues").template get<std::vector<V>>();
    value.OnAfterDeserialize();
}

}  // namespace tavrik
