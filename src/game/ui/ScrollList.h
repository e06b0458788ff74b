#pragma once

#include <functional>
#include <vector>

#include "framework/core/Vector.h"
#include "framework/scene/Node.h"

namespace fw {
class ScrollView;
}

namespace tavrik {

// A virtualised list on a scroll view: only about one view of entries exists (lines that fit
// plus one, times the entries per line), and entries are re-used as the list scrolls. Each
// entry is a copy of the item template (or an existing child of the content), named by the
// data index it shows; onItemRender(index, entry) fills it. Entries are anchored at the
// content's upper-left corner; positions and sizes are canvas pixels.
class ScrollList : public fw::Component {
public:
    enum class Arrangement { Horizontal = 0, Vertical = 1 };
    enum class HorizontalAlign { Left = 0, Center = 1, Right = 2 };
    enum class VerticalAlign { Top = 0, Center = 1, Bottom = 2 };

    Arrangement arrangement = Arrangement::Vertical;
    int maxPerLine = 1;  // 0 is taken as 1
    float rowSpace = 0.f;
    float columuSpace = 0.f;
    float marginTop = 0.f;
    float marginBottom = 0.f;
    float marginLeft = 0.f;
    float marginRight = 0.f;
    HorizontalAlign horizontalAlign = HorizontalAlign::Left;  // vertical lists
    VerticalAlign verticalAlign = VerticalAlign::Top;         // horizontal lists
    bool mHorizontalCenter = false;
    bool mForceRender = false;
    std::function<void(int index, fw::Node* entry)> onItemRender;
    std::function<void()> onInitScrollList;

    // --- Operations ---------------------------------------------------------------------------
    void SetItem(fw::Node* child);
    void SetViewPort(fw::Vec2 size);
    void SetMaxPerLine(int n);
    void ReBuild();
    void SetChildCount(int count, bool forceRender = false);
    int ChildCount() const { return m_ChildCount; }
    // Negative indices are ignored.
    void AddChild(int index);
    // Negative indices and those beyond the count are ignored.
    void RemoveChild(int index);
    void BackTop();
    void BackBottom();
    void RefreshViewItem();
    void SetCutContentPosition(float pos);
    float GetCutContentPosition() const;
    void SetArrangement(Arrangement a) { arrangement = a; }
    void SetHorizontal() { arrangement = Arrangement::Horizontal; }
    void SetVerticle() { arrangement = Arrangement::Vertical; }

    // --- Properties ---------------------------------------------------------------------------
    fw::Vec2 ContentSize() const;
    fw::Vec2 ItemSize() const { return m_ItemSize; }
    int MaxPerLine() const { return PerLine(); }
    bool ForceRender() const { return mForceRender; }
    bool HorizontalCenter() const { return mHorizontalCenter; }
    fw::Vec2 ViewPort() const { return m_ViewPort; }
    fw::Node* Item() const { return m_Item.Get(); }
    // Entries that exist (shown or kept hidden for reuse).
    std::size_t EntryCount() const { return m_Entries.size(); }
    // Lines (or columns) that fit the view, plus one.
    int TotalCount() const { return m_TotalCount; }
    // The entry showing a data index, or null.
    fw::Node* EntryFor(int index) const;

    // Runs the start-up once (the first update does it otherwise): view size, template, build.
    void Start();
    void Update(const fw::FrameTime& time) override;
    void OnDetach() override;

private:
    struct Entry {
        fw::NodeRef node;
        int index = -1;
        bool shown = false;
    };

    int PerLine() const { return maxPerLine > 0 ? maxPerLine : 1; }
    bool Vertical() const { return arrangement == Arrangement::Vertical; }
    fw::ScrollView* View() const;
    fw::Node* Content() const;
    int Lines() const;
    fw::Vec2 PositionOf(int index) const;
    float Step() const;
    int FirstLineAt(float offset) const;
    void Refresh(int line, bool force);
    void Place(Entry& e, int index);
    void OnScroll();

    fw::NodeRef m_Item;
    fw::Vec2 m_ViewPort;
    fw::Vec2 m_ItemSize{100.f, 100.f};
    fw::Vec2 m_Start;  // upper-left corner of entry 0 in the content
    int m_ChildCount = 0;
    int m_TotalCount = 0;
    int m_CurrentLine = 0;
    bool m_Started = false;
    bool m_Valid = false;
    int m_ScrollConnection = 0;
    std::vector<Entry> m_Entries;
};

}  // namespace tavrik
