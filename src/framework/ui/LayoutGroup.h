#pragma once

#include <cstdint>
#include <vector>

#include "framework/core/Vector.h"
#include "framework/scene/Node.h"
#include "framework/ui/Text.h"

namespace fw {

class RectTransform;

// Inner margins of a layout, canvas pixels.
struct UiPadding {
    float left = 0.f;
    float right = 0.f;
    float top = 0.f;
    float bottom = 0.f;
};

// Which parts of its own size a layout sets from its children (a scroll view's content that
// grows with its entries).
enum class LayoutFit { None, Horizontal, Vertical, Both };

// Places the active children of its node. The UI applies its layouts once a frame, before
// touches are routed and before drawing, parents before children; Apply() does it at once
// (code that reads positions right after adding entries).
//
// The frame step asks ApplyIfChanged, which skips a layout whose inputs (its settings, its own
// rectangle, and each child's activity, rectangle and position) are those it left the last
// time it was applied and which that application left unchanged, so a still UI costs no
// layout work. A layout type that reads anything else calls SettingsChanged when it changes.
// Only layouts enabled and active in the hierarchy are listed (Active()).
class LayoutGroup : public Component {
public:
    UiPadding Padding() const { return m_Padding; }
    void SetPadding(UiPadding padding) {
        m_Padding = padding;
        SettingsChanged();
    }
    // Where the block of children sits when it is smaller than the rectangle.
    TextAnchor ChildAlignment() const { return m_Alignment; }
    void SetChildAlignment(TextAnchor alignment) {
        m_Alignment = alignment;
        SettingsChanged();
    }
    LayoutFit Fit() const { return m_Fit; }
    void SetFit(LayoutFit fit) {
        m_Fit = fit;
        SettingsChanged();
    }

    void OnAttach() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDetach() override;
    virtual void Apply() = 0;
    // Applies the layout unless nothing it reads changed since it was last applied and that
    // application was already settled (applying again would change nothing). True when applied.
    bool ApplyIfChanged();

    // Every layout enabled on a node active in its hierarchy, in any tree, in no fixed order.
    static const std::vector<LayoutGroup*>& Active();

protected:
    // Setters call this: the next ApplyIfChanged applies.
    void SettingsChanged() { ++m_SettingsVersion; }
    // Anchors child at the upper-left corner and puts its rectangle's upper-left corner at
    // (x, y) below and right of that corner, sized size.
    static void Place(RectTransform& child, float x, float y, Vec2 size);
    // Offset of a block of blockSize inside the padded area, by the alignment.
    Vec2 AlignedStart(Vec2 area, Vec2 blockSize) const;
    // Grows the own rectangle to contentSize along the fitted axes.
    void FitTo(Vec2 contentSize);

private:
    // What Apply reads and writes, as exact bit patterns.
    void Capture(std::vector<std::uint32_t>& out) const;

    UiPadding m_Padding;
    TextAnchor m_Alignment = TextAnchor::UpperLeft;
    LayoutFit m_Fit = LayoutFit::None;
    std::uint32_t m_SettingsVersion = 0;
    bool m_Settled = false;               // applying at m_Inputs changes nothing
    std::vector<std::uint32_t> m_Inputs;  // Capture() after the last Apply
    std::vector<std::uint32_t> m_Scratch;
};

// Children in one row (horizontal) or one column, each at its own size, spacing apart; the
// cross axis size is stretched to the padded rectangle when controlCrossSize is on.
class HorizontalOrVerticalLayoutGroup : public LayoutGroup {
public:
    explicit HorizontalOrVerticalLayoutGroup(bool vertical = false) : m_Vertical(vertical) {}
    bool IsVertical() const { return m_Vertical; }
    void SetVertical(bool vertical) {
        m_Vertical = vertical;
        SettingsChanged();
    }
    float Spacing() const { return m_Spacing; }  // canvas pixels
    void SetSpacing(float spacing) {
        m_Spacing = spacing;
        SettingsChanged();
    }
    bool ControlCrossSize() const { return m_ControlCross; }
    void SetControlCrossSize(bool on) {
        m_ControlCross = on;
        SettingsChanged();
    }

    void Apply() override;

private:
    bool m_Vertical = false;
    float m_Spacing = 0.f;
    bool m_ControlCross = false;
};

// What limits the cells of a grid.
enum class GridConstraint { Flexible, FixedColumnCount, FixedRowCount };

// Children as equal cells in rows (filled left to right, top to bottom): as many columns as
// fit the rectangle, or a fixed number of columns or rows.
class GridLayoutGroup : public LayoutGroup {
public:
    Vec2 CellSize() const { return m_CellSize; }  // canvas pixels
    void SetCellSize(Vec2 size) {
        m_CellSize = size;
        SettingsChanged();
    }
    Vec2 Spacing() const { return m_Spacing; }
    void SetSpacing(Vec2 spacing) {
        m_Spacing = spacing;
        SettingsChanged();
    }
    GridConstraint Constraint() const { return m_Constraint; }
    int ConstraintCount() const { return m_ConstraintCount; }
    void SetConstraint(GridConstraint constraint, int count = 1) {
        m_Constraint = constraint;
        m_ConstraintCount = count > 0 ? count : 1;
        SettingsChanged();
    }
    // Columns used for childCount children in the current rectangle.
    int ColumnCount(int childCount) const;

    void Apply() override;

private:
    Vec2 m_CellSize{100.f, 100.f};
    Vec2 m_Spacing;
    GridConstraint m_Constraint = GridConstraint::Flexible;
    int m_ConstraintCount = 1;
};

}  // namespace fw
