#pragma once

#include <nlohmann/json.hpp>

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "game/player/DataManager.h"
#include "game/player/IData.h"
#include "game/player/RecordJson.h"

namespace tavrik {

namespace detail {
// The preference text under `key`, or empty (also without a preference store).
std::string ReadDataText(std::string_view key);
// Stores `text` under `key` in the preference store (a warning without one).
void WriteDataText(std::string_view key, const std::string& text);
// Copies the unreadable text under `key` to "{key}.corrupt.{time}" and warns.
void KeepDataTextAside(std::string_view key, std::string_view reason);
// The object as JSON text (invalid UTF-8 replaced, so writing never fails).
std::string DumpDataJson(const nlohmann::ordered_json& json);
}  // namespace detail

// A self-saving record kept in the device's preference store as field-based JSON (the same form
// as the player records). T derives from Data<T>, lists its stored fields with the record macros
// (a static Fields()) and names its preference key with name(). The single instance is read on
// first use and registered with DataManager, whose background flush saves it. An unreadable
// stored text is kept under a side key and a fresh T is used, as for the player records.
template <class T>
class Data : public IData {
public:
    // The single T: on first use a new T, filled from the JSON text under its name() when that
    // text is not empty, and registered with DataManager.
    static T& Instance() {
        if (!m_Instance) {
            auto created = std::make_unique<T>();
            const std::string key = created->name();
            const std::string text = detail::ReadDataText(key);
            if (!text.empty()) {
                const nlohmann::json json = nlohmann::json::parse(text, nullptr, false);
                if (json.is_object()) {
                    std::vector<std::string> damaged;
                    RecordJson::Read(json, *created, damaged);
                    if (!damaged.empty()) {
                        detail::KeepDataTextAside(key, "unreadable members");
                    }
                } else {
                    detail::KeepDataTextAside(key, "not a JSON object");
                }
            }
            m_Instance = std::move(created);
            DataManager::Instance().Register(m_Instance.get());
        }
        return *m_Instance;
    }

    // Whether the instance has been made.
    static bool HasInstance() { return m_Instance != nullptr; }

    // Unregisters and forgets the instance; the next Instance() reads it again.
    static void Reset() {
        if (m_Instance) {
            DataManager::Instance().Unregister(m_Instance.get());
            m_Instance.reset();
        }
    }

    // Stores this object as JSON text under name().
    void Save() override {
        detail::WriteDataText(name(), detail::DumpDataJson(RecordJson::Write(Self())));
    }

    // The preference key under which T is stored.
    virtual std::string name() const = 0;

protected:
    Data() = default;

private:
    const T& Self() const { return static_cast<const T&>(*this); }

    static inline std::unique_ptr<T> m_Instance;
};

}  // namespace tavrik
