#include "support/game_world_map.h"

#include "support/game_world_pictures.h"
#include "support/level_builder.h"
#include "support/main_image.h"

#include <cmath>

namespace testsupport {
namespace {

constexpr int CHASER = 4;
constexpr u16 NO_PLACE_CELL = 1;  // a cell with no places: objects added there are refused
constexpr int STAGES = 16;

// The object cells with places: column, row, first town place (from 824), first stage place,
// number of places.
struct PlaceCell {
    int column, row, town_first, stage_first, places;
};
constexpr PlaceCell PLACE_CELLS[] = {
    {10, 6, 0, 8, 2}, {12, 7, 2, 10, 2}, {VIEW_CELL_X, VIEW_CELL_Y, 4, 4, 4},
    {11, 8, 8, 0, 2}, {13, 9, 10, 2, 2}, {2, 4, 12, 799, 1}, {RIDE_CELL_X, RIDE_CELL_Y, 13, 12, 1},
};
// A cell word: place k of cell (column, row).
constexpr u16 cell_word(int column, int row, int k) { return static_cast<u16>(k << 9 | column << 4 | row); }

// Type-bank addresses of the stage and park lists (window B).
constexpr u16 PARK_GROUP = 0x6700;                 // park 1's one group of records
constexpr u16 GROUP_ENDS = 0x672C, GROUP_STARTS = 0x6738;

// Type-bank addresses (window A page 0x0000, window B page 0x0400).
constexpr u16 STAGE_LIST = 0x7000, STAGE_COUNTS = 0x7004;
constexpr u16 SKATER_SHAPE = 0x7160, CHASER_SHAPE = 0x71A0;  // 16 mask rows below each

// A shape record: a box of 16 x 16 mask cells (64 x 64 pixels) centred on the position,
// every mask bit set.
void put_shape(MainImage& image, u16 record) {
    image.view_words(LIST_BANK_A, LIST_BANK_B, record, {0xF800, 0xF800, 0x1000, 0x1000});
    for (int r = 0; r < 16; ++r) image.view16(LIST_BANK_A, LIST_BANK_B, static_cast<u16>(record - 2 - 2 * r), 0xFFFF);
}

}  // namespace

void place_map_objects(RomSet& rom) {
    MainImage image(rom);
    auto type8 = [&](u16 table, int t, u8 v) { image.view(LIST_BANK_A, LIST_BANK_B, static_cast<u16>(table + t), {v}); };

    // Places: the object cells', and cell 0's single transient place, which the chaser takes.
    fill_cell_starts(image, true, 0xFFFF);
    fill_cell_starts(image, false, 0xFFFF);
    put_cell_start(image, false, 0, CHASER_PLACE);
    for (PlaceCell const& c : PLACE_CELLS) {
        int cell = c.column * 16 + c.row;
        put_cell_start(image, true, cell, static_cast<u16>(c.town_first));
        put_cell_start(image, false, cell, static_cast<u16>(c.stage_first));
        for (int k = 0; k < c.places; ++k) {
            put_definition(image, 824 + c.town_first + k, place_x_word(k), PLACE_Y_WORD);
            put_definition(image, c.stage_first + k, place_x_word(k), PLACE_Y_WORD);
        }
    }

    // Where the game puts a map object: the place's words on the base of its cell's row and
    // column, which repeat every four cells (F:FDAA by row & 3, F:FDB2 by column & 3): the
    // cell's top-left corner, y counting up from its bottom edge, as the tools place them.
    for (int k = 0; k < 4; ++k) {
        image.fixed16(static_cast<u16>(0xFDAA + 2 * k), static_cast<u16>(0x6000 - 0x4000 * k));
        image.fixed16(static_cast<u16>(0xFDB2 + 2 * k), static_cast<u16>(0x4000 * k));
    }

    // The town's list (its last sign on the ride's cell); the stage lists of stages 1-7 packed
    // from STAGE_AREA on (stages 2 and 3, and stages 4-7, share theirs); stage 0 and stages 8-15
    // on an empty list of their own; no counted objects.
    put_town_list(image, {{92, cell_word(10, 6, 0)},
                          {93, cell_word(12, 7, 1)},
                          {92, cell_word(12, 7, 0)},
                          {RIDE_SIGN, cell_word(RIDE_CELL_X, RIDE_CELL_Y, 0)}});
    for (int s = 0; s < STAGES; ++s) {
        image.view16(LIST_BANK_A, LIST_BANK_B, static_cast<u16>(0x6B9E + 2 * s), STAGE_LIST);
        image.view16(LIST_BANK_A, LIST_BANK_B, static_cast<u16>(0x68D0 + 2 * s), STAGE_COUNTS);
    }
    put_object_list(image, STAGE_LIST, {});
    put_stage_list(image, 1, STAGE_AREA, {{95, cell_word(11, 8, 0)}, {95, cell_word(11, 8, 1)}});
    put_stage_list(image, 2, STAGE_AREA + 10, {{96, cell_word(13, 9, 0)}, {96, cell_word(13, 9, 1)}});
    put_stage_list(image, 3, STAGE_AREA + 10, {{96, cell_word(13, 9, 0)}, {96, cell_word(13, 9, 1)}});
    for (int s = 4; s <= 7; ++s) put_stage_list(image, s, STAGE_AREA + 20, {});
    static_assert(STAGE_AREA_BYTES == 22);

    // Park 1: every layout takes group 0, one record (spawn_level_objects adds a type-25 object
    // on its place too, which the place refuses).
    image.fixed(0xFE8F, {0, 0, 0, 0, 0, 0});
    image.view16(LIST_BANK_A, LIST_BANK_B, GROUP_STARTS, PARK_GROUP);
    image.view16(LIST_BANK_A, LIST_BANK_B, GROUP_ENDS, PARK_GROUP + 4);
    image.view_words(LIST_BANK_A, LIST_BANK_B, PARK_GROUP, {94, cell_word(2, 4, 0)});
    image.view(LIST_BANK_A, LIST_BANK_B, STAGE_COUNTS, std::vector<u8>(9, 0));
    for (int i = 0; i < 4; ++i) {
        image.view16(LIST_BANK_A, LIST_BANK_B, static_cast<u16>(0x70E8 + 2 * i), NO_PLACE_CELL);
        image.view16(LIST_BANK_A, LIST_BANK_B, static_cast<u16>(0x7084 + 2 * i), NO_PLACE_CELL);
    }

    // The chaser: fixed animation (its type's list) and shape, no timer, state 1 (the pursuit
    // handler, offset 0x18 of the object pass), contact kind 1 (knock-down, handler offset 6),
    // tall enough that a jump does not pass over it.
    u16 const anim = type_anim(CHASER);
    type8(0x6438, CHASER, 0x80);
    type8(0x649D, CHASER, 0x80);
    type8(0x623F, CHASER, 1);
    type8(0x61DA, CHASER, 1);
    type8(0x6631, CHASER, 0x7F);
    image.view16(LIST_BANK_A, LIST_BANK_B, static_cast<u16>(0x6110 + 2 * CHASER), CHASER_SHAPE);
    image.fixed16(0xFDCA + 2 * 1, 0x0018);
    image.fixed16(0xFD1C + 2 * 1, 0x0006);
    put_shape(image, CHASER_SHAPE);

    // The skater's ground point: the same shape at every facing.
    for (int f = 0; f < 8; ++f) image.view16(LIST_BANK_A, LIST_BANK_B, static_cast<u16>(0x70F0 + 2 * f), SKATER_SHAPE);
    put_shape(image, SKATER_SHAPE);

    // Swarm formations: formation 0 below tier 4, then by shape number; every formation and
    // direction shows the chaser's own animation.
    image.fixed(0xFE18, {0, 1, 2, 3, 4, 5});
    for (int k = 0; k < 40; ++k) image.window16(0x0000, static_cast<u16>(0x5238 + 2 * k), anim);
    for (int f = 0; f < 6; ++f) image.window16(0x0000, static_cast<u16>(0x527E + 2 * f), anim);

    // Pursuit speeds (window A page 0x2400): half the velocity by 16 directions (0 along +x,
    // 4 along +y) and 8 tiers; the tier rises every 120 frames on every stage. LevelWorld's
    // small town grid, which GameWorld's town no longer uses (game_world_levels.h), lies on the
    // same page over x speeds of directions 4-6: words that already hold data are left to it.
    auto speed = [&](u16 at, double v) {
        u32 off = MainImage::window_offset(0x2400, at);
        if (image.get16(off) == 0) image.put16(off, static_cast<u16>(static_cast<s16>(std::lround(v))));
    };
    for (int d = 0; d < 16; ++d)
        for (int tier = 0; tier < 8; ++tier) {
            double a = d * 3.14159265358979 / 8, s = chaser_speed(tier) / 2.0;
            u16 i = static_cast<u16>(2 * (8 * d + tier));
            speed(static_cast<u16>(0x4138 + i), s * std::cos(a));
            speed(static_cast<u16>(0x4238 + i), s * std::sin(a));
        }
    for (u16 a = 0xFE0D; a < 0xFE18; ++a) image.fixed8(a, 120);  // stages 0-10

    // Points from one park ticket to the next (A7:5212, by tickets earned + option base): 5000
    // at every entry, so that a score always reaches a threshold above it.
    for (int k = 0; k < 20; ++k) image.window16(0x3800, static_cast<u16>(0x5212 + 2 * k), 5000);

    // A continue is offered once per player at every switch setting.
    image.fixed(0xFE9E, {1, 1, 1, 1});
}

}  // namespace testsupport
