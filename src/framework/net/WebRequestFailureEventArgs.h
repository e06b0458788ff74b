#pragma once

#include <any>
#include <string>

#include "framework/event/GameEventArgs.h"

namespace fw {

// Fired (queued) once when a web request failed: no connection, a bad URL or scheme, a reply
// status other than 2xx, a reply over the size cap, or the time-out.
class WebRequestFailureEventArgs : public GameEvent<WebRequestFailureEventArgs> {
public:
    WebRequestFailureEventArgs(int serialId, std::string uri, std::string errorMessage,
                               std::any userData)
        : m_SerialId(serialId),
          m_WebRequestUri(std::move(uri)),
          m_ErrorMessage(std::move(errorMessage)),
          m_UserData(std::move(userData)) {}

    // The id AddWebRequest returned.
    int SerialId() const { return m_SerialId; }
    const std::string& WebRequestUri() const { return m_WebRequestUri; }
    // Why it failed, for the log ("HTTP 500", "timed out after 30 s", ...).
    const std::string& ErrorMessage() const { return m_ErrorMessage; }
    // The tag the request was issued with.
    const std::any& UserData() const { return m_UserData; }

private:
    int m_SerialId;
    std::string m_WebRequestUri;
    std::string m_ErrorMessage;
    std::any m_UserData;
};

}  // namespace fw
