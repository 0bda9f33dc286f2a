// Miscellaneous shared routines from every region of the program.
#include "logic/char_steps.h"
#include "logic/slot_steps.h"
#include "logic/steps.h"

namespace logic {
namespace {

using namespace op;

constexpr u16 QUEUE_SOUND = 0x8E78;
constexpr u16 TOWN_MUSIC = 0x5BD2;

constexpr u16 ITEM_MASKS = 0xFC73;  // mask byte of equipment item n (1-4) at FC73 + n

// A7:55DE: sets the bits of the equipment items at level stack argument 0 or above in
// equipment_bits and clears the others'. R1 preserved; R0 = 0.
void update_ticket_bits() {
    mov(reg(1), pre(SP), 0x55E0);                                   // 55DE MOV R1,-(SP)
    mov(imm(4), reg(0), 0x55E4);                                    // 55E0 MOV #4,R0
    do {
        movb(idx(0, ram::equipment - 1), reg(1), 0x55E8);           // 55E4 MOVB 1133(R0),R1
        cmp(reg(1), idx(SP, 4), 0x55EC);                            // 55E8 CMP R1,4(SP)
        if (!bge(0x55F6, 0x55EE)) {                                 // 55EC BGE 55F6
            bicb(idx(0, ITEM_MASKS), at(ram::equipment_bits), 0x55F4);  // 55EE BICB FC73(R0),@#...
            br(0x55FC);                                             // 55F4 BR 55FC
        } else {
            bisb(idx(0, ITEM_MASKS), at(ram::equipment_bits), 0x55FC);  // 55F6 BISB FC73(R0),@#...
        }
    } while (sob(0, 0x55E4, 0x55FE));                               // 55FC SOB R0,55E4
    mov(post(SP), reg(1), 0x5600);                                  // 55FE MOV (SP)+,R1
    rts();                                                          // 5600 RTS PC
}

// A7:52FC: the view position's class 0-5: 3 for x 160 or more, plus 1 for y 4-6, 2 for 7 up.
void difficulty_step() {
    clr(reg(0), 0x52FE);                                            // 52FC CLR R0
    cmp(at(ram::view_window), imm(160), 0x5304);                    // 52FE CMP @#0996,#240
    if (!blt(0x530A, 0x5306))                                       // 5304 BLT 530A
        mov(imm(3), reg(0), 0x530A);                                // 5306 MOV #3,R0
    cmp(at(ram::view_window.at(2)), imm(4), 0x5310);                // 530A CMP @#099A,#4
    if (!blt(0x531E, 0x5312)) {                                     // 5310 BLT 531E
        inc(reg(0), 0x5314);                                        // 5312 INC R0
        cmp(at(ram::view_window.at(2)), imm(7), 0x531A);            // 5314 CMP @#099A,#7
        if (!blt(0x531E, 0x531C))                                   // 531A BLT 531E
            inc(reg(0), 0x531E);                                    // 531C INC R0
    }
    rts();                                                          // 531E RTS PC
}

// B6:7E28: counts hint counter k (argument 0) down; when it is no longer above 0 the hint is
// due (hint_due = k + 1), the counter takes its reload byte from B6:7C7A + k and the display
// delay is 30. R0 = k; R1-R2 kept in the frame.
u16 countdown(const Args&) {
    c_save(1, 0x7E2C);                                              // 7E28 JSR R1,@#F138
    mov(idx(SP, 8), reg(1), 0x7E30);                                // 7E2C MOV 10(SP),R1
    movb(idx(1, ram::hint_counters), reg(0), 0x7E34);               // 7E30 MOVB 0274(R1),R0
    dec(reg(0), 0x7E36);                                            // 7E34 DEC R0
    movb(reg(0), idx(1, ram::hint_counters), 0x7E3A);               // 7E36 MOVB R0,0274(R1)
    if (!bgt(0x7E50, 0x7E3C)) {                                     // 7E3A BGT 7E50
        mov(reg(1), reg(0), 0x7E3E);                                // 7E3C MOV R1,R0
        inc(reg(0), 0x7E40);                                        // 7E3E INC R0
        movb(reg(0), at(ram::hint_due), 0x7E44);                    // 7E40 MOVB R0,@#hint_due
        movb(idx(1, 0x7C7A), idx(1, ram::hint_counters), 0x7E4A);   // 7E44 MOVB 7C7A(R1),0274(R1)
        set_w(ram::hint_timer, 30, 0x7E50);                         // 7E4A MOV #36,@#hint_timer
    }
    mov(reg(1), reg(0), 0x7E52);                                    // 7E50 MOV R1,R0
    c_restore(1);                                                   // 7E52 RTS PC
    return T.r[0];
}

// F:F028: town timer + stack argument 0 (not below 0); 0 restarts it at 127 with the rate of
// the stage and option from the table at A:51E6. The status line redraws the time.
void add_time() {
    bisb(imm(0x04), at(ram::redraw_flags), 0xF02E);                 // F028 BISB #4,@#redraw_flags
    tst(idx(SP, 2), 0xF032);                                        // F02E TST 2(SP)
    if (!bne(0xF056, 0xF034)) {                                     // F032 BNE F056
        clr(reg(0), 0xF036);                                        // F034 CLR R0
        bisb(at(ram::stage), reg(0), 0xF03A);                       // F036 BISB @#stage,R0
        clr(reg(1), 0xF03C);                                        // F03A CLR R1
        bisb(at(ram::game_options.at(1)), reg(1), 0xF040);          // F03C BISB @#0FE4,R1
        add(reg(1), reg(0), 0xF042);                                // F040 ADD R1,R0
        movb(idx(0, 0x51E6), at(ram::timer_rates.at(1)), 0xF048);   // F042 MOVB 51E6(R0),@#0FA7
        copy_b(ram::timer_rates.at(1), ram::timer_rates, 0xF04E);   // F048 MOVB @#0FA7,@#0FA6
        set_w(ram::player_timer, 127, 0xF054);                      // F04E MOV #177,@#player_timer
        return rts();                                               // F054 RTS PC
    }
    add(idx(SP, 2), at(ram::player_timer), 0xF05C);                 // F056 ADD 2(SP),@#player_timer
    if (!bpl(0xF062, 0xF05E))                                       // F05C BPL F062
        clr(at(ram::player_timer), 0xF062);                         // F05E CLR @#player_timer
    rts();                                                          // F062 RTS PC
}

// F:E6FE: the mask of the parks counted as open: those whose bits are in 0x0F29, and, while
// flow_mode is 1, every park but the one in parks_state. R1-R2 kept in the frame.
u16 open_parks(const Args&) {
    constexpr u16 PARK_MASKS = 0xFC74;
    c_save(1, 0xE702);                                              // E6FE JSR R1,@#F138
    clr(reg(0), 0xE704);                                            // E702 CLR R0
    mov(imm(3), reg(1), 0xE708);                                    // E704 MOV #3,R1
    do {
        bitb(idx(1, PARK_MASKS), at(ram::flow_park_bits), 0xE70E);  // E708 BITB FC74(R1),@#0F29
        bool counted = bne(0xE71E, 0xE710);                         // E70E BNE E71E
        if (!counted) {
            cmpb(at(ram::flow_mode), imm(1), 0xE716);               // E710 CMPB @#flow_mode,#1
            if (!bne(0xE726, 0xE718)) {                             // E716 BNE E726
                cmpb(reg(1), at(ram::parks_state), 0xE71C);         // E718 CMPB R1,@#parks_state
                counted = !beq(0xE726, 0xE71E);                     // E71C BEQ E726
            }
        }
        if (counted) {
            clr(reg(2), 0xE720);                                    // E71E CLR R2
            bisb(idx(1, PARK_MASKS), reg(2), 0xE724);               // E720 BISB FC74(R1),R2
            bis(reg(2), reg(0), 0xE726);                            // E724 BIS R2,R0
        }
        dec(reg(1), 0xE728);                                        // E726 DEC R1
    } while (bge(0xE708, 0xE72A));                                  // E728 BGE E708
    c_restore(1);                                                   // E72A RTS PC
    return T.r[0];
}

// F:CDFA: the highest slot from the highest slot in use of the whole table (0x09B0) down whose descriptor is the
// word stack argument 1 (shown bit included), other than the slot stack argument 0. R0 = the
// slot or -1; R1 preserved.
void find_other_slot() {
    find_slot_below(0xCDFA, ram::map_slot_ctl.at(3));
}

// F:DDFE: the lane 0-3 of a scripted town object: the stage's lane, plus one when the map cell
// column of sprite object 5's map object lies right of the view's word 0x099C. R1-R3 kept in
// the frame.
u16 lane_choice(const Args&) {
    c_save(2, 0xDE02);                                              // DDFE JSR R1,@#F144
    movb(at(ram::stage_params.at(6)), reg(1), 0xDE06);              // DE02 MOVB @#0E9B,R1
    clr(reg(0), 0xDE08);                                            // DE06 CLR R0
    bisb(at(ram::obj_map_slot.at(5)), reg(0), 0xDE0C);              // DE08 BISB @#0395,R0
    asl(reg(0), 0xDE0E);                                            // DE0C ASL R0
    mov(at(ram::view_window.at(3)), reg(3), 0xDE12);                // DE0E MOV @#099C,R3
    movb(idx(0, ram::map_slot_desc), reg(2), 0xDE16);               // DE12 MOVB 0AF8(R0),R2
    bic(imm(0xFFF0), reg(2), 0xDE1A);                               // DE16 BIC #177760,R2
    cmp(reg(2), reg(3), 0xDE1C);                                    // DE1A CMP R2,R3
    if (!blos(0xDE20, 0xDE1E))                                      // DE1C BLOS DE20
        inc(reg(1), 0xDE20);                                        // DE1E INC R1
    mov(reg(1), reg(0), 0xDE22);                                    // DE20 MOV R1,R0
    bic(imm(0xFFFC), reg(0), 0xDE26);                               // DE22 BIC #177774,R0
    c_restore(2);                                                   // DE26 RTS PC
    return T.r[0];
}

// F:C0D8: restarts the timer of the current map slot: the period of its type's timer class
// (B:65CC of page 0x0400, then F:FD82) plus the stage's base 0x0E9A, low byte. Windows are
// left at pages 0x0000 and 0x0400. R1-R3 kept in the frame; R0 = 0.
u16 slot_value(const Args&) {
    c_save(2, 0xC0DC);                                              // C0D8 JSR R1,@#F144
    clr(at(ram::bank_a_copy), 0xC0E0);                              // C0DC CLR @#bank_a_copy
    clr(at(io::BANK_A), 0xC0E4);                                    // C0E0 CLR @#1400
    select_bank_b(0xC0E4, 0x0400);                                  // C0E4 window B page 0x0400
    mov(at(ram::current_map_slot), reg(1), 0xC0F4);                 // C0F0 MOV @#09AA,R1
    movb(idx(1, ram::map_slot_type), reg(0), 0xC0F8);               // C0F4 MOVB 09B8(R1),R0
    movb(idx(0, 0x65CC), reg(0), 0xC0FC);                           // C0F8 MOVB 65CC(R0),R0
    clr(reg(2), 0xC0FE);                                            // C0FC CLR R2
    bisb(idx(0, 0xFD82), reg(2), 0xC102);                           // C0FE BISB FD82(R0),R2
    clr(reg(3), 0xC104);                                            // C102 CLR R3
    bisb(at(ram::stage_params.at(5)), reg(3), 0xC108);              // C104 BISB @#0E9A,R3
    add(reg(3), reg(2), 0xC10A);                                    // C108 ADD R3,R2
    movb(reg(2), idx(1, ram::map_slot_timer), 0xC10E);              // C10A MOVB R2,0AB8(R1)
    clr(reg(0), 0xC110);                                            // C10E CLR R0
    c_restore(2);                                                   // C110 RTS PC
    return T.r[0];
}

// A5:5B18: the sounds at a stage start: commands 5 and 0x7C, the rolling and town-music state
// reset, both effect slots freed, then the town's tune.
void start_sequence_a5() {
    mov(imm(5), pre(SP), 0x5B1C);                             // 5B18 MOV #5,-(SP)
    jsr(0x5B20, QUEUE_SOUND);                                 // 5B1C JSR PC,@#8E78
    clr(at(ram::rolling_sound_level), 0x5B24);                // 5B20 CLR @#rolling_sound_level
    movb(imm(0xFF), at(ram::music_state), 0x5B2A);            // 5B24 MOVB #377,@#music_state
    clrb(at(ram::music_state + 1), 0x5B2E);                   // 5B2A CLRB @#music_state+1
    mov(imm(0x7C), ind(SP), 0x5B32);                          // 5B2E MOV #174,(SP)
    jsr(0x5B36, QUEUE_SOUND);                                 // 5B32 JSR PC,@#8E78
    clrb(at(ram::effect_sounds), 0x5B3A);                     // 5B36 CLRB @#effect_sounds
    clrb(at(ram::effect_sounds + 1), 0x5B3E);                 // 5B3A CLRB @#effect_sounds+1
    jsr(0x5B42, TOWN_MUSIC);                                  // 5B3E JSR PC,@#5BD2
    drop(0x5B42);                                             // 5B42 TST (SP)+
    rts();                                                    // 5B44 RTS PC
}

// B1:7D82: on the picture screen of level 7, entry 164 (while a player plays) or entry 166
// (otherwise) alternates between two colours every 8 frames.
void blink_screen7_palette() {
    cmpb(at(ram::level), imm(7), 0x7D88);                     // 7D82 CMPB @#level,#7
    if (bne(0x7DAA, 0x7D8A)) return rts();                    // 7D88 BNE 7DAA; 7DAA RTS PC
    mov(at(ram::frame_count), reg(0), 0x7D8E);                // 7D8A MOV @#frame_count,R0
    asr(reg(0), 0x7D90);                                      // 7D8E ASR R0
    asr(reg(0), 0x7D92);                                      // 7D90 ASR R0
    bic(imm(0xFFFD), reg(0), 0x7D96);                         // 7D92 BIC #177775,R0
    tstb(at(ram::not_playing), 0x7D9A);                       // 7D96 TSTB @#not_playing
    if (!bne(0x7DA4, 0x7D9C)) {                               // 7D9A BNE 7DA4
        mov(idx(0, 0x7A96), at(io::PALETTE + 2 * 164), 0x7DA2);  // 7D9C MOV 75226(R0),@#11110
        return rts();                                         // 7DA2 RTS PC
    }
    mov(idx(0, 0x7A9A), at(io::PALETTE + 2 * 166), 0x7DAA);   // 7DA4 MOV 75232(R0),@#11114
    rts();                                                    // 7DAA RTS PC
}

// F:8036: this frame's scroll and tile banks into the scroll registers (y with bit 4, taken
// as it stands), then the next frame's scroll becomes this frame's. R0 = the y register value.
void load_scroll_registers() {
    mov(at(ram::scroll_x), reg(0), 0x803A);                   // 8036 MOV @#scroll_x,R0
    bic(imm(0x3F), reg(0), 0x803E);                           // 803A BIC #77,R0
    bis(at(ram::tile_bank_a), reg(0), 0x8042);                // 803E BIS @#tile_bank_a,R0
    mov(reg(0), at(io::HSCROLL), 0x8046);                     // 8042 MOV R0,@#1700
    mov(at(ram::scroll_y), reg(0), 0x804A);                   // 8046 MOV @#scroll_y,R0
    bic(imm(0x3F), reg(0), 0x804E);                           // 804A BIC #77,R0
    bis(at(ram::tile_bank_b), reg(0), 0x8052);                // 804E BIS @#tile_bank_b,R0
    bis(imm(0x10), reg(0), 0x8056);                           // 8052 BIS #20,R0
    mov(reg(0), at(io::VSCROLL), 0x805A);                     // 8056 MOV R0,@#1780
    copy_w(ram::next_scroll_x, ram::scroll_x, 0x8060);        // 805A MOV @#next_scroll_x,@#scroll_x
    copy_w(ram::next_scroll_y, ram::scroll_y, 0x8066);        // 8060 MOV @#next_scroll_y,@#scroll_y
    rts();                                                    // 8066 RTS PC
}

// F:80A4: the two-read debounce: a bit of input_bits (1 = active) changes only when this and
// the previous reading agree on the new value. input_raw_prev keeps the last reading, active
// high. R0 low byte = the bits that changed.
void read_input_edges() {
    movb(at(io::SWITCHES), reg(0), 0x80A8);                   // 80A4 MOVB @#1800,R0
    mov(reg(0), reg(1), 0x80AA);                              // 80A8 MOV R0,R1
    comb(reg(0), 0x80AC);                                     // 80AA COMB R0
    movb(at(ram::input_raw_prev), reg(2), 0x80B0);            // 80AC MOVB @#input_raw_prev,R2
    xor_(2, reg(1), 0x80B2);                                  // 80B0 XOR R2,R1
    movb(reg(0), at(ram::input_raw_prev), 0x80B6);            // 80B2 MOVB R0,@#input_raw_prev
    movb(at(ram::input_bits), reg(2), 0x80BA);                // 80B6 MOVB @#input_bits,R2
    xor_(2, reg(0), 0x80BC);                                  // 80BA XOR R2,R0
    comb(reg(1), 0x80BE);                                     // 80BC COMB R1
    bicb(reg(1), reg(0), 0x80C0);                             // 80BE BICB R1,R0
    xor_(0, reg(2), 0x80C2);                                  // 80C0 XOR R0,R2
    movb(reg(2), at(ram::input_bits), 0x80C6);                // 80C2 MOVB R2,@#input_bits
    rts();                                                    // 80C6 RTS PC
}

// A5:4894: in the town, the byte (0x7F16 + n / 8, window B page 0x2C00) and the bit (1 << n % 8)
// of the second-bank bitmap for map block n = (cursor - 0x0180) / 2.
void town_alt_cell_bit() {
    constexpr u16 BIT_MASKS = 0xFC74;
    tstb(at(ram::level), 0x4898);                             // 4894 TSTB @#level
    if (bne(0x48C4, 0x489A)) return rts();                    // 4898 BNE 48C4; 48C4 RTS PC
    mov(at(ram::map_block_cursor), reg(0), 0x489E);           // 489A MOV @#map_block_cursor,R0
    sub(imm(0x0180), reg(0), 0x48A2);                         // 489E SUB #600,R0
    asr(reg(0), 0x48A4);                                      // 48A2 ASR R0
    mov(reg(0), at(ram::town_cell), 0x48A8);                  // 48A4 MOV R0,@#town_cell
    bic(imm(0xFFF8), reg(0), 0x48AC);                         // 48A8 BIC #177770,R0
    movb(idx(0, BIT_MASKS), at(ram::town_cell_bit), 0x48B2);  // 48AC MOVB FC74(R0),@#town_cell_bit
    asr(at(ram::town_cell), 0x48B6);                          // 48B2 ASR @#town_cell
    asr(at(ram::town_cell), 0x48BA);                          // 48B6 ASR @#town_cell
    asr(at(ram::town_cell), 0x48BE);                          // 48BA ASR @#town_cell
    add(imm(0x7F16), at(ram::town_cell), 0x48C4);             // 48BE ADD #77426,@#town_cell
    rts();                                                    // 48C4 RTS PC
}

// F:9152: the pool byte after the one returned last (read index advanced first, mod 32; the
// fill index in the high byte of the word is kept). R1 preserved.
void next_random() {
    mov(reg(1), pre(SP), 0x9154);                             // 9152 MOV R1,-(SP)
    clr(reg(0), 0x9156);                                      // 9154 CLR R0
    bisb(at(ram::random_read), reg(0), 0x915A);               // 9156 BISB @#random_read,R0
    inc(reg(0), 0x915C);                                      // 915A INC R0
    mov(reg(0), reg(1), 0x915E);                              // 915C MOV R0,R1
    bic(imm(0xFFE0), reg(1), 0x9162);                         // 915E BIC #177740,R1
    clrb(at(ram::random_read), 0x9166);                       // 9162 CLRB @#random_read
    bis(reg(1), at(ram::random_read), 0x916A);                // 9166 BIS R1,@#random_read
    clr(reg(0), 0x916C);                                      // 916A CLR R0
    bisb(at(ram::random_read), reg(0), 0x9170);               // 916C BISB @#random_read,R0
    movb(idx(0, ram::random_pool), reg(0), 0x9174);           // 9170 MOVB random_pool(R0),R0
    bic(imm(0xFF00), reg(0), 0x9178);                         // 9174 BIC #177400,R0
    mov(post(SP), reg(1), 0x917A);                            // 9178 MOV (SP)+,R1
    rts();                                                    // 917A RTS PC
}

// F:8CE8: clears both playfield halves (pages 2 and 3, 51 cycles a word), feeding the watchdog
// before each. Page 3 is left selected; R0 = 0x4000.
void clear_playfield() {
    mov(imm(0x4000), reg(0), 0x8CEC);                         // 8CE8 MOV #40000,R0
    clrb(at(io::WATCHDOG), 0x8CF0);                           // 8CEC CLRB @#1800
    select_video_page_r0(0x8CF4);                             // 8CF0 JSR: page 2
    mov(imm(0x2000), reg(0), 0x8CF8);                         // 8CF4 MOV #20000,R0
    do {
        clr(post(0), 0x8CFA);                                 // 8CF8 CLR (R0)+
        cmp(reg(0), imm(0x3FFE), 0x8CFE);                     // 8CFA CMP R0,#37776
    } while (blos(0x8CF8, 0x8D00));                           // 8CFE BLOS 8CF8
    mov(imm(0x6000), reg(0), 0x8D04);                         // 8D00 MOV #60000,R0
    clrb(at(io::WATCHDOG), 0x8D08);                           // 8D04 CLRB @#1800
    select_video_page_r0(0x8D0C);                             // 8D08 JSR: page 3
    mov(imm(0x2000), reg(0), 0x8D10);                         // 8D0C MOV #20000,R0
    do {
        clr(post(0), 0x8D12);                                 // 8D10 CLR (R0)+
        cmp(reg(0), imm(0x3FFE), 0x8D16);                     // 8D12 CMP R0,#37776
    } while (blos(0x8D10, 0x8D18));                           // 8D16 BLOS 8D10
    rts();                                                    // 8D18 RTS PC
}

// F:8C56: a digit of the 2 x 2 digit font (any code, unmasked). R1 and R2 kept in the frame.
void draw_big_char() {
    c_save(1, 0x8C5A);                                        // 8C56 JSR R1,@#F138
    big_char_cells();                                         // 8C5A-8C83
    c_restore(1);                                             // 8C84 RTS PC
}

// F:DA74: the 32 text colours from A:5EC0 of page 0x2000 into entries 64-95, last word first.
void load_text_palette() {
    mov(at(ram::bank_a_copy), reg(2), 0xDA78);                // DA74 MOV @#bank_a_copy,R2
    mov(at(ram::bank_b_copy), reg(3), 0xDA7C);                // DA78 MOV @#bank_b_copy,R3
    select_bank_a(0xDA7C, 0x2000);                            // DA7C window A page 0x2000
    select_bank_b(0xDA88, 0x2400);                            // DA88 window B page 0x2400
    mov(imm(32), reg(1), 0xDA98);                             // DA94 MOV #40,R1
    do {
        mov(reg(1), reg(0), 0xDA9A);                          // DA98 MOV R1,R0
        asl(reg(0), 0xDA9C);                                  // DA9A ASL R0
        mov(idx(0, 0x5EBE), idx(0, io::PALETTE + 0x7E), 0xDAA2);  // DA9C MOV 57276(R0),10176(R0)
    } while (sob(1, 0xDA98, 0xDAA4));                         // DAA2 SOB R1,DA98
    mov(reg(2), at(ram::bank_a_copy), 0xDAA8);                // DAA4 MOV R2,@#bank_a_copy
    mov(reg(3), at(ram::bank_b_copy), 0xDAAC);                // DAA8 MOV R3,@#bank_b_copy
    copy_w(ram::bank_a_copy, io::BANK_A, 0xDAB2);             // DAAC MOV @#copy,@#1400
    copy_w(ram::bank_b_copy, io::BANK_B, 0xDAB8);             // DAB2 MOV @#copy,@#1402
    rts();                                                    // DAB8 RTS PC
}

// F:DABA: the 128 playfield colours from B1:7DAC into entries 128-255, copied backwards.
void load_playfield_palette() {
    mov(at(ram::bank_a_copy), reg(3), 0xDABE);                // DABA MOV @#bank_a_copy,R3
    mov(at(ram::bank_b_copy), reg(4), 0xDAC2);                // DABE MOV @#bank_b_copy,R4
    select_bank_a(0xDAC2, 0x1800);                            // DAC2 window A page A5
    select_bank_b(0xDACE, 0x1C00);                            // DACE window B page B1
    mov(imm(0x7EAC), reg(1), 0xDADE);                         // DADA MOV #77254,R1
    mov(imm(0x1200), reg(0), 0xDAE2);                         // DADE MOV #11000,R0
    mov(imm(128), reg(2), 0xDAE6);                            // DAE2 MOV #200,R2
    do {
        mov(pre(1), pre(0), 0xDAE8);                          // DAE6 MOV -(R1),-(R0)
    } while (sob(2, 0xDAE6, 0xDAEA));                         // DAE8 SOB R2,DAE6
    mov(reg(3), at(ram::bank_a_copy), 0xDAEE);                // DAEA MOV R3,@#bank_a_copy
    mov(reg(4), at(ram::bank_b_copy), 0xDAF2);                // DAEE MOV R4,@#bank_b_copy
    copy_w(ram::bank_a_copy, io::BANK_A, 0xDAF8);             // DAF2 MOV @#copy,@#1400
    copy_w(ram::bank_b_copy, io::BANK_B, 0xDAFE);             // DAF8 MOV @#copy,@#1402
    rts();                                                    // DAFE RTS PC
}

// F:B1C8: points motion-object entry 0 at the head of the list not being rebuilt (list 1 while
// sprite_half is 0, list 0 while it is 1); an empty list gives link word 0. Video page 0 must
// be selected. Leaves R0 = the link word, R1 changed.
void sprite_link() {
    mov(imm(ram::sprite_heads), reg(0), 0xB1CC);       // B1C8 MOV #0988,R0
    movb(at(ram::sprite_half), reg(1), 0xB1D0);        // B1CC MOVB @#sprite_half,R1
    sub(reg(1), reg(0), 0xB1D2);                       // B1D0 SUB R1,R0
    movb(idx(0, 1), reg(0), 0xB1D6);                   // B1D2 MOVB 1(R0),R0   head id
    if (bpl(0xB1DC, 0xB1D8)) {                         // B1D6 BPL B1DC
        mov(reg(0), reg(1), 0xB1DE);                   // B1DC MOV R0,R1
        asl(reg(1), 0xB1E0);                           // B1DE ASL R1
        mov(idx(1, ram::sprite_first), reg(0), 0xB1E4);  // B1E0 MOV 0888(R1),R0
    } else {
        clr(reg(0), 0xB1DA);                           // B1D8 CLR R0
        br(0xB1E4);                                    // B1DA BR B1E4
    }
    mov(reg(0), at(io::MO_LINK0), 0xB1E8);             // B1E4 MOV R0,@#3806
    rts();                                             // B1E8 RTS PC
}

// A5:4A0A: folds the difference of two directions in R2 into the shortest turn: R2 = its size
// 0-8, R1 = its sense -1, 0 or +1 (a difference of exactly 8 keeps its sign). R0 untouched.
void fold_direction() {
    clr(reg(1), 0x4A0C);                        // 4A0A CLR R1
    tst(reg(2), 0x4A0E);                        // 4A0C TST R2
    if (!beq(0x4A1A, 0x4A10)) {                 // 4A0E BEQ 4A1A
        if (bpl(0x4A18, 0x4A12)) {              // 4A10 BPL 4A18
            inc(reg(1), 0x4A1A);                // 4A18 INC R1
        } else {
            neg(reg(2), 0x4A14);                // 4A12 NEG R2
            dec(reg(1), 0x4A16);                // 4A14 DEC R1
            br(0x4A1A);                         // 4A16 BR 4A1A
        }
    }
    cmp(reg(2), imm(8), 0x4A1E);                // 4A1A CMP R2,#8
    if (!ble(0x4A28, 0x4A20)) {                 // 4A1E BLE 4A28
        neg(reg(2), 0x4A22);                    // 4A20 NEG R2
        add(imm(16), reg(2), 0x4A26);           // 4A22 ADD #16,R2
        neg(reg(1), 0x4A28);                    // 4A26 NEG R1
    }
    rts();                                      // 4A28 RTS PC
}


// F:E1FA: every rescue trail entry 1-8 takes the place the caller pushed (x, y, height, then
// the terrain byte).
void fill_slots() {
    mov(reg(1), pre(SP), 0xE1FC);                              // E1FA MOV R1,-(SP)
    mov(imm(8), reg(0), 0xE200);                               // E1FC MOV #10,R0
    do {
        mov(reg(0), reg(1), 0xE202);                           // E200 MOV R0,R1
        asl(reg(1), 0xE204);                                   // E202 ASL R1
        mov(idx(SP, 10), idx(1, ram::trail_x - 2), 0xE20A);    // E204 MOV 12(SP),0ED8(R1)
        mov(idx(SP, 8), idx(1, ram::trail_y - 2), 0xE210);     // E20A MOV 10(SP),0EE8(R1)
        mov(idx(SP, 6), idx(1, ram::trail_height - 2), 0xE216);  // E210 MOV 6(SP),0EF8(R1)
        movb(idx(SP, 4), idx(0, ram::trail_terrain - 1), 0xE21C);  // E216 MOVB 4(SP),0F09(R0)
    } while (sob(0, 0xE200, 0xE21E));                          // E21C SOB R0,E200
    mov(post(SP), reg(1), 0xE220);                             // E21E MOV (SP)+,R1
    rts();                                                     // E220 RTS PC
}

// B3:7A9E: the take-off snapshot for the landing score: body height, speed, frame and
// direction; the hazard count cleared; the landing flag cleared except in the air on level 4.
void snapshot_skater() {
    constexpr u16 HEIGHT = ram::takeoff_snapshot, SPEED = ram::takeoff_snapshot + 2,
                  FRAME = ram::takeoff_snapshot + 4, DIRECTION = ram::takeoff_snapshot + 6;
    copy_w(ram::obj_height.at(1), HEIGHT, 0x7AA4);             // 7A9E MOV @#06B2,@#0FA8
    copy_w(ram::skater_speed, SPEED, 0x7AAA);                  // 7AA4 MOV @#skater_speed,@#0FAA
    copy_w(ram::frame_count, FRAME, 0x7AB0);                   // 7AAA MOV @#frame_count,@#0FAC
    clr(at(DIRECTION), 0x7AB4);                                // 7AB0 CLR @#0FAE
    copy_b(ram::skater_direction, DIRECTION, 0x7ABA);          // 7AB4 MOVB @#skater_direction,@#0FAE
    clr(at(ram::hazard_frames), 0x7ABE);                       // 7ABA CLR @#0FB2
    cmpb(at(ram::level), imm(4), 0x7AC4);                      // 7ABE CMPB @#level,#4
    if (bne(0x7ACC, 0x7AC6)) goto clear;                       // 7AC4 BNE 7ACC
    tstb(at(ram::skater_air), 0x7ACA);                         // 7AC6 TSTB @#skater_air
    if (bne(0x7AD0, 0x7ACC)) return rts();                     // 7ACA BNE 7AD0
clear:
    clrb(at(ram::landing_flag), 0x7AD0);                       // 7ACC CLRB @#landing_flag
    rts();                                                     // 7AD0 RTS PC
}

// A5:51BA: every part of the skater back onto the ground point.
void copy_object0_position() {
    mov(reg(1), pre(SP), 0x51BC);                              // 51BA MOV R1,-(SP)
    mov(imm(3), reg(1), 0x51C0);                               // 51BC MOV #3,R1
    do {
        mov(reg(1), reg(0), 0x51C2);                           // 51C0 MOV R1,R0
        asl(reg(0), 0x51C4);                                   // 51C2 ASL R0
        mov(at(ram::obj_x), idx(0, ram::obj_x), 0x51CA);       // 51C4 MOV @#06F0,06F0(R0)
        mov(at(ram::obj_y), idx(0, ram::obj_y), 0x51D0);       // 51CA MOV @#0730,0730(R0)
        mov(at(ram::obj_height), idx(0, ram::obj_height), 0x51D6);  // 51D0 MOV @#06B0,06B0(R0)
        movb(at(ram::obj_frac_x), idx(1, ram::obj_frac_x), 0x51DC);  // 51D6 MOVB @#07FC,07FC(R1)
        movb(at(ram::obj_frac_y), idx(1, ram::obj_frac_y), 0x51E2);  // 51DC MOVB @#0800,0800(R1)
        movb(at(ram::obj_frac_height), idx(1, ram::obj_frac_height), 0x51E8);  // 51E2 MOVB @#0804,0804(R1)
    } while (sob(1, 0x51C0, 0x51EA));                          // 51E8 SOB R1,51C0
    mov(post(SP), reg(1), 0x51EC);                             // 51EA MOV (SP)+,R1
    rts();                                                     // 51EC RTS PC
}

}  // namespace

// Registration table of this file's routines.
const Routine* routines_misc(int& count) {
    static const Routine table[] = {
        {"A7", 0x55DE, "update_ticket_bits", nullptr, update_ticket_bits, REGISTER, 0},
        {"F", 0xE1FA, "fill_slots", nullptr, fill_slots, REGISTER, 0},
        {"A5", 0x5B18, "start_sequence_a5", nullptr, start_sequence_a5, REGISTER, 0},
        {"B1", 0x7D82, "blink_screen7_palette", nullptr, blink_screen7_palette, REGISTER, 0},
        {"B3", 0x7A9E, "snapshot_skater", nullptr, snapshot_skater, REGISTER, 0},
        {"F", 0x8036, "load_scroll_registers", nullptr, load_scroll_registers, REGISTER, 0},
        {"F", 0xB1C8, "sprite_link", nullptr, sprite_link, REGISTER, 0},
        {"A5", 0x51BA, "copy_object0_position", nullptr, copy_object0_position, REGISTER, 0},
        {"A7", 0x52FC, "difficulty_step", nullptr, difficulty_step, REGISTER, 0},
        {"F", 0x80A4, "read_input_edges", nullptr, read_input_edges, REGISTER, 0},
        {"A5", 0x4894, "town_alt_cell_bit", nullptr, town_alt_cell_bit, REGISTER, 0},
        {"A5", 0x4A0A, "fold_direction", nullptr, fold_direction, REGISTER, 0},
        {"B6", 0x7E28, "countdown", countdown, nullptr, 0, 0},
        {"F", 0x9152, "next_random", nullptr, next_random, REGISTER, 0},
        {"F", 0xDDFE, "lane_choice", lane_choice, nullptr, 0, 0},
        {"F", 0x8CE8, "clear_playfield", nullptr, clear_playfield, REGISTER, 0},
        {"F", 0xCDFA, "find_other_slot", nullptr, find_other_slot, REGISTER, 0},
        {"F", 0x8C56, "draw_big_char", nullptr, draw_big_char, REGISTER, 0},
        {"F", 0xE6FE, "open_parks", open_parks, nullptr, 0, 0},
        {"F", 0xF028, "add_time", nullptr, add_time, REGISTER, 0},
        {"F", 0xC0D8, "slot_value", slot_value, nullptr, 0, 0},
        {"F", 0xDA74, "load_text_palette", nullptr, load_text_palette, REGISTER, 0},
        {"F", 0xDABA, "load_playfield_palette", nullptr, load_playfield_palette, REGISTER, 0},
    };
    count = static_cast<int>(std::size(table));
    return table;
}

}  // namespace logic
