/*
 * Checks that a static registry of named builders turns JSON into components on a node, and whole
 * JSON descriptions into node trees. The fixture registers one component, Lamp, and supplies a
 * context whose layer lookup stands in for real project settings. Create applies a single
 * component to an existing node, while BuildNode walks a description with its children and returns
 * the root. Errors are exceptions, and their exact text is part of what is tested. Because the
 * registry is shared by the whole process, it is reset around each test.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "framework/core/ComponentFactory.h"
#include "framework/scene/Node.h"

namespace {

using nlohmann::json;

// Counts how often it was enabled, to see when a built tree comes alive.
struct Lamp : fw::Component {
    int enabled = 0;
    float brightness = 0.f;
    void OnEnable() override { ++enabled; }
};

class ComponentFactoryTest : public ::testing::Test {
protected:
    // Transform, Tag and Layer are used below without being registered here, so Reset has to leave
    // those builders available.
    void SetUp() override {
        fw::ComponentFactory::Reset();
        fw::ComponentFactory::Register(
            "Lamp", [](fw::Node& node, const json& params, const fw::FactoryContext&) {
                // A missing brightness gives 1, while a value of the wrong type makes ReadFloat
                // throw, as the "max" case further down shows.
                node.AddComponent<Lamp>()->brightness = fw::ReadFloat(params, "brightness", 1.f);
            });
        // Knows only "Ground". Returning nullopt is not an error in itself: "Default" and "5"
        // still resolve to 0 and 5 without help from this lookup.
        m_Ctx.layerByName = [](std::string_view name) -> std::optional<int> {
            if (name == "Ground") {
                return 8;
            }
            return std::nullopt;
        };
    }
    void TearDown() override { fw::ComponentFactory::Reset(); }

    // Returns the message of the exception, or a marker text that no expected message equals, so a
    // build that wrongly succeeds fails the comparison.
    std::string BuildError(const json& desc) {
        try {
            fw::ComponentFactory::BuildNode(desc, m_Ctx);
        } catch (const std::exception& e) {
            return e.what();
        }
        return "(no error)";
    }

    fw::FactoryContext m_Ctx;
};

TEST_F(ComponentFactoryTest, UnknownTypeIsAnErrorNamingIt) {
    fw::Node node("n");
    try {
        fw::ComponentFactory::Create(node, "SpriteRendrer", json::object(), m_Ctx);
        // Reached only if Create did not throw; FAIL then leaves the test body.
        FAIL() << "no exception";
    } catch (const std::invalid_argument& e) {
        EXPECT_STREQ(e.what(), "Unknown component type 'SpriteRendrer'.");
    }
    EXPECT_TRUE(fw::ComponentFactory::Has("Lamp"));
    EXPECT_TRUE(fw::ComponentFactory::Unregister("Lamp"));
    EXPECT_FALSE(fw::ComponentFactory::Has("Lamp"));
    EXPECT_THROW(fw::ComponentFactory::Register(
                     "", [](fw::Node&, const json&, const fw::FactoryContext&) {}),
                 std::invalid_argument);
}

TEST_F(ComponentFactoryTest, BuiltinsSetTheNodesOwnFields) {
    fw::Node node("n");
    // A single number for scale applies to both axes, hence (2, 2) below.
    fw::ComponentFactory::Create(
        node, "Transform", json{{"position", {1, 2, 3}}, {"rotation", 90}, {"scale", 2}}, m_Ctx);
    fw::ComponentFactory::Create(node, "Tag", json{{"tag", "Fruit"}}, m_Ctx);
    fw::ComponentFactory::Create(node, "Layer", json{{"layer", "Ground"}}, m_Ctx);
    EXPECT_EQ(node.LocalPosition(), (fw::Vec3{1, 2, 3}));
    EXPECT_FLOAT_EQ(node.LocalRotation(), 90.f);
    EXPECT_EQ(node.LocalScale(), (fw::Vec2{2, 2}));
    EXPECT_EQ(node.Tag(), "Fruit");
    EXPECT_EQ(node.Layer(), 8);

    struct Case {
        json layer;
        int expected;  // -1: an error naming the layer
    };
    // The node enters this loop on layer 8, so "Default" giving 0 proves a real write. A layer may
    // be a name, a number in a string or a plain number.
    for (const Case& c : {Case{"Default", 0}, Case{"5", 5}, Case{3, 3}, Case{"Sky", -1}}) {
        SCOPED_TRACE(c.layer.dump());
        if (c.expected >= 0) {
            fw::ComponentFactory::Create(node, "Layer", json{{"layer", c.layer}}, m_Ctx);
            EXPECT_EQ(node.Layer(), c.expected);
        } else {
            // The inner catch checks the message and rethrows, so that EXPECT_THROW can still
            // check the type.
            EXPECT_THROW(
                {
                    try {
                        fw::ComponentFactory::Create(node, "Layer", json{{"layer", c.layer}},
                                                     m_Ctx);
                    } catch (const std::invalid_argument& e) {
                        EXPECT_STREQ(e.what(), "Unknown layer 'Sky'.");
                        throw;
                    }
                },
                std::invalid_argument);
        }
    }
    EXPECT_THROW(fw::ComponentFactory::Create(node, "Tag", json::object(), m_Ctx),
                 std::invalid_argument);
}

TEST_F(ComponentFactoryTest, BuildsATreeThatComesAliveOnlyWhenActivated) {
    // nlohmann reads a brace list of string-keyed pairs as an object and other lists as arrays, so
    // the extra braces keep "components" and "children" arrays of objects.
    json desc = {
        {"name", "Level"},
        {"position", {0, -1}},
        {"layer", "Ground"},
        {"components", {{{"type", "Lamp"}, {"brightness", 0.5}}}},
        {"children",
         {{{"name", "RedLine"}, {"tag", "Line"}, {"components", {{{"type", "Lamp"}}}}},
          {{"name", "Off"}, {"active", false}}}},
    };
    // The last argument leaves the root inactive, which holds back OnEnable in the whole tree.
    auto root = fw::ComponentFactory::BuildNode(desc, m_Ctx, false);
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->Name(), "Level");
    EXPECT_EQ(root->Layer(), 8);
    EXPECT_EQ(root->LocalPosition(), (fw::Vec3{0, -1, 0}));
    fw::Node* line = root->Find("RedLine");
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->Tag(), "Line");
    EXPECT_FALSE(root->Find("Off")->ActiveSelf());
    Lamp* rootLamp = root->GetComponent<Lamp>();
    Lamp* lineLamp = line->GetComponent<Lamp>();
    ASSERT_TRUE(rootLamp && lineLamp);
    EXPECT_FLOAT_EQ(rootLamp->brightness, 0.5f);
    // The counters only go up, so a sum of 0 means that neither lamp was enabled.
    EXPECT_EQ(rootLamp->enabled + lineLamp->enabled, 0);
    root->SetActive(true);
    EXPECT_EQ(rootLamp->enabled, 1);
    EXPECT_EQ(lineLamp->enabled, 1);
}

TEST_F(ComponentFactoryTest, BuildErrorsNameTheNodeAndTheFault) {
    struct Case {
        json desc;
        std::string expected;
    };
    // Nested nodes are named by their path, as in 'Fruit/Sprite', and components by index and
    // type. The 42 has no name of its own, so that message names its parent instead.
    const Case cases[] = {
        {json{{"name", "Fruit"}, {"colour", "red"}}, "node 'Fruit': unknown key \"colour\""},
        {json{{"name", "Fruit"},
              {"children", {{{"name", "Sprite"}, {"components", {{{"type", "Glow"}}}}}}}},
         "node 'Fruit/Sprite': component 0 (Glow): Unknown component type 'Glow'."},
        {json{{"name", "Fruit"}, {"components", {{{"type", "Lamp"}, {"brightness", "max"}}}}},
         "node 'Fruit': component 0 (Lamp): \"brightness\" must be a number"},
        {json{{"name", "Fruit"}, {"position", {1}}}, "node 'Fruit': expected [x, y, z], got [1]"},
        {json{{"name", "Fruit"}, {"children", {42}}},
         "node under 'Fruit': a node must be a JSON object"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(BuildError(c.desc), c.expected);
    }
}

}  // namespace
