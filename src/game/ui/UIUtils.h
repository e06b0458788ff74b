#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

struct SDL_Texture;

namespace fw {
class Image;
class Node;
class RawImage;
struct UiMaterial;
struct UiSprite;
}  // namespace fw

namespace tavrik {

// Pictures into images by name with caches that live for the whole run, and the grey look of
// locked controls. Loads go through the registry's resource component and complete on a later
// frame; an image whose node is gone by then is left alone (the picture is still cached).
class UIUtils {
public:
    // The name of the grey material (its file: AssetUtility::GetUIMaterialAsset("GrayImage")).
    static constexpr std::string_view kGrayMaterialName = "GrayImage";

    // image path -> sprite; image path -> texture; atlas path -> its sprites; name -> material.
    static std::map<std::string, std::shared_ptr<const fw::UiSprite>>& SpriteDict();
    static std::map<std::string, SDL_Texture*>& RawImageDict();
    static std::map<std::string, std::vector<std::shared_ptr<const fw::UiSprite>>>& AtlasDict();
    static std::map<std::string, std::shared_ptr<const fw::UiMaterial>>& MaterialDict();
    static std::shared_ptr<const fw::UiMaterial>& GrayMaterial();

    // Empties the sprite, raw-image and atlas caches and forgets the grey material.
    static void Init();

    // Sets the image's sprite from the cache, or disables it and loads the picture (the UI
    // sprite asset of imagePath, or the texture asset when isTextures); with setNativeSize the
    // image is enabled and sized to the picture (times pixelsPerUnit / 100 when that is not
    // 100). A failed load logs "Can not load Image '{0}' from '{1}' with error message '{2}'."
    static void ReplaceUIImage(fw::Node* obj, const std::string& imagePath,
                               bool setNativeSize = true, bool isTextures = false);
    static void ReplaceUIImage(fw::Image* image, const std::string& imagePath,
                               bool setNativeSize = true, bool isTextures = false);
    // The texture asset of imagePath into a raw image, cached.
    static void ReplaceRawImage(fw::Node* obj, const std::string& imagePath);
    static void ReplaceRawImage(fw::RawImage* raw, const std::string& imagePath);
    // Frees a picture ReplaceRawImage loaded and clears raw (when given) if it shows it: for
    // big pictures a screen shows once, so they do not stay in memory for the whole session.
    static void ReleaseRawImage(fw::RawImage* raw, const std::string& imagePath);

    // Every image under root, inactive ones included.
    static void SetGray(fw::Node* root, bool gray);
    // gray: the grey material (loaded once; requests before it arrives each load it, the first
    // loaded stays). Not gray: no material at all.
    static void SetGray(fw::Image* img, bool gray);

    // Reads every material file below "Assets/GameMain/GMResources/Model/Fashion/Materials/"
    // (not ".meta", not ".png") into MaterialDict by its name without ".mat".
    static void InitMaterialDict();

private:
    static void Apply(fw::Image& image, const std::shared_ptr<const fw::UiSprite>& sprite,
                      bool setNativeSize, const std::string& imagePath);
};

}  // namespace tavrik
