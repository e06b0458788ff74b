#pragma once

#include <any>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "game/config/GMModelBase.h"
#include "game/net/CallBackStatus.h"
#include "game/net/NetRecord.h"

namespace tavrik {

// Which requests are sent: only RS_MYDATA ones.
enum class ERequestStatus : std::int32_t { RS_NONE = 0, RS_MYDATA = 1, RS_URL = 2, RS_END = 3 };
// How a request travels; only RCT_Http has a transport in this game.
enum class ERequestConnectType : std::int32_t {
    RCT_NONE = 0,
    RCT_Http = 1,
    RCT_SocketIO = 2,
    RCT_WSocket = 3,
};

// One server command request: its name and payload, its callback, and what the transport and
// the command service need to send it and match its reply. NetService turns it into an HTTP
// request; CommandService keeps it in flight under its key until exactly one callback.
//
// The envelope's key set is fixed by the first NetData of the run (from IsNewCommand at that
// moment) and never changes afterwards. Indexes count from 1 and never repeat in a run.
class NetData : public GMModelBase {
public:
    // (status, parameter): on success the decoded payload record (ResponseData), on failure a
    // std::shared_ptr<NetData> to this request, whose ErrorCode() holds the error.
    using CallBack = std::function<void(CallBackStatus status, const std::any& parameter)>;

    // The envelope's key names.
    struct Keys {
        std::string CommandKey, TimestampKey, NetDataKey, ErrorKey, ChannelIdKey, DeviceIdKey,
            PlayerIdKey, VersionKey;
    };

    // A request for `command` with the payload `data` (may be null). Takes the next index and
    // the current time; the channel is the configuration's ChannelName.
    NetData(std::string_view command, std::shared_ptr<const NetRecord> data, CallBack callBackFc,
            bool queue, bool asyn);

    std::string Command;
    std::shared_ptr<const NetRecord> RequestData;  // the payload, or none
    std::any ResponseData;                         // the decoded reply payload, or empty
    CallBack CallBackFc;                           // called once when the request ends
    bool Queue = false;     // a queued request is not sent and serialises to ""
    bool Asyn = true;       // read by the command service's duplicate check
    std::string UrlStr;     // base URL of this request; empty: the service's
    std::int64_t Time = 0;  // milliseconds (game clock); reset whenever the envelope is built
    ERequestStatus RequestStatus = ERequestStatus::RS_MYDATA;
    ERequestConnectType RequestConnectType = ERequestConnectType::RCT_Http;
    std::string SerializedStr;  // a prepared envelope, sent unchanged when not empty
    std::string ChannelId;
    std::int32_t Index = 0;      // the envelope's timestamp; part of the request's key
    bool ThirdPartyUrl = false;  // no envelope and no command path: a GET of UrlStr

    // The envelope text (or the prepared one, or "" for a queued request), and Time = now.
    std::string Serialize();
    // ResponseData = a T read from the JSON text (T's FromJson); an empty text changes
    // nothing. Throws std::invalid_argument when the text is not a JSON object of T's form.
    template <class T>
    void DeSerialize(std::string_view text);

    // --- Process-wide values --------------------------------------------------------------
    // Chooses the key set of the run; read when the first NetData is made.
    static bool IsNewCommand();
    static void SetIsNewCommand(bool isNewCommand);
    // The key set: fixed by the first NetData, before that the one IsNewCommand chooses now.
    static const Keys& GetKeys();
    static const std::string& CommandKey() { return GetKeys().CommandKey; }
    static const std::string& TimestampKey() { return GetKeys().TimestampKey; }
    static const std::string& NetDataKey() { return GetKeys().NetDataKey; }
    static const std::string& ErrorKey() { return GetKeys().ErrorKey; }
    static const std::string& ChannelIdKey() { return GetKeys().ChannelIdKey; }
    static const std::string& DeviceIdKey() { return GetKeys().DeviceIdKey; }
    static const std::string& PlayerIdKey() { return GetKeys().PlayerIdKey; }
    static const std::string& VersionKey() { return GetKeys().VersionKey; }
    // Go into every envelope; nothing in this game sets them.
    static std::string& PlayerId();
    static std::int32_t& AreaId();
    // The index the next NetData takes.
    static std::int32_t NextIndex();
    // Back to the start of a run: counter 1, keys not fixed, IsNewCommand true, no player or
    // area (tests).
    static void ResetStatics();
};

template <class T>
void NetData::DeSerialize(std::string_view text) {
    if (text.empty()) {
        return;
    }
    const nlohmann::json json = nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
    if (json.is_discarded() || !json.is_object()) {
        throw std::invalid_argument("NetData::DeSerialize: the payload of '" + Command +
                                    "' is not a JSON object.");
    }
    T record;
    record.FromJson(json);
    ResponseData = std::move(record);
}

}  // namespace tavrik
