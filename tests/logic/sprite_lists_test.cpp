// Sprite lists: objects linked by depth into the motion-object chain, unlinked, sorted a pass
// at a time and relinked for new piece counts, checked against a model of the lists; one
// frame of the chain rendered and written as PNG.
#include "board/romzip.h"
#include "logic/ram_map.h"
#include "support/board_support.h"
#include "support/files.h"
#include "support/logic_harness.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

namespace {

using t11rt::T;
using testsupport::LogicHarness;
namespace ram = logic::ram;

constexpr u16 LINK = 0xAE02, UNLINK = 0xACE6, SORT = 0xAF32, IN_FRONT = 0xAD70;
constexpr u16 REQUESTS = 0xAFF0, SPRITE_LINK = 0xB1C8;
constexpr u16 TYPE_PAGE = 0x0400, SHAPES = 0x6200;  // shape records in window B

class SpriteLists : public testing::Test {
protected:
    LogicHarness h;

    void SetUp() override {
        h.image.fixed_bytes(0xFD7C, {0x02, 0x04});
        h.image.fixed_bytes(0xFD7E, {0x80, 0x08});
        h.select_banks(0x0000, TYPE_PAGE);
        h.board().video_page = 0;
        h.board().mo_ram[4 * 127 + 3] = 0x03F8;
        h.set_ram8(ram::sprite_heads, 0xFF);
        h.set_ram8(ram::sprite_heads + 1, 0xFF);
        h.set_ram8(ram::contact_object, 0xFF);
        T.r[6] = 0x0F00;
    }
    u16 link_word(int entry) const { return h.machine->board.mo_ram[4 * entry + 3]; }
    // Object `slot` with shape record k: depth corners at +8 (x), +10 and +12 (y).
    void object(int slot, int pieces, s16 x, s16 y, u16 shape = 1) {
        h.set_ram8(u16(ram::obj_sprite_req + slot), u8(pieces));
        h.set_ram16(ram::obj_screen_x.at(slot), u16(x));
        h.set_ram16(ram::obj_screen_y.at(slot), u16(y));
        const u16 record = shape ? u16(SHAPES + 16 * slot) : 0;
        h.set_ram16(ram::obj_shape.at(slot), record);
        if (record) h.image.window_words(TYPE_PAGE, u16(record + 8), {0, 0, 0});
    }
    void call_args(u16 routine, u16 id, u16 list) {
        T.r[1] = 0x1111;
        T.r[5] = 0x5555;
        h.push_args({list, id});
        ASSERT_TRUE(h.call(routine).finished);
        T.r[6] = 0x0F00;
        EXPECT_EQ(T.r[1], 0x1111);
        EXPECT_EQ(T.r[5], 0x5555);
    }
    u16 in_front(u16 a, u16 b) {
        T.r[0] = a;
        T.r[1] = b;
        T.r[2] = 0x2222;
        EXPECT_TRUE(h.call(IN_FRONT).finished);
        EXPECT_EQ(T.r[1], b);
        EXPECT_EQ(T.r[2], 0x2222);
        return T.r[0];
    }
    // The list as the RAM tables give it, checked against the hardware chain: each object's
    // entries in a run from first to last, the last linking to the next object's first and the
    // list's last to entry 127.
    std::vector<int> list(int l) {
        std::vector<int> ids;
        int prev = -1;
        for (s8 id = s8(h.ram8(u16(ram::sprite_heads + l))); id >= 0;
             id = s8(h.ram8(u16(ram::sprite_next + id)))) {
            EXPECT_EQ(s8(h.ram8(u16(ram::sprite_prev + id))), prev) << int(id);
            ids.push_back(id);
            prev = id;
            if (ids.size() > 64) break;
        }
        for (size_t k = 0; k < ids.size(); ++k) {
            int e = h.ram16(ram::sprite_first.at(ids[k])) / 8;
            const int last = h.ram16(ram::sprite_last.at(ids[k])) / 8;
            for (int guard = 0; e != last && guard < 256; ++guard) e = (link_word(e) & 0x07F8) / 8;
            EXPECT_EQ(e, last);
            const int to = k + 1 < ids.size() ? h.ram16(ram::sprite_first.at(ids[k + 1])) / 8 : 127;
            EXPECT_EQ((link_word(last) & 0x07F8) / 8, to) << "after " << ids[k];
        }
        return ids;
    }
};

TEST_F(SpriteLists, DepthComparison) {
    object(4, 1, 100, 50);
    object(5, 1, 100, 60);
    object(6, 1, 100, 50, 0);
    object(7, 1, 90, 40);
    h.image.window_words(TYPE_PAGE, SHAPES + 16 * 7 + 8, {20, 5, 15});
    struct Case { u16 a, b; u8 contact; u16 front; };
    for (Case c : {Case{1, 2, 0xFF, 1}, Case{2, 1, 0xFF, 0}, Case{33, 34, 0xFF, 1},
                   Case{4, 5, 0xFF, 0},   // dx 0: y corners 50 - 60 < 0
                   Case{5, 4, 0xFF, 1},
                   Case{6, 4, 0xFF, 1},   // A without a shape
                   Case{4, 6, 0xFF, 0},   // B without one
                   Case{1, 5, 5, 0}, Case{5, 1, 5, 1},  // the object the skater stands on
                   Case{1, 5, 4, 1},      // otherwise the skater's slot 0 (no shape: in front)
                   Case{5, 1, 4, 0},      // ... from either side
                   // dx = 100 - (90 + 20) < 0: dy = 50 + 0 - (40 + 5) >= 0
                   Case{4, 7, 0xFF, 1}, Case{7, 4, 0xFF, 0}}) {
        h.set_ram8(ram::contact_object, c.contact);
        EXPECT_EQ(in_front(c.a, c.b), c.front) << c.a << " " << c.b;
    }
}

TEST_F(SpriteLists, LinkUnlinkAndSort) {
    // Object 4 (3 pieces) alone: entries 1-3, the last linking to entry 127 with bit 0.
    object(4, 3, 0, 50);
    object(5, 2, 0, 10);
    object(6, 1, 0, 30);
    call_args(LINK, 4, 0);
    EXPECT_EQ(list(0), std::vector<int>{4});
    EXPECT_EQ(h.ram16(ram::sprite_first.at(4)), 8);
    EXPECT_EQ(link_word(3), 0x03F9);
    EXPECT_EQ(h.ram8(ram::obj_flags + 4), 0x82);
    EXPECT_EQ(h.ram8(ram::sprite_next + 4), 0xFF);
    // Lower on the screen (a larger y corner) comes first: object 5 (y 10) goes to the end,
    // object 6 (y 30) between. Entry 6 is busy, so object 5 takes entries 4 and 5, object 6
    // entry 7.
    h.board().mo_ram[4 * 6 + 3] = 0x1234;  // entry 6 taken by something else
    call_args(LINK, 5, 0);
    call_args(LINK, 6, 0);
    EXPECT_EQ(list(0), (std::vector<int>{4, 6, 5}));
    EXPECT_EQ(h.ram16(ram::sprite_first.at(5)), 4 * 8);
    EXPECT_EQ(h.ram16(ram::sprite_first.at(6)), 7 * 8);
    // The same objects in list 1 use ids + 32.
    call_args(LINK, 36, 1);
    EXPECT_EQ(list(1), std::vector<int>{36});
    EXPECT_EQ(h.ram8(ram::obj_flags + 4), 0x82 | 0x04 | 0x08);
    // Unlink the last: the new last keeps bits 0 and 11-15 of its link word.
    h.board().mo_ram[4 * 7 + 3] |= 0xF801;
    call_args(UNLINK, 5, 0);
    EXPECT_EQ(list(0), (std::vector<int>{4, 6}));
    EXPECT_EQ(link_word(7), 0xF801 | 0x03F8);
    for (int e : {4, 5}) EXPECT_EQ(link_word(e), 0) << e;
    EXPECT_EQ(h.ram8(ram::obj_flags + 5) & 0x02, 0);
    EXPECT_EQ(h.ram8(ram::obj_flags + 4) & 0x02, 0x02);
    // Object 5 back at the head, then the depths reversed: one pass carries the head to the
    // end.
    h.set_ram16(ram::obj_screen_y.at(5), 90);
    call_args(LINK, 5, 0);
    EXPECT_EQ(list(0), (std::vector<int>{5, 4, 6}));
    h.set_ram16(ram::obj_screen_y.at(6), 95);
    h.set_ram16(ram::obj_screen_y.at(4), 92);
    h.set_ram8(ram::sprite_half, 0);
    ASSERT_TRUE(h.call(SORT).finished);
    EXPECT_EQ(list(0), (std::vector<int>{4, 6, 5}));
    ASSERT_TRUE(h.call(SORT).finished);
    EXPECT_EQ(list(0), (std::vector<int>{6, 4, 5}));
    // Unlinking from the middle joins its neighbours, entries and links both ways.
    call_args(UNLINK, 4, 0);
    EXPECT_EQ(list(0), (std::vector<int>{6, 5}));
    for (int e : {1, 2, 3}) EXPECT_EQ(link_word(e), 0) << e;
    // Unlinking the only object of list 1 empties it; sorting an empty list does nothing.
    call_args(UNLINK, 36, 1);
    EXPECT_EQ(h.ram8(ram::sprite_heads + 1), 0xFF);
    h.set_ram8(ram::sprite_half, 1);
    ASSERT_TRUE(h.call(SORT).finished);
    EXPECT_EQ(h.ram8(ram::sprite_heads + 1), 0xFF);
}

TEST_F(SpriteLists, PieceCountRequests) {
    object(4, 1, 0, 10);
    object(5, 1, 0, 20);
    call_args(LINK, 4, 0);
    call_args(LINK, 5, 0);
    // Request 1: object 4 to 3 pieces, list 1 still pending; request 3: object 5 to 2.
    h.set_ram8(ram::piece_queue_slots + 0, 4);
    h.set_ram8(ram::piece_queue_counts + 0, 3);
    h.set_ram8(ram::piece_queue_slots + 2, 5);
    h.set_ram8(ram::piece_queue_counts + 2, 2);
    h.set_ram8(ram::obj_flags + 4, u8(h.ram8(ram::obj_flags + 4) | 0x60));
    h.set_ram8(ram::obj_flags + 5, u8(h.ram8(ram::obj_flags + 5) | 0x20));
    h.set_ram8(ram::sprite_req_count, 2);
    ASSERT_TRUE(h.call(REQUESTS).finished);
    EXPECT_EQ(list(0), (std::vector<int>{5, 4}));
    EXPECT_EQ(h.ram8(ram::obj_sprite_req + 4), 3);
    EXPECT_EQ(h.ram8(ram::sprite_req_count), 1);
    EXPECT_EQ(h.ram8(ram::piece_queue_slots + 0), 4) << "list 1 still to take it";
    EXPECT_EQ(h.ram8(ram::piece_queue_slots + 2), 0);
    EXPECT_EQ(h.ram8(ram::obj_flags + 4) & 0x60, 0x40);
    int entries = 0;
    for (int e = 1; e < 127; ++e) entries += link_word(e) != 0;
    EXPECT_EQ(entries, 5);
    // With no request counted the waiting entry is not looked at.
    h.set_ram8(ram::sprite_req_count, 0);
    h.set_ram8(ram::obj_flags + 4, u8(h.ram8(ram::obj_flags + 4) | 0x20));
    ASSERT_TRUE(h.call(REQUESTS).finished);
    EXPECT_EQ(h.ram8(ram::obj_flags + 4) & 0x60, 0x60);
    EXPECT_EQ(h.ram8(ram::piece_queue_slots + 0), 4);
}

// Three objects of two pieces each, overlapping; the chain shown through entry 0.
TEST_F(SpriteLists, RenderedChain) {
    for (int p = 1; p <= 3; ++p) testsupport::fill_object(h.rom, p, u8(p));
    h.board().gfx.decode(h.rom);
    for (int p = 1; p <= 3; ++p) h.board().palette_ram[p] = u16(0xF00F >> (4 * (p - 1)) | 0x000F);
    object(4, 2, 0, 30);
    object(5, 2, 0, 20);
    object(6, 2, 0, 10);
    for (u16 id : {4, 5, 6}) call_args(LINK, id, 0);
    ASSERT_EQ(list(0), (std::vector<int>{4, 5, 6}));
    // The piece builder's words: object s's two pieces side by side from x = 100 + 24 (s - 4),
    // at y 60, both of picture s - 3.
    for (int s = 4; s <= 6; ++s) {
        int e = h.ram16(ram::sprite_first.at(s)) / 8;
        for (int k = 0; k < 2; ++k) {
            u16* w = &h.board().mo_ram[4 * e];
            const int x = 100 + 24 * (s - 4) + 16 * k;
            w[0] = u16(((-60 - 16) & 0x1FF) << 6);
            w[1] = u16(s - 3);
            w[2] = u16(x << 6);
            e = (link_word(e) & 0x07F8) / 8;
        }
    }
    h.set_ram8(ram::sprite_half, 1);
    ASSERT_TRUE(h.call(SPRITE_LINK).finished);
    testsupport::run_frames(h.board());
    std::vector<u32> rgb(512 * 384);
    h.board().frame_rgb(rgb.data());
    // Later objects in the chain are drawn over earlier ones: at x 128 object 5 (picture 2)
    // covers object 4 (picture 1).
    EXPECT_EQ(rgb[65 * 512 + 128], rgb[65 * 512 + 140]);
    EXPECT_NE(rgb[65 * 512 + 128], rgb[65 * 512 + 101]);
    EXPECT_NE(rgb[65 * 512 + 101] & 0xFFFFFF, 0u);
    testsupport::TempDir dir;
    ASSERT_TRUE(write_png(dir.file("sprites.png"), rgb.data(), 512, 384));
    if (const char* keep = std::getenv("KYX_KEEP_PNG")) write_png(keep, rgb.data(), 512, 384);
}

}  // namespace
