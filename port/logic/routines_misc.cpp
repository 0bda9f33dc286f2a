// Miscellaneous shared routines from every region of the program.
#include "logic/steps.h"

namespace logic {
namespace {

using namespace op;

// F:B1C8: points motion-object entry 0 at the head of the list not being rebuilt (list 1 while
// sprite_half is 0, list 0 while it is 1); an empty list gives link word 0. Video page 0 must
// be selected. Leaves R0 = the link word, R1 changed.
void sprite_link() {
    mov(imm(ram::sprite_heads), reg(0), 0xB1CC);       // B1C8 MOV #0988,R0
    movb(at(ram::sprite_half), reg(1), 0xB1D0);        // B1CC MOVB @#sprite_half,R1
    sub(reg(1), reg(0), 0xB1D2);                       // B1D0 SUB R1,R0
    movb(idx(0, 1), reg(0), 0xB1D6);                   // B1D2 MOVB 1(R0),R0   head id
    if (bpl(0xB1DC, 0xB1D8)) {                         // B1D6 BPL B1DC
        mov(reg(0), reg(1), 0xB1DE);                   // B1DC MOV R0,R1
        asl(reg(1), 0xB1E0);                           // B1DE ASL R1
        mov(idx(1, ram::sprite_first), reg(0), 0xB1E4);  // B1E0 MOV 0888(R1),R0
    } else {
        clr(reg(0), 0xB1DA);                           // B1D8 CLR R0
        br(0xB1E4);                                    // B1DA BR B1E4
    }
    mov(reg(0), at(io::MO_LINK0), 0xB1E8);             // B1E4 MOV R0,@#3806
    rts();                                             // B1E8 RTS PC
}

// A5:4A0A: folds the difference of two directions in R2 into the shortest turn: R2 = its size
// 0-8, R1 = its sense -1, 0 or +1 (a difference of exactly 8 keeps its sign). R0 untouched.
void fold_direction() {
    clr(reg(1), 0x4A0C);                        // 4A0A CLR R1
    tst(reg(2), 0x4A0E);                        // 4A0C TST R2
    if (!beq(0x4A1A, 0x4A10)) {                 // 4A0E BEQ 4A1A
        if (bpl(0x4A18, 0x4A12)) {              // 4A10 BPL 4A18
            inc(reg(1), 0x4A1A);                // 4A18 INC R1
        } else {
            neg(reg(2), 0x4A14);                // 4A12 NEG R2
            dec(reg(1), 0x4A16);                // 4A14 DEC R1
            br(0x4A1A);                         // 4A16 BR 4A1A
        }
    }
    cmp(reg(2), imm(8), 0x4A1E);                // 4A1A CMP R2,#8
    if (!ble(0x4A28, 0x4A20)) {                 // 4A1E BLE 4A28
        neg(reg(2), 0x4A22);                    // 4A20 NEG R2
        add(imm(16), reg(2), 0x4A26);           // 4A22 ADD #16,R2
        neg(reg(1), 0x4A28);                    // 4A26 NEG R1
    }
    rts();                                      // 4A28 RTS PC
}

}  // namespace

// Registration table of this file's routines.
const Routine* routines_misc(int& count) {
    static const Routine table[] = {
        {"F", 0xB1C8, "sprite_link", nullptr, sprite_link, REGISTER, 0},
        {"A5", 0x4A0A, "fold_direction", nullptr, fold_direction, REGISTER, 0},
    };
    count = static_cast<int>(std::size(table));
    return table;
}

}  // namespace logic
