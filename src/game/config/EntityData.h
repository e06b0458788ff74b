#pragma once

#include <cstdint>

#include "framework/core/Vector.h"
#include "framework/scene/Node.h"

namespace tavrik {

// Ids of game entities the game does not choose itself. Chosen ids are positive; generated ones
// count down from -2 (-1 is PlayerEntityID), so the two never collide. The show/hide half of the
// entity extension lives with the entity component.
class EntityExtensionBase {
public:
    // The id reserved for the player's entity.
    static constexpr std::int32_t PlayerEntityID = -1;

    // The next generated id: -2, -3, -4, ... Throws std::overflow_error once the int32 range is
    // used up rather than wrap into the positive ids.
    static std::int32_t GenerateSerialId();
    // Starts the generated ids over at -2 (tests).
    static void ResetSerialId();

private:
    static inline std::int32_t s_SerialId = -1;  // the last id handed out
};

// The spawn record an entity is shown with: its id, its "EntityInfo" row, where it appears and
// under which parent. Rotation is the angle about the z axis in degrees counter-clockwise, as the
// scene's nodes hold it (0 = identity), since the board is 2D. The parent node is held weakly:
// once that node is destroyed ParentTransform() is null, so a record that outlives its parent
// never hands out a dangling node.
class EntityData {
public:
    // An entity with a chosen id.
    EntityData(std::int32_t entityId, std::int32_t typeId);
    // An entity with a generated id (EntityExtensionBase::GenerateSerialId).
    explicit EntityData(std::int32_t typeId);
    virtual ~EntityData() = default;
    EntityData(const EntityData&) = default;
    EntityData& operator=(const EntityData&) = default;

    // Unique among shown entities.
    std::int32_t Id() const { return m_Id; }
    // The "EntityInfo" row id.
    std::int32_t TypeId() const { return m_TypeId; }
    // Free for the entity's own use (a fruit's kind, for example); 0 until set.
    std::int32_t InfoId() const { return m_InfoId; }
    void SetInfoId(std::int32_t infoId) { m_InfoId = infoId; }
    // Local position, world units; zero until set.
    const fw::Vec3& Position() const { return m_Position; }
    void SetPosition(const fw::Vec3& position) { m_Position = position; }
    // Local rotation about z, degrees counter-clockwise; 0 until set.
    float Rotation() const { return m_Rotation; }
    void SetRotation(float degrees) { m_Rotation = degrees; }
    // The node to show the entity under, or null (none set, or destroyed since).
    fw::Node* ParentTransform() const { return m_ParentTransform.Get(); }
    void SetParentTransform(fw::Node* parent) { m_ParentTransform = fw::NodeRef(parent); }
    // The entity this one is attached to; 0 = none.
    std::int32_t ParentEntityId() const { return m_ParentEntityId; }
    void SetParentEntityId(std::int32_t parentEntityId) { m_ParentEntityId = parentEntityId; }

private:
    std::int32_t m_Id;
    std::int32_t m_TypeId;
    std::int32_t m_InfoId = 0;
    fw::Vec3 m_Position;
    float m_Rotation = 0.0f;
    fw::NodeRef m_ParentTransform;
    std::int32_t m_ParentEntityId = 0;
};

// An EntityData whose id is always generated.
class EntityDataAutoId : public EntityData {
public:
    explicit EntityDataAutoId(std::int32_t typeId) : EntityData(typeId) {}
};

}  // namespace tavrik
