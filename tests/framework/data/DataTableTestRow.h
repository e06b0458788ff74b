#pragma once

#include <any>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "framework/data/DataRowSchema.h"

namespace fwtest {

// A row type with one field of every kind, read through a schema as the game's rows are:
// Id [1], Count int32 [3], Weight float32 [4], Enabled bool [5], Label string [6].
class TestRow {
public:
    std::int32_t Id() const { return m_Id; }
    std::int32_t Count() const { return m_Count; }
    float Weight() const { return m_Weight; }
    bool Enabled() const { return m_Enabled; }
    const std::string& Label() const { return m_Label; }

    bool ParseDataRow(std::string_view line, const std::any&) {
        Schema().ReadText(line, *this);
        return true;
    }
    bool ParseDataRow(std::span<const std::uint8_t> bytes, std::size_t start, std::size_t length,
                      const std::any&) {
        Schema().ReadBinary(bytes.subspan(start, length), *this);
        return true;
    }

    static const fw::DataRowSchema<TestRow>& Schema() {
        static const fw::DataRowSchema<TestRow> schema{
            {"Id", 1, &TestRow::m_Id},         {"Count", 3, &TestRow::m_Count},
            {"Weight", 4, &TestRow::m_Weight}, {"Enabled", 5, &TestRow::m_Enabled},
            {"Label", 6, &TestRow::m_Label},
        };
        return schema;
    }

private:
    std::int32_t m_Id = 0;
    std::int32_t m_Count = 0;
    float m_Weight = 0.f;
    bool m_Enabled = false;
    std::string m_Label;
};

}  // namespace fwtest
