#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>
#include <limits>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace tavrik {

// Base of the records that travel inside the server envelope: request payloads (written as the
// envelope's data) and reply payloads (read from a reply's data). A record is one JSON object
// whose members are its fields by name. Reading fills the fields whose members appear (null
// counts as absent), keeps the others at their defaults and ignores unknown members; a member
// of the wrong type (text where a number belongs, a fraction or an out-of-range number for an
// integer, ...) is an error, so a damaged reply is never half-read as if it were fine. Writing
// emits every field, base-record fields first.
class NetRecord {
public:
    NetRecord() = default;
    NetRecord(const NetRecord&) = default;
    NetRecord(NetRecord&&) = default;
    NetRecord& operator=(const NetRecord&) = default;
    NetRecord& operator=(NetRecord&&) = default;
    virtual ~NetRecord() = default;

    // Every field, in the record's order.
    virtual nlohmann::ordered_json ToJson() const = 0;
    // Reads the members present. Throws std::invalid_argument naming the member whose value has
    // the wrong type, or when json is not an object.
    virtual void FromJson(const nlohmann::json& json) = 0;

    // Reads member `name` of json into field when present and not null.
    template <class T>
    static void Read(const nlohmann::json& json, std::string_view name, T& field) {
        const auto it = json.find(name);
        if (it == json.end() || it->is_null()) {
            return;
        }
        ReadValue(*it, name, field);
    }
    // A field as JSON.
    template <class T>
    static nlohmann::ordered_json Write(const T& field) {
        if constexpr (std::is_base_of_v<NetRecord, T>) {
            return field.ToJson();
        } else if constexpr (IsVector<T>::value) {
            nlohmann::ordered_json array = nlohmann::ordered_json::array();
            for (const auto& element : field) {
                array.push_back(Write(element));
            }
            return array;
        } else if constexpr (std::is_arithmetic_v<T> || std::is_same_v<T, std::string>) {
            return nlohmann::ordered_json(field);
        } else {
            // Records of other layers that bring their own JSON conversion.
            return nlohmann::ordered_json(nlohmann::json(field));
        }
    }
    // Throws std::invalid_argument unless json is an object.
    static void RequireObject(const nlohmann::json& json, std::string_view what);

private:
    template <class T>
    struct IsVector : std::false_type {};
    template <class T, class A>
    struct IsVector<std::vector<T, A>> : std::true_type {};

    [[noreturn]] static void WrongType(std::string_view name, std::string_view type);

    template <class T>
    static void ReadValue(const nlohmann::json& value, std::string_view name, T& field) {
        if constexpr (std::is_same_v<T, bool>) {
            if (!value.is_boolean()) {
                WrongType(name, "boolean");
            }
            field = value.get<bool>();
        } else if constexpr (std::is_integral_v<T>) {
            field = ReadInteger<T>(value, name);
        } else if constexpr (std::is_floating_point_v<T>) {
            if (!value.is_number()) {
                WrongType(name, "number");
            }
            field = static_cast<T>(value.get<double>());
        } else if constexpr (std::is_same_v<T, std::string>) {
            if (!value.is_string()) {
                WrongType(name, "text");
            }
            field = value.get<std::string>();
        } else if constexpr (IsVector<T>::value) {
            if (!value.is_array()) {
                WrongType(name, "list");
            }
            T list;
            list.reserve(value.size());
            for (const auto& element : value) {
                typename T::value_type item{};
                ReadValue(element, name, item);
                list.push_back(std::move(item));
            }
            field = std::move(list);
        } else if constexpr (std::is_base_of_v<NetRecord, T>) {
            if (!value.is_object()) {
                WrongType(name, "object");
            }
            field.FromJson(value);
        } else {
            if (!value.is_object()) {
                WrongType(name, "object");
            }
            try {
                value.get_to(field);
            } catch (const nlohmann::json::exception&) {
                WrongType(name, "record of the expected form");
            }
        }
    }

    template <class T>
    static T ReadInteger(const nlohmann::json& value, std::string_view name) {
        if (value.is_number_unsigned()) {
            const auto u = value.get<std::uint64_t>();
            if (u > static_cast<std::uint64_t>(std::numeric_limits<T>::max())) {
                WrongType(name, "whole number in range");
            }
            return static_cast<T>(u);
        }
        if (value.is_number_integer()) {
            const auto i = value.get<std::int64_t>();
            if (i < static_cast<std::int64_t>(std::numeric_limits<T>::min()) ||
                i > static_cast<std::int64_t>(std::numeric_limits<T>::max())) {
                WrongType(name, "whole number in range");
            }
            return static_cast<T>(i);
        }
        WrongType(name, "whole number");
    }
};

}  // namespace tavrik
