#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "game/net/GMTimeUtils.h"
#include "game/ui/UGuiForm.h"

namespace fw {
class Text;
}

namespace tavrik {

class GMSigninRewardInfo;

// The kinds of the sign-in table's RewardType column.
enum class SignInRewardType : std::int32_t { Manure = 1, Hammer = 2, RiseRedLine = 3, Shake = 4 };

// One amount shown in a day slot.
struct SignRewardData {
    fw::NodeRef RewardNum;  // the text of the amount
};

// One day slot of the layout, in day order.
struct SignDayData {
    fw::NodeRef Bg_Normal;
    fw::NodeRef Bg_Select;
    fw::NodeRef Text_Day;
    std::vector<SignRewardData> SignRewardDatas;
    fw::NodeRef Image_Mask;
    fw::NodeRef Image_Get;
    fw::NodeRef Glow;  // optional light behind today's slot
};

// The daily sign-in pop-up, opened from the garden: one reward set per calendar day of the game
// clock along the seven days of the sign-in table, taken plainly or doubled after a rewarded
// video. Collected days carry a mask and a tick, today's slot is highlighted, and collecting
// lowers the sign-in reminder dot of the garden and the home screen.
//
// Layout: "Days" holds one child per day slot, each with Bg_Normal, Bg_Select, Text_Day,
// Image_Mask, Image_Get and "Rewards", whose children carry the amount texts "RewardNum";
// Btn_AD (OnBtnAdClick), Btn_Get (OnBtnSignClick), Text_HasSign, Text_Title and a close button
// (OnBtnCloseClick).
class GardenSignForm : public UGuiForm {
public:
    // Seconds after opening before the plain collect button shows.
    static constexpr float GetButtonDelay = 3.f;
    // Interface sounds: a button press, the reward fanfare.
    static constexpr int ClickSoundId = 11;
    static constexpr int RewardSoundId = 10;
    // Reward codes of the reward pop-up.
    static constexpr int CodeLadder = 0;
    static constexpr int CodeHammer = 1;
    static constexpr int CodeShake = 2;
    static constexpr int CodeFertilizer = 3;
    // Sign-ins in one cycle.
    static constexpr std::int32_t CycleDays = 7;

    // Whether a sign-in is open now and whether it starts a new cycle first.
    struct SignDecision {
        bool canSign = false;
        bool resetCycle = false;
    };
    // No network time: none. Never signed in: yes. Otherwise yes exactly when now is later than
    // the last sign-in and falls on another calendar date (year, month and day); a seventh
    // sign-in done, the cycle starts over. An unreadable last time counts as never.
    static SignDecision DecideSign(bool isNetTime, std::string_view lastSignTime,
                                   std::int32_t currentSignDay, GMDateTime now);

    // One entry of a payment: the table's kind, the amount paid and the pop-up's code.
    struct Reward {
        SignInRewardType kind;
        std::int32_t amount;
        int code;
    };
    // The rewards of a row times `times`, in table order; unknown kinds and unreadable amounts
    // are skipped (a kind without an amount pays nothing).
    static std::vector<Reward> RewardsOf(const GMSigninRewardInfo& row, std::int32_t times);

    static void Register();

    void OnInit(const std::any& userData) override;
    void OnOpen(const std::any& userData) override;
    void OnClose(bool isShutdown, const std::any& userData) override;

    void OnBtnSignClick();
    void OnBtnAdClick();
    void OnBtnCloseClick();
    // Pays the row rewardID times `times` (1 plain, 2 after a video) and shows the reward list.
    void GetSignReward(std::int32_t times);
    void RefreshUI();
    // Developer shortcut: opens today's sign-in whatever the clock says.
    void TestSign();

    bool CanSign() const { return canSign; }
    std::int32_t RewardId() const { return rewardID; }
    const std::vector<SignDayData>& SignDayDatas() const { return m_SignDayDatas; }

private:
    void ReadSlots();
    void SetDayText(fw::Node* textNode, std::size_t index, bool today);
    const GMSigninRewardInfo* RowAt(std::int32_t index) const;
    // Records the sign-in, lowers the reminder dot, pays row times `times` and opens the
    // reward list.
    static void PaySignReward(const GMSigninRewardInfo& row, std::int32_t times);

    std::vector<SignDayData> m_SignDayDatas;
    std::vector<const GMSigninRewardInfo*> GMSigninRewardInfos;
    bool canSign = false;
    std::int32_t rewardID = 0;
};

}  // namespace tavrik
