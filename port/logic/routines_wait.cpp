// Waits and the sound-CPU exchange primitives.
#include "logic/steps.h"

namespace logic {
namespace {

using namespace op;

// F:8D50: clears vblank_flag and polls it until a vertical-blank handler bumps it, counting R0
// up once per pass (60 cycles a pass).
void wait_vblank() {
    clrb(at(ram::vblank_flag), 0x8D54);       // 8D50 CLRB @#vblank_flag
    for (;;) {
        tstb(at(ram::vblank_flag), 0x8D58);   // 8D54 TSTB @#vblank_flag
        if (bne(0x8D5E, 0x8D5A)) break;       // 8D58 BNE 8D5E
        inc(reg(0), 0x8D5C);                  // 8D5A INC R0
        br(0x8D54);                           // 8D5C BR 8D54
    }
    rts();                                    // 8D5E RTS PC
}

// F:DC24: stack argument 0 is the wanted fade level. Returns at once with Z set when the level
// is there already; otherwise stores the target and polls it until the fade job has made it
// negative (36 cycles a pass).
void wait_fade() {
    movb(at(ram::fade_level), reg(0), 0xDC28);      // DC24 MOVB @#fade_level,R0
    cmp(reg(0), idx(SP, 2), 0xDC2C);                // DC28 CMP R0,2(SP)
    if (!beq(0xDC3A, 0xDC2E)) {                     // DC2C BEQ DC3A
        movb(idx(SP, 2), at(ram::fade_target), 0xDC34);  // DC2E MOVB 2(SP),@#fade_target
        do {
            movb(at(ram::fade_target), reg(0), 0xDC38);  // DC34 MOVB @#fade_target,R0
        } while (bpl(0xDC34, 0xDC3A));                   // DC38 BPL DC34
    }
    rts();                                          // DC3A RTS PC
}

}  // namespace

// Registration table of this file's routines.
const Routine* routines_wait(int& count) {
    static const Routine table[] = {
        {"F", 0x8D50, "wait_vblank", nullptr, wait_vblank, REGISTER | WAITS, 0},
        {"F", 0xDC24, "wait_fade", nullptr, wait_fade, REGISTER | WAITS, 0},
    };
    count = static_cast<int>(std::size(table));
    return table;
}

}  // namespace logic
