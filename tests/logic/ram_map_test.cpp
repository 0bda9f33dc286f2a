// The game RAM map's table: every cell inside the 4 KB, words aligned, names unique, and cells
// overlapping only where one is meant to alias the other.
#include "logic/ram_map.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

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
        {"map_draw_state", "map_half_addr"},
        {"map_draw_state", "map_column_byte"},
        {"map_draw_state", "map_tile_word"},
        {"map_draw_state", "map_ground_table"},
        {"map_draw_work", "map_video_addr"},
        {"map_draw_bytes", "run_mode"},
        {"map_draw_state", "strip_scroll_x"},
        {"map_draw_state", "strip_scroll_y"},
        {"map_draw_state", "edge_row_vram"},
        {"map_draw_state", "edge_column"},
        {"map_draw_state", "map_cursor"},
        {"map_draw_state", "strip_row_step"},
        {"map_draw_bytes", "map_stride"},
        {"map_draw_bytes", "map_row"},
        {"map_draw_bytes", "strip_column_step"},
        {"map_draw_bytes", "strip_left"},
        {"map_draw_bytes", "strips_drawn"},
        {"map_draw_word", "variant_counter"},
        {"step_timers", "step_latch"},
        {"step_timers", "step_timer"},
        {"map_slot_ctl", "map_scan_slot"},
        {"map_slot_ctl", "transient_top"},
        {"map_slot_ctl", "persistent_top"},
        {"map_slot_ctl", "place_ptr"},
        {"map_slot_ctl", "target_place"},
        {"map_slot_ctl", "slot_place"},
        {"map_slot_desc", "place_occupied"},
        {"stage_params", "persistent_budget"},
        {"stage_params", "transient_budget"},
        {"stage_params", "first_persistent_slot"},
        {"stage_params", "map_changed"},
        {"stage_params", "map_clock"},
        {"park_counters", "park_countdown"},
        {"park_counters", "countdown_frames"},
        {"park_counters", "park_timer"},
        {"flow_restart_timer", "park_state"},
        {"stage", "park_step"},
        {"park_mode_words", "park_points"},
        {"landing_work", "freshness_refill"},
        {"landing_work", "momentum"},
        {"flow_mode", "turn_phase"},
        {"layout_override", "step_override"},
        {"park_level", "turns_played"},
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

// A record keeps its own name beside its fields' names: the fields lie inside it in address
// order, the first at its start and the last ending at its end (bytes between fields are ones
// no routine names).
TEST(RamMap, RecordsHoldTheirFields) {
    struct Record {
        Cell record;
        std::vector<Cell> fields;
    };
    const Record records[] = {
        {probe_tiles, {probe_tile_words, probe_row_offsets, probe_column_words, probe_row_words}},
        {obj_fraction,
         {obj_frac_vx, obj_frac_vy, obj_frac_vz, obj_frac_x, obj_frac_y, obj_frac_height}},
        {sprite_lists, {sprite_next, sprite_prev, sprite_first, sprite_last, sprite_heads}},
        {piece_queue, {piece_queue_slots, piece_queue_counts}},
        {chaser_timing, {chaser_tier, chaser_shape, chaser_countdown}},
        {course_state, {course_mode, course_positions}},
    };
    for (const Record& r : records) {
        SCOPED_TRACE(r.record.name);
        EXPECT_EQ(r.record.type, Type::BLOCK);
        u16 end = r.record.address;
        for (const Cell& f : r.fields) {
            EXPECT_GE(f.address, end) << f.name;  // in address order, no overlap
            end = static_cast<u16>(f.address + f.size());
        }
        EXPECT_EQ(r.fields.front().address, r.record.address);
        EXPECT_EQ(end, r.record.address + r.record.size());
    }
}

}  // namespace
