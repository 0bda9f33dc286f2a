// Command reception and replies, and the handlers of queued commands: starting, stopping and
// releasing sounds, one track opcode run on a playing sound, shared variables and the mixer.
//
// The protocol with the main CPU, one byte at a time:
//
//   main CPU                     sound CPU
//   command byte -> 0x1860  ---> NMI: queued for the main loop (16-entry ring, no answer), or a
//                                system command answered at once inside the NMI:
//                     <--------- reply bytes, each waiting until the main CPU has read the last
//                     <--------- 0xAA when the command takes data (receive_data), then
//   data bytes  -> 0x1860   ---> nested NMIs store them at receive_pointer
//                     <--------- 0x55 closes every system command (nmi_done)
//
//   receive_mode (0x0213): 0xFF command mode, 0x00 data receive mode, else bytes are dropped.
#include "sound/program.h"

namespace sound {
namespace {

using namespace ins;
using s65rt::S;
using s65rt::SR;

// PHP then SEI at `at` (3 + 2 cycles).
void php_sei(u16 at) {
    php(at + 1);
    sei(at + 2);
}

// PLP at `at` (4 cycles).
void plp(u16 at) { ins::plp(at + 1); }

// NMI: takes one byte from the command latch, after the main CPU has read the last reply.
// In command mode the latch is read 67 cycles after the handler's first instruction begins.
void nmi() {
    op::pha(0x57AD);                            // PHA
    do {
        lda_i(0x02, 0x57AF);                    // wait: LDA #2
        bit_a(io::status, 0x57B2);              // BIT $1840: reply unread?
    } while (branch(0x57B2, !flag_z(), 0x57AD));  // BNE wait
    op::tya(0x57B5);                            // TYA
    op::pha(0x57B6);                            // PHA
    ldy_a(ram::receive_mode, 0x57B9);           // LDY receive_mode
    if (!branch(0x57B9, !flag_z(), 0x57DC)) {   // BNE not_data
        // Data receive mode: the byte goes to receive_pointer + receive_index; the pointer
        // moves on by 0x80 each time the index reaches 0x80.
        ldy_a(ram::receive_index, 0x57BE);      // LDY receive_index
        if (!branch(0x57BE, !flag_n(), 0x57CE)) {  // BPL store
            op::tya(0x57C1);                    // TYA
            and_i(0x7F, 0x57C3);                // AND #$7F
            op::tay(0x57C4);                    // TAY
            lda_z(ram::receive_pointer, 0x57C6);  // LDA receive_pointer
            eor_i(0x80, 0x57C8);                // EOR #$80
            sta_z(ram::receive_pointer, 0x57CA);  // STA receive_pointer
            if (!branch(0x57CA, flag_n(), 0x57CE))  // BMI store
                inc_z(ram::receive_pointer + 1, 0x57CE);  // INC receive_pointer+1
        }
        op::tya(0x57CF);                        // store: TYA
        clc(0x57D0);                            // CLC
        adc_i(0x01, 0x57D2);                    // ADC #1
        sta_a(ram::receive_index, 0x57D5);      // STA receive_index
        lda_a(io::command_latch, 0x57D8);       // LDA $1860
        sta_iy(ram::receive_pointer, 0x57DA);   // STA (receive_pointer),Y
        branch(0x57DA, !flag_c(), 0x581D);      // BCC out_y (C is clear)
    } else {
        cpy_i(0xFF, 0x57DE);                    // not_data: CPY #$FF
        if (!branch(0x57DE, flag_z(), 0x57E5)) {  // BEQ command
            lda_a(io::command_latch, 0x57E3);   // LDA $1860: dropped
            branch(0x57E3, !flag_c(), 0x581D);  // BCC out_y (C is clear)
        } else {
            op::txa(0x57E6);                    // command: TXA
            op::pha(0x57E7);                    // PHA
            ldy_a(ram::command_tail, 0x57EA);   // LDY command_tail
            op::iny(0x57EB);                    // INY
            cpy_i(0x10, 0x57ED);                // CPY #16
            if (!branch(0x57ED, !flag_z(), 0x57F1))  // BNE
                ldy_i(0x00, 0x57F1);            // LDY #0
            sty_a(ram::command_tail, 0x57F4);   // STY command_tail
            cpy_a(ram::command_head, 0x57F7);   // CPY command_head
            if (!branch(0x57F7, !flag_z(), 0x5806)) {  // BNE place
                // The ring was full: the oldest waiting code is dropped.
                ldx_a(ram::command_head, 0x57FC);  // LDX command_head
                op::inx(0x57FD);                // INX
                cpx_i(0x10, 0x57FF);            // CPX #16
                if (!branch(0x57FF, !flag_z(), 0x5803))  // BNE
                    ldx_i(0x00, 0x5803);        // LDX #0
                stx_a(ram::command_head, 0x5806);  // STX command_head
            }
            lda_i(0xB9, 0x5808);                // place: LDA #$B9
            sta_ay(ram::command_queue, 0x580B); // STA command_queue,Y
            ldx_a(io::command_latch, 0x580E);   // LDX $1860
            cpx_i(0xB9, 0x5810);                // CPX #$B9
            if (!branch(0x5810, flag_c(), 0x581B)) {  // BCS out_x
                lda_ax(rom::command_flags, 0x5815);   // LDA command_flags,X
                if (!branch(0x5815, !flag_n(), 0x5821)) {  // BPL system
                    op::txa(0x5818);            // TXA
                    sta_ay(ram::command_queue, 0x581B);  // STA command_queue,Y
                } else {
                    cmp_i(20, 0x5823);          // system: CMP #20
                    if (!branch(0x5823, flag_c(), 0x581B)) {  // BCS out_x
                        op::asl_a(0x5826);      // ASL A
                        op::tay(0x5827);        // TAY
                        lda_ay(rom::system_command_table + 1, 0x582A);
                        op::pha(0x582B);        // PHA
                        lda_ay(rom::system_command_table, 0x582E);
                        op::pha(0x582F);        // PHA
                        rts_jump();             // RTS: the routine ends in nmi_done
                        return;
                    }
                }
            }
            op::pla(0x581C);                    // out_x: PLA
            op::tax(0x581D);                    // TAX
        }
    }
    op::pla(0x581E);                            // out_y: PLA
    op::tay(0x581F);                            // TAY
    op::pla(0x5820);                            // PLA
    rti();                                      // RTI
}

// Runs the handler of queued code Y: kind from command_kinds, parameter in A.
void do_command() {
    cpy_i(0xB9, 0x4335);                        // CPY #$B9
    if (branch(0x4335, flag_c(), 0x434B)) {     // BCS out
        rts();
        return;
    }
    lda_ay(rom::command_kinds, 0x433A);         // LDA command_kinds,Y
    cmp_i(0x0F, 0x433C);                        // CMP #15
    if (branch(0x433C, flag_c(), 0x434B)) {     // BCS out
        rts();
        return;
    }
    op::asl_a(0x433F);                          // ASL A
    op::tax(0x4340);                            // TAX
    lda_ax(rom::command_handler_table + 1, 0x4343);  // LDA handler+1,X
    op::pha(0x4344);                            // PHA
    lda_ax(rom::command_handler_table, 0x4347); // LDA handler,X
    op::pha(0x4348);                            // PHA
    lda_ay(rom::command_params, 0x434B);        // LDA command_params,Y
    rts_jump();                                 // out: RTS
}

// Sends A and waits until the main CPU has read it (7 cycles per poll). A, X, Y kept.
void send_main() {
    op::pha(0x44CE);                            // PHA
    lda_i(0x02, 0x44D0);                        // LDA #2
    do and_a(io::status, 0x44D3);               // wait: AND $1840
    while (branch(0x44D3, !flag_z(), 0x44D0));  // BNE wait
    op::pla(0x44D6);                            // PLA
    op::pha(0x44D7);                            // PHA
    sta_a(io::reply_latch, 0x44DA);             // STA $1874
    lda_i(0x02, 0x44DC);                        // LDA #2
    do and_a(io::status, 0x44DF);               // read: AND $1840
    while (branch(0x44DF, !flag_z(), 0x44DC));  // BNE read
    op::pla(0x44E2);                            // PLA
    rts();                                      // RTS
}

// Appends A to the reply ring; a full ring loses the byte and sets reply_overflow.
void queue_reply() {
    ldy_a(ram::reply_tail, 0x4448);             // LDY reply_tail
    sta_ay(ram::reply_queue, 0x444B);           // STA reply_queue,Y
    op::iny(0x444C);                            // INY
    cpy_i(0x10, 0x444E);                        // CPY #16
    if (!branch(0x444E, !flag_z(), 0x4452))     // BNE
        ldy_i(0x00, 0x4452);                    // LDY #0
    cpy_a(ram::reply_head, 0x4455);             // CPY reply_head
    if (!branch(0x4455, flag_z(), 0x445B)) {    // BEQ full
        sty_a(ram::reply_tail, 0x445A);         // STY reply_tail
        rts();                                  // RTS
        return;
    }
    lda_i(0x80, 0x445D);                        // full: LDA #$80
    sta_a(ram::reply_overflow, 0x4460);         // STA reply_overflow
    rts();                                      // RTS
}

// Queues 0x55 (the speech feeder's time-out reply).
void reply_55() {
    lda_i(0x55, 0x4445);                        // LDA #$55
    queue_reply();
}

// Common end of every system command: 0x55, the interrupted X and Y back, command mode, RTI.
void nmi_done() {
    lda_i(0x55, 0x44BF);                        // LDA #$55
    jsr(0x44BF, at::send_main);                 // JSR send_main
    op::pla(0x44C3);                            // PLA
    op::tax(0x44C4);                            // TAX
    op::pla(0x44C5);                            // PLA
    op::tay(0x44C6);                            // TAY
    lda_i(0xFF, 0x44C8);                        // LDA #$FF
    sta_a(ram::receive_mode, 0x44CB);           // STA receive_mode
    op::pla(0x44CC);                            // PLA
    rti();                                      // RTI
}

// System command: answers 0xB9.
void nmi_b9() {
    lda_i(0xB9, 0x44BA);                        // LDA #$B9
    jsr(0x44BA, at::send_main);                 // JSR send_main
    nmi_done();
}

// System command: answers sound_status, then sets its bits 2 and 0.
void nmi_status() {
    lda_z(ram::sound_status, 0x44AA);           // LDA sound_status
    jsr(0x44AA, at::send_main);                 // JSR send_main
    lda_z(ram::sound_status, 0x44AF);           // LDA sound_status
    ora_i(0x05, 0x44B1);                        // ORA #5
    sta_z(ram::sound_status, 0x44B3);           // STA sound_status
    jmp(at::nmi_done);                          // JMP nmi_done
}

// Starts every track of sound A. Each track takes the highest free slot, or else the lowest
// slot of its channel list when its priority is not higher than the new track's; the slot is
// set up and linked into the list in priority order. Returns with C set when a track found no
// slot (the later tracks are not started either).
void cmd_start_sound() {
    sta_z(ram::start_sound, 0x44E5);            // STA start_sound
    op::tay(0x44E6);                            // TAY
    ldx_ay(rom::sound_tracks, 0x44E9);          // LDX sound_tracks,Y
    lda_ay(rom::sound_retrigger, 0x44EC);       // LDA sound_retrigger,Y
    if (!branch(0x44EC, !flag_z(), 0x44FF)) {   // BNE track
        ldy_i(0x17, 0x44F0);                    // LDY #23
        do {
            lda_ay(ram::slot_sound, 0x44F3);    // again: LDA slot_sound,Y
            cmp_z(ram::start_sound, 0x44F5);    // CMP start_sound
            if (!branch(0x44F5, !flag_z(), 0x44FC)) {  // BNE next
                lda_ay(ram::slot_priority, 0x44FA);    // LDA slot_priority,Y
                if (branch(0x44FA, !flag_z(), 0x44E2)) {  // BNE to send_main's RTS
                    rts();                      // already playing
                    return;
                }
            }
            op::dey(0x44FD);                    // next: DEY
        } while (branch(0x44FD, !flag_n(), 0x44F0));  // BPL again
    }
    for (;;) {
        stx_a(ram::start_track, 0x4502);        // track: STX start_track
        lda_ax(rom::track_list, 0x4505);        // LDA track_list,X
        clc(0x4506);                            // CLC
        adc_i(ram::LIST_HEADS, 0x4508);         // ADC #24
        sta_a(ram::list_position, 0x450B);      // STA list_position
        ldy_i(0x17, 0x450D);                    // LDY #23
        bool found = false;
        do {
            lda_ay(ram::slot_priority, 0x4510); // free: LDA slot_priority,Y
            if (branch(0x4510, flag_z(), 0x453B)) {  // BEQ init
                found = true;
                break;
            }
            op::dey(0x4513);                    // DEY
        } while (branch(0x4513, !flag_n(), 0x450D));  // BPL free
        if (!found) {
            // No free slot: take the lowest of the list if the new track is not below it.
            php_sei(0x4515);
            ldy_a(ram::list_position, 0x451A);  // LDY list_position
            lda_ax(rom::track_priority, 0x451D);  // LDA track_priority,X
            op::asl_a(0x451E);                  // ASL A
            op::asl_a(0x451F);                  // ASL A
            ora_i(0x01, 0x4521);                // ORA #1
            ldx_ay(ram::slot_next, 0x4524);     // LDX slot_next,Y
            bool take = false;
            if (!branch(0x4524, flag_z(), 0x452C)) {  // BEQ fail
                op::dex(0x4527);                // DEX
                cmp_ax(ram::slot_priority, 0x452A);   // CMP slot_priority,X
                take = branch(0x452A, flag_c(), 0x452F);  // BCS take
            }
            if (!take) {
                plp(0x452C);                    // fail: PLP
                sec(0x452E);                    // SEC
                rts();                          // RTS
                return;
            }
            lda_ax(ram::slot_next, 0x4532);     // take: LDA slot_next,X
            sta_ay(ram::slot_next, 0x4535);     // STA slot_next,Y
            jsr(0x4535, at::node_free);         // JSR node_free
            plp(0x4538);                        // PLP
            op::txa(0x453A);                    // TXA
            op::tay(0x453B);                    // TAY
        }
        // init: the slot record of slot Y.
        lda_i(0x07, 0x453D);                    // LDA #7
        sta_ay(ram::slot_fraction, 0x4540);
        lda_i(0x10, 0x4542);                    // LDA #$10
        sta_ay(ram::slot_tempo, 0x4545);
        lda_i(0xA0, 0x4547);                    // LDA #$A0
        sta_ay(ram::slot_volume_bits, 0x454A);
        lda_i(0xFF, 0x454C);                    // LDA #$FF
        sta_ay(ram::slot_aux, 0x454F);
        lda_i(0x00, 0x4551);                    // LDA #0
        static constexpr u16 CLEARED[] = {
            ram::slot_aux_hi, ram::slot_next, ram::slot_transpose, ram::slot_time,
            ram::slot_time_hi, ram::slot_slide_decay, ram::slot_repeat_count,
            ram::slot_glide_offset, ram::slot_glide_offset_hi, ram::slot_call_stack,
            ram::slot_repeat_stack, ram::slot_keyoff, ram::slot_keyoff_hi, ram::slot_duration,
            ram::slot_slide_time, ram::slot_slide_time_hi, ram::slot_variable, ram::slot_result,
            ram::slot_sync_group, ram::slot_sync_state, ram::slot_envelope, ram::slot_loops,
            ram::slot_volume, ram::slot_voice_hi, ram::slot_shape,
        };
        u16 pc = 0x4551;
        for (u16 base : CLEARED) {
            pc += 3;
            sta_ay(base, pc);                   // STA field,Y
        }
        lda_i(0xC0, 0x459E);                    // LDA #$C0
        sta_ay(ram::slot_levels, 0x45A1);
        sta_ay(ram::slot_levels + 0x30, 0x45A4);
        lda_i(0x59, 0x45A6);                    // LDA #$59
        sta_ay(ram::slot_levels + 0x18, 0x45A9);
        sta_ay(ram::slot_levels + 0x48, 0x45AC);
        ldx_a(ram::start_track, 0x45AF);        // LDX start_track
        lda_ax(rom::track_priority, 0x45B2);    // LDA track_priority,X
        op::asl_a(0x45B3);                      // ASL A
        op::asl_a(0x45B4);                      // ASL A
        ora_i(0x01, 0x45B6);                    // ORA #1
        sta_ay(ram::slot_priority, 0x45B9);     // STA slot_priority,Y
        // track_start holds 140 words: tracks 128 and up index the table's second page.
        op::txa(0x45BA);                        // TXA
        op::asl_a(0x45BB);                      // ASL A
        op::tax(0x45BC);                        // TAX
        if (!branch(0x45BC, flag_c(), 0x45C7)) {  // BCS high
            lda_ax(rom::track_start + 1, 0x45C1);   // LDA track_start+1,X
            op::pha(0x45C2);                    // PHA
            lda_ax(rom::track_start, 0x45C5);   // LDA track_start,X
            branch(0x45C5, true, 0x45CE);       // BCC store (C is clear)
        } else {
            lda_ax(rom::track_start + 0x101, 0x45CA);  // high: LDA track_start+$101,X
            op::pha(0x45CB);                    // PHA
            lda_ax(rom::track_start + 0x100, 0x45CE);  // LDA track_start+$100,X
        }
        sta_ay(ram::slot_track, 0x45D1);        // store: STA slot_track,Y
        op::pla(0x45D2);                        // PLA
        sta_ay(ram::slot_track_hi, 0x45D5);     // STA slot_track_hi,Y
        // link: walk the list to the first slot of a priority not below the new one.
        php_sei(0x45D5);
        ldx_a(ram::list_position, 0x45DA);      // LDX list_position
        for (;;) {
            lda_ax(ram::slot_next, 0x45DD);     // walk: LDA slot_next,X
            if (branch(0x45DD, flag_z(), 0x4604)) break;  // BEQ insert
            op::tax(0x45E0);                    // TAX
            op::dex(0x45E1);                    // DEX
            lda_ax(ram::slot_priority, 0x45E4); // LDA slot_priority,X
            ora_i(0x01, 0x45E6);                // ORA #1
            cmp_ay(ram::slot_priority, 0x45E9); // CMP slot_priority,Y
            if (!branch(0x45E9, flag_c(), 0x45F0)) {  // BCS not_below
                stx_a(ram::list_position, 0x45EE);    // STX list_position
                branch(0x45EE, true, 0x45DA);   // BCC walk (C is clear)
                continue;
            }
            if (!branch(0x45F0, flag_z(), 0x45F6)) {  // not_below: BEQ equal
                op::inx(0x45F3);                // INX
                op::txa(0x45F4);                // TXA
                branch(0x45F4, true, 0x4601);   // BNE store
            } else {
                // An equal priority: that slot is freed and replaced.
                jsr(0x45F6, at::node_free);     // equal: JSR node_free
                lda_i(0x00, 0x45FB);            // LDA #0
                sta_ax(ram::slot_priority, 0x45FE);  // STA slot_priority,X
                lda_ax(ram::slot_next, 0x4601); // LDA slot_next,X
            }
            sta_ay(ram::slot_next, 0x4604);     // store: STA slot_next,Y
            break;
        }
        lda_z(ram::start_sound, 0x4606);        // insert: LDA start_sound
        sta_ay(ram::slot_sound, 0x4609);        // STA slot_sound,Y
        ldx_a(ram::list_position, 0x460C);      // LDX list_position
        op::iny(0x460D);                        // INY
        op::tya(0x460E);                        // TYA
        sta_ax(ram::slot_next, 0x4611);         // STA slot_next,X
        plp(0x4611);                            // PLP
        ldy_a(ram::start_track, 0x4615);        // LDY start_track
        ldx_ay(rom::track_next, 0x4618);        // LDX track_next,Y
        if (branch(0x4618, flag_z(), 0x461D)) break;  // BEQ done
        jmp_local(0x44FF);                      // JMP track
    }
    rts();                                      // done: RTS (cmd_none)
}

// Does nothing (the last instruction of cmd_start_sound).
void cmd_none() { rts(); }

// Stops slot Y: the player ends it at its next pass.
void stop_slot(u16 at) {
    lda_i(0xFF, at + 2);                        // LDA #$FF
    sta_ax(ram::slot_sound, at + 5);            // STA slot_sound,X
}

// The release sequence for slot Y at `at`: a volume slide of time 0x0200 and rate 0xD000,
// after which the slot ends.
void release(u16 at) {
    lda_i(0x00, at + 2);                        // LDA #0
    sta_ay(ram::slot_slide_time, at + 5);       // STA slot_slide_time,Y
    sta_ay(ram::slot_slide_accumulator, at + 8);
    sta_ay(ram::slot_slide_delta, at + 11);
    lda_i(0xD0, at + 13);                       // LDA #$D0
    sta_ay(ram::slot_slide_delta_hi, at + 16);
    lda_i(0x02, at + 18);                       // LDA #2
    sta_ay(ram::slot_slide_time_hi, at + 21);
    lda_i(0xFE, at + 23);                       // LDA #$FE
    sta_ay(ram::slot_sound, at + 26);           // STA slot_sound,Y
}

// Stops every slot of class A (slot_priority >> 2); free slots are class 0.
void cmd_stop_class() {
    php_sei(0x4379);
    sta_z(ram::saved_x, 0x437D);                // STA saved_x
    ldx_i(0x17, 0x437F);                        // LDX #23
    do {
        lda_ax(ram::slot_priority, 0x4382);     // again: LDA slot_priority,X
        op::lsr_a(0x4383);                      // LSR A
        op::lsr_a(0x4384);                      // LSR A
        cmp_z(ram::saved_x, 0x4386);            // CMP saved_x
        if (!branch(0x4386, !flag_z(), 0x438D)) // BNE next
            stop_slot(0x4388);
        op::dex(0x438E);                        // next: DEX
    } while (branch(0x438E, !flag_n(), 0x437F));  // BPL again
    plp(0x4390);                                // PLP
    rts();                                      // RTS
}

// Stops every slot that plays the sound of command code A, when the code starts a sound.
void cmd_stop_sound() {
    php_sei(0x4392);
    op::tay(0x4395);                            // TAY
    lda_ay(rom::command_kinds, 0x4398);         // LDA command_kinds,Y
    cmp_i(0x07, 0x439A);                        // CMP #7
    if (!branch(0x439A, !flag_z(), 0x43B2)) {   // BNE out
        lda_ay(rom::command_params, 0x439F);    // LDA command_params,Y
        sta_z(ram::saved_x, 0x43A1);            // STA saved_x
        ldx_i(0x17, 0x43A3);                    // LDX #23
        do {
            lda_ax(ram::slot_sound, 0x43A6);    // again: LDA slot_sound,X
            cmp_z(ram::saved_x, 0x43A8);        // CMP saved_x
            if (!branch(0x43A8, !flag_z(), 0x43AF))  // BNE next
                stop_slot(0x43AA);
            op::dex(0x43B0);                    // next: DEX
        } while (branch(0x43B0, !flag_n(), 0x43A3));  // BPL again
    }
    plp(0x43B2);                                // out: PLP
    rts();                                      // RTS
}

// Stops every slot of one channel list: A = player set x 16 + list.
void cmd_stop_channel() {
    op::pha(0x43B5);                            // PHA
    op::lsr_a(0x43B6);                          // LSR A (x4)
    op::lsr_a(0x43B7);
    op::lsr_a(0x43B8);
    op::lsr_a(0x43B9);
    op::tay(0x43BA);                            // TAY
    op::pla(0x43BB);                            // PLA
    and_i(0x0F, 0x43BD);                        // AND #$0F
    clc(0x43BE);                                // CLC
    adc_ay(rom::player_first_list, 0x43C1);     // ADC player_first_list,Y
    op::tax(0x43C2);                            // TAX
    php_sei(0x43C2);
    for (;;) {
        lda_ax(ram::slot_next, 0x43C7);         // again: LDA slot_next,X
        if (branch(0x43C7, flag_z(), 0x43D2)) break;  // BEQ out
        op::tax(0x43CA);                        // TAX
        op::dex(0x43CB);                        // DEX
        stop_slot(0x43CB);
        branch(0x43D0, true, 0x43C4);           // BNE again
    }
    plp(0x43D2);                                // out: PLP
    rts();                                      // RTS
}

// Releases every slot that plays the sound of command code A, when the code starts a sound.
void cmd_release_sound() {
    php_sei(0x43D9);
    op::tax(0x43DC);                            // TAX
    lda_ax(rom::command_kinds, 0x43DF);         // LDA command_kinds,X
    cmp_i(0x07, 0x43E1);                        // CMP #7
    if (!branch(0x43E1, !flag_z(), 0x440E)) {   // BNE out
        lda_ax(rom::command_params, 0x43E6);    // LDA command_params,X
        sta_z(ram::saved_x, 0x43E8);            // STA saved_x
        ldy_i(0x17, 0x43EA);                    // LDY #23
        do {
            cmp_ay(ram::slot_sound, 0x43ED);    // again: CMP slot_sound,Y (A = the sound)
            if (!branch(0x43ED, !flag_z(), 0x440B)) {  // BNE next
                release(0x43EF);
                lda_z(ram::saved_x, 0x440B);    // LDA saved_x
            }
            op::dey(0x440C);                    // next: DEY
        } while (branch(0x440C, !flag_n(), 0x43EA));  // BPL again
    }
    plp(0x440E);                                // out: PLP
    rts();                                      // RTS
}

// Releases every slot of class A.
void cmd_release_class() {
    php_sei(0x4410);
    sta_z(ram::saved_x, 0x4414);                // STA saved_x
    ldy_i(0x17, 0x4416);                        // LDY #23
    do {
        lda_ay(ram::slot_priority, 0x4419);     // again: LDA slot_priority,Y
        op::lsr_a(0x441A);                      // LSR A
        op::lsr_a(0x441B);                      // LSR A
        cmp_z(ram::saved_x, 0x441D);            // CMP saved_x
        if (!branch(0x441D, !flag_z(), 0x4439)) // BNE next
            release(0x441F);
        op::dey(0x443A);                        // next: DEY
    } while (branch(0x443A, !flag_n(), 0x4416));  // BPL again
    plp(0x443C);                                // PLP
    rts();                                      // RTS
}

// Runs one track opcode on the first slot of a channel list that plays a given sound, from
// the 4-byte record at slot_commands + A: opcode - 0x80, operand, a sound-starting command
// code, list number. Opcodes 0x88-0x89, 0x8D-0x91, 0x96-0x98 and 0xBB up are refused.
void cmd_62dc() {
    op::tax(0x4462);                            // TAX
    lda_ax(rom::slot_commands, 0x4465);         // LDA slot_commands,X
    // The accepted ranges: below 8, 10-12, 18-21, 25-58. The refusals branch to the RTS just
    // before this routine.
    struct Bound { u8 limit; bool accept; };
    static constexpr Bound BOUNDS[] = {{8, true}, {10, false}, {13, true}, {18, false},
                                       {22, true}, {25, false}};
    u16 pc = 0x4465;
    bool accepted = false, decided = false;
    for (const Bound& b : BOUNDS) {
        cmp_i(b.limit, pc + 2);                 // CMP #limit
        if (branch(pc + 2, !flag_c(), b.accept ? 0x4481 : 0x4460)) {  // BCC
            accepted = b.accept;
            decided = true;
            break;
        }
        pc += 4;
    }
    if (!decided) {
        cmp_i(59, 0x447F);                      // CMP #59
        accepted = !branch(0x447F, flag_c(), 0x4460);  // BCS refuse
    }
    if (!accepted) {
        rts();                                  // the RTS at 0x4460
        return;
    }
    op::asl_a(0x4482);                          // ok: ASL A
    op::tay(0x4483);                            // TAY
    lda_ax(rom::slot_commands + 1, 0x4486);     // LDA slot_commands+1,X
    sta_a(ram::command_operand, 0x4489);        // STA command_operand
    stx_z(ram::saved_x, 0x448B);                // STX saved_x
    lda_ax(rom::slot_commands + 2, 0x448E);     // LDA slot_commands+2,X
    op::tax(0x448F);                            // TAX
    lda_ax(rom::command_kinds, 0x4492);         // LDA command_kinds,X
    cmp_i(0x07, 0x4494);                        // CMP #7
    if (branch(0x4494, !flag_z(), 0x4460)) {    // BNE to the RTS at 0x4460
        rts();
        return;
    }
    lda_ax(rom::command_params, 0x4499);        // LDA command_params,X
    sta_a(ram::command_sound, 0x449C);          // STA command_sound
    ldx_z(ram::saved_x, 0x449E);                // LDX saved_x
    lda_ax(rom::slot_commands + 3, 0x44A1);     // LDA slot_commands+3,X
    clc(0x44A2);                                // CLC
    adc_i(ram::LIST_HEADS, 0x44A4);             // ADC #24
    op::tax(0x44A5);                            // TAX
    jmp(at::kind_slots);                        // JMP kind_slots
}

// The body of cmd_set_18 and cmd_add_18: track_globals byte (variable_index & 0x0F) set to,
// or added, variable_value, both of entry A.
void set_or_add_18(u16 at, bool add) {
    op::tay(at + 1);                            // TAY
    lda_ay(rom::variable_index, at + 4);        // LDA variable_index,Y
    and_i(0x0F, at + 6);                        // AND #$0F
    op::tax(at + 7);                            // TAX
    lda_ay(rom::variable_value, at + 10);       // LDA variable_value,Y
    u16 pc = at + 10;
    if (add) {
        clc(pc + 1);                            // CLC
        adc_zx(ram::track_globals, pc + 3);     // ADC track_globals,X
        pc += 3;
    }
    sta_zx(ram::track_globals, pc + 2);         // STA track_globals,X
    rts();                                      // RTS
}

void cmd_set_18() { set_or_add_18(0x4351, false); }
void cmd_add_18() { set_or_add_18(0x435E, true); }

// priority_floor = 4 A.
void cmd_set_13() {
    op::asl_a(0x434D);                          // ASL A
    op::asl_a(0x434E);                          // ASL A
    sta_z(ram::priority_floor, 0x4350);         // STA priority_floor
    rts();                                      // RTS
}

// Continues at command_routines entry A (not range-tested).
void cmd_table() {
    op::asl_a(0x436F);                          // ASL A
    op::tay(0x4370);                            // TAY
    lda_ay(rom::command_routines + 1, 0x4373);  // LDA command_routines+1,Y
    op::pha(0x4374);                            // PHA
    lda_ay(rom::command_routines, 0x4377);      // LDA command_routines,Y
    op::pha(0x4378);                            // PHA
    rts_jump();                                 // RTS
}

// Mixer bits: speech gain (bits 5-7) and music gain (bits 0-4); the music gain goes to the
// mixer at once unless it shares a bit with speech_state (the speech feeder restores it).
//
//   mixer (0x187A): xxx----- speech gain   ---xxxxx music gain
void cmd_mask() {
    op::tax(0x461F);                            // TAX
    and_i(0xE0, 0x4621);                        // AND #$E0
    sta_z(ram::mixer_speech_gain, 0x4623);      // STA mixer_speech_gain
    op::txa(0x4624);                            // TXA
    and_i(0x1F, 0x4626);                        // AND #$1F
    sta_z(ram::mixer_music_gain, 0x4628);       // STA mixer_music_gain
    and_z(ram::speech_state, 0x462A);           // AND speech_state
    if (!branch(0x462A, !flag_z(), 0x4631)) {   // BNE out
        lda_z(ram::mixer_music_gain, 0x462E);   // LDA mixer_music_gain
        sta_a(io::mixer, 0x4631);               // STA $187A
    }
    rts();                                      // out: RTS
}

}  // namespace

// Registration table of this file's routines.
const Routine* sound_command(int& count) {
    static const Routine table[] = {
        {0x57AC, "nmi", nmi, KIND_INTERRUPT},
        {0x4333, "do_command", do_command, KIND_SUBROUTINE},
        {0x44CD, "send_main", send_main, KIND_SUBROUTINE},
        {0x4445, "queue_reply", queue_reply, KIND_SUBROUTINE},
        {0x4443, "reply_55", reply_55, KIND_JUMPED},
        {0x44BD, "nmi_done", nmi_done, KIND_JUMPED},
        {0x44B8, "nmi_b9", nmi_b9, KIND_SYSTEM_COMMAND},
        {0x44A8, "nmi_status", nmi_status, KIND_SYSTEM_COMMAND},
        {0x44E3, "cmd_start_sound", cmd_start_sound, KIND_SUBROUTINE},
        {0x461D, "cmd_none", cmd_none, KIND_SUBROUTINE},
        {0x4379, "cmd_stop_class", cmd_stop_class, KIND_SUBROUTINE},
        {0x4410, "cmd_release_class", cmd_release_class, KIND_SUBROUTINE},
        {0x4392, "cmd_stop_sound", cmd_stop_sound, KIND_SUBROUTINE},
        {0x43D9, "cmd_release_sound", cmd_release_sound, KIND_SUBROUTINE},
        {0x43B4, "cmd_stop_channel", cmd_stop_channel, KIND_SUBROUTINE},
        {0x4461, "cmd_62dc", cmd_62dc, KIND_SUBROUTINE},
        {0x4351, "cmd_set_18", cmd_set_18, KIND_SUBROUTINE},
        {0x435E, "cmd_add_18", cmd_add_18, KIND_SUBROUTINE},
        {0x434C, "cmd_set_13", cmd_set_13, KIND_SUBROUTINE},
        {0x436E, "cmd_table", cmd_table, KIND_SUBROUTINE},
        {0x461E, "cmd_mask", cmd_mask, KIND_SUBROUTINE},
    };
    count = static_cast<int>(sizeof table / sizeof table[0]);
    return table;
}

}  // namespace sound
