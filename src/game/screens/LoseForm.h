#pragma once

#include <any>
#include <cstdint>
#include <optional>
#include <string>

#include "framework/core/Vector.h"
#include "framework/data/DataTable.h"
#include "framework/routine/Routine.h"
#include "game/config/GMRankInfo.h"
#include "game/player/MergeMode.h"
#include "game/screens/LoseData.h"
#include "game/ui/UGuiForm.h"

namespace tavrik {

// The game result (UIFormId::LoseForm), opened with the game's LoseData by the in-game screen
// (second loss) or by the revive offer. It counts the score up, tells what share of players the
// score beats (a draw inside the rank table's range for the score), shows this game's score and
// the mode's best on two bars with a new-record badge, and pays fertilizer: one per five points
// (rounded up) with the restart button, five times as much after a rewarded video. The game is
// settled once, the moment the result appears, so that quitting the app on this screen loses
// nothing: a better score becomes the mode's best, the finished game is counted
// (PlayerService::LevelClear) and the data node "RebornTime" goes back to 0. The buttons then
// only pay and move on, and only the first of them does anything.
//
// Layout children: Text_Score, Text_Beat, Text_ScoreRecords, Obj_ReBornCon (the video button's
// container), Obj_ReStartCon, Obj_NewRecordIcon, Obj_RestartText, Slider_Progres_Present,
// Slider_Progres_Best, Text_BestScore (the mode's best after this game, as a number),
// Image_RunnerIcon (with a SpriteHelper, the runner's frames),
// "ContinueContainer/Reward/Text (1)", "ContinueContainer/Btn_ReBornBtn/rewardText",
// "ContinueContainer/MyFeiLiao/Image/Text".
class LoseForm : public UGuiForm {
public:
    // The score at the right end of the bars.
    static constexpr std::int32_t maxScore = 2500;
    // Seconds of the count-up and of the present bar.
    static constexpr float tweenAnimationTime = 1.6f;
    static constexpr int kRewardFactor = 5;

    void OnContinueClick();
    void OnReStartBtnClick();
    void OnCloseClick();
    void OnReBornBtnClick();
    void SetActiveReBornCon(bool show);

    // Fertilizer for a score: one per five points, rounded up (0 for 0 and below).
    static std::int32_t RewardCountFor(std::int32_t score);
    // The share of players a score beats: a uniform draw between the minimum and the maximum
    // (both included) of the first row whose threshold for the mode is at least the score; 0
    // without such a row or table.
    static int DrawBeatShare(const fw::DataTable<GMRankInfo>* table, MergeMode mode,
                             std::int32_t score);
    // The marks under the bars: 500, 1000, ... 2500 with 11 blanks between them and "+" last.
    static std::string ScoreRecordsText();
    // A bar's fill for a score: whole hundredths of maxScore, at most 1.
    static float BarValue(std::int64_t score);

    std::int32_t RewardCount() const { return m_RewardCount; }
    const std::optional<LoseData>& GetLoseData() const { return m_LoseData; }
    // The best score of the mode as stored when the screen opened.
    std::int32_t BestBefore() const { return m_BestBefore; }
    // The game has been settled (from the moment the screen opened).
    bool IsSettled() const { return m_Settled; }
    // A button has taken the player on (nothing more is paid).
    bool IsAnswered() const { return m_Answered; }

    void OnInit(const std::any& userData) override;
    void OnOpen(const std::any& userData) override;
    void OnClose(bool isShutdown, const std::any& userData) override;

    static void Register();

private:
    // Stores a better best, counts the finished game and resets "RebornTime"; once per opening.
    void FinishGame();
    // Marks the screen as answered; false when a button was used already.
    bool Answer();
    void FireState(int gameState);
    void SendAnalytics();
    static void SendVideoEvent(std::string_view state);
    fw::Routine ShowBeatLine();
    fw::Routine ShowRestartText();
    fw::Routine RunRunner();
    fw::Routine ShowBadge();
    bool IsLive() const { return Available() && !IsLeave(); }

    std::optional<LoseData> m_LoseData;
    std::int32_t m_RewardCount = 100;
    std::int32_t m_BestBefore = 0;
    // Where the restart row and the text under it sit with the video button shown, and how far
    // they move up to close the gap when it is not offered.
    fw::Vec2 m_RestartConPos;
    fw::Vec2 m_RestartTextPos;
    float m_CloseUp = 0.f;
    bool m_RowsKnown = false;
    bool m_Settled = false;
    bool m_Answered = false;
};

}  // namespace tavrik
