// Synthetic sound-program images for tests, and a synthetic main-CPU side that talks to the
// sound program through the latches.
//
// SoundRom is a 0x10000-byte image (offset = 6502 address) with the vectors and every table
// the sound program reads at its address: the command tables, the system-command and handler
// tables, the start tables of sounds and tracks, the opcode table, the player sets, volume
// steps, carrier masks, durations and the voice records. Track assembles track byte-code with
// labels, so a test writes a track in a few readable lines:
//
//   testsupport::SoundRom r;
//   testsupport::Track t(0x8000);
//   t.tempo(0x40).repeat(2).label("x").note(40, 3).repeat_end().end();
//   r.place(t);
//   r.track(5, /*priority*/ 3, /*list*/ 0, t.origin());
//   r.sound(2, 5);
//   r.queued(0x10, testsupport::CMD_START_SOUND, 2);
//
// SoundBench runs the sound program from reset inside a NativeMachine without a main program:
// the test plays the main CPU (release, command writes, reply reads) between stretches of
// sound-CPU time cut into the frame loop's slices, with its periodic interrupt.
#pragma once

#include "board/board.h"
#include "runtime/nativemachine.h"

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace testsupport {

// Handler kinds of command_handler_table in the images SoundRom builds (kind 7 starts a
// sound, as the program expects; the others are this builder's choice).
inline constexpr u8 CMD_STOP_CLASS = 0;
inline constexpr u8 CMD_RELEASE_CLASS = 1;
inline constexpr u8 CMD_STOP_SOUND = 2;
inline constexpr u8 CMD_RELEASE_SOUND = 3;
inline constexpr u8 CMD_STOP_CHANNEL = 4;
inline constexpr u8 CMD_SLOT_OPCODE = 5;   // cmd_62dc
inline constexpr u8 CMD_SET_VARIABLE = 6;  // cmd_set_18
inline constexpr u8 CMD_START_SOUND = 7;
inline constexpr u8 CMD_ADD_VARIABLE = 8;  // cmd_add_18
inline constexpr u8 CMD_SET_FLOOR = 9;     // cmd_set_13
inline constexpr u8 CMD_TABLE = 10;
inline constexpr u8 CMD_MASK = 11;
inline constexpr u8 CMD_SPEAK = 12;
inline constexpr u8 CMD_NONE = 13;
inline constexpr u8 CMD_NOOP_KIND = 15;    // kinds 15 and up do nothing

// Routine of each handler kind 0-14 (default command_handler_table).
extern const std::array<u16, 15> HANDLER_ROUTINES;
// Routine of each system-command index 0-19 (default system_command_table).
extern const std::array<u16, 20> SYSTEM_ROUTINES;
// Handler of each opcode 0x80-0xBA; 0 for the opcodes without one (0x92-0x95, 0x98, 0xA5).
extern const std::array<u16, 59> OPCODE_HANDLERS;

// One voice record: the 42 bytes the program reads (layout in port/sound/routines_notes.cpp).
using Voice = std::array<u8, 42>;

class Track;

class SoundRom {
public:
    std::vector<u8> image;  // 0x10000 bytes; 0x0000-0x3FFF stay zero

    // Vectors (reset 0x4000, NMI 0x57AC, IRQ 0x4187) and the default tables: every command
    // code queued with the no-op kind 15, HANDLER_ROUTINES, SYSTEM_ROUTINES, OPCODE_HANDLERS,
    // player sets (0: YM2151 lists 24-31, 1: POKEY 0x1800 lists 32-35, 2: POKEY 0x1830 kind 3
    // lists 36-39), volume steps 2 k, carrier masks, durations. Everything else is 0.
    SoundRom();

    u8 byte(u16 addr) const { return image[addr]; }
    u16 word(u16 addr) const { return static_cast<u16>(image[addr] | image[addr + 1u] << 8); }
    void put(u16 addr, std::vector<u8> const& bytes);
    void put8(u16 addr, u8 value) { image[addr] = value; }
    void put16(u16 addr, u16 value);

    void vectors(u16 reset, u16 nmi, u16 irq);

    // Command code `code` (0x00-0xB8): its flag, kind and parameter bytes.
    void command(u8 code, u8 flag, u8 kind, u8 param);
    // A code queued for do_command with handler kind `kind` and parameter `param`.
    void queued(u8 code, u8 kind, u8 param) { command(code, 0x80, kind, param); }
    // A code answered inside the NMI by system-command index `index` (0-19; 20-127: no-op).
    void system(u8 code, u8 index) { command(code, index, CMD_NOOP_KIND, 0); }
    // Table entries that hold (routine address - 1).
    void handler(u8 kind, u16 routine);
    void system_routine(u8 index, u16 routine);
    void command_routine(u8 entry, u16 routine);
    void opcode(u8 opcode, u16 handler);

    // Sound `number` (0-50): its first track and whether it may start again while it plays.
    void sound(u8 number, u8 first_track, bool retrigger = true);
    // Track `number` (0-139): priority, channel list (0-15), first event and next track.
    void track(u8 number, u8 priority, u8 list, u16 start, u8 next = 0);
    // Entry `param` (0-35) of variable_index / variable_value.
    void variable(u8 param, u8 index, u8 value);
    // The slot_commands record at byte offset `offset`: opcode - 0x80, operand, the
    // sound-starting command code, the list number.
    void slot_command(u8 offset, u8 opcode_index, u8 operand, u8 code, u8 list);
    // Player set 0-2: output base, kind, slot_next index of its first list head.
    void player_set(int set, u16 base, u8 kind, u8 first_list);
    void volume_steps(std::array<u8, 16> const& steps);
    void carrier_masks(std::array<u8, 8> const& masks);
    void durations(std::array<u16, 16> const& words);

    // Voice record `index` (0-73) at 0xB4A8 + 42 index.
    static u16 voice_address(int index);
    void voice(int index, Voice const& v);

    // Writes the track's bytes at its origin; false with `err` when a label is missing or
    // the bytes would run past 0xFFF9.
    bool place(Track const& t, std::string& err);
    // The same, failing the current test on an error.
    void place(Track const& t);

    // Bytes changed by fix_checksums, one per 16 KB piece; keep data away from them.
    static constexpr u16 CHECKSUM_BYTES[3] = {0x7FFF, 0xBFFF, 0xFFF9};
    // Makes each of 0x4000-0x7FFF, 0x8000-0xBFFF and 0xC000-0xFFFF sum to 0xFF (mod 256), as
    // the power-on test expects, by setting its CHECKSUM_BYTES entry.
    void fix_checksums();

    // Copies the image into a ROM set's sound_rom (which is made 0x10000 bytes long).
    void install(RomSet& set) const;
};

// Track byte-code assembler. Events are appended in order; label references (calls, jumps,
// branches, jump tables) are resolved when the track is placed.
class Track {
public:
    explicit Track(u16 origin) : origin_(origin) {}
    u16 origin() const { return origin_; }
    // Address of the next byte appended.
    u16 here() const { return static_cast<u16>(origin_ + bytes_.size()); }
    // Address of a label, or -1 when it is not defined.
    int address(std::string const& name) const;

    Track& label(std::string const& name);
    Track& raw(std::vector<u8> const& bytes);

    // A duration byte of the table form: length index 0-15 (duration_table), dotted (half the
    // length again), staccato (key-off point halved), tied to the next note (no key-off).
    static u8 duration(int index, bool dotted = false, bool staccato = false, bool tie = false) {
        return static_cast<u8>((index & 0x0F) | (staccato ? 0x10 : 0) | (dotted ? 0x40 : 0) |
                               (tie ? 0x80 : 0));
    }
    // Note events: note 1-127 (0 a rest) with a duration byte; a duration of 0 is a return.
    Track& note(u8 n, u8 duration) { return raw({n, duration}); }
    Track& rest(u8 duration) { return raw({0, duration}); }
    Track& ret(u8 n = 0) { return raw({n, 0}); }
    Track& end(u8 code = 0xFF) { return raw({code}); }
    // An opcode event with its operands as given.
    Track& op(u8 opcode, std::vector<u8> const& operands = {0});

    Track& tempo(u8 v) { return op(0x80, {v}); }
    Track& tempo_add(u8 v) { return op(0x81, {v}); }
    Track& volume(u8 v) { return op(0x82, {v}); }
    Track& volume_add(u8 v) { return op(0x83, {v}); }
    Track& transpose(u8 v) { return op(0x84, {v}); }
    Track& transpose_add(u8 v) { return op(0x85, {v}); }
    Track& pitch_envelope(u16 a) { return op(0x86, {lo(a), hi(a)}); }
    Track& volume_envelope(u16 a) { return op(0x87, {lo(a), hi(a)}); }
    Track& sync() { return op(0x88); }
    Track& sync_group(u8 g) { return op(0x89, {g}); }
    Track& volume_bits(u8 v) { return op(0x8A, {v}); }
    Track& bits_set(u8 v) { return op(0x8B, {v}); }
    Track& slide_decay(u8 v) { return op(0x8C, {v}); }
    Track& call(std::string const& target) { return word_op(0x8D, target); }
    Track& call(u16 target) { return op(0x8D, {lo(target), hi(target)}); }
    Track& repeat(u8 count) { return op(0x8E, {count}); }
    Track& repeat_end() { return op(0x8F); }
    Track& pair_first() { return op(0x90); }
    Track& pair_second(u8 v) { return op(0x91, {v}); }
    Track& reply(u8 v) { return op(0x96, {v}); }
    Track& fade() { return op(0x97); }
    Track& jump(std::string const& target) { return word_op(0x99, target); }
    Track& jump(u16 target) { return op(0x99, {lo(target), hi(target)}); }
    Track& speak(u8 phrase) { return op(0x9A, {phrase}); }
    Track& bits_clear(u8 v) { return op(0x9B, {v}); }
    Track& pair_second_raw() { return op(0x9C); }
    Track& voice(u16 record) { return op(0x9D, {lo(record), hi(record)}); }
    Track& lfo(u16 record) { return op(0x9E, {lo(record), hi(record)}); }
    Track& noise(u16 record) { return op(0x9F, {lo(record), hi(record)}); }
    Track& output(u8 v) { return op(0xA0, {v}); }
    Track& levels_add(u8 v) { return op(0xA1, {v}); }
    Track& ym_volume(u8 v) { return op(0xA2, {v}); }
    Track& ym_volume_add(u8 v) { return op(0xA3, {v}); }
    Track& slide(u8 p1, u8 p2) { return op(0xA4, {p1, p2}); }
    Track& fraction(u8 v) { return op(0xA6, {v}); }
    Track& bend(u8 v) { return op(0xA7, {v}); }
    Track& loops(u8 v) { return op(0xA8, {v}); }
    Track& add(u8 v) { return op(0xA9, {v}); }
    Track& sub(u8 v) { return op(0xAA, {v}); }
    Track& and_(u8 v) { return op(0xAB, {v}); }
    Track& or_(u8 v) { return op(0xAC, {v}); }
    Track& eor(u8 v) { return op(0xAD, {v}); }
    Track& jump_table(std::vector<std::string> const& targets) { return table_op(0xAE, targets); }
    Track& jump_table_next(std::vector<std::string> const& targets) { return table_op(0xAF, targets); }
    Track& store(u8 destination) { return op(0xB0, {destination}); }
    Track& store_add(u8 destination) { return op(0xB1, {destination}); }
    Track& load(u8 source) { return op(0xB2, {source}); }
    Track& shift_right(u8 v) { return op(0xB3, {v}); }
    Track& shift_left(u8 v) { return op(0xB4, {v}); }
    Track& if_zero(u8 source, std::string const& target) { return branch_op(0xB5, source, target); }
    Track& if_nonzero(u8 source, std::string const& target) { return branch_op(0xB6, source, target); }
    Track& if_plus(u8 source, std::string const& target) { return branch_op(0xB7, source, target); }
    Track& if_minus(u8 source, std::string const& target) { return branch_op(0xB8, source, target); }
    Track& compare_source(u8 source) { return op(0xB9, {source}); }
    Track& compare(u8 v) { return op(0xBA, {v}); }

    // The bytes with every label resolved; false with `err` naming a missing label.
    bool resolve(std::vector<u8>& out, std::string& err) const;

    static u8 lo(u16 v) { return static_cast<u8>(v); }
    static u8 hi(u16 v) { return static_cast<u8>(v >> 8); }

private:
    Track& word_op(u8 opcode, std::string const& target);
    Track& branch_op(u8 opcode, u8 source, std::string const& target);
    Track& table_op(u8 opcode, std::vector<std::string> const& targets);
    void ref(std::string const& target);  // a 2-byte fix-up at the end

    u16 origin_;
    std::vector<u8> bytes_;
    std::map<std::string, u16> labels_;
    std::vector<std::pair<size_t, std::string>> refs_;
};

// The sound CPU's I/O writes of a board, in order (RAM and EEPROM writes are not I/O).
class IoLog {
public:
    struct Write {
        u16 addr;
        u8 value;
    };
    std::vector<Write> writes;
    // Starts recording on the board's I/O-write observer (replacing any other observer).
    void attach(Board& board);
    void clear() { writes.clear(); }
    // The YM2151 register writes: (register, value) for each data-port write, the register
    // being the last one written to the address port.
    std::vector<std::pair<u8, u8>> ym() const;
    // The values written to one address.
    std::vector<u8> values(u16 addr) const;
};

// The sound program from reset in a NativeMachine whose main CPU is the test.
class SoundBench {
public:
    RomSet rom;
    std::unique_ptr<NativeMachine> machine;

    // A machine on a zero-filled ROM set with `image` as its sound program, reset (the sound
    // CPU held in reset).
    explicit SoundBench(SoundRom const& image);
    Board& board() { return machine->board; }

    // The main CPU lets the sound CPU out of reset (its reset-register write).
    void release();
    // Runs `cycles` sound-CPU cycles in frame-loop slices, raising the periodic interrupt
    // every 7330.908672 cycles when `periodic` is set.
    void run(double cycles);
    bool periodic = true;
    // Sound-CPU cycles run since the machine's reset.
    u64 cycles() const { return machine->sound_done; }

    // Waits (running the sound CPU) until the command latch is free, then writes `code` into
    // it; false when it stayed busy for `timeout` cycles.
    bool send(u8 code, double timeout = 200000);
    // Waits for a reply byte and reads it from the reply latch; false after `timeout` cycles.
    bool reply(u8& byte, double timeout = 200000);
    // A reply byte pending now, read at once (nothing run).
    bool take_reply(u8& byte);
    // A system command: sends `code`, then collects the reply bytes until 0x55 (or, with
    // `count` >= 0, exactly `count` bytes, for replies that may hold 0x55 themselves); after
    // an 0xAA it writes `data` byte by byte. The bytes are returned in order, 0x55 included;
    // the list ends early when a reply does not come within `timeout` cycles.
    std::vector<u8> exchange(u8 code, std::vector<u8> const& data = {}, int count = -1,
                             double timeout = 400000);

    // A recording stand-in at `address` (for routines of other files); the body runs at every
    // entry (none: RTS at once). Cleared when the bench is destroyed.
    void stand_in(u16 address, std::function<void()> body = {});
    // Entries recorded at `address`, with the registers at entry.
    struct Call {
        u16 pc;
        s65rt::Regs regs;
    };
    std::vector<Call> calls;
    int count(u16 address) const;
    ~SoundBench();
    SoundBench(SoundBench const&) = delete;
    SoundBench& operator=(SoundBench const&) = delete;

    // Sound RAM and its 16-bit little-endian words.
    u8 ram(u16 addr) const { return machine->board.sound_ram[addr & 0xFFF]; }
    u16 ram16(u16 addr) const { return static_cast<u16>(ram(addr) | ram(addr + 1) << 8); }

private:
    std::map<u16, std::function<void()>> bodies_;
    static SoundBench*& current();
    static void tramp();
};

}  // namespace testsupport
