#pragma once

#include <cstdint>
#include <string>

#include "framework/data/DataRowSchema.h"
#include "game/config/GMDataRow.h"

namespace tavrik {

// An interface sound of the UISound group. Keyed by the sound id.
// Table "UISoundInfo".
class GMUISoundInfo : public GMDataRow<GMUISoundInfo> {
public:
    // Readable label.
    const std::string& Sound() const { return m_Sound; }
    // Sound asset name.
    const std::string& AssetName() const { return m_AssetName; }
    // Playback priority (0 highest).
    std::int32_t Priority() const { return m_Priority; }
    // Volume within the UISound group, 0..1.
    float Volume() const { return m_Volume; }

    // The fields in file order: Id, then Sound, AssetName, Priority, Volume.
    static const fw::DataRowSchema<GMUISoundInfo>& Schema();

private:
    std::string m_Sound;
    std::string m_AssetName;
    std::int32_t m_Priority = 0;
    float m_Volume = 0.f;
};

}  // namespace tavrik
