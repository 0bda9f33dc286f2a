// Sprite lists, the sprite-piece queue, showing objects, object motion and clearing.
#include "board/romzip.h"
#include "logic/ram_map.h"
#include "support/board_support.h"
#include "support/files.h"
#include "support/logic_harness.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace {

using t11rt::T;
using testsupport::LogicHarness;
namespace ram = logic::ram;

constexpr u16 APPLY_QUEUED = 0xB03C, CHAINS_A = 0xB092, CHAINS_B = 0xB120, BUILD = 0xB1EA;
constexpr u16 MOVE_OBJECTS = 0xB378, SHOW_OBJECT = 0xB4B6, QUEUE_PIECE_COUNT = 0xB602;
constexpr u16 CLEAR_OBJECTS = 0xBA2E, SPRITE_LINK = 0xB1C8;
constexpr u16 LINK = 0xAE02, UNLINK = 0xACE6, CLEAR_TEXT_RAM = 0x8D3E;
constexpr u8 TYPE = 3;

u16 mo(int entry, int word) { return u16(0x3800 + 8 * entry + 2 * word); }

struct Sprites : testing::Test {
    LogicHarness h;
    std::vector<std::pair<u16, u16>> links, unlinks;  // (entry, list) of each call

    void SetUp() override {
        h.image.fixed_bytes(0xFD7C, {0x02, 0x04, 0x08, 0x10, 0x20, 0x40});
        h.image.window16(0x0000, u16(0x5BCC + 2 * TYPE), 0x0100);  // the type's y reach
        h.image.window8(0x0000, u16(0x5C96 + TYPE), 3);            // and piece count
        h.image.window8(0x0000, u16(0x5C96 + 4), 2);
        auto args = [](std::vector<std::pair<u16, u16>>& into) {
            return [&into] { into.push_back({t11rt::rw(u16(T.r[6] + 2)), t11rt::rw(u16(T.r[6] + 4))}); };
        };
        h.stand_in("F", LINK, args(links));
        h.stand_in("F", UNLINK, args(unlinks));
        h.board().select_video_page(0);
        T.r[6] = 0x0F00;
    }
    // Calls the routine with the stack as it stands; the stack comes back as it was.
    void run(u16 pc) {
        const u16 sp = T.r[6];
        ASSERT_TRUE(h.call(pc).finished);
        EXPECT_EQ(T.r[6], sp);
    }
    void obj16(ram::Cell const& cell, int slot, u16 v) { h.set_ram16(cell.at(slot), v); }
    void obj8(ram::Cell const& cell, int slot, u8 v) { h.set_ram8(cell.at(slot), v); }
    // The 32V handlers page in the type banks (registers only) before these routines run.
    void type_banks() {
        h.board().banks[0] = Board::bank_from_word(0x0000);
        h.board().banks[1] = Board::bank_from_word(0x0400);
    }
    u16 vid(u16 address) { return h.board().mo_ram[(address - 0x3800) / 2]; }
    void set_vid(u16 address, u16 v) { h.board().mo_ram[(address - 0x3800) / 2] = v; }
};

// ---------------------------------------------------------------------------------------------
// Chain passes

TEST_F(Sprites, ChainPassesLinkAndUnlinkByBand) {
    struct Case {
        const char* what;
        u16 pass;
        u8 flags, req;
        u16 y, x;
        int action;  // +1 link, -1 unlink, 0 nothing
    };
    // List 0's bound: 0x4F80 - 0x0100. List 1: y at most 0x5080 and y + 0x0100 at least 0x2000.
    const Case cases[] = {
        {"list 0: kept at the bound", CHAINS_A, 0x82, 3, 0x4E80, 0xD400, 0},
        {"list 0: above the bound", CHAINS_A, 0x82, 3, 0x4E7F, 0xD400, -1},
        {"list 0: left of the screen", CHAINS_A, 0x82, 3, 0x4E80, 0xD3FF, -1},
        {"list 0: no longer shown", CHAINS_A, 0x02, 3, 0x4E80, 0xD400, -1},
        {"list 0: taken below the bound", CHAINS_A, 0x80, 3, 0x4E81, 0xD400, +1},
        {"list 0: not taken at the bound", CHAINS_A, 0x80, 3, 0x4E80, 0xD400, 0},
        {"list 0: not taken left", CHAINS_A, 0x80, 3, 0x5000, 0xD3FF, 0},
        {"list 0: no pieces", CHAINS_A, 0x80, 0, 0x5000, 0xD400, 0},
        {"list 0: not shown", CHAINS_A, 0x00, 3, 0x5000, 0xD400, 0},
        {"list 1: kept at 0x5080", CHAINS_B, 0x84, 3, 0x5080, 0xD400, 0},
        {"list 1: below 0x5080", CHAINS_B, 0x84, 3, 0x5081, 0xD400, -1},
        {"list 1: reach above the top", CHAINS_B, 0x84, 3, 0x1EFF, 0xD400, -1},
        {"list 1: reach at the top", CHAINS_B, 0x84, 3, 0x1F00, 0xD400, 0},
        {"list 1: left", CHAINS_B, 0x84, 3, 0x3000, 0xD3FF, -1},
        {"list 1: not taken at 0xD400", CHAINS_B, 0x80, 3, 0x3000, 0xD400, 0},
        {"list 1: taken right of 0xD400", CHAINS_B, 0x80, 3, 0x3000, 0xD401, +1},
        {"list 1: not taken below", CHAINS_B, 0x80, 3, 0x5081, 0xD401, 0},
        {"list 1: no pieces", CHAINS_B, 0x80, 0, 0x3000, 0xD401, 0},
    };
    type_banks();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        links.clear();
        unlinks.clear();
        h.set_ram8(ram::object_chain, 9);
        obj8(ram::obj_type, 9, TYPE);
        obj8(ram::obj_flags, 9, c.flags);
        obj8(ram::obj_sprite_req, 9, c.req);
        obj16(ram::obj_screen_y, 9, c.y);
        obj16(ram::obj_screen_x, 9, c.x);
        run(c.pass);
        const std::pair<u16, u16> call{u16(c.pass == CHAINS_A ? 9 : 41), u16(c.pass == CHAINS_A ? 0 : 1)};
        using Calls = std::vector<std::pair<u16, u16>>;
        const Calls none, one{call};
        EXPECT_EQ(links, c.action > 0 ? one : none);
        EXPECT_EQ(unlinks, c.action < 0 ? one : none);
    }
    // No object: both passes return at once.
    links.clear();
    h.set_ram8(ram::object_chain, 0xFF);
    run(CHAINS_A);
    run(CHAINS_B);
    EXPECT_TRUE(links.empty());
}

// ---------------------------------------------------------------------------------------------
// Building the list's hardware entries

struct Build : Sprites {
    // Slot 5: a three-piece chain 3 -> 4 -> 5 whose frame has two strips under one shared row
    // byte; slot 6: a two-piece chain 8 -> 9 with a row byte per strip; slot 7 held.
    void SetUp() override {
        Sprites::SetUp();
        h.set_ram8(ram::sprite_half, 1);
        h.set_ram8(ram::sprite_heads + 1, 32 + 5);
        h.set_ram8(ram::sprite_next + 37, 32 + 6);
        h.set_ram8(ram::sprite_next + 38, 32 + 7);
        h.set_ram8(ram::sprite_next + 39, 0xFF);
        h.set_ram16(ram::sprite_first.at(37), 8 * 3);
        h.set_ram16(ram::sprite_first.at(38), 8 * 8);
        h.set_ram16(ram::sprite_first.at(39), 8 * 12);
        const int chain[][2] = {{3, 4}, {4, 5}, {5, 8}, {8, 9}, {9, 31}, {12, 13}};
        for (auto [e, next] : chain) set_vid(mo(e, 3), u16(0xF000 | next * 8 | 0x0004));
        for (int e : {3, 4, 5, 8, 9, 12}) {
            set_vid(mo(e, 0), 0x1111);
            set_vid(mo(e, 1), 0x2222);
            set_vid(mo(e, 2), 0x3333);
        }
        for (int s : {5, 6, 7}) obj8(ram::obj_type, s, TYPE);
        obj8(ram::obj_flags, 5, 0x84 | 0x10);
        obj8(ram::obj_flags, 6, 0x84 | 0x10);
        obj8(ram::obj_flags, 7, 0x84 | 0x10 | 0x40);
        obj8(ram::obj_sprite_req, 5, 3);
        obj8(ram::obj_sprite_req, 6, 2);
        obj8(ram::obj_sprite_req, 7, 1);
        obj8(ram::obj_mode, 5, 0x20);
        obj8(ram::obj_mode, 6, 0x10);
        obj16(ram::obj_screen_x, 5, 0x4000);
        obj16(ram::obj_screen_y, 5, 0x2345);
        obj16(ram::obj_screen_x, 6, 0x5000);
        obj16(ram::obj_screen_y, 6, 0x3003);
        // Animation entries (type banks) naming the frames (frame banks, offset + 0x4000).
        obj16(ram::obj_anim, 5, 0x4800);
        obj16(ram::obj_anim, 6, 0x4802);
        h.image.window_words(0x0000, 0x4800, {0x0100, 0x0120});
        h.image.window_bytes(0x3000, 0x4100, {0xFE, 0x83, 0x02, 0x01, 0x01, 0x02, 0x82});
        h.image.window_bytes(0x3000, 0x4120, {0x03, 0x01, 0xFF, 0x10, 0x00, 0x01, 0x11, 0x00});
        h.select_banks(0x1000, 0x1400);
        type_banks();
    }
};

TEST_F(Build, RebuildsFromTheFrameAndLeavesHeldObjects) {
    run(BUILD);
    // Slot 5: x -2 (-128 in scroll units), control 0x83: one shared row byte 2.
    const u16 row5 = u16(((0x2345 & ~7) | 3) + 64 * 2);
    EXPECT_EQ(h.ram16(ram::obj_sprite_dx.at(5)), u16(-128));
    EXPECT_EQ(vid(mo(3, 0)), row5);
    EXPECT_EQ(vid(mo(3, 1)), 0x0101);               // first strip: bit 15 clear
    EXPECT_EQ(vid(mo(3, 2)), u16(0x4000 - 128));
    EXPECT_EQ(vid(mo(3, 3)), 0x2000 | 4 * 8 | 4);   // mode in the high byte, low bits kept
    EXPECT_EQ(vid(mo(4, 0)), row5);
    EXPECT_EQ(vid(mo(4, 1)), 0x8202);               // the frame's last strip
    EXPECT_EQ(vid(mo(4, 2)), 0x3333);               // only the first entry gets an x
    EXPECT_EQ(vid(mo(5, 0)), 0x1111);               // past the last strip: picture 0 only
    EXPECT_EQ(vid(mo(5, 1)), 0x0000);
    EXPECT_EQ(vid(mo(5, 3)), 0xF000 | 8 * 8 | 4);
    // Slot 6: control 0x01 (bits 0-2 into every row), a row byte before each picture word.
    const u16 base6 = u16((0x3003 & ~7) | 1);
    EXPECT_EQ(vid(mo(8, 0)), u16(base6 - 64));
    EXPECT_EQ(vid(mo(8, 1)), 0x0010);
    EXPECT_EQ(vid(mo(9, 0)), u16(base6 + 64));
    EXPECT_EQ(vid(mo(9, 1)), 0x8011);              // a later strip: bit 15 set
    EXPECT_EQ(vid(mo(9, 3)), 0x1000 | 31 * 8 | 4);
    EXPECT_EQ(h.ram8(ram::obj_flags.at(5)), 0x84);  // the rebuild request is done
    // Slot 7 holds its entries as they are.
    EXPECT_EQ(vid(mo(12, 0)), 0x1111);
    EXPECT_EQ(vid(mo(12, 3)), 0xF000 | 13 * 8 | 4);
    EXPECT_EQ(h.ram8(ram::obj_flags.at(7)), 0x84 | 0x10 | 0x40);
    // Frame banks by register only.
    EXPECT_EQ(h.board().banks[0], Board::bank_from_word(0x3000));
    EXPECT_EQ(h.board().banks[1], Board::bank_from_word(0x3400));
    EXPECT_EQ(h.ram16(ram::bank_a_copy), 0x1000);
}

TEST_F(Build, MovesChainsWithoutARebuildRequest) {
    run(BUILD);
    obj8(ram::obj_flags, 5, 0x84);
    obj16(ram::obj_screen_x, 5, 0x4400);
    obj16(ram::obj_dy, 5, 0x0040);
    const u16 row3 = vid(mo(3, 0)), row5 = vid(mo(5, 0));
    run(BUILD);
    EXPECT_EQ(vid(mo(3, 2)), u16(0x4400 - 128));
    EXPECT_EQ(vid(mo(3, 0)), u16(row3 + 0x40));
    EXPECT_EQ(vid(mo(4, 0)), u16(row3 + 0x40));
    EXPECT_EQ(vid(mo(5, 0)), u16(row5 + 0x40));
    EXPECT_EQ(vid(mo(3, 1)), 0x0101);
    // An empty list returns with the stack as it was.
    h.set_ram8(ram::sprite_heads + 1, 0xFF);
    run(BUILD);
}

TEST_F(Build, RenderedFrame) {
    // Pictures 0x101 and 0x202: a filled square and a ring, pen 5 of sprite colour group 1.
    u8 square[256], ring[256];
    for (int i = 0; i < 256; ++i) {
        square[i] = 5;
        const int r = i / 16, c = i % 16;
        ring[i] = (r < 2 || r > 13 || c < 2 || c > 13) ? 5 : 0;
    }
    // Picture codes take bits 0-2 of the row word (the frames' control bits 3 and 1).
    testsupport::put_object(h.rom, 3 << 11 | 0x101, square);
    testsupport::put_object(h.rom, 3 << 11 | 0x202, ring);
    testsupport::put_object(h.rom, 1 << 11 | 0x010, square);
    testsupport::put_object(h.rom, 1 << 11 | 0x011, ring);
    h.board().gfx.decode(h.rom);
    for (u16* p : {h.board().palette_ram, h.board().palette_snapshot}) {
        p[0] = 0x0000;
        for (int g = 0; g < 4; ++g) p[16 * g + 5] = u16(0xF00F >> (4 * g) | 0x000F);
    }
    run(BUILD);
    h.set_ram8(ram::sprite_half, 0);    // hardware entry 0 now points at list 1
    run(SPRITE_LINK);
    EXPECT_EQ(vid(0x3806), 8 * 3);
    h.board().rendered_line = -1;
    h.board().catch_up(383);
    std::vector<u32> rgb(Board::WIDTH * Board::HEIGHT);
    h.board().frame_rgb(rgb.data());
    testsupport::TempDir dir;
    const std::string path = dir.file("sprites_frame.png");
    ASSERT_TRUE(write_png(path, rgb.data(), Board::WIDTH, Board::HEIGHT)) << path;
    int lit = 0;
    for (u32 px : rgb) lit += (px & 0xFFFFFF) != (rgb[0] & 0xFFFFFF);
    // Two strips of slot 5 and two of slot 6: squares of 256 pixels, rings of 112.
    EXPECT_EQ(lit, 2 * 256 + 2 * 112);
}

// ---------------------------------------------------------------------------------------------
// The piece queue and showing objects

TEST_F(Sprites, QueueTakesFourRequestsAndDropsTheFifth) {
    h.select_banks(0x1000, 0x1400);
    const u16 slots[] = {9, 10, 11, 12, 13};
    for (int k = 0; k < 5; ++k) {
        T.r[6] = 0x0F00;
        h.push_args({slots[k], k % 2 ? u16(4) : u16(TYPE)});
        run(QUEUE_PIECE_COUNT);
        EXPECT_EQ(T.r[0], k < 4 ? slots[k] : 0x0400) << k;
        EXPECT_EQ(T.psw & 0xE0, 0) << k;
    }
    EXPECT_EQ(h.ram8(ram::sprite_req_count), 4);
    for (int e = 1; e <= 4; ++e) {
        EXPECT_EQ(h.ram8(u16(ram::piece_queue_slots + e - 1)), slots[4 - e]) << e;
        EXPECT_EQ(h.ram8(u16(ram::piece_queue_counts + e - 1)), (4 - e) % 2 ? 2 : 3) << e;
    }
    for (int k = 0; k < 4; ++k) EXPECT_EQ(h.ram8(ram::obj_flags.at(slots[k])), 0x60);
    EXPECT_EQ(h.ram8(ram::obj_flags.at(13)), 0);
    EXPECT_EQ(h.ram16(ram::bank_a_copy), 0x1000);
    EXPECT_EQ(h.board().banks[1], Board::bank_from_word(0x1400));
}

TEST_F(Sprites, QueuedCountsReachBothLists) {
    // Slot 9 in list 1, slot 10 not; slot 10's entry was already taken by list 0.
    h.set_ram8(ram::piece_queue_slots + 3, 9);
    h.set_ram8(ram::piece_queue_counts + 3, 3);
    h.set_ram8(ram::piece_queue_slots + 1, 10);
    h.set_ram8(ram::piece_queue_counts + 1, 2);
    h.set_ram8(ram::sprite_req_count, 2);
    obj8(ram::obj_flags, 9, 0x84 | 0x60);
    obj8(ram::obj_flags, 10, 0x80 | 0x40);
    run(APPLY_QUEUED);
    EXPECT_EQ(unlinks, (std::vector<std::pair<u16, u16>>{{41, 1}}));
    EXPECT_EQ(links, (std::vector<std::pair<u16, u16>>{{41, 1}}));
    EXPECT_EQ(h.ram8(ram::obj_sprite_req.at(9)), 3);
    EXPECT_EQ(h.ram8(ram::obj_sprite_req.at(10)), 2);
    EXPECT_EQ(h.ram8(ram::obj_flags.at(9)), 0x84 | 0x20);   // waits for list 0
    EXPECT_EQ(h.ram8(ram::obj_flags.at(10)), 0x80);
    EXPECT_EQ(h.ram8(ram::piece_queue_slots + 3), 9);
    EXPECT_EQ(h.ram8(ram::piece_queue_slots + 1), 0);        // both lists done: freed
    EXPECT_EQ(h.ram8(ram::sprite_req_count), 1);
    // With the count at 0 nothing is applied, whatever the slot bytes hold.
    h.set_ram8(ram::sprite_req_count, 0);
    h.set_ram8(ram::obj_sprite_req.at(9), 0);
    run(APPLY_QUEUED);
    EXPECT_EQ(h.ram8(ram::obj_sprite_req.at(9)), 0);
}

TEST_F(Sprites, ShowObjectRaisesOrRecomputesTheChain) {
    struct Case {
        const char* what;
        u8 chain_before;
        u16 argument;
        u8 chain_after, pieces;
    };
    const Case cases[] = {
        {"above the chain", 4, 9, 9, 3},
        {"below: highest busy slot from the old top", 12, 9, 11, 3},
        {"below, nothing busy above it", 8, 2, 8, 3},
        {"no chain yet", 0xFF, 2, 2, 3},
        {"below, nothing busy down to 0: the chain stays", 1, 0, 1, 0},
        {"without pieces", 4, 9 | 0x80, 9, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        h.machine->reset();
        h.select_banks(0x1000, 0x1400);
        h.set_ram8(ram::object_chain, c.chain_before);
        obj8(ram::obj_flags, 11, 0x04);           // busy by its flags
        obj8(ram::obj_type, 8, TYPE);             // busy by its type
        obj8(ram::obj_type, 9, TYPE);
        obj8(ram::obj_type, 2, TYPE);
        const int slot = c.argument & 0x7F;
        obj16(ram::obj_x, slot, 0x5000);
        obj16(ram::obj_y, slot, 0x1000);
        obj16(ram::obj_height, slot, 0x0200);
        obj16(ram::obj_dy, slot, 0x7777);
        h.set_ram16(ram::scroll_x, 0x1000);
        h.set_ram16(ram::scroll_y, 0x0100);
        h.set_ram8(ram::alloc_slot, 9);
        T.r[6] = 0x0F00;
        h.push_args({c.argument});
        T.psw = 0;
        run(SHOW_OBJECT);
        EXPECT_EQ(T.r[0], 2 * slot);
        EXPECT_EQ(h.ram8(ram::object_chain), c.chain_after);
        EXPECT_EQ(h.ram8(ram::obj_sprite_req.at(slot)), c.pieces);
        EXPECT_EQ(h.ram16(ram::obj_screen_x.at(slot)), 0x4000);
        EXPECT_EQ(h.ram16(ram::obj_screen_y.at(slot)), 0x1100);  // no height yet
        EXPECT_EQ(h.ram16(ram::obj_dy.at(slot)), 0);
        EXPECT_EQ(h.ram8(ram::obj_flags.at(slot)) & 0x80, 0x80);
        EXPECT_EQ(h.ram8(ram::alloc_slot), 0xFF);
        EXPECT_EQ(h.ram16(ram::bank_a_copy), 0x1000);
        EXPECT_EQ(h.ram16(ram::bank_b_copy), 0x1400);
    }
    // At a raised priority the allocation mark stays.
    h.set_ram8(ram::alloc_slot, 9);
    h.push_args({5});
    T.psw = 0xE0;
    run(SHOW_OBJECT);
    EXPECT_EQ(h.ram8(ram::alloc_slot), 9);
}

// ---------------------------------------------------------------------------------------------
// Object motion

TEST_F(Sprites, AnimationStepsAndMoves) {
    // Slot 6: delay 2 on a list of two frames and a link back; slot 2 (skater part): moved
    // never, animated; slot 7: once, stops at the loop start; slot 8: frame steps.
    h.image.window_words(0x0000, 0x4900, {0x0200, 0x0210, 0x8000 | 0x4900});
    h.image.window_bytes(0x3000, 0x41FD, {0x02, 0xFF, 0x00});   // prefix of frame 0x0200
    h.image.window_bytes(0x3000, 0x420D, {0xFD, 0x04, 0x05});   // prefix of frame 0x0210
    h.set_ram8(ram::object_chain, 8);
    for (int s : {2, 6, 7, 8}) {
        obj8(ram::obj_type, s, TYPE);
        obj16(ram::obj_anim, s, 0x4900);
        obj16(ram::obj_vx, s, 0x0100);
        obj16(ram::obj_vy, s, 0x0008);
        obj16(ram::obj_vz, s, 0x0001);
    }
    obj8(ram::obj_frame, 2, 1);
    obj8(ram::obj_frame, 6, 2);
    obj8(ram::obj_frame, 7, 1);
    obj8(ram::obj_flags2, 7, 0x20);
    obj8(ram::obj_frame, 8, 3);
    obj8(ram::obj_flags, 8, 0x01);
    obj16(ram::obj_info, 8, 100);
    obj8(ram::obj_type, 5, 0);   // a free slot is left alone
    obj16(ram::obj_screen_x, 5, 0x1234);
    h.set_ram16(ram::scroll_x, 0x0100);
    h.set_ram16(ram::scroll_y, 0x0004);
    type_banks();
    std::string seq6, seq7;
    for (int frame = 0; frame < 7; ++frame) {
        run(MOVE_OBJECTS);
        seq6 += char('0' + h.ram8(ram::obj_frame3.at(6)));
        seq7 += char('0' + h.ram8(ram::obj_frame3.at(7)));
    }
    EXPECT_EQ(seq6, "1110001");    // a new frame every 3rd pass; the link resets the count
    EXPECT_EQ(seq7, "1100000");    // once: the wrap stops it on the loop start
    EXPECT_EQ(h.ram8(ram::obj_frame.at(7)), 0);
    EXPECT_EQ(h.ram16(ram::obj_anim.at(7)), 0x4900);
    EXPECT_EQ(h.ram16(ram::obj_x.at(6)), 0x0700);
    EXPECT_EQ(h.ram16(ram::obj_x.at(2)), 0);          // slots 0-3 are not moved
    EXPECT_EQ(h.ram16(ram::obj_screen_x.at(2)), u16(-0x0100));
    EXPECT_EQ(h.ram8(ram::obj_flags.at(2)) & 0x18, 0x18);
    EXPECT_EQ(h.ram16(ram::obj_screen_x.at(5)), 0x1234);
    // Slot 8 took a frame at pass 1 (0x0210: x -3, y 4, timer 5) and wrapped at pass 5:
    // its steps replace the velocity in those passes only.
    EXPECT_EQ(h.ram16(ram::obj_x.at(8)), u16(-3 * 16 + 3 * 0x100 + 2 * 16 + 2 * 0x100));
    EXPECT_EQ(h.ram16(ram::obj_y.at(8)), u16(4 * 16 + 8 * 3 + (-1) * 16 + 8 * 2));
    EXPECT_EQ(h.ram16(ram::obj_info.at(8)), u16(100 - 5 + 3));
    // Screen y: y + scroll + height; obj_dy the change in whole rows of 8.
    const u16 y6 = h.ram16(ram::obj_y.at(6)), z6 = h.ram16(ram::obj_height.at(6));
    EXPECT_EQ(h.ram16(ram::obj_screen_y.at(6)), u16(y6 + 4 + z6));
    EXPECT_EQ(h.ram16(ram::obj_dy.at(6)), u16(((y6 + 4 + z6) & ~7) - ((y6 - 8 + 4 + z6 - 1) & ~7)));
    // A negative chain: no slot is visited.
    h.set_ram8(ram::object_chain, 0xFF);
    const u16 x6 = h.ram16(ram::obj_x.at(6));
    run(MOVE_OBJECTS);
    EXPECT_EQ(h.ram16(ram::obj_x.at(6)), x6);
    EXPECT_EQ(h.ram8(ram::obj_frame3.at(6)), 1);
}

TEST_F(Sprites, ClearingEmptiesTheObjectsAndTheLists) {
    h.stand_in("F", CLEAR_TEXT_RAM);
    for (u16 a = 0x0370; a <= 0x0996; ++a) h.set_ram8(a, 0x5A);
    h.set_ram16(0x0FE0, 0x1234);
    T.r[1] = 0x4321;
    T.psw = 0xE0;
    run(CLEAR_OBJECTS);
    EXPECT_EQ(h.count(CLEAR_TEXT_RAM), 1);
    int dirty = 0;
    // Both list heads empty: a list 1 head of 0 would be id 0 linked to itself.
    for (u16 a = 0x0370; a < 0x0995; ++a) dirty += h.ram8(a) != (a == ram::sprite_heads || a == ram::sprite_heads + 1 ? 0xFF : 0);
    EXPECT_EQ(dirty, 0);
    EXPECT_EQ(h.ram8(ram::frozen), 0x5A);
    EXPECT_EQ(vid(mo(127, 3)), 0x03F8);
    EXPECT_EQ(T.r[0], 0x0995);
    EXPECT_EQ(T.r[1], 0x4321);
    EXPECT_EQ(T.psw & 0xE0, 0);
    EXPECT_EQ(h.board().video_page, 0);
}

// ---------------------------------------------------------------------------------------------
// Preemption sweeps

TEST_F(Build, SweepOfTheRebuild) {
    testsupport::SweepOptions o;
    o.setup = [this] { SetUp(); T.r[6] = 0x0F00; };
    o.irq.body = [this] { h.set_ram16(0x0700, u16(h.ram16(0x0700) + 1)); };
    auto sweep = h.sweep(BUILD, o);
    ASSERT_TRUE(sweep.plain.finished);
    testsupport::Ignore ignore;
    ignore.ram = {{0x0700, 0x0701}};
    testsupport::expect_sweep_unchanged(sweep, ignore);
}

TEST_F(Sprites, SweepsOfTheQueueAndTheMotion) {
    testsupport::Ignore ignore;
    ignore.ram = {{0x0700, 0x0701}};
    for (u16 pc : {APPLY_QUEUED, MOVE_OBJECTS}) {
        testsupport::SweepOptions o;
        o.setup = [this] {
            h.image.window_words(0x0000, 0x4900, {0x0200, 0x0210, 0x8000 | 0x4900});
            h.set_ram8(ram::piece_queue_slots + 2, 9);
            h.set_ram8(ram::piece_queue_counts + 2, 3);
            h.set_ram8(ram::sprite_req_count, 1);
            obj8(ram::obj_flags, 9, 0x85);
            h.set_ram8(ram::object_chain, 9);
            obj8(ram::obj_type, 9, TYPE);
            obj16(ram::obj_anim, 9, 0x4900);
            obj16(ram::obj_vx, 9, 0x0100);
            type_banks();
            T.r[6] = 0x0F00;
        };
        o.irq.body = [this] { h.set_ram16(0x0700, u16(h.ram16(0x0700) + 1)); };
        auto sweep = h.sweep(pc, o);
        ASSERT_TRUE(sweep.plain.finished);
        testsupport::expect_sweep_unchanged(sweep, ignore);
    }
}

}  // namespace
