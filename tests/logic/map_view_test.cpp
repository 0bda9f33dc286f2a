// Map objects entering and leaving the view: the side bits of shown objects, the window test
// with its edge cells, creating a sprite object from its type and place and taking it away
// again, the visible budgets and the two rotating check jobs.
#include "logic/ram_map.h"
#include "support/level_builder.h"
#include "support/logic_harness.h"
#include "support/main_image.h"

#include <gtest/gtest.h>

namespace {

using t11rt::T;
using testsupport::LogicHarness;
namespace ram = logic::ram;

constexpr u16 SOME_SLOTS = 0xBBEC, IN_VIEW = 0xBC52, VIEW = 0xBCB8, ENTERS = 0xBD78;
constexpr u16 LEAVES = 0xC3E6, CREATE = 0xC4E4;
constexpr u16 SHOW = 0xB4B6, ALLOC = 0xB5B8, RESET_OBJECT = 0xB56E, COUNT_EVENT = 0xD348;
constexpr u16 REMOVE = 0xCF5E, POSITION = 0xBF5E, QUEUE_EFFECT = 0x5CC0, STOP_EFFECT = 0x5D08;
constexpr u16 TA = testsupport::LIST_BANK_A, TB = testsupport::LIST_BANK_B;
constexpr int WALKER = 20;  // a type with a direction table, a budget, a timer state

struct MapView : testing::Test {
    LogicHarness h;
    testsupport::MainImage image{h.rom};
    std::vector<u16> shown, reset, counted, removed, queued, stopped;
    std::vector<u16> created;  // current_map_slot at each create (stand-in runs)
    std::vector<u16> left;
    u16 bank_a_at_effect = 0;

    void SetUp() override {
        image.fixed(0xFC74, {0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40, 0x80});
        testsupport::put_direction_offsets(image, {0, 2, 4, 6, 8, 10, 12, 14, 16, 18, 20, 22, 24, 26, 28, 30});
        testsupport::fill_cell_starts(image, false, 0);
        auto arg0 = [](std::vector<u16>& into) {
            return [&into] { into.push_back(t11rt::rw(u16(T.r[6] + 2))); };
        };
        h.stand_in("F", SHOW, arg0(shown));
        h.stand_in("F", RESET_OBJECT, arg0(reset));
        h.stand_in("F", COUNT_EVENT, arg0(counted));
        h.stand_in("F", REMOVE, arg0(removed));
        h.stand_in("F", ALLOC, [] { T.r[0] = 9; });
        h.stand_in("A5", QUEUE_EFFECT, [this] {
            queued.push_back(t11rt::rw(u16(T.r[6] + 2)));
            bank_a_at_effect = h.ram16(ram::bank_a_copy);
        });
        h.stand_in("A5", STOP_EFFECT, arg0(stopped));
        // The place's map position: x 0x1000, y 0x2000.
        h.stand_in_args("F", POSITION, [](const logic::Args& a) {
            t11rt::ww(t11rt::rw(u16(a.sp + 4)), 0x1000);
            t11rt::ww(t11rt::rw(u16(a.sp + 2)), 0x2000);
            return u16(0);
        });
        T.r[6] = 0x0F00;
    }
    void stub_create_and_leave() {
        h.stand_in("F", CREATE, [this] { created.push_back(h.ram16(ram::current_map_slot)); });
        h.stand_in("F", LEAVES, [this] { left.push_back(h.ram16(ram::current_map_slot)); });
    }
    void run(u16 pc) {
        T.r[6] = 0x0F00;
        EXPECT_TRUE(h.call(pc).finished);
        EXPECT_EQ(T.r[6], 0x0F00);
    }
    // Map slot s shown in object slot o (cell 0x23), the object of the given type.
    void show_slot(u16 s, u8 o, u8 type) {
        h.set_ram16(ram::current_map_slot, s);
        h.set_ram16(ram::map_slot_desc.at(s), 0x8023);
        h.set_ram8(ram::map_slot_type.at(s), o);
        h.set_ram8(ram::obj_type.at(o), type);
    }
    void view_copy(u16 row0, u16 row1, u16 col0, u16 col1) {
        h.set_ram16(ram::view_copy, row0);
        h.set_ram16(ram::view_copy + 2, row1);
        h.set_ram16(ram::view_copy + 4, col0);
        h.set_ram16(ram::view_copy + 6, col1);
    }
    // A walker type: fixed-animation bit clear, direction table 0x5000 (ring entries at 0x5100),
    // shape table 0x5300, x/y offsets 5 / -3, timer state 3; flags and turn mode as given.
    void put_walker(u8 show_flags, u8 flags, int type = WALKER, u8 turn_mode = 0) {
        image.view(TA, TB, u16(0x6438 + type), {show_flags});
        image.view(TA, TB, u16(0x649D + type), {flags});
        image.view(TA, TB, u16(0x623F + type), {3});
        image.view(TA, TB, u16(0x6502 + type), {turn_mode});
        image.view16(TA, TB, u16(0x5F7C + 2 * type), 0x5000);
        image.view16(TA, TB, u16(0x6110 + 2 * type), 0x5300);
        image.view16(TA, TB, u16(0x62A4 + 2 * type), 5);
        image.view16(TA, TB, u16(0x636E + 2 * type), u16(-3));
        for (int d = 0; d < 16; ++d) {
            image.view16(TA, TB, u16(0x5000 + 2 * d), u16(0x5100 + 2 * d));
            image.view16(TA, TB, u16(0x5300 + 2 * d), u16(0x7700 + d));
        }
    }
};

// ---------------------------------------------------------------------------------------------
// Shown objects: the side bits act as a seventeenth bit of the screen position.

TEST_F(MapView, ShownObjectsKeepTheirSideBitsAndLeaveOnTheFarSide) {
    stub_create_and_leave();
    const struct { u16 x, y; u8 byte_in; bool leaves; u8 byte_out; } cases[] = {
        {0x3F00, 0x0100, 0x03, false, 0x03},
        {0x4100, 0x0100, 0x03, false, 0x83},  // far right: bit 7 set
        {0x9000, 0x0100, 0x83, false, 0x83},  // wrapped past 0x8000 on the right: stays
        {0xC100, 0x0100, 0x83, true, 0x83},   // ... and leaves once it reads near-negative
        {0xF000, 0x0100, 0x03, false, 0x03},  // a little left of the screen: stays
        {0xB000, 0x0100, 0x03, true, 0x03},   // far left: leaves
        {0x1000, 0x0000, 0x03, true, 0x03},   // y exactly 0 counts as negative
        {0x1000, 0x0000, 0x43, false, 0x43},
        {0x1000, 0x4100, 0x03, false, 0x43},  // far down: bit 6 set
        {0x1000, 0xC100, 0x43, true, 0x43},
    };
    for (const auto& c : cases) {
        left.clear();
        h.set_ram16(ram::current_map_slot, 70);
        h.set_ram16(ram::map_slot_desc.at(70), 0x8023);
        h.set_ram8(ram::map_slot_type.at(70), c.byte_in);
        h.set_ram16(ram::obj_screen_x.at(3), c.x);
        h.set_ram16(ram::obj_screen_y.at(3), c.y);
        run(VIEW);
        EXPECT_EQ(left.size(), c.leaves ? 1u : 0u) << std::hex << c.x << " " << c.y;
        EXPECT_EQ(h.ram8(ram::map_slot_type.at(70)), c.byte_out) << std::hex << c.x << " " << c.y;
        EXPECT_TRUE(created.empty());
    }
}

// ---------------------------------------------------------------------------------------------
// The window test: rows 2-5, columns 0x10-0x40; scroll blocks x 0x80, y 0x40.

TEST_F(MapView, PlacesEnterInsideTheWindowAndAtItsEdgesByTheirOffsets) {
    stub_create_and_leave();
    struct Case { int row; int col16; u16 x, y; bool enters; };
    const Case cases[] = {
        {3, 0x20, 0, 0, true},
        {1, 0x20, 0, 0, false}, {6, 0x20, 0, 0, false},
        {3, 0x00, 0, 0, false}, {3, 0x50, 0, 0, false},
        {2, 0x20, 0, 0x3F, true}, {2, 0x20, 0, 0x40, false},   // first row: above the scroll
        {5, 0x20, 0, 0x40, true}, {5, 0x20, 0, 0x3F, false},   // last row: at or below it
        {3, 0x40, 0x7F, 0, true}, {3, 0x40, 0x80, 0, false},   // last column
        {3, 0x10, 0x80, 0, true}, {3, 0x10, 0x7F, 0, false},   // first column
    };
    int k = 0;
    for (const auto& c : cases) {
        ++k;
        created.clear();
        testsupport::put_definition(image, k, c.x, c.y);
        view_copy(2, 5, 0x10, 0x40);
        h.set_ram16(ram::scroll_blocks + 6, 0x80);
        h.set_ram16(ram::scroll_blocks + 8, 0x40);
        h.set_ram16(ram::current_map_slot, 4);
        h.set_ram16(ram::map_slot_desc.at(4), u16(k << 9 | c.col16 | c.row));
        h.select_banks(0x1000, 0x1400);
        run(ENTERS);
        EXPECT_EQ(created.size(), c.enters ? 1u : 0u) << k;
    }
}

TEST_F(MapView, AcrossTheTownSeamAHiddenObjectIsTriedTwelveRowsOnAndFiveColumnsBack) {
    stub_create_and_leave();
    std::vector<u16> copies;
    h.stand_in("F", CREATE, [&] { copies.push_back(h.ram16(ram::view_copy + 4)); });
    const u16 window[4] = {0x50, 0x80, u16(-2), 1};  // columns 0x50-0x80, rows -2 to 1
    for (int i = 0; i < 4; ++i) h.set_ram16(u16(ram::view_window + 2 * i), window[i]);
    view_copy(u16(-2), 1, 0x50, 0x80);
    h.set_ram16(ram::current_map_slot, 6);
    h.set_ram16(ram::map_slot_desc.at(6), u16(12 | 0x10));  // row 12, column 1
    h.select_banks(0x1000, 0x1400);
    run(VIEW);
    ASSERT_EQ(copies.size(), 1u);
    EXPECT_EQ(copies[0], 0x0000);                            // found in the shifted copy
    EXPECT_EQ(h.ram16(ram::view_copy), u16(-2));             // and the copy is the window again
    EXPECT_EQ(h.ram16(ram::view_copy + 6), 0x80);
    // Outside the seam (first row not negative) the second try is not made.
    h.set_ram16(ram::view_window + 4, 0);
    view_copy(0, 1, 0x50, 0x80);
    run(VIEW);
    EXPECT_EQ(copies.size(), 1u);
}

// ---------------------------------------------------------------------------------------------
// Creating and leaving.

TEST_F(MapView, CreateBuildsTheObjectFromTypeAndPlaceAndLeavingTurnsItBack) {
    put_walker(0x70, 0x41);  // obj_mode 0x30, show with 0x80; obj_flags bit 0, transient budget
    testsupport::put_cell_start(image, false, 0x23, 10);
    testsupport::put_definition(image, 11, 0, 0, 0x20);          // place 11: obj_mode bit 7
    testsupport::put_route(image, 11, 0x0000, 3, 0);              // direction 3
    h.set_ram8(ram::map_slot_type.at(2), WALKER);
    h.set_ram16(ram::map_slot_desc.at(2), u16(1 << 9 | 0x23));   // cell 0x23 place 1 = 11
    h.set_ram8(ram::map_slot_timer.at(2), 0x20);
    h.set_ram8(ram::map_clock, 0x10);
    h.set_ram8(ram::transient_budget, 1);
    h.set_ram16(ram::current_map_slot, 2);
    view_copy(0, 5, 0x00, 0x60);
    h.select_banks(0x2400, 0x2800);
    for (int r = 1; r <= 5; ++r) T.r[r] = u16(0x1110 * r);
    run(CREATE);
    for (int r = 1; r <= 5; ++r) EXPECT_EQ(T.r[r], u16(0x1110 * r)) << r;
    EXPECT_EQ(h.ram16(ram::bank_a_copy), 0x2400);
    EXPECT_EQ(h.board().banks[1], Board::bank_from_word(0x2800));
    EXPECT_EQ(h.board().banks[0], Board::bank_from_word(0x2400));
    EXPECT_EQ(queued, std::vector<u16>{WALKER});
    EXPECT_EQ(bank_a_at_effect, 0x1800);
    EXPECT_EQ(h.ram8(ram::transient_budget), 0);
    const int o = 9;
    EXPECT_EQ(h.ram8(ram::obj_type.at(o)), WALKER);
    EXPECT_EQ(h.ram8(ram::obj_map_slot.at(o)), 2);
    EXPECT_EQ(h.ram8(ram::obj_mode.at(o)), 0xF0);
    EXPECT_EQ(h.ram16(ram::obj_x.at(o)), 0x1005);
    EXPECT_EQ(h.ram16(ram::obj_y.at(o)), 0x1FFD);
    EXPECT_EQ(h.ram8(ram::obj_frame4.at(o)), 3);                  // direction
    EXPECT_EQ(h.ram16(ram::obj_anim.at(o)), 0x5106);
    EXPECT_EQ(h.ram16(ram::obj_shape.at(o)), 0x7703);
    EXPECT_EQ(h.ram8(ram::obj_flags.at(o)) & 1, 1);
    EXPECT_EQ(h.ram16(ram::obj_info.at(o)), 0x40);                // 4 x (0x20 - 0x10)
    EXPECT_EQ(h.ram8(ram::map_slot_timer.at(2)), 0);
    EXPECT_EQ(shown, std::vector<u16>{0x89});
    EXPECT_EQ(h.ram8(ram::map_slot_type.at(2)), 0x89);            // column 0x20 >= 0 + 32: bit 7
    EXPECT_EQ(h.ram16(ram::map_slot_desc.at(2)), 0x8223);

    // It leaves with 0x28 frames left at clock 0xF8: the timer byte wraps to 0x02.
    h.set_ram16(ram::obj_info.at(o), 0x0028);
    h.set_ram8(ram::map_clock, 0xF8);
    run(LEAVES);
    EXPECT_EQ(reset, std::vector<u16>{9});
    EXPECT_EQ(stopped, std::vector<u16>{WALKER});
    EXPECT_EQ(h.ram8(ram::map_slot_timer.at(2)), 0x02);
    EXPECT_EQ(h.ram8(ram::map_slot_type.at(2)), WALKER);
    EXPECT_EQ(h.ram16(ram::map_slot_desc.at(2)), 0x0223);
    EXPECT_EQ(h.ram8(ram::transient_budget), 1);
    EXPECT_EQ(h.ram16(ram::bank_a_copy), 0x2400);
    EXPECT_EQ(h.board().banks[0], Board::bank_from_word(0x2400));
    EXPECT_TRUE(removed.empty());
}

// The object slot and what the type and slot choose: the chaser in slot 7 where place_object7
// puts it, facing 6; a turn mode's extra indirection and hold bit; type 87's fixed animation
// (the type's own words) with delay 5 while music byte 0x01E7 is set; a persistent slot's
// budget, its info word 16, the direction read at the stale place_ptr and its removal mark.
TEST_F(MapView, CreateByTypeAndSlot) {
    h.stand_in("F", 0xE0C2, [this] {
        h.set_ram16(ram::obj_x.at(7), 0x1234);
        h.set_ram16(ram::obj_y.at(7), 0x0567);
    });
    testsupport::put_cell_start(image, false, 0x23, 10);
    testsupport::put_route(image, 11, 0x0000, 3, 0);                 // place 11: direction 3
    image.view16(TA, TB, 0x5106, 0x4ABC);                             // the word at its ring entry
    struct Case {
        const char* what;
        u16 slot;
        int type;
        u8 show_flags, flags, turn_mode, music;
        int o;
        u16 x, anim, shape, info;
        u8 direction, delay, frame2, flags2, budget;
    };
    const Case cases[] = {
        {"the chaser", 3, 4, 0x00, 0x00, 0, 0, 7, 0x1234, 0x510C, 0x7706, 0x40, 6, 0, 0, 0, 3},
        {"a turn mode", 2, WALKER, 0x00, 0x00, 1, 0, 9, 0x1005, 0x4ABC, 0x7703, 0x40, 3, 0x81, 1, 0, 3},
        {"type 87, music on", 2, 87, 0x84, 0x00, 2, 1, 9, 0x1005, 0x5000, 0x5300, 0x40, 3, 5, 5, 0x20, 3},
        {"type 87, music off", 2, 87, 0x84, 0x00, 2, 0, 9, 0x1005, 0x5000, 0x5300, 0x40, 3, 2, 2, 0x20, 3},
        {"a persistent slot", 80, WALKER, 0x08, 0x10, 0, 0, 9, 0x1005, 0x5106, 0x7703, 16, 3, 0, 0, 0x10, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        put_walker(c.show_flags, c.flags, c.type, c.turn_mode);
        shown.clear();
        for (int o : {7, 9}) {
            h.set_ram8(ram::obj_flags2.at(o), 0);
            h.set_ram8(ram::obj_frame.at(o), 0);
        }
        h.set_ram8(ram::map_slot_type.at(c.slot), u8(c.type));
        h.set_ram16(ram::map_slot_desc.at(c.slot), u16(1 << 9 | 0x23));  // place 11 if transient
        h.set_ram16(ram::place_ptr, 0x6040 + 8 * 11);
        h.set_ram8(ram::map_slot_timer.at(3), 0x20);
        h.set_ram8(ram::map_slot_timer.at(2), 0x20);
        h.set_ram8(ram::map_clock, 0x10);
        h.set_ram8(ram::persistent_budget, 3);
        h.set_ram8(ram::music_state + 1, c.music);
        h.set_ram16(ram::current_map_slot, c.slot);
        view_copy(2, 5, 0x00, 0x60);
        h.select_banks(0x2400, 0x2800);
        run(CREATE);
        EXPECT_EQ(shown, std::vector<u16>{u16(c.o)});
        EXPECT_EQ(h.ram8(ram::obj_type.at(c.o)), c.type);
        EXPECT_EQ(h.ram16(ram::obj_x.at(c.o)), c.x);
        EXPECT_EQ(h.ram8(ram::obj_frame4.at(c.o)), c.direction);
        EXPECT_EQ(h.ram16(ram::obj_anim.at(c.o)), c.anim);
        EXPECT_EQ(h.ram16(ram::obj_shape.at(c.o)), c.shape);
        EXPECT_EQ(h.ram8(ram::obj_frame.at(c.o)), c.delay);
        EXPECT_EQ(h.ram8(ram::obj_frame2.at(c.o)), c.frame2);
        EXPECT_EQ(h.ram8(ram::obj_flags2.at(c.o)), c.flags2);
        EXPECT_EQ(h.ram16(ram::obj_info.at(c.o)), c.info);
        EXPECT_EQ(h.ram8(ram::persistent_budget), c.budget);
        EXPECT_EQ(h.ram8(ram::map_slot_type.at(c.slot)), 0xC0 | c.o);  // row 3 < 2 + 2: bit 6
        EXPECT_EQ(h.ram16(ram::bank_a_copy), 0x2400);
    }
}

TEST_F(MapView, LeavingFreesBothScriptedSlotsRemovesMarkedObjectsAndKeepsTheChaser) {
    put_walker(0x00, 0x80);
    show_slot(3, 5, WALKER);
    h.set_ram8(ram::map_slot_timer.at(3), 0x33);
    run(LEAVES);
    EXPECT_EQ(reset, (std::vector<u16>{5, 6}));
    EXPECT_EQ(h.ram8(ram::map_slot_timer.at(3)), 0x33);          // no-timer type
    // Marked to be removed on leaving.
    h.set_ram8(ram::map_slot_type.at(3), 5);
    h.set_ram8(ram::obj_flags2.at(5), 0x10);
    run(LEAVES);
    EXPECT_EQ(removed, std::vector<u16>{3});
    // The chaser stays shown.
    h.set_ram8(ram::map_slot_type.at(3), 7);
    h.set_ram8(ram::obj_type.at(7), 4);
    h.set_ram16(ram::map_slot_desc.at(3), 0x8023);
    run(LEAVES);
    EXPECT_EQ(reset.size(), 2u);
    EXPECT_EQ(removed.size(), 1u);
    EXPECT_EQ(h.ram16(ram::map_slot_desc.at(3)), 0x8023);
    // A persistent slot is hidden again without a timer or an effect to stop; its type's
    // budget takes the object back.
    put_walker(0x00, 0x10);
    h.set_ram8(ram::persistent_budget, 1);
    const size_t stops = stopped.size();
    show_slot(70, 9, WALKER);
    h.set_ram16(ram::obj_info.at(9), 0x0040);
    run(LEAVES);
    EXPECT_EQ(reset.back(), 9);
    EXPECT_EQ(h.ram8(ram::map_slot_type.at(70)), WALKER);
    EXPECT_EQ(h.ram16(ram::map_slot_desc.at(70)), 0x0023);
    EXPECT_EQ(stopped.size(), stops);
    EXPECT_EQ(h.ram16(ram::map_slot_desc.at(3)), 0x8023);  // where slot 70's timer byte would be
    EXPECT_EQ(h.ram8(ram::persistent_budget), 2);
}

TEST_F(MapView, WithoutBudgetATransientObjectGoesBackToItsPool) {
    const struct { int type; u16 kind; } cases[] = {{12, 13}, {50, 21}};
    for (const auto& c : cases) {
        counted.clear();
        removed.clear();
        image.view(TA, TB, u16(0x649D + c.type), {0x40});
        h.set_ram8(ram::map_slot_type.at(1), u8(c.type));
        h.set_ram16(ram::current_map_slot, 1);
        h.set_ram8(ram::transient_budget, 0);
        h.select_banks(0x2400, 0x2800);
        run(CREATE);
        EXPECT_EQ(counted, std::vector<u16>{c.kind}) << c.type;
        EXPECT_EQ(removed, std::vector<u16>{1}) << c.type;
        EXPECT_TRUE(shown.empty());
        EXPECT_EQ(h.ram16(ram::bank_b_copy), 0x2800);
    }
    // A persistent one simply stays hidden.
    image.view(TA, TB, u16(0x649D + 12), {0x10});
    h.set_ram8(ram::map_slot_type.at(80), 12);
    h.set_ram16(ram::current_map_slot, 80);
    h.set_ram8(ram::persistent_budget, 0);
    run(CREATE);
    EXPECT_EQ(counted.size(), 1u);
    EXPECT_EQ(removed.size(), 1u);
    EXPECT_TRUE(shown.empty());
    EXPECT_EQ(h.ram8(ram::map_slot_type.at(80)), 12);
}

// The scripted skater (type 1) takes object slot 5 and places himself; with slot 5 taken, or
// no free slot for another type, nothing is shown and the banks come back.
TEST_F(MapView, ObjectSlotChoiceAndTheScriptedSkater) {
    std::vector<u16> started;
    h.stand_in_args("F", 0xDF40, [&](const logic::Args& a) {
        started.push_back(t11rt::rw(u16(a.sp + 2)));
        return u16(0);
    });
    image.view(TA, TB, u16(0x649D + 1), {0x00});
    h.set_ram8(ram::map_slot_type.at(1), 1);
    h.set_ram16(ram::map_slot_desc.at(1), 0x0023);
    h.set_ram16(ram::current_map_slot, 1);
    h.set_ram8(ram::obj_type.at(5), 3);
    h.select_banks(0x2400, 0x2800);
    run(CREATE);
    EXPECT_TRUE(started.empty());
    EXPECT_TRUE(shown.empty());
    EXPECT_EQ(h.ram16(ram::bank_a_copy), 0x2400);
    h.set_ram8(ram::obj_type.at(5), 0);
    run(CREATE);
    EXPECT_EQ(started.size(), 1u);
    EXPECT_EQ(shown, std::vector<u16>{5});
    EXPECT_EQ(h.ram8(ram::obj_type.at(5)), 1);
    EXPECT_EQ(h.ram8(ram::map_slot_type.at(1)) & 0x3F, 5);
    EXPECT_EQ(h.board().banks[0], Board::bank_from_word(0x2400));

    put_walker(0x00, 0x00);
    shown.clear();
    h.stand_in("F", ALLOC, [] { T.r[0] = 0xFFFF; });
    h.set_ram8(ram::map_slot_type.at(1), WALKER);
    h.set_ram16(ram::map_slot_desc.at(1), 0x0023);
    run(CREATE);
    EXPECT_TRUE(shown.empty());
    EXPECT_EQ(h.ram8(ram::map_slot_type.at(1)), WALKER);
    EXPECT_EQ(h.board().banks[1], Board::bank_from_word(0x2800));
}

// ---------------------------------------------------------------------------------------------
// The rotating jobs.

TEST_F(MapView, TheJobsVisitTheirSlotsInTurn) {
    std::vector<u16> checked;
    h.stand_in("F", VIEW, [&] { checked.push_back(h.ram16(ram::current_map_slot)); });
    for (int s = 60; s < 72; ++s) h.set_ram8(ram::map_slot_type.at(s), 1);
    h.set_ram8(ram::map_slot_type.at(66), 0);
    h.set_ram16(ram::view_window + 4, 7);
    // Town: 62-65, the interrupted code's 63 skipped, 65 above transient_top; wraps to 2.
    h.set_ram16(ram::map_scan_slot, 62);
    h.set_ram16(ram::map_check_index, 63);
    h.set_ram16(ram::transient_top, 64);
    run(IN_VIEW);
    EXPECT_EQ(checked, (std::vector<u16>{62, 64}));
    EXPECT_EQ(h.ram16(ram::map_scan_slot), 2);
    EXPECT_EQ(h.ram16(ram::view_copy), 7);
    EXPECT_EQ(h.ram16(ram::bank_a_copy), 0x1000);
    EXPECT_EQ(h.board().banks[1], Board::bank_from_word(0x1400));
    // Level 1: 8 slots on from persistent_top, wrapping to first_persistent_slot; free ones skipped.
    checked.clear();
    h.set_ram16(ram::map_scan_slot, 70);
    h.set_ram16(ram::persistent_top, 70);
    h.set_ram8(ram::first_persistent_slot, 64);
    run(SOME_SLOTS);
    EXPECT_EQ(checked, (std::vector<u16>{64, 65, 67, 68, 69, 70, 64}));
    EXPECT_EQ(h.ram16(ram::map_scan_slot), 64);
}

TEST_F(MapView, SweepOfTheTownJobKeepsItsResult) {
    h.stand_in("F", VIEW, [this] { h.set_ram8(0x0E00, u8(h.ram8(0x0E00) + h.ram16(ram::current_map_slot))); });
    testsupport::SweepOptions o;
    o.setup = [this] {
        for (int s = 0; s < 8; ++s) h.set_ram8(ram::map_slot_type.at(s), 1);
        h.set_ram16(ram::map_scan_slot, 2);
        h.set_ram16(ram::map_check_index, 3);
        h.set_ram16(ram::transient_top, 8);
        h.set_ram16(ram::view_window, 0x20);
        T.r[6] = 0x0F00;
    };
    auto sweep = h.sweep(IN_VIEW, o);
    ASSERT_TRUE(sweep.plain.finished);
    EXPECT_EQ(sweep.plain_state.ram[0x0E00], 2 + 4 + 5);  // slots 2, 4, 5: 3 is the interrupted one's
    for (const auto& r : sweep.runs) {
        ASSERT_TRUE(r.run.finished) << r.k;
        EXPECT_EQ(testsupport::differences(sweep.plain_state, r.state), std::vector<std::string>{}) << r.k;
    }
}

}  // namespace
