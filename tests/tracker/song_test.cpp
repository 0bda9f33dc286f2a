// Song model: defaults, note names, tempo arithmetic, level scaling, starter set, demo song.
#include "tracker/song.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

using namespace tracker;

// Checks the song model in memory: what a default Song, Cell and Pattern hold, how note numbers
// become names and back, how BPM becomes a tick length, and how level, key and dynamics combine
// into one output level. Expected values are mostly literals, so a change to a built-in table or
// constant shows up here. The later groups lean on the earlier ones: the demo song's cells are
// read through note_name and its tick is compared with set_bpm, while the scaling checks take
// their terms from the tables that the table test pins.
TEST(SongModel, DefaultSongHoldsItsDefaults) {
    Song s;
    EXPECT_EQ(s.title, "untitled");
    EXPECT_EQ(s.speed, 6);
    EXPECT_EQ(s.tempo, 1);
    EXPECT_EQ(s.tick_cycles, 35795.4525);
    EXPECT_EQ(s.highlight_beat, 4);
    EXPECT_EQ(s.highlight_bar, 16);
    EXPECT_EQ(s.instruments, default_instruments());
    ASSERT_EQ(s.patterns.size(), 1u);
    EXPECT_EQ(s.patterns[0].rows, 64);
    EXPECT_EQ(s.patterns[0].cells.size(), 64u * 9);
    for (Cell const& c : s.patterns[0].cells) EXPECT_TRUE(c.empty());
    EXPECT_EQ(s.order, std::vector<s32>{0});
    EXPECT_EQ(s.restart, 0);
    EXPECT_EQ(s.channel_names[0], "FM 1");
    EXPECT_EQ(s.channel_names[7], "FM 8");
    EXPECT_EQ(s.channel_names[8], "Speech");

    Song copy = s;
    EXPECT_EQ(copy, s);
    // nextafter gives the adjacent double, so the two songs differ by the smallest possible step.
    // The inequality holds only because tick_cycles is compared exactly; a tolerance would call
    // them equal.
    copy.tick_cycles = std::nextafter(s.tick_cycles, 1e9);
    EXPECT_NE(copy, s);
    Song other = s;
    other.instruments[3].origin.clear();
    EXPECT_NE(other, s);
}

TEST(SongModel, EmptyCellIsVolume255AndZeroElsewhere) {
    Cell c;
    // Copying the fields into an array in a fixed order keeps the check independent of how Cell is
    // laid out in memory. The 255 marks a cell that gives no volume.
    u8 bytes[8] = {c.note, c.instrument, c.volume, u8(c.effect[0]), u8(c.effect[1]),
                   c.effect_value[0], c.effect_value[1], c.delay};
    u8 const want[8] = {0, 0, 255, 0, 0, 0, 0, 0};
    EXPECT_EQ(std::memcmp(bytes, want, 8), 0);
    Cell d = c;
    d.delay = 1;
    EXPECT_NE(c, d);
}

TEST(SongModel, PatternResizeClampsAndKeepsLeadingRows) {
    Pattern p;
    p.at(10, 3).note = 40;
    p.at(20, 8).note = 41;
    // A pattern keeps between 1 and 256 rows of nine cells, so a request for 0 gives 1 and a
    // request for 300 gives 256.
    p.resize(0);
    EXPECT_EQ(p.rows, 1);
    EXPECT_EQ(p.cells.size(), 9u);
    p.resize(300);
    EXPECT_EQ(p.rows, 256);

    Pattern q;
    q.at(10, 3).note = 40;
    q.at(20, 8).note = 41;
    // Shrinking to 16 rows drops row 20 for good, while row 10 survives. Growing back must add
    // empty cells; if old storage showed through, note 41 would return at row 20.
    q.resize(16);
    q.resize(64);
    EXPECT_EQ(q.at(10, 3).note, 40);
    for (int r = 16; r < 64; ++r)
        for (int ch = 0; ch < 9; ++ch) EXPECT_TRUE(q.at(r, ch).empty());
}

TEST(SongModel, CarrierMasks) {
    int const want[8] = {8, 8, 8, 8, 12, 14, 14, 15};
    // Running to 15 shows that only the low three bits of con choose the mask: con 12 acts as con
    // 4 and gives 12.
    for (int con = 0; con < 16; ++con) {
        Instrument ins;
        ins.con = u8(con);
        EXPECT_EQ(ins.carriers(), want[con & 7]) << con;
    }
}

TEST(NoteNames, NamesAndParsing) {
    struct Case { u8 note; char const* name; };
    Case const cases[] = {{0, "..."},   {1, "C-0"},   {13, "C-1"},  {47, "A#3"}, {58, "A-4"},
                          {96, "B-7"},  {97, "???"},  {251, "???"}, {252, "~~~"}, {253, "^^^"},
                          {254, "==="}, {255, "???"}};
    for (Case const& c : cases) {
        EXPECT_EQ(note_name(c.note), c.name) << int(c.note);
        if (std::string(c.name) == "???") continue;
        // 99 is not among the expected numbers, so a parse that returned true without writing n
        // would fail the next check.
        u8 n = 99;
        EXPECT_TRUE(parse_note(c.name, n)) << c.name;
        EXPECT_EQ(n, c.note) << c.name;
    }
    for (int n = 1; n <= 96; ++n) {
        u8 back = 0;
        ASSERT_TRUE(parse_note(note_name(u8(n)), back));
        EXPECT_EQ(back, n);
    }
    // Names must match exactly: an octave above 7, a lower-case letter, a wrong separator or a
    // wrong length is refused. The output keeps its old value, 77, on refusal.
    for (char const* bad : {"C-8", "c-4", "H-4", "C-", "C-44", "???", "", "C 4"}) {
        u8 n = 77;
        EXPECT_FALSE(parse_note(bad, n)) << bad;
        EXPECT_EQ(n, 77) << bad;
    }
}

TEST(Tempo, SetBpmAndClamps) {
    Song s;
    // At equal speed and highlight the tick length is inversely proportional to BPM: 125 *
    // 35795.4525 and 132 * 33897.2088 are the same product, about 4474431.56.
    s.set_bpm(125);
    EXPECT_EQ(s.tick_cycles, 35795.4525);
    s.set_bpm(132);
    EXPECT_EQ(s.tick_cycles, 33897.208806818184);
    Song a, b;
    a.set_bpm(5);
    b.set_bpm(10);
    EXPECT_EQ(a.tick_cycles, b.tick_cycles);
    Song fast;
    // By that product, 2000 BPM at the default speed of 6 would leave a tick above 2200 cycles.
    // Ten times the speed divides it by ten, which falls below the floor of 500.
    fast.speed = 60;
    fast.set_bpm(2000);
    EXPECT_EQ(fast.tick_cycles, 500.0);
    Song slow;
    slow.speed = 1;
    slow.highlight_beat = 1;
    slow.set_bpm(10);
    EXPECT_EQ(slow.tick_cycles, 200000.0);
}

TEST(Tempo, PlayTempoTakesTheLastTOfTheFirstRow) {
    Song s;
    // Three T effects share row 0. Both effect columns count and the later channel wins, so
    // channel 6 with 5 beats channel 2 with 3, while the T with value 0 in channel 7 does not
    // override it.
    s.patterns[0].at(0, 2).effect[0] = 'T';
    s.patterns[0].at(0, 2).effect_value[0] = 3;
    s.patterns[0].at(0, 6).effect[1] = 'T';
    s.patterns[0].at(0, 6).effect_value[1] = 5;
    s.patterns[0].at(0, 7).effect[0] = 'T';  // value 0: ignored
    EXPECT_EQ(s.play_tempo(), 5);
    Song z;
    z.tempo = 0;
    EXPECT_EQ(z.play_tempo(), 1);
    Song bad;
    // The order names pattern 5, but the song has one pattern. With no first row to search, the
    // song's own tempo stands.
    bad.order = {5};
    bad.tempo = 2;
    EXPECT_EQ(bad.play_tempo(), 2);
}

TEST(Tempo, BeatAndBarRows) {
    struct Case { int pattern_speed, beat, bar; };
    // A beat keeps its length in ticks when a pattern has its own speed: 6 * 4 = 24 ticks are 8
    // rows at speed 3 and 1 row at speed 24. Speed 5 does not divide 24, and 0 and -2 are no
    // speeds, so those give the song's own 4 and 16.
    Case const cases[] = {{0, 4, 16}, {6, 4, 16}, {3, 8, 32}, {5, 4, 16}, {24, 1, 4}, {-2, 4, 16}};
    Song s;
    for (Case const& c : cases) {
        Pattern p;
        p.speed = c.pattern_speed;
        EXPECT_EQ(beat_rows(s, p), c.beat) << c.pattern_speed;
        EXPECT_EQ(bar_rows(s, p), c.bar) << c.pattern_speed;
    }
    Song h;
    // A highlight of 0 still gives a beat of one row.
    h.highlight_beat = 0;
    EXPECT_EQ(beat_rows(h, Pattern{}), 1);
}

TEST(Levels, DefaultTables) {
    Song s;
    u8 const* mul = level_mul(s);
    u8 const* curve = level_curve(s);
    u8 const row15[16] = {0, 2, 4, 6, 8, 10, 12, 14, 15, 17, 19, 21, 23, 25, 27, 29};
    for (int b = 0; b < 16; ++b) EXPECT_EQ(mul[0xF0 + b], row15[b]) << b;
    // The table is read as 16 * row + column and is symmetric, so either factor may select the
    // row.
    for (int a = 0; a < 16; ++a)
        for (int b = 0; b < 16; ++b) EXPECT_EQ(mul[16 * a + b], mul[16 * b + a]);
    struct Case { int index, value; };
    Case const cases[] = {{0, 1}, {13, 2}, {38, 63}, {127, 255},
                          {128, 255}, {143, 255}, {153, 237}, {255, 48}};
    for (Case const& c : cases) EXPECT_EQ(curve[c.index], c.value) << c.index;

    Song own;
    // A song's own table counts only at its full size of 256. The curve with 255 entries is passed
    // over, and the pointer comparison shows that songs without one share the same built-in table.
    own.levels.mul.assign(256, 7);
    EXPECT_EQ(level_mul(own), own.levels.mul.data());
    own.levels.curve.assign(255, 7);
    EXPECT_EQ(level_curve(own), curve);
}

TEST(Levels, ScaledLevel) {
    // With neither key scaling nor dynamics sensitivity set, the level passes through unchanged
    // for each operator, whatever the key.
    Song s;
    Operator plain;
    for (int level : {0, 40, 127})
        for (int n = 0; n < 4; ++n)
            EXPECT_EQ(scaled_level(s, level, 0x4A, plain, n, 7, 0), level);

    Operator keyed;
    keyed.ksl = 15;  // key term = mul[(curve[k] & 0xF0) | 15]
    int l = level_mul(s)[(level_curve(s)[0x4A] & 0xF0) | 15];
    // A zero term would make the sums below pass without testing anything.
    ASSERT_GT(l, 0);
    EXPECT_EQ(scaled_level(s, 127, 0x4A, keyed, 0, 0, 0), 127);
    EXPECT_EQ(scaled_level(s, 20, 0x4A, keyed, 0, 0, 0), 20 + l);
    // The sum is 128 and is held at 127. The dynamics value of -100 changes nothing because this
    // operator's vs is 0.
    EXPECT_EQ(scaled_level(s, 127 - l + 1, 0x4A, keyed, 0, 0, -100), 127);

    // Dynamics term: row (|d| * 2) & 0xF0, doubled where bit (3 - n) of the carrier mask is set.
    Operator sens;
    sens.vs = 15;
    // By symmetry this entry is row 15, column 5, so m = 10. From level 30, a dynamics value of 40
    // gives 50 where doubled and 40 where not; -40 gives 10 and 20.
    int m = level_mul(s)[0x50 | 15];  // |40| * 2 = 80 -> row 0x50
    struct Case { int n, connection; bool doubled; };
    Case const cases[] = {{0, 0, true}, {1, 0, false}, {3, 3, false}, {1, 4, true}, {2, 4, false},
                          {2, 5, true}, {3, 6, false}, {3, 7, true}};
    for (Case const& c : cases) {
        int want = 30 + (c.doubled ? 2 * m : m);
        EXPECT_EQ(scaled_level(s, 30, 0, sens, c.n, c.connection, 40), want)
            << c.n << " " << c.connection;
        EXPECT_EQ(scaled_level(s, 30, 0, sens, c.n, c.connection, -40),
                  std::max(0, 30 - (c.doubled ? 2 * m : m)));
    }
    // -128 and values past either end use row 0xF0.
    int top = level_mul(s)[0xF0 | 15];
    // Doubling -128 gives 256, whose bits 4 to 7 are all zero, so without the cap the loudest
    // extreme would select row 0. Capped, the term is 29, and 60 becomes 31.
    EXPECT_EQ(scaled_level(s, 60, 0, sens, 1, 0, -128), 60 - top);
    EXPECT_EQ(scaled_level(s, 10, 0, sens, 1, 0, 400), 10 + top);
    // The doubled term would take level 0 to -58, so the result stops at 0.
    EXPECT_EQ(scaled_level(s, 0, 0, sens, 0, 7, -127), 0);

    // The second curve applies to operators 1-3 only.
    Operator curved = keyed;
    curved.curve = 1;
    int l2 = level_mul(s)[(level_curve(s)[0x80 | 0x4A] & 0xF0) | 15];
    EXPECT_EQ(scaled_level(s, 0, 0x4A, curved, 0, 0, 0), l);
    EXPECT_EQ(scaled_level(s, 0, 0x4A, curved, 2, 0, 0), l2);
}

TEST(StarterSet, TableValues) {
    // The order of the list matters as well as its contents, because cells name instruments by
    // position, counted from 1: instrument 1 of the demo song is list[0] and instrument 4 is
    // list[3], the bell.
    std::vector<Instrument> list = default_instruments();
    ASSERT_EQ(list.size(), 10u);
    char const* const names[10] = {"Electric bass", "Square lead", "Brass", "Bell", "Organ",
                                   "Strings", "Pluck", "Kick drum", "Snare (noise)", "Hi-hat"};
    int const con[10] = {3, 4, 2, 4, 7, 2, 0, 0, 4, 7};
    int const fb[10] = {6, 5, 5, 0, 0, 3, 6, 7, 7, 7};
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(list[i].name, names[i]);
        EXPECT_EQ(list[i].con, con[i]);
        EXPECT_EQ(list[i].fb, fb[i]);
        EXPECT_EQ(list[i].origin, "trackerkyx starter set");
        EXPECT_EQ(list[i].volume, 0x7F);
        EXPECT_EQ(list[i].pan, 3);
        EXPECT_FALSE(list[i].volenv.on);
    }
    // Spot checks across the operator table: bass M1, bell M2, kick C2, snare M2, hi-hat C2.
    Operator const& bass = list[0].ops[0];
    // The list order here is the same as the order in which the text format writes an operator's
    // items.
    EXPECT_EQ((std::vector<int>{bass.dt1, bass.mul, bass.tl, bass.ks, bass.ar, bass.d1r, bass.dt2,
                                bass.d2r, bass.d1l, bass.rr}),
              (std::vector<int>{0, 1, 32, 1, 31, 12, 0, 4, 3, 6}));
    Operator const& bell = list[3].ops[1];
    EXPECT_EQ((std::vector<int>{bell.dt1, bell.mul, bell.tl, bell.ks, bell.d1r, bell.d2r, bell.rr}),
              (std::vector<int>{3, 3, 34, 2, 9, 4, 5}));
    EXPECT_EQ(list[7].ops[3].rr, 9);
    EXPECT_EQ(list[7].ops[3].d1r, 16);
    EXPECT_EQ(list[8].ops[1].d2r, 12);
    EXPECT_EQ(list[8].ops[0].mul, 15);
    EXPECT_EQ(list[9].ops[3].tl, 8);
    EXPECT_EQ(list[9].ops[3].d2r, 26);
    EXPECT_EQ(list[2].ops[3].ar, 17);
    EXPECT_EQ(list[5].ops[1].dt1, 7);
}

TEST(DemoSong, Layout) {
    Song s = demo_song();
    EXPECT_EQ(s.title, "Concrete Wave (demo)");
    EXPECT_EQ(s.author, "trackerkyx");
    EXPECT_EQ(s.channel_names[3], "Hi-hat");
    EXPECT_EQ(s.channel_names[8], "Speech");
    EXPECT_EQ(s.order, (std::vector<s32>{0, 1, 2, 1, 2, 3}));
    // Restarting at position 1 leaves out pattern 0 when the song repeats.
    EXPECT_EQ(s.restart, 1);
    Song bpm;
    bpm.set_bpm(132);
    EXPECT_EQ(s.tick_cycles, bpm.tick_cycles);
    ASSERT_EQ(s.patterns.size(), 4u);
    for (int k = 0; k < 3; ++k) EXPECT_EQ(s.patterns[k].rows, 64);
    EXPECT_EQ(s.patterns[3].rows, 32);

    // Bass of bar 0: alternately with volumes 7F and 68.
    Pattern const& p0 = s.patterns[0];
    for (int j = 0; j < 8; ++j) {
        Cell const& c = p0.at(2 * j, 0);
        EXPECT_EQ(note_name(c.note), j % 2 ? "A-2" : "A-1");
        EXPECT_EQ(c.volume, j % 2 ? 0x68 : 0x7F);
        EXPECT_EQ(c.instrument, 1);
    }
    EXPECT_EQ(note_name(p0.at(48, 5).note), "G-4");
    EXPECT_EQ(p0.at(48, 5).volume, 0x64);
    EXPECT_EQ(p0.at(0, 5).effect_value[0], 0x37);
    EXPECT_EQ(p0.at(30, 1).volume, 0x60);  // kick at 16b + 14 in odd bars
    EXPECT_TRUE(p0.at(14, 1).empty());
    EXPECT_TRUE(p0.at(0, 4).empty());

    // The echo of E-5 at row 0 of pattern 1 is E-6 at row 3 in channel 7.
    Pattern const& p1 = s.patterns[1];
    // The echo comes 3 rows late and 12 notes higher, in channel 7 at volume 48. Row 56 is echoed
    // at row 59 below, and row 19 of pattern 2 follows the same spacing.
    EXPECT_EQ(note_name(p1.at(3, 7).note), "E-6");
    EXPECT_EQ(p1.at(3, 7).instrument, 4);
    EXPECT_EQ(p1.at(3, 7).volume, 0x48);
    EXPECT_EQ(p1.at(59, 7).note, p1.at(56, 4).note + 12);
    EXPECT_EQ(p1.at(63, 4).note, NOTE_OFF);
    EXPECT_EQ(p1.at(63, 4).volume, 255);
    EXPECT_EQ(p1.at(40, 4).effect[0], 'G');
    EXPECT_EQ(s.patterns[2].at(60, 3).effect[0], 'Q');
    EXPECT_EQ(p1.at(60, 3).effect[0], 0);
    EXPECT_EQ(note_name(s.patterns[2].at(19, 7).note), "A-6");

    Pattern const& p3 = s.patterns[3];
    EXPECT_EQ(note_name(p3.at(14, 0).note), "D-2");
    EXPECT_EQ(p3.at(16, 0).effect[0], 'E');
    EXPECT_EQ(p3.at(16, 4).effect[1], 'D');
    EXPECT_EQ(p3.at(16, 4).effect_value[1], 1);
    // Row 31 is the last of this 32-row pattern, so these two end the notes still held in channels
    // 0 and 4.
    EXPECT_EQ(p3.at(31, 0).note, NOTE_CUT);
    EXPECT_EQ(p3.at(31, 4).note, NOTE_OFF);
}
