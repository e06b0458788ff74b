#include <gtest/gtest.h>

#include <vector>

#include "framework/scene/Node.h"

namespace {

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
    EXPECT_NEAR(w.x, 10, 1e-5);
    EXPECT_NEAR(w.y, 2, 1e-5);
    b->SetWorldPosition({0, 0});
    EXPECT_NEAR(b->WorldPosition().x, 0, 1e-5);
    EXPECT_NEAR(b->WorldPosition().y, 0, 1e-5);
    fw::Vec2 local = a->WorldToLocal(a->LocalToWorld({3, 4}));
    EXPECT_NEAR(local.x, 3, 1e-5);
    EXPECT_NEAR(local.y, 4, 1e-5);
}

TEST(Node, FindByPathAndPath) {
    fw::Scene scene;
    fw::Node* ui = scene.Root().CreateChild("Builtin")->CreateChild("UI");
    fw::Node* cam = ui->CreateChild("UICamera");
    EXPECT_EQ(scene.Find("Builtin/UI/UICamera"), cam);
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
    parent->SetActive(false);
    EXPECT_FALSE(child->ActiveInHierarchy());
    scene.Update({});
    EXPECT_EQ(updates, 1);
    parent->SetActive(true);
    child->Destroy();
    EXPECT_EQ(detached, 0);  // still there until the end of the update
    EXPECT_FALSE(ref);       // but no longer reachable through a reference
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
    n->SetParent(b, true);
    EXPECT_EQ(n->Parent(), b);
    EXPECT_NEAR(n->WorldPosition().x, 6, 1e-5);
    EXPECT_NEAR(n->WorldPosition().y, 6, 1e-5);
}

}  // namespace

namespace {

struct Listener {
    virtual ~Listener() = default;
};
struct Base : fw::Component {};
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
    n->RemoveComponent(first);
    EXPECT_EQ(n->GetComponent<Base>(), derived);
    n->RemoveComponent(derived);
    EXPECT_EQ(n->GetComponent<Base>(), nullptr);
    EXPECT_EQ(n->GetComponent<Listener>(), nullptr);
}

}  // namespace
