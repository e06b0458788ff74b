/*
 * Leads the player through a queue of target nodes, one at a time. OnOpen unpacks the type and the
 * targets, and the first routine OnDepthChanged starts that gets to run calls SetGuide. SetGuide
 * takes the front target, SetTop lifts it above the overlay and listens to its button, and the
 * click releases it and calls SetGuide again until the queue is empty and Finish closes the form.
 * ReleaseTarget has to run before the next target is taken, because one set of fields holds the
 * borrowed layer's settings.
 */
#include "game/screens/GardenGuideForm.h"

#include <vector>

#include "framework/app/App.h"
#include "framework/log/Log.h"
#include "framework/tween/Tween.h"
#include "framework/ui/Button.h"
#include "framework/ui/Canvas.h"
#include "framework/ui/RectTransform.h"
#include "framework/ui/Text.h"
#include "framework/ui/UIComponent.h"
#include "game/player/PlayerService.h"
#include "game/screens/GardenText.h"
#include "game/shell/GameEntryBase.h"

namespace tavrik {

namespace {

constexpr float kTipMargin = 24.f;    // canvas pixels
constexpr float kTipBelow = 230.f;    // canvas pixels below the target's middle, past the finger
constexpr float kTipAbove = 60.f;     // canvas pixels above the target's top
constexpr float kFingerRoom = 200.f;  // canvas pixels the finger needs below a target
constexpr float kFingerTilt = 20.f;   // degrees

}  // namespace

void GardenGuideForm::Register() {
    RegisterForm<GardenGuideForm>("GardenGuideForm");
}

void GardenGuideForm::OnInit(const std::any& userData) {
    UGuiForm::OnInit(userData);
}

void GardenGuideForm::OnOpen(const std::any& userData) {
    UGuiForm::OnOpen(userData);
    GardenText::LocalizeLabels(*GetNode(), "GardenGuideForm");
    // Indexed by the number of targets still waiting, so the tips run backwards: with three
    // targets the first shows Tips.2, the second Tips.1 and the last the empty slot 0.
    m_Tips = {std::string(), GardenText::Get("GardenGuideForm.Tips.1"),
              GardenText::Get("GardenGuideForm.Tips.2")};
    m_GuideType = 0;
    m_GuideStack.emplace();
    // The pointer form of any_cast gives null on a wrong type instead of throwing. Bad user data
    // thus leaves the queue empty, and SetGuide then closes the form.
    if (const auto* data = std::any_cast<std::vector<std::any>>(&userData);
        data && data->size() >= 2) {
        if (const int* type = std::any_cast<int>(&(*data)[0])) {
            m_GuideType = *type;
        }
        if (const auto* targets = std::any_cast<std::vector<fw::NodeRef>>(&(*data)[1])) {
            for (const fw::NodeRef& target : *targets) {
                m_GuideStack->push_back(target);
            }
        }
    } else {
        fw::Log::Warning("GardenGuideForm: opened without its type and targets.");
    }
    Init = false;
    ShowObject("First");
    if (fw::Node* finger = Find("Fingle")) {
        finger->SetActive(false);
    }
    if (m_GuideType == 2) {
        PlayerService::Instance().CompleteGuide();
    }
}

// The depth can change several times while the form is open, and each change starts a routine;
// Init lets only the first one through call SetGuide. The wait comes before SetTop reads Depth()
// for the layers.
void GardenGuideForm::OnDepthChanged(int uiGroupDepth, int depthInUIGroup) {
    UGuiForm::OnDepthChanged(uiGroupDepth, depthInUIGroup);
    StartRoutine([this]() -> fw::Routine {
        if (m_GuideType == 1) {
            co_await fw::WaitSeconds(0.2f);
        } else {
            co_await fw::NextFrame();
        }
        if (!Init) {
            SetGuide();
            Init = true;
        }
    });
}

// After Finish the target is already released, so the second ReleaseTarget finds none. Resetting
// the queue makes a routine that still reaches SetGuide return at once.
void GardenGuideForm::OnClose(bool isShutdown, const std::any& userData) {
    ReleaseTarget();
    CurTween.Kill();
    m_GuideStack.reset();
    UGuiForm::OnClose(isShutdown, userData);
}

std::string GardenGuideForm::CurrentTip() const {
    fw::Node* root = GetNode();
    fw::Node* text = root ? root->Find("Fingle/Text") : nullptr;
    auto* label = text ? text->GetComponent<fw::Text>() : nullptr;
    return label ? label->GetText() : std::string();
}

void GardenGuideForm::SetGuide() {
    if (!m_GuideStack) {
        return;
    }
    // Tested before the pop: of three targets the banner stays for two and goes when the third is
    // about to be taken.
    if (m_GuideType == 2 && m_GuideStack->size() == 1) {
        HideObject("First");
    }
    // A target gone meanwhile is skipped.
    while (!m_GuideStack->empty() && !m_GuideStack->front()) {
        m_GuideStack->pop_front();
    }
    if (m_GuideStack->empty()) {
        Finish();
        return;
    }
    fw::Node* target = m_GuideStack->front().Get();
    // Popped before SetTop, which reads the remaining size as the index of the tip.
    m_GuideStack->pop_front();
    m_CurTransform = fw::NodeRef(target);
    SetTop(*target);
    if (fw::Node* finger = Find("Fingle")) {
        finger->SetActive(true);
    }
    // Places the finger now, so that it does not show at the previous spot until the next
    // OnUpdate.
    FollowTarget();
}

void GardenGuideForm::FollowTarget() {
    fw::Node* target = m_CurTransform.Get();
    fw::Node* finger = GetNode() ? GetNode()->Find("Fingle") : nullptr;
    fw::UIComponent* ui = Ui();
    if (target == nullptr || finger == nullptr || ui == nullptr) {
        return;
    }
    // Layouts place nodes by their anchored positions: move the finger by what separates the
    // two on the canvas.
    const fw::Vec2 delta =
        ui->CanvasBoundsOf(*target).Center() - ui->CanvasBoundsOf(*finger).Center();
    fw::RectTransform& rect = fw::RectTransform::Of(*finger);
    rect.SetAnchoredPosition(rect.AnchoredPosition() + delta);
    // The tip goes below the finger, or above the target where the screen ends, and stays on
    // the screen beside a target near an edge.
    if (fw::Node* tip = finger->Find("Text")) {
        fw::RectTransform& tipRect = fw::RectTransform::Of(*tip);
        const float h = fw::RectTransform::Of(*target).Height();
        // Set before measuring, with x back at 0, so that last frame's sideways shift does not
        // enter the new bounds. For a target 100 high the tip sits at y -330 from the finger, or
        // +330 when that falls under the bottom margin.
        tipRect.SetAnchoredPosition({0.f, -h - kTipBelow});
        if (ui->CanvasBoundsOf(*tip).min.y < kTipMargin) {
            // The finger is above the target then: the tip goes over it.
            tipRect.SetAnchoredPosition({0.f, h + kTipBelow});
        }
        const fw::UiRect bounds = ui->CanvasBoundsOf(*tip);
        const float width = ui->Scaler().ReferenceSize().x;
        // On a canvas 1080 wide, a tip ending at x 1100 shifts by 1080 - 24 - 1100 = -44; one
        // starting at -10 shifts by 34.
        float shift = 0.f;
        if (bounds.min.x < kTipMargin) {
            shift = kTipMargin - bounds.min.x;
        } else if (bounds.Max().x > width - kTipMargin) {
            shift = width - kTipMargin - bounds.Max().x;
        }
        tipRect.SetAnchoredPosition({shift, tipRect.AnchoredPosition().y});
    }
    // Forms placed again in their groups move their layers: stay above the guide.
    if (auto* canvas = target->GetComponent<fw::Canvas>()) {
        canvas->SetSortingOrder(Depth() + 1);
        if (auto* fingerCanvas = finger->GetComponent<fw::Canvas>()) {
            fingerCanvas->SetSortingOrder(Depth() + 2);
        }
    }
}

void GardenGuideForm::Finish() {
    ReleaseTarget();
    m_GuideStack.reset();
    Close(true);
}

// Borrows the target's canvas, or adds one, and records which it was so that ReleaseTarget can
// undo exactly that. Then it hooks the button and sets up the tip, the finger and its bounce.
void GardenGuideForm::SetTop(fw::Node& target) {
    auto* canvas = target.GetComponent<fw::Canvas>();
    m_AddedCanvas = canvas == nullptr;
    if (canvas == nullptr) {
        canvas = target.AddComponent<fw::Canvas>();
    } else {
        m_HadOverride = canvas->OverrideSorting();
        m_OldOrder = canvas->SortingOrder();
    }
    canvas->SetOverrideSorting(true);
    canvas->SetSortingOrder(Depth() + 1);

    m_CurGuideButton = target.GetComponent<fw::Button>();
    if (m_CurGuideButton == nullptr) {
        fw::Log::Error("目标按钮组件丢失");
    } else {
        m_GuideListener = m_CurGuideButton->onClick.Connect([this] {
            // Released first: SetGuide overwrites m_CurTransform and the saved layer settings,
            // after which this target could no longer be restored.
            ReleaseTarget();
            SetGuide();
        });
    }

    // The bounce loops without end on the same picture, so the old one must stop before the next
    // begins.
    CurTween.Kill();
    fw::Node* finger = Find("Fingle");
    fw::Node* image = finger ? finger->Find("Fingle") : nullptr;
    if (fw::Node* tip = finger ? finger->Find("Text") : nullptr) {
        if (auto* text = tip->GetComponent<fw::Text>()) {
            const std::size_t left = m_GuideStack ? m_GuideStack->size() : 0;
            text->SetText(left < m_Tips.size() ? m_Tips[left] : std::string());
        }
    }
    if (image) {
        const float h = fw::RectTransform::Of(target).Height();
        // Below the target, pointing up; above it, pointing down, where the screen ends first.
        fw::UIComponent* ui = Ui();
        // For a target 100 high whose bottom edge is at y 250, 250 < 100 + 200 holds and the
        // finger goes above; at 300 or more it stays below.
        const bool above = ui != nullptr && ui->CanvasBoundsOf(target).min.y < h + kFingerRoom;
        const float side = above ? 1.f : -1.f;
        image->SetLocalRotation(above ? kFingerTilt + 180.f : kFingerTilt);
        image->SetLocalPosition({0.f, side * h, 0.f});
        // Below a target 100 high the picture swings between y -100 and -150, half a second each
        // way.
        CurTween = fw::Tween::LocalMoveY(image, side * (h + BounceDistance), BounceSeconds)
                       .SetEase(fw::Ease::InOutQuad)
                       .SetLoops(-1, fw::LoopType::Yoyo);
    }
    if (auto* fingerCanvas = finger ? finger->GetComponent<fw::Canvas>() : nullptr) {
        fingerCanvas->SetOverrideSorting(true);
        fingerCanvas->SetSortingOrder(canvas->SortingOrder() + 1);
    }
}

// Can be called repeatedly, as clearing the fields leaves the next call nothing to undo. The raw
// button pointer is used only while the target node still exists; otherwise it is just dropped.
void GardenGuideForm::ReleaseTarget() {
    fw::Node* target = m_CurTransform.Get();
    if (target != nullptr) {
        if (auto* canvas = target->GetComponent<fw::Canvas>()) {
            if (m_AddedCanvas) {
                target->RemoveComponent(canvas);
            } else {
                // A layer of the target's own goes back to what it was.
                canvas->SetOverrideSorting(m_HadOverride);
                canvas->SetSortingOrder(m_OldOrder);
            }
        }
        if (m_CurGuideButton != nullptr && m_GuideListener != 0) {
            m_CurGuideButton->onClick.Disconnect(m_GuideListener);
        }
    }
    m_CurGuideButton = nullptr;
    m_GuideListener = 0;
    m_AddedCanvas = false;
    m_CurTransform = fw::NodeRef();
}

void GardenGuideForm::OnUpdate(const fw::FrameTime& time) {
    UGuiForm::OnUpdate(time);
    FollowTarget();
    // The any-touch ending needs type 2, an empty queue and a target still on show, that is, the
    // last one. Earlier targets wait for their own button.
    if (m_GuideType != 2 || !m_GuideStack || !m_GuideStack->empty() || !m_CurTransform) {
        return;
    }
    fw::App* app = GameEntryBase::App();
    if (app == nullptr) {
        return;
    }
    const fw::Input& input = app->GetInput();
    if (input.HasTouch() && input.GetTouch().phase == fw::TouchPhase::Began) {
        Finish();
    }
}

}  // namespace tavrik
