// Map objects on the synthetic level world, cross-checked against the sprite-data library: the
// town list and a stage list are added by the game's routines and turned into objects, whose
// places, positions, animations and start directions must be the ones the library decodes
// for the same lists.
#include "data/sprites.h"
#include "logic/ram_map.h"
#include "support/level_builder.h"
#include "support/level_world.h"
#include "support/logic_harness.h"

#include <gtest/gtest.h>

namespace {

using t11rt::T;
using testsupport::LogicHarness;
namespace ram = logic::ram;

constexpr u16 LOCATE = 0xBE10, ADD = 0xCE24, INIT = 0xCFD6, CREATE = 0xC4E4;
constexpr u16 SHOW = 0xB4B6, ALLOC = 0xB5B8;
constexpr int STAGE_DEFINITIONS = 824;  // town definitions follow the stages'
constexpr u16 OBJECT = 9;               // the object slot every creation gets

struct MapWorld : testing::Test {
    testsupport::LevelWorld world;
    LogicHarness h;
    sprites::SpriteSet set;

    void SetUp() override {
        auto& image = world.image;
        image.fixed(0xFC74, {0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40, 0x80});
        // Cell bases of the map positions: column & 3 and row & 3 (16-bit world words).
        image.fixed(0xFDB2, testsupport::word_bytes({0x0000, 0x4000, 0x8000, 0xC000}));
        image.fixed(0xFDAA, testsupport::word_bytes({0x6000, 0x2000, 0xE000, 0xA000}));
        // Fixed-animation types with their offsets (bit 7 of the show flags).
        const struct { int n; s16 x, y; u16 anim; } types[] = {
            {30, 0x0120, -0x0040, 0x4800}, {31, -0x0300, 0x0200, 0x4810},
            {32, 0x0000, 0x0000, 0x4820}, {33, 0x7F00, -0x7F00, 0x4830}};
        for (const auto& t : types) {
            testsupport::TypeSpec spec;
            spec.x_offset = t.x;
            spec.y_offset = t.y;
            spec.anim_table = t.anim;
            spec.word_6110 = static_cast<u16>(t.anim + 0x100);
            spec.flags = 0x80;
            testsupport::put_type(image, t.n, spec);
        }
        testsupport::fill_cell_starts(image, true, 0x8000);
        testsupport::fill_cell_starts(image, false, 0x8000);
        // Town cells 0x012 (places from 10) and 0x1F4 (from 40); stage cells 0x045 (from 5)
        // and 0x0E3 (from 100).
        testsupport::put_cell_start(image, true, 0x012, 10);
        testsupport::put_cell_start(image, true, 0x1F4, 40);
        testsupport::put_cell_start(image, false, 0x045, 5);
        testsupport::put_cell_start(image, false, 0x0E3, 100);
        testsupport::put_definition(image, STAGE_DEFINITIONS + 10, 0x0100, 0x0200);
        testsupport::put_definition(image, STAGE_DEFINITIONS + 11, 0x3F00, 0x3FC0);
        testsupport::put_definition(image, STAGE_DEFINITIONS + 42, 0x2345, 0x0011);
        testsupport::put_definition(image, 5, 0x0800, 0x1000);
        testsupport::put_definition(image, 7, 0x3000, 0x0100);
        testsupport::put_definition(image, 100, 0x0040, 0x3E00);
        testsupport::put_route(image, 5, 0x0045, 3, 0);
        testsupport::put_route(image, 7, 0x0245, 12, 0);
        testsupport::put_route(image, 100, 0x00E3, 9, 0);
        testsupport::put_town_list(image, {{30, 0x0012}, {31, 0x0212}, {33, 0x05F4}});
        testsupport::put_stage_list(image, 1, 0x6C00, {{32, 0x0045}, {33, 0x0445}, {30, 0x00E3}});

        set.rom = &world.rom;
        set.decode_types();
        set.decode_objects();
        ASSERT_EQ(world.rom.main_rom.size(), h.rom.main_rom.size());
        std::copy(world.rom.main_rom.begin(), world.rom.main_rom.end(), h.rom.main_rom.begin());

        h.stand_in("F", SHOW);
        h.stand_in("F", ALLOC, [] { T.r[0] = OBJECT; });
        h.set_ram16(ram::view_window.at(3), 0xFFFF);  // no column shift of the positions
        h.select_banks(0x2400, 0x2800);
        T.r[6] = 0x0F00;
    }

    void call(u16 pc, std::initializer_list<u16> args) {
        T.r[6] = 0x0F00;
        h.push_args(args);
        ASSERT_TRUE(h.call(pc).finished);
        ASSERT_EQ(T.r[6], u16(0x0F00 - 2 * args.size()));
    }

    // Shows map slot `slot` and checks the object against the library's map object `o`.
    void expect_created_as(int slot, const sprites::MapObject& o) {
        SCOPED_TRACE(slot);
        h.set_ram16(ram::current_map_slot, static_cast<u16>(slot));
        h.select_banks(0x1000, 0x1400);
        call(LOCATE, {});
        const u16 place = h.ram16(ram::slot_place);
        EXPECT_EQ(place, o.town ? o.definition - STAGE_DEFINITIONS + 0x338 : o.definition);
        h.select_banks(0x2400, 0x2800);
        call(CREATE, {});
        EXPECT_EQ(h.ram16(ram::obj_x.at(OBJECT)), o.world_x);
        EXPECT_EQ(h.ram16(ram::obj_y.at(OBJECT)), o.world_y);
        EXPECT_EQ(h.ram16(ram::obj_anim.at(OBJECT)), o.animation);
        EXPECT_EQ(h.ram8(ram::obj_type.at(OBJECT)), o.type);
        EXPECT_EQ(h.ram8(ram::map_slot_type.at(slot)) & 0x3F, OBJECT);
        if (!o.town) {
            EXPECT_EQ(h.ram8(ram::obj_frame4.at(OBJECT)), set.definition(o.definition).route_dir[0]);
        }
        EXPECT_EQ(h.ram16(ram::bank_a_copy), 0x2400);
        EXPECT_EQ(h.board().banks[1], Board::bank_from_word(0x2800));
    }
};

TEST_F(MapWorld, TownAndStageListsBecomeTheObjectsTheLibraryDecodes) {
    std::vector<const sprites::MapObject*> town, stage;
    for (const auto& o : set.map_objects) {
        if (o.source == sprites::ObjectSource::TownList) town.push_back(&o);
        if (o.source == sprites::ObjectSource::StageList && o.list == 1) stage.push_back(&o);
    }
    ASSERT_EQ(town.size(), 3u);
    ASSERT_EQ(stage.size(), 3u);

    call(INIT, {});
    ASSERT_EQ(h.ram16(ram::persistent_top), 66);
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(h.ram16(ram::map_slot_desc.at(64 + k)), town[size_t(k)]->cell);
        expect_created_as(64 + k, *town[size_t(k)]);
    }
    // The stage list's entries added one by one as transient objects, lowest free slot first.
    for (int k = 0; k < 3; ++k) {
        const auto& o = *stage[size_t(k)];
        h.select_banks(0x2400, 0x2800);
        call(ADD, {u16(o.type), o.cell, 0});
        ASSERT_EQ(T.r[0], 0) << k;
        ASSERT_EQ(h.ram16(ram::current_map_slot), u16(k));
        expect_created_as(k, o);
    }
    // The first entry again: its place is taken.
    h.select_banks(0x2400, 0x2800);
    call(ADD, {u16(stage[0]->type), stage[0]->cell, 0});
    EXPECT_EQ(T.r[0], 0xFFFF);
    EXPECT_EQ(h.ram8(ram::map_slot_type.at(3)), 0);
    EXPECT_EQ(h.ram16(ram::bank_a_copy), 0x2400);
    EXPECT_EQ(h.board().banks[0], Board::bank_from_word(0x2400));
    EXPECT_EQ(h.board().banks[1], Board::bank_from_word(0x2800));
}

}  // namespace
