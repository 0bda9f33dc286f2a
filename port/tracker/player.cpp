/*
 * Plays a song on emulated sound chips and can export the result as a WAV file. render() moves the
 * clock from event to event and calls tick() whenever one is due; tick() runs the sequencer,
 * process_cell() turns a cell into channel state, and update_channel() turns that state into
 * YM2151 registers through ym(). Outside game mode these writes reach the chip at the current
 * clock. In game mode a tick's writes are collected, given times by schedule_writes() and sent
 * later by render(). The shadow copy of the registers is shared by all these paths and must match
 * what the chip has been, or will be, sent. WavExport drives a player of its own, in the order
 * open, step until it returns false, finish.
 */
#include "tracker/player.h"

#include "board/replacefile.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numeric>

namespace tracker {

// The text describes what process_cell() and tick_effects() do, so a change of an effect there
// needs one here. The letter S has several entries because its high digit picks the function. A
// surplus entry fails to compile, while a missing one leaves a zeroed entry at the end.
EffectInfo const EFFECTS[EFFECT_COUNT] = {
    {'A', "xx", "speed: how many units a row lasts (with T 01: ticks per row)"},
    {'B', "xx", "jump to order position xx after this row"},
    {'C', "xx", "break: next pattern, starting at row xx"},
    {'D', "xy", "volume slide every tick: x up, y down (DxF / DFy: fine, once)"},
    {'E', "xx", "pitch slide down by xx/16 semitone per tick (EFx fine, EEx extra fine, once)"},
    {'F', "xx", "pitch slide up (FFx fine, FEx extra fine)"},
    {'G', "xx", "glide to the note at speed xx (portamento)"},
    {'H', "xy", "vibrato: speed x, depth y"},
    {'I', "xx", "LFO: set the YM2151's LFO from instrument xx (00: this cell's or the channel's "
                "instrument)"},
    {'J', "xy", "arpeggio: note, +x, +y semitones, one per tick"},
    {'K', "xx", "fine tune: key fraction, signed, 1/64 semitone (80 = 0); game mode: from the "
                "next note"},
    {'L', "00", "legato: the note ties on from the previous one (no new attack, the previous one "
                "is not released)"},
    {'M', "xx", "LFO pitch depth (register 19, PMD 00-7F)"},
    {'N', "xx", "YM2151 noise (register 0F: bit 7 on, bits 0-4 frequency), on channel 8"},
    {'O', "xx", "LFO amplitude depth (register 19, AMD 00-7F)"},
    {'P', "0x", "output: 1 left, 2 right, 3 both, 0 off; game mode: from the next note"},
    {'Q', "xy", "retrigger every y ticks; x changes the volume each time (1-5 down, 9-D up)"},
    {'R', "xy", "tremolo: speed x, depth y"},
    {'S', "Cx", "note cut after x ticks"},
    {'S', "Dx", "note delay: start the row's note after x ticks"},
    {'S', "Bx", "pattern loop: SB0 marks the start, SBx plays it x more times"},
    {'S', "Ex", "pattern delay: repeat the row x more times"},
    {'S', "10", "staccato (game mode): the note is released at about half its length"},
    {'S', "2x", "transpose the channel's following notes up x semitones (S3x: down); it adds up "
                "and stays"},
    {'T', "xx", "tempo: units every tick moves on (a row lasts A / T ticks); the game's songs use "
                "its own units"},
    {'U', "xx", "accent: this note louder by xx through the operators' volume sensitivity"},
    {'V', "xx", "channel volume 00-7F (multiplies every note's volume)"},
    {'W', "xy", "set feedback x and connection y for the channel"},
    {'X', "xx", "operator total level offset for the modulators (timbre: 00 = as the instrument)"},
    {'Y', "xx", "release after xx ticks (note off without a note-off cell)"},
    {'Z', "xx", "expression: signed (80 = 0), through the operators' volume sensitivity; above 80 "
                "quieter, below louder"},
};

namespace {

// YM2151 note codes of C, C# ... B (C is written as the octave below's code 0x0E).
constexpr u8 NOTE_CODE[12] = {0x0E, 0x00, 0x01, 0x02, 0x04, 0x05,
                              0x06, 0x08, 0x09, 0x0A, 0x0C, 0x0D};
constexpr double PI = 3.14159265358979;
constexpr int KEY_ON_ALL = 0x78;       // register 0x08: all four operators on
// Stereo frames kept in scope, so the buffer holds twice as many samples.
constexpr int SCOPE_FRAMES = 1024;

// Game-mode write timing, in clock units (see schedule_writes).
constexpr double VOICE_LEAD[5] = {0, 77, 148, 219, 290};  // key off, 20, 28, 30, 38
constexpr double VOICE_OPS = 373, VOICE_OP_STEP = 67;       // the 24 operator registers
// A voice load first moves the channel's base time on by VOICE_START; the channel's other writes
// then count from VOICE_BASE after that.
constexpr double VOICE_START = 318, VOICE_BASE = 4071;
// The same wait for a channel without a voice load, when the tick brings a key on or only a new
// key code.
constexpr double KEY_ON_BASE = 708, KEY_CODE_BASE = 999;
// Offsets of single registers from the channel's group time g. Key on comes after pitch and levels
// so that the note starts with both in place.
constexpr double AT_KEY_ON = 1255, AT_KEY_OFF = 171, AT_KF = 57, AT_PMS = 114, AT_KC = 208;
constexpr double AT_TL = 504, TL_STEP = 228;
// How far after g the next channel begins, chosen by the most demanding write the channel has in
// this tick.
constexpr double END_KEY_ON = 1547, END_KEY_CODE = 1493, END_KEY_OFF = 472, END_IDLE = 424;

// Retrigger volume changes by code (6, 7, 14 and 15 scale instead).
constexpr int RETRIGGER_ADDS[16] = {0, -1, -2, -4, -8, -16, 0, 0, 0, 1, 2, 4, 8, 16, 0, 0};

// cell_of() returns references to this object, so it has to outlive every call.
Cell const EMPTY_CELL{};

// Rounds halves away from zero, so positive and negative sine halves stay symmetric: 2.5 gives 3
// and -2.5 gives -3.
int round_away(double v) { return int(v < 0 ? -std::floor(-v + 0.5) : std::floor(v + 0.5)); }

// Note, instrument, volume and delay keep the defaults of an empty cell. Muted channels and SDx
// rows use this so that speed, tempo and jumps still act.
Cell effects_only(Cell const& c) {
    Cell e;
    e.effect[0] = c.effect[0];
    e.effect[1] = c.effect[1];
    e.effect_value[0] = c.effect_value[0];
    e.effect_value[1] = c.effect_value[1];
    return e;
}

// A game-mode K, Z or P value waiting for the next note moves into the channel.
void take_waiting(int& value, int& waiting, int none) {
    // The parameter none is the mark for nothing waiting: NONE for K and Z, -1 for P. Clearing the
    // waiting value makes each one act once.
    if (waiting == none) return;
    value = waiting;
    waiting = none;
}

bool has_letter(Cell const& c, char letter) {
    return c.effect[0] == letter || c.effect[1] == letter;
}

// Patterns are looked up defensively: the owner may edit the song between ticks.
Pattern const* pattern_of(Song const* song, int index) {
    // The pointer goes into the song's pattern list and is only good until that list changes, so
    // callers look it up again instead of keeping it.
    if (!song || index < 0 || index >= int(song->patterns.size())) return nullptr;
    return &song->patterns[size_t(index)];
}

// At least 1 even for a missing pattern, so rows_of() - 1 is a usable upper bound for a row and
// the sequencer still moves on.
int rows_of(Song const* song, int index) {
    Pattern const* p = pattern_of(song, index);
    return p ? std::max(p->rows, 1) : 1;
}

// Zero means that the pattern sets no speed; callers then keep the speed they have.
int own_speed(Song const* song, int index) {
    Pattern const* p = pattern_of(song, index);
    return p ? p->speed : 0;
}

// The cell list may be shorter than the pattern's row count says, so the index is checked against
// both. Anything outside reads as an empty cell.
Cell const& cell_of(Song const* song, int index, int row, int ch) {
    Pattern const* p = pattern_of(song, index);
    if (!p || row < 0 || row >= p->rows) return EMPTY_CELL;
    size_t i = size_t(row) * CHANNELS + size_t(ch);
    return i < p->cells.size() ? p->cells[i] : EMPTY_CELL;
}

int order_entry(Song const* song, int pos) {
    if (!song || pos < 0 || pos >= int(song->order.size())) return 0;
    return song->order[size_t(pos)];
}

}  // namespace

// ---- chips and the register write path ------------------------------------------------------

Player::Player() { reset_chips(); }

void Player::set_mixer(u8 value) { chips.mixer_w(value); }

// Every register change of the player's own state comes through here and takes one of four ways:
// recorded only (chasing), dropped as unchanged, collected for schedule_writes(), or written at
// the current clock. The parameter force skips only the unchanged test.
void Player::ym(u8 reg, u8 value, bool force) {
    if (chasing) {
        // Register 0x19 carries two values, told apart by bit 7, but has one shadow slot. Both are
        // therefore kept aside for chase(): 0x85 goes to lfo_pmd, 0x05 to lfo_amd.
        shadow[reg] = value;
        written[reg] = true;
        if (reg == 0x19) (value & 0x80 ? lfo_pmd : lfo_amd) = value;
        return;
    }
    // A key on or off is an event even with the same value, and the single shadow of 0x19 may hold
    // the other of its two values, so neither register is ever dropped as unchanged.
    if (!force && reg != 0x08 && reg != 0x19 && written[reg] && shadow[reg] == value) return;
    shadow[reg] = value;
    written[reg] = true;
    if (collecting) {
        // Key writes name their channel in the low three bits of the value. Registers below 0x20
        // belong to the whole chip and are timed with the channel being processed; from a channel
        // past the FM ones they stay at the start of the sequence.
        u8 channel = reg == 0x08 ? u8(value & 7) : reg < 0x20 ? u8(current_channel) : u8(reg & 7);
        collected.push_back({reg, value, channel, write_kind});
        return;
    }
    // The chips have to catch up to the clock first, or the write would take effect too early in
    // the sound.
    chips.sync(clock);
    chips.ym_write(0, reg);
    chips.ym_write(1, value);
    if (tap) tap(clock, tick_count, reg, value);
}

// Returns the chips and all channel state to silence. The written flags are cleared before any
// ym() call, so old shadow values can't suppress a later write.
void Player::reset_chips() {
    chips.reset();
    scheduled.clear();
    next_write = 0;
    busy_until = 0;
    chips.switch_w(32);
    chips.mixer_w(255);
    std::fill(std::begin(written), std::end(written), false);
    for (int ch = 0; ch < FM_CHANNELS; ++ch) {
        ym(0x08, u8(ch), true);
        // 127 is the YM2151's strongest attenuation, so an operator makes no sound until a voice
        // is loaded.
        for (int op = 0; op < 4; ++op) ym(u8(0x60 + 8 * op + ch), 127, true);
    }
    channels.fill(Channel{});
    speech.clear();
    speech_pos = 0;
}

// AMD and PMD share register 0x19, hence two writes: bit 7 clear for the first and set for the
// second.
void Player::global_registers() {
    if (!song) return;
    SongLfo const& l = song->lfo;
    ym(0x18, l.freq);
    ym(0x19, u8(l.amd & 0x7F));
    ym(0x19, u8(l.pmd | 0x80));
    ym(0x1B, u8(l.wave & 3));
    ym(0x0F, l.noise);
}

// Writes an instrument to a channel. In game mode every write is forced and tagged kind 1, and
// schedule_writes() times these by their position: the first five take VOICE_LEAD, the 24 operator
// writes follow. Adding, dropping or reordering a write here shifts the times of all that come
// after it.
void Player::load_voice(int ch, Instrument const& ins) {
    bool game = song && song->game;
    write_kind = game ? 1 : 0;
    // Output in bits 6-7, feedback in bits 3-5, connection in bits 0-2: pan 3, feedback 5 and
    // connection 4 give 0xEC.
    u8 rl_fb_con = u8((ins.pan << 6) | ((ins.fb << 3) & 0x38) | (ins.con & 7));
    if (game) {
        ym(0x08, u8(ch), true);
        ym(u8(0x20 + ch), rl_fb_con, true);
        ym(u8(0x28 + ch), 0, true);
        ym(u8(0x30 + ch), 0, true);
        // Until the next note, update_channel() holds back key code and levels, so the values just
        // loaded stay as they are.
        channels[ch].note_since_load = false;
    } else {
        ym(u8(0x20 + ch), rl_fb_con);
    }
    ym(u8(0x38 + ch), u8(((ins.pms << 4) & 0x70) | (ins.ams & 3)), game);
    for (int op = 0; op < 4; ++op) {
        Operator const& o = ins.ops[op];
        // The four operators' registers lie 8 apart: operator 2 of channel 3 is slot 19, with its
        // total level in register 0x73.
        int slot = ch + 8 * op;
        ym(u8(0x40 + slot), u8(((o.dt1 << 4) & 0x70) | (o.mul & 0x0F)), game);
        ym(u8(0x60 + slot), o.tl, game);
        ym(u8(0x80 + slot), u8((o.ks << 6) | (o.ar & 0x1F)), game);
        ym(u8(0xA0 + slot), u8((o.am << 7) | (o.d1r & 0x1F)), game);
        ym(u8(0xC0 + slot), u8((o.dt2 << 6) | (o.d2r & 0x1F)), game);
        ym(u8(0xE0 + slot), u8((o.d1l << 4) | (o.rr & 0x0F)), game);
    }
    // Back to ordinary writes; otherwise the note's own registers would be timed as part of the
    // voice.
    write_kind = 0;
    // Both the address and a copy of the contents are kept, so needs_reload() notices another
    // instrument as well as an edit of the same one.
    channels[ch].voice_of = &ins;
    channels[ch].voice = ins;
}

// The channel's instrument, re-pointed by its place in the song's list each time, so that a
// list that grew or was replaced since the instrument was chosen is never read through a stale
// pointer.
Instrument const* Player::channel_instrument(int ch) {
    // The preview lives in the channel itself and can't go stale. Any other instrument whose index
    // has left the list becomes null, after which update_channel() leaves the channel alone.
    Channel& c = channels[ch];
    if (!c.instrument || c.instrument == &c.preview) return c.instrument;
    if (song && c.instrument_index >= 0 && c.instrument_index < int(song->instruments.size()))
        c.instrument = &song->instruments[size_t(c.instrument_index)];
    else
        c.instrument = nullptr;
    return c.instrument;
}

// The index counts from 0 and has to be inside the list; process_cell() checks it and subtracts 1
// from the cell's number.
void Player::select_instrument(int ch, int index) {
    channels[ch].instrument = &song->instruments[size_t(index)];
    channels[ch].instrument_index = index;
}

// Needs a non-null channel instrument, as it compares the contents through that pointer.
bool Player::needs_reload(int ch) {
    Channel const& c = channels[ch];
    return c.voice_of != c.instrument || !(c.voice == *c.instrument);
}

// Finds the envelope's value for the note's age, moving one step every env.rate ticks. A held note
// loops between the loop and release points, or to the end without a release point; after release
// it runs on from the release point. With loop 2, release 6 and rate 1, tick 9 reads step (9 - 2)
// % 4 + 2 = 5. The value list must not be empty.
int Player::envelope_value(Envelope const& env, Channel const& c) const {
    int r = std::max(env.rate, 1);
    int n = int(env.values.size());
    int i = c.env_ticks / r;
    auto wrap = [&](int end) {
        // A loop point at or past the end would make the divisor zero or negative; the floor of 1
        // prevents that.
        if (i >= end) i = (i - env.loop) % std::max(end - env.loop, 1) + env.loop;
    };
    if (!c.released) {
        if (env.loop != -1) wrap(env.release != -1 ? env.release : n);
    } else if (env.release != -1) {
        i = env.release + c.release_ticks / r;
    } else if (env.loop != -1) {
        wrap(n);
    }
    i = std::clamp(i, 0, n - 1);  // loop and release points come from files: stay inside
    return env.values[size_t(i)];
}

// Recomputes level, pitch, output and voice byte from the channel state. It can run as often as
// needed because ym() drops whatever has not changed. Speech instruments and channels without an
// instrument are left untouched.
void Player::update_channel(int ch) {
    if (ch < 0 || ch >= FM_CHANNELS) return;
    current_channel = ch;
    Instrument const* ins = channel_instrument(ch);
    if (!song || !ins || ins->kind == 1) return;
    Channel& c = channels[ch];
    bool game = song->game;
    // Outside game mode a changed instrument is loaded here if a key is down. Game mode loads
    // voices only in process_cell(), where the writes have their fixed order.
    if (ins != c.voice_of && c.key_on && !game) load_voice(ch, *ins);

    // An attenuation: 381 is three times 127, so all three volumes at 127 give 0, and a note
    // volume of 100 gives 27.
    int a = 381 - c.channel_volume - c.volume - ins->volume + c.tremolo_offset;
    if (ins->volenv.on && !ins->volenv.values.empty()) a += envelope_value(ins->volenv, c);
    // Pitch counts in 1/64 semitone, so the arpeggio's semitones are multiplied by 64.
    int p = c.fine + c.pitch + c.vibrato_offset;
    if (c.arpeggio) {
        if (tick_in_row % 3 == 1) p += c.arpeggio_x * 64;
        else if (tick_in_row % 3 == 2) p += c.arpeggio_y * 64;
    }
    if (ins->pitchenv.on && !ins->pitchenv.values.empty()) p += envelope_value(ins->pitchenv, c);

    int kc = 0, kf = 0;
    if (p >= 6208) {
        kc = 0x7E;
        kf = 0xFC;
    } else if (p >= 64) {
        // For p = 3000 the semitone is 46, octave 3 and note 10, which gives key code 0x3C; the
        // remainder 56 gives key fraction 0xE0. A C takes the octave below: semitone 48 becomes
        // 0x3E. Values under 64 stay at code 0, and those from 6208 are held at the top.
        int s = p >> 6, o = s / 12, n = s % 12;
        kf = (p & 63) << 2;
        kc = n == 0 ? (std::max(o - 1, 0) << 4) | 0x0E : (std::min(o, 7) << 4) | NOTE_CODE[n];
    }

    // A negative pan or voice_override means that the instrument's own setting applies.
    int pan = c.pan >= 0 ? c.pan : ins->pan;
    int voice_byte =
        c.voice_override >= 0 ? c.voice_override : ((ins->fb & 7) << 3) | (ins->con & 7);
    // Muting clears only the two output bits, so the channel's state carries on and is right when
    // the mute ends.
    ym(u8(0x20 + ch), u8(voice_byte | (mute[ch] ? 0 : pan << 6)));
    ym(u8(0x30 + ch), u8(kf));
    // In game mode key code and levels are written only while a note begun since the last voice
    // load holds its key, so they stay frozen during its release.
    if (c.note != 0 && (!game || (c.note_since_load && c.key_on))) {
        ym(u8(0x28 + ch), u8(kc));
        int carriers = ins->carriers();
        int dynamics = std::max(c.expression - c.accent, -128);
        // The writing order matters in game mode: schedule_writes() hands out the level times in
        // the order the writes arrive, operator 3 first.
        for (int op = 3; op >= 0; --op) {
            Operator const& o = ins->ops[op];
            // Only carriers are heard directly and take the volume attenuation. A modulator's
            // level shapes the timbre, so it takes the X offset instead.
            int level = (carriers & (1 << op)) ? o.tl + a : o.tl + c.modulator_offset;
            level = std::clamp(level, 0, 127);
            ym(u8(0x60 + 8 * op + ch),
               u8(scaled_level(*song, level, kc, o, op, voice_byte & 7, dynamics)));
        }
    }

    // The meter falls by 15% per update after release and by 3% while held, but then not below the
    // present loudness: an attenuation of 32 holds it at 0.5.
    if (!c.key_on || c.released)
        c.level *= 0.85f;
    else
        c.level = std::max(0.97f * c.level, float(std::clamp(1.0 - a / 64.0, 0.0, 1.0)));
    meter[ch] = c.level;
}

// ---- sequencer ----------------------------------------------------------------------------

void Player::set_song(Song const* s) {
    // Instrument and voice pointers lead into the old song. They are cleared so that nothing is
    // read through them and no voice is taken for one already loaded.
    stop();
    song = s;
    for (Channel& c : channels) {
        c.instrument = nullptr;
        c.instrument_index = -1;
        c.voice_of = nullptr;
    }
    global_registers();
}

// Starts at an order position and row, both clamped into the song, with every channel back at its
// defaults. Any start other than the very beginning goes through chase(). Without a song or with
// an empty order list nothing happens, not even a stop.
void Player::play_song(int order, int start_row) {
    if (!song || song->order.empty()) return;
    all_notes_off();
    ended = false;
    playing = true;
    loop_pattern = false;
    order_pos = std::clamp(order, 0, int(song->order.size()) - 1);
    pattern = order_entry(song, order_pos);
    tick_in_row = 0;
    row = std::clamp(start_row, 0, rows_of(song, pattern) - 1);
    int own = own_speed(song, pattern);
    speed = own > 0 ? own : song->speed;
    row_units = std::max(speed, 1);
    // With no units left, the first tick goes below zero at once, and row_pending makes it play
    // the current row instead of moving to the next.
    units_left = 0;
    tempo = song->tempo;
    row_pending = true;
    // A tick of at least 500 units always moves time on (a song read from a file has one).
    tick_cycles = std::isnan(song->tick_cycles) ? 500.0
                                                : std::clamp(song->tick_cycles, 500.0, 200000.0);
    // The first tick is due immediately, at the next render().
    next_tick = double(clock);
    seconds = 0;
    loop_jump = false;
    pattern_delay = 0;
    in_pattern_delay = false;
    jump_order = break_row = -1;
    loop_row = loop_count = 0;
    for (Channel& c : channels) {
        c.volume = c.channel_volume = 127;
        c.fine = c.transpose = c.expression = c.accent = c.modulator_offset = 0;
        // -1 leaves output, feedback and connection to the instrument.
        c.pan = c.voice_override = -1;
        c.next_fine = c.next_expression = NONE;
        c.next_pan = -1;
        c.release_armed = false;
        c.release_after = -1;
        c.instrument = nullptr;
        c.instrument_index = -1;
        c.pending_delay = -1;
    }
    global_registers();
    if (order_pos > 0 || row > 0) chase(order_pos, row);
}

// Runs the song silently from its start to the target row, so that tempo, volumes, instruments and
// registers are as they would be there. While chasing is set, ym() only records; the final
// registers are sent afterwards. Per-tick slides are not run, as only process_cell() is called.
void Player::chase(int target_order, int target_row) {
    order_pos = 0;
    // -1 marks a half of register 0x19 that the chase never wrote.
    lfo_amd = lfo_pmd = -1;
    chasing = true;
    row = 0;
    pattern = order_entry(song, 0);
    int own = own_speed(song, pattern);
    speed = own > 0 ? own : song->speed;
    tempo = song->tempo;
    bool met = false;
    // The row limit ends a chase whose song loops without ever reaching the target.
    for (int n = 0; playing && n < 200000; ++n) {
        if (order_pos == target_order && row == target_row) {
            met = true;
            break;
        }
        for (int ch = 0; ch < CHANNELS; ++ch)
            process_cell(ch, cell_of(song, pattern, row, ch), false);
        advance_row();
    }
    chasing = false;
    // The chase may have run off the end of the song, which clears playing and sets ended.
    playing = true;
    ended = false;
    // The target was not reached: the position is set directly, and the state gathered so far is
    // kept.
    if (!met) {
        order_pos = target_order;
        pattern = order_entry(song, order_pos);
        row = std::min(target_row, rows_of(song, pattern) - 1);
        own = own_speed(song, pattern);
        if (own > 0) speed = own;
    }
    in_pattern_delay = false;
    jump_order = break_row = -1;
    row_units = std::max(speed, 1);
    pattern_delay = 0;
    loop_jump = false;
    tick_in_row = 0;
    units_left = 0;
    row_pending = true;
    // No note has really sounded, so keys, timers and row effects are cleared. Otherwise a first
    // legato or glide would tie on to a note that isn't there.
    for (Channel& c : channels) {
        std::fill(std::begin(c.used), std::end(c.used), false);
        c.key_on = false;
        c.released = true;
        c.key_on_at = 0;
        c.release_armed = false;
        c.note_started = c.wants_release = false;
        c.release_after = -1;
        c.retrigger_ticks = 0;
        c.arpeggio = 0;
        c.glide_speed = 0;
        c.volume_slide = c.pitch_slide = 0;
        c.pending_delay = -1;
        c.cut_tick = c.delay_tick = -1;
        c.level = 0;
    }
    speech.clear();
    speech_pos = 0;
    // Sends the recorded registers in one go. Key writes are left out so that no old note starts,
    // and 0x19 follows separately with both its values.
    for (int reg = 0x01; reg <= 0xFF; ++reg)
        if (written[reg] && reg != 0x08 && reg != 0x19) ym(u8(reg), shadow[reg], true);
    if (lfo_amd >= 0) ym(0x19, u8(lfo_amd), true);
    if (lfo_pmd >= 0) ym(0x19, u8(lfo_pmd), true);
    for (int ch = 0; ch < FM_CHANNELS; ++ch) ym(0x08, u8(ch), true);
}

// Loops one pattern. It looks for the pattern in the order list, the hinted position first, so
// that play_song() can chase the state leading up to it. A pattern outside the list starts from
// the song's defaults.
void Player::play_pattern(int index, int start_row, int order_hint) {
    if (!pattern_of(song, index)) return;
    start_row = std::min(std::max(start_row, 0), rows_of(song, index) - 1);
    int pos = -1;
    bool hint_valid = order_hint >= 0 && order_hint < int(song->order.size());
    if (hint_valid && order_entry(song, order_hint) == index) pos = order_hint;
    for (int i = 0; pos < 0 && i < int(song->order.size()); ++i)
        if (song->order[size_t(i)] == index) pos = i;
    if (pos >= 0) {
        play_song(pos, start_row);
        loop_pattern = true;
        return;
    }
    play_song(0, 0);
    // play_song() left row_pending set, so the first tick plays the row chosen here.
    pattern = index;
    row = start_row;
    speed = song->speed;
    if (own_speed(song, index) > 0) speed = own_speed(song, index);
    loop_pattern = true;
}

void Player::stop() {
    playing = false;
    for (Channel& c : channels) c.pending_delay = -1;
    all_notes_off();
}

// Silences the FM channels and speech at once and empties the write queue.
void Player::all_notes_off() {
    // Queued writes are sent now, not discarded: ym() has already recorded them in the shadow, and
    // without them later writes of the same value would be dropped although the chip never got it.
    // Key ons are skipped so that no note starts.
    for (size_t i = next_write; i < scheduled.size(); ++i) {
        ScheduledWrite const& w = scheduled[i];
        if (w.reg == 0x08 && (w.value & KEY_ON_ALL)) continue;
        chips.sync(clock);
        chips.ym_write(0, w.reg);
        chips.ym_write(1, w.value);
        if (tap) tap(clock, w.tick, w.reg, w.value);
    }
    scheduled.clear();
    next_write = 0;
    busy_until = 0;
    for (int ch = 0; ch < FM_CHANNELS; ++ch) {
        Channel& c = channels[ch];
        c.key_on = false;
        c.released = true;
        c.release_armed = false;
        // Cancels a key on that render() still had to send.
        c.key_on_at = 0;
        ym(0x08, u8(ch), true);
    }
    speech.clear();
    speech_pos = 0;
}

// Plays the notes of one row without the sequencer. Cells without a note and muted channels are
// skipped, and no automatic release is armed, so notes hold until something ends them.
void Player::play_row(Pattern const& p, int r) {
    if (r < 0 || r >= p.rows || size_t(r + 1) * CHANNELS > p.cells.size()) return;
    for (int ch = 0; ch < CHANNELS; ++ch) {
        Cell const& c = p.at(r, ch);
        if (c.note == 0 || mute[ch]) continue;
        process_cell(ch, c, false);
        update_channel(ch);
    }
}

// The instrument number counts from 1, as in a cell, and a volume of 0xFF leaves the volume as it
// is. Numbers outside the song's list are ignored.
void Player::note_on(int channel, u8 note, int instrument, u8 volume) {
    if (!song || channel < 0 || channel >= CHANNELS) return;
    if (instrument < 1 || instrument > int(song->instruments.size())) return;
    Cell c;
    c.note = note;
    c.instrument = u8(instrument);
    c.volume = volume;
    process_cell(channel, c, false);
    update_channel(channel);
}

void Player::note_on(int channel, u8 note, Instrument const& instrument, u8 volume) {
    if (channel < 0 || channel >= FM_CHANNELS) return;
    Channel& ch = channels[channel];
    // The channel keeps its own copy, so the caller's instrument may go away while the note
    // sounds.
    ch.preview = instrument;
    ch.instrument = &ch.preview;
    ch.instrument_index = -1;
    // The preview has the same address at each call, so a pointer comparison alone would miss a
    // new voice.
    ch.voice_of = nullptr;
    Cell c;
    c.note = note;
    c.volume = volume;
    process_cell(channel, c, false);
    update_channel(channel);
}

// Lifts the key immediately, without the instrument's release time, and restarts release_ticks so
// that the envelopes enter their release part.
void Player::note_off(int channel) {
    if (channel < 0 || channel >= FM_CHANNELS) return;
    Channel& c = channels[channel];
    c.key_on = false;
    c.released = true;
    c.key_on_at = 0;
    c.release_ticks = 0;
    ym(0x08, u8(channel), true);
}

// Advances the song by one tick: each tick takes tempo units and each started row adds its speed.
// With speed 6 and tempo 1 a row lasts 6 ticks; with tempo 4 two rows fall in every three ticks.
// Rows and delayed cells come first, then tick effects, release timers and registers, in that
// order.
void Player::tick() {
    ++tick_count;
    bool game = song && song->game;
    if (playing && song) {
        collecting = game;
        collected.clear();
        for (Channel& c : channels) c.note_started = c.wants_release = false;
        units_left -= tempo;
        // Releases are set after a row's cells have all run, because an A effect in a later
        // channel can still change the row's length.
        auto releases = [&] {
            if (!game) return;
            for (int ch = 0; ch < FM_CHANNELS; ++ch)
                if (channels[ch].wants_release) {
                    channels[ch].wants_release = false;
                    set_release(ch, channels[ch].staccato);
                }
        };
        bool row_started = false;
        // A fast tempo can start several rows in one tick, and delayed cells have to be played
        // between them in time order. The limit keeps a tick finite.
        for (int pass = 0; pass < 4096 && playing; ++pass) {
            int due = -1;
            for (int ch = 0; ch < CHANNELS; ++ch) {
                Channel const& c = channels[ch];
                // A delay counts in 1/256 of the row, and row_units - units_left is the part
                // already used. With 96 units and delay 128 the cell is due once more than 48
                // units are used. The smallest delay goes first, and the lower channel on a tie.
                if (c.pending_delay >= 0 &&
                    s64(row_units) * c.pending_delay < (s64(row_units) - units_left) * 256 &&
                    (due < 0 || c.pending_delay < channels[due].pending_delay))
                    due = ch;
            }
            if (due >= 0) {
                play_delayed(due);
                releases();
                continue;
            }
            if (units_left >= 0) break;
            if (row_pending) {
                row_pending = false;
                tick_in_row = 0;
                if (!in_pattern_delay) start_row();
            } else if (pattern_delay > 0) {
                // A repeated row takes its time again without start_row(), so its notes are not
                // struck a second time while its tick effects go on.
                in_pattern_delay = true;
                --pattern_delay;
                row_pending = false;
                tick_in_row = 0;
            } else {
                in_pattern_delay = false;
                advance_row();
                row_pending = false;
                tick_in_row = 0;
                if (playing) start_row();
            }
            // Read after start_row(), so an A effect sets the length of the very row it stands in.
            row_units = std::max(speed, 1);
            units_left += row_units;
            row_started = true;
            releases();
        }
        if (!row_started) ++tick_in_row;
        if (playing)
            for (int ch = 0; ch < CHANNELS; ++ch) tick_effects(ch, row_started);
    } else {
        collecting = false;
        collected.clear();
    }
    for (int ch = 0; ch < FM_CHANNELS; ++ch) {
        Channel& c = channels[ch];
        // A 16-bit countdown in two bytes, as only the borrow from the low byte touches the high
        // one. From 5 with tempo 3 it goes to 2, then borrows, the high byte turns negative and
        // the key is lifted on the second tick. It pauses in the tick that starts a note.
        if (c.release_armed && !c.note_started) {
            int sub = std::min(tempo, 255);
            bool borrow = c.release_timer[0] < sub;
            c.release_timer[0] = u8(c.release_timer[0] - sub);
            if (borrow && s8(--c.release_timer[1]) < 0) {
                c.release_armed = false;
                c.key_on = false;
                c.key_on_at = 0;
                ym(0x08, u8(ch));
                c.released = true;
                c.release_ticks = 0;
            }
        }
        if (c.release_after > 0 && --c.release_after == 0) {
            c.key_on = false;
            c.released = true;
            c.release_after = -1;
            c.key_on_at = 0;
            ym(0x08, u8(ch));
        }
        // Registers follow once all of the tick's changes are in. The envelope age grows
        // afterwards, so a new note begins at step 0.
        update_channel(ch);
        ++c.env_ticks;
        if (c.released) ++c.release_ticks;
    }
    current_channel = -1;
    if (collecting) {
        collecting = false;
        schedule_writes();
    }
}

// Slides, arpeggio, retrigger, cut and delay are cleared first, so each lasts only for the row
// that carries it.
void Player::start_row() {
    for (int ch = 0; ch < CHANNELS; ++ch) {
        Channel& c = channels[ch];
        std::fill(std::begin(c.used), std::end(c.used), false);
        c.volume_slide = c.pitch_slide = c.glide_speed = c.arpeggio = c.retrigger_ticks = 0;
        c.cut_tick = c.delay_tick = -1;
        Cell const& cell = cell_of(song, pattern, row, ch);
        if (cell.delay) {
            // The whole cell waits, effects included. It is copied because the song may be edited
            // before it is due.
            c.pending_delay = cell.delay;
            c.pending_cell = cell;
            continue;
        }
        int note_delay = 0;
        for (int e = 0; e < 2; ++e)
            if (cell.effect[e] == 'S' && (cell.effect_value[e] >> 4) == 0xD &&
                (cell.effect_value[e] & 15))
                note_delay = cell.effect_value[e] & 15;
        if (note_delay) {
            // With SDx the effects run at the start of the row, and tick_effects() plays the
            // stored cell at tick x.
            c.delay_tick = note_delay;
            c.delay_cell = cell;
            process_cell(ch, effects_only(cell), true);
            continue;
        }
        play_cell(ch, cell);
    }
}

// The delay is cleared first, or the search in tick() would find the same cell again.
void Player::play_delayed(int ch) {
    channels[ch].pending_delay = -1;
    play_cell(ch, Cell(channels[ch].pending_cell));
}

// A muted channel still runs its effects, since speed, tempo and jumps act on the whole song.
void Player::play_cell(int ch, Cell const& cell) {
    Channel& c = channels[ch];
    if (mute[ch]) {
        process_cell(ch, effects_only(cell), true);
        if (song && song->game && cell.note) {
            c.note_started = true;
            c.wants_release = false;
        }
    } else {
        process_cell(ch, cell, true);
    }
}

// Moves to an order position. Going past the end sets ended, then either stops with the keys
// lifted or continues at the restart position, which is held inside the list.
void Player::go_to_order(int pos, int target_row) {
    int length = int(song->order.size());
    if (pos >= length) {
        ended = true;
        if (song->restart < 0) {
            playing = false;
            for (int ch = 0; ch < FM_CHANNELS; ++ch)
                if (channels[ch].key_on) {
                    channels[ch].key_on = false;
                    ym(0x08, u8(ch));
                }
            return;
        }
        pos = std::min(song->restart, length - 1);
    }
    order_pos = pos;
    pattern = order_entry(song, pos);
    row = std::min(target_row, rows_of(song, pattern) - 1);
    int own = own_speed(song, pattern);
    if (own > 0) speed = own;
}

// Picks the next row. A pattern loop (SBx) comes before B and C, and these before the plain next
// row. While one pattern is looped, order changes are ignored but the row of C still counts.
void Player::advance_row() {
    if (!song) return;
    if (loop_jump) {
        loop_jump = false;
        row = loop_row;
        return;
    }
    if (jump_order < 0 && break_row < 0) {
        if (++row < rows_of(song, pattern)) return;
        row = 0;
        loop_row = loop_count = 0;
        if (loop_pattern) {
            int own = own_speed(song, pattern);
            if (own > 0) speed = own;
            return;
        }
        go_to_order(order_pos + 1, 0);
        return;
    }
    // B alone goes to row 0 and C alone to the next order position; B 03 with C 10 goes to
    // position 3, row 16.
    int target = jump_order >= 0 ? jump_order : order_pos + 1;
    int target_row = std::max(break_row, 0);
    jump_order = break_row = -1;
    if (loop_pattern) {
        row = std::min(target_row, rows_of(song, pattern) - 1);
        return;
    }
    loop_row = loop_count = 0;
    go_to_order(target, target_row);
}

// Looks ahead, without touching the playing state, for the units from the start of the current row
// to this channel's next entry. Rows are taken in plain order with their speed changes and the
// restart point; B, C and SBx are not followed. The result is -1 if the scan's 4096 rows hold no
// entry.
s64 Player::units_to_next_entry(int ch, bool& legato) const {
    legato = false;
    if (!song) return -1;
    int sp = speed, r = row, pat = pattern, pos = order_pos;
    s64 count = row_units;
    int length = int(song->order.size());
    for (int n = 0; n < 4096; ++n) {
        if (++r >= rows_of(song, pat)) {
            r = 0;
            if (!loop_pattern) {
                if (++pos >= length) {
                    if (song->restart < 0) return count;  // the end of the song ends the note
                    pos = std::min(song->restart, length - 1);
                }
                pat = order_entry(song, pos);
            }
            int own = own_speed(song, pat);
            if (own > 0) sp = own;
        }
        // An A effect in any channel sets the speed for its own row, and the last one wins, as
        // when the row is played.
        for (int c = 0; c < CHANNELS; ++c)
            for (int e = 0; e < 2; ++e) {
                Cell const& cell = cell_of(song, pat, r, c);
                if (cell.effect[e] == 'A' && cell.effect_value[e]) sp = cell.effect_value[e];
            }
        s64 length_units = std::max(sp, 1);
        Cell const& cell = cell_of(song, pat, r, ch);
        if (cell.note) {
            legato = has_letter(cell, 'L');
            // A delayed entry adds its share of the row: delay 128 in a 6-unit row adds 3 units.
            return count + length_units * cell.delay / 256;
        }
        count += length_units;
    }
    return -1;
}

// Arms the key off for two ticks before the channel's next entry. No timer runs if that entry is
// legato or none is found, so the note holds.
void Player::set_release(int ch, bool half) {
    Channel& c = channels[ch];
    bool legato = false;
    s64 n = units_to_next_entry(ch, legato);
    if (n < 0 || legato) {
        c.release_armed = false;
        return;
    }
    // The units already used in this row are taken off. At speed 6 and tempo 1, with the next note
    // four rows on, the first tick has n = 24 and 5 units left: 24 + 5 - 6 - 2 = 21, or 10 with
    // staccato.
    s64 t = std::clamp<s64>(n + units_left - row_units - 2 * s64(tempo), -32768, 65535);
    u16 v = u16(t);
    if (half) v = u16(v >> 1);
    c.release_timer[0] = u8(v & 0xFF);
    c.release_timer[1] = u8(v >> 8);
    c.release_armed = true;
}

// ---- cells and effects --------------------------------------------------------------------

void Player::key_off_write(int ch) { ym(0x08, u8(ch)); }

// Applies one cell in a fixed order: settings the note depends on, instrument, note, volume, then
// the other effects. Only cells played by the sequencer pass from_sequencer, and only they arm
// game mode's automatic release.
void Player::process_cell(int ch, Cell const& cell, bool from_sequencer) {
    if (!song || ch < 0 || ch >= CHANNELS) return;
    current_channel = ch;
    Channel& c = channels[ch];
    bool const game = song->game;
    bool const fm = ch < FM_CHANNELS;
    u8 const note = cell.note;

    bool glide = has_letter(cell, 'G');
    bool legato = has_letter(cell, 'L');
    bool staccato = false;
    int accent = -1;
    for (int e = 0; e < 2; ++e) {
        char letter = cell.effect[e];
        int v = cell.effect_value[e];
        if (letter == 'S' && v == 0x10) staccato = true;
        if (letter == 'U') accent = v;
        // In game mode P, Z and K wait for a note. A note in the same cell already takes them,
        // because take_waiting() runs after this loop.
        if (letter == 'P') (game ? c.next_pan : c.pan) = v & 3;
        if (letter == 'Z') (game ? c.next_expression : c.expression) = v - 128;
        if (letter == 'K') (game ? c.next_fine : c.fine) = v - 128;
    }

    // Instrument column.
    if (cell.instrument >= 1 && cell.instrument <= song->instruments.size()) {
        select_instrument(ch, cell.instrument - 1);
        if (!game) {
            if (note == 0) c.volume = 127;
        } else if (fm && c.instrument->kind == 0) {
            // Game mode loads the voice as soon as an instrument number appears, even without a
            // note. load_voice() lifts the key, so key_on has to follow.
            load_voice(ch, *c.instrument);
            c.key_on = false;
            c.key_on_at = 0;
            c.volume = 127;
            c.fine = c.instrument->fine;
            c.pan = -1;
        }
    }
    Instrument const* ins = channel_instrument(ch);

    bool note_value = note >= 1 && note <= 96;
    if (!fm) {
        // Rows passed over by chase() must not speak.
        if (!chasing) {
            if (note_value && ins && ins->kind == 1 && ins->speech >= 0 &&
                ins->speech < int(phrases.size()))
                say(ins->speech);
            else if (note == NOTE_CUT || note == NOTE_OFF) {
                speech.clear();
                speech_pos = 0;
            }
        }
    } else if (note_value && ins && ins->kind == 0) {
        // Transposition is clamped to the 96 notes before scaling. Note 49 without transposition
        // gives 48 * 64 = 3072, which update_channel() turns into key code 0x3E.
        int pitch = (std::clamp(ins->transpose + note + c.transpose, 1, 96) - 1) * 64;
        if (!game) {
            if (glide && c.key_on) {
                // A glide moves only the target; the key stays down and tick_effects() brings the
                // pitch closer.
                c.target_pitch = ins->fine + pitch;
            } else {
                c.note = note;
                c.volume = 127;
                c.env_ticks = 0;
                c.pitch = c.target_pitch = ins->fine + pitch;
                c.released = false;
                c.release_after = -1;
                c.vibrato_phase = c.tremolo_phase = 0;
                c.accent = std::max(accent, 0);
                if (needs_reload(ch)) load_voice(ch, *ins);
                if (!(legato && c.key_on)) {
                    if (c.key_on) {
                        key_off_write(ch);
                        // The key on waits 64 cycles, two output frames, so that the chip sees the
                        // key up first and starts a new attack. render() sends it.
                        c.key_on_at = clock + 64;
                    } else {
                        // Zero means no key on waiting, so one cycle is added for a clock that
                        // still stands at 0. The delay also lets the caller's update_channel() set
                        // pitch and levels first.
                        c.key_on_at = clock + 1;
                    }
                    c.key_on = true;
                }
                c.level = 1.0f;
            }
        } else {
            take_waiting(c.fine, c.next_fine, NONE);
            take_waiting(c.expression, c.next_expression, NONE);
            take_waiting(c.pan, c.next_pan, -1);
            c.accent = std::max(accent, 0);
            if (cell.volume != 0xFF) c.volume = cell.volume;
            c.note = note;
            c.pitch = c.target_pitch = pitch;
            if (needs_reload(ch)) {
                load_voice(ch, *ins);
                // The reload has lifted the key, so even a legato note needs a new key on.
                c.key_on = false;
            }
            if (from_sequencer) {
                c.staccato = staccato;
                c.note_started = true;
                c.wants_release = true;
            }
            c.env_ticks = 0;
            c.released = false;
            // Set before update_channel(), which would otherwise hold back the new note's key code
            // and levels. For the same reason key_on is set before the call, and the key write
            // comes last.
            c.note_since_load = true;
            if (legato && c.key_on) {
                update_channel(ch);
            } else {
                c.key_on = true;
                update_channel(ch);
                ym(0x08, u8(ch | KEY_ON_ALL));
            }
            c.level = 1.0f;
        }
    } else if (note == NOTE_OFF || note == NOTE_OFF2) {
        if (game) {
            take_waiting(c.fine, c.next_fine, NONE);
            take_waiting(c.pan, c.next_pan, -1);
            if (from_sequencer) {
                // No key off is written here: set_release() aims the previous note's release at
                // the time just before this entry. The entry only arms a timer of its own.
                c.staccato = staccato;
                c.note_started = true;
                c.wants_release = true;
            }
        } else if (c.key_on && !c.released) {
            c.released = true;
            c.release_ticks = 0;
            if (ins && ins->release >= 1) {
                // The release envelope starts now, but the key stays down for this many ticks.
                c.release_after = ins->release;
            } else {
                c.key_on = false;
                c.key_on_at = 0;
                key_off_write(ch);
            }
        }
    } else if (note == NOTE_CUT) {
        c.release_armed = false;
        c.key_on_at = 0;
        c.key_on = false;
        c.released = true;
        key_off_write(ch);
        if (!game) {
            c.volume = 0;
            c.level = 0;
        }
    }

    // Volume column (a game-mode note took its volume above).
    if (cell.volume != 0xFF && !(game && note_value)) c.volume = cell.volume;

    for (int e = 0; e < 2; ++e) {
        char letter = cell.effect[e];
        if (letter < 'A' || letter > 'Z') continue;
        int idx = letter - 'A';
        int v = cell.effect_value[e];
        // A parameter of 00 repeats the effect's last non-zero one, but only for the letters
        // listed here.
        if (v != 0) c.memory[idx] = u8(v);
        else if (std::strchr("DEFGHJQR", letter)) v = c.memory[idx];
        // tick_effects() reads this for H and R, which swing only in rows that carry them.
        c.used[idx] = true;
        int x = v >> 4, y = v & 15;
        switch (letter) {
        case 'A': if (v) speed = v; break;
        case 'B': jump_order = v; break;
        case 'C': break_row = v; break;
        case 'D':
            // D3F adds 3 once and DF3 takes 3 off once. Other values slide per tick, with x
            // winning if both digits are set; DFF counts as a fine step up.
            if (y == 15 && x > 0) c.volume = std::min(c.volume + x, 127);
            else if (x == 15 && y > 0) c.volume = std::max(c.volume - y, 0);
            else c.volume_slide = x > 0 ? x : -y;
            break;
        case 'E':
        case 'F': {
            int s = letter == 'E' ? -1 : 1;
            // In 1/64 semitone: EF4 lowers by 16 units, a quarter semitone, once; EE4 by 4 units
            // once; E04 by 16 units every tick.
            if (x == 15) c.pitch += s * y * 4;
            else if (x == 14) c.pitch += s * y;
            else c.pitch_slide = s * v * 4;
            break;
        }
        case 'G': c.glide_speed = v * 4; break;
        case 'H':
            if (x > 0) c.vibrato_speed = x;
            if (y > 0) c.vibrato_depth = y;
            break;
        case 'I': {
            Instrument const* from = nullptr;
            int count = int(song->instruments.size());
            if (v == 0 && cell.instrument >= 1 && cell.instrument <= count)
                from = &song->instruments[cell.instrument - 1u];
            else if (v >= 1 && v <= count)
                from = &song->instruments[size_t(v - 1)];
            else
                from = channel_instrument(ch);
            if (from && from->lfo.on) {
                ym(0x18, from->lfo.freq);
                ym(0x19, from->lfo.pmd);
                ym(0x19, from->lfo.amd);
                ym(0x1B, from->lfo.wave);
                // Register 01 holds the YM2151's LFO reset bit. Forced, so that the write goes out
                // although the value is the same each time.
                ym(0x01, 0, true);
            }
            break;
        }
        case 'J':
            c.arpeggio = 1;
            c.arpeggio_x = x;
            c.arpeggio_y = y;
            break;
        case 'M': ym(0x19, u8(v | 0x80)); break;
        case 'N': ym(0x0F, u8(v)); break;
        case 'O': ym(0x19, u8(v & 0x7F)); break;
        case 'Q':
            c.retrigger_ticks = y ? y : 1;
            c.retrigger_volume = x;
            break;
        case 'R':
            if (x > 0) c.tremolo_speed = x;
            if (y > 0) c.tremolo_depth = y;
            break;
        case 'S':
            if (v == 0) break;
            if (x == 2) c.transpose += y;
            else if (x == 3) c.transpose -= y;
            else if (x == 0xB) {
                if (y == 0) {
                    // SB2 jumps back when first met with the count at 2, again at 1, and goes on
                    // at 0, so the section plays two more times.
                    loop_row = row;
                } else if (loop_count == 0) {
                    loop_count = y;
                    loop_jump = true;
                } else if (--loop_count > 0) {
                    loop_jump = true;
                }
            } else if (x == 0xC) c.cut_tick = y;
            else if (x == 0xE && !in_pattern_delay) pattern_delay = y;
            break;
        case 'T': if (v) tempo = v; break;
        case 'V': c.channel_volume = v == 0 ? 0 : v >= 0x80 ? 127 : v; break;
        case 'W': c.voice_override = ((x & 7) << 3) | (v & 7); break;
        case 'X': c.modulator_offset = v; break;
        // The same tick already counts one off, so the extra 1 leaves xx full ticks; Y 00 releases
        // at once.
        case 'Y': c.release_after = v + 1; break;
        default: break;  // K, L, P, U, Z acted above
        }
    }
}

// Per-tick part of the effects. Slides skip the tick that starts a row, where the cell itself has
// just acted, except in a repeated row, whose cell is not run again.
void Player::tick_effects(int ch, bool row_started) {
    Channel& c = channels[ch];
    if (!row_started || in_pattern_delay) {
        if (c.volume_slide) c.volume = std::clamp(c.volume + c.volume_slide, 0, 127);
        if (c.pitch_slide) c.pitch = std::clamp(c.pitch + c.pitch_slide, 0, 0x1800);
        if (c.glide_speed) {
            if (c.pitch < c.target_pitch)
                c.pitch = std::min(c.pitch + c.glide_speed, c.target_pitch);
            else if (c.pitch > c.target_pitch)
                c.pitch = std::max(c.pitch - c.glide_speed, c.target_pitch);
        }
    }
    // A row that ends before tick x never plays the note, as start_row() clears the delay.
    if (c.delay_tick >= 0 && c.delay_tick == tick_in_row && !mute[ch]) {
        Cell const cell = c.delay_cell;
        process_cell(ch, cell, false);
        c.delay_tick = -1;
    }
    if (c.cut_tick >= 0 && c.cut_tick == tick_in_row) {
        Cell cut;
        cut.note = NOTE_CUT;
        process_cell(ch, cut, false);
        c.cut_tick = -1;
    }
    // Strikes the note again at multiples of y ticks within the row, never at its first tick: Q93
    // does so every third tick and raises the volume by 1 each time.
    if (ch < FM_CHANNELS && c.retrigger_ticks && tick_in_row > 0 &&
        tick_in_row % c.retrigger_ticks == 0 && c.key_on && c.note) {
        int code = c.retrigger_volume & 15;
        int v = c.volume;
        switch (code) {
        case 6: v = v * 2 / 3; break;
        case 7: v = v / 2; break;
        case 14: v = v * 3 / 2; break;
        case 15: v = v * 2; break;
        default: v += RETRIGGER_ADDS[code]; break;
        }
        c.volume = std::clamp(v, 0, 127);
        key_off_write(ch);
        c.env_ticks = 0;
        c.key_on_at = clock + 64;
    }
    if (!c.used['H' - 'A']) {
        c.vibrato_offset = 0;
    } else {
        // The phase has 64 steps per swing and the peak is 8 units per depth step, so depth 8
        // reaches one semitone either way.
        c.vibrato_offset =
            round_away(std::sin(c.vibrato_phase * PI * 0.03125) * 64) * c.vibrato_depth / 8;
        c.vibrato_phase = (c.vibrato_phase + c.vibrato_speed) & 63;
    }
    if (!c.used['R' - 'A']) {
        c.tremolo_offset = 0;
    } else {
        // Tremolo only adds attenuation, between 0 and 4 per depth step: depth 4 swings from 0 to
        // 16.
        c.tremolo_offset =
            (64 - round_away(std::sin(c.tremolo_phase * PI * 0.03125) * 64)) * c.tremolo_depth / 32;
        c.tremolo_phase = (c.tremolo_phase + c.tremolo_speed) & 63;
    }
}

// ---- game-mode write timing ---------------------------------------------------------------

void Player::schedule_writes() {
    // Gives each collected write a time, channel by channel from the last to the first. t is where
    // a channel's turn begins and g the base for its writes other than the voice. What a channel
    // does in this tick decides how long its turn lasts.
    struct Summary {
        bool any = false, voice = false, key_on = false, key_code = false, key_off = false;
    } sum[FM_CHANNELS];
    for (CollectedWrite const& w : collected) {
        if (w.channel >= FM_CHANNELS) continue;
        Summary& s = sum[w.channel];
        s.any = true;
        if (w.kind == 1) s.voice = true;
        else if (w.reg == 0x08) (w.value & KEY_ON_ALL ? s.key_on : s.key_off) = true;
        else if (w.reg == 0x28 + w.channel) s.key_code = true;
    }
    // If the previous sequence is still running past the clock, this one starts after it.
    double const start = double(std::max(busy_until, clock));
    std::vector<double> times(collected.size(), start);
    double t = start;
    for (int ch = FM_CHANNELS - 1; ch >= 0; --ch) {
        Summary const& s = sum[ch];
        // A channel that has had a voice takes its turn even without writes, using END_IDLE; one
        // that never had any takes no time.
        if (!s.any && !channels[ch].voice_of) continue;
        double g = t;
        if (s.voice) {
            // With a voice load in the first turn, g is start + 318 + 4071 = start + 4389, and the
            // key on follows at start + 5644.
            t += VOICE_START;
            g = t + VOICE_BASE;
        } else if (s.key_on) {
            g = t + KEY_ON_BASE;
        } else if (s.key_code) {
            g = t + KEY_CODE_BASE;
        }
        int k = 0, m = 0;
        for (size_t i = 0; i < collected.size(); ++i) {
            CollectedWrite const& w = collected[i];
            if (w.channel != ch) continue;
            if (w.kind == 1) {
                // k counts the voice writes in the order of load_voice(): 5 leading ones, then the
                // operator registers up to t + 373 + 67 * 23 = t + 1914.
                times[i] = k < 5 ? t + VOICE_LEAD[k] : t + VOICE_OPS + VOICE_OP_STEP * (k - 5);
                ++k;
            } else if (w.reg == 0x08) {
                times[i] = g + (w.value & KEY_ON_ALL ? AT_KEY_ON : AT_KEY_OFF);
            } else if (w.reg == 0x30 + ch) {
                times[i] = g + AT_KF;
            } else if (w.reg == 0x38 + ch) {
                times[i] = g + AT_PMS;
            } else if (w.reg == 0x28 + ch) {
                times[i] = g + AT_KC;
            } else if (w.reg >= 0x60 && w.reg <= 0x7F) {
                // Four levels fall at g + 504, 732, 960 and 1188, all before the key on at g +
                // 1255. Since ym() drops unchanged levels, fewer writes take the earlier places.
                times[i] = g + AT_TL + TL_STEP * std::min(m, 3);
                ++m;
            } else {
                times[i] = g;  // 0x20 + ch and the rest
            }
        }
        t = g + (s.key_on     ? END_KEY_ON
                 : s.key_code ? END_KEY_CODE
                 : s.key_off  ? END_KEY_OFF
                              : END_IDLE);
    }
    busy_until = u64(t);
    std::vector<size_t> idx(collected.size());
    std::iota(idx.begin(), idx.end(), size_t(0));
    // render() takes the queue from front to back, so the tick's writes are put in by time; the
    // stable sort keeps calling order where times are equal.
    std::stable_sort(idx.begin(), idx.end(),
                     [&](size_t a, size_t b) { return times[a] < times[b]; });
    for (size_t i : idx)
        scheduled.push_back({u64(std::llround(times[i])), tick_count, collected[i].reg,
                             collected[i].value});
    collected.clear();
}

// ---- rendering and speech -----------------------------------------------------------------

// The speech chip takes a byte while its READY line is up (tms_readyq false): the byte is
// latched and the write strobe (active low) falls; the strobe stays down until the chip has
// taken the byte and rises again before the next one.
void Player::feed_speech() {
    while (speech_pos < speech.size() && !chips.tms_readyq()) {
        chips.tms_wsq_w(1);
        chips.tms_data_w(speech[speech_pos++]);
        chips.tms_wsq_w(0);
    }
    if (speech_pos >= speech.size()) {
        // An empty buffer tells render() to stop polling the speech chip.
        speech.clear();
        speech_pos = 0;
    }
}

// Replaces any phrase still being sent. The first bytes go out at once, the rest as render()
// polls.
void Player::say(int phrase) {
    if (phrase < 0 || phrase >= int(phrases.size())) return;
    std::vector<u8> const& data = phrases[size_t(phrase)];
    speech.clear();
    speech.push_back(0x60);  // Speak External
    speech.insert(speech.end(), data.begin(), data.end());
    speech.insert(speech.end(), 17, 0);
    speech_pos = 0;
    chips.sync(clock);
    feed_speech();
}

// Fills out with exactly the given number of stereo frames, so out needs room for twice that many
// samples. One frame is 32 clock cycles. The loop goes to the nearest event, lets the chips catch
// up, then handles queued writes, waiting key ons, speech and the tick, in that order.
size_t Player::render(s16* out, size_t frames) {
    if (frames == 0) return 0;
    u64 const end = clock + 32 * u64(frames);
    while (clock < end) {
        u64 t = end;
        // next_tick has a fraction, so the tick falls on the first whole cycle not before it; an
        // overdue tick is taken at the present clock.
        if (song) t = std::min(t, u64(std::ceil(std::max(double(clock), next_tick))));
        for (Channel const& c : channels)
            if (c.key_on_at) t = std::min(t, std::max(c.key_on_at, clock));
        // While speech is waiting, the chip is asked at least every 64 cycles whether it can take
        // more.
        if (!speech.empty()) t = std::min(t, clock + 64);
        if (next_write < scheduled.size())
            t = std::min(t, std::max(scheduled[next_write].cycle, clock));
        chips.sync(t);
        clock = t;
        while (next_write < scheduled.size() && scheduled[next_write].cycle <= t) {
            ScheduledWrite const w = scheduled[next_write++];
            chips.sync(t);
            chips.ym_write(0, w.reg);
            chips.ym_write(1, w.value);
            if (tap) tap(t, w.tick, w.reg, w.value);
        }
        if (next_write > 0 && next_write >= scheduled.size()) {
            scheduled.clear();
            next_write = 0;
        }
        for (int ch = 0; ch < FM_CHANNELS; ++ch) {
            Channel& c = channels[ch];
            if (c.key_on_at && t >= c.key_on_at) {
                c.key_on_at = 0;
                // The note may have been released since the key on was planned; it is then not
                // sent.
                if (c.key_on) ym(0x08, u8(KEY_ON_ALL | ch), true);
            }
        }
        if (!speech.empty()) {
            chips.sync(clock);
            feed_speech();
        }
        if (song && double(clock) >= std::ceil(next_tick)) {
            tick();
            // The fraction is carried on instead of being rounded, so ticks don't drift over a
            // long song.
            next_tick += tick_cycles;
            if (playing) seconds += tick_cycles / CLOCK_HZ;
        }
    }
    chips.sync(end);
    size_t n = chips.take_samples(out, frames);
    // Should the chips deliver fewer frames than asked for, the rest is silence, not old buffer
    // contents.
    std::fill(out + 2 * n, out + 2 * frames, s16(0));
    if (gain != 1.0f) {
        for (size_t i = 0; i < 2 * frames; ++i) {
            float v = float(out[i]) * gain;
            // Clamped so that loud samples don't wrap around to the other sign; a NaN becomes
            // silence.
            out[i] = std::isnan(v) ? 0 : s16(std::clamp(v, -32768.0f, 32767.0f));
        }
    }
    // scope always ends with the newest samples: a long block replaces it, a short one is appended
    // and the oldest are dropped.
    size_t const keep = 2 * SCOPE_FRAMES;
    if (2 * frames >= keep) {
        scope.assign(out + 2 * frames - keep, out + 2 * frames);
    } else {
        scope.insert(scope.end(), out, out + 2 * frames);
        if (scope.size() > keep) scope.erase(scope.begin(), scope.end() - std::ptrdiff_t(keep));
    }
    return frames;
}

// ---- WAV export -----------------------------------------------------------------------------

namespace {

constexpr size_t BLOCK_FRAMES = 4096;
constexpr int TAIL_END = 28;  // the tail counter starts at 2 after the end: 26 blocks of fade

// Lowest byte first, as WAV files need it, whatever the machine's own byte order.
void put_u32(u8* p, u32 v) {
    for (int i = 0; i < 4; ++i) p[i] = u8(v >> (8 * i));
}

void put_u16(u8* p, u16 v) {
    p[0] = u8(v);
    p[1] = u8(v >> 8);
}

// RIFF WAVE header: PCM, two channels, 16 bits, 55930 frames per second.
void wav_header(u8* h, u32 data_size) {
    std::memcpy(h, "RIFF", 4);
    // The RIFF size leaves out its own first 8 bytes: 44 - 8 = 36 header bytes plus the data.
    put_u32(h + 4, data_size + 36);
    std::memcpy(h + 8, "WAVEfmt ", 8);
    put_u32(h + 16, 16);
    put_u16(h + 20, 1);
    put_u16(h + 22, 2);
    put_u32(h + 24, 55930);
    put_u32(h + 28, 55930 * 4);
    put_u16(h + 32, 4);
    put_u16(h + 34, 16);
    std::memcpy(h + 36, "data", 4);
    put_u32(h + 40, data_size);
}

}  // namespace

// Prepares an export and must succeed before step() is called. The player is given the exporter's
// own copy of the song, so the caller's may change meanwhile.
bool WavExport::open(Song const& song, std::string const& path, double seconds, std::string& error,
                     std::vector<std::vector<u8>> const* phrases, FileSeen const* over) {
    // The frame limit is checked before anything is rendered or written.
    static_assert(MAX_RECORD_FRAMES % BLOCK_FRAMES == 0);
    double wanted = seconds * SoundChips::SAMPLE_HZ;
    limit_ = 0;
    // A length of zero or less leaves the limit at 0, and step() then completes without rendering.
    if (wanted > 0) {
        if (!(wanted <= double(MAX_RECORD_FRAMES))) {
            error = "too long for a wav file";
            return false;
        }
        limit_ = u64(wanted);
    }

    song_ = song;
    if (phrases) player_.phrases = *phrases;
    player_.set_song(&song_);
    player_.play_song(0, 0);

    if (!file_.open(path, error)) return false;
    if (over) file_.only_over(*over);
    u8 header[44];
    // A placeholder that keeps the header's place; finish() writes over it once the size is known.
    wav_header(header, 0);
    file_.write(header, sizeof header);
    block_.assign(2 * BLOCK_FRAMES, 0);
    bytes_.assign(4 * BLOCK_FRAMES, 0);
    rendered_ = 0;
    tail_ = 0;
    complete_ = false;
    cut_ = false;
    return true;
}

// Renders up to the given number of blocks and returns true while more remain, so a caller can do
// other work between calls.
bool WavExport::step(size_t blocks) {
    for (size_t b = 0; b < blocks && !complete_; ++b) {
        // Tested before each whole block, so the file can run past the limit by part of one: 5000
        // frames become 8192. The maximum is a multiple of the block, so it is never exceeded.
        if (rendered_ >= limit_) {
            complete_ = true;
            cut_ = tail_ == 0;  // the song had not ended: a song that never does stops here
            break;
        }
        player_.render(block_.data(), BLOCK_FRAMES);
        for (size_t i = 0; i < block_.size(); ++i) put_u16(&bytes_[2 * i], u16(block_[i]));
        file_.write(bytes_.data(), bytes_.size());
        // A failed write ends the export: finish reports it.
        if (file_.failed_stage() != ReplacingFile::Stage::none) {
            complete_ = true;
            break;
        }
        rendered_ += BLOCK_FRAMES;
        if (player_.ended) {
            if (tail_ == 0) {
                // ended is also set when a song goes back to its restart point. Stopping here
                // keeps the repeat out of the file while the last notes fade.
                player_.playing = false;
                for (Player::Channel& c : player_.channels) c.pending_delay = -1;
                player_.all_notes_off();
                tail_ = 2;
            } else if (++tail_ >= TAIL_END) {
                complete_ = true;
            }
        }
    }
    return !complete_;
}

bool WavExport::finish(std::string& error) {
    u8 header[44];
    // Each frame takes 4 bytes, so a single block of 4096 frames counts 16384 bytes of data.
    wav_header(header, u32(rendered_ * 4));
    file_.write_at(0, header, sizeof header);
    return file_.commit(error);
}

// Runs a whole export in one call. The flag cut is set if the time limit came before the song's
// end, and it is not touched when opening fails.
bool export_wav(Song const& song, std::string const& path, double seconds, std::string& error,
                std::vector<std::vector<u8>> const* phrases, bool* cut) {
    WavExport wav;
    if (!wav.open(song, path, seconds, error, phrases)) return false;
    // The body is empty because step() does the work and its result ends the loop.
    while (wav.step(64)) {
    }
    if (cut) *cut = wav.cut();
    return wav.finish(error);
}

// %g leaves out trailing zeros, so 90.0 reads as 90, and only exactly 1 takes the singular.
std::string export_cut_text(double seconds) {
    char text[96];
    std::snprintf(text, sizeof text, "the song has not ended after %g second%s: the file is cut there", seconds,
                  seconds == 1 ? "" : "s");
    return text;
}

}  // namespace tracker
