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

constexpr u16 QUEUE_SOUND = 0x8E78;

// A7:4314: sends the oldest queued sound request when the command latch is free, counting the
// 0x48 and 0x49 commands. The read index is stored in two steps.
void send_queued_sound() {
    movb(at(ram::sound_queue_read), reg(0), 0x4318);        // 4314 MOVB @#read,R0
    movb(at(ram::sound_queue_write), reg(1), 0x431C);       // 4318 MOVB @#write,R1
    cmpb(reg(0), reg(1), 0x431E);                           // 431C CMPB R0,R1
    if (beq(0x4358, 0x4320)) return rts();                  // 431E BEQ 4358; 4358 RTS PC
    bit(imm(0x20), at(io::SWITCHES), 0x4326);               // 4320 BIT #40,@#1800
    if (bne(0x4358, 0x4328)) return rts();                  // 4326 BNE 4358
    clr(reg(1), 0x432A);                                    // 4328 CLR R1
    bisb(idx(0, ram::sound_queue), reg(1), 0x432E);         // 432A BISB sound_queue(R0),R1
    cmp(reg(1), imm(0x48), 0x4332);                         // 432E CMP R1,#110
    if (!bne(0x433A, 0x4334)) {                             // 4332 BNE 433A
        incb(at(ram::sound_48_count), 0x4338);              // 4334 INCB @#sound_48_count
        br(0x4344);                                         // 4338 BR 4344
    } else {
        cmp(reg(1), imm(0x49), 0x433E);                     // 433A CMP R1,#111
        if (!bne(0x4344, 0x4340))                           // 433E BNE 4344
            decb(at(ram::sound_48_count), 0x4344);          // 4340 DECB @#sound_48_count
    }
    movb(reg(1), at(io::SOUND_COMMAND), 0x4348);            // 4344 MOVB R1,@#1680
    inc(reg(0), 0x434A);                                    // 4348 INC R0
    bic(imm(0xFFF8), reg(0), 0x434E);                       // 434A BIC #177770,R0
    clrb(at(ram::sound_queue_read), 0x4352);                // 434E CLRB @#read
    bisb(reg(0), at(ram::sound_queue_read), 0x4356);        // 4352 BISB R0,@#read
    rts();                                                  // 4356 RTS PC
}

// A5:5CC0: starts the effect sound of object type argument 0 in the first free effect slot,
// with the slot's command from A5:5B0B or A5:5B11. Window B is left on page 0x0400. R1
// preserved.
u16 queue_effect_sound(const Args&) {
    constexpr u16 TYPE_EFFECTS = 0x6567, SLOT0_COMMANDS = 0x5B0B, SLOT1_COMMANDS = 0x5B11;
    mov(reg(1), pre(SP), 0x5CC2);                             // 5CC0 MOV R1,-(SP)
    select_bank_b(0x5CC2, 0x0400);                            // 5CC2 window B page 0x0400
    mov(idx(SP, 4), reg(1), 0x5CD2);                          // 5CCE MOV 4(SP),R1
    movb(idx(1, TYPE_EFFECTS), reg(1), 0x5CD6);               // 5CD2 MOVB 6567(R1),R1
    bic(imm(0xFF00), reg(1), 0x5CDA);                         // 5CD6 BIC #177400,R1
    if (!beq(0x5D04, 0x5CDC)) {                               // 5CDA BEQ 5D04
        bool queue = true;
        tstb(at(ram::effect_sounds), 0x5CE0);                 // 5CDC TSTB @#effect_sounds
        if (!bne(0x5CEE, 0x5CE2)) {                           // 5CE0 BNE 5CEE
            movb(reg(1), at(ram::effect_sounds), 0x5CE6);     // 5CE2 MOVB R1,@#effect_sounds
            clr(pre(SP), 0x5CE8);                             // 5CE6 CLR -(SP)
            movb(idx(1, SLOT0_COMMANDS), ind(SP), 0x5CEC);    // 5CE8 MOVB 5B0B(R1),(SP)
            br(0x5CFE);                                       // 5CEC BR 5CFE
        } else {
            tstb(at(ram::effect_sounds + 1), 0x5CF2);         // 5CEE TSTB @#effect_sounds+1
            if (bne(0x5D04, 0x5CF4)) {                        // 5CF2 BNE 5D04
                queue = false;
            } else {
                movb(reg(1), at(ram::effect_sounds + 1), 0x5CF8);  // 5CF4 MOVB R1,@#effect_sounds+1
                clr(pre(SP), 0x5CFA);                              // 5CF8 CLR -(SP)
                movb(idx(1, SLOT1_COMMANDS), ind(SP), 0x5CFE);     // 5CFA MOVB 5B11(R1),(SP)
            }
        }
        if (queue) {
            jsr(0x5D02, QUEUE_SOUND);                         // 5CFE JSR PC,@#8E78
            drop(0x5D02);                                     // 5D02 TST (SP)+
        }
    }
    mov(post(SP), reg(1), 0x5D06);                            // 5D04 MOV (SP)+,R1
    rts();                                                    // 5D06 RTS PC
    return T.r[0];
}

// A5:5D86: moves the current music level one step toward the target every 16th frame and queues
// the level's command from A5:5D82; on the other frames marks the target reached (0xFF) once
// the level is there. Nothing happens while the target is negative.
void step_sound_level() {
    constexpr u16 LEVEL_COMMANDS = 0x5D82;
    movb(at(ram::sound_level), reg(0), 0x5D8A);               // 5D86 MOVB @#sound_level,R0
    if (bmi(0x5DCC, 0x5D8C)) return rts();                    // 5D8A BMI 5DCC; 5DCC RTS PC
    bit(imm(15), at(ram::frame_count), 0x5D92);               // 5D8C BIT #17,@#frame_count
    if (!beq(0x5DA6, 0x5D94)) {                               // 5D92 BEQ 5DA6
        clr(reg(1), 0x5D96);                                  // 5D94 CLR R1
        bisb(at(ram::sound_level + 1), reg(1), 0x5D9A);       // 5D96 BISB @#current,R1
        cmp(reg(1), reg(0), 0x5D9C);                          // 5D9A CMP R1,R0
        if (!bne(0x5DA4, 0x5D9E))                             // 5D9C BNE 5DA4
            movb(imm(0xFF), at(ram::sound_level), 0x5DA4);    // 5D9E MOVB #377,@#sound_level
        return rts();                                         // 5DA4 RTS PC
    }
    clr(reg(1), 0x5DA8);                                      // 5DA6 CLR R1
    bisb(at(ram::sound_level + 1), reg(1), 0x5DAC);           // 5DA8 BISB @#current,R1
    cmp(reg(0), reg(1), 0x5DAE);                              // 5DAC CMP R0,R1
    if (!ble(0x5DB6, 0x5DB0)) {                               // 5DAE BLE 5DB6
        incb(at(ram::sound_level + 1), 0x5DB4);               // 5DB0 INCB @#current
        br(0x5DBA);                                           // 5DB4 BR 5DBA
    } else {
        decb(at(ram::sound_level + 1), 0x5DBA);               // 5DB6 DECB @#current
    }
    clr(reg(1), 0x5DBC);                                      // 5DBA CLR R1
    bisb(at(ram::sound_level + 1), reg(1), 0x5DC0);           // 5DBC BISB @#current,R1
    clr(pre(SP), 0x5DC2);                                     // 5DC0 CLR -(SP)
    movb(idx(1, LEVEL_COMMANDS), ind(SP), 0x5DC6);            // 5DC2 MOVB 5D82(R1),(SP)
    jsr(0x5DCA, QUEUE_SOUND);                                 // 5DC6 JSR PC,@#8E78
    drop(0x5DCA);                                             // 5DCA TST (SP)+
    rts();                                                    // 5DCC RTS PC
}

// F:DB00: the playfield half of the fade: the 80 words from B1:7E4C less fade_level (a plain
// word subtraction) into 0x11A0-0x123F, which through the mirror are entries 208-255 and
// 0-31. Both windows are put back as they were.
void fade_playfield_palette() {
    mov(at(ram::bank_a_copy), reg(5), 0xDB04);                // DB00 MOV @#bank_a_copy,R5
    push_w(ram::bank_b_copy, 0xDB08);                         // DB04 MOV @#bank_b_copy,-(SP)
    select_bank_a(0xDB08, 0x1800);                            // DB08 window A page A5
    select_bank_b(0xDB14, 0x1C00);                            // DB14 window B page B1
    movb(at(ram::fade_level), reg(1), 0xDB24);                // DB20 MOVB @#fade_level,R1
    mov(imm(0x7E4C), reg(3), 0xDB28);                         // DB24 MOV #77114,R3
    mov(imm(0x11A0), reg(2), 0xDB2C);                         // DB28 MOV #10640,R2
    mov(imm(80), reg(4), 0xDB30);                             // DB2C MOV #120,R4
    do {
        mov(post(3), reg(0), 0xDB32);                         // DB30 MOV (R3)+,R0
        sub(reg(1), reg(0), 0xDB34);                          // DB32 SUB R1,R0
        mov(reg(0), post(2), 0xDB36);                         // DB34 MOV R0,(R2)+
    } while (sob(4, 0xDB30, 0xDB38));                         // DB36 SOB R4,DB30
    mov(reg(5), at(ram::bank_a_copy), 0xDB3C);                // DB38 MOV R5,@#bank_a_copy
    mov(post(SP), at(ram::bank_b_copy), 0xDB40);              // DB3C MOV (SP)+,@#bank_b_copy
    copy_w(ram::bank_a_copy, io::BANK_A, 0xDB46);             // DB40 MOV @#copy,@#1400
    copy_w(ram::bank_b_copy, io::BANK_B, 0xDB4C);             // DB46 MOV @#copy,@#1402
    rts();                                                    // DB4C RTS PC
}

// F:8C12: one small character, R0 = its code: codes above 64 are character code + 153, codes
// 32-64 (and below) come from the word table at F:8CA6, stored negated where negative. Code 0
// skips a cell; bit 7 alone writes a blank cell word. R1 preserved; R0 = the cell word.
void put_small_char() {
    constexpr u16 SMALL_FONT = 0x8CA6;
    tst(reg(0), 0x8C14);                                      // 8C12 TST R0
    if (!bne(0x8C1E, 0x8C16)) {                               // 8C14 BNE 8C1E
        add(imm(2), at(ram::text_cursor), 0x8C1C);            // 8C16 ADD #2,@#text_cursor
        return rts();                                         // 8C1C RTS PC
    }
    mov(reg(1), pre(SP), 0x8C20);                             // 8C1E MOV R1,-(SP)
    bic(imm(0xFF80), reg(0), 0x8C24);                         // 8C20 BIC #177600,R0
    if (!beq(0x8C40, 0x8C26)) {                               // 8C24 BEQ 8C40
        cmp(reg(0), imm(64), 0x8C2A);                         // 8C26 CMP R0,#100
        if (!ble(0x8C32, 0x8C2C)) {                           // 8C2A BLE 8C32
            add(imm(153), reg(0), 0x8C30);                    // 8C2C ADD #231,R0
            br(0x8C3C);                                       // 8C30 BR 8C3C
        } else {
            asl(reg(0), 0x8C34);                              // 8C32 ASL R0
            mov(idx(0, SMALL_FONT - 64), reg(0), 0x8C38);     // 8C34 MOV 8C66(R0),R0
            if (!bpl(0x8C3C, 0x8C3A))                         // 8C38 BPL 8C3C
                neg(reg(0), 0x8C3C);                          // 8C3A NEG R0
        }
        bis(at(ram::text_attr), reg(0), 0x8C40);              // 8C3C BIS @#text_attr,R0
    }
    mov(at(ram::text_cursor), reg(1), 0x8C44);                // 8C40 MOV @#text_cursor,R1
    mov(reg(0), post(1), 0x8C46);                             // 8C44 MOV R0,(R1)+
    mov(reg(1), at(ram::text_cursor), 0x8C4A);                // 8C46 MOV R1,@#text_cursor
    mov(post(SP), reg(1), 0x8C4C);                            // 8C4A MOV (SP)+,R1
    rts();                                                    // 8C4C RTS PC
}

}  // namespace

// Registration table of this file's routines.
const Routine* routines_system(int& count) {
    static const Routine table[] = {
        {"A7", 0x4314, "send_queued_sound", nullptr, send_queued_sound, REGISTER, 0},
        {"A5", 0x5CC0, "queue_effect_sound", queue_effect_sound, nullptr, 0, 0},
        {"A5", 0x5D86, "step_sound_level", nullptr, step_sound_level, REGISTER, 0},
        {"F", 0x81AA, "install_interrupts_a", install_interrupts_a, nullptr, 0, 0},
        {"F", 0x820C, "install_interrupts_b", install_interrupts_b, nullptr, 0, 0},
        {"F", 0xDB00, "fade_playfield_palette", nullptr, fade_playfield_palette, REGISTER, 0},
        {"F", 0x8C12, "put_small_char", nullptr, put_small_char, REGISTER, 0},
    };
    count = static_cast<int>(std::size(table));
    return table;
}

}  // namespace logic
