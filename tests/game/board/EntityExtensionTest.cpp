/*
 * Checks how board entities are shown, hidden and built ahead through EntityExtension, and that
 * the JSON templates named by the entity table can be built. Showing returns an id at once, and
 * the tests run a frame before they look the entity up by that id. BoardRig supplies the running
 * board, and LogCapture collects log lines, so a refused request is checked by its message as well
 * as by its result.
 */
#include <gtest/gtest.h>

#include <any>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "BoardTestSupport.h"
#include "framework/core/ComponentFactory.h"
#include "game/config/AssetUtility.h"
#include "game/config/GMEntityInfo.h"

namespace {

using boardtest::BoardRig;
using boardtest::LogCapture;
using tavrik::EntityExtension;

TEST(EntityExtension, MissingDataOrRowWarnsAndShowsNothing) {
    BoardRig rig;
    {
        LogCapture warnings;
        // A result of 0 means that nothing was shown. Generated ids are negative, so the two can't
        // be confused.
        EXPECT_EQ(EntityExtension::ShowFruitEntity(nullptr), 0);
        EXPECT_EQ(warnings.Lines(), std::vector<std::string>{"Data is invalid."});
    }
    {
        LogCapture warnings;
        // Here 77 is the entity's own id and 9999 the table row it asks for; only the row number
        // appears in the warning.
        auto data = std::make_shared<tavrik::EntityData>(77, 9999);
        EXPECT_EQ(EntityExtension::ShowFruitEntity(data), 0);
        EXPECT_EQ(warnings.Lines(),
                  std::vector<std::string>{"Can not load entity id '9999' from data table."});
    }
    // Two frames give a wrongly queued entity time to appear before the count is taken.
    rig.Run(2);
    EXPECT_EQ(rig.Entities().EntityCount(), 0u);
}

TEST(EntityExtension, GeneratedIdsCountDownFromMinusTwo) {
    // The counter is static and outlives a single test, so the exact numbers below hold only after
    // a reset.
    tavrik::EntityExtensionBase::ResetSerialId();
    EXPECT_EQ(EntityExtension::GenerateSerialId(), -2);
    EXPECT_EQ(EntityExtension::GenerateSerialId(), -3);
    // Data built without an id of its own draws one from the same counter, hence -4 after -2 and
    // -3.
    EXPECT_EQ(tavrik::EntityData(5).Id(), -4);
}

TEST(EntityExtension, ShownEntityTakesNameAndPlaceFromItsData) {
    BoardRig rig;
    const int id = rig.ShowFruit(3, tavrik::FruitCreateType::Born, {1.f, 2.f, 0.f});
    EXPECT_LT(id, 0);
    rig.Run(1);
    tavrik::FruitEntity* fruit = rig.Fruit(id);
    ASSERT_NE(fruit, nullptr);
    EXPECT_EQ(fruit->GetNode()->Name(), "[Entity " + std::to_string(id) + "]");
    EXPECT_EQ(fruit->GetNode()->WorldPosition(), (fw::Vec3{1.f, 2.f, 0.f}));
    EXPECT_EQ(EntityExtension::GetGameEntity(id), fruit);

    // Hiding takes effect for lookups at once: no frame runs before the next check.
    EntityExtension::HideEntity(*fruit);
    EXPECT_EQ(EntityExtension::GetGameEntity(id), nullptr);
    EntityExtension::ForceHideEntity(id);  // gone already: nothing happens
}

// The board's fruits are built ahead in budgets, for the mode to be played, and shown from there.
TEST(EntityExtension, PrepareBoardBuildsTheModesFruitsInBudgetsAndShowsTakeThem) {
    BoardRig rig;
    fw::EntityGroup& fruits = *rig.Entities().GetEntityGroup(EntityExtension::FruitGroupName);
    fw::EntityGroup& effects = *rig.Entities().GetEntityGroup(EntityExtension::EffectGroupName);
    auto spares = [&](const char* asset) {
        return fruits.SpareCount(tavrik::AssetUtility::GetEntityAsset(asset));
    };
    // The second argument caps how many entities one call builds, and the result tells whether the
    // board is ready: false after the first 6, true once a call without a cap has built the rest.
    EXPECT_FALSE(EntityExtension::PrepareBoard(false, 6));
    EXPECT_EQ(fruits.SpareCount() + effects.SpareCount(), 6u);
    EXPECT_TRUE(EntityExtension::PrepareBoard(false));
    EXPECT_TRUE(EntityExtension::PrepareBoard(false, 6));  // nothing missing
    const std::size_t prepared = fruits.SpareCount();
    EXPECT_GT(spares("Fruit_1"), spares("Fruit_11"));
    EXPECT_GT(spares("Fruit_11"), 0u);
    EXPECT_EQ(spares("Fruit_111"), 0u);  // the sesame mode's
    EXPECT_GT(effects.SpareCount(), 0u);

    const int id = rig.ShowFruit(1, tavrik::FruitCreateType::Born, {0.f, 0.f, 0.f});
    rig.Run(1);
    ASSERT_NE(rig.Fruit(id), nullptr);
    // Showing took a spare instead of building a new node, so the stock falls by exactly one.
    EXPECT_EQ(fruits.SpareCount(), prepared - 1);
    EXPECT_TRUE(EntityExtension::PrepareBoard(true));
    // The sesame mode's smallest fruit gets as many as the watermelon's had before one was shown.
    EXPECT_EQ(spares("Fruit_111"), spares("Fruit_1") + 1);
}

TEST(EntityExtension, UserDataThatIsNoEntityDataIsRefused) {
    BoardRig rig;
    const std::string asset = tavrik::AssetUtility::GetEntityAsset("Fruit_2");
    boardtest::LogCapture errors(fw::LogLevel::Error);
    // The user data holds a plain int where the fruit expects its entity data. The entity still
    // appears, but with one error logged and without a name or data of its own.
    rig.Entities().ShowEntity<tavrik::FruitEntity>(41, asset, "Player", 0, std::any(12));
    rig.Run(1);
    tavrik::FruitEntity* fruit = rig.Fruit(41);
    ASSERT_NE(fruit, nullptr);
    EXPECT_EQ(errors.Count("Entity data is invalid."), 1);
    EXPECT_EQ(fruit->GetNode()->Name(), "Fruit_2");  // the template's, not "[Entity 41]"
    EXPECT_EQ(fruit->GetEntityData(), nullptr);
    rig.Run(5);  // an entity without data does nothing every frame
}

// Every template the entity table names builds with the board's factories, and the fruit kinds
// grow by a steady step from the smallest to the watermelon (the sesame mode the other way).
TEST(EntityTemplates, EveryTableRowBuildsAndFruitSizesStepUp) {
    BoardRig rig;
    fw::FactoryContext ctx;
    // Templates refer to layers by name, so the builder needs this lookup to turn a name into a
    // layer.
    ctx.layerByName = [](std::string_view name) { return tavrik::BoardLayers::Find(name); };
    auto* table = tavrik::GameEntryBase::DataTable()->GetDataTable<tavrik::GMEntityInfo>();
    ASSERT_NE(table, nullptr);
    std::map<int, float> size;
    for (const tavrik::GMEntityInfo& row : table->GetAllDataRows()) {
        const auto path = rig.Resolve(tavrik::AssetUtility::GetEntityAsset(row.AssetName()));
        SCOPED_TRACE(path.string());
        std::ifstream in(path);
        ASSERT_TRUE(in) << "missing template";
        const auto json = nlohmann::json::parse(in);
        std::unique_ptr<fw::Node> node;
        ASSERT_NO_THROW(node = fw::ComponentFactory::BuildNode(json, ctx, false));
        // Ids below 1000 are the fruits of both modes, 11 kinds for each, which gives the 22 sizes
        // counted after the loop.
        if (row.Id() < 1000) {
            EXPECT_EQ(node->Tag(), "Fruit");
            size[row.Id()] = node->LocalScale().x;
        }
    }
    ASSERT_EQ(size.size(), 22u);
    EXPECT_NEAR(size[1], 0.5f, 0.02f);
    EXPECT_NEAR(size[11], 2.3f, 0.05f);
    for (int k = 2; k <= 11; ++k) {
        // Ten steps of about 1.165 lead from 0.5 to 2.3, since 1.165 to the tenth power is about
        // 4.6. The sesame mode runs backwards: for k = 2, fruit 102 has the size of fruit 10, and
        // for k = 11, fruit 111 has that of fruit 1.
        EXPECT_NEAR(size[k] / size[k - 1], 1.165f, 0.01f) << k;
        EXPECT_FLOAT_EQ(size[100 + k], size[12 - k]) << 100 + k;
    }
}

TEST(EntityTemplates, FactoriesNameAnUnknownParameter) {
    BoardRig rig;
    fw::Node node;
    try {
        // The key is misspelt on purpose. The factory must throw and name it, since a silently
        // ignored key would leave the collider without the radius its template asked for.
        fw::ComponentFactory::Create(node, "CircleCollider2D",
                                     nlohmann::json{{"type", "CircleCollider2D"}, {"radious", 1}},
                                     {});
        FAIL() << "a misspelt parameter must not pass";
    } catch (const std::invalid_argument& e) {
        EXPECT_NE(std::string(e.what()).find("radious"), std::string::npos) << e.what();
    }
}

}  // namespace
