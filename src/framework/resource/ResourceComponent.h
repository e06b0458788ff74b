#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "framework/core/Vector.h"
#include "framework/resource/ImageDecodePool.h"

struct SDL_Renderer;
struct SDL_Texture;

namespace fw {

class App;
class Font;
struct FrameTime;

// What an asynchronous load produces. Texture for image files, Text (the file's bytes) for
// everything else, unless the caller says which.
enum class AssetKind { Auto, Texture, Text };

// What a resource component has read from files, for probes of loads made at the wrong time
// (a play frame should make none).
struct ResourceLoadCounts {
    std::uint64_t textures = 0;       // textures made from files (each file once)
    std::uint64_t decodedInline = 0;  // of those, decoded by the caller instead of ahead
    std::uint64_t texts = 0;          // text files read
    std::uint64_t fonts = 0;          // faces opened
    std::uint64_t Total() const { return textures + texts + fonts; }
};

// A loaded asset handed to a load's success callback. Both members point into the component's
// caches and stay valid until ClearCache() or the component dies.
struct LoadedAsset {
    AssetKind kind = AssetKind::Text;
    SDL_Texture* texture = nullptr;  // kind == Texture
    std::string_view text;           // kind == Text
};

// Maps logical asset paths ("Assets/GameMain/GMResources/UI/Sprites/x.png") onto the runtime
// asset tree and loads textures, fonts and texts from it, each once: later requests for the same
// file get the cached object. Asynchronous loads are queued and completed by Update() on a later
// frame, so a caller's callback never runs inside the call that asked for it.
//
// Textures belong to the renderer they were made with: set the renderer before loading any, and
// destroy this component (or call SetRenderer(nullptr)) before the renderer goes away.
class ResourceComponent {
public:
    using SuccessFn = std::function<void(const std::string& logicalPath, const LoadedAsset& asset)>;
    using FailureFn =
        std::function<void(const std::string& logicalPath, const std::string& message)>;

    // The prefix of logical paths that names the root of the asset tree.
    static constexpr std::string_view kLogicalRoot = "Assets/";

    explicit ResourceComponent(std::filesystem::path assetDir);
    ~ResourceComponent();
    ResourceComponent(const ResourceComponent&) = delete;
    ResourceComponent& operator=(const ResourceComponent&) = delete;

    // Uses app's renderer and frame counter and completes queued loads in its Logic stage.
    // The app must outlive this component.
    void Attach(App& app);

    const std::filesystem::path& AssetDir() const { return m_AssetDir; }
    // "Assets/<rest>" -> <assetDir>/<rest>; a path without the prefix is taken relative to the
    // tree. Throws std::invalid_argument for a ".." segment or a result outside the tree.
    std::filesystem::path Resolve(std::string_view logicalPath) const;
    // True when the path resolves inside the tree and something is there. Never throws.
    bool Exists(std::string_view logicalPath) const;

    // The renderer textures are created with. Changing it frees every cached texture.
    void SetRenderer(SDL_Renderer* renderer);
    SDL_Renderer* Renderer() const { return m_Renderer; }

    // Synchronous loads. Throw std::runtime_error naming the logical and the resolved path when
    // the file is missing or cannot be decoded (GetTexture also when no renderer is set).
    // A texture GetTexture (or a texture load) handed out is lent: whoever has the pointer may
    // keep it, so only ReleaseTexture or ClearCache frees it.
    SDL_Texture* GetTexture(std::string_view logicalPath);
    // The same for a holder that knows when the texture is no longer used (the UI sprite
    // cache): unless someone else was lent it, ReleaseUnlentTexture may free it.
    SDL_Texture* GetTrackedTexture(std::string_view logicalPath);
    // True when the texture was handed out by GetTexture or a texture load.
    bool IsLent(SDL_Texture* texture) const { return m_Lent.contains(texture); }
    // Starts decoding the image on a worker thread, so that GetTexture later only makes the
    // texture (textures are made on the calling thread, as SDL needs). Nothing happens for a
    // texture made already, a file queued already, a path that does not resolve or a component
    // without a renderer; a file that cannot be decoded fails in GetTexture as it would have.
    void PrefetchTexture(std::string_view logicalPath);
    // Images queued for decoding or decoded and not made into textures yet.
    std::size_t PendingPrefetches() const { return m_Decoder.Pending(); }
    // Returns once every prefetched image is decoded (or failed).
    void WaitForPrefetches() { m_Decoder.Wait(); }
    // True when a texture of that file exists already.
    bool HasTexture(std::string_view logicalPath) const;
    // A face at ptSize points; the same (file, size) gives the same Font.
    Font& GetFont(std::string_view logicalPath, int ptSize);
    const std::string& ReadText(std::string_view logicalPath);
    // Width and height of a texture, pixels.
    static Vec2 TextureSize(SDL_Texture* texture);

    // Queues a load that completes on a later frame through exactly one of the callbacks.
    // Without onFailure a failure is logged as a warning. Returns a handle for CancelLoad.
    int LoadAsset(std::string_view logicalPath, SuccessFn onSuccess, FailureFn onFailure = {},
                  AssetKind kind = AssetKind::Auto);
    // Drops a queued load so neither callback runs. False when it already completed.
    bool CancelLoad(int handle);
    std::size_t PendingLoads() const { return m_Pending.size(); }
    // Completes the loads queued before the current frame (the app calls this once a frame in
    // FrameStage::Logic; Attach does it for you).
    void Update(const FrameTime& time);

    // Frees one cached texture (every logical path that named it) once the frame being drawn no
    // longer needs it, for big pictures shown once in a while. Pointers to it become invalid; a
    // later load decodes the file again. False when it was not cached.
    bool ReleaseTexture(std::string_view logicalPath);
    // ReleaseTexture for a texture nobody was lent (see GetTrackedTexture); false, and nothing
    // freed, when it was lent or is not cached.
    bool ReleaseUnlentTexture(std::string_view logicalPath);
    // Memory freed since (a screen closed, a picture released) goes back to the system on the
    // next update; freed blocks otherwise stay resident in the allocator's heap.
    void RequestTrim() { m_TrimPending = true; }
    // Frees every cached texture, font and text. Pointers handed out before become invalid.
    void ClearCache();
    std::size_t CachedTextureCount() const { return m_Textures.size(); }
    std::size_t CachedFontCount() const { return m_Fonts.size(); }
    std::size_t CachedTextCount() const { return m_Texts.size(); }
    const ResourceLoadCounts& LoadCounts() const { return m_Counts; }

    // The texture's pixels as RGBA32, read back through a render target (no file is read);
    // null when the renderer cannot draw into textures or the read fails.
    static SurfacePtr ReadPixels(SDL_Renderer* renderer, SDL_Texture* texture);

private:
    struct Request {
        int handle;
        std::int64_t frame;  // frame it was asked in
        std::string logicalPath;
        AssetKind kind;
        SuccessFn onSuccess;
        FailureFn onFailure;
    };

    std::filesystem::path ResolveExisting(std::string_view logicalPath, const char* what) const;
    std::int64_t CurrentFrame() const;
    void Complete(Request& request);
    void FreeTextures();
    SDL_Texture* MakeTexture(std::string_view logicalPath, bool waitForPrefetch);
    SDL_Texture* CachedTexture(std::string_view logicalPath) const;

    std::filesystem::path m_AssetDir;
    SDL_Renderer* m_Renderer = nullptr;
    App* m_App = nullptr;
    int m_StageHandle = 0;
    std::unordered_map<std::string, SDL_Texture*> m_Textures;  // resolved path -> texture
    // Logical path -> texture, so a texture already made costs no file-system check.
    struct PathHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view s) const {
            return std::hash<std::string_view>{}(s);
        }
    };
    std::unordered_map<std::string, SDL_Texture*, PathHash, std::equal_to<>> m_TexturesByLogical;
    // Textures handed out to holders that do not say when they stop using them.
    std::unordered_set<SDL_Texture*> m_Lent;
    std::map<std::pair<std::string, int>, std::unique_ptr<Font>> m_Fonts;
    std::unordered_map<std::string, std::string> m_Texts;
    std::vector<Request> m_Pending;
    int m_NextHandle = 1;
    // A released picture's memory is handed back to the system on the next update, once the
    // frame that may still have drawn it is over.
    bool m_TrimPending = false;
    double m_NextTrim = 60.0;        // real time of the next periodic trim
    std::int64_t m_UpdateCount = 0;  // frame stand-in when no app is attached
    ResourceLoadCounts m_Counts;
    std::vector<std::uint32_t> m_TextureFormats;  // the renderer's, best first
    ImageDecodePool m_Decoder;
};

}  // namespace fw
