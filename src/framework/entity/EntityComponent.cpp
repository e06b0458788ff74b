/*
 * Shows, updates, links and hides entities, each a node built from a JSON template with a logic
 * object on it, and reuses hidden ones through pools kept per group. ShowEntity only queues a
 * request; Update completes it in a later frame, taking the node from the group's pool, else from
 * its spares, else from the template. Hiding calls the logic at once, but the node waits on a
 * recycle list until FlushRecycle moves it to the pool. Callbacks may show, hide or destroy
 * entities while a loop runs, so lists are copied and entries looked up again. Counters tell
 * UpdateEntities whether its cached lists and pointers still hold.
 */
#include "framework/entity/EntityComponent.h"

#include <algorithm>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "framework/app/App.h"
#include "framework/entity/HideEntityCompleteEventArgs.h"
#include "framework/entity/ShowEntityFailureEventArgs.h"
#include "framework/entity/ShowEntitySuccessEventArgs.h"
#include "framework/log/Log.h"
#include "framework/scene/Node.h"

namespace fw {

namespace {

std::string Quote(std::string_view s) {
    return "'" + std::string(s) + "'";
}
std::string Quote(int id) {
    return "'" + std::to_string(id) + "'";
}

// Keeps the order of the remaining entries, and does nothing when the value is absent, so callers
// need not check first.
template <typename T>
void EraseValue(std::vector<T*>& list, const T* value) {
    list.erase(std::remove(list.begin(), list.end(), value), list.end());
}

}  // namespace

EntityComponent::EntityComponent(App& app, Node& root, Resolver resolver, FactoryContext context)
    : m_App(app), m_Root(&root), m_Resolver(std::move(resolver)), m_Context(std::move(context)) {
    if (!m_Context.app) {
        m_Context.app = &app;
    }
    // Reads the member because the resolver parameter has already been moved from. A resolver set
    // in the context is kept and serves template building, while LoadTemplate goes on using
    // m_Resolver.
    if (!m_Context.resolve) {
        m_Context.resolve = m_Resolver;
    }
    // The callback captures this, so the destructor has to remove the stage again.
    m_Stage =
        m_App.AddStage(FrameStage::Logic, "entities", [this](const FrameTime& t) { Update(t); });
}

EntityComponent::~EntityComponent() {
    // Set before anything is hidden: the OnHide callbacks below may call ShowEntity, which now
    // returns without queuing, and InternalHide fires no more events.
    m_ShuttingDown = true;
    m_App.RemoveStage(m_Stage);
    HideAllLoadedEntities();
    m_Loading.clear();
    // From here on nothing may call back into this component.
    for (EntityLogic* e : m_Recycle) {
        e->m_Owner = nullptr;
    }
    m_Recycle.clear();
    for (auto& group : m_Groups) {
        for (auto& pooled : group->m_Pool) {
            DestroyPooled(pooled);
        }
        group->m_Pool.clear();
        group->m_Spares.clear();
        // Releasing takes the group node out of the scene and destroys it together with whatever
        // still hangs below it. The root may already be gone if the scene was torn down first.
        if (Node* node = group->Root(); node && node->Parent()) {
            node->Release().reset();
        }
    }
}

// Returns false for a name already in use and leaves the existing group and its definition as they
// are.
bool EntityComponent::AddEntityGroup(const std::string& name, const EntityGroupDef& def) {
    if (HasEntityGroup(name)) {
        return false;
    }
    Node* root = m_Root.Get();
    if (!root) {
        throw std::logic_error("Entity group " + Quote(name) +
                               " cannot be added: the entity root node is gone.");
    }
    m_Groups.push_back(std::make_unique<EntityGroup>(name, def, *root));
    ++m_MembersVersion;
    // Starts the sweep clock now, so the first sweep of this group comes a full release interval
    // after it was added rather than at once.
    m_Groups.back()->m_LastSweep = m_App.Time().realTime;
    return true;
}

bool EntityComponent::HasEntityGroup(std::string_view name) const {
    return GetEntityGroup(name) != nullptr;
}

// The groups are held by unique_ptr, so the returned pointer stays good when the vector grows.
// Queued requests and the logics keep such pointers.
EntityGroup* EntityComponent::GetEntityGroup(std::string_view name) const {
    for (const auto& g : m_Groups) {
        if (g->Name() == name) {
            return g.get();
        }
    }
    return nullptr;
}

std::vector<EntityGroup*> EntityComponent::GetAllEntityGroups() const {
    std::vector<EntityGroup*> out;
    for (const auto& g : m_Groups) {
        out.push_back(g.get());
    }
    return out;
}

// Checks the request and queues it; nothing is loaded or built here. A bad argument throws before
// the queue changes, while a missing asset only shows up later, when CompleteLoad reports it
// through Fail.
void EntityComponent::ShowEntity(int entityId, const EntityLogicType& logicType,
                                 std::string_view entityAssetName, std::string_view entityGroupName,
                                 int priority, std::any userData) {
    if (m_ShuttingDown) {
        return;
    }
    if (entityId == 0) {
        throw std::invalid_argument("Entity id 0 is not valid.");
    }
    if (!logicType) {
        throw std::invalid_argument("Entity logic type of entity " + Quote(entityId) +
                                    " is invalid.");
    }
    if (entityAssetName.empty()) {
        throw std::invalid_argument("Entity asset name of entity " + Quote(entityId) +
                                    " is invalid.");
    }
    EntityGroup* group = GetEntityGroup(entityGroupName);
    if (!group) {
        throw std::invalid_argument("Entity group " + Quote(entityGroupName) + " does not exist.");
    }
    // An id stays taken while its OnHide runs, because InternalHide drops it from m_Loaded only
    // afterwards.
    if (HasEntity(entityId)) {
        throw std::invalid_argument("Entity id " + Quote(entityId) + " is already shown.");
    }
    if (IsLoadingEntity(entityId)) {
        throw std::invalid_argument("Entity id " + Quote(entityId) + " is already being loaded.");
    }
    PendingShow request;
    request.entityId = entityId;
    request.logicType = logicType;
    request.assetName = std::string(entityAssetName);
    request.group = group;
    request.priority = priority;
    request.userData = std::move(userData);
    // The frame number keeps CompleteLoads from finishing the request in the frame that made it;
    // the real time gives the duration reported on success.
    request.requestFrame = m_App.Time().frame;
    request.requestTime = m_App.Time().realTime;
    // Settles the order among equal priorities and identifies the request. The entity id could not
    // do that, as it may be cancelled and requested again.
    request.sequence = m_NextSequence++;
    m_Loading.push_back(std::move(request));
}

// Hides a loaded entity at once, or drops a request that is still queued, in which case no
// callback runs and no event is fired. An id found in neither place throws.
void EntityComponent::HideEntity(int entityId, std::any userData) {
    if (auto it = m_Loaded.find(entityId); it != m_Loaded.end()) {
        InternalHide(*it->second, userData);
        return;
    }
    auto it = std::find_if(m_Loading.begin(), m_Loading.end(),
                           [entityId](const PendingShow& p) { return p.entityId == entityId; });
    if (it != m_Loading.end()) {
        m_Loading.erase(it);
        return;
    }
    throw std::invalid_argument("Can not find entity " + Quote(entityId) + ".");
}

// Throws for an entity that is already being hidden, where the overload taking an id lets
// InternalHide ignore the second call.
void EntityComponent::HideEntity(EntityLogic& entity, std::any userData) {
    if (entity.m_Owner != this || !entity.Available()) {
        throw std::invalid_argument("Entity " + Quote(entity.Id()) + " is not shown.");
    }
    InternalHide(entity, userData);
}

void EntityComponent::HideAllLoadedEntities(std::any userData) {
    // Runs over a copy, since InternalHide erases from the group lists.
    for (EntityLogic* e : GetAllLoadedEntities()) {
        // Hiding a parent hides its children first; skip those already gone.
        auto it = m_Loaded.find(e->Id());
        if (it != m_Loaded.end() && it->second == e) {
            InternalHide(*e, userData);
        }
    }
}

void EntityComponent::HideAllLoadingEntities() {
    m_Loading.clear();
}

bool EntityComponent::HasEntity(int entityId) const {
    return m_Loaded.count(entityId) != 0;
}

EntityLogic* EntityComponent::GetEntity(int entityId) const {
    auto it = m_Loaded.find(entityId);
    return it == m_Loaded.end() ? nullptr : it->second;
}

bool EntityComponent::IsLoadingEntity(int entityId) const {
    return std::any_of(m_Loading.begin(), m_Loading.end(),
                       [entityId](const PendingShow& p) { return p.entityId == entityId; });
}

// Results come group by group in the order the groups were added, and within a group in the order
// the entities were shown. Pooled, spare and queued ones are not included.
std::vector<EntityLogic*> EntityComponent::GetEntities(std::string_view entityAssetName) const {
    std::vector<EntityLogic*> out;
    for (const auto& g : m_Groups) {
        for (EntityLogic* e : g->m_Entities) {
            if (e->EntityAssetName() == entityAssetName) {
                out.push_back(e);
            }
        }
    }
    return out;
}

std::vector<EntityLogic*> EntityComponent::GetAllLoadedEntities() const {
    std::vector<EntityLogic*> out;
    for (const auto& g : m_Groups) {
        out.insert(out.end(), g->m_Entities.begin(), g->m_Entities.end());
    }
    return out;
}

std::vector<int> EntityComponent::GetAllLoadingEntityIds() const {
    std::vector<int> out;
    for (const PendingShow& p : m_Loading) {
        out.push_back(p.entityId);
    }
    return out;
}

// Also refuses an entity that is still in m_Loaded but on its way out, so nothing can be attached
// to it from its OnHide. The role only words the message.
EntityLogic& EntityComponent::Require(int entityId, const char* role) const {
    EntityLogic* e = GetEntity(entityId);
    if (!e || !e->Available()) {
        throw std::invalid_argument(std::string("Can not find ") + role + " entity " +
                                    Quote(entityId) + ".");
    }
    return *e;
}

void EntityComponent::AttachEntity(int childEntityId, int parentEntityId,
                                   std::string_view parentTransformPath, std::any userData) {
    EntityLogic& child = Require(childEntityId, "child");
    EntityLogic& parent = Require(parentEntityId, "parent");
    if (childEntityId == parentEntityId) {
        throw std::invalid_argument("Can not attach entity " + Quote(childEntityId) +
                                    " to itself.");
    }
    // Walks from the new parent to the top; meeting the child there means the link would close a
    // loop. With A above B above C, attaching A to C visits C, B and A, and throws.
    for (EntityLogic* p = &parent; p; p = p->m_Parent) {
        if (p == &child) {
            throw std::invalid_argument("Can not attach entity " + Quote(childEntityId) +
                                        " below its own child entity " + Quote(parentEntityId) +
                                        ".");
        }
    }
    // An entity has at most one parent, so the old link is undone first and the old parent gets
    // its OnDetached before the new link exists.
    if (child.m_Parent) {
        Unlink(child, userData, true);
    }
    Node* parentRoot = parent.GetNode();
    Node* target = parentRoot;
    if (!parentTransformPath.empty()) {
        target = parentRoot->Find(parentTransformPath);
        if (!target) {
            // A wrong path is no error: the child still gets attached, only to the root node of
            // the parent.
            Log::Warning("Can not find transform path " + Quote(parentTransformPath) +
                         " in entity " + Quote(parentEntityId) + "; attached to its root.");
            target = parentRoot;
        }
    }
    child.GetNode()->SetParent(target, true);
    // Both sides of the link are set before either callback runs, so the callbacks see it
    // complete. The child is told first, then the parent.
    child.m_Parent = &parent;
    parent.m_Children.push_back(&child);
    child.OnAttachTo(parent, *target, userData);
    parent.OnAttached(child, *target, userData);
}

void EntityComponent::DetachEntity(int childEntityId, std::any userData) {
    EntityLogic& child = Require(childEntityId, "child");
    Unlink(child, userData, true);
}

void EntityComponent::DetachChildEntities(int parentEntityId, std::any userData) {
    EntityLogic& parent = Require(parentEntityId, "parent");
    // Unlink erases from m_Children, so the loop needs its own copy. A child that a callback has
    // detached meanwhile has no parent, and Unlink returns at once for it.
    auto children = parent.m_Children;
    for (EntityLogic* c : children) {
        Unlink(*c, userData, true);
    }
}

EntityLogic* EntityComponent::GetParentEntity(int childEntityId) const {
    EntityLogic* e = GetEntity(childEntityId);
    return e ? e->m_Parent : nullptr;
}

std::vector<EntityLogic*> EntityComponent::GetChildEntities(int parentEntityId) const {
    EntityLogic* e = GetEntity(parentEntityId);
    return e ? e->m_Children : std::vector<EntityLogic*>{};
}

// Clears both sides of the link before the callbacks run, so a nested call for the same child
// finds no parent and returns. With moveNode the child's node goes back under its group's root;
// without it the node stays where it hangs, which InternalHide relies on.
void EntityComponent::Unlink(EntityLogic& child, const std::any& userData, bool moveNode) {
    EntityLogic* parent = child.m_Parent;
    if (!parent) {
        return;
    }
    child.m_Parent = nullptr;
    EraseValue(parent->m_Children, &child);
    if (moveNode && child.GetNode() && child.m_Group) {
        if (Node* groupRoot = child.m_Group->Root()) {
            child.GetNode()->SetParent(groupRoot, true);
        }
    }
    child.OnDetachFrom(*parent, userData);
    parent->OnDetached(child, userData);
}

void EntityComponent::InternalHide(EntityLogic& entity, const std::any& userData) {
    if (!entity.Available()) {
        return;  // already on its way out (a child hiding its parent from OnHide)
    }
    // Set before any callback, so that a callback hiding this entity again returns at the check
    // above instead of recursing.
    entity.m_Status = EntityLogic::Status::Hiding;
    // Makes a running UpdateEntities check its snapshot pointers against m_Loaded from here on.
    ++m_Forgotten;
    // Each hidden child unlinks itself from this list, so the loop works on a copy.
    auto children = entity.m_Children;
    for (EntityLogic* c : children) {
        InternalHide(*c, userData);
    }
    // The node itself moves at the recycle point, not in the middle of someone's loop.
    Unlink(entity, userData, false);
    // Becomes empty when the node is destroyed. The logic dies with its node, so after OnHide this
    // reference must be tested before the entity is touched.
    NodeRef node(entity.GetNode());
    entity.OnHide(m_ShuttingDown, userData);
    if (!node) {
        return;  // OnHide destroyed its own node; OnLogicDestroyed has forgotten it
    }
    node->SetActive(false);
    entity.m_Status = EntityLogic::Status::Hidden;
    // The pointer is compared as well, so an entry that now belongs to another logic under the
    // same id stays.
    if (auto it = m_Loaded.find(entity.Id()); it != m_Loaded.end() && it->second == &entity) {
        m_Loaded.erase(it);
    }
    if (entity.m_Group) {
        EraseValue(entity.m_Group->m_Entities, &entity);
        ++m_MembersVersion;
    }
    if (!m_ShuttingDown) {
        m_App.Event().Fire<HideEntityCompleteEventArgs>(
            this, entity.Id(), entity.EntityAssetName(),
            entity.m_Group ? entity.m_Group->Name() : std::string(), userData);
    }
    // From here the entity is in no lookup, but its node still hangs in the scene until the next
    // FlushRecycle.
    m_Recycle.push_back(&entity);
}

// The first flush pools what was hidden since the last update, so the loads after it can reuse
// those instances. The second takes in what OnShow or OnUpdate has hidden. Loads come before
// updates, so a newly shown entity can get its first OnUpdate in the same call.
void EntityComponent::Update(const FrameTime& t) {
    FlushRecycle(t.realTime);
    CompleteLoads(t);
    UpdateEntities(t);
    FlushRecycle(t.realTime);
    SweepPools(t.realTime);
}

void EntityComponent::CompleteLoads(const FrameTime& t) {
    struct Ready {
        int priority;
        std::uint64_t sequence;
    };
    // Holds keys instead of iterators because callbacks may change m_Loading between two loads.
    // Requests those callbacks add are not in this list and wait for a later frame.
    std::vector<Ready> ready;
    for (const PendingShow& p : m_Loading) {
        if (p.requestFrame < t.frame) {
            ready.push_back({p.priority, p.sequence});
        }
    }
    // Higher priority first, then request order: priorities 0, 5, 5 with sequences 1, 2, 3
    // complete as 2, 3, 1.
    std::stable_sort(ready.begin(), ready.end(), [](const Ready& a, const Ready& b) {
        return a.priority != b.priority ? a.priority > b.priority : a.sequence < b.sequence;
    });
    for (const Ready& r : ready) {
        // Look it up again: an earlier OnShow may have cancelled it.
        auto it = std::find_if(m_Loading.begin(), m_Loading.end(),
                               [&](const PendingShow& p) { return p.sequence == r.sequence; });
        if (it == m_Loading.end()) {
            continue;
        }
        // Moved out and erased before completing, since a callback may add to or clear m_Loading
        // and would invalidate a reference into it.
        PendingShow request = std::move(*it);
        m_Loading.erase(it);
        CompleteLoad(std::move(request), t);
    }
}

// The request has left m_Loading by now, so the same id may be requested again as soon as the
// failure is known.
void EntityComponent::Fail(const PendingShow& request, const std::string& message) {
    Log::Warning(message);
    m_App.Event().Fire<ShowEntityFailureEventArgs>(this, request.entityId, request.assetName,
                                                   request.group->Name(), message,
                                                   request.userData);
}

// Returns the parsed template, or null with the reason in error; no file or parse failure leaves
// as an exception. Only valid objects are cached, so a missing or broken file is tried again at
// the next request, while a cached one is served without touching the disk.
std::shared_ptr<const nlohmann::json> EntityComponent::LoadTemplate(const std::string& assetName,
                                                                    std::filesystem::path& path,
                                                                    std::string& error) {
    try {
        path = m_Resolver ? m_Resolver(assetName) : std::filesystem::path(assetName);
    } catch (const std::exception& e) {
        error = "Can not load entity asset " + Quote(assetName) + ": " + e.what();
        return nullptr;
    }
    // The key is the resolved path, so two asset names that lead to the same file share one parsed
    // template.
    std::string key = path.string();
    if (auto it = m_Templates.find(key); it != m_Templates.end()) {
        return it->second;
    }
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) {
        error = "Can not load entity asset " + Quote(assetName) + ": file " + Quote(key) +
                " does not exist.";
        return nullptr;
    }
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    // Catches a file that could not be opened. An empty file passes, because inserting nothing
    // sets the fail state of text and not of in; the parser then rejects the empty input.
    if (!in) {
        error = "Can not load entity asset " + Quote(assetName) + ": file " + Quote(key) +
                " cannot be read.";
        return nullptr;
    }
    try {
        auto parsed = std::make_shared<nlohmann::json>(nlohmann::json::parse(text.str()));
        if (!parsed->is_object()) {
            error = "Can not load entity asset " + Quote(assetName) + " from " + Quote(key) +
                    ": the template must be a JSON object.";
            return nullptr;
        }
        m_Templates.emplace(key, parsed);
        return parsed;
    } catch (const nlohmann::json::exception& e) {
        error = "Can not load entity asset " + Quote(assetName) + " from " + Quote(key) + ": " +
                e.what();
        return nullptr;
    }
}

std::unique_ptr<Node> EntityComponent::BuildFromTemplate(const std::string& assetName,
                                                         std::string& error) {
    std::filesystem::path path;
    auto tmpl = LoadTemplate(assetName, path, error);
    if (!tmpl) {
        return nullptr;
    }
    // Works on a copy, so the source path of this build does not stay behind in m_Context.
    FactoryContext ctx = m_Context;
    ctx.source = path.string();
    try {
        return ComponentFactory::BuildNode(*tmpl, ctx, false);
    } catch (const std::exception& e) {
        error = "Can not create entity asset " + Quote(assetName) + " from " +
                Quote(path.string()) + ": " + e.what();
        return nullptr;
    }
}

std::unique_ptr<Node> EntityComponent::TakeSpare(EntityGroup& group, const std::string& assetName) {
    // Searches from the back, so the spare added last is used first.
    auto spare =
        std::find_if(group.m_Spares.rbegin(), group.m_Spares.rend(),
                     [&](const EntityGroup::Spare& s) { return s.assetName == assetName; });
    if (spare == group.m_Spares.rend()) {
        return nullptr;
    }
    std::unique_ptr<Node> node = std::move(spare->node);
    // The base() of a reverse iterator refers to the element after it, so one step further gives
    // the spare itself: for index 2 of 4, base() is index 3 and the next one's base() is index 2.
    group.m_Spares.erase(std::next(spare).base());
    return node;
}

// Tops the spares of this asset up to count instead of adding that many: with 2 in stock and a
// count of 5 it builds 3 and returns 3. Spares are nodes without a logic, which CompleteLoad
// creates when it uses one. The first failed build is logged and ends the loop, as the others
// would use the same template.
int EntityComponent::PrepareEntities(std::string_view entityAssetName,
                                     std::string_view entityGroupName, int count) {
    EntityGroup* group = GetEntityGroup(entityGroupName);
    if (!group) {
        throw std::invalid_argument("Entity group " + Quote(entityGroupName) + " does not exist.");
    }
    const std::string assetName(entityAssetName);
    int have = static_cast<int>(group->SpareCount(assetName));
    int built = 0;
    for (; have < count; ++have, ++built) {
        std::string error;
        std::unique_ptr<Node> node = BuildFromTemplate(assetName, error);
        if (!node) {
            Log::Warning(error);
            break;
        }
        group->m_Spares.push_back({assetName, std::move(node)});
    }
    return built;
}

// Finds or builds a node with a logic, fills in the logic's fields, puts the node under its group
// and runs the callbacks. Until AddChild the local node owns the instance, so every failing return
// before that also destroys it.
void EntityComponent::CompleteLoad(PendingShow request, const FrameTime& t) {
    EntityGroup& group = *request.group;
    Node* groupRoot = group.Root();
    if (!groupRoot) {
        Fail(request, "Can not show entity " + Quote(request.entityId) + ": the node of group " +
                          Quote(group.Name()) + " is gone.");
        return;
    }

    std::unique_ptr<Node> node;
    EntityLogic* logic = nullptr;
    bool isNew = false;
    // Searches from the back, so the instance pooled last is reused first and the oldest stay in
    // front, where FlushRecycle evicts.
    auto pooled =
        std::find_if(group.m_Pool.rbegin(), group.m_Pool.rend(), [&](const EntityGroup::Pooled& p) {
            return p.logic->EntityAssetName() == request.assetName;
        });
    if (pooled != group.m_Pool.rend()) {
        node = std::move(pooled->node);
        logic = pooled->logic;
        group.m_Pool.erase(std::next(pooled).base());
        if (logic->m_Type != request.logicType.type) {
            // Same template, another behaviour: swap the logic and initialise the new one.
            EntityLogic* fresh = nullptr;
            std::string error;
            try {
                fresh = request.logicType.create(*node);
            } catch (const std::exception& e) {
                error = std::string(": ") + e.what();
            }
            if (!fresh) {
                logic->m_Owner = nullptr;  // the instance dies with node
                Fail(request,
                     "Can not create the logic of entity " + Quote(request.entityId) + error);
                return;
            }
            // These values were recorded when the node was built. The node may have been moved or
            // renamed since, so they are copied from the old logic and not read from the node.
            fresh->m_TemplateName = logic->m_TemplateName;
            fresh->m_TemplatePosition = logic->m_TemplatePosition;
            fresh->m_TemplateRotation = logic->m_TemplateRotation;
            fresh->m_TemplateScale = logic->m_TemplateScale;
            // With the owner cleared, removing the old logic does not call back into this
            // component.
            logic->m_Owner = nullptr;
            node->RemoveComponent(logic);
            logic = fresh;
            isNew = true;
        }
        // A pooled instance starts from its template's root transform again.
        node->SetName(logic->m_TemplateName);
        node->SetLocalPosition(logic->m_TemplatePosition);
        node->SetLocalRotation(logic->m_TemplateRotation);
        node->SetLocalScale(logic->m_TemplateScale);
    } else {
        std::string error;
        // A spare saves only the building of the node; either way the logic is created below.
        node = TakeSpare(group, request.assetName);
        if (!node) {
            node = BuildFromTemplate(request.assetName, error);
        }
        if (!node) {
            Fail(request, error);
            return;
        }
        std::string reason = ".";
        try {
            logic = request.logicType.create(*node);
        } catch (const std::exception& e) {
            reason = std::string(": ") + e.what();
        }
        if (!logic) {
            Fail(request, "Can not create the logic of entity " + Quote(request.entityId) + reason);
            return;
        }
        // Recorded before the node is placed and before OnInit or OnShow can change it, so a later
        // reuse from the pool can restore the template's values.
        logic->m_TemplateName = node->Name();
        logic->m_TemplatePosition = node->LocalPosition();
        logic->m_TemplateRotation = node->LocalRotation();
        logic->m_TemplateScale = node->LocalScale();
        isNew = true;
    }

    logic->m_Type = request.logicType.type;
    logic->m_Id = request.entityId;
    logic->m_AssetName = request.assetName;
    logic->m_Group = &group;
    logic->m_Owner = this;
    // Each show gets a new serial, so a snapshot entry made for an earlier show of the same logic
    // no longer matches.
    logic->m_ShowSerial = m_NextShowSerial++;
    logic->m_Status = EntityLogic::Status::Showing;
    logic->m_Parent = nullptr;
    logic->m_Children.clear();
    NodeRef placed(groupRoot->AddChild(std::move(node)));

    // Runs once for each logic; a pooled instance that keeps its logic goes straight to OnShow.
    // The entity is not in m_Loaded yet, so a lookup by its id finds nothing during OnInit.
    if (isNew) {
        logic->OnInit(request.userData);
    }
    // OnInit destroyed the node and the logic with it, so the pointer must not be used any more.
    if (!placed) {
        return;
    }
    m_Loaded[request.entityId] = logic;
    group.m_Entities.push_back(logic);
    ++m_MembersVersion;
    placed->SetActive(true);
    // Set directly and not announced through FrameUpdatesSwitched: the new m_MembersVersion
    // already forces both cached lists to be rebuilt. It comes before OnShow so that OnShow can
    // switch the updates off.
    logic->m_FrameUpdates = true;
    logic->OnShow(request.userData);
    // OnShow may have hidden or destroyed the entity, and then no success is reported. The node is
    // tested first because the logic may be gone with it.
    if (placed && logic->m_Status == EntityLogic::Status::Showing) {
        logic->m_Status = EntityLogic::Status::Shown;
        float duration = static_cast<float>(t.realTime - request.requestTime);
        m_App.Event().Fire<ShowEntitySuccessEventArgs>(this, *logic, group.Name(), duration,
                                                       request.userData);
    }
}

void EntityComponent::UpdateEntities(const FrameTime& t) {
    // Over a snapshot of the shown entities, kept from frame to frame while no entity joined or
    // left a group, and the list of those in it whose updates are on, kept while no logic
    // switched its updates (an update nested in an update takes its own of both).
    std::vector<UpdateEntry> snapshot = std::move(m_UpdateSnapshot);
    std::vector<std::uint32_t> updating = std::move(m_Updating);
    const bool reuse = m_SnapshotVersion == m_MembersVersion;
    // The second list holds indices into the snapshot, so it is worthless once the snapshot is
    // rebuilt.
    const bool reuseUpdating = reuse && m_UpdatingVersion == m_SwitchVersion;
    // The lists now live in locals, so the members must not pass for current: a nested update
    // finds no matching version and builds its own.
    m_SnapshotVersion = ~0ull;
    // The versions are taken before the callbacks run. A change made by an OnUpdate moves the
    // counters past them, so the next call rebuilds.
    const std::uint64_t version = m_MembersVersion;
    const std::uint64_t switchVersion = m_SwitchVersion;
    if (!reuse) {
        snapshot.clear();
        for (const auto& g : m_Groups) {
            for (EntityLogic* e : g->m_Entities) {
                snapshot.push_back({e, e->Id(), e->ShowSerial()});
            }
        }
    }
    if (!reuseUpdating) {
        updating.clear();
        for (std::size_t i = 0; i < snapshot.size(); ++i) {
            if (snapshot[i].logic->m_FrameUpdates) {
                updating.push_back(static_cast<std::uint32_t>(i));
            }
        }
    }
    const std::uint64_t forgottenAtStart = m_Forgotten;
    const std::uint64_t switchedOnAtStart = m_SwitchedOn;
    auto visit = [&](const UpdateEntry& entry) {
        // Until something is hidden or destroyed every logic of the snapshot is alive and shown;
        // after that, compare pointers before touching one: it may be gone.
        if (m_Forgotten != forgottenAtStart) {
            auto it = m_Loaded.find(entry.id);
            if (it == m_Loaded.end() || it->second != entry.logic) {
                return;
            }
        }
        const EntityLogic& logic = *entry.logic;
        // The flag is read again because an earlier entity may have switched it off. The serial
        // rejects a logic that was hidden and shown again during this loop under the same id.
        if (logic.m_FrameUpdates && logic.m_ShowSerial == entry.serial &&
            logic.m_Status == EntityLogic::Status::Shown) {
            entry.logic->OnUpdate(t);
        }
    };
    // Those whose updates are on, until one switches another's on: from there on every entity
    // after the last one visited is looked at in turn, as if all were in the list.
    std::size_t next = 0;
    for (std::uint32_t i : updating) {
        if (m_SwitchedOn != switchedOnAtStart) {
            break;
        }
        visit(snapshot[i]);
        next = i + 1;
    }
    // With updates on for 0, 2 and 5, and entity 2 switching on 1 and 3, the first loop stops with
    // next at 3. This one then visits 3, 4 and 5; 4 is passed over by its flag, and 1 waits for
    // the next update.
    if (m_SwitchedOn != switchedOnAtStart) {
        for (std::size_t i = next; i < snapshot.size(); ++i) {
            visit(snapshot[i]);
        }
    }
    // Handed back even when outdated, so the next call can reuse the allocated storage.
    m_UpdateSnapshot = std::move(snapshot);
    m_Updating = std::move(updating);
    m_SnapshotVersion = version;
    m_UpdatingVersion = switchVersion;
}

// Any switch outdates the cached index list. Only switching on is counted apart, as it can add
// entities a running update would miss; one switched off is caught by the flag check during the
// visit.
void EntityComponent::FrameUpdatesSwitched(bool on) {
    ++m_SwitchVersion;
    if (on) {
        ++m_SwitchedOn;
    }
}

void EntityComponent::FlushRecycle(double now) {
    // Taken out as a whole because OnRecycle may hide more entities; those gather in m_Recycle for
    // the next flush.
    std::vector<EntityLogic*> hidden = std::move(m_Recycle);
    m_Recycle.clear();
    for (EntityLogic* e : hidden) {
        Node* node = e->GetNode();
        std::unique_ptr<Node> owned;
        if (node && !node->IsDestroyed()) {
            // Takes the node from wherever it hangs, which may still be below a former parent
            // entity, and hands its ownership to the pool entry.
            owned = node->Release();
        }
        if (!owned || !e->m_Group) {
            // Marked for destruction by someone else: let the scene delete it.
            e->m_Owner = nullptr;
            continue;
        }
        e->m_Status = EntityLogic::Status::Pooled;
        EntityGroup& group = *e->m_Group;
        group.m_Pool.push_back({std::move(owned), e, now});
        e->OnRecycle();
        std::size_t capacity = static_cast<std::size_t>(std::max(0, group.m_Def.instanceCapacity));
        // The oldest instances go first: with a capacity of 2, a third one pushes out the front. A
        // capacity of zero or less destroys the instance just pooled, after its OnRecycle, so e
        // must not be used after this loop.
        while (group.m_Pool.size() > capacity) {
            DestroyPooled(group.m_Pool.front());
            group.m_Pool.erase(group.m_Pool.begin());
        }
    }
}

// Each group is checked once per release interval, so an instance can outlive its expire time.
// With both at 60 and sweeps at 60 and 120, one pooled at 10 is 50 old at the first and goes at
// the second, aged 110. Spares are not touched.
void EntityComponent::SweepPools(double now) {
    for (auto& g : m_Groups) {
        if (now - g->m_LastSweep < g->m_Def.instanceAutoReleaseInterval) {
            continue;
        }
        g->m_LastSweep = now;
        auto& pool = g->m_Pool;
        for (auto& p : pool) {
            if (now - p.since >= g->m_Def.instanceExpireTime) {
                DestroyPooled(p);
            }
        }
        // DestroyPooled leaves an entry with a null node, which marks it for removal here, after
        // the walk over the pool is done.
        pool.erase(std::remove_if(pool.begin(), pool.end(),
                                  [](const EntityGroup::Pooled& p) { return !p.node; }),
                   pool.end());
    }
}

// The logic lives on the node, so its owner is cleared before the node is destroyed. The emptied
// entry stays in the pool, and erasing it is up to the caller.
void EntityComponent::DestroyPooled(EntityGroup::Pooled& pooled) {
    if (pooled.logic) {
        pooled.logic->m_Owner = nullptr;
    }
    pooled.node.reset();
    pooled.logic = nullptr;
}

// Removes the pointers this component holds to a logic that is being destroyed. It runs no
// callbacks and fires no event; children merely lose their parent link. An entity whose OnHide
// destroys its own node arrives here with the status Hiding.
void EntityComponent::OnLogicDestroyed(EntityLogic& entity) {
    using Status = EntityLogic::Status;
    ++m_Forgotten;
    if (entity.Available() || entity.m_Status == Status::Hiding) {
        Log::Warning("Entity " + Quote(entity.Id()) +
                     " was destroyed while it was shown; it is forgotten.");
        if (auto it = m_Loaded.find(entity.Id()); it != m_Loaded.end() && it->second == &entity) {
            m_Loaded.erase(it);
        }
        if (entity.m_Group) {
            EraseValue(entity.m_Group->m_Entities, &entity);
            ++m_MembersVersion;
        }
        if (entity.m_Parent) {
            EraseValue(entity.m_Parent->m_Children, &entity);
            entity.m_Parent = nullptr;
        }
        for (EntityLogic* c : entity.m_Children) {
            c->m_Parent = nullptr;
        }
        entity.m_Children.clear();
    }
    // Outside the branch because a Hidden entity has left the other lists but may still wait here,
    // and FlushRecycle would otherwise use a destroyed logic.
    EraseValue(m_Recycle, &entity);
    entity.m_Status = Status::New;
    entity.m_Owner = nullptr;
}

}  // namespace fw
