/*
 * Keeps the player's records in memory, changes them through small methods and writes a changed
 * record back whole to the settings store. InitData has to run first: it loads or creates the
 * records, and the accessors that return references throw until it has. The fruit bag stands
 * apart, since it is handed in through SetPlayerFruitData and may be absent. The service also asks
 * a server gateway for a list of conditions, matches answers to requests by serial number and
 * spaces out retries with timers. The gateway and the hooks sit in static slots shared by all
 * instances, and either may be unset.
 */
#include "game/player/PlayerService.h"

#include <algorithm>
#include <exception>
#include <limits>
#include <stdexcept>
#include <string>
#include <tuple>
#include <variant>
#include <vector>

#include "framework/app/TimerComponent.h"
#include "framework/data/DataTableComponent.h"
#include "framework/event/EventComponent.h"
#include "framework/log/Log.h"
#include "framework/settings/SettingComponent.h"
#include "game/board/RedPointEventArgs.h"
#include "game/board/UIChangeEventArgs.h"
#include "game/config/GMOnLineRewardInfo.h"
#include "game/config/GMUserInfo.h"
#include "game/net/GMTimeUtils.h"
#include "game/platform/GMDebug.h"
#include "game/player/PlayerRecordStore.h"
#include "game/player/UserParamCatalogue.h"
#include "game/shell/GMConfigComponent.h"
#include "game/shell/GameEntryBase.h"

namespace tavrik {
namespace {

// Timer keys of the condition request (owner: the service).
constexpr const char* kConditionRetryKey = "PlayerService.ConditionRetry";
constexpr const char* kConditionPaceKey = "PlayerService.ConditionPace";
// Real seconds: the shortest gap between two condition requests, the wait while offline, and the
// wait after an empty list.
constexpr float kConditionMinGap = 1.0f;
constexpr float kConditionOfflineRetry = 3.0f;
constexpr float kConditionEmptyRetry = 10.0f;

// Statistics constants of the three settings switches.
constexpr int kMusicEvent = 8000;
constexpr int kSoundEvent = 8001;
constexpr int kShakeEvent = 8002;

// The slot holds a plain pointer and does not own the gateway. Whoever sets it must set it back to
// null before the gateway is destroyed.
IPlayerServerGateway*& GatewaySlot() {
    static IPlayerServerGateway* gateway = nullptr;
    return gateway;
}

// Until SetHooks is called the hooks are default-made, so callers test a hook before calling it.
PlayerServiceHooks& HooksSlot() {
    static PlayerServiceHooks hooks;
    return hooks;
}

// The registry's configuration, or the built-in defaults when there is none (tools, tests).
const GMConfigComponentBase& Config() {
    static const GMConfigComponentBase defaults;
    const GMConfigComponent* config = GameEntryBase::GmConfig();
    return config != nullptr ? static_cast<const GMConfigComponentBase&>(*config) : defaults;
}

// Counts are added with saturation: a count that overflowed would wrap to a huge negative.
std::int32_t SaturatingAdd(std::int32_t a, std::int32_t b) {
    // The sum is formed in 64 bits, where two 32-bit values cannot overflow, and then clamped:
    // 2147483647 + 1 stays 2147483647.
    const std::int64_t sum = static_cast<std::int64_t>(a) + b;
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(
        sum, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
}

// A prop stock does not go below zero: 2 hammers with num -5 leave 0. A negative num is how props
// are spent.
std::int32_t AddProp(std::int32_t count, std::int32_t num) {
    return std::max(0, SaturatingAdd(count, num));
}

// Gives null when no data table component is registered, so callers must test the result before
// they use it.
template <typename TRow>
const fw::DataTable<TRow>* TableOf() {
    const fw::DataTableComponent* tables = GameEntryBase::DataTable();
    return tables == nullptr ? nullptr : tables->GetDataTable<TRow>();
}

const GMOnLineRewardInfo* OnLineRewardRow(std::int32_t id) {
    const auto* table = TableOf<GMOnLineRewardInfo>();
    return table == nullptr ? nullptr : table->GetDataRow(id);
}

// Reading an empty optional would be undefined behaviour, so a call made before InitData ends in
// an exception that names the record.
template <typename T>
T& Require(std::optional<T>& record, const char* name) {
    if (!record) {
        throw std::logic_error(std::string("PlayerService: the ") + name +
                               " record is not loaded; call InitData first.");
    }
    return *record;
}

// Without an event component the event is dropped silently. A change to a record therefore must
// not depend on a listener having run.
template <typename E, typename... Args>
void FireEvent(const void* sender, Args&&... args) {
    if (fw::EventComponent* events = GameEntryBase::Event()) {
        events->Fire<E>(sender, std::forward<Args>(args)...);
    }
}

// Callers flip the switch first, so `on` is the new state: turning the music off sends "0".
void SendSwitchStatistics(int constantsId, bool on) {
    if (const auto& send = PlayerService::Hooks().statisticsEvent) {
        send(constantsId, 0, "SettingForm", on ? "1" : "0");
    }
}

// The fields are set by hand, while the list entries take their text from newPlayerText in the
// catalogue, so a changed start value may have to be changed in both places. Because the list
// names every catalogue parameter, CheckVersion does not put the table's start values over a new
// record.
GMUserData NewPlayerUserData() {
    GMUserData user;
    user.currentLevel = 1;
    user.mGameMusic = true;
    user.mGameSoundEffect = true;
    user.mName = "Player";
    user.mGameShake = true;
    user.mTreeLevel = 1;
    user.mFeiLiaoCount = 100;
    for (const UserParam& param : UserParamCatalogue::Entries()) {
        user.userDataList.emplace_back(param.id, param.paramsName, param.newPlayerText);
    }
    return user;
}

// Compares one record field with the member pointer held in the parameter's variant and copies the
// field's name on a match. The constexpr test is needed because std::get_if does not compile for a
// type that the variant lacks. Without a match `name` is left as it was.
template <class V>
void MatchField(const UserParam& param, const RecordField<GMUserData, V>& field,
                std::string& name) {
    if constexpr (std::is_same_v<V, std::int32_t> || std::is_same_v<V, bool> ||
                  std::is_same_v<V, std::string>) {
        const auto* member = std::get_if<V GMUserData::*>(&param.field);
        if (member != nullptr && *member == field.member) {
            name = field.name;
        }
    }
}

// The stored member name of a parameter's field.
std::string StoredName(const UserParam& param) {
    std::string name;
    // The fold calls MatchField for each field in the tuple, whatever its type. The name stays
    // empty when no field matches the parameter.
    std::apply([&](const auto&... field) { (MatchField(param, field, name), ...); },
               GMUserData::Fields());
    return name;
}

// True when the list as a whole or one of its elements could not be read. The bracket belongs to
// the prefix: "userDataList[3]" matches, but another member whose name merely starts with the same
// letters does not.
bool ListDamaged(const std::vector<std::string>& damaged) {
    return std::any_of(damaged.begin(), damaged.end(), [](const std::string& path) {
        return path == "userDataList" || path.starts_with("userDataList[");
    });
}

// Only the id decides. An entry counts as present whatever its text holds, so a listed parameter
// is not seeded again.
bool HasEntry(const GMUserData& user, std::int32_t id) {
    return std::any_of(user.userDataList.begin(), user.userDataList.end(),
                       [id](const tavrik::UserData& entry) { return entry.ID == id; });
}

}  // namespace

// --- Seams -----------------------------------------------------------------------------------

void PlayerService::SetServerGateway(IPlayerServerGateway* gateway) {
    GatewaySlot() = gateway;
}

IPlayerServerGateway* PlayerService::ServerGateway() {
    return GatewaySlot();
}

void PlayerService::SetHooks(PlayerServiceHooks hooks) {
    HooksSlot() = std::move(hooks);
}

const PlayerServiceHooks& PlayerService::Hooks() {
    return HooksSlot();
}

// m_Self holds this object's address, and gateway callbacks keep only a weak pointer to it. When
// the service is destroyed the weak pointer expires and a late answer finds nobody. The service
// must stay at the address where it was built.
PlayerService::PlayerService() : m_Self(std::make_shared<PlayerService*>(this)) {}

// The retry timer's callback holds a bare pointer to this service, so its timers must be cancelled
// before the object goes away.
PlayerService::~PlayerService() {
    if (fw::TimerComponent* timer = GameEntryBase::Timer()) {
        timer->CancelOwner(this);
    }
}

// --- Start-up and saving ---------------------------------------------------------------------

void PlayerService::InitData() {
    if (m_InitFinish) {
        fw::Log::Warning("PlayerService.InitData has run already; the live records are kept.");
        return;
    }
    fw::SettingComponent* setting = GameEntryBase::Setting();
    if (setting == nullptr) {
        throw std::logic_error(
            "PlayerService.InitData: the registry has no settings component to load from.");
    }

    std::vector<std::string> damaged;
    // The user record comes first because CheckVersion works on it. `damaged` receives the paths
    // of members that kept their defaults, which is how a broken parameter list is told from one
    // that is merely empty.
    userData =
        PlayerRecordStore::Load<GMUserData>(*setting, PlayerRecordStore::kUserDataKey, &damaged);
    if (!userData) {
        userData = NewPlayerUserData();
        SaveUserData();
    } else if (ListDamaged(damaged)) {
        // The list no longer tells which parameters the record knows, but its stored members
        // do: seeding a parameter whose value is stored would put the table's start value over
        // the player's own (fertilizer, tree level).
        const nlohmann::json stored = nlohmann::json::parse(
            setting->GetObjectJson(PlayerRecordStore::kUserDataKey).value_or("{}"), nullptr, false);
        // This pass reads the stored text again, so it must come before SaveUserData replaces that
        // text. A parameter whose member is stored gets an entry made from the loaded record; one
        // whose member is absent stays unlisted, and CheckVersion can then seed it from the table.
        for (const UserParam& param : UserParamCatalogue::Entries()) {
            if (!HasEntry(*userData, param.id) && stored.is_object() &&
                stored.contains(StoredName(param))) {
                userData->userDataList.push_back(UserParamCatalogue::MakeEntry(*userData, param));
            }
        }
        SaveUserData();
    } else if (userData->userDataList.empty()) {
        // A record from before the parameter list: list what it already holds. Ids 14 to 21 are
        // left to CheckVersion, which seeds them from the table.
        for (const UserParam& param : UserParamCatalogue::Entries()) {
            if (param.id <= 13 || param.id >= 22) {
                userData->userDataList.push_back(UserParamCatalogue::MakeEntry(*userData, param));
            }
        }
        SaveUserData();
    }
    CheckVersion();

    weaponData =
        PlayerRecordStore::Load<::tavrik::WeaponData>(*setting, PlayerRecordStore::kWeaponDataKey);
    // The gift of one of each prop is made only when Load gives nothing. A record that is damaged
    // in part still counts as loaded and keeps the stock that could be read.
    if (!weaponData) {
        weaponData.emplace();
        weaponData->hammerNum = 1;
        weaponData->riseRedLineNum = 1;
        weaponData->gravityModelNum = 1;
        SaveWeaponData();
    }
    redPointData = PlayerRecordStore::Load<::tavrik::RedPointData>(
        *setting, PlayerRecordStore::kRedPointDataKey);
    if (!redPointData) {
        redPointData.emplace();
        SaveRedPointData();
    }
    playerTimeData = PlayerRecordStore::Load<::tavrik::PlayerTimeData>(
        *setting, PlayerRecordStore::kPlayerTimeDataKey);
    if (!playerTimeData) {
        playerTimeData.emplace();
        SavePlayerTimeData();
    }

    // The command handler starts after the records are in place, so commands that touch them do
    // not meet an empty record.
    if (IPlayerServerGateway* gateway = ServerGateway()) {
        gateway->InitCommandHandler();
    } else {
        GMDebug::Log(
            "PlayerService: no server gateway is connected; the command handler is "
            "not started.");
    }
    // Set last: if a step above throws, the flag stays false and InitData can be called again.
    m_InitFinish = true;
}

// Brings the user record up to the table. A row whose id is not in the parameter list has its
// start value written into the field and an entry added; a listed id is left alone, so the
// player's own values survive. The record is saved even when nothing was missing or the table is
// not loaded.
void PlayerService::CheckVersion() {
    GMUserData& user = Require(userData, "user");
    const auto* table = TableOf<GMUserInfo>();
    if (table == nullptr) {
        fw::Log::Warning(
            "PlayerService.CheckVersion: the user-info table is not loaded; no parameter is "
            "seeded.");
    } else {
        std::vector<const GMUserInfo*> missing;
        for (const GMUserInfo& row : table->GetAllDataRows()) {
            if (!HasEntry(user, row.Id())) {
                missing.push_back(&row);
            }
        }
        for (const GMUserInfo* row : missing) {
            GMDebug::LogError(std::to_string(row->Id()));
            const UserParam* param = UserParamCatalogue::Find(row->Id());
            // A table row that the catalogue does not know has no field to fill. It gets no entry,
            // so it turns up as missing again at the next start.
            if (param == nullptr) {
                continue;
            }
            if (!UserParamCatalogue::ApplyInitValue(user, *param, row->InitValue())) {
                // No entry is added, so the parameter is tried again once the table is fixed.
                fw::Log::Warning("User parameter " + std::to_string(param->id) + " (" +
                                 param->paramsName + ") has the unreadable start value '" +
                                 row->InitValue() + "'; the field keeps its value.");
                continue;
            }
            // The entry is made after the start value has been applied, so MakeEntry is given the
            // record with the new value in it.
            user.userDataList.push_back(UserParamCatalogue::MakeEntry(user, *param));
        }
    }
    SaveUserData();
}

// Without a settings component the change stays in memory and only a warning is logged. With one,
// a record that is not loaded makes Require throw. The saves of the prop stock, red dots and
// timers follow the same rule.
void PlayerService::SaveUserData() {
    fw::SettingComponent* setting = GameEntryBase::Setting();
    if (setting == nullptr) {
        fw::Log::Warning("PlayerService: no settings component; the user record is not saved.");
        return;
    }
    PlayerRecordStore::Save(*setting, PlayerRecordStore::kUserDataKey, Require(userData, "user"));
}

void PlayerService::SaveWeaponData() {
    fw::SettingComponent* setting = GameEntryBase::Setting();
    if (setting == nullptr) {
        fw::Log::Warning("PlayerService: no settings component; the prop stock is not saved.");
        return;
    }
    PlayerRecordStore::Save(*setting, PlayerRecordStore::kWeaponDataKey,
                            Require(weaponData, "prop stock"));
}

void PlayerService::SaveRedPointData() {
    fw::SettingComponent* setting = GameEntryBase::Setting();
    if (setting == nullptr) {
        fw::Log::Warning("PlayerService: no settings component; the red dots are not saved.");
        return;
    }
    PlayerRecordStore::Save(*setting, PlayerRecordStore::kRedPointDataKey,
                            Require(redPointData, "red dot"));
}

void PlayerService::SavePlayerTimeData() {
    fw::SettingComponent* setting = GameEntryBase::Setting();
    if (setting == nullptr) {
        fw::Log::Warning("PlayerService: no settings component; the timer record is not saved.");
        return;
    }
    PlayerRecordStore::Save(*setting, PlayerRecordStore::kPlayerTimeDataKey,
                            Require(playerTimeData, "timer"));
}

void PlayerService::SavePlayerFruitData() {
    // A missing fruit bag is a normal state, so this returns quietly where the other saves would
    // throw.
    if (!playerFruitData) {
        return;
    }
    fw::SettingComponent* setting = GameEntryBase::Setting();
    if (setting == nullptr) {
        fw::Log::Warning("PlayerService: no settings component; the fruit bag is not saved.");
        return;
    }
    PlayerRecordStore::Save(*setting, PlayerRecordStore::kPlayerFruitDataKey, *playerFruitData);
}

// --- Records ---------------------------------------------------------------------------------

GMUserData& PlayerService::UserData() {
    // The reference leads straight into the live record. A change made through it is not stored
    // until SaveUserData runs.
    return Require(userData, "user");
}

::tavrik::WeaponData& PlayerService::WeaponData() {
    return Require(weaponData, "prop stock");
}

::tavrik::RedPointData& PlayerService::RedPointData() {
    return Require(redPointData, "red dot");
}

::tavrik::PlayerTimeData& PlayerService::PlayerTimeData() {
    return Require(playerTimeData, "timer");
}

::tavrik::PlayerFruitData* PlayerService::PlayerFruitData() {
    // The pointer leads into this object and must not be kept across SetPlayerFruitData, which may
    // empty the bag. Null means that there is no bag.
    return playerFruitData ? &*playerFruitData : nullptr;
}

// Replaces the bag in memory only, and an empty optional removes it. Nothing is written until
// SavePlayerFruitData runs, directly or through ChangeFruitNum.
void PlayerService::SetPlayerFruitData(std::optional<::tavrik::PlayerFruitData> fruitBag) {
    playerFruitData = std::move(fruitBag);
}

// --- User record changes ---------------------------------------------------------------------

void PlayerService::AddFeiLiaoCount(std::int32_t count) {
    GMUserData& user = UserData();
    user.mFeiLiaoCount = SaturatingAdd(user.mFeiLiaoCount, count);
    // The dot shows only while there is fertilizer left and the tree is below its top level. This
    // call also saves the red dot record, so that record must be loaded as well. The event
    // follows, and its listeners already find the new count and dot in memory.
    SetRedPointGiveManure(user.mFeiLiaoCount > 0 && user.mTreeLevel < Config().MaxTreeLevel);
    FireEvent<UIChangeEventArgs>(this, UIChangeEvent::RefreshFeiLiao);
    SaveUserData();
}

void PlayerService::AddTreeLevel(std::int32_t level) {
    GMUserData& user = UserData();
    user.mTreeLevel = SaturatingAdd(user.mTreeLevel, level);
    if (const auto& send = Hooks().customEvent) {
        // Reports the level reached, not the step: level 3 raised by 1 sends "4".
        send("DevelopmentProgress1", {{"MaxTree", std::to_string(user.mTreeLevel)}});
    }
    SaveUserData();
}

void PlayerService::SetTreeExp(std::int32_t exp) {
    UserData().mTreeExp = static_cast<float>(exp);
    SaveUserData();
}

void PlayerService::AddTreeExp(std::int32_t exp) {
    // The experience is a float, which holds every whole number exactly only up to 16777216.
    UserData().mTreeExp += static_cast<float>(exp);
    SaveUserData();
}

// The sum lasts until RefreshADShiFeiCountToday finds a new day and overwrites it with the
// configured count.
void PlayerService::AddADShiFeiCount(std::int32_t count) {
    GMUserData& user = UserData();
    user.mADShiFeiCountToday = SaturatingAdd(user.mADShiFeiCountToday, count);
    SaveUserData();
}

void PlayerService::RefreshADShiFeiCountToday() {
    GMUserData& user = UserData();
    // While there is no network time neither the count nor the refresh time is touched, so the
    // refill waits for a later call.
    if (!GMTimeUtils::IsNetTime()) {
        return;
    }
    const GMDateTime now = GMTimeUtils::CurrentNetTime();
    // An empty text means that no refill has been recorded yet, so the check for the same day is
    // skipped and the count is filled.
    if (!user.mLastADShiFeiCountTodayRefreshTime.empty()) {
        // An unreadable time counts as another day: the refill then repairs the text.
        const std::optional<GMDateTime> last =
            GMTimeUtils::TryParseDateTime(user.mLastADShiFeiCountTodayRefreshTime);
        if (last && GMTimeUtils::IsSameDay(*last, now)) {
            return;
        }
    }
    // The count is set, not added to, so what was left from the day before does not carry over.
    // Count and time go out in one save; a count stored without its time would be refilled again
    // on the same day.
    user.mADShiFeiCountToday = Config().ADShiFeiCount;
    user.mLastADShiFeiCountTodayRefreshTime = GMTimeUtils::FormatDateTime(now);
    SaveUserData();
}

// Stores the score as given, without comparing it, so a lower score replaces a higher one. The
// caller decides what is a best; the same holds for SetSesameBestScore, SetHistoryMaxFruit and
// SetHistoryMinFruit.
void PlayerService::SetBestScore(std::int32_t score) {
    UserData().bestScore = score;
    SaveUserData();
}

void PlayerService::SetSesameBestScore(std::int32_t score) {
    UserData().sesameBestScore = score;
    SaveUserData();
}

void PlayerService::LevelClear() {
    GMUserData& user = UserData();
    user.currentLevel = SaturatingAdd(user.currentLevel, 1);
    SaveUserData();
}

void PlayerService::AddHistoryGameTime() {
    GMUserData& user = UserData();
    user.historyGameTimes = SaturatingAdd(user.historyGameTimes, 1);
    SaveUserData();
}

void PlayerService::SetHistoryMaxFruit(std::int32_t fruit) {
    UserData().historyMergeMaxFruit = fruit;
    SaveUserData();
}

void PlayerService::SetHistoryMinFruit(std::int32_t fruit) {
    UserData().historyMergeMinFruit = fruit;
    SaveUserData();
}

void PlayerService::AddMergeWatermelonTimes() {
    GMUserData& user = UserData();
    user.mergeWatermelonTimes = SaturatingAdd(user.mergeWatermelonTimes, 1);
    SaveUserData();
}

void PlayerService::SetHasMergeWatermelon() {
    UserData().hasMergeWatermelon = true;
    SaveUserData();
}

void PlayerService::SetHasMergeTwoWatermelon() {
    UserData().hasMergeTwoWatermelon = true;
    SaveUserData();
}

void PlayerService::SetHasMergeHalfWatermelon() {
    UserData().hasMergeHalfWatermelon = true;
    SaveUserData();
}

// Each combo from 5 to 8 has its own flag and does not imply the smaller ones: a combo of 7 sets
// hasComboSeven and leaves hasComboFive alone. Other values, such as 4 or 9, set nothing, though
// the record is still saved.
void PlayerService::ComboAchieve(std::int32_t combo) {
    GMUserData& user = UserData();
    switch (combo) {
        case 5:
            user.hasComboFive = true;
            break;
        case 6:
            user.hasComboSix = true;
            break;
        case 7:
            user.hasComboSeven = true;
            break;
        case 8:
            user.hasComboEight = true;
            break;
        default:
            break;
    }
    SaveUserData();
}

void PlayerService::SetNeedShowPropBtn(bool show) {
    UserData().mNeedShowPropBtn = show;
    SaveUserData();
}

void PlayerService::SetForeknowState(bool show) {
    UserData().mForeknowForm = show;
    SaveUserData();
}

void PlayerService::CompleteGuide() {
    UserData().iscompleteGuide = true;
    SaveUserData();
}

void PlayerService::AgreePrivacy() {
    UserData().hasAgreePrivacy = true;
    SaveUserData();
}

void PlayerService::ChangeMusicState() {
    GMUserData& user = UserData();
    user.mGameMusic = !user.mGameMusic;
    // Only switching off acts on the sound at once. Switching on just records the state here, and
    // starting the music is left to other code.
    if (!user.mGameMusic) {
        if (const auto& stop = Hooks().stopMusic) {
            stop();
        }
    }
    SendSwitchStatistics(kMusicEvent, user.mGameMusic);
    SaveUserData();
}

void PlayerService::ChangeSoundState() {
    GMUserData& user = UserData();
    user.mGameSoundEffect = !user.mGameSoundEffect;
    SendSwitchStatistics(kSoundEvent, user.mGameSoundEffect);
    SaveUserData();
}

void PlayerService::ChangeShakeState() {
    GMUserData& user = UserData();
    user.mGameShake = !user.mGameShake;
    SendSwitchStatistics(kShakeEvent, user.mGameShake);
    SaveUserData();
}

const std::string& PlayerService::GetPlayerId() {
    // This is a reference into the live record, so a caller that needs the id for longer should
    // copy it.
    return UserData().userId;
}

// --- Other records ---------------------------------------------------------------------------

void PlayerService::AddHammerNum(std::int32_t num) {
    ::tavrik::WeaponData& weapon = WeaponData();
    weapon.hammerNum = AddProp(weapon.hammerNum, num);
    SaveWeaponData();
}

void PlayerService::AddRiseRedLineNum(std::int32_t num) {
    ::tavrik::WeaponData& weapon = WeaponData();
    weapon.riseRedLineNum = AddProp(weapon.riseRedLineNum, num);
    SaveWeaponData();
}

void PlayerService::AddGravityModelNum(std::int32_t num) {
    ::tavrik::WeaponData& weapon = WeaponData();
    weapon.gravityModelNum = AddProp(weapon.gravityModelNum, num);
    SaveWeaponData();
}

// Only marks that the prop has been used. The stock does not change here, so spending a hammer
// also takes AddHammerNum with -1.
void PlayerService::SetUseHammer() {
    WeaponData().hasUseHammer = true;
    SaveWeaponData();
}

void PlayerService::SetUseRiseRedLine() {
    WeaponData().hasUseRiseRedLine = true;
    SaveWeaponData();
}

void PlayerService::SetUseGravityModel() {
    WeaponData().hasUseGravityModel = true;
    SaveWeaponData();
}

void PlayerService::SetUseForeKnow() {
    WeaponData().hasUseForeKnow = true;
    SaveWeaponData();
}

void PlayerService::SetRedPointSignIn(bool show) {
    ::tavrik::RedPointData& redPoint = RedPointData();
    // The event goes out before the record changes. Listeners must take the state from the event's
    // `show` value, because isHaveSignIn still holds the old one.
    FireEvent<RedPointEventArgs>(this, RedPointEvent::SignReward, show);
    redPoint.isHaveSignIn = show;
    SaveRedPointData();
}

// Unlike SetRedPointSignIn, this fires no event; a view has to read the record to see the change.
void PlayerService::SetRedPointOnlineReward(bool show) {
    RedPointData().isCanGetOnlineReward = show;
    SaveRedPointData();
}

void PlayerService::SetRedPointGiveManure(bool show) {
    RedPointData().isCanGiveManure = show;
    SaveRedPointData();
}

void PlayerService::GetOnLineReward() {
    ::tavrik::PlayerTimeData& time = PlayerTimeData();
    time.currentOnLineRewardID = SaturatingAdd(time.currentOnLineRewardID, 1);
    // The id moves on even when the table has no row for it. In that case the countdown keeps its
    // previous value: with rows 0 to 5, a step from 5 to 6 changes only the id.
    if (const GMOnLineRewardInfo* row = OnLineRewardRow(time.currentOnLineRewardID)) {
        time.lastOnLineCountDown = row->CountDownTime();
    }
    SavePlayerTimeData();
}

void PlayerService::ReSetOnLineReward() {
    ::tavrik::PlayerTimeData& time = PlayerTimeData();
    // The id returns to 0 even without a table, and only the countdown needs row 0.
    // RefreshOnLineReward differs here: without that row it changes neither value.
    time.currentOnLineRewardID = 0;
    if (const GMOnLineRewardInfo* row = OnLineRewardRow(0)) {
        time.lastOnLineCountDown = row->CountDownTime();
    }
    SavePlayerTimeData();
}

void PlayerService::RefreshOnLineReward() {
    ::tavrik::PlayerTimeData& time = PlayerTimeData();
    if (const GMOnLineRewardInfo* row = OnLineRewardRow(0)) {
        time.currentOnLineRewardID = row->Id();
        time.lastOnLineCountDown = row->CountDownTime();
    }
    SavePlayerTimeData();
}

void PlayerService::ReSetSignDay() {
    PlayerTimeData().currentSignDay = 0;
    SavePlayerTimeData();
}

// Adds a day on each call without looking at the previous lastSignTime, so the caller must make
// sure that it runs once per sign-in.
void PlayerService::RefreshSignData() {
    ::tavrik::PlayerTimeData& time = PlayerTimeData();
    time.lastSignTime = GMTimeUtils::FormatDateTime(GMTimeUtils::CurrentNetTime());
    time.currentSignDay = SaturatingAdd(time.currentSignDay, 1);
    SavePlayerTimeData();
}

void PlayerService::ChangeFruitNum(std::int32_t fruitId, std::int32_t changeNum) {
    if (!playerFruitData) {
        return;
    }
    auto& fruits = playerFruitData->MyFruit;
    const auto it = std::find_if(fruits.begin(), fruits.end(), [fruitId](const FruitData& fruit) {
        return fruit.FruitId == fruitId;
    });
    // An id that is not in the bag is ignored: no entry is made for it and nothing is saved.
    if (it == fruits.end()) {
        return;
    }
    it->FruitNums = SaturatingAdd(it->FruitNums, changeNum);
    SavePlayerFruitData();
}

// --- Server conditions -----------------------------------------------------------------------

void PlayerService::RequestCondition() {
    // One request runs at a time, and none is made once the list is known. A failed or empty
    // answer clears the flag, which lets the scheduled retry pass this check.
    if (!mConditionList.empty() || mIsGetingCondition) {
        return;
    }
    IPlayerServerGateway* gateway = ServerGateway();
    if (gateway == nullptr) {
        fw::Log::Warning(
            "PlayerService.RequestCondition: no server gateway is connected; nothing is sent.");
        return;
    }
    if (GMConfigComponent* config = GameEntryBase::GmConfig()) {
        // Held off while the answer is awaited; OnConditionReply sets it again from condition
        // CID_3.
        config->IsDebugCheat = false;
    }
    // The flag, the serial and the pace timer are set before the gateway is called, because the
    // gateway may answer inside the call. Set afterwards, they would mark a request that is
    // already finished as still running.
    mIsGetingCondition = true;
    const std::uint64_t serial = ++m_LastConditionSerial;
    m_PendingConditionSerial = serial;
    if (fw::TimerComponent* timer = GameEntryBase::Timer()) {
        fw::TimerDef pace;
        pace.delay = kConditionMinGap;
        pace.domain = fw::TimeDomain::Real;
        pace.owner = this;
        pace.key = kConditionPaceKey;
        // The timer does nothing when it fires. It is kept for its remaining time, from which
        // OnConditionReply works out how long a retry must still wait.
        m_ConditionPaceTimer = timer->Schedule(pace, [] {});
    }
    // The answer may arrive after the service is gone, so the callback holds a weak pointer and
    // then does nothing.
    std::weak_ptr<PlayerService*> self = m_Self;
    IPlayerServerGateway::ConditionCallback done = [self, serial](const ConditionReply& reply) {
        if (const std::shared_ptr<PlayerService*> alive = self.lock()) {
            (*alive)->OnConditionReply(serial, reply);
        }
    };
    try {
        gateway->RequestCondition(done);
    } catch (const std::exception& e) {
        // A gateway that throws must not leave the request marked as running for ever.
        fw::Log::Warning(std::string("PlayerService.RequestCondition: the request failed: ") +
                         e.what());
        // A gateway may answer first and throw afterwards. The serial then no longer matches, and
        // the request is not reported as failed a second time.
        if (m_PendingConditionSerial == serial) {
            ConditionReply failed;
            failed.errorCode = -404;
            OnConditionReply(serial, failed);
        }
    }
}

// Handles the one answer that belongs to the pending request. A failure or an empty list frees the
// request and schedules another; a filled list is stored and sets the debug and advert switches.
// With request 3 pending, a late answer to request 2 is ignored.
void PlayerService::OnConditionReply(std::uint64_t serial, const ConditionReply& reply) {
    if (serial != m_PendingConditionSerial) {
        fw::Log::Warning("PlayerService: a condition answer arrived twice or too late; ignored.");
        return;
    }
    // Cleared before anything else, so a second answer to the same request fails the check above.
    m_PendingConditionSerial = 0;

    if (!reply.success) {
        mIsGetingCondition = false;
        const IPlayerServerGateway* gateway = ServerGateway();
        if (gateway != nullptr && gateway->IsNetworkReachable()) {
            // "At once", but never sooner than the pace timer allows: a refused connection
            // fails inside the call, and must not turn into a request every frame.
            fw::TimerComponent* timer = GameEntryBase::Timer();
            const double left = timer != nullptr ? timer->Remaining(m_ConditionPaceTimer) : -1.0;
            // If the request fails after 0.2 seconds, 0.8 of the one-second gap is left and the
            // retry waits that long. When no time is left, or there is no timer, the delay is 0.
            ScheduleConditionRetry(left > 0.0 ? static_cast<float>(left) : 0.0f);
        } else {
            ScheduleConditionRetry(kConditionOfflineRetry);
        }
        return;
    }

    // Set for an empty list too: it tells that the server has answered, not that there are
    // conditions.
    m_IsGetCondition = true;
    if (reply.conditions.empty()) {
        mIsGetingCondition = false;
        ScheduleConditionRetry(kConditionEmptyRetry);
        return;
    }
    for (const auto& [id, value] : reply.conditions) {
        mConditionList[id] = value;
    }
    // mIsGetingCondition stays set: the list is known, no further request is made.
    const bool showLog = GetCondition(ConditionId::CID_1) == 1;
    if (const auto& setWindow = Hooks().setDebugWindowActive) {
        setWindow(showLog);
    }
    if (GMConfigComponent* config = GameEntryBase::GmConfig()) {
        // Each switch is assigned, not merely turned on, and only the value 1 means on. An id that
        // the server left out reads as 0 and turns its switch off.
        config->ShowAllLog = showLog;
        config->IsDebugCheat = GetCondition(ConditionId::CID_3) == 1;
        config->SkipAd = GetCondition(ConditionId::CID_5) == 1;
    }
}

void PlayerService::ScheduleConditionRetry(float seconds) {
    fw::TimerComponent* timer = GameEntryBase::Timer();
    if (timer == nullptr) {
        fw::Log::Warning(
            "PlayerService: no timer component; the condition request is not retried.");
        return;
    }
    fw::TimerDef retry;
    retry.delay = seconds;
    retry.domain = fw::TimeDomain::Real;
    retry.owner = this;
    retry.key = kConditionRetryKey;
    // Callers must clear mIsGetingCondition before they schedule, or RequestCondition would return
    // at once and the retries would end. The bare `this` relies on the owner set above, through
    // which the destructor cancels the timer.
    timer->Schedule(retry, [this] { RequestCondition(); });
}

// An id that is not in the list reads as 0, the same as one sent with the value 0. Before the
// first filled answer this holds for every id.
std::int32_t PlayerService::GetCondition(std::int32_t id) const {
    const auto it = mConditionList.find(id);
    return it == mConditionList.end() ? 0 : it->second;
}

// --- Check points ----------------------------------------------------------------------------

void PlayerService::AddCheckPoint(fw::Vec3 point) {
    // Check points live in memory only and belong to no saved record. Their index is the order in
    // which they were added, starting at 0.
    m_CheckPointList.push_back(point);
}

fw::Vec3 PlayerService::GetCheckPointByIndex(int index) const {
    // With three points the valid indexes are 0 to 2. Any other index gives a default Vec3, which
    // cannot be told from a stored point of the same value, so callers that care must keep to the
    // range.
    if (index < 0 || static_cast<std::size_t>(index) >= m_CheckPointList.size()) {
        return fw::Vec3();
    }
    return m_CheckPointList[static_cast<std::size_t>(index)];
}

void PlayerService::ClearCheckPoint() {
    m_CheckPointList.clear();
}

}  // namespace tavrik
