// Window-B effects: object slot 4, the rounded shift and the palette animation.
#include "bankb_support.h"
#include "logic/steps.h"
#include "support/attract_world.h"

#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <utility>
#include <vector>

namespace {

using testsupport::LogicHarness;
using t11rt::T;
namespace ram = logic::ram;
using Calls = std::vector<std::pair<u16, std::vector<u16>>>;

constexpr u16 BANK_A5 = 0x1800;
constexpr u16 BANK_B1 = 0x1C00;
constexpr u16 BANK_B8 = 0x0400;

class BankBEffects : public testing::Test {
protected:
    LogicHarness h;
    bankbtest::CallLog rec{h};

    void SetUp() override {
        testsupport::place_jump_tables(h.image);
        rec.record("F", 0xB56E, 1);
        rec.record("F", 0xB4B6, 1);
        rec.record("F", 0x8E78, 1);
    }
    s64 run(u16 pc, u16 bank_b = BANK_B1) {
        h.select_banks(BANK_A5, bank_b);
        T.r[6] = 0x0F00;
        const auto r = h.call(pc);
        EXPECT_TRUE(r.finished);
        EXPECT_EQ(T.r[6], 0x0F00);
        return r.cycles;
    }
};

// Every count, once with the entry table where the test image keeps it and once with 0xFFFF
// there: the run is chosen by the count alone, so both give the same result in the same cycles.
TEST_F(BankBEffects, ShiftRoundedOverEveryCount) {
    const u16 values[] = {0x0000, 0x0001, 0x0003, 0x1234, 0x7FFF, 0x8000, 0x8001, 0xA5A5, 0xFFFF};
    std::vector<s64> cycles;
    for (bool entries : {true, false}) {
        SCOPED_TRACE(entries ? "table entries" : "table words 0xFFFF");
        if (!entries) testsupport::fill_jump_tables(h.image, 0xFFFF);
        size_t k = 0;
        for (int n = -18; n <= 17; ++n) {
            for (u16 v : values) {
                SCOPED_TRACE(testing::Message() << "value " << v << " count " << n);
                T.r[0] = v;
                T.r[1] = u16(n);
                const s64 used = run(0x7DB8, BANK_B8);
                if (entries) cycles.push_back(used);
                else EXPECT_EQ(used, cycles[k]);
                ++k;
                u32 want = 0;
                if (n >= 0 && n <= 15) want = u32(v) << n & 0xFFFF;
                else if (n < 0 && n >= -16) want = (u32(v) + (1u << (-n - 1))) >> -n;
                EXPECT_EQ(T.r[0], want);
                EXPECT_EQ(T.r[1], n >= -16 && n <= 15 ? 2 * (n + 16) : u16(n + 16));
            }
        }
    }
    // The table jump keeps its 27 cycles: ADD, CMP, BHIS, ASL and JMP (87), the run, RTS (21);
    // out of range ADD, CMP, BHIS, CLR and RTS.
    const std::pair<int, s64> costs[] = {{0, 108}, {1, 120}, {-1, 150}, {15, 87 + 24 + 18 + 21},
                                         {16, 81}};
    for (auto [n, want] : costs) EXPECT_EQ(cycles[size_t(n + 18) * std::size(values)], want) << n;
}

TEST_F(BankBEffects, WallEffectStartsHighEnoughAndLives23Frames) {
    h.image.window_words(BANK_B1, 0x7B2E, {0x0100, 0xFF00, 0x0200, 0xFE00, 0x0010, 0x0020, 0x0030, 0x0040});
    h.set_ram16(ram::obj_x, 0x3000);
    h.set_ram16(ram::obj_y, 0x2000);
    for (u16 height : {2047, 2048}) {
        SCOPED_TRACE(height);
        rec.log.clear();
        h.set_ram8(ram::obj_type + 4, 0);
        h.set_ram16(ram::obj_height.at(1), height);
        h.select_banks(BANK_A5, BANK_B1);
        T.r[6] = 0x0F00;
        h.push_args({0x005A});  // bit 6 set; placement (0x5A >> 3) & 3 = 3
        ASSERT_TRUE(h.call(0x7B3E).finished);
        EXPECT_EQ(T.r[6], 0x0EFE);
        if (height < 2048) {
            EXPECT_EQ(h.ram16(0x0EFE), 0x005A);
            EXPECT_TRUE(rec.log.empty());
            continue;
        }
        EXPECT_EQ(h.ram16(0x0EFE), 3);
        EXPECT_EQ(h.ram8(ram::obj_type + 4), 84);
        EXPECT_EQ(h.ram16(ram::obj_anim.at(4)), 0x578A);
        EXPECT_EQ(h.ram16(ram::obj_x.at(4)), 0x3000 - 0x0200);
        EXPECT_EQ(h.ram16(ram::obj_y.at(4)), 0x2000 + 0x0040);
        EXPECT_EQ(h.ram16(ram::obj_height.at(4)), 2048 + 0x600);
        EXPECT_EQ(h.ram8(ram::obj_frame + 4), 4);
        EXPECT_EQ(h.ram8(ram::obj_frame2 + 4), 4);
        EXPECT_EQ(rec.calls(), (Calls{{0xB4B6, {4}}, {0x8E78, {0x7A}}}));
    }
    rec.log.clear();
    int calls = 0;
    while (rec.log.empty() && calls < 40) {
        ++calls;
        run(0x7AA2);
    }
    EXPECT_EQ(calls, 23);
    EXPECT_EQ(rec.calls(), (Calls{{0xB56E, {4}}}));
}

// The landing sign: shown for its result, kept while the skater is near (0x800 across,
// 0x200-0xC00 up or down), its life counted only while he is away, then the end animation.
TEST_F(BankBEffects, LandingSignStaysWhileTheSkaterIsNear) {
    h.set_ram8(ram::obj_frame3 + 4, 3);
    h.set_ram8(ram::obj_map_slot + 4, 6);
    h.set_ram8(ram::obj_frame + 4, 9);
    run(0x7AA2);
    EXPECT_EQ(h.ram16(ram::obj_anim.at(4)), 0x5772 + 12);
    EXPECT_EQ(h.ram8(ram::obj_frame3 + 4), 4);
    EXPECT_EQ(h.ram8(ram::obj_frame + 4), 0);
    EXPECT_EQ(h.ram8(ram::obj_flags + 4), 0x18);
    struct Case {
        s16 dx, dy;
        bool near;
    };
    for (const Case& c : {Case{0, 0x200, true}, Case{0x800, -0xC00, true}, Case{-0x800, 0x600, true},
                          Case{0, 0x1FF, false}, Case{0, 0xC01, false}, Case{0x801, 0x400, false},
                          Case{0, -0x1FF, false}}) {
        SCOPED_TRACE(testing::Message() << c.dx << " " << c.dy);
        h.set_ram16(ram::obj_info.at(4), 30);
        h.set_ram16(ram::obj_screen_x, 0x1000);
        h.set_ram16(ram::obj_screen_y, 0x1000);
        h.set_ram16(ram::obj_screen_x.at(4), u16(0x1000 + c.dx));
        h.set_ram16(ram::obj_screen_y.at(4), u16(0x1000 + c.dy));
        run(0x7AA2);
        EXPECT_EQ(h.ram16(ram::obj_info.at(4)), c.near ? 30 : 29);
    }
    h.set_ram16(ram::obj_info.at(4), 1);
    h.set_ram8(ram::obj_flags + 4, 0);
    run(0x7AA2);
    EXPECT_EQ(h.ram16(ram::obj_anim.at(4)), 0x5786);
    EXPECT_EQ(h.ram8(ram::obj_frame3 + 4), 5);
    EXPECT_EQ(h.ram16(ram::obj_info.at(4)), 3);
    EXPECT_EQ(h.ram8(ram::obj_flags + 4), 0x18);
    for (int k = 0; k < 3; ++k) run(0x7AA2);
    EXPECT_EQ(rec.calls(), (Calls{{0xB56E, {4}}}));
    // Steps 0-2: nothing.
    rec.log.clear();
    h.set_ram8(ram::obj_frame3 + 4, 2);
    h.set_ram16(ram::obj_info.at(4), 1);
    run(0x7AA2);
    EXPECT_EQ(h.ram16(ram::obj_info.at(4)), 1);
}

class BankBPalette : public testing::Test {
protected:
    LogicHarness h;

    void SetUp() override {
        testsupport::place_jump_tables(h.image);
        std::vector<u16> words;
        for (u16 a = 0x7A4C; a < 0x7A9E; a += 2) words.push_back(u16(0x0A00 + (a - 0x7A4C)));
        h.image.window_words(BANK_B1, 0x7A4C, words);
        h.image.window_words(0x2000, 0x5EC6, {0x0C01});
        h.image.window_words(0x2000, 0x5ECE, {0x0C02});
        h.image.window_words(0x2000, 0x5EEA, {0x0C03});
    }
    // Colour entry k of the table at address.
    static u16 colour(u16 table, int k) { return u16(0x0A00 + (table - 0x7A4C) + 2 * k); }
    u16 pal(u16 address) { return h.board().main_read16(address, 0xFFFF); }
    s64 frame(u16 f) {
        h.set_ram16(ram::frame_count, f);
        h.select_banks(BANK_A5, BANK_B1);
        T.r[6] = 0x0F00;
        const auto r = h.call(0x7BBC);
        EXPECT_TRUE(r.finished);
        EXPECT_EQ(T.r[6], 0x0F00);
        EXPECT_EQ(h.ram16(ram::bank_a_copy), BANK_A5);
        EXPECT_EQ(h.board().banks[0], Board::bank_from_word(BANK_A5));
        return r.cycles;
    }
};

TEST_F(BankBPalette, JobsByFrame) {
    h.set_ram8(ram::equipment, 2);       // board
    h.set_ram8(ram::equipment + 2, 1);   // pads
    h.set_ram8(ram::equipment + 3, 3);   // shoes
    frame(0x10);                          // job 0, (f >> 4) & 1 = 1
    EXPECT_EQ(pal(0x1038), colour(0x7A64, 5));
    frame(0x09);                          // job 1, blink 1
    EXPECT_EQ(pal(0x1016), colour(0x7A4C, 7));
    EXPECT_EQ(pal(0x101C), colour(0x7A58, 7));
    frame(0x12);                          // job 2, blink 0
    EXPECT_EQ(pal(0x1004), colour(0x7A70, 2));
    frame(0x08);                          // job 0 on an odd 8: nothing
    EXPECT_EQ(pal(0x1038), colour(0x7A64, 5));
    // Time warning: blinking below 8, stepping in game state 1, cleared at 8.
    h.set_ram16(ram::player_timer, 7);
    frame(0x0B);
    EXPECT_EQ(pal(0x1094), colour(0x7A80, 1));
    h.set_ram8(ram::game_state, 1);
    frame(0x1B);
    EXPECT_EQ(pal(0x109C), colour(0x7A84, 3));
    h.set_ram16(ram::player_timer, 8);
    frame(0x03);
    EXPECT_EQ(pal(0x1094), 0);
    EXPECT_EQ(pal(0x109C), colour(0x7A84, 3));
    // Water on level 0, phase 2; level 7's two colours.
    frame(0x14);
    for (u16 a : {0x1108, 0x1128, 0x1148, 0x1168, 0x1188}) EXPECT_EQ(pal(a), colour(0x7A8C, 2));
    for (u16 a : {0x110C, 0x112C, 0x114C, 0x116C, 0x118C}) EXPECT_EQ(pal(a), colour(0x7A8C, 3));
    h.set_ram8(ram::level, 7);
    frame(0x0C);
    EXPECT_EQ(pal(0x1148), colour(0x7A96, 1));
    EXPECT_EQ(pal(0x114C), colour(0x7A9A, 1));
    EXPECT_EQ(pal(0x1108), colour(0x7A8C, 2));
    // Frames 6 and 7 write nothing.
    for (u16 a = 0x1000; a < 0x1200; a += 2) h.board().main_write16(a, 0x5555, 0xFFFF);
    frame(0x0E);
    frame(0x0F);
    for (u16 a = 0x1000; a < 0x1200; a += 2) EXPECT_EQ(pal(a), 0x5555) << a;
}

// Two cycles of eight frames on levels 0 and 7, once with the job table where the test image
// keeps it and once with 0xFFFF there: the job follows from the frame alone, so the palette,
// the state and the cycles of every call agree.
TEST_F(BankBPalette, JobsFollowTheFrameAlone) {
    struct Call {
        s64 cycles;
        testsupport::MainState state;
        std::vector<u16> palette;
    };
    std::vector<Call> calls;
    for (bool entries : {true, false}) {
        SCOPED_TRACE(entries ? "table entries" : "table words 0xFFFF");
        if (!entries) testsupport::fill_jump_tables(h.image, 0xFFFF);
        for (u16 a = 0x1000; a < 0x1200; a += 2) h.board().main_write16(a, 0x5555, 0xFFFF);
        h.set_ram8(ram::equipment, 2);       // board
        h.set_ram8(ram::equipment + 2, 1);   // pads
        h.set_ram8(ram::equipment + 3, 3);   // shoes
        h.set_ram16(ram::player_timer, 7);
        h.set_ram8(ram::status_flags, 3);
        h.set_ram16(ram::status_word, 40);
        size_t k = 0;
        for (u8 level : {0, 7}) {
            h.set_ram8(ram::level, level);
            for (u16 f = 0; f < 16; ++f, ++k) {
                SCOPED_TRACE(testing::Message() << "level " << int(level) << " frame " << f);
                Call c{frame(f), h.state(), {}};
                for (u16 a = 0x1000; a < 0x1200; a += 2) c.palette.push_back(pal(a));
                if (entries) {
                    calls.push_back(c);
                    continue;
                }
                EXPECT_EQ(c.cycles, calls[k].cycles);
                EXPECT_EQ(testsupport::differences(calls[k].state, c.state), std::vector<std::string>{});
                EXPECT_EQ(c.palette, calls[k].palette);
            }
        }
    }
    EXPECT_NE(calls[0].palette, calls[1].palette);   // the jobs did write colours
    // The job choice: MOV @#frame_count,R1 24, BIC #n,R1 18, CMP R1,#n 18 and BHIS 12; jobs 6
    // and 7 then the two branches of the chain (24) and RTS 21; the others ASL 12 and the
    // table jump 27, here to the time warning, which on level 7 is TSTB @#level 24, BNE 12 and
    // RTS 21.
    for (size_t k : {6, 7, 14, 15, 22, 23, 30, 31}) EXPECT_EQ(calls[k].cycles, 117) << k;
    for (size_t k : {16 + 3, 16 + 11}) EXPECT_EQ(calls[k].cycles, 168) << k;
}

TEST_F(BankBPalette, StatusFlashBlinksThenRests) {
    h.set_ram8(ram::current_player, 1);
    h.set_ram8(ram::status_flags, 3);
    h.set_ram16(ram::status_word, 16);
    frame(0x0D);  // job 5, blink 1
    EXPECT_EQ(pal(0x10AA), colour(0x7A9A, 1));
    EXPECT_EQ(pal(0x108E), 0xFF0F);
    EXPECT_EQ(h.ram8(ram::status_flags), 3);
    frame(0x15);  // blink 0, but the time is up: the rest colours
    EXPECT_EQ(pal(0x108E), 0x0C02);
    EXPECT_EQ(pal(0x10AA), 0x0C03);
    EXPECT_EQ(h.ram8(ram::status_flags), 0);
    EXPECT_EQ(h.ram16(ram::status_word), 0);
}

}  // namespace
