/*
 * Turns logical asset paths into files under one root directory and keeps what was loaded from
 * them: textures, fonts and texts. Textures are found first by logical path, then by resolved
 * file, and only then made from a surface that the decode pool prepared or that is decoded on the
 * spot. LoadAsset starts such a decode early and queues a request, which Update completes on a
 * later frame through the same loading methods. Cached textures depend on the current renderer, so
 * changing it empties both texture maps and the pool.
 */
#include "framework/resource/ResourceComponent.h"

#include <SDL.h>
#include <SDL_image.h>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <algorithm>
#include <cctype>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "framework/app/App.h"
#include "framework/log/Log.h"
#include "framework/render/DrawQueue.h"
#include "framework/render/Font.h"

namespace fw {

namespace {

void EnsureImage() {
    // PNG support is loaded once for the process; SDL_image keeps it until exit.
    static bool started = false;
    if (!started) {
        IMG_Init(IMG_INIT_PNG);
        started = true;
    }
}

// Judges by the extension alone, without opening the file, so "Icon.PNG" counts as an image.
bool IsImageFile(const std::filesystem::path& file) {
    std::string ext = file.extension().string();
    // The lambda takes unsigned char because tolower is undefined for negative values, which a
    // plain char can hold.
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return ext == ".png" || ext == ".jpg" || ext == ".jpeg" || ext == ".bmp";
}

// Without a trailing empty element, so component-wise prefix checks work.
std::filesystem::path Normalised(const std::filesystem::path& p) {
    // Works on the text of the path, so nothing has to exist on disk. "/data/assets/" has an empty
    // last element and becomes "/data/assets".
    std::filesystem::path n = p.lexically_normal();
    if (!n.empty() && n.filename().empty()) {
        n = n.parent_path();
    }
    return n;
}

}  // namespace

// Made absolute once, so a later change of working directory does not move the tree and Resolve
// compares absolute paths.
ResourceComponent::ResourceComponent(std::filesystem::path assetDir)
    : m_AssetDir(Normalised(std::filesystem::absolute(assetDir))) {}

// The stage's callback holds this, so it is removed before anything else is torn down. ClearCache
// then destroys textures, for which their renderer must still exist.
ResourceComponent::~ResourceComponent() {
    if (m_App && m_StageHandle) {
        m_App->RemoveStage(m_StageHandle);
    }
    ClearCache();
}

void ResourceComponent::Attach(App& app) {
    // Attaching again replaces the earlier stage; otherwise Update would run from both.
    if (m_App && m_StageHandle) {
        m_App->RemoveStage(m_StageHandle);
    }
    m_App = &app;
    // Without a backend the renderer is null: texts still load, but making a texture throws.
    SetRenderer(app.HasBackend() ? app.GetBackend().Renderer() : nullptr);
    m_StageHandle =
        app.AddStage(FrameStage::Logic, "resource", [this](const FrameTime& t) { Update(t); });
}

// "Assets\UI\a.png" becomes "Assets/UI/a.png", loses its prefix and ends as <assetDir>/UI/a.png.
// "Assets" alone names the root itself.
std::filesystem::path ResourceComponent::Resolve(std::string_view logicalPath) const {
    std::string text(logicalPath);
    std::replace(text.begin(), text.end(), '\\', '/');
    std::string_view rest = text;
    if (rest.starts_with(kLogicalRoot)) {
        rest.remove_prefix(kLogicalRoot.size());
    } else if (rest == "Assets") {
        rest = {};
    }
    std::filesystem::path relative{std::string(rest)};
    // Checked before normalising, which would fold "a/../b" into "b" and hide the segment.
    for (const auto& part : relative) {
        if (part == "..") {
            throw std::invalid_argument("Asset path '" + std::string(logicalPath) +
                                        "' has a '..' segment; asset paths stay inside the "
                                        "asset tree '" +
                                        m_AssetDir.string() + "'.");
        }
    }
    // An absolute path is accepted as it is, provided it passes the check below. An empty rest
    // appends a bare separator, which Normalised takes off again.
    std::filesystem::path result =
        Normalised(relative.is_absolute() ? relative : m_AssetDir / relative);
    // Compares whole path elements instead of characters, so with the root /data/assets a file in
    // /data/assets2 does not match. The result is inside only when every element of the root was
    // matched.
    auto [rootEnd, resultPos] =
        std::mismatch(m_AssetDir.begin(), m_AssetDir.end(), result.begin(), result.end());
    if (rootEnd != m_AssetDir.end()) {
        throw std::invalid_argument("Asset path '" + std::string(logicalPath) + "' resolves to '" +
                                    result.string() + "', outside the asset tree '" +
                                    m_AssetDir.string() + "'.");
    }
    return result;
}

bool ResourceComponent::Exists(std::string_view logicalPath) const {
    if (m_TexturesByLogical.find(logicalPath) != m_TexturesByLogical.end()) {
        return true;  // made from its file already
    }
    try {
        std::error_code ec;
        return std::filesystem::exists(Resolve(logicalPath), ec);
    } catch (const std::invalid_argument&) {
        return false;
    }
}

std::filesystem::path ResourceComponent::ResolveExisting(std::string_view logicalPath,
                                                         const char* what) const {
    std::filesystem::path file = Resolve(logicalPath);
    std::error_code ec;
    // A directory fails here too, and the error_code overload turns a file-system error into the
    // same "not found" message.
    if (!std::filesystem::is_regular_file(file, ec)) {
        throw std::runtime_error(std::string(what) + " '" + std::string(logicalPath) +
                                 "' not found: no file at '" + file.string() + "'.");
    }
    return file;
}

// Setting the same renderer again keeps the cache. For a real change the old renderer must still
// be alive, because its textures are destroyed here.
void ResourceComponent::SetRenderer(SDL_Renderer* renderer) {
    if (renderer == m_Renderer) {
        return;
    }
    FreeTextures();
    // Surfaces waiting in the pool were converted for the old renderer's formats, so they are
    // dropped along with the textures.
    m_Decoder.Clear();
    m_Renderer = renderer;
    m_TextureFormats.clear();
    SDL_RendererInfo info;
    if (renderer && SDL_GetRendererInfo(renderer, &info) == 0) {
        m_TextureFormats.assign(info.texture_formats,
                                info.texture_formats + info.num_texture_formats);
    }
    // If the renderer gave no information the list is empty, and pictures keep the format they
    // were decoded in.
    m_Decoder.SetFormats(m_TextureFormats);
}

SDL_Texture* ResourceComponent::GetTexture(std::string_view logicalPath) {
    SDL_Texture* texture = MakeTexture(logicalPath, false);
    // MakeTexture throws instead of returning null, so only real textures enter the set. The mark
    // stays until the texture is released or all textures are freed.
    m_Lent.insert(texture);
    return texture;
}

SDL_Texture* ResourceComponent::GetTrackedTexture(std::string_view logicalPath) {
    return MakeTexture(logicalPath, false);
}

// Finds or makes the texture without marking it lent; that is left to the callers. waitForPrefetch
// is true only for queued loads, whose decode was submitted at least a frame earlier.
SDL_Texture* ResourceComponent::MakeTexture(std::string_view logicalPath, bool waitForPrefetch) {
    if (auto known = m_TexturesByLogical.find(logicalPath); known != m_TexturesByLogical.end()) {
        return known->second;
    }
    std::filesystem::path file = ResolveExisting(logicalPath, "Texture");
    // Different spellings of one file meet here: "Assets/UI/a.png" and "UI/a.png" resolve alike
    // and share a texture. The new spelling is remembered, so next time the lookup above finds it
    // without touching the disk.
    auto it = m_Textures.find(file.string());
    if (it != m_Textures.end()) {
        m_TexturesByLogical.emplace(std::string(logicalPath), it->second);
        return it->second;
    }
    if (!m_Renderer) {
        throw std::runtime_error("Texture '" + std::string(logicalPath) + "' ('" + file.string() +
                                 "') cannot be made: the resource component has no renderer.");
    }
    EnsureImage();
    SurfacePtr surface;
    std::string error;
    // Only NotQueued leads to a decode on this thread. After Failed the surface stays null and
    // error holds the reason, so the file is not tried a second time.
    if (m_Decoder.Take(file, surface, error, waitForPrefetch) ==
        ImageDecodePool::TakeResult::NotQueued) {
        surface = DecodeImageFile(file, m_TextureFormats, error);
        ++m_Counts.decodedInline;
    }
    SDL_Texture* texture =
        surface ? SDL_CreateTextureFromSurface(m_Renderer, surface.get()) : nullptr;
    // With a surface in hand it was SDL that failed, so its error is reported; without one, the
    // decoder's.
    if (!texture) {
        throw std::runtime_error("Texture '" + std::string(logicalPath) + "' ('" + file.string() +
                                 "') cannot be decoded: " + (surface ? SDL_GetError() : error));
    }
    ++m_Counts.textures;
    // SDL gives a new texture the blend mode of its surface; this sets alpha blending whatever
    // that was.
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    m_Textures.emplace(file.string(), texture);
    m_TexturesByLogical.emplace(std::string(logicalPath), texture);
    return texture;
}

bool ResourceComponent::HasTexture(std::string_view logicalPath) const {
    return CachedTexture(logicalPath) != nullptr;
}

void ResourceComponent::PrefetchTexture(std::string_view logicalPath) {
    if (!m_Renderer || HasTexture(logicalPath)) {
        return;
    }
    try {
        const std::filesystem::path file = Resolve(logicalPath);
        std::error_code ec;
        if (!std::filesystem::is_regular_file(file, ec)) {
            return;  // GetTexture reports the missing file when someone asks for it
        }
        EnsureImage();  // on this thread, before any worker decodes
        // A file that is queued or decoded already is refused by Submit, so repeated prefetches
        // cost no second decode.
        m_Decoder.Submit(file);
    } catch (const std::invalid_argument&) {
        // As a missing file.
    }
}

// SDL reads pixels from a render target and not from a texture, so the texture is first drawn into
// a temporary target of the same size. The texture's and the renderer's settings are put back
// afterwards, which lets this run in the middle of drawing.
SurfacePtr ResourceComponent::ReadPixels(SDL_Renderer* renderer, SDL_Texture* texture) {
    int w = 0, h = 0;
    if (!renderer || !texture || SDL_QueryTexture(texture, nullptr, nullptr, &w, &h) != 0 ||
        w <= 0 || h <= 0 || !SDL_RenderTargetSupported(renderer)) {
        return nullptr;
    }
    SurfacePtr pixels(SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32));
    SDL_Texture* target =
        pixels ? SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_TARGET, w, h)
               : nullptr;
    if (!target) {
        return nullptr;
    }
    // SDL keeps the window's viewport, clip and scale across a change of target, not those of
    // another texture target: keep them here.
    SDL_Texture* previous = SDL_GetRenderTarget(renderer);
    SDL_Rect viewport{}, clip{};
    float sx = 1.f, sy = 1.f;
    SDL_RenderGetViewport(renderer, &viewport);
    SDL_RenderGetClipRect(renderer, &clip);
    const bool clipped = SDL_RenderIsClipEnabled(renderer) == SDL_TRUE;
    SDL_RenderGetScale(renderer, &sx, &sy);
    bool read = false;
    if (SDL_SetRenderTarget(renderer, target) == 0) {
        // The pixels exactly as stored: no blending, no tint.
        SDL_BlendMode mode = SDL_BLENDMODE_BLEND;
        Uint8 r = 255, g = 255, b = 255, a = 255;
        SDL_GetTextureBlendMode(texture, &mode);
        SDL_GetTextureColorMod(texture, &r, &g, &b);
        SDL_GetTextureAlphaMod(texture, &a);
        // With blending on, the copy would be mixed with the cleared target and its alpha would
        // change the stored colours.
        SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_NONE);
        SDL_SetTextureColorMod(texture, 255, 255, 255);
        SDL_SetTextureAlphaMod(texture, 255);
        Uint8 dr = 0, dg = 0, db = 0, da = 0;
        SDL_GetRenderDrawColor(renderer, &dr, &dg, &db, &da);
        SDL_SetRenderDrawColor(renderer, 0, 0, 0, 0);
        SDL_RenderClear(renderer);
        read = SDL_RenderCopy(renderer, texture, nullptr, nullptr) == 0 &&
               SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_RGBA32, pixels->pixels,
                                    pixels->pitch) == 0;
        SDL_SetRenderDrawColor(renderer, dr, dg, db, da);
        SDL_SetTextureBlendMode(texture, mode);
        SDL_SetTextureColorMod(texture, r, g, b);
        SDL_SetTextureAlphaMod(texture, a);
        SDL_SetRenderTarget(renderer, previous);
        // The scale goes first because SDL multiplies the viewport and clip by the scale in force
        // when they are set. At scale 2 a viewport 100 wide covers 200 pixels; set before the
        // scale, it would cover 100.
        if (previous) {
            SDL_RenderSetScale(renderer, sx, sy);
            SDL_RenderSetViewport(renderer, &viewport);
            SDL_RenderSetClipRect(renderer, clipped ? &clip : nullptr);
        }
    }
    SDL_DestroyTexture(target);
    return read ? std::move(pixels) : nullptr;
}

// One file at two sizes gives two Font objects. The cache is searched before the disk is checked,
// so an open font is still returned after its file has gone.
Font& ResourceComponent::GetFont(std::string_view logicalPath, int ptSize) {
    std::filesystem::path file = Resolve(logicalPath);
    auto key = std::make_pair(file.string(), ptSize);
    auto it = m_Fonts.find(key);
    if (it != m_Fonts.end()) {
        return *it->second;
    }
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec)) {
        throw std::runtime_error("Font '" + std::string(logicalPath) + "' not found: no file at '" +
                                 file.string() + "'. Install the Debian package " +
                                 Font::kCjkFontPackage +
                                 " (scripts/setup) and rebuild the assets.");
    }
    std::unique_ptr<Font> font = Font::Open(file, ptSize);
    ++m_Counts.fonts;
    // Taken before the unique_ptr moves into the map. The Font itself stays where it is, so the
    // reference holds until ClearCache.
    Font& ref = *font;
    m_Fonts.emplace(std::move(key), std::move(font));
    return ref;
}

// The file is checked even when its text is cached, so a deleted file throws instead of giving the
// old text.
const std::string& ResourceComponent::ReadText(std::string_view logicalPath) {
    std::filesystem::path file = ResolveExisting(logicalPath, "Text asset");
    auto it = m_Texts.find(file.string());
    if (it != m_Texts.end()) {
        return it->second;
    }
    std::ifstream in(file, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    // A file that did not open is caught here, since in has failed without reaching its end. An
    // empty file leaves in good and gives an empty text.
    if (!in && !in.eof()) {
        throw std::runtime_error("Text asset '" + std::string(logicalPath) + "' ('" +
                                 file.string() + "') cannot be read.");
    }
    ++m_Counts.texts;
    // Map entries keep their address as the map grows, so this reference and the views made from
    // it last until ClearCache.
    return m_Texts.emplace(file.string(), content.str()).first->second;
}

Vec2 ResourceComponent::TextureSize(SDL_Texture* texture) {
    int w = 0, h = 0;
    if (texture) {
        SDL_QueryTexture(texture, nullptr, nullptr, &w, &h);
    }
    return {static_cast<float>(w), static_cast<float>(h)};
}

// Must count in the same way as now in Update, since requests are stamped with the one and
// compared with the other.
std::int64_t ResourceComponent::CurrentFrame() const {
    return m_App ? m_App->Time().frame : m_UpdateCount;
}

int ResourceComponent::LoadAsset(std::string_view logicalPath, SuccessFn onSuccess,
                                 FailureFn onFailure, AssetKind kind) {
    int handle = m_NextHandle++;
    try {
        if (kind == AssetKind::Texture ||
            (kind == AssetKind::Auto && IsImageFile(Resolve(logicalPath)))) {
            PrefetchTexture(logicalPath);  // decoded by the time the load completes, or nearly
        }
    } catch (const std::invalid_argument&) {
        // The load fails when it completes, as it always did.
    }
    // Queued even when the path is invalid, so the caller hears of every failure through the
    // callback and not as an exception here.
    m_Pending.push_back(Request{handle, CurrentFrame(), std::string(logicalPath), kind,
                                std::move(onSuccess), std::move(onFailure)});
    return handle;
}

// A request leaves the list before its callback runs, so cancelling a load from inside its own
// callback returns false.
bool ResourceComponent::CancelLoad(int handle) {
    auto it = std::find_if(m_Pending.begin(), m_Pending.end(),
                           [handle](const Request& r) { return r.handle == handle; });
    if (it == m_Pending.end()) {
        return false;
    }
    m_Pending.erase(it);
    return true;
}

void ResourceComponent::Update(const FrameTime& time) {
    // Counted before the queue is looked at. Without an app, a load queued at count 5 completes in
    // the next update, where 5 < 6; one queued by a callback during that update is stamped 6 and
    // waits.
    ++m_UpdateCount;
    // A game frees what it used in between (effects, texts, the driver's buffers) too: once a
    // minute of real time the heap is trimmed as well.
    if (time.realTime >= m_NextTrim) {
        // Counted from now and not from the missed time, so a long pause leads to one trim: at 200
        // seconds the next is due at 260.
        m_NextTrim = time.realTime + 60.0;
        m_TrimPending = true;
    }
    if (m_TrimPending) {
        m_TrimPending = false;
#if defined(__GLIBC__)
        // glibc keeps freed blocks resident and, once a big block was freed, serves the next
        // big ones from its heap too: without this a long session grows by every big picture
        // it showed and let go, and by what each screen it closed had used. About a
        // millisecond, on the frame after a screen closed.
        malloc_trim(0);
#endif
    }
    const std::int64_t now = m_App ? time.frame : m_UpdateCount;
    // One at a time: a callback may queue new loads (which wait for the next frame) or cancel
    // loads that are ready now.
    for (;;) {
        // Searches from the front each time, because a callback may have changed the list and made
        // the iterator invalid. Ready loads therefore complete in the order they were queued.
        auto it = std::find_if(m_Pending.begin(), m_Pending.end(),
                               [now](const Request& r) { return r.frame < now; });
        if (it == m_Pending.end()) {
            break;
        }
        // Moved out and erased first, so the callback can add to m_Pending without disturbing the
        // request it is running for. If the callback throws, this load is gone and the others stay
        // queued.
        Request request = std::move(*it);
        m_Pending.erase(it);
        Complete(request);
    }
}

// Runs one request to its end. Whatever loading throws becomes the text for onFailure, so a bad
// path, a missing file and a failed decode reach the caller in the same way.
void ResourceComponent::Complete(Request& request) {
    LoadedAsset asset;
    std::string error;
    try {
        AssetKind kind = request.kind;
        if (kind == AssetKind::Auto) {
            kind = IsImageFile(Resolve(request.logicalPath)) ? AssetKind::Texture : AssetKind::Text;
        }
        asset.kind = kind;
        if (kind == AssetKind::Texture) {
            // Queued for decoding when it was asked for: the workers have had a frame for it.
            asset.texture = MakeTexture(request.logicalPath, true);
            m_Lent.insert(asset.texture);
        } else {
            // A view of the string in m_Texts, not a copy.
            asset.text = ReadText(request.logicalPath);
        }
    } catch (const std::exception& e) {
        error = e.what();
    }
    // Callbacks run outside the try so an exception of the caller's own is not reported as a
    // failed load (each load ends in exactly one callback).
    if (error.empty()) {
        if (request.onSuccess) {
            request.onSuccess(request.logicalPath, asset);
        }
    } else if (request.onFailure) {
        request.onFailure(request.logicalPath, error);
    } else {
        Log::Warning("Loading asset '" + request.logicalPath + "' failed: " + error);
    }
}

// Walks m_Textures only: m_TexturesByLogical holds the same pointers, and going through both would
// destroy textures twice.
void ResourceComponent::FreeTextures() {
    for (auto& [file, texture] : m_Textures) {
        SDL_DestroyTexture(texture);
    }
    m_Textures.clear();
    m_TexturesByLogical.clear();
    m_Lent.clear();
}

// Looks in the caches without touching the disk. The second lookup finds a texture that was loaded
// under another spelling of the path.
SDL_Texture* ResourceComponent::CachedTexture(std::string_view logicalPath) const {
    if (auto known = m_TexturesByLogical.find(logicalPath); known != m_TexturesByLogical.end()) {
        return known->second;
    }
    try {
        auto it = m_Textures.find(Resolve(logicalPath).string());
        return it == m_Textures.end() ? nullptr : it->second;
    } catch (const std::invalid_argument&) {
        return nullptr;
    }
}

bool ResourceComponent::ReleaseTexture(std::string_view logicalPath) {
    SDL_Texture* texture = CachedTexture(logicalPath);
    if (!texture) {
        return false;
    }
    // Erased by value, because several logical paths can name this texture and one left behind
    // would return a dead pointer.
    std::erase_if(m_Textures, [texture](const auto& entry) { return entry.second == texture; });
    std::erase_if(m_TexturesByLogical,
                  [texture](const auto& entry) { return entry.second == texture; });
    // A later texture may get the same address; it starts unlent.
    m_Lent.erase(texture);
    // Goes through the draw queue, unlike FreeTextures, because the current frame may still have
    // draws that use the texture.
    DrawQueue::DestroyTexture(texture);
    m_TrimPending = true;
    return true;
}

bool ResourceComponent::ReleaseUnlentTexture(std::string_view logicalPath) {
    SDL_Texture* texture = CachedTexture(logicalPath);
    return texture && !IsLent(texture) && ReleaseTexture(logicalPath);
}

// Loads still in m_Pending survive this. Their prefetched surfaces do not, so such a texture is
// decoded on the calling thread when its load completes.
void ResourceComponent::ClearCache() {
    m_Decoder.Clear();
    FreeTextures();
    m_Fonts.clear();
    m_Texts.clear();
}

}  // namespace fw
