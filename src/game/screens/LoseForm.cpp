/*
 * Settles a lost game and shows its result. OnOpen notes the old best score and whether a revive
 * was used, then calls FinishGame, which overwrites both, and builds the labels, bars and
 * animations from the noted values. Two flags guard the outcome: m_Settled lets the score be
 * stored once per opening, and m_Answered lets a single button end the screen, even when a
 * rewarded video finishes late. Tweens are tagged with the form and routines belong to it, so
 * OnClose can stop them all.
 */
#include "game/screens/LoseForm.h"

#include <algorithm>
#include <string>
#include <vector>

#include "framework/core/Random.h"
#include "framework/data/DataTableComponent.h"
#include "framework/datanode/DataNodeComponent.h"
#include "framework/event/EventComponent.h"
#include "framework/localization/LocalizationComponent.h"
#include "framework/log/Log.h"
#include "framework/render/Color.h"
#include "framework/tween/Tween.h"
#include "framework/ui/CanvasGroup.h"
#include "framework/ui/Image.h"
#include "framework/ui/RectTransform.h"
#include "framework/ui/Slider.h"
#include "framework/ui/Text.h"
#include "framework/ui/UIComponent.h"
#include "game/board/BoardKeys.h"
#include "game/board/FormServices.h"
#include "game/board/GameStateChangeEventArgs.h"
#include "game/platform/RewardedVideo.h"
#include "game/player/PlayerService.h"
#include "game/screens/CommentFormData.h"
#include "game/shell/GameEntryBase.h"
#include "game/ui/SpriteHelper.h"
#include "game/ui/UIExtension.h"

namespace tavrik {

namespace {

constexpr const char* kBeatText = "打败全球{0}%吃瓜群众";
constexpr const char* kRewardHint = "恭喜！您获得 {0} 个";
constexpr int kResultSound = 1;
constexpr int kCommentSound = 10;
// Passes through the sprite list: 4 sprites at 0.1 seconds each keep the runner moving for about 2
// seconds.
constexpr int kRunnerRounds = 5;
constexpr float kRunnerFrameSeconds = 0.1f;

// Any mode other than sesame is read as watermelon.
std::int32_t BestOfMode(const GMUserData& user, MergeMode mode) {
    return mode == MergeMode::MergeSesame ? user.sesameBestScore : user.bestScore;
}

std::string Format(const char* text, const std::string& arg) {
    return fw::LocalizationComponent::Format(text, {arg});
}

// Accepts null, so a label that the layout lacks is passed over instead of needing a test at each
// call.
void SetText(fw::Text* text, const std::string& value) {
    if (text) {
        text->SetText(value);
    }
}

}  // namespace

void LoseForm::Register() {
    RegisterForm<LoseForm>("LoseForm");
}

// --- Rules ------------------------------------------------------------------------------------

std::int32_t LoseForm::RewardCountFor(std::int32_t score) {
    // Division rounded up: exactly one kRewardFactor of points gives 1, and one point more gives
    // 2. Adding the remainder's share separately avoids the overflow that score + kRewardFactor -
    // 1 could cause near the top of the range.
    return score <= 0 ? 0 : score / kRewardFactor + (score % kRewardFactor != 0 ? 1 : 0);
}

int LoseForm::DrawBeatShare(const fw::DataTable<GMRankInfo>* table, MergeMode mode,
                            std::int32_t score) {
    if (!table) {
        return 0;
    }
    const bool sesame = mode == MergeMode::MergeSesame;
    // The row is matched by its score limit for the mode in play. A score above every limit
    // matches no row and gives 0, the same as a missing table.
    const GMRankInfo* row = table->GetDataRow([&](const GMRankInfo& r) {
        return (sesame ? r.SesameScore() : r.WatermelonScore()) >= score;
    });
    if (!row) {
        return 0;
    }
    const int lo = sesame ? row->SesameMinRank() : row->WatermelonMinRank();
    const int hi = sesame ? row->SesameMaxRank() : row->WatermelonMaxRank();
    // Both ends included; a row whose range is reversed gives its minimum.
    return hi < lo ? lo : fw::Random::Range(lo, hi + 1);
}

std::string LoseForm::ScoreRecordsText() {
    // Whole-number division, so the marks are even steps and the last is maxScore rounded down to
    // a multiple of 5. The "+" marks it as open upwards.
    const std::int32_t step = maxScore / 5;
    std::string text;
    for (int i = 1; i <= 5; ++i) {
        text += std::to_string(step * i);
        text += i < 5 ? std::string(11, ' ') : std::string("+");
    }
    return text;
}

float LoseForm::BarValue(std::int64_t score) {
    // Widened to 64 bits so that multiplying by 100 cannot overflow. The bar moves in whole
    // hundredths, rounded down: a third of maxScore gives 33 and so 0.33. Negative scores count as
    // 0, and the cap below holds scores beyond maxScore at a full bar.
    const std::int64_t hundredths = std::max<std::int64_t>(0, score) * 100 / maxScore;
    return std::min(1.f, static_cast<float>(hundredths) * 0.01f);
}

// --- Lifecycle --------------------------------------------------------------------------------

void LoseForm::OnInit(const std::any& userData) {
    UGuiForm::OnInit(userData);
    AddAction("OnContinueClick", [this] { OnContinueClick(); });
    AddAction("OnReStartBtnClick", [this] { OnReStartBtnClick(); });
    AddAction("OnCloseClick", [this] { OnCloseClick(); });
    AddAction("OnReBornBtnClick", [this] { OnReBornBtnClick(); });
    fw::Node* video = GetObject("Obj_ReBornCon");
    fw::Node* restart = GetObject("Obj_ReStartCon");
    fw::Node* restartText = GetObject("Obj_RestartText");
    // The layout's own positions are noted before SetActiveReBornCon moves anything, since it
    // always computes from these. If one of the three nodes is missing, m_RowsKnown is not set
    // here and the rows stay where they are.
    if (video && restart && restartText) {
        m_RestartConPos = fw::RectTransform::Of(*restart).AnchoredPosition();
        m_RestartTextPos = fw::RectTransform::Of(*restartText).AnchoredPosition();
        // How far the restart row must rise to take the video row's place: a video row at -100 and
        // a restart row at -260 give 160.
        m_CloseUp = fw::RectTransform::Of(*video).AnchoredPosition().y - m_RestartConPos.y;
        m_RowsKnown = true;
    }
}

void LoseForm::OnOpen(const std::any& userData) {
    UGuiForm::OnOpen(userData);
    // Both flags start afresh, so a form object that is opened again can settle and answer for the
    // new game.
    m_Settled = false;
    m_Answered = false;
    if (const auto* data = std::any_cast<LoseData>(&userData)) {
        m_LoseData = *data;
    } else {
        fw::Log::Warning("LoseForm: opened without LoseData; showing a score of 0.");
        m_LoseData = LoseData(0);
    }
    const std::int32_t score = m_LoseData->Score;
    m_RewardCount = RewardCountFor(score);
    FormServices::PlayUISound(kResultSound);

    PlayerService* player = FormServices::Player();
    const MergeMode mode = FormServices::Mode();
    // Must be read before FinishGame, which may raise the stored best to this very score; the
    // badge could then no longer tell what the record was.
    m_BestBefore = player ? BestOfMode(player->UserData(), mode) : 0;
    fw::DataNodeComponent* data = GameEntryBase::DataNode();
    // Also read before FinishGame, which sets this counter back to 0.
    const bool revived = data && data->GetInt(DataNodeKey::RebornTime) != 0;
    FinishGame();
    // Worked out here instead of being read back, so it is right even without a player service.
    const std::int32_t bestAfter = std::max(m_BestBefore, score);

    // The count-up.
    fw::Text* scoreText = FindText("Text_Score");
    SetText(scoreText, "0");
    if (scoreText) {
        fw::NodeRef textNode(scoreText->GetNode());
        // The setter tests the node before touching the text, because the label can vanish while
        // the tween runs. The cast drops the fraction, so only whole points appear.
        fw::Tween::Value(0.f, static_cast<float>(score), tweenAnimationTime,
                         [textNode, scoreText](float v) {
                             if (textNode) {
                                 scoreText->SetText(std::to_string(static_cast<std::int64_t>(v)));
                             }
                         })
            .SetEase(fw::Ease::OutQuad)
            .SetTarget(this);
    }

    // The share of players beaten.
    fw::DataTableComponent* tables = GameEntryBase::DataTable();
    // Drawn once per opening, so the same score can show a different share the next time.
    const int share =
        DrawBeatShare(tables ? tables->GetDataTable<GMRankInfo>() : nullptr, mode, score);
    SetText(FindText("Text_Beat"), Format(kBeatText, std::to_string(share)));

    // The video button is offered only if no revive was used in this game.
    SetActiveReBornCon(!revived);
    SetText(FindText("Text_ScoreRecords"), ScoreRecordsText());

    StartRoutine(ShowBeatLine());
    StartRoutine(ShowRestartText());
    StartRoutine(RunRunner());

    // The bars, then the badge.
    if (fw::Node* best = GetObject("Slider_Progres_Best")) {
        if (auto* slider = best->GetComponent<fw::Slider>()) {
            // The best bar jumps straight to its value, and that value already includes this game.
            slider->SetValue(BarValue(bestAfter));
        }
    }
    UpdataText("Text_BestScore", bestAfter);
    if (fw::Node* present = GetObject("Slider_Progres_Present")) {
        if (auto* slider = present->GetComponent<fw::Slider>()) {
            // Starts at 0 and uses the same duration and ease as the count-up, so bar and number
            // rise together.
            slider->SetValue(0.f);
            fw::NodeRef sliderNode(present);
            fw::Tween::To([slider] { return slider->Value(); },
                          [slider, sliderNode](float v) {
                              if (sliderNode) {
                                  slider->SetValue(v);
                              }
                          },
                          BarValue(score), tweenAnimationTime)
                .SetEase(fw::Ease::OutQuad)
                .SetTarget(this);
        }
    }
    StartRoutine(ShowBadge());

    // This label shows what OnReStartBtnClick pays. The one on the video button shows the count
    // times kRewardFactor, which is the score rounded up to a multiple of that factor.
    SetText(FindText("ContinueContainer/Reward/Text (1)"),
            Format(": {0}", std::to_string(m_RewardCount)));
    SetText(FindText("ContinueContainer/Btn_ReBornBtn/rewardText"),
            std::to_string(m_RewardCount * kRewardFactor));
    SetText(FindText("ContinueContainer/MyFeiLiao/Image/Text"),
            std::to_string(player ? player->UserData().mFeiLiaoCount : 0));

    if (fw::CanvasGroup* group = CachedCanvasGroup()) {
        group->SetAlpha(0.1f);
        StartRoutine(UIExtension::FadeToAlpha(*group, 1.f, 0.5f));
    }
    // Comes after FinishGame, so the player service has already been through LevelClear when its
    // history is read.
    SendAnalytics();
}

void LoseForm::OnClose(bool isShutdown, const std::any& userData) {
    // The tweens above carry this form as their target, so one call ends them. They and the
    // routines are stopped before the base class closes the form.
    fw::Tween::KillTarget(this);
    StopAllRoutines();
    UGuiForm::OnClose(isShutdown, userData);
}

void LoseForm::SendAnalytics() {
    PlayerService* player = FormServices::Player();
    if (!player) {
        return;
    }
    const GMUserData& user = player->UserData();
    const MergeMode mode = player->CurrentMergeMode();
    // The two modes report opposite ends: watermelon sends the largest fruit of the game and of
    // the history, sesame the smallest. The number of games is sent for watermelon only; sesame
    // sends a fixed "1".
    const bool watermelon = mode == MergeMode::MergeWatermelon;
    const std::string score = std::to_string(m_LoseData ? m_LoseData->Score : 0);
    FormServices::SendEvent(
        "AdventureComplete",
        {{"Type", watermelon ? "1" : "2"},
         {"ThisMaxFruit", std::to_string(watermelon ? player->MaxFruitID() : player->MinFruitID())},
         {"ThisFraction", score},
         {"Times", watermelon ? std::to_string(user.historyGameTimes) : std::string("1")},
         {"MaxFruit",
          std::to_string(watermelon ? user.historyMergeMaxFruit : user.historyMergeMinFruit)}});
    // The first ten games each get an event of their own, "Level_1" to "Level_10"; later games
    // send only the general one.
    if (user.historyGameTimes >= 1 && user.historyGameTimes <= 10) {
        FormServices::SendEvent("Level_" + std::to_string(user.historyGameTimes),
                                {{"Type", std::to_string(static_cast<int>(mode) + 1)},
                                 {"ThisMaxFruit", std::to_string(player->MaxFruitID())},
                                 {"ThisFraction", score}});
    }
}

// --- Animations -------------------------------------------------------------------------------

fw::Routine LoseForm::ShowBeatLine() {
    fw::Node* beat = GetObject("Text_Beat");
    if (!beat) {
        co_return;
    }
    fw::NodeRef ref(beat);
    // Shrunk and hidden until the count-up has run its time, so the line then pops up from half
    // size.
    beat->SetLocalScale(0.5f);
    beat->SetActive(false);
    co_await fw::WaitSeconds(tweenAnimationTime);
    // The node may have gone during the wait, and the plain pointer must not be used before this
    // test.
    if (!ref) {
        co_return;
    }
    beat->SetActive(true);
    fw::Tween::Scale(beat, 1.f, 1.f).SetEase(fw::Ease::InBack).SetTarget(this);
}

fw::Routine LoseForm::ShowRestartText() {
    HideObject("Obj_RestartText");
    co_await fw::WaitSeconds(2.f);
    // Looked up by name again after the wait, so no pointer has to survive it.
    ShowObject("Obj_RestartText");
}

fw::Routine LoseForm::RunRunner() {
    fw::Node* runner = GetObject("Image_RunnerIcon");
    auto* image = runner ? runner->GetComponent<fw::Image>() : nullptr;
    auto* frames = runner ? runner->GetComponent<SpriteHelper>() : nullptr;
    if (!image || !frames || frames->Sprites().empty()) {
        co_return;
    }
    fw::NodeRef ref(runner);
    for (int round = 0; round < kRunnerRounds; ++round) {
        for (const auto& sprite : frames->Sprites()) {
            // Tested before each frame, because the image belongs to the node and every wait gives
            // the node time to disappear.
            if (!ref) {
                co_return;
            }
            image->SetSprite(sprite);
            co_await fw::WaitSeconds(kRunnerFrameSeconds);
        }
    }
}

fw::Routine LoseForm::ShowBadge() {
    fw::Node* badge = GetObject("Obj_NewRecordIcon");
    if (!badge) {
        co_return;
    }
    fw::NodeRef ref(badge);
    badge->SetActive(false);
    co_await fw::WaitSeconds(0.6f);
    // Compared with the best from before this game, since the stored one already contains this
    // score. Equalling the old record is enough for the badge.
    if (!ref || !m_LoseData || m_LoseData->Score < m_BestBefore) {
        co_return;
    }
    if (auto* image = badge->GetComponent<fw::Image>()) {
        // Made transparent before it is activated, so it does not flash at full strength ahead of
        // the fade. A badge without an image cannot fade this way and simply appears.
        image->SetColor(fw::Color{1.f, 1.f, 1.f, 0.f});
        badge->SetActive(true);
        fw::Tween::Fade(*image, 1.f, 2.f).SetEase(fw::Ease::OutQuad).SetTarget(this);
    } else {
        badge->SetActive(true);
    }
}

void LoseForm::SetActiveReBornCon(bool show) {
    if (show) {
        ShowObject("Obj_ReBornCon");
    } else {
        HideObject("Obj_ReBornCon");
    }
    if (!m_RowsKnown) {
        return;
    }
    // The rows below close up where the video button is missing.
    const fw::Vec2 shift{0.f, show ? 0.f : m_CloseUp};
    if (fw::Node* restart = GetObject("Obj_ReStartCon")) {
        // Stored position plus shift, never current position plus shift, so repeated openings do
        // not push the row further up each time.
        fw::RectTransform::Of(*restart).SetAnchoredPosition(m_RestartConPos + shift);
    }
    if (fw::Node* restartText = GetObject("Obj_RestartText")) {
        fw::RectTransform::Of(*restartText).SetAnchoredPosition(m_RestartTextPos + shift);
    }
}

// --- Buttons ----------------------------------------------------------------------------------

void LoseForm::FinishGame() {
    // Makes a second call harmless: without it one game could go through LevelClear twice.
    if (m_Settled || !m_LoseData) {
        return;
    }
    m_Settled = true;
    if (PlayerService* player = FormServices::Player()) {
        const std::int32_t score = m_LoseData->Score;
        if (player->CurrentMergeMode() == MergeMode::MergeSesame) {
            // The setter is called only for a real improvement, so a lower or equal score leaves
            // the record untouched. LevelClear below runs either way.
            if (score > player->UserData().sesameBestScore) {
                player->SetSesameBestScore(score);
            }
        } else if (score > player->UserData().bestScore) {
            player->SetBestScore(score);
        }
        player->LevelClear();
    }
    if (fw::DataNodeComponent* data = GameEntryBase::DataNode()) {
        // The next game starts without a used revive, which brings the video offer back.
        data->SetInt(DataNodeKey::RebornTime, 0);
    }
}

// Claims the screen for the caller. The first call gets true and later ones get false, so whoever
// pays or changes the game state has to ask here first.
bool LoseForm::Answer() {
    if (m_Answered) {
        return false;
    }
    m_Answered = true;
    return true;
}

void LoseForm::FireState(int gameState) {
    if (fw::EventComponent* events = GameEntryBase::Event()) {
        events->Fire<GameStateChangeEventArgs>(this, static_cast<GameState>(gameState));
    }
}

void LoseForm::OnCloseClick() {
    FormServices::PlayUISound(FormServices::kButtonSound);
    if (!Answer()) {
        return;
    }
    FireState(static_cast<int>(GameState::Lose));
    // Fetched while the form is still open, because it is needed after Close. Leaving this way
    // pays no reward.
    fw::UIComponent* ui = Ui();
    Close(true);
    if (ui) {
        UIExtension::OpenUIForm(*ui, UIFormId::HomeForm);
    }
}

void LoseForm::OnContinueClick() {
    FormServices::PlayUISound(FormServices::kButtonSound);
    if (!Answer()) {
        return;
    }
    // The old game is ended before the new one is started, and handlers rely on getting the two
    // states in this order. Continuing pays nothing; restarting does the same and adds the reward.
    FireState(static_cast<int>(GameState::Lose));
    FireState(static_cast<int>(GameState::StartGame));
    Close(true);
}

void LoseForm::OnReStartBtnClick() {
    FormServices::PlayUISound(FormServices::kButtonSound);
    if (!Answer()) {
        return;
    }
    FireState(static_cast<int>(GameState::Lose));
    FireState(static_cast<int>(GameState::StartGame));
    Close(true);
    if (PlayerService* player = FormServices::Player()) {
        // Pays the single count, without the factor that the video adds.
        player->AddFeiLiaoCount(m_RewardCount);
    }
    FormServices::OpenHint(Format(kRewardHint, std::to_string(m_RewardCount)), HintType::FeiLiao);
}

void LoseForm::SendVideoEvent(std::string_view state) {
    // Each mode has its own event name. There is no default branch, so a mode added later sends
    // nothing until it gets a case.
    switch (FormServices::Mode()) {
        case MergeMode::MergeWatermelon:
            FormServices::SendVideoEvent("VideoInfo17", state, true);
            break;
        case MergeMode::MergeSesame:
            FormServices::SendVideoEvent("VideoInfo26", state, true);
            break;
    }
}

void LoseForm::OnReBornBtnClick() {
    FormServices::PlayUISound(FormServices::kButtonSound);
    // Only looks at the flag and does not claim it: the video may still fail, and the other
    // buttons must keep working until it has paid.
    if (m_Answered) {
        return;
    }
    SendVideoEvent("1");
    SendVideoEvent("2");
    // The request can outlast the form, so the callback tests this reference before it uses the
    // form's pointer.
    fw::NodeRef self(GetNode());
    // States "1" and "2" go out before the request, "3" once the reward is granted and "4" from
    // the second callback. In the reward callback the tests run in a fixed order: node first, then
    // IsLive, then Answer, so the claim is made only by a form that still exists.
    RewardedVideo::Request(
        "LoseForm_OnReBornBtnClick",
        [this, self] {
            // Another button settled the game meanwhile: paying again would pay twice.
            if (!self || !IsLive() || !Answer()) {
                return;
            }
            SendVideoEvent("3");
            const bool publisher = FormServices::Route() == ADSetting::Kinaro;
            FireState(static_cast<int>(publisher ? GameState::LoseWithNoAd : GameState::Lose));
            FireState(static_cast<int>(GameState::StartGame));
            // Taken before Close for the comment form further down.
            fw::UIComponent* ui = Ui();
            Close(true);
            // For a positive score this is at least the score itself, because m_RewardCount was
            // rounded up.
            const std::int32_t reward = m_RewardCount * kRewardFactor;
            if (PlayerService* player = FormServices::Player()) {
                player->AddFeiLiaoCount(reward);
            }
            const std::string hint = Format(kRewardHint, std::to_string(reward));
            FormServices::OpenHint(hint, HintType::FeiLiao);
            if (publisher && ui) {
                FormServices::PlayUISound(kCommentSound);
                // The argument list holds one entry, a vector of two numbers, so a reader has to
                // cast that entry to std::vector<int> exactly. The callback in the form data
                // copies the hint text, which lets it run after this form is gone.
                std::vector<std::any> args{std::vector<int>{3, reward}};
                UIExtension::OpenUIForm(
                    *ui, UIFormId::CommentForm,
                    std::any(CommentFormData(
                        CommentFormType::GetPropRewardArea,
                        [hint] { FormServices::OpenHint(hint, HintType::FeiLiao); }, {},
                        std::move(args))));
            }
        },
        [] { SendVideoEvent("4"); });
}

}  // namespace tavrik
