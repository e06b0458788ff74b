#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "game/player/RecordFieldList.h"
#include "game/player/UserData.h"

namespace tavrik {

// The user record, stored under "UsetData": settings, scores, fertilizer, the fruit tree and
// the one-time flags. The constructor gives every field 0, false or the empty text and an empty
// parameter list; a new player's starting values are set by PlayerService::InitData. Fields
// that no current flow reads or changes still belong to the stored form and are kept. The
// date-time texts (`mLastOfflineTime`, `mLastADShiFeiCountTodayRefreshTime`) are game-clock
// times as "yyyy-MM-dd HH:mm:ss"; empty means never.
class GMUserData {
public:
    // clang-format off
#define TAVRIK_GMUSERDATA_FIELDS(X)                                                              \
    X(std::vector<UserData>, userDataList, UserDataList, {}) /* parameters already known */      \
    X(std::int32_t, currentLevel, CurrentLevel, 0) /* games finished plus one */                \
    X(std::int32_t, passLevelNum, PassLevelNum, 0)                                               \
    X(bool, mGameMusic, MGameMusic, false)                                                       \
    X(bool, mGameSoundEffect, MGameSoundEffect, false)                                           \
    X(std::string, userId, UserId, {}) /* player id for statistics */                           \
    X(std::string, mOpenId, OpenId, {})                                                          \
    X(std::string, mName, NickName, {})                                                          \
    X(std::string, mGender, Gender, {})                                                          \
    X(std::string, mIconUrl, IconUrl, {})                                                        \
    X(bool, iscompleteGuide, IscompleteGuide, false) /* the garden guide was shown */            \
    X(std::int32_t, rebornItemNum, RebornItemNum, 0)                                             \
    X(std::int32_t, stamina, Stamina, 0)                                                         \
    X(std::int32_t, bestScore, BestScore, 0) /* best score, watermelon mode */                  \
    X(std::int32_t, sesameBestScore, SesameBestScore, 0) /* best score, sesame mode */          \
    X(bool, hasMergeWatermelon, HasMergeWatermelon, false) /* opens the sesame mode */          \
    X(bool, hasMergeTwoWatermelon, HasMergeTwoWatermelon, false)                                 \
    X(std::int32_t, mergeWatermelonTimes, MergeWatermelonTimes, 0) /* watermelons, all games */ \
    X(std::int32_t, historyGameTimes, HistoryGameTimes, 0) /* games started, all time */        \
    X(std::int32_t, historyMergeMaxFruit, HistoryMergeMaxFruit, 0) /* best fruit, watermelon */ \
    X(std::int32_t, historyMergeMinFruit, HistoryMergeMinFruit, 0) /* best 111 - fruit, sesame */ \
    X(bool, hasMergeHalfWatermelon, HasMergeHalfWatermelon, false)                               \
    X(bool, hasComboFive, HasComboFive, false)                                                   \
    X(bool, hasComboSix, HasComboSix, false)                                                     \
    X(bool, hasComboSeven, HasComboSeven, false)                                                 \
    X(bool, hasComboEight, HasComboEight, false)                                                 \
    X(bool, hasAgreePrivacy, HasAgreePrivacy, false)                                             \
    X(std::int32_t, mVersion, Version, 0)                                                        \
    X(std::int64_t, mGold, Gold, 0)                                                              \
    X(std::int32_t, mDiamond, Diamond, 0)                                                        \
    X(std::string, mLastLoginTime, LastLoginTime, {})                                            \
    X(std::int32_t, mOnLineRewardCountDownTime, OnLineRewardCountDownTime, 0)                    \
    X(std::int32_t, mOnLineRewardID, OnLineRewardID, 0)                                          \
    X(std::string, mLastOfflineTime, LastOfflineTime, {}) /* last app exit, game clock */        \
    X(std::string, mLastTaskUpdateTime, LastTaskUpdateTime, {})                                  \
    X(std::string, mLastOnLineRewardUpdateTime, LastOnLineRewardUpdateTime, {})                  \
    X(std::int32_t, mPlayerLevel, PlayerLevel, 0)                                                \
    X(std::int32_t, mExp, Exp, 0)                                                                \
    X(std::int32_t, mRoleId, RoleId, 0)                                                          \
    X(std::int32_t, mSkinId, SkinId, 0)                                                          \
    X(bool, mGameShake, GameShake, false) /* vibration switch */                                 \
    X(std::int32_t, mQualitySetting, QualitySetting, 0)                                          \
    X(std::int32_t, mSignInDay, SignInDay, 0)                                                    \
    X(std::string, mLastSignInTime, LastSignInTime, {})                                          \
    X(std::int32_t, mRank, Rank, 0)                                                              \
    X(std::int32_t, mHistoryMaxRank, HistoryMaxRank, 0)                                          \
    X(std::int32_t, mWinningStreak, WinningStreak, 0)                                            \
    X(std::int32_t, mRewardedMaxRank, RewardedMaxRank, 0)                                        \
    X(bool, mIsHadShowIOSStarWindow, IsHadShowIOSStarWindow, false)                              \
    X(bool, mNeedShowPropBtn, NeedShowPropBtn, false) /* set when a game is lost */              \
    X(bool, mForeknowForm, ForeknowForm, false) /* next-fruit preview switched on */             \
    X(std::int32_t, mADShiFeiCountToday, ADShiFeiCountToday, 0) /* ad fertilizer uses left */   \
    X(std::string, mLastADShiFeiCountTodayRefreshTime, LastADShiFeiCountTodayRefreshTime, {})    \
    X(std::int32_t, mTreeLevel, TreeLevel, 0) /* fruit-tree level */                            \
    X(std::int32_t, mFeiLiaoCount, FeiLiaoCount, 0) /* fertilizer owned */                      \
    X(bool, hasNoviceGuide, HasNoviceGuide, false)                                               \
    X(float, mTreeExp, TreeExp, 0.0f) /* experience inside the tree level, whole numbers */
    // clang-format on

    TAVRIK_GMUSERDATA_FIELDS(TAVRIK_RECORD_MEMBER)
    TAVRIK_GMUSERDATA_FIELDS(TAVRIK_RECORD_PROPERTY)

    // Copies the gold and diamond counts of `other`.
    void CopyUserData(const GMUserData& other) {
        mGold = other.mGold;
        mDiamond = other.mDiamond;
    }

    bool operator==(const GMUserData&) const = default;

    // The fields that only ever grow from zero (scores, games, levels reached).
    static std::span<const RecordRange> Ranges() {
        static constexpr RecordRange kRanges[] = {
            {"currentLevel", 0.0, kRecordCountMax},
            {"bestScore", 0.0, kRecordCountMax},
            {"sesameBestScore", 0.0, kRecordCountMax},
            {"mergeWatermelonTimes", 0.0, kRecordCountMax},
            {"historyGameTimes", 0.0, kRecordCountMax},
            {"historyMergeMaxFruit", 0.0, kRecordCountMax},
            {"historyMergeMinFruit", 0.0, kRecordCountMax},
        };
        return kRanges;
    }

    TAVRIK_RECORD_FIELDS(GMUserData, TAVRIK_GMUSERDATA_FIELDS)
};

}  // namespace tavrik
