#pragma once

#include <any>
#include <cstdint>
#include <functional>
#include <string>
#include <typeindex>
#include <vector>

#include "framework/app/FrameTime.h"
#include "framework/core/Vector.h"
#include "framework/scene/Node.h"

namespace fw {

class EntityComponent;
class EntityGroup;

// The behaviour of one entity (a level, a fruit, an effect): a component on the entity's root
// node that the entity component drives. An instance lives across many shows: hidden entities
// are pooled and reused, so OnInit runs once per instance and OnShow / OnHide on every show and
// hide. OnUpdate runs once per frame while the entity is shown, from the entity component's
// Logic-stage update (the scene's own per-frame Update is not used for entity logic).
class EntityLogic : public Component {
public:
    // Entities and forms are updated by their components, never by the scene's walk.
    static constexpr bool kSceneUpdate = false;

    // Where the entity is in its life.
    enum class Status {
        New,      // created, not shown yet
        Showing,  // inside OnShow
        Shown,    // shown and updated every frame
        Hiding,   // inside OnHide (children are being hidden)
        Hidden,   // hidden; the node goes back to the pool at the next recycle point
        Pooled,   // in its group's pool, off the scene tree
    };

    // The id it is shown under (positive: chosen by the game, negative: generated).
    int Id() const { return m_Id; }
    // The logical path of the template it was made from.
    const std::string& EntityAssetName() const { return m_AssetName; }
    EntityGroup* GetEntityGroup() const { return m_Group; }
    Status GetStatus() const { return m_Status; }
    // Shown (or being shown): the entity component knows it under Id().
    bool Available() const { return m_Status == Status::Showing || m_Status == Status::Shown; }
    // Visibility without hiding: the root node's active flag while shown.
    bool Visible() const;
    void SetVisible(bool visible);
    // Grows by one on every show of any entity; tells two shows of a pooled instance apart.
    std::int64_t ShowSerial() const { return m_ShowSerial; }
    // The entity this one is attached to, or null.
    EntityLogic* ParentEntity() const { return m_Parent; }
    const std::vector<EntityLogic*>& ChildEntities() const { return m_Children; }
    // The entity component that shows this entity; null once it is gone.
    EntityComponent* Owner() const { return m_Owner; }

protected:
    // Once per instance, before its first OnShow, with the user data of that show.
    virtual void OnInit(const std::any& /*userData*/) {}
    // Every show, after the node became active.
    virtual void OnShow(const std::any& /*userData*/) {}
    // Every hide, before the node becomes inactive; isShutdown when the component is going away.
    virtual void OnHide(bool /*isShutdown*/, const std::any& /*userData*/) {}
    // When the hidden instance enters the pool.
    virtual void OnRecycle() {}
    // Once per frame while shown (game time; deltaTime is 0 while the game is paused), unless
    // the logic said it has nothing to do per frame.
    virtual void OnUpdate(const FrameTime& /*time*/) {}
    // Whether OnUpdate is called (true at every show until set otherwise). A logic whose
    // OnUpdate would return at once in its present state (a fruit at rest in the pile) switches
    // it off, and on again as soon as that state changes: the flag is read at the entity's
    // turn in the frame's loop, so the calls that do something stay the same and in order.
    void SetFrameUpdates(bool on);
    // On the parent: child was attached under parentNode (this entity's root or a node below).
    virtual void OnAttached(EntityLogic& /*child*/, Node& /*parentNode*/,
                            const std::any& /*userData*/) {}
    // On the parent: child was detached.
    virtual void OnDetached(EntityLogic& /*child*/, const std::any& /*userData*/) {}
    // On the child: this entity was attached under parentNode of parent.
    virtual void OnAttachTo(EntityLogic& /*parent*/, Node& /*parentNode*/,
                            const std::any& /*userData*/) {}
    // On the child: this entity was detached from parent.
    virtual void OnDetachFrom(EntityLogic& /*parent*/, const std::any& /*userData*/) {}

private:
    friend class EntityComponent;
    void Update(const FrameTime&) final {}
    // The node died under the entity component (someone destroyed it): tell the component.
    void OnDetach() final;

    int m_Id = 0;
    std::string m_AssetName;
    EntityGroup* m_Group = nullptr;
    EntityComponent* m_Owner = nullptr;
    Status m_Status = Status::New;
    std::int64_t m_ShowSerial = 0;
    bool m_FrameUpdates = true;
    EntityLogic* m_Parent = nullptr;
    std::vector<EntityLogic*> m_Children;
    std::type_index m_Type = typeid(void);
    // The template root's transform and name, restored when a pooled instance is reused.
    std::string m_TemplateName;
    Vec3 m_TemplatePosition;
    float m_TemplateRotation = 0.f;  // degrees
    Vec2 m_TemplateScale{1.f, 1.f};
};

// Names a logic class for ShowEntity: its type (a pooled instance keeps its logic only when the
// type matches) and how to add one to a node.
struct EntityLogicType {
    std::type_index type = typeid(void);
    // Adds the logic component to the node and returns it.
    std::function<EntityLogic*(Node&)> create;

    template <typename T>
    static EntityLogicType Of() {
        static_assert(std::is_base_of_v<EntityLogic, T>, "T must derive from fw::EntityLogic");
        return {typeid(T), [](Node& node) -> EntityLogic* { return node.AddComponent<T>(); }};
    }
    explicit operator bool() const { return static_cast<bool>(create); }
};

}  // namespace fw
