/*
 * Composes one picture for checking the sprites by eye: four phone-screen mock-ups at the top,
 * then titled grids of sprites on checkerboards. ContactSheet::Write first sorts the manifest's
 * names into sections and adds up the sheet's height, then draws with the same row arithmetic, so
 * the two passes must stay in step. Mock-ups and grids share one Library, which loads a picture on
 * first use and keeps it. A sprite without a file is left out of a mock-up, but in a grid it ends
 * the run with an exception.
 */
#include "ContactSheet.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "TextSprite.h"

namespace assetgen {

namespace {

namespace fs = std::filesystem;

constexpr int kSheetWidth = 1900;  // pixels
constexpr int kMockW = 450;        // pixels: one phone screen of the mock-ups (9:16)
constexpr int kMockH = 800;

// Coordinates outside the source repeat its nearest edge pixel, and a negative size gives an empty
// image. The source needs at least one pixel, since the clamps run up to its size minus one.
Image Crop(const Image& src, int x, int y, int w, int h) {
    Image out(std::max(0, w), std::max(0, h));
    for (int yy = 0; yy < out.Height(); ++yy) {
        for (int xx = 0; xx < out.Width(); ++xx) {
            int sx = std::clamp(x + xx, 0, src.Width() - 1);
            int sy = std::clamp(y + yy, 0, src.Height() - 1);
            std::copy(src.At(sx, sy), src.At(sx, sy) + 4, out.At(xx, yy));
        }
    }
    return out;
}

void DrawScaled(Image& canvas, const Image& img, double x, double y, double w, double h) {
    // Very thin pieces stay visible: a width of 0.3 rounds to 0 and is raised to 1.
    int iw = std::max(1, static_cast<int>(std::lround(w)));
    int ih = std::max(1, static_cast<int>(std::lround(h)));
    canvas.Blend(img.Resized(iw, ih), static_cast<int>(std::lround(x)),
                 static_cast<int>(std::lround(y)));
}

// Scales img to fit inside the box, keeping its proportions, centred.
void DrawFit(Image& canvas, const Image& img, double x, double y, double w, double h) {
    // The tighter direction sets the scale: a 200 x 100 picture in a 142 x 142 box gets k = 0.71,
    // becomes 142 x 71 and moves down by 35.5. Small pictures are enlarged by the same rule.
    double k = std::min(w / img.Width(), h / img.Height());
    double dw = img.Width() * k, dh = img.Height() * k;
    DrawScaled(canvas, img, x + (w - dw) / 2, y + (h - dh) / 2, dw, dh);
}

// Blends a filled block instead of writing pixels, so a partial alpha tints what is already there.
void FillRect(Image& canvas, int x, int y, int w, int h, std::uint8_t r, std::uint8_t g,
              std::uint8_t b, std::uint8_t a) {
    Image block(w, h);
    block.Fill(r, g, b, a);
    canvas.Blend(block, x, y);
}

void Checker(Image& canvas, int x, int y, int w, int h) {
    for (int yy = 0; yy < h; ++yy) {
        for (int xx = 0; xx < w; ++xx) {
            int cx = x + xx, cy = y + yy;
            // Pixels are written directly here, so those beyond the canvas have to be skipped by
            // hand.
            if (cx < 0 || cy < 0 || cx >= canvas.Width() || cy >= canvas.Height()) {
                continue;
            }
            // Squares are 10 pixels wide and counted from the area's own corner, so each area
            // starts with a light one wherever it lies.
            std::uint8_t v = ((xx / 10 + yy / 10) % 2) ? 214 : 236;
            std::uint8_t* p = canvas.At(cx, cy);
            p[0] = p[1] = p[2] = v;
            p[3] = 255;
        }
    }
}

// Loads sprites of the runtime tree by their manifest name and draws them, 9-sliced when
// the manifest gives insets.
class Library {
public:
    Library(const SpriteManifest& manifest, fs::path base) : m_Base(std::move(base)) {
        for (const SpriteEntry& e : manifest.Entries()) {
            // When the manifest lists a name twice, the later slice wins.
            m_Slices[e.out] = e.slice;
        }
    }

    // Returns null when there is no such file; that result is not cached, so the next call looks
    // again. A returned pointer stays valid while the Library lives, because map elements do not
    // move when others are added.
    const Image* Get(const std::string& out) {
        auto it = m_Cache.find(out);
        if (it != m_Cache.end()) {
            return &it->second;
        }
        std::error_code ec;
        fs::path file = m_Base / out;
        if (!fs::is_regular_file(file, ec)) {
            return nullptr;
        }
        return &m_Cache.emplace(out, Image::LoadPng(file)).first->second;
    }

    // Takes the top left corner and stretches to exactly w by h, whatever the sprite's
    // proportions.
    void Draw(Image& canvas, const std::string& out, double x, double y, double w, double h) {
        if (const Image* img = Get(out)) {
            DrawScaled(canvas, *img, x, y, w, h);
        }
    }
    // Centre-anchored, size given as width; height follows the sprite's proportions.
    void DrawAt(Image& canvas, const std::string& out, double cx, double cy, double w) {
        if (const Image* img = Get(out)) {
            double h = w * img->Height() / img->Width();
            DrawScaled(canvas, *img, cx - w / 2, cy - h / 2, w, h);
        }
    }
    // Nine-slice: corners keep their size (times scale), edges and centre stretch.
    void DrawNine(Image& canvas, const std::string& out, double x, double y, double w, double h,
                  double scale = 0.5) {
        const Image* img = Get(out);
        if (!img) {
            return;
        }
        // A name the manifest does not hold gets an empty slice here, and is then stretched whole
        // like a sprite without insets.
        auto slice = m_Slices[out];
        if (!slice) {
            DrawScaled(canvas, *img, x, y, w, h);
            return;
        }
        // Insets are used in the order left, top, right, bottom. For a 100 pixel wide sprite with
        // 30 at the left and right, the source cuts are 0, 30, 70, 100; drawn 240 wide at x = 0
        // and scale 0.5, the target cuts are 0, 15, 225, 240, so the middle 40 pixels stretch to
        // 210.
        const int sx[4] = {0, (*slice)[0], img->Width() - (*slice)[2], img->Width()};
        const int sy[4] = {0, (*slice)[1], img->Height() - (*slice)[3], img->Height()};
        const double dx[4] = {x, x + (*slice)[0] * scale, x + w - (*slice)[2] * scale, x + w};
        const double dy[4] = {y, y + (*slice)[1] * scale, y + h - (*slice)[3] * scale, y + h};
        for (int r = 0; r < 3; ++r) {
            for (int c = 0; c < 3; ++c) {
                int pw = sx[c + 1] - sx[c], ph = sy[r + 1] - sy[r];
                double qw = dx[c + 1] - dx[c], qh = dy[r + 1] - dy[r];
                // Drops pieces with nothing to show: insets that meet in the source, or a target
                // too small for both scaled corners, where the middle size becomes negative.
                if (pw <= 0 || ph <= 0 || qw < 0.5 || qh < 0.5) {
                    continue;
                }
                // Snap to whole pixels so neighbouring pieces meet without seams.
                int x0 = static_cast<int>(std::lround(dx[c])),
                    x1 = static_cast<int>(std::lround(dx[c + 1]));
                int y0 = static_cast<int>(std::lround(dy[r])),
                    y1 = static_cast<int>(std::lround(dy[r + 1]));
                // A piece can still round to zero width or height, which leaves nothing to resize
                // to.
                if (x1 > x0 && y1 > y0) {
                    canvas.Blend(Crop(*img, sx[c], sy[r], pw, ph).Resized(x1 - x0, y1 - y0), x0,
                                 y0);
                }
            }
        }
    }

private:
    // Folder that the sprite names are relative to.
    fs::path m_Base;
    std::map<std::string, Image> m_Cache;
    std::map<std::string, std::optional<std::array<int, 4>>> m_Slices;
};

std::string Fruit(int id) {
    return "Entities/Sprite/fruit_" + std::to_string(id) + ".png";
}
std::string Ui(const std::string& name) {
    return "UI/Sprites/" + name + ".png";
}
std::string Board(const std::string& name) {
    return "Entities/Sprite/" + name + ".png";
}

// Diameters of the watermelon mode's kinds in board units, as the fruit table is expected to
// size them; only used to make the board mock-up look like a real game.
double Diameter(int id) {
    // Index 0 is a filler so that ids index directly; ids outside 1 to 11 are clamped to the
    // nearest end.
    static const double d[12] = {0, 0.9, 1.15, 1.45, 1.75, 2.05, 2.4, 2.75, 3.2, 3.7, 4.3, 5.0};
    return d[std::clamp(id, 1, 11)];
}

void DrawNumber(Library& lib, Image& canvas, const std::string& digits, double cx, double cy,
                double h) {
    // w is the step from digit to digit, 78% of the sprite's width at a 112:144 shape, so
    // neighbours overlap. At h = 40 the sprite is about 31.1 wide and the step 24.3, which makes
    // four digits about 97 pixels long, centred on cx.
    const double w = h * 112.0 / 144.0 * 0.78;
    double x = cx - w * digits.size() / 2;
    for (char c : digits) {
        // Dividing by 0.78 restores the full sprite width; the shift to the left spreads the
        // overlap over both sides of the step.
        lib.Draw(canvas, Ui(std::string("num_") + c), x - w * 0.11, cy - h / 2, w / 0.78, h);
        x += w;
    }
}

void BoardMock(Library& lib, Image& c, int ox, int oy) {
    lib.Draw(c, Board("board_background"), ox, oy, kMockW, kMockH);
    const double s = 38.0;  // pixels per board unit
    // The box is 10 units wide and 16 high: 380 pixels leave 35 at either side of the 450 wide
    // screen, and the top edge lies at 748 - 608 = 140.
    const double left = ox + (kMockW - 10 * s) / 2, floor = oy + 748, top = floor - 16 * s;
    const double k = s / 64.0;  // container.png holds 64 pixels per unit
    // The picture is 11 by 16.5 units, so it starts half a unit (19 pixels) left of the play area
    // for its wall to lie outside.
    lib.Draw(c, Board("container"), left - 32 * k, top, 704 * k, 1056 * k);
    lib.Draw(c, Board("warning_zone"), left, top, 10 * s, 2.2 * s);
    lib.Draw(c, Board("final_warning_line"), left, top + 0.8 * s - 3, 10 * s, 10 * s * 24 / 1280);
    lib.Draw(c, Board("redline"), left, top + 2.2 * s - 5, 10 * s, 10 * s * 32 / 1280);

    struct Placed {
        int id;
        double x, y, r;
    };
    std::vector<Placed> pile;
    // Each pair is a fruit id and its x position in tenths of a unit. The merge effect below picks
    // an entry by index, so inserting or reordering entries can move it to another fruit.
    const int order[][2] = {{9, 20}, {8, 80}, {10, 52}, {7, 30}, {6, 70}, {5, 12}, {6, 44},
                            {4, 88}, {3, 62}, {3, 24},  {2, 40}, {2, 76}, {1, 55}, {1, 8},
                            {5, 92}, {4, 35}, {7, 64},  {3, 15}, {2, 86}};
    for (const auto& o : order) {
        // The clamp keeps the whole circle between the walls: {5, 92} has radius 1.025, so 9.2
        // becomes 8.975. Starting heights rise by one unit per fruit, which keeps the list's order
        // in the fall.
        const double r = Diameter(o[0]) / 2;
        pile.push_back({o[0], std::clamp(o[1] / 10.0, r, 10 - r), 20.0 + pile.size(), r});
    }
    // Let the pile settle: fall a little, push overlapping circles apart, keep them in the box.
    for (int step = 0; step < 3000; ++step) {
        for (Placed& p : pile) {
            p.y -= 0.01;
        }
        for (size_t i = 0; i < pile.size(); ++i) {
            for (size_t j = i + 1; j < pile.size(); ++j) {
                Placed &a = pile[i], &b = pile[j];
                const double dx = b.x - a.x, dy = b.y - a.y, d = std::hypot(dx, dy);
                const double overlap = a.r + b.r - d;
                // Circles with the same centre have no direction to be pushed in, and dividing by
                // d would fail, so they are left alone.
                if (overlap > 0 && d > 1e-9) {
                    // Each circle moves by the other's share of the squared radii, so big fruits
                    // yield less: with radii 1 and 2 the small one takes 4/5 of the overlap and
                    // the big one 1/5.
                    const double ka = b.r * b.r / (a.r * a.r + b.r * b.r), kb = 1 - ka;
                    a.x -= dx / d * overlap * ka;
                    a.y -= dy / d * overlap * ka;
                    b.x += dx / d * overlap * kb;
                    b.y += dy / d * overlap * kb;
                }
            }
        }
        // Walls and floor come last in a step, so no push between fruits can leave one outside the
        // box.
        for (Placed& p : pile) {
            p.x = std::clamp(p.x, p.r, 10 - p.r);
            p.y = std::max(p.y, p.r);
        }
    }
    for (const Placed& p : pile) {
        double d = 2 * p.r * s;
        // Board y grows upwards from the floor and pixels grow downwards, hence the subtraction; d
        // / 2 turns the centre into the top left corner.
        lib.Draw(c, Fruit(p.id), left + p.x * s - d / 2, floor - p.y * s - d / 2, d, d);
    }
    // A merge in progress on top of the pile, and the fruit waiting to drop with its guide.
    const Placed& m = pile[16];
    // Entry 16 of the list is {7, 64}, which is why the juice of kind 7 is used; keep the two in
    // agreement.
    lib.DrawAt(c, Board("juice_7"), left + m.x * s, floor - m.y * s, 3.6 * s);
    lib.DrawAt(c, Board("effect_ring"), left + m.x * s, floor - m.y * s, 3.2 * s);
    lib.DrawAt(c, Board("effect_sparkle"), left + m.x * s + 30, floor - m.y * s - 30, 28);
    lib.DrawAt(c, Board("effect_sparkle"), left + m.x * s - 34, floor - m.y * s - 10, 18);
    const double bx = left + 6.2 * s, by = top + 1.0 * s;
    // The full height at a 32:512 shape would be 192 pixels; 0.9 of it gives 172.8. The guide is
    // drawn before the fruit so that the fruit covers its upper end.
    lib.Draw(c, Board("drop_guide"), bx - 6, by, 12, 12 * 512 / 32.0 * 0.9);
    lib.DrawAt(c, Fruit(4), bx, by, Diameter(4) * s);
    lib.DrawAt(c, Board("birth_marker"), bx, top - 0.35 * s, 22);

    // Score and props across the top.
    lib.DrawNine(c, Ui("scoreboard_bg"), ox + 14, oy + 16, 170, 70);
    // 99 is the middle of the score board: 14 + 170 / 2.
    DrawNumber(lib, c, "1280", ox + 99, oy + 52, 40);
    const char* props[3] = {"icon_hammer", "icon_ladder", "icon_shake"};
    for (int i = 0; i < 3; ++i) {
        // The centres come out at 262, 326 and 390 from the left edge.
        double cx = ox + 262 + i * 64, cy = oy + 50;
        lib.DrawAt(c, Ui("btn_round"), cx, cy, 58);
        lib.DrawAt(c, Ui(props[i]), cx, cy - 2, 40);
    }
    // These badges repeat the button centres 262, 326 and 390 as plain numbers, so a change to the
    // loop's spacing has to be made here too.
    lib.DrawAt(c, Ui("icon_video"), ox + 262 + 20, oy + 72, 26);
    lib.DrawAt(c, Ui("icon_reddot"), ox + 326 + 20, oy + 28, 16);
    lib.DrawAt(c, Ui("icon_new"), ox + 390 + 20, oy + 28, 26);
    lib.DrawAt(c, Ui("icon_pointer"), ox + 326 + 14, oy + 96, 40);
}

// Later calls paint over earlier ones, so plates come before their icons. Positions are offsets
// from the mock-up's top left corner.
void HomeMock(Library& lib, Image& c, int ox, int oy) {
    lib.Draw(c, Ui("bg_home"), ox, oy, kMockW, kMockH);
    lib.DrawAt(c, Ui("btn_round"), ox + 44, oy + 44, 56);
    lib.DrawAt(c, Ui("icon_settings"), ox + 44, oy + 42, 36);
    lib.DrawAt(c, Ui("btn_round"), ox + kMockW - 44, oy + 44, 56);
    lib.DrawAt(c, Ui("icon_share"), ox + kMockW - 44, oy + 42, 36);
    lib.DrawAt(c, Ui("mode_card_watermelon"), ox + kMockW / 2.0, oy + 230, 400);
    lib.DrawAt(c, Ui("mode_card_sesame"), ox + kMockW / 2.0, oy + 485, 340);
    lib.DrawAt(c, Ui("icon_lock"), ox + kMockW / 2.0 + 140, oy + 400, 44);
    // Lies under the button, so its light shows around the edges.
    lib.DrawAt(c, Ui("glow"), ox + kMockW / 2.0, oy + 646, 300);
    lib.DrawNine(c, Ui("btn_green"), ox + 105, oy + 612, 240, 76);
    lib.DrawAt(c, Ui("icon_play"), ox + kMockW / 2.0, oy + 646, 38);
    lib.DrawAt(c, Ui("icon_arrow_down"), ox + kMockW / 2.0, oy + 360, 34);
    lib.DrawAt(c, Ui("btn_round"), ox + 60, oy + 740, 70);
    lib.DrawAt(c, Ui("icon_garden"), ox + 60, oy + 737, 48);
    lib.DrawAt(c, Ui("icon_reddot"), ox + 86, oy + 714, 18);
    lib.DrawAt(c, Ui("btn_round"), ox + kMockW - 60, oy + 740, 70);
    lib.DrawAt(c, Ui("icon_gift"), ox + kMockW - 60, oy + 737, 48);
}

void DialogMock(Library& lib, Image& c, int ox, int oy) {
    lib.Draw(c, Board("board_background"), ox, oy, kMockW, kMockH);
    // Alpha 150 of 255 darkens the board to the background of a dialog; it has to come after the
    // board and before the panel.
    FillRect(c, ox, oy, kMockW, kMockH, 20, 12, 30, 150);
    lib.DrawAt(c, Ui("rays"), ox + kMockW / 2.0, oy + 190, 420);
    lib.DrawNine(c, Ui("panel"), ox + 35, oy + 170, 380, 450);
    // Starts 30 pixels above the panel and ends 40 inside it, so it must be drawn after the panel
    // to cover its upper edge.
    lib.DrawNine(c, Ui("panel_header"), ox + 85, oy + 140, 280, 70);
    lib.DrawAt(c, Ui("btn_close"), ox + 398, oy + 186, 52);
    lib.DrawNine(c, Ui("panel_inner"), ox + 60, oy + 225, 330, 170);
    lib.DrawAt(c, Ui("icon_music_on"), ox + 110, oy + 270, 46);
    lib.DrawAt(c, Ui("toggle_on"), ox + 320, oy + 270, 96);
    lib.DrawAt(c, Ui("icon_sound_off"), ox + 110, oy + 350, 46);
    lib.DrawAt(c, Ui("toggle_off"), ox + 320, oy + 350, 96);
    lib.DrawNine(c, Ui("progress_back"), ox + 70, oy + 420, 310, 30);
    // Inset by 3 pixels on the left, top and bottom: 24 high inside 30. The 210 width fills about
    // 69% of the 304 left between the insets.
    lib.DrawNine(c, Ui("progress_fill_green"), ox + 73, oy + 423, 210, 24);
    lib.DrawAt(c, Ui("badge_new_record"), ox + 360, oy + 420, 90);
    lib.DrawNine(c, Ui("btn_yellow"), ox + 60, oy + 520, 160, 70);
    lib.DrawAt(c, Ui("icon_video"), ox + 140, oy + 553, 46);
    lib.DrawNine(c, Ui("btn_blue_pressed"), ox + 232, oy + 520, 160, 70);
    lib.DrawAt(c, Ui("icon_restart"), ox + 312, oy + 553, 40);
    lib.DrawAt(c, Ui("bag_fertilizer"), ox + 120, oy + 475, 60);
    lib.DrawAt(c, Ui("icon_star"), ox + 200, oy + 475, 44);
    lib.DrawAt(c, Ui("icon_crown"), ox + 260, oy + 475, 44);
    lib.DrawAt(c, Ui("icon_coin"), ox + 320, oy + 475, 40);
    lib.DrawNine(c, Ui("toast_bg"), ox + 65, oy + 680, 320, 60);
    lib.DrawAt(c, Ui("icon_hammer"), ox + 100, oy + 710, 40);
}

void GardenMock(Library& lib, Image& c, int ox, int oy) {
    lib.Draw(c, Ui("bg_garden"), ox, oy, kMockW, kMockH);
    lib.DrawAt(c, Ui("tree_5"), ox + kMockW / 2.0, oy + 330, 360);
    lib.DrawAt(c, Ui("reward_box"), ox + 370, oy + 120, 90);
    lib.DrawAt(c, Ui("btn_round"), ox + 44, oy + 44, 56);
    lib.DrawAt(c, Ui("icon_home"), ox + 44, oy + 42, 36);
    lib.DrawAt(c, Ui("btn_round"), ox + 44, oy + 110, 56);
    lib.DrawAt(c, Ui("icon_clock"), ox + 44, oy + 108, 36);
    lib.DrawAt(c, Ui("icon_reddot"), ox + 66, oy + 88, 16);
    lib.DrawNine(c, Ui("progress_back"), ox + 60, oy + 540, 330, 32);
    // The same 3 pixel inset as in the dialog's bar; 150 of the usable 324 shows it a little under
    // half full.
    lib.DrawNine(c, Ui("progress_fill_orange"), ox + 63, oy + 543, 150, 26);
    lib.DrawNine(c, Ui("btn_green"), ox + 115, oy + 590, 220, 74);
    lib.DrawAt(c, Ui("icon_fertilizer"), ox + 160, oy + 625, 48);
    const char* days[4] = {"signin_day", "signin_day_today", "signin_day", "signin_day"};
    for (int i = 0; i < 4; ++i) {
        // Cards are 78 wide at a step of 84, so gaps of 6 remain and the fourth ends at 350, clear
        // of the bag that starts at 365.
        double x = ox + 20 + i * 84;
        lib.Draw(c, Ui(days[i]), x, oy + 690, 78, 94);
        lib.DrawAt(c, Ui(i == 3 ? "icon_hammer" : "icon_fertilizer"), x + 39, oy + 740, 40);
        if (i == 0) {
            // The mask goes over the finished card and its icon, and the tick over the mask, so
            // that the tick is not dimmed.
            lib.Draw(c, Ui("signin_mask"), x, oy + 690, 78, 94);
            lib.DrawAt(c, Ui("icon_check"), x + 39, oy + 737, 44);
        }
    }
    lib.DrawAt(c, Ui("bag_coin"), ox + 400, oy + 737, 70);
}

// One titled grid of sprites.
struct Section {
    std::string title;
    // Paths relative to the resource folder, in the form Library::Get takes.
    std::vector<std::string> outs;
    // Side of the square picture area; the label and the gap to the next cell are added on top.
    int cell;  // pixels
};

}  // namespace

void ContactSheet::Write(const SpriteManifest& manifest, const fs::path& root, const fs::path& font,
                         const fs::path& out) {
    const fs::path base = root / "GameMain" / "GMResources";
    Library lib(manifest, base);
    TextSprite label(font, 13);
    TextSprite heading(font, 22);

    // The sorting below refers to these by index, so their order here is fixed.
    std::vector<Section> sections = {
        {"Fruits", {}, 150}, {"Merge effects", {}, 110}, {"Board", {}, 200}, {"Icons", {}, 110},
        {"UI", {}, 190},
    };
    for (const SpriteEntry& e : manifest.Entries()) {
        const std::string& o = e.out;
        if (o.rfind("UI/Sprites/Game/", 0) == 0) {
            continue;  // copies of the fruit sprites for the interface
        }
        // rfind(..., 0) == 0 tests for a prefix. The narrower prefixes must come before the plain
        // "Entities/", which would otherwise take the fruits and effects into the board section.
        // Whatever matches nothing lands in the last section.
        if (o.rfind("Entities/Sprite/fruit_", 0) == 0) {
            sections[0].outs.push_back(o);
        } else if (o.rfind("Entities/Sprite/juice_", 0) == 0 ||
                   o.rfind("Entities/Sprite/effect_", 0) == 0) {
            sections[1].outs.push_back(o);
        } else if (o.rfind("Entities/", 0) == 0) {
            sections[2].outs.push_back(o);
        } else if (o.rfind("UI/Sprites/icon_", 0) == 0) {
            sections[3].outs.push_back(o);
        } else {
            sections[4].outs.push_back(o);
        }
    }
    // The digits are added by name whether the manifest lists them or not, so all ten files must
    // exist or the drawing pass throws.
    for (int d = 0; d <= 9; ++d) {
        sections[3].outs.push_back(Ui("num_" + std::to_string(d)));
    }

    const int margin = 20, labelH = 18, headH = 40;
    // Mirrors the steps y takes past the mock-ups while drawing: 20 + 40 + 800 + 20 = 880.
    int height = margin + headH + kMockH + margin;
    for (const Section& s : sections) {
        // Each cell takes its size plus a gap of 8: icons of 110 fit 1880 / 118 = 15 to a row.
        int perRow = (kSheetWidth - margin) / (s.cell + 8);
        // Rounds up, so 31 icons at 15 per row need 3 rows; an empty section needs none but keeps
        // its heading.
        int rows = (static_cast<int>(s.outs.size()) + perRow - 1) / perRow;
        height += headH + rows * (s.cell + labelH + 8) + margin;
    }
    Image sheet(kSheetWidth, height);
    // An opaque ground, since everything after it is blended on top.
    sheet.Fill(250, 246, 238, 255);

    int y = margin;
    sheet.Blend(heading.Plain("Mock-ups: board, home, dialog, garden", {70, 50, 40, 255}), margin,
                y);
    y += headH;
    // Four screens of 450 and five margins of 20 make exactly the sheet's 1900 pixels; a fifth
    // screen or a wider one would not fit.
    BoardMock(lib, sheet, margin, y);
    HomeMock(lib, sheet, margin * 2 + kMockW, y);
    DialogMock(lib, sheet, margin * 3 + kMockW * 2, y);
    GardenMock(lib, sheet, margin * 4 + kMockW * 3, y);
    y += kMockH + margin;

    for (const Section& s : sections) {
        sheet.Blend(heading.Plain(s.title, {70, 50, 40, 255}), margin, y);
        y += headH;
        // Must match the measuring loop above, or the grids would outgrow the sheet or leave it
        // partly empty.
        int perRow = (kSheetWidth - margin) / (s.cell + 8);
        for (size_t i = 0; i < s.outs.size(); ++i) {
            // With 15 icons per row, i = 17 gives column 2 and row 1, so x = 20 + 2 * 118 = 256
            // and cy lies 136 below the first row.
            int col = static_cast<int>(i) % perRow, row = static_cast<int>(i) / perRow;
            int x = margin + col * (s.cell + 8), cy = y + row * (s.cell + labelH + 8);
            Checker(sheet, x, cy, s.cell, s.cell);
            const Image* img = lib.Get(s.outs[i]);
            if (!img) {
                throw std::runtime_error("contact sheet: missing sprite '" + s.outs[i] + "'");
            }
            // Leaves 4 pixels of checkerboard on all sides, so the sprite's edges can be seen.
            DrawFit(sheet, *img, x + 4, cy + 4, s.cell - 8, s.cell - 8);
            std::string name = fs::path(s.outs[i]).stem().string();
            Image text = label.Plain(name, {60, 60, 60, 255});
            // A label wider than its cell would run into the next one, so it is shrunk in
            // proportion: 220 x 16 becomes 110 x 8 in an icon cell.
            if (text.Width() > s.cell) {
                text = text.Resized(s.cell, std::max(1, text.Height() * s.cell / text.Width()));
            }
            sheet.Blend(text, x + (s.cell - text.Width()) / 2, cy + s.cell + 1);
        }
        int rows = (static_cast<int>(s.outs.size()) + perRow - 1) / perRow;
        y += rows * (s.cell + labelH + 8) + margin;
    }
    // Saving comes last, so an exception for a missing sprite leaves an earlier sheet as it was.
    sheet.SavePng(out);
}

}  // namespace assetgen
