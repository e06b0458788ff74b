/*
 * Runs the next-fruit preview from event commands, button clicks and one picture flight. OnInit
 * finds the nodes and remembers the picture's home, OnOpen subscribes to the events, and OnClose
 * undoes the subscriptions and any unfinished flight. OnForeknowState turns a command into a fade,
 * a flight, new fruit ids, a switch or a refresh of the area. A flight runs from
 * NextFruitImageMoveToTargetPos to EndFlight, with isMove set in between so that hiding is
 * ignored. The picture and the offer button trade places by the preview flag; without the preview
 * a flight swaps them only while it lasts.
 */
#include "game/board/ForeknowForm.h"

#include <string>

#include "framework/log/Log.h"
#include "framework/render/Color.h"
#include "framework/tween/Tween.h"
#include "framework/ui/Button.h"
#include "framework/ui/Image.h"
#include "framework/ui/RectTransform.h"
#include "framework/ui/UIComponent.h"
#include "game/board/ForeknowNextFruitStateEventArgs.h"
#include "game/board/FormServices.h"
#include "game/board/GameStateChangeEventArgs.h"
#include "game/board/UiPlacement.h"
#include "game/platform/RewardedVideo.h"
#include "game/player/PlayerService.h"
#include "game/shell/GMConfigComponent.h"
#include "game/shell/GameEntryBase.h"

namespace tavrik {

namespace {

// The pointer form of any_cast gives null for a wrong type instead of throwing, so a missing and a
// mistyped argument look the same to the caller. The type must match exactly: a long where an int
// is asked for counts as absent. The result points into args and must not outlive it.
template <typename T>
const T* ArgAt(const std::vector<std::any>& args, std::size_t index) {
    return index < args.size() ? std::any_cast<T>(&args[index]) : nullptr;
}

// The stored preview flag (the form's own flag before the records are loaded).
bool StoredForeknow(bool fallback) {
    PlayerService* player = FormServices::Player();
    return player ? player->UserData().mForeknowForm : fallback;
}

// Records that are not loaded yet count as "never", so the area stays hidden until a later
// RefreshArea finds them.
bool EverMadeWatermelon() {
    PlayerService* player = FormServices::Player();
    return player && player->UserData().hasMergeWatermelon;
}

// The mode picks the event id, and the state tells how far the offer got: "1" and "2" go out
// together on the click, "3" once the preview is switched on, "4" from the request's last
// callback.
void SendOfferEvent(std::string_view state) {
    switch (FormServices::Mode()) {
        case MergeMode::MergeWatermelon:
            FormServices::SendVideoEvent("VideoInfo15", state, true);
            break;
        case MergeMode::MergeSesame:
            FormServices::SendVideoEvent("VideoInfo25", state, true);
            break;
    }
}

}  // namespace

void ForeknowForm::Register() {
    RegisterForm<ForeknowForm>("ForeknowForm");
}

// The mapping is its own inverse: in the sesame mode index 6 gives fruit 105, and OnForeknowState
// turns 105 back into 6 with the same subtraction.
int ForeknowForm::FruitIdOfDisplayIndex(int displayIndex) {
    return FormServices::Mode() == MergeMode::MergeSesame ? 111 - displayIndex : displayIndex;
}

void ForeknowForm::OnInit(const std::any& userData) {
    UGuiForm::OnInit(userData);
    ForeknowBtn = fw::NodeRef(Find("ForeknowBtn"));
    m_OfferButton = fw::NodeRef(Find("ForeknowBtn/Button"));
    NextFruitImage = fw::NodeRef(Find("ForeknowBtn/NextFruitImage"));
    TipContent = fw::NodeRef(Find("TipContent"));
    // A child missing from the layout leaves these pointers null, which is why the later methods
    // test them before use.
    if (fw::Node* b = m_OfferButton.Get()) {
        m_OfferButtonControl = b->GetComponent<fw::Button>();
        m_OfferImage = b->GetComponent<fw::Image>();
    }
    if (fw::Node* n = NextFruitImage.Get()) {
        m_NextImage = n->GetComponent<fw::Image>();
        // Taken before any flight can move the picture. The start of a flight, its end and OnClose
        // all put the picture back here.
        m_ImageHome = n->LocalPosition().XY();
    }
    AddAction("OnForeknowClick", [this] { OnForeknowClick(); });
    AddAction("OnGetFreeClick", [this] { OnGetFreeClick(); });
    AddAction("OnCloseTipContentClick", [this] { OnCloseTipContentClick(); });
    if (fw::Node* tip = TipContent.Get()) {
        tip->SetActive(false);
    }
    // Goes through the setter so that the picture and the offer button start in step with the
    // flag; the setter also writes false to the player's record if that is loaded.
    SetIsForeknow(false);
    if (fw::Node* area = ForeknowBtn.Get()) {
        area->SetActive(false);
    }
}

void ForeknowForm::OnOpen(const std::any& userData) {
    UGuiForm::OnOpen(userData);
    if (fw::EventComponent* events = GameEntryBase::Event()) {
        events->Subscribe(ForeknowNextFruitStateEventArgs::EventId(), this,
                          &ForeknowForm::OnForeknowState);
        events->Subscribe(GameStateChangeEventArgs::EventId(), this,
                          &ForeknowForm::OnGameStateChange);
        // Set only when the event component was there, so OnClose removes just what was really
        // added.
        m_Subscribed = true;
    }
    RefreshArea();
    // The form object outlives a close, and the mode may differ at the next opening.
    UseModeScales();
}

void ForeknowForm::OnClose(bool isShutdown, const std::any& userData) {
    if (m_Subscribed) {
        if (fw::EventComponent* events = GameEntryBase::Event()) {
            events->Unsubscribe(ForeknowNextFruitStateEventArgs::EventId(), this,
                                &ForeknowForm::OnForeknowState);
            events->Unsubscribe(GameStateChangeEventArgs::EventId(), this,
                                &ForeknowForm::OnGameStateChange);
        }
        m_Subscribed = false;
    }
    // A flight cut short ends as if it had landed, so the next opening starts clean.
    if (fw::Node* n = NextFruitImage.Get()) {
        fw::Tween::KillTarget(n);
        if (m_NextImage) {
            fw::Tween::KillTarget(m_NextImage);
            m_NextImage->SetAlpha(1.f);
        }
        fw::RectTransform::Of(*n).SetAnchoredPosition(m_ImageHome);
    }
    if (m_OfferImage) {
        fw::Tween::KillTarget(m_OfferImage);
        m_OfferImage->SetAlpha(1.f);
    }
    if (m_OfferButtonControl) {
        m_OfferButtonControl->SetInteractable(true);
    }
    // A flight without the preview has hidden the offer and shown the picture. Applying the
    // unchanged flag again puts both back as EndFlight would have done.
    if (isMove) {
        isMove = false;
        SetIsForeknow(isForeknow);
    }
    if (fw::Node* tip = TipContent.Get()) {
        tip->SetActive(false);
    }
    UGuiForm::OnClose(isShutdown, userData);
}

void ForeknowForm::SetIsForeknow(bool value) {
    isForeknow = value;
    if (PlayerService* player = FormServices::Player()) {
        player->SetForeknowState(value);
    }
    if (fw::Node* n = NextFruitImage.Get()) {
        n->SetActive(value);
    }
    if (fw::Node* b = m_OfferButton.Get()) {
        b->SetActive(!value);
    }
}

void ForeknowForm::RefreshArea() {
    if (fw::Node* area = ForeknowBtn.Get()) {
        area->SetActive(EverMadeWatermelon());
    }
}

void ForeknowForm::UseModeScales() {
    m_Scales = FormServices::Mode() == MergeMode::MergeSesame ? &Scales2 : &Scales1;
}

// An index outside the table's 0 to 11 gets the neutral factor 1. In the watermelon mode index 10
// gives 1.34.
float ForeknowForm::ScaleOf(int displayIndex) const {
    return displayIndex >= 0 && displayIndex < static_cast<int>(m_Scales->size())
               ? (*m_Scales)[static_cast<std::size_t>(displayIndex)]
               : 1.f;
}

void ForeknowForm::SetNextFruitImage(int displayIndex) {
    fw::Node* n = NextFruitImage.Get();
    fw::UIComponent* ui = Ui();
    if (!n || !m_NextImage || !ui) {
        return;
    }
    const int fruitId = FruitIdOfDisplayIndex(displayIndex);
    auto sprite = ui->Sprites().TryGet("Game/Fruit/fruit" + std::to_string(fruitId));
    // Without a usable sprite the previous picture and its scale stay as they are.
    if (!sprite || !sprite->Valid()) {
        return;
    }
    m_NextImage->SetSprite(sprite);
    m_NextImage->SetNativeSize();
    const fw::Vec2 size = sprite->PixelSize();
    // The scale undoes the sprite's own size: kPreviewSide is 81.6, so a sprite 204 pixels wide
    // gets 0.4. Width and height are scaled separately, which fits a picture that is not square
    // into a square.
    n->SetLocalScale(fw::Vec2{kPreviewSide / size.x, kPreviewSide / size.y});
}

void ForeknowForm::NextFruitImageFadeHideOrShow(bool hide) {
    if (hide && isMove) {
        return;
    }
    if (m_OfferButtonControl) {
        // A faded-out offer must not take clicks, so the button is switched off as soon as the
        // fade starts.
        m_OfferButtonControl->SetInteractable(!hide);
    }
    const float alpha = hide ? 0.f : 1.f;
    for (fw::Image* image : {m_OfferImage, m_NextImage}) {
        if (image) {
            // An earlier fade is stopped first, or two tweens would pull the same alpha in
            // different directions.
            fw::Tween::KillTarget(image);
            fw::Tween::Fade(*image, alpha, kFadeSeconds);
        }
    }
}

void ForeknowForm::NextFruitImageMoveToTargetPos(fw::Vec2 canvasPoint) {
    fw::Node* n = NextFruitImage.Get();
    if (!n || !m_NextImage) {
        return;
    }
    isMove = true;
    // Without the preview the picture is normally inactive and may show an old fruit, so it is
    // activated and reloaded before its scale is read below.
    if (!StoredForeknow(isForeknow)) {
        if (fw::Node* b = m_OfferButton.Get()) {
            b->SetActive(false);
        }
        n->SetActive(true);
        SetNextFruitImage(nextFruitID);
    }
    // Stops a flight still under way along with its fades, so that this one starts from home and
    // fully opaque.
    fw::Tween::KillTarget(n);
    fw::Tween::KillTarget(m_NextImage);
    fw::RectTransform::Of(*n).SetAnchoredPosition(m_ImageHome);
    m_NextImage->SetColor(fw::Color::White());
    // The preview's own scale carries the picture's size; the flight grows it from there.
    const float target = n->LocalScale().x * kFlightScale * ScaleOf(nextFruitID);
    const GMConfigComponent* config = GameEntryBase::GmConfig();
    // The new fruit's grow-in in FruitEntity::OnShow takes this same time, so when both start
    // together the picture arrives as the real fruit becomes visible. Without a configuration the
    // flight has zero length.
    const float seconds = config ? config->FruitBornScalePlayTime : 0.f;
    fw::RectTransform* rect = &fw::RectTransform::Of(*n);
    fw::Tween::Scale(n, target, seconds);
    fw::Tween::MoveAnchored(
        n, [rect] { return rect->AnchoredPosition(); },
        [rect](fw::Vec2 p) { rect->SetAnchoredPosition(p); },
        UiPlacement::AnchoredPositionFor(*n, canvasPoint), seconds)
        .OnComplete([this, self = fw::NodeRef(GetNode())] {
            // The form's node may be gone by the time the tween ends, so the reference is tested
            // before any member is touched.
            if (self) {
                EndFlight();
            }
        });
}

void ForeknowForm::EndFlight() {
    fw::Node* n = NextFruitImage.Get();
    if (!n || !m_NextImage) {
        // The flag must drop here too, or every later hide would be ignored.
        isMove = false;
        return;
    }
    // Made transparent before the jump home, so the jump is not seen. The fade waits 0.2 s and
    // lasts 0.2 s, so the picture is fully back after 0.4 s.
    m_NextImage->SetAlpha(0.f);
    fw::RectTransform::Of(*n).SetAnchoredPosition(m_ImageHome);
    // The next fruit may have changed during the flight without being shown, and the flight has
    // enlarged the picture; this call settles both.
    SetNextFruitImage(nextFruitID);
    fw::Tween::Fade(*m_NextImage, 1.f, kFadeSeconds).SetDelay(kFadeSeconds);
    if (!StoredForeknow(isForeknow)) {
        if (fw::Node* b = m_OfferButton.Get()) {
            b->SetActive(true);
        }
        n->SetActive(false);
    }
    isMove = false;
}

// --- Buttons ----------------------------------------------------------------------------------

void ForeknowForm::OnForeknowClick() {
    FormServices::PlayUISound(FormServices::kButtonSound);
    if (fw::Node* tip = TipContent.Get()) {
        tip->SetActive(true);
    }
    // The offer's dark overlay must cover every form of the group opened after this one (the
    // settings gear opens with the game, after the preview).
    if (fw::UIComponent* ui = Ui(); ui != nullptr && ui->IsValidUIForm(this)) {
        ui->RefocusUIForm(*this);
    }
}

void ForeknowForm::OnCloseTipContentClick() {
    FormServices::PlayUISound(FormServices::kButtonSound);
    if (fw::Node* tip = TipContent.Get()) {
        tip->SetActive(false);
    }
}

void ForeknowForm::OnGetFreeClick() {
    FormServices::PlayUISound(FormServices::kButtonSound);
    SendOfferEvent("1");
    SendOfferEvent("2");
    // The video can end long after the click, so the reward callback tests the node reference
    // first and only then calls a method on this form.
    fw::NodeRef self(GetNode());
    RewardedVideo::Request(
        "ForeknowForm_GetFreeClick",
        [this, self] {
            if (!self || !IsLive()) {
                return;
            }
            SetIsForeknow(true);
            SetNextFruitImage(nextFruitID);
            if (fw::Node* tip = TipContent.Get()) {
                tip->SetActive(false);
            }
            SendOfferEvent("3");
        },
        [] { SendOfferEvent("4"); });
}

// --- Events -----------------------------------------------------------------------------------

void ForeknowForm::OnForeknowState(fw::EventSender, const ForeknowNextFruitStateEventArgs& e) {
    if (!IsLive()) {
        return;
    }
    switch (e.ForeknowID) {
        case ForeknowNextFruitStateEventArgs::FadeId:
            if (const bool* hide = ArgAt<bool>(e.Args, 0)) {
                NextFruitImageFadeHideOrShow(*hide);
            }
            break;
        case ForeknowNextFruitStateEventArgs::MoveId:
            if (const fw::Vec3* world = ArgAt<fw::Vec3>(e.Args, 0)) {
                if (auto canvas = UiPlacement::WorldToCanvas(*world)) {
                    NextFruitImageMoveToTargetPos(*canvas);
                }
            }
            break;
        case ForeknowNextFruitStateEventArgs::FruitsId: {
            const int* current = ArgAt<int>(e.Args, 0);
            const int* next = ArgAt<int>(e.Args, 1);
            const bool* showNow = ArgAt<bool>(e.Args, 2);
            // Both ids are needed, so neither is stored when one is absent. A missing third
            // argument only means that the picture is not changed now.
            if (!current || !next) {
                fw::Log::Warning(
                    "ForeknowForm: command 3 needs the current and the next fruit id.");
                break;
            }
            const bool sesame = FormServices::Mode() == MergeMode::MergeSesame;
            // Ids arrive as fruit ids and are kept as display indices, so a sesame fruit 108 is
            // stored as 3.
            curFruitID = sesame ? 111 - *current : *current;
            nextFruitID = sesame ? 111 - *next : *next;
            UseModeScales();
            if (showNow && *showNow) {
                SetNextFruitImage(nextFruitID);
            }
            break;
        }
        case ForeknowNextFruitStateEventArgs::SwitchId:
            if (const bool* on = ArgAt<bool>(e.Args, 0)) {
                SetIsForeknow(*on);
            }
            break;
        case ForeknowNextFruitStateEventArgs::RefreshButtonId:
            RefreshArea();
            break;
        default:
            break;
    }
}

void ForeknowForm::OnGameStateChange(fw::EventSender, const GameStateChangeEventArgs& e) {
    // The IsLive test keeps a form that is already closing from being closed a second time.
    if (e.gameState == GameState::BackToMain && IsLive()) {
        Close(true);
    }
}

}  // namespace tavrik
