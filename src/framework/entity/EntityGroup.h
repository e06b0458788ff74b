#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "framework/scene/Node.h"

namespace fw {

class EntityLogic;

// How an entity group pools its hidden instances. Defaults suit a group of a few dozen entities.
struct EntityGroupDef {
    int instanceCapacity = 16;                 // hidden instances kept for reuse, all assets
    float instanceAutoReleaseInterval = 60.f;  // seconds (real) between sweeps of the pool
    float instanceExpireTime = 60.f;           // seconds (real) an unused instance is kept
};

// A named set of entities ("Level", "Player", "Effect") with its own node under the entity
// root and its own pool of hidden instances. Created by EntityComponent::AddEntityGroup; the
// entity component changes it, everyone else reads it.
class EntityGroup {
public:
    EntityGroup(std::string name, const EntityGroupDef& def, Node& root);
    ~EntityGroup();
    EntityGroup(const EntityGroup&) = delete;
    EntityGroup& operator=(const EntityGroup&) = delete;

    const std::string& Name() const { return m_Name; }
    const EntityGroupDef& Def() const { return m_Def; }
    // The group's node, parent of its entities' nodes; null once the scene is gone.
    Node* Root() const { return m_Root.Get(); }
    // Shown entities in the order they were shown.
    const std::vector<EntityLogic*>& Entities() const { return m_Entities; }
    std::size_t EntityCount() const { return m_Entities.size(); }
    bool HasEntity(int entityId) const;
    // Hidden instances waiting in the pool.
    std::size_t PooledCount() const { return m_Pool.size(); }
    // Instances built ahead of their first show (EntityComponent::PrepareEntities).
    std::size_t SpareCount() const { return m_Spares.size(); }
    std::size_t SpareCount(std::string_view entityAssetName) const;

private:
    friend class EntityComponent;
    struct Pooled {
        std::unique_ptr<Node> node;
        EntityLogic* logic = nullptr;
        double since = 0.0;  // real seconds when it entered the pool
    };

    struct Spare {
        std::string assetName;
        std::unique_ptr<Node> node;
    };

    std::string m_Name;
    EntityGroupDef m_Def;
    NodeRef m_Root;
    std::vector<EntityLogic*> m_Entities;
    std::vector<Pooled> m_Pool;  // oldest first
    std::vector<Spare> m_Spares;
    double m_LastSweep = 0.0;  // real seconds
};

}  // namespace fw
