/*
 * Converts the protocol's plain records between C++ members and JSON objects. FromJson first
 * insists on an object and then reads member by member through NetRecord::Read, which picks the
 * check from the field's C++ type, so changing a field's type also changes which replies are
 * accepted. ToJson inserts the same keys in a fixed order, and ordered_json keeps that order when
 * the text is written. The records derive straight from NetRecord and hold no error code: an
 * "mError" beside their members is ignored as unknown. Nested records and lists recurse through
 * Read and Write.
 */
#pragma once

#include <cstdint>
#include <string>
#include <utility>

#include "game/net/NetRecord.h"

namespace tavrik {

// The element records of the server protocol: list items of reply payloads (conditions,
// notices, mails, ranks) and the few request payloads. Members are named as on the wire;
// accessors as the game reads them. They are small and only ever used together with the value
// records, so they live in one file.
// One server switch of the "findCondition" reply: condition id and value.
class TKCondition : public NetRecord {
public:
    // ReadInteger accepts a JSON integer that fits 32 bits: 2147483647 is stored, while
    // 2147483648, 1.5, 1.0 and "1" throw.
    std::int32_t mId = 0;
    std::int32_t mValue = 0;

    std::int32_t Id() const { return mId; }
    std::int32_t Value() const { return mValue; }

    nlohmann::ordered_json ToJson() const override {
        // Starts from an explicit object: a default-made JSON value is null, and a record must
        // always go out as an object.
        nlohmann::ordered_json json = nlohmann::ordered_json::object();
        json["mId"] = mId;
        json["mValue"] = mValue;
        return json;
    }
    void FromJson(const nlohmann::json& json) override {
        // Must come before the reads. On an array or a number, find() simply reports nothing
        // found, so without this check such a payload would pass as a record full of defaults. A
        // null payload is refused here too, although a null member is skipped by Read.
        RequireObject(json, "TKCondition");
        // A missing member leaves the field as it was, which is the default only on a fresh
        // record. Reading {"mId":3} into a record holding id 1, value 9 gives id 3, value 9.
        Read(json, "mId", mId);
        Read(json, "mValue", mValue);
    }
};

// A notice of the "findNotice" reply. mDate is milliseconds and may pass 2^31.
class NoticeData : public NetRecord {
public:
    std::string mId;
    std::string mContent;
    std::string mReward;
    // Needs 64 bits: a time such as 1700000000000 lies far above 2147483647, and ReadInteger would
    // throw for a 32-bit field.
    std::int64_t mDate = 0;
    // A number, not a bool: the reply has to carry 0 or 1 here, since JSON true or false fails the
    // whole-number check.
    std::int32_t mIsReceive = 0;
    std::string mSignature;

    const std::string& Id() const { return mId; }
    const std::string& Content() const { return mContent; }
    const std::string& Reward() const { return mReward; }
    std::int64_t Date() const { return mDate; }
    std::int32_t IsReceive() const { return mIsReceive; }
    const std::string& Signature() const { return mSignature; }

    nlohmann::ordered_json ToJson() const override {
        // The order of these insertions is the order of the members in the text. FromJson looks
        // members up by name and does not depend on it.
        nlohmann::ordered_json json = nlohmann::ordered_json::object();
        json["mId"] = mId;
        json["mContent"] = mContent;
        json["mReward"] = mReward;
        json["mDate"] = mDate;
        json["mIsReceive"] = mIsReceive;
        json["mSignature"] = mSignature;
        return json;
    }
    void FromJson(const nlohmann::json& json) override {
        RequireObject(json, "NoticeData");
        Read(json, "mId", mId);
        Read(json, "mContent", mContent);
        Read(json, "mReward", mReward);
        Read(json, "mDate", mDate);
        Read(json, "mIsReceive", mIsReceive);
        // The key must match in exact case. A misspelt key raises no error: the field just keeps
        // its default.
        Read(json, "mSignature", mSignature);
    }
};

// A mail as the framework layer's decoder reads it: the date is text, content comes before title.
class TKMail : public NetRecord {
public:
    std::string mId;
    std::int32_t mType = 0;
    std::string mContent;
    std::string mTitle;
    std::string mReward;
    // Text, unlike the 64-bit mDate of MailData. An unquoted 1700000000000 throws here, and the
    // quoted form throws there, so the JSON of one mail record cannot be read by the other.
    std::string mDate;
    std::int32_t mReceive = 0;

    const std::string& Id() const { return mId; }
    std::int32_t Type() const { return mType; }
    const std::string& Content() const { return mContent; }
    const std::string& Title() const { return mTitle; }
    const std::string& Reward() const { return mReward; }
    const std::string& Date() const { return mDate; }
    std::int32_t Receive() const { return mReceive; }

    nlohmann::ordered_json ToJson() const override {
        // Content goes out before title, the reverse of MailData. The difference shows in the
        // written text and not when reading.
        nlohmann::ordered_json json = nlohmann::ordered_json::object();
        json["mId"] = mId;
        json["mType"] = mType;
        json["mContent"] = mContent;
        json["mTitle"] = mTitle;
        json["mReward"] = mReward;
        json["mDate"] = mDate;
        json["mReceive"] = mReceive;
        return json;
    }
    void FromJson(const nlohmann::json& json) override {
        RequireObject(json, "TKMail");
        Read(json, "mId", mId);
        Read(json, "mType", mType);
        Read(json, "mContent", mContent);
        Read(json, "mTitle", mTitle);
        Read(json, "mReward", mReward);
        // Any text is accepted, including an empty one; nothing here checks that it forms a date.
        Read(json, "mDate", mDate);
        Read(json, "mReceive", mReceive);
    }
};

// A mail as the game's handler reads a "findMail" reply: the date is milliseconds, title before
// content.
class MailData : public NetRecord {
public:
    std::string mId;
    std::int32_t mType = 0;
    std::string mTitle;
    std::string mContent;
    std::string mReward;
    // Whole milliseconds. A value with a fraction or an exponent, such as 1.7e12, is parsed as a
    // floating-point number and refused even when it is mathematically whole.
    std::int64_t mDate = 0;
    std::int32_t mReceive = 0;

    const std::string& ID() const { return mId; }
    std::int32_t Type() const { return mType; }
    // Returns the title; the wire key stays "mTitle".
    const std::string& Name() const { return mTitle; }
    const std::string& Content() const { return mContent; }
    const std::string& Reward() const { return mReward; }
    std::int64_t Date() const { return mDate; }
    std::int32_t Receive() const { return mReceive; }
    // Changes this copy of the mail alone and sends nothing. Reading the record again from a reply
    // that carries "mReceive" overwrites the value.
    void SetReceive(std::int32_t receive) { mReceive = receive; }

    nlohmann::ordered_json ToJson() const override {
        nlohmann::ordered_json json = nlohmann::ordered_json::object();
        json["mId"] = mId;
        json["mType"] = mType;
        json["mTitle"] = mTitle;
        json["mContent"] = mContent;
        json["mReward"] = mReward;
        json["mDate"] = mDate;
        json["mReceive"] = mReceive;
        return json;
    }
    void FromJson(const nlohmann::json& json) override {
        RequireObject(json, "MailData");
        Read(json, "mId", mId);
        Read(json, "mType", mType);
        Read(json, "mTitle", mTitle);
        Read(json, "mContent", mContent);
        Read(json, "mReward", mReward);
        // Same key as in TKMail but checked as an integer, because the overload of ReadValue
        // follows the field's type.
        Read(json, "mDate", mDate);
        Read(json, "mReceive", mReceive);
    }
};

// One row of a leaderboard.
class TKRankingData : public NetRecord {
public:
    std::string mId;
    // Taken as sent: the record neither computes the order from mScore nor checks the two against
    // each other.
    std::int32_t mOrder = 0;
    std::string mIcon;
    std::string mName;
    std::int32_t mScore = 0;
    std::int32_t mCrossId = 0;

    const std::string& Id() const { return mId; }
    std::int32_t Order() const { return mOrder; }
    const std::string& Icon() const { return mIcon; }
    // The accessor's name differs from the field and from the wire key, which is "mName".
    const std::string& NickName() const { return mName; }
    std::int32_t Score() const { return mScore; }
    std::int32_t CrossId() const { return mCrossId; }

    nlohmann::ordered_json ToJson() const override {
        nlohmann::ordered_json json = nlohmann::ordered_json::object();
        json["mId"] = mId;
        json["mOrder"] = mOrder;
        json["mIcon"] = mIcon;
        json["mName"] = mName;
        json["mScore"] = mScore;
        json["mCrossId"] = mCrossId;
        return json;
    }
    void FromJson(const nlohmann::json& json) override {
        RequireObject(json, "TKRankingData");
        Read(json, "mId", mId);
        // Negative whole numbers pass as well; ReadInteger tests the limits of the 32-bit type,
        // not whether a position makes sense.
        Read(json, "mOrder", mOrder);
        Read(json, "mIcon", mIcon);
        Read(json, "mName", mName);
        Read(json, "mScore", mScore);
        Read(json, "mCrossId", mCrossId);
    }
};

// The "playerLogin" reply.
class NetUserData : public NetRecord {
public:
    std::string mPlayerId;
    // 64 bits wide, while NetPlayerData keeps a member of the same name in 32 bits. A value above
    // 2147483647 is accepted here and throws there.
    std::int64_t mLastLoginTime = 0;
    // Stays false when the reply leaves the member out or sends null, so an absent flag reads as
    // an existing player.
    bool mNewUser = false;

    nlohmann::ordered_json ToJson() const override {
        nlohmann::ordered_json json = nlohmann::ordered_json::object();
        json["mPlayerId"] = mPlayerId;
        json["mLastLoginTime"] = mLastLoginTime;
        json["mNewUser"] = mNewUser;
        return json;
    }
    void FromJson(const nlohmann::json& json) override {
        RequireObject(json, "NetUserData");
        Read(json, "mPlayerId", mPlayerId);
        Read(json, "mLastLoginTime", mLastLoginTime);
        // Accepts JSON true and false alone; 0, 1 or "true" throws.
        Read(json, "mNewUser", mNewUser);
    }
};

// A score upload (request payload).
class UploadScoreData : public NetRecord {
public:
    std::int32_t mScore = 0;
    std::int32_t mCrossId = 0;
    std::int32_t mType = 0;

    UploadScoreData() = default;
    // Three parameters of one type, so the compiler cannot notice swapped arguments. The order is
    // score, crossId, type: (100, 5, 1) is written as {"mScore":100,"mCrossId":5,"mType":1}.
    UploadScoreData(std::int32_t score, std::int32_t crossId, std::int32_t type)
        : mScore(score), mCrossId(crossId), mType(type) {}
    std::int32_t Score() const { return mScore; }
    std::int32_t CrossId() const { return mCrossId; }
    std::int32_t Type() const { return mType; }

    nlohmann::ordered_json ToJson() const override {
        nlohmann::ordered_json json = nlohmann::ordered_json::object();
        json["mScore"] = mScore;
        json["mCrossId"] = mCrossId;
        json["mType"] = mType;
        return json;
    }
    void FromJson(const nlohmann::json& json) override {
        RequireObject(json, "UploadScoreData");
        Read(json, "mScore", mScore);
        Read(json, "mCrossId", mCrossId);
        Read(json, "mType", mType);
    }
};

// An upload of any record with a type tag (request payload).
template <class T>
class UploadData : public NetRecord {
public:
    std::int32_t mType = 0;
    // T must be default-constructible, and a type that NetRecord::Write and Read can handle: a
    // number, a string, a vector, another NetRecord or a type with its own JSON conversion.
    T mData{};

    UploadData() = default;
    // Takes data by value and moves it in, so a caller passing a temporary or a moved record
    // avoids a copy.
    UploadData(std::int32_t type, T data) : mType(type), mData(std::move(data)) {}
    std::int32_t Type() const { return mType; }
    const T& Data() const { return mData; }

    nlohmann::ordered_json ToJson() const override {
        nlohmann::ordered_json json = nlohmann::ordered_json::object();
        json["mType"] = mType;
        // Write calls ToJson when T is a record, so the payload nests. Type 2 with
        // UploadScoreData(100, 5, 1) gives
        // {"mType":2,"mData":{"mScore":100,"mCrossId":5,"mType":1}}; the two mType members sit on
        // different levels and do not clash.
        json["mData"] = Write(mData);
        return json;
    }
    void FromJson(const nlohmann::json& json) override {
        RequireObject(json, "UploadData");
        Read(json, "mType", mType);
        // For a record T this ends in mData.FromJson, which updates the existing mData in place.
        // An error inside it names the inner member, for instance mScore, and not mData.
        Read(json, "mData", mData);
    }
};

}  // namespace tavrik
