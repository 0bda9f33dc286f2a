/*
 * Fills a SoundRom image with plain, predictable table data, writes whole FM sounds into it, and
 * builds a matching 512-byte EEPROM image. The table writers only store bytes at fixed addresses,
 * so a test overrides an entry by writing it afterwards. Both default score lists come from two
 * small formulas, read once for the ROM tables as ASCII letters and once for the EEPROM as packed
 * letters, which keeps the two in agreement. EEPROM statistics go through encode_record, which
 * adds check bytes to ten data bytes and a header.
 */
#include "support/sound_rom_tables.h"

#include <algorithm>

namespace testsupport {
namespace {

constexpr u16 PERIOD_TABLE = 0x59C4;
constexpr u16 LEVEL_TABLE = 0x5AEA;
constexpr u16 FLAG_LEVELS = 0x5BEA;
constexpr u16 SLIDE_INTERVAL = 0x5C02;
constexpr u16 SLIDE_WEIGHTS = 0x5C0E;
constexpr u16 SHAPE_TABLE = 0x5C1E;
constexpr u16 KEY_SCALE_ROWS = 0xC0CC;
constexpr u16 PHRASE_INDEX = 0x621C;
constexpr u16 PHRASE_FLAGS = 0x6258;
constexpr u16 PHRASE_STARTS = 0xC1CD;
constexpr u16 PHRASE_LENGTHS = 0xC24B;
constexpr u16 BONUS = 0xF0A0;
constexpr u16 COIN_OFFSETS = 0xF14A;
constexpr u16 POSITIONS = 0xF366;
constexpr u16 POSITION_INDEX = 0xF46B;
constexpr u16 START_COST_TABLE = 0xF6F7;
constexpr u16 CONTINUE_COST_TABLE = 0xF6FF;
constexpr u16 DEFAULT_SCORES = 0xFE42;
constexpr u16 DEFAULT_SCORES2 = 0xFEBA;

const char* const LETTERS[20] = {"ACE", "BOB", "CAT", "DOT", "EVE", "FOX", "GUS",
                                 "HAL", "IVY", "JOE", "KIM", "LOU", "MAX", "NED",
                                 "OLA", "PAM", "QUI", "ROY", "SAM", "TED"};

// Maps 0x41-0x5E to 0-29, so 'A' is 0 and 'Z' is 25; everything else, such as a space, digit or
// lower-case letter, becomes 31. The result always fits the 5 bits pack_letters gives it.
u8 code_of(char c) {
    return c >= 0x41 && c <= 0x5E ? static_cast<u8>(c - 0x41) : 31;
}

}  // namespace

// Valid for k 0-19, falling from 50000 to 12000; LETTERS has no entry beyond that.
DefaultScore default_score(int k) {
    return {static_cast<u32>(50000 - 2000 * k), LETTERS[k]};
}
// Falls from 200 to 67 over k 0-19, so the value stays within a byte. The letters run backwards,
// which makes the two lists differ at every rank.
DefaultScore2 default_score2(int k) {
    return {static_cast<u8>(200 - 7 * k), LETTERS[19 - k]};
}

void service_tables(SoundRom& r) {
    for (int i = 0; i < 11; ++i) r.put8(static_cast<u16>(POSITIONS + i), RECORD_POSITIONS[i]);
    // POSITION_INDEX is the inverse of POSITIONS. All 16 entries get 0x80 first and the 11 used
    // ones are then overwritten; the other order would wipe the indices.
    for (int p = 0; p < 16; ++p) r.put8(static_cast<u16>(POSITION_INDEX + p), 0x80);
    for (int i = 0; i < 11; ++i)
        r.put8(static_cast<u16>(POSITION_INDEX + RECORD_POSITIONS[i]), static_cast<u8>(i));
    for (int i = 0; i < 8; ++i) r.put8(static_cast<u16>(BONUS + i), BONUS_THRESHOLDS[i]);
    for (int i = 0; i < 3; ++i) r.put8(static_cast<u16>(COIN_OFFSETS + i), COIN_STAT_OFFSETS[i]);
    for (int i = 0; i < 8; ++i) r.put8(static_cast<u16>(START_COST_TABLE + i), START_COSTS[i]);
    for (int i = 0; i < 4; ++i)
        r.put8(static_cast<u16>(CONTINUE_COST_TABLE + i), CONTINUE_COSTS[i]);
    for (int k = 0; k < 20; ++k) {
        const DefaultScore s = default_score(k);
        const u16 a = static_cast<u16>(DEFAULT_SCORES + 6 * k);
        // The score is stored high byte first: 50000 gives 00 C3 50. Twenty 6-byte entries end
        // exactly where DEFAULT_SCORES2 begins, so a longer list would run into it.
        r.put(a, {static_cast<u8>(s.score >> 16), static_cast<u8>(s.score >> 8),
                  static_cast<u8>(s.score), static_cast<u8>(s.letters[0]),
                  static_cast<u8>(s.letters[1]), static_cast<u8>(s.letters[2])});
        const DefaultScore2 t = default_score2(k);
        r.put(static_cast<u16>(DEFAULT_SCORES2 + 4 * k),
              {t.value, static_cast<u8>(t.letters[0]), static_cast<u8>(t.letters[1]),
               static_cast<u8>(t.letters[2])});
    }
}

void player_tables(SoundRom& r) {
    for (int n = 0; n < NOTES; ++n) {
        // Periods step by 8, so each value points back to its note: 0x0150 is note 10.
        r.put16(static_cast<u16>(PERIOD_TABLE + 2 * n), static_cast<u16>(0x0100 + 8 * n));
        r.put8(static_cast<u16>(KEY_CODES + n), static_cast<u8>(n));
    }
    for (int i = 0; i < 256; ++i) {
        r.put8(static_cast<u16>(LEVEL_TABLE + i), 0);
        r.put8(static_cast<u16>(KEY_SCALE_ROWS + i), 0);
    }
    for (int i = 0; i < 4; ++i) r.put8(static_cast<u16>(FLAG_LEVELS + i), 0);
    r.put16(SLIDE_INTERVAL, 0x0100);
    const std::array<u8, 16> weights = {0xFF, 0x80, 0x40, 0x20, 0x10, 0x08, 0x04, 0x02,
                                        0x01, 0x00, 0x40, 0x80, 0x20, 0x10, 0xFF, 0x08};
    for (int i = 0; i < 16; ++i) r.put8(static_cast<u16>(SLIDE_WEIGHTS + i), weights[i]);
    for (int i = 0; i < 128; ++i) r.put8(static_cast<u16>(SHAPE_TABLE + i), 0);
}

void system_codes(SoundRom& r) {
    // The position of a code in SYSTEM_CODES is its system-command index, so reordering that array
    // changes which routine each code reaches.
    for (size_t i = 0; i < SYSTEM_CODES.size(); ++i) r.system(SYSTEM_CODES[i], static_cast<u8>(i));
}

// The first two tables are indexed by `number`, the word tables by `entry`, so several numbers can
// share one start and length. Keep `number` below 60 and `entry` below 63: beyond that the writes
// run into the table that follows.
void phrase(SoundRom& r, u8 number, u8 entry, u8 flags, u16 start, u16 count) {
    r.put8(static_cast<u16>(PHRASE_INDEX + number), entry);
    r.put8(static_cast<u16>(PHRASE_FLAGS + number), flags);
    r.put16(static_cast<u16>(PHRASE_STARTS + 2 * entry), start);
    r.put16(static_cast<u16>(PHRASE_LENGTHS + 2 * entry), count);
}

Voice simple_voice(u8 connection, std::array<u8, 4> const& tl, std::array<u8, 4> const& mul, u8 feedback) {
    Voice v{};
    // 0xC0 turns on both the left and right outputs; feedback 5 with connection 4 gives 0xEC.
    v[0] = static_cast<u8>(0xC0 | (feedback & 7) << 3 | (connection & 7));
    for (size_t k = 0; k < 4; ++k) {
        // Operator blocks are 6 bytes each at offsets 4, 10, 16 and 22; bytes not set here stay 0.
        u8* op = &v[4 + 6 * k];
        op[0] = mul[k] & 0x0F;  // DT1 0, MUL
        op[1] = tl[k] & 0x7F;
        op[2] = 31;             // KS 0, AR 31
        op[5] = 0x0F;           // D1L 0, RR 15
    }
    return v;
}

void place_sound(SoundRom& r, FmSound const& s) {
    auto notes = [](Track& t, SongNotes const& list) {
        for (auto const& [n, d] : list) t.note(n, d);
    };
    for (size_t k = 0; k < s.channels.size(); ++k) {
        SongChannel const& c = s.channels[k];
        // Each channel's track has 0x100 bytes; a longer one would be overwritten by the next
        // channel's.
        Track t(static_cast<u16>(s.origin + 0x100 * k));
        t.voice(SoundRom::voice_address(c.voice));
        if (s.tempo) t.tempo(s.tempo);
        // An intro with 0 or 1 passes is written without a repeat pair and plays once.
        if (c.intro_passes > 1) t.repeat(static_cast<u8>(c.intro_passes));
        notes(t, c.intro);
        if (c.intro_passes > 1) t.repeat_end();
        if (c.loop.empty()) {
            t.end();
        } else {
            // No end event follows the loop, so the track depends on count 0 repeating without
            // end.
            t.repeat(0);
            notes(t, c.loop);
            t.repeat_end();
        }
        r.place(t);
        // Tracks are chained through their next-track number, and the last one gets 0, which
        // closes the chain.
        const bool last = k + 1 == s.channels.size();
        r.track(static_cast<u8>(s.first_track + k), s.priority, static_cast<u8>(s.first_list + k), t.origin(),
                last ? 0 : static_cast<u8>(s.first_track + k + 1));
    }
    r.sound(s.sound, s.first_track, s.retrigger);
    r.queued(s.code, CMD_START_SOUND, s.sound);
}

void looping_song(SoundRom& r, u8 code) {
    r.durations({7680, 3840, 1920, 960, 480, 240, 120, 7680, 7680, 7680, 7680, 7680, 7680, 7680, 7680, 7680});
    FmSound song(code, 1, 1, 0x8000);
    for (u8 k = 0; k < 4; ++k) {
        r.voice(k, simple_voice(7, {0, 0, 0, 0}));
        // Every channel uses the same duration indices, 3 then 2 in the intro and 2 then 3 in the
        // loop. Both passes therefore last 960 + 1920 units and the four channels stay in step.
        song.channels.emplace_back(k, SongNotes{{u8(40 + k), 3}, {u8(43 + k), 2}}, 2,
                                   SongNotes{{u8(36 + k), 2}, {u8(38 + k), 3}});
    }
    place_sound(r, song);
}

std::array<u8, 16> encode_record(u8 header, std::array<u8, 10> const& bytes) {
    std::array<u8, 16> w{};
    for (int i = 0; i < 10; ++i) w[RECORD_POSITIONS[i]] = bytes[i];
    w[RECORD_POSITIONS[10]] = header;
    // Check bytes sit at positions 1, 2, 4 and 8, each the XOR of the other positions whose number
    // contains that bit: byte 13 (8 + 4 + 1) enters w[1], w[4] and w[8]. The data positions must
    // avoid these four and 0. Skipping p == 1 << k keeps a check byte out of its own sum.
    for (int p = 3; p < 16; ++p)
        for (int k = 0; k < 4; ++k)
            if ((p >> k & 1) && p != (1 << k)) w[1 << k] ^= w[p];
    // Must come after the check bytes, since it covers them too. All 16 bytes then XOR to 0xFF,
    // which a record of all 0x00 or all 0xFF does not.
    u8 x = 0xFF;
    for (int p = 1; p < 16; ++p) x ^= w[p];
    w[0] = x;
    return w;
}

// Packs three 5-bit codes into 15 bits and leaves the top bit of the first byte clear. "BOB" has
// codes 1, 14, 1 and gives 05 C1.
std::array<u8, 2> pack_letters(std::string const& letters) {
    const u8 c1 = code_of(letters[0]), c2 = code_of(letters[1]), c3 = code_of(letters[2]);
    return {static_cast<u8>(c1 << 2 | c2 >> 3), static_cast<u8>((c2 & 7) << 5 | c3)};
}

std::vector<u8> default_score_area() {
    std::vector<u8> area;
    for (int k = 0; k < 20; ++k) {
        const DefaultScore s = default_score(k);
        const std::array<u8, 2> l = pack_letters(s.letters);
        area.insert(area.end(), {static_cast<u8>(s.score >> 16), static_cast<u8>(s.score >> 8),
                                 static_cast<u8>(s.score), l[0], l[1]});
    }
    for (int k = 0; k < 20; ++k) {
        const DefaultScore2 t = default_score2(k);
        const std::array<u8, 2> l = pack_letters(t.letters);
        // The value's low bit moves into the free top bit of the letters: 193 with "SAM" becomes
        // 60 C8 0C.
        area.insert(area.end(), {static_cast<u8>(t.value >> 1),
                                 static_cast<u8>(l[0] | (t.value & 1) << 7), l[1]});
    }
    return area;
}

std::vector<u8> eeprom_image(std::vector<u8> statistics) {
    if (statistics.empty()) {
        statistics.assign(110, 0);
        statistics[8] = 0xD0;
        statistics[9] = 0x07;
    }
    // A shorter list is padded with zeros and a longer one is cut to 110 bytes, ten for each of
    // the 11 records.
    statistics.resize(110, 0);
    std::vector<u8> image(512, 0xFF);
    for (int t = 0; t < 11; ++t) {
        std::array<u8, 10> bytes{};
        for (int i = 0; i < 10; ++i) bytes[i] = statistics[10 * t + i];
        // The header carries the record number in its upper nibble, 0x00 to 0xA0.
        const std::array<u8, 16> w = encode_record(static_cast<u8>(t << 4), bytes);
        std::copy(w.begin(), w.end(), image.begin() + 16 * t);
    }
    const std::vector<u8> area = default_score_area();
    // The area is 20 * 5 + 20 * 3 = 160 bytes, so from 0x160 it ends exactly at the image's end.
    // Bytes 0xB0-0x15F, between the records and the scores, stay 0xFF.
    std::copy(area.begin(), area.end(), image.begin() + 0x160);
    return image;
}

}  // namespace testsupport
