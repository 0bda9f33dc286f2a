#include "tracker/romimport.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <set>

namespace tracker {
namespace {

constexpr u16 ATTENUATION_TABLE = 0x5788;
constexpr u16 DURATION_TABLE = 0x5BEE;
constexpr u16 COMMAND_KINDS = 0x5D58;
constexpr u16 COMMAND_PARAMS = 0x5E11;
constexpr u16 SOUND_TRACKS = 0x5EFA;
constexpr u16 TRACK_CHANNELS = 0x5FEC;
constexpr u16 TRACK_NEXT = 0x6190;
constexpr u16 PHRASE_INDEX = 0x621C;
constexpr u16 PHRASE_STARTS = 0xC1CD;
constexpr u16 PHRASE_LENGTHS = 0xC24B;
constexpr int COMMANDS = 185;
constexpr int SOUNDS = 51;
constexpr int CHAIN_LIMIT = 16;

char const* const RANDOM_NOTE =
    "the game picks some parts or notes at random as it plays; the import took one choice\n";

std::string format(char const* fmt, auto... args) {
    char buf[128];
    std::snprintf(buf, sizeof buf, fmt, args...);
    return buf;
}

void note_once(std::string& notes, std::string const& line) {
    if (notes.find(line) == std::string::npos) notes += line;
}

// Voice record layout: 0 RL/FB/CON, 2 key fraction (bits 7-2), 3 PMS/AMS, 4-27 four
// operators of DT1/MUL, TL, KS/AR, AM/D1R, DT2/D2R, D1L/RR, 28-35 per operator a curve flag
// (bit 7 of 28 + 2k) and KSL/VS (29 + 2k), 36-39 LFO registers 18, 19 (PMD), 19 (AMD), 1B,
// 41 noise.
Instrument voice_instrument(Rom const& rom, u16 address, int index) {
    auto b = [&](int n) { return rom.byte(address + n); };
    Instrument ins;
    ins.name = format("Voice %02d", index);
    ins.origin = format("the game's voice %d (sound ROM %04X)", index, unsigned(address));
    ins.con = b(0) & 7;
    ins.fb = (b(0) >> 3) & 7;
    ins.pan = b(0) >> 6;
    ins.fine = s8(b(2) >> 2);
    ins.pms = (b(3) >> 4) & 7;
    ins.ams = b(3) & 3;
    ins.lfo = {true, b(36), b(37), b(38), b(39)};
    for (int k = 0; k < 4; ++k) {
        int o = 4 + 6 * k;
        Operator& op = ins.ops[size_t(k)];
        op.dt1 = (b(o) >> 4) & 7;
        op.mul = b(o) & 15;
        op.tl = b(o + 1) & 0x7F;
        op.ks = b(o + 2) >> 6;
        op.ar = b(o + 2) & 31;
        op.am = b(o + 3) >> 7;
        op.d1r = b(o + 3) & 31;
        op.dt2 = b(o + 4) >> 6;
        op.d2r = b(o + 4) & 31;
        op.d1l = b(o + 5) >> 4;
        op.rr = b(o + 5) & 15;
        op.ksl = b(29 + 2 * k) >> 4;
        op.vs = b(29 + 2 * k) & 15;
        op.curve = k == 0 ? 0 : b(28 + 2 * k) >> 7;
    }
    return ins;
}

}  // namespace

bool load_game_sounds(RomSet const& set, GameSounds& out, std::string& err) {
    out = GameSounds{};
    if (set.sound_rom.size() < 0x10000) {
        err = "no sound ROM";
        return false;
    }
    out.image.assign(set.sound_rom.begin(), set.sound_rom.begin() + 0x10000);
    Rom const rom{&out.image};

    for (int i = 0; i < GAME_VOICES; ++i) {
        u16 a = u16(VOICE_TABLE + 42 * i);
        out.voice_addresses.push_back(a);
        out.voices.push_back(voice_instrument(rom, a, i));
    }

    std::map<int, int> command_of;  // sound -> lowest command
    for (int c = 0; c < COMMANDS; ++c)
        if (rom.byte(COMMAND_KINDS + c) == 7) command_of.emplace(rom.byte(COMMAND_PARAMS + c), c);

    std::vector<GameSongInfo> songs, effects;
    for (auto const& [s, c] : command_of) {
        if (s >= SOUNDS) continue;
        std::set<int> channels;
        int fm_tracks = 0;
        int d = rom.byte(SOUND_TRACKS + s);
        for (int link = 0; link < CHAIN_LIMIT; ++link) {
            int ch = rom.byte(TRACK_CHANNELS + d) - 8;
            if (ch >= 0 && ch < 8) channels.insert(ch), ++fm_tracks;
            d = rom.byte(TRACK_NEXT + d);
            if (d == 0) break;
        }
        if (fm_tracks == 0) continue;
        GameSongInfo info;
        info.command = c;
        info.sound = s;
        info.tracks = int(channels.size());
        info.is_song = info.tracks > 3;
        info.name = s == 0          ? format("Test tune (sound %02X)", s)
                    : info.is_song ? format("Song %02X", s)
                                   : format("Effect %02X", s);
        (info.is_song ? songs : effects).push_back(info);
    }
    out.songs = std::move(songs);
    out.songs.insert(out.songs.end(), effects.begin(), effects.end());

    for (int k = 0; k < GAME_PHRASES; ++k) {
        int p = rom.byte(PHRASE_INDEX + k);
        int address = rom.word(PHRASE_STARTS + 2 * p);
        int length = rom.word(PHRASE_LENGTHS + 2 * p);
        std::vector<u8> data;
        if (address >= 0x4000 && address + length <= 0x10000 && length < 0x4000 && length != 0)
            data.assign(out.image.begin() + address, out.image.begin() + address + length);
        out.phrases.push_back(std::move(data));
        out.phrase_names.push_back(format("Phrase %02X (%u bytes)", k, unsigned(length)));
    }
    out.ok = true;
    return true;
}

// ---- interpreter ---------------------------------------------------------------------------

namespace {

struct LoopEntry {
    int address;
    int count;
    bool endless;
};

struct Slide {
    bool active = false, stop_after = false;
    int countdown = 0, remaining = 0, rate = 0, fraction = 0;
};

struct Run {
    Interp& in;
    Track& out;
    int pc;
    s64 time = 0;
    u8 transpose = 0, key_fraction = 7;
    int attenuation = 0, expression = 0, pan = 0, tempo = 16;
    u8 a = 0, last = 0;
    bool random = false;
    int voice = -1;
    bool voice_changed = false, tied = false;
    std::vector<std::pair<char, int>> pending;
    std::vector<int> calls;
    std::vector<LoopEntry> loops;
    Slide slide;
    s64 next_boundary = 16, last_boundary = 0;
    std::map<std::vector<int>, std::pair<s64, u8>> seen;
    bool stopped = false;

    Run(Interp& interp, Track& track, int start) : in(interp), out(track), pc(start) {}

    u8 byte(long long addr) const { return in.rom.byte(addr); }
    u16 word(long long addr) const { return in.rom.word(addr); }

    u8 draw_random() {
        in.seed = in.seed * 1103515245u + 12345u;
        return u8((in.seed >> 16) & 255);
    }
    void random_notice() { note_once(in.notes, RANDOM_NOTE); }
    void give_up() {
        in.notes += "a track did not finish\n";
        stopped = true;
    }

    Event state_event(int kind, s64 at) const {
        Event e;
        e.kind = kind;
        e.time = at;
        e.attenuation = attenuation;
        e.expression = expression;
        e.fine = key_fraction / 4;
        e.pan = kind == Event::END || kind == Event::VOLUME ? 3 : pan;
        return e;
    }
    void finish(s64 at) {
        out.events.push_back(state_event(Event::END, at));
        out.end = at;
        stopped = true;
    }

    void set_tempo(int t) {
        tempo = t;
        pending.emplace_back('T', tempo);
        out.tempos.emplace_back(time, tempo);
    }

    void slide_step() {
        int r = std::abs(slide.rate);
        slide.fraction += r & 255;
        int carry = slide.fraction / 256;
        slide.fraction &= 255;
        int delta = r / 256 + carry;
        if (delta) attenuation += slide.rate < 0 ? delta : -delta;
    }

    void slide_tick(s64 b, s64 s) {
        if (slide.remaining != 0) {
            slide.countdown -= tempo;
            if (slide.countdown < 0) {
                slide.countdown = 240;
                slide.remaining = std::max(slide.remaining - 8, 0);
                int before = attenuation;
                slide_step();
                if (attenuation != before) {
                    Event e = state_event(Event::VOLUME, b);
                    e.next_tick = b + s;
                    out.events.push_back(std::move(e));
                }
            }
        } else {
            slide.active = false;
            if (slide.stop_after) finish(b);
        }
    }

    // Value of a load or test selector; selector 5 draws a random value.
    int selector_value(int sel) {
        switch (sel) {
        case 0: return 0;
        case 1: return tempo;
        case 2: return transpose;
        case 3: return expression;
        case 4: return key_fraction;
        case 5: random = true; return draw_random();
        default: return sel <= 21 ? in.globals[size_t(sel - 6)] : last;
        }
    }

    void jump(int target) {
        std::vector<int> key = {target, key_fraction, attenuation, expression, pan, tempo,
                                random ? -1 : a, random ? -1 : last, voice,
                                slide.active ? slide.remaining : -1};
        key.insert(key.end(), calls.begin(), calls.end());
        key.push_back(-1);
        for (LoopEntry const& l : loops) key.push_back(l.address), key.push_back(l.count);
        key.push_back(-2);
        key.insert(key.end(), in.globals.begin(), in.globals.end());
        auto [it, fresh] = seen.try_emplace(std::move(key), time, transpose);
        if (!fresh) {
            out.loop_start = it->second.first;
            out.loop_length = time - it->second.first;
            out.loop_transpose = s8(u8(transpose - it->second.second));
            stopped = true;
            return;
        }
        pc = target;
    }

    void note_step(u8 value, u8 d) {
        if (d == 0) {
            if (calls.empty()) {
                finish(time);
            } else {
                pc = calls.back();
                calls.pop_back();
            }
            return;
        }
        if (slide.active && slide.remaining != 0) {
            slide.countdown = 240;
            slide.remaining = std::max(slide.remaining - 8, 0);
            slide_step();
        } else if (slide.active) {
            slide.active = false;
            if (slide.stop_after) {
                finish(last_boundary);
                return;
            }
        }
        Event e = state_event(value == 0 ? Event::REST : Event::NOTE, time);
        e.note = value == 0 ? 0 : (value + transpose) & 255;
        e.duration = d;
        e.tied = tied;
        e.voice = voice_changed ? voice : -1;
        e.effects = std::move(pending);
        pending.clear();
        out.events.push_back(std::move(e));

        s64 length = word(DURATION_TABLE + 2 * (d & 15));
        if (d & 0x40) length += length / 2;
        time += length;
        if (time > Interp::MAX_TIME) {
            in.notes += "a track is longer than ten minutes; cut there\n";
            out.end = time;
            stopped = true;
            return;
        }
        s64 s = tempo == 0 ? 1 : tempo;
        if (time >= next_boundary) {
            while (next_boundary + s <= time) {
                if (slide.active) {
                    slide_tick(next_boundary, s);
                    if (stopped) return;
                }
                next_boundary += s;
            }
            last_boundary = next_boundary;
            next_boundary += s;
        }
        voice_changed = false;
        tied = d & 0x80;
    }

    void step() {
        if (pc < 0x4000 || pc > 0xFFFE) {
            in.notes += "a track runs out of the sound ROM\n";
            stopped = true;
            return;
        }
        int const start = pc;
        u8 const code = byte(start);
        u8 const op = byte(start + 1);
        pc = start + 2;
        int const addr = word(start + 1);
        if (code < 0x80) {
            note_step(code, op);
            return;
        }
        switch (code) {
        case 0x80: set_tempo(op / 4); break;
        case 0x81: set_tempo((tempo + op) & 255); break;
        case 0x82: attenuation = -s8(byte(ATTENUATION_TABLE + (op & 15))); break;
        case 0x83:
        case 0xA1: attenuation -= s8(op); break;
        case 0x84: transpose = op; break;
        case 0x85: transpose = u8(transpose + op); break;
        case 0x86:
        case 0x87:
            pc = start + 3;
            in.notes += "a POKEY envelope command on the YM2151 (ignored)\n";
            break;
        case 0x8D:
            if (calls.size() >= Interp::STACK_LIMIT) return give_up();
            calls.push_back(start + 3);
            pc = addr;
            break;
        case 0x8E:
            if (loops.size() >= Interp::STACK_LIMIT) return give_up();
            loops.push_back({start + 2, op == 0 ? 256 : op, op == 0});
            break;
        case 0x8F:
            if (loops.empty()) break;
            if (loops.back().endless) {
                jump(loops.back().address);
            } else if (--loops.back().count <= 0) {
                loops.pop_back();
            } else {
                pc = loops.back().address;
            }
            break;
        case 0x97:
            if (slide.active && slide.stop_after) break;
            slide = {true, true, 240, 512, -384, 0};
            break;
        case 0x99: jump(addr); break;
        case 0x9D: {
            pc = start + 3;
            auto it = std::find(in.voice_addresses.begin(), in.voice_addresses.end(), addr);
            if (it == in.voice_addresses.end()) {
                voice = -1;
                in.notes += "a voice outside the voice table\n";
                break;
            }
            voice = int(it - in.voice_addresses.begin());
            key_fraction = byte(addr + 2);
            attenuation = 0;
            pan = byte(addr) >> 6;
            voice_changed = true;
            break;
        }
        case 0x9E: {
            pc = start + 3;
            auto it = std::find(in.voice_addresses.begin(), in.voice_addresses.end(), addr);
            if (it != in.voice_addresses.end())
                pending.emplace_back('I', int(it - in.voice_addresses.begin()));
            break;
        }
        case 0x9F:
            pc = start + 3;
            pending.emplace_back('N', byte(addr + 41));
            break;
        case 0xA0: pan = op & 3; break;
        case 0xA2: expression = s8(u8(0 - op)); break;
        case 0xA3: expression = std::clamp(expression - s8(op), -128, 127); break;
        case 0xA4: {
            pc = start + 3;
            if (slide.active && slide.stop_after) break;
            u8 b2 = byte(start + 2);
            slide = {true, false, 240, (op >> 3) * 256, s8(b2) * 8 + (op & 7), 0};
            break;
        }
        case 0xA6: key_fraction = u8((op * 4) & 0xFC); break;
        case 0xA7: {
            u16 v = u16(transpose * 256 + key_fraction + s8(op) * 4);
            transpose = u8(v >> 8);
            key_fraction = u8(v);
            break;
        }
        case 0xA9: last = a = u8(a + op); break;
        case 0xAA: last = a = u8(a - op); break;
        case 0xAB: last = a = a & op; break;
        case 0xAE:
            if (random) random_notice();
            jump(word(start + 1 + 2 * a));
            break;
        case 0xB0:
            if (random && op <= 4) random_notice();
            switch (op) {
            case 0: attenuation = -s8(byte(ATTENUATION_TABLE + (a & 15))); break;
            case 1: set_tempo(a / 4); break;
            case 2: transpose = a; break;
            case 3: expression = s8(u8(0 - a)); break;
            case 4: key_fraction = u8(a * 4); break;
            default:
                if (op >= 6 && op <= 21) in.globals[size_t(op - 6)] = a;
            }
            break;
        case 0xB2:
            random = false;
            a = u8(selector_value(op));
            break;
        case 0xB5:
        case 0xB6:
        case 0xB7:
        case 0xB8: {
            int target = word(start + 2);
            s8 w = s8(u8(selector_value(op)));
            if (op == 5 || (op > 21 && random)) random_notice();
            bool taken = code == 0xB5   ? w == 0
                         : code == 0xB6 ? w != 0
                         : code == 0xB7 ? w >= 0
                                        : w < 0;
            if (taken)
                jump(target);
            else
                pc = start + 4;
            break;
        }
        default:
            if (code >= 0xBB) {
                out.end = time;
                stopped = true;
            } else {
                note_once(in.notes, format("command %02X is not converted\n", unsigned(code)));
            }
        }
    }
};

}  // namespace

void Interp::run(u16 start, int channel, Track& out) {
    out.channel = channel;
    Run r(*this, out, start);
    for (int budget = STEP_BUDGET; !r.stopped;) {
        r.step();
        if (r.stopped) break;
        if (--budget == 0) r.give_up();
    }
}

}  // namespace tracker
