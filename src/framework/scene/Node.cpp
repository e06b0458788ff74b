/*
 * Implements a tree of named nodes with 2D transforms, components and delayed destruction. A
 * parent owns its children, while m_Parent points back without owning. Changes to the tree keep
 * two derived things in step: enable and disable hooks follow a node's effective active state, and
 * updater counts let UpdateTree skip subtrees with nothing to update. Inside a scene Destroy only
 * flags a node; Scene::Update walks the tree first and frees flagged nodes afterwards, so a
 * component can destroy its own node during the walk. NodeRef finds nodes by slot and id, and
 * reads as null once the node is gone.
 */
#include "framework/scene/Node.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace fw {

namespace {

constexpr float kDegToRad = 3.14159265358979323846f / 180.f;

// Where NodeRef looks a node up: each live node holds one slot, a dead node's slot is reused
// with the new node's id, so a reference whose id no longer matches its slot's reads as null.
struct LiveSlot {
    std::uint64_t id = 0;
    Node* node = nullptr;
};
struct LiveSlotTable {
    std::vector<LiveSlot> slots{LiveSlot{}};  // slot 0 stays empty (the null reference's)
    std::vector<std::uint32_t> free;
};
// Built at first use (a node may be made during another file's static initialisation); NodeRef
// reads the pointer, set before any node exists.
LiveSlotTable* g_LiveSlots = nullptr;
LiveSlotTable& LiveSlots() {
    static LiveSlotTable table;
    g_LiveSlots = &table;
    return table;
}

// Ids start at 1 because 0 marks the null reference. Unlike slots, they are not handed out again.
std::uint64_t NextNodeId() {
    static std::uint64_t next = 1;
    return next++;
}

// A positive angle turns +x towards +y: (1, 0) by 90 degrees gives (0, 1).
Vec2 Rotate(Vec2 v, float degrees) {
    float r = degrees * kDegToRad;
    float c = std::cos(r), s = std::sin(r);
    return {v.x * c - v.y * s, v.x * s + v.y * c};
}

}  // namespace

void Component::SetEnabled(bool enabled) {
    if (m_Enabled == enabled) {
        return;
    }
    m_Enabled = enabled;
    // On an inactive node only the flag changes; NotifyActive calls OnEnable later, when the node
    // becomes active.
    if (m_Node && m_Node->ActiveInHierarchy()) {
        enabled ? OnEnable() : OnDisable();
    }
}

NodeRef::NodeRef(Node* node) : m_Id(node ? node->Id() : 0), m_Slot(node ? node->m_Slot : 0) {}

Node* NodeRef::Get() const {
    if (m_Id == 0) {
        return nullptr;
    }
    const LiveSlot& slot = g_LiveSlots->slots[m_Slot];
    // If the node with id 7 dies and its slot goes to a node with id 9, a reference still holding
    // 7 gets null.
    Node* n = slot.id == m_Id ? slot.node : nullptr;
    return n && !n->IsDestroyed() ? n : nullptr;
}

Node::Node(std::string name) : m_Name(std::move(name)), m_Id(NextNodeId()) {
    LiveSlotTable& table = LiveSlots();
    if (table.free.empty()) {
        m_Slot = static_cast<std::uint32_t>(table.slots.size());
        table.slots.push_back({m_Id, this});
    } else {
        m_Slot = table.free.back();
        table.free.pop_back();
        table.slots[m_Slot] = {m_Id, this};
    }
}

Node::~Node() {
    // Every component detaches while its sibling components and the child nodes still exist.
    // OnDisable is not called here.
    for (auto& c : m_Components) {
        c->OnDetach();
    }
    m_Children.clear();
    m_LookupType = nullptr;
    m_Components.clear();
    LiveSlotTable& table = LiveSlots();
    table.slots[m_Slot] = {};
    table.free.push_back(m_Slot);
}

// The topmost node's name is left out: B under A under the root gives "A/B", and the root itself
// gives an empty string.
std::string Node::Path() const {
    if (!m_Parent) {
        return {};
    }
    std::string parent = m_Parent->Path();
    return parent.empty() ? m_Name : parent + "/" + m_Name;
}

bool Node::ActiveInHierarchy() const {
    for (const Node* n = this; n; n = n->m_Parent) {
        if (!n->m_Active) {
            return false;
        }
    }
    return true;
}

void Node::SetActive(bool active) {
    if (m_Active == active) {
        return;
    }
    // Compares the effective state, not the flag: under an inactive parent both values are false
    // and no hook runs.
    bool before = ActiveInHierarchy();
    m_Active = active;
    bool after = ActiveInHierarchy();
    if (before != after) {
        NotifyActive(after);
    }
}

void Node::NotifyActive(bool activeNow) {
    for (auto& c : m_Components) {
        if (c->Enabled()) {
            activeNow ? c->OnEnable() : c->OnDisable();
        }
    }
    for (auto& child : m_Children) {
        // Below a child that is itself inactive the effective state has not changed, so that
        // subtree is left out.
        if (child->m_Active) {
            child->NotifyActive(activeNow);
        }
    }
}

Node* Node::CreateChild(std::string name) {
    return AddChild(std::make_unique<Node>(std::move(name)));
}

// Takes ownership; child must not be null. An active subtree added under an inactive parent goes
// from active to inactive and gets OnDisable.
Node* Node::AddChild(std::unique_ptr<Node> child) {
    Node* raw = child.get();
    bool wasActive = raw->ActiveInHierarchy();
    raw->m_Parent = this;
    raw->Touch();
    m_Children.push_back(std::move(child));
    CountSubtree(*raw, 1);
    bool nowActive = raw->ActiveInHierarchy();
    if (wasActive != nowActive) {
        raw->NotifyActive(nowActive);
    }
    return raw;
}

// Unlinks this node and gives its ownership to the caller; dropping the result deletes the node.
// Returns null for a node without a parent.
std::unique_ptr<Node> Node::Release() {
    if (!m_Parent) {
        return nullptr;
    }
    auto& siblings = m_Parent->m_Children;
    auto it = std::find_if(siblings.begin(), siblings.end(),
                           [this](const std::unique_ptr<Node>& n) { return n.get() == this; });
    // Moved out before the erase, which would otherwise delete this node.
    std::unique_ptr<Node> self = std::move(*it);
    siblings.erase(it);
    bool wasActive = ActiveInHierarchy();
    m_Parent->CountSubtree(*this, -1);
    m_Parent = nullptr;
    Touch();
    // Without a parent the node's own flag alone decides. An active node leaving an inactive
    // parent therefore gets OnEnable.
    if (wasActive != m_Active) {
        NotifyActive(m_Active);
    }
    return self;
}

void Node::SetParent(Node* newParent, bool keepWorld) {
    if (newParent == m_Parent || newParent == this) {
        return;
    }
    // World values depend on the old parent, so they are read before Release cuts the link.
    Vec3 wp = WorldPosition();
    float wr = WorldRotation();
    Vec2 ws = WorldScale();
    std::unique_ptr<Node> self = Release();
    if (!self) {
        return;  // a root cannot be re-parented: it is owned by its creator
    }
    if (newParent) {
        newParent->AddChild(std::move(self));
    } else {
        self.release();  // unreachable in practice: callers always give a parent
    }
    if (keepWorld) {
        SetWorldPosition(wp);
        SetWorldRotation(wr);
        Vec2 ps = m_Parent ? m_Parent->WorldScale() : Vec2{1.f, 1.f};
        // World scale 3 under a parent of scale 2 gives local 1.5. A parent axis of 0 cannot be
        // divided by, so the world value is used as it is.
        SetLocalScale(Vec2{ps.x != 0.f ? ws.x / ps.x : ws.x, ps.y != 0.f ? ws.y / ps.y : ws.y});
    }
}

// Takes the first live child with a matching name at each level and does not go back to try a
// later one of the same name. An empty path returns this node, a missing part null.
Node* Node::Find(std::string_view path) const {
    const Node* cur = this;
    while (!path.empty() && cur) {
        auto slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        const Node* next = nullptr;
        for (const auto& c : cur->m_Children) {
            if (!c->m_Destroyed && c->m_Name == part) {
                next = c.get();
                break;
            }
        }
        cur = next;
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    }
    return const_cast<Node*>(cur);
}

int Node::SiblingIndex() const {
    if (!m_Parent) {
        return 0;
    }
    const auto& s = m_Parent->m_Children;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i].get() == this) {
            return static_cast<int>(i);
        }
    }
    return 0;
}

void Node::SetSiblingIndex(int index) {
    if (!m_Parent) {
        return;
    }
    auto& s = m_Parent->m_Children;
    int cur = SiblingIndex();
    std::unique_ptr<Node> self = std::move(s[cur]);
    s.erase(s.begin() + cur);
    // The index counts positions after removal: in A, B, C, moving A to 1 gives B, A, C. Clamping
    // to the shortened list is what lets SetAsLastSibling pass the full child count.
    index = std::clamp(index, 0, static_cast<int>(s.size()));
    s.insert(s.begin() + index, std::move(self));
}

void Node::SetAsLastSibling() {
    if (m_Parent) {
        SetSiblingIndex(static_cast<int>(m_Parent->m_Children.size()));
    }
}

// Only the topmost node is asked for its scene, so a tree not attached to one gives null.
Scene* Node::GetScene() const {
    const Node* n = this;
    while (n->m_Parent) {
        n = n->m_Parent;
    }
    return n->m_Scene;
}

void Node::Destroy() {
    if (m_Destroyed) {
        return;
    }
    // In a scene the hooks run now, but the memory stays until FlushDestroyed.
    if (Scene* scene = GetScene()) {
        if (ActiveInHierarchy()) {
            NotifyActive(false);
        }
        m_Destroyed = true;
        scene->m_PendingDestroy = true;
        return;
    }
    // Outside a scene the node is deleted at once, so nothing may touch it after this call. A node
    // without a parent is left to its owner.
    if (m_Parent) {
        Release().reset();
    }
}

// Scales, rotates, then moves, level by level up to the root. With scale 2, rotation 90 and
// position (10, 0), local (1, 0) becomes (2, 0), (0, 2), then (10, 2).
Vec2 Node::LocalToWorld(Vec2 local) const {
    Vec2 p = Rotate({local.x * m_Scale.x, local.y * m_Scale.y}, m_Rotation) + m_Position.XY();
    return m_Parent ? m_Parent->LocalToWorld(p) : p;
}

// Undoes LocalToWorld in reverse order, starting at the root. An axis with scale 0 has no inverse
// and gives 0.
Vec2 Node::WorldToLocal(Vec2 world) const {
    Vec2 p = m_Parent ? m_Parent->WorldToLocal(world) : world;
    p = Rotate(p - m_Position.XY(), -m_Rotation);
    return {m_Scale.x != 0.f ? p.x / m_Scale.x : 0.f, m_Scale.y != 0.f ? p.y / m_Scale.y : 0.f};
}

Vec3 Node::WorldPosition() const {
    if (!m_Parent) {
        return m_Position;
    }
    Vec2 p = m_Parent->LocalToWorld(m_Position.XY());
    // Depth is a plain sum along the parents; rotation and scale do not affect it.
    return {p.x, p.y, m_Parent->WorldPosition().z + m_Position.z};
}

void Node::SetWorldPosition(Vec3 p) {
    if (!m_Parent) {
        SetLocalPosition(p);
        return;
    }
    Vec2 l = m_Parent->WorldToLocal(p.XY());
    SetLocalPosition({l.x, l.y, p.z - m_Parent->WorldPosition().z});
}

// A plain sum that is not wrapped: 350 under 20 gives 370.
float Node::WorldRotation() const {
    return m_Parent ? m_Parent->WorldRotation() + m_Rotation : m_Rotation;
}

void Node::SetWorldRotation(float degrees) {
    SetLocalRotation(m_Parent ? degrees - m_Parent->WorldRotation() : degrees);
}

// Multiplies each axis on its own and takes no account of rotation between levels.
Vec2 Node::WorldScale() const {
    if (!m_Parent) {
        return m_Scale;
    }
    Vec2 p = m_Parent->WorldScale();
    return {p.x * m_Scale.x, p.y * m_Scale.y};
}

// Adds to this node as well as to each ancestor, so a count covers a node's own components too.
// Removal passes negative values.
void Node::CountBelow(std::int64_t updaters, std::int64_t watchers) {
    for (Node* n = this; n; n = n->m_Parent) {
        n->m_UpdatersBelow += updaters;
        n->m_WatchersBelow += watchers;
    }
}

void Node::AttachComponent(std::unique_ptr<Component> c, std::type_index, bool hasUpdate,
                           bool watchesTransform) {
    Component* raw = c.get();
    raw->m_Node = this;
    raw->m_HasUpdate = hasUpdate;
    raw->m_WatchesTransform = watchesTransform;
    m_LookupType = nullptr;
    m_Components.push_back(std::move(c));
    if (hasUpdate || watchesTransform) {
        CountBelow(hasUpdate ? 1 : 0, watchesTransform ? 1 : 0);
    }
    // The node link and the counts are set before OnAttach, so the hook can already use its node;
    // OnEnable comes after it.
    raw->OnAttach();
    if (raw->Enabled() && ActiveInHierarchy()) {
        raw->OnEnable();
    }
}

// Runs the attach steps backwards: disable, detach, uncount, delete. The counts must be taken off
// before the erase, which frees c. A component of another node is ignored.
void Node::RemoveComponent(Component* c) {
    auto it = std::find_if(m_Components.begin(), m_Components.end(),
                           [c](const std::unique_ptr<Component>& p) { return p.get() == c; });
    if (it == m_Components.end()) {
        return;
    }
    if (c->Enabled() && ActiveInHierarchy()) {
        c->OnDisable();
    }
    c->OnDetach();
    m_LookupType = nullptr;
    if (c->m_HasUpdate || c->m_WatchesTransform) {
        CountBelow(c->m_HasUpdate ? -1 : 0, c->m_WatchesTransform ? -1 : 0);
    }
    m_Components.erase(it);
}

// Calls fn on a parent before its children. A skipped node hides its whole subtree, and children
// added by fn are visited too.
void Node::Visit(const std::function<void(Node&)>& fn, bool includeInactive) {
    if (m_Destroyed || (!includeInactive && !m_Active)) {
        return;
    }
    fn(*this);
    // Index loop: fn may add children.
    for (std::size_t i = 0; i < m_Children.size(); ++i) {
        m_Children[i]->Visit(fn, includeInactive);
    }
}

void Node::UpdateTree(const FrameTime& t) {
    if (m_Destroyed || !m_Active || m_UpdatersBelow == 0) {
        return;
    }
    for (std::size_t i = 0; i < m_Components.size(); ++i) {
        Component* c = m_Components[i].get();
        if (c->m_HasUpdate && c->Enabled()) {
            c->Update(t);
        }
        // Update may have destroyed or deactivated this node, in which case its remaining
        // components and its children are skipped.
        if (m_Destroyed || !m_Active) {
            return;
        }
    }
    for (std::size_t i = 0; i < m_Children.size(); ++i) {
        Node* child = m_Children[i].get();
        if (child->m_UpdatersBelow != 0) {
            child->UpdateTree(t);
        }
    }
}

Scene::Scene() : m_Root(std::make_unique<Node>("Root")) {
    m_Root->m_Scene = this;
}

Scene::~Scene() = default;

void Scene::Update(const FrameTime& t) {
    m_Root->UpdateTree(t);
    FlushDestroyed();
}

void Scene::FlushDestroyed() {
    if (!m_PendingDestroy) {
        return;
    }
    // Cleared before the sweep, so a Destroy called from an OnDetach sets it again and is handled
    // by the next flush.
    m_PendingDestroy = false;
    std::function<void(Node&)> sweep = [&](Node& n) {
        auto& kids = n.m_Children;
        for (std::size_t i = 0; i < kids.size();) {
            if (kids[i]->m_Destroyed) {
                std::unique_ptr<Node> doomed = std::move(kids[i]);
                // The next sibling moves into position i, so i is not raised in this branch.
                kids.erase(kids.begin() + static_cast<long>(i));
                // Must come before the reset, as it needs the doomed subtree, whose descendants
                // are freed along with it.
                n.CountSubtree(*doomed, -1);
                doomed.reset();  // OnDetach of its components runs here
            } else {
                sweep(*kids[i]);
                ++i;
            }
        }
    };
    sweep(*m_Root);
}

}  // namespace fw
