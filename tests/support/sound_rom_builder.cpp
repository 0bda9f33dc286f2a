/*
 * Builds a 64 KB sound-CPU image with its command, track and player tables, and runs it against a
 * board. The SoundRom constructor lays down defaults that tests overwrite entry by entry; a Track
 * gathers bytecode whose labels are resolved when place() puts it into the image. fix_checksums()
 * has to follow the last change to the image, and install() copies it into a RomSet before
 * SoundBench creates its machine. The bench then trades command and reply bytes with the sound
 * CPU, running it in slices.
 */
#include "support/sound_rom_builder.h"

#include "runtime/sound.h"
#include "support/reference_machine.h"
#include "support/rom_builder.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace testsupport {
namespace {

// Table addresses of the sound ROM.
constexpr u16 COMMAND_FLAGS = 0x5C9F;
constexpr u16 COMMAND_KINDS = 0x5D58;
constexpr u16 COMMAND_PARAMS = 0x5E11;
// The flag, kind and parameter tables hold one byte per code and lie back to back: 0x5C9F + 185 is
// 0x5D58, and two more steps of 185 reach 0x5E11 and 0x5ECA, where the routine table starts.
constexpr int COMMAND_CODES = 185;
constexpr u16 COMMAND_ROUTINES = 0x5ECA;
constexpr u16 SYSTEM_TABLE = 0x5ED2;
constexpr u16 HANDLER_TABLE = 0x4638;
constexpr u16 OPCODE_TABLE = 0x5080;
constexpr u16 SOUND_TRACKS = 0x5EFA;
constexpr u16 SOUND_RETRIGGER = 0x5F2D;
constexpr u16 TRACK_PRIORITY = 0x5F60;
constexpr u16 TRACK_LIST = 0x5FEC;
constexpr u16 TRACK_START = 0x6078;
constexpr u16 TRACK_NEXT = 0x6190;
constexpr u16 VARIABLE_INDEX = 0x6294;
constexpr u16 VARIABLE_VALUE = 0x62B8;
constexpr u16 SLOT_COMMANDS = 0x62DC;
constexpr u16 PLAYER_SETS = 0x57A0;
constexpr u16 VOLUME_TABLE = 0x5788;
constexpr u16 CARRIER_MASKS = 0x5798;
constexpr u16 DURATION_TABLE = 0x5BEE;
constexpr u16 VOICES = 0xB4A8;

// Carriers per YM2151 connection: bit 7 C2, 6 C1, 5 M2, 4 M1.
constexpr std::array<u8, 8> DEFAULT_CARRIERS = {0x80, 0x80, 0x80, 0x80, 0xC0, 0xE0, 0xE0, 0xF0};
constexpr std::array<u16, 16> DEFAULT_DURATIONS = {24,  48,  96,  192, 384, 768, 1536, 36,
                                                   72,  144, 288, 576, 1152, 16, 32,   64};

}  // namespace

const std::array<u16, 15> HANDLER_ROUTINES = {
    0x4379,  // 0 cmd_stop_class
    0x4410,  // 1 cmd_release_class
    0x4392,  // 2 cmd_stop_sound
    0x43D9,  // 3 cmd_release_sound
    0x43B4,  // 4 cmd_stop_channel
    0x4461,  // 5 cmd_62dc
    0x4351,  // 6 cmd_set_18
    0x44E3,  // 7 cmd_start_sound
    0x435E,  // 8 cmd_add_18
    0x434C,  // 9 cmd_set_13
    0x436E,  // 10 cmd_table
    0x461E,  // 11 cmd_mask
    0x58FC,  // 12 cmd_speak
    0x461D,  // 13 cmd_none
    0x461D,  // 14 cmd_none
};

const std::array<u16, 20> SYSTEM_ROUTINES = {
    0x44A8,  // 0 nmi_status
    0x44B8,  // 1 nmi_b9
    0xF64E,  // 2 cmd_game_start
    0xF703,  // 3 cmd_status
    0xF751,  // 4 cmd_set_option
    0xF764,  // 5 cmd_counter_moves
    0xF785,  // 6 cmd_mixer
    0xF79B,  // 7 cmd_game_over
    0xF7AE,  // 8 cmd_send_26
    0xF7B6,  // 9 cmd_random
    0xF7C4,  // 10 cmd_count
    0xF7DD,  // 11 cmd_resume
    0xF811,  // 12 cmd_players
    0xF824,  // 13 cmd_peek
    0xF83D,  // 14 cmd_high_score
    0xF8E1,  // 15 cmd_high_score2
    0xF98E,  // 16 cmd_send_scores
    0xFC9A,  // 17 cmd_send_times
    0xFCDA,  // 18 cmd_send_stats
    0xFCEA,  // 19 cmd_clear
};

// Indexed by opcode - 0x80. The constructor skips an entry of 0, since opcode() would store 0 - 1,
// that is 0xFFFF, as its address.
const std::array<u16, 59> OPCODE_HANDLERS = {
    0x5178, 0x516F, 0x5197, 0x517F, 0x51B3, 0x51AF, 0x5164, 0x5159,  // 0x80-0x87
    0x50F6, 0x5150, 0x51B8, 0x51BC, 0x51E7, 0x51EB, 0x5219, 0x5244,  // 0x88-0x8F
    0x54D1, 0x54EA, 0,      0,      0,      0,      0x54F9, 0x54FE,  // 0x90-0x97
    0,      0x551A, 0x5529, 0x51D0, 0x54B6, 0x5533, 0x5611, 0x5653,  // 0x98-0x9F
    0x5688, 0x570D, 0x56C3, 0x56A7, 0x5276, 0,      0x56FB, 0x56D4,  // 0xA0-0xA7
    0x5709, 0x52A3, 0x52AF, 0x52B9, 0x52BF, 0x52C5, 0x5325, 0x534C,  // 0xA8-0xAF
    0x537A, 0x53C7, 0x5400, 0x52CB, 0x52F8, 0x5415, 0x541C, 0x5423,  // 0xB0-0xB7
    0x542A, 0x5406, 0x5409,                                          // 0xB8-0xBA
};

SoundRom::SoundRom() : image(0x10000, 0) {
    vectors(0x4000, 0x57AC, 0x4187);
    for (int code = 0; code < COMMAND_CODES; ++code)
        queued(static_cast<u8>(code), CMD_NOOP_KIND, 0);
    for (size_t k = 0; k < HANDLER_ROUTINES.size(); ++k)
        handler(static_cast<u8>(k), HANDLER_ROUTINES[k]);
    for (size_t k = 0; k < SYSTEM_ROUTINES.size(); ++k)
        system_routine(static_cast<u8>(k), SYSTEM_ROUTINES[k]);
    for (size_t k = 0; k < OPCODE_HANDLERS.size(); ++k)
        if (OPCODE_HANDLERS[k]) opcode(static_cast<u8>(0x80 + k), OPCODE_HANDLERS[k]);
    player_set(0, 0x1850, 2, 24);
    player_set(1, 0x1800, 0, 32);
    player_set(2, 0x1830, 3, 36);
    std::array<u8, 16> steps{};
    for (int k = 0; k < 16; ++k) steps[k] = static_cast<u8>(2 * k);
    volume_steps(steps);
    carrier_masks(DEFAULT_CARRIERS);
    durations(DEFAULT_DURATIONS);
}

void SoundRom::put(u16 addr, std::vector<u8> const& bytes) {
    for (size_t i = 0; i < bytes.size() && addr + i < image.size(); ++i) image[addr + i] = bytes[i];
}

void SoundRom::put16(u16 addr, u16 value) {
    image[addr] = static_cast<u8>(value);
    image[static_cast<u16>(addr + 1)] = static_cast<u8>(value >> 8);
}

void SoundRom::vectors(u16 reset, u16 nmi, u16 irq) {
    put16(0xFFFA, nmi);
    put16(0xFFFC, reset);
    put16(0xFFFE, irq);
}

// The three tables touch, so code 185 would overwrite the kind of code 0; such a code fails the
// test and writes nothing.
void SoundRom::command(u8 code, u8 flag, u8 kind, u8 param) {
    if (code >= COMMAND_CODES) {
        ADD_FAILURE() << "command code out of range: " << int(code);
        return;
    }
    image[COMMAND_FLAGS + code] = flag;
    image[COMMAND_KINDS + code] = kind;
    image[COMMAND_PARAMS + code] = param;
}

// Routine tables hold the address less one, because a 6502 RTS adds one to the address it pulls:
// routine 0x4379 is stored as 0x4378, low byte first.
void SoundRom::handler(u8 kind, u16 routine) { put16(HANDLER_TABLE + 2 * kind, routine - 1); }
void SoundRom::system_routine(u8 index, u16 routine) { put16(SYSTEM_TABLE + 2 * index, routine - 1); }
void SoundRom::command_routine(u8 entry, u16 routine) { put16(COMMAND_ROUTINES + 2 * entry, routine - 1); }
// `opcode` must be 0x80 or more, or the entry lands below the table. Opcode 0x8A with handler
// 0x51B8 puts 0x51B7 at 0x5080 + 20 = 0x5094.
void SoundRom::opcode(u8 opcode, u16 handler) {
    put16(static_cast<u16>(OPCODE_TABLE + 2 * (opcode - 0x80)), handler - 1);
}

void SoundRom::sound(u8 number, u8 first_track, bool retrigger) {
    image[SOUND_TRACKS + number] = first_track;
    image[SOUND_RETRIGGER + number] = retrigger ? 1 : 0;
}

// The start table holds words and the other three bytes, so only it is indexed by twice the
// number: track 16 has its priority at 0x5F70 and its start at 0x6098.
void SoundRom::track(u8 number, u8 priority, u8 list, u16 start, u8 next) {
    image[TRACK_PRIORITY + number] = priority;
    image[TRACK_LIST + number] = list;
    put16(static_cast<u16>(TRACK_START + 2 * number), start);
    image[TRACK_NEXT + number] = next;
}

void SoundRom::variable(u8 param, u8 index, u8 value) {
    image[VARIABLE_INDEX + param] = index;
    image[VARIABLE_VALUE + param] = value;
}

void SoundRom::slot_command(u8 offset, u8 opcode_index, u8 operand, u8 code, u8 list) {
    put(static_cast<u16>(SLOT_COMMANDS + offset), {opcode_index, operand, code, list});
}

// The sets are stored by column, three bytes for each field, so `set` must be 0 to 2. Set 1 with
// base 0x1800 puts 0x00 at 0x57A1, 0x18 at 0x57A4, its kind at 0x57A7 and its first list at
// 0x57AA.
void SoundRom::player_set(int set, u16 base, u8 kind, u8 first_list) {
    image[PLAYER_SETS + set] = static_cast<u8>(base);
    image[PLAYER_SETS + 3 + set] = static_cast<u8>(base >> 8);
    image[PLAYER_SETS + 6 + set] = kind;
    image[PLAYER_SETS + 9 + set] = first_list;
}

void SoundRom::volume_steps(std::array<u8, 16> const& steps) {
    std::copy(steps.begin(), steps.end(), image.begin() + VOLUME_TABLE);
}

void SoundRom::carrier_masks(std::array<u8, 8> const& masks) {
    std::copy(masks.begin(), masks.end(), image.begin() + CARRIER_MASKS);
}

void SoundRom::durations(std::array<u16, 16> const& words) {
    for (int k = 0; k < 16; ++k) put16(static_cast<u16>(DURATION_TABLE + 2 * k), words[k]);
}

u16 SoundRom::voice_address(int index) { return static_cast<u16>(VOICES + 42 * index); }

void SoundRom::voice(int index, Voice const& v) {
    std::copy(v.begin(), v.end(), image.begin() + voice_address(index));
}

// The image is written only after both checks pass, so a failure leaves it as it was. The last
// byte of a track may stand at 0xFFF9, just below the NMI vector.
bool SoundRom::place(Track const& t, std::string& err) {
    std::vector<u8> bytes;
    if (!t.resolve(bytes, err)) return false;
    if (t.origin() + bytes.size() > 0xFFFA) {
        err = "track runs into the vectors";
        return false;
    }
    put(t.origin(), bytes);
    return true;
}

void SoundRom::place(Track const& t) {
    std::string err;
    if (!place(t, err)) ADD_FAILURE() << err;
}

// Makes each 16 KB piece from 0x4000 up add to 0xFF in the low byte, given that its spare byte
// lies inside it. The spare is zeroed first so that its old value does not count; a sum of 0x1234
// makes it 0xCB, and 0x34 + 0xCB = 0xFF.
void SoundRom::fix_checksums() {
    for (int piece = 0; piece < 3; ++piece) {
        const u16 spare = CHECKSUM_BYTES[piece];
        image[spare] = 0;
        unsigned sum = 0;
        for (unsigned a = 0x4000u * (piece + 1); a < 0x4000u * (piece + 2); ++a) sum += image[a];
        image[spare] = static_cast<u8>(0xFF - sum);
    }
}

void SoundRom::install(RomSet& set) const {
    set.sound_rom.resize(image.size());
    std::copy(image.begin(), image.end(), set.sound_rom.begin());
}

// --- Track ---------------------------------------------------------------------------------

int Track::address(std::string const& name) const {
    auto it = labels_.find(name);
    return it == labels_.end() ? -1 : it->second;
}

Track& Track::label(std::string const& name) {
    labels_[name] = here();
    return *this;
}

Track& Track::raw(std::vector<u8> const& bytes) {
    bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
    return *this;
}

Track& Track::op(u8 opcode, std::vector<u8> const& operands) {
    bytes_.push_back(opcode);
    return raw(operands);
}

void Track::ref(std::string const& target) {
    // Notes the offset of two placeholder bytes that resolve() fills in, which lets a track refer
    // to a label that is set further on.
    refs_.emplace_back(bytes_.size(), target);
    bytes_.push_back(0);
    bytes_.push_back(0);
}

Track& Track::word_op(u8 opcode, std::string const& target) {
    bytes_.push_back(opcode);
    ref(target);
    return *this;
}

Track& Track::branch_op(u8 opcode, u8 source, std::string const& target) {
    bytes_.push_back(opcode);
    bytes_.push_back(source);
    ref(target);
    return *this;
}

Track& Track::table_op(u8 opcode, std::vector<std::string> const& targets) {
    bytes_.push_back(opcode);
    for (std::string const& t : targets) ref(t);
    return *this;
}

// Patches a copy, so the track can be extended and resolved again. After a missing label `out` is
// only partly patched.
bool Track::resolve(std::vector<u8>& out, std::string& err) const {
    out = bytes_;
    for (auto const& [at, name] : refs_) {
        auto it = labels_.find(name);
        if (it == labels_.end()) {
            err = "missing label: " + name;
            return false;
        }
        out[at] = lo(it->second);
        out[at + 1] = hi(it->second);
    }
    return true;
}

// --- IoLog ---------------------------------------------------------------------------------

void IoLog::attach(Board& board) {
    // The callback keeps a pointer to this log, so the log must not move or be destroyed while the
    // board can still call it.
    board.on_sound_io_write = [this](u16 addr, u8 value) { writes.push_back(Write{addr, value}); };
}

// Pairs each data write (low seven address bits 0x51) with the register last selected through
// 0x50: 0x1850 = 0x08, then 0x1851 = 0x78, gives {0x08, 0x78}. Data written before the first
// select counts as register 0.
std::vector<std::pair<u8, u8>> IoLog::ym() const {
    std::vector<std::pair<u8, u8>> out;
    u8 reg = 0;
    for (Write const& w : writes) {
        if ((w.addr & 0x7F) == 0x50)
            reg = w.value;
        else if ((w.addr & 0x7F) == 0x51)
            out.emplace_back(reg, w.value);
    }
    return out;
}

std::vector<u8> IoLog::values(u16 addr) const {
    std::vector<u8> out;
    for (Write const& w : writes)
        if (w.addr == addr) out.push_back(w.value);
    return out;
}

// --- SoundBench ----------------------------------------------------------------------------

SoundBench::SoundBench(SoundRom const& image) : rom(make_rom_set(Fill::zero)) {
    image.install(rom);
    machine = std::make_unique<NativeMachine>(rom);
    machine->reset();
    current() = this;
}

void SoundBench::release() { machine->board.main_write16(0x15A0, 0, 0x00FF); }

void SoundBench::run(double cycles) {
    NativeMachine& m = *machine;
    const double end = m.sound_target + cycles;
    while (m.sound_target < end) {
        reference::sound_slice(m, periodic);
        m.board.chips->sync(m.sound_done);
    }
}

// Runs the sound CPU until the previous command has been taken, then writes the new one and
// returns without waiting for that to be taken. On a timeout nothing is written.
bool SoundBench::send(u8 code, double timeout) {
    const double step = NativeMachine::SOUND_CYCLES_PER_SLICE;
    for (double waited = 0; board().command_pending; waited += step) {
        if (waited >= timeout) return false;
        run(step);
    }
    board().main_write16(0x1680, code, 0x00FF);
    return true;
}

bool SoundBench::take_reply(u8& byte) {
    if (!board().reply_pending) return false;
    byte = static_cast<u8>(board().main_read16(0x1C00, 0xFFFF));
    return true;
}

bool SoundBench::reply(u8& byte, double timeout) {
    const double step = NativeMachine::SOUND_CYCLES_PER_SLICE;
    for (double waited = 0; !board().reply_pending; waited += step) {
        if (waited >= timeout) return false;
        run(step);
    }
    return take_reply(byte);
}

// Collects replies until `count` have come or, with a negative `count`, until a 0x55, which is
// kept as the last byte. The first 0xAA triggers the sending of `data` and stays in the result.
// The end test comes first, so a `count` of 1 met by 0xAA returns without sending data. Each wait
// has its own timeout; when one runs out, the bytes so far are returned.
std::vector<u8> SoundBench::exchange(u8 code, std::vector<u8> const& data, int count,
                                     double timeout) {
    std::vector<u8> got;
    if (!send(code, timeout)) return got;
    u8 b = 0;
    bool sent = false;
    while (reply(b, timeout)) {
        got.push_back(b);
        if (count >= 0 ? static_cast<int>(got.size()) >= count : b == 0x55) break;
        if (b == 0xAA && !sent) {
            sent = true;
            for (u8 d : data)
                if (!send(d, timeout)) return got;
        }
    }
    return got;
}

SoundBench*& SoundBench::current() {
    static SoundBench* bench = nullptr;
    return bench;
}

// Registers are recorded before the body can change them. A body has to do its own return; only an
// entry without one gets an RTS here.
void SoundBench::tramp() {
    SoundBench* b = current();
    const u16 pc = s65rt::S.pc;
    b->calls.push_back(Call{pc, s65rt::S});
    auto it = b->bodies_.find(pc);
    if (it != b->bodies_.end() && it->second)
        it->second();
    else
        sound::rts();
}

void SoundBench::stand_in(u16 address, std::function<void()> body) {
    current() = this;
    bodies_[address] = std::move(body);
    sound::set_stand_in(sound::Routine{address, "stand_in", &tramp, sound::KIND_SUBROUTINE});
}

int SoundBench::count(u16 address) const {
    return static_cast<int>(std::count_if(calls.begin(), calls.end(),
                                          [&](Call const& c) { return c.pc == address; }));
}

SoundBench::~SoundBench() {
    machine.reset();
    sound::clear_stand_ins();
    if (current() == this) current() = nullptr;
}

}  // namespace testsupport
