#include "framework/resource/ResourceComponent.h"

#include <SDL.h>
#include <SDL_image.h>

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

bool IsImageFile(const std::filesystem::path& file) {
    std::string ext = file.extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return ext == ".png" || ext == ".jpg" || ext == ".jpeg" || ext == ".bmp";
}

// Without a trailing empty element, so component-wise prefix checks work.
std::filesystem::path Normalised(const std::filesystem::path& p) {
    std::filesystem::path n = p.lexically_normal();
    if (!n.empty() && n.filename().empty()) {
        n = n.parent_path();
    }
    return n;
}

}  // namespace

ResourceComponent::ResourceComponent(std::filesystem::path assetDir)
    : m_AssetDir(Normalised(std::filesystem::absolute(assetDir))) {}

ResourceComponent::~ResourceComponent() {
    if (m_App && m_StageHandle) {
        m_App->RemoveStage(m_StageHandle);
    }
    ClearCache();
}

void ResourceComponent::Attach(App& app) {
    if (m_App && m_StageHandle) {
        m_App->RemoveStage(m_StageHandle);
    }
    m_App = &app;
    SetRenderer(app.HasBackend() ? app.GetBackend().Renderer() : nullptr);
    m_StageHandle =
        app.AddStage(FrameStage::Logic, "resource", [this](const FrameTime& t) { Update(t); });
}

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
    for (const auto& part : relative) {
        if (part == "..") {
            throw std::invalid_argument("Asset path '" + std::string(logicalPath) +
                                        "' has a '..' segment; asset paths stay inside the "
                                        "asset tree '" +
                                        m_AssetDir.string() + "'.");
        }
    }
    std::filesystem::path result =
        Normalised(relative.is_absolute() ? relative : m_AssetDir / relative);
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
    if (!std::filesystem::is_regular_file(file, ec)) {
        throw std::runtime_error(std::string(what) + " '" + std::string(logicalPath) +
                                 "' not found: no file at '" + file.string() + "'.");
    }
    return file;
}

void ResourceComponent::SetRenderer(SDL_Renderer* renderer) {
    if (renderer == m_Renderer) {
        return;
    }
    FreeTextures();
    m_Renderer = renderer;
}

SDL_Texture* ResourceComponent::GetTexture(std::string_view logicalPath) {
    if (auto known = m_TexturesByLogical.find(logicalPath); known != m_TexturesByLogical.end()) {
        return known->second;
    }
    std::filesystem::path file = ResolveExisting(logicalPath, "Texture");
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
    SDL_Texture* texture = IMG_LoadTexture(m_Renderer, file.c_str());
    if (!texture) {
        throw std::runtime_error("Texture '" + std::string(logicalPath) + "' ('" + file.string() +
                                 "') cannot be decoded: " + IMG_GetError());
    }
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    m_Textures.emplace(file.string(), texture);
    m_TexturesByLogical.emplace(std::string(logicalPath), texture);
    return texture;
}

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
    Font& ref = *font;
    m_Fonts.emplace(std::move(key), std::move(font));
    return ref;
}

const std::string& ResourceComponent::ReadText(std::string_view logicalPath) {
    std::filesystem::path file = ResolveExisting(logicalPath, "Text asset");
    auto it = m_Texts.find(file.string());
    if (it != m_Texts.end()) {
        return it->second;
    }
    std::ifstream in(file, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    if (!in && !in.eof()) {
        throw std::runtime_error("Text asset '" + std::string(logicalPath) + "' ('" +
                                 file.string() + "') cannot be read.");
    }
    return m_Texts.emplace(file.string(), content.str()).first->second;
}

Vec2 ResourceComponent::TextureSize(SDL_Texture* texture) {
    int w = 0, h = 0;
    if (texture) {
        SDL_QueryTexture(texture, nullptr, nullptr, &w, &h);
    }
    return {static_cast<float>(w), static_cast<float>(h)};
}

std::int64_t ResourceComponent::CurrentFrame() const {
    return m_App ? m_App->Time().frame : m_UpdateCount;
}

int ResourceComponent::LoadAsset(std::string_view logicalPath, SuccessFn onSuccess,
                                 FailureFn onFailure, AssetKind kind) {
    int handle = m_NextHandle++;
    m_Pending.push_back(Request{handle, CurrentFrame(), std::string(logicalPath), kind,
                                std::move(onSuccess), std::move(onFailure)});
    return handle;
}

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
    ++m_UpdateCount;
    const std::int64_t now = m_App ? time.frame : m_UpdateCount;
    // One at a time: a callback may queue new loads (which wait for the next frame) or cancel
    // loads that are ready now.
    for (;;) {
        auto it = std::find_if(m_Pending.begin(), m_Pending.end(),
                               [now](const Request& r) { return r.frame < now; });
        if (it == m_Pending.end()) {
            break;
        }
        Request request = std::move(*it);
        m_Pending.erase(it);
        Complete(request);
    }
}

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
            asset.texture = GetTexture(request.logicalPath);
        } else {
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

void ResourceComponent::FreeTextures() {
    for (auto& [file, texture] : m_Textures) {
        SDL_DestroyTexture(texture);
    }
    m_Textures.clear();
    m_TexturesByLogical.clear();
}

bool ResourceComponent::ReleaseTexture(std::string_view logicalPath) {
    SDL_Texture* texture = nullptr;
    if (auto known = m_TexturesByLogical.find(logicalPath); known != m_TexturesByLogical.end()) {
        texture = known->second;
    } else {
        std::filesystem::path file;
        try {
            file = Resolve(logicalPath);
        } catch (const std::invalid_argument&) {
            return false;
        }
        auto it = m_Textures.find(file.string());
        if (it == m_Textures.end()) {
            return false;
        }
        texture = it->second;
    }
    std::erase_if(m_Textures, [texture](const auto& entry) { return entry.second == texture; });
    std::erase_if(m_TexturesByLogical,
                  [texture](const auto& entry) { return entry.second == texture; });
    DrawQueue::DestroyTexture(texture);
    return true;
}

void ResourceComponent::ClearCache() {
    FreeTextures();
    m_Fonts.clear();
    m_Texts.clear();
}

}  // namespace fw
