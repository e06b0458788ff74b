/*
 * Runs the screen of a game in progress: it turns touches into steering, drops and hammer hits,
 * keeps the score, and handles the props, the grow offer and the fruit bag. Opening resets the
 * state of the last game and subscribes to events; closing has to undo the subscriptions, tweens
 * and moved nodes. Each frame reads flags from the data nodes, updates the looks, and then gives
 * the touch either to the hammer or to the steering. The board is reached through events and data
 * nodes, while a prop is paid from stock or by a rewarded video whose callback may come much
 * later.
 */
#include "game/board/GameForm.h"

#include <algorithm>
#include <string>

#include "framework/app/App.h"
#include "framework/app/Input.h"
#include "framework/datanode/DataNodeComponent.h"
#include "framework/entity/EntityComponent.h"
#include "framework/log/Log.h"
#include "framework/physics/Collider2D.h"
#include "framework/physics/PhysicsWorld.h"
#include "framework/render/Camera.h"
#include "framework/tween/Sequence.h"
#include "framework/tween/Tween.h"
#include "framework/ui/Graphic.h"
#include "framework/ui/OpenUIFormSuccessEventArgs.h"
#include "framework/ui/RectTransform.h"
#include "framework/ui/Text.h"
#include "framework/ui/UIComponent.h"
#include "game/board/AddScoreEventArgs.h"
#include "game/board/BoardKeys.h"
#include "game/board/BoardLayers.h"
#include "game/board/BoolStateChangeEventArgs.h"
#include "game/board/ForeknowNextFruitStateEventArgs.h"
#include "game/board/FormServices.h"
#include "game/board/FruitEntity.h"
#include "game/board/FruitEventArgs.h"
#include "game/board/GameStateChangeEventArgs.h"
#include "game/board/RedLineEventArgs.h"
#include "game/board/UIChangeEventArgs.h"
#include "game/board/UiPlacement.h"
#include "game/platform/RewardedVideo.h"
#include "game/player/PlayerService.h"
#include "game/screens/LoseData.h"
#include "game/shell/GMConfigComponent.h"
#include "game/shell/GameEntryBase.h"
#include "game/ui/GameText.h"
#include "game/ui/UIExtension.h"

namespace tavrik {

namespace {

// The three prop buttons that pulse, and the three pointer hints.
constexpr const char* kPulseButtons[] = {"Btn_RiseRedLine", "Btn_Hammer", "Btn_GravityMode"};
constexpr const char* kPointers[] = {"Image_HammerPointIcon", "Image_RiseRedLinePointIcon",
                                     "Image_GravityModelPointIcon"};
constexpr const char* kHintParts[] = {"Image_HintBg", "Text_Hint", "Img_Text_Hint_Bg"};
constexpr const char* kGrowButton = "Btn_Grow";
constexpr const char* kFruitBornMarker = "FruitBornPos";

const GMConfigComponent& Config() {
    // Stands in while there is no config component, so callers can read a setting without a null
    // test.
    static const GMConfigComponent defaults;
    const GMConfigComponent* config = GameEntryBase::GmConfig();
    return config ? *config : defaults;
}

fw::DataNodeComponent* DataNode() {
    return GameEntryBase::DataNode();
}

void FireEvent(const std::shared_ptr<const fw::GameEventArgs>& e) {
    if (fw::EventComponent* events = GameEntryBase::Event()) {
        events->Fire(nullptr, e);
    }
}

template <typename E, typename... Args>
void Fire(Args&&... args) {
    FireEvent(std::make_shared<const E>(std::forward<Args>(args)...));
}

// A finger is on the glass: the touch exists and has not just been lifted.
bool FingerDown(const fw::Input& input) {
    if (!input.HasTouch()) {
        return false;
    }
    const fw::TouchPhase phase = input.GetTouch().phase;
    return phase != fw::TouchPhase::Ended && phase != fw::TouchPhase::Canceled;
}

// Text of a prop event per merge mode; none outside the two modes.
const char* PropEventId(int prop, MergeMode mode) {
    // The prop's number is the index into both tables and must be 0 to 2; for example, 1 gives
    // VideoInfo13 in the watermelon mode and VideoInfo23 in the sesame mode.
    static constexpr const char* kWatermelon[] = {"VideoInfo12", "VideoInfo13", "VideoInfo14"};
    static constexpr const char* kSesame[] = {"VideoInfo22", "VideoInfo23", "VideoInfo24"};
    switch (mode) {
        case MergeMode::MergeWatermelon:
            return kWatermelon[prop];
        case MergeMode::MergeSesame:
            return kSesame[prop];
    }
    return nullptr;
}

}  // namespace

void GameForm::Register() {
    RegisterForm<GameForm>("GameForm");
}

// --- Lifecycle --------------------------------------------------------------------------------

void GameForm::OnInit(const std::any& userData) {
    UGuiForm::OnInit(userData);
    AddAction("OnBtnHummerClick", [this] { OnBtnHummerClick(); });
    AddAction("OnBtnRiseRedLineClick", [this] { OnBtnRiseRedLineClick(); });
    AddAction("OnBtnGravityModelClick", [this] { OnBtnGravityModelClick(); });
    AddAction("OnBtnGrowClick", [this] { OnBtnGrowClick(); });
    AddAction("OnHomeClick", [this] { OnHomeClick(); });
    // The pointers swing from where the layout puts them, in every game.
    for (const char* name : kPointers) {
        if (fw::Node* n = GetObject(name)) {
            m_PointerHomes.emplace_back(fw::NodeRef(n), n->LocalPosition().XY());
        }
    }
}

void GameForm::OnOpen(const std::any& userData) {
    UGuiForm::OnOpen(userData);
    // Comes first because the refreshes below go through SetShown, which reads the list of nodes
    // made here.
    ResolveFrameObjects();
    isHummerState = false;
    hasTouch = false;
    hasRiseRedLine = false;
    hasGravityModelLine = false;
    touchPos = {};
    count = 0;
    m_Score = 0;
    m_LossDecided = false;
    if (fw::Text* score = FindText("Text_Score")) {
        score->SetText("0");
    }
    hintAlpha = 0.f;
    hintStayTime = 0.f;
    hintTweenFlag = false;
    m_BtnAnimPlaying = false;
    m_GrowFruit = {};
    HideObject("Btn_Grow");
    if (fw::Node* btn = GetObject("Btn_GravityMode")) {
        m_GravityBtnPos = btn->LocalPosition().XY();
    }
    if (fw::Node* text = GetObject("Text_GravityMode")) {
        m_GravityTextPos = text->LocalPosition().XY();
    }
    hummerLayerMask = 0;
    if (fw::PhysicsWorld* world = GameEntryBase::Physics()) {
        // Turns the layer's index into a bit mask: index 9 would give 512. An unknown layer has a
        // negative index, which must not be shifted, so the mask stays 0.
        const int layer = world->Layers().NameToLayer(BoardLayers::HummerSelect);
        hummerLayerMask = layer >= 0 ? (1u << layer) : 0u;
    }
    // Needs the flags reset above, since the prop buttons are shown or hidden by them.
    RefreshBtn();
    for (const char* part : kHintParts) {
        HideObject(part);
    }
    ShowBtnPoint(false);

    // Subscribed before any form is opened below, so that the success event of a bag entry finds
    // its handler in place.
    if (fw::EventComponent* events = GameEntryBase::Event()) {
        events->Subscribe(AddScoreEventArgs::EventId(), this, &GameForm::OnAddScore);
        events->Subscribe(UIChangeEventArgs::EventId(), this, &GameForm::OnUIChange);
        events->Subscribe(GameStateChangeEventArgs::EventId(), this, &GameForm::OnGameStateChange);
        events->Subscribe(fw::OpenUIFormSuccessEventArgs::EventId(), this,
                          &GameForm::OnOpenUIFormSuccess);
        m_Subscribed = true;
    }
    OpenUIForm(UIFormId::ForeknowForm);
    OpenUIForm(UIFormId::SettingForm);
    SetPointerAnimationLoop();

    m_IsHasReborn = false;
    m_FruitItemIDs.clear();
    RefreshFruitBagUI();

    if (PlayerService* player = FormServices::Player()) {
        player->SetMinFruitID(10);
        player->SetMaxFruitID(1);
        player->AddHistoryGameTime();
        // Sent after the game has been added to the history, so Times is read with that call
        // already made. Type is the mode's enum value plus one: a mode of value 0 is reported as
        // 1.
        FormServices::SendEvent(
            "AdventureBegin",
            {{"Type", std::to_string(static_cast<int>(player->CurrentMergeMode()) + 1)},
             {"Times", std::to_string(player->UserData().historyGameTimes)},
             {"MaxFruit", std::to_string(player->MaxFruitID())}});
    }
}

void GameForm::OnClose(bool isShutdown, const std::any& userData) {
    if (fw::App* app = GameEntryBase::App()) {
        m_KeySteer.Update(app->GetInput(), {});  // lifts the keys' finger, if it is down
    }
    CloseFruitBag();
    if (m_Subscribed) {
        if (fw::EventComponent* events = GameEntryBase::Event()) {
            events->Unsubscribe(AddScoreEventArgs::EventId(), this, &GameForm::OnAddScore);
            events->Unsubscribe(UIChangeEventArgs::EventId(), this, &GameForm::OnUIChange);
            events->Unsubscribe(GameStateChangeEventArgs::EventId(), this,
                                &GameForm::OnGameStateChange);
            events->Unsubscribe(fw::OpenUIFormSuccessEventArgs::EventId(), this,
                                &GameForm::OnOpenUIFormSuccess);
        }
        m_Subscribed = false;
    }
    // At shutdown the pop-ups are left alone; only a normal close has to take them down.
    if (!isShutdown) {
        if (fw::UIComponent* ui = Ui()) {
            // The pop-ups of the game go with it; the gravity form puts the board's gravity
            // back when it closes.
            for (UIFormId id : {UIFormId::SettingForm, UIFormId::ForeknowForm,
                                UIFormId::GravityModelForm, UIFormId::GrowFruitForm}) {
                if (UIExtension::HasUIForm(*ui, id)) {
                    UIExtension::CloseUIForm(*ui, id);
                }
            }
        }
    }
    // Everything this game moved goes back to the layout's place.
    for (const char* name : kPulseButtons) {
        if (fw::Node* n = GetObject(name)) {
            fw::Tween::KillTarget(n);
            n->SetLocalScale(1.f);
        }
    }
    m_BtnAnimPlaying = false;
    // Stopped before the positions are put back, since a slide still running would carry the
    // button or its text away again.
    for (fw::TweenHandle& slide : m_Slides) {
        slide.Kill();
    }
    if (fw::Node* btn = GetObject("Btn_GravityMode")) {
        fw::RectTransform::Of(*btn).SetAnchoredPosition(m_GravityBtnPos);
    }
    if (fw::Node* text = GetObject("Text_GravityMode")) {
        fw::RectTransform::Of(*text).SetAnchoredPosition(m_GravityTextPos);
    }
    for (auto& [ref, home] : m_PointerHomes) {
        if (fw::Node* n = ref.Get()) {
            fw::Tween::KillTarget(n);
            fw::RectTransform::Of(*n).SetAnchoredPosition(home);
        }
    }
    HideGrow();
    // A finger still down when the game closes ends its steering without a Drop event, so closing
    // the screen does not release the fruit.
    if (hasTouch) {
        EndSteering();
    }
    isHummerState = false;
    UGuiForm::OnClose(isShutdown, userData);
}

// Looks up, once per opening, the nodes that are needed every frame. The names are string literals
// in constants, so the views stored with the nodes stay valid and their addresses can serve as
// quick keys in FrameObject.
void GameForm::ResolveFrameObjects() {
    m_FrameObjects.clear();
    auto add = [this](const char* name) {
        m_FrameObjects.emplace_back(name, fw::NodeRef(GetObject(name)));
    };
    for (const char* name : kPulseButtons) {
        add(name);
    }
    for (const char* name : kPointers) {
        add(name);
    }
    for (const char* name : kHintParts) {
        add(name);
    }
    add(kGrowButton);
    fw::Node* root = GetNode();
    m_FruitBornMarker = fw::NodeRef(root ? root->Find(kFruitBornMarker) : nullptr);
}

fw::Node* GameForm::FrameObject(std::string_view name) {
    // The frame's callers pass the very names the list was made of: pointers first.
    for (const auto& [known, ref] : m_FrameObjects) {
        if (known.data() == name.data() && known.size() == name.size()) {
            return ref.Get();
        }
    }
    // Catches the same name passed from another literal, whose address may differ. Names outside
    // the list, such as the stock texts of the prop buttons, end in the ordinary lookup below.
    for (const auto& [known, ref] : m_FrameObjects) {
        if (known == name) {
            return ref.Get();
        }
    }
    return GetObject(name);
}

// Asked by late callers, such as the video callbacks and the game state handler, which may run
// when the form is closed or already leaving.
bool GameForm::IsLive() const {
    return Available() && !IsLeave();
}

// --- Every frame ------------------------------------------------------------------------------

void GameForm::OnUpdate(const fw::FrameTime& time) {
    UGuiForm::OnUpdate(time);
    fw::DataNodeComponent* data = DataNode();
    if (!data) {
        return;
    }
    PlayBtnAnim(data->GetBool(DataNodeKey::PlayBtnAnim));
    ShowBtnPoint(data->GetBool(DataNodeKey::ReachFinalWarningLine));
    UpdateGrowButton();
    UpdateHint(time.deltaTime);
    // Runs ahead of the return below and even while CanMove is off, so that KeySteer can be told
    // that steering is no longer allowed.
    UpdateKeySteer(time, data->GetBool(DataNodeKey::CanMove));
    // With CanMove off, neither the hammer nor the steering sees the touch. A loss turns it off in
    // OnGameStateChange.
    if (!data->GetBool(DataNodeKey::CanMove)) {
        return;
    }
    UpdateTouch();
}

void GameForm::UpdateKeySteer(const fw::FrameTime& time, bool canMove) {
    fw::App* app = GameEntryBase::App();
    if (!app || !app->HasBackend()) {
        return;
    }
    // Keys steer the fruit and have no part in aiming the hammer, so hammer mode shuts them out.
    const bool canSteer = canMove && !isHummerState;
    const PlayerService* player = FormServices::Player();
    const bool tiltActive = player && player->IsShakeState();
    if (!m_KeySteer.HasWork(app->GetInput(), canSteer, tiltActive)) {
        return;  // most frames: no key is steering, so the frame is not worked out
    }
    const fw::Vec2 screen = app->GetBackend().OutputSize();
    KeySteer::Frame frame;
    // Without a marker in the layout the keys start from the middle of the width and a quarter of
    // the height: (540, 480) on a 1080 by 1920 output.
    frame.start = FruitBornScreenPosition().value_or(fw::Vec2{screen.x * 0.5f, screen.y * 0.25f});
    frame.minX = 0.f;
    frame.maxX = screen.x;
    fw::Camera* camera = GameEntryBase::MainCamera();
    if (fw::DataNodeComponent* data = DataNode();
        camera && data && data->Has(DataNodeKey::FruitMoveRange)) {
        // The node packs the left limit into x and the right limit into y, both in world units.
        // They are projected to pixels and cut to the screen: limits landing at -20 and 1000 on a
        // screen 1080 wide give 0 to 1000. Without a camera or a range the full width is used.
        const fw::Vec3 range = data->GetVector3(DataNodeKey::FruitMoveRange);
        frame.minX = std::max(0.f, camera->WorldToScreen({range.x, 0.f, 0.f}).x);
        frame.maxX = std::min(screen.x, camera->WorldToScreen({range.y, 0.f, 0.f}).x);
    }
    frame.screenWidth = screen.x;
    frame.seconds = time.deltaTime;
    frame.canSteer = canSteer;
    frame.tiltActive = tiltActive;
    m_KeySteer.Update(app->GetInput(), frame);
}

void GameForm::UpdateTouch() {
    if (isHummerState) {
        UpdateHammer();
    } else {
        UpdateSteering();
    }
}

void GameForm::UpdateHammer() {
    fw::App* app = GameEntryBase::App();
    if (!app) {
        return;
    }
    const fw::Input& input = app->GetInput();
    if (!FingerDown(input)) {
        // Counts the frames without a finger since hammer mode began. It is not reset by a touch,
        // so it tells whether the finger that pressed the hammer button has been lifted.
        ++count;
        return;
    }
    fw::Camera* camera = GameEntryBase::MainCamera();
    fw::PhysicsWorld* world = GameEntryBase::Physics();
    if (!camera || !world) {
        return;
    }
    // The board is seen straight on, so the ray from the camera through the finger meets the
    // targets exactly where a point query at the finger's world point finds them.
    const fw::Vec3 point = camera->ScreenToWorld(input.GetTouch().position);
    std::vector<fw::Collider2D*> hits;
    world->OverlapPoint(point.XY(), hummerLayerMask, hits, true);
    if (hits.empty()) {
        // A touch beside the fruits leaves hammer mode, but only after two finger-free frames. The
        // press that switched the mode on still has a count of 0 and so cannot cancel it; once the
        // finger has been up for two frames, the next miss does.
        if (count >= 2) {
            isHummerState = false;
            RefreshBtn();
        }
        return;
    }
    fw::Node* hitNode = hits.front()->GetNode();
    // The collider found may belong to a child of the fruit, such as its hammer target, so the
    // search climbs from the hit node through its parents.
    FruitEntity* fruit = FruitEntity::FromNode(hitNode);
    const bool tagged = hitNode && (hitNode->Tag() == FruitEntity::FruitTag ||
                                    (fruit && fruit->GetNode()->Tag() == FruitEntity::FruitTag));
    // A hit on something else, or on a fruit that is no longer available, costs no hammer and
    // leaves the mode on for another try.
    if (!fruit || !tagged || !fruit->Available()) {
        return;
    }
    // Compared before the removal, because afterwards the reference may no longer lead to the
    // fruit and the open offer would go unnoticed.
    const bool wasOffered = m_GrowFruit.Get() == fruit;
    fruit->RemoveThisFruit();
    if (PlayerService* player = FormServices::Player()) {
        // The hammer is paid for here, on a hit, and not when the mode is switched on. Leaving the
        // mode by touching an empty place therefore costs nothing.
        player->AddHammerNum(-1);
    }
    isHummerState = false;
    RefreshBtn();
    if (wasOffered) {
        // The fruit on offer has just been removed, so the offer is called off for the listeners
        // as well as on this screen.
        Fire<FruitEventArgs>(FruitEvent::CancelGrow);
        HideGrow();
    }
}

void GameForm::UpdateSteering() {
    fw::App* app = GameEntryBase::App();
    fw::DataNodeComponent* data = DataNode();
    if (!app || !data) {
        return;
    }
    const fw::Input& input = app->GetInput();
    const bool down = FingerDown(input);
    // Judged where the finger went down, before any form of this frame reacted to the touch:
    // a tap that a pop-up or panel takes (to open, close or slide away) never reaches the board.
    if (down && !hasTouch && input.GetTouch().phase == fw::TouchPhase::Began &&
        !input.TouchBeganOverUi()) {
        hasTouch = true;
        const fw::Vec2 p = input.GetTouch().position;
        touchPos = {p.x, p.y, 0.f};
        data->SetVector3(DataNodeKey::MousePos, touchPos);
        Fire<ForeknowNextFruitStateEventArgs>(ForeknowNextFruitStateEventArgs::FadeId,
                                              std::vector<std::any>{true});
    }
    // Also runs in the frame in which the touch began. A finger that went down over a pop-up never
    // set hasTouch, so dragging it onto the board later does not steer.
    if (down && hasTouch) {
        const fw::Vec2 p = input.GetTouch().position;
        touchPos = {p.x, p.y, 0.f};
        data->SetVector3(DataNodeKey::MousePos, touchPos);
    } else if (!down && hasTouch) {
        // A cancelled touch counts as lifted too, so it drops the fruit. Steering ends first: when
        // Drop is fired, hasTouch is off and the finger position is already zero.
        EndSteering();
        Fire<FruitEventArgs>(FruitEvent::Drop);
    }
}

// Ends the steering without dropping anything. UpdateSteering adds the Drop event itself, while
// closing the form and losing the game call this alone.
void GameForm::EndSteering() {
    hasTouch = false;
    if (fw::DataNodeComponent* data = DataNode()) {
        data->SetVector3(DataNodeKey::MousePos, {});
    }
}

void GameForm::UpdateHint(float deltaTime) {
    // Leaving hammer mode hides the hint but keeps its alpha and phase, so the next time it goes
    // on from there.
    if (!isHummerState) {
        for (const char* part : kHintParts) {
            SetShown(part, false);
        }
        return;
    }
    const GMConfigComponent& config = Config();
    // The hint cycles through fading in, staying and fading out. With a HintTweenSpeed of 2 and
    // frames of 0.02 seconds, alpha grows by 0.04 a frame and is full after about 25 frames.
    if (hintTweenFlag) {
        hintAlpha += config.HintTweenSpeed * deltaTime;
        // Snaps to exactly 1, which the staying branch tests for; the stay time restarts here, or
        // the next round would skip its stay.
        if (hintAlpha >= 0.98f) {
            hintAlpha = 1.f;
            hintTweenFlag = false;
            hintStayTime = 0.f;
        }
    } else if (hintAlpha >= 1.f && hintStayTime < config.HintStayDuration) {
        hintStayTime += deltaTime;
    } else {
        // Once the stay is over, the first step down takes alpha below 1 and so keeps the staying
        // branch from being entered again. A fresh game also starts here, with alpha 0 and the
        // flag off, and turns to fading in within one frame.
        hintAlpha -= config.HintTweenSpeed2 * deltaTime;
        if (hintAlpha <= 0.02f) {
            hintAlpha = 0.f;
            hintTweenFlag = true;
        }
    }
    for (const char* part : kHintParts) {
        SetShown(part, true);
        if (fw::Node* n = FrameObject(part)) {
            if (auto* graphic = n->GetComponent<fw::Graphic>()) {
                graphic->SetAlpha(hintAlpha);
            }
        }
    }
}

void GameForm::UpdateGrowButton() {
    fw::Node* btn = FrameObject(kGrowButton);
    FruitEntity* fruit = m_GrowFruit.Get();
    if (!btn || !btn->ActiveSelf() || !fruit) {
        return;
    }
    // The fruit can still roll while it is on offer, so the button is moved to it again each
    // frame.
    if (auto canvas = UiPlacement::WorldToCanvas(fruit->GetNode()->WorldPosition())) {
        UiPlacement::PlaceAt(*btn, *canvas);
    }
}

std::optional<fw::Vec2> GameForm::FruitBornScreenPosition() const {
    // Asked every frame: the marker found at opening, while it lasts.
    if (fw::Node* marker = m_FruitBornMarker.Get()) {
        return UiPlacement::CanvasToScreen(UiPlacement::CanvasPointOf(*marker));
    }
    return MarkerScreenPosition(kFruitBornMarker);
}

std::optional<fw::Vec2> GameForm::FruitCeilingScreenPosition() const {
    return MarkerScreenPosition("FruitCeiling");
}

std::optional<fw::Vec2> GameForm::MarkerScreenPosition(std::string_view name) const {
    fw::Node* root = GetNode();
    fw::Node* marker = root ? root->Find(name) : nullptr;
    // A layout without the marker gives no position, and the caller picks its own substitute, as
    // UpdateKeySteer does.
    if (!marker) {
        return std::nullopt;
    }
    return UiPlacement::CanvasToScreen(UiPlacement::CanvasPointOf(*marker));
}

// --- Animations and hints ---------------------------------------------------------------------

void GameForm::PlayBtnAnim(bool play) {
    if (play) {
        // The flag is passed in every frame; without this test each frame would add another set of
        // endless tweens.
        if (m_BtnAnimPlaying) {
            return;
        }
        m_BtnAnimPlaying = true;
        const float half = Config().BtnScaleTime;
        for (const char* name : kPulseButtons) {
            if (fw::Node* n = GetObject(name)) {
                // BtnScaleTime is the time of one direction: at 0.5 seconds a button takes a full
                // second to grow to 1.1 and shrink back.
                fw::Tween::Scale(n, 1.1f, half)
                    .SetEase(fw::Ease::InOutSine)
                    .SetLoops(-1, fw::LoopType::Yoyo)
                    .SetTarget(&m_BtnAnimPlaying);
            }
        }
        return;
    }
    if (m_BtnAnimPlaying) {
        // The pulses were all given the address of the flag as their target, so one call stops the
        // whole set.
        fw::Tween::KillTarget(&m_BtnAnimPlaying);
        m_BtnAnimPlaying = false;
    }
    // Repeated every frame while the pulse is off, so any other scale given to these buttons would
    // not last.
    for (const char* name : kPulseButtons) {
        if (fw::Node* n = FrameObject(name)) {
            n->SetLocalScale(1.f);
        }
    }
}

void GameForm::ShowBtnPoint(bool show) {
    const char* shown = nullptr;
    if (show) {
        // The ladder first; once it is used, the hammer (unless its mode is on already).
        if (!hasRiseRedLine || isHummerState) {
            shown = "Image_RiseRedLinePointIcon";
        } else {
            shown = "Image_HammerPointIcon";
        }
    }
    // Goes through the whole list, so the pointer shown before is hidden in the same pass that
    // shows the new one. At most one is visible.
    for (const char* name : kPointers) {
        SetShown(name, shown != nullptr && std::string_view(name) == shown);
    }
}

void GameForm::SetPointerAnimationLoop() {
    for (auto& [ref, home] : m_PointerHomes) {
        fw::Node* n = ref.Get();
        if (!n) {
            continue;
        }
        // Stops the swing of an earlier opening and returns to the layout's place first. Otherwise
        // two tweens would pull at one node, and the new one would start off centre.
        fw::Tween::KillTarget(n);
        fw::RectTransform::Of(*n).SetAnchoredPosition(home);
        fw::Tween::LocalMoveX(n, home.x + kPointerSwing, kPointerSwingSeconds)
            .SetLoops(-1, fw::LoopType::Yoyo);
    }
}

// --- Props ------------------------------------------------------------------------------------

void GameForm::SendPropEvent(Prop prop, std::string_view state, bool withTimes) {
    // The states follow a prop through its use: 1 for the click, 2 when a video is asked for, 3
    // for the reward and 4 for a failure. Outside the two merge modes there is no event id and
    // nothing is sent.
    if (const char* id = PropEventId(static_cast<int>(prop), FormServices::Mode())) {
        FormServices::SendVideoEvent(id, state, withTimes);
    }
}

void GameForm::GrantWuDi() {
    Fire<BoolStateChangeEventArgs>(BoolStateKey::IsWuDi, true);
    if (fw::TimerComponent* timer = GameEntryBase::Timer()) {
        // The callback captures nothing of the form, so it can still switch the state off after
        // the form has closed.
        timer->After(kWuDiSeconds,
                     [] { Fire<BoolStateChangeEventArgs>(BoolStateKey::IsWuDi, false); });
    }
}

void GameForm::OnBtnHummerClick() {
    FormServices::PlayUISound(FormServices::kButtonSound);
    SendPropEvent(Prop::Hammer, "1");
    if (isHummerState) {
        return;
    }
    PlayerService* player = FormServices::Player();
    // A hammer in stock only switches the mode on here; UpdateHammer takes it from the stock when
    // a fruit is hit.
    if (player && player->WeaponData().hammerNum > 0) {
        Hummer();
        return;
    }
    SendPropEvent(Prop::Hammer, "2");
    // Read when the video is asked for, so that a later change of route does not alter how its
    // failure is reported.
    const bool publisherRoute = FormServices::Route() == ADSetting::Kinaro;
    // The video outlives this call and perhaps the form. The callbacks test this reference before
    // they use any member, and the order matters: IsLive may be called only once the node is known
    // to exist.
    fw::NodeRef self(GetNode());
    RewardedVideo::Request(
        "GameForm_OnBtnHummerClick",
        [this, self] {
            if (!self || !IsLive()) {
                return;
            }
            SendPropEvent(Prop::Hammer, "3");
            FormServices::OpenHint(GameText::Format("Hint.GotReward", 2), HintType::ChuiZi);
            // The reward goes into the stock and does not start hammer mode, so the player presses
            // the button again to use it. The ladder and gravity rewards take effect at once
            // instead.
            if (PlayerService* p = FormServices::Player()) {
                p->AddHammerNum(2);
            }
            RefreshBtn();
            GrantWuDi();
        },
        [this, self, publisherRoute] {
            // Only the publisher route's failure in the watermelon mode carries the games.
            SendPropEvent(Prop::Hammer, "4",
                          publisherRoute && FormServices::Mode() == MergeMode::MergeWatermelon);
            // The failure has been reported by now, even if the form is gone; only the redraw
            // depends on a living form.
            if (self && IsLive()) {
                RefreshBtn();
            }
        });
    RefreshBtn();
}

void GameForm::Hummer() {
    isHummerState = true;
    // Starts the count of finger-free frames afresh, so the press that chose the hammer cannot end
    // its mode in UpdateHammer.
    count = 0;
    RefreshBtn();
}

void GameForm::OnBtnRiseRedLineClick() {
    FormServices::PlayUISound(FormServices::kButtonSound);
    SendPropEvent(Prop::Ladder, "1");
    // The ladder works once a game. Further clicks are reported but spend no stock and ask for no
    // video.
    if (hasRiseRedLine) {
        return;
    }
    PlayerService* player = FormServices::Player();
    // Stock is used up before a video is offered, and this path grants no IsWuDi time; that comes
    // with the video's reward.
    if (player && player->WeaponData().riseRedLineNum > 0) {
        player->AddRiseRedLineNum(-1);
        RiseRedLine();
        RefreshBtn();
        return;
    }
    SendPropEvent(Prop::Ladder, "2");
    fw::NodeRef self(GetNode());
    RewardedVideo::Request(
        "GameForm_OnBtnRiseRedLineClick",
        [this, self] {
            // A second grant in one game (two videos asked for at once) raises nothing more.
            if (!self || !IsLive() || hasRiseRedLine) {
                return;
            }
            SendPropEvent(Prop::Ladder, "3");
            RiseRedLine();
            GrantWuDi();
        },
        [] { SendPropEvent(Prop::Ladder, "4"); });
    RefreshBtn();
}

void GameForm::RiseRedLine() {
    // Set before the refresh at the end, which hides the ladder's button and lets the gravity
    // button slide into its place.
    hasRiseRedLine = true;
    Fire<RedLineEventArgs>(RedLineEvent::Rise);
    FormServices::OpenHint(GameText::Get("Hint.LadderActive"), HintType::None);
    RefreshBtn();
}

void GameForm::OnBtnGravityModelClick() {
    FormServices::PlayUISound(FormServices::kButtonSound);
    SendPropEvent(Prop::Gravity, "1");
    if (hasGravityModelLine) {
        return;
    }
    PlayerService* player = FormServices::Player();
    // The same order as for the ladder: stock first, then a video, and one use a game. The flag
    // that blocks a second use is set in RiseGravityModelLine.
    if (player && player->WeaponData().gravityModelNum > 0) {
        player->AddGravityModelNum(-1);
        RiseGravityModelLine();
        RefreshBtn();
        return;
    }
    SendPropEvent(Prop::Gravity, "2");
    fw::NodeRef self(GetNode());
    RewardedVideo::Request(
        "GameForm_OnBtnGravityModelClick",
        [this, self] {
            // The flag is tested again because the prop may have been used between the request and
            // the reward; a second grant would open the form twice.
            if (!self || !IsLive() || hasGravityModelLine) {
                return;
            }
            SendPropEvent(Prop::Gravity, "3");
            RiseGravityModelLine();
            GrantWuDi();
        },
        [] { SendPropEvent(Prop::Gravity, "4"); });
    RefreshBtn();
}

void GameForm::RiseGravityModelLine() {
    OpenUIForm(UIFormId::GravityModelForm);
    hasGravityModelLine = true;
    RefreshBtn();
}

void GameForm::OnBtnGrowClick() {
    if (FruitEntity* fruit = m_GrowFruit.Get()) {
        // The kind travels as a plain int. An any_cast must name the exact type stored, so the
        // form that reads it depends on this cast.
        if (fw::UIComponent* ui = Ui()) {
            UIExtension::OpenUIForm(*ui, UIFormId::GrowFruitForm,
                                    std::any(static_cast<int>(fruit->Value())));
        }
    }
    // Only the button goes. The reference to the fruit is kept, so GrowFruit can still name it
    // while the offer form is open; HideGrow drops it.
    HideObject("Btn_Grow");
}

// --- Buttons' looks ---------------------------------------------------------------------------

void GameForm::SetShown(std::string_view objName, bool shown) {
    if (fw::Node* n = FrameObject(objName)) {
        // Called every frame for the hints and pointers, so a node already in the wanted state is
        // left alone.
        if (n->ActiveSelf() != shown) {
            n->SetActive(shown);
        }
    }
}

// Shows either the number in stock or the video badge, never both: a stock of 3 shows "3" without
// the badge, a stock of 0 hides the number and shows the badge.
void GameForm::ShowStock(std::string_view countText, std::string_view videoBadge,
                         std::int32_t stock) {
    fw::Text* text = FindText(countText);
    if (stock > 0) {
        SetShown(countText, true);
        if (text) {
            text->SetText(std::to_string(stock));
        }
        SetShown(videoBadge, false);
    } else {
        SetShown(countText, false);
        if (text) {
            text->SetText("0");
        }
        SetShown(videoBadge, true);
    }
}

// Redraws the props from the player's data and this form's flags. It can be repeated freely and
// must follow every change of stock, of hammer mode or of a used-up prop.
void GameForm::RefreshBtn() {
    RefreshHummerUI();
    RefreshRiseRedLineUI();
    RefreshGravityFormUI();
}

void GameForm::RefreshHummerUI() {
    PlayerService* player = FormServices::Player();
    // Without a player the level and the stock both count as 0, so a prop with an unlock level
    // above 0 stays hidden.
    const std::int32_t level = player ? player->UserData().currentLevel : 0;
    ShowStock("Text_HammerNum", "Image_HammerADCion", player ? player->WeaponData().hammerNum : 0);
    SetShown("Image_HammerChosenIcon", isHummerState);
    SetShown("Image_HammerNewIcon", player && player->WeaponData().hasUseHammer);
    SetShown("HammerUINode", level >= Config().HummerUnlockLevel);
}

void GameForm::RefreshRiseRedLineUI() {
    PlayerService* player = FormServices::Player();
    const std::int32_t level = player ? player->UserData().currentLevel : 0;
    ShowStock("Text_RiseRedLineNum", "Image_RedLineADCion",
              player ? player->WeaponData().riseRedLineNum : 0);
    SetShown("Image_RiseRedLinerNewIcon", player && player->WeaponData().hasUseRiseRedLine);
    SetShown("RiseRedLineUINode", level >= Config().RiseRedLineUnlockLevel && !hasRiseRedLine);
}

void GameForm::RefreshGravityFormUI() {
    PlayerService* player = FormServices::Player();
    const std::int32_t level = player ? player->UserData().currentLevel : 0;
    SetShown("GravityModelUINode", level >= Config().ShakeUnlockLevel && !hasGravityModelLine);
    SetShown("Image_GravityModelNewIcon", player && player->WeaponData().hasUseGravityModel);
    ShowStock("Text_GravityModelNum", "Image_GravityModelADCion",
              player ? player->WeaponData().gravityModelNum : 0);
    // Once the ladder is used up, the gravity button and its text move to the ladder's place.
    // Every refresh asks for this again; SlideTo ignores the repeats.
    if (hasRiseRedLine && !hasGravityModelLine) {
        SlideTo(GetObject("Btn_GravityMode"), GetObject("Btn_RiseRedLine"), 0.5f);
        SlideTo(GetObject("Text_GravityMode"), GetObject("Text_RiseRedLine"), 0.5f);
    }
}

void GameForm::SlideTo(fw::Node* node, fw::Node* target, float seconds) {
    if (!node || !target) {
        return;
    }
    // Slot 0 belongs to the button and slot 1 to the text, so the two slides run side by side and
    // OnClose can stop both.
    fw::TweenHandle& slide = m_Slides[node == GetObject("Btn_GravityMode") ? 0 : 1];
    // The target's canvas point is converted into an anchored position for the moving node,
    // because the two nodes' own coordinates need not share an origin.
    const fw::Vec2 to =
        UiPlacement::AnchoredPositionFor(*node, UiPlacement::CanvasPointOf(*target));
    fw::RectTransform* rect = &fw::RectTransform::Of(*node);
    // A slide under way is left to finish, and a node already at the target is not moved again.
    if (slide.IsActive() || rect->AnchoredPosition() == to) {
        return;
    }
    // Both functions keep a bare pointer to the node's rect, so the slide must not outlast the
    // node.
    slide = fw::Tween::MoveAnchored(
        node, [rect] { return rect->AnchoredPosition(); },
        [rect](fw::Vec2 p) { rect->SetAnchoredPosition(p); }, to, seconds);
}

// --- Fruit bag --------------------------------------------------------------------------------

void GameForm::RefreshFruitBagUI() {
    PlayerService* player = FormServices::Player();
    const PlayerFruitData* bag = player ? player->PlayerFruitData() : nullptr;
    // The bag is not offered in the sesame mode, nor when there is nothing to list. Kinds whose
    // count is 0 still get an entry.
    if (!player || player->CurrentMergeMode() == MergeMode::MergeSesame || !bag ||
        bag->MyFruit.empty()) {
        HideObject("MyFruitBagUINode");
        return;
    }
    ShowObject("MyFruitBagUINode");
    fw::UIComponent* ui = Ui();
    if (!ui) {
        return;
    }
    for (const FruitData& item : bag->MyFruit) {
        // Each entry gets its own copy of the data, stored as FruitData because FruitItem accepts
        // no other type.
        if (auto serial = UIExtension::OpenUIForm(*ui, UIFormId::FruitItem, std::any(item))) {
            // The serial is how OnOpenUIFormSuccess recognises the entry and how CloseFruitBag
            // finds it again, even before it has finished loading.
            m_FruitItemIDs.push_back(*serial);
        }
    }
}

void GameForm::CloseFruitBag() {
    fw::UIComponent* ui = Ui();
    for (int serial : m_FruitItemIDs) {
        // An entry still loading is closed too, or it could appear after the game has ended. One
        // that is already gone is passed over.
        if (ui && (ui->HasUIForm(serial) || ui->IsLoadingUIForm(serial))) {
            ui->CloseUIForm(serial);
        }
    }
    m_FruitItemIDs.clear();
}

// --- Events -----------------------------------------------------------------------------------

void GameForm::OnOpenUIFormSuccess(fw::EventSender, const fw::OpenUIFormSuccessEventArgs& e) {
    // The event comes for any form that opens, so only the serials of this game's bag entries are
    // moved under the bag's content node.
    if (std::find(m_FruitItemIDs.begin(), m_FruitItemIDs.end(), e.SerialId()) ==
        m_FruitItemIDs.end()) {
        return;
    }
    fw::UIFormLogic* entry = e.UIForm();
    fw::Node* content = GetObject("Content");
    if (entry && content && entry->GetNode()) {
        entry->GetNode()->SetParent(content, false);
    }
}

void GameForm::OnAddScore(fw::EventSender, const AddScoreEventArgs& e) {
    // Merges still chaining after the loss would make the board disagree with the result.
    if (m_LossDecided) {
        return;
    }
    m_Score += e.Score;
    if (fw::Text* score = FindText("Text_Score")) {
        score->SetText(std::to_string(m_Score));
    }
}

FruitEntity* GameForm::GrowFruit() const {
    return m_GrowFruit.Get();
}

void GameForm::ShowGrow(int fruitEntityId) {
    fw::EntityComponent* entities = GameEntryBase::Entity();
    FruitEntity* fruit = entities ? entities->GetEntity<FruitEntity>(fruitEntityId) : nullptr;
    fw::Node* btn = GetObject("Btn_Grow");
    // The fruit may have gone between the event and this call; the offer is then dropped and an
    // earlier one stays as it was.
    if (!fruit || !btn) {
        return;
    }
    m_GrowFruit = EntityRef<FruitEntity>(fruit);
    // Placed before it becomes visible, so the button does not flash at its old position.
    if (auto canvas = UiPlacement::WorldToCanvas(fruit->GetNode()->WorldPosition())) {
        UiPlacement::PlaceAt(*btn, *canvas);
    }
    m_GrowScale.Kill();
    btn->SetActive(true);
    btn->SetLocalScale(0.5f);
    // Pops from half size to 1.1 in 0.2 seconds and settles at 1 in another 0.1.
    m_GrowScale = fw::Sequence::Create()
                      .Append(fw::Tween::Scale(btn, 1.1f, 0.2f))
                      .Append(fw::Tween::Scale(btn, 1.f, 0.1f));
}

void GameForm::HideGrow() {
    m_GrowFruit = {};
    m_GrowScale.Kill();
    if (fw::Node* btn = GetObject("Btn_Grow")) {
        // A pop stopped halfway leaves the button at some size in between, so the scale is reset
        // here. The call does no harm when no offer is open.
        btn->SetLocalScale(1.f);
        fw::RectTransform::Of(*btn).SetAnchoredPosition({});
        btn->SetActive(false);
    }
}

void GameForm::OnUIChange(fw::EventSender, const UIChangeEventArgs& e) {
    switch (e.uIChangeEvent) {
        case UIChangeEvent::ShowGrow:
            ShowGrow(e.fruitEntity);
            break;
        case UIChangeEvent::HideGrow:
            HideGrow();
            break;
        case UIChangeEvent::HideFruitBag:
            // Hides the container only; the entries stay open under their serials until
            // CloseFruitBag runs.
            HideObject("MyFruitBagUINode");
            break;
        case UIChangeEvent::RefreshFeiLiao:
        // Nothing to do here: each FruitItem listens for the spending and updates its own count.
        case UIChangeEvent::FruitBagSpent:
            break;
    }
}

void GameForm::OnGameStateChange(fw::EventSender, const GameStateChangeEventArgs& e) {
    if (!IsLive()) {
        return;
    }
    switch (e.gameState) {
        case GameState::OpenReborn: {
            // Freezes the score before it is handed to the next form, so the number shown there
            // stays the final one.
            m_LossDecided = true;
            if (fw::DataNodeComponent* data = DataNode()) {
                data->SetBool(DataNodeKey::CanMove, false);
            }
            if (fw::UIComponent* ui = Ui()) {
                // The first loss of a game offers a revive and the second goes straight to the
                // result. The flag is set when the offer is opened, whether or not the player
                // accepts it.
                if (m_IsHasReborn) {
                    UIExtension::OpenUIForm(*ui, UIFormId::LoseForm, std::any(LoseData(m_Score)));
                } else {
                    UIExtension::OpenUIForm(*ui, UIFormId::RebornForm, std::any(LoseData(m_Score)));
                    m_IsHasReborn = true;
                }
            }
            // CanMove is off now, so UpdateSteering will not see the finger lift; the steering is
            // ended here, without a drop.
            if (hasTouch) {
                EndSteering();
            }
            break;
        }
        case GameState::Lose:
            // The full-screen video is all that sets this case apart; the rest is shared with the
            // loss that shows no ad.
            FormServices::ShowFullScreenVideo();
            [[fallthrough]];
        case GameState::LoseWithNoAd:
            if (PlayerService* player = FormServices::Player()) {
                player->SetNeedShowPropBtn(true);
            }
            RefreshBtn();
            Close(true);
            break;
        case GameState::Reborn:
            // Merges score again after a revive. The offer flag stays set, so the next loss opens
            // the result form.
            m_LossDecided = false;
            break;
        case GameState::BackToMain:
            Close(true);
            break;
        default:
            break;
    }
}

}  // namespace tavrik
