// The input services and the EEPROM: coins, credits and coin counters, the rotary counters,
// the play clocks and time statistics, the statistics records and their writer, the high-score
// tables, the system commands and the bookkeeping of a game's start and end, and the power-on
// start-up of all of it.
//
// EEPROM record slot (16 bytes, one per statistics record of 10 bytes):
//   position 0        parity: the XOR of all 16 bytes is 0xFF
//   positions 1 2 4 8 check bytes: position 2^k = XOR of the data positions with bit k set
//   the other eleven  record bytes 0-9 and the header at record_positions[0..10]
//   header            xxxx---- record type 0-10   ----xxxx sequence number
// Each bit plane is a Hamming code: the four check bits name one wrong position, the parity
// bit says whether the plane has an odd number of errors.
//
//   status 0x1840, read:  x------- right coin   -x------ left coin   --x----- auxiliary coin
//                         (0 = closed)
//   coin_switches (POKEY 0 pots): xxx----- bonus adder (all set: free play)   ---x---- left coin
//                         x2   ----xx-- right coin multiplier   ------xx units per credit - 1
//   packed time (3 bytes): hours bits 11-0, minutes bits 5-0, seconds bits 5-0, high first
#include "sound/program.h"

namespace sound {
namespace {

using namespace ins;
using s65rt::S;

void queue_out();
void set_players();

// The end of eeprom_queue: Y and X back from the stack.
void queue_out() {
    op::pla(0xF459);                            // F458 PLA
    op::tay(0xF45A);                            // F459 TAY
    op::pla(0xF45B);                            // F45A PLA
    op::tax(0xF45C);                            // F45B TAX
    rts(); return;                              // F45C RTS
}

// The end of eeprom_queue: the record's 10 statistics bytes into its snapshot.
void queue_copy() {
    // tail of eeprom_queue, in the free bytes after eeprom_read: the snapshot
copy:
    lda_ay(ram::statistics, 0xF44F);            // F44C LDA statistics,Y
    sta_ax(ram::record_staging, 0xF452);        // F44F STA record_staging,X
    op::iny(0xF453);                            // F452 INY
    op::inx(0xF454);                            // F453 INX
    dec_z(ram::temp_61, 0xF456);                // F454 DEC temp_61
    if (branch(0xF456, !flag_z(), 0xF44C)) goto copy;  // F456 BNE copy
    queue_out();                                // runs on into queue_out
    return;
}

// The end of score_store: the pair becomes waiting unless the ring is full.
void score_queued() {
    // tail of score_store, in the free bytes after eeprom_write_step
    cpx_z(ram::score_queue_head, 0xF2FB);       // F2F9 CPX score_queue_head
    if (branch(0xF2FB, flag_z(), 0xF2FF)) goto full;  // F2FB BEQ full: a full ring refuses the pair
    stx_z(ram::score_queue_tail, 0xF2FF);       // F2FD STX score_queue_tail
full:
    ldx_z(ram::temp_5f, 0xF301);                // F2FF LDX temp_5f
    op::iny(0xF302);                            // F301 INY
    rts(); return;                              // F302 RTS
}

// The shared end of cmd_players and cmd_resume: player_mask from data byte 0 (0 counts as 1).
void set_players() {
    lda_a(ram::receive_buffer, 0xF819);         // F816 LDA receive_buffer
    and_i(0x03, 0xF81B);                        // F819 AND #$03
    if (branch(0xF81B, !flag_z(), 0xF81F)) goto mask;  // F81B BNE mask
    lda_i(0x01, 0xF81F);                        // F81D LDA #$01
mask:
    sta_z(ram::player_mask, 0xF821);            // F81F STA player_mask
    jmp(at::nmi_done); return;                  // F821 JMP nmi_done
}

// The step at `at` that both high-score commands share: an accepted entry lifts a low reset
// countdown to 200 and queues record 1; the code goes on at `cont`.
void high_score_seen(u16 at, u16 cont) {
    lda_a(ram::score_reset_countdown + 1, at + 3);  // +0   LDA score_reset_countdown + 1
    if (branch(at + 3, !flag_z(), cont)) goto out;  // +3   BNE out
    lda_a(ram::score_reset_countdown, at + 8);  // +5   LDA score_reset_countdown
    cmp_i(0xC9, at + 10);                       // +8   CMP #$C9
    if (branch(at + 10, flag_c(), cont)) goto out;  // +10  BCS out
    lda_i(0xC8, at + 14);                       // +12  LDA #$C8
    // 200 paid starts before a reset.
    sta_a(ram::score_reset_countdown, at + 17); // +14  STA score_reset_countdown
    lda_i(0x01, at + 19);                       // +17  LDA #$01
    jsr(at + 19, at::eeprom_queue);             // +19  JSR eeprom_queue
out:
    return;
}

// The run of player_times at `at`: the time at statistics `offset` plus clock (player | clock).
void player_clock(u16 at, u8 offset, u8 clock) {
    ldy_i(offset, at + 2);                      // +0   LDY #offset
    ldx_i(0x04, at + 4);                        // +2   LDX #$04
    jsr(at + 4, at::time_unpack);               // +4   JSR time_unpack
    lda_z(ram::temp_5c, at + 9);                // +7   LDA temp_5c
    ora_i(clock, at + 11);                      // +9   ORA #clock
    op::tax(at + 12);                           // +11  TAX
    jsr(at + 12, at::time_add);                 // +12  JSR time_add
    ldy_i(0x04, at + 17);                       // +15  LDY #$04
    ldx_i(offset, at + 19);                     // +17  LDX #offset
    jsr(at + 19, at::time_pack);                // +19  JSR time_pack
    return;
}

// The coin switches of one tick: debouncing, coin units and the bonus adder, credits, the
// coin-counter pulses and their statistics, the counter outputs.
void coin_inputs() {
    lda_i(0x00, 0xF010);                        // F00E LDA #$00
    sta_z(ram::temp_62, 0xF012);                // F010 STA temp_62: coins counted in this pass
    lda_a(io::status, 0xF015);                  // F012 LDA status
    // Switches: bit 7 right, 6 left, 5 auxiliary.
    sta_z(ram::temp_60, 0xF017);                // F015 STA temp_60
    ldx_i(0x02, 0xF019);                        // F017 LDX #$02
loop:
    // C = switch of channel X, 1 = open.
    asl_z(ram::temp_60, 0xF01B);                // F019 ASL temp_60
    lda_zx(ram::coin_switch_timers, 0xF01D);    // F01B LDA coin_switch_timers,X
    if (branch(0xF01D, flag_c(), 0xF035)) goto open;  // F01D BCS open
    and_i(0x1F, 0xF021);                        // F01F AND #$1F: closed: the closed-time count
    if (branch(0xF021, flag_z(), 0xF076)) goto store;  // F021 BEQ store
    cmp_i(0x1B, 0xF025);                        // F023 CMP #$1B
    if (branch(0xF025, flag_c(), 0xF031)) goto down;  // F025 BCS down
    op::tay(0xF028);                            // F027 TAY
    lda_z(ram::irq_count, 0xF02A);              // F028 LDA irq_count
    and_i(0x07, 0xF02C);                        // F02A AND #$07
    cmp_i(0x07, 0xF02E);                        // F02C CMP #$07
    op::tya(0xF02F);                            // F02E TYA
    // Below 27 it drops every eighth tick.
    if (branch(0xF02F, !flag_c(), 0xF076)) goto store;  // F02F BCC store
down:
    sbc_i(0x01, 0xF033);                        // F031 SBC #$01
    if (branch(0xF033, flag_c(), 0xF076)) goto store;  // F033 BCS store
open:
    op::tay(0xF036);                            // F035 TAY
    and_i(0x1F, 0xF038);                        // F036 AND #$1F
    cmp_i(0x1B, 0xF03A);                        // F038 CMP #$1B
    if (branch(0xF03A, flag_c(), 0xF074)) goto idle;  // F03A BCS idle: too short a closure
    op::tya(0xF03D);                            // F03C TYA
    adc_i(0x20, 0xF03F);                        // F03D ADC #$20: one more open tick
    if (branch(0xF03F, !flag_c(), 0xF076)) goto store;  // F03F BCC store
    op::tya(0xF042);                            // F041 TYA
    and_i(0x1F, 0xF044);                        // F042 AND #$1F
    if (branch(0xF044, flag_z(), 0xF074)) goto idle;  // F044 BEQ idle: held closed too long
    inc_z(ram::temp_62, 0xF048);                // F046 INC temp_62: a coin
    ldy_i(0x00, 0xF04A);                        // F048 LDY #$00
    cpx_i(0x01, 0xF04C);                        // F04A CPX #$01
    if (branch(0xF04C, !flag_c(), 0xF065)) goto units;  // F04C BCC units
    if (branch(0xF04E, !flag_z(), 0xF059)) goto right;  // F04E BNE right
    lda_z(ram::coin_switches, 0xF052);          // F050 LDA coin_switches
    and_i(0x10, 0xF054);                        // F052 AND #$10
    if (branch(0xF054, flag_z(), 0xF065)) goto units;  // F054 BEQ units
    op::iny(0xF057);                            // F056 INY
    if (branch(0xF057, !flag_z(), 0xF065)) goto units;  // F057 BNE units
right:
    lda_z(ram::coin_switches, 0xF05B);          // F059 LDA coin_switches
    op::lsr_a(0xF05C);                          // F05B LSR A
    op::lsr_a(0xF05D);                          // F05C LSR A
    and_i(0x03, 0xF05F);                        // F05D AND #$03
    if (branch(0xF05F, flag_z(), 0xF065)) goto units;  // F05F BEQ units
    clc(0xF062);                                // F061 CLC
    adc_i(0x02, 0xF064);                        // F062 ADC #$02
    op::tay(0xF065);                            // F064 TAY
units:
    op::iny(0xF066);                            // F065 INY
    op::tya(0xF067);                            // F066 TYA
    clc(0xF068);                                // F067 CLC
    adc_z(ram::bonus_units, 0xF06A);            // F068 ADC bonus_units
    sta_z(ram::bonus_units, 0xF06C);            // F06A STA bonus_units
    op::tya(0xF06D);                            // F06C TYA
    clc(0xF06E);                                // F06D CLC
    adc_z(ram::coin_units, 0xF070);             // F06E ADC coin_units
    sta_z(ram::coin_units, 0xF072);             // F070 STA coin_units
    inc_zx(ram::counter_pulses, 0xF074);        // F072 INC counter_pulses,X
idle:
    lda_i(0x1F, 0xF076);                        // F074 LDA #$1F
store:
    sta_zx(ram::coin_switch_timers, 0xF078);    // F076 STA coin_switch_timers,X
    op::dex(0xF079);                            // F078 DEX
    if (branch(0xF079, !flag_n(), 0xF019)) goto loop;  // F079 BPL loop
    lda_z(ram::temp_62, 0xF07D);                // F07B LDA temp_62
    if (branch(0xF07D, flag_z(), 0xF0DF)) goto pulses;  // F07D BEQ pulses
    lda_z(ram::coin_switches, 0xF081);          // F07F LDA coin_switches
    and_i(0x03, 0xF083);                        // F081 AND #$03
    sta_z(ram::temp_63, 0xF085);                // F083 STA temp_63
    inc_z(ram::temp_63, 0xF087);                // F085 INC temp_63: units per credit
    lda_z(ram::coin_switches, 0xF089);          // F087 LDA coin_switches
    op::lsr_a(0xF08A);                          // F089 LSR A
    op::lsr_a(0xF08B);                          // F08A LSR A
    op::lsr_a(0xF08C);                          // F08B LSR A
    op::lsr_a(0xF08D);                          // F08C LSR A
    op::lsr_a(0xF08E);                          // F08D LSR A
    eor_i(0x07, 0xF090);                        // F08E EOR #$07
    if (branch(0xF090, !flag_z(), 0xF096)) goto bonus;  // F090 BNE bonus
    sta_z(ram::coin_units, 0xF094);             // F092 STA coin_units: free play setting
    if (branch(0xF094, flag_z(), 0xF0DF)) goto pulses;  // F094 BEQ pulses
bonus:
    op::tax(0xF097);                            // F096 TAX
    jmp_local(0xF0A8); goto adder;              // F097 JMP adder: over the bonus table
adder:
    lda_z(ram::bonus_units, 0xF0AA);            // F0A8 LDA bonus_units
    sec(0xF0AB);                                // F0AA SEC
    sbc_ax(rom::bonus_thresholds, 0xF0AE);      // F0AB SBC bonus_thresholds,X
    if (branch(0xF0AE, flag_n(), 0xF0BD)) goto credit;  // F0AE BMI credit
    sta_z(ram::bonus_units, 0xF0B2);            // F0B0 STA bonus_units
    inc_z(ram::bonus_coins, 0xF0B4);            // F0B2 INC bonus_coins
    cpx_i(0x04, 0xF0B6);                        // F0B4 CPX #$04
    if (branch(0xF0B6, !flag_z(), 0xF0A8)) goto adder;  // F0B6 BNE adder
    inc_z(ram::bonus_coins, 0xF0BA);            // F0B8 INC bonus_coins
    jmp_local(0xF0A8); goto adder;              // F0BA JMP adder
credit:
    lda_z(ram::coin_units, 0xF0BF);             // F0BD LDA coin_units
    cmp_z(ram::temp_63, 0xF0C1);                // F0BF CMP temp_63
    if (branch(0xF0C1, !flag_c(), 0xF0CF)) goto partial;  // F0C1 BCC partial
    sbc_z(ram::temp_63, 0xF0C5);                // F0C3 SBC temp_63
    sta_z(ram::coin_units, 0xF0C7);             // F0C5 STA coin_units
    inc_z(ram::credit_count, 0xF0C9);           // F0C7 INC credit_count
    lda_z(ram::coin_units, 0xF0CB);             // F0C9 LDA coin_units
    if (branch(0xF0CB, !flag_z(), 0xF0BD)) goto credit;  // F0CB BNE credit
    if (branch(0xF0CD, flag_z(), 0xF0DF)) goto pulses;  // F0CD BEQ pulses
partial:
    sec(0xF0D0);                                // F0CF SEC
    sbc_z(ram::temp_63, 0xF0D2);                // F0D0 SBC temp_63
    clc(0xF0D3);                                // F0D2 CLC
    adc_z(ram::bonus_coins, 0xF0D5);            // F0D3 ADC bonus_coins
    if (branch(0xF0D5, flag_n(), 0xF0DF)) goto pulses;  // F0D5 BMI pulses
    // The bonus coins pay the rest.
    sta_z(ram::bonus_coins, 0xF0D9);            // F0D7 STA bonus_coins
    inc_z(ram::credit_count, 0xF0DB);           // F0D9 INC credit_count
    lda_i(0x00, 0xF0DD);                        // F0DB LDA #$00
    sta_z(ram::coin_units, 0xF0DF);             // F0DD STA coin_units
pulses:
    lda_z(ram::irq_count, 0xF0E1);              // F0DF LDA irq_count
    op::lsr_a(0xF0E2);                          // F0E1 LSR A
    if (branch(0xF0E2, flag_c(), 0xF110)) goto stats;  // F0E2 BCS stats
    ldx_i(0x02, 0xF0E6);                        // F0E4 LDX #$02
scan:
    lda_zx(ram::counter_pulses, 0xF0E8);        // F0E6 LDA counter_pulses,X
    cmp_i(0x10, 0xF0EA);                        // F0E8 CMP #$10
    if (branch(0xF0EA, flag_c(), 0xF101)) goto steps;  // F0EA BCS steps
    op::dex(0xF0ED);                            // F0EC DEX
    if (branch(0xF0ED, !flag_n(), 0xF0E6)) goto scan;  // F0ED BPL scan
    ldx_i(0x02, 0xF0F1);                        // F0EF LDX #$02
find:
    lda_zx(ram::counter_pulses, 0xF0F3);        // F0F1 LDA counter_pulses,X
    if (branch(0xF0F3, !flag_z(), 0xF0FA)) goto begin;  // F0F3 BNE begin
    op::dex(0xF0F6);                            // F0F5 DEX
    if (branch(0xF0F6, !flag_n(), 0xF0F1)) goto find;  // F0F6 BPL find
    if (branch(0xF0F8, flag_n(), 0xF110)) goto stats;  // F0F8 BMI stats
begin:
    sec(0xF0FB);                                // F0FA SEC
    sbc_i(0x11, 0xF0FD);                        // F0FB SBC #$11: steps 0xF, one pending pulse taken
    sta_zx(ram::counter_pulses, 0xF0FF);        // F0FD STA counter_pulses,X
    if (branch(0xF0FF, !flag_c(), 0xF110)) goto stats;  // F0FF BCC stats
steps:
    ldx_i(0x02, 0xF103);                        // F101 LDX #$02
step:
    lda_zx(ram::counter_pulses, 0xF105);        // F103 LDA counter_pulses,X
    cmp_i(0x10, 0xF107);                        // F105 CMP #$10
    if (branch(0xF107, !flag_c(), 0xF10D)) goto skip;  // F107 BCC skip
    sbc_i(0x10, 0xF10B);                        // F109 SBC #$10
    sta_zx(ram::counter_pulses, 0xF10D);        // F10B STA counter_pulses,X
skip:
    op::dex(0xF10E);                            // F10D DEX
    if (branch(0xF10E, !flag_n(), 0xF103)) goto step;  // F10E BPL step
stats:
    ldx_i(0x02, 0xF112);                        // F110 LDX #$02
count:
    lda_zx(ram::counter_pulses, 0xF114);        // F112 LDA counter_pulses,X
    if (branch(0xF114, !flag_n(), 0xF124)) goto copy;  // F114 BPL copy
    lda_zx(ram::counter_pulses_last, 0xF118);   // F116 LDA counter_pulses_last,X
    if (branch(0xF118, flag_n(), 0xF124)) goto copy;  // F118 BMI copy
    // A pulse begins: the channel's coin count.
    ldy_ax(rom::coin_stat_offsets, 0xF11D);     // F11A LDY coin_stat_offsets,X
    jsr(0xF11D, at::stat_inc);                  // F11D JSR stat_inc
    lda_i(0xFF, 0xF122);                        // F120 LDA #$FF
    sta_z(ram::countdown_pending, 0xF124);      // F122 STA countdown_pending
copy:
    lda_zx(ram::counter_pulses, 0xF126);        // F124 LDA counter_pulses,X
    sta_zx(ram::counter_pulses_last, 0xF128);   // F126 STA counter_pulses_last,X
    op::dex(0xF129);                            // F128 DEX
    if (branch(0xF129, !flag_n(), 0xF112)) goto count;  // F129 BPL count
    lda_z(ram::counter_pulses + 1, 0xF12D);     // F12B LDA counter_pulses + 1
    op::asl_a(0xF12E);                          // F12D ASL A
    lda_z(ram::coin_counter_outputs, 0xF130);   // F12E LDA coin_counter_outputs
    and_i(0xFD, 0xF132);                        // F130 AND #$FD
    if (branch(0xF132, !flag_c(), 0xF136)) goto left;  // F132 BCC left
    ora_i(0x02, 0xF136);                        // F134 ORA #$02
left:
    sta_z(ram::coin_counter_outputs, 0xF138);   // F136 STA coin_counter_outputs
    sta_a(io::counter_outputs, 0xF13B);         // F138 STA counter_outputs
    lda_z(ram::coin_counter_outputs, 0xF13D);   // F13B LDA coin_counter_outputs
    op::lsr_a(0xF13E);                          // F13D LSR A
    op::tay(0xF13F);                            // F13E TAY
    lda_z(ram::counter_pulses + 2, 0xF141);     // F13F LDA counter_pulses + 2
    op::asl_a(0xF142);                          // F141 ASL A: C = the right counter's output
    op::tya(0xF143);                            // F142 TYA
    op::rol_a(0xF144);                          // F143 ROL A
    sta_z(ram::coin_counter_outputs, 0xF146);   // F144 STA coin_counter_outputs
    sta_a(io::counter_outputs, 0xF149);         // F146 STA counter_outputs
    rts(); return;                              // F149 RTS
}

// The input services of one periodic tick; C = 0 on return.
void irq_system() {
    jsr(0xF14D, at::play_clocks);               // F14D JSR play_clocks
    jsr(0xF150, at::coins);                     // F150 JSR coins
    jsr(0xF153, at::eeprom_writer);             // F153 JSR eeprom_writer
    jsr(0xF156, at::counter_inputs);            // F156 JSR counter_inputs
    clc(0xF15A);                                // F159 CLC
    rts(); return;                              // F15A RTS
}

// coin_inputs, then the credit limit of 31 and free play.
void coins() {
    jsr(0xF15B, at::coin_inputs);               // F15B JSR coin_inputs
    lda_z(ram::credit_count, 0xF160);           // F15E LDA credit_count
    cmp_i(0x20, 0xF162);                        // F160 CMP #$20
    if (branch(0xF162, !flag_c(), 0xF168)) goto limit;  // F162 BCC limit
    lda_i(0x1F, 0xF166);                        // F164 LDA #$1F
    sta_z(ram::credit_count, 0xF168);           // F166 STA credit_count
limit:
    lda_z(ram::coin_switches, 0xF16A);          // F168 LDA coin_switches
    and_i(0xE0, 0xF16C);                        // F16A AND #$E0
    cmp_i(0xE0, 0xF16E);                        // F16C CMP #$E0
    if (branch(0xF16E, !flag_z(), 0xF174)) goto paid;  // F16E BNE paid
    lda_i(0x06, 0xF172);                        // F170 LDA #$06
    sta_z(ram::credit_count, 0xF174);           // F172 STA credit_count: free play
paid:
    rts(); return;                              // F174 RTS
}

// Per tick: the second divider and, once a second, the players' clocks and the powered time;
// the EEPROM writer's pacing and the bonus timer.
void play_clocks() {
    dec_z(ram::second_divider, 0xF181);         // F17F DEC second_divider
    if (branch(0xF181, !flag_z(), 0xF1DE)) goto every;  // F181 BNE every
    lda_i(0xFA, 0xF185);                        // F183 LDA #$FA
    sta_z(ram::second_divider, 0xF187);         // F185 STA second_divider
    bit_z(ram::play_state, 0xF189);             // F187 BIT play_state
    if (branch(0xF189, !flag_n(), 0xF1C0)) goto power;  // F189 BPL power
    lda_i(0x00, 0xF18D);                        // F18B LDA #$00
    sta_z(ram::temp_60, 0xF18F);                // F18D STA temp_60: player p
player:
    ldx_z(ram::temp_60, 0xF191);                // F18F LDX temp_60
    lda_z(ram::player_mask, 0xF193);            // F191 LDA player_mask
    op::lsr_a(0xF194);                          // F193 LSR A
    op::dex(0xF195);                            // F194 DEX
    if (branch(0xF195, flag_n(), 0xF198)) goto test;  // F195 BMI test
    op::lsr_a(0xF198);                          // F197 LSR A
test:
    if (branch(0xF198, !flag_c(), 0xF1B8)) goto next;  // F198 BCC next
    ldx_z(ram::temp_60, 0xF19C);                // F19A LDX temp_60
    jsr(0xF19C, at::clock_tick);                // F19C JSR clock_tick: the whole game
    op::txa(0xF1A0);                            // F19F TXA
    ora_i(0x04, 0xF1A2);                        // F1A0 ORA #$04
    op::tax(0xF1A3);                            // F1A2 TAX
    // Since the start or the last continue.
    jsr(0xF1A3, at::clock_tick);                // F1A3 JSR clock_tick
    op::txa(0xF1A7);                            // F1A6 TXA
    ora_i(0x08, 0xF1A9);                        // F1A7 ORA #$08
    op::tax(0xF1AA);                            // F1A9 TAX
    ldy_z(ram::temp_60, 0xF1AC);                // F1AA LDY temp_60
    lda_ay(ram::continue_flags, 0xF1AF);        // F1AC LDA continue_flags,Y
    if (branch(0xF1AF, !flag_z(), 0xF1B5)) goto after;  // F1AF BNE after
    op::txa(0xF1B2);                            // F1B1 TXA
    eor_i(0x04, 0xF1B4);                        // F1B2 EOR #$04
    op::tax(0xF1B5);                            // F1B4 TAX
after:
    // Before or after the first continue.
    jsr(0xF1B5, at::clock_tick);                // F1B5 JSR clock_tick
next:
    inc_z(ram::temp_60, 0xF1BA);                // F1B8 INC temp_60
    lda_z(ram::temp_60, 0xF1BC);                // F1BA LDA temp_60
    cmp_i(0x02, 0xF1BE);                        // F1BC CMP #$02
    if (branch(0xF1BE, !flag_c(), 0xF18F)) goto player;  // F1BE BCC player
power:
    inc_z(ram::power_on_time + 3, 0xF1C2);      // F1C0 INC power_on_time + 3
    lda_z(ram::power_on_time + 3, 0xF1C4);      // F1C2 LDA power_on_time + 3
    cmp_i(0x3C, 0xF1C6);                        // F1C4 CMP #$3C
    if (branch(0xF1C6, !flag_c(), 0xF1DE)) goto every;  // F1C6 BCC every
    lda_i(0x00, 0xF1CA);                        // F1C8 LDA #$00
    sta_z(ram::power_on_time + 3, 0xF1CC);      // F1CA STA power_on_time + 3
    inc_z(ram::power_on_time + 2, 0xF1CE);      // F1CC INC power_on_time + 2
    lda_z(ram::power_on_time + 2, 0xF1D0);      // F1CE LDA power_on_time + 2
    cmp_i(0x3C, 0xF1D2);                        // F1D0 CMP #$3C
    if (branch(0xF1D2, !flag_c(), 0xF1DE)) goto every;  // F1D2 BCC every
    lda_i(0x00, 0xF1D6);                        // F1D4 LDA #$00
    sta_z(ram::power_on_time + 2, 0xF1D8);      // F1D6 STA power_on_time + 2
    inc_z(ram::power_on_time + 1, 0xF1DA);      // F1D8 INC power_on_time + 1
    if (branch(0xF1DA, !flag_z(), 0xF1DE)) goto every;  // F1DA BNE every
    inc_z(ram::power_on_time, 0xF1DE);          // F1DC INC power_on_time
every:
    lda_z(ram::write_delay, 0xF1E0);            // F1DE LDA write_delay
    if (branch(0xF1E0, flag_z(), 0xF1E4)) goto bonus;  // F1E0 BEQ bonus
    dec_z(ram::write_delay, 0xF1E4);            // F1E2 DEC write_delay
bonus:
    lda_z(ram::bonus_timer, 0xF1E6);            // F1E4 LDA bonus_timer
    if (branch(0xF1E6, flag_z(), 0xF1F2)) goto done;  // F1E6 BEQ done
    dec_z(ram::bonus_timer, 0xF1EA);            // F1E8 DEC bonus_timer
    if (branch(0xF1EA, !flag_z(), 0xF1F2)) goto done;  // F1EA BNE done
    lda_i(0x00, 0xF1EE);                        // F1EC LDA #$00
    sta_z(ram::bonus_units, 0xF1F0);            // F1EE STA bonus_units
    sta_z(ram::bonus_coins, 0xF1F2);            // F1F0 STA bonus_coins
done:
    rts(); return;                              // F1F2 RTS
}

// One second more on clock X (minutes count on without a limit).
void clock_tick() {
    inc_zx(ram::player_clocks, 0xF1F6);         // F1F4 INC player_clocks,X
    lda_zx(ram::player_clocks, 0xF1F8);         // F1F6 LDA player_clocks,X
    cmp_i(0x3C, 0xF1FA);                        // F1F8 CMP #$3C
    if (branch(0xF1FA, !flag_c(), 0xF202)) goto done;  // F1FA BCC done
    lda_i(0x00, 0xF1FE);                        // F1FC LDA #$00
    sta_zx(ram::player_clocks, 0xF200);         // F1FE STA player_clocks,X
    inc_zx(ram::clock_minutes, 0xF202);         // F200 INC clock_minutes,X
done:
    rts(); return;                              // F202 RTS
}

// Every third tick: one step of the record writer, or else one waiting score byte.
void eeprom_writer() {
    lda_z(ram::write_delay, 0xF20A);            // F208 LDA write_delay
    if (branch(0xF20A, !flag_z(), 0xF22E)) goto done;  // F20A BNE done
    // A clear from here on makes the step give up the record it starts (the flag is the
    // writer's alone, so clearing it costs no instruction).
    s65rt::SR[ram::record_cleared] = 0;
    jsr(0xF20C, at::eeprom_write_step);         // F20C JSR eeprom_write_step
    if (branch(0xF20F, flag_c(), 0xF22A)) goto wait;  // F20F BCS wait: a record byte was written
    // A score clear from here on finds this byte in hand (the flag is the writer's alone, so
    // clearing it costs no instruction).
    s65rt::SR[ram::score_cleared] = 0;
    ldx_z(ram::score_queue_head, 0xF213);       // F211 LDX score_queue_head
    cpx_z(ram::score_queue_tail, 0xF215);       // F213 CPX score_queue_tail
    if (branch(0xF215, flag_z(), 0xF22A)) goto wait;  // F215 BEQ wait
    lda_ax(ram::score_write_queue, 0xF21A);     // F217 LDA score_write_queue,X
    ldy_ax(ram::score_write_queue + 1, 0xF21D); // F21A LDY score_write_queue + 1,X
    sta_ay(io::eeprom_scores, 0xF220);          // F21D STA eeprom_scores,Y
    op::inx(0xF221);                            // F220 INX
    op::inx(0xF222);                            // F221 INX
    cpx_i(0x28, 0xF224);                        // F222 CPX #$28
    if (branch(0xF224, !flag_c(), 0xF228)) goto keep;  // F224 BCC keep
    ldx_i(0x00, 0xF228);                        // F226 LDX #$00
keep:
    stx_z(ram::score_queue_head, 0xF22A);       // F228 STX score_queue_head
    // Only a byte that a clear came upon takes the repair out of line; any other costs what it
    // always did.
    if (s65rt::SR[ram::score_cleared] != 0) {
        resume_at(0xFFD0);
        goto undo;
    }
wait:
    lda_i(0x03, 0xF22C);                        // F22A LDA #$03
    sta_z(ram::write_delay, 0xF22E);            // F22C STA write_delay
done:
    rts(); return;                              // F22E RTS

    // Out of line, after cmd_clear's.
undo:
    // A score clear came while this byte was in hand: the byte written may be one it dropped,
    // so the table's byte goes over it, and the head goes back to the one the clear left. A
    // clear during this is seen at the compare.
    ldx_z(ram::score_cleared, 0xFFD2);          // FFD0 LDX score_cleared
    lda_ay(ram::score_table, 0xFFD5);           // FFD2 LDA score_table,Y
    sta_ay(io::eeprom_scores, 0xFFD8);          // FFD5 STA eeprom_scores,Y
    op::txa(0xFFD9);                            // FFD8 TXA
    and_i(0x7F, 0xFFDB);                        // FFD9 AND #$7F
    sta_z(ram::score_queue_head, 0xFFDD);       // FFDB STA score_queue_head
    cpx_z(ram::score_cleared, 0xFFDF);          // FFDD CPX score_cleared
    if (branch(0xFFDF, !flag_z(), 0xFFD0)) goto undo;  // FFDF BNE undo
    lda_i(0x00, 0xFFE3);                        // FFE1 LDA #$00
    sta_z(ram::score_cleared, 0xFFE5);          // FFE3 STA score_cleared
    jmp_local(0xF22A); goto wait;               // FFE5 JMP wait
}

// Reads back the byte written last and writes the next, starting the next waiting record in
// a slot chosen for it when one is complete; C = 1 when it wrote a byte.
void eeprom_write_step() {
    ldy_z(ram::write_position, 0xF235);         // F233 LDY write_position
    cpy_i(0xFF, 0xF237);                        // F235 CPY #$FF
    if (branch(0xF237, flag_z(), 0xF26E)) goto begin;  // F237 BEQ begin
    // Read back the byte written last.
    lda_iy(ram::slot_pointer, 0xF23B);          // F239 LDA (slot_pointer),Y
    cmp_ay(ram::record_buffer, 0xF23E);         // F23B CMP record_buffer,Y
    if (branch(0xF23E, !flag_z(), 0xF24A)) goto wrong;  // F23E BNE wrong
    dec_z(ram::write_position, 0xF242);         // F240 DEC write_position
    if (branch(0xF242, flag_n(), 0xF26E)) goto begin;  // F242 BMI begin: position 0 was the last
    lda_i(0x00, 0xF246);                        // F244 LDA #$00
    sta_z(ram::write_retries, 0xF248);          // F246 STA write_retries
    if (branch(0xF248, flag_z(), 0xF265)) goto write;  // F248 BEQ write
wrong:
    inc_z(ram::write_retries, 0xF24C);          // F24A INC write_retries
    lda_z(ram::write_retries, 0xF24E);          // F24C LDA write_retries
    cmp_i(0x0A, 0xF250);                        // F24E CMP #$0A
    if (branch(0xF250, !flag_c(), 0xF265)) goto write;  // F250 BCC write
    ldx_z(ram::write_slot, 0xF254);             // F252 LDX write_slot: the slot is given up
    lda_ax(ram::slot_headers, 0xF257);          // F254 LDA slot_headers,X
    op::lsr_a(0xF258);                          // F257 LSR A
    op::lsr_a(0xF259);                          // F258 LSR A
    op::lsr_a(0xF25A);                          // F259 LSR A
    op::lsr_a(0xF25B);                          // F25A LSR A
    sta_z(ram::record_type, 0xF25D);            // F25B STA record_type
    lda_i(0xFF, 0xF25F);                        // F25D LDA #$FF
    sta_ax(ram::slot_headers, 0xF262);          // F25F STA slot_headers,X
    jmp_local(0xF291); goto choose;             // F262 JMP choose
write:
    ldy_z(ram::write_position, 0xF267);         // F265 LDY write_position
    lda_ay(ram::record_buffer, 0xF26A);         // F267 LDA record_buffer,Y
    sta_iy(ram::slot_pointer, 0xF26C);          // F26A STA (slot_pointer),Y
    sec(0xF26D);                                // F26C SEC
    rts(); return;                              // F26D RTS
begin:
    ldx_z(ram::record_queue_head, 0xF270);      // F26E LDX record_queue_head
    cpx_z(ram::record_queue_tail, 0xF272);      // F270 CPX record_queue_tail
    if (branch(0xF272, !flag_z(), 0xF276)) goto next;  // F272 BNE next
    clc(0xF275);                                // F274 CLC
    rts(); return;                              // F275 RTS
next:
    lda_ax(ram::record_queue, 0xF279);          // F276 LDA record_queue,X
    sta_z(ram::record_type, 0xF27B);            // F279 STA record_type
    jsr(0xF27B, at::eeprom_encode);             // F27B JSR eeprom_encode
    lda_i(0x0F, 0xF280);                        // F27E LDA #$0F
    sta_z(ram::write_position, 0xF282);         // F280 STA write_position
    lda_i(0x00, 0xF284);                        // F282 LDA #$00
    sta_z(ram::write_retries, 0xF286);          // F284 STA write_retries
    ldx_z(ram::record_queue_head, 0xF288);      // F286 LDX record_queue_head
    op::inx(0xF289);                            // F288 INX
    cpx_i(0x0C, 0xF28B);                        // F289 CPX #$0C
    if (branch(0xF28B, !flag_c(), 0xF28F)) goto head;  // F28B BCC head
    ldx_i(0x00, 0xF28F);                        // F28D LDX #$00
head:
    stx_z(ram::record_queue_head, 0xF291);      // F28F STX record_queue_head
choose:
    jsr(0xF291, at::eeprom_oldest);             // F291 JSR eeprom_oldest
    cpx_i(0xFF, 0xF296);                        // F294 CPX #$FF
    if (branch(0xF296, flag_z(), 0xF2B1)) goto search;  // F296 BEQ search
    lda_ax(ram::slot_headers, 0xF29B);          // F298 LDA slot_headers,X
    and_i(0x0F, 0xF29D);                        // F29B AND #$0F
    sta_z(ram::temp_64, 0xF29F);                // F29D STA temp_64: the oldest copy's number
    ldy_z(ram::record_type, 0xF2A1);            // F29F LDY record_type
    lda_ay(ram::record_sequence, 0xF2A4);       // F2A1 LDA record_sequence,Y
    cmp_z(ram::temp_64, 0xF2A6);                // F2A4 CMP temp_64
    if (branch(0xF2A6, flag_c(), 0xF2AB)) goto dist;  // F2A6 BCS dist
    ora_i(0x10, 0xF2AA);                        // F2A8 ORA #$10
    clc(0xF2AB);                                // F2AA CLC
dist:
    sbc_z(ram::temp_64, 0xF2AD);                // F2AB SBC temp_64
    cmp_i(0x06, 0xF2AF);                        // F2AD CMP #$06
    // Copies six or more apart: reuse the oldest.
    if (branch(0xF2AF, flag_c(), 0xF2DA)) goto take;  // F2AF BCS take
search:
    lda_i(0x16, 0xF2B3);                        // F2B1 LDA #$16
    sta_z(ram::temp_60, 0xF2B5);                // F2B3 STA temp_60: slots left to look at
scan:
    ldx_z(ram::free_slot_cursor, 0xF2B7);       // F2B5 LDX free_slot_cursor
    lda_ax(ram::slot_headers, 0xF2BA);          // F2B7 LDA slot_headers,X
    cmp_i(0xFF, 0xF2BC);                        // F2BA CMP #$FF
    if (branch(0xF2BC, flag_z(), 0xF2D7)) goto found;  // F2BC BEQ found
    op::lsr_a(0xF2BF);                          // F2BE LSR A
    op::lsr_a(0xF2C0);                          // F2BF LSR A
    op::lsr_a(0xF2C1);                          // F2C0 LSR A
    op::lsr_a(0xF2C2);                          // F2C1 LSR A
    op::tay(0xF2C3);                            // F2C2 TAY
    lda_ax(ram::slot_headers, 0xF2C6);          // F2C3 LDA slot_headers,X
    and_i(0x0F, 0xF2C8);                        // F2C6 AND #$0F
    cmp_ay(ram::record_sequence, 0xF2CB);       // F2C8 CMP record_sequence,Y
    // Not the newest copy of its record.
    if (branch(0xF2CB, !flag_z(), 0xF2D7)) goto found;  // F2CB BNE found
    jsr(0xF2CD, at::count_8c);                  // F2CD JSR count_8c
    dec_z(ram::temp_60, 0xF2D2);                // F2D0 DEC temp_60
    if (branch(0xF2D2, !flag_z(), 0xF2B5)) goto scan;  // F2D2 BNE scan
    jmp_local(0xFF10); goto all_newest;         // F2D4 JMP all_newest
found:
    jsr(0xF2D7, at::count_8c);                  // F2D7 JSR count_8c
take:
    ldy_a(rom::record_positions + 10, 0xF2DD);  // F2DA LDY record_positions + 10
    lda_ay(ram::record_buffer, 0xF2E0);         // F2DD LDA record_buffer,Y
    sta_ax(ram::slot_headers, 0xF2E3);          // F2E0 STA slot_headers,X
    stx_z(ram::write_slot, 0xF2E5);             // F2E3 STX write_slot
    op::txa(0xF2E6);                            // F2E5 TXA
    jsr(0xF2E6, at::ptr_1000);                  // F2E6 JSR ptr_1000
    ldy_z(ram::record_type, 0xF2EB);            // F2E9 LDY record_type
    lda_ay(ram::record_sequence, 0xF2EE);       // F2EB LDA record_sequence,Y
    clc(0xF2EF);                                // F2EE CLC
    adc_i(0x01, 0xF2F1);                        // F2EF ADC #$01
    and_i(0x0F, 0xF2F3);                        // F2F1 AND #$0F
    sta_ay(ram::record_sequence, 0xF2F6);       // F2F3 STA record_sequence,Y
    jmp_local(0xFF1F); goto check;              // F2F6 JMP check

    // Out of line, after the program's last routine.
all_newest:
    // Every slot holds a newest copy: the oldest copy of this record, else the slot at the
    // cursor.
    jsr(0xFF10, at::eeprom_oldest);             // FF10 JSR eeprom_oldest
    cpx_i(0xFF, 0xFF15);                        // FF13 CPX #$FF
    if (branch(0xFF15, flag_z(), 0xFF1A)) goto none;  // FF15 BEQ none
    jmp_local(0xF2DA); goto take;               // FF17 JMP take
none:
    ldx_z(ram::free_slot_cursor, 0xFF1C);       // FF1A LDX free_slot_cursor
    jmp_local(0xF2D7); goto found;              // FF1C JMP found
check:
    lda_z(ram::record_cleared, 0xFF21);         // FF1F LDA record_cleared
    if (branch(0xFF21, !flag_z(), 0xFF26)) goto undo;  // FF21 BNE undo
    jmp_local(0xF265); goto write;              // FF23 JMP write
undo:
    // A clear came during this step: its queue head, slot headers and sequence numbers
    // again, and the pointer at record_buffer, so this step writes nothing.
    and_i(0x0F, 0xFF28);                        // FF26 AND #$0F
    sta_z(ram::record_queue_head, 0xFF2A);      // FF28 STA record_queue_head
    lda_i(0x00, 0xFF2C);                        // FF2A LDA #$00
    sta_z(ram::write_position, 0xFF2E);         // FF2C STA write_position
    ldx_i(0x0A, 0xFF30);                        // FF2E LDX #$0A
newest:
    sta_ax(ram::record_sequence, 0xFF33);       // FF30 STA record_sequence,X
    op::dex(0xFF34);                            // FF33 DEX
    if (branch(0xFF34, !flag_n(), 0xFF30)) goto newest;  // FF34 BPL newest
    ldx_i(0x15, 0xFF38);                        // FF36 LDX #$15
header:
    lda_i(0xFF, 0xFF3A);                        // FF38 LDA #$FF
    cpx_i(0x0B, 0xFF3C);                        // FF3A CPX #$0B
    if (branch(0xFF3C, flag_c(), 0xFF43)) goto set;  // FF3C BCS set
    op::txa(0xFF3F);                            // FF3E TXA
    op::asl_a(0xFF40);                          // FF3F ASL A
    op::asl_a(0xFF41);                          // FF40 ASL A
    op::asl_a(0xFF42);                          // FF41 ASL A
    op::asl_a(0xFF43);                          // FF42 ASL A
set:
    sta_ax(ram::slot_headers, 0xFF46);          // FF43 STA slot_headers,X
    op::dex(0xFF47);                            // FF46 DEX
    if (branch(0xFF47, !flag_n(), 0xFF38)) goto header;  // FF47 BPL header
    lda_i(static_cast<u8>(ram::record_buffer), 0xFF4B);  // FF49 LDA #<record_buffer
    sta_z(ram::slot_pointer, 0xFF4D);           // FF4B STA slot_pointer
    lda_i(ram::record_buffer >> 8, 0xFF4F);     // FF4D LDA #>record_buffer
    sta_z(ram::slot_pointer + 1, 0xFF51);       // FF4F STA slot_pointer + 1
    jmp_local(0xF265); goto write;              // FF51 JMP write
}

// Builds the codeword of snapshot X for record_type in record_buffer.
void eeprom_encode() {
    lda_i(0x00, 0xF305);                        // F303 LDA #$00
    sta_a(ram::record_buffer, 0xF308);          // F305 STA record_buffer
    sta_a(ram::record_buffer + 1, 0xF30B);      // F308 STA record_buffer + 1
    sta_a(ram::record_buffer + 2, 0xF30E);      // F30B STA record_buffer + 2
    sta_a(ram::record_buffer + 4, 0xF311);      // F30E STA record_buffer + 4
    sta_a(ram::record_buffer + 8, 0xF314);      // F311 STA record_buffer + 8
    sta_z(ram::temp_63, 0xF316);                // F314 STA temp_63: record byte i
    op::txa(0xF317);                            // F316 TXA
    jsr(0xF317, at::times10);                   // F317 JSR times10
    op::pha(0xF31B);                            // F31A PHA: the snapshot's offset
    ldy_z(ram::record_type, 0xF31D);            // F31B LDY record_type
    lda_ay(ram::record_sequence, 0xF320);       // F31D LDA record_sequence,Y
    clc(0xF321);                                // F320 CLC
    adc_i(0x01, 0xF323);                        // F321 ADC #$01
    and_i(0x0F, 0xF325);                        // F323 AND #$0F
    sta_z(ram::temp_62, 0xF327);                // F325 STA temp_62
    op::tya(0xF328);                            // F327 TYA
    op::asl_a(0xF329);                          // F328 ASL A
    op::asl_a(0xF32A);                          // F329 ASL A
    op::asl_a(0xF32B);                          // F32A ASL A
    op::asl_a(0xF32C);                          // F32B ASL A
    // Header: type, next sequence number.
    ora_z(ram::temp_62, 0xF32E);                // F32C ORA temp_62
    ldx_a(rom::record_positions + 10, 0xF331);  // F32E LDX record_positions + 10
    sta_ax(ram::record_buffer, 0xF334);         // F331 STA record_buffer,X
    jsr(0xF334, at::eeprom_parity);             // F334 JSR eeprom_parity
    op::pla(0xF338);                            // F337 PLA
    op::tay(0xF339);                            // F338 TAY
byte:
    ldx_z(ram::temp_63, 0xF33B);                // F339 LDX temp_63
    lda_ax(rom::record_positions, 0xF33E);      // F33B LDA record_positions,X
    op::tax(0xF33F);                            // F33E TAX
    lda_ay(ram::record_staging, 0xF342);        // F33F LDA record_staging,Y
    sta_ax(ram::record_buffer, 0xF345);         // F342 STA record_buffer,X
    jsr(0xF345, at::eeprom_parity);             // F345 JSR eeprom_parity
    op::iny(0xF349);                            // F348 INY
    inc_z(ram::temp_63, 0xF34B);                // F349 INC temp_63
    lda_z(ram::temp_63, 0xF34D);                // F34B LDA temp_63
    cmp_i(0x0A, 0xF34F);                        // F34D CMP #$0A
    if (branch(0xF34F, !flag_c(), 0xF339)) goto byte;  // F34F BCC byte
    lda_i(0xFF, 0xF353);                        // F351 LDA #$FF
    eor_a(ram::record_buffer, 0xF356);          // F353 EOR record_buffer
    eor_a(ram::record_buffer + 1, 0xF359);      // F356 EOR record_buffer + 1
    eor_a(ram::record_buffer + 2, 0xF35C);      // F359 EOR record_buffer + 2
    eor_a(ram::record_buffer + 4, 0xF35F);      // F35C EOR record_buffer + 4
    eor_a(ram::record_buffer + 8, 0xF362);      // F35F EOR record_buffer + 8
    sta_a(ram::record_buffer, 0xF365);          // F362 STA record_buffer: all 16 bytes XOR to 0xFF
    rts(); return;                              // F365 RTS
}

// Folds A, stored at codeword position X, into the check bytes and the parity byte; X and Y
// kept, A = the new parity byte.
void eeprom_parity() {
    sta_z(ram::temp_64, 0xF378);                // F376 STA temp_64
    stx_z(ram::temp_62, 0xF37A);                // F378 STX temp_62
    op::tya(0xF37B);                            // F37A TYA
    op::pha(0xF37C);                            // F37B PHA
    ldy_i(0x01, 0xF37E);                        // F37C LDY #$01: check position 2^k
check:
    lsr_z(ram::temp_62, 0xF380);                // F37E LSR temp_62
    if (branch(0xF380, !flag_c(), 0xF38A)) goto next;  // F380 BCC next
    lda_z(ram::temp_64, 0xF384);                // F382 LDA temp_64
    eor_ay(ram::record_buffer, 0xF387);         // F384 EOR record_buffer,Y
    sta_ay(ram::record_buffer, 0xF38A);         // F387 STA record_buffer,Y
next:
    op::tya(0xF38B);                            // F38A TYA
    op::asl_a(0xF38C);                          // F38B ASL A
    op::tay(0xF38D);                            // F38C TAY
    cpy_i(0x10, 0xF38F);                        // F38D CPY #$10
    if (branch(0xF38F, !flag_c(), 0xF37E)) goto check;  // F38F BCC check
    op::pla(0xF392);                            // F391 PLA
    op::tay(0xF393);                            // F392 TAY
    lda_z(ram::temp_64, 0xF395);                // F393 LDA temp_64
    eor_a(ram::record_buffer, 0xF398);          // F395 EOR record_buffer
    sta_a(ram::record_buffer, 0xF39B);          // F398 STA record_buffer
    rts(); return;                              // F39B RTS
}

// Reads slot X into decoded_record, correcting one wrong bit per bit plane; slot_headers[X] and
// A = its header, 0xFF when the slot is erased or unreadable.
void eeprom_read() {
    stx_z(ram::temp_61, 0xF3B3);                // F3B1 STX temp_61
    op::txa(0xF3B4);                            // F3B3 TXA
    jsr(0xF3B4, at::ptr_1000);                  // F3B4 JSR ptr_1000
    ldy_i(0x0F, 0xF3B9);                        // F3B7 LDY #$0F
copy:
    lda_iy(ram::slot_pointer, 0xF3BB);          // F3B9 LDA (slot_pointer),Y
    sta_ay(ram::record_buffer, 0xF3BE);         // F3BB STA record_buffer,Y
    op::dey(0xF3BF);                            // F3BE DEY
    if (branch(0xF3BF, !flag_n(), 0xF3B9)) goto copy;  // F3BF BPL copy
    lda_a(ram::record_buffer, 0xF3C4);          // F3C1 LDA record_buffer
    eor_i(0xFF, 0xF3C6);                        // F3C4 EOR #$FF
    eor_a(ram::record_buffer + 1, 0xF3C9);      // F3C6 EOR record_buffer + 1
    eor_a(ram::record_buffer + 2, 0xF3CC);      // F3C9 EOR record_buffer + 2
    eor_a(ram::record_buffer + 4, 0xF3CF);      // F3CC EOR record_buffer + 4
    eor_a(ram::record_buffer + 8, 0xF3D2);      // F3CF EOR record_buffer + 8
    sta_a(ram::record_buffer, 0xF3D5);          // F3D2 STA record_buffer
    ldy_i(0x00, 0xF3D7);                        // F3D5 LDY #$00
data:
    ldx_ay(rom::record_positions, 0xF3DA);      // F3D7 LDX record_positions,Y
    lda_ax(ram::record_buffer, 0xF3DD);         // F3DA LDA record_buffer,X
    sta_ay(ram::decoded_record, 0xF3E0);        // F3DD STA decoded_record,Y
    // The check bytes become the syndromes.
    jsr(0xF3E0, at::eeprom_parity);             // F3E0 JSR eeprom_parity
    op::iny(0xF3E4);                            // F3E3 INY
    cpy_i(0x0B, 0xF3E6);                        // F3E4 CPY #$0B
    if (branch(0xF3E6, !flag_c(), 0xF3D7)) goto data;  // F3E6 BCC data
    lda_a(ram::record_buffer, 0xF3EB);          // F3E8 LDA record_buffer
    ora_a(ram::record_buffer + 1, 0xF3EE);      // F3EB ORA record_buffer + 1
    ora_a(ram::record_buffer + 2, 0xF3F1);      // F3EE ORA record_buffer + 2
    ora_a(ram::record_buffer + 4, 0xF3F4);      // F3F1 ORA record_buffer + 4
    ora_a(ram::record_buffer + 8, 0xF3F7);      // F3F4 ORA record_buffer + 8
    if (branch(0xF3F7, flag_z(), 0xF431)) goto done;  // F3F7 BEQ done: intact
    lda_a(ram::record_buffer, 0xF3FC);          // F3F9 LDA record_buffer
    // Every plane's parity right: two errors.
    if (branch(0xF3FC, flag_z(), 0xF438)) goto bad;  // F3FC BEQ bad
    lda_i(0x01, 0xF400);                        // F3FE LDA #$01
    sta_z(ram::temp_63, 0xF402);                // F400 STA temp_63: bit plane
plane:
    lda_a(ram::record_buffer, 0xF405);          // F402 LDA record_buffer
    and_z(ram::temp_63, 0xF407);                // F405 AND temp_63
    if (branch(0xF407, flag_z(), 0xF42D)) goto next;  // F407 BEQ next
    lda_i(0x00, 0xF40B);                        // F409 LDA #$00
    sta_z(ram::temp_62, 0xF40D);                // F40B STA temp_62
    ldy_i(0x08, 0xF40F);                        // F40D LDY #$08
syn:
    lda_ay(ram::record_buffer, 0xF412);         // F40F LDA record_buffer,Y
    and_z(ram::temp_63, 0xF414);                // F412 AND temp_63
    cmp_i(0x01, 0xF416);                        // F414 CMP #$01
    rol_z(ram::temp_62, 0xF418);                // F416 ROL temp_62
    op::tya(0xF419);                            // F418 TYA
    op::lsr_a(0xF41A);                          // F419 LSR A
    op::tay(0xF41B);                            // F41A TAY
    if (branch(0xF41B, !flag_z(), 0xF40F)) goto syn;  // F41B BNE syn
    ldy_z(ram::temp_62, 0xF41F);                // F41D LDY temp_62: the wrong position
    lda_ay(rom::position_index, 0xF422);        // F41F LDA position_index,Y
    // The parity or a check bit: no record byte is wrong.
    if (branch(0xF422, flag_n(), 0xF42D)) goto next;  // F422 BMI next
    op::tay(0xF425);                            // F424 TAY
    lda_ay(ram::decoded_record, 0xF428);        // F425 LDA decoded_record,Y
    eor_z(ram::temp_63, 0xF42A);                // F428 EOR temp_63
    sta_ay(ram::decoded_record, 0xF42D);        // F42A STA decoded_record,Y: the bit corrected
next:
    asl_z(ram::temp_63, 0xF42F);                // F42D ASL temp_63
    if (branch(0xF42F, !flag_c(), 0xF402)) goto plane;  // F42F BCC plane
done:
    lda_a(ram::decoded_record + 10, 0xF434);    // F431 LDA decoded_record + 10
    cmp_i(0xB0, 0xF436);                        // F434 CMP #$B0
    // Types 11-15 do not exist: unreadable.
    if (branch(0xF436, !flag_c(), 0xF43D)) goto store;  // F436 BCC store
bad:
    lda_i(0xFF, 0xF43A);                        // F438 LDA #$FF
    sta_a(ram::decoded_record + 10, 0xF43D);    // F43A STA decoded_record + 10
store:
    ldx_z(ram::temp_61, 0xF43F);                // F43D LDX temp_61
    sta_ax(ram::slot_headers, 0xF442);          // F43F STA slot_headers,X
    rts(); return;                              // F442 RTS
}

// X = the slot holding the oldest copy of record_type, 0xFF when none.
void eeprom_oldest() {
    lda_i(0xFF, 0xF4AA);                        // F4A8 LDA #$FF
    sta_z(ram::temp_62, 0xF4AC);                // F4AA STA temp_62: best slot so far
    ldx_i(0x15, 0xF4AE);                        // F4AC LDX #$15
slot:
    lda_ax(ram::slot_headers, 0xF4B1);          // F4AE LDA slot_headers,X
    cmp_i(0xFF, 0xF4B3);                        // F4B1 CMP #$FF
    if (branch(0xF4B3, flag_z(), 0xF4E0)) goto next;  // F4B3 BEQ next
    op::lsr_a(0xF4B6);                          // F4B5 LSR A
    op::lsr_a(0xF4B7);                          // F4B6 LSR A
    op::lsr_a(0xF4B8);                          // F4B7 LSR A
    op::lsr_a(0xF4B9);                          // F4B8 LSR A
    cmp_z(ram::record_type, 0xF4BB);            // F4B9 CMP record_type
    if (branch(0xF4BB, !flag_z(), 0xF4E0)) goto next;  // F4BB BNE next
    lda_ax(ram::slot_headers, 0xF4C0);          // F4BD LDA slot_headers,X
    and_i(0x0F, 0xF4C2);                        // F4C0 AND #$0F
    sta_z(ram::temp_63, 0xF4C4);                // F4C2 STA temp_63
    ldy_z(ram::temp_62, 0xF4C6);                // F4C4 LDY temp_62
    if (branch(0xF4C6, flag_n(), 0xF4DE)) goto take;  // F4C6 BMI take
    lda_ay(ram::slot_headers, 0xF4CB);          // F4C8 LDA slot_headers,Y
    and_i(0x0F, 0xF4CD);                        // F4CB AND #$0F
    sec(0xF4CE);                                // F4CD SEC
    sbc_z(ram::temp_63, 0xF4D0);                // F4CE SBC temp_63
    if (branch(0xF4D0, !flag_c(), 0xF4D8)) goto borrow;  // F4D0 BCC borrow
    cmp_i(0x08, 0xF4D4);                        // F4D2 CMP #$08
    if (branch(0xF4D4, !flag_c(), 0xF4DE)) goto take;  // F4D4 BCC take
    if (branch(0xF4D6, flag_c(), 0xF4E0)) goto next;  // F4D6 BCS next
borrow:
    eor_i(0xFF, 0xF4DA);                        // F4D8 EOR #$FF
    cmp_i(0x08, 0xF4DC);                        // F4DA CMP #$08
    if (branch(0xF4DC, !flag_c(), 0xF4E0)) goto next;  // F4DC BCC next
take:
    stx_z(ram::temp_62, 0xF4E0);                // F4DE STX temp_62
next:
    op::dex(0xF4E1);                            // F4E0 DEX
    if (branch(0xF4E1, !flag_n(), 0xF4AE)) goto slot;  // F4E1 BPL slot
    ldx_z(ram::temp_62, 0xF4E5);                // F4E3 LDX temp_62
    rts(); return;                              // F4E5 RTS
}

// Queues record A for writing with a snapshot of its bytes (an entry of the same record that
// waits behind the head is refreshed instead); X and Y kept.
void eeprom_queue() {
    sta_z(ram::temp_61, 0xF4EB);                // F4E9 STA temp_61
    op::txa(0xF4EC);                            // F4EB TXA
    op::pha(0xF4ED);                            // F4EC PHA
    op::tya(0xF4EE);                            // F4ED TYA
    op::pha(0xF4EF);                            // F4EE PHA
    lda_z(ram::temp_61, 0xF4F1);                // F4EF LDA temp_61
    ldx_z(ram::record_queue_head, 0xF4F3);      // F4F1 LDX record_queue_head
scan:
    cpx_z(ram::record_queue_tail, 0xF4F5);      // F4F3 CPX record_queue_tail
    if (branch(0xF4F5, flag_z(), 0xF509)) goto append;  // F4F5 BEQ append
    cpx_z(ram::record_queue_head, 0xF4F9);      // F4F7 CPX record_queue_head
    if (branch(0xF4F9, flag_z(), 0xF500)) goto skip;  // F4F9 BEQ skip: the head entry is not reused
    cmp_ax(ram::record_queue, 0xF4FE);          // F4FB CMP record_queue,X
    if (branch(0xF4FE, flag_z(), 0xF51F)) goto found;  // F4FE BEQ found
skip:
    op::inx(0xF501);                            // F500 INX
    cpx_i(0x0C, 0xF503);                        // F501 CPX #$0C
    if (branch(0xF503, !flag_c(), 0xF4F3)) goto scan;  // F503 BCC scan
    ldx_i(0x00, 0xF507);                        // F505 LDX #$00
    if (branch(0xF507, flag_z(), 0xF4F3)) goto scan;  // F507 BEQ scan
append:
    op::inx(0xF50A);                            // F509 INX
    cpx_i(0x0C, 0xF50C);                        // F50A CPX #$0C
    if (branch(0xF50C, !flag_c(), 0xF510)) goto room;  // F50C BCC room
    ldx_i(0x00, 0xF510);                        // F50E LDX #$00
room:
    cpx_z(ram::record_queue_head, 0xF512);      // F510 CPX record_queue_head
    // A full ring refuses the record.
    if (branch(0xF512, flag_z(), 0xF537)) goto full;  // F512 BEQ full
    ldy_z(ram::record_queue_tail, 0xF516);      // F514 LDY record_queue_tail
    sta_ay(ram::record_queue, 0xF519);          // F516 STA record_queue,Y
    stx_z(ram::record_queue_tail, 0xF51B);      // F519 STX record_queue_tail
    op::tya(0xF51C);                            // F51B TYA
    op::tax(0xF51D);                            // F51C TAX
    lda_z(ram::temp_61, 0xF51F);                // F51D LDA temp_61
found:
    op::asl_a(0xF520);                          // F51F ASL A
    sta_z(ram::temp_61, 0xF522);                // F520 STA temp_61
    op::asl_a(0xF523);                          // F522 ASL A
    op::asl_a(0xF524);                          // F523 ASL A
    adc_z(ram::temp_61, 0xF526);                // F524 ADC temp_61
    op::tay(0xF527);                            // F526 TAY: 10 t
    op::txa(0xF528);                            // F527 TXA
    op::asl_a(0xF529);                          // F528 ASL A
    sta_z(ram::temp_61, 0xF52B);                // F529 STA temp_61
    op::asl_a(0xF52C);                          // F52B ASL A
    op::asl_a(0xF52D);                          // F52C ASL A
    adc_z(ram::temp_61, 0xF52F);                // F52D ADC temp_61
    op::tax(0xF530);                            // F52F TAX: 10 q
    lda_i(0x0A, 0xF532);                        // F530 LDA #$0A
    sta_z(ram::temp_61, 0xF534);                // F532 STA temp_61
    jmp_local(0xF44C); queue_copy(); return;    // F534 JMP queue_copy
full:
    jmp_local(0xF458); queue_out(); return;     // F537 JMP queue_out
}

// Adds the two rotary latches' movement to the 16-bit counters.
void counter_inputs() {
    ldx_i(0x01, 0xF53D);                        // F53B LDX #$01
latch:
    lda_ax(io::rotary_latches, 0xF540);         // F53D LDA rotary_latches,X
    op::tay(0xF541);                            // F540 TAY
    sec(0xF542);                                // F541 SEC
    sbc_zx(ram::rotary_latch_last, 0xF544);     // F542 SBC rotary_latch_last,X
    sty_zx(ram::rotary_latch_last, 0xF546);     // F544 STY rotary_latch_last,X
    op::pha(0xF547);                            // F546 PHA
    clc(0xF548);                                // F547 CLC
    adc_zx(ram::rotary_counts, 0xF54A);         // F548 ADC rotary_counts,X
    sta_zx(ram::rotary_counts, 0xF54C);         // F54A STA rotary_counts,X
    ldy_i(0x00, 0xF54E);                        // F54C LDY #$00
    op::pla(0xF54F);                            // F54E PLA
    if (branch(0xF54F, !flag_n(), 0xF552)) goto up;  // F54F BPL up
    op::dey(0xF552);                            // F551 DEY
up:
    op::tya(0xF553);                            // F552 TYA
    adc_zx(ram::rotary_counts_hi, 0xF555);      // F553 ADC rotary_counts_hi,X
    sta_zx(ram::rotary_counts_hi, 0xF557);      // F555 STA rotary_counts_hi,X
    op::dex(0xF558);                            // F557 DEX
    if (branch(0xF558, !flag_n(), 0xF53D)) goto latch;  // F558 BPL latch
    lda_z(ram::rotary_latch_last, 0xF55C);      // F55A LDA rotary_latch_last
    if (branch(0xF55C, flag_z(), 0xF562)) goto done;  // F55C BEQ done
    lda_z(ram::rotary_counts + 1, 0xF560);      // F55E LDA rotary_counts + 1
    // A centre mark: the step count's low byte.
    sta_z(ram::rotary_counts_hi, 0xF562);       // F560 STA rotary_counts_hi
done:
    rts(); return;                              // F562 RTS
}

// Power-on: score tables and statistics from the EEPROM, the switches, the rotary latches,
// the empty queues and, when due, the default high scores.
void system_init() {
    ldx_i(0x9F, 0xF56A);                        // F568 LDX #$9F
scores:
    lda_ax(io::eeprom_scores, 0xF56D);          // F56A LDA eeprom_scores,X
    sta_ax(ram::score_table, 0xF570);           // F56D STA score_table,X
    op::dex(0xF571);                            // F570 DEX
    cpx_i(0xFF, 0xF573);                        // F571 CPX #$FF
    if (branch(0xF573, !flag_z(), 0xF56A)) goto scores;  // F573 BNE scores
    lda_i(0x07, 0xF577);                        // F575 LDA #$07
    sta_a(io::pokey0 + 15, 0xF57A);             // F577 STA pokey0 + 15
    sta_a(io::pokey1 + 15, 0xF57D);             // F57A STA pokey1 + 15
    lda_i(0xFF, 0xF57F);                        // F57D LDA #$FF
    sta_z(ram::write_position, 0xF581);         // F57F STA write_position
    ldx_i(0x0A, 0xF583);                        // F581 LDX #$0A
none:
    sta_ax(ram::record_sequence, 0xF586);       // F583 STA record_sequence,X
    op::dex(0xF587);                            // F586 DEX
    if (branch(0xF587, !flag_n(), 0xF583)) goto none;  // F587 BPL none
    ldx_i(0x6E, 0xF58B);                        // F589 LDX #$6E
    lda_i(0x00, 0xF58D);                        // F58B LDA #$00
clear:
    sta_ax(ram::statistics - 1, 0xF590);        // F58D STA statistics - 1,X
    op::dex(0xF591);                            // F590 DEX
    if (branch(0xF591, !flag_z(), 0xF58D)) goto clear;  // F591 BNE clear
    sta_z(ram::record_queue_tail, 0xF595);      // F593 STA record_queue_tail
    sta_z(ram::record_queue_head, 0xF597);      // F595 STA record_queue_head
    sta_z(ram::write_retries, 0xF599);          // F597 STA write_retries
    sta_z(ram::free_slot_cursor, 0xF59B);       // F599 STA free_slot_cursor
    ldx_i(0x00, 0xF59D);                        // F59B LDX #$00
slot:
    jsr(0xF59D, at::eeprom_read);               // F59D JSR eeprom_read
    cmp_i(0xFF, 0xF5A2);                        // F5A0 CMP #$FF
    if (branch(0xF5A2, flag_z(), 0xF5EA)) goto next;  // F5A2 BEQ next
    sta_z(ram::temp_5c, 0xF5A6);                // F5A4 STA temp_5c
    op::lsr_a(0xF5A7);                          // F5A6 LSR A
    op::lsr_a(0xF5A8);                          // F5A7 LSR A
    op::lsr_a(0xF5A9);                          // F5A8 LSR A
    op::lsr_a(0xF5AA);                          // F5A9 LSR A
    op::tay(0xF5AB);                            // F5AA TAY
    lda_ay(ram::record_sequence, 0xF5AE);       // F5AB LDA record_sequence,Y
    cmp_i(0xFF, 0xF5B0);                        // F5AE CMP #$FF
    if (branch(0xF5B0, flag_z(), 0xF5CC)) goto take;  // F5B0 BEQ take
    lda_z(ram::temp_5c, 0xF5B4);                // F5B2 LDA temp_5c
    and_i(0x0F, 0xF5B6);                        // F5B4 AND #$0F
    sta_z(ram::temp_5d, 0xF5B8);                // F5B6 STA temp_5d
    lda_ay(ram::record_sequence, 0xF5BB);       // F5B8 LDA record_sequence,Y
    sec(0xF5BC);                                // F5BB SEC
    sbc_z(ram::temp_5d, 0xF5BE);                // F5BC SBC temp_5d
    if (branch(0xF5BE, !flag_c(), 0xF5C6)) goto borrow;  // F5BE BCC borrow
    cmp_i(0x08, 0xF5C2);                        // F5C0 CMP #$08
    if (branch(0xF5C2, flag_c(), 0xF5CC)) goto take;  // F5C2 BCS take
    if (branch(0xF5C4, !flag_c(), 0xF5EA)) goto next;  // F5C4 BCC next
borrow:
    eor_i(0xFF, 0xF5C8);                        // F5C6 EOR #$FF
    cmp_i(0x08, 0xF5CA);                        // F5C8 CMP #$08
    if (branch(0xF5CA, flag_c(), 0xF5EA)) goto next;  // F5CA BCS next
take:
    lda_z(ram::temp_5c, 0xF5CE);                // F5CC LDA temp_5c
    and_i(0x0F, 0xF5D0);                        // F5CE AND #$0F
    // The newest copy so far.
    sta_ay(ram::record_sequence, 0xF5D3);       // F5D0 STA record_sequence,Y
    stx_z(ram::temp_5e, 0xF5D5);                // F5D3 STX temp_5e
    op::tya(0xF5D6);                            // F5D5 TYA
    jsr(0xF5D6, at::times10);                   // F5D6 JSR times10
    op::tax(0xF5DA);                            // F5D9 TAX
    ldy_i(0x00, 0xF5DC);                        // F5DA LDY #$00
fill:
    lda_ay(ram::decoded_record, 0xF5DF);        // F5DC LDA decoded_record,Y
    sta_ax(ram::statistics, 0xF5E2);            // F5DF STA statistics,X
    op::inx(0xF5E3);                            // F5E2 INX
    op::iny(0xF5E4);                            // F5E3 INY
    cpy_i(0x0A, 0xF5E6);                        // F5E4 CPY #$0A
    if (branch(0xF5E6, !flag_c(), 0xF5DC)) goto fill;  // F5E6 BCC fill
    ldx_z(ram::temp_5e, 0xF5EA);                // F5E8 LDX temp_5e
next:
    op::inx(0xF5EB);                            // F5EA INX
    cpx_i(0x16, 0xF5ED);                        // F5EB CPX #$16
    if (branch(0xF5ED, !flag_c(), 0xF59D)) goto slot;  // F5ED BCC slot
    ldy_i(0x0E, 0xF5F1);                        // F5EF LDY #$0E
    ldx_i(0x00, 0xF5F3);                        // F5F1 LDX #$00
    jsr(0xF5F3, at::time_unpack);               // F5F3 JSR time_unpack: the powered time
    lda_i(0x00, 0xF5F8);                        // F5F6 LDA #$00
    sta_a(io::pokey0 + 11, 0xF5FB);             // F5F8 STA pokey0 + 11
    sta_a(io::pokey1 + 11, 0xF5FE);             // F5FB STA pokey1 + 11
    ldx_i(0x02, 0xF600);                        // F5FE LDX #$02
pause:
    op::dex(0xF601);                            // F600 DEX
    if (branch(0xF601, !flag_n(), 0xF600)) goto pause;  // F601 BPL pause
    lda_a(io::pokey0 + 8, 0xF606);              // F603 LDA pokey0 + 8
    sta_z(ram::coin_switches, 0xF608);          // F606 STA coin_switches
    lda_a(io::pokey1 + 8, 0xF60B);              // F608 LDA pokey1 + 8
    sta_z(ram::option_switches, 0xF60D);        // F60B STA option_switches
    lda_i(0x00, 0xF60F);                        // F60D LDA #$00
    sta_z(ram::play_state, 0xF611);             // F60F STA play_state
    sta_z(ram::player_mask, 0xF613);            // F611 STA player_mask
    sta_z(ram::player_count, 0xF615);           // F613 STA player_count
    sta_z(ram::continue_flags, 0xF617);         // F615 STA continue_flags
    sta_z(ram::continue_flags + 1, 0xF619);     // F617 STA continue_flags + 1
    sta_z(ram::score_queue_tail, 0xF61B);       // F619 STA score_queue_tail
    sta_z(ram::score_queue_head, 0xF61D);       // F61B STA score_queue_head
    ldx_i(0x0F, 0xF61F);                        // F61D LDX #$0F
rotary:
    sta_zx(ram::rotary_counts, 0xF621);         // F61F STA rotary_counts,X
    op::dex(0xF622);                            // F621 DEX
    if (branch(0xF622, !flag_n(), 0xF61F)) goto rotary;  // F622 BPL rotary
    lda_i(0x0C, 0xF626);                        // F624 LDA #$0C
    sta_a(io::switches, 0xF629);                // F626 STA switches
    lda_i(0x00, 0xF62B);                        // F629 LDA #$00
    sta_z(ram::switch_copy, 0xF62D);            // F62B STA switch_copy
    ldx_i(0x03, 0xF62F);                        // F62D LDX #$03
latch:
    lda_ax(io::rotary_latches, 0xF632);         // F62F LDA rotary_latches,X
    sta_zx(ram::rotary_latch_last, 0xF634);     // F632 STA rotary_latch_last,X
    op::dex(0xF635);                            // F634 DEX
    if (branch(0xF635, !flag_n(), 0xF62F)) goto latch;  // F635 BPL latch
    bit_a(ram::option_byte, 0xF63A);            // F637 BIT option_byte
    // The operator keeps the scores.
    if (branch(0xF63A, flag_n(), 0xF64C)) goto done;  // F63A BMI done
    lda_a(ram::score_reset_countdown, 0xF63F);  // F63C LDA score_reset_countdown
    ora_a(ram::score_reset_countdown + 1, 0xF642);  // F63F ORA score_reset_countdown + 1
    if (branch(0xF642, !flag_z(), 0xF64C)) goto done;  // F642 BNE done
    jsr(0xF644, at::default_scores);            // F644 JSR default_scores
    lda_i(0x00, 0xF649);                        // F647 LDA #$00
    jsr(0xF649, at::eeprom_queue);              // F649 JSR eeprom_queue
done:
    rts(); return;                              // F64C RTS
}

// System command, 1 data byte: a new game of 1 or 2 players, or a continue (0x80 and up),
// when the credits pay for it; answers as cmd_status.
void cmd_game_start() {
    lda_i(0x01, 0xF650);                        // F64E LDA #$01
    jsr(0xF650, at::receive_data);              // F650 JSR receive_data
    lda_a(ram::receive_buffer, 0xF656);         // F653 LDA receive_buffer
    if (branch(0xF656, flag_n(), 0xF691)) goto more;  // F656 BMI more: 0x80 and up: a continue
    op::tay(0xF659);                            // F658 TAY
    op::dey(0xF65A);                            // F659 DEY
    op::tya(0xF65B);                            // F65A TYA
    op::asl_a(0xF65C);                          // F65B ASL A
    op::asl_a(0xF65D);                          // F65C ASL A
    sta_z(ram::temp_5f, 0xF65F);                // F65D STA temp_5f
    lda_z(ram::option_switches, 0xF661);        // F65F LDA option_switches
    op::rol_a(0xF662);                          // F661 ROL A
    op::rol_a(0xF663);                          // F662 ROL A
    op::rol_a(0xF664);                          // F663 ROL A
    and_i(0x03, 0xF666);                        // F664 AND #$03: price setting, option bits 6-7
    ora_z(ram::temp_5f, 0xF668);                // F666 ORA temp_5f
    op::tax(0xF669);                            // F668 TAX
    lda_z(ram::credit_count, 0xF66B);           // F669 LDA credit_count
    cmp_ax(rom::start_costs, 0xF66E);           // F66B CMP start_costs,X
    if (branch(0xF66E, !flag_c(), 0xF6EB)) goto status;  // F66E BCC status: too few credits
    sbc_ax(rom::start_costs, 0xF673);           // F670 SBC start_costs,X
    sta_z(ram::credit_count, 0xF675);           // F673 STA credit_count
    lda_a(ram::receive_buffer, 0xF678);         // F675 LDA receive_buffer
    sta_z(ram::player_count, 0xF67A);           // F678 STA player_count
    ldx_i(0x10, 0xF67C);                        // F67A LDX #$10
    lda_i(0x00, 0xF67E);                        // F67C LDA #$00
clocks:
    // 17 bytes: the clocks and the hours' high byte.
    sta_zx(ram::player_clocks, 0xF680);         // F67E STA player_clocks,X
    op::dex(0xF681);                            // F680 DEX
    if (branch(0xF681, !flag_n(), 0xF67E)) goto clocks;  // F681 BPL clocks
    sta_z(ram::continue_flags, 0xF685);         // F683 STA continue_flags
    sta_z(ram::continue_flags + 1, 0xF687);     // F685 STA continue_flags + 1
    lda_i(0x01, 0xF689);                        // F687 LDA #$01
    sta_z(ram::player_mask, 0xF68B);            // F689 STA player_mask
    lda_i(0x80, 0xF68D);                        // F68B LDA #$80
    sta_z(ram::play_state, 0xF68F);             // F68D STA play_state
    if (branch(0xF68F, !flag_z(), 0xF6D1)) goto book;  // F68F BNE book
more:
    lda_z(ram::option_switches, 0xF693);        // F691 LDA option_switches
    op::rol_a(0xF694);                          // F693 ROL A
    op::rol_a(0xF695);                          // F694 ROL A
    op::rol_a(0xF696);                          // F695 ROL A
    and_i(0x03, 0xF698);                        // F696 AND #$03
    op::tax(0xF699);                            // F698 TAX
    lda_z(ram::credit_count, 0xF69B);           // F699 LDA credit_count
    cmp_ax(rom::continue_costs, 0xF69E);        // F69B CMP continue_costs,X
    if (branch(0xF69E, !flag_c(), 0xF6EB)) goto status;  // F69E BCC status
    sbc_ax(rom::continue_costs, 0xF6A3);        // F6A0 SBC continue_costs,X
    sta_z(ram::credit_count, 0xF6A5);           // F6A3 STA credit_count
    lda_i(0xC0, 0xF6A7);                        // F6A5 LDA #$C0
    sta_z(ram::play_state, 0xF6A9);             // F6A7 STA play_state
    ldy_i(0x06, 0xF6AB);                        // F6A9 LDY #$06
    jsr(0xF6AB, at::stat_inc);                  // F6AB JSR stat_inc: continues bought
    lda_i(0xFF, 0xF6B0);                        // F6AE LDA #$FF
    sta_z(ram::countdown_pending, 0xF6B2);      // F6B0 STA countdown_pending
    ldx_z(ram::player_mask, 0xF6B4);            // F6B2 LDX player_mask
    op::dex(0xF6B5);                            // F6B4 DEX
    ldy_i(0x1E, 0xF6B7);                        // F6B5 LDY #$1E
    lda_zx(ram::continue_flags, 0xF6B9);        // F6B7 LDA continue_flags,X
    if (branch(0xF6B9, flag_z(), 0xF6BD)) goto first;  // F6B9 BEQ first
    ldy_i(0x46, 0xF6BD);                        // F6BB LDY #$46
first:
    op::txa(0xF6BE);                            // F6BD TXA
    ora_i(0x04, 0xF6C0);                        // F6BE ORA #$04
    stx_z(ram::temp_5c, 0xF6C2);                // F6C0 STX temp_5c
    // The segment before this continue.
    jsr(0xF6C2, at::time_histogram);            // F6C2 JSR time_histogram
    ldx_z(ram::temp_5c, 0xF6C7);                // F6C5 LDX temp_5c
    lda_i(0x00, 0xF6C9);                        // F6C7 LDA #$00
    sta_zx(ram::player_clocks + 4, 0xF6CB);     // F6C9 STA player_clocks + 4,X
    sta_zx(ram::clock_minutes + 4, 0xF6CD);     // F6CB STA clock_minutes + 4,X
    lda_i(0xFF, 0xF6CF);                        // F6CD LDA #$FF
    sta_zx(ram::continue_flags, 0xF6D1);        // F6CF STA continue_flags,X
book:
    lda_i(0xFF, 0xF6D3);                        // F6D1 LDA #$FF
    sta_z(ram::bonus_timer, 0xF6D5);            // F6D3 STA bonus_timer
    lda_z(ram::countdown_pending, 0xF6D7);      // F6D5 LDA countdown_pending
    if (branch(0xF6D7, flag_z(), 0xF6EB)) goto status;  // F6D7 BEQ status
    lda_a(ram::score_reset_countdown, 0xF6DC);  // F6D9 LDA score_reset_countdown
    if (branch(0xF6DC, !flag_z(), 0xF6E1)) goto low;  // F6DC BNE low
    dec_a(ram::score_reset_countdown + 1, 0xF6E1);  // F6DE DEC score_reset_countdown + 1
low:
    dec_a(ram::score_reset_countdown, 0xF6E4);  // F6E1 DEC score_reset_countdown
    lda_i(0x00, 0xF6E6);                        // F6E4 LDA #$00
    sta_z(ram::countdown_pending, 0xF6E8);      // F6E6 STA countdown_pending
    // Record 0: countdown, coins, continues.
    jsr(0xF6E8, at::eeprom_queue);              // F6E8 JSR eeprom_queue
status:
    jmp(at::cmd_status); return;                // F6EB JMP cmd_status
}

// System command: game state, coin switches, credits and units, option switches, option byte.
void cmd_status() {
    lda_i(0x07, 0xF705);                        // F703 LDA #$07
    sta_a(io::pokey0 + 15, 0xF708);             // F705 STA pokey0 + 15
    sta_a(io::pokey1 + 15, 0xF70B);             // F708 STA pokey1 + 15
    lda_z(ram::play_state, 0xF70D);             // F70B LDA play_state
    ora_z(ram::player_count, 0xF70F);           // F70D ORA player_count
    jsr(0xF70F, at::send_main);                 // F70F JSR send_main
    lda_z(ram::play_state, 0xF714);             // F712 LDA play_state
    cmp_i(0xC0, 0xF716);                        // F714 CMP #$C0
    if (branch(0xF716, !flag_z(), 0xF71C)) goto pots;  // F716 BNE pots
    lda_i(0x80, 0xF71A);                        // F718 LDA #$80
    // The continue is reported once.
    sta_z(ram::play_state, 0xF71C);             // F71A STA play_state
pots:
    lda_i(0x00, 0xF71E);                        // F71C LDA #$00
    sta_a(io::pokey0 + 11, 0xF721);             // F71E STA pokey0 + 11
    sta_a(io::pokey1 + 11, 0xF724);             // F721 STA pokey1 + 11
    ldx_i(0x02, 0xF726);                        // F724 LDX #$02
pause:
    op::dex(0xF727);                            // F726 DEX
    if (branch(0xF727, !flag_z(), 0xF726)) goto pause;  // F727 BNE pause
    lda_a(io::pokey1 + 8, 0xF72C);              // F729 LDA pokey1 + 8
    sta_z(ram::option_switches, 0xF72E);        // F72C STA option_switches
    lda_a(io::pokey0 + 8, 0xF731);              // F72E LDA pokey0 + 8
    sta_z(ram::coin_switches, 0xF733);          // F731 STA coin_switches
    jsr(0xF733, at::send_main);                 // F733 JSR send_main
    lda_z(ram::credit_count, 0xF738);           // F736 LDA credit_count
    op::asl_a(0xF739);                          // F738 ASL A
    op::asl_a(0xF73A);                          // F739 ASL A
    eor_z(ram::coin_units, 0xF73C);             // F73A EOR coin_units
    and_i(0xFC, 0xF73E);                        // F73C AND #$FC
    eor_z(ram::coin_units, 0xF740);             // F73E EOR coin_units: credits << 2 | units & 3
    jsr(0xF740, at::send_main);                 // F740 JSR send_main
    lda_z(ram::option_switches, 0xF745);        // F743 LDA option_switches
    jsr(0xF745, at::send_main);                 // F745 JSR send_main
    lda_a(ram::option_byte, 0xF74B);            // F748 LDA option_byte
    jsr(0xF74B, at::send_main);                 // F74B JSR send_main
    jmp(at::nmi_done); return;                  // F74E JMP nmi_done
}

// System command, 1 data byte: the operator option byte.
void cmd_set_option() {
    lda_i(0x01, 0xF753);                        // F751 LDA #$01
    jsr(0xF753, at::receive_data);              // F753 JSR receive_data
    lda_a(ram::receive_buffer, 0xF759);         // F756 LDA receive_buffer
    sta_a(ram::option_byte, 0xF75C);            // F759 STA option_byte
    lda_i(0x02, 0xF75E);                        // F75C LDA #$02
    jsr(0xF75E, at::eeprom_queue);              // F75E JSR eeprom_queue
    jmp(at::nmi_done); return;                  // F761 JMP nmi_done
}

// System command: the rotary counters' movement since the last report (steps, then centre).
void cmd_counter_moves() {
    ldx_i(0x01, 0xF766);                        // F764 LDX #$01
move:
    lda_zx(ram::rotary_counts, 0xF768);         // F766 LDA rotary_counts,X
    sec(0xF769);                                // F768 SEC
    sbc_zx(ram::rotary_sent, 0xF76B);           // F769 SBC rotary_sent,X
    jsr(0xF76B, at::send_main);                 // F76B JSR send_main: keeps the borrow
    lda_zx(ram::rotary_counts_hi, 0xF770);      // F76E LDA rotary_counts_hi,X
    sbc_zx(ram::rotary_sent_hi, 0xF772);        // F770 SBC rotary_sent_hi,X
    jsr(0xF772, at::send_main);                 // F772 JSR send_main
    lda_zx(ram::rotary_counts, 0xF777);         // F775 LDA rotary_counts,X
    sta_zx(ram::rotary_sent, 0xF779);           // F777 STA rotary_sent,X
    lda_zx(ram::rotary_counts_hi, 0xF77B);      // F779 LDA rotary_counts_hi,X
    sta_zx(ram::rotary_sent_hi, 0xF77D);        // F77B STA rotary_sent_hi,X
    op::dex(0xF77E);                            // F77D DEX
    if (branch(0xF77E, !flag_n(), 0xF766)) goto move;  // F77E BPL move
    jmp(at::nmi_done); return;                  // F780 JMP nmi_done
}

// System command, 1 data byte: bits 2-4 of the switch register.
void cmd_mixer() {
    lda_i(0x01, 0xF787);                        // F785 LDA #$01
    jsr(0xF787, at::receive_data);              // F787 JSR receive_data
    lda_a(ram::receive_buffer, 0xF78D);         // F78A LDA receive_buffer
    eor_z(ram::switch_copy, 0xF78F);            // F78D EOR switch_copy
    and_i(0x1C, 0xF791);                        // F78F AND #$1C
    eor_z(ram::switch_copy, 0xF793);            // F791 EOR switch_copy: bits 2-4 from the byte
    eor_i(0x0C, 0xF795);                        // F793 EOR #$0C
    sta_a(io::switches, 0xF798);                // F795 STA switches
    jmp(at::nmi_done); return;                  // F798 JMP nmi_done
}

// System command, 2 data bytes (not used): books the game and stops the clocks.
void cmd_game_over() {
    lda_i(0x02, 0xF79D);                        // F79B LDA #$02
    jsr(0xF79D, at::receive_data);              // F79D JSR receive_data
    jsr(0xF7A0, at::end_of_game);               // F7A0 JSR end_of_game
    lda_i(0x00, 0xF7A5);                        // F7A3 LDA #$00
    sta_z(ram::play_state, 0xF7A7);             // F7A5 STA play_state
    sta_z(ram::player_count, 0xF7A9);           // F7A7 STA player_count
    sta_z(ram::player_mask, 0xF7AB);            // F7A9 STA player_mask
    jmp(at::nmi_done); return;                  // F7AB JMP nmi_done
}

// System command: the byte at sound RAM 0x0026.
void cmd_send_26() {
    lda_z(0x0026, 0xF7B0);                      // F7AE LDA $26
    jsr(0xF7B0, at::send_main);                 // F7B0 JSR send_main
    jmp(at::nmi_done); return;                  // F7B3 JMP nmi_done
}

// System command: two reads of POKEY 0's random register.
void cmd_random() {
    ldx_i(0x01, 0xF7B8);                        // F7B6 LDX #$01
again:
    lda_a(io::pokey0_random, 0xF7BB);           // F7B8 LDA pokey0_random
    jsr(0xF7BB, at::send_main);                 // F7BB JSR send_main
    op::dex(0xF7BF);                            // F7BE DEX
    if (branch(0xF7BF, !flag_n(), 0xF7B8)) goto again;  // F7BF BPL again
    jmp(at::nmi_done); return;                  // F7C1 JMP nmi_done
}

// System command, 1 data byte: counts event 66 (byte 0) or 68 (other bytes).
void cmd_count() {
    lda_i(0x01, 0xF7C6);                        // F7C4 LDA #$01
    jsr(0xF7C6, at::receive_data);              // F7C6 JSR receive_data
    ldy_i(0x42, 0xF7CB);                        // F7C9 LDY #$42
    lda_a(ram::receive_buffer, 0xF7CE);         // F7CB LDA receive_buffer
    if (branch(0xF7CE, flag_z(), 0xF7D2)) goto which;  // F7CE BEQ which
    ldy_i(0x44, 0xF7D2);                        // F7D0 LDY #$44
which:
    jsr(0xF7D2, at::stat_inc);                  // F7D2 JSR stat_inc
    jsr(0xF7D5, at::stat_queue);                // F7D5 JSR stat_queue
    jmp(at::nmi_done); return;                  // F7D8 JMP nmi_done
}

// System command, 3 data bytes: the player mask, credits and game state of a cmd_status
// reply, given back after a reset of the sound CPU.
void cmd_resume() {
    lda_i(0x03, 0xF7DF);                        // F7DD LDA #$03
    jsr(0xF7DF, at::receive_data);              // F7DF JSR receive_data
    ldy_i(0x16, 0xF7E4);                        // F7E2 LDY #$16
    jsr(0xF7E4, at::stat_inc);                  // F7E4 JSR stat_inc: resumes
    lda_i(0x02, 0xF7E9);                        // F7E7 LDA #$02
    jsr(0xF7E9, at::eeprom_queue);              // F7E9 JSR eeprom_queue
    lda_a(ram::receive_buffer + 1, 0xF7EF);     // F7EC LDA receive_buffer + 1
    op::lsr_a(0xF7F0);                          // F7EF LSR A
    op::lsr_a(0xF7F1);                          // F7F0 LSR A
    clc(0xF7F2);                                // F7F1 CLC
    adc_z(ram::credit_count, 0xF7F4);           // F7F2 ADC credit_count
    sta_z(ram::credit_count, 0xF7F6);           // F7F4 STA credit_count
    lda_a(ram::receive_buffer + 1, 0xF7F9);     // F7F6 LDA receive_buffer + 1
    and_i(0x03, 0xF7FB);                        // F7F9 AND #$03
    clc(0xF7FC);                                // F7FB CLC
    adc_z(ram::coin_units, 0xF7FE);             // F7FC ADC coin_units
    sta_z(ram::coin_units, 0xF800);             // F7FE STA coin_units
    lda_a(ram::receive_buffer + 2, 0xF803);     // F800 LDA receive_buffer + 2
    and_i(0x03, 0xF805);                        // F803 AND #$03
    sta_z(ram::player_count, 0xF807);           // F805 STA player_count
    lda_a(ram::receive_buffer + 2, 0xF80A);     // F807 LDA receive_buffer + 2
    and_i(0xC0, 0xF80C);                        // F80A AND #$C0
    sta_z(ram::play_state, 0xF80E);             // F80C STA play_state
    jmp_local(0xF816); set_players(); return;   // F80E JMP set_players
}

// System command, 1 data byte: the players whose clocks run.
void cmd_players() {
    lda_i(0x01, 0xF813);                        // F811 LDA #$01
    jsr(0xF813, at::receive_data);              // F813 JSR receive_data
    set_players();                              // runs on into set_players
    return;
}

// System command, 2 data bytes: the byte at that address of the sound-CPU map.
void cmd_peek() {
    lda_i(0x02, 0xF826);                        // F824 LDA #$02
    jsr(0xF826, at::receive_data);              // F826 JSR receive_data
    lda_a(ram::receive_buffer, 0xF82C);         // F829 LDA receive_buffer
    sta_z(ram::temp_5c, 0xF82E);                // F82C STA temp_5c
    lda_a(ram::receive_buffer + 1, 0xF831);     // F82E LDA receive_buffer + 1
    sta_z(ram::temp_5d, 0xF833);                // F831 STA temp_5d
    ldy_i(0x00, 0xF835);                        // F833 LDY #$00
    // Any address, I/O with its side effects.
    lda_iy(ram::temp_5c, 0xF837);               // F835 LDA (temp_5c),Y
    jsr(0xF837, at::send_main);                 // F837 JSR send_main
    jmp(at::nmi_done); return;                  // F83A JMP nmi_done
}

// System command, 6 data bytes (score high first, three letters): replaces the lowest entry
// of the first table when the score is at least its score.
void cmd_high_score() {
    lda_i(0x06, 0xF83F);                        // F83D LDA #$06
    jsr(0xF83F, at::receive_data);              // F83F JSR receive_data
    lda_i(0x00, 0xF844);                        // F842 LDA #$00
    sta_z(ram::temp_5d, 0xF846);                // F844 STA temp_5d: the lowest entry so far
    ldx_i(0x5F, 0xF848);                        // F846 LDX #$5F
scan:
    ldy_z(ram::temp_5d, 0xF84A);                // F848 LDY temp_5d
    lda_ax(ram::score_table + 2, 0xF84D);       // F84A LDA score_table + 2,X
    cmp_ay(ram::score_table + 2, 0xF850);       // F84D CMP score_table + 2,Y
    lda_ax(ram::score_table + 1, 0xF853);       // F850 LDA score_table + 1,X
    sbc_ay(ram::score_table + 1, 0xF856);       // F853 SBC score_table + 1,Y
    lda_ax(ram::score_table, 0xF859);           // F856 LDA score_table,X
    sbc_ay(ram::score_table, 0xF85C);           // F859 SBC score_table,Y
    if (branch(0xF85C, flag_c(), 0xF860)) goto higher;  // F85C BCS higher
    stx_z(ram::temp_5d, 0xF860);                // F85E STX temp_5d
higher:
    op::txa(0xF861);                            // F860 TXA
    sec(0xF862);                                // F861 SEC
    sbc_i(0x05, 0xF864);                        // F862 SBC #$05
    op::tax(0xF865);                            // F864 TAX
    if (branch(0xF865, !flag_z(), 0xF848)) goto scan;  // F865 BNE scan
    ldy_z(ram::temp_5d, 0xF869);                // F867 LDY temp_5d
    lda_a(ram::receive_buffer + 2, 0xF86C);     // F869 LDA receive_buffer + 2
    cmp_ay(ram::score_table + 2, 0xF86F);       // F86C CMP score_table + 2,Y
    lda_a(ram::receive_buffer + 1, 0xF872);     // F86F LDA receive_buffer + 1
    sbc_ay(ram::score_table + 1, 0xF875);       // F872 SBC score_table + 1,Y
    lda_a(ram::receive_buffer, 0xF878);         // F875 LDA receive_buffer
    sbc_ay(ram::score_table, 0xF87B);           // F878 SBC score_table,Y
    // Equal or higher replaces the lowest.
    if (branch(0xF87B, flag_c(), 0xF892)) goto seen;  // F87B BCS seen
    jmp(at::nmi_done); return;                  // F87D JMP nmi_done
store:
    ldy_z(ram::temp_5d, 0xF882);                // F880 LDY temp_5d
    ldx_i(0x00, 0xF884);                        // F882 LDX #$00
byte:
    lda_ax(ram::receive_buffer, 0xF887);        // F884 LDA receive_buffer,X
    jsr(0xF887, at::score_store);               // F887 JSR score_store
    op::inx(0xF88B);                            // F88A INX
    cpx_i(0x05, 0xF88D);                        // F88B CPX #$05
    if (branch(0xF88D, !flag_c(), 0xF884)) goto byte;  // F88D BCC byte
    jmp(at::nmi_done); return;                  // F88F JMP nmi_done
seen:
    high_score_seen(0xF892, 0xF8A8);            // F892
    lda_a(ram::receive_buffer + 4, 0xF8AB);     // F8A8 LDA receive_buffer + 4
    jsr(0xF8AB, at::letter_code);               // F8AB JSR letter_code
    op::pha(0xF8AF);                            // F8AE PHA
    op::lsr_a(0xF8B0);                          // F8AF LSR A
    op::lsr_a(0xF8B1);                          // F8B0 LSR A
    op::lsr_a(0xF8B2);                          // F8B1 LSR A
    sta_z(ram::temp_5f, 0xF8B4);                // F8B2 STA temp_5f
    lda_a(ram::receive_buffer + 3, 0xF8B7);     // F8B4 LDA receive_buffer + 3
    jsr(0xF8B7, at::letter_code);               // F8B7 JSR letter_code
    op::asl_a(0xF8BB);                          // F8BA ASL A
    op::asl_a(0xF8BC);                          // F8BB ASL A
    ora_z(ram::temp_5f, 0xF8BE);                // F8BC ORA temp_5f
    sta_a(ram::receive_buffer + 3, 0xF8C1);     // F8BE STA receive_buffer + 3: c1 << 2 | c2 >> 3
    op::pla(0xF8C2);                            // F8C1 PLA
    op::asl_a(0xF8C3);                          // F8C2 ASL A
    op::asl_a(0xF8C4);                          // F8C3 ASL A
    op::asl_a(0xF8C5);                          // F8C4 ASL A
    op::asl_a(0xF8C6);                          // F8C5 ASL A
    op::asl_a(0xF8C7);                          // F8C6 ASL A
    sta_z(ram::temp_5f, 0xF8C9);                // F8C7 STA temp_5f
    lda_a(ram::receive_buffer + 5, 0xF8CC);     // F8C9 LDA receive_buffer + 5
    jsr(0xF8CC, at::letter_code);               // F8CC JSR letter_code
    ora_z(ram::temp_5f, 0xF8D1);                // F8CF ORA temp_5f
    sta_a(ram::receive_buffer + 4, 0xF8D4);     // F8D1 STA receive_buffer + 4: (c2 & 7) << 5 | c3
    jmp_local(0xF880); goto store;              // F8D4 JMP store
}

// System command, 5 data bytes (9-bit value, three letters): replaces the lowest entry of the
// second table.
void cmd_high_score2() {
    lda_i(0x05, 0xF8E3);                        // F8E1 LDA #$05
    jsr(0xF8E3, at::receive_data);              // F8E3 JSR receive_data
    lda_a(ram::receive_buffer, 0xF8E9);         // F8E6 LDA receive_buffer
    op::lsr_a(0xF8EA);                          // F8E9 LSR A
    ror_a(ram::receive_buffer + 1, 0xF8ED);     // F8EA ROR receive_buffer + 1
    // Value bits 8-1, then bit 0 in bit 7.
    ror_a(ram::receive_buffer, 0xF8F0);         // F8ED ROR receive_buffer
    lda_i(0x00, 0xF8F2);                        // F8F0 LDA #$00
    sta_z(ram::temp_5d, 0xF8F4);                // F8F2 STA temp_5d
    ldx_i(0x39, 0xF8F6);                        // F8F4 LDX #$39
scan:
    ldy_z(ram::temp_5d, 0xF8F8);                // F8F6 LDY temp_5d
    lda_ax(ram::score_table2 + 1, 0xF8FB);      // F8F8 LDA score_table2 + 1,X
    cmp_ay(ram::score_table2 + 1, 0xF8FE);      // F8FB CMP score_table2 + 1,Y
    lda_ax(ram::score_table2, 0xF901);          // F8FE LDA score_table2,X
    sbc_ay(ram::score_table2, 0xF904);          // F901 SBC score_table2,Y
    if (branch(0xF904, flag_c(), 0xF908)) goto higher;  // F904 BCS higher
    stx_z(ram::temp_5d, 0xF908);                // F906 STX temp_5d
higher:
    op::dex(0xF909);                            // F908 DEX
    op::dex(0xF90A);                            // F909 DEX
    op::dex(0xF90B);                            // F90A DEX
    if (branch(0xF90B, !flag_z(), 0xF8F6)) goto scan;  // F90B BNE scan
    lda_z(ram::temp_5d, 0xF90F);                // F90D LDA temp_5d
    clc(0xF910);                                // F90F CLC
    adc_i(0x64, 0xF912);                        // F910 ADC #$64
    op::tay(0xF913);                            // F912 TAY: table offset 100 + lowest
    lda_a(ram::receive_buffer + 1, 0xF916);     // F913 LDA receive_buffer + 1
    ora_i(0x7F, 0xF918);                        // F916 ORA #$7F
    cmp_ay(ram::score_table + 1, 0xF91B);       // F918 CMP score_table + 1,Y
    lda_a(ram::receive_buffer, 0xF91E);         // F91B LDA receive_buffer
    sbc_ay(ram::score_table, 0xF921);           // F91E SBC score_table,Y
    if (branch(0xF921, flag_c(), 0xF92E)) goto seen;  // F921 BCS seen
    jmp(at::nmi_done); return;                  // F923 JMP nmi_done
seen:
    high_score_seen(0xF92E, 0xF944);            // F92E
    lda_a(ram::receive_buffer + 1, 0xF947);     // F944 LDA receive_buffer + 1
    and_i(0x80, 0xF949);                        // F947 AND #$80
    op::lsr_a(0xF94A);                          // F949 LSR A
    op::lsr_a(0xF94B);                          // F94A LSR A
    sta_z(ram::temp_5f, 0xF94D);                // F94B STA temp_5f
    lda_a(ram::receive_buffer + 2, 0xF950);     // F94D LDA receive_buffer + 2
    jsr(0xF950, at::letter_code);               // F950 JSR letter_code
    ora_z(ram::temp_5f, 0xF955);                // F953 ORA temp_5f
    op::asl_a(0xF956);                          // F955 ASL A
    op::asl_a(0xF957);                          // F956 ASL A
    sta_z(ram::temp_5f, 0xF959);                // F957 STA temp_5f
    lda_a(ram::receive_buffer + 3, 0xF95C);     // F959 LDA receive_buffer + 3
    jsr(0xF95C, at::letter_code);               // F95C JSR letter_code
    op::pha(0xF960);                            // F95F PHA
    op::lsr_a(0xF961);                          // F960 LSR A
    op::lsr_a(0xF962);                          // F961 LSR A
    op::lsr_a(0xF963);                          // F962 LSR A
    ora_z(ram::temp_5f, 0xF965);                // F963 ORA temp_5f
    sta_a(ram::receive_buffer + 1, 0xF968);     // F965 STA receive_buffer + 1
    op::pla(0xF969);                            // F968 PLA
    op::asl_a(0xF96A);                          // F969 ASL A
    op::asl_a(0xF96B);                          // F96A ASL A
    op::asl_a(0xF96C);                          // F96B ASL A
    op::asl_a(0xF96D);                          // F96C ASL A
    op::asl_a(0xF96E);                          // F96D ASL A
    sta_z(ram::temp_5f, 0xF970);                // F96E STA temp_5f
    lda_a(ram::receive_buffer + 4, 0xF973);     // F970 LDA receive_buffer + 4
    jsr(0xF973, at::letter_code);               // F973 JSR letter_code
    ora_z(ram::temp_5f, 0xF978);                // F976 ORA temp_5f
    sta_a(ram::receive_buffer + 2, 0xF97B);     // F978 STA receive_buffer + 2
    ldx_i(0x00, 0xF97D);                        // F97B LDX #$00
byte:
    lda_ax(ram::receive_buffer, 0xF980);        // F97D LDA receive_buffer,X
    jsr(0xF980, at::score_store);               // F980 JSR score_store
    op::inx(0xF984);                            // F983 INX
    cpx_i(0x03, 0xF986);                        // F984 CPX #$03
    if (branch(0xF986, !flag_c(), 0xF97D)) goto byte;  // F986 BCC byte
    jmp(at::nmi_done); return;                  // F988 JMP nmi_done
}

// System command: both tables, highest first, letters decoded (220 bytes).
void cmd_send_scores() {
    ldx_i(0x63, 0xF990);                        // F98E LDX #$63
copy:
    lda_ax(ram::score_table, 0xF993);           // F990 LDA score_table,X
    sta_ax(ram::score_sort_buffer, 0xF996);     // F993 STA score_sort_buffer,X
    op::dex(0xF997);                            // F996 DEX
    if (branch(0xF997, !flag_n(), 0xF990)) goto copy;  // F997 BPL copy
    lda_i(0x14, 0xF99B);                        // F999 LDA #$14
    sta_z(ram::temp_5c, 0xF99D);                // F99B STA temp_5c: entries left
entry:
    lda_i(0x00, 0xF99F);                        // F99D LDA #$00
    sta_z(ram::temp_5d, 0xF9A1);                // F99F STA temp_5d: the highest so far
    ldx_i(0x5F, 0xF9A3);                        // F9A1 LDX #$5F
scan:
    ldy_z(ram::temp_5d, 0xF9A5);                // F9A3 LDY temp_5d
    lda_ay(ram::score_sort_buffer + 2, 0xF9A8); // F9A5 LDA score_sort_buffer + 2,Y
    cmp_ax(ram::score_sort_buffer + 2, 0xF9AB); // F9A8 CMP score_sort_buffer + 2,X
    lda_ay(ram::score_sort_buffer + 1, 0xF9AE); // F9AB LDA score_sort_buffer + 1,Y
    sbc_ax(ram::score_sort_buffer + 1, 0xF9B1); // F9AE SBC score_sort_buffer + 1,X
    lda_ay(ram::score_sort_buffer, 0xF9B4);     // F9B1 LDA score_sort_buffer,Y
    sbc_ax(ram::score_sort_buffer, 0xF9B7);     // F9B4 SBC score_sort_buffer,X
    if (branch(0xF9B7, flag_c(), 0xF9BB)) goto lower;  // F9B7 BCS lower
    stx_z(ram::temp_5d, 0xF9BB);                // F9B9 STX temp_5d
lower:
    op::txa(0xF9BC);                            // F9BB TXA
    sec(0xF9BD);                                // F9BC SEC
    sbc_i(0x05, 0xF9BF);                        // F9BD SBC #$05
    op::tax(0xF9C0);                            // F9BF TAX
    if (branch(0xF9C0, !flag_z(), 0xF9A3)) goto scan;  // F9C0 BNE scan
    ldy_z(ram::temp_5d, 0xF9C4);                // F9C2 LDY temp_5d
    ldx_i(0x00, 0xF9C6);                        // F9C4 LDX #$00
move:
    lda_ay(ram::score_sort_buffer, 0xF9C9);     // F9C6 LDA score_sort_buffer,Y
    sta_ax(ram::receive_buffer, 0xF9CC);        // F9C9 STA receive_buffer,X
    lda_i(0x00, 0xF9CE);                        // F9CC LDA #$00
    sta_ay(ram::score_sort_buffer, 0xF9D1);     // F9CE STA score_sort_buffer,Y
    op::iny(0xF9D2);                            // F9D1 INY
    op::inx(0xF9D3);                            // F9D2 INX
    cpx_i(0x05, 0xF9D5);                        // F9D3 CPX #$05
    if (branch(0xF9D5, !flag_c(), 0xF9C6)) goto move;  // F9D5 BCC move
    lda_a(ram::receive_buffer + 4, 0xF9DA);     // F9D7 LDA receive_buffer + 4
    jsr(0xF9DA, at::code_letter);               // F9DA JSR code_letter
    sta_a(ram::receive_buffer + 5, 0xF9E0);     // F9DD STA receive_buffer + 5
    lda_a(ram::receive_buffer + 3, 0xF9E3);     // F9E0 LDA receive_buffer + 3
    and_i(0x03, 0xF9E5);                        // F9E3 AND #$03
    op::asl_a(0xF9E6);                          // F9E5 ASL A
    op::asl_a(0xF9E7);                          // F9E6 ASL A
    op::asl_a(0xF9E8);                          // F9E7 ASL A
    sta_z(ram::temp_5e, 0xF9EA);                // F9E8 STA temp_5e
    lda_a(ram::receive_buffer + 4, 0xF9ED);     // F9EA LDA receive_buffer + 4
    op::lsr_a(0xF9EE);                          // F9ED LSR A
    op::lsr_a(0xF9EF);                          // F9EE LSR A
    op::lsr_a(0xF9F0);                          // F9EF LSR A
    op::lsr_a(0xF9F1);                          // F9F0 LSR A
    op::lsr_a(0xF9F2);                          // F9F1 LSR A
    ora_z(ram::temp_5e, 0xF9F4);                // F9F2 ORA temp_5e
    jsr(0xF9F4, at::code_letter);               // F9F4 JSR code_letter
    sta_a(ram::receive_buffer + 4, 0xF9FA);     // F9F7 STA receive_buffer + 4
    lda_a(ram::receive_buffer + 3, 0xF9FD);     // F9FA LDA receive_buffer + 3
    op::lsr_a(0xF9FE);                          // F9FD LSR A
    op::lsr_a(0xF9FF);                          // F9FE LSR A
    jsr(0xF9FF, at::code_letter);               // F9FF JSR code_letter
    sta_a(ram::receive_buffer + 3, 0xFA05);     // FA02 STA receive_buffer + 3
    ldx_i(0x00, 0xFA07);                        // FA05 LDX #$00
send:
    lda_ax(ram::receive_buffer, 0xFA0A);        // FA07 LDA receive_buffer,X
    jsr(0xFA0A, at::send_main);                 // FA0A JSR send_main
    op::inx(0xFA0E);                            // FA0D INX
    cpx_i(0x06, 0xFA10);                        // FA0E CPX #$06
    if (branch(0xFA10, !flag_c(), 0xFA07)) goto send;  // FA10 BCC send
    dec_z(ram::temp_5c, 0xFA14);                // FA12 DEC temp_5c
    if (branch(0xFA14, !flag_z(), 0xF99D)) goto entry;  // FA14 BNE entry
    ldx_i(0x3B, 0xFA18);                        // FA16 LDX #$3B
copy2:
    lda_ax(ram::score_table2, 0xFA1B);          // FA18 LDA score_table2,X
    sta_ax(ram::score_sort_buffer, 0xFA1E);     // FA1B STA score_sort_buffer,X
    op::dex(0xFA1F);                            // FA1E DEX
    if (branch(0xFA1F, !flag_n(), 0xFA18)) goto copy2;  // FA1F BPL copy2
    lda_i(0x14, 0xFA23);                        // FA21 LDA #$14
    sta_z(ram::temp_5c, 0xFA25);                // FA23 STA temp_5c
entry2:
    lda_i(0x00, 0xFA27);                        // FA25 LDA #$00
    sta_z(ram::temp_5d, 0xFA29);                // FA27 STA temp_5d
    ldx_i(0x39, 0xFA2B);                        // FA29 LDX #$39
scan2:
    ldy_z(ram::temp_5d, 0xFA2D);                // FA2B LDY temp_5d
    lda_ay(ram::score_sort_buffer + 1, 0xFA30); // FA2D LDA score_sort_buffer + 1,Y
    cmp_ax(ram::score_sort_buffer + 1, 0xFA33); // FA30 CMP score_sort_buffer + 1,X
    lda_ay(ram::score_sort_buffer, 0xFA36);     // FA33 LDA score_sort_buffer,Y
    sbc_ax(ram::score_sort_buffer, 0xFA39);     // FA36 SBC score_sort_buffer,X
    if (branch(0xFA39, flag_c(), 0xFA3D)) goto lower2;  // FA39 BCS lower2
    stx_z(ram::temp_5d, 0xFA3D);                // FA3B STX temp_5d
lower2:
    op::dex(0xFA3E);                            // FA3D DEX
    op::dex(0xFA3F);                            // FA3E DEX
    op::dex(0xFA40);                            // FA3F DEX
    if (branch(0xFA40, !flag_z(), 0xFA2B)) goto scan2;  // FA40 BNE scan2
    ldy_z(ram::temp_5d, 0xFA44);                // FA42 LDY temp_5d
    ldx_i(0x00, 0xFA46);                        // FA44 LDX #$00
move2:
    lda_ay(ram::score_sort_buffer, 0xFA49);     // FA46 LDA score_sort_buffer,Y
    sta_ax(ram::receive_buffer, 0xFA4C);        // FA49 STA receive_buffer,X
    lda_i(0x00, 0xFA4E);                        // FA4C LDA #$00
    sta_ay(ram::score_sort_buffer, 0xFA51);     // FA4E STA score_sort_buffer,Y
    op::iny(0xFA52);                            // FA51 INY
    op::inx(0xFA53);                            // FA52 INX
    cpx_i(0x03, 0xFA55);                        // FA53 CPX #$03
    if (branch(0xFA55, !flag_c(), 0xFA46)) goto move2;  // FA55 BCC move2
    lda_a(ram::receive_buffer + 2, 0xFA5A);     // FA57 LDA receive_buffer + 2
    jsr(0xFA5A, at::code_letter);               // FA5A JSR code_letter
    sta_a(ram::receive_buffer + 4, 0xFA60);     // FA5D STA receive_buffer + 4
    lda_a(ram::receive_buffer + 1, 0xFA63);     // FA60 LDA receive_buffer + 1
    and_i(0x03, 0xFA65);                        // FA63 AND #$03
    op::asl_a(0xFA66);                          // FA65 ASL A
    op::asl_a(0xFA67);                          // FA66 ASL A
    op::asl_a(0xFA68);                          // FA67 ASL A
    sta_z(ram::temp_5e, 0xFA6A);                // FA68 STA temp_5e
    lda_a(ram::receive_buffer + 2, 0xFA6D);     // FA6A LDA receive_buffer + 2
    op::lsr_a(0xFA6E);                          // FA6D LSR A
    op::lsr_a(0xFA6F);                          // FA6E LSR A
    op::lsr_a(0xFA70);                          // FA6F LSR A
    op::lsr_a(0xFA71);                          // FA70 LSR A
    op::lsr_a(0xFA72);                          // FA71 LSR A
    ora_z(ram::temp_5e, 0xFA74);                // FA72 ORA temp_5e
    jsr(0xFA74, at::code_letter);               // FA74 JSR code_letter
    sta_a(ram::receive_buffer + 3, 0xFA7A);     // FA77 STA receive_buffer + 3
    lda_a(ram::receive_buffer + 1, 0xFA7D);     // FA7A LDA receive_buffer + 1
    op::lsr_a(0xFA7E);                          // FA7D LSR A
    op::lsr_a(0xFA7F);                          // FA7E LSR A
    jsr(0xFA7F, at::code_letter);               // FA7F JSR code_letter
    sta_a(ram::receive_buffer + 2, 0xFA85);     // FA82 STA receive_buffer + 2
    asl_a(ram::receive_buffer + 1, 0xFA88);     // FA85 ASL receive_buffer + 1: C = value bit 0
    rol_a(ram::receive_buffer, 0xFA8B);         // FA88 ROL receive_buffer
    lda_i(0x00, 0xFA8D);                        // FA8B LDA #$00
    op::rol_a(0xFA8E);                          // FA8D ROL A
    sta_a(ram::receive_buffer + 1, 0xFA91);     // FA8E STA receive_buffer + 1: value bit 8
    ldx_i(0x00, 0xFA93);                        // FA91 LDX #$00
send2:
    lda_ax(ram::receive_buffer, 0xFA96);        // FA93 LDA receive_buffer,X
    jsr(0xFA96, at::send_main);                 // FA96 JSR send_main
    op::inx(0xFA9A);                            // FA99 INX
    cpx_i(0x05, 0xFA9C);                        // FA9A CPX #$05
    if (branch(0xFA9C, !flag_c(), 0xFA93)) goto send2;  // FA9C BCC send2
    dec_z(ram::temp_5c, 0xFAA0);                // FA9E DEC temp_5c
    if (branch(0xFAA0, !flag_z(), 0xFA25)) goto entry2;  // FAA0 BNE entry2
    jmp(at::nmi_done); return;                  // FAA2 JMP nmi_done
}

// A = the 5-bit code of character A: 'A' to '^' give 0-29, anything else 31.
void letter_code() {
    sec(0xFAC7);                                // FAC6 SEC
    sbc_i(0x41, 0xFAC9);                        // FAC7 SBC #$41
    cmp_i(0x1E, 0xFACB);                        // FAC9 CMP #$1E
    if (branch(0xFACB, !flag_c(), 0xFACF)) goto code;  // FACB BCC code
    lda_i(0x1F, 0xFACF);                        // FACD LDA #$1F: not a letter
code:
    rts(); return;                              // FACF RTS
}

// A = the character of code A (low 5 bits); 30 and 31 give a space.
void code_letter() {
    and_i(0x1F, 0xFAD4);                        // FAD2 AND #$1F
    cmp_i(0x1E, 0xFAD6);                        // FAD4 CMP #$1E
    if (branch(0xFAD6, flag_c(), 0xFADB)) goto blank;  // FAD6 BCS blank
    adc_i(0x41, 0xFADA);                        // FAD8 ADC #$41
    rts(); return;                              // FADA RTS
blank:
    lda_i(0x20, 0xFADD);                        // FADB LDA #$20
    rts(); return;                              // FADD RTS
}

// Receives A data bytes into receive_buffer: answers 0xAA, then waits for them.
void receive_data() {
    sta_z(ram::temp_5c, 0xFAE0);                // FADE STA temp_5c
    lda_i(0x00, 0xFAE2);                        // FAE0 LDA #$00
    sta_z(ram::receive_pointer, 0xFAE4);        // FAE2 STA receive_pointer
    lda_i(0x0C, 0xFAE6);                        // FAE4 LDA #$0C
    sta_z(ram::receive_pointer + 1, 0xFAE8);    // FAE6 STA receive_pointer + 1
    lda_i(0x00, 0xFAEA);                        // FAE8 LDA #$00
    sta_a(ram::receive_index, 0xFAED);          // FAEA STA receive_index
    sta_a(ram::receive_mode, 0xFAF0);           // FAED STA receive_mode: data receive mode
    lda_i(0xAA, 0xFAF2);                        // FAF0 LDA #$AA
    jsr(0xFAF2, at::send_main);                 // FAF2 JSR send_main
wait:
    lda_a(ram::receive_index, 0xFAF8);          // FAF5 LDA receive_index
    cmp_z(ram::temp_5c, 0xFAFA);                // FAF8 CMP temp_5c
    if (branch(0xFAFA, !flag_z(), 0xFAF5)) goto wait;  // FAFA BNE wait
    rts(); return;                              // FAFC RTS
}

// Books a game: the powered time, the game count, each player's times and histogram, and
// records 1 and 2.
void end_of_game() {
    ldy_i(0x00, 0xFB03);                        // FB01 LDY #$00
    ldx_i(0x0E, 0xFB05);                        // FB03 LDX #$0E
    jsr(0xFB05, at::time_pack);                 // FB05 JSR time_pack: the powered time
    ldy_i(0x0A, 0xFB0A);                        // FB08 LDY #$0A
    lda_z(ram::player_count, 0xFB0C);           // FB0A LDA player_count
    cmp_i(0x02, 0xFB0E);                        // FB0C CMP #$02
    if (branch(0xFB0E, !flag_z(), 0xFB17)) goto games;  // FB0E BNE games
    ldx_i(0x01, 0xFB12);                        // FB10 LDX #$01
    jsr(0xFB12, at::player_times);              // FB12 JSR player_times
    ldy_i(0x0C, 0xFB17);                        // FB15 LDY #$0C
games:
    jsr(0xFB17, at::stat_inc);                  // FB17 JSR stat_inc
    ldx_i(0x00, 0xFB1C);                        // FB1A LDX #$00
    jsr(0xFB1C, at::player_times);              // FB1C JSR player_times
    lda_i(0x01, 0xFB21);                        // FB1F LDA #$01
    jsr(0xFB21, at::eeprom_queue);              // FB21 JSR eeprom_queue
    lda_i(0x02, 0xFB26);                        // FB24 LDA #$02
    jsr(0xFB26, at::eeprom_queue);              // FB26 JSR eeprom_queue
    rts(); return;                              // FB29 RTS
}

// Adds 1 to the 16-bit statistic at offset Y.
void stat_inc() {
    lda_ay(ram::statistics, 0xFB2D);            // FB2A LDA statistics,Y
    clc(0xFB2E);                                // FB2D CLC
    adc_i(0x01, 0xFB30);                        // FB2E ADC #$01
    sta_ay(ram::statistics, 0xFB33);            // FB30 STA statistics,Y
    if (branch(0xFB33, !flag_c(), 0xFB3D)) goto done;  // FB33 BCC done
    lda_ay(ram::statistics + 1, 0xFB38);        // FB35 LDA statistics + 1,Y
    adc_i(0x00, 0xFB3A);                        // FB38 ADC #$00
    sta_ay(ram::statistics + 1, 0xFB3D);        // FB3A STA statistics + 1,Y
done:
    rts(); return;                              // FB3D RTS
}

// Queues the record holding statistics offset Y; X kept.
void stat_queue() {
    op::txa(0xFB3F);                            // FB3E TXA
    op::pha(0xFB40);                            // FB3F PHA
    ldx_i(0x00, 0xFB42);                        // FB40 LDX #$00
    op::tya(0xFB43);                            // FB42 TYA
record:
    cmp_i(0x0A, 0xFB45);                        // FB43 CMP #$0A
    if (branch(0xFB45, !flag_c(), 0xFB4E)) goto found;  // FB45 BCC found
    sbc_i(0x0A, 0xFB49);                        // FB47 SBC #$0A
    op::inx(0xFB4A);                            // FB49 INX
    cpx_i(0x0A, 0xFB4C);                        // FB4A CPX #$0A
    if (branch(0xFB4C, !flag_c(), 0xFB43)) goto record;  // FB4C BCC record
found:
    op::txa(0xFB4F);                            // FB4E TXA
    jsr(0xFB4F, at::eeprom_queue);              // FB4F JSR eeprom_queue
    op::pla(0xFB53);                            // FB52 PLA
    op::tax(0xFB54);                            // FB53 TAX
    rts(); return;                              // FB54 RTS
}

// Unpacks the time at statistics offset Y into the 4 bytes at power_on_time + X.
void time_unpack() {
    lda_ay(ram::statistics, 0xFB5E);            // FB5B LDA statistics,Y
    // P0, shifted into the hours below.
    sta_zx(ram::power_on_time, 0xFB60);         // FB5E STA power_on_time,X
    lda_ay(ram::statistics + 1, 0xFB63);        // FB60 LDA statistics + 1,Y
    op::pha(0xFB64);                            // FB63 PHA
    lsr_zx(ram::power_on_time, 0xFB66);         // FB64 LSR power_on_time,X
    op::ror_a(0xFB67);                          // FB66 ROR A
    lsr_zx(ram::power_on_time, 0xFB69);         // FB67 LSR power_on_time,X
    op::ror_a(0xFB6A);                          // FB69 ROR A
    lsr_zx(ram::power_on_time, 0xFB6C);         // FB6A LSR power_on_time,X
    op::ror_a(0xFB6D);                          // FB6C ROR A
    lsr_zx(ram::power_on_time, 0xFB6F);         // FB6D LSR power_on_time,X
    op::ror_a(0xFB70);                          // FB6F ROR A
    sta_zx(ram::power_on_time + 1, 0xFB72);     // FB70 STA power_on_time + 1,X: hours: P0 P1 >> 4
    op::pla(0xFB73);                            // FB72 PLA
    and_i(0x0F, 0xFB75);                        // FB73 AND #$0F
    sta_zx(ram::power_on_time + 2, 0xFB77);     // FB75 STA power_on_time + 2,X
    lda_ay(ram::statistics + 2, 0xFB7A);        // FB77 LDA statistics + 2,Y
    op::asl_a(0xFB7B);                          // FB7A ASL A
    rol_zx(ram::power_on_time + 2, 0xFB7D);     // FB7B ROL power_on_time + 2,X
    op::asl_a(0xFB7E);                          // FB7D ASL A
    // Minutes: P1 low nibble, P2 bits 7-6.
    rol_zx(ram::power_on_time + 2, 0xFB80);     // FB7E ROL power_on_time + 2,X
    op::lsr_a(0xFB81);                          // FB80 LSR A
    op::lsr_a(0xFB82);                          // FB81 LSR A
    // Seconds: P2 bits 5-0.
    sta_zx(ram::power_on_time + 3, 0xFB84);     // FB82 STA power_on_time + 3,X
    rts(); return;                              // FB84 RTS
}

// Packs the 4 bytes at power_on_time + Y into statistics offset X.
void time_pack() {
    lda_ay(ram::power_on_time + 2, 0xFB8D);     // FB8A LDA power_on_time + 2,Y
    op::asl_a(0xFB8E);                          // FB8D ASL A
    op::asl_a(0xFB8F);                          // FB8E ASL A
    sta_z(ram::temp_61, 0xFB91);                // FB8F STA temp_61: minutes << 2
    lda_ay(ram::power_on_time, 0xFB94);         // FB91 LDA power_on_time,Y
    sta_z(ram::temp_5f, 0xFB96);                // FB94 STA temp_5f
    lda_ay(ram::power_on_time + 1, 0xFB99);     // FB96 LDA power_on_time + 1,Y
    asl_z(ram::temp_61, 0xFB9B);                // FB99 ASL temp_61
    op::rol_a(0xFB9C);                          // FB9B ROL A
    rol_z(ram::temp_5f, 0xFB9E);                // FB9C ROL temp_5f
    asl_z(ram::temp_61, 0xFBA0);                // FB9E ASL temp_61
    op::rol_a(0xFBA1);                          // FBA0 ROL A
    rol_z(ram::temp_5f, 0xFBA3);                // FBA1 ROL temp_5f
    asl_z(ram::temp_61, 0xFBA5);                // FBA3 ASL temp_61
    op::rol_a(0xFBA6);                          // FBA5 ROL A
    rol_z(ram::temp_5f, 0xFBA8);                // FBA6 ROL temp_5f
    asl_z(ram::temp_61, 0xFBAA);                // FBA8 ASL temp_61
    op::rol_a(0xFBAB);                          // FBAA ROL A
    rol_z(ram::temp_5f, 0xFBAD);                // FBAB ROL temp_5f: 24 bits shifted left by 4
    sta_ax(ram::statistics + 1, 0xFBB0);        // FBAD STA statistics + 1,X
    lda_z(ram::temp_5f, 0xFBB2);                // FBB0 LDA temp_5f
    sta_ax(ram::statistics, 0xFBB5);            // FBB2 STA statistics,X
    lda_z(ram::temp_61, 0xFBB7);                // FBB5 LDA temp_61
    ora_ay(ram::power_on_time + 3, 0xFBBA);     // FBB7 ORA power_on_time + 3,Y
    sta_ax(ram::statistics + 2, 0xFBBD);        // FBBA STA statistics + 2,X
    rts(); return;                              // FBBD RTS
}

// Sends the time at power_on_time + X: hours low, hours high, minutes, seconds.
void send_time() {
    lda_zx(ram::power_on_time + 1, 0xFBC0);     // FBBE LDA power_on_time + 1,X
    jsr(0xFBC0, at::send_main);                 // FBC0 JSR send_main
    lda_zx(ram::power_on_time, 0xFBC5);         // FBC3 LDA power_on_time,X
    jsr(0xFBC5, at::send_main);                 // FBC5 JSR send_main
    lda_zx(ram::power_on_time + 2, 0xFBCA);     // FBC8 LDA power_on_time + 2,X
    jsr(0xFBCA, at::send_main);                 // FBCA JSR send_main
    lda_zx(ram::power_on_time + 3, 0xFBCF);     // FBCD LDA power_on_time + 3,X
    jsr(0xFBCF, at::send_main);                 // FBCF JSR send_main
    rts(); return;                              // FBD2 RTS
}

// Adds clock X to time_work.
void time_add() {
    lda_z(ram::time_work + 3, 0xFBD5);          // FBD3 LDA time_work + 3
    clc(0xFBD6);                                // FBD5 CLC
    adc_zx(ram::player_clocks, 0xFBD8);         // FBD6 ADC player_clocks,X
    cmp_i(0x3C, 0xFBDA);                        // FBD8 CMP #$3C
    if (branch(0xFBDA, !flag_c(), 0xFBDE)) goto sec;  // FBDA BCC sec
    sbc_i(0x3C, 0xFBDE);                        // FBDC SBC #$3C
sec:
    sta_z(ram::time_work + 3, 0xFBE0);          // FBDE STA time_work + 3
    lda_z(ram::time_work + 2, 0xFBE2);          // FBE0 LDA time_work + 2
    adc_zx(ram::clock_minutes, 0xFBE4);         // FBE2 ADC clock_minutes,X
    cmp_i(0x3C, 0xFBE6);                        // FBE4 CMP #$3C
    if (branch(0xFBE6, !flag_c(), 0xFBEA)) goto min;  // FBE6 BCC min
    sbc_i(0x3C, 0xFBEA);                        // FBE8 SBC #$3C
min:
    sta_z(ram::time_work + 2, 0xFBEC);          // FBEA STA time_work + 2
    lda_z(ram::time_work + 1, 0xFBEE);          // FBEC LDA time_work + 1
    adc_i(0x00, 0xFBF0);                        // FBEE ADC #$00
    sta_z(ram::time_work + 1, 0xFBF2);          // FBF0 STA time_work + 1
    lda_z(ram::time_work, 0xFBF4);              // FBF2 LDA time_work
    adc_i(0x00, 0xFBF6);                        // FBF4 ADC #$00
    sta_z(ram::time_work, 0xFBF8);              // FBF6 STA time_work
    rts(); return;                              // FBF8 RTS
}

// Adds player X's three clocks into the time statistics and counts its segment.
void player_times() {
    stx_z(ram::temp_5c, 0xFC01);                // FBFF STX temp_5c
    player_clock(0xFC01, 17, 0x00);             // FC01 total play time
    player_clock(0xFC17, 24, 0x08);             // FC17 before the first continue
    player_clock(0xFC2D, 27, 0x0C);             // FC2D after a continue
    ldx_z(ram::temp_5c, 0xFC45);                // FC43 LDX temp_5c
    ldy_i(0x1E, 0xFC47);                        // FC45 LDY #$1E
    lda_zx(ram::continue_flags, 0xFC49);        // FC47 LDA continue_flags,X
    if (branch(0xFC49, flag_z(), 0xFC4D)) goto first;  // FC49 BEQ first
    ldy_i(0x46, 0xFC4D);                        // FC4B LDY #$46
first:
    op::txa(0xFC4E);                            // FC4D TXA
    ora_i(0x04, 0xFC50);                        // FC4E ORA #$04
    jmp(at::time_histogram); return;            // FC50 JMP time_histogram
}

// Counts clock A's time (30-second bins, the last two wide) in the histogram at offset Y.
void time_histogram() {
    op::tax(0xFC55);                            // FC54 TAX
    lda_zx(ram::player_clocks, 0xFC57);         // FC55 LDA player_clocks,X
    cmp_i(0x1E, 0xFC59);                        // FC57 CMP #$1E: C = the second half of a minute
    lda_zx(ram::clock_minutes, 0xFC5B);         // FC59 LDA clock_minutes,X
    op::rol_a(0xFC5C);                          // FC5B ROL A
    op::asl_a(0xFC5D);                          // FC5C ASL A
    cmp_i(0x20, 0xFC5F);                        // FC5D CMP #$20
    if (branch(0xFC5F, !flag_c(), 0xFC69)) goto bin;  // FC5F BCC bin
    cmp_i(0x2E, 0xFC63);                        // FC61 CMP #$2E
    lda_i(0x20, 0xFC65);                        // FC63 LDA #$20
    if (branch(0xFC65, !flag_c(), 0xFC69)) goto bin;  // FC65 BCC bin
    lda_i(0x22, 0xFC69);                        // FC67 LDA #$22
bin:
    sty_z(ram::temp_5f, 0xFC6B);                // FC69 STY temp_5f
    clc(0xFC6C);                                // FC6B CLC
    adc_z(ram::temp_5f, 0xFC6E);                // FC6C ADC temp_5f
    op::tay(0xFC6F);                            // FC6E TAY
    jsr(0xFC6F, at::stat_inc);                  // FC6F JSR stat_inc
    jsr(0xFC72, at::stat_queue);                // FC72 JSR stat_queue
    rts(); return;                              // FC75 RTS
}

// A to table offset Y and into the queue of bytes for the EEPROM; Y += 1, X kept.
void score_store() {
    sta_ay(ram::score_table, 0xFC81);           // FC7E STA score_table,Y
    stx_z(ram::temp_5f, 0xFC83);                // FC81 STX temp_5f
    ldx_z(ram::score_queue_tail, 0xFC85);       // FC83 LDX score_queue_tail
    sta_ax(ram::score_write_queue, 0xFC88);     // FC85 STA score_write_queue,X
    op::tya(0xFC89);                            // FC88 TYA
    sta_ax(ram::score_write_queue + 1, 0xFC8C); // FC89 STA score_write_queue + 1,X
    op::inx(0xFC8D);                            // FC8C INX
    op::inx(0xFC8E);                            // FC8D INX
    cpx_i(0x28, 0xFC90);                        // FC8E CPX #$28
    if (branch(0xFC90, !flag_c(), 0xFC94)) goto room;  // FC90 BCC room
    ldx_i(0x00, 0xFC94);                        // FC92 LDX #$00
room:
    jmp_local(0xF2F9); score_queued(); return;  // FC94 JMP score_queued
}

// System command: coin and game counts and the five times (26 bytes).
void cmd_send_times() {
    ldx_i(0x02, 0xFC9C);                        // FC9A LDX #$02
coins:
    lda_ax(ram::statistics, 0xFC9F);            // FC9C LDA statistics,X
    jsr(0xFC9F, at::send_main);                 // FC9F JSR send_main
    op::inx(0xFCA3);                            // FCA2 INX
    cpx_i(0x08, 0xFCA5);                        // FCA3 CPX #$08
    if (branch(0xFCA5, !flag_c(), 0xFC9C)) goto coins;  // FCA5 BCC coins
    ldx_i(0x0A, 0xFCA9);                        // FCA7 LDX #$0A
games:
    lda_ax(ram::statistics, 0xFCAC);            // FCA9 LDA statistics,X
    jsr(0xFCAC, at::send_main);                 // FCAC JSR send_main
    op::inx(0xFCB0);                            // FCAF INX
    cpx_i(0x0E, 0xFCB2);                        // FCB0 CPX #$0E
    if (branch(0xFCB2, !flag_c(), 0xFCA9)) goto games;  // FCB2 BCC games
    ldy_i(0x11, 0xFCB6);                        // FCB4 LDY #$11
    ldx_i(0x04, 0xFCB8);                        // FCB6 LDX #$04
    jsr(0xFCB8, at::time_unpack);               // FCB8 JSR time_unpack
    jsr(0xFCBB, at::send_time);                 // FCBB JSR send_time
    ldx_i(0x00, 0xFCC0);                        // FCBE LDX #$00
    jsr(0xFCC0, at::send_time);                 // FCC0 JSR send_time: the powered time as it runs
    ldy_i(0x18, 0xFCC5);                        // FCC3 LDY #$18
    ldx_i(0x04, 0xFCC7);                        // FCC5 LDX #$04
    jsr(0xFCC7, at::time_unpack);               // FCC7 JSR time_unpack
    jsr(0xFCCA, at::send_time);                 // FCCA JSR send_time
    ldy_i(0x1B, 0xFCCF);                        // FCCD LDY #$1B
    ldx_i(0x04, 0xFCD1);                        // FCCF LDX #$04
    jsr(0xFCD1, at::time_unpack);               // FCD1 JSR time_unpack
    jsr(0xFCD4, at::send_time);                 // FCD4 JSR send_time
    jmp(at::nmi_done); return;                  // FCD7 JMP nmi_done
}

// System command: statistics offsets 20-109.
void cmd_send_stats() {
    ldx_i(0x14, 0xFCDC);                        // FCDA LDX #$14
stat:
    lda_ax(ram::statistics, 0xFCDF);            // FCDC LDA statistics,X
    jsr(0xFCDF, at::send_main);                 // FCDF JSR send_main
    op::inx(0xFCE3);                            // FCE2 INX
    cpx_i(0x6E, 0xFCE5);                        // FCE3 CPX #$6E
    if (branch(0xFCE5, !flag_c(), 0xFCDC)) goto stat;  // FCE5 BCC stat
    jmp(at::nmi_done); return;                  // FCE7 JMP nmi_done
}

// System command, 1 data byte: bit 0 restores the default high scores; bits 1-2 clear the
// statistics (all but the countdown and the option byte) and rewrite every slot at once:
// record t in slot t as the newest copy (sequence 0), slots 11-21 erased. The waiting records
// are superseded. It can land anywhere in a tick, so it keeps off the tick's scratch bytes
// (0x60, 0x62-0x65: it encodes on its own) and leaves the writer in a state in which whatever
// the tick goes on with writes nothing (its pointer reads record_buffer, position 0 is
// left to check); record_cleared makes a record start under way give up. With the scores it
// also drops the score bytes still waiting, and score_cleared makes the writer put the
// table's byte back over one it had in hand.
void cmd_clear() {
    lda_i(0x01, 0xFCEC);                        // FCEA LDA #$01
    jsr(0xFCEC, at::receive_data);              // FCEC JSR receive_data
    lda_a(ram::receive_buffer, 0xFCF2);         // FCEF LDA receive_buffer
    op::lsr_a(0xFCF3);                          // FCF2 LSR A
    if (branch(0xFCF3, !flag_c(), 0xFCF8)) goto stats;  // FCF3 BCC stats
    jmp_local(0xFFC2); goto scores;             // FCF5 JMP scores
stats:
    lda_a(ram::receive_buffer, 0xFCFB);         // FCF8 LDA receive_buffer
    and_i(0x06, 0xFCFD);                        // FCFB AND #$06
    if (branch(0xFCFD, !flag_z(), 0xFD02)) goto zero;  // FCFD BNE zero
    jmp(at::nmi_done); return;                  // FCFF JMP nmi_done
zero:
    ldx_i(0x6D, 0xFD04);                        // FD02 LDX #$6D
clear:
    cpx_i(0x08, 0xFD06);                        // FD04 CPX #$08
    if (branch(0xFD06, flag_z(), 0xFD15)) goto keep;  // FD06 BEQ keep
    cpx_i(0x09, 0xFD0A);                        // FD08 CPX #$09
    if (branch(0xFD0A, flag_z(), 0xFD15)) goto keep;  // FD0A BEQ keep
    cpx_i(0x14, 0xFD0E);                        // FD0C CPX #$14
    // The countdown and the option byte stay.
    if (branch(0xFD0E, flag_z(), 0xFD15)) goto keep;  // FD0E BEQ keep
    lda_i(0x00, 0xFD12);                        // FD10 LDA #$00
    sta_ax(ram::statistics, 0xFD15);            // FD12 STA statistics,X
keep:
    op::dex(0xFD16);                            // FD15 DEX
    if (branch(0xFD16, !flag_n(), 0xFD04)) goto clear;  // FD16 BPL clear
    lda_i(0x00, 0xFD1A);                        // FD18 LDA #$00
    sta_z(ram::temp_5f, 0xFD1C);                // FD1A STA temp_5f: record t
    lda_i(static_cast<u8>(ram::statistics), 0xFD1E);  // FD1C LDA #<statistics
    sta_z(ram::temp_5c, 0xFD20);                // FD1E STA temp_5c: its 10 bytes
    lda_i(ram::statistics >> 8, 0xFD22);        // FD20 LDA #>statistics
    sta_z(ram::temp_5d, 0xFD24);                // FD22 STA temp_5d
record:
    lda_z(ram::temp_5f, 0xFD26);                // FD24 LDA temp_5f
    op::asl_a(0xFD27);                          // FD26 ASL A
    op::asl_a(0xFD28);                          // FD27 ASL A
    op::asl_a(0xFD29);                          // FD28 ASL A
    op::asl_a(0xFD2A);                          // FD29 ASL A
    // Header t << 4 (sequence 0), also slot t's EEPROM offset.
    sta_z(ram::temp_61, 0xFD2C);                // FD2A STA temp_61
    ldx_a(rom::record_positions + 10, 0xFD2F);  // FD2C LDX record_positions + 10
    sta_ax(ram::record_buffer, 0xFD32);         // FD2F STA record_buffer,X
    ldy_i(0x00, 0xFD34);                        // FD32 LDY #$00
place:
    lda_iy(ram::temp_5c, 0xFD36);               // FD34 LDA (temp_5c),Y
    ldx_ay(rom::record_positions, 0xFD39);      // FD36 LDX record_positions,Y
    sta_ax(ram::record_buffer, 0xFD3C);         // FD39 STA record_buffer,X
    op::iny(0xFD3D);                            // FD3C INY
    cpy_i(0x0A, 0xFD3F);                        // FD3D CPY #$0A
    if (branch(0xFD3F, !flag_c(), 0xFD34)) goto place;  // FD3F BCC place
    lda_i(0x00, 0xFD43);                        // FD41 LDA #$00
    sta_a(ram::record_buffer + 1, 0xFD46);      // FD43 STA record_buffer + 1
    sta_a(ram::record_buffer + 2, 0xFD49);      // FD46 STA record_buffer + 2
    sta_a(ram::record_buffer + 4, 0xFD4C);      // FD49 STA record_buffer + 4
    sta_a(ram::record_buffer + 8, 0xFD4F);      // FD4C STA record_buffer + 8
    ldy_i(0x0F, 0xFD51);                        // FD4F LDY #$0F: codeword position p
fold:
    lda_ay(rom::position_index, 0xFD54);        // FD51 LDA position_index,Y
    // Not a data position.
    if (branch(0xFD54, flag_n(), 0xFD6E)) goto next;  // FD54 BMI next
    sty_z(ram::temp_5e, 0xFD58);                // FD56 STY temp_5e
    ldx_i(0x01, 0xFD5A);                        // FD58 LDX #$01: check position 2^k
bit:
    lsr_z(ram::temp_5e, 0xFD5C);                // FD5A LSR temp_5e
    if (branch(0xFD5C, !flag_c(), 0xFD67)) goto skip;  // FD5C BCC skip
    lda_ay(ram::record_buffer, 0xFD61);         // FD5E LDA record_buffer,Y
    eor_ax(ram::record_buffer, 0xFD64);         // FD61 EOR record_buffer,X
    sta_ax(ram::record_buffer, 0xFD67);         // FD64 STA record_buffer,X
skip:
    op::txa(0xFD68);                            // FD67 TXA
    op::asl_a(0xFD69);                          // FD68 ASL A
    op::tax(0xFD6A);                            // FD69 TAX
    cpx_i(0x10, 0xFD6C);                        // FD6A CPX #$10
    if (branch(0xFD6C, !flag_c(), 0xFD5A)) goto bit;  // FD6C BCC bit
next:
    op::dey(0xFD6F);                            // FD6E DEY
    if (branch(0xFD6F, !flag_z(), 0xFD51)) goto fold;  // FD6F BNE fold
    jmp_local(0xFF54); goto parity;             // FD71 JMP parity

    // Out of line, after the program's last routine.
parity:
    lda_i(0xFF, 0xFF56);                        // FF54 LDA #$FF
    ldy_i(0x0F, 0xFF58);                        // FF56 LDY #$0F
sum:
    eor_ay(ram::record_buffer, 0xFF5B);         // FF58 EOR record_buffer,Y
    op::dey(0xFF5C);                            // FF5B DEY
    if (branch(0xFF5C, !flag_z(), 0xFF58)) goto sum;  // FF5C BNE sum
    sta_a(ram::record_buffer, 0xFF61);          // FF5E STA record_buffer: all 16 bytes XOR to 0xFF
    ldy_z(ram::temp_61, 0xFF63);                // FF61 LDY temp_61
    ldx_i(0x00, 0xFF65);                        // FF63 LDX #$00
write:
    lda_ax(ram::record_buffer, 0xFF68);         // FF65 LDA record_buffer,X
    sta_ay(io::eeprom, 0xFF6B);                 // FF68 STA eeprom,Y
    jsr(0xFF6B, at::delay);                     // FF6B JSR delay
    op::iny(0xFF6F);                            // FF6E INY
    op::inx(0xFF70);                            // FF6F INX
    cpx_i(0x10, 0xFF72);                        // FF70 CPX #$10
    if (branch(0xFF72, !flag_c(), 0xFF65)) goto write;  // FF72 BCC write
    ldx_z(ram::temp_5f, 0xFF76);                // FF74 LDX temp_5f
    lda_z(ram::temp_61, 0xFF78);                // FF76 LDA temp_61
    sta_ax(ram::slot_headers, 0xFF7B);          // FF78 STA slot_headers,X
    lda_i(0x00, 0xFF7D);                        // FF7B LDA #$00
    // Slot t holds the newest copy: the next write of record t goes to another slot.
    sta_ax(ram::record_sequence, 0xFF80);       // FF7D STA record_sequence,X
    lda_z(ram::temp_5c, 0xFF82);                // FF80 LDA temp_5c
    clc(0xFF83);                                // FF82 CLC
    adc_i(0x0A, 0xFF85);                        // FF83 ADC #$0A
    sta_z(ram::temp_5c, 0xFF87);                // FF85 STA temp_5c
    inc_z(ram::temp_5f, 0xFF89);                // FF87 INC temp_5f
    lda_z(ram::temp_5f, 0xFF8B);                // FF89 LDA temp_5f
    cmp_i(0x0B, 0xFF8D);                        // FF8B CMP #$0B
    if (branch(0xFF8D, flag_c(), 0xFF92)) goto erase;  // FF8D BCS erase
    jmp_local(0xFD24); goto record;             // FF8F JMP record
erase:
    ldy_i(0x00, 0xFF94);                        // FF92 LDY #$00
    lda_i(0xFF, 0xFF96);                        // FF94 LDA #$FF
wipe:
    sta_ay(io::eeprom + 0xB0, 0xFF99);          // FF96 STA eeprom + $B0,Y: slots 11-21
    jsr(0xFF99, at::delay);                     // FF99 JSR delay
    op::iny(0xFF9D);                            // FF9C INY
    cpy_i(0xB0, 0xFF9F);                        // FF9D CPY #$B0
    if (branch(0xFF9F, !flag_c(), 0xFF96)) goto wipe;  // FF9F BCC wipe
    ldx_i(0x15, 0xFFA3);                        // FFA1 LDX #$15
empty:
    sta_ax(ram::slot_headers, 0xFFA6);          // FFA3 STA slot_headers,X
    op::dex(0xFFA7);                            // FFA6 DEX
    cpx_i(0x0B, 0xFFA9);                        // FFA7 CPX #$0B
    if (branch(0xFFA9, flag_c(), 0xFFA3)) goto empty;  // FFA9 BCS empty
    lda_z(ram::record_queue_tail, 0xFFAD);      // FFAB LDA record_queue_tail
    // Waiting records are superseded.
    sta_z(ram::record_queue_head, 0xFFAF);      // FFAD STA record_queue_head
    ora_i(0x80, 0xFFB1);                        // FFAF ORA #$80
    sta_z(ram::record_cleared, 0xFFB3);         // FFB1 STA record_cleared
    lda_i(0x00, 0xFFB5);                        // FFB3 LDA #$00
    sta_z(ram::write_position, 0xFFB7);         // FFB5 STA write_position
    lda_i(static_cast<u8>(ram::record_buffer), 0xFFB9);  // FFB7 LDA #<record_buffer
    sta_z(ram::slot_pointer, 0xFFBB);           // FFB9 STA slot_pointer
    lda_i(ram::record_buffer >> 8, 0xFFBD);     // FFBB LDA #>record_buffer
    sta_z(ram::slot_pointer + 1, 0xFFBF);       // FFBD STA slot_pointer + 1
    jmp(at::nmi_done); return;                  // FFBF JMP nmi_done
scores:
    // The bytes still waiting for the score area would mix an entry into the defaults: they
    // are dropped, and the writer's next score byte sees the head this left.
    jsr(0xFFC2, at::default_scores);            // FFC2 JSR default_scores
    lda_z(ram::score_queue_tail, 0xFFC7);       // FFC5 LDA score_queue_tail
    sta_z(ram::score_queue_head, 0xFFC9);       // FFC7 STA score_queue_head
    ora_i(0x80, 0xFFCB);                        // FFC9 ORA #$80
    sta_z(ram::score_cleared, 0xFFCD);          // FFCB STA score_cleared
    jmp_local(0xFCF8); goto stats;              // FFCD JMP stats
}

// Writes both default tables straight into the EEPROM and RAM and sets the reset countdown
// to 2000.
void default_scores() {
    lda_i(0xD0, 0xFD81);                        // FD7F LDA #$D0
    sta_a(ram::score_reset_countdown, 0xFD84);  // FD81 STA score_reset_countdown
    lda_i(0x07, 0xFD86);                        // FD84 LDA #$07
    sta_a(ram::score_reset_countdown + 1, 0xFD89);  // FD86 STA score_reset_countdown + 1
    ldx_i(0x00, 0xFD8B);                        // FD89 LDX #$00
    ldy_i(0x00, 0xFD8D);                        // FD8B LDY #$00
entry:
    lda_ax(rom::default_score_entries, 0xFD90); // FD8D LDA default_score_entries,X
    jsr(0xFD90, at::store_and_delay);           // FD90 JSR store_and_delay
    lda_ax(rom::default_score_entries + 1, 0xFD96);  // FD93 LDA default_score_entries + 1,X
    jsr(0xFD96, at::store_and_delay);           // FD96 JSR store_and_delay
    lda_ax(rom::default_score_entries + 2, 0xFD9C);  // FD99 LDA default_score_entries + 2,X
    jsr(0xFD9C, at::store_and_delay);           // FD9C JSR store_and_delay
    lda_ax(rom::default_score_entries + 3, 0xFDA2);  // FD9F LDA default_score_entries + 3,X
    jsr(0xFDA2, at::letter_code);               // FDA2 JSR letter_code
    op::asl_a(0xFDA6);                          // FDA5 ASL A
    op::asl_a(0xFDA7);                          // FDA6 ASL A
    sta_z(ram::temp_5f, 0xFDA9);                // FDA7 STA temp_5f
    lda_ax(rom::default_score_entries + 4, 0xFDAC);  // FDA9 LDA default_score_entries + 4,X
    jsr(0xFDAC, at::letter_code);               // FDAC JSR letter_code
    op::pha(0xFDB0);                            // FDAF PHA
    op::lsr_a(0xFDB1);                          // FDB0 LSR A
    op::lsr_a(0xFDB2);                          // FDB1 LSR A
    op::lsr_a(0xFDB3);                          // FDB2 LSR A
    ora_z(ram::temp_5f, 0xFDB5);                // FDB3 ORA temp_5f
    jsr(0xFDB5, at::store_and_delay);           // FDB5 JSR store_and_delay
    op::pla(0xFDB9);                            // FDB8 PLA
    op::asl_a(0xFDBA);                          // FDB9 ASL A
    op::asl_a(0xFDBB);                          // FDBA ASL A
    op::asl_a(0xFDBC);                          // FDBB ASL A
    op::asl_a(0xFDBD);                          // FDBC ASL A
    op::asl_a(0xFDBE);                          // FDBD ASL A
    sta_z(ram::temp_5f, 0xFDC0);                // FDBE STA temp_5f
    lda_ax(rom::default_score_entries + 5, 0xFDC3);  // FDC0 LDA default_score_entries + 5,X
    jsr(0xFDC3, at::letter_code);               // FDC3 JSR letter_code
    ora_z(ram::temp_5f, 0xFDC8);                // FDC6 ORA temp_5f
    jsr(0xFDC8, at::store_and_delay);           // FDC8 JSR store_and_delay
    op::txa(0xFDCC);                            // FDCB TXA
    clc(0xFDCD);                                // FDCC CLC
    adc_i(0x06, 0xFDCF);                        // FDCD ADC #$06
    op::tax(0xFDD0);                            // FDCF TAX
    cpy_i(0x64, 0xFDD2);                        // FDD0 CPY #$64
    if (branch(0xFDD2, !flag_c(), 0xFD8D)) goto entry;  // FDD2 BCC entry
    ldx_i(0x00, 0xFDD6);                        // FDD4 LDX #$00
entry2:
    lda_ax(rom::default_score2_entries, 0xFDD9);  // FDD6 LDA default_score2_entries,X
    op::lsr_a(0xFDDA);                          // FDD9 LSR A: C = the value's bit 0
    php(0xFDDB);                                // FDDA PHP
    jsr(0xFDDB, at::store_and_delay);           // FDDB JSR store_and_delay
    lda_ax(rom::default_score2_entries + 1, 0xFDE1);  // FDDE LDA default_score2_entries + 1,X
    jsr(0xFDE1, at::letter_code);               // FDE1 JSR letter_code
    op::asl_a(0xFDE5);                          // FDE4 ASL A
    op::asl_a(0xFDE6);                          // FDE5 ASL A
    op::asl_a(0xFDE7);                          // FDE6 ASL A
    plp(0xFDE8);                                // FDE7 PLP
    op::ror_a(0xFDE9);                          // FDE8 ROR A: bit 0 << 7 | c1 << 2
    sta_z(ram::temp_5f, 0xFDEB);                // FDE9 STA temp_5f
    lda_ax(rom::default_score2_entries + 2, 0xFDEE);  // FDEB LDA default_score2_entries + 2,X
    jsr(0xFDEE, at::letter_code);               // FDEE JSR letter_code
    op::pha(0xFDF2);                            // FDF1 PHA
    op::lsr_a(0xFDF3);                          // FDF2 LSR A
    op::lsr_a(0xFDF4);                          // FDF3 LSR A
    op::lsr_a(0xFDF5);                          // FDF4 LSR A
    ora_z(ram::temp_5f, 0xFDF7);                // FDF5 ORA temp_5f
    jsr(0xFDF7, at::store_and_delay);           // FDF7 JSR store_and_delay
    op::pla(0xFDFB);                            // FDFA PLA
    op::asl_a(0xFDFC);                          // FDFB ASL A
    op::asl_a(0xFDFD);                          // FDFC ASL A
    op::asl_a(0xFDFE);                          // FDFD ASL A
    op::asl_a(0xFDFF);                          // FDFE ASL A
    op::asl_a(0xFE00);                          // FDFF ASL A
    sta_z(ram::temp_5f, 0xFE02);                // FE00 STA temp_5f
    lda_ax(rom::default_score2_entries + 3, 0xFE05);  // FE02 LDA default_score2_entries + 3,X
    jsr(0xFE05, at::letter_code);               // FE05 JSR letter_code
    ora_z(ram::temp_5f, 0xFE0A);                // FE08 ORA temp_5f
    jsr(0xFE0A, at::store_and_delay);           // FE0A JSR store_and_delay
    op::inx(0xFE0E);                            // FE0D INX
    op::inx(0xFE0F);                            // FE0E INX
    op::inx(0xFE10);                            // FE0F INX
    op::inx(0xFE11);                            // FE10 INX
    cpy_i(0xA0, 0xFE13);                        // FE11 CPY #$A0
    if (branch(0xFE13, !flag_c(), 0xFDD6)) goto entry2;  // FE13 BCC entry2
    rts(); return;                              // FE15 RTS
}

}  // namespace

// Registration table of this file's routines.
const Routine* sound_system(int& count) {
    static const Routine table[] = {
        {0xF00E, "coin_inputs", coin_inputs, KIND_SUBROUTINE},
        {0xF14D, "irq_system", irq_system, KIND_SUBROUTINE},
        {0xF15B, "coins", coins, KIND_SUBROUTINE},
        {0xF17F, "play_clocks", play_clocks, KIND_SUBROUTINE},
        {0xF1F4, "clock_tick", clock_tick, KIND_SUBROUTINE},
        {0xF208, "eeprom_writer", eeprom_writer, KIND_SUBROUTINE},
        {0xF233, "eeprom_write_step", eeprom_write_step, KIND_SUBROUTINE},
        {0xF303, "eeprom_encode", eeprom_encode, KIND_SUBROUTINE},
        {0xF376, "eeprom_parity", eeprom_parity, KIND_SUBROUTINE},
        {0xF3B1, "eeprom_read", eeprom_read, KIND_SUBROUTINE},
        {0xF4A8, "eeprom_oldest", eeprom_oldest, KIND_SUBROUTINE},
        {0xF4E9, "eeprom_queue", eeprom_queue, KIND_SUBROUTINE},
        {0xF53B, "counter_inputs", counter_inputs, KIND_SUBROUTINE},
        {0xF568, "system_init", system_init, KIND_SUBROUTINE},
        {0xF64E, "cmd_game_start", cmd_game_start, KIND_SYSTEM_COMMAND},
        {0xF703, "cmd_status", cmd_status, KIND_SYSTEM_COMMAND},
        {0xF751, "cmd_set_option", cmd_set_option, KIND_SYSTEM_COMMAND},
        {0xF764, "cmd_counter_moves", cmd_counter_moves, KIND_SYSTEM_COMMAND},
        {0xF785, "cmd_mixer", cmd_mixer, KIND_SYSTEM_COMMAND},
        {0xF79B, "cmd_game_over", cmd_game_over, KIND_SYSTEM_COMMAND},
        {0xF7AE, "cmd_send_26", cmd_send_26, KIND_SYSTEM_COMMAND},
        {0xF7B6, "cmd_random", cmd_random, KIND_SYSTEM_COMMAND},
        {0xF7C4, "cmd_count", cmd_count, KIND_SYSTEM_COMMAND},
        {0xF7DD, "cmd_resume", cmd_resume, KIND_SYSTEM_COMMAND},
        {0xF811, "cmd_players", cmd_players, KIND_SYSTEM_COMMAND},
        {0xF824, "cmd_peek", cmd_peek, KIND_SYSTEM_COMMAND},
        {0xF83D, "cmd_high_score", cmd_high_score, KIND_SYSTEM_COMMAND},
        {0xF8E1, "cmd_high_score2", cmd_high_score2, KIND_SYSTEM_COMMAND},
        {0xF98E, "cmd_send_scores", cmd_send_scores, KIND_SYSTEM_COMMAND},
        {0xFAC6, "letter_code", letter_code, KIND_SUBROUTINE},
        {0xFAD2, "code_letter", code_letter, KIND_SUBROUTINE},
        {0xFADE, "receive_data", receive_data, KIND_SUBROUTINE},
        {0xFB01, "end_of_game", end_of_game, KIND_SUBROUTINE},
        {0xFB2A, "stat_inc", stat_inc, KIND_SUBROUTINE},
        {0xFB3E, "stat_queue", stat_queue, KIND_SUBROUTINE},
        {0xFB5B, "time_unpack", time_unpack, KIND_SUBROUTINE},
        {0xFB8A, "time_pack", time_pack, KIND_SUBROUTINE},
        {0xFBBE, "send_time", send_time, KIND_SUBROUTINE},
        {0xFBD3, "time_add", time_add, KIND_SUBROUTINE},
        {0xFBFF, "player_times", player_times, KIND_SUBROUTINE},
        {0xFC54, "time_histogram", time_histogram, KIND_SUBROUTINE},
        {0xFC7E, "score_store", score_store, KIND_SUBROUTINE},
        {0xFC9A, "cmd_send_times", cmd_send_times, KIND_SYSTEM_COMMAND},
        {0xFCDA, "cmd_send_stats", cmd_send_stats, KIND_SYSTEM_COMMAND},
        {0xFCEA, "cmd_clear", cmd_clear, KIND_SYSTEM_COMMAND},
        {0xFD7F, "default_scores", default_scores, KIND_SUBROUTINE},
    };
    count = static_cast<int>(sizeof table / sizeof table[0]);
    return table;
}

}  // namespace sound
