// Instruction steps of the rewritten main-CPU routines: one inline function per T-11
// instruction form, each doing the instruction's effect, its condition codes, its cycle charge
// (derived from the addressing-mode table below) and its sync point.
//
// ---------------------------------------------------------------------------------------------
// How to write a routine
//
// 1. A routine reproduces its arcade subroutine instruction by instruction. Write one step per
//    instruction, in the arcade order, each given the address of the instruction that follows
//    it (`next`), so interrupts enter exactly where they would on the board:
//
//        // F:8D50 wait_vblank
//        void wait_vblank() {
//            clrb(at(ram::vblank_flag), 0x8D54);       // 8D50 CLRB @#vblank_flag
//            for (;;) {
//                tstb(at(ram::vblank_flag), 0x8D58);   // 8D54 TSTB @#vblank_flag
//                if (bne(0x8D5E, 0x8D5A)) break;       // 8D58 BNE 8D5E
//                inc(reg(0), 0x8D5C);                  // 8D5A INC R0
//                br(0x8D54);                           // 8D5C BR 8D54
//            }
//            rts();                                    // 8D5E RTS PC
//        }
//
//    Operands: reg(n) Rn, imm(v) #v, at(a) @#a, rel(a) a (PC-relative), pc_reg(v) PC as a
//    source (v = the address after the instruction word), ind(n) (Rn),
//    post(n) (Rn)+, post_ind(n) @(Rn)+, pre(n) -(Rn), pre_ind(n) @-(Rn), idx(n, x) X(Rn),
//    idx_ind(n, x) @X(Rn). The operand decides the cost; never write a cycle count by hand
//    for an instruction that has a step here. Byte forms end in b (movb, cmpb, ...), and
//    xor_ is XOR.
// 2. Branches return whether they were taken: `if (beq(target, next)) ...`. Both paths cost 12
//    and sync at the address the program goes on at. Loops become C++ loops around them.
// 3. Calls: jsr(return_pc, target), return_pc = the JSR's address + 4. Return: rts(). Compiled
//    routines open with c_save(n, body_pc) and end with c_restore(n), then `return T.r[0]`.
//    Stack arguments are read through the stack (idx(SP, offset)) as the arcade code does.
// 4. RAM cells by their map name (logic/ram_map.h): `at(ram::frame_count)`,
//    `idx(1, ram::obj_x)`, `ram::sound_level + 1`; no bare RAM address where the map names it.
//    Board registers by the io:: names below.
// 5. Banks: select_bank_a / select_bank_b write the RAM copy first, then the register. A
//    routine that borrows a window puts back the page it found, in the same order.
// 6. Video pages: select_video_page0, select_video_page_r0 (page 2 or 3 by bit 0x2000 of R0)
//    and reselect_video_page (the page in video_page_copy). Interrupt handlers that change the
//    page reselect it before they end.
// 7. Computed jumps: add_pc returns the target of ADD X(Rn),PC; a target that is one of the
//    routine's own entry points continues natively, any other goes to logic::leave_to(target).
//    add_pc_to takes an index whose word would lie past the table to a target of the routine.
//    jmp(target) is JMP @#a; jmp_leave(target) leaves the routine through it.
// 8. Priority: mtps(n, next) is MTPS Rn; it keeps the trace bit and asks the next sync point
//    for an interrupt check.
// 9. A routine keeps no state in native variables between calls: everything lives in
//    t11rt::T and the game RAM. Read ROM tables through the bus at their arcade address.
//
// Registering: each file ends in `const Routine* routines_<file>(int& count)` holding a
// function-local static array of rows {segment, address, name, argument fn, register fn,
// flags, cycles}, in the table order of the file, with count = the number of rows. Flags:
// REGISTER (2) for register forms, WAITS (4) for routines with a wait loop (argument forms:
// 0, or WAITS alone), INTERRUPT (8) with cycles RTI_CYCLES for interrupt handlers. A routine
// that is registered in a window page uses its segment ("A5", "B3", ...).
//
// Tests: tests/support/logic_harness.h. LogicHarness builds a board on a synthetic ROM set;
// `image` places ROM bytes and words (fixed program, or a window address under a bank value);
// ram8/ram16/set_ram8/set_ram16, push_args and select_banks set up the state; stand_in records
// calls at any address (fixed or window page) and stands in for callees; call runs one
// routine on the main fiber; state() and differences() compare machine states; sweep runs a
// routine once plainly and once with an interrupt at each of its sync points (its handler is
// a stand-in at SWEEP_HANDLER, F:FFE0, where no routine is registered). Every run applies the
// checks below.
//
// Checks of the test build: the test suites link the runtime and the routine files compiled
// once more with KYX_STEP_CHECK (the shipped libraries have none of it), and any test that runs
// a routine fails it when
//   - a branch's target lies beyond a branch's reach (-256 .. +254 bytes from its next address;
//     SOB 0 .. -126): a far target goes through a JMP the branch reaches;
//   - a step's next address is not the address the routine is at plus the instruction's length
//     (2 bytes, plus 2 for each #n, @#a, relative, X(Rn) or @X(Rn) operand; JSR and the video
//     page selections 4). The routine is at its entry first, then wherever the last sync point
//     went: a taken branch at its target, a call at its return address. The fault line names
//     the routine and the instruction's address:
//       "routine fault: F:9000 name: the instruction at 9004 (4 bytes) names next 900A, not 9008"
//     A native path that reaches an address with no instruction leading there (a deliberate
//     departure from the program) says so with resume_at(pc);
//   - an argument-form routine ends without its return step (rts or c_restore).
// Hand-written sequences that charge with tick() directly are followed but not checked;
// KYX_LAYOUT(next, length) before their tick checks them too. The check runs inside routines
// only (steps a test calls on the host are free), and inside the harness's stand-ins too.
//
// The routine list: tests/logic/routine_names.txt holds every main-CPU routine the files must
// register (segment, address, name, form, flags, file; 314 rows). registry_rows_test checks
// each registered row against it (name, file, form and flags must agree with the row at that
// segment and address, and each file registers its rows in the list's order), checks every
// row of both CPUs' tables (one function, flags 0, 2, 4, 6, 10 or 14, cycles 24 exactly for
// interrupt handlers, no segment and address twice) and prints how many routines each file
// registers so far:
//   build/tests/test_logic --gtest_filter=RegistryRows.*
// A new row needs no edit there; a row the list does not know fails with what differs.
//
// Each routine file includes this header; the step functions sit in an unnamed namespace, so
// every translation unit holds its own copies and no native call crosses files.
// ---------------------------------------------------------------------------------------------
#pragma once

#include "board/board.h"
#include "logic/ram_map.h"
#include "runtime/logic.h"

#include <iterator>  // std::size of the registration tables

namespace logic {

// Board registers the routines write or read (the board decodes them in Board::main_write16).
namespace io {
inline constexpr u16 PALETTE = 0x1000;        // 256 colour words, mirrored at 0x1200
inline constexpr u16 BANK_A = 0x1400;         // window A bank register (0x4000-0x5FFF)
inline constexpr u16 BANK_B = 0x1402;         // window B bank register (0x6000-0x7FFF)
inline constexpr u16 ACK_LINE0 = 0x1580;      // lowers line 0 (command taken)
inline constexpr u16 SOUND_RESET = 0x15A0;    // bit 0: hold the sound CPU in reset
inline constexpr u16 ACK_32V = 0x15C0;        // lowers the 32V line
inline constexpr u16 ACK_VBLANK = 0x15E0;     // lowers the vertical-blank line
inline constexpr u16 IRQ_ENABLE = 0x1600;     // bit 3 VBLANK, bit 2 32V; from the slice's end
inline constexpr u16 SOUND_COMMAND = 0x1680;  // command latch (byte)
inline constexpr u16 HSCROLL = 0x1700;        // x scroll, first tile bank in bits 0-3
inline constexpr u16 VSCROLL = 0x1780;        // y scroll, second tile bank in bits 0-3
inline constexpr u16 SWITCHES = 0x1800;       // switch word (read); watchdog (write)
inline constexpr u16 WATCHDOG = 0x1800;
inline constexpr u16 SOUND_REPLY = 0x1C00;    // reply latch (read)
inline constexpr u16 MO_LINK0 = 0x3806;       // link word of motion-object entry 0 (page 0)
}  // namespace io

namespace op {

using t11rt::PC;
using t11rt::SP;
using t11rt::T;

// ---------------------------------------------------------------------------------------------
// Cycle costs at 10 MHz. An instruction costs its source time plus its destination time; a
// single-operand instruction has the source time of a register. #n is (PC)+, @#a is @(PC)+,
// a relative operand is X(PC).

enum class Mode : u8 { REG, DEF, INC, INC_DEF, DEC, DEC_DEF, IDX, IDX_DEF };

//                                       Rn (Rn) (Rn)+ @(Rn)+ -(Rn) @-(Rn) X(Rn) @X(Rn)
inline constexpr u8 SOURCE_TIME[8]       = {9, 15, 15, 21, 18, 24, 24, 30};
inline constexpr u8 DEST_TIME_WRITTEN[8] = {3, 12, 12, 18, 15, 21, 21, 27};
inline constexpr u8 DEST_TIME_READ[8]    = {3, 9, 9, 15, 12, 18, 18, 24};

inline constexpr int BRANCH_CYCLES = 12;    // every branch, taken or not
inline constexpr int SOB_CYCLES = 18;
inline constexpr int JMP_ABS_CYCLES = 18;   // JMP @#a
inline constexpr int JSR_CYCLES = 30;       // JSR PC,@#a; JSR R1,@#a; JSR PC,@(SP)+
inline constexpr int RTS_CYCLES = 21;
inline constexpr int RTI_CYCLES = 24;       // charged by the runner as a handler's row cycles
inline constexpr int MTPS_REG_CYCLES = 24;  // MTPS Rn
inline constexpr int IRQ_ENTRY_CYCLES = 114;

// One operand: addressing mode, register (7 for #n, @#a and relative) and the index, the
// immediate value or the absolute or relative address.
struct Operand {
    Mode mode;
    u8 r;
    u16 x;
};

constexpr Operand reg(int n) { return {Mode::REG, static_cast<u8>(n), 0}; }
constexpr Operand imm(u16 v) { return {Mode::INC, PC, v}; }
constexpr Operand at(u16 a) { return {Mode::INC_DEF, PC, a}; }
constexpr Operand rel(u16 a) { return {Mode::IDX, PC, a}; }
// PC as a register source (MOV PC,-(SP)): its value is the address after the instruction word.
constexpr Operand pc_reg(u16 value) { return {Mode::REG, PC, value}; }
constexpr Operand ind(int n) { return {Mode::DEF, static_cast<u8>(n), 0}; }
constexpr Operand post(int n) { return {Mode::INC, static_cast<u8>(n), 0}; }
constexpr Operand post_ind(int n) { return {Mode::INC_DEF, static_cast<u8>(n), 0}; }
constexpr Operand pre(int n) { return {Mode::DEC, static_cast<u8>(n), 0}; }
constexpr Operand pre_ind(int n) { return {Mode::DEC_DEF, static_cast<u8>(n), 0}; }
constexpr Operand idx(int n, u16 x) { return {Mode::IDX, static_cast<u8>(n), x}; }
constexpr Operand idx_ind(int n, u16 x) { return {Mode::IDX_DEF, static_cast<u8>(n), x}; }

// Cost of a double-operand instruction; `written` when it writes its destination.
constexpr int double_cost(Operand s, Operand d, bool written) {
    return SOURCE_TIME[static_cast<int>(s.mode)] +
           (written ? DEST_TIME_WRITTEN : DEST_TIME_READ)[static_cast<int>(d.mode)];
}
// Cost of a single-operand instruction.
constexpr int single_cost(Operand d, bool written) { return double_cost(reg(0), d, written); }

// Bytes an operand adds to its instruction: the index word of X(Rn) and @X(Rn), and the word
// after the instruction of #n, @#a and a relative operand.
constexpr int extra_bytes(Operand o) {
    return o.mode == Mode::IDX || o.mode == Mode::IDX_DEF || (o.r == PC && o.mode != Mode::REG)
               ? 2
               : 0;
}

// Where an operand resolved to: register r, a memory address, or an immediate value.
struct Loc {
    enum Kind : u8 { IN_REGISTER, IN_MEMORY, VALUE } kind;
    u8 r;
    u16 a;  // address, or the immediate value
};

// Resolves an operand, performing its register side effects (byte autoincrement and
// autodecrement step by 1 except on SP and PC) and its pointer reads.
inline Loc locate(Operand o, bool byte) {
    if (o.r == PC) {
        const bool value = o.mode == Mode::INC || o.mode == Mode::REG;
        return {value ? Loc::VALUE : Loc::IN_MEMORY, PC, o.x};
    }
    u16& rn = T.r[o.r];
    const u16 step = byte && o.r < SP ? 1 : 2;
    switch (o.mode) {
    case Mode::REG: return {Loc::IN_REGISTER, o.r, 0};
    case Mode::DEF: return {Loc::IN_MEMORY, 0, rn};
    case Mode::INC: {
        const u16 a = rn;
        rn = static_cast<u16>(rn + step);
        return {Loc::IN_MEMORY, 0, a};
    }
    case Mode::INC_DEF: {
        const u16 p = rn;
        rn = static_cast<u16>(rn + 2);
        return {Loc::IN_MEMORY, 0, t11rt::rw(p)};
    }
    case Mode::DEC:
        rn = static_cast<u16>(rn - step);
        return {Loc::IN_MEMORY, 0, rn};
    case Mode::DEC_DEF:
        rn = static_cast<u16>(rn - 2);
        return {Loc::IN_MEMORY, 0, t11rt::rw(rn)};
    case Mode::IDX: return {Loc::IN_MEMORY, 0, static_cast<u16>(rn + o.x)};
    case Mode::IDX_DEF: return {Loc::IN_MEMORY, 0, t11rt::rw(static_cast<u16>(rn + o.x))};
    }
    return {Loc::IN_REGISTER, 0, 0};
}

inline u16 read16(Loc l) {
    if (l.kind == Loc::IN_REGISTER) return T.r[l.r];
    if (l.kind == Loc::IN_MEMORY) return t11rt::rw(l.a);
    return l.a;
}
inline u8 read8(Loc l) {
    if (l.kind == Loc::IN_REGISTER) return static_cast<u8>(T.r[l.r]);
    if (l.kind == Loc::IN_MEMORY) return t11rt::rb(l.a);
    return static_cast<u8>(l.a);
}
// A write into an immediate operand lands in the program image, which ignores it.
inline void write16(Loc l, u16 v) {
    if (l.kind == Loc::IN_REGISTER) T.r[l.r] = v;
    else if (l.kind == Loc::IN_MEMORY) t11rt::ww(l.a, v);
}
// A byte write into a register changes only its low byte.
inline void write8(Loc l, u8 v) {
    if (l.kind == Loc::IN_REGISTER) T.r[l.r] = static_cast<u16>((T.r[l.r] & 0xFF00) | v);
    else if (l.kind == Loc::IN_MEMORY) t11rt::wb(l.a, v);
}

// ---------------------------------------------------------------------------------------------
// Condition codes not covered by logic::fl.

inline bool carry() { return T.psw & t11rt::PSW_C; }
inline bool negative() { return T.psw & t11rt::PSW_N; }
inline bool zero() { return T.psw & t11rt::PSW_Z; }
inline bool overflow() { return T.psw & t11rt::PSW_V; }

inline void cc16(u16 r, bool v, bool c) { fl::set_nzvc(r & 0x8000, r == 0, v, c); }
inline void cc8(u8 r, bool v, bool c) { fl::set_nzvc(r & 0x80, r == 0, v, c); }
// N and Z from the byte, V = 0, C unchanged.
inline void mov8(u8 v) {
    T.psw = static_cast<u8>((T.psw & 0xF1) | (v & 0x80 ? t11rt::PSW_N : 0) |
                            (v == 0 ? t11rt::PSW_Z : 0));
}

// The shift and rotate results with V = N xor C.
inline u16 shift16(u16 r, bool c) {
    cc16(r, ((r & 0x8000) != 0) != c, c);
    return r;
}
inline u8 shift8(u8 r, bool c) {
    cc8(r, ((r & 0x80) != 0) != c, c);
    return r;
}

namespace {

// The end of an instruction with two operands or one: the layout check of its next address
// (test builds), then its charge and sync point.
inline void step2(Operand s, Operand d, bool written, u16 next) {
    KYX_LAYOUT(next, 2 + extra_bytes(s) + extra_bytes(d));
    tick(next, double_cost(s, d, written));
}
inline void step1(Operand d, bool written, u16 next) {
    KYX_LAYOUT(next, 2 + extra_bytes(d));
    tick(next, single_cost(d, written));
}

// ---------------------------------------------------------------------------------------------
// Double-operand instructions.

inline void mov(Operand s, Operand d, u16 next) {
    const u16 v = read16(locate(s, false));
    write16(locate(d, false), v);
    fl::mov(v);
    step2(s, d, true, next);
}

// MOVB into a register sign-extends into the high byte.
inline void movb(Operand s, Operand d, u16 next) {
    const u8 v = read8(locate(s, true));
    const Loc l = locate(d, true);
    if (l.kind == Loc::IN_REGISTER)
        T.r[l.r] = static_cast<u16>(static_cast<s16>(static_cast<s8>(v)));
    else
        write8(l, v);
    mov8(v);
    step2(s, d, true, next);
}

inline void add(Operand s, Operand d, u16 next) {
    const u16 v = read16(locate(s, false));
    const Loc l = locate(d, false);
    write16(l, fl::add(read16(l), v));
    step2(s, d, true, next);
}

// SUB src,dst: dst - src.
inline void sub(Operand s, Operand d, u16 next) {
    const u16 v = read16(locate(s, false));
    const Loc l = locate(d, false);
    write16(l, fl::sub(read16(l), v));
    step2(s, d, true, next);
}

// CMP src,dst: flags of src - dst.
inline void cmp(Operand s, Operand d, u16 next) {
    const u16 v = read16(locate(s, false));
    fl::cmp(v, read16(locate(d, false)));
    step2(s, d, false, next);
}

inline void cmpb(Operand s, Operand d, u16 next) {
    const u8 v = read8(locate(s, true));
    fl::cmpb(v, read8(locate(d, true)));
    step2(s, d, false, next);
}

inline void bit(Operand s, Operand d, u16 next) {
    const u16 v = read16(locate(s, false));
    fl::mov(static_cast<u16>(v & read16(locate(d, false))));
    step2(s, d, false, next);
}

inline void bitb(Operand s, Operand d, u16 next) {
    const u8 v = read8(locate(s, true));
    mov8(static_cast<u8>(v & read8(locate(d, true))));
    step2(s, d, false, next);
}

inline void bic(Operand s, Operand d, u16 next) {
    const u16 v = read16(locate(s, false));
    const Loc l = locate(d, false);
    const u16 r = static_cast<u16>(read16(l) & ~v);
    write16(l, r);
    fl::mov(r);
    step2(s, d, true, next);
}

inline void bicb(Operand s, Operand d, u16 next) {
    const u8 v = read8(locate(s, true));
    const Loc l = locate(d, true);
    const u8 r = static_cast<u8>(read8(l) & ~v);
    write8(l, r);
    mov8(r);
    step2(s, d, true, next);
}

inline void bis(Operand s, Operand d, u16 next) {
    const u16 v = read16(locate(s, false));
    const Loc l = locate(d, false);
    const u16 r = static_cast<u16>(read16(l) | v);
    write16(l, r);
    fl::mov(r);
    step2(s, d, true, next);
}

inline void bisb(Operand s, Operand d, u16 next) {
    const u8 v = read8(locate(s, true));
    const Loc l = locate(d, true);
    const u8 r = static_cast<u8>(read8(l) | v);
    write8(l, r);
    mov8(r);
    step2(s, d, true, next);
}

// XOR Rn,dst.
inline void xor_(int n, Operand d, u16 next) {
    const u16 v = T.r[n];
    const Loc l = locate(d, false);
    const u16 r = static_cast<u16>(read16(l) ^ v);
    write16(l, r);
    fl::mov(r);
    step2(reg(n), d, true, next);
}

// ---------------------------------------------------------------------------------------------
// Single-operand instructions. CLR, CLRB and SXT write without reading.

inline void clr(Operand d, u16 next) {
    write16(locate(d, false), 0);
    fl::set_nzvc(false, true, false, false);
    step1(d, true, next);
}

inline void clrb(Operand d, u16 next) {
    write8(locate(d, true), 0);
    fl::set_nzvc(false, true, false, false);
    step1(d, true, next);
}

inline void com(Operand d, u16 next) {
    const Loc l = locate(d, false);
    const u16 r = static_cast<u16>(~read16(l));
    write16(l, r);
    cc16(r, false, true);
    step1(d, true, next);
}

inline void comb(Operand d, u16 next) {
    const Loc l = locate(d, true);
    const u8 r = static_cast<u8>(~read8(l));
    write8(l, r);
    cc8(r, false, true);
    step1(d, true, next);
}

inline void inc(Operand d, u16 next) {
    const Loc l = locate(d, false);
    const u16 r = static_cast<u16>(read16(l) + 1);
    write16(l, r);
    cc16(r, r == 0x8000, carry());
    step1(d, true, next);
}

inline void incb(Operand d, u16 next) {
    const Loc l = locate(d, true);
    const u8 r = static_cast<u8>(read8(l) + 1);
    write8(l, r);
    cc8(r, r == 0x80, carry());
    step1(d, true, next);
}

inline void dec(Operand d, u16 next) {
    const Loc l = locate(d, false);
    const u16 r = static_cast<u16>(read16(l) - 1);
    write16(l, r);
    cc16(r, r == 0x7FFF, carry());
    step1(d, true, next);
}

inline void decb(Operand d, u16 next) {
    const Loc l = locate(d, true);
    const u8 r = static_cast<u8>(read8(l) - 1);
    write8(l, r);
    cc8(r, r == 0x7F, carry());
    step1(d, true, next);
}

inline void neg(Operand d, u16 next) {
    const Loc l = locate(d, false);
    const u16 r = static_cast<u16>(-read16(l));
    write16(l, r);
    cc16(r, r == 0x8000, r != 0);
    step1(d, true, next);
}

inline void negb(Operand d, u16 next) {
    const Loc l = locate(d, true);
    const u8 r = static_cast<u8>(-read8(l));
    write8(l, r);
    cc8(r, r == 0x80, r != 0);
    step1(d, true, next);
}

inline void adc(Operand d, u16 next) {
    const Loc l = locate(d, false);
    const u16 v = read16(l);
    const bool c = carry();
    const u16 r = static_cast<u16>(v + c);
    write16(l, r);
    cc16(r, c && v == 0x7FFF, c && v == 0xFFFF);
    step1(d, true, next);
}

inline void adcb(Operand d, u16 next) {
    const Loc l = locate(d, true);
    const u8 v = read8(l);
    const bool c = carry();
    const u8 r = static_cast<u8>(v + c);
    write8(l, r);
    cc8(r, c && v == 0x7F, c && v == 0xFF);
    step1(d, true, next);
}

// SBC: C is the borrow.
inline void sbc(Operand d, u16 next) {
    const Loc l = locate(d, false);
    const u16 v = read16(l);
    const bool c = carry();
    const u16 r = static_cast<u16>(v - c);
    write16(l, r);
    cc16(r, c && v == 0x8000, c && v == 0);
    step1(d, true, next);
}

inline void sbcb(Operand d, u16 next) {
    const Loc l = locate(d, true);
    const u8 v = read8(l);
    const bool c = carry();
    const u8 r = static_cast<u8>(v - c);
    write8(l, r);
    cc8(r, c && v == 0x80, c && v == 0);
    step1(d, true, next);
}

inline void tst(Operand d, u16 next) {
    cc16(read16(locate(d, false)), false, false);
    step1(d, false, next);
}

inline void tstb(Operand d, u16 next) {
    cc8(read8(locate(d, true)), false, false);
    step1(d, false, next);
}

inline void ror(Operand d, u16 next) {
    const Loc l = locate(d, false);
    write16(l, fl::ror(read16(l)));
    step1(d, true, next);
}

inline void rorb(Operand d, u16 next) {
    const Loc l = locate(d, true);
    const u8 v = read8(l);
    write8(l, shift8(static_cast<u8>((carry() ? 0x80 : 0) | v >> 1), v & 1));
    step1(d, true, next);
}

inline void rol(Operand d, u16 next) {
    const Loc l = locate(d, false);
    const u16 v = read16(l);
    write16(l, shift16(static_cast<u16>(v << 1 | carry()), v & 0x8000));
    step1(d, true, next);
}

inline void rolb(Operand d, u16 next) {
    const Loc l = locate(d, true);
    const u8 v = read8(l);
    write8(l, shift8(static_cast<u8>(v << 1 | carry()), v & 0x80));
    step1(d, true, next);
}

inline void asr(Operand d, u16 next) {
    const Loc l = locate(d, false);
    const u16 v = read16(l);
    write16(l, shift16(static_cast<u16>((v & 0x8000) | v >> 1), v & 1));
    step1(d, true, next);
}

inline void asrb(Operand d, u16 next) {
    const Loc l = locate(d, true);
    const u8 v = read8(l);
    write8(l, shift8(static_cast<u8>((v & 0x80) | v >> 1), v & 1));
    step1(d, true, next);
}

inline void asl(Operand d, u16 next) {
    const Loc l = locate(d, false);
    const u16 v = read16(l);
    write16(l, shift16(static_cast<u16>(v << 1), v & 0x8000));
    step1(d, true, next);
}

inline void aslb(Operand d, u16 next) {
    const Loc l = locate(d, true);
    const u8 v = read8(l);
    write8(l, shift8(static_cast<u8>(v << 1), v & 0x80));
    step1(d, true, next);
}

// SWAB: N and Z from the new low byte, V and C clear.
inline void swab(Operand d, u16 next) {
    const Loc l = locate(d, false);
    const u16 v = read16(l);
    const u16 r = static_cast<u16>(v << 8 | v >> 8);
    write16(l, r);
    cc8(static_cast<u8>(r), false, false);
    step1(d, true, next);
}

// SXT: 0xFFFF while N is set, else 0; Z = not N, N and C unchanged, V clear.
inline void sxt(Operand d, u16 next) {
    const bool n = negative();
    write16(locate(d, false), n ? 0xFFFF : 0);
    fl::set_nzvc(n, !n, false, carry());
    step1(d, true, next);
}

// ---------------------------------------------------------------------------------------------
// Control flow.

// A branch: 12 cycles either way, sync at where the program goes on; true when taken.
inline bool branch(bool taken, u16 target, u16 next) {
    KYX_LAYOUT(next, 2);
    KYX_REACH(target, next);
    tick(taken ? target : next, BRANCH_CYCLES);
    return taken;
}
inline void br(u16 target) {
    KYX_BR_REACH(target);
    tick(target, BRANCH_CYCLES);
}
inline bool bne(u16 target, u16 next) { return branch(!zero(), target, next); }
inline bool beq(u16 target, u16 next) { return branch(zero(), target, next); }
inline bool bpl(u16 target, u16 next) { return branch(!negative(), target, next); }
inline bool bmi(u16 target, u16 next) { return branch(negative(), target, next); }
inline bool bvc(u16 target, u16 next) { return branch(!overflow(), target, next); }
inline bool bvs(u16 target, u16 next) { return branch(overflow(), target, next); }
inline bool bcc(u16 target, u16 next) { return branch(!carry(), target, next); }  // also BHIS
inline bool bcs(u16 target, u16 next) { return branch(carry(), target, next); }   // also BLO
inline bool bge(u16 target, u16 next) { return branch(negative() == overflow(), target, next); }
inline bool blt(u16 target, u16 next) { return branch(negative() != overflow(), target, next); }
inline bool bgt(u16 target, u16 next) {
    return branch(!zero() && negative() == overflow(), target, next);
}
inline bool ble(u16 target, u16 next) {
    return branch(zero() || negative() != overflow(), target, next);
}
inline bool bhi(u16 target, u16 next) { return branch(!carry() && !zero(), target, next); }
inline bool blos(u16 target, u16 next) { return branch(carry() || zero(), target, next); }

// SOB Rn,target: decrement, branch while not zero; no condition codes.
inline bool sob(int n, u16 target, u16 next) {
    T.r[n] = static_cast<u16>(T.r[n] - 1);
    const bool taken = T.r[n] != 0;
    KYX_LAYOUT(next, 2);
    KYX_SOB_REACH(target, next);
    tick(taken ? target : next, SOB_CYCLES);
    return taken;
}

// JMP @#target; the routine goes on natively at one of its own entry points.
inline void jmp(u16 target) { tick(target, JMP_ABS_CYCLES); }

// JMP @#target out of the routine: the runner continues at the routine registered there.
[[noreturn]] inline void jmp_leave(u16 target) {
    jmp(target);
    leave_to(target);
}

// ADD src,PC at an instruction whose next address is `next`: returns the target (flags of the
// ADD), synced there. A target that is not one of the routine's own entry points goes to
// logic::leave_to.
inline u16 add_pc(Operand s, u16 next) {
    KYX_LAYOUT(next, 2 + extra_bytes(s));
    const u16 target = fl::add(next, read16(locate(s, false)));
    tick(target, double_cost(s, reg(PC), true));
    return target;
}

// ADD src,PC whose source word is not read (it would lie past the routine's table): the jump
// lands on `target` with the instruction's cycles and the flags of the ADD that reaches it.
inline u16 add_pc_to(Operand s, u16 next, u16 target) {
    KYX_LAYOUT(next, 2 + extra_bytes(s));
    fl::add(next, static_cast<u16>(target - next));
    tick(target, double_cost(s, reg(PC), true));
    return target;
}

// MTPS Rn: PSW from the register's low byte, keeping the trace bit; the next sync point
// examines the interrupt lines.
inline void mtps(int n, u16 next) {
    T.psw = static_cast<u8>((T.r[n] & 0xEF) | (T.psw & 0x10));
    T.irq_check = 1;
    KYX_LAYOUT(next, 2);
    tick(next, MTPS_REG_CYCLES);
}

// The routine goes on at pc by a native path of its own, with no instruction leading there (a
// departure from the program): the layout check starts again from pc. No code in the shipped
// build.
inline void resume_at([[maybe_unused]] u16 pc) {
#ifdef KYX_STEP_CHECK
    layout::g_at = pc;
#endif
}

using steps::c_restore;
using steps::c_save;
using steps::jsr;
using steps::rts;

// ---------------------------------------------------------------------------------------------
// Short fixed sequences (absolute addressing; RAM addresses go straight to RAM).

inline void clr_b(u16 address, u16 next) { clrb(at(address), next); }               // 27
inline void clr_w(u16 address, u16 next) { clr(at(address), next); }                // 27
inline void set_b(u16 address, u8 byte, u16 next) { movb(imm(byte), at(address), next); }  // 33
inline void set_w(u16 address, u16 word, u16 next) { mov(imm(word), at(address), next); }  // 33
// MOVB Rn,address with a PC-relative destination (30 cycles).
inline void store_b(int n, u16 address, u16 next) { movb(reg(n), rel(address), next); }
inline void copy_b(u16 source, u16 dest, u16 next) { movb(at(source), at(dest), next); }  // 39
inline void copy_w(u16 source, u16 dest, u16 next) { mov(at(source), at(dest), next); }   // 39
inline void push_w(u16 source, u16 next) { mov(at(source), pre(SP), next); }              // 36
inline void push_sp(u16 offset, u16 next) { mov(idx(SP, offset), pre(SP), next); }        // 39
// MOV offset(SP),dest (42), or MOV (SP),dest for offset 0 (33).
inline void copy_sp(u16 offset, u16 dest, u16 next) {
    if (offset)
        mov(idx(SP, offset), at(dest), next);
    else
        mov(ind(SP), at(dest), next);
}
inline void drop(u16 pc) { tst(post(SP), static_cast<u16>(pc + 2)); }               // TST (SP)+
inline void drop2(u16 pc) { cmp(post(SP), post(SP), static_cast<u16>(pc + 2)); }    // CMP (SP)+,(SP)+
// MOVB event code,lock: keeps the current terrain event code as the handled one.
inline void keep_code(u16 pc) {
    movb(at(ram::terrain_codes + 1), at(ram::terrain_codes), static_cast<u16>(pc + 6));
}

// The bank rule: MOV #bank,R0; MOV R0,copy; MOV R0,register (copy first).
inline void select_bank(u16 pc, u16 bank, u16 copy, u16 bank_register) {
    mov(imm(bank), reg(0), static_cast<u16>(pc + 4));
    mov(reg(0), at(copy), static_cast<u16>(pc + 8));
    mov(reg(0), at(bank_register), static_cast<u16>(pc + 12));
}
inline void select_bank_a(u16 pc, u16 bank) { select_bank(pc, bank, ram::bank_a_copy, io::BANK_A); }
inline void select_bank_b(u16 pc, u16 bank) { select_bank(pc, bank, ram::bank_b_copy, io::BANK_B); }

// ---------------------------------------------------------------------------------------------
// Video page selections. Each is a JSR to a short routine that records the page number in
// video_page_copy and then selects it on the board; the three cost the same (JSR, two word
// moves, RTS) and sync once, at the return address. Registers and flags are left alone.

inline constexpr int VIDEO_PAGE_CYCLES =
    JSR_CYCLES + 2 * double_cost(reg(0), at(0), true) + RTS_CYCLES;

inline void select_video_page(u16 page, u16 next) {
    KYX_LAYOUT(next, 4);  // JSR PC,@#a
    t11rt::ww(ram::video_page_copy, page);
    t11rt::B->select_video_page(page);
    tick(next, VIDEO_PAGE_CYCLES);
}
// Page 0: the text layer and the motion objects.
inline void select_video_page0(u16 next) { select_video_page(0, next); }
// The playfield half of the row address in R0: page 2 with bit 0x2000 clear, page 3 with it set.
inline void select_video_page_r0(u16 next) { select_video_page(T.r[0] & 0x2000 ? 3 : 2, next); }
// The page video_page_copy names.
inline void reselect_video_page(u16 next) {
    KYX_LAYOUT(next, 4);
    t11rt::B->select_video_page(t11rt::rw(ram::video_page_copy));
    tick(next, VIDEO_PAGE_CYCLES);
}

}  // namespace
}  // namespace op
}  // namespace logic
