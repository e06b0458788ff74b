/*
 * Reads typed values from a form's JSON object and records which keys were asked for. The typed
 * readers go through Get, which marks the key; an absent key yields the fallback, while a present
 * one of the wrong type throws instead of falling back. CheckAllUsed compares the marks with the
 * object's keys, so it has to run after the last read. The object is held by reference and must
 * outlive the reader.
 */
#include "game/ui/FormParams.h"

#include <stdexcept>

#include "framework/core/ComponentFactory.h"

namespace tavrik {

namespace {

[[noreturn]] void Bad(std::string_view key, const std::string& what, const nlohmann::json& v) {
    throw std::invalid_argument("parameter '" + std::string(key) + "': expected " + what +
                                ", got " + v.dump());
}

}  // namespace

FormParams::FormParams(const nlohmann::json& params) : m_Params(params) {
    if (!m_Params.is_object()) {
        throw std::invalid_argument("form parameters must be an object");
    }
}

// Leaves the key unmarked: a parameter only tested with Has still counts as unknown in
// CheckAllUsed.
bool FormParams::Has(std::string_view key) const {
    return m_Params.contains(std::string(key));
}

const nlohmann::json* FormParams::Get(std::string_view key) {
    const std::string k(key);
    m_Used.insert(k);
    auto it = m_Params.find(k);
    return it == m_Params.end() ? nullptr : &*it;
}

float FormParams::Float(std::string_view key, float fallback) {
    const nlohmann::json* v = Get(key);
    if (!v) {
        return fallback;
    }
    // Whole numbers count too: 5 reads as 5.0.
    if (!v->is_number()) {
        Bad(key, "a number", *v);
    }
    return v->get<float>();
}

int FormParams::Int(std::string_view key, int fallback) {
    const nlohmann::json* v = Get(key);
    if (!v) {
        return fallback;
    }
    // Goes by the JSON type, not the value: 3 passes, 3.0 throws.
    if (!v->is_number_integer()) {
        Bad(key, "a whole number", *v);
    }
    return v->get<int>();
}

bool FormParams::Bool(std::string_view key, bool fallback) {
    const nlohmann::json* v = Get(key);
    if (!v) {
        return fallback;
    }
    if (!v->is_boolean()) {
        Bad(key, "true or false", *v);
    }
    return v->get<bool>();
}

std::string FormParams::String(std::string_view key, std::string fallback) {
    const nlohmann::json* v = Get(key);
    if (!v) {
        return fallback;
    }
    if (!v->is_string()) {
        Bad(key, "a text", *v);
    }
    return v->get<std::string>();
}

fw::Vec2 FormParams::Vec2(std::string_view key, fw::Vec2 fallback) {
    const nlohmann::json* v = Get(key);
    if (!v) {
        return fallback;
    }
    try {
        return fw::ReadVec2(*v, true);
    } catch (const std::exception&) {
        // Replaces the reader's own exception with one that names the key; Bad never returns, so
        // no value has to be returned after it.
        Bad(key, "[x, y]", *v);
    }
}

fw::Color FormParams::Color(std::string_view key, fw::Color fallback) {
    const nlohmann::json* v = Get(key);
    if (!v) {
        return fallback;
    }
    if (!v->is_string()) {
        Bad(key, "a colour \"#RRGGBB\"", *v);
    }
    return fw::Color::FromHex(v->get<std::string>());
}

void FormParams::CheckAllUsed(std::string_view formName) const {
    for (const auto& [key, value] : m_Params.items()) {
        if (m_Used.find(key) == m_Used.end()) {
            throw std::invalid_argument("form '" + std::string(formName) +
                                        "': unknown parameter '" + key + "'");
        }
    }
}

}  // namespace tavrik
