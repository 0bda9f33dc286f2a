// The game RAM map's table: every cell inside the 4 KB, words aligned, names unique, and cells
// overlapping only where one is meant to alias the other.
#include "logic/ram_map.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

using namespace logic::ram;

TEST(RamMap, CellsLieInRamAlignedAndNamedOnce) {
    std::set<std::string> names;
    for (const Cell& c : CELLS) {
        EXPECT_TRUE(names.insert(c.name).second) << c.name;
        EXPECT_GT(c.count, 0) << c.name;
        EXPECT_LE(c.address + c.size(), 0x1000) << c.name;
        if (c.element_size() > 1) {
            EXPECT_EQ(c.address % 2, 0) << c.name;
        }
    }
    EXPECT_EQ(std::string(vblank_flag.name), "vblank_flag");
    EXPECT_EQ(u16(obj_x), 0x06F0);
    EXPECT_EQ(obj_x.at(3), 0x06F6);
    EXPECT_EQ(mul32_result.size(), 4);
}

// Two typed cells share bytes only as a listed alias (a total inside its counters, a word of a
// cursor array named on its own, ...): an address typo shows up as an overlap. BLOCK cells
// (records and reused areas) are left out.
TEST(RamMap, TypedCellsOverlapOnlyAsAliases) {
    const std::set<std::pair<std::string, std::string>> aliases = {
        {"event_counts", "spawn_counted_work"},
        {"event_counts", "event_total"},
        {"map_slot_ctl", "current_map_slot"},
        {"map_draw_state", "map_block_cursor"},
        {"park_counters", "park_countdown"},
        {"park_counters", "countdown_frames"},
        {"park_counters", "park_timer"},
        {"flow_restart_timer", "park_state"},
        {"stage", "park_step"},
        {"park_mode_words", "park_points"},
        {"landing_work", "freshness_refill"},
        {"landing_work", "momentum"},
    };
    for (const Cell& a : CELLS) {
        for (const Cell& b : CELLS) {
            if (&a >= &b || a.type == Type::BLOCK || b.type == Type::BLOCK) continue;
            const bool overlap = a.address < b.address + b.size() && b.address < a.address + a.size();
            if (!overlap) continue;
            EXPECT_TRUE(aliases.count({a.name, b.name}) || aliases.count({b.name, a.name}))
                << a.name << " and " << b.name;
        }
    }
}

}  // namespace
