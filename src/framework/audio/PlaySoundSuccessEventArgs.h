#pragma once

#include <any>
#include <string>

#include "framework/event/GameEventArgs.h"

namespace fw {

// Fired (queued) when a requested sound has started playing.
class PlaySoundSuccessEventArgs : public GameEvent<PlaySoundSuccessEventArgs> {
public:
    PlaySoundSuccessEventArgs(int serialId, std::string assetName, std::string groupName,
                              float duration, std::any userData)
        : m_SerialId(serialId),
          m_SoundAssetName(std::move(assetName)),
          m_SoundGroupName(std::move(groupName)),
          m_Duration(duration),
          m_UserData(std::move(userData)) {}

    int SerialId() const { return m_SerialId; }
    const std::string& SoundAssetName() const { return m_SoundAssetName; }
    const std::string& SoundGroupName() const { return m_SoundGroupName; }
    // Seconds of real time from the request to the start.
    float Duration() const { return m_Duration; }
    const std::any& UserData() const { return m_UserData; }

private:
    int m_SerialId;
    std::string m_SoundAssetName;
    std::string m_SoundGroupName;
    float m_Duration;
    std::any m_UserData;
};

}  // namespace fw
