// A whole NativeMachine whose main CPU runs a small scripted program (a stand-in at the
// power-on entry 0x8000) against the real sound program: it releases the sound CPU, sends
// queued and system commands through the latches, answers 0xAA with data bytes and collects
// the replies, all with the main CPU's own cycle budget and sync points. Used by the sound
// end-to-end test and the sound benchmark.
//
//   testsupport::SoundScenario s;
//   s.script = {{Step::release}, {Step::reply}, {Step::queue, 0x31}, {Step::system, 0x0B}};
//   s.run_frames(200);
//   s.replies;   // one list of bytes per reply or system step
#pragma once

#include "runtime/logic.h"
#include "runtime/nativemachine.h"
#include "runtime/t11rt.h"
#include "support/sound_rom_builder.h"

#include <functional>
#include <memory>
#include <vector>

namespace testsupport {

struct Step {
    enum Kind { release, reply, queue, system, wait };
    Kind kind;
    u8 code = 0;                // queue, system: the command code
    std::vector<u8> data = {};  // system: written after its 0xAA
    int count = -1;             // system: reply bytes to take (-1: up to the first 0x55)
    int cycles = 0;             // wait: main-CPU cycles
};

class SoundScenario {
public:
    static constexpr u8 SONG =
        0x31;  // queued code starting sound 1: a voice and note 40 on channel 0
    static constexpr u8 SPEAK = 0x41;  // queued code speaking phrase 1
    RomSet rom;
    std::unique_ptr<NativeMachine> machine;
    std::vector<Step> script;
    std::vector<std::vector<u8>> replies;  // one entry per reply or system step, in order
    size_t next_step = 0;                  // steps done by the main program
    // When set, the main program runs this instead of the script (after which it polls for
    // ever); it may call rewritten routines by arcade address (logic::steps::jsr).
    std::function<void()> main_body;

    // The sound ROM of full tables with the song and phrase above (and whatever `extend` adds
    // to it), the EEPROM image of eeprom_image(), both switch banks 0; the machine reset with
    // the main program installed.
    explicit SoundScenario(std::function<void(SoundRom&)> const& extend = {});
    ~SoundScenario();
    SoundScenario(SoundScenario const&) = delete;
    SoundScenario& operator=(SoundScenario const&) = delete;

    // Runs n machine frames.
    void run_frames(int n);

    // Helpers of a main_body, inline so that they take the step checks of the test build.
    // call: a JSR to a routine by arcade address from the scripted program (its JSR at 8004);
    // call_with pushes the words first (the last is argument 0) and drops them after;
    // wait_frames runs whole machine frames at a harmless sync point; start_sound releases the
    // sound CPU and takes its start-up reply (about 64 frames).
    static void call(u16 target) {
        logic::tick(0x8004, 0);
        logic::steps::jsr(0x8008, target);
    }
    static void call_with(u16 target, std::vector<u16> const& args) {
        for (u16 a : args) t11rt::push(a);
        call(target);
        t11rt::T.r[6] = static_cast<u16>(t11rt::T.r[6] + 2 * args.size());
    }
    void wait_frames(u64 n) {
        const u64 until = machine->board.frame_number + n;
        while (machine->board.frame_number < until) logic::tick(0x8004, 24);
    }
    static constexpr int START_FRAMES = 70;
    void start_sound() {
        t11rt::ww(0x15A0, 0);                                           // sound CPU out of reset
        logic::tick(0x8004, 24);
        while (!(t11rt::rw(0x1800) & 0x10)) logic::tick(0x8004, 24);   // a reply waits
        t11rt::rw(0x1C00);
        wait_frames(2);
    }
};

}  // namespace testsupport
