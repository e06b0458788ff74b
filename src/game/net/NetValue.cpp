/*
 * Converts the player record to and from JSON, letting NetValue handle the error code first so
 * that mError leads the written object.
 */
#include "game/net/NetValue.h"

namespace tavrik {

nlohmann::ordered_json NetPlayerData::ToJson() const {
    // A new field needs a line in both functions: without one here it is not written, and without
    // one in FromJson it is ignored as unknown.
    nlohmann::ordered_json json = NetValue::ToJson();
    json["mPlayerId"] = mPlayerId;
    json["mDailyReward"] = mDailyReward;
    json["mLastLoginTime"] = mLastLoginTime;
    json["mNewUser"] = mNewUser;
    json["mMoney"] = mMoney;
    json["mOpenId"] = mOpenId;
    json["mNewPlayerReward"] = mNewPlayerReward;
    json["mPassLevelBonus"] = mPassLevelBonus;
    json["mScore"] = mScore;
    json["mLevel"] = mLevel;
    json["mNickName"] = mNickName;
    json["mIconUrl"] = mIconUrl;
    return json;
}

void NetPlayerData::FromJson(const nlohmann::json& json) {
    // Also rejects a payload that is not an object, before the reads below.
    NetValue::FromJson(json);
    Read(json, "mPlayerId", mPlayerId);
    Read(json, "mDailyReward", mDailyReward);
    Read(json, "mLastLoginTime", mLastLoginTime);
    Read(json, "mNewUser", mNewUser);
    Read(json, "mMoney", mMoney);
    Read(json, "mOpenId", mOpenId);
    Read(json, "mNewPlayerReward", mNewPlayerReward);
    Read(json, "mPassLevelBonus", mPassLevelBonus);
    Read(json, "mScore", mScore);
    Read(json, "mLevel", mLevel);
    Read(json, "mNickName", mNickName);
    Read(json, "mIconUrl", mIconUrl);
}

}  // namespace tavrik
