/*
 * Sends a reward box along a curve and pays a random prize for a watched video. A click halts the
 * flight and requests the video; success draws the prize and opens a pop-up whose callback pays
 * it, while failure hides the box. Both ways lead back to MoveInit, which restarts the interval
 * after which CycleMove lets the box move again. moveCo holds the one pending wait, so it is
 * stopped before a new one starts and on closing.
 */
#include "game/screens/GardenRewardBoxForm.h"

#include <algorithm>
#include <vector>

#include "framework/core/Random.h"
#include "framework/data/DataTableComponent.h"
#include "framework/ui/RectTransform.h"
#include "framework/ui/UIComponent.h"
#include "game/board/CurveMove.h"
#include "game/board/FormServices.h"
#include "game/config/GMTreeInfo.h"
#include "game/platform/RewardedVideo.h"
#include "game/player/PlayerService.h"
#include "game/screens/CommentFormData.h"
#include "game/screens/GardenText.h"
#include "game/shell/GameEntryBase.h"
#include "game/ui/UIExtension.h"

namespace tavrik {

namespace {

constexpr int kClickSound = 11;
constexpr int kRewardSound = 10;
constexpr int kFertilizerFloor = 200;

// Codes without a case count as fertilizer, matching the default branch of PayToPlayer, so the
// hint's picture agrees with what was paid.
HintType HintTypeOf(int code) {
    switch (code) {
        case GardenRewardBoxForm::kLadder:
            return HintType::TiZi;
        case GardenRewardBoxForm::kHammer:
            return HintType::ChuiZi;
        case GardenRewardBoxForm::kShake:
            return HintType::YaoYiYao;
        default:
            return HintType::FeiLiao;
    }
}

}  // namespace

void GardenRewardBoxForm::Register() {
    RegisterForm<GardenRewardBoxForm>("GardenRewardBoxForm");
}

void GardenRewardBoxForm::Configure(FormParams& params) {
    // The first three rates are the widths PrizeFor adds up. The shake prize gets whatever they
    // leave, so changing one of them changes its chance too.
    ManureRata = params.Float("manureRata", ManureRata);
    FloorRata = params.Float("floorRata", FloorRata);
    HammerRata = params.Float("hammerRata", HammerRata);
    ShakeRata = params.Float("shakeRata", ShakeRata);
    IntervalTime = params.Float("intervalTime", IntervalTime);
    UGuiForm::Configure(params);
}

// Walks the running sum of the rates until it reaches v. With rates of 0.5, 0.2 and 0.2, a draw of
// 0.65 fails 0.5, passes 0.7 and wins the ladder. Fertilizer is a tenth of the level's requirement
// but at least 200: 3500 gives 350, while 1500 would give 150 and is raised to 200.
std::pair<int, int> GardenRewardBoxForm::PrizeFor(double v, std::int32_t levelRequirement) const {
    double sum = ManureRata;
    if (v <= sum) {
        return {kFertilizer, std::max(kFertilizerFloor, static_cast<int>(0.1 * levelRequirement))};
    }
    sum += FloorRata;
    if (v <= sum) {
        return {kLadder, 1};
    }
    sum += HammerRata;
    if (v <= sum) {
        return {kHammer, 2};
    }
    // The last prize also takes what rounding leaves above the running sum: a draw always wins.
    return {kShake, 1};
}

void GardenRewardBoxForm::OnInit(const std::any& userData) {
    UGuiForm::OnInit(userData);
    AddAction("OnBoxClick", [this] { OnBoxClick(); });
    m_BoxTransform = fw::NodeRef(Find("BoxTransform"));
    if (fw::Node* box = m_BoxTransform.Get()) {
        // Taken once, before any flight, since ResetBox brings the box back to this position on
        // every opening and after each prize or failure.
        StartBoxPos = fw::RectTransform::Of(*box).AnchoredPosition();
    }
    m_CurveMove = GetNode()->GetComponent<CurveMove>();
    if (m_CurveMove == nullptr) {
        m_CurveMove = GetNode()->AddComponent<CurveMove>();
        m_CurveMove->Target = m_BoxTransform;
    }
}

void GardenRewardBoxForm::ResetBox() {
    if (fw::Node* box = m_BoxTransform.Get()) {
        fw::RectTransform::Of(*box).SetAnchoredPosition(StartBoxPos);
    }
}

void GardenRewardBoxForm::OnOpen(const std::any& userData) {
    UGuiForm::OnOpen(userData);
    ResetBox();
    if (m_CurveMove) {
        m_CurveMove->isRevese = false;
        m_CurveMove->MoveInit = [this] { MoveInit(); };
    }
    MoveInit();
    if (m_CurveMove) {
        // MoveInit alone would hold the box back for IntervalTime; setting the flag here starts
        // the first flight at once.
        m_CurveMove->IsCanMove = true;
    }
}

void GardenRewardBoxForm::OnClose(bool isShutdown, const std::any& userData) {
    // A wait left running would set IsCanMove again after the form has closed. An id of 0 means
    // that no wait is pending.
    if (fw::RoutineRunner* runner = GameEntryBase::Routines(); runner && moveCo != 0) {
        runner->Stop(moveCo);
    }
    moveCo = 0;
    if (m_CurveMove) {
        m_CurveMove->IsCanMove = false;
    }
    UGuiForm::OnClose(isShutdown, userData);
}

// Shows the box, puts the curve back to index 1 and starts the wait anew. It also serves as
// CurveMove's callback, so repeated calls must not pile up waits: the former one is stopped first.
void GardenRewardBoxForm::MoveInit() {
    if (fw::Node* box = m_BoxTransform.Get()) {
        box->SetActive(true);
    }
    if (m_CurveMove) {
        m_CurveMove->CurIndex = 1;
    }
    if (fw::RoutineRunner* runner = GameEntryBase::Routines(); runner && moveCo != 0) {
        runner->Stop(moveCo);
    }
    moveCo = StartRoutine([this]() { return CycleMove(); });
}

fw::Routine GardenRewardBoxForm::CycleMove() {
    co_await fw::WaitSeconds(IntervalTime);
    if (m_CurveMove) {
        m_CurveMove->IsCanMove = true;
    }
}

void GardenRewardBoxForm::OnBoxClick() {
    FormServices::PlayUISound(kClickSound);
    FormServices::SendVideoEvent(kVideoEvent, "1", false);
    FormServices::SendVideoEvent(kVideoEvent, "2", false);
    // The answer can come after the form has gone. The callbacks test this reference first, and
    // the short circuit keeps them from touching members once the node no longer exists.
    fw::NodeRef self(GetNode());
    RewardedVideo::Request(
        "GardenRewardBoxForm_OnBoxClick",
        [this, self] {
            if (self && IsLive()) {
                OnSuccess();
            }
        },
        [this, self] {
            if (self && IsLive()) {
                OnFail();
            }
        });
    if (m_CurveMove) {
        m_CurveMove->IsCanMove = false;
    }
}

void GardenRewardBoxForm::OnSuccess() {
    FormServices::PlayUISound(kRewardSound);
    FormServices::SendVideoEvent(kVideoEvent, "3", false);
    // Stays 0 without a player, table or row for the level; PrizeFor then still gives the 200
    // floor if fertilizer is drawn.
    std::int32_t requirement = 0;
    if (PlayerService* player = FormServices::Player()) {
        fw::DataTableComponent* tables = GameEntryBase::DataTable();
        const auto* tree = tables ? tables->GetDataTable<GMTreeInfo>() : nullptr;
        if (const GMTreeInfo* row =
                tree ? tree->GetDataRow(player->UserData().mTreeLevel) : nullptr) {
            requirement = row->FeiLiaoCount();
        }
    }
    // Drawn once, before the pop-up opens, and captured by its callback, so the prize handed to
    // the pop-up is the one paid.
    const auto [code, amount] = PrizeFor(fw::Random::Value01(), requirement);
    fw::UIComponent* ui = Ui();
    if (ui == nullptr) {
        return;
    }
    fw::NodeRef self(GetNode());
    std::vector<std::any> args{std::vector<int>{code, amount}};
    UIExtension::OpenUIForm(*ui, UIFormId::CommentForm,
                            std::any(CommentFormData(
                                CommentFormType::GetPropRewardArea,
                                [this, self, code, amount] {
                                    // The garden (and with it the box) may have closed under the
                                    // pop-up: the prize is paid all the same, only the box is not
                                    // sent off again.
                                    if (self && IsLive()) {
                                        PayPrize(code, amount);
                                    } else {
                                        PayToPlayer(code, amount);
                                    }
                                },
                                {}, std::move(args))));
}

// Puts the box back at its start before MoveInit, so the next flight does not begin where the
// click stopped it.
void GardenRewardBoxForm::PayPrize(int code, int amount) {
    PayToPlayer(code, amount);
    ResetBox();
    MoveInit();
}

void GardenRewardBoxForm::PayToPlayer(int code, int amount) {
    if (PlayerService* player = FormServices::Player()) {
        switch (code) {
            case kLadder:
                player->AddRiseRedLineNum(amount);
                break;
            case kHammer:
                player->AddHammerNum(amount);
                break;
            case kShake:
                player->AddGravityModelNum(amount);
                break;
            default:
                player->AddFeiLiaoCount(amount);
                break;
        }
    }
    FormServices::OpenHint(GardenText::Get("Hint.GotReward", {std::to_string(amount)}),
                           HintTypeOf(code));
}

void GardenRewardBoxForm::OnFail() {
    FormServices::SendVideoEvent(kVideoEvent, "4", false);
    // Must come before the hiding below, because MoveInit makes the box active; in the other order
    // it would stay in sight.
    MoveInit();
    if (fw::Node* box = m_BoxTransform.Get()) {
        box->SetActive(false);
    }
    ResetBox();
    // RewardedVideo has shown "广告加载失败,请稍后再试" already.
}

}  // namespace tavrik
