#pragma once

#include <algorithm>
#include <map>
#include <nlohmann/json.hpp>
#include <vector>

namespace tavrik {

// A dictionary whose saved form is two parallel lists, `keys` and `values`, edited by designers
// in layout data. The lists are the source: loading rebuilds the dictionary from them, pairing
// entries up to the shorter list (a later equal key wins); saving writes the lists as they are
// and does not copy the dictionary into them. Use GMSerializableDictionary for a dictionary
// that code changes and saves.
template <class K, class V>
class SerializableDictionary : public std::map<K, V> {
public:
    // Saved keys; entry i pairs with values[i].
    std::vector<K> keys;
    // Saved values.
    std::vector<V> values;

    // Before saving: nothing, the lists are kept as edited.
    void OnBeforeSerialize() {}
    // After loading: the dictionary becomes the pairs of keys and values.
    void OnAfterDeserialize() {
        this->clear();
        const std::size_t count = std::min(keys.size(), values.size());
        for (std::size_t i = 0; i < count; ++i) {
            this->insert_or_assign(keys[i], values[i]);
        }
    }
};

template <class K, class V>
void to_json(nlohmann::json& j, const SerializableDictionary<K, V>& value) {
    j = nlohmann::json{{"keys", value.keys}, {"values", value.values}};
}

template <class K, class V>
void from_json(const nlohmann::json& j, SerializableDictionary<K, V>& value) {
    value.keys = j.at("keys").template get<std::vector<K>>();
    value.values = j.at("values").template get<std::vector<V>>();
    value.OnAfterDeserialize();
}

}  // namespace tavrik
