// The sound-ROM tables of the music player, speech and input services, placed into a SoundRom
// (sound_rom_builder.h): player tables (periods, key codes, levels, slides, shapes), phrase
// tables, the EEPROM record layout, coin and price tables, default high scores, a command
// code for every system command, and sounds of FM tracks.
//
//   testsupport::SoundRom r;
//   testsupport::service_tables(r);   // everything the start-up and the system commands read
//   testsupport::player_tables(r);    // flat levels: total level = the voice's TL
//   testsupport::system_codes(r);     // SYSTEM_CODES answered inside the NMI
#pragma once

#include "support/sound_rom_builder.h"

#include <array>
#include <string>
#include <utility>
#include <vector>

namespace testsupport {

// Codeword positions of record bytes 0-9 and of the header (index 10) in the images built here.
inline constexpr std::array<u8, 11> RECORD_POSITIONS = {15, 14, 13, 12, 11, 10, 9, 7, 6, 5, 3};

// Command codes of the system commands in the images built here (index = system-command
// table entry: 0 nmi_status ... 19 cmd_clear).
inline constexpr std::array<u8, 20> SYSTEM_CODES = {0x01, 0x02, 0x0A, 0x0B, 0x1A, 0x17, 0x1B,
                                                    0x0E, 0x1C, 0x18, 0x16, 0x1D, 0x0C, 0x1E,
                                                    0x0F, 0x10, 0x11, 0x14, 0x15, 0x1F};
// Codes by name, for readable tests.
namespace code {
inline constexpr u8 status = 0x01, b9 = 0x02, game_start = 0x0A, game_status = 0x0B,
                    set_option = 0x1A, counter_moves = 0x17, mixer = 0x1B, game_over = 0x0E,
                    send_26 = 0x1C, random = 0x18, count = 0x16, resume = 0x1D, players = 0x0C,
                    peek = 0x1E, high_score = 0x0F, high_score2 = 0x10, send_scores = 0x11,
                    send_times = 0x14, send_stats = 0x15, clear = 0x1F;
}

// The music player's key-code table: one byte for each of its notes.
inline constexpr u16 KEY_CODES = 0x5A88;
inline constexpr int NOTES = 98;

// Prices: credits per start by (players - 1) x 4 + price setting, and per continue.
inline constexpr std::array<u8, 8> START_COSTS = {1, 2, 1, 1, 2, 4, 2, 2};
inline constexpr std::array<u8, 4> CONTINUE_COSTS = {1, 2, 1, 1};
// Coin units per bonus coin by bonus-adder setting 1-7 (entry 0 unused).
inline constexpr std::array<u8, 8> BONUS_THRESHOLDS = {0, 4, 3, 5, 2, 6, 4, 3};
// Statistics offset of each coin channel's count.
inline constexpr std::array<u8, 3> COIN_STAT_OFFSETS = {4, 0, 2};

// One default high-score entry of each table.
struct DefaultScore {
    u32 score;  // 24 bits
    const char* letters;
};
struct DefaultScore2 {
    u8 value;  // the byte of the sound ROM (the 9-bit value is twice it plus its bit 0)
    const char* letters;
};
// Entry k of the two default tables in the images built here.
DefaultScore default_score(int k);
DefaultScore2 default_score2(int k);

// Record layout, prices, bonus and coin tables, default scores, an empty phrase table.
void service_tables(SoundRom& r);
// Periods (note n: 0x0100 + 8 n), key codes (n), flat level tables, slide weights and
// interval, zero shapes.
void player_tables(SoundRom& r);
// Every system command reachable by its SYSTEM_CODES code.
void system_codes(SoundRom& r);
// Phrase `number` as entry `entry` of the word tables: flags byte, first byte, count word.
void phrase(SoundRom& r, u8 number, u8 entry, u8 flags, u16 start, u16 count);

// A voice record of four operators at total levels `tl` (M1, M2, C1, C2; 0x7F is silent) and
// frequency multipliers `mul`: full attack, held at its level until the key is released, then
// a fast release; both outputs on (RL 3), feedback `feedback`, key fraction 0.
Voice simple_voice(u8 connection, std::array<u8, 4> const& tl, std::array<u8, 4> const& mul = {1, 1, 1, 1},
                   u8 feedback = 0);

// One channel of an FM sound: its voice record, notes played `intro_passes` times (a repeat
// when more than once), then notes played for ever; with none to loop, the track ends.
// Notes are (note, duration byte) pairs; note 0 is a rest.
using SongNotes = std::vector<std::pair<u8, u8>>;
struct SongChannel {
    int voice = 0;
    SongNotes intro;
    int intro_passes = 1;
    SongNotes loop;
    SongChannel(int voice, SongNotes intro, int intro_passes = 1, SongNotes loop = {})
        : voice(voice), intro(std::move(intro)), intro_passes(intro_passes), loop(std::move(loop)) {}
};
// A sound of FM tracks started by queued command `code`: channel k is track first_track + k,
// placed at origin + 0x100 k, on channel list first_list + k (8-15 are the YM2151 lists of
// the game's player sets, which the tracker's import reads as FM channels 1-8).
struct FmSound {
    u8 code, sound, first_track;
    u16 origin;
    u8 priority = 1;
    u8 tempo = 0x40;  // the tempo event's operand; 0: no tempo event
    bool retrigger = true;
    u8 first_list = 8;
    std::vector<SongChannel> channels;
    FmSound(u8 code, u8 sound, u8 first_track, u16 origin)
        : code(code), sound(sound), first_track(first_track), origin(origin) {}
};
void place_sound(SoundRom& r, FmSound const& s);
// The looping song of four FM channels that the tracker tests import: voices 0-3 audible,
// sound 1 from track 1 under queued command `code`, each channel two notes twice and then two
// notes for ever, at long note lengths (duration table 7680 units down to 120).
void looping_song(SoundRom& r, u8 code);

// The 16-byte codeword of a statistics record as the sound program writes it (header = type
// << 4 | sequence), with the positions above.
std::array<u8, 16> encode_record(u8 header, std::array<u8, 10> const& bytes);

// Packs three ASCII letters into the two bytes of a first-table entry.
std::array<u8, 2> pack_letters(std::string const& letters);

// The 160 bytes of the score area as the default tables above give them.
std::vector<u8> default_score_area();
// A 512-byte EEPROM image: record t (0-10) with sequence number 0 in slot t, slots 11-21
// erased, the default score area. `statistics` holds the 110 statistics bytes; by default all
// zero except the reset countdown (offsets 8-9) at 2000.
std::vector<u8> eeprom_image(std::vector<u8> statistics = {});

}  // namespace testsupport
