/*
 * Carries the details of a failed attempt to open a form to the event's listeners, holding its own
 * values and no pointer to a form.
 */
#pragma once

#include <any>
#include <string>

#include "framework/event/GameEventArgs.h"

namespace fw {

// Fired (queued) when a form could not be opened (its layout is missing or wrong).
class OpenUIFormFailureEventArgs : public GameEvent<OpenUIFormFailureEventArgs> {
public:
    // Strings and user data are taken by value and moved into the members, so a caller passing
    // temporaries avoids copies.
    OpenUIFormFailureEventArgs(int serialId, std::string assetName, std::string groupName,
                               bool pauseCoveredUIForm, std::string errorMessage, std::any userData)
        : m_SerialId(serialId),
          m_AssetName(std::move(assetName)),
          m_GroupName(std::move(groupName)),
          m_PauseCovered(pauseCoveredUIForm),
          m_Error(std::move(errorMessage)),
          m_UserData(std::move(userData)) {}

    int SerialId() const { return m_SerialId; }
    const std::string& UIFormAssetName() const { return m_AssetName; }
    const std::string& UIGroupName() const { return m_GroupName; }
    bool PauseCoveredUIForm() const { return m_PauseCovered; }
    const std::string& ErrorMessage() const { return m_Error; }
    // The reference lasts as long as the event; reading the value takes std::any_cast with the
    // exact type stored.
    const std::any& UserData() const { return m_UserData; }

private:
    int m_SerialId;
    std::string m_AssetName;
    std::string m_GroupName;
    bool m_PauseCovered;
    std::string m_Error;
    std::any m_UserData;
};

}  // namespace fw
