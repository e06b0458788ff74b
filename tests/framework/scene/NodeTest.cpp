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
