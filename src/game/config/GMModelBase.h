#pragma once

#include <nlohmann/json.hpp>

#include <any>
#include <cstddef>
#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>

namespace tavrik {

// The base of every data table row and of the server request record. It carries the id (the
// first field of every row) and the error code (used only by the request record), the two row
// parsers the table facility calls, and JSON conversion by field name.
class GMModelBase {
public:
    virtual ~GMModelBase() = default;

    // Set only on the request record; rows leave it 0.
    std::int32_t ErrorCode() const { return m_ErrorCode; }
    void SetErrorCode(std::int32_t errorCode) { m_ErrorCode = errorCode; }
    // The row's id, read from its first field.
    std::int32_t Id() const { return m_Id; }

    // Fills the row from one text line. True when the row was read; a malformed row throws
    // fw::DataTableError with the reason. The base has no fields and reads nothing (false).
    virtual bool ParseDataRow(std::string_view dataRowString, const std::any& userData);
    // Fills the row from the `length` bytes at `startIndex` of `dataRowBytes` (one binary row
    // record, after its length). Same results as the text form.
    virtual bool ParseDataRow(std::span<const std::uint8_t> dataRowBytes, std::size_t startIndex,
                              std::size_t length, const std::any& userData);
    // Builds derived lookup data after parsing; only GMSkillInfo has any.
    virtual void GeneratePropertyArray() {}

    // The serialisable fields by name. The base writes "ErrorCode" and "Id".
    virtual nlohmann::ordered_json ToJson() const;
    // Reads the fields present in `json` by name; missing ones keep their values. Throws
    // std::invalid_argument naming the field whose value has the wrong type.
    virtual void FromJson(const nlohmann::json& json);

    // The row as JSON text.
    std::string Serialization() const { return ToJson().dump(); }
    // A new T read from JSON text. Throws std::invalid_argument when the text is not a JSON
    // object or a field has the wrong type.
    template <typename T>
    static T Deserialization(std::string_view text) {
        const nlohmann::json json = nlohmann::json::parse(text, nullptr, false);
        if (!json.is_object()) {
            throw std::invalid_argument("Deserialization: the text is not a JSON object.");
        }
        T model;
        model.FromJson(json);
        return model;
    }

protected:
    GMModelBase() = default;
    GMModelBase(const GMModelBase&) = default;
    GMModelBase& operator=(const GMModelBase&) = default;
    GMModelBase(GMModelBase&&) = default;
    GMModelBase& operator=(GMModelBase&&) = default;

    std::int32_t m_Id = 0;
    std::int32_t m_ErrorCode = 0;
};

}  // namespace tavrik
