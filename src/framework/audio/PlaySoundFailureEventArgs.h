#pragma once

#include <any>
#include <string>

#include "framework/event/GameEventArgs.h"

namespace fw {

// Why a requested sound did not play.
enum class PlaySoundErrorCode {
    SoundGroupNotExist,       // no group of that name
    SoundGroupHasNoAgent,     // no mixer channel was free
    LoadAssetFailure,         // the file is missing or cannot be decoded
    IgnoredDueToLowPriority,  // the group was full of voices it keeps
    IgnoredDueToRepeatGap,    // the same asset started in this group too recently
};

// Fired (queued) when a requested sound will not play.
class PlaySoundFailureEventArgs : public GameEvent<PlaySoundFailureEventArgs> {
public:
    PlaySoundFailureEventArgs(int serialId, std::string assetName, std::string groupName,
                              PlaySoundErrorCode errorCode, std::string errorMessage,
                              std::any userData)
        : m_SerialId(serialId),
          m_SoundAssetName(std::move(assetName)),
          m_SoundGroupName(std::move(groupName)),
          m_ErrorCode(errorCode),
          m_ErrorMessage(std::move(errorMessage)),
          m_UserData(std::move(userData)) {}

    int SerialId() const { return m_SerialId; }
    const std::string& SoundAssetName() const { return m_SoundAssetName; }
    const std::string& SoundGroupName() const { return m_SoundGroupName; }
    PlaySoundErrorCode ErrorCode() const { return m_ErrorCode; }
    const std::string& ErrorMessage() const { return m_ErrorMessage; }
    const std::any& UserData() const { return m_UserData; }

private:
    int m_SerialId;
    std::string m_SoundAssetName;
    std::string m_SoundGroupName;
    PlaySoundErrorCode m_ErrorCode;
    std::string m_ErrorMessage;
    std::any m_UserData;
};

}  // namespace fw
