/*
 * Holds the song model, its starter instruments and demo song, the level and tempo arithmetic, and
 * a line-based text form for songs and instruments. Saving turns a song into text through to_text,
 * which leans on instrument_text and cell_text, and hands it to replace_file. Loading runs the
 * other way: read_file, split_lines and tokens feed from_text, which passes lines inside a block
 * to instrument_line or read_row. Both loaders build a fresh object and put it in place of the
 * caller's on success alone. Numbers out of range are mostly clamped, while unknown items stop the
 * reading with a line number. What had to be dropped or seems missing at the end is reported in
 * ReadCuts.
 */
#include "tracker/song.h"

#include "board/readfile.h"
#include "board/replacefile.h"
#include "tracker/player.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <iterator>

namespace tracker {

// Each name is exactly two characters, with "-" filling the naturals, so parse_note can compare
// the first two characters of a text and find the octave digit at index 2.
char const* const NOTE_NAMES[12] = {"C-", "C#", "D-", "D#", "E-", "F-",
                                    "F#", "G-", "G#", "A-", "A#", "B-"};

namespace {

// Number reading as strtol does it: leading blanks, a sign, the longest digit prefix, 0 when
// there is none; hexadecimal also takes a "0x" prefix.
long long dec(std::string const& s) { return std::strtoll(s.c_str(), nullptr, 10); }
// Bytes in cells and level tables are read with this, matching hex2 on the writing side.
long long hex(std::string const& s) { return std::strtoll(s.c_str(), nullptr, 16); }
// Saturates instead of wrapping, so a file's 99999999999 becomes INT_MAX and the range checks that
// follow still see a large positive number.
int to_int(long long v) { return int(std::clamp<long long>(v, INT_MIN, INT_MAX)); }
int clamp_int(long long v, int lo, int hi) { return int(std::clamp<long long>(v, lo, hi)); }
// A byte field of range 0..hi: what lies beyond is the nearest end, never a wrapped value.
u8 byte_in(long long v, int hi) { return u8(clamp_int(v, 0, hi)); }

// The mask keeps the result at two digits whatever is passed in: 10 gives "0A", 256 gives "00".
// Readers such as the level table rely on that fixed width.
std::string hex2(unsigned v) {
    char b[8];
    std::snprintf(b, sizeof b, "%02X", v & 0xFF);
    return b;
}

// True when line `index` of the `count` lines of `text` is the last and has no line feed: a
// file cut short ends so. Such a line that does not read is taken for the cut, not refused.
bool cut_last_line(std::string const& text, size_t index, size_t count) {
    return index + 1 == count && !text.empty() && text.back() != '\n';
}

// Blank lines are kept, so an index plus one is the line number shown in messages. A final line
// feed adds no empty line: "a\nb\n" and "a\nb" both give two lines, and cut_last_line has to look
// at the text itself to tell them apart.
std::vector<std::string> split_lines(std::string const& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        // The last line may lack its line feed. start then ends up past the size, which stops the
        // loop.
        if (end == std::string::npos) end = text.size();
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

// Calls f(key, value) for the key and value tokens from `first` on, two at a time. A key
// "volume" is read in hexadecimal, every other one in decimal.
template <class F>
void for_pairs(std::vector<std::string> const& t, size_t first, F f) {
    // Stops when no value is left for a key, so a lone key at the end of the line is ignored.
    for (size_t i = first; i + 1 < t.size(); i += 2)
        f(t[i], t[i] == "volume" ? hex(t[i + 1]) : dec(t[i + 1]));
}

// A song holds at most 1000 patterns of 256 rows of nine cells: about 60 MB written out.
constexpr u64 MAX_SONG_FILE = u64(128) << 20;
// An instrument file holds one instrument, a few kilobytes with both envelopes full.
constexpr u64 MAX_INSTRUMENT_FILE = u64(1) << 20;

// Reads a song or instrument file of at most `max` bytes. A missing file is named alone; a
// folder, a FIFO, a device or a file over the limit is named with what it is.
bool read_file(std::string const& path, u64 max, std::string& text, std::string& err, FileSeen* seen) {
    // read_user_file leaves its own reason in err. For a missing file the path alone says enough;
    // for other failures that reason is appended before err is replaced.
    ReadFailure failure;
    if (read_user_file(path, max, text, err, &failure, seen)) return true;
    err = "cannot open " + path + (failure == ReadFailure::missing ? "" : ": " + err);
    return false;
}

// The two default level tables, built once.
struct DefaultLevels {
    // Row a, column b sits at 16 * a + b, so a lookup joins two four-bit values into one index.
    // With the default formula a = 15, b = 8 gives 120 / 7.75 = 15.48, stored as 15.
    u8 mul[256];
    // Two curves of 128 keys each, the second starting at index 128. scaled_level picks between
    // them by setting bit 7 of the key.
    u8 curve[256];
    DefaultLevels() {
        for (int a = 0; a < 16; ++a)
            for (int b = 0; b < 16; ++b)
                mul[16 * a + b] = u8(std::min(29.0, std::round(a * b / 7.75)));
        // The first half rises with the key and the second falls. Key 60 gives 47 * 2.42 + 2 =
        // 115.74, stored as 116, and key 0 would be negative and is held at 1. In the second half
        // key 0 is held at 255 and key 127 gives 47.8, stored as 48.
        for (int i = 0; i < 128; ++i) {
            curve[i] = u8(std::clamp(std::round((i - 13) * 2.42 + 2.0), 1.0, 255.0));
            curve[128 + i] = u8(std::clamp(std::round(255.0 - (i - 15) * 1.85), 1.0, 255.0));
        }
    }
};

// The object lives until the program ends, so level_mul and level_curve may hand out bare pointers
// into it.
DefaultLevels const& default_levels() {
    static DefaultLevels const levels;  // thread-safe one-time construction
    return levels;
}

}  // namespace

// ---- model ------------------------------------------------------------------------------

void Pattern::resize(int new_rows) {
    // At least one row always remains, and 256 rows is the most that a two-digit hexadecimal row
    // number in the song text can address.
    new_rows = std::clamp(new_rows, 1, 256);
    std::vector<Cell> next(size_t(new_rows) * CHANNELS);
    // Cells lie row after row, so copying a prefix of whole rows keeps each cell at its row and
    // channel. Rows beyond the shorter length are dropped, or start as blank cells.
    size_t keep = size_t(std::min(rows, new_rows)) * CHANNELS;
    std::copy_n(cells.begin(), std::min(keep, cells.size()), next.begin());
    rows = new_rows;
    cells = std::move(next);
}

// One bit for each of the four operators, set for the carriers, those heard directly and not used
// to modulate another. Connections 0 to 3 have one (8), 4 has two (12), 5 and 6 have three (14)
// and 7 has all four (15). Bit 3 is set in every mask. Masking con with 7 keeps the index inside
// the table.
int carrier_mask(int con) {
    static constexpr int MASKS[8] = {8, 8, 8, 8, 12, 14, 14, 15};
    return MASKS[con & 7];
}

int Instrument::carriers() const { return carrier_mask(con); }

// A new song carries its own copy of the starter instruments. from_text discards those but keeps
// the channel names, so a song text without "channel" lines shows the names set here.
Song::Song() : instruments(default_instruments()) {
    for (int ch = 0; ch < FM_CHANNELS; ++ch) channel_names[ch] = "FM " + std::to_string(ch + 1);
    channel_names[SPEECH_CHANNEL] = "Speech";
}

// The tempo that holds once the first row of the first ordered pattern has been read, since a T
// effect there overrides the song's own value. An order entry without a pattern, or a pattern
// without a full row of cells, leaves the song's tempo in force.
int Song::play_tempo() const {
    int t = tempo;
    if (!order.empty()) {
        int p = order[0];
        if (p >= 0 && p < int(patterns.size()) && patterns[p].rows >= 1 &&
            patterns[p].cells.size() >= size_t(CHANNELS)) {
            for (int ch = 0; ch < CHANNELS; ++ch)
                for (int e = 0; e < 2; ++e) {
                    Cell const& c = patterns[p].at(0, ch);
                    // The scan goes by channel and then by slot, and later finds replace earlier
                    // ones: with T02 in channel 1 and T03 in channel 4 the result is 3. A T with
                    // value 0 counts as none.
                    if (c.effect[e] == 'T' && c.effect_value[e] != 0) t = c.effect_value[e];
                }
        }
    }
    // set_bpm divides by this result, so it must not be 0.
    return std::max(t, 1);
}

void Song::set_bpm(double bpm) {
    // Written as a negated comparison so that a NaN, which fails every comparison, also becomes
    // 10.
    if (!(bpm >= 10)) bpm = 10;
    if (bpm > 2000) bpm = 2000;
    int rows_per_beat = std::max(highlight_beat, 1);
    // x is ticks per second: rows per second is bpm * rows_per_beat / 60, and a row lasts speed /
    // play_tempo ticks. At speed 6, tempo 1, 120 bpm and 4 rows per beat that is 6 * 120 * 4 / 60
    // = 48.
    double x = speed * bpm * rows_per_beat / (play_tempo() * 60.0);
    // The same limits as for a "tick_cycles" line in from_text, so a value set here survives
    // saving and loading. A very slow or fast request is therefore met only as far as these ends
    // allow.
    tick_cycles = std::clamp(CLOCK_HZ / x, 500.0, 200000.0);
}

namespace {
// Rescales a highlight distance counted in rows at the song's speed to a pattern with a speed of
// its own, so that it spans the same time. A highlight of 4 at song speed 6 is 24; at pattern
// speed 3 that makes 8 rows. At pattern speed 5 the division leaves a remainder, and the distance
// stays 4.
int highlight_rows(int highlight, Song const& song, Pattern const& pattern) {
    int r = std::max(highlight, 1);
    if (pattern.speed <= 0 || pattern.speed == song.speed) return r;
    // The product is formed in 64 bits because two large int values could overflow.
    long long c = (long long)r * song.speed;
    if (c % pattern.speed == 0) return int(std::clamp<long long>(c / pattern.speed, 1, INT_MAX));
    return r;
}
}  // namespace

int beat_rows(Song const& song, Pattern const& pattern) {
    return highlight_rows(song.highlight_beat, song, pattern);
}

int bar_rows(Song const& song, Pattern const& pattern) {
    // Bar and beat are scaled independently, so a bar need not stay a multiple of the beat. With
    // beat 4, bar 16, song speed 6 and pattern speed 16, the bar becomes 96 / 16 = 6 while the
    // beat stays at 4.
    return highlight_rows(song.highlight_bar, song, pattern);
}

u8 const* level_mul(Song const& song) {
    // Only a table of exactly 256 bytes counts, as the lookups index the whole range; otherwise
    // the default is used. The pointer may lead into the song's own vector, so it must not be kept
    // across a change to the song's levels.
    return song.levels.mul.size() == 256 ? song.levels.mul.data() : default_levels().mul;
}

u8 const* level_curve(Song const& song) {
    return song.levels.curve.size() == 256 ? song.levels.curve.data() : default_levels().curve;
}

// Adds a key-dependent part l and a dynamics-dependent part m to level. With default tables, level
// 40, key 60, dynamics 64, ksl 8, vs 8, n 0 and connection 0: curve 116 is 0x74, so l = mul[0x78]
// = 7; h is 0x80, so m = mul[0x88] = 8, doubled to 16 for a carrier. The result is 40 + 7 + 16 =
// 63.
int scaled_level(Song const& song, int level, int key_code, Operator const& op, int n,
                 int connection, int dynamics) {
    u8 const* mul = level_mul(song);
    u8 const* curve = level_curve(song);
    int d = std::clamp(dynamics, -128, 127);
    // Doubling the magnitude puts its upper four bits in the high nibble, the row part of a mul
    // index. The low bits are dropped, so dynamics 64 to 71 all give 0x80.
    int h = (std::abs(d) * 2) & 0xF0;
    // A magnitude of 128 doubles to 256, whose high nibble is 0, so the strongest negative value
    // would count as none without this line.
    if (dynamics <= -128 || dynamics > 127) h = 0xF0;
    int k = key_code & 0x7F;
    // n 0 uses the rising half whatever its curve flag says; only the other operators can switch
    // to the falling half.
    if (n > 0 && op.curve) k |= 0x80;
    int l = mul[(curve[k] & 0xF0) | (op.ksl & 0x0F)];
    int m = mul[h | (op.vs & 0x0F)];
    // n counts from the top bit of the mask: n 0 tests bit 3, which every connection has set, and
    // n 3 tests bit 0.
    if (carrier_mask(connection) & (1 << (3 - n))) m *= 2;
    if (dynamics < 0) m = -m;
    // Checked before m is added, so negative dynamics cannot pull an overrun back into range:
    // level 120 with l 10 and m -20 gives 127, not 110.
    if (level + l > 127) return 127;
    return std::clamp(level + l + m, 0, 127);
}

// Accepts the four special marks or a name, sharp or "-", and an octave digit from 0 to 7, in
// upper case only. On false, note is left as it was, which note_of depends on.
bool parse_note(std::string const& text, u8& note) {
    if (text == "...") { note = NOTE_NONE; return true; }
    if (text == "===") { note = NOTE_OFF; return true; }
    if (text == "^^^") { note = NOTE_CUT; return true; }
    if (text == "~~~") { note = NOTE_OFF2; return true; }
    if (text.size() != 3 || text[2] < '0' || text[2] > '7') return false;
    for (int i = 0; i < 12; ++i)
        if (text.compare(0, 2, NOTE_NAMES[i]) == 0) {
            // Notes count semitones from 1 for "C-0" to 96 for "B-7". "A-4" is 9 + 12 * 4 + 1 =
            // 58.
            note = u8(i + 12 * (text[2] - '0') + 1);
            return true;
        }
    return false;
}

std::string note_name(u8 note) {
    if (note >= 1 && note <= 96)
        return std::string(NOTE_NAMES[(note - 1) % 12]) + char('0' + (note - 1) / 12);
    switch (note) {
    case NOTE_NONE: return "...";
    case NOTE_OFF2: return "~~~";
    case NOTE_CUT: return "^^^";
    case NOTE_OFF: return "===";
    default: return "???";
    }
}

// ---- starter instruments and demo song ----------------------------------------------------

namespace {

// Compact form of an instrument. The ten numbers of each operator are taken by position in
// default_instruments, so the column order here and the assignments there must change together.
struct StarterDef {
    char const* name;
    u8 con, fb;
    u8 op[4][10];  // dt1 mul tl ks ar d1r dt2 d2r d1l rr
};

// Positions matter: the demo song refers to these entries by number counted from 1, for example 1
// for the bass, 8 for the kick and 10 for the hi-hat. Inserting or moving an entry would change
// which instruments the demo plays.
StarterDef const STARTER_DEFS[10] = {
    {"Electric bass", 3, 6, {{0, 1, 32, 1, 31, 12, 0, 4, 3, 6}, {0, 1, 40, 1, 31, 14, 0, 4, 3, 6},
                             {0, 0, 36, 1, 31, 10, 0, 3, 3, 6}, {0, 1, 0, 1, 31, 6, 0, 2, 2, 8}}},
    {"Square lead", 4, 5, {{3, 2, 28, 0, 31, 0, 0, 0, 0, 7}, {7, 2, 28, 0, 31, 0, 0, 0, 0, 7},
                           {3, 1, 4, 0, 31, 0, 0, 0, 0, 8}, {7, 1, 4, 0, 31, 0, 0, 0, 0, 8}}},
    {"Brass", 2, 5, {{0, 1, 26, 0, 18, 6, 0, 0, 2, 6}, {0, 1, 40, 0, 20, 8, 0, 0, 2, 6},
                     {0, 1, 30, 0, 16, 4, 0, 0, 2, 6}, {0, 1, 0, 0, 17, 3, 0, 1, 1, 7}}},
    {"Bell", 4, 0, {{0, 7, 30, 2, 31, 10, 0, 5, 4, 5}, {3, 3, 34, 2, 31, 9, 0, 4, 4, 5},
                    {0, 1, 6, 1, 31, 8, 0, 3, 3, 4}, {3, 1, 6, 1, 31, 7, 0, 3, 3, 4}}},
    {"Organ", 7, 0, {{0, 1, 18, 0, 31, 0, 0, 0, 0, 9}, {0, 2, 22, 0, 31, 0, 0, 0, 0, 9},
                     {0, 4, 28, 0, 31, 0, 0, 0, 0, 9}, {0, 0, 20, 0, 31, 0, 0, 0, 0, 9}}},
    {"Strings", 2, 3, {{1, 1, 36, 0, 14, 3, 0, 0, 1, 5}, {7, 1, 44, 0, 14, 3, 0, 0, 1, 5},
                       {3, 1, 40, 0, 12, 3, 0, 0, 1, 5}, {0, 1, 2, 0, 12, 2, 0, 0, 1, 5}}},
    {"Pluck", 0, 6, {{0, 3, 34, 2, 31, 16, 0, 8, 6, 7}, {0, 1, 40, 2, 31, 14, 0, 8, 6, 7},
                     {0, 1, 34, 2, 31, 14, 0, 8, 6, 7}, {0, 1, 0, 2, 31, 12, 0, 8, 5, 7}}},
    {"Kick drum", 0, 7, {{0, 0, 20, 3, 31, 20, 0, 0, 15, 15}, {0, 0, 127, 0, 31, 20, 0, 0, 15, 15},
                         {0, 0, 127, 0, 31, 20, 0, 0, 15, 15}, {0, 0, 0, 3, 31, 16, 0, 0, 15, 9}}},
    {"Snare (noise)", 4, 7,
     {{0, 15, 20, 3, 31, 18, 0, 0, 15, 15}, {0, 2, 12, 3, 31, 20, 0, 12, 15, 9},
      {0, 1, 127, 3, 31, 18, 0, 0, 15, 15}, {0, 1, 4, 3, 31, 18, 0, 12, 15, 9}}},
    {"Hi-hat", 7, 7,
     {{0, 15, 127, 3, 31, 25, 0, 25, 15, 13}, {0, 15, 127, 3, 31, 25, 0, 25, 15, 13},
      {0, 15, 127, 3, 31, 25, 0, 25, 15, 13}, {0, 15, 8, 3, 31, 26, 0, 26, 15, 13}}},
};

// Meant for the note literals below. A text that does not parse gives 0, with no error raised.
u8 note_of(char const* text) {
    u8 n = 0;
    parse_note(text, n);
    return n;
}

// Leaves effects and delay of the cell alone, so put_effect may run before or after it. The
// default volume 255 stands for "no volume given", which cell_text writes as "..".
void put(Pattern& p, int row, int ch, char const* note, u8 instrument, u8 volume = 255) {
    Cell& c = p.at(row, ch);
    c.note = note_of(note);
    c.instrument = instrument;
    c.volume = volume;
}

// slot is 0 or 1, as a cell holds two effects.
void put_effect(Pattern& p, int row, int ch, int slot, char letter, u8 value) {
    p.at(row, ch).effect[slot] = letter;
    p.at(row, ch).effect_value[slot] = value;
}

// One lead note with an optional effect. A letter of 0 means none, and value is then not used.
struct LeadNote {
    int row;
    char const* note;
    char letter;
    u8 value;
};

// Rows must stay inside the 64-row pattern. A note on row 60 or earlier also gets an echo three
// rows later.
LeadNote const LEAD_1[] = {{0, "E-5", 'H', 0x44}, {6, "A-5", 0, 0},  {8, "G-5", 0, 0},
                           {12, "E-5", 0, 0},     {16, "F-5", 'H', 0x34}, {22, "E-5", 0, 0},
                           {24, "C-5", 0, 0},     {28, "A-4", 0, 0},  {32, "C-5", 0, 0},
                           {36, "E-5", 0, 0},     {40, "G-5", 'G', 0x10}, {48, "D-5", 0, 0},
                           {52, "B-4", 0, 0},     {56, "D-5", 'D', 0x02}};
LeadNote const LEAD_2[] = {{0, "A-5", 'H', 0x46}, {8, "C-6", 0, 0},  {12, "B-5", 0, 0},
                           {14, "A-5", 0, 0},     {16, "A-5", 'G', 0x08}, {24, "F-5", 0, 0},
                           {28, "E-5", 0, 0},     {32, "E-5", 'H', 0x34}, {40, "G-5", 0, 0},
                           {44, "E-5", 0, 0},     {48, "D-5", 'F', 0x02}, {54, "B-4", 0, 0},
                           {56, "A-4", 'D', 0x03}};

// One root per bar of 16 rows, shared by the bass in rhythm_layer and by chords, so the two change
// harmony together.
char const* const BAR_ROOTS[4] = {"A-1", "F-1", "C-2", "G-1"};
char const* const PAD_NOTES[4] = {"A-3", "F-3", "E-3", "D-3"};

// Writes bass, kick, snare and hi-hat into channels 0 to 3 over four bars of 16 rows. The last row
// touched is 16 * 3 + 14 = 62, so the pattern must be at least 63 rows long.
void rhythm_layer(Pattern& p, bool fill_q) {
    for (int b = 0; b < 4; ++b) {
        u8 root = note_of(BAR_ROOTS[b]);
        for (int j = 0; j < 8; ++j) {
            Cell& c = p.at(16 * b + 2 * j, 0);
            // Even steps play the root and odd ones the octave above: "A-1" is 22, so the first
            // bar alternates 22 and 34. The odd steps are also quieter.
            c.note = u8(root + (j % 2 ? 12 : 0));
            c.instrument = 1;
            c.volume = j % 2 ? 0x68 : 0x7F;
        }
        put(p, 16 * b, 1, "C-3", 8);
        put(p, 16 * b + 8, 1, "C-3", 8);
        // Only the second and fourth bars get this extra, softer kick, two rows before the next
        // bar begins.
        if (b % 2) put(p, 16 * b + 14, 1, "C-3", 8, 0x60);
        put(p, 16 * b + 4, 2, "D-4", 9);
        put(p, 16 * b + 12, 2, "D-4", 9);
        for (int k = 0; k < 8; ++k) put(p, 16 * b + 2 * k, 3, "F#6", 10, k % 2 ? 0x50 : 0x70);
    }
    // Row 60 already carries a hi-hat note from the loop above, so the effect has a note to work
    // on.
    if (fill_q) put_effect(p, 60, 3, 0, 'Q', 0x02);
}

// volumes must hold four entries, one per bar. Callers use it to swell the chords across the
// pattern or hold them level.
void chords(Pattern& p, u8 const volumes[4]) {
    for (int b = 0; b < 4; ++b) {
        Cell& c = p.at(16 * b, 5);
        // Three octaves above the bass root: "A-1" is 22, so the chord sits on 58, "A-4".
        c.note = u8(note_of(BAR_ROOTS[b]) + 36);
        c.instrument = 5;
        c.volume = volumes[b];
        c.effect[0] = 'J';
        c.effect_value[0] = b == 0 ? 0x37 : 0x47;
    }
}

}  // namespace

// Returns new objects on each call, so editing one song's instruments cannot change another's.
// Fields that the table does not list, such as am, keep the defaults of Instrument and Operator.
std::vector<Instrument> default_instruments() {
    std::vector<Instrument> list;
    for (StarterDef const& d : STARTER_DEFS) {
        Instrument ins;
        ins.name = d.name;
        ins.con = d.con;
        ins.fb = d.fb;
        for (int i = 0; i < 4; ++i) {
            Operator& o = ins.ops[i];
            u8 const* v = d.op[i];
            o.dt1 = v[0]; o.mul = v[1]; o.tl = v[2]; o.ks = v[3]; o.ar = v[4];
            o.d1r = v[5]; o.dt2 = v[6]; o.d2r = v[7]; o.d1l = v[8]; o.rr = v[9];
        }
        ins.origin = "trackerkyx starter set";
        list.push_back(ins);
    }
    return list;
}

Song demo_song() {
    Song s;
    s.title = "Concrete Wave (demo)";
    s.author = "trackerkyx";
    s.comment = "A short demo of the starter instruments and the effects";
    s.speed = 6;
    s.tick_cycles = 33897.208806818184;
    static char const* const NAMES[CHANNELS] = {"Bass", "Kick",  "Snare", "Hi-hat", "Lead",
                                                "Chords", "Pad", "Echo",  "Speech"};
    for (int ch = 0; ch < CHANNELS; ++ch) s.channel_names[ch] = NAMES[ch];
    // The order list below names patterns by index, so the first one pushed has to become pattern
    // 0.
    s.patterns.clear();

    static u8 const RISING[4] = {0x40, 0x4C, 0x58, 0x64};
    static u8 const LEVEL[4] = {0x58, 0x58, 0x58, 0x58};
    Pattern p0;
    rhythm_layer(p0, false);
    chords(p0, RISING);
    s.patterns.push_back(p0);

    // Patterns 1 and 2 share the backing and differ in the lead line; only the second gets the Q
    // effect near its end.
    for (int k = 1; k <= 2; ++k) {
        Pattern p;
        rhythm_layer(p, k == 2);
        chords(p, LEVEL);
        for (int b = 0; b < 4; ++b) put(p, 16 * b, 6, PAD_NOTES[b], 6, 0x50);
        LeadNote const* lead = k == 1 ? LEAD_1 : LEAD_2;
        size_t count = k == 1 ? std::size(LEAD_1) : std::size(LEAD_2);
        for (size_t i = 0; i < count; ++i) {
            LeadNote const& n = lead[i];
            put(p, n.row, 4, n.note, 2, 0x70);
            if (n.letter) put_effect(p, n.row, 4, 0, n.letter, n.value);
            // The echo lands three rows later, so row 60 is the last whose echo, on row 63, still
            // fits the pattern.
            if (n.row <= 60) {
                Cell& e = p.at(n.row + 3, 7);
                // An octave above the lead, held at 96 because that is the highest note number.
                e.note = u8(std::min(note_of(n.note) + 12, 96));
                e.instrument = 4;
                e.volume = 0x48;
            }
        }
        // Releases the lead on the last row, so its final note does not run on into the next
        // pattern.
        put(p, 63, 4, "===", 0);
        s.patterns.push_back(p);
    }

    Pattern p3;
    // The ending is half as long as the other patterns, so every row used below has to be under
    // 32.
    p3.resize(32);
    static char const* const FALLING[8] = {"A-2", "G#2", "G-2", "F#2", "F-2", "E-2", "D#2", "D-2"};
    for (int i = 0; i < 8; ++i) put(p3, 2 * i, 0, FALLING[i], 1);
    put(p3, 16, 0, "A-1", 1);
    put_effect(p3, 16, 0, 0, 'E', 0x08);
    put(p3, 16, 4, "A-5", 2, 0x70);
    put_effect(p3, 16, 4, 0, 'H', 0x68);
    put_effect(p3, 16, 4, 1, 'D', 0x01);
    // The last row stops the bass and releases the lead, the two channels used in this ending.
    put(p3, 31, 0, "^^^", 0);
    put(p3, 31, 4, "===", 0);
    s.patterns.push_back(p3);

    // Positions in this list, not pattern numbers, are what restart counts. Position 1 is the
    // first pattern with a lead, so a repeat leaves out the introduction.
    s.order = {0, 1, 2, 1, 2, 3};
    s.restart = 1;
    return s;
}

// ---- lexical rules ------------------------------------------------------------------------

std::vector<std::string> tokens(std::string const& line) {
    // Splits a line at blanks, tabs and carriage returns, so files with CR LF line ends read
    // alike. A quoted text stays one token and keeps its quotes and backslashes, which unquote
    // removes later. A blank line or one holding just a comment gives no tokens.
    std::vector<std::string> out;
    auto separator = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
    size_t i = 0, n = line.size();
    while (i < n) {
        char c = line[i];
        if (separator(c)) { ++i; continue; }
        // Tested only where a token begins, so "#" starts a comment after a blank while the note
        // "C#4" stays whole.
        if (c == '#') break;
        size_t j = i + 1;
        if (c == '"') {
            while (j < n && line[j] != '"') j += (line[j] == '\\' && j + 1 < n) ? 2 : 1;
            // Without a closing quote the token runs to the end of the line, and unquote still
            // takes its text.
            if (j < n) ++j;  // the closing quote
        } else {
            while (j < n && !separator(line[j])) ++j;
        }
        out.push_back(line.substr(i, j - i));
        i = j;
    }
    return out;
}

std::string unquote(std::string const& token) {
    // A bare word passes through unchanged, so a one-word title may be written without quotes.
    if (token.empty() || token[0] != '"') return token;
    std::string s;
    for (size_t i = 1; i < token.size(); ++i) {
        char c = token[i];
        // The character after a backslash is taken literally, so an escaped quote does not end the
        // text. There are no codes such as a line feed: a backslash followed by n gives a plain n.
        if (c == '\\' && i + 1 < token.size()) s += token[++i];
        else if (c == '"') break;
        else s += c;
    }
    return s;
}

// Escapes quotes and backslashes so that unquote restores them. A line feed becomes a blank,
// because the format holds one item per line and a real one would split the text in two.
std::string quote(std::string const& text) {
    std::string s = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\') s += '\\';
        s += c == '\n' ? ' ' : c;
    }
    return s + "\"";
}

// ---- instrument blocks and files ----------------------------------------------------------

void write_envelope(std::string& out, char const* keyword, Envelope const& e) {
    // An envelope that is off but has steps is still written, so switching one off does not lose
    // its shape on saving.
    if (!e.on && e.values.empty()) return;
    out += "  ";
    out += keyword;
    out += e.on ? " on" : " off";
    out += " rate " + std::to_string(e.rate) + " loop " + std::to_string(e.loop) + " release " +
           std::to_string(e.release) + " :";
    for (s16 v : e.values) out += " " + std::to_string(v);
    out += "\n";
}

bool read_envelope(std::vector<std::string> const& t, Envelope& e) {
    // Starts from defaults, so a second line for the same envelope replaces the first instead of
    // adding to its steps.
    e = Envelope{};
    // The result tells whether steps were dropped, not whether the line was good; a line too short
    // to hold anything gives a default envelope and false.
    if (t.size() < 2) return false;
    e.on = t[1] == "on";
    size_t i = 2;
    // Settings come in pairs up to the ":", and unknown names are passed over. The limit on i
    // leaves it no greater than t.size(), so the subtraction for the step count cannot wrap.
    for (; i + 1 < t.size() && t[i] != ":"; i += 2) {
        long long v = dec(t[i + 1]);
        if (t[i] == "rate") e.rate = clamp_int(v, 1, MAX_ENVELOPE_RATE);
        else if (t[i] == "loop") e.loop = to_int(v);
        else if (t[i] == "release") e.release = to_int(v);
    }
    if (i < t.size() && t[i] == ":") ++i;
    // Steps beyond MAX_ENVELOPE_STEPS are dropped, and the caller counts the envelope as cut.
    size_t steps = std::min(t.size() - i, size_t(MAX_ENVELOPE_STEPS));
    for (size_t k = 0; k < steps; ++k) e.values.push_back(s16(clamp_int(dec(t[i + k]), -32768, 32767)));
    bool cut = t.size() - i > steps;
    // Points outside the steps (negative ones included) read as none: the player indexes with them.
    if (e.loop < 0 || e.loop >= int(e.values.size())) e.loop = -1;
    // This check must follow the reading of the steps, since their number sets the limit. With 4
    // steps, a release of 3 stays and 4 becomes -1.
    if (e.release < 0 || e.release >= int(e.values.size())) e.release = -1;
    return cut;
}

// Writes one block that instrument_line can read back. number is what the block is called in the
// text, counted from 1. All values are decimal except volume and the lfo bytes, and the reader
// makes the same distinction.
std::string instrument_text(Instrument const& ins, int number) {
    auto d = [](int v) { return std::to_string(v); };
    std::string s = "instrument " + d(number) + " " + quote(ins.name) + "\n";
    s += ins.kind == 1 ? "  kind speech\n" : "  kind fm\n";
    s += "  voice con " + d(ins.con) + " fb " + d(ins.fb) + " pms " + d(ins.pms) + " ams " +
         d(ins.ams) + "\n";
    for (int i = 0; i < 4; ++i) {
        Operator const& o = ins.ops[i];
        s += "  op " + d(i + 1) + " dt1 " + d(o.dt1) + " mul " + d(o.mul) + " tl " + d(o.tl) +
             " ks " + d(o.ks) + " ar " + d(o.ar) + " am " + d(o.am) + " d1r " + d(o.d1r) +
             " dt2 " + d(o.dt2) + " d2r " + d(o.d2r) + " d1l " + d(o.d1l) + " rr " + d(o.rr);
        // These three are written together, and only if one is not zero. The reader leaves the
        // defaults alone when they are absent.
        if (o.ksl || o.vs || o.curve)
            s += " ksl " + d(o.ksl) + " vs " + d(o.vs) + " curve " + d(o.curve);
        s += "\n";
    }
    s += "  volume " + hex2(ins.volume) + " pan " + d(ins.pan) + " transpose " +
         d(ins.transpose) + " fine " + d(ins.fine) + " release " + d(ins.release) + "\n";
    // The presence of this line is itself the "on" flag: instrument_line turns the lfo on whenever
    // it reads one.
    if (ins.lfo.on)
        s += "  lfo " + hex2(ins.lfo.freq) + " " + hex2(ins.lfo.pmd) + " " + hex2(ins.lfo.amd) +
             " " + hex2(ins.lfo.wave) + "\n";
    write_envelope(s, "volenv", ins.volenv);
    write_envelope(s, "pitchenv", ins.pitchenv);
    if (ins.kind == 1) s += "  speech " + d(ins.speech) + "\n";
    if (!ins.origin.empty()) s += "  origin " + quote(ins.origin) + "\n";
    return s + "end\n";
}

// Handles one line inside a block and returns false for an unknown item or one lacking a needed
// value. The lines "instrument" and "end" are left to the callers, which keep track of blocks.
// cuts may be null, and then dropped envelope steps are not counted.
bool instrument_line(Instrument& ins, std::vector<std::string> const& t, ReadCuts* cuts) {
    if (t.empty()) return false;
    std::string const& key = t[0];
    if (key == "kind") {
        ins.kind = t.size() >= 2 && t[1] == "speech" ? 1 : 0;
    } else if (key == "voice") {
        if (t.size() < 3) return true;
        // Names that match nothing are ignored, so an extra pair on a known line does not stop the
        // load.
        for_pairs(t, 1, [&](std::string const& k, long long v) {
            if (k == "con") ins.con = byte_in(v, 7);
            else if (k == "fb") ins.fb = byte_in(v, 7);
            else if (k == "pms") ins.pms = byte_in(v, 7);
            else if (k == "ams") ins.ams = byte_in(v, 3);
        });
    } else if (key == "op") {
        if (t.size() < 2) return false;
        long long n = dec(t[1]);
        // Operators are numbered 1 to 4 in the text. The check has to come before the index is
        // formed, as 0 would turn into a huge one.
        if (n < 1 || n > 4) return false;
        Operator& o = ins.ops[size_t(n - 1)];
        for_pairs(t, 2, [&](std::string const& k, long long v) {
            // Ties each name to its member and highest value. A new operator field needs an entry
            // here and its counterpart in instrument_text; values above max are lowered to it, so
            // "tl 200" reads as 127.
            struct Field { char const* key; u8 Operator::*field; int max; };
            static Field const FIELDS[] = {
                {"dt1", &Operator::dt1, 7}, {"mul", &Operator::mul, 15},
                {"tl", &Operator::tl, 127}, {"ks", &Operator::ks, 3},
                {"ar", &Operator::ar, 31},  {"am", &Operator::am, 1},
                {"d1r", &Operator::d1r, 31}, {"dt2", &Operator::dt2, 3},
                {"d2r", &Operator::d2r, 31}, {"d1l", &Operator::d1l, 15},
                {"rr", &Operator::rr, 15},  {"ksl", &Operator::ksl, 15},
                {"vs", &Operator::vs, 15},  {"curve", &Operator::curve, 1}};
            for (Field const& f : FIELDS)
                if (k == f.key) o.*f.field = byte_in(v, f.max);
        });
    } else if (key == "volume") {
        if (t.size() < 2) return true;
        // Pairs start at 0 because the keyword "volume" is itself the first key. for_pairs
        // therefore reads its value in hexadecimal and the rest of the line in decimal.
        for_pairs(t, 0, [&](std::string const& k, long long v) {
            if (k == "volume") ins.volume = u8(clamp_int(v, 0, 127));
            else if (k == "pan") ins.pan = byte_in(v, 3);
            else if (k == "transpose") ins.transpose = s8(clamp_int(v, -96, 96));
            else if (k == "fine") ins.fine = s8(clamp_int(v, -128, 127));
            else if (k == "release") ins.release = clamp_int(v, 0, 10000);
        });
    } else if (key == "lfo") {
        // Four plain bytes without names, told apart by position, so all of them must be there.
        if (t.size() < 5) return false;
        ins.lfo.on = true;
        ins.lfo.freq = byte_in(hex(t[1]), 255);
        ins.lfo.pmd = byte_in(hex(t[2]), 255);
        ins.lfo.amd = byte_in(hex(t[3]), 255);
        ins.lfo.wave = byte_in(hex(t[4]), 255);
    } else if (key == "volenv" || key == "pitchenv") {
        // read_envelope stands first in the condition because it has to run even when cuts is
        // null; the test of cuts only decides about counting.
        if (read_envelope(t, key == "volenv" ? ins.volenv : ins.pitchenv) && cuts) ++cuts->envelopes;
    } else if (key == "speech") {
        if (t.size() < 2) return false;
        ins.speech = to_int(dec(t[1]));
    } else if (key == "origin") {
        if (t.size() < 2) return false;
        ins.origin = unquote(t[1]);
    } else {
        return false;
    }
    return true;
}

bool save_instrument(Instrument const& instrument, std::string const& path, std::string& err, FileSeen const* over,
                     FileSeen* wrote) {
    // The same block format as in a song, under its own header and always numbered 1.
    std::string text = "kyxINS 1\n" + instrument_text(instrument, 1);
    return replace_file(path, text.data(), text.size(), err, over, wrote);
}

bool load_instrument(Instrument& instrument, std::string const& path, std::string& err,
                     ReadCuts* cuts, FileSeen* seen) {
    std::string text;
    if (!read_file(path, MAX_INSTRUMENT_FILE, text, err, seen)) return false;
    std::vector<std::string> lines = split_lines(text);
    // Only the first eight characters are compared, so a trailing carriage return does no harm.
    if (lines.empty() || lines[0].empty() || lines[0].compare(0, 8, "kyxINS 1") != 0) {
        err = "not a Kyxride instrument file";
        return false;
    }
    Instrument ins;
    ReadCuts cut;
    bool started = false, ended = false;
    std::string block;
    for (size_t i = 1; i < lines.size(); ++i) {
        std::vector<std::string> t = tokens(lines[i]);
        if (t.empty()) continue;
        if (t[0] == "instrument") {
            started = true;
            // Remembered only for the cut message; the number has no effect on the instrument that
            // is loaded.
            block = "instrument " + (t.size() >= 2 ? t[1] : std::string("1"));
            if (t.size() >= 3) ins.name = unquote(t[2]);
            continue;
        }
        if (t[0] == "end") {
            // Whatever follows the first "end" is not read.
            ended = true;
            break;
        }
        // Items between the header and the "instrument" line are skipped without an error.
        if (!started) continue;
        if (!instrument_line(ins, t, &cut)) {
            // A half-written last line ends the reading without an error. ended is still false
            // then, so the caller learns of the cut through cut.ends.
            if (cut_last_line(text, i, lines.size())) break;
            err = "line " + std::to_string(i + 1) + ": unknown item '" + t[0] + "'";
            return false;
        }
    }
    // The file holds one block to its end line: a text without it was cut.
    if (!ended) cut.ends = started ? "inside " + block : "before its instrument";
    instrument = ins;
    if (cuts) *cuts = cut;
    return true;
}

// ---- song text ----------------------------------------------------------------------------

namespace {

// A value without a letter keeps its digits behind a dot, as in ".7F", and read_cells turns that
// dot back into letter 0.
std::string effect_text(char letter, u8 value) {
    if (letter == 0 && value == 0) return "...";
    return std::string(1, letter ? letter : '.') + hex2(value);
}

// Blank-separated parts that tokens can split again: note C-4 with instrument 1, volume 0x7F,
// delay 3 and effect H44 gives "C-4 01 7F >03 H44 ...". The delay is left out when 0, so a cell
// has five or six parts.
std::string cell_text(Cell const& c) {
    std::string s = note_name(c.note);
    s += " " + (c.instrument ? hex2(c.instrument) : std::string(".."));
    s += " " + (c.volume == 255 ? std::string("..") : hex2(c.volume));
    if (c.delay) s += " >" + hex2(c.delay);
    s += " " + effect_text(c.effect[0], c.effect_value[0]);
    s += " " + effect_text(c.effect[1], c.effect_value[1]);
    return s;
}

// Only letters of the effects table: any other character would not read back as written
// (">" as a delay, a quote as the start of a text).
bool known_effect(char letter) {
    return std::any_of(std::begin(EFFECTS), std::end(EFFECTS),
                       [letter](EffectInfo const& e) { return e.letter == letter; });
}

// Reads the cells of a row line from token 1 on into `cells`; false with the message in `msg`.
bool read_cells(std::array<Cell, CHANNELS>& cells, std::vector<std::string> const& t, std::string& msg) {
    // Changes cells as it goes, even if a later channel turns out bad, so read_row hands it a
    // copy. A line may stop after any whole cell, and the remaining channels keep what they held.
    size_t i = 1;
    for (int ch = 0; ch < CHANNELS; ++ch) {
        if (i >= t.size()) return true;
        // The bar between cells is optional, and one at the end of the line with nothing behind it
        // is accepted.
        if (t[i] == "|" && ++i >= t.size()) return true;
        std::string const bad = "bad cell in channel " + std::to_string(ch + 1);
        // Note, instrument, volume and two effects are the least a cell can have. This check also
        // covers the fixed indexes used below.
        if (t.size() - i < 5) { msg = bad; return false; }
        Cell& c = cells[size_t(ch)];
        u8 note = 0;
        if (!parse_note(t[i], note)) { msg = bad; return false; }
        c.note = note;
        c.instrument = t[i + 1] == ".." ? 0 : byte_in(hex(t[i + 1]), 255);
        // Held at 254 because 255 stands for no volume, so a written "FF" cannot turn into "none".
        c.volume = t[i + 2] == ".." ? 255 : byte_in(hex(t[i + 2]), 254);
        i += 3;
        if (t[i].size() == 3 && t[i][0] == '>') {
            c.delay = byte_in(hex(t[i].substr(1)), 255);
            ++i;
            // The delay used up one of the five parts counted above, so the two effects have to be
            // checked for again.
            if (t.size() - i < 2) { msg = bad; return false; }
        }
        for (int e = 0; e < 2; ++e, ++i) {
            std::string const& f = t[i];
            // A part of any length other than three reads as no effect, not as an error.
            if (f == "..." || f.size() != 3) {
                c.effect[e] = 0;
                c.effect_value[e] = 0;
            } else {
                // Letters are raised to upper case before the lookup, so "h44" and "H44" read
                // alike.
                c.effect[e] = f[0] == '.' ? 0 : char(std::toupper((unsigned char)f[0]));
                c.effect_value[e] = byte_in(hex(f.substr(1)), 255);
                if (c.effect[e] && !known_effect(c.effect[e])) { msg = bad; return false; }
            }
        }
    }
    return true;
}

// Reads one row line; false with the message in `msg`, the row then unchanged.
bool read_row(Pattern& p, std::vector<std::string> const& t, std::string& msg) {
    // Row numbers are hexadecimal, as to_text writes them: "10" is the seventeenth row.
    long long row = hex(t[0]);
    if (row < 0 || row >= p.rows) {
        msg = "row " + t[0] + " outside the pattern";
        return false;
    }
    // Works on a copy of the row and stores it only once all cells have read well. That keeps a
    // row line broken off at the end of a text from leaving half its cells behind.
    std::array<Cell, CHANNELS> cells;
    for (int ch = 0; ch < CHANNELS; ++ch) cells[size_t(ch)] = p.at(int(row), ch);
    if (!read_cells(cells, t, msg)) return false;
    for (int ch = 0; ch < CHANNELS; ++ch) p.at(int(row), ch) = cells[size_t(ch)];
    return true;
}

}  // namespace

std::string Song::to_text() const {
    auto d = [](long long v) { return std::to_string(v); };
    // The order list goes before the patterns, and the patterns go last. from_text relies on this
    // to notice that a text ends short of the patterns its order names.
    std::string s = "kyxSONG 1\n";
    s += "title " + quote(title) + "\n";
    if (!author.empty()) s += "author " + quote(author) + "\n";
    if (!comment.empty()) s += "comment " + quote(comment) + "\n";
    s += "speed " + d(speed) + "\n";
    s += "tempo " + d(tempo) + "\n";
    char tick[64];
    // Seventeen significant digits are enough for any double to read back to exactly the same
    // value.
    std::snprintf(tick, sizeof tick, "%.17g", tick_cycles);
    s += std::string("tick_cycles ") + tick + "\n";
    s += "highlight " + d(highlight_beat) + " " + d(highlight_bar) + "\n";
    if (game) s += "game 1\n";
    auto table = [&](char const* name, std::vector<u8> const& v) {
        // The test used by level_mul and level_curve: a table of another size is not in use, so it
        // is not written, and the reader falls back to the defaults.
        if (v.size() != 256) return;
        s += std::string("levels ") + name + " ";
        for (u8 b : v) s += hex2(b);
        s += "\n";
    };
    table("mul", levels.mul);
    table("curve", levels.curve);
    s += "lfo freq " + d(lfo.freq) + " pmd " + d(lfo.pmd) + " amd " + d(lfo.amd) + " wave " +
         d(lfo.wave) + " noise " + d(lfo.noise) + "\n";
    for (int ch = 0; ch < CHANNELS; ++ch)
        s += "channel " + d(ch + 1) + " " + quote(channel_names[ch]) + "\n";
    s += "restart " + d(restart) + "\n";
    s += "order";
    for (s32 o : order) s += " " + d(o);
    s += "\n";
    for (size_t i = 0; i < instruments.size(); ++i)
        s += instrument_text(instruments[i], int(i + 1));
    for (size_t k = 0; k < patterns.size(); ++k) {
        Pattern const& p = patterns[k];
        s += "pattern " + d((long long)k) + " rows " + d(p.rows);
        // 0 means that the pattern has no speed of its own, which is also what the reader assumes
        // when the word is absent.
        if (p.speed != 0) s += " speed " + d(p.speed);
        s += "\n";
        // Limited by the cells really present as well as by rows, so a pattern whose two fields
        // disagree is not read past its end.
        int rows = int(std::min(size_t(std::max(p.rows, 0)), p.cells.size() / CHANNELS));
        for (int r = 0; r < rows; ++r) {
            bool any = false;
            for (int ch = 0; ch < CHANNELS; ++ch) any |= !p.at(r, ch).empty();
            // Blank rows are left out. The reader starts each pattern with blank cells and places
            // rows by their number, so nothing is lost.
            if (!any) continue;
            s += "  " + hex2(unsigned(r));
            for (int ch = 0; ch < CHANNELS; ++ch) s += " | " + cell_text(p.at(r, ch));
            s += "\n";
        }
        s += "end\n";
    }
    return s;
}

bool Song::from_text(std::string const& text, std::string& err, ReadCuts* cuts) {
    std::vector<std::string> lines = split_lines(text);
    // Only the beginning of the line is compared. A text without this header is refused before
    // anything else is looked at.
    if (lines.empty() || lines[0].empty() || lines[0].compare(0, 9, "kyxSONG 1") != 0) {
        err = "not a Kyxride tracker song (no kyxSONG 1 header)";
        return false;
    }
    Song s;
    // The constructor fills in starter content, which must not mix with what the text defines.
    // Settings such as speed or channel names keep their defaults until a line changes them.
    s.instruments.clear();
    s.patterns.clear();
    s.order.clear();
    enum class Block { top, instrument, pattern } block = Block::top;
    // An index and not a pointer, since resizing the vectors for a later block can move their
    // elements.
    size_t current = 0;  // instrument or pattern of the open block
    std::string msg;
    ReadCuts cut;
    std::string closed;  // the last block closed ("pattern 2", "instrument 10")
    // Declared outside the loop because the line where reading stopped is needed afterwards, for
    // the message and for cut_last_line.
    size_t li = 1;
    for (; li < lines.size(); ++li) {
        std::vector<std::string> t = tokens(lines[li]);
        if (t.empty()) continue;
        std::string const& key = t[0];
        if (key == "end") {
            // Instruments are numbered from 1 in the file, patterns from 0.
            if (block == Block::pattern) closed = "pattern " + std::to_string(current);
            if (block == Block::instrument) closed = "instrument " + std::to_string(current + 1);
            block = Block::top;
            continue;
        }
        if (block == Block::instrument) {
            if (!instrument_line(s.instruments[current], t, &cut))
                msg = "unknown instrument item '" + key + "'";
        } else if (block == Block::pattern) {
            // The returned flag is not needed: a failure always fills msg, which ends the loop
            // below.
            read_row(s.patterns[current], t, msg);
        } else if (key == "lfo" && t.size() < 3) {
        } else if (key == "order") {
            for (size_t i = 1; i < t.size(); ++i) {
                // Entries past the limit are dropped and noted, and the rest of the text is still
                // read.
                if (s.order.size() == size_t(MAX_ORDER)) {
                    cut.order = true;
                    break;
                }
                // Negative entries become 0 at once. Entries that are too high have to wait until
                // all patterns are known.
                s.order.push_back(std::max(to_int(dec(t[i])), 0));
            }
        } else if (key == "title" && t.size() >= 2) {
            s.title = unquote(t[1]);
        } else if (key == "author" && t.size() >= 2) {
            s.author = unquote(t[1]);
        } else if (key == "comment" && t.size() >= 2) {
            s.comment = unquote(t[1]);
        } else if (key == "speed" && t.size() >= 2) {
            s.speed = clamp_int(dec(t[1]), 1, MAX_ROW_LENGTH);
        } else if (key == "tempo" && t.size() >= 2) {
            s.tempo = clamp_int(dec(t[1]), 1, MAX_TEMPO);
        } else if (key == "game" && t.size() >= 2) {
            s.game = dec(t[1]) != 0;
        } else if (key == "levels" && t.size() >= 3) {
            std::string const& digits = t[2];
            std::vector<u8> table(256);
            for (size_t i = 0; i < 256 && i < digits.size() / 2; ++i)
                table[i] = byte_in(hex(digits.substr(2 * i, 2)), 255);
            // A table that is too short or too long is an error, unlike single values out of
            // range, which are clamped. 256 values take 512 digits.
            if (digits.size() / 2 != 256) msg = "a level table needs 256 values";
            else if (t[1] == "mul") s.levels.mul = table;
            else if (t[1] == "curve") s.levels.curve = table;
        } else if (key == "tick_cycles" && t.size() >= 2) {
            double v = std::strtod(t[1].c_str(), nullptr);
            // An infinity clamps as any other value; a text that is no number reads as the
            // shortest tick.
            s.tick_cycles = std::isnan(v) ? 500.0 : std::clamp(v, 500.0, 200000.0);
        } else if (key == "highlight" && t.size() >= 3) {
            s.highlight_beat = clamp_int(dec(t[1]), 1, MAX_HIGHLIGHT);
            s.highlight_bar = clamp_int(dec(t[2]), 1, MAX_HIGHLIGHT);
        } else if (key == "lfo") {
            // Named decimal pairs here, unlike the "lfo" line inside an instrument block, which
            // has four bare hexadecimal bytes.
            for_pairs(t, 1, [&](std::string const& k, long long v) {
                if (k == "freq") s.lfo.freq = byte_in(v, 255);
                else if (k == "pmd") s.lfo.pmd = byte_in(v, 127);
                else if (k == "amd") s.lfo.amd = byte_in(v, 127);
                else if (k == "wave") s.lfo.wave = byte_in(v, 3);
                else if (k == "noise") s.lfo.noise = byte_in(v, 255);
            });
        } else if (key == "channel" && t.size() >= 3) {
            long long ch = dec(t[1]);
            // A channel number outside the range is ignored and does not stop the load.
            if (ch >= 1 && ch <= CHANNELS) s.channel_names[size_t(ch - 1)] = unquote(t[2]);
        } else if (key == "restart" && t.size() >= 2) {
            // -1 is the lowest value kept. The upper limit depends on the length of the order list
            // and is applied at the end.
            s.restart = std::max(to_int(dec(t[1])), -1);
        } else if (key == "instrument" && t.size() >= 2) {
            long long n = dec(t[1]);
            // A cell stores its instrument in one byte, where 0 means none, which leaves 1 to 255.
            if (n < 1 || n > 255) {
                msg = "instrument number out of range";
                break;
            }
            // Blocks may come in any order and may leave gaps. Numbers skipped over become default
            // instruments, so those after them keep their places.
            if (s.instruments.size() < size_t(n)) s.instruments.resize(size_t(n));
            current = size_t(n - 1);
            // A second block with the same number starts afresh and does not build on the first.
            s.instruments[current] = Instrument{};
            if (t.size() >= 3) s.instruments[current].name = unquote(t[2]);
            block = Block::instrument;
        } else if (key == "pattern" && t.size() >= 2) {
            long long n = dec(t[1]);
            if (n < 0 || n > 999) {
                msg = "pattern number out of range";
                break;
            }
            Pattern p;
            // The length used when the line has no "rows".
            p.rows = 64;
            for_pairs(t, 2, [&](std::string const& k, long long v) {
                if (k == "rows") p.rows = clamp_int(v, 1, 256);
                else if (k == "speed") p.speed = clamp_int(v, 0, MAX_ROW_LENGTH);
            });
            // Cells are allotted only after the pairs are read, as their number depends on rows,
            // and before the first row line, which read_row writes straight into them.
            p.cells.assign(size_t(p.rows) * CHANNELS, Cell{});
            if (s.patterns.size() < size_t(n + 1)) s.patterns.resize(size_t(n + 1));
            current = size_t(n);
            s.patterns[current] = std::move(p);
            block = Block::pattern;
        } else {
            msg = "unknown item '" + key + "'";
        }
        // Stops at the first error, with li still on the offending line.
        if (!msg.empty()) break;
    }
    // The line that does not read changed nothing, so a cut there leaves what was read before it.
    if (!msg.empty() && !cut_last_line(text, li, lines.size())) {
        err = "line " + std::to_string(li + 1) + ": " + msg;
        return false;
    }
    if (block == Block::pattern) {
        cut.ends = "inside pattern " + std::to_string(current);
    } else if (block == Block::instrument) {
        cut.ends = "inside instrument " + std::to_string(current + 1);
    } else {
        // Every song file holds a pattern, and the patterns its order list names come last: a
        // text short of them was cut after its last whole block.
        size_t named = 1;
        // Has to run before the order entries are lowered below, which would hide the gap. An
        // order of 0 1 4 names five patterns; if the text stops after pattern 2, only three exist
        // and the note reads "after pattern 2".
        for (s32 o : s.order) named = std::max(named, size_t(o) + 1);
        if (s.patterns.size() < named) cut.ends = closed.empty() ? "before its first pattern" : "after " + closed;
    }
    // A song always leaves here with at least one pattern and one order entry, so the limits
    // computed next are never negative.
    if (s.patterns.empty()) s.patterns.emplace_back();
    if (s.order.empty()) s.order.push_back(0);
    int last_pattern = int(s.patterns.size()) - 1;
    // Entries naming a missing pattern are moved to the last one, so every order entry is a valid
    // index.
    for (s32& o : s.order) o = std::min(o, last_pattern);
    // Comes last, because the order list must have its final length. The result lies between -1
    // and the last position.
    s.restart = std::min(s.restart, int(s.order.size()) - 1);
    *this = std::move(s);
    if (cuts) *cuts = cut;
    return true;
}

// over and wrote go straight to replace_file, whose result is returned as it is.
bool Song::save(std::string const& path, std::string& err, FileSeen const* over, FileSeen* wrote) const {
    std::string text = to_text();
    return replace_file(path, text.data(), text.size(), err, over, wrote);
}

// On false, err holds the reason, and both the song and cuts are as they were before the call.
bool Song::load(std::string const& path, std::string& err, ReadCuts* cuts, FileSeen* seen) {
    std::string text;
    if (!read_file(path, MAX_SONG_FILE, text, err, seen)) return false;
    return from_text(text, err, cuts);
}

// Builds one sentence from up to two parts, what was shortened and where the text broke off, and
// returns an empty string when neither applies. With two envelopes cut and a text ending in
// pattern 3 it names the envelopes first, then "; the file ends inside pattern 3: it may be cut".
std::string ReadCuts::text() const {
    std::string s;
    if (order) s = "the order list to " + std::to_string(MAX_ORDER) + " positions";
    if (envelopes) {
        if (!s.empty()) s += ", ";
        s += std::to_string(envelopes) + (envelopes == 1 ? " envelope" : " envelopes") + " to " +
             std::to_string(MAX_ENVELOPE_STEPS) + " steps";
    }
    // The lead-in is added only once something stands in s, so it never appears with nothing
    // behind it.
    if (!s.empty()) s = "cut to what the editor holds: " + s;
    if (!ends.empty()) s += (s.empty() ? "" : "; ") + ("the file ends " + ends + ": it may be cut");
    return s;
}

}  // namespace tracker
