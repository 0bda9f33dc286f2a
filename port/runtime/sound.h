// What every rewritten sound-CPU routine uses: the registry record, the control-flow steps
// (JSR, RTS, RTI, JMP, the push-and-RTS jump, branches, the sync check) and the 6502
// instruction helpers.
#pragma once

#include "runtime/s65rt.h"

#include <vector>

namespace sound {

// How the 6502 code is entered (descriptive; nothing at run time tests it).
inline constexpr u8 KIND_SUBROUTINE = 0;
inline constexpr u8 KIND_INTERRUPT = 1;
inline constexpr u8 KIND_RESET = 2;
inline constexpr u8 KIND_JUMPED = 4;
inline constexpr u8 KIND_RESTART = 6;
inline constexpr u8 KIND_SYSTEM_COMMAND = 8;

// One rewritten routine.
struct Routine {
    u16 address;      // 6502 entry address
    const char* name;
    void (*fn)();     // works on s65rt::S and the sound CPU's memory map
    u8 kind;
};

// Thrown when S.pc leaves the native path; caught only by the runner.
struct Unwound {};

// Throws Unwound (out of line, so the inline paths stay small).
[[noreturn]] void unwind();

// Runs the routine registered at pc; false when there is none. Builds the registry first.
bool run_entry(u16 pc);

// Stand-ins for tests: a record that takes precedence over the tables at its address (for
// dispatch and jump_to) until cleared. The record's strings must outlive it.
void set_stand_in(const Routine& routine);
void clear_stand_ins();

// Times the routine at address (stand-ins included) has been left early by an Unwound.
unsigned long long left_count(u16 address);

#ifdef KYX_STEP_CHECK
// Every row of the registration tables with its file's name ("core", "main", ...), in registry
// order (test builds).
struct TableRow {
    Routine row;
    const char* file;
};
std::vector<TableRow> table_rows();
#endif

// Layout check of the test builds (KYX_STEP_CHECK), as for the main CPU (runtime/logic.h):
// every sync check records where the program goes on, and the instruction forms check their
// next address against it plus their length in bytes; branches and JSR check their site.
#ifdef KYX_STEP_CHECK
namespace layout {

inline constexpr u32 UNKNOWN = 0x10000;
extern u32 g_at;                   // address of the instruction the routine is at, or UNKNOWN
extern const Routine* g_running;   // the innermost routine the runner entered

// next is not g_at + length: reported through logic::layout::report.
void bad_next(u16 next, int length);

inline void check(u16 next, int length) {
    if (g_running && g_at != UNKNOWN && ((g_at + static_cast<u32>(length)) & 0xFFFF) != next)
        bad_next(next, length);
}

// No routine running.
void reset();

}  // namespace layout
#define KYX_SOUND_LAYOUT(next, length) ::sound::layout::check((next), (length))
#else
#define KYX_SOUND_LAYOUT(next, length) ((void)0)
#endif

#ifdef KYX_STEP_CHECK
inline namespace checked {
#endif

// The sync check at next_pc: sync6_slow when due, Unwound when it reports a moved PC.
inline void step(u16 next_pc) {
#ifdef KYX_STEP_CHECK
    layout::g_at = next_pc;
#endif
    if (s65rt::sync_due() && !s65rt::sync6_slow(next_pc)) unwind();
}

// The routine goes on at pc although no instruction of the rewrite leads there (program bytes
// it does not reproduce lie before pc): the layout check starts again from pc. No code in the
// shipped build.
inline void resume_at([[maybe_unused]] u16 pc) {
#ifdef KYX_STEP_CHECK
    layout::g_at = pc;
#endif
}

#ifdef KYX_STEP_CHECK
}  // namespace checked
#endif

// JSR at site (three bytes) to target; returns when the callee came back to site + 3.
void jsr(u16 site, u16 target);

// RTS: the pulled word + 1; sync check without throwing.
void rts();

// RTI: status, then the return address; sync check with the restored I flag, without throwing.
void rti();

// JMP to the start of a registered routine (a native tail call).
void jmp(u16 target);

// Continues at a registered routine start by a native call.
void jump_to(u16 addr);

// RTS, then continues at the pulled address + 1 by a native call.
void rts_jump();

// Conditional branch at site (two bytes); returns taken.
bool branch(u16 site, bool taken, u16 target);

// The sound program's registration tables, joined by the registry in this order.
const Routine* sound_core(int& count);
const Routine* sound_main(int& count);
const Routine* sound_command(int& count);
const Routine* sound_speech(int& count);
const Routine* sound_music(int& count);
const Routine* sound_notes(int& count);
const Routine* sound_system(int& count);

// Instruction helpers: each makes the instruction's effect and flags and then the sync check
// at next; those that say so charge the instruction's cycles themselves.
namespace op {

using s65rt::S;

inline void nz(u8 v) {
    S.p = static_cast<u8>((S.p & ~(s65rt::P_N | s65rt::P_Z)) | (v & 0x80) | (v ? 0 : s65rt::P_Z));
}
inline void set_c(bool c) { S.p = static_cast<u8>(c ? S.p | s65rt::P_C : S.p & ~s65rt::P_C); }

inline void lda(u8 v, u16 next) { S.a = v; nz(v); step(next); }
inline void ldx(u8 v, u16 next) { S.x = v; nz(v); step(next); }
inline void ldy(u8 v, u16 next) { S.y = v; nz(v); step(next); }
inline void and_(u8 v, u16 next) { S.a &= v; nz(S.a); step(next); }
inline void ora(u8 v, u16 next) { S.a |= v; nz(S.a); step(next); }
inline void eor(u8 v, u16 next) { S.a ^= v; nz(S.a); step(next); }

inline void compare(u8 reg, u8 v) {
    set_c(reg >= v);
    nz(static_cast<u8>(reg - v));
}
inline void cmp(u8 v, u16 next) { compare(S.a, v); step(next); }
inline void cpx(u8 v, u16 next) { compare(S.x, v); step(next); }
inline void cpy(u8 v, u16 next) { compare(S.y, v); step(next); }

// Read-modify-write of memory: RAM in place; I/O and EEPROM one board read and one board
// write; the program image read only (flags from the new value, nothing written).
template <typename F>
inline void modify(u16 addr, F f) {
    if ((addr & 0xDFFF) < 0x1000) {
        u8& m = s65rt::SR[addr & 0xFFF];
        m = f(m);
        nz(m);
    } else if (addr < 0x4000) {
        const u8 v = f(s65rt::board_read(addr));
        s65rt::board_write(addr, v);
        nz(v);
    } else {
        nz(f(s65rt::SROM[addr]));
    }
}
inline u8 asl_v(u8 v) { set_c(v & 0x80); return static_cast<u8>(v << 1); }
inline u8 lsr_v(u8 v) { set_c(v & 1); return static_cast<u8>(v >> 1); }
inline u8 rol_v(u8 v) {
    const u8 c = S.p & s65rt::P_C;
    set_c(v & 0x80);
    return static_cast<u8>(v << 1 | c);
}
inline u8 ror_v(u8 v) {
    const u8 c = S.p & s65rt::P_C;
    set_c(v & 1);
    return static_cast<u8>(v >> 1 | c << 7);
}

inline void inc(u16 addr, u16 next) { modify(addr, [](u8 v) { return static_cast<u8>(v + 1); }); step(next); }
inline void dec(u16 addr, u16 next) { modify(addr, [](u8 v) { return static_cast<u8>(v - 1); }); step(next); }
inline void asl(u16 addr, u16 next) { modify(addr, asl_v); step(next); }
inline void lsr(u16 addr, u16 next) { modify(addr, lsr_v); step(next); }
inline void rol(u16 addr, u16 next) { modify(addr, rol_v); step(next); }
inline void ror(u16 addr, u16 next) { modify(addr, ror_v); step(next); }

// Accumulator and register forms: 2 cycles charged inside.
inline void asl_a(u16 next) { KYX_SOUND_LAYOUT(next, 1); S.cycles += 2; S.a = asl_v(S.a); nz(S.a); step(next); }
inline void lsr_a(u16 next) { KYX_SOUND_LAYOUT(next, 1); S.cycles += 2; S.a = lsr_v(S.a); nz(S.a); step(next); }
inline void rol_a(u16 next) { KYX_SOUND_LAYOUT(next, 1); S.cycles += 2; S.a = rol_v(S.a); nz(S.a); step(next); }
inline void ror_a(u16 next) { KYX_SOUND_LAYOUT(next, 1); S.cycles += 2; S.a = ror_v(S.a); nz(S.a); step(next); }
inline void inx(u16 next) { KYX_SOUND_LAYOUT(next, 1); S.cycles += 2; nz(++S.x); step(next); }
inline void iny(u16 next) { KYX_SOUND_LAYOUT(next, 1); S.cycles += 2; nz(++S.y); step(next); }
inline void dex(u16 next) { KYX_SOUND_LAYOUT(next, 1); S.cycles += 2; nz(--S.x); step(next); }
inline void dey(u16 next) { KYX_SOUND_LAYOUT(next, 1); S.cycles += 2; nz(--S.y); step(next); }
inline void tax(u16 next) { KYX_SOUND_LAYOUT(next, 1); S.cycles += 2; S.x = S.a; nz(S.x); step(next); }
inline void tay(u16 next) { KYX_SOUND_LAYOUT(next, 1); S.cycles += 2; S.y = S.a; nz(S.y); step(next); }
inline void txa(u16 next) { KYX_SOUND_LAYOUT(next, 1); S.cycles += 2; S.a = S.x; nz(S.a); step(next); }
inline void tya(u16 next) { KYX_SOUND_LAYOUT(next, 1); S.cycles += 2; S.a = S.y; nz(S.a); step(next); }

// Stack: PHA 3 and PLA 4 cycles charged inside.
inline void pha(u16 next) { KYX_SOUND_LAYOUT(next, 1); S.cycles += 3; s65rt::push(S.a); step(next); }
inline void pla(u16 next) { KYX_SOUND_LAYOUT(next, 1); S.cycles += 4; S.a = s65rt::pull(); nz(S.a); step(next); }

// Indexed operand fetches: 4 (abs,X and abs,Y) or 5 ((zp),Y) cycles, one more across a page;
// no sync check (the consuming instruction makes it).
inline u8 abx(u16 base) {
    const u16 a = static_cast<u16>(base + S.x);
    S.cycles += (a ^ base) & 0xFF00 ? 5 : 4;
    return s65rt::srd(a);
}
inline u8 aby(u16 base) {
    const u16 a = static_cast<u16>(base + S.y);
    S.cycles += (a ^ base) & 0xFF00 ? 5 : 4;
    return s65rt::srd(a);
}
inline u8 iy(u8 zp) {
    const u16 ptr = static_cast<u16>(s65rt::SR[zp] | s65rt::SR[static_cast<u8>(zp + 1)] << 8);
    const u16 a = static_cast<u16>(ptr + S.y);
    S.cycles += (a ^ ptr) & 0xFF00 ? 6 : 5;
    return s65rt::srd(a);
}

}  // namespace op
}  // namespace sound
