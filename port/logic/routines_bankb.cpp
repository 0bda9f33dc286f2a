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
constexpr u16 OP_COUNT_CASES = 0x6A28;           // B6: entries of count lines 3-5, after the JMP
constexpr u16 OP_CASE3 = 0x6A2E, OP_CASE4 = 0x6A36, OP_CASE5 = 0x6A3C;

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
            const u16 target = t11rt::rw(static_cast<u16>(OP_COUNT_CASES - 6 + T.r[0]));
            KYX_LAYOUT(0x6A28, 4);
            tick(target, 27);                                     // 6A24 JMP @6A22(R0)
            if (target == OP_CASE3) {
                mov(idx(SP, 8), idx(SP, 12), 0x6A34);             // 6A2E MOV 10(SP),14(SP)
                br(0x6A44);                                       // 6A34 BR 6A44
            } else if (target == OP_CASE4) {
                mov(idx(SP, 8), reg(2), 0x6A3A);                  // 6A36 MOV 10(SP),R2
                br(0x6A44);                                       // 6A3A BR 6A44
            } else if (target == OP_CASE5) {
                mov(idx(SP, 8), reg(0), 0x6A40);                  // 6A3C MOV 10(SP),R0
                asl(reg(0), 0x6A42);                              // 6A40 ASL R0
                add(reg(0), reg(2), 0x6A44);                      // 6A42 ADD R0,R2
            } else {
                leave_to(target);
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
                    mov(imm(3), idx(SP, 2), 0x6E90);              // 6E8A MOV #3,2(SP)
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

}  // namespace

// Registration table of this file's routines, in the order of the bank-B routine table.
const Routine* routines_bankb(int& count) {
    static const Routine table[] = {
        {"B3", 0x79D4, "draw_countdown", nullptr, with_rts<draw_countdown>, REGISTER, 0},
        {"B3", 0x7A3A, "tick_countdown", nullptr, with_rts<tick_countdown>, REGISTER, 0},
        {"B3", 0x7DD6, "update_table_0fb4", c_with_rts<update_table_0fb4>, nullptr, 0, 0},
        {"B3", 0x7E44, "frame_delta_bonus", c_with_rts<frame_delta_bonus>, nullptr, 0, 0},
        {"B3", 0x7F52, "tick_game_timer", c_with_rts<tick_game_timer>, nullptr, 0, 0},
        {"B3", 0x78BE, "update_time_bar", nullptr, with_rts<update_time_bar>, REGISTER, 0},
        {"B3", 0x7ADA, "score_landing", c_with_rts<score_landing>, nullptr, 0, 0},
        {"B3", 0x7E98, "score_landing_screen3", c_with_rts<score_landing_screen3>, nullptr, 0, 0},
        // Status line, park mode and park loading, camera, rescue trail, slot 4, hints, palette.
        {"B3", 0x739A, "draw_cash_meter", c_with_rts<draw_cash_meter>, nullptr, 0, 0},
        {"B3", 0x77B4, "update_status_display", nullptr, with_rts<update_status_display>, REGISTER, 0},
        {"B3", 0x7446, "draw_status_line", c_with_rts<draw_status_line>, nullptr, 0, 0},
        {"B3", 0x72CA, "add_tickets", c_with_rts<add_tickets>, nullptr, 0, 0},
        // Operator screens of page B6
        {"B6", 0x6B7E, "selftest_controls_screen", nullptr, with_rts<selftest_controls_screen_b6>, REGISTER | WAITS, 0},
        {"B6", 0x6CFC, "selftest_switches_screen", nullptr, with_rts<selftest_switches_screen>, REGISTER | WAITS, 0},
        {"B6", 0x69B2, "selftest_statistics_screen", nullptr, with_rts<selftest_statistics_screen>, REGISTER | WAITS, 0},
        // End of the operator screen rows
    };
    count = static_cast<int>(std::size(table));
    return table;
}

}  // namespace logic
