#include "runtime/nativemachine.h"

#include "runtime/coro_posix.h"
#include "runtime/logic.h"
#include "runtime/sound.h"
#include "runtime/t11rt.h"

#include <cstdio>

NativeMachine::NativeMachine(RomSet const& set) : board(set, *this) {
    sound = make_sound_cpu(board);
    board.chips->clock = [this] {
        return sound_base + static_cast<u64>(static_cast<s64>(sound->progress()));
    };
    coro::init_thread();
}

NativeMachine::~NativeMachine() {
    if (t11rt::g_game_fiber == game_fiber) t11rt::g_game_fiber = nullptr;
    coro::destroy(game_fiber);
    game_fiber = nullptr;
    sound.reset();
    // The runtime's pointers must not outlive the machine they point into.
    if (t11rt::B == &board) {
        t11rt::B = nullptr;
        t11rt::RAM = nullptr;
        t11rt::ROM = nullptr;
    }
    if (s65rt::SB == &board) {
        s65rt::SB = nullptr;
        s65rt::SR = nullptr;
        s65rt::SROM = nullptr;
    }
}

void NativeMachine::point_runtime() {
    t11rt::RAM = board.main_ram;
    t11rt::B = &board;
    t11rt::ROM = board.rom->main_rom.data();
}

bool NativeMachine::accepts(RomSet const& set, std::string& err) {
    if (set.main_rom.size() < MAIN_IMAGE_SIZE) {
        err = "main program image shorter than 0x90000 bytes";
        return false;
    }
    if (set.sound_rom.size() < s65rt::IMAGE_SIZE) {
        err = "sound program image shorter than 0x10000 bytes";
        return false;
    }
    return true;
}

void NativeMachine::reset() {
    std::string err;
    if (!reset(err)) std::fprintf(stderr, "runtime: %s\n", err.c_str());
}

bool NativeMachine::reset(std::string& err) {
    const bool whole = accepts(*board.rom, err);
    slice_carry = 0;
    sound_owed_ = 0;
    sound_target = 0.0;
    sound_done = 0;
    sound_base = 0;
    next_sound_irq = 0.0;
    point_runtime();
#ifdef KYX_STEP_CHECK
    logic::layout::reset();  // a fiber dropped inside a routine leaves its state behind
    sound::layout::reset();
#endif

    t11rt::T = {};
    t11rt::T.r[t11rt::SP] = 0x00FE;
    t11rt::T.r[t11rt::PC] = t11rt::POWER_ON_PC;
    t11rt::T.psw = 0xE0;
    t11rt::shadow_top = 0;
    t11rt::g_dispatch_depth = 0;

    board.reset();
    sound->reset();
    // The sound cycle count starts again from 0; the chips' time follows it, or every chip
    // access would wait until the new count had caught up with the old one.
    board.chips->rebase(0);

    coro::destroy(game_fiber);
    game_fiber = nullptr;
    if (whole) {
        game_fiber = coro::create(t11rt::game_fiber_main, nullptr, MAIN_FIBER_STACK);
        if (!game_fiber) std::fprintf(stderr, "runtime: no memory for the main-CPU fiber\n");
    }
    t11rt::g_game_fiber = game_fiber;
    t11rt::g_host_fiber = coro::current();
    return whole;
}

// One frame, slice by slice: the main program's share (less the previous overrun), then the
// sound CPU's catch-up to the slice's end, at most one periodic sound interrupt, and the chips'
// run owed. The host starts the frame; once the main program runs, the loop goes on from its
// fiber at each spent budget. While the sound CPU cannot reach the main CPU, its parts wait
// until the main CPU touches what they share, or the frame ends, and then run one after the
// other on its fiber: the order of all that either CPU can see stays that of the slices.
void NativeMachine::run_frame() {
    if (std::string err; game_fiber && !accepts(*board.rom, err)) {
        std::fprintf(stderr, "runtime: %s; the main program stops\n", err.c_str());
        coro::destroy(game_fiber);
        game_fiber = t11rt::g_game_fiber = nullptr;
    }
    point_runtime();
    t11rt::g_host_fiber = coro::current();
    s65rt::g_run_spent = sound_run_spent;
    s65rt::g_run_spent_arg = this;
    line_ = 0;
    slice_ = 0;
    sound_owed_ = 0;
    board.begin_line(0);
    start_slice();
    if (next_main_run()) {
        t11rt::g_budget_spent = budget_spent;
        t11rt::g_budget_spent_arg = this;
        coro::switch_to(game_fiber);  // back at the end of the frame
        t11rt::g_budget_spent = nullptr;
        t11rt::g_budget_spent_arg = nullptr;
    }
    sound_catch_up();
    s65rt::g_run_spent = nullptr;
    s65rt::g_run_spent_arg = nullptr;
    board.chips->sync(sound_done);
}

namespace {

// A sound cycle count as a double: exact below 2^53, and quicker from a signed count.
double cycles_d(u64 count) { return static_cast<double>(static_cast<s64>(count)); }

}  // namespace

void NativeMachine::start_slice() {
    budget_ = MAIN_CYCLES_PER_SLICE - slice_carry;
    used_ = 0;
    // Without a fiber (no reset yet, or a refused set) the main CPU stands still.
    if (budget_ > 0 && !game_fiber) used_ = budget_;
}

void NativeMachine::end_slice() {
    slice_carry = used_ - budget_;
    ++sound_owed_;
    if (!sound_may_lag()) sound_catch_up();
}

bool NativeMachine::sound_may_lag() const {
    return (board.irq_enable & 3) == 0 && !board.irq_reply && !board.irq_command_taken;
}

void NativeMachine::sound_catch_up() {
    while (sound_owed_ > 0) sound_slice();
}

void NativeMachine::sound_head() {
    --sound_owed_;
    // The periodic interrupt's phase restarts when the main program lets the sound CPU out
    // of reset.
    if (board.sound_reset_released) {
        board.sound_reset_released = 0;
        next_sound_irq = cycles_d(sound_done) + SOUND_IRQ_PERIOD;
    }
    sound_target += SOUND_CYCLES_PER_SLICE;
}

int NativeMachine::sound_run_length() const {
    return static_cast<int>(sound_target - cycles_d(sound_done)) + 1;
}

void NativeMachine::sound_tail() {
    sound_base = sound_done;
    if (cycles_d(sound_done) >= next_sound_irq) {
        next_sound_irq += SOUND_IRQ_PERIOD;
        board.sound_periodic_irq();
    }
    // The chips run when the next access reaches them, or at the end of the frame.
    board.chips->defer(sound_done);
}

void NativeMachine::sound_slice() {
    sound_head();
    while (sound_target > cycles_d(sound_done)) {
        sound_base = sound_done;
        // The run may go on through the owed slices after this one (sound_run_spent), which
        // counts all but the last run.
        const int ran = sound->run(sound_run_length());
        sound_done += static_cast<u64>(ran);
    }
    sound_tail();
}

bool NativeMachine::sound_run_spent(void* machine) {
    auto& m = *static_cast<NativeMachine*>(machine);
    using s65rt::S;
    const u64 done = m.sound_done + static_cast<u64>(static_cast<s64>(S.cycles));
    if (!(m.sound_target > cycles_d(done))) {
        // The run ends its slice. The next owed slice goes on here when it has a run to make;
        // else sound_slice takes this run's cycles, and the slices after it run from there.
        if (m.sound_owed_ == 0 || !(m.sound_target + SOUND_CYCLES_PER_SLICE > cycles_d(done))) return false;
        m.sound_done = done;
        m.sound_tail();
        m.sound_head();
    }
    m.sound_done = done;
    m.sound_base = done;
    S.target = m.sound_run_length();
    S.cycles = 0;
    return true;
}

bool NativeMachine::next_main_run() {
    for (;;) {
        if (used_ < budget_) {
            t11rt::T.cycles = static_cast<s32>(budget_ - used_);
            t11rt::T.given_back = 0;
            return true;
        }
        end_slice();
        if (++slice_ == SLICES_PER_LINE) {
            slice_ = 0;
            if (++line_ == LINES) return false;
            board.begin_line(line_);
        }
        start_slice();
    }
}

void NativeMachine::budget_spent(void* machine) {
    auto& m = *static_cast<NativeMachine*>(machine);
    using t11rt::T;
    m.used_ = m.budget_ - T.cycles - T.given_back;  // the run was granted all the slice had left
    m.board.apply_pending();
    if (!m.next_main_run()) coro::switch_to(t11rt::g_host_fiber);  // the next frame grants the next run
}

void NativeMachine::main_set_irq_lines(u8 lines) {
    if (lines == t11rt::T.irq_lines) return;
    t11rt::T.irq_lines = lines;
    t11rt::T.irq_check = 1;
}

void NativeMachine::main_end_timeslice() {
    if (t11rt::T.cycles <= 0) return;
    t11rt::T.given_back += t11rt::T.cycles;
    t11rt::T.cycles = 0;
}

void NativeMachine::sound_set_nmi(bool level) { sound->set_nmi(level); }
void NativeMachine::sound_set_irq(bool level) { sound->set_irq(level); }
void NativeMachine::sound_nmi_state(bool& line, bool& pending) const {
    sound->nmi_state(line, pending);
}
void NativeMachine::restore_sound_nmi(bool line, bool pending) {
    sound->restore_nmi(line, pending);
}
void NativeMachine::sound_set_reset(bool held) { sound->set_reset(held); }
