/*
 * Records a frame's drawing calls as commands, compares them with the frame before and then draws
 * as little as it can. Between Begin and Submit the static drawing calls find the open queue
 * through For and add to its current frame; with no matching open queue they go straight to SDL.
 * Submit then skips an unchanged frame, redraws just the changed rectangle, or replays the
 * commands, starting from a layer texture that holds the leading commands when there is one. The
 * layer stands for the first m_LayerCount commands, so it is dropped as soon as one of those
 * differs. Commands hold raw texture pointers, which is why textures given to DestroyTexture while
 * a queue is open live until the end of Submit.
 */
#include "framework/render/DrawQueue.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace fw {

// s_Open is the queue recording now, null between frames. s_Queues lists every living queue, so
// that For can tell those of a renderer that something else drew on its screen.
DrawQueue* DrawQueue::s_Open = nullptr;
std::vector<DrawQueue*> DrawQueue::s_Queues;

namespace {

// Textures carry a serial in their user data from the first time they are drawn; a texture
// made later at a freed texture's address has none yet, so it never passes for the old one.
std::uint64_t SerialOf(SDL_Texture* texture) {
    // Counts up before use, so the first serial is 1 and 0 is left to mean no texture. The
    // texture's user data belongs to this scheme: other code storing its own pointer there would
    // change the texture's identity between frames.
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

// Optional rectangles and the centre count only when their flag is set, as their fields mean
// nothing otherwise. The offsets firstVertex and firstIndex are left out on purpose: they shift
// when an earlier command grows, although the shape itself is unchanged. Same compares the data
// they point to.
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

// Clearing a vector keeps its capacity, so the two frames that Submit swaps reuse their memory.
void DrawQueue::Frame::Clear() {
    commands.clear();
    vertices.clear();
    indices.clear();
}

DrawQueue::DrawQueue(SDL_Renderer* renderer, std::uint32_t layerFormat)
    : m_Renderer(renderer), m_Format(layerFormat), m_Scaled(renderer) {
    // A window's software renderer presents into the window's own buffer; only a renderer
    // drawing into a surface it was given is known to keep every pixel.
    SDL_RendererInfo info{};
    // Allows the partial redraw in Submit, which builds on the pixels of the last frame. Other
    // renderers still get the layer and the skipping of unchanged frames.
    m_KeepsPixels = renderer && SDL_RenderGetWindow(renderer) == nullptr &&
                    SDL_GetRendererInfo(renderer, &info) == 0 && info.name &&
                    std::strcmp(info.name, "software") == 0;
    s_Queues.push_back(this);
}

// Textures still waiting in m_Doomed are freed here, since no later Submit will do it.
DrawQueue::~DrawQueue() {
    if (s_Open == this) {
        s_Open = nullptr;
    }
    std::erase(s_Queues, this);
    for (SDL_Texture* t : m_Doomed) {
        SDL_DestroyTexture(t);
    }
    DropLayer();
    if (m_Restore) {
        SDL_DestroyTexture(m_Restore);
    }
}

// More than a lookup: when it finds no open queue for a drawing on the screen, it also marks the
// renderer's queues as touched, which keeps the next Submit from a partial redraw. Call it only
// where drawing really follows.
DrawQueue* DrawQueue::For(SDL_Renderer* renderer) {
    // Drawing into another target (a picture being copied) happens at once.
    const bool screen = SDL_GetRenderTarget(renderer) == nullptr;
    if (s_Open && s_Open->m_Renderer == renderer && screen) {
        return s_Open;
    }
    if (screen) {
        // The screen no longer holds what its queue drew last.
        for (DrawQueue* q : s_Queues) {
            if (q->m_Renderer == renderer) {
                q->m_ScreenTouched = true;
            }
        }
    }
    return nullptr;
}

// Makes the clear command 0 of the frame. Its colour goes through the renderer's draw colour
// because Record takes it from there, so a new clear colour makes the frames differ from their
// first command on.
void DrawQueue::Begin(SDL_Color clear) {
    m_Current.Clear();
    s_Open = this;
    SDL_SetRenderDrawColor(m_Renderer, clear.r, clear.g, clear.b, clear.a);
    Record(Kind::Clear, nullptr);
}

// Takes a copy of the SDL state in force now, since callers change colour, blend mode and clip
// between calls and the drawing happens much later. The returned reference points into a vector
// and holds only until the next command is recorded.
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

// Copies the rectangles, so the caller's may be temporaries. Returns null when no queue is open
// for the renderer or there is no texture; otherwise the pointer is good until the next command is
// recorded.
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
        // A null dst means the whole target. The output size is not looked up here, so a huge area
        // makes the command pass as at least a screenful when Submit weighs up a layer.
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

// Copies the vertices and indices into arrays shared by the whole frame and keeps offsets, because
// pointers would break when the arrays grow. After a first quad of 4 vertices and 6 indices, the
// next one gets firstVertex 4 and firstIndex 6. Its indices stay 0 to 3, as ReplayOne passes SDL a
// pointer to the shape's own first vertex.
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
    // The area is that of the box around the shape, which may be more than the pixels it fills; it
    // serves as an estimate and a first quick test.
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

// Waits while any queue is open, since its commands may still draw the texture. Submit frees it
// after the replay.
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

// Equal commands have equal vertex and index counts, so comparing x's counts on both sides stays
// within both arrays. The vertices are compared byte by byte; a difference in bytes alone costs a
// redraw but cannot hide a change.
bool DrawQueue::Same(const Frame& a, std::size_t i, const Frame& b, std::size_t j) const {
    const Command& x = a.commands[i];
    const Command& y = b.commands[j];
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

// Returns how many leading commands match. Frames A B C D and A B X D give 2: from there on the
// picture may differ, even though D matches again.
std::size_t DrawQueue::CommonPrefix(const Frame& a, const Frame& b) const {
    const std::size_t n = std::min(a.commands.size(), b.commands.size());
    std::size_t i = 0;
    while (i < n && Same(a, i, b, i)) {
        ++i;
    }
    return i;
}

std::size_t DrawQueue::CommonSuffix(const Frame& a, const Frame& b, std::size_t prefix) const {
    // Leaves out the prefix so that no command counts at both ends. Going from A B to A B B, the
    // prefix is 2 and n is 0, so the added B counts as changed. Without the subtraction the suffix
    // would be 1 and the added B would be missed.
    const std::size_t n = std::min(a.commands.size(), b.commands.size()) - prefix;
    std::size_t k = 0;
    while (k < n && Same(a, a.commands.size() - 1 - k, b, b.commands.size() - 1 - k)) {
        ++k;
    }
    return k;
}

bool DrawQueue::Bounds(const Frame& f, const Command& c, SDL_Rect& out) const {
    // Margins cover the renderer's rounding of float positions and sizes.
    float lo[2] = {0.f, 0.f};
    float hi[2] = {0.f, 0.f};
    float margin = 2.f;
    switch (c.kind) {
        case Kind::Clear:
            return false;
        case Kind::Copy:
        case Kind::Fill:
            if (!c.hasDst) {
                return false;
            }
            lo[0] = c.dst.x;
            lo[1] = c.dst.y;
            hi[0] = c.dst.x + c.dst.w;
            hi[1] = c.dst.y + c.dst.h;
            break;
        case Kind::CopyEx: {
            if (!c.hasDst) {
                return false;
            }
            lo[0] = hi[0] = c.dst.x;
            lo[1] = hi[1] = c.dst.y;
            // The corners turned about the centre, both ways round to be safe.
            const double rad = c.angle * 3.14159265358979323846 / 180.0;
            const float cs = static_cast<float>(std::cos(rad));
            const float sn = static_cast<float>(std::fabs(std::sin(rad)));
            // The centre is an offset from dst's top-left corner; without one SDL turns the
            // picture about its middle.
            const float cx = c.dst.x + (c.hasCentre ? c.centre.x : c.dst.w * 0.5f);
            const float cy = c.dst.y + (c.hasCentre ? c.centre.y : c.dst.h * 0.5f);
            for (float x : {c.dst.x, c.dst.x + c.dst.w}) {
                for (float y : {c.dst.y, c.dst.y + c.dst.h}) {
                    for (float s : {sn, -sn}) {
                        const float tx = cx + (x - cx) * cs - (y - cy) * s;
                        const float ty = cy + (x - cx) * s + (y - cy) * cs;
                        lo[0] = std::min(lo[0], tx);
                        lo[1] = std::min(lo[1], ty);
                        hi[0] = std::max(hi[0], tx);
                        hi[1] = std::max(hi[1], ty);
                    }
                }
            }
            margin = 3.f;
            break;
        }
        case Kind::Geometry: {
            if (c.vertexCount == 0) {
                out = SDL_Rect{0, 0, 0, 0};
                return true;
            }
            const SDL_Vertex* v = f.vertices.data() + c.firstVertex;
            lo[0] = hi[0] = v[0].position.x;
            lo[1] = hi[1] = v[0].position.y;
            for (std::uint32_t i = 1; i < c.vertexCount; ++i) {
                lo[0] = std::min(lo[0], v[i].position.x);
                lo[1] = std::min(lo[1], v[i].position.y);
                hi[0] = std::max(hi[0], v[i].position.x);
                hi[1] = std::max(hi[1], v[i].position.y);
            }
            break;
        }
    }
    // Far outside the screen (or not a number): treat as anywhere.
    constexpr float kFar = 1e6f;
    // Written as a negation so that NaN, for which each comparison is false, also ends here. The
    // limit keeps the conversions to int below in range as well.
    if (!(lo[0] > -kFar && lo[1] > -kFar && hi[0] < kFar && hi[1] < kFar)) {
        return false;
    }
    const int x0 = static_cast<int>(std::floor(lo[0] - margin));
    const int y0 = static_cast<int>(std::floor(lo[1] - margin));
    const int x1 = static_cast<int>(std::ceil(hi[0] + margin));
    const int y1 = static_cast<int>(std::ceil(hi[1] + margin));
    SDL_Rect r{x0, y0, x1 - x0, y1 - y0};
    const SDL_Rect screen{0, 0, m_OutputW, m_OutputH};
    if (c.clipped) {
        SDL_Rect clipped{0, 0, 0, 0};
        SDL_IntersectRect(&r, &c.clip, &clipped);
        r = clipped;
    }
    SDL_Rect onScreen{0, 0, 0, 0};
    SDL_IntersectRect(&r, &screen, &onScreen);
    // Without any overlap the width or height is zero or less, which DrawChanged takes as empty.
    out = onScreen;
    return true;
}

// Redraws only the rectangle where the two frames differ, with the layer as its background. It
// finds the rectangle, decides how each later command is drawn, saves the pixels that will be
// overdrawn outside it, draws, and puts those back. Each return of false comes before the first
// drawing call, so the caller can still draw the frame in full.
bool DrawQueue::DrawChanged(std::size_t prefix) {
    const Frame& cur = m_Current;
    const Frame& prev = m_Previous;
    if (m_LayerCount == 0 || prefix < m_LayerCount) {
        return false;
    }
    const std::size_t suffix = CommonSuffix(cur, prev, prefix);
    SDL_Rect area{0, 0, 0, 0};
    auto add = [&area](const SDL_Rect& r) {
        if (r.w <= 0 || r.h <= 0) {
            return;
        }
        if (area.w <= 0 || area.h <= 0) {
            area = r;
        } else {
            SDL_UnionRect(&area, &r, &area);
        }
    };
    SDL_Rect b{0, 0, 0, 0};
    // What the last frame drew there and what this one draws instead.
    for (const auto* f : {&cur, &prev}) {
        // Covers only the commands between the matching ends. With 10 commands in each frame,
        // prefix 6 and suffix 3, only command 6 of each is measured. Taking both frames matters
        // for things that moved: the old place has to be repainted too.
        for (std::size_t i = prefix; i + suffix < f->commands.size(); ++i) {
            if (!Bounds(*f, f->commands[i], b)) {
                return false;
            }
            add(b);
        }
    }
    if (area.w <= 0 || area.h <= 0) {
        return false;
    }
    // Scaled copies and geometry may land on other pixels when clipped (the renderer clips
    // their source rectangles, rounded, or draws them as scaled copies). One that reaches out
    // of the rectangle is drawn whole instead, and the pixels it covers outside the rectangle,
    // which this frame does not change, are put back from the screen as it was.
    auto exactWhenCut = [](const Command& c) {
        // Turned or mirrored copies are blitted unscaled from a scratch surface; an unturned
        // one is drawn as a plain copy.
        const bool turned = c.flip != SDL_FLIP_NONE || std::fmod(c.angle, 360.0) != 0.0;
        if ((c.kind == Kind::CopyEx && turned) || c.kind == Kind::Fill) {
            return true;
        }
        int tw = 0, th = 0;
        if ((c.kind == Kind::Copy || c.kind == Kind::CopyEx) && c.hasSrc && c.hasDst &&
            SDL_QueryTexture(c.texture, nullptr, nullptr, &tw, &th) == 0) {
            // Unscaled, and the renderer does not cut the source to the texture.
            return static_cast<int>(c.dst.w) == c.src.w && static_cast<int>(c.dst.h) == c.src.h &&
                   c.src.x >= 0 && c.src.y >= 0 && c.src.x + c.src.w <= tw &&
                   c.src.y + c.src.h <= th;
        }
        return false;
    };
    enum Mark : std::uint8_t { kSkip, kCut, kWhole };
    std::vector<std::uint8_t>& marks = m_Marks;
    // Commands inside the layer stay at kSkip, since copying the layer brings them back.
    marks.assign(cur.commands.size(), kSkip);
    m_Saved.clear();
    double wholeArea = 0.0;
    // Goes over all commands after the layer, not just the changed ones: an unchanged one that
    // overlaps the rectangle is wiped by the layer copy and has to be drawn again in its turn.
    for (std::size_t i = m_LayerCount; i < cur.commands.size(); ++i) {
        const Command& c = cur.commands[i];
        if (!Bounds(cur, c, b)) {
            return false;
        }
        SDL_Rect common{0, 0, 0, 0};
        if (!SDL_IntersectRect(&b, &area, &common)) {
            continue;
        }
        // A command lying wholly inside the rectangle loses nothing to the clip, so it can be cut
        // whatever its kind.
        if (exactWhenCut(c) || SDL_RectEquals(&common, &b)) {
            marks[i] = kCut;
        } else {
            marks[i] = kWhole;
            m_Saved.push_back(Saved{b, {}});
            wholeArea += static_cast<double>(b.w) * b.h;
        }
    }
    // Worth it only well below the whole screen (the layer copy alone is that).
    const double screen = static_cast<double>(m_OutputW) * m_OutputH;
    // At 1280x720 the screen has 921600 pixels, so the rectangle may hold up to 552960 and the
    // commands drawn whole up to 276480 together. An area of 800x600 = 480000 passes, 800x700 =
    // 560000 does not.
    if (static_cast<double>(area.w) * area.h > 0.6 * screen || wholeArea > 0.3 * screen) {
        return false;
    }
    // Must run before the first drawing below, while the target still holds the last frame. The
    // row length counts four bytes per pixel, so m_Format has to be a 32-bit format.
    for (Saved& saved : m_Saved) {
        saved.pixels.resize(static_cast<std::size_t>(saved.rect.w) * saved.rect.h);
        if (SDL_RenderReadPixels(m_Renderer, &saved.rect, m_Format, saved.pixels.data(),
                                 saved.rect.w * 4) != 0) {
            return false;
        }
    }
    // Made at the first need and kept for later frames; Submit drops it when the output size or
    // view changes. Without blending, the saved pixels replace what is there instead of mixing
    // with it.
    if (!m_Saved.empty() && !m_Restore) {
        m_Restore = SDL_CreateTexture(m_Renderer, m_Format, SDL_TEXTUREACCESS_STREAMING, m_OutputW,
                                      m_OutputH);
        if (!m_Restore) {
            return false;
        }
        SDL_SetTextureBlendMode(m_Restore, SDL_BLENDMODE_NONE);
    }
    // The clip keeps the layer copy and the cut commands inside the rectangle. The layer has no
    // blending, so it wipes the old picture there before the later commands go on top in recorded
    // order.
    SDL_RenderSetClipRect(m_Renderer, &area);
    SDL_RenderCopy(m_Renderer, m_Layer, &area, &area);
    for (std::size_t i = m_LayerCount; i < cur.commands.size(); ++i) {
        if (marks[i] != kSkip) {
            ReplayOne(cur, cur.commands[i], marks[i] == kCut ? &area : nullptr);
        }
    }
    SDL_RenderSetClipRect(m_Renderer, nullptr);
    for (const Saved& saved : m_Saved) {
        const SDL_Rect& r = saved.rect;
        SDL_UpdateTexture(m_Restore, &r, saved.pixels.data(), r.w * 4);
        // The parts of r outside the rectangle: above, below, then left and right of it.
        const int top = std::max(r.y, area.y);
        const int bottom = std::min(r.y + r.h, area.y + area.h);
        // With r at (10, 10) sized 100x100 and the area at (30, 30) sized 40x40, the pieces are
        // 100x20 above, 100x40 below, 20x40 on the left and 40x40 on the right. Together with the
        // 1600 pixels of the area they make up the 10000 of r, without overlap. A side that does
        // not stick out gives a size of zero or less and is passed over.
        const SDL_Rect pieces[4] = {
            {r.x, r.y, r.w, std::min(r.y + r.h, area.y) - r.y},
            {r.x, std::max(r.y, area.y + area.h), r.w, r.y + r.h - std::max(r.y, area.y + area.h)},
            {r.x, top, std::min(r.x + r.w, area.x) - r.x, bottom - top},
            {std::max(r.x, area.x + area.w), top, r.x + r.w - std::max(r.x, area.x + area.w),
             bottom - top},
        };
        for (const SDL_Rect& piece : pieces) {
            if (piece.w > 0 && piece.h > 0) {
                SDL_RenderCopy(m_Renderer, m_Restore, &piece, &piece);
            }
        }
    }
    return true;
}

// Sets all the recorded state before drawing, so a command comes out the same whatever ran before
// it. It leaves that state behind on the renderer and the texture; Submit puts the caller's back.
// A limit narrows the command's own clip, and null leaves that clip as recorded.
void DrawQueue::ReplayOne(const Frame& f, const Command& c, const SDL_Rect* limit) {
    SDL_Renderer* r = m_Renderer;
    const SDL_Rect* src = c.hasSrc ? &c.src : nullptr;
    const SDL_FRect* dst = c.hasDst ? &c.dst : nullptr;
    SDL_Texture* texture = c.texture;
    if (c.kind == Kind::CopyEx && dst) {
        // Before the clip is set: making a copy draws into a texture of its own.
        if (SDL_Texture* scaled =
                m_Scaled.Find(c.texture, c.serial, c.textureBlend, src, dst->w, dst->h, c.angle,
                              static_cast<SDL_RendererFlip>(c.flip))) {
            // A copy that is found is drawn whole, so the recorded source rectangle no longer
            // applies. The blend mode and colour below go to whichever texture is really drawn.
            texture = scaled;
            src = nullptr;
        }
    }
    if (limit) {
        SDL_Rect clip = *limit;
        // The command's clip and the limit do not meet, so nothing of it would show.
        if (c.clipped && !SDL_IntersectRect(&c.clip, limit, &clip)) {
            return;
        }
        SDL_RenderSetClipRect(r, &clip);
    } else {
        SDL_RenderSetClipRect(r, c.clipped ? &c.clip : nullptr);
    }
    SDL_SetRenderDrawBlendMode(r, c.drawBlend);
    SDL_SetRenderDrawColor(r, c.color[0], c.color[1], c.color[2], c.color[3]);
    if (texture) {
        SDL_SetTextureBlendMode(texture, c.textureBlend);
        SDL_SetTextureColorMod(texture, c.mod[0], c.mod[1], c.mod[2]);
        SDL_SetTextureAlphaMod(texture, c.mod[3]);
    }
    switch (c.kind) {
        case Kind::Clear:
            SDL_RenderClear(r);
            break;
        case Kind::Copy:
            SDL_RenderCopyF(r, c.texture, src, dst);
            break;
        case Kind::CopyEx:
            SDL_RenderCopyExF(r, texture, src, dst, c.angle, c.hasCentre ? &c.centre : nullptr,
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

// The count is reset along with the texture because m_LayerCount == 0 is how the other methods
// tell that there is no layer.
void DrawQueue::DropLayer() {
    if (m_Layer) {
        SDL_DestroyTexture(m_Layer);
        m_Layer = nullptr;
    }
    m_LayerCount = 0;
}

// Draws the first count commands into the layer texture, keeping the texture while the output size
// stays the same. Old contents need no wiping of their own: command 0 is the clear or, after
// DropCovered, an opaque picture over the whole screen. A failure turns layers off until
// SetLayerEnabled(true), so the attempt is not repeated on later frames.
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

// Tells whether every pixel has full alpha. Formats without alpha are answered at once; for others
// the pixels are read once and the answer is kept under texture and serial, so a new texture at an
// old address is read anew. A failed read counts as not opaque, which merely costs some drawing.
bool DrawQueue::Opaque(SDL_Texture* texture, std::uint64_t serial) {
    Uint32 format = 0;
    int access = 0, w = 0, h = 0;
    if (SDL_QueryTexture(texture, &format, &access, &w, &h) != 0 ||
        access != SDL_TEXTUREACCESS_STATIC) {
        return false;  // its pixels may change
    }
    if (!SDL_ISPIXELFORMAT_ALPHA(format)) {
        return true;
    }
    for (const OpaqueTexture& o : m_Opaque) {
        if (o.texture == texture && o.serial == serial) {
            return o.opaque;
        }
    }
    // Read back once.
    std::vector<Uint32> pixels(static_cast<std::size_t>(w) * h);
    const bool opaque =
        ReadTexturePixels(m_Renderer, texture, SDL_PIXELFORMAT_ARGB8888, pixels.data(), w * 4) &&
        std::all_of(pixels.begin(), pixels.end(), [](Uint32 p) { return (p >> 24) == 0xff; });
    // Holds at most 64 answers and drops the oldest; a texture that is dropped and met again is
    // simply read once more.
    if (m_Opaque.size() >= 64) {
        m_Opaque.erase(m_Opaque.begin());
    }
    m_Opaque.push_back(OpaqueTexture{texture, serial, opaque});
    return opaque;
}

// True only when the command surely hides everything beneath it; a doubtful case gives false. The
// quick tests come first and Opaque last, since that one may have to read back a whole texture.
// Blend modes other than these two could let the picture below show through.
bool DrawQueue::CoversScreen(const Frame& f, const Command& c) {
    if (!c.texture || c.area < static_cast<double>(m_OutputW) * m_OutputH || c.mod[3] != 255 ||
        (c.textureBlend != SDL_BLENDMODE_BLEND && c.textureBlend != SDL_BLENDMODE_NONE)) {
        return false;
    }
    const SDL_Rect screen{0, 0, m_OutputW, m_OutputH};
    if (c.clipped) {
        SDL_Rect inside{0, 0, 0, 0};
        SDL_IntersectRect(&c.clip, &screen, &inside);
        if (!SDL_RectEquals(&inside, &screen)) {
            return false;
        }
    }
    float x0 = 0.f, y0 = 0.f, x1 = 0.f, y1 = 0.f;
    int tw = 0, th = 0;
    if (c.kind == Kind::Copy ||
        (c.kind == Kind::CopyEx && c.flip == SDL_FLIP_NONE && std::fmod(c.angle, 360.0) == 0.0)) {
        if (!c.hasDst || SDL_QueryTexture(c.texture, nullptr, nullptr, &tw, &th) != 0 ||
            (c.hasSrc &&
             (c.src.x < 0 || c.src.y < 0 || c.src.x + c.src.w > tw || c.src.y + c.src.h > th))) {
            return false;
        }
        x0 = c.dst.x;
        y0 = c.dst.y;
        x1 = c.dst.x + c.dst.w;
        y1 = c.dst.y + c.dst.h;
    } else if (c.kind == Kind::Geometry && c.vertexCount == 4 && c.indexCount == 6) {
        // A rectangle drawn as two triangles, corners in order around it (as the UI draws).
        const SDL_Vertex* v = f.vertices.data() + c.firstVertex;
        const int* idx = f.indices.data() + c.firstIndex;
        // With this index order, vertices 0 and 2 are opposite corners, which is why the bounds
        // below need just those two. The coordinate tests make sure the sides run along the axes.
        static constexpr int kQuad[6] = {0, 1, 2, 0, 2, 3};
        if (!std::equal(idx, idx + 6, kQuad) || v[0].position.y != v[1].position.y ||
            v[1].position.x != v[2].position.x || v[2].position.y != v[3].position.y ||
            v[3].position.x != v[0].position.x) {
            return false;
        }
        for (int i = 0; i < 4; ++i) {
            if (v[i].color.a != 255) {
                return false;
            }
        }
        x0 = std::min(v[0].position.x, v[2].position.x);
        x1 = std::max(v[0].position.x, v[2].position.x);
        y0 = std::min(v[0].position.y, v[2].position.y);
        y1 = std::max(v[0].position.y, v[2].position.y);
    } else {
        return false;
    }
    return x0 <= 0.f && y0 <= 0.f && x1 >= static_cast<float>(m_OutputW) &&
           y1 >= static_cast<float>(m_OutputH) && Opaque(c.texture, c.serial);
}

// Goes from the last command backwards, so it finds the topmost cover and drops the most. Index 0
// is not tested, as nothing lies before it. With a cover at index 3 the first three commands go
// and the cover becomes command 0. The vertex and index arrays are left alone, so the offsets in
// the remaining commands still hold.
void DrawQueue::DropCovered() {
    std::vector<Command>& commands = m_Current.commands;
    for (std::size_t i = commands.size(); i-- > 1;) {
        if (CoversScreen(m_Current, commands[i])) {
            // An opaque picture over the whole screen: nothing drawn before it shows.
            commands.erase(commands.begin(), commands.begin() + static_cast<std::ptrdiff_t>(i));
            m_Stats.covered += static_cast<std::int64_t>(i);
            return;
        }
    }
}

// Ends the frame and returns whether anything was drawn; false means that the frame matched the
// last one. The force argument only rules out skipping, while m_Force also drops the layer and
// rules out a partial redraw.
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
    // A new size, viewport or scale makes both the layer and the last picture useless, even when
    // the commands are the same.
    if (w != m_OutputW || h != m_OutputH || !sameView) {
        m_OutputW = w;
        m_OutputH = h;
        m_Viewport = viewport;
        m_ScaleX = sx;
        m_ScaleY = sy;
        m_Force = true;
        if (m_Restore) {
            SDL_DestroyTexture(m_Restore);  // made at the old size
            m_Restore = nullptr;
        }
    }
    // A layer is drawn with the target's own viewport and scale, so it stands in for the screen
    // only while the screen is drawn unscaled over its whole size.
    const bool plainView = sx == 1.f && sy == 1.f && viewport.x == 0 && viewport.y == 0 &&
                           viewport.w == w && viewport.h == h;
    // Must come before the comparison with the last frame, whose commands were shortened in the
    // same way. CoversScreen measures in output pixels, which fit the recorded positions only in a
    // plain view.
    if (plainView) {
        DropCovered();
    }
    if (m_Force) {
        DropLayer();
        m_StableFrames = 0;
    }
    const std::size_t same = m_HavePrevious ? CommonPrefix(m_Current, m_Previous) : 0;
    bool drawn = true;
    // Both lengths are checked: if the last frame had 12 commands and this one repeats its first
    // 10, the prefix covers this frame, but two things have to vanish from the screen.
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
        // Notes each texture once and before any replay, since ReplayOne sets the recorded blend
        // mode and colour on the textures themselves.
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

        // The layer shows commands that this frame no longer starts with, so it cannot serve as
        // background.
        if (m_LayerCount > same) {
            DropLayer();
            m_StableFrames = 0;
        }
        // Keeps the shortest match seen in the current run of frames: matches of 20, 18 and 25
        // commands give 18. The first frame of a run starts from its own match. Skipped frames do
        // not get here, so they do not count.
        m_StableCount = m_StableFrames == 0 ? same : std::min(m_StableCount, same);
        ++m_StableFrames;
        // A new layer must take in more commands than the present one, otherwise redrawing it
        // would gain nothing.
        if (m_StableFrames >= kSettleFrames && m_LayerEnabled && plainView &&
            m_StableCount > m_LayerCount) {
            // Worth a layer when the part holds at least a screen's worth of pixels besides
            // the clear.
            double area = 0.0;
            for (std::size_t i = 0; i < m_StableCount; ++i) {
                if (m_Current.commands[i].kind != Kind::Clear) {
                    area += m_Current.commands[i].area;
                }
            }
            if (area >= static_cast<double>(m_OutputW) * m_OutputH) {
                RebuildLayer(m_StableCount);
            }
        }
        if (m_StableFrames >= kSettleFrames) {
            m_StableFrames = 0;  // the next frames measure the stable part afresh
        }
        // The screen holds the last frame only if it was drawn here, whole or in part, and
        // nothing else drew on it since.
        const bool kept =
            m_KeepsPixels && !m_Force && m_HavePrevious && plainView && !m_ScreenTouched;
        if (kept && DrawChanged(same)) {
            ++m_Stats.partial;
            ++m_Stats.fromLayer;
        } else {
            std::size_t from = 0;
            if (m_LayerCount > 0) {
                // A clip left on the renderer would cut the layer copy, and the rest of the screen
                // would keep old pixels.
                SDL_RenderSetClipRect(m_Renderer, nullptr);
                SDL_RenderCopy(m_Renderer, m_Layer, nullptr, nullptr);
                from = m_LayerCount;
                ++m_Stats.fromLayer;
            }
            Replay(m_Current, from, m_Current.commands.size());
        }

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
    // This frame becomes the one to compare with next, and the older one lends its memory to the
    // next Begin. m_Previous may then hold pointers to textures freed just below; they are
    // compared, together with their serials, but not drawn.
    std::swap(m_Current, m_Previous);
    m_HavePrevious = true;
    for (SDL_Texture* t : m_Doomed) {
        SDL_DestroyTexture(t);
    }
    m_Doomed.clear();
    m_Scaled.EndFrame();
    m_ScreenTouched = false;
    return drawn;
}

// Makes the next Submit drop the layer and draw every command, for when the screen's contents can
// no longer be relied on. The flag stays set until that frame is drawn.
void DrawQueue::Invalidate() {
    m_Force = true;
}

// Switching on builds nothing yet: Submit makes a layer once the leading commands have settled.
// Switching off also ends partial redraws, because DrawChanged needs a layer for its background.
void DrawQueue::SetLayerEnabled(bool enabled) {
    m_LayerEnabled = enabled;
    if (!enabled) {
        DropLayer();
    }
}

}  // namespace fw
