/*
 * Turns sounds in the game's sound ROM into editable songs. load_game_sounds must come first: it
 * copies the ROM image, decodes the voices and phrases, and lists the sounds that a trial
 * import_song accepts. import_song then runs a sound's tracks one after another through
 * Interp::run, where a Run steps through the track's commands and emits Events timed in units.
 * From those events it works out length and loop, unrolls the loops, picks a row length that fits
 * the event times, fills one long grid of cells and cuts that into patterns. The tracks share one
 * Interp, so globals, random seed and notes carry over from track to track.
 */
#include "tracker/romimport.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <climits>
#include <map>
#include <numeric>
#include <set>

namespace tracker {
namespace {

// Addresses in the 64 KB image. The duration, phrase start and phrase length tables hold 16-bit
// words, so their index is doubled; the other tables here are read byte by byte.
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
// Bounds the walk along TRACK_NEXT, so a chain that does not come back to 0 still ends after 16
// tracks.
constexpr int CHAIN_LIMIT = 16;

// Ends in a newline because import_song splits the collected notes at newlines before counting
// repeats.
char const* const RANDOM_NOTE =
    "the game picks some parts or notes at random as it plays; the import took one choice\n";

// The text is cut at 127 characters by the buffer; the arguments must match the printf codes in
// `fmt`.
std::string format(char const* fmt, auto... args) {
    char buf[128];
    std::snprintf(buf, sizeof buf, fmt, args...);
    return buf;
}

// Looks for the text anywhere in the notes, so a line that is part of an earlier one also counts
// as present.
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
    // The fraction sits in bits 7-2, so the shift gives 0-63. state_event divides its key fraction
    // by 4 for the same scale, which lets import_song compare the two directly.
    ins.fine = s8(b(2) >> 2);
    ins.pms = (b(3) >> 4) & 7;
    ins.ams = b(3) & 3;
    ins.lfo = {true, b(36), b(37), b(38), b(39)};
    for (int k = 0; k < 4; ++k) {
        // Six bytes per operator: the groups start at 4, 10, 16 and 22, and the last one ends at
        // byte 27.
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
        // Operator 0 gets 0 without a look at its byte; the others take bit 7 of bytes 30, 32 and
        // 34.
        op.curve = k == 0 ? 0 : b(28 + 2 * k) >> 7;
    }
    return ins;
}

}  // namespace

// Clears `out` first and sets `ok` as its last act, so a failed load leaves no half-filled result.
bool load_game_sounds(RomSet const& set, GameSounds& out, std::string& err) {
    out = GameSounds{};
    // The size check keeps the copy below in range; a larger ROM contributes its first 64 KB.
    if (set.sound_rom.size() < 0x10000) {
        err = "no sound ROM";
        return false;
    }
    out.image.assign(set.sound_rom.begin(), set.sound_rom.begin() + 0x10000);
    Rom const rom{&out.image};

    for (int i = 0; i < GAME_VOICES; ++i) {
        // Records are 42 bytes apart. The two lists stay parallel: the interpreter finds a voice
        // address in the first and uses its position as an index into the second.
        u16 a = u16(VOICE_TABLE + 42 * i);
        out.voice_addresses.push_back(a);
        out.voices.push_back(voice_instrument(rom, a, i));
    }

    std::map<int, int> command_of;  // sound -> lowest command
    // Commands are visited in rising order and emplace leaves an existing key alone: if commands
    // 12 and 40 both start sound 5, 12 is kept.
    for (int c = 0; c < COMMANDS; ++c)
        if (rom.byte(COMMAND_KINDS + c) == 7) command_of.emplace(rom.byte(COMMAND_PARAMS + c), c);

    std::vector<GameSongInfo> songs, effects;
    for (auto const& [s, c] : command_of) {
        // The parameter is a whole byte, so it can lie beyond the 51 entries of the track table.
        if (s >= SOUNDS) continue;
        std::set<int> channels;
        int fm_tracks = 0;
        int d = rom.byte(SOUND_TRACKS + s);
        for (int link = 0; link < CHAIN_LIMIT; ++link) {
            // Channel bytes 8-15 stand for FM channels 0-7. Tracks on other channels are passed
            // over, but the chain is still followed through them.
            int ch = rom.byte(TRACK_CHANNELS + d) - 8;
            if (ch >= 0 && ch < 8) channels.insert(ch), ++fm_tracks;
            d = rom.byte(TRACK_NEXT + d);
            if (d == 0) break;
        }
        if (fm_tracks == 0) continue;
        GameSongInfo info;
        info.command = c;
        info.sound = s;
        // Counts distinct channels, so two tracks on one channel count once. Four channels make a
        // song, three an effect.
        info.tracks = int(channels.size());
        info.is_song = info.tracks > 3;
        info.name = s == 0          ? format("Test tune (sound %02X)", s)
                    : info.is_song ? format("Song %02X", s)
                                   : format("Effect %02X", s);
        (info.is_song ? songs : effects).push_back(info);
    }
    // Songs come before effects, and both run in order of sound number because the map is sorted
    // by it.
    out.songs = std::move(songs);
    out.songs.insert(out.songs.end(), effects.begin(), effects.end());

    // Only sounds that convert are listed.
    std::vector<GameSongInfo> convertible;
    // import_song looks the command up in out.songs, so the unfiltered list has to be in place
    // during these trials and is replaced only after the last one.
    for (GameSongInfo const& s : out.songs) {
        Song scratch;
        std::string why;
        if (import_song(out, s.command, scratch, why, nullptr, 0)) convertible.push_back(s);
    }
    out.songs = std::move(convertible);

    for (int k = 0; k < GAME_PHRASES; ++k) {
        int p = rom.byte(PHRASE_INDEX + k);
        int address = rom.word(PHRASE_STARTS + 2 * p);
        int length = rom.word(PHRASE_LENGTHS + 2 * p);
        std::vector<u8> data;
        // A phrase that starts below 4000, runs past the image, is empty or is 4000 bytes or
        // longer gets an empty entry instead of being dropped, which keeps list positions equal to
        // phrase numbers.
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

// `address` is the first command of the loop body and `count` the passes left. For an endless loop
// the count stays at 256 and is not used up.
struct LoopEntry {
    int address;
    int count;
    bool endless;
};

// A running attenuation change. `countdown` is in units and loses the tempo at each tick;
// `remaining` drops by 8 per step until 0 ends the slide; `rate` is in 1/256 of an attenuation
// step, with the part below one step kept in `fraction`. With `stop_after` the track ends along
// with the slide.
struct Slide {
    bool active = false, stop_after = false;
    int countdown = 0, remaining = 0, rate = 0, fraction = 0;
};

// The state of one track while it is interpreted. step handles one command at `pc`; note_step is
// where events are emitted and `time` moves on. Globals, seed and notes live in the shared Interp,
// so changing the order in which tracks run can change what they play.
struct Run {
    Interp& in;
    Track& out;
    int pc;
    s64 time = 0;
    u8 transpose = 0, key_fraction = 7;
    int attenuation = 0, expression = 0, pan = 0, tempo = 16;
    u8 a = 0, last = 0;
    // Set by a random draw and cleared by the next 0xB2 load. While it is set, jump leaves `a` and
    // `last` out of its comparison, since random values would hide a repeated state.
    bool random = false;
    int voice = -1;
    bool voice_changed = false, tied = false;
    // Effects met between notes; the next note or rest event takes them along.
    std::vector<std::pair<char, int>> pending;
    std::vector<int> calls;
    std::vector<LoopEntry> loops;
    Slide slide;
    // Ticks of the slide clock, one tempo apart; the first falls at 16, the starting tempo.
    s64 next_boundary = 16, last_boundary = 0;
    // Player state at a jump, mapped to the time and transpose when it was first met.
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
    // Stops without an end event and leaves out.end as it was.
    void give_up() {
        in.notes += "a track did not finish\n";
        stopped = true;
    }

    // Snapshot of the sound state at time `at`; note, duration, voice and effects are left to the
    // caller. End and volume events get a fixed pan of 3, which import_song does not read.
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
    // The track ends: an end event, tied when the last note was (the game then keys it off
    // only with the end).
    void finish(s64 at) {
        Event e = state_event(Event::END, at);
        e.tied = tied;
        out.events.push_back(std::move(e));
        out.end = at;
        stopped = true;
    }

    // The value goes three ways: into the state that paces slides, as a T effect on the next
    // event, and into the list that import_song searches for clashes between tracks.
    void set_tempo(int t) {
        tempo = t;
        pending.emplace_back('T', tempo);
        out.tempos.emplace_back(time, tempo);
    }

    // Works on the size of the rate and applies the sign last; a negative rate raises attenuation.
    // With rate -384 the first step leaves fraction 128 and adds 1, the second carries and adds 2,
    // so the mean is 1.5 per step.
    void slide_step() {
        int r = std::abs(slide.rate);
        slide.fraction += r & 255;
        int carry = slide.fraction / 256;
        slide.fraction &= 255;
        int delta = r / 256 + carry;
        if (delta) attenuation += slide.rate < 0 ? delta : -delta;
    }

    // One slide tick at time `b`, lasting `s` units. At tempo 16 the countdown goes from 240 to 0
    // in 15 ticks and the 16th takes the step. A volume event is emitted only when the attenuation
    // really changed; its next_tick tells import_song how far it may be moved to reach a row
    // start.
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
        // `sel` comes from a byte and is at least 6 here, so 6-21 map to globals 0-15; higher
        // selectors give the last arithmetic result.
        default: return sel <= 21 ? in.globals[size_t(sel - 6)] : last;
        }
    }

    // Goes to `target`, or ends the track when it has jumped there before in the same state. Jumps
    // at 3840 and again at 11520 give loop_start 3840 and loop_length 7680. Transpose is kept out
    // of the key and stored as a value, so a loop that climbs with each pass is still recognised
    // and its shift recorded.
    void jump(int target) {
        std::vector<int> key = {target, key_fraction, attenuation, expression, pan, tempo,
                                random ? -1 : a, random ? -1 : last, voice,
                                slide.active ? slide.remaining : -1};
        key.insert(key.end(), calls.begin(), calls.end());
        // The -1 and -2 markers separate the variable-length lists, so different stacks cannot
        // build the same key.
        key.push_back(-1);
        for (LoopEntry const& l : loops) key.push_back(l.address), key.push_back(l.count);
        key.push_back(-2);
        key.insert(key.end(), in.globals.begin(), in.globals.end());
        auto [it, fresh] = seen.try_emplace(std::move(key), time, transpose);
        if (!fresh) {
            out.loop_start = it->second.first;
            out.loop_length = time - it->second.first;
            // The wrap through u8 gives a signed difference: from 2 down to 0 is 254, stored as
            // -2.
            out.loop_transpose = s8(u8(transpose - it->second.second));
            stopped = true;
            return;
        }
        pc = target;
    }

    void note_step(u8 value, u8 d) {
        // Duration 0 is not a note: it returns from the latest 0x8D call, or ends the track when
        // no call is open.
        if (d == 0) {
            if (calls.empty()) {
                finish(time);
            } else {
                pc = calls.back();
                calls.pop_back();
            }
            return;
        }
        // A note restarts the countdown and takes one slide step at once, before its event is
        // built, so the event carries the new attenuation. A slide that has run out is closed
        // here, and one with stop_after ends the track at the last tick boundary instead of the
        // current time.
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
        // The sum wraps at 256, which makes large transposes act as negative ones: 60 + 254 gives
        // 58.
        e.note = value == 0 ? 0 : (value + transpose) & 255;
        e.duration = d;
        e.tied = tied;
        // The voice goes out only with the first note or rest after a change; -1 means the
        // instrument stays.
        e.voice = voice_changed ? voice : -1;
        e.effects = std::move(pending);
        pending.clear();
        out.events.push_back(std::move(e));

        // The low four bits pick the length and bit 6 adds half of it, so 480 becomes 720.
        s64 length = word(DURATION_TABLE + 2 * (d & 15));
        if (d & 0x40) length += length / 2;
        time += length;
        if (time > Interp::MAX_TIME) {
            in.notes += "a track is longer than ten minutes; cut there\n";
            out.end = time;
            stopped = true;
            return;
        }
        // Tempo 0 counts as 1, because the loop below would not advance with a step of 0.
        s64 s = tempo == 0 ? 1 : tempo;
        if (time >= next_boundary) {
            // Runs the ticks that have a full tick after them before the note's end. With step 16,
            // next boundary 16 and time 40, the slide ticks at 16; then last_boundary is 32 and
            // next_boundary 48. The boundary at 32 gets no tick of its own, as the next note makes
            // the slide's next step.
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
        // Bit 7 of the duration ties the event that follows to this one, not this one to its
        // predecessor.
        tied = d & 0x80;
    }

    // Reads one command. Codes below 0x80 are notes or rests whose second byte is the duration;
    // the rest change state or flow. The range check keeps both of the first two bytes inside the
    // image.
    void step() {
        if (pc < 0x4000 || pc > 0xFFFE) {
            in.notes += "a track runs out of the sound ROM\n";
            stopped = true;
            return;
        }
        int const start = pc;
        u8 const code = byte(start);
        u8 const op = byte(start + 1);
        // Two bytes is the default length; the cases with longer operands or a new target set `pc`
        // themselves.
        pc = start + 2;
        int const addr = word(start + 1);
        if (code < 0x80) {
            note_step(code, op);
            return;
        }
        switch (code) {
        case 0x80: set_tempo(op / 4); break;
        case 0x81: set_tempo((tempo + op) & 255); break;
        // The table byte is a signed level and attenuation is its negative, so a higher
        // attenuation means a quieter note.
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
            // Limits the nesting, so a track that keeps calling itself ends. The return address is
            // start + 3, just past the call and its address.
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
            // An endless loop goes through jump, which notices a repeated state and ends the
            // track. Counted loops end by themselves and set `pc` directly: a count of 3 plays the
            // body three times.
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
            // A fade-out that ends the track: 512 / 8 = 64 steps averaging 1.5, so 96 attenuation
            // in all. A fade already running is not restarted.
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
            // Loading a voice also takes its key fraction and pan and puts attenuation back to 0.
            // import_song mirrors this by resetting its last_ values whenever it writes an
            // instrument.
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
            // The effect carries a voice index here; import_song turns it into an instrument
            // number. An unknown address adds nothing.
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
            // A fade that will end the track is not replaced, but `pc` has already moved past the
            // operands.
            if (slide.active && slide.stop_after) break;
            u8 b2 = byte(start + 2);
            // The upper five bits of `op` give the length, 32 steps for each unit, and its low
            // three bits refine the rate. With op 0A and second byte 10 (hex), that is 32 steps at
            // rate 130, about half an attenuation step each.
            slide = {true, false, 240, (op >> 3) * 256, s8(b2) * 8 + (op & 7), 0};
            break;
        }
        case 0xA6: key_fraction = u8((op * 4) & 0xFC); break;
        case 0xA7: {
            // Transpose and key fraction are treated as one 16-bit pitch, so the fraction carries
            // into the semitone: transpose 2, fraction FC and op 1 give transpose 3, fraction 0.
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
            // The target words follow the code directly, so a value of 3 in `a` reads the word at
            // start + 7.
            jump(word(start + 1 + 2 * a));
            break;
        case 0xB0:
            // Selectors 0-4 set state that shapes the notes, so a random value stored there is
            // reported.
            if (random && op <= 4) random_notice();
            switch (op) {
            case 0: attenuation = -s8(byte(ATTENUATION_TABLE + (a & 15))); break;
            case 1: set_tempo(a / 4); break;
            case 2: transpose = a; break;
            case 3: expression = s8(u8(0 - a)); break;
            case 4: key_fraction = u8(a * 4); break;
            default:
                // The same numbering as in selector_value; tracks run later can read what is
                // stored here.
                if (op >= 6 && op <= 21) in.globals[size_t(op - 6)] = a;
            }
            break;
        case 0xB2:
            // Cleared before the load, because selector 5 sets it again.
            random = false;
            a = u8(selector_value(op));
            break;
        case 0xB5:
        case 0xB6:
        case 0xB7:
        case 0xB8: {
            int target = word(start + 2);
            s8 w = s8(u8(selector_value(op)));
            // Selectors above 21 test `last`, which may have been computed from a random value.
            if (op == 5 || (op > 21 && random)) random_notice();
            bool taken = code == 0xB5   ? w == 0
                         : code == 0xB6 ? w != 0
                         : code == 0xB7 ? w >= 0
                                        : w < 0;
            // Taken branches go through jump as well, so a loop closed by a conditional branch is
            // also found. Not taken, the command is four bytes long.
            if (taken)
                jump(target);
            else
                pc = start + 4;
            break;
        }
        default:
            if (code >= 0xBB) {
                finish(time);
            } else {
                // Skipped as a two-byte command and reported once per code.
                note_once(in.notes, format("command %02X is not converted\n", unsigned(code)));
            }
        }
    }
};

}  // namespace

void Interp::run(u16 start, int channel, Track& out) {
    out.channel = channel;
    Run r(*this, out, start);
    // The budget ends a track whose state does not repeat. `stopped` is checked before the count,
    // so a track that finishes on its last permitted step is not reported as unfinished.
    for (int budget = STEP_BUDGET; !r.stopped;) {
        r.step();
        if (r.stopped) break;
        if (--budget == 0) r.give_up();
    }
}

}  // namespace tracker

// ---- song import ---------------------------------------------------------------------------

namespace tracker {
namespace {

constexpr u16 ACCENT_TABLE = 0x5BEA;
constexpr u16 LEVEL_MUL = 0x5AEA;
constexpr u16 LEVEL_CURVE = 0xC0CC;
// A fixed seed makes repeated imports of a sound take the same random choices.
constexpr u32 IMPORT_SEED = 0x2F6E2B1Du;

// Leaves the first empty effect column in `slot`, or 2 when both are taken, so the result must be
// checked before `slot` is used.
bool free_slot(Cell const& c, int& slot) {
    for (slot = 0; slot < 2; ++slot)
        if (c.effect[slot] == 0) return true;
    return false;
}

// Returns false with the cell unchanged when both columns are taken; callers then look for another
// cell or count the effect as left out.
bool put_effect(Cell& c, char letter, int value) {
    int slot;
    if (!free_slot(c, slot)) return false;
    c.effect[slot] = letter;
    c.effect_value[slot] = u8(value);
    return true;
}

// Copies `rows` full rows starting at `first`; the caller must keep that range inside its cells.
// Speed 0 leaves the row length to the song.
Pattern make_pattern(std::vector<Cell>::const_iterator first, int rows, int speed) {
    Pattern p;
    p.rows = rows;
    p.speed = speed;
    p.cells.assign(first, first + ptrdiff_t(rows) * CHANNELS);
    return p;
}

// Cuts patterns of more than 256 rows into equal pieces (256-row pieces and a rest when no
// piece count fits), merging identical patterns; stops at IMPORT_MAX_PATTERNS.
void split_long_patterns(Song& song) {
    std::vector<Pattern> list;
    std::vector<std::vector<s32>> pieces(song.patterns.size());
    // Patterns below this index have been cut completely. Reaching the pattern limit sets it to
    // the current one, which also ends the outer loop.
    size_t complete = song.patterns.size();
    for (size_t i = 0; i < song.patterns.size() && complete == song.patterns.size(); ++i) {
        Pattern const& p = song.patterns[i];
        int r = p.rows, piece = r;
        if (r > 256) {
            piece = 256;
            // Takes the fewest equal pieces that fit, none shorter than 16 rows. 600 rows become 3
            // x 200; 514 has no fitting divisor and becomes 256, 256 and 2.
            for (int j = (r + 255) / 256; j <= r / 16; ++j)
                if (r % j == 0) {
                    piece = r / j;
                    break;
                }
        }
        for (int start = 0; start < r; start += piece) {
            int n = std::min(piece, r - start);
            Pattern q = make_pattern(p.cells.begin() + ptrdiff_t(start) * CHANNELS, n, p.speed);
            auto it = std::find(list.begin(), list.end(), q);
            if (it == list.end()) {
                if (list.size() >= IMPORT_MAX_PATTERNS) {
                    complete = i;
                    break;
                }
                list.push_back(std::move(q));
                it = list.end() - 1;
            }
            pieces[i].push_back(s32(it - list.begin()));
        }
    }
    std::vector<s32> order;
    s32 restart = -1;
    for (size_t k = 0; k < song.order.size(); ++k) {
        s32 o = song.order[k];
        // A real pattern that was not cut completely ends the order list here; an entry that names
        // no pattern is skipped.
        if (o < 0 || size_t(o) >= complete) {
            if (size_t(o) < song.patterns.size()) break;  // patterns beyond the limit: cut here
            continue;
        }
        // Entries before this one may have grown into several pieces, so the restart is the new
        // position of its first piece. It stays -1 if the list was cut earlier.
        if (s32(k) == song.restart) restart = s32(order.size());
        order.insert(order.end(), pieces[size_t(o)].begin(), pieces[size_t(o)].end());
    }
    // Keeps at least one pattern and one order entry.
    if (list.empty()) list.emplace_back();
    if (order.empty()) order.push_back(0);
    song.patterns = std::move(list);
    song.order = std::move(order);
    song.restart = restart;
}

}  // namespace

// `out` and `notes_out` are written at the very end, so a failed import leaves both untouched.
// With rows_per_beat below 1 the rows keep the length found here.
bool import_song(GameSounds const& sounds, int command, Song& out, std::string& err,
                 std::string* notes_out, int rows_per_beat) {
    auto entry = std::find_if(sounds.songs.begin(), sounds.songs.end(),
                              [&](GameSongInfo const& s) { return s.command == command; });
    if (entry == sounds.songs.end()) {
        err = "no such sound";
        return false;
    }
    Rom const rom{&sounds.image};
    Interp in;
    in.rom = rom;
    in.voice_addresses = sounds.voice_addresses;
    in.globals[15] = 15;
    in.seed = IMPORT_SEED;

    std::vector<Track> tracks;
    int d = rom.byte(SOUND_TRACKS + entry->sound);
    // Follows the same chain as load_game_sounds, running the FM tracks in chain order on one
    // Interp.
    for (int link = 0; link < CHAIN_LIMIT; ++link) {
        int c = rom.byte(TRACK_CHANNELS + d);
        if (c >= 8 && c <= 15) {
            Track t;
            in.run(rom.word(TRACK_START_TABLE + 2 * d), c - 8, t);
            tracks.push_back(std::move(t));
        }
        d = rom.byte(TRACK_NEXT + d);
        if (d == 0) break;
    }
    if (tracks.empty()) {
        err = "the sound has no YM2151 tracks";
        return false;
    }
    std::string& notes = in.notes;

    // Length and loop.
    auto loops = [](Track const& t) { return t.end < 0 && t.loop_length > 0; };
    s64 ending = 0, loop_start = -1, length = 0;
    bool any_loop = false;
    s64 start = 0, longest = 0;
    for (Track const& t : tracks) {
        if (t.end >= 0) ending = std::max(ending, t.end);
        if (loops(t)) {
            any_loop = true;
            // The song can loop only from the point where the last of the looping tracks has
            // entered its loop.
            start = std::max(start, t.loop_start);
            longest = std::max(longest, t.loop_length);
        }
    }
    if (!any_loop) {
        length = ending;
    } else {
        // The multiple only matters up to four times the longest loop: stop growing there.
        s64 common = 1;
        // Builds the least common multiple of the loop lengths: 1920 and 2880 give 5760, within
        // four times the longest. Once past that bound the value is discarded anyway, and stopping
        // keeps it from growing without limit.
        for (Track const& t : tracks)
            if (loops(t) && common <= 4 * longest)
                common = common / std::gcd(common, t.loop_length) * t.loop_length;
        if (4 * longest < common) {
            notes += "the tracks loop with different lengths; one pass of the longest is kept\n";
            common = longest;
        }
        length = start + common;
        loop_start = start;
        // A part that ends after the loop start would sound again on each repeat, so the song gets
        // no restart and runs until both the loop pass and the ending parts are done.
        if (start < ending) {
            notes += "some parts end while others loop: the song plays once\n";
            loop_start = -1;
            length = std::max(length, ending);
        }
    }
    if (length < 1) {
        err = "the sound is empty";
        return false;
    }
    if (length > IMPORT_MAX_UNITS) {
        notes += "the song is longer than ten minutes; cut there\n";
        length = IMPORT_MAX_UNITS;
        loop_start = -1;
    }

    // Unroll the looping tracks up to the length.
    for (Track& t : tracks) {
        if (!loops(t)) continue;
        // Events from the loop's second pass on are dropped and rebuilt from `body`, the first
        // pass, so that the copies reach exactly to `length`.
        s64 body_end = t.loop_start + t.loop_length;
        std::vector<Event> body, kept;
        for (Event const& e : t.events) {
            if (e.time >= body_end) continue;
            kept.push_back(e);
            if (e.time >= t.loop_start) body.push_back(e);
        }
        int made = 0;
        for (s64 k = 1; !body.empty() && t.loop_start + k * t.loop_length < length; ++k) {
            ++made;
            for (Event e : body) {
                e.time += k * t.loop_length;
                if (e.time >= length) continue;
                // 0 marks an event without a next tick and must stay 0.
                if (e.next_tick != 0) e.next_tick += k * t.loop_length;
                // Pass k is shifted k times: with a loop transpose of 2, the third pass (k = 2)
                // plays 4 semitones higher.
                if (e.kind == Event::NOTE) e.note += int(k) * t.loop_transpose;
                kept.push_back(std::move(e));
            }
        }
        t.events = std::move(kept);
        t.passes = 1 + made;
    }

    // Tempo check.
    std::map<s64, int> tempo_at;
    bool clash = false;
    for (Track const& t : tracks) {
        // Keeps the last tempo a track sets at one moment, so a clash means a difference between
        // tracks.
        std::map<s64, int> own;
        for (auto const& [time, tempo] : t.tempos) own[time] = tempo;
        for (auto const& [time, tempo] : own) {
            auto [it, fresh] = tempo_at.emplace(time, tempo);
            if (!fresh && it->second != tempo && !clash) {
                clash = true;
                notes += "the tracks set different tempos at the same time; the first is used\n";
            }
        }
    }

    // Row grid.
    s64 g = length;
    if (loop_start > 0) g = std::gcd(g, loop_start);
    // The row length divides the length, the loop start and the event times, so these fall on row
    // starts: times 480 and 720 with length 3840 give rows of 240 units. Volume steps are left
    // out, since they would force tiny rows; they are moved to a row below.
    for (Track const& t : tracks)
        for (Event const& e : t.events)
            if (e.kind != Event::VOLUME) g = std::gcd(g, e.time);
    s64 rows, per_whole, pattern_rows;
    // Rows of 20 units make 384 to the whole note of 7680. Event times are rounded down to a row
    // and the length is rounded up.
    if (g < 20) {
        notes += "very short notes: rows are quantized to 1/384 note\n";
        g = 20;
        per_whole = pattern_rows = 384;
        rows = (length + 19) / 20;
    } else {
        rows = length / g;
        per_whole = pattern_rows = 64;
        if (7680 % g == 0) {
            // One pattern holds a whole note, doubled until it has at least 32 rows: rows of 480
            // units give 16, then 32, while per_whole stays 16 for the bar highlight.
            per_whole = pattern_rows = 7680 / g;
            while (pattern_rows <= 31) pattern_rows *= 2;
        }
    }

    Song song;
    song.instruments.clear();
    song.patterns.clear();
    song.order.clear();
    std::vector<Cell> cells(size_t(rows) * CHANNELS);
    auto cell = [&](s64 row, int ch) -> Cell& {
        return cells[size_t(row) * CHANNELS + size_t(ch)];
    };
    std::map<int, int> instrument_of;
    // Gives voices 1-based instrument numbers in order of first use, so the song holds just the
    // voices it needs.
    auto instrument = [&](int voice) {
        auto [it, fresh] = instrument_of.emplace(voice, 0);
        if (fresh) {
            song.instruments.push_back(sounds.voices[size_t(voice)]);
            it->second = int(song.instruments.size());
        }
        return it->second;
    };
    // An I, N or T effect, which is not tied to one channel. They are gathered over the tracks
    // first, so the same effect set by several tracks in one row is written once.
    struct WideEffect {
        s64 row;
        char letter;
        int value;
        bool operator==(WideEffect const&) const = default;
    };
    std::vector<WideEffect> wide;
    int left_out = 0;
    constexpr int NONE = INT_MIN;

    for (Track const& t : tracks) {
        int const ch = t.channel;
        // What the channel holds after the cells written so far; volume, K, Z and P are written
        // only when an event differs from it.
        int last_voice = -1, last_fine = NONE, last_pan = NONE, last_expression = 0,
            last_attenuation = 0;
        s64 prev = -1;
        for (Event const& e : t.events) {
            s64 row = e.time / g;
            int const level = 127 - std::clamp(e.attenuation, -127, 127);
            if (e.kind == Event::VOLUME) {
                // Moves a volume step up to the next row start if that comes before the next tick.
                // With 240-unit rows, a step at 470 with next tick 486 goes to row 2; one at 256
                // with next tick 272 stays in row 1.
                s64 boundary = (e.time + g - 1) / g * g;
                if (e.next_tick > 0 && boundary < e.next_tick) row = boundary / g;
                if (row < rows) {
                    cell(row, ch).volume = u8(level);
                    last_attenuation = e.attenuation;
                }
                continue;
            }
            if (row >= rows) continue;
            for (auto [letter, value] : e.effects) {
                if (letter == 'I') {
                    if (value < 0 || size_t(value) >= sounds.voices.size()) continue;
                    value = instrument(value);
                }
                WideEffect w{row, letter, value};
                if (std::find(wide.begin(), wide.end(), w) == wide.end()) wide.push_back(w);
            }
            Cell& c = cell(row, ch);
            if (e.kind == Event::END) {
                c.note = NOTE_CUT;
                if (e.tied) put_effect(c, 'L', 0);
                prev = row;
                continue;
            }
            if (e.voice >= 0 && size_t(e.voice) < sounds.voices.size()) {
                c.instrument = u8(instrument(e.voice));
                last_attenuation = 0;
                last_voice = e.voice;
                last_fine = sounds.voices[size_t(e.voice)].fine;
                last_pan = sounds.voices[size_t(e.voice)].pan;
            }
            bool const is_note = e.kind == Event::NOTE;
            if (is_note) {
                if (e.note > 96) notes += "a note above B-7 was lowered\n";
                c.note = u8(std::clamp(e.note, 1, 96));
            } else {
                c.note = NOTE_OFF;
            }
            if (e.tied) put_effect(c, 'L', 0);
            if (is_note) {
                u8 const dur = e.duration;
                if (!(dur & 0x80) && ((dur >> 4) & 3) == 1)
                    put_effect(c, 'S', 0x10);
                else if (dur & 0x20)
                    put_effect(c, 'U', rom.byte(ACCENT_TABLE + ((dur >> 4) & 3)));
                if (e.attenuation != last_attenuation) {
                    c.volume = u8(level);
                    last_attenuation = e.attenuation;
                }
            }
            std::vector<std::pair<char, int>> fx;
            if (last_voice == -1) {
                if (is_note && e.expression != last_expression) {
                    fx.emplace_back('Z', (e.expression + 128) & 255);
                    last_expression = e.expression;
                }
            } else {
                if (e.fine != last_fine) fx.emplace_back('K', e.fine + 128), last_fine = e.fine;
                // Rests do not write the expression and leave last_expression alone, so a change
                // made before a rest appears on the next note.
                if (is_note && e.expression != last_expression) {
                    fx.emplace_back('Z', (e.expression + 128) & 255);
                    last_expression = e.expression;
                }
                if (e.pan != last_pan) fx.emplace_back('P', e.pan), last_pan = e.pan;
            }
            for (auto [letter, value] : fx) {
                if (put_effect(c, letter, value)) continue;
                bool placed = false;
                // With both columns taken, the effect moves up to an earlier row without a note,
                // stopping short of the channel's previous event so that it cannot alter that
                // one's row.
                for (s64 r = row - 1; r > prev && r >= 0 && !placed; --r) {
                    Cell& up = cell(r, ch);
                    if (up.note == 0) placed = put_effect(up, letter, value);
                }
                if (!placed) ++left_out;
            }
            prev = row;
        }
    }

    for (WideEffect const& w : wide) {
        // The speech channel's columns are tried first, which leaves the note channels free for
        // their own effects.
        if (put_effect(cell(w.row, SPEECH_CHANNEL), w.letter, w.value)) continue;
        bool placed = false;
        for (int ch = 0; ch < FM_CHANNELS && !placed; ++ch)
            placed = put_effect(cell(w.row, ch), w.letter, w.value);
        if (!placed) ++left_out;
    }

    if (loop_start >= 0)
        for (Track const& t : tracks) {
            if (!loops(t)) continue;
            // The transposition gathered over the unrolled passes, written at the end of the song
            // so that the next round starts from there. One effect holds at most 15: a shift of 20
            // becomes S 2F and S 25, searched for from the last row upwards.
            int shift = t.loop_transpose * t.passes;
            for (s64 r = rows - 1; shift != 0;) {
                if (r < 0) {
                    ++left_out;
                    break;
                }
                Cell& c = cell(r, t.channel);
                int slot;
                if (!free_slot(c, slot)) {
                    --r;
                    continue;
                }
                int n = std::min(std::abs(shift), 15);
                put_effect(c, 'S', (shift > 0 ? 0x20 : 0x30) + n);
                shift += shift > 0 ? -n : n;
            }
        }
    if (left_out > 0)
        notes += std::to_string(left_out) + " effects found no free column and were left out\n";

    song.title = entry->name;
    song.author = "Orvex Games (from the ROMs)";
    song.comment = format("Converted from sound %02X (command %02X) of the game's sound program",
                          entry->sound, entry->command);
    song.game = true;
    // A row lasts `g` units, so the grid found above becomes the song's speed.
    song.speed = s32(g);
    song.tempo = 16;
    song.tick_cycles = 14661.817344;
    // 1920 units are a quarter of the whole note: 8 rows of 240. A row length that does not divide
    // it falls back to 4.
    song.highlight_beat = 1920 % g == 0 ? s32(1920 / g) : 4;
    song.highlight_bar = s32(per_whole);
    song.levels.mul.assign(sounds.image.begin() + LEVEL_MUL,
                           sounds.image.begin() + LEVEL_MUL + 256);
    song.levels.curve.assign(sounds.image.begin() + LEVEL_CURVE,
                             sounds.image.begin() + LEVEL_CURVE + 256);
    for (Track const& t : tracks)
        song.channel_names[size_t(t.channel)] = format("FM %d", t.channel + 1);

    std::vector<s64> starts;
    for (s64 r = 0; r < rows; r += pattern_rows) starts.push_back(r);
    s64 const loop_row = loop_start >= 0 ? loop_start / g : -1;
    // The restart is a position in the order list and cannot point into a pattern, so the loop row
    // gets a pattern start of its own.
    if (loop_row >= 0 && loop_row < rows &&
        !std::binary_search(starts.begin(), starts.end(), loop_row)) {
        starts.push_back(loop_row);
        std::sort(starts.begin(), starts.end());
    }
    song.restart = -1;
    for (size_t k = 0; k < starts.size(); ++k) {
        s64 end = k + 1 < starts.size() ? starts[k + 1] : rows;
        Pattern p = make_pattern(cells.begin() + ptrdiff_t(starts[k]) * CHANNELS,
                                 int(end - starts[k]), 0);
        // Identical stretches share one pattern and the order list repeats its index.
        auto it = std::find(song.patterns.begin(), song.patterns.end(), p);
        if (it == song.patterns.end()) {
            song.patterns.push_back(std::move(p));
            it = song.patterns.end() - 1;
        }
        if (starts[k] == loop_row) song.restart = s32(song.order.size());
        song.order.push_back(s32(it - song.patterns.begin()));
    }
    if (song.instruments.empty()) song.instruments = default_instruments();
    if (rows_per_beat >= 1) {
        std::string ignored;
        // If respace refuses, the song stays as built and its message is dropped. It has to run
        // before the split, because it changes row counts and can take patterns of more than 256
        // rows.
        respace(song, rows_per_beat, ignored);
    }
    split_long_patterns(song);

    if (notes_out) {
        std::vector<std::pair<std::string, int>> lines;
        size_t pos = 0;
        while (pos < notes.size()) {
            size_t nl = notes.find('\n', pos);
            if (nl == std::string::npos) nl = notes.size();
            std::string line = notes.substr(pos, nl - pos);
            pos = nl + 1;
            if (line.empty()) continue;
            // Equal lines are merged in order of first appearance, with a count from the second
            // occurrence on.
            auto it = std::find_if(lines.begin(), lines.end(),
                                   [&](auto const& l) { return l.first == line; });
            if (it == lines.end())
                lines.emplace_back(line, 1);
            else
                ++it->second;
        }
        std::string merged;
        for (auto const& [line, count] : lines) {
            merged += line;
            if (count >= 2) merged += " (" + std::to_string(count) + " times)";
            merged += "\n";
        }
        *notes_out = std::move(merged);
    }
    out = std::move(song);
    return true;
}

}  // namespace tracker
