// The level editor's command line.
#include "editor/editor.h"

#include <climits>
#include <cmath>
#include <cstdlib>
#include <algorithm>
#include <cstring>

namespace {

// Decimal with the C library's rules (text that is no number gives 0), saturated to int.
int decimal(char const* s) {
    long v = std::strtol(s, nullptr, 10);
    return static_cast<int>(std::clamp<long>(v, INT_MIN, INT_MAX));
}

// A finite float; anything else gives 0, which leaves the default view.
float real(char const* s) {
    // strtod also reads "inf" and "nan". The test comes before the clamp because a NaN compares
    // false with both bounds and would pass straight through it.
    double v = std::strtod(s, nullptr);
    if (!std::isfinite(v)) return 0;
    return static_cast<float>(std::clamp(v, -1e9, 1e9));
}

}  // namespace

EditorOptions parse_options(int argc, char const* const* argv) {
    EditorOptions o;
    for (int i = 1; i < argc; ++i) {
        char const* a = argv[i];
        int left = argc - 1 - i;
        // An option matches only when the values it takes still follow it, so each ++i below stays
        // inside argv. With --map as the last argument, left is 0, nothing matches and it is
        // passed over like an unknown word. --spr-sel is read in base 0, so 0x1F0 and 496 mean the
        // same.
        auto is = [&](char const* name, int values) { return std::strcmp(a, name) == 0 && left >= values; };
        if (is("--capture-test", 0)) o.capture_test = true;
        else if (is("--roms", 1)) o.roms = argv[++i];
        else if (is("--screenshot", 1)) o.screenshot = argv[++i];
        else if (is("--open", 1)) o.open = argv[++i];
        else if (is("--map", 1)) o.map = decimal(argv[++i]);
        else if (is("--block", 1)) o.block = decimal(argv[++i]);
        else if (is("--tool", 1)) o.tool = decimal(argv[++i]);
        else if (is("--lib-tab", 1)) o.lib_tab = decimal(argv[++i]);
        else if (is("--spr-view", 1)) o.spr_view = decimal(argv[++i]);
        else if (is("--spr-sel", 1)) o.spr_sel = std::strtol(argv[++i], nullptr, 0);
        else if (is("--stage", 1)) o.stage = decimal(argv[++i]);
        else if (is("--zoom", 1)) o.zoom = real(argv[++i]);
        else if (is("--select-object", 2)) {
            o.select_list = decimal(argv[++i]);
            o.select_entry = decimal(argv[++i]);
        } else if (is("--center", 2)) {
            o.center_x = real(argv[++i]);
            o.center_y = real(argv[++i]);
        }
    }
    return o;
}

// Call this once the maps, sprites and object lists are loaded, as the options are checked against
// their sizes.
void apply_view_options(Editor& ed, EditorOptions const& o) {
    ed.show_zone_bytes = true;
    int maps = static_cast<int>(ed.levels.maps.size());
    // The map is settled first because the block is checked against that map's own list. A map
    // number is clamped: with 10 maps, 99 opens number 9.
    if (maps > 0) ed.map_index = std::clamp(o.map, 0, maps - 1);
    // Values outside what they name are ignored rather than stored.
    if (maps > 0 && o.block >= -1 && o.block < static_cast<int>(ed.current_map().blocks.size()))
        ed.selected_block = o.block;
    if (o.tool >= 0 && o.tool <= 3) ed.tool = o.tool;
    ed.library_tab = o.lib_tab;
    if (o.spr_view == 0 || o.spr_view == 1) ed.sprite_view = o.spr_view;
    if (o.spr_sel >= 0) {
        // The view decides what the number means, so it is set first: view 1 takes an index into
        // the sprite types, otherwise it is a 16-bit frame address.
        if (ed.sprite_view == 1) {
            if (o.spr_sel < static_cast<long>(ed.sprites.types.size())) ed.selected_type = static_cast<int>(o.spr_sel);
        } else if (o.spr_sel <= 0xFFFF) {
            ed.selected_frame = static_cast<int>(o.spr_sel);
        }
    }
    if (o.stage >= 1 && o.stage <= 7) ed.town_stage = o.stage;
    if (o.select_list >= 0 && o.select_list < static_cast<int>(ed.object_lists.size()) && o.select_entry >= 0 &&
        o.select_entry < static_cast<int>(ed.object_lists[o.select_list].entries.size())) {
        ed.selected_list = o.select_list;
        ed.selected_entry = o.select_entry;
        ed.object_selected = true;
    }
    // The centre counts only together with a positive zoom; --center alone changes nothing.
    if (o.zoom > 0) {
        ed.centre_zoom = std::clamp(o.zoom, Editor::MIN_ZOOM, Editor::MAX_ZOOM);
        ed.centre_point[0] = o.center_x;
        ed.centre_point[1] = o.center_y;
    }
}
