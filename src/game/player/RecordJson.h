#pragma once

#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

namespace tavrik {

// The values a numeric field may hold; a stored value outside is damaged like a value of the
// wrong type. A record lists the ranges of its fields that have one in a static Ranges().
struct RecordRange {
    const char* name;
    double min;
    double max;
};

// The range every count, score and level of the records keeps: never below zero.
inline constexpr double kRecordCountMax = 2147483647.0;

// One stored field of a player record: its JSON member name and the data member it maps to.
template <class T, class V>
struct RecordField {
    const char* name;
    V T::*member;
};

// The JSON form of the player records, driven by each record's static Fields() (a tuple of
// RecordField in stored order, generated from the record's one field list). Records are written
// as one object whose members follow Fields() order, so the stored text reads like the table of
// the record. Reading is forgiving per member: a member that is missing keeps the record's
// value, a member that is not a field is ignored, and a member whose value does not fit its
// field (a text where a count belongs, a count out of range, a negative score) also keeps the
// record's value and is reported by name, so one bad member never costs the player the rest of
// the record.
class RecordJson {
public:
    // The record as an ordered JSON object.
    template <class T>
    static nlohmann::ordered_json Write(const T& record) {
        nlohmann::ordered_json json = nlohmann::ordered_json::object();
        std::apply(
            [&](const auto&... field) {
                ((json[field.name] = WriteValue(record.*field.member)), ...);
            },
            T::Fields());
        return json;
    }

    // Reads the members of `json` into `record`. Each member whose value does not fit its field
    // is left as it was and its path ("userDataList[3].ID") is appended to `damaged`. A `json`
    // that is not an object changes nothing and is reported as `path` (or "(record)").
    template <class T>
    static void Read(const nlohmann::json& json, T& record, std::vector<std::string>& damaged,
                     const std::string& path = {}) {
        if (!json.is_object()) {
            damaged.push_back(path.empty() ? "(record)" : path);
            return;
        }
        std::apply(
            [&](const auto&... field) {
                (ReadMember(json, field.name, RangeOf<T>(field.name), record.*field.member, damaged,
                            path),
                 ...);
            },
            T::Fields());
    }

private:
    template <class V>
    static nlohmann::ordered_json WriteValue(const V& value) {
        if constexpr (IsVector<V>::value) {
            nlohmann::ordered_json array = nlohmann::ordered_json::array();
            for (const auto& element : value) {
                array.push_back(Write(element));
            }
            return array;
        } else if constexpr (std::is_same_v<V, float>) {
            return static_cast<double>(value);
        } else {
            return value;
        }
    }

    // The declared range of the field `name` of T, or null.
    template <class T>
    static const RecordRange* RangeOf(const char* name) {
        if constexpr (requires { T::Ranges(); }) {
            for (const RecordRange& range : T::Ranges()) {
                if (std::string_view(range.name) == name) {
                    return &range;
                }
            }
        }
        return nullptr;
    }

    template <class V>
    static void ReadMember(const nlohmann::json& json, const char* name, const RecordRange* range,
                           V& value, std::vector<std::string>& damaged, const std::string& path) {
        const auto it = json.find(name);
        if (it == json.end()) {
            return;
        }
        const std::string memberPath = path.empty() ? std::string(name) : path + "." + name;
        V read = value;
        bool fits = ReadValue(*it, read, damaged, memberPath);
        if constexpr (std::is_arithmetic_v<V> && !std::is_same_v<V, bool>) {
            fits = fits && (range == nullptr || (static_cast<double>(read) >= range->min &&
                                                 static_cast<double>(read) <= range->max));
        }
        if (fits) {
            value = std::move(read);
        } else {
            damaged.push_back(memberPath);
        }
    }

    // False when the value does not fit (value unchanged). Lists report their own elements.
    template <class V>
    static bool ReadValue(const nlohmann::json& json, V& value, std::vector<std::string>& damaged,
                          const std::string& path) {
        if constexpr (IsVector<V>::value) {
            if (json.is_null()) {
                value.clear();
                return true;
            }
            if (!json.is_array()) {
                return false;
            }
            V elements;
            for (std::size_t i = 0; i < json.size(); ++i) {
                const std::string elementPath = path + "[" + std::to_string(i) + "]";
                if (!json[i].is_object()) {
                    damaged.push_back(elementPath);
                    continue;
                }
                typename V::value_type element{};
                Read(json[i], element, damaged, elementPath);
                elements.push_back(std::move(element));
            }
            value = std::move(elements);
            return true;
        } else if constexpr (std::is_same_v<V, bool>) {
            if (!json.is_boolean()) {
                return false;
            }
            value = json.get<bool>();
            return true;
        } else if constexpr (std::is_same_v<V, std::string>) {
            // A text without a value reads as the empty text, as it is written.
            if (json.is_null()) {
                value.clear();
                return true;
            }
            if (!json.is_string()) {
                return false;
            }
            value = json.get<std::string>();
            return true;
        } else if constexpr (std::is_same_v<V, float>) {
            if (!json.is_number()) {
                return false;
            }
            const double number = json.get<double>();
            if (!std::isfinite(number) || std::fabs(number) > std::numeric_limits<float>::max()) {
                return false;
            }
            value = static_cast<float>(number);
            return true;
        } else {
            static_assert(std::is_integral_v<V>, "unsupported record field type");
            return ReadInteger(json, value);
        }
    }

    // Whole numbers in the field's range; a float with a whole value (5.0) is taken too.
    template <class V>
    static bool ReadInteger(const nlohmann::json& json, V& value) {
        constexpr auto lo = std::numeric_limits<V>::min();
        constexpr auto hi = std::numeric_limits<V>::max();
        if (json.is_number_unsigned()) {
            const auto number = json.get<std::uint64_t>();
            if (number > static_cast<std::uint64_t>(hi)) {
                return false;
            }
            value = static_cast<V>(number);
            return true;
        }
        if (json.is_number_integer()) {
            const auto number = json.get<std::int64_t>();
            if (number < static_cast<std::int64_t>(lo) || number > static_cast<std::int64_t>(hi)) {
                return false;
            }
            value = static_cast<V>(number);
            return true;
        }
        if (json.is_number_float()) {
            const double number = json.get<double>();
            // 2^63 is the first double above the int64 range; the int32 bounds are exact.
            const double upper = static_cast<double>(hi) + 1.0;
            if (!std::isfinite(number) || std::trunc(number) != number ||
                number < static_cast<double>(lo) || number >= upper) {
                return false;
            }
            value = static_cast<V>(number);
            return true;
        }
        return false;
    }

    template <class V>
    struct IsVector : std::false_type {};
    template <class E, class A>
    struct IsVector<std::vector<E, A>> : std::true_type {};
};

}  // namespace tavrik
