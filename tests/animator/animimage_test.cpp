// RGBA pixel operations, cel placement and drawing, sheet slicing and rectangle packing.
#include "animator/animimage.h"

#include <gtest/gtest.h>

#include <random>

namespace {

using namespace anim;

// Checks the image functions on small pictures held in memory, with no files or window. Pictures
// are made by filled and changed by set, and results are compared with values worked out by hand
// or with a simpler function: crop is checked through get, and draw_cel through cel_pixel. A
// mistake in one of those two would therefore show up in several tests. The tests share no state
// and can run in any order. Pixels are 32-bit values with alpha in the top byte and red in the
// lowest, so 0x800000FF is half-transparent red.
constexpr u32 RED = 0xFF0000FF, BLACK = 0xFF000000, WHITE = 0xFFFFFFFF;

Rgba filled(int w, int h, u32 colour) {
    Rgba im;
    im.w = w;
    im.h = h;
    im.pixels.assign(size_t(w) * size_t(h), colour);
    return im;
}

// Does no bounds check, unlike Rgba::get: x and y must lie inside the image.
void set(Rgba& im, int x, int y, u32 v) { im.pixels[size_t(y) * im.w + x] = v; }

TEST(AnimPixels, GetOutsideIsTransparentBlack) {
    Rgba im = filled(3, 2, RED);
    EXPECT_EQ(im.get(0, 0), RED);
    EXPECT_EQ(im.get(2, 1), RED);
    // One step past each of the four sides; together with the two corners above, this pins the
    // edges exactly.
    for (auto [x, y] : {std::pair{-1, 0}, {3, 0}, {0, 2}, {0, -1}})
        EXPECT_EQ(im.get(x, y), 0u) << x << "," << y;
    EXPECT_EQ(Rgba{}.get(0, 0), 0u);
}

TEST(AnimPixels, CropKeepsTheAskedSize) {
    Rgba im = filled(4, 3, 0);
    // Rows are 16 apart and the image is 4 wide, so no two pixels share a value: (3, 2) holds
    // 0xFF000023. A shifted or swapped crop can't pass by chance.
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x)
            set(im, x, y, 0xFF000000u | u32(y * 16 + x));
    Rgba inner = im.crop(Rect{1, 1, 2, 2});
    ASSERT_EQ(inner.w, 2);
    ASSERT_EQ(inner.h, 2);
    EXPECT_EQ(inner.pixels, (std::vector<u32>{im.get(1, 1), im.get(2, 1), im.get(1, 2), im.get(2, 2)}));

    // What lies outside the source is transparent; every pixel is where r puts it.
    for (Rect r : {Rect{-2, 2, 10, 10}, Rect{3, -1, 2, 5}, Rect{4, 0, 2, 2}, Rect{-3, 0, 3, 3}}) {
        Rgba out = im.crop(r);
        // The size is kept even for the last two rectangles, which miss the image altogether: one
        // starts at its right edge, the other ends just before its left.
        ASSERT_EQ(out.w, r.w);
        ASSERT_EQ(out.h, r.h);
        ASSERT_EQ(out.pixels.size(), size_t(r.w) * size_t(r.h));
        for (int y = 0; y < r.h; ++y)
            for (int x = 0; x < r.w; ++x)
                EXPECT_EQ(out.get(x, y), im.get(r.x + x, r.y + y)) << r.x << "," << r.y << " at " << x << "," << y;
    }

    // Empty, or more pixels than any image the editor holds: an empty image, nothing allocated.
    for (Rect r : {Rect{0, 0, 0, 2}, Rect{1, 1, 2, -1}, Rect{-50000000, -50000000, 100000000, 100000000},
                   Rect{0, 0, 16385, 16384}}) {
        // 16385 x 16384 is one column more than 16384 x 16384. The sides of 100000000 multiply to
        // 10^16, which overflows 32 bits, so the size check needs a wider product.
        Rgba none = im.crop(r);
        EXPECT_EQ(none.w * none.h, 0);
        EXPECT_TRUE(none.pixels.empty());
    }
}

TEST(AnimPixels, PasteCopiesAlphaAndClips) {
    Rgba dst = filled(4, 4, BLACK);
    Rgba src = filled(3, 3, RED);
    set(src, 2, 2, 0);  // transparent pixels replace what is there
    // The source's corner (2, 2), set to transparent above, lands on (1, 1); its first row and
    // column fall off the image.
    dst.paste(src, -1, -1);
    EXPECT_EQ(dst.get(0, 0), RED);
    EXPECT_EQ(dst.get(1, 0), RED);
    EXPECT_EQ(dst.get(1, 1), 0u);
    EXPECT_EQ(dst.get(2, 0), BLACK);
    EXPECT_EQ(dst.get(0, 2), BLACK);
    // One source pixel, (0, 0), still lands on the image here.
    dst.paste(src, 3, 3);
    EXPECT_EQ(dst.get(3, 3), RED);
    dst.paste(src, 100, -2000000000);  // entirely off the image
    dst.paste(Rgba{}, 0, 0);
    EXPECT_EQ(dst.get(3, 3), RED);
}

TEST(AnimPixels, OpaqueBounds) {
    Rgba im = filled(8, 8, 0x00FFFFFF);  // white but fully transparent
    EXPECT_EQ(opaque_bounds(im, Rect{0, 0, 8, 8}), (Rect{0, 0, 0, 0}));
    set(im, 3, 5, 0x01000000);
    // An alpha of 1 already counts as opaque for the bounds; the colour bits don't matter.
    EXPECT_EQ(opaque_bounds(im, Rect{0, 0, 8, 8}), (Rect{3, 5, 1, 1}));
    set(im, 6, 1, RED);
    // The pixels (3, 5) and (6, 1) span x 3 to 6 and y 1 to 5, hence 4 x 5. The result is in image
    // coordinates and not relative to the rectangle passed in, which may reach past the image.
    EXPECT_EQ(opaque_bounds(im, Rect{-5, -5, 50, 50}), (Rect{3, 1, 4, 5}));
    EXPECT_EQ(opaque_bounds(im, Rect{0, 0, 5, 8}), (Rect{3, 5, 1, 1}));
    EXPECT_EQ(opaque_bounds(im, Rect{4, 0, 4, 4}), (Rect{6, 1, 1, 1}));
}

TEST(AnimPixels, PixelHash) {
    Rgba one = filled(1, 1, RED);
    // The exact values are pinned, so changing how the hash is computed fails here, even if equal
    // areas would still hash alike.
    EXPECT_EQ(pixel_hash(one, Rect{0, 0, 1, 1}), 0x8b04320dd28c5fe1ULL);
    Rgba two = filled(1, 1, 0x80332211);
    // The rectangle is twice as wide as the image, so the hash has to cope with a pixel that isn't
    // there.
    EXPECT_EQ(pixel_hash(two, Rect{0, 0, 2, 1}), 0x539d6102c22a8250ULL);

    // The same diagonal is drawn in three pictures, at different positions and over different
    // transparent backgrounds. The second shape in this one lies at x 11 to 18, outside the hashed
    // area of x 2 to 9, and must have no effect.
    Rgba a = filled(20, 20, 0);
    for (int i = 0; i < 8; ++i) {
        set(a, 2 + i, 3 + i, RED);
        set(a, 11 + i, 10 + (i * 3) % 8, 0x7F123456);
    }
    Rgba b = filled(20, 20, 0x00ABCDEF);  // other RGB bits under alpha 0
    for (int i = 0; i < 8; ++i)
        set(b, 12 + i, 1 + i, RED);
    Rgba c = filled(8, 8, 0);
    for (int i = 0; i < 8; ++i)
        set(c, i, i, RED);
    u64 h = pixel_hash(c, Rect{0, 0, 8, 8});
    EXPECT_EQ(pixel_hash(a, Rect{2, 3, 8, 8}), h);
    EXPECT_EQ(pixel_hash(b, Rect{12, 1, 8, 8}), h);
    // The extra row lies past the image and is transparent, yet the hash changes: the size of the
    // area counts too.
    EXPECT_NE(pixel_hash(c, Rect{0, 0, 8, 9}), h);
    set(c, 7, 0, 0x00FF00FF);  // RGB bits of a transparent pixel do not count
    EXPECT_EQ(pixel_hash(c, Rect{0, 0, 8, 8}), h);
    set(c, 7, 0, 0x01FF00FF);
    EXPECT_NE(pixel_hash(c, Rect{0, 0, 8, 8}), h);
}

TEST(AnimPixels, BlendOver) {
    // The destination comes first and the source second. An opaque source replaces it, and a
    // source with alpha 0 leaves it as it was, whatever its colour bits.
    EXPECT_EQ(blend_over(BLACK, 0xFF123456), 0xFF123456u);
    EXPECT_EQ(blend_over(0x80654321, 0x00123456), 0x80654321u);
    // Red 255 at alpha 128 over black gives 255 x 128 / 255 = 128, or 0x80, on an opaque result.
    EXPECT_EQ(blend_over(BLACK, 0x800000FF), 0xFF000080u);
    EXPECT_EQ(blend_over(0x00FFFFFF, 0x40112233), 0x40112233u);  // over nothing: the source
    EXPECT_EQ(blend_over(0xFF00FF00, 0x01FF0000) >> 24, 0xFFu);   // over opaque: opaque
    // Nearly transparent results: every channel clamped within its own byte.
    EXPECT_EQ(blend_over(0x010000FF, 0x010000FF), 0x010000FFu);
    // The exact alpha is 1 + 254/255, just under 2, but 1 is expected. Colour sums divided by that
    // smaller alpha can come to nearly twice 255, and without a clamp the excess would spill into
    // the neighbouring channel.
    EXPECT_EQ(blend_over(0x01FFFFFF, 0x01FFFFFF), 0x01FFFFFFu);
    EXPECT_EQ(blend_over(0x0100FF00, 0x0100FF00), 0x0100FF00u);
}

TEST(AnimPixels, ColoursUsed) {
    u32 const A = 0xFF000010, B = 0xFF000020, C = 0x80000005;
    Rgba im = filled(4, 3, 0);
    set(im, 0, 0, B);
    set(im, 1, 0, A);
    set(im, 2, 0, B);
    set(im, 0, 1, A);
    set(im, 1, 1, C);
    set(im, 2, 1, A);
    set(im, 3, 2, B);
    set(im, 3, 1, 0x00000001);  // transparent: never listed
    // A and B occur three times each and C once. The more frequent colour comes first, and equal
    // counts are ordered by value, so A goes before B.
    EXPECT_EQ(colours_used(im, Rect{0, 0, 4, 3}, 64), (std::vector<u32>{A, B, C}));
    // The limit cuts the end of the sorted list, so the rarest colour is dropped and not the last
    // one met.
    EXPECT_EQ(colours_used(im, Rect{0, 0, 4, 3}, 2), (std::vector<u32>{A, B}));
    EXPECT_TRUE(colours_used(im, Rect{0, 0, 4, 3}, 0).empty());
    EXPECT_EQ(colours_used(im, Rect{-10, 1, 12, 1}, 64), (std::vector<u32>{C, A}));  // tie: by value
}

TEST(AnimPixels, FloodFill) {
    Rgba im = filled(8, 8, BLACK);
    for (int y = 0; y < 8; ++y)
        set(im, 4, y, WHITE);
    // The white column stops the fill; the result is the bounding box of what was changed.
    EXPECT_EQ(flood_fill(im, Rect{0, 0, 8, 8}, 0, 0, RED), (Rect{0, 0, 4, 8}));
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(im.get(x, y), RED);
        EXPECT_EQ(im.get(4, y), WHITE);
        EXPECT_EQ(im.get(5, y), BLACK);
    }
    Rgba before = im;
    // The seed already has the fill colour, so nothing changes and the box is empty. A fill that
    // tells visited pixels by their colour would need this case handled before it starts.
    EXPECT_EQ(flood_fill(im, Rect{0, 0, 8, 8}, 0, 0, RED), (Rect{0, 0, 0, 0}));
    EXPECT_EQ(flood_fill(im, Rect{0, 0, 8, 8}, 8, 0, 0), (Rect{0, 0, 0, 0}));
    EXPECT_EQ(flood_fill(im, Rect{0, 0, 4, 8}, 5, 0, 0), (Rect{0, 0, 0, 0}));  // seed off the clip
    EXPECT_EQ(im.pixels, before.pixels);

    // The clip bounds the fill; a clip past the image acts as its overlap with it.
    EXPECT_EQ(flood_fill(im, Rect{6, 2, 100, 3}, 7, 3, WHITE), (Rect{6, 2, 2, 3}));
    EXPECT_EQ(im.get(5, 3), BLACK);
    EXPECT_EQ(im.get(6, 1), BLACK);
}

TEST(AnimPixels, FloodFillTreatsAllTransparentAsOneColour) {
    Rgba im = filled(5, 5, 0);
    set(im, 1, 1, 0x00FF00FF);
    set(im, 2, 2, 0x00123456);
    for (int x = 0; x < 5; ++x)
        set(im, x, 3, BLACK);  // a wall across the fourth row
    Rgba before = im;
    // Filling transparent with transparent counts as no change, even though the colour bits
    // differ, and the old bits stay.
    EXPECT_EQ(flood_fill(im, Rect{0, 0, 5, 5}, 0, 0, 0x00ABCDEF), (Rect{0, 0, 0, 0}));
    EXPECT_EQ(im.pixels, before.pixels);
    // The seed's colour bits differ from its neighbours', yet all three rows above the wall are
    // one region: 5 x 3.
    EXPECT_EQ(flood_fill(im, Rect{0, 0, 5, 5}, 2, 2, RED), (Rect{0, 0, 5, 3}));
    EXPECT_EQ(im.get(1, 1), RED);
    EXPECT_EQ(im.get(0, 4), 0u);
}

TEST(AnimPixels, FloodFillOfALargeMazeKeepsOffTheCallStack) {
    // A serpentine corridor: every row joins the next at alternating ends.
    int const n = 1501;
    Rgba im = filled(n, n, 0);
    // Odd rows are walls with one gap: at the right end for y = 1, the left for y = 3, and so on.
    // The corridor is 751 rows of 1501 pixels plus 750 gaps, over 1.1 million pixels, so a fill
    // that recursed once per pixel would exhaust the stack.
    for (int y = 1; y < n; y += 2)
        for (int x = 0; x < n; ++x)
            if (x != ((y / 2) % 2 ? 0 : n - 1))
                set(im, x, y, BLACK);
    Rect r = flood_fill(im, Rect{0, 0, n, n}, 0, 0, RED);
    EXPECT_EQ(r, (Rect{0, 0, n, n}));
    // The last row is entered at its left end, which makes this corner the far end of the
    // corridor.
    EXPECT_EQ(im.get(n - 1, n - 1), RED);
    EXPECT_EQ(im.get(5, 1), BLACK);
}

// ---- Cel placement and drawing ----

Cel at(int x, int y, bool fh = false, bool fv = false) {
    Cel c;
    c.x = x;
    c.y = y;
    c.flip_h = fh;
    c.flip_v = fv;
    return c;
}

TEST(AnimCels, PlacementAndInverse) {
    // The pivot lands on the cel's position: 10 - 12 = -2 and 20 - 32 = -12.
    EXPECT_EQ(cel_rect(at(10, 20), 24, 32, 12, 32), (Rect{-2, -12, 24, 32}));
    // A flip mirrors the pivot within the image: column 4 of 24 becomes 24 - 4 = 20, so the left
    // edge is 10 - 20 = -10. The vertical case below works the same way: 20 - (32 - 8) = -4.
    EXPECT_EQ(cel_rect(at(10, 20, true), 24, 32, 4, 32), (Rect{-10, -12, 24, 32}));
    EXPECT_EQ(cel_rect(at(10, 20, false, true), 24, 32, 4, 8), (Rect{6, -4, 24, 32}));
    int ix = -1, iy = -1;
    // The left edge of a flipped cel shows the image's last column, 23.
    ASSERT_TRUE(cel_pixel(at(10, 20, true), 24, 32, 4, 32, -10, -12, ix, iy));
    EXPECT_EQ(ix, 23);
    EXPECT_EQ(iy, 0);
    ASSERT_TRUE(cel_pixel(at(10, 20, false, true), 24, 32, 4, 8, 6, -4, ix, iy));
    EXPECT_EQ(ix, 0);
    EXPECT_EQ(iy, 31);
    ASSERT_TRUE(cel_pixel(at(10, 20), 24, 32, 12, 32, 21, 19, ix, iy));
    EXPECT_EQ(ix, 23);
    EXPECT_EQ(iy, 31);
    // Marker values: a point off the cel must return false and leave both outputs untouched. The
    // three points lie just past the right, bottom and left edges.
    ix = iy = -7;
    EXPECT_FALSE(cel_pixel(at(10, 20), 24, 32, 12, 32, 22, 0, ix, iy));
    EXPECT_FALSE(cel_pixel(at(10, 20), 24, 32, 12, 32, 0, 20, ix, iy));
    EXPECT_FALSE(cel_pixel(at(10, 20), 24, 32, 12, 32, -3, 0, ix, iy));
    EXPECT_EQ(ix, -7);
    EXPECT_EQ(iy, -7);
}

TEST(AnimCels, DrawPlacesTheImageAtItsPivot) {
    Rgba out = filled(4, 4, 0);
    draw_cel(out, 1, 1, filled(2, 1, RED), 0, 0, at(0, 0), WHITE);
    EXPECT_EQ(out.get(1, 1), RED);
    EXPECT_EQ(out.get(2, 1), RED);
    EXPECT_EQ(out.get(3, 1), 0u);
    EXPECT_EQ(out.get(0, 1), 0u);
}

TEST(AnimCels, DrawFlipsAgreeWithCelPixel) {
    Rgba image = filled(3, 2, 0);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            set(image, x, y, 0xFF000000u | u32(y * 3 + x + 1));
    for (bool fh : {false, true})
        for (bool fv : {false, true}) {
            Cel c = at(2, 1, fh, fv);
            Rgba out = filled(6, 6, 0);
            draw_cel(out, 1, 2, image, 1, 1, c, WHITE);
            for (int y = 0; y < 6; ++y)
                for (int x = 0; x < 6; ++x) {
                    // Left unset on purpose of the order below: get reads them just when cel_pixel
                    // returned true and filled them in.
                    int ix, iy;
                    // Subtracting 1 and 2 takes the origin passed to draw_cel back out, since
                    // cel_pixel works relative to it.
                    u32 want = cel_pixel(c, 3, 2, 1, 1, x - 1, y - 2, ix, iy) ? image.get(ix, iy) : 0;
                    EXPECT_EQ(out.get(x, y), want) << fh << fv << " at " << x << "," << y;
                }
        }
}

TEST(AnimCels, DrawClipsTintsAndBlends) {
    Rgba out = filled(3, 3, BLACK);
    Rgba image = filled(4, 4, 0x800000FF);
    set(image, 3, 3, 0);  // transparent pixels leave the destination alone
    // Shifted by -2, the image's pixels 2 to 3 cover 0 to 1 of the destination. The transparent
    // (3, 3) lands on (1, 1), which stays black, and (2, 2) is never reached.
    draw_cel(out, -2, -2, image, 0, 0, at(0, 0), WHITE);
    EXPECT_EQ(out.get(0, 0), 0xFF000080u);
    EXPECT_EQ(out.get(1, 0), 0xFF000080u);
    EXPECT_EQ(out.get(1, 1), BLACK);
    EXPECT_EQ(out.get(2, 2), BLACK);

    Rgba tinted = filled(1, 1, 0);
    // Green is 0x40 x 0x80 / 255 = 64 x 128 / 255, about 32 or 0x20. The destination is empty, so
    // the tinted colour arrives unblended.
    draw_cel(tinted, 0, 0, filled(1, 1, 0xFF8040FF), 0, 0, at(0, 0), 0x80FF80FF);
    EXPECT_EQ(tinted.get(0, 0), 0x808020FFu);  // each channel x tint / 255, alpha too

    Rgba same = filled(2, 2, BLACK);
    draw_cel(same, 0, 0, Rgba{}, 0, 0, at(0, 0), WHITE);
    // Origin and cel position add up to 4000000000, more than an int holds, so the placement has
    // to be summed in a wider type before clipping.
    draw_cel(same, 2000000000, 2000000000, filled(2, 2, RED), 0, 0, at(2000000000, 0), WHITE);
    EXPECT_EQ(same.pixels, filled(2, 2, BLACK).pixels);
}

// ---- Sprite-sheet slicing ----

TEST(AnimSlice, BySizeAndByCount) {
    // 120 / 24 gives five cells. The first four get one pixel in their bottom right corner, so a
    // test for emptiness that stops short of the last row or column fails. The fifth is still
    // returned, marked as empty.
    Rgba sheet = filled(120, 32, 0);
    for (int cell = 0; cell < 4; ++cell)
        set(sheet, cell * 24 + 23, 31, RED);
    SliceOptions by_size;
    by_size.cell_w = 24;
    by_size.cell_h = 32;
    int cols = -1, rows = -1;
    auto cells = slice_cells(sheet, by_size, &cols, &rows);
    EXPECT_EQ(cols, 5);
    EXPECT_EQ(rows, 1);
    ASSERT_EQ(cells.size(), 5u);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(cells[i].empty, i == 4) << i;
        EXPECT_EQ(cells[i].column, i);
        EXPECT_EQ(cells[i].row, 0);
    }

    SliceOptions by_count;
    by_count.by_count = true;
    by_count.columns = 5;
    by_count.rows = 1;
    // Null is accepted for both counts when the caller doesn't need them.
    auto counted = slice_cells(sheet, by_count, nullptr, nullptr);
    ASSERT_EQ(counted.size(), 5u);
    EXPECT_EQ(counted[1].rect, (Rect{24, 0, 24, 32}));
    for (size_t i = 0; i < 5; ++i)
        EXPECT_EQ(counted[i].rect, cells[i].rect);
}

TEST(AnimSlice, MarginsSpacingAndUnusableOptions) {
    Rgba sheet = filled(100, 70, RED);
    SliceOptions o;
    o.cell_w = 32;
    o.cell_h = 20;
    o.margin_x = 2;
    o.margin_y = 1;
    o.spacing_x = 1;
    o.spacing_y = 3;
    int cols = 0, rows = 0;
    auto cells = slice_cells(sheet, o, &cols, &rows);
    EXPECT_EQ(cols, 3);  // (100 + 1 - 2) / 33
    EXPECT_EQ(rows, 3);  // (70 + 3 - 1) / 23
    ASSERT_EQ(cells.size(), 9u);
    EXPECT_EQ(cells[1].rect, (Rect{35, 1, 32, 20}));
    // Cells run row by row: index 5 with three columns is column 2 of row 1, at x = 2 + 2 x 33 =
    // 68 and y = 1 + 23 = 24. It ends at 68 + 32 = 100, exactly the sheet's width.
    EXPECT_EQ(cells[5].rect, (Rect{68, 24, 32, 20}));
    EXPECT_EQ(cells[5].row, 1);
    for (auto const& c : cells) {
        EXPECT_LE(c.rect.x + c.rect.w, sheet.w);
        EXPECT_LE(c.rect.y + c.rect.h, sheet.h);
    }

    o.margin_x = o.margin_y = o.spacing_x = o.spacing_y = -5;  // counts as 0
    EXPECT_EQ(slice_cells(sheet, o, &cols, &rows).size(), 9u);
    EXPECT_EQ(cols, 3);

    // A margin wider than the sheet leaves no room for a cell, and the column count must come back
    // as 0, not negative.
    o.margin_x = 500;
    EXPECT_TRUE(slice_cells(sheet, o, &cols, &rows).empty());
    EXPECT_EQ(cols, 0);

    SliceOptions count;
    count.by_count = true;
    count.columns = 0;
    count.rows = -3;
    // Counts below 1 are taken as 1, which makes the whole sheet one cell.
    auto whole = slice_cells(sheet, count, &cols, &rows);
    ASSERT_EQ(whole.size(), 1u);
    EXPECT_EQ(whole[0].rect, (Rect{0, 0, 100, 70}));

    count.columns = 3;
    count.rows = 1;
    // Three columns don't fit in 2 pixels. The counts start at 9 to show that they are written
    // even when no cells result.
    cols = rows = 9;
    EXPECT_TRUE(slice_cells(filled(2, 5, RED), count, &cols, &rows).empty());
    EXPECT_EQ(cols, 0);
    EXPECT_EQ(rows, 0);

    SliceOptions zero;
    zero.cell_w = 0;
    EXPECT_TRUE(slice_cells(sheet, zero, &cols, &rows).empty());
    EXPECT_TRUE(slice_cells(Rgba{}, SliceOptions{}, &cols, &rows).empty());
}

// ---- Rectangle packing ----

bool overlaps_or_touches(PackItem const& a, PackItem const& b) {
    // The comparisons include equality, so shared edges count as a clash. With items 10 wide, x =
    // 0 and x = 10 clash but x = 0 and x = 11 don't, which is the one pixel of padding the packing
    // test asks for.
    return a.x <= b.x + b.w && b.x <= a.x + a.w && a.y <= b.y + b.h && b.y <= a.y + a.h;
}

TEST(AnimPack, RandomRectanglesNeverOverlapAndStayOnTheirPage) {
    for (unsigned seed = 1; seed <= 20; ++seed) {
        std::mt19937 rng(seed);
        std::uniform_int_distribution<int> size(1, 60);
        // 300 items averaging about 930 pixels come to some 279000, more than four pages of 256 x
        // 256, so the packer has to open further pages.
        std::vector<PackItem> items(300);
        for (PackItem& it : items) {
            it.w = size(rng);
            it.h = size(rng);
        }
        int pages = 0;
        std::string error;
        ASSERT_TRUE(pack_rects(items, 256, 256, 1, pages, error)) << error;
        EXPECT_GE(pages, 1);
        for (size_t i = 0; i < items.size(); ++i) {
            PackItem const& a = items[i];
            ASSERT_GE(a.page, 0);
            ASSERT_LT(a.page, pages);
            EXPECT_GE(a.x, 0);
            EXPECT_GE(a.y, 0);
            EXPECT_LE(a.x + a.w, 256);
            EXPECT_LE(a.y + a.h, 256);
            for (size_t j = i + 1; j < items.size(); ++j) {
                // Positions are relative to a page, so equal coordinates on different pages are no
                // clash.
                bool clash = items[j].page == a.page && overlaps_or_touches(a, items[j]);
                ASSERT_FALSE(clash) << "seed " << seed << ": " << i << " and " << j;
            }
        }
    }
}

TEST(AnimPack, PagesTooSmall) {
    std::vector<PackItem> items(3);
    items[0] = PackItem{10, 10};
    items[1] = PackItem{300, 10};
    items[2] = PackItem{5, 5, 7, 7, 3};
    int pages = 5;
    std::string error;
    // One item that can't fit fails the whole call: the page count is cleared, and the item after
    // it keeps the page 3 it came with.
    EXPECT_FALSE(pack_rects(items, 256, 256, 0, pages, error));
    EXPECT_EQ(error, "an image of 300 x 10 pixels does not fit on a page of 256 x 256");
    EXPECT_EQ(pages, 0);
    EXPECT_EQ(items[0].page, -1);
    EXPECT_EQ(items[2].page, 3);  // not looked at

    // Padding counts towards the fit: 255 + 1 fills the page, 256 + 1 is too wide. The message
    // still gives the size without the padding.
    std::vector<PackItem> edge{PackItem{255, 10}};
    EXPECT_TRUE(pack_rects(edge, 256, 256, 1, pages, error));
    EXPECT_EQ(pages, 1);
    edge = {PackItem{256, 10}};
    EXPECT_FALSE(pack_rects(edge, 256, 256, 1, pages, error));
    EXPECT_EQ(error, "an image of 256 x 10 pixels does not fit on a page of 256 x 256");
    // Adding the padding to the largest int would overflow, so the check must not do it in an int.
    edge = {PackItem{10, 2147483647}};
    EXPECT_FALSE(pack_rects(edge, 256, 256, 1, pages, error));
}

TEST(AnimPack, TallestFirstAndStableOrder) {
    std::vector<PackItem> items{PackItem{10, 20}, PackItem{30, 20}, PackItem{5, 40}};
    int pages = 0;
    std::string error;
    // The 40-pixel item goes first. Of the two that are 20 high, the wider one precedes the other,
    // so x runs 0, 5, 5 + 30 = 35.
    ASSERT_TRUE(pack_rects(items, 64, 64, 0, pages, error));
    EXPECT_EQ(pages, 1);
    EXPECT_EQ(items[2].x, 0);
    EXPECT_EQ(items[2].y, 0);
    EXPECT_EQ(items[1].x, 5);
    EXPECT_EQ(items[1].y, 0);
    EXPECT_EQ(items[0].x, 35);
    EXPECT_EQ(items[0].y, 0);

    // Items of equal size keep the order they came in.
    std::vector<PackItem> twins{PackItem{8, 8}, PackItem{8, 8}};
    ASSERT_TRUE(pack_rects(twins, 64, 64, 0, pages, error));
    EXPECT_EQ(twins[0].x, 0);
    EXPECT_EQ(twins[1].x, 8);

    // Items without an area are skipped: the call succeeds, they get page -1 and no page is opened
    // for them.
    std::vector<PackItem> nothing{PackItem{0, 5}, PackItem{5, -1}};
    ASSERT_TRUE(pack_rects(nothing, 64, 64, 0, pages, error));
    EXPECT_EQ(pages, 0);
    EXPECT_EQ(nothing[0].page, -1);
    EXPECT_EQ(nothing[1].page, -1);
    std::vector<PackItem> none;
    EXPECT_TRUE(pack_rects(none, 64, 64, 0, pages, error));
    EXPECT_EQ(pages, 0);
}

TEST(AnimPack, FirstPageWithRoomWins) {
    // The last item fits on page 1 under its 70-pixel item, although page 2 is lower.
    std::vector<PackItem> items{PackItem{100, 100}, PackItem{100, 70}, PackItem{100, 50},
                                PackItem{30, 30}};
    int pages = 0;
    std::string error;
    // The 50-pixel item doesn't fit in the 30 rows left on page 1 and opens page 2. The last item
    // needs exactly those 30 rows: 70 + 30 = 100.
    ASSERT_TRUE(pack_rects(items, 100, 100, 0, pages, error));
    EXPECT_EQ(pages, 3);
    EXPECT_EQ(items[1].page, 1);
    EXPECT_EQ(items[2].page, 2);
    EXPECT_EQ(items[3].page, 1);
    EXPECT_EQ(items[3].x, 0);
    EXPECT_EQ(items[3].y, 70);
}

}  // namespace
