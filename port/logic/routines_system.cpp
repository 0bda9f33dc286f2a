// Interrupt-set installers, sound requests, palette fades and the small character writer.
#include "logic/steps.h"

namespace logic {
namespace {

using namespace op;

// Handlers of the two interrupt sets.
constexpr u16 IRQ_VBLANK_ATTRACT = 0x84D4;  // gameplay vertical blank
constexpr u16 IRQ_32V_GAME = 0xB66E;        // gameplay 32V
constexpr u16 IRQ_VBLANK_PLAY = 0x899C;     // screens vertical blank
constexpr u16 IRQ_32V_PLAY = 0xB9D4;        // screens 32V
constexpr u16 CLEAR_OBJECT_DY = 0xBA5E;

// The beginning both installers share, at the installer's address a: push R1, every interrupt
// off at the board, feed the watchdog, then the two vector-filling loops at a + 14.
void install_start(u16 a, u16 vblank_handler, u16 irq32_handler) {
    mov(reg(1), pre(SP), static_cast<u16>(a + 2));                      // MOV R1,-(SP)
    clr(at(ram::irq_enable_copy), static_cast<u16>(a + 6));             // CLR @#irq_enable_copy
    clr(at(io::IRQ_ENABLE), static_cast<u16>(a + 10));                  // CLR @#1600
    clrb(at(io::WATCHDOG), static_cast<u16>(a + 14));                   // CLRB @#1800
    steps::vector_loops(static_cast<u16>(a + 14), vblank_handler, irq32_handler);
}

// F:81AA: installs the gameplay set. R1 preserved; R0 = the last vector address read.
u16 install_interrupts_a(const Args&) {
    install_start(0x81AA, IRQ_VBLANK_ATTRACT, IRQ_32V_GAME);       // 81AA-81EB
    clrb(at(ram::vblank_busy), 0x81F0);                            // 81EC CLRB @#vblank_busy
    movb(imm(77), at(ram::irq32_phase), 0x81F6);                   // 81F0 MOVB #77,@#irq32_phase
    movb(imm(1), at(ram::gameplay_irqs), 0x81FC);                  // 81F6 MOVB #1,@#gameplay_irqs
    mov(imm(12), at(ram::irq_enable_copy), 0x8202);                // 81FC MOV #12,@#irq_enable_copy
    mov(imm(12), at(io::IRQ_ENABLE), 0x8208);                      // 8202 MOV #12,@#1600
    mov(post(SP), reg(1), 0x820A);                                 // 8208 MOV (SP)+,R1
    rts();                                                         // 820A RTS PC
    return T.r[0];
}

// F:820C: installs the screens set and clears obj_dy of every slot. R1 preserved.
u16 install_interrupts_b(const Args&) {
    install_start(0x820C, IRQ_VBLANK_PLAY, IRQ_32V_PLAY);          // 820C-824D
    clrb(at(ram::vblank_busy), 0x8252);                            // 824E CLRB @#vblank_busy
    clrb(at(ram::gameplay_irqs), 0x8256);                          // 8252 CLRB @#gameplay_irqs
    movb(imm(77), at(ram::irq32_phase), 0x825C);                   // 8256 MOVB #77,@#irq32_phase
    mov(imm(12), at(ram::irq_enable_copy), 0x8262);                // 825C MOV #12,@#irq_enable_copy
    mov(imm(12), at(io::IRQ_ENABLE), 0x8268);                      // 8262 MOV #12,@#1600
    jsr(0x826C, CLEAR_OBJECT_DY);                                  // 8268 JSR PC,@#BA5E
    mov(post(SP), reg(1), 0x826E);                                 // 826C MOV (SP)+,R1
    rts();                                                         // 826E RTS PC
    return T.r[0];
}

}  // namespace

// Registration table of this file's routines.
const Routine* routines_system(int& count) {
    static const Routine table[] = {
        {"F", 0x81AA, "install_interrupts_a", install_interrupts_a, nullptr, 0, 0},
        {"F", 0x820C, "install_interrupts_b", install_interrupts_b, nullptr, 0, 0},
    };
    count = static_cast<int>(std::size(table));
    return table;
}

}  // namespace logic
