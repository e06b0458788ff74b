/*
 * Sizes and positions the active children of a node, either in one row or column or in a grid of
 * equal cells. Enabled layouts sit in a shared list, and ApplyIfChanged compares a snapshot of the
 * inputs with the one kept from the last application to decide whether Apply runs. Both Apply
 * versions keep the same order: measure the children, fit the own rectangle, read its size back,
 * then align and place. Distances run right and down from the upper-left corner until Place turns
 * them into y-up positions.
 */
#include "framework/ui/LayoutGroup.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "framework/ui/RectTransform.h"

namespace fw {

namespace {

std::vector<RectTransform*> ActiveChildren(Node& node) {
    std::vector<RectTransform*> out;
    for (const auto& child : node.Children()) {
        if (child->ActiveSelf() && !child->IsDestroyed()) {
            // Of adds a rect transform to a child that has none, so measuring can change the
            // child.
            out.push_back(&RectTransform::Of(*child));
        }
    }
    return out;
}

std::vector<LayoutGroup*>& ActiveLayouts() {
    // Never destroyed: a layout may die during static destruction.
    static auto* layouts = new std::vector<LayoutGroup*>();
    return *layouts;
}

// Erasing a layout that is not listed does nothing, so OnDisable and OnDetach can both call this.
void Forget(LayoutGroup* layout) {
    auto& layouts = ActiveLayouts();
    layouts.erase(std::remove(layouts.begin(), layouts.end(), layout), layouts.end());
}

// Comparing bits instead of floats lets a NaN equal itself; as a float it would keep the layout
// from ever settling.
void Put(std::vector<std::uint32_t>& out, float v) {
    std::uint32_t bits = 0;
    std::memcpy(&bits, &v, sizeof bits);
    out.push_back(bits);
}

void Put(std::vector<std::uint32_t>& out, Vec2 v) {
    Put(out, v.x);
    Put(out, v.y);
}

void Put(std::vector<std::uint32_t>& out, const void* p) {
    const auto bits = reinterpret_cast<std::uintptr_t>(p);
    out.push_back(static_cast<std::uint32_t>(bits));
    // Widened to 64 bits first, because shifting a 32-bit value by 32 is undefined.
    out.push_back(static_cast<std::uint32_t>(static_cast<std::uint64_t>(bits) >> 32));
}

}  // namespace

void LayoutGroup::OnAttach() {
    RectTransform::Of(*GetNode());
}

void LayoutGroup::OnEnable() {
    auto& layouts = ActiveLayouts();
    if (std::find(layouts.begin(), layouts.end(), this) == layouts.end()) {
        layouts.push_back(this);
    }
}

void LayoutGroup::OnDisable() {
    Forget(this);
}

void LayoutGroup::OnDetach() {
    Forget(this);
}

// This is the live list, not a copy: enabling or disabling a layout while iterating over it
// invalidates the iterators.
const std::vector<LayoutGroup*>& LayoutGroup::Active() {
    return ActiveLayouts();
}

void LayoutGroup::Capture(std::vector<std::uint32_t>& out) const {
    out.clear();
    out.push_back(m_SettingsVersion);
    Node& node = *GetNode();
    const RectTransform& own = RectTransform::Of(node);
    Put(out, own.AnchorMin());
    Put(out, own.AnchorMax());
    Put(out, own.SizeDelta());
    // The resolved size is recorded besides the anchors and size delta, so a resized parent also
    // counts as a change.
    Put(out, own.Size());
    for (const auto& child : node.Children()) {
        Put(out, child.get());
        // Inactive children are recorded too, so switching one on or off changes the snapshot.
        out.push_back((child->ActiveSelf() ? 1u : 0u) | (child->IsDestroyed() ? 2u : 0u));
        const auto* rect = child->GetComponent<RectTransform>();
        Put(out, rect);
        if (rect) {
            Put(out, rect->AnchorMin());
            Put(out, rect->AnchorMax());
            Put(out, rect->SizeDelta());
            Put(out, rect->Pivot());
            Put(out, child->LocalPosition().XY());
        }
    }
}

bool LayoutGroup::ApplyIfChanged() {
    Capture(m_Scratch);
    if (m_Settled && m_Scratch == m_Inputs) {
        return false;
    }
    Apply();
    // Typically the first call moves children, so the two snapshots differ; the second call
    // applies again and finds them equal; the third is skipped.
    Capture(m_Inputs);
    // Settled when this application left what it read as it was: the next one would repeat it.
    m_Settled = m_Inputs == m_Scratch;
    return true;
}

void LayoutGroup::Place(RectTransform& child, float x, float y, Vec2 size) {
    child.SetAnchors({0.f, 1.f}, {0.f, 1.f});
    child.SetSizeDelta(size);
    const Vec2 pivot = child.Pivot();
    // With both anchors in the upper-left corner, the size delta is the size and the position is
    // the pivot's. For x 10, y 20, size 100 x 50 and a centred pivot this gives (60, -45).
    child.SetAnchoredPosition({x + pivot.x * size.x, -(y + (1.f - pivot.y) * size.y)});
}

Vec2 LayoutGroup::AlignedStart(Vec2 area, Vec2 blockSize) const {
    // The remainder by 3 picks left, centre or right and the quotient top, middle or bottom: value
    // 5 gives fx 1 and fy 0.5. A block larger than the area gives a negative offset, so when
    // centred it overhangs both sides equally.
    const int a = static_cast<int>(m_Alignment);
    const float fx = (a % 3) * 0.5f;
    const float fy = (a / 3) * 0.5f;
    return {m_Padding.left + (area.x - blockSize.x) * fx,
            m_Padding.top + (area.y - blockSize.y) * fy};
}

// Sets the size exactly, so it shrinks the rectangle as well as growing it. Callers must read
// their own size after this call, not before.
void LayoutGroup::FitTo(Vec2 contentSize) {
    RectTransform& own = RectTransform::Of(*GetNode());
    if (m_Fit == LayoutFit::Horizontal || m_Fit == LayoutFit::Both) {
        own.SetSizeWithCurrentAnchors(false, contentSize.x);
    }
    if (m_Fit == LayoutFit::Vertical || m_Fit == LayoutFit::Both) {
        own.SetSizeWithCurrentAnchors(true, contentSize.y);
    }
}

void HorizontalOrVerticalLayoutGroup::Apply() {
    std::vector<RectTransform*> children = ActiveChildren(*GetNode());
    const UiPadding pad = Padding();
    Vec2 total;
    for (RectTransform* c : children) {
        const Vec2 s = c->Size();
        if (m_Vertical) {
            total.y += s.y;
            total.x = std::max(total.x, s.x);
        } else {
            total.x += s.x;
            total.y = std::max(total.y, s.y);
        }
    }
    // There is one gap fewer than children; without the check, size() - 1 would wrap around for an
    // empty list.
    if (!children.empty()) {
        (m_Vertical ? total.y : total.x) += m_Spacing * static_cast<float>(children.size() - 1);
    }
    FitTo({total.x + pad.left + pad.right, total.y + pad.top + pad.bottom});
    const Vec2 own = RectTransform::Of(*GetNode()).Size();
    const Vec2 area{own.x - pad.left - pad.right, own.y - pad.top - pad.bottom};
    const Vec2 start = AlignedStart(area, total);
    const int a = static_cast<int>(ChildAlignment());
    float cursor = m_Vertical ? start.y : start.x;
    for (RectTransform* c : children) {
        // Read again after FitTo, because a child with stretched anchors changes size with this
        // rectangle.
        Vec2 s = c->Size();
        if (m_Vertical) {
            if (m_ControlCross) {
                s.x = area.x;
            }
            // The cross axis is aligned child by child, not as a block; a stretched child has no
            // slack left and starts at the padding.
            const float x = pad.left + (area.x - s.x) * ((a % 3) * 0.5f);
            Place(*c, x, cursor, s);
            cursor += s.y + m_Spacing;
        } else {
            if (m_ControlCross) {
                s.y = area.y;
            }
            const float y = pad.top + (area.y - s.y) * ((a / 3) * 0.5f);
            Place(*c, cursor, y, s);
            cursor += s.x + m_Spacing;
        }
    }
}

int GridLayoutGroup::ColumnCount(int childCount) const {
    if (childCount <= 0) {
        return 1;
    }
    switch (m_Constraint) {
        case GridConstraint::FixedColumnCount:
            return m_ConstraintCount;
        case GridConstraint::FixedRowCount:
            // Rounds up: 7 children in 3 rows need 3 columns. Cells still fill row by row, so the
            // count is an upper limit: 4 children get 2 columns and only 2 rows.
            return std::max(1, (childCount + m_ConstraintCount - 1) / m_ConstraintCount);
        case GridConstraint::Flexible:
        default: {
            const UiPadding pad = Padding();
            const float width = RectTransform::Of(*GetNode()).Size().x - pad.left - pad.right;
            const float step = m_CellSize.x + m_Spacing.x;
            // Each column but the last carries a gap, hence the extra spacing: width 320, cells of
            // 100 and gaps of 10 give 330 / 110 = 3. The small tolerance keeps rounding from
            // dropping a column that fits exactly.
            int columns = step > 0.f
                              ? static_cast<int>(std::floor((width + m_Spacing.x + 0.001f) / step))
                              : 1;
            return std::clamp(columns, 1, childCount);
        }
    }
}

void GridLayoutGroup::Apply() {
    std::vector<RectTransform*> children = ActiveChildren(*GetNode());
    const int count = static_cast<int>(children.size());
    // Counted before FitTo, so a flexible grid wraps by the width it had before fitting.
    const int columns = std::max(1, ColumnCount(count));
    const int rows = count > 0 ? (count + columns - 1) / columns : 0;
    // Columns left empty do not widen the block: 2 children in 5 fixed columns are aligned as 2
    // cells. An empty grid still measures one cell wide, with zero height.
    const int usedColumns = std::min(columns, std::max(count, 1));
    const Vec2 block{usedColumns * m_CellSize.x + (usedColumns - 1) * m_Spacing.x,
                     rows > 0 ? rows * m_CellSize.y + (rows - 1) * m_Spacing.y : 0.f};
    const UiPadding pad = Padding();
    FitTo({block.x + pad.left + pad.right, block.y + pad.top + pad.bottom});
    const Vec2 own = RectTransform::Of(*GetNode()).Size();
    const Vec2 start =
        AlignedStart({own.x - pad.left - pad.right, own.y - pad.top - pad.bottom}, block);
    for (int i = 0; i < count; ++i) {
        const int col = i % columns;
        const int row = i / columns;
        Place(*children[static_cast<std::size_t>(i)], start.x + col * (m_CellSize.x + m_Spacing.x),
              start.y + row * (m_CellSize.y + m_Spacing.y), m_CellSize);
    }
}

}  // namespace fw
