/*
 * Defines reply payloads that pair an error code with data. Each derived ToJson extends the object
 * made by NetValue::ToJson, so mError comes first, and each derived FromJson calls
 * NetValue::FromJson first, which checks for an object and reads the code. Where a record has both
 * "value" and "mValue", reading and writing handle both keys, while Value and the constructors
 * choose one through NetData::IsNewCommand at the moment of the call. That choice is shared by the
 * whole run, so switching it between filling and reading a record makes Value look at the other
 * member.
 */
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "game/net/NetData.h"
#include "game/net/NetRecord.h"

namespace tavrik {

// The value records of the server protocol: reply payloads that carry the reply's error code
// "mError" and one value. Several keep the value twice, under the old key "value" and the new
// "mValue"; Value reads the one the run's key set uses (NetData::IsNewCommand). The records in
// this file all derive from NetValue and are small, so they live together.
class NetValue : public NetRecord {
public:
    std::int32_t mError = 0;  // the reply's error code; 0 = success

    std::int32_t Error() const { return mError; }

    nlohmann::ordered_json ToJson() const override {
        nlohmann::ordered_json json = nlohmann::ordered_json::object();
        json["mError"] = mError;
        return json;
    }
    void FromJson(const nlohmann::json& json) override {
        // Derived records reach this check through their base call, so the error text says
        // NetValue for them too.
        RequireObject(json, "NetValue");
        // A reply without "mError", or with null there, keeps 0 in a fresh record and therefore
        // counts as a success.
        Read(json, "mError", mError);
    }
};

// A whole number with a type tag.
class NetIntValue : public NetValue {
public:
    // Filled from its own key, independently of mValue; neither is copied to the other. If the
    // reply holds just {"value":5} and the new key set is in use, Value returns 0.
    std::int32_t value = 0;
    std::int32_t mValue = 0;
    std::int32_t mType = 0;

    NetIntValue() = default;
    // Stores v in the member Value reads.
    NetIntValue(std::int32_t v, std::int32_t type) : mType(type) {
        (NetData::IsNewCommand() ? mValue : value) = v;
    }
    // Asks for the key set on each call and stores no choice in the record.
    std::int32_t Value() const { return NetData::IsNewCommand() ? mValue : value; }
    std::int32_t Type() const { return mType; }

    // Writes both keys whichever is in use. NetIntValue(5, 2) under the new key set gives
    // {"mError":0,"value":0,"mValue":5,"mType":2}.
    nlohmann::ordered_json ToJson() const override {
        nlohmann::ordered_json json = NetValue::ToJson();
        json["value"] = value;
        json["mValue"] = mValue;
        json["mType"] = mType;
        return json;
    }
    void FromJson(const nlohmann::json& json) override {
        NetValue::FromJson(json);
        Read(json, "value", value);
        Read(json, "mValue", mValue);
        Read(json, "mType", mType);
    }
};

// A number with a type tag.
class NetFloatValue : public NetValue {
public:
    // Reading takes any JSON number, so 3 is as good as 3.0. It passes through double and is
    // narrowed to float, which rounds a value such as 0.1.
    float value = 0.f;
    float mValue = 0.f;
    std::int32_t mType = 0;

    NetFloatValue() = default;
    // Puts v into the member that Value reads under the current key set; the other one stays 0.
    NetFloatValue(float v, std::int32_t type) : mType(type) {
        (NetData::IsNewCommand() ? mValue : value) = v;
    }
    float Value() const { return NetData::IsNewCommand() ? mValue : value; }
    std::int32_t Type() const { return mType; }

    nlohmann::ordered_json ToJson() const override {
        nlohmann::ordered_json json = NetValue::ToJson();
        // The float widens to double in the JSON value, so 0.1f is written as about 0.100000001
        // rather than 0.1.
        json["value"] = value;
        json["mValue"] = mValue;
        json["mType"] = mType;
        return json;
    }
    void FromJson(const nlohmann::json& json) override {
        NetValue::FromJson(json);
        Read(json, "value", value);
        Read(json, "mValue", mValue);
        Read(json, "mType", mType);
    }
};

// A text; the "time" reply's value is the server's Unix time in seconds as decimal text.
class NetStringValue : public NetValue {
public:
    // Must arrive as JSON text: "1700000000" is stored, while the bare number 1700000000 throws.
    std::string value;
    std::string mValue;

    NetStringValue() = default;
    // Explicit, so a plain string does not silently turn into a record. v is moved into the chosen
    // member and the other stays empty.
    explicit NetStringValue(std::string v) {
        (NetData::IsNewCommand() ? mValue : value) = std::move(v);
    }
    // Returns a reference into the record, so it must not outlive it. Both branches have the same
    // type, which keeps the conditional from making a temporary that the reference would outlive.
    const std::string& Value() const { return NetData::IsNewCommand() ? mValue : value; }

    nlohmann::ordered_json ToJson() const override {
        nlohmann::ordered_json json = NetValue::ToJson();
        json["value"] = value;
        json["mValue"] = mValue;
        return json;
    }
    void FromJson(const nlohmann::json& json) override {
        NetValue::FromJson(json);
        Read(json, "value", value);
        Read(json, "mValue", mValue);
    }
};

// A list of records with a type tag; "findCondition" replies a NetArray<TKCondition>.
template <class T>
class NetArray : public NetValue {
public:
    // Written ahead of the two lists, whereas NetIntValue and NetFloatValue write their tag last;
    // readers go by name, so only the text differs.
    std::int32_t mType = 0;
    // T must be default-constructible, because reading makes a fresh element for each list entry
    // before filling it.
    std::vector<T> value;
    std::vector<T> mValue;

    NetArray() = default;
    // Copies list into the member Value reads.
    explicit NetArray(std::optional<std::vector<T>> list) {
        // An absent list leaves both vectors empty, the same state as an empty list, and Count
        // returns 0 for either. list is the constructor's own copy, so moving out of it does not
        // touch the caller.
        if (list) {
            (NetData::IsNewCommand() ? mValue : value) = std::move(*list);
        }
    }
    // The reference points at one of the two members; reading the record again can replace that
    // vector's contents and invalidate references to its items.
    const std::vector<T>& Value() const { return NetData::IsNewCommand() ? mValue : value; }
    // Element index of Value; throws std::out_of_range.
    const T& Item(std::size_t index) const { return Value().at(index); }
    // Elements of Value (0 when the reply had none).
    std::size_t Count() const { return Value().size(); }
    std::int32_t Type() const { return mType; }

    nlohmann::ordered_json ToJson() const override {
        nlohmann::ordered_json json = NetValue::ToJson();
        json["mType"] = mType;
        // Write visits the elements in order and calls ToJson on those that are records. An empty
        // vector is written as [] and not as null.
        json["value"] = Write(value);
        json["mValue"] = Write(mValue);
        return json;
    }
    void FromJson(const nlohmann::json& json) override {
        NetValue::FromJson(json);
        Read(json, "mType", mType);
        // The new list is built aside and moved in once all elements are read, so a bad element
        // leaves this vector unchanged. A null element is an error for a list of records, although
        // a null list counts as absent.
        Read(json, "value", value);
        Read(json, "mValue", mValue);
    }
};

// A key and a value.
template <class K, class V>
class NetKeyValue : public NetValue {
public:
    // K and V may be any default-constructible types that Write and Read handle.
    K mKey{};
    V mValue{};

    const K& Key() const { return mKey; }
    // Independent of the key set: this record has no old "value" member, so a reply using that key
    // leaves mValue as it was.
    const V& Value() const { return mValue; }

    nlohmann::ordered_json ToJson() const override {
        nlohmann::ordered_json json = NetValue::ToJson();
        // The key is written as the value of "mKey" and not as a JSON member name, so a numeric K
        // stays a number: key 7 with value 9 gives "mKey":7,"mValue":9.
        json["mKey"] = Write(mKey);
        json["mValue"] = Write(mValue);
        return json;
    }
    void FromJson(const nlohmann::json& json) override {
        NetValue::FromJson(json);
        Read(json, "mKey", mKey);
        Read(json, "mValue", mValue);
    }
};

// Money paid by the server.
class NetBonusValue : public NetValue {
public:
    // A whole number; an amount with a fraction such as 2.5 makes the read throw instead of being
    // rounded.
    std::int32_t mMoney = 0;
    std::int32_t mPassLevelBonus = 0;
    // Empty when the reply does not carry the member, so an absent id and an empty one look alike.
    std::string mWalletId;

    std::int32_t Money() const { return mMoney; }
    std::int32_t PassLevelBonus() const { return mPassLevelBonus; }
    const std::string& WalletId() const { return mWalletId; }

    nlohmann::ordered_json ToJson() const override {
        nlohmann::ordered_json json = NetValue::ToJson();
        json["mMoney"] = mMoney;
        json["mPassLevelBonus"] = mPassLevelBonus;
        json["mWalletId"] = mWalletId;
        return json;
    }
    void FromJson(const nlohmann::json& json) override {
        NetValue::FromJson(json);
        Read(json, "mMoney", mMoney);
        Read(json, "mPassLevelBonus", mPassLevelBonus);
        Read(json, "mWalletId", mWalletId);
    }
};

// A record found by the server.
template <class T>
class NetFindValue : public NetValue {
public:
    // Keeps T's defaults when the reply has no "mData" or null there, so Data alone cannot show
    // whether a record was found.
    T mData{};

    const T& Data() const { return mData; }

    nlohmann::ordered_json ToJson() const override {
        nlohmann::ordered_json json = NetValue::ToJson();
        json["mData"] = Write(mData);
        return json;
    }
    void FromJson(const nlohmann::json& json) override {
        NetValue::FromJson(json);
        // If T is a NetRecord, its own FromJson does the work and a non-object is refused first.
        // If T is a vector, the old contents are replaced as a whole.
        Read(json, "mData", mData);
    }
};

// A lottery draw.
class NetLotteryValue : public NetValue {
public:
    // The single value member, read and written under "mValue" whichever key set is in use, unlike
    // NetIntValue.
    std::int32_t mValue = 0;
    std::string mCode;
    std::string mSecretKey;

    NetLotteryValue() = default;
    // Sets the value alone; the two texts stay empty and mError stays 0.
    explicit NetLotteryValue(std::int32_t v) : mValue(v) {}
    std::int32_t Value() const { return mValue; }
    const std::string& Code() const { return mCode; }
    const std::string& SecretKey() const { return mSecretKey; }

    nlohmann::ordered_json ToJson() const override {
        nlohmann::ordered_json json = NetValue::ToJson();
        json["mValue"] = mValue;
        json["mCode"] = mCode;
        json["mSecretKey"] = mSecretKey;
        return json;
    }
    void FromJson(const nlohmann::json& json) override {
        NetValue::FromJson(json);
        Read(json, "mValue", mValue);
        Read(json, "mCode", mCode);
        Read(json, "mSecretKey", mSecretKey);
    }
};

// A third-party login.
class NetLoginData : public NetValue {
public:
    // The field names here are the wire keys, in lower case and without the m prefix of the other
    // records. Lookup is case-sensitive, so "openId" or "mOpenId" would be ignored.
    std::string openid;
    std::string name;
    std::string iconurl;

    NetLoginData() = default;
    // Both parameters are strings, so swapped arguments compile; the id comes first. iconurl stays
    // empty until it is assigned or read.
    NetLoginData(std::string openId, std::string nickName)
        : openid(std::move(openId)), name(std::move(nickName)) {}
    const std::string& OpenId() const { return openid; }
    const std::string& NickName() const { return name; }
    const std::string& Icon() const { return iconurl; }

    nlohmann::ordered_json ToJson() const override {
        nlohmann::ordered_json json = NetValue::ToJson();
        json["openid"] = openid;
        json["name"] = name;
        json["iconurl"] = iconurl;
        return json;
    }
    void FromJson(const nlohmann::json& json) override {
        NetValue::FromJson(json);
        Read(json, "openid", openid);
        Read(json, "name", name);
        Read(json, "iconurl", iconurl);
    }
};

// A player as the server keeps it.
class NetPlayerData : public NetValue {
public:
    std::string mPlayerId;
    std::int32_t mDailyReward = 0;
    // 32 bits wide: 1700000000 fits, but a millisecond time such as 1700000000000 throws on
    // reading.
    std::int32_t mLastLoginTime = 0;
    bool mNewUser = false;
    std::int32_t mMoney = 0;
    std::string mOpenId;
    std::int32_t mNewPlayerReward = 0;
    std::int32_t mPassLevelBonus = 0;
    std::int32_t mScore = 0;
    std::int32_t mLevel = 0;
    std::string mNickName;
    std::string mIconUrl;

    const std::string& PlayerId() const { return mPlayerId; }
    std::int32_t DailyReward() const { return mDailyReward; }
    std::int32_t LastLoginTime() const { return mLastLoginTime; }
    bool NewUser() const { return mNewUser; }
    std::int32_t Money() const { return mMoney; }
    const std::string& OpenId() const { return mOpenId; }
    std::int32_t NewPlayerReward() const { return mNewPlayerReward; }
    std::int32_t PassLevelBonus() const { return mPassLevelBonus; }
    std::int32_t Score() const { return mScore; }
    std::int32_t Level() const { return mLevel; }
    const std::string& NickName() const { return mNickName; }
    const std::string& IconUrl() const { return mIconUrl; }

    // Both overrides have to list the same keys for a record to survive being written and read
    // back.
    nlohmann::ordered_json ToJson() const override;
    void FromJson(const nlohmann::json& json) override;
};

}  // namespace tavrik
