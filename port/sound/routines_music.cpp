// The music tick: each player set's channel lists walked slot by slot (timers, track events,
// notes, glides, envelopes, the volume slide) and the results written to the YM2151 channels
// and the POKEY register pairs. Only the last slot of a list, the highest priority, is heard.
//
//   YM2151 0x08 key on/off:   -xxxx--- operators C2 C1 M2 M1 on     -----xxx channel
//   YM2151 0x20 + ch:          xx------ RL   --xxx--- FB   -----xxx CONNECT (carrier_masks)
//   channel_flags (0x0707):    --xx---- level step   -----x-- key on   ------x- key code and
//                              levels   -------x key off
//   POKEY AUDCTL (register 8): -x------ channel 1 full clock   --x----- channel 3 full clock
//                              ---x---- channels 1+2 joined    ----x--- channels 3+4 joined
//
// Envelopes of POKEY slots: entries (steps, rate) for the volume, (steps, rate low, rate high)
// for the pitch; 0xFF, n, b is a loop marker (the section b bytes back plays n + 1 times, for
// ever when n = 0); an all-zero entry ends the envelope.
#include "sound/program.h"

namespace sound {
namespace {

using namespace ins;
using s65rt::S;


// The low bytes of pair_lists' three lists of work bytes to clear (page 0x06).
constexpr u8 PAIR_ZERO[9] = {0xEC, 0xED, 0xE9, 0xEA, 0xF0, 0xEF, 0xF6, 0xF7, 0xF8};
constexpr u8 PAIR_AGAIN[6] = {0xE9, 0xEA, 0xF0, 0xEF, 0xF6, 0xF7};
constexpr u8 PAIR_QUIET[4] = {0xEF, 0xF0, 0xF6, 0xF7};

// The register pair from `first`: AUDF low, AUDF high, AUDC low, AUDC high.
void pair_values(u16 at, u8 first) {
    ldy_i(first, at + 2);                       // +0   LDY #first
    lda_a(ram::half_pitch + 1, at + 5);         // +2   LDA half_pitch + 1
    sta_iy(ram::output_base, at + 7);           // +5   STA (output_base),Y: AUDF low channel
    op::iny(at + 8);                            // +7   INY
    op::iny(at + 9);                            // +8   INY
    lda_a(ram::pitch_high, at + 12);            // +9   LDA pitch_high
    sta_iy(ram::output_base, at + 14);          // +12  STA (output_base),Y: AUDF high channel
    op::dey(at + 15);                           // +14  DEY
    lda_a(ram::half_volume, at + 18);           // +15  LDA half_volume
    sta_iy(ram::output_base, at + 20);          // +18  STA (output_base),Y: AUDC low channel
    op::iny(at + 21);                           // +20  INY
    op::iny(at + 22);                           // +21  INY
    lda_a(ram::half_volume + 1, at + 25);       // +22  LDA half_volume + 1
    sta_iy(ram::output_base, at + 27);          // +25  STA (output_base),Y: AUDC high channel
    return;
}

// Writes register base + current_channel from ym_shadow; the first of the three clears the
// carry before loading the base, the others after.
void shadow_write(u16 at, u8 base, bool carry_first) {
    if (carry_first) {
        clc(at + 1);                            // +0   CLC
        lda_i(base, at + 3);                    // +1   LDA #base
    } else {
        lda_i(base, at + 2);                    // +0   LDA #base
        clc(at + 3);                            // +2   CLC
    }
    adc_a(ram::current_channel, at + 6);        // +3   ADC current_channel
    op::tay(at + 7);                            // +6   TAY
    jsr(at + 7, at::wait_ym);                   // +7   JSR wait_ym
    sty_a(io::ym_address, at + 13);             // +10  STY ym_address
    lda_ay(ram::ym_shadow, at + 16);            // +13  LDA ym_shadow,Y
    sta_a(io::ym_data, at + 19);                // +16  STA ym_data
    return;
}

// One pass of every slot of a list, X = its first slot, list_previous = its head: the event
// timer, the track's events, the note and its length, the slide, and the chip values of the
// slot's output kind; a slot that is over leaves the list. Returns with X = the last entry.
void voice_list() {
slot:
    lda_ax(ram::slot_next, 0x4659);             // 4656 LDA slot_next,X
    if (branch(0x4659, flag_z(), 0x465D)) goto top;  // 4659 BEQ top
    lda_i(0xFF, 0x465D);                        // 465B LDA #$FF
top:
    // 0: the last slot of the list, the one heard.
    sta_z(ram::top_slot_flag, 0x465F);          // 465D STA top_slot_flag
    lda_ax(ram::slot_sound, 0x4662);            // 465F LDA slot_sound,X
    cmp_i(0xFF, 0x4664);                        // 4662 CMP #$FF
    if (branch(0x4664, flag_z(), 0x466B)) goto gone;  // 4664 BEQ gone
    lda_ax(ram::slot_priority, 0x4669);         // 4666 LDA slot_priority,X
    if (branch(0x4669, !flag_z(), 0x466E)) goto live;  // 4669 BNE live
gone:
    jmp_local(0x4B32); goto end;                // 466B JMP end
live:
    op::pha(0x466F);                            // 466E PHA
    and_i(0x01, 0x4671);                        // 466F AND #$01
    sta_a(ram::slot_half, 0x4674);              // 4671 STA slot_half
    op::tay(0x4675);                            // 4674 TAY
    op::pla(0x4676);                            // 4675 PLA
    sta_ay(ram::half_priority, 0x4679);         // 4676 STA half_priority,Y
    lda_i(0x00, 0x467B);                        // 4679 LDA #$00
    sta_a(ram::channel_flags, 0x467E);          // 467B STA channel_flags
    // the event's time
    lda_ax(ram::slot_time, 0x4681);             // 467E LDA slot_time,X
    sec(0x4682);                                // 4681 SEC
    sbc_ax(ram::slot_tempo, 0x4685);            // 4682 SBC slot_tempo,X
    sta_ax(ram::slot_time, 0x4688);             // 4685 STA slot_time,X
    if (branch(0x4688, flag_c(), 0x4692)) goto keyoff;  // 4688 BCS keyoff
    dec_ax(ram::slot_time_hi, 0x468D);          // 468A DEC slot_time_hi,X
    if (branch(0x468D, !flag_n(), 0x4692)) goto keyoff;  // 468D BPL keyoff
    jmp_local(0x4715); goto events;             // 468F JMP events
keyoff:
    lda_ax(ram::slot_keyoff, 0x4695);           // 4692 LDA slot_keyoff,X
    sec(0x4696);                                // 4695 SEC
    sbc_ax(ram::slot_tempo, 0x4699);            // 4696 SBC slot_tempo,X
    sta_ax(ram::slot_keyoff, 0x469C);           // 4699 STA slot_keyoff,X
    if (branch(0x469C, flag_c(), 0x46BC)) goto held;  // 469C BCS held
    dec_ax(ram::slot_keyoff_hi, 0x46A1);        // 469E DEC slot_keyoff_hi,X
    if (branch(0x46A1, !flag_n(), 0x46BC)) goto held;  // 46A1 BPL held
    lda_i(0x7F, 0x46A5);                        // 46A3 LDA #$7F
    sta_ax(ram::slot_keyoff_hi, 0x46A8);        // 46A5 STA slot_keyoff_hi,X
    lda_i(0x01, 0x46AA);                        // 46A8 LDA #$01
    sta_a(ram::channel_flags, 0x46AD);          // 46AA STA channel_flags: key off
    lda_a(ram::output_kind, 0x46B0);            // 46AD LDA output_kind
    cmp_i(0x02, 0x46B2);                        // 46B0 CMP #$02
    if (branch(0x46B2, flag_z(), 0x46C6)) goto ym;  // 46B2 BEQ ym
    lda_a(ram::slot_half, 0x46B7);              // 46B4 LDA slot_half
    if (branch(0x46B7, flag_z(), 0x46C3)) goto pk;  // 46B7 BEQ pk
    jmp_local(0x4ACE); goto vol0;               // 46B9 JMP vol0
held:
    lda_a(ram::output_kind, 0x46BF);            // 46BC LDA output_kind
    cmp_i(0x02, 0x46C1);                        // 46BF CMP #$02
    if (branch(0x46C1, flag_z(), 0x46C6)) goto ym;  // 46C1 BEQ ym
pk:
    jmp_local(0x4951); goto pokey;              // 46C3 JMP pokey
    // a YM2151 pass without events: the slide's interval, the glide
ym:
    lda_ax(ram::slot_loops, 0x46C9);            // 46C6 LDA slot_loops,X
    if (branch(0x46C9, !flag_z(), 0x46EA)) goto decay;  // 46C9 BNE decay
    lda_ax(ram::slot_slide_time, 0x46CE);       // 46CB LDA slot_slide_time,X
    ora_ax(ram::slot_slide_time_hi, 0x46D1);    // 46CE ORA slot_slide_time_hi,X
    if (branch(0x46D1, flag_z(), 0x4706)) goto still;  // 46D1 BEQ still
    lda_ax(ram::slot_envelope, 0x46D6);         // 46D3 LDA slot_envelope,X
    sec(0x46D7);                                // 46D6 SEC
    sbc_ax(ram::slot_tempo, 0x46DA);            // 46D7 SBC slot_tempo,X
    sta_ax(ram::slot_envelope, 0x46DD);         // 46DA STA slot_envelope,X
    if (branch(0x46DD, flag_c(), 0x46EA)) goto decay;  // 46DD BCS decay
    dec_ax(ram::slot_envelope + 0x18, 0x46E2);  // 46DF DEC slot_envelope + 0x18,X
    if (branch(0x46E2, !flag_n(), 0x46EA)) goto decay;  // 46E2 BPL decay
    jsr(0x46E4, at::slide);                     // 46E4 JSR slide
    op::tya(0x46E8);                            // 46E7 TYA
    // A volume step was applied.
    if (branch(0x46E8, !flag_z(), 0x46F5)) goto refresh;  // 46E8 BNE refresh
decay:
    lda_ax(ram::slot_slide_decay, 0x46ED);      // 46EA LDA slot_slide_decay,X
    if (branch(0x46ED, flag_z(), 0x4703)) goto ynext;  // 46ED BEQ ynext
    lda_z(ram::irq_count, 0x46F1);              // 46EF LDA irq_count
    and_i(0x06, 0x46F3);                        // 46F1 AND #$06
    if (branch(0x46F3, !flag_z(), 0x4703)) goto ynext;  // 46F3 BNE ynext
refresh:
    lda_ax(ram::slot_pitch, 0x46F8);            // 46F5 LDA slot_pitch,X
    if (branch(0x46F8, flag_z(), 0x4703)) goto ynext;  // 46F8 BEQ ynext
    sta_a(ram::half_pitch, 0x46FD);             // 46FA STA half_pitch
    lda_ax(ram::slot_duration, 0x4700);         // 46FD LDA slot_duration,X
    jsr(0x4700, at::ym_values);                 // 4700 JSR ym_values
ynext:
    jmp_local(0x4AC0); goto next;               // 4703 JMP next
still:
    lda_ax(ram::slot_sound, 0x4709);            // 4706 LDA slot_sound,X
    cmp_i(0xFE, 0x470B);                        // 4709 CMP #$FE
    if (branch(0x470B, !flag_z(), 0x46EA)) goto decay;  // 470B BNE decay
    lda_i(0xFF, 0x470F);                        // 470D LDA #$FF
    // Released and its slide over: the slot ends.
    sta_ax(ram::slot_sound, 0x4712);            // 470F STA slot_sound,X
    jmp_local(0x4B32); goto end;                // 4712 JMP end
    // the events of this tick
events:
    // Event_pointer = slot_track, which moves on by 2.
    lda_ax(ram::slot_track, 0x4718);            // 4715 LDA slot_track,X
    sta_z(ram::event_pointer, 0x471A);          // 4718 STA event_pointer
    lda_ax(ram::slot_track_hi, 0x471D);         // 471A LDA slot_track_hi,X
    sta_z(ram::event_pointer + 1, 0x471F);      // 471D STA event_pointer + 1
    clc(0x4720);                                // 471F CLC
    lda_ax(ram::slot_track, 0x4723);            // 4720 LDA slot_track,X
    adc_i(0x02, 0x4725);                        // 4723 ADC #$02
    sta_ax(ram::slot_track, 0x4728);            // 4725 STA slot_track,X
    if (branch(0x4728, !flag_c(), 0x472D)) goto read;  // 4728 BCC read
    inc_ax(ram::slot_track_hi, 0x472D);         // 472A INC slot_track_hi,X
read:
    ldy_i(0x00, 0x472F);                        // 472D LDY #$00
    lda_iy(ram::event_pointer, 0x4731);         // 472F LDA (event_pointer),Y
    if (branch(0x4731, !flag_n(), 0x4746)) goto note;  // 4731 BPL note
    jsr(0x4733, at::note_command);              // 4733 JSR note_command
    if (branch(0x4736, !flag_c(), 0x473B)) goto stopped;  // 4736 BCC stopped
    jmp_local(0x4715); goto events;             // 4738 JMP events: the handler says go on
stopped:
    ldy_a(ram::slot_half, 0x473E);              // 473B LDY slot_half
    lda_i(0x00, 0x4740);                        // 473E LDA #$00
    sta_ay(ram::half_priority, 0x4743);         // 4740 STA half_priority,Y
    jmp_local(0x4AC0); goto next;               // 4743 JMP next
note:
    ldy_a(ram::slot_half, 0x4749);              // 4746 LDY slot_half
    if (branch(0x4749, flag_z(), 0x474F)) goto shift;  // 4749 BEQ shift
    cmp_i(0x00, 0x474D);                        // 474B CMP #$00
    if (branch(0x474D, flag_z(), 0x4753)) goto rest;  // 474D BEQ rest
shift:
    clc(0x4750);                                // 474F CLC
    adc_ax(ram::slot_transpose, 0x4753);        // 4750 ADC slot_transpose,X
rest:
    sta_z(ram::saved_x2, 0x4755);               // 4753 STA saved_x2: the note
    ldy_a(ram::output_kind, 0x4758);            // 4755 LDY output_kind
    cpy_i(0x02, 0x475A);                        // 4758 CPY #$02
    if (branch(0x475A, !flag_z(), 0x4786)) goto pnote;  // 475A BNE pnote
    lda_i(0x00, 0x475E);                        // 475C LDA #$00
    sta_ax(ram::slot_glide_offset, 0x4761);     // 475E STA slot_glide_offset,X
    lda_z(ram::saved_x2, 0x4763);               // 4761 LDA saved_x2
    if (branch(0x4763, flag_z(), 0x476B)) goto glide;  // 4763 BEQ glide
    lda_ax(ram::slot_pitch, 0x4768);            // 4765 LDA slot_pitch,X
    sec(0x4769);                                // 4768 SEC
    sbc_z(ram::saved_x2, 0x476B);               // 4769 SBC saved_x2: old note minus new
glide:
    sta_ax(ram::slot_glide_offset_hi, 0x476E);  // 476B STA slot_glide_offset_hi,X
    lda_z(ram::saved_x2, 0x4770);               // 476E LDA saved_x2
    sta_ax(ram::slot_pitch, 0x4773);            // 4770 STA slot_pitch,X
    ldy_z(ram::top_slot_flag, 0x4775);          // 4773 LDY top_slot_flag
    if (branch(0x4775, !flag_z(), 0x47CD)) goto length;  // 4775 BNE length
    sta_a(ram::half_pitch, 0x477A);             // 4777 STA half_pitch
    ldy_a(ram::current_channel, 0x477D);        // 477A LDY current_channel
    lda_ax(ram::slot_connection, 0x4780);       // 477D LDA slot_connection,X
    sta_ay(ram::ym_shadow + 0x20, 0x4783);      // 4780 STA ym_shadow + 0x20,Y
    jmp_local(0x47CD); goto length;             // 4783 JMP length
pnote:
    lda_a(ram::slot_half, 0x4789);              // 4786 LDA slot_half
    if (branch(0x4789, flag_z(), 0x47B1)) goto byte;  // 4789 BEQ byte
    lda_z(ram::saved_x2, 0x478D);               // 478B LDA saved_x2
    op::asl_a(0x478E);                          // 478D ASL A
    op::tay(0x478F);                            // 478E TAY
    sec(0x4790);                                // 478F SEC
    lda_ax(ram::slot_pitch, 0x4793);            // 4790 LDA slot_pitch,X
    sbc_ay(rom::period_table, 0x4796);          // 4793 SBC period_table,Y
    sta_ax(ram::slot_glide_offset, 0x4799);     // 4796 STA slot_glide_offset,X
    lda_ax(ram::slot_pitch_hi, 0x479C);         // 4799 LDA slot_pitch_hi,X
    sbc_ay(rom::period_table + 1, 0x479F);      // 479C SBC period_table + 1,Y
    sta_ax(ram::slot_glide_offset_hi, 0x47A2);  // 479F STA slot_glide_offset_hi,X
    lda_ay(rom::period_table, 0x47A5);          // 47A2 LDA period_table,Y
    sta_ax(ram::slot_pitch, 0x47A8);            // 47A5 STA slot_pitch,X
    lda_ay(rom::period_table + 1, 0x47AB);      // 47A8 LDA period_table + 1,Y
    sta_ax(ram::slot_pitch_hi, 0x47AE);         // 47AB STA slot_pitch_hi,X
    jmp_local(0x47CD); goto length;             // 47AE JMP length
byte:
    ldy_i(0x00, 0x47B3);                        // 47B1 LDY #$00
    lda_z(ram::saved_x2, 0x47B5);               // 47B3 LDA saved_x2
    sec(0x47B6);                                // 47B5 SEC
    sbc_ax(ram::slot_pitch, 0x47B9);            // 47B6 SBC slot_pitch,X
    sta_ax(ram::slot_glide_offset, 0x47BC);     // 47B9 STA slot_glide_offset,X: new note minus old
    if (branch(0x47BC, !flag_n(), 0x47BF)) goto sign;  // 47BC BPL sign
    op::dey(0x47BF);                            // 47BE DEY
sign:
    op::tya(0x47C0);                            // 47BF TYA
    sta_ax(ram::slot_glide_offset_hi, 0x47C3);  // 47C0 STA slot_glide_offset_hi,X
    lda_z(ram::saved_x2, 0x47C5);               // 47C3 LDA saved_x2
    sta_ax(ram::slot_pitch, 0x47C8);            // 47C5 STA slot_pitch,X
    lda_i(0x00, 0x47CA);                        // 47C8 LDA #$00
    sta_ax(ram::slot_pitch_hi, 0x47CD);         // 47CA STA slot_pitch_hi,X
length:
    ldy_i(0x01, 0x47CF);                        // 47CD LDY #$01
    lda_iy(ram::event_pointer, 0x47D1);         // 47CF LDA (event_pointer),Y
    // The duration byte, for the slide and ym_values.
    sta_z(ram::saved_x, 0x47D3);                // 47D1 STA saved_x
    if (branch(0x47D3, !flag_z(), 0x47FC)) goto timed;  // 47D3 BNE timed
    lda_ax(ram::slot_call_stack, 0x47D8);       // 47D5 LDA slot_call_stack,X: a return
    if (branch(0x47D8, !flag_z(), 0x47DD)) goto back;  // 47D8 BNE back
    jmp_local(0x4B32); goto end;                // 47DA JMP end
back:
    op::pha(0x47DE);                            // 47DD PHA
    jsr(0x47DE, at::node_addr);                 // 47DE JSR node_addr
    lda_iy(ram::node_pointer, 0x47E3);          // 47E1 LDA (node_pointer),Y
    sta_ax(ram::slot_call_stack, 0x47E6);       // 47E3 STA slot_call_stack,X
    lda_z(ram::free_node, 0x47E8);              // 47E6 LDA free_node
    sta_iy(ram::node_pointer, 0x47EA);          // 47E8 STA (node_pointer),Y
    op::pla(0x47EB);                            // 47EA PLA
    sta_z(ram::free_node, 0x47ED);              // 47EB STA free_node
    op::iny(0x47EE);                            // 47ED INY
    lda_iy(ram::node_pointer, 0x47F0);          // 47EE LDA (node_pointer),Y
    sta_ax(ram::slot_track, 0x47F3);            // 47F0 STA slot_track,X
    op::iny(0x47F4);                            // 47F3 INY
    lda_iy(ram::node_pointer, 0x47F6);          // 47F4 LDA (node_pointer),Y
    sta_ax(ram::slot_track_hi, 0x47F9);         // 47F6 STA slot_track_hi,X
    jmp_local(0x4715); goto events;             // 47F9 JMP events: on after the call
timed:
    lda_ax(ram::slot_priority, 0x47FF);         // 47FC LDA slot_priority,X
    and_i(0x02, 0x4801);                        // 47FF AND #$02
    ora_a(ram::slot_half, 0x4804);              // 4801 ORA slot_half
    if (branch(0x4804, !flag_z(), 0x4838)) goto table;  // 4804 BNE table
    lda_i(0x00, 0x4808);                        // 4806 LDA #$00: raw length: (d & 0x7F) x 32
    sta_ax(ram::slot_shape, 0x480B);            // 4808 STA slot_shape,X
    sta_ax(ram::slot_glide_offset, 0x480E);     // 480B STA slot_glide_offset,X
    sta_ax(ram::slot_glide_offset_hi, 0x4811);  // 480E STA slot_glide_offset_hi,X
    lda_z(ram::saved_x, 0x4813);                // 4811 LDA saved_x
    and_i(0x7F, 0x4815);                        // 4813 AND #$7F
    op::lsr_a(0x4816);                          // 4815 LSR A
    op::lsr_a(0x4817);                          // 4816 LSR A
    op::lsr_a(0x4818);                          // 4817 LSR A
    sta_z(ram::work_pointer + 1, 0x481A);       // 4818 STA work_pointer + 1
    lda_z(ram::saved_x, 0x481C);                // 481A LDA saved_x
    op::asl_a(0x481D);                          // 481C ASL A
    op::asl_a(0x481E);                          // 481D ASL A
    op::asl_a(0x481F);                          // 481E ASL A
    op::asl_a(0x4820);                          // 481F ASL A
    op::asl_a(0x4821);                          // 4820 ASL A
    clc(0x4822);                                // 4821 CLC
    adc_ax(ram::slot_time, 0x4825);             // 4822 ADC slot_time,X
    sta_ax(ram::slot_time, 0x4828);             // 4825 STA slot_time,X
    lda_ax(ram::slot_time_hi, 0x482B);          // 4828 LDA slot_time_hi,X
    adc_z(ram::work_pointer + 1, 0x482D);       // 482B ADC work_pointer + 1
    sta_ax(ram::slot_time_hi, 0x4830);          // 482D STA slot_time_hi,X
    lda_z(ram::saved_x, 0x4832);                // 4830 LDA saved_x
    sta_ax(ram::slot_duration, 0x4835);         // 4832 STA slot_duration,X
    jmp_local(0x48C2); goto slide9;             // 4835 JMP slide9
table:
    lda_z(ram::saved_x, 0x483A);                // 4838 LDA saved_x
    and_i(0x0F, 0x483C);                        // 483A AND #$0F
    op::asl_a(0x483D);                          // 483C ASL A
    op::tay(0x483E);                            // 483D TAY
    clc(0x483F);                                // 483E CLC
    lda_ax(ram::slot_time, 0x4842);             // 483F LDA slot_time,X
    adc_ay(rom::duration_table, 0x4845);        // 4842 ADC duration_table,Y
    sta_ax(ram::slot_time, 0x4848);             // 4845 STA slot_time,X
    lda_ax(ram::slot_time_hi, 0x484B);          // 4848 LDA slot_time_hi,X
    adc_ay(rom::duration_table + 1, 0x484E);    // 484B ADC duration_table + 1,Y
    sta_ax(ram::slot_time_hi, 0x4851);          // 484E STA slot_time_hi,X
    bit_z(ram::saved_x, 0x4853);                // 4851 BIT saved_x
    if (branch(0x4853, !flag_v(), 0x486E)) goto whole;  // 4853 BVC whole
    // Dotted: half the word again.
    lda_ay(rom::duration_table + 1, 0x4858);    // 4855 LDA duration_table + 1,Y
    op::lsr_a(0x4859);                          // 4858 LSR A
    sta_z(ram::work_pointer + 1, 0x485B);       // 4859 STA work_pointer + 1
    lda_ay(rom::duration_table, 0x485E);        // 485B LDA duration_table,Y
    op::ror_a(0x485F);                          // 485E ROR A
    clc(0x4860);                                // 485F CLC
    adc_ax(ram::slot_time, 0x4863);             // 4860 ADC slot_time,X
    sta_ax(ram::slot_time, 0x4866);             // 4863 STA slot_time,X
    lda_z(ram::work_pointer + 1, 0x4868);       // 4866 LDA work_pointer + 1
    adc_ax(ram::slot_time_hi, 0x486B);          // 4868 ADC slot_time_hi,X
    sta_ax(ram::slot_time_hi, 0x486E);          // 486B STA slot_time_hi,X
whole:
    lda_i(0x7F, 0x4870);                        // 486E LDA #$7F
    sta_ax(ram::slot_keyoff_hi, 0x4873);        // 4870 STA slot_keyoff_hi,X
    bit_z(ram::saved_x, 0x4875);                // 4873 BIT saved_x
    if (branch(0x4875, flag_n(), 0x48A1)) goto tied;  // 4875 BMI tied: a tie has no key-off point
    lda_ax(ram::slot_tempo, 0x487A);            // 4877 LDA slot_tempo,X
    op::asl_a(0x487B);                          // 487A ASL A
    sta_z(ram::work_pointer, 0x487D);           // 487B STA work_pointer
    lda_i(0x00, 0x487F);                        // 487D LDA #$00
    op::rol_a(0x4880);                          // 487F ROL A
    sta_z(ram::work_pointer + 1, 0x4882);       // 4880 STA work_pointer + 1
    sec(0x4883);                                // 4882 SEC
    lda_ax(ram::slot_time, 0x4886);             // 4883 LDA slot_time,X
    sbc_z(ram::work_pointer, 0x4888);           // 4886 SBC work_pointer
    sta_ax(ram::slot_keyoff, 0x488B);           // 4888 STA slot_keyoff,X
    lda_ax(ram::slot_time_hi, 0x488E);          // 488B LDA slot_time_hi,X
    sbc_z(ram::work_pointer + 1, 0x4890);       // 488E SBC work_pointer + 1
    sta_ax(ram::slot_keyoff_hi, 0x4893);        // 4890 STA slot_keyoff_hi,X
    lda_z(ram::saved_x, 0x4895);                // 4893 LDA saved_x
    and_i(0x30, 0x4897);                        // 4895 AND #$30
    cmp_i(0x10, 0x4899);                        // 4897 CMP #$10
    if (branch(0x4899, !flag_z(), 0x48A1)) goto tied;  // 4899 BNE tied
    lsr_ax(ram::slot_keyoff_hi, 0x489E);        // 489B LSR slot_keyoff_hi,X: staccato
    ror_ax(ram::slot_keyoff, 0x48A1);           // 489E ROR slot_keyoff,X
tied:
    lda_ax(ram::slot_duration, 0x48A4);         // 48A1 LDA slot_duration,X
    if (branch(0x48A4, !flag_n(), 0x48AD)) goto fresh;  // 48A4 BPL fresh
    lda_ax(ram::slot_slide_decay, 0x48A9);      // 48A6 LDA slot_slide_decay,X
    if (branch(0x48A9, !flag_z(), 0x48C2)) goto slide9;  // 48A9 BNE slide9: the glide goes on
    if (branch(0x48AB, flag_z(), 0x48BA)) goto noglide;  // 48AB BEQ noglide
fresh:
    lda_z(ram::saved_x, 0x48AF);                // 48AD LDA saved_x
    and_i(0x38, 0x48B1);                        // 48AF AND #$38
    op::asl_a(0x48B2);                          // 48B1 ASL A
    sta_ax(ram::slot_shape, 0x48B5);            // 48B2 STA slot_shape,X
    lda_i(0x04, 0x48B7);                        // 48B5 LDA #$04
    sta_a(ram::channel_flags, 0x48BA);          // 48B7 STA channel_flags: key on
noglide:
    lda_i(0x00, 0x48BC);                        // 48BA LDA #$00
    sta_ax(ram::slot_glide_offset, 0x48BF);     // 48BC STA slot_glide_offset,X
    sta_ax(ram::slot_glide_offset_hi, 0x48C2);  // 48BF STA slot_glide_offset_hi,X
slide9:
    lda_ax(ram::slot_slide_time, 0x48C5);       // 48C2 LDA slot_slide_time,X
    ora_ax(ram::slot_slide_time_hi, 0x48C8);    // 48C5 ORA slot_slide_time_hi,X
    if (branch(0x48C8, flag_z(), 0x48D0)) goto unslid;  // 48C8 BEQ unslid
    jsr(0x48CA, at::slide);                     // 48CA JSR slide
    jmp_local(0x48DF); goto output;             // 48CD JMP output
unslid:
    lda_ax(ram::slot_sound, 0x48D3);            // 48D0 LDA slot_sound,X
    cmp_i(0xFE, 0x48D5);                        // 48D3 CMP #$FE
    if (branch(0x48D5, !flag_z(), 0x48DF)) goto output;  // 48D5 BNE output
    lda_i(0xFF, 0x48D9);                        // 48D7 LDA #$FF
    sta_ax(ram::slot_sound, 0x48DC);            // 48D9 STA slot_sound,X
    jmp_local(0x4B32); goto end;                // 48DC JMP end
output:
    lda_a(ram::output_kind, 0x48E2);            // 48DF LDA output_kind
    cmp_i(0x02, 0x48E4);                        // 48E2 CMP #$02
    if (branch(0x48E4, !flag_z(), 0x48F1)) goto penv;  // 48E4 BNE penv
    lda_z(ram::saved_x, 0x48E8);                // 48E6 LDA saved_x
    sta_ax(ram::slot_duration, 0x48EB);         // 48E8 STA slot_duration,X
    jsr(0x48EB, at::ym_values);                 // 48EB JSR ym_values
    jmp_local(0x4AC0); goto next;               // 48EE JMP next
penv:
    ldy_ax(ram::slot_duration, 0x48F4);         // 48F1 LDY slot_duration,X
    lda_z(ram::saved_x, 0x48F6);                // 48F4 LDA saved_x
    sta_ax(ram::slot_duration, 0x48F9);         // 48F6 STA slot_duration,X
    op::tya(0x48FA);                            // 48F9 TYA
    if (branch(0x48FA, flag_n(), 0x4951)) goto pokey;  // 48FA BMI pokey: tied: the envelopes go on
    lda_i(0x00, 0x48FE);                        // 48FC LDA #$00: the envelopes start again
    sta_ax(ram::slot_envelope + 0x30, 0x4901);  // 48FE STA slot_envelope + 0x30,X
    sta_ax(ram::slot_envelope + 0x48, 0x4904);  // 4901 STA slot_envelope + 0x48,X
    sta_ax(ram::slot_envelope + 0x60, 0x4907);  // 4904 STA slot_envelope + 0x60,X
    sta_ax(ram::slot_loops, 0x490A);            // 4907 STA slot_loops,X
    lda_ax(ram::slot_levels + 0x30, 0x490D);    // 490A LDA slot_levels + 0x30,X
    sta_z(ram::work_pointer, 0x490F);           // 490D STA work_pointer
    lda_ax(ram::slot_levels + 0x48, 0x4912);    // 490F LDA slot_levels + 0x48,X
    sta_z(ram::work_pointer + 1, 0x4914);       // 4912 STA work_pointer + 1
    ldy_i(0x00, 0x4916);                        // 4914 LDY #$00
    lda_iy(ram::work_pointer, 0x4918);          // 4916 LDA (work_pointer),Y
    sta_ax(ram::slot_envelope + 0x18, 0x491B);  // 4918 STA slot_envelope + 0x18,X
    op::iny(0x491C);                            // 491B INY
    ora_iy(ram::work_pointer, 0x491E);          // 491C ORA (work_pointer),Y
    op::iny(0x491F);                            // 491E INY
    ora_iy(ram::work_pointer, 0x4921);          // 491F ORA (work_pointer),Y
    if (branch(0x4921, flag_z(), 0x4928)) goto poff;  // 4921 BEQ poff
    inc_ax(ram::slot_envelope + 0x18, 0x4926);  // 4923 INC slot_envelope + 0x18,X
    lda_i(0x02, 0x4928);                        // 4926 LDA #$02
poff:
    sta_ax(ram::slot_envelope, 0x492B);         // 4928 STA slot_envelope,X
    lda_i(0x00, 0x492D);                        // 492B LDA #$00
    sta_ax(ram::slot_voice, 0x4930);            // 492D STA slot_voice,X
    sta_ax(ram::slot_voice_hi, 0x4933);         // 4930 STA slot_voice_hi,X
    lda_ax(ram::slot_levels, 0x4936);           // 4933 LDA slot_levels,X
    sta_z(ram::work_pointer, 0x4938);           // 4936 STA work_pointer
    lda_ax(ram::slot_levels + 0x18, 0x493B);    // 4938 LDA slot_levels + 0x18,X
    sta_z(ram::work_pointer + 1, 0x493D);       // 493B STA work_pointer + 1
    ldy_i(0x00, 0x493F);                        // 493D LDY #$00
    lda_iy(ram::work_pointer, 0x4941);          // 493F LDA (work_pointer),Y
    sta_ax(ram::slot_connection, 0x4944);       // 4941 STA slot_connection,X
    op::iny(0x4945);                            // 4944 INY
    ora_iy(ram::work_pointer, 0x4947);          // 4945 ORA (work_pointer),Y
    if (branch(0x4947, flag_z(), 0x494E)) goto voff;  // 4947 BEQ voff
    inc_ax(ram::slot_connection, 0x494C);       // 4949 INC slot_connection,X
    lda_i(0x01, 0x494E);                        // 494C LDA #$01
voff:
    sta_ax(ram::slot_volume, 0x4951);           // 494E STA slot_volume,X
    // a POKEY pass
pokey:
    lda_a(ram::slot_half, 0x4954);              // 4951 LDA slot_half
    if (branch(0x4954, flag_z(), 0x4961)) goto tone;  // 4954 BEQ tone
    lda_ax(ram::slot_pitch, 0x4959);            // 4956 LDA slot_pitch,X
    ora_ax(ram::slot_pitch_hi, 0x495C);         // 4959 ORA slot_pitch_hi,X
    if (branch(0x495C, !flag_z(), 0x4961)) goto tone;  // 495C BNE tone
    jmp_local(0x4AAA); goto store;              // 495E JMP store: no period: volume 0
tone:
    lda_z(ram::irq_count, 0x4963);              // 4961 LDA irq_count
    and_i(0x06, 0x4965);                        // 4963 AND #$06
    if (branch(0x4965, !flag_z(), 0x4972)) goto penvl;  // 4965 BNE penvl
    lda_ax(ram::slot_glide_offset_hi, 0x496A);  // 4967 LDA slot_glide_offset_hi,X
    cmp_i(0x80, 0x496C);                        // 496A CMP #$80
    ror_ax(ram::slot_glide_offset_hi, 0x496F);  // 496C ROR slot_glide_offset_hi,X
    ror_ax(ram::slot_glide_offset, 0x4972);     // 496F ROR slot_glide_offset,X
penvl:
    lda_i(0x00, 0x4974);                        // 4972 LDA #$00
    sta_z(ram::work_byte, 0x4976);              // 4974 STA work_byte
    sta_z(ram::saved_x2, 0x4978);               // 4976 STA saved_x2: pitch-envelope addend
    ldy_ax(ram::slot_envelope, 0x497B);         // 4978 LDY slot_envelope,X
    if (branch(0x497B, !flag_z(), 0x4980)) goto pitch;  // 497B BNE pitch
    jmp_local(0x49FB); goto sum;                // 497D JMP sum
pitch:
    lda_ax(ram::slot_levels + 0x30, 0x4983);    // 4980 LDA slot_levels + 0x30,X
    sta_z(ram::work_pointer, 0x4985);           // 4983 STA work_pointer
    lda_ax(ram::slot_levels + 0x48, 0x4988);    // 4985 LDA slot_levels + 0x48,X
    sta_z(ram::work_pointer + 1, 0x498A);       // 4988 STA work_pointer + 1
    dec_ax(ram::slot_envelope + 0x18, 0x498D);  // 498A DEC slot_envelope + 0x18,X
    if (branch(0x498D, !flag_z(), 0x49B6)) goto prate;  // 498D BNE prate
    lda_i(0x80, 0x4991);                        // 498F LDA #$80
    sta_z(ram::saved_x, 0x4993);                // 4991 STA saved_x: three-byte entries
    lda_ax(ram::slot_loops, 0x4996);            // 4993 LDA slot_loops,X
    sta_z(ram::work_count, 0x4998);             // 4996 STA work_count
    jmp_local(0x4AD2); goto entry;              // 4998 JMP entry
pdone:
    op::tya(0x499C);                            // 499B TYA
    sta_ax(ram::slot_envelope, 0x499F);         // 499C STA slot_envelope,X
    lda_z(ram::work_count, 0x49A1);             // 499F LDA work_count
    sta_ax(ram::slot_loops, 0x49A4);            // 49A1 STA slot_loops,X
    lda_z(ram::work_pointer, 0x49A6);           // 49A4 LDA work_pointer
    sta_ax(ram::slot_levels + 0x30, 0x49A9);    // 49A6 STA slot_levels + 0x30,X
    lda_z(ram::work_pointer + 1, 0x49AB);       // 49A9 LDA work_pointer + 1
    sta_ax(ram::slot_levels + 0x48, 0x49AE);    // 49AB STA slot_levels + 0x48,X
    op::tya(0x49AF);                            // 49AE TYA
    if (branch(0x49AF, flag_z(), 0x49FB)) goto sum;  // 49AF BEQ sum: the envelope ended
    lda_z(ram::work_byte, 0x49B3);              // 49B1 LDA work_byte
    sta_ax(ram::slot_envelope + 0x18, 0x49B6);  // 49B3 STA slot_envelope + 0x18,X
prate:
    ldy_ax(ram::slot_envelope, 0x49B9);         // 49B6 LDY slot_envelope,X
    op::dey(0x49BA);                            // 49B9 DEY
    lda_iy(ram::work_pointer, 0x49BC);          // 49BA LDA (work_pointer),Y
    sta_z(ram::work_byte, 0x49BE);              // 49BC STA work_byte
    op::iny(0x49BF);                            // 49BE INY
    lda_iy(ram::work_pointer, 0x49C1);          // 49BF LDA (work_pointer),Y
    sta_z(ram::saved_x2, 0x49C3);               // 49C1 STA saved_x2
    ldy_i(0x00, 0x49C5);                        // 49C3 LDY #$00
    cmp_i(0x80, 0x49C7);                        // 49C5 CMP #$80
    if (branch(0x49C7, !flag_c(), 0x49CA)) goto up;  // 49C7 BCC up
    op::dey(0x49CA);                            // 49C9 DEY
up:
    sty_z(ram::work_count, 0x49CC);             // 49CA STY work_count: the rate times 8, 24 bits
    asl_z(ram::work_byte, 0x49CE);              // 49CC ASL work_byte
    rol_z(ram::saved_x2, 0x49D0);               // 49CE ROL saved_x2
    rol_z(ram::work_count, 0x49D2);             // 49D0 ROL work_count
    asl_z(ram::work_byte, 0x49D4);              // 49D2 ASL work_byte
    rol_z(ram::saved_x2, 0x49D6);               // 49D4 ROL saved_x2
    rol_z(ram::work_count, 0x49D8);             // 49D6 ROL work_count
    asl_z(ram::work_byte, 0x49DA);              // 49D8 ASL work_byte
    rol_z(ram::saved_x2, 0x49DC);               // 49DA ROL saved_x2
    rol_z(ram::work_count, 0x49DE);             // 49DC ROL work_count
    clc(0x49DF);                                // 49DE CLC
    lda_ax(ram::slot_envelope + 0x30, 0x49E2);  // 49DF LDA slot_envelope + 0x30,X
    adc_z(ram::work_byte, 0x49E4);              // 49E2 ADC work_byte
    sta_ax(ram::slot_envelope + 0x30, 0x49E7);  // 49E4 STA slot_envelope + 0x30,X
    lda_ax(ram::slot_envelope + 0x48, 0x49EA);  // 49E7 LDA slot_envelope + 0x48,X
    adc_z(ram::saved_x2, 0x49EC);               // 49EA ADC saved_x2
    sta_ax(ram::slot_envelope + 0x48, 0x49EF);  // 49EC STA slot_envelope + 0x48,X
    sta_z(ram::work_byte, 0x49F1);              // 49EF STA work_byte
    lda_ax(ram::slot_envelope + 0x60, 0x49F4);  // 49F1 LDA slot_envelope + 0x60,X
    adc_z(ram::work_count, 0x49F6);             // 49F4 ADC work_count
    sta_ax(ram::slot_envelope + 0x60, 0x49F9);  // 49F6 STA slot_envelope + 0x60,X
    // Addend: the sum's upper 16 bits.
    sta_z(ram::saved_x2, 0x49FB);               // 49F9 STA saved_x2
sum:
    clc(0x49FC);                                // 49FB CLC
    lda_ax(ram::slot_pitch, 0x49FF);            // 49FC LDA slot_pitch,X
    adc_z(ram::work_byte, 0x4A01);              // 49FF ADC work_byte
    sta_z(ram::work_byte, 0x4A03);              // 4A01 STA work_byte
    lda_ax(ram::slot_pitch_hi, 0x4A06);         // 4A03 LDA slot_pitch_hi,X
    adc_z(ram::saved_x2, 0x4A08);               // 4A06 ADC saved_x2
    sta_z(ram::saved_x2, 0x4A0A);               // 4A08 STA saved_x2
    clc(0x4A0B);                                // 4A0A CLC
    lda_z(ram::work_byte, 0x4A0D);              // 4A0B LDA work_byte
    adc_ax(ram::slot_glide_offset, 0x4A10);     // 4A0D ADC slot_glide_offset,X
    ldy_a(ram::slot_half, 0x4A13);              // 4A10 LDY slot_half
    sta_ay(ram::half_pitch, 0x4A16);            // 4A13 STA half_pitch,Y
    lda_z(ram::saved_x2, 0x4A18);               // 4A16 LDA saved_x2
    adc_ax(ram::slot_glide_offset_hi, 0x4A1B);  // 4A18 ADC slot_glide_offset_hi,X
    sta_a(ram::pitch_high, 0x4A1E);             // 4A1B STA pitch_high
    ldy_ax(ram::slot_volume, 0x4A21);           // 4A1E LDY slot_volume,X: the volume envelope
    if (branch(0x4A21, !flag_z(), 0x4A29)) goto volume;  // 4A21 BNE volume
base:
    lda_ax(ram::slot_fraction, 0x4A26);         // 4A23 LDA slot_fraction,X
    jmp_local(0x4AA7); goto bits;               // 4A26 JMP bits
volume:
    lda_ax(ram::slot_levels, 0x4A2C);           // 4A29 LDA slot_levels,X
    sta_z(ram::work_pointer, 0x4A2E);           // 4A2C STA work_pointer
    lda_ax(ram::slot_levels + 0x18, 0x4A31);    // 4A2E LDA slot_levels + 0x18,X
    sta_z(ram::work_pointer + 1, 0x4A33);       // 4A31 STA work_pointer + 1
    dec_ax(ram::slot_connection, 0x4A36);       // 4A33 DEC slot_connection,X
    if (branch(0x4A36, !flag_z(), 0x4A5F)) goto vrate;  // 4A36 BNE vrate
    lda_i(0x00, 0x4A3A);                        // 4A38 LDA #$00
    sta_z(ram::saved_x, 0x4A3C);                // 4A3A STA saved_x: two-byte entries
    lda_ax(ram::slot_voice_hi, 0x4A3F);         // 4A3C LDA slot_voice_hi,X
    sta_z(ram::work_count, 0x4A41);             // 4A3F STA work_count
    jmp_local(0x4AD2); goto entry;              // 4A41 JMP entry
vdone:
    op::tya(0x4A45);                            // 4A44 TYA
    sta_ax(ram::slot_volume, 0x4A48);           // 4A45 STA slot_volume,X
    lda_z(ram::work_count, 0x4A4A);             // 4A48 LDA work_count
    sta_ax(ram::slot_voice_hi, 0x4A4D);         // 4A4A STA slot_voice_hi,X
    lda_z(ram::work_pointer, 0x4A4F);           // 4A4D LDA work_pointer
    sta_ax(ram::slot_levels, 0x4A52);           // 4A4F STA slot_levels,X
    lda_z(ram::work_pointer + 1, 0x4A54);       // 4A52 LDA work_pointer + 1
    sta_ax(ram::slot_levels + 0x18, 0x4A57);    // 4A54 STA slot_levels + 0x18,X
    op::tya(0x4A58);                            // 4A57 TYA
    if (branch(0x4A58, flag_z(), 0x4A23)) goto base;  // 4A58 BEQ base
    lda_z(ram::work_byte, 0x4A5C);              // 4A5A LDA work_byte
    sta_ax(ram::slot_connection, 0x4A5F);       // 4A5C STA slot_connection,X
vrate:
    ldy_ax(ram::slot_volume, 0x4A62);           // 4A5F LDY slot_volume,X
    lda_iy(ram::work_pointer, 0x4A64);          // 4A62 LDA (work_pointer),Y
    clc(0x4A65);                                // 4A64 CLC
    adc_ax(ram::slot_voice, 0x4A68);            // 4A65 ADC slot_voice,X
    if (branch(0x4A68, !flag_v(), 0x4A70)) goto vsum;  // 4A68 BVC vsum
    lda_i(0x7F, 0x4A6C);                        // 4A6A LDA #$7F
    if (branch(0x4A6C, !flag_c(), 0x4A70)) goto vsum;  // 4A6C BCC vsum
    lda_i(0x80, 0x4A70);                        // 4A6E LDA #$80
vsum:
    sta_ax(ram::slot_voice, 0x4A73);            // 4A70 STA slot_voice,X
    ldy_ax(ram::slot_shape, 0x4A76);            // 4A73 LDY slot_shape,X
    clc(0x4A77);                                // 4A76 CLC
    adc_ay(rom::shape_table, 0x4A7A);           // 4A77 ADC shape_table,Y
    if (branch(0x4A7A, !flag_v(), 0x4A82)) goto shaped;  // 4A7A BVC shaped
    lda_i(0x7F, 0x4A7E);                        // 4A7C LDA #$7F
    if (branch(0x4A7E, !flag_c(), 0x4A82)) goto shaped;  // 4A7E BCC shaped
    lda_i(0x80, 0x4A82);                        // 4A80 LDA #$80
shaped:
    op::pha(0x4A83);                            // 4A82 PHA
    op::tya(0x4A84);                            // 4A83 TYA
    and_i(0x0F, 0x4A86);                        // 4A84 AND #$0F
    cmp_i(0x0F, 0x4A88);                        // 4A86 CMP #$0F
    if (branch(0x4A88, flag_z(), 0x4A8D)) goto last;  // 4A88 BEQ last
    inc_ax(ram::slot_shape, 0x4A8D);            // 4A8A INC slot_shape,X
last:
    op::pla(0x4A8E);                            // 4A8D PLA
    cmp_i(0x80, 0x4A90);                        // 4A8E CMP #$80
    op::ror_a(0x4A91);                          // 4A90 ROR A
    cmp_i(0x80, 0x4A93);                        // 4A91 CMP #$80
    op::ror_a(0x4A94);                          // 4A93 ROR A
    cmp_i(0x80, 0x4A96);                        // 4A94 CMP #$80
    op::ror_a(0x4A97);                          // 4A96 ROR A
    clc(0x4A98);                                // 4A97 CLC
    adc_ax(ram::slot_fraction, 0x4A9B);         // 4A98 ADC slot_fraction,X
    if (branch(0x4A9B, !flag_n(), 0x4AA1)) goto loud;  // 4A9B BPL loud
    lda_i(0x00, 0x4A9F);                        // 4A9D LDA #$00
    if (branch(0x4A9F, flag_z(), 0x4AA7)) goto bits;  // 4A9F BEQ bits
loud:
    cmp_i(0x10, 0x4AA3);                        // 4AA1 CMP #$10
    if (branch(0x4AA3, !flag_c(), 0x4AA7)) goto bits;  // 4AA3 BCC bits
    lda_i(0x0F, 0x4AA7);                        // 4AA5 LDA #$0F
bits:
    ora_ax(ram::slot_volume_bits, 0x4AAA);      // 4AA7 ORA slot_volume_bits,X
store:
    ldy_a(ram::slot_half, 0x4AAD);              // 4AAA LDY slot_half
    sta_ay(ram::half_volume, 0x4AB0);           // 4AAD STA half_volume,Y
    cpx_i(0x18, 0x4AB2);                        // 4AB0 CPX #$18
    if (branch(0x4AB2, flag_c(), 0x4AC0)) goto next;  // 4AB2 BCS next
    lda_ax(ram::slot_aux_hi, 0x4AB7);           // 4AB4 LDA slot_aux_hi,X
    sta_ay(ram::half_ctl_bits, 0x4ABA);         // 4AB7 STA half_ctl_bits,Y
    lda_ax(ram::slot_aux, 0x4ABD);              // 4ABA LDA slot_aux,X
    sta_ay(ram::half_ctl_mask, 0x4AC0);         // 4ABD STA half_ctl_mask,Y
next:
    lda_ax(ram::slot_next, 0x4AC3);             // 4AC0 LDA slot_next,X
    if (branch(0x4AC3, !flag_z(), 0x4AC6)) goto more;  // 4AC3 BNE more
    rts(); return;                              // 4AC5 RTS
more:
    stx_a(ram::list_previous, 0x4AC9);          // 4AC6 STX list_previous
    op::tax(0x4ACA);                            // 4AC9 TAX
    op::dex(0x4ACB);                            // 4ACA DEX
    jmp_local(0x4656); goto slot;               // 4ACB JMP slot
vol0:
    lda_i(0x00, 0x4AD0);                        // 4ACE LDA #$00
    if (branch(0x4AD0, flag_z(), 0x4AAA)) goto store;  // 4AD0 BEQ store
    // the next entry of an envelope (both envelopes; saved_x bit 7: three-byte entries)
entry:
    op::iny(0x4AD3);                            // 4AD2 INY
    lda_iy(ram::work_pointer, 0x4AD5);          // 4AD3 LDA (work_pointer),Y
    cmp_i(0xFF, 0x4AD7);                        // 4AD5 CMP #$FF
    if (branch(0x4AD7, !flag_z(), 0x4B01)) goto plain;  // 4AD7 BNE plain
    // A loop marker: 0xFF, count, distance back.
    lda_z(ram::work_count, 0x4ADB);             // 4AD9 LDA work_count
    if (branch(0x4ADB, !flag_z(), 0x4AE5)) goto again;  // 4ADB BNE again
    op::iny(0x4ADE);                            // 4ADD INY
    lda_iy(ram::work_pointer, 0x4AE0);          // 4ADE LDA (work_pointer),Y
    sta_z(ram::work_count, 0x4AE2);             // 4AE0 STA work_count
    op::dey(0x4AE3);                            // 4AE2 DEY
    if (branch(0x4AE3, flag_c(), 0x4AE9)) goto jump;  // 4AE3 BCS jump
again:
    dec_z(ram::work_count, 0x4AE7);             // 4AE5 DEC work_count
    if (branch(0x4AE7, flag_z(), 0x4AFC)) goto over;  // 4AE7 BEQ over
jump:
    op::iny(0x4AEA);                            // 4AE9 INY
    op::iny(0x4AEB);                            // 4AEA INY
    lda_iy(ram::work_pointer, 0x4AED);          // 4AEB LDA (work_pointer),Y
    eor_i(0xFF, 0x4AEF);                        // 4AED EOR #$FF
    sec(0x4AF0);                                // 4AEF SEC
    adc_z(ram::work_pointer, 0x4AF2);           // 4AF0 ADC work_pointer
    sta_z(ram::work_pointer, 0x4AF4);           // 4AF2 STA work_pointer
    lda_z(ram::work_pointer + 1, 0x4AF6);       // 4AF4 LDA work_pointer + 1
    adc_i(0xFF, 0x4AF8);                        // 4AF6 ADC #$FF
    sta_z(ram::work_pointer + 1, 0x4AFA);       // 4AF8 STA work_pointer + 1
    op::dey(0x4AFB);                            // 4AFA DEY
    op::dey(0x4AFC);                            // 4AFB DEY
over:
    op::iny(0x4AFD);                            // 4AFC INY
    op::iny(0x4AFE);                            // 4AFD INY
    jmp_local(0x4AD2); goto entry;              // 4AFE JMP entry
plain:
    op::pha(0x4B02);                            // 4B01 PHA
    bit_z(ram::saved_x, 0x4B04);                // 4B02 BIT saved_x
    if (branch(0x4B04, !flag_n(), 0x4B09)) goto two;  // 4B04 BPL two
    op::iny(0x4B07);                            // 4B06 INY
    ora_iy(ram::work_pointer, 0x4B09);          // 4B07 ORA (work_pointer),Y
two:
    op::iny(0x4B0A);                            // 4B09 INY
    ora_iy(ram::work_pointer, 0x4B0C);          // 4B0A ORA (work_pointer),Y
    if (branch(0x4B0C, !flag_z(), 0x4B13)) goto timer;  // 4B0C BNE timer
    op::pla(0x4B0F);                            // 4B0E PLA
    ldy_i(0x00, 0x4B11);                        // 4B0F LDY #$00: all zero: the envelope ends
    if (branch(0x4B11, flag_z(), 0x4B28)) goto done;  // 4B11 BEQ done
timer:
    op::pla(0x4B14);                            // 4B13 PLA
    sta_z(ram::work_byte, 0x4B16);              // 4B14 STA work_byte: the entry's step count
    cpy_i(0xF9, 0x4B18);                        // 4B16 CPY #$F9
    if (branch(0x4B18, !flag_c(), 0x4B28)) goto done;  // 4B18 BCC done
    op::tya(0x4B1B);                            // 4B1A TYA
    sbc_i(0x01, 0x4B1D);                        // 4B1B SBC #$01
    clc(0x4B1E);                                // 4B1D CLC
    adc_z(ram::work_pointer, 0x4B20);           // 4B1E ADC work_pointer
    sta_z(ram::work_pointer, 0x4B22);           // 4B20 STA work_pointer
    if (branch(0x4B22, !flag_c(), 0x4B26)) goto rebase;  // 4B22 BCC rebase
    inc_z(ram::work_pointer + 1, 0x4B26);       // 4B24 INC work_pointer + 1
rebase:
    ldy_i(0x01, 0x4B28);                        // 4B26 LDY #$01
done:
    bit_z(ram::saved_x, 0x4B2A);                // 4B28 BIT saved_x
    if (branch(0x4B2A, !flag_n(), 0x4B2F)) goto vback;  // 4B2A BPL vback
    jmp_local(0x499B); goto pdone;              // 4B2C JMP pdone
vback:
    jmp_local(0x4A44); goto vdone;              // 4B2F JMP vdone
    // the end of a slot
end:
    lda_i(0x00, 0x4B34);                        // 4B32 LDA #$00
    sta_ax(ram::slot_priority, 0x4B37);         // 4B34 STA slot_priority,X
    sta_ax(ram::slot_fraction, 0x4B3A);         // 4B37 STA slot_fraction,X
    sta_ax(ram::slot_duration, 0x4B3D);         // 4B3A STA slot_duration,X
    sta_ax(ram::slot_slide_time, 0x4B40);       // 4B3D STA slot_slide_time,X
    sta_ax(ram::slot_slide_time_hi, 0x4B43);    // 4B40 STA slot_slide_time_hi,X
    sta_a(ram::half_pitch, 0x4B46);             // 4B43 STA half_pitch
    lda_i(0x01, 0x4B48);                        // 4B46 LDA #$01
    sta_a(ram::channel_flags, 0x4B4B);          // 4B48 STA channel_flags: key off
    jsr(0x4B4B, at::node_free);                 // 4B4B JSR node_free
    lda_ax(ram::slot_next, 0x4B51);             // 4B4E LDA slot_next,X
    ldx_a(ram::list_previous, 0x4B54);          // 4B51 LDX list_previous
    sta_ax(ram::slot_next, 0x4B57);             // 4B54 STA slot_next,X: out of the list
    lda_a(ram::output_kind, 0x4B5A);            // 4B57 LDA output_kind
    cmp_i(0x02, 0x4B5C);                        // 4B5A CMP #$02
    if (branch(0x4B5C, !flag_z(), 0x4B6C)) goto silent;  // 4B5C BNE silent
    lda_z(ram::top_slot_flag, 0x4B60);          // 4B5E LDA top_slot_flag
    if (branch(0x4B60, !flag_z(), 0x4B69)) goto heard;  // 4B60 BNE heard
    cpx_i(0x18, 0x4B64);                        // 4B62 CPX #$18
    if (branch(0x4B64, flag_c(), 0x4B69)) goto heard;  // 4B64 BCS heard
    jsr(0x4B66, at::ym_voice);                  // 4B66 JSR ym_voice: the slot below is heard again
heard:
    jmp_local(0x4AC0); goto next;               // 4B69 JMP next
silent:
    jmp_local(0x4ACE); goto vol0;               // 4B6C JMP vol0
}

// One step of slot X's volume slide; Y = 0xFF when it changed the volume, 0 when not. The
// duration byte in saved_x is kept.
void slide() {
    lda_z(ram::saved_x, 0x4B72);                // 4B70 LDA saved_x
    op::pha(0x4B73);                            // 4B72 PHA: the duration byte is kept
    lda_ax(ram::slot_loops, 0x4B76);            // 4B73 LDA slot_loops,X
    if (branch(0x4B76, !flag_z(), 0x4B88)) goto paced;  // 4B76 BNE paced
    lda_a(rom::slide_interval, 0x4B7B);         // 4B78 LDA slide_interval
    // The interval timer starts again.
    sta_ax(ram::slot_envelope, 0x4B7E);         // 4B7B STA slot_envelope,X
    lda_a(rom::slide_interval + 1, 0x4B81);     // 4B7E LDA slide_interval + 1
    sta_ax(ram::slot_envelope + 0x18, 0x4B84);  // 4B81 STA slot_envelope + 0x18,X
    ldy_i(0x0A, 0x4B86);                        // 4B84 LDY #$0A
    if (branch(0x4B86, !flag_z(), 0x4B8D)) goto weight;  // 4B86 BNE weight
paced:
    lda_z(ram::saved_x, 0x4B8A);                // 4B88 LDA saved_x
    and_i(0x0F, 0x4B8C);                        // 4B8A AND #$0F
    op::tay(0x4B8D);                            // 4B8C TAY
weight:
    lda_ay(rom::slide_weights, 0x4B90);         // 4B8D LDA slide_weights,Y
    cmp_i(0xFF, 0x4B92);                        // 4B90 CMP #$FF
    if (branch(0x4B92, !flag_z(), 0x4BA7)) goto part;  // 4B92 BNE part
    lda_ax(ram::slot_slide_time_hi, 0x4B97);    // 4B94 LDA slot_slide_time_hi,X: whole steps
    if (branch(0x4B97, !flag_z(), 0x4B9E)) goto count;  // 4B97 BNE count
    sta_ax(ram::slot_slide_time, 0x4B9C);       // 4B99 STA slot_slide_time,X
    if (branch(0x4B9C, flag_z(), 0x4BA1)) goto whole;  // 4B9C BEQ whole
count:
    dec_ax(ram::slot_slide_time_hi, 0x4BA1);    // 4B9E DEC slot_slide_time_hi,X
whole:
    lda_ax(ram::slot_slide_delta_hi, 0x4BA4);   // 4BA1 LDA slot_slide_delta_hi,X
    jmp_local(0x4C0B); goto apply;              // 4BA4 JMP apply
part:
    sta_z(ram::work_count, 0x4BA9);             // 4BA7 STA work_count
    lda_ax(ram::slot_slide_time, 0x4BAC);       // 4BA9 LDA slot_slide_time,X
    sec(0x4BAD);                                // 4BAC SEC
    sbc_z(ram::work_count, 0x4BAF);             // 4BAD SBC work_count
    sta_ax(ram::slot_slide_time, 0x4BB2);       // 4BAF STA slot_slide_time,X
    if (branch(0x4BB2, flag_c(), 0x4BC1)) goto rate;  // 4BB2 BCS rate
    dec_ax(ram::slot_slide_time_hi, 0x4BB7);    // 4BB4 DEC slot_slide_time_hi,X
    if (branch(0x4BB7, !flag_n(), 0x4BC1)) goto rate;  // 4BB7 BPL rate
    lda_i(0x00, 0x4BBB);                        // 4BB9 LDA #$00
    sta_ax(ram::slot_slide_time, 0x4BBE);       // 4BBB STA slot_slide_time,X
    sta_ax(ram::slot_slide_time_hi, 0x4BC1);    // 4BBE STA slot_slide_time_hi,X
rate:
    lda_ax(ram::slot_slide_delta_hi, 0x4BC4);   // 4BC1 LDA slot_slide_delta_hi,X
    sta_z(ram::work_pointer + 1, 0x4BC6);       // 4BC4 STA work_pointer + 1
    lda_ax(ram::slot_slide_delta, 0x4BC9);      // 4BC6 LDA slot_slide_delta,X
    sta_z(ram::work_pointer, 0x4BCB);           // 4BC9 STA work_pointer
    ldy_i(0x07, 0x4BCD);                        // 4BCB LDY #$07
shift:
    lda_z(ram::work_pointer + 1, 0x4BCF);       // 4BCD LDA work_pointer + 1
    cmp_i(0x80, 0x4BD1);                        // 4BCF CMP #$80
    ror_z(ram::work_pointer + 1, 0x4BD3);       // 4BD1 ROR work_pointer + 1
    ror_z(ram::work_pointer, 0x4BD5);           // 4BD3 ROR work_pointer
    // Once more per 0 bit above the weight's top 1.
    asl_z(ram::work_count, 0x4BD7);             // 4BD5 ASL work_count
    if (branch(0x4BD7, flag_c(), 0x4BDC)) goto shifted;  // 4BD7 BCS shifted
    op::dey(0x4BDA);                            // 4BD9 DEY
    if (branch(0x4BDA, !flag_n(), 0x4BCD)) goto shift;  // 4BDA BPL shift
shifted:
    lda_z(ram::work_pointer + 1, 0x4BDE);       // 4BDC LDA work_pointer + 1
    php(0x4BDF);                                // 4BDE PHP
    if (branch(0x4BDF, !flag_n(), 0x4BEE)) goto plus;  // 4BDF BPL plus
    lda_i(0x00, 0x4BE3);                        // 4BE1 LDA #$00
    sec(0x4BE4);                                // 4BE3 SEC
    sbc_z(ram::work_pointer, 0x4BE6);           // 4BE4 SBC work_pointer
    sta_z(ram::work_pointer, 0x4BE8);           // 4BE6 STA work_pointer
    lda_i(0x00, 0x4BEA);                        // 4BE8 LDA #$00
    sbc_z(ram::work_pointer + 1, 0x4BEC);       // 4BEA SBC work_pointer + 1
    sta_z(ram::work_pointer + 1, 0x4BEE);       // 4BEC STA work_pointer + 1
plus:
    clc(0x4BEF);                                // 4BEE CLC
    lda_ax(ram::slot_slide_accumulator, 0x4BF2);  // 4BEF LDA slot_slide_accumulator,X
    adc_z(ram::work_pointer, 0x4BF4);           // 4BF2 ADC work_pointer
    sta_ax(ram::slot_slide_accumulator, 0x4BF7);  // 4BF4 STA slot_slide_accumulator,X
    lda_z(ram::work_pointer + 1, 0x4BF9);       // 4BF7 LDA work_pointer + 1
    adc_i(0x00, 0x4BFB);                        // 4BF9 ADC #$00
    plp(0x4BFC);                                // 4BFB PLP
    if (branch(0x4BFC, !flag_n(), 0x4C03)) goto sign;  // 4BFC BPL sign
    eor_i(0xFF, 0x4C00);                        // 4BFE EOR #$FF
    clc(0x4C01);                                // 4C00 CLC
    adc_i(0x01, 0x4C03);                        // 4C01 ADC #$01
sign:
    cmp_i(0x00, 0x4C05);                        // 4C03 CMP #$00
    if (branch(0x4C05, !flag_z(), 0x4C0B)) goto apply;  // 4C05 BNE apply
    ldy_i(0x00, 0x4C09);                        // 4C07 LDY #$00
    if (branch(0x4C09, flag_z(), 0x4C10)) goto out;  // 4C09 BEQ out
apply:
    jsr(0x4C0B, at::volume_add);                // 4C0B JSR volume_add
    ldy_i(0xFF, 0x4C10);                        // 4C0E LDY #$FF
out:
    op::pla(0x4C11);                            // 4C10 PLA
    sta_z(ram::saved_x, 0x4C13);                // 4C11 STA saved_x
    rts(); return;                              // 4C13 RTS
}

// Slot X's YM2151 values after a note (A = its duration byte) or a refresh: the level flags,
// total levels, volume and key-scaling bytes of the heard slot, the glide decay, and its key
// fraction and glided note.
void ym_values() {
    ldy_z(ram::top_slot_flag, 0x4C1D);          // 4C1B LDY top_slot_flag
    if (branch(0x4C1D, !flag_z(), 0x4C5E)) goto decay;  // 4C1D BNE decay
    and_i(0x30, 0x4C21);                        // 4C1F AND #$30
    ora_i(0x02, 0x4C23);                        // 4C21 ORA #$02
    ora_a(ram::channel_flags, 0x4C26);          // 4C23 ORA channel_flags
    // Key code and levels, the level step.
    sta_a(ram::channel_flags, 0x4C29);          // 4C26 STA channel_flags
    ldy_a(ram::current_channel, 0x4C2C);        // 4C29 LDY current_channel
    lda_ax(ram::slot_levels, 0x4C2F);           // 4C2C LDA slot_levels,X
    sta_ay(ram::ym_shadow + 0x60, 0x4C32);      // 4C2F STA ym_shadow + 0x60,Y
    lda_ax(ram::slot_levels + 0x18, 0x4C35);    // 4C32 LDA slot_levels + 0x18,X
    sta_ay(ram::ym_shadow + 0x68, 0x4C38);      // 4C35 STA ym_shadow + 0x68,Y
    lda_ax(ram::slot_levels + 0x30, 0x4C3B);    // 4C38 LDA slot_levels + 0x30,X
    sta_ay(ram::ym_shadow + 0x70, 0x4C3E);      // 4C3B STA ym_shadow + 0x70,Y
    lda_ax(ram::slot_levels + 0x48, 0x4C41);    // 4C3E LDA slot_levels + 0x48,X
    sta_ay(ram::ym_shadow + 0x78, 0x4C44);      // 4C41 STA ym_shadow + 0x78,Y
    lda_ax(ram::slot_volume, 0x4C47);           // 4C44 LDA slot_volume,X
    sta_a(ram::channel_volume, 0x4C4A);         // 4C47 STA channel_volume
    lda_ax(ram::slot_aux, 0x4C4D);              // 4C4A LDA slot_aux,X
    sta_z(ram::work_pointer, 0x4C4F);           // 4C4D STA work_pointer
    lda_ax(ram::slot_aux_hi, 0x4C52);           // 4C4F LDA slot_aux_hi,X
    sta_z(ram::work_pointer + 1, 0x4C54);       // 4C52 STA work_pointer + 1
    ldy_i(0x07, 0x4C56);                        // 4C54 LDY #$07
bytes:
    lda_iy(ram::work_pointer, 0x4C58);          // 4C56 LDA (work_pointer),Y
    sta_ay(ram::operator_bytes, 0x4C5B);        // 4C58 STA operator_bytes,Y
    op::dey(0x4C5C);                            // 4C5B DEY
    if (branch(0x4C5C, !flag_z(), 0x4C56)) goto bytes;  // 4C5C BNE bytes
decay:
    lda_ax(ram::slot_slide_decay, 0x4C61);      // 4C5E LDA slot_slide_decay,X
    if (branch(0x4C61, flag_z(), 0x4CB6)) goto kf;  // 4C61 BEQ kf
    lda_ax(ram::slot_glide_offset, 0x4C66);     // 4C63 LDA slot_glide_offset,X
    ora_ax(ram::slot_glide_offset_hi, 0x4C69);  // 4C66 ORA slot_glide_offset_hi,X
    if (branch(0x4C69, flag_z(), 0x4CB6)) goto kf;  // 4C69 BEQ kf
    lda_z(ram::irq_count, 0x4C6D);              // 4C6B LDA irq_count
    and_i(0x06, 0x4C6F);                        // 4C6D AND #$06
    if (branch(0x4C6F, !flag_z(), 0x4CB6)) goto kf;  // 4C6F BNE kf
    lda_ax(ram::slot_slide_decay, 0x4C74);      // 4C71 LDA slot_slide_decay,X
    op::asl_a(0x4C75);                          // 4C74 ASL A
    sta_z(ram::work_pointer, 0x4C77);           // 4C75 STA work_pointer
    lda_i(0x00, 0x4C79);                        // 4C77 LDA #$00
    op::rol_a(0x4C7A);                          // 4C79 ROL A
    sta_z(ram::work_pointer + 1, 0x4C7C);       // 4C7A STA work_pointer + 1: 2 x decay toward 0
    lda_ax(ram::slot_glide_offset_hi, 0x4C7F);  // 4C7C LDA slot_glide_offset_hi,X
    if (branch(0x4C7F, !flag_n(), 0x4C96)) goto down;  // 4C7F BPL down
    clc(0x4C82);                                // 4C81 CLC
    lda_ax(ram::slot_glide_offset, 0x4C85);     // 4C82 LDA slot_glide_offset,X
    adc_z(ram::work_pointer, 0x4C87);           // 4C85 ADC work_pointer
    sta_ax(ram::slot_glide_offset, 0x4C8A);     // 4C87 STA slot_glide_offset,X
    lda_ax(ram::slot_glide_offset_hi, 0x4C8D);  // 4C8A LDA slot_glide_offset_hi,X
    adc_z(ram::work_pointer + 1, 0x4C8F);       // 4C8D ADC work_pointer + 1
    sta_ax(ram::slot_glide_offset_hi, 0x4C92);  // 4C8F STA slot_glide_offset_hi,X
    if (branch(0x4C92, flag_n(), 0x4CB6)) goto kf;  // 4C92 BMI kf
    if (branch(0x4C94, !flag_n(), 0x4CAE)) goto zero;  // 4C94 BPL zero
down:
    sec(0x4C97);                                // 4C96 SEC
    lda_ax(ram::slot_glide_offset, 0x4C9A);     // 4C97 LDA slot_glide_offset,X
    sbc_z(ram::work_pointer, 0x4C9C);           // 4C9A SBC work_pointer
    sta_ax(ram::slot_glide_offset, 0x4C9F);     // 4C9C STA slot_glide_offset,X
    lda_ax(ram::slot_glide_offset_hi, 0x4CA2);  // 4C9F LDA slot_glide_offset_hi,X
    sbc_z(ram::work_pointer + 1, 0x4CA4);       // 4CA2 SBC work_pointer + 1
    sta_ax(ram::slot_glide_offset_hi, 0x4CA7);  // 4CA4 STA slot_glide_offset_hi,X
    if (branch(0x4CA7, flag_n(), 0x4CAE)) goto zero;  // 4CA7 BMI zero
    ora_ax(ram::slot_glide_offset, 0x4CAC);     // 4CA9 ORA slot_glide_offset,X
    if (branch(0x4CAC, !flag_z(), 0x4CB6)) goto kf;  // 4CAC BNE kf
zero:
    lda_i(0x00, 0x4CB0);                        // 4CAE LDA #$00
    sta_ax(ram::slot_glide_offset, 0x4CB3);     // 4CB0 STA slot_glide_offset,X
    sta_ax(ram::slot_glide_offset_hi, 0x4CB6);  // 4CB3 STA slot_glide_offset_hi,X
kf:
    ldy_z(ram::top_slot_flag, 0x4CB8);          // 4CB6 LDY top_slot_flag
    if (branch(0x4CB8, !flag_z(), 0x4CE8)) goto done;  // 4CB8 BNE done
    lda_ax(ram::slot_glide_offset_hi, 0x4CBD);  // 4CBA LDA slot_glide_offset_hi,X
    sta_z(ram::work_pointer + 1, 0x4CBF);       // 4CBD STA work_pointer + 1
    lda_ax(ram::slot_glide_offset, 0x4CC2);     // 4CBF LDA slot_glide_offset,X
    bit_z(ram::work_pointer + 1, 0x4CC4);       // 4CC2 BIT work_pointer + 1
    if (branch(0x4CC4, !flag_n(), 0x4CCD)) goto up;  // 4CC4 BPL up
    // A negative offset: high byte - 1, low negated.
    dec_z(ram::work_pointer + 1, 0x4CC8);       // 4CC6 DEC work_pointer + 1
    eor_i(0xFF, 0x4CCA);                        // 4CC8 EOR #$FF
    clc(0x4CCB);                                // 4CCA CLC
    adc_i(0x01, 0x4CCD);                        // 4CCB ADC #$01
up:
    clc(0x4CCE);                                // 4CCD CLC
    adc_ax(ram::slot_fraction, 0x4CD1);         // 4CCE ADC slot_fraction,X
    if (branch(0x4CD1, !flag_c(), 0x4CD5)) goto frac;  // 4CD1 BCC frac
    inc_z(ram::work_pointer + 1, 0x4CD5);       // 4CD3 INC work_pointer + 1
frac:
    and_i(0xFC, 0x4CD7);                        // 4CD5 AND #$FC
    ldy_a(ram::current_channel, 0x4CDA);        // 4CD7 LDY current_channel
    sta_ay(ram::ym_shadow + 0x30, 0x4CDD);      // 4CDA STA ym_shadow + 0x30,Y
    lda_a(ram::half_pitch, 0x4CE0);             // 4CDD LDA half_pitch
    if (branch(0x4CE0, flag_z(), 0x4CE8)) goto done;  // 4CE0 BEQ done
    clc(0x4CE3);                                // 4CE2 CLC
    adc_z(ram::work_pointer + 1, 0x4CE5);       // 4CE3 ADC work_pointer + 1
    sta_a(ram::half_pitch, 0x4CE8);             // 4CE5 STA half_pitch
done:
    rts(); return;                              // 4CE8 RTS
}

// Walks lists h + 1 and h (Y = h) and merges their halves into one POKEY register pair:
// carry set and A = AUDCTL bits when list h's 16-bit voice is heard, else two 8-bit channels.
// X is kept.
void pair_lists() {
    op::txa(0x4D08);                            // 4D07 TXA
    op::pha(0x4D09);                            // 4D08 PHA
    op::tya(0x4D0A);                            // 4D09 TYA
    op::pha(0x4D0B);                            // 4D0A PHA
    ldy_i(0x08, 0x4D0D);                        // 4D0B LDY #$08
    lda_i(0x00, 0x4D0F);                        // 4D0D LDA #$00
zero:
    ldx_tab(PAIR_ZERO, 0x4D12);                 // 4D0F LDX PAIR_ZERO,Y
    sta_ax(0x0600, 0x4D15);                     // 4D12 STA $0600,X
    op::dey(0x4D16);                            // 4D15 DEY
    if (branch(0x4D16, !flag_n(), 0x4D0F)) goto zero;  // 4D16 BPL zero
    lda_i(0xFF, 0x4D1A);                        // 4D18 LDA #$FF
    sta_a(ram::half_ctl_mask, 0x4D1D);          // 4D1A STA half_ctl_mask
    sta_a(ram::half_ctl_mask + 1, 0x4D20);      // 4D1D STA half_ctl_mask + 1
    sta_a(ram::pair_saved_mask, 0x4D23);        // 4D20 STA pair_saved_mask
    op::pla(0x4D24);                            // 4D23 PLA
    op::pha(0x4D25);                            // 4D24 PHA
    op::tay(0x4D26);                            // 4D25 TAY
    ldx_ay(ram::slot_next + 1, 0x4D29);         // 4D26 LDX slot_next + 1,Y
    if (branch(0x4D29, flag_z(), 0x4D33)) goto empty1;  // 4D29 BEQ empty1
    op::iny(0x4D2C);                            // 4D2B INY
    sty_a(ram::list_previous, 0x4D2F);          // 4D2C STY list_previous
    op::dex(0x4D30);                            // 4D2F DEX
    jsr(0x4D30, at::voice_list);                // 4D30 JSR voice_list: list h + 1
empty1:
    lda_a(ram::half_priority, 0x4D36);          // 4D33 LDA half_priority
    sta_a(ram::pair_saved, 0x4D39);             // 4D36 STA pair_saved
    cmp_z(ram::priority_floor, 0x4D3B);         // 4D39 CMP priority_floor
    if (branch(0x4D3B, !flag_c(), 0x4D4E)) goto low;  // 4D3B BCC low
    lda_a(ram::half_ctl_bits, 0x4D40);          // 4D3D LDA half_ctl_bits
    sta_a(ram::pair_saved_ctl, 0x4D43);         // 4D40 STA pair_saved_ctl
    lda_a(ram::half_ctl_mask, 0x4D46);          // 4D43 LDA half_ctl_mask
    sta_a(ram::pair_saved_mask, 0x4D49);        // 4D46 STA pair_saved_mask
    lda_a(ram::half_volume, 0x4D4C);            // 4D49 LDA half_volume
    if (branch(0x4D4C, flag_c(), 0x4D50)) goto keep;  // 4D4C BCS keep
low:
    lda_i(0x00, 0x4D50);                        // 4D4E LDA #$00
keep:
    sta_a(ram::pair_saved + 1, 0x4D53);         // 4D50 STA pair_saved + 1
    lda_a(ram::half_pitch, 0x4D56);             // 4D53 LDA half_pitch
    sta_a(ram::pair_saved + 2, 0x4D59);         // 4D56 STA pair_saved + 2
    ldy_i(0x05, 0x4D5B);                        // 4D59 LDY #$05
    lda_i(0x00, 0x4D5D);                        // 4D5B LDA #$00
again:
    ldx_tab(PAIR_AGAIN, 0x4D60);                // 4D5D LDX PAIR_AGAIN,Y
    sta_ax(0x0600, 0x4D63);                     // 4D60 STA $0600,X
    op::dey(0x4D64);                            // 4D63 DEY
    if (branch(0x4D64, !flag_n(), 0x4D5D)) goto again;  // 4D64 BPL again
    lda_i(0xFF, 0x4D68);                        // 4D66 LDA #$FF
    sta_a(ram::half_ctl_mask, 0x4D6B);          // 4D68 STA half_ctl_mask
    sta_a(ram::half_ctl_mask + 1, 0x4D6E);      // 4D6B STA half_ctl_mask + 1
    op::pla(0x4D6F);                            // 4D6E PLA
    op::tay(0x4D70);                            // 4D6F TAY
    ldx_ay(ram::slot_next, 0x4D73);             // 4D70 LDX slot_next,Y
    if (branch(0x4D73, flag_z(), 0x4D7C)) goto empty2;  // 4D73 BEQ empty2
    sty_a(ram::list_previous, 0x4D78);          // 4D75 STY list_previous
    op::dex(0x4D79);                            // 4D78 DEX
    jsr(0x4D79, at::voice_list);                // 4D79 JSR voice_list: list h
empty2:
    lda_a(ram::half_priority, 0x4D7F);          // 4D7C LDA half_priority
    cmp_z(ram::priority_floor, 0x4D81);         // 4D7F CMP priority_floor
    if (branch(0x4D81, flag_c(), 0x4D9F)) goto heard;  // 4D81 BCS heard
    lda_a(ram::half_priority + 1, 0x4D86);      // 4D83 LDA half_priority + 1
    cmp_z(ram::priority_floor, 0x4D88);         // 4D86 CMP priority_floor
    if (branch(0x4D88, flag_c(), 0x4D9F)) goto heard;  // 4D88 BCS heard
    ldy_i(0x03, 0x4D8C);                        // 4D8A LDY #$03
    lda_i(0x00, 0x4D8E);                        // 4D8C LDA #$00
quiet:
    ldx_tab(PAIR_QUIET, 0x4D91);                // 4D8E LDX PAIR_QUIET,Y
    sta_ax(0x0600, 0x4D94);                     // 4D91 STA $0600,X
    op::dey(0x4D95);                            // 4D94 DEY
    if (branch(0x4D95, !flag_n(), 0x4D8E)) goto quiet;  // 4D95 BPL quiet
    lda_i(0xFF, 0x4D99);                        // 4D97 LDA #$FF
    sta_a(ram::half_ctl_mask, 0x4D9C);          // 4D99 STA half_ctl_mask
    sta_a(ram::half_ctl_mask + 1, 0x4D9F);      // 4D9C STA half_ctl_mask + 1
heard:
    lda_a(ram::half_priority, 0x4DA2);          // 4D9F LDA half_priority
    cmp_a(ram::pair_saved, 0x4DA5);             // 4DA2 CMP pair_saved
    if (branch(0x4DA5, !flag_c(), 0x4DAA)) goto lower;  // 4DA5 BCC lower
    sta_a(ram::pair_saved, 0x4DAA);             // 4DA7 STA pair_saved
lower:
    lda_a(ram::half_priority + 1, 0x4DAD);      // 4DAA LDA half_priority + 1
    cmp_a(ram::pair_saved, 0x4DB0);             // 4DAD CMP pair_saved
    if (branch(0x4DB0, !flag_c(), 0x4DC9)) goto apart;  // 4DB0 BCC apart
    lda_i(0x00, 0x4DB4);                        // 4DB2 LDA #$00: joined: the 16-bit voice of list h
    sta_a(ram::half_volume, 0x4DB7);            // 4DB4 STA half_volume
    lda_a(ram::audctl_mask, 0x4DBA);            // 4DB7 LDA audctl_mask
    and_a(ram::half_ctl_mask + 1, 0x4DBD);      // 4DBA AND half_ctl_mask + 1
    sta_a(ram::audctl_mask, 0x4DC0);            // 4DBD STA audctl_mask
    lda_a(ram::half_ctl_bits + 1, 0x4DC3);      // 4DC0 LDA half_ctl_bits + 1
    ora_a(ram::audctl_value, 0x4DC6);           // 4DC3 ORA audctl_value
    sec(0x4DC7);                                // 4DC6 SEC
    if (branch(0x4DC7, flag_c(), 0x4DF1)) goto out;  // 4DC7 BCS out
apart:
    lda_a(ram::pair_saved + 2, 0x4DCC);         // 4DC9 LDA pair_saved + 2: two 8-bit channels
    sta_a(ram::pitch_high, 0x4DCF);             // 4DCC STA pitch_high
    lda_a(ram::half_pitch, 0x4DD2);             // 4DCF LDA half_pitch
    sta_a(ram::half_pitch + 1, 0x4DD5);         // 4DD2 STA half_pitch + 1
    lda_a(ram::pair_saved + 1, 0x4DD8);         // 4DD5 LDA pair_saved + 1
    sta_a(ram::half_volume + 1, 0x4DDB);        // 4DD8 STA half_volume + 1
    lda_a(ram::half_ctl_mask, 0x4DDE);          // 4DDB LDA half_ctl_mask
    and_a(ram::pair_saved_mask, 0x4DE1);        // 4DDE AND pair_saved_mask
    and_a(ram::audctl_mask, 0x4DE4);            // 4DE1 AND audctl_mask
    sta_a(ram::audctl_mask, 0x4DE7);            // 4DE4 STA audctl_mask
    lda_a(ram::half_ctl_bits, 0x4DEA);          // 4DE7 LDA half_ctl_bits
    ora_a(ram::pair_saved_ctl, 0x4DED);         // 4DEA ORA pair_saved_ctl
    ora_a(ram::audctl_value, 0x4DF0);           // 4DED ORA audctl_value
    clc(0x4DF1);                                // 4DF0 CLC
out:
    op::tay(0x4DF2);                            // 4DF1 TAY
    op::pla(0x4DF3);                            // 4DF2 PLA
    op::tax(0x4DF4);                            // 4DF3 TAX
    op::tya(0x4DF5);                            // 4DF4 TYA
    rts(); return;                              // 4DF5 RTS
}

// Both register pairs and AUDCTL of the POKEY of set X.
void player_pairs() {
    lda_i(0x00, 0x4E03);                        // 4E01 LDA #$00
    sta_a(ram::audctl_value, 0x4E06);           // 4E03 STA audctl_value
    lda_i(0xFF, 0x4E08);                        // 4E06 LDA #$FF
    sta_a(ram::audctl_mask, 0x4E0B);            // 4E08 STA audctl_mask
    op::txa(0x4E0C);                            // 4E0B TXA
    op::pha(0x4E0D);                            // 4E0C PHA
    lda_ax(rom::player_first_list, 0x4E10);     // 4E0D LDA player_first_list,X
    clc(0x4E11);                                // 4E10 CLC
    adc_i(0x02, 0x4E13);                        // 4E11 ADC #$02
    op::tay(0x4E14);                            // 4E13 TAY
    jsr(0x4E14, at::pair_lists);                // 4E14 JSR pair_lists: POKEY channels 3 and 4
    if (branch(0x4E17, !flag_c(), 0x4E1B)) goto split34;  // 4E17 BCC split34
    ora_i(0x28, 0x4E1B);                        // 4E19 ORA #$28
split34:
    sta_a(ram::audctl_value, 0x4E1E);           // 4E1B STA audctl_value
    pair_values(0x4E1E, 4);                     // 4E1E AUDF3 AUDF4 AUDC3 AUDC4
    op::pla(0x4E3A);                            // 4E39 PLA
    op::tax(0x4E3B);                            // 4E3A TAX
    ldy_ax(rom::player_first_list, 0x4E3E);     // 4E3B LDY player_first_list,X
    jsr(0x4E3E, at::pair_lists);                // 4E3E JSR pair_lists: channels 1 and 2
    if (branch(0x4E41, !flag_c(), 0x4E45)) goto split12;  // 4E41 BCC split12
    ora_i(0x50, 0x4E45);                        // 4E43 ORA #$50
split12:
    sta_a(ram::audctl_value, 0x4E48);           // 4E45 STA audctl_value
    and_a(ram::audctl_mask, 0x4E4B);            // 4E48 AND audctl_mask
    ldy_i(0x08, 0x4E4D);                        // 4E4B LDY #$08
    sta_iy(ram::output_base, 0x4E4F);           // 4E4D STA (output_base),Y: AUDCTL
    resume_at(0x4E51);                          // 4E4F-4E50: bytes the rewrite leaves out
    pair_values(0x4E51, 0);                     // 4E51 AUDF1 AUDF2 AUDC1 AUDC2
    rts(); return;                              // 4E6C RTS
}

// YM2151 channel current_channel from the list at head Y: its list walked, then connection,
// key fraction and modulation from the shadow, key off, and for a note or refresh of a heard
// slot the key code, the four total levels and key on.
void ym_channel() {
    ldx_ay(ram::slot_next, 0x4E70);             // 4E6D LDX slot_next,Y
    if (branch(0x4E70, flag_z(), 0x4E86)) goto out;  // 4E70 BEQ out
    lda_i(0x00, 0x4E74);                        // 4E72 LDA #$00
    sta_a(ram::half_priority + 1, 0x4E77);      // 4E74 STA half_priority + 1
    sta_a(ram::half_pitch, 0x4E7A);             // 4E77 STA half_pitch
    sty_a(ram::list_previous, 0x4E7D);          // 4E7A STY list_previous
    op::dex(0x4E7E);                            // 4E7D DEX
    jsr(0x4E7E, at::voice_list);                // 4E7E JSR voice_list
    lda_a(0x0017, 0x4E84);                      // 4E81 LDA $17: top_slot_flag
    if (branch(0x4E84, flag_z(), 0x4E87)) goto write;  // 4E84 BEQ write
out:
    rts(); return;                              // 4E86 RTS
write:
    shadow_write(0x4E87, 0x20, true);           // 4E87 RL, FB, CONNECT
    shadow_write(0x4E9A, 0x30, false);          // 4E9A key fraction
    shadow_write(0x4EAD, 0x38, false);          // 4EAD PMS, AMS
    lda_a(ram::channel_flags, 0x4EC3);          // 4EC0 LDA channel_flags
    op::lsr_a(0x4EC4);                          // 4EC3 LSR A
    if (branch(0x4EC4, !flag_c(), 0x4ED4)) goto keyed;  // 4EC4 BCC keyed
    jsr(0x4EC6, at::wait_ym);                   // 4EC6 JSR wait_ym
    lda_i(0x08, 0x4ECB);                        // 4EC9 LDA #$08
    sta_a(io::ym_address, 0x4ECE);              // 4ECB STA ym_address
    lda_a(ram::current_channel, 0x4ED1);        // 4ECE LDA current_channel
    sta_a(io::ym_data, 0x4ED4);                 // 4ED1 STA ym_data: key off
keyed:
    lda_a(ram::half_priority + 1, 0x4ED7);      // 4ED4 LDA half_priority + 1
    cmp_z(ram::priority_floor, 0x4ED9);         // 4ED7 CMP priority_floor
    if (branch(0x4ED9, !flag_c(), 0x4EE7)) goto quiet;  // 4ED9 BCC quiet
    lda_a(ram::channel_flags, 0x4EDE);          // 4EDB LDA channel_flags
    and_i(0x02, 0x4EE0);                        // 4EDE AND #$02
    if (branch(0x4EE0, flag_z(), 0x4EE7)) goto quiet;  // 4EE0 BEQ quiet
    ldy_a(ram::half_pitch, 0x4EE5);             // 4EE2 LDY half_pitch
    if (branch(0x4EE5, !flag_z(), 0x4EE8)) goto sound;  // 4EE5 BNE sound
quiet:
    rts(); return;                              // 4EE7 RTS
sound:
    lda_ay(rom::key_codes, 0x4EEB);             // 4EE8 LDA key_codes,Y
    op::pha(0x4EEC);                            // 4EEB PHA
    lda_i(0x28, 0x4EEE);                        // 4EEC LDA #$28
    clc(0x4EEF);                                // 4EEE CLC
    adc_a(ram::current_channel, 0x4EF2);        // 4EEF ADC current_channel
    op::tay(0x4EF3);                            // 4EF2 TAY
    op::pla(0x4EF4);                            // 4EF3 PLA
    sta_ay(ram::ym_shadow, 0x4EF7);             // 4EF4 STA ym_shadow,Y
    jsr(0x4EF7, at::wait_ym);                   // 4EF7 JSR wait_ym
    sty_a(io::ym_address, 0x4EFD);              // 4EFA STY ym_address
    sta_a(io::ym_data, 0x4F00);                 // 4EFD STA ym_data: key code
    sta_a(ram::half_pitch, 0x4F03);             // 4F00 STA half_pitch
    lda_a(ram::channel_flags, 0x4F06);          // 4F03 LDA channel_flags
    op::lsr_a(0x4F07);                          // 4F06 LSR A
    op::lsr_a(0x4F08);                          // 4F07 LSR A
    op::lsr_a(0x4F09);                          // 4F08 LSR A
    op::lsr_a(0x4F0A);                          // 4F09 LSR A
    op::tay(0x4F0B);                            // 4F0A TAY
    lda_a(ram::channel_volume, 0x4F0E);         // 4F0B LDA channel_volume
    sec(0x4F0F);                                // 4F0E SEC
    sbc_ay(rom::flag_levels, 0x4F12);           // 4F0F SBC flag_levels,Y
    if (branch(0x4F12, !flag_v(), 0x4F18)) goto level;  // 4F12 BVC level
    if (branch(0x4F14, flag_n(), 0x4F18)) goto level;  // 4F14 BMI level
    lda_i(0x80, 0x4F18);                        // 4F16 LDA #$80
level:
    sta_a(ram::slot_half, 0x4F1B);              // 4F18 STA slot_half: L, its sign for the operators
    if (branch(0x4F1B, !flag_n(), 0x4F26)) goto size;  // 4F1B BPL size
    eor_i(0xFF, 0x4F1F);                        // 4F1D EOR #$FF
    clc(0x4F20);                                // 4F1F CLC
    adc_i(0x01, 0x4F22);                        // 4F20 ADC #$01
    if (branch(0x4F22, !flag_n(), 0x4F26)) goto size;  // 4F22 BPL size
    lda_i(0x7F, 0x4F26);                        // 4F24 LDA #$7F
size:
    op::asl_a(0x4F27);                          // 4F26 ASL A
    and_i(0xF0, 0x4F29);                        // 4F27 AND #$F0
    sta_z(ram::work_byte, 0x4F2B);              // 4F29 STA work_byte: the level row
    lda_i(0x20, 0x4F2D);                        // 4F2B LDA #$20
    clc(0x4F2E);                                // 4F2D CLC
    adc_a(ram::current_channel, 0x4F31);        // 4F2E ADC current_channel
    op::tay(0x4F32);                            // 4F31 TAY
    lda_ay(ram::ym_shadow, 0x4F35);             // 4F32 LDA ym_shadow,Y
    and_i(0x07, 0x4F37);                        // 4F35 AND #$07
    op::tay(0x4F38);                            // 4F37 TAY
    lda_ay(rom::carrier_masks, 0x4F3B);         // 4F38 LDA carrier_masks,Y
    sta_z(ram::saved_x, 0x4F3D);                // 4F3B STA saved_x
    ldx_i(0x06, 0x4F3F);                        // 4F3D LDX #$06: 2 k for operators C2, C1, M2, M1
op:
    lda_ax(ram::operator_bytes + 1, 0x4F42);    // 4F3F LDA operator_bytes + 1,X
    op::lsr_a(0x4F43);                          // 4F42 LSR A
    op::lsr_a(0x4F44);                          // 4F43 LSR A
    op::lsr_a(0x4F45);                          // 4F44 LSR A
    op::lsr_a(0x4F46);                          // 4F45 LSR A
    sta_z(ram::work_pointer, 0x4F48);           // 4F46 STA work_pointer
    lda_ax(ram::operator_bytes, 0x4F4B);        // 4F48 LDA operator_bytes,X
    ora_a(ram::half_pitch, 0x4F4E);             // 4F4B ORA half_pitch
    op::tay(0x4F4F);                            // 4F4E TAY
    lda_ay(rom::key_scale_rows, 0x4F52);        // 4F4F LDA key_scale_rows,Y
    and_i(0xF0, 0x4F54);                        // 4F52 AND #$F0
    ora_z(ram::work_pointer, 0x4F56);           // 4F54 ORA work_pointer
    op::tay(0x4F57);                            // 4F56 TAY
    lda_ay(rom::level_table, 0x4F5A);           // 4F57 LDA level_table,Y
    sta_a(ram::list_position, 0x4F5D);          // 4F5A STA list_position: key scaling
    lda_ax(ram::operator_bytes + 1, 0x4F60);    // 4F5D LDA operator_bytes + 1,X
    and_i(0x0F, 0x4F62);                        // 4F60 AND #$0F
    ora_z(ram::work_byte, 0x4F64);              // 4F62 ORA work_byte
    op::tay(0x4F65);                            // 4F64 TAY
    lda_ay(rom::level_table, 0x4F68);           // 4F65 LDA level_table,Y
    asl_z(ram::saved_x, 0x4F6A);                // 4F68 ASL saved_x
    if (branch(0x4F6A, flag_c(), 0x4F6D)) goto carrier;  // 4F6A BCS carrier
    op::asl_a(0x4F6D);                          // 4F6C ASL A: not a carrier: doubled
carrier:
    bit_a(ram::slot_half, 0x4F70);              // 4F6D BIT slot_half
    if (branch(0x4F70, !flag_n(), 0x4F77)) goto plus;  // 4F70 BPL plus
    eor_i(0xFF, 0x4F74);                        // 4F72 EOR #$FF
    clc(0x4F75);                                // 4F74 CLC
    adc_i(0x01, 0x4F77);                        // 4F75 ADC #$01
plus:
    sta_z(ram::work_pointer + 1, 0x4F79);       // 4F77 STA work_pointer + 1
    op::txa(0x4F7A);                            // 4F79 TXA
    op::asl_a(0x4F7B);                          // 4F7A ASL A
    op::asl_a(0x4F7C);                          // 4F7B ASL A
    clc(0x4F7D);                                // 4F7C CLC
    adc_i(0x60, 0x4F7F);                        // 4F7D ADC #$60
    adc_a(ram::current_channel, 0x4F82);        // 4F7F ADC current_channel
    op::tay(0x4F83);                            // 4F82 TAY
    lda_ay(ram::ym_shadow, 0x4F86);             // 4F83 LDA ym_shadow,Y
    clc(0x4F87);                                // 4F86 CLC
    adc_a(ram::list_position, 0x4F8A);          // 4F87 ADC list_position
    if (branch(0x4F8A, flag_c(), 0x4F99)) goto max;  // 4F8A BCS max
    if (branch(0x4F8C, flag_n(), 0x4F99)) goto max;  // 4F8C BMI max
    clc(0x4F8F);                                // 4F8E CLC
    adc_z(ram::work_pointer + 1, 0x4F91);       // 4F8F ADC work_pointer + 1
    if (branch(0x4F91, flag_v(), 0x4F99)) goto max;  // 4F91 BVS max
    if (branch(0x4F93, !flag_n(), 0x4F9B)) goto total;  // 4F93 BPL total
    lda_i(0x00, 0x4F97);                        // 4F95 LDA #$00
    if (branch(0x4F97, flag_z(), 0x4F9B)) goto total;  // 4F97 BEQ total
max:
    lda_i(0x7F, 0x4F9B);                        // 4F99 LDA #$7F
total:
    op::pha(0x4F9C);                            // 4F9B PHA
    jsr(0x4F9C, at::wait_ym);                   // 4F9C JSR wait_ym
    sty_a(io::ym_address, 0x4FA2);              // 4F9F STY ym_address
    jsr(0x4FA2, at::wait_ym);                   // 4FA2 JSR wait_ym
    op::pla(0x4FA6);                            // 4FA5 PLA
    sta_a(io::ym_data, 0x4FA9);                 // 4FA6 STA ym_data: total level
    op::dex(0x4FAA);                            // 4FA9 DEX
    op::dex(0x4FAB);                            // 4FAA DEX
    if (branch(0x4FAB, !flag_n(), 0x4F3F)) goto op;  // 4FAB BPL op
    lda_a(ram::channel_flags, 0x4FB0);          // 4FAD LDA channel_flags
    and_i(0x04, 0x4FB2);                        // 4FB0 AND #$04
    if (branch(0x4FB2, flag_z(), 0x4FC7)) goto done;  // 4FB2 BEQ done
    lda_i(0x78, 0x4FB6);                        // 4FB4 LDA #$78
    ora_a(ram::current_channel, 0x4FB9);        // 4FB6 ORA current_channel
    sta_a(ram::ym_shadow + 0x08, 0x4FBC);       // 4FB9 STA ym_shadow + 0x08
    jsr(0x4FBC, at::wait_ym);                   // 4FBC JSR wait_ym
    ldy_i(0x08, 0x4FC1);                        // 4FBF LDY #$08
    sty_a(io::ym_address, 0x4FC4);              // 4FC1 STY ym_address
    sta_a(io::ym_data, 0x4FC7);                 // 4FC4 STA ym_data: key on
done:
    rts(); return;                              // 4FC7 RTS
}

// The eight YM2151 channels of set X, 7 down to 0.
void player_ym() {
    lda_i(0x07, 0x4FDD);                        // 4FDB LDA #$07
    sta_a(ram::current_channel, 0x4FE0);        // 4FDD STA current_channel
chan:
    op::txa(0x4FE1);                            // 4FE0 TXA
    op::pha(0x4FE2);                            // 4FE1 PHA
    lda_ax(rom::player_first_list, 0x4FE5);     // 4FE2 LDA player_first_list,X
    clc(0x4FE6);                                // 4FE5 CLC
    adc_a(ram::current_channel, 0x4FE9);        // 4FE6 ADC current_channel
    op::tay(0x4FEA);                            // 4FE9 TAY
    jsr(0x4FEA, at::ym_channel);                // 4FEA JSR ym_channel
    op::pla(0x4FEE);                            // 4FED PLA
    op::tax(0x4FEF);                            // 4FEE TAX
    dec_a(ram::current_channel, 0x4FF2);        // 4FEF DEC current_channel
    if (branch(0x4FF2, !flag_n(), 0x4FE0)) goto chan;  // 4FF2 BPL chan
    rts(); return;                              // 4FF4 RTS
}

// One pass of player set X: its output base and kind, then its YM2151 or POKEY lists.
void player() {
    lda_ax(rom::player_base_lo, 0x5015);        // 5012 LDA player_base_lo,X
    sta_z(ram::output_base, 0x5017);            // 5015 STA output_base
    lda_ax(rom::player_base_hi, 0x501A);        // 5017 LDA player_base_hi,X
    sta_z(ram::output_base + 1, 0x501C);        // 501A STA output_base + 1
    lda_ax(rom::player_kind, 0x501F);           // 501C LDA player_kind,X
    sta_a(ram::output_kind, 0x5022);            // 501F STA output_kind
    if (branch(0x5022, flag_z(), 0x502B)) goto pairs;  // 5022 BEQ pairs
    cmp_i(0x03, 0x5026);                        // 5024 CMP #$03
    if (branch(0x5026, flag_z(), 0x502B)) goto pairs;  // 5026 BEQ pairs
    jmp(at::player_ym); return;                 // 5028 JMP player_ym
pairs:
    jmp(at::player_pairs); return;              // 502B JMP player_pairs
}

}  // namespace

// Registration table of this file's routines.
const Routine* sound_music(int& count) {
    static const Routine table[] = {
        {0x4656, "voice_list", voice_list, KIND_SUBROUTINE},
        {0x4B70, "slide", slide, KIND_SUBROUTINE},
        {0x4C1B, "ym_values", ym_values, KIND_SUBROUTINE},
        {0x4D07, "pair_lists", pair_lists, KIND_SUBROUTINE},
        {0x4E01, "player_pairs", player_pairs, KIND_JUMPED},
        {0x4E6D, "ym_channel", ym_channel, KIND_SUBROUTINE},
        {0x4FDB, "player_ym", player_ym, KIND_JUMPED},
        {0x5012, "player", player, KIND_SUBROUTINE},
    };
    count = static_cast<int>(sizeof table / sizeof table[0]);
    return table;
}

}  // namespace sound
