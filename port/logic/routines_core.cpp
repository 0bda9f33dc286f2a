// Multiplication, sound requests and the tile bank.
#include "logic/steps.h"

namespace logic {
namespace {

using namespace op;

// F:80D8: low 16 bits of argument 0 x argument 1 by shift and add (78 cycles a pass, 90 with an
// addition). R1 and R2 are kept in the frame, so the arguments sit at 8(SP) and 10(SP).
u16 mul16(const Args&) {
    c_save(1, 0x80DC);                         // 80D8 JSR R1,@#F138
    clr(reg(2), 0x80DE);                       // 80DC CLR R2
    mov(idx(SP, 10), reg(1), 0x80E2);          // 80DE MOV 10(SP),R1   multiplicand
    mov(idx(SP, 8), reg(0), 0x80E6);           // 80E2 MOV 8(SP),R0    multiplier
    for (;;) {
        bit(imm(1), reg(0), 0x80EA);           // 80E6 BIT #1,R0
        if (!beq(0x80EE, 0x80EC))              // 80EA BEQ 80EE
            add(reg(1), reg(2), 0x80EE);       // 80EC ADD R1,R2
        asl(reg(1), 0x80F0);                   // 80EE ASL R1
        if (beq(0x80F6, 0x80F2)) break;        // 80F0 BEQ 80F6
        asr(reg(0), 0x80F4);                   // 80F2 ASR R0
        if (!bne(0x80E6, 0x80F6)) break;       // 80F4 BNE 80E6
    }
    mov(reg(2), reg(0), 0x80F8);               // 80F6 MOV R2,R0
    c_restore(1);                              // 80F8 RTS PC into the restore chain
    return T.r[0];
}

// F:80FA: the 32-bit product of argument 0 (multiplier) and argument 1 (multiplicand, sign-
// extended) into mul32_result. R1-R4 are kept in the frame: arguments at 12(SP) and 14(SP).
// The loop ends when the multiplier has shifted down to 0 or the multiplicand out of 32 bits;
// R0 is left holding the shifted multiplier.
u16 mul32(const Args&) {
    c_save(3, 0x80FE);                         // 80FA JSR R1,@#F152
    clr(reg(2), 0x8100);                       // 80FE CLR R2      accumulator R3:R2
    clr(reg(3), 0x8102);                       // 8100 CLR R3
    mov(idx(SP, 14), reg(1), 0x8106);          // 8102 MOV 14(SP),R1   multiplicand R4:R1
    sxt(reg(4), 0x8108);                       // 8106 SXT R4
    mov(idx(SP, 12), reg(0), 0x810C);          // 8108 MOV 12(SP),R0   multiplier
    for (;;) {
        bit(imm(1), reg(0), 0x8110);           // 810C BIT #1,R0
        if (!beq(0x8118, 0x8112)) {            // 8110 BEQ 8118
            add(reg(1), reg(2), 0x8114);       // 8112 ADD R1,R2
            adc(reg(3), 0x8116);               // 8114 ADC R3
            add(reg(4), reg(3), 0x8118);       // 8116 ADD R4,R3
        }
        asr(reg(0), 0x811A);                   // 8118 ASR R0
        if (beq(0x812A, 0x811C)) break;        // 811A BEQ 812A
        asl(reg(1), 0x811E);                   // 811C ASL R1
        rol(reg(4), 0x8120);                   // 811E ROL R4
        tst(reg(1), 0x8122);                   // 8120 TST R1
        if (bne(0x810C, 0x8124)) continue;     // 8122 BNE 810C
        tst(reg(4), 0x8126);                   // 8124 TST R4
        if (beq(0x812A, 0x8128)) break;        // 8126 BEQ 812A
        br(0x810C);                            // 8128 BR 810C
    }
    mov(reg(2), at(ram::mul32_result), 0x812E);      // 812A MOV R2,@#0204
    mov(reg(3), at(ram::mul32_result + 2), 0x8132);  // 812E MOV R3,@#0206
    c_restore(3);                                    // 8132 RTS PC into the restore chain
    return T.r[0];
}

// F:8E78: puts the low byte of stack argument 0 into the sound request ring, unless the game is
// in attract mode. The write index is stored in two steps (cleared, then set). R1 preserved; R0
// = the old write index + 1 when queued.
u16 queue_sound(const Args&) {
    mov(reg(1), pre(SP), 0x8E7A);                             // 8E78 MOV R1,-(SP)
    cmpb(at(ram::game_state), imm(4), 0x8E80);                // 8E7A CMPB @#game_state,#4
    if (!beq(0x8E9E, 0x8E82)) {                               // 8E80 BEQ 8E9E
        clr(reg(0), 0x8E84);                                  // 8E82 CLR R0
        bisb(at(ram::sound_queue_write), reg(0), 0x8E88);     // 8E84 BISB @#write,R0
        movb(idx(SP, 4), idx(0, ram::sound_queue), 0x8E8E);   // 8E88 MOVB 4(SP),sound_queue(R0)
        inc(reg(0), 0x8E90);                                  // 8E8E INC R0
        mov(reg(0), reg(1), 0x8E92);                          // 8E90 MOV R0,R1
        bic(imm(0xFFF8), reg(1), 0x8E96);                     // 8E92 BIC #177770,R1
        clrb(at(ram::sound_queue_write), 0x8E9A);             // 8E96 CLRB @#write
        bisb(reg(1), at(ram::sound_queue_write), 0x8E9E);     // 8E9A BISB R1,@#write
    }
    mov(post(SP), reg(1), 0x8EA0);                            // 8E9E MOV (SP)+,R1
    rts();                                                    // 8EA0 RTS PC
    return T.r[0];
}

// F:EEE6: tile_bank_b = stack argument 0 / 8 (arithmetic). When the terrain offset of the second
// bank changes, both offsets are reloaded from F:FED2 and the zone scan's change counter is
// bumped. R1 preserved; R0 = 2 x tile_bank_a after a change, else unchanged.
u16 set_tile_bank(const Args&) {
    constexpr u16 TERRAIN_BANKS = 0xFED2;
    mov(reg(1), pre(SP), 0xEEE8);                                   // EEE6 MOV R1,-(SP)
    mov(idx(SP, 4), at(ram::tile_bank_b), 0xEEEE);                  // EEE8 MOV 4(SP),@#tile_bank_b
    asr(at(ram::tile_bank_b), 0xEEF2);                              // EEEE ASR @#tile_bank_b
    asr(at(ram::tile_bank_b), 0xEEF6);                              // EEF2 ASR @#tile_bank_b
    asr(at(ram::tile_bank_b), 0xEEFA);                              // EEF6 ASR @#tile_bank_b
    mov(at(ram::tile_bank_b), reg(1), 0xEEFE);                      // EEFA MOV @#tile_bank_b,R1
    asl(reg(1), 0xEF00);                                            // EEFE ASL R1
    cmp(at(ram::terrain_bank_b), idx(1, TERRAIN_BANKS), 0xEF06);    // EF00 CMP @#terrain_bank_b,FED2(R1)
    if (!beq(0xEF1E, 0xEF08)) {                                     // EF06 BEQ EF1E
        mov(at(ram::tile_bank_a), reg(0), 0xEF0C);                  // EF08 MOV @#tile_bank_a,R0
        asl(reg(0), 0xEF0E);                                        // EF0C ASL R0
        mov(idx(0, TERRAIN_BANKS), at(ram::terrain_bank_a), 0xEF14);  // EF0E MOV FED2(R0),@#terrain_bank_a
        mov(idx(1, TERRAIN_BANKS), at(ram::terrain_bank_b), 0xEF1A);  // EF14 MOV FED2(R1),@#terrain_bank_b
        inc(at(ram::zone_cursor.at(2)), 0xEF1E);                    // EF1A INC @#0236
    }
    mov(post(SP), reg(1), 0xEF20);                                  // EF1E MOV (SP)+,R1
    rts();                                                          // EF20 RTS PC
    return T.r[0];
}

}  // namespace

// Registration table of this file's routines.
const Routine* routines_core(int& count) {
    static const Routine table[] = {
        {"F", 0x80D8, "mul16", mul16, nullptr, 0, 0},
        {"F", 0x80FA, "mul32", mul32, nullptr, 0, 0},
        {"F", 0x8E78, "queue_sound", queue_sound, nullptr, 0, 0},
        {"F", 0xEEE6, "set_tile_bank", set_tile_bank, nullptr, 0, 0},
    };
    count = static_cast<int>(std::size(table));
    return table;
}

}  // namespace logic
