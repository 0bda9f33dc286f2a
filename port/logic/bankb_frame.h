// The wrappers and the compiler frame of the window-B routines: every routine of routines_bankb
// is a body inside with_rts (register form) or c_with_rts (argument form), which performs the
// routine's closing RTS PC; compiled bodies open a SteppedFrame and leave it before that RTS.
#pragma once

#include "logic/steps.h"

namespace logic {
namespace op {
namespace {

// RTS PC: the word at SP (even address), SP += 2, 21 cycles, sync at the return address; the
// routine has done its own return, so the runner pops nothing.
inline void step_rts() { rts(); }

// Register form: the body, then the RTS.
template <void (*F)()>
void with_rts() {
    F();
    step_rts();
}

// Argument form: the body with the arguments, then the RTS; the result is R0 as the body left it.
template <void (*F)(const Args&)>
u16 c_with_rts(const Args& a) {
    F(a);
    const u16 result = T.r[0];
    step_rts();
    return result;
}

// The compiler's register frame: JSR R1 into the helper that saves R1 and R2..Rn (n = 2-5), and
// at the end the RTS PC into its continuation and the restore chain F172-F17A; the chain's own
// RTS PC at F17C is the wrapper's.
class SteppedFrame {
public:
    SteppedFrame(int n, u16 body_pc) : n_(n) { c_save(n - 1, body_pc); }

    void leave() {
        const int saved = n_ - 1;                        // registers besides R1
        const u16 cont = t11rt::pop();                   // RTS PC into the continuation
        tick(cont, RTS_CYCLES);
        if (saved < 4) tick(static_cast<u16>(0xF17A - 2 * saved), BRANCH_CYCLES);
        for (int i = saved + 1; i >= 2; --i) {           // MOV (SP)+,Ri
            T.r[i] = t11rt::pop();
            fl::mov(T.r[i]);
            tick(static_cast<u16>(0xF17E - 2 * i), 18);
        }
        T.r[1] = t11rt::pop();                           // F17A MOV (SP)+,R1
        fl::mov(T.r[1]);
        tick(0xF17C, 18);
    }

private:
    int n_;
};

}  // namespace
}  // namespace op
}  // namespace logic
