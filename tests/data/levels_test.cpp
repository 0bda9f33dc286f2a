// Bank addressing and level loading on the synthetic level world.
#include "data/leveldata.h"
#include "support/level_world.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace testsupport;

namespace {

// The page formula written out independently of the code under test.
int page_of(u16 bank) {
    // Worked example: 0x1800 has bits 14-15 clear, 2 in bits 10-11 and 1 in bits 12-13, so the
    // page is 4 * (3 - 2) + 1 = 5. Bits 10-11 count backwards, and each step of the low ten bits
    // moves on by 64 pages.
    return 16 * (bank >> 14) + 4 * (3 - ((bank >> 10) & 3)) + ((bank >> 12) & 3) +
           64 * (bank & 0x3FF);
}

// Gives nullptr when no map has the name, which is how a dropped map shows. The pointer leads into
// set.maps, so it holds only as long as that vector is left alone.
LevelMap const* find_map(LevelSet const& set, std::string const& name) {
    for (LevelMap const& m : set.maps)
        if (m.name == name) return &m;
    return nullptr;
}

// A test first changes world.image and then calls load(), because the maps are decoded from the
// image at that moment; a later change shows only after another load().
struct LoadedWorld : ::testing::Test {
    LevelWorld world;
    LevelSet levels;

    void load() {
        std::string err;
        ASSERT_TRUE(levels.load(world.rom, err)) << err;
    }
    // Cells are stored row by row as indexes into the map's block list. Both lookups use at(), so
    // a wrong position throws instead of reading past a vector.
    LevelBlock const& block_at(LevelMap const& m, int x, int y) {
        return m.blocks.at(m.cells.at(y * m.width + x));
    }
};

// The top zone is compared without bit 7, since that bit of a block's first byte says whether
// stamps precede the block. The bottom zone has no such flag and is compared whole.
bool same_content(LevelBlock const& decoded, BlockSpec const& spec) {
    return decoded.top.zone == (spec.top_zone & 0x7F) && decoded.bottom.zone == spec.bottom_zone &&
           decoded.top.tiles == spec.top && decoded.bottom.tiles == spec.bottom &&
           decoded.stamps == spec.stamps;
}

}  // namespace

TEST(BankAddressing, EveryBankWordFollowsThePageFormula) {
    // The counter is an int because a u16 can't exceed 0xFFFF and the loop would never end. The 8
    // added to the page stands for the 0x10000 bytes ahead of page 0.
    for (int bank = 0; bank <= 0xFFFF; ++bank)
        ASSERT_EQ(LevelSet::rom_bank_offset(static_cast<u16>(bank)),
                  (page_of(static_cast<u16>(bank)) + 8) * 0x2000)
            << std::hex << bank;
    // Offsets worked out by hand, as a check on the formula too: 0x2C00 is page 2, so (2 + 8) *
    // 0x2000 = 0x14000; 0x0001 is page 12 + 64 = 76, so 84 * 0x2000 = 0xA8000.
    struct {
        u16 bank;
        int offset;
    } const known[] = {{0x2C00, 0x14000}, {0x1800, 0x1A000}, {0x6000, 0x4C000}, {0xA000, 0x6C000},
                       {0x0000, 0x28000}, {0x3C00, 0x16000}, {0x0400, 0x20000}, {0x0001, 0xA8000}};
    for (auto const& k : known) EXPECT_EQ(LevelSet::rom_bank_offset(k.bank), k.offset);
    // The 64 plain bank words map one to one onto the 64 pages of the standard image.
    std::vector<bool> seen(64);
    // Shifting by ten leaves the low bits zero, so the pages stay within 0 to 63. 64 results in
    // that range with no repeat cover each page once.
    for (int k = 0; k < 64; ++k) {
        int page = LevelSet::rom_bank_offset(static_cast<u16>(k << 10)) / 0x2000 - 8;
        ASSERT_TRUE(page >= 0 && page < 64 && !seen[page]);
        seen[page] = true;
    }
    // The page the game names its code pages by: A5, B3, B8.
    EXPECT_EQ(LevelSet::rom_bank_offset(0x1800) / 0x2000 - 8, 5);
    EXPECT_EQ(LevelSet::rom_bank_offset(0x3C00) / 0x2000 - 8, 3);
    EXPECT_EQ(LevelSet::rom_bank_offset(0x0400) / 0x2000 - 8, 8);
}

// The nibbles from the top are red, green, blue and intensity. Black comes about in two ways:
// 0x000F has full intensity but no colour, 0x8880 has colour at intensity 0. The last case gives
// red 180 and green 36 after the shifts.
TEST(LevelPalette, ConvertsLikeTheBoard) {
    EXPECT_EQ(level_palette_rgb(0xFFFF), 0xFFF0F0F0u);
    EXPECT_EQ(level_palette_rgb(0x000F), 0xFF000000u);
    EXPECT_EQ(level_palette_rgb(0x8880), 0xFF000000u);
    // Intensity 8 (193) with red 15, green 1, blue 0.
    EXPECT_EQ(level_palette_rgb(0xF108), 0xFF000000u | (193 * 15 >> 4) << 16 | (193 * 3 >> 4) << 8);
}

TEST_F(LoadedWorld, DecodesEveryLevelAndSharesLayouts) {
    load();
    std::vector<std::string> names;
    for (LevelMap const& m : levels.maps) names.push_back(m.name);
    EXPECT_EQ(names, (std::vector<std::string>{
                         "Vantown", "Park 1, layout 1", "Park 1, layout 3", "Park 1, layout 4",
                         "Park 1, layout 5", "Park 1, layout 6", "Park 2, layout 1",
                         "Park 3, layout 1", "Park 4, layout 1", "Screen 5"}));
    // Layout 2 has the same map as layout 1, so it gets no entry of its own and is listed here
    // instead. The layout fields count from 0 while the names count from 1.
    LevelMap const& park = *find_map(levels, "Park 1, layout 1");
    EXPECT_EQ(park.shared_layouts, std::vector<int>{1});
    EXPECT_EQ(park.layout, 0);
    EXPECT_EQ(find_map(levels, "Park 1, layout 3")->layout, 2);

    LevelMap const& town = levels.maps[0];
    EXPECT_TRUE(town.town);
    EXPECT_EQ(town.width, 4);
    EXPECT_EQ(town.height, 3);
    ASSERT_EQ(town.blocks.size(), 3u);
    // Blocks are numbered in order of first use. Cell 6 (row 1, column 2) is the one read from the
    // alternate bank, hence block 2 and the single 1 in cell_alt.
    EXPECT_EQ(town.cells, (std::vector<int>{0, 1, 0, 1, 1, 0, 2, 0, 0, 0, 0, 0}));
    EXPECT_EQ(town.cell_alt, (std::vector<u8>{0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0}));
    EXPECT_TRUE(same_content(town.blocks[0], world.a));
    EXPECT_TRUE(same_content(town.blocks[1], world.b));
    EXPECT_TRUE(same_content(town.blocks[2], world.c));
    EXPECT_TRUE(town.blocks[2].alt);
    EXPECT_EQ(town.blocks[1].raw, block_body(world.b));
    EXPECT_FALSE(town.edited || town.blocks[0].edited);
    EXPECT_EQ(town.tile_banks, (std::array<int, 2>{3, 7}));
    EXPECT_EQ(town.ground_tiles[0], 0x100);
    EXPECT_EQ(town.ground_tiles[15], 0x10F);
    EXPECT_EQ(town.palette[17], 0x111F);
    EXPECT_EQ(town.palette[31], 0xFFFF);

    // The odd pointer of park 1 layout 3 comes from the odd-pointer bank.
    LevelMap const& odd = *find_map(levels, "Park 1, layout 3");
    EXPECT_TRUE(same_content(block_at(odd, 1, 0), world.d));
    EXPECT_TRUE(same_content(block_at(*find_map(levels, "Park 4, layout 1"), 1, 1),
                             world.park_blocks[4]));
    EXPECT_EQ(find_map(levels, "Screen 5")->blocks.at(0).stamps, std::vector<u8>{1});
}

TEST_F(LoadedWorld, RowLimitsFollowTheNextMapAndTheTown) {
    // 30 good town rows: the town never exceeds 24.
    std::vector<std::vector<u16>> rows(30, std::vector<u16>(4, 0x0010));
    rows[1][2] = 0x0040;  // the cell marked for the alternate bank
    put_grid(world.image, 0x2400, 0x0180, 8, rows);
    // Park 2's map runs on into park 3's, which lies 3 rows (12 bytes) after it.
    put_park_layouts(world.image, 3, 0x7040, {0x080C, 0, 0, 0, 0, 0}, {4, 0, 0, 0, 0, 0});
    // Eight rows of 4 bytes fill 0x0800 to 0x081F. Park 3 starts at 0x080C, so park 2 keeps three
    // rows and the remaining five belong to park 3.
    std::vector<std::vector<u16>> park(8, std::vector<u16>(2, 0x0010));
    put_grid(world.image, 0, 0x0800, 4, park);
    load();
    EXPECT_EQ(levels.maps[0].height, 24);
    EXPECT_EQ(find_map(levels, "Park 2, layout 1")->height, 3);
    EXPECT_EQ(find_map(levels, "Park 3, layout 1")->height, 5);
}

TEST_F(LoadedWorld, AFailingCellEndsItsMapAndIsReportedOnRequest) {
    // Row 1 of the town points at an empty block: only row 0 stays.
    world.image.banked16(0x2400, 0x0188 + 2, 0x1800);
    ::setenv("Dkyx_LEVEL_DEBUG", "", 1);
    ::testing::internal::CaptureStderr();
    load();
    std::string err = ::testing::internal::GetCapturedStderr();
    ::unsetenv("Dkyx_LEVEL_DEBUG");
    // The bad cell is in column 1, yet the good cell in column 0 goes too: a row is kept whole or
    // not at all, and the rows after it are lost with it.
    EXPECT_EQ(levels.maps[0].height, 1);
    EXPECT_EQ(levels.maps[0].cells.size(), 4u);
    EXPECT_NE(err.find("level 0 layout 0 cell 1,1 P=1800 alt=0: top half size mismatch\n"),
              std::string::npos)
        << err;

    // Without the variable nothing is printed.
    ::testing::internal::CaptureStderr();
    // The town's bad row is still in the image, so this load meets the same failure and must stay
    // silent about it.
    load();
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");

    // A failure in row 0 drops the map.
    world.image.banked16(0x1000, 0x1000, 0x1800);
    load();
    EXPECT_EQ(find_map(levels, "Screen 5"), nullptr);
}

TEST_F(LoadedWorld, TownBitmapBitsFollowTheCellIndex) {
    // Cell word at 0x0180 + 2j takes bit j & 7 of bitmap byte j >> 3; row 2 column 1 is j = 9.
    world.image.put8(0x15F16 + 1, 0x02);
    world.image.banked16(0x2400, 0x0180 + 2 * 9, 0x0300);
    put_block(world.image, 0x6000, 0x0300, world.a);
    load();
    EXPECT_EQ(levels.maps[0].cell_alt[9], 1);
    // The new block has the same content as block 0 but lies in the alternate bank, so it gets an
    // entry of its own: blocks aren't merged by content.
    EXPECT_EQ(levels.maps[0].blocks.size(), 4u);
    EXPECT_TRUE(same_content(levels.maps[0].blocks[3], world.a));
}

TEST_F(LoadedWorld, OddStridesAndEmptyImages) {
    put_level_map(world.image, 5, 0x1000, 3);
    load();
    // A stride of 3 bytes holds one whole cell word; the odd byte is skipped, but the stride must
    // stay 3 for the next row to be found.
    EXPECT_EQ(find_map(levels, "Screen 5")->width, 1);
    EXPECT_EQ(find_map(levels, "Screen 5")->row_stride, 3);

    RomSet empty;
    std::string err;
    // The set still holds the maps of the load above, so this also checks that a failed load
    // leaves none of them behind.
    EXPECT_FALSE(levels.load(empty, err));
    EXPECT_EQ(err, "no levels decoded");
    EXPECT_TRUE(levels.maps.empty());
}

TEST_F(LoadedWorld, PalettesAreSetPerLevel) {
    load();
    std::vector<u16> words(256, 0x1234);
    // The number is a level, not a map index: the layouts of park 1 all change, while the other
    // maps keep their colour.
    levels.set_palette(1, words.data());
    for (LevelMap const& m : levels.maps)
        EXPECT_EQ(m.palette[200], m.level == 1 ? 0x1234 : 0x888F) << m.name;
}

TEST(LevelSetWords, ReadsZeroPastTheEnd) {
    RomSet rom;
    rom.main_rom = {0x34, 0x12, 0x56};
    LevelSet levels;
    levels.rom = &rom;
    EXPECT_EQ(levels.r16(0), 0x1234);
    EXPECT_EQ(levels.r16(1), 0x5612);
    // One byte is left at offset 2, but a word needs two, so the result is 0 and not 0x0056.
    EXPECT_EQ(levels.r16(2), 0);
    // At this offset a 32-bit offset + 1 wraps to 0, so a bounds check written that way would let
    // the read through.
    EXPECT_EQ(levels.r16(0xFFFFFFFF), 0);
}
