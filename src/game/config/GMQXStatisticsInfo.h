#pragma once

#include <cstdint>
#include <string>

#include "framework/data/DataRowSchema.h"
#include "game/config/GMDataRow.h"

namespace tavrik {

// How a numbered statistics event is sent: its key and parameter formats ({0} is filled with the
// event's first or second value).
// Table "QXStatisticsInfo".
class GMQXStatisticsInfo : public GMDataRow<GMQXStatisticsInfo> {
public:
    // Numbered event id.
    std::int32_t EventId() const { return m_EventId; }
    // Variant index of the event.
    std::int32_t Idx() const { return m_Idx; }
    // Key (or label) format.
    const std::string& Key() const { return m_Key; }
    // Parameter format; empty: the key is sent as a label.
    const std::string& Parameter() const { return m_Parameter; }

    // The fields in file order: Id, then EventId, Idx, Key, Parameter.
    static const fw::DataRowSchema<GMQXStatisticsInfo>& Schema();

private:
    std::int32_t m_EventId = 0;
    std::int32_t m_Idx = 0;
    std::string m_Key;
    std::string m_Parameter;
};

}  // namespace tavrik
