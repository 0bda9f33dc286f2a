// Palette capture on a machine whose stand-in power-on routine shows levels on a schedule, the
// random player against an outside model, and the palette cache's faults.
#include "editor_fixture.h"

#include "runtime/logic.h"
#include "runtime/nativemachine.h"
#include "runtime/sound.h"
#include "runtime/t11rt.h"

#include <functional>

namespace {

using namespace testsupport;

// The level the stand-in shows in each frame (frames counted from 0).
std::function<int(u64)> g_schedule;

// Power-on stand-in: each pass writes the scheduled level and a palette naming it, then idles.
void scheduled_main() {
    for (;;) {
        u64 frame = t11rt::B->frame_number;
        int level = g_schedule(frame);
        t11rt::RAM[0x0F59] = static_cast<u8>(level);
        t11rt::B->palette_ram[128] = static_cast<u16>(0x1000 + level);
        logic::tick(0x8000, 200);
    }
}

void idle_sound() {
    for (;;) {
        s65rt::S.cycles += 3;
        sound::step(0x4000);
    }
}

struct EdCapture : ::testing::Test {
    RomSet rom = make_rom_set(Fill::zero);
    void SetUp() override {
        rom.sound_rom[0xFFFC] = 0x00;
        rom.sound_rom[0xFFFD] = 0x40;
        logic::set_stand_in(logic::Routine{"F", 0x8000, "scheduled_main", nullptr, scheduled_main,
                                           logic::REGISTER, 0});
        sound::set_stand_in(sound::Routine{0x4000, "idle", idle_sound, 2});
    }
    void TearDown() override {
        logic::clear_stand_ins();
        sound::clear_stand_ins();
    }
    void run(PaletteCapture& c) {
        c.start(rom);
        while (!c.done) c.step();
    }
};

TEST_F(EdCapture, LevelsShownNinetyFramesAreRecorded) {
    // Level 5 is left after 60 frames and shown again later for long enough.
    g_schedule = [](u64 f) {
        if (f < 100) return 0;
        if (f < 160) return 5;
        if (f < 300) return 6;
        if (f < 400) return 0;
        if (f < 500) return 7;
        if (f < 520) return 3;  // a park, left before 90 frames: not recorded
        return 5;
    };
    PaletteCapture c;
    run(c);
    EXPECT_TRUE(c.complete());
    EXPECT_FALSE(c.machine);
    EXPECT_EQ(c.palettes.count(3), 0u);
    for (int level : {0, 5, 6, 7}) {
        ASSERT_EQ(c.palettes.count(level), 1u);
        EXPECT_EQ(c.palettes[level].palette[128], 0x1000 + level);
    }
    // Level 5 counts from frame 520; recorded at the 90th frame after the change.
    EXPECT_EQ(c.frames, 520 + 90);  // the frame number turns in the vertical blank, one frame early
}

// The level byte's first value is its power-on value, shown while the first screens load
// colours of their own: the town's number standing there for 300 frames is not recorded; the
// town is, once the game shows it after other levels.
TEST_F(EdCapture, ThePowerOnLevelIsNotRecorded) {
    g_schedule = [](u64 f) { return f < 300 ? 0 : f < 400 ? 5 : f < 500 ? 6 : f < 600 ? 7 : 0; };
    PaletteCapture c;
    run(c);
    EXPECT_TRUE(c.complete());
    EXPECT_EQ(c.frames, 600 + 90);
}

TEST_F(EdCapture, StopsAtTheFrameLimitAndTheTestExitsWithTwo) {
    g_schedule = [](u64 f) { return f < 100 ? 0 : f < 200 ? 7 : f < 300 ? 0 : 5; };  // never screen 6
    TempDir dir;
    std::string err;
    ASSERT_TRUE(write_rom_folder(dir.path(), rom, err)) << err;
    std::FILE* out = std::tmpfile();
    EXPECT_EQ(run_capture_test(dir.path() + "/", out, stderr), 2);
    std::rewind(out);
    char text[512] = {};
    size_t n = std::fread(text, 1, sizeof text - 1, out);
    std::fclose(out);
    std::string s(text, n);
    EXPECT_EQ(s.rfind("9000 frames in ", 0), 0u) << s;
    EXPECT_NE(s.find("level 0: palette[128..131] 1000 0000 0000 0000\n"
                     "level 5: palette[128..131] 1005 0000 0000 0000\n"
                     "level 7: palette[128..131] 1007 0000 0000 0000\n"),
              std::string::npos)
        << s;

    std::FILE* errs = std::tmpfile();
    EXPECT_EQ(run_capture_test(dir.path() + "/nothing/", stdout, errs), 1);
    std::fclose(errs);
}

TEST(EdInputScript, RandomPlayerMatchesItsModel) {
    InputScript s;
    s.seed = 3;
    s.aim = NAN;
    Inputs in;
    std::string png, trace;
    std::vector<int> coin_frames;
    for (int f = 0; f < 8000; ++f) {
        s.apply(f, in, png);
        if (in.coin1) coin_frames.push_back(f);
        if (f < 300)
            trace += std::to_string(in.rotary_steps) + " " + std::to_string(in.button1) + " " +
                     std::to_string(in.button2) + "\n";
    }
    std::vector<int> expected;
    for (int base : {100, 2500, 4900, 7300})
        for (int k = 0; k < 6; ++k) expected.push_back(base + k);
    EXPECT_EQ(coin_frames, expected);

    std::string model;
    ASSERT_EQ(run_python("editor/random_player.py", {"300"}, &model), 0);
    EXPECT_EQ(trace, model);
}

TEST(EdInputScript, ItemsAndAim) {
    InputScript s;
    s.items = {{0, "coin2", "1"}, {0, "rotate", "-3"}, {2, "b1", "x"}, {2, "aim", "90"}};
    Inputs in;
    std::string png;
    s.apply(0, in, png);
    EXPECT_EQ(in.coin2, 1);
    EXPECT_EQ(in.rotary_steps, 253);
    in.button1 = 1;
    // An aim of 90 degrees is step 36: 6 steps a frame, then held.
    for (int f = 2; f < 12; ++f) s.apply(f, in, png);
    EXPECT_EQ(in.button1, 0);  // "x" reads 0
    EXPECT_EQ(s.position, 36);
    EXPECT_EQ(in.rotary_steps, 36);
    EXPECT_EQ(s.center, 2);  // passed the centre marks at 1 and 2
}

TEST(EdPaletteCache, FaultsAreRejectedAsAWhole) {
    auto record = [](s32 level, u16 first) {
        std::vector<u8> r(516, 0);
        for (int i = 0; i < 4; ++i) r[i] = static_cast<u8>(static_cast<u32>(level) >> (8 * i));
        r[4 + 2 * 128] = static_cast<u8>(first);
        r[5 + 2 * 128] = static_cast<u8>(first >> 8);
        return r;
    };
    auto file = [&](char const* magic, s32 count, std::vector<std::vector<u8>> const& recs) {
        std::vector<u8> f(magic, magic + 8);
        for (int i = 0; i < 4; ++i) f.push_back(static_cast<u8>(static_cast<u32>(count) >> (8 * i)));
        for (auto const& r : recs) f.insert(f.end(), r.begin(), r.end());
        return f;
    };
    std::vector<std::vector<u8>> four{record(0, 1), record(5, 2), record(6, 3), record(7, 4)};
    std::vector<u8> cut = file("kyxPAL02", 4, four);
    cut.resize(cut.size() - 10);
    struct Case {
        char const* what;
        std::vector<u8> bytes;
        bool ok;
    } const cases[] = {
        {"four records", file("kyxPAL02", 4, four), true},
        {"count 0", file("kyxPAL02", 0, {}), false},
        {"count 17", file("kyxPAL02", 17, std::vector<std::vector<u8>>(17, record(0, 1))), false},
        {"magic", file("kyxPAL03", 4, four), false},
        {"cut record", cut, false},
        {"level 8", file("kyxPAL02", 2, {record(0, 1), record(8, 1)}), false},
        {"level -1", file("kyxPAL02", 1, {record(-1, 1)}), false},
        {"two level 5", file("kyxPAL02", 2, {record(5, 1), record(5, 9)}), true},
    };
    TempDir dir;
    for (Case const& c : cases) {
        ASSERT_TRUE(write_bytes(dir.file("p.bin"), c.bytes));
        std::map<int, CapturedInfo> got;
        got[3] = {};
        EXPECT_EQ(PaletteCapture::read_cache(dir.file("p.bin"), got), c.ok) << c.what;
        if (!c.ok) {
            EXPECT_EQ(got.count(3), 1u) << c.what;  // untouched on failure
        }
    }
    std::map<int, CapturedInfo> got;
    ASSERT_TRUE(PaletteCapture::read_cache(dir.file("p.bin"), got));
    EXPECT_EQ(got.size(), 1u);
    EXPECT_EQ(got[5].palette[128], 9);  // the later record wins
    EXPECT_FALSE(PaletteCapture::read_cache(dir.file("none.bin"), got));

    // save then read gives the same records and the same set.
    PaletteCapture c;
    c.palettes[0].palette[128] = 0xABCD;
    c.palettes[7].level = 7;
    c.palettes[7].palette[0] = 0x0001;  // one word lit: an all-zero palette reads as not captured
    c.identity = {0x11111111, 0x22222222, 0x33333333, 0x44444444, 0x55555555, 0x66666666};
    std::string save_err;
    ASSERT_TRUE(c.save(dir.file("q.bin"), save_err)) << save_err;
    std::map<int, CapturedInfo> back;
    std::optional<RomIdentity> from;
    ASSERT_TRUE(PaletteCapture::read_cache(dir.file("q.bin"), back, &from));
    EXPECT_EQ(back.size(), 2u);
    EXPECT_EQ(back[0].palette[128], 0xABCD);
    EXPECT_EQ(back[7].palette[0], 0x0001);
    EXPECT_EQ(from, c.identity);
    std::vector<u8> const saved = read_bytes(dir.file("q.bin"));
    ASSERT_EQ(saved.size(), 12u + 2 * 516 + 24);
    EXPECT_EQ(std::vector<u8>(saved.end() - 24, saved.end() - 20), (std::vector<u8>{0x11, 0x11, 0x11, 0x11}));
    EXPECT_EQ(std::vector<u8>(saved.end() - 4, saved.end()), (std::vector<u8>{0x66, 0x66, 0x66, 0x66}));
}

struct EdCacheStart : edtest::EdWorld {
    // The town and the attract screens captured from the set `identity`, each in a colour of its
    // own (0x100 + level).
    static void four_levels(PaletteCapture& c, RomIdentity const& identity) {
        for (int level : {0, 5, 6, 7}) {
            c.palettes[level].level = level;
            c.palettes[level].palette.fill(static_cast<u16>(0x100 + level));
        }
        c.identity = identity;
    }
};

// The editor's own capture: recorded, written to the cache and applied to the working levels.
TEST_F(EdCacheStart, ACaptureIsSavedAndApplied) {
    TempDir data;
    edtest::DataHome home(data.path());
    ed.rom.sound_rom[0xFFFC] = 0x00;
    ed.rom.sound_rom[0xFFFD] = 0x40;
    logic::set_stand_in(logic::Routine{"F", 0x8000, "scheduled_main", nullptr, scheduled_main, logic::REGISTER, 0});
    sound::set_stand_in(sound::Routine{0x4000, "idle", idle_sound, 2});
    g_schedule = [](u64 f) { return static_cast<int>(f / 100 % 8); };  // every level 100 frames
    EXPECT_FALSE(ed.load_palette_cache());  // no cache yet: a capture starts
    EXPECT_TRUE(ed.capturing);
    while (!ed.capture.done) ed.capture.step();
    ed.finish_capture();
    logic::clear_stand_ins();
    sound::clear_stand_ins();
    EXPECT_FALSE(ed.capturing);
    EXPECT_EQ(ed.status, "Captured colours for 8 level(s)");
    for (LevelMap const& m : ed.levels.maps) EXPECT_EQ(m.palette[128], 0x1000 + m.level) << m.name;
    std::map<int, CapturedInfo> back;
    ASSERT_TRUE(PaletteCapture::read_cache(pref_file("kyx_palettes.bin"), back));
    EXPECT_EQ(back.size(), 8u);
}

TEST_F(EdCacheStart, AValidCacheColoursTheParksLikeTheTown) {
    TempDir data;
    edtest::DataHome home(data.path());
    PaletteCapture c;
    four_levels(c, edtest::zlib_identity(ed.rom));
    std::string save_err;
    ASSERT_TRUE(c.save(pref_file("kyx_palettes.bin"), save_err)) << save_err;
    EXPECT_TRUE(ed.load_palette_cache());
    EXPECT_FALSE(ed.capturing);
    for (LevelMap const& m : ed.levels.maps) {
        u16 want = m.level == 0 || (m.level >= 1 && m.level <= 4) ? 0x100 : static_cast<u16>(0x100 + m.level);
        EXPECT_EQ(m.palette[130], want) << m.name;
    }
}

// A cache from an older build holds all-zero palettes where a level was recorded before its
// colours were loaded: such a level counts as not captured and takes the town's colours, and a
// cache of nothing else is no cache (a capture starts).
TEST_F(EdCacheStart, AnAllZeroPaletteInTheCacheIsNotCaptured) {
    TempDir data;
    edtest::DataHome home(data.path());
    PaletteCapture c;
    for (int level : {0, 5, 6, 7}) {
        c.palettes[level].level = level;
        c.palettes[level].palette.fill(level == 5 ? 0 : static_cast<u16>(0x100 + level));
    }
    c.identity = edtest::zlib_identity(ed.rom);
    std::string save_err;
    ASSERT_TRUE(c.save(pref_file("kyx_palettes.bin"), save_err)) << save_err;
    EXPECT_TRUE(ed.load_palette_cache());
    EXPECT_FALSE(ed.capturing);
    EXPECT_EQ(ed.capture.palettes.count(5), 0u);
    EXPECT_EQ(ed.capture.palettes.count(6), 1u);
    int attract = 0;
    for (LevelMap const& m : ed.levels.maps) {
        if (m.level != 5) continue;
        ++attract;
        EXPECT_EQ(m.palette[130], 0x100) << m.name;
    }
    EXPECT_EQ(attract, 1);

    PaletteCapture black;
    for (int level : {0, 5}) black.palettes[level].level = level;
    black.identity = c.identity;
    ASSERT_TRUE(black.save(pref_file("kyx_palettes.bin"), save_err)) << save_err;
    EXPECT_FALSE(ed.load_palette_cache());
    EXPECT_TRUE(ed.capturing);
}

// The colours of a cache are used only on the ROM set they were captured from: a cache of
// another set, or of an older build that names no set, starts a capture, which the cache then
// gets with this set's name.
TEST_F(EdCacheStart, ACacheOfAnotherSetIsCapturedAgain) {
    RomIdentity const here = edtest::zlib_identity(ed.rom);
    auto other = [&](size_t image) {
        RomIdentity id = here;
        id[image] ^= 1;
        return id;
    };
    struct Case {
        char const* what;
        RomIdentity identity;
        size_t cut;  // bytes cut off the end of the file
        bool kept;
    } const cases[] = {
        {"this set", here, 0, true},
        {"another main program", other(0), 0, false},
        {"another sound program", other(1), 0, false},
        {"other playfield graphics", other(2), 0, false},
        {"other motion-object graphics", other(3), 0, false},
        {"other characters", other(4), 0, false},
        {"another EEPROM image", other(5), 0, false},
        {"no set named", here, 24, false},
        {"the set's name cut short", here, 4, false},
    };
    for (Case const& c : cases) {
        TempDir data;
        edtest::DataHome home(data.path());
        PaletteCapture cache;
        four_levels(cache, c.identity);
        std::string err;
        ASSERT_TRUE(cache.save(pref_file("kyx_palettes.bin"), err)) << err;
        std::vector<u8> bytes = read_bytes(pref_file("kyx_palettes.bin"));
        bytes.resize(bytes.size() - c.cut);
        ASSERT_TRUE(write_bytes(pref_file("kyx_palettes.bin"), bytes));
        EXPECT_EQ(ed.load_palette_cache(), c.kept) << c.what;
        EXPECT_EQ(ed.capturing, !c.kept) << c.what;
        if (!c.kept) {
            EXPECT_EQ(ed.capture.identity, here) << c.what;  // what the capture's cache will name
        }
        ed.capturing = false;
    }
}

}  // namespace
