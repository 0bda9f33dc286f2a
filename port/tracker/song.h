// The tracker's song model: songs, patterns, cells, instruments and envelopes as plain value
// types, their text files, the starter instruments and the demo song, and the small shared
// functions of note names, rows per beat, tempo and operator level scaling.
//
// Time is counted in sound-CPU clock units (1,789,772.625 per second). A row lasts `speed`
// units and every tick moves on by `tempo` units; a tick lasts `tick_cycles` units.
#pragma once

#include "board/replacefile.h"
#include "board/types.h"

#include <array>
#include <cstdio>
#include <string>
#include <vector>

namespace tracker {

inline constexpr int CHANNELS = 9;        // eight YM2151 channels, then the speech channel
inline constexpr int FM_CHANNELS = 8;
inline constexpr int SPEECH_CHANNEL = 8;
inline constexpr double CLOCK_HZ = 1789772.625;  // sound-CPU clock units per second

// Note values of a cell's note column besides 1-96 (C-0 to B-7).
inline constexpr u8 NOTE_NONE = 0;
inline constexpr u8 NOTE_OFF2 = 252;  // "~~~": a note off on FM channels, ignored on speech
inline constexpr u8 NOTE_CUT = 253;   // "^^^"
inline constexpr u8 NOTE_OFF = 254;   // "==="

// The twelve semitone names, C- to B-.
extern char const* const NOTE_NAMES[12];

// One cell of one channel in one row.
struct Cell {
    u8 note = 0;             // 0 none, 1-96 a note, 252/254 note off, 253 note cut
    u8 instrument = 0;       // 1-based instrument number, 0 none
    u8 volume = 255;         // 0-254, 255 none
    char effect[2] = {0, 0}; // effect letters of the two effect columns, 0 none
    u8 effect_value[2] = {0, 0};
    u8 delay = 0;            // start within the row in 256ths of the row, 0 none
    bool operator==(Cell const&) const = default;
    // True when every field holds its empty value.
    bool empty() const { return *this == Cell{}; }
};

struct Pattern {
    s32 rows = 64;                                  // 1-256
    s32 speed = 0;                                  // own row length in units, 0 = the song's
    std::vector<Cell> cells = std::vector<Cell>(64 * CHANNELS);  // row-major, 9 per row
    bool operator==(Pattern const&) const = default;
    // Sets the row count (clamped to 1-256), keeping the leading rows; new rows are empty.
    void resize(int rows);
    // The cell of row `row` and channel `channel` (both must be in range).
    Cell& at(int row, int channel) { return cells[size_t(row) * CHANNELS + size_t(channel)]; }
    Cell const& at(int row, int channel) const {
        return cells[size_t(row) * CHANNELS + size_t(channel)];
    }
};

// One YM2151 operator of an instrument; `ksl`, `vs` and `curve` feed scaled_level only.
struct Operator {
    u8 dt1 = 0, mul = 1, tl = 0, ks = 0, ar = 31, am = 0, d1r = 0, dt2 = 0, d2r = 0, d1l = 0,
       rr = 7, ksl = 0, vs = 0, curve = 0;
    bool operator==(Operator const&) const = default;
};

// A per-tick envelope: volume steps add attenuation (0.75 dB), pitch steps add 1/64 semitone.
struct Envelope {
    bool on = false;
    std::vector<s16> values;
    s32 loop = -1;     // step that playback loops back to, -1 none
    s32 release = -1;  // step that waits for the note's release, -1 none
    s32 rate = 1;      // ticks per step, at least 1
    bool operator==(Envelope const&) const = default;
};

// The instrument's own LFO registers, written by the I effect.
struct InstrumentLfo {
    bool on = false;
    u8 freq = 0, pmd = 0, amd = 0, wave = 0;  // registers 0x18, 0x19, 0x19, 0x1B as written
    bool operator==(InstrumentLfo const&) const = default;
};

struct Instrument {
    std::string name;
    u8 kind = 0;           // 0 FM, 1 speech
    u8 con = 0, fb = 0;    // connection and feedback (register 0x20 + channel)
    u8 pms = 0, ams = 0;   // LFO sensitivities (register 0x38 + channel)
    std::array<Operator, 4> ops{};  // chip order M1, M2, C1, C2
    u8 volume = 0x7F;      // 0-127
    u8 pan = 3;            // output bits RL
    s8 transpose = 0;      // semitones, -96..96
    s8 fine = 0;           // 1/64 semitone
    Envelope volenv, pitchenv;
    s32 release = 0;       // ticks between a note off and the key release, 0-10000
    InstrumentLfo lfo;
    s32 speech = 0;        // speech phrase of a note on the speech channel
    std::string origin;
    bool operator==(Instrument const&) const = default;
    // The carrier operators of `con` as a mask, bit i for operator index i.
    int carriers() const;
};

// Carrier mask of connection `con` (only its low three bits count).
int carrier_mask(int con);

struct SongLevels {
    std::vector<u8> mul, curve;  // each empty or 256 entries; empty means the default table
    bool operator==(SongLevels const&) const = default;
};

// The largest values a song file holds: row lengths (the song's and a pattern's speed) and the
// beat and bar highlights, each in rows.
inline constexpr int MAX_ROW_LENGTH = 65535;
inline constexpr int MAX_HIGHLIGHT = 65535;
// The largest tempo, as the T effect and the song properties set it.
inline constexpr int MAX_TEMPO = 255;
// What the editor makes, and so the most the readers take: steps of an envelope, its ticks per
// step, and positions of the order list.
inline constexpr int MAX_ENVELOPE_STEPS = 256;
inline constexpr int MAX_ENVELOPE_RATE = 64;
inline constexpr int MAX_ORDER = 10000;

// What a reader cut to the limits above, and where a text that may be cut short ended.
struct ReadCuts {
    int envelopes = 0;   // envelopes cut to MAX_ENVELOPE_STEPS steps
    bool order = false;  // the order list cut to MAX_ORDER positions
    // Where the text ended when it reads short of whole: inside a block it left open ("inside
    // pattern 3", "inside instrument 2"), or short of the patterns its order list names ("after
    // pattern 2", "after instrument 10", "before its first pattern"); empty when it reads whole.
    // What was read is kept, but the file may have been cut there.
    std::string ends;
    // "" when nothing was cut, else what was, as a status line tells it.
    std::string text() const;
};

// Global LFO and noise settings, written when playback starts.
struct SongLfo {
    u8 freq = 0, pmd = 0, amd = 0, wave = 0, noise = 0;
    bool operator==(SongLfo const&) const = default;
};

struct Song {
    std::string title = "untitled";
    std::string author;
    std::string comment;
    s32 speed = 6;                 // row length in units
    s32 tempo = 1;                 // units every tick moves on
    double tick_cycles = 35795.4525;  // clock units per tick (50 ticks per second)
    bool game = false;             // notes play the way the game's sound program plays them
    SongLevels levels;
    s32 highlight_beat = 4, highlight_bar = 16;  // rows per beat and per bar, 1-MAX_HIGHLIGHT
    SongLfo lfo;
    std::array<std::string, CHANNELS> channel_names;
    std::vector<Instrument> instruments;
    std::vector<Pattern> patterns = std::vector<Pattern>(1);
    std::vector<s32> order = {0};
    s32 restart = 0;               // order position after the last one, -1 = no loop

    // The default song: ten starter instruments, one empty 64-row pattern, order [0].
    Song();
    bool operator==(Song const&) const = default;

    // The tempo the song starts with: `tempo`, or the last T effect of the first row played.
    int play_tempo() const;
    // Sets `tick_cycles` from beats per minute (10-2000); the beat highlight is rows per beat.
    void set_bpm(double bpm);

    // The whole song as file text ("kyxSONG 1" first).
    std::string to_text() const;
    // Parses song text; on failure the song is unchanged and `err` holds a line-numbered message.
    // `cuts` (when given) learns what was cut to the editor's limits and where a text that reads
    // short ended. A last line without its line feed that does not read is where the text was
    // cut: it is left out, and the song is what was read before it.
    bool from_text(std::string const& text, std::string& err, ReadCuts* cuts = nullptr);
    // Writes the song file through a temporary file; a failed save keeps the previous file. With
    // `over`, only over the file as it was seen; `wrote` gets the file as written.
    bool save(std::string const& path, std::string& err, FileSeen const* over = nullptr,
              FileSeen* wrote = nullptr) const;
    // Reads a song file; on failure the song is unchanged. `seen` gets the file as read.
    bool load(std::string const& path, std::string& err, ReadCuts* cuts = nullptr, FileSeen* seen = nullptr);
};

// Rows per beat and per bar for drawing `pattern`, scaled to its own row length.
int beat_rows(Song const& song, Pattern const& pattern);
int bar_rows(Song const& song, Pattern const& pattern);

// The song's 256-byte level tables, or the default tables while the song holds none.
u8 const* level_mul(Song const& song);
u8 const* level_curve(Song const& song);

// The total level (0-127) to write for operator `n` at `level` with key code `key_code`, the
// channel's `connection` and `dynamics` (expression minus accent, positive is quieter).
int scaled_level(Song const& song, int level, int key_code, Operator const& op, int n,
                 int connection, int dynamics);

// Reads a three-character note text ("C#4", "===", "..."); false leaves `note` unchanged.
bool parse_note(std::string const& text, u8& note);
// The three-character name of a note value ("???" for values that are no note).
std::string note_name(u8 note);

// The ten starter instruments.
std::vector<Instrument> default_instruments();
// The built-in demo song.
Song demo_song();

// Splits one line into tokens: blanks, tabs and carriage returns separate, "#" starts a
// comment, a double-quoted token keeps its quotes and escapes (see unquote).
std::vector<std::string> tokens(std::string const& line);
// A token's text: a quoted token without its quotes and backslash escapes, others unchanged.
std::string unquote(std::string const& token);
// A text written as a quoted token (line feeds become blanks).
std::string quote(std::string const& text);

// The instrument block "instrument <number> <name>" ... "end" of song and instrument files.
std::string instrument_text(Instrument const& instrument, int number);
// Applies one tokenised line of an instrument block; false when it is no instrument item.
// Values out of their field's range are clamped to it.
bool instrument_line(Instrument& instrument, std::vector<std::string> const& tokens,
                     ReadCuts* cuts = nullptr);
// Appends the envelope line of `keyword` ("volenv", "pitchenv"); nothing for an empty, off one.
void write_envelope(std::string& out, char const* keyword, Envelope const& envelope);
// Reads an envelope line into `envelope` (reset first), keeping the first MAX_ENVELOPE_STEPS
// steps; true when it had more.
bool read_envelope(std::vector<std::string> const& tokens, Envelope& envelope);

// Writes an instrument file ("kyxINS 1") through a temporary file; `over` and `wrote` as for songs.
bool save_instrument(Instrument const& instrument, std::string const& path, std::string& err,
                     FileSeen const* over = nullptr, FileSeen* wrote = nullptr);
// Reads an instrument file; `instrument` is replaced only on success. As for songs, a last line
// without its line feed that does not read is taken for the cut and left out; `seen` as for songs.
bool load_instrument(Instrument& instrument, std::string const& path, std::string& err,
                     ReadCuts* cuts = nullptr, FileSeen* seen = nullptr);

}  // namespace tracker

namespace tracker {

// Re-lays the song's patterns on `rows_per_beat` rows per beat (0 or less: the finest grid
// every note needs) without moving anything in time; cells between the new rows go into the
// delay column. False when the song cannot be respaced (it is then unchanged); `message`
// always explains the outcome.
bool respace(Song& song, int rows_per_beat, std::string& message);

}  // namespace tracker
