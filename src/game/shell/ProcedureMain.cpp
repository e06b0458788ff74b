/*
 * Keeps the app on the home screen until a game-state event asks for a start, then hands over to
 * the battle phase. OnEnter loads the player's record before it opens the forms, because the
 * choice of forms depends on that record. While the screen is up, OnUpdate builds the board in
 * small portions. The event subscription lasts from OnEnter to OnLeave, whereas the window
 * connection is made once and ends only with the object.
 */
#include "game/shell/ProcedureMain.h"

#include <algorithm>

#include "framework/app/App.h"
#include "framework/audio/SoundComponent.h"
#include "framework/datanode/DataNodeComponent.h"
#include "framework/log/Log.h"
#include "framework/render/Camera.h"
#include "framework/ui/CanvasScaler.h"
#include "framework/ui/UIComponent.h"
#include "game/board/BoardKeys.h"
#include "game/board/GameStateChangeEventArgs.h"
#include "game/config/EntityExtension.h"
#include "game/player/PlayerService.h"
#include "game/shell/GMConfigComponent.h"
#include "game/shell/GameEntryBase.h"
#include "game/shell/ProcedureBattle.h"
#include "game/ui/SoundExtension.h"
#include "game/ui/UIExtension.h"

namespace tavrik {

ProcedureMain::ProcedureMain(std::function<bool()> isTablet, float cameraBaseHalfHeight)
    : m_IsTablet(std::move(isTablet)), m_CameraBaseHalfHeight(cameraBaseHalfHeight) {}

// With a base of 5 and a 1080x1920 canvas, a 1080x2400 screen gives 5 x 2400 x 1080 / (1920 x
// 1080) = 6.25, so the taller screen sees more height at the same width. A 1920x1080 screen would
// give about 1.58, and the maximum holds it at 5. The early return also keeps zero sizes out of
// the division.
float ProcedureMain::MainCameraSize(fw::Vec2 screenPixels, fw::Vec2 referencePixels, bool isTablet,
                                    float baseHalfHeight) {
    if (isTablet || screenPixels.x <= 0.f || screenPixels.y <= 0.f || referencePixels.x <= 0.f ||
        referencePixels.y <= 0.f) {
        return baseHalfHeight;
    }
    return std::max(baseHalfHeight, baseHalfHeight * screenPixels.y * referencePixels.x /
                                        (referencePixels.y * screenPixels.x));
}

// The connected callback captures this object, so it has to be cut before the object goes. The app
// is reached through a plain pointer and must therefore outlive the phase.
ProcedureMain::~ProcedureMain() {
    if (m_WindowApp != nullptr) {
        m_WindowApp->OnWindowChanged.Disconnect(m_WindowSlot);
    }
}

namespace {

// The home screen's first frames are start-up's; the preparation waits for them to pass and then
// builds a few instances a frame (well under a millisecond), so no single frame pays for it.
constexpr int kPrepareAfterFrames = 30;
constexpr int kPreparedPerFrame = 6;

}  // namespace

void ProcedureMain::OnEnter(ProcedureComponent& owner) {
    ProcedureBase::OnEnter(owner);
    m_Owner = &owner;
    m_FramesInMain = 0;
    m_BoardPrepared = false;
    if (fw::EventComponent* events = GameEntryBase::Event()) {
        events->Subscribe(GameStateChangeEventArgs::EventId(), this,
                          &ProcedureMain::OnGameStateChange);
    }
    PlayerService::Instance().InitData();
    ResetDataNode();
    SizeMainCamera();
    // OnLeave does not disconnect the window signal, so a second entry finds m_WindowApp set and
    // must not connect another callback.
    if (fw::App* app = GameEntryBase::App(); app != nullptr && m_WindowApp == nullptr) {
        m_WindowApp = app;
        m_WindowSlot = app->OnWindowChanged.Connect([this] { SizeMainCamera(); });
    }
    PlayerService::Instance().SetCurrentMergeMode(MergeMode::MergeWatermelon);
    OpenForms();
    if (fw::SoundComponent* sound = GameEntryBase::Sound()) {
        SoundExtension::PlayMusic(*sound, SoundExtension::DefaultMusicId);
    }
}

void ProcedureMain::OnUpdate(ProcedureComponent& owner, const fw::FrameTime& time) {
    ProcedureBase::OnUpdate(owner, time);
    // The first 30 updates only count; the 31st is the first to build. The short circuit stops the
    // counter once the board is prepared. Until PrepareBoard returns true, it is called again on
    // each update with the same small budget.
    if (m_BoardPrepared || ++m_FramesInMain <= kPrepareAfterFrames) {
        return;
    }
    const bool sesame = PlayerService::Instance().CurrentMergeMode() == MergeMode::MergeSesame;
    m_BoardPrepared = EntityExtension::PrepareBoard(sesame, kPreparedPerFrame);
}

void ProcedureMain::OnLeave(ProcedureComponent& owner, bool isShutdown) {
    if (fw::EventComponent* events = GameEntryBase::Event()) {
        events->Unsubscribe(GameStateChangeEventArgs::EventId(), this,
                            &ProcedureMain::OnGameStateChange);
    }
    // Without an owner, OnGameStateChange can no longer request a change of phase.
    m_Owner = nullptr;
    ProcedureBase::OnLeave(owner, isShutdown);
}

void ProcedureMain::ResetDataNode() const {
    fw::DataNodeComponent* dataNode = GameEntryBase::DataNode();
    if (dataNode == nullptr) {
        return;
    }
    dataNode->SetVector3(DataNodeKey::MousePos, fw::Vec3{});
    dataNode->SetBool(DataNodeKey::CanMove, false);
    dataNode->SetInt(DataNodeKey::RebornTime, 0);
    dataNode->SetBool(DataNodeKey::PlayBtnAnim, false);
    dataNode->SetBool(DataNodeKey::ReachFinalWarningLine, false);
    dataNode->SetInt(DataNodeKey::CurrentMergeWatermelonNum, 0);
}

void ProcedureMain::SizeMainCamera() const {
    fw::Camera* camera = GameEntryBase::MainCamera();
    if (camera == nullptr) {
        return;
    }
    fw::App* app = GameEntryBase::App();
    // Without an app or a backend the size stays empty, and MainCameraSize then answers with the
    // base height.
    const fw::Vec2 screen =
        app != nullptr && app->HasBackend() ? app->GetBackend().OutputSize() : fw::Vec2{};
    fw::UIComponent* ui = GameEntryBase::UI();
    const fw::Vec2 reference =
        ui != nullptr ? ui->Scaler().ReferenceSize() : fw::CanvasScaler::kReferenceSize;
    // The function may be empty, and calling an empty std::function throws, so it is tested first.
    const bool tablet = m_IsTablet && m_IsTablet();
    camera->SetOrthographicSize(MainCameraSize(screen, reference, tablet, m_CameraBaseHalfHeight));
}

void ProcedureMain::OpenForms() const {
    fw::UIComponent* ui = GameEntryBase::UI();
    if (ui == nullptr) {
        fw::Log::Warning("The home screen cannot open: there is no UI component.");
        return;
    }
    UIExtension::OpenUIForm(*ui, UIFormId::HomeForm);
    const GMConfigComponent* config = GameEntryBase::GmConfig();
    // The privacy form opens after the home form, and only while the player's record shows no
    // consent.
    if (config != nullptr && config->TDGAChannelSetting == TDGAChannelSetting::Android_Mi &&
        !PlayerService::Instance().UserData().hasAgreePrivacy) {
        UIExtension::OpenUIForm(*ui, UIFormId::PrivacyForm);
    }
}

void ProcedureMain::OnGameStateChange(fw::EventSender, const GameStateChangeEventArgs& e) {
    if (e.gameState == GameState::StartGame && m_Owner != nullptr) {
        ChangeState<ProcedureBattle>(*m_Owner);
    }
}

}  // namespace tavrik
