// The sound program's shared ground: its RAM cells, the sound-ROM tables it reads, the routine
// addresses the files call each other by, and the 6502 instruction forms every routine file
// writes its code with.
//
// A routine is written one line per 6502 instruction: the form charges the instruction's
// NMOS cycles, makes its effect and flags, and ends with the sync check at the address of the
// next instruction, e.g.
//
//   ins::lda_z(ram::sound_status, 0x4104);   // 4102 LDA $02
//   ins::and_i(0xFE, 0x4106);                // 4104 AND #$FE
//
// Branches and calls use sound::branch, sound::jsr, sound::rts and the other steps of
// runtime/sound.h.
//
// In the test build (KYX_STEP_CHECK) each form checks its next address against the address
// the routine is at plus the form's length (1 implied, 2 immediate, zero page and (zp),Y,
// 3 absolute and absolute indexed), and sound::branch and sound::jsr check their site; a
// mismatch fails the test that ran the routine. Where the rewrite leaves program bytes out,
// sound::resume_at(pc) before the next form says where the program goes on.
#pragma once

#include "runtime/sound.h"

namespace sound {

// Sound RAM (zero page unless the address says otherwise). Slot arrays hold one byte per slot
// 0-23 at base + slot; a 16-bit field is a low array and a high array.
namespace ram {
inline constexpr u16 irq_count = 0x0000;
inline constexpr u16 irq_test_flag = 0x0001;
inline constexpr u16 sound_status = 0x0002;
inline constexpr u16 start_sound = 0x0003;
inline constexpr u16 receive_pointer = 0x0004;  // u16
inline constexpr u16 event_pointer = 0x0006;    // u16
inline constexpr u16 output_base = 0x0008;      // u16
inline constexpr u16 work_count = 0x000C;
inline constexpr u16 ym_dead = 0x000D;
inline constexpr u16 work_pointer = 0x000E;     // u16
inline constexpr u16 work_byte = 0x0010;
inline constexpr u16 saved_x = 0x0011;
inline constexpr u16 saved_x2 = 0x0012;         // a second scratch byte beside saved_x
inline constexpr u16 priority_floor = 0x0013;
inline constexpr u16 free_node = 0x0014;
inline constexpr u16 node_pointer = 0x0015;     // u16
inline constexpr u16 top_slot_flag = 0x0017;
inline constexpr u16 track_globals = 0x0018;    // 16 bytes
inline constexpr u16 mixer_speech_gain = 0x0028;
inline constexpr u16 mixer_music_gain = 0x0029;
inline constexpr u16 mixer_restore_timer = 0x002A;
inline constexpr u16 speech_state = 0x002F;
inline constexpr u16 scratch_65 = 0x0065;
inline constexpr u16 free_slot_cursor = 0x008C;
inline constexpr u16 slot_pointer = 0x008D;     // u16

inline constexpr u16 command_queue = 0x0200;    // 16 bytes
inline constexpr u16 command_head = 0x0210;
inline constexpr u16 command_tail = 0x0211;
inline constexpr u16 receive_index = 0x0212;
inline constexpr u16 receive_mode = 0x0213;
inline constexpr u16 reply_queue = 0x0214;      // 16 bytes
inline constexpr u16 reply_head = 0x0224;
inline constexpr u16 reply_tail = 0x0225;
inline constexpr u16 reply_overflow = 0x0226;
inline constexpr u16 start_track = 0x0227;

// The slot record: 24 slots as parallel arrays.
inline constexpr int SLOTS = 24;
inline constexpr u16 slot_sound = 0x0228;
inline constexpr u16 slot_track = 0x0240;       // low; high at 0x0258
inline constexpr u16 slot_track_hi = 0x0258;
inline constexpr u16 slot_pitch = 0x0270;
inline constexpr u16 slot_pitch_hi = 0x0288;
inline constexpr u16 slot_time = 0x02A0;
inline constexpr u16 slot_time_hi = 0x02B8;
inline constexpr u16 slot_keyoff = 0x02D0;
inline constexpr u16 slot_keyoff_hi = 0x02E8;
inline constexpr u16 slot_duration = 0x0300;
inline constexpr u16 slot_priority = 0x0348;
inline constexpr u16 slot_shape = 0x0360;
inline constexpr u16 slot_aux = 0x0378;
inline constexpr u16 slot_aux_hi = 0x0390;
inline constexpr u16 slot_fraction = 0x03A8;
inline constexpr u16 slot_levels = 0x03C0;      // four arrays, 0x18 apart
inline constexpr u16 slot_volume = 0x0420;
inline constexpr u16 slot_connection = 0x0438;
inline constexpr u16 slot_voice = 0x0450;
inline constexpr u16 slot_voice_hi = 0x0468;
inline constexpr u16 slot_envelope = 0x0480;    // five arrays, 0x18 apart
inline constexpr u16 slot_loops = 0x04F8;
inline constexpr u16 slot_tempo = 0x0510;
inline constexpr u16 slot_transpose = 0x0528;
inline constexpr u16 slot_sync_state = 0x0540;
inline constexpr u16 slot_sync_group = 0x0558;
inline constexpr u16 slot_volume_bits = 0x0570;
inline constexpr u16 slot_slide_decay = 0x0588;
inline constexpr u16 slot_glide_offset = 0x05A0;
inline constexpr u16 slot_glide_offset_hi = 0x05B8;
inline constexpr u16 slot_call_stack = 0x05D0;
inline constexpr u16 slot_repeat_stack = 0x05E8;
inline constexpr u16 slot_repeat_count = 0x0600;
inline constexpr u16 slot_slide_time = 0x0618;
inline constexpr u16 slot_slide_time_hi = 0x0630;
inline constexpr u16 slot_slide_delta = 0x0648;
inline constexpr u16 slot_slide_delta_hi = 0x0660;
inline constexpr u16 slot_slide_accumulator = 0x0678;
inline constexpr u16 slot_variable = 0x0690;
inline constexpr u16 slot_result = 0x06A8;
inline constexpr u16 slot_next = 0x06C0;        // 40 entries: slots 0-23, list heads 24-39
inline constexpr int LIST_HEADS = 24;           // slot_next index of channel list 0

inline constexpr u16 list_position = 0x06E8;
inline constexpr u16 half_priority = 0x06E9;    // two bytes, one per half
inline constexpr u16 slot_half = 0x06EB;
inline constexpr u16 output_kind = 0x06F5;
inline constexpr u16 half_ctl_bits = 0x06F6;    // two bytes
inline constexpr u16 command_sound = 0x0708;
inline constexpr u16 command_operand = 0x0709;
inline constexpr u16 speech_head = 0x070A;
inline constexpr u16 speech_tail = 0x070B;
inline constexpr u16 current_channel = 0x0714;
inline constexpr u16 ym_shadow = 0x0715;        // 256 bytes, entry r = YM2151 register r

// The node pool: node n (1-187) at node_pool + 4 (n - 1).
inline constexpr u16 node_pool = 0x0815;
inline constexpr int NODES = 187;

inline constexpr u16 receive_buffer = 0x0C00;
inline constexpr u16 score_table = 0x0C48;
}  // namespace ram

// Sound-ROM tables (contents come with the user's ROM set).
namespace rom {
inline constexpr u16 command_handler_table = 0x4638;  // 15 words: handler - 1
inline constexpr u16 opcode_table = 0x5080;           // 59 words: handler - 1, opcodes 0x80-0xBA
inline constexpr u16 volume_table = 0x5788;           // 16 bytes
inline constexpr u16 carrier_masks = 0x5798;          // 8 bytes
inline constexpr u16 player_base_lo = 0x57A0;         // player sets: 3 bytes each
inline constexpr u16 player_base_hi = 0x57A3;
inline constexpr u16 player_kind = 0x57A6;
inline constexpr u16 player_first_list = 0x57A9;
inline constexpr u16 duration_table = 0x5BEE;         // 16 words
inline constexpr u16 command_flags = 0x5C9F;          // 185 bytes per table
inline constexpr u16 command_kinds = 0x5D58;
inline constexpr u16 command_params = 0x5E11;
inline constexpr u16 command_routines = 0x5ECA;       // 4 words: routine - 1
inline constexpr u16 system_command_table = 0x5ED2;   // 20 words: routine - 1
inline constexpr u16 sound_tracks = 0x5EFA;           // 51 bytes per sound table
inline constexpr u16 sound_retrigger = 0x5F2D;
inline constexpr u16 track_priority = 0x5F60;         // 140 entries per track table
inline constexpr u16 track_list = 0x5FEC;
inline constexpr u16 track_start = 0x6078;            // 140 words
inline constexpr u16 track_next = 0x6190;
inline constexpr u16 variable_index = 0x6294;         // 36 bytes
inline constexpr u16 variable_value = 0x62B8;         // 36 bytes
inline constexpr u16 slot_commands = 0x62DC;          // 4-byte records
inline constexpr u16 voices = 0xB4A8;                 // 74 voice records of 42 bytes
inline constexpr int VOICE_SIZE = 42;
inline constexpr int VOICES = 74;
}  // namespace rom

// Sound-CPU I/O used by the program (sound-CPU map of the board).
namespace io {
inline constexpr u16 pokey0_random = 0x180A;
inline constexpr u16 status = 0x1840;        // bit 0 command unread, 1 reply unread, 2 speech busy
inline constexpr u16 ym_address = 0x1850;
inline constexpr u16 ym_data = 0x1851;       // status when read: bit 7 busy
inline constexpr u16 command_latch = 0x1860;
inline constexpr u16 reply_latch = 0x1874;
inline constexpr u16 irq_ack = 0x1878;
inline constexpr u16 mixer = 0x187A;
inline constexpr u16 chip_reset = 0x187E;
}  // namespace io

// Entry addresses the routine files call across file boundaries.
namespace at {
inline constexpr u16 reset = 0x4000;
inline constexpr u16 restart = 0x40EA;
inline constexpr u16 ack_irq = 0x4183;
inline constexpr u16 irq = 0x4187;
inline constexpr u16 irq_work = 0x41C8;
inline constexpr u16 sound_reset = 0x41EB;
inline constexpr u16 node_list = 0x429A;
inline constexpr u16 node_take = 0x42CB;
inline constexpr u16 node_addr = 0x42DC;
inline constexpr u16 node_free = 0x42FE;
inline constexpr u16 do_command = 0x4333;
inline constexpr u16 reply_55 = 0x4443;
inline constexpr u16 queue_reply = 0x4445;
inline constexpr u16 nmi_status = 0x44A8;
inline constexpr u16 nmi_b9 = 0x44B8;
inline constexpr u16 nmi_done = 0x44BD;
inline constexpr u16 send_main = 0x44CD;
inline constexpr u16 cmd_start_sound = 0x44E3;
inline constexpr u16 cmd_none = 0x461D;
inline constexpr u16 wait_ym = 0x4FF5;
inline constexpr u16 player = 0x5012;
inline constexpr u16 note_command = 0x502E;
inline constexpr u16 note_byte = 0x504C;
inline constexpr u16 kind_slots = 0x505E;
inline constexpr u16 kind_command = 0x5074;
inline constexpr u16 volume_add = 0x5186;
inline constexpr u16 source_value = 0x5449;
inline constexpr u16 ym_voice = 0x558D;
inline constexpr u16 ym_data_reg = 0x5674;
inline constexpr u16 opA1_levels_add = 0x570D;
inline constexpr u16 nmi = 0x57AC;
inline constexpr u16 speech_init = 0x5831;
inline constexpr u16 speech = 0x5883;
inline constexpr u16 cmd_speak = 0x58FC;
inline constexpr u16 irq_system = 0xF14D;
inline constexpr u16 system_init = 0xF568;
inline constexpr u16 count_8c = 0xF47B;
inline constexpr u16 times10 = 0xF488;
inline constexpr u16 ptr_1000 = 0xF490;
inline constexpr u16 store_and_delay = 0xFE1D;
inline constexpr u16 delay = 0xFE28;
}  // namespace at

// The 6502 instruction forms. Suffixes name the addressing mode: _i immediate, _z zero page,
// _zx zero page,X, _a absolute, _ax / _ay absolute,X / Y, _iy (zero page),Y. The last argument
// is always the address of the next instruction.
namespace ins {

using s65rt::S;

inline bool flag_c() { return S.p & s65rt::P_C; }
inline bool flag_z() { return S.p & s65rt::P_Z; }
inline bool flag_n() { return S.p & s65rt::P_N; }
inline bool flag_v() { return S.p & s65rt::P_V; }

// Effective addresses of the indexed forms (their page-crossing cycle is charged by the caller).
inline u16 ax(u16 base) { return static_cast<u16>(base + S.x); }
inline u16 ay(u16 base) { return static_cast<u16>(base + S.y); }
inline u16 ptr(u8 zp) { return static_cast<u16>(s65rt::SR[zp] | s65rt::SR[static_cast<u8>(zp + 1)] << 8); }
inline u16 iy(u8 zp) { return static_cast<u16>(ptr(zp) + S.y); }
inline u8 zx(u8 zp) { return static_cast<u8>(zp + S.x); }

// Operand fetches that charge the instruction: 2 immediate, 3 zero page, 4 absolute, 4 zero
// page,X, 4/5 absolute indexed, 5/6 (zp),Y.
inline u8 f_z(u16 zp) { S.cycles += 3; return s65rt::SR[zp & 0xFF]; }
inline u8 f_zx(u16 zp) { S.cycles += 4; return s65rt::SR[zx(static_cast<u8>(zp))]; }
inline u8 f_a(u16 addr) { S.cycles += 4; return s65rt::srd(addr); }

// Loads.
inline void lda_i(u8 v, u16 next) { KYX_SOUND_LAYOUT(next, 2); S.cycles += 2; op::lda(v, next); }
inline void lda_z(u16 zp, u16 next) { KYX_SOUND_LAYOUT(next, 2); op::lda(f_z(zp), next); }
inline void lda_zx(u16 zp, u16 next) { KYX_SOUND_LAYOUT(next, 2); op::lda(f_zx(zp), next); }
inline void lda_a(u16 addr, u16 next) { KYX_SOUND_LAYOUT(next, 3); op::lda(f_a(addr), next); }
inline void lda_ax(u16 base, u16 next) { KYX_SOUND_LAYOUT(next, 3); op::lda(op::abx(base), next); }
inline void lda_ay(u16 base, u16 next) { KYX_SOUND_LAYOUT(next, 3); op::lda(op::aby(base), next); }
inline void lda_iy(u8 zp, u16 next) { KYX_SOUND_LAYOUT(next, 2); op::lda(op::iy(zp), next); }
inline void ldx_i(u8 v, u16 next) { KYX_SOUND_LAYOUT(next, 2); S.cycles += 2; op::ldx(v, next); }
inline void ldx_z(u16 zp, u16 next) { KYX_SOUND_LAYOUT(next, 2); op::ldx(f_z(zp), next); }
inline void ldx_a(u16 addr, u16 next) { KYX_SOUND_LAYOUT(next, 3); op::ldx(f_a(addr), next); }
inline void ldx_ay(u16 base, u16 next) { KYX_SOUND_LAYOUT(next, 3); op::ldx(op::aby(base), next); }
inline void ldy_i(u8 v, u16 next) { KYX_SOUND_LAYOUT(next, 2); S.cycles += 2; op::ldy(v, next); }
inline void ldy_z(u16 zp, u16 next) { KYX_SOUND_LAYOUT(next, 2); op::ldy(f_z(zp), next); }
inline void ldy_a(u16 addr, u16 next) { KYX_SOUND_LAYOUT(next, 3); op::ldy(f_a(addr), next); }
inline void ldy_ax(u16 base, u16 next) { KYX_SOUND_LAYOUT(next, 3); op::ldy(op::abx(base), next); }

// Stores: 3 zero page, 4 zero page,X and absolute, 5 absolute indexed, 6 (zp),Y.
inline void sta_z(u16 zp, u16 next) { KYX_SOUND_LAYOUT(next, 2); S.cycles += 3; s65rt::SR[zp & 0xFF] = S.a; step(next); }
inline void stx_z(u16 zp, u16 next) { KYX_SOUND_LAYOUT(next, 2); S.cycles += 3; s65rt::SR[zp & 0xFF] = S.x; step(next); }
inline void sty_z(u16 zp, u16 next) { KYX_SOUND_LAYOUT(next, 2); S.cycles += 3; s65rt::SR[zp & 0xFF] = S.y; step(next); }
inline void sta_zx(u16 zp, u16 next) { KYX_SOUND_LAYOUT(next, 2); S.cycles += 4; s65rt::SR[zx(static_cast<u8>(zp))] = S.a; step(next); }
inline void sta_a(u16 addr, u16 next) { KYX_SOUND_LAYOUT(next, 3); S.cycles += 4; s65rt::swr(addr, S.a); step(next); }
inline void stx_a(u16 addr, u16 next) { KYX_SOUND_LAYOUT(next, 3); S.cycles += 4; s65rt::swr(addr, S.x); step(next); }
inline void sty_a(u16 addr, u16 next) { KYX_SOUND_LAYOUT(next, 3); S.cycles += 4; s65rt::swr(addr, S.y); step(next); }
inline void sta_ax(u16 base, u16 next) { KYX_SOUND_LAYOUT(next, 3); S.cycles += 5; s65rt::swr(ax(base), S.a); step(next); }
inline void sta_ay(u16 base, u16 next) { KYX_SOUND_LAYOUT(next, 3); S.cycles += 5; s65rt::swr(ay(base), S.a); step(next); }
inline void sta_iy(u8 zp, u16 next) { KYX_SOUND_LAYOUT(next, 2); S.cycles += 6; s65rt::swr(iy(zp), S.a); step(next); }

// Logic, arithmetic and compares.
inline void and_i(u8 v, u16 next) { KYX_SOUND_LAYOUT(next, 2); S.cycles += 2; op::and_(v, next); }
inline void and_z(u16 zp, u16 next) { KYX_SOUND_LAYOUT(next, 2); op::and_(f_z(zp), next); }
inline void and_a(u16 addr, u16 next) { KYX_SOUND_LAYOUT(next, 3); op::and_(f_a(addr), next); }
inline void and_ax(u16 base, u16 next) { KYX_SOUND_LAYOUT(next, 3); op::and_(op::abx(base), next); }
inline void ora_i(u8 v, u16 next) { KYX_SOUND_LAYOUT(next, 2); S.cycles += 2; op::ora(v, next); }
inline void ora_z(u16 zp, u16 next) { KYX_SOUND_LAYOUT(next, 2); op::ora(f_z(zp), next); }
inline void ora_ax(u16 base, u16 next) { KYX_SOUND_LAYOUT(next, 3); op::ora(op::abx(base), next); }
inline void eor_i(u8 v, u16 next) { KYX_SOUND_LAYOUT(next, 2); S.cycles += 2; op::eor(v, next); }
inline void eor_a(u16 addr, u16 next) { KYX_SOUND_LAYOUT(next, 3); op::eor(f_a(addr), next); }
inline void eor_ax(u16 base, u16 next) { KYX_SOUND_LAYOUT(next, 3); op::eor(op::abx(base), next); }
inline void adc_i(u8 v, u16 next) { KYX_SOUND_LAYOUT(next, 2); S.cycles += 2; s65rt::op_adc(v); step(next); }
inline void adc_z(u16 zp, u16 next) { KYX_SOUND_LAYOUT(next, 2); s65rt::op_adc(f_z(zp)); step(next); }
inline void adc_zx(u16 zp, u16 next) { KYX_SOUND_LAYOUT(next, 2); s65rt::op_adc(f_zx(zp)); step(next); }
inline void adc_ax(u16 base, u16 next) { KYX_SOUND_LAYOUT(next, 3); s65rt::op_adc(op::abx(base)); step(next); }
inline void adc_ay(u16 base, u16 next) { KYX_SOUND_LAYOUT(next, 3); s65rt::op_adc(op::aby(base)); step(next); }
inline void adc_iy(u8 zp, u16 next) { KYX_SOUND_LAYOUT(next, 2); s65rt::op_adc(op::iy(zp)); step(next); }
inline void sbc_i(u8 v, u16 next) { KYX_SOUND_LAYOUT(next, 2); S.cycles += 2; s65rt::op_sbc(v); step(next); }
inline void sbc_z(u16 zp, u16 next) { KYX_SOUND_LAYOUT(next, 2); s65rt::op_sbc(f_z(zp)); step(next); }
inline void cmp_i(u8 v, u16 next) { KYX_SOUND_LAYOUT(next, 2); S.cycles += 2; op::cmp(v, next); }
inline void cmp_z(u16 zp, u16 next) { KYX_SOUND_LAYOUT(next, 2); op::cmp(f_z(zp), next); }
inline void cmp_a(u16 addr, u16 next) { KYX_SOUND_LAYOUT(next, 3); op::cmp(f_a(addr), next); }
inline void cmp_ax(u16 base, u16 next) { KYX_SOUND_LAYOUT(next, 3); op::cmp(op::abx(base), next); }
inline void cmp_ay(u16 base, u16 next) { KYX_SOUND_LAYOUT(next, 3); op::cmp(op::aby(base), next); }
inline void cmp_iy(u8 zp, u16 next) { KYX_SOUND_LAYOUT(next, 2); op::cmp(op::iy(zp), next); }
inline void cpx_i(u8 v, u16 next) { KYX_SOUND_LAYOUT(next, 2); S.cycles += 2; op::cpx(v, next); }
inline void cpx_a(u16 addr, u16 next) { KYX_SOUND_LAYOUT(next, 3); op::cpx(f_a(addr), next); }
inline void cpy_i(u8 v, u16 next) { KYX_SOUND_LAYOUT(next, 2); S.cycles += 2; op::cpy(v, next); }
inline void cpy_a(u16 addr, u16 next) { KYX_SOUND_LAYOUT(next, 3); op::cpy(f_a(addr), next); }

// BIT: N and V from the operand, Z from A AND the operand.
inline void bit(u8 m, u16 next) {
    S.p = static_cast<u8>((S.p & ~(s65rt::P_N | s65rt::P_V | s65rt::P_Z)) | (m & 0xC0) |
                          ((S.a & m) ? 0 : s65rt::P_Z));
    step(next);
}
inline void bit_z(u16 zp, u16 next) { KYX_SOUND_LAYOUT(next, 2); bit(f_z(zp), next); }
inline void bit_a(u16 addr, u16 next) { KYX_SOUND_LAYOUT(next, 3); bit(f_a(addr), next); }

// Read-modify-write: 5 zero page, 6 absolute, 7 absolute,X.
inline void inc_z(u16 zp, u16 next) { KYX_SOUND_LAYOUT(next, 2); S.cycles += 5; op::inc(zp & 0xFF, next); }
inline void dec_z(u16 zp, u16 next) { KYX_SOUND_LAYOUT(next, 2); S.cycles += 5; op::dec(zp & 0xFF, next); }
inline void inc_ax(u16 base, u16 next) { KYX_SOUND_LAYOUT(next, 3); S.cycles += 7; op::inc(ax(base), next); }
inline void dec_ax(u16 base, u16 next) { KYX_SOUND_LAYOUT(next, 3); S.cycles += 7; op::dec(ax(base), next); }
inline void asl_z(u16 zp, u16 next) { KYX_SOUND_LAYOUT(next, 2); S.cycles += 5; op::asl(zp & 0xFF, next); }
inline void rol_z(u16 zp, u16 next) { KYX_SOUND_LAYOUT(next, 2); S.cycles += 5; op::rol(zp & 0xFF, next); }

// Implied forms.
inline void set_flag(u8 bit, bool on, u16 next) {
    S.cycles += 2;
    S.p = static_cast<u8>(on ? S.p | bit : S.p & ~bit);
    step(next);
}
inline void clc(u16 next) { KYX_SOUND_LAYOUT(next, 1); set_flag(s65rt::P_C, false, next); }
inline void sec(u16 next) { KYX_SOUND_LAYOUT(next, 1); set_flag(s65rt::P_C, true, next); }
inline void cld(u16 next) { KYX_SOUND_LAYOUT(next, 1); set_flag(s65rt::P_D, false, next); }
inline void sei(u16 next) { KYX_SOUND_LAYOUT(next, 1); set_flag(s65rt::P_I, true, next); }
inline void cli(u16 next) { KYX_SOUND_LAYOUT(next, 1); set_flag(s65rt::P_I, false, next); }
inline void nop(u16 next) { KYX_SOUND_LAYOUT(next, 1); S.cycles += 2; step(next); }
inline void txs(u16 next) { KYX_SOUND_LAYOUT(next, 1); S.cycles += 2; S.sp = S.x; step(next); }
inline void tsx(u16 next) { KYX_SOUND_LAYOUT(next, 1); S.cycles += 2; S.x = S.sp; op::nz(S.x); step(next); }
// PHP pushes B and bit 5 set; PLP clears B and sets bit 5.
inline void php(u16 next) { KYX_SOUND_LAYOUT(next, 1); S.cycles += 3; s65rt::push(S.p | s65rt::P_B | s65rt::P_ONE); step(next); }
inline void plp(u16 next) { KYX_SOUND_LAYOUT(next, 1);
    S.cycles += 4;
    S.p = static_cast<u8>((s65rt::pull() & ~s65rt::P_B) | s65rt::P_ONE);
    step(next);
}

// JMP to a place inside the routine: 3 cycles and the sync check at the target.
inline void jmp_local(u16 target) { S.cycles += 3; step(target); }

}  // namespace ins
}  // namespace sound

// ---------------------------------------------------------------------------------------------
// The music player, speech and input services: their RAM cells, ROM tables, entry addresses and
// the further instruction forms they use.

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
inline constexpr u16 record_cleared = 0x00A8;    // set by a clear: 0x80 | the queue head it left
inline constexpr u16 score_cleared = 0x00A9;     // set by a score clear: 0x80 | the score queue head it left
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
inline constexpr u16 cmd_clear = 0xFCEA;
inline constexpr u16 default_scores = 0xFD7F;
}  // namespace at

namespace ins {

// Forms beyond program.h's, in its naming: the mnemonic, then the addressing mode.

inline void sty_zx(u16 zp, u16 next) {
    KYX_SOUND_LAYOUT(next, 2);
    S.cycles += 4;
    s65rt::SR[zx(static_cast<u8>(zp))] = S.y;
    step(next);
}

inline void ora_a(u16 addr, u16 next) { KYX_SOUND_LAYOUT(next, 3); op::ora(f_a(addr), next); }
inline void ora_ay(u16 base, u16 next) { KYX_SOUND_LAYOUT(next, 3); op::ora(op::aby(base), next); }
inline void ora_iy(u8 zp, u16 next) { KYX_SOUND_LAYOUT(next, 2); op::ora(op::iy(zp), next); }
inline void eor_z(u16 zp, u16 next) { KYX_SOUND_LAYOUT(next, 2); op::eor(f_z(zp), next); }
inline void eor_ay(u16 base, u16 next) { KYX_SOUND_LAYOUT(next, 3); op::eor(op::aby(base), next); }
inline void adc_a(u16 addr, u16 next) { KYX_SOUND_LAYOUT(next, 3); s65rt::op_adc(f_a(addr)); step(next); }
inline void sbc_zx(u16 zp, u16 next) { KYX_SOUND_LAYOUT(next, 2); s65rt::op_sbc(f_zx(zp)); step(next); }
inline void sbc_ax(u16 base, u16 next) { KYX_SOUND_LAYOUT(next, 3); s65rt::op_sbc(op::abx(base)); step(next); }
inline void sbc_ay(u16 base, u16 next) { KYX_SOUND_LAYOUT(next, 3); s65rt::op_sbc(op::aby(base)); step(next); }
inline void cpx_z(u16 zp, u16 next) { KYX_SOUND_LAYOUT(next, 2); op::cpx(f_z(zp), next); }

// Read-modify-write: 5 zero page, 6 zero page,X and absolute, 7 absolute,X.
inline void inc_zx(u16 zp, u16 next) { KYX_SOUND_LAYOUT(next, 2); S.cycles += 6; op::inc(zx(static_cast<u8>(zp)), next); }
inline void dec_a(u16 addr, u16 next) { KYX_SOUND_LAYOUT(next, 3); S.cycles += 6; op::dec(addr, next); }
inline void lsr_z(u16 zp, u16 next) { KYX_SOUND_LAYOUT(next, 2); S.cycles += 5; op::lsr(zp & 0xFF, next); }
inline void ror_z(u16 zp, u16 next) { KYX_SOUND_LAYOUT(next, 2); S.cycles += 5; op::ror(zp & 0xFF, next); }
inline void rol_zx(u16 zp, u16 next) { KYX_SOUND_LAYOUT(next, 2); S.cycles += 6; op::rol(zx(static_cast<u8>(zp)), next); }
inline void lsr_zx(u16 zp, u16 next) { KYX_SOUND_LAYOUT(next, 2); S.cycles += 6; op::lsr(zx(static_cast<u8>(zp)), next); }
inline void lsr_ax(u16 base, u16 next) { KYX_SOUND_LAYOUT(next, 3); S.cycles += 7; op::lsr(ax(base), next); }
inline void ror_ax(u16 base, u16 next) { KYX_SOUND_LAYOUT(next, 3); S.cycles += 7; op::ror(ax(base), next); }
inline void asl_a(u16 addr, u16 next) { KYX_SOUND_LAYOUT(next, 3); S.cycles += 6; op::asl(addr, next); }
inline void rol_a(u16 addr, u16 next) { KYX_SOUND_LAYOUT(next, 3); S.cycles += 6; op::rol(addr, next); }
inline void ror_a(u16 addr, u16 next) { KYX_SOUND_LAYOUT(next, 3); S.cycles += 6; op::ror(addr, next); }

// LDX table,Y where the table is one of the program's own constant lists (no ROM read):
// 4 cycles, as the absolute,Y load of a table inside one page.
inline void ldx_tab(const u8* table, u16 next) { KYX_SOUND_LAYOUT(next, 3); S.cycles += 4; op::ldx(table[S.y], next); }

}  // namespace ins
}  // namespace sound
