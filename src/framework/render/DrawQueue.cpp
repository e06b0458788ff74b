#include "framework/render/DrawQueue.h"

#include <algorithm>
#include <cstring>

namespace fw {

DrawQueue* DrawQueue::s_Open = nullptr;

namespace {

// Textures carry a serial in their user data from the first time they are drawn; a texture
// made later at a freed texture's address has none yet, so it never passes for the old one.
std::uint64_t SerialOf(SDL_Texture* texture) {
    static std::uint64_t next = 0;
    if (!texture) {
        return 0;
    }
    void* data = SDL_GetTextureUserData(texture);
    if (!data) {
        data = reinterpret_cast<void*>(static_cast<std::uintptr_t>(++next));
        SDL_SetTextureUserData(texture, data);
    }
    return static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(data));
}

// Frames this long with the same leading commands make that part a composed layer.
constexpr int kSettleFrames = 8;

}  // namespace

bool DrawQueue::Command::operator==(const Command& o) const {
    auto sameRect = [](const SDL_Rect& a, const SDL_Rect& b) {
        return a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h;
    };
    auto sameFRect = [](const SDL_FRect& a, const SDL_FRect& b) {
        return a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h;
    };
    return kind == o.kind && texture == o.texture && serial == o.serial &&
           textureBlend == o.textureBlend && std::memcmp(mod, o.mod, sizeof mod) == 0 &&
           drawBlend == o.drawBlend && std::memcmp(color, o.color, sizeof color) == 0 &&
           clipped == o.clipped && (!clipped || sameRect(clip, o.clip)) && hasSrc == o.hasSrc &&
           (!hasSrc || sameRect(src, o.src)) && hasDst == o.hasDst &&
           (!hasDst || sameFRect(dst, o.dst)) && angle == o.angle && hasCentre == o.hasCentre &&
           (!hasCentre || (centre.x == o.centre.x && centre.y == o.centre.y)) && flip == o.flip &&
           vertexCount == o.vertexCount && indexCount == o.indexCount;
}

void DrawQueue::Frame::Clear() {
    commands.clear();
    vertices.clear();
    indices.clear();
}

DrawQueue::DrawQueue(SDL_Renderer* renderer, std::uint32_t layerFormat)
    : m_Renderer(renderer), m_Format(layerFormat) {}

DrawQueue::~DrawQueue() {
    if (s_Open == this) {
        s_Open = nullptr;
    }
    for (SDL_Texture* t : m_Doomed) {
        SDL_DestroyTexture(t);
    }
    DropLayer();
}

DrawQueue* DrawQueue::For(SDL_Renderer* renderer) {
    // Drawing into another target (a picture being copied) happens at once.
    if (s_Open && s_Open->m_Renderer == renderer && SDL_GetRenderTarget(renderer) == nullptr) {
        return s_Open;
    }
    return nullptr;
}

void DrawQueue::Begin(SDL_Color clear) {
    m_Current.Clear();
    s_Open = this;
    SDL_SetRenderDrawColor(m_Renderer, clear.r, clear.g, clear.b, clear.a);
    Record(Kind::Clear, nullptr);
}

DrawQueue::Command& DrawQueue::Record(Kind kind, SDL_Texture* texture) {
    Command& c = m_Current.commands.emplace_back();
    c.kind = kind;
    c.texture = texture;
    if (texture) {
        c.serial = SerialOf(texture);
        SDL_GetTextureBlendMode(texture, &c.textureBlend);
        SDL_GetTextureColorMod(texture, &c.mod[0], &c.mod[1], &c.mod[2]);
        SDL_GetTextureAlphaMod(texture, &c.mod[3]);
    }
    SDL_GetRenderDrawBlendMode(m_Renderer, &c.drawBlend);
    SDL_GetRenderDrawColor(m_Renderer, &c.color[0], &c.color[1], &c.color[2], &c.color[3]);
    c.clipped = SDL_RenderIsClipEnabled(m_Renderer) == SDL_TRUE;
    if (c.clipped) {
        SDL_RenderGetClipRect(m_Renderer, &c.clip);
    }
    return c;
}

DrawQueue::Command* DrawQueue::RecordCopy(SDL_Renderer* renderer, Kind kind, SDL_Texture* texture,
                                          const SDL_Rect* src, const SDL_FRect* dst) {
    DrawQueue* q = For(renderer);
    if (!q || !texture) {
        return nullptr;
    }
    Command& c = q->Record(kind, texture);
    c.hasSrc = src != nullptr;
    if (src) {
        c.src = *src;
    }
    c.hasDst = dst != nullptr;
    if (dst) {
        c.dst = *dst;
        c.area = static_cast<double>(dst->w) * dst->h;
    } else {
        c.area = 1e12;
    }
    return &c;
}

void DrawQueue::Copy(SDL_Renderer* renderer, SDL_Texture* texture, const SDL_Rect* src,
                     const SDL_FRect* dst) {
    if (!For(renderer)) {
        SDL_RenderCopyF(renderer, texture, src, dst);
        return;
    }
    RecordCopy(renderer, Kind::Copy, texture, src, dst);
}

void DrawQueue::CopyEx(SDL_Renderer* renderer, SDL_Texture* texture, const SDL_Rect* src,
                       const SDL_FRect* dst, double angle, const SDL_FPoint* centre,
                       SDL_RendererFlip flip) {
    if (!For(renderer)) {
        SDL_RenderCopyExF(renderer, texture, src, dst, angle, centre, flip);
        return;
    }
    if (Command* c = RecordCopy(renderer, Kind::CopyEx, texture, src, dst)) {
        c->angle = angle;
        c->hasCentre = centre != nullptr;
        if (centre) {
            c->centre = *centre;
        }
        c->flip = static_cast<int>(flip);
    }
}

void DrawQueue::Geometry(SDL_Renderer* renderer, SDL_Texture* texture, const SDL_Vertex* vertices,
                         int vertexCount, const int* indices, int indexCount) {
    DrawQueue* q = For(renderer);
    if (!q) {
        SDL_RenderGeometry(renderer, texture, vertices, vertexCount, indices, indexCount);
        return;
    }
    if (!vertices || vertexCount <= 0) {
        return;
    }
    Command& c = q->Record(Kind::Geometry, texture);
    Frame& f = q->m_Current;
    c.firstVertex = static_cast<std::uint32_t>(f.vertices.size());
    c.vertexCount = static_cast<std::uint32_t>(vertexCount);
    f.vertices.insert(f.vertices.end(), vertices, vertices + vertexCount);
    c.firstIndex = static_cast<std::uint32_t>(f.indices.size());
    if (indices && indexCount > 0) {
        c.indexCount = static_cast<std::uint32_t>(indexCount);
        f.indices.insert(f.indices.end(), indices, indices + indexCount);
    }
    float lo[2] = {vertices[0].position.x, vertices[0].position.y};
    float hi[2] = {lo[0], lo[1]};
    for (int i = 1; i < vertexCount; ++i) {
        lo[0] = std::min(lo[0], vertices[i].position.x);
        lo[1] = std::min(lo[1], vertices[i].position.y);
        hi[0] = std::max(hi[0], vertices[i].position.x);
        hi[1] = std::max(hi[1], vertices[i].position.y);
    }
    c.area = static_cast<double>(hi[0] - lo[0]) * (hi[1] - lo[1]);
}

void DrawQueue::FillRect(SDL_Renderer* renderer, const SDL_FRect* rect) {
    DrawQueue* q = For(renderer);
    if (!q) {
        SDL_RenderFillRectF(renderer, rect);
        return;
    }
    Command& c = q->Record(Kind::Fill, nullptr);
    c.hasDst = rect != nullptr;
    if (rect) {
        c.dst = *rect;
        c.area = static_cast<double>(rect->w) * rect->h;
    } else {
        c.area = 1e12;
    }
}

void DrawQueue::DestroyTexture(SDL_Texture* texture) {
    if (!texture) {
        return;
    }
    if (s_Open) {
        s_Open->m_Doomed.push_back(texture);
    } else {
        SDL_DestroyTexture(texture);
    }
}

bool DrawQueue::Same(const Frame& a, std::size_t i, const Frame& b) const {
    const Command& x = a.commands[i];
    const Command& y = b.commands[i];
    if (!(x == y)) {
        return false;
    }
    if (x.kind != Kind::Geometry) {
        return true;
    }
    return std::memcmp(a.vertices.data() + x.firstVertex, b.vertices.data() + y.firstVertex,
                       x.vertexCount * sizeof(SDL_Vertex)) == 0 &&
           std::equal(a.indices.begin() + x.firstIndex,
                      a.indices.begin() + x.firstIndex + x.indexCount,
                      b.indices.begin() + y.firstIndex);
}

std::size_t DrawQueue::CommonPrefix(const Frame& a, const Frame& b) const {
    const std::size_t n = std::min(a.commands.size(), b.commands.size());
    std::size_t i = 0;
    while (i < n && Same(a, i, b)) {
        ++i;
    }
    return i;
}

void DrawQueue::ReplayOne(const Frame& f, const Command& c) {
    SDL_Renderer* r = m_Renderer;
    SDL_RenderSetClipRect(r, c.clipped ? &c.clip : nullptr);
    SDL_SetRenderDrawBlendMode(r, c.drawBlend);
    SDL_SetRenderDrawColor(r, c.color[0], c.color[1], c.color[2], c.color[3]);
    if (c.texture) {
        SDL_SetTextureBlendMode(c.texture, c.textureBlend);
        SDL_SetTextureColorMod(c.texture, c.mod[0], c.mod[1], c.mod[2]);
        SDL_SetTextureAlphaMod(c.texture, c.mod[3]);
    }
    const SDL_Rect* src = c.hasSrc ? &c.src : nullptr;
    const SDL_FRect* dst = c.hasDst ? &c.dst : nullptr;
    switch (c.kind) {
        case Kind::Clear:
            SDL_RenderClear(r);
            break;
        case Kind::Copy:
            SDL_RenderCopyF(r, c.texture, src, dst);
            break;
        case Kind::CopyEx:
            SDL_RenderCopyExF(r, c.texture, src, dst, c.angle, c.hasCentre ? &c.centre : nullptr,
                              static_cast<SDL_RendererFlip>(c.flip));
            break;
        case Kind::Geometry:
            SDL_RenderGeometry(r, c.texture, f.vertices.data() + c.firstVertex,
                               static_cast<int>(c.vertexCount),
                               c.indexCount ? f.indices.data() + c.firstIndex : nullptr,
                               static_cast<int>(c.indexCount));
            break;
        case Kind::Fill:
            SDL_RenderFillRectF(r, dst);
            break;
    }
}

void DrawQueue::Replay(const Frame& f, std::size_t from, std::size_t to) {
    for (std::size_t i = from; i < to; ++i) {
        ReplayOne(f, f.commands[i]);
    }
}

void DrawQueue::DropLayer() {
    if (m_Layer) {
        SDL_DestroyTexture(m_Layer);
        m_Layer = nullptr;
    }
    m_LayerCount = 0;
}

bool DrawQueue::RebuildLayer(std::size_t count) {
    if (!m_Layer || m_LayerW != m_OutputW || m_LayerH != m_OutputH) {
        DropLayer();
        m_Layer =
            SDL_CreateTexture(m_Renderer, m_Format, SDL_TEXTUREACCESS_TARGET, m_OutputW, m_OutputH);
        if (!m_Layer) {
            m_LayerEnabled = false;  // the renderer cannot draw into textures: draw directly
            return false;
        }
        m_LayerW = m_OutputW;
        m_LayerH = m_OutputH;
        SDL_SetTextureBlendMode(m_Layer, SDL_BLENDMODE_NONE);
    }
    if (SDL_SetRenderTarget(m_Renderer, m_Layer) != 0) {
        DropLayer();
        m_LayerEnabled = false;
        return false;
    }
    Replay(m_Current, 0, count);
    SDL_RenderSetClipRect(m_Renderer, nullptr);
    SDL_SetRenderTarget(m_Renderer, nullptr);
    m_LayerCount = count;
    ++m_Stats.layerRebuilds;
    return true;
}

bool DrawQueue::Submit(bool force) {
    if (s_Open == this) {
        s_Open = nullptr;
    }
    ++m_Stats.frames;
    m_Stats.lastCommands = m_Current.commands.size();
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(m_Renderer, &w, &h);
    SDL_Rect viewport{0, 0, 0, 0};
    SDL_RenderGetViewport(m_Renderer, &viewport);
    float sx = 1.f, sy = 1.f;
    SDL_RenderGetScale(m_Renderer, &sx, &sy);
    const bool sameView = viewport.x == m_Viewport.x && viewport.y == m_Viewport.y &&
                          viewport.w == m_Viewport.w && viewport.h == m_Viewport.h &&
                          sx == m_ScaleX && sy == m_ScaleY;
    if (w != m_OutputW || h != m_OutputH || !sameView) {
        m_OutputW = w;
        m_OutputH = h;
        m_Viewport = viewport;
        m_ScaleX = sx;
        m_ScaleY = sy;
        m_Force = true;
    }
    // A layer is drawn with the target's own viewport and scale, so it stands in for the screen
    // only while the screen is drawn unscaled over its whole size.
    const bool plainView = sx == 1.f && sy == 1.f && viewport.x == 0 && viewport.y == 0 &&
                           viewport.w == w && viewport.h == h;
    if (m_Force) {
        DropLayer();
        m_StableFrames = 0;
    }
    const std::size_t same = m_HavePrevious ? CommonPrefix(m_Current, m_Previous) : 0;
    bool drawn = true;
    if (!m_Force && !force && m_HavePrevious && same == m_Current.commands.size() &&
        same == m_Previous.commands.size()) {
        ++m_Stats.skipped;
        drawn = false;
    } else {
        // The state the frame's code left behind is what the next frame's code finds.
        SDL_BlendMode blend = SDL_BLENDMODE_NONE;
        Uint8 rgba[4];
        SDL_GetRenderDrawBlendMode(m_Renderer, &blend);
        SDL_GetRenderDrawColor(m_Renderer, &rgba[0], &rgba[1], &rgba[2], &rgba[3]);
        SDL_Rect clip{0, 0, 0, 0};
        const bool clipped = SDL_RenderIsClipEnabled(m_Renderer) == SDL_TRUE;
        if (clipped) {
            SDL_RenderGetClipRect(m_Renderer, &clip);
        }
        struct TextureState {
            SDL_Texture* texture;
            SDL_BlendMode blend;
            Uint8 mod[4];
        };
        std::vector<TextureState> textures;
        for (const Command& c : m_Current.commands) {
            if (c.texture &&
                std::none_of(textures.begin(), textures.end(),
                             [&c](const TextureState& t) { return t.texture == c.texture; })) {
                TextureState& t = textures.emplace_back(TextureState{c.texture, {}, {}});
                SDL_GetTextureBlendMode(c.texture, &t.blend);
                SDL_GetTextureColorMod(c.texture, &t.mod[0], &t.mod[1], &t.mod[2]);
                SDL_GetTextureAlphaMod(c.texture, &t.mod[3]);
            }
        }

        if (m_LayerCount > same) {
            DropLayer();
            m_StableFrames = 0;
        }
        m_StableCount = m_StableFrames == 0 ? same : std::min(m_StableCount, same);
        ++m_StableFrames;
        if (m_StableFrames >= kSettleFrames && m_LayerEnabled && plainView &&
            m_StableCount > m_LayerCount) {
            // Worth a layer when the part holds at least a screen's worth of pixels besides
            // the clear.
            double area = 0.0;
            for (std::size_t i = 1; i < m_StableCount; ++i) {
                area += m_Current.commands[i].area;
            }
            if (area >= static_cast<double>(m_OutputW) * m_OutputH) {
                RebuildLayer(m_StableCount);
            }
        }
        if (m_StableFrames >= kSettleFrames) {
            m_StableFrames = 0;  // the next frames measure the stable part afresh
        }
        std::size_t from = 0;
        if (m_LayerCount > 0) {
            SDL_RenderSetClipRect(m_Renderer, nullptr);
            SDL_RenderCopy(m_Renderer, m_Layer, nullptr, nullptr);
            from = m_LayerCount;
            ++m_Stats.fromLayer;
        }
        Replay(m_Current, from, m_Current.commands.size());

        SDL_SetRenderDrawBlendMode(m_Renderer, blend);
        SDL_SetRenderDrawColor(m_Renderer, rgba[0], rgba[1], rgba[2], rgba[3]);
        SDL_RenderSetClipRect(m_Renderer, clipped ? &clip : nullptr);
        for (const TextureState& t : textures) {
            SDL_SetTextureBlendMode(t.texture, t.blend);
            SDL_SetTextureColorMod(t.texture, t.mod[0], t.mod[1], t.mod[2]);
            SDL_SetTextureAlphaMod(t.texture, t.mod[3]);
        }
        m_Force = false;
    }
    m_Stats.lastLayerCommands = m_LayerCount;
    std::swap(m_Current, m_Previous);
    m_HavePrevious = true;
    for (SDL_Texture* t : m_Doomed) {
        SDL_DestroyTexture(t);
    }
    m_Doomed.clear();
    return drawn;
}

void DrawQueue::Invalidate() {
    m_Force = true;
}

void DrawQueue::SetLayerEnabled(bool enabled) {
    m_LayerEnabled = enabled;
    if (!enabled) {
        DropLayer();
    }
}

}  // namespace fw
