// The whole arcade machine: the board, the sound CPU and the main-CPU fiber, scheduled one video
// frame at a time. The runtime's state is global, so one machine runs at a time per process.
#pragma once

#include "board/board.h"
#include "runtime/s65rt.h"

#include <memory>
#include <string>

class NativeMachine : public CpuLink {
public:
    static constexpr int LINES = 416;
    static constexpr int SLICES_PER_LINE = 8;
    static constexpr int MAIN_CYCLES_PER_SLICE = 50;
    static constexpr double SOUND_CYCLES_PER_SLICE = 8.948863125;
    static constexpr double SOUND_IRQ_PERIOD = 7330.908672;
    static constexpr size_t MAIN_FIBER_STACK = 4194304;

    Board board;            // read and written directly by the shell, debug menu and editor
    s64 slice_carry = 0;    // main cycles the last slice ran beyond its budget
    double sound_target = 0.0;   // sound cycles due since reset
    u64 sound_done = 0;          // sound cycles run since reset
    u64 sound_base = 0;          // sound cycles completed before the run in progress
    double next_sound_irq = 0.0;  // sound cycle of the next periodic interrupt
    std::unique_ptr<SoundCpu> sound;
    void* game_fiber = nullptr;  // the main-CPU fiber; none before the first reset or on a refused set

    static constexpr size_t MAIN_IMAGE_SIZE = 0x90000;  // as RomSet::load makes it; mods may grow it

    // Builds the machine on the set, which must outlive it (its images may be patched in place).
    explicit NativeMachine(RomSet const& set);
    ~NativeMachine() override;
    NativeMachine(NativeMachine const&) = delete;
    NativeMachine& operator=(NativeMachine const&) = delete;

    // True when the runtime can run on the set: its main program image holds at least
    // MAIN_IMAGE_SIZE bytes and its sound program image at least s65rt::IMAGE_SIZE. The CPUs
    // read both images unchecked. Else false with `err` naming the short image.
    static bool accepts(RomSet const& set, std::string& err);

    // Machine reset: board, both CPUs and the sound chips; the main program starts at 0x8000.
    // A set that `accepts` refuses gets no main program: false with `err` set, and the frames
    // that follow run the board with the main CPU standing still.
    bool reset(std::string& err);
    // The same, reporting a refused set on standard error.
    void reset();
    // Runs one video frame of both CPUs; call from outside any fiber. A set that no longer
    // passes `accepts` stops the main program until the next reset.
    void run_frame();

    void main_set_irq_lines(u8 lines) override;
    void main_end_timeslice() override;
    void sound_set_nmi(bool level) override;
    void sound_set_irq(bool level) override;
    void sound_nmi_state(bool& line, bool& pending) const override;
    void restore_sound_nmi(bool line, bool pending) override;
    void sound_set_reset(bool held) override;
    void sound_catch_up() override;

private:
    // The frame in progress: the slice whose main part runs, its budget, the cycles it used,
    // and the slices before it whose sound part is still owed.
    int line_ = 0;
    int slice_ = 0;
    s64 budget_ = 0;
    s64 used_ = 0;
    int sound_owed_ = 0;

    void point_runtime();
    void start_slice();
    void end_slice();
    // True while nothing the sound CPU does can reach the main CPU before the main CPU touches
    // what they share: its interrupt lines to the main CPU disabled and down.
    bool sound_may_lag() const;
    // The sound part of the oldest owed slice: the periodic interrupt's phase, the sound CPU's
    // run to the slice's end, at most one periodic interrupt, the chips' run owed.
    void sound_slice();
    void sound_head();
    void sound_tail();
    int sound_run_length() const;
    // A sound run has spent its cycles: the next one, of the same slice or of the next owed
    // one, starts on the sound CPU's fiber (true), or the run ends (false).
    static bool sound_run_spent(void* machine);
    // Runs the frame from the current slice on until the main program has cycles to run (true,
    // the run's budget in T.cycles) or the frame is over (false).
    bool next_main_run();
    // A main-program run has spent its budget: the frame loop goes on from the fiber.
    static void budget_spent(void* machine);
};
