/*
 * Ties the main program's native routines to the emulated T-11. The fiber's entry loop dispatches
 * the routine registered at the PC held in T; sync points take interrupts as nested dispatches and
 * give control away once the cycle budget is spent. The shadow ring and the dispatch depth track
 * that nesting, and a thrown Restart unwinds it back to the loop. RAM, ROM and B start null, so
 * they must be set before the program runs.
 */
#include "runtime/t11rt.h"

#include "board/board.h"
#include "runtime/coro_posix.h"
#include "runtime/logic.h"

#include <cstdio>
#include <cstdlib>

namespace t11rt {

u16 g_patch_town_alt_base = 0x6000;
u16 g_patch_park_odd_base = 0xA000;
u16 g_patch_gravity = 12;
u16 g_patch_kick_speed = 384;

Regs T = {};
u8* RAM = nullptr;
const u8* ROM = nullptr;
Board* B = nullptr;
void* g_host_fiber = nullptr;
void (*g_budget_spent)(void*) = nullptr;
void* g_budget_spent_arg = nullptr;
void* g_game_fiber = nullptr;
void (*g_stop_hook)(StoppedProgram, char const*) = nullptr;
u16 shadow[256] = {};
int shadow_top = 0;
int g_dispatch_depth = 0;

namespace {

// Priority and vector of each combination of the four interrupt lines:
//
//   3        2     1       0
// +--------+-----+-------+---------------+
// | VBLANK | 32V | reply | command taken |
// +--------+-----+-------+---------------+
struct IrqEntry {
    u8 priority;
    u8 vector;
};
constexpr IrqEntry IRQ_TABLE[16] = {
    {0x00, 0x00}, {0x80, 0x38}, {0x80, 0x34}, {0x80, 0x30},
    {0xA0, 0x5C}, {0xA0, 0x58}, {0xA0, 0x54}, {0xA0, 0x50},
    {0xC0, 0x4C}, {0xC0, 0x48}, {0xC0, 0x44}, {0xC0, 0x40},
    {0xE0, 0x6C}, {0xE0, 0x68}, {0xE0, 0x64}, {0xE0, 0x60},
};

// The T-11 interrupt sequence between two instructions, when a line's priority is above the
// processor's: PSW and PC pushed, both loaded from the vector, the handler run nested.
void check_irqs() {
    const IrqEntry& e = IRQ_TABLE[T.irq_lines & 0xF];
    if ((T.psw & PSW_PRIORITY) >= e.priority) return;
    const u16 new_pc = rw(e.vector);
    const u8 new_psw = static_cast<u8>(rw(e.vector + 2u));
    const u16 old_pc = T.r[PC];
    push(T.psw);
    push(old_pc);
    T.r[PC] = new_pc;
    T.psw = new_psw;
    T.cycles -= 114;
    if (T.cycles <= 0) sync_slow(new_pc);
    shadow_push(old_pc);
    dispatch();
    shadow_pop();
}

}  // namespace

u16 bus_rw(u32 addr) {
    addr &= 0xFFFE;
    if (addr <= 0x7FFF) return B->main_read16(static_cast<u16>(addr), 0xFFFF);
    // ROM is indexed by the full CPU address, with no 0x8000 subtracted.
    return static_cast<u16>(ROM[addr] | ROM[addr + 1] << 8);
}

u8 bus_rb(u32 addr) {
    addr &= 0xFFFF;
    if (addr <= 0x7FFF) {
        // An odd address is the high half of its word: 0x1235 reads word 0x1234 under mask 0xFF00
        // and shifts it down.
        if (addr & 1) return static_cast<u8>(B->main_read16(static_cast<u16>(addr & 0xFFFE), 0xFF00) >> 8);
        return static_cast<u8>(B->main_read16(static_cast<u16>(addr), 0x00FF));
    }
    return ROM[addr];
}

void bus_ww(u32 addr, u16 value) {
    addr &= 0xFFFE;
    if (addr <= 0x7FFF) B->main_write16(static_cast<u16>(addr), value, 0xFFFF);
}

void bus_wb(u32 addr, u8 value) {
    addr &= 0xFFFF;
    if (addr > 0x7FFF) return;
    if (addr & 1)
        B->main_write16(static_cast<u16>(addr & 0xFFFE), static_cast<u16>(value << 8), 0xFF00);
    else
        B->main_write16(static_cast<u16>(addr), value, 0x00FF);
}

bool sync_slow(u16 next_pc) {
    // PC must be stored first, because check_irqs pushes it as the interrupted address.
    T.r[PC] = next_pc;
    if (T.irq_check) {
        // Cleared before the check, so a request raised while the handler runs survives to a later
        // sync point.
        T.irq_check = 0;
        check_irqs();
    }
    while (T.cycles <= 0) {
        if (g_budget_spent)
            g_budget_spent(g_budget_spent_arg);
        else
            coro::switch_to(g_host_fiber);
        T.irq_check = 0;
        check_irqs();
    }
    return T.r[PC] == next_pc;
}

bool in_shadow(u16 pc) {
    // Older entries have been overwritten: with shadow_top at 258 the search starts at index 257 &
    // 0xFF = 1.
    const int n = shadow_top < 256 ? shadow_top : 256;
    for (int i = 0; i < n; ++i)
        if (shadow[(shadow_top - 1 - i) & 0xFF] == pc) return true;
    return false;
}

void game_fiber_main(void*) {
    g_dispatch_depth = 0;
    check_irqs();
    for (;;) {
        // A Restart skips the pops and decrements of the frames it abandons, so both counters are
        // reset here.
        shadow_top = 0;
        g_dispatch_depth = 0;
        // A restart lands here; the loop then runs the program at the new PC. Nothing runs
        // inside the handler, so the fiber never switches away while an exception is caught.
        try {
            dispatch();
        } catch (const Restart&) {
        }
    }
}

void dispatch() {
    const u16 pc = T.r[PC];
    // At depth 0 the entry runs normally; throwing there too would make the fiber loop catch and
    // retry without end.
    if (pc == POWER_ON_PC && g_dispatch_depth > 0) throw Restart{};
    if (pc & 1) fatal_unknown_pc(pc);
    ++g_dispatch_depth;
    const bool found = logic::run_entry(pc);
    --g_dispatch_depth;
    if (!found) fatal_unknown_pc(pc);
}

void restart(u16 pc) {
    // Set before the throw, since the fiber loop dispatches from T.r[PC].
    T.r[PC] = pc;
    throw Restart{};
}

void fatal_unknown_pc(u16 pc) {
    // Without a board the banks are reported as -1.
    const int bank_a = B ? B->banks[0] : -1;
    const int bank_b = B ? B->banks[1] : -1;
    char reason[160];
    std::snprintf(reason, sizeof reason,
                  "the main program reached code that is neither rewritten nor translated at PC=%04X "
                  "(bank A=%d B=%d, SP=%04X)",
                  pc, bank_a, bank_b, T.r[SP]);
    stop_machine(StoppedProgram::main, reason);
}

void stop_machine(StoppedProgram program, char const* reason) {
    if (g_stop_hook) g_stop_hook(program, reason);
    std::fprintf(stderr, "FATAL: %s\n", reason);
    // abort need not flush open streams.
    std::fflush(stderr);
    std::abort();
}

}  // namespace t11rt
