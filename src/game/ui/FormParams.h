#pragma once

#include <nlohmann/json.hpp>

#include <set>
#include <string>
#include <string_view>

#include "framework/core/Vector.h"
#include "framework/render/Color.h"

namespace tavrik {

// A form's parameters as its layout gives them ("logic": {"type": "HintForm", ...}). Each read
// marks its key; CheckAllUsed then rejects the keys nobody read, so a misspelt parameter is an
// error instead of a silent default. Bad values throw std::invalid_argument naming the key.
class FormParams {
public:
    explicit FormParams(const nlohmann::json& params);

    bool Has(std::string_view key) const;
    // The raw value, or null when absent.
    const nlohmann::json* Get(std::string_view key);
    float Float(std::string_view key, float fallback);
    int Int(std::string_view key, int fallback);
    bool Bool(std::string_view key, bool fallback);
    std::string String(std::string_view key, std::string fallback);
    fw::Vec2 Vec2(std::string_view key, fw::Vec2 fallback);
    fw::Color Color(std::string_view key, fw::Color fallback);

    // Throws std::invalid_argument "form 'X': unknown parameter 'y'" for an unread key.
    void CheckAllUsed(std::string_view formName) const;

private:
    const nlohmann::json& m_Params;
    std::set<std::string, std::less<>> m_Used{"type"};
};

}  // namespace tavrik
