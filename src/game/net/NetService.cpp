/*
 * Sends game commands over HTTP and turns each outcome into reply text for the command service.
 * HttpUrl builds the request, hands it to the web-request facility and remembers the serial id;
 * the two notice handlers later match that id to tell command requests, custom requests and other
 * users' requests apart. InitData has to run before any notice is expected, because it makes the
 * subscriptions that the destructor removes. Command, index and encoding travel in the request's
 * tag, from which a failure notice recovers what it belongs to.
 */
#include "game/net/NetService.h"

#include <cstdint>
#include <vector>

#include "framework/net/WebRequestComponent.h"
#include "game/net/CommandService.h"
#include "game/net/NetJson.h"
#include "game/net/NetKey.h"
#include "game/platform/GMDebug.h"
#include "game/shell/GMConfigComponent.h"
#include "game/shell/GameEntryBase.h"
#include "game/util/StringUtils.h"

namespace tavrik {

namespace {

// Picks the base URL by precedence: without a configuration the wanted one is used as it is; with
// the debug flag set the test URL wins even over a wanted one; otherwise an empty wanted URL falls
// back to ServerUrl.
std::string ConfiguredUrl(std::string_view wanted) {
    const GMConfigComponent* config = GameEntryBase::GmConfig();
    if (config == nullptr) {
        return std::string(wanted);
    }
    if (config->IsDebugTestUrl) {
        return config->TestServerUrl;
    }
    return wanted.empty() ? config->ServerUrl : std::string(wanted);
}

bool ShowNetDataLog() {
    const GMConfigComponent* config = GameEntryBase::GmConfig();
    return config != nullptr && config->ShowNetDataLog;
}

}  // namespace

NetService::~NetService() {
    // Only while the event component we subscribed to is still the registry's (it dies with
    // its app).
    if (m_Events != nullptr && GameEntryBase::Event() == m_Events) {
        m_Events->UnsubscribeAll(this);
    }
}

void NetService::InitData() {
    m_Events = GameEntryBase::Event();
    if (m_Events != nullptr) {
        m_Events->Subscribe(fw::WebRequestSuccessEventArgs::EventId(), this,
                            &NetService::OnWebRequestSuccess);
        m_Events->Subscribe(fw::WebRequestFailureEventArgs::EventId(), this,
                            &NetService::OnWebRequestFailure);
    } else {
        GMDebug::LogWarning("NetService: no event component; server replies cannot arrive.");
    }
    // The empty argument asks for the configured URL. Without a configuration the base stays empty
    // until SetServerUrl supplies one.
    mServerUrl = ConfiguredUrl({});
}

void NetService::SetServerUrl(std::string_view url) {
    mServerUrl = ConfiguredUrl(url);
    GMDebug::Log("=[" + mServerUrl + "]=");
}

std::string NetService::FormEncode(std::string_view text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    // Only a starting guess: an escaped byte takes three characters, so the string may still grow.
    out.reserve(text.size() + text.size() / 8);
    // The bytes must be unsigned. With a signed char, a byte of 0x80 or above would be negative
    // and c >> 4 would index before the start of kHex.
    for (unsigned char c : text) {
        const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
                           (c >= '0' && c <= '9') || c == '-' || c == '.' || c == '_' || c == '~';
        if (plain) {
            out.push_back(static_cast<char>(c));
        } else {
            out.push_back('%');
            // High half first, then low half: "+" is 0x2B, so 2 and 11 select "2" and "B" and the
            // result is "%2B".
            out.push_back(kHex[c >> 4]);
            out.push_back(kHex[c & 0x0F]);
        }
    }
    return out;
}

// The index is written as quoted text, so index 7 appears as "7". FailureReply uses the same form,
// and the failure handler reads both members back from this tag.
std::string NetService::BuildTag(std::string_view command, std::int32_t index) {
    return "{" + NetJson::Quote(NetData::CommandKey()) + ":" + NetJson::Quote(command) + "," +
           NetJson::Quote(NetData::TimestampKey()) + ":\"" + std::to_string(index) + "\"," +
           NetJson::Quote(NetKey::LibEncoding) + ":" + NetJson::Quote(NetKey::LibTavrikZip) + "}";
}

std::string NetService::FailureReply(std::string_view command, std::string_view index) {
    nlohmann::ordered_json data;
    data["mError"] = kTransportError;
    nlohmann::ordered_json inner;
    inner[NetData::CommandKey()] = std::string(command);
    inner[NetData::TimestampKey()] = std::string(index);
    inner[NetData::NetDataKey()] = std::move(data);
    nlohmann::ordered_json reply;
    reply[std::string(NetKey::ResponseMsg)] = std::move(inner);
    // Invalid UTF-8 in the command would make a strict dump throw; the replace handler puts in
    // U+FFFD instead, so the waiting command still gets its reply. The -1 keeps the text on one
    // line.
    return reply.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

void NetService::HttpUrl(NetData& netData) {
    // A URL set on the request replaces the base for that request alone.
    const std::string& base = netData.UrlStr.empty() ? mServerUrl : netData.UrlStr;
    std::string url;
    std::string body;
    std::string commandValue;
    // A third-party URL is used verbatim. The body stays empty, so no post data is set, and the
    // empty commandValue puts an empty command into the tag and into any failure reply.
    if (netData.ThirdPartyUrl) {
        url = base;
    } else {
        url = base + netData.Command + ".action";
        const std::string envelope = netData.Serialize();
        if (ShowNetDataLog()) {
            GMDebug::Log(url + "?requestMsg=" + envelope);
        }
        // Compression comes first and form encoding last, since the encoding protects the
        // characters that the compressed text itself contains.
        body = "requestMsg=" + FormEncode(StringUtils::CompressString(envelope));
        commandValue = netData.Command;
    }
    const std::string tag = BuildTag(commandValue, netData.Index);

    fw::WebRequestComponent* webRequest = GameEntryBase::WebRequest();
    if (webRequest == nullptr) {
        GMDebug::LogWarning("NetService: no web-request facility; '" + netData.Command +
                            "' fails.");
        // Takes the same way as a failed transfer, so the command service needs no special case.
        // No serial id is stored, because no notice will follow.
        CommandService::Instance().AddExecuteCommand(
            FailureReply(commandValue, std::to_string(netData.Index)));
        return;
    }
    fw::WebRequestInfo info;
    info.uri = url;
    if (!body.empty()) {
        info.postData = std::vector<std::uint8_t>(body.begin(), body.end());
    }
    // The header rides on the tag, as every tagged request of the game does.
    if (const auto parsed = NetJson::Parse(tag); parsed && parsed->is_object()) {
        const auto it = parsed->find(NetKey::LibEncoding);
        if (it != parsed->end() && it->is_string()) {
            info.headers.emplace_back(std::string(NetKey::LibEncoding), it->get<std::string>());
        }
    }
    info.userData = tag;
    // The id exists only after this call returns, so the notice must arrive later: the handlers
    // ignore an id they do not find.
    mNetRequestDict.insert(webRequest->AddWebRequest(std::move(info)));
}

int NetService::CustomRequest(std::shared_ptr<CustomWebRequest> request) {
    if (request == nullptr) {
        return 0;
    }
    fw::WebRequestComponent* webRequest = GameEntryBase::WebRequest();
    if (webRequest == nullptr) {
        GMDebug::LogWarning("NetService: no web-request facility; '" + request->URL + "' fails.");
        request->Fail(
            fw::WebRequestFailureEventArgs(0, request->URL, "no web-request facility", std::any()));
        return 0;
    }
    // The URL is read before request is moved into the map on the next step; the other order would
    // dereference an empty pointer.
    const int serialId = webRequest->AddWebRequest(request->URL);
    mCustomWebRequestDict[serialId] = std::move(request);
    return serialId;
}

void NetService::OnWebRequestSuccess(fw::EventSender, const fw::WebRequestSuccessEventArgs& e) {
    if (auto custom = mCustomWebRequestDict.find(e.SerialId());
        custom != mCustomWebRequestDict.end()) {
        // Taken out and erased before the callback runs. The local pointer keeps the request
        // alive, and the callback may issue further requests without meeting the finished entry.
        std::shared_ptr<CustomWebRequest> request = std::move(custom->second);
        mCustomWebRequestDict.erase(custom);
        request->Succeed(e);
        return;
    }
    // erase both tests and forgets the id: it returns 1 for a pending command and 0 for an unknown
    // id or a second notice.
    if (mNetRequestDict.erase(e.SerialId()) == 0) {
        return;  // another user of the facility
    }
    const std::vector<std::uint8_t>& bytes = e.GetWebResponseBytes();
    if (bytes.empty()) {
        return;  // the request ends by time-out
    }
    std::string text;
    try {
        text = StringUtils::DecompressString(
            std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    } catch (const CodecError& error) {
        GMDebug::LogWarning(std::string("Reply dropped: ") + error.what());
        return;
    }
    if (ShowNetDataLog()) {
        GMDebug::Log("responseJson：" + text);
    }
    // A bare reply {"mError":0} becomes {"responseMsg":{"mError":0}}, the outer shape that
    // FailureReply also produces.
    if (text.find(NetKey::ResponseMsg) == std::string::npos) {
        text = "{\"responseMsg\":" + text + "}";
    }
    CommandService::Instance().AddExecuteCommand(std::move(text));
}

void NetService::OnWebRequestFailure(fw::EventSender, const fw::WebRequestFailureEventArgs& e) {
    if (auto custom = mCustomWebRequestDict.find(e.SerialId());
        custom != mCustomWebRequestDict.end()) {
        std::shared_ptr<CustomWebRequest> request = std::move(custom->second);
        mCustomWebRequestDict.erase(custom);
        request->Fail(e);
        return;
    }
    if (mNetRequestDict.erase(e.SerialId()) == 0) {
        return;
    }
    std::string command;
    std::string index;
    // The pointer form of any_cast yields null instead of throwing when the user data is not a
    // std::string. Command and index then stay empty, and a failure reply is queued all the same.
    if (const auto* tag = std::any_cast<std::string>(&e.UserData())) {
        if (const auto parsed = NetJson::Parse(*tag); parsed && parsed->is_object()) {
            if (const auto it = parsed->find(NetData::CommandKey()); it != parsed->end()) {
                command = NetJson::AsText(*it).value_or("");
            }
            if (const auto it = parsed->find(NetData::TimestampKey()); it != parsed->end()) {
                index = NetJson::AsText(*it).value_or("");
            }
        }
    }
    CommandService::Instance().AddExecuteCommand(FailureReply(command, index));
    GMDebug::Log("请求失败" + e.ErrorMessage());
}

}  // namespace tavrik
