/*
 * Checks how JSON form descriptions become node trees, how rectangles and grids are computed, and
 * when layouts are applied again. The reader, rectangle and grid tests work on bare nodes without
 * an app, so they build from text or call Apply themselves. The template and update tests use
 * UiFixture, where frames run by the app drive the layouts. The update tests share one column of
 * rows: its SetUp lets the layout settle, a test then changes an input, runs frames, and compares
 * positions and a counter of Apply calls.
 */
#include "framework/ui/UiLayoutReader.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>

#include "UiFixture.h"
#include "framework/ui/Button.h"
#include "framework/ui/Image.h"
#include "framework/ui/LayoutGroup.h"
#include "framework/ui/RectTransform.h"
#include "framework/ui/Text.h"
#include "framework/ui/Toggle.h"

namespace {

// One faulty layout and a fragment its error has to contain. The name becomes the suffix of the
// gtest case name, so it must be unique and hold just letters, digits and underscores.
struct BadLayout {
    const char* name;
    const char* json;
    const char* message;  // part of the error
};

class LayoutErrors : public ::testing::TestWithParam<BadLayout> {};

// Matching is by substring, so the wording around the fragment may change freely. The source set
// in the context must show up in the message too, since it is what leads a form author to the
// file. An exception of another type is not caught here and fails the case through gtest.
TEST_P(LayoutErrors, NameTheFileTheNodeAndTheField) {
    fw::UiLayoutContext ctx;
    ctx.source = "Forms/Bad.json";
    try {
        fw::UiLayoutReader::BuildFromText(GetParam().json, ctx);
        FAIL() << "no error";
    } catch (const fw::UiLayoutError& e) {
        EXPECT_NE(std::string(e.what()).find(GetParam().message), std::string::npos) << e.what();
        EXPECT_NE(std::string(e.what()).find("Forms/Bad.json"), std::string::npos) << e.what();
    }
}

// The fragments fix the shape of the error path: node names are joined with slashes from the root
// ('F/Panel/Title'), then the fields are named from the outside in ('text', then 'size'). 1e999
// fits the JSON grammar but overflows a double, and is expected to be refused with the same
// message as the lone brace.
INSTANTIATE_TEST_SUITE_P(
    Cases, LayoutErrors,
    ::testing::Values(
        BadLayout{"not_json", "{", "not valid JSON"},
        BadLayout{"number_out_of_range", R"({"name": "F", "rect": {"size": [1e999, 10]}})",
                  "not valid JSON"},
        BadLayout{"unknown_key", R"({"name": "F", "imgae": {}})",
                  "node 'F': node: unknown field 'imgae'"},
        BadLayout{"deep_field",
                  R"({"name": "F", "children": [{"name": "Panel", "children": [
                      {"name": "Title", "text": {"size": "big"}}]}]})",
                  "node 'F/Panel/Title': field 'text': field 'size': expected a number"},
        BadLayout{"bad_colour", R"({"name": "F", "image": {"color": "red"}})", "field 'color'"},
        BadLayout{"bad_anchor", R"({"name": "F", "rect": {"anchor": "middle"}})",
                  "unknown value \"middle\""},
        BadLayout{"missing_toggle_graphic", R"({"name": "F", "toggle": {"on": "Nope"}})",
                  "node 'F': field 'toggle/on': no child at 'Nope'"},
        BadLayout{"empty_key", R"({"name": "F", "text": {"key": ""}})",
                  "field 'key': expected a dictionary key"},
        BadLayout{"unknown_logic", R"({"name": "F", "logic": {"type": "NoSuchForm"}})",
                  "Unknown component type 'NoSuchForm'"}),
    [](const ::testing::TestParamInfo<BadLayout>& p) { return std::string(p.param.name); });

// One description touches most node keys at once, so a key that is parsed but not passed on to its
// component shows up here. Go is inactive in the description, and Find must still return it.
TEST(LayoutReader, BuildsTheTreeAndCopiesFromTheDescription) {
    fw::UiLayoutContext ctx;
    ctx.source = "inline";
    auto root = fw::UiLayoutReader::BuildFromText(R"({"name": "F", "tag": "F", "children": [
        {"name": "Row", "rect": {"anchor": "top-left", "pivot": [0, 1], "size": [500, 100], "pos": [10, -20],
                                 "scale": 2, "rotation": 90},
         "layout": {"direction": "horizontal"}, "children": [
           {"name": "Go", "active": false, "rect": {"size": [50, 50]}, "button": {"onClick": "Go"},
            "text": {"text": "去", "align": "upper-left", "outline": {"width": 2, "color": "#112233"}}}]}]})",
                                                  ctx);
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->Tag(), "F");
    fw::Node* row = root->Find("Row");
    fw::Node* go = root->Find("Row/Go");
    // Stops the test here if a path is not found, as the lines below dereference both pointers.
    ASSERT_TRUE(row && go);
    EXPECT_FALSE(go->ActiveSelf());
    EXPECT_NE(row->GetComponent<fw::HorizontalOrVerticalLayoutGroup>(), nullptr);
    auto& r = *row->GetComponent<fw::RectTransform>();
    // The y axis points up, so "top-left" is the anchor (0, 1) and the position -20 lies below the
    // parent's upper edge.
    EXPECT_EQ(r.AnchorMin(), (fw::Vec2{0.f, 1.f}));
    EXPECT_EQ(r.AnchoredPosition(), (fw::Vec2{10.f, -20.f}));
    EXPECT_EQ(row->LocalScale(), (fw::Vec2{2.f, 2.f}));
    EXPECT_EQ(row->LocalRotation(), 90.f);
    EXPECT_EQ(go->GetComponent<fw::Button>()->Binding().name, "Go");
    auto* text = go->GetComponent<fw::Text>();
    EXPECT_EQ(text->GetText(), "去");
    EXPECT_EQ(text->Alignment(), fw::TextAnchor::UpperLeft);
    EXPECT_EQ(text->OutlineColor(), fw::Color::FromHex("#112233"));
    // A node without "rect" fills its parent.
    EXPECT_EQ(root->GetComponent<fw::RectTransform>()->AnchorMax(), (fw::Vec2{1.f, 1.f}));
}

// A keyed text shows the dictionary's text; without a dictionary its "text", else the key; a
// text set by code later is no longer the key's. Buttons carry their key roles.
TEST(LayoutReader, KeyedTextsAndKeyRoles) {
    // Built twice, with and without a localize function, so that both runs differ in the context
    // alone.
    const char* layout = R"({"name": "F", "children": [
        {"name": "Title", "text": {"key": "F.Title", "text": "Titel"}},
        {"name": "Bare", "text": {"key": "F.Bare"}},
        {"name": "Ok", "button": {"onClick": "Ok", "submit": true, "cancel": true}},
        {"name": "Go", "button": {"onClick": "Go"}}]})";
    fw::UiLayoutContext ctx;
    // The brackets make a looked-up text differ from the bare key and from the "text" fallback, so
    // the checks can tell which of the three was used.
    ctx.localize = [](std::string_view key) { return "<" + std::string(key) + ">"; };
    auto root = fw::UiLayoutReader::BuildFromText(layout, ctx);
    fw::Text* title = root->Find("Title")->GetComponent<fw::Text>();
    EXPECT_EQ(title->GetText(), "<F.Title>");
    EXPECT_EQ(title->Key(), "F.Title");
    // Setting the text by hand must also clear the key; a key left behind would still claim that
    // the text comes from the dictionary.
    title->SetText("42");
    EXPECT_EQ(title->Key(), "");
    EXPECT_TRUE(root->Find("Ok")->GetComponent<fw::Button>()->IsSubmit());
    EXPECT_TRUE(root->Find("Ok")->GetComponent<fw::Button>()->IsCancel());
    EXPECT_FALSE(root->Find("Go")->GetComponent<fw::Button>()->IsSubmit());
    EXPECT_FALSE(root->Find("Go")->GetComponent<fw::Button>()->IsCancel());

    // A default context has no localize function: Title falls back to its "text", and Bare, which
    // has none, to the key itself.
    auto plain = fw::UiLayoutReader::BuildFromText(layout, fw::UiLayoutContext{});
    EXPECT_EQ(plain->Find("Title")->GetComponent<fw::Text>()->GetText(), "Titel");
    EXPECT_EQ(plain->Find("Bare")->GetComponent<fw::Text>()->GetText(), "F.Bare");
}

TEST(RectTransform, AnchorsPivotOffsetsAndTurnsCompose) {
    fw::Node root("Canvas");
    auto& canvas = *root.AddComponent<fw::RectTransform>();
    // With both anchors on one point the size equals the size delta, and the pivot (0, 0) puts the
    // local origin in the lower-left corner.
    canvas.SetAnchors({0.f, 0.f}, {0.f, 0.f});
    canvas.SetPivot({0.f, 0.f});
    canvas.SetSizeDelta({1080.f, 1920.f});
    fw::Node* panel = root.CreateChild("Panel");
    auto& p = *panel->AddComponent<fw::RectTransform>();
    p.SetAnchors({0.f, 0.f}, {1.f, 0.5f});  // lower half, inset 40 on every side
    p.SetSizeDelta({-80.f, -80.f});
    // The anchors span 1080 x 960 of the canvas, and the size delta of -80 is added to each side:
    // 1000 x 880. The offsets are the distances of the corners from their anchors, 40 inwards at
    // both ends.
    EXPECT_EQ(p.Size(), (fw::Vec2{1000.f, 880.f}));
    EXPECT_EQ(p.OffsetMin(), (fw::Vec2{40.f, 40.f}));
    EXPECT_EQ(p.OffsetMax(), (fw::Vec2{-40.f, -40.f}));
    // Moving the upper-right corner onto its anchor must leave the lower-left one in place, so
    // size and position change together: 1000 + 40 by 880 + 40.
    p.SetOffsetMax({0.f, 0.f});
    EXPECT_EQ(p.Size(), (fw::Vec2{1040.f, 920.f}));
    EXPECT_EQ(p.OffsetMin(), (fw::Vec2{40.f, 40.f}));

    fw::Node* icon = panel->CreateChild("Icon");
    auto& i = *icon->AddComponent<fw::RectTransform>();
    i.SetAnchors({1.f, 1.f}, {1.f, 1.f});  // top-right corner of the panel
    i.SetPivot({1.f, 1.f});
    i.SetSizeDelta({100.f, 50.f});
    // Local coordinates start at the pivot, here the icon's upper-right corner. The panel now runs
    // from (40, 40) to (1080, 960), so that corner is its upper-right end.
    const fw::Vec2 corner = i.LocalToCanvas().Apply({0.f, 0.f});
    EXPECT_NEAR(corner.x, 1080.f, 1e-3);
    EXPECT_NEAR(corner.y, 960.f, 1e-3);
    // Turned a quarter counter-clockwise about its pivot, scaled 2: it now reaches left and down
    // by 50 x 2 and left by... its lower-left corner (-100, -50) goes to (100, -200).
    icon->SetLocalRotation(90.f);
    icon->SetLocalScale(2.f);
    // A quarter turn takes (x, y) to (-y, x): (-100, -50) becomes (50, -100), and the scale
    // doubles it to (100, -200) from the pivot at (1080, 960).
    const fw::Vec2 lowerLeft = i.LocalToCanvas().Apply({-100.f, -50.f});
    EXPECT_NEAR(lowerLeft.x, 1080.f + 100.f, 1e-3);
    EXPECT_NEAR(lowerLeft.y, 960.f - 200.f, 1e-3);
    // The way back has to undo the offset, the turn and the scale together; a tolerance is used
    // because the turn brings in rounding.
    const fw::Vec2 back = i.CanvasToLocal(lowerLeft);
    EXPECT_NEAR(back.x, -100.f, 1e-3);
    EXPECT_NEAR(back.y, -50.f, 1e-3);
}

TEST(GridLayout, FillsRowsLeftToRightWithAlignmentAndFit) {
    fw::Node root("Grid");
    auto& r = *root.AddComponent<fw::RectTransform>();
    // The width of 700 decides the column count; the height of 100 is a starting value that the
    // vertical fit replaces.
    r.SetSizeDelta({700.f, 100.f});
    auto& grid = *root.AddComponent<fw::GridLayoutGroup>();
    grid.SetCellSize({200.f, 100.f});
    grid.SetSpacing({50.f, 10.f});
    grid.SetPadding({25.f, 25.f, 5.f, 5.f});
    grid.SetFit(fw::LayoutFit::Vertical);
    for (int n = 0; n < 5; ++n) {
        root.CreateChild("C" + std::to_string(n))->AddComponent<fw::RectTransform>();
    }
    // Four active children fill two rows and give a height of 220. Counting the fifth would open a
    // third row and give 330.
    root.Child(4)->SetActive(false);  // inactive children take no cell
    grid.Apply();
    EXPECT_EQ(grid.ColumnCount(4), 2);  // (700 - 50 + 50) / 250
    EXPECT_FLOAT_EQ(r.Size().y, 5.f + 100.f + 10.f + 100.f + 5.f);
    // Undoes the cell's centre pivot and the upward y axis: a 200 x 100 cell whose upper-left
    // corner is at (25, 5) has the anchored position (125, -55).
    auto topLeftOf = [&](int n) {
        auto& c = *root.Child(static_cast<std::size_t>(n))->GetComponent<fw::RectTransform>();
        const fw::Vec2 p = c.AnchoredPosition();
        return fw::Vec2{p.x - 100.f, -p.y - 50.f};  // from the grid's upper-left corner
    };
    EXPECT_EQ(topLeftOf(0), (fw::Vec2{25.f, 5.f}));
    EXPECT_EQ(topLeftOf(1), (fw::Vec2{275.f, 5.f}));
    // The third cell wraps to the second row: 5 padding + 100 cell + 10 spacing = 115.
    EXPECT_EQ(topLeftOf(2), (fw::Vec2{25.f, 115.f}));
    grid.SetChildAlignment(fw::TextAnchor::UpperCenter);
    grid.Apply();
    // Two columns take 200 + 50 + 200 = 450 of the 650 inside the padding; half of the 200 left
    // over shifts the first cell from 25 to 125.
    EXPECT_EQ(topLeftOf(0).x, 25.f + (650.f - 450.f) / 2.f);
}

using LayoutCopy = uitest::UiFixture;

TEST_F(LayoutCopy, InstantiateBuildsAFreshCopyOfATemplate) {
    const std::string form = WriteForm("T", R"({"name": "T", "children": [
        {"name": "Item", "rect": {"size": [100, 40]}, "text": {"text": "原样"}}]})");
    auto built = m_Ui->BuildLayout(form);
    fw::Node* item = built->Find("Item");
    // Changes the live node so that a copy of its present state can be told from one built anew
    // from the description.
    item->GetComponent<fw::Text>()->SetText("changed");
    auto copy = m_Ui->Instantiate(*item);
    EXPECT_EQ(copy->Name(), "Item");
    EXPECT_EQ(copy->GetComponent<fw::Text>()->GetText(), "原样");
    fw::Node plain("Plain");
    // A node made by hand has no layout description to build from, so this must throw rather than
    // return an empty copy.
    EXPECT_THROW(m_Ui->Instantiate(plain), std::invalid_argument);
}

// A column that counts how often it is laid out.
class CountingColumn : public fw::HorizontalOrVerticalLayoutGroup {
public:
    // True makes it a column; the nested row in LayoutUpdates passes false.
    CountingColumn() : HorizontalOrVerticalLayoutGroup(true) {}
    void Apply() override {
        // Counted before the base does its work, so a pass that changes nothing counts as well.
        ++applied;
        HorizontalOrVerticalLayoutGroup::Apply();
    }
    int applied = 0;
};

// A column of rows on the canvas (the column fits its height to them), the first row a row
// layout of its own that fits its width to two cells: layouts nested two deep.
class LayoutUpdates : public uitest::UiFixture {
protected:
    // The base SetUp has to run first, as it creates the UI and the "Default" group the column
    // hangs in.
    void SetUp() override {
        UiFixture::SetUp();
        m_ColumnNode = m_Ui->GetUIGroup("Default")->Root()->CreateChild("Column");
        fw::RectTransform& rect = *m_ColumnNode->AddComponent<fw::RectTransform>();
        // Anchor and pivot both sit at the upper-left corner, so fitting the height moves the
        // lower edge and leaves the top in place.
        rect.SetAnchors({0.f, 1.f}, {0.f, 1.f});
        rect.SetPivot({0.f, 1.f});
        rect.SetSizeDelta({400.f, 10.f});
        m_Column = m_ColumnNode->AddComponent<CountingColumn>();
        m_Column->SetSpacing(10.f);
        m_Column->SetFit(fw::LayoutFit::Vertical);
        for (int n = 0; n < 3; ++n) {
            fw::Node* child = m_ColumnNode->CreateChild("R" + std::to_string(n));
            child->AddComponent<fw::RectTransform>()->SetSizeDelta({100.f, 50.f});
        }
        fw::Node* row = m_ColumnNode->Child(0);
        m_Row = row->AddComponent<fw::HorizontalOrVerticalLayoutGroup>(false);
        m_Row->SetFit(fw::LayoutFit::Both);
        for (int n = 0; n < 2; ++n) {
            row->CreateChild("Cell")->AddComponent<fw::RectTransform>()->SetSizeDelta({60.f, 50.f});
        }
        // Lets the nested row and then the column settle before a test reads sizes or the counter:
        // row tops at 0, 60 and 120, height 170.
        m_App->RunFrames(3);
    }
    // The top of a row below the column's upper edge, and the column's height.
    float TopOf(int n) const {
        // The top edge lies (1 - pivot) of the height above the pivot, and the sign is flipped to
        // count downwards. A 50 high row with a centre pivot at y = -145 has its top at 120.
        auto& r = fw::RectTransform::Of(*m_ColumnNode->Child(static_cast<std::size_t>(n)));
        return -(r.AnchoredPosition().y + (1.f - r.Pivot().y) * r.Size().y);
    }
    float Height() const { return fw::RectTransform::Of(*m_ColumnNode).Size().y; }

    fw::Node* m_ColumnNode = nullptr;
    CountingColumn* m_Column = nullptr;
    fw::HorizontalOrVerticalLayoutGroup* m_Row = nullptr;
};

TEST_F(LayoutUpdates, AStillLayoutIsNotAppliedAgain) {
    EXPECT_FLOAT_EQ(Height(), 3 * 50.f + 2 * 10.f);
    EXPECT_FLOAT_EQ(fw::RectTransform::Of(*m_ColumnNode->Child(0)).Size().x, 120.f);
    // Taken after SetUp has settled the layout, so an increase means an idle frame or the explicit
    // ApplyLayouts did needless work.
    const int applied = m_Column->applied;
    m_App->RunFrames(10);
    m_Ui->ApplyLayouts();
    EXPECT_EQ(m_Column->applied, applied);
    // A closed or inactive branch is not laid out at all.
    m_ColumnNode->SetActive(false);
    // Resized while the branch is inactive: the change must not be lost, but take effect in the
    // first frame after the column is active again.
    fw::RectTransform::Of(*m_ColumnNode->Child(1)).SetSizeDelta({100.f, 80.f});
    m_App->RunFrames(3);
    EXPECT_EQ(m_Column->applied, applied);
    m_ColumnNode->SetActive(true);
    m_App->RunFrames(1);
    EXPECT_FLOAT_EQ(TopOf(2), 50.f + 10.f + 80.f + 10.f);
}

// Every input of a layout brings it back into play on the next frame, as when every layout was
// applied every frame.
struct LayoutChange {
    const char* name;
    // Changes one input of the settled column; it gets the node for changes to children and the
    // layout for its own settings.
    std::function<void(fw::Node& column, fw::HorizontalOrVerticalLayoutGroup& c)> change;
    float top2;    // the third row's top afterwards
    float height;  // the column's height afterwards
};

// gtest finds this through the parameter's type and prints the name on a failure, where it would
// otherwise dump the raw bytes of the struct.
void PrintTo(const LayoutChange& c, std::ostream* os) {
    *os << c.name;
}

// Takes WithParamInterface rather than TestWithParam, since LayoutUpdates already derives from
// ::testing::Test and a second such base would be ambiguous.
class LayoutChanges : public LayoutUpdates, public ::testing::WithParamInterface<LayoutChange> {};

TEST_P(LayoutChanges, AreFollowedOnTheNextFrame) {
    GetParam().change(*m_ColumnNode, *m_Column);
    m_App->RunFrames(2);
    // The index counts siblings after the change and includes inactive ones, so it may name
    // another node than before, as in "child_reordered".
    EXPECT_FLOAT_EQ(TopOf(2), GetParam().top2);
    EXPECT_FLOAT_EQ(Height(), GetParam().height);
    // And it settles: nothing more to do afterwards.
    const int applied = m_Column->applied;
    m_App->RunFrames(3);
    EXPECT_EQ(m_Column->applied, applied);
}

fw::RectTransform& RowOf(fw::Node& column, int n) {
    return fw::RectTransform::Of(*column.Child(static_cast<std::size_t>(n)));
}

// Expected values start from tops 0, 60, 120 and height 170. A second row of 70 gives 50 + 10 + 70
// + 10 = 140 and 190 in all; a hidden one gives up its spacing too, 60 and 110. For
// "child_moved_away" and "child_reordered" the numbers stay as they were, because the layout puts
// equal rows back in their places.
INSTANTIATE_TEST_SUITE_P(
    Inputs, LayoutChanges,
    ::testing::Values(
        LayoutChange{"child_size",
                     [](fw::Node& c, auto&) {
                         RowOf(c, 1).SetSizeDelta({100.f, 70.f});
                     },
                     140.f, 190.f},
        LayoutChange{"child_hidden", [](fw::Node& c, auto&) { c.Child(1)->SetActive(false); }, 60.f,
                     110.f},
        LayoutChange{
            "child_added",
            [](fw::Node& c, auto&) {
                c.CreateChild("R3")->AddComponent<fw::RectTransform>()->SetSizeDelta({100.f, 30.f});
            },
            120.f, 210.f},
        LayoutChange{"child_moved_away",
                     [](fw::Node& c, auto&) {
                         c.Child(2)->SetLocalPosition({5.f, 5.f, 0.f});
                     },
                     120.f, 170.f},
        LayoutChange{"child_reordered", [](fw::Node& c, auto&) { c.Child(2)->SetSiblingIndex(0); },
                     120.f, 170.f},
        LayoutChange{"spacing", [](fw::Node&, auto& l) { l.SetSpacing(0.f); }, 100.f, 150.f},
        // The nested row gets a taller cell: it grows to fit it; the column then reflows.
        LayoutChange{"nested_layout",
                     [](fw::Node& c, auto&) {
                         fw::Node* cell = c.Child(0)->CreateChild("Cell");
                         cell->AddComponent<fw::RectTransform>()->SetSizeDelta({60.f, 90.f});
                     },
                     160.f, 210.f}),
    [](const ::testing::TestParamInfo<LayoutChange>& p) { return std::string(p.param.name); });

}  // namespace
