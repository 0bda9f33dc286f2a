// Respace: grids, the delay column, held patterns, refusals and unchanged playback.
#include "tracker/player.h"
#include "tracker/song.h"

#include <gtest/gtest.h>

#include <tuple>

using namespace tracker;

namespace {

Cell note(u8 n, u8 instrument = 1) {
    Cell c;
    c.note = n;
    c.instrument = instrument;
    return c;
}

// A song of one 64-row pattern at speed 6, beat 4, with notes on the given rows of channel 0.
Song song_with_rows(std::initializer_list<int> rows) {
    Song s;
    for (int r : rows) s.patterns[0].at(r, 0) = note(u8(30 + r % 40));
    return s;
}

}  // namespace

TEST(Respace, EightRowsPerBeatDoublesEveryRow) {
    Song s = song_with_rows({0, 5, 63});
    std::string msg;
    ASSERT_TRUE(respace(s, 8, msg));
    Pattern const& p = s.patterns[0];
    EXPECT_EQ(p.rows, 128);
    EXPECT_EQ(p.speed, 0);  // every pattern on the song's row length
    EXPECT_EQ(s.speed, 3);
    EXPECT_EQ(s.highlight_beat, 8);
    EXPECT_EQ(s.highlight_bar, 32);
    for (int r : {0, 5, 63}) EXPECT_EQ(p.at(2 * r, 0), note(u8(30 + r % 40))) << r;
    int filled = 0;
    for (Cell const& c : p.cells) filled += !c.empty();
    EXPECT_EQ(filled, 3);
    EXPECT_EQ(msg, "Now 8 rows per beat in 1 pattern.");
}

// The song stays as it is on its own grid, and where the grid asked for needs more rows than a
// pattern holds; the message says which. A pattern the limit stops beside one that is re-laid
// is named after what changed.
TEST(Respace, SameGridAndTooManyRowsLeaveTheSongAlone) {
    std::string const limit = "keeps its rows: the new grid would give it more than 256 rows, the most a pattern holds.";
    Song full;
    full.patterns[0].resize(256);
    full.patterns[0].at(255, 3) = note(50);
    Song two = song_with_rows({0, 7});
    two.patterns.push_back(full.patterns[0]);
    two.order = {0, 1};
    struct Case {
        Song song;
        int rpb;
        bool changes;
        std::string msg;
    } const cases[] = {
        {song_with_rows({0, 7}), 4, false, "The rows stay as they are: the notes already sit like that."},
        // 16 rows per beat asks for 1-unit rows: 384 rows.
        {song_with_rows({0, 7}), 16, false, "The rows stay as they are. 1 pattern " + limit},
        {full, 8, false, "The rows stay as they are. 1 pattern " + limit},
        {two, 8, true, "Now 4 rows per beat in 1 pattern, 8 rows per beat in 1 pattern. 1 pattern " + limit},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.msg);
        Song s = c.song;
        std::string msg;
        EXPECT_TRUE(respace(s, c.rpb, msg));
        EXPECT_EQ(s != c.song, c.changes);
        EXPECT_EQ(msg, c.msg);
    }
}

TEST(Respace, EventBetweenNewRowsGoesIntoTheDelayColumn) {
    Song s;
    s.speed = 4;  // beat 16 units; 2 rows per beat = 8-unit rows
    s.patterns[0].at(5, 2) = note(40);  // 20 units
    std::string msg;
    ASSERT_TRUE(respace(s, 2, msg));
    EXPECT_EQ(s.patterns[0].rows, 32);
    EXPECT_EQ(s.patterns[0].at(2, 2).note, 40);
    EXPECT_EQ(s.patterns[0].at(2, 2).delay, 128);
    EXPECT_EQ(s.speed, 8);
    EXPECT_EQ(msg, "Now 2 rows per beat in 1 pattern. 1 cell plays between rows (the delay "
                   "column).");
}

TEST(Respace, FinestGridTakesTheCommonDivisor) {
    Song s = song_with_rows({0, 4, 8, 60});
    std::string msg;
    ASSERT_TRUE(respace(s, 0, msg));
    EXPECT_EQ(s.patterns[0].rows, 16);  // 24-unit rows: one per beat
    EXPECT_EQ(s.speed, 24);
    EXPECT_EQ(s.highlight_beat, 1);
    EXPECT_EQ(s.patterns[0].at(15, 0), note(u8(30 + 60 % 40)));
    EXPECT_EQ(msg, "Now 1 rows per beat in 1 pattern.");
}

TEST(Respace, RowEffectsHoldTheirPatternOthersMove) {
    Song s = song_with_rows({0, 4});
    s.patterns.push_back(s.patterns[0]);
    s.patterns.push_back(s.patterns[0]);
    s.order = {0, 1, 2};
    s.patterns[1].at(4, 0).effect[1] = 'H';  // vibrato
    s.patterns[1].at(4, 0).effect_value[1] = 0x44;
    s.patterns[2].at(8, 1).instrument = 3;   // instrument and volume only
    s.patterns[2].at(8, 1).volume = 40;
    std::string msg;
    ASSERT_TRUE(respace(s, 1, msg));
    EXPECT_EQ(s.patterns[0].rows, 16);
    EXPECT_EQ(s.patterns[1].rows, 64);
    EXPECT_EQ(s.patterns[1].speed, 6);
    EXPECT_EQ(s.patterns[2].rows, 16);
    EXPECT_EQ(s.patterns[2].at(2, 1).volume, 40);
    EXPECT_EQ(s.speed, 24);
    EXPECT_EQ(msg, "Now 1 rows per beat in 2 patterns, 4 rows per beat in 1 pattern. 1 pattern "
                   "keeps its rows: effects there (slides, vibrato, arpeggio, retrigger, cut, "
                   "delay, loops, jumps) run from row to row.");

    // A sub-command of S that loops or delays holds too; S1x does not.
    for (auto [value, held] : {std::tuple{0xB2, true}, {0xE1, true}, {0x12, false}}) {
        Song t = song_with_rows({0, 4});
        t.patterns[0].at(4, 0).effect[0] = 'S';
        t.patterns[0].at(4, 0).effect_value[0] = u8(value);
        ASSERT_TRUE(respace(t, 1, msg));
        EXPECT_EQ(t.patterns[0].rows, held ? 64 : 16) << value;
    }
}

TEST(Respace, RefusalsLeaveTheSongUnchanged) {
    Song a = song_with_rows({0});
    a.patterns[0].at(9, 3).effect[1] = 'A';
    a.patterns[0].at(9, 3).effect_value[1] = 3;
    // Pattern 2 follows a speed-3 pattern once and a speed-6 pattern once.
    Song b = song_with_rows({0});
    b.patterns.resize(3);
    b.patterns[0].speed = 3;
    b.patterns[1].speed = 6;
    b.order = {0, 2, 1, 2};
    for (auto [song, want] : {std::pair{a, "The song changes its speed with the A effect, so "
                                           "how long a row lasts depends on where it plays; "
                                           "the rows stay as they are."},
                              {b, "A pattern plays with different row lengths in different "
                                  "places of the order list; the rows stay as they are."}}) {
        Song s = song;
        std::string msg;
        EXPECT_FALSE(respace(s, 8, msg));
        EXPECT_EQ(s, song);
        EXPECT_EQ(msg, want);
    }
    // An A effect with value 00 does not refuse; its pattern is held.
    Song c = song_with_rows({0, 4});
    c.patterns[0].at(9, 3).effect[0] = 'A';
    std::string msg;
    EXPECT_TRUE(respace(c, 8, msg));
    EXPECT_EQ(msg, "The rows stay as they are. 1 pattern keeps its rows: effects there (slides, "
                   "vibrato, arpeggio, retrigger, cut, delay, loops, jumps) run from row to row.");
}

TEST(Respace, PlaybackKeepsEveryRegisterWrite) {
    using Write = std::tuple<u64, u8, u8>;
    auto trace = [](Song const& song) {
        std::vector<Write> out;
        Player p;
        p.set_song(&song);
        p.tap = [&](u64 cycle, u64, u8 reg, u8 value) { out.emplace_back(cycle, reg, value); };
        p.play_song(0, 0);
        std::vector<s16> buf(2 * 4096);
        for (u64 frames = u64(20 * p.sample_rate()); frames;) {
            size_t n = size_t(std::min<u64>(frames, 4096));
            p.render(buf.data(), n);
            frames -= n;
        }
        return out;
    };
    // The demo's notes without its row effects, and a note between the 12-unit rows.
    Song s = demo_song();
    for (Pattern& p : s.patterns)
        for (Cell& c : p.cells) {
            c.effect[0] = c.effect[1] = 0;
            c.effect_value[0] = c.effect_value[1] = 0;
        }
    s.patterns[0].at(3, 5) = note(50, 2);
    auto const want = trace(s);
    for (int rpb : {8, 2}) {
        Song r = s;
        std::string msg;
        ASSERT_TRUE(respace(r, rpb, msg)) << msg;
        EXPECT_NE(r, s) << rpb;
        EXPECT_EQ(trace(r), want) << rpb << ": " << msg;
        if (rpb == 2) {
            EXPECT_NE(msg.find("between rows"), std::string::npos) << msg;
        }
    }
}
