/*
 * Gives a row class its parsing, writing and JSON conversion from one field list, without virtual
 * calls to reach the fields. The derived class passes itself as TRow; Self() casts to it, and the
 * schema's member pointers then read or write its members directly. Each way of filling a row ends
 * with GeneratePropertyArray(), after the fields have their new values.
 */
#pragma once

#include <any>
#include <cstddef>
#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>

#include "framework/data/DataRowSchema.h"
#include "framework/data/DataTableError.h"
#include "game/config/GMModelBase.h"

namespace tavrik {

// The shared body of the 27 row types: both parsers, the binary and text writers and the JSON
// conversion, all driven by TRow::Schema(), the one list of TRow's fields in file order.
template <typename TRow>
class GMDataRow : public GMModelBase {
public:
    bool ParseDataRow(std::string_view dataRowString, const std::any&) override {
        TRow::Schema().ReadText(dataRowString, Self());
        GeneratePropertyArray();
        return true;
    }

    bool ParseDataRow(std::span<const std::uint8_t> dataRowBytes, std::size_t startIndex,
                      std::size_t length, const std::any&) override {
        // Subtracting after the first test avoids the wrap that startIndex + length could have.
        // With 10 bytes and startIndex 8, a length of 2 passes and 3 throws.
        if (startIndex > dataRowBytes.size() || length > dataRowBytes.size() - startIndex) {
            throw fw::DataTableError("the row record (" + std::to_string(length) + " bytes at " +
                                     std::to_string(startIndex) + ") lies outside the data");
        }
        TRow::Schema().ReadBinary(dataRowBytes.subspan(startIndex, length), Self());
        GeneratePropertyArray();
        return true;
    }

    // The row's binary record bytes (without the length in front).
    std::vector<std::uint8_t> WriteBinary() const { return TRow::Schema().WriteBinary(Self()); }
    // The row as one line of the text form.
    std::string WriteText() const { return TRow::Schema().WriteText(Self()); }

    nlohmann::ordered_json ToJson() const override {
        nlohmann::ordered_json json;
        json["ErrorCode"] = m_ErrorCode;
        for (const auto& field : TRow::Schema().Fields()) {
            // The visit recovers the member pointer's exact type, so numbers, booleans and texts
            // keep their own JSON kind.
            std::visit([&](auto member) { json[std::string(field.Name())] = Self().*member; },
                       field.GetMember());
        }
        return json;
    }

    void FromJson(const nlohmann::json& json) override {
        GMModelBase::FromJson(json);
        for (const auto& field : TRow::Schema().Fields()) {
            const auto it = json.find(std::string(field.Name()));
            // An absent field keeps its current value; a null one is present and fails the type
            // test below.
            if (it == json.end()) {
                continue;
            }
            std::visit(
                [&](auto member) {
                    using V = std::remove_reference_t<decltype(Self().*member)>;
                    // A float field also takes a whole number such as 2, but an integer field
                    // refuses 2.0.
                    const bool fits = std::is_same_v<V, std::string> ? it->is_string()
                                      : std::is_same_v<V, bool>      ? it->is_boolean()
                                      : std::is_same_v<V, float>     ? it->is_number()
                                                                     : it->is_number_integer();
                    if (!fits) {
                        throw std::invalid_argument("JSON field '" + std::string(field.Name()) +
                                                    "' does not hold a " +
                                                    fw::DataFieldTypeName(field.Type()) + ".");
                    }
                    Self().*member = it->template get<V>();
                },
                field.GetMember());
        }
        GeneratePropertyArray();
    }

protected:
    GMDataRow() = default;

private:
    // The cast is unchecked: it holds only while TRow derives from GMDataRow<TRow>.
    TRow& Self() { return static_cast<TRow&>(*this); }
    const TRow& Self() const { return static_cast<const TRow&>(*this); }
};

}  // namespace tavrik
