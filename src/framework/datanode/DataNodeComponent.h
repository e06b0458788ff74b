#pragma once

#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <variant>

#include "framework/core/Vector.h"

namespace fw {

// Shared named values (bool, int, float, 3-vector, string) that parts of the game read and write
// instead of holding references to each other. Keys are paths like "CanMove" or "UI/Score".
class DataNodeComponent {
public:
    using Value = std::variant<bool, int, float, Vec3, std::string>;

    void SetBool(std::string_view key, bool v) { Set(key, v); }
    void SetInt(std::string_view key, int v) { Set(key, v); }
    void SetFloat(std::string_view key, float v) { Set(key, v); }
    void SetVector3(std::string_view key, Vec3 v) { Set(key, v); }
    void SetString(std::string_view key, std::string v) { Set(key, std::move(v)); }

    // Typed reads. A missing key yields the fallback; a key holding another type is an error
    // naming the key (a programming fault, not a data fault).
    bool GetBool(std::string_view key, bool fallback = false) const {
        return Get<bool>(key, fallback);
    }
    int GetInt(std::string_view key, int fallback = 0) const { return Get<int>(key, fallback); }
    float GetFloat(std::string_view key, float fallback = 0.f) const {
        return Get<float>(key, fallback);
    }
    Vec3 GetVector3(std::string_view key, Vec3 fallback = {}) const {
        return Get<Vec3>(key, fallback);
    }
    std::string GetString(std::string_view key, const std::string& fallback = {}) const {
        return Get<std::string>(key, fallback);
    }

    bool Has(std::string_view key) const { return m_Values.find(key) != m_Values.end(); }
    void Remove(std::string_view key) {
        if (auto it = m_Values.find(key); it != m_Values.end()) {
            m_Values.erase(it);
        }
    }
    void Clear() { m_Values.clear(); }

private:
    // Keys are hashed as string views, so reads and writes of an existing key by a literal
    // build no string (the game reads several every frame).
    struct KeyHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view key) const noexcept {
            return std::hash<std::string_view>{}(key);
        }
    };

    void Set(std::string_view key, Value v) {
        if (auto it = m_Values.find(key); it != m_Values.end()) {
            it->second = std::move(v);
        } else {
            m_Values.emplace(std::string(key), std::move(v));
        }
    }
    template <typename T>
    T Get(std::string_view key, const T& fallback) const {
        auto it = m_Values.find(key);
        if (it == m_Values.end()) {
            return fallback;
        }
        if (const T* v = std::get_if<T>(&it->second)) {
            return *v;
        }
        std::string message = "Data node '";
        message.append(key).append("' holds a value of another type.");
        throw std::logic_error(message);
    }

    std::unordered_map<std::string, Value, KeyHash, std::equal_to<>> m_Values;
};

}  // namespace fw
