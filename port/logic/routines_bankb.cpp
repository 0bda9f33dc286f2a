// The code pages of window B: B1, B3, B6 and B8. Town timer and trick freshness, landing
// score, time bar and park countdown.
#include "logic/bankb_frame.h"

namespace logic {
namespace {

using namespace op;

// Bank words of the pages in window B, and the data pages of window A read here.
constexpr u16 BANK_A_CODE = 0x3800;   // page A7
constexpr u16 BANK_A_DATA = 0x2000;
constexpr u16 BANK_A_SCORE = 0x2400;

// Fixed-program routines called from here.
constexpr u16 DRAW_STRING_LARGE = 0x8AB6;
constexpr u16 DRAW_LARGE_CHAR = 0x8B52;
constexpr u16 DIVIDE = 0x90A6;
constexpr u16 PARK_LEVEL = 0x90BA;
constexpr u16 PRINT_NUMBER_LARGE = 0xBA9A;
constexpr u16 SET_COLOUR_1092 = 0xDD5C;
constexpr u16 SET_0EB4 = 0xE02E;
constexpr u16 DRAW_TILE_BLOCK = 0xEAD4;
constexpr u16 ADD_SCORE = 0xEF24;
constexpr u16 ADD_TIME = 0xF028;
constexpr u16 START_OBJECT4_F = 0xF064;
// Page B3.
constexpr u16 UPDATE_TABLE_0FB4 = 0x7DD6;

// ROM tables.
constexpr u16 POINTS = 0xFCFC;              // points of results 0-9 (words)
constexpr u16 BACKWARDS_BONUS = 0x451C;     // by level (bank 0x2400)
constexpr u16 L4_SPIN_DROP = 0x4521;        // height class + half turns
constexpr u16 L4_AIR = 0x4539;              // 2 x height class + air units
constexpr u16 L4_DOUBLE_AT = 0x4570;        // by park step: the landing_mode count that doubles
constexpr u16 L4_RESULT = 0x4584;           // by level-4 sum (signed)
constexpr u16 SPIN_TERM = 0x4599;           // by half turns
constexpr u16 AIR_TERM = 0x45A1;            // by air units
constexpr u16 HAZARD_BONUS = 0x45B1;        // by hazard units
constexpr u16 DROP_TERM = 0x45C1;           // by drop units
constexpr u16 RESULT_ROWS = 0x45D1;         // three rows of 40 results (signed)
constexpr u16 REFILL_COUNT = 0x4649;        // by park step
constexpr u16 S3_AIR_SPIN = 0x5F00;         // 8 x half turns + air units (bank 0x2000)
constexpr u16 S3_FIRST_BONUS = 0x5F40;      // by trick kind
constexpr u16 FRAME_BLOCK = 0x5DEE;         // tile blocks of page A5
constexpr u16 TIME_UP_BLOCK = 0x5F06;

constexpr u16 TAKEOFF_HEIGHT = ram::takeoff_snapshot.at(0);
constexpr u16 TAKEOFF_SPEED = ram::takeoff_snapshot.at(1);
constexpr u16 TAKEOFF_FRAME = ram::takeoff_snapshot.at(2);
constexpr u16 TAKEOFF_DIRECTION = ram::takeoff_snapshot.at(3);
constexpr u16 AIR_ROTATION = ram::takeoff_values.at(1);
constexpr u16 TIME_BAR_HOLD = ram::park_mode_words.at(2);   // byte 0x0F36
constexpr u16 LEVEL3_FLAGS = ram::skater_flags.at(4);       // byte 0x0324

// ---------------------------------------------------------------------------------------------
// Town timer and trick freshness

// B3:7F52: the town timer's frame. r = park_state | contact_object; while it is non-zero the
// time stands still. Otherwise one unit goes every timer_rates[1] frames.
void tick_game_timer(const Args&) {
    SteppedFrame frame(5, 0x7F56);                              // 7F52 JSR R1,@#F162
    jsr(0x7F5A, SET_COLOUR_1092);                               // 7F56 JSR PC,@#DD5C
    movb(at(ram::park_state), reg(0), 0x7F5E);                  // 7F5A MOVB @#park_state,R0
    bisb(at(ram::contact_object), reg(0), 0x7F62);              // 7F5E BISB @#contact_object,R0
    bic(imm(0xFF00), reg(0), 0x7F66);                           // 7F62 BIC #177400,R0
    if (!bne(0x7F7E, 0x7F68)) {                                 // 7F66 BNE 7F7E
        decb(at(ram::timer_rates), 0x7F6C);                     // 7F68 DECB @#timer_rates
        if (!bne(0x7F7E, 0x7F6E)) {                             // 7F6C BNE 7F7E
            copy_b(ram::timer_rates + 1, ram::timer_rates, 0x7F74);  // 7F6E MOVB @#0FA7,@#0FA6
            mov(imm(0xFFFF), pre(SP), 0x7F78);                  // 7F74 MOV #-1,-(SP)
            jsr(0x7F7C, ADD_TIME);                              // 7F78 JSR PC,@#F028
            drop(0x7F7C);                                       // 7F7C TST (SP)+
        }
    }
    frame.leave();                                              // 7F7E RTS PC
}

// B3:7DD6: stack argument n. Non-zero: every freshness counter + n, at most 3 (no lower
// limit). Zero: every counter 3 and freshness_refill reloaded for the park step from the data
// page 0x2400, both banks put back.
void update_table_0fb4(const Args&) {
    SteppedFrame frame(3, 0x7DDA);                              // 7DD6 JSR R1,@#F144
    mov(idx(SP, 10), reg(1), 0x7DDE);                           // 7DDA MOV 10(SP),R1   n
    if (!beq(0x7E00, 0x7DE0)) {                                 // 7DDE BEQ 7E00
        mov(imm(31), reg(2), 0x7DE4);                           // 7DE0 MOV #37,R2
        do {
            clr(reg(0), 0x7DE6);                                // 7DE4 CLR R0
            bisb(idx(2, ram::stage_scores), reg(0), 0x7DEA);    // 7DE6 BISB 0FB4(R2),R0
            add(reg(1), reg(0), 0x7DEC);                        // 7DEA ADD R1,R0
            cmp(reg(0), imm(3), 0x7DF0);                        // 7DEC CMP R0,#3
            if (!ble(0x7DF6, 0x7DF2))                           // 7DF0 BLE 7DF6
                mov(imm(3), reg(0), 0x7DF6);                    // 7DF2 MOV #3,R0
            movb(reg(0), idx(2, ram::stage_scores), 0x7DFA);    // 7DF6 MOVB R0,0FB4(R2)
            dec(reg(2), 0x7DFC);                                // 7DFA DEC R2
        } while (bpl(0x7DE4, 0x7DFE));                          // 7DFC BPL 7DE4
        br(0x7E40);                                             // 7DFE BR 7E40
    } else {
        mov(imm(31), reg(2), 0x7E04);                           // 7E00 MOV #37,R2
        do {
            movb(imm(3), idx(2, ram::stage_scores), 0x7E0A);    // 7E04 MOVB #3,0FB4(R2)
            dec(reg(2), 0x7E0C);                                // 7E0A DEC R2
        } while (bpl(0x7E04, 0x7E0E));                          // 7E0C BPL 7E04
        mov(at(ram::bank_a_copy), reg(2), 0x7E12);              // 7E0E MOV @#bank_a_copy,R2
        mov(at(ram::bank_b_copy), reg(3), 0x7E16);              // 7E12 MOV @#bank_b_copy,R3
        select_bank_a(0x7E16, BANK_A_SCORE);                    // 7E16 window A: 0x2400
        movb(at(ram::park_step), reg(0), 0x7E26);               // 7E22 MOVB @#park_step,R0
        bic(imm(0xFF00), reg(0), 0x7E2A);                       // 7E26 BIC #177400,R0
        movb(idx(0, REFILL_COUNT), at(ram::freshness_refill), 0x7E30);  // 7E2A MOVB 4649(R0),@#0FE1
        mov(reg(2), at(ram::bank_a_copy), 0x7E34);              // 7E30 MOV R2,@#bank_a_copy
        mov(reg(3), at(ram::bank_b_copy), 0x7E38);              // 7E34 MOV R3,@#bank_b_copy
        mov(reg(2), at(io::BANK_A), 0x7E3C);                    // 7E38 MOV R2,@#1400
        mov(reg(3), at(io::BANK_B), 0x7E40);                    // 7E3C MOV R3,@#1402
    }
    frame.leave();                                              // 7E40 RTS PC
}

// ---------------------------------------------------------------------------------------------
// Landing score

// The award of a result in R0 (B3:7D8A): over the top pushed word to start_object4, then its
// points to the park (levels above 2) or to the score.
void award_landing() {
    mov(reg(0), ind(SP), 0x7D8C);                               // 7D8A MOV R0,(SP)
    jsr(0x7D90, START_OBJECT4_F);                               // 7D8C JSR PC,@#F064
    mov(reg(0), reg(1), 0x7D92);                                // 7D90 MOV R0,R1
    if (bmi(0x7DB6, 0x7D94)) return;                            // 7D92 BMI 7DB6
    asl(reg(1), 0x7D96);                                        // 7D94 ASL R1
    mov(idx(1, POINTS), reg(0), 0x7D9A);                        // 7D96 MOV FCFC(R1),R0
    cmpb(at(ram::level), imm(2), 0x7DA0);                       // 7D9A CMPB @#level,#2
    if (!blos(0x7DAE, 0x7DA2)) {                                // 7DA0 BLOS 7DAE
        add(reg(0), at(ram::park_points), 0x7DA6);              // 7DA2 ADD R0,@#park_points
        bisb(imm(4), at(ram::redraw_flags), 0x7DAC);            // 7DA6 BISB #4,@#redraw_flags
        br(0x7DB6);                                             // 7DAC BR 7DB6
    } else {
        mov(reg(0), pre(SP), 0x7DB0);                           // 7DAE MOV R0,-(SP)
        jsr(0x7DB4, ADD_SCORE);                                 // 7DB0 JSR PC,@#EF24
        drop(0x7DB4);                                           // 7DB4 TST (SP)+
    }
}

// Result from a row of the table at RESULT_ROWS + R1 into R0.
void result_from_row(u16 pc) { movb(idx(1, RESULT_ROWS), reg(0), static_cast<u16>(pc + 4)); }

// The result of a level-4 landing into R0 (B3:7BE0-7C6E): R2 drop units, R4 air units, R1 the
// sum so far; half turns at 12(SP).
void level4_result() {
    clr(reg(5), 0x7BE2);                                        // 7BE0 CLR R5      height class
    cmp(reg(2), imm(12), 0x7BE6);                               // 7BE2 CMP R2,#14
    if (!ble(0x7BF6, 0x7BE8)) {                                 // 7BE6 BLE 7BF6
        mov(imm(8), reg(5), 0x7BEC);                            // 7BE8 MOV #10,R5
        cmp(reg(2), imm(20), 0x7BF0);                           // 7BEC CMP R2,#24
        if (!ble(0x7BF6, 0x7BF2))                               // 7BF0 BLE 7BF6
            mov(imm(16), reg(5), 0x7BF6);                       // 7BF2 MOV #20,R5
    }
    mov(reg(5), reg(0), 0x7BF8);                                // 7BF6 MOV R5,R0
    add(idx(SP, 10), reg(0), 0x7BFC);                           // 7BF8 ADD 12(SP),R0
    clr(reg(2), 0x7BFE);                                        // 7BFC CLR R2
    bisb(idx(0, L4_SPIN_DROP), reg(2), 0x7C02);                 // 7BFE BISB 4521(R0),R2
    add(reg(2), reg(1), 0x7C04);                                // 7C02 ADD R2,R1
    mov(reg(5), reg(0), 0x7C06);                                // 7C04 MOV R5,R0
    asl(reg(0), 0x7C08);                                        // 7C06 ASL R0
    add(reg(4), reg(0), 0x7C0A);                                // 7C08 ADD R4,R0
    clr(reg(2), 0x7C0C);                                        // 7C0A CLR R2
    bisb(idx(0, L4_AIR), reg(2), 0x7C10);                       // 7C0C BISB 4539(R0),R2
    jsr(0x7C14, PARK_LEVEL);                                    // 7C10 JSR PC,@#90BA
    cmpb(at(ram::landing_mode), idx(0, L4_DOUBLE_AT), 0x7C1A);  // 7C14 CMPB @#landing_mode,4570(R0)
    if (!bne(0x7C1E, 0x7C1C))                                   // 7C1A BNE 7C1E
        asl(reg(2), 0x7C1E);                                    // 7C1C ASL R2
    add(reg(2), reg(1), 0x7C20);                                // 7C1E ADD R2,R1
    tst(at(ram::hazard_frames), 0x7C24);                        // 7C20 TST @#hazard_frames
    if (!beq(0x7C2A, 0x7C26))                                   // 7C24 BEQ 7C2A
        add(imm(2), reg(1), 0x7C2A);                            // 7C26 ADD #2,R1
    cmp(reg(1), imm(15), 0x7C2E);                               // 7C2A CMP R1,#17
    if (!blt(0x7C40, 0x7C30)) {                                 // 7C2E BLT 7C40
        jsr(0x7C34, PARK_LEVEL);                                // 7C30 JSR PC,@#90BA
        cmpb(at(ram::landing_mode), idx(0, L4_DOUBLE_AT), 0x7C3A);  // 7C34 CMPB @#landing_mode,4570(R0)
        if (!beq(0x7C40, 0x7C3C))                               // 7C3A BEQ 7C40
            mov(imm(14), reg(1), 0x7C40);                       // 7C3C MOV #16,R1
    }
    movb(at(ram::skater_facing), reg(0), 0x7C44);               // 7C40 MOVB @#skater_facing,R0
    mov(at(TAKEOFF_DIRECTION), reg(2), 0x7C48);                 // 7C44 MOV @#0FAE,R2
    xor_(2, reg(0), 0x7C4A);                                    // 7C48 XOR R2,R0
    bit(imm(7), reg(0), 0x7C4E);                                // 7C4A BIT #7,R0
    if (!bne(0x7C54, 0x7C50))                                   // 7C4E BNE 7C54
        add(imm(2), reg(1), 0x7C54);                            // 7C50 ADD #2,R1
    cmpb(at(ram::tile_events), imm(15), 0x7C5A);                // 7C54 CMPB @#tile_events,#17
    if (!bne(0x7C66, 0x7C5C)) {                                 // 7C5A BNE 7C66
        add(imm(4), reg(1), 0x7C60);                            // 7C5C ADD #4,R1
        set_b(ram::text_flash, 60, 0x7C66);                     // 7C60 MOVB #74,@#text_flash
    }
    movb(idx(1, L4_RESULT), reg(0), 0x7C6A);                    // 7C66 MOVB 4584(R1),R0
    jmp(0x7D8A);                                                // 7C6A JMP @#7D8A
}

// The result of a landing on the other levels into R0 (B3:7C6E-7D8A): R2 drop units, R3 the
// freshness index (-1 after a long jump), R4 air units, R1 the sum so far.
void other_result() {
    clr(reg(0), 0x7C70);                                        // 7C6E CLR R0
    bisb(idx(4, AIR_TERM), reg(0), 0x7C74);                     // 7C70 BISB 45A1(R4),R0
    cmp(idx(SP, 8), imm(2), 0x7C7A);                            // 7C74 CMP 10(SP),#2
    if (!bne(0x7C7E, 0x7C7C))                                   // 7C7A BNE 7C7E
        asr(reg(0), 0x7C7E);                                    // 7C7C ASR R0
    add(reg(0), reg(1), 0x7C80);                                // 7C7E ADD R0,R1
    mov(idx(SP, 10), reg(5), 0x7C84);                           // 7C80 MOV 12(SP),R5
    clr(reg(0), 0x7C86);                                        // 7C84 CLR R0
    bisb(idx(5, SPIN_TERM), reg(0), 0x7C8A);                    // 7C86 BISB 4599(R5),R0
    add(reg(0), reg(1), 0x7C8C);                                // 7C8A ADD R0,R1
    cmpb(at(ram::skater_air), imm(2), 0x7C92);                  // 7C8C CMPB @#skater_air,#2
    if (!bne(0x7C98, 0x7C94))                                   // 7C92 BNE 7C98
        add(imm(2), reg(1), 0x7C98);                            // 7C94 ADD #2,R1
    mov(at(ram::hazard_frames), reg(0), 0x7C9C);                // 7C98 MOV @#hazard_frames,R0
    add(imm(4), reg(0), 0x7CA0);                                // 7C9C ADD #4,R0
    asr(reg(0), 0x7CA2);                                        // 7CA0 ASR R0
    asr(reg(0), 0x7CA4);                                        // 7CA2 ASR R0
    asr(reg(0), 0x7CA6);                                        // 7CA4 ASR R0
    cmp(reg(0), imm(15), 0x7CAA);                               // 7CA6 CMP R0,#17
    if (!ble(0x7CB0, 0x7CAC))                                   // 7CAA BLE 7CB0
        mov(imm(15), reg(0), 0x7CB0);                           // 7CAC MOV #17,R0
    clr(reg(5), 0x7CB2);                                        // 7CB0 CLR R5
    bisb(idx(0, HAZARD_BONUS), reg(5), 0x7CB6);                 // 7CB2 BISB 45B1(R0),R5
    // The arcade program drops the hazard bonus here (R5 is reused); the fix adds it.
    if (g_fix_hazard_bonus) T.r[1] = static_cast<u16>(T.r[1] + T.r[5]);
    cmp(idx(SP, 8), imm(2), 0x7CBC);                            // 7CB6 CMP 10(SP),#2
    if (!beq(0x7CD6, 0x7CBE)) {                                 // 7CBC BEQ 7CD6
        mov(reg(2), reg(0), 0x7CC0);                            // 7CBE MOV R2,R0
        if (!bpl(0x7CC4, 0x7CC2))                               // 7CC0 BPL 7CC4
            neg(reg(0), 0x7CC4);                                // 7CC2 NEG R0
        cmp(reg(0), imm(15), 0x7CC8);                           // 7CC4 CMP R0,#17
        if (!ble(0x7CCE, 0x7CCA))                               // 7CC8 BLE 7CCE
            mov(imm(15), reg(0), 0x7CCE);                       // 7CCA MOV #17,R0
        clr(reg(5), 0x7CD0);                                    // 7CCE CLR R5
        bisb(idx(0, DROP_TERM), reg(5), 0x7CD4);                // 7CD0 BISB 45C1(R0),R5
        add(reg(5), reg(1), 0x7CD6);                            // 7CD4 ADD R5,R1
    }
    clr(reg(0), 0x7CD8);                                        // 7CD6 CLR R0
    bisb(at(ram::momentum), reg(0), 0x7CDC);                    // 7CD8 BISB @#momentum,R0
    asr(reg(0), 0x7CDE);                                        // 7CDC ASR R0
    asr(reg(0), 0x7CE0);                                        // 7CDE ASR R0
    asr(reg(0), 0x7CE2);                                        // 7CE0 ASR R0
    add(reg(0), reg(1), 0x7CE4);                                // 7CE2 ADD R0,R1
    movb(at(ram::momentum), reg(0), 0x7CE8);                    // 7CE4 MOVB @#momentum,R0
    add(reg(1), reg(0), 0x7CEA);                                // 7CE8 ADD R1,R0
    movb(reg(0), at(ram::momentum), 0x7CEE);                    // 7CEA MOVB R0,@#momentum
    cmpb(at(ram::momentum), imm(128), 0x7CF4);                  // 7CEE CMPB @#momentum,#200
    if (!blos(0x7CFC, 0x7CF6))                                  // 7CF4 BLOS 7CFC
        set_b(ram::momentum, 128, 0x7CFC);                      // 7CF6 MOVB #200,@#momentum
    // With the fix the sum stays inside a 40-entry row.
    if (g_fix_hazard_bonus && static_cast<s16>(T.r[1]) > 39) T.r[1] = 39;
    clr(reg(5), 0x7CFE);                                        // 7CFC CLR R5      row offset
    cmp(reg(3), imm(0xFFFF), 0x7D02);                           // 7CFE CMP R3,#-1
    if (!bne(0x7D22, 0x7D04)) {                                 // 7D02 BNE 7D22
        mov(imm(2), pre(SP), 0x7D08);                           // 7D04 MOV #2,-(SP)
        jsr(0x7D0C, UPDATE_TABLE_0FB4);                         // 7D08 JSR PC,@#7DD6
        drop(0x7D0C);                                           // 7D0C TST (SP)+
        cmpb(at(ram::terrain_code), imm(24), 0x7D14);           // 7D0E CMPB @#terrain_code,#30
        if (!bne(0x7D1A, 0x7D16))                               // 7D14 BNE 7D1A
            mov(imm(40), reg(5), 0x7D1A);                       // 7D16 MOV #50,R5
        add(reg(5), reg(1), 0x7D1C);                            // 7D1A ADD R5,R1
        result_from_row(0x7D1C);                                // 7D1C MOVB 45D1(R1),R0
        br(0x7D8A);                                             // 7D20 BR 7D8A
        return;
    }
    clr(reg(2), 0x7D24);                                        // 7D22 CLR R2
    bisb(idx(3, ram::stage_scores), reg(2), 0x7D28);            // 7D24 BISB 0FB4(R3),R2   k
    if (!bne(0x7D30, 0x7D2A)) {                                 // 7D28 BNE 7D30
        mov(imm(0xFFFF), reg(0), 0x7D2E);                       // 7D2A MOV #-1,R0
        br(0x7D8A);                                             // 7D2E BR 7D8A
        return;
    }
    cmp(at(ram::hazard_frames), imm(5), 0x7D36);                // 7D30 CMP @#hazard_frames,#5
    if (!blt(0x7D3E, 0x7D38)) {                                 // 7D36 BLT 7D3E
        result_from_row(0x7D38);                                // 7D38 MOVB 45D1(R1),R0
        br(0x7D8A);                                             // 7D3C BR 7D8A
        return;
    }
    cmp(reg(2), imm(1), 0x7D42);                                // 7D3E CMP R2,#1
    if (!bhi(0x7D4A, 0x7D44)) {                                 // 7D42 BHI 7D4A
        mov(imm(80), reg(5), 0x7D48);                           // 7D44 MOV #120,R5
        br(0x7D54);                                             // 7D48 BR 7D54
    } else {
        cmp(reg(2), imm(3), 0x7D4E);                            // 7D4A CMP R2,#3
        if (!beq(0x7D54, 0x7D50))                               // 7D4E BEQ 7D54
            mov(imm(40), reg(5), 0x7D54);                       // 7D50 MOV #50,R5
    }
    cmpb(at(ram::terrain_code), imm(24), 0x7D5A);               // 7D54 CMPB @#terrain_code,#30
    if (!bne(0x7D66, 0x7D5C)) {                                 // 7D5A BNE 7D66
        cmp(reg(5), imm(80), 0x7D60);                           // 7D5C CMP R5,#120
        if (!bge(0x7D66, 0x7D62))                               // 7D60 BGE 7D66
            add(imm(40), reg(5), 0x7D66);                       // 7D62 ADD #50,R5
    }
    add(reg(5), reg(1), 0x7D68);                                // 7D66 ADD R5,R1
    movb(idx(1, RESULT_ROWS), reg(4), 0x7D6C);                  // 7D68 MOVB 45D1(R1),R4
    cmp(reg(2), imm(3), 0x7D70);                                // 7D6C CMP R2,#3
    if (!bne(0x7D84, 0x7D72)) {                                 // 7D70 BNE 7D84
        tst(reg(4), 0x7D74);                                    // 7D72 TST R4
        if (!bmi(0x7D84, 0x7D76)) {                             // 7D74 BMI 7D84
            decb(at(ram::freshness_refill), 0x7D7A);            // 7D76 DECB @#freshness_refill
            if (!bne(0x7D84, 0x7D7C)) {                         // 7D7A BNE 7D84
                clr(pre(SP), 0x7D7E);                           // 7D7C CLR -(SP)
                jsr(0x7D82, UPDATE_TABLE_0FB4);                 // 7D7E JSR PC,@#7DD6
                drop(0x7D82);                                   // 7D82 TST (SP)+
            }
        }
    }
    decb(idx(3, ram::stage_scores), 0x7D88);                    // 7D84 DECB 0FB4(R3)
    mov(reg(4), reg(0), 0x7D8A);                                // 7D88 MOV R4,R0
}

// B3:7ADA: scores a landing on every level but 3. Locals: bank B copy at (SP), bank A copy at
// 2(SP), the level at 4(SP), the half turns at 6(SP); 4 bytes further while the two words of
// the rotation's division stay pushed.
void score_landing(const Args&) {
    SteppedFrame frame(5, 0x7ADE);                              // 7ADA JSR R1,@#F162
    sub(imm(8), reg(SP), 0x7AE2);                               // 7ADE SUB #10,SP
    clr(idx(SP, 4), 0x7AE6);                                    // 7AE2 CLR 4(SP)
    movb(at(ram::level), idx(SP, 4), 0x7AEC);                   // 7AE6 MOVB @#level,4(SP)
    cmpb(at(ram::level), imm(4), 0x7AF2);                       // 7AEC CMPB @#level,#4
    if (!bne(0x7B00, 0x7AF4)) {                                 // 7AF2 BNE 7B00
        tstb(at(ram::landing_flag), 0x7AF8);                    // 7AF4 TSTB @#landing_flag
        if (!beq(0x7B00, 0x7AFA)) {                             // 7AF8 BEQ 7B00
            add(imm(8), reg(SP), 0x7AFE);                       // 7AFA ADD #10,SP
            frame.leave();                                      // 7AFE RTS PC
            return;
        }
    }
    mov(at(ram::bank_b_copy), ind(SP), 0x7B04);                 // 7B00 MOV @#bank_b_copy,(SP)
    mov(at(ram::bank_a_copy), idx(SP, 2), 0x7B0A);              // 7B04 MOV @#bank_a_copy,2(SP)
    set_b(ram::landing_flag, 1, 0x7B10);                        // 7B0A MOVB #1,@#landing_flag
    incb(at(ram::landing_mode), 0x7B14);                        // 7B10 INCB @#landing_mode
    select_bank_a(0x7B14, BANK_A_SCORE);                        // 7B14 window A: 0x2400
    // Quarter turns: (|rotation| + 36) / 72, at most 15.
    mov(at(AIR_ROTATION), reg(0), 0x7B24);                      // 7B20 MOV @#02F4,R0
    if (!bpl(0x7B28, 0x7B26))                                   // 7B24 BPL 7B28
        neg(reg(0), 0x7B28);                                    // 7B26 NEG R0
    add(imm(36), reg(0), 0x7B2C);                               // 7B28 ADD #44,R0
    mov(reg(0), pre(SP), 0x7B2E);                               // 7B2C MOV R0,-(SP)
    mov(imm(72), pre(SP), 0x7B32);                              // 7B2E MOV #110,-(SP)
    jsr(0x7B36, DIVIDE);                                        // 7B32 JSR PC,@#90A6
    cmp(reg(0), imm(15), 0x7B3A);                               // 7B36 CMP R0,#17
    if (!ble(0x7B40, 0x7B3C))                                   // 7B3A BLE 7B40
        mov(imm(15), reg(0), 0x7B40);                           // 7B3C MOV #17,R0
    mov(reg(0), reg(3), 0x7B42);                                // 7B40 MOV R0,R3
    // Air time: over 56 frames a long jump (R3 = -1), 41-56 frames the second freshness group.
    mov(at(ram::frame_count), reg(4), 0x7B46);                  // 7B42 MOV @#frame_count,R4
    sub(at(TAKEOFF_FRAME), reg(4), 0x7B4A);                     // 7B46 SUB @#0FAC,R4
    cmp(reg(4), imm(56), 0x7B4E);                               // 7B4A CMP R4,#70
    if (!ble(0x7B56, 0x7B50)) {                                 // 7B4E BLE 7B56
        mov(imm(0xFFFF), reg(3), 0x7B54);                       // 7B50 MOV #-1,R3
        br(0x7B60);                                             // 7B54 BR 7B60
    } else {
        cmp(reg(4), imm(40), 0x7B5A);                           // 7B56 CMP R4,#50
        if (!ble(0x7B60, 0x7B5C))                               // 7B5A BLE 7B60
            add(imm(16), reg(3), 0x7B60);                       // 7B5C ADD #20,R3
    }
    add(imm(4), reg(4), 0x7B64);                                // 7B60 ADD #4,R4
    asr(reg(4), 0x7B66);                                        // 7B64 ASR R4
    asr(reg(4), 0x7B68);                                        // 7B66 ASR R4
    asr(reg(4), 0x7B6A);                                        // 7B68 ASR R4
    cmp(reg(4), imm(15), 0x7B6E);                               // 7B6A CMP R4,#17
    if (!ble(0x7B74, 0x7B70))                                   // 7B6E BLE 7B74
        mov(imm(15), reg(4), 0x7B74);                           // 7B70 MOV #17,R4
    // Drop units: the signed high byte of the drop, halved.
    mov(at(TAKEOFF_HEIGHT), reg(1), 0x7B78);                    // 7B74 MOV @#0FA8,R1
    sub(at(ram::obj_height), reg(1), 0x7B7C);                   // 7B78 SUB @#06B0,R1
    swab(reg(1), 0x7B7E);                                       // 7B7C SWAB R1
    movb(reg(1), reg(2), 0x7B80);                               // 7B7E MOVB R1,R2
    asr(reg(2), 0x7B82);                                        // 7B80 ASR R2
    clr(reg(1), 0x7B84);                                        // 7B82 CLR R1      the sum
    tst(at(ram::skater_speed), 0x7B88);                         // 7B84 TST @#skater_speed
    if (!bpl(0x7B96, 0x7B8A)) {                                 // 7B88 BPL 7B96
        cmpb(at(ram::level), imm(2), 0x7B90);                   // 7B8A CMPB @#level,#2
        if (!bne(0x7B96, 0x7B92))                               // 7B90 BNE 7B96
            mov(imm(1), reg(1), 0x7B96);                        // 7B92 MOV #1,R1
    }
    tst(at(TAKEOFF_SPEED), 0x7B9A);                             // 7B96 TST @#0FAA
    if (!bpl(0x7BAA, 0x7B9C)) {                                 // 7B9A BPL 7BAA
        mov(idx(SP, 8), reg(5), 0x7BA0);                        // 7B9C MOV 10(SP),R5
        movb(idx(5, BACKWARDS_BONUS), reg(5), 0x7BA4);          // 7BA0 MOVB 451C(R5),R5
        bic(imm(0xFF00), reg(5), 0x7BA8);                       // 7BA4 BIC #177400,R5
        add(reg(5), reg(1), 0x7BAA);                            // 7BA8 ADD R5,R1
    }
    // A crash or a hazard tile scores nothing.
    bool failed = true;
    cmpb(at(ram::skater_state), imm(1), 0x7BB0);                // 7BAA CMPB @#skater_state,#1
    if (!beq(0x7BCA, 0x7BB2)) {                                 // 7BB0 BEQ 7BCA
        cmpb(at(ram::tile_events), imm(18), 0x7BB8);            // 7BB2 CMPB @#tile_events,#22
        if (!beq(0x7BCA, 0x7BBA)) {                             // 7BB8 BEQ 7BCA
            cmpb(at(ram::tile_events), imm(11), 0x7BC0);        // 7BBA CMPB @#tile_events,#13
            if (!beq(0x7BCA, 0x7BC2)) {                         // 7BC0 BEQ 7BCA
                cmpb(at(ram::tile_events), imm(19), 0x7BC8);    // 7BC2 CMPB @#tile_events,#23
                failed = !bne(0x7BD2, 0x7BCA);                  // 7BC8 BNE 7BD2
            }
        }
    }
    if (failed) {
        mov(imm(0xFFFF), reg(0), 0x7BCE);                       // 7BCA MOV #-1,R0
        jmp(0x7D8A);                                            // 7BCE JMP @#7D8A
    } else {
        asr(reg(0), 0x7BD4);                                    // 7BD2 ASR R0      half turns
        mov(reg(0), idx(SP, 10), 0x7BD8);                       // 7BD4 MOV R0,12(SP)
        cmp(idx(SP, 8), imm(4), 0x7BDE);                        // 7BD8 CMP 10(SP),#4
        if (!bne(0x7C6E, 0x7BE0))                               // 7BDE BNE 7C6E
            level4_result();
        else
            other_result();
    }
    award_landing();
    // 7DB6: both banks back from the locals.
    mov(idx(SP, 4), at(ram::bank_b_copy), 0x7DBC);              // 7DB6 MOV 4(SP),@#bank_b_copy
    mov(idx(SP, 6), at(ram::bank_a_copy), 0x7DC2);              // 7DBC MOV 6(SP),@#bank_a_copy
    copy_w(ram::bank_a_copy, io::BANK_A, 0x7DC8);               // 7DC2 MOV @#bank_a_copy,@#1400
    copy_w(ram::bank_b_copy, io::BANK_B, 0x7DCE);               // 7DC8 MOV @#bank_b_copy,@#1402
    drop2(0x7DCE);                                              // 7DCE CMP (SP)+,(SP)+
    add(imm(8), reg(SP), 0x7DD4);                               // 7DD0 ADD #10,SP
    frame.leave();                                              // 7DD4 RTS PC
}

// B3:7E98: the landing score of level 3: a bonus for the first landing of a trick kind, the
// landing flag, and with skater_flags bit 6 an air-and-spin term; window A ends on 0x3800.
void score_landing_screen3(const Args&) {
    SteppedFrame frame(2, 0x7E9C);                              // 7E98 JSR R1,@#F138
    select_bank_a(0x7E9C, BANK_A_DATA);                         // 7E9C window A: 0x2000
    cmpb(at(ram::skater_state), imm(1), 0x7EAE);                // 7EA8 CMPB @#skater_state,#1
    if (!beq(0x7F3A, 0x7EB0)) {                                 // 7EAE BEQ 7F3A
        clr(reg(1), 0x7EB2);                                    // 7EB0 CLR R1      the sum
        clr(reg(2), 0x7EB4);                                    // 7EB2 CLR R2
        bisb(at(ram::trick_kind), reg(2), 0x7EB8);              // 7EB4 BISB @#trick_kind,R2
        tstb(idx(2, ram::stage_scores), 0x7EBC);                // 7EB8 TSTB 0FB4(R2)
        if (!bne(0x7EC6, 0x7EBE)) {                             // 7EBC BNE 7EC6
            bisb(idx(2, S3_FIRST_BONUS), reg(1), 0x7EC2);       // 7EBE BISB 5F40(R2),R1
            incb(idx(2, ram::stage_scores), 0x7EC6);            // 7EC2 INCB 0FB4(R2)
        }
        clr(reg(0), 0x7EC8);                                    // 7EC6 CLR R0
        bisb(at(ram::landing_flag), reg(0), 0x7ECC);            // 7EC8 BISB @#landing_flag,R0
        add(reg(0), reg(1), 0x7ECE);                            // 7ECC ADD R0,R1
        bitb(imm(0x40), at(LEVEL3_FLAGS), 0x7ED4);              // 7ECE BITB #100,@#0324
        if (!beq(0x7F1E, 0x7ED6)) {                             // 7ED4 BEQ 7F1E
            mov(at(ram::frame_count), reg(2), 0x7EDA);          // 7ED6 MOV @#frame_count,R2
            sub(at(TAKEOFF_FRAME), reg(2), 0x7EDE);             // 7EDA SUB @#0FAC,R2
            asr(reg(2), 0x7EE0);                                // 7EDE ASR R2
            asr(reg(2), 0x7EE2);                                // 7EE0 ASR R2
            asr(reg(2), 0x7EE4);                                // 7EE2 ASR R2
            asr(reg(2), 0x7EE6);                                // 7EE4 ASR R2
            cmp(reg(2), imm(7), 0x7EEA);                        // 7EE6 CMP R2,#7
            if (!ble(0x7EF0, 0x7EEC))                           // 7EEA BLE 7EF0
                mov(imm(7), reg(2), 0x7EF0);                    // 7EEC MOV #7,R2
            mov(at(AIR_ROTATION), reg(0), 0x7EF4);              // 7EF0 MOV @#02F4,R0
            if (!bpl(0x7EF8, 0x7EF6))                           // 7EF4 BPL 7EF8
                neg(reg(0), 0x7EF8);                            // 7EF6 NEG R0
            mov(reg(0), pre(SP), 0x7EFA);                       // 7EF8 MOV R0,-(SP)
            mov(imm(144), pre(SP), 0x7EFE);                     // 7EFA MOV #220,-(SP)
            jsr(0x7F02, DIVIDE);                                // 7EFE JSR PC,@#90A6
            cmp(reg(0), imm(7), 0x7F06);                        // 7F02 CMP R0,#7
            if (!ble(0x7F0C, 0x7F08))                           // 7F06 BLE 7F0C
                mov(imm(7), reg(0), 0x7F0C);                    // 7F08 MOV #7,R0
            asl(reg(0), 0x7F0E);                                // 7F0C ASL R0
            asl(reg(0), 0x7F10);                                // 7F0E ASL R0
            asl(reg(0), 0x7F12);                                // 7F10 ASL R0
            add(reg(2), reg(0), 0x7F14);                        // 7F12 ADD R2,R0
            clr(reg(2), 0x7F16);                                // 7F14 CLR R2
            bisb(idx(0, S3_AIR_SPIN), reg(2), 0x7F1A);          // 7F16 BISB 5F00(R0),R2
            add(reg(2), reg(1), 0x7F1C);                        // 7F1A ADD R2,R1
            drop2(0x7F1C);                                      // 7F1C CMP (SP)+,(SP)+
        }
        inc(reg(1), 0x7F20);                                    // 7F1E INC R1
        asr(reg(1), 0x7F22);                                    // 7F20 ASR R1
        mov(reg(1), pre(SP), 0x7F24);                           // 7F22 MOV R1,-(SP)
        jsr(0x7F28, START_OBJECT4_F);                           // 7F24 JSR PC,@#F064
        mov(reg(0), reg(1), 0x7F2A);                            // 7F28 MOV R0,R1
        asl(reg(1), 0x7F2C);                                    // 7F2A ASL R1
        add(idx(1, POINTS), at(ram::park_points), 0x7F32);      // 7F2C ADD FCFC(R1),@#park_points
        bisb(imm(4), at(ram::redraw_flags), 0x7F38);            // 7F32 BISB #4,@#redraw_flags
        drop(0x7F38);                                           // 7F38 TST (SP)+
    }
    select_bank_a(0x7F3A, BANK_A_CODE);                         // 7F3A window A: 0x3800
    frame.leave();                                              // 7F46 RTS PC
}

// B3:7E44: the time from the end of a jump or fall to normal rolling: (frames - 30) >> 3 as
// the result, its points to the park or to the score. R1 kept.
void frame_delta_bonus(const Args&) {
    mov(reg(1), pre(SP), 0x7E46);                               // 7E44 MOV R1,-(SP)
    cmpb(at(ram::level), imm(4), 0x7E4C);                       // 7E46 CMPB @#level,#4
    if (!beq(0x7E90, 0x7E4E)) {                                 // 7E4C BEQ 7E90
        mov(at(ram::frame_count), reg(1), 0x7E52);              // 7E4E MOV @#frame_count,R1
        sub(at(ram::saved_frame), reg(1), 0x7E56);              // 7E52 SUB @#saved_frame,R1
        sub(imm(30), reg(1), 0x7E5A);                           // 7E56 SUB #36,R1
        asr(reg(1), 0x7E5C);                                    // 7E5A ASR R1
        asr(reg(1), 0x7E5E);                                    // 7E5C ASR R1
        asr(reg(1), 0x7E60);                                    // 7E5E ASR R1
        mov(reg(1), pre(SP), 0x7E62);                           // 7E60 MOV R1,-(SP)
        jsr(0x7E66, START_OBJECT4_F);                           // 7E62 JSR PC,@#F064
        drop(0x7E66);                                           // 7E66 TST (SP)+
        tst(reg(0), 0x7E6A);                                    // 7E68 TST R0
        if (!bmi(0x7E90, 0x7E6C)) {                             // 7E6A BMI 7E90
            mov(reg(0), reg(1), 0x7E6E);                        // 7E6C MOV R0,R1
            asl(reg(1), 0x7E70);                                // 7E6E ASL R1
            cmpb(at(ram::level), imm(2), 0x7E76);               // 7E70 CMPB @#level,#2
            if (!blos(0x7E86, 0x7E78)) {                        // 7E76 BLOS 7E86
                add(idx(1, POINTS), at(ram::park_points), 0x7E7E);  // 7E78 ADD FCFC(R1),@#park_points
                bisb(imm(4), at(ram::redraw_flags), 0x7E84);    // 7E7E BISB #4,@#redraw_flags
                br(0x7E90);                                     // 7E84 BR 7E90
            } else {
                mov(idx(1, POINTS), pre(SP), 0x7E8A);           // 7E86 MOV FCFC(R1),-(SP)
                jsr(0x7E8E, ADD_SCORE);                         // 7E8A JSR PC,@#EF24
                drop(0x7E8E);                                   // 7E8E TST (SP)+
            }
        }
    }
    mov(post(SP), reg(1), 0x7E92);                              // 7E90 MOV (SP)+,R1
}                                                               // 7E92 RTS PC

// ---------------------------------------------------------------------------------------------
// Time bar and park countdown

// B3:78BE: the time bar of the status line (16 cells in the town, 20 in a park) and the end of
// the town time when the timer is 0 in the town.
void update_time_bar() {
    mov(at(ram::player_timer), reg(0), 0x78C2);                 // 78BE MOV @#player_timer,R0
    bool time_up = false;
    if (!bne(0x78CA, 0x78C4)) {                                 // 78C2 BNE 78CA
        tstb(at(ram::level), 0x78C8);                           // 78C4 TSTB @#level
        time_up = beq(0x797E, 0x78CA);                          // 78C8 BEQ 797E
    }
    if (time_up) {
        bit(imm(1), at(ram::no_time_limit), 0x7984);            // 797E BIT #1,@#no_time_limit
        if (bne(0x797C, 0x7986)) return;                        // 7984 BNE 797C
        tstb(at(ram::park_state), 0x798A);                      // 7986 TSTB @#park_state
        if (bne(0x797C, 0x798C)) return;                        // 798A BNE 797C
        cmpb(at(ram::skater_state), imm(1), 0x7992);            // 798C CMPB @#skater_state,#1
        if (beq(0x797C, 0x7994)) return;                        // 7992 BEQ 797C
        set_b(ram::game_state, 1, 0x799A);                      // 7994 MOVB #1,@#game_state
        mov(imm(FRAME_BLOCK), pre(SP), 0x799E);                 // 799A MOV #5DEE,-(SP)
        mov(imm(1), pre(SP), 0x79A2);                           // 799E MOV #1,-(SP)
        jsr(0x79A6, DRAW_TILE_BLOCK);                           // 79A2 JSR PC,@#EAD4
        mov(imm(228), reg(0), 0x79AA);                          // 79A6 MOV #344,R0
        jsr(0x79AE, DRAW_STRING_LARGE);                         // 79AA JSR PC,@#8AB6
        set_w(ram::text_attr, 0x6000, 0x79B4);                  // 79AE MOV #60000,@#text_attr
        mov(imm(TIME_UP_BLOCK), idx(SP, 2), 0x79BA);            // 79B4 MOV #5F06,2(SP)
        clr(ind(SP), 0x79BC);                                   // 79BA CLR (SP)
        jsr(0x79C0, DRAW_TILE_BLOCK);                           // 79BC JSR PC,@#EAD4
        mov(imm(161), pre(SP), 0x79C4);                         // 79C0 MOV #241,-(SP)
        jsr(0x79C8, 0x8E78);                                    // 79C4 JSR PC,@#8E78 queue_sound
        jsr(0x79CC, SET_0EB4);                                  // 79C8 JSR PC,@#E02E
        add(imm(6), reg(SP), 0x79D0);                           // 79CC ADD #6,SP
        return;                                                 // 79D0 RTS PC
    }
    bitb(imm(4), at(ram::redraw_flags), 0x78D0);                // 78CA BITB #4,@#redraw_flags
    if (beq(0x797C, 0x78D2)) return;                            // 78D0 BEQ 797C
    tstb(at(TIME_BAR_HOLD), 0x78D6);                            // 78D2 TSTB @#0F36
    if (bne(0x797C, 0x78D8)) return;                            // 78D6 BNE 797C
    tstb(at(ram::park_state), 0x78DC);                          // 78D8 TSTB @#park_state
    if (!bne(0x78E4, 0x78DE)) {                                 // 78DC BNE 78E4
        mov(at(ram::player_timer), reg(1), 0x78E2);             // 78DE MOV @#player_timer,R1
        br(0x790A);                                             // 78E2 BR 790A
    } else {
        cmpb(at(ram::park_number), imm(2), 0x78EA);             // 78E4 CMPB @#park_number,#2
        if (!bcc(0x78F2, 0x78EC)) {                             // 78EA BHIS 78F2
            mov(at(ram::park_timer), reg(1), 0x78F0);           // 78EC MOV @#park_timer,R1
            br(0x790A);                                         // 78F0 BR 790A
        } else {
            mov(at(ram::park_points), reg(1), 0x78F6);          // 78F2 MOV @#park_points,R1
            for (u16 pc = 0x78F6; pc < 0x7900; pc += 2)
                asr(reg(1), static_cast<u16>(pc + 2));          // 78F6-78FE ASR R1 (five times)
            cmpb(at(ram::park_number), imm(2), 0x7906);         // 7900 CMPB @#park_number,#2
            if (!bne(0x790A, 0x7908))                           // 7906 BNE 790A
                asr(reg(1), 0x790A);                            // 7908 ASR R1
        }
    }
    bicb(imm(4), at(ram::redraw_flags), 0x7910);                // 790A BICB #4,@#redraw_flags
    mov(reg(1), reg(2), 0x7912);                                // 7910 MOV R1,R2
    asr(reg(2), 0x7914);                                        // 7912 ASR R2
    asr(reg(2), 0x7916);                                        // 7914 ASR R2
    asr(reg(2), 0x7918);                                        // 7916 ASR R2
    asl(reg(2), 0x791A);                                        // 7918 ASL R2      F
    bic(imm(0xFFF8), reg(1), 0x791E);                           // 791A BIC #177770,R1   P
    select_video_page0(0x7922);                                 // 791E JSR: video page 0
    set_w(ram::text_attr, 0x4000, 0x7928);                      // 7922 MOV #40000,@#text_attr
    tstb(at(ram::park_state), 0x792C);                          // 7928 TSTB @#park_state
    if (!bne(0x793A, 0x792E)) {                                 // 792C BNE 793A
        set_w(ram::text_cursor, 0x224E, 0x7934);                // 792E MOV #22116,@#text_cursor
        mov(imm(30), reg(3), 0x7938);                           // 7934 MOV #36,R3
        br(0x7944);                                             // 7938 BR 7944
    } else {
        set_w(ram::text_cursor, 0x2252, 0x7940);                // 793A MOV #22122,@#text_cursor
        mov(imm(38), reg(3), 0x7944);                           // 7940 MOV #46,R3
    }
    do {
        cmp(reg(3), reg(2), 0x7946);                            // 7944 CMP R3,R2
        if (bgt(0x7952, 0x7948)) {                              // 7946 BGT 7952
            mov(imm(158), reg(0), 0x7956);                      // 7952 MOV #236,R0
            br(0x795C);                                         // 7956 BR 795C
        } else if (blt(0x7958, 0x794A)) {                       // 7948 BLT 7958
            mov(imm(150), reg(0), 0x795C);                      // 7958 MOV #226,R0
        } else {
            mov(imm(158), reg(0), 0x794E);                      // 794A MOV #236,R0
            sub(reg(1), reg(0), 0x7950);                        // 794E SUB R1,R0
            br(0x795C);                                         // 7950 BR 795C
        }
        mov(at(ram::text_cursor), reg(4), 0x7960);              // 795C MOV @#text_cursor,R4
        mov(at(ram::text_attr), ind(4), 0x7964);                // 7960 MOV @#text_attr,(R4)
        bis(reg(0), ind(4), 0x7966);                            // 7964 BIS R0,(R4)
        mov(ind(4), idx(4, 128), 0x796A);                       // 7966 MOV (R4),200(R4)
        add(imm(9), idx(4, 128), 0x7970);                       // 796A ADD #11,200(R4)
        sub(imm(2), at(ram::text_cursor), 0x7976);              // 7970 SUB #2,@#text_cursor
        sub(imm(2), reg(3), 0x797A);                            // 7976 SUB #2,R3
    } while (bge(0x7944, 0x797C));                              // 797A BGE 7944
}                                                               // 797C RTS PC

// B3:79D4: park_countdown in large digits when redraw bit 4 is set; one digit with a large
// blank before it below 10.
void draw_countdown() {
    bitb(imm(0x10), at(ram::redraw_flags), 0x79DA);             // 79D4 BITB #20,@#redraw_flags
    if (beq(0x7A36, 0x79DC)) return;                            // 79DA BEQ 7A36
    bicb(imm(0x10), at(ram::redraw_flags), 0x79E2);             // 79DC BICB #20,@#redraw_flags
    select_video_page0(0x79E6);                                 // 79E2 JSR: video page 0
    set_w(ram::text_attr, 0xC000, 0x79EC);                      // 79E6 MOV #140000,@#text_attr
    bool top = true;
    tstb(at(ram::level), 0x79F0);                               // 79EC TSTB @#level
    if (!beq(0x7A02, 0x79F2)) {                                 // 79F0 BEQ 7A02
        cmpb(at(ram::level), imm(7), 0x79F8);                   // 79F2 CMPB @#level,#7
        top = beq(0x7A02, 0x79FA);                              // 79F8 BEQ 7A02
    }
    if (!top) {
        set_w(ram::text_cursor, 0x35BC, 0x7A00);                // 79FA MOV #32674,@#text_cursor
        br(0x7A08);                                             // 7A00 BR 7A08
    } else {
        set_w(ram::text_cursor, 0x213C, 0x7A08);                // 7A02 MOV #20474,@#text_cursor
    }
    push_w(ram::park_countdown, 0x7A0C);                        // 7A08 MOV @#park_countdown,-(SP)
    clr(pre(SP), 0x7A0E);                                       // 7A0C CLR -(SP)
    mov(imm(2), pre(SP), 0x7A12);                               // 7A0E MOV #2,-(SP)
    mov(imm(1), pre(SP), 0x7A16);                               // 7A12 MOV #1,-(SP)
    clr(pre(SP), 0x7A18);                                       // 7A16 CLR -(SP)
    jsr(0x7A1C, PRINT_NUMBER_LARGE);                            // 7A18 JSR PC,@#BA9A
    cmp(at(ram::park_countdown), imm(9), 0x7A22);               // 7A1C CMP @#park_countdown,#11
    if (!bgt(0x7A32, 0x7A24)) {                                 // 7A22 BGT 7A32
        sub(imm(8), at(ram::text_cursor), 0x7A2A);              // 7A24 SUB #10,@#text_cursor
        mov(imm(32), reg(0), 0x7A2E);                           // 7A2A MOV #40,R0
        jsr(0x7A32, DRAW_LARGE_CHAR);                           // 7A2E JSR PC,@#8B52
    }
    add(imm(10), reg(SP), 0x7A36);                              // 7A32 ADD #12,SP
}                                                               // 7A36 RTS PC

// B3:7A3A: once a frame. Levels 1 and 2: park_timer - 1 every 16 frames in state 3 unless
// the skater is being rescued. Other levels: the countdown, one second every 60 frames.
void tick_countdown() {
    bool timed_park = true;
    cmpb(at(ram::level), imm(1), 0x7A40);                       // 7A3A CMPB @#level,#1
    if (!beq(0x7A4A, 0x7A42)) {                                 // 7A40 BEQ 7A4A
        cmpb(at(ram::level), imm(2), 0x7A48);                   // 7A42 CMPB @#level,#2
        timed_park = !bne(0x7A74, 0x7A4A);                      // 7A48 BNE 7A74
    }
    if (timed_park) {
        tst(at(ram::park_timer), 0x7A4E);                       // 7A4A TST @#park_timer
        if (ble(0x7A92, 0x7A50)) return;                        // 7A4E BLE 7A92
        bit(imm(15), at(ram::frame_count), 0x7A56);             // 7A50 BIT #17,@#frame_count
        if (bne(0x7A92, 0x7A58)) return;                        // 7A56 BNE 7A92
        cmpb(at(ram::park_state), imm(3), 0x7A5E);              // 7A58 CMPB @#park_state,#3
        if (bne(0x7A92, 0x7A60)) return;                        // 7A5E BNE 7A92
        cmpb(at(ram::skater_state), imm(5), 0x7A66);            // 7A60 CMPB @#skater_state,#5
        if (beq(0x7A92, 0x7A68)) return;                        // 7A66 BEQ 7A92
        dec(at(ram::park_timer), 0x7A6C);                       // 7A68 DEC @#park_timer
        bisb(imm(4), at(ram::redraw_flags), 0x7A72);            // 7A6C BISB #4,@#redraw_flags
        br(0x7A92);                                             // 7A72 BR 7A92
        return;
    }
    tstb(at(ram::countdown_frames), 0x7A78);                    // 7A74 TSTB @#countdown_frames
    if (beq(0x7A92, 0x7A7A)) return;                            // 7A78 BEQ 7A92
    decb(at(ram::countdown_frames), 0x7A7E);                    // 7A7A DECB @#countdown_frames
    if (bne(0x7A92, 0x7A80)) return;                            // 7A7E BNE 7A92
    dec(at(ram::park_countdown), 0x7A84);                       // 7A80 DEC @#park_countdown
    if (!beq(0x7A8C, 0x7A86))                                   // 7A84 BEQ 7A8C
        set_b(ram::countdown_frames, 60, 0x7A8C);               // 7A86 MOVB #74,@#countdown_frames
    bisb(imm(0x10), at(ram::redraw_flags), 0x7A92);             // 7A8C BISB #20,@#redraw_flags
}                                                               // 7A92 RTS PC

// ---------------------------------------------------------------------------------------------
// Status line, park mode and park loading, camera, rescue trail, object slot 4, hints and the
// palette animation: the routines' callees and ROM data.

constexpr u16 BANK_A_SYMBOLS = 0x1800;      // page A5: tile blocks, ticket symbols
constexpr u16 DRAW_TEXT_BLOCK_3X3 = 0x4984; // page A5
constexpr u16 QUEUE_SOUND = 0x8E78;
constexpr u16 FLUSH_TEXT_LIST = 0xA8FE;
constexpr u16 QUEUE_MESSAGE = 0xA974;
constexpr u16 PRINT_NUMBER_SMALL = 0xBA96;
constexpr u16 UPDATE_TIME_BAR = 0x78BE;     // page B3
constexpr u16 DRAW_CASH_METER = 0x739A;

constexpr u16 PLAYER_ATTR = 0x51DE;         // page A7: text attribute by player
constexpr u16 CASH_FIELD = 0x51E2;          // page A7: cash field offset by player
constexpr u16 CASH_THRESHOLDS = 0x523E;     // page A7: words n = 1-4 at + 2n
constexpr u16 PLAYER_FRAME = 0x5DCE;        // page A5 tile blocks
constexpr u16 NEXT_TICKET_FRAME = 0x5DF6;
constexpr u16 PARK_FRAMES_12 = 0x5E56;
constexpr u16 PARK_FRAMES_34 = 0x5EA6;
constexpr u16 PARK_STEP_BLOCKS_1 = 0x5E83;  // bank 0x2000: byte per park step, by park
constexpr u16 PARK_STEP_BLOCKS_2 = 0x5E8D;
constexpr u16 PARK_STEP_BLOCKS_3 = 0x5EA1;
constexpr u16 PARK_STEP_BLOCKS_4 = 0x5E97;
constexpr u16 TWO_PLAYER_MESSAGE = 0x75EA;  // message data (window B, bank 0x2800)
constexpr u16 SECOND_TURN_MESSAGE = 0x76F0;

constexpr u16 SCORE_LEFT = 0x2204;          // text layer: row 4, column 2
constexpr u16 SCORE_RIGHT = 0x2262;         // row 4, column 49
constexpr u16 NEXT_TICKET_CURSOR = 0x3746;  // row 46, column 35
constexpr u16 OTHER_TICKETS = ram::other_player_block + (ram::park_tickets - ram::player_block);


// ---------------------------------------------------------------------------------------------
// Park mode and turn flow

constexpr u16 CALL_CF5E_KEEP_BANKS = 0xE106;
constexpr u16 INSTALL_INTERRUPTS_A = 0x81AA;
constexpr u16 INSTALL_INTERRUPTS_B = 0x820C;
constexpr u16 START_VIEW = 0x8328;
constexpr u16 CLEAR_PLAYFIELD = 0x8CE8;
constexpr u16 CLEAR_PLAYFIELD_RAM = 0x8D2C;
constexpr u16 WAIT_VBLANK = 0x8D50;
constexpr u16 WAIT_FRAMES = 0x8D74;
constexpr u16 WIPE_SCREEN_OUT = 0x8F74;
constexpr u16 WIPE_SCREEN_IN = 0x8FD0;
constexpr u16 QUEUE_FOUR_SOUNDS = 0x9182;
constexpr u16 MUL16 = 0x80D8;
constexpr u16 RUN_TEXT_SCRIPT = 0xA9FC;
constexpr u16 CLEAR_OBJECTS_AND_TEXT = 0xBA2E;
constexpr u16 SHOW_OBJECT = 0xB4B6;
constexpr u16 UPDATE_MARKED_SLOTS = 0xD0F4;
constexpr u16 UPDATE_HIGH_SLOTS = 0xD15C;
constexpr u16 SETUP_LEVEL_SLOTS = 0xD19C;
constexpr u16 LOAD_TEXT_PALETTE = 0xDA74;
constexpr u16 SWAP_PLAYERS = 0xE730;
constexpr u16 SHOW_SCREEN_OBJECTS = 0xEDB2;
constexpr u16 SET_TILE_BANK = 0xEEE6;
constexpr u16 UPDATE_TICKET_BITS = 0x55DE;  // page A7
constexpr u16 ADD_PARK_COUNTER = 0x65D6;    // page B3
constexpr u16 LOAD_PARK = 0x6A6E;
constexpr u16 NEXT_TURN = 0x6D40;
constexpr u16 SET_MEDAL_LEVEL = 0x6E38;
constexpr u16 END_OF_PARK_SCREEN = 0x6E92;
constexpr u16 CHOOSE_PARK_LEVEL = 0x7140;
constexpr u16 DRAW_STATUS_LINE = 0x7446;
constexpr u16 UPDATE_STATUS_DISPLAY = 0x77B4;
constexpr u16 DRAW_COUNTDOWN = 0x79D4;

constexpr u16 BIT_MASK_TABLE = 0xFC74;      // fixed program: bit of park / hint n
constexpr u16 END_SOUNDS = 0xFE6B;          // by level: sound of an early end
constexpr u16 MEDAL_CASH = 0xFE8C;          // by medal level: cash multiplier
constexpr u16 MEDAL_SOUNDS = 0xFE9A;        // by medal level: sound of a result icon
constexpr u16 TOWN_START_X = 0x5646;        // page A7, by park (4: the first start)
constexpr u16 TOWN_START_Y = 0x5650;
constexpr u16 TOWN_START_C = 0x565A;
constexpr u16 TOWN_START_D = 0x5660;
constexpr u16 TOWN_TILE_BANKS = 0x567A;
constexpr u16 ICON_X = 0x5DAA;              // bank 0x2000: result icons by park + row
constexpr u16 ICON_Y = 0x5DCA;
constexpr u16 ICON_CELL = 0x5DEA;
constexpr u16 MEDAL_RESULT = ram::medal_levels + 1;     // result of turn n at + n
constexpr u16 OTHER_MEDAL_LEVELS = ram::other_player_block + (ram::medal_levels - ram::player_block);
constexpr u16 PARK_TIME_MESSAGE = 0x766C;
constexpr u16 MEDAL_MESSAGE = 0x7676;
constexpr u16 NO_MEDAL_MESSAGE = 0x7696;
constexpr u16 POINTS_MESSAGE = 0x768C;
constexpr u16 TIME_MESSAGE = 0x7682;
constexpr u16 SCRIPT_TURN_OVER = 0x7724;    // text scripts (window B, bank 0x2800)
constexpr u16 SCRIPT_PHASE0 = 0x772E;
constexpr u16 SCRIPT_NEXT_PLAYER = 0x773C;
constexpr u16 SCRIPT_TIE = 0x7746;
constexpr u16 SCRIPT_TIE2 = 0x774E;
constexpr u16 SCRIPT_SCORES = 0x775A;
constexpr u16 SCRIPT_BETTER = 0x7766;
constexpr u16 SCRIPT_RESULTS = 0x76B0;
constexpr u16 SCRIPT_TOTAL = 0x769E;
constexpr u16 MEDAL_MARK_CELL = 0x2A56;     // text layer
constexpr u16 RESULT_TOTAL_CURSOR = 0x2524;
constexpr u16 RESULT_ANIMS = 0x5A7C;        // animation of medal m, park p at + 2 (m + 4p)
constexpr u16 RESULT_DIGITS = 0x5EEA;       // character of step q at + 2q

// JMP @table(Rn) through a table of the routine's own entry points (27 cycles): the target is
// entry k of `entries`, k given by Rn, synced there. The table's words in the image are not
// read; the entries are the routine's own cases.
u16 jmp_entry(const u16* entries, unsigned k, [[maybe_unused]] u16 next) {
    KYX_LAYOUT(next, 4);
    const u16 target = entries[k];
    tick(target, 27);
    return target;
}

// The entries of the turn states 0-8.
constexpr u16 PARK_STATE_ENTRIES[9] = {0x6A08, 0x660A, 0x66BA, 0x674A, 0x6792,
                                       0x685E, 0x68BC, 0x6976, 0x69D2};

// parks_done |= bit_mask_table[park_number].
void mark_park(u16 pc) {
    movb(at(ram::park_number), reg(0), static_cast<u16>(pc + 4));         // MOVB @#park_number,R0
    bisb(idx(0, BIT_MASK_TABLE), at(ram::flow_park_bits), static_cast<u16>(pc + 10));  // BISB FC74(R0),@#parks_done
}

void park_state_1() {
    jsr(0x660E, CALL_CF5E_KEEP_BANKS);                          // 660A JSR PC,@#E106
    clrb(at(ram::game_state), 0x6612);                          // 660E CLRB @#game_state
    movb(at(ram::turn_phase), reg(1), 0x6616);                  // 6612 MOVB @#turn_phase,R1
    bool solo = true;
    cmp(reg(1), imm(4), 0x661A);                                // 6616 CMP R1,#4
    if (!beq(0x6622, 0x661C)) {                                 // 661A BEQ 6622
        tstb(at(ram::game_mode_flag), 0x6620);                  // 661C TSTB @#game_mode_flag
        solo = !bne(0x6644, 0x6622);                            // 6620 BNE 6644
    }
    if (solo) {
        mark_park(0x6622);                                      // 6622 park bit into parks_done
        jsr(0x6630, INSTALL_INTERRUPTS_B);                      // 662C JSR PC,@#820C
        mov(imm(0x42), pre(SP), 0x6634);                        // 6630 MOV #102,-(SP)
        jsr(0x6638, QUEUE_SOUND);                               // 6634 JSR PC,@#8E78
        drop(0x6638);                                           // 6638 TST (SP)+
        jsr(0x663E, WIPE_SCREEN_IN);                            // 663A JSR PC,@#8FD0
        jsr(0x6642, LOAD_PARK);                                 // 663E JSR PC,@#6A6E
        return;                                                 // 6642 RTS PC
    }
    tst(reg(1), 0x6646);                                        // 6644 TST R1
    if (!bne(0x6660, 0x6648)) {                                 // 6646 BNE 6660
        jsr(0x664C, INSTALL_INTERRUPTS_B);                      // 6648 JSR PC,@#820C
        jsr(0x6650, QUEUE_FOUR_SOUNDS);                         // 664C JSR PC,@#9182
        jsr(0x6654, SWAP_PLAYERS);                              // 6650 JSR PC,@#E730
        clr(at(ram::state_timer), 0x6658);                      // 6654 CLR @#state_timer
        set_b(ram::park_state, 7, 0x665E);                      // 6658 MOVB #7,@#park_state
        return;                                                 // 665E RTS PC
    }
    cmp(reg(1), imm(1), 0x6664);                                // 6660 CMP R1,#1
    if (!bne(0x6688, 0x6666)) {                                 // 6664 BNE 6688
        mark_park(0x6666);                                      // 6666 park bit into parks_done
        jsr(0x6674, INSTALL_INTERRUPTS_B);                      // 6670 JSR PC,@#820C
        jsr(0x6678, QUEUE_FOUR_SOUNDS);                         // 6674 JSR PC,@#9182
        jsr(0x667C, SWAP_PLAYERS);                              // 6678 JSR PC,@#E730
        jsr(0x6680, END_OF_PARK_SCREEN);                        // 667C JSR PC,@#6E92
        set_b(ram::turn_phase, 2, 0x6686);                      // 6680 MOVB #2,@#turn_phase
        br(0x663E);                                             // 6686 BR 663E
        resume_at(0x663E);
        jsr(static_cast<u16>(0x663E + 4), LOAD_PARK);
        return;
    }
    cmp(reg(1), imm(3), 0x668C);                                // 6688 CMP R1,#3
    if (beq(0x663E, 0x668E)) {                                  // 668C BEQ 663E
        jsr(static_cast<u16>(0x663E + 4), LOAD_PARK);
        return;
    }
    cmp(reg(1), imm(5), 0x6692);                                // 668E CMP R1,#5
    if (bne(0x66B2, 0x6694)) return;                            // 6692 BNE 66B2
    jsr(0x6698, INSTALL_INTERRUPTS_B);                          // 6694 JSR PC,@#820C
    jsr(0x669C, QUEUE_FOUR_SOUNDS);                             // 6698 JSR PC,@#9182
    jsr(0x66A0, WIPE_SCREEN_IN);                                // 669C JSR PC,@#8FD0
    jsr(0x66A4, UPDATE_MARKED_SLOTS);                           // 66A0 JSR PC,@#D0F4
    jsr(0x66A8, SWAP_PLAYERS);                                  // 66A4 JSR PC,@#E730
    clrb(at(ram::park_state), 0x66AC);                          // 66A8 CLRB @#park_state
    set_b(ram::game_state, 7, 0x66B2);                          // 66AC MOVB #7,@#game_state
}                                                               // 66B2 RTS PC

void park_state_2() {
    bool early = false;
    tstb(at(ram::park_event_9), 0x66BE);                        // 66BA TSTB @#0F27
    if (!beq(0x66EE, 0x66C0)) {                                 // 66BE BEQ 66EE
        tst(at(ram::no_time_limit), 0x66C4);                    // 66C0 TST @#no_time_limit
        early = !bne(0x66EE, 0x66C6);                           // 66C4 BNE 66EE
    }
    if (early) {
        cmpb(at(ram::park_number), imm(2), 0x66CC);             // 66C6 CMPB @#park_number,#2
        if (!bcs(0x66D4, 0x66CE))                               // 66CC BLO 66D4
            set_b(ram::countdown_frames, 60, 0x66D4);           // 66CE MOVB #74,@#countdown_frames
        incb(at(ram::park_state), 0x66D8);                      // 66D4 INCB @#park_state
        jsr(0x66DC, FLUSH_TEXT_LIST);                           // 66D8 JSR PC,@#A8FE
        movb(at(ram::level), reg(0), 0x66E0);                   // 66DC MOVB @#level,R0
        clr(pre(SP), 0x66E2);                                   // 66E0 CLR -(SP)
        movb(idx(0, END_SOUNDS), ind(SP), 0x66E6);              // 66E2 MOVB FE6B(R0),(SP)
        jsr(0x66EA, QUEUE_SOUND);                               // 66E6 JSR PC,@#8E78
        drop(0x66EA);                                           // 66EA TST (SP)+
        return;                                                 // 66EC RTS PC
    }
    tst(at(ram::state_timer), 0x66F2);                          // 66EE TST @#state_timer
    if (bne(0x66EC, 0x66F4)) return;                            // 66F2 BNE 66EC
    mov(imm(PARK_TIME_MESSAGE), pre(SP), 0x66F8);               // 66F4 MOV #766C,-(SP)
    mov(imm(180), pre(SP), 0x66FC);                             // 66F8 MOV #264,-(SP)
    mov(imm(1), pre(SP), 0x6700);                               // 66FC MOV #1,-(SP)
    jsr(0x6704, QUEUE_MESSAGE);                                 // 6700 JSR PC,@#A974
    add(imm(6), reg(SP), 0x6708);                               // 6704 ADD #6,SP
    mov(imm(0xFFFB), pre(SP), 0x670C);                          // 6708 MOV #-5,-(SP)
    jsr(0x6710, ADD_PARK_COUNTER);                              // 670C JSR PC,@#65D6
    mov(reg(0), post(SP), 0x6712);                              // 6710 MOV R0,(SP)+
    if (!bgt(0x6724, 0x6714)) {                                 // 6712 BGT 6724
        clr(at(ram::park_countdown), 0x6718);                   // 6714 CLR @#park_countdown
        clr(at(ram::park_timer), 0x671C);                       // 6718 CLR @#park_timer
        set_b(ram::park_state, 5, 0x6722);                      // 671C MOVB #5,@#park_state
        br(0x672A);                                             // 6722 BR 672A
    } else {
        set_w(ram::state_timer, 300, 0x672A);                   // 6724 MOV #454,@#state_timer
    }
    cmpb(at(ram::park_number), imm(2), 0x6730);                 // 672A CMPB @#park_number,#2
    if (!bcc(0x673E, 0x6732)) {                                 // 6730 BHIS 673E
        bisb(imm(4), at(ram::redraw_flags), 0x6738);            // 6732 BISB #4,@#redraw_flags
        jsr(0x673C, UPDATE_TIME_BAR);                           // 6738 JSR PC,@#78BE
        return;                                                 // 673C RTS PC
    }
    bisb(imm(0x10), at(ram::redraw_flags), 0x6744);             // 673E BISB #20,@#redraw_flags
    jsr(0x6748, DRAW_COUNTDOWN);                                // 6744 JSR PC,@#79D4
}                                                               // 6748 RTS PC

void park_state_3() {
    bool now = true;
    tstb(at(ram::park_event_10), 0x674E);                       // 674A TSTB @#0F28
    if (!bne(0x6776, 0x6750)) {                                 // 674E BNE 6776
        clr(pre(SP), 0x6752);                                   // 6750 CLR -(SP)
        jsr(0x6756, ADD_PARK_COUNTER);                          // 6752 JSR PC,@#65D6
        drop(0x6756);                                           // 6756 TST (SP)+
        tst(reg(0), 0x675A);                                    // 6758 TST R0
        if (bne(0x66EC, 0x675C)) return;                        // 675A BNE 66EC
        tstb(at(ram::park_event_10), 0x6760);                   // 675C TSTB @#0F28
        now = bne(0x6776, 0x6762);                              // 6760 BNE 6776
        if (!now) {
            movb(at(ram::park_number), reg(1), 0x6766);         // 6762 MOVB @#park_number,R1
            asr(reg(1), 0x6768);                                // 6766 ASR R1
            add(imm(0x5D), reg(1), 0x676C);                     // 6768 ADD #135,R1
            mov(reg(1), pre(SP), 0x676E);                       // 676C MOV R1,-(SP)
            jsr(0x6772, QUEUE_SOUND);                           // 676E JSR PC,@#8E78
            drop(0x6772);                                       // 6772 TST (SP)+
            br(0x6784);                                         // 6774 BR 6784
        }
    }
    if (now) {
        clrb(at(ram::countdown_frames), 0x677A);                // 6776 CLRB @#countdown_frames
        clr(at(ram::park_countdown), 0x677E);                   // 677A CLR @#park_countdown
        set_w(ram::state_timer, 20, 0x6784);                    // 677E MOV #24,@#state_timer
    }
    set_b(ram::park_state, 4, 0x678A);                          // 6784 MOVB #4,@#park_state
}                                                               // 678A RTS PC

// turns_played + 1 unless a game of two is in turn phase 0-2.
void count_turn(u16 pc) {
    tstb(at(ram::game_mode_flag), static_cast<u16>(pc + 4));              // TSTB @#game_mode_flag
    if (!beq(static_cast<u16>(pc + 14), static_cast<u16>(pc + 6))) {      // BEQ +
        cmpb(at(ram::turn_phase), imm(2), static_cast<u16>(pc + 12));     // CMPB @#turn_phase,#2
        if (blos(static_cast<u16>(pc + 18), static_cast<u16>(pc + 14))) return;  // BLOS ++
    }
    incb(at(ram::turns_played), static_cast<u16>(pc + 18));              // INCB @#turns_played
}

void park_state_4() {
    tst(at(ram::state_timer), 0x6796);                          // 6792 TST @#state_timer
    if (!beq(0x679A, 0x6798)) return;                           // 6796 BEQ 679A
                                                                // 6798 RTS PC
    jsr(0x679E, INSTALL_INTERRUPTS_B);                          // 679A JSR PC,@#820C
    mov(imm(0x53), pre(SP), 0x67A2);                            // 679E MOV #123,-(SP)
    jsr(0x67A6, QUEUE_SOUND);                                   // 67A2 JSR PC,@#8E78
    drop(0x67A6);                                               // 67A6 TST (SP)+
    mov(at(ram::park_timer), reg(0), 0x67AC);                   // 67A8 MOV @#park_timer,R0
    cmpb(at(ram::park_number), imm(2), 0x67B2);                 // 67AC CMPB @#park_number,#2
    if (!bcs(0x67B8, 0x67B4))                                   // 67B2 BLO 67B8
        mov(at(ram::park_points), reg(0), 0x67B8);              // 67B4 MOV @#park_points,R0
    mov(reg(0), at(ram::park_score), 0x67BC);                   // 67B8 MOV R0,@#park_score
    jsr(0x67C0, SET_MEDAL_LEVEL);                               // 67BC JSR PC,@#6E38
    movb(at(ram::turns_played), reg(1), 0x67C4);                // 67C0 MOVB @#turns_played,R1
    movb(idx(1, MEDAL_RESULT), reg(2), 0x67C8);                 // 67C4 MOVB 0262(R1),R2   b
    if (!bne(0x67D2, 0x67CA)) {                                 // 67C8 BNE 67D2
        set_b(ram::park_state, 5, 0x67D0);                      // 67CA MOVB #5,@#park_state
        return;                                                 // 67D0 RTS PC
    }
    asl(reg(2), 0x67D4);                                        // 67D2 ASL R2
    asl(reg(2), 0x67D6);                                        // 67D4 ASL R2
    swab(reg(2), 0x67D8);                                       // 67D6 SWAB R2
    bic(imm(0xFFFC), reg(2), 0x67DC);                           // 67D8 BIC #177774,R2   m
    clr(reg(0), 0x67DE);                                        // 67DC CLR R0
    bisb(idx(2, MEDAL_CASH), reg(0), 0x67E2);                   // 67DE BISB FE8C(R2),R0
    mov(reg(0), pre(SP), 0x67E4);                               // 67E2 MOV R0,-(SP)
    jsr(0x67E8, PARK_LEVEL);                                    // 67E4 JSR PC,@#90BA
    mov(reg(0), pre(SP), 0x67EA);                               // 67E8 MOV R0,-(SP)
    jsr(0x67EE, MUL16);                                         // 67EA JSR PC,@#80D8
    drop2(0x67EE);                                              // 67EE CMP (SP)+,(SP)+
    mov(reg(0), pre(SP), 0x67F2);                               // 67F0 MOV R0,-(SP)     bonus
    mov(imm(MEDAL_MESSAGE), pre(SP), 0x67F6);                   // 67F2 MOV #7676,-(SP)
    mov(imm(192), pre(SP), 0x67FA);                             // 67F6 MOV #300,-(SP)
    clr(pre(SP), 0x67FC);                                       // 67FA CLR -(SP)
    jsr(0x6800, QUEUE_MESSAGE);                                 // 67FC JSR PC,@#A974
    add(imm(6), reg(SP), 0x6804);                               // 6800 ADD #6,SP
    add(post(SP), at(ram::player_cash), 0x6808);                // 6804 ADD (SP)+,@#player_cash
    jsr(0x680C, PARK_LEVEL);                                    // 6808 JSR PC,@#90BA
    mov(reg(0), pre(SP), 0x680E);                               // 680C MOV R0,-(SP)
    movb(at(ram::turns_played), reg(1), 0x6812);                // 680E MOVB @#turns_played,R1
    movb(at(ram::park_number), reg(0), 0x6816);                 // 6812 MOVB @#park_number,R0
    asl(reg(0), 0x6818);                                        // 6816 ASL R0
    asl(reg(0), 0x681A);                                        // 6818 ASL R0
    asl(reg(0), 0x681C);                                        // 681A ASL R0
    asl(reg(0), 0x681E);                                        // 681C ASL R0
    bisb(idx(1, MEDAL_RESULT), reg(0), 0x6822);                 // 681E BISB 0262(R1),R0
    bis(post(SP), reg(0), 0x6824);                              // 6822 BIS (SP)+,R0
    movb(reg(0), idx(1, MEDAL_RESULT), 0x6828);                 // 6824 MOVB R0,0262(R1)
    count_turn(0x6828);                                         // 6828 turns_played + 1
    set_w(ram::state_timer, 192, 0x6840);                       // 683A MOV #300,@#state_timer
    set_b(ram::park_state, 6, 0x6846);                          // 6840 MOVB #6,@#park_state
}                                                               // 6846 RTS PC

void park_state_5() {
    jsr(0x6862, INSTALL_INTERRUPTS_B);                          // 685E JSR PC,@#820C
    mov(imm(0x53), pre(SP), 0x6866);                            // 6862 MOV #123,-(SP)
    jsr(0x686A, QUEUE_SOUND);                                   // 6866 JSR PC,@#8E78
    drop(0x686A);                                               // 686A TST (SP)+
    jsr(0x6870, PARK_LEVEL);                                    // 686C JSR PC,@#90BA
    mov(reg(0), pre(SP), 0x6872);                               // 6870 MOV R0,-(SP)
    movb(at(ram::turns_played), reg(1), 0x6876);                // 6872 MOVB @#turns_played,R1
    movb(at(ram::park_number), reg(0), 0x687A);                 // 6876 MOVB @#park_number,R0
    asl(reg(0), 0x687C);                                        // 687A ASL R0
    asl(reg(0), 0x687E);                                        // 687C ASL R0
    asl(reg(0), 0x6880);                                        // 687E ASL R0
    asl(reg(0), 0x6882);                                        // 6880 ASL R0
    bis(post(SP), reg(0), 0x6884);                              // 6882 BIS (SP)+,R0
    movb(reg(0), idx(1, MEDAL_RESULT), 0x6888);                 // 6884 MOVB R0,0262(R1)
    count_turn(0x6888);                                         // 6888 turns_played + 1
    jsr(0x689E, FLUSH_TEXT_LIST);                               // 689A JSR PC,@#A8FE
    mov(imm(NO_MEDAL_MESSAGE), pre(SP), 0x68A2);                // 689E MOV #7696,-(SP)
    mov(imm(220), pre(SP), 0x68A6);                             // 68A2 MOV #334,-(SP)
    clr(pre(SP), 0x68A8);                                       // 68A6 CLR -(SP)
    jsr(0x68AC, QUEUE_MESSAGE);                                 // 68A8 JSR PC,@#A974
    add(imm(6), reg(SP), 0x68B0);                               // 68AC ADD #6,SP
    set_w(ram::state_timer, 104, 0x68B6);                       // 68B0 MOV #150,@#state_timer
    br(0x6840);                                                 // 68B6 BR 6840
    set_b(ram::park_state, 6, static_cast<u16>(0x6840 + 6));
}

void park_state_6() {
    cmp(at(ram::state_timer), imm(1), 0x68C2);                  // 68BC CMP @#state_timer,#1
    if (beq(0x6944, 0x68C4)) {                                  // 68C2 BEQ 6944
        resume_at(0x6944);
    } else {
        if (bgt(0x6942, 0x68C6)) return;                        // 68C4 BGT 6942
        cmpb(at(ram::level), imm(3), 0x68CC);                   // 68C6 CMPB @#level,#3
        if (!bcs(0x690A, 0x68CE)) {                             // 68CC BLO 690A
            tst(at(ram::park_points), 0x68D2);                  // 68CE TST @#park_points
            if (!bgt(0x68E2, 0x68D4)) {                         // 68D2 BGT 68E2
                set_w(ram::state_timer, 64, 0x68DA);            // 68D4 MOV #100,@#state_timer
                set_b(ram::park_state, 7, 0x68E0);              // 68DA MOVB #7,@#park_state
                return;                                         // 68E0 RTS PC
            }
            sub(imm(32), at(ram::park_points), 0x68E8);         // 68E2 SUB #40,@#park_points
            mov(imm(32), pre(SP), 0x68EC);                      // 68E8 MOV #40,-(SP)
            jsr(0x68F0, ADD_SCORE);                             // 68EC JSR PC,@#EF24
            drop(0x68F0);                                       // 68F0 TST (SP)+
            cmp(at(ram::park_points), imm(64), 0x68F8);         // 68F2 CMP @#park_points,#100
            if (!bge(0x6934, 0x68FA)) {                         // 68F8 BGE 6934
                push_w(ram::park_points, 0x68FE);               // 68FA MOV @#park_points,-(SP)
                jsr(0x6902, ADD_SCORE);                         // 68FE JSR PC,@#EF24
                drop(0x6902);                                   // 6902 TST (SP)+
                clr(at(ram::park_points), 0x6908);              // 6904 CLR @#park_points
                br(0x6934);                                     // 6908 BR 6934
            }
        } else {
            tst(at(ram::park_timer), 0x690E);                   // 690A TST @#park_timer
            if (!bgt(0x691E, 0x6910)) {                         // 690E BGT 691E
                set_w(ram::state_timer, 96, 0x6916);            // 6910 MOV #140,@#state_timer
                set_b(ram::park_state, 7, 0x691C);              // 6916 MOVB #7,@#park_state
                return;                                         // 691C RTS PC
            }
            mov(imm(100), pre(SP), 0x6922);                     // 691E MOV #144,-(SP)
            tstb(at(ram::stage_params), 0x6926);                // 6922 TSTB @#stage_params
            if (!beq(0x692A, 0x6928))                           // 6926 BEQ 692A
                asr(ind(SP), 0x692A);                           // 6928 ASR (SP)
            jsr(0x692E, ADD_SCORE);                             // 692A JSR PC,@#EF24
            drop(0x692E);                                       // 692E TST (SP)+
            dec(at(ram::park_timer), 0x6934);                   // 6930 DEC @#park_timer
        }
        jsr(0x6938, UPDATE_STATUS_DISPLAY);                     // 6934 JSR PC,@#77B4
        bisb(imm(4), at(ram::redraw_flags), 0x693E);            // 6938 BISB #4,@#redraw_flags
        jsr(0x6942, UPDATE_TIME_BAR);                           // 693E JSR PC,@#78BE
        return;                                                 // 6942 RTS PC
    }
    cmpb(at(ram::level), imm(3), 0x694A);                       // 6944 CMPB @#level,#3
    if (!bcs(0x6952, 0x694C)) {                                 // 694A BLO 6952
        mov(imm(POINTS_MESSAGE), pre(SP), 0x6950);              // 694C MOV #768C,-(SP)
        br(0x6962);                                             // 6950 BR 6962
    } else {
        tst(at(ram::park_timer), 0x6956);                       // 6952 TST @#park_timer
        if (!bgt(0x695E, 0x6958)) {                             // 6956 BGT 695E
            jsr(0x695C, FLUSH_TEXT_LIST);                       // 6958 JSR PC,@#A8FE
            return;                                             // 695C RTS PC
        }
        mov(imm(TIME_MESSAGE), pre(SP), 0x6962);                // 695E MOV #7682,-(SP)
    }
    mov(imm(0x7FFF), pre(SP), 0x6966);                          // 6962 MOV #77777,-(SP)
    mov(imm(1), pre(SP), 0x696A);                               // 6966 MOV #1,-(SP)
    jsr(0x696E, QUEUE_MESSAGE);                                 // 696A JSR PC,@#A974
    add(imm(6), reg(SP), 0x6972);                               // 696E ADD #6,SP
}                                                               // 6972 RTS PC

void park_state_7() {
    tst(at(ram::state_timer), 0x697A);                          // 6976 TST @#state_timer
    if (!beq(0x697E, 0x697C)) return;                           // 697A BEQ 697E
                                                                // 697C RTS PC
    mov(imm(15), reg(0), 0x6982);                               // 697E MOV #17,R0
    tstb(at(ram::game_mode_flag), 0x6986);                      // 6982 TSTB @#game_mode_flag
    if (!beq(0x6992, 0x6988)) {                                 // 6986 BEQ 6992
        cmpb(at(ram::turn_phase), imm(2), 0x698E);              // 6988 CMPB @#turn_phase,#2
        if (!bne(0x6992, 0x6990))                               // 698E BNE 6992
            dec(reg(0), 0x6992);                                // 6990 DEC R0
    }
    movb(at(ram::turns_played), reg(1), 0x6996);                // 6992 MOVB @#turns_played,R1
    cmp(reg(1), reg(0), 0x6998);                                // 6996 CMP R1,R0
    if (!ble(0x69B0, 0x699A)) {                                 // 6998 BLE 69B0
        movb(at(ram::current_player), reg(1), 0x699E);          // 699A MOVB @#current_player,R1
        movb(imm(1), idx(1, ram::flow_table_f3a), 0x69A4);      // 699E MOVB #1,0F3A(R1)
        set_b(ram::game_state, 5, 0x69AA);                      // 69A4 MOVB #5,@#game_state
        clrb(at(ram::park_state), 0x69AE);                      // 69AA CLRB @#park_state
        return;                                                 // 69AE RTS PC
    }
    jsr(0x69B4, INSTALL_INTERRUPTS_B);                          // 69B0 JSR PC,@#820C
    cmpb(at(ram::turn_phase), imm(2), 0x69BA);                  // 69B4 CMPB @#turn_phase,#2
    if (!bne(0x69C0, 0x69BC))                                   // 69BA BNE 69C0
        jsr(0x69C0, SWAP_PLAYERS);                              // 69BC JSR PC,@#E730
    jsr(0x69C4, END_OF_PARK_SCREEN);                            // 69C0 JSR PC,@#6E92
    set_b(ram::park_state, 8, 0x69CA);                          // 69C4 MOVB #10,@#park_state
}                                                               // 69CA RTS PC

void park_state_8() {
    bool call = true;
    tstb(at(ram::game_mode_flag), 0x69D6);                      // 69D2 TSTB @#game_mode_flag
    if (!beq(0x6A02, 0x69D8)) {                                 // 69D6 BEQ 6A02
        cmpb(at(ram::turn_phase), imm(4), 0x69DE);              // 69D8 CMPB @#turn_phase,#4
        call = beq(0x6A02, 0x69E0);                             // 69DE BEQ 6A02
    }
    if (!call) {
        movb(at(ram::turn_phase), reg(0), 0x69E4);              // 69E0 MOVB @#turn_phase,R0
        cmp(reg(0), imm(2), 0x69E8);                            // 69E4 CMP R0,#2
        if (!bne(0x69F8, 0x69EA)) {                             // 69E8 BNE 69F8
            set_b(ram::park_state, 1, 0x69F0);                  // 69EA MOVB #1,@#park_state
            set_b(ram::turn_phase, 3, 0x69F6);                  // 69F0 MOVB #3,@#turn_phase
            return;                                             // 69F6 RTS PC
        }
        tst(reg(0), 0x69FA);                                    // 69F8 TST R0
        if (!beq(0x6A02, 0x69FC)) {                             // 69FA BEQ 6A02
            cmp(reg(0), imm(3), 0x6A00);                        // 69FC CMP R0,#3
            if (bne(0x69F6, 0x6A02)) return;                    // 6A00 BNE 69F6
        }
    }
    jsr(0x6A06, NEXT_TURN);                                     // 6A02 JSR PC,@#6D40
}                                                               // 6A06 RTS PC

// B3:65FE: one step of the park turn machine, by park_state (above 8: nothing).
void park_mode_step() {
    movb(at(ram::park_state), reg(0), 0x6602);                  // 65FE MOVB @#park_state,R0
    jmp(0x6A0A);                                                // 6602 JMP @#6A0A
    if (false) {
                                                                // 6A08 RTS PC   state 0
    }
    cmp(reg(0), imm(8), 0x6A0E);                                // 6A0A CMP R0,#10
    if (bhi(0x6A08, 0x6A10)) return;                            // 6A0E BHI 6A08
    asl(reg(0), 0x6A12);                                        // 6A10 ASL R0
    switch (jmp_entry(PARK_STATE_ENTRIES, T.r[0] >> 1, 0x6A16)) {  // 6A12 JMP @table(R0)
    case 0x6A08: break;                                         // state 0: the RTS
    case 0x660A: park_state_1(); break;
    case 0x66BA: park_state_2(); break;
    case 0x674A: park_state_3(); break;
    case 0x6792: park_state_4(); break;
    case 0x685E: park_state_5(); break;
    case 0x68BC: park_state_6(); break;
    case 0x6976: park_state_7(); break;
    case 0x69D2: park_state_8(); break;
    }
}

// B3:6D40: back to the town for the next turn: the park step decided, the town start at the
// park just left (the first start before any park), the status line drawn.
void next_turn(const Args&) {
    SteppedFrame frame(5, 0x6D44);                              // 6D40 JSR R1,@#F162
    bool choose = true;
    tstb(at(ram::turn_phase), 0x6D48);                          // 6D44 TSTB @#turn_phase
    if (!bne(0x6D50, 0x6D4A)) {                                 // 6D48 BNE 6D50
        tstb(at(ram::game_mode_flag), 0x6D4E);                  // 6D4A TSTB @#game_mode_flag
        choose = !bne(0x6D5A, 0x6D50);                          // 6D4E BNE 6D5A
    }
    if (choose) {
        tstb(at(ram::park_state), 0x6D54);                      // 6D50 TSTB @#park_state
        if (!beq(0x6D5A, 0x6D56))                               // 6D54 BEQ 6D5A
            jsr(0x6D5A, CHOOSE_PARK_LEVEL);                     // 6D56 JSR PC,@#7140
    }
    set_w(ram::status_word, 1, 0x6D60);                         // 6D5A MOV #1,@#status_word
    tstb(at(ram::park_state), 0x6D64);                          // 6D60 TSTB @#park_state
    if (!beq(0x6D6E, 0x6D66)) {                                 // 6D64 BEQ 6D6E
        clr(pre(SP), 0x6D68);                                   // 6D66 CLR -(SP)
        jsr(0x6D6C, ADD_TIME);                                  // 6D68 JSR PC,@#F028
        drop(0x6D6C);                                           // 6D6C TST (SP)+
    }
    movb(at(ram::park_number), reg(1), 0x6D72);                 // 6D6E MOVB @#park_number,R1
    bic(imm(0xFF00), reg(1), 0x6D76);                           // 6D72 BIC #177400,R1
    tstb(at(ram::flow_park_bits), 0x6D7A);                      // 6D76 TSTB @#parks_done
    if (!bne(0x6D80, 0x6D7C))                                   // 6D7A BNE 6D80
        mov(imm(4), reg(1), 0x6D80);                            // 6D7C MOV #4,R1
    mov(reg(1), reg(2), 0x6D82);                                // 6D80 MOV R1,R2
    asl(reg(2), 0x6D84);                                        // 6D82 ASL R2
    mov(idx(2, TOWN_START_X), pre(SP), 0x6D88);                 // 6D84 MOV 5646(R2),-(SP)
    mov(idx(2, TOWN_START_Y), pre(SP), 0x6D8C);                 // 6D88 MOV 5650(R2),-(SP)
    clr(pre(SP), 0x6D8E);                                       // 6D8C CLR -(SP)
    clr(pre(SP), 0x6D90);                                       // 6D8E CLR -(SP)
    clr(reg(0), 0x6D92);                                        // 6D90 CLR R0
    bisb(idx(1, TOWN_START_C), reg(0), 0x6D96);                 // 6D92 BISB 565A(R1),R0
    mov(reg(0), pre(SP), 0x6D98);                               // 6D96 MOV R0,-(SP)
    clr(reg(0), 0x6D9A);                                        // 6D98 CLR R0
    bisb(idx(1, TOWN_START_D), reg(0), 0x6D9E);                 // 6D9A BISB 5660(R1),R0
    mov(reg(0), pre(SP), 0x6DA0);                               // 6D9E MOV R0,-(SP)
    jsr(0x6DA4, START_VIEW);                                    // 6DA0 JSR PC,@#8328
    movb(at(ram::park_number), reg(1), 0x6DA8);                 // 6DA4 MOVB @#park_number,R1
    asl(reg(1), 0x6DAA);                                        // 6DA8 ASL R1
    mov(idx(1, TOWN_TILE_BANKS), pre(SP), 0x6DAE);              // 6DAA MOV 567A(R1),-(SP)
    jsr(0x6DB2, SET_TILE_BANK);                                 // 6DAE JSR PC,@#EEE6
    clr(pre(SP), 0x6DB4);                                       // 6DB2 CLR -(SP)
    jsr(0x6DB8, UPDATE_TABLE_0FB4);                             // 6DB4 JSR PC,@#7DD6
    clrb(at(ram::gates_open), 0x6DBC);                          // 6DB8 CLRB @#gates_open
    clrb(at(ram::cash_state), 0x6DC0);                          // 6DBC CLRB @#cash_state
    tstb(at(ram::game_mode_flag), 0x6DC4);                      // 6DC0 TSTB @#game_mode_flag
    if (!beq(0x6DD8, 0x6DC6)) {                                 // 6DC4 BEQ 6DD8
        cmpb(at(ram::turn_phase), imm(4), 0x6DCC);              // 6DC6 CMPB @#turn_phase,#4
        if (!beq(0x6DD8, 0x6DCE)) {                             // 6DCC BEQ 6DD8
            incb(at(ram::turn_phase), 0x6DD2);                  // 6DCE INCB @#turn_phase
            bicb(imm(0xFC), at(ram::turn_phase), 0x6DD8);       // 6DD2 BICB #374,@#turn_phase
        }
    }
    mov(imm(3), pre(SP), 0x6DDC);                               // 6DD8 MOV #3,-(SP)
    jsr(0x6DE0, UPDATE_TICKET_BITS);                            // 6DDC JSR PC,@#55DE
    jsr(0x6DE4, SETUP_LEVEL_SLOTS);                             // 6DE0 JSR PC,@#D19C
    jsr(0x6DE8, INSTALL_INTERRUPTS_A);                          // 6DE4 JSR PC,@#81AA
    jsr(0x6DEC, WIPE_SCREEN_OUT);                               // 6DE8 JSR PC,@#8F74
    clrb(at(ram::park_state), 0x6DF0);                          // 6DEC CLRB @#park_state
    jsr(0x6DF4, DRAW_STATUS_LINE);                              // 6DF0 JSR PC,@#7446
    clrb(at(ram::park_event_10), 0x6DF8);                       // 6DF4 CLRB @#0F28
    clrb(at(ram::park_event_9), 0x6DFC);                        // 6DF8 CLRB @#0F27
    clrb(at(ram::ticket_state_279), 0x6E00);                    // 6DFC CLRB @#ticket_state_279
    clrb(at(ram::ticket_state), 0x6E04);                        // 6E00 CLRB @#ticket_state
    set_w(ram::hint_timer, 30, 0x6E0A);                         // 6E04 MOV #36,@#hint_timer
    bicb(imm(0x3F), at(ram::park_flow_bits), 0x6E10);           // 6E0A BICB #77,@#0F2A
    clrb(at(ram::game_state), 0x6E14);                          // 6E10 CLRB @#game_state
    add(imm(18), reg(SP), 0x6E18);                              // 6E14 ADD #22,SP
    frame.leave();                                              // 6E18 RTS PC
}

// B3:6E92: the results screen: in a game of two the comparison of the turn first, then one
// result icon per turn played with the running total of medal levels times steps.
void end_of_park_screen(const Args&) {
    SteppedFrame frame(5, 0x6E96);                              // 6E92 JSR R1,@#F162
    cmp(pre(SP), pre(SP), 0x6E98);                              // 6E96 CMP -(SP),-(SP)   W1 2(SP), W2 (SP)
    cmpb(at(ram::turn_phase), imm(3), 0x6E9E);                  // 6E98 CMPB @#turn_phase,#3
    if (!bne(0x6EAC, 0x6EA0)) {                                 // 6E9E BNE 6EAC
        cmp(at(ram::park_score), at(ram::other_park_score), 0x6EA6);  // 6EA0 CMP @#park_score,@#other_park_score
        if (!bge(0x6EAC, 0x6EA8))                               // 6EA6 BGE 6EAC
            jsr(0x6EAC, SWAP_PLAYERS);                          // 6EA8 JSR PC,@#E730
    }
    mov(imm(0x42), pre(SP), 0x6EB0);                            // 6EAC MOV #102,-(SP)
    jsr(0x6EB4, QUEUE_SOUND);                                   // 6EB0 JSR PC,@#8E78
    drop(0x6EB4);                                               // 6EB4 TST (SP)+
    jsr(0x6EBA, WIPE_SCREEN_IN);                                // 6EB6 JSR PC,@#8FD0
    jsr(0x6EBE, UPDATE_MARKED_SLOTS);                           // 6EBA JSR PC,@#D0F4
    jsr(0x6EC2, UPDATE_HIGH_SLOTS);                             // 6EBE JSR PC,@#D15C
    jsr(0x6EC6, CLEAR_PLAYFIELD);                               // 6EC2 JSR PC,@#8CE8
    jsr(0x6ECA, CLEAR_OBJECTS_AND_TEXT);                        // 6EC6 JSR PC,@#BA2E
    set_w(ram::palette_mailbox, LOAD_TEXT_PALETTE, 0x6ED0);     // 6ECA MOV #DA74,@#palette_mailbox
    jsr(0x6ED4, WAIT_VBLANK);                                   // 6ED0 JSR PC,@#8D50
    clr(pre(SP), 0x6ED6);                                       // 6ED4 CLR -(SP)
    jsr(0x6EDA, SHOW_SCREEN_OBJECTS);                           // 6ED6 JSR PC,@#EDB2
    drop(0x6EDA);                                               // 6EDA TST (SP)+
    jsr(0x6EE0, WIPE_SCREEN_OUT);                               // 6EDC JSR PC,@#8F74
    bool compare = false;
    tstb(at(ram::game_mode_flag), 0x6EE4);                      // 6EE0 TSTB @#game_mode_flag
    if (!beq(0x6F8E, 0x6EE6)) {                                 // 6EE4 BEQ 6F8E
        cmpb(at(ram::turn_phase), imm(4), 0x6EEC);              // 6EE6 CMPB @#turn_phase,#4
        if (!beq(0x6F8E, 0x6EEE)) {                             // 6EEC BEQ 6F8E
            cmpb(at(ram::game_state), imm(5), 0x6EF4);          // 6EEE CMPB @#game_state,#5
            compare = !beq(0x6F8E, 0x6EF6);                     // 6EF4 BEQ 6F8E
        }
    }
    if (compare) {
        bool script = true;
        mov(imm(SCRIPT_TURN_OVER), pre(SP), 0x6EFA);            // 6EF6 MOV #7724,-(SP)
        jsr(0x6EFE, RUN_TEXT_SCRIPT);                           // 6EFA JSR PC,@#A9FC
        movb(at(ram::turn_phase), reg(0), 0x6F02);              // 6EFE MOVB @#turn_phase,R0
        if (!bne(0x6F0A, 0x6F04)) {                             // 6F02 BNE 6F0A
            mov(imm(SCRIPT_PHASE0), ind(SP), 0x6F08);           // 6F04 MOV #772E,(SP)
            br(0x6F7C);                                         // 6F08 BR 6F7C
        } else {
            cmp(reg(0), imm(3), 0x6F0E);                        // 6F0A CMP R0,#3
            if (!bne(0x6F4E, 0x6F10)) {                         // 6F0E BNE 6F4E
                movb(at(ram::turns_played), reg(1), 0x6F14);    // 6F10 MOVB @#turns_played,R1
                cmpb(idx(1, ram::medal_levels), idx(1, OTHER_MEDAL_LEVELS), 0x6F1A);  // 6F14 CMPB 0261(R1),029F(R1)
                if (!beq(0x6F32, 0x6F1C)) {                     // 6F1A BEQ 6F32
                    mov(imm(SCRIPT_BETTER), ind(SP), 0x6F20);   // 6F1C MOV #7766,(SP)
                    jsr(0x6F24, RUN_TEXT_SCRIPT);               // 6F20 JSR PC,@#A9FC
                    mov(at(ram::text_attr), reg(0), 0x6F28);    // 6F24 MOV @#text_attr,R0
                    bis(imm(0x7D), reg(0), 0x6F2C);             // 6F28 BIS #175,R0
                    mov(reg(0), at(MEDAL_MARK_CELL), 0x6F30);   // 6F2C MOV R0,@#2A56
                    br(0x6F80);                                 // 6F30 BR 6F80
                    script = false;
                } else {
                    cmp(at(ram::park_score), at(ram::other_park_score), 0x6F38);  // 6F32 CMP @#park_score,@#other_park_score
                    if (!bne(0x6F48, 0x6F3A)) {                 // 6F38 BNE 6F48
                        mov(imm(SCRIPT_TIE), ind(SP), 0x6F3E);  // 6F3A MOV #7746,(SP)
                        jsr(0x6F42, RUN_TEXT_SCRIPT);           // 6F3E JSR PC,@#A9FC
                        mov(imm(SCRIPT_TIE2), ind(SP), 0x6F46);  // 6F42 MOV #774E,(SP)
                        br(0x6F7C);                             // 6F46 BR 6F7C
                    } else {
                        mov(imm(SCRIPT_SCORES), ind(SP), 0x6F4C);  // 6F48 MOV #775A,(SP)
                        br(0x6F7C);                             // 6F4C BR 6F7C
                    }
                }
            } else {
                mov(imm(SCRIPT_NEXT_PLAYER), ind(SP), 0x6F52);  // 6F4E MOV #773C,(SP)
                jsr(0x6F56, RUN_TEXT_SCRIPT);                   // 6F52 JSR PC,@#A9FC
                cmpb(at(ram::turn_phase), imm(1), 0x6F5C);      // 6F56 CMPB @#turn_phase,#1
                if (!bne(0x6F66, 0x6F5E)) {                     // 6F5C BNE 6F66
                    mov(imm(20), reg(0), 0x6F62);               // 6F5E MOV #24,R0
                    jsr(0x6F66, DRAW_STRING_LARGE);             // 6F62 JSR PC,@#8AB6
                }
                mov(imm(240), ind(SP), 0x6F6A);                 // 6F66 MOV #360,(SP)
                jsr(0x6F6E, WAIT_FRAMES);                       // 6F6A JSR PC,@#8D74
                jsr(0x6F72, WIPE_SCREEN_IN);                    // 6F6E JSR PC,@#8FD0
                jsr(0x6F76, CLEAR_OBJECTS_AND_TEXT);            // 6F72 JSR PC,@#BA2E
                drop(0x6F76);                                   // 6F76 TST (SP)+
                jmp(0x710A);                                    // 6F78 JMP @#710A
                drop2(0x710A);
                frame.leave();
                return;
            }
        }
        if (script) jsr(0x6F80, RUN_TEXT_SCRIPT);               // 6F7C JSR PC,@#A9FC
        mov(imm(240), ind(SP), 0x6F84);                         // 6F80 MOV #360,(SP)
        jsr(0x6F88, WAIT_FRAMES);                               // 6F84 JSR PC,@#8D74
        jsr(0x6F8C, CLEAR_PLAYFIELD_RAM);                       // 6F88 JSR PC,@#8D2C
        drop(0x6F8C);                                           // 6F8C TST (SP)+
    }
    cmpb(at(ram::game_state), imm(5), 0x6F94);                  // 6F8E CMPB @#game_state,#5
    if (!beq(0x6FA0, 0x6F96)) {                                 // 6F94 BEQ 6FA0
        mov(imm(SCRIPT_RESULTS), pre(SP), 0x6F9A);              // 6F96 MOV #76B0,-(SP)
        jsr(0x6F9E, RUN_TEXT_SCRIPT);                           // 6F9A JSR PC,@#A9FC
        drop(0x6F9E);                                           // 6F9E TST (SP)+
    }
    clr(at(ram::player_score2), 0x6FA4);                        // 6FA0 CLR @#player_score2
    mov(imm(SCRIPT_TOTAL), pre(SP), 0x6FA8);                    // 6FA4 MOV #769E,-(SP)
    jsr(0x6FAC, RUN_TEXT_SCRIPT);                               // 6FA8 JSR PC,@#A9FC
    drop(0x6FAC);                                               // 6FAC TST (SP)+
    select_video_page0(0x6FB2);                                 // 6FAE JSR: video page 0
    select_bank_a(0x6FB2, BANK_A_DATA);                         // 6FB2 window A: 0x2000
    movb(at(ram::turns_played), reg(0), 0x6FC2);                // 6FBE MOVB @#turns_played,R0
    bic(imm(0xFF00), reg(0), 0x6FC6);                           // 6FC2 BIC #177400,R0
    cmpb(at(ram::turn_phase), imm(2), 0x6FCC);                  // 6FC6 CMPB @#turn_phase,#2
    if (!beq(0x6FD0, 0x6FCE))                                   // 6FCC BEQ 6FD0
        dec(reg(0), 0x6FD0);                                    // 6FCE DEC R0
    mov(reg(0), ind(SP), 0x6FD2);                               // 6FD0 MOV R0,(SP)      W2
    clr(reg(5), 0x6FD4);                                        // 6FD2 CLR R5           n
    for (;;) {
        cmp(reg(5), ind(SP), 0x6FD6);                           // 6FD4 CMP R5,(SP)
        if (bgt(0x70C0, 0x6FD8)) break;                         // 6FD6 BGT 70C0
        mov(reg(5), reg(4), 0x6FDA);                            // 6FD8 MOV R5,R4
        add(imm(4), reg(4), 0x6FDE);                            // 6FDA ADD #4,R4        s
        movb(imm(0x56), idx(4, ram::obj_type), 0x6FE4);         // 6FDE MOVB #126,0370(R4)
        clr(reg(3), 0x6FE6);                                    // 6FE4 CLR R3
        bisb(idx(5, MEDAL_RESULT), reg(3), 0x6FEA);             // 6FE6 BISB 0262(R5),R3
        mov(reg(3), reg(2), 0x6FEC);                            // 6FEA MOV R3,R2
        asl(reg(2), 0x6FEE);                                    // 6FEC ASL R2
        asl(reg(2), 0x6FF0);                                    // 6FEE ASL R2
        swab(reg(2), 0x6FF2);                                   // 6FF0 SWAB R2
        bic(imm(0xFFFC), reg(2), 0x6FF6);                       // 6FF2 BIC #177774,R2   m
        mov(reg(3), reg(1), 0x6FF8);                            // 6FF6 MOV R3,R1
        asr(reg(1), 0x6FFA);                                    // 6FF8 ASR R1
        asr(reg(1), 0x6FFC);                                    // 6FFA ASR R1
        asr(reg(1), 0x6FFE);                                    // 6FFC ASR R1
        asr(reg(1), 0x7000);                                    // 6FFE ASR R1
        bic(imm(0xFFFC), reg(1), 0x7004);                       // 7000 BIC #177774,R1   p
        mov(reg(1), reg(0), 0x7006);                            // 7004 MOV R1,R0
        asl(reg(0), 0x7008);                                    // 7006 ASL R0
        asl(reg(0), 0x700A);                                    // 7008 ASL R0
        add(reg(2), reg(0), 0x700C);                            // 700A ADD R2,R0
        asl(reg(0), 0x700E);                                    // 700C ASL R0
        add(imm(RESULT_ANIMS), reg(0), 0x7012);                 // 700E ADD #5A7C,R0
        asl(reg(4), 0x7014);                                    // 7012 ASL R4
        mov(reg(0), idx(4, ram::obj_anim), 0x7018);             // 7014 MOV R0,03B0(R4)
        asr(reg(4), 0x701A);                                    // 7018 ASR R4
        movb(imm(0x80), idx(4, ram::obj_mode), 0x7020);         // 701A MOVB #200,0470(R4)
        mov(reg(5), reg(0), 0x7022);                            // 7020 MOV R5,R0
        bic(imm(3), reg(0), 0x7026);                            // 7022 BIC #3,R0
        mov(reg(0), idx(SP, 2), 0x702A);                        // 7026 MOV R0,2(SP)     W1
        add(reg(0), reg(1), 0x702C);                            // 702A ADD R0,R1        k
        asl(reg(1), 0x702E);                                    // 702C ASL R1
        asl(reg(4), 0x7030);                                    // 702E ASL R4
        mov(idx(1, ICON_X), reg(0), 0x7034);                    // 7030 MOV 5DAA(R1),R0
        add(at(ram::scroll_x), reg(0), 0x7038);                 // 7034 ADD @#scroll_x,R0
        mov(reg(0), idx(4, ram::obj_x), 0x703C);                // 7038 MOV R0,06F0(R4)
        mov(idx(1, ICON_Y), reg(0), 0x7040);                    // 703C MOV 5DCA(R1),R0
        sub(at(ram::scroll_y), reg(0), 0x7044);                 // 7040 SUB @#scroll_y,R0
        mov(reg(0), idx(4, ram::obj_y), 0x7048);                // 7044 MOV R0,0730(R4)
        asr(reg(4), 0x704A);                                    // 7048 ASR R4
        mov(reg(4), pre(SP), 0x704C);                           // 704A MOV R4,-(SP)
        jsr(0x7050, SHOW_OBJECT);                               // 704C JSR PC,@#B4B6
        clr(ind(SP), 0x7052);                                   // 7050 CLR (SP)
        movb(idx(2, MEDAL_SOUNDS), ind(SP), 0x7056);            // 7052 MOVB FE9A(R2),(SP)
        jsr(0x705A, QUEUE_SOUND);                               // 7056 JSR PC,@#8E78
        drop(0x705A);                                           // 705A TST (SP)+
        bic(imm(0xFFF0), reg(3), 0x7060);                       // 705C BIC #177760,R3   q
        mov(reg(3), reg(0), 0x7062);                            // 7060 MOV R3,R0
        asl(reg(0), 0x7064);                                    // 7062 ASL R0
        mov(idx(1, ICON_CELL), reg(4), 0x7068);                 // 7064 MOV 5DEA(R1),R4
        add(imm(RESULT_DIGITS), reg(0), 0x706C);                // 7068 ADD #5EEA,R0
        mov(reg(0), ind(4), 0x706E);                            // 706C MOV R0,(R4)
        dec(reg(0), 0x7070);                                    // 706E DEC R0
        mov(reg(0), idx(4, 128), 0x7074);                       // 7070 MOV R0,200(R4)
        mov(reg(2), pre(SP), 0x7076);                           // 7074 MOV R2,-(SP)
        mov(reg(3), pre(SP), 0x7078);                           // 7076 MOV R3,-(SP)
        jsr(0x707C, MUL16);                                     // 7078 JSR PC,@#80D8
        drop2(0x707C);                                          // 707C CMP (SP)+,(SP)+
        add(reg(0), at(ram::player_score2), 0x7082);            // 707E ADD R0,@#player_score2
        set_w(ram::text_cursor, RESULT_TOTAL_CURSOR, 0x7088);   // 7082 MOV #22444,@#text_cursor
        push_w(ram::player_score2, 0x708C);                     // 7088 MOV @#player_score2,-(SP)
        clr(pre(SP), 0x708E);                                   // 708C CLR -(SP)
        mov(imm(3), pre(SP), 0x7092);                           // 708E MOV #3,-(SP)
        clr(pre(SP), 0x7094);                                   // 7092 CLR -(SP)
        clr(pre(SP), 0x7096);                                   // 7094 CLR -(SP)
        jsr(0x709A, PRINT_NUMBER_SMALL);                        // 7096 JSR PC,@#BA96
        add(imm(10), reg(SP), 0x709E);                          // 709A ADD #12,SP
        mov(imm(10), reg(0), 0x70A2);                           // 709E MOV #12,R0
        mov(ind(SP), reg(1), 0x70A4);                           // 70A2 MOV (SP),R1
        bic(imm(3), reg(1), 0x70A8);                            // 70A4 BIC #3,R1
        cmp(reg(1), idx(SP, 2), 0x70AC);                        // 70A8 CMP R1,2(SP)
        if (!bne(0x70B2, 0x70AE))                               // 70AC BNE 70B2
            mov(imm(40), reg(0), 0x70B2);                       // 70AE MOV #50,R0
        mov(reg(0), pre(SP), 0x70B4);                           // 70B2 MOV R0,-(SP)
        jsr(0x70B8, WAIT_FRAMES);                               // 70B4 JSR PC,@#8D74
        drop(0x70B8);                                           // 70B8 TST (SP)+
        inc(reg(5), 0x70BC);                                    // 70BA INC R5
        jmp(0x6FD4);                                            // 70BC JMP @#6FD4
    }
    select_bank_a(0x70C0, BANK_A_CODE);                         // 70C0 window A: 0x3800
    movb(at(ram::turns_played), reg(0), 0x70D0);                // 70CC MOVB @#turns_played,R0
    bic(imm(0xFF00), reg(0), 0x70D4);                           // 70D0 BIC #177400,R0
    mov(reg(0), reg(1), 0x70D6);                                // 70D4 MOV R0,R1
    asl(reg(0), 0x70D8);                                        // 70D6 ASL R0
    asl(reg(0), 0x70DA);                                        // 70D8 ASL R0
    add(reg(1), reg(0), 0x70DC);                                // 70DA ADD R1,R0
    asl(reg(0), 0x70DE);                                        // 70DC ASL R0
    add(imm(120), reg(0), 0x70E2);                              // 70DE ADD #170,R0
    mov(reg(0), pre(SP), 0x70E4);                               // 70E2 MOV R0,-(SP)
    jsr(0x70E8, WAIT_FRAMES);                                   // 70E4 JSR PC,@#8D74
    drop(0x70E8);                                               // 70E8 TST (SP)+
    bool wipe = true;
    cmpb(at(ram::game_state), imm(5), 0x70F0);                  // 70EA CMPB @#game_state,#5
    if (!bne(0x7102, 0x70F2)) {                                 // 70F0 BNE 7102
        cmpb(at(ram::turn_phase), imm(3), 0x70F8);              // 70F2 CMPB @#turn_phase,#3
        if (!bhi(0x7102, 0x70FA)) {                             // 70F8 BHI 7102
            tstb(at(ram::game_mode_flag), 0x70FE);              // 70FA TSTB @#game_mode_flag
            wipe = beq(0x7102, 0x7100);                         // 70FE BEQ 7102
        }
    }
    if (!wipe) br(0x710A);                                      // 7100 BR 710A
    if (wipe) {
        jsr(0x7106, WIPE_SCREEN_IN);                            // 7102 JSR PC,@#8FD0
        jsr(0x710A, CLEAR_OBJECTS_AND_TEXT);                    // 7106 JSR PC,@#BA2E
    }
    drop2(0x710A);                                              // 710A CMP (SP)+,(SP)+
    frame.leave();                                              // 710C RTS PC
}

// ---------------------------------------------------------------------------------------------
// Park loading, park choice and game start

constexpr u16 START_GAME = 0x419A;          // page A7
constexpr u16 MESSAGE_BOX = 0x4D30;         // page A7
constexpr u16 DIFFICULTY_STEP = 0x52FC;     // page A7
constexpr u16 INIT_MAP_VIEW = 0x4000;       // page A5
constexpr u16 INIT_MAP_OBJECTS = 0xCFD6;
constexpr u16 SPAWN_LEVEL_OBJECTS = 0xD052;
constexpr u16 LOAD_PALETTE_BLOCK = 0xDC3C;
constexpr u16 WAIT_FADE = 0xDC24;
constexpr u16 OPEN_PARKS = 0xE6FE;
constexpr u16 CLEAR_0FB4 = 0x7F80;          // page B3

constexpr u16 STEP_LAYOUTS = 0xFE8F;        // fixed program: layout 0-5 by park step
constexpr u16 PARK_START_A = 0x5F66;        // bank 0x2000: start_view words by layout index
constexpr u16 PARK_START_B = 0x5F96;
constexpr u16 PARK_START_C = 0x5FC6;        // by park
constexpr u16 PARK_START_D = 0x5FCE;        // bytes by layout index
constexpr u16 PARK_START_E = 0x5FE6;
constexpr u16 PARK_SECONDS = 0x55F4;        // page A7: by 10 x park + step
constexpr u16 THRESHOLDS_12 = 0x5E28;       // bank 0x2000: threshold records by r
constexpr u16 THRESHOLDS_34 = 0x5E6C;
constexpr u16 PARK1_TIMES = 0x5EAB;         // bank 0x2000: park_timer by step
constexpr u16 PARK2_TIMES = 0x5EB5;
constexpr u16 DEMO_VIEW_A = 0x5666;         // page A7: by demo scene
constexpr u16 DEMO_TILE_BANK = 0x5668;
constexpr u16 DEMO_VIEW_B = 0x566A;
constexpr u16 STEP_BLOCKS = 0x5E06;         // page A5 tile blocks
constexpr u16 OPEN_PARK_BLOCKS = 0x5E36;
constexpr u16 NO_TIME_BLOCK = 0x5F06;
constexpr u16 PARK_NAMES = 0x7602;          // message data: 12 bytes a park
constexpr u16 PARK_LINE_12 = 0x7632;
constexpr u16 PARK_LINE_34 = 0x763A;
constexpr u16 PARK_INTRO_1 = 0x7646;
constexpr u16 PARK_INTRO_2 = 0x7650;
constexpr u16 PARK_INTRO_3 = 0x7662;
constexpr u16 PARK_INTRO_4 = 0x7658;
constexpr u16 PARK_BOX = 0x7702;
constexpr u16 START_BOX = 0x76FC;
constexpr u16 SCRIPT_PARK_START = 0x75D6;
constexpr u16 SCRIPT_GAME_START = 0x78AC;
constexpr u16 SCRIPT_TWO_PLAYERS = 0x75EA;
constexpr u16 VIEW_ROW = ram::view_window.at(2);        // word 0x099A
constexpr u16 PARK_VIEW_COPY = ram::park_mode_words.at(0);
constexpr u16 INTROS_SHOWN = ram::park_mode_words + 5;  // byte 0x0F37
constexpr u16 PARK_TARGET = ram::park_mode_words.at(3);

// B3:6A1C: stack argument n, a demo scene 0-3: its map view (page A5) and tile bank, the map
// objects and the stage slots; R0 as setup_level_slots leaves it.
void load_demo_park(const Args&) {
    SteppedFrame frame(3, 0x6A20);                              // 6A1C JSR R1,@#F144
    mov(idx(SP, 10), reg(2), 0x6A24);                           // 6A20 MOV 12(SP),R2   n
    clr(reg(1), 0x6A26);                                        // 6A24 CLR R1
    bisb(idx(2, DEMO_VIEW_A), reg(1), 0x6A2A);                  // 6A26 BISB 5666(R2),R1
    clr(reg(3), 0x6A2C);                                        // 6A2A CLR R3
    bisb(idx(2, DEMO_VIEW_B), reg(3), 0x6A30);                  // 6A2C BISB 566A(R2),R3
    select_bank_a(0x6A30, BANK_A_SYMBOLS);                      // 6A30 window A: 0x1800
    clr(pre(SP), 0x6A3E);                                       // 6A3C CLR -(SP)
    mov(reg(1), pre(SP), 0x6A40);                               // 6A3E MOV R1,-(SP)
    mov(reg(3), pre(SP), 0x6A42);                               // 6A40 MOV R3,-(SP)
    jsr(0x6A46, INIT_MAP_VIEW);                                 // 6A42 JSR PC,@#4000
    select_bank_a(0x6A46, BANK_A_CODE);                         // 6A46 window A: 0x3800
    clr(ind(SP), 0x6A54);                                       // 6A52 CLR (SP)
    bisb(idx(2, DEMO_TILE_BANK), ind(SP), 0x6A58);              // 6A54 BISB 5668(R2),(SP)
    jsr(0x6A5C, SET_TILE_BANK);                                 // 6A58 JSR PC,@#EEE6
    add(imm(6), reg(SP), 0x6A60);                               // 6A5C ADD #6,SP
    jsr(0x6A64, CLEAR_OBJECTS_AND_TEXT);                        // 6A60 JSR PC,@#BA2E
    jsr(0x6A68, INIT_MAP_OBJECTS);                              // 6A64 JSR PC,@#CFD6
    jsr(0x6A6C, SETUP_LEVEL_SLOTS);                             // 6A68 JSR PC,@#D19C
    frame.leave();                                              // 6A6C RTS PC
}

// B3:6A6E: builds the park of park_number at the step park_level gives: its start, its times,
// its medal thresholds, the status line and the park's messages; the turn machine goes to 2.
void load_park(const Args&) {
    SteppedFrame frame(5, 0x6A72);                              // 6A6E JSR R1,@#F162
    tst(pre(SP), 0x6A74);                                       // 6A72 TST -(SP)       L
    jsr(0x6A78, PARK_LEVEL);                                    // 6A74 JSR PC,@#90BA
    clr(reg(1), 0x6A7A);                                        // 6A78 CLR R1
    bisb(idx(0, STEP_LAYOUTS), reg(1), 0x6A7E);                 // 6A7A BISB FE8F(R0),R1
    movb(at(ram::park_number), reg(5), 0x6A82);                 // 6A7E MOVB @#park_number,R5
    bic(imm(0xFF00), reg(5), 0x6A86);                           // 6A82 BIC #177400,R5
    mov(reg(5), reg(2), 0x6A88);                                // 6A86 MOV R5,R2
    asl(reg(2), 0x6A8A);                                        // 6A88 ASL R2
    add(reg(5), reg(2), 0x6A8C);                                // 6A8A ADD R5,R2
    asl(reg(2), 0x6A8E);                                        // 6A8C ASL R2
    add(reg(1), reg(2), 0x6A90);                                // 6A8E ADD R1,R2       i
    mov(reg(2), ind(SP), 0x6A92);                               // 6A90 MOV R2,(SP)
    jsr(0x6A96, UPDATE_MARKED_SLOTS);                           // 6A92 JSR PC,@#D0F4
    jsr(0x6A9A, CLEAR_OBJECTS_AND_TEXT);                        // 6A96 JSR PC,@#BA2E
    select_bank_a(0x6A9A, BANK_A_DATA);                         // 6A9A window A: 0x2000
    mov(ind(SP), reg(2), 0x6AA8);                               // 6AA6 MOV (SP),R2
    mov(reg(2), reg(3), 0x6AAA);                                // 6AA8 MOV R2,R3
    asl(reg(3), 0x6AAC);                                        // 6AAA ASL R3
    mov(idx(3, PARK_START_A), pre(SP), 0x6AB0);                 // 6AAC MOV 5F66(R3),-(SP)
    mov(idx(3, PARK_START_B), pre(SP), 0x6AB4);                 // 6AB0 MOV 5F96(R3),-(SP)
    mov(reg(5), reg(3), 0x6AB6);                                // 6AB4 MOV R5,R3
    asl(reg(3), 0x6AB8);                                        // 6AB6 ASL R3
    mov(idx(3, PARK_START_C), pre(SP), 0x6ABC);                 // 6AB8 MOV 5FC6(R3),-(SP)
    mov(reg(5), reg(3), 0x6ABE);                                // 6ABC MOV R5,R3
    inc(reg(3), 0x6AC0);                                        // 6ABE INC R3
    mov(reg(3), pre(SP), 0x6AC2);                               // 6AC0 MOV R3,-(SP)
    clr(reg(3), 0x6AC4);                                        // 6AC2 CLR R3
    bisb(idx(2, PARK_START_D), reg(3), 0x6AC8);                 // 6AC4 BISB 5FCE(R2),R3
    mov(reg(3), pre(SP), 0x6ACA);                               // 6AC8 MOV R3,-(SP)
    clr(reg(3), 0x6ACC);                                        // 6ACA CLR R3
    bisb(idx(2, PARK_START_E), reg(3), 0x6AD0);                 // 6ACC BISB 5FE6(R2),R3
    mov(reg(3), pre(SP), 0x6AD2);                               // 6AD0 MOV R3,-(SP)
    jsr(0x6AD6, START_VIEW);                                    // 6AD2 JSR PC,@#8328
    add(imm(12), reg(SP), 0x6ADA);                              // 6AD6 ADD #14,SP
    select_bank_a(0x6ADA, BANK_A_CODE);                         // 6ADA window A: 0x3800
    clr(at(ram::park_countdown), 0x6AEA);                       // 6AE6 CLR @#park_countdown
    clr(at(ram::park_timer), 0x6AEE);                           // 6AEA CLR @#park_timer
    clrb(at(ram::landing_mode), 0x6AF2);                        // 6AEE CLRB @#landing_mode
    cmp(reg(5), imm(2), 0x6AF6);                                // 6AF2 CMP R5,#2
    if (!bne(0x6AFE, 0x6AF8)) {                                 // 6AF6 BNE 6AFE
        jsr(0x6AFC, CLEAR_0FB4);                                // 6AF8 JSR PC,@#7F80
        br(0x6B06);                                             // 6AFC BR 6B06
    } else {
        clr(pre(SP), 0x6B00);                                   // 6AFE CLR -(SP)
        jsr(0x6B04, UPDATE_TABLE_0FB4);                         // 6B00 JSR PC,@#7DD6
        drop(0x6B04);                                           // 6B04 TST (SP)+
    }
    cmp(reg(5), imm(2), 0x6B0A);                                // 6B06 CMP R5,#2
    if (!blt(0x6B28, 0x6B0C)) {                                 // 6B0A BLT 6B28
        jsr(0x6B10, PARK_LEVEL);                                // 6B0C JSR PC,@#90BA
        mov(reg(5), reg(1), 0x6B12);                            // 6B10 MOV R5,R1
        asl(reg(1), 0x6B14);                                    // 6B12 ASL R1
        asl(reg(1), 0x6B16);                                    // 6B14 ASL R1
        add(reg(5), reg(1), 0x6B18);                            // 6B16 ADD R5,R1
        asl(reg(1), 0x6B1A);                                    // 6B18 ASL R1        10 x park
        add(reg(0), reg(1), 0x6B1C);                            // 6B1A ADD R0,R1
        asl(reg(1), 0x6B1E);                                    // 6B1C ASL R1
        mov(idx(1, PARK_SECONDS), pre(SP), 0x6B22);             // 6B1E MOV 55F4(R1),-(SP)
        jsr(0x6B26, ADD_PARK_COUNTER);                          // 6B22 JSR PC,@#65D6
        drop(0x6B26);                                           // 6B26 TST (SP)+
    }
    select_bank_a(0x6B28, BANK_A_DATA);                         // 6B28 window A: 0x2000
    jsr(0x6B38, PARK_LEVEL);                                    // 6B34 JSR PC,@#90BA
    mov(imm(PARK_STEP_BLOCKS_1), reg(1), 0x6B3C);               // 6B38 MOV #5E83,R1
    mov(imm(THRESHOLDS_12), reg(3), 0x6B40);                    // 6B3C MOV #5E28,R3
    tst(reg(5), 0x6B42);                                        // 6B40 TST R5
    if (!beq(0x6B60, 0x6B44)) {                                 // 6B42 BEQ 6B60
        mov(imm(PARK_STEP_BLOCKS_2), reg(1), 0x6B48);           // 6B44 MOV #5E8D,R1
        cmp(reg(5), imm(1), 0x6B4C);                            // 6B48 CMP R5,#1
        if (!beq(0x6B60, 0x6B4E)) {                             // 6B4C BEQ 6B60
            mov(imm(THRESHOLDS_34), reg(3), 0x6B52);            // 6B4E MOV #5E6C,R3
            mov(imm(PARK_STEP_BLOCKS_3), reg(1), 0x6B56);       // 6B52 MOV #5EA1,R1
            cmp(reg(5), imm(2), 0x6B5A);                        // 6B56 CMP R5,#2
            if (!beq(0x6B60, 0x6B5C))                           // 6B5A BEQ 6B60
                mov(imm(PARK_STEP_BLOCKS_4), reg(1), 0x6B60);   // 6B5C MOV #5E97,R1
        }
    }
    add(reg(0), reg(1), 0x6B62);                                // 6B60 ADD R0,R1
    clr(reg(2), 0x6B64);                                        // 6B62 CLR R2
    bisb(ind(1), reg(2), 0x6B66);                               // 6B64 BISB (R1),R2    r
    asl(reg(2), 0x6B68);                                        // 6B66 ASL R2
    add(reg(2), reg(3), 0x6B6A);                                // 6B68 ADD R2,R3
    mov(ind(3), reg(4), 0x6B6C);                                // 6B6A MOV (R3),R4     p
    mov(imm(ram::medal_thresholds.at(1)), reg(3), 0x6B70);      // 6B6C MOV #0FDA,R3
    mov(imm(3), reg(2), 0x6B74);                                // 6B70 MOV #3,R2
    do {
        clr(reg(1), 0x6B76);                                    // 6B74 CLR R1
        bisb(post(4), reg(1), 0x6B78);                          // 6B76 BISB (R4)+,R1
        cmp(reg(5), imm(2), 0x6B7C);                            // 6B78 CMP R5,#2
        if (!blt(0x6B90, 0x6B7E)) {                             // 6B7C BLT 6B90
            asl(reg(1), 0x6B80);                                // 6B7E ASL R1
            asl(reg(1), 0x6B82);                                // 6B80 ASL R1
            asl(reg(1), 0x6B84);                                // 6B82 ASL R1
            asl(reg(1), 0x6B86);                                // 6B84 ASL R1
            asl(reg(1), 0x6B88);                                // 6B86 ASL R1
            cmp(reg(5), imm(3), 0x6B8C);                        // 6B88 CMP R5,#3
            if (!beq(0x6B90, 0x6B8E))                           // 6B8C BEQ 6B90
                asl(reg(1), 0x6B90);                            // 6B8E ASL R1
        }
        mov(reg(1), post(3), 0x6B92);                           // 6B90 MOV R1,(R3)+
    } while (sob(2, 0x6B74, 0x6B94));                           // 6B92 SOB R2,6B74
    tst(reg(5), 0x6B96);                                        // 6B94 TST R5
    if (!bne(0x6BA0, 0x6B98)) {                                 // 6B96 BNE 6BA0
        movb(idx(0, PARK1_TIMES), at(ram::park_timer), 0x6B9E);  // 6B98 MOVB 5EAB(R0),@#park_timer
        br(0x6BAC);                                             // 6B9E BR 6BAC
        clrb(at(ram::park_timer + 1), static_cast<u16>(0x6BAC + 4));
        br(0x6BB8);
    } else {
        cmp(reg(5), imm(1), 0x6BA4);                            // 6BA0 CMP R5,#1
        if (!bne(0x6BB2, 0x6BA6)) {                             // 6BA4 BNE 6BB2
            movb(idx(0, PARK2_TIMES), at(ram::park_timer), 0x6BAC);  // 6BA6 MOVB 5EB5(R0),@#park_timer
            clrb(at(ram::park_timer + 1), 0x6BB0);              // 6BAC CLRB @#0F21
            br(0x6BB8);                                         // 6BB0 BR 6BB8
        } else {
            clr(reg(1), 0x6BB4);                                // 6BB2 CLR R1
            bisb(ind(4), reg(1), 0x6BB6);                       // 6BB4 BISB (R4),R1
            mov(reg(1), ind(SP), 0x6BB8);                       // 6BB6 MOV R1,(SP)     L
        }
    }
    select_bank_a(0x6BB8, BANK_A_CODE);                         // 6BB8 window A: 0x3800
    mov(ind(SP), at(PARK_TARGET), 0x6BC8);                      // 6BC4 MOV (SP),@#0F38
    cmp(reg(5), imm(3), 0x6BCC);                                // 6BC8 CMP R5,#3
    if (!bne(0x6BD2, 0x6BCE))                                   // 6BCC BNE 6BD2
        asr(at(PARK_TARGET), 0x6BD2);                           // 6BCE ASR @#0F38
    jsr(0x6BD6, SPAWN_LEVEL_OBJECTS);                           // 6BD2 JSR PC,@#D052
    clrb(at(ram::park_event_10), 0x6BDA);                       // 6BD6 CLRB @#0F28
    clrb(at(ram::park_event_9), 0x6BDE);                        // 6BDA CLRB @#0F27
    clr(at(ram::park_points), 0x6BE2);                          // 6BDE CLR @#park_points
    cmp(reg(5), imm(3), 0x6BE6);                                // 6BE2 CMP R5,#3
    if (!bne(0x6BEE, 0x6BE8))                                   // 6BE6 BNE 6BEE
        set_b(ram::landing_flag, 1, 0x6BEE);                    // 6BE8 MOVB #1,@#landing_flag
    copy_w(VIEW_ROW, PARK_VIEW_COPY, 0x6BF4);                   // 6BEE MOV @#099A,@#0F32
    set_w(ram::palette_job_args, 2, 0x6BFA);                    // 6BF4 MOV #2,@#palette_job_args
    clr(at(ram::palette_job_args + 2), 0x6BFE);                 // 6BFA CLR @#0EAE
    set_w(ram::palette_mailbox, LOAD_PALETTE_BLOCK, 0x6C04);    // 6BFE MOV #DC3C,@#palette_mailbox
    jsr(0x6C08, WAIT_VBLANK);                                   // 6C04 JSR PC,@#8D50
    jsr(0x6C0C, INSTALL_INTERRUPTS_A);                          // 6C08 JSR PC,@#81AA
    jsr(0x6C10, WIPE_SCREEN_OUT);                               // 6C0C JSR PC,@#8F74
    jsr(0x6C14, FLUSH_TEXT_LIST);                               // 6C10 JSR PC,@#A8FE
    jsr(0x6C18, DRAW_STATUS_LINE);                              // 6C14 JSR PC,@#7446
    cmp(reg(5), imm(2), 0x6C1C);                                // 6C18 CMP R5,#2
    if (!blt(0x6C34, 0x6C1E)) {                                 // 6C1C BLT 6C34
        mov(imm(PARK_BOX), pre(SP), 0x6C22);                    // 6C1E MOV #7702,-(SP)
        clr(pre(SP), 0x6C24);                                   // 6C22 CLR -(SP)
        jsr(0x6C28, MESSAGE_BOX);                               // 6C24 JSR PC,@#4D30
        drop2(0x6C28);                                          // 6C28 CMP (SP)+,(SP)+
        bisb(imm(0x10), at(ram::redraw_flags), 0x6C30);         // 6C2A BISB #20,@#redraw_flags
        jsr(0x6C34, DRAW_COUNTDOWN);                            // 6C30 JSR PC,@#79D4
    }
    mov(reg(5), reg(0), 0x6C36);                                // 6C34 MOV R5,R0
    asl(reg(0), 0x6C38);                                        // 6C36 ASL R0
    add(reg(5), reg(0), 0x6C3A);                                // 6C38 ADD R5,R0
    asl(reg(0), 0x6C3C);                                        // 6C3A ASL R0
    asl(reg(0), 0x6C3E);                                        // 6C3C ASL R0       12 x park
    add(imm(PARK_NAMES), reg(0), 0x6C42);                       // 6C3E ADD #7602,R0
    mov(reg(0), pre(SP), 0x6C44);                               // 6C42 MOV R0,-(SP)
    mov(imm(240), pre(SP), 0x6C48);                             // 6C44 MOV #360,-(SP)
    clr(pre(SP), 0x6C4A);                                       // 6C48 CLR -(SP)
    jsr(0x6C4E, QUEUE_MESSAGE);                                 // 6C4A JSR PC,@#A974
    mov(imm(PARK_LINE_12), idx(SP, 4), 0x6C54);                 // 6C4E MOV #7632,4(SP)
    cmp(reg(5), imm(2), 0x6C58);                                // 6C54 CMP R5,#2
    if (!blt(0x6C60, 0x6C5A))                                   // 6C58 BLT 6C60
        mov(imm(PARK_LINE_34), idx(SP, 4), 0x6C60);             // 6C5A MOV #763A,4(SP)
    mov(imm(244), idx(SP, 2), 0x6C66);                          // 6C60 MOV #364,2(SP)
    clr(ind(SP), 0x6C68);                                       // 6C66 CLR (SP)
    jsr(0x6C6C, QUEUE_MESSAGE);                                 // 6C68 JSR PC,@#A974
    set_w(ram::state_timer, 360, 0x6C72);                       // 6C6C MOV #550,@#state_timer
    bool intro = false;
    bitb(idx(5, BIT_MASK_TABLE), at(INTROS_SHOWN), 0x6C78);     // 6C72 BITB FC74(R5),@#0F37
    if (!bne(0x6CC0, 0x6C7A)) {                                 // 6C78 BNE 6CC0
        tstb(at(ram::not_playing), 0x6C7E);                     // 6C7A TSTB @#not_playing
        intro = !bne(0x6CC0, 0x6C80);                           // 6C7E BNE 6CC0
    }
    if (intro) {
        bisb(idx(5, BIT_MASK_TABLE), at(INTROS_SHOWN), 0x6C86);  // 6C80 BISB FC74(R5),@#0F37
        mov(imm(PARK_INTRO_1), idx(SP, 4), 0x6C8C);             // 6C86 MOV #7646,4(SP)
        cmp(reg(5), imm(1), 0x6C90);                            // 6C8C CMP R5,#1
        if (!bne(0x6C98, 0x6C92))                               // 6C90 BNE 6C98
            mov(imm(PARK_INTRO_2), idx(SP, 4), 0x6C98);         // 6C92 MOV #7650,4(SP)
        cmp(reg(5), imm(2), 0x6C9C);                            // 6C98 CMP R5,#2
        if (!bne(0x6CA4, 0x6C9E))                               // 6C9C BNE 6CA4
            mov(imm(PARK_INTRO_3), idx(SP, 4), 0x6CA4);         // 6C9E MOV #7662,4(SP)
        cmp(reg(5), imm(3), 0x6CA8);                            // 6CA4 CMP R5,#3
        if (!bne(0x6CB0, 0x6CAA))                               // 6CA8 BNE 6CB0
            mov(imm(PARK_INTRO_4), idx(SP, 4), 0x6CB0);         // 6CAA MOV #7658,4(SP)
        mov(imm(300), idx(SP, 2), 0x6CB6);                      // 6CB0 MOV #454,2(SP)
        jsr(0x6CBA, QUEUE_MESSAGE);                             // 6CB6 JSR PC,@#A974
        set_w(ram::state_timer, 600, 0x6CC0);                   // 6CBA MOV #1130,@#state_timer
    }
    add(imm(8), reg(SP), 0x6CC4);                               // 6CC0 ADD #10,SP
    bisb(imm(4), at(ram::redraw_flags), 0x6CCA);                // 6CC4 BISB #4,@#redraw_flags
    set_b(ram::park_state, 2, 0x6CD0);                          // 6CCA MOVB #2,@#park_state
    frame.leave();                                              // 6CD0 RTS PC
}

// B3:7140: after a park turn: the circuit count and the park step. A medal in the turn before
// (with a new step waiting) or step 1 fixes the step for the rest of the circuit; otherwise a
// circuit's start asks for the next step, negative until the next decision. R0 = park_step.
void choose_park_level(const Args&) {
    SteppedFrame frame(2, 0x7144);                              // 7140 JSR R1,@#F138
    incb(at(ram::circuit_parks), 0x7148);                       // 7144 INCB @#circuit_parks
    cmpb(at(ram::circuit_parks), imm(4), 0x714E);               // 7148 CMPB @#circuit_parks,#4
    if (!bne(0x715E, 0x7150)) {                                 // 714E BNE 715E
        clrb(at(ram::circuit_parks), 0x7154);                   // 7150 CLRB @#circuit_parks
        clrb(at(ram::flow_park_bits), 0x7158);                  // 7154 CLRB @#parks_done
        set_b(ram::not_playing, 1, 0x715E);                     // 7158 MOVB #1,@#not_playing
    }
    movb(at(ram::turns_played), reg(1), 0x7162);                // 715E MOVB @#turns_played,R1
    movb(idx(1, ram::medal_levels), reg(2), 0x7166);            // 7162 MOVB 0261(R1),R2
    tstb(at(ram::game_mode_flag), 0x716A);                      // 7166 TSTB @#game_mode_flag
    if (!beq(0x7170, 0x716C))                                   // 716A BEQ 7170
        bisb(idx(1, OTHER_MEDAL_LEVELS), reg(2), 0x7170);       // 716C BISB 029F(R1),R2
    bic(imm(0xFF3F), reg(2), 0x7174);                           // 7170 BIC #177477,R2  medal
    bool fix = false;
    if (!beq(0x717C, 0x7176)) {                                 // 7174 BEQ 717C
        tstb(at(ram::step_override), 0x717A);                   // 7176 TSTB @#step_override
        fix = bmi(0x7186, 0x717C);                              // 717A BMI 7186
    }
    if (!fix) {
        jsr(0x7180, PARK_LEVEL);                                // 717C JSR PC,@#90BA
        cmp(reg(0), imm(1), 0x7184);                            // 7180 CMP R0,#1
        fix = !bne(0x7196, 0x7186);                             // 7184 BNE 7196
    }
    bool fresh = true;
    if (fix) {
        tstb(at(ram::circuit_parks), 0x718A);                   // 7186 TSTB @#circuit_parks
        if (!beq(0x71A2, 0x718C)) {                             // 718A BEQ 71A2
            jsr(0x7190, PARK_LEVEL);                            // 718C JSR PC,@#90BA
            movb(reg(0), at(ram::step_override), 0x7194);       // 7190 MOVB R0,@#step_override
            br(0x71B8);                                         // 7194 BR 71B8
            fresh = false;
        }
    } else {
        tstb(at(ram::step_override), 0x719A);                   // 7196 TSTB @#step_override
        if (ble(0x71B8, 0x719C)) {                              // 719A BLE 71B8
            fresh = false;
        } else {
            tstb(at(ram::circuit_parks), 0x71A0);               // 719C TSTB @#circuit_parks
            fresh = !bne(0x71B8, 0x71A2);                       // 71A0 BNE 71B8
        }
    }
    if (fresh) {
        jsr(0x71A6, PARK_LEVEL);                                // 71A2 JSR PC,@#90BA
        inc(reg(0), 0x71A8);                                    // 71A6 INC R0
        cmp(reg(0), imm(10), 0x71AC);                           // 71A8 CMP R0,#12
        if (!ble(0x71B2, 0x71AE))                               // 71AC BLE 71B2
            mov(imm(10), reg(0), 0x71B2);                       // 71AE MOV #12,R0
        neg(reg(0), 0x71B4);                                    // 71B2 NEG R0
        movb(reg(0), at(ram::step_override), 0x71B8);           // 71B4 MOVB R0,@#step_override
    }
    movb(at(ram::step_override), reg(0), 0x71BC);               // 71B8 MOVB @#step_override,R0
    if (!bpl(0x71C0, 0x71BE))                                   // 71BC BPL 71C0
        neg(reg(0), 0x71C0);                                    // 71BE NEG R0
    movb(reg(0), at(ram::park_step), 0x71C4);                   // 71C0 MOVB R0,@#park_step
    frame.leave();                                              // 71C4 RTS PC
}

// B3:71DA: the screen before a circuit of the parks: the step block of the view position,
// the open parks, the time left, and the countdown to the start.
void park_start_screen(const Args&) {
    SteppedFrame frame(2, 0x71DE);                              // 71DA JSR R1,@#F138
    clr(at(ram::rolling_sound_level), 0x71E2);                  // 71DE CLR @#rolling_sound_level
    jsr(0x71E6, INSTALL_INTERRUPTS_B);                          // 71E2 JSR PC,@#820C
    jsr(0x71EA, FLUSH_TEXT_LIST);                               // 71E6 JSR PC,@#A8FE
    set_b(ram::sound_level, 3, 0x71F0);                         // 71EA MOVB #3,@#sound_level
    mov(imm(12), pre(SP), 0x71F4);                              // 71F0 MOV #14,-(SP)
    jsr(0x71F8, WAIT_FADE);                                     // 71F4 JSR PC,@#DC24
    set_w(ram::text_attr, 0xE000, 0x71FE);                      // 71F8 MOV #160000,@#text_attr
    mov(imm(SCRIPT_PARK_START), ind(SP), 0x7202);               // 71FE MOV #75D6,(SP)
    jsr(0x7206, RUN_TEXT_SCRIPT);                               // 7202 JSR PC,@#A9FC
    jsr(0x720A, DIFFICULTY_STEP);                               // 7206 JSR PC,@#52FC
    mov(reg(0), reg(1), 0x720C);                                // 720A MOV R0,R1       v
    asl(reg(0), 0x720E);                                        // 720C ASL R0
    asl(reg(0), 0x7210);                                        // 720E ASL R0
    asl(reg(0), 0x7212);                                        // 7210 ASL R0
    add(imm(STEP_BLOCKS), reg(0), 0x7216);                      // 7212 ADD #5E06,R0
    mov(reg(0), ind(SP), 0x7218);                               // 7216 MOV R0,(SP)
    clr(pre(SP), 0x721A);                                       // 7218 CLR -(SP)
    jsr(0x721E, DRAW_TILE_BLOCK);                               // 721A JSR PC,@#EAD4
    drop2(0x721E);                                              // 721E CMP (SP)+,(SP)+
    bicb(imm(0x80), at(ram::park_flow_bits), 0x7226);           // 7220 BICB #200,@#0F2A
    mov(imm(12), reg(0), 0x722A);                               // 7226 MOV #14,R0
    clr(reg(2), 0x722C);                                        // 722A CLR R2
    bisb(at(ram::park_step), reg(2), 0x7230);                   // 722C BISB @#park_step,R2
    sub(reg(2), reg(0), 0x7232);                                // 7230 SUB R2,R0
    mov(reg(0), at(ram::park_countdown), 0x7236);               // 7232 MOV R0,@#park_countdown
    cmpb(at(ram::park_flow_bits), idx(1, BIT_MASK_TABLE), 0x723C);  // 7236 CMPB @#0F2A,FC74(R1)
    if (!beq(0x724E, 0x723E)) {                                 // 723C BEQ 724E
        asr(reg(0), 0x7240);                                    // 723E ASR R0
        cmp(reg(0), imm(2), 0x7244);                            // 7240 CMP R0,#2
        if (!bge(0x724A, 0x7246))                               // 7244 BGE 724A
            mov(imm(2), reg(0), 0x724A);                        // 7246 MOV #2,R0
        mov(reg(0), at(ram::park_countdown), 0x724E);           // 724A MOV R0,@#park_countdown
    }
    jsr(0x7252, OPEN_PARKS);                                    // 724E JSR PC,@#E6FE
    mov(reg(0), reg(2), 0x7254);                                // 7252 MOV R0,R2
    mov(imm(3), reg(1), 0x7258);                                // 7254 MOV #3,R1
    do {
        bitb(idx(1, BIT_MASK_TABLE), reg(2), 0x725C);           // 7258 BITB FC74(R1),R2
        if (!beq(0x7274, 0x725E)) {                             // 725C BEQ 7274
            mov(reg(1), reg(0), 0x7260);                        // 725E MOV R1,R0
            asl(reg(0), 0x7262);                                // 7260 ASL R0
            asl(reg(0), 0x7264);                                // 7262 ASL R0
            asl(reg(0), 0x7266);                                // 7264 ASL R0
            add(imm(OPEN_PARK_BLOCKS), reg(0), 0x726A);         // 7266 ADD #5E36,R0
            mov(reg(0), pre(SP), 0x726C);                       // 726A MOV R0,-(SP)
            clr(pre(SP), 0x726E);                               // 726C CLR -(SP)
            jsr(0x7272, DRAW_TILE_BLOCK);                       // 726E JSR PC,@#EAD4
            drop2(0x7272);                                      // 7272 CMP (SP)+,(SP)+
        }
        dec(reg(1), 0x7276);                                    // 7274 DEC R1
    } while (bpl(0x7258, 0x7278));                              // 7276 BPL 7258
    tst(at(ram::player_timer), 0x727C);                         // 7278 TST @#player_timer
    if (!beq(0x7296, 0x727E)) {                                 // 727C BEQ 7296
        mov(imm(FRAME_BLOCK), pre(SP), 0x7282);                 // 727E MOV #5DEE,-(SP)
        mov(imm(1), pre(SP), 0x7286);                           // 7282 MOV #1,-(SP)
        jsr(0x728A, DRAW_TILE_BLOCK);                           // 7286 JSR PC,@#EAD4
        drop2(0x728A);                                          // 728A CMP (SP)+,(SP)+
        mov(imm(228), reg(0), 0x7290);                          // 728C MOV #344,R0
        jsr(0x7294, DRAW_STRING_LARGE);                         // 7290 JSR PC,@#8AB6
        br(0x72A4);                                             // 7294 BR 72A4
    } else {
        mov(imm(NO_TIME_BLOCK), pre(SP), 0x729A);               // 7296 MOV #5F06,-(SP)
        mov(imm(1), pre(SP), 0x729E);                           // 729A MOV #1,-(SP)
        jsr(0x72A2, DRAW_TILE_BLOCK);                           // 729E JSR PC,@#EAD4
        drop2(0x72A2);                                          // 72A2 CMP (SP)+,(SP)+
    }
    mov(imm(START_BOX), pre(SP), 0x72A8);                       // 72A4 MOV #76FC,-(SP)
    clr(pre(SP), 0x72AA);                                       // 72A8 CLR -(SP)
    jsr(0x72AE, MESSAGE_BOX);                                   // 72AA JSR PC,@#4D30
    drop2(0x72AE);                                              // 72AE CMP (SP)+,(SP)+
    bisb(imm(0x10), at(ram::redraw_flags), 0x72B6);             // 72B0 BISB #20,@#redraw_flags
    jsr(0x72BA, DRAW_COUNTDOWN);                                // 72B6 JSR PC,@#79D4
    set_b(ram::countdown_frames, 60, 0x72C0);                   // 72BA MOVB #74,@#countdown_frames
    frame.leave();                                              // 72C0 RTS PC
}

// B3:654C: a new game in the town: the game set up, the town's start, its palette and start
// texts, and the 8-second countdown before the time runs.
void start_game_town(const Args&) {
    SteppedFrame frame(5, 0x6550);                              // 654C JSR R1,@#F162
    jsr(0x6554, START_GAME);                                    // 6550 JSR PC,@#419A
    set_w(ram::palette_job_args, 13, 0x655A);                   // 6554 MOV #15,@#palette_job_args
    set_w(ram::palette_job_args + 2, 2, 0x6560);                // 655A MOV #2,@#0EAE
    set_w(ram::palette_mailbox, LOAD_PALETTE_BLOCK, 0x6566);    // 6560 MOV #DC3C,@#palette_mailbox
    jsr(0x656A, WAIT_VBLANK);                                   // 6566 JSR PC,@#8D50
    mov(imm(0x3800), pre(SP), 0x656E);                          // 656A MOV #34000,-(SP)
    mov(imm(0x5000), pre(SP), 0x6572);                          // 656E MOV #50000,-(SP)
    clr(pre(SP), 0x6574);                                       // 6572 CLR -(SP)
    mov(imm(7), pre(SP), 0x6578);                               // 6574 MOV #7,-(SP)
    mov(imm(3), pre(SP), 0x657C);                               // 6578 MOV #3,-(SP)
    mov(imm(6), pre(SP), 0x6580);                               // 657C MOV #6,-(SP)
    jsr(0x6584, START_VIEW);                                    // 6580 JSR PC,@#8328
    set_w(ram::next_scroll_y, 0xE000, 0x658A);                  // 6584 MOV #160000,@#next_scroll_y
    jsr(0x658E, INSTALL_INTERRUPTS_A);                          // 658A JSR PC,@#81AA
    jsr(0x6592, WIPE_SCREEN_OUT);                               // 658E JSR PC,@#8F74
    mov(imm(0x43), pre(SP), 0x6596);                            // 6592 MOV #103,-(SP)
    jsr(0x659A, QUEUE_SOUND);                                   // 6596 JSR PC,@#8E78
    mov(imm(SCRIPT_GAME_START), ind(SP), 0x659E);               // 659A MOV #78AC,(SP)
    jsr(0x65A2, RUN_TEXT_SCRIPT);                               // 659E JSR PC,@#A9FC
    tstb(at(ram::game_mode_flag), 0x65A6);                      // 65A2 TSTB @#game_mode_flag
    if (!beq(0x65B0, 0x65A8)) {                                 // 65A6 BEQ 65B0
        mov(imm(SCRIPT_TWO_PLAYERS), ind(SP), 0x65AC);          // 65A8 MOV #75EA,(SP)
        jsr(0x65B0, RUN_TEXT_SCRIPT);                           // 65AC JSR PC,@#A9FC
    }
    mov(imm(START_BOX), ind(SP), 0x65B4);                       // 65B0 MOV #76FC,(SP)
    clr(pre(SP), 0x65B6);                                       // 65B4 CLR -(SP)
    jsr(0x65BA, MESSAGE_BOX);                                   // 65B6 JSR PC,@#4D30
    set_w(ram::park_countdown, 8, 0x65C0);                      // 65BA MOV #10,@#park_countdown
    bisb(imm(0x10), at(ram::redraw_flags), 0x65C6);             // 65C0 BISB #20,@#redraw_flags
    jsr(0x65CA, DRAW_COUNTDOWN);                                // 65C6 JSR PC,@#79D4
    set_b(ram::countdown_frames, 60, 0x65D0);                   // 65CA MOVB #74,@#countdown_frames
    add(imm(16), reg(SP), 0x65D4);                              // 65D0 ADD #20,SP
    frame.leave();                                              // 65D4 RTS PC
}

// ---------------------------------------------------------------------------------------------
// Status line and park tickets

// B3:72CA: stack argument n, a signed number of tickets. The sound of a gain; in the town the
// ticket symbols drawn or erased (page A5); the count kept at most 4; R0 = old count + n.
void add_tickets(const Args&) {
    SteppedFrame frame(3, 0x72CE);                              // 72CA JSR R1,@#F144
    mov(idx(SP, 10), reg(2), 0x72D2);                           // 72CE MOV 12(SP),R2   n
    if (!ble(0x72DE, 0x72D4)) {                                 // 72D2 BLE 72DE
        mov(imm(95), pre(SP), 0x72D8);                          // 72D4 MOV #137,-(SP)
        jsr(0x72DC, QUEUE_SOUND);                               // 72D8 JSR PC,@#8E78
        drop(0x72DC);                                           // 72DC TST (SP)+
    }
    tstb(at(ram::level), 0x72E2);                               // 72DE TSTB @#level
    if (!bne(0x7370, 0x72E4)) {                                 // 72E2 BNE 7370
        movb(at(ram::current_player), reg(0), 0x72E8);          // 72E4 MOVB @#current_player,R0
        bic(imm(0xFF00), reg(0), 0x72EC);                       // 72E8 BIC #177400,R0
        asl(reg(0), 0x72EE);                                    // 72EC ASL R0
        mov(idx(0, PLAYER_ATTR), at(ram::text_attr), 0x72F4);   // 72EE MOV 51DE(R0),@#text_attr
        select_bank_a(0x72F4, BANK_A_SYMBOLS);                  // 72F4 window A: 0x1800
        movb(at(ram::park_tickets), reg(3), 0x7304);            // 7300 MOVB @#park_tickets,R3
        tst(reg(2), 0x7306);                                    // 7304 TST R2
        if (!ble(0x733A, 0x7308)) {                             // 7306 BLE 733A
            mov(reg(3), reg(1), 0x730A);                        // 7308 MOV R3,R1
            add(reg(2), reg(1), 0x730C);                        // 730A ADD R2,R1
            cmp(reg(1), imm(4), 0x7310);                        // 730C CMP R1,#4
            if (!ble(0x7316, 0x7312))                           // 7310 BLE 7316
                mov(imm(4), reg(1), 0x7316);                    // 7312 MOV #4,R1
            inc(reg(3), 0x7318);                                // 7316 INC R3
            for (;;) {
                cmp(reg(3), reg(1), 0x731A);                    // 7318 CMP R3,R1
                if (bgt(0x7334, 0x731C)) break;                 // 731A BGT 7334
                movb(at(ram::current_player), reg(0), 0x7320);  // 731C MOVB @#current_player,R0
                mov(reg(0), pre(SP), 0x7322);                   // 7320 MOV R0,-(SP)
                mov(reg(3), pre(SP), 0x7324);                   // 7322 MOV R3,-(SP)
                mov(imm(1), pre(SP), 0x7328);                   // 7324 MOV #1,-(SP)
                jsr(0x732C, DRAW_TEXT_BLOCK_3X3);               // 7328 JSR PC,@#4984
                add(imm(6), reg(SP), 0x7330);                   // 732C ADD #6,SP
                inc(reg(3), 0x7332);                            // 7330 INC R3
                br(0x7318);                                     // 7332 BR 7318
            }
            clrb(at(ram::ticket_state), 0x7338);                // 7334 CLRB @#ticket_state
            br(0x7364);                                         // 7338 BR 7364
        } else {
            mov(reg(3), reg(1), 0x733C);                        // 733A MOV R3,R1
            add(reg(2), reg(1), 0x733E);                        // 733C ADD R2,R1
            inc(reg(1), 0x7340);                                // 733E INC R1
            cmp(reg(1), imm(1), 0x7344);                        // 7340 CMP R1,#1
            if (!bge(0x734A, 0x7346))                           // 7344 BGE 734A
                mov(imm(1), reg(1), 0x734A);                    // 7346 MOV #1,R1
            for (;;) {
                cmp(reg(3), reg(1), 0x734C);                    // 734A CMP R3,R1
                if (blt(0x7364, 0x734E)) break;                 // 734C BLT 7364
                movb(at(ram::current_player), reg(0), 0x7352);  // 734E MOVB @#current_player,R0
                mov(reg(0), pre(SP), 0x7354);                   // 7352 MOV R0,-(SP)
                mov(reg(3), pre(SP), 0x7356);                   // 7354 MOV R3,-(SP)
                clr(pre(SP), 0x7358);                           // 7356 CLR -(SP)
                jsr(0x735C, DRAW_TEXT_BLOCK_3X3);               // 7358 JSR PC,@#4984
                add(imm(6), reg(SP), 0x7360);                   // 735C ADD #6,SP
                dec(reg(3), 0x7362);                            // 7360 DEC R3
                br(0x734A);                                     // 7362 BR 734A
            }
        }
        select_bank_a(0x7364, BANK_A_CODE);                     // 7364 window A: 0x3800
    }
    movb(at(ram::park_tickets), reg(0), 0x7374);                // 7370 MOVB @#park_tickets,R0
    add(reg(2), reg(0), 0x7376);                                // 7374 ADD R2,R0
    movb(reg(0), at(ram::park_tickets), 0x737A);                // 7376 MOVB R0,@#park_tickets
    cmpb(reg(0), imm(4), 0x737E);                               // 737A CMPB R0,#4
    if (!ble(0x7386, 0x7380))                                   // 737E BLE 7386
        set_b(ram::park_tickets, 4, 0x7386);                    // 7380 MOVB #4,@#park_tickets
    frame.leave();                                              // 7386 RTS PC
}

// B3:739A: stack argument player. Blanks in front of the player's cash by the four thresholds
// of page A7, then the currency sign (2 x 2 characters 250-253) at the cursor.
void draw_cash_meter(const Args&) {
    SteppedFrame frame(4, 0x739E);                              // 739A JSR R1,@#F152
    select_video_page0(0x73A2);                                 // 739E JSR: video page 0
    set_w(ram::text_attr, 0x8000, 0x73A8);                      // 73A2 MOV #100000,@#text_attr
    mov(idx(SP, 12), reg(2), 0x73AC);                           // 73A8 MOV 14(SP),R2   player
    mov(reg(2), reg(0), 0x73AE);                                // 73AC MOV R2,R0
    asl(reg(0), 0x73B0);                                        // 73AE ASL R0
    mov(idx(0, CASH_FIELD), reg(1), 0x73B4);                    // 73B0 MOV 51E2(R0),R1
    add(imm(0x2000), reg(1), 0x73B8);                           // 73B4 ADD #20000,R1
    mov(reg(1), at(ram::text_cursor), 0x73BC);                  // 73B8 MOV R1,@#text_cursor
    mov(at(ram::player_cash), reg(3), 0x73C0);                  // 73BC MOV @#player_cash,R3
    cmpb(reg(2), at(ram::current_player), 0x73C4);              // 73C0 CMPB R2,@#current_player
    if (!beq(0x73CA, 0x73C6))                                   // 73C4 BEQ 73CA
        mov(at(ram::other_player_cash), reg(3), 0x73CA);        // 73C6 MOV @#other_player_cash,R3
    mov(at(ram::text_attr), reg(4), 0x73CE);                    // 73CA MOV @#text_attr,R4
    bis(imm(0x87), reg(4), 0x73D2);                             // 73CE BIS #207,R4    blank
    mov(imm(4), reg(2), 0x73D6);                                // 73D2 MOV #4,R2      n
    do {
        mov(reg(2), reg(0), 0x73D8);                            // 73D6 MOV R2,R0
        asl(reg(0), 0x73DA);                                    // 73D8 ASL R0
        cmp(reg(3), idx(0, CASH_THRESHOLDS), 0x73DE);           // 73DA CMP R3,523E(R0)
        if (bge(0x73FC, 0x73E0)) break;                         // 73DE BGE 73FC
        mov(at(ram::text_cursor), reg(0), 0x73E4);              // 73E0 MOV @#text_cursor,R0
        mov(reg(4), ind(0), 0x73E6);                            // 73E4 MOV R4,(R0)
        mov(reg(4), idx(0, 2), 0x73EA);                         // 73E6 MOV R4,2(R0)
        mov(reg(4), idx(0, 128), 0x73EE);                       // 73EA MOV R4,200(R0)
        mov(reg(4), idx(0, 130), 0x73F2);                       // 73EE MOV R4,202(R0)
        add(imm(4), at(ram::text_cursor), 0x73F8);              // 73F2 ADD #4,@#text_cursor
        dec(reg(2), 0x73FA);                                    // 73F8 DEC R2
    } while (bne(0x73D6, 0x73FC));                              // 73FA BNE 73D6
    cmp(reg(2), imm(2), 0x7400);                                // 73FC CMP R2,#2
    if (!bgt(0x7412, 0x7402)) {                                 // 7400 BGT 7412
        mov(at(ram::text_cursor), reg(0), 0x7406);              // 7402 MOV @#text_cursor,R0
        mov(reg(4), ind(0), 0x7408);                            // 7406 MOV R4,(R0)
        mov(reg(4), idx(0, 128), 0x740C);                       // 7408 MOV R4,200(R0)
        add(imm(2), at(ram::text_cursor), 0x7412);              // 740C ADD #2,@#text_cursor
    }
    mov(at(ram::text_cursor), reg(0), 0x7416);                  // 7412 MOV @#text_cursor,R0
    mov(imm(250), reg(1), 0x741A);                              // 7416 MOV #372,R1
    bis(at(ram::text_attr), reg(1), 0x741E);                    // 741A BIS @#text_attr,R1
    mov(reg(1), ind(0), 0x7420);                                // 741E MOV R1,(R0)
    inc(reg(1), 0x7422);                                        // 7420 INC R1
    mov(reg(1), idx(0, 2), 0x7426);                             // 7422 MOV R1,2(R0)
    inc(reg(1), 0x7428);                                        // 7426 INC R1
    mov(reg(1), idx(0, 128), 0x742C);                           // 7428 MOV R1,200(R0)
    inc(reg(1), 0x742E);                                        // 742C INC R1
    mov(reg(1), idx(0, 130), 0x7432);                           // 742E MOV R1,202(R0)
    frame.leave();                                              // 7432 RTS PC
}

// Fills the five printer slots: low word, high word, width, fill, separator (8(SP) ... (SP)).
// B3:7446: the whole status line: the players' frames, the park frame or the town time bar,
// the scores, the next-ticket score, the tickets and the cash, and the two-player notice.
void draw_status_line(const Args&) {
    SteppedFrame frame(5, 0x744A);                              // 7446 JSR R1,@#F162
    clr(reg(4), 0x744C);                                        // 744A CLR R4         f
    cmpb(at(ram::park_state), imm(1), 0x7452);                  // 744C CMPB @#park_state,#1
    if (!bne(0x7458, 0x7454))                                   // 7452 BNE 7458
        mov(imm(16), reg(4), 0x7458);                           // 7454 MOV #20,R4
    movb(at(ram::game_mode_flag), reg(5), 0x745C);              // 7458 MOVB @#game_mode_flag,R5
    bic(imm(0xFF00), reg(5), 0x7460);                           // 745C BIC #177400,R5
    do {
        mov(reg(5), reg(0), 0x7462);                            // 7460 MOV R5,R0
        asl(reg(0), 0x7464);                                    // 7462 ASL R0
        mov(idx(0, PLAYER_ATTR), at(ram::text_attr), 0x746A);   // 7464 MOV 51DE(R0),@#text_attr
        asl(reg(0), 0x746C);                                    // 746A ASL R0
        asl(reg(0), 0x746E);                                    // 746C ASL R0
        add(imm(PLAYER_FRAME), reg(0), 0x7472);                 // 746E ADD #5DCE,R0
        add(reg(4), reg(0), 0x7474);                            // 7472 ADD R4,R0
        mov(reg(0), pre(SP), 0x7476);                           // 7474 MOV R0,-(SP)
        clr(pre(SP), 0x7478);                                   // 7476 CLR -(SP)
        jsr(0x747C, DRAW_TILE_BLOCK);                           // 7478 JSR PC,@#EAD4
        drop2(0x747C);                                          // 747C CMP (SP)+,(SP)+
        dec(reg(5), 0x7480);                                    // 747E DEC R5
    } while (bpl(0x7460, 0x7482));                              // 7480 BPL 7460
    tstb(at(ram::game_state), 0x7486);                          // 7482 TSTB @#game_state
    if (!bne(0x7548, 0x7488)) {                                 // 7486 BNE 7548
        select_video_page0(0x748C);                             // 7488 JSR: video page 0
        bool park = true;
        tstb(at(ram::park_state), 0x7490);                      // 748C TSTB @#park_state
        if (beq(0x749A, 0x7492)) {                              // 7490 BEQ 749A
            park = false;
        } else {
            cmpb(at(ram::park_state), imm(10), 0x7498);         // 7492 CMPB @#park_state,#12
            park = bne(0x74A0, 0x749A);                         // 7498 BNE 74A0
        }
        if (!park) {
            tstb(at(ram::countdown_frames), 0x749E);            // 749A TSTB @#countdown_frames
            park = !beq(0x751C, 0x74A0);                        // 749E BEQ 751C
        }
        if (park) {
            set_w(ram::text_attr, 0x4000, 0x74A6);              // 74A0 MOV #40000,@#text_attr
            select_bank_a(0x74A6, BANK_A_DATA);                 // 74A6 window A: 0x2000
            const u16 tables[4] = {PARK_STEP_BLOCKS_1, PARK_STEP_BLOCKS_2, PARK_STEP_BLOCKS_3,
                                   PARK_STEP_BLOCKS_4};
            mov(imm(tables[0]), reg(2), 0x74B6);                // 74B2 MOV #5E83,R2
            cmpb(at(ram::level), imm(1), 0x74BC);               // 74B6 CMPB @#level,#1
            bool found = beq(0x74E2, 0x74BE);                   // 74BC BEQ 74E2
            if (!found) {
                mov(imm(tables[1]), reg(2), 0x74C2);            // 74BE MOV #5E8D,R2
                cmpb(at(ram::level), imm(2), 0x74C8);           // 74C2 CMPB @#level,#2
                found = beq(0x74E2, 0x74CA);                    // 74C8 BEQ 74E2
            }
            if (!found) {
                mov(imm(tables[2]), reg(2), 0x74CE);            // 74CA MOV #5EA1,R2
                cmpb(at(ram::level), imm(3), 0x74D4);           // 74CE CMPB @#level,#3
                found = beq(0x74E2, 0x74D6);                    // 74D4 BEQ 74E2
            }
            if (!found) {
                mov(imm(tables[3]), reg(2), 0x74DA);            // 74D6 MOV #5E97,R2
                cmpb(at(ram::level), imm(4), 0x74E0);           // 74DA CMPB @#level,#4
                found = !bne(0x7548, 0x74E2);                   // 74E0 BNE 7548
            }
            if (found) {
                jsr(0x74E6, PARK_LEVEL);                        // 74E2 JSR PC,@#90BA
                add(reg(0), reg(2), 0x74E8);                    // 74E6 ADD R0,R2
                clr(reg(1), 0x74EA);                            // 74E8 CLR R1
                bisb(ind(2), reg(1), 0x74EC);                   // 74EA BISB (R2),R1    k
                asl(reg(1), 0x74EE);                            // 74EC ASL R1
                asl(reg(1), 0x74F0);                            // 74EE ASL R1
                asl(reg(1), 0x74F2);                            // 74F0 ASL R1
                mov(imm(PARK_FRAMES_12), reg(0), 0x74F6);       // 74F2 MOV #5E56,R0
                cmpb(at(ram::level), imm(2), 0x74FC);           // 74F6 CMPB @#level,#2
                if (!blos(0x7502, 0x74FE))                      // 74FC BLOS 7502
                    mov(imm(PARK_FRAMES_34), reg(0), 0x7502);   // 74FE MOV #5EA6,R0
                add(reg(0), reg(1), 0x7504);                    // 7502 ADD R0,R1
                mov(reg(1), pre(SP), 0x7506);                   // 7504 MOV R1,-(SP)
                clr(pre(SP), 0x7508);                           // 7506 CLR -(SP)
                jsr(0x750C, DRAW_TILE_BLOCK);                   // 7508 JSR PC,@#EAD4
                drop2(0x750C);                                  // 750C CMP (SP)+,(SP)+
                select_bank_a(0x750E, BANK_A_CODE);             // 750E window A: 0x3800
                br(0x7548);                                     // 751A BR 7548
            }
        } else {
            tst(at(ram::player_timer), 0x7520);                 // 751C TST @#player_timer
            if (!ble(0x7540, 0x7522)) {                         // 7520 BLE 7540
                set_w(ram::text_attr, 0x4000, 0x7528);          // 7522 MOV #40000,@#text_attr
                mov(imm(FRAME_BLOCK), pre(SP), 0x752C);         // 7528 MOV #5DEE,-(SP)
                clr(pre(SP), 0x752E);                           // 752C CLR -(SP)
                jsr(0x7532, DRAW_TILE_BLOCK);                   // 752E JSR PC,@#EAD4
                drop2(0x7532);                                  // 7532 CMP (SP)+,(SP)+
                bisb(imm(4), at(ram::redraw_flags), 0x753A);    // 7534 BISB #4,@#redraw_flags
                jsr(0x753E, UPDATE_TIME_BAR);                   // 753A JSR PC,@#78BE
                br(0x7548);                                     // 753E BR 7548
            } else {
                mov(imm(100), reg(0), 0x7544);                  // 7540 MOV #144,R0
                jsr(0x7548, DRAW_STRING_LARGE);                 // 7544 JSR PC,@#8AB6
            }
        }
    }
    sub(imm(10), reg(SP), 0x754C);                              // 7548 SUB #12,SP      printer slots
    movb(at(ram::current_player), reg(4), 0x7550);              // 754C MOVB @#current_player,R4
    bic(imm(0xFF00), reg(4), 0x7554);                           // 7550 BIC #177400,R4
    mov(imm(ram::player_score), reg(2), 0x7558);                // 7554 MOV #player_score,R2
    tstb(at(ram::game_mode_flag), 0x755C);                      // 7558 TSTB @#game_mode_flag
    if (!beq(0x756A, 0x755E)) {                                 // 755C BEQ 756A
        mov(imm(1), reg(0), 0x7562);                            // 755E MOV #1,R0
        sub(reg(4), reg(0), 0x7564);                            // 7562 SUB R4,R0
        mov(reg(0), reg(4), 0x7566);                            // 7564 MOV R0,R4      the other
        mov(imm(ram::other_player_score), reg(2), 0x756A);      // 7566 MOV #other_player_score,R2
    }
    for (;;) {
        set_w(ram::text_cursor, SCORE_LEFT, 0x7570);            // 756A MOV #21004,@#text_cursor
        tst(reg(4), 0x7572);                                    // 7570 TST R4
        if (!beq(0x757A, 0x7574))                               // 7572 BEQ 757A
            set_w(ram::text_cursor, SCORE_RIGHT, 0x757A);       // 7574 MOV #21142,@#text_cursor
        mov(reg(4), reg(0), 0x757C);                            // 757A MOV R4,R0
        asl(reg(0), 0x757E);                                    // 757C ASL R0
        mov(idx(0, PLAYER_ATTR), reg(1), 0x7582);               // 757E MOV 51DE(R0),R1
        mov(reg(1), at(ram::text_attr), 0x7586);                // 7582 MOV R1,@#text_attr
        bis(imm(0x87), reg(1), 0x758A);                         // 7586 BIS #207,R1
        mov(at(ram::text_cursor), reg(0), 0x758E);              // 758A MOV @#text_cursor,R0
        mov(imm(13), reg(3), 0x7592);                           // 758E MOV #15,R3
        do {
            mov(reg(1), idx(0, 128), 0x7596);                   // 7592 MOV R1,200(R0)
            mov(reg(1), post(0), 0x7598);                       // 7596 MOV R1,(R0)+
        } while (sob(3, 0x7592, 0x759A));                       // 7598 SOB R3,7592
        mov(ind(2), idx(SP, 8), 0x759E);                        // 759A MOV (R2),10(SP)
        mov(idx(2, 2), idx(SP, 6), 0x75A4);                     // 759E MOV 2(R2),6(SP)
        mov(imm(6), idx(SP, 4), 0x75AA);                        // 75A4 MOV #6,4(SP)
        mov(imm(1), idx(SP, 2), 0x75B0);                        // 75AA MOV #1,2(SP)
        mov(imm(1), ind(SP), 0x75B4);                           // 75B0 MOV #1,(SP)
        jsr(0x75B8, PRINT_NUMBER_LARGE);                        // 75B4 JSR PC,@#BA9A
        cmpb(reg(4), at(ram::current_player), 0x75BC);          // 75B8 CMPB R4,@#current_player
        if (beq(0x75CC, 0x75BE)) break;                         // 75BC BEQ 75CC
        movb(at(ram::current_player), reg(4), 0x75C2);          // 75BE MOVB @#current_player,R4
        bic(imm(0xFF00), reg(4), 0x75C6);                       // 75C2 BIC #177400,R4
        mov(imm(ram::player_score), reg(2), 0x75CA);            // 75C6 MOV #player_score,R2
        br(0x756A);                                             // 75CA BR 756A
    }
    cmpb(at(ram::park_state), imm(1), 0x75D2);                  // 75CC CMPB @#park_state,#1
    if (!bne(0x75DE, 0x75D4)) {                                 // 75D2 BNE 75DE
        set_b(ram::box_cover_mask, 1, 0x75DA);               // 75D4 MOVB #1,@#036C
        jmp(0x76FA);                                            // 75DA JMP @#76FA
    } else {
        tstb(at(ram::game_state), 0x75E2);                      // 75DE TSTB @#game_state
        if (!bne(0x762C, 0x75E4)) {                             // 75E2 BNE 762C
            clrb(at(ram::box_cover_mask), 0x75E8);           // 75E4 CLRB @#036C
            bool show = true;
            tstb(at(ram::game_mode_flag), 0x75EC);              // 75E8 TSTB @#game_mode_flag
            if (!beq(0x75F6, 0x75EE)) {                         // 75EC BEQ 75F6
                cmpb(at(ram::turn_phase), imm(4), 0x75F4);      // 75EE CMPB @#turn_phase,#4
                show = !bne(0x762C, 0x75F6);                    // 75F4 BNE 762C
            }
            if (show) {
                set_w(ram::text_attr, 0xA000, 0x75FC);          // 75F6 MOV #120000,@#text_attr
                mov(imm(NEXT_TICKET_FRAME), pre(SP), 0x7600);   // 75FC MOV #5DF6,-(SP)
                clr(pre(SP), 0x7602);                           // 7600 CLR -(SP)
                jsr(0x7606, DRAW_TILE_BLOCK);                   // 7602 JSR PC,@#EAD4
                drop2(0x7606);                                  // 7606 CMP (SP)+,(SP)+
                set_w(ram::text_cursor, NEXT_TICKET_CURSOR, 0x760E);  // 7608 MOV #33506,@#text_cursor
                mov(at(ram::player_stats), idx(SP, 8), 0x7614);  // 760E MOV @#player_stats,10(SP)
                mov(at(ram::player_stats + 2), idx(SP, 6), 0x761A);  // 7614 MOV @#0246,6(SP)
                mov(imm(6), idx(SP, 4), 0x7620);                // 761A MOV #6,4(SP)
                clr(idx(SP, 2), 0x7624);                        // 7620 CLR 2(SP)
                mov(imm(1), ind(SP), 0x7628);                   // 7624 MOV #1,(SP)
                jsr(0x762C, PRINT_NUMBER_SMALL);                // 7628 JSR PC,@#BA96
            }
        }
        clr(reg(5), 0x762E);                                    // 762C CLR R5         p
        do {
            mov(reg(5), reg(0), 0x7630);                        // 762E MOV R5,R0
            asl(reg(0), 0x7632);                                // 7630 ASL R0
            mov(idx(0, PLAYER_ATTR), at(ram::text_attr), 0x7638);  // 7632 MOV 51DE(R0),@#text_attr
            select_bank_a(0x7638, BANK_A_SYMBOLS);              // 7638 window A: 0x1800
            cmpb(reg(5), at(ram::current_player), 0x7648);      // 7644 CMPB R5,@#current_player
            if (!bne(0x7650, 0x764A)) {                         // 7648 BNE 7650
                movb(at(ram::park_tickets), reg(3), 0x764E);    // 764A MOVB @#park_tickets,R3
                br(0x7656);                                     // 764E BR 7656
            } else {
                clr(reg(3), 0x7652);                            // 7650 CLR R3
                bisb(at(OTHER_TICKETS), reg(3), 0x7656);        // 7652 BISB @#0299,R3
            }
            mov(imm(1), reg(2), 0x765A);                        // 7656 MOV #1,R2      i
            for (;;) {
                cmp(reg(2), reg(3), 0x765C);                    // 765A CMP R2,R3
                if (bgt(0x7672, 0x765E)) break;                 // 765C BGT 7672
                mov(reg(5), pre(SP), 0x7660);                   // 765E MOV R5,-(SP)
                mov(reg(2), pre(SP), 0x7662);                   // 7660 MOV R2,-(SP)
                mov(imm(1), pre(SP), 0x7666);                   // 7662 MOV #1,-(SP)
                jsr(0x766A, DRAW_TEXT_BLOCK_3X3);               // 7666 JSR PC,@#4984
                add(imm(6), reg(SP), 0x766E);                   // 766A ADD #6,SP
                inc(reg(2), 0x7670);                            // 766E INC R2
                br(0x765A);                                     // 7670 BR 765A
            }
            select_bank_a(0x7672, BANK_A_CODE);                 // 7672 window A: 0x3800
            inc(reg(5), 0x7680);                                // 767E INC R5
            cmpb(reg(5), at(ram::game_mode_flag), 0x7684);      // 7680 CMPB R5,@#game_mode_flag
        } while (ble(0x762E, 0x7686));                          // 7684 BLE 762E
        set_w(ram::text_attr2, 168, 0x768C);                    // 7686 MOV #250,@#text_attr2
        set_w(ram::text_attr, 0x8000, 0x7692);                  // 768C MOV #100000,@#text_attr
        movb(at(ram::current_player), reg(4), 0x7696);          // 7692 MOVB @#current_player,R4
        bic(imm(0xFF00), reg(4), 0x769A);                       // 7696 BIC #177400,R4
        tstb(at(ram::game_mode_flag), 0x769E);                  // 769A TSTB @#game_mode_flag
        if (!beq(0x76A8, 0x76A0)) {                             // 769E BEQ 76A8
            mov(imm(1), reg(0), 0x76A4);                        // 76A0 MOV #1,R0
            sub(reg(4), reg(0), 0x76A6);                        // 76A4 SUB R4,R0
            mov(reg(0), reg(4), 0x76A8);                        // 76A6 MOV R0,R4      the other
        }
        for (;;) {
            mov(reg(4), reg(0), 0x76AA);                        // 76A8 MOV R4,R0
            asl(reg(0), 0x76AC);                                // 76AA ASL R0
            mov(idx(0, CASH_FIELD), reg(1), 0x76B0);            // 76AC MOV 51E2(R0),R1
            add(imm(0x2000), reg(1), 0x76B4);                   // 76B0 ADD #20000,R1
            mov(reg(1), at(ram::text_cursor), 0x76B8);          // 76B4 MOV R1,@#text_cursor
            mov(imm(ram::player_cash), reg(2), 0x76BC);         // 76B8 MOV #player_cash,R2
            cmpb(reg(4), at(ram::current_player), 0x76C0);      // 76BC CMPB R4,@#current_player
            if (!beq(0x76C6, 0x76C2))                           // 76C0 BEQ 76C6
                mov(imm(ram::other_player_cash), reg(2), 0x76C6);  // 76C2 MOV #other_player_cash,R2
            mov(ind(2), idx(SP, 8), 0x76CA);                    // 76C6 MOV (R2),10(SP)
            clr(idx(SP, 6), 0x76CE);                            // 76CA CLR 6(SP)
            mov(imm(6), idx(SP, 4), 0x76D4);                    // 76CE MOV #6,4(SP)
            mov(imm(1), idx(SP, 2), 0x76DA);                    // 76D4 MOV #1,2(SP)
            mov(imm(1), ind(SP), 0x76DE);                       // 76DA MOV #1,(SP)
            jsr(0x76E2, PRINT_NUMBER_LARGE);                    // 76DE JSR PC,@#BA9A
            mov(reg(4), pre(SP), 0x76E4);                       // 76E2 MOV R4,-(SP)
            jsr(0x76E8, DRAW_CASH_METER);                       // 76E4 JSR PC,@#739A
            drop(0x76E8);                                       // 76E8 TST (SP)+
            cmpb(reg(4), at(ram::current_player), 0x76EE);      // 76EA CMPB R4,@#current_player
            if (beq(0x76FA, 0x76F0)) break;                     // 76EE BEQ 76FA
            movb(at(ram::current_player), reg(4), 0x76F4);      // 76F0 MOVB @#current_player,R4
            bic(imm(0xFF00), reg(4), 0x76F8);                   // 76F4 BIC #177400,R4
            br(0x76A8);                                         // 76F8 BR 76A8
        }
    }
    set_w(ram::text_attr2, 1, 0x7700);                          // 76FA MOV #1,@#text_attr2
    tstb(at(ram::game_mode_flag), 0x7704);                      // 7700 TSTB @#game_mode_flag
    if (!beq(0x7748, 0x7706)) {                                 // 7704 BEQ 7748
        cmpb(at(ram::turn_phase), imm(4), 0x770C);              // 7706 CMPB @#turn_phase,#4
        if (!beq(0x7748, 0x770E)) {                             // 770C BEQ 7748
            cmpb(at(ram::game_state), imm(4), 0x7714);          // 770E CMPB @#game_state,#4
            if (!beq(0x7748, 0x7716)) {                         // 7714 BEQ 7748
                bisb(imm(2), at(ram::status_flags), 0x771C);    // 7716 BISB #2,@#status_flags
                set_w(ram::status_word, 180, 0x7722);           // 771C MOV #264,@#status_word
                tstb(at(ram::level), 0x7726);                   // 7722 TSTB @#level
                if (!bne(0x7748, 0x7728)) {                     // 7726 BNE 7748
                    mov(imm(TWO_PLAYER_MESSAGE), reg(1), 0x772C);  // 7728 MOV #75EA,R1
                    cmpb(at(ram::turn_phase), imm(1), 0x7732);  // 772C CMPB @#turn_phase,#1
                    if (!bne(0x7738, 0x7734))                   // 7732 BNE 7738
                        mov(imm(SECOND_TURN_MESSAGE), reg(1), 0x7738);  // 7734 MOV #76F0,R1
                    mov(reg(1), pre(SP), 0x773A);               // 7738 MOV R1,-(SP)
                    mov(imm(120), pre(SP), 0x773E);             // 773A MOV #170,-(SP)
                    clr(pre(SP), 0x7740);                       // 773E CLR -(SP)
                    jsr(0x7744, QUEUE_MESSAGE);                 // 7740 JSR PC,@#A974
                    add(imm(6), reg(SP), 0x7748);               // 7744 ADD #6,SP
                }
            }
        }
    }
    add(imm(10), reg(SP), 0x774C);                              // 7748 ADD #12,SP
    frame.leave();                                              // 774C RTS PC
}

// B3:77B4: the parts of the status line whose redraw bits are set (score, next-ticket score,
// cash); the momentum halved every 32nd main-loop pass.
void update_status_display() {
    cmp(pre(SP), pre(SP), 0x77B6);                              // 77B4 CMP -(SP),-(SP)
    tstb(at(ram::wipe_busy), 0x77BA);                           // 77B6 TSTB @#wipe_busy
    if (!bne(0x78BA, 0x77BC)) {                                 // 77BA BNE 78BA
        select_video_page0(0x77C0);                             // 77BC JSR: video page 0
        bitb(imm(1), at(ram::redraw_flags), 0x77C6);            // 77C0 BITB #1,@#redraw_flags
        if (!beq(0x7802, 0x77C8)) {                             // 77C6 BEQ 7802
            decb(at(ram::redraw_flags), 0x77CC);                // 77C8 DECB @#redraw_flags
            movb(at(ram::current_player), reg(0), 0x77D0);      // 77CC MOVB @#current_player,R0
            asl(reg(0), 0x77D2);                                // 77D0 ASL R0
            mov(idx(0, PLAYER_ATTR), at(ram::text_attr), 0x77D8);  // 77D2 MOV 51DE(R0),@#text_attr
            set_w(ram::text_cursor, SCORE_LEFT, 0x77DE);        // 77D8 MOV #21004,@#text_cursor
            tst(reg(0), 0x77E0);                                // 77DE TST R0
            if (!beq(0x77E8, 0x77E2))                           // 77E0 BEQ 77E8
                set_w(ram::text_cursor, SCORE_RIGHT, 0x77E8);   // 77E2 MOV #21142,@#text_cursor
            push_w(ram::player_score, 0x77EC);                  // 77E8 MOV @#player_score,-(SP)
            push_w(ram::player_score + 2, 0x77F0);              // 77EC MOV @#0240,-(SP)
            mov(imm(6), pre(SP), 0x77F4);                       // 77F0 MOV #6,-(SP)
            mov(imm(1), pre(SP), 0x77F8);                       // 77F4 MOV #1,-(SP)
            mov(ind(SP), pre(SP), 0x77FA);                      // 77F8 MOV (SP),-(SP)
            jsr(0x77FE, PRINT_NUMBER_LARGE);                    // 77FA JSR PC,@#BA9A
            add(imm(10), reg(SP), 0x7802);                      // 77FE ADD #12,SP
        }
        bitb(imm(2), at(ram::redraw_flags), 0x7808);            // 7802 BITB #2,@#redraw_flags
        if (!beq(0x7852, 0x780A)) {                             // 7808 BEQ 7852
            tstb(at(ram::box_cover_mask), 0x780E);           // 780A TSTB @#036C
            if (!bne(0x7852, 0x7810)) {                         // 780E BNE 7852
                bicb(imm(2), at(ram::redraw_flags), 0x7816);    // 7810 BICB #2,@#redraw_flags
                tst(at(ram::pause_counter), 0x781A);            // 7816 TST @#pause_counter
                if (!bne(0x7820, 0x781C))                       // 781A BNE 7820
                    jsr(0x7820, FLUSH_TEXT_LIST);               // 781C JSR PC,@#A8FE
                set_w(ram::text_attr, 0xA000, 0x7826);          // 7820 MOV #120000,@#text_attr
                set_w(ram::text_cursor, NEXT_TICKET_CURSOR, 0x782C);  // 7826 MOV #33506,@#text_cursor
                push_w(ram::player_stats, 0x7830);              // 782C MOV @#player_stats,-(SP)
                push_w(ram::player_stats + 2, 0x7834);          // 7830 MOV @#0246,-(SP)
                mov(imm(8), pre(SP), 0x7838);                   // 7834 MOV #10,-(SP)
                clr(pre(SP), 0x783A);                           // 7838 CLR -(SP)
                mov(imm(1), pre(SP), 0x783E);                   // 783A MOV #1,-(SP)
                jsr(0x7842, PRINT_NUMBER_SMALL);                // 783E JSR PC,@#BA96
                add(imm(10), reg(SP), 0x7846);                  // 7842 ADD #12,SP
                bisb(imm(1), at(ram::status_flags), 0x784C);    // 7846 BISB #1,@#status_flags
                set_w(ram::status_word, 180, 0x7852);           // 784C MOV #264,@#status_word
            }
        }
        bitb(imm(8), at(ram::redraw_flags), 0x7858);            // 7852 BITB #10,@#redraw_flags
        if (!beq(0x78A2, 0x785A)) {                             // 7858 BEQ 78A2
            bicb(imm(8), at(ram::redraw_flags), 0x7860);        // 785A BICB #10,@#redraw_flags
            set_w(ram::text_attr2, 168, 0x7866);                // 7860 MOV #250,@#text_attr2
            set_w(ram::text_attr, 0x8000, 0x786C);              // 7866 MOV #100000,@#text_attr
            movb(at(ram::current_player), reg(0), 0x7870);      // 786C MOVB @#current_player,R0
            asl(reg(0), 0x7872);                                // 7870 ASL R0
            mov(idx(0, CASH_FIELD), reg(1), 0x7876);            // 7872 MOV 51E2(R0),R1
            add(imm(0x2000), reg(1), 0x787A);                   // 7876 ADD #20000,R1
            mov(reg(1), at(ram::text_cursor), 0x787E);          // 787A MOV R1,@#text_cursor
            push_w(ram::player_cash, 0x7882);                   // 787E MOV @#player_cash,-(SP)
            clr(pre(SP), 0x7884);                               // 7882 CLR -(SP)
            mov(imm(6), pre(SP), 0x7888);                       // 7884 MOV #6,-(SP)
            mov(imm(1), pre(SP), 0x788C);                       // 7888 MOV #1,-(SP)
            mov(ind(SP), pre(SP), 0x788E);                      // 788C MOV (SP),-(SP)
            jsr(0x7892, PRINT_NUMBER_LARGE);                    // 788E JSR PC,@#BA9A
            add(imm(10), reg(SP), 0x7896);                      // 7892 ADD #12,SP
            movb(at(ram::current_player), reg(0), 0x789A);      // 7896 MOVB @#current_player,R0
            mov(reg(0), pre(SP), 0x789C);                       // 789A MOV R0,-(SP)
            jsr(0x78A0, DRAW_CASH_METER);                       // 789C JSR PC,@#739A
            drop(0x78A0);                                       // 78A0 TST (SP)+
        }
        set_w(ram::text_attr2, 1, 0x78A8);                      // 78A2 MOV #1,@#text_attr2
        bit(imm(31), at(ram::main_loop_count), 0x78AE);         // 78A8 BIT #37,@#main_loop_count
        if (!bne(0x78BA, 0x78B0)) {                             // 78AE BNE 78BA
            asrb(at(ram::momentum), 0x78B4);                    // 78B0 ASRB @#momentum
            bicb(imm(0x80), at(ram::momentum), 0x78BA);         // 78B4 BICB #200,@#momentum
        }
    }
    drop2(0x78BA);                                              // 78BA CMP (SP)+,(SP)+
}                                                               // 78BC RTS PC
// Operator screens of page B6: statistics, clearing and switch settings

constexpr u16 OP_CLEAR_PLAYFIELD_RAM = 0x8D2C;
constexpr u16 OP_WAIT_VBLANK = 0x8D50;
constexpr u16 OP_WAIT_BUTTON_PRESS = 0x8D60;
constexpr u16 OP_READ_CONTROLLER = 0x8D86;
constexpr u16 OP_ROTARY_STEP = 0x8E2E;
constexpr u16 OP_SEND_SOUND_COMMAND = 0x8EA2;
constexpr u16 OP_READ_SOUND_BYTES = 0x8F0C;
constexpr u16 OP_EXPECT_AA = 0x8F50;
constexpr u16 OP_EXPECT_55 = 0x8F62;
constexpr u16 OP_SHOW_SOUND_FAULT = 0x8A9E;
constexpr u16 OP_READ_SWITCH_SETTINGS = 0x435A;  // page A7
constexpr u16 OP_PRINT_TIME = 0x68E2;            // page B6
constexpr u16 OP_DIVIDE_TIME = 0x6938;           // page B6
constexpr u16 OP_BUTTON_FLAG = ram::selftest_state.at(0);
constexpr u16 OP_REPLY = ram::obj_type;          // 0x0370: the statistics reply
constexpr u16 OP_STRINGS_OPERATOR = 0x5C04, OP_STRINGS_MESSAGES = 0x5CD2;
constexpr u16 OP_CASE3 = 0x6A2E, OP_CASE4 = 0x6A36, OP_CASE5 = 0x6A3C;
constexpr u16 OP_COUNT_CASES[3] = {OP_CASE3, OP_CASE4, OP_CASE5};  // count lines 3-5

// MOV #n,R0; JSR PC,@#8AB6 at pc.
void op_string(u16 pc, u16 n) {
    mov(imm(n), reg(0), static_cast<u16>(pc + 4));
    jsr(static_cast<u16>(pc + 8), DRAW_STRING_LARGE);
}

// MOV SP,(SP); ADD #x,(SP) at pc: the address x(SP) into the top stack word.
void op_frame_address(u16 pc, u16 x) {
    mov(reg(SP), ind(SP), static_cast<u16>(pc + 2));
    add(imm(x), ind(SP), static_cast<u16>(pc + 6));
}

// A time record at the reply pointer into the frame's record words, with S at s(SP): hours
// word, then minutes and seconds bytes zero-extended (34 bytes).
void op_read_record(u16 pc, u16 s) {
    auto a = [pc](int k) { return static_cast<u16>(pc + k); };
    mov(idx(SP, s + 2), reg(3), a(4));                            // MOV S+2(SP),R3
    mov(post(3), idx(SP, s + 10), a(8));                          // MOV (R3)+,S+10(SP)
    movb(ind(3), idx(SP, s + 12), a(12));                         // MOVB (R3),S+12(SP)
    clrb(idx(SP, s + 13), a(16));                                 // CLRB S+13(SP)
    mov(ind(3), reg(0), a(18));                                   // MOV (R3),R0
    swab(reg(0), a(20));                                          // SWAB R0
    bic(imm(0xFF00), reg(0), a(24));                              // BIC #177400,R0
    mov(reg(0), idx(SP, s + 14), a(28));                          // MOV R0,S+14(SP)
    add(imm(2), idx(SP, s + 2), a(34));                           // ADD #2,S+2(SP)
}

// The release wait at pc: while the kick button is down, INC (SP) (69 cycles a pass).
void op_release_wait(u16 pc) {
    auto a = [pc](int k) { return static_cast<u16>(pc + k); };
    for (;;) {
        tstb(at(ram::input_bits), a(4));                          // TSTB @#input_bits
        if (bpl(a(10), a(6))) break;                              // BPL out
        inc(ind(SP), a(8));                                       // INC (SP)
        br(pc);                                                   // BR back
    }
}

// The item mark at pc: character `on` while the word at x(SP) is non-zero, else `off`.
void op_mark(u16 pc, u16 x, u16 on, u16 off) {
    auto a = [pc](int k) { return static_cast<u16>(pc + k); };
    mov(imm(on), reg(0), a(4));                                   // MOV #on,R0
    tst(idx(SP, x), a(8));                                        // TST x(SP)
    if (!bne(a(14), a(10)))                                       // BNE +4
        mov(imm(off), reg(0), a(14));                             // MOV #off,R0
    jsr(a(18), DRAW_LARGE_CHAR);                                  // JSR PC,@#8B52
}

// MOV #1,R0; XOR R0,x(SP) at pc (8 bytes).
void op_flip(u16 pc, u16 x) {
    mov(imm(1), reg(0), static_cast<u16>(pc + 4));
    xor_(0, idx(SP, x), static_cast<u16>(pc + 8));
}

// B6:69B2: the sound CPU's time statistics (command 0x14, 26 bytes at 0x0370): five counts,
// two play times and two averages per game; a kick press leaves. Window A stays on A7.
void selftest_statistics_screen() {
    sub(imm(16), reg(SP), 0x69B6);                                // 69B2 SUB #20,SP
    select_bank_a(0x69B6, BANK_A_CODE);                           // 69B6 window A: A7
    set_w(ram::text_table, OP_STRINGS_OPERATOR, 0x69C8);          // 69C2 MOV #56004,@#text_table
    jsr(0x69CC, OP_CLEAR_PLAYFIELD_RAM);                          // 69C8 JSR PC,@#8D2C
    op_string(0x69CC, 31);                                        // 69CC string 31
    mov(imm(OP_REPLY), idx(SP, 2), 0x69DA);                       // 69D4 MOV #1560,2(SP)
    op_string(0x69DA, 48);                                        // 69DA string 48
    mov(imm(0x14), pre(SP), 0x69E6);                              // 69E2 MOV #24,-(SP)
    jsr(0x69EA, OP_SEND_SOUND_COMMAND);                           // 69E6 JSR PC,@#8EA2
    mov(imm(26), ind(SP), 0x69EE);                                // 69EA MOV #32,(SP)
    mov(imm(OP_REPLY), pre(SP), 0x69F2);                          // 69EE MOV #1560,-(SP)
    jsr(0x69F6, OP_READ_SOUND_BYTES);                             // 69F2 JSR PC,@#8F0C
    // S = 4(SP) while the two argument words stay.
    clr(reg(2), 0x69F8);                                          // 69F6 CLR R2
    mov(imm(1), reg(1), 0x69FC);                                  // 69F8 MOV #1,R1
    do {
        mov(reg(1), reg(0), 0x69FE);                              // 69FC MOV R1,R0
        add(imm(48), reg(0), 0x6A02);                             // 69FE ADD #60,R0
        jsr(0x6A06, DRAW_STRING_LARGE);                           // 6A02 JSR PC,@#8AB6
        mov(idx_ind(SP, 6), ind(SP), 0x6A0A);                     // 6A06 MOV @6(SP),(SP)
        clr(pre(SP), 0x6A0C);                                     // 6A0A CLR -(SP)
        mov(imm(5), pre(SP), 0x6A10);                             // 6A0C MOV #5,-(SP)
        mov(imm(1), pre(SP), 0x6A14);                             // 6A10 MOV #1,-(SP)
        mov(ind(SP), pre(SP), 0x6A16);                            // 6A14 MOV (SP),-(SP)
        jsr(0x6A1A, PRINT_NUMBER_LARGE);                          // 6A16 JSR PC,@#BA9A
        cmp(reg(1), imm(3), 0x6A1E);                              // 6A1A CMP R1,#3
        if (!blt(0x6A44, 0x6A20)) {                               // 6A1E BLT 6A44
            mov(reg(1), reg(0), 0x6A22);                          // 6A20 MOV R1,R0
            asl(reg(0), 0x6A24);                                  // 6A22 ASL R0
            const u16 target = jmp_entry(OP_COUNT_CASES, (T.r[0] >> 1) - 3, 0x6A28);  // 6A24 JMP @table-6(R0)
            if (target == OP_CASE3) {
                mov(idx(SP, 8), idx(SP, 12), 0x6A34);             // 6A2E MOV 10(SP),14(SP)
                br(0x6A44);                                       // 6A34 BR 6A44
            } else if (target == OP_CASE4) {
                mov(idx(SP, 8), reg(2), 0x6A3A);                  // 6A36 MOV 10(SP),R2
                br(0x6A44);                                       // 6A3A BR 6A44
            } else {
                mov(idx(SP, 8), reg(0), 0x6A40);                  // 6A3C MOV 10(SP),R0
                asl(reg(0), 0x6A42);                              // 6A40 ASL R0
                add(reg(0), reg(2), 0x6A44);                      // 6A42 ADD R0,R2
            }
        }
        add(imm(2), idx(SP, 14), 0x6A4A);                         // 6A44 ADD #2,16(SP)
        add(imm(8), reg(SP), 0x6A4E);                             // 6A4A ADD #10,SP
        inc(reg(1), 0x6A50);                                      // 6A4E INC R1
        cmp(reg(1), imm(5), 0x6A54);                              // 6A50 CMP R1,#5
    } while (ble(0x69FC, 0x6A56));                                // 6A54 BLE 69FC
    // Records A and B, printed as they stand.
    for (u16 pc = 0x6A56, n = 54; n <= 55; pc = static_cast<u16>(pc + 58), ++n) {
        op_string(pc, n);                                         // string 54 / 55
        op_read_record(static_cast<u16>(pc + 8), 4);              // the record into S+10
        op_frame_address(static_cast<u16>(pc + 42), 14);          // top word = S+10
        jsr(static_cast<u16>(pc + 52), OP_PRINT_TIME);            // JSR PC,@#68E2
        add(imm(2), idx(SP, 6), static_cast<u16>(pc + 58));       // ADD #2,6(SP)
    }
    // Record C over count 4 + 2 x count 5.
    op_read_record(0x6ACA, 4);                                    // 6ACA record C
    op_frame_address(0x6AEC, 14);                                 // 6AEC top word = S+10
    mov(reg(2), pre(SP), 0x6AF4);                                 // 6AF2 MOV R2,-(SP)
    mov(imm(12), pre(SP), 0x6AF8);                                // 6AF4 MOV #14,-(SP)
    add(reg(SP), ind(SP), 0x6AFA);                                // 6AF8 ADD SP,(SP)   S+4
    jsr(0x6AFE, OP_DIVIDE_TIME);                                  // 6AFA JSR PC,@#6938
    op_string(0x6AFE, 57);                                        // 6AFE string 57
    op_string(0x6B06, 58);                                        // 6B06 string 58
    op_frame_address(0x6B0E, 12);                                 // 6B0E top word = S+4
    jsr(0x6B18, OP_PRINT_TIME);                                   // 6B14 JSR PC,@#68E2
    add(imm(2), idx(SP, 10), 0x6B1E);                             // 6B18 ADD #2,12(SP)
    // Record D over count 3; S = 8(SP).
    op_read_record(0x6B1E, 8);                                    // 6B1E record D
    op_frame_address(0x6B40, 18);                                 // 6B40 top word = S+10
    mov(idx(SP, 8), pre(SP), 0x6B4A);                             // 6B46 MOV 10(SP),-(SP)
    mov(imm(16), pre(SP), 0x6B4E);                                // 6B4A MOV #20,-(SP)
    add(reg(SP), ind(SP), 0x6B50);                                // 6B4E ADD SP,(SP)   S+4
    jsr(0x6B54, OP_DIVIDE_TIME);                                  // 6B50 JSR PC,@#6938
    op_string(0x6B54, 59);                                        // 6B54 string 59
    op_string(0x6B5C, 60);                                        // 6B5C string 60
    op_frame_address(0x6B64, 16);                                 // 6B64 top word = S+4
    jsr(0x6B6E, OP_PRINT_TIME);                                   // 6B6A JSR PC,@#68E2
    jsr(0x6B72, OP_WAIT_BUTTON_PRESS);                            // 6B6E JSR PC,@#8D60
    add(imm(28), reg(SP), 0x6B76);                                // 6B72 ADD #34,SP
}                                                                 // 6B76 RTS PC

// B6:6B7E: the clearing screen: two items chosen with the stick and the jump button, the
// request byte to the sound CPU with command 0x16 when any is on.
void selftest_controls_screen_b6() {
    sub(imm(10), reg(SP), 0x6B82);                                // 6B7E SUB #12,SP
    jsr(0x6B86, OP_CLEAR_PLAYFIELD_RAM);                          // 6B82 JSR PC,@#8D2C
    jsr(0x6B8A, OP_READ_CONTROLLER);                              // 6B86 JSR PC,@#8D86
    jsr(0x6B8E, OP_ROTARY_STEP);                                  // 6B8A JSR PC,@#8E2E
    set_w(ram::text_table, OP_STRINGS_OPERATOR, 0x6B94);          // 6B8E MOV #56004,@#text_table
    op_string(0x6B94, 31);                                        // 6B94 string 31
    clr(idx(SP, 8), 0x6BA0);                                      // 6B9C CLR 10(SP)
    clr(idx(SP, 6), 0x6BA4);                                      // 6BA0 CLR 6(SP)
    clr(idx(SP, 4), 0x6BA8);                                      // 6BA4 CLR 4(SP)
    clr(idx(SP, 2), 0x6BAC);                                      // 6BA8 CLR 2(SP)
    clr(reg(1), 0x6BAE);                                          // 6BAC CLR R1
    do {
        mov(reg(1), reg(0), 0x6BB0);                              // 6BAE MOV R1,R0
        add(imm(61), reg(0), 0x6BB4);                             // 6BB0 ADD #75,R0
        jsr(0x6BB8, DRAW_STRING_LARGE);                           // 6BB4 JSR PC,@#8AB6
        inc(reg(1), 0x6BBA);                                      // 6BB8 INC R1
        cmp(reg(1), imm(5), 0x6BBE);                              // 6BBA CMP R1,#5
    } while (ble(0x6BAE, 0x6BC0));                                // 6BBE BLE 6BAE
    op_release_wait(0x6BC0);                                      // 6BC0-6BC9
    do {
        jsr(0x6BCE, OP_WAIT_VBLANK);                              // 6BCA JSR PC,@#8D50
        jsr(0x6BD2, OP_READ_CONTROLLER);                          // 6BCE JSR PC,@#8D86
        jsr(0x6BD6, OP_ROTARY_STEP);                              // 6BD2 JSR PC,@#8E2E
        mov(reg(0), ind(SP), 0x6BD8);                             // 6BD6 MOV R0,(SP)
        add(reg(0), idx(SP, 2), 0x6BDC);                          // 6BD8 ADD R0,2(SP)
        bic(imm(0xFFFE), idx(SP, 2), 0x6BE2);                     // 6BDC BIC #177776,2(SP)
        bitb(imm(0x40), at(ram::input_bits), 0x6BE8);             // 6BE2 BITB #100,@#input_bits
        if (!beq(0x6C0A, 0x6BEA)) {                               // 6BE8 BEQ 6C0A
            tst(idx(SP, 2), 0x6BEE);                              // 6BEA TST 2(SP)
            if (!beq(0x6BFA, 0x6BF0)) {                           // 6BEE BEQ 6BFA
                op_flip(0x6BF0, 4);                               // 6BF0 S+4 ^= 1
                br(0x6C02);                                       // 6BF8 BR 6C02
            } else {
                op_flip(0x6BFA, 6);                               // 6BFA S+6 ^= 1
            }
            do {
                bitb(imm(0x40), at(ram::input_bits), 0x6C08);     // 6C02 BITB #100,@#input_bits
            } while (bne(0x6C02, 0x6C0A));                        // 6C08 BNE 6C02
        }
        tst(idx(SP, 6), 0x6C0E);                                  // 6C0A TST 6(SP)
        if (!beq(0x6C20, 0x6C10)) {                               // 6C0E BEQ 6C20
            op_string(0x6C10, 68);                                // 6C10 string 68
            bis(imm(1), idx(SP, 8), 0x6C1E);                      // 6C18 BIS #1,10(SP)
            br(0x6C2E);                                           // 6C1E BR 6C2E
        } else {
            op_string(0x6C20, 67);                                // 6C20 string 67
            bic(imm(1), idx(SP, 8), 0x6C2E);                      // 6C28 BIC #1,10(SP)
        }
        op_mark(0x6C2E, 2, 35, 63);                               // 6C2E-6C3F
        tst(idx(SP, 4), 0x6C44);                                  // 6C40 TST 4(SP)
        if (!beq(0x6C56, 0x6C46)) {                               // 6C44 BEQ 6C56
            op_string(0x6C46, 70);                                // 6C46 string 70
            bis(imm(6), idx(SP, 8), 0x6C54);                      // 6C4E BIS #6,10(SP)
            br(0x6C64);                                           // 6C54 BR 6C64
        } else {
            op_string(0x6C56, 69);                                // 6C56 string 69
            bic(imm(6), idx(SP, 8), 0x6C64);                      // 6C5E BIC #6,10(SP)
        }
        op_mark(0x6C64, 2, 63, 35);                               // 6C64-6C75
        tstb(at(OP_BUTTON_FLAG), 0x6C7A);                         // 6C76 TSTB @#0FE6
    } while (beq(0x6BCA, 0x6C7C));                                // 6C7A BEQ 6BCA
    clrb(at(OP_BUTTON_FLAG), 0x6C80);                             // 6C7C CLRB @#0FE6
    tst(idx(SP, 8), 0x6C84);                                      // 6C80 TST 10(SP)
    if (!beq(0x6CEC, 0x6C86)) {                                   // 6C84 BEQ 6CEC
        jsr(0x6C8A, OP_CLEAR_PLAYFIELD_RAM);                      // 6C86 JSR PC,@#8D2C
        op_string(0x6C8A, 71);                                    // 6C8A string 71
        op_string(0x6C92, 72);                                    // 6C92 string 72
        mov(imm(0x16), pre(SP), 0x6C9E);                          // 6C9A MOV #26,-(SP)
        jsr(0x6CA2, OP_SEND_SOUND_COMMAND);                       // 6C9E JSR PC,@#8EA2
        jsr(0x6CA6, OP_EXPECT_AA);                                // 6CA2 JSR PC,@#8F50
        mov(idx(SP, 10), ind(SP), 0x6CAA);                        // 6CA6 MOV 12(SP),(SP)
        jsr(0x6CAE, OP_SEND_SOUND_COMMAND);                       // 6CAA JSR PC,@#8EA2
        mov(imm(11), reg(1), 0x6CB2);                             // 6CAE MOV #13,R1
        do {
            clrb(at(ram::sound_error), 0x6CB6);                   // 6CB2 CLRB @#sound_error
            jsr(0x6CBA, OP_EXPECT_55);                            // 6CB6 JSR PC,@#8F62
            tstb(at(ram::sound_error), 0x6CBE);                   // 6CBA TSTB @#sound_error
            if (beq(0x6CC2, 0x6CC0)) break;                       // 6CBE BEQ 6CC2
        } while (sob(1, 0x6CB2, 0x6CC2));                         // 6CC0 SOB R1,6CB2
        op_string(0x6CC2, 0x148);                                 // 6CC2 string 0x148 (72)
        tstb(at(ram::sound_error), 0x6CCE);                       // 6CCA TSTB @#sound_error
        if (!beq(0x6CD6, 0x6CD0)) {                               // 6CCE BEQ 6CD6
            jsr(0x6CD4, OP_SHOW_SOUND_FAULT);                     // 6CD0 JSR PC,@#8A9E
            br(0x6CDE);                                           // 6CD4 BR 6CDE
        } else {
            op_string(0x6CD6, 73);                                // 6CD6 string 73
        }
        op_string(0x6CDE, 31);                                    // 6CDE string 31
        jsr(0x6CEA, OP_WAIT_BUTTON_PRESS);                        // 6CE6 JSR PC,@#8D60
        drop(0x6CEA);                                             // 6CEA TST (SP)+
    }
    add(imm(10), reg(SP), 0x6CF0);                                // 6CEC ADD #12,SP
}                                                                 // 6CF0 RTS PC

// B6:6CFC: the two DIP-switch bytes (every 16th frame), then the operator option byte's two
// fields edited and sent with command 0x1B.
void selftest_switches_screen() {
    sub(imm(10), reg(SP), 0x6D00);                                // 6CFC SUB #12,SP
    jsr(0x6D04, OP_CLEAR_PLAYFIELD_RAM);                          // 6D00 JSR PC,@#8D2C
    op_string(0x6D04, 31);                                        // 6D04 string 31
    clr(reg(1), 0x6D0E);                                          // 6D0C CLR R1
    do {
        mov(reg(1), reg(0), 0x6D10);                              // 6D0E MOV R1,R0
        add(imm(74), reg(0), 0x6D14);                             // 6D10 ADD #112,R0
        jsr(0x6D18, DRAW_STRING_LARGE);                           // 6D14 JSR PC,@#8AB6
        inc(reg(1), 0x6D1A);                                      // 6D18 INC R1
        cmp(reg(1), imm(4), 0x6D1E);                              // 6D1A CMP R1,#4
    } while (ble(0x6D0E, 0x6D20));                                // 6D1E BLE 6D0E
    op_release_wait(0x6D20);                                      // 6D20-6D29
    // The string of (S+0 & mask) + base at pc (14 bytes).
    auto field = [](u16 pc, u16 keep, u16 base) {
        auto a = [pc](int k) { return static_cast<u16>(pc + k); };
        mov(ind(SP), reg(0), a(2));                               // MOV (SP),R0
        bic(imm(static_cast<u16>(~keep)), reg(0), a(6));          // BIC #~keep,R0
        add(imm(base), reg(0), a(10));                            // ADD #base,R0
        jsr(a(14), DRAW_STRING_LARGE);                            // JSR PC,@#8AB6
    };
    do {
        jsr(0x6D2E, OP_WAIT_VBLANK);                              // 6D2A JSR PC,@#8D50
        bit(imm(0x0F), at(ram::frame_count), 0x6D34);             // 6D2E BIT #17,@#frame_count
        if (!bne(0x6DAC, 0x6D36)) {                               // 6D34 BNE 6DAC
            jsr(0x6D3A, OP_READ_SWITCH_SETTINGS);                 // 6D36 JSR PC,@#435A
            clr(ind(SP), 0x6D3C);                                 // 6D3A CLR (SP)
            bisb(at(ram::credits + 1), ind(SP), 0x6D40);          // 6D3C BISB @#01FA,(SP)
            field(0x6D40, 3, 79);                                 // 6D40 strings 79-82
            asr(ind(SP), 0x6D50);                                 // 6D4E ASR (SP)
            asr(ind(SP), 0x6D52);                                 // 6D50 ASR (SP)
            op_string(0x6D52, 83);                                // 6D52 string 83
            field(0x6D5A, 3, 84);                                 // 6D5A strings 84-87
            asr(ind(SP), 0x6D6A);                                 // 6D68 ASR (SP)
            asr(ind(SP), 0x6D6C);                                 // 6D6A ASR (SP)
            op_string(0x6D6C, 88);                                // 6D6C string 88
            field(0x6D74, 1, 89);                                 // 6D74 strings 89-90
            asr(ind(SP), 0x6D84);                                 // 6D82 ASR (SP)
            field(0x6D84, 7, 91);                                 // 6D84 strings 91-98
            clr(reg(0), 0x6D94);                                  // 6D92 CLR R0
            bisb(at(ram::switch_settings), reg(0), 0x6D98);       // 6D94 BISB @#01F3,R0
            for (u16 pc = 0x6D98; pc < 0x6DA4; pc = static_cast<u16>(pc + 2))
                asr(reg(0), static_cast<u16>(pc + 2));            // 6D98-6DA3 ASR R0 (six)
            add(imm(99), reg(0), 0x6DA8);                         // 6DA4 ADD #143,R0
            jsr(0x6DAC, DRAW_STRING_LARGE);                       // 6DA8 JSR PC,@#8AB6
        }
        tstb(at(OP_BUTTON_FLAG), 0x6DB0);                         // 6DAC TSTB @#0FE6
    } while (beq(0x6D2A, 0x6DB2));                                // 6DB0 BEQ 6D2A

    // Second page: the option byte's two fields.
    clrb(at(OP_BUTTON_FLAG), 0x6DB6);                             // 6DB2 CLRB @#0FE6
    jsr(0x6DBA, OP_CLEAR_PLAYFIELD_RAM);                          // 6DB6 JSR PC,@#8D2C
    op_string(0x6DBA, 31);                                        // 6DBA string 31
    set_w(ram::text_table, OP_STRINGS_MESSAGES, 0x6DC8);          // 6DC2 MOV #56322,@#text_table
    op_string(0x6DC8, 92);                                        // 6DC8 string 92
    clr(idx(SP, 4), 0x6DD4);                                      // 6DD0 CLR 4(SP)
    movb(at(ram::switch_settings + 1), idx(SP, 2), 0x6DDA);       // 6DD4 MOVB @#01F4,2(SP)
    bic(imm(0xFFFC), idx(SP, 2), 0x6DE0);                         // 6DDA BIC #177774,2(SP)
    bit(imm(2), idx(SP, 2), 0x6DE6);                              // 6DE0 BIT #2,2(SP)
    if (!bne(0x6DF0, 0x6DE8)) op_flip(0x6DE8, 2);                 // 6DE6 BNE 6DF0; S+2 ^= 1
    clr(reg(0), 0x6DF2);                                          // 6DF0 CLR R0
    bisb(at(ram::switch_settings + 1), reg(0), 0x6DF6);           // 6DF2 BISB @#01F4,R0
    for (u16 pc = 0x6DF6; pc < 0x6E00; pc = static_cast<u16>(pc + 2))
        asr(reg(0), static_cast<u16>(pc + 2));                    // 6DF6-6DFF ASR R0 (five)
    mov(reg(0), idx(SP, 6), 0x6E04);                              // 6E00 MOV R0,6(SP)
    asr(idx(SP, 6), 0x6E08);                                      // 6E04 ASR 6(SP)
    mov(imm(12), reg(1), 0x6E0C);                                 // 6E08 MOV #14,R1
    do {
        mov(reg(1), reg(0), 0x6E0E);                              // 6E0C MOV R1,R0
        add(imm(80), reg(0), 0x6E12);                             // 6E0E ADD #120,R0
        jsr(0x6E16, DRAW_STRING_LARGE);                           // 6E12 JSR PC,@#8AB6
        inc(reg(1), 0x6E18);                                      // 6E16 INC R1
        cmp(reg(1), imm(21), 0x6E1C);                             // 6E18 CMP R1,#25
    } while (ble(0x6E0C, 0x6E1E));                                // 6E1C BLE 6E0C
    op_release_wait(0x6E1E);                                      // 6E1E-6E27
    do {
        jsr(0x6E2C, OP_WAIT_VBLANK);                              // 6E28 JSR PC,@#8D50
        jsr(0x6E30, OP_READ_SWITCH_SETTINGS);                     // 6E2C JSR PC,@#435A
        clr(ind(SP), 0x6E32);                                     // 6E30 CLR (SP)
        bisb(at(ram::switch_settings), ind(SP), 0x6E36);          // 6E32 BISB @#01F3,(SP)
        clr(reg(1), 0x6E38);                                      // 6E36 CLR R1
        do {
            mov(ind(SP), reg(0), 0x6E3A);                         // 6E38 MOV (SP),R0
            bic(imm(0xFFFC), reg(0), 0x6E3E);                     // 6E3A BIC #177774,R0
            add(reg(1), reg(0), 0x6E40);                          // 6E3E ADD R1,R0
            add(imm(80), reg(0), 0x6E44);                         // 6E40 ADD #120,R0
            jsr(0x6E48, DRAW_STRING_LARGE);                       // 6E44 JSR PC,@#8AB6
            asr(ind(SP), 0x6E4A);                                 // 6E48 ASR (SP)
            asr(ind(SP), 0x6E4C);                                 // 6E4A ASR (SP)
            add(imm(4), reg(1), 0x6E50);                          // 6E4C ADD #4,R1
            cmp(reg(1), imm(8), 0x6E54);                          // 6E50 CMP R1,#10
        } while (ble(0x6E38, 0x6E56));                            // 6E54 BLE 6E38
        jsr(0x6E5A, OP_READ_CONTROLLER);                          // 6E56 JSR PC,@#8D86
        jsr(0x6E5E, OP_ROTARY_STEP);                              // 6E5A JSR PC,@#8E2E
        mov(reg(0), idx(SP, 8), 0x6E62);                          // 6E5E MOV R0,10(SP)
        add(reg(0), idx(SP, 4), 0x6E66);                          // 6E62 ADD R0,4(SP)
        bic(imm(0xFFFE), idx(SP, 4), 0x6E6C);                     // 6E66 BIC #177776,4(SP)
        bitb(imm(0x40), at(ram::input_bits), 0x6E72);             // 6E6C BITB #100,@#input_bits
        if (!beq(0x6EA4, 0x6E74)) {                               // 6E72 BEQ 6EA4
            tst(idx(SP, 4), 0x6E78);                              // 6E74 TST 4(SP)
            if (!beq(0x6E84, 0x6E7A)) {                           // 6E78 BEQ 6E84
                op_flip(0x6E7A, 6);                               // 6E7A S+6 ^= 1
                br(0x6E9C);                                       // 6E82 BR 6E9C
            } else {
                inc(idx(SP, 2), 0x6E88);                          // 6E84 INC 2(SP)
                if (!bpl(0x6E90, 0x6E8A))                         // 6E88 BPL 6E90
                    mov(imm(3), idx(SP, 2), 0x6E90);              // 6E8A MOV #3,2(SP)  never reached: 2(SP) is 1-4
                cmp(idx(SP, 2), imm(3), 0x6E96);                  // 6E90 CMP 2(SP),#3
                if (!ble(0x6E9C, 0x6E98))                         // 6E96 BLE 6E9C
                    clr(idx(SP, 2), 0x6E9C);                      // 6E98 CLR 2(SP)
            }
            do {
                bitb(imm(0x40), at(ram::input_bits), 0x6EA2);     // 6E9C BITB #100,@#input_bits
            } while (bne(0x6E9C, 0x6EA4));                        // 6EA2 BNE 6E9C
        }
        mov(idx(SP, 2), reg(0), 0x6EA8);                          // 6EA4 MOV 2(SP),R0
        add(imm(102), reg(0), 0x6EAC);                            // 6EA8 ADD #146,R0
        jsr(0x6EB0, DRAW_STRING_LARGE);                           // 6EAC JSR PC,@#8AB6
        op_mark(0x6EB0, 4, 35, 63);                               // 6EB0-6EC1
        mov(imm(106), reg(0), 0x6EC6);                            // 6EC2 MOV #152,R0
        tst(idx(SP, 6), 0x6ECA);                                  // 6EC6 TST 6(SP)
        if (!beq(0x6ED0, 0x6ECC))                                 // 6ECA BEQ 6ED0
            mov(imm(107), reg(0), 0x6ED0);                        // 6ECC MOV #153,R0
        jsr(0x6ED4, DRAW_STRING_LARGE);                           // 6ED0 JSR PC,@#8AB6
        op_mark(0x6ED4, 4, 63, 35);                               // 6ED4-6EE5
        tstb(at(OP_BUTTON_FLAG), 0x6EEA);                         // 6EE6 TSTB @#0FE6
    } while (beq(0x6E28, 0x6EEC));                                // 6EEA BEQ 6E28
    bit(imm(2), idx(SP, 2), 0x6EF2);                              // 6EEC BIT #2,2(SP)
    if (!bne(0x6EFC, 0x6EF4)) op_flip(0x6EF4, 2);                 // 6EF2 BNE 6EFC; S+2 ^= 1
    mov(imm(0x1B), pre(SP), 0x6F00);                              // 6EFC MOV #33,-(SP)
    jsr(0x6F04, OP_SEND_SOUND_COMMAND);                           // 6F00 JSR PC,@#8EA2
    jsr(0x6F08, OP_EXPECT_AA);                                    // 6F04 JSR PC,@#8F50
    mov(idx(SP, 8), reg(0), 0x6F0C);                              // 6F08 MOV 10(SP),R0
    for (u16 pc = 0x6F0C; pc < 0x6F1A; pc = static_cast<u16>(pc + 2))
        asl(reg(0), static_cast<u16>(pc + 2));                    // 6F0C-6F19 ASL R0 (seven)
    bis(idx(SP, 4), reg(0), 0x6F1E);                              // 6F1A BIS 4(SP),R0
    mov(reg(0), ind(SP), 0x6F20);                                 // 6F1E MOV R0,(SP)
    jsr(0x6F24, OP_SEND_SOUND_COMMAND);                           // 6F20 JSR PC,@#8EA2
    jsr(0x6F28, OP_EXPECT_55);                                    // 6F24 JSR PC,@#8F62
    clrb(at(OP_BUTTON_FLAG), 0x6F2C);                             // 6F28 CLRB @#0FE6
    set_w(ram::text_table, OP_STRINGS_OPERATOR, 0x6F32);          // 6F2C MOV #56004,@#text_table
    add(imm(12), reg(SP), 0x6F36);                                // 6F32 ADD #14,SP
}                                                                 // 6F36 RTS PC

// ---------------------------------------------------------------------------------------------
// Video test screens of page B6

constexpr u16 VT_CLEAR_PLAYFIELD = 0x8CE8;
constexpr u16 VT_CLEAR_TEXT_RAM = 0x8D3E;
constexpr u16 VT_FADE_SPRITE_PALETTE = 0xDB4E;
constexpr u16 VT_BUTTON_HOLD_TIMER = 0xF8EA;
constexpr u16 VT_ROTARY_ZONE_STEP = 0xF896;
constexpr u16 VT_COLOUR_TEST_PATTERN = 0x7304;   // page B6
constexpr u16 VT_HOLD_TIMER = ram::selftest_state.at(1);
constexpr u16 VT_STRINGS_SELFTEST = 0x5BBC;
constexpr u16 VT_MO_RAM = 0x3800;
constexpr u16 VT_OBJECT_ATTRS = 0x7048;          // B6: word 3 bits by object number & 3
constexpr u16 VT_RAMP_BASES = 0x703E;            // B6: + 2 x (4 .. 1): colours 1, 3, 5, 7
constexpr u16 VT_BACKGROUNDS = 0x7056;           // B6: five colour words
constexpr u16 VT_BACKGROUND_NAMES = 0x7060;      // B6: their five string numbers
constexpr u16 VT_PLAYFIELD_PALETTE = io::PALETTE + 0x100;

// The colour words the colour-bars screen writes (address, colour).
constexpr u16 VT_BAR_COLOURS[8][2] = {
    {0x101C, 0x00BB}, {0x103C, 0x0CCB}, {0x105C, 0xC0CB}, {0x107C, 0xAAAB},
    {0x1110, 0x0A0A}, {0x1112, 0x0A0A}, {0x1114, 0xA00A}, {0x1116, 0xA00A},
};

// A short jump-button press (released, hold timer neither 60 nor 0) at pc: true when it
// selects; the branches go to `skip` otherwise (18 bytes).
bool vt_short_press(u16 pc, u16 skip) {
    auto a = [pc](int k) { return static_cast<u16>(pc + k); };
    bitb(imm(0x40), at(ram::input_bits), a(6));                   // BITB #100,@#input_bits
    if (bne(skip, a(8))) return false;                            // BNE skip
    cmpb(at(VT_HOLD_TIMER), imm(60), a(14));                      // CMPB @#0FE7,#74
    if (beq(skip, a(16))) return false;                           // BEQ skip
    tstb(at(VT_HOLD_TIMER), a(20));                               // TSTB @#0FE7
    return !beq(skip, a(22));                                     // BEQ skip
}

// B6:7388: the colour test pattern, a grid of 39 motion objects and eight colours; the jump
// button picks an object (a short press) or lets the stick move it (a long hold).
void selftest_colour_bars_screen() {
    cmp(pre(SP), pre(SP), 0x738A);                                // 7388 CMP -(SP),-(SP)
    jsr(0x738E, VT_COLOUR_TEST_PATTERN);                          // 738A JSR PC,@#7304
    set_w(ram::text_attr, 0xE000, 0x7394);                        // 738E MOV #160000,@#text_attr
    set_w(ram::text_table, VT_STRINGS_SELFTEST, 0x739A);          // 7394 MOV #55674,@#text_table
    op_string(0x739A, 33);                                        // 739A string 33
    set_w(ram::text_table, OP_STRINGS_OPERATOR, 0x73A8);          // 73A2 MOV #56004,@#text_table
    op_string(0x73A8, 31);                                        // 73A8 string 31
    op_string(0x73B0, 32);                                        // 73B0 string 32
    mov(imm(7), reg(0), 0x73BC);                                  // 73B8 MOV #7,R0
    mov(imm(0x7000), reg(3), 0x73C0);                             // 73BC MOV #70000,R3
    mov(imm(VT_MO_RAM), ind(SP), 0x73C4);                         // 73C0 MOV #34000,(SP)
    do {
        inc(reg(0), 0x73C6);                                      // 73C4 INC R0
        bit(imm(7), reg(0), 0x73CA);                              // 73C6 BIT #7,R0
        if (!bne(0x73D4, 0x73CC)) {                               // 73CA BNE 73D4
            mov(imm(0x1000), reg(2), 0x73D0);                     // 73CC MOV #10000,R2
            sub(imm(0x0C00), reg(3), 0x73D4);                     // 73D0 SUB #6000,R3
        }
        mov(reg(3), idx_ind(SP, 0), 0x73D8);                      // 73D4 MOV R3,@0(SP)
        add(imm(2), ind(SP), 0x73DC);                             // 73D8 ADD #2,(SP)
        mov(imm(1), idx_ind(SP, 0), 0x73E2);                      // 73DC MOV #1,@0(SP)
        add(imm(2), ind(SP), 0x73E6);                             // 73E2 ADD #2,(SP)
        mov(reg(2), idx_ind(SP, 0), 0x73EA);                      // 73E6 MOV R2,@0(SP)
        add(imm(2), ind(SP), 0x73EE);                             // 73EA ADD #2,(SP)
        mov(ind(SP), reg(1), 0x73F0);                             // 73EE MOV (SP),R1
        add(imm(2), reg(1), 0x73F4);                              // 73F0 ADD #2,R1
        bic(imm(0xF000), reg(1), 0x73F8);                         // 73F4 BIC #170000,R1
        mov(reg(0), reg(4), 0x73FA);                              // 73F8 MOV R0,R4
        bic(imm(0xFFFC), reg(4), 0x73FE);                         // 73FA BIC #177774,R4
        asl(reg(4), 0x7400);                                      // 73FE ASL R4
        bis(idx(4, VT_OBJECT_ATTRS), reg(1), 0x7404);             // 7400 BIS 70110(R4),R1
        mov(reg(1), idx_ind(SP, 0), 0x7408);                      // 7404 MOV R1,@0(SP)
        add(imm(2), ind(SP), 0x740C);                             // 7408 ADD #2,(SP)
        add(imm(0x0C00), reg(2), 0x7410);                         // 740C ADD #6000,R2
        cmp(ind(SP), imm(VT_MO_RAM + 39 * 8), 0x7414);            // 7410 CMP (SP),#34470
    } while (bcs(0x73C4, 0x7416));                               // 7414 BLO 73C4
    clr(idx(SP, 2), 0x741A);                                      // 7416 CLR 2(SP)
    mov(imm(VT_MO_RAM), ind(SP), 0x741E);                         // 741A MOV #34000,(SP)
    jsr(0x7422, OP_WAIT_VBLANK);                                  // 741E JSR PC,@#8D50
    for (int i = 0; i < 8; ++i)                                   // 7422-7451
        set_w(VT_BAR_COLOURS[i][0], VT_BAR_COLOURS[i][1], static_cast<u16>(0x7428 + 6 * i));
    for (;;) {
        tstb(at(OP_BUTTON_FLAG), 0x7456);                         // 7452 TSTB @#0FE6
        if (bne(0x74D4, 0x7458)) break;                           // 7456 BNE 74D4
        jsr(0x745C, VT_BUTTON_HOLD_TIMER);                        // 7458 JSR PC,@#F8EA
        jsr(0x7460, OP_WAIT_VBLANK);                              // 745C JSR PC,@#8D50
        set_w(ram::text_table, VT_STRINGS_SELFTEST, 0x7466);      // 7460 MOV #55674,@#text_table
        op_string(0x7466, 34);                                    // 7466 string 34
        mov(idx(SP, 2), pre(SP), 0x7472);                         // 746E MOV 2(SP),-(SP)
        clr(pre(SP), 0x7474);                                     // 7472 CLR -(SP)
        mov(imm(2), pre(SP), 0x7478);                             // 7474 MOV #2,-(SP)
        mov(imm(2), pre(SP), 0x747C);                             // 7478 MOV #2,-(SP)
        clr(pre(SP), 0x747E);                                     // 747C CLR -(SP)
        jsr(0x7482, PRINT_NUMBER_LARGE);                          // 747E JSR PC,@#BA9A
        clr(ind(SP), 0x7484);                                     // 7482 CLR (SP)
        jsr(0x7488, VT_ROTARY_ZONE_STEP);                         // 7484 JSR PC,@#F896
        add(reg(0), idx_ind(SP, 10), 0x748C);                     // 7488 ADD R0,@12(SP)
        mov(imm(1), ind(SP), 0x7490);                             // 748C MOV #1,(SP)
        jsr(0x7494, VT_ROTARY_ZONE_STEP);                         // 7490 JSR PC,@#F896
        mov(idx(SP, 10), reg(1), 0x7498);                         // 7494 MOV 12(SP),R1
        add(reg(0), idx(1, 4), 0x749C);                           // 7498 ADD R0,4(R1)
        if (vt_short_press(0x749C, 0x74CE)) {                     // 749C-74B1
            add(imm(8), idx(SP, 10), 0x74B8);                     // 74B2 ADD #10,12(SP)
            inc(idx(SP, 12), 0x74BC);                             // 74B8 INC 14(SP)
            cmp(idx(SP, 12), imm(39), 0x74C2);                    // 74BC CMP 14(SP),#47
            if (!bne(0x74CE, 0x74C4)) {                           // 74C2 BNE 74CE
                mov(imm(VT_MO_RAM), idx(SP, 10), 0x74CA);         // 74C4 MOV #34000,12(SP)
                clr(idx(SP, 12), 0x74CE);                         // 74CA CLR 14(SP)
            }
        }
        add(imm(10), reg(SP), 0x74D2);                            // 74CE ADD #12,SP
        br(0x7452);                                               // 74D2 BR 7452
    }
    clrb(at(OP_BUTTON_FLAG), 0x74D8);                             // 74D4 CLRB @#0FE6
    drop2(0x74D8);                                                // 74D8 CMP (SP)+,(SP)+
}                                                                 // 74DA RTS PC

// B6:74E4: eight columns of motion-object pictures from S+6 on, stepped by eight pictures with
// a short jump press; a long hold lets the stick move them.
void selftest_sprite_screen() {
    sub(imm(12), reg(SP), 0x74E8);                                // 74E4 SUB #14,SP
    jsr(0x74EC, OP_CLEAR_PLAYFIELD_RAM);                          // 74E8 JSR PC,@#8D2C
    jsr(0x74F0, VT_CLEAR_PLAYFIELD);                              // 74EC JSR PC,@#8CE8
    jsr(0x74F4, VT_CLEAR_TEXT_RAM);                               // 74F0 JSR PC,@#8D3E
    jsr(0x74F8, VT_FADE_SPRITE_PALETTE);                          // 74F4 JSR PC,@#DB4E
    set_w(ram::text_table, VT_STRINGS_SELFTEST, 0x74FE);          // 74F8 MOV #55674,@#text_table
    op_string(0x74FE, 35);                                        // 74FE string 35
    set_w(ram::text_table, OP_STRINGS_OPERATOR, 0x750C);          // 7506 MOV #56004,@#text_table
    op_string(0x750C, 31);                                        // 750C string 31
    op_string(0x7514, 32);                                        // 7514 string 32
    mov(imm(0x3000), idx(SP, 10), 0x7522);                        // 751C MOV #30000,12(SP)
    mov(imm(0x4000), idx(SP, 8), 0x7528);                         // 7522 MOV #40000,10(SP)
    mov(imm(0x00C0), idx(SP, 6), 0x752E);                         // 7528 MOV #300,6(SP)
    do {
        jsr(0x7532, OP_WAIT_VBLANK);                              // 752E JSR PC,@#8D50
        mov(idx(SP, 6), idx(SP, 2), 0x7538);                      // 7532 MOV 6(SP),2(SP)
        mov(imm(VT_MO_RAM), idx(SP, 4), 0x753E);                  // 7538 MOV #34000,4(SP)
        mov(idx(SP, 10), at(VT_MO_RAM + 4), 0x7544);              // 753E MOV 12(SP),@#3804
        mov(imm(8), reg(0), 0x7548);                              // 7544 MOV #10,R0
        do {
            mov(idx(SP, 4), reg(1), 0x754C);                      // 7548 MOV 4(SP),R1
            mov(idx(SP, 8), ind(1), 0x7550);                      // 754C MOV 10(SP),(R1)
            mov(idx(SP, 2), idx(1, 2), 0x7556);                   // 7550 MOV 2(SP),2(R1)
            mov(reg(1), reg(2), 0x7558);                          // 7556 MOV R1,R2
            add(imm(8), reg(2), 0x755C);                          // 7558 ADD #10,R2
            mov(reg(2), idx(1, 6), 0x7560);                       // 755C MOV R2,6(R1)
            mov(reg(2), ind(SP), 0x7562);                         // 7560 MOV R2,(SP)
            mov(reg(2), idx(SP, 4), 0x7566);                      // 7562 MOV R2,4(SP)
            add(imm(0x0800), idx(SP, 2), 0x756C);                 // 7566 ADD #4000,2(SP)
            bis(imm(0x8000), idx(SP, 2), 0x7572);                 // 756C BIS #100000,2(SP)
        } while (sob(0, 0x7548, 0x7574));                         // 7572 SOB R0,7548
        if (vt_short_press(0x7574, 0x7590))                       // 7574-7589
            add(imm(8), idx(SP, 6), 0x7590);                      // 758A ADD #10,6(SP)
        jsr(0x7594, VT_BUTTON_HOLD_TIMER);                        // 7590 JSR PC,@#F8EA
        clr(pre(SP), 0x7596);                                     // 7594 CLR -(SP)
        jsr(0x759A, VT_ROTARY_ZONE_STEP);                         // 7596 JSR PC,@#F896
        add(reg(0), idx(SP, 10), 0x759E);                         // 759A ADD R0,12(SP)
        mov(imm(1), ind(SP), 0x75A2);                             // 759E MOV #1,(SP)
        jsr(0x75A6, VT_ROTARY_ZONE_STEP);                         // 75A2 JSR PC,@#F896
        add(reg(0), idx(SP, 12), 0x75AA);                         // 75A6 ADD R0,14(SP)
        drop(0x75AA);                                             // 75AA TST (SP)+
        tstb(at(OP_BUTTON_FLAG), 0x75B0);                         // 75AC TSTB @#0FE6
    } while (beq(0x752E, 0x75B2));                                // 75B0 BEQ 752E
    jsr(0x75B6, VT_CLEAR_TEXT_RAM);                               // 75B2 JSR PC,@#8D3E
    clrb(at(OP_BUTTON_FLAG), 0x75BA);                             // 75B6 CLRB @#0FE6
    add(imm(12), reg(SP), 0x75BE);                                // 75BA ADD #14,SP
}                                                                 // 75BE RTS PC

// B6:713E: tiles 0-15 in pairs over the playfield in colour 1 (left half) and in bands of
// colours 2-7 (right half), ramps in every colour, then five background colours stepped by
// the jump button until a kick press.
void selftest_playfield_screen() {
    sub(imm(8), reg(SP), 0x7142);                                 // 713E SUB #10,SP
    jsr(0x7146, VT_CLEAR_TEXT_RAM);                               // 7142 JSR PC,@#8D3E
    jsr(0x714A, OP_CLEAR_PLAYFIELD_RAM);                          // 7146 JSR PC,@#8D2C
    jsr(0x714E, VT_CLEAR_PLAYFIELD);                              // 714A JSR PC,@#8CE8
    set_w(ram::text_table, VT_STRINGS_SELFTEST, 0x7154);          // 714E MOV #55674,@#text_table
    op_string(0x7154, 25);                                        // 7154 string 25
    clr(at(ram::next_scroll_y), 0x7160);                          // 715C CLR @#next_scroll_y
    set_w(ram::next_scroll_x, 17, 0x7166);                        // 7160 MOV #21,@#next_scroll_x
    mov(imm(0x0800), reg(2), 0x716A);                             // 7166 MOV #4000,R2
    mov(imm(0x4000), reg(1), 0x716E);                             // 716A MOV #40000,R1
    clr(idx(SP, 6), 0x7172);                                      // 716E CLR 6(SP)
    mov(imm(2), idx(SP, 4), 0x7178);                              // 7172 MOV #2,4(SP)
    do {
        mov(imm(6), idx(SP, 2), 0x717E);                          // 7178 MOV #6,2(SP)
        do {
            add(idx(SP, 6), reg(2), 0x7182);                      // 717E ADD 6(SP),R2
            mov(imm(8), ind(SP), 0x7186);                         // 7182 MOV #10,(SP)
            do {
                clr(reg(3), 0x7188);                              // 7186 CLR R3
                do {
                    do {
                        mov(reg(1), reg(0), 0x718A);              // 7188 MOV R1,R0
                        bic(imm(0xDFFF), reg(0), 0x718E);         // 718A BIC #157777,R0
                        bis(imm(0x4000), reg(0), 0x7192);         // 718E BIS #40000,R0
                        select_video_page_r0(0x7196);             // 7192 JSR: page 2 or 3
                        mov(reg(1), reg(4), 0x7198);              // 7196 MOV R1,R4
                        bic(imm(0xE001), reg(4), 0x719C);         // 7198 BIC #160001,R4
                        add(imm(0x2000), reg(4), 0x71A0);         // 719C ADD #20000,R4
                        mov(reg(2), ind(4), 0x71A2);              // 71A0 MOV R2,(R4)
                        bis(reg(3), ind(4), 0x71A4);              // 71A2 BIS R3,(R4)
                        add(imm(2), reg(1), 0x71A8);              // 71A4 ADD #2,R1
                        bit(imm(2), reg(1), 0x71AC);              // 71A8 BIT #2,R1
                    } while (bne(0x7188, 0x71AE));                // 71AC BNE 7188
                    inc(reg(3), 0x71B0);                          // 71AE INC R3
                    cmp(reg(3), imm(16), 0x71B4);                 // 71B0 CMP R3,#20
                } while (blt(0x7188, 0x71B6));                    // 71B4 BLT 7188
                add(imm(192), reg(1), 0x71BA);                    // 71B6 ADD #300,R1
                dec(ind(SP), 0x71BC);                             // 71BA DEC (SP)
            } while (bne(0x7186, 0x71BE));                        // 71BC BNE 7186
            dec(idx(SP, 2), 0x71C2);                              // 71BE DEC 2(SP)
        } while (bne(0x717E, 0x71C4));                            // 71C2 BNE 717E
        mov(imm(0x0800), idx(SP, 6), 0x71CA);                     // 71C4 MOV #4000,6(SP)
        mov(imm(0x4040), reg(1), 0x71CE);                         // 71CA MOV #40100,R1
        dec(idx(SP, 4), 0x71D2);                                  // 71CE DEC 4(SP)
    } while (bne(0x7178, 0x71D4));                                // 71D2 BNE 7178
    jsr(0x71D8, OP_WAIT_VBLANK);                                  // 71D4 JSR PC,@#8D50
    // Ramps on the odd colours: the base word, one more for each lower pen.
    mov(imm(0xFFEF), reg(2), 0x71DC);                             // 71D8 MOV #177757,R2
    mov(imm(4), reg(4), 0x71E0);                                  // 71DC MOV #4,R4
    do {
        mov(reg(4), reg(0), 0x71E2);                              // 71E0 MOV R4,R0
        asl(reg(0), 0x71E4);                                      // 71E2 ASL R0
        mov(idx(0, VT_RAMP_BASES), reg(1), 0x71E8);               // 71E4 MOV 70076(R0),R1
        add(imm(32), reg(2), 0x71EC);                             // 71E8 ADD #40,R2
        mov(imm(16), reg(3), 0x71F0);                             // 71EC MOV #20,R3
        do {
            mov(reg(2), reg(0), 0x71F2);                          // 71F0 MOV R2,R0
            add(reg(3), reg(0), 0x71F4);                          // 71F2 ADD R3,R0
            asl(reg(0), 0x71F6);                                  // 71F4 ASL R0
            mov(reg(1), idx(0, VT_PLAYFIELD_PALETTE), 0x71FA);    // 71F6 MOV R1,10400(R0)
            inc(reg(1), 0x71FC);                                  // 71FA INC R1
        } while (sob(3, 0x71F0, 0x71FE));                         // 71FC SOB R3,71F0
    } while (sob(4, 0x71E0, 0x7200));                             // 71FE SOB R4,71E0
    // Ramps on the even colours: red, green, blue.
    mov(imm(0xFFFF), reg(2), 0x7204);                             // 7200 MOV #177777,R2
    mov(imm(0x1000), reg(0), 0x7208);                             // 7204 MOV #10000,R0
    mov(imm(3), reg(5), 0x720C);                                  // 7208 MOV #3,R5
    do {
        mov(imm(0x000F), reg(1), 0x7210);                         // 720C MOV #17,R1
        add(imm(32), reg(2), 0x7214);                             // 7210 ADD #40,R2
        mov(imm(16), reg(4), 0x7218);                             // 7214 MOV #20,R4
        do {
            mov(reg(2), reg(3), 0x721A);                          // 7218 MOV R2,R3
            add(reg(4), reg(3), 0x721C);                          // 721A ADD R4,R3
            asl(reg(3), 0x721E);                                  // 721C ASL R3
            mov(reg(1), idx(3, VT_PLAYFIELD_PALETTE), 0x7222);    // 721E MOV R1,10400(R3)
            add(reg(0), reg(1), 0x7224);                          // 7222 ADD R0,R1
        } while (sob(4, 0x7218, 0x7226));                         // 7224 SOB R4,7218
        mov(reg(0), reg(3), 0x7228);                              // 7226 MOV R0,R3
        for (u16 pc = 0x7228; pc < 0x7230; pc = static_cast<u16>(pc + 2))
            asr(reg(3), static_cast<u16>(pc + 2));                // 7228-722F ASR R3 (four)
        mov(reg(3), reg(0), 0x7232);                              // 7230 MOV R3,R0
    } while (sob(5, 0x720C, 0x7234));                             // 7232 SOB R5,720C
    jsr(0x7238, OP_WAIT_BUTTON_PRESS);                            // 7234 JSR PC,@#8D60
    jsr(0x723C, VT_CLEAR_PLAYFIELD);                              // 7238 JSR PC,@#8CE8
    select_video_page0(0x7240);                                   // 723C JSR: video page 0
    clr(at(io::PALETTE + 0x86), 0x7244);                          // 7240 CLR @#1086
    set_w(0x2000, 0x0130, 0x724A);                                // 7244 MOV #460,@#20000
    set_w(0x207E, 0x0131, 0x7250);                                // 724A MOV #461,@#20176
    set_w(0x3780, 0x0132, 0x7256);                                // 7250 MOV #462,@#33600
    set_w(0x37FE, 0x0133, 0x725C);                                // 7256 MOV #463,@#33776
    mov(imm(0xFFFF), reg(2), 0x7260);                             // 725C MOV #177777,R2
    for (;;) {
        inc(reg(2), 0x7262);                                      // 7260 INC R2
        cmp(reg(2), imm(4), 0x7266);                              // 7262 CMP R2,#4
        if (!ble(0x726A, 0x7268)) clr(reg(2), 0x726A);            // 7266 BLE 726A; CLR R2
        mov(reg(2), reg(1), 0x726C);                              // 726A MOV R2,R1
        asl(reg(1), 0x726E);                                      // 726C ASL R1
        mov(idx(1, VT_BACKGROUND_NAMES), reg(0), 0x7272);         // 726E MOV 70140(R1),R0
        jsr(0x7276, DRAW_STRING_LARGE);                           // 7272 JSR PC,@#8AB6
        mov(idx(1, VT_BACKGROUNDS), at(VT_PLAYFIELD_PALETTE), 0x727C);  // 7276 MOV 70126(R1),@#1100
        for (;;) {
            bitb(imm(0x40), at(ram::input_bits), 0x7282);         // 727C BITB #100,@#input_bits
            if (bne(0x7294, 0x7284)) break;                       // 7282 BNE 7294
            tstb(at(OP_BUTTON_FLAG), 0x7288);                     // 7284 TSTB @#0FE6
            if (!beq(0x727C, 0x728A)) {                           // 7288 BEQ 727C
                clrb(at(OP_BUTTON_FLAG), 0x728E);                 // 728A CLRB @#0FE6
                add(imm(8), reg(SP), 0x7292);                     // 728E ADD #10,SP
                return;                                           // 7292 RTS PC
            }
        }
        do {
            bitb(imm(0x40), at(ram::input_bits), 0x729A);         // 7294 BITB #100,@#input_bits
        } while (bne(0x7294, 0x729C));                            // 729A BNE 7294
        mov(idx(1, VT_BACKGROUND_NAMES), reg(0), 0x72A0);         // 729C MOV 70140(R1),R0
        bis(imm(0x80), reg(0), 0x72A4);                           // 72A0 BIS #200,R0
        jsr(0x72A8, DRAW_STRING_LARGE);                           // 72A4 JSR PC,@#8AB6
        br(0x7260);                                               // 72A8 BR 7260
    }
}

// ---------------------------------------------------------------------------------------------
// Camera and scroll blocks

constexpr u16 AIM_X = ram::camera_aim_x;
constexpr u16 AIM_Y = ram::probe_cursors.at(0);
constexpr u16 WANT_X = ram::probe_cursors.at(1);
constexpr u16 WANT_Y = ram::probe_cursors.at(2);
constexpr u16 VY_TERM = ram::probe_cursors.at(3);
constexpr u16 ROW_LIMIT = ram::scroll_blocks.at(0);
constexpr u16 BLOCK_X = ram::scroll_blocks.at(1);
constexpr u16 BLOCK_Y = ram::scroll_blocks.at(2);
constexpr u16 OFFSET_X = ram::scroll_blocks.at(3);
constexpr u16 OFFSET_Y = ram::scroll_blocks.at(4);
constexpr u16 WRAP_COUNT = ram::stage_params + 6;   // byte 0x0E9B

// A push speed: overshoot R0 / divisor into WANT_Y, and WANT_X = factor x WANT_Y (+2 or -2).
void push_speed(u16 pc, u16 divisor, bool negate) {
    mov(reg(0), pre(SP), static_cast<u16>(pc + 2));                      // MOV R0,-(SP)
    mov(imm(divisor), pre(SP), static_cast<u16>(pc + 6));                // MOV #divisor,-(SP)
    jsr(static_cast<u16>(pc + 10), DIVIDE);                              // JSR PC,@#90A6
    drop2(static_cast<u16>(pc + 10));                                    // CMP (SP)+,(SP)+
    mov(reg(0), at(WANT_Y), static_cast<u16>(pc + 16));                  // MOV R0,@#0216
    asl(reg(0), static_cast<u16>(pc + 18));                              // ASL R0
    if (negate) neg(reg(0), static_cast<u16>(pc + 20));                  // NEG R0
    mov(reg(0), at(WANT_X), static_cast<u16>(pc + (negate ? 24 : 22))); // MOV R0,@#0214
}

// The town camera's easing of one axis (60 bytes): the speed word toward the wanted speed by
// step, falling in size only; every rise, change of sign, start and small change at once.
void ease(u16 pc, u16 speed, u16 want, u16 step) {
    const auto at_pc = [pc](int k) { return static_cast<u16>(pc + k); };
    mov(at(speed), reg(0), at_pc(4));                            // MOV @#speed,R0
    mov(at(want), reg(1), at_pc(8));                             // MOV @#want,R1
    tst(reg(0), at_pc(10));                                      // TST R0
    bool set = beq(at_pc(56), at_pc(12));                        // BEQ set
    if (!set) {
        tst(reg(1), at_pc(14));                                  // TST R1
        if (!beq(at_pc(22), at_pc(16))) {                        // BEQ check
            mov(reg(1), reg(2), at_pc(18));                      // MOV R1,R2
            xor_(0, reg(2), at_pc(20));                          // XOR R0,R2
            set = bmi(at_pc(56), at_pc(22));                     // BMI set
        }
    }
    if (!set) {
        mov(reg(1), reg(2), at_pc(24));                          // MOV R1,R2     d
        sub(reg(0), reg(2), at_pc(26));                          // SUB R0,R2
        mov(reg(2), reg(3), at_pc(28));                          // MOV R2,R3
        xor_(0, reg(3), at_pc(30));                              // XOR R0,R3
        set = bpl(at_pc(56), at_pc(32));                         // BPL set
    }
    if (!set) {
        mov(imm(step), reg(4), at_pc(36));                       // MOV #step,R4
        tst(reg(2), at_pc(38));                                  // TST R2
        if (!bpl(at_pc(44), at_pc(40))) {                        // BPL +
            neg(reg(2), at_pc(42));                              // NEG R2
            neg(reg(4), at_pc(44));                              // NEG R4
        }
        cmp(reg(2), imm(32), at_pc(48));                         // CMP R2,#40
        set = blt(at_pc(56), at_pc(50));                         // BLT set
        if (!set) {
            add(reg(4), at(speed), at_pc(54));                   // ADD R4,@#speed
            br(at_pc(60));                                       // BR next
            return;
        }
    }
    mov(reg(1), at(speed), at_pc(60));                           // set: MOV R1,@#speed
}

// B6:7942: the camera: the skater's aim one frame ahead against a diamond dead zone and a
// hard box; speeds snap in the parks and ease in the town; the scroll moves by them, rounded
// to 16 units except on a park's slopes. An overshoot counts as positive by its sign bit (BMI,
// then BEQ), so a sum that passes 0x8000 still pushes.
void follow_skater_scroll() {
    copy_w(ram::obj_vy, VY_TERM, 0x7948);                       // 7942 MOV @#obj_vy,@#0218
    movb(at(ram::level), reg(0), 0x794C);                       // 7948 MOVB @#level,R0
    bic(imm(0xFF00), reg(0), 0x7950);                           // 794C BIC #177400,R0
    mov(reg(0), pre(SP), 0x7952);                               // 7950 MOV R0,-(SP)    level
    clr(pre(SP), 0x7954);                                       // 7952 CLR -(SP)       park flag
    tst(reg(0), 0x7956);                                        // 7954 TST R0
    if (!beq(0x7960, 0x7958)) {                                 // 7956 BEQ 7960
        inc(ind(SP), 0x795A);                                   // 7958 INC (SP)
        add(at(ram::obj_vz.at(1)), at(VY_TERM), 0x7960);        // 795A ADD @#05B2,@#0218
    }
    mov(at(ram::obj_x), reg(0), 0x7964);                        // 7960 MOV @#obj_x,R0
    sub(at(ram::next_scroll_x), reg(0), 0x7968);                // 7964 SUB @#next_scroll_x,R0
    add(at(ram::obj_vx), reg(0), 0x796C);                       // 7968 ADD @#obj_vx,R0
    mov(reg(0), at(AIM_X), 0x7970);                             // 796C MOV R0,@#0210
    mov(at(ram::obj_y), reg(0), 0x7974);                        // 7970 MOV @#obj_y,R0
    add(at(ram::next_scroll_y), reg(0), 0x7978);                // 7974 ADD @#next_scroll_y,R0
    add(at(VY_TERM), reg(0), 0x797C);                           // 7978 ADD @#0218,R0
    mov(at(ram::obj_height.at(1)), reg(1), 0x7980);             // 797C MOV @#06B2,R1   h
    cmp(idx(SP, 2), imm(1), 0x7986);                            // 7980 CMP 2(SP),#1
    if (!bne(0x798C, 0x7988)) {                                 // 7986 BNE 798C
        add(reg(1), reg(0), 0x798A);                            // 7988 ADD R1,R0
        br(0x79B0);                                             // 798A BR 79B0
    } else {
        bool low = true;
        cmp(idx(SP, 2), imm(2), 0x7992);                        // 798C CMP 2(SP),#2
        if (!beq(0x799C, 0x7994)) {                             // 7992 BEQ 799C
            cmp(idx(SP, 2), imm(4), 0x799A);                    // 7994 CMP 2(SP),#4
            low = !bne(0x79A4, 0x799C);                         // 799A BNE 79A4
        }
        if (low) {
            add(reg(1), reg(0), 0x799E);                        // 799C ADD R1,R0
            sub(imm(0x1800), reg(0), 0x79A2);                   // 799E SUB #14000,R0
            br(0x79B0);                                         // 79A2 BR 79B0
        } else {
            cmp(reg(1), imm(0x1000), 0x79A8);                   // 79A4 CMP R1,#10000
            if (!ble(0x79B0, 0x79AA)) {                         // 79A8 BLE 79B0
                add(reg(1), reg(0), 0x79AC);                    // 79AA ADD R1,R0
                sub(imm(0x1000), reg(0), 0x79B0);               // 79AC SUB #10000,R0
            }
        }
    }
    mov(reg(0), at(AIM_Y), 0x79B4);                             // 79B0 MOV R0,@#0212
    clr(at(WANT_X), 0x79B8);                                    // 79B4 CLR @#0214
    clr(at(WANT_Y), 0x79BC);                                    // 79B8 CLR @#0216
    mov(at(AIM_X), reg(2), 0x79C0);                             // 79BC MOV @#0210,R2   x
    mov(reg(0), reg(3), 0x79C2);                                // 79C0 MOV R0,R3       y
    mov(reg(0), reg(4), 0x79C4);                                // 79C2 MOV R0,R4
    asr(reg(4), 0x79C6);                                        // 79C4 ASR R4          y/2
    cmp(reg(3), imm(0x4400), 0x79CA);                           // 79C6 CMP R3,#42000
    if (!bge(0x7A26, 0x79CC)) {                                 // 79CA BGE 7A26
        mov(reg(2), reg(0), 0x79CE);                            // 79CC MOV R2,R0
        sub(reg(4), reg(0), 0x79D0);                            // 79CE SUB R4,R0
        sub(imm(0x3000), reg(0), 0x79D4);                       // 79D0 SUB #30000,R0
        if (!bmi(0x79F2, 0x79D6) && !beq(0x79F2, 0x79D8)) {     // 79D4 BMI 79F2; 79D6 BEQ 79F2
            push_speed(0x79D8, 0xFFFB, true);                   // 79D8 overshoot / -5
            br(0x7A14);                                         // 79F0 BR 7A14
        } else {
            mov(imm(0x4600), reg(0), 0x79F6);                   // 79F2 MOV #43000,R0
            sub(reg(2), reg(0), 0x79F8);                        // 79F6 SUB R2,R0
            sub(reg(4), reg(0), 0x79FA);                        // 79F8 SUB R4,R0
            if (!bmi(0x7A14, 0x79FC) && !beq(0x7A14, 0x79FE)) { // 79FA BMI 7A14; 79FC BEQ 7A14
                push_speed(0x79FE, 0xFFFB, false);              // 79FE overshoot / -5
            }
        }
        mov(reg(3), reg(0), 0x7A16);                            // 7A14 MOV R3,R0
        sub(imm(0x3800), reg(0), 0x7A1A);                       // 7A16 SUB #34000,R0
        cmp(reg(0), at(WANT_Y), 0x7A1E);                        // 7A1A CMP R0,@#0216
        if (!bge(0x7A7E, 0x7A20))                               // 7A1E BGE 7A7E
            mov(reg(0), at(WANT_Y), 0x7A24);                    // 7A20 MOV R0,@#0216
        br(0x7A7E);                                             // 7A24 BR 7A7E
    } else {
        mov(reg(4), reg(0), 0x7A28);                            // 7A26 MOV R4,R0
        sub(reg(2), reg(0), 0x7A2A);                            // 7A28 SUB R2,R0
        add(imm(0x0200), reg(0), 0x7A2E);                       // 7A2A ADD #1000,R0
        if (!bmi(0x7A4C, 0x7A30) && !beq(0x7A4C, 0x7A32)) {     // 7A2E BMI 7A4C; 7A30 BEQ 7A4C
            push_speed(0x7A32, 5, true);                        // 7A32 overshoot / 5
            br(0x7A6E);                                         // 7A4A BR 7A6E
        } else {
            mov(reg(2), reg(0), 0x7A4E);                        // 7A4C MOV R2,R0
            add(reg(4), reg(0), 0x7A50);                        // 7A4E ADD R4,R0
            sub(imm(0x7400), reg(0), 0x7A54);                   // 7A50 SUB #72000,R0
            if (!bmi(0x7A6E, 0x7A56) && !beq(0x7A6E, 0x7A58)) { // 7A54 BMI 7A6E; 7A56 BEQ 7A6E
                push_speed(0x7A58, 5, false);                   // 7A58 overshoot / 5
            }
        }
        mov(reg(3), reg(0), 0x7A70);                            // 7A6E MOV R3,R0
        sub(imm(0x5000), reg(0), 0x7A74);                       // 7A70 SUB #50000,R0
        cmp(reg(0), at(WANT_Y), 0x7A78);                        // 7A74 CMP R0,@#0216
        if (!ble(0x7A7E, 0x7A7A))                               // 7A78 BLE 7A7E
            mov(reg(0), at(WANT_Y), 0x7A7E);                    // 7A7A MOV R0,@#0216
    }
    mov(reg(2), reg(0), 0x7A80);                                // 7A7E MOV R2,R0
    sub(imm(0x2600), reg(0), 0x7A84);                           // 7A80 SUB #23000,R0
    if (!bpl(0x7A90, 0x7A86)) {                                 // 7A84 BPL 7A90
        cmp(reg(0), at(WANT_X), 0x7A8A);                        // 7A86 CMP R0,@#0214
        if (!bge(0x7A90, 0x7A8C))                               // 7A8A BGE 7A90
            mov(reg(0), at(WANT_X), 0x7A90);                    // 7A8C MOV R0,@#0214
    }
    mov(reg(2), reg(0), 0x7A92);                                // 7A90 MOV R2,R0
    sub(imm(0x5000), reg(0), 0x7A96);                           // 7A92 SUB #50000,R0
    if (!bmi(0x7AA4, 0x7A98) && !beq(0x7AA4, 0x7A9A)) {         // 7A96 BMI 7AA4; 7A98 BEQ 7AA4
        cmp(reg(0), at(WANT_X), 0x7A9E);                        // 7A9A CMP R0,@#0214
        if (!ble(0x7AA4, 0x7AA0))                               // 7A9E BLE 7AA4
            mov(reg(0), at(WANT_X), 0x7AA4);                    // 7AA0 MOV R0,@#0214
    }
    tst(idx(SP, 2), 0x7AA8);                                    // 7AA4 TST 2(SP)
    if (!beq(0x7AB8, 0x7AAA)) {                                 // 7AA8 BEQ 7AB8
        copy_w(WANT_X, ram::camera_speed_x, 0x7AB0);            // 7AAA MOV @#0214,@#camera_speed_x
        copy_w(WANT_Y, ram::camera_speed_y, 0x7AB6);            // 7AB0 MOV @#0216,@#camera_speed_y
        br(0x7B30);                                             // 7AB6 BR 7B30
    } else {
        ease(0x7AB8, ram::camera_speed_x, WANT_X, 8);           // 7AB8 ease x by 8
        ease(0x7AF4, ram::camera_speed_y, WANT_Y, 4);           // 7AF4 ease y by 4
    }
    bool exact = false;
    tst(ind(SP), 0x7B32);                                       // 7B30 TST (SP)
    if (!beq(0x7B4C, 0x7B34)) {                                 // 7B32 BEQ 7B4C
        movb(at(ram::terrain_code), reg(0), 0x7B38);            // 7B34 MOVB @#terrain_code,R0
        bic(imm(0xFFF8), reg(0), 0x7B3C);                       // 7B38 BIC #177770,R0
        exact = !beq(0x7B4C, 0x7B3E);                           // 7B3C BEQ 7B4C
    }
    if (exact) {
        add(at(ram::camera_speed_x), at(ram::next_scroll_x), 0x7B44);  // 7B3E ADD @#camera_speed_x,@#next_scroll_x
        sub(at(ram::camera_speed_y), at(ram::next_scroll_y), 0x7B4A);  // 7B44 SUB @#camera_speed_y,@#next_scroll_y
        br(0x7B6C);                                             // 7B4A BR 7B6C
    } else {
        mov(at(ram::camera_speed_x), reg(0), 0x7B50);           // 7B4C MOV @#camera_speed_x,R0
        add(imm(8), reg(0), 0x7B54);                            // 7B50 ADD #10,R0
        bic(imm(15), reg(0), 0x7B58);                           // 7B54 BIC #17,R0
        add(reg(0), at(ram::next_scroll_x), 0x7B5C);            // 7B58 ADD R0,@#next_scroll_x
        mov(at(ram::camera_speed_y), reg(0), 0x7B60);           // 7B5C MOV @#camera_speed_y,R0
        add(imm(8), reg(0), 0x7B64);                            // 7B60 ADD #10,R0
        bic(imm(15), reg(0), 0x7B68);                           // 7B64 BIC #17,R0
        sub(reg(0), at(ram::next_scroll_y), 0x7B6C);            // 7B68 SUB R0,@#next_scroll_y
    }
    drop2(0x7B6C);                                              // 7B6C CMP (SP)+,(SP)+
}                                                               // 7B6E RTS PC

// B6:7B82: the view-window words follow the scroll one block step at a time: a column step of
// 16 per 256 pixels of x, a row step of 1 per 256 pixels of y, and the town's row wrap.
void track_scroll_blocks() {
    mov(at(ram::next_scroll_x), reg(0), 0x7B86);                // 7B82 MOV @#next_scroll_x,R0
    sub(at(BLOCK_X), reg(0), 0x7B8A);                           // 7B86 SUB @#09A0,R0
    mov(reg(0), at(OFFSET_X), 0x7B8E);                          // 7B8A MOV R0,@#09A4
    cmp(reg(0), imm(0x4000), 0x7B92);                           // 7B8E CMP R0,#40000
    if (!bcs(0x7BCC, 0x7B94)) {                                 // 7B92 BLO 7BCC
        tst(reg(0), 0x7B96);                                    // 7B94 TST R0
        if (!bmi(0x7BA6, 0x7B98)) {                             // 7B96 BMI 7BA6
            add(imm(16), at(ram::view_window.at(0)), 0x7B9E);   // 7B98 ADD #20,@#0996
            add(imm(16), at(ram::view_window.at(1)), 0x7BA4);   // 7B9E ADD #20,@#0998
            br(0x7BB2);                                         // 7BA4 BR 7BB2
        } else {
            sub(imm(16), at(ram::view_window.at(0)), 0x7BAC);   // 7BA6 SUB #20,@#0996
            sub(imm(16), at(ram::view_window.at(1)), 0x7BB2);   // 7BAC SUB #20,@#0998
        }
        mov(at(ram::next_scroll_x), reg(0), 0x7BB6);            // 7BB2 MOV @#next_scroll_x,R0
        bic(imm(0x3FFF), reg(0), 0x7BBA);                       // 7BB6 BIC #37777,R0
        mov(reg(0), at(BLOCK_X), 0x7BBE);                       // 7BBA MOV R0,@#09A0
        mov(at(ram::next_scroll_x), reg(1), 0x7BC2);            // 7BBE MOV @#next_scroll_x,R1
        sub(reg(0), reg(1), 0x7BC4);                            // 7BC2 SUB R0,R1
        mov(reg(1), at(OFFSET_X), 0x7BC8);                      // 7BC4 MOV R1,@#09A4
        incb(at(ram::map_changed), 0x7BCC);                     // 7BC8 INCB @#0E99
    }
    mov(at(BLOCK_Y), reg(0), 0x7BD0);                           // 7BCC MOV @#09A2,R0
    sub(at(ram::next_scroll_y), reg(0), 0x7BD4);                // 7BD0 SUB @#next_scroll_y,R0
    add(imm(0x3FFF), reg(0), 0x7BD8);                           // 7BD4 ADD #37777,R0
    mov(reg(0), at(OFFSET_Y), 0x7BDC);                          // 7BD8 MOV R0,@#09A6
    cmp(reg(0), imm(0x4000), 0x7BE0);                           // 7BDC CMP R0,#40000
    if (bcs(0x7C56, 0x7BE2)) return;                            // 7BE0 BLO 7C56
    tst(reg(0), 0x7BE4);                                        // 7BE2 TST R0
    if (!bpl(0x7C14, 0x7BE6)) {                                 // 7BE4 BPL 7C14
        inc(at(ram::view_window.at(2)), 0x7BEA);                // 7BE6 INC @#099A
        inc(at(ram::view_window.at(3)), 0x7BEE);                // 7BEA INC @#099C
        cmp(at(ram::view_window.at(3)), at(ROW_LIMIT), 0x7BF4);  // 7BEE CMP @#099C,@#099E
        if (!ble(0x7C3A, 0x7BF6)) {                             // 7BF4 BLE 7C3A
            sub(imm(12), at(ram::view_window.at(3)), 0x7BFC);   // 7BF6 SUB #14,@#099C
            sub(imm(12), at(ram::view_window.at(2)), 0x7C02);   // 7BFC SUB #14,@#099A
            add(imm(80), at(ram::view_window.at(1)), 0x7C08);   // 7C02 ADD #120,@#0998
            add(imm(80), at(ram::view_window.at(0)), 0x7C0E);   // 7C08 ADD #120,@#0996
            decb(at(WRAP_COUNT), 0x7C12);                       // 7C0E DECB @#0E9B
        }
        br(0x7C3A);                                             // 7C12 BR 7C3A
    } else {
        dec(at(ram::view_window.at(2)), 0x7C18);                // 7C14 DEC @#099A
        dec(at(ram::view_window.at(3)), 0x7C1C);                // 7C18 DEC @#099C
        if (!bpl(0x7C3A, 0x7C1E)) {                             // 7C1C BPL 7C3A
            add(imm(12), at(ram::view_window.at(3)), 0x7C24);   // 7C1E ADD #14,@#099C
            add(imm(12), at(ram::view_window.at(2)), 0x7C2A);   // 7C24 ADD #14,@#099A
            sub(imm(80), at(ram::view_window.at(1)), 0x7C30);   // 7C2A SUB #120,@#0998
            sub(imm(80), at(ram::view_window.at(0)), 0x7C36);   // 7C30 SUB #120,@#0996
            incb(at(WRAP_COUNT), 0x7C3A);                       // 7C36 INCB @#0E9B
        }
    }
    mov(at(ram::next_scroll_y), reg(0), 0x7C3E);                // 7C3A MOV @#next_scroll_y,R0
    bic(imm(0x3FFF), reg(0), 0x7C42);                           // 7C3E BIC #37777,R0
    mov(reg(0), at(BLOCK_Y), 0x7C46);                           // 7C42 MOV R0,@#09A2
    sub(at(ram::next_scroll_y), reg(0), 0x7C4A);                // 7C46 SUB @#next_scroll_y,R0
    add(imm(0x3FFF), reg(0), 0x7C4E);                           // 7C4A ADD #37777,R0
    mov(reg(0), at(OFFSET_Y), 0x7C52);                          // 7C4E MOV R0,@#09A6
    incb(at(ram::map_changed), 0x7C56);                         // 7C52 INCB @#0E99
}                                                               // 7C56 RTS PC

// ---------------------------------------------------------------------------------------------
// Rescue trail and flight back

constexpr u16 PLACE_SKATER = 0x843E;
constexpr u16 QUEUE_PIECE_COUNT = 0xB602;
constexpr u16 LYING_ANIM = 0x50FA;
constexpr u16 RISING_ANIM = 0x57AC;
constexpr u16 TRAIL_PROBE = ram::probe_tile_words.at(1);    // word 0x0304
constexpr u16 TRAIL_STOP_EVENT = ram::tile_events + 1;      // byte 0x032B
constexpr u16 TRAIL_NEWEST = ram::trail_index;              // byte 0x0F13
constexpr u16 TRAIL_TARGET = ram::trail_index + 1;          // byte 0x0F14

// B1:7854: a new trail entry once the skater is more than 0x600 from the newest one in x or
// y; not during a rescue, on the stop event, on a probe word with its low three bits set, or
// while trail_timer counts down.
void record_position_trail() {
    cmpb(at(ram::skater_state), imm(5), 0x785A);                // 7854 CMPB @#skater_state,#5
    if (beq(0x78D4, 0x785C)) return;                            // 785A BEQ 78D4
    tstb(at(TRAIL_STOP_EVENT), 0x7860);                         // 785C TSTB @#032B
    if (bne(0x78D4, 0x7862)) return;                            // 7860 BNE 78D4
    mov(at(TRAIL_PROBE), reg(0), 0x7866);                       // 7862 MOV @#0304,R0
    bic(imm(0xFFF8), reg(0), 0x786A);                           // 7866 BIC #177770,R0
    cmp(reg(0), imm(7), 0x786E);                                // 786A CMP R0,#7
    if (beq(0x78D4, 0x7870)) return;                            // 786E BEQ 78D4
    decb(at(ram::trail_timer), 0x7874);                         // 7870 DECB @#trail_timer
    if (bgt(0x78D4, 0x7876)) return;                            // 7874 BGT 78D4
    set_b(ram::trail_timer, 1, 0x787C);                         // 7876 MOVB #1,@#trail_timer
    movb(at(TRAIL_NEWEST), reg(1), 0x7880);                     // 787C MOVB @#0F13,R1
    bic(imm(0xFF00), reg(1), 0x7884);                           // 7880 BIC #177400,R1
    mov(reg(1), reg(2), 0x7886);                                // 7884 MOV R1,R2
    asl(reg(2), 0x7888);                                        // 7886 ASL R2
    mov(at(ram::obj_x), reg(0), 0x788C);                        // 7888 MOV @#obj_x,R0
    sub(idx(2, ram::trail_x), reg(0), 0x7890);                  // 788C SUB 0EDA(R2),R0
    if (!bpl(0x7894, 0x7892))                                   // 7890 BPL 7894
        neg(reg(0), 0x7894);                                    // 7892 NEG R0
    cmp(reg(0), imm(0x600), 0x7898);                            // 7894 CMP R0,#3000
    if (!bgt(0x78AC, 0x789A)) {                                 // 7898 BGT 78AC
        mov(at(ram::obj_y), reg(0), 0x789E);                    // 789A MOV @#obj_y,R0
        sub(idx(2, ram::trail_y), reg(0), 0x78A2);              // 789E SUB 0EEA(R2),R0
        if (!bpl(0x78A6, 0x78A4))                               // 78A2 BPL 78A6
            neg(reg(0), 0x78A6);                                // 78A4 NEG R0
        cmp(reg(0), imm(0x600), 0x78AA);                        // 78A6 CMP R0,#3000
        if (ble(0x78D4, 0x78AC)) return;                        // 78AA BLE 78D4
    }
    movb(reg(1), at(TRAIL_TARGET), 0x78B0);                     // 78AC MOVB R1,@#0F14
    inc(reg(1), 0x78B2);                                        // 78B0 INC R1
    bic(imm(0xFFF8), reg(1), 0x78B6);                           // 78B2 BIC #177770,R1
    movb(reg(1), at(TRAIL_NEWEST), 0x78BA);                     // 78B6 MOVB R1,@#0F13
    movb(at(ram::terrain_code), idx(1, ram::trail_terrain), 0x78C0);  // 78BA MOVB @#terrain_code,0F0A(R1)
    asl(reg(1), 0x78C2);                                        // 78C0 ASL R1
    mov(at(ram::obj_x), idx(1, ram::trail_x), 0x78C8);          // 78C2 MOV @#obj_x,0EDA(R1)
    mov(at(ram::obj_y), idx(1, ram::trail_y), 0x78CE);          // 78C8 MOV @#obj_y,0EEA(R1)
    mov(at(ram::obj_height), idx(1, ram::trail_height), 0x78D4);  // 78CE MOV @#obj_height,0EFA(R1)
}                                                               // 78D4 RTS PC

// B1:78E4: the rescue starts: the skater placed where he is, lying, in state 5, and the
// target two entries before the newest. R0 = the target index - 1 before the mask.
void start_trail_return(const Args&) {
    mov(reg(1), pre(SP), 0x78E6);                               // 78E4 MOV R1,-(SP)
    push_w(ram::obj_x, 0x78EA);                                 // 78E6 MOV @#obj_x,-(SP)
    push_w(ram::obj_y, 0x78EE);                                 // 78EA MOV @#obj_y,-(SP)
    push_w(ram::obj_height, 0x78F2);                            // 78EE MOV @#obj_height,-(SP)
    jsr(0x78F6, PLACE_SKATER);                                  // 78F2 JSR PC,@#843E
    set_w(ram::obj_anim, LYING_ANIM, 0x78FC);                   // 78F6 MOV #50372,@#obj_anim
    set_w(ram::obj_anim.at(2), LYING_ANIM, 0x7902);             // 78FC MOV #50372,@#03B4
    set_b(ram::skater_state, 5, 0x7908);                        // 7902 MOVB #5,@#skater_state
    movb(at(TRAIL_TARGET), reg(0), 0x790C);                     // 7908 MOVB @#0F14,R0
    dec(reg(0), 0x790E);                                        // 790C DEC R0
    mov(reg(0), reg(1), 0x7910);                                // 790E MOV R0,R1
    bic(imm(0xFFF8), reg(1), 0x7914);                           // 7910 BIC #177770,R1
    movb(reg(1), at(TRAIL_TARGET), 0x7918);                     // 7914 MOVB R1,@#0F14
    set_w(ram::getup_timer, 30, 0x791E);                        // 7918 MOV #36,@#getup_timer
    add(imm(6), reg(SP), 0x7922);                               // 791E ADD #6,SP
    mov(post(SP), reg(1), 0x7924);                              // 7922 MOV (SP)+,R1
}                                                               // 7924 RTS PC

// B1:792A: one frame of the rescue, toward trail entry 0F14: lying, rising until 0x0C00 above
// the target, gliding across until both axes have reached it, dropping onto it.
void trail_return_step() {
    cmp(at(ram::getup_timer), imm(1), 0x7930);                  // 792A CMP @#getup_timer,#1
    if (!blos(0x7934, 0x7932)) return;                          // 7930 BLOS 7934
                                                                // 7932 RTS PC
    if (!bne(0x7968, 0x7936)) {                                 // 7934 BNE 7968
        set_w(ram::obj_vz, 192, 0x793C);                        // 7936 MOV #300,@#obj_vz
        set_w(ram::obj_anim.at(1), RISING_ANIM, 0x7942);        // 793C MOV #53654,@#03B2
        set_b(ram::obj_frame + 1, 1, 0x7948);                   // 7942 MOVB #1,@#0771
        set_b(ram::obj_frame2 + 1, 1, 0x794E);                  // 7948 MOVB #1,@#0791
        mov(imm(2), pre(SP), 0x7952);                           // 794E MOV #2,-(SP)
        mov(imm(2), pre(SP), 0x7956);                           // 7952 MOV #2,-(SP)
        jsr(0x795A, QUEUE_PIECE_COUNT);                         // 7956 JSR PC,@#B602
        drop2(0x795A);                                          // 795A CMP (SP)+,(SP)+
        set_w(ram::obj_anim.at(2), LYING_ANIM, 0x7962);         // 795C MOV #50372,@#03B4
        clr(at(ram::getup_timer), 0x7966);                      // 7962 CLR @#getup_timer
        return;                                                 // 7966 RTS PC
    }
    movb(at(TRAIL_TARGET), reg(1), 0x796C);                     // 7968 MOVB @#0F14,R1
    bic(imm(0xFFF8), reg(1), 0x7970);                           // 796C BIC #177770,R1
    asl(reg(1), 0x7972);                                        // 7970 ASL R1
    tst(at(ram::obj_vz), 0x7976);                               // 7972 TST @#obj_vz
    if (!ble(0x79BC, 0x7978)) {                                 // 7976 BLE 79BC
        mov(at(ram::obj_height), reg(0), 0x797C);               // 7978 MOV @#obj_height,R0
        sub(idx(1, ram::trail_height), reg(0), 0x7980);         // 797C SUB 0EFA(R1),R0
        sub(imm(0x0C00), reg(0), 0x7984);                       // 7980 SUB #6000,R0
        if (bmi(0x7A38, 0x7986)) return;                        // 7984 BMI 7A38
        clr(at(ram::obj_vz), 0x798A);                           // 7986 CLR @#obj_vz
        mov(idx(1, ram::trail_x), reg(0), 0x798E);              // 798A MOV 0EDA(R1),R0
        sub(at(ram::obj_x), reg(0), 0x7992);                    // 798E SUB @#obj_x,R0
        if (!ble(0x799C, 0x7994)) {                             // 7992 BLE 799C
            set_w(ram::obj_vx, 256, 0x799A);                    // 7994 MOV #400,@#obj_vx
            br(0x79A2);                                         // 799A BR 79A2
        } else {
            set_w(ram::obj_vx, 0xFF00, 0x79A2);                 // 799C MOV #177400,@#obj_vx
        }
        mov(idx(1, ram::trail_y), reg(0), 0x79A6);              // 79A2 MOV 0EEA(R1),R0
        sub(at(ram::obj_y), reg(0), 0x79AA);                    // 79A6 SUB @#obj_y,R0
        if (!ble(0x79B4, 0x79AC)) {                             // 79AA BLE 79B4
            set_w(ram::obj_vy, 128, 0x79B2);                    // 79AC MOV #200,@#obj_vy
            return;                                             // 79B2 RTS PC
        }
        set_w(ram::obj_vy, 0xFF80, 0x79BA);                     // 79B4 MOV #177600,@#obj_vy
        return;                                                 // 79BA RTS PC
    }
    if (!bne(0x79FE, 0x79BE)) {                                 // 79BC BNE 79FE
        mov(at(ram::obj_vx), reg(0), 0x79C2);                   // 79BE MOV @#obj_vx,R0
        if (!beq(0x79D4, 0x79C4)) {                             // 79C2 BEQ 79D4
            mov(idx(1, ram::trail_x), reg(2), 0x79C8);          // 79C4 MOV 0EDA(R1),R2
            sub(at(ram::obj_x), reg(2), 0x79CC);                // 79C8 SUB @#obj_x,R2
            xor_(0, reg(2), 0x79CE);                            // 79CC XOR R0,R2
            if (!bpl(0x79D4, 0x79D0))                           // 79CE BPL 79D4
                clr(at(ram::obj_vx), 0x79D4);                   // 79D0 CLR @#obj_vx
        }
        mov(at(ram::obj_vy), reg(0), 0x79D8);                   // 79D4 MOV @#obj_vy,R0
        if (!beq(0x79EA, 0x79DA)) {                             // 79D8 BEQ 79EA
            mov(idx(1, ram::trail_y), reg(2), 0x79DE);          // 79DA MOV 0EEA(R1),R2
            sub(at(ram::obj_y), reg(2), 0x79E2);                // 79DE SUB @#obj_y,R2
            xor_(0, reg(2), 0x79E4);                            // 79E2 XOR R0,R2
            if (!bpl(0x79EA, 0x79E6))                           // 79E4 BPL 79EA
                clr(at(ram::obj_vy), 0x79EA);                   // 79E6 CLR @#obj_vy
        }
        tst(at(ram::obj_vx), 0x79EE);                           // 79EA TST @#obj_vx
        if (bne(0x7A38, 0x79F0)) return;                        // 79EE BNE 7A38
        tst(at(ram::obj_vy), 0x79F4);                           // 79F0 TST @#obj_vy
        if (bne(0x7A38, 0x79F6)) return;                        // 79F4 BNE 7A38
        set_w(ram::obj_vz, 0xFF40, 0x79FC);                     // 79F6 MOV #177500,@#obj_vz
        return;                                                 // 79FC RTS PC
    }
    mov(at(ram::obj_height), reg(0), 0x7A02);                   // 79FE MOV @#obj_height,R0
    sub(idx(1, ram::trail_height), reg(0), 0x7A06);             // 7A02 SUB 0EFA(R1),R0
    if (bgt(0x7A38, 0x7A08)) return;                            // 7A06 BGT 7A38
    clr(at(ram::obj_vz), 0x7A0C);                               // 7A08 CLR @#obj_vz
    mov(idx(1, ram::trail_x), pre(SP), 0x7A10);                 // 7A0C MOV 0EDA(R1),-(SP)
    mov(idx(1, ram::trail_y), pre(SP), 0x7A14);                 // 7A10 MOV 0EEA(R1),-(SP)
    mov(idx(1, ram::trail_height), pre(SP), 0x7A18);            // 7A14 MOV 0EFA(R1),-(SP)
    jsr(0x7A1C, PLACE_SKATER);                                  // 7A18 JSR PC,@#843E
    clrb(at(ram::tile_events), 0x7A20);                         // 7A1C CLRB @#tile_events
    movb(at(TRAIL_TARGET), reg(1), 0x7A24);                     // 7A20 MOVB @#0F14,R1
    bic(imm(0xFFF8), reg(1), 0x7A28);                           // 7A24 BIC #177770,R1
    movb(idx(1, ram::trail_terrain), at(ram::terrain_code), 0x7A2E);  // 7A28 MOVB 0F0A(R1),@#terrain_code
    set_b(ram::trail_timer, 30, 0x7A34);                        // 7A2E MOVB #36,@#trail_timer
    add(imm(6), reg(SP), 0x7A38);                               // 7A34 ADD #6,SP
}                                                               // 7A38 RTS PC

// ---------------------------------------------------------------------------------------------
// Object slot 4 effects and the rounded shift

constexpr u16 RESET_OBJECT = 0xB56E;
constexpr u16 SIGN_ANIMS = 0x5772;          // landing signs by result
constexpr u16 SIGN_END_ANIM = 0x5786;
constexpr u16 EFFECT_ANIM = 0x578A;
constexpr u16 EFFECT_DX = 0x7B2E;           // page B1: x offsets by placement
constexpr u16 EFFECT_DY = 0x7B36;           // page B1: y offsets by placement
constexpr u16 SLOT4_STEP = ram::obj_frame3 + 4;             // byte 0x07B4
constexpr u16 SLOT4_LIFE = ram::obj_info.at(4);

// B1:7AA2: one frame of object slot 4 by its step byte: the landing sign's animation, its life
// while the skater is away from it, the end animation, and the slot freed.
void object4_step() {
    clr(reg(0), 0x7AA4);                                        // 7AA2 CLR R0
    bisb(at(SLOT4_STEP), reg(0), 0x7AA8);                       // 7AA4 BISB @#07B4,R0
    cmp(reg(0), imm(2), 0x7AAC);                                // 7AA8 CMP R0,#2
    if (blos(0x7B2C, 0x7AAE)) return;                           // 7AAC BLOS 7B2C
    cmp(reg(0), imm(3), 0x7AB2);                                // 7AAE CMP R0,#3
    if (!bne(0x7ACE, 0x7AB4)) {                                 // 7AB2 BNE 7ACE
        movb(at(ram::obj_map_slot + 4), reg(0), 0x7AB8);        // 7AB4 MOVB @#0394,R0
        asl(reg(0), 0x7ABA);                                    // 7AB8 ASL R0
        add(imm(SIGN_ANIMS), reg(0), 0x7ABE);                   // 7ABA ADD #5772,R0
        mov(reg(0), at(ram::obj_anim.at(4)), 0x7AC2);           // 7ABE MOV R0,@#03B8
        clrb(at(ram::obj_frame + 4), 0x7AC6);                   // 7AC2 CLRB @#0774
        set_b(SLOT4_STEP, 4, 0x7ACC);                           // 7AC6 MOVB #4,@#07B4
        br(0x7B14);                                             // 7ACC BR 7B14
        bisb(imm(0x18), at(ram::obj_flags + 4), static_cast<u16>(0x7B14 + 6));
        return;
    }
    cmp(reg(0), imm(4), 0x7AD2);                                // 7ACE CMP R0,#4
    if (!bne(0x7B1C, 0x7AD4)) {                                 // 7AD2 BNE 7B1C
        bool near = false;
        mov(at(ram::obj_screen_x.at(4)), reg(0), 0x7AD8);       // 7AD4 MOV @#0638,R0
        sub(at(ram::obj_screen_x), reg(0), 0x7ADC);             // 7AD8 SUB @#obj_screen_x,R0
        if (!bpl(0x7AE0, 0x7ADE))                               // 7ADC BPL 7AE0
            neg(reg(0), 0x7AE0);                                // 7ADE NEG R0
        cmp(reg(0), imm(0x800), 0x7AE4);                        // 7AE0 CMP R0,#4000
        if (!bgt(0x7AFC, 0x7AE6)) {                             // 7AE4 BGT 7AFC
            mov(at(ram::obj_screen_y.at(4)), reg(0), 0x7AEA);   // 7AE6 MOV @#0678,R0
            sub(at(ram::obj_screen_y), reg(0), 0x7AEE);         // 7AEA SUB @#obj_screen_y,R0
            if (!bpl(0x7AF2, 0x7AF0))                           // 7AEE BPL 7AF2
                neg(reg(0), 0x7AF2);                            // 7AF0 NEG R0
            sub(imm(0x200), reg(0), 0x7AF6);                    // 7AF2 SUB #1000,R0
            cmp(reg(0), imm(0xA00), 0x7AFA);                    // 7AF6 CMP R0,#5000
            near = blos(0x7B2C, 0x7AFC);                        // 7AFA BLOS 7B2C
        }
        if (near) return;
        dec(at(SLOT4_LIFE), 0x7B00);                            // 7AFC DEC @#0438
        if (bne(0x7B2C, 0x7B02)) return;                        // 7B00 BNE 7B2C
        set_w(ram::obj_anim.at(4), SIGN_END_ANIM, 0x7B08);      // 7B02 MOV #53606,@#03B8
        set_b(SLOT4_STEP, 5, 0x7B0E);                           // 7B08 MOVB #5,@#07B4
        set_w(SLOT4_LIFE, 3, 0x7B14);                           // 7B0E MOV #3,@#0438
        bisb(imm(0x18), at(ram::obj_flags + 4), 0x7B1A);        // 7B14 BISB #30,@#0494
        return;                                                 // 7B1A RTS PC
    }
    dec(at(SLOT4_LIFE), 0x7B20);                                // 7B1C DEC @#0438
    if (bne(0x7B2C, 0x7B22)) return;                            // 7B20 BNE 7B2C
    mov(imm(4), pre(SP), 0x7B26);                               // 7B22 MOV #4,-(SP)
    jsr(0x7B2A, RESET_OBJECT);                                  // 7B26 JSR PC,@#B56E
    drop(0x7B2A);                                               // 7B2A TST (SP)+
}                                                               // 7B2C RTS PC

// B1:7B3E: the wall and edge effect in slot 4 beside the airborne skater, when he is at least
// 2048 high; placement (argument >> 3) & 3, written over the argument word.
void start_object4_b1() {
    cmp(at(ram::obj_height.at(1)), imm(2048), 0x7B44);          // 7B3E CMP @#06B2,#4000
    if (blt(0x7BB4, 0x7B46)) return;                            // 7B44 BLT 7BB4
    set_b(ram::obj_type + 4, 84, 0x7B4C);                       // 7B46 MOVB #124,@#0374
    set_w(ram::obj_anim.at(4), EFFECT_ANIM, 0x7B52);            // 7B4C MOV #53612,@#03B8
    set_w(SLOT4_LIFE, 23, 0x7B58);                              // 7B52 MOV #27,@#0438
    set_b(ram::obj_frame2 + 4, 4, 0x7B5E);                      // 7B58 MOVB #4,@#0794
    set_b(ram::obj_frame + 4, 4, 0x7B64);                       // 7B5E MOVB #4,@#0774
    mov(idx(SP, 2), reg(0), 0x7B68);                            // 7B64 MOV 2(SP),R0
    asr(reg(0), 0x7B6A);                                        // 7B68 ASR R0
    asr(reg(0), 0x7B6C);                                        // 7B6A ASR R0
    asr(reg(0), 0x7B6E);                                        // 7B6C ASR R0
    bic(imm(0xFFFC), reg(0), 0x7B72);                           // 7B6E BIC #177774,R0
    mov(reg(0), idx(SP, 2), 0x7B76);                            // 7B72 MOV R0,2(SP)
    asl(reg(0), 0x7B78);                                        // 7B76 ASL R0
    mov(idx(0, EFFECT_DX), reg(1), 0x7B7C);                     // 7B78 MOV 7B2E(R0),R1
    add(at(ram::obj_x), reg(1), 0x7B80);                        // 7B7C ADD @#obj_x,R1
    mov(reg(1), at(ram::obj_x.at(4)), 0x7B84);                  // 7B80 MOV R1,@#06F8
    mov(idx(0, EFFECT_DY), reg(1), 0x7B88);                     // 7B84 MOV 7B36(R0),R1
    add(at(ram::obj_y), reg(1), 0x7B8C);                        // 7B88 ADD @#obj_y,R1
    mov(reg(1), at(ram::obj_y.at(4)), 0x7B90);                  // 7B8C MOV R1,@#0738
    mov(at(ram::obj_height.at(1)), reg(1), 0x7B94);             // 7B90 MOV @#06B2,R1
    add(imm(0x600), reg(1), 0x7B98);                            // 7B94 ADD #3000,R1
    mov(reg(1), at(ram::obj_height.at(4)), 0x7B9C);             // 7B98 MOV R1,@#06B8
    set_b(SLOT4_STEP, 5, 0x7BA2);                               // 7B9C MOVB #5,@#07B4
    mov(imm(4), pre(SP), 0x7BA6);                               // 7BA2 MOV #4,-(SP)
    jsr(0x7BAA, SHOW_OBJECT);                                   // 7BA6 JSR PC,@#B4B6
    mov(imm(0x7A), ind(SP), 0x7BAE);                            // 7BAA MOV #172,(SP)
    jsr(0x7BB2, QUEUE_SOUND);                                   // 7BAE JSR PC,@#8E78
    drop(0x7BB2);                                               // 7BB2 TST (SP)+
}                                                               // 7BB4 RTS PC

// CLC: C cleared, 18 cycles here.
void clc(u16 next) {
    T.psw = static_cast<u8>(T.psw & ~t11rt::PSW_C);
    KYX_LAYOUT(next, 2);
    tick(next, 18);
}

// The run entries of shift_rounded by count -16 .. 15, in the order of its jump table.
constexpr u16 SHIFT_ENTRIES[32] = {
    0x7E18, 0x7E22, 0x7E2E, 0x7E3C, 0x7E4C, 0x7E5C, 0x7E6A, 0x7E76,   // -16 .. -9
    0x7E80, 0x7E8E, 0x7E9E, 0x7EB0, 0x7EC0, 0x7ECE, 0x7EDA, 0x7EE4,   // -8 .. -1
    0x7E16, 0x7E14, 0x7E12, 0x7E10, 0x7E0E, 0x7E0C, 0x7E0A, 0x7DFE,   // 0 .. 7
    0x7DF8, 0x7DF6, 0x7DF4, 0x7DF2, 0x7DF0, 0x7DE2, 0x7DD6, 0x7DCC};  // 8 .. 15

// B8:7DB8: R0 shifted by the signed count in R1, left for counts 0-15, right with rounding
// for -16 .. -1, 0 outside; R1 = 2 x (count + 16) (count + 16 out of range).
void shift_rounded() {
    add(imm(16), reg(1), 0x7DBC);                               // 7DB8 ADD #20,R1
    cmp(reg(1), imm(32), 0x7DC0);                               // 7DBC CMP R1,#40
    if (bcc(0x7DC8, 0x7DC2)) {                                  // 7DC0 BHIS 7DC8
        clr(reg(0), 0x7DCA);                                    // 7DC8 CLR R0
        return;                                                 // 7DCA RTS PC
    }
    asl(reg(1), 0x7DC4);                                        // 7DC2 ASL R1
    const int count = (T.r[1] >> 1) - 16;
    u16 pc = jmp_entry(SHIFT_ENTRIES, T.r[1] >> 1, 0x7DC8);     // 7DC4 JMP @table(R1)
    auto next = [&pc](int length) { return pc = static_cast<u16>(pc + length); };
    if (count >= 0 && count <= 6) {
        for (int k = 0; k < count; ++k) asl(reg(0), next(2));   // ASL R0 ... 7E16 RTS PC
    } else if (count == 7) {
        swab(reg(0), next(2));                                  // 7DFE SWAB R0
        rorb(reg(0), next(2));                                  // 7E00 RORB R0
        ror(reg(0), next(2));                                   // 7E02 ROR R0
        bic(imm(0x007F), reg(0), next(4));                      // 7E04 BIC #177,R0
    } else if (count >= 8 && count <= 12) {
        for (int k = 8; k < count; ++k) asl(reg(0), next(2));   // 7DF0-7DF6 ASL R0
        swab(reg(0), next(2));                                  // 7DF8 SWAB R0
        clrb(reg(0), next(2));                                  // 7DFA CLRB R0
    } else if (count >= 13) {
        for (int k = count; k < 17; ++k) ror(reg(0), next(2));  // ROR R0 (2-4 times)
        bic(imm(static_cast<u16>(0xFFFF >> (16 - count))), reg(0), next(4));  // BIC #mask,R0
    } else if (count <= -13) {
        asl(reg(0), next(2));                                   // ASL R0
        for (int k = -16; k < count; ++k) rol(reg(0), next(2)); // ROL R0 (0-3 times)
        adc(reg(0), next(2));                                   // ADC R0
        bic(imm(static_cast<u16>(~((2 << (count + 16)) - 1))), reg(0), next(4));  // BIC #mask,R0
    } else if (count <= -9) {
        clrb(reg(0), next(2));                                  // CLRB R0
        swab(reg(0), next(2));                                  // SWAB R0
        for (int k = -8; k > count; --k) asr(reg(0), next(2));  // ASR R0 (1-4 times)
        adc(reg(0), next(2));                                   // ADC R0
    } else if (count <= -6) {
        add(imm(static_cast<u16>(0x80 >> (count + 8))), reg(0), next(4));  // ADD #round,R0
        for (int k = -8; k < count; ++k) rol(reg(0), next(2));  // ROL R0 (0-2 times)
        rolb(reg(0), next(2));                                  // ROLB R0
        swab(reg(0), next(2));                                  // SWAB R0
        bic(imm(static_cast<u16>(0xFE00 << (count + 8))), reg(0), next(4));  // BIC #mask,R0
    } else {
        clc(next(2));                                           // CLC
        ror(reg(0), next(2));                                   // ROR R0
        for (int k = -1; k > count; --k) asr(reg(0), next(2));  // ASR R0 (0-4 times)
        adc(reg(0), next(2));                                   // ADC R0
    }
}                                                               // RTS PC at pc

// ---------------------------------------------------------------------------------------------
// Hints and the hint pause

constexpr u16 NEXT_RANDOM = 0x9152;
constexpr u16 COUNTDOWN = 0x7E28;           // page B6
constexpr u16 PLAY_STRINGS = 0x5AC8;
constexpr u16 MESSAGE_STRINGS = 0x5CD2;
constexpr u16 ITEM_TEXT_OFFSETS = 0x7C80;   // page B6: by equipment item
constexpr u16 CASH_LEVELS = 0xFE70;         // fixed program: signed thresholds
constexpr u16 CASH_LEVEL_INDEX = 0xFE7C;    // by turns_played
constexpr u16 HINT_FIRST_PARK = 0x7818;
constexpr u16 HINT_NO_TICKETS = 0x7822;
constexpr u16 HINT_BUY = 0x7830;
constexpr u16 HINT_OTHER = 0x7858;
constexpr u16 HINT_TICKETS = 0x7890;
constexpr u16 HINT_SCRIPTS[5] = {0x7860, 0x7872, 0x7886, 0x786A, 0x787C};
constexpr u16 HINTS_SHOWN = ram::medal_levels + 17;     // byte 0x0272
constexpr u16 BUTTON_LATCH = ram::selftest_state;       // byte 0x0FE6

// B6:7C84: the hint pause: asked for with -180, run for 180 calls (the screens interrupt
// set), shortened by 40 for each new press once 120 or fewer are left; at its end the text is
// drawn, the gameplay set is back, and the paused frames are added to the two time stamps.
void step_pause() {
    mov(at(ram::pause_counter), reg(0), 0x7C88);                // 7C84 MOV @#pause_counter,R0
    if (beq(0x7CF4, 0x7C8A)) return;                            // 7C88 BEQ 7CF4
    if (!bpl(0x7C9E, 0x7C8C)) {                                 // 7C8A BPL 7C9E
        neg(reg(0), 0x7C8E);                                    // 7C8C NEG R0
        mov(reg(0), at(ram::pause_counter), 0x7C92);            // 7C8E MOV R0,@#pause_counter
        jsr(0x7C96, INSTALL_INTERRUPTS_B);                      // 7C92 JSR PC,@#820C
        copy_w(ram::frame_count, ram::pause_frame, 0x7C9C);     // 7C96 MOV @#frame_count,@#0200
        return;                                                 // 7C9C RTS PC
    }
    dec(at(ram::pause_counter), 0x7CA2);                        // 7C9E DEC @#pause_counter
    cmp(at(ram::pause_counter), imm(120), 0x7CA8);              // 7CA2 CMP @#pause_counter,#170
    if (bgt(0x7CF4, 0x7CAA)) return;                            // 7CA8 BGT 7CF4
    tstb(at(BUTTON_LATCH), 0x7CAE);                             // 7CAA TSTB @#0FE6
    if (!bne(0x7CC2, 0x7CB0)) {                                 // 7CAE BNE 7CC2
        tstb(at(ram::input_bits), 0x7CB4);                      // 7CB0 TSTB @#input_bits
        if (!bpl(0x7CC2, 0x7CB6)) {                             // 7CB4 BPL 7CC2
            sub(imm(40), at(ram::pause_counter), 0x7CBC);       // 7CB6 SUB #50,@#pause_counter
            if (!bge(0x7CC2, 0x7CBE))                           // 7CBC BGE 7CC2
                clr(at(ram::pause_counter), 0x7CC2);            // 7CBE CLR @#pause_counter
        }
    }
    tst(at(ram::pause_counter), 0x7CC6);                        // 7CC2 TST @#pause_counter
    if (!bne(0x7CE4, 0x7CC8)) {                                 // 7CC6 BNE 7CE4
        jsr(0x7CCC, FLUSH_TEXT_LIST);                           // 7CC8 JSR PC,@#A8FE
        jsr(0x7CD0, INSTALL_INTERRUPTS_A);                      // 7CCC JSR PC,@#81AA
        mov(at(ram::frame_count), reg(0), 0x7CD4);              // 7CD0 MOV @#frame_count,R0
        sub(at(ram::pause_frame), reg(0), 0x7CD8);              // 7CD4 SUB @#0200,R0
        add(reg(0), at(ram::saved_frame), 0x7CDC);              // 7CD8 ADD R0,@#saved_frame
        add(reg(0), at(TAKEOFF_FRAME), 0x7CE0);                 // 7CDC ADD R0,@#0FAC
        clr(at(ram::pause_counter), 0x7CE4);                    // 7CE0 CLR @#pause_counter
    }
    clrb(at(BUTTON_LATCH), 0x7CE8);                             // 7CE4 CLRB @#0FE6
    tstb(at(ram::input_bits), 0x7CEC);                          // 7CE8 TSTB @#input_bits
    if (!bpl(0x7CF4, 0x7CEE))                                   // 7CEC BPL 7CF4
        set_b(BUTTON_LATCH, 1, 0x7CF4);                         // 7CEE MOVB #1,@#0FE6
}                                                               // 7CF4 RTS PC

// Queues the hint script in R2 with count 200 and the flag given (12 or 10 bytes).
void queue_hint(u16 pc, bool flag) {
    mov(reg(2), pre(SP), static_cast<u16>(pc + 2));                      // MOV R2,-(SP)
    mov(imm(200), pre(SP), static_cast<u16>(pc + 6));                    // MOV #310,-(SP)
    const u16 at_call = static_cast<u16>(pc + (flag ? 10 : 8));
    if (flag)
        mov(imm(1), pre(SP), at_call);                                    // MOV #1,-(SP)
    else
        clr(pre(SP), at_call);                                            // CLR -(SP)
    jsr(static_cast<u16>(at_call + 4), QUEUE_MESSAGE);                   // JSR PC,@#A974
    add(imm(6), reg(SP), static_cast<u16>(at_call + 8));                 // ADD #6,SP
}

// CMP R1,#k; BNE +; MOV #script k,R2 (10 bytes).
void pick_hint(u16 pc, int k) {
    cmp(reg(1), imm(u16(k)), static_cast<u16>(pc + 4));                  // CMP R1,#k
    if (!bne(static_cast<u16>(pc + 10), static_cast<u16>(pc + 6)))       // BNE +
        mov(imm(HINT_SCRIPTS[k - 1]), reg(2), static_cast<u16>(pc + 10)); // MOV #script,R2
}

// B6:7CF6: a due hint once hint_timer has run out, when the message system is free: the
// numbered hint, or a general one from the player's situation; the pause asked for.
void show_hint(const Args&) {
    SteppedFrame frame(3, 0x7CFA);                              // 7CF6 JSR R1,@#F144
    bool go = true;
    tstb(at(ram::park_state), 0x7CFE);                          // 7CFA TSTB @#park_state
    if (!beq(0x7D08, 0x7D00)) {                                 // 7CFE BEQ 7D08
        cmpb(at(ram::hint_due), imm(4), 0x7D06);                // 7D00 CMPB @#hint_due,#4
        go = !bne(0x7E02, 0x7D08);                              // 7D06 BNE 7E02
    }
    if (go) {
        set_w(ram::text_table, MESSAGE_STRINGS, 0x7D0E);        // 7D08 MOV #56322,@#text_table
        bool due = false;
        tst(at(ram::hint_timer), 0x7D12);                       // 7D0E TST @#hint_timer
        if (!beq(0x7DFC, 0x7D14)) {                             // 7D12 BEQ 7DFC
            dec(at(ram::hint_timer), 0x7D18);                   // 7D14 DEC @#hint_timer
            due = !bne(0x7DFC, 0x7D1A);                         // 7D18 BNE 7DFC
        }
        if (due) {
            bool busy = false;
            cmpb(at(ram::text_list_last), imm(0xFF), 0x7D20);   // 7D1A CMPB @#0336,#377
            if (!beq(0x7D2C, 0x7D22)) {                         // 7D20 BEQ 7D2C
                mov(at(ram::text_list), reg(0), 0x7D26);        // 7D22 MOV @#0348,R0
                bit(imm(1), ind(0), 0x7D2A);                    // 7D26 BIT #1,(R0)
                busy = beq(0x7D38, 0x7D2C);                     // 7D2A BEQ 7D38
            }
            if (!busy) {
                movb(at(ram::queued_count), reg(0), 0x7D30);    // 7D2C MOVB @#0358,R0
                asl(reg(0), 0x7D32);                            // 7D30 ASL R0
                tst(idx(0, ram::queued_script), 0x7D36);        // 7D32 TST 0362(R0)
                busy = !beq(0x7D3E, 0x7D38);                    // 7D36 BEQ 7D3E
            }
            if (busy) {
                clrb(at(ram::hint_due), 0x7D3C);                // 7D38 CLRB @#hint_due
                br(0x7DFC);                                     // 7D3C BR 7DFC
            } else {
                set_w(ram::pause_counter, 0xFF4C, 0x7D44);      // 7D3E MOV #-264,@#pause_counter
                movb(at(ram::hint_due), reg(1), 0x7D48);        // 7D44 MOVB @#hint_due,R1
                if (!beq(0x7D9A, 0x7D4A)) {                     // 7D48 BEQ 7D9A
                    cmp(reg(1), imm(5), 0x7D4E);                // 7D4A CMP R1,#5
                    if (!bhi(0x7DFC, 0x7D50)) {                 // 7D4E BHI 7DFC
                        mov(imm(HINT_SCRIPTS[0]), reg(2), 0x7D54);  // 7D50 MOV #7860,R2
                        pick_hint(0x7D54, 2);                   // 7D54 CMP R1,#2 ...
                        pick_hint(0x7D5E, 3);                   // 7D5E CMP R1,#3 ...
                        pick_hint(0x7D68, 4);                   // 7D68 CMP R1,#4 ...
                        pick_hint(0x7D72, 5);                   // 7D72 CMP R1,#5 ...
                        queue_hint(0x7D7C, true);               // 7D7C queue R2, flag 1
                        bisb(idx(1, BIT_MASK_TABLE - 1), at(HINTS_SHOWN), 0x7D94);  // 7D8E BISB FC73(R1),@#0272
                        clrb(at(ram::hint_due), 0x7D98);        // 7D94 CLRB @#hint_due
                        br(0x7DFC);                             // 7D98 BR 7DFC
                    }
                } else {
                    mov(imm(HINT_FIRST_PARK), reg(2), 0x7D9E);  // 7D9A MOV #7818,R2
                    tstb(at(ram::turns_played), 0x7DA2);        // 7D9E TSTB @#turns_played
                    if (!beq(0x7DEC, 0x7DA4)) {                 // 7DA2 BEQ 7DEC
                        mov(imm(HINT_NO_TICKETS), reg(2), 0x7DA8);  // 7DA4 MOV #7822,R2
                        tstb(at(ram::park_tickets), 0x7DAC);    // 7DA8 TSTB @#park_tickets
                        if (!beq(0x7DEC, 0x7DAE)) {             // 7DAC BEQ 7DEC
                            jsr(0x7DB2, NEXT_RANDOM);           // 7DAE JSR PC,@#9152
                            mov(reg(0), reg(3), 0x7DB4);        // 7DB2 MOV R0,R3      r
                            mov(imm(HINT_OTHER), reg(2), 0x7DB8);  // 7DB4 MOV #7858,R2
                            movb(at(ram::turns_played), reg(1), 0x7DBC);  // 7DB8 MOVB @#turns_played,R1
                            clr(reg(0), 0x7DBE);                // 7DBC CLR R0
                            bisb(idx(1, CASH_LEVEL_INDEX), reg(0), 0x7DC2);  // 7DBE BISB FE7C(R1),R0
                            movb(idx(0, CASH_LEVELS), reg(1), 0x7DC6);  // 7DC2 MOVB FE70(R0),R1
                            cmp(at(ram::player_cash), reg(1), 0x7DCA);  // 7DC6 CMP @#player_cash,R1
                            if (!ble(0x7DEC, 0x7DCC)) {         // 7DCA BLE 7DEC
                                mov(imm(4), reg(1), 0x7DD0);    // 7DCC MOV #4,R1
                                do {
                                    inc(reg(3), 0x7DD2);        // 7DD0 INC R3
                                    mov(reg(3), reg(0), 0x7DD4);  // 7DD2 MOV R3,R0
                                    bic(imm(0xFFFC), reg(0), 0x7DD8);  // 7DD4 BIC #177774,R0   k
                                    tstb(idx(0, ram::equipment), 0x7DDC);  // 7DD8 TSTB 025C(R0)
                                    if (!bne(0x7DEA, 0x7DDE)) {  // 7DDC BNE 7DEA
                                        clr(reg(2), 0x7DE0);    // 7DDE CLR R2
                                        bisb(idx(0, ITEM_TEXT_OFFSETS), reg(2), 0x7DE4);  // 7DE0 BISB 7C80(R0),R2
                                        add(imm(HINT_BUY), reg(2), 0x7DE8);  // 7DE4 ADD #7830,R2
                                        br(0x7DEC);             // 7DE8 BR 7DEC
                                        break;
                                    }
                                } while (sob(1, 0x7DD0, 0x7DEC));  // 7DEA SOB R1,7DD0
                            }
                        }
                    }
                    queue_hint(0x7DEC, false);                  // 7DEC queue R2, flag 0
                }
            }
        }
        set_w(ram::text_table, PLAY_STRINGS, 0x7E02);           // 7DFC MOV #55310,@#text_table
    }
    frame.leave();                                              // 7E02 RTS PC
}

// countdown(n) (B6:7E28): MOV #n,-(SP) or CLR -(SP); JSR; TST (SP)+ (10 or 8 bytes).
void count_hint(u16 pc, u16 n) {
    const u16 at_call = static_cast<u16>(pc + (n ? 4 : 2));
    if (n)
        mov(imm(n), pre(SP), at_call);                                    // MOV #n,-(SP)
    else
        clr(pre(SP), at_call);                                            // CLR -(SP)
    jsr(static_cast<u16>(at_call + 4), COUNTDOWN);                       // JSR PC,@#7E28
    drop(static_cast<u16>(at_call + 4));                                 // TST (SP)+
}

// B6:7E54: stack argument a, the kind of touch-down: the numbered hints' counters whose
// conditions hold count down.
void hint_countdowns() {
    movb(at(ram::not_playing), reg(1), 0x7E58);                 // 7E54 MOVB @#not_playing,R1
    bisb(at(ram::game_state), reg(1), 0x7E5C);                  // 7E58 BISB @#game_state,R1
    bisb(at(ram::hint_due), reg(1), 0x7E60);                    // 7E5C BISB @#hint_due,R1
    if (bne(0x7F14, 0x7E62)) return;                            // 7E60 BNE 7F14
    movb(at(HINTS_SHOWN), reg(1), 0x7E66);                      // 7E62 MOVB @#0272,R1
    mov(idx(SP, 2), reg(0), 0x7E6A);                            // 7E66 MOV 2(SP),R0    a
    if (!bne(0x7ECC, 0x7E6C)) {                                 // 7E6A BNE 7ECC
        tstb(at(ram::level), 0x7E70);                           // 7E6C TSTB @#level
        if (bne(0x7F14, 0x7E72)) return;                        // 7E70 BNE 7F14
        bool first = false;
        tst(at(ram::hazard_frames), 0x7E76);                    // 7E72 TST @#0FB2
        if (!ble(0x7E98, 0x7E78)) {                             // 7E76 BLE 7E98
            cmpb(at(ram::tile_events), imm(18), 0x7E7E);        // 7E78 CMPB @#tile_events,#22
            if (!beq(0x7E98, 0x7E80)) {                         // 7E7E BEQ 7E98
                cmpb(at(ram::tile_events), imm(11), 0x7E86);    // 7E80 CMPB @#tile_events,#13
                if (!beq(0x7E98, 0x7E88)) {                     // 7E86 BEQ 7E98
                    bitb(imm(1), reg(1), 0x7E8C);               // 7E88 BITB #1,R1
                    first = !bne(0x7E98, 0x7E8E);               // 7E8C BNE 7E98
                }
            }
        }
        if (first) {
            count_hint(0x7E8E, 0);                              // 7E8E countdown(0)
            return;                                             // 7E96 RTS PC
        }
        bitb(imm(2), reg(1), 0x7E9C);                           // 7E98 BITB #2,R1
        if (bne(0x7F14, 0x7E9E)) return;                        // 7E9C BNE 7F14
        tstb(at(ram::equipment + 3), 0x7EA2);                   // 7E9E TSTB @#025F
        if (bne(0x7F14, 0x7EA4)) return;                        // 7EA2 BNE 7F14
        mov(at(ram::frame_count), reg(0), 0x7EA8);              // 7EA4 MOV @#frame_count,R0
        sub(at(TAKEOFF_FRAME), reg(0), 0x7EAC);                 // 7EA8 SUB @#0FAC,R0
        cmp(reg(0), imm(30), 0x7EB0);                           // 7EAC CMP R0,#36
        if (bge(0x7F14, 0x7EB2)) return;                        // 7EB0 BGE 7F14
        mov(at(ram::frame_count), reg(0), 0x7EB6);              // 7EB2 MOV @#frame_count,R0
        sub(at(TAKEOFF_FRAME), reg(0), 0x7EBA);                 // 7EB6 SUB @#0FAC,R0
        cmp(reg(0), imm(10), 0x7EBE);                           // 7EBA CMP R0,#12
        if (ble(0x7F14, 0x7EC0)) return;                        // 7EBE BLE 7F14
        count_hint(0x7EC0, 1);                                  // 7EC0 countdown(1)
        return;                                                 // 7ECA RTS PC
    }
    dec(reg(0), 0x7ECE);                                        // 7ECC DEC R0
    if (!bne(0x7EFA, 0x7ED0)) {                                 // 7ECE BNE 7EFA
        count_hint(0x7ED0, 3);                                  // 7ED0 countdown(3)
        tstb(at(ram::equipment + 1), 0x7EDE);                   // 7EDA TSTB @#025D
        if (!bne(0x7EFA, 0x7EE0)) {                             // 7EDE BNE 7EFA
            bitb(imm(4), reg(1), 0x7EE4);                       // 7EE0 BITB #4,R1
            if (!bne(0x7EFA, 0x7EE6)) {                         // 7EE4 BNE 7EFA
                movb(at(ram::level), reg(0), 0x7EEA);           // 7EE6 MOVB @#level,R0
                bisb(at(ram::hint_due), reg(0), 0x7EEE);        // 7EEA BISB @#hint_due,R0
                if (!bne(0x7EFA, 0x7EF0)) {                     // 7EEE BNE 7EFA
                    count_hint(0x7EF0, 2);                      // 7EF0 countdown(2)
                }
            }
        }
    }
    bitb(imm(0x10), reg(1), 0x7EFE);                            // 7EFA BITB #20,R1
    if (bne(0x7F14, 0x7F00)) return;                            // 7EFE BNE 7F14
    movb(at(ram::level), reg(0), 0x7F04);                       // 7F00 MOVB @#level,R0
    bisb(at(ram::hint_due), reg(0), 0x7F08);                    // 7F04 BISB @#hint_due,R0
    if (bne(0x7F14, 0x7F0A)) return;                            // 7F08 BNE 7F14
    count_hint(0x7F0A, 4);                                      // 7F0A countdown(4)
}                                                               // 7F14 RTS PC

// B6:7F16: while game_state is 1, each ticket hint once: no tickets, or tickets held.
void show_ticket_hint() {
    cmpb(at(ram::game_state), imm(1), 0x7F1C);                  // 7F16 CMPB @#game_state,#1
    if (bne(0x7F86, 0x7F1E)) return;                            // 7F1C BNE 7F86
    set_w(ram::text_table, MESSAGE_STRINGS, 0x7F24);            // 7F1E MOV #56322,@#text_table
    tstb(at(ram::park_tickets), 0x7F28);                        // 7F24 TSTB @#park_tickets
    if (!bne(0x7F56, 0x7F2A)) {                                 // 7F28 BNE 7F56
        bitb(imm(1), at(ram::ticket_state_279), 0x7F30);        // 7F2A BITB #1,@#ticket_state_279
        if (!bne(0x7F80, 0x7F32)) {                             // 7F30 BNE 7F80
            mov(imm(HINT_NO_TICKETS), reg(2), 0x7F36);          // 7F32 MOV #7822,R2
            queue_hint(0x7F36, true);                           // 7F36 queue R2, flag 1
            set_w(ram::pause_counter, 0xFF4C, 0x7F4E);          // 7F48 MOV #-264,@#pause_counter
            bisb(imm(1), at(ram::ticket_state_279), 0x7F54);    // 7F4E BISB #1,@#ticket_state_279
            br(0x7F80);                                         // 7F54 BR 7F80
        }
    } else {
        bitb(imm(2), at(ram::ticket_state_279), 0x7F5C);        // 7F56 BITB #2,@#ticket_state_279
        if (!bne(0x7F80, 0x7F5E)) {                             // 7F5C BNE 7F80
            mov(imm(HINT_TICKETS), reg(2), 0x7F62);             // 7F5E MOV #7890,R2
            queue_hint(0x7F62, true);                           // 7F62 queue R2, flag 1
            set_w(ram::pause_counter, 0xFF4C, 0x7F7A);          // 7F74 MOV #-264,@#pause_counter
            bisb(imm(2), at(ram::ticket_state_279), 0x7F80);    // 7F7A BISB #2,@#ticket_state_279
        }
    }
    set_w(ram::text_table, PLAY_STRINGS, 0x7F86);               // 7F80 MOV #55310,@#text_table
}                                                               // 7F86 RTS PC

// ---------------------------------------------------------------------------------------------
// Palette animation

constexpr u16 SHOES_A = 0x7A4C;             // page B1 colour tables
constexpr u16 SHOES_B = 0x7A58;
constexpr u16 BOARD_COLOURS = 0x7A64;
constexpr u16 PADS_COLOURS = 0x7A70;
constexpr u16 WARNING_BLINK = 0x7A80;
constexpr u16 WARNING_STEPS = 0x7A84;
constexpr u16 WATER_COLOURS = 0x7A8C;
constexpr u16 LEVEL7_A = 0x7A96;
constexpr u16 LEVEL7_B = 0x7A9A;
constexpr u16 STATUS_REST = 0x5EC6;         // bank 0x2000: by 8 x player
constexpr u16 FLASH_REST = 0x5EEA;
constexpr u16 PEN_WATER_4[5] = {0x1108, 0x1128, 0x1148, 0x1168, 0x1188};
constexpr u16 PEN_WATER_6[5] = {0x110C, 0x112C, 0x114C, 0x116C, 0x118C};
constexpr u16 PALETTE_JOBS[6] = {0x7BE2, 0x7C0E, 0x7C36, 0x7C58, 0x7CA0, 0x7D0A};  // jobs 0-5

// The blink bit (frame_count >> 3) & 1 into R2 (14 bytes).
void blink_bit(u16 pc) {
    mov(at(ram::frame_count), reg(2), static_cast<u16>(pc + 4));   // MOV @#frame_count,R2
    asr(reg(2), static_cast<u16>(pc + 6));                          // ASR R2
    asr(reg(2), static_cast<u16>(pc + 8));                          // ASR R2
    asr(reg(2), static_cast<u16>(pc + 10));                         // ASR R2
    bic(imm(0xFFFE), reg(2), static_cast<u16>(pc + 14));            // BIC #177776,R2
}

void palette_board() {
    bit(imm(15), at(ram::frame_count), 0x7BE8);                 // 7BE2 BIT #17,@#frame_count
    if (bne(0x7C0C, 0x7BEA)) return;                            // 7BE8 BNE 7C0C
    movb(at(ram::equipment), reg(0), 0x7BEE);                   // 7BEA MOVB @#equipment,R0
    if (beq(0x7C0C, 0x7BF0)) return;                            // 7BEE BEQ 7C0C
    asl(reg(0), 0x7BF2);                                        // 7BF0 ASL R0
    mov(at(ram::frame_count), reg(2), 0x7BF6);                  // 7BF2 MOV @#frame_count,R2
    asr(reg(2), 0x7BF8);                                        // 7BF6 ASR R2
    asr(reg(2), 0x7BFA);                                        // 7BF8 ASR R2
    asr(reg(2), 0x7BFC);                                        // 7BFA ASR R2
    asr(reg(2), 0x7BFE);                                        // 7BFC ASR R2
    bic(imm(0xFFFE), reg(2), 0x7C02);                           // 7BFE BIC #177776,R2
    add(reg(2), reg(0), 0x7C04);                                // 7C02 ADD R2,R0
    asl(reg(0), 0x7C06);                                        // 7C04 ASL R0
    mov(idx(0, BOARD_COLOURS), at(0x1038), 0x7C0C);             // 7C06 MOV 7A64(R0),@#1038
}                                                               // 7C0C RTS PC

void palette_shoes() {
    movb(at(ram::equipment + 3), reg(0), 0x7C12);               // 7C0E MOVB @#025F,R0
    if (beq(0x7C34, 0x7C14)) return;                            // 7C12 BEQ 7C34
    asl(reg(0), 0x7C16);                                        // 7C14 ASL R0
    blink_bit(0x7C16);                                          // 7C16 blink bit into R2
    add(reg(2), reg(0), 0x7C26);                                // 7C24 ADD R2,R0
    asl(reg(0), 0x7C28);                                        // 7C26 ASL R0
    mov(idx(0, SHOES_A), at(0x1016), 0x7C2E);                   // 7C28 MOV 7A4C(R0),@#1016
    mov(idx(0, SHOES_B), at(0x101C), 0x7C34);                   // 7C2E MOV 7A58(R0),@#101C
}                                                               // 7C34 RTS PC

void palette_pads() {
    movb(at(ram::equipment + 2), reg(0), 0x7C3A);               // 7C36 MOVB @#025E,R0
    if (beq(0x7C56, 0x7C3C)) return;                            // 7C3A BEQ 7C56
    asl(reg(0), 0x7C3E);                                        // 7C3C ASL R0
    blink_bit(0x7C3E);                                          // 7C3E blink bit into R2
    add(reg(2), reg(0), 0x7C4E);                                // 7C4C ADD R2,R0
    asl(reg(0), 0x7C50);                                        // 7C4E ASL R0
    mov(idx(0, PADS_COLOURS), at(0x1004), 0x7C56);              // 7C50 MOV 7A70(R0),@#1004
}                                                               // 7C56 RTS PC

void palette_warning() {
    tstb(at(ram::level), 0x7C5C);                               // 7C58 TSTB @#level
    if (bne(0x7C9E, 0x7C5E)) return;                            // 7C5C BNE 7C9E
    cmp(at(ram::player_timer), imm(8), 0x7C64);                 // 7C5E CMP @#player_timer,#10
    if (!blt(0x7C6C, 0x7C66)) {                                 // 7C64 BLT 7C6C
        clr(at(0x1094), 0x7C6A);                                // 7C66 CLR @#1094
        return;                                                 // 7C6A RTS PC
    }
    cmpb(at(ram::game_state), imm(1), 0x7C72);                  // 7C6C CMPB @#game_state,#1
    if (!bne(0x7C88, 0x7C74)) {                                 // 7C72 BNE 7C88
        mov(at(ram::frame_count), reg(0), 0x7C78);              // 7C74 MOV @#frame_count,R0
        asr(reg(0), 0x7C7A);                                    // 7C78 ASR R0
        asr(reg(0), 0x7C7C);                                    // 7C7A ASR R0
        bic(imm(0xFFF9), reg(0), 0x7C80);                       // 7C7C BIC #177771,R0  2 x (F & 3)
        mov(idx(0, WARNING_STEPS), at(0x109C), 0x7C86);         // 7C80 MOV 7A84(R0),@#109C
        return;                                                 // 7C86 RTS PC
    }
    blink_bit(0x7C88);                                          // 7C88 blink bit into R2
    asl(reg(2), 0x7C98);                                        // 7C96 ASL R2
    mov(idx(2, WARNING_BLINK), at(0x1094), 0x7C9E);             // 7C98 MOV 7A80(R2),@#1094
}                                                               // 7C9E RTS PC

void palette_water() {
    tstb(at(ram::level), 0x7CA4);                               // 7CA0 TSTB @#level
    if (!bne(0x7CE4, 0x7CA6)) {                                 // 7CA4 BNE 7CE4
        mov(at(ram::frame_count), reg(0), 0x7CAA);              // 7CA6 MOV @#frame_count,R0
        asr(reg(0), 0x7CAC);                                    // 7CAA ASR R0
        asr(reg(0), 0x7CAE);                                    // 7CAC ASR R0
        bic(imm(0xFFF9), reg(0), 0x7CB2);                       // 7CAE BIC #177771,R0  2p
        mov(idx(0, WATER_COLOURS), reg(1), 0x7CB6);             // 7CB2 MOV 7A8C(R0),R1
        mov(idx(0, WATER_COLOURS + 2), reg(2), 0x7CBA);         // 7CB6 MOV 7A8E(R0),R2
        mov(reg(1), at(PEN_WATER_4[0]), 0x7CBE);                // 7CBA MOV R1,@#1108
        mov(reg(1), at(PEN_WATER_4[1]), 0x7CC2);                // 7CBE MOV R1,@#1128
        mov(reg(1), at(PEN_WATER_4[2]), 0x7CC6);                // 7CC2 MOV R1,@#1148
        mov(reg(1), at(PEN_WATER_4[3]), 0x7CCA);                // 7CC6 MOV R1,@#1168
        mov(reg(1), at(PEN_WATER_4[4]), 0x7CCE);                // 7CCA MOV R1,@#1188
        mov(reg(2), at(PEN_WATER_6[0]), 0x7CD2);                // 7CCE MOV R2,@#110C
        mov(reg(2), at(PEN_WATER_6[1]), 0x7CD6);                // 7CD2 MOV R2,@#112C
        mov(reg(2), at(PEN_WATER_6[2]), 0x7CDA);                // 7CD6 MOV R2,@#114C
        mov(reg(2), at(PEN_WATER_6[3]), 0x7CDE);                // 7CDA MOV R2,@#116C
        mov(reg(2), at(PEN_WATER_6[4]), 0x7CE2);                // 7CDE MOV R2,@#118C
        return;                                                 // 7CE2 RTS PC
    }
    cmpb(at(ram::level), imm(7), 0x7CEA);                       // 7CE4 CMPB @#level,#7
    if (bne(0x7D08, 0x7CEC)) return;                            // 7CEA BNE 7D08
    blink_bit(0x7CEC);                                          // 7CEC blink bit into R2
    asl(reg(2), 0x7CFC);                                        // 7CFA ASL R2
    mov(idx(2, LEVEL7_A), at(0x1148), 0x7D02);                  // 7CFC MOV 7A96(R2),@#1148
    mov(idx(2, LEVEL7_B), at(0x114C), 0x7D08);                  // 7D02 MOV 7A9A(R2),@#114C
}                                                               // 7D08 RTS PC

void palette_flash() {
    push_w(ram::bank_a_copy, 0x7D0E);                           // 7D0A MOV @#bank_a_copy,-(SP)
    push_w(ram::bank_b_copy, 0x7D12);                           // 7D0E MOV @#bank_b_copy,-(SP)
    select_bank_a(0x7D12, BANK_A_DATA);                         // 7D12 window A: 0x2000
    tstb(at(ram::status_flags), 0x7D22);                        // 7D1E TSTB @#status_flags
    if (!beq(0x7D82, 0x7D24)) {                                 // 7D22 BEQ 7D82
        movb(at(ram::current_player), reg(1), 0x7D28);          // 7D24 MOVB @#current_player,R1
        asl(reg(1), 0x7D2A);                                    // 7D28 ASL R1
        asl(reg(1), 0x7D2C);                                    // 7D2A ASL R1
        asl(reg(1), 0x7D2E);                                    // 7D2C ASL R1       8 x player
        sub(imm(8), at(ram::status_word), 0x7D34);              // 7D2E SUB #10,@#status_word
        bool rest = beq(0x7D38, 0x7D36);                        // 7D34 BEQ 7D38
        if (!rest) rest = !bpl(0x7D4A, 0x7D38);                 // 7D36 BPL 7D4A
        if (rest) {
            clrb(at(ram::status_flags), 0x7D3C);                // 7D38 CLRB @#status_flags
            mov(idx(1, STATUS_REST), idx(1, 0x1086), 0x7D42);   // 7D3C MOV 5EC6(R1),1086(R1)
            copy_w(FLASH_REST, 0x10AA, 0x7D48);                 // 7D42 MOV @#5EEA,@#10AA
            br(0x7D82);                                         // 7D48 BR 7D82
        } else {
            blink_bit(0x7D4A);                                  // 7D4A blink bit into R2
            bitb(imm(1), at(ram::status_flags), 0x7D5E);        // 7D58 BITB #1,@#status_flags
            if (!beq(0x7D6A, 0x7D60)) {                         // 7D5E BEQ 7D6A
                mov(reg(2), reg(0), 0x7D62);                    // 7D60 MOV R2,R0
                asl(reg(0), 0x7D64);                            // 7D62 ASL R0
                mov(idx(0, LEVEL7_B), at(0x10AA), 0x7D6A);      // 7D64 MOV 7A9A(R0),@#10AA
            }
            bitb(imm(2), at(ram::status_flags), 0x7D70);        // 7D6A BITB #2,@#status_flags
            if (!beq(0x7D82, 0x7D72)) {                         // 7D70 BEQ 7D82
                mov(idx(1, STATUS_REST), reg(0), 0x7D76);       // 7D72 MOV 5EC6(R1),R0
                tst(reg(2), 0x7D78);                            // 7D76 TST R2
                if (!beq(0x7D7E, 0x7D7A))                       // 7D78 BEQ 7D7E
                    mov(imm(0xFF0F), reg(0), 0x7D7E);           // 7D7A MOV #177417,R0
                mov(reg(0), idx(1, 0x1086), 0x7D82);            // 7D7E MOV R0,1086(R1)
            }
        }
    }
    mov(post(SP), at(ram::bank_b_copy), 0x7D86);                // 7D82 MOV (SP)+,@#bank_b_copy
    mov(post(SP), at(ram::bank_a_copy), 0x7D8A);                // 7D86 MOV (SP)+,@#bank_a_copy
    copy_w(ram::bank_a_copy, io::BANK_A, 0x7D90);               // 7D8A MOV @#bank_a_copy,@#1400
    copy_w(ram::bank_b_copy, io::BANK_B, 0x7D96);               // 7D90 MOV @#bank_b_copy,@#1402
}                                                               // 7D96 RTS PC

// B1:7BBC: one palette job a frame by frame_count & 7: board, shoes, pads, the time warning,
// the water (or level 7's colours), the status flash; none on 6 and 7.
void animate_palette() {
    mov(at(ram::frame_count), reg(1), 0x7BC0);                  // 7BBC MOV @#frame_count,R1
    bic(imm(0xFFF8), reg(1), 0x7BC4);                           // 7BC0 BIC #177770,R1
    cmp(reg(1), imm(6), 0x7BC8);                                // 7BC4 CMP R1,#6
    if (bcc(0x7BD0, 0x7BCA)) {                                  // 7BC8 BHIS 7BD0
        br(0x7BD2);                                             // 7BD0 BR 7BD2
        br(0x7BD4);                                             // 7BD2 BR 7BD4
        return;                                                 // 7BD4 RTS PC
    }
    asl(reg(1), 0x7BCC);                                        // 7BCA ASL R1
    switch (jmp_entry(PALETTE_JOBS, T.r[1] >> 1, 0x7BD0)) {     // 7BCC JMP @table(R1)
    case 0x7BE2: palette_board(); break;
    case 0x7C0E: palette_shoes(); break;
    case 0x7C36: palette_pads(); break;
    case 0x7C58: palette_warning(); break;
    case 0x7CA0: palette_water(); break;
    case 0x7D0A: palette_flash(); break;
    }
}

}  // namespace

// Registration table of this file's routines, in the order of the bank-B routine table.
const Routine* routines_bankb(int& count) {
    static const Routine table[] = {
        {"B1", 0x7854, "record_position_trail", nullptr, with_rts<record_position_trail>, REGISTER, 0},
        {"B1", 0x78E4, "start_trail_return", c_with_rts<start_trail_return>, nullptr, 0, 0},
        {"B1", 0x792A, "trail_return_step", nullptr, with_rts<trail_return_step>, REGISTER, 0},
        {"B1", 0x7AA2, "object4_step", nullptr, with_rts<object4_step>, REGISTER, 0},
        {"B1", 0x7B3E, "start_object4", nullptr, with_rts<start_object4_b1>, REGISTER, 0},
        {"B3", 0x79D4, "draw_countdown", nullptr, with_rts<draw_countdown>, REGISTER, 0},
        {"B3", 0x7A3A, "tick_countdown", nullptr, with_rts<tick_countdown>, REGISTER, 0},
        {"B3", 0x7DD6, "update_table_0fb4", c_with_rts<update_table_0fb4>, nullptr, 0, 0},
        {"B3", 0x7E44, "frame_delta_bonus", c_with_rts<frame_delta_bonus>, nullptr, 0, 0},
        {"B3", 0x7F52, "tick_game_timer", c_with_rts<tick_game_timer>, nullptr, 0, 0},
        {"B3", 0x739A, "draw_cash_meter", c_with_rts<draw_cash_meter>, nullptr, 0, 0},
        {"B3", 0x77B4, "update_status_display", nullptr, with_rts<update_status_display>, REGISTER, 0},
        {"B3", 0x78BE, "update_time_bar", nullptr, with_rts<update_time_bar>, REGISTER, 0},
        {"B6", 0x7B82, "track_scroll_blocks", nullptr, with_rts<track_scroll_blocks>, REGISTER, 0},
        {"B6", 0x7C84, "step_pause", nullptr, with_rts<step_pause>, REGISTER, 0},
        {"B6", 0x7CF6, "show_hint", c_with_rts<show_hint>, nullptr, 0, 0},
        {"B6", 0x7E54, "hint_countdowns", nullptr, with_rts<hint_countdowns>, REGISTER, 0},
        {"B6", 0x7F16, "show_ticket_hint", nullptr, with_rts<show_ticket_hint>, REGISTER, 0},
        {"B8", 0x7DB8, "shift_rounded", nullptr, with_rts<shift_rounded>, REGISTER, 0},
        {"B1", 0x7BBC, "animate_palette", nullptr, with_rts<animate_palette>, REGISTER, 0},
        {"B3", 0x7ADA, "score_landing", c_with_rts<score_landing>, nullptr, 0, 0},
        {"B3", 0x7446, "draw_status_line", c_with_rts<draw_status_line>, nullptr, 0, 0},
        {"B6", 0x7942, "follow_skater_scroll", nullptr, with_rts<follow_skater_scroll>, REGISTER, 0},
        {"B3", 0x65FE, "park_mode_step", nullptr, with_rts<park_mode_step>, REGISTER, 0},
        {"B3", 0x6A1C, "load_demo_park", c_with_rts<load_demo_park>, nullptr, 0, 0},
        {"B3", 0x7140, "choose_park_level", c_with_rts<choose_park_level>, nullptr, 0, 0},
        {"B3", 0x7E98, "score_landing_screen3", c_with_rts<score_landing_screen3>, nullptr, 0, 0},
        {"B3", 0x72CA, "add_tickets", c_with_rts<add_tickets>, nullptr, 0, 0},
        {"B3", 0x6D40, "next_turn", c_with_rts<next_turn>, nullptr, WAITS, 0},
        {"B3", 0x654C, "start_game_town", c_with_rts<start_game_town>, nullptr, WAITS, 0},
        {"B3", 0x71DA, "park_start_screen", c_with_rts<park_start_screen>, nullptr, WAITS, 0},
        {"B6", 0x74E4, "selftest_sprite_screen", nullptr, with_rts<selftest_sprite_screen>, REGISTER | WAITS, 0},
        {"B6", 0x7388, "selftest_colour_bars_screen", nullptr, with_rts<selftest_colour_bars_screen>, REGISTER | WAITS, 0},
        {"B6", 0x713E, "selftest_playfield_screen", nullptr, with_rts<selftest_playfield_screen>, REGISTER | WAITS, 0},
        {"B6", 0x6B7E, "selftest_controls_screen", nullptr, with_rts<selftest_controls_screen_b6>, REGISTER | WAITS, 0},
        {"B6", 0x6CFC, "selftest_switches_screen", nullptr, with_rts<selftest_switches_screen>, REGISTER | WAITS, 0},
        {"B6", 0x69B2, "selftest_statistics_screen", nullptr, with_rts<selftest_statistics_screen>, REGISTER | WAITS, 0},
        {"B3", 0x6E92, "end_of_park_screen", c_with_rts<end_of_park_screen>, nullptr, WAITS, 0},
        {"B3", 0x6A6E, "load_park", c_with_rts<load_park>, nullptr, WAITS, 0},
    };
    count = static_cast<int>(std::size(table));
    return table;
}

}  // namespace logic
