// Ground of the music player, speech and input-service files: their RAM cells, the sound-ROM
// tables they read, their entry addresses, and the instruction forms they use beyond those of
// sound/program.h. Names follow program.h's namespaces (ram, rom, io, at, ins).
#pragma once

#include "sound/program.h"

namespace sound {

namespace ram {
// Music player work bytes (the player's other bytes are in program.h).
inline constexpr u16 pair_saved = 0x06EC;        // 3 bytes: priority, volume, pitch of list h + 1
inline constexpr u16 half_volume = 0x06EF;       // two bytes, one per half
inline constexpr u16 half_pitch = 0x06F1;        // two bytes; 0x06F1 is the note on YM2151 lists
inline constexpr u16 pitch_high = 0x06F3;
inline constexpr u16 list_previous = 0x06F4;
inline constexpr u16 pair_saved_ctl = 0x06F8;
inline constexpr u16 audctl_value = 0x06F9;
inline constexpr u16 half_ctl_mask = 0x06FA;     // two bytes
inline constexpr u16 pair_saved_mask = 0x06FC;
inline constexpr u16 audctl_mask = 0x06FD;
inline constexpr u16 operator_bytes = 0x06FE;    // 8 bytes, two per operator M1 M2 C1 C2
inline constexpr u16 channel_volume = 0x0706;
inline constexpr u16 channel_flags = 0x0707;

// Speech.
inline constexpr u16 speech_pointer = 0x002B;    // u16
inline constexpr u16 speech_count = 0x002D;      // u16
inline constexpr u16 speech_timeout = 0x0030;
inline constexpr u16 phrase_table = 0x0031;      // u16: table address while a phrase is set up
inline constexpr u16 switch_copy = 0x0033;
inline constexpr u16 speech_queue = 0x070C;      // 8 bytes

// Coins, rotary counters and play clocks.
inline constexpr u16 credit_count = 0x0048;
inline constexpr u16 coin_switches = 0x0049;
inline constexpr u16 bonus_units = 0x004A;
inline constexpr u16 bonus_coins = 0x004B;
inline constexpr u16 counter_pulses = 0x004C;    // 3 bytes, one per coin channel
inline constexpr u16 coin_units = 0x004F;
inline constexpr u16 coin_switch_timers = 0x0053;  // 3 bytes
inline constexpr u16 counter_pulses_last = 0x0057; // 3 bytes
inline constexpr u16 coin_counter_outputs = 0x005A;
inline constexpr u16 second_divider = 0x005B;
inline constexpr u16 temp_5c = 0x005C;           // temporaries of the system commands
inline constexpr u16 temp_5d = 0x005D;
inline constexpr u16 temp_5e = 0x005E;
inline constexpr u16 temp_5f = 0x005F;
inline constexpr u16 temp_60 = 0x0060;           // temporaries of the tick's input services
inline constexpr u16 temp_61 = 0x0061;
inline constexpr u16 temp_62 = 0x0062;
inline constexpr u16 temp_63 = 0x0063;
inline constexpr u16 temp_64 = 0x0064;
inline constexpr u16 play_state = 0x0066;
inline constexpr u16 player_count = 0x0067;
inline constexpr u16 player_mask = 0x0068;
inline constexpr u16 continue_flags = 0x0069;    // 2 bytes
inline constexpr u16 player_clocks = 0x006D;     // clock k: seconds at 0x6D + k, minutes 0x6F + k
inline constexpr u16 clock_minutes = 0x006F;
inline constexpr u16 power_on_time = 0x007D;     // hours high, hours low, minutes, seconds
inline constexpr u16 time_work = 0x0081;         // the same layout
inline constexpr u16 bonus_timer = 0x0085;
inline constexpr u16 countdown_pending = 0x0086;
inline constexpr u16 write_delay = 0x0092;
inline constexpr u16 option_switches = 0x0093;
inline constexpr u16 rotary_counts = 0x0094;     // low bytes: index 0 centre, 1 steps
inline constexpr u16 rotary_counts_hi = 0x0098;  // high bytes
inline constexpr u16 rotary_sent = 0x009C;
inline constexpr u16 rotary_sent_hi = 0x00A0;
inline constexpr u16 rotary_latch_last = 0x00A4;

// EEPROM records and statistics.
inline constexpr u16 record_queue_tail = 0x0087;
inline constexpr u16 record_queue_head = 0x0088;
inline constexpr u16 write_position = 0x0089;
inline constexpr u16 write_retries = 0x008A;
inline constexpr u16 write_slot = 0x008B;
inline constexpr u16 record_type = 0x008F;
inline constexpr u16 score_queue_tail = 0x0090;
inline constexpr u16 score_queue_head = 0x0091;
inline constexpr u16 score_write_queue = 0x0C20; // 20 (value, offset) pairs
inline constexpr u16 score_table2 = 0x0CAC;
inline constexpr u16 score_sort_buffer = 0x0CE8;
inline constexpr u16 slot_headers = 0x0D4C;      // 22 bytes
inline constexpr u16 record_sequence = 0x0D62;   // 11 bytes
inline constexpr u16 statistics = 0x0D6D;        // 110 bytes
inline constexpr u16 score_reset_countdown = 0x0D75;  // statistics offsets 8-9
inline constexpr u16 option_byte = 0x0D81;       // statistics offset 20
inline constexpr u16 record_buffer = 0x0DDB;     // 16 bytes, codeword position p at + p
inline constexpr u16 record_queue = 0x0DEB;      // 12 bytes
inline constexpr u16 record_staging = 0x0DF7;    // 12 snapshots of 10 bytes
inline constexpr u16 decoded_record = 0x0E6F;    // 11 bytes
}  // namespace ram

namespace rom {
inline constexpr u16 period_table = 0x59C4;      // 98 words
inline constexpr u16 key_codes = 0x5A88;         // 98 bytes
inline constexpr u16 level_table = 0x5AEA;       // 256 bytes, (row << 4) + column
inline constexpr u16 flag_levels = 0x5BEA;       // 4 bytes
inline constexpr u16 slide_interval = 0x5C02;    // 1 word
inline constexpr u16 slide_weights = 0x5C0E;     // 16 bytes
inline constexpr u16 shape_table = 0x5C1E;       // 8 rows of 16 signed steps
inline constexpr u16 key_scale_rows = 0xC0CC;    // 256 bytes
inline constexpr u16 startup_phrase = 0x5863;    // 32 bytes
inline constexpr u16 phrase_index = 0x621C;
inline constexpr u16 phrase_flags = 0x6258;
inline constexpr u16 phrase_starts = 0xC1CD;     // words
inline constexpr u16 phrase_lengths = 0xC24B;    // words
inline constexpr u16 bonus_thresholds = 0xF0A0;  // entries 1-7
inline constexpr u16 coin_stat_offsets = 0xF14A; // 3 bytes
inline constexpr u16 record_positions = 0xF366;  // 11 bytes; 0xF370 holds the header's
inline constexpr u16 position_index = 0xF46B;    // 16 bytes
inline constexpr u16 start_costs = 0xF6F7;       // 8 bytes
inline constexpr u16 continue_costs = 0xF6FF;    // 4 bytes
inline constexpr u16 default_score_entries = 0xFE42;   // 20 x 6 bytes
inline constexpr u16 default_score2_entries = 0xFEBA;  // 20 x 4 bytes
}  // namespace rom

namespace io {
inline constexpr u16 pokey0 = 0x1800;
inline constexpr u16 pokey1 = 0x1830;
inline constexpr u16 rotary_latches = 0x1810;    // 0x1810 centre, 0x1811 steps
inline constexpr u16 speech_data = 0x1870;
inline constexpr u16 strobe_release = 0x1872;
inline constexpr u16 strobe_assert = 0x1873;
inline constexpr u16 counter_outputs = 0x1876;
inline constexpr u16 switches = 0x187C;
inline constexpr u16 eeprom = 0x1000;
inline constexpr u16 eeprom_scores = 0x1160;
}  // namespace io

namespace at {
inline constexpr u16 voice_list = 0x4656;
inline constexpr u16 slide = 0x4B70;
inline constexpr u16 ym_values = 0x4C1B;
inline constexpr u16 pair_lists = 0x4D07;
inline constexpr u16 player_pairs = 0x4E01;
inline constexpr u16 ym_channel = 0x4E6D;
inline constexpr u16 player_ym = 0x4FDB;
inline constexpr u16 coin_inputs = 0xF00E;
inline constexpr u16 coins = 0xF15B;
inline constexpr u16 play_clocks = 0xF17F;
inline constexpr u16 clock_tick = 0xF1F4;
inline constexpr u16 eeprom_writer = 0xF208;
inline constexpr u16 eeprom_write_step = 0xF233;
inline constexpr u16 eeprom_encode = 0xF303;
inline constexpr u16 eeprom_parity = 0xF376;
inline constexpr u16 eeprom_read = 0xF3B1;
inline constexpr u16 eeprom_oldest = 0xF4A8;
inline constexpr u16 eeprom_queue = 0xF4E9;
inline constexpr u16 counter_inputs = 0xF53B;
inline constexpr u16 cmd_game_start = 0xF64E;
inline constexpr u16 cmd_status = 0xF703;
inline constexpr u16 receive_data = 0xFADE;
inline constexpr u16 letter_code = 0xFAC6;
inline constexpr u16 code_letter = 0xFAD2;
inline constexpr u16 end_of_game = 0xFB01;
inline constexpr u16 stat_inc = 0xFB2A;
inline constexpr u16 stat_queue = 0xFB3E;
inline constexpr u16 time_unpack = 0xFB5B;
inline constexpr u16 time_pack = 0xFB8A;
inline constexpr u16 send_time = 0xFBBE;
inline constexpr u16 time_add = 0xFBD3;
inline constexpr u16 player_times = 0xFBFF;
inline constexpr u16 time_histogram = 0xFC54;
inline constexpr u16 score_store = 0xFC7E;
inline constexpr u16 default_scores = 0xFD7F;
}  // namespace at

namespace ins {

// Forms beyond program.h's, in its naming: the mnemonic, then the addressing mode.

inline void sty_zx(u16 zp, u16 next) {
    S.cycles += 4;
    s65rt::SR[zx(static_cast<u8>(zp))] = S.y;
    step(next);
}

inline void ora_a(u16 addr, u16 next) { op::ora(f_a(addr), next); }
inline void ora_ay(u16 base, u16 next) { op::ora(op::aby(base), next); }
inline void ora_iy(u8 zp, u16 next) { op::ora(op::iy(zp), next); }
inline void eor_z(u16 zp, u16 next) { op::eor(f_z(zp), next); }
inline void eor_ay(u16 base, u16 next) { op::eor(op::aby(base), next); }
inline void adc_a(u16 addr, u16 next) { s65rt::op_adc(f_a(addr)); step(next); }
inline void sbc_zx(u16 zp, u16 next) { s65rt::op_sbc(f_zx(zp)); step(next); }
inline void sbc_ax(u16 base, u16 next) { s65rt::op_sbc(op::abx(base)); step(next); }
inline void sbc_ay(u16 base, u16 next) { s65rt::op_sbc(op::aby(base)); step(next); }
inline void cpx_z(u16 zp, u16 next) { op::cpx(f_z(zp), next); }

// Read-modify-write: 5 zero page, 6 zero page,X and absolute, 7 absolute,X.
inline void inc_zx(u16 zp, u16 next) { S.cycles += 6; op::inc(zx(static_cast<u8>(zp)), next); }
inline void dec_a(u16 addr, u16 next) { S.cycles += 6; op::dec(addr, next); }
inline void lsr_z(u16 zp, u16 next) { S.cycles += 5; op::lsr(zp & 0xFF, next); }
inline void ror_z(u16 zp, u16 next) { S.cycles += 5; op::ror(zp & 0xFF, next); }
inline void rol_zx(u16 zp, u16 next) { S.cycles += 6; op::rol(zx(static_cast<u8>(zp)), next); }
inline void lsr_zx(u16 zp, u16 next) { S.cycles += 6; op::lsr(zx(static_cast<u8>(zp)), next); }
inline void lsr_ax(u16 base, u16 next) { S.cycles += 7; op::lsr(ax(base), next); }
inline void ror_ax(u16 base, u16 next) { S.cycles += 7; op::ror(ax(base), next); }
inline void asl_a(u16 addr, u16 next) { S.cycles += 6; op::asl(addr, next); }
inline void rol_a(u16 addr, u16 next) { S.cycles += 6; op::rol(addr, next); }
inline void ror_a(u16 addr, u16 next) { S.cycles += 6; op::ror(addr, next); }

// LDX table,Y where the table is one of the program's own constant lists (no ROM read):
// 4 cycles, as the absolute,Y load of a table inside one page.
inline void ldx_tab(const u8* table, u16 next) { S.cycles += 4; op::ldx(table[S.y], next); }

}  // namespace ins
}  // namespace sound
