/*
 * Carries one fruit from its creation through dropping, landing and merging until it is hidden.
 * OnShow resets the pooled instance and grows it in; a Born fruit hangs without gravity and
 * follows the finger until a Drop event, while other kinds of creation start as solid bodies on
 * the Ground layer. Contacts go to Landing, TryMerge and the border list behind JudgeGrow. A merge
 * marks both fruits, slides one to the other, shows the next kind and hides the pair. Fruits refer
 * to each other through Ref, and OnHide must free a waiting partner, or that one could never merge
 * again.
 */
#include "game/board/FruitEntity.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <string_view>

#include "framework/app/TimerComponent.h"
#include "framework/core/Random.h"
#include "framework/data/DataTableComponent.h"
#include "framework/datanode/DataNodeComponent.h"
#include "framework/entity/EntityComponent.h"
#include "framework/log/Log.h"
#include "framework/physics/CircleCollider2D.h"
#include "framework/physics/Collider2D.h"
#include "framework/physics/Collision2D.h"
#include "framework/physics/Rigidbody2D.h"
#include "framework/render/Camera.h"
#include "framework/render/SpriteRenderer.h"
#include "framework/scene/Node.h"
#include "framework/tween/Tween.h"
#include "game/board/AddScoreEventArgs.h"
#include "game/board/BoardHooks.h"
#include "game/board/BoardKeys.h"
#include "game/board/BoardLayers.h"
#include "game/board/BoardRegistry.h"
#include "game/board/BoardSound.h"
#include "game/board/FruitEventArgs.h"
#include "game/board/MergeEffectEntity.h"
#include "game/config/EntityExtension.h"
#include "game/config/GMFruitInfo.h"
#include "game/player/PlayerService.h"
#include "game/shell/GMConfigComponent.h"
#include "game/shell/GameEntryBase.h"

namespace tavrik {

namespace {

// Watermelon mode: 11 is the last kind. Sesame mode: 111.
constexpr std::int32_t kWatermelonId = 11;
constexpr std::int32_t kHalfWatermelonId = 10;
constexpr std::int32_t kLastSesameId = 111;
// Combo lengths that have an achievement, and the one that also offers a photo.
constexpr std::int32_t kComboAchieveMin = 5;
constexpr std::int32_t kComboAchieveMax = 8;
constexpr std::int32_t kComboPhoto = 7;
constexpr float kComboAchieveDelay = 0.5f;  // seconds
// Merge effect ids are 2000 + the id of the fruit that disappears.
constexpr std::int32_t kMergeEffectBase = 2000;
// Grow-in curve: a small overshoot makes new fruits pop without shoving the pile about.
constexpr float kGrowInOvershoot = 1.3f;

// Null when the table component, the table or the row is missing; callers then keep the template's
// values or fall back to the plain id.
const GMFruitInfo* FruitRow(std::int32_t id) {
    if (fw::DataTableComponent* tables = GameEntryBase::DataTable()) {
        if (auto* table = tables->GetDataTable<GMFruitInfo>()) {
            return table->GetDataRow(id);
        }
    }
    return nullptr;
}

// The player's records, or null while the player service has not loaded them.
PlayerService* ReadyPlayer() {
    PlayerService& player = PlayerService::Instance();
    return player.InitFinish() ? &player : nullptr;
}

void ShowEffect(std::int32_t typeId, fw::Vec3 position, float diameter) {
    EntityExtension::ShowMergeEffectEntity(
        std::make_shared<MergeEffectEntityData>(typeId, position, diameter));
}

}  // namespace

// Zero gravity is itself the waiting state and there is no separate flag, so any change of the
// gravity scale also changes how the fruit is steered, dropped and judged.
bool FruitEntity::IsWaitingToDrop() const {
    return m_Rigidbody != nullptr && m_Rigidbody->GravityScale() == 0.f;
}

bool FruitEntity::IsOnGround() const {
    const int ground = BoardLayers::IndexOf(BoardLayers::Ground);
    return ground >= 0 && GetNode()->Layer() == ground;
}

// Works from the scale saved in OnShow, not the live one, so it gives the final size even while
// the fruit is still growing. A circle of radius 1.2 at scale 0.5 gives 0.6; any other collider is
// taken as one unit wide before scaling.
float FruitEntity::FullRadius() const {
    const float scale = std::max(std::fabs(m_InitScale.x), std::fabs(m_InitScale.y));
    if (const auto* circle = dynamic_cast<const fw::CircleCollider2D*>(m_MainCollider)) {
        return circle->Radius() * scale;
    }
    return 0.5f * scale;
}

bool FruitEntity::IsLargestKind(std::int32_t value) {
    switch (PlayerService::Instance().CurrentMergeMode()) {
        case MergeMode::MergeWatermelon:
            // True from 11 upward: 11 + 1 reaches 12, while 10 + 1 does not.
            return value + 1 >= kWatermelonId + 1;
        case MergeMode::MergeSesame:
            return value + 1 > kLastSesameId;
    }
    // A mode outside the two cases counts as having no next kind, so TryMerge makes nothing new in
    // it.
    return true;
}

// Climbs the parents because the node that was hit may be a child of the fruit's root, such as the
// hammer target.
FruitEntity* FruitEntity::FromNode(const fw::Node* node) {
    for (const fw::Node* n = node; n != nullptr; n = n->Parent()) {
        if (auto* fruit = n->GetComponent<FruitEntity>()) {
            return fruit;
        }
    }
    return nullptr;
}

// Looks up the parts that belong to the instance itself; what depends on one particular show is
// set in OnShow.
void FruitEntity::OnInit(const std::any& userData) {
    Entity::OnInit(userData);
    fw::Node* node = GetNode();
    m_Rigidbody = node->GetComponent<fw::Rigidbody2D>();
    m_MainCollider = node->GetComponent<fw::Collider2D>();
    m_Sprite = node->GetComponentInChildren<fw::SpriteRenderer>(true);
    m_HammerTarget = node->Find(HammerTargetName);
    if (m_Rigidbody == nullptr || m_MainCollider == nullptr) {
        fw::Log::Warning("Fruit template '" + EntityAssetName() +
                         "' lacks a Rigidbody2D or a collider on its root; it cannot move.");
    }
}

void FruitEntity::OnShow(const std::any& userData) {
    Entity::OnShow(userData);
    m_FruitEntityData = dynamic_cast<FruitEntityData*>(GetEntityData());
    // Without fruit data the show stops before the event subscription and the grow-in. The update
    // and collision methods test the same pointer and do nothing.
    if (m_FruitEntityData == nullptr) {
        if (GetEntityData() != nullptr) {
            fw::Log::Error("Entity data is invalid.");
        }
        RefreshFrameUpdates();
        return;
    }
    fw::Node* node = GetNode();
    const GMConfigComponent& config = BoardRegistry::Config();
    const FruitEntityData& data = *m_FruitEntityData;

    // Must be read before the scale is set to zero below, because the grow-in, FullRadius and
    // ReleaseFromMerge all use it as the full size.
    m_InitScale = node->LocalScale();
    m_IsCompleteScale = false;
    m_CanGrow = false;
    borderFruit.clear();
    m_MergePartner = {};
    MergeFruitEvent = nullptr;

    if (const GMFruitInfo* row = FruitRow(data.value); row != nullptr && m_Rigidbody != nullptr) {
        m_Rigidbody->SetLinearDrag(row->Drag());
        m_Rigidbody->SetMass(row->Mass());
    } else if (row == nullptr) {
        fw::Log::Warning("Can not load fruit '" + std::to_string(data.value) +
                         "' from data table; the template's drag and mass stay.");
    }
    m_Value = data.value;
    ApplyCreateType(data.fruitCreateType);
    if (data.fruitCreateType == FruitCreateType::Born) {
        // Comes after the scale is saved, since the height depends on FullRadius.
        HangBelowCeiling();
    }

    if (data.fruitCreateType == FruitCreateType::Merge) {
        CheckComboAchieve(data.ComboNum);
        ScoreAndRecords(data.value);
        if (m_Sprite != nullptr) {
            m_Sprite->SetColor(fw::Color::White());
        }
    } else {
        // Only merges carry a combo on. A fruit made in another way starts a new chain at 0.
        m_FruitEntityData->ComboNum = 0;
        const PlayerService* player = ReadyPlayer();
        const bool everWatermelon =
            player != nullptr && PlayerService::Instance().UserData().hasMergeWatermelon;
        if (m_Sprite != nullptr) {
            // For a player who has made a watermelon, a new fruit that is not the first starts
            // transparent, as the preview's picture flies to the birth point meanwhile. The end of
            // the grow-in turns it opaque.
            m_Sprite->SetColor(
                fw::Color::White().WithAlpha(!everWatermelon || data.isFirstFruit ? 1.f : 0.f));
        }
    }

    m_IsMerge = false;
    MergeFruitEvent = nullptr;

    const float growIn = data.fruitCreateType == FruitCreateType::Born
                             ? config.FruitBornScalePlayTime
                             : config.FruitMergeScalePlayTime;
    // Growth starts from nothing. The tween belongs to the node, so OnHide can stop it by that
    // node before its callback touches a later show.
    node->SetLocalScale(fw::Vec2{0.f, 0.f});
    fw::Tween::Scale(node, m_InitScale, growIn)
        .SetEase(fw::Ease::OutBack, kGrowInOvershoot)
        .OnComplete([this] {
            m_IsCompleteScale = true;
            // From here on the fruit may follow the finger or start a postponed merge, so its
            // frame updates are worked out again.
            RefreshFrameUpdates();
            if (m_Sprite != nullptr) {
                m_Sprite->SetColor(fw::Color::White());
            }
        });

    BoardRegistry::Event().Subscribe(FruitEventArgs::EventId(), this, &FruitEntity::OnFruitEvent);
    m_Subscribed = true;
    RefreshFrameUpdates();
}

// Updates run only for a fully grown fruit that waits to drop or holds a postponed merge; a
// resting pile costs no per-frame calls. Call this after changing any of those inputs, or the
// fruit may stop following the finger or never start its merge.
void FruitEntity::RefreshFrameUpdates() {
    SetFrameUpdates(m_FruitEntityData != nullptr && m_IsCompleteScale &&
                    (IsWaitingToDrop() || MergeFruitEvent != nullptr));
}

// A Born fruit is a trigger without gravity on the Default layer, so it hangs and pushes nothing.
// Any other type is solid, falls at once and is already on Ground, so Landing will neither play a
// sound nor fire an event for it.
void FruitEntity::ApplyCreateType(FruitCreateType type) {
    const bool born = type == FruitCreateType::Born;
    SetPhysicsLayer(born ? BoardLayers::Default : BoardLayers::Ground,
                    born ? BoardLayers::Default : BoardLayers::HummerSelect);
    if (m_Rigidbody != nullptr) {
        // A pooled instance keeps its last motion; every show starts at rest.
        m_Rigidbody->SetVelocity({0.f, 0.f});
        m_Rigidbody->SetAngularVelocity(0.f);
        m_Rigidbody->SetGravityScale(born ? 0.f : 1.f);
    }
    if (m_MainCollider != nullptr) {
        m_MainCollider->SetTrigger(born);
    }
}

void FruitEntity::SetPhysicsLayer(std::string_view bodyLayer, std::string_view hammerLayer) {
    // A layer name that is not found gives a negative index, which is raised to layer 0. The layer
    // is set before RefreshFilter so that the collider's filter is worked out from the new one.
    GetNode()->SetLayer(std::max(0, BoardLayers::IndexOf(bodyLayer)));
    if (m_MainCollider != nullptr) {
        m_MainCollider->RefreshFilter();
    }
    if (m_HammerTarget != nullptr) {
        m_HammerTarget->SetLayer(std::max(0, BoardLayers::IndexOf(hammerLayer)));
        if (auto* target = m_HammerTarget->GetComponent<fw::Collider2D>()) {
            target->RefreshFilter();
        }
    }
}

// Runs for each fruit created as a merge, including one made by GrowThisFruit. The service's own
// best value is kept even before the records load, while the stored history needs the loaded
// player.
void FruitEntity::ScoreAndRecords(std::int32_t value) {
    PlayerService& service = PlayerService::Instance();
    PlayerService* player = ReadyPlayer();
    switch (service.CurrentMergeMode()) {
        case MergeMode::MergeWatermelon:
            BoardRegistry::Fire<AddScoreEventArgs>(this, value);
            if (service.MaxFruitID() < value) {
                service.SetMaxFruitID(value);
            }
            if (player != nullptr && player->UserData().historyMergeMaxFruit < value) {
                player->SetHistoryMaxFruit(value);
            }
            break;
        case MergeMode::MergeSesame: {
            // Sesame ids are brought down to small scores, so 105 scores 5. The rank counts the
            // other way: 105 has rank 6 and 111 has rank 0, which is why a lower rank is the
            // better record.
            BoardRegistry::Fire<AddScoreEventArgs>(this, value - 100);
            const std::int32_t rank = kLastSesameId - value;
            if (rank < service.MinFruitID()) {
                service.SetMinFruitID(rank);
            }
            if (player != nullptr && rank < player->UserData().historyMergeMinFruit) {
                player->SetHistoryMinFruit(rank);
            }
            break;
        }
    }
    const GMFruitInfo* row = FruitRow(value);
    const std::int32_t rowId = row != nullptr ? row->Id() : value;
    if (rowId == kHalfWatermelonId && player != nullptr) {
        player->SetHasMergeHalfWatermelon();
    }
    if (rowId == kWatermelonId) {
        // This bonus comes on top of the score already fired for the value, so a watermelon fires
        // 11 first and then the configured bonus.
        BoardRegistry::Fire<AddScoreEventArgs>(this, BoardRegistry::Config().MergeWatermelonScore);
        if (player != nullptr) {
            player->AddMergeWatermelonTimes();
        }
        if (const auto& open = BoardHooks::Get().openMergeWatermelonComment) {
            open();
        }
    }
}

// Grants a combo achievement half a second after the merge, and only if the player does not have
// it yet. A fruit hidden within that time cancels its timer, so when a chain quickly goes from 5
// to 6, the new fruit's check for 6 takes over.
void FruitEntity::CheckComboAchieve(std::int32_t combo) {
    if (combo < kComboAchieveMin || combo > kComboAchieveMax) {
        return;
    }
    PlayerService* player = ReadyPlayer();
    if (player == nullptr) {
        return;
    }
    const GMUserData& user = player->UserData();
    const bool had = combo == 5   ? user.hasComboFive
                     : combo == 6 ? user.hasComboSix
                     : combo == 7 ? user.hasComboSeven
                                  : user.hasComboEight;
    if (had) {
        return;
    }
    fw::TimerComponent& timer = BoardRegistry::Timer();
    // One fruit holds at most one pending timer, and an id of 0 means none.
    timer.Cancel(ComboAchieveTimer);
    Ref self(this);
    ComboAchieveTimer = timer.After(kComboAchieveDelay, [self, combo] {
        FruitEntity* fruit = self.Get();
        if (fruit == nullptr) {
            return;
        }
        fruit->ComboAchieveTimer = 0;
        PlayerService::Instance().ComboAchieve(combo);
        if (combo == kComboPhoto) {
            if (const auto& open = BoardHooks::Get().openComboPhoto) {
                open();
            }
        }
    });
}

void FruitEntity::OnHide(bool isShutdown, const std::any& userData) {
    if (ComboAchieveTimer != 0) {
        // Asks for the component through the pointer accessor, since it may already be gone when
        // the game shuts down.
        if (fw::TimerComponent* timer = GameEntryBase::Timer()) {
            timer->Cancel(ComboAchieveTimer);
        }
        ComboAchieveTimer = 0;
    }
    if (m_Subscribed) {
        if (fw::EventComponent* events = GameEntryBase::Event()) {
            events->Unsubscribe(FruitEventArgs::EventId(), this, &FruitEntity::OnFruitEvent);
        }
        m_Subscribed = false;
    }
    // The pooled node lives on: nothing started for this show may touch it later.
    fw::Tween::KillTarget(GetNode());
    MergeFruitEvent = nullptr;
    if (FruitEntity* partner = m_MergePartner.Get()) {
        // The partner is still marked as merging and perhaps sliding towards a fruit that is
        // leaving. Freeing it lets it merge with another one.
        partner->ReleaseFromMerge();
    }
    m_MergePartner = {};
    borderFruit.clear();
    RefreshFrameUpdates();
    Entity::OnHide(isShutdown, userData);
}

// Undoes an unfinished merge: clears the mark, drops a postponed slide, stops the motion and makes
// the body solid again. It clears its own partner link but never calls the partner, so two linked
// fruits cannot release each other in a loop.
void FruitEntity::ReleaseFromMerge() {
    m_IsMerge = false;
    m_MergePartner = {};
    MergeFruitEvent = nullptr;
    fw::Tween::KillTarget(GetNode());
    if (!m_IsCompleteScale) {
        // The grow-in was killed with the slide; finish it at once.
        GetNode()->SetLocalScale(m_InitScale);
        m_IsCompleteScale = true;
        if (m_Sprite != nullptr) {
            m_Sprite->SetColor(fw::Color::White());
        }
    }
    // A fruit still waiting to drop has to stay a trigger; only one that is already in play
    // becomes solid.
    if (m_MainCollider != nullptr && !IsWaitingToDrop()) {
        m_MainCollider->SetTrigger(false);
    }
    RefreshFrameUpdates();
}

void FruitEntity::OnUpdate(const fw::FrameTime& time) {
    Entity::OnUpdate(time);
    if (m_FruitEntityData == nullptr) {
        return;
    }
    if (IsWaitingToDrop() && m_IsCompleteScale) {
        FollowFinger();
    }
    if (m_IsCompleteScale && MergeFruitEvent) {
        // The action is moved to a local first because StartMergeMove may release this fruit,
        // which clears MergeFruitEvent while the action is running. The member is then set to null
        // by hand, as a moved-from std::function has no guaranteed state.
        auto move = std::move(MergeFruitEvent);
        MergeFruitEvent = nullptr;
        RefreshFrameUpdates();
        move();
    }
}

void FruitEntity::HangBelowCeiling() {
    fw::DataNodeComponent& dataNode = BoardRegistry::DataNode();
    if (!dataNode.Has(DataNodeKey::FruitBornCeiling)) {
        return;
    }
    // The ceiling limits the fruit's top edge, so its centre goes one radius lower: with a ceiling
    // at 4 and a radius of 0.5, the centre is at most 3.5. A fruit that is already lower is left
    // alone.
    const float top = dataNode.GetFloat(DataNodeKey::FruitBornCeiling) - FullRadius();
    const fw::Vec3 p = GetNode()->WorldPosition();
    if (p.y > top) {
        GetNode()->SetWorldPosition({p.x, top, p.z});
    }
}

void FruitEntity::FollowFinger() {
    const fw::Vec3 mouse = BoardRegistry::DataNode().GetVector3(DataNodeKey::MousePos);
    fw::Camera* camera = GameEntryBase::MainCamera();
    // A stored position of exactly zero is read as no touch, and the fruit stays where it is.
    if (mouse == fw::Vec3{} || camera == nullptr) {
        return;
    }
    float x = camera->ScreenToWorld(mouse.XY()).x;
    // Keep the fruit between the container's walls: one dropped outside would fall for ever.
    fw::DataNodeComponent& dataNode = BoardRegistry::DataNode();
    if (dataNode.Has(DataNodeKey::FruitMoveRange)) {
        const fw::Vec3 range = dataNode.GetVector3(DataNodeKey::FruitMoveRange);
        const float r = FullRadius();
        const float lo = range.x + r;
        const float hi = range.y - r;
        // The range holds the left wall in x and the right wall in y. Walls at -3 and 3 with a
        // radius of 0.5 allow centres from -2.5 to 2.5. A fruit wider than the gap goes to the
        // middle, because std::clamp needs its low bound not to exceed the high one.
        x = lo <= hi ? std::clamp(x, lo, hi) : 0.5f * (range.x + range.y);
    }
    const fw::Vec3 p = GetNode()->WorldPosition();
    GetNode()->SetWorldPosition({x, p.y, 0.f});
}

// Every shown fruit hears the Drop event, and the tests leave only a fully grown one that is still
// waiting. They also rule out the CompleteDrop event that this method fires itself.
void FruitEntity::OnFruitEvent(fw::EventSender, const FruitEventArgs& e) {
    if (e.fruitEvent != FruitEvent::Drop || !Available()) {
        return;
    }
    if (!BoardRegistry::DataNode().GetBool(DataNodeKey::CanMove) || !m_IsCompleteScale) {
        return;
    }
    if (!IsWaitingToDrop()) {
        return;
    }
    // The small random shift and spin make two drops from the same finger position fall a little
    // differently.
    const float offset = fw::Random::Range(-kReleaseOffset, kReleaseOffset);
    const float spin = fw::Random::Range(-kReleaseSpin, kReleaseSpin);
    const fw::Vec3 p = GetNode()->WorldPosition();
    GetNode()->SetWorldPosition({p.x + offset, p.y, p.z});
    // No null test is needed here, because IsWaitingToDrop is true only when there is a body.
    m_Rigidbody->SetVelocity({0.f, BoardRegistry::Config().DropSpeed});
    m_Rigidbody->SetAngularVelocity(spin);
    // This ends the waiting state, so the frame updates are refreshed after it and the fruit stops
    // following the finger.
    m_Rigidbody->SetGravityScale(1.f);
    RefreshFrameUpdates();
    if (m_MainCollider != nullptr) {
        m_MainCollider->SetTrigger(false);
    }
    // Fired last, when the fruit is already solid and falling.
    BoardRegistry::Fire<FruitEventArgs>(this, FruitEvent::CompleteDrop);
}

// A fruit lands once, when it first touches something on the Ground layer, which includes fruits
// that landed earlier. Touching a fruit that is still falling does not count. The change to Ground
// also turns the hammer target on for this fruit.
void FruitEntity::Landing(const fw::Collision2D& collision) {
    if (collision.node == nullptr) {
        return;
    }
    // Asked for every touching pair in every frame: the layer's index is looked up by name once.
    if (m_GroundLayer < 0) {
        m_GroundLayer = BoardLayers::IndexOf(BoardLayers::Ground);
    }
    const int ground = m_GroundLayer;
    if (ground < 0 || GetNode()->Layer() == ground || collision.node->Layer() != ground) {
        return;
    }
    SetPhysicsLayer(BoardLayers::Ground, BoardLayers::HummerSelect);
    BoardSound::PlaySoundById(collision.node->Tag() == FruitTag ? BoardSound::LandOnFruit
                                                                : BoardSound::LandOnGround);
    BoardRegistry::Fire<FruitEventArgs>(this, FruitEvent::JudgeGrow);
}

void FruitEntity::OnCollisionEnter2D(const fw::Collision2D& collision) {
    if (m_FruitEntityData == nullptr || !Available()) {
        return;
    }
    // Landing comes before the merge, so a fruit that drops straight onto its own kind still gets
    // its landing sound and layer.
    Landing(collision);
    if (collision.node != nullptr && collision.node->Tag() == FruitTag) {
        if (FruitEntity* other = FromNode(collision.node)) {
            TryMerge(*other);
        }
    }
}

void FruitEntity::OnCollisionStay2D(const fw::Collision2D& collision) {
    // Sent for every touching pair in every step of an awake pile, so the checks that decide
    // nothing happens come first and cheapest.
    if (m_FruitEntityData == nullptr || !Available()) {
        return;
    }
    if (m_GroundLayer < 0 || GetNode()->Layer() != m_GroundLayer) {
        Landing(collision);  // a fruit on the ground has landed already
    }
    // A fruit on the ground stays there for the rest of its show, and kinds are fixed for a
    // show: once landed, a stay against anything but a fruit of its own kind can do nothing
    // more while the pair touches (the other fruit is in borderFruit from this stay on), so
    // such a pair's further stays are not needed.
    const bool landed = m_GroundLayer >= 0 && GetNode()->Layer() == m_GroundLayer;
    if (collision.node == nullptr || std::string_view(collision.node->Tag()) != FruitTag) {
        if (landed && collision.node != nullptr) {
            collision.StopStays();
        }
        return;
    }
    FruitEntity* other = FromNode(collision.node);
    if (other == nullptr || !other->Available()) {
        return;
    }
    if (other->m_Value == m_Value && !m_IsMerge && !other->m_IsMerge) {
        // Catches pairs that touched while one of them was not free, for example after a release
        // from a broken merge, since no new enter event comes while they stay in contact.
        TryMerge(*other);  // only two free fruits of one kind merge
    }
    const GMConfigComponent& config = BoardRegistry::Config();
    // Both limits are exclusive: with limits 3 and 9, kinds 4 to 8 keep a border list.
    // OnCollisionExit2D uses the same test, and the two must stay alike or entries would be left
    // behind.
    if (config.GrowMinLevel < m_Value && m_Value < config.GrowMaxLevel) {
        Ref ref(other);
        if (std::find(borderFruit.begin(), borderFruit.end(), ref) == borderFruit.end()) {
            // Stays repeat for the same neighbour, so it is added once and the judgement is redone
            // only when the list changes.
            borderFruit.push_back(ref);
            JudgeGrow();
        }
    }
    if (landed && other->m_Value != m_Value) {
        collision.StopStays();
    }
}

void FruitEntity::OnCollisionExit2D(const fw::Collision2D& collision) {
    if (m_FruitEntityData == nullptr || collision.node == nullptr ||
        collision.node->Tag() != FruitTag) {
        return;
    }
    const GMConfigComponent& config = BoardRegistry::Config();
    if (!(config.GrowMinLevel < m_Value && m_Value < config.GrowMaxLevel)) {
        return;
    }
    FruitEntity* other = FromNode(collision.node);
    const Ref ref(other);
    auto it = std::find(borderFruit.begin(), borderFruit.end(), ref);
    // A neighbour that never got into the list changes nothing, so the judgement is skipped.
    if (other != nullptr && it != borderFruit.end()) {
        borderFruit.erase(it);
        JudgeGrow();
    }
}

// Neighbours that no longer exist are dropped first, which lets the search below use each
// reference without a null test. A kind 4 fruit can grow while it touches a 5, but not while it is
// still waiting to drop.
void FruitEntity::JudgeGrow() {
    borderFruit.erase(std::remove_if(borderFruit.begin(), borderFruit.end(),
                                     [](const Ref& r) { return r.Get() == nullptr; }),
                      borderFruit.end());
    m_CanGrow = !IsWaitingToDrop() &&
                std::any_of(borderFruit.begin(), borderFruit.end(),
                            [this](const Ref& r) { return r.Get()->Value() == m_Value + 1; });
}

// Called by either fruit of a touching pair. Both are marked before anything else happens, so the
// other fruit's own callback for the same contact finds the marks and returns, and one pair gives
// one merge.
void FruitEntity::TryMerge(FruitEntity& other) {
    FruitEntity& a = *this;
    FruitEntity& b = other;
    if (&a == &b || !b.Available() || b.m_FruitEntityData == nullptr) {
        return;
    }
    if (a.m_Value != b.m_Value || a.m_IsMerge || b.m_IsMerge) {
        return;
    }
    a.m_IsMerge = true;
    b.m_IsMerge = true;
    if (IsLargestKind(a.m_Value)) {
        return;  // both stay marked: the last kind never merges
    }
    const fw::Vec3 pa = a.GetNode()->WorldPosition();
    const fw::Vec3 pb = b.GetNode()->WorldPosition();
    // The lower fruit stays and the upper one slides down to it; at equal height the left one
    // stays. With this fruit at y 1 and the other at y 2, the other moves.
    const bool aStays = pa.y < pb.y || (pa.y == pb.y && pa.x < pb.x);
    FruitEntity& stayer = aStays ? a : b;
    FruitEntity& mover = aStays ? b : a;
    // The target is fixed at the moment of contact, and a postponed slide uses it too.
    const fw::Vec3 target = stayer.GetNode()->WorldPosition();
    const Ref refA(&a);
    const Ref refB(&b);
    const Ref refMover(&mover);
    // Each fruit knows its partner from now on, so hiding either one during the wait or the slide
    // frees the other.
    a.m_MergePartner = refB;
    b.m_MergePartner = refA;
    if (a.m_IsCompleteScale && b.m_IsCompleteScale) {
        StartMergeMove(refA, refB, refMover, target);
    } else {
        // The slide is kept in the fruit that noticed the contact, and its OnUpdate runs it once
        // that fruit's own grow-in is over.
        a.MergeFruitEvent = [refA, refB, refMover, target] {
            StartMergeMove(refA, refB, refMover, target);
        };
        a.RefreshFrameUpdates();
    }
}

void FruitEntity::StartMergeMove(Ref a, Ref b, Ref mover, fw::Vec3 target) {
    FruitEntity* fa = a.Get();
    FruitEntity* fb = b.Get();
    FruitEntity* fm = mover.Get();
    // Either fruit may have been hidden since the contact. Whichever is left is released so that
    // it does not stay marked.
    if (fa == nullptr || fb == nullptr || fm == nullptr) {
        if (fa != nullptr) {
            fa->ReleaseFromMerge();
        }
        if (fb != nullptr) {
            fb->ReleaseFromMerge();
        }
        return;
    }
    if (fm->m_MainCollider != nullptr) {
        // The sliding fruit becomes a trigger so that it passes through its neighbours and can
        // reach the target.
        fm->m_MainCollider->SetTrigger(true);
    }
    fw::Tween::Move(fm->GetNode(), target, BoardRegistry::Config().FruitMergeOffsetTime)
        .SetEase(fw::Ease::InQuad)
        .OnComplete([a, b] {
            FruitEntity* ea = a.Get();
            FruitEntity* eb = b.Get();
            // Checked again because the slide takes time and one of the two may have been hidden
            // meanwhile.
            if (ea == nullptr || eb == nullptr) {
                if (ea != nullptr) {
                    ea->ReleaseFromMerge();
                }
                if (eb != nullptr) {
                    eb->ReleaseFromMerge();
                }
                return;
            }
            const std::int32_t value = ea->m_Value + 1;
            const fw::Vec3 position = eb->GetNode()->WorldPosition();
            // The longer chain goes on: combos 0 and 3 give 3 here, and MergeFruit makes the new
            // fruit's combo 4.
            const std::int32_t combo =
                std::max(ea->m_FruitEntityData->ComboNum, eb->m_FruitEntityData->ComboNum);
            const float diameter = 2.f * ea->FullRadius();
            // The links are cut before the two are hidden, or OnHide of the first would release
            // the second from a merge that has already been completed.
            ea->m_MergePartner = {};
            eb->m_MergePartner = {};
            MergeFruit(value, position, combo, diameter);
            fw::EntityComponent& entities = BoardRegistry::Entities();
            entities.HideEntity(eb->Id());
            entities.HideEntity(ea->Id());
        });
}

void FruitEntity::MergeFruit(std::int32_t value, fw::Vec3 position, std::int32_t combo,
                             float effectDiameter) {
    BoardSound::PlayMergeSound();
    EntityExtension::ShowFruitEntity(
        FruitEntityData::Make(value, FruitCreateType::Merge, combo + 1, false, position));
    // The effect belongs to the kind that disappears, one below the new value: making a 5 shows
    // effect 2004, the same id ShowMergeEffect picks for a 4.
    ShowEffect(value + kMergeEffectBase - 1, position, effectDiameter);
}

void FruitEntity::ShowMergeEffect(std::int32_t fruitId, fw::Vec3 position) const {
    ShowEffect(kMergeEffectBase + fruitId, position, 2.f * FullRadius());
}

// Takes the fruit away without a successor or a score. The position is read before the hide, while
// the node still belongs to this fruit.
void FruitEntity::RemoveThisFruit() {
    if (!Available()) {
        return;
    }
    const fw::Vec3 position = GetNode()->WorldPosition();
    BoardSound::PlayMergeSound();
    BoardRegistry::Entities().HideEntity(Id());
    ShowMergeEffect(m_Value, position);
}

// The replacement is made as Born, so it hangs without gravity at the same place, or just below
// the ceiling, and waits for a Drop event. Its combo starts at 0.
void FruitEntity::ChangeThisFruit(std::int32_t changeId) {
    if (!Available()) {
        return;
    }
    const fw::Vec3 position = GetNode()->WorldPosition();
    BoardRegistry::Entities().HideEntity(Id());
    EntityExtension::ShowFruitEntity(
        FruitEntityData::Make(changeId, FruitCreateType::Born, 0, false, position));
}

void FruitEntity::GrowThisFruit() {
    if (!Available()) {
        return;
    }
    const fw::Vec3 position = GetNode()->WorldPosition();
    // Copied before the hide, because the next show of a pooled instance overwrites m_Value and
    // the effect still needs the old kind.
    const std::int32_t value = m_Value;
    BoardSound::PlayMergeSound();
    BoardRegistry::Entities().HideEntity(Id());
    // Created as a merge, so the next kind scores and updates the records like a merged one, while
    // a combo of 0 keeps it from counting towards a combo achievement.
    EntityExtension::ShowFruitEntity(
        FruitEntityData::Make(value + 1, FruitCreateType::Merge, 0, false, position));
    ShowMergeEffect(value, position);
}

}  // namespace tavrik
