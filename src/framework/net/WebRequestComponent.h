#pragma once

#include <any>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "framework/net/HttpClient.h"
#include "framework/net/WebRequestFailureEventArgs.h"
#include "framework/net/WebRequestSuccessEventArgs.h"

namespace fw {

class EventComponent;

// Settings of the web-request facility. The defaults are what the game's server protocol
// assumes.
struct WebRequestComponentDef {
    float timeout = 30.f;                                // seconds for a whole request
    std::int64_t maxReplyBytes = std::int64_t{8} << 20;  // bytes a reply body may have
};

// One request with everything it may carry.
struct WebRequestInfo {
    using SuccessFn = std::function<void(const WebRequestSuccessEventArgs&)>;
    using FailureFn = std::function<void(const WebRequestFailureEventArgs&)>;

    std::string uri;                                    // http:// or https://
    std::optional<std::vector<std::uint8_t>> postData;  // form body; set = POST, none = GET
    std::vector<HttpHeader> headers;                    // extra headers of this request
    std::any userData;                                  // the tag, handed back in the notice
    SuccessFn onSuccess;                                // optional, called from Poll
    FailureFn onFailure;                                // optional, called from Poll
};

// Web requests with tags: AddWebRequest returns a serial id at once, and later exactly one
// success notice (serial id, reply bytes, tag) or one failure notice (serial id, message, tag)
// follows, as a queued WebRequestSuccessEventArgs / WebRequestFailureEventArgs on the event
// component and through the request's own callbacks, if it has any. Notices never come from
// inside AddWebRequest; they come from the client's poll (FrameStage::Web), and the events are
// delivered in the same frame's Events stage.
//
// The client's rules hold for every request (http and https only, no redirects, TLS verified,
// no status but 2xx succeeds); this component adds the time-out and the reply cap.
class WebRequestComponent {
public:
    // events may be null (callbacks only). The client must outlive this component.
    explicit WebRequestComponent(HttpClient& client, EventComponent* events = nullptr,
                                 WebRequestComponentDef def = {});
    ~WebRequestComponent();
    WebRequestComponent(const WebRequestComponent&) = delete;
    WebRequestComponent& operator=(const WebRequestComponent&) = delete;

    // GET uri.
    int AddWebRequest(std::string_view uri, std::any userData = {});
    // POST postData to uri.
    int AddWebRequest(std::string_view uri, std::vector<std::uint8_t> postData,
                      std::any userData = {});
    // The full form.
    int AddWebRequest(WebRequestInfo info);
    // Drops a request without any notice. False when the id is not waiting.
    bool RemoveWebRequest(int serialId);
    // Requests issued and not yet ended.
    std::size_t WaitingCount() const { return m_Waiting.size(); }

    // Seconds before a request fails; applies to requests issued from now on.
    void SetTimeout(float seconds) { m_Def.timeout = seconds; }
    float Timeout() const { return m_Def.timeout; }
    // Reply bytes allowed; applies to requests issued from now on.
    void SetMaxReplyBytes(std::int64_t bytes) { m_Def.maxReplyBytes = bytes; }
    std::int64_t MaxReplyBytes() const { return m_Def.maxReplyBytes; }

private:
    void OnDone(int serialId, HttpTransferResult& result);

    struct Waiting {
        int transferId = 0;
        std::string uri;
        std::any userData;
        WebRequestInfo::SuccessFn onSuccess;
        WebRequestInfo::FailureFn onFailure;
    };

    HttpClient& m_Client;
    EventComponent* m_Events;
    WebRequestComponentDef m_Def;
    int m_NextSerialId = 1;
    std::unordered_map<int, Waiting> m_Waiting;
};

}  // namespace fw
