#pragma once

#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>

#include "framework/event/EventComponent.h"
#include "framework/net/WebRequestFailureEventArgs.h"
#include "framework/net/WebRequestSuccessEventArgs.h"
#include "game/net/CustomWebRequest.h"
#include "game/net/NetData.h"
#include "game/util/TKInstance.h"

namespace tavrik {

// The transport of server commands: turns a NetData into one HTTP request through the web-
// request facility and turns the facility's notice back into a reply text for the command
// service. It also carries plain GETs (CustomRequest).
//
// A command is a POST to <base><command>.action with the form body "requestMsg=<text>", where
// text is StringUtils::CompressString of the envelope (form-encoded on the wire, so "+", "/" and
// "=" of the Base64 arrive intact), and the header "lib-encoding", read from the request's tag.
// A success notice is decompressed, wrapped as {"responseMsg": ...} unless the text already
// mentions responseMsg, and queued; a failure notice becomes a reply with mError -404. Replies
// that cannot be decoded are dropped, so their requests end by the command service's time-out.
//
// The facility is the registry's (GameEntryBase::WebRequest()) at the time of each request; the
// notices come through the event component that is in the registry when the instance is made.
// Without a facility every command fails at once with -404 (a warning says why), so the game
// plays on without a server.
class NetService : public TKInstance<NetService>, public TKInstanceInterface {
public:
    ~NetService() override;

    // Subscribes to the facility's notices (GameEntryBase::Event()) and takes the base URL.
    void InitData() override;

    // A non-empty url replaces the base URL, an empty one restores ServerUrl; TestServerUrl wins
    // while IsDebugTestUrl is set.
    void SetServerUrl(std::string_view url);
    const std::string& ServerUrl() const { return mServerUrl; }

    // Sends one command request (called by the command service only).
    void HttpUrl(NetData& netData);
    // Issues a plain GET for request->URL; returns the serial id (0 without a facility, when
    // the request's OnFail is called at once).
    int CustomRequest(std::shared_ptr<CustomWebRequest> request);

    void OnWebRequestSuccess(fw::EventSender sender, const fw::WebRequestSuccessEventArgs& e);
    void OnWebRequestFailure(fw::EventSender sender, const fw::WebRequestFailureEventArgs& e);

    // The reply a failed transfer is turned into: {"responseMsg": {CommandKey: command,
    // TimestampKey: index, NetDataKey: {"mError": -404}}}.
    static std::string FailureReply(std::string_view command, std::string_view index);
    // The request's tag: {CommandKey: command, TimestampKey: index, "lib-encoding":
    // "libTavrikZip"}.
    static std::string BuildTag(std::string_view command, std::int32_t index);
    // Percent-encodes text for a form body (everything but A-Z a-z 0-9 - . _ ~).
    static std::string FormEncode(std::string_view text);

    // Serial ids of command requests waiting for their notice.
    const std::set<int>& NetRequests() const { return mNetRequestDict; }

    static constexpr std::int32_t kTransportError = -404;

private:
    friend class TKInstance<NetService>;
    NetService() = default;

    std::string mServerUrl;
    std::map<int, std::shared_ptr<CustomWebRequest>> mCustomWebRequestDict;
    std::set<int> mNetRequestDict;
    fw::EventComponent* m_Events = nullptr;  // the one subscribed to
};

}  // namespace tavrik
