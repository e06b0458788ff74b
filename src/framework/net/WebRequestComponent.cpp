/*
 * Gives web requests serial ids and turns each ended transfer into a notice. The AddWebRequest
 * overloads meet in the WebRequestInfo form, which files an entry in m_Waiting and starts a
 * transfer whose done handler carries the serial id back to OnDone. An entry stays in m_Waiting
 * while its request can still give a notice; OnDone and RemoveWebRequest take it out.
 */
#include "framework/net/WebRequestComponent.h"

#include <memory>

#include "framework/event/EventComponent.h"

namespace fw {

WebRequestComponent::WebRequestComponent(HttpClient& client, EventComponent* events,
                                         WebRequestComponentDef def)
    : m_Client(client), m_Events(events), m_Def(def) {}

WebRequestComponent::~WebRequestComponent() {
    // Without this, a later poll would call OnDone on a destroyed component.
    for (auto& [serialId, waiting] : m_Waiting) {
        m_Client.Cancel(waiting.transferId);
    }
}

int WebRequestComponent::AddWebRequest(std::string_view uri, std::any userData) {
    WebRequestInfo info;
    info.uri = std::string(uri);
    info.userData = std::move(userData);
    return AddWebRequest(std::move(info));
}

int WebRequestComponent::AddWebRequest(std::string_view uri, std::vector<std::uint8_t> postData,
                                       std::any userData) {
    WebRequestInfo info;
    info.uri = std::string(uri);
    // An empty vector still sets postData, so the request stays a POST, with an empty body.
    info.postData = std::move(postData);
    info.userData = std::move(userData);
    return AddWebRequest(std::move(info));
}

int WebRequestComponent::AddWebRequest(WebRequestInfo info) {
    const int serialId = m_NextSerialId++;
    HttpTransferDef def;
    // Copied, since the uri is moved into the waiting entry below for the notice.
    def.url = info.uri;
    if (info.postData) {
        def.body = std::string(info.postData->begin(), info.postData->end());
    }
    def.headers = std::move(info.headers);
    def.timeout = m_Def.timeout;
    def.maxBytes = m_Def.maxReplyBytes;

    Waiting waiting;
    waiting.uri = std::move(info.uri);
    waiting.userData = std::move(info.userData);
    waiting.onSuccess = std::move(info.onSuccess);
    waiting.onFailure = std::move(info.onFailure);
    auto [it, inserted] = m_Waiting.emplace(serialId, std::move(waiting));

    HttpClient::Handlers handlers;
    handlers.done = [this, serialId](HttpTransferResult& result) { OnDone(serialId, result); };
    // Start calls no handler, so the entry is still there to take the transfer id. That id is kept
    // apart from the serial id because other users of the client draw from the same count.
    it->second.transferId = m_Client.Start(std::move(def), std::move(handlers));
    return serialId;
}

bool WebRequestComponent::RemoveWebRequest(int serialId) {
    auto it = m_Waiting.find(serialId);
    if (it == m_Waiting.end()) {
        return false;
    }
    m_Client.Cancel(it->second.transferId);
    m_Waiting.erase(it);
    return true;
}

void WebRequestComponent::OnDone(int serialId, HttpTransferResult& result) {
    auto it = m_Waiting.find(serialId);
    if (it == m_Waiting.end()) {
        return;
    }
    // Taken out before a callback runs, so callbacks may add or remove requests; removing this one
    // then returns false.
    Waiting waiting = std::move(it->second);
    m_Waiting.erase(it);
    if (result.ok) {
        // The callback and the event queue share this one const event, so the reply bytes are not
        // copied again for the queue.
        auto e = std::make_shared<const WebRequestSuccessEventArgs>(
            serialId, std::move(waiting.uri),
            std::vector<std::uint8_t>(result.body.begin(), result.body.end()),
            std::move(waiting.userData));
        if (waiting.onSuccess) {
            waiting.onSuccess(*e);
        }
        if (m_Events != nullptr) {
            m_Events->Fire(this, e);
        }
    } else {
        auto e = std::make_shared<const WebRequestFailureEventArgs>(
            serialId, std::move(waiting.uri), std::move(result.errorMessage),
            std::move(waiting.userData));
        if (waiting.onFailure) {
            waiting.onFailure(*e);
        }
        if (m_Events != nullptr) {
            m_Events->Fire(this, e);
        }
    }
}

}  // namespace fw
