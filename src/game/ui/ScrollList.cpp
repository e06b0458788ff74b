/*
 * Shows a long list with a small pool of entry nodes: enough lines to cover the viewport plus one,
 * moved and re-rendered as the content scrolls. Start does its work once, takes the viewport size
 * and listens to the scroll view. SetItem fits the template's size, ReBuild works out the pool's
 * line count and the first position, SetChildCount fills the pool and sizes the content, and
 * Refresh assigns indexes to entries and calls onItemRender. OnScroll calls Refresh when the first
 * visible line changes. m_CurrentLine, m_Entries and m_ItemSize tie these steps together.
 */
#include "game/ui/ScrollList.h"

#include <algorithm>
#include <cmath>

#include "framework/log/Log.h"
#include "framework/ui/RectTransform.h"
#include "framework/ui/ScrollView.h"
#include "framework/ui/UIComponent.h"
#include "game/shell/GameEntryBase.h"

namespace tavrik {

fw::ScrollView* ScrollList::View() const {
    fw::Node* node = GetNode();
    return node ? node->GetComponent<fw::ScrollView>() : nullptr;
}

fw::Node* ScrollList::Content() const {
    fw::ScrollView* view = View();
    return view ? view->Content() : nullptr;
}

void ScrollList::Start() {
    if (m_Started) {
        return;
    }
    // Set before the checks, so a list without content warns once rather than on every Update.
    m_Started = true;
    fw::ScrollView* view = View();
    if (!view || !view->Content()) {
        fw::Log::Warning("ScrollRect " + (GetNode() ? GetNode()->Name() : std::string("?")) +
                         " Has No Content, Please Check And Retry.");
        return;
    }
    m_Valid = true;
    const fw::Vec2 size = fw::RectTransform::Of(*GetNode()).Size();
    if (size.x != 0.f) {
        m_ViewPort = size;
    }
    m_ScrollConnection = view->onValueChanged.Connect([this](fw::Vec2) { OnScroll(); });
    // The item is fitted again because the viewport may have changed just above; both branches end
    // in ReBuild.
    if (m_Item) {
        SetItem(m_Item.Get());
    } else {
        ReBuild();
    }
    if (onInitScrollList) {
        onInitScrollList();
    }
}

void ScrollList::OnDetach() {
    if (fw::ScrollView* view = View()) {
        // The handler captures this, so it must not outlive the component.
        view->onValueChanged.Disconnect(m_ScrollConnection);
    }
}

void ScrollList::Update(const fw::FrameTime&) {
    Start();
}

// Stores the size only; the layout follows at the next SetItem or ReBuild.
void ScrollList::SetViewPort(fw::Vec2 size) {
    m_ViewPort = size;
}

void ScrollList::SetMaxPerLine(int n) {
    maxPerLine = n;
}

void ScrollList::SetItem(fw::Node* child) {
    m_Item = fw::NodeRef(child);
    if (!child) {
        return;
    }
    fw::RectTransform& r = fw::RectTransform::Of(*child);
    r.SetAnchors({0.f, 1.f}, {0.f, 1.f});
    r.SetPivot({0.f, 1.f});
    m_ItemSize = r.Size();
    const float n = static_cast<float>(PerLine());
    // Width left for one item after margins and n + 1 gaps. Viewport 1000, four per line, no gaps
    // or margins: 250. A 500 x 300 item shrinks to 250 x 150; a 200 wide one keeps its size and
    // columuSpace becomes (1000 - 800) / 5 = 40.
    const float available = (m_ViewPort.x - columuSpace * (n + 1.f) - marginLeft - marginRight) / n;
    if (PerLine() > 1) {
        if (m_ItemSize.x > available && m_ItemSize.x > 0.f) {
            const float f = available / m_ItemSize.x;
            m_ItemSize = {available, m_ItemSize.y * f};
        } else if (m_ItemSize.x < available) {
            columuSpace = (m_ViewPort.x - m_ItemSize.x * n - marginLeft - marginRight) / (n + 1.f);
        }
    } else {
        m_ItemSize.x = std::min(m_ItemSize.x, available);
    }
    ReBuild();
}

int ScrollList::Lines() const {
    // Rounds up: 10 children at 4 per line give (10 + 3) / 4 = 3 lines.
    return m_ChildCount > 0 ? (m_ChildCount + PerLine() - 1) / PerLine() : 0;
}

float ScrollList::Step() const {
    return Vertical() ? m_ItemSize.y + rowSpace : m_ItemSize.x + columuSpace;
}

// Hides the pool, lays it out afresh and returns to the start. SetChildCount and BackTop each
// force a refresh, so onItemRender can run twice for one index and has to tolerate repeats.
void ScrollList::ReBuild() {
    for (Entry& e : m_Entries) {
        if (fw::Node* n = e.node.Get()) {
            n->SetActive(false);
        }
        e.shown = false;
    }
    const float n = static_cast<float>(PerLine());
    if (Vertical()) {
        // One line more than fits, since a scrolled view can cut a line at both ends: viewport
        // 1000 and height 300 give 4 + 1 = 5. Without an item height one line is kept.
        m_TotalCount =
            m_ItemSize.y > 0.f ? static_cast<int>(std::ceil(m_ViewPort.y / m_ItemSize.y)) + 1 : 1;
        const float lineWidth = n * m_ItemSize.x + (n - 1.f) * columuSpace;
        m_Start.y = -marginTop;
        switch (horizontalAlign) {
            case HorizontalAlign::Left:
                m_Start.x = marginLeft;
                break;
            case HorizontalAlign::Center:
                m_Start.x = m_ViewPort.x * 0.5f - lineWidth * 0.5f;
                break;
            case HorizontalAlign::Right:
                m_Start.x = m_ViewPort.x - marginRight - lineWidth;
                break;
        }
    } else {
        m_TotalCount =
            m_ItemSize.x > 0.f ? static_cast<int>(std::ceil(m_ViewPort.x / m_ItemSize.x)) + 1 : 1;
        const float columnHeight = n * m_ItemSize.y + (n - 1.f) * rowSpace;
        m_Start.x = marginLeft;
        switch (verticalAlign) {
            case VerticalAlign::Top:
                m_Start.y = -marginTop;
                break;
            case VerticalAlign::Center: {
                m_Start.y = -(m_ViewPort.y * 0.5f - columnHeight * 0.5f);
                const int fit = m_ItemSize.x > 0.f
                                    ? static_cast<int>(m_ViewPort.x / (m_ItemSize.x + columuSpace))
                                    : 0;
                // Too few columns to fill the view are centred along the scroll axis. Viewport
                // 1000, items 200, gap 50: fit is 4; two columns use 450 and start at 275.
                if (mHorizontalCenter && Lines() < fit) {
                    const float used =
                        Lines() * m_ItemSize.x + std::max(0, Lines() - 1) * columuSpace;
                    m_Start.x = (m_ViewPort.x - used) * 0.5f;
                }
                break;
            }
            case VerticalAlign::Bottom:
                m_Start.y = -(m_ViewPort.y - marginBottom - columnHeight);
                break;
        }
    }
    SetChildCount(m_ChildCount);
    BackTop();
}

fw::Vec2 ScrollList::PositionOf(int index) const {
    int line = index / PerLine();
    int column = index % PerLine();
    if (!Vertical()) {
        std::swap(line, column);
    }
    return {m_Start.x + column * (m_ItemSize.x + columuSpace),
            m_Start.y - line * (m_ItemSize.y + rowSpace)};
}

fw::Vec2 ScrollList::ContentSize() const {
    fw::Node* content = Content();
    return content ? fw::RectTransform::Of(*content).Size() : fw::Vec2{};
}

void ScrollList::SetChildCount(int count, bool forceRender) {
    m_ChildCount = std::max(0, count);
    fw::Node* content = Content();
    if (!content) {
        return;
    }
    // Entries: existing children of the content first, then copies of the template.
    const int wanted = std::min(m_TotalCount * PerLine(), std::max(m_ChildCount, 0));
    // The content's own children are adopted only while the pool is empty; the template is left
    // out so that it stays a pattern for copies. Index -1 matches no item.
    if (m_Entries.empty()) {
        for (const auto& child : content->Children()) {
            if (child.get() != m_Item.Get() && !child->IsDestroyed()) {
                m_Entries.push_back({fw::NodeRef(child.get()), -1, false});
            }
        }
    }
    fw::UIComponent* ui = GameEntryBase::UI();
    // The pool only grows: surplus entries stay hidden for later use. Without a template or UI
    // component the list makes do with the adopted children.
    while (static_cast<int>(m_Entries.size()) < wanted && m_Item && ui) {
        std::unique_ptr<fw::Node> copy = ui->Instantiate(*m_Item.Get());
        fw::Node* raw = content->AddChild(std::move(copy));
        raw->SetActive(false);
        m_Entries.push_back({fw::NodeRef(raw), -1, false});
    }
    for (Entry& e : m_Entries) {
        if (fw::Node* n = e.node.Get()) {
            fw::RectTransform& r = fw::RectTransform::Of(*n);
            r.SetAnchors({0.f, 1.f}, {0.f, 1.f});
            r.SetPivot({0.f, 1.f});
            r.SetSizeDelta(m_ItemSize);
        }
    }
    // The content spans margins, lines and the spaces between them along the scroll axis.
    fw::RectTransform& c = fw::RectTransform::Of(*content);
    c.SetAnchors({0.f, 1.f}, {0.f, 1.f});
    c.SetPivot({0.f, 1.f});
    const int lines = Lines();
    if (Vertical()) {
        const float h =
            marginTop + marginBottom + lines * m_ItemSize.y + std::max(0, lines - 1) * rowSpace;
        c.SetSizeDelta({m_ViewPort.x, h});
        const float maxOffset = std::max(0.f, h - m_ViewPort.y);
        // A shorter list may leave the view beyond its end. Content 330 high in a viewport of 250
        // allows an offset of at most 80.
        if (GetCutContentPosition() > maxOffset) {
            SetCutContentPosition(maxOffset);
        }
    } else {
        const float w =
            marginLeft + marginRight + lines * m_ItemSize.x + std::max(0, lines - 1) * columuSpace;
        c.SetSizeDelta({w, m_ViewPort.y});
        const float maxOffset = std::max(0.f, w - m_ViewPort.x);
        if (GetCutContentPosition() > maxOffset) {
            SetCutContentPosition(maxOffset);
        }
    }
    m_CurrentLine = FirstLineAt(GetCutContentPosition());
    if (forceRender) {
        mForceRender = true;
    }
    Refresh(m_CurrentLine, true);
}

float ScrollList::GetCutContentPosition() const {
    fw::Node* content = Content();
    if (!content) {
        return 0.f;
    }
    const fw::Vec2 p = fw::RectTransform::Of(*content).AnchoredPosition();
    // Scrolling on moves the content up or to the left, so the sign flips for x and the result
    // grows with the distance scrolled on both axes.
    return Vertical() ? p.y : -p.x;
}

void ScrollList::SetCutContentPosition(float pos) {
    fw::Node* content = Content();
    if (!content) {
        return;
    }
    fw::RectTransform& r = fw::RectTransform::Of(*content);
    const fw::Vec2 p = r.AnchoredPosition();
    r.SetAnchoredPosition(Vertical() ? fw::Vec2{p.x, pos} : fw::Vec2{-pos, p.y});
}

int ScrollList::FirstLineAt(float offset) const {
    const float margin = Vertical() ? marginTop : marginLeft;
    // Without this, fabs below would read a long pull past the start as scrolling forward.
    if (offset < 0.f) {
        offset = -margin;  // past the start: the start, less the leading margin
    }
    const float step = Step();
    return step > 0.f ? static_cast<int>(std::floor(std::fabs(offset) / step)) : 0;
}

fw::Node* ScrollList::EntryFor(int index) const {
    for (const Entry& e : m_Entries) {
        // Hidden entries keep their old index, so shown has to be tested too.
        if (e.shown && e.index == index) {
            return e.node.Get();
        }
    }
    return nullptr;
}

void ScrollList::Place(Entry& e, int index) {
    fw::Node* n = e.node.Get();
    if (!n) {
        return;
    }
    n->SetName(std::to_string(index));
    fw::RectTransform::Of(*n).SetAnchoredPosition(PositionOf(index));
    n->SetActive(true);
    e.index = index;
    e.shown = true;
}

void ScrollList::Refresh(int line, bool force) {
    const int first = std::max(0, line) * PerLine();
    const int last = std::min(m_ChildCount, (std::max(0, line) + m_TotalCount) * PerLine());
    auto inRange = [&](int i) { return i >= first && i < last; };
    std::vector<int> rendered;
    for (Entry& e : m_Entries) {
        // Entries leaving the range are released first, which frees them for the new indexes
        // below; their index is kept so they can be recognised on return.
        if (e.shown && !inRange(e.index)) {
            if (fw::Node* n = e.node.Get()) {
                n->SetActive(false);
            }
            e.shown = false;
        }
    }
    // Clamped to 0, as last falls below first when the line lies beyond the children.
    std::vector<bool> has(static_cast<std::size_t>(std::max(0, last - first)), false);
    for (Entry& e : m_Entries) {
        if (e.shown) {
            has[static_cast<std::size_t>(e.index - first)] = true;
            if (force) {
                Place(e, e.index);
                rendered.push_back(e.index);
            }
        }
    }
    for (int i = first; i < last; ++i) {
        if (has[static_cast<std::size_t>(i - first)]) {
            continue;
        }
        // Prefer the hidden entry that showed this index before (no new render needed).
        Entry* pick = nullptr;
        for (Entry& e : m_Entries) {
            if (!e.shown && e.index == i) {
                pick = &e;
                break;
            }
        }
        const bool same = pick != nullptr;
        if (!pick) {
            for (Entry& e : m_Entries) {
                if (!e.shown) {
                    pick = &e;
                    break;
                }
            }
        }
        if (!pick) {
            break;
        }
        Place(*pick, i);
        if (!same || force || mForceRender) {
            rendered.push_back(i);
        }
    }
    // Runs after all placing is done and looks each node up again, so a callback that changes the
    // list does not get a stale node for the next index.
    if (onItemRender) {
        for (int i : rendered) {
            if (fw::Node* n = EntryFor(i)) {
                onItemRender(i, n);
            }
        }
    }
}

void ScrollList::OnScroll() {
    const int line = FirstLineAt(GetCutContentPosition());
    // Scrolling within one line changes no index, so the pool is left alone.
    if (line != m_CurrentLine) {
        m_CurrentLine = line;
        Refresh(line, false);
    }
}

void ScrollList::AddChild(int index) {
    if (index < 0) {
        return;
    }
    // Only the count changes, whatever the index; the items in view are rendered anew, so the
    // owner's data should already hold the new item.
    SetChildCount(m_ChildCount + 1);
}

void ScrollList::RemoveChild(int index) {
    if (index < 0 || index >= m_ChildCount) {
        return;
    }
    SetChildCount(m_ChildCount - 1);
}

void ScrollList::BackTop() {
    SetCutContentPosition(0.f);
    if (fw::ScrollView* view = View()) {
        // Keeps leftover momentum from carrying the list away from the start again.
        view->StopMovement();
    }
    m_CurrentLine = 0;
    Refresh(0, true);
}

void ScrollList::BackBottom() {
    const fw::Vec2 content = ContentSize();
    const float end = Vertical() ? std::max(0.f, content.y - m_ViewPort.y)
                                 : std::max(0.f, content.x - m_ViewPort.x);
    SetCutContentPosition(end);
    if (fw::ScrollView* view = View()) {
        view->StopMovement();
    }
    const int lines = Lines();
    // First line of the window that ends with the last line: 20 lines of 300 in a viewport of 1000
    // have m_TotalCount 5 and give 16, the line FirstLineAt finds for the offset 5000.
    m_CurrentLine = std::max(0, lines - m_TotalCount + 1);
    Refresh(m_CurrentLine, true);
}

void ScrollList::RefreshViewItem() {
    // Forced, so items in view are rendered again although no index changed; this suits data that
    // changed in place with the same count.
    Refresh(m_CurrentLine, true);
}

}  // namespace tavrik
