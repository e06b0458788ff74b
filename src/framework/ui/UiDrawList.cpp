/*
 * Flattens a UI tree into a sorted list of draw items and finds the item under a point in that
 * list. The walk goes depth first and hands each child a copy of its parent's State, so
 * transforms, tint, clipping and sorting flow downwards and never leak to siblings. The batch and
 * sequence counters live in the Walker and are shared by the whole walk. Items hold raw pointers
 * to nodes and components, so a list must not be used after those are destroyed.
 */
#include "framework/ui/UiDrawList.h"

#include <algorithm>

#include "framework/ui/Canvas.h"
#include "framework/ui/CanvasGroup.h"
#include "framework/ui/Graphic.h"
#include "framework/ui/RectMask.h"
#include "framework/ui/RectTransform.h"
#include "framework/ui/Selectable.h"
#include "framework/ui/UiParticleSystem.h"

namespace fw {

namespace {

// What a node inherits. Two matrices run side by side: drawn includes the shrinking of pressed
// controls, laid does not, so the area that catches touches stays put while a control is pressed.
struct State {
    Affine2D drawn;
    Affine2D laid;
    Vec2 size;
    Vec2 pivot;
    Color tint;
    bool blocks = true;
    bool clipped = false;
    UiRect clip;
    int sortingOrder = 0;
    int batch = 0;
};

struct Walker {
    std::vector<UiDrawItem> items;
    int batches = 0;
    int sequence = 0;

    void Visit(Node& node, const State& parent, bool isRoot) {
        // Returning here drops the whole subtree, not just this node.
        if (!node.ActiveSelf() || node.IsDestroyed()) {
            return;
        }
        State s = parent;
        RectTransform* rt = node.GetComponent<RectTransform>();
        float visualScale = 1.f;
        Selectable* selectable = node.GetComponent<Selectable>();
        if (selectable && selectable->Enabled()) {
            visualScale = selectable->VisualScale();
            // The tint goes into the inherited state, so it also colours everything below the
            // control.
            s.tint = s.tint * selectable->VisualTint();
        }
        if (rt) {
            s.drawn = parent.drawn * rt->LocalMatrix(parent.size, parent.pivot, visualScale);
            s.laid = parent.laid * rt->LocalMatrix(parent.size, parent.pivot);
            s.size = rt->SizeIn(parent.size);
            s.pivot = rt->Pivot();
        }
        if (auto* group = node.GetComponent<CanvasGroup>()) {
            if (group->Enabled()) {
                // Alphas multiply down the tree: a group at 0.5 inside another at 0.5 draws at
                // 0.25. Blocking works likewise: once one group turns it off, no group further
                // down can turn it back on.
                s.tint.a *= group->GetAlpha();
                s.blocks = s.blocks && group->BlocksRaycasts();
            }
        }
        if (auto* canvas = node.GetComponent<Canvas>()) {
            // The root's canvas counts even without override sorting; a nested one without it
            // stays in its parent's batch.
            if (canvas->Enabled() && (isRoot || canvas->OverrideSorting())) {
                s.sortingOrder = canvas->SortingOrder();
                s.batch = ++batches;
            }
        }
        // The origin of element space is the pivot: a size of 200 by 100 with pivot (0.5, 0.5)
        // gives a rectangle starting at (-100, -50).
        const UiRect rect{-Scale(s.pivot, s.size), s.size};
        for (const auto& c : node.Components()) {
            if (auto* g = dynamic_cast<Graphic*>(c.get())) {
                if (!g->Enabled()) {
                    continue;
                }
                UiDrawItem item;
                item.node = &node;
                item.graphic = g;
                item.toCanvas = s.drawn;
                item.hitToCanvas = s.laid;
                item.rect = rect;
                item.tint = s.tint;
                item.raycast = g->RaycastTarget() && s.blocks;
                item.clipped = s.clipped;
                item.clip = s.clip;
                item.sortingOrder = s.sortingOrder;
                item.batch = s.batch;
                item.sequence = sequence++;
                items.push_back(item);
            } else if (auto* p = dynamic_cast<UiParticleSystem*>(c.get())) {
                if (!p->Enabled()) {
                    continue;
                }
                UiDrawItem item;
                item.node = &node;
                item.particles = p;
                item.toCanvas = s.drawn;
                item.hitToCanvas = s.laid;
                item.rect = rect;
                item.tint = s.tint;
                item.clipped = s.clipped;
                item.clip = s.clip;
                // Particles take their own sorting order and a fresh batch, but s.batch stays as
                // it was, so later graphics keep the canvas's batch.
                item.sortingOrder = p->SortingOrder();
                item.batch = ++batches;
                item.sequence = sequence++;
                items.push_back(item);
            }
        }
        // Handled after the node's own components, so a mask clips its descendants but not
        // graphics on its own node.
        if (auto* mask = node.GetComponent<RectMask>()) {
            if (mask->Enabled()) {
                Vec2 lo{1e30f, 1e30f};
                Vec2 hi{-1e30f, -1e30f};
                // All four corners are transformed because the mask may be rotated; the clip is
                // the upright box around them in canvas space.
                for (Vec2 corner : {rect.min, Vec2{rect.Max().x, rect.min.y}, rect.Max(),
                                    Vec2{rect.min.x, rect.Max().y}}) {
                    const Vec2 p = s.laid.Apply(corner);
                    lo = {std::min(lo.x, p.x), std::min(lo.y, p.y)};
                    hi = {std::max(hi.x, p.x), std::max(hi.y, p.y)};
                }
                const UiRect own = UiRect::FromMinMax(lo, hi);
                // Nested masks can only narrow the clip, never widen it.
                s.clip = s.clipped ? s.clip.Intersect(own) : own;
                s.clipped = true;
            }
        }
        for (const auto& child : node.Children()) {
            Visit(*child, s, false);
        }
    }
};

}  // namespace

std::vector<UiDrawItem> UiDrawList::Build(Node& root) {
    Walker w;
    State start;
    w.Visit(root, start, true);
    // Batch numbers break ties between equal sorting orders. If a root canvas has batch 1 and a
    // nested overriding canvas batch 2, both at order 0, a root graphic visited after the nested
    // canvas still sorts beneath it.
    std::stable_sort(w.items.begin(), w.items.end(), [](const UiDrawItem& a, const UiDrawItem& b) {
        if (a.sortingOrder != b.sortingOrder) {
            return a.sortingOrder < b.sortingOrder;
        }
        if (a.batch != b.batch) {
            return a.batch < b.batch;
        }
        return a.sequence < b.sequence;
    });
    // The member is moved explicitly, since returning it by name would copy the vector.
    return std::move(w.items);
}

// Walks backwards so the item drawn last is tested first. The result points into items and is
// valid only as long as that vector is unchanged.
const UiDrawItem* UiDrawList::Raycast(const std::vector<UiDrawItem>& items, Vec2 canvas) {
    for (auto it = items.rbegin(); it != items.rend(); ++it) {
        if (!it->raycast || !it->graphic) {
            continue;
        }
        if (it->clipped && !it->clip.Contains(canvas)) {
            continue;
        }
        // A matrix without an inverse, such as one scaled to zero, has no area to hit.
        const auto inverse = it->hitToCanvas.Inverse();
        if (!inverse) {
            continue;
        }
        const Vec2 local = inverse->Apply(canvas);
        if (it->rect.Contains(local) && it->graphic->HitTest(local, it->rect)) {
            return &*it;
        }
    }
    return nullptr;
}

}  // namespace fw
