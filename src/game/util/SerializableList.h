#pragma once

#include <algorithm>
#include <cstddef>
#include <nlohmann/json.hpp>
#include <span>
#include <stdexcept>
#include <vector>

namespace tavrik {

// A list that layout data can hold as one field: every list operation is forwarded to `list`,
// which is what gets written ({"list": [...]}). Index errors throw std::out_of_range.
template <class T>
class SerializableList {
public:
    // The wrapped elements; this is the serialised field.
    std::vector<T> list;

    T& operator[](std::size_t index) { return list.at(index); }
    const T& operator[](std::size_t index) const { return list.at(index); }
    // Number of elements.
    std::size_t Count() const { return list.size(); }
    void Add(const T& item) { list.push_back(item); }
    void Add(T&& item) { list.push_back(std::move(item)); }
    void Clear() { list.clear(); }
    bool Contains(const T& item) const {
        return std::find(list.begin(), list.end(), item) != list.end();
    }
    // Index of the first element equal to item, or -1.
    std::ptrdiff_t IndexOf(const T& item) const {
        const auto it = std::find(list.begin(), list.end(), item);
        return it == list.end() ? -1 : it - list.begin();
    }
    // Copies every element into array from arrayIndex on; throws std::out_of_range when it does
    // not fit.
    void CopyTo(std::span<T> array, std::size_t arrayIndex) const {
        if (arrayIndex > array.size() || array.size() - arrayIndex < list.size()) {
            throw std::out_of_range("SerializableList::CopyTo: the target is too small");
        }
        std::copy(list.begin(), list.end(),
                  array.begin() + static_cast<std::ptrdiff_t>(arrayIndex));
    }
    // Removes the first element equal to item; false when there is none.
    bool Remove(const T& item) {
        const auto it = std::find(list.begin(), list.end(), item);
        if (it == list.end()) {
            return false;
        }
        list.erase(it);
        return true;
    }
    void RemoveAt(std::size_t index) {
        if (index >= list.size()) {
            throw std::out_of_range("SerializableList::RemoveAt: index out of range");
        }
        list.erase(list.begin() + static_cast<std::ptrdiff_t>(index));
    }
    // Inserts item before index (index == Count() appends).
    void Insert(std::size_t index, const T& item) {
        if (index > list.size()) {
            throw std::out_of_range("SerializableList::Insert: index out of range");
        }
        list.insert(list.begin() + static_cast<std::ptrdiff_t>(index), item);
    }

    auto begin() { return list.begin(); }
    auto end() { return list.end(); }
    auto begin() const { return list.begin(); }
    auto end() const { return list.end(); }

    bool operator==(const SerializableList&) const = default;
};

template <class T>
void to_json(nlohmann::json& j, const SerializableList<T>& value) {
    j = nlohmann::json{{"list", value.list}};
}

template <class T>
void from_json(const nlohmann::json& j, SerializableList<T>& value) {
    value.list = j.at("list").template get<std::vector<T>>();
}

}  // namespace tavrik
