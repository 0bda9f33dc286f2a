// Main-CPU runtime: the register file, memory access, sync points, interrupt entry and dispatch
// of the rewritten main-CPU program, and the globals the routines read.
#pragma once

#include "board/types.h"

class Board;

namespace t11rt {

// Bank values that a level mod may move; the map-block decoder reads them in place of the
// arcade program's immediates.
extern u16 g_patch_town_alt_base;  // 0x6000: town blocks marked in the second-bank bitmap
extern u16 g_patch_park_odd_base;  // 0xA000: park blocks whose pointer is odd
extern u16 g_patch_gravity;        // 12: the skater's airborne gravity
extern u16 g_patch_kick_speed;     // 384: the speed a kick gives the skater from standstill

// Processor status word:
//
//   7   6   5   4   3   2   1   0
// +-----------+---+---+---+---+---+
// | priority  | T | N | Z | V | C |
// +-----------+---+---+---+---+---+
//   0xE0 masks every interrupt; T (trace) is carried, never acted on.
inline constexpr u8 PSW_C = 0x01;
inline constexpr u8 PSW_V = 0x02;
inline constexpr u8 PSW_Z = 0x04;
inline constexpr u8 PSW_N = 0x08;
inline constexpr u8 PSW_PRIORITY = 0xE0;

// Register numbers: R6 is the stack pointer, R7 the program counter.
inline constexpr int SP = 6;
inline constexpr int PC = 7;

// The program's power-on entry, where the fiber starts after every reset.
inline constexpr u16 POWER_ON_PC = 0x8000;

// The main CPU's register file.
struct Regs {
    u16 r[8];         // R0-R7
    u8 psw;           // see the diagram above
    s32 cycles;       // budget left in this run of the fiber; 0 or less: yield at the next sync
    s32 given_back;   // cycles of this run handed back early (end of time slice)
    u8 irq_check;     // non-zero: the next sync point examines the interrupt lines
    u8 irq_lines;     // bit 0 command taken, 1 reply, 2 32V, 3 VBLANK
};

extern Regs T;              // the main CPU
extern u8* RAM;             // the board's 4 KB main RAM, addresses 0x0000-0x0FFF
extern const u8* ROM;       // the main program image; offset = CPU address from 0x8000
extern Board* B;            // the board, for every other access

extern void* g_host_fiber;  // the context the main program yields to
// What a sync point does when the budget is spent, in place of switching to g_host_fiber:
// the machine's frame loop, which runs the rest of the slice (and of the frame, switching to
// the host at its end) on the main program's fiber and returns with the next run's budget.
extern void (*g_budget_spent)(void*);
extern void* g_budget_spent_arg;
extern void* g_game_fiber;  // the main-CPU fiber
extern u16 shadow[256];     // addresses native frames wait for: returns and interrupted PCs
extern int shadow_top;      // entries pushed; the next push goes to shadow_top & 0xFF
extern int g_dispatch_depth;  // dispatches in progress on the main program's fiber

// Thrown to abandon every native frame of the main program's fiber; caught only at the top of
// the fiber, which then runs the program at PC with an empty shadow ring.
struct Restart {};

// Board accesses for addresses from 0x1000 up (correct for any address). Word forms take an
// even address; writes from 0x8000 up are ignored, reads there come from the program image.
u16 bus_rw(u32 addr);
u8 bus_rb(u32 addr);
void bus_ww(u32 addr, u16 value);
void bus_wb(u32 addr, u8 value);

// Word read at addr & 0xFFFE: RAM below 0x1000, the board above.
inline u16 rw(u32 addr) {
    u32 a = addr & 0xFFFE;
    if (a <= 0x0FFF) return static_cast<u16>(RAM[a] | RAM[a + 1] << 8);
    return bus_rw(a);
}

// Byte read: RAM below 0x1000, the board above.
inline u8 rb(u32 addr) {
    u32 a = addr & 0xFFFF;
    if (a <= 0x0FFF) return RAM[a];
    return bus_rb(a);
}

// Word write at addr & 0xFFFE.
inline void ww(u32 addr, u32 value) {
    u32 a = addr & 0xFFFE;
    if (a <= 0x0FFF) {
        RAM[a] = static_cast<u8>(value);
        RAM[a + 1] = static_cast<u8>(value >> 8);
        return;
    }
    bus_ww(a, static_cast<u16>(value));
}

// Byte write at addr (not aligned).
inline void wb(u32 addr, u32 value) {
    u32 a = addr & 0xFFFF;
    if (a <= 0x0FFF) {
        RAM[a] = static_cast<u8>(value);
        return;
    }
    bus_wb(a, static_cast<u8>(value));
}

// Stack push and pop of one word at SP (the runtime's own stack accesses).
inline void push(u16 value) {
    T.r[SP] = static_cast<u16>(T.r[SP] - 2);
    ww(T.r[SP], value);
}
inline u16 pop() {
    u16 v = rw(T.r[SP]);
    T.r[SP] = static_cast<u16>(T.r[SP] + 2);
    return v;
}

// Shadow ring of awaited addresses, pushed before an emulated call or interrupt dispatch and
// popped after it.
inline void shadow_push(u16 pc) { shadow[shadow_top++ & 0xFF] = pc; }
inline void shadow_pop() { --shadow_top; }

// The sync point: PC = next_pc, takes pending interrupts, yields to the frame loop while no
// budget is left; true when PC still equals next_pc afterwards.
bool sync_slow(u16 next_pc);

// True when pc is one of the newest min(shadow_top, 256) entries of the shadow ring.
bool in_shadow(u16 pc);

// Entry function of the main-CPU fiber: runs the program from PC for ever.
void game_fiber_main(void*);

// Runs the routine registered for PC as a nested native call. A dispatch of the power-on entry
// nested inside another routine restarts the program instead (throws Restart).
void dispatch();

// Abandons every native frame of the main program's fiber and continues at pc.
[[noreturn]] void restart(u16 pc);

// Stops the machine for a main-program counter without a routine (stop_machine).
[[noreturn]] void fatal_unknown_pc(u16 pc);

// The CPU program that stopped the machine.
enum class StoppedProgram : u8 { main, sound };

// What a stop of the machine (either CPU's program reaching code without a routine) does:
// `reason` is the fatal line's text after "FATAL: ", without the newline. Unset, the fatal line
// goes to standard error and the process aborts. A host that can tell the user more installs
// its own; it must end the process (should it return, the fatal line and the abort follow).
extern void (*g_stop_hook)(StoppedProgram program, char const* reason);

// The one stop of both CPU programs: the hook when set, else the fatal line and an abort.
[[noreturn]] void stop_machine(StoppedProgram program, char const* reason);

}  // namespace t11rt
