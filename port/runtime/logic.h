// What every rewritten main-CPU routine uses: the registry record, the cycle charge, the
// condition codes of the awkward instructions, and the call, return and frame steps.
#pragma once

#include "runtime/t11rt.h"

#include <vector>

namespace logic {

// Optional fixes and cheats the routines read; with these start values they behave exactly as
// the arcade program.
extern bool g_fix_subpixel_carry;  // move_objects_0_3 carries velocity fractions into positions
extern bool g_fix_hazard_bonus;    // score_landing adds the hazard-jump bonus, sum limited to 39
extern bool g_cheat_no_water;      // cell_terrain_codes reads tile event 18 (water) as 0
extern bool g_cheat_no_bushes;     // cell_terrain_codes reads tile event 11 (bushes) as 0

// Stack pointer at routine entry (it points at the return address); stack argument k is the
// word at sp + 2 + 2k.
struct Args {
    u16 sp;
};

// Registry flags.
inline constexpr u8 KEEP_R0 = 1;    // do not store the argument form's result in R0
inline constexpr u8 REGISTER = 2;   // register form (descriptive)
inline constexpr u8 WAITS = 4;      // the routine contains a wait loop (descriptive)
inline constexpr u8 INTERRUPT = 8;  // interrupt handler: the runner ends it with RTI

// One rewritten routine. Exactly one of fn and fn_void is set.
struct Routine {
    const char* segment;            // "F", or window letter and page: "A5", "B3"
    u16 address;                    // entry address
    const char* name;
    u16 (*fn)(const Args&);         // argument form: returns R0
    void (*fn_void)();              // register form
    u8 flags;
    int cycles;                     // charged by the runner after the routine (24 for handlers)
};

// Thrown when the emulated PC leaves the native path; caught only by the runner.
struct Unwound {};

// Throws Unwound (out of line, so the inline paths stay small).
[[noreturn]] void unwind();

// Layout check of the test builds (compiled with KYX_STEP_CHECK; the shipped build has none of
// it). Every sync point records where the program goes on (layout::g_at), the runner records
// each routine's entry and where it continues after a routine, and every instruction step
// checks its next address against g_at plus the instruction's length: a mistyped next address
// is a fault of the running routine, and so are a branch to a target beyond a branch's reach
// and an argument-form routine that ends without its return step. A fault goes to the sink a
// test installs, or else prints one line and aborts.
#ifdef KYX_STEP_CHECK
namespace layout {

inline constexpr u32 UNKNOWN = 0x10000;
extern u32 g_at;                   // address of the instruction the routine is at, or UNKNOWN
extern const Routine* g_running;   // the innermost running routine; steps outside one are free

// next is not g_at + length: reported with the running routine and the instruction's address.
void bad_next(u16 next, int length);

inline void check(u16 next, int length) {
    if (g_running && g_at != UNKNOWN && ((g_at + static_cast<u32>(length)) & 0xFFFF) != next)
        bad_next(next, length);
}

// target lies beyond the reach of the branch whose next address is next (an even offset of
// -256 .. +254 bytes from next; SOB: 0 .. -126).
void bad_reach(u16 target, u16 next);

inline void check_reach(u16 target, u16 next, bool sob = false) {
    const int d = static_cast<s16>(static_cast<u16>(target - next));
    const bool far = sob ? d < -126 || d > 0 : d < -256 || d > 254;
    if (g_running && (far || (d & 1))) bad_reach(target, next);
}

// BR: its next address is the one after the instruction the routine is at, where that is known.
inline void check_br_reach(u16 target) {
    if (g_at != UNKNOWN) check_reach(target, static_cast<u16>(g_at + 2));
}

// Where fault lines go; none: stderr and abort. Setting it forgets the lines reported so far.
using Sink = void (*)(const char* line);
void set_sink(Sink sink);

// No routine running (for a harness whose last run was dropped inside a routine).
void reset();

// Reports a fault of the running routine ("F:8D50 wait_vblank: ...").
void fault(const char* what);

// Hands a fault line of either CPU's routines to the sink (once per line), or prints it and
// aborts.
void report(const char* line);

}  // namespace layout

// Every row of the registration tables with its file's name ("core", "flow", ...), in registry
// order (test builds).
struct TableRow {
    Routine row;
    const char* file;
};
std::vector<TableRow> table_rows();
#define KYX_LAYOUT(next, length) ::logic::layout::check((next), (length))
#define KYX_REACH(target, next) ::logic::layout::check_reach((target), (next))
#define KYX_SOB_REACH(target, next) ::logic::layout::check_reach((target), (next), true)
#define KYX_BR_REACH(target) ::logic::layout::check_br_reach(target)
#else
#define KYX_LAYOUT(next, length) ((void)0)
#define KYX_REACH(target, next) ((void)0)
#define KYX_SOB_REACH(target, next) ((void)0)
#define KYX_BR_REACH(target) ((void)0)
#endif

// The checked build's tick and sync have names of their own, so no object of one build can
// lend its copy to the other.
#ifdef KYX_STEP_CHECK
inline namespace checked {
#endif

// Charges an instruction and passes the sync point at next_pc when it is due.
inline void tick(u16 next_pc, int cycles) {
#ifdef KYX_STEP_CHECK
    layout::g_at = next_pc;
#endif
    t11rt::T.cycles -= cycles;
    if (t11rt::T.cycles <= 0 || t11rt::T.irq_check) {
        if (!t11rt::sync_slow(next_pc)) unwind();
    }
}

// The sync test alone, for code that charges its cycles itself.
inline void sync(u16 next_pc) {
#ifdef KYX_STEP_CHECK
    layout::g_at = next_pc;
#endif
    if (t11rt::T.cycles <= 0 || t11rt::T.irq_check) {
        if (!t11rt::sync_slow(next_pc)) unwind();
    }
}

#ifdef KYX_STEP_CHECK
}  // namespace checked
#endif

// Runs the routine registered for pc (window addresses by the page the window shows now);
// false when there is none. Builds the registry on its first call.
bool run_entry(u16 pc);

// PC = pc, and the running routine has performed its own return: the runner pops nothing.
void returned(u16 pc);

// PC = pc and throws Unwound: the program continues at pc.
[[noreturn]] void leave_to(u16 pc);

// Stand-ins for tests: a record that takes precedence over the tables at its segment and
// address until the stand-ins are cleared. The record's strings must outlive it.
void set_stand_in(const Routine& routine);
void clear_stand_ins();

// Times each registered routine (stand-ins included) has been left early by an Unwound.
unsigned long long left_count(const char* segment, u16 address);

// Condition codes of the instructions whose flag rules are awkward inline. Each sets N, Z, V
// and C in the PSW and keeps bits 7-4.
namespace fl {

inline void set_nzvc(bool n, bool z, bool v, bool c) {
    t11rt::T.psw = static_cast<u8>((t11rt::T.psw & 0xF0) | (n ? t11rt::PSW_N : 0) |
                                   (z ? t11rt::PSW_Z : 0) | (v ? t11rt::PSW_V : 0) |
                                   (c ? t11rt::PSW_C : 0));
}

// ADD: r = a + b.
inline u16 add(u16 a, u16 b) {
    u32 s = u32{a} + b;
    u16 r = static_cast<u16>(s);
    set_nzvc(r & 0x8000, r == 0, (~(a ^ b) & (a ^ r)) & 0x8000, s > 0xFFFF);
    return r;
}

// SUB src,dst: r = dst - src, C = borrow.
inline u16 sub(u16 dst, u16 src) {
    u16 r = static_cast<u16>(dst - src);
    set_nzvc(r & 0x8000, r == 0, ((dst ^ src) & (dst ^ r)) & 0x8000, dst < src);
    return r;
}

// CMP src,dst: flags of src - dst.
inline void cmp(u16 src, u16 dst) {
    u16 r = static_cast<u16>(src - dst);
    set_nzvc(r & 0x8000, r == 0, ((src ^ dst) & (src ^ r)) & 0x8000, src < dst);
}

// CMPB src,dst: flags of the 8-bit src - dst.
inline void cmpb(u8 src, u8 dst) {
    u8 r = static_cast<u8>(src - dst);
    set_nzvc(r & 0x80, r == 0, ((src ^ dst) & (src ^ r)) & 0x80, src < dst);
}

// ROR: r = old C << 15 | v >> 1; C = bit 0 of v, V = N xor C.
inline u16 ror(u16 v) {
    u16 r = static_cast<u16>((t11rt::T.psw & t11rt::PSW_C ? 0x8000 : 0) | v >> 1);
    bool n = r & 0x8000, c = v & 1;
    set_nzvc(n, r == 0, n != c, c);
    return r;
}

// The flags of a data move: N and Z from the value, V = 0, C unchanged.
inline void mov(u16 v) {
    t11rt::T.psw = static_cast<u8>((t11rt::T.psw & 0xF1) | (v & 0x8000 ? t11rt::PSW_N : 0) |
                                   (v == 0 ? t11rt::PSW_Z : 0));
}

}  // namespace fl

// The call, return and frame sequences of the program, instruction by instruction.
namespace steps {

// JSR PC,target at an instruction whose next address is ret.
void jsr(u16 ret, u16 target);

// RTS PC.
void rts();

// JSR R1 into the register-save helper for n (1-4) at a compiled routine's entry; the body
// begins at body_pc.
void c_save(int n, u16 body_pc);

// The end of a routine saved with the same n: into the helper's continuation, the restore
// chain and its RTS PC.
void c_restore(int n);

// The program's two vector-filling loops at loop_pc and loop_pc + 26.
void vector_loops(u16 loop_pc, u16 handler_a, u16 handler_b);

}  // namespace steps

// The registration tables of the routine files, joined by the registry in this order.
const Routine* routines_core(int& count);
const Routine* routines_small(int& count);
const Routine* routines_misc(int& count);
const Routine* routines_world(int& count);
const Routine* routines_system(int& count);
const Routine* routines_wait(int& count);
const Routine* routines_screen(int& count);
const Routine* routines_boot(int& count);
const Routine* routines_parks(int& count);
const Routine* routines_scores(int& count);
const Routine* routines_fhigh(int& count);
const Routine* routines_banka(int& count);
const Routine* routines_bankb(int& count);
const Routine* routines_flow(int& count);
const Routine* routines_fmid(int& count);

}  // namespace logic
