// The tracker's playback engine: plays a Song on its own SoundChips without an emulated sound
// CPU, computing every YM2151 register value and speech byte itself and handing them to the
// chips at exact sound-clock units (1,789,772.625 per second, one stereo frame every 32).
//
// Every YM2151 write goes through `ym`: it keeps a shadow of each register, drops writes that
// change nothing (except key on/off and the LFO depth register), records while fast-forwarding,
// collects the writes of a game-mode tick for `schedule_writes`, and reports every write that
// reaches the chips to `tap`.
//
// YM2151 registers the player writes (ch = channel 0-7, slot = ch + 8 x operator):
//   01          test register (0 after an LFO load)    28+ch  -ooonnnn key code (octave, note)
//   08          -ssss-ccc key on: operator mask, ch     30+ch  ffffff-- key fraction
//   0F          e--nnnnn noise enable, frequency       38+ch  -ppp--aa PMS, AMS
//   18          LFO frequency                          40+slot -ddd mmmm DT1, MUL
//   19          xddddddd bit 7: PMD, else AMD          60+slot -ttttttt total level
//   1B          ------ww LFO waveform                  80+slot kk-aaaaa KS, AR
//   20+ch       rrfffccc RL output, feedback, connect  A0+slot a--ddddd AM, D1R
//                                                      C0+slot tt-ddddd DT2, D2R
//                                                      E0+slot llllrrrr D1L, RR
#pragma once

#include "board/replacefile.h"
#include "board/soundchips.h"
#include "tracker/song.h"

#include <array>
#include <climits>
#include <functional>
#include <string>
#include <vector>

namespace tracker {

// One row of the effects reference: letter, value form and help text.
struct EffectInfo {
    char letter;
    char const* value;
    char const* help;
};
inline constexpr int EFFECT_COUNT = 31;
extern EffectInfo const EFFECTS[EFFECT_COUNT];

class Player {
public:
    static constexpr int NONE = INT_MIN;  // no waiting K or Z value (game mode)

    struct Channel {
        Instrument const* instrument = nullptr;  // in use: a song instrument or `preview`
        int instrument_index = -1;               // its 0-based place in the song's list
        Instrument preview;                      // an instrument given directly to note_on
        Instrument const* voice_of = nullptr;    // instrument whose voice was last loaded
        Instrument voice;                        // that instrument as it was loaded
        int note = 0;
        int pitch = 0, target_pitch = 0, glide_speed = 0;  // 1/64 semitone, 0 = C-0
        int volume = 127, channel_volume = 127;
        bool key_on = false, released = false;
        int env_ticks = 0, release_ticks = 0;
        int release_after = -1;
        int vibrato_phase = 0, vibrato_speed = 0, vibrato_depth = 0, vibrato_offset = 0;
        int tremolo_phase = 0, tremolo_speed = 0, tremolo_depth = 0, tremolo_offset = 0;
        int arpeggio = 0, arpeggio_x = 0, arpeggio_y = 0;
        int volume_slide = 0, pitch_slide = 0;
        int retrigger_ticks = 0, retrigger_volume = 0;
        int cut_tick = -1, delay_tick = -1;
        Cell delay_cell;
        int pending_delay = -1;  // delay column (1/256 row) of pending_cell, -1 none
        Cell pending_cell;
        int fine = 0, transpose = 0, expression = 0, accent = 0, modulator_offset = 0;
        int pan = -1, voice_override = -1;
        int next_fine = NONE, next_expression = NONE, next_pan = -1;
        bool release_armed = false;
        u8 release_timer[2] = {0, 0};  // low, high: units until the automatic release
        bool note_started = false, wants_release = false, staccato = false;
        bool note_since_load = true;
        u8 memory[26] = {};  // last non-zero value per effect letter
        bool used[26] = {};  // effect letter present in the current row
        u64 key_on_at = 0;   // clock of a delayed key-on, 0 none
        float level = 0;     // meter follower
    };

    struct CollectedWrite {
        u8 reg, value, channel, kind;  // channel 0-7, 8 or 255; kind 1 = game-mode voice load
    };
    struct ScheduledWrite {
        u64 cycle, tick;
        u8 reg, value;
    };
    // Called after every YM2151 register write that reaches the chips.
    using Tap = std::function<void(u64 cycle, u64 tick, u8 reg, u8 value)>;

    bool mute[CHANNELS] = {};
    float gain = 1.0f;
    float meter[FM_CHANNELS] = {};
    std::vector<s16> scope;  // the latest 1024 stereo frames
    Tap tap;
    std::vector<std::vector<u8>> phrases;  // speech phrases (TMS5220 LPC data) for `say`
    Song const* song = nullptr;            // not owned
    SoundChips chips;
    std::array<Channel, CHANNELS> channels;
    u64 clock = 0;
    double next_tick = 0;
    u64 tick_count = 0;
    bool playing = false, loop_pattern = false, ended = false;
    int order_pos = 0, pattern = 0, row = 0, tick_in_row = 0;
    int speed = 6, tempo = 1, row_units = 6;
    s64 units_left = 0;
    bool row_pending = true;
    double tick_cycles = 7457.0;
    double seconds = 0;
    int jump_order = -1, break_row = -1, loop_row = 0, loop_count = 0;
    bool loop_jump = false;
    int pattern_delay = 0;
    bool in_pattern_delay = false;
    u8 shadow[256] = {};
    bool written[256] = {};
    bool chasing = false;
    int lfo_amd = -1, lfo_pmd = -1;
    bool collecting = false;
    u8 write_kind = 0;
    int current_channel = -1;
    std::vector<CollectedWrite> collected;
    std::vector<ScheduledWrite> scheduled;
    u64 next_write = 0;
    u64 busy_until = 0;
    std::vector<u8> speech;
    u64 speech_pos = 0;

    // Chips constructed and reset with every channel silent (reset_chips).
    Player();
    Player(Player const&) = delete;
    Player& operator=(Player const&) = delete;

    // Output frames per second: 55930.39453125.
    double sample_rate() const { return SoundChips::SAMPLE_HZ; }
    // Sets the chips' mixer register (the three gains).
    void set_mixer(u8 value);

    // The register write path (see the head of this file).
    void ym(u8 reg, u8 value, bool force = false);
    // Writes the song's LFO and noise registers.
    void global_registers();
    // Writes an instrument's voice into FM channel `ch`.
    void load_voice(int ch, Instrument const& instrument);
    // Writes the channel's output bits, key fraction, key code and total levels; FM channels only.
    void update_channel(int ch);
    // Resets the chips and keys every channel off with its levels at silence.
    void reset_chips();

    // Stops, points the player at `song` (not copied; may be null) and writes its LFO registers.
    void set_song(Song const* song);
    // Starts the song at an order position and row, fast-forwarding the registers there.
    void play_song(int order, int row);
    // Plays one pattern in a loop, preferably at order position `order_hint`.
    void play_pattern(int pattern, int row, int order_hint);
    // Stops playback and keys every note off.
    void stop();
    // Flushes scheduled writes (not their key-ons), keys every FM channel off, stops speech.
    void all_notes_off();
    // Plays the notes of one row as if entered by hand.
    void play_row(Pattern const& pattern, int row);
    // Plays a note with song instrument `instrument` (1-based) on a channel.
    void note_on(int channel, u8 note, int instrument, u8 volume);
    // Plays a note with an instrument that need not be in the song (FM channels only).
    void note_on(int channel, u8 note, Instrument const& instrument, u8 volume);
    // Keys an FM channel off at once.
    void note_off(int channel);
    // Speaks phrases[phrase]; nothing for an index outside the list.
    void say(int phrase);

    // One sequencer tick.
    void tick();
    // Applies one cell to a channel; `from_sequencer` for row starts and the delay column.
    void process_cell(int ch, Cell const& cell, bool from_sequencer);
    // Renders `frames` stereo frames into `out`, running every event at its clock unit.
    size_t render(s16* out, size_t frames);

    // Sequencer steps, public for the tests and the interface.
    void chase(int order, int row);
    void start_row();
    void play_delayed(int ch);
    void advance_row();
    // Units from the current row's start to channel ch's next entry (the end of a song that
    // does not restart counts as one), -1 none.
    s64 units_to_next_entry(int ch, bool& legato) const;
    // Arms the game-mode automatic release of channel ch (halved for staccato).
    void set_release(int ch, bool half);
    // Times the collected writes of a game-mode tick and queues them.
    void schedule_writes();

private:
    Instrument const* channel_instrument(int ch);
    void select_instrument(int ch, int index);
    bool needs_reload(int ch);
    void play_cell(int ch, Cell const& cell);
    void go_to_order(int pos, int target_row);
    void tick_effects(int ch, bool row_started);
    void key_off_write(int ch);
    void feed_speech();
    int envelope_value(Envelope const& env, Channel const& c) const;
};

// The longest recording the tracker makes, in frames: what the WAV file's 32-bit sizes (data and
// data + 36) hold in whole blocks of 4096 frames, about 5 hours 20 minutes.
inline constexpr u64 MAX_RECORD_FRAMES = (0xFFFFFFFFull - 36) / (4096 * 4) * 4096;

// Renders `song` from its start into a 16-bit stereo WAV file of at most `seconds`, ending
// about 1.9 seconds after the song passes the end of its order list. `phrases`, when given,
// lets speech instruments speak. False with "cannot write " + path, "write failed: " + path and
// the reason, or "too long for a wav file" when the length would not fit the file's 32-bit sizes.
// `cut`, when given, learns whether the length ended the file before the song ended.
bool export_wav(Song const& song, std::string const& path, double seconds, std::string& error,
                std::vector<std::vector<u8>> const* phrases = nullptr, bool* cut = nullptr);

// What an export that its length ended before the song says, for `seconds`: "the song has not
// ended after 600 seconds: the file is cut there".
std::string export_cut_text(double seconds);

// The same export made block by block, so that the caller can do other work in between: open,
// step until it returns false, finish. It plays its own copy of the song.
class WavExport {
public:
    WavExport() = default;
    WavExport(WavExport const&) = delete;  // the player points at song_
    WavExport& operator=(WavExport const&) = delete;
    // Checks the length and creates the file; false with export_wav's messages. With `over`, the
    // finished file replaces only the file as it was seen.
    bool open(Song const& song, std::string const& path, double seconds, std::string& error,
              std::vector<std::vector<u8>> const* phrases = nullptr, FileSeen const* over = nullptr);
    // Renders and writes up to `blocks` blocks of 4096 frames; false once the export is complete
    // or a write failed (finish then says why).
    bool step(size_t blocks);
    // Frames written so far.
    u64 frames() const { return rendered_; }
    // Once complete: the length ended the file before the song passed the end of its order list.
    bool cut() const { return cut_; }
    // Writes the header and puts the file in place; false with "write failed: " and the reason.
    bool finish(std::string& error);

private:
    Song song_;
    Player player_;
    ReplacingFile file_;
    std::vector<s16> block_;
    std::vector<u8> bytes_;
    u64 limit_ = 0, rendered_ = 0;
    int tail_ = 0;
    bool complete_ = false;
    bool cut_ = false;
};

}  // namespace tracker
