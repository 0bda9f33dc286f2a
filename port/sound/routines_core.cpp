// Core services of the sound program: the node pool of the tracks' calls and repeats, the
// YM2151 busy wait, the periodic-interrupt acknowledge, the EEPROM write delay and the small
// arithmetic and address helpers of the EEPROM code.
//
// Node pool: node n (1-187) is 4 bytes at 0x0815 + 4 (n - 1); byte 0 links the next node of
// its chain (0 = end). Chains: the free list from free_node, and per slot the call chain from
// slot_call_stack and the repeat chain from slot_repeat_stack, innermost first.
#include "sound/program.h"

namespace sound {
namespace {

using namespace ins;
using s65rt::S;
using s65rt::SR;

// Builds the free list: node k links to k + 1, node 187 to 0, free_node = 1. Leaves Y = 0.
void node_list() {
    lda_i(0x01, 0x429C);                        // LDA #1
    sta_z(ram::free_node, 0x429E);              // STA free_node
    for (;;) {
        jsr(0x429E, at::node_addr);             // JSR node_addr (A = n, Y = 0)
        clc(0x42A2);                            // CLC
        adc_i(0x01, 0x42A4);                    // ADC #1
        cmp_i(ram::NODES + 1, 0x42A6);          // CMP #188
        if (!branch(0x42A6, !flag_c(), 0x42AA))  // BCC link
            lda_i(0x00, 0x42AA);                // LDA #0: the last node ends the list
        sta_iy(ram::node_pointer, 0x42AC);      // link: STA (node_pointer),Y
        if (branch(0x42AC, flag_z(), 0x42B0)) break;  // BEQ done
        branch(0x42AE, true, 0x429E);           // BNE loop (A is not 0)
    }
    rts();                                      // done: RTS
}

// Takes the first free node: A = its number (Z clear), node_pointer = its address, Y = 0. The
// last free node is never given: A = 0 with Z set and the list unchanged.
void node_take() {
    lda_z(ram::free_node, 0x42CD);              // LDA free_node
    jsr(0x42CD, at::node_addr);                 // JSR node_addr
    lda_iy(ram::node_pointer, 0x42D2);          // LDA (node_pointer),Y
    if (branch(0x42D2, flag_z(), 0x42DB)) {     // BEQ out (A = 0)
        rts();
        return;
    }
    sta_z(ram::free_node, 0x42D6);              // STA free_node
    lda_z(ram::work_pointer, 0x42D8);           // LDA $0E (node_addr left n - 1 there)
    clc(0x42D9);                                // CLC
    adc_i(0x01, 0x42DB);                        // ADC #1
    rts();                                      // out: RTS
}

// node_pointer = 0x0815 + 4 (A - 1); also stores A - 1 at 0x000E. Returns Y = 0 and A = n
// with N and Z from it.
void node_addr() {
    op::pha(0x42DD);                            // PHA
    sec(0x42DE);                                // SEC
    sbc_i(0x01, 0x42E0);                        // SBC #1
    sta_z(ram::node_pointer, 0x42E2);           // STA $15
    sta_z(ram::work_pointer, 0x42E4);           // STA $0E
    ldy_i(0x00, 0x42E6);                        // LDY #0
    sty_z(ram::node_pointer + 1, 0x42E8);       // STY $16
    asl_z(ram::node_pointer, 0x42EA);           // ASL $15
    rol_z(ram::node_pointer + 1, 0x42EC);       // ROL $16
    asl_z(ram::node_pointer, 0x42EE);           // ASL $15
    rol_z(ram::node_pointer + 1, 0x42F0);       // ROL $16 (leaves C clear)
    lda_z(ram::node_pointer, 0x42F2);           // LDA $15
    adc_i(0x15, 0x42F4);                        // ADC #<node_pool
    sta_z(ram::node_pointer, 0x42F6);           // STA $15
    lda_z(ram::node_pointer + 1, 0x42F8);       // LDA $16
    adc_i(0x08, 0x42FA);                        // ADC #>node_pool
    sta_z(ram::node_pointer + 1, 0x42FC);       // STA $16
    op::pla(0x42FD);                            // PLA
    rts();                                      // RTS
}

// Gives one chain of slot X back to the front of the free list, innermost node first.
void free_chain(u16 head, u16 at) {
    for (;;) {
        lda_ax(head, at + 3);                   // LDA head,X
        if (branch(at + 3, flag_z(), at + 0x17)) return;  // BEQ next chain
        jsr(at + 5, at::node_addr);             // JSR node_addr (A = n, Y = 0)
        op::pha(at + 9);                        // PHA
        lda_iy(ram::node_pointer, at + 11);     // LDA (node_pointer),Y
        sta_ax(head, at + 14);                  // STA head,X
        lda_z(ram::free_node, at + 16);         // LDA free_node
        sta_iy(ram::node_pointer, at + 18);     // STA (node_pointer),Y
        op::pla(at + 19);                       // PLA
        sta_z(ram::free_node, at + 21);         // STA free_node
        branch(at + 21, !flag_z(), at);         // BNE loop (n is never 0)
    }
}

// Returns every node of slot X's repeat chain, then of its call chain, to the free list.
// X and Y are kept; A = Y on return.
void node_free() {
    op::tya(0x42FF);                            // TYA
    op::pha(0x4300);                            // PHA
    free_chain(ram::slot_repeat_stack, 0x4300);
    free_chain(ram::slot_call_stack, 0x4317);
    op::pla(0x432F);                            // PLA
    op::tay(0x4330);                            // TAY
    rts();                                      // RTS
}

// Acknowledges the periodic interrupt (the write drops its line).
void ack_irq() {
    sta_a(io::irq_ack, 0x4186);                 // STA $1878
    rts();                                      // RTS
}

// Waits until the YM2151 is not busy: at most 255 polls of 14 cycles (the loop's branch back
// crosses a page); a time-out marks the chip dead (ym_dead bit 7, sound_status bit 1), after
// which the wait returns at once. A is kept.
//
//   YM2151 status (0x1851, read):  x------- busy
void wait_ym() {
    bit_z(ram::ym_dead, 0x4FF7);                // BIT ym_dead
    if (branch(0x4FF7, flag_n(), 0x5011)) {     // BMI out
        rts();
        return;
    }
    op::pha(0x4FFA);                            // PHA
    lda_i(0x00, 0x4FFC);                        // LDA #0
    clc(0x4FFD);                                // CLC
    for (;;) {
        bit_a(io::ym_data, 0x5000);             // poll: BIT $1851
        if (branch(0x5000, !flag_n(), 0x5010)) break;  // BPL ready
        adc_i(0x01, 0x5004);                    // ADC #1
        cmp_i(0xFF, 0x5006);                    // CMP #$FF
        if (branch(0x5006, !flag_z(), 0x4FFD)) continue;  // BNE poll
        sta_z(ram::ym_dead, 0x500A);            // STA ym_dead (0xFF)
        lda_i(0x02, 0x500C);                    // LDA #2
        ora_z(ram::sound_status, 0x500E);       // ORA sound_status
        sta_z(ram::sound_status, 0x5010);       // STA sound_status
        break;
    }
    op::pla(0x5011);                            // ready: PLA
    rts();                                      // out: RTS
}

// Busy wait of 30,197 cycles (RTS included): four passes, each counting A from 8 to 0 with X
// running 187 times per value. A and X are kept.
void delay() {
    op::pha(0xFE29);                            // PHA
    op::txa(0xFE2A);                            // TXA
    op::pha(0xFE2B);                            // PHA
    lda_i(0x0F, 0xFE2D);                        // LDA #$0F
    do {
        op::pha(0xFE2E);                        // pass: PHA
        sec(0xFE2F);                            // SEC
        lda_i(0x08, 0xFE31);                    // LDA #8
        do {
            ldx_i(0xBB, 0xFE33);                // value: LDX #187
            do {
                op::dex(0xFE34);                // count: DEX
            } while (branch(0xFE34, !flag_z(), 0xFE33));  // BNE count
            sbc_i(0x01, 0xFE38);                // SBC #1
        } while (branch(0xFE38, !flag_z(), 0xFE31));      // BNE value
        op::pla(0xFE3B);                        // PLA
        op::lsr_a(0xFE3C);                      // LSR A
    } while (branch(0xFE3C, !flag_z(), 0xFE2D));          // BNE pass
    op::pla(0xFE3F);                            // PLA
    op::tax(0xFE40);                            // TAX
    op::pla(0xFE41);                            // PLA
    rts();                                      // RTS
}

// Writes A to EEPROM byte 0x160 + Y and to score_table + Y, Y += 1, then waits the EEPROM's
// write time.
void store_and_delay() {
    sta_ay(0x1160, 0xFE20);                     // STA $1160,Y
    sta_ay(ram::score_table, 0xFE23);           // STA score_table,Y
    op::iny(0xFE24);                            // INY
    jsr(0xFE24, at::delay);                     // JSR delay
    rts();                                      // RTS
}

// free_slot_cursor += 1, back to 0 when it reaches 22; A = the new value.
void count_8c() {
    inc_z(ram::free_slot_cursor, 0xF47D);       // INC $8C
    lda_z(ram::free_slot_cursor, 0xF47F);       // LDA $8C
    cmp_i(22, 0xF481);                          // CMP #22
    if (!branch(0xF481, !flag_z(), 0xF487)) {   // BNE out
        lda_i(0x00, 0xF485);                    // LDA #0
        sta_z(ram::free_slot_cursor, 0xF487);   // STA $8C
    }
    rts();                                      // out: RTS
}

// A = 8A + 2A + the carry of the third shift: exactly 10 A for A up to 25.
void times10() {
    op::asl_a(0xF489);                          // ASL A
    sta_z(ram::scratch_65, 0xF48B);             // STA $65
    op::asl_a(0xF48C);                          // ASL A
    op::asl_a(0xF48D);                          // ASL A
    adc_z(ram::scratch_65, 0xF48F);             // ADC $65
    rts();                                      // RTS
}

// slot_pointer = 0x1000 + 16 (A & 0x3F): the address of EEPROM record slot A.
void ptr_1000() {
    op::asl_a(0xF491);                          // ASL A
    op::asl_a(0xF492);                          // ASL A
    sta_z(ram::scratch_65, 0xF494);             // STA $65
    lda_i(0x00, 0xF496);                        // LDA #0
    asl_z(ram::scratch_65, 0xF498);             // ASL $65
    op::rol_a(0xF499);                          // ROL A
    asl_z(ram::scratch_65, 0xF49B);             // ASL $65
    op::rol_a(0xF49C);                          // ROL A (leaves C clear)
    adc_i(0x10, 0xF49E);                        // ADC #$10
    sta_z(ram::slot_pointer + 1, 0xF4A0);       // STA $8E
    lda_z(ram::scratch_65, 0xF4A2);             // LDA $65
    sta_z(ram::slot_pointer, 0xF4A4);           // STA $8D
    rts();                                      // RTS
}

}  // namespace

// Registration table of this file's routines.
const Routine* sound_core(int& count) {
    static const Routine table[] = {
        {0x429A, "node_list", node_list, KIND_SUBROUTINE},
        {0x42CB, "node_take", node_take, KIND_SUBROUTINE},
        {0x42DC, "node_addr", node_addr, KIND_SUBROUTINE},
        {0x42FE, "node_free", node_free, KIND_SUBROUTINE},
        {0x4183, "ack_irq", ack_irq, KIND_SUBROUTINE},
        {0x4FF5, "wait_ym", wait_ym, KIND_SUBROUTINE},
        {0xFE28, "delay", delay, KIND_SUBROUTINE},
        {0xFE1D, "store_and_delay", store_and_delay, KIND_SUBROUTINE},
        {0xF47B, "count_8c", count_8c, KIND_SUBROUTINE},
        {0xF488, "times10", times10, KIND_SUBROUTINE},
        {0xF490, "ptr_1000", ptr_1000, KIND_SUBROUTINE},
    };
    count = static_cast<int>(sizeof table / sizeof table[0]);
    return table;
}

}  // namespace sound
