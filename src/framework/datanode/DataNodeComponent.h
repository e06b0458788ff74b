#pragma once

#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>

#include "framework/core/Vector.h"

namespace fw {

// Shared named values (bool, int, float, 3-vector, string) that parts of the game read and write
// instead of holding references to each other. Keys are paths like "CanMove" or "UI/Score".
class DataNodeComponent {
public:
    using Value = std::variant<bool, int, float, Vec3, std::string>;

    void SetBool(const std::string& key, bool v) { m_Values[key] = v; }
    void SetInt(const std::string& key, int v) { m_Values[key] = v; }
    void SetFloat(const std::string& key, float v) { m_Values[key] = v; }
    void SetVector3(const std::string& key, Vec3 v) { m_Values[key] = v; }
    void SetString(const std::string& key, std::string v) { m_Values[key] = std::move(v); }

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
    void Remove(const std::string& key) { m_Values.erase(key); }
    void Clear() { m_Values.clear(); }

private:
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

    // Transparent: reads by a key literal build no string.
    std::map<std::string, Value, std::less<>> m_Values;
};

}  // namespace fw
