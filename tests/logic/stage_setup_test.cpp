// Stage set-up of the map-object table: the fixed objects, the stage's objects and counters,
// the ticket-entry and park-entrance types, level 1's park objects and the two emptying
// routines. add_map_object and remove_map_object are recording models of the table.
#include "logic/ram_map.h"
#include "support/logic_harness.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using t11rt::T;
using testsupport::LogicHarness;
namespace ram = logic::ram;

// Runs the routines that fill, retype and empty the map-object table and checks the RAM and the
// calls they leave behind. The fixture writes small ROM tables, replaces the called routines with
// models that log their arguments, and seeds slots through put(). call() then clears the logs,
// sets known banks and registers, runs one routine and checks that R1-R6 come back unchanged. RAM
// carries over from one call() to the next within a test, so the order of steps there matters. The
// closing sweep test bypasses call().
constexpr u16 SETUP = 0xD19C, TICKETS = 0xD8D2, ENTRANCES = 0xD880, SPAWN_PARK = 0xD052;
constexpr u16 EMPTY_HIGH = 0xD15C, MARKED = 0xD0F4;
constexpr u16 ADD = 0xCE24, REMOVE = 0xCF5E, LEAVES = 0xC3E6, OPEN_PARKS = 0xE6FE;
constexpr u16 RESET_OBJECT = 0xB56E, PARK_LEVEL = 0x90BA, UPDATE_MAP_SLOTS = 0x48CC;  // A5
constexpr u16 TYPES_A = 0x0000, TYPES_B = 0x0400;
constexpr u16 REFUSING_CELL = 0x01FF;

// One attempt to add an object, with slot -1 when it was refused. The descriptor comes before the
// type, as on the stack, while the ROM lists written below hold the type first.
struct Added {
    u16 persistent, descriptor, type;
    int slot;
    bool operator==(const Added&) const = default;
};

class StageSetup : public testing::Test {
protected:
    LogicHarness h;
    std::vector<Added> added;
    std::vector<int> removed, left, reset;
    std::vector<std::pair<u16, u16>> update_banks;
    // The models read these two when they are called, so a test sets them before call().
    u16 open_mask = 0, layout = 0;

    // Reads stack argument k, counted from 0, past the return address at SP: k = 1 is the word at
    // SP + 4.
    u16 arg(const logic::Args& a, int k) { return t11rt::rw(static_cast<u16>(a.sp + 2 + 2 * k)); }

    void SetUp() override {
        // add_map_object: the first free slot of the range, a cell that refuses at REFUSING_CELL.
        h.stand_in_args("F", ADD, [this](const logic::Args& a) {
            const u16 persistent = arg(a, 0), desc = arg(a, 1), type = arg(a, 2);
            int slot = -1;
            // Only the low nine bits are compared, so 0x0201 counts as 0x0001 here and is
            // accepted.
            if ((desc & 0x1FF) != REFUSING_CELL) {
                // The persistent range starts at the byte the routine under test has just written,
                // so a wrong value there shows up as wrong slots in the log.
                const int from = persistent ? t11rt::RAM[ram::first_persistent_slot] : 0;
                for (int s = from; s < (persistent ? 255 : 64) && slot < 0; ++s)
                    if (!t11rt::RAM[ram::map_slot_type.at(s)]) slot = s;
            }
            // Logged before the refusal returns, so a refused attempt still appears in the
            // expected list.
            added.push_back({persistent, desc, type, slot});
            if (slot < 0) return u16(0xFFFF);
            t11rt::RAM[ram::map_slot_type.at(slot)] = u8(type);
            t11rt::ww(ram::map_slot_desc.at(slot), desc);
            return u16(0);
        });
        h.stand_in_args("F", REMOVE, [this](const logic::Args& a) {
            const u16 slot = arg(a, 0);
            removed.push_back(slot);
            t11rt::RAM[ram::map_slot_type.at(slot)] = 0;
            t11rt::ww(ram::map_slot_desc.at(slot), 0);
            // Hands R0 back as it was, since this model has no result of its own.
            return T.r[0];
        });
        h.stand_in_args("F", LEAVES, [this](const logic::Args&) {
            left.push_back(t11rt::rw(ram::current_map_slot));
            // These run inside the routine under test, where a bank wrongly selected for this call
            // can still be seen; the caller's banks are back by the time call() returns.
            EXPECT_EQ(t11rt::rw(ram::bank_a_copy), 0x1000);
            EXPECT_EQ(t11rt::rw(ram::bank_b_copy), 0x1400);
            return T.r[0];
        });
        h.stand_in_args("F", RESET_OBJECT, [this](const logic::Args& a) {
            reset.push_back(arg(a, 0));
            return T.r[0];
        });
        h.stand_in_args("F", OPEN_PARKS, [this](const logic::Args&) { return open_mask; });
        h.stand_in_args("F", PARK_LEVEL, [this](const logic::Args&) { return layout; });
        h.stand_in("A5", UPDATE_MAP_SLOTS, [this] {
            update_banks.push_back({t11rt::rw(ram::bank_a_copy), t11rt::rw(ram::bank_b_copy)});
        });
        h.image.window16(0x1800, UPDATE_MAP_SLOTS, 0);
        h.image.fixed_bytes(0xFC74, {0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40, 0x80});
        // Fixed objects: types 0x21-0x24, cells 0x0101-0x0104 (index 0-3).
        for (int i = 0; i < 4; ++i) {
            h.image.window8(TYPES_B, u16(0x70E4 + i), u8(0x21 + i));
            h.image.window16(TYPES_B, u16(0x70E8 + 2 * i), u16(0x0101 + i));
        }
        // Ticket entries 1-4 at cells 0x0011-0x0014; entrances 0-7 at 0x0021-0x0028.
        for (int i = 1; i <= 4; ++i) {
            // Entries count from 1, so the bases lie one element before the data: the type bytes
            // 0x31-0x34 start at 0x70BC and their set forms 0x39-0x3C at 0x70C0.
            h.image.window16(TYPES_B, u16(0x70AA + 2 * i), u16(0x0010 + i));
            h.image.window8(TYPES_B, u16(0x70BB + i), u8(0x30 + i));
            h.image.window8(TYPES_B, u16(0x70BF + i), u8(0x38 + i));
            h.image.window16(TYPES_A, u16(0x5B82 + 2 * i), u16(0x5100 + i));
        }
        for (int j = 0; j < 8; ++j) {
            h.image.window16(TYPES_B, u16(0x70C4 + 2 * j), u16(0x0021 + j));
            h.image.window8(TYPES_B, u16(0x70D4 + j), u8(0x40 + j));
            h.image.window8(TYPES_B, u16(0x70DC + j), u8(0x48 + j));
        }
        // Stage 2: gate record 3 (cells 0x0201-0x0204), two objects (one refused), counters.
        h.image.fixed8(0xFDE3 + 2, 3);
        h.image.window_words(TYPES_B, 0x7084 + 8 * 3, {0x0201, 0x0202, 0x0203, 0x0204});
        h.image.window16(TYPES_B, 0x6B9E + 2 * 2, 0x7200);
        // Pairs of type and cell up to the 0xFFFF word. The refused pair sits in the middle, so
        // the one after it shows that a refusal does not end the list.
        h.image.window_words(TYPES_B, 0x7200, {0x0055, 0x0301, 0x0056, REFUSING_CELL, 0x0057, 0x0302, 0xFFFF});
        h.image.window16(TYPES_B, 0x68D0 + 2 * 2, 0x7300);
        // The last value is large enough to push the sum of the nine past one byte.
        h.image.window_bytes(TYPES_B, 0x7300, {1, 2, 3, 4, 5, 6, 7, 8, 0xF0});
        // Stage 3: gate record 1, an empty list, counters of 1 each.
        h.image.fixed8(0xFDE3 + 3, 1);
        h.image.window_words(TYPES_B, 0x7084 + 8, {0x0401, 0x0402, 0x0403, 0x0404});
        h.image.window16(TYPES_B, 0x6B9E + 2 * 3, 0x7210);
        h.image.window16(TYPES_B, 0x7210, 0xFFFF);
        h.image.window16(TYPES_B, 0x68D0 + 2 * 3, 0x7310);
        h.image.window_bytes(TYPES_B, 0x7310, {1, 1, 1, 1, 1, 1, 1, 1, 1});
        h.image.window8(TYPES_B, 0x6438 + 0x66, 0x01);  // type 0x66 stays across stages
        // Covers both forms of the ticket and entrance types, so a growing stage leaves those
        // objects in their slots.
        for (int t = 0x31; t < 0x50; ++t) h.image.window8(TYPES_B, u16(0x6438 + t), 0x01);
        h.image.window8(TYPES_B, 0x6438 + 0x67, 0xFE);
        h.set_ram16(ram::persistent_top, 254);
        h.select_banks(0x3800, 0x3C00);
        T.r[6] = 0x0F00;
    }
    // Seeds a slot directly, without the add model or its log. Type 0 makes the slot free again.
    void put(int slot, u8 type, u16 desc) {
        h.set_ram8(ram::map_slot_type.at(slot), type);
        h.set_ram16(ram::map_slot_desc.at(slot), desc);
    }
    void call(u16 pc) {
        added.clear();
        removed.clear();
        left.clear();
        reset.clear();
        update_banks.clear();
        h.select_banks(0x3800, 0x3C00);
        T.r[6] = 0x0F00;
        // Distinct patterns, so a register that is lost or swapped shows. R0 is left out because
        // it may carry a result.
        for (int r = 1; r <= 5; ++r) T.r[r] = u16(0x1110 * r);
        // A failed ASSERT leaves only this helper, and the calling test goes on.
        ASSERT_TRUE(h.call(pc).finished);
        EXPECT_EQ(T.r[6], 0x0F00);
        for (int r = 1; r <= 5; ++r) EXPECT_EQ(T.r[r], u16(0x1110 * r)) << r;
    }
    // Checks the RAM copies and the board itself, as a routine could update one without the other.
    void banks_as_before() {
        EXPECT_EQ(h.ram16(ram::bank_a_copy), 0x3800);
        EXPECT_EQ(h.ram16(ram::bank_b_copy), 0x3C00);
        EXPECT_EQ(h.board().banks[0], Board::bank_from_word(0x3800));
        EXPECT_EQ(h.board().banks[1], Board::bank_from_word(0x3C00));
    }
    // Element k - 1 holds the byte at event_counts + k, which is why the expected values below are
    // indexed one lower.
    std::vector<u8> counters() {
        std::vector<u8> c;
        for (int k = 1; k <= 22; ++k) c.push_back(h.ram8(u16(ram::event_counts + k)));
        return c;
    }
};

TEST_F(StageSetup, AStageGrowingAddsItsObjectsAndCountersOnce) {
    for (int i = 1; i <= 4; ++i) put(10 + i, 0x30 + i, u16(0x0010 + i));
    for (int j = 0; j < 8; ++j) put(20 + j, 0x40 + j, u16(0x0021 + j));
    put(1, 0x21, 0x0777);
    put(3, 0x22, 0x0778);
    put(40, 0x66, 0x0601);   // stays
    put(41, 0x67, 0x0602);   // removed
    put(180, 0x67, 0x0603);  // above 174: never looked at
    for (int k = 1; k <= 22; ++k) h.set_ram8(u16(ram::event_counts + k), 0x55);
    h.set_ram8(ram::stage, 2);
    h.set_ram8(ram::setup_stage, 1);
    call(SETUP);
    // Slots 0 and 2 were empty, so no removal is logged for them. Slots 0-3 are emptied from the
    // top down before the rest of the table is searched.
    EXPECT_EQ(removed, (std::vector<int>{3, 1, 41}));
    // The fixed objects go in from index 3 down to 0, each into the first free slot, so index 3
    // lands in slot 0. The gate objects follow with type 1, then the stage's list.
    const std::vector<Added> want = {
        {0, 0x0104, 0x24, 0}, {0, 0x0103, 0x23, 1}, {0, 0x0102, 0x22, 2}, {0, 0x0101, 0x21, 3},
        {0, 0x0201, 1, 4}, {0, 0x0202, 1, 5}, {0, 0x0203, 1, 6}, {0, 0x0204, 1, 7},
        {0, 0x0301, 0x55, 8}, {0, REFUSING_CELL, 0x56, -1}, {0, 0x0302, 0x57, 9}};
    EXPECT_EQ(added, want);
    EXPECT_EQ(h.ram8(ram::map_slot_type.at(40)), 0x66);
    EXPECT_EQ(h.ram8(ram::map_slot_type.at(180)), 0x67);
    std::vector<u8> c(22, 0);
    for (int k = 1; k <= 9; ++k) c[size_t(k - 1)] = u8(k == 9 ? 0xF0 : k);
    c[20] = 0x55;  // 0x0E92, the wandering objects' byte, is not a counter
    // 36 + 240 = 276, which leaves 20 in a byte.
    c[21] = u8(36 + 0xF0);  // the 8-bit total
    EXPECT_EQ(counters(), c);
    EXPECT_EQ(h.ram8(ram::setup_stage), 2);
    EXPECT_EQ(h.ram8(ram::first_persistent_slot), 0x40);
    EXPECT_EQ(h.ram8(ram::persistent_budget), 14);
    EXPECT_EQ(h.ram8(ram::transient_budget), 2);
    EXPECT_EQ(h.ram16(ram::map_scan_slot), 0);
    EXPECT_EQ(h.ram8(ram::contact_state), 0xFF);
    EXPECT_EQ(h.ram8(ram::contact_state + 1), 5);
    EXPECT_EQ(h.ram8(ram::hold_timer), 0);
    EXPECT_EQ(h.ram8(ram::hold_slot), 0xFF);
    EXPECT_EQ(update_banks, (std::vector<std::pair<u16, u16>>{{0x1800, 0x1C00}}));
    banks_as_before();

    // The same stage again: only slots 0-3 are made anew.
    h.set_ram8(u16(ram::event_counts + 1), 0x77);
    call(SETUP);
    EXPECT_EQ(removed, (std::vector<int>{3, 2, 1, 0}));
    EXPECT_EQ(added.size(), 4u);
    EXPECT_EQ(added[0], (Added{0, 0x0104, 0x24, 0}));
    EXPECT_EQ(h.ram8(u16(ram::event_counts + 1)), 0x77);
    EXPECT_EQ(h.ram8(ram::map_slot_type.at(8)), 0x55);
    banks_as_before();

    // A stage number of 128 or more reads as negative: every later call adds again.
    h.set_ram8(ram::setup_stage, 0x80);
    h.set_ram8(ram::stage, 3);
    call(SETUP);
    EXPECT_EQ(h.ram8(ram::setup_stage), 3);
    EXPECT_EQ(added.size(), 8u) << "four fixed objects and stage 3's four gate objects";
    EXPECT_EQ(h.ram8(ram::event_total), 9);
    EXPECT_EQ(h.ram8(ram::map_slot_type.at(40)), 0x66);
    // The eight additions fill slots 0-7 and stage 3's list is empty, so nothing takes slot 8
    // again.
    EXPECT_EQ(h.ram8(ram::map_slot_type.at(8)), 0) << "the stage-2 object is gone";
}

TEST_F(StageSetup, EntryTypesByEquipmentAndOpenParks) {
    // Tickets 1, 2 and 4 in the table; ticket 3 on screen in sprite object 9.
    put(11, 0x31, 0x0011);
    put(12, 0x32, 0x0012);
    put(14, 0x34, 0x0014);
    // A shown slot has bit 15 set in its descriptor and 0x80 plus the sprite object's number as
    // its type, here 0x80 + 9.
    put(13, 0x89, 0x8013);
    h.set_ram8(ram::obj_type.at(9), 0x99);
    h.set_ram16(ram::obj_anim.at(9), 0x1234);
    h.set_ram8(ram::obj_flags.at(9), 0x01);
    // 0x7F is neither the open nor the closed type, so an entrance that is skipped fails the
    // check.
    for (int j = 0; j < 8; ++j) put(20 + j, 0x7F, u16(0x0021 + j));
    struct Case { u8 equipment; u16 open; };
    // Ticket 3 must be set in the first case and clear in the second. The clear case overwrites
    // the animation, so in the other order 0x1234 would be gone before it is checked.
    for (Case c : {Case{0x05, 0x0A}, Case{0x0A, 0x05}}) {
        h.set_ram8(ram::equipment_bits, c.equipment);
        call(TICKETS);
        banks_as_before();
        for (int i : {1, 2, 4}) {
            const bool set = c.equipment & (1 << (i - 1));
            EXPECT_EQ(h.ram8(ram::map_slot_type.at(10 + i)), set ? 0x38 + i : 0x30 + i) << i;
        }
        const bool set3 = c.equipment & 4;
        EXPECT_EQ(h.ram8(ram::obj_type.at(9)), set3 ? 0x3B : 0x33);
        EXPECT_EQ(h.ram16(ram::obj_anim.at(9)), set3 ? 0x1234 : 0x5103) << "the animation only while clear";
        // Bits 0x18 are added and the 0x01 already there is kept.
        EXPECT_EQ(h.ram8(ram::obj_flags.at(9)), 0x19);
        EXPECT_EQ(h.ram8(ram::map_slot_type.at(13)), 0x89) << "the shown slot keeps its object slot";

        open_mask = c.open;
        call(ENTRANCES);
        EXPECT_EQ(h.ram16(ram::bank_a_copy), TYPES_A) << "the type banks stay";
        EXPECT_EQ(h.ram16(ram::bank_b_copy), TYPES_B);
        for (int j = 0; j < 8; ++j) {
            // Two neighbouring entrances share one park bit: mask 0x0A opens entrances 2, 3, 6 and
            // 7.
            const bool open = c.open & (1 << (j >> 1));
            EXPECT_EQ(h.ram8(ram::map_slot_type.at(20 + j)), open ? 0x48 + j : 0x40 + j) << j;
        }
    }
    // An entrance not in the table: the type lands in byte 0x09B7 (index -1).
    put(27, 0, 0);
    h.set_ram8(ram::slot_place + 1, 0x00);
    open_mask = 0;
    call(ENTRANCES);
    EXPECT_EQ(h.ram8(ram::slot_place + 1), 0x47);
}

TEST_F(StageSetup, ParkObjectsOnLevelOneOnly) {
    h.image.fixed8(0xFE8F + 2, 3);
    h.image.window16(TYPES_B, 0x6738 + 2 * 3, 0x7400);
    // The second table gives the end of the list, just past its last word: 0x7400 + 4 words =
    // 0x7408. No 0xFFFF closes this list.
    h.image.window16(TYPES_B, 0x672C + 2 * 3, 0x7408);
    h.image.window_words(TYPES_B, 0x7400, {0x0070, 0x0501, 0x0071, 0x0502});
    layout = 2;
    // Level 1 comes last because it leaves four objects in the table; the other two levels add
    // none, so its slots start at 175.
    for (u8 level : {u8(0), u8(2), u8(1)}) {
        h.set_ram8(ram::level, level);
        h.set_ram8(ram::first_persistent_slot, 0x40);
        h.set_ram8(ram::persistent_budget, 3);
        h.set_ram8(ram::stage_params, 7);
        h.set_ram16(ram::map_scan_slot, 0x1234);
        call(SPAWN_PARK);
        banks_as_before();
        EXPECT_EQ(h.ram8(ram::first_persistent_slot), 175) << int(level);
        if (level != 1) {
            EXPECT_TRUE(added.empty());
            EXPECT_EQ(h.ram8(ram::persistent_budget), 3);
            EXPECT_EQ(h.ram16(ram::map_scan_slot), 0x1234);
            continue;
        }
        // Each listed object is followed by one of type 0x19 at the same cell, so two entries take
        // four slots.
        EXPECT_EQ(added, (std::vector<Added>{{1, 0x0501, 0x70, 175}, {1, 0x0501, 0x19, 176},
                                             {1, 0x0502, 0x71, 177}, {1, 0x0502, 0x19, 178}}));
        EXPECT_EQ(h.ram8(ram::persistent_budget), 24);
        EXPECT_EQ(h.ram8(ram::stage_params), 2);
        EXPECT_EQ(h.ram16(ram::map_scan_slot), 175);
    }
}

TEST_F(StageSetup, EmptyingTheHighSlotsAndTheShownOnes) {
    put(254, 0x10, 0x0001);
    put(200, 0x10, 0x0002);
    put(175, 0x10, 0x0003);
    put(174, 0x10, 0x0004);
    call(EMPTY_HIGH);
    banks_as_before();
    EXPECT_EQ(removed, (std::vector<int>{254, 200, 175}));
    EXPECT_EQ(h.ram8(ram::map_slot_type.at(174)), 0x10);

    put(174, 0x85, 0x8004);
    put(50, 0x86, 0x8005);
    put(0, 0x87, 0x8006);
    put(60, 0x10, 0x0007);
    put(180, 0x88, 0x8008);
    // Sprite object 4 belongs to none of the marked slots, whose types name 5, 6, 7 and 8, yet it
    // is reset because its type is not zero.
    h.set_ram8(ram::obj_type.at(4), 0x53);
    call(MARKED);
    banks_as_before();
    EXPECT_EQ(left, (std::vector<int>{174, 50, 0}));
    EXPECT_EQ(reset, std::vector<int>{4});
    // The slot number has counted down past 0 to -1.
    EXPECT_EQ(h.ram16(ram::current_map_slot), 0xFFFF);
    h.set_ram8(ram::obj_type.at(4), 0);
    // The model of LEAVES does not free the slots, so they are emptied by hand. Slot 180 stays
    // marked and must still be passed over.
    for (int s : {174, 50, 0}) put(s, 0, 0);
    call(MARKED);
    EXPECT_TRUE(left.empty());
    EXPECT_TRUE(reset.empty());
}

TEST_F(StageSetup, SweepOfTheHighSlotsKeepsItsResult) {
    testsupport::SweepOptions o;
    o.setup = [this] {
        // The routine removes both objects, so they have to be put back before a further run. The
        // removal log is not cleared here and keeps growing.
        SetUp();
        put(254, 0x10, 0x0001);
        put(190, 0x10, 0x0002);
    };
    auto sweep = h.sweep(EMPTY_HIGH, o);
    ASSERT_TRUE(sweep.plain.finished);
    // Guards against a sweep with too few runs, whose comparison would pass while proving little.
    EXPECT_GT(sweep.runs.size(), 400u);
    testsupport::expect_sweep_unchanged(sweep, {});
}

}  // namespace
