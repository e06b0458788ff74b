#pragma once

#include <any>
#include <cstdint>
#include <string>
#include <vector>

#include "framework/event/GameEventArgs.h"

namespace fw {

// Fired (queued) once when a web request got a complete 2xx reply.
class WebRequestSuccessEventArgs : public GameEvent<WebRequestSuccessEventArgs> {
public:
    WebRequestSuccessEventArgs(int serialId, std::string uri, std::vector<std::uint8_t> bytes,
                               std::any userData)
        : m_SerialId(serialId),
          m_WebRequestUri(std::move(uri)),
          m_Bytes(std::move(bytes)),
          m_UserData(std::move(userData)) {}

    // The id AddWebRequest returned.
    int SerialId() const { return m_SerialId; }
    const std::string& WebRequestUri() const { return m_WebRequestUri; }
    // The reply body as received (may be empty).
    const std::vector<std::uint8_t>& GetWebResponseBytes() const { return m_Bytes; }
    // The tag the request was issued with.
    const std::any& UserData() const { return m_UserData; }

private:
    int m_SerialId;
    std::string m_WebRequestUri;
    std::vector<std::uint8_t> m_Bytes;
    std::any m_UserData;
};

}  // namespace fw
