/*
 * Turns sprite names into shared sprite objects and keeps what is derived from them: slice insets
 * by folder, grey textures and alpha masks by logical path. Get builds a path from the name, asks
 * the resource component for the texture and lets FromTexture fill in size and insets. GreyTexture
 * and AlphaMask work from such a sprite and read its pixels through PixelsOf. A grey copy or mask
 * that fails is stored as null, so it is not tried again until its entry is dropped. Prefetching
 * only queues decoding, and ReleaseUnused drops a sprite together with its grey copy and mask.
 */
#include "framework/ui/UiSpriteCache.h"

#include <SDL.h>
#include <SDL_image.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <filesystem>
#include <stdexcept>

#include "framework/log/Log.h"
#include "framework/render/DrawQueue.h"
#include "framework/resource/ResourceComponent.h"

namespace fw {

namespace {

// "Assets/a/b/c.png" -> ("Assets/a/b/", "c").
std::pair<std::string, std::string> SplitPath(std::string_view logicalPath) {
    // The folder keeps its slash, so BorderOf can append the slices file name directly. A path
    // without a slash gives an empty folder.
    const std::size_t slash = logicalPath.find_last_of('/');
    std::string folder = slash == std::string_view::npos
                             ? std::string()
                             : std::string(logicalPath.substr(0, slash + 1));
    std::string file(slash == std::string_view::npos ? logicalPath : logicalPath.substr(slash + 1));
    // The dot is looked for in the file name only, so a dotted folder does no harm, and just the
    // last extension goes: "a.b.png" gives "a.b".
    const std::size_t dot = file.find_last_of('.');
    if (dot != std::string::npos) {
        file.resize(dot);
    }
    return {folder, file};
}

// Every "sprite" string, and the strings of a "sprites" list, at any depth.
void CollectSprites(const nlohmann::json& node, std::vector<std::string>& names) {
    if (node.is_array()) {
        for (const auto& item : node) {
            CollectSprites(item, names);
        }
        return;
    }
    if (!node.is_object()) {
        return;
    }
    // A "sprite" that is not a string, or a "sprites" that is not an array, is searched like any
    // other value. Objects inside a "sprites" array are not searched: only its strings count.
    for (const auto& [key, value] : node.items()) {
        if (key == "sprite" && value.is_string()) {
            names.push_back(value.get<std::string>());
        } else if (key == "sprites" && value.is_array()) {
            for (const auto& item : value) {
                if (item.is_string()) {
                    names.push_back(item.get<std::string>());
                }
            }
        } else {
            CollectSprites(value, names);
        }
    }
}

}  // namespace

UiSpriteCache::UiSpriteCache(ResourceComponent& resources, std::string folder)
    : m_Resources(resources), m_Folder(std::move(folder)) {
    // PathOf joins by plain concatenation, so without the slash "UI" and "panel" would give
    // "UIpanel.png". An empty folder stays empty and names then start the path themselves.
    if (!m_Folder.empty() && m_Folder.back() != '/') {
        m_Folder.push_back('/');
    }
}

UiSpriteCache::~UiSpriteCache() {
    Clear();
}

void UiSpriteCache::Clear() {
    // Sprites held elsewhere live on through their shared pointers, but pointers handed out by
    // GreyTexture are dead after this. The warned names and the remembered layout names stay.
    m_Sprites.clear();
    m_Slices.clear();
    for (auto& [path, texture] : m_Grey) {
        SDL_DestroyTexture(texture);
    }
    m_Grey.clear();
    m_Masks.clear();
}

SurfacePtr UiSpriteCache::PixelsOf(const UiSprite& sprite) {
    // The texture holds the decoded picture already: read it back rather than decode the file
    // a second time. Only a renderer that cannot draw into a texture needs the file.
    if (SurfacePtr pixels = ResourceComponent::ReadPixels(m_Resources.Renderer(), sprite.texture)) {
        return pixels;
    }
    std::string error;
    SurfacePtr pixels =
        DecodeImageFile(m_Resources.Resolve(sprite.logicalPath), {SDL_PIXELFORMAT_RGBA32}, error);
    // Both callers index the pixels as four bytes in the order R, G, B, A, so any other format has
    // to be converted first. The old surface is freed only after the conversion has read it.
    if (pixels && pixels->format->format != SDL_PIXELFORMAT_RGBA32) {
        pixels.reset(SDL_ConvertSurfaceFormat(pixels.get(), SDL_PIXELFORMAT_RGBA32, 0));
    }
    if (!pixels) {
        // An empty error text means decoding gave no reason, as when the conversion failed, so
        // SDL's own message is used.
        throw std::runtime_error(error.empty() ? std::string(SDL_GetError()) : error);
    }
    return pixels;
}

std::shared_ptr<const UiAlphaMask> UiSpriteCache::AlphaMask(const UiSprite& sprite) {
    if (sprite.logicalPath.empty()) {
        return nullptr;
    }
    auto it = m_Masks.find(sprite.logicalPath);
    if (it != m_Masks.end()) {
        return it->second;
    }
    // PixelsOf runs before the mask is created, so when it throws the mask is still null. That
    // null is stored below and later calls return it without another read or warning.
    std::shared_ptr<UiAlphaMask> mask;
    try {
        SurfacePtr rgba = PixelsOf(sprite);
        mask = std::make_shared<UiAlphaMask>();
        mask->width = rgba->w;
        mask->height = rgba->h;
        mask->alpha.resize(static_cast<std::size_t>(rgba->w) * static_cast<std::size_t>(rgba->h));
        for (int y = 0; y < rgba->h; ++y) {
            // Rows are stepped by pitch because a surface may pad them, while the mask is packed
            // by width. In a picture 10 wide, pixel (2, 1) comes from byte 2 * 4 + 3 = 11 of row 1
            // and goes to mask index 12.
            const auto* row = static_cast<const Uint8*>(rgba->pixels) + y * rgba->pitch;
            for (int x = 0; x < rgba->w; ++x) {
                mask->alpha[static_cast<std::size_t>(y) * static_cast<std::size_t>(rgba->w) +
                            static_cast<std::size_t>(x)] = row[x * 4 + 3];
            }
        }
    } catch (const std::exception& e) {
        Log::Warning("Alpha of '" + sprite.logicalPath + "' cannot be read: " + e.what());
    }
    m_Masks.emplace(sprite.logicalPath, mask);
    return mask;
}

std::string UiSpriteCache::PathOf(std::string_view name) const {
    return m_Folder + std::string(name) + ".png";
}

UiSpriteBorder UiSpriteCache::BorderOf(const std::string& logicalPath) {
    auto [folder, stem] = SplitPath(logicalPath);
    auto found = m_Slices.find(folder);
    if (found == m_Slices.end()) {
        // Stored even when the slices file is absent or broken, so each folder is looked up once
        // until Clear. It lives outside the try: if an entry has a value of the wrong type, the
        // entries read before it are kept.
        std::map<std::string, UiSpriteBorder> borders;
        const std::string file = folder + std::string(kSlicesFile);
        if (m_Resources.Exists(file)) {
            try {
                const nlohmann::json json = nlohmann::json::parse(m_Resources.ReadText(file));
                for (const auto& [key, value] : json.items()) {
                    UiSpriteBorder b;
                    b.left = value.value("left", 0.f);
                    b.bottom = value.value("bottom", 0.f);
                    b.right = value.value("right", 0.f);
                    b.top = value.value("top", 0.f);
                    borders[key] = b;
                }
            } catch (const std::exception& e) {
                Log::Warning("Slice file '" + file + "' cannot be read: " + e.what());
            }
        }
        found = m_Slices.emplace(folder, std::move(borders)).first;
    }
    auto it = found->second.find(stem);
    return it == found->second.end() ? UiSpriteBorder{} : it->second;
}

std::shared_ptr<const UiSprite> UiSpriteCache::Get(std::string_view name) {
    const std::string key(name);
    auto it = m_Sprites.find(key);
    if (it != m_Sprites.end()) {
        return it->second;
    }
    const std::string path = PathOf(name);
    SDL_Texture* texture = nullptr;
    try {
        texture = m_Resources.GetTrackedTexture(path);
    } catch (const std::exception& e) {
        throw std::runtime_error("UI sprite '" + key + "' cannot be read: " + e.what());
    }
    // Casting const away is sound here: FromTexture has just created the object as non-const and
    // nobody else holds it. The name must equal the map key, because Releasable and ReleaseUnused
    // find the entry by it.
    auto sprite = std::const_pointer_cast<UiSprite>(FromTexture(path, texture));
    sprite->name = key;
    m_Sprites.emplace(key, sprite);
    return sprite;
}

std::shared_ptr<const UiSprite> UiSpriteCache::TryGet(std::string_view name) {
    try {
        return Get(name);
    } catch (const std::exception& e) {
        // Only the warning is remembered, not the failure: each call tries Get again, so a picture
        // that becomes readable is picked up.
        if (!m_Warned[std::string(name)]) {
            m_Warned[std::string(name)] = true;
            Log::Warning(e.what());
        }
        return nullptr;
    }
}

// The sprite is not entered in m_Sprites here; only Get does that. One made by a direct call is
// therefore never releasable.
std::shared_ptr<const UiSprite> UiSpriteCache::FromTexture(std::string_view logicalPath,
                                                           SDL_Texture* texture) {
    auto sprite = std::make_shared<UiSprite>();
    const std::string path(logicalPath);
    std::string name = SplitPath(path).second;
    // The 4 is the length of ".png". With folder "UI/", the 18 characters of "UI/Game/fruit1.png"
    // leave 18 - 3 - 4 = 11, "Game/fruit1". Paths outside the folder keep just the stem.
    if (path.starts_with(m_Folder) && path.size() > m_Folder.size() + 4) {
        name = path.substr(m_Folder.size(), path.size() - m_Folder.size() - 4);
    }
    sprite->name = name;
    sprite->logicalPath = path;
    sprite->texture = texture;
    const Vec2 size = texture ? ResourceComponent::TextureSize(texture) : Vec2{};
    sprite->textureSize = size;
    sprite->rect = SDL_Rect{0, 0, static_cast<int>(size.x), static_cast<int>(size.y)};
    sprite->border = BorderOf(path);
    return sprite;
}

// The cache owns the returned texture: it goes with Clear or when ReleaseUnused drops the sprite,
// so callers must neither destroy it nor keep it beyond that.
SDL_Texture* UiSpriteCache::GreyTexture(const UiSprite& sprite) {
    if (sprite.logicalPath.empty() || !m_Resources.Renderer()) {
        return nullptr;
    }
    auto it = m_Grey.find(sprite.logicalPath);
    if (it != m_Grey.end()) {
        return it->second;
    }
    SDL_Texture* grey = nullptr;
    try {
        SurfacePtr rgba = PixelsOf(sprite);
        for (int y = 0; y < rgba->h; ++y) {
            auto* row = static_cast<Uint8*>(rgba->pixels) + y * rgba->pitch;
            for (int x = 0; x < rgba->w; ++x) {
                Uint8* px = row + x * 4;
                // The weights add up to 256, so the shift by 8 divides by their sum: white stays
                // 255 and pure red becomes 255 * 77 >> 8 = 76. Alpha is not touched.
                const int l = (px[0] * 77 + px[1] * 150 + px[2] * 29) >> 8;
                px[0] = px[1] = px[2] = static_cast<Uint8>(l);
            }
        }
        grey = SDL_CreateTextureFromSurface(m_Resources.Renderer(), rgba.get());
        if (grey) {
            SDL_SetTextureBlendMode(grey, SDL_BLENDMODE_BLEND);
        }
    } catch (const std::exception& e) {
        Log::Warning("Grey copy of '" + sprite.logicalPath + "' cannot be made: " + e.what());
    }
    m_Grey.emplace(sprite.logicalPath, grey);
    return grey;
}

void UiSpriteCache::Prefetch(std::string_view name) {
    // A cached sprite already has its texture, so decoding its picture again would be wasted work.
    if (m_Sprites.find(std::string(name)) == m_Sprites.end()) {
        m_Resources.PrefetchTexture(PathOf(name));
    }
}

std::vector<std::string> UiSpriteCache::SpritesOfLayout(const nlohmann::json& layout) {
    std::vector<std::string> names;
    CollectSprites(layout, names);
    // unique removes only neighbouring duplicates, so the sort must come first: b, a, b becomes a,
    // b.
    std::sort(names.begin(), names.end());
    names.erase(std::unique(names.begin(), names.end()), names.end());
    return names;
}

void UiSpriteCache::PrefetchLayout(std::string_view layoutAsset) {
    PrefetchLayout(m_Resources, layoutAsset, m_Folder);
}

void UiSpriteCache::PrefetchLayout(const std::string& layoutAsset, const nlohmann::json& layout) {
    auto known = m_LayoutSprites.find(layoutAsset);
    // The first layout seen under an asset name decides the list; a different layout passed later
    // under that name is not searched.
    if (known == m_LayoutSprites.end()) {
        known = m_LayoutSprites.emplace(layoutAsset, SpritesOfLayout(layout)).first;
    }
    for (const std::string& name : known->second) {
        Prefetch(name);
    }
}

bool UiSpriteCache::Releasable(const UiSprite& sprite, std::size_t minBytes) const {
    // The pointer is compared as well as the name, since a sprite from FromTexture, or one kept
    // from before a Clear, can carry the name of a different cached object.
    auto it = m_Sprites.find(sprite.name);
    if (it == m_Sprites.end() || it->second.get() != &sprite || !sprite.texture ||
        sprite.logicalPath.empty() || m_Resources.IsLent(sprite.texture)) {
        return false;
    }
    const Vec2 size = sprite.textureSize;
    // Four bytes a pixel: 512 x 512 gives exactly 1048576, the default limit, and qualifies, while
    // 511 x 512 gives 1046528 and does not.
    return static_cast<double>(size.x) * static_cast<double>(size.y) * 4.0 >=
           static_cast<double>(minBytes);
}

std::size_t UiSpriteCache::ReleaseUnused(std::size_t minBytes) {
    // Collected first, because erasing inside the loop would invalidate its iterator. The use
    // count is tested before the copy is pushed, as the copy itself raises it to 2.
    std::vector<std::shared_ptr<const UiSprite>> unused;
    for (const auto& [name, sprite] : m_Sprites) {
        if (sprite.use_count() == 1 && Releasable(*sprite, minBytes)) {
            unused.push_back(sprite);
        }
    }
    std::size_t freed = 0;
    for (const auto& sprite : unused) {
        // Two names of one file share its texture: it goes only when neither is held.
        const bool shared = std::any_of(m_Sprites.begin(), m_Sprites.end(), [&](const auto& e) {
            return e.second != sprite && e.second->texture == sprite->texture &&
                   std::find(unused.begin(), unused.end(), e.second) == unused.end();
        });
        if (shared) {
            continue;
        }
        // The list still holds the sprite, so its name and path stay valid after the map entry is
        // gone.
        m_Sprites.erase(sprite->name);
        if (auto grey = m_Grey.find(sprite->logicalPath); grey != m_Grey.end()) {
            DrawQueue::DestroyTexture(grey->second);
            m_Grey.erase(grey);
        }
        m_Masks.erase(sprite->logicalPath);
        if (m_Resources.ReleaseUnlentTexture(sprite->logicalPath)) {
            // Counted only when the resource component really let the texture go: 1024 x 512 adds
            // 2097152 bytes. Grey copies and masks are not counted.
            freed += static_cast<std::size_t>(sprite->textureSize.x * sprite->textureSize.y) * 4;
        }
    }
    return freed;
}

void UiSpriteCache::PrefetchLayout(ResourceComponent& resources, std::string_view layoutAsset,
                                   std::string_view folder) {
    try {
        const nlohmann::json layout = nlohmann::json::parse(resources.ReadText(layoutAsset));
        std::string base(folder);
        // The same slash rule as in the constructor: the path must match what PathOf builds later,
        // or the early decoding would serve a different path.
        if (!base.empty() && base.back() != '/') {
            base.push_back('/');
        }
        for (const std::string& name : SpritesOfLayout(layout)) {
            resources.PrefetchTexture(base + name + ".png");
        }
    } catch (const std::exception& e) {
        // Opening the form reports the layout's problem; the pictures are simply not early.
        Log::Debug("Pictures of '" + std::string(layoutAsset) + "' not decoded ahead: " + e.what());
    }
}

}  // namespace fw
