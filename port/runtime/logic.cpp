#include "runtime/logic.h"

namespace logic {

bool g_fix_subpixel_carry = false;
bool g_fix_hazard_bonus = false;
bool g_cheat_no_water = false;
bool g_cheat_no_bushes = false;

using t11rt::T;
using t11rt::PC;
using t11rt::SP;

void unwind() { throw Unwound{}; }

void leave_to(u16 pc) {
    T.r[PC] = pc;
    throw Unwound{};
}

namespace steps {
namespace {

// Entries of the program's register-save helpers, by the number of registers saved besides R1.
constexpr u16 SAVE_HELPERS[5] = {0, 0xF138, 0xF144, 0xF152, 0xF162};

}  // namespace

void jsr(u16 ret, u16 target) {
    KYX_LAYOUT(ret, 4);  // JSR PC,@#target
    t11rt::push(ret);
    T.r[PC] = target;
    tick(target, 30);
    t11rt::shadow_push(ret);
    t11rt::dispatch();
    t11rt::shadow_pop();
    if (T.r[PC] != ret) unwind();
}

void rts() {
    const u16 pc = t11rt::pop();
    tick(pc, 21);
    returned(pc);
}

// The helper for n at h:
//   h + 2i      MOV R(i+2),-(SP)    i = 0..n-1
//   h + 2n      MOV R1,-(SP)
//   h + 2n + 2  MOV 2n+2(SP),R1
//   h + 2n + 6  JSR PC,@(SP)+
//   h + 2n + 8  continuation: BR into the restore chain (the chain itself for n = 4)
void c_save(int n, u16 body_pc) {
    KYX_LAYOUT(body_pc, 4);  // JSR R1,@#helper
    const u16 h = SAVE_HELPERS[n];
    const u16 caller_r1 = T.r[1];
    t11rt::push(caller_r1);
    T.r[1] = body_pc;
    tick(h, 30);
    for (int i = 2; i <= n + 1; ++i) {
        t11rt::push(T.r[i]);
        fl::mov(T.r[i]);
        tick(static_cast<u16>(h + 2 * (i - 1)), 24);
    }
    t11rt::push(T.r[1]);
    fl::mov(T.r[1]);
    tick(static_cast<u16>(h + 2 * n + 2), 24);
    T.r[1] = caller_r1;
    fl::mov(T.r[1]);
    tick(static_cast<u16>(h + 2 * n + 6), 27);
    t11rt::ww(T.r[SP], static_cast<u16>(h + 2 * n + 8));
    tick(body_pc, 30);
}

// The shared restore chain:
//   F172 MOV (SP)+,R5   F174 MOV (SP)+,R4   F176 MOV (SP)+,R3   F178 MOV (SP)+,R2
//   F17A MOV (SP)+,R1   F17C RTS PC
void c_restore(int n) {
    const u16 cont = t11rt::pop();
    tick(cont, 21);
    if (n < 4) tick(static_cast<u16>(0xF17A - 2 * n), 12);
    for (int i = n + 1; i >= 2; --i) {
        T.r[i] = t11rt::pop();
        fl::mov(T.r[i]);
        tick(static_cast<u16>(0xF17E - 2 * i), 18);
    }
    T.r[1] = t11rt::pop();
    fl::mov(T.r[1]);
    tick(0xF17C, 18);
    rts();
}

namespace {

// One 26-byte vector-filling loop at b:
//   b      MOV #count,R1
//   b + 4  MOV #handler,@list(R1)
//   b + 10 MOV list(R1),R0
//   b + 14 MOV #psw,2(R0)
//   b + 20 SUB #2,R1
//   b + 24 BPL b + 4
void vector_loop(u16 b, u16 count, u16 list, u16 handler, u16 psw) {
    T.r[1] = count;
    fl::mov(T.r[1]);
    tick(static_cast<u16>(b + 4), 18);
    for (;;) {
        const u16 v = t11rt::rw(list + T.r[1]);
        t11rt::ww(v, handler);
        fl::mov(handler);
        tick(static_cast<u16>(b + 10), 42);
        T.r[0] = t11rt::rw(list + T.r[1]);
        fl::mov(T.r[0]);
        tick(static_cast<u16>(b + 14), 27);
        t11rt::ww(T.r[0] + 2u, psw);
        fl::mov(psw);
        tick(static_cast<u16>(b + 20), 36);
        T.r[1] = fl::sub(T.r[1], 2);
        tick(static_cast<u16>(b + 24), 18);
        const bool again = !(T.r[1] & 0x8000);
        tick(static_cast<u16>(again ? b + 4 : b + 26), 12);
        if (!again) return;
    }
}

}  // namespace

void vector_loops(u16 loop_pc, u16 handler_a, u16 handler_b) {
    KYX_LAYOUT(loop_pc, 0);
    vector_loop(loop_pc, 14, 0xFC4E, handler_a, 0x00E0);
    vector_loop(static_cast<u16>(loop_pc + 26), 6, 0xFC5E, handler_b, 0x00C0);
}

}  // namespace steps
}  // namespace logic
