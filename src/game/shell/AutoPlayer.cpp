/*
 * Plays the game by itself for a set number of games, using injected touches, and reports scores,
 * frame times and file reads. At the start of each frame Act finishes a pending touch, waits out a
 * cooldown, and otherwise looks for the one open form that needs an answer, or drops a fruit. Game
 * events feed the counters, which StartGame resets and FinishGame prints. The run ends with code 0
 * back on the home screen, or with 1 when nothing has progressed for too long.
 */
#include "game/shell/AutoPlayer.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <iterator>

#include "framework/app/App.h"
#include "framework/core/Random.h"
#include "framework/entity/EntityComponent.h"
#include "framework/log/Log.h"
#include "framework/render/Camera.h"
#include "framework/resource/ResourceComponent.h"
#include "framework/ui/UIComponent.h"
#include "game/board/AddScoreEventArgs.h"
#include "game/board/BoardKeys.h"
#include "game/board/FruitEntity.h"
#include "game/board/FruitEventArgs.h"
#include "game/board/GameStateChangeEventArgs.h"
#include "game/board/LevelEntity.h"
#include "game/net/GMTimeUtils.h"
#include "game/player/PlayerService.h"
#include "game/screens/GardenSignForm.h"
#include "game/screens/PhotoAlbum.h"
#include "game/shell/GameEntryBase.h"
#include "game/ui/FormLookup.h"
#include "game/ui/UIExtension.h"

namespace tavrik {

namespace {

// Frames a form must stay up before the player reacts, as a person would.
constexpr int kReactFrames = 20;
// Without any progress for this many frames the run is stuck: stop with an error.
constexpr std::int64_t kStuckFrames = 60 * 120;
// A progress line every ten minutes of game time.
constexpr std::int64_t kProgressFrames = 60 * 600;

// Returns the first loaded entity that is a LevelEntity, or null when there is none, as outside a
// game. It is searched for at each use, so no pointer to a level is kept between frames.
LevelEntity* CurrentLevel() {
    fw::EntityComponent* entities = GameEntryBase::Entity();
    if (!entities) {
        return nullptr;
    }
    for (fw::EntityLogic* e : entities->GetAllLoadedEntities()) {
        if (auto* level = dynamic_cast<LevelEntity*>(e)) {
            return level;
        }
    }
    return nullptr;
}

// The photos now in the camera folder, sorted.
std::vector<std::string> PhotoFiles() {
    std::vector<std::string> files;
    std::error_code ec;
    const std::filesystem::path folder = PhotoAlbum::CameraFolder();
    // With no folder yet the list is simply empty. The error_code overloads keep a failed check or
    // a failed opening from throwing.
    if (folder.empty() || !std::filesystem::is_directory(folder, ec)) {
        return files;
    }
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
        files.push_back(entry.path().string());
    }
    // A directory is listed in no fixed order, and the set_difference in SavePhotoWhenOffered
    // needs both of its lists sorted.
    std::sort(files.begin(), files.end());
    return files;
}

// Takes the nearest rank, with p from 0 to 1. For 5 values and p 0.5 the index is 0.5 * 4 + 0.5 =
// 2.5, cut to 2, the third smallest. For 200 values and p 0.99 it is 197.51, cut to 197. The
// vector is a copy, so sorting it leaves the caller's samples in order.
double Percentile(std::vector<double> v, double p) {
    if (v.empty()) {
        return 0.0;
    }
    std::sort(v.begin(), v.end());
    std::size_t i = static_cast<std::size_t>(p * static_cast<double>(v.size() - 1) + 0.5);
    return v[std::min(i, v.size() - 1)];
}

}  // namespace

// At least one game is played, even for zero or a negative count. Tracing depends on the
// environment variable being present, whatever its value.
AutoPlayer::AutoPlayer(fw::App& app, int games)
    : m_App(app),
      m_Games(std::max(1, games)),
      m_Trace(std::getenv("FRUVIA_AUTOPLAY_TRACE") != nullptr) {
    // The stage, the frame-end slot and the subscriptions all hold this object, so the destructor
    // has to take back each of them.
    m_StartStage = m_App.AddStage(fw::FrameStage::Input, "autoplay",
                                  [this](const fw::FrameTime& t) { OnFrameStart(t); });
    m_FrameEndSlot = m_App.OnFrameEnd.Connect([this](const fw::FrameTime& t) { OnFrameEnd(t); });
    m_App.Event().Subscribe(AddScoreEventArgs::EventId(), this, &AutoPlayer::OnAddScore);
    m_App.Event().Subscribe(GameStateChangeEventArgs::EventId(), this, &AutoPlayer::OnGameState);
    m_App.Event().Subscribe(FruitEventArgs::EventId(), this, &AutoPlayer::OnFruit);
    fw::Log::Info("Autoplay: " + std::to_string(m_Games) + " game(s).");
}

AutoPlayer::~AutoPlayer() {
    m_App.RemoveStage(m_StartStage);
    m_App.OnFrameEnd.Disconnect(m_FrameEndSlot);
    m_App.Event().UnsubscribeAll(this);
}

void AutoPlayer::OnAddScore(fw::EventSender, const AddScoreEventArgs& e) {
    // Each score event is counted as one merge, so the merge count is the number of events and not
    // derived from the points.
    m_Score += e.Score;
    ++m_Merges;
}

void AutoPlayer::OnFruit(fw::EventSender, const FruitEventArgs& e) {
    if (e.fruitEvent == FruitEvent::CompleteDrop) {
        m_IdleFrames = 0;
        // The first drop of a game fixes the starting point for the file counts; reads made before
        // it, while the game was being set up, stay out of the report.
        if (!m_Dropped) {
            m_Dropped = true;
            const fw::ResourceComponent* resources = GameEntryBase::Resource();
            m_LoadsAtStart = resources ? resources->LoadCounts().Total() : 0;
            m_InlineAtStart = resources ? resources->LoadCounts().decodedInline : 0;
        }
    }
}

void AutoPlayer::OnGameState(fw::EventSender, const GameStateChangeEventArgs& e) {
    // Any change of state counts as progress, not only the start of a game, so a revive or a
    // return to the main screen also restarts the stuck timer.
    m_IdleFrames = 0;
    // All per-game figures start over here. FinishGame prints them after the game, so they must
    // survive until the next start. Clearing m_ResultSeen lets the next result screen be counted
    // again.
    if (e.gameState == GameState::StartGame) {
        m_HomeTapped = false;
        m_InGame = true;
        m_ResultSeen = false;
        m_Score = 0;
        m_Merges = 0;
        m_Largest = 0;
        m_GameFrames = 0;
        m_FrameMicros.clear();
        m_Dropped = false;
    }
}

void AutoPlayer::OnFrameStart(const fw::FrameTime&) {
    // Taken before anything else, so the player's own work in Act is part of the measured frame.
    m_FrameStart = std::chrono::steady_clock::now();
    // Progress is a fruit dropped or a change of game state; taps that change nothing are not.
    if (++m_IdleFrames > kStuckFrames) {
        fw::Log::Error(
            "Autoplay is stuck: no fruit dropped for two minutes of frames (open "
            "forms: " +
            OpenForms() + ").");
        m_App.Quit(1);
        return;
    }
    Act();
}

void AutoPlayer::OnFrameEnd(const fw::FrameTime&) {
    if (m_InGame) {
        ++m_GameFrames;
        // A multiple of 36000 frames, which is ten minutes at 60 frames a second.
        if (m_GameFrames % kProgressFrames == 0) {
            const LevelEntity* level = CurrentLevel();
            fw::Log::Info("Autoplay game " + std::to_string(m_GamesFinished + 1) + ": frame " +
                          std::to_string(m_GameFrames) + ", score " + std::to_string(m_Score) +
                          ", fruits on the board " +
                          std::to_string(level ? level->Fruits().size() : 0) + ", forms " +
                          OpenForms());
        }
        // Measures from the Input stage to the end of the frame, in microseconds, and only during
        // a game. The sample is added last, so the cost of the progress line above falls into its
        // own frame.
        auto us = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() -
                                                            m_FrameStart)
                      .count();
        m_FrameMicros.push_back(us);
    }
}

fw::Node* AutoPlayer::FindInForm(const char* formName, const char* nodeName) const {
    fw::UIComponent* ui = GameEntryBase::UI();
    return ui ? FormLookup::Element(*ui, formName, nodeName) : nullptr;
}

std::string AutoPlayer::OpenForms() const {
    fw::UIComponent* ui = GameEntryBase::UI();
    return ui ? FormLookup::Names(*ui) : "none";
}

// Returns false when the form or the button is not there, so a caller can tell whether a touch was
// started at all.
bool AutoPlayer::TapForm(const char* formName, const char* buttonName) {
    fw::Node* button = FindInForm(formName, buttonName);
    return button != nullptr && TapNode(*button);
}

// Only the press happens here. With m_LiftIn at 2, Act sends a move in the next frame and the
// release in the one after. The cooldown starts counting after that: a tap in frame 100 is
// released in frame 102, and the next decision falls in frame 123.
bool AutoPlayer::TapNode(fw::Node& button) {
    fw::UIComponent* ui = GameEntryBase::UI();
    if (ui == nullptr) {
        return false;
    }
    const fw::Vec2 p = ui->ScreenBoundsOf(button).Center();
    m_App.GetInput().InjectDown(p);
    m_LiftIn = 2;
    m_LiftX = p.x;
    m_LiftY = p.y;
    m_Cooldown = kReactFrames;
    return true;
}

// Starts one drag that carries the waiting fruit to its target, and returns false without touching
// anything while no drop is possible. The release comes later from Act, so this must not be called
// again while a touch is pending; the early returns in Act see to that.
bool AutoPlayer::SteerAndDrop() {
    LevelEntity* level = CurrentLevel();
    fw::DataNodeComponent* data = GameEntryBase::DataNode();
    fw::Camera* camera = GameEntryBase::MainCamera();
    if (!level || !data || !camera || !data->GetBool(DataNodeKey::CanMove)) {
        if (m_Trace) {
            fw::Log::Info(std::string("autoplay waits: level ") + (level ? "yes" : "no") +
                          ", can move " +
                          (data && data->GetBool(DataNodeKey::CanMove) ? "yes" : "no"));
        }
        return false;
    }
    FruitEntity* waiting = level->WaitingFruit();
    // A fruit that is still waiting after an attempt is simply tried again after the cooldown.
    if (!waiting || !waiting->GetNode() || !waiting->IsWaitingToDrop() ||
        !waiting->IsCompleteScale()) {
        if (m_Trace) {
            fw::Log::Info(
                std::string("autoplay waits for a fruit: ") +
                (waiting ? (waiting->IsCompleteScale() ? "waiting" : "growing") : "none"));
        }
        return false;
    }
    const fw::Vec3 bounds = level->InnerBounds();  // left x, right x, floor y
    const float margin = waiting->FullRadius();
    // The default is a random spot that keeps the whole fruit between the walls. With walls at -3
    // and 3 and a radius of 0.5, it lies between -2.5 and 2.5.
    float targetX = fw::Random::Range(bounds.x + margin, bounds.y - margin);
    float bestY = -1e9f;
    for (FruitEntity* f : level->Fruits()) {
        // Fruits still falling are left out, since the place they are at now is not where they
        // will come to rest.
        if (f == waiting || !f->GetNode() || !f->IsOnGround()) {
            continue;
        }
        // The largest value is sampled here, from the grounded fruits seen at each aim.
        m_Largest = std::max(m_Largest, f->Value());
        const fw::Vec3 p = f->GetNode()->WorldPosition();
        // Among fruits of the same value the highest one wins. With matches at y -2 and y 1, the
        // one at 1 sets the target. A match at x 2.8 is pulled in to 2.5 in the example above, so
        // the fruit does not go into the wall.
        if (f->Value() == waiting->Value() && p.y > bestY) {
            bestY = p.y;
            targetX = std::clamp(p.x, bounds.x + margin, bounds.y - margin);
        }
    }
    const fw::Vec3 at = waiting->GetNode()->WorldPosition();
    // Touch the open middle of the board, away from the screen's buttons and the preview; only
    // the finger's x steers.
    const float height = m_App.GetBackend().OutputSize().y;
    fw::Vec2 start = camera->WorldToScreen(at);
    // The target is projected at the fruit's own height, so start and aim differ by the sideways
    // distance to travel.
    fw::Vec2 aim = camera->WorldToScreen({targetX, at.y, 0.f});
    start.y = height * 0.55f;
    // A button can sit on the board (the grow offer rides on its fruit): a finger that goes down
    // on it presses the button, and sliding off drops nothing. Go down where the board is open.
    if (fw::UIComponent* ui = GameEntryBase::UI(); ui != nullptr && ui->IsPointerOverUi(start)) {
        // Other heights are tried in this order until one is clear of the interface. If none is,
        // the touch goes down at 0.55 of the height all the same.
        for (float share : {0.65f, 0.45f, 0.75f, 0.35f, 0.85f}) {
            if (!ui->IsPointerOverUi({start.x, height * share})) {
                start.y = height * share;
                break;
            }
        }
    }
    // Keeps the drag level, also after start.y has been moved to another height.
    aim.y = start.y;
    fw::Input& input = m_App.GetInput();
    input.InjectDown(start);
    input.InjectMove(aim);
    // Longer than a tap: the finger is held at the aim for five more frames and lifted in the
    // sixth. Then 30 frames pass before the next decision, which leaves time for the drop.
    m_LiftIn = 6;
    m_LiftX = aim.x;
    m_LiftY = aim.y;
    m_Cooldown = 30;
    return true;
}

// Must run once per game, which m_ResultSeen in Act ensures, since it advances the game count.
// Clearing m_InGame stops the frame samples, so the time spent on the result screen does not enter
// the statistics.
void AutoPlayer::FinishGame() {
    ++m_GamesFinished;
    ++m_GardenVisitsDue;
    m_InGame = false;
    const bool sesame = PlayerService::HasInstance() &&
                        PlayerService::Instance().CurrentMergeMode() == MergeMode::MergeSesame;
    char line[256];
    std::snprintf(line, sizeof line,
                  "autoplay game %d: mode %s, score %d, merges %d, largest fruit %d, frames %lld, "
                  "frame median %.0f us, p99 %.0f us",
                  m_GamesFinished, sesame ? "sesame" : "watermelon", m_Score, m_Merges, m_Largest,
                  static_cast<long long>(m_GameFrames), Percentile(m_FrameMicros, 0.5),
                  Percentile(m_FrameMicros, 0.99));
    std::printf("%s\n", line);
    fw::Log::Info(line);
    // The probe of file work while playing (from the first drop on): what a game needs is read
    // before; pictures asked for while playing are decoded on a worker unless "main thread" says.
    const fw::ResourceComponent* resources = GameEntryBase::Resource();
    const fw::ResourceLoadCounts counts =
        resources ? resources->LoadCounts() : fw::ResourceLoadCounts{};
    std::snprintf(
        line, sizeof line,
        "autoplay files read during game %d: %llu, decoded on the main thread %llu",
        m_GamesFinished,
        static_cast<unsigned long long>(m_Dropped ? counts.Total() - m_LoadsAtStart : 0),
        static_cast<unsigned long long>(m_Dropped ? counts.decodedInline - m_InlineAtStart : 0));
    std::printf("%s\n", line);
    std::fflush(stdout);
    fw::Log::Info(line);
}

// Makes at most one decision per frame. The order of the checks is the order of importance: forms
// that lie over others come first, and a fruit is dropped only when nothing else asks for an
// answer.
void AutoPlayer::Act() {
    if (m_Trace && m_App.Time().frame % 120 == 0) {
        fw::Log::Info("autoplay state: in game " + std::to_string(m_InGame) + ", lift " +
                      std::to_string(m_LiftIn) + ", cooldown " + std::to_string(m_Cooldown) +
                      ", captured " + std::to_string(m_App.GetInput().IsCaptured()));
    }
    // A touch already begun is always finished first. Returning here keeps the cooldown from
    // running until the finger is up.
    if (m_LiftIn > 0) {
        if (--m_LiftIn == 0) {
            m_App.GetInput().InjectUp({m_LiftX, m_LiftY});
        } else {
            m_App.GetInput().InjectMove({m_LiftX, m_LiftY});
        }
        return;
    }
    if (m_Cooldown > 0) {
        --m_Cooldown;
        return;
    }
    if (m_App.GetInput().IsCaptured()) {
        return;  // an ad is showing; it closes itself headless
    }
    // This call both asks and acts: true means it has dealt with the frame, so the remaining
    // checks are skipped.
    if (SavePhotoWhenOffered()) {
        // the photo screen covers everything else
    } else if (FindInForm("LoseForm", "Btn_ReStart")) {
        // The result screen is handled in two visits: the first books the game and waits 20 * 6 =
        // 120 frames, a later one closes the screen.
        if (!m_ResultSeen) {
            m_ResultSeen = true;
            FinishGame();
            m_Cooldown = kReactFrames * 6;  // let the count-up play
        } else {
            // Home, and from there into the garden.
            fw::Log::Info("Autoplay goes back to the home screen.");
            TapForm("LoseForm", "Btn_Close");
        }
    } else if (FindInForm("GrowFruitForm", "BtnAD")) {
        fw::Log::Info("Autoplay takes the grow offer.");
        TapForm("GrowFruitForm", "BtnAD");
    } else if (FindInForm("CommentForm", "CloseBtn")) {
        TapForm("CommentForm", "CloseBtn");
    } else if (FindInForm("RebornForm", "Btn_Reborn")) {
        fw::Log::Info("Autoplay takes the revive offer.");
        TapForm("RebornForm", "Btn_Reborn");
    } else if (!m_InGame && SignInWhenOffered()) {
        // a sign-in is collected before the next game
    } else if (VisitGarden()) {
        // the garden visit acted
    } else if (m_GamesFinished >= m_Games && FindInForm("HomeForm", "MergeWaterMelonBtn")) {
        // The last game ends where a player leaves: back on the home screen.
        fw::Log::Info("Autoplay finished " + std::to_string(m_GamesFinished) + " game(s).");
        m_App.Quit(0);
    } else if (FindInForm("HomeForm", "MergeWaterMelonBtn") && !m_InGame) {
        // The flag only keeps the log to one line. The tap itself is repeated after each cooldown
        // until StartGame sets m_InGame.
        if (!m_HomeTapped) {
            m_HomeTapped = true;
            fw::Log::Info("Autoplay starts a game from the home screen.");
        }
        TapForm("HomeForm", "MergeWaterMelonBtn");
    } else if (!m_SettingsClosed && FindInForm("SettingForm", "HideBtn")) {
        m_SettingsClosed = true;
        TapForm("SettingForm", "HideBtn");  // the panel slides open on first play
    } else if (m_InGame) {
        SteerAndDrop();
    }
}

// Returns true when it has acted or is waiting on the pop-up, which holds back the checks after
// it. m_SignDayBefore carries the state between frames: -1 means no sign-in is pending, and any
// other value is the day number before the collect tap.
bool AutoPlayer::SignInWhenOffered() {
    fw::UIComponent* ui = GameEntryBase::UI();
    if (ui == nullptr || !PlayerService::HasInstance() || !PlayerService::Instance().InitFinish()) {
        return false;
    }
    PlayerService& player = PlayerService::Instance();
    const int day = player.PlayerTimeData().currentSignDay;
    // The outcome is judged once the pop-up has gone. Only a changed day counts as signed in;
    // either way the pending mark is removed.
    if (m_SignDayBefore >= 0 && !FormLookup::Form(*ui, "GardenSignForm")) {
        if (day != m_SignDayBefore) {
            std::printf("autoplay sign-in: day %d\n", day);
            std::fflush(stdout);
            fw::Log::Info("Autoplay signed in: day " + std::to_string(day) + ".");
        }
        m_SignDayBefore = -1;
    }
    if (FormLookup::Form(*ui, "GardenSignForm")) {
        // Three cases: a collect button is tapped, and a pop-up with neither collect nor video
        // button is closed. With the video button alone nothing is tapped, and the wait goes on.
        if (FindInForm("GardenSignForm", "Btn_Get")) {
            m_SignDayBefore = day;
            TapForm("GardenSignForm", "Btn_Get");
        } else if (!FindInForm("GardenSignForm", "Btn_AD")) {
            TapForm("GardenSignForm", "BtnClose");  // nothing to take today
        }
        return true;  // the collect button shows after a few seconds
    }
    const PlayerTimeData& time = player.PlayerTimeData();
    const bool open = GardenSignForm::DecideSign(GMTimeUtils::IsNetTime(), time.lastSignTime,
                                                 time.currentSignDay, GMTimeUtils::CurrentNetTime())
                          .canSign;
    // Does not open the pop-up on top of another form that is still showing.
    if (!open || FormLookup::Form(*ui, "CommentForm") || FormLookup::Form(*ui, "HintForm") ||
        FormLookup::Form(*ui, "GardenGuideForm")) {
        return false;
    }
    // The red dot is only a marker on the sign-in button, so the tap goes to its parent.
    if (fw::Node* dot = FindInForm("GardenForm", "GO_SignRedPoint")) {
        if (fw::Node* button = dot->Parent()) {
            return TapNode(*button);
        }
    }
    // Without a garden to walk to, the pop-up is opened the way the garden's button opens it.
    if (FindInForm("HomeForm", "MergeWaterMelonBtn") && UIExtension::GetRow(UIFormId::GardenForm) &&
        !UIExtension::GetUIForm(*ui, UIFormId::GardenForm) &&
        GameEntryBase::Resource() != nullptr &&
        !GameEntryBase::Resource()->Exists(UIExtension::GetAssetPath(UIFormId::GardenForm))) {
        UIExtension::OpenUIForm(*ui, UIFormId::GardenSignForm);
        m_Cooldown = kReactFrames;
        return true;
    }
    return false;
}

// Works across two visits: the first notes the files in the folder and taps save, the next
// compares. Act does not come back here until the touch is lifted and the cooldown is over, which
// gives the form's save routine its frames to run.
bool AutoPlayer::SavePhotoWhenOffered() {
    fw::UIComponent* ui = GameEntryBase::UI();
    if (ui == nullptr) {
        return false;
    }
    const bool shown = FormLookup::Form(*ui, "SavePhotoForm") != nullptr;
    if (m_PhotoPending) {
        const std::vector<std::string> now = PhotoFiles();
        std::vector<std::string> added;
        // Leaves the paths that are new since the tap: with a and c before and a, b and c now, the
        // result is b.
        std::set_difference(now.begin(), now.end(), m_PhotosBefore.begin(), m_PhotosBefore.end(),
                            std::back_inserter(added));
        if (!added.empty()) {
            m_PhotoPending = false;
            std::printf("autoplay photo: %s\n", added.back().c_str());
            std::fflush(stdout);
        } else if (shown) {
            // Not saved (the hint says why): leave the screen as a player would.
            m_PhotoPending = false;
            fw::Log::Warning("Autoplay could not save the photo; it closes the photo screen.");
            TapForm("SavePhotoForm", "BtnClose");
            return true;
        } else {
            // The screen has gone without a new file, so there is nothing to report or to close.
            m_PhotoPending = false;
        }
    }
    if (!shown) {
        return false;
    }
    // The list must be taken before the tap, or the new photo could already be in it and would not
    // show up as added.
    m_PhotosBefore = PhotoFiles();
    // If the save button is not found, nothing is pending and the next visit tries again.
    m_PhotoPending = TapForm("SavePhotoForm", "Btn_Save");
    return true;
}

}  // namespace tavrik
