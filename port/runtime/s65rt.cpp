/*
 * Runs the 6502 sound program as native routines on a fiber of its own. A call to run switches to
 * the fiber, and the program goes on until a sync point finds its cycles spent and either gets
 * another run through g_run_spent or switches back. Interrupts are taken at the same sync points,
 * their handlers running as nested native calls. Registers, memory pointers and the shadow stack
 * are globals, so one sound CPU can work at a time. The program starts only when set_reset
 * releases the CPU.
 */
#include "runtime/s65rt.h"

#include "board/board.h"
#include "runtime/coro_posix.h"
#include "runtime/sound.h"
#include "runtime/t11rt.h"

#include <cstdio>

namespace s65rt {

Regs S = {};
u8* SR = nullptr;
const u8* SROM = nullptr;
Board* SB = nullptr;
void* g_host = nullptr;
bool (*g_run_spent)(void*) = nullptr;
void* g_run_spent_arg = nullptr;
u16 sshadow[256] = {};
int sshadow_top = 0;

u8 board_read(u16 addr) { return SB->sound_read(addr); }

void board_write(u16 addr, u8 value) { SB->sound_write(addr, value); }

bool sync6_slow(u16 next_pc) {
    S.pc = next_pc;
    for (;;) {
        while (S.cycles >= S.target)
            if (!g_run_spent || !g_run_spent(g_run_spent_arg)) coro::switch_to(g_host);
        if (S.nmi_pending) {
            // Cleared before the handler starts, or the sync inside take_int would take the same
            // NMI again.
            S.nmi_pending = 0;
            take_int(0xFFFA);
        } else if (S.irq && !(S.p & P_I)) {
            take_int(0xFFFE);
        } else {
            // Reached only when the run has cycles left and no interrupt is due; false means a
            // handler returned somewhere else.
            return S.pc == next_pc;
        }
    }
}

void take_int(u16 vector) {
    const u8 sp0 = S.sp;
    const u16 ret = S.pc;
    push(static_cast<u8>(ret >> 8));
    push(static_cast<u8>(ret));
    push(static_cast<u8>((S.p & ~P_B) | P_ONE));
    S.p |= P_I;
    S.pc = static_cast<u16>(SROM[vector] | SROM[vector + 1] << 8);
    S.cycles += 7;
    // Before the handler's first instruction the run may yield or an NMI may nest, whose return
    // address is then the handler's start.
    sync6_slow(S.pc);
    sshadow_push(ret);
    sdispatch();
    while (S.pc != ret && S.sp < sp0) sdispatch();
    sshadow_pop();
}

void sdispatch() {
    if (sound::run_entry(S.pc)) return;
    char reason[96];
    std::snprintf(reason, sizeof reason,
                  "the sound program reached %04X, which is not the start of a rewritten routine", S.pc);
    t11rt::stop_machine(t11rt::StoppedProgram::sound, reason);
}

bool sin_shadow(u16 pc) {
    // The ring keeps 256 entries: with sshadow_top at 258 the search starts at index 1, then 0,
    // then 255, newest first.
    const int n = sshadow_top < 256 ? sshadow_top : 256;
    for (int i = 0; i < n; ++i)
        if (sshadow[(sshadow_top - 1 - i) & 0xFF] == pc) return true;
    return false;
}

void sound_root(void*) {
    if (sync_due()) sync6_slow(S.pc);
    for (;;) {
        sshadow_top = 0;
        sdispatch();
    }
}

}  // namespace s65rt

namespace {

using s65rt::S;

class NativeSound final : public SoundCpu {
public:
    explicit NativeSound(Board& b) : board(&b) {}
    ~NativeSound() override { coro::destroy(fiber); }

    void reset() override {
        S = {};
        S.sp = 0xFD;
        S.p = 0x24;
        point();
        in_reset = true;
    }

    int run(int n) override {
        if (in_reset || !fiber || !point()) {
            // A CPU that cannot run reports n cycles as if it had run them, while progress gives
            // 0.
            S.cycles = 0;
            return n;
        }
        S.target = n;
        S.cycles = 0;
        s65rt::g_host = coro::current();
        coro::switch_to(fiber);
        return S.cycles;
    }

    int progress() const override { return S.cycles; }

    void set_nmi(bool level) override {
        if (level && !S.nmi) S.nmi_pending = 1;
        S.nmi = level;
    }

    void nmi_state(bool& level, bool& pending) const override {
        level = S.nmi;
        pending = S.nmi_pending;
    }

    void restore_nmi(bool level, bool pending) override {
        S.nmi = level;
        S.nmi_pending = pending;
    }

    void set_irq(bool level) override { S.irq = level; }

    void set_reset(bool held) override {
        in_reset = held;
        if (held) return;
        // A short program image keeps the CPU in reset: its reads are unchecked.
        if (!point()) {
            in_reset = true;
            return;
        }
        S.p = 0x24;
        S.nmi_pending = 0;
        S.a = S.x = S.y = 0;
        S.sp = 0xFD;
        S.pc = static_cast<u16>(s65rt::SROM[0xFFFC] | s65rt::SROM[0xFFFD] << 8);
        // Each release discards the old fiber with its unfinished native calls; the sound RAM and
        // the interrupt line levels stay as they are.
        coro::destroy(fiber);
        fiber = coro::create(s65rt::sound_root, nullptr, 0x100000);
        if (!fiber) std::fprintf(stderr, "runtime: no memory for the sound-CPU fiber\n");
    }

    u16 pc() const override { return S.pc; }

private:
    // Points the runtime at the board; false when the program image is too short to run.
    bool point() {
        s65rt::SB = board;
        s65rt::SR = board->sound_ram;
        s65rt::SROM = board->rom->sound_rom.data();
        return board->rom->sound_rom.size() >= s65rt::IMAGE_SIZE;
    }

    Board* board;
    void* fiber = nullptr;
    bool in_reset = true;
};

}  // namespace

// The object keeps a pointer to board, so board must outlive it.
std::unique_ptr<SoundCpu> make_sound_cpu(Board& board) {
    return std::make_unique<NativeSound>(board);
}
