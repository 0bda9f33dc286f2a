#include "support/sound_scenario.h"

#include "runtime/logic.h"
#include "runtime/t11rt.h"
#include "support/rom_builder.h"
#include "support/sound_rom_tables.h"

namespace testsupport {
namespace {

// Main-CPU addresses of the scripted program (only for its sync points).
constexpr u16 MAIN_ENTRY = 0x8000;
constexpr u16 POLL_PC = 0x8010;
constexpr int POLL_CYCLES = 24;   // one test of the switch word and a branch
constexpr u16 SWITCHES = 0x1800;  // bit 4 reply unread, bit 5 command unread
constexpr u16 COMMAND = 0x1680;
constexpr u16 REPLY = 0x1C00;
constexpr u16 SOUND_RESET = 0x15A0;

// main_program takes no argument, so it reaches its scenario through this pointer, which the
// constructor and run_frames set to the object in use.
SoundScenario* g_scenario = nullptr;

void poll() {
    logic::tick(POLL_PC, POLL_CYCLES);
}

u8 read_reply() {
    while (!(t11rt::rw(SWITCHES) & 0x10)) poll();
    const u8 b = static_cast<u8>(t11rt::rw(REPLY));
    poll();
    return b;
}

void write_command(u8 code) {
    while (t11rt::rw(SWITCHES) & 0x20) poll();
    t11rt::ww(COMMAND, code);
    poll();
}

// The scripted main program: it never returns.
void main_program() {
    SoundScenario& s = *g_scenario;
    if (s.main_body) {
        s.main_body();
        for (;;) poll();
    }
    // next_step moves on only after a step's case has finished. Once the script runs out the
    // program stays in the closing poll loop, so steps appended later are not run.
    for (; s.next_step < s.script.size(); ++s.next_step) {
        Step const& st = s.script[s.next_step];
        switch (st.kind) {
            case Step::release:
                t11rt::ww(SOUND_RESET, 0);
                poll();
                break;
            case Step::reply:
                s.replies.push_back({read_reply()});
                break;
            case Step::queue:
                write_command(st.code);
                break;
            case Step::system: {
                write_command(st.code);
                std::vector<u8> got;
                bool sent = false;
                for (;;) {
                    const u8 b = read_reply();
                    got.push_back(b);
                    // The length test comes before the 0xAA test: with count 1, a first byte of
                    // 0xAA ends the step and no data is written. With count -1, the bytes 0xAA,
                    // 0x55 send the data after the first and stop at the second.
                    if (st.count >= 0 ? static_cast<int>(got.size()) >= st.count : b == 0x55) break;
                    if (b == 0xAA && !sent) {
                        sent = true;
                        for (u8 d : st.data) write_command(d);
                    }
                }
                s.replies.push_back(got);
                // A moment before the next command, while the sound program leaves its NMI.
                for (int i = 0; i < 20; ++i) poll();
                break;
            }
            case Step::wait:
                // Rounds up to whole polls: 100 cycles take 5 polls, which is 120 cycles.
                for (int c = 0; c < st.cycles; c += POLL_CYCLES) poll();
                break;
        }
    }
    for (;;) poll();
}

const logic::Routine MAIN_STAND_IN = {
    "F", MAIN_ENTRY, "scripted_main", nullptr, main_program, logic::REGISTER, 0};

}  // namespace

SoundScenario::SoundScenario(std::function<void(SoundRom&)> const& extend) : rom(make_rom_set(Fill::zero)) {
    SoundRom r;
    service_tables(r);
    player_tables(r);
    system_codes(r);
    testsupport::Voice v{};
    for (int i = 0; i < 42; ++i) v[i] = static_cast<u8>(0x40 + i);
    v[0] = 0xC0;
    r.voice(1, v);
    Track t(0x8000);
    t.voice(SoundRom::voice_address(1))
        .tempo(0x40)
        .label("again")
        .note(40, 0x04)
        .note(47, 0x04)
        .jump("again");
    r.place(t);
    r.track(1, 5, 0, t.origin());
    r.sound(1, 1);
    r.queued(SONG, CMD_START_SOUND, 1);
    r.queued(SPEAK, CMD_SPEAK, 1);
    phrase(r, 1, 0, 0x86, 0x8800, 8);
    for (int i = 0; i < 8; ++i)
        r.put8(static_cast<u16>(0x8800 + i), static_cast<u8>(0x11 * (i + 1)));
    // Runs after the defaults, so it can overwrite them, and before the checksums, which must
    // cover its changes.
    if (extend) extend(r);
    r.fix_checksums();
    r.install(rom);
    rom.eeprom = eeprom_image();
    machine = std::make_unique<NativeMachine>(rom);
    g_scenario = this;
    logic::set_stand_in(MAIN_STAND_IN);
    machine->reset();
    machine->board.inputs.dsw1 = 0x00;
}

SoundScenario::~SoundScenario() {
    machine.reset();
    logic::clear_stand_ins();
    if (g_scenario == this) g_scenario = nullptr;
}

void SoundScenario::run_frames(int n) {
    g_scenario = this;
    for (int i = 0; i < n; ++i) machine->run_frame();
}

}  // namespace testsupport
