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

    // Places: none in any cell but cell 0, whose single transient place the chaser takes.
    fill_cell_starts(image, true, 0xFFFF);
    fill_cell_starts(image, false, 0xFFFF);
    put_cell_start(image, false, 0, CHASER_PLACE);

    // No town objects; every stage with an empty list and no counted objects; the four fixed
    // objects and the type-1 objects of the stage records on a cell without places.
    put_town_list(image, {});
    for (int s = 0; s < STAGES; ++s) {
        image.view16(LIST_BANK_A, LIST_BANK_B, static_cast<u16>(0x6B9E + 2 * s), STAGE_LIST);
        image.view16(LIST_BANK_A, LIST_BANK_B, static_cast<u16>(0x68D0 + 2 * s), STAGE_COUNTS);
    }
    put_object_list(image, STAGE_LIST, {});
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
