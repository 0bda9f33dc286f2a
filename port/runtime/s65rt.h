// Sound-CPU runtime: the 6502 register file, memory access, the sync point with NMI and IRQ,
// the interrupt entry, the sound program's fiber, and the SoundCpu the machine drives.
#pragma once

#include "board/types.h"

#include <cstddef>
#include <memory>

class Board;

namespace s65rt {

// Processor status:
//
//   7   6   5   4   3   2   1   0
// +---+---+---+---+---+---+---+---+
// | N | V | 1 | B | D | I | Z | C |
// +---+---+---+---+---+---+---+---+
//   bit 5 reads 1 when pushed; B is set only in the PHP copy.
inline constexpr u8 P_C = 0x01;
inline constexpr u8 P_Z = 0x02;
inline constexpr u8 P_I = 0x04;
inline constexpr u8 P_D = 0x08;
inline constexpr u8 P_B = 0x10;
inline constexpr u8 P_ONE = 0x20;
inline constexpr u8 P_V = 0x40;
inline constexpr u8 P_N = 0x80;

// The sound CPU's register file.
struct Regs {
    u8 a, x, y;
    u8 sp;         // stack at 0x0100 + sp
    u8 p;          // status, see above
    u16 pc;        // brought up to date at sync points, calls, returns, jumps and unwinds
    s32 cycles;    // cycles run in the current run
    s32 target;    // the run yields at the first sync point with cycles >= target
    u8 irq;        // IRQ line level
    u8 nmi;        // NMI line level
    u8 nmi_pending;  // an NMI edge not yet taken
};

// Program image length the reads assume (every 6502 address); the CPU runs only on one as long.
inline constexpr size_t IMAGE_SIZE = 0x10000;

extern Regs S;
extern u8* SR;           // the board's 4 KB sound RAM
extern const u8* SROM;   // the sound program image; offset = 6502 address
extern Board* SB;        // the board, for I/O and EEPROM
extern void* g_host;     // the context that called run
// Asked by the sync point when a run's cycles are spent, before it yields to g_host: the
// machine's frame loop, which may start the next run itself (true, with S.target and S.cycles
// set for it) so that the program goes on without a switch.
extern bool (*g_run_spent)(void*);
extern void* g_run_spent_arg;
extern u16 sshadow[256];  // return addresses native frames wait for
extern int sshadow_top;   // entries pushed; the next push goes to sshadow_top & 0xFF

// Board accesses (out of line).
u8 board_read(u16 addr);
void board_write(u16 addr, u8 value);

// Byte read: RAM and its mirror at 0x2000, the program image from 0x4000, the board otherwise.
inline u8 srd(u16 addr) {
    if ((addr & 0xDFFF) < 0x1000) return SR[addr & 0xFFF];
    if (addr >= 0x4000) return SROM[addr];
    return board_read(addr);
}

// Byte write: RAM, the board below 0x4000; the program image is not written.
inline void swr(u16 addr, u8 value) {
    if ((addr & 0xDFFF) < 0x1000) {
        SR[addr & 0xFFF] = value;
        return;
    }
    if (addr < 0x4000) board_write(addr, value);
}

// Write to an address the routine knows to be I/O.
inline void sio_wr(u16 addr, u8 value) { board_write(addr, value); }

// Stack push and pull at 0x0100 + sp.
inline void push(u8 v) { SR[0x100 + S.sp--] = v; }
inline u8 pull() { return SR[0x100 + ++S.sp]; }

// The sync point: S.pc = next_pc, yields while the run's cycles are spent, takes NMI and IRQ;
// true when S.pc still equals next_pc afterwards.
bool sync6_slow(u16 next_pc);

// True when the sync point has something to do.
inline bool sync_due() {
    return S.cycles >= S.target || S.nmi_pending || (S.irq && !(S.p & P_I));
}

// Takes an interrupt through the vector at `vector` of the program image and runs its handler.
void take_int(u16 vector);

// Runs the routine registered at S.pc; stops the machine (t11rt::stop_machine) when there is none.
void sdispatch();

// True when pc is one of the newest min(sshadow_top, 256) entries of the shadow stack.
bool sin_shadow(u16 pc);

// Entry function of the sound fiber: runs the program from S.pc for ever.
void sound_root(void*);

// Shadow stack push and pop.
inline void sshadow_push(u16 pc) { sshadow[sshadow_top++ & 0xFF] = pc; }
inline void sshadow_pop() { --sshadow_top; }

// ADC with the NMOS decimal mode; no cycles, no sync check.
inline void op_adc(u8 m) {
    const unsigned a = S.a, c = S.p & P_C;
    u8 p = static_cast<u8>(S.p & ~(P_N | P_V | P_Z | P_C));
    if (!(S.p & P_D)) {
        const unsigned s = a + m + c;
        S.a = static_cast<u8>(s);
        if (s > 0xFF) p |= P_C;
        if (S.a == 0) p |= P_Z;
        if (S.a & 0x80) p |= P_N;
        if ((a ^ s) & ~(a ^ m) & 0x80) p |= P_V;
    } else {
        unsigned lo = (a & 0x0F) + (m & 0x0F) + c;
        unsigned hi = (a & 0xF0) + (m & 0xF0);
        if (((a + m + c) & 0xFF) == 0) p |= P_Z;
        if (lo > 9) {
            lo += 6;
            hi += 0x10;
        }
        if (hi & 0x80) p |= P_N;
        if ((a ^ hi) & ~(a ^ m) & 0x80) p |= P_V;
        if (hi > 0x90) {
            hi += 0x60;
            p |= P_C;
        }
        S.a = static_cast<u8>((hi & 0xF0) | (lo & 0x0F));
    }
    S.p = p;
}

// SBC (C clear = borrow) with the NMOS decimal mode; flags from the binary difference.
inline void op_sbc(u8 m) {
    const int a = S.a, b = 1 - (S.p & P_C);
    const int s = a - m - b;
    u8 p = static_cast<u8>(S.p & ~(P_N | P_V | P_Z | P_C));
    if (s >= 0) p |= P_C;
    if ((s & 0xFF) == 0) p |= P_Z;
    if (s & 0x80) p |= P_N;
    if ((a ^ m) & (a ^ s) & 0x80) p |= P_V;
    if (!(S.p & P_D)) {
        S.a = static_cast<u8>(s);
    } else {
        int lo = (a & 0x0F) - (m & 0x0F) - b;
        int hi = (a & 0xF0) - (m & 0xF0);
        if (lo & 0x10) {
            lo -= 6;
            hi -= 1;
        }
        if (hi & 0x100) hi -= 0x60;
        S.a = static_cast<u8>((hi & 0xF0) | (lo & 0x0F));
    }
    S.p = p;
}

}  // namespace s65rt

// The sound CPU as the machine sees it.
class SoundCpu {
public:
    virtual ~SoundCpu() = default;
    virtual void reset() = 0;                                      // registers cleared, held in reset
    virtual int run(int cycles) = 0;                               // at least `cycles`; returns cycles run
    virtual int progress() const = 0;                              // cycles of the current or last run
    virtual void set_nmi(bool level) = 0;                          // a rising edge makes an NMI pending
    virtual void nmi_state(bool& level, bool& pending) const = 0;  // the NMI line and its pending edge
    virtual void restore_nmi(bool level, bool pending) = 0;        // both, without edge detection
    virtual void set_irq(bool level) = 0;                          // IRQ line (level-sensitive)
    virtual void set_reset(bool held) = 0;                         // held in reset, or released and restarted
    virtual u16 pc() const = 0;                                    // the program counter
};

// The native sound CPU of a board.
std::unique_ptr<SoundCpu> make_sound_cpu(Board& board);
