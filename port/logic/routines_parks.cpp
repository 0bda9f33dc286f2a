// Parks and progress: the landing-score table, the equipment bits, cash, the park counters and
// the medal of a park level.
#include "logic/steps.h"

namespace logic {
namespace {

using namespace op;

constexpr u16 ITEM_MASKS = 0xFC73;  // mask byte of equipment item n (1-4) at FC73 + n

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
// others' bits; R0 = 0.
u16 set_ticket_bits(const Args&) {
    mov(imm(4), reg(0), 0x5606);                                    // 5602 MOV #4,R0
    do {
        tstb(idx(0, ram::equipment - 1), 0x560A);                   // 5606 TSTB 1133(R0)
        if (!ble(0x5614, 0x560C)) {                                 // 560A BLE 5614
            bisb(idx(0, ITEM_MASKS), at(ram::equipment_bits), 0x5612);  // 560C BISB FC73(R0),@#...
            br(0x561A);                                             // 5612 BR 561A
        } else {
            bicb(idx(0, ITEM_MASKS), at(ram::equipment_bits), 0x561A);  // 5614 BICB FC73(R0),@#...
        }
    } while (sob(0, 0x5606, 0x561C));                               // 561A SOB R0,5606
    rts();                                                          // 561C RTS PC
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

}  // namespace

// Registration table of this file's routines.
const Routine* routines_parks(int& count) {
    static const Routine table[] = {
        {"B3", 0x7F80, "clear_0fb4", clear_0fb4, nullptr, 0, 0},
        {"A7", 0x5602, "set_ticket_bits", set_ticket_bits, nullptr, 0, 0},
        {"F", 0xF002, "add_cash", add_cash, nullptr, 0, 0},
        {"B3", 0x65D6, "add_park_counter", add_park_counter, nullptr, 0, 0},
        {"B3", 0x6E38, "set_medal_level", set_medal_level, nullptr, 0, 0},
    };
    count = static_cast<int>(std::size(table));
    return table;
}

}  // namespace logic
