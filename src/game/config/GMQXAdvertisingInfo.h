#pragma once

#include <cstdint>
#include <string>

#include "framework/data/DataRowSchema.h"
#include "game/config/GMDataRow.h"

namespace tavrik {

// An ad description for the publisher's ad statistics, keyed by the ad id.
// Table "QXAdvertisingInfo".
class GMQXAdvertisingInfo : public GMDataRow<GMQXAdvertisingInfo> {
public:
    // Ad kind.
    const std::string& AdType() const { return m_AdType; }
    // Where the ad is asked for.
    const std::string& AdPosition() const { return m_AdPosition; }
    // Kind of that place.
    const std::string& AdPositionType() const { return m_AdPositionType; }

    // The fields in file order: Id, then AdType, AdPosition, AdPositionType.
    static const fw::DataRowSchema<GMQXAdvertisingInfo>& Schema();

private:
    std::string m_AdType;
    std::string m_AdPosition;
    std::string m_AdPositionType;
};

}  // namespace tavrik
