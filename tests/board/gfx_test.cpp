// Graphics decoding, judged item by item by a bit-level decoder in python.
#include "board/board.h"
#include "support/board_support.h"
#include "support/files.h"
#include "support/rom_builder.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

// One kind of graphics, with member pointers to its ROM image and its decoded pixels, so that
// judge can run the same loop over all three. Decoded pixels take one byte each, so item n starts
// at n * item_pixels.
struct Bank {
    char const* kind;
    std::vector<u8> RomSet::*image;
    std::vector<u8> GfxSet::*pixels;
    int item_pixels;
};

Bank const BANKS[] = {
    {"tiles", &RomSet::playfield_rom, &GfxSet::tiles, 64},
    {"objects", &RomSet::object_rom, &GfxSet::objects, 256},
    {"chars", &RomSet::char_rom, &GfxSet::chars, 64},
};

// One hex digit per pixel, to match the decoder's text output. The caller must keep from + n
// within px; judge does so by dropping items past the end of a bank.
std::string hex_pixels(std::vector<u8> const& px, size_t from, int n) {
    static char const digits[] = "0123456789abcdef";
    std::string s;
    for (int i = 0; i < n; i++) s += digits[px[from + size_t(i)] & 15];
    return s;
}

// Decodes `set` and compares `items` of each bank with the python decoder.
void judge(RomSet const& set, std::vector<int> const& items) {
    GfxSet gfx;
    gfx.decode(set);
    // The decoded sizes do not depend on the ROM sizes: 8192 tiles, 8192 objects and 1024
    // characters, even for cut or empty images.
    EXPECT_EQ(gfx.tiles.size(), 0x80000u);
    EXPECT_EQ(gfx.objects.size(), 0x200000u);
    EXPECT_EQ(gfx.chars.size(), 0x10000u);
    testsupport::TempDir dir;
    for (Bank const& b : BANKS) {
        SCOPED_TRACE(b.kind);
        std::string path = dir.file(b.kind);
        ASSERT_TRUE(testsupport::write_bytes(path, set.*b.image));
        std::vector<std::string> args{b.kind, path};
        std::vector<int> valid;
        // One item list serves all the banks, so those a bank lacks are dropped: 4097 is a valid
        // tile but lies past the 1024 characters.
        for (int it : items)
            if (size_t(it) * b.item_pixels < (gfx.*b.pixels).size()) valid.push_back(it);
        for (int it : valid) args.push_back(std::to_string(it));
        std::string out;
        ASSERT_EQ(testsupport::run_python("board/gfx_decode.py", args, &out), 0);
        std::istringstream lines(out);
        // The script must print one line per item in argument order. If a line is missing, want
        // stays empty and the comparison fails.
        for (int it : valid) {
            std::string want;
            std::getline(lines, want);
            EXPECT_EQ(hex_pixels(gfx.*b.pixels, size_t(it) * b.item_pixels, b.item_pixels), want)
                << "item " << it;
        }
    }
}

TEST(GfxDecode, MatchesTheBitLevelLayout) {
    judge(testsupport::make_rom_set(testsupport::Fill::pattern), {0, 1, 2, 511, 1000, 1023, 4097, 8190, 8191});
}

TEST(GfxDecode, ShortImagesDecodeZerosPastTheirEnd) {
    RomSet set = testsupport::make_rom_set(testsupport::Fill::pattern);
    set.playfield_rom.resize(0x30001);  // odd, and the second half starts elsewhere
    set.object_rom.resize(0x1234);
    // A character of 64 two-bit pixels takes 16 bytes, so 100 bytes amount to only six and a
    // quarter.
    set.char_rom.resize(100);
    judge(set, {0, 3, 6, 7, 1000, 6143, 6144, 8191});
    RomSet empty;
    GfxSet gfx;
    gfx.decode(empty);
    EXPECT_EQ(gfx.tiles.size(), 0x80000u);
    EXPECT_TRUE(std::all_of(gfx.objects.begin(), gfx.objects.end(), [](u8 p) { return p == 0; }));
}

TEST(GfxDecode, PlaneFillsGiveFixedValues) {
    RomSet set = testsupport::make_rom_set(testsupport::Fill::zero);
    std::fill(set.char_rom.begin(), set.char_rom.end(), 0xFF);
    // Only the first half of the tile image is set and every pixel becomes 12, so that half
    // supplies the upper two bits and the other half the lower two.
    std::fill(set.playfield_rom.begin(), set.playfield_rom.begin() + 0x20000, 0xFF);
    std::fill(set.object_rom.begin(), set.object_rom.begin() + 0x80000, 0x00);
    // The second half of the object image supplies the lower bits, and the low nibble of its bytes
    // is bit 0: hence 1 everywhere.
    std::fill(set.object_rom.begin() + 0x80000, set.object_rom.end(), 0x0F);
    GfxSet gfx;
    gfx.decode(set);
    auto all = [](std::vector<u8> const& v, u8 p) {
        return std::all_of(v.begin(), v.end(), [p](u8 x) { return x == p; });
    };
    EXPECT_TRUE(all(gfx.chars, 3));
    EXPECT_TRUE(all(gfx.tiles, 12));
    EXPECT_TRUE(all(gfx.objects, 1));
    std::fill(set.char_rom.begin(), set.char_rom.end(), 0x0F);
    gfx.decode(set);  // decoding again replaces everything
    EXPECT_TRUE(all(gfx.chars, 1));
}

// The video scenes are built with these same put helpers, so their expected pixels rest on this.
// It writes over a patterned ROM and includes the last tile and the last character, where an
// offset error would show.
TEST(GfxDecode, TestPlacementIsTheInverseOfDecoding) {
    RomSet set = testsupport::make_rom_set(testsupport::Fill::pattern);
    u8 t[64], o[256], c[64];
    for (int i = 0; i < 64; i++) t[i] = u8(15 - (i % 16)), c[i] = u8(i % 4);
    for (int i = 0; i < 256; i++) o[i] = u8((i * 7) & 15);
    testsupport::put_tile(set, 8191, t);
    testsupport::put_object(set, 4321, o);
    testsupport::put_char(set, 1023, c);
    GfxSet gfx;
    gfx.decode(set);
    EXPECT_TRUE(std::equal(t, t + 64, gfx.tiles.begin() + 8191 * 64));
    EXPECT_TRUE(std::equal(o, o + 256, gfx.objects.begin() + 4321 * 256));
    EXPECT_TRUE(std::equal(c, c + 64, gfx.chars.begin() + 1023 * 64));
}

}  // namespace
