/*
 * Runs one game on the board: it brings in fruits one by one, tracks those shown and answers the
 * events for growing, changing, warning and reviving. OnShow resets the state and subscribes;
 * BeginGame then shows the first fruit, and after each CompleteDrop a timer shows the next. Fruits
 * enter m_Fruits when their entity is shown and leave it when hidden or picked for removal on a
 * revive. Work done later holds references that are looked up again, since a fruit can vanish in
 * between. OnHide ends timers and subscriptions, because the same instance can be shown for
 * another game.
 */
#include "game/board/LevelEntity.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <memory>

#include "framework/core/Random.h"
#include "framework/data/DataTableComponent.h"
#include "framework/datanode/DataNodeComponent.h"
#include "framework/entity/EntityComponent.h"
#include "framework/entity/HideEntityCompleteEventArgs.h"
#include "framework/entity/ShowEntitySuccessEventArgs.h"
#include "framework/log/Log.h"
#include "framework/physics/BoxCollider2D.h"
#include "framework/physics/Collider2D.h"
#include "framework/render/Camera.h"
#include "framework/render/SpriteRenderer.h"
#include "framework/scene/Node.h"
#include "framework/tween/Tween.h"
#include "framework/ui/OpenUIFormSuccessEventArgs.h"
#include "game/board/BoardHooks.h"
#include "game/board/BoardKeys.h"
#include "game/board/BoardRegistry.h"
#include "game/board/BoolStateChangeEventArgs.h"
#include "game/board/FinalWarningLine.h"
#include "game/board/ForeknowNextFruitStateEventArgs.h"
#include "game/board/FruitEntity.h"
#include "game/board/FruitEventArgs.h"
#include "game/board/GameStateChangeEventArgs.h"
#include "game/board/RedLine.h"
#include "game/board/RedLineEventArgs.h"
#include "game/board/UIChangeEventArgs.h"
#include "game/config/EntityExtension.h"
#include "game/config/GMFruitInfo.h"
#include "game/player/PlayerService.h"
#include "game/shell/GMConfigComponent.h"
#include "game/shell/GameEntryBase.h"

namespace tavrik {

namespace {

// Fruits 0 to 4 of a game come from the configured list, later ones from the weighted draw.
constexpr std::size_t kOpeningFruits = 5;
constexpr std::int32_t kWatermelonId = 11;
// The ladder moves the warning zone by this share of the raise, the final line by this one.
constexpr float kWarningZoneRiseShare = 0.75f;
constexpr float kFinalLineRiseShare = 0.9f;
constexpr float kFinalLineRiseTime = 0.5f;  // seconds
constexpr float kFinalLineBelowRim = 0.1f;  // world units

// Empty parts are kept, so positions stay true to the text: "3||2" gives "3", "" and "2", and an
// empty text gives one empty part. ParseId turns the empty ones away.
std::vector<std::string> SplitList(const std::string& text) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (true) {
        const std::size_t bar = text.find('|', start);
        parts.push_back(text.substr(start, bar == std::string::npos ? bar : bar - start));
        if (bar == std::string::npos) {
            break;
        }
        start = bar + 1;
    }
    return parts;
}

// The whole text must be a number: "12" is accepted, while "12a", " 12" and "" give nullopt.
std::optional<std::int32_t> ParseId(const std::string& text) {
    std::int32_t value = 0;
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, value);
    if (ec != std::errc() || ptr != end || text.empty()) {
        return std::nullopt;
    }
    return value;
}

// Inner face of a wall's box collider, world units: the right face (facing > 0) or the left.
float BoxFaceX(const fw::BoxCollider2D& box, float facing) {
    const fw::Node* node = box.GetNode();
    const fw::Vec2 scale = node->WorldScale();
    const fw::Vec2 centre = node->LocalToWorld(box.Offset());
    return centre.x + facing * 0.5f * box.Size().x * std::fabs(scale.x);
}

// Treats the box as unrotated and adds half its scaled height straight up. The absolute value
// keeps a mirrored node from turning the top into the bottom.
float BoxTopY(const fw::BoxCollider2D& box) {
    const fw::Node* node = box.GetNode();
    const fw::Vec2 centre = node->LocalToWorld(box.Offset());
    return centre.y + 0.5f * box.Size().y * std::fabs(node->WorldScale().y);
}

// Null covers both a missing child and a child without a box collider.
const fw::BoxCollider2D* ChildBox(const fw::Node& root, std::string_view path) {
    const fw::Node* node = root.Find(path);
    return node != nullptr ? node->GetComponent<fw::BoxCollider2D>() : nullptr;
}

void FireForeknow(const void* sender, std::int32_t id, std::vector<std::any> args) {
    BoardRegistry::Fire<ForeknowNextFruitStateEventArgs>(sender, id, std::move(args));
}

}  // namespace

std::optional<std::int32_t> LevelEntity::WeightedDraw(const std::vector<const GMFruitInfo*>& rows,
                                                      float r) {
    float sum = 0.f;
    for (const GMFruitInfo* row : rows) {
        sum += row->Probability();
        if (r <= sum) {
            return row->Id();
        }
    }
    return std::nullopt;
}

// Builds a new list of the fruits that can still be looked up, so callers may loop over it while
// events add to or remove from m_Fruits. The plain pointers are meant for use at once, not for
// keeping.
std::vector<FruitEntity*> LevelEntity::Fruits() const {
    std::vector<FruitEntity*> fruits;
    for (const FruitRef& ref : m_Fruits) {
        if (FruitEntity* fruit = ref.Get()) {
            fruits.push_back(fruit);
        }
    }
    return fruits;
}

FruitEntity* LevelEntity::WaitingFruit() const {
    // One fruit waits at a time and it is asked for several times a frame: the one found last
    // is checked first (still shown, still on the board, still waiting) before the board is
    // searched, which looks every fruit up.
    if (FruitEntity* fruit = m_WaitingHint.Get();
        fruit != nullptr && fruit->IsWaitingToDrop() &&
        std::find(m_Fruits.begin(), m_Fruits.end(), m_WaitingHint) != m_Fruits.end()) {
        return fruit;
    }
    for (const FruitRef& ref : m_Fruits) {
        FruitEntity* fruit = ref.Get();
        if (fruit != nullptr && fruit->IsWaitingToDrop()) {
            m_WaitingHint = ref;
            return fruit;
        }
    }
    m_WaitingHint = {};
    return nullptr;
}

// Packs three numbers into one vector: x is the left inner face, y the right inner face and z the
// top of the floor. A missing collider puts its side 10000 units away from the level, so that it
// practically sets no limit.
fw::Vec3 LevelEntity::InnerBounds() const {
    const fw::Node& root = *GetNode();
    const fw::BoxCollider2D* left = m_WallLeft;
    const fw::BoxCollider2D* right = m_WallRight;
    const fw::BoxCollider2D* floor = m_Floor;
    const fw::Vec3 p = root.WorldPosition();
    return {left != nullptr ? BoxFaceX(*left, 1.f) : p.x - 1e4f,
            right != nullptr ? BoxFaceX(*right, -1.f) : p.x + 1e4f,
            floor != nullptr ? BoxTopY(*floor) : p.y - 1e4f};
}

void LevelEntity::OnInit(const std::any& userData) {
    Entity::OnInit(userData);
    fw::Node* node = GetNode();
    if (fw::Node* line = node->Find("RedLine")) {
        m_RedLine = line->GetComponent<RedLine>();
    }
    if (fw::Node* line = node->Find("FinalWarningLine")) {
        m_FinalWarningLine = line->GetComponent<FinalWarningLine>();
        // RiseRedLine moves this line and the warning zone, so the template's values are
        // remembered here for OnShow to restore.
        m_FinalWarningLineHome = line->LocalPosition();
    }
    m_WarningZone = node->GetComponent<fw::BoxCollider2D>();
    if (m_WarningZone != nullptr) {
        m_WarningZoneOffset = m_WarningZone->Offset();
    }
    m_BornMarker = node->Find("FruitBornPos");
    // The drop guide asks for the container's inside every frame.
    m_WallLeft = ChildBox(*node, "Container/WallLeft");
    m_WallRight = ChildBox(*node, "Container/WallRight");
    m_Floor = ChildBox(*node, "Container/Floor");
    m_DropGuide = node->Find("DropGuide");
    if (m_DropGuide != nullptr) {
        m_DropGuideSprite = m_DropGuide->GetComponent<fw::SpriteRenderer>();
        if (m_DropGuideSprite != nullptr) {
            // UpdateDropGuide has to set width and height together; the width is kept so that just
            // the length changes.
            m_DropGuideWidth = m_DropGuideSprite->Size().x;
        }
        m_DropGuide->SetActive(false);
    }
    if (m_RedLine == nullptr || m_FinalWarningLine == nullptr || m_WarningZone == nullptr) {
        fw::Log::Warning("Level template '" + EntityAssetName() +
                         "' lacks its red line, final warning line or warning zone.");
    }
}

void LevelEntity::OnShow(const std::any& userData) {
    Entity::OnShow(userData);
    // Without entity data nothing below is set up: no subscriptions, no fruits. OnUpdate makes the
    // same test.
    if (GetEntityData() == nullptr) {
        return;
    }
    const GMConfigComponent& config = BoardRegistry::Config();
    fw::DataNodeComponent& dataNode = BoardRegistry::DataNode();
    const BoardHooks& hooks = BoardHooks::Get();

    if (hooks.openGameForm) {
        hooks.openGameForm();
    }

    if (m_RedLine != nullptr) {
        m_RedLine->GetNode()->SetLocalPosition({0.f, config.RedLineInitHeight, 0.f});
        if (fw::SpriteRenderer* sprite = m_RedLine->GetSpriteRenderer()) {
            sprite->SetEnabled(false);
        }
        m_RedLine->canCountTime = true;
    }
    // The ladder moved these in the last game this instance ran.
    if (m_FinalWarningLine != nullptr) {
        m_FinalWarningLine->GetNode()->SetLocalPosition(m_FinalWarningLineHome);
    }
    if (m_WarningZone != nullptr) {
        m_WarningZone->SetOffset(m_WarningZoneOffset);
    }
    // Allows one rise of the line per game; RiseRedLine clears it.
    canRiseRedLine = true;
    isRiseRedLine = false;

    const bool sesame = PlayerService::Instance().CurrentMergeMode() == MergeMode::MergeSesame;
    m_InitFiveFruitList = SplitList(sesame ? config.MergeSesameInitFiveFruitList
                                           : config.MergeWatermelonInitFiveFruitList);
    mFruitInfos.clear();
    if (fw::DataTableComponent* tables = GameEntryBase::DataTable()) {
        if (auto* table = tables->GetDataTable<GMFruitInfo>()) {
            for (const GMFruitInfo& row : table->GetAllDataRows()) {
                // The modes share one table: ids above 100 belong to the sesame mode, ids below
                // 100 to the other, and a row with id 100 would be in neither.
                if (sesame ? row.Id() > 100 : row.Id() < 100) {
                    // Stores pointers to the table's own rows, so the table must not be reloaded
                    // while a game is running.
                    mFruitInfos.push_back(&row);
                }
            }
        }
    }

    m_Fruits.clear();
    m_InWarning.clear();
    m_CreatNum = 0;
    m_JudgeNum = 0;
    currentGrowFruitTimes = 0;
    currentChangeFruitTimes = 0;
    currentGrowFruit = {};
    // Zero means that no fruit is scheduled; CompleteDrop relies on this.
    createTimer = 0;
    removeCount = 0;
    m_GameBegun = false;
    dataNode.SetInt(DataNodeKey::CurrentMergeWatermelonNum, 0);
    dataNode.SetBool(DataNodeKey::PlayBtnAnim, false);
    const fw::Vec3 inner = InnerBounds();
    // x and y carry the left and right limit of the fruit's movement; z is unused.
    dataNode.SetVector3(DataNodeKey::FruitMoveRange, {inner.x, inner.y, 0.f});
    // A ceiling from the last game must not apply to this one. OnOpenUIFormSuccess sets it again
    // if the screen supplies one.
    dataNode.Remove(DataNodeKey::FruitBornCeiling);

    fw::EventComponent& events = BoardRegistry::Event();
    events.Subscribe(fw::ShowEntitySuccessEventArgs::EventId(), this,
                     &LevelEntity::OnShowEntitySuccess);
    events.Subscribe(fw::OpenUIFormSuccessEventArgs::EventId(), this,
                     &LevelEntity::OnOpenUIFormSuccess);
    events.Subscribe(fw::HideEntityCompleteEventArgs::EventId(), this,
                     &LevelEntity::OnHideEntityComplete);
    events.Subscribe(FruitEventArgs::EventId(), this, &LevelEntity::OnFruitEvent);
    events.Subscribe(GameStateChangeEventArgs::EventId(), this, &LevelEntity::OnGameStateChange);
    events.Subscribe(RedLineEventArgs::EventId(), this, &LevelEntity::OnRedLineEvent);
    events.Subscribe(BoolStateChangeEventArgs::EventId(), this, &LevelEntity::OnBoolStateChange);
    m_Subscribed = true;
    dataNode.SetBool(DataNodeKey::CanMove, true);

    if (!hooks.openGameForm) {
        // No screen will open to say where fruits are born: begin at the level's own marker.
        BeginGame(m_BornMarker != nullptr ? m_BornMarker->WorldPosition() : fw::Vec3{});
    }
}

void LevelEntity::OnHide(bool isShutdown, const std::any& userData) {
    if (m_Subscribed) {
        if (fw::EventComponent* events = GameEntryBase::Event()) {
            events->UnsubscribeAll(this);
        }
        m_Subscribed = false;
    }
    // Nothing scheduled for this game may show or remove fruits in the next one.
    if (fw::TimerComponent* timer = GameEntryBase::Timer()) {
        timer->CancelOwner(this);
    }
    createTimer = 0;
    if (m_FinalWarningLine != nullptr) {
        // A rise still running would go on moving the line after OnShow has put it back.
        fw::Tween::KillTarget(m_FinalWarningLine->GetNode());
    }
    if (m_DropGuide != nullptr) {
        m_DropGuide->SetActive(false);
    }
    m_Fruits.clear();
    m_InWarning.clear();
    currentGrowFruit = {};
    Entity::OnHide(isShutdown, userData);
}

// Starts the fruits once per game. Further calls, such as from another opened form that is a birth
// source, are ignored until OnShow clears m_GameBegun.
void LevelEntity::BeginGame(fw::Vec3 bornWorld) {
    if (m_GameBegun || !Available()) {
        return;
    }
    m_GameBegun = true;
    // Just the height is taken from the caller; fruits are born at x = 0.
    m_FruitBornPos = {0.f, bornWorld.y, 0.f};
    // m_CreatNum is 0 here, so these are the first and second entries of the list. It counts
    // fruits handed out and therefore is also the index of the next one.
    currentRandomId = OpeningFruit(static_cast<std::size_t>(m_CreatNum));
    nextRandomId = OpeningFruit(static_cast<std::size_t>(m_CreatNum) + 1);
    ShowBornFruit(currentRandomId, true);
    m_CreatNum += 1;
    // The values are the current fruit, the next fruit and whether this is the first of the game;
    // CreateNextFruit sends false for the last.
    FireForeknow(this, ForeknowNextFruitStateEventArgs::FruitsId,
                 {std::any(currentRandomId), std::any(nextRandomId), std::any(true)});
}

void LevelEntity::ShowBornFruit(std::int32_t fruitId, bool first) {
    EntityExtension::ShowFruitEntity(
        FruitEntityData::Make(fruitId, FruitCreateType::Born, 0, first, m_FruitBornPos));
}

// Takes a zero-based index, while the warning names the position counted from one. A missing or
// unreadable entry falls through to a draw.
std::int32_t LevelEntity::OpeningFruit(std::size_t index) {
    if (index < m_InitFiveFruitList.size()) {
        if (auto id = ParseId(m_InitFiveFruitList[index])) {
            return *id;
        }
    }
    // The configuration must list five valid ids; rather than stall the game, draw instead.
    fw::Log::Warning("The opening fruit list has no valid id at position " +
                     std::to_string(index + 1) + "; the fruit is drawn instead.");
    // The fallback is the first row's id, or 1 when the mode has no rows at all.
    return DrawFruit(mFruitInfos.empty() ? 1 : mFruitInfos.front()->Id());
}

// The fallback is returned when the weights fall short of the drawn number, so a fruit id comes
// out in every case.
std::int32_t LevelEntity::DrawFruit(std::int32_t fallback) {
    return WeightedDraw(mFruitInfos, fw::Random::Range(0.f, 1.f)).value_or(fallback);
}

void LevelEntity::OnShowEntitySuccess(fw::EventSender, const fw::ShowEntitySuccessEventArgs& e) {
    // The event reports other entities as well; those are skipped by the cast.
    auto* fruit = dynamic_cast<FruitEntity*>(e.Entity());
    if (fruit == nullptr) {
        return;
    }
    m_Fruits.emplace_back(fruit);
    // Counts watermelons as they are shown, so the number does not go down when one leaves the
    // board. OnShow sets it back to 0.
    if (fruit->Value() == kWatermelonId) {
        fw::DataNodeComponent& dataNode = BoardRegistry::DataNode();
        dataNode.SetInt(DataNodeKey::CurrentMergeWatermelonNum,
                        dataNode.GetInt(DataNodeKey::CurrentMergeWatermelonNum) + 1);
    }
}

void LevelEntity::OnHideEntityComplete(fw::EventSender, const fw::HideEntityCompleteEventArgs& e) {
    // Compares ids instead of looking the entity up, as it may no longer be available. An id that
    // is not a fruit's matches nothing.
    m_Fruits.erase(std::remove_if(m_Fruits.begin(), m_Fruits.end(),
                                  [&](const FruitRef& r) { return r.Id() == e.EntityId(); }),
                   m_Fruits.end());
}

void LevelEntity::OnOpenUIFormSuccess(fw::EventSender, const fw::OpenUIFormSuccessEventArgs& e) {
    // Any form may raise this event; just one that can say where fruits are born starts the game.
    const auto* source = dynamic_cast<const IFruitBornSource*>(e.UIForm());
    if (source == nullptr) {
        return;
    }
    fw::Vec3 born = m_BornMarker != nullptr ? m_BornMarker->WorldPosition() : fw::Vec3{};
    fw::Camera* camera = GameEntryBase::MainCamera();
    // The screen's point replaces the level's marker if there is both a point and a camera to
    // convert it.
    if (auto screen = source->FruitBornScreenPosition(); screen && camera != nullptr) {
        born = camera->ScreenToWorld(*screen);
    }
    fw::DataNodeComponent& dataNode = BoardRegistry::DataNode();
    if (auto ceiling = source->FruitCeilingScreenPosition(); ceiling && camera != nullptr) {
        dataNode.SetFloat(DataNodeKey::FruitBornCeiling, camera->ScreenToWorld(*ceiling).y);
    } else {
        dataNode.Remove(DataNodeKey::FruitBornCeiling);
    }
    BeginGame(born);
}

void LevelEntity::OnFruitEvent(fw::EventSender, const FruitEventArgs& e) {
    switch (e.fruitEvent) {
        case FruitEvent::CompleteDrop:
            CompleteDrop();
            break;
        case FruitEvent::JudgeGrow:
            JudgeGrowEvent();
            break;
        case FruitEvent::Grow:
            Grow();
            break;
        case FruitEvent::CancelGrow:
            // Whoever sent CancelGrow has already announced the end of the offer, so no HideGrow
            // follows.
            ClearGrowOffer(false);
            break;
        case FruitEvent::ChangeFruit:
            ChangeFruit();
            break;
        case FruitEvent::Create:
        case FruitEvent::Drop:
            break;
    }
}

void LevelEntity::CompleteDrop() {
    // The next fruit is already scheduled. A second report of a drop would otherwise bring in two
    // fruits and skip an id.
    if (createTimer != 0) {
        return;
    }
    // A drop ends the running combos, so merges caused by the next fruit count from zero.
    for (FruitEntity* fruit : Fruits()) {
        if (FruitEntityData* data = fruit->GetFruitEntityData()) {
            data->ComboNum = 0;
        }
    }
    // With one fruit handed out, this takes list entries 1 and 2. With four, it takes entry 4 and
    // draws the one after it. From five on, the fruit announced as next becomes the current one
    // and a new next is drawn, so the preview stays true.
    const auto created = static_cast<std::size_t>(m_CreatNum);
    if (created < kOpeningFruits) {
        currentRandomId = OpeningFruit(created);
        nextRandomId =
            created < kOpeningFruits - 1 ? OpeningFruit(created + 1) : DrawFruit(nextRandomId);
    } else {
        currentRandomId = nextRandomId;
        nextRandomId = DrawFruit(nextRandomId);
    }
    // The callback looks the level up again instead of trusting this. The timer also has the level
    // as its owner, which lets OnHide cancel it.
    EntityRef<LevelEntity> self(this);
    createTimer = BoardRegistry::Timer().After(
        BoardRegistry::Config().FruitCreateTime,
        [self] {
            if (LevelEntity* level = self.Get()) {
                level->CreateNextFruit();
            }
        },
        this);
}

void LevelEntity::CreateNextFruit() {
    ShowBornFruit(currentRandomId, false);
    // Clearing the id lets the next CompleteDrop schedule again; while it is set, drops are
    // ignored.
    createTimer = 0;
    m_CreatNum += 1;
    FireForeknow(this, ForeknowNextFruitStateEventArgs::MoveId, {std::any(m_FruitBornPos)});
    FireForeknow(this, ForeknowNextFruitStateEventArgs::FruitsId,
                 {std::any(currentRandomId), std::any(nextRandomId), std::any(false)});
    FireForeknow(this, ForeknowNextFruitStateEventArgs::FadeId, {std::any(false)});
}

// Makes or ages the grow offer. It needs something in the warning zone, uses left in this game,
// and a player whose data is loaded and whose level is high enough. If no offer stands, one may be
// made; otherwise this call counts against the standing one.
void LevelEntity::JudgeGrowEvent() {
    const GMConfigComponent& config = BoardRegistry::Config();
    if (m_InWarning.empty() || currentGrowFruitTimes >= config.GrowTimes) {
        return;
    }
    PlayerService& player = PlayerService::Instance();
    if (!player.InitFinish() || player.UserData().currentLevel < config.GrowUnlockLevel) {
        return;
    }
    if (currentGrowFruit.Get() == nullptr) {
        m_JudgeNum = 0;
        JudgeGrowOffer();
        return;
    }
    m_JudgeNum += 1;
    // With JudgeNum at 3, an offer survives two further judgements and is withdrawn at the third.
    // The count restarts whenever a new offer is tried.
    if (m_JudgeNum == config.JudgeNum) {
        ClearGrowOffer(true);
    }
}

void LevelEntity::JudgeGrowOffer() {
    // The upper bound is excluded, so r runs from 1 to 100 and GrowProbability reads as a
    // percentage: 30 lets 1 to 30 through, 0 blocks every offer and 100 none.
    const int r = fw::Random::Range(1, 101);
    if (BoardRegistry::Config().GrowProbability < r) {
        return;
    }
    std::vector<FruitEntity*> growable;
    for (FruitEntity* fruit : Fruits()) {
        if (fruit->CanGrow()) {
            growable.push_back(fruit);
        }
    }
    if (growable.empty()) {
        return;
    }
    FruitEntity* chosen =
        growable[static_cast<std::size_t>(fw::Random::Range(0, static_cast<int>(growable.size())))];
    currentGrowFruit = FruitRef(chosen);
    // The offer is recorded in both modes, but the event that shows the button goes out in the
    // watermelon mode alone.
    if (PlayerService::Instance().CurrentMergeMode() == MergeMode::MergeWatermelon) {
        BoardRegistry::Fire<UIChangeEventArgs>(this, UIChangeEvent::ShowGrow, chosen->Id());
    }
}

// Forgets the offered fruit. hideButton also announces it, for the cases where the level itself
// ends the offer: too many judgements, or a fruit that is gone.
void LevelEntity::ClearGrowOffer(bool hideButton) {
    currentGrowFruit = {};
    if (hideButton) {
        BoardRegistry::Fire<UIChangeEventArgs>(this, UIChangeEvent::HideGrow);
    }
}

void LevelEntity::Grow() {
    FruitEntity* fruit = currentGrowFruit.Get();
    // Taken back before the checks, so one Grow event uses up the offer whether or not the fruit
    // can still grow.
    currentGrowFruit = {};
    // A fruit that merged or was hammered meanwhile is gone: nothing grows, no use is spent.
    if (fruit == nullptr || fruit->IsMerge()) {
        return;
    }
    fruit->GrowThisFruit();
    currentGrowFruitTimes += 1;
}

// Swaps the fruit waiting to drop for the one chosen from the bag. The use, the bag's stock and
// the events change after all checks have passed, so a refused request costs nothing.
void LevelEntity::ChangeFruit() {
    const std::int32_t allowed = BoardRegistry::Config().ChangeFruitTimes;
    if (currentChangeFruitTimes >= allowed) {
        return;
    }
    // Only the waiting fruit: a merging fruit's collider is a trigger too while it slides.
    FruitEntity* waiting = WaitingFruit();
    if (waiting == nullptr || waiting->MainCollider() == nullptr ||
        !waiting->MainCollider()->IsTrigger()) {
        return;
    }
    currentChangeFruitTimes += 1;
    // The event carries no id; the chosen fruit must be in the data node before ChangeFruit is
    // fired.
    const std::int32_t changeId = BoardRegistry::DataNode().GetInt(DataNodeKey::ChangeFruitID);
    waiting->ChangeThisFruit(changeId);
    // The bag's fruit is spent only now that the change was accepted.
    PlayerService::Instance().ChangeFruitNum(changeId, -1);
    BoardRegistry::Fire<UIChangeEventArgs>(this, UIChangeEvent::FruitBagSpent);
    // Reached on the last permitted change: with a limit of 2, the second change reports the spent
    // fruit and then hides the bag.
    if (currentChangeFruitTimes == allowed) {
        BoardRegistry::Fire<UIChangeEventArgs>(this, UIChangeEvent::HideFruitBag);
    }
}

void LevelEntity::OnRedLineEvent(fw::EventSender, const RedLineEventArgs& e) {
    if (e.redLineEvent == RedLineEvent::Rise) {
        RiseRedLine();
    }
}

void LevelEntity::RiseRedLine() {
    if (!canRiseRedLine) {
        return;
    }
    canRiseRedLine = false;
    // Keeps the red line visible in OnUpdate during the rise, even with the warning zone empty.
    isRiseRedLine = true;
    const float height = BoardRegistry::Config().RedLineRiseHeight;
    if (m_RedLine != nullptr) {
        m_RedLine->AniamtionLineDropMove(height);
    }
    EntityRef<LevelEntity> self(this);
    BoardRegistry::Timer().After(
        height,
        [self] {
            LevelEntity* level = self.Get();
            if (level == nullptr) {
                return;
            }
            level->isRiseRedLine = false;
            if (level->m_FinalWarningLine == nullptr) {
                return;
            }
            // The list is copied, since removing fruits can change what the line reports while the
            // loop runs.
            const std::vector<fw::ColliderRef> inside =
                level->m_FinalWarningLine->InFinalWarningLineCollider2Ds();
            for (const fw::ColliderRef& ref : inside) {
                fw::Collider2D* collider = ref.Get();
                FruitEntity* fruit =
                    collider != nullptr ? FruitEntity::FromNode(collider->GetNode()) : nullptr;
                if (fruit != nullptr && fruit->Available()) {
                    fruit->RemoveThisFruit();
                }
            }
        },
        this);
    // Zone and final line rise by different shares: for a height of 2 the zone's offset grows by
    // 1.5 at once, while the final line glides up by 1.8 within half a second, less if the rim
    // stops it.
    if (m_WarningZone != nullptr) {
        m_WarningZone->SetOffset(m_WarningZone->Offset() +
                                 fw::Vec2{0.f, kWarningZoneRiseShare * height});
    }
    if (m_FinalWarningLine != nullptr) {
        fw::Node* line = m_FinalWarningLine->GetNode();
        fw::Vec3 target = line->WorldPosition() + fw::Vec3{0.f, kFinalLineRiseShare * height};
        // The line belongs to the container: it never rises over the tops of its walls (into
        // the screen's top bar).
        if (const fw::Node* rim = GetNode()->Find("Container/Rim")) {
            target.y = std::min(target.y, rim->WorldPosition().y - kFinalLineBelowRim);
        }
        fw::Tween::Move(line, target, kFinalLineRiseTime);
    }
}

void LevelEntity::OnGameStateChange(fw::EventSender, const GameStateChangeEventArgs& e) {
    if (e.gameState == GameState::OpenReborn) {
        if (m_RedLine != nullptr) {
            // The red line stops timing while the revive offer is up; Reborn switches it on again.
            m_RedLine->canCountTime = false;
        }
    } else if (e.gameState == GameState::Reborn) {
        Reborn();
    }
}

// Removes one fruit after a delay. The reference is captured by value because the callback runs
// after the caller has returned, and the level as owner lets OnHide cancel what is pending.
void LevelEntity::ScheduleRemoval(FruitRef fruit, float seconds) {
    BoardRegistry::Timer().After(
        seconds,
        [fruit] {
            // Merged, hammered or cleared meanwhile: nothing left to remove.
            if (FruitEntity* f = fruit.Get()) {
                f->SetIsMerge(true);
                f->RemoveThisFruit();
            }
        },
        this);
}

// Clears room after a revive in two passes: first the fruits in the red line, then small ones
// lying on the ground. Both share removeCount as the place in the queue, so fruits vanish one
// after another: at 0.1 s each, three from the line go at 0, 0.1 and 0.2 s, and the second pass
// starts at 0.3 s.
void LevelEntity::Reborn() {
    const GMConfigComponent& config = BoardRegistry::Config();
    if (m_RedLine != nullptr) {
        m_RedLine->canCountTime = true;
    }
    removeCount = 0;

    if (m_RedLine != nullptr) {
        const std::vector<fw::ColliderRef> inside = m_RedLine->InRedLineCollider2Ds();
        for (const fw::ColliderRef& ref : inside) {
            fw::Collider2D* collider = ref.Get();
            FruitEntity* fruit =
                collider != nullptr ? FruitEntity::FromNode(collider->GetNode()) : nullptr;
            if (fruit == nullptr || !fruit->Available()) {
                continue;
            }
            // Marked at once although it leaves later, so the grow offer already treats it as
            // gone.
            fruit->SetIsMerge(true);
            const FruitRef fruitRef(fruit);
            // Taken off the list now, or the second pass could pick the same fruit again and waste
            // a removal on it.
            m_Fruits.erase(std::remove(m_Fruits.begin(), m_Fruits.end(), fruitRef), m_Fruits.end());
            ScheduleRemoval(fruitRef, config.FruitRemoveTime * static_cast<float>(removeCount));
            removeCount += 1;
        }
    }

    // Shared by the timers below, which run after this method has returned. Drawing from one
    // common list keeps a fruit from being picked twice.
    auto candidates = std::make_shared<std::vector<FruitRef>>();
    for (FruitEntity* fruit : Fruits()) {
        if (fruit->Value() <= config.RebornRemoveFruitMaxLevel && fruit->IsOnGround()) {
            candidates->emplace_back(fruit);
        }
    }
    // A negative setting counts as 0; converted directly, it would become a huge number.
    const auto allowed = static_cast<std::size_t>(std::max(0, config.RebornRemoveFruitNum));
    // With 3 allowed and 7 candidates, three timers each pick one at random when they fire. With 2
    // candidates both are chosen now, so they can be marked straight away. In the random case the
    // mark waits for the pick, because the fruits not picked stay in play.
    if (candidates->size() > allowed) {
        for (std::size_t k = 0; k < allowed; ++k) {
            BoardRegistry::Timer().After(
                config.FruitRemoveTime * static_cast<float>(removeCount),
                [candidates] {
                    // Pick among those still there: some may have merged in the meantime.
                    candidates->erase(std::remove_if(candidates->begin(), candidates->end(),
                                                     [](const FruitRef& r) { return !r; }),
                                      candidates->end());
                    if (candidates->empty()) {
                        return;
                    }
                    const auto pick = static_cast<std::size_t>(
                        fw::Random::Range(0, static_cast<int>(candidates->size())));
                    FruitRef chosen = (*candidates)[pick];
                    candidates->erase(candidates->begin() + static_cast<std::ptrdiff_t>(pick));
                    if (FruitEntity* fruit = chosen.Get()) {
                        fruit->SetIsMerge(true);
                        fruit->RemoveThisFruit();
                    }
                },
                this);
            removeCount += 1;
        }
    } else {
        for (const FruitRef& ref : *candidates) {
            if (FruitEntity* fruit = ref.Get()) {
                fruit->SetIsMerge(true);
            }
            ScheduleRemoval(ref, config.FruitRemoveTime * static_cast<float>(removeCount));
            removeCount += 1;
        }
    }

    PlayerService& player = PlayerService::Instance();
    if (player.InitFinish() && player.UserData().mForeknowForm) {
        FireForeknow(this, ForeknowNextFruitStateEventArgs::SwitchId, {std::any(true)});
    }
}

void LevelEntity::OnBoolStateChange(fw::EventSender, const BoolStateChangeEventArgs& e) {
    if (e.key == BoolStateKey::IsWuDi && m_RedLine != nullptr) {
        m_RedLine->IsWuDi = e.value;
    }
}

void LevelEntity::OnTriggerStay2D(fw::ColliderRef other) {
    // The flag is set when the helper reports true for this collider, not on each physics step.
    if (FinalWarningLine::AddGroundCollider(m_InWarning, other)) {
        BoardRegistry::DataNode().SetBool(DataNodeKey::PlayBtnAnim, true);
    }
}

void LevelEntity::OnTriggerExit2D(fw::ColliderRef other) {
    // One fruit leaving while another remains keeps the flag; it drops when the zone becomes
    // empty.
    if (FinalWarningLine::RemoveCollider(m_InWarning, other) && m_InWarning.empty()) {
        BoardRegistry::DataNode().SetBool(DataNodeKey::PlayBtnAnim, false);
    }
}

void LevelEntity::OnUpdate(const fw::FrameTime& time) {
    Entity::OnUpdate(time);
    if (GetEntityData() == nullptr) {
        return;
    }
    fw::DataNodeComponent& dataNode = BoardRegistry::DataNode();
    // Written on each update, so readers of the data node see the line's present state without an
    // event.
    dataNode.SetBool(DataNodeKey::ReachFinalWarningLine,
                     m_FinalWarningLine != nullptr &&
                         !m_FinalWarningLine->InFinalWarningLineCollider2Ds().empty());
    if (m_RedLine != nullptr) {
        if (fw::SpriteRenderer* sprite = m_RedLine->GetSpriteRenderer()) {
            // The line shows while something is in the warning zone or the line is rising, and is
            // hidden otherwise.
            sprite->SetEnabled(!m_InWarning.empty() || isRiseRedLine);
        }
    }
    // IsSet tells a lost fruit from no offer at all; Get gives null for both. Without this test
    // HideGrow would be fired every frame.
    if (currentGrowFruit.IsSet()) {
        FruitEntity* fruit = currentGrowFruit.Get();
        if (fruit == nullptr || fruit->IsMerge()) {
            ClearGrowOffer(true);
        }
    }
    UpdateDropGuide();
}

// Combines the change stamps of everything the guide's placement depends on. Taking the largest
// works as long as stamps come from one rising counter: a later move of the fruit, the guide or
// the floor then raises the result.
std::uint64_t LevelEntity::DropGuideInputsStamp(const FruitEntity& waiting) const {
    const fw::Node* floor = m_Floor != nullptr ? m_Floor->GetNode() : nullptr;
    return std::max({waiting.GetNode()->ChainChangeStamp(), m_DropGuide->ChainChangeStamp(),
                     floor != nullptr ? floor->ChainChangeStamp() : 0});
}

void LevelEntity::UpdateDropGuide() {
    if (m_DropGuide == nullptr) {
        return;
    }
    FruitEntity* waiting = WaitingFruit();
    // The guide starts at the fruit's full radius, so it stays hidden until the fruit has finished
    // scaling.
    if (waiting == nullptr || !waiting->IsCompleteScale()) {
        m_DropGuide->SetActive(false);
        return;
    }
    const FruitRef ref(waiting);
    const std::uint64_t stamp = DropGuideInputsStamp(*waiting);
    // The active test matters: a guide that was hidden must be shown again even if nothing has
    // moved since.
    if (ref == m_DropGuideFruit && stamp == m_DropGuideStamp && m_DropGuide->ActiveSelf()) {
        return;  // nothing it is placed from moved
    }
    m_DropGuideFruit = ref;
    const fw::Vec3 p = waiting->GetNode()->WorldPosition();
    // The guide spans from the underside of the fruit to the floor: centre 4, radius 0.5 and floor
    // -3 give a top of 3.5 and a length of 6.5. A fruit below the floor gives length 0 instead of
    // a negative size.
    const float top = p.y - waiting->FullRadius();
    const float floor = InnerBounds().z;
    m_DropGuide->SetWorldPosition({p.x, top, m_DropGuide->WorldPosition().z});
    if (m_DropGuideSprite != nullptr) {
        m_DropGuideSprite->SetSize({m_DropGuideWidth, std::max(0.f, top - floor)});
    }
    m_DropGuide->SetActive(true);
    // Placing the guide may have been a change itself; what it was placed from is kept as of now.
    m_DropGuideStamp = DropGuideInputsStamp(*waiting);
}

}  // namespace tavrik
