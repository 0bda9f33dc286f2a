// The game sprite library on synthetic ROM folders: loading, the catalogue rules, frame
// rendering and the import of catalogue entries.
#include "animator/animator.h"
#include "animator/romlib.h"
#include "data/leveldata.h"

#include "support/files.h"
#include "support/sprite_world.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <tuple>

namespace {

using namespace anim;
using testsupport::jump;
using testsupport::SpriteWorld;

// Base for the catalogue tests. A test writes words and frames into `world`, and load() writes
// that to a folder and reads it back through RomLib, so changes to `world` reach `lib` only at the
// next load(). Tests that change lib.sprites directly call build_catalogue() instead.
struct GameLib : ::testing::Test {
    SpriteWorld world;
    testsupport::TempDir dir;
    RomLib lib;

    // A failed assertion ends only this helper; the test that called it goes on.
    void load() {
        std::string err;
        ASSERT_TRUE(world.write_folder(dir.path(), err)) << err;
        ASSERT_TRUE(lib.load(dir.path(), err)) << err;
    }
    bool has(std::string const& key) const { return lib.find(key) != nullptr; }
    // An unknown key fails the test but still yields an empty entry, so the checks that follow do
    // not dereference null. The reference points into lib.entries and must not be used after the
    // catalogue is rebuilt.
    RomEntry const& entry(std::string const& key) const {
        RomEntry const* e = lib.find(key);
        EXPECT_NE(e, nullptr) << key;
        static RomEntry const none;
        return e ? *e : none;
    }
    // A looping list of `n` new frames at `at`, made a list start by a pointer at `pointer`.
    std::vector<u16> started_list(u16 at, int n, u16 pointer) {
        std::vector<u16> f = world.frames(n);
        // The last argument is the index the list jumps back to, so 0 repeats the whole list.
        world.list(at, f, 0);
        world.words(pointer, {at});
        return f;
    }
};

// Covers three failures: a folder without ROM files, a set without frames, and an unreadable
// folder after a good load. The last must clear everything the library answers from, while the ROM
// bytes stay.
TEST_F(GameLib, LoadFailuresLeaveNothingAnswering) {
    std::string err;
    EXPECT_FALSE(lib.load(dir.path(), err));  // no ROM files at all
    // rfind with position 0 is a test for the beginning of the string; the file name after it is
    // left open.
    EXPECT_EQ(err.rfind("missing ROM file: ", 0), 0u) << err;

    // A set without one decodable frame.
    ASSERT_TRUE(world.write_folder(dir.path(), err)) << err;
    EXPECT_FALSE(lib.load(dir.path(), err));
    EXPECT_EQ(err, "no sprite frames found");
    EXPECT_FALSE(lib.loaded);

    // The same library object must recover from the two failed loads.
    world.add_sample();
    load();
    EXPECT_EQ(lib.folder, dir.path());
    ASSERT_NE(lib.frame_name(0x2000), "");
    size_t main_size = lib.rom.main_rom.size();

    // A later folder that cannot be read: nothing answers, the ROM set stays.
    testsupport::TempDir empty;
    EXPECT_FALSE(lib.load(empty.path(), err));
    EXPECT_FALSE(lib.loaded);
    EXPECT_TRUE(lib.entries.empty());
    EXPECT_EQ(lib.rom.main_rom.size(), main_size);
    EXPECT_EQ(lib.find("table 4000"), nullptr);
    EXPECT_EQ(lib.frame_name(0x2000), "");
    EXPECT_EQ(lib.default_palette(testsupport::SAMPLE_JUMP_FRAME), RomPalette{});
    Rgba out;
    // Marker values: a render that fails must leave the image and both pivot numbers as they were.
    out.w = 3;
    int px = 5, py = 6;
    EXPECT_FALSE(lib.render(0x2000, {}, out, px, py));
    EXPECT_EQ(std::tie(out.w, px, py), std::make_tuple(3, 5, 6));
}

TEST_F(GameLib, AnimationsAreWalkedBackWordByWord) {
    // 0x5920 starts with a jump into a looping list; 0x5A24 leaves for 0x4448 when it ends.
    std::vector<u16> f = world.frames(3);
    // The entry keeps the address of the jump, 0x5920, in its key, while its frames and their
    // addresses come from the list behind the jump, 0x5930 and 0x5932.
    world.words(0x5920, {jump(0x5930)});
    world.list(0x5930, {f[0], f[1]}, 0);
    // These pointers make the three addresses list starts, from which the catalogue can begin an
    // animation.
    world.words(0x4020, {0x5920, 0x5A24, 0x5240});
    // In no range: the category of its frame, first shown in a skateboard table; in a range:
    // the range's.
    u16 board = world.frame();
    // The same frame opens 0x5A24 and 0x5240. The first lies in a range and becomes Person; the
    // second lies in none and takes Skateboard from this table.
    world.words(0x4C3C, {board});
    world.words(0x5A24, {board, jump(0x4448)});
    world.list(0x4448, world.frames(2), 0);
    world.list(0x5240, {board}, 0);
    load();

    RomEntry const& lead = entry("anim 5920");
    EXPECT_EQ(lead.kind, 0);
    EXPECT_EQ(lead.frames, (std::vector<std::vector<u16>>{{f[0], f[1]}}));
    EXPECT_EQ(lead.addresses, (std::vector<std::vector<u16>>{{0x5930, 0x5932}}));
    EXPECT_EQ(lead.loop_index, 0);
    EXPECT_EQ(lead.category, int(sprites::Category::Item));
    EXPECT_EQ(lead.directions, 1);
    EXPECT_EQ(lead.kind_name(), std::string("animation"));
    RomEntry const& leave = entry("anim 5A24");
    EXPECT_EQ(leave.next, 0x4448);
    // -1 marks a list that does not loop; it hands over to `next` instead.
    EXPECT_EQ(leave.loop_index, -1);
    EXPECT_EQ(leave.category, int(sprites::Category::Person));
    EXPECT_EQ(entry("anim 5240").category, int(sprites::Category::Skateboard));

    // A record whose walk collects another number of words is left out; an empty name reads
    // "animation".
    for (sprites::Animation& a : lib.sprites.animations) {
        // The record now has three frames while walking the words at 0x5930 still finds two, so
        // the two disagree.
        if (a.address == 0x5930) a.frames.push_back(f[2]);
        if (a.address == 0x5A24) a.name.clear();
    }
    // Rebuilds the entries from the changed records; `lead` and `leave` must not be used after
    // this.
    lib.build_catalogue();
    EXPECT_FALSE(has("anim 5930"));
    EXPECT_TRUE(has("anim 5920"));  // its own record still matches
    EXPECT_EQ(entry("anim 5A24").name, "animation");
}

TEST_F(GameLib, DirectionSetsAreRunsOfExactly16Pointers) {
    started_list(0x5A24, 2, 0x4020);          // a looping animation: loop index 0
    std::vector<u16> plain = world.frames(2);
    world.words(0x5A9C, plain);               // a plain list
    // Writes n pointers to the plain list. `first` replaces the pointer of direction 0, and
    // `empty_at` picks one direction that gets a list without frames.
    auto run = [&](u16 at, int n, int empty_at = -1, u16 first = 0x5A9C) {
        std::vector<u16> w(n, 0x5A9C);
        w[0] = first;
        if (empty_at >= 0) w[empty_at] = 0x5A30;  // a zero word: no frame
        world.words(at, w);
    };
    // One unwritten word separates each run from the next: 15 pointers from 0x528C end before
    // 0x52AA, and the next run starts at 0x52AC. Without that gap the runs would join and their
    // lengths would change.
    run(0x528C, 15);
    run(0x52AC, 16, -1, 0x5A24);
    run(0x52CE, 17);
    run(0x52F2, 16, 12);
    run(0x4700, 16);  // in the helmet row
    load();

    std::vector<std::string> sets;
    for (RomEntry const& e : lib.entries)
        if (e.kind == 1) sets.push_back(e.key);
    // The runs of 15 and 17 pointers, the one with an empty direction and the one in the helmet
    // row must all be absent.
    EXPECT_EQ(sets, std::vector<std::string>{"set 52AC"});
    RomEntry const& s = entry("set 52AC");
    EXPECT_EQ(s.directions, 16);
    // Comes from direction 0, the only list of this set that loops.
    EXPECT_EQ(s.loop_index, 0);
    EXPECT_EQ(s.rate, 0);
    EXPECT_EQ(s.name, "frisbee thrower, 16 directions");
    EXPECT_EQ(s.category, int(sprites::Category::Person));
    EXPECT_EQ(s.frames[1], plain);
    // 16 directions of 2 frames each.
    EXPECT_EQ(s.frame_count(), 32);
    EXPECT_EQ(s.kind_name(), std::string("direction set"));
}

TEST_F(GameLib, PlainListsStopAtStartsBoundsStrangersAndSixtyFour) {
    // Every direction starts out on the list at 0x5A9C; the next four lines point directions 1 to
    // 4 at lists that end for different reasons.
    std::vector<u16> w(16, 0x5A9C);
    // Four frames are written at 0x5A9C, but this start at the third word cuts the list to two for
    // every direction that uses it, and direction 1 gets the other two.
    w[1] = 0x5AA0;  // a list start two frames into direction 0's list
    w[2] = 0x590A;  // three words before the flag range ends
    w[3] = 0x5940;
    w[4] = 0x5950;
    world.words(0x5238, w);
    world.words(0x5A9C, world.frames(4));
    world.words(0x590A, world.frames(5));
    // 0x3000 is no known frame, so the list ends after one word although a valid frame follows.
    world.words(0x5940, {world.frame(), 0x3000, world.frame()});
    // 70 frames are available and the list is cut at 64; its last address is therefore 0x5950 + 2
    // * 63 = 0x59CE.
    world.words(0x5950, world.frames(70));
    load();

    RomEntry const& s = entry("set 5238");
    std::vector<size_t> sizes;
    for (auto const& l : s.frames) sizes.push_back(l.size());
    EXPECT_EQ(sizes, (std::vector<size_t>{2, 2, 3, 1, 64, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2}));
    EXPECT_EQ(s.name, "ticket seller, 16 directions");
    EXPECT_EQ(s.addresses[4].back(), 0x5950 + 2 * 63);
}

// A range is split into tables of its own width, and a table counts only when all its words are
// frames.
TEST_F(GameLib, DirectionTablesOfTheRanges) {
    std::vector<u16> board = world.frames(8);
    world.words(0x4C3C, board);                 // width 8
    // 32 words take 64 bytes, so the second table starts at 0x43E8 + 32 = 0x4408. Names carry a
    // table number only where the range holds more than one, as the next range shows.
    world.words(0x43E8, world.frames(32));      // width 16, two tables
    world.words(0x4428, world.frames(16));      // one table
    std::vector<u16> broken = world.frames(16);
    // One unknown frame in the last direction is enough to drop the whole table.
    broken[15] = 0x3000;
    world.words(0x42B0, broken);
    load();

    RomEntry const& b = entry("table 4C3C");
    EXPECT_EQ(b.kind, 2);
    EXPECT_EQ(b.directions, 16);
    EXPECT_EQ(b.name, "skateboard");
    // An 8-wide table is repeated to fill 16 directions: direction 9 shows word 9 - 8 = 1, at
    // 0x4C3C + 2 = 0x4C3E.
    EXPECT_EQ(b.frames[9], b.frames[1]);
    EXPECT_EQ(b.frames[1], std::vector<u16>{board[1]});
    EXPECT_EQ(b.addresses[9], std::vector<u16>{0x4C3E});
    EXPECT_EQ(entry("table 43E8").name, "skater riding fast, table 0");
    EXPECT_EQ(entry("table 4408").name, "skater riding fast, table 1");
    EXPECT_EQ(entry("table 4428").name, "skater crouching low");
    EXPECT_EQ(entry("table 4428").category, 0);
    EXPECT_FALSE(has("table 42B0"));
    EXPECT_EQ(entry("table 4428").kind_name(), std::string("direction table"));
}

TEST_F(GameLib, ObjectTypesListEachSetOfDirectionListsOnce) {
    // Types 40 and 41: static frames, one per direction, the same ones; 42 points outside.
    std::vector<u16> stat = world.frames(16), table;
    for (int d = 0; d < 16; ++d) {
        // One frame word per direction, and its address goes into the pointer table: direction 5
        // reads 0x5920 + 10 = 0x592A.
        world.words(static_cast<u16>(0x5920 + 2 * d), {stat[d]});
        table.push_back(static_cast<u16>(0x5920 + 2 * d));
    }
    world.words(0x5BD0, table);
    world.words(0x5BF0, table);
    // Points at the pointer table itself, whose words are not frames, so type 42 yields no entry.
    world.words(0x5C10, std::vector<u16>(16, 0x5BD0));
    testsupport::put_type(world.image, 40, {.anim_table = 0x5BD0});
    testsupport::put_type(world.image, 41, {.anim_table = 0x5BF0});
    testsupport::put_type(world.image, 42, {.anim_table = 0x5C10});
    // Type 43 plays lists at 5 ticks: directions 0-2 empty, 3 loops back to its second frame.
    std::vector<u16> lists(16, 0x5AA0);
    std::vector<u16> looped = world.frames(3);
    world.list(0x5A40, looped, 1);
    world.words(0x5A9C, world.frames(2));
    lists[3] = 0x5A40;
    for (int d = 4; d < 16; ++d) lists[d] = 0x5A9C;
    world.words(0x5C30, lists);
    testsupport::put_type(world.image, 43, {.anim_table = 0x5C30, .step_frames = 5});
    load();

    RomEntry const& s = entry("type 40");
    // Type 41 has its own pointer table, but the lists it reaches are those of type 40, and the
    // first type keeps the entry.
    EXPECT_FALSE(has("type 41"));
    EXPECT_FALSE(has("type 42"));
    // One frame per direction makes a direction table; type 43 below, with longer lists, becomes a
    // direction set.
    EXPECT_EQ(s.kind, 2);
    EXPECT_EQ(s.rate, 0);
    EXPECT_EQ(s.frames[5], std::vector<u16>{stat[5]});
    EXPECT_EQ(s.addresses[5], std::vector<u16>{0x592A});
    EXPECT_EQ(s.address, 0x5920);
    EXPECT_EQ(s.name, "type 40 dollar bill, 16 directions");
    EXPECT_EQ(s.category, int(sprites::Category::Item));
    EXPECT_TRUE(s.helmet_frames.empty());

    RomEntry const& a = entry("type 43");
    EXPECT_EQ(a.kind, 1);
    EXPECT_EQ(a.rate, 5);
    EXPECT_TRUE(a.frames[2].empty());
    EXPECT_EQ(a.frames[3], looped);
    EXPECT_EQ(a.loop_index, 1);
    // The address of direction 3, the first one with frames, since directions 0 to 2 are empty.
    EXPECT_EQ(a.address, 0x5A40);
}

// A range is listed only when it adds a frame that no earlier entry shows, but then it holds all
// its frames, the covered ones included.
TEST_F(GameLib, FrameRangesOnlyWithAFrameNotYetCovered) {
    world.list(0x5A64, world.frames(2), 0);    // frisbee: all covered by the animation
    std::vector<u16> seller = world.frames(2);
    world.list(0x5A9C, seller, 0);
    u16 loose = world.frame();
    world.words(0x5AB0, {loose});             // one word no earlier entry holds
    world.words(0x45AC, {world.frame()});     // the blank range is never listed
    world.words(0x4700, {world.frame()});     // nor the helmet row
    load();

    EXPECT_TRUE(has("anim 5A64"));
    EXPECT_FALSE(has("range 5A64"));
    RomEntry const& r = entry("range 5A9C");
    EXPECT_EQ(r.kind, 3);
    // In address order: the two frames of the animation first, then the loose one. The words
    // between them are skipped.
    EXPECT_EQ(r.frames[0], (std::vector<u16>{seller[0], seller[1], loose}));
    EXPECT_EQ(r.name, "ticket seller, all frames");
    EXPECT_EQ(r.kind_name(), std::string("frame range"));
    EXPECT_FALSE(has("range 45AC"));
    EXPECT_FALSE(has("range 461E"));
}

TEST_F(GameLib, HelmetListsOnlyBelowTheHelmetRowAndOnlyWhole) {
    world.words(0x4428, world.frames(16));
    world.helmet_copy(std::vector<u16>{0x4428, 0x442A, 0x442C, 0x442E, 0x4430, 0x4432, 0x4434,
                                       0x4436, 0x4438, 0x443A, 0x443C, 0x443E, 0x4440, 0x4442,
                                       0x4444, 0x4446});
    world.words(0x4000, world.frames(16));
    // One word short of a full set, so the table must get no helmet list at all, not a partial
    // one.
    world.words(0x4000 + testsupport::HELMET_COPY, world.frames(15));  // the 16th is missing
    world.words(0x4C3C, world.frames(8));
    // All eight helmet words exist here, but the table lies above the helmet row and so gets none.
    world.words(0x4C3C + testsupport::HELMET_COPY, world.frames(8));
    // Lists reached through a leading jump: from the skater rows into the helmet row, and from
    // a vehicle range into the skater rows; both with known words at the helmet distance.
    world.words(0x4020, {0x4610, 0x5240});
    world.words(0x4610, {jump(0x4700)});
    world.list(0x4700, {world.frame()}, 0);
    world.words(0x4700 + testsupport::HELMET_COPY, {world.frame()});
    world.words(0x5240, {jump(0x4450)});
    world.list(0x4450, {world.frame()}, 0);
    world.helmet_copy({0x4450});
    load();

    RomEntry const& e = entry("table 4428");
    ASSERT_EQ(e.helmet_frames.size(), 16u);
    for (int d = 0; d < 16; ++d) {
        ASSERT_EQ(e.helmet_addresses[d].size(), 1u);
        // The helmet word lies at a fixed distance from the body word: for direction 0, 0x4428 +
        // 0x061E = 0x4A46.
        EXPECT_EQ(e.helmet_addresses[d][0], e.addresses[d][0] + 0x061E);
        EXPECT_EQ(e.helmet_frames[d][0], lib.sprites.anim_view().w(e.helmet_addresses[d][0]));
    }
    EXPECT_TRUE(entry("table 4000").helmet_frames.empty());
    EXPECT_TRUE(entry("table 4C3C").helmet_frames.empty());
    EXPECT_TRUE(entry("table 4C3C").helmet_addresses.empty());
    EXPECT_TRUE(entry("anim 4610").helmet_frames.empty());
    EXPECT_TRUE(entry("anim 5240").helmet_frames.empty());
    // The same list entered directly at 0x4450 does get its helmet, so the jump from 0x5240 is
    // what rules it out above.
    EXPECT_EQ(entry("anim 4450").helmet_frames.size(), 1u);
}

TEST_F(GameLib, CatalogueSortsByCategoryThenAddressAndFindIsExact) {
    world.add_sample();
    std::vector<u16> f = started_list(0x5A24, 2, 0x4024);
    world.words(0x5A2A, {world.frame()});  // a frame range at the animation's address
    // A lower address in another category shows that the category is compared before the address.
    started_list(0x5920, 2, 0x4026);       // an item below the person's address
    load();

    ASSERT_GT(lib.entries.size(), 5u);
    EXPECT_EQ(lib.entries.front().category, 0);
    EXPECT_TRUE(std::is_sorted(lib.entries.begin(), lib.entries.end(),
                               [](RomEntry const& a, RomEntry const& b) {
                                   return std::tie(a.category, a.address) <
                                          std::tie(b.category, b.address);
                               }));
    // Position of a key in the catalogue. An unknown key gives entries.size(), so compare it only
    // with keys known to exist.
    auto at = [&](std::string const& key) {
        return std::find_if(lib.entries.begin(), lib.entries.end(),
                            [&](RomEntry const& e) { return e.key == key; }) - lib.entries.begin();
    };
    // Both share category and address; the animation must still come directly before the range.
    EXPECT_EQ(at("range 5A24"), at("anim 5A24") + 1);
    // find() returns a pointer into `entries` itself, and the key has to match in case and without
    // extra blanks.
    EXPECT_EQ(lib.find("set 43C8"), &lib.entries[at("set 43C8")]);
    EXPECT_EQ(lib.find("set 43c8"), nullptr);
    EXPECT_EQ(lib.find("set 43C8 "), nullptr);
    std::set<std::string> keys;
    // insert() reports a repeated key, which would make find() ambiguous.
    for (RomEntry const& e : lib.entries) EXPECT_TRUE(keys.insert(e.key).second) << e.key;
}

// Pins the sample entries that the import tests below build on, such as the 5 frames of direction
// 4 in "set 43C8" and the loop of "anim 4448" back to index 6 of its 8 frames.
TEST_F(GameLib, SampleWorldCatalogue) {
    world.add_sample();
    load();
    RomEntry const& jump_set = entry("set 43C8");
    EXPECT_EQ(jump_set.frames[4].size(), 5u);
    EXPECT_EQ(jump_set.frames[4][1], testsupport::SAMPLE_JUMP_FRAME);
    EXPECT_EQ(jump_set.helmet_frames[4][1], testsupport::SAMPLE_JUMP_HELMET);
    EXPECT_EQ(jump_set.name, "skater jumping, 16 directions");
    EXPECT_EQ(entry("table 4000").helmet_frames.size(), 16u);
    EXPECT_EQ(entry("anim 4448").loop_index, 6);
    EXPECT_EQ(entry("anim 4448").helmet_frames[0].size(), 8u);
    EXPECT_EQ(entry("anim 528C").rate, 3);
    EXPECT_EQ(entry("anim 528C").category, int(sprites::Category::Vehicle));
    EXPECT_EQ(entry("type 31").rate, 4);
    EXPECT_EQ(entry("type 31").loop_index, -1);
    EXPECT_EQ(entry("type 31").frames[15].size(), 2u);
}

TEST_F(GameLib, RenderInEveryPaletteKind) {
    world.add_sample();
    u16 medal = world.frame();
    world.words(0x5A7C, {medal});  // a screen frame
    load();
    EXPECT_EQ(lib.default_palette(0x2000), (RomPalette{0, 0}));
    EXPECT_EQ(lib.default_palette(medal), (RomPalette{1, 0}));
    EXPECT_EQ(lib.default_palette(0x3000), RomPalette{});
    EXPECT_EQ(lib.frame_name(0x3000), "");
    EXPECT_EQ(lib.frame_name(0x2000), "skater riding, dir 0");

    // A picture has 16 x 16 = 256 pens, so this is the first pen of the second picture.
    lib.gfx.objects[256 * 1 + 0] = 3;  // pen 3 at the top-left of picture 1
    for (int i = 0; i < 64; ++i) {
        // Each colour word carries its own index in the low byte, so the rendered pixel tells
        // which entry was read.
        lib.sprites.play_palettes[i] = static_cast<u16>(0x1000 + i);
        lib.sprites.screen_palettes[i] = static_cast<u16>(0x2000 + i);
    }
    for (int i = 0; i < 16; ++i) lib.sprites.player2_palette[i] = static_cast<u16>(0x3000 + i);
    auto rgba = [](u16 word) {
        u32 p = level_palette_rgb(word);
        // Swaps the lowest and third bytes, red and blue, and keeps alpha and green, to match the
        // byte order of Rgba.
        return (p & 0xFF00FF00u) | ((p >> 16) & 0xFF) | ((p << 16) & 0xFF0000u);
    };
    struct Case {
        RomPalette palette;
        u16 word;
    };
    // Pen 3 of palette 1 is entry 16 + 3 = 0x13. There are four play palettes, so index 5 reads
    // the same entry as 1. Screen palette 2 gives 32 + 3 = 0x23, and player 2 has one palette, so
    // its index 3 is ignored.
    for (Case c : {Case{{0, 1}, 0x1013}, Case{{0, 5}, 0x1013}, Case{{1, 2}, 0x2023},
                   Case{{2, 3}, 0x3003}}) {
        Rgba out;
        int px = 0, py = 0;
        ASSERT_TRUE(lib.render(0x2000, c.palette, out, px, py));
        ASSERT_EQ(std::tie(out.w, out.h), std::make_tuple(16, 16));
        EXPECT_EQ(std::tie(px, py), std::make_tuple(8, 16));
        EXPECT_EQ(out.get(0, 0), rgba(c.word)) << int(c.palette.kind) << c.palette.index;
        // A pixel without a pen set stays fully transparent.
        EXPECT_EQ(out.get(1, 0), 0u);
    }

    Rgba out;
    out.w = 4;
    int px = 1, py = 1;
    EXPECT_FALSE(lib.render(0x3000, {}, out, px, py));
    EXPECT_EQ(std::tie(out.w, px, py), std::make_tuple(4, 1, 1));
    // A known frame with an empty box: an empty image, the pivot still set.
    for (sprites::Frame& f : lib.sprites.frames)
        if (f.address == 0x2000) f.right = f.left;
    // With left equal to right there is nothing to draw, but the frame is known, so this succeeds
    // with a 0 x 0 image, unlike the unknown frame above.
    ASSERT_TRUE(lib.render(0x2000, {}, out, px, py));
    EXPECT_EQ(std::tie(out.w, out.h, px, py), std::make_tuple(0, 0, 8, 16));
    EXPECT_TRUE(out.pixels.empty());
}

// ---- Import ----

struct RomImport : GameLib {
    // Every test starts with the sample world loaded and this project empty.
    Project project;

    void SetUp() override {
        world.add_sample();
        load();
    }
    // Returns the index of the new animation in project.animations.
    int import(std::string const& key, RomImportOptions const& o = {}) {
        return import_rom_entry(project, lib, entry(key), o);
    }
    // Like entry(): an id without an image fails the test and yields an empty image in place of a
    // null pointer.
    Image const& image_of(Cel const& c) {
        Image const* im = project.image(c.image);
        EXPECT_NE(im, nullptr);
        static Image const none;
        return im ? *im : none;
    }
};

// Runs one import per row into an empty project and checks the animation's tracks, directions,
// loop, names and cel lengths.
TEST_F(RomImport, EntriesBecomeAnimations) {
    auto with = [](auto change) {
        RomImportOptions o;
        change(o);
        return o;
    };
    RomImportOptions all;
    RomImportOptions no_helmet = with([](RomImportOptions& o) { o.helmet = false; });
    RomImportOptions dir4 = with([](RomImportOptions& o) { o.direction = 4; });
    // One past the last direction: the whole set is imported, while the name and source still
    // carry the number.
    RomImportOptions dir16 = with([](RomImportOptions& o) { o.direction = 16; });
    RomImportOptions step3 = with([](RomImportOptions& o) { o.ticks_per_step = 3; });
    // A step of 0 ticks is raised to 1, because a cel lasts at least one tick.
    RomImportOptions step0 = with([](RomImportOptions& o) { o.ticks_per_step = 0; });
    struct Case {
        char const* key;
        RomImportOptions options;
        std::vector<std::string> tracks;
        int dirs;
        Loop loop;
        int loop_start;
        std::string name;
        std::string source;
        std::string category;
        int probe;  // direction whose cels are counted
        size_t cels;
        int ticks;
    };
    std::vector<std::string> skater_helmet{"skater", "helmet"}, skater{"skater"}, sprite{"sprite"};
    // loop_start counts ticks, not frames: "anim 4448" loops to frame 6, so 8 ticks a step give
    // 48, 3 give 18 and 1 gives 6. A rate from the game beats the option, so "type 31" keeps 4
    // ticks although 3 were asked for.
    Case const cases[] = {
        {"set 43C8", all, skater_helmet, 16, Loop::once, 0, "skater jumping 43C8", "rom set 43C8",
         "Skater", 4, 5, 8},
        {"set 43C8", dir4, skater_helmet, 1, Loop::once, 0, "skater jumping 43C8 dir 4",
         "rom set 43C8 dir 4", "Skater", 0, 5, 8},
        {"set 43C8", dir16, skater_helmet, 16, Loop::once, 0, "skater jumping 43C8 dir 16",
         "rom set 43C8 dir 16", "Skater", 15, 3, 8},
        {"anim 4448", all, skater_helmet, 1, Loop::loop, 48, "skater landing / falling 4448",
         "rom anim 4448", "Skater", 0, 8, 8},
        {"anim 4448", dir4, skater_helmet, 1, Loop::loop, 48, "skater landing / falling 4448",
         "rom anim 4448 dir 4", "Skater", 0, 8, 8},
        {"anim 4448", step3, skater_helmet, 1, Loop::loop, 18, "skater landing / falling 4448",
         "rom anim 4448", "Skater", 0, 8, 3},
        {"anim 4448", step0, skater_helmet, 1, Loop::loop, 6, "skater landing / falling 4448",
         "rom anim 4448", "Skater", 0, 8, 1},
        {"table 4000", all, skater_helmet, 16, Loop::loop, 0, "skater riding 4000",
         "rom table 4000", "Skater", 0, 1, 8},
        {"table 4000", no_helmet, skater, 16, Loop::loop, 0, "skater riding 4000",
         "rom table 4000", "Skater", 7, 1, 8},
        {"anim 528C", all, sprite, 1, Loop::loop, 0, "car 528C", "rom anim 528C", "Vehicle", 0,
         4, 3},
        {"type 31", step3, sprite, 16, Loop::loop, 0, "type 31 dancer 53B4", "rom type 31",
         "Person", 9, 2, 4},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " -> " + c.source);
        // An empty project keeps the expected index at 0 and the name without a number added to
        // tell it from an earlier import.
        project = Project{};
        int i = import(c.key, c.options);
        ASSERT_EQ(i, 0);
        Animation const& a = project.animations[0];
        std::vector<std::string> tracks;
        for (Track const& t : a.tracks) {
            tracks.push_back(t.name);
            EXPECT_FALSE(t.hidden || t.locked);
        }
        EXPECT_EQ(tracks, c.tracks);
        ASSERT_EQ(int(a.cels.size()), c.dirs);
        EXPECT_EQ(a.loop, c.loop);
        EXPECT_EQ(a.loop_start, c.loop_start);
        EXPECT_EQ(a.name, c.name);
        EXPECT_EQ(a.source, c.source);
        EXPECT_EQ(a.category, c.category);
        EXPECT_EQ(a.speed, 1.0f);
        // Each track has the same number of cels, so body and helmet stay in step.
        for (auto const& list : a.cels[c.probe]) {
            ASSERT_EQ(list.size(), c.cels);
            for (Cel const& cel : list) {
                EXPECT_EQ(cel.ticks, c.ticks);
                EXPECT_EQ(std::tie(cel.x, cel.y, cel.flip_h, cel.flip_v),
                          std::make_tuple(0, 0, false, false));
            }
        }
    }
}

TEST_F(RomImport, CelsShowTheEntrysFramesThroughSharedImages) {
    import("set 43C8");
    // This reference and `body` point into the project's lists, which may move when the next
    // import adds to them; use them only before it.
    Animation const& a = project.animations[0];
    Image const& body = image_of(a.cels[4][0][1]);
    EXPECT_EQ(body.kind, 1);
    EXPECT_EQ(body.rom, testsupport::SAMPLE_JUMP_FRAME);
    EXPECT_EQ(image_of(a.cels[4][1][1]).rom, testsupport::SAMPLE_JUMP_HELMET);
    for (int d = 0; d < 16; ++d)
        for (size_t k = 0; k < a.cels[d][0].size(); ++k)
            EXPECT_EQ(image_of(a.cels[d][0][k]).rom, entry("set 43C8").frames[d][k]);
    // The name starts with the frame number in four hex digits, followed by the library's name for
    // the frame.
    EXPECT_EQ(body.name, "0761 " + lib.frame_name(testsupport::SAMPLE_JUMP_FRAME));
    EXPECT_EQ(body.group, "ROM skater");
    EXPECT_EQ(std::tie(body.pivot_x, body.pivot_y), std::make_tuple(8, 16));
    EXPECT_FALSE(body.has_rect);
    EXPECT_TRUE(body.png.empty());

    // Again: a new name, no new image. In another palette: new images named by it.
    size_t images = project.images.size();
    import("table 4000");
    size_t after_table = project.images.size();
    EXPECT_GT(after_table, images);
    // The third animation, at index 2: the entry is imported again under a new name, while its
    // images are found and reused.
    EXPECT_EQ(import("table 4000"), 2);
    EXPECT_EQ(project.animations[2].name, "skater riding 4000 2");
    EXPECT_EQ(project.images.size(), after_table);
    RomImportOptions screen2;
    // Without this the frame's default palette would be used and the chosen one ignored.
    screen2.game_palette = false;
    screen2.palette = {1, 2};
    import("table 4000", screen2);
    // 16 body and 16 helmet frames, each a new image because the palette is part of what
    // identifies an image.
    EXPECT_EQ(project.images.size(), after_table + 32);
    Image const& other = image_of(project.animations[3].cels[0][0][0]);
    EXPECT_EQ(other.palette, (RomPalette{1, 2}));
    EXPECT_EQ(other.name, "2000 skater riding, dir 0 (screen 2)");

    std::set<std::tuple<int, int, int>> seen;
    for (Image const& im : project.images)
        if (im.kind == 1) {
            EXPECT_TRUE(seen.insert({im.rom, im.palette.kind, im.palette.index}).second) << im.name;
        }
}

TEST_F(RomImport, NextAnimationOnlyWhenImportedBeforeWithAllDirections) {
    // 0x5A24 continues with the landing list when it ends.
    world.words(0x4022, {0x5A24});
    world.words(0x5A24, {world.frame(), jump(0x4448)});
    // SetUp() has already loaded the world, so the new words count only after another load.
    load();
    ASSERT_EQ(entry("anim 5A24").next, 0x4448);

    EXPECT_EQ(project.animations[import("anim 5A24")].next, "");
    RomImportOptions dir0;
    // Imports a single direction by number. Although this entry has just one, its source then
    // reads "dir 0", and the link is not made to it.
    dir0.direction = 0;
    import("anim 4448", dir0);
    EXPECT_EQ(project.animations[import("anim 5A24")].next, "");
    import("anim 4448");
    import("anim 4448");
    Animation const& a = project.animations[import("anim 5A24")];
    // The import of direction 0 took the plain name, so the two full imports are numbered 2 and 3.
    EXPECT_EQ(a.next, "skater landing / falling 4448 3");  // the last one imported
    EXPECT_EQ(a.loop, Loop::once);
}

// An unloaded library knows no frames, so an image gets its number as name, a general group and a
// pivot of 0,0.
TEST(RomImportWithoutLibrary, ImagesNamedByNumberOnly) {
    RomLib lib;
    Project project;
    int id = rom_image(project, lib, 0x0761, {});
    // Asking again for the same frame and palette gives the existing image.
    EXPECT_EQ(rom_image(project, lib, 0x0761, {}), id);
    Image const* im = project.image(id);
    ASSERT_NE(im, nullptr);
    EXPECT_EQ(im->name, "0761");
    EXPECT_EQ(im->group, "ROM frames");
    EXPECT_EQ(std::tie(im->pivot_x, im->pivot_y), std::make_tuple(0, 0));
    Image const* p2 = project.image(rom_image(project, lib, 0x0761, {2, 0}));
    ASSERT_NE(p2, nullptr);
    EXPECT_EQ(p2->name, "0761 (player 2)");

    RomEntry e;
    e.key = "anim 4000";
    e.name = "walk";
    e.address = 0x4000;
    e.category = 4;
    e.frames = {{0x0761, 0x0762}};
    e.addresses = {{0x4000, 0x4002}};
    int i = import_rom_entry(project, lib, e, {});
    EXPECT_EQ(project.animations[i].category, "Vehicle");
    EXPECT_EQ(project.animations[i].cels[0][0][0].image, id);
    // 0x0761 in two palettes and 0x0762; the import reused the first image for its first cel.
    EXPECT_EQ(project.images.size(), 3u);
    // -1 stands for all directions and adds no direction to the text.
    EXPECT_EQ(rom_source(e, -1), "rom anim 4000");
}

TEST_F(RomImport, AppImportIsOneUndoStepAndSelects) {
    App app;
    app.lib.entries = lib.entries;  // the catalogue; no frames needed for the step itself
    // A list with nothing to import returns -1 and must leave no undo step behind.
    EXPECT_EQ(app.import_rom({nullptr}, app.rom_import), -1);
    EXPECT_TRUE(app.undo.empty());
    app.project.animations.push_back(make_animation("mine", ""));
    // Null entries between real ones are skipped. The result is the index of the first new
    // animation, here 1 after "mine".
    int first = app.import_rom({lib.find("table 4000"), nullptr, lib.find("anim 4448")},
                               app.rom_import);
    EXPECT_EQ(first, 1);
    EXPECT_EQ(app.project.animations.size(), 3u);
    EXPECT_EQ(app.sel_anim, 1);
    ASSERT_EQ(app.undo.size(), 1u);
    EXPECT_EQ(app.undo.back().label, "Import from the game");
    EXPECT_TRUE(app.modified);
    app.undo_redo(false);
    // One undo takes back both animations and the images they brought along.
    EXPECT_EQ(app.project.animations.size(), 1u);
    EXPECT_TRUE(app.project.images.empty());
}

}  // namespace

namespace {

// Started with a project and no usable ROM set, the status says once, with what was opened,
// that the game's frames are unavailable, and why; with the ROMs loaded it says nothing of them.
TEST_F(RomImport, StartWithAProjectSaysOnceThatTheGameFramesAreUnavailable) {
    Project p;
    p.animations = {make_animation("walk", "")};
    // This path hides the fixture's member of the same name for the rest of the test.
    std::string err, project = dir.file("p.kyxanim");
    ASSERT_TRUE(save_project_file(project, p, err)) << err;
    std::string const opened = "Opened p.kyxanim: 1 animations, 0 images";
    // `status` is compared as a beginning only, since the second text stops before the name of the
    // ROM file.
    struct Case {
        std::string roms, status;
        bool error;
    } const cases[] = {
        {dir.file("nowhere"), opened + "; the game's frames are unavailable: the ROM folder " + dir.file("nowhere") +
                                  " does not exist",
         true},
        {dir.file("empty"), opened + "; the game's frames are unavailable: no usable ROM set (missing ROM file: ", true},
        {dir.path(), opened, false},
    };
    std::filesystem::create_directory(dir.file("empty"));
    for (Case const& c : cases) {
        SCOPED_TRACE(c.roms);
        App app;
        app.test_run = true;
        Options o;
        o.open = project;
        o.roms = c.roms;
        // The ROMs are tried before start() opens the project, so that the reason for a failure
        // can be joined to the "Opened" message.
        app.load_roms(app.start_rom_folder(o.roms), true);  // as the program starts
        app.start(o);
        EXPECT_EQ(app.status.substr(0, c.status.size()), c.status);
        EXPECT_EQ(app.status_error, c.error);
        // Once: a project opened later says only what it opened.
        ASSERT_TRUE(app.open_project(project));
        // Compared in full here: the note about the game's frames must not come back.
        EXPECT_EQ(app.status, opened);
    }
}

// The key given in the options goes through the same import as in the window, so it is selected
// and can be undone in one step. The library has to be loaded before start() looks the key up.
TEST_F(RomImport, StartImportsTheEntryNamedOnTheCommandLine) {
    App app;
    app.test_run = true;
    std::string err;
    ASSERT_TRUE(app.lib.load(dir.path(), err)) << err;
    Options o;
    o.import_rom = "set 43C8";
    app.start(o);
    ASSERT_EQ(app.project.animations.size(), 1u);
    EXPECT_EQ(app.project.animations[0].source, "rom set 43C8");
    EXPECT_EQ(app.sel_anim, 0);
    ASSERT_EQ(app.undo.size(), 1u);
    EXPECT_EQ(app.undo.back().label, "Import from the game");
}

}  // namespace
