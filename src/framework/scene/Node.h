#pragma once

#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <typeinfo>
#include <vector>

#include "framework/app/FrameTime.h"
#include "framework/core/Vector.h"

namespace fw {

class Node;
class Scene;

// Behaviour attached to a node: sprite renderers, cameras, bodies, entity logic, tweens' owners.
// A component lives exactly as long as its node. Update runs once per frame while the node is
// active in the hierarchy and the component is enabled.
class Component {
public:
    virtual ~Component() = default;
    Node* GetNode() const { return m_Node; }
    bool Enabled() const { return m_Enabled; }
    void SetEnabled(bool enabled);

    // Called once when added to a node.
    virtual void OnAttach() {}
    // Called once before the node (or the component) is destroyed.
    virtual void OnDetach() {}
    // Called when the node becomes active / inactive in the hierarchy.
    virtual void OnEnable() {}
    virtual void OnDisable() {}
    // Per-frame update (FrameStage::Logic), in tree order. Only components whose class
    // declares its own Update are visited for it (see Node::AddComponent).
    virtual void Update(const FrameTime&) {}

    // Whether T (or a base of T below Component) declares an Update: the scene walks only
    // towards components that do. An Update it cannot name (overloads, private) counts as one;
    // a class that seals Update as an empty final override says so with a public
    // `static constexpr bool kSceneUpdate = false;`.
    template <typename T>
    static constexpr bool DeclaresUpdate() {
        if constexpr (requires { T::kSceneUpdate; }) {
            return T::kSceneUpdate;
        } else if constexpr (requires { &T::Update; }) {
            return !std::is_same_v<decltype(&T::Update), void (Component::*)(const FrameTime&)>;
        } else {
            return true;
        }
    }
    // Whether T follows its node's world transform or layer from outside the scene (physics
    // bodies and colliders): a class says so with a public
    // `static constexpr bool kWatchesTransform = true;`. Changes of the nodes such components
    // sit on, and of their parents, also take Node::WatchedChangeClock().
    template <typename T>
    static constexpr bool WatchesTransform() {
        if constexpr (requires { T::kWatchesTransform; }) {
            return T::kWatchesTransform;
        } else {
            return false;
        }
    }

private:
    friend class Node;
    Node* m_Node = nullptr;
    bool m_Enabled = true;
    bool m_HasUpdate = false;
    bool m_WatchesTransform = false;
};

// Anything with a colour alpha that fades can be driven by (sprites, images, texts, groups).
class AlphaTarget {
public:
    virtual ~AlphaTarget() = default;
    virtual float GetAlpha() const = 0;      // 0..1
    virtual void SetAlpha(float alpha) = 0;  // 0..1
};

// A weak reference to a node that reads as null once the node is destroyed. Cheap to copy;
// use it wherever an object may die before its holder (a fruit that merged).
class NodeRef {
public:
    NodeRef() = default;
    explicit NodeRef(Node* node);
    Node* Get() const;
    explicit operator bool() const { return Get() != nullptr; }
    Node* operator->() const { return Get(); }
    bool operator==(const NodeRef& o) const { return m_Id == o.m_Id; }

private:
    std::uint64_t m_Id = 0;
    std::uint32_t m_Slot = 0;  // the node's place in the table of live nodes
};

// A node of the scene tree: a name, an active flag, a local 2D transform (position in world
// units with a z kept for ordering, rotation in degrees counter-clockwise, scale) and components.
// Children are owned. Destroy() is deferred to the end of the scene update so loops over the
// tree never see a node vanish under them.
class Node {
public:
    explicit Node(std::string name = "Node");
    ~Node();
    Node(const Node&) = delete;
    Node& operator=(const Node&) = delete;

    const std::string& Name() const { return m_Name; }
    void SetName(std::string name) { m_Name = std::move(name); }
    std::uint64_t Id() const { return m_Id; }
    // Slash-separated path from the root's child down to this node ("Builtin/UI/UICamera").
    std::string Path() const;
    // Free-form tag ("Fruit") and layer index (see the physics layers).
    const std::string& Tag() const { return m_Tag; }
    void SetTag(std::string tag) { m_Tag = std::move(tag); }
    int Layer() const { return m_Layer; }
    void SetLayer(int layer) {
        if (layer != m_Layer) {
            m_Layer = layer;
            Touch();
        }
    }

    // Activity: a node is active in the hierarchy when it and all its parents are active.
    bool ActiveSelf() const { return m_Active; }
    bool ActiveInHierarchy() const;
    void SetActive(bool active);

    // Tree.
    Node* Parent() const { return m_Parent; }
    const std::vector<std::unique_ptr<Node>>& Children() const { return m_Children; }
    std::size_t ChildCount() const { return m_Children.size(); }
    Node* Child(std::size_t i) const {
        return i < m_Children.size() ? m_Children[i].get() : nullptr;
    }
    Node* CreateChild(std::string name);
    Node* AddChild(std::unique_ptr<Node> child);
    // Moves this node under newParent; keepWorld keeps its world transform.
    void SetParent(Node* newParent, bool keepWorld = true);
    // Detaches and returns ownership (used by pools).
    std::unique_ptr<Node> Release();
    // Direct child by name, or a path "a/b/c" relative to this node. Null when missing.
    Node* Find(std::string_view path) const;
    int SiblingIndex() const;
    void SetSiblingIndex(int index);
    void SetAsLastSibling();
    Scene* GetScene() const;
    // Marks the node for destruction at the end of the frame's scene update.
    void Destroy();
    bool IsDestroyed() const { return m_Destroyed; }

    // Local transform. Writing the value a field already holds (bit for bit) is no change.
    Vec3 LocalPosition() const { return m_Position; }
    void SetLocalPosition(Vec3 p) {
        if (!SameBits(p, m_Position)) {
            m_Position = p;
            Touch();
        }
    }
    float LocalRotation() const { return m_Rotation; }  // degrees
    void SetLocalRotation(float degrees) {
        if (!SameBits(degrees, m_Rotation)) {
            m_Rotation = degrees;
            Touch();
        }
    }
    Vec2 LocalScale() const { return m_Scale; }
    void SetLocalScale(Vec2 s) {
        if (!SameBits(s, m_Scale)) {
            m_Scale = s;
            Touch();
        }
    }
    void SetLocalScale(float s) { SetLocalScale(Vec2{s, s}); }

    // Change stamps: every change of a node's local transform, layer or parent takes the next
    // value of one process-wide clock. A node whose stamp, and whose parents' stamps, are not
    // above a clock value read earlier has the same world transform and layer as then (the
    // physics world syncs only the bodies whose nodes changed so).
    std::uint64_t ChangeStamp() const { return m_ChangeStamp; }
    // The newest stamp of this node and its parents: whatever its world transform depends on.
    std::uint64_t ChainChangeStamp() const {
        std::uint64_t newest = 0;
        for (const Node* n = this; n != nullptr; n = n->m_Parent) {
            newest = newest > n->m_ChangeStamp ? newest : n->m_ChangeStamp;
        }
        return newest;
    }
    static std::uint64_t ChangeClock() { return s_ChangeClock; }
    // The newest stamp taken by a node that holds a transform-watching component (see
    // Component::WatchesTransform) on itself or below it: while it stays, none of those
    // components' nodes changed its world transform or layer, whatever else in the scene did.
    static std::uint64_t WatchedChangeClock() { return s_WatchedClock; }

    // World transform (composed through the parents).
    Vec3 WorldPosition() const;
    void SetWorldPosition(Vec3 p);
    float WorldRotation() const;  // degrees
    void SetWorldRotation(float degrees);
    Vec2 WorldScale() const;
    Vec2 LocalToWorld(Vec2 local) const;
    Vec2 WorldToLocal(Vec2 world) const;

    // Components.
    template <typename T, typename... Args>
    T* AddComponent(Args&&... args) {
        auto c = std::make_unique<T>(std::forward<Args>(args)...);
        T* raw = c.get();
        AttachComponent(std::move(c), typeid(T), Component::DeclaresUpdate<T>(),
                        Component::WatchesTransform<T>());
        return raw;
    }
    // The first component that is a T. The last type found is remembered until the component
    // list changes: contact callbacks ask a fruit's node for its fruit every frame.
    template <typename T>
    T* GetComponent() const {
        if (m_LookupType == &typeid(T)) {
            return static_cast<T*>(m_LookupResult);
        }
        for (const auto& c : m_Components) {
            if (auto* t = dynamic_cast<T*>(c.get())) {
                m_LookupType = &typeid(T);
                m_LookupResult = static_cast<void*>(t);
                return t;
            }
        }
        return nullptr;
    }
    template <typename T>
    T* GetComponentInChildren(bool includeInactive = false) const {
        if (auto* t = GetComponent<T>()) {
            return t;
        }
        for (const auto& child : m_Children) {
            if (!includeInactive && !child->ActiveSelf()) {
                continue;
            }
            if (auto* t = child->GetComponentInChildren<T>(includeInactive)) {
                return t;
            }
        }
        return nullptr;
    }
    template <typename T>
    void GetComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const {
        for (const auto& c : m_Components) {
            if (auto* t = dynamic_cast<T*>(c.get())) {
                out.push_back(t);
            }
        }
        for (const auto& child : m_Children) {
            if (includeInactive || child->ActiveSelf()) {
                child->GetComponentsInChildren<T>(out, includeInactive);
            }
        }
    }
    const std::vector<std::unique_ptr<Component>>& Components() const { return m_Components; }
    void RemoveComponent(Component* c);

    // Visits this node and its descendants depth-first (parents before children).
    void Visit(const std::function<void(Node&)>& fn, bool includeInactive = false);

private:
    friend class Scene;
    friend class NodeRef;
    void AttachComponent(std::unique_ptr<Component> c, std::type_index type, bool hasUpdate,
                         bool watchesTransform);
    void NotifyActive(bool activeNow);
    void UpdateTree(const FrameTime& t);
    void Touch() {
        m_ChangeStamp = ++s_ChangeClock;
        if (m_WatchersBelow != 0) {
            s_WatchedClock = m_ChangeStamp;
        }
    }
    template <typename V>
    static bool SameBits(const V& a, const V& b) {
        static_assert(std::is_trivially_copyable_v<V>);
        return std::memcmp(&a, &b, sizeof(V)) == 0;
    }
    // Adds the deltas to the updater and watcher counts of this node and its parents.
    void CountBelow(std::int64_t updaters, std::int64_t watchers);
    // Adds a detached subtree's counts to this node's chain (negative: takes them away).
    void CountSubtree(const Node& subtree, std::int64_t sign) {
        if (subtree.m_UpdatersBelow != 0 || subtree.m_WatchersBelow != 0) {
            CountBelow(sign * subtree.m_UpdatersBelow, sign * subtree.m_WatchersBelow);
        }
    }

    std::string m_Name;
    std::string m_Tag;
    int m_Layer = 0;
    std::uint64_t m_Id = 0;
    std::uint32_t m_Slot = 0;  // see NodeRef
    bool m_Active = true;
    bool m_Destroyed = false;
    Node* m_Parent = nullptr;
    Scene* m_Scene = nullptr;  // set on roots owned by a scene
    std::vector<std::unique_ptr<Node>> m_Children;
    std::vector<std::unique_ptr<Component>> m_Components;
    // GetComponent's memory: the type last asked for and found, and the T* it found (as void*
    // so cross-casts come back unchanged). Cleared whenever m_Components changes.
    mutable const std::type_info* m_LookupType = nullptr;
    mutable void* m_LookupResult = nullptr;
    Vec3 m_Position;
    float m_Rotation = 0.f;
    Vec2 m_Scale{1.f, 1.f};
    std::uint64_t m_ChangeStamp = 0;
    // Components with an Update on this node and below it: the scene's walk skips subtrees
    // without any.
    std::int64_t m_UpdatersBelow = 0;
    // Transform-watching components on this node and below it.
    std::int64_t m_WatchersBelow = 0;
    static inline std::uint64_t s_ChangeClock = 0;
    static inline std::uint64_t s_WatchedClock = 0;
};

// Owns the root node, runs component updates each frame and applies deferred destruction.
class Scene {
public:
    Scene();
    ~Scene();
    Node& Root() { return *m_Root; }
    // Node by path from the root ("Builtin/UI/UICamera").
    Node* Find(std::string_view path) const { return m_Root->Find(path); }
    // Runs Update on every enabled component of every active node, then destroys what was
    // marked during the frame.
    void Update(const FrameTime& t);
    void FlushDestroyed();

private:
    friend class Node;
    std::unique_ptr<Node> m_Root;
    bool m_PendingDestroy = false;
};

}  // namespace fw
