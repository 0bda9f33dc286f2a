// The game's own music read from the sound ROM without running the sound CPU: its voices as
// instruments, its list of songs and effects, its speech phrases, and the music byte-code
// interpreter that turns one track into timed events.
//
// Sound-ROM tables read here (sound-CPU address = image offset, words little-endian):
//   5788  16 signed bytes   attenuation per operand low nibble (attenuation = minus entry)
//   5BEE  16 words          note lengths in music units (a whole note is 7680)
//   5D58  185 bytes         command kind per command 0-184; kind 7 plays a sound
//   5E11  185 bytes         command parameter; for kind 7 the sound number
//   5EFA  1 byte per sound  first track index
//   5FEC  1 byte per track  channel byte; 8-15 are YM2151 channels 0-7
//   6078  1 word per track  byte-code start
//   6190  1 byte per track  next track of the same sound, 0 none
//   621C  60 bytes          phrase index per phrase position
//   B4A8  74 x 42 bytes     voice records
//   C1CD, C24B  words       phrase data address and length per phrase index
#pragma once

#include "board/romzip.h"
#include "tracker/song.h"

#include <array>
#include <string>
#include <utility>
#include <vector>

namespace tracker {

inline constexpr int GAME_VOICES = 74;
inline constexpr int GAME_PHRASES = 60;
inline constexpr u16 VOICE_TABLE = 0xB4A8;
inline constexpr u16 TRACK_START_TABLE = 0x6078;

struct GameSongInfo {
    int command = 0;  // lowest kind-7 command that plays the sound
    int sound = 0;    // 0-50
    std::string name;
    int tracks = 0;   // distinct YM2151 channels among the sound's tracks
    bool is_song = false;
};

struct GameSounds {
    bool ok = false;
    std::vector<Instrument> voices;
    std::vector<u16> voice_addresses;
    std::vector<GameSongInfo> songs;  // songs first, then effects
    std::vector<std::vector<u8>> phrases;
    std::vector<std::string> phrase_names;
    std::vector<u8> image;  // the first 0x10000 bytes of the sound program
};

// Fills `out` from the ROM set's sound program (emptied first); false with "no sound ROM" when
// the image is shorter than 0x10000 bytes.
bool load_game_sounds(RomSet const& rom, GameSounds& out, std::string& err);

// Converts the listed sound whose command is `command` into a game-mode song. `notes` (when
// given) receives the conversion notes; `rows_per_beat` 1 or more re-lays the song with
// respace. False with "no such sound", "the sound has no YM2151 tracks" or "the sound is
// empty"; `out` and `notes` change only on success.
bool import_song(GameSounds const& sounds, int command, Song& out, std::string& err,
                 std::string* notes, int rows_per_beat);

// Songs longer than this are cut there and play once.
inline constexpr s64 IMPORT_MAX_UNITS = 4687488;  // ten minutes of music units
// The most patterns an import keeps (what a song file reads back).
inline constexpr size_t IMPORT_MAX_PATTERNS = 1000;

// A read-only view of an image: bytes outside it read as 0.
struct Rom {
    std::vector<u8> const* image = nullptr;
    u8 byte(long long addr) const {
        return image && addr >= 0 && size_t(addr) < image->size() ? (*image)[size_t(addr)] : 0;
    }
    u16 word(long long addr) const { return u16(byte(addr) | byte(addr + 1) << 8); }
};

struct Event {
    enum Kind { NOTE = 0, REST = 1, END = 2, VOLUME = 3 };
    int kind = NOTE;
    s64 time = 0;        // music units
    s64 next_tick = 0;   // volume steps: the following tick
    int note = 0;        // note byte plus transposition, mod 256
    u8 duration = 0;
    u8 tied = 0;         // the previous note's duration byte had bit 7 set
    int voice = -1;      // voice set since the previous note, else -1
    int attenuation = 0, expression = 0;
    int fine = 0;        // key fraction / 4
    int pan = 0;         // output bits
    std::vector<std::pair<char, int>> effects;  // T tempo, I LFO from a voice, N noise
};

struct Track {
    int channel = 0;
    std::vector<Event> events;
    s64 end = -1;  // -1 while the track did not end
    s64 loop_start = 0, loop_length = 0;
    int loop_transpose = 0;
    int passes = 1;
    std::vector<std::pair<s64, int>> tempos;  // (time, tempo)
};

// Interprets tracks of one game sound; globals, the random seed and the notes carry over from
// one track to the next.
struct Interp {
    static constexpr int STEP_BUDGET = 200000;
    static constexpr s64 MAX_TIME = 4687488;  // ten minutes of music units
    static constexpr size_t STACK_LIMIT = 64;  // call and loop nesting

    Rom rom;
    std::vector<u16> voice_addresses;
    std::array<u8, 16> globals{};
    u32 seed = 0;
    std::string notes;

    // Runs from `start` until the track ends, repeats itself or gives up; `out` comes in with
    // end -1, passes 1 and everything else empty.
    void run(u16 start, int channel, Track& out);
};

}  // namespace tracker
