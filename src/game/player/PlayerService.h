#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "framework/app/TimerComponent.h"
#include "framework/core/Vector.h"
#include "game/player/ConditionId.h"
#include "game/player/GMUserData.h"
#include "game/player/IPlayerServerGateway.h"
#include "game/player/MergeMode.h"
#include "game/player/PlayerFruitData.h"
#include "game/player/PlayerServiceHooks.h"
#include "game/player/PlayerTimeData.h"
#include "game/player/RedPointData.h"
#include "game/player/WeaponData.h"
#include "game/util/Singleton.h"

namespace tavrik {

// The one place through which the game reads and changes the player's persistent state. It
// loads the records once (InitData), upgrades an older user record from the user-info table,
// keeps the live copies and offers one operation per kind of change; every change writes its
// whole record back to the settings store before it returns (the store makes it durable at the
// end of the frame). It also holds what lives only while the app runs: the merge mode, the
// fruits reached in this game, the shake flag, the server conditions and the check points.
//
// Collaborators come from the registry (settings, events, timers, data tables, configuration)
// and from two static seams that outlive the instance: the server gateway and the hooks into
// analytics, sound and the debug window. Operations that need a record throw std::logic_error
// when called before InitData. Main thread only.
class PlayerService : public Singleton<PlayerService> {
public:
    // --- Seams (kept across Reset) -------------------------------------------------------------
    // Connects the server layer (not owned; it must outlive its use). Null disconnects it.
    static void SetServerGateway(IPlayerServerGateway* gateway);
    static IPlayerServerGateway* ServerGateway();
    // Replaces the hooks into analytics, sound and the debug window.
    static void SetHooks(PlayerServiceHooks hooks);
    static const PlayerServiceHooks& Hooks();

    // --- Start-up and saving -------------------------------------------------------------------
    // Loads or creates the four records, upgrades the user record (CheckVersion), starts the
    // command handler and sets InitFinish. Throws std::logic_error when the registry has no
    // settings component. A second call only logs a warning.
    void InitData();
    // Seeds the user fields that the stored record does not know yet from the user-info table,
    // then saves the user record.
    void CheckVersion();
    // InitData has finished; the one-second tick waits for it.
    bool InitFinish() const { return m_InitFinish; }

    // Each writes one whole record under its key ("UsetData", "WeaponData", "RedPointData",
    // "PlayerTimeData", "PlayerFruitData"). Without a settings component: a warning, nothing.
    void SaveUserData();
    void SaveWeaponData();
    void SaveRedPointData();
    void SavePlayerTimeData();
    // Does nothing while there is no fruit bag.
    void SavePlayerFruitData();

    // --- The records ---------------------------------------------------------------------------
    // The live records; throw std::logic_error before InitData. Changes made through these
    // references are stored with the next save of the record.
    GMUserData& UserData();
    ::tavrik::WeaponData& WeaponData();
    ::tavrik::RedPointData& RedPointData();
    ::tavrik::PlayerTimeData& PlayerTimeData();
    // The fruit bag, or null: nothing loads or creates it.
    ::tavrik::PlayerFruitData* PlayerFruitData();
    // Gives the service a fruit bag (or takes it away with nothing); not saved by itself.
    void SetPlayerFruitData(std::optional<::tavrik::PlayerFruitData> fruitBag);

    // --- User record changes (each ends with SaveUserData) -------------------------------------
    // Fertilizer += count (saturating); then the fertilizer red dot (set exactly when some
    // fertilizer is left and the tree is below MaxTreeLevel), then UIChangeEvent::RefreshFeiLiao.
    void AddFeiLiaoCount(std::int32_t count);
    // Tree level += level; sends "DevelopmentProgress1" with "MaxTree" = the new level.
    void AddTreeLevel(std::int32_t level);
    // Tree experience = exp.
    void SetTreeExp(std::int32_t exp);
    // Tree experience += exp.
    void AddTreeExp(std::int32_t exp);
    // Ad-paid fertilizer uses left today += count (the garden passes -1 per use).
    void AddADShiFeiCount(std::int32_t count);
    // The daily refill of the ad-paid fertilizer uses: with network time, and when the last
    // refill is not on today's date, set them to ADShiFeiCount and remember now; saves only then.
    void RefreshADShiFeiCountToday();
    void SetBestScore(std::int32_t score);
    void SetSesameBestScore(std::int32_t score);
    // Current level += 1.
    void LevelClear();
    // Games started += 1.
    void AddHistoryGameTime();
    void SetHistoryMaxFruit(std::int32_t fruit);
    void SetHistoryMinFruit(std::int32_t fruit);
    // Watermelons made += 1.
    void AddMergeWatermelonTimes();
    void SetHasMergeWatermelon();
    void SetHasMergeTwoWatermelon();
    void SetHasMergeHalfWatermelon();
    // A combo of 5, 6, 7 or 8 sets its flag; any other value changes nothing (still saves).
    void ComboAchieve(std::int32_t combo);
    void SetNeedShowPropBtn(bool show);
    void SetForeknowState(bool show);
    void CompleteGuide();
    void AgreePrivacy();
    // Toggle music, sound effects and vibration; each sends its settings statistics event
    // (8000, 8001, 8002 with "SettingForm" and "1" on / "0" off). Music turned off also stops
    // the music.
    void ChangeMusicState();
    void ChangeSoundState();
    void ChangeShakeState();
    // The player id handed to statistics.
    const std::string& GetPlayerId();

    // --- Other records -------------------------------------------------------------------------
    // Prop counts += num, never below 0; save WeaponData.
    void AddHammerNum(std::int32_t num);
    void AddRiseRedLineNum(std::int32_t num);
    void AddGravityModelNum(std::int32_t num);
    // Set the "used once" flags; save WeaponData.
    void SetUseHammer();
    void SetUseRiseRedLine();
    void SetUseGravityModel();
    void SetUseForeKnow();
    // Fires RedPointEvent::SignReward with `show`, then stores the flag.
    void SetRedPointSignIn(bool show);
    void SetRedPointOnlineReward(bool show);
    void SetRedPointGiveManure(bool show);
    // Next online reward: id += 1 and, when the table has that id, its countdown.
    void GetOnLineReward();
    // The day's online rewards from the start: id 0 and, when the table has it, its countdown.
    void ReSetOnLineReward();
    // Takes the online reward of id 0 (unchanged when the table has none).
    void RefreshOnLineReward();
    // A new sign-in cycle: sign-ins collected = 0.
    void ReSetSignDay();
    // Records a sign-in now (game clock) and counts it.
    void RefreshSignData();
    // The first bag entry of that fruit gets changeNum more; no bag or no entry: nothing.
    void ChangeFruitNum(std::int32_t fruitId, std::int32_t changeNum);

    // --- Server conditions ---------------------------------------------------------------------
    // Asks the server for its condition list unless one is known or a request runs. Failures
    // are retried without end: while a network connection exists after at least 1 second of
    // real time since the failed request was sent, otherwise after 3 seconds; an empty list
    // after 10 seconds. A known list switches ShowAllLog (condition 1), IsDebugCheat (3) and
    // SkipAd (5) of the configuration.
    void RequestCondition();
    // The value of that condition, or 0 when the server sent none.
    std::int32_t GetCondition(std::int32_t id) const;
    std::int32_t GetCondition(ConditionId id) const {
        return GetCondition(static_cast<std::int32_t>(id));
    }
    // A condition request has succeeded.
    bool IsGetCondition() const { return m_IsGetCondition; }
    // A condition request is under way (or a list is known, which ends the requests).
    bool IsGetingCondition() const { return mIsGetingCondition; }

    // --- Values of this run --------------------------------------------------------------------
    MergeMode CurrentMergeMode() const { return m_CurrentMergeMode; }
    void SetCurrentMergeMode(MergeMode mode) { m_CurrentMergeMode = mode; }
    // Highest fruit value made in this watermelon-mode game.
    std::int32_t MaxFruitID() const { return m_MaxFruitID; }
    void SetMaxFruitID(std::int32_t id) { m_MaxFruitID = id; }
    // Lowest 111 - fruit value made in this sesame-mode game.
    std::int32_t MinFruitID() const { return m_MinFruitID; }
    void SetMinFruitID(std::int32_t id) { m_MinFruitID = id; }
    // The gravity-mode shake is playing.
    bool IsShakeState() const { return m_IsShakeState; }
    void SetIsShakeState(bool shaking) { m_IsShakeState = shaking; }

    // --- Check points (not stored) -------------------------------------------------------------
    void AddCheckPoint(fw::Vec3 point);
    // The point at `index`, or the zero point when index is negative or not below the count.
    fw::Vec3 GetCheckPointByIndex(int index) const;
    void ClearCheckPoint();
    const std::vector<fw::Vec3>& CheckPointList() const { return m_CheckPointList; }

private:
    friend class Singleton<PlayerService>;
    PlayerService();
    ~PlayerService();
    PlayerService(const PlayerService&) = delete;
    PlayerService& operator=(const PlayerService&) = delete;

    void OnConditionReply(std::uint64_t serial, const ConditionReply& reply);
    // Arms (or re-arms) the one retry timer, in real seconds.
    void ScheduleConditionRetry(float seconds);

    std::optional<GMUserData> userData;
    std::optional<::tavrik::WeaponData> weaponData;
    std::optional<::tavrik::RedPointData> redPointData;
    std::optional<::tavrik::PlayerTimeData> playerTimeData;
    std::optional<::tavrik::PlayerFruitData> playerFruitData;

    std::map<std::int32_t, std::int32_t> mConditionList;
    bool mIsGetingCondition = false;
    bool m_IsGetCondition = false;
    // Serial of the request whose answer is awaited; 0 when none is.
    std::uint64_t m_PendingConditionSerial = 0;
    std::uint64_t m_LastConditionSerial = 0;
    // Runs for 1 real second after each request is sent; a retry waits for it to end.
    fw::TimerHandle m_ConditionPaceTimer = 0;
    // Lets late gateway answers see that this instance is gone.
    std::shared_ptr<PlayerService*> m_Self;

    bool m_InitFinish = false;
    bool m_IsShakeState = false;
    std::int32_t m_MaxFruitID = 1;
    std::int32_t m_MinFruitID = 1;
    MergeMode m_CurrentMergeMode = MergeMode::MergeWatermelon;
    std::vector<fw::Vec3> m_CheckPointList;
};

}  // namespace tavrik
