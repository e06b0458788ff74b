#pragma once

#include <any>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "framework/event/EventComponent.h"
#include "framework/scene/Node.h"
#include "framework/tween/TweenHandle.h"
#include "game/ui/UGuiForm.h"

namespace fw {
class Slider;
}

namespace tavrik {

class GMOnLineRewardInfo;
class GMTreeInfo;
class RedPointEventArgs;
class UIChangeEventArgs;

// The garden: the fruit tree that grows level by level with the fertilizer earned in games, the
// fertilize button (fertilizer first, then a few reward videos a day), the online-reward panel
// on the swaying gift, the sign-in, share, play and close buttons, and the guide for a first
// visit. It is opened from the home screen together with the flying reward box and closes it
// when it closes.
//
// The tree's node "Tree" carries an animation with three clip templates, "wait", "dianji" and
// "levelup"; at first creation they are copied under the names the rules ask for: "wait_{L}",
// "dianji_0{L}" for every level L and "{L-1}-{L}" for every level above 1. Each level's look is
// the picture named by its table row's Icon.
//
// Layout children by name: Tree, Bg (with Text_TreeName, Slider_Exp, Text_Slider),
// Img_ShiFeiBtn (with Text_ShiFei, Image_ADIcon, GO_ADFeiLiaoBg/Text_ADFeiLiaoCount),
// Text_FeiLiaoCount, Btn_Sign with GO_SignRedPoint, Trans_MoveRewardBox with the online panel
// (Text_OnLineFeiLiaoNum, Text_OnLineFeiLiaoNum1, OnLineCountDown/Text_OnLineCountDown,
// OnLineNormalGet, OnLineADGet, OnLineFinish), the effects eff_trees_growup, eff_trees_LVup,
// eff_trees_MaxLevel, eff_shifei and shifeiAnim (clip "ShiFei"). Layout parameters: "btnNormal"
// and "btnAD" (the fertilize button's two pictures), "guideTargets" (paths of the guide's
// targets, in guide order).
class GardenForm : public UGuiForm {
public:
    static constexpr int ClickSoundId = 11;      // UISoundInfo
    static constexpr int CollectSoundId = 10;    // UISoundInfo
    static constexpr int TreeSoundId = 111;      // SoundInfo: tap and level up
    static constexpr int StageSoundId = 112;     // SoundInfo: a new stage
    static constexpr int PourSoundId = 113;      // SoundInfo: fertilizer poured
    static constexpr int GardenMusicId = 1001;   // MusicInfo
    static constexpr int VideoFloorGain = 200;   // experience a video adds at least
    static constexpr int TestFertilizer = 1000;  // the test button's gift
    static constexpr const char* kVideoEvent = "DevelopmentVedioInfo1";

    static void Register();

    void OnInit(const std::any& userData) override;
    void OnOpen(const std::any& userData) override;
    void OnClose(bool isShutdown, const std::any& userData) override;
    void OnUpdate(const fw::FrameTime& time) override;

    // Buttons.
    void OnShiFeiBtnClick();
    void OnTreeClick();
    void OnSignBtnClick();
    void OnShareBtnClick();
    void OnPlayBtnClick();
    void OnCloseBtnClick();
    void OnMoveRewardBoxBtnClick() {}
    void OnBtnTestClick();

    // Bar, texts and button look from the player's records; with isLevelUp also the level-up
    // sound, effect and animation.
    void RefreshExpSliderAndFeiLiaoData(bool isLevelUp);
    // Plays a tree animation times times unless the rules keep the playing one.
    void PlayTreeAnimation(const std::string& name, int times);
    const std::string& PlayingTreeAnimation() const { return m_TreeAnim; }

    // --- Online-reward panel --------------------------------------------------------------------
    void SetOnLineRewardInfo();
    void RefreshOnLineUI();
    void OnBtnOnLineNormalGetClick();
    void GetOnLineReward();
    void OnBtnOnLineADGet();
    const GMOnLineRewardInfo* OnLineRewardInfo() const { return m_OnLineRewardInfo; }

    // --- The rules in numbers -------------------------------------------------------------------
    // The share of the level still to go, whole percent rounded down (0 for need <= 0).
    static int RemainingPercent(float exp, std::int32_t need);
    // Seconds as "HH:MM:SS" (hours not wrapped; negative counts as 0).
    static std::string CountDownText(std::int64_t seconds);
    // A video completes the level when the tree is 90 % there or 200 short at most.
    static bool VideoCompletesLevel(float exp, std::int32_t need);
    // What a video adds when it does not complete the level: 10 % of the level, 200 at least.
    static std::int32_t VideoGain(std::int32_t need);
    // Whether a request for requested is dropped while playing plays.
    static bool KeepsPlaying(std::string_view playing, std::string_view requested);
    // The tree's stage at a level: 1 plus the rows up to it that change the stage (levels 2..).
    static int StageOf(std::int32_t level);

    // The nodes the guide points at, in order (only those shown now).
    std::vector<fw::NodeRef> NeedGuideTransorm() const;

protected:
    void Configure(FormParams& params) override;

private:
    void BindHandlers();
    void MakeTreeClips();
    void StartSway();
    void ShiFeiWithVideo(const GMTreeInfo& row);
    void OnVideoFertilized(std::int32_t level);
    // The level is complete: pays, levels up, animates the bar to full.
    void CompleteLevel(std::int32_t need);
    void AnimateBar(float value, bool thenEmpty);
    // The bar shows the level's progress at once (on opening).
    void SetBarToProgress();
    void PlayPour();
    void PlayEffect(std::string_view name);
    void RefreshFertilizer();
    void RefreshTreeLook();
    void OpenHint(const std::string& text);
    void OnUIChange(fw::EventSender sender, const UIChangeEventArgs& e);
    void OnRedPoint(fw::EventSender sender, const RedPointEventArgs& e);
    static const GMTreeInfo* TreeRow(std::int32_t level);
    static std::string TreeName(const GMTreeInfo& row);
    bool IsLive() const { return Available() && !IsLeave(); }

    std::string m_BtnNormal = "btn_green";
    std::string m_BtnAD = "btn_yellow";
    std::vector<std::string> m_GuideTargetPaths;

    float TreeWaitCount = 0.f;  // seconds since the last idle animation
    const GMOnLineRewardInfo* m_OnLineRewardInfo = nullptr;
    std::string m_TreeAnim;  // the tree animation playing, "" when none
    int m_TreeAnimLeft = 0;  // plays still to come of it
    int m_TreeAnimGeneration = 0;
    fw::TweenHandle m_BarTween;
    fw::TweenHandle m_Sway;
    bool m_Listening = false;
};

}  // namespace tavrik
