#include "GameBoard.h"

#include <box2d/box2d.h>
#include <stdlib.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <fstream>
#include <functional>
#include <stdexcept>
#include <system_error>

#include <nlohmann/json.hpp>

#include "framework/data/DataTableComponent.h"
#include "framework/datanode/DataNodeComponent.h"
#include "framework/entity/EntityComponent.h"
#include "framework/log/Log.h"
#include "framework/physics/PhysicsWorld.h"
#include "framework/physics/Rigidbody2D.h"
#include "framework/resource/ResourceComponent.h"
#include "framework/scene/Node.h"
#include "framework/ui/UIComponent.h"
#include "game/board/BoardHooks.h"
#include "game/board/BoardKeys.h"
#include "game/board/FruitEntity.h"
#include "game/board/FruitEntityData.h"
#include "game/board/LevelEntity.h"
#include "game/board/RedLine.h"
#include "game/config/AssetUtility.h"
#include "game/config/EntityData.h"
#include "game/config/EntityExtension.h"
#include "game/config/GMEntityInfo.h"
#include "game/player/PlayerService.h"
#include "game/shell/GameEntry.h"
#include "game/shell/GameEntryBase.h"
#include "game/ui/FormLookup.h"
#include "game/ui/SoundExtension.h"
#include "game/ui/UIUtils.h"

namespace fruviabench {

namespace {

using tavrik::FruitEntity;
using tavrik::GameEntryBase;
using tavrik::LevelEntity;

// Frames a tapped form is given before the next tap, as the autoplay does.
constexpr int kTapCooldown = 20;
// Frames the whole board must stay asleep to count as settled.
constexpr int kSettledFrames = 10;
// Gap kept between the pile and the red line's zone, and the least gap between two fruits of one
// kind when they are placed, world units.
constexpr float kSpawnGap = 0.08f;
constexpr float kClearance = 0.06f;
// Fruits at rest interpenetrate by Box2D's slop; a pocket may overlap a neighbour this much.
constexpr float kOverlapTolerance = 0.01f;
// Fills that end with fewer fruits than asked for (a merge shook the pile) start again.
constexpr int kFillAttempts = 6;

// Radius at full size of a fruit kind, world units: its template's circle collider times the
// template's scale, read from the runtime asset tree (the fill must know it before the fruit
// exists). Throws when the template cannot be read.
float TemplateRadius(std::int32_t kind) {
    fw::DataTableComponent* tables = GameEntryBase::DataTable();
    const auto* table = tables ? tables->GetDataTable<tavrik::GMEntityInfo>() : nullptr;
    const tavrik::GMEntityInfo* row = table ? table->GetDataRow(kind) : nullptr;
    if (!row || !GameEntryBase::Resource()) {
        throw std::runtime_error("no entity row for fruit kind " + std::to_string(kind));
    }
    const std::filesystem::path file =
        GameEntryBase::Resource()->Resolve(tavrik::AssetUtility::GetEntityAsset(row->AssetName()));
    std::ifstream in(file);
    const nlohmann::json doc = nlohmann::json::parse(in, nullptr, false);
    if (doc.is_discarded()) {
        throw std::runtime_error("cannot read the fruit template " + file.string());
    }
    float scale = 1.f;
    if (doc.contains("scale")) {
        const nlohmann::json& sc = doc["scale"];
        scale = sc.is_array() ? std::max(sc[0].get<float>(), sc[1].get<float>()) : sc.get<float>();
    }
    for (const nlohmann::json& c : doc.value("components", nlohmann::json::array())) {
        if (c.value("type", "") == "CircleCollider2D") {
            return c.value("radius", 0.5f) * scale;
        }
    }
    throw std::runtime_error("the fruit template " + file.string() + " has no circle collider");
}

}  // namespace

fw::Node* FindOpenForm(const char* formName) {
    fw::UIComponent* ui = GameEntryBase::UI();
    return ui ? tavrik::FormLookup::Form(*ui, formName) : nullptr;
}

namespace {

fw::Node* FindInForm(const char* formName, const char* nodeName) {
    fw::UIComponent* ui = GameEntryBase::UI();
    return ui ? tavrik::FormLookup::Element(*ui, formName, nodeName) : nullptr;
}

}  // namespace

std::int64_t NowNanos() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void ResetGameState() {
    tavrik::PlayerService::Reset();
    tavrik::PlayerService::SetServerGateway(nullptr);
    tavrik::PlayerService::SetHooks({});
    tavrik::BoardHooks::Reset();
    tavrik::SoundExtension::Reset();
    tavrik::EntityExtensionBase::ResetSerialId();
    tavrik::UIUtils::Init();
}

const char* FrameBreakdown::StageLabel(std::size_t i) {
    static const char* const kLabels[] = {"input_us",  "web_us",    "physics_us",
                                          "events_us", "timers_us", "logic_us",
                                          "tweens_us", "commit_us", "rest_us"};
    return i < 9 ? kLabels[i] : "?";
}

GameBoard::GameBoard(const GameBoardDef& def) : m_Def(def) {
    std::string tmpl = (std::filesystem::temp_directory_path() / "fruvia-bench-XXXXXX").string();
    if (!mkdtemp(tmpl.data())) {
        throw std::runtime_error("cannot make a temporary data directory");
    }
    m_DataDir = tmpl;
    fw::Log::SetStderr(false);
    ResetGameState();

    fw::AppOptions o;
    o.headless = true;
    o.render = def.render;
    o.dataDir = m_DataDir.string();
    o.assetDir = FRUVIA_ASSET_DIR;
    o.seed = def.seed;
    o.windowWidth = def.windowWidth;
    o.windowHeight = def.windowHeight;
    // The loading screen stays for a fixed LoadingTime of game time on every start; the board
    // does not need to wait for it (with drawing on those are seconds of frames).
    const std::filesystem::path config = m_DataDir / "bench-config.json";
    std::ofstream(config) << "{\"LoadingTime\": 0}";
    o.configFile = config.string();
    m_App = std::make_unique<fw::App>(o);
    m_App->Init();
    m_Entry = std::make_unique<tavrik::GameEntry>(*m_App);
    m_Entry->Start();
    StartGame();
}

GameBoard::~GameBoard() {
    m_Entry.reset();
    m_App.reset();
    tavrik::PlayerService::Reset();
    tavrik::SoundExtension::Reset();
    tavrik::UIUtils::Init();
    std::error_code ec;
    std::filesystem::remove_all(m_DataDir, ec);
}

namespace {
std::unique_ptr<GameBoard> s_Shared;
}  // namespace

GameBoard& GameBoard::Shared(bool render, int fruits) {
    if (!s_Shared || s_Shared->Render() != render) {
        s_Shared.reset();
        GameBoardDef def;
        def.render = render;
        s_Shared = std::make_unique<GameBoard>(def);
    }
    s_Shared->FillTo(fruits);
    if (s_Shared->AwakeBodies() != 0) {
        s_Shared->Settle();
    }
    return *s_Shared;
}

void GameBoard::ReleaseShared() {
    s_Shared.reset();
}

LevelEntity* GameBoard::Level() const {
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

int GameBoard::FruitCount() const {
    const LevelEntity* level = Level();
    int n = 0;
    if (level) {
        for (const FruitEntity* f : level->Fruits()) {
            n += f && f->GetNode() && f->Available() && !f->IsWaitingToDrop() ? 1 : 0;
        }
    }
    return n;
}

int GameBoard::AllFruitCount() const {
    const LevelEntity* level = Level();
    return level ? static_cast<int>(level->Fruits().size()) : 0;
}

b2World& GameBoard::World() const {
    return GameEntryBase::Physics()->B2World();
}

int GameBoard::TouchingPairs() const {
    return static_cast<int>(GameEntryBase::Physics()->TouchingPairCount());
}

int GameBoard::AwakeBodies() const {
    int awake = 0;
    for (const b2Body* b = World().GetBodyList(); b; b = b->GetNext()) {
        awake += b->GetType() == b2_dynamicBody && b->IsEnabled() && b->IsAwake() ? 1 : 0;
    }
    return awake;
}

void GameBoard::WakeAll(b2World& world) {
    for (b2Body* b = world.GetBodyList(); b; b = b->GetNext()) {
        if (b->GetType() == b2_dynamicBody && b->IsEnabled()) {
            b->SetAwake(true);
        }
    }
}

std::string GameBoard::OpenForms() const {
    fw::UIComponent* ui = GameEntryBase::UI();
    return ui ? tavrik::FormLookup::Names(*ui) : "none";
}

bool GameBoard::TapForm(const char* formName, const char* buttonName) {
    fw::Node* button = FindInForm(formName, buttonName);
    if (!button) {
        return false;
    }
    const fw::Vec2 p = GameEntryBase::UI()->ScreenBoundsOf(*button).Center();
    m_App->GetInput().InjectDown(p);
    m_LiftIn = 2;
    m_LiftAt = p;
    return true;
}

void GameBoard::StepTouch() {
    if (m_LiftIn > 0) {
        if (--m_LiftIn == 0) {
            m_App->GetInput().InjectUp(m_LiftAt);
        } else {
            m_App->GetInput().InjectMove(m_LiftAt);
        }
    }
}

void GameBoard::StartGame() {
    // Taps through the screens as a first-time player does: the watermelon button of the home
    // screen, then the settings panel that slides open on the first game.
    bool settingsClosed = false;
    int cooldown = 0;
    for (int frame = 0; frame < 60 * 60; ++frame) {
        LevelEntity* level = Level();
        fw::DataNodeComponent* data = GameEntryBase::DataNode();
        const bool begun = level && level->IsGameBegun();
        if (begun && settingsClosed && m_LiftIn == 0 && cooldown == 0 && data &&
            data->GetBool(tavrik::DataNodeKey::CanMove)) {
            FruitEntity* waiting = level->WaitingFruit();
            if (waiting && waiting->IsCompleteScale() && FindOpenForm("GameForm")) {
                return;
            }
        }
        if (m_LiftIn > 0) {
            StepTouch();
        } else if (cooldown > 0) {
            --cooldown;
        } else if (!m_App->GetInput().IsCaptured()) {
            if (!begun && FindInForm("HomeForm", "MergeWaterMelonBtn")) {
                TapForm("HomeForm", "MergeWaterMelonBtn");
                cooldown = kTapCooldown;
            } else if (begun && !settingsClosed && FindInForm("SettingForm", "HideBtn")) {
                TapForm("SettingForm", "HideBtn");
                settingsClosed = true;
                cooldown = kTapCooldown;
            } else if (begun && !FindOpenForm("SettingForm")) {
                settingsClosed = true;
            }
        }
        m_App->RunFrames(1);
    }
    throw std::runtime_error(
        "the game did not begin within a minute of frames (open forms: " + OpenForms() + ")");
}

void GameBoard::EndCombos() const {
    // The level ends every combo chain at each drop; the fill drops nothing, so it does the same
    // itself, which keeps long merge chains from opening the combo photo form.
    if (LevelEntity* level = Level()) {
        for (FruitEntity* f : level->Fruits()) {
            if (f && f->GetFruitEntityData()) {
                f->GetFruitEntityData()->ComboNum = 0;
            }
        }
    }
}

void GameBoard::CheckStillPlaying() const {
    if (FindOpenForm("RebornForm") || FindOpenForm("LoseForm") || !Level()) {
        throw std::runtime_error(
            "the game ended while the board was filled (open forms: " + OpenForms() + ")");
    }
}

void GameBoard::Settle(int maxFrames) {
    int quiet = 0;
    int lastCount = -1;
    for (int f = 0; f < maxFrames; ++f) {
        EndCombos();
        m_App->RunFrames(1);
        CheckStillPlaying();
        const int count = AllFruitCount();
        quiet = AwakeBodies() == 0 && count == lastCount ? quiet + 1 : 0;
        lastCount = count;
        if (quiet >= kSettledFrames) {
            return;
        }
    }
    throw std::runtime_error("the board did not settle within " + std::to_string(maxFrames) +
                             " frames (" + std::to_string(AwakeBodies()) + " bodies awake)");
}

namespace {

struct Disc {
    float x, y, r;  // world units
    int kind;
};

// Where the fruits go: each new fruit takes the lowest pocket of the container (resting on two
// of floor, walls and fruits already there or planned) that overlaps nothing and keeps clear of
// every fruit of its own kind by `clearance`, so the pile starts out dense, at rest and without
// a merge to make. Of the kinds 1, 2 and 3 the one with the lowest pocket is taken. Returns
// fewer discs than asked for when the container is full below the ceiling.
std::vector<Disc> PlanDiscs(std::vector<Disc> placed, int count, fw::Vec3 bounds, float ceiling,
                            float clearance, const std::array<float, 3>& radii,
                            const std::function<float()>& rnd) {
    const float left = bounds.x;
    const float right = bounds.y;
    const float floorY = bounds.z;
    const float kEps = kOverlapTolerance;
    std::vector<Disc> planned;
    auto fits = [&](float x, float y, float r, int kind) {
        if (x - r < left - kEps || x + r > right + kEps || y - r < floorY - kEps ||
            y + r > ceiling) {
            return false;
        }
        for (const Disc& d : placed) {
            const float dx = x - d.x, dy = y - d.y;
            const float need = r + d.r + (d.kind == kind ? clearance : 0.f);
            if (dx * dx + dy * dy < (need - kEps) * (need - kEps)) {
                return false;
            }
        }
        return true;
    };
    auto lowestPocket = [&](float r, int kind, float& bestX, float& bestY) {
        bool found = false;
        bestY = 1e9f;
        auto consider = [&](float x, float y) {
            if (y < bestY && fits(x, y, r, kind)) {
                bestX = x;
                bestY = y;
                found = true;
            }
        };
        consider(left + r, floorY + r);
        consider(right - r, floorY + r);
        for (std::size_t i = 0; i < placed.size(); ++i) {
            const Disc& a = placed[i];
            const float ra = a.r + r;
            // On the floor beside a.
            const float h = floorY + r - a.y;
            if (std::fabs(h) <= ra) {
                const float w = std::sqrt(ra * ra - h * h);
                consider(a.x - w, floorY + r);
                consider(a.x + w, floorY + r);
            }
            // Against a wall, on a; only where a pushes it towards the wall (else it rolls).
            for (float wx : {left + r, right - r}) {
                const float dx = wx - a.x;
                const bool towardsWall = wx < 0.5f * (left + right) ? a.x >= wx : a.x <= wx;
                if (std::fabs(dx) <= ra && towardsWall) {
                    consider(wx, a.y + std::sqrt(ra * ra - dx * dx));
                }
            }
            // Cradled by a and b.
            for (std::size_t j = i + 1; j < placed.size(); ++j) {
                const Disc& b = placed[j];
                const float rb = b.r + r;
                const float dx = b.x - a.x, dy = b.y - a.y;
                const float d2 = dx * dx + dy * dy;
                const float d = std::sqrt(d2);
                if (d < 1e-5f || d > ra + rb || d < std::fabs(ra - rb)) {
                    continue;
                }
                const float along = (ra * ra - rb * rb + d2) / (2.f * d);
                const float across = std::sqrt(std::max(0.f, ra * ra - along * along));
                const float mx = a.x + along * dx / d, my = a.y + along * dy / d;
                // The upper of the two points, and only between its supports (else it rolls).
                float px = mx - across * dy / d, py = my + across * dx / d;
                if (py < my + across * -dx / d) {
                    px = mx + across * dy / d;
                    py = my - across * dx / d;
                }
                if (px >= std::min(a.x, b.x) && px <= std::max(a.x, b.x)) {
                    consider(px, py);
                }
            }
        }
        return found;
    };
    for (int n = 0; n < count; ++n) {
        // The kind whose lowest pocket is lowest; the kinds are tried from a random one on, so
        // ties do not always go the same way.
        const int first = 1 + static_cast<int>(rnd() * 3.f) % 3;
        Disc best{0.f, 1e9f, 0.f, 0};
        for (int k = 0; k < 3; ++k) {
            const int kind = 1 + (first - 1 + k) % 3;
            const float r = radii[static_cast<std::size_t>(kind - 1)];
            float x = 0.f, y = 0.f;
            if (lowestPocket(r, kind, x, y) && y < best.y - 1e-3f) {
                best = {x, y, r, kind};
            }
        }
        if (best.kind == 0) {
            break;
        }
        placed.push_back(best);
        planned.push_back(best);
    }
    return planned;
}

}  // namespace

void GameBoard::ClearFruits() {
    LevelEntity* level = Level();
    fw::EntityComponent* entities = GameEntryBase::Entity();
    if (!level || !entities) {
        return;
    }
    for (FruitEntity* f : level->Fruits()) {
        if (f && f->Available() && !f->IsWaitingToDrop()) {
            entities->HideEntity(f->Id());
        }
    }
    for (int frame = 0; frame < 10; ++frame) {
        m_App->RunFrames(1);
    }
}

void GameBoard::FillTo(int fruits) {
    if (FruitCount() == fruits) {
        return;
    }
    LevelEntity* level = Level();
    if (!level) {
        throw std::runtime_error("no level is shown");
    }
    const fw::Vec3 bounds = level->InnerBounds();  // left x, right x, floor y
    // A fruit whose circle reaches into the red line's zone starts the loss timer.
    const float ceiling = level->GetRedLine()->GetNode()->WorldPosition().y - kSpawnGap;
    auto rnd = [this] {
        m_Rng = m_Rng * 1664525u + 1013904223u;
        return static_cast<float>(m_Rng >> 8) / static_cast<float>(1u << 24);
    };
    const std::array<float, 3> radii = {TemplateRadius(1), TemplateRadius(2), TemplateRadius(3)};
    // The whole pile is planned at once on an empty board: topping up a settled pile shakes it
    // (new contacts, merges that chain), so a fill that loses fruits starts again from nothing.
    for (int attempt = 0; attempt < kFillAttempts; ++attempt) {
        ClearFruits();
        const std::vector<Disc> plan =
            PlanDiscs({}, fruits, bounds, ceiling, kClearance, radii, rnd);
        if (static_cast<int>(plan.size()) < fruits) {
            throw std::runtime_error(std::to_string(fruits) +
                                     " fruits do not fit below the red line (room for " +
                                     std::to_string(plan.size()) + ")");
        }
        std::vector<std::int32_t> shown;
        for (const Disc& d : plan) {
            shown.push_back(tavrik::EntityExtension::ShowFruitEntity(tavrik::FruitEntityData::Make(
                d.kind, tavrik::FruitCreateType::Merge, 0, false, {d.x, d.y, 0.f})));
        }
        HoldWhileGrowing(shown);
        Settle(60 * 60);
        if (FruitCount() == fruits) {
            return;
        }
    }
    throw std::runtime_error("no fill of " + std::to_string(fruits) +
                             " fruits settled without a merge in " + std::to_string(kFillAttempts) +
                             " attempts");
}

void GameBoard::HoldWhileGrowing(const std::vector<std::int32_t>& entityIds) {
    // A merged fruit grows in from nothing, overshooting its full size a little: left to the
    // physics meanwhile it would fall below its pocket or shove its neighbours about, next to
    // fruits of its own kind. So the new fruits are held (kinematic, at rest) until all have
    // grown in, then let go together.
    auto holdAll = [&entityIds](bool hold) {
        for (std::int32_t id : entityIds) {
            auto* f = dynamic_cast<FruitEntity*>(tavrik::EntityExtension::GetGameEntity(id));
            fw::Rigidbody2D* body = f ? f->GetRigidbody() : nullptr;
            if (!body || !f->Available()) {
                continue;
            }
            const fw::BodyType2D type = hold ? fw::BodyType2D::Kinematic : fw::BodyType2D::Dynamic;
            if (body->BodyType() != type) {
                body->SetBodyType(type);
            }
            if (hold) {
                body->SetVelocity({0.f, 0.f});
                body->SetAngularVelocity(0.f);
            }
        }
    };
    holdAll(true);
    for (int frame = 0; frame < 120; ++frame) {
        EndCombos();
        m_App->RunFrames(1);
        CheckStillPlaying();
        holdAll(true);
        bool grown = true;
        for (std::int32_t id : entityIds) {
            auto* fruit = dynamic_cast<FruitEntity*>(tavrik::EntityExtension::GetGameEntity(id));
            grown = grown && fruit && fruit->Available() && fruit->IsCompleteScale();
        }
        if (grown) {
            break;
        }
    }
    holdAll(false);
}

std::vector<int> GameBoard::AddMarkers(std::array<std::int64_t, 9>& stamps) {
    // Added last, each marker runs after everything else of its stage.
    std::vector<int> handles;
    for (int s = 0; s < 8; ++s) {
        handles.push_back(m_App->AddStage(static_cast<fw::FrameStage>(s), "bench marker",
                                          [&stamps, s](const fw::FrameTime&) {
                                              stamps[static_cast<std::size_t>(s)] = NowNanos();
                                          }));
    }
    return handles;
}

}  // namespace fruviabench
