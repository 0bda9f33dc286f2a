// The sound program's skeleton: the reset entry with its power-on tests, the start-up, the
// main loop that sends queued replies and runs queued commands, the periodic interrupt and the
// sequencer and chip reset.
//
//   sound_status (0x0002):
//   7 6 5 4 3 2 1 0
//   | | | | | | | +- status asked (nmi_status), cleared by every main-loop pass
//   | | | | | | +--- YM2151 timed out (wait_ym), cleared by sound_reset
//   | | | | | +----- no periodic IRQ at power-on, or status asked; cleared by every IRQ
//   | | | | +------- bad RAM in pages 0x08-0x0F
//   | | | +--------- bad RAM in pages 0x02-0x07
//   | | +----------- 0xC000-0xFFFF does not sum to 0xFF
//   | +------------- 0x8000-0xBFFF does not sum to 0xFF
//   +--------------- 0x4000-0x7FFF does not sum to 0xFF
#include "sound/program.h"

namespace sound {
namespace {

using namespace ins;
using s65rt::S;
using s65rt::SR;

void restart();

// The failed-RAM stop: reply 0x10, then a jump to itself for ever (interrupts still served).
void hang_bad_ram() {
    lda_i(0x10, 0x4159);                        // LDA #$10
    sta_a(io::reply_latch, 0x415C);             // STA $1874
    for (;;) jmp_local(0x415C);                 // JMP *
}

// Power-on: chip reset, the RAM, ROM and periodic-interrupt tests (or the short path when the
// speech chip reports busy), the input services and rings, then restart.
void reset() {
    sei(0x4001);                                // SEI
    cld(0x4002);                                // CLD
    ldx_i(0xFF, 0x4004);                        // LDX #$FF
    txs(0x4005);                                // TXS
    stx_a(io::chip_reset, 0x4008);              // STX $187E
    op::inx(0x4009);                            // INX
    stx_a(io::chip_reset, 0x400C);              // STX $187E
    op::dex(0x400D);                            // DEX
    stx_a(io::chip_reset, 0x4010);              // STX $187E
    op::inx(0x4011);                            // INX
    lda_i(0x04, 0x4013);                        // LDA #4
    bit_a(io::status, 0x4016);                  // BIT $1840: speech chip busy?
    if (!branch(0x4016, flag_z(), 0x4024)) {    // BEQ full
        // Short path: clear the zero page only.
        op::txa(0x4019);                        // TXA
        do {
            sta_zx(0x00, 0x401B);               // STA $00,X
            op::inx(0x401C);                    // INX
        } while (branch(0x401C, !flag_z(), 0x4019));  // BNE
        jsr(0x401E, at::ack_irq);               // JSR ack_irq
        jmp_local(0x40B2);                      // JMP start
    } else {
        // Zero page: a failed compare stops the program.
        ldy_i(0x00, 0x4026);                    // LDY #0
        do {
            lda_i(0x01, 0x4028);                // LDA #1
            do {
                sta_ay(0x0000, 0x402B);         // STA $0000,Y
                cmp_ay(0x0000, 0x402E);         // CMP $0000,Y
                if (branch(0x402E, !flag_z(), 0x4047)) {  // BNE bad
                    jmp_local(0x4157);          // bad: JMP hang_bad_ram
                    hang_bad_ram();
                }
                eor_i(0xFF, 0x4032);            // EOR #$FF
                sta_ay(0x0000, 0x4035);         // STA $0000,Y
                cmp_ay(0x0000, 0x4038);         // CMP $0000,Y
                if (branch(0x4038, !flag_z(), 0x4047)) {  // BNE bad
                    jmp_local(0x4157);
                    hang_bad_ram();
                }
                eor_i(0xFF, 0x403C);            // EOR #$FF
                op::asl_a(0x403D);              // ASL A
            } while (branch(0x403D, !flag_c(), 0x4028));  // BCC
            sta_ay(0x0000, 0x4042);             // STA $0000,Y (A = 0)
            op::iny(0x4043);                    // INY
        } while (branch(0x4043, !flag_z(), 0x4026));      // BNE
        branch(0x4045, true, 0x404A);           // BEQ pages
        // Pages 1-15: a failed compare records the page.
        sta_z(ram::work_pointer, 0x404C);       // pages: STA $0E
        sta_z(ram::sound_status, 0x404E);       // STA sound_status
        ldx_i(0x01, 0x4050);                    // LDX #1
        do {
            stx_z(ram::work_pointer + 1, 0x4052);  // STX $0F
            ldy_i(0x00, 0x4054);                // LDY #0
            do {
                lda_i(0x01, 0x4056);            // LDA #1
                do {
                    sta_iy(ram::work_pointer, 0x4058);  // STA ($0E),Y
                    cmp_iy(ram::work_pointer, 0x405A);  // CMP ($0E),Y
                    if (!branch(0x405A, flag_z(), 0x405F))  // BEQ
                        jsr(0x405C, 0x4142);    // JSR bad_ram_page
                    eor_i(0xFF, 0x4061);        // EOR #$FF
                    sta_iy(ram::work_pointer, 0x4063);
                    cmp_iy(ram::work_pointer, 0x4065);
                    if (!branch(0x4065, flag_z(), 0x406A))
                        jsr(0x4067, 0x4142);
                    eor_i(0xFF, 0x406C);        // EOR #$FF
                    op::asl_a(0x406D);          // ASL A
                } while (branch(0x406D, !flag_c(), 0x4056));  // BCC
                sta_iy(ram::work_pointer, 0x4071);  // STA ($0E),Y (A = 0)
                op::iny(0x4072);                // INY
            } while (branch(0x4072, !flag_z(), 0x4054));      // BNE
            op::inx(0x4075);                    // INX
            cpx_i(0x10, 0x4077);                // CPX #16
        } while (branch(0x4077, !flag_z(), 0x4050));          // BNE
        // The three 16 KB pieces of the program image.
        ldx_i(0xFF, 0x407B);                    // LDX #$FF
        txs(0x407C);                            // TXS
        ldx_i(0x40, 0x407E);                    // LDX #$40
        lda_i(0x80, 0x4080);                    // LDA #$80
        jsr(0x4080, 0x415F);                    // JSR rom_checksum
        lda_i(0x40, 0x4085);                    // LDA #$40
        jsr(0x4085, 0x415F);
        lda_i(0x20, 0x408A);                    // LDA #$20
        jsr(0x408A, 0x415F);
        // The periodic interrupt: wait for the first tick, at most 65,536 passes.
        lda_i(0xFF, 0x408F);                    // LDA #$FF
        sta_z(ram::irq_test_flag, 0x4091);      // STA irq_test_flag
        jsr(0x4091, at::ack_irq);               // JSR ack_irq
        lda_i(0x00, 0x4096);                    // LDA #0
        sta_z(ram::irq_count, 0x4098);          // STA irq_count
        sta_z(ram::work_pointer, 0x409A);       // STA $0E
        sta_z(ram::work_pointer + 1, 0x409C);   // STA $0F
        cli(0x409D);                            // CLI
        for (;;) {
            lda_z(ram::irq_count, 0x409F);      // wait: LDA irq_count
            if (branch(0x409F, !flag_z(), 0x40B2)) break;  // BNE start
            nop(0x40A2);                        // NOP
            nop(0x40A3);                        // NOP
            nop(0x40A4);                        // NOP
            inc_z(ram::work_pointer, 0x40A6);   // INC $0E
            if (branch(0x40A6, !flag_z(), 0x409D)) continue;  // BNE wait
            inc_z(ram::work_pointer + 1, 0x40AA);  // INC $0F
            if (branch(0x40AA, !flag_z(), 0x409D)) continue;  // BNE wait
            lda_i(0x04, 0x40AE);                // LDA #4: no IRQ came
            ora_z(ram::sound_status, 0x40B0);   // ORA sound_status
            sta_z(ram::sound_status, 0x40B2);   // STA sound_status
            break;
        }
    }
    // start: both paths.
    sei(0x40B3);                                // SEI
    lda_i(0x00, 0x40B5);                        // LDA #0
    sta_z(ram::irq_test_flag, 0x40B7);          // STA irq_test_flag
    jsr(0x40B7, at::system_init);               // JSR system_init
    lda_i(0xFF, 0x40BC);                        // LDA #$FF
    sta_a(ram::receive_mode, 0x40BF);           // STA receive_mode
    ldx_i(0x00, 0x40C1);                        // LDX #0
    stx_z(ram::priority_floor, 0x40C3);         // STX priority_floor
    stx_a(ram::reply_head, 0x40C6);             // STX reply_head
    stx_a(ram::reply_tail, 0x40C9);             // STX reply_tail
    stx_a(ram::command_head, 0x40CC);           // STX command_head
    stx_a(ram::command_tail, 0x40CF);           // STX command_tail
    lda_a(io::command_latch, 0x40D2);           // LDA $1860: a command sent meanwhile is dropped
    lda_i(0xFF, 0x40D4);                        // LDA #$FF
    sta_a(io::reply_latch, 0x40D7);             // STA $1874: the first reply
    jmp(at::restart);                           // JMP restart
}

// Records a failed RAM byte of page X (A = the test value): page 1 stops the program, pages
// 8-15 set bit 3 and pages 2-7 bit 4 of sound_status. A, X and Y are kept.
void bad_ram_page() {
    cpx_i(0x01, 0x4144);                        // CPX #1
    if (branch(0x4144, flag_z(), 0x4157)) {     // BEQ hang_bad_ram
        hang_bad_ram();
        return;
    }
    op::pha(0x4147);                            // PHA
    cpx_i(0x08, 0x4149);                        // CPX #8
    if (branch(0x4149, !flag_c(), 0x4151)) {    // BCC low
        lda_i(0x10, 0x4153);                    // low: LDA #$10
    } else {
        lda_i(0x08, 0x414D);                    // LDA #8
        ora_z(ram::sound_status, 0x414F);       // ORA sound_status
        branch(0x414F, true, 0x4153);           // BNE store
    }
    sta_z(ram::sound_status, 0x4155);           // store: STA sound_status
    op::pla(0x4156);                            // PLA
    rts();                                      // RTS
}

// Sums 64 pages from page X without carries; a sum other than 0xFF ORs A into sound_status.
// Returns X advanced by 64.
void rom_checksum() {
    sta_z(ram::saved_x, 0x4161);                // STA saved_x
    lda_i(0x3F, 0x4163);                        // LDA #$3F
    sta_z(ram::work_byte, 0x4165);              // STA work_byte
    lda_i(0x00, 0x4167);                        // LDA #0
    sta_z(ram::work_pointer, 0x4169);           // STA $0E
    do {
        ldy_i(0x00, 0x416B);                    // page: LDY #0
        stx_z(ram::work_pointer + 1, 0x416D);   // STX $0F
        do {
            clc(0x416E);                        // byte: CLC
            adc_iy(ram::work_pointer, 0x4170);  // ADC ($0E),Y
            op::iny(0x4171);                    // INY
        } while (branch(0x4171, !flag_z(), 0x416D));  // BNE byte
        op::inx(0x4174);                        // INX
        dec_z(ram::work_byte, 0x4176);          // DEC work_byte
    } while (branch(0x4176, !flag_n(), 0x4169));      // BPL page
    cmp_i(0xFF, 0x417A);                        // CMP #$FF
    if (!branch(0x417A, flag_z(), 0x4182)) {    // BEQ out
        lda_z(ram::saved_x, 0x417E);            // LDA saved_x
        ora_z(ram::sound_status, 0x4180);       // ORA sound_status
        sta_z(ram::sound_status, 0x4182);       // STA sound_status
    }
    rts();                                      // out: RTS
}

// The periodic tick: acknowledge, speech mixer restore, tick work, input services.
void irq() {
    op::pha(0x4188);                            // PHA
    op::txa(0x4189);                            // TXA
    op::pha(0x418A);                            // PHA
    cld(0x418B);                                // CLD
    sta_a(io::irq_ack, 0x418E);                 // STA $1878
    lda_z(ram::sound_status, 0x4190);           // LDA sound_status
    and_i(0xFB, 0x4192);                        // AND #$FB
    sta_z(ram::sound_status, 0x4194);           // STA sound_status
    lda_z(ram::irq_test_flag, 0x4196);          // LDA irq_test_flag
    bool work = true;
    if (!branch(0x4196, flag_z(), 0x419D)) {    // BEQ normal
        inc_z(ram::irq_count, 0x419A);          // INC irq_count (the power-on test waits)
        jmp_local(0x41BE);                      // JMP out
        work = false;
    } else {
        tsx(0x419E);                            // normal: TSX
        lda_ax(0x0103, 0x41A1);                 // LDA $0103,X: the pushed status
        and_i(0x10, 0x41A3);                    // AND #$10 (B is never set here)
        if (branch(0x41A3, !flag_z(), 0x41BE)) work = false;  // BNE out
    }
    if (work) {
        op::tya(0x41A6);                        // TYA
        op::pha(0x41A7);                        // PHA
        inc_z(ram::irq_count, 0x41A9);          // INC irq_count
        lda_z(ram::mixer_restore_timer, 0x41AB);  // LDA mixer_restore_timer
        if (!branch(0x41AB, flag_z(), 0x41B6)) {  // BEQ work
            dec_z(ram::mixer_restore_timer, 0x41AF);  // DEC mixer_restore_timer
            if (!branch(0x41AF, !flag_z(), 0x41B6)) {  // BNE work
                lda_z(ram::mixer_music_gain, 0x41B3);  // LDA mixer_music_gain
                sta_a(io::mixer, 0x41B6);       // STA $187A
            }
        }
        jsr(0x41B6, at::irq_work);              // work: JSR irq_work
        jsr(0x41B9, at::irq_system);            // JSR irq_system
        op::pla(0x41BD);                        // PLA
        op::tay(0x41BE);                        // TAY
    }
    op::pla(0x41BF);                            // out: PLA
    op::tax(0x41C0);                            // TAX
    op::pla(0x41C1);                            // PLA
    rti();                                      // RTI
}

// Tick work: three speech feeds, the player sets of this tick (1 on odd ticks, 0 and 2 on even
// ones), and a fourth speech feed whose RTS returns to irq.
void irq_work() {
    jsr(0x41C8, at::speech);                    // JSR speech
    jsr(0x41CB, at::speech);
    jsr(0x41CE, at::speech);
    lda_z(ram::irq_count, 0x41D3);              // LDA irq_count
    op::lsr_a(0x41D4);                          // LSR A
    if (!branch(0x41D4, !flag_c(), 0x41DE)) {   // BCC even
        ldx_i(0x01, 0x41D8);                    // LDX #1
        jsr(0x41D8, at::player);                // JSR player
        jmp(at::speech);                        // JMP speech
        return;
    }
    ldx_i(0x00, 0x41E0);                        // even: LDX #0
    jsr(0x41E0, at::player);                    // JSR player
    ldx_i(0x02, 0x41E5);                        // LDX #2
    jsr(0x41E5, at::player);                    // JSR player
    jmp(at::speech);                            // JMP speech
}

// The sequencer, the rings and the sound chips to idle, with the interrupt masked: node pool,
// channel lists, slot priorities and pitches, then each player set's chip (a POKEY for output
// kind 0, the YM2151 for any other kind).
void sound_reset() {
    php(0x41EC);                                // PHP
    sei(0x41ED);                                // SEI
    jsr(0x41ED, at::node_list);                 // JSR node_list
    lda_i(0x00, 0x41F2);                        // LDA #0
    sta_a(ram::reply_head, 0x41F5);             // STA reply_head
    sta_a(ram::reply_tail, 0x41F8);             // STA reply_tail
    sta_a(ram::reply_overflow, 0x41FB);         // STA reply_overflow
    sta_a(ram::speech_head, 0x41FE);            // STA speech_head
    sta_a(ram::speech_tail, 0x4201);            // STA speech_tail
    ldx_i(0x27, 0x4203);                        // LDX #39
    do {
        sta_ax(ram::slot_next, 0x4206);         // STA slot_next,X
        op::dex(0x4207);                        // DEX
    } while (branch(0x4207, !flag_n(), 0x4203));  // BPL
    ldx_i(0x17, 0x420B);                        // LDX #23
    do {
        sta_ax(ram::slot_priority, 0x420E);     // STA slot_priority,X
        sta_ax(ram::slot_pitch, 0x4211);        // STA slot_pitch,X
        sta_ax(ram::slot_pitch_hi, 0x4214);     // STA slot_pitch_hi,X
        sta_ax(ram::slot_fraction, 0x4217);     // STA slot_fraction,X
        sta_ax(ram::slot_volume_bits, 0x421A);  // STA slot_volume_bits,X
        op::dex(0x421B);                        // DEX
    } while (branch(0x421B, !flag_n(), 0x420B));  // BPL
    ldx_i(0x02, 0x421F);                        // LDX #2
    do {
        lda_ax(rom::player_base_lo, 0x4222);    // set: LDA player_base_lo,X
        sta_z(ram::output_base, 0x4224);        // STA output_base
        lda_ax(rom::player_base_hi, 0x4227);    // LDA player_base_hi,X
        sta_z(ram::output_base + 1, 0x4229);    // STA output_base+1
        lda_ax(rom::player_kind, 0x422C);       // LDA player_kind,X
        if (!branch(0x422C, !flag_z(), 0x425F)) {  // BNE ym
            // POKEY: AUDCTL 0, SKCTL 0 then 3, AUDCTL 0, AUDC4 down to AUDF1 0.
            ldy_i(0x08, 0x4230);                // LDY #8
            lda_i(0x00, 0x4232);                // LDA #0
            sta_iy(ram::output_base, 0x4234);   // STA (output_base),Y
            stx_z(ram::saved_x, 0x4236);        // STX saved_x
            lda_z(ram::output_base, 0x4238);    // LDA output_base
            sta_z(ram::saved_x2, 0x423A);       // STA $12
            clc(0x423B);                        // CLC
            adc_i(0x0F, 0x423D);                // ADC #$0F
            sta_z(ram::output_base, 0x423F);    // STA output_base
            ldy_i(0x00, 0x4241);                // LDY #0
            op::tya(0x4242);                    // TYA
            sta_iy(ram::output_base, 0x4244);   // STA (output_base),Y: SKCTL 0
            do {
                adc_i(0x01, 0x4246);            // count: ADC #1
                cmp_i(0x03, 0x4248);            // CMP #3
            } while (branch(0x4248, !flag_z(), 0x4244));  // BNE count
            sta_iy(ram::output_base, 0x424C);   // STA (output_base),Y: SKCTL 3
            ldx_z(ram::saved_x, 0x424E);        // LDX saved_x
            lda_z(ram::saved_x2, 0x4250);       // LDA $12
            sta_z(ram::output_base, 0x4252);    // STA output_base
            ldy_i(0x08, 0x4254);                // LDY #8
            lda_i(0x00, 0x4256);                // LDA #0
            sta_iy(ram::output_base, 0x4258);   // STA (output_base),Y: AUDCTL 0
            do {
                op::dey(0x4259);                // clear: DEY
                sta_iy(ram::output_base, 0x425B);  // STA (output_base),Y
            } while (branch(0x425B, !flag_z(), 0x4258));  // BNE clear
            branch(0x425D, true, 0x4292);       // BEQ next
        } else {
            // YM2151: key off channels 7 down to 0, each wait with a fresh time-out.
            jsr(0x425F, at::wait_ym);           // ym: JSR wait_ym
            lda_i(0x08, 0x4264);                // LDA #8
            sta_a(io::ym_address, 0x4267);      // STA $1850
            lda_i(0x00, 0x4269);                // LDA #0
            sta_z(ram::ym_dead, 0x426B);        // STA ym_dead
            jsr(0x426B, at::wait_ym);           // JSR wait_ym
            lda_i(0x08, 0x4270);                // LDA #8
            sta_a(io::ym_address, 0x4273);      // STA $1850
            lda_i(0x00, 0x4275);                // LDA #0
            sta_z(ram::ym_dead, 0x4277);        // STA ym_dead
            jsr(0x4277, at::wait_ym);           // JSR wait_ym
            ldy_i(0x07, 0x427C);                // LDY #7
            do {
                sta_z(ram::ym_dead, 0x427E);    // key: STA ym_dead (A = 0)
                jsr(0x427E, at::wait_ym);       // JSR wait_ym
                sty_a(io::ym_data, 0x4284);     // STY $1851
                op::dey(0x4285);                // DEY
            } while (branch(0x4285, !flag_n(), 0x427C));  // BPL key
            sta_z(ram::ym_dead, 0x4289);        // STA ym_dead
            lda_z(ram::sound_status, 0x428B);   // LDA sound_status
            and_i(0xFD, 0x428D);                // AND #$FD
            sta_z(ram::sound_status, 0x428F);   // STA sound_status
            jsr(0x428F, at::wait_ym);           // JSR wait_ym
        }
        op::dex(0x4293);                        // next: DEX
    } while (branch(0x4293, !flag_n(), 0x421F));  // BPL set
    plp(0x4296);                                // PLP
    rts();                                      // RTS
}

// The main program: speech, mixer and sequencer start-up, then the main loop for ever.
void restart() {
    jsr(0x40EA, at::speech_init);               // JSR speech_init
    lda_i(0xE0, 0x40EF);                        // LDA #$E0
    sta_z(ram::mixer_speech_gain, 0x40F1);      // STA mixer_speech_gain
    lda_i(0x1F, 0x40F3);                        // LDA #$1F
    sta_z(ram::mixer_music_gain, 0x40F5);       // STA mixer_music_gain
    sta_a(io::mixer, 0x40F8);                   // STA $187A
    jsr(0x40F8, at::sound_reset);               // JSR sound_reset
    resume_at(0x4101);                          // 40FB-4100: bytes the rewrite leaves out
    cli(0x4102);                                // CLI
    for (;;) {
        // One reply byte when the main CPU has read the last one.
        lda_z(ram::sound_status, 0x4104);       // loop: LDA sound_status
        and_i(0xFE, 0x4106);                    // AND #$FE
        sta_z(ram::sound_status, 0x4108);       // STA sound_status
        lda_i(0x02, 0x410A);                    // LDA #2
        bit_a(io::status, 0x410D);              // BIT $1840
        if (!branch(0x410D, !flag_z(), 0x4127)) {  // BNE commands
            ldy_a(ram::reply_head, 0x4112);     // LDY reply_head
            cpy_a(ram::reply_tail, 0x4115);     // CPY reply_tail
            if (!branch(0x4115, flag_z(), 0x4127)) {  // BEQ commands
                lda_ay(ram::reply_queue, 0x411A);  // LDA reply_queue,Y
                sta_a(io::reply_latch, 0x411D);    // STA $1874
                op::iny(0x411E);                // INY
                cpy_i(0x10, 0x4120);            // CPY #16
                if (!branch(0x4120, !flag_z(), 0x4124))  // BNE
                    ldy_i(0x00, 0x4124);        // LDY #0
                sty_a(ram::reply_head, 0x4127); // STY reply_head
            }
        }
        // One queued command.
        ldx_a(ram::command_head, 0x412A);       // commands: LDX command_head
        cpx_a(ram::command_tail, 0x412D);       // CPX command_tail
        if (branch(0x412D, flag_z(), 0x4102)) continue;  // BEQ loop
        op::inx(0x4130);                        // INX
        cpx_i(0x10, 0x4132);                    // CPX #16
        if (!branch(0x4132, !flag_z(), 0x4136)) // BNE
            ldx_i(0x00, 0x4136);                // LDX #0
        stx_a(ram::command_head, 0x4139);       // STX command_head
        ldy_ax(ram::command_queue, 0x413C);     // LDY command_queue,X
        jsr(0x413C, at::do_command);            // JSR do_command
        jmp_local(0x4102);                      // JMP loop
    }
}

}  // namespace

// Registration table of this file's routines.
const Routine* sound_main(int& count) {
    static const Routine table[] = {
        {0x4000, "reset", reset, KIND_RESET},
        {0x40EA, "restart", restart, KIND_RESTART},
        {0x4142, "bad_ram_page", bad_ram_page, KIND_SUBROUTINE},
        {0x415F, "rom_checksum", rom_checksum, KIND_SUBROUTINE},
        {0x4187, "irq", irq, KIND_INTERRUPT},
        {0x41C8, "irq_work", irq_work, KIND_SUBROUTINE},
        {0x41EB, "sound_reset", sound_reset, KIND_SUBROUTINE},
    };
    count = static_cast<int>(sizeof table / sizeof table[0]);
    return table;
}

}  // namespace sound
