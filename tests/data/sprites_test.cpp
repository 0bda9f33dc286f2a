// The ROM view, frame records, palettes, frame lookup and rendering.
#include "board/board.h"
#include "data/leveldata.h"
#include "sprite_fixture.h"

using namespace testsupport;
using sprites::Frame;
using sprites::RomView;

TEST(RomViewReads, MapsWindowsAndBoundsEveryRead) {
    RomSet rom;
    rom.main_rom.assign(0x90000, 0);
    for (size_t i = 0; i < rom.main_rom.size(); ++i) rom.main_rom[i] = static_cast<u8>(i * 7 + (i >> 13));
    RomView v{&rom, 0x0000, 0x2C00};
    EXPECT_EQ(v.offset(0x6000), 0x14000);
    EXPECT_EQ(v.offset(0x4000), 0x28000);
    EXPECT_EQ(v.offset(0x8123), 0x8123);
    EXPECT_EQ(v.offset(0x3FFF), -1);
    EXPECT_EQ(v.b(0x3FFF), 0);
    EXPECT_EQ(v.b(0x6001), rom.main_rom[0x14001]);
    EXPECT_EQ(v.w(0x5FFF), rom.main_rom[0x29FFF] | rom.main_rom[0x14000] << 8);
    EXPECT_EQ(v.w(0xFFFF), rom.main_rom[0xFFFF]);  // the high byte would be at 0x0000
    // A bank word past the standard image reads zeros but still has offsets.
    RomView far{&rom, 0x0001, 0x0001};
    EXPECT_EQ(far.offset(0x4123), 0xA8123);
    EXPECT_EQ(far.offset(0x7FFF), 0xA9FFF);
    EXPECT_EQ(far.b(0x4123), 0);
    RomView none{nullptr, 0x3000, 0x3400};
    EXPECT_EQ(none.b(0x8000), 0);
    EXPECT_EQ(none.offset(0x4000), LevelSet::rom_bank_offset(0x3000));
    EXPECT_EQ(sprites::bank_offset(0xFFFF), LevelSet::rom_bank_offset(0xFFFF));
}

TEST(SpriteWords, NamesOfCategoriesAndSources) {
    EXPECT_STREQ(sprites::category_name(sprites::Category::Skater), "skater");
    EXPECT_STREQ(sprites::category_name(sprites::Category::NotUsed), "unused");
    EXPECT_STREQ(sprites::category_name(static_cast<sprites::Category>(13)), "?");
    EXPECT_STREQ(sprites::source_name(sprites::ObjectSource::StageSkaters), "stage skaters");
    EXPECT_STREQ(sprites::source_name(static_cast<sprites::ObjectSource>(5)), "?");
}

TEST_F(SpriteImage, FrameRecordsParseByTheirLayout) {
    // The documented geometry: x -8, one column word 0x8805 with shared y 4.
    put_frame(image, 0x0100, {-8, 0x80, 4, {{0, 0x8805}}});
    // Per-column y bytes, mode bits 0-2 as picture bits 11-13, a flipped second column.
    put_frame(image, 0x0200, {0, 0x03, 0, {{-2, 0x0010}, {5, 0xC811}}});
    // Sixteen columns, the last marked; and sixteen without a mark.
    FrameSpec sixteen{0, 0x80, 0, std::vector<ColumnSpec>(16, {0, 0x0001})};
    sixteen.columns[15].word |= 0x8000;
    put_frame(image, 0x0300, sixteen);
    put_frame(image, 0x0400, {0, 0x80, 0, std::vector<ColumnSpec>(16, {0, 0x0001})});
    put_frame(image, 0x0500, {0, 0x88, 0, {{0, 0x8001}}});        // mode bit 3: not a frame
    put_frame(image, 0x3FFE, {0, 0x80, 0, {{0, 0x8001}}});        // shared y at 0x4000
    put_frame(image, 0x3FF9, {0, 0x00, 0, {{0, 0x0001}, {0, 0x8001}}});  // runs past 0x3FFF
    put_frame(image, 0x2010, simple_frame(7));                    // window B of the frame view
    put_list(image, 0x4000, {0x0100, 0x0200, 0x0300, 0x0400, 0x0500, 0x3FFE, 0x3FF9, 0x2010});
    load();

    Frame const& a = frame(0x0100);
    ASSERT_EQ(a.columns.size(), 1u);
    EXPECT_EQ(a.columns[0].x, -8);
    EXPECT_EQ(a.columns[0].rows, 2);
    EXPECT_EQ(a.columns[0].y, -36);
    EXPECT_EQ(a.columns[0].picture, 5);
    EXPECT_FALSE(a.columns[0].flip);
    EXPECT_EQ((std::array<int, 4>{a.left, a.top, a.right, a.bottom}), (std::array<int, 4>{-8, -36, 8, -4}));
    EXPECT_EQ(a.length, 5);
    EXPECT_EQ(a.offset, LevelSet::rom_bank_offset(0x3000) + 0x100);
    EXPECT_TRUE(a.referenced);
    EXPECT_EQ(a.first_ref, 0x4000);

    Frame const& b = frame(0x0200);
    ASSERT_EQ(b.columns.size(), 2u);
    EXPECT_EQ(b.length, 8);
    EXPECT_EQ(b.columns[0].picture, 0x1810);
    EXPECT_EQ(b.columns[0].y, -(-2) - 16);
    EXPECT_EQ(b.columns[1].x, 16);
    EXPECT_EQ(b.columns[1].rows, 2);
    EXPECT_EQ(b.columns[1].y, -5 - 32);
    EXPECT_TRUE(b.columns[1].flip);
    EXPECT_EQ(b.right, 32);

    EXPECT_EQ(frame(0x0300).columns.size(), 16u);
    for (u16 bad : {0x0400, 0x0500, 0x3FFE, 0x3FF9}) EXPECT_EQ(set.frame(bad), nullptr) << bad;
    EXPECT_EQ(frame(0x2010).offset, LevelSet::rom_bank_offset(0x3400) + 0x10);
}

TEST_F(SpriteImage, FirstReferencesAndGaps) {
    // Frame 0x0100 is shown by the words at 0x4002 and 0x4010: the lower one counts.
    shown_frame(0x0100, 0x4002);
    put_list(image, 0x4010, {0x0100});
    // A record right after 0x0100's end (5 bytes) that no list shows: found in the gap.
    put_frame(image, 0x0105, simple_frame(2));
    // Two referenced frames 3 bytes apart: those bytes are a velocity prefix, not scanned.
    shown_frame(0x0200, 0x4004);
    shown_frame(0x0208, 0x4006);
    // A gap starting with 3 bytes that are no frame: scanned from its fourth byte.
    image.view(FRAME_BANK_A, FRAME_BANK_B, 0x4000 + 0x020D, {0x00, 0x78, 0x00});
    put_frame(image, 0x0210, simple_frame(3));
    shown_frame(0x0300, 0x4008);
    // A good record behind more than 3 bytes that are no frame ends nothing: the scan stops.
    put_frame(image, 0x0340, simple_frame(4));
    shown_frame(0x0400, 0x400A);
    load();

    EXPECT_EQ(frame(0x0100).first_ref, 0x4002);
    EXPECT_FALSE(frame(0x0105).referenced);
    EXPECT_EQ(frame(0x0105).first_ref, 0);
    EXPECT_FALSE(frame(0x0210).referenced);
    // Neither 0x0305 nor 0x0308 parses, so 0x0340 is not reached.
    EXPECT_EQ(set.frame(0x0340), nullptr);
    std::vector<u16> addresses;
    for (Frame const& f : set.frames) addresses.push_back(f.address);
    EXPECT_TRUE(std::is_sorted(addresses.begin(), addresses.end()));
    EXPECT_EQ(addresses, (std::vector<u16>{0x0100, 0x0105, 0x0200, 0x0208, 0x0210, 0x0300, 0x0400}));
}

TEST_F(SpriteImage, LoadFailuresAndPalettes) {
    std::string err;
    RomSet small;
    small.main_rom.assign(0x8FFFF, 0);
    EXPECT_FALSE(set.load(small, err));
    EXPECT_EQ(err, "main ROM image too small");
    EXPECT_FALSE(set.load(rom, err));
    EXPECT_EQ(err, "no sprite frames found");

    std::array<u16, 16> colours;
    auto make = [&](u16 base) {
        for (int c = 0; c < 16; ++c) colours[c] = static_cast<u16>(base + c);
        return colours;
    };
    for (int p = 0; p < 4; ++p) put_palette(image, LIST_BANK_A, LIST_BANK_B, 0x7F2C + 32 * p, make(0x1000 * (p + 1)));
    put_palette(image, SCREEN_BANK_A, SCREEN_BANK_B, 0x7F0C, make(0x5000));
    put_palette(image, SCREEN_BANK_A, SCREEN_BANK_B, 0x7F2C, make(0x6000));
    put_palette(image, SCREEN_BANK_A, SCREEN_BANK_B, 0x7F4C, make(0x7000));
    shown_frame(0x0100, 0x4000);
    load();
    EXPECT_EQ(set.play_palettes[0], 0x1000);
    EXPECT_EQ(set.play_palettes[15], 0x100F);
    EXPECT_EQ(set.play_palettes[63], 0x400F);
    EXPECT_EQ(set.screen_palettes[0], 0x5000);
    EXPECT_EQ(set.screen_palettes[16 + 3], 0x7003);
    EXPECT_EQ(set.screen_palettes[32 + 5], 0x3005);
    EXPECT_EQ(set.screen_palettes[48 + 15], 0x400F);
    EXPECT_EQ(set.player2_palette[9], 0x6009);
    EXPECT_EQ(set.types.size(), 101u);
    // Palettes by kind and index: the index wraps at 4, the second player's ignores it.
    EXPECT_EQ(set.palette_words(sprites::PALETTE_PLAY, 5), set.play_palettes + 16);
    EXPECT_EQ(set.palette_words(sprites::PALETTE_SCREEN, 3), set.screen_palettes + 48);
    EXPECT_EQ(set.palette_words(sprites::PALETTE_PLAYER2, 3), set.player2_palette);
    EXPECT_EQ(set.palette_words(7, 2), set.play_palettes + 32);
}

TEST_F(SpriteImage, ListFramesFollowJumpsWithinTheirSteps) {
    shown_frame(0x0100, 0x4000);
    shown_frame(0x0200, 0x4002);
    put_list(image, 0x4004, {0x4000});  // a reference ends a walk
    put_list(image, 0x4100, {0xC100});  // a jump to itself
    put_list(image, 0x4200, {0xC202, 0xC204, 0xC206, 0x0100});
    put_list(image, 0x4300, {0xC302, 0xC304, 0xC306, 0xC308, 0x0100, 0x4000});
    put_list(image, 0x4400, {0x0100, 0x0200, 0xC400});
    load();
    EXPECT_EQ(set.list_frames(0x4000, 64), (std::vector<u16>{0x0100, 0x0200}));
    EXPECT_EQ(set.list_frames(0x4000, 1), (std::vector<u16>{0x0100}));
    EXPECT_TRUE(set.list_frames(0x4000, 0).empty());
    EXPECT_TRUE(set.list_frames(0x3FFE, 4).empty());
    EXPECT_TRUE(set.list_frames(0x5BCC, 4).empty());
    EXPECT_TRUE(set.list_frames(0x4100, 4).empty());
    std::vector<u16> words{1};
    EXPECT_EQ(set.list_frames(0x4200, 1, &words), (std::vector<u16>{0x0100}));
    EXPECT_EQ(words, std::vector<u16>{0x4206});  // the word after the jumps
    EXPECT_TRUE(set.list_frames(0x4100, 4, &words).empty());
    EXPECT_TRUE(words.empty());
    EXPECT_TRUE(set.list_frames(0x4300, 1).empty());
    EXPECT_EQ(set.list_frames(0x4300, 2), (std::vector<u16>{0x0100}));
    EXPECT_EQ(set.list_frames(0x4400, 64), (std::vector<u16>{0x0100, 0x0200}));  // one pass

    // Lookup: between two frames, the last one.
    EXPECT_EQ(set.frame(0x0150), nullptr);
    EXPECT_EQ(set.frame(0x0200)->address, 0x0200);
    EXPECT_EQ(set.frame(0x0201), nullptr);
}

struct Rendering : SpriteImage {
    GfxSet gfx;
    Rendering() {
        gfx.objects.assign(256 * GfxSet::OBJECT_COUNT, 15);
        // Picture 1: pen 0 at (0, 0), pen 3 across row 1 left half, pen 5 at (15, 15).
        u8* p = &gfx.objects[256];
        p[0] = 0;
        for (int x = 0; x < 8; ++x) p[16 + x] = 3;
        p[255] = 5;
        gfx.objects[256 * 0x1FFF + 0] = 7;
        gfx.objects[0] = 8;
        for (int c = 0; c < 16; ++c) {
            set.play_palettes[c] = static_cast<u16>(c == 0 ? 0x000F : 0x1110 * c + 0xF);
            set.screen_palettes[32 + c] = 0xF00F;  // bright red
        }
    }
};

TEST_F(Rendering, RenderedPixelsFollowTheBoxAndThePens) {
    Frame f;
    f.left = -8;
    f.top = -32;
    f.right = 8;
    f.bottom = 0;
    f.columns = {{-8, -32, 1, 2, false}};
    std::vector<u32> px = set.render(gfx, f);
    ASSERT_EQ(px.size(), 512u);
    EXPECT_EQ(px[0], 0xFF000000u);  // pen 0 of palette word 0x000F at the box's top-left
    u32 grey3 = level_palette_rgb(0x333F);
    u32 abgr3 = (grey3 & 0xFF00FF00u) | ((grey3 >> 16) & 0xFF) | ((grey3 << 16) & 0xFF0000u);
    EXPECT_EQ(px[16 + 7], abgr3);
    EXPECT_EQ(px[16 + 8], 0u);  // pen 15 is transparent
    EXPECT_EQ(px[15 * 16 + 15], level_palette_rgb(0x555F));  // grey: the byte swap shows not
    EXPECT_EQ(px[16 * 16], 0u);  // second picture (2) is blank

    // A flipped column mirrors each picture in place.
    f.columns[0].flip = true;
    px = set.render(gfx, f);
    EXPECT_EQ(px[15], 0xFF000000u);
    EXPECT_EQ(px[16 + 8], abgr3);
    EXPECT_EQ(px[16 + 7], 0u);

    // Screen frames with palette 6 draw with screen palette 2; red lands in the low byte.
    f.columns[0].flip = false;
    f.screen = true;
    f.palette = 6;
    px = set.render(gfx, f);
    EXPECT_EQ(px[0], 0xFF0000F0u);

    // Picture numbers wrap from 0x1FFF to 0.
    f.screen = false;
    f.palette = 0;
    f.columns = {{-8, -32, 0x1FFF, 2, false}};
    px = set.render(gfx, f);
    EXPECT_EQ(px[0] & 0xFFFFFF, level_palette_rgb(0x777F) & 0xFFFFFF);
    EXPECT_EQ(px[16 * 16] & 0xFFFFFF, level_palette_rgb(0x888F) & 0xFFFFFF);
}

TEST_F(Rendering, DrawClipsAndEmptyBoxesRenderNothing) {
    Frame f;
    f.columns = {{0, 0, 1, 1, false}};
    std::vector<u32> buffer(8 * 8, 0x12345678u);
    set.draw(gfx, f, buffer.data(), 8, 8, -1, -1, nullptr);  // pixel (1, 1) of the picture at (0, 0)
    EXPECT_EQ(buffer[0], level_palette_rgb(0x333F));
    EXPECT_EQ(buffer[6], level_palette_rgb(0x333F));
    EXPECT_EQ(buffer[7], 0x12345678u);
    u16 own[16] = {};
    own[3] = 0xFFFF;
    set.draw(gfx, f, buffer.data(), 8, 8, -1, -1, own);
    EXPECT_EQ(buffer[0], 0xFFF0F0F0u);
    // Entirely outside: nothing written, nothing read out of bounds.
    set.draw(gfx, f, buffer.data(), 8, 8, 100, -100, nullptr);

    for (auto box : {std::array<int, 4>{0, 0, 0, 16}, std::array<int, 4>{8, 0, -8, 16},
                     std::array<int, 4>{8, 16, -8, 0}}) {
        f.left = box[0];
        f.top = box[1];
        f.right = box[2];
        f.bottom = box[3];
        EXPECT_TRUE(set.render(gfx, f).empty());
    }
    // Graphics that were never decoded draw nothing.
    f.left = f.top = 0;
    f.right = f.bottom = 16;
    EXPECT_EQ(set.render(GfxSet{}, f), std::vector<u32>(256, 0));
}
