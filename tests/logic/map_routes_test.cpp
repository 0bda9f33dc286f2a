// Map-object routes: the map position of a place, moving a slot's claim and descriptor along a
// route entry (ungrouped and grouped places, shown and hidden objects), and the second entry's
// type restriction.
#include "logic/ram_map.h"
#include "support/level_builder.h"
#include "support/logic_harness.h"
#include "support/main_image.h"

#include <gtest/gtest.h>

namespace {

using t11rt::T;
using testsupport::LogicHarness;
namespace ram = logic::ram;

constexpr u16 POSITION = 0xBF5E, TRY_MOVE = 0xC850, TRY_NEXT = 0xC868;
constexpr u16 TURN = 0xC114, SLOT_VALUE = 0xC0D8;  // stood in by the move tests
constexpr u16 RECORD_20 = 0x6040 + 8 * 20;

struct MapRoutes : testing::Test {
    LogicHarness h;
    testsupport::MainImage image{h.rom};
    u16 answer = 0;  // what the turn or the timer restart says (0: go)
    int turns = 0, restarts = 0;

    // Cell 0x11: places 20 (no group), 21 (group 2); cell 0x12: places 30 (no group) and 31
    // (group 3, mode bit). Place 20's entries lead to 30 and to 31; place 31 admits type 9 only.
    void SetUp() override {
        image.fixed(0xFC74, {0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40, 0x80});
        image.fixed(0xFD91, {0, 0, 0, 9});
        testsupport::fill_cell_starts(image, false, 0x8000);
        testsupport::put_cell_start(image, false, 0x11, 20);
        testsupport::put_cell_start(image, false, 0x12, 30);
        testsupport::put_definition(image, 20, 0x10, 0x20, 0x00);
        testsupport::put_definition(image, 21, 0, 0, 0x02);
        testsupport::put_definition(image, 30, 0, 0, 0x00);
        testsupport::put_definition(image, 31, 0, 0, 0x23);
        image.view(testsupport::DEF_BANK_A, testsupport::DEF_BANK_B, 0x4000 + 31, {0x03});
        testsupport::put_route(image, 20, 0x0012, 4, 1, 0x0212, 5, 2);
        h.stand_in_args("F", TURN, [this](const logic::Args&) { ++turns; return answer; });
        h.stand_in_args("F", SLOT_VALUE, [this](const logic::Args&) { ++restarts; return answer; });
    }
    // Slot 2 standing on place 20, its work words as locate_map_object leaves them.
    void at_place_20(u16 desc) {
        h.set_ram16(ram::current_map_slot, 2);
        h.set_ram16(ram::map_slot_desc.at(2), desc);
        h.set_ram16(ram::slot_place, 20);
        h.set_ram16(ram::place_ptr, RECORD_20);
        h.set_ram8(ram::place_occupied + 2, 0x10);  // place 20's bit
        h.select_banks(0x1000, 0x1400);
    }
    u16 run(u16 pc, std::initializer_list<u16> args = {}) {
        T.r[6] = 0x0F00;
        for (int r = 1; r <= 5; ++r) T.r[r] = u16(0x1110 * r);
        h.push_args(args);
        EXPECT_TRUE(h.call(pc).finished);
        EXPECT_EQ(T.r[6], u16(0x0F00 - 2 * args.size()));
        for (int r = 1; r <= 5; ++r) EXPECT_EQ(T.r[r], u16(0x1110 * r)) << r;
        return T.r[0];
    }
    bool occupied(int p) { return h.ram8(u16(ram::place_occupied + p / 8)) & (1 << (p & 7)); }
};

TEST_F(MapRoutes, PositionAddsTheCellBasesByFoursAndTheColumnShiftBelowTheWindow) {
    image.fixed(0xFDAA, {0x00, 0x01, 0x00, 0x02, 0x00, 0x03, 0x00, 0x04});  // y bases 0x100 ...
    image.fixed(0xFDB2, {0x00, 0x10, 0x00, 0x20, 0x00, 0x30, 0x00, 0x40});  // x bases 0x1000 ...
    const struct { u16 desc; u8 shift; u16 last_row; u16 x, y; } cases[] = {
        {0x0011, 0, 5, 0x2010, 0x0220},      // row 1, column 1
        {0x0011, 2, 5, 0x4010, 0x0220},      // shift 2: column 3
        {0x0016, 0, 5, 0x3010, 0x0320},      // row 6 > 5: one more column; row & 3 = 2
        {0x0015, 0, 5, 0x2010, 0x0220},      // row 5: no extra
        {0x0011, 0xFF, 5, 0x1010, 0x0220},   // shift -1
    };
    for (const auto& c : cases) {
        h.set_ram16(ram::current_map_slot, 2);
        h.set_ram16(ram::map_slot_desc.at(2), c.desc);
        h.set_ram16(ram::slot_place, 20);
        h.set_ram8(ram::stage_params + 6, c.shift);
        h.set_ram16(ram::view_window + 6, c.last_row);
        h.select_banks(0x1000, 0x1400);
        h.set_ram16(0x0E00, 0);
        h.set_ram16(0x0E02, 0);
        run(POSITION, {0x0E02, 0x0E00});
        EXPECT_EQ(h.ram16(0x0E02), c.x) << std::hex << c.desc << " " << int(c.shift);
        EXPECT_EQ(h.ram16(0x0E00), c.y) << std::hex << c.desc << " " << int(c.shift);
    }
}

TEST_F(MapRoutes, AHiddenObjectMovesItsClaimAndDescriptorAtOnce) {
    at_place_20(0x0011);
    EXPECT_EQ(run(TRY_MOVE), 1);
    EXPECT_EQ(restarts, 1);
    EXPECT_EQ(turns, 0);
    EXPECT_FALSE(occupied(20));
    EXPECT_TRUE(occupied(30));
    EXPECT_EQ(h.ram16(ram::map_slot_desc.at(2)), 0x0012);
    EXPECT_EQ(h.ram16(ram::target_place), 30);
    EXPECT_EQ(h.ram16(ram::bank_a_copy), 0x1000);
    // A taken place refuses; nothing moves.
    at_place_20(0x0011);
    h.set_ram8(ram::place_occupied + 3, 0x40);  // place 30
    EXPECT_EQ(run(TRY_MOVE), 0xFFFF);
    EXPECT_EQ(restarts, 1);
    EXPECT_TRUE(occupied(20));
    // The timer restart says wait: R0 = 0x1400 from the move, the claim stays.
    h.set_ram8(ram::place_occupied + 3, 0);
    answer = 1;
    EXPECT_EQ(run(TRY_MOVE), 1);
    EXPECT_TRUE(occupied(20));
    EXPECT_FALSE(occupied(30));
    EXPECT_EQ(h.ram16(ram::map_slot_desc.at(2)), 0x0011);
    // From grouped place 21 to place 30, which has no group: the group is given up.
    answer = 0;
    at_place_20(0x0211);
    h.set_ram16(ram::slot_place, 21);
    h.set_ram8(ram::group_holder + 1, 3);
    EXPECT_EQ(run(TRY_MOVE), 1);
    EXPECT_EQ(h.ram8(ram::group_holder + 1), 0);
    EXPECT_TRUE(occupied(30));
}

TEST_F(MapRoutes, TheSecondEntryAdmitsItsTypeAndGroupsAreClaimedByHolder) {
    // Type 8 is refused at place 31; place_ptr stays advanced.
    at_place_20(0x0011);
    EXPECT_EQ(run(TRY_NEXT, {8}), 0xFFFF);
    EXPECT_EQ(h.ram16(ram::place_ptr), RECORD_20 + 4);
    EXPECT_EQ(restarts, 0);
    // Type 9, shown in object slot 6: group 3 claimed, obj_mode bit 7 from the place's bit 5.
    at_place_20(0x8011);
    h.set_ram8(ram::map_slot_type.at(2), 0x46);
    EXPECT_EQ(run(TRY_NEXT, {9}), 0);
    EXPECT_EQ(turns, 1);
    EXPECT_EQ(h.ram8(ram::group_holder + 2), 3);                // slot 2 + 1 holds group 3
    EXPECT_FALSE(occupied(20));
    EXPECT_FALSE(occupied(31));
    EXPECT_EQ(h.ram16(ram::map_slot_desc.at(2)), 0x8212);
    EXPECT_EQ(h.ram8(ram::obj_mode.at(6)), 0x80);
    EXPECT_EQ(h.ram8(ram::obj_flags.at(6)), 0x18);
    // From grouped place 21 to grouped 31: the old group keeps this slot as its holder.
    h.set_ram16(ram::map_slot_desc.at(2), 0x8211);
    h.set_ram16(ram::slot_place, 21);
    h.set_ram8(ram::group_holder + 1, 3);
    h.set_ram8(ram::group_holder + 2, 0);
    h.set_ram16(ram::place_ptr, RECORD_20);
    h.set_ram8(ram::obj_flags.at(6), 0);
    EXPECT_EQ(run(TRY_NEXT, {9}), 0);
    EXPECT_EQ(h.ram8(ram::group_holder + 1), 3);
    EXPECT_EQ(h.ram8(ram::group_holder + 2), 3);
    EXPECT_EQ(h.ram8(ram::obj_flags.at(6)), 0);                 // mode already matched
}

// The step of a shown object: which entry is tried first, the alternating bit, waiting.
TEST_F(MapRoutes, TheSlotStepTriesTheEntriesInTheirOrderAndWaitsWhenNoneGoes) {
    struct Try { char which; u16 place_ptr; };
    std::vector<Try> tries;
    std::vector<u16> answers;
    auto try_stub = [&](char which) {
        return [&, which] {
            tries.push_back({which, h.ram16(ram::place_ptr)});
            T.r[0] = answers.empty() ? 0 : answers.front();
            if (!answers.empty()) answers.erase(answers.begin());
        };
    };
    h.stand_in("F", TRY_MOVE, try_stub('1'));
    h.stand_in("F", TRY_NEXT, try_stub('2'));
    image.fixed8(0xFD8A + 3, 40);
    image.view(testsupport::LIST_BANK_A, testsupport::LIST_BANK_B, 0x65CC + 9, {3});
    testsupport::put_definition(image, 20, 0, 0, 0x40);        // place 20 alternates
    struct Case { bool alt; std::vector<u16> answers; std::string order; bool alt_after; int bit1; };
    const Case cases[] = {
        {true, {0xFFFF, 1}, "21", false, 0},      // alternate set: second, then first
        {true, {0}, "2", false, 2},
        {false, {0xFFFF, 0}, "12", true, 2},      // first refused, then the second
        {false, {1}, "1", true, 0},
        {false, {0xFFFF, 0xFFFF}, "12", true, -1},  // neither: wait
    };
    for (const auto& c : cases) {
        tries.clear();
        answers = c.answers;
        at_place_20(0x8011);
        h.set_ram16(ram::map_object_work, 6);
        h.set_ram8(ram::obj_type.at(6), 9);
        h.set_ram8(ram::obj_flags2.at(6), c.bit1 == 0 ? 0x02 : 0x00);
        h.set_ram8(ram::obj_frame.at(6), 0);
        h.set_ram16(ram::obj_vx.at(6), 7);
        h.set_ram8(ram::place_alternate + 2, c.alt ? 0x10 : 0x00);
        T.r[6] = 0x0F00;
        EXPECT_TRUE(h.call(0xCA4C).finished);
        std::string order;
        for (const auto& t : tries) order += t.which;
        EXPECT_EQ(order, c.order) << c.order;
        if (c.order == "21") {
            EXPECT_EQ(tries[1].place_ptr, RECORD_20 - 4);        // stepped back from the second
        }
        EXPECT_EQ((h.ram8(ram::place_alternate + 2) & 0x10) != 0, c.alt_after) << c.order;
        EXPECT_EQ(T.r[1], 6);
        EXPECT_EQ(T.r[5], ram::obj_flags2 + 6);
        if (c.bit1 >= 0) {
            EXPECT_EQ(h.ram8(ram::obj_flags2.at(6)) & 0x02, c.bit1) << c.order;
            EXPECT_EQ(T.r[2], 20);
            EXPECT_EQ(T.r[4], ram::place_alternate + 2);
            EXPECT_EQ(T.r[0], c.bit1 ? 0 : 0xFF02);
        } else {
            EXPECT_EQ(h.ram16(ram::obj_info.at(6)), 40);
            EXPECT_EQ(h.ram16(ram::obj_vx.at(6)), 0);
            EXPECT_EQ(h.ram8(ram::obj_frame.at(6)), 0x80);
            EXPECT_EQ(T.r[2], 3);
            EXPECT_EQ(h.ram16(ram::bank_b_copy), 0x0400);
            EXPECT_EQ(h.board().banks[0], Board::bank_from_word(0));
        }
    }
    // Turning: the same entry again (the second with bit 1), the place's answer not tested.
    tries.clear();
    int states = 0, moves = 0;
    h.stand_in("F", 0xBE7C, [&] { ++states; T.r[0] = 1; });
    h.stand_in("F", 0xBFBC, [&] { ++moves; });
    at_place_20(0x8011);
    h.set_ram8(ram::obj_flags2.at(6), 0x03);
    T.r[6] = 0x0F00;
    EXPECT_TRUE(h.call(0xCA4C).finished);
    EXPECT_EQ(states, 1);
    EXPECT_EQ(moves, 1);
    EXPECT_TRUE(tries.empty());
    EXPECT_EQ(h.ram16(ram::place_ptr), RECORD_20 + 4);
    // Turning for the first entry: place_ptr stays.
    at_place_20(0x8011);
    h.set_ram8(ram::obj_flags2.at(6), 0x01);
    T.r[6] = 0x0F00;
    EXPECT_TRUE(h.call(0xCA4C).finished);
    EXPECT_EQ(moves, 2);
    EXPECT_EQ(h.ram16(ram::place_ptr), RECORD_20);
}

// Turning: ring entries of type 9 for direction d at 0x5100 + 2d, a link before the first and
// after the last; timer class 1; the step of direction 4 (vx 0x30, vy -0x20) and step code 1
// (17 frames). The real turn runs; the place's map position is x 0x1000, y 0x0800.
struct MapTurns : MapRoutes {
    static constexpr u16 TA = testsupport::LIST_BANK_A, TB = testsupport::LIST_BANK_B;
    void SetUp() override {
        MapRoutes::SetUp();
        logic::clear_stand_ins();
        h.stand_in_args("F", 0xBF5E, [](const logic::Args& a) {
            t11rt::ww(t11rt::rw(u16(a.sp + 4)), 0x1000);
            t11rt::ww(t11rt::rw(u16(a.sp + 2)), 0x0800);
            return u16(0);
        });
        testsupport::put_direction_offsets(image, {0, 2, 4, 6, 8, 10, 12, 14, 16, 18, 20, 22, 24, 26, 28, 30});
        image.view16(TA, TB, 0x5F7C + 18, 0x5000);
        image.view(TA, TB, 0x65CC + 9, {1});
        image.view(TA, TB, 0x649D + 9, {0});
        for (int d = 0; d < 16; ++d) {
            image.view16(TA, TB, u16(0x5000 + 2 * d), u16(0x5100 + 2 * d));
            image.view16(TA, TB, u16(0x5100 + 2 * d), u16(0x6000 + d));
        }
        image.view16(TA, TB, 0x50FE, 0x8000 | 0x511E);
        image.view16(TA, TB, 0x5120, 0x8000 | 0x5100);
        image.window16(0x2400, u16(0x4138 + 2 * (8 * 4 + 1)), 0x0030);     // vx, direction 4
        image.window16(0x2400, u16(0x4238 + 2 * (8 * 4 + 1)), u16(-0x20));
        image.window8(0x2400, u16(0x3FF8 + 8 * 1 + 1), 17);                 // step code 1, class 1
    }
    // Slot 2 shown in object slot 6 on place 20, facing `c`, its route entry `entry`.
    void object_6(u8 c, bool turning, u16 anim, int entry = 0) {
        at_place_20(0x8011);
        h.set_ram16(ram::place_ptr, u16(RECORD_20 + 4 * entry));
        h.set_ram8(ram::map_slot_type.at(2), 6);
        h.set_ram8(ram::obj_type.at(6), 9);
        h.set_ram8(ram::obj_frame4.at(6), c);
        h.set_ram8(ram::obj_flags2.at(6), turning ? 1 : 0);
        h.set_ram8(ram::obj_frame.at(6), 0);
        h.set_ram16(ram::obj_anim.at(6), anim);
        h.set_ram16(ram::obj_x.at(6), 0x0100);
        h.set_ram16(ram::obj_y.at(6), 0x0800);
        h.set_ram16(ram::obj_info.at(6), 0);
    }
};

TEST_F(MapTurns, TurnsTakeTheShortWayAndSetOffFacingTheStep) {
    struct Case { int c; bool turning; u16 anim; u16 result; u16 anim_after; bool still; };
    const Case cases[] = {
        {0, false, 0x5100, 1, 0x5102, true},    // d = +4: one step up
        {12, false, 0x5118, 1, 0x5116, true},   // d = -8: the way of its sign, down
        {3, false, 0x5106, 0, 0x5108, false},   // odd present direction: at once, then set off
        {4, false, 0x5108, 0, 0x5108, false},   // d = 0: the animation is not touched
        {14, false, 0x511C, 1, 0x511E, true},   // d = -10: the short way up
        {14, true, 0x511E, 1, 0x5100, true},    // turning on through the ring's link
        {6, true, 0x510A, 0, 0x5108, false},    // turning, the step lands on the target
    };
    for (const auto& c : cases) {
        object_6(u8(c.c), c.turning, c.anim);
        EXPECT_EQ(run(TURN + 0), c.result) << c.c;
        EXPECT_EQ(h.ram16(ram::obj_anim.at(6)), c.anim_after) << c.c;
        EXPECT_EQ(h.ram8(ram::obj_flags2.at(6)) & 1, c.still ? 1 : 0) << c.c;
        if (c.still) {
            EXPECT_EQ(h.ram16(ram::obj_vx.at(6)), 0x00F0) << c.c;   // (0x1000 - 0x100) / 16
            EXPECT_EQ(h.ram16(ram::obj_vy.at(6)), 0) << c.c;
            EXPECT_EQ(h.ram16(ram::obj_info.at(6)), 6) << c.c;
            EXPECT_EQ(h.ram8(ram::obj_frame.at(6)), 0x80) << c.c;
        } else {
            EXPECT_EQ(h.ram16(ram::obj_vx.at(6)), 0x0030) << c.c;
            EXPECT_EQ(h.ram16(ram::obj_vy.at(6)), u16(-0x20)) << c.c;
            EXPECT_EQ(h.ram16(ram::obj_info.at(6)), 17) << c.c;
            EXPECT_EQ(h.ram8(ram::obj_frame4.at(6)), 4) << c.c;
            EXPECT_EQ(h.board().banks[0], Board::bank_from_word(0x2400));
        }
    }
}

// A turn mode: the first call of a turn takes one ring step, later calls two, and the call that
// completes the turn takes the word found at the target entry; the shape follows the target
// direction from the type's shape table.
TEST_F(MapTurns, TurnModeStepsTwiceAndCompletesOnTheWordAtTheTarget) {
    image.view(TA, TB, 0x6502 + 9, {1});
    image.view16(TA, TB, 0x6110 + 18, 0x5300);
    for (int d = 0; d < 16; ++d) image.view16(TA, TB, u16(0x5300 + 2 * d), u16(0x7700 + d));
    struct Case { const char* what; bool turning; u16 anim, result, anim_after; };
    const Case cases[] = {
        {"first call: one step", false, 0x5100, 1, 0x5102},
        {"later call: two steps", true, 0x5102, 1, 0x5106},
        {"the first step lands: the word at the target", true, 0x5106, 0, 0x6004},
        {"the second step lands: still turning", true, 0x5104, 1, 0x5108},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        object_6(0, c.turning, c.anim);
        h.set_ram16(ram::obj_shape.at(6), 0);
        EXPECT_EQ(run(TURN), c.result);
        EXPECT_EQ(h.ram16(ram::obj_anim.at(6)), c.anim_after);
        EXPECT_EQ(h.ram16(ram::obj_shape.at(6)), 0x7704);
        EXPECT_EQ(h.ram8(ram::obj_flags2.at(6)) & 1, c.result);
        EXPECT_EQ(h.ram8(ram::obj_frame4.at(6)), c.result ? 0 : 4);
    }
}

// Setting off: step code 24 waits the class's wait time; a frame-driven type moves by its
// frames on an even direction (frame-step time of the code added, code 24 included) and at
// the table velocity on an odd one, with bit 0 of obj_flags cleared.
TEST_F(MapTurns, SettingOffByStepCodeAndFrameDrivenTypes) {
    testsupport::put_route(image, 20, 0x0012, 4, 24, 0x0212, 5, 2);
    image.fixed8(0xFD8A + 1, 40);                                       // wait time, class 1
    image.window16(0x2400, u16(0x40F8 + 2 * 24), 0x0100);               // frame-step time, code 24
    image.window16(0x2400, u16(0x4138 + 2 * (8 * 5 + 1)), 0x0011);      // direction 5
    image.window16(0x2400, u16(0x4238 + 2 * (8 * 5 + 1)), 0x0022);
    image.window8(0x2400, u16(0x3FF8 + 8 * 2 + 1), 9);                  // step code 2, class 1
    struct Case { const char* what; u8 type_flags; int entry; u8 flags_before; u16 vx, vy, info; u8 flags_after; };
    const Case cases[] = {
        {"code 24: the wait time", 0, 0, 0, 0x0030, u16(-0x20), 40, 0},
        {"frame-driven, even direction", 1, 0, 0, 0, 0, 0x0105, 1},
        {"frame-driven, odd direction", 1, 1, 1, 0x0011, 0x0022, 9, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        image.view(TA, TB, 0x649D + 9, {c.type_flags});
        const u8 d = u8(4 + c.entry);
        object_6(d, false, 0x5100, c.entry);
        h.set_ram16(ram::obj_info.at(6), 5);
        h.set_ram8(ram::obj_flags.at(6), c.flags_before);
        h.set_ram8(ram::obj_frame.at(6), 0x80);
        EXPECT_EQ(run(TURN), 0);
        EXPECT_EQ(h.ram16(ram::obj_vx.at(6)), c.vx);
        EXPECT_EQ(h.ram16(ram::obj_vy.at(6)), c.vy);
        EXPECT_EQ(h.ram16(ram::obj_info.at(6)), c.info);
        EXPECT_EQ(h.ram8(ram::obj_flags.at(6)), c.flags_after);
        EXPECT_EQ(h.ram8(ram::obj_frame.at(6)), 0);
        EXPECT_EQ(h.ram8(ram::obj_frame4.at(6)), d);
        EXPECT_EQ(h.ram16(ram::obj_anim.at(6)), 0x5100);  // facing already: not touched
    }
}

}  // namespace
