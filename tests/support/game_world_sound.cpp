#include "support/game_world_sound.h"

#include "support/sound_rom_tables.h"

#include <algorithm>
#include <initializer_list>
#include <string>
#include <vector>

namespace testsupport {
namespace {

constexpr u16 STARTUP_PHRASE = 0x5863;  // 32 bytes
constexpr u16 GATE_PHRASE = 0x9000;
// YM2151 note codes of C, C#, D ... B.
constexpr u8 NOTE_CODES[12] = {0x0E, 0x00, 0x01, 0x02, 0x04, 0x05, 0x06, 0x08, 0x09, 0x0A, 0x0C, 0x0D};

// Speech frames: {energy, repeat, pitch, K1..K10} (unvoiced frames are not used here); energy
// 15 stops the chip. Packed as the chip reads speak-external data: each field most significant
// bit first into a stream that fills every byte from bit 0 up.
struct Frame {
    int energy, repeat = 0, pitch = 0;
    std::array<int, 10> k{};
};
constexpr int K_BITS[10] = {5, 5, 4, 4, 4, 4, 4, 3, 3, 3};

std::vector<u8> pack_frames(std::vector<Frame> const& frames) {
    std::vector<u8> out;
    int bit = 0;
    auto put = [&](int value, int width) {
        for (int i = width - 1; i >= 0; --i, ++bit) {
            if (bit % 8 == 0) out.push_back(0);
            out.back() = static_cast<u8>(out.back() | ((value >> i) & 1) << (bit % 8));
        }
    };
    for (Frame const& f : frames) {
        put(f.energy, 4);
        if (f.energy == 0 || f.energy == 15) continue;
        put(f.repeat, 1);
        put(f.pitch, 6);
        if (f.repeat) continue;
        for (int i = 0; i < 10; ++i) put(f.k[size_t(i)], K_BITS[i]);
    }
    return out;
}

// A voiced vowel held `repeats` frames more at one pitch, per pitch given, then the stop frame.
std::vector<u8> vowels(std::initializer_list<int> pitches, int repeats) {
    std::vector<Frame> frames;
    for (int p : pitches) {
        frames.push_back({12, 0, p, {16, 16, 8, 8, 8, 8, 8, 4, 4, 4}});
        for (int r = 0; r < repeats; ++r) frames.push_back({12, 1, p});
    }
    frames.push_back({15});
    return pack_frames(frames);
}

using Notes = SongNotes;

// Voice records: 0 a sine (operator C2 alone), 1 a bass with its octave, 2 a pad, 3 a bell.
void place_voices(SoundRom& r) {
    r.voice(0, simple_voice(7, {0x7F, 0x7F, 0x7F, 0x08}));
    r.voice(1, simple_voice(7, {0x7F, 0x7F, 0x10, 0x18}, {1, 1, 1, 2}));
    r.voice(2, simple_voice(7, {0x20, 0x24, 0x28, 0x2C}, {1, 2, 3, 4}));
    r.voice(3, simple_voice(7, {0x14, 0x28, 0x30, 0x38}, {2, 3, 5, 7}));
}

void place_songs(SoundRom& r) {
    // Town tune: every loop is 6144 units long (16 x 384, 8 x 768, 4 x 1536).
    FmSound town(TOWN_TUNE_CODE, 1, 1, 0x8000);
    town.retrigger = false;
    Notes opening;
    for (u8 n : TOWN_OPENING) opening.push_back({n, 5});
    Notes lead;
    for (u8 n : {65, 63, 61, 63, 65, 65, 65, 63, 63, 63, 65, 68, 68, 65, 63, 61}) lead.push_back({n, 4});
    const Notes waiting = {{0, 6}, {0, 6}};  // the opening's length
    town.channels = {
        {0, opening, 1, lead},
        {1, waiting, 1, {{37, 5}, {32, 5}, {34, 5}, {30, 5}, {37, 5}, {32, 5}, {37, 5}, {37, 5}}},
        {2, waiting, 1, {{49, 6}, {46, 6}, {42, 6}, {44, 6}}},
        {3, waiting, 1, {{73, 5}, {68, 5}, {70, 5}, {65, 5}, {73, 5}, {68, 5}, {65, 5}, {68, 5}}},
    };
    place_sound(r, town);

    FmSound fanfare(TURN_FANFARE_CODE, 2, 5, 0x8400);
    fanfare.channels = {
        {0, {{61, 3}, {65, 3}, {68, 3}, {73, 5}}},
        {1, {{37, 6}}},
        {2, {{49, 6}}},
        {3, {{0, 5}, {73, 5}}},
    };
    place_sound(r, fanfare);
}

void place_effects(SoundRom& r) {
    FmSound credit(CREDIT_JINGLE_CODE, 3, 9, 0x8800);
    credit.priority = 3;
    credit.first_list = 12;
    credit.channels = {{3, {{73, 3}, {77, 3}, {80, 3}, {85, 4}}}, {0, {{61, 3}, {65, 3}, {68, 3}, {73, 4}}}};
    place_sound(r, credit);

    struct Effect {
        u8 code, sound, track;
        u16 origin;
        u8 list;
        SongChannel channel;
    };
    const Effect effects[] = {
        {KICK_CODE, 4, 11, 0x8A00, 14, {1, {{25, 3}}}},
        {JUMP_CODE, 5, 12, 0x8B00, 15, {3, {{61, 3}, {68, 3}}}},
        {LANDING_CODE, 6, 13, 0x8C00, 15, {1, {{30, 3}}}},
    };
    for (Effect const& e : effects) {
        FmSound s(e.code, e.sound, e.track, e.origin);
        s.priority = 3;
        s.first_list = e.list;
        s.channels = {e.channel};
        place_sound(r, s);
    }

    FmSound park(PARK_START_CODE, 7, 14, 0x8D00);
    park.priority = 3;
    park.first_list = 12;
    park.channels = {{0, {{61, 5}}}, {2, {{65, 5}}}, {3, {{68, 5}}}};
    place_sound(r, park);
}

}  // namespace

void place_world_sounds(SoundRom& r) {
    r.player_set(0, 0x1850, 2, 32);
    r.player_set(1, 0x1800, 0, 24);
    r.player_set(2, 0x1830, 3, 28);
    // Key codes: note n is n - 1 semitones above C-0; C takes the top code of the octave below.
    for (int n = 1; n < NOTES; ++n) {
        const int i = (n - 1) % 12, octave = (n - 1) / 12 - (i == 0 ? 1 : 0);
        r.put8(static_cast<u16>(KEY_CODES + n), octave > 7 ? 0x7E : static_cast<u8>(std::max(octave, 0) << 4 | NOTE_CODES[i]));
    }
    place_voices(r);
    place_songs(r);
    place_effects(r);
    r.queued(MUSIC_STOP_CODE, CMD_STOP_CLASS, 1);

    // Speech: the start-up phrase (32 bytes, held 19 frames) and phrase 1 for the park gate,
    // which lowers the music by 4 while it plays.
    std::vector<u8> startup = vowels({20}, 18);
    startup.resize(32, 0);
    r.put(STARTUP_PHRASE, startup);
    const std::vector<u8> gate = vowels({20, 26, 32}, 6);
    r.put(GATE_PHRASE, gate);
    phrase(r, 1, 1, 0x04, GATE_PHRASE, static_cast<u16>(gate.size()));
    r.queued(GATE_SPEECH_CODE, CMD_SPEAK, 1);
}

}  // namespace testsupport
