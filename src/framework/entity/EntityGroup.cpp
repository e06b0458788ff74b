/*
 * Creates the group's node under the given root and answers membership and spare counts by
 * scanning the group's own lists.
 */
#include "framework/entity/EntityGroup.h"

#include <algorithm>

#include "framework/entity/EntityLogic.h"

namespace fw {

// The node takes its name from m_Name, since name is already moved from; m_Name must stay declared
// before m_Root.
EntityGroup::EntityGroup(std::string name, const EntityGroupDef& def, Node& root)
    : m_Name(std::move(name)), m_Def(def), m_Root(root.CreateChild(m_Name)) {}

EntityGroup::~EntityGroup() = default;

bool EntityGroup::HasEntity(int entityId) const {
    return std::any_of(m_Entities.begin(), m_Entities.end(),
                       [entityId](const EntityLogic* e) { return e->Id() == entityId; });
}

std::size_t EntityGroup::SpareCount(std::string_view entityAssetName) const {
    return static_cast<std::size_t>(
        std::count_if(m_Spares.begin(), m_Spares.end(),
                      [&](const Spare& s) { return s.assetName == entityAssetName; }));
}

}  // namespace fw
