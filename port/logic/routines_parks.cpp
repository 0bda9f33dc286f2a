// Parks and progress: the landing-score table, the equipment bits, cash, the park counters and
// the medal of a park level.
#include "logic/steps.h"
#include "logic/slot_steps.h"

namespace logic {
namespace {

using namespace op;

constexpr u16 UPDATE_TICKET_BITS = 0x55DE;  // A7

// B3:7F80: clears the landing-score table 0x0FB4-0x0FD7, last byte first; R0 = 0.
u16 clear_0fb4(const Args&) {
    mov(imm(36), reg(0), 0x7F84);                                   // 7F80 MOV #44,R0
    do {
        clrb(idx(0, ram::stage_scores - 1), 0x7F88);                // 7F84 CLRB 7663(R0)
    } while (sob(0, 0x7F84, 0x7F8A));                               // 7F88 SOB R0,7F84
    rts();                                                          // 7F8A RTS PC
    return T.r[0];
}

// A7:5602: marks the equipment items owned (level above 0) in equipment_bits and clears the
// others' bits: update_ticket_bits with level 1, which writes each item's bits once, so an
// interrupt never sees an owned item's bit clear; R0 = 0.
u16 set_ticket_bits(const Args&) {
    mov(imm(1), pre(SP), 0x5606);                                   // 5602 MOV #1,-(SP)
    jsr(0x560A, UPDATE_TICKET_BITS);                                // 5606 JSR PC,@#55DE
    drop(0x560A);                                                   // 560A TST (SP)+
    rts();                                                          // 560C RTS PC
    return T.r[0];
}

// F:F002: cash + argument 0, then 0 when bit 15 of the sum is set and at most 9999; the status
// line redraws the cash and the shops may be offered again.
u16 add_cash(const Args&) {
    bisb(imm(0x08), at(ram::redraw_flags), 0xF008);                 // F002 BISB #10,@#redraw_flags
    add(idx(SP, 2), at(ram::player_cash), 0xF00E);                  // F008 ADD 2(SP),@#player_cash
    if (!bpl(0xF014, 0xF010))                                       // F00E BPL F014
        clr(at(ram::player_cash), 0xF014);                          // F010 CLR @#player_cash
    cmp(at(ram::player_cash), imm(9999), 0xF01A);                   // F014 CMP @#player_cash,#23417
    if (!ble(0xF022, 0xF01C))                                       // F01A BLE F022
        set_w(ram::player_cash, 9999, 0xF022);                      // F01C MOV #23417,@#player_cash
    clrb(at(ram::cash_state), 0xF026);                              // F022 CLRB @#cash_state
    rts();                                                          // F026 RTS PC
    return T.r[0];
}

// B3:65D6: adds argument 0 to the park counter of the park being played: four times it to
// 0x0F20 for parks 0 and 1, once to 0x0F1C for the others. R0 = the new value.
u16 add_park_counter(const Args&) {
    cmpb(at(ram::park_number), imm(2), 0x65DC);                     // 65D6 CMPB @#park_number,#2
    if (!bcc(0x65F0, 0x65DE)) {                                     // 65DC BHIS 65F0
        mov(idx(SP, 2), reg(0), 0x65E2);                            // 65DE MOV 2(SP),R0
        asl(reg(0), 0x65E4);                                        // 65E2 ASL R0
        asl(reg(0), 0x65E6);                                        // 65E4 ASL R0
        add(at(ram::park_counters.at(2)), reg(0), 0x65EA);          // 65E6 ADD @#0F20,R0
        mov(reg(0), at(ram::park_counters.at(2)), 0x65EE);          // 65EA MOV R0,@#0F20
        rts();                                                      // 65EE RTS PC
        return T.r[0];
    }
    mov(at(ram::park_counters), reg(0), 0x65F4);                    // 65F0 MOV @#0F1C,R0
    add(idx(SP, 2), reg(0), 0x65F8);                                // 65F4 ADD 2(SP),R0
    mov(reg(0), at(ram::park_counters), 0x65FC);                    // 65F8 MOV R0,@#0F1C
    rts();                                                          // 65FC RTS PC
    return T.r[0];
}

// B3:6E38: the medal of the current park level from park_score and the thresholds of levels
// 3, 2 and 1 (level L stored as L x 64; none for a score of 0 or below); window A is left on
// page A7. R1-R4 kept in the frame.
u16 set_medal_level(const Args&) {
    c_save(3, 0x6E3C);                                              // 6E38 JSR R1,@#F152
    clr(reg(2), 0x6E3E);                                            // 6E3C CLR R2
    bisb(at(ram::park_level), reg(2), 0x6E42);                      // 6E3E BISB @#park_level,R2
    mov(at(ram::park_score), reg(3), 0x6E46);                       // 6E42 MOV @#park_score,R3
    if (!bgt(0x6E4E, 0x6E48)) {                                     // 6E46 BGT 6E4E
        clrb(idx(2, ram::medal_levels + 1), 0x6E4C);                // 6E48 CLRB 0262(R2)
        br(0x6E76);                                                 // 6E4C BR 6E76
    } else {
        mov(imm(3), reg(1), 0x6E52);                                // 6E4E MOV #3,R1
        bool found = false;
        do {
            mov(reg(1), reg(0), 0x6E54);                            // 6E52 MOV R1,R0
            asl(reg(0), 0x6E56);                                    // 6E54 ASL R0
            cmp(reg(3), idx(0, ram::medal_thresholds), 0x6E5A);     // 6E56 CMP R3,0FD8(R0)
            if (!blt(0x6E70, 0x6E5C)) {                             // 6E5A BLT 6E70
                mov(reg(1), reg(0), 0x6E5E);                        // 6E5C MOV R1,R0
                for (int k = 0; k < 6; ++k) asl(reg(0), static_cast<u16>(0x6E60 + 2 * k));  // ASL R0
                movb(reg(0), idx(2, ram::medal_levels + 1), 0x6E6E);  // 6E6A MOVB R0,0262(R2)
                br(0x6E76);                                         // 6E6E BR 6E76
                found = true;
                break;
            }
        } while (sob(1, 0x6E52, 0x6E72));                           // 6E70 SOB R1,6E52
        if (!found) clrb(idx(2, ram::medal_levels + 1), 0x6E76);    // 6E72 CLRB 0262(R2)
    }
    select_bank_a(0x6E76, 0x3800);                                  // 6E76 window A page A7
    c_restore(3);                                                   // 6E82 RTS PC
    return T.r[0];
}

constexpr u16 GATE_MASKS = 0xFC74;  // mask byte of gate, park or shop area n at FC74 + n
constexpr u16 QUEUE_SOUND = 0x8E78, FIND_SLOT_WITH = 0xCDD0, FIND_OTHER_SLOT = 0xCDFA;
constexpr u16 NEXT_RANDOM = 0x9152;

// A7:5360: the park gate the view is at: 1 or 2 (left or right) in the top rows, else 3 or 0.
u16 park_at_gate(const Args&) {
    cmp(at(ram::view_window.at(2)), imm(4), 0x5366);                // 5360 CMP @#099A,#4
    if (!bgt(0x537C, 0x5368)) {                                     // 5366 BGT 537C
        cmp(at(ram::view_window), imm(176), 0x536E);                // 5368 CMP @#0996,#260
        if (!bgt(0x5376, 0x5370)) {                                 // 536E BGT 5376
            mov(imm(1), reg(0), 0x5374);                            // 5370 MOV #1,R0
        } else {
            mov(imm(2), reg(0), 0x537A);                            // 5376 MOV #2,R0
            rts();                                                  // 537A RTS PC
            return T.r[0];
        }
        rts();                                                      // 5374 RTS PC
        return T.r[0];
    }
    cmp(at(ram::view_window), imm(176), 0x5382);                    // 537C CMP @#0996,#260
    if (!bgt(0x538A, 0x5384)) {                                     // 5382 BGT 538A
        mov(imm(3), reg(0), 0x5388);                                // 5384 MOV #3,R0
        rts();                                                      // 5388 RTS PC
        return T.r[0];
    }
    clr(reg(0), 0x538C);                                            // 538A CLR R0
    rts();                                                          // 538C RTS PC
    return T.r[0];
}

// A7:5326: the shop area the view is in, 0-3, by its first x and y words.
u16 park_at_area(const Args&) {
    cmp(at(ram::view_window), imm(80), 0x532C);                     // 5326 CMP @#0996,#120
    if (!bge(0x5332, 0x532E)) {                                     // 532C BGE 5332
        clr(reg(0), 0x5330);                                        // 532E CLR R0
        rts();                                                      // 5330 RTS PC
        return T.r[0];
    }
    cmp(at(ram::view_window), imm(256), 0x5338);                    // 5332 CMP @#0996,#400
    if (!ble(0x5340, 0x533A)) {                                     // 5338 BLE 5340
        mov(imm(3), reg(0), 0x533E);                                // 533A MOV #3,R0
        rts();                                                      // 533E RTS PC
        return T.r[0];
    }
    mov(imm(1), reg(0), 0x5344);                                    // 5340 MOV #1,R0
    tst(at(ram::view_window.at(2)), 0x5348);                        // 5344 TST @#099A
    bool two;
    if (bmi(0x5354, 0x534A)) {                                      // 5348 BMI 5354
        cmp(at(ram::view_window), imm(208), 0x535A);                // 5354 CMP @#0996,#320
        two = !ble(0x535E, 0x535C);                                 // 535A BLE 535E
    } else {
        cmp(at(ram::view_window.at(2)), imm(7), 0x5350);            // 534A CMP @#099A,#7
        two = !blt(0x535E, 0x5352);                                 // 5350 BLT 535E
        if (two) br(0x535C);                                        // 5352 BR 535C
    }
    if (two) inc(reg(0), 0x535E);                                   // 535C INC R0
    rts();                                                          // 535E RTS PC
    return T.r[0];
}

// F:DA02: opens gate argument 0: its sound (0x62), the shown gate object's obj_info = 1 (when it
// is in view) and its bit in gates_open. Windows A and B are borrowed (pages 0x0000 and 0x0400)
// and put back. R1-R3 kept in the frame.
u16 open_park_gate(const Args&) {
    constexpr u16 GATE_OBJECTS = 0x70E8;
    c_save(2, 0xDA06);                                              // DA02 JSR R1,@#F144
    mov(at(ram::bank_a_copy), reg(2), 0xDA0A);                      // DA06 MOV @#bank_a_copy,R2
    mov(at(ram::bank_b_copy), reg(3), 0xDA0E);                      // DA0A MOV @#bank_b_copy,R3
    clr(at(ram::bank_a_copy), 0xDA12);                              // DA0E CLR @#bank_a_copy
    clr(at(io::BANK_A), 0xDA16);                                    // DA12 CLR @#1400
    select_bank_b(0xDA16, 0x0400);                                  // DA16 window B page 0x0400
    mov(imm(0x62), pre(SP), 0xDA26);                                // DA22 MOV #142,-(SP)
    jsr(0xDA2A, QUEUE_SOUND);                                       // DA26 JSR PC,@#8E78
    mov(idx(SP, 12), reg(1), 0xDA2E);                               // DA2A MOV 14(SP),R1  gate
    mov(reg(1), reg(0), 0xDA30);                                    // DA2E MOV R1,R0
    asl(reg(0), 0xDA32);                                            // DA30 ASL R0
    mov(idx(0, GATE_OBJECTS), ind(SP), 0xDA36);                     // DA32 MOV 70E8(R0),(SP)
    bis(imm(0x8000), ind(SP), 0xDA3A);                              // DA36 BIS #100000,(SP)
    mov(imm(0xFFFF), pre(SP), 0xDA3E);                              // DA3A MOV #177777,-(SP)
    jsr(0xDA42, FIND_SLOT_WITH);                                    // DA3E JSR PC,@#CDD0
    tst(reg(0), 0xDA44);                                            // DA42 TST R0
    if (!bmi(0xDA56, 0xDA46)) {                                     // DA44 BMI DA56
        movb(idx(0, ram::map_slot_type), reg(0), 0xDA4A);           // DA46 MOVB 09B8(R0),R0
        bic(imm(0xFFC0), reg(0), 0xDA4E);                           // DA4A BIC #177700,R0
        asl(reg(0), 0xDA50);                                        // DA4E ASL R0
        mov(imm(1), idx(0, ram::obj_info), 0xDA56);                 // DA50 MOV #1,0430(R0)
    }
    bisb(idx(1, GATE_MASKS), at(ram::gates_open), 0xDA5C);          // DA56 BISB FC74(R1),@#gates_open
    mov(reg(2), at(ram::bank_a_copy), 0xDA60);                      // DA5C MOV R2,@#bank_a_copy
    mov(reg(3), at(ram::bank_b_copy), 0xDA64);                      // DA60 MOV R3,@#bank_b_copy
    copy_w(ram::bank_a_copy, io::BANK_A, 0xDA6A);                   // DA64 MOV @#copy,@#1400
    copy_w(ram::bank_b_copy, io::BANK_B, 0xDA70);                   // DA6A MOV @#copy,@#1402
    drop2(0xDA70);                                                  // DA70 CMP (SP)+,(SP)+
    c_restore(2);                                                   // DA72 RTS PC
    return T.r[0];
}

// F:D97C: gives the shown object of entry argument 1 (B:70AC) the animation of table 0 or 1
// (argument 0 zero or not) at A:5B8C or A:5BAC, one of two by a random bit. Windows A and B
// are borrowed (pages 0x0000 and 0x0400) and put back. R1-R3 kept in the frame.
u16 set_gate_animation(const Args&) {
    constexpr u16 ANIMATED = 0x70AC, TABLE0 = 0x5B8C, TABLE1 = 0x5BAC;
    c_save(2, 0xD980);                                              // D97C JSR R1,@#F144
    mov(at(ram::bank_a_copy), reg(2), 0xD984);                      // D980 MOV @#bank_a_copy,R2
    mov(at(ram::bank_b_copy), reg(3), 0xD988);                      // D984 MOV @#bank_b_copy,R3
    select_bank_a(0xD988, 0x0000);                                  // D988 window A page 0x0000
    select_bank_b(0xD994, 0x0400);                                  // D994 window B page 0x0400
    mov(idx(SP, 12), reg(0), 0xD9A4);                               // D9A0 MOV 14(SP),R0  entry
    asl(reg(0), 0xD9A6);                                            // D9A4 ASL R0
    mov(idx(0, ANIMATED), pre(SP), 0xD9AA);                         // D9A6 MOV 70AC(R0),-(SP)
    bis(imm(0x8000), ind(SP), 0xD9AE);                              // D9AA BIS #100000,(SP)
    mov(imm(0xFFFF), pre(SP), 0xD9B2);                              // D9AE MOV #177777,-(SP)
    jsr(0xD9B6, FIND_OTHER_SLOT);                                   // D9B2 JSR PC,@#CDFA
    mov(reg(0), reg(1), 0xD9B8);                                    // D9B6 MOV R0,R1
    if (!bmi(0xD9EA, 0xD9BA)) {                                     // D9B8 BMI D9EA
        movb(idx(1, ram::map_slot_type), reg(1), 0xD9BE);           // D9BA MOVB 09B8(R1),R1
        bic(imm(0xFFC0), reg(1), 0xD9C2);                           // D9BE BIC #177700,R1
        jsr(0xD9C6, NEXT_RANDOM);                                   // D9C2 JSR PC,@#9152
        ror(reg(0), 0xD9C8);                                        // D9C6 ROR R0
        mov(idx(SP, 16), reg(0), 0xD9CC);                           // D9C8 MOV 20(SP),R0
        if (!bcc(0xD9D2, 0xD9CE))                                   // D9CC BCC D9D2
            add(imm(8), reg(0), 0xD9D2);                            // D9CE ADD #10,R0
        asl(reg(0), 0xD9D4);                                        // D9D2 ASL R0
        asl(reg(1), 0xD9D6);                                        // D9D4 ASL R1
        tst(idx(SP, 14), 0xD9DA);                                   // D9D6 TST 16(SP)
        if (!bne(0xD9E4, 0xD9DC)) {                                 // D9DA BNE D9E4
            mov(idx(0, TABLE0), idx(1, ram::obj_anim), 0xD9E2);     // D9DC MOV 5B8C(R0),03B0(R1)
            br(0xD9EA);                                             // D9E2 BR D9EA
        } else {
            mov(idx(0, TABLE1), idx(1, ram::obj_anim), 0xD9EA);     // D9E4 MOV 5BAC(R0),03B0(R1)
        }
    }
    mov(reg(2), at(ram::bank_a_copy), 0xD9EE);                      // D9EA MOV R2,@#bank_a_copy
    mov(reg(3), at(ram::bank_b_copy), 0xD9F2);                      // D9EE MOV R3,@#bank_b_copy
    copy_w(ram::bank_a_copy, io::BANK_A, 0xD9F8);                   // D9F2 MOV @#copy,@#1400
    copy_w(ram::bank_b_copy, io::BANK_B, 0xD9FE);                   // D9F8 MOV @#copy,@#1402
    drop2(0xD9FE);                                                  // D9FE CMP (SP)+,(SP)+
    c_restore(2);                                                   // DA00 RTS PC
    return T.r[0];
}

// F:E106: removes the chaser's map object (slot 7's map slot) when the swarm is out, keeping
// both windows as the caller had them. R1-R2 kept in the frame.
u16 call_cf5e_keep_banks(const Args&) {
    constexpr u16 REMOVE_MAP_OBJECT = 0xCF5E;
    c_save(1, 0xE10A);                                              // E106 JSR R1,@#F138
    mov(at(ram::bank_a_copy), reg(1), 0xE10E);                      // E10A MOV @#bank_a_copy,R1
    mov(at(ram::bank_b_copy), reg(2), 0xE112);                      // E10E MOV @#bank_b_copy,R2
    tstb(at(ram::obj_type.at(7)), 0xE116);                          // E112 TSTB @#0377
    if (!beq(0xE124, 0xE118)) {                                     // E116 BEQ E124
        clr(pre(SP), 0xE11A);                                       // E118 CLR -(SP)
        movb(at(ram::obj_map_slot.at(7)), ind(SP), 0xE11E);         // E11A MOVB @#0397,(SP)
        jsr(0xE122, REMOVE_MAP_OBJECT);                             // E11E JSR PC,@#CF5E
        drop(0xE122);                                               // E122 TST (SP)+
    }
    mov(reg(1), at(ram::bank_a_copy), 0xE128);                      // E124 MOV R1,@#bank_a_copy
    mov(reg(2), at(ram::bank_b_copy), 0xE12C);                      // E128 MOV R2,@#bank_b_copy
    copy_w(ram::bank_a_copy, io::BANK_A, 0xE132);                   // E12C MOV @#copy,@#1400
    copy_w(ram::bank_b_copy, io::BANK_B, 0xE138);                   // E132 MOV @#copy,@#1402
    c_restore(1);                                                   // E138 RTS PC
    return T.r[0];
}

// A7:50C8: sends the chaser swarm away from the skater (speed tier 2, the opposite of the
// direction toward him) and restarts its release countdown at 250. R1 preserved.
u16 a7_50c8(const Args&) {
    constexpr u16 DIRECTION_FROM_OBJECT7 = 0x4F98, SET_OBJECT7_MOTION = 0xE13A;
    mov(reg(1), pre(SP), 0x50CA);                                   // 50C8 MOV R1,-(SP)
    tstb(at(ram::obj_type.at(7)), 0x50CE);                          // 50CA TSTB @#0377
    if (!beq(0x50F2, 0x50D0)) {                                     // 50CE BEQ 50F2
        jsr(0x50D4, DIRECTION_FROM_OBJECT7);                        // 50D0 JSR PC,@#4F98
        mov(imm(8), reg(1), 0x50D8);                                // 50D4 MOV #10,R1
        xor_(1, reg(0), 0x50DA);                                    // 50D8 XOR R1,R0
        mov(reg(0), pre(SP), 0x50DC);                               // 50DA MOV R0,-(SP)
        mov(imm(2), pre(SP), 0x50E0);                               // 50DC MOV #2,-(SP)
        clr(pre(SP), 0x50E2);                                       // 50E0 CLR -(SP)
        clr(pre(SP), 0x50E4);                                       // 50E2 CLR -(SP)
        jsr(0x50E8, SET_OBJECT7_MOTION);                            // 50E4 JSR PC,@#E13A
        add(imm(8), reg(SP), 0x50EC);                               // 50E8 ADD #10,SP
        set_w(ram::chaser_countdown, 250, 0x50F2);                  // 50EC MOV #372,@#chaser_countdown
    }
    mov(post(SP), reg(1), 0x50F4);                                  // 50F2 MOV (SP)+,R1
    rts();                                                          // 50F4 RTS PC
    return T.r[0];
}

// F:CDD0: the highest slot from the highest transient slot in use (0x09AE) down whose descriptor is the
// word stack argument 1 (shown bit included), other than the slot stack argument 0. R0 = the
// slot or -1; R1 preserved.
u16 find_slot_with(const Args&) {
    find_slot_below(0xCDD0, ram::map_slot_ctl.at(2));
    return T.r[0];
}

}  // namespace

// Registration table of this file's routines.
const Routine* routines_parks(int& count) {
    static const Routine table[] = {
        {"B3", 0x7F80, "clear_0fb4", clear_0fb4, nullptr, 0, 0},
        {"A7", 0x5602, "set_ticket_bits", set_ticket_bits, nullptr, 0, 0},
        {"F", 0xF002, "add_cash", add_cash, nullptr, 0, 0},
        {"B3", 0x65D6, "add_park_counter", add_park_counter, nullptr, 0, 0},
        {"A7", 0x5360, "park_at_gate", park_at_gate, nullptr, 0, 0},
        {"A7", 0x5326, "park_at_area", park_at_area, nullptr, 0, 0},
        {"F", 0xCDD0, "find_slot_with", find_slot_with, nullptr, 0, 0},
        {"F", 0xE106, "call_cf5e_keep_banks", call_cf5e_keep_banks, nullptr, 0, 0},
        {"A7", 0x50C8, "a7_50c8", a7_50c8, nullptr, 0, 0},
        {"F", 0xDA02, "open_park_gate", open_park_gate, nullptr, 0, 0},
        {"B3", 0x6E38, "set_medal_level", set_medal_level, nullptr, 0, 0},
        {"F", 0xD97C, "set_gate_animation", set_gate_animation, nullptr, 0, 0},
    };
    count = static_cast<int>(std::size(table));
    return table;
}

}  // namespace logic
