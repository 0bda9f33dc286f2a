// Song and instrument text files: round trips, the written layout, line-numbered errors and
// saving through a temporary file.
#include "tracker/song.h"

#include "support/files.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

using namespace tracker;

namespace {

// Exercises the text format of songs and instruments in both directions: to_text and from_text for
// whole songs, instrument_text and instrument_line for one block, and the save and load calls that
// put the same text on disk. The reader treats input in three ways, and the tests keep them apart:
// a number out of range is moved to the nearest limit, a text that ends early is kept and reported
// through ReadCuts, and a line that does not read is refused with its number. A refused read
// leaves the target object as it was. The cut tests repeat this at every byte length of a small
// file.
std::string const HEADER = "kyxSONG 1\n";

// Parses `body` after the header; returns the error text ("" on success).
std::string parse_error(std::string const& body, Song* out = nullptr) {
    Song s;
    std::string err;
    bool ok = s.from_text(HEADER + body, err);
    if (out) *out = s;
    return ok ? "" : err;
}

// A song that uses every field with values off their defaults.
Song busy_song() {
    // Starting from the demo song supplies ordinary notes and effects; the lines below push the
    // remaining fields to their limits or to values that are awkward to write, such as empty names
    // and escaped characters.
    Song s = demo_song();
    s.comment = "quote \" and backslash \\ inside";
    s.tempo = 3;
    s.game = true;
    s.highlight_beat = 3;
    s.highlight_bar = 12;
    s.lfo = {200, 100, 50, 2, 0x9F};
    s.levels.mul.resize(256);
    s.levels.curve.resize(256);
    // Both tables need exactly 256 entries to be read back. The product wraps in a byte, so entry
    // 37 is 259 - 256 = 3, and the two tables differ in content.
    for (int i = 0; i < 256; ++i) {
        s.levels.mul[i] = u8(i * 7);
        s.levels.curve[i] = u8(255 - i);
    }
    s.channel_names[2] = "";
    s.restart = -1;
    Instrument& ins = s.instruments[1];
    ins.kind = 1;
    ins.speech = 12;
    ins.pms = 5;
    ins.ams = 2;
    // Each operator item is at the top of its range, in the order in which the text writes them:
    // dt1, mul, tl, ks, ar, am, d1r, dt2, d2r, d1l, rr, ksl, vs, curve.
    ins.ops[2] = {7, 15, 127, 3, 31, 1, 31, 3, 31, 15, 15, 15, 15, 1};
    ins.ops[1].ksl = 3;
    ins.transpose = -96;
    ins.fine = -128;
    ins.release = 10000;
    ins.lfo = {true, 0xFF, 0x80, 0x7F, 3};
    ins.volenv = {true, {0, -32768, 32767, 5}, 1, 3, 4};
    ins.pitchenv = {false, {9, -9}, -1, -1, 1};
    // An envelope that is on but has no steps differs from the default one, so it has to be
    // written even though its value list is empty.
    s.instruments[4].volenv = {true, {}, -1, -1, 2};
    Instrument extra;
    extra.name = "";
    extra.origin = "";
    s.instruments.push_back(extra);
    Pattern p;
    p.resize(256);
    p.speed = 65535;
    Cell& c = p.at(255, 8);
    // The last cell of the largest pattern. Its volume is 254 because 255 stands for no volume,
    // and its second effect has a value without a letter, which must not be lost.
    c = {96, 255, 254, {'Z', 0}, {0x80, 0x12}, 0xFF};
    p.at(0, 0).delay = 0x40;  // a delay alone makes a row non-empty
    p.at(1, 1).effect[1] = 'K';
    p.at(2, 2).note = NOTE_OFF2;
    s.patterns.push_back(p);
    // The demo song has patterns 0 to 3, so the pattern just added is number 4.
    s.order.push_back(4);
    return s;
}

}  // namespace

TEST(SongText, DemoSongTextIsStable) {
    Song demo = demo_song();
    std::string text = demo.to_text();
    Song back;
    std::string err;
    ASSERT_TRUE(back.from_text(text, err)) << err;
    EXPECT_EQ(back, demo);
    EXPECT_EQ(back.to_text(), text);
    // The tick is written with 17 significant digits, enough for any double to read back as
    // exactly the same value. Fewer digits would break the equality checks above.
    EXPECT_NE(text.find("\ntick_cycles 33897.208806818184\n"), std::string::npos);
}

TEST(SongText, EveryFieldRoundTrips) {
    Song s = busy_song();
    std::string text = s.to_text();
    Song back;
    std::string err;
    ASSERT_TRUE(back.from_text(text, err)) << err;
    EXPECT_EQ(back, s);
    // Comparing the text again as well as the object catches a reader and writer that agree on the
    // values but not on one fixed layout.
    EXPECT_EQ(back.to_text(), text);
}

TEST(SongText, DefaultSongLayout) {
    std::string text = Song().to_text();
    std::string const head =
        "kyxSONG 1\ntitle \"untitled\"\nspeed 6\ntempo 1\ntick_cycles 35795.452499999999\n"
        "highlight 4 16\nlfo freq 0 pmd 0 amd 0 wave 0 noise 0\nchannel 1 \"FM 1\"\n";
    // The whole beginning is compared, so the order of the items is part of the check. The tick
    // shows as 35795.452499999999 because 17 digits reveal the double nearest to 35795.4525.
    EXPECT_EQ(text.substr(0, head.size()), head);
    EXPECT_NE(text.find("channel 9 \"Speech\"\nrestart 0\norder 0\n"
                        "instrument 1 \"Electric bass\"\n"),
              std::string::npos);
    EXPECT_NE(text.find("instrument 10 \"Hi-hat\"\n"), std::string::npos);
    // Empty rows are not written, so an empty pattern is just its first line and end. An empty
    // author and a false game flag are left out too, as the next checks show.
    EXPECT_TRUE(text.ends_with("\nend\npattern 0 rows 64\nend\n"));
    EXPECT_EQ(text.find("author"), std::string::npos);
    EXPECT_EQ(text.find("game"), std::string::npos);
}

TEST(SongText, CellText) {
    Song s;
    Cell& c = s.patterns[0].at(5, 0);
    c.note = 49;
    c.instrument = 1;
    c.volume = 0x7F;
    c.effect[0] = 'A';
    c.effect_value[0] = 6;
    // This cell covers the less common parts of the notation: a delay is written as > and two hex
    // digits and only where it is not zero, a letter with value 0 is b00, and a value without a
    // letter is .0A.
    s.patterns[0].at(5, 2) = {0, 0, 255, {'b', 0}, {0, 0x0A}, 0x40};
    std::string text = s.to_text();
    EXPECT_NE(text.find("  05 | C-4 01 7F A06 ... | ... .. .. ... ... | ... .. .. >40 b00 .0A | "),
              std::string::npos);
    Song back;
    std::string err;
    ASSERT_TRUE(back.from_text(text, err)) << err;
    // The writer keeps a lower-case letter and the reader raises it, so this song does not come
    // back equal as a whole. That is why single fields are compared here.
    EXPECT_EQ(back.patterns[0].at(5, 2).effect[0], 'B');  // read back in upper case
    EXPECT_EQ(back.patterns[0].at(5, 2).effect_value[1], 0x0A);
}

TEST(SongText, TextValuesAreQuoted) {
    Song s;
    // A line feed inside a value would end the line and break the format, so it is written as a
    // space. Quotes and backslashes are escaped and come back unchanged.
    s.title = "two\nlines";
    s.channel_names[0] = "say \"hi\" \\ there";
    Song back;
    std::string err;
    ASSERT_TRUE(back.from_text(s.to_text(), err)) << err;
    EXPECT_EQ(back.title, "two lines");
    EXPECT_EQ(back.channel_names[0], s.channel_names[0]);
}

TEST(SongText, ReaderLimitsAndDefaults) {
    Song s;
    // The header alone is a valid song. It has no instruments, unlike a default Song with its
    // starter set, but it still gets one empty pattern and an order list that points to it.
    ASSERT_EQ(parse_error("", &s), "");
    EXPECT_TRUE(s.instruments.empty());
    ASSERT_EQ(s.patterns.size(), 1u);
    EXPECT_EQ(s.patterns[0].rows, 64);
    EXPECT_EQ(s.order, std::vector<s32>{0});
    EXPECT_EQ(s.title, "untitled");

    // Order entries are held to the patterns that exist: 5 becomes 1 and -3 becomes 0. The writer
    // puts the order line before the patterns, so this can be settled only once the whole text is
    // read.
    ASSERT_EQ(parse_error("pattern 1\nend\npattern 0\nend\norder 5 -3\n", &s), "");
    EXPECT_EQ(s.order, (std::vector<s32>{1, 0}));
    // Several order lines add up to one list, here of three positions, and restart is held to the
    // last of them, 2.
    ASSERT_EQ(parse_error("order 0 0\norder 0\nrestart 9\n", &s), "");
    EXPECT_EQ(s.order.size(), 3u);
    EXPECT_EQ(s.restart, 2);
    ASSERT_EQ(parse_error("restart -4\n", &s), "");
    EXPECT_EQ(s.restart, -1);
    // Numbers that are skipped get default patterns, so pattern 3 on its own makes patterns 0 to 2
    // with 64 rows each.
    ASSERT_EQ(parse_error("pattern 3 rows 16\n", &s), "");
    ASSERT_EQ(s.patterns.size(), 4u);
    EXPECT_EQ(s.patterns[2].rows, 64);
    EXPECT_EQ(s.patterns[3].rows, 16);
    ASSERT_EQ(parse_error("pattern 0 rows 999 speed -5 bogus 1\n", &s), "");
    EXPECT_EQ(s.patterns[0].rows, 256);
    EXPECT_EQ(s.patterns[0].speed, 0);
    ASSERT_EQ(parse_error("speed 0\ntempo 99999\ntick_cycles 1e9\nhighlight 0 -3\n", &s), "");
    EXPECT_EQ(s.speed, 1);
    EXPECT_EQ(s.tempo, 255);
    EXPECT_EQ(s.tick_cycles, 200000.0);
    EXPECT_EQ(s.highlight_beat, 1);
    EXPECT_EQ(s.highlight_bar, 1);
    // An infinity clamps as any number does; a value that is no number reads as the shortest tick.
    for (auto [text, want] : {std::pair{"tick_cycles nan\n", 500.0}, {"tick_cycles inf\n", 200000.0},
                              {"tick_cycles 1e999\n", 200000.0}, {"tick_cycles -inf\n", 500.0}}) {
        ASSERT_EQ(parse_error(text, &s), "");
        EXPECT_EQ(s.tick_cycles, want) << text;
    }
    // The words come in name and value pairs: a name that is not known is passed over with its
    // value, and a bare lfo line changes nothing that was read before.
    ASSERT_EQ(parse_error("lfo freq 300 pmd 255 amd 255 wave 7 noise 511 odd 1\nlfo\n", &s), "");
    EXPECT_EQ(s.lfo, (SongLfo{255, 127, 127, 3, 255}));
    // A table name that is not known is ignored even when its data has the right length. The next
    // text has one hex digit too many; the first 512 make the 256 bytes and the odd one is
    // dropped.
    ASSERT_EQ(parse_error("levels other " + std::string(512, '1') + "\n", &s), "");
    EXPECT_TRUE(s.levels.mul.empty());
    ASSERT_EQ(parse_error("levels mul " + std::string(513, 'a') + "\n", &s), "");
    EXPECT_EQ(s.levels.mul, std::vector<u8>(256, 0xAA));
    // Channels are numbered from 1 to 9 in the text, so 10 is ignored and 2 sets index 1. An end
    // outside a block does no harm, and any number other than 0 switches game on.
    ASSERT_EQ(parse_error("channel 10 \"x\"\nchannel 2 \"Two\"\nend\ngame 5\n", &s), "");
    EXPECT_EQ(s.channel_names[1], "Two");
    EXPECT_TRUE(s.game);
}

// A value past its field's range reads as the nearest end of the range, as the editor's fields
// keep it: never as a wrapped value that plays or shows as something else.
TEST(SongText, ValuesPastTheirRangeReadAsTheNearestEnd) {
    Song s;
    // Wrapping would give plausible but wrong values: con 13 masked to three bits is 5 and freq
    // 300 in a byte is 44. The limits give 7 and 255. Cell instruments, delays and the first three
    // lfo numbers are hexadecimal, so 100 is 256 and is held at 255.
    ASSERT_EQ(parse_error("lfo pmd 200 freq 300 amd -1 wave 5\ninstrument 1\n  voice con 13 fb 8\n"
                          "  op 1 ar 99 tl 300 mul 16 d1l -2\n  volume 7F pan 4\n  lfo 1FF 80 -1 4\nend\n"
                          "pattern 0\n  00 | C-4 100 .. >-1 ... ...\nend\n", &s), "");
    EXPECT_EQ(s.lfo, (SongLfo{255, 127, 0, 3, 0}));
    Instrument const& ins = s.instruments[0];
    EXPECT_EQ((std::vector<int>{ins.con, ins.fb, ins.ops[0].ar, ins.ops[0].tl, ins.ops[0].mul, ins.ops[0].d1l,
                                ins.pan}),
              (std::vector<int>{7, 7, 31, 127, 15, 0, 3}));
    EXPECT_EQ(ins.lfo, (InstrumentLfo{true, 0xFF, 0x80, 0, 4}));
    Cell const& c = s.patterns[0].at(0, 0);
    EXPECT_EQ((std::vector<int>{c.instrument, c.delay}), (std::vector<int>{255, 0}));
    // What was read is what is written back.
    EXPECT_NE(s.to_text().find("\n  voice con 7 fb 7 "), std::string::npos);
    EXPECT_NE(s.to_text().find("\nlfo freq 255 pmd 127 amd 0 wave 3 "), std::string::npos);
}

// The reader takes no more than the editor makes: envelopes of 256 steps and order lists of
// MAX_ORDER positions; what it cut it says.
TEST(SongText, ReaderCutsToWhatTheEditorMakes) {
    std::string values, order;
    // Values repeat from 0 to 99, so step 255 holds 55 and shows that the first 256 steps are the
    // ones kept.
    for (int i = 0; i < 1000; ++i) values += " " + std::to_string(i % 100);
    for (int i = 0; i < MAX_ORDER + 5; ++i) order += " 0";
    // Restart 10002 would fit the 10005 positions in the text, and loop 999 the 1000 steps, but
    // both lie outside what is kept. The first becomes the last kept position, 9999, and the loop
    // becomes none.
    std::string body = "restart 10002\norder" + order + "\ninstrument 1\n  volenv on loop 999 :" + values +
                       "\n  pitchenv off :" + values + "\nend\ninstrument 2\n  volenv on : 1 2\nend\npattern 0\nend\n";
    Song s;
    ReadCuts cuts;
    std::string err;
    ASSERT_TRUE(s.from_text(HEADER + body, err, &cuts)) << err;
    EXPECT_EQ(s.order.size(), size_t(MAX_ORDER));
    EXPECT_EQ(s.restart, MAX_ORDER - 1);
    EXPECT_EQ(s.instruments[0].volenv.values.size(), 256u);
    EXPECT_EQ(s.instruments[0].volenv.values[255], 55);
    EXPECT_EQ(s.instruments[0].volenv.loop, -1);
    EXPECT_EQ(s.instruments[0].pitchenv.values.size(), 256u);
    EXPECT_EQ(s.instruments[1].volenv.values.size(), 2u);
    // Only the two long envelopes of instrument 1 are counted; the two steps of instrument 2 fit.
    EXPECT_EQ(cuts.text(),
              "cut to what the editor holds: the order list to 10000 positions, 2 envelopes to 256 steps");
    // The same ReadCuts is passed again on purpose: a read that cuts nothing has to clear the note
    // of the read before it.
    ASSERT_TRUE(s.from_text(HEADER + "order 0 0\npattern 0\nend\n", err, &cuts)) << err;
    EXPECT_EQ(cuts.text(), "");

    testsupport::TempDir dir;
    std::string path = dir.file("long.kyxins");
    ASSERT_TRUE(
        testsupport::write_text(path, "kyxINS 1\ninstrument 1 \"long\"\n  pitchenv on :" + values + "\nend\n"));
    Instrument ins;
    ASSERT_TRUE(load_instrument(ins, path, err, &cuts)) << err;
    EXPECT_EQ(ins.pitchenv.values.size(), 256u);
    EXPECT_EQ(cuts.text(), "cut to what the editor holds: 1 envelope to 256 steps");
}

// A text that ends inside a pattern or an instrument block, or short of the patterns its order
// list names, as a file cut short does, keeps what was read and says where it ended; a last line
// without its line feed that does not read is the cut and is left out. Every block closed and
// every named pattern there says nothing; a line that does not read anywhere else is refused.
TEST(SongText, TextEndingShortSaysWhere) {
    std::string const text = demo_song().to_text();
    size_t const block = text.find("\npattern 1 ");
    ASSERT_NE(block, std::string::npos);
    size_t cut = block;
    // The search starts at the line feed before the pattern line, so three steps pass that line
    // and two rows, and cut rests on the line feed that ends the second row. Adding 1 keeps this
    // line feed; adding 12 reaches 11 characters into the third row.
    for (int i = 0; i < 3; ++i) cut = text.find('\n', cut + 1);  // two row lines of pattern 1
    size_t const op3 = text.find("\n  op 3 ", text.find("\ninstrument 2 "));
    size_t const ins4 = text.find("\ninstrument 4 ");
    std::string const pattern0 = HEADER + "order 0 0\npattern 0 rows 4\n  01 | C-4 01 .. ... ...\n";
    struct Case {
        std::string text, said;
    } const cases[] = {
        {text.substr(0, cut + 1), "the file ends inside pattern 1: it may be cut"},
        {text.substr(0, cut + 12), "the file ends inside pattern 1: it may be cut"},  // inside a cell
        {text.substr(0, op3 + 1), "the file ends inside instrument 2: it may be cut"},
        {text.substr(0, op3 + 5), "the file ends inside instrument 2: it may be cut"},  // "  op"
        {pattern0, "the file ends inside pattern 0: it may be cut"},
        {pattern0 + "  02 | C-4 01 7F", "the file ends inside pattern 0: it may be cut"},
        {text, ""},
        {text.substr(0, text.size() - 1), ""},  // "end" without its line feed
        {text.substr(0, block + 1), "the file ends after pattern 0: it may be cut"},
        {text.substr(0, ins4 + 1), "the file ends after instrument 3: it may be cut"},
        {text.substr(0, ins4 + 11), "the file ends after instrument 3: it may be cut"},  // "instrument"
        {text.substr(0, text.find("\nrestart ") + 6), "the file ends before its first pattern: it may be cut"},
        {HEADER, "the file ends before its first pattern: it may be cut"},
        {pattern0 + "end\n", ""},
    };
    // The reads must succeed in all cases, so the notes in ReadCuts are the only sign that
    // something is absent.
    for (Case const& c : cases) {
        SCOPED_TRACE(c.text.substr(c.text.size() - std::min<size_t>(c.text.size(), 24)));
        Song s;
        ReadCuts cuts;
        std::string err;
        ASSERT_TRUE(s.from_text(c.text, err, &cuts)) << err;
        EXPECT_EQ(cuts.text(), c.said);
    }
    Song const demo = demo_song();
    // Both lengths must give the same pattern: the started third row is left out as a whole and
    // does not leave a half-filled row behind.
    for (size_t end : {cut + 1, cut + 12}) {
        Song s;
        ReadCuts cuts;
        std::string err;
        ASSERT_TRUE(s.from_text(text.substr(0, end), err, &cuts));
        ASSERT_EQ(s.patterns.size(), 2u);
        int read = 0;
        for (int r = 0; r < 64; ++r) {  // the rows read are kept, the rest are empty
            // Rebuilds the start of a row line with its two hex digits and looks for it in the
            // full text. A row counts as kept if its line starts before the cut; the third row
            // starts exactly at the cut, and a row never written is not found, so both are
            // expected empty.
            std::string const line = std::string("\n  ") + "0123456789ABCDEF"[r >> 4] + "0123456789ABCDEF"[r & 15] + " ";
            bool kept = text.find(line, block) < cut;
            read += kept;
            for (int ch = 0; ch < CHANNELS; ++ch)
                EXPECT_EQ(s.patterns[1].at(r, ch), kept ? demo.patterns[1].at(r, ch) : Cell{}) << r << " " << ch;
        }
        // Confirms that the comparison above really saw the two rows before the cut and did not
        // pass on empty cells alone.
        EXPECT_EQ(read, 2);
    }
    // The same lines with their line feeds, or before the last line, are refused.
    for (std::string const& body : {std::string("order 0\npattern 0 rows 4\n  02 | C-4 01 7F\n"),
                                    std::string("order 0\npattern 0 rows 4\n  02 | C-4 01 7F\n  03")}) {
        EXPECT_EQ(parse_error(body), "line 4: bad cell in channel 1");
    }
    EXPECT_EQ(parse_error("order 0\ninstrument 1\n  op\nend"), "line 4: unknown instrument item 'op'");

    testsupport::TempDir dir;
    std::string path = dir.file("cut.kyxins");
    std::string err;
    ReadCuts cuts;
    std::string const ins = "kyxINS 1\ninstrument 1 \"x\"\n  voice con 5 fb 2\n";
    for (auto [file, said] : {std::pair{ins, "the file ends inside instrument 1: it may be cut"},
                              {ins + "  op", "the file ends inside instrument 1: it may be cut"},
                              {ins + "end\n", ""},
                              {ins + "end", ""}}) {
        ASSERT_TRUE(testsupport::write_text(path, file));
        Instrument read;
        ASSERT_TRUE(load_instrument(read, path, err, &cuts)) << err;
        // The voice line is complete in all four texts, so its value must arrive whether or not
        // the block was closed.
        EXPECT_EQ(read.con, 5);
        EXPECT_EQ(cuts.text(), said);
    }
    // The added line feed and the end after it turn the same unfinished word into an ordinary bad
    // line. An instrument file names it as an unknown item, where a song says unknown instrument
    // item.
    ASSERT_TRUE(testsupport::write_text(path, ins + "  op\nend\n"));
    Instrument read;
    EXPECT_FALSE(load_instrument(read, path, err, &cuts));
    EXPECT_EQ(err, "line 4: unknown item 'op'");
}

namespace {

// Where each line of `text` starts, and the end of each line with its line feed.
struct Line {
    // Both are byte offsets and end is one past the line feed, so end <= n means that a cut to n
    // bytes keeps the line whole, line feed included.
    size_t start, end;
    std::vector<std::string> tokens;
};

std::vector<Line> text_lines(std::string const& text) {
    std::vector<Line> lines;
    for (size_t at = 0; at < text.size();) {
        // find returns npos on a last line without a line feed; taking the smaller of that and the
        // size still lets the loop finish, with end one past the text.
        size_t end = std::min(text.find('\n', at), text.size()) + 1;
        lines.push_back({at, end, tokens(text.substr(at, end - at - 1))});
        at = end;
    }
    return lines;
}

}  // namespace

// A small song cut at every byte either reads whole (and then is the song written), reads as
// cut, saying so, with every block that ended before the cut and every row line of the open
// pattern as written and the rows after the cut empty, or (inside the header line) is refused.
TEST(SongText, EveryCutOfASongReadsWholeOrSaysSo) {
    // The song is kept small because the loop below parses it once for each of its byte lengths.
    // It still has both envelope and lfo lines, effects in either column, a delay, and cells in
    // the first, middle and last channels.
    Song song;
    song.title = "cut";
    song.instruments = {default_instruments()[0], default_instruments()[3]};
    song.instruments[1].volenv = {true, {0, 4, 8}, 1, -1, 2};
    song.instruments[1].lfo = {true, 1, 2, 3, 2};
    song.patterns.assign(2, Pattern{});
    for (Pattern& p : song.patterns) p.resize(6);
    song.patterns[0].at(0, 0) = Cell{49, 1, 0x70, {'H', 0}, {0x44, 0}, 0};
    song.patterns[0].at(3, 4) = Cell{NOTE_OFF, 0, 255, {0, 'D'}, {0, 2}, 0x80};
    song.patterns[1].at(2, 8) = Cell{37, 2, 255, {0, 0}, {0, 0}, 0};
    song.patterns[1].at(5, 1) = Cell{60, 2, 0x20, {'G', 'F'}, {0x10, 0x01}, 0};
    // Both patterns are named here, so a cut right after pattern 0 closes is noticed: the order
    // asks for pattern 1, which is not there.
    song.order = {0, 1, 0};
    std::string const text = song.to_text();
    std::vector<Line> const lines = text_lines(text);

    size_t whole = 0, said = 0;
    for (size_t n = 0; n <= text.size(); ++n) {
        SCOPED_TRACE(n);
        std::string const part = text.substr(0, n);
        Song s;
        ReadCuts cuts;
        std::string err;
        if (!s.from_text(part, err, &cuts)) {
            // Past the header line a cut may lose data but must not turn into an error, so a
            // refusal at a greater length fails here.
            EXPECT_LT(n, lines[0].end) << err;
            EXPECT_EQ(err, "not a Kyxride tracker song (no kyxSONG 1 header)");
            continue;
        }
        std::string const note = cuts.text();
        // A read that reports nothing claims to be complete, so it must equal the song. This is
        // the check that catches data lost without notice.
        if (note.empty()) {
            EXPECT_EQ(s, song) << "silently short";
            ++whole;
            continue;
        }
        ++said;
        EXPECT_EQ(note.rfind("the file ends ", 0), 0u) << note;
        // Blocks that ended before the cut are as written; in an open pattern, so are the row
        // lines before the cut, and the rows after it are empty.
        int pattern = -1, instrument = -1;
        for (Line const& l : lines) {
            if (l.tokens.empty()) continue;
            std::string const& key = l.tokens[0];
            if (key == "pattern") pattern = std::atoi(l.tokens[1].c_str());
            if (key == "instrument") instrument = std::atoi(l.tokens[1].c_str()) - 1;
            // Counts a block as closed only if its end line lies wholly before the cut. Such a
            // block must match in every field, whatever happened to the blocks after it.
            if (key == "end" && l.end <= n) {
                if (pattern >= 0) {
                    // ASSERT stops the test here, since indexing a pattern that was not read would
                    // go past the end of the vector.
                    ASSERT_LT(size_t(pattern), s.patterns.size());
                    EXPECT_EQ(s.patterns[size_t(pattern)], song.patterns[size_t(pattern)]) << pattern;
                } else {
                    ASSERT_LT(size_t(instrument), s.instruments.size());
                    EXPECT_EQ(s.instruments[size_t(instrument)], song.instruments[size_t(instrument)]) << instrument;
                }
            }
            // Has to come after the comparison above, which still needs to know the block that
            // this end line closes.
            if (key == "end") pattern = instrument = -1;
            // A row line of a pattern that was read, wholly before the cut or wholly after it.
            bool const row_line = pattern >= 0 && key != "pattern" && key != "end";
            // A line that the cut splits is skipped, because it may go either way: with only its
            // line feed gone it can still read as a full row, while a shorter piece is dropped.
            // Patterns the read never reached are skipped too.
            if (!row_line || size_t(pattern) >= s.patterns.size() || (l.start < n && l.end > n)) continue;
            int const row = int(std::strtol(key.c_str(), nullptr, 16));
            for (int ch = 0; ch < CHANNELS; ++ch) {
                Cell const want = l.end <= n ? song.patterns[size_t(pattern)].at(row, ch) : Cell{};
                EXPECT_EQ(s.patterns[size_t(pattern)].at(row, ch), want) << pattern << " " << row << " " << ch;
            }
        }
    }
    EXPECT_EQ(whole, 2u);  // the text, and the text without its last line feed
    // Keeps the loop from passing without testing much: more than half of the lengths must have
    // been read and reported as cut.
    EXPECT_GT(said, text.size() / 2);
}

// An instrument file cut at every byte reads whole or as cut, saying so, or (inside the header
// line) is refused.
TEST(InstrumentFile, EveryCutReadsWholeOrSaysSo) {
    // The name with quotes, the two envelopes, the lfo and the ksl item give this block its
    // optional lines, so that cuts fall inside each of them.
    Instrument ins = default_instruments()[4];
    ins.name = "cut \"quoted\"";
    ins.volenv = {true, {0, 2, 4, 6}, 1, 3, 1};
    ins.pitchenv = {false, {-3, 3}, -1, -1, 4};
    ins.lfo = {true, 9, 8, 7, 1};
    ins.ops[2].ksl = 3;
    testsupport::TempDir dir;
    std::string const path = dir.file("whole.kyxins");
    std::string err;
    ASSERT_TRUE(save_instrument(ins, path, err)) << err;
    // Must be read before the loop, which overwrites the same file with ever longer pieces of this
    // text.
    std::string const text = testsupport::read_text(path);
    size_t whole = 0;
    for (size_t n = 0; n <= text.size(); ++n) {
        SCOPED_TRACE(n);
        ASSERT_TRUE(testsupport::write_text(path, text.substr(0, n)));
        Instrument read;
        ReadCuts cuts;
        if (!load_instrument(read, path, err, &cuts)) {
            // The header kyxINS 1 has 8 characters, so only shorter pieces may be refused; from 8
            // on the file reads, at first with no instrument in it.
            EXPECT_LT(n, 8u) << err;
            EXPECT_EQ(err, "not a Kyxride instrument file");
            continue;
        }
        if (cuts.text().empty()) {
            EXPECT_EQ(read, ins) << "silently short";
            ++whole;
        } else {
            // The searched text is 11 characters long with its line feed, so the block counts as
            // open as soon as the word instrument is complete. The note says instrument 1 even
            // while the number is still cut off.
            EXPECT_EQ(cuts.text(), n < text.find("\ninstrument") + 11 ? "the file ends before its instrument: it may be cut"
                                                                      : "the file ends inside instrument 1: it may be cut");
        }
    }
    // The two complete reads are the full text and the text without its last line feed.
    EXPECT_EQ(whole, 2u);
}

TEST(SongText, BlankCommentAndCarriageReturnLines) {
    Song s;
    // Further words after the header are accepted, and carriage returns count as blanks. A #
    // inside quotes belongs to the title, while the one after it starts a comment.
    std::string text = "kyxSONG 1 anything\r\n\n   # a comment\r\ntitle \"a # b\" # note\r\n"
                       "speed 3\r\npattern 0 rows 2\r\n\r\n  01 | C-4 01 .. ... ...\r\nend\r\n";
    std::string err;
    ASSERT_TRUE(s.from_text(text, err)) << err;
    EXPECT_EQ(s.title, "a # b");
    EXPECT_EQ(s.speed, 3);
    EXPECT_EQ(s.patterns[0].at(1, 0).note, 49);
}

TEST(SongText, RowLines) {
    Song s;
    // A second line for the same row replaces the first, so its .. wins over the FF above it. The
    // bar after the row number may be left out, an effect that is not three characters long reads
    // as none, and end may be indented.
    ASSERT_EQ(parse_error("pattern 0 rows 4\n  01 | C-4 01 FF ... ...\n"
                          "  01 D-4 02 .. >80 A01 B02 | E-4 .. .. toolong G\n end\n", &s), "");
    Cell const& a = s.patterns[0].at(1, 0);
    EXPECT_EQ(a.note, 51);
    EXPECT_EQ(a.instrument, 2);
    EXPECT_EQ(a.volume, 255);
    EXPECT_EQ(a.delay, 0x80);
    EXPECT_EQ(a.effect[1], 'B');
    Cell const& b = s.patterns[0].at(1, 1);
    EXPECT_EQ(b.note, 53);
    EXPECT_EQ(b.effect[0], 0);
    EXPECT_EQ(b.effect[1], 0);
    ASSERT_EQ(parse_error("pattern 0 rows 4\n  02 | C-4 01 FF ... ...\n", &s), "");
    // FF cannot be taken as it stands, because 255 means no volume, so it reads as 254, the
    // nearest volume there is.
    EXPECT_EQ(s.patterns[0].at(2, 0).volume, 254);
}

TEST(SongText, ErrorsNameTheirLine) {
    struct Case { std::string body; std::string err; };
    Case const cases[] = {
        {"bogus 1\n", "line 2: unknown item 'bogus'"},
        {"\n\ntitle\n", "line 4: unknown item 'title'"},
        {"highlight 4\n", "line 2: unknown item 'highlight'"},
        {"instrument 0\n", "line 2: instrument number out of range"},
        {"instrument 256\n", "line 2: instrument number out of range"},
        {"instrument 1\n  op 5 tl 3\nend\n", "line 3: unknown instrument item 'op'"},
        {"instrument 1\n  lfo 1 2 3\n", "line 3: unknown instrument item 'lfo'"},
        {"instrument 1\n  wobble\n", "line 3: unknown instrument item 'wobble'"},
        {"pattern 1000\n", "line 2: pattern number out of range"},
        {"pattern -1\n", "line 2: pattern number out of range"},
        {"levels mul 0\n", "line 2: a level table needs 256 values"},
        {"levels mul " + std::string(510, '0') + "\n", "line 2: a level table needs 256 values"},
        {"pattern 0\n  40 | C-4 01 7F ... ...\n", "line 3: row 40 outside the pattern"},
        {"pattern 0\n  -1 | C-4 01 7F ... ...\n", "line 3: row -1 outside the pattern"},
        {"pattern 0\n  10 | C-4 01 7F\n", "line 3: bad cell in channel 1"},
        {"pattern 0\n  10 | ??? 01 7F ... ...\n", "line 3: bad cell in channel 1"},
        {"pattern 0\n  10 | C-4 01 7F >10 ...\n", "line 3: bad cell in channel 1"},
        {"pattern 0\n  10 | C-4 01 7F ... ... | c-4 01 7F ... ...\n",
         "line 3: bad cell in channel 2"},
        // Effect letters outside the effects table would not be written back as read.
        {"pattern 0\n  10 | C-4 01 7F ... >12\n", "line 3: bad cell in channel 1"},
        {"pattern 0\n  10 | C-4 01 7F >05 >12 ...\n", "line 3: bad cell in channel 1"},
        {"pattern 0\n  10 | C-4 01 7F A01 \"12\n", "line 3: bad cell in channel 1"},
        {"pattern 0\n  10 | C-4 01 7F ... ... | C-4 01 7F 712 ...\n",
         "line 3: bad cell in channel 2"},
        {"pattern 0\n  10 | C-4 01 7F z12 .34\n", ""},
    };
    for (Case const& c : cases) EXPECT_EQ(parse_error(c.body), c.err) << c.body;

    Song s;
    std::string err;
    // The header has to be the very first line and carry version 1; a blank line before it,
    // another version or a missing version gets the same error.
    for (std::string text : {"", "\nkyxSONG 1\n", "kyxSONG 2\n", "kyxSONG"}) {
        EXPECT_FALSE(s.from_text(text, err));
        EXPECT_EQ(err, "not a Kyxride tracker song (no kyxSONG 1 header)");
    }
}

TEST(SongText, FailedParseLeavesSongUntouched) {
    Song s = demo_song();
    std::string err;
    // The title line is good and comes before the bad row, yet it must not reach s: a song is
    // replaced as a whole or not at all.
    EXPECT_FALSE(s.from_text(HEADER + "title \"changed\"\npattern 0\n  zz | x\n", err));
    EXPECT_EQ(s, demo_song());
}

TEST(SongText, UnknownNoteValueMakesAnUnreadableFile) {
    Song s;
    s.patterns[0].at(0, 0).note = 100;
    std::string text = s.to_text();
    EXPECT_NE(text.find("  00 | ??? "), std::string::npos);
    Song back;
    std::string err;
    EXPECT_FALSE(back.from_text(text, err));
    EXPECT_NE(err.find(": bad cell in channel 1"), std::string::npos);
}

TEST(Tokens, LexicalRules) {
    struct Case { std::string line; std::vector<std::string> want; };
    // A # starts a comment only at the start of a token, so a#b stays whole. A quoted token ends
    // at its closing quote even without a blank after it, and one that is never closed runs to the
    // end of the line. Quotes and escapes stay in the token.
    Case const cases[] = {
        {"  a\tb\rc  ", {"a", "b", "c"}},
        {"a # rest", {"a"}},
        {"a#b c", {"a#b", "c"}},
        {"\"two words\"next", {"\"two words\"", "next"}},
        {"\"esc \\\" q\" x", {"\"esc \\\" q\"", "x"}},
        {"\"open to the end", {"\"open to the end"}},
        {"\"ends in \\", {"\"ends in \\"}},
        {"", {}},
        {"# only", {}},
    };
    for (Case const& c : cases) EXPECT_EQ(tokens(c.line), c.want) << c.line;
    EXPECT_EQ(unquote("\"esc \\\" q\""), "esc \" q");
    // A backslash with nothing after it is kept as it is, and text without a leading quote is
    // returned unchanged.
    EXPECT_EQ(unquote("\"ends in \\"), "ends in \\");
    EXPECT_EQ(unquote("plain"), "plain");
    EXPECT_EQ(quote("a\"b\\c\nd"), "\"a\\\"b\\\\c d\"");
}

TEST(InstrumentText, RoundTripsEveryField) {
    Song s = busy_song();
    for (Instrument const& ins : s.instruments) {
        std::string block = instrument_text(ins, 7);
        Instrument back;
        bool in_block = false;
        // Plays the part of the file readers: it splits the block into lines and handles the
        // instrument and end lines itself, since instrument_line takes only the lines between
        // them.
        for (size_t start = 0; start < block.size();) {
            size_t end = block.find('\n', start);
            std::vector<std::string> t = tokens(block.substr(start, end - start));
            start = end + 1;
            if (t[0] == "instrument") { back.name = unquote(t[2]); in_block = true; continue; }
            if (t[0] == "end") break;
            ASSERT_TRUE(in_block);
            ASSERT_TRUE(instrument_line(back, t)) << t[0];
        }
        // back began as a default Instrument, so this also proves that items the writer leaves out
        // are exactly those at their defaults.
        EXPECT_EQ(back, ins) << ins.name;
    }
}

TEST(InstrumentText, BlockLayout) {
    Instrument ins = default_instruments()[0];
    std::string text = instrument_text(ins, 3);
    EXPECT_EQ(text.substr(0, 42), "instrument 3 \"Electric bass\"\n  kind fm\n  v");
    EXPECT_NE(text.find("\n  voice con 3 fb 6 pms 0 ams 0\n"), std::string::npos);
    EXPECT_NE(text.find("\n  op 1 dt1 0 mul 1 tl 32 ks 1 ar 31 am 0 d1r 12 dt2 0 d2r 4 d1l 3 "
                        "rr 6\n"),
              std::string::npos);
    EXPECT_NE(text.find("\n  volume 7F pan 3 transpose 0 fine 0 release 0\n"), std::string::npos);
    // Items at their defaults are left out: ksl of an operator, and whole envelope lines. This
    // keeps the block of a plain instrument short.
    EXPECT_EQ(text.find("ksl"), std::string::npos);
    EXPECT_EQ(text.find("env"), std::string::npos);
    EXPECT_TRUE(text.ends_with("\n  origin \"trackerkyx starter set\"\nend\n"));

    // An envelope that is off still has its steps written, so switching it off does not lose them,
    // and one that is on is written even without steps.
    ins.volenv = {false, {1, -2}, -1, -1, 3};
    ins.pitchenv = {true, {}, -1, -1, 1};
    text = instrument_text(ins, 1);
    EXPECT_NE(text.find("\n  volenv off rate 3 loop -1 release -1 : 1 -2\n"), std::string::npos);
    EXPECT_NE(text.find("\n  pitchenv on rate 1 loop -1 release -1 :\n"), std::string::npos);
}

TEST(InstrumentText, LineReadingClamps) {
    struct Case { std::string line; bool ok; };
    Instrument ins;
    // Each number is past the top of its range and comes back as the largest allowed. The unknown
    // pair x 1 at the end is passed over, and op 2 fills ops[1].
    EXPECT_TRUE(instrument_line(ins, tokens("op 2 dt1 9 mul 17 tl 200 ks 5 ar 40 am 3 d1r 33 "
                                            "dt2 6 d2r 63 d1l 31 rr 17 ksl 16 vs 31 curve 2 x 1")));
    Operator const& o = ins.ops[1];
    EXPECT_EQ((std::vector<int>{o.dt1, o.mul, o.tl, o.ks, o.ar, o.am, o.d1r, o.dt2, o.d2r, o.d1l,
                                o.rr, o.ksl, o.vs, o.curve}),
              (std::vector<int>{7, 15, 127, 3, 31, 1, 31, 3, 31, 15, 15, 15, 15, 1}));
    // Volume is hexadecimal: 80 is 128 and is held at 127. The other items on this line are
    // decimal.
    EXPECT_TRUE(instrument_line(ins, tokens("volume 80 pan 6 transpose 200 fine -300 release -5")));
    EXPECT_EQ(ins.volume, 127);
    EXPECT_EQ(ins.pan, 3);
    EXPECT_EQ(ins.transpose, 96);
    EXPECT_EQ(ins.fine, -128);
    EXPECT_EQ(ins.release, 0);
    EXPECT_TRUE(instrument_line(ins, tokens("voice con 9 fb 15 pms 8 ams 7")));
    EXPECT_EQ((std::vector<int>{ins.con, ins.fb, ins.pms, ins.ams}),
              (std::vector<int>{7, 7, 7, 3}));
    EXPECT_TRUE(instrument_line(ins, tokens("voice con")));  // too short: nothing changes
    EXPECT_EQ(ins.con, 7);
    EXPECT_TRUE(instrument_line(ins, tokens("lfo 100 0x10 3 4")));
    EXPECT_EQ(ins.lfo, (InstrumentLfo{true, 0xFF, 0x10, 3, 4}));
    // Only the points 0 to 2 exist for three steps, so loop 5 becomes none while release 1 stays.
    // Rate 0 becomes 1 and the step 70000 becomes 32767.
    EXPECT_TRUE(instrument_line(ins, tokens("volenv on rate 0 loop 5 release 1 : 1 70000 -3")));
    EXPECT_EQ(ins.volenv, (Envelope{true, {1, 32767, -3}, -1, 1, 1}));
    EXPECT_TRUE(instrument_line(ins, tokens("volenv on rate 100 : -70000")));
    EXPECT_EQ(ins.volenv, (Envelope{true, {-32768}, -1, -1, 64}));
    // The bare word resets the envelope to its default, unlike the bare voice line above, which
    // leaves the values alone.
    EXPECT_TRUE(instrument_line(ins, tokens("pitchenv")));
    EXPECT_EQ(ins.pitchenv, Envelope{});
    // Loop and release points outside the steps read as none, the most negative int included.
    struct Points { char const* line; int loop, release; };
    // The last step is one less than the count: release 2 is valid for three steps and release 3
    // is not. The eleven-digit number does not fit an int and must read as none too, not wrap into
    // a valid point.
    Points const points[] = {
        {"volenv on loop -2147483648 release -2147483648 : 1 2 3", -1, -1},
        {"volenv on loop -2 release 2 : 1 2 3", -1, 2},
        {"volenv on loop 0 release -1 : 1", 0, -1},
        {"volenv on loop 99999999999 release 3 : 1 2 3", -1, -1},
    };
    for (Points const& p : points) {
        EXPECT_TRUE(instrument_line(ins, tokens(p.line)));
        EXPECT_EQ(ins.volenv.loop, p.loop) << p.line;
        EXPECT_EQ(ins.volenv.release, p.release) << p.line;
    }
    for (char const* kind : {"kind", "kind fm", "kind FM", "kind speech x"}) {
        // 9 is neither of the two kinds, so a line that was accepted without setting anything
        // would be noticed.
        ins.kind = 9;
        EXPECT_TRUE(instrument_line(ins, tokens(kind)));
        EXPECT_EQ(ins.kind, std::string(kind) == "kind speech x" ? 1 : 0) << kind;
    }
    // An instrument line is refused here because it opens a block and belongs to the file readers.
    // A speech or origin line without its value is refused as well.
    Case const refused[] = {{"op", false},     {"op 0 tl 1", false}, {"op 5", false},
                            {"lfo 1 2 3", false}, {"speech", false}, {"origin", false},
                            {"instrument 1", false}, {"bogus 1", false}};
    for (Case const& c : refused) EXPECT_EQ(instrument_line(ins, tokens(c.line)), c.ok) << c.line;
}

TEST(InstrumentFile, SaveAndLoad) {
    testsupport::TempDir dir;
    std::string path = dir.file("lead.kyxins");
    Instrument ins = busy_song().instruments[1];
    std::string err;
    ASSERT_TRUE(save_instrument(ins, path, err)) << err;
    // The file is the header and one block numbered 1, whatever position the instrument had in its
    // song.
    EXPECT_EQ(testsupport::read_text(path), "kyxINS 1\n" + instrument_text(ins, 1));
    Instrument back;
    ASSERT_TRUE(load_instrument(back, path, err)) << err;
    EXPECT_EQ(back, ins);
    EXPECT_EQ(std::filesystem::directory_iterator(dir.path())->path().filename(), "lead.kyxins");
}

TEST(InstrumentFile, ReaderRules) {
    testsupport::TempDir dir;
    std::string path = dir.file("x.kyxins");
    auto load = [&](std::string const& text, Instrument& ins, std::string& err) {
        testsupport::write_text(path, text);
        return load_instrument(ins, path, err);
    };
    Instrument ins;
    std::string err;
    // A file with only its header loads successfully and gives a default instrument.
    ASSERT_TRUE(load("kyxINS 1\n", ins, err));
    EXPECT_EQ(ins, Instrument{});
    // Lines before the first instrument line are skipped, even ones that would be errors inside
    // the block. A second instrument line changes the name but keeps the voice already read, and
    // nothing after end is looked at.
    ASSERT_TRUE(load("kyxINS 1 extra\r\nwhatever here\nop 9\ninstrument 4 \"Name\"\n  voice con 5"
                     " fb 2\ninstrument 9 \"Again\"\nend\n  op 9\n",
                     ins, err))
        << err;
    EXPECT_EQ(ins.name, "Again");
    EXPECT_EQ(ins.con, 5);

    Instrument keep = default_instruments()[2];
    Instrument tried = keep;
    EXPECT_FALSE(
        load("kyxINS 1\ninstrument 1 \"x\"\n  voice con 1 fb 1\n\n  op 5 tl 1\n", tried, err));
    EXPECT_EQ(err, "line 5: unknown item 'op'");
    EXPECT_EQ(tried, keep);
    EXPECT_FALSE(load("kyxINS 1\ninstrument 1\n  lfo 1 2 3\n", tried, err));
    EXPECT_EQ(err, "line 3: unknown item 'lfo'");
    for (std::string bad : {"", "\nkyxINS 1\n", "kyxINS 2\n", "kyxSONG 1\n"}) {
        EXPECT_FALSE(load(bad, tried, err));
        EXPECT_EQ(err, "not a Kyxride instrument file");
    }
    EXPECT_EQ(tried, keep);
    EXPECT_FALSE(load_instrument(tried, dir.file("missing.kyxins"), err));
    EXPECT_EQ(err, "cannot open " + dir.file("missing.kyxins"));
}

TEST(SongFile, SaveLoadAndErrors) {
    testsupport::TempDir dir;
    std::string path = dir.file("demo.kyxsong");
    std::string err;
    ASSERT_TRUE(demo_song().save(path, err)) << err;
    EXPECT_EQ(testsupport::read_text(path), demo_song().to_text());
    Song back;
    ASSERT_TRUE(back.load(path, err)) << err;
    EXPECT_EQ(back, demo_song());

    std::string nowhere = dir.file("no/such/folder/x.kyxsong");
    // Saving does not create folders. The message carries the system's own reason, so it is built
    // with strerror here and does not depend on the wording of the platform.
    EXPECT_FALSE(Song().save(nowhere, err));
    EXPECT_EQ(err, "cannot write " + nowhere + ": " + std::strerror(ENOENT));
    EXPECT_FALSE(save_instrument(Instrument{}, nowhere, err));
    EXPECT_EQ(err, "cannot write " + nowhere + ": " + std::strerror(ENOENT));
    EXPECT_FALSE(back.load(dir.file("missing"), err));
    EXPECT_EQ(err, "cannot open " + dir.file("missing"));

    // Load passes on the parser's error as it is, so a bad file gives the same line-numbered text
    // as from_text.
    testsupport::write_text(path, "kyxSONG 1\nbogus\n");
    EXPECT_FALSE(back.load(path, err));
    EXPECT_EQ(err, "line 2: unknown item 'bogus'");
}

// An instrument save that fails while writing keeps the previous file byte for byte.
TEST(InstrumentFile, FailedWriteKeepsThePreviousFile) {
    testsupport::TempDir dir;
    std::string path = dir.file("lead.kyxins");
    ASSERT_TRUE(testsupport::write_text(path, "kyxINS 1\nold\n"));
    std::string err;
    {
        // The inner block ends the limit before the checks that follow. The instrument's text is
        // longer than 32 bytes, so the save gets as far as writing and fails there, not on
        // opening.
        testsupport::FileSizeLimit limit(32);
        EXPECT_FALSE(save_instrument(demo_song().instruments[1], path, err));
    }
    EXPECT_EQ(err, "write failed: " + path + ": File too large; the old file is kept");
    EXPECT_EQ(testsupport::read_text(path), "kyxINS 1\nold\n");
    // The folder holds only the old file, so the failed save has also removed its temporary one.
    EXPECT_EQ(testsupport::folder_entries(dir.path()), std::vector<std::string>{"lead.kyxins"});
}

// A song saved through a symbolic link replaces the file the link points at.
TEST(SongFile, SaveThroughALinkKeepsTheLink) {
    testsupport::TempDir dir;
    std::filesystem::create_directories(dir.file("songs"));
    ASSERT_TRUE(testsupport::write_text(dir.file("songs/real.kyxsong"), "old"));
    // The target is relative and is resolved from the folder of the link, not from the working
    // directory of the test.
    std::filesystem::create_symlink("songs/real.kyxsong", dir.file("link.kyxsong"));
    std::string err;
    ASSERT_TRUE(demo_song().save(dir.file("link.kyxsong"), err)) << err;
    // Renaming a temporary file onto the link's own path would replace the link with a plain file
    // and leave the real song old. The save has to follow the link first.
    EXPECT_TRUE(std::filesystem::is_symlink(dir.file("link.kyxsong")));
    EXPECT_EQ(testsupport::read_text(dir.file("songs/real.kyxsong")), demo_song().to_text());
}

// A save that fails while writing keeps the previous file and leaves no temporary behind.
TEST(SongFile, FailedWriteKeepsThePreviousFile) {
    testsupport::TempDir dir;
    std::string path = dir.file("song.kyxsong");
    std::string err;
    // A first save that succeeds provides a real song as the previous file; its bytes are kept to
    // compare with after the failure.
    ASSERT_TRUE(Song().save(path, err)) << err;
    std::string before = testsupport::read_text(path);

    Song big = demo_song();
    bool saved = false;
    {
        // The demo song's text is longer than 4096 bytes, so the write stops partway. The result
        // goes into a variable declared outside the block, so it can be checked once the limit is
        // gone.
        testsupport::FileSizeLimit limit(4096);
        saved = big.save(path, err);
    }

    EXPECT_FALSE(saved);
    EXPECT_EQ(err, "write failed: " + path + ": File too large; the old file is kept");
    EXPECT_EQ(testsupport::read_text(path), before);
    int files = 0;
    for (auto const& e : std::filesystem::directory_iterator(dir.path())) (void)e, ++files;
    EXPECT_EQ(files, 1);
}
