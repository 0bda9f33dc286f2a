// Map objects: definitions, placement, notes, the screens' objects, and encoding object lists
// and definition positions back.
#include "data/leveldata.h"
#include "sprite_fixture.h"

using namespace testsupport;
using sprites::MapObject;
using sprites::ObjectList;
using sprites::ObjectSource;

namespace {

// Addresses of the two frames build() writes. They differ so that a test can tell which animation
// list an object ended up with.
constexpr u16 F = 0x0100, F2 = 0x0110;
// The low nine bits of a cell word are 16 * x + y, so 0x0013 is entry 19 of the cell start table.
// The bits above them give the place within the cell: 1 << 9 asks for the cell's second
// definition.
constexpr u16 TOWN_CELL = 0x0013;   // cell x 1, y 3: town definitions from 5 + 824
constexpr u16 STAGE_CELL = 0x0025;  // cell x 2, y 5: stage definition 10, route direction 3
constexpr u16 EMPTY_CELL = 0x0001;  // no definition in either table

// Bit 15 marks a word of an animation list as a jump. A list that jumps to its own start, as both
// lists in build() do, shows its single frame forever.
u16 jump(u16 to) { return static_cast<u16>(0x8000 | to); }

// build() only writes the image and load() decodes it into set, so a test can alter the image
// between the two calls.
struct Objects : SpriteImage {
    void build() {
        put_frame(image, F, simple_frame(1));
        put_frame(image, F2, simple_frame(2));
        put_list(image, 0x4800, {F, jump(0x4800)});
        put_list(image, 0x4810, {F2, jump(0x4810)});
        // The offsets are in bytes, two for each direction, so direction 3 reads word 3 of the
        // table at 0x5000. That is the one word filled in below, and an object that shows F2 must
        // have used its direction.
        put_direction_offsets(image, {0, 2, 4, 6, 8, 10, 12, 14, 16, 18, 20, 22, 24, 26, 28, 30});
        std::vector<u16> table(16, 0);
        table[3] = 0x4810;
        put_list(image, 0x5000, table);
        put_type(image, 8, {.anim_table = 0x5000, .step_frames = 2});
        // Type 20 points straight at an animation list, with no table of directions between. Its
        // offsets are in 1/64 pixel: 64 moves an object by 1 pixel and -128 by -2.
        put_type(image, 20, {.anim_table = 0x4800, .x_offset = 64, .y_offset = -128, .flags = 0x80});
        // Shares the list of type 20 but also has flag 0x40, which brings the note about an
        // invisible object.
        put_type(image, 31, {.anim_table = 0x4800, .flags = 0xC0});

        // A start word with bit 15 set means that the cell has no definitions, so each cell starts
        // out empty here.
        fill_cell_starts(image, true, 0x8000);
        fill_cell_starts(image, false, 0x8000);
        put_cell_start(image, true, 19, 5);
        put_cell_start(image, true, 20, 9);
        // A later cell with a lower start. A cell's count runs to the next higher start word, not
        // to that of the next cell in the table, and this entry tells the two apart.
        put_cell_start(image, true, 40, 2);
        put_cell_start(image, false, 37, 10);
        put_definition(image, 830, 0x1000, 0x0800, 0x42);
        put_definition(image, 10, 0x0400, 0x0200);
        put_route(image, 10, 0x0026, 3, 7, 0x0027, 4, 8);

        // One entry for each outcome: placed normally, cell without definition, scripted type,
        // invisible type, and a cell shared with two gates.
        put_town_list(image, {{20, TOWN_CELL | 1 << 9}, {20, EMPTY_CELL}, {1, TOWN_CELL},
                              {31, TOWN_CELL}, {20, 0x0055}});
        // Park gate 2 (of park 1) and ticket gate 3 on the same cell.
        image.view16(LIST_BANK_A, LIST_BANK_B, 0x70C4 + 4, 0x0055);
        // Cells are words and types are bytes, so gate 2 lies at +4 in the cell table and at +2 in
        // the tables of closed and open types. Ticket gate 3 lies at +6 and +3 in the same way.
        image.view(LIST_BANK_A, LIST_BANK_B, 0x70D4 + 2, {30});
        image.view(LIST_BANK_A, LIST_BANK_B, 0x70DC + 2, {31});
        image.view16(LIST_BANK_A, LIST_BANK_B, 0x70AA + 6, 0x0055);
        image.view(LIST_BANK_A, LIST_BANK_B, 0x70BB + 3, {40});
        image.view(LIST_BANK_A, LIST_BANK_B, 0x70BF + 3, {41});
        for (int i = 0; i < 8; ++i)  // the other gates away from every listed cell
            if (i != 2) image.view16(LIST_BANK_A, LIST_BANK_B, static_cast<u16>(0x70C4 + 2 * i), 0x01FF);
        for (int k = 1; k <= 4; ++k)
            if (k != 3) image.view16(LIST_BANK_A, LIST_BANK_B, static_cast<u16>(0x70AA + 2 * k), 0x01FF);

        // Four types as bytes, then their four cells as words. These town objects use the stage
        // definitions: STAGE_CELL has a start word only in that table.
        image.view(LIST_BANK_A, LIST_BANK_B, 0x70E4, {20, 8, 0, 0});
        image.view_words(LIST_BANK_A, LIST_BANK_B, 0x70E8, {STAGE_CELL, STAGE_CELL, EMPTY_CELL, EMPTY_CELL});
        // Stage 1 chooses skater group 2. A group is four cell words, 8 bytes, so its first cell
        // is at 0x7084 + 16.
        image.fixed8(0xFDE3 + 1, 2);
        image.view16(LIST_BANK_A, LIST_BANK_B, 0x7084 + 16, STAGE_CELL);

        put_stage_list(image, 1, 0x6C00, {{8, STAGE_CELL}});
        put_stage_list(image, 2, 0x6C10, {{20, TOWN_CELL}});
        put_stage_list(image, 3, 0x6C20, {{20, TOWN_CELL}, {1, TOWN_CELL}});
        // The four empty lists are 16 bytes apart, the last at 0x6C60. With its 2-byte terminator
        // the stage area ends at 0x6C62, 98 bytes after 0x6C00, and the encoding tests count on
        // that size.
        for (int s = 4; s <= 7; ++s) put_stage_list(image, s, static_cast<u16>(0x6C30 + 0x10 * (s - 4)), {});

        // The bytes hold one less than the number of objects, and five slots are the limit: 9
        // shows five and 1 shows two.
        image.fixed8(0xFF2A, 9);
        image.fixed8(0xFF2B, 1);
        for (int l = 0; l < 5; ++l) {
            image.view(LIST_BANK_A, LIST_BANK_B, static_cast<u16>(0x7D94 + l), {static_cast<u8>(50 + l)});
            image.view16(LIST_BANK_A, LIST_BANK_B, static_cast<u16>(0x7D9A + 2 * l), 0x4800);
            image.view16(LIST_BANK_A, LIST_BANK_B, static_cast<u16>(0x7DA4 + 2 * l), static_cast<u16>(0x0400 * l));
            image.view16(LIST_BANK_A, LIST_BANK_B, static_cast<u16>(0x7DAE + 2 * l), static_cast<u16>(0x2000 * l));
        }
    }
    // Returns copies in the order of set.map_objects, so they outlive a reload and can be picked
    // by index. A negative list takes the objects of the source whatever their list.
    std::vector<MapObject> of(ObjectSource source, int list = -1) {
        std::vector<MapObject> out;
        for (MapObject const& o : set.map_objects)
            if (o.source == source && (list < 0 || o.list == list)) out.push_back(o);
        return out;
    }
    // Applies patches to the image and decodes the set again.
    void apply(std::vector<sprites::SpriteSet::Patch> const& patches) {
        for (auto const& p : patches) image.put(p.rom_offset, p.bytes);
        load();
    }
};

}  // namespace

TEST_F(Objects, DefinitionsAndPositions) {
    build();
    load();
    sprites::Definition d = set.definition(830);
    EXPECT_EQ(d.index, 830);
    EXPECT_EQ(d.x, 0x1000);
    EXPECT_EQ(d.y, 0x0800);
    EXPECT_EQ(d.place_byte, 0x42);
    EXPECT_FALSE(d.has_route);
    EXPECT_EQ(d.x_at, static_cast<u32>(LevelSet::rom_bank_offset(0x1000) + 0x0AC0 + 2 * 830));
    sprites::Definition s = set.definition(10);
    EXPECT_TRUE(s.has_route);
    EXPECT_EQ(s.route_cell[1], 0x0027);
    EXPECT_EQ(s.route_dir[0], 3);
    EXPECT_EQ(s.route_arg[1], 8);
    // Valid indexes are 0 to 1375; anything outside comes back with index -1.
    EXPECT_EQ(set.definition(1376).index, -1);
    EXPECT_EQ(set.definition(-1).index, -1);
    // The y words of high definitions lie in window B.
    EXPECT_EQ(set.definition(1375).y_at, static_cast<u32>(LevelSet::rom_bank_offset(0x1400) + 0x003E));

    int first, count;
    // The start word 5 gives 5 + 824 = 829, and the next higher start is 9, so the cell has 9 - 5
    // = 4 definitions.
    set.cell_definitions(1, 3, true, first, count);
    EXPECT_EQ(first, 829);
    EXPECT_EQ(count, 4);
    set.cell_definitions(1, 4, true, first, count);  // the highest start word
    EXPECT_EQ(count, 1);
    set.cell_definitions(0, 1, true, first, count);
    EXPECT_EQ(first, -1);
    EXPECT_EQ(count, 0);

    double x = -1, y = -1;
    // x is 256 for the cell, 0x1000 / 64 = 64 for the definition and 1 for the type's offset.
    // Definition heights count upwards from the cell's lower edge, so y is 4 * 256 - (32 - 2).
    ASSERT_TRUE(set.descriptor_position(TOWN_CELL | 1 << 9, true, 20, x, y));
    EXPECT_DOUBLE_EQ(x, 256 + 65);
    EXPECT_DOUBLE_EQ(y, 4 * 256 - 30);
    EXPECT_FALSE(set.descriptor_position(EMPTY_CELL, true, 20, x, y));
    EXPECT_DOUBLE_EQ(x, 256 + 65);  // untouched

    int cx, cy;
    u16 xw, yw;
    // The inverse of the position above: the type's offset has to be taken off again to get the
    // definition's own words back.
    set.map_to_cell(256 + 65, 4 * 256 - 30, 20, cx, cy, xw, yw);
    EXPECT_EQ((std::array<int, 4>{cx, cy, xw, yw}), (std::array<int, 4>{1, 3, 0x1000, 0x0800}));
    set.map_to_cell(-50, 5000, -1, cx, cy, xw, yw);
    EXPECT_EQ((std::array<int, 4>{cx, cy, xw, yw}), (std::array<int, 4>{0, 15, 0, 0}));
    // Positions off the map are clamped to its edge cells, and a word within a cell stops at
    // 0x3FFF because 256 pixels are 0x4000 units. The clamp must come before the conversion to
    // int, which can't hold 1e12.
    set.map_to_cell(1e12, -1e12, 999, cx, cy, xw, yw);
    EXPECT_EQ((std::array<int, 4>{cx, cy, xw, yw}), (std::array<int, 4>{31, 0, 0x3FFF, 0x3FFF}));
}

TEST_F(Objects, PlacedObjectsCarryPositionsAnimationsAndNotes) {
    build();
    load();
    std::vector<MapObject> town = of(ObjectSource::TownList);
    ASSERT_EQ(town.size(), 5u);
    MapObject const& car = town[0];
    EXPECT_EQ(car.definition, 830);
    EXPECT_EQ(car.place_in_cell, 1);
    // In 1/64 pixel: 0x4000 for cell column 1, 0x1000 from the definition and 0x40 from the type.
    // Divided by 64 this is the 321 of car.x.
    EXPECT_EQ(car.world_x, 0x5040u);
    EXPECT_EQ(car.world_y, 0xA780u);
    EXPECT_DOUBLE_EQ(car.x, 321);
    EXPECT_EQ(car.animation, 0x4800);
    EXPECT_EQ(car.frame, F);
    EXPECT_EQ(car.note, "");
    // The town list is at 0x6696 and window B starts at 0x6000, so its first entry is 0x0696 into
    // that window's bank.
    EXPECT_EQ(car.rom_offset, static_cast<u32>(LevelSet::rom_bank_offset(0x0400) + 0x0696));

    // An object without a definition stays in the list at position 0 with its animation, so the
    // indexes of the entries after it don't shift.
    MapObject const& lost = town[1];
    EXPECT_EQ(lost.definition, -1);
    EXPECT_EQ(lost.x, 0);
    EXPECT_EQ(lost.note, "cell without definition: the game does not place it (F:CE24 refuses it)");
    EXPECT_EQ(lost.animation, 0x4800);
    EXPECT_EQ(lost.frame, F);
    EXPECT_EQ(town[2].note, "scripted skater (F:DF40 sets its position and animation)");
    EXPECT_EQ(town[3].note, "no sprite pieces (invisible)");
    // Both gates on its cell: the later (ticket) gate's note stands.
    EXPECT_EQ(town[4].note, "type set at start: 40 (ticket 3 closed / no ticket), 41 (open / ticket)");
    // Eight park gates come first, then four ticket gates. The number of a park gate is its park,
    // not its index.
    ASSERT_EQ(set.gates.size(), 12u);
    EXPECT_EQ(set.gates[2].number, 1);
    EXPECT_EQ(set.gates[2].closed_type, 30);

    // A directional type takes the route record's direction.
    std::vector<MapObject> stage1 = of(ObjectSource::StageList, 1);
    ASSERT_EQ(stage1.size(), 1u);
    EXPECT_EQ(stage1[0].direction, 3);
    EXPECT_EQ(stage1[0].animation, 0x4810);
    EXPECT_EQ(stage1[0].frame, F2);
    EXPECT_FALSE(stage1[0].town);
    std::vector<MapObject> fixed = of(ObjectSource::TownFixed);
    ASSERT_EQ(fixed.size(), 4u);
    EXPECT_EQ(fixed[1].direction, 3);
    EXPECT_EQ(fixed[0].definition, 10);
    std::vector<MapObject> skaters = of(ObjectSource::StageSkaters, 1);
    ASSERT_EQ(skaters.size(), 4u);
    EXPECT_EQ(skaters[0].cell, STAGE_CELL);
    EXPECT_EQ(skaters[0].type, 1);
    EXPECT_EQ(skaters[0].note, "scripted skater (F:DF40 sets its position and animation)");
    // Seven stages with four skaters each, including the stages whose cells were never set.
    EXPECT_EQ(of(ObjectSource::StageSkaters).size(), 28u);

    // Screen 5 counts 9 (five objects shown), screen 6 counts 1 (two).
    std::vector<MapObject> screens = of(ObjectSource::Screen);
    ASSERT_EQ(screens.size(), 7u);
    EXPECT_EQ(screens[4].note, "palette 1 of the screen's colour set");
    EXPECT_EQ(screens[3].note, "palette 0 of the screen's colour set");
    EXPECT_EQ(screens[4].type, 54);
    EXPECT_EQ(screens[4].frame, F);
    EXPECT_DOUBLE_EQ(screens[4].x, 0x1000 / 64.0);
    EXPECT_DOUBLE_EQ(screens[2].y, 128 - 256 + 512);
    EXPECT_EQ(screens[5].level, 6);
    EXPECT_EQ(screens[6].index, 1);
}

TEST_F(Objects, ListsEncodeBackAndShareTheirBytes) {
    build();
    load();
    // List 0 is the town's and lists 1 to 7 belong to the stages, so an index is also the stage
    // number.
    ASSERT_EQ(set.object_lists.size(), 8u);
    EXPECT_EQ(set.object_lists[0].capacity, 5);
    EXPECT_TRUE(set.object_lists[0].terminated);
    EXPECT_EQ(set.object_lists[3].address, 0x6C20);

    // Only stage 3 edited: all seven lists are packed again, the empty ones shared.
    std::vector<ObjectList> lists = set.object_lists;
    lists[3].entries.push_back({8, STAGE_CELL});
    std::vector<ObjectList> edited{lists[3]};
    std::vector<sprites::SpriteSet::Patch> patches;
    std::string error;
    ASSERT_TRUE(set.encode_lists(edited, patches, error)) << error;
    // One patch for the whole stage area and one for the table of list addresses. Stage 3 grew, so
    // the lists behind it move and the addresses have to change along with them.
    ASSERT_EQ(patches.size(), 2u);
    EXPECT_EQ(patches[0].rom_offset, static_cast<u32>(LevelSet::rom_bank_offset(0x0400) + 0x0C00));
    EXPECT_EQ(patches[0].bytes.size(), 0x62u);
    // An entry takes 4 bytes and a terminator 2: stages 1 and 2 take 6 bytes each and stage 3, now
    // with three entries, takes 14. The empty lists share the terminator at 0x6C1A.
    EXPECT_EQ(patches[1].bytes, word_bytes({0x6C00, 0x6C06, 0x6C0C, 0x6C1A, 0x6C1A, 0x6C1A, 0x6C1A}));
    apply(patches);
    EXPECT_EQ(set.object_lists[3].entries, lists[3].entries);
    EXPECT_EQ(set.object_lists[2].entries, lists[2].entries);
    EXPECT_EQ(set.object_lists[7].address, 0x6C1A);

    // Stages with identical lists share one copy; the town list writes in place.
    lists = set.object_lists;
    lists[1].entries = lists[2].entries;
    lists[0].entries.pop_back();
    patches.clear();
    ASSERT_TRUE(set.encode_lists(lists, patches, error)) << error;
    // The town list's patch comes first, before the two for the stages.
    ASSERT_EQ(patches.size(), 3u);
    EXPECT_EQ(patches[0].bytes.size(), 4u * 4 + 2);
    EXPECT_EQ(patches[0].rom_offset, set.object_lists[0].rom_offset);
    apply(patches);
    EXPECT_EQ(set.object_lists[1].address, set.object_lists[2].address);
    EXPECT_EQ(set.object_lists[0].entries.size(), 4u);
}

TEST_F(Objects, ListsThatDoNotFitAreRefused) {
    build();
    load();
    std::vector<ObjectList> lists = set.object_lists;
    // One more than the capacity of 5, which is the number of entries found in the image.
    lists[0].entries.resize(6, {20, TOWN_CELL});
    std::vector<sprites::SpriteSet::Patch> patches;
    std::string error;
    EXPECT_FALSE(set.encode_lists({lists[0]}, patches, error));
    EXPECT_EQ(error, "the town list holds at most 5 objects");
    EXPECT_TRUE(patches.empty());

    lists[1].entries.resize(30, {20, TOWN_CELL});
    EXPECT_FALSE(set.encode_lists({lists[1]}, patches, error));
    // Stage 1 needs 30 * 4 + 2 = 122 bytes, stage 2 needs 6, stage 3 needs 10 and the shared empty
    // list 2, together 140.
    EXPECT_EQ(error, "the stage lists need 140 bytes, 98 are available");
    EXPECT_TRUE(patches.empty());

    // A set that was never loaded has no lists in an image to write to, so it must refuse as well.
    sprites::SpriteSet empty;
    EXPECT_FALSE(empty.encode_lists({lists[0]}, patches, error));
}

// The patches are applied to a copy and the lists read back through the game's pointers: a
// stage list area that has no image bytes, or that runs from one window into the other, is
// refused and nothing is appended.
TEST_F(Objects, ListsThatWouldNotReadBackAreRefused) {
    // The last case is the layout build() makes anyway. It shows that the same edit succeeds when
    // nothing is wrong with the addresses.
    struct Case {
        char const* what;
        u16 stage4;  // stage 4's list address
        char const* error;
    } const cases[] = {
        {"a stage list below 0x4000", 0x3F00, "the object lists would be written outside the image"},
        {"stage lists across the windows", 0x5FF0, "stage 4's list does not read back as written"},
        {"stage lists in window B", 0x6C30, nullptr},
    };
    for (Case const& c : cases) {
        // Building again puts back the list address that the case before had changed.
        build();
        // No window covers an address below 0x4000, so there is nowhere to put a list and only
        // stage 4's address word is written.
        if (c.stage4 < 0x4000)
            image.view16(LIST_BANK_A, LIST_BANK_B, 0x6B9E + 2 * 4, c.stage4);
        else
            put_stage_list(image, 4, c.stage4, {});
        load();
        std::vector<ObjectList> lists{set.object_lists[2]};
        lists[0].entries.push_back({1, TOWN_CELL});
        // A patch the caller already had. A refusal must leave it as the sole entry, and a success
        // adds two behind it.
        std::vector<sprites::SpriteSet::Patch> patches{{0x10, {1}}};
        std::string error;
        bool ok = set.encode_lists(lists, patches, error);
        if (c.error) {
            EXPECT_FALSE(ok) << c.what;
            EXPECT_EQ(error, c.error) << c.what;
            EXPECT_EQ(patches.size(), 1u) << c.what;  // the caller's patch only
        } else {
            EXPECT_TRUE(ok) << c.what << ": " << error;
            EXPECT_EQ(patches.size(), 3u) << c.what;
        }
    }
}

TEST_F(Objects, ListsCutAtTheirLimitKeepTheirSpace) {
    build();
    // 64 town entries with no terminator in reach, and 130 entries for stage 7.
    std::vector<ObjectEntry> many(64, {20, TOWN_CELL});
    put_object_list(image, 0x6696, many, false);
    // The word right after the 64 entries (64 * 4 = 256 bytes) must not look like a terminator, or
    // the list would count as properly ended.
    image.view16(LIST_BANK_A, LIST_BANK_B, 0x6696 + 256, 0x1234);
    put_stage_list(image, 7, 0x6D00, std::vector<ObjectEntry>(130, {1, TOWN_CELL}));
    load();
    ObjectList const& town = set.object_lists[0];
    // Reading stops at 64 entries for the town and at 128 for a stage, even where more entries
    // follow.
    EXPECT_EQ(town.capacity, 64);
    EXPECT_FALSE(town.terminated);
    EXPECT_EQ(set.object_lists[7].capacity, 128);
    EXPECT_FALSE(set.object_lists[7].terminated);
    EXPECT_EQ(of(ObjectSource::TownList).size(), 64u);

    // Written back whole it takes its 256 bytes and no terminator; shorter, it ends in one.
    std::vector<ObjectList> lists{town};
    std::vector<sprites::SpriteSet::Patch> patches;
    std::string error;
    ASSERT_TRUE(set.encode_lists(lists, patches, error));
    EXPECT_EQ(patches[0].bytes.size(), 256u);
    lists[0].entries.pop_back();
    patches.clear();
    ASSERT_TRUE(set.encode_lists(lists, patches, error));
    // 63 entries take 252 bytes, which leaves room for the terminator at bytes 252 and 253.
    EXPECT_EQ(patches[0].bytes.size(), 254u);
    EXPECT_EQ(patches[0].bytes[252], 0xFF);

    // The stage area ends with stage 7's last entry: an unchanged set of lists fits exactly.
    lists = {set.object_lists[7]};
    patches.clear();
    ASSERT_TRUE(set.encode_lists(lists, patches, error)) << error;
    // The area runs from stage 1's list to the end of the 128 entries read for stage 7, 512 bytes
    // from 0x6D00. That list has no terminator, so no space is counted for one.
    EXPECT_EQ(patches[0].bytes.size(), 0x6D00u + 512 - 0x6C00);
    EXPECT_EQ(patches[0].rom_offset + patches[0].bytes.size(),
              static_cast<u32>(LevelSet::rom_bank_offset(0x0400) + 0x0D00 + 512));

    // A terminated list of exactly its capacity keeps its terminator.
    put_object_list(image, 0x6696, many, true);
    load();
    EXPECT_TRUE(set.object_lists[0].terminated);
    patches.clear();
    ASSERT_TRUE(set.encode_lists({set.object_lists[0]}, patches, error));
    EXPECT_EQ(patches[0].bytes.size(), 4u * 64 + 2);
}

TEST_F(Objects, MovedDefinitionsPatchTheirWords) {
    build();
    load();
    std::vector<sprites::SpriteSet::Patch> patches = set.encode_definition_position(830, 0x0123, 0x3456);
    // One patch for the x word and one for the y word, low byte first, because the two lie in
    // separate tables.
    ASSERT_EQ(patches.size(), 2u);
    EXPECT_EQ(patches[0].bytes, (std::vector<u8>{0x23, 0x01}));
    apply(patches);
    EXPECT_EQ(set.definition(830).x, 0x0123);
    EXPECT_EQ(set.definition(830).y, 0x3456);
    // An index past the last definition yields no patches, so nothing else in the image can be
    // overwritten.
    EXPECT_TRUE(set.encode_definition_position(2000, 1, 1).empty());
}
