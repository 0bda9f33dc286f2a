// The map-object table and its places: adding, refusing, removing, the town list, and the place
// indices cross-checked against the sprite-data library's cell definitions.
#include "data/sprites.h"
#include "logic/ram_map.h"
#include "support/level_builder.h"
#include "support/logic_harness.h"
#include "support/main_image.h"

#include <gtest/gtest.h>

namespace {

using t11rt::T;
using testsupport::LogicHarness;
namespace ram = logic::ram;

constexpr u16 LOCATE = 0xBE10, RELEASE = 0xBF18, ADD = 0xCE24, REMOVE = 0xCF5E, INIT = 0xCFD6;
constexpr u16 RESET_OBJECT = 0xB56E, COUNT_EVENT = 0xD348;
constexpr u8 PLAIN = 3, NO_BIT = 7, NO_TIMER = 9;

struct MapObjects : testing::Test {
    LogicHarness h;
    testsupport::MainImage image{h.rom};
    std::vector<u16> reset_args, count_args;

    // Cells with places: town (persistent) 0x012 from 10 and 0x034 from 40; transient 0x012 from
    // 5 and 0x056 from 100 (group 3). Other cells have none.
    void SetUp() override {
        image.fixed(0xFC74, {0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40, 0x80});
        image.view(testsupport::LIST_BANK_A, testsupport::LIST_BANK_B, u16(0x6438 + NO_BIT), {0x02});
        image.view(testsupport::LIST_BANK_A, testsupport::LIST_BANK_B, u16(0x649D + NO_TIMER), {0x80});
        testsupport::fill_cell_starts(image, true, 0x8000);
        testsupport::fill_cell_starts(image, false, 0x8000);
        testsupport::put_cell_start(image, true, 0x012, 10);
        testsupport::put_cell_start(image, true, 0x034, 40);
        testsupport::put_cell_start(image, false, 0x012, 5);
        testsupport::put_cell_start(image, false, 0x056, 100);
        testsupport::put_definition(image, 100, 0, 0, 0x03);
        image.view(testsupport::DEF_BANK_A, testsupport::DEF_BANK_B, u16(0x4000 + 834), {0x26});
        image.view(testsupport::DEF_BANK_A, testsupport::DEF_BANK_B, u16(0x4000 + 5), {0x8B});
        auto arg = [](std::vector<u16>& into) { return [&into] { into.push_back(t11rt::rw(u16(T.r[6] + 2))); }; };
        h.stand_in("F", RESET_OBJECT, arg(reset_args));
        h.stand_in("F", COUNT_EVENT, arg(count_args));
        h.select_banks(0x2400, 0x2800);
        T.r[6] = 0x0F00;
    }

    // Calls an argument-form routine with `args` (first pushed first); the caller drops them.
    u16 call(u16 pc, std::initializer_list<u16> args) {
        T.r[6] = 0x0F00;
        for (int r = 1; r <= 5; ++r) T.r[r] = u16(0x1110 * r);
        h.push_args(args);
        EXPECT_TRUE(h.call(pc).finished);
        EXPECT_EQ(T.r[6], u16(0x0F00 - 2 * args.size()));
        EXPECT_EQ(T.r[1], 0x1110);
        return T.r[0];
    }
    u16 add(bool persistent, u16 desc, u16 type) {
        h.select_banks(0x2400, 0x2800);
        const u16 r = call(ADD, {type, desc, u16(persistent)});
        for (int k = 2; k <= 5; ++k) EXPECT_EQ(T.r[k], u16(0x1110 * k)) << k;
        EXPECT_EQ(h.ram16(ram::bank_a_copy), 0x2400);
        EXPECT_EQ(h.board().banks[1], Board::bank_from_word(0x2800));
        return r;
    }
    bool occupied(int p) { return h.ram8(u16(ram::place_occupied + p / 8)) & (1 << (p & 7)); }
    u8 type_of(int slot) { return h.ram8(ram::map_slot_type.at(slot)); }
    u16 desc_of(int slot) { return h.ram16(ram::map_slot_desc.at(slot)); }
    u16 place_of(int slot) {
        h.set_ram16(ram::current_map_slot, u16(slot));
        h.select_banks(0x1000, 0x1400);
        call(LOCATE, {});
        h.select_banks(0x2400, 0x2800);
        return h.ram16(ram::slot_place);
    }
};

TEST_F(MapObjects, TownListFillsThePersistentSlotsAtTheLibrarysPlaces) {
    const std::vector<testsupport::ObjectEntry> town = {
        {PLAIN, 0x0012}, {PLAIN, 0x0212}, {PLAIN, 0x0012},     // the third: place taken
        {NO_BIT, 0x0034}, {NO_BIT, 0x0034},                    // no occupancy bit: both go
        {PLAIN, 0x0099},                                       // a cell without places
    };
    testsupport::put_town_list(image, town);
    for (u16 a = ram::current_map_slot; a <= ram::map_clock + 1; ++a) h.set_ram8(a, 0x77);
    call(INIT, {});
    EXPECT_EQ(h.ram16(ram::bank_a_copy), 0x2400);
    EXPECT_EQ(h.board().banks[0], Board::bank_from_word(0x2400));
    const struct { int slot; u8 type; u16 desc; } want[] = {
        {64, PLAIN, 0x0012}, {65, PLAIN, 0x0212}, {66, NO_BIT, 0x0034}, {67, NO_BIT, 0x0034}};
    sprites::SpriteSet set;
    set.rom = &h.rom;
    for (const auto& w : want) {
        EXPECT_EQ(type_of(w.slot), w.type) << w.slot;
        EXPECT_EQ(desc_of(w.slot), w.desc) << w.slot;
        int first = 0, count = 0;
        set.cell_definitions(w.desc >> 4 & 0x1F, w.desc & 0xF, true, first, count);
        EXPECT_EQ(place_of(w.slot), first + (w.desc >> 9 & 0x3F)) << w.slot;
    }
    EXPECT_EQ(type_of(68), 0);
    EXPECT_TRUE(occupied(834));
    EXPECT_TRUE(occupied(835));
    EXPECT_FALSE(occupied(864));
    EXPECT_EQ(h.ram16(ram::persistent_top), 67);
    EXPECT_EQ(h.ram16(ram::transient_top), 0xFFFF);
    EXPECT_EQ(h.ram8(ram::first_persistent_slot), 64);
    EXPECT_EQ(h.ram8(ram::map_changed), 1);
    EXPECT_EQ(h.ram8(ram::map_clock), 0);
    EXPECT_EQ(h.ram8(ram::event_total), 0);
    EXPECT_EQ(h.ram8(ram::stage_params + 6), 0x77);    // 0x0E9B is outside the cleared range

    // An empty list: nothing added, no change flagged.
    testsupport::put_town_list(image, {});
    call(INIT, {});
    EXPECT_EQ(h.ram16(ram::persistent_top), 63);
    EXPECT_EQ(h.ram8(ram::map_changed), 0);
}

TEST_F(MapObjects, TransientAddsTimersRefusalsAndGroups) {
    testsupport::put_town_list(image, {});
    call(INIT, {});
    h.set_ram8(ram::map_clock, 0xFA);
    EXPECT_EQ(add(false, 0x0012, PLAIN), 0);
    EXPECT_EQ(h.ram16(ram::current_map_slot), 0);
    EXPECT_EQ(h.ram8(ram::map_slot_timer.at(0)), 0x02);   // 0xFA + 8, 8-bit
    EXPECT_EQ(h.ram16(ram::slot_place), 5);
    EXPECT_EQ(h.ram16(ram::place_ptr), 0x6040 + 8 * 5);
    EXPECT_TRUE(occupied(5));
    EXPECT_EQ(add(false, 0x0212, NO_TIMER), 0);
    EXPECT_EQ(h.ram8(ram::map_slot_timer.at(1)), 0);
    EXPECT_EQ(h.ram16(ram::transient_top), 1);

    // The same place again: refused, the table as it was.
    const auto before = h.state();
    EXPECT_EQ(add(false, 0x0012, PLAIN), 0xFFFF);
    EXPECT_EQ(h.ram16(ram::current_map_slot), 0);
    EXPECT_EQ(h.ram16(ram::target_place), 5);
    testsupport::Ignore work;
    work.registers = 0x1FF;
    work.ram = {{ram::current_map_slot, ram::slot_place + 1}, {0x0E00, 0x0EFF}};
    EXPECT_EQ(testsupport::differences(before, h.state(), work), std::vector<std::string>{});
    // A cell without places is refused too.
    EXPECT_EQ(add(false, 0x0099, PLAIN), 0xFFFF);

    // A grouped place (group 3 at place 100): refused while another slot holds the group,
    // free when the holder is the slot being examined (0 while adding a transient object).
    h.set_ram8(u16(ram::group_holder - 1 + 3), 6);
    EXPECT_EQ(add(false, 0x0056, PLAIN), 0xFFFF);
    h.set_ram8(u16(ram::group_holder - 1 + 3), 1);
    EXPECT_EQ(add(false, 0x0056, PLAIN), 0);
    EXPECT_EQ(h.ram16(ram::current_map_slot), 2);
    EXPECT_EQ(h.ram8(u16(ram::group_holder - 1 + 3)), 1);  // adding leaves the holder

    // A persistent object on the same cell and place takes a different place index.
    EXPECT_EQ(add(true, 0x0012, PLAIN), 0);
    EXPECT_EQ(h.ram16(ram::current_map_slot), 64);
    EXPECT_EQ(h.ram16(ram::slot_place), 834);
}

TEST_F(MapObjects, RemovingFreesPlacesAndSlotsAndTheTopFollowsOnTheNextAdd) {
    testsupport::put_town_list(image, {});
    call(INIT, {});
    for (u16 p = 0; p < 6; ++p) {
        testsupport::put_cell_start(image, false, u16(0x100 + p), u16(200 + p));
        EXPECT_EQ(add(false, u16(0x100 + p), PLAIN), 0) << p;
    }
    EXPECT_EQ(h.ram16(ram::transient_top), 5);
    // Removing slot 3 (hidden): place, timer and slot freed; no sprite object to reset.
    EXPECT_EQ(call(REMOVE, {3}), 0);
    EXPECT_EQ(type_of(3), 0);
    EXPECT_EQ(desc_of(3), 0);
    EXPECT_EQ(h.ram8(ram::map_slot_timer.at(3)), 0);
    EXPECT_FALSE(occupied(203));
    EXPECT_TRUE(reset_args.empty());
    EXPECT_TRUE(count_args.empty());
    EXPECT_EQ(h.board().banks[0], Board::bank_from_word(0x1000));
    // The next add takes slot 3; the top stays 5.
    EXPECT_EQ(add(false, 0x0103, PLAIN), 0);
    EXPECT_EQ(h.ram16(ram::current_map_slot), 3);
    EXPECT_EQ(h.ram16(ram::transient_top), 5);
    // Removing the highest slot leaves the top; the next add lowers it.
    call(REMOVE, {5});
    call(REMOVE, {4});
    EXPECT_EQ(h.ram16(ram::transient_top), 5);
    EXPECT_EQ(add(false, 0x0104, PLAIN), 0);
    EXPECT_EQ(h.ram16(ram::current_map_slot), 4);
    EXPECT_EQ(h.ram16(ram::transient_top), 4);

    // A shown transient object: its sprite object is reset; R0 = the place's kind byte.
    h.set_ram16(ram::map_slot_desc.at(0), u16(0x8000 | 0x0012));
    h.set_ram8(ram::map_slot_type.at(0), 0x40 | 0x05);
    testsupport::put_cell_start(image, false, 0x012, 5);
    EXPECT_EQ(call(REMOVE, {0}), u16(s8(0x8B)));
    EXPECT_EQ(reset_args, std::vector<u16>{5});
    // A persistent object goes back to the pool of its place's kind.
    EXPECT_EQ(add(true, 0x0012, PLAIN), 0);
    EXPECT_EQ(call(REMOVE, {64}), 0x26);
    EXPECT_EQ(count_args, std::vector<u16>{6});
    EXPECT_FALSE(occupied(834));
}

TEST_F(MapObjects, ReleaseFreesTheGroupAndTheBit) {
    testsupport::put_town_list(image, {});
    call(INIT, {});
    EXPECT_EQ(add(false, 0x0056, PLAIN), 0);
    h.set_ram8(u16(ram::group_holder - 1 + 3), 9);
    h.set_ram16(ram::current_map_slot, 0);
    call(RELEASE, {});
    EXPECT_EQ(h.ram8(u16(ram::group_holder - 1 + 3)), 0);
    EXPECT_FALSE(occupied(100));
    EXPECT_EQ(type_of(0), PLAIN);   // the slot itself stays
}

// The free-slot search costs its four instructions a slot passed: TSTB 09B8(R4) 27, BEQ 12,
// INC R4 12, BR 12. The bound at the last slot charges nothing.
TEST_F(MapObjects, SearchCostsSixtyThreeCyclesASlot) {
    testsupport::put_town_list(image, {});
    auto cost = [this](int taken) {
        call(INIT, {});
        for (int s = 0; s < taken; ++s) h.set_ram8(ram::map_slot_type.at(s), PLAIN);
        h.select_banks(0x2400, 0x2800);
        T.r[6] = 0x0F00;
        h.push_args({PLAIN, 0x0012, 0});
        const testsupport::MainRun run = h.call(ADD);
        EXPECT_TRUE(run.finished);
        EXPECT_EQ(T.r[0], 0);
        EXPECT_EQ(h.ram16(ram::current_map_slot), taken);
        return run.cycles;
    };
    const s64 first = cost(0);
    for (int taken : {1, 5, 63}) EXPECT_EQ(cost(taken) - first, 63 * taken) << taken;
}

TEST_F(MapObjects, FullTableRefusesWithoutWritingPastIt) {
    testsupport::put_town_list(image, {});
    call(INIT, {});
    for (int s = 0; s < 255; ++s) h.set_ram8(ram::map_slot_type.at(s), PLAIN);
    const auto before = h.state();
    EXPECT_EQ(add(false, 0x0012, PLAIN), 0xFFFF);
    testsupport::Ignore work;
    work.registers = 0x1FF;
    work.ram = {{ram::current_map_slot, ram::slot_place + 1}, {0x0E00, 0x0EFF}};
    EXPECT_EQ(testsupport::differences(before, h.state(), work), std::vector<std::string>{});
}

}  // namespace
