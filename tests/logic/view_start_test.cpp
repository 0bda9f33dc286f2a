// Stage view start: the view drawn with the caller's arguments, the skater's four objects set
// up and placed at the start position less the scroll, the trail and motion state reset; the
// park layout number.
#include "logic/ram_map.h"
#include "support/logic_harness.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using t11rt::T;
using testsupport::LogicHarness;
namespace ram = logic::ram;

constexpr u16 START_VIEW = 0x8328, PLACE_SKATER = 0x843E, PARK_LEVEL = 0x90BA;

// Joins the first n argument words in decimal. Reading starts at sp + 2, past the word on top of
// the stack, and climbs two bytes per argument, so argument 0 comes first.
std::string words(const logic::Args& a, int n) {
    std::string s;
    for (int k = 0; k < n; ++k) s += (k ? " " : "") + std::to_string(t11rt::rw(u16(a.sp + 2 + 2 * k)));
    return s;
}

TEST(ViewStart, PlacesTheSkaterAtTheStartLessTheScroll) {
    LogicHarness h;
    std::vector<std::string> log;
    // The scroll gets its values only while this call runs, so the expected positions come out
    // only if START_VIEW reads the scroll after drawing the view.
    h.stand_in_args("A5", 0x4000, [&](const logic::Args& a) {
        log.push_back("view " + words(a, 3));
        h.set_ram16(ram::scroll_x, 0x0120);
        h.set_ram16(ram::scroll_y, 0x0040);
        h.set_ram16(ram::next_scroll_x, 0x0120);
        h.set_ram16(ram::next_scroll_y, 0x0040);
        return T.r[0];
    });
    h.stand_in_args("F", 0xB4B6, [&](const logic::Args& a) {
        log.push_back("show " + words(a, 1));
        return T.r[0];
    });
    h.stand_in_args("F", 0xE1FA, [&](const logic::Args& a) {
        log.push_back("fill " + words(a, 4));
        return T.r[0];
    });
    h.stand_in("F", 0xE238, [&] { log.push_back("reset"); });
    h.stand_in("A5", 0x5BD2, [&] { log.push_back("music"); });
    // Logs the mailbox at the moment of each wait: 0 at the first, 56142 (0xDB4E) at the second,
    // so the value has to be stored between the two.
    h.stand_in("F", 0x8D50, [&] { log.push_back("wait " + std::to_string(h.ram16(ram::palette_mailbox))); });
    // Object 4 lies just past the four that are set up and must keep its 0x44 and 0x4444; the
    // trail index, velocity and fraction byte below must go back to 0.
    h.set_ram8(u16(ram::obj_type + 4), 0x44);
    h.set_ram16(ram::obj_x.at(4), 0x4444);
    h.set_ram8(ram::trail_index, 5);
    h.set_ram16(ram::obj_vx.at(2), 7);
    h.set_ram8(u16(ram::obj_frac_vz + 1), 9);
    h.select_banks(0x2000, 0x2400);
    T.r[6] = 0x0F00;
    // The last word pushed, 6, is argument 0, hence "view 6 3 7" in the log. The start position is
    // y 0x5000 as argument 4 and x 0x3800 as argument 5.
    h.push_args({0x3800, 0x5000, 0, 7, 3, 6});  // argument 5 first
    auto run = h.call(START_VIEW);
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(T.r[6], 0x0F00 - 12) << "the caller drops the arguments";
    // A single log checks the order of the calls as well as their arguments. In decimal the fill
    // gets y 0x5000 - 0x40 = 20416, then x 0x3800 + 0x120 = 14624.
    EXPECT_EQ(log, (std::vector<std::string>{
                       "view 6 3 7", "reset", "show 0", "show 1", "show 2", "show 3",
                       "fill 120 0 " + std::to_string(0x5000 - 0x40) + " " + std::to_string(0x3800 + 0x120),
                       "music", "wait 0", "wait 56142"}));
    for (int s = 0; s < 4; ++s) {
        EXPECT_EQ(h.ram16(ram::obj_x.at(s)), 0x3800 + 0x120) << s;
        EXPECT_EQ(h.ram16(ram::obj_y.at(s)), 0x5000 - 0x40) << s;
        EXPECT_EQ(h.ram16(ram::obj_height.at(s)), 0) << s;
        EXPECT_EQ(h.ram16(ram::obj_shape.at(s)), 1) << s;
    }
    EXPECT_EQ(h.ram16(ram::obj_vx.at(2)), 0);
    EXPECT_EQ(h.ram8(u16(ram::obj_frac_vz + 1)), 0);
    EXPECT_EQ(std::vector<u8>(&h.board().main_ram[ram::obj_type], &h.board().main_ram[ram::obj_type + 5]),
              (std::vector<u8>{1, 1, 2, 3, 0x44}));
    EXPECT_EQ(std::vector<u8>(&h.board().main_ram[ram::obj_mode], &h.board().main_ram[ram::obj_mode + 4]),
              (std::vector<u8>{48, 16, 0, 0}));
    EXPECT_EQ(h.ram16(ram::obj_anim.at(3)), 0x50FA);
    EXPECT_EQ(h.ram16(ram::obj_x.at(4)), 0x4444) << "object 4 untouched";
    EXPECT_EQ(h.ram8(ram::trail_index), 0);
    EXPECT_EQ(h.ram8(ram::skater_air), 1);
    EXPECT_EQ(h.ram8(ram::wall_state), 0xFF);
    EXPECT_EQ(h.ram8(ram::terrain_codes), 0xFE);
    EXPECT_EQ(h.ram16(ram::course_positions.at(1)), 0xA800);
    EXPECT_EQ(h.ram8(ram::course_mode), 2);
    EXPECT_EQ(h.board().hscroll, 0x0100) << "this frame's scroll loaded";
    EXPECT_EQ(h.ram16(ram::bank_a_copy), 0x2000);
    EXPECT_EQ(h.ram16(ram::bank_b_copy), 0x2400);
    EXPECT_EQ(h.board().banks[0], Board::bank_from_word(0x2000));
    EXPECT_EQ(h.board().banks[1], Board::bank_from_word(0x2400));
    EXPECT_EQ(h.ram8(ram::sound_queue_write), 2) << "the stage-start sounds";
}

TEST(ViewStart, ParkLayoutNumber) {
    LogicHarness h;
    h.image.fixed_bytes(0xFCAC, {1, 2, 3, 0xFF});
    struct Case { s8 override_; u8 park; u8 level; u16 layout; };
    // Overrides 3 and 20 come back unchanged with park 0. At override -8 and park 2 the level
    // decides: 5 gives 9, 12 gives 10. The sum in the -2 row is 2 + (4 & 3) = 2.
    for (Case c : {Case{3, 0, 0, 3}, Case{0, 0, 0, 0}, Case{-8, 1, 5, 9}, Case{-8, 2, 5, 9}, Case{-8, 2, 12, 10},
                   Case{0, 3, 0, 2}, Case{-2, 2, 0, 2 + ((3 + 2 - 1) & 3)}, Case{20, 0, 0, 20}}) {
        // The cast keeps the bits of a negative override: -8 is stored as 0xF8.
        h.set_ram8(ram::layout_override, u8(c.override_));
        h.set_ram8(ram::park_number, c.park);
        h.set_ram8(ram::park_level, c.level);
        T.r[6] = 0x0F00;
        T.r[1] = 0x1111;
        T.r[2] = 0x2222;
        ASSERT_TRUE(h.call(PARK_LEVEL).finished);
        EXPECT_EQ(T.r[0], c.layout) << int(c.override_) << " " << int(c.park);
        EXPECT_EQ(T.r[1], 0x1111);
        EXPECT_EQ(T.r[2], 0x2222);
    }
}

}  // namespace
