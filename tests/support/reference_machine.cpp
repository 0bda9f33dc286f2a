/*
 * Steps a whole machine through a frame in a fixed order: the main CPU's slice, then the sound
 * CPU's, then the sound chips up to the cycle the sound CPU reached. Cycles run beyond a slice are
 * carried over, so slices keep their average length.
 */
#include "support/reference_machine.h"

#include "runtime/coro_posix.h"
#include "runtime/t11rt.h"
#include "support/reference_sound.h"

namespace reference {

void use_reference_chips(NativeMachine& m) {
    // The current cycle is the base of the run in progress plus how far that run has come, which
    // is why sound_slice sets sound_base before each run. The lambda holds m by reference, so m
    // must outlive it.
    m.board.chips->clock = [&m] {
        u64 t = m.sound_base + static_cast<u64>(static_cast<s64>(m.sound->progress()));
        sync(*m.board.chips, t);
        return t;
    };
}

void sound_slice(NativeMachine& m, bool periodic) {
    if (m.board.sound_reset_released) {
        m.board.sound_reset_released = 0;
        m.next_sound_irq = static_cast<double>(m.sound_done) + NativeMachine::SOUND_IRQ_PERIOD;
    }
    m.sound_target += NativeMachine::SOUND_CYCLES_PER_SLICE;
    // The target adds up over slices, so cycles run beyond it shorten the next run. The + 1 makes
    // up for the truncation: half a cycle left still asks for 1.
    while (m.sound_target > static_cast<double>(m.sound_done)) {
        m.sound_base = m.sound_done;
        const int n = static_cast<int>(m.sound_target - static_cast<double>(m.sound_done)) + 1;
        m.sound_done += static_cast<u64>(m.sound->run(n));
    }
    m.sound_base = m.sound_done;
    if (static_cast<double>(m.sound_done) >= m.next_sound_irq) {
        // Stepping from the previous due time, not from sound_done, keeps lateness from adding up.
        // The phase moves on even when no interrupt is raised.
        m.next_sound_irq += NativeMachine::SOUND_IRQ_PERIOD;
        if (periodic) m.board.sound_periodic_irq();
    }
}

void run_frame(NativeMachine& m) {
    using t11rt::T;
    t11rt::RAM = m.board.main_ram;
    t11rt::B = &m.board;
    t11rt::ROM = m.board.rom->main_rom.data();
    t11rt::g_host_fiber = coro::current();
    for (int line = 0; line < NativeMachine::LINES; ++line) {
        m.board.begin_line(line);
        for (int slice = 0; slice < NativeMachine::SLICES_PER_LINE; ++slice) {
            // If a slice were 100 cycles and the last one used 104, this one gets 96. With a carry
            // of 130 the budget is -30: nothing runs and 30 is carried on.
            const s64 budget = NativeMachine::MAIN_CYCLES_PER_SLICE - m.slice_carry;
            s64 used = 0;
            if (budget > 0 && !m.game_fiber) used = budget;
            while (used < budget) {
                const s64 left = budget - used;
                T.cycles = static_cast<s32>(left);
                T.given_back = 0;
                coro::switch_to(m.game_fiber);
                // T.cycles counts down from left and may end below zero, which makes used exceed
                // the budget; cycles given back do not count as used.
                used += left - T.cycles - T.given_back;
                m.board.apply_pending();
            }
            m.slice_carry = used - budget;
            sound_slice(m);
            sync(*m.board.chips, m.sound_done);
        }
    }
    sync(*m.board.chips, m.sound_done);
}

}  // namespace reference
