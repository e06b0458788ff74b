/*
 * Builds asset paths and atlas names by gluing a fixed folder, the short name and usually an
 * extension together. The builders do not check that the asset exists, so a wrong name shows up
 * only when the result is used. Two things come from GameEntryBase at call time: the current
 * language for dictionary paths and the app's asset folder for GetFiles. GetFiles is the part that
 * reads the disk; it lists file names instead of building a path.
 */
#include "game/config/AssetUtility.h"

#include <algorithm>
#include <system_error>

#include "framework/app/App.h"
#include "framework/localization/Language.h"
#include "framework/localization/LocalizationComponent.h"
#include "framework/log/Log.h"
#include "game/platform/GMDebug.h"
#include "game/shell/GameEntryBase.h"

namespace tavrik {

namespace {

constexpr std::string_view kGMResources = "Assets/GameMain/GMResources/";

// Adds no separators, so slashes and dots must be part of the pieces. An empty name still gives a
// string, such as "Assets/GameMain/GMResources/Map/.txt".
std::string Join(std::initializer_list<std::string_view> parts) {
    std::string out;
    for (std::string_view part : parts) {
        out += part;
    }
    return out;
}

bool IsBinary(TKLoadType loadType) {
    // OnlyTextInEditor therefore counts as binary too and leads to ".bytes".
    return loadType != TKLoadType::Text;
}

// Name of the registry's current language; the launch language until there is a component.
std::string RegistryLanguageName() {
    if (const fw::LocalizationComponent* localization = GameEntryBase::Localization()) {
        // Copied into a string of its own, so the result does not depend on the component's
        // storage.
        return std::string(localization->CurrentLanguageName());
    }
    return std::string(fw::LanguageName(fw::Language::English));
}

}  // namespace

std::string AssetUtility::GetConfigAsset(std::string_view assetName, TKLoadType loadType) {
    return Join({"Assets/GameMain/Configs/", assetName, IsBinary(loadType) ? ".bytes" : ".txt"});
}

std::string AssetUtility::GetDataTableAsset(std::string_view assetName, TKLoadType loadType) {
    // One flag picks both folder and extension, so they cannot disagree: "Level" with Bytes ends
    // in "Bytes/Level.bytes", with Text in "Txt/Level.txt".
    const bool binary = IsBinary(loadType);
    return Join({kGMResources, "DataTables/", binary ? "Bytes" : "Txt", "/", assetName,
                 binary ? ".bytes" : ".txt"});
}

std::string AssetUtility::GetDictionaryAsset(std::string_view assetName, TKLoadType loadType,
                                             std::string_view languageName) {
    // The text form of a dictionary is ".xml", unlike the ".txt" of configs and data tables.
    return Join({"Assets/GameMain/Localization/", languageName, "/Dictionaries/", assetName,
                 IsBinary(loadType) ? ".bytes" : ".xml"});
}

std::string AssetUtility::GetDictionaryAsset(std::string_view assetName, TKLoadType loadType) {
    // The language is looked up on each call, so a path built before a language change still names
    // the old language.
    return GetDictionaryAsset(assetName, loadType, RegistryLanguageName());
}

std::string AssetUtility::GetFontAsset(std::string_view assetName) {
    return Join({kGMResources, "Fonts/", assetName, ".otf"});
}

std::string AssetUtility::GetFontAsset1(std::string_view assetName) {
    return Join({kGMResources, "Fonts/", assetName, ".ttf"});
}

std::string AssetUtility::GetMusicAsset(std::string_view assetName) {
    return GetMusicAsset(assetName, "ogg");
}

std::string AssetUtility::GetMusicAsset(std::string_view assetName, std::string_view format) {
    // The format comes without its dot: "wav" gives "Music/{0}.wav", while ".wav" would give two
    // dots.
    return Join({kGMResources, "Music/", assetName, ".", format});
}

std::string AssetUtility::GetSoundAsset(std::string_view assetName) {
    return GetSoundAsset(assetName, "ogg");
}

std::string AssetUtility::GetSoundAsset(std::string_view assetName, std::string_view format) {
    return Join({kGMResources, "Sounds/", assetName, ".", format});
}

std::string AssetUtility::GetUISoundAsset(std::string_view assetName) {
    return Join({kGMResources, "Sounds/UISound/", assetName, ".ogg"});
}

std::string AssetUtility::GetRoleSoundAsset(std::string_view assetName) {
    // The same folder and extension as GetSoundAsset with one argument, so a role sound and a
    // plain sound of the same name are the same file.
    return Join({kGMResources, "Sounds/", assetName, ".ogg"});
}

std::string AssetUtility::GetEntityAsset(std::string_view assetName) {
    return Join({kGMResources, "Entities/", assetName, kObjectTemplateExtension});
}

std::string AssetUtility::GetUIFormAsset(std::string_view assetName) {
    return Join(
        {kGMResources, "UI/", kObjectTemplateFolder, "/", assetName, kObjectTemplateExtension});
}

std::string AssetUtility::GetUISpriteAsset(std::string_view assetName) {
    return Join({kGMResources, "UI/Sprites/", assetName, ".png"});
}

std::string AssetUtility::GetSkillIconSpriteAsset(std::string_view assetName) {
    return Join({kGMResources, "UI/Sprites/Shop/Skill/", assetName, ".png"});
}

std::string AssetUtility::Get2DSpriteAsset(std::string_view assetName) {
    return Join({kGMResources, "Entities/Sprite/", assetName, ".png"});
}

std::string AssetUtility::GetWeaponSpriteAsset(std::string_view assetName) {
    // Has neither the "Assets/" root nor an extension, so it cannot stand in where a logical path
    // is expected.
    return Join({"Shop/", assetName});
}

std::string AssetUtility::GetFashionSpriteAsset(std::string_view assetName) {
    return Join({"Shop/Fashion/", assetName});
}

std::string AssetUtility::GetCharacterSpriteAsset(std::string_view assetName) {
    return Join({"Shop/Character/", assetName});
}

std::string AssetUtility::GetUIAsset(std::string_view assetName) {
    return Join({kGMResources, "UI/", assetName, ".png"});
}

std::string AssetUtility::GetShaderAsset(std::string_view assetName) {
    return Join({kGMResources, "Shader/", assetName, ".shader"});
}

std::string AssetUtility::GetMaterialAsset(std::string_view assetName) {
    return Join({kGMResources, "Materials/", assetName, ".mat"});
}

std::string AssetUtility::GetMaterialAsset(std::string_view assetName, bool isOther) {
    // With isOther the name carries its own subfolder: "Model/A" gives "GMResources/Model/A.mat",
    // and without the flag "GMResources/Materials/Model/A.mat".
    return isOther ? Join({kGMResources, assetName, ".mat"}) : GetMaterialAsset(assetName);
}

std::string AssetUtility::GetFashionMaterialAsset(std::string_view assetName) {
    return Join({kGMResources, "Model/Fashion/Materials/", assetName, ".mat"});
}

std::string AssetUtility::GetUIMaterialAsset(std::string_view assetName) {
    // Yields the same path as GetMaterialAsset, so UI materials share one set of names with the
    // others.
    return Join({kGMResources, "Materials/", assetName, ".mat"});
}

std::string AssetUtility::GetAtlasAsset(std::string_view assetName) {
    return Join({kGMResources, "UI/Atlas/", assetName, ".spriteatlas"});
}

std::string AssetUtility::GetMapAsset(std::string_view assetName) {
    return Join({kGMResources, "Map/", assetName, ".txt"});
}

std::string AssetUtility::GetEquipIconAsset(std::string_view assetName) {
    return Join({"Equip/Icon/", assetName});
}

std::string AssetUtility::GetEquipBgAsset(std::string_view assetName) {
    // The name continues a file name prefix, not a folder: "3" gives "Equip/EquipBg_3".
    return Join({"Equip/EquipBg_", assetName});
}

std::string AssetUtility::GetCommonIconAsset(std::string_view assetName) {
    return Join({"Common/", assetName});
}

std::string AssetUtility::GetBattLeIconAsset(std::string_view assetName) {
    return Join({"BattleForm/", assetName});
}

std::string AssetUtility::GetLuckSpriteAsset(std::string_view assetName) {
    return Join({"SkillIcon/", assetName});
}

std::string AssetUtility::GetTextureAsset(std::string_view assetName) {
    return Join({kGMResources, "Textures/", assetName, ".png"});
}

std::string AssetUtility::GetConfigAsset(std::string_view assetName) {
    // Leaving out the load type is not a default for the two-argument overload: it leads to
    // another folder and to ".asset" instead of ".txt" or ".bytes".
    return Join({kGMResources, "SerializeData/Config/", assetName, ".asset"});
}

std::string AssetUtility::GetBarrageAsset(std::int32_t barrageId) {
    // The temporary string from to_string lives until the full expression ends, so the view handed
    // to Join stays valid. Id 7 gives "BarrageData_7.asset".
    return Join({kGMResources, "SerializeData/BarrageData/BarrageData_", std::to_string(barrageId),
                 ".asset"});
}

std::string AssetUtility::GetKoreographyAsset(std::string_view assetName, bool isLocal) {
    if (isLocal) {
        return Join({kGMResources, "DancingData/AudioFile/", assetName, ".asset"});
    }
    return Join({kSharedStorageRoot, "/", assetName, "/", ".asset"});
}

std::string AssetUtility::GetVideoAsset(std::string_view assetName) {
    // No extension is added, so the caller's name must include it.
    return Join({kGMResources, "DancingData/", assetName});
}

std::string AssetUtility::GetModelAsset(std::string_view assetName) {
    // The extension is upper case, which matters where file names are case-sensitive.
    return Join({kGMResources, "Actor/Model/", assetName, ".FBX"});
}

std::string AssetUtility::GetCameraMovementAsset(std::string_view assetName) {
    return Join({kGMResources, "SerializeData/CameraMovementInfo/", assetName, ".asset"});
}

std::string AssetUtility::GetAnimationAsset(std::string_view assetName) {
    return Join({kGMResources, "Actor/Animation/", assetName, ".anim"});
}

std::vector<std::string> AssetUtility::GetFiles(std::string_view path,
                                                const std::filesystem::path& assetDir) {
    std::vector<std::string> names;
    // The path must be relative: joining an absolute one, such as one with a leading slash on
    // Android, would discard assetDir and "GameMain".
    const std::filesystem::path folder = assetDir / "GameMain" / std::filesystem::path(path);
    std::error_code ec;
    if (std::filesystem::is_directory(folder, ec)) {
        // The error_code forms are used so that a disk error does not throw. A failed step ends
        // the walk, and the names found so far are still returned.
        for (auto it = std::filesystem::recursive_directory_iterator(folder, ec);
             !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
            // An entry whose type cannot be read is skipped like a folder; the increment then sets
            // ec afresh, so the walk goes on.
            if (!it->is_regular_file(ec)) {
                continue;
            }
            // Only the last path part is kept, so files of equal name in different subfolders
            // appear more than once.
            std::string name = it->path().filename().string();
            if (!name.ends_with(".meta")) {
                names.push_back(std::move(name));
            }
        }
        // Directory order is unspecified; sorting makes the result repeatable. The comparison is
        // by character code, so "B.json" comes before "a.json".
        std::sort(names.begin(), names.end());
    }
    GMDebug::Log(std::to_string(names.size()));
    return names;
}

std::vector<std::string> AssetUtility::GetFiles(std::string_view path) {
    const fw::App* app = GameEntryBase::App();
    if (app == nullptr) {
        fw::Log::Warning("AssetUtility.GetFiles: no app is registered, so there is no asset tree.");
        // Returns before the disk is read, so no count is logged in this case.
        return {};
    }
    return GetFiles(path, app->AssetDir());
}

}  // namespace tavrik
