/*
 * Checks how asset names become paths, how files in the asset tree are listed, and how entity data
 * gets its ids and holds its parent. The path tests compare strings and touch no files; the
 * listing test builds a small tree in a temporary folder. Some tests share state that outlives
 * them, namely the services in GameEntryBase and the entity id counter, so they set it up before
 * use.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "framework/localization/LocalizationComponent.h"
#include "framework/scene/Node.h"
#include "game/config/AssetUtility.h"
#include "game/config/EntityData.h"
#include "game/shell/GameEntryBase.h"
#include "support/TempDir.h"

namespace {

using tavrik::AssetUtility;
using tavrik::TKLoadType;

// Holds the path templates in one table of actual and expected strings. Any change to a folder or
// extension shows up here, which matters because a wrong path only fails when something tries to
// load it.
TEST(AssetUtility, EveryTemplate) {
    const std::string gm = "Assets/GameMain/GMResources/";
    // OnlyTextInEditor gives the same binary path as Bytes. GetConfigAsset has two forms: with a
    // load type it points into Configs, with the name alone into SerializeData/Config. Several
    // sprite and icon getters give a short path without root or extension, such as Shop/w. For
    // GetMaterialAsset, true as the second argument leaves out the Materials folder, and false
    // equals the call without it.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {AssetUtility::GetConfigAsset("c", TKLoadType::Text), "Assets/GameMain/Configs/c.txt"},
        {AssetUtility::GetConfigAsset("c", TKLoadType::Bytes), "Assets/GameMain/Configs/c.bytes"},
        {AssetUtility::GetConfigAsset("c", TKLoadType::OnlyTextInEditor),
         "Assets/GameMain/Configs/c.bytes"},
        {AssetUtility::GetDataTableAsset("FruitInfo", TKLoadType::Text),
         gm + "DataTables/Txt/FruitInfo.txt"},
        {AssetUtility::GetDataTableAsset("FruitInfo", TKLoadType::Bytes),
         gm + "DataTables/Bytes/FruitInfo.bytes"},
        {AssetUtility::GetDataTableAsset("FruitInfo", TKLoadType::OnlyTextInEditor),
         gm + "DataTables/Bytes/FruitInfo.bytes"},
        {AssetUtility::GetDictionaryAsset("Default", TKLoadType::Text, "ChineseSimplified"),
         "Assets/GameMain/Localization/ChineseSimplified/Dictionaries/Default.xml"},
        {AssetUtility::GetDictionaryAsset("Default", TKLoadType::Bytes, "Korean"),
         "Assets/GameMain/Localization/Korean/Dictionaries/Default.bytes"},
        {AssetUtility::GetFontAsset("f"), gm + "Fonts/f.otf"},
        {AssetUtility::GetFontAsset1("MainFont"), gm + "Fonts/MainFont.ttf"},
        {AssetUtility::GetMusicAsset("bgm"), gm + "Music/bgm.ogg"},
        {AssetUtility::GetMusicAsset("bgm", "wav"), gm + "Music/bgm.wav"},
        {AssetUtility::GetSoundAsset("merge"), gm + "Sounds/merge.ogg"},
        {AssetUtility::GetSoundAsset("merge", "mp3"), gm + "Sounds/merge.mp3"},
        {AssetUtility::GetUISoundAsset("click"), gm + "Sounds/UISound/click.ogg"},
        {AssetUtility::GetRoleSoundAsset("r"), gm + "Sounds/r.ogg"},
        {AssetUtility::GetEntityAsset("Fruit"), gm + "Entities/Fruit.json"},
        {AssetUtility::GetUIFormAsset("GameForm"), gm + "UI/UIForms/GameForm.json"},
        {AssetUtility::GetUISpriteAsset("btn"), gm + "UI/Sprites/btn.png"},
        {AssetUtility::GetSkillIconSpriteAsset("s"), gm + "UI/Sprites/Shop/Skill/s.png"},
        {AssetUtility::Get2DSpriteAsset("fruit_1"), gm + "Entities/Sprite/fruit_1.png"},
        {AssetUtility::GetWeaponSpriteAsset("w"), "Shop/w"},
        {AssetUtility::GetFashionSpriteAsset("f"), "Shop/Fashion/f"},
        {AssetUtility::GetCharacterSpriteAsset("c"), "Shop/Character/c"},
        {AssetUtility::GetUIAsset("u"), gm + "UI/u.png"},
        {AssetUtility::GetShaderAsset("gray"), gm + "Shader/gray.shader"},
        {AssetUtility::GetMaterialAsset("m"), gm + "Materials/m.mat"},
        {AssetUtility::GetMaterialAsset("m", true), gm + "m.mat"},
        {AssetUtility::GetMaterialAsset("m", false), gm + "Materials/m.mat"},
        {AssetUtility::GetFashionMaterialAsset("m"), gm + "Model/Fashion/Materials/m.mat"},
        {AssetUtility::GetUIMaterialAsset("m"), gm + "Materials/m.mat"},
        {AssetUtility::GetAtlasAsset("Game"), gm + "UI/Atlas/Game.spriteatlas"},
        {AssetUtility::GetMapAsset("m"), gm + "Map/m.txt"},
        {AssetUtility::GetEquipIconAsset("e"), "Equip/Icon/e"},
        {AssetUtility::GetEquipBgAsset("3"), "Equip/EquipBg_3"},
        {AssetUtility::GetCommonIconAsset("c"), "Common/c"},
        {AssetUtility::GetBattLeIconAsset("b"), "BattleForm/b"},
        {AssetUtility::GetLuckSpriteAsset("l"), "SkillIcon/l"},
        {AssetUtility::GetTextureAsset("t"), gm + "Textures/t.png"},
        {AssetUtility::GetConfigAsset("c"), gm + "SerializeData/Config/c.asset"},
        {AssetUtility::GetBarrageAsset(7), gm + "SerializeData/BarrageData/BarrageData_7.asset"},
        {AssetUtility::GetBarrageAsset(-12),
         gm + "SerializeData/BarrageData/BarrageData_-12.asset"},
        {AssetUtility::GetKoreographyAsset("song", true), gm + "DancingData/AudioFile/song.asset"},
        {AssetUtility::GetKoreographyAsset("song", false), "/storage/emulated/0/song/.asset"},
        {AssetUtility::GetVideoAsset("v.mp4"), gm + "DancingData/v.mp4"},
        {AssetUtility::GetModelAsset("m"), gm + "Actor/Model/m.FBX"},
        {AssetUtility::GetCameraMovementAsset("c"),
         gm + "SerializeData/CameraMovementInfo/c.asset"},
        {AssetUtility::GetAnimationAsset("a"), gm + "Actor/Animation/a.anim"},
    };
    for (const auto& [actual, expected] : cases) {
        // EXPECT rather than ASSERT lets the loop go on, so one run reports all the paths that
        // differ.
        EXPECT_EQ(actual, expected);
    }
}

TEST(AssetUtility, DictionaryPathFollowsTheLaunchLanguageWithoutALocalisationComponent) {
    // Init is called so that a component registered earlier doesn't decide the language; English
    // is then the fallback.
    tavrik::GameEntryBase::Init();
    EXPECT_EQ(AssetUtility::GetDictionaryAsset("Default", TKLoadType::Text),
              "Assets/GameMain/Localization/English/Dictionaries/Default.xml");
}

// The language is asked for on each call, not stored: after SetLanguage the same getter gives a
// path in the new folder. Text dictionaries end in .xml, binary ones in .bytes.
TEST(AssetUtility, DictionaryPathFollowsTheRegisteredLanguage) {
    fw::LocalizationComponent localization({.language = fw::Language::Korean});
    // Localization() returns a reference to the shared pointer, so assigning to it registers the
    // component.
    tavrik::GameEntryBase::Localization() = &localization;
    EXPECT_EQ(AssetUtility::GetDictionaryAsset("Default", TKLoadType::Bytes),
              "Assets/GameMain/Localization/Korean/Dictionaries/Default.bytes");
    localization.SetLanguage(fw::Language::ChineseSimplified);
    EXPECT_EQ(AssetUtility::GetDictionaryAsset("Default", TKLoadType::Text),
              "Assets/GameMain/Localization/ChineseSimplified/Dictionaries/Default.xml");
    // The component lives on this test's stack, so the shared pointer must be cleared before it
    // goes out of scope; later tests would otherwise read a dead object.
    tavrik::GameEntryBase::Localization() = nullptr;
}

// The listing goes down through the subfolders, returns bare file names without their folders, and
// is sorted by name. Of the five files made here two end in .meta, which leaves a.json, b.png and
// c.txt.
TEST(AssetUtility, GetFilesListsNamesBelowTheFolderWithoutMetaFiles) {
    fwtest::TempDir dir;
    // GetFiles looks for the folder under GameMain inside the given root, so the tree has to be
    // built with that level in between.
    const std::filesystem::path root = dir.Path() / "GameMain" / "UI";
    std::filesystem::create_directories(root / "Deep" / "Deeper");
    for (const auto& file : {root / "b.png", root / "b.png.meta", root / "Deep" / "a.json",
                             root / "Deep" / "Deeper" / "c.txt", root / "Deep" / "x.meta"}) {
        // The temporary stream closes at the end of the statement, so each file is complete on
        // disk before the listing.
        std::ofstream(file) << "x";
    }
    // a.json comes first although it lies one folder deeper than b.png: the order is that of the
    // names, not of the folders.
    EXPECT_EQ(AssetUtility::GetFiles("UI", dir.Path()),
              (std::vector<std::string>{"a.json", "b.png", "c.txt"}));
    // A folder that doesn't exist gives an empty list rather than an exception.
    EXPECT_TRUE(AssetUtility::GetFiles("NoSuchFolder", dir.Path()).empty());
    tavrik::GameEntryBase::Init();
    EXPECT_TRUE(AssetUtility::GetFiles("UI").empty());  // no app, no asset tree
}

// Generated ids run downwards and start below the player's -1, so they can't meet it. The one
// counter serves direct calls and both data types: -2 for the call, -3 for EntityData, -4 for
// EntityDataAutoId, then -5, since the chosen id 7 in between uses none up.
TEST(EntityData, GeneratedIdsCountDownFromMinusTwo) {
    using tavrik::EntityExtensionBase;
    // The counter is static and other code may have moved it, so the exact values below hold only
    // after a reset.
    EntityExtensionBase::ResetSerialId();
    EXPECT_EQ(EntityExtensionBase::PlayerEntityID, -1);
    EXPECT_EQ(EntityExtensionBase::GenerateSerialId(), -2);
    // With one argument the number is the type and the id is generated; with two, the id comes
    // first and the type second.
    const tavrik::EntityData generated(30);
    EXPECT_EQ(generated.Id(), -3);
    EXPECT_EQ(generated.TypeId(), 30);
    const tavrik::EntityDataAutoId autoId(31);
    EXPECT_EQ(autoId.Id(), -4);
    const tavrik::EntityData chosen(7, 30);  // a chosen id takes none from the counter
    EXPECT_EQ(chosen.Id(), 7);
    EXPECT_EQ(EntityExtensionBase::GenerateSerialId(), -5);
    EntityExtensionBase::ResetSerialId();
    EXPECT_EQ(EntityExtensionBase::GenerateSerialId(), -2);
}

TEST(EntityData, StartsAtTheOriginAndForgetsADestroyedParent) {
    tavrik::EntityData data(1, 2);
    EXPECT_EQ(data.Position(), fw::Vec3::Zero());
    EXPECT_EQ(data.Rotation(), 0.0f);
    EXPECT_EQ(data.InfoId(), 0);
    EXPECT_EQ(data.ParentEntityId(), 0);
    EXPECT_EQ(data.ParentTransform(), nullptr);

    auto parent = std::make_unique<fw::Node>("Level");
    // The data gets a plain pointer and doesn't own the node; the unique_ptr here does.
    data.SetParentTransform(parent.get());
    data.SetPosition({1.f, 2.f, 0.f});
    data.SetRotation(90.f);
    // Copied while the parent is alive, so that the check below covers the copy's link to the node
    // as well as the original's.
    const tavrik::EntityData copy = data;
    EXPECT_EQ(copy.ParentTransform(), parent.get());
    EXPECT_EQ(copy.Position(), fw::Vec3(1.f, 2.f, 0.f));
    // Once the node is destroyed, both objects must answer null instead of handing out a dangling
    // pointer.
    parent.reset();
    EXPECT_EQ(data.ParentTransform(), nullptr);
    EXPECT_EQ(copy.ParentTransform(), nullptr);
}

}  // namespace
