#pragma once

#include <algorithm>
#include <array>
#include <string_view>

namespace tavrik {

// The names of the server protocol: every command the client and the server know, and the
// envelope's keys in both key sets. Shared by the client's server layer and the game server.
struct NetKey {
    // Commands. Only Time and FindCondition are sent by this game; the others are part of the
    // protocol and are decoded when a reply for them arrives.
    static constexpr std::string_view Time = "time";
    static constexpr std::string_view FindCondition = "findCondition";
    static constexpr std::string_view FindDictionaryApi = "findDictionaryApi";
    static constexpr std::string_view FindNotice = "findNotice";
    static constexpr std::string_view FindMail = "findMail";
    static constexpr std::string_view CheckMail = "checkMail";
    static constexpr std::string_view ComfirmMail = "comfirmMail";
    static constexpr std::string_view ReceiveNotice = "receiveNotice";
    static constexpr std::string_view ReceiveAward = "receiveAward";
    static constexpr std::string_view AdviceStackball = "adviceStackball";
    static constexpr std::string_view PlayerLogin = "playerLogin";
    static constexpr std::string_view KeepHeartBeat = "keepHeartBeat";
    static constexpr std::string_view Advice = "advice";
    static constexpr std::string_view DeleteMail = "deleteMail";
    static constexpr std::string_view UploadData = "uploadData";
    static constexpr std::string_view MidAutumnLottery = "midAutumnLottery";
    static constexpr std::string_view FindLeaderBoard = "findLeaderBoard";
    static constexpr std::string_view FindCrossFirstRank = "findCrossFirstRank";
    static constexpr std::string_view CheckAndEditName = "checkAndEditName";
    static constexpr std::string_view FindSwitchs = "findSwitchs";
    static constexpr std::string_view FindUserData = "findUserData";
    static constexpr std::string_view UpDataUserData = "upDataUserData";
    static constexpr std::string_view FindConfiguration = "findConfiguration";

    static constexpr std::array<std::string_view, 23> Commands = {Time,
                                                                  FindCondition,
                                                                  FindDictionaryApi,
                                                                  FindNotice,
                                                                  FindMail,
                                                                  CheckMail,
                                                                  ComfirmMail,
                                                                  ReceiveNotice,
                                                                  ReceiveAward,
                                                                  AdviceStackball,
                                                                  PlayerLogin,
                                                                  KeepHeartBeat,
                                                                  Advice,
                                                                  DeleteMail,
                                                                  UploadData,
                                                                  MidAutumnLottery,
                                                                  FindLeaderBoard,
                                                                  FindCrossFirstRank,
                                                                  CheckAndEditName,
                                                                  FindSwitchs,
                                                                  FindUserData,
                                                                  UpDataUserData,
                                                                  FindConfiguration};

    // Whether name is one of the protocol's commands.
    static constexpr bool IsCommand(std::string_view name) {
        return std::find(Commands.begin(), Commands.end(), name) != Commands.end();
    }

    // Transport names.
    static constexpr std::string_view LibEncoding = "lib-encoding";   // header and tag member
    static constexpr std::string_view LibTavrikZip = "libTavrikZip";  // its value
    static constexpr std::string_view RequestMsg = "requestMsg";      // form field
    static constexpr std::string_view ResponseMsg = "responseMsg";    // reply wrapper

    // Envelope keys: the new key set, then the old one.
    static constexpr std::string_view MCommand = "mCommand";
    static constexpr std::string_view Command = "command";
    static constexpr std::string_view Cmd = "cmd";  // a reply may name its command this way
    static constexpr std::string_view MTimestamp = "mTimestamp";
    static constexpr std::string_view Timestamp = "timestamp";
    static constexpr std::string_view MData = "mData";
    static constexpr std::string_view Data = "data";
    static constexpr std::string_view MError = "mError";
    static constexpr std::string_view Error = "error";
    static constexpr std::string_view MChannelId = "mChannelId";
    static constexpr std::string_view ChannelId = "channelId";
    static constexpr std::string_view MDeviceId = "mDeviceId";
    static constexpr std::string_view DeviceId = "deviceId";
    static constexpr std::string_view MPlayerId = "mPlayerId";
    static constexpr std::string_view PlayerId = "playerId";
    static constexpr std::string_view MVersion = "mVersion";
    static constexpr std::string_view Version = "version";
    static constexpr std::string_view MAreaId = "mAreaId";  // the same in both key sets
};

}  // namespace tavrik
