/*
 * Shows one of several contents in a shared pop-up. OnInit collects the children of "BG", and
 * OnOpen copies the caller's data and leaves active just the child named after its kind. A reward
 * list is filled once at opening, while the celebration is driven by OnUpdate, which turns the
 * effect, counts the time and ends in ShowShare and Close. The two buttons run the caller's
 * callback and then close. m_CurrentData ties these paths together: with no data the callbacks are
 * skipped and OnUpdate does nothing of its own.
 */
#include "game/screens/CommentForm.h"

#include "framework/app/App.h"
#include "framework/datanode/DataNodeComponent.h"
#include "framework/event/EventComponent.h"
#include "framework/tween/Tween.h"
#include "framework/ui/CanvasGroup.h"
#include "framework/ui/Text.h"
#include "framework/ui/UIComponent.h"
#include "game/board/ForeknowNextFruitStateEventArgs.h"
#include "game/player/PlayerService.h"
#include "game/screens/PhotoData.h"
#include "game/shell/GameEntryBase.h"
#include "game/ui/GameText.h"
#include "game/ui/UIExtension.h"

namespace tavrik {

namespace {
constexpr float kCelebrationStay = 2.f;  // seconds before the celebration fades
constexpr float kCelebrationFade = 1.f;  // seconds of its fade
}  // namespace

void CommentForm::Register() {
    RegisterForm<CommentForm>("CommentForm");
}

std::string CommentForm::PropName(int code) {
    // Codes 0 to 3 have a text; for another code, such as -1 or 4, the result is empty and no text
    // is looked up.
    return code >= 0 && code < 4 ? GameText::Get("CommentForm.PropName." + std::to_string(code))
                                 : std::string();
}

void CommentForm::Configure(FormParams& params) {
    UGuiForm::Configure(params);
    effRollSpeed = params.Float("effRollSpeed", effRollSpeed);
}

void CommentForm::OnInit(const std::any& userData) {
    UGuiForm::OnInit(userData);
    if (fw::Node* bg = Find("BG")) {
        for (const auto& child : bg->Children()) {
            m_Contents.emplace_back(child.get());
        }
    }
    m_MergeWatermelonEff = fw::NodeRef(Find("MergeWatermelonEff"));
    AddAction("OnLikeBtnClick", [this] { OnLikeBtnClick(); });
    AddAction("OnCloseBtnClick", [this] { OnCloseBtnClick(); });
}

void CommentForm::OnOpen(const std::any& userData) {
    UGuiForm::OnOpen(userData);
    // A celebration that ended earlier has faded this group to 0, so a reused form would open
    // invisible without the reset.
    if (fw::CanvasGroup* group = CachedCanvasGroup()) {
        group->SetAlpha(1.f);
    }
    m_CurrentData.reset();
    // The pointer form of any_cast gives null when the user data has another type, so the form
    // then opens without data and with kind "None".
    if (const auto* data = std::any_cast<CommentFormData>(&userData)) {
        m_CurrentData = *data;
    }
    const std::string kind =
        CommentFormTypeName(m_CurrentData ? m_CurrentData->formType : CommentFormType::None);
    for (const fw::NodeRef& content : m_Contents) {
        if (fw::Node* n = content.Get()) {
            n->SetActive(n->Name() == kind);
        }
    }
    m_Shown = 0.f;
    m_Fading = false;
    if (m_CurrentData && m_CurrentData->formType == CommentFormType::GetPropRewardArea &&
        m_CurrentData->Args) {
        ShowRewards();
    }
}

// OnOpen calls this after checking that the data and its Args exist; both are dereferenced here
// without a test.
void CommentForm::ShowRewards() {
    const std::vector<std::any>& args = *m_CurrentData->Args;
    // Exactly four rewards use the grid; one, two, three or more than four use the row.
    const bool four = args.size() == 4;
    fw::Node* one = Find("BG/GetPropRewardArea/PropIcon/Content1");
    fw::Node* grid = Find("BG/GetPropRewardArea/PropIcon/Content2");
    if (!one || !grid) {
        return;
    }
    one->SetActive(!four);
    grid->SetActive(four);
    fw::Node* list = four ? grid : one;
    if (!four) {
        // The row's first four entries are hidden first, so that rewards of an earlier opening do
        // not stay beside the new ones.
        for (std::size_t i = 0; i < 4 && i < one->ChildCount(); ++i) {
            one->Child(i)->SetActive(false);
        }
    }
    for (const std::any& arg : args) {
        // Callers pass {code, amount} integer arrays; anything else is their mistake.
        const auto& entry = std::any_cast<const std::vector<int>&>(arg);
        // The code doubles as the child index. With four children, {1, 3} fills child 1 with
        // amount 3, while {4, 1} or an array of one number is skipped.
        if (entry.size() < 2 || entry[0] < 0 ||
            static_cast<std::size_t>(entry[0]) >= list->ChildCount()) {
            continue;
        }
        fw::Node* item = list->Child(static_cast<std::size_t>(entry[0]));
        item->SetActive(true);
        if (auto* text = SwapUI<fw::Text>("Text", item)) {
            text->SetText(GameText::Format("CommentForm.PropReward", PropName(entry[0]), entry[1]));
        }
    }
}

void CommentForm::OnUpdate(const fw::FrameTime& time) {
    UGuiForm::OnUpdate(time);
    if (!m_CurrentData || m_CurrentData->formType != CommentFormType::MergeWaterMelonArea) {
        return;
    }
    // The step is added per update and not scaled by time: 60 updates at 2 degrees turn it by 120.
    // It stands before the fading test, so the effect keeps turning during the fade.
    if (fw::Node* eff = m_MergeWatermelonEff.Get()) {
        if (eff->ActiveInHierarchy()) {
            eff->SetLocalRotation(eff->LocalRotation() + effRollSpeed);
        }
    }
    if (m_Fading) {
        return;
    }
    fw::App* app = GameEntryBase::App();
    // A tap, Enter or Escape (a controller's A or B) ends it early.
    const bool touched = app && ((app->GetInput().HasTouch() &&
                                  app->GetInput().GetTouch().phase == fw::TouchPhase::Began) ||
                                 app->GetInput().WasPressed(fw::InputButton::Submit) ||
                                 app->GetInput().WasPressed(fw::InputButton::Back));
    // m_Shown is still 0 on the first update, so the press that opened the pop-up cannot also
    // dismiss it.
    if (touched && m_Shown > 0.f) {
        ShowShare();
        // Without data the next OnUpdate returns early, so ShowShare is not reached again while
        // the form closes.
        m_CurrentData.reset();
        Close(true);
        return;
    }
    m_Shown += time.deltaTime;
    if (m_Shown >= kCelebrationStay) {
        // Set before the rest, so this branch runs once per opening and a tap during the fade no
        // longer counts.
        m_Fading = true;
        ShowShare();
        if (fw::CanvasGroup* group = CachedCanvasGroup()) {
            m_Fade = fw::Tween::Fade(*group, 0.f, kCelebrationFade)
                         .SetEase(fw::Ease::Linear)
                         .OnComplete([this] { Close(true); });
        } else {
            Close(true);
        }
    }
}

void CommentForm::OnClose(bool isShutdown, const std::any& userData) {
    // A fade still running is stopped before the base class closes the form, so it does not go on
    // changing the group's alpha.
    m_Fade.Kill();
    UGuiForm::OnClose(isShutdown, userData);
}

void CommentForm::OnLikeBtnClick() {
    PlayFormSound(11);
    // The callback is copied out, so it stays alive even if running it replaces or clears
    // m_CurrentData.
    std::function<void()> sure = m_CurrentData ? m_CurrentData->SureCall : nullptr;
    if (sure) {
        sure();
    }
    Close(true);
}

void CommentForm::OnCloseBtnClick() {
    PlayFormSound(11);
    std::function<void()> cancel = m_CurrentData ? m_CurrentData->CancalCall : nullptr;
    if (cancel) {
        cancel();
    }
    Close(true);
}

void CommentForm::ShowShare() {
    PlayerService& player = PlayerService::Instance();
    fw::UIComponent* ui = Ui();
    if (!player.UserData().hasMergeWatermelon) {
        // The flag is stored before the photo form opens, so a later call skips this block.
        player.SetHasMergeWatermelon();
        if (fw::EventComponent* events = GameEntryBase::Event()) {
            events->Fire<ForeknowNextFruitStateEventArgs>(
                this, ForeknowNextFruitStateEventArgs::RefreshButtonId, std::vector<std::any>{});
        }
        if (ui) {
            UIExtension::OpenUIForm(*ui, UIFormId::SavePhotoForm,
                                    PhotoData("name", PhotoType::OneWatermelon));
        }
    }
    fw::DataNodeComponent* node = GameEntryBase::DataNode();
    // Tested apart from the first block: with neither flag set and a count of 2, one call opens
    // both photos. A count of 1 or 3 does not pass.
    if (!player.UserData().hasMergeTwoWatermelon && node &&
        node->GetInt("CurrentMergeWatermelonNum") == 2) {
        player.SetHasMergeTwoWatermelon();
        if (ui) {
            UIExtension::OpenUIForm(*ui, UIFormId::SavePhotoForm,
                                    PhotoData("name", PhotoType::TwoWatermelon));
        }
    }
}

}  // namespace tavrik
