#pragma once

#include <any>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <typeinfo>
#include <unordered_map>
#include <vector>

#include <nlohmann/json.hpp>

#include "framework/app/FrameTime.h"
#include "framework/core/ComponentFactory.h"
#include "framework/entity/EntityGroup.h"
#include "framework/entity/EntityLogic.h"

namespace fw {

class App;
class Node;

// Shows and hides entities (level, fruits, effects) by id. An entity is a node tree built from
// a template file (a JSON node description, see ComponentFactory::BuildNode) plus one
// EntityLogic on its root, placed under its group's node.
//
// When things happen, within a frame:
// - ShowEntity only records the request; the entity is loaded, initialised and shown at the
//   start of this component's Logic-stage update of a later frame (never the frame of the
//   request), in order of priority (higher first) and then of request. A show requested while
//   that happens (say from an OnShow) completes in the frame after. ShowEntitySuccessEventArgs or
//   ShowEntityFailureEventArgs is then fired (queued, delivered at the next Events stage).
// - HideEntity takes effect at once: OnHide runs, the node becomes inactive, the id is free for
//   a new show, and HideEntityCompleteEventArgs is fired (queued). The node leaves the scene
//   tree for its group's pool only at the next recycle point (the start and the end of this
//   component's Logic update), so a hide never removes a node from a list being walked.
// - OnUpdate runs for every shown entity, group by group in the order the groups were added and
//   in show order within a group, over a snapshot: an entity hidden meanwhile is skipped, one
//   shown meanwhile starts next frame.
// - Hiding an entity that is still loading cancels the load; no event follows.
//
// Template files are logical asset paths resolved through the resolver given at construction
// and parsed once (cached by resolved path). Attach and detach move nodes at once (keeping their
// world transform), since callers read positions right after.
//
// Destroy this component before the App and the scene root it was given.
class EntityComponent {
public:
    using Resolver = std::function<std::filesystem::path(std::string_view)>;

    // Adds one group node per entity group under root and registers the Logic-stage update.
    // context is handed to component factories; its app and resolve default to app and resolver.
    EntityComponent(App& app, Node& root, Resolver resolver, FactoryContext context = {});
    ~EntityComponent();
    EntityComponent(const EntityComponent&) = delete;
    EntityComponent& operator=(const EntityComponent&) = delete;

    // Groups. AddEntityGroup returns false (and changes nothing) when the name exists.
    bool AddEntityGroup(const std::string& name, const EntityGroupDef& def = {});
    bool HasEntityGroup(std::string_view name) const;
    EntityGroup* GetEntityGroup(std::string_view name) const;
    std::vector<EntityGroup*> GetAllEntityGroups() const;
    std::size_t EntityGroupCount() const { return m_Groups.size(); }

    // Requests an entity (see the class comment for when it appears). Throws std::invalid_argument
    // when entityId is 0, already shown or loading, the logic type or asset name is empty, or
    // the group does not exist.
    void ShowEntity(int entityId, const EntityLogicType& logicType,
                    std::string_view entityAssetName, std::string_view entityGroupName,
                    int priority = 0, std::any userData = {});
    template <typename T>
    void ShowEntity(int entityId, std::string_view entityAssetName,
                    std::string_view entityGroupName, int priority = 0, std::any userData = {}) {
        ShowEntity(entityId, EntityLogicType::Of<T>(), entityAssetName, entityGroupName, priority,
                   std::move(userData));
    }

    // Builds instances of an asset ahead of time (inactive, off the scene tree, no logic yet)
    // until the group holds count of them unused. A show of the asset that finds no hidden
    // instance in the pool takes one of these instead of building it from its template in that
    // frame; it is then initialised and shown exactly like a new instance. They neither expire
    // nor count against the pool's capacity. Returns how many were built; a template that
    // cannot be built is logged as a warning and stops the building. Throws
    // std::invalid_argument when the group does not exist.
    int PrepareEntities(std::string_view entityAssetName, std::string_view entityGroupName,
                        int count);

    // Hides a shown entity (its attached children first) or cancels a load. Throws
    // std::invalid_argument when the id is neither shown nor loading.
    void HideEntity(int entityId, std::any userData = {});
    void HideEntity(EntityLogic& entity, std::any userData = {});
    void HideAllLoadedEntities(std::any userData = {});
    void HideAllLoadingEntities();

    // Shown (or being shown) entities.
    bool HasEntity(int entityId) const;
    EntityLogic* GetEntity(int entityId) const;
    // The entity as a T, or null when it is not one. An entity whose logic is exactly a T (the
    // usual question: a fruit asked for as a fruit) needs no dynamic_cast.
    template <typename T>
    T* GetEntity(int entityId) const {
        EntityLogic* e = GetEntity(entityId);
        if (!e) {
            return nullptr;
        }
        if (typeid(*e) == typeid(T)) {
            return static_cast<T*>(e);
        }
        return dynamic_cast<T*>(e);
    }
    bool IsLoadingEntity(int entityId) const;
    std::vector<EntityLogic*> GetEntities(std::string_view entityAssetName) const;
    std::vector<EntityLogic*> GetAllLoadedEntities() const;
    std::vector<int> GetAllLoadingEntityIds() const;
    std::size_t EntityCount() const { return m_Loaded.size(); }

    // Moves the child's node under the parent's node (or the node at parentTransformPath below
    // it; a path that is not there logs a warning and uses the parent's root), keeping its world
    // transform. A child attached elsewhere is detached first. Throws std::invalid_argument when
    // either entity is not shown, the two are the same, or the parent is below the child.
    void AttachEntity(int childEntityId, int parentEntityId,
                      std::string_view parentTransformPath = {}, std::any userData = {});
    // Moves the child back under its group's node. Nothing when it is not attached; throws
    // std::invalid_argument when it is not shown.
    void DetachEntity(int childEntityId, std::any userData = {});
    void DetachChildEntities(int parentEntityId, std::any userData = {});
    EntityLogic* GetParentEntity(int childEntityId) const;
    std::vector<EntityLogic*> GetChildEntities(int parentEntityId) const;

private:
    friend class EntityLogic;
    struct PendingShow {
        int entityId = 0;
        EntityLogicType logicType;
        std::string assetName;
        EntityGroup* group = nullptr;
        int priority = 0;
        std::any userData;
        std::int64_t requestFrame = 0;
        double requestTime = 0.0;  // real seconds
        std::uint64_t sequence = 0;
    };

    struct UpdateEntry {
        EntityLogic* logic;
        int id;
        std::int64_t serial;
    };

    void Update(const FrameTime& t);
    void CompleteLoads(const FrameTime& t);
    void CompleteLoad(PendingShow request, const FrameTime& t);
    void UpdateEntities(const FrameTime& t);
    // A logic of this component switched its frame updates (EntityLogic::SetFrameUpdates).
    void FrameUpdatesSwitched(bool on);
    void FlushRecycle(double now);
    void SweepPools(double now);
    void Fail(const PendingShow& request, const std::string& message);
    // A new, inactive instance of the asset's template, or null with error set.
    std::unique_ptr<Node> BuildFromTemplate(const std::string& assetName, std::string& error);
    // An instance PrepareEntities built for the asset, or null.
    static std::unique_ptr<Node> TakeSpare(EntityGroup& group, const std::string& assetName);
    // Parsed template of an asset, or null with error set.
    std::shared_ptr<const nlohmann::json> LoadTemplate(const std::string& assetName,
                                                       std::filesystem::path& path,
                                                       std::string& error);
    void InternalHide(EntityLogic& entity, const std::any& userData);
    // Breaks the link to the parent; moveNode puts the node back under the group's node.
    void Unlink(EntityLogic& child, const std::any& userData, bool moveNode);
    void DestroyPooled(EntityGroup::Pooled& pooled);
    void OnLogicDestroyed(EntityLogic& entity);
    EntityLogic& Require(int entityId, const char* role) const;

    App& m_App;
    NodeRef m_Root;
    Resolver m_Resolver;
    FactoryContext m_Context;
    int m_Stage = 0;
    bool m_ShuttingDown = false;
    std::vector<std::unique_ptr<EntityGroup>> m_Groups;
    std::unordered_map<int, EntityLogic*> m_Loaded;
    std::vector<PendingShow> m_Loading;   // in request order
    std::vector<EntityLogic*> m_Recycle;  // hidden, still on the scene tree
    std::map<std::string, std::shared_ptr<const nlohmann::json>> m_Templates;
    std::uint64_t m_NextSequence = 1;
    std::int64_t m_NextShowSerial = 1;
    // Grows whenever a shown entity is hidden or a logic destroyed: the update loop checks its
    // snapshot against m_Loaded only once this moved.
    std::uint64_t m_Forgotten = 0;
    std::vector<UpdateEntry> m_UpdateSnapshot;
    // Grows whenever an entity joins or leaves a group's list: the update loop's snapshot (the
    // shown entities in order, with their ids and show serials) is taken again only then.
    std::uint64_t m_MembersVersion = 0;
    std::uint64_t m_SnapshotVersion = ~0ull;  // m_MembersVersion m_UpdateSnapshot was taken at
    // Indices into m_UpdateSnapshot of the entities whose updates were on when it was listed,
    // at m_SwitchVersion m_UpdatingVersion. m_SwitchVersion grows whenever a logic switches its
    // updates, m_SwitchedOn whenever it switches them on.
    std::vector<std::uint32_t> m_Updating;
    std::uint64_t m_UpdatingVersion = ~0ull;
    std::uint64_t m_SwitchVersion = 0;
    std::uint64_t m_SwitchedOn = 0;
};

}  // namespace fw
