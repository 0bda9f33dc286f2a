// Speech: the phrase feeder that the periodic interrupt calls four times a tick, the phrase
// set-up with the mixer lowered for it, the queue of waiting phrases and the start-up phrase.
//
//   speech_state (0x002F)   0x00 idle   0x80 set up   0xFF sending   0x01-0x11 trailing zeros
//
//   status 0x1840, read:  -----x-- the speech chip cannot take a byte (READY, active low)
//   0x1870 data byte      0x1872 write strobe released      0x1873 write strobe asserted
//   mixer 0x187A:         xxx----- speech gain   ---xx--- POKEY gain   -----xxx YM2151 gain
//   phrase_flags:         x------- switch register bit 2 while set up   ----xxxx music reduction
#include "sound/program.h"

namespace sound {
namespace {

using namespace ins;
using s65rt::S;

void speak();
void queue_phrase();

// Table read of the phrase set-up at `at`: phrase_table += X:A (the table base); the word
// there goes to `dest`.
void phrase_word(u16 at, u16 dest) {
    clc(at + 1);                                // +0   CLC
    adc_z(ram::phrase_table, at + 3);           // +1   ADC phrase_table
    sta_z(ram::phrase_table, at + 5);           // +3   STA phrase_table
    op::txa(at + 6);                            // +5   TXA
    adc_z(ram::phrase_table + 1, at + 8);       // +6   ADC phrase_table + 1
    sta_z(ram::phrase_table + 1, at + 10);      // +8   STA phrase_table + 1
    ldy_i(0x00, at + 12);                       // +10  LDY #$00
    lda_iy(ram::phrase_table, at + 14);         // +12  LDA (phrase_table),Y
    sta_z(dest, at + 16);                       // +14  STA dest
    op::iny(at + 17);                           // +16  INY
    lda_iy(ram::phrase_table, at + 19);         // +17  LDA (phrase_table),Y
    sta_z(dest + 1, at + 21);                   // +19  STA dest + 1
    return;
}

// The queuing part of cmd_speak: with the interrupt masked, A joins the ring of waiting
// phrases, or is dropped when seven already wait.
void queue_phrase() {
    php(0x5993);                                // 5992 PHP
    sei(0x5994);                                // 5993 SEI
    ldx_a(ram::speech_tail, 0x5997);            // 5994 LDX speech_tail
    op::inx(0x5998);                            // 5997 INX
    cpx_i(0x08, 0x599A);                        // 5998 CPX #$08
    if (branch(0x599A, !flag_c(), 0x599E)) goto room;  // 599A BCC room
    ldx_i(0x00, 0x599E);                        // 599C LDX #$00
room:
    cpx_a(ram::speech_head, 0x59A1);            // 599E CPX speech_head
    if (branch(0x59A1, flag_z(), 0x59A9)) goto full;  // 59A1 BEQ full: full: the phrase is dropped
    stx_a(ram::speech_tail, 0x59A6);            // 59A3 STX speech_tail
    sta_ax(ram::speech_queue, 0x59A9);          // 59A6 STA speech_queue,X
full:
    plp(0x59AA);                                // 59A9 PLP
    rts(); return;                              // 59AA RTS
}

// Sets phrase A up: switch bit 2 from its flags, start address and count from the two word
// tables, the mixer lowered by its level; with the interrupt masked.
void speak() {
    php(0x5904);                                // 5903 PHP
    sei(0x5905);                                // 5904 SEI
    op::tay(0x5906);                            // 5905 TAY
    lda_ay(rom::phrase_flags, 0x5909);          // 5906 LDA phrase_flags,Y
    op::pha(0x590A);                            // 5909 PHA
    if (branch(0x590A, !flag_n(), 0x5915)) goto clear;  // 590A BPL clear
    lda_z(ram::switch_copy, 0x590E);            // 590C LDA switch_copy
    ora_i(0x04, 0x5910);                        // 590E ORA #$04
    sta_a(io::switches, 0x5913);                // 5910 STA switches
    if (branch(0x5913, !flag_z(), 0x591E)) goto tables;  // 5913 BNE tables
clear:
    lda_z(ram::switch_copy, 0x5917);            // 5915 LDA switch_copy
    and_i(0xFB, 0x5919);                        // 5917 AND #$FB
    sta_z(ram::switch_copy, 0x591B);            // 5919 STA switch_copy
    sta_a(io::switches, 0x591E);                // 591B STA switches
tables:
    lda_ay(rom::phrase_index, 0x5921);          // 591E LDA phrase_index,Y
    ldx_i(0x00, 0x5923);                        // 5921 LDX #$00
    stx_z(ram::phrase_table + 1, 0x5925);       // 5923 STX phrase_table + 1
    op::asl_a(0x5926);                          // 5925 ASL A: 2 k, nine bits
    sta_z(ram::phrase_table, 0x5928);           // 5926 STA phrase_table
    rol_z(ram::phrase_table + 1, 0x592A);       // 5928 ROL phrase_table + 1
    ldx_i(0xC1, 0x592C);                        // 592A LDX #$C1
    lda_i(0xCD, 0x592E);                        // 592C LDA #$CD
    phrase_word(0x592E, ram::speech_pointer);   // 592E start address from 0xC1CD + 2 k
    lda_i(0x80, 0x5945);                        // 5943 LDA #$80
    sta_z(ram::speech_state, 0x5947);           // 5945 STA speech_state
    op::asl_a(0x5948);                          // 5947 ASL A: A = 0
    sta_z(ram::mixer_restore_timer, 0x594A);    // 5948 STA mixer_restore_timer
    op::tax(0x594B);                            // 594A TAX
    lda_i(0x7E, 0x594D);                        // 594B LDA #$7E
    phrase_word(0x594D, ram::speech_count);     // 594D count from 0xC24B + 2 k
    op::pla(0x5963);                            // 5962 PLA
    and_i(0x0F, 0x5965);                        // 5963 AND #$0F: level
    op::lsr_a(0x5966);                          // 5965 LSR A
    sta_z(ram::phrase_table + 1, 0x5968);       // 5966 STA phrase_table + 1: level >> 1
    op::lsr_a(0x5969);                          // 5968 LSR A
    sta_z(ram::phrase_table, 0x596B);           // 5969 STA phrase_table: level >> 2
    lda_z(ram::mixer_music_gain, 0x596D);       // 596B LDA mixer_music_gain
    and_i(0x07, 0x596F);                        // 596D AND #$07
    sec(0x5970);                                // 596F SEC
    sbc_z(ram::phrase_table + 1, 0x5972);       // 5970 SBC phrase_table + 1
    if (branch(0x5972, flag_c(), 0x5976)) goto music;  // 5972 BCS music
    lda_i(0x00, 0x5976);                        // 5974 LDA #$00
music:
    sta_z(ram::phrase_table + 1, 0x5978);       // 5976 STA phrase_table + 1
    lda_z(ram::mixer_music_gain, 0x597A);       // 5978 LDA mixer_music_gain
    and_i(0x18, 0x597C);                        // 597A AND #$18
    op::lsr_a(0x597D);                          // 597C LSR A
    op::lsr_a(0x597E);                          // 597D LSR A
    op::lsr_a(0x597F);                          // 597E LSR A
    sec(0x5980);                                // 597F SEC
    sbc_z(ram::phrase_table, 0x5982);           // 5980 SBC phrase_table
    if (branch(0x5982, flag_c(), 0x5986)) goto pokey;  // 5982 BCS pokey
    lda_i(0x00, 0x5986);                        // 5984 LDA #$00
pokey:
    op::asl_a(0x5987);                          // 5986 ASL A
    op::asl_a(0x5988);                          // 5987 ASL A
    op::asl_a(0x5989);                          // 5988 ASL A
    ora_z(ram::phrase_table + 1, 0x598B);       // 5989 ORA phrase_table + 1
    ora_z(ram::mixer_speech_gain, 0x598D);      // 598B ORA mixer_speech_gain
    sta_a(io::mixer, 0x5990);                   // 598D STA mixer
    plp(0x5991);                                // 5990 PLP
    rts(); return;                              // 5991 RTS
}

// Empties the queue, clears switch bit 2, releases the write strobe and sets up the 32-byte
// start-up phrase.
void speech_init() {
    php(0x5832);                                // 5831 PHP
    sei(0x5833);                                // 5832 SEI
    ldy_i(0x00, 0x5835);                        // 5833 LDY #$00
    sty_a(ram::speech_head, 0x5838);            // 5835 STY speech_head
    sty_a(ram::speech_tail, 0x583B);            // 5838 STY speech_tail
    lda_z(ram::switch_copy, 0x583D);            // 583B LDA switch_copy
    and_i(0xFB, 0x583F);                        // 583D AND #$FB
    sta_z(ram::switch_copy, 0x5841);            // 583F STA switch_copy
    sta_a(io::switches, 0x5844);                // 5841 STA switches
    sty_a(io::strobe_release, 0x5847);          // 5844 STY strobe_release: write strobe released
    lda_i(0xFF, 0x5849);                        // 5847 LDA #$FF
    sta_z(ram::speech_timeout, 0x584B);         // 5849 STA speech_timeout: time-out not armed
    lda_i(0x63, 0x584D);                        // 584B LDA #$63
    sta_z(ram::speech_pointer, 0x584F);         // 584D STA speech_pointer
    lda_i(0x58, 0x5851);                        // 584F LDA #$58
    sta_z(ram::speech_pointer + 1, 0x5853);     // 5851 STA speech_pointer + 1
    lda_i(0x20, 0x5855);                        // 5853 LDA #$20
    sta_z(ram::speech_count, 0x5857);           // 5855 STA speech_count
    sty_z(ram::speech_count + 1, 0x5859);       // 5857 STY speech_count + 1
    lda_z(ram::irq_count, 0x585B);              // 5859 LDA irq_count: read, not used
    lda_i(0x80, 0x585D);                        // 585B LDA #$80
    sta_z(ram::speech_state, 0x585F);           // 585D STA speech_state: set up, not started
    plp(0x5860);                                // 585F PLP
    rts(); return;                              // 5860 RTS
}

// One feeder step: when the chip can take a byte, the next one of the phrase (speak external
// first, 17 zeros after); a chip busy past the time-out queues the reply 0x55.
void speech() {
    lda_a(io::status, 0x5886);                  // 5883 LDA status
    and_i(0x04, 0x5888);                        // 5886 AND #$04
    if (branch(0x5888, flag_z(), 0x58A0)) goto ready;  // 5888 BEQ ready
    lda_z(ram::irq_count, 0x588C);              // 588A LDA irq_count
    op::lsr_a(0x588D);                          // 588C LSR A: half count, C = bit 0
    bit_z(ram::speech_timeout, 0x588F);         // 588D BIT speech_timeout
    if (branch(0x588F, !flag_n(), 0x5898)) goto armed;  // 588F BPL armed
    adc_i(0x10, 0x5893);                        // 5891 ADC #$10
    and_i(0x7F, 0x5895);                        // 5893 AND #$7F
    sta_z(ram::speech_timeout, 0x5897);         // 5895 STA speech_timeout: armed
    rts(); return;                              // 5897 RTS
armed:
    cmp_z(ram::speech_timeout, 0x589A);         // 5898 CMP speech_timeout
    if (branch(0x589A, flag_z(), 0x589D)) goto expired;  // 589A BEQ expired
    rts(); return;                              // 589C RTS
expired:
    jmp(at::reply_55); return;                  // 589D JMP reply_55
ready:
    lda_i(0xFF, 0x58A2);                        // 58A0 LDA #$FF
    sta_z(ram::speech_timeout, 0x58A4);         // 58A2 STA speech_timeout
    sta_a(io::strobe_release, 0x58A7);          // 58A4 STA strobe_release
    lda_z(ram::speech_state, 0x58A9);           // 58A7 LDA speech_state
    if (branch(0x58A9, flag_z(), 0x58DD)) goto idle;  // 58A9 BEQ idle
    cmp_i(0xFF, 0x58AD);                        // 58AB CMP #$FF
    if (branch(0x58AD, flag_z(), 0x58B9)) goto phrase;  // 58AD BEQ phrase
    cmp_i(0x80, 0x58B1);                        // 58AF CMP #$80
    if (branch(0x58B1, flag_z(), 0x58D5)) goto start;  // 58B1 BEQ start
    dec_z(ram::speech_state, 0x58B5);           // 58B3 DEC speech_state: trailing bytes
    lda_i(0x00, 0x58B7);                        // 58B5 LDA #$00
    if (branch(0x58B7, flag_z(), 0x58F5)) goto write;  // 58B7 BEQ write
phrase:
    ldy_i(0x00, 0x58BB);                        // 58B9 LDY #$00
    lda_iy(ram::speech_pointer, 0x58BD);        // 58BB LDA (speech_pointer),Y
    inc_z(ram::speech_pointer, 0x58BF);         // 58BD INC speech_pointer
    if (branch(0x58BF, !flag_z(), 0x58C3)) goto count;  // 58BF BNE count
    inc_z(ram::speech_pointer + 1, 0x58C3);     // 58C1 INC speech_pointer + 1
count:
    dec_z(ram::speech_count, 0x58C5);           // 58C3 DEC speech_count
    if (branch(0x58C5, !flag_z(), 0x58F5)) goto write;  // 58C5 BNE write
    dec_z(ram::speech_count + 1, 0x58C9);       // 58C7 DEC speech_count + 1
    if (branch(0x58C9, !flag_n(), 0x58F5)) goto write;  // 58C9 BPL write
    ldx_i(0x19, 0x58CD);                        // 58CB LDX #$19
    // The music level comes back 25 ticks later.
    stx_z(ram::mixer_restore_timer, 0x58CF);    // 58CD STX mixer_restore_timer
    ldx_i(0x11, 0x58D1);                        // 58CF LDX #$11
    stx_z(ram::speech_state, 0x58D3);           // 58D1 STX speech_state
    if (branch(0x58D3, !flag_z(), 0x58F5)) goto write;  // 58D3 BNE write
start:
    lda_i(0xFF, 0x58D7);                        // 58D5 LDA #$FF
    sta_z(ram::speech_state, 0x58D9);           // 58D7 STA speech_state
    lda_i(0x60, 0x58DB);                        // 58D9 LDA #$60: speak external
    if (branch(0x58DB, !flag_z(), 0x58F5)) goto write;  // 58DB BNE write
idle:
    ldx_a(ram::speech_head, 0x58E0);            // 58DD LDX speech_head
    cpx_a(ram::speech_tail, 0x58E3);            // 58E0 CPX speech_tail
    if (branch(0x58E3, flag_z(), 0x58F3)) goto nothing;  // 58E3 BEQ nothing
    op::inx(0x58E6);                            // 58E5 INX
    op::txa(0x58E7);                            // 58E6 TXA
    and_i(0x07, 0x58E9);                        // 58E7 AND #$07
    sta_a(ram::speech_head, 0x58EC);            // 58E9 STA speech_head
    op::tax(0x58ED);                            // 58EC TAX
    lda_ax(ram::speech_queue, 0x58F0);          // 58ED LDA speech_queue,X
    jmp_local(0x5903); speak(); return;         // 58F0 JMP speak
nothing:
    lda_i(0xFF, 0x58F5);                        // 58F3 LDA #$FF
write:
    sta_a(io::speech_data, 0x58F8);             // 58F5 STA speech_data
    sta_a(io::strobe_assert, 0x58FB);           // 58F8 STA strobe_assert
    rts(); return;                              // 58FB RTS
}

// Phrase A: at once when the feeder is idle, else queued.
void cmd_speak() {
    ldx_z(ram::speech_state, 0x58FE);           // 58FC LDX speech_state
    if (branch(0x58FE, flag_z(), 0x5903)) goto go;  // 58FE BEQ go: idle: the phrase starts at once
    jmp_local(0x5992); queue_phrase(); return;  // 5900 JMP queue_phrase
go:
    speak();
    return;
}

}  // namespace

// Registration table of this file's routines.
const Routine* sound_speech(int& count) {
    static const Routine table[] = {
        {0x5831, "speech_init", speech_init, KIND_SUBROUTINE},
        {0x5883, "speech", speech, KIND_SUBROUTINE},
        {0x58FC, "cmd_speak", cmd_speak, KIND_SUBROUTINE},
    };
    count = static_cast<int>(sizeof table / sizeof table[0]);
    return table;
}

}  // namespace sound
