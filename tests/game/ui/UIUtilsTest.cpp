/*
 * Covers picture loading and greying through UIUtils, the sprite helper, the alpha button, the
 * camera size for different screens and the scroll list. Loads finish in later frames, so these
 * tests look at the waiting state first, run two frames and then look at the result. The loaded
 * sprites and the grey material are kept in static state, and the base fixture calls UIUtils::Init
 * around each test so that none sees another's pictures. The scroll list tests open a layout and
 * follow which entries exist and which indices were rendered.
 */
#include "game/ui/UIUtils.h"

#include <gtest/gtest.h>

#include "GameUiFixture.h"
#include "framework/ui/Image.h"
#include "framework/ui/RectTransform.h"
#include "framework/ui/ScrollView.h"
#include "framework/ui/UiMaterial.h"
#include "game/ui/AspectRatioAdapter.h"
#include "game/ui/ScrollList.h"
#include "game/ui/SpriteHelper.h"

namespace {

using tavrik::UIUtils;

// The images hang on a free-standing node tree, so these tests need no open form unless they touch
// the screen.
class UiUtilsTest : public gameuitest::GameUiFixture {
protected:
    // The parent owns the new node, so the pointer is good as long as the parent lives.
    fw::Image* MakeImage(fw::Node& parent, const std::string& name) {
        return parent.CreateChild(name)->AddComponent<fw::Image>();
    }
    fw::Node m_Root{"Root"};
};

TEST_F(UiUtilsTest, TwoRequestsBeforeTheFirstLoadShareTheFirstSprite) {
    fw::Image* a = MakeImage(m_Root, "A");
    fw::Image* b = MakeImage(m_Root, "B");
    UIUtils::ReplaceUIImage(a, "icon_star");
    UIUtils::ReplaceUIImage(b, "icon_star");
    EXPECT_FALSE(a->Enabled());  // hidden while loading
    EXPECT_FALSE(b->Enabled());
    // The second request comes before the first picture is in the cache, so it starts a load of
    // its own. The cache still ends with one entry, and both images show that same sprite.
    EXPECT_EQ(m_Resources->PendingLoads(), 2u);  // both load
    m_App->RunFrames(2);
    EXPECT_TRUE(a->Enabled());
    EXPECT_TRUE(b->Enabled());
    ASSERT_NE(a->GetSprite(), nullptr);
    EXPECT_EQ(a->GetSprite(), b->GetSprite());
    EXPECT_EQ(UIUtils::SpriteDict().size(), 1u);
    EXPECT_EQ(a->Rect().Size(), (fw::Vec2{128.f, 128.f}));  // native size
    // Cached now: the next request is immediate.
    fw::Image* c = MakeImage(m_Root, "C");
    UIUtils::ReplaceUIImage(c, "icon_star", false);
    EXPECT_EQ(c->GetSprite(), a->GetSprite());
    // The sprite is set inside the call, with no frame run and no load waiting.
    EXPECT_EQ(m_Resources->PendingLoads(), 0u);
}

TEST_F(UiUtilsTest, PixelsPerUnitScaleTheNativeSizeAndFailuresLeaveTheImageHidden) {
    auto sprite = std::make_shared<fw::UiSprite>();
    sprite->name = "double";
    sprite->rect = {0, 0, 64, 32};
    sprite->textureSize = {64.f, 32.f};
    sprite->pixelsPerUnit = 200.f;
    // Placed straight in the cache, so ReplaceUIImage finds it and the size can be checked without
    // a load.
    UIUtils::SpriteDict()["double"] = sprite;
    fw::Image* img = MakeImage(m_Root, "I");
    UIUtils::ReplaceUIImage(img, "double", true);
    // At 200 pixels per unit the 64 x 32 picture becomes 128 x 64, so the density counts as a
    // factor of 2.
    EXPECT_EQ(img->Rect().Size(), (fw::Vec2{128.f, 64.f}));

    fw::Image* missing = MakeImage(m_Root, "M");
    UIUtils::ReplaceUIImage(missing, "no_such_picture");
    m_App->RunFrames(2);
    EXPECT_FALSE(missing->Enabled());
    // The text stops at the opening quote because the rest comes from the loader.
    EXPECT_EQ(
        m_Log->Count("Can not load Image 'no_such_picture' from "
                     "'Assets/GameMain/GMResources/UI/Sprites/no_such_picture.png' with error "
                     "message '"),
        1);
    // The image went away before its picture arrived: nothing touches it (the picture is
    // cached all the same).
    {
        fw::Node temp("Temp");
        UIUtils::ReplaceUIImage(temp.AddComponent<fw::Image>(), "icon_coin");
    }
    m_App->RunFrames(2);
    EXPECT_EQ(UIUtils::SpriteDict().count("icon_coin"), 1u);
}

TEST_F(UiUtilsTest, GreyIsOneSharedMaterialAndUngreyRemovesEveryMaterial) {
    // Has to be written before the first SetGray, which loads the material from this path.
    m_Assets.Write("Assets/GameMain/GMResources/Materials/GrayImage.mat",
                   R"({"name": "GrayImage", "effect": "greyscale"})");
    fw::Image* a = MakeImage(m_Root, "A");
    fw::Image* hidden = MakeImage(m_Root, "Hidden");
    // Greying also has to reach images on inactive nodes, which would otherwise show up in colour
    // once they are activated.
    hidden->GetNode()->SetActive(false);
    fw::Image* other = MakeImage(m_Root, "Other");
    // An image with a material of its own is greyed like the others, and that material does not
    // come back: after SetGray with false it has none.
    other->SetMaterial(
        std::make_shared<fw::UiMaterial>(fw::UiMaterial{"Shiny", fw::UiMaterialEffect::None}));
    UIUtils::SetGray(&m_Root, true);
    UIUtils::SetGray(&m_Root, true);  // before the first load arrives: loads again
    m_App->RunFrames(2);
    ASSERT_NE(UIUtils::GrayMaterial(), nullptr);
    for (fw::Image* img : {a, hidden, other}) {
        // Compares pointers, so this shows one shared material and not equal copies.
        EXPECT_EQ(img->Material(), UIUtils::GrayMaterial()) << img->GetNode()->Name();
    }
    UIUtils::SetGray(&m_Root, true);  // already grey: nothing to load
    EXPECT_EQ(m_Resources->PendingLoads(), 0u);
    UIUtils::SetGray(&m_Root, false);
    for (fw::Image* img : {a, hidden, other}) {
        EXPECT_EQ(img->Material(), nullptr);
    }
}

TEST_F(UiUtilsTest, AMissingGreyMaterialIsAnError) {
    fw::Image* a = MakeImage(m_Root, "A");
    // No material file was written in this test. The load fails, the image keeps what it had, here
    // nothing, and one message is logged.
    UIUtils::SetGray(a, true);
    m_App->RunFrames(2);
    EXPECT_EQ(a->Material(), nullptr);
    EXPECT_EQ(m_Log->Count("Can not load material 'GrayImage' from "
                           "'Assets/GameMain/GMResources/Materials/GrayImage.mat'"),
              1);
}

TEST_F(UiUtilsTest, SpriteHelperFindsSpritesByNameAndPosition) {
    // The sprites are there as soon as the constructor returns, in the order of the names. An
    // unknown name gives null.
    tavrik::SpriteHelper helper({"num_1", "num_2", "num_3"});
    ASSERT_EQ(helper.Sprites().size(), 3u);
    EXPECT_EQ(helper.Sprites()[2]->name, "num_3");
    EXPECT_EQ(helper.GetSprite("num_2"), helper.Sprites()[1]);
    EXPECT_EQ(helper.GetSprite("num_9"), nullptr);
}

TEST_F(UiUtilsTest, AnAlphaButtonTakesTouchesOnlyOnItsVisiblePart) {
    WriteForm("Round", R"({"name": "Round", "children": [
        {"name": "Btn", "rect": {"anchor": "center", "size": [400, 400]},
         "image": {"sprite": "btn_round"}, "button": {},
         "components": [{"type": "UIAlphaButton"}]}]})");
    // Opened by its asset path, since this form has no id of its own to go through UIExtension.
    m_Ui->OpenUIForm(std::string(gameuitest::kForms) + "Round.json", "Default");
    m_Driver->WaitFrames(1);
    const fw::UiRect r = m_Ui->ScreenBoundsOf(m_Driver->Require("Round/Btn"));
    EXPECT_TRUE(m_Ui->IsPointerOverUi(r.Center()));
    // The point lies 6 pixels inside the button's rectangle, so only the picture's transparency
    // can turn the touch away.
    EXPECT_FALSE(m_Ui->IsPointerOverUi(r.min + fw::Vec2{6.f, 6.f}));  // the round edge's corner
    auto* image = m_Driver->Require("Round/Btn").GetComponent<fw::Image>();
    EXPECT_FLOAT_EQ(image->AlphaHitTestMinimumThreshold(), 0.5f);
}

// The size is half the visible height, 960 for the 1920 design. A screen of 1080 x 1600 is less
// tall than the design and keeps 960. One of 1080 x 2400 is 2400 / 1920 = 1.25 times as tall for
// its width, so it gets 960 x 1.25 = 1200.
TEST(AspectRatio, TallerScreensSeeMoreNeverLess) {
    tavrik::AspectRatioAdapter a;
    a.OnAttach();
    EXPECT_FLOAT_EQ(a.PrefAspectRatio(), 1920.f / 1080.f);
    EXPECT_FLOAT_EQ(a.OrthographicSizeFor({1080.f, 1920.f}), 960.f);
    EXPECT_FLOAT_EQ(a.OrthographicSizeFor({1080.f, 1600.f}), 960.f);
    EXPECT_FLOAT_EQ(a.OrthographicSizeFor({1080.f, 2400.f}), 1200.f);
}

class ScrollListTest : public gameuitest::GameUiFixture {
protected:
    void SetUp() override {
        GameUiFixture::SetUp();
        // A 600 x 430 view (4.3 lines of 100) over a 2-per-line list of a 280 x 100 template.
        WriteForm("List", R"({"name": "List", "children": [
            {"name": "Scroll", "rect": {"anchor": "center", "size": [600, 430]},
             "scrollView": {"content": "Viewport/Content", "viewport": "Viewport", "inertia": false},
             "components": [{"type": "ScrollList", "maxPerLine": 2, "item": "Template"}],
             "children": [
               {"name": "Viewport", "mask": true, "children": [{"name": "Content"}]},
               {"name": "Template", "active": false, "rect": {"size": [280, 100]},
                "image": {"color": "#ffcc00"}}]}]})");
        m_Ui->OpenUIForm(std::string(gameuitest::kForms) + "List.json", "Default");
        m_Driver->WaitFrames(1);
        fw::Node& scroll = m_Driver->Require("List/Scroll");
        m_List = scroll.GetComponent<tavrik::ScrollList>();
        // Set before Start and SetChildCount, so the first entries are recorded too. The check
        // inside shows that an entry already carries its index as its name when it is rendered.
        m_List->onItemRender = [this](int index, fw::Node* entry) {
            m_Rendered.push_back(index);
            EXPECT_EQ(entry->Name(), std::to_string(index));
        };
        m_List->Start();
        // The tests begin with 100 children in 50 lines, scrolled to the top.
        m_List->SetChildCount(100);
    }
    tavrik::ScrollList* m_List = nullptr;
    std::vector<int> m_Rendered;
};

TEST_F(ScrollListTest, KeepsOneViewOfEntriesWhereverItScrolls) {
    EXPECT_EQ(m_List->TotalCount(), 6);  // ceil(4.3) + 1 lines
    // Six lines of two. The extra line covers the moment when one line is partly scrolled out at
    // the top and another comes in below.
    EXPECT_EQ(m_List->EntryCount(), 12u);
    EXPECT_FLOAT_EQ(m_List->ContentSize().y, 50.f * 100.f);
    ASSERT_NE(m_List->EntryFor(11), nullptr);
    EXPECT_EQ(m_List->EntryFor(12), nullptr);
    // Spacing widens to share the free width: (600 - 2 x 280) / 3.
    EXPECT_NEAR(m_List->columuSpace, 40.f / 3.f, 1e-3);
    const fw::Vec2 second = fw::RectTransform::Of(*m_List->EntryFor(1)).AnchoredPosition();
    // One width and one gap, 280 + 13.33 = 293.33: nothing is added in front of the first entry.
    EXPECT_NEAR(second.x, 280.f + 40.f / 3.f, 1e-3);

    m_Rendered.clear();
    m_List->SetCutContentPosition(2050.f);  // line 20 at the top
    auto* view = m_Driver->Require("List/Scroll").GetComponent<fw::ScrollView>();
    // Sends the scroll event by hand, so the list updates now and not in a later frame.
    view->onValueChanged.Emit(view->NormalizedPosition());
    EXPECT_EQ(m_List->EntryCount(), 12u);
    ASSERT_NE(m_List->EntryFor(40), nullptr);
    ASSERT_NE(m_List->EntryFor(51), nullptr);
    EXPECT_EQ(m_List->EntryFor(39), nullptr);
    // Indices 0 to 11 and 40 to 51 have none in common, so each entry gets a new index and is
    // rendered again, while the number of entries stays at twelve.
    EXPECT_EQ(m_Rendered.size(), 12u);  // all twelve moved to new indices
    EXPECT_EQ(fw::RectTransform::Of(*m_List->EntryFor(40)).AnchoredPosition().y, -2000.f);

    // At the end of the list the last index must have an entry, and the count must not grow beyond
    // twelve.
    m_List->BackBottom();
    EXPECT_NE(m_List->EntryFor(99), nullptr);
    EXPECT_EQ(m_List->EntryCount(), 12u);
    m_List->BackTop();
    EXPECT_NE(m_List->EntryFor(0), nullptr);
    EXPECT_FLOAT_EQ(m_List->GetCutContentPosition(), 0.f);
}

TEST_F(ScrollListTest, CountChangesRenderAgainAndBadIndicesAreIgnored) {
    // Drops the indices recorded during SetUp, so that the empty check below is about these calls
    // only.
    m_Rendered.clear();
    m_List->RemoveChild(-1);
    // Valid indices are 0 to 99, so 100 is the first one past the end. Like -1 and a negative
    // count to add, it changes nothing and renders nothing.
    m_List->RemoveChild(100);
    m_List->AddChild(-3);
    EXPECT_EQ(m_List->ChildCount(), 100);
    EXPECT_TRUE(m_Rendered.empty());
    // Shrinking to 3 renders the remaining entries once, in order. Three children need two lines
    // of two, so the content is 200 high.
    m_List->SetChildCount(3);
    EXPECT_EQ(m_Rendered, (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(m_List->EntryFor(3), nullptr);
    EXPECT_FLOAT_EQ(m_List->ContentSize().y, 200.f);
    m_Rendered.clear();
    // Renders the visible entries again although the count has not changed, as is needed when only
    // their data is new.
    m_List->RefreshViewItem();
    EXPECT_EQ(m_Rendered.size(), 3u);
}

}  // namespace
