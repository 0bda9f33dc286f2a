// Video: scenes in video RAM rendered, converted with frame_rgb, written as PNG and read back
// with libpng; lazy rendering around register writes; the 32V and VBLANK events; palette.
#include "board/board.h"
#include "support/board_support.h"
#include "support/files.h"
#include "support/rom_builder.h"

#include <gtest/gtest.h>
#include <png.h>

#include <map>

namespace {

using testsupport::RecordingLink;
using testsupport::run_frames;

constexpr int W = Board::WIDTH;
constexpr int H = Board::HEIGHT;

// Graphics of the scenes.
constexpr int TILE_GRADIENT = 1;  // pixel (r + c) & 15
constexpr int TILE_NINE = 2;      // all 9: a playfield pixel that can stay in front
constexpr int TILE_SEVEN = 3;     // all 7: always covered
constexpr int TILE_COLUMNS = 4;   // pixel c + 1
constexpr int TILE_ROWS = 5;      // pixel r + 1
constexpr int TILE_BANKED = 1025; // all 4, reached through tile bank 1
constexpr int PIC_COLUMNS = 10;   // pixel c; column 15 transparent
constexpr int PIC_FIVE = 11;      // all 5
constexpr int CHAR_CHECK = 3;     // pixel (r * 8 + c) % 4; 0 transparent

// r * 8 is a multiple of 4, so this is c % 4 in every row and columns 0 and 4 are the transparent
// ones. The ROM builder and the expected pictures both call it, so they cannot drift apart.
u8 char_pixel(int r, int c) { return u8((r * 8 + c) % 4); }

// Built once and shared by every fixture. Starting from zero-filled ROMs leaves tile 0 blank, so
// playfield cells that a test does not set show pen 128.
RomSet const& scene_set() {
    static RomSet const set = [] {
        RomSet s = testsupport::make_rom_set(testsupport::Fill::zero);
        u8 t[64], o[256], ch[64];
        for (int i = 0; i < 64; i++) t[i] = u8(((i >> 3) + (i & 7)) & 15);
        testsupport::put_tile(s, TILE_GRADIENT, t);
        testsupport::fill_tile(s, TILE_NINE, 9);
        testsupport::fill_tile(s, TILE_SEVEN, 7);
        for (int i = 0; i < 64; i++) t[i] = u8((i & 7) + 1);
        testsupport::put_tile(s, TILE_COLUMNS, t);
        for (int i = 0; i < 64; i++) t[i] = u8((i >> 3) + 1);
        testsupport::put_tile(s, TILE_ROWS, t);
        testsupport::fill_tile(s, TILE_BANKED, 4);
        // Each pixel holds its column number. Value 0 is drawn like other values for motion
        // objects; it is 15 that lets the layers below through.
        for (int i = 0; i < 256; i++) o[i] = u8(i & 15);
        testsupport::put_object(s, PIC_COLUMNS, o);
        testsupport::fill_object(s, PIC_FIVE, 5);
        for (int i = 0; i < 64; i++) ch[i] = char_pixel(i >> 3, i & 7);
        testsupport::put_char(s, CHAR_CHECK, ch);
        return s;
    }();
    return set;
}

// Palette word of pen i: distinct colour codes 0-12 at full intensity, so that every pen
// has its own colour.
u16 pen_word(int i) { return u16((i % 13) << 12 | (i / 13 % 13) << 8 | (i / 169) << 4 | 0xF); }

// Vertical position field for an object whose first line is top: the distance is counted upwards
// from its bottom edge, modulo 512, and sits in bits 6-14. For top 200 and height 1 it is -216 &
// 0x1FF = 296. The height must also be given in word 1, as height - 1 from bit 11 up.
u16 mo_word0(int top, int height) {
    int v = (-top - 16 * height) & 0x1FF;
    return u16(v << 6);
}

class BoardVideo : public ::testing::Test {
protected:
    // Must stay declared before board: members are built in declaration order and board's
    // constructor takes the link.
    RecordingLink link;
    Board board{scene_set(), link};

    BoardVideo() {
        link.board = &board;
        for (int i = 0; i < 256; i++) board.palette_ram[i] = pen_word(i);
    }

    // Stores straight into RAM instead of through main_write16. The map has 128 words a row and 32
    // rows to a half: cell(40, 10) goes to half 1, word 8 * 128 + 10 = 1034.
    void cell(int row, int col, u16 word) { board.playfield_ram[row >> 5][(row & 31) * 128 + col] = word; }
    // Fields used here: word 1 has the picture, word 2 x from bit 6, word 3 the next entry from
    // bit 3, colour from bit 12 and priority from bit 14.
    void mo(int n, u16 w0, u16 w1, u16 w2, u16 w3) {
        u16* e = &board.mo_ram[4 * n];
        e[0] = w0, e[1] = w1, e[2] = w2, e[3] = w3;
    }
    // Gives a pen number, not a colour. Motion objects use pens from 0 (colour * 16 + value), text
    // from 64 (colour * 4 + value) and the playfield from 128 (colour * 16 + value).
    u16 px(int x, int y) const { return board.frame_buffer[size_t(y) * W + x]; }
    // Both ends are included. Starting a line does not draw it, so a caller that reads pixels must
    // go on to a line or write that makes the board catch up.
    void lines(int from, int to) {
        for (int l = from; l <= to; l++) board.begin_line(l);
    }
};

// Reads an RGB PNG with libpng; empty on failure.
std::vector<u8> read_png_rgb(std::string const& path, int& w, int& h) {
    png_image img{};
    img.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&img, path.c_str())) return {};
    // The format has to be set between the two libpng calls: the buffer size below is computed
    // from it, and the finishing call converts to it.
    img.format = PNG_FORMAT_RGB;
    std::vector<u8> buf(PNG_IMAGE_SIZE(img));
    // Row stride 0 means tightly packed rows. w and h are set only after this succeeds, so a
    // failed read leaves the caller's zeros and its size checks fail.
    if (!png_image_finish_read(&img, nullptr, buf.data(), 0, nullptr)) return {};
    w = int(img.width);
    h = int(img.height);
    return buf;
}

// The scene: a gradient tile, a tile in playfield half 2, a motion-object chain 0 -> 5 -> 0
// (entry 7 unlinked), a text cell alone and one over the motion objects.
TEST_F(BoardVideo, SceneRendersAndSurvivesPngPixelByPixel) {
    cell(2, 3, 3 << 11 | TILE_GRADIENT);
    cell(40, 10, 5 << 11 | TILE_NINE);
    mo(0, mo_word0(200, 1), PIC_COLUMNS, 100 << 6, 5 << 3 | 2 << 12);
    // Entry 5 has x 0, but with the two top bits of word 1 set it appears mirrored and 16 pixels
    // right of entry 0, at x 116. Its link back to 0 closes the chain.
    mo(5, mo_word0(200, 1), 0xC000 | PIC_COLUMNS, 0, 0 << 3 | 1 << 12);
    mo(7, mo_word0(200, 1), PIC_FIVE, 300 << 6, 7 << 3);
    board.alpha_ram[10 * 64 + 20] = 6 << 13 | CHAR_CHECK;
    board.alpha_ram[25 * 64 + 13] = 6 << 13 | CHAR_CHECK;
    run_frames(board);

    // Works out the pen from the front layer to the back, and the first match wins: text, motion
    // objects, playfield, background. A transparent character pixel falls through, so (104, 200)
    // gives entry 0's 32 + 4 = 36. The object ranges leave out x 115 and 116, where both pictures
    // have their transparent column.
    auto expected = [](int x, int y) -> int {
        if (y >= 80 && y < 88 && x >= 160 && x < 168 && char_pixel(y - 80, x - 160))
            return 64 + 24 + char_pixel(y - 80, x - 160);
        if (y >= 200 && y < 208 && x >= 104 && x < 112 && char_pixel(y - 200, x - 104))
            return 64 + 24 + char_pixel(y - 200, x - 104);
        if (y >= 200 && y < 216 && x >= 100 && x < 115) return 32 + (x - 100);         // entry 0
        if (y >= 200 && y < 216 && x >= 117 && x < 132) return 16 + (15 - (x - 116));  // entry 5, flipped
        if (y >= 16 && y < 24 && x >= 24 && x < 32) return 128 + 48 + ((y - 16 + x - 24) & 15);
        if (y >= 320 && y < 328 && x >= 80 && x < 88) return 128 + 80 + 9;
        return 128;
    };
    for (int y = 0; y < H; y++)
        for (int x = 0; x < W; x++) ASSERT_EQ(px(x, y), expected(x, y)) << x << "," << y;

    std::vector<u32> rgb(size_t(W) * H);
    board.frame_rgb(rgb.data());
    testsupport::TempDir dir;
    std::string path = dir.file("scene.png");
    ASSERT_TRUE(write_png(path, rgb.data(), W, H));
    int w = 0, h = 0;
    std::vector<u8> png = read_png_rgb(path, w, h);
    ASSERT_EQ(w, W);
    ASSERT_EQ(h, H);
    for (int y = 0; y < H; y++)
        for (int x = 0; x < W; x++) {
            // The expected colour comes from the expected pen, not from rgb, so frame_rgb is
            // checked along with the PNG round trip. The mask drops the top byte, as the file is
            // read back without alpha.
            u32 c = Board::raw_rgb(pen_word(expected(x, y)));
            u8 const* p = &png[(size_t(y) * W + x) * 3];
            ASSERT_EQ((u32(p[0]) << 16 | u32(p[1]) << 8 | p[2]), c & 0xFFFFFF) << x << "," << y;
        }
    // Setting this environment variable to a path keeps a copy of the picture for viewing; the
    // result of the write does not affect the test.
    if (char const* keep = std::getenv("KYX_KEEP_PNG")) write_png(keep, rgb.data(), W, H);
}

TEST_F(BoardVideo, ScrollAndTileBanksMoveThePlayfield) {
    cell(2, 3, 3 << 11 | TILE_GRADIENT);
    cell(2, 4, 0x0400 | 1);  // bank pick: tile_banks[1] = 1 gives tile 1025
    cell(0, 0, 7 << 11 | TILE_NINE);
    board.main_write16(0x1700, 3 << 6, 0xFFFF);      // 3 pixels left
    // The scroll value starts at bit 6 and the low bits carry the tile bank, so one write sets
    // both.
    board.main_write16(0x1780, 5 << 6 | 1, 0xFFFF);  // row 5 at line 0, tile bank 1
    EXPECT_EQ(board.tile_banks[1], 1);
    run_frames(board);
    for (int y = 0; y < H; y++)
        for (int x = 0; x < W; x++) {
            // Map position seen at this screen pixel: with scroll (3, 5), the cell at map (24, 16)
            // starts at screen (21, 11).
            int mx = x + 3, my = y + 5;
            int e = 128;
            if (my < 8 && mx < 8) e = 128 + 7 * 16 + 9;
            if (my >= 16 && my < 24 && mx >= 24 && mx < 32) e = 128 + 48 + ((my - 16 + mx - 24) & 15);
            if (my >= 16 && my < 24 && mx >= 32 && mx < 40) e = 128 + 4;
            ASSERT_EQ(px(x, y), e) << x << "," << y;
        }
    // Wrapping: the map is 1024 x 512 pixels; scroll to (1020, 509) and cell (0, 0) shows
    // at x 4-11, y 3-10.
    board.main_write16(0x1700, 1020 << 6, 0xFFFF);
    board.main_write16(0x1780, 509 << 6 | 0x10, 0xFFFF);  // latched for the next frame
    run_frames(board);
    EXPECT_EQ(board.vscroll_offset, 509);
    // (4 + 1020) % 1024 = 0 and (3 + 509) % 512 = 0, so this is the first pixel of cell (0, 0);
    // (11, 10) is its last, and the two checks after that lie just outside it.
    EXPECT_EQ(px(4, 3), 128 + 7 * 16 + 9);
    EXPECT_EQ(px(11, 10), 128 + 7 * 16 + 9);
    EXPECT_EQ(px(3, 3), 128);
    EXPECT_EQ(px(4, 2), 128);
}

TEST_F(BoardVideo, ScrollWritesTakeEffectFromTheNextLine) {
    for (int c = 0; c < Board::MAP_CELLS; c++) board.playfield_ram[c >> 12][c & 0xFFF] = TILE_COLUMNS;
    lines(0, 100);
    board.main_write16(0x1700, 3 << 6, 0xFFFF);
    lines(101, 415);
    EXPECT_EQ(px(0, 100), 128 + 1);
    EXPECT_EQ(px(0, 101), 128 + 4);
    EXPECT_EQ(px(0, 383), 128 + 4);

    // The horizontal scroll of 3 is still set, but these tiles have equal pixels along a row, so
    // only the vertical scroll matters from here on.
    for (int c = 0; c < Board::MAP_CELLS; c++) board.playfield_ram[c >> 12][c & 0xFFF] = TILE_ROWS;
    lines(0, 100);
    board.main_write16(0x1780, 0x10 | 40 << 6, 0xFFFF);  // bit 4: waits for line 0
    lines(101, 200);
    board.main_write16(0x1780, 16 << 6, 0xFFFF);  // at once: line 200 shows map row 16
    lines(201, 415);
    EXPECT_EQ(px(0, 200), 128 + 1 + (200 & 7));
    EXPECT_EQ(px(0, 201), 128 + 1 + (17 & 7));
    EXPECT_EQ(px(0, 207), 128 + 1 + (23 & 7));
    EXPECT_EQ(board.vscroll_latched, 40);
    lines(0, 415);
    EXPECT_EQ(board.vscroll_offset, 40);
    EXPECT_EQ(px(0, 0), 128 + 1 + (40 & 7));
}

TEST_F(BoardVideo, LinesAreDrawnLazilyAndOnce) {
    board.select_video_page(0);
    lines(0, 63);
    EXPECT_EQ(board.rendered_line, -1);
    board.begin_line(64);
    EXPECT_EQ(board.rendered_line, 63);
    lines(65, 150);
    // Changing the head of the object chain would alter lines already begun, so the board first
    // draws through the current line, 150.
    board.main_write16(0x3806, 0, 0xFFFF);  // entry 0's link word
    EXPECT_EQ(board.rendered_line, 150);
    board.main_write16(0x3804, 0, 0xFFFF);  // other words draw nothing
    board.main_write16(0x1700, 0, 0xFFFF);  // an unchanged scroll draws nothing
    lines(151, 160);
    EXPECT_EQ(board.rendered_line, 150);
    lines(161, 384);
    EXPECT_EQ(board.rendered_line, 383);
    EXPECT_EQ(board.frame_number, 1u);
    lines(385, 415);
    // A new frame starts with nothing drawn.
    board.begin_line(0);
    EXPECT_EQ(board.rendered_line, -1);
}

TEST_F(BoardVideo, VideoEventsRaiseTheirFlagsAtTheirLines) {
    // Enables both events: 32V shows up as 4 in the link's lines and VBLANK as 8.
    board.irq_enable = 0x0C;
    std::vector<std::pair<int, u8>> events;
    for (int l = 0; l < Board::LINES_PER_FRAME; l++) {
        size_t before = link.line_changes.size();
        board.begin_line(l);
        for (size_t i = before; i < link.line_changes.size(); i++)
            events.push_back({link.line_changes[i].line, link.line_changes[i].lines});
        // Without the acknowledge the flag would stay up and the next event would change nothing
        // on the link. The changes made by the acknowledges are discarded by the clear below, so
        // events holds only the raises.
        if (board.irq_32v) board.main_write16(0x15C0, 0, 0x00FF);  // the CPU's acknowledge
        if (board.irq_vblank) board.main_write16(0x15E0, 0, 0x00FF);
        link.line_changes.clear();
    }
    std::vector<std::pair<int, u8>> const want = {{0, 4},   {64, 4},  {128, 4}, {192, 4},
                                                  {256, 4}, {320, 4}, {384, 4}, {384, 0xC}};
    EXPECT_EQ(events, want);

    // An event with its enable bit clear clears a flag left set.
    board.irq_enable = 0;
    board.irq_32v = board.irq_vblank = 1;
    board.begin_line(64);
    EXPECT_EQ(board.irq_32v, 0);
    EXPECT_EQ(board.irq_vblank, 1);
    board.begin_line(384);
    EXPECT_EQ(board.irq_vblank, 0);
    EXPECT_EQ(link.lines, 0);
}

TEST_F(BoardVideo, MotionObjectsClipAtTheEdgesAndStackPictures) {
    mo(0, mo_word0(10, 2), 1 << 11 | PIC_COLUMNS, 1020 << 6, 1 << 3);
    mo(1, mo_word0(100, 1), PIC_FIVE, 600 << 6, 2 << 3);
    mo(2, mo_word0(-8, 1), PIC_COLUMNS, 200 << 6, 2 << 3);  // top above the screen
    run_frames(board);
    for (int x = 0; x < 11; x++) EXPECT_EQ(px(x, 10), 4 + x) << x;
    EXPECT_EQ(px(11, 10), 128) << "column 15 is transparent";
    EXPECT_EQ(px(0, 26), 5) << "second picture of the stack: picture + 1";
    EXPECT_EQ(px(0, 42), 128);
    for (int x = 0; x < W; x++) ASSERT_EQ(px(x, 100), 128) << x;
    EXPECT_EQ(px(200, 0), 0);
    EXPECT_EQ(px(201, 7), 1);
    EXPECT_EQ(px(200, 8), 128);
    // An entry linking to itself ends the walk after it.
    mo(0, mo_word0(10, 1), PIC_FIVE, 50 << 6, 0 << 3);
    run_frames(board);
    EXPECT_EQ(px(50, 10), 5);
    // Entry 0 now links to itself, so entry 2 is no longer reached although its words are still in
    // RAM.
    EXPECT_EQ(px(200, 0), 128);
}

TEST_F(BoardVideo, PlayfieldPixelsEightToFifteenStayInFrontByPriority) {
    // PF stays in front (1) or the motion object shows (0), by [MO priority][PF priority].
    int const front[4][4] = {{1, 1, 0, 0}, {0, 1, 1, 0}, {0, 0, 1, 1}, {1, 0, 0, 1}};
    for (int mp = 0; mp < 4; mp++)
        for (int pp = 0; pp < 4; pp++) {
            SCOPED_TRACE(testing::Message() << "MO " << mp << " PF " << pp);
            cell(1, 1, u16(pp << 14 | 2 << 11 | TILE_NINE));
            cell(1, 2, u16(pp << 14 | 2 << 11 | TILE_SEVEN));
            mo(0, mo_word0(8, 1), PIC_FIVE, 4 << 6, u16(mp << 14 | 3 << 12));
            run_frames(board);
            EXPECT_EQ(px(8, 8), front[mp][pp] ? 128 + 32 + 9 : 48 + 5);
            EXPECT_EQ(px(16, 8), 48 + 5) << "pixel value 7 is always covered";
        }
}

TEST_F(BoardVideo, DebugSwitchesHideLayersAndRecordTileCodes) {
    cell(0, 0, 1 << 11 | TILE_NINE);
    cell(0, 1, (TILE_BANKED & 0x3FF) | 0x400);
    board.tile_banks[1] = 1;
    mo(0, mo_word0(0, 1), PIC_FIVE, 0, 2 << 14);  // in front of playfield priority 0
    board.alpha_ram[0] = CHAR_CHECK;
    board.record_tile_codes = true;
    run_frames(board);
    EXPECT_EQ(px(1, 0), 64 + 1);
    // Character column 4 is transparent, so the motion object shows here.
    EXPECT_EQ(px(4, 0), 5);
    EXPECT_EQ(board.tile_codes[0 * W + 9], TILE_BANKED);
    EXPECT_EQ(board.tile_codes[20 * W + 1], 0);
    // The recorded code is the playfield's own, even where another layer covers it.
    EXPECT_EQ(board.tile_codes[0], TILE_NINE);

    // The switches add up, so pixel (1, 0) uncovers one layer after another: text 65, object 5,
    // playfield 153, then pen 0.
    board.hide_text = true;
    run_frames(board);
    EXPECT_EQ(px(1, 0), 5);
    board.hide_sprites = true;
    run_frames(board);
    EXPECT_EQ(px(1, 0), 128 + 16 + 9);
    board.hide_playfield = true;
    run_frames(board);
    EXPECT_EQ(px(1, 0), 0);
    EXPECT_EQ(px(300, 300), 0);
    board.hide_sprites = false;
    run_frames(board);
    EXPECT_EQ(px(1, 0), 5) << "with no playfield the motion object shows over pen 0";
}

TEST(BoardPalette, RawRgbConvertsIntensityAndColourCodes) {
    struct Case {
        u16 word;
        u32 rgb;
    };
    // The nibbles are red, green and blue codes, then intensity. Intensity 0 is black whatever the
    // codes, and code 0 is black even at full intensity. Codes 12 and 13 look alike, which is why
    // pen_word stops at 12.
    Case const cases[] = {
        {0xFFFF, 0xFFF0F0F0}, {0xFFF0, 0xFF000000}, {0x8881, 0xFF4D4D4D},
        {0x0000, 0xFF000000}, {0xF00F, 0xFFF00000}, {0x0F0F, 0xFF00F000},
        {0x00FF, 0xFF0000F0}, {0x1238, 0xFF24303C},  // 193 x (3, 4, 5) >> 4
        {0xDC0C, 0xFFC9C900},  // codes 13 and 12 both give 14
    };
    for (Case const& c : cases) EXPECT_EQ(Board::raw_rgb(c.word), c.rgb) << std::hex << c.word;
}

TEST_F(BoardVideo, FrameRgbUsesThePaletteOfTheLastVblank) {
    run_frames(board);
    std::vector<u32> rgb(size_t(W) * H);
    board.frame_rgb(rgb.data());
    EXPECT_EQ(rgb[0], Board::raw_rgb(pen_word(128)));
    lines(0, 383);
    board.palette_ram[128] = 0xFFFF;
    board.frame_rgb(rgb.data());
    EXPECT_EQ(rgb[0], Board::raw_rgb(pen_word(128)));
    board.begin_line(384);
    board.frame_rgb(rgb.data());
    EXPECT_EQ(rgb[0], 0xFFF0F0F0u);
    EXPECT_EQ(rgb.back(), 0xFFF0F0F0u);
}

}  // namespace
