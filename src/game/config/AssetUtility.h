#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace tavrik {

// Which form of an asset to load: the text form, or the binary form. Every value other than
// Text selects the binary form.
enum class TKLoadType { Text = 0, Bytes = 1, OnlyTextInEditor = 2 };

// The logical asset path of every kind of asset, built from a short asset name, so data tables
// and code carry only the short names. Logical paths start with "Assets/" and map onto the
// runtime asset tree (fw::ResourceComponent::Resolve). Entity templates and form layouts are
// JSON object templates: "Assets/GameMain/GMResources/Entities/{0}.json" and
// "Assets/GameMain/GMResources/UI/UIForms/{0}.json". A few sprite names ("Shop/{0}") are names
// inside an atlas, not paths. All functions are pure except the two that say otherwise.
class AssetUtility {
public:
    // Folder and file extension of the object templates (entities and forms).
    static constexpr std::string_view kObjectTemplateFolder = "UIForms";
    static constexpr std::string_view kObjectTemplateExtension = ".json";
    // Root of the phone's shared storage, under which downloads and downloaded data live.
    static constexpr std::string_view kSharedStorageRoot = "/storage/emulated/0";

    // "Assets/GameMain/Configs/{0}.txt", or ".bytes" for the binary form.
    static std::string GetConfigAsset(std::string_view assetName, TKLoadType loadType);
    // "Assets/GameMain/GMResources/DataTables/Txt/{0}.txt" or ".../Bytes/{0}.bytes".
    static std::string GetDataTableAsset(std::string_view assetName, TKLoadType loadType);
    // "Assets/GameMain/Localization/{language}/Dictionaries/{0}.xml" or ".bytes", {language}
    // being the name of the localisation component's current language.
    static std::string GetDictionaryAsset(std::string_view assetName, TKLoadType loadType,
                                          std::string_view languageName);
    // The same with the language of the registry's localisation component ("English" while
    // there is none).
    static std::string GetDictionaryAsset(std::string_view assetName, TKLoadType loadType);
    // "Assets/GameMain/GMResources/Fonts/{0}.otf".
    static std::string GetFontAsset(std::string_view assetName);
    // "Assets/GameMain/GMResources/Fonts/{0}.ttf".
    static std::string GetFontAsset1(std::string_view assetName);
    // "Assets/GameMain/GMResources/Music/{0}.ogg".
    static std::string GetMusicAsset(std::string_view assetName);
    // "Assets/GameMain/GMResources/Music/{0}.{format}".
    static std::string GetMusicAsset(std::string_view assetName, std::string_view format);
    // "Assets/GameMain/GMResources/Sounds/{0}.ogg".
    static std::string GetSoundAsset(std::string_view assetName);
    // "Assets/GameMain/GMResources/Sounds/{0}.{format}".
    static std::string GetSoundAsset(std::string_view assetName, std::string_view format);
    // "Assets/GameMain/GMResources/Sounds/UISound/{0}.ogg".
    static std::string GetUISoundAsset(std::string_view assetName);
    // "Assets/GameMain/GMResources/Sounds/{0}.ogg".
    static std::string GetRoleSoundAsset(std::string_view assetName);
    // "Assets/GameMain/GMResources/Entities/{0}.json".
    static std::string GetEntityAsset(std::string_view assetName);
    // "Assets/GameMain/GMResources/UI/UIForms/{0}.json".
    static std::string GetUIFormAsset(std::string_view assetName);
    // "Assets/GameMain/GMResources/UI/Sprites/{0}.png".
    static std::string GetUISpriteAsset(std::string_view assetName);
    // "Assets/GameMain/GMResources/UI/Sprites/Shop/Skill/{0}.png".
    static std::string GetSkillIconSpriteAsset(std::string_view assetName);
    // "Assets/GameMain/GMResources/Entities/Sprite/{0}.png".
    static std::string Get2DSpriteAsset(std::string_view assetName);
    // "Shop/{0}".
    static std::string GetWeaponSpriteAsset(std::string_view assetName);
    // "Shop/Fashion/{0}".
    static std::string GetFashionSpriteAsset(std::string_view assetName);
    // "Shop/Character/{0}".
    static std::string GetCharacterSpriteAsset(std::string_view assetName);
    // "Assets/GameMain/GMResources/UI/{0}.png".
    static std::string GetUIAsset(std::string_view assetName);
    // "Assets/GameMain/GMResources/Shader/{0}.shader".
    static std::string GetShaderAsset(std::string_view assetName);
    // "Assets/GameMain/GMResources/Materials/{0}.mat".
    static std::string GetMaterialAsset(std::string_view assetName);
    // isOther: "Assets/GameMain/GMResources/{0}.mat", else GetMaterialAsset(assetName).
    static std::string GetMaterialAsset(std::string_view assetName, bool isOther);
    // "Assets/GameMain/GMResources/Model/Fashion/Materials/{0}.mat".
    static std::string GetFashionMaterialAsset(std::string_view assetName);
    // "Assets/GameMain/GMResources/Materials/{0}.mat".
    static std::string GetUIMaterialAsset(std::string_view assetName);
    // "Assets/GameMain/GMResources/UI/Atlas/{0}.spriteatlas".
    static std::string GetAtlasAsset(std::string_view assetName);
    // "Assets/GameMain/GMResources/Map/{0}.txt".
    static std::string GetMapAsset(std::string_view assetName);
    // "Equip/Icon/{0}".
    static std::string GetEquipIconAsset(std::string_view assetName);
    // "Equip/EquipBg_{0}".
    static std::string GetEquipBgAsset(std::string_view assetName);
    // "Common/{0}".
    static std::string GetCommonIconAsset(std::string_view assetName);
    // "BattleForm/{0}".
    static std::string GetBattLeIconAsset(std::string_view assetName);
    // "SkillIcon/{0}".
    static std::string GetLuckSpriteAsset(std::string_view assetName);
    // "Assets/GameMain/GMResources/Textures/{0}.png".
    static std::string GetTextureAsset(std::string_view assetName);
    // "Assets/GameMain/GMResources/SerializeData/Config/{0}.asset".
    static std::string GetConfigAsset(std::string_view assetName);
    // "Assets/GameMain/GMResources/SerializeData/BarrageData/BarrageData_{id}.asset".
    static std::string GetBarrageAsset(std::int32_t barrageId);
    // isLocal: "Assets/GameMain/GMResources/DancingData/AudioFile/{0}.asset"; else the shared
    // storage folder of the name ("/storage/emulated/0/{0}/") + ".asset". The folder is only
    // named here, not created.
    static std::string GetKoreographyAsset(std::string_view assetName, bool isLocal);
    // "Assets/GameMain/GMResources/DancingData/{0}".
    static std::string GetVideoAsset(std::string_view assetName);
    // "Assets/GameMain/GMResources/Actor/Model/{0}.FBX".
    static std::string GetModelAsset(std::string_view assetName);
    // "Assets/GameMain/GMResources/SerializeData/CameraMovementInfo/{0}.asset".
    static std::string GetCameraMovementAsset(std::string_view assetName);
    // "Assets/GameMain/GMResources/Actor/Animation/{0}.anim".
    static std::string GetAnimationAsset(std::string_view assetName);

    // Development aid, reads the disk: the names (not paths) of the files anywhere below
    // "Assets/GameMain/{path}" of the asset tree rooted at assetDir (the folder that "Assets/"
    // maps to), sorted, without those ending in ".meta"; empty when the folder does not exist.
    // Writes the count as a debug line.
    static std::vector<std::string> GetFiles(std::string_view path,
                                             const std::filesystem::path& assetDir);
    // The same in the asset tree of the registry's app; empty (and a warning) without one.
    static std::vector<std::string> GetFiles(std::string_view path);
};

}  // namespace tavrik
