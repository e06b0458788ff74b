/*
 * Carries a closed form's serial id, names and user data to event listeners. The names are the
 * event's own strings, so they stay readable however late the queued event is handled.
 */
#pragma once

#include <any>
#include <string>

#include "framework/event/GameEventArgs.h"

namespace fw {

// Fired (queued) when an open form has closed (after its OnClose).
class CloseUIFormCompleteEventArgs : public GameEvent<CloseUIFormCompleteEventArgs> {
public:
    CloseUIFormCompleteEventArgs(int serialId, std::string assetName, std::string groupName,
                                 std::any userData)
        : m_SerialId(serialId),
          m_AssetName(std::move(assetName)),
          m_GroupName(std::move(groupName)),
          m_UserData(std::move(userData)) {}

    int SerialId() const { return m_SerialId; }
    const std::string& UIFormAssetName() const { return m_AssetName; }
    const std::string& UIGroupName() const { return m_GroupName; }
    // Read it with std::any_cast to the exact stored type; the pointer form yields null on a
    // mismatch.
    const std::any& UserData() const { return m_UserData; }

private:
    int m_SerialId;
    std::string m_AssetName;
    std::string m_GroupName;
    std::any m_UserData;
};

}  // namespace fw
