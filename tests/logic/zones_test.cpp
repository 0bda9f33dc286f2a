// The town's zone handlers: which kinds switch the second tile bank at which corner positions,
// against the boundary rules, with set_tile_bank standing in, on kind tables laid out as a ROM
// set lays them (six words, then the next routine's code).
#include "logic/ram_map.h"
#include "support/attract_world.h"
#include "support/logic_harness.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

using t11rt::T;
using testsupport::LogicHarness;
namespace ram = logic::ram;

struct Handler {
    u16 address, table, base;
    std::function<bool(int kind, int row, int column)> switches;
};

const Handler HANDLERS[] = {
    {0x43F8, 0x4436, 0x440A,
     [](int k, int row, int col) {
         switch (k) {
         case 1: case 5: return true;
         case 2: return col < 14;
         case 3: return row < 7;
         case 4: return row < ((15 - col) >> 1);
         default: return false;
         }
     }},
    {0x4442, 0x448A, 0x4454,
     [](int k, int row, int col) {
         switch (k) {
         case 2: case 5: return true;
         case 1: return col != 0 && col != 1;
         case 3: return row < (((col - 1) & 15) >> 1);
         case 4: return row < 7;
         default: return false;
         }
     }},
    {0x4496, 0x44E0, 0x44AA,
     [](int k, int row, int col) {
         switch (k) {
         case 3: case 5: return true;
         case 1: return row != 1;
         case 2: return ((row - 1) & 7) > (col >> 1);
         case 4: return col < 14;
         default: return false;
         }
     }},
    {0x44EC, 0x453E, 0x4500,
     [](int k, int row, int col) {
         switch (k) {
         case 4: case 5: return true;
         case 1: return ((row - 1) & 7) > (((16 - col) & 15) >> 1);
         case 2: return row != 1;
         case 3: return col > 2;
         default: return false;
         }
     }},
};

TEST(TownZones, EachKindSwitchesByItsBoundary) {
    LogicHarness h;
    std::vector<u16> switched;
    h.stand_in_args("F", 0xEEE6, [&](const logic::Args& a) {
        switched.push_back(t11rt::rw(u16(a.sp + 2)));
        return T.r[0];
    });
    h.select_banks(0x1800, 0x1C00);
    testsupport::place_zone_tables(h.image);
    for (const Handler& hd : HANDLERS) {
        s64 cycles[8] = {};
        for (int kind = 0; kind < 8; ++kind)
            for (int row = 0; row < 8; ++row)
                for (int col = 0; col < 16; ++col) {
                    h.set_ram16(ram::zone_cursor, u16(row));
                    h.set_ram16(ram::zone_cursor.at(1), u16(col));
                    switched.clear();
                    const u16 zone = u16(0x28 | kind);  // bank 5
                    T.r[6] = 0x0F00;
                    for (int r = 1; r <= 4; ++r) T.r[r] = u16(0x1111 * r);
                    h.push_args({zone});
                    const auto run = h.call(hd.address);
                    ASSERT_TRUE(run.finished);
                    if (row == 0 && col == 0) cycles[kind] = run.cycles;
                    const bool want = hd.switches(kind, row, col);
                    ASSERT_EQ(switched, want ? std::vector<u16>{zone} : std::vector<u16>{})
                        << std::hex << hd.address << std::dec << " kind " << kind << " row " << row
                        << " column " << col;
                    for (int r = 1; r <= 4; ++r) ASSERT_EQ(T.r[r], u16(0x1111 * r)) << r;
                }
        // Kinds 6 and 7 leave by the handler's end in the dispatch's cycles, as kind 0 does
        // through its table word.
        EXPECT_EQ(cycles[6], cycles[0]) << std::hex << hd.address;
        EXPECT_EQ(cycles[7], cycles[0]) << std::hex << hd.address;
    }
}

// A jump table word naming an address outside the handler: the program goes on there (the
// stand-in there ends the run).
TEST(TownZones, AKindElsewhereGoesOnThere) {
    LogicHarness h;
    int elsewhere = 0;
    h.stand_in("F", 0x9000, [&] {
        ++elsewhere;
        logic::leave_to(0xFFF0);
    });
    h.select_banks(0x1800, 0x1C00);
    for (const Handler& hd : HANDLERS) {
        h.image.window16(0x1800, hd.table, u16(0x9000 - hd.base));
        elsewhere = 0;
        T.r[6] = 0x0F00;
        h.push_args({0x28});  // kind 0
        EXPECT_TRUE(h.call(hd.address).finished) << std::hex << hd.address;
        EXPECT_EQ(elsewhere, 1) << std::hex << hd.address;
    }
}

}  // namespace
