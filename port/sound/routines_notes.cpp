// The track byte-code: the opcode dispatcher, the operand reader, the opcode handlers with
// their shared code, the two routines that run one opcode on a playing slot by command, and
// the YM2151 voice and level opcodes.
//
// Handler contract: entered with A = the first operand, X = the slot, Y = 1 and C set; further
// operands come through note_byte. C set on return: the player reads the slot's next event in
// the same tick; C clear: the slot's reading stops for this tick.
//
// Voice record (42 bytes), operators by YM2151 register offset M1 +0, M2 +8, C1 +16, C2 +24:
//   0 RL/FB/CONNECT (0x20+ch)   1 key code (0x28+ch)   2 key fraction (0x30+ch)
//   3 PMS/AMS (0x38+ch)         4-27 six bytes per operator: 0x40 0x60 0x80 0xA0 0xC0 0xE0
//   28-35 key-scaling bytes     36 LFRQ (0x18)   37, 38 PMD/AMD (0x19)   39 CT/W (0x1B)
//   40 kept in ym_shadow[0x01]  41 noise (0x0F)
#include "sound/program.h"

namespace sound {
namespace {

using namespace ins;
using s65rt::S;
using s65rt::SR;

// Tail of the stopping handlers: CLC, RTS at `at`.
void stop_at(u16 at) {
    clc(at + 1);
    rts();
}

// Tail of the continuing handlers: SEC, RTS at `at`.
void continue_at(u16 at) {
    sec(at + 1);
    rts();
}

// The test `LDY output_kind; CPY #2` at `at`: true for the YM2151.
bool ym_kind(u16 at) {
    ldy_a(ram::output_kind, at + 3);
    cpy_i(0x02, at + 5);
    return flag_z();
}

// Runs the event byte A (0x80 or more) for slot X: an end code (0xBB up) ends the slot and
// stops; an opcode continues at its handler from opcode_table.
void note_command() {
    cmp_i(0xBB, 0x5030);                        // CMP #$BB
    if (!branch(0x5030, !flag_c(), 0x5039)) {   // BCC opcode
        lda_i(0xFF, 0x5034);                    // LDA #$FF
        sta_ax(ram::slot_sound, 0x5037);        // STA slot_sound,X
        stop_at(0x5037);
        return;
    }
    stx_z(ram::saved_x, 0x503B);                // opcode: STX saved_x
    op::asl_a(0x503C);                          // ASL A (sets C: the opcode has bit 7)
    op::tax(0x503D);                            // TAX
    lda_ax(rom::opcode_table + 1, 0x5040);      // LDA opcode_table+1,X
    op::pha(0x5041);                            // PHA
    lda_ax(rom::opcode_table, 0x5044);          // LDA opcode_table,X
    op::pha(0x5045);                            // PHA
    ldx_z(ram::saved_x, 0x5047);                // LDX saved_x
    ldy_i(0x01, 0x5049);                        // LDY #1
    lda_iy(ram::event_pointer, 0x504B);         // LDA (event_pointer),Y
    rts_jump();                                 // RTS
}

// Next operand: slot_track += 1, Y += 1, A = the byte at event_pointer + Y.
void note_byte() {
    inc_ax(ram::slot_track, 0x504F);            // INC slot_track,X
    if (!branch(0x504F, !flag_z(), 0x5054))     // BNE
        inc_ax(ram::slot_track_hi, 0x5054);     // INC slot_track_hi,X
    op::iny(0x5055);                            // INY
    lda_iy(ram::event_pointer, 0x5057);         // LDA (event_pointer),Y
    rts();                                      // RTS
}

// With the interrupt masked, runs opcode Y / 2 on the first slot of the list from slot_next
// entry X that plays command_sound.
void kind_slots() {
    php(0x505F);                                // PHP
    sei(0x5060);                                // SEI
    for (;;) {
        lda_ax(ram::slot_next, 0x5063);         // walk: LDA slot_next,X
        if (branch(0x5063, flag_z(), 0x5072)) break;  // BEQ out
        op::tax(0x5066);                        // TAX
        op::dex(0x5067);                        // DEX
        lda_ax(ram::slot_sound, 0x506A);        // LDA slot_sound,X
        cmp_a(ram::command_sound, 0x506D);      // CMP command_sound
        if (branch(0x506D, !flag_z(), 0x5060)) continue;  // BNE walk
        jsr(0x506F, at::kind_command);          // JSR kind_command
        break;
    }
    ins::plp(0x5073);                           // out: PLP
    rts();                                      // RTS
}

// Runs the handler of opcode table entry Y with A = command_operand.
void kind_command() {
    lda_ay(rom::opcode_table + 1, 0x5077);      // LDA opcode_table+1,Y
    op::pha(0x5078);                            // PHA
    lda_ay(rom::opcode_table, 0x507B);          // LDA opcode_table,Y
    op::pha(0x507C);                            // PHA
    lda_a(ram::command_operand, 0x507F);        // LDA command_operand
    rts_jump();                                 // RTS
}

// 0x88: waits until every slot of its sync group in use has arrived here.
void op88_sync() {
    lda_i(0x00, 0x50F8);                        // LDA #0
    sta_ax(ram::slot_time, 0x50FB);             // STA slot_time,X
    sta_ax(ram::slot_time_hi, 0x50FE);          // STA slot_time_hi,X
    lda_ax(ram::slot_sync_state, 0x5101);       // LDA slot_sync_state,X
    bool wait = false;
    if (!branch(0x5101, flag_z(), 0x5117)) {    // BEQ arrive
        cmp_i(0xFF, 0x5105);                    // CMP #$FF
        if (!branch(0x5105, flag_z(), 0x5149))  // BEQ released
            wait = true;
    } else {
        lda_ax(ram::slot_sync_group, 0x511A);   // arrive: LDA slot_sync_group,X
        sta_ax(ram::slot_sync_state, 0x511D);   // STA slot_sync_state,X
        ldy_i(0x17, 0x511F);                    // LDY #23
        do {
            lda_ay(ram::slot_sync_group, 0x5122);     // check: LDA slot_sync_group,Y
            cmp_ax(ram::slot_sync_group, 0x5125);     // CMP slot_sync_group,X
            if (branch(0x5125, !flag_z(), 0x5134)) continue;  // BNE next
            lda_ay(ram::slot_sync_state, 0x512A);     // LDA slot_sync_state,Y
            cmp_ax(ram::slot_sync_group, 0x512D);     // CMP slot_sync_group,X
            if (branch(0x512D, flag_z(), 0x5134)) continue;   // BEQ next
            lda_ay(ram::slot_priority, 0x5132);       // LDA slot_priority,Y
            if (branch(0x5132, !flag_z(), 0x5107)) {  // BNE wait: not arrived
                wait = true;
                break;
            }
        } while (op::dey(0x5135), branch(0x5135, !flag_n(), 0x511F));  // next: DEY; BPL
        if (!wait) {
            // Everyone is here: the whole group is released.
            ldy_i(0x17, 0x5139);                // LDY #23
            do {
                lda_ay(ram::slot_sync_group, 0x513C);  // LDA slot_sync_group,Y
                cmp_ax(ram::slot_sync_group, 0x513F);  // CMP slot_sync_group,X
                if (!branch(0x513F, !flag_z(), 0x5146)) {  // BNE
                    lda_i(0xFF, 0x5143);        // LDA #$FF
                    sta_ay(ram::slot_sync_state, 0x5146);  // STA slot_sync_state,Y
                }
                op::dey(0x5147);                // DEY
            } while (branch(0x5147, !flag_n(), 0x5139));  // BPL
        }
    }
    if (wait) {
        // Wait: point at the opcode again and stop.
        lda_ax(ram::slot_track, 0x510A);        // wait: LDA slot_track,X
        sec(0x510B);                            // SEC
        sbc_i(0x02, 0x510D);                    // SBC #2
        sta_ax(ram::slot_track, 0x5110);        // STA slot_track,X
        if (!branch(0x5110, flag_c(), 0x5115))  // BCS
            dec_ax(ram::slot_track_hi, 0x5115); // DEC slot_track_hi,X
        stop_at(0x5115);
        return;
    }
    lda_i(0x00, 0x514B);                        // released: LDA #0
    sta_ax(ram::slot_sync_state, 0x514E);       // STA slot_sync_state,X
    continue_at(0x514E);
}

// 0x89: slot_sync_group = v, slot_sync_state = 0.
void op89_sync_group() {
    sta_ax(ram::slot_sync_group, 0x5153);
    lda_i(0x00, 0x5155);
    sta_ax(ram::slot_sync_state, 0x5158);
    rts();
}

// 0x87 and 0x86: two operands into a pair of slot_levels arrays (the POKEY envelopes).
void levels_pair(u16 at, u16 lo, u16 hi) {
    sta_ax(lo, at + 3);                         // STA lo,X
    jsr(at + 3, at::note_byte);                 // JSR note_byte
    sta_ax(hi, at + 9);                         // STA hi,X
    continue_at(at + 9);
}
void op87_volume_envelope() { levels_pair(0x5159, ram::slot_levels, ram::slot_levels + 0x18); }
void op86_pitch_envelope() { levels_pair(0x5164, ram::slot_levels + 0x30, ram::slot_levels + 0x48); }

// 0x81: slot_tempo += v.
void op81_tempo_add() {
    clc(0x5170);
    adc_ax(ram::slot_tempo, 0x5173);
    sta_ax(ram::slot_tempo, 0x5176);
    continue_at(0x5176);
}

// 0x80: slot_tempo = v >> 2.
void op80_tempo() {
    op::lsr_a(0x5179);
    op::lsr_a(0x517A);
    sta_ax(ram::slot_tempo, 0x517D);
    continue_at(0x517D);
}

void opA1_levels_add();
void op82_volume_ym();

// STA slot_fraction,X; SEC; RTS at 0x51A8 (shared by op82_volume and volume_add).
void fraction_tail() {
    sta_ax(ram::slot_fraction, 0x51AB);
    continue_at(0x51AB);
}

// Volume step A: the YM2151 level step, else slot_fraction += A. C set on return.
void volume_add() {
    if (branch(0x518B, !ym_kind(0x5186), 0x5190)) {  // BNE other
        clc(0x5191);                            // other: CLC
        adc_ax(ram::slot_fraction, 0x5194);     // ADC slot_fraction,X
        jmp_local(0x51A8);                      // JMP fraction_tail
        fraction_tail();
        return;
    }
    jmp(at::opA1_levels_add);                   // JMP opA1_levels_add
}

// 0x83: a fading slot stops; else volume_add.
void op83_volume_add() {
    ldy_ax(ram::slot_sound, 0x5182);            // LDY slot_sound,X
    cpy_i(0xFE, 0x5184);                        // CPY #$FE
    if (branch(0x5184, flag_z(), 0x51AD)) {     // BEQ stop
        stop_at(0x51AD);
        return;
    }
    volume_add();
}

// 0x82: a fading slot stops; YM2151: levels from the voice, then the volume step of v; other
// outputs: slot_fraction = v.
void op82_volume() {
    ldy_ax(ram::slot_sound, 0x519A);            // LDY slot_sound,X
    cpy_i(0xFE, 0x519C);                        // CPY #$FE
    if (branch(0x519C, flag_z(), 0x51AD)) {     // BEQ stop
        stop_at(0x51AD);
        return;
    }
    if (branch(0x51A3, !ym_kind(0x519E), 0x51A8)) {  // BNE other
        fraction_tail();
        return;
    }
    jmp_local(0x574D);                          // JMP the YM2151 part
    op82_volume_ym();
}

// 0x84: slot_transpose = v.
void op84_transpose() {
    sta_ax(ram::slot_transpose, 0x51B6);
    continue_at(0x51B6);
}

// 0x85: slot_transpose += v (runs on into op84_transpose).
void op85_transpose_add() {
    clc(0x51B0);
    adc_ax(ram::slot_transpose, 0x51B3);
    op84_transpose();
}

// 0x8A: slot_volume_bits = v.
void op8A_volume_bits() {
    sta_ax(ram::slot_volume_bits, 0x51BB);
    rts();
}

// 0x8B: AUDCTL bits into slot_aux high: v itself for output kind 0; else bits 0 and 3 of v
// with the other bits of the first half's AUDCTL bits.
void op8B_bits_set() {
    ldy_a(ram::output_kind, 0x51BF);            // LDY output_kind
    if (!branch(0x51BF, flag_z(), 0x51C9)) {    // BEQ kind0
        eor_a(ram::half_ctl_bits, 0x51C4);      // EOR half_ctl_bits
        and_i(0x09, 0x51C6);                    // AND #9
        eor_a(ram::half_ctl_bits, 0x51C9);      // EOR half_ctl_bits
    }
    ora_ax(ram::slot_aux_hi, 0x51CC);           // kind0: ORA slot_aux_hi,X
    sta_ax(ram::slot_aux_hi, 0x51CF);           // STA slot_aux_hi,X
    rts();
}

// 0x9B: output kind 0 clears bits v of slot_aux low; other kinds bits v & 9 of slot_aux high.
void op9B_bits_clear() {
    eor_i(0xFF, 0x51D2);                        // EOR #$FF
    ldy_a(ram::output_kind, 0x51D5);            // LDY output_kind
    if (!branch(0x51D5, !flag_z(), 0x51DE)) {   // BNE other
        and_ax(ram::slot_aux, 0x51DA);          // AND slot_aux,X
        sta_ax(ram::slot_aux, 0x51DD);          // STA slot_aux,X
        rts();
        return;
    }
    ora_i(0xF6, 0x51E0);                        // other: ORA #$F6
    and_ax(ram::slot_aux_hi, 0x51E3);           // AND slot_aux_hi,X
    sta_ax(ram::slot_aux_hi, 0x51E6);           // STA slot_aux_hi,X
    rts();
}

// 0x8C: slot_slide_decay = v.
void op8C_slide_decay() {
    sta_ax(ram::slot_slide_decay, 0x51EA);
    rts();
}

// 0x8D: calls the section at the word operand; skipped when no node is free.
void op8D_call() {
    sta_z(ram::saved_x, 0x51ED);                // STA saved_x
    jsr(0x51ED, at::note_byte);                 // JSR note_byte
    sta_z(ram::saved_x2, 0x51F2);               // STA $12
    jsr(0x51F2, at::node_take);                 // JSR node_take
    if (!branch(0x51F5, flag_z(), 0x5217)) {    // BEQ skip
        op::pha(0x51F8);                        // PHA
        lda_ax(ram::slot_call_stack, 0x51FB);   // LDA slot_call_stack,X
        sta_iy(ram::node_pointer, 0x51FD);      // STA (node_pointer),Y
        op::pla(0x51FE);                        // PLA
        sta_ax(ram::slot_call_stack, 0x5201);   // STA slot_call_stack,X
        op::iny(0x5202);                        // INY
        lda_ax(ram::slot_track, 0x5205);        // LDA slot_track,X: the return address
        sta_iy(ram::node_pointer, 0x5207);
        op::iny(0x5208);
        lda_ax(ram::slot_track_hi, 0x520B);
        sta_iy(ram::node_pointer, 0x520D);
        lda_z(ram::saved_x, 0x520F);            // LDA saved_x
        sta_ax(ram::slot_track, 0x5212);        // STA slot_track,X
        lda_z(ram::saved_x2, 0x5214);           // LDA $12
        sta_ax(ram::slot_track_hi, 0x5217);     // STA slot_track_hi,X
    }
    continue_at(0x5217);                        // skip: SEC, RTS
}

// 0x8E: opens a repeat of v passes (256 for 0); skipped when no node is free.
void op8E_repeat() {
    sta_z(ram::saved_x, 0x521B);                // STA saved_x
    jsr(0x521B, at::node_take);                 // JSR node_take
    if (!branch(0x521E, flag_z(), 0x5241)) {    // BEQ skip
        op::pha(0x5221);                        // PHA
        lda_ax(ram::slot_repeat_stack, 0x5224); // LDA slot_repeat_stack,X
        sta_iy(ram::node_pointer, 0x5226);
        op::pla(0x5227);
        sta_ax(ram::slot_repeat_stack, 0x522A);
        op::iny(0x522B);
        lda_ax(ram::slot_track, 0x522E);        // the section start
        sta_iy(ram::node_pointer, 0x5230);
        op::iny(0x5231);
        lda_ax(ram::slot_track_hi, 0x5234);
        sta_iy(ram::node_pointer, 0x5236);
        op::iny(0x5237);
        lda_ax(ram::slot_repeat_count, 0x523A); // the outer repeat's count
        sta_iy(ram::node_pointer, 0x523C);
        lda_z(ram::saved_x, 0x523E);
        sta_ax(ram::slot_repeat_count, 0x5241);
    }
    continue_at(0x5241);                        // skip: SEC, RTS
}

// 0x8F: loops to the innermost repeat's start, or closes it after its last pass.
void op8F_repeat_end() {
    lda_ax(ram::slot_repeat_stack, 0x5247);     // LDA slot_repeat_stack,X
    if (branch(0x5247, flag_z(), 0x5273)) {     // BEQ out
        continue_at(0x5273);
        return;
    }
    jsr(0x5249, at::node_addr);                 // JSR node_addr
    dec_ax(ram::slot_repeat_count, 0x524F);     // DEC slot_repeat_count,X
    if (branch(0x524F, !flag_z(), 0x5267)) {    // BNE again
        op::iny(0x5268);                        // again: INY
        lda_iy(ram::node_pointer, 0x526A);
        sta_ax(ram::slot_track, 0x526D);
        op::iny(0x526E);
        lda_iy(ram::node_pointer, 0x5270);
        sta_ax(ram::slot_track_hi, 0x5273);
        continue_at(0x5273);
        return;
    }
    op::pha(0x5252);                            // PHA (the node)
    lda_iy(ram::node_pointer, 0x5254);          // LDA (node_pointer),Y
    sta_ax(ram::slot_repeat_stack, 0x5257);     // STA slot_repeat_stack,X
    lda_z(ram::free_node, 0x5259);              // LDA free_node
    sta_iy(ram::node_pointer, 0x525B);          // STA (node_pointer),Y
    op::pla(0x525C);                            // PLA
    sta_z(ram::free_node, 0x525E);              // STA free_node
    ldy_i(0x03, 0x5260);                        // LDY #3
    lda_iy(ram::node_pointer, 0x5262);          // LDA (node_pointer),Y
    sta_ax(ram::slot_repeat_count, 0x5265);     // STA slot_repeat_count,X
    continue_at(0x5265);
}

// 0xA4: a volume slide from the two operands; a fading slot stops instead.
void opA4_slide() {
    sta_z(ram::saved_x, 0x5278);                // STA saved_x (p1)
    jsr(0x5278, at::note_byte);                 // JSR note_byte (p2)
    ldy_ax(ram::slot_sound, 0x527E);            // LDY slot_sound,X
    cpy_i(0xFE, 0x5280);                        // CPY #$FE
    if (branch(0x5280, flag_z(), 0x52A1)) {     // BEQ stop
        stop_at(0x52A1);
        return;
    }
    sta_ax(ram::slot_slide_delta_hi, 0x5285);   // STA slot_slide_delta_hi,X
    lda_z(ram::saved_x, 0x5287);                // LDA saved_x
    op::asl_a(0x5288);                          // ASL A (x5): (p1 & 7) << 5
    op::asl_a(0x5289);
    op::asl_a(0x528A);
    op::asl_a(0x528B);
    op::asl_a(0x528C);
    sta_ax(ram::slot_slide_delta, 0x528F);      // STA slot_slide_delta,X
    lda_z(ram::saved_x, 0x5291);                // LDA saved_x
    op::lsr_a(0x5292);                          // LSR A (x3)
    op::lsr_a(0x5293);
    op::lsr_a(0x5294);
    sta_ax(ram::slot_slide_time_hi, 0x5297);    // STA slot_slide_time_hi,X
    lda_i(0x00, 0x5299);                        // LDA #0
    sta_ax(ram::slot_slide_time, 0x529C);
    sta_ax(ram::slot_slide_accumulator, 0x529F);
    continue_at(0x529F);
}

// The variable opcodes' tail at 0x52A7: slot_variable = slot_result = A, continue.
void variable_tail() {
    sta_ax(ram::slot_variable, 0x52AA);
    sta_ax(ram::slot_result, 0x52AD);
    continue_at(0x52AD);
}

// JMP to the variable tail.
void to_variable_tail() {
    jmp_local(0x52A7);
    variable_tail();
}

// 0xA9: slot_variable += v.
void opA9_add() {
    clc(0x52A4);
    adc_ax(ram::slot_variable, 0x52A7);
    variable_tail();
}

// 0xAA: slot_variable -= v (added as its two's complement).
void opAA_sub() {
    eor_i(0xFF, 0x52B1);                        // EOR #$FF
    sec(0x52B2);                                // SEC
    adc_ax(ram::slot_variable, 0x52B5);         // ADC slot_variable,X
    to_variable_tail();
}

// 0xAB, 0xAC, 0xAD: slot_variable AND, OR, EOR v.
void opAB_and() {
    and_ax(ram::slot_variable, 0x52BC);
    to_variable_tail();
}
void opAC_or() {
    ora_ax(ram::slot_variable, 0x52C2);
    to_variable_tail();
}
void opAD_eor() {
    eor_ax(ram::slot_variable, 0x52C8);
    to_variable_tail();
}

// The body of opB3 and opB4 at `at`: v = 1-7 shifts slot_variable (logically); other v do
// nothing.
void shift(u16 at, bool left) {
    op::tay(at + 1);                            // TAY
    bool done = branch(at + 1, flag_z(), at + 20);  // BEQ out
    if (!done) {
        cpy_i(0x08, at + 5);                    // CPY #8
        done = branch(at + 5, flag_c(), at + 20);   // BCS out
    }
    if (!done) {
        lda_ax(ram::slot_variable, at + 10);    // LDA slot_variable,X
        do {
            if (left)
                op::asl_a(at + 11);             // again: ASL A
            else
                op::lsr_a(at + 11);             // again: LSR A
            op::dey(at + 12);                   // DEY
        } while (branch(at + 12, !flag_z(), at + 10));  // BNE again
        sta_ax(ram::slot_variable, at + 17);
        sta_ax(ram::slot_result, at + 20);
    }
    continue_at(at + 20);                       // out: SEC, RTS
}
void opB3_shift_right() { shift(0x52CB, false); }
void opB4_shift_left() { shift(0x52F8, true); }

// The body of opAE and opAF at `at`: skips slot_variable entries of the address table that
// follows the opcode and continues at the chosen entry.
void jump_table(u16 at) {
    op::pha(at + 1);                            // PHA (entry 0 low)
    lda_ax(ram::slot_variable, at + 4);         // LDA slot_variable,X
    sta_z(ram::work_byte, at + 6);              // STA work_byte
    for (;;) {
        lda_z(ram::work_byte, at + 8);          // skip: LDA work_byte
        if (branch(at + 8, flag_z(), at + 23)) break;  // BEQ chosen
        dec_z(ram::work_byte, at + 12);         // DEC work_byte
        op::pla(at + 13);                       // PLA
        jsr(at + 13, at::note_byte);            // JSR note_byte (entry high)
        jsr(at + 16, at::note_byte);            // JSR note_byte (next entry low)
        op::pha(at + 20);                       // PHA
        jmp_local(at + 6);                      // JMP skip
    }
    jsr(at + 23, at::note_byte);                // chosen: JSR note_byte (high)
    sta_ax(ram::slot_track_hi, at + 29);        // STA slot_track_hi,X
    op::pla(at + 30);                           // PLA
    sta_ax(ram::slot_track, at + 33);           // STA slot_track,X
}
void opAE_jump_table() {
    jump_table(0x5325);
    continue_at(0x5346);
}
void opAF_jump_table_next() {
    jump_table(0x534C);
    inc_ax(ram::slot_variable, 0x5370);         // INC slot_variable,X
    lda_ax(ram::slot_variable, 0x5373);         // LDA slot_variable,X
    sta_ax(ram::slot_result, 0x5376);           // STA slot_result,X
    continue_at(0x5376);
}

// The dispatch of opB0 and opB1 from their TAY at `at`: A = slot_variable, then destination
// 0-4 continues at its handler.
void store_to(u16 at, const u16 (&targets)[5]) {
    op::tay(at + 1);                            // TAY
    lda_ax(ram::slot_variable, at + 4);         // LDA slot_variable,X
    for (int k = 0; k < 4; ++k) {
        const u16 pc = static_cast<u16>(at + 4 + 6 * k);
        op::dey(pc + 1);                        // DEY
        if (!branch(pc + 1, !flag_n(), pc + 6)) {  // BPL further
            jmp(targets[k]);                    // JMP handler
            return;
        }
    }
    jmp(targets[4]);                            // JMP handler
}

// 0xB0: stores slot_variable into destination v.
void opB0_store() {
    cmp_i(22, 0x537C);                          // CMP #22
    if (!branch(0x537C, flag_c(), 0x5389)) {    // BCS none
        cmp_i(6, 0x5380);                       // CMP #6
        if (branch(0x5380, !flag_c(), 0x538B)) {  // BCC handler
            cmp_i(5, 0x538D);                   // handler: CMP #5
            if (branch(0x538D, flag_z(), 0x5389)) {  // BEQ none
                continue_at(0x5389);
                return;
            }
            static constexpr u16 TARGETS[] = {0x5197, 0x5178, 0x51B3, 0x56C3, 0x56FB};
            store_to(0x538F, TARGETS);
            return;
        }
        op::tay(0x5383);                        // TAY
        lda_ax(ram::slot_variable, 0x5386);     // LDA slot_variable,X
        sta_ay(ram::track_globals - 6, 0x5389); // STA track_globals-6,Y
    }
    continue_at(0x5389);                        // none: SEC, RTS
}

// 0xB1: adds slot_variable to destination v.
void opB1_store_add() {
    cmp_i(5, 0x53C9);                           // CMP #5
    if (branch(0x53C9, flag_c(), 0x53EA)) {     // BCS none
        continue_at(0x53EA);
        return;
    }
    static constexpr u16 TARGETS[] = {0x517F, 0x516F, 0x51AF, 0x56A7, 0x56D4};
    store_to(0x53CB, TARGETS);
}

// 0xB2: slot_variable = slot_result = source_value(v).
void opB2_load() {
    jsr(0x5400, at::source_value);
    to_variable_tail();
}

// 0xBA: slot_result = slot_variable - v, with the carry as it stands (set for a handler).
void opBA_compare() {
    sta_z(ram::saved_x, 0x540B);                // STA saved_x
    lda_ax(ram::slot_variable, 0x540E);         // LDA slot_variable,X
    sbc_z(ram::saved_x, 0x5410);                // SBC saved_x
    sta_ax(ram::slot_result, 0x5413);           // STA slot_result,X
    continue_at(0x5413);
}

// 0xB9: the compare with source_value(v), with the carry it returns (clear for selector 0).
void opB9_compare_source() {
    jsr(0x5406, at::source_value);
    opBA_compare();
}

// The branch opcodes' common targets: skip the target word, or jump to it.
void branch_on(u16 at, bool taken) {
    if (branch(at + 3, taken, 0x5439)) {        // Bcc yes
        jsr(0x5439, at::note_byte);             // yes: JSR note_byte (low)
        op::pha(0x543D);                        // PHA
        jsr(0x543D, at::note_byte);             // JSR note_byte (high)
        sta_ax(ram::slot_track_hi, 0x5443);     // STA slot_track_hi,X
        op::pla(0x5444);                        // PLA
        sta_ax(ram::slot_track, 0x5447);        // STA slot_track,X
        continue_at(0x5447);
        return;
    }
    branch(at + 5, true, 0x5431);               // Bcc no (the opposite test)
    jsr(0x5431, at::note_byte);                 // no: JSR note_byte
    jsr(0x5434, at::note_byte);                 // JSR note_byte
    continue_at(0x5437);
}
void opB5_if_zero() {
    jsr(0x5415, at::source_value);
    branch_on(0x5415, flag_z());
}
void opB6_if_nonzero() {
    jsr(0x541C, at::source_value);
    branch_on(0x541C, !flag_z());
}
void opB7_if_plus() {
    jsr(0x5423, at::source_value);
    branch_on(0x5423, !flag_n());
}
void opB8_if_minus() {
    jsr(0x542A, at::source_value);
    branch_on(0x542A, flag_n());
}

// The value of selector A for slot X (Y kept): 22 up slot_result; 6-21 track_globals; 5 a
// random byte; YM2151 slots 4 slot_fraction, 3 slot_volume, other outputs slot_result; 2
// slot_transpose; 1 slot_tempo; 0 the value 0 on YM2151 slots (N and Z from Y), else
// slot_fraction. C is clear for selector 0, set otherwise.
void source_value() {
    auto out = [] {
        ldy_z(ram::saved_x, 0x545E);            // out: LDY saved_x
        cmp_i(0x00, 0x5460);                    // CMP #0: N, Z of A, C set
        rts();
    };
    sty_z(ram::saved_x, 0x544B);                // STY saved_x
    cmp_i(22, 0x544D);                          // CMP #22
    if (branch(0x544D, flag_c(), 0x5459)) {     // BCS result
        lda_ax(ram::slot_result, 0x545C);       // result: LDA slot_result,X
        return out();
    }
    cmp_i(6, 0x5451);                           // CMP #6
    if (!branch(0x5451, !flag_c(), 0x5461)) {   // BCC low
        op::tay(0x5454);                        // TAY
        lda_ay(ram::track_globals - 6, 0x5457); // LDA track_globals-6,Y
        branch(0x5457, true, 0x545C);           // BCS out
        return out();
    }
    cmp_i(5, 0x5463);                           // low: CMP #5
    if (!branch(0x5463, !flag_z(), 0x546A)) {   // BNE below5
        lda_a(io::pokey0_random, 0x5468);       // LDA $180A
        branch(0x5468, true, 0x545C);           // BCS out
        return out();
    }
    ldy_a(ram::output_kind, 0x546D);            // below5: LDY output_kind
    cmp_i(3, 0x546F);                           // CMP #3
    if (!branch(0x546F, !flag_c(), 0x5483)) {   // BCC below3
        cpy_i(0x02, 0x5473);                    // CPY #2
        if (branch(0x5473, !flag_z(), 0x5459)) {  // BNE result (other outputs)
            lda_ax(ram::slot_result, 0x545C);
            return out();
        }
        cmp_i(4, 0x5477);                       // CMP #4
        if (!branch(0x5477, !flag_z(), 0x547E)) {  // BNE three
            lda_ax(ram::slot_fraction, 0x547C); // LDA slot_fraction,X
            branch(0x547C, true, 0x545C);       // BCS out
            return out();
        }
        lda_ax(ram::slot_volume, 0x5481);       // three: LDA slot_volume,X
        branch(0x5481, true, 0x545C);           // BCC out
        return out();
    }
    cmp_i(2, 0x5485);                           // below3: CMP #2
    if (!branch(0x5485, !flag_z(), 0x548C)) {   // BNE below2
        lda_ax(ram::slot_transpose, 0x548A);    // LDA slot_transpose,X
        branch(0x548A, true, 0x545C);           // BCS out
        return out();
    }
    cmp_i(1, 0x548E);                           // below2: CMP #1
    if (!branch(0x548E, !flag_z(), 0x5495)) {   // BNE zero
        lda_ax(ram::slot_tempo, 0x5493);        // LDA slot_tempo,X
        branch(0x5493, true, 0x545C);           // BCS out
        return out();
    }
    cpy_i(0x02, 0x5497);                        // zero: CPY #2
    if (!branch(0x5497, !flag_z(), 0x549F)) {   // BNE other_zero
        lda_i(0x00, 0x549B);                    // LDA #0
        ldy_z(ram::saved_x, 0x549D);            // LDY saved_x
        clc(0x549E);                            // CLC
        rts();
        return;
    }
    lda_ax(ram::slot_fraction, 0x54A2);         // other_zero: LDA slot_fraction,X
    ldy_z(ram::saved_x, 0x54A4);                // LDY saved_x
    ora_i(0x00, 0x54A6);                        // ORA #0
    clc(0x54A7);                                // CLC
    rts();
}

// The body of op90 and op9C at `at`: the slot leaves its half for half 0, with its pair bits
// cleared (op90) or set to 2 (op9C).
void pair_first(u16 at, bool second) {
    ldy_a(ram::slot_half, at + 3);              // LDY slot_half
    lda_i(0x00, at + 5);                        // LDA #0
    sta_ay(ram::half_priority, at + 8);         // STA half_priority,Y
    sta_a(ram::slot_half, at + 11);             // STA slot_half
    lda_ax(ram::slot_priority, at + 14);        // LDA slot_priority,X
    and_i(0xFC, at + 16);                       // AND #$FC
    u16 pc = static_cast<u16>(at + 16);
    if (second) {
        clc(pc + 1);                            // CLC
        adc_i(0x02, pc + 3);                    // ADC #2
        pc += 3;
    }
    sta_ax(ram::slot_priority, pc + 3);         // STA slot_priority,X
    sta_a(ram::half_priority, pc + 6);          // STA half_priority
    continue_at(pc + 6);
}
void op9C_pair_second() { pair_first(0x54B6, true); }
void op90_pair_first() { pair_first(0x54D1, false); }

// 0x91: half 1, with v ORed into the priority byte.
void op91_pair_second() {
    ora_ax(ram::slot_priority, 0x54ED);         // ORA slot_priority,X
    sta_ax(ram::slot_priority, 0x54F0);         // STA slot_priority,X
    sta_a(ram::half_priority + 1, 0x54F3);      // STA half_priority+1
    ldy_i(0x01, 0x54F5);                        // LDY #1
    sty_a(ram::slot_half, 0x54F8);              // STY slot_half
    rts();
}

// 0x96: v goes to the main CPU through the reply ring.
void op96_reply() {
    jsr(0x54F9, at::queue_reply);
    continue_at(0x54FC);
}

// 0x97: the fade-out: the release slide, slot_sound = 0xFE.
void op97_fade() {
    lda_i(0x00, 0x5500);
    sta_ax(ram::slot_slide_time, 0x5503);
    sta_ax(ram::slot_slide_delta, 0x5506);
    sta_ax(ram::slot_slide_accumulator, 0x5509);
    lda_i(0x02, 0x550B);
    sta_ax(ram::slot_slide_time_hi, 0x550E);
    lda_i(0xD0, 0x5510);
    sta_ax(ram::slot_slide_delta_hi, 0x5513);
    lda_i(0xFE, 0x5515);
    sta_ax(ram::slot_sound, 0x5518);
    continue_at(0x5518);
}

// 0x99: continues at the word operand.
void op99_jump() {
    op::pha(0x551B);                            // PHA
    jsr(0x551B, at::note_byte);                 // JSR note_byte
    sta_ax(ram::slot_track_hi, 0x5521);         // STA slot_track_hi,X
    op::pla(0x5522);                            // PLA
    sta_ax(ram::slot_track, 0x5525);            // STA slot_track,X
    continue_at(0x5525);
}

// 0x9A: speaks phrase v.
void op9A_speak() {
    stx_z(ram::saved_x, 0x552B);                // STX saved_x
    op::tay(0x552C);                            // TAY
    jsr(0x552C, at::cmd_speak);                 // JSR cmd_speak
    ldx_z(ram::saved_x, 0x5531);                // LDX saved_x
    continue_at(0x5531);
}

void ym_voice();

// 0x9D: selects the voice record at the word operand and loads it (into the chip when the
// slot is heard on a YM2151 list); a fading slot ends instead.
void op9D_voice() {
    op::pha(0x5534);                            // PHA
    lda_ax(ram::slot_sound, 0x5537);            // LDA slot_sound,X
    cmp_i(0xFE, 0x5539);                        // CMP #$FE
    if (!branch(0x5539, !flag_z(), 0x5546)) {   // BNE load
        op::pla(0x553C);                        // PLA
        jsr(0x553C, at::note_byte);             // JSR note_byte (dropped)
        lda_i(0xFF, 0x5541);                    // LDA #$FF
        sta_ax(ram::slot_sound, 0x5544);        // STA slot_sound,X
        stop_at(0x5544);
        return;
    }
    stx_z(ram::saved_x, 0x5548);                // load: STX saved_x
    op::pla(0x5549);                            // PLA
    sta_ax(ram::slot_voice, 0x554C);            // STA slot_voice,X
    sta_z(ram::work_pointer, 0x554E);           // STA work_pointer
    jsr(0x554E, at::note_byte);                 // JSR note_byte
    sta_ax(ram::slot_voice_hi, 0x5554);         // STA slot_voice_hi,X
    sta_z(ram::work_pointer + 1, 0x5556);       // STA work_pointer+1
    ldy_i(0x00, 0x5558);                        // LDY #0
    lda_iy(ram::work_pointer, 0x555A);          // LDA (work_pointer),Y
    sta_ax(ram::slot_connection, 0x555D);       // STA slot_connection,X
    ldy_i(0x02, 0x555F);                        // LDY #2
    lda_iy(ram::work_pointer, 0x5561);
    sta_ax(ram::slot_fraction, 0x5564);         // STA slot_fraction,X
    op::iny(0x5565);                            // INY
    lda_iy(ram::work_pointer, 0x5567);
    ldx_a(ram::current_channel, 0x556A);        // LDX current_channel
    sta_ax(ram::ym_shadow + 0x38, 0x556D);      // STA ym_shadow+$38,X
    ldx_z(ram::saved_x, 0x556F);                // LDX saved_x
    // The four total levels (voice bytes 5, 11, 17, 23); the copy leaves C clear.
    lda_i(0x03, 0x5571);                        // LDA #3
    sta_z(ram::work_count, 0x5573);             // STA work_count
    ldy_i(0x05, 0x5575);                        // LDY #5
    do {
        lda_iy(ram::work_pointer, 0x5577);      // again: LDA (work_pointer),Y
        sta_ax(ram::slot_levels, 0x557A);       // STA slot_levels,X
        op::tya(0x557B);                        // TYA
        clc(0x557C);                            // CLC
        adc_i(0x06, 0x557E);                    // ADC #6
        op::tay(0x557F);                        // TAY
        op::txa(0x5580);                        // TXA
        adc_i(0x18, 0x5582);                    // ADC #$18
        op::tax(0x5583);                        // TAX
        dec_z(ram::work_count, 0x5585);         // DEC work_count
    } while (branch(0x5585, !flag_n(), 0x5575));  // BPL again
    resume_at(0x558B);                          // 5587-558A: bytes the rewrite leaves out
    ldx_z(ram::saved_x, 0x558D);                // LDX saved_x
    ym_voice();
}

// Writes slot X's voice record into channel current_channel: key off, then voice bytes 0-27
// to registers 0x20, 0x28, 0x30, 0x38 and the six registers of each operator (29 writes).
// Returns at once when the slot is not the heard one (C unchanged) or the output is not the
// YM2151 (C from that compare); C set after writing.
void ym_voice() {
    lda_z(ram::top_slot_flag, 0x558F);          // LDA top_slot_flag
    if (branch(0x558F, !flag_z(), 0x55ED)) {    // BNE out
        rts();
        return;
    }
    lda_a(ram::output_kind, 0x5594);            // LDA output_kind
    cmp_i(0x02, 0x5596);                        // CMP #2
    if (branch(0x5596, !flag_z(), 0x55ED)) {    // BNE out
        rts();
        return;
    }
    stx_z(ram::saved_x, 0x559A);                // STX saved_x
    lda_ax(ram::slot_voice, 0x559D);            // LDA slot_voice,X
    sta_z(ram::work_pointer, 0x559F);           // STA work_pointer
    clc(0x55A0);                                // CLC
    adc_i(28, 0x55A2);                          // ADC #28
    sta_ax(ram::slot_aux, 0x55A5);              // STA slot_aux,X
    lda_ax(ram::slot_voice_hi, 0x55A8);         // LDA slot_voice_hi,X
    sta_z(ram::work_pointer + 1, 0x55AA);       // STA work_pointer+1
    adc_i(0x00, 0x55AC);                        // ADC #0
    sta_ax(ram::slot_aux_hi, 0x55AF);           // STA slot_aux_hi,X
    jsr(0x55AF, at::wait_ym);                   // JSR wait_ym
    lda_i(0x08, 0x55B4);                        // LDA #8
    sta_a(io::ym_address, 0x55B7);              // STA $1850
    lda_a(ram::current_channel, 0x55BA);        // LDA current_channel
    sta_a(io::ym_data, 0x55BD);                 // STA $1851: key off
    sta_a(ram::ym_shadow + 0x08, 0x55C0);       // STA ym_shadow+8
    ldy_i(0x00, 0x55C2);                        // LDY #0
    lda_a(ram::current_channel, 0x55C5);        // LDA current_channel
    clc(0x55C6);                                // CLC
    adc_i(0x20, 0x55C8);                        // ADC #$20
    do {
        op::tax(0x55C9);                        // channel: TAX
        jsr(0x55C9, at::ym_data_reg);           // JSR ym_data_reg
        op::txa(0x55CD);                        // TXA
        clc(0x55CE);                            // CLC
        adc_i(0x08, 0x55D0);                    // ADC #8
        cmp_i(0x40, 0x55D2);                    // CMP #$40
    } while (branch(0x55D2, !flag_c(), 0x55C8));  // BCC channel
    op::tax(0x55D5);                            // TAX
    lda_i(0x03, 0x55D7);                        // LDA #3
    sta_z(ram::work_count, 0x55D9);             // STA work_count
    for (;;) {
        jsr(0x55D9, at::ym_data_reg);           // operator: JSR ym_data_reg
        op::txa(0x55DD);                        // TXA
        clc(0x55DE);                            // CLC
        adc_i(0x20, 0x55E0);                    // ADC #$20
        op::tax(0x55E1);                        // TAX
        if (branch(0x55E1, !flag_c(), 0x55D9)) continue;  // BCC operator
        adc_i(0x47, 0x55E5);                    // ADC #$47: next operator's 0x40 register
        op::tax(0x55E6);                        // TAX
        dec_z(ram::work_count, 0x55E8);         // DEC work_count
        if (!branch(0x55E8, !flag_n(), 0x55D9)) break;  // BPL operator
    }
    ldx_z(ram::saved_x, 0x55EC);                // LDX saved_x
    sec(0x55ED);                                // SEC
    rts();                                      // out: RTS
}

// work_pointer = the word operand + addend (the low byte's carry survives note_byte).
void data_pointer(u16 at, u8 addend) {
    clc(at + 1);                                // CLC
    adc_i(addend, at + 3);                      // ADC #addend
    sta_z(ram::work_pointer, at + 5);           // STA work_pointer
    jsr(at + 5, at::note_byte);                 // JSR note_byte
    adc_i(0x00, at + 10);                       // ADC #0
    sta_z(ram::work_pointer + 1, at + 12);      // STA work_pointer+1
}

// 0x9E: the LFO registers from voice bytes 36-39 (heard slot only), then register 0x01 = 0 and
// ym_shadow[0x01] = voice byte 40 (36 on a slot that is not heard).
void op9E_lfo() {
    data_pointer(0x5611, 36);
    lda_a(ram::output_kind, 0x5620);            // LDA output_kind
    cmp_i(0x02, 0x5622);                        // CMP #2
    if (!branch(0x5622, !flag_z(), 0x564B)) {   // BNE out
        ldy_i(0x00, 0x5626);                    // LDY #0
        ldx_i(0x18, 0x5628);                    // LDX #$18
        jsr(0x5628, at::ym_data_reg);           // LFRQ
        op::inx(0x562C);                        // INX
        jsr(0x562C, at::ym_data_reg);           // PMD / AMD
        jsr(0x562F, at::ym_data_reg);           // the other of the two
        ldx_i(0x1B, 0x5634);                    // LDX #$1B
        jsr(0x5634, at::ym_data_reg);           // CT / waveform
        jsr(0x5637, at::wait_ym);               // JSR wait_ym
        lda_i(0x01, 0x563C);                    // LDA #1
        sta_a(io::ym_address, 0x563F);          // STA $1850
        lda_i(0x00, 0x5641);                    // LDA #0
        sta_a(io::ym_data, 0x5644);             // STA $1851
        lda_iy(ram::work_pointer, 0x5646);      // LDA (work_pointer),Y
        sta_a(ram::ym_shadow + 0x01, 0x5649);   // STA ym_shadow+1
        ldx_z(ram::saved_x, 0x564B);            // LDX saved_x
    }
    continue_at(0x564B);                        // out: SEC, RTS
}

// 0x9F: the noise register from voice byte 41 (heard slot only).
void op9F_noise() {
    data_pointer(0x5653, 41);
    lda_a(ram::output_kind, 0x5662);            // LDA output_kind
    cmp_i(0x02, 0x5664);                        // CMP #2
    if (!branch(0x5664, !flag_z(), 0x566D)) {   // BNE out
        ldy_i(0x00, 0x5668);                    // LDY #0
        ldx_i(0x0F, 0x566A);                    // LDX #$0F
        jsr(0x566A, at::ym_data_reg);           // JSR ym_data_reg
    }
    ldx_z(ram::saved_x, 0x566F);                // out: LDX saved_x
    continue_at(0x566F);
}

// On the heard slot: YM2151 register X = the byte at work_pointer + Y (also into ym_shadow),
// Y += 1. Other slots: nothing.
void ym_data_reg() {
    lda_z(ram::top_slot_flag, 0x5676);          // LDA top_slot_flag
    if (branch(0x5676, !flag_z(), 0x5687)) {    // BNE out
        rts();
        return;
    }
    jsr(0x5678, at::wait_ym);                   // JSR wait_ym
    stx_a(io::ym_address, 0x567E);              // STX $1850
    lda_iy(ram::work_pointer, 0x5680);          // LDA (work_pointer),Y
    op::iny(0x5681);                            // INY
    sta_a(io::ym_data, 0x5684);                 // STA $1851
    sta_ax(ram::ym_shadow, 0x5687);             // STA ym_shadow,X
    rts();                                      // out: RTS
}

// 0xA0: the RL bits of slot_connection from v (bit 0 -> 6, bit 1 -> 7), heard YM2151 slot only.
void opA0_output() {
    ldy_z(ram::top_slot_flag, 0x568A);          // LDY top_slot_flag
    if (!branch(0x568A, !flag_z(), 0x56A5) &&   // BNE out
        !branch(0x5691, !ym_kind(0x568C), 0x56A5)) {  // BNE out
        for (u16 pc = 0x5694; pc <= 0x5699; ++pc) op::asl_a(pc);  // ASL A (x6)
        sta_z(ram::work_byte, 0x569B);          // STA work_byte
        lda_ax(ram::slot_connection, 0x569E);   // LDA slot_connection,X
        and_i(0x3F, 0x56A0);                    // AND #$3F
        ora_z(ram::work_byte, 0x56A2);          // ORA work_byte
        sta_ax(ram::slot_connection, 0x56A5);   // STA slot_connection,X
    }
    continue_at(0x56A5);                        // out: SEC, RTS
}

// 0xA3: slot_volume += -v, saturating at -128 and +127 (YM2151 only).
void opA3_ym_volume_add() {
    if (!branch(0x56AC, !ym_kind(0x56A7), 0x56C0)) {  // BNE out
        eor_i(0xFF, 0x56B0);                    // EOR #$FF
        clc(0x56B1);                            // CLC
        adc_i(0x01, 0x56B3);                    // ADC #1: -v
        clc(0x56B4);                            // CLC
        adc_ax(ram::slot_volume, 0x56B7);       // ADC slot_volume,X
        if (!branch(0x56B7, !flag_v(), 0x56BD)) {  // BVC store
            lda_i(0x7F, 0x56BB);                // LDA #$7F
            adc_i(0x00, 0x56BD);                // ADC #0: 0x80 when both were negative
        }
        sta_ax(ram::slot_volume, 0x56C0);       // store: STA slot_volume,X
    }
    continue_at(0x56C0);                        // out: SEC, RTS
}

// 0xA2: slot_volume = -v (YM2151 only).
void opA2_ym_volume() {
    if (!branch(0x56C8, !ym_kind(0x56C3), 0x56D2)) {  // BNE out
        eor_i(0xFF, 0x56CC);                    // EOR #$FF
        clc(0x56CD);                            // CLC
        adc_i(0x01, 0x56CF);                    // ADC #1
        sta_ax(ram::slot_volume, 0x56D2);       // STA slot_volume,X
    }
    continue_at(0x56D2);                        // out: SEC, RTS
}

// 0xA7: the pitch offset (slot_transpose.slot_fraction) += v sign-extended, times 4.
void opA7_bend() {
    if (!branch(0x56D9, !ym_kind(0x56D4), 0x56F9)) {  // BNE out
        ldy_i(0x00, 0x56DD);                    // LDY #0
        cmp_i(0x80, 0x56DF);                    // CMP #$80
        if (!branch(0x56DF, !flag_c(), 0x56E2)) // BCC positive
            op::dey(0x56E2);                    // DEY
        sty_z(ram::work_byte, 0x56E4);          // positive: STY work_byte
        op::asl_a(0x56E5);                      // ASL A
        rol_z(ram::work_byte, 0x56E7);          // ROL work_byte
        op::asl_a(0x56E8);                      // ASL A
        rol_z(ram::work_byte, 0x56EA);          // ROL work_byte
        clc(0x56EB);                            // CLC
        adc_ax(ram::slot_fraction, 0x56EE);     // ADC slot_fraction,X
        sta_ax(ram::slot_fraction, 0x56F1);     // STA slot_fraction,X
        lda_z(ram::work_byte, 0x56F3);          // LDA work_byte
        adc_ax(ram::slot_transpose, 0x56F6);    // ADC slot_transpose,X
        sta_ax(ram::slot_transpose, 0x56F9);    // STA slot_transpose,X
    }
    continue_at(0x56F9);                        // out: SEC, RTS
}

// 0xA6: slot_fraction = v << 2 (YM2151 only).
void opA6_fraction() {
    if (!branch(0x5700, !ym_kind(0x56FB), 0x5707)) {  // BNE out
        op::asl_a(0x5703);
        op::asl_a(0x5704);
        sta_ax(ram::slot_fraction, 0x5707);
    }
    continue_at(0x5707);                        // out: SEC, RTS
}

// 0xA8: slot_loops = v.
void opA8_loops() {
    sta_ax(ram::slot_loops, 0x570C);
    rts();
}

// Level step A on the operators whose carrier_masks bit (7 M1, 6 M2, 5 C1, 4 C2) is clear:
// each level becomes level - A, clamped to 0-127 (YM2151 only; other outputs return with C
// from the output-kind compare).
void opA1_levels_add() {
    if (branch(0x5712, !ym_kind(0x570D), 0x574A)) {  // BNE out
        rts();
        return;
    }
    stx_z(ram::saved_x, 0x5716);                // STX saved_x
    eor_i(0xFF, 0x5718);                        // EOR #$FF
    clc(0x5719);                                // CLC
    adc_i(0x01, 0x571B);                        // ADC #1
    sta_z(ram::work_byte, 0x571D);              // STA work_byte: -A
    lda_ax(ram::slot_connection, 0x5720);       // LDA slot_connection,X
    and_i(0x07, 0x5722);                        // AND #7
    op::tay(0x5723);                            // TAY
    lda_ay(rom::carrier_masks, 0x5726);         // LDA carrier_masks,Y
    sta_z(ram::work_count, 0x5728);             // STA work_count
    ldy_i(0x04, 0x572A);                        // LDY #4
    do {
        asl_z(ram::work_count, 0x572C);         // again: ASL work_count
        if (!branch(0x572C, flag_c(), 0x573F)) {  // BCS skip
            lda_ax(ram::slot_levels, 0x5731);   // LDA slot_levels,X
            clc(0x5732);                        // CLC
            adc_z(ram::work_byte, 0x5734);      // ADC work_byte
            if (!branch(0x5734, !flag_n(), 0x573C)) {  // BPL store
                lda_i(0x00, 0x5738);            // LDA #0
                if (!branch(0x5738, !flag_v(), 0x573C))  // BVC store
                    lda_i(0x7F, 0x573C);        // LDA #$7F
            }
            sta_ax(ram::slot_levels, 0x573F);   // store: STA slot_levels,X
        }
        op::txa(0x5740);                        // skip: TXA
        clc(0x5741);                            // CLC
        adc_i(0x18, 0x5743);                    // ADC #$18
        op::tax(0x5744);                        // TAX
        op::dey(0x5745);                        // DEY
    } while (branch(0x5745, !flag_z(), 0x572A));  // BNE again
    ldx_z(ram::saved_x, 0x5749);                // LDX saved_x
    sec(0x574A);                                // SEC
    rts();                                      // out: RTS
}

// The YM2151 part of op82_volume at 0x574D: the levels start again from the voice, then the
// volume_table step of v.
void op82_volume_ym() {
    ldy_ax(ram::slot_sound, 0x5750);            // LDY slot_sound,X
    cpy_i(0xFE, 0x5752);                        // CPY #$FE
    if (!branch(0x5752, !flag_z(), 0x5756)) {   // BNE go
        stop_at(0x5754);
        return;
    }
    op::pha(0x5757);                            // go: PHA
    stx_z(ram::saved_x, 0x5759);                // STX saved_x
    lda_ax(ram::slot_voice, 0x575C);            // LDA slot_voice,X
    sta_z(ram::work_pointer, 0x575E);           // STA work_pointer
    lda_ax(ram::slot_voice_hi, 0x5761);         // LDA slot_voice_hi,X
    sta_z(ram::work_pointer + 1, 0x5763);       // STA work_pointer+1
    ldy_i(0x05, 0x5765);                        // LDY #5
    do {
        lda_iy(ram::work_pointer, 0x5767);      // again: LDA (work_pointer),Y
        sta_ax(ram::slot_levels, 0x576A);       // STA slot_levels,X
        op::txa(0x576B);                        // TXA
        clc(0x576C);                            // CLC
        adc_i(0x18, 0x576E);                    // ADC #$18
        op::tax(0x576F);                        // TAX
        op::tya(0x5770);                        // TYA
        adc_i(0x06, 0x5772);                    // ADC #6
        op::tay(0x5773);                        // TAY
        cpy_i(29, 0x5775);                      // CPY #29
    } while (branch(0x5775, !flag_c(), 0x5765));  // BCC again
    ldx_z(ram::saved_x, 0x5779);                // LDX saved_x
    op::pla(0x577A);                            // PLA
    and_i(0x0F, 0x577C);                        // AND #$0F
    op::tay(0x577D);                            // TAY
    lda_ay(rom::volume_table, 0x5780);          // LDA volume_table,Y
    jmp(at::opA1_levels_add);                   // JMP opA1_levels_add
}

}  // namespace

// Registration table of this file's routines.
const Routine* sound_notes(int& count) {
    static const Routine table[] = {
        {0x502E, "note_command", note_command, KIND_SUBROUTINE},
        {0x504C, "note_byte", note_byte, KIND_SUBROUTINE},
        {0x505E, "kind_slots", kind_slots, KIND_JUMPED},
        {0x5074, "kind_command", kind_command, KIND_SUBROUTINE},
        {0x50F6, "op88_sync", op88_sync, KIND_JUMPED},
        {0x5150, "op89_sync_group", op89_sync_group, KIND_JUMPED},
        {0x5159, "op87_volume_envelope", op87_volume_envelope, KIND_JUMPED},
        {0x5164, "op86_pitch_envelope", op86_pitch_envelope, KIND_JUMPED},
        {0x516F, "op81_tempo_add", op81_tempo_add, KIND_JUMPED},
        {0x5178, "op80_tempo", op80_tempo, KIND_JUMPED},
        {0x517F, "op83_volume_add", op83_volume_add, KIND_JUMPED},
        {0x5186, "volume_add", volume_add, KIND_SUBROUTINE},
        {0x5197, "op82_volume", op82_volume, KIND_JUMPED},
        {0x51AF, "op85_transpose_add", op85_transpose_add, KIND_JUMPED},
        {0x51B3, "op84_transpose", op84_transpose, KIND_JUMPED},
        {0x51B8, "op8A_volume_bits", op8A_volume_bits, KIND_JUMPED},
        {0x51BC, "op8B_bits_set", op8B_bits_set, KIND_JUMPED},
        {0x51D0, "op9B_bits_clear", op9B_bits_clear, KIND_JUMPED},
        {0x51E7, "op8C_slide_decay", op8C_slide_decay, KIND_JUMPED},
        {0x51EB, "op8D_call", op8D_call, KIND_JUMPED},
        {0x5219, "op8E_repeat", op8E_repeat, KIND_JUMPED},
        {0x5244, "op8F_repeat_end", op8F_repeat_end, KIND_JUMPED},
        {0x5276, "opA4_slide", opA4_slide, KIND_JUMPED},
        {0x52A3, "opA9_add", opA9_add, KIND_JUMPED},
        {0x52AF, "opAA_sub", opAA_sub, KIND_JUMPED},
        {0x52B9, "opAB_and", opAB_and, KIND_JUMPED},
        {0x52BF, "opAC_or", opAC_or, KIND_JUMPED},
        {0x52C5, "opAD_eor", opAD_eor, KIND_JUMPED},
        {0x52CB, "opB3_shift_right", opB3_shift_right, KIND_JUMPED},
        {0x52F8, "opB4_shift_left", opB4_shift_left, KIND_JUMPED},
        {0x5325, "opAE_jump_table", opAE_jump_table, KIND_JUMPED},
        {0x534C, "opAF_jump_table_next", opAF_jump_table_next, KIND_JUMPED},
        {0x537A, "opB0_store", opB0_store, KIND_JUMPED},
        {0x53C7, "opB1_store_add", opB1_store_add, KIND_JUMPED},
        {0x5400, "opB2_load", opB2_load, KIND_JUMPED},
        {0x5406, "opB9_compare_source", opB9_compare_source, KIND_JUMPED},
        {0x5409, "opBA_compare", opBA_compare, KIND_JUMPED},
        {0x5415, "opB5_if_zero", opB5_if_zero, KIND_JUMPED},
        {0x541C, "opB6_if_nonzero", opB6_if_nonzero, KIND_JUMPED},
        {0x5423, "opB7_if_plus", opB7_if_plus, KIND_JUMPED},
        {0x542A, "opB8_if_minus", opB8_if_minus, KIND_JUMPED},
        {0x5449, "source_value", source_value, KIND_SUBROUTINE},
        {0x54B6, "op9C_pair_second", op9C_pair_second, KIND_JUMPED},
        {0x54D1, "op90_pair_first", op90_pair_first, KIND_JUMPED},
        {0x54EA, "op91_pair_second", op91_pair_second, KIND_JUMPED},
        {0x54F9, "op96_reply", op96_reply, KIND_JUMPED},
        {0x54FE, "op97_fade", op97_fade, KIND_JUMPED},
        {0x551A, "op99_jump", op99_jump, KIND_JUMPED},
        {0x5529, "op9A_speak", op9A_speak, KIND_JUMPED},
        {0x5533, "op9D_voice", op9D_voice, KIND_JUMPED},
        {0x558D, "ym_voice", ym_voice, KIND_SUBROUTINE},
        {0x5611, "op9E_lfo", op9E_lfo, KIND_JUMPED},
        {0x5653, "op9F_noise", op9F_noise, KIND_JUMPED},
        {0x5674, "ym_data_reg", ym_data_reg, KIND_SUBROUTINE},
        {0x5688, "opA0_output", opA0_output, KIND_JUMPED},
        {0x56A7, "opA3_ym_volume_add", opA3_ym_volume_add, KIND_JUMPED},
        {0x56C3, "opA2_ym_volume", opA2_ym_volume, KIND_JUMPED},
        {0x56D4, "opA7_bend", opA7_bend, KIND_JUMPED},
        {0x56FB, "opA6_fraction", opA6_fraction, KIND_JUMPED},
        {0x5709, "opA8_loops", opA8_loops, KIND_JUMPED},
        {0x570D, "opA1_levels_add", opA1_levels_add, KIND_JUMPED},
    };
    count = static_cast<int>(sizeof table / sizeof table[0]);
    return table;
}

}  // namespace sound
