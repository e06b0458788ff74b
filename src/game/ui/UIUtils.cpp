/*
 * Puts sprites, raw textures and materials onto UI components by path, keeping loaded results in
 * static maps so that later requests are answered at once. A replace call looks in its cache
 * first; on a miss it starts LoadAsset, whose callback holds a NodeRef and the path, fills the
 * cache and then finds the component again through the node. Sprites pass through Apply, raw
 * textures are set directly, and the grey material lives in one shared slot that SetGray fills on
 * demand. InitMaterialDict works differently: it walks a folder and reads its files synchronously.
 */
#include "game/ui/UIUtils.h"

#include <filesystem>

#include "framework/localization/LocalizationComponent.h"
#include "framework/log/Log.h"
#include "framework/resource/ResourceComponent.h"
#include "framework/scene/Node.h"
#include "framework/ui/Image.h"
#include "framework/ui/RawImage.h"
#include "framework/ui/RectTransform.h"
#include "framework/ui/UIComponent.h"
#include "framework/ui/UiMaterial.h"
#include "game/config/AssetUtility.h"
#include "game/shell/GameEntryBase.h"

namespace tavrik {

namespace {

using fw::LocalizationComponent;

// The trailing slash is needed because InitMaterialDict appends relative file paths straight onto
// this string.
constexpr std::string_view kMaterialFolder = "Assets/GameMain/GMResources/Model/Fashion/Materials/";

void LogImageFailure(const std::string& path, const std::string& asset,
                     const std::string& message) {
    fw::Log::Error(LocalizationComponent::Format(
        "Can not load Image '{0}' from '{1}' with error message '{2}'.", {path, asset, message}));
}

// The placeholders are numbered by argument, not by place in the text: message is passed first as
// {0} but printed last.
void LogApplyFailure(const std::string& message, const std::string& userData,
                     const std::string& asImage, const std::string& asset,
                     const std::string& asSprite) {
    fw::Log::Error(
        LocalizationComponent::Format("userData:{1}\nuserData as Image:{2}\nasset:{3}\nasset as "
                                      "Sprite:{4}\n UpdataImageError = {0}",
                                      {message, userData, asImage, asset, asSprite}));
}

// May return null, so callers check the result and give up. The static flag keeps repeated picture
// requests from filling the log with the same warning.
fw::ResourceComponent* Resources() {
    fw::ResourceComponent* r = GameEntryBase::Resource();
    if (!r) {
        static bool warned = false;
        if (!warned) {
            warned = true;
            fw::Log::Warning(
                "UIUtils: the registry has no resource component; pictures do not load.");
        }
    }
    return r;
}

}  // namespace

// A function-local static is built on the first call, so the cache does not depend on
// initialisation order between source files. The reference lets callers change the map itself.
std::map<std::string, std::shared_ptr<const fw::UiSprite>>& UIUtils::SpriteDict() {
    static std::map<std::string, std::shared_ptr<const fw::UiSprite>> dict;
    return dict;
}

// The map holds bare pointers, so erasing an entry does not free its texture. ReleaseRawImage asks
// the resource component for that.
std::map<std::string, SDL_Texture*>& UIUtils::RawImageDict() {
    static std::map<std::string, SDL_Texture*> dict;
    return dict;
}

std::map<std::string, std::vector<std::shared_ptr<const fw::UiSprite>>>& UIUtils::AtlasDict() {
    static std::map<std::string, std::vector<std::shared_ptr<const fw::UiSprite>>> dict;
    return dict;
}

std::map<std::string, std::shared_ptr<const fw::UiMaterial>>& UIUtils::MaterialDict() {
    static std::map<std::string, std::shared_ptr<const fw::UiMaterial>> dict;
    return dict;
}

std::shared_ptr<const fw::UiMaterial>& UIUtils::GrayMaterial() {
    static std::shared_ptr<const fw::UiMaterial> material;
    return material;
}

// MaterialDict is not touched here, since InitMaterialDict empties it itself before filling it.
void UIUtils::Init() {
    SpriteDict().clear();
    RawImageDict().clear();
    AtlasDict().clear();
    GrayMaterial().reset();
}

// Shared last step for cached and freshly loaded sprites. Without setNativeSize it sets the sprite
// and leaves both size and enabled state alone.
void UIUtils::Apply(fw::Image& image, const std::shared_ptr<const fw::UiSprite>& sprite,
                    bool setNativeSize, const std::string& imagePath) {
    try {
        image.SetSprite(sprite);
        if (!setNativeSize) {
            return;
        }
        image.SetEnabled(true);
        image.SetNativeSize();
        // Corrects the native size for sprites with another density. If SetNativeSize gives 200 by
        // 80 and pixelsPerUnit is 50, f is 0.5 and the rect is asked for 100 by 40. The flag picks
        // the axis: false is the width, true the height.
        if (sprite && sprite->pixelsPerUnit != 100.f) {
            fw::RectTransform& rect = image.Rect();
            const float f = sprite->pixelsPerUnit / 100.f;
            rect.SetSizeWithCurrentAnchors(false, rect.Size().x * f);
            rect.SetSizeWithCurrentAnchors(true, rect.Size().y * f);
        }
    } catch (const std::exception& e) {
        // Standard exceptions end here as a log entry, so they reach neither the caller nor the
        // loader that ran the callback. Node and sprite may both be null at this point, hence the
        // "null" texts.
        LogApplyFailure(e.what(), imagePath, image.GetNode() ? image.GetNode()->Path() : "null",
                        sprite ? sprite->logicalPath : "null", sprite ? sprite->name : "null");
    }
}

void UIUtils::ReplaceUIImage(fw::Node* obj, const std::string& imagePath, bool setNativeSize,
                             bool isTextures) {
    ReplaceUIImage(obj ? obj->GetComponent<fw::Image>() : nullptr, imagePath, setNativeSize,
                   isTextures);
}

void UIUtils::ReplaceUIImage(fw::Image* image, const std::string& imagePath, bool setNativeSize,
                             bool isTextures) {
    if (!image) {
        return;
    }
    auto cached = SpriteDict().find(imagePath);
    if (cached != SpriteDict().end()) {
        Apply(*image, cached->second, setNativeSize, imagePath);
        return;
    }
    // Hides the previous picture while the new one loads. The success callback enables the image
    // again; after a failed load it stays disabled.
    image->SetEnabled(false);
    fw::ResourceComponent* resources = Resources();
    if (!resources) {
        return;
    }
    const std::string asset = isTextures ? AssetUtility::GetTextureAsset(imagePath)
                                         : AssetUtility::GetUISpriteAsset(imagePath);
    // The load finishes later, when the image may already be destroyed. The callback therefore
    // keeps a reference to the node and looks the component up again instead of capturing the
    // image pointer.
    fw::NodeRef node(image->GetNode());
    resources->LoadAsset(
        asset,
        [node, imagePath, setNativeSize](const std::string& logicalPath,
                                         const fw::LoadedAsset& loaded) {
            fw::Image* img = node ? node->GetComponent<fw::Image>() : nullptr;
            if (img) {
                img->SetEnabled(true);
            }
            // Several requests for one path can be under way before the first completes. The first
            // to arrive stores the sprite and later ones reuse it, so all these images share one
            // sprite object.
            if (SpriteDict().find(imagePath) == SpriteDict().end()) {
                fw::UIComponent* ui = GameEntryBase::UI();
                std::shared_ptr<const fw::UiSprite> sprite;
                if (ui) {
                    sprite = ui->Sprites().FromTexture(logicalPath, loaded.texture);
                } else {
                    // Without a UI component there is no sprite store to ask, so a plain sprite is
                    // built whose rect covers the whole texture: a 256 by 128 picture gets {0, 0,
                    // 256, 128}.
                    auto made = std::make_shared<fw::UiSprite>();
                    made->logicalPath = logicalPath;
                    made->texture = loaded.texture;
                    const fw::Vec2 size = fw::ResourceComponent::TextureSize(loaded.texture);
                    made->textureSize = size;
                    made->rect = {0, 0, static_cast<int>(size.x), static_cast<int>(size.y)};
                    sprite = made;
                }
                SpriteDict()[imagePath] = sprite;
            }
            if (img) {
                // The block above has filled this key if it was absent, so operator[] does not
                // insert an empty entry here.
                Apply(*img, SpriteDict()[imagePath], setNativeSize, imagePath);
            }
        },
        [imagePath, asset](const std::string&, const std::string& message) {
            // Nothing is cached on failure, so the next request for this path tries the load
            // again.
            LogImageFailure(imagePath, asset, message);
        },
        fw::AssetKind::Texture);
}

void UIUtils::ReplaceRawImage(fw::Node* obj, const std::string& imagePath) {
    ReplaceRawImage(obj ? obj->GetComponent<fw::RawImage>() : nullptr, imagePath);
}

// Does nothing for a path that is not cached, so a repeated call does not release the texture
// twice. Only raw is cleared; another raw image showing the same texture has to be cleared by the
// caller beforehand.
void UIUtils::ReleaseRawImage(fw::RawImage* raw, const std::string& imagePath) {
    auto cached = RawImageDict().find(imagePath);
    if (cached == RawImageDict().end()) {
        return;
    }
    // raw may have been given a different picture since, which must stay. The comparison also has
    // to come before the erase, which invalidates the iterator.
    if (raw && raw->Texture() == cached->second) {
        raw->SetTexture(nullptr);
    }
    // The entry goes before the texture is released, so a later ReplaceRawImage loads the picture
    // afresh instead of handing out a dead pointer.
    RawImageDict().erase(cached);
    if (fw::ResourceComponent* resources = Resources()) {
        // The asset name is built in the same way as in ReplaceRawImage, so that it names the
        // texture loaded there.
        resources->ReleaseTexture(AssetUtility::GetTextureAsset(imagePath));
    }
}

// Unlike ReplaceUIImage, this does not disable the component during the load, so the old texture
// stays visible until the new one arrives or for good if the load fails.
void UIUtils::ReplaceRawImage(fw::RawImage* raw, const std::string& imagePath) {
    if (!raw) {
        return;
    }
    auto cached = RawImageDict().find(imagePath);
    if (cached != RawImageDict().end()) {
        raw->SetTexture(cached->second);
        return;
    }
    fw::ResourceComponent* resources = Resources();
    if (!resources) {
        return;
    }
    const std::string asset = AssetUtility::GetTextureAsset(imagePath);
    fw::NodeRef node(raw->GetNode());
    resources->LoadAsset(
        asset,
        [node, imagePath](const std::string&, const fw::LoadedAsset& loaded) {
            // As with sprites, the first of several overlapping loads decides the cached pointer,
            // and the others show that same one.
            if (RawImageDict().find(imagePath) == RawImageDict().end()) {
                RawImageDict()[imagePath] = loaded.texture;
            }
            if (auto* r = node ? node->GetComponent<fw::RawImage>() : nullptr) {
                r->SetTexture(RawImageDict()[imagePath]);
            }
        },
        [imagePath, asset](const std::string&, const std::string& message) {
            LogImageFailure(imagePath, asset, message);
        },
        fw::AssetKind::Texture);
}

void UIUtils::SetGray(fw::Node* root, bool gray) {
    if (!root) {
        return;
    }
    std::vector<fw::Image*> images;
    root->GetComponentsInChildren(images, true);
    // Each image makes its own request. With no grey material loaded yet, ten images that are not
    // grey start ten loads.
    for (fw::Image* img : images) {
        SetGray(img, gray);
    }
}

void UIUtils::SetGray(fw::Image* img, bool gray) {
    if (!img) {
        return;
    }
    if (!gray) {
        // Removes whatever material the image had, not just the grey one; the material it carried
        // before turning grey is not remembered.
        img->SetMaterial(nullptr);
        return;
    }
    // Compares by name rather than by pointer, so an image that is already grey is recognised even
    // after Init has emptied the shared slot.
    if (img->Material() && img->Material()->name == kGrayMaterialName) {
        return;
    }
    if (GrayMaterial()) {
        img->SetMaterial(GrayMaterial());
        return;
    }
    fw::ResourceComponent* resources = Resources();
    if (!resources) {
        return;
    }
    const std::string asset = AssetUtility::GetUIMaterialAsset(kGrayMaterialName);
    fw::NodeRef node(img->GetNode());
    // The material is requested as text because UiMaterial::Parse works on loaded.text.
    resources->LoadAsset(
        asset,
        [node](const std::string& logicalPath, const fw::LoadedAsset& loaded) {
            if (!GrayMaterial()) {
                // If Parse throws, the slot stays empty and the image keeps its material, so a
                // later SetGray starts another load.
                try {
                    GrayMaterial() = std::make_shared<const fw::UiMaterial>(
                        fw::UiMaterial::Parse(loaded.text, logicalPath, kGrayMaterialName));
                } catch (const std::exception& e) {
                    fw::Log::Error(LocalizationComponent::Format(
                        "Can not load material '{0}' from '{1}' with error message '{2}'.",
                        {std::string(kGrayMaterialName), logicalPath, e.what()}));
                    return;
                }
            }
            if (auto* image = node ? node->GetComponent<fw::Image>() : nullptr) {
                image->SetMaterial(GrayMaterial());
            }
        },
        [asset](const std::string&, const std::string& message) {
            fw::Log::Error(LocalizationComponent::Format(
                "Can not load material '{0}' from '{1}' with error message '{2}'.",
                {std::string(kGrayMaterialName), asset, message}));
        },
        fw::AssetKind::Text);
}

void UIUtils::InitMaterialDict() {
    // Cleared before the folder check, so a missing folder leaves an empty dictionary rather than
    // old entries.
    MaterialDict().clear();
    fw::ResourceComponent* resources = Resources();
    if (!resources || !resources->Exists(kMaterialFolder)) {
        return;
    }
    namespace fs = std::filesystem;
    const fs::path root = resources->Resolve(kMaterialFolder);
    std::error_code ec;
    // The error_code forms of the constructor and increment report trouble through ec instead of
    // throwing. An error ends the walk and keeps the materials read so far.
    for (auto it = fs::recursive_directory_iterator(root, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        if (!it->is_regular_file()) {
            continue;
        }
        const std::string name = it->path().filename().string();
        if (name.ends_with(".meta") || name.ends_with(".png")) {
            continue;
        }
        // "Gold.mat" is stored as "Gold", while a name without that ending is kept whole.
        // Subfolders are not part of the key, so of two files with the same stem the one visited
        // last wins.
        const std::string stem = name.ends_with(".mat") ? name.substr(0, name.size() - 4) : name;
        // Turns the disk path back into a resource path: "sub/Gold.mat" below root becomes the
        // folder constant plus "sub/Gold.mat". generic_string gives forward slashes on every
        // platform.
        const std::string logical =
            std::string(kMaterialFolder) + fs::relative(it->path(), root).generic_string();
        try {
            // The right side is evaluated before operator[] inserts, so a file that fails to parse
            // adds no null entry. The walk then goes on with the next file.
            MaterialDict()[stem] = std::make_shared<const fw::UiMaterial>(
                fw::UiMaterial::Parse(resources->ReadText(logical), logical, stem));
        } catch (const std::exception& e) {
            fw::Log::Warning(std::string("Material file cannot be read: ") + e.what());
        }
    }
}

}  // namespace tavrik
