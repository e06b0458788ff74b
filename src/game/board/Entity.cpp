/*
 * Applies an entity's show data to its scene node. OnInit looks the animation up once per
 * instance, while OnShow replaces the data and the placement on every show.
 */
#include "game/board/Entity.h"

#include <string>

#include "framework/log/Log.h"
#include "framework/render/Animation.h"
#include "framework/scene/Node.h"

namespace tavrik {

void Entity::OnInit(const std::any& userData) {
    fw::EntityLogic::OnInit(userData);
    m_Animation = GetNode()->GetComponent<fw::Animation>();
}

void Entity::OnShow(const std::any& userData) {
    fw::EntityLogic::OnShow(userData);
    // The pointer form of any_cast yields null on a mismatch, and it matches the exact type only:
    // a shared_ptr to a derived type fails.
    const auto* data = std::any_cast<std::shared_ptr<EntityData>>(&userData);
    if (data == nullptr || *data == nullptr) {
        // Drops the data of an earlier show of this instance.
        m_EntityData.reset();
        fw::Log::Error("Entity data is invalid.");
        return;
    }
    m_EntityData = *data;
    fw::Node* node = GetNode();
    node->SetName("[Entity " + std::to_string(m_EntityData->Id()) + "]");
    node->SetLocalPosition(m_EntityData->Position());
    node->SetLocalRotation(m_EntityData->Rotation());
}

}  // namespace tavrik
