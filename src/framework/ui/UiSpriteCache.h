#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "framework/resource/ImageDecodePool.h"
#include "framework/ui/UiSprite.h"

struct SDL_Texture;

namespace fw {

class ResourceComponent;

// UI sprites by name: "<folder><name>.png" read through the resource component, with 9-slice
// insets from the "slices.json" beside the picture ({"panel": {"left": 72, "top": 72, "right":
// 72, "bottom": 72, ...}}; a sprite the file does not list has none). Also makes and keeps the
// greyscale copies that the grey material draws with. Alpha masks and grey copies are made from
// the sprite's texture (read back), so a picture's file is decoded once, for its texture.
class UiSpriteCache {
public:
    static constexpr std::string_view kDefaultFolder = "Assets/GameMain/GMResources/UI/Sprites/";
    static constexpr std::string_view kSlicesFile = "slices.json";

    explicit UiSpriteCache(ResourceComponent& resources,
                           std::string folder = std::string(kDefaultFolder));
    ~UiSpriteCache();
    UiSpriteCache(const UiSpriteCache&) = delete;
    UiSpriteCache& operator=(const UiSpriteCache&) = delete;

    const std::string& Folder() const { return m_Folder; }
    // "<folder><name>.png".
    std::string PathOf(std::string_view name) const;
    // The sprite of that name. Throws std::runtime_error naming the sprite and the file when it
    // cannot be read.
    std::shared_ptr<const UiSprite> Get(std::string_view name);
    // The same, null when it cannot be read (the reason is logged as a warning once).
    std::shared_ptr<const UiSprite> TryGet(std::string_view name);
    // A sprite of a texture loaded elsewhere (whole texture; insets from the slices file of the
    // picture's folder). name: the picture's name inside the sprite folder, or its stem.
    std::shared_ptr<const UiSprite> FromTexture(std::string_view logicalPath, SDL_Texture* texture);
    // A desaturated copy of the sprite's texture, made once; null when the sprite has no file
    // or its pixels cannot be read.
    SDL_Texture* GreyTexture(const UiSprite& sprite);
    // The alpha channel of the sprite's texture, read once; null when it has none or cannot be
    // read.
    std::shared_ptr<const UiAlphaMask> AlphaMask(const UiSprite& sprite);

    // Starts decoding the sprite's picture on a worker thread (ResourceComponent::
    // PrefetchTexture), so a later Get only makes its texture.
    void Prefetch(std::string_view name);
    // Prefetch of every sprite a form layout names (see SpritesOfLayout). A layout that cannot
    // be read is skipped (with a debug line): opening the form reports it.
    void PrefetchLayout(std::string_view layoutAsset);
    // The same for a layout read already (its sprite names are remembered by asset name).
    void PrefetchLayout(const std::string& layoutAsset, const nlohmann::json& layout);
    // The same before any sprite cache exists: pictures in folder (the cache's folder).
    static void PrefetchLayout(ResourceComponent& resources, std::string_view layoutAsset,
                               std::string_view folder = kDefaultFolder);
    // The sprite names of a layout: every "sprite" string and every string of a "sprites"
    // list, at any depth, sorted, each once.
    static std::vector<std::string> SpritesOfLayout(const nlohmann::json& layout);

    // Pictures this big (decoded bytes) or bigger are let go when unused (ReleaseUnused):
    // 512 x 512 and up, the backgrounds, cards and trees a screen shows alone. The many
    // smaller ones every popup shares stay, as decoding them again at each opening would cost
    // more than the few megabytes they take together.
    static constexpr std::size_t kReleaseBytes = std::size_t{1} << 20;
    // True when ReleaseUnused would free the sprite's picture once nothing but this cache
    // holds it: a sprite of this cache at least minBytes big whose texture nobody else was
    // lent.
    bool Releasable(const UiSprite& sprite, std::size_t minBytes = kReleaseBytes) const;
    // Forgets every releasable sprite that only this cache holds, with its grey copy and alpha
    // mask, and frees its texture (after the frame being drawn). A later Get decodes the
    // file again. Returns the bytes freed.
    std::size_t ReleaseUnused(std::size_t minBytes = kReleaseBytes);
    std::size_t SpriteCount() const { return m_Sprites.size(); }

    // Forgets every sprite and frees the grey copies.
    void Clear();

private:
    UiSpriteBorder BorderOf(const std::string& logicalPath);
    // The sprite's pixels as RGBA32; throws std::runtime_error when they cannot be had.
    SurfacePtr PixelsOf(const UiSprite& sprite);

    ResourceComponent& m_Resources;
    std::string m_Folder;
    std::unordered_map<std::string, std::shared_ptr<const UiSprite>> m_Sprites;  // by name
    std::map<std::string, std::map<std::string, UiSpriteBorder>> m_Slices;       // folder -> stem
    std::unordered_map<std::string, SDL_Texture*> m_Grey;  // logical path -> grey copy
    std::unordered_map<std::string, std::shared_ptr<const UiAlphaMask>> m_Masks;
    std::map<std::string, bool> m_Warned;
    // Sprite names of the layouts prefetched, so a form opened again queues its pictures
    // without reading its layout again.
    std::unordered_map<std::string, std::vector<std::string>> m_LayoutSprites;
};

}  // namespace fw
