#pragma once

#include <cstdint>
#include <string>

#include "framework/data/DataRowSchema.h"
#include "game/config/GMDataRow.h"

namespace tavrik {

// A sound effect of the Sound group. Keyed by the sound id.
// Table "SoundInfo".
class GMSoundInfo : public GMDataRow<GMSoundInfo> {
public:
    // Readable label.
    const std::string& Sound() const { return m_Sound; }
    // Sound asset name.
    const std::string& AssetName() const { return m_AssetName; }
    // Volume within the Sound group, 0..1.
    float Volume() const { return m_Volume; }
    // Playback priority (0 highest).
    std::int32_t Priority() const { return m_Priority; }

    // The fields in file order: Id, then Sound, AssetName, Volume, Priority.
    static const fw::DataRowSchema<GMSoundInfo>& Schema();

private:
    std::string m_Sound;
    std::string m_AssetName;
    float m_Volume = 0.f;
    std::int32_t m_Priority = 0;
};

}  // namespace tavrik
