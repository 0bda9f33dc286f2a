// Screen routines: large characters, video clears, the screens' 32V handler, text flashes.
#include "logic/steps.h"

namespace logic {
namespace {

using namespace op;

constexpr u16 SPRITE_LINK = 0xB1C8;

// F:B9D4: the screens set's 32V handler, entered with PSW 0xC0. It acknowledges and counts the
// interrupt, drops to priority 0 (so the vertical blank and later 32V interrupts nest inside
// it), and on phases 1 and 4 hands the hardware the other sprite list. All registers and the
// video page are restored; the runner performs the RTI.
void irq_32v_play() {
    mov(reg(0), pre(SP), 0xB9D6);                        // B9D4 MOV R0,-(SP)
    mov(reg(1), pre(SP), 0xB9D8);                        // B9D6 MOV R1,-(SP)
    mov(reg(2), pre(SP), 0xB9DA);                        // B9D8 MOV R2,-(SP)
    mov(reg(3), pre(SP), 0xB9DC);                        // B9DA MOV R3,-(SP)
    mov(reg(4), pre(SP), 0xB9DE);                        // B9DC MOV R4,-(SP)
    mov(reg(5), pre(SP), 0xB9E0);                        // B9DE MOV R5,-(SP)
    clr(at(io::ACK_32V), 0xB9E4);                        // B9E0 CLR @#15C0
    incb(at(ram::irq32_phase), 0xB9E8);                  // B9E4 INCB @#irq32_phase
    clr(reg(0), 0xB9EA);                                 // B9E8 CLR R0
    mtps(0, 0xB9EC);                                     // B9EA MTPS R0
    mov(at(ram::video_page_copy), pre(SP), 0xB9F0);      // B9EC MOV @#video_page_copy,-(SP)
    select_video_page0(0xB9F4);                          // B9F0 JSR: select video page 0
    cmpb(at(ram::irq32_phase), imm(1), 0xB9FA);          // B9F4 CMPB @#irq32_phase,#1
    if (!bne(0xBA06, 0xB9FC)) {                          // B9FA BNE BA06
        movb(imm(1), at(ram::sprite_half), 0xBA02);      // B9FC MOVB #1,@#sprite_half
        jsr(0xBA06, SPRITE_LINK);                        // BA02 JSR PC,@#B1C8
    }
    // Phase 1 falls through into the phase-4 test, which then fails.
    cmpb(at(ram::irq32_phase), imm(4), 0xBA0C);          // BA06 CMPB @#irq32_phase,#4
    if (!bne(0xBA16, 0xBA0E)) {                          // BA0C BNE BA16
        clrb(at(ram::sprite_half), 0xBA12);              // BA0E CLRB @#sprite_half
        jsr(0xBA16, SPRITE_LINK);                        // BA12 JSR PC,@#B1C8
    }
    mov(ind(SP), at(ram::video_page_copy), 0xBA1A);      // BA16 MOV (SP),@#video_page_copy
    reselect_video_page(0xBA1E);                         // BA1A JSR: reselect the page
    tst(post(SP), 0xBA20);                               // BA1E TST (SP)+
    mov(post(SP), reg(5), 0xBA22);                       // BA20 MOV (SP)+,R5
    mov(post(SP), reg(4), 0xBA24);                       // BA22 MOV (SP)+,R4
    mov(post(SP), reg(3), 0xBA26);                       // BA24 MOV (SP)+,R3
    mov(post(SP), reg(2), 0xBA28);                       // BA26 MOV (SP)+,R2
    mov(post(SP), reg(1), 0xBA2A);                       // BA28 MOV (SP)+,R1
    mov(post(SP), reg(0), 0xBA2C);                       // BA2A MOV (SP)+,R0
}                                                        // BA2C RTI (the runner)

}  // namespace

// Registration table of this file's routines.
const Routine* routines_screen(int& count) {
    static const Routine table[] = {
        {"F", 0xB9D4, "irq_32v_play", nullptr, irq_32v_play, REGISTER | INTERRUPT, RTI_CYCLES},
    };
    count = static_cast<int>(std::size(table));
    return table;
}

}  // namespace logic
