/*
 * Decides on opening whether a sign-in can be collected, draws the day slots and pays the day's
 * table row, plainly or doubled. OnInit caches the slot nodes; OnOpen then fills the row list,
 * canSign and rewardID, which RefreshUI and the button handlers read, so that order matters. The
 * plain button pays at once through GetSignReward, while the video button hands copies of the
 * state to a callback that may run after the form has closed. Both paths meet in the static
 * PaySignReward, which records the sign-in, credits the player and opens the reward list.
 */
#include "game/screens/GardenSignForm.h"

#include <algorithm>
#include <climits>

#include "framework/data/DataTableComponent.h"
#include "framework/log/Log.h"
#include "framework/ui/Text.h"
#include "framework/ui/UIComponent.h"
#include "game/board/FormServices.h"
#include "game/config/GMSigninRewardInfo.h"
#include "game/platform/GMDebug.h"
#include "game/platform/RewardedVideo.h"
#include "game/player/PlayerService.h"
#include "game/screens/CommentFormData.h"
#include "game/screens/ScreenText.h"
#include "game/shell/GameEntryBase.h"
#include "game/ui/UIExtension.h"
#include "game/util/StringUtils.h"

namespace tavrik {

namespace {

constexpr const char* kDebugColor = "FFCC00";
constexpr const char* kVideoEvent = "DevelopmentVedioInfo4";
constexpr const char* kVideoPosition = "GardenSignForm_OnBtnAdClick";

// A reference without a node is passed over, so optional parts such as Glow need no check by the
// caller.
void SetShown(const fw::NodeRef& ref, bool shown) {
    if (fw::Node* node = ref.Get()) {
        node->SetActive(shown);
    }
}

// Accepts a null node or one without a Text component and does nothing, so the result of Find can
// be passed in unchecked.
void SetText(fw::Node* node, const std::string& value) {
    if (auto* text = node ? node->GetComponent<fw::Text>() : nullptr) {
        text->SetText(value);
    }
}

void OpenSignFailedHint() {
    FormServices::OpenHint(ScreenText("Hint.SignFailed"), HintType::None);
}

}  // namespace

void GardenSignForm::Register() {
    RegisterForm<GardenSignForm>("GardenSignForm");
}

// --- Rules --------------------------------------------------------------------------------------

GardenSignForm::SignDecision GardenSignForm::DecideSign(bool isNetTime,
                                                        std::string_view lastSignTime,
                                                        std::int32_t currentSignDay,
                                                        GMDateTime now) {
    SignDecision decision;
    // Without network time both flags stay false, and OnOpen then hides both collect buttons.
    if (!isNetTime) {
        return decision;
    }
    // Two tests refuse the sign-in: a clock at or behind the last one, so turning it back opens no
    // extra day, and the same calendar date. After signing at 23:50 a player can sign again at
    // 00:10, twenty minutes later; the other way round on one date is refused.
    if (!lastSignTime.empty()) {
        const std::optional<GMDateTime> last = GMTimeUtils::TryParseDateTime(lastSignTime);
        if (!last) {
            fw::Log::Warning("GardenSignForm: the last sign-in time '" + std::string(lastSignTime) +
                             "' is not a date-time; it counts as never.");
        } else if (!(now > *last) || GMTimeUtils::IsSameDay(now, *last)) {
            return decision;
        }
    }
    decision.canSign = true;
    // Set only together with canSign: with currentSignDay at 7 the slots stay marked as collected
    // until the next sign-in is allowed.
    decision.resetCycle = currentSignDay >= CycleDays;
    return decision;
}

// Splits both columns at '|' and pairs them by position. Kinds "1|2" with amounts "50|1" and times
// 2 give 100 Manure with pop-up code 3, then 2 Hammer with code 1.
std::vector<GardenSignForm::Reward> GardenSignForm::RewardsOf(const GMSigninRewardInfo& row,
                                                              std::int32_t times) {
    const std::vector<std::string> kinds =
        StringUtils::GetArray<std::string>(row.RewardType(), '|');
    const std::vector<std::string> amounts =
        StringUtils::GetArray<std::string>(row.RewardNum(), '|');
    std::vector<Reward> rewards;
    // The shorter list sets the end: kinds "1|2|3" against amounts "50|1" give two rewards.
    for (std::size_t j = 0; j < kinds.size() && j < amounts.size(); ++j) {
        std::int32_t kind = 0;
        std::int64_t amount = 0;
        try {
            kind = StringUtils::ParseValue<std::int32_t>(kinds[j]);
            amount = StringUtils::ParseValue<std::int32_t>(amounts[j]);
        } catch (const std::exception& e) {
            fw::Log::Warning("GardenSignForm: sign-in row " + std::to_string(row.Id()) +
                             " has a bad reward at position " + std::to_string(j) + ": " +
                             e.what());
            continue;
        }
        // Multiplied in 64 bits before the clamp, so 2,000,000,000 doubled is cut to 2,147,483,647
        // instead of overflowing; a negative amount becomes 0.
        amount = std::clamp<std::int64_t>(amount * times, 0, INT32_MAX);
        const auto n = static_cast<std::int32_t>(amount);
        // The enum has a fixed underlying type, so any parsed number may be cast to it; one that
        // matches no case adds nothing.
        switch (static_cast<SignInRewardType>(kind)) {
            case SignInRewardType::Manure:
                rewards.push_back({SignInRewardType::Manure, n, CodeFertilizer});
                break;
            case SignInRewardType::Hammer:
                rewards.push_back({SignInRewardType::Hammer, n, CodeHammer});
                break;
            case SignInRewardType::RiseRedLine:
                rewards.push_back({SignInRewardType::RiseRedLine, n, CodeLadder});
                break;
            case SignInRewardType::Shake:
                rewards.push_back({SignInRewardType::Shake, n, CodeShake});
                break;
        }
    }
    return rewards;
}

// --- Lifecycle ----------------------------------------------------------------------------------

void GardenSignForm::OnInit(const std::any& userData) {
    UGuiForm::OnInit(userData);
    ReadSlots();
    AddAction("OnBtnSignClick", [this] { OnBtnSignClick(); });
    AddAction("OnBtnAdClick", [this] { OnBtnAdClick(); });
    AddAction("OnBtnCloseClick", [this] { OnBtnCloseClick(); });
    AddAction("TestSign", [this] { TestSign(); });
}

// The child order under "Days" is the day order: RefreshUI uses the position as the index of the
// table row, so moving a child moves its day. Without "Days" the list stays empty and no slot is
// drawn.
void GardenSignForm::ReadSlots() {
    m_SignDayDatas.clear();
    fw::Node* days = Find("Days");
    if (days == nullptr) {
        return;
    }
    for (const auto& child : days->Children()) {
        fw::Node* slot = child.get();
        SignDayData day;
        day.Bg_Normal = fw::NodeRef(slot->Find("Bg_Normal"));
        day.Bg_Select = fw::NodeRef(slot->Find("Bg_Select"));
        day.Text_Day = fw::NodeRef(slot->Find("Text_Day"));
        day.Image_Mask = fw::NodeRef(slot->Find("Image_Mask"));
        day.Image_Get = fw::NodeRef(slot->Find("Image_Get"));
        day.Glow = fw::NodeRef(slot->Find("Glow"));
        if (fw::Node* rewards = slot->Find("Rewards")) {
            for (const auto& reward : rewards->Children()) {
                day.SignRewardDatas.push_back({fw::NodeRef(reward->Find("RewardNum"))});
            }
        }
        m_SignDayDatas.push_back(std::move(day));
    }
}

void GardenSignForm::OnOpen(const std::any& userData) {
    UGuiForm::OnOpen(userData);
    // Refilled on each opening with pointers to the table's rows, which the form does not own.
    // Without a table it stays empty and RowAt finds nothing to pay.
    GMSigninRewardInfos.clear();
    if (fw::DataTableComponent* tables = GameEntryBase::DataTable()) {
        if (const auto* table = tables->GetDataTable<GMSigninRewardInfo>()) {
            for (const GMSigninRewardInfo& row : table->GetAllDataRows()) {
                GMSigninRewardInfos.push_back(&row);
            }
        }
    }
    PlayerService& player = PlayerService::Instance();
    const PlayerTimeData& time = player.PlayerTimeData();
    const SignDecision decision = DecideSign(GMTimeUtils::IsNetTime(), time.lastSignTime,
                                             time.currentSignDay, GMTimeUtils::CurrentNetTime());
    canSign = decision.canSign;
    // The reset has to come before rewardID is read: a finished cycle has currentSignDay at 7, an
    // index past the end of a table of seven rows.
    if (decision.resetCycle) {
        player.ReSetSignDay();
    }
    rewardID = player.PlayerTimeData().currentSignDay;

    SetText(Find("Text_Title"), ScreenText("GardenSignForm.Text_Title"));
    SetText(Find("Text_HasSign"), ScreenText("GardenSignForm.Text_HasSign"));
    SetText(Find("Sub"), ScreenText("GardenSignForm.Sub"));
    SetText(Find("Panel/Btn_Get/Text"), ScreenText("GardenSignForm.Btn_Get"));
    SetText(Find("Panel/Btn_AD/Text"), ScreenText("GardenSignForm.Btn_GetDouble"));
    if (canSign) {
        ShowObject("Btn_AD");
        HideObject("Text_HasSign");
        HideObject("Btn_Get");
        // getTimer: a routine of the form, so closing the form cancels it.
        StartRoutine(OpenWait(GetButtonDelay, [this] { ShowObject("Btn_Get"); }));
    } else {
        HideObject("Btn_AD");
        HideObject("Btn_Get");
        ShowObject("Text_HasSign");
    }
    RefreshUI();
}

void GardenSignForm::OnClose(bool isShutdown, const std::any& userData) {
    // The callback of the wait started in OnOpen captures this, so it is cancelled before the base
    // class closes the form.
    StopAllRoutines();
    UGuiForm::OnClose(isShutdown, userData);
}

// The index is a position in the list, not the row's Id; outside the list the result is null.
const GMSigninRewardInfo* GardenSignForm::RowAt(std::int32_t index) const {
    return index >= 0 && static_cast<std::size_t>(index) < GMSigninRewardInfos.size()
               ? GMSigninRewardInfos[static_cast<std::size_t>(index)]
               : nullptr;
}

void GardenSignForm::SetDayText(fw::Node* textNode, std::size_t index, bool today) {
    SetText(textNode, today ? ScreenText("GardenSignForm.Text_Day.Today")
                            : ScreenText("GardenSignForm.Text_Day", {std::to_string(index + 1)}));
}

// With currentSignDay 3 and canSign true, slots 0 to 2 get the mask and tick, slot 3 is
// highlighted and later slots stay plain. With canSign false no slot is highlighted.
void GardenSignForm::RefreshUI() {
    const std::int32_t d = PlayerService::Instance().PlayerTimeData().currentSignDay;
    for (std::size_t i = 0; i < m_SignDayDatas.size(); ++i) {
        const SignDayData& slot = m_SignDayDatas[i];
        if (const GMSigninRewardInfo* row = RowAt(static_cast<std::int32_t>(i))) {
            const std::vector<std::string> parts =
                StringUtils::GetArray<std::string>(row->RewardNum(), '|');
            // Shows the plain amounts, not the doubled ones. Text nodes beyond the row's entries
            // keep what they showed before.
            for (std::size_t k = 0; k < parts.size() && k < slot.SignRewardDatas.size(); ++k) {
                SetText(slot.SignRewardDatas[k].RewardNum.Get(), "x" + parts[k]);
            }
        }
        const auto index = static_cast<std::int32_t>(i);
        const bool today = index == d && canSign;
        SetShown(slot.Bg_Normal, !today);
        SetShown(slot.Bg_Select, today);
        SetShown(slot.Glow, today);
        SetDayText(slot.Text_Day.Get(), i, today);
        const bool collected = index < d;
        SetShown(slot.Image_Mask, collected);
        SetShown(slot.Image_Get, collected);
    }
}

// --- Buttons ------------------------------------------------------------------------------------

void GardenSignForm::OnBtnSignClick() {
    PlayFormSound(ClickSoundId);
    if (canSign) {
        canSign = false;  // one payment per opening, whatever else is pressed
        GetSignReward(1);
    } else {
        OpenSignFailedHint();
    }
    Close(true);
}

void GardenSignForm::OnBtnAdClick() {
    PlayFormSound(ClickSoundId);
    FormServices::SendVideoEvent(kVideoEvent, "1", false);
    FormServices::SendVideoEvent(kVideoEvent, "2", false);
    // The answer comes after the pop-up has closed: it carries what this opening decided.
    const bool couldSign = canSign;
    const std::int32_t row = rewardID;
    // Cleared before the request so that the plain button cannot pay the same day too. A failed
    // video records no sign-in, so the next opening decides afresh.
    canSign = false;
    // The callback gets its own copy of the list and does not capture this, so it needs nothing
    // from the closed form. The rows still belong to the data table and must stay valid until the
    // answer comes.
    std::vector<const GMSigninRewardInfo*> rows = GMSigninRewardInfos;
    RewardedVideo::Request(
        kVideoPosition,
        [couldSign, row, rows] {
            FormServices::SendVideoEvent(kVideoEvent, "3", false);
            if (!couldSign || row < 0 || static_cast<std::size_t>(row) >= rows.size()) {
                OpenSignFailedHint();
                return;
            }
            PaySignReward(*rows[static_cast<std::size_t>(row)], 2);
        },
        [] { FormServices::SendVideoEvent(kVideoEvent, "4", false); });
    Close(true);
}

void GardenSignForm::OnBtnCloseClick() {
    PlayFormSound(ClickSoundId);
    Close(true);
}

// A missing row returns before PaySignReward, so no sign-in is recorded for it.
void GardenSignForm::GetSignReward(std::int32_t times) {
    const GMSigninRewardInfo* row = RowAt(rewardID);
    if (row == nullptr) {
        fw::Log::Warning("GardenSignForm: the sign-in table has no row " +
                         std::to_string(rewardID) + "; nothing is paid.");
        OpenSignFailedHint();
        return;
    }
    PaySignReward(*row, times);
}

void GardenSignForm::PaySignReward(const GMSigninRewardInfo& row, std::int32_t times) {
    PlayerService& player = PlayerService::Instance();
    // The sign-in is recorded before paying, and even when the row yields no reward. The caller
    // has already picked the row, so a change of currentSignDay here does not alter what is paid.
    player.RefreshSignData();
    player.SetRedPointSignIn(false);
    std::vector<std::any> entries;
    for (const Reward& reward : RewardsOf(row, times)) {
        const std::string n = std::to_string(reward.amount);
        switch (reward.kind) {
            case SignInRewardType::Manure:
                player.AddFeiLiaoCount(reward.amount);
                GMDebug::Log("获得肥料：" + n, kDebugColor);
                break;
            case SignInRewardType::Hammer:
                player.AddHammerNum(reward.amount);
                GMDebug::Log("获得锤子：" + n, kDebugColor);
                break;
            case SignInRewardType::RiseRedLine:
                player.AddRiseRedLineNum(reward.amount);
                GMDebug::Log("获得梯子：" + n, kDebugColor);
                break;
            case SignInRewardType::Shake:
                player.AddGravityModelNum(reward.amount);
                GMDebug::Log("获得摇晃：" + n, kDebugColor);
                break;
        }
        // The pop-up's entry is a pair in fixed order: code, then amount.
        entries.emplace_back(std::vector<int>{reward.code, reward.amount});
    }
    fw::Log::Info("Sign-in day " + std::to_string(player.PlayerTimeData().currentSignDay) +
                  " paid" + (times > 1 ? " twice" : "") + ".");
    PlayFormSound(RewardSoundId);
    if (fw::UIComponent* ui = GameEntryBase::UI()) {
        UIExtension::OpenUIForm(
            *ui, UIFormId::CommentForm,
            CommentFormData(CommentFormType::GetPropRewardArea, nullptr, nullptr, entries));
    }
}

// Sets by hand the fields OnOpen would set, in the same order: reset a finished cycle, read
// rewardID, then redraw.
void GardenSignForm::TestSign() {
    canSign = true;
    PlayerService& player = PlayerService::Instance();
    if (player.PlayerTimeData().currentSignDay > CycleDays - 1) {
        player.ReSetSignDay();
    }
    rewardID = player.PlayerTimeData().currentSignDay;
    RefreshUI();
}

}  // namespace tavrik
