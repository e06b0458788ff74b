/*
 * Checks text drawing with a real CJK font: glyphs reaching the frame, the cache of rendered
 * texts, outlines and measuring. Render() turns a text, font and style into a cached texture and
 * returns a pointer to its entry, while Draw() puts such a text on the frame from inside an
 * overlay callback. Tests about eviction make their own small TextRenderer, so that its limits are
 * known and the fixture's cache plays no part.
 */
#include "framework/render/TextRenderer.h"

#include <SDL_ttf.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "RenderFixture.h"
#include "framework/render/Font.h"

namespace {

using rendertest::RenderFixture;

// The glyph check lists the code points of these five characters and the width check counts on
// five of them, so a new title needs both changed.
constexpr const char* kTitle = "疯狂吃瓜中";

// Adds one 24 pt font to the render fixture and takes care that it outlives the texts made from
// it.
class TextRendererTest : public RenderFixture {
protected:
    void SetUp() override {
        RenderFixture::SetUp();
        auto file = fw::Font::FindSystemCjkFont();
        // A fatal failure here makes GoogleTest skip the test body, so the tests can use m_Font
        // without checking it. TearDown still runs, and resetting an empty pointer does no harm.
        ASSERT_TRUE(file.has_value()) << "The CJK font is missing: install the Debian package "
                                      << fw::Font::kCjkFontPackage << " (scripts/setup).";
        m_Font = fw::Font::Open(*file, 24);
    }
    void TearDown() override {
        m_Render.reset();  // its text cache first, then the font
        m_Font.reset();
        RenderFixture::TearDown();
    }
    // As a member of the derived class it would be destroyed ahead of the base members, which is
    // why TearDown sets the order by hand.
    std::unique_ptr<fw::Font> m_Font;
};

TEST_F(TextRendererTest, ChineseTitleRendersRealGlyphsOntoTheFrame) {
    // The face must carry the glyphs, not draw boxes for them.
    for (Uint32 cp : {0x75AFu, 0x72C2u, 0x5403u, 0x74DCu, 0x4E2Du}) {
        EXPECT_TRUE(TTF_GlyphIsProvided32(m_Font->Handle(), cp)) << std::hex << cp;
    }
    fw::TextStyle style;
    style.color = fw::Color{1.f, 1.f, 1.f};
    const fw::TextTexture* text = m_Render->Text().Render(*m_Font, kTitle, style);
    ASSERT_NE(text, nullptr);
    // The bound is 4 * 24 * 8 / 10 = 76 px: more than four characters at 80 percent of their
    // nominal width, which leaves room for the font's own spacing.
    EXPECT_GT(text->width, 4 * 24 * 8 / 10);  // five full-width characters of 24 pt
    EXPECT_EQ(static_cast<float>(text->width), m_Font->Measure(kTitle).x);

    // The callback holds style by reference and runs while the frame is drawn, so Frame() must
    // come before the test returns.
    m_Render->AddOverlay("title", [&](SDL_Renderer*) {
        m_Render->Text().Draw(*m_Font, kTitle, style, {50.f, 100.f}, {0.5f, 0.5f});
    });
    auto frame = Frame();
    EXPECT_FALSE(fw::ImageCheck::IsBlank(frame.get()));
    std::size_t lit = fw::ImageCheck::CountDiffering(frame.get(), rendertest::kBlack, 40);
    // Strokes cover a good part of the box but far from all of it.
    const std::size_t box = static_cast<std::size_t>(text->width * text->height);
    // For a texture of 120 x 30 px these bounds are 360 and 2880 lit pixels. Text that was hardly
    // drawn falls below the first, a solid block exceeds the second.
    EXPECT_GT(lit, box / 10);
    EXPECT_LT(lit, box * 8 / 10);
    if (const char* keep = std::getenv("FRUVIA_TEST_SHOTS")) {
        m_App->GetBackend().SaveScreenshot(std::string(keep) + "/render-text.png");
    }
}

TEST_F(TextRendererTest, CachesByTextFontAndStyleAndEvictsTheLeastRecentlyUsed) {
    fw::TextRenderer cache(Renderer(), 2);
    fw::TextStyle white;
    fw::TextStyle red;
    red.color = fw::Color{1.f, 0.f, 0.f};
    const fw::TextTexture* a = cache.Render(*m_Font, "得分", white);
    EXPECT_EQ(cache.Render(*m_Font, "得分", white), a);
    EXPECT_EQ(cache.CachedCount(), 1u);
    const fw::TextTexture* b = cache.Render(*m_Font, "得分", red);
    EXPECT_NE(b->texture, a->texture);
    EXPECT_EQ(cache.CachedCount(), 2u);
    // Kept to show at the end that the same texture survived, not an equal one rendered anew.
    SDL_Texture* aTexture = a->texture;
    cache.Render(*m_Font, "得分", white);  // touch: red is now the oldest
    cache.Render(*m_Font, "123", white);   // evicts red
    EXPECT_EQ(cache.CachedCount(), 2u);
    EXPECT_EQ(cache.Render(*m_Font, "得分", white)->texture, aTexture);
    EXPECT_EQ(cache.Render(*m_Font, "", white), nullptr);

    auto bigger = fw::Font::Open(m_Font->File(), 48);
    // The hit two checks above made "123" the oldest entry, so this new one evicts that and a can
    // still be read.
    EXPECT_GT(cache.Render(*bigger, "得分", white)->height, a->height);
}

// Texts that change all the time (a score) are held within a pixel budget as well as a count:
// the oldest go first, and the newest stays even when it alone is over the budget.
TEST_F(TextRendererTest, PixelBudgetEvictsTheOldestButKeepsTheNewest) {
    // A separate renderer measures one score, so the cache under test starts empty.
    fw::TextRenderer probe(Renderer());
    const fw::TextTexture* one = probe.Render(*m_Font, "1000");
    const std::size_t each = static_cast<std::size_t>(one->width * one->height);
    // The budget holds two and a half scores: two fit, a third does not. The half absorbs small
    // differences in width, and the count limit of 256 is never reached here.
    fw::TextRenderer cache(Renderer(), 256, 2 * each + each / 2);
    for (const char* score : {"1000", "1001", "1002", "1003"}) {
        cache.Render(*m_Font, score);
        EXPECT_LE(cache.CachedPixels(), 2 * each + each / 2) << score;
    }
    // After "1002" pushed out "1000" and "1003" pushed out "1001", the last two remain.
    EXPECT_EQ(cache.CachedCount(), 2u);
    const fw::TextTexture* newest = cache.Render(*m_Font, "1003");
    EXPECT_EQ(cache.CachedCount(), 2u) << "a hit evicts nothing";
    ASSERT_NE(newest, nullptr);

    auto huge = fw::Font::Open(m_Font->File(), 96);
    EXPECT_NE(cache.Render(*huge, kTitle), nullptr);
    // Both scores had to go, and still the budget is exceeded by the one entry left.
    EXPECT_EQ(cache.CachedCount(), 1u);
    EXPECT_GT(cache.CachedPixels(), 2 * each + each / 2);
}

TEST_F(TextRendererTest, OutlineWidensTheTextAndDrawsInItsOwnColour) {
    fw::TextStyle plain;
    fw::TextStyle outlined;
    outlined.outlinePx = 3;
    outlined.outlineColor = fw::Color{0.f, 0.f, 1.f};
    auto* p = m_Render->Text().Render(*m_Font, "合成", plain);
    // The sizes are copied because p points into the cache, which the next Render() may change.
    int pw = p->width, ph = p->height;
    auto* o = m_Render->Text().Render(*m_Font, "合成", outlined);
    // An outline of 3 px is added on both sides, so width and height grow by 6.
    EXPECT_EQ(o->width, pw + 6);
    EXPECT_EQ(o->height, ph + 6);
    EXPECT_EQ(m_Font->Measure("合成", 3),
              (fw::Vec2{static_cast<float>(pw + 6), static_cast<float>(ph + 6)}));

    m_Render->AddOverlay("t", [&](SDL_Renderer*) {
        m_Render->Text().Draw(*m_Font, "合成", outlined, {10.f, 10.f});
    });
    auto frame = Frame();
    std::size_t blue = 0, white = 0;
    for (int y = 10; y < 10 + ph + 6; ++y) {
        for (int x = 10; x < 10 + pw + 6; ++x) {
            // The optional is read unchecked, so the whole text box must lie inside the frame.
            SDL_Color c = *fw::ImageCheck::PixelAt(frame.get(), x, y);
            // Each condition adds 0 or 1. Blends of fill and outline at the glyph edges mostly
            // meet neither, so the two counts stay apart.
            blue += c.b > 200 && c.r < 60;
            white += c.r > 200 && c.g > 200 && c.b > 200;
        }
    }
    EXPECT_GT(blue, 20u);
    EXPECT_GT(white, 20u);
}

TEST_F(TextRendererTest, MeasureCountsLinesAndAMissingFontNamesThePackage) {
    fw::Vec2 one = m_Font->Measure("瓜");
    fw::Vec2 two = m_Font->Measure("瓜\n西瓜");
    // The width is that of the longest line, here the second, and each further line adds one line
    // height.
    EXPECT_GT(two.x, one.x);
    EXPECT_FLOAT_EQ(two.y, one.y + static_cast<float>(m_Font->LineHeight()));
    EXPECT_EQ(m_Font->Measure(""), (fw::Vec2{0.f, 0.f}));
    try {
        fw::Font::Open(m_Dir.Path() / "Fonts/MainFont.ttf", 24);
        // FAIL() returns from the test instead of throwing, so the catch below cannot swallow it.
        FAIL() << "expected an error";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("MainFont.ttf"), std::string::npos);
        EXPECT_NE(std::string(e.what()).find("fonts-wqy-microhei"), std::string::npos);
    }
}

}  // namespace
