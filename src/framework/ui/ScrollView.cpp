/*
 * Scrolls a content node inside a viewport by drag, inertia and an elastic or clamped edge. A drag
 * places the content from the positions stored at its start, while Update measures its speed;
 * after release, Update coasts on that speed or springs back. CalculateOffset supplies the
 * correction that brings the content back to the edges for both paths. Writes to the position go
 * through SetContentPosition, which holds locked axes still, and NotifyIfMoved reports changes.
 */
#include "framework/ui/ScrollView.h"

#include <algorithm>
#include <cmath>

#include "framework/ui/RectTransform.h"

namespace fw {

namespace {

// Turns the distance past an edge into a smaller visible one that approaches viewSize but stays
// below it. Being 100 over in a view of 1000 shows about 52.
float RubberDelta(float overStretching, float viewSize) {
    if (viewSize <= 0.f) {
        return 0.f;
    }
    return (1.f - 1.f / (std::fabs(overStretching) * 0.55f / viewSize + 1.f)) * viewSize *
           (overStretching < 0.f ? -1.f : 1.f);
}

// Critically damped spring towards target (the usual game-engine smooth damp).
float SmoothDamp(float current, float target, float& velocity, float smoothTime, float dt) {
    // The floor keeps the division below finite when the smooth time is zero.
    smoothTime = std::max(0.0001f, smoothTime);
    const float omega = 2.f / smoothTime;
    const float x = omega * dt;
    const float e = 1.f / (1.f + x + 0.48f * x * x + 0.235f * x * x * x);
    const float change = current - target;
    const float temp = (velocity + omega * change) * dt;
    velocity = (velocity - omega * temp) * e;
    float output = target + (change + temp) * e;
    // The step passed the target, so it stops there, and the next line then yields zero velocity.
    // dt must be positive, which Update ensures.
    if ((target - current > 0.f) == (output > target)) {
        output = target;
        velocity = (output - target) / dt;
    }
    return output;
}

}  // namespace

void ScrollView::OnAttach() {
    RectTransform::Of(*GetNode());
}

void ScrollView::OnDisable() {
    // Later OnDrag and OnEndDrag calls of this gesture now return early, and no leftover speed
    // moves the content once it is enabled again.
    m_Dragging = false;
    m_Velocity = {};
}

Node* ScrollView::Viewport() const {
    Node* v = m_Viewport.Get();
    return v ? v : GetNode();
}

Vec2 ScrollView::ToViewport(Vec2 canvas) const {
    Node* view = Viewport();
    return view ? RectTransform::Of(*view).CanvasToLocal(canvas) : canvas;
}

Vec2 ScrollView::ContentPosition() const {
    Node* content = m_Content.Get();
    return content ? RectTransform::Of(*content).AnchoredPosition() : Vec2{};
}

void ScrollView::SetContentPosition(Vec2 p) {
    Node* content = m_Content.Get();
    if (!content) {
        return;
    }
    RectTransform& r = RectTransform::Of(*content);
    Vec2 now = r.AnchoredPosition();
    // A locked axis keeps its current value, so callers may pass a full position without checking
    // the directions.
    if (!m_Horizontal) {
        p.x = now.x;
    }
    if (!m_Vertical) {
        p.y = now.y;
    }
    r.SetAnchoredPosition(p);
}

UiRect ScrollView::ViewBounds() const {
    Node* view = Viewport();
    return view ? RectTransform::Of(*view).Rect() : UiRect{};
}

UiRect ScrollView::ContentBounds() const {
    Node* content = m_Content.Get();
    Node* view = Viewport();
    if (!content || !view) {
        return {};
    }
    RectTransform& c = RectTransform::Of(*content);
    const UiRect local = c.Rect();
    const Affine2D toCanvas = c.LocalToCanvas();
    // Both rectangles are compared in the viewport's space. A viewport squashed flat has no
    // inverse and gives empty bounds.
    const auto fromCanvas = RectTransform::Of(*view).LocalToCanvas().Inverse();
    if (!fromCanvas) {
        return {};
    }
    const Affine2D m = *fromCanvas * toCanvas;
    Vec2 lo{1e30f, 1e30f};
    Vec2 hi{-1e30f, -1e30f};
    // All four corners are mapped because a rotated content can have its extremes at any of them.
    for (Vec2 corner : {local.min, Vec2{local.Max().x, local.min.y}, local.Max(),
                        Vec2{local.min.x, local.Max().y}}) {
        const Vec2 p = m.Apply(corner);
        lo = {std::min(lo.x, p.x), std::min(lo.y, p.y)};
        hi = {std::max(hi.x, p.x), std::max(hi.y, p.y)};
    }
    UiRect bounds = UiRect::FromMinMax(lo, hi);
    // Content smaller than the view behaves as if it were the view's size around its pivot.
    const UiRect viewRect = ViewBounds();
    const Vec2 pivot = c.Pivot();
    for (int axis = 0; axis < 2; ++axis) {
        float& size = axis == 0 ? bounds.size.x : bounds.size.y;
        float& min = axis == 0 ? bounds.min.x : bounds.min.y;
        const float viewSize = axis == 0 ? viewRect.size.x : viewRect.size.y;
        const float piv = axis == 0 ? pivot.x : pivot.y;
        if (size < viewSize) {
            const float excess = viewSize - size;
            // The extra size is shared out by the pivot: content 400 high in a view of 1000 with
            // pivot y 1 grows 600 downwards, so its top edge stays put.
            min -= excess * piv;
            size = viewSize;
        }
    }
    return bounds;
}

// Returns the shift that closes a gap between content and view edge after moving by delta, or zero
// if there is none. Content from -480 to 1520 in a view from -500 to 500 gives -20. One side per
// axis is enough, since ContentBounds makes the content at least as large as the view.
Vec2 ScrollView::CalculateOffset(Vec2 delta) const {
    Vec2 offset;
    if (m_Movement == ScrollMovement::Unrestricted) {
        return offset;
    }
    const UiRect content = ContentBounds();
    const UiRect view = ViewBounds();
    const Vec2 lo = content.min + delta;
    const Vec2 hi = content.Max() + delta;
    if (m_Horizontal) {
        if (lo.x > view.min.x) {
            offset.x = view.min.x - lo.x;
        } else if (hi.x < view.Max().x) {
            offset.x = view.Max().x - hi.x;
        }
    }
    if (m_Vertical) {
        if (hi.y < view.Max().y) {
            offset.y = view.Max().y - hi.y;
        } else if (lo.y > view.min.y) {
            offset.y = view.min.y - lo.y;
        }
    }
    return offset;
}

Vec2 ScrollView::NormalizedPosition() const {
    const UiRect content = ContentBounds();
    const UiRect view = ViewBounds();
    Vec2 n;
    for (int axis = 0; axis < 2; ++axis) {
        const float cs = axis == 0 ? content.size.x : content.size.y;
        const float vs = axis == 0 ? view.size.x : view.size.y;
        const float cm = axis == 0 ? content.min.x : content.min.y;
        const float vm = axis == 0 ? view.min.x : view.min.y;
        float& out = axis == 0 ? n.x : n.y;
        // Without overflow there is no range to divide by, so the result snaps to 0 or 1.
        if (cs <= vs + 0.001f) {
            out = vm > cm ? 1.f : 0.f;
        } else {
            // 0 means the left or bottom edges meet, 1 the right or top ones. A view from -500
            // sized 1000 over content from -800 sized 2000 gives 300 / 1000 = 0.3.
            out = (vm - cm) / (cs - vs);
        }
    }
    return n;
}

void ScrollView::SetNormalizedPosition(Vec2 position) {
    const UiRect content = ContentBounds();
    const UiRect view = ViewBounds();
    Vec2 p = ContentPosition();
    for (int axis = 0; axis < 2; ++axis) {
        const float cs = axis == 0 ? content.size.x : content.size.y;
        const float vs = axis == 0 ? view.size.x : view.size.y;
        const float cm = axis == 0 ? content.min.x : content.min.y;
        const float vm = axis == 0 ? view.min.x : view.min.y;
        // Inverts NormalizedPosition: 0.3 in its example asks for a content minimum of -500 - 300
        // = -800. Values outside 0 to 1 are not clamped.
        const float want = vm - (axis == 0 ? position.x : position.y) * (cs - vs);
        (axis == 0 ? p.x : p.y) += want - cm;
    }
    SetContentPosition(p);
    m_Velocity = {};
    NotifyIfMoved();
}

void ScrollView::OnBeginDrag(Vec2 canvas) {
    if (!HandlesDrag()) {
        return;
    }
    m_Dragging = true;
    m_Velocity = {};
    // OnDrag works from these two starting points instead of adding up steps, so corrections at
    // the edge do not accumulate.
    m_PointerStart = ToViewport(canvas);
    m_ContentStart = ContentPosition();
    m_LastUpdatePosition = m_ContentStart;
    NodeRef self(GetNode());
    onBeginDrag.Emit(canvas);
    // A listener may have destroyed the node, so it is looked up again before its binding runs.
    if (Node* node = self.Get()) {
        UiEventReceiver::InvokeBinding(*node, m_Bindings.beginDrag,
                                       nlohmann::json::array({canvas.x, canvas.y}));
    }
}

void ScrollView::OnDrag(Vec2 canvas, Vec2) {
    if (!m_Dragging) {
        return;
    }
    const Vec2 pointerDelta = ToViewport(canvas) - m_PointerStart;
    Vec2 position = m_ContentStart + pointerDelta;
    // The bounds reflect where the content is now, so the delta is taken from there and not from
    // the start of the drag.
    const Vec2 offset = CalculateOffset(position - ContentPosition());
    position += offset;
    if (m_Movement == ScrollMovement::Elastic) {
        const UiRect view = ViewBounds();
        if (offset.x != 0.f) {
            // The offset has just put the content on the edge; this lets part of the overshoot
            // back in. For offset -100 in a view of 1000, the content ends about 52 past the edge.
            position.x -= RubberDelta(offset.x, view.size.x);
        }
        if (offset.y != 0.f) {
            position.y -= RubberDelta(offset.y, view.size.y);
        }
    }
    SetContentPosition(position);
    NodeRef self(GetNode());
    onDrag.Emit(canvas);
    if (Node* node = self.Get()) {
        UiEventReceiver::InvokeBinding(*node, m_Bindings.drag,
                                       nlohmann::json::array({canvas.x, canvas.y}));
    }
    NotifyIfMoved();
}

void ScrollView::OnEndDrag(Vec2 canvas) {
    if (!m_Dragging) {
        return;
    }
    // The velocity is kept, so Update carries on with the speed of the drag.
    m_Dragging = false;
    NodeRef self(GetNode());
    onEndDrag.Emit(canvas);
    if (Node* node = self.Get()) {
        UiEventReceiver::InvokeBinding(*node, m_Bindings.endDrag,
                                       nlohmann::json::array({canvas.x, canvas.y}));
    }
}

void ScrollView::Update(const FrameTime& time) {
    if (!m_Content) {
        return;
    }
    // Unscaled time keeps scrolling independent of the game's time scale.
    const float dt = time.unscaledDeltaTime;
    if (dt <= 0.f) {
        return;
    }
    const Vec2 offset = CalculateOffset({});
    Vec2 position = ContentPosition();
    if (!m_Dragging && (offset != Vec2{} || m_Velocity != Vec2{})) {
        for (int axis = 0; axis < 2; ++axis) {
            float& p = axis == 0 ? position.x : position.y;
            float& v = axis == 0 ? m_Velocity.x : m_Velocity.y;
            const float o = axis == 0 ? offset.x : offset.y;
            if (m_Movement == ScrollMovement::Elastic && o != 0.f) {
                // Outside the edges the spring replaces inertia but starts from the same velocity,
                // so the motion does not jump.
                p = SmoothDamp(p, p + o, v, m_Elasticity, dt);
                if (std::fabs(v) < 1.f) {
                    v = 0.f;
                }
            } else if (m_Inertia) {
                // Raising the rate to dt makes the slowdown independent of the frame rate: two
                // steps of 0.01 s equal one of 0.02 s.
                v *= std::pow(m_DecelerationRate, dt);
                if (std::fabs(v) < 1.f) {
                    v = 0.f;
                }
                p += v * dt;
            } else {
                v = 0.f;
            }
        }
        if (m_Movement == ScrollMovement::Clamped) {
            // The position is written first because CalculateOffset measures the content where it
            // actually is.
            SetContentPosition(position);
            position += CalculateOffset({});
        }
        SetContentPosition(position);
    }
    const Vec2 now = ContentPosition();
    if (m_Dragging && m_Inertia) {
        const Vec2 v = (now - m_LastUpdatePosition) / dt;
        // Blends in the newest speed to smooth jitter: a frame of 0.02 s counts for 20 percent,
        // and one of 0.1 s or longer replaces the old value.
        const float t = std::min(1.f, dt * 10.f);
        m_Velocity = m_Velocity + (v - m_Velocity) * t;
    }
    m_LastUpdatePosition = now;
    NotifyIfMoved();
}

void ScrollView::NotifyIfMoved() {
    const Vec2 now = ContentPosition();
    if (m_HasPrev && now == m_PrevPosition) {
        return;
    }
    const bool first = !m_HasPrev;
    // Stored before the event goes out, so a listener that sets the same position again does not
    // trigger another event.
    m_PrevPosition = now;
    m_HasPrev = true;
    // The first call only records a starting position; nothing has moved yet.
    if (first) {
        return;
    }
    const Vec2 n = NormalizedPosition();
    NodeRef self(GetNode());
    onValueChanged.Emit(n);
    if (Node* node = self.Get()) {
        UiEventReceiver::InvokeBinding(*node, m_Bindings.valueChanged,
                                       nlohmann::json::array({n.x, n.y}));
    }
}

}  // namespace fw
