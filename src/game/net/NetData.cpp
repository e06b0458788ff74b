/*
 * Builds the JSON envelope of a server command and holds the process-wide state it draws on. The
 * constructor fixes the key set on first use and takes the next index. Serialize later joins those
 * with the payload, the configuration's device and version values, and the player and area values
 * as they stand at that moment.
 */
#include "game/net/NetData.h"

#include <optional>

#include "game/net/GMTimeUtils.h"
#include "game/net/NetJson.h"
#include "game/net/NetKey.h"
#include "game/shell/GMConfigComponent.h"
#include "game/shell/GameEntryBase.h"

namespace tavrik {

namespace {

// fixedKeys stays empty until the first request is constructed; from then on a change of
// isNewCommand no longer affects the envelope.
struct NetDataStatics {
    bool isNewCommand = true;
    std::int32_t counter = 1;
    std::string playerId;
    std::int32_t areaId = 0;
    std::optional<NetData::Keys> fixedKeys;
};

NetDataStatics& Statics() {
    static NetDataStatics statics;
    return statics;
}

// The values follow the member order of NetData::Keys. All are strings, so a swapped pair would
// still compile and put values under the wrong names.
NetData::Keys KeysFor(bool isNewCommand) {
    auto s = [](std::string_view v) { return std::string(v); };
    if (isNewCommand) {
        return {s(NetKey::MCommand),  s(NetKey::MTimestamp), s(NetKey::MData),
                s(NetKey::MError),    s(NetKey::MChannelId), s(NetKey::MDeviceId),
                s(NetKey::MPlayerId), s(NetKey::MVersion)};
    }
    return {s(NetKey::Command),   s(NetKey::Timestamp), s(NetKey::Data),     s(NetKey::Error),
            s(NetKey::ChannelId), s(NetKey::DeviceId),  s(NetKey::PlayerId), s(NetKey::Version)};
}

}  // namespace

NetData::NetData(std::string_view command, std::shared_ptr<const NetRecord> data,
                 CallBack callBackFc, bool queue, bool asyn)
    : Command(command),
      RequestData(std::move(data)),
      CallBackFc(std::move(callBackFc)),
      Queue(queue),
      Asyn(asyn),
      Time(GMTimeUtils::CurrentTimeMillis()) {
    NetDataStatics& statics = Statics();
    if (!statics.fixedKeys) {
        statics.fixedKeys = KeysFor(statics.isNewCommand);
    }
    // The first request takes 1 and leaves 2 in the counter, which is what NextIndex then reports.
    Index = statics.counter++;
    if (const GMConfigComponent* config = GameEntryBase::GmConfig()) {
        ChannelId = config->ChannelName;
    }
}

std::string NetData::Serialize() {
    // A prepared text returns here, ahead of the Queue test and without touching Time.
    if (!SerializedStr.empty()) {
        return SerializedStr;
    }
    std::string result;
    if (!Queue) {
        // The payload goes in as raw JSON, not as a quoted string, so a request without data needs
        // "{}" to keep the envelope valid.
        const std::string payload = RequestData ? RequestData->ToJson().dump() : "{}";
        if (ThirdPartyUrl) {
            result = payload;
        } else {
            std::string deviceId;
            std::string version;
            if (const GMConfigComponent* config = GameEntryBase::GmConfig()) {
                deviceId = config->DeviceUniqueIdentifier();
                version = config->AppVersion;
            }
            // Built by hand to keep the member order and form the server expects. Every text is
            // written as a JSON string literal, so a value holding a quote or a backslash
            // cannot change the envelope's structure; ordinary values come out unchanged.
            const Keys& k = GetKeys();
            // Index and area are numbers sent as strings: with the new keys, index 7 gives
            // "mTimestamp":"7". Digits and a minus sign need no escaping, so they bypass Quote.
            result = "{" + NetJson::Quote(k.CommandKey) + ":" + NetJson::Quote(Command) + "," +
                     NetJson::Quote(k.TimestampKey) + ":\"" + std::to_string(Index) + "\"," +
                     NetJson::Quote(k.ChannelIdKey) + ":" + NetJson::Quote(ChannelId) + "," +
                     NetJson::Quote(k.NetDataKey) + ":" + payload + "," +
                     NetJson::Quote(k.DeviceIdKey) + ":" + NetJson::Quote(deviceId) + "," +
                     NetJson::Quote(k.PlayerIdKey) + ":" + NetJson::Quote(PlayerId()) + "," +
                     NetJson::Quote(NetKey::MAreaId) + ":\"" + std::to_string(AreaId()) + "\"," +
                     NetJson::Quote(k.VersionKey) + ":" + NetJson::Quote(version) + "}";
        }
    }
    // Queued requests get here too, with an empty result.
    Time = GMTimeUtils::CurrentTimeMillis();
    return result;
}

bool NetData::IsNewCommand() {
    return Statics().isNewCommand;
}
void NetData::SetIsNewCommand(bool isNewCommand) {
    Statics().isNewCommand = isNewCommand;
}

const NetData::Keys& NetData::GetKeys() {
    NetDataStatics& statics = Statics();
    if (statics.fixedKeys) {
        return *statics.fixedKeys;
    }
    // Until the keys are fixed, each call overwrites this one object, so a reference kept from an
    // earlier call shows the newer set.
    static NetData::Keys current;
    current = KeysFor(statics.isNewCommand);
    return current;
}

std::string& NetData::PlayerId() {
    return Statics().playerId;
}
std::int32_t& NetData::AreaId() {
    return Statics().areaId;
}
std::int32_t NetData::NextIndex() {
    return Statics().counter;
}

// Destroys the fixed keys, so references from GetKeys must not be kept across this call. Indexes
// start at 1 again and can equal those of requests made before.
void NetData::ResetStatics() {
    Statics() = NetDataStatics{};
}

}  // namespace tavrik
