/*
 * Checks how a tree of nodes behaves as it changes: composed transforms, lookup by path and by
 * component type, which components update and in what order, change stamps, and references to dead
 * nodes. The tests build a small tree below a Scene's root and alter it. Where they call
 * Scene::Update, it runs the component updates and also carries out destructions that Destroy has
 * merely marked. The change clocks are static on Node, so tests compare them before and after a
 * change instead of expecting fixed numbers.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "framework/scene/Node.h"

namespace {

// The counters belong to the test and are reached by pointer, so they can still be read once the
// component is gone.
struct Counter : fw::Component {
    int* updates;
    int* detached;
    Counter(int* u, int* d) : updates(u), detached(d) {}
    void Update(const fw::FrameTime&) override { ++*updates; }
    void OnDetach() override { ++*detached; }
};

TEST(Node, WorldTransformComposesThroughParents) {
    fw::Scene scene;
    fw::Node* a = scene.Root().CreateChild("a");
    a->SetLocalPosition({10, 0});
    a->SetLocalRotation(90);
    a->SetLocalScale(2);
    fw::Node* b = a->CreateChild("b");
    b->SetLocalPosition({1, 0});
    fw::Vec3 w = b->WorldPosition();
    // Scale applies first, then rotation, then position: (1, 0) becomes (2, 0), turned by 90
    // degrees (0, 2), and moved by a's position (10, 2).
    EXPECT_NEAR(w.x, 10, 1e-5);
    EXPECT_NEAR(w.y, 2, 1e-5);
    // Setting a world position has to undo the parent's transform: the offset (-10, 0) from a is
    // turned back to (0, 10) and halved, so b's local position becomes (0, 5).
    b->SetWorldPosition({0, 0});
    EXPECT_NEAR(b->WorldPosition().x, 0, 1e-5);
    EXPECT_NEAR(b->WorldPosition().y, 0, 1e-5);
    // On the way out (3, 4) maps to (2, 6) in the world; the way back must restore it.
    fw::Vec2 local = a->WorldToLocal(a->LocalToWorld({3, 4}));
    EXPECT_NEAR(local.x, 3, 1e-5);
    EXPECT_NEAR(local.y, 4, 1e-5);
}

TEST(Node, FindByPathAndPath) {
    fw::Scene scene;
    fw::Node* ui = scene.Root().CreateChild("Builtin")->CreateChild("UI");
    fw::Node* cam = ui->CreateChild("UICamera");
    EXPECT_EQ(scene.Find("Builtin/UI/UICamera"), cam);
    // The root's own name is not part of the path, so Path returns the same string that the
    // scene's Find accepts.
    EXPECT_EQ(cam->Path(), "Builtin/UI/UICamera");
    EXPECT_EQ(scene.Find("Builtin/UI/Missing"), nullptr);
    EXPECT_EQ(ui->Find("UICamera"), cam);
}

TEST(Node, InactiveSubtreesAreNotUpdatedAndDestroyIsDeferred) {
    fw::Scene scene;
    int updates = 0, detached = 0;
    fw::Node* parent = scene.Root().CreateChild("p");
    fw::Node* child = parent->CreateChild("c");
    child->AddComponent<Counter>(&updates, &detached);
    fw::NodeRef ref(child);
    scene.Update({});
    EXPECT_EQ(updates, 1);
    // The parent is switched off, not the child; the child's component must be skipped all the
    // same, because activity is decided by the whole chain above it.
    parent->SetActive(false);
    EXPECT_FALSE(child->ActiveInHierarchy());
    scene.Update({});
    EXPECT_EQ(updates, 1);
    parent->SetActive(true);
    child->Destroy();
    EXPECT_EQ(detached, 0);  // still there until the end of the update
    EXPECT_FALSE(ref);       // but no longer reachable through a reference
    // The pending destruction is carried out here: OnDetach runs once and the parent loses the
    // child.
    scene.Update({});
    EXPECT_EQ(detached, 1);
    EXPECT_EQ(parent->ChildCount(), 0u);
}

TEST(Node, ReparentKeepsWorldPosition) {
    fw::Scene scene;
    fw::Node* a = scene.Root().CreateChild("a");
    a->SetLocalPosition({5, 5});
    fw::Node* b = scene.Root().CreateChild("b");
    b->SetLocalPosition({-3, 2});
    fw::Node* n = a->CreateChild("n");
    n->SetLocalPosition({1, 1});
    // With true the world position (5, 5) + (1, 1) = (6, 6) is kept, so the local position has to
    // become (9, 4) under b at (-3, 2).
    n->SetParent(b, true);
    EXPECT_EQ(n->Parent(), b);
    EXPECT_NEAR(n->WorldPosition().x, 6, 1e-5);
    EXPECT_NEAR(n->WorldPosition().y, 6, 1e-5);
}

}  // namespace

namespace {

// Not derived from Component, so GetComponent can find it only through the dynamic type of the
// object that also has it as a base.
struct Listener {
    virtual ~Listener() = default;
};
struct Base : fw::Component {};
// The Listener part lies at another address than the Base part, so a lookup by Listener must
// return a properly cast pointer, not the component's own.
struct Derived : Base, Listener {};
struct Other : fw::Component {};

// GetComponent remembers what it found; removing or adding components must never leave it
// answering with a component that is gone or with the wrong one of several.
TEST(Node, GetComponentFollowsChangesOfTheComponentList) {
    fw::Scene scene;
    fw::Node* n = scene.Root().CreateChild("n");
    EXPECT_EQ(n->GetComponent<Base>(), nullptr);
    auto* first = n->AddComponent<Base>();
    EXPECT_EQ(n->GetComponent<Base>(), first);  // not a remembered "none"
    auto* derived = n->AddComponent<Derived>();
    EXPECT_EQ(n->GetComponent<Base>(), first);  // still the first that is a Base
    EXPECT_EQ(n->GetComponent<Listener>(), static_cast<Listener*>(derived));  // cross-cast
    EXPECT_EQ(n->GetComponent<Listener>(), static_cast<Listener*>(derived));  // remembered
    EXPECT_EQ(n->GetComponent<Other>(), nullptr);
    // The remembered answer has to go with the removed component; the next match for Base is then
    // the Derived one.
    n->RemoveComponent(first);
    EXPECT_EQ(n->GetComponent<Base>(), derived);
    // This one object answered both the Base and the Listener lookup, so both remembered answers
    // must be dropped.
    n->RemoveComponent(derived);
    EXPECT_EQ(n->GetComponent<Base>(), nullptr);
    EXPECT_EQ(n->GetComponent<Listener>(), nullptr);
}

}  // namespace

namespace scenewalk {

struct Plain : fw::Component {};
struct Named : fw::Component {
    std::vector<std::string>* log;
    std::string name;
    Named(std::vector<std::string>* l, std::string n) : log(l), name(std::move(n)) {}
    void Update(const fw::FrameTime&) override { log->push_back(name); }
};
struct DerivedNamed : Named {
    using Named::Named;
};
struct Sealed : fw::Component {
private:
    void Update(const fw::FrameTime&) final {}
};
// These checks run in the compiler, so a wrong answer breaks the build instead of a test run.
static_assert(!fw::Component::DeclaresUpdate<Plain>());
static_assert(fw::Component::DeclaresUpdate<Named>());
static_assert(fw::Component::DeclaresUpdate<DerivedNamed>());  // inherited below Component
static_assert(fw::Component::DeclaresUpdate<Sealed>());        // cannot see it: assume one
// The constant settles the question: with false the type counts as having no update, although it
// inherits Sealed's override and would otherwise be assumed to have one.
struct SealedAndSaysSo : Sealed {
    static constexpr bool kSceneUpdate = false;
};
static_assert(!fw::Component::DeclaresUpdate<SealedAndSaysSo>());

}  // namespace scenewalk

TEST(Node, UpdatesFollowComponentsWhereverTheTreeMovesThem) {
    using scenewalk::Named;
    fw::Scene scene;
    std::vector<std::string> log;
    // Clears the log first and returns a copy, so an expectation sees the updates of a single
    // frame.
    auto frame = [&] {
        log.clear();
        scene.Update({});
        return log;
    };
    // a/b/c, with a plain sibling subtree d/e that has nothing to update.
    fw::Node* a = scene.Root().CreateChild("a");
    fw::Node* b = a->CreateChild("b");
    fw::Node* c = b->CreateChild("c");
    fw::Node* d = scene.Root().CreateChild("d");
    fw::Node* e = d->CreateChild("e");
    e->AddComponent<scenewalk::Plain>();
    a->AddComponent<Named>(&log, "a");
    c->AddComponent<Named>(&log, "c1");
    auto* c2 = c->AddComponent<scenewalk::DerivedNamed>(&log, "c2");
    // A parent runs before its children, and components of one node run in the order they were
    // added.
    EXPECT_EQ(frame(), (std::vector<std::string>{"a", "c1", "c2"}));  // tree order

    b->SetParent(e);  // c moves under the plain subtree
    // The order looks the same, but c's components must now be reached through d and e, which had
    // nothing to update until b arrived.
    EXPECT_EQ(frame(), (std::vector<std::string>{"a", "c1", "c2"}));
    d->SetAsLastSibling();
    // d was already the root's last child, so the subtrees keep their order; e's new component
    // runs ahead of those in c below it.
    e->AddComponent<Named>(&log, "e");
    EXPECT_EQ(frame(), (std::vector<std::string>{"a", "e", "c1", "c2"}));

    c->RemoveComponent(c2);
    EXPECT_EQ(frame(), (std::vector<std::string>{"a", "e", "c1"}));

    // Release hands ownership to the caller, so held keeps b and c alive while they are outside
    // the tree.
    std::unique_ptr<fw::Node> held = b->Release();  // out of the scene: not updated
    EXPECT_EQ(frame(), (std::vector<std::string>{"a", "e"}));
    a->AddChild(std::move(held));
    EXPECT_EQ(frame(), (std::vector<std::string>{"a", "c1", "e"}));

    // A destroyed subtree leaves nothing behind to walk into; a new updater below it is seen.
    b->Destroy();
    EXPECT_EQ(frame(), (std::vector<std::string>{"a", "e"}));
    e->RemoveComponent(e->GetComponent<Named>());
    EXPECT_EQ(frame(), (std::vector<std::string>{"a"}));
    // f has no component of its own, yet the walk must pass through it to reach g.
    a->CreateChild("f")->CreateChild("g")->AddComponent<Named>(&log, "g");
    EXPECT_EQ(frame(), (std::vector<std::string>{"a", "g"}));
}

TEST(Node, EveryTransformLayerOrParentChangeTakesANewStamp) {
    fw::Scene scene;
    fw::Node* other = scene.Root().CreateChild("other");
    fw::Node* n = scene.Root().CreateChild("n");
    // Each entry pairs a label for failure messages with one change. The entries run in order on
    // the same node, so a later one starts from what the earlier ones left. The parent entry picks
    // whichever parent n does not have, so that it is a real move.
    const struct {
        const char* what;
        std::function<void()> change;
    } cases[] = {
        {"local position",
         [&] {
             n->SetLocalPosition({1.f, 2.f, 0.f});
         }},
        {"local rotation", [&] { n->SetLocalRotation(30.f); }},
        {"local scale", [&] { n->SetLocalScale(2.f); }},
        {"layer", [&] { n->SetLayer(3); }},
        {"world position",
         [&] {
             n->SetWorldPosition({4.f, 0.f, 0.f});
         }},
        {"world rotation", [&] { n->SetWorldRotation(10.f); }},
        {"parent", [&] { n->SetParent(n->Parent() == other ? &scene.Root() : other, false); }},
    };
    for (const auto& c : cases) {
        // The clock is shared by all nodes. Code that remembers its value can later tell from a
        // larger stamp that a node has changed since.
        const std::uint64_t before = fw::Node::ChangeClock();
        EXPECT_LE(n->ChangeStamp(), before) << c.what;
        c.change();
        EXPECT_GT(n->ChangeStamp(), before) << c.what;
        // n made the latest change, so its stamp is the clock's present value and not merely a
        // larger one than before.
        EXPECT_EQ(n->ChangeStamp(), fw::Node::ChangeClock()) << c.what;
        (void)n->WorldPosition();  // reading changes nothing
        (void)n->Layer();
        EXPECT_EQ(n->ChangeStamp(), fw::Node::ChangeClock()) << c.what;
    }
}

namespace {

struct Watcher : fw::Component {
    static constexpr bool kWatchesTransform = true;
};

}  // namespace

TEST(Node, OnlyChangesOfWatchedNodesAndTheirParentsMoveTheWatchedClock) {
    fw::Scene scene;
    fw::Node* a = scene.Root().CreateChild("a");
    fw::Node* body = a->CreateChild("body");
    fw::Node* sibling = a->CreateChild("sibling");
    fw::Node* elsewhere = scene.Root().CreateChild("elsewhere");
    fw::Node* below = body->CreateChild("below");  // under the watcher, watching nothing
    Watcher* watcher = body->AddComponent<Watcher>();
    float turn = 0.f;
    auto moves = [&](fw::Node* n) {
        const std::uint64_t before = fw::Node::WatchedChangeClock();
        // The angle grows with every call, so each call is a real change; a clock that stands
        // still then means that no watcher is concerned.
        n->SetLocalRotation(turn += 1.f);
        return fw::Node::WatchedChangeClock() != before;
    };
    // Turning body, a or the root alters body's world transform, so all three count. sibling and
    // elsewhere are off that chain, and turning below moves nothing above it.
    EXPECT_TRUE(moves(body));
    EXPECT_TRUE(moves(a));
    EXPECT_TRUE(moves(&scene.Root()));
    EXPECT_FALSE(moves(sibling));
    EXPECT_FALSE(moves(elsewhere));
    EXPECT_FALSE(moves(below));

    // The counts follow the subtree to its new parent.
    body->SetParent(elsewhere);
    EXPECT_TRUE(moves(elsewhere));
    EXPECT_FALSE(moves(a));

    // A second watcher below, then the first removed: the chain still watches for the second.
    fw::Node* probe = body->CreateChild("probe");
    probe->AddComponent<Watcher>();
    // Removing one of two watchers must take away its own share and no more: body still counts
    // because turning it moves probe.
    body->RemoveComponent(watcher);
    EXPECT_TRUE(moves(body));
    EXPECT_TRUE(moves(probe));

    // Destroyed with its node: nothing up the old chain watches any more.
    probe->Destroy();
    // The destruction takes effect in this update, and probe's share on body and elsewhere has to
    // go with it.
    scene.Update({});
    EXPECT_FALSE(moves(body));
    EXPECT_FALSE(moves(elsewhere));

    // Released and added elsewhere (how pools move instances).
    fw::Node* pooled = sibling->CreateChild("pooled");
    pooled->AddComponent<Watcher>();
    EXPECT_TRUE(moves(sibling));
    // Leaving a parent must take the subtree's watchers off the old chain, and AddChild must enter
    // them on the new one; otherwise sibling would go on counting or elsewhere would stay silent.
    std::unique_ptr<fw::Node> owned = pooled->Release();
    EXPECT_FALSE(moves(sibling));
    elsewhere->AddChild(std::move(owned));
    EXPECT_TRUE(moves(elsewhere));
}

TEST(Node, AReferenceToADeadNodeStaysNullWhenItsPlaceIsReused) {
    fw::Scene scene;
    std::vector<fw::NodeRef> dead;
    for (int i = 0; i < 3; ++i) {
        fw::Node* n = scene.Root().CreateChild("n");
        dead.emplace_back(n);
        // Resetting the released pointer destroys the node at once, without waiting for a scene
        // update, so its place is free for later nodes.
        n->Release().reset();
    }
    std::vector<fw::Node*> live;
    for (int i = 0; i < 3; ++i) {
        live.push_back(scene.Root().CreateChild("m"));  // the dead nodes' places, reused
    }
    // An address alone would not do here: a live node may now sit where the dead one was, and the
    // old reference must still answer null.
    for (const fw::NodeRef& ref : dead) {
        EXPECT_EQ(ref.Get(), nullptr);
    }
    for (fw::Node* n : live) {
        EXPECT_EQ(fw::NodeRef(n).Get(), n);
    }
    EXPECT_EQ(fw::NodeRef().Get(), nullptr);
    EXPECT_EQ(fw::NodeRef(nullptr).Get(), nullptr);
}
