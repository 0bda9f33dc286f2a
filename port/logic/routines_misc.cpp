// Miscellaneous shared routines from every region of the program.
#include "logic/char_steps.h"
#include "logic/steps.h"

namespace logic {
namespace {

using namespace op;

constexpr u16 QUEUE_SOUND = 0x8E78;
constexpr u16 TOWN_MUSIC = 0x5BD2;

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

}  // namespace

// Registration table of this file's routines.
const Routine* routines_misc(int& count) {
    static const Routine table[] = {
        {"A5", 0x5B18, "start_sequence_a5", nullptr, start_sequence_a5, REGISTER, 0},
        {"B1", 0x7D82, "blink_screen7_palette", nullptr, blink_screen7_palette, REGISTER, 0},
        {"F", 0x8036, "load_scroll_registers", nullptr, load_scroll_registers, REGISTER, 0},
        {"F", 0xB1C8, "sprite_link", nullptr, sprite_link, REGISTER, 0},
        {"F", 0x80A4, "read_input_edges", nullptr, read_input_edges, REGISTER, 0},
        {"A5", 0x4894, "town_alt_cell_bit", nullptr, town_alt_cell_bit, REGISTER, 0},
        {"A5", 0x4A0A, "fold_direction", nullptr, fold_direction, REGISTER, 0},
        {"F", 0x9152, "next_random", nullptr, next_random, REGISTER, 0},
        {"F", 0x8CE8, "clear_playfield", nullptr, clear_playfield, REGISTER, 0},
        {"F", 0x8C56, "draw_big_char", nullptr, draw_big_char, REGISTER, 0},
        {"F", 0xDA74, "load_text_palette", nullptr, load_text_palette, REGISTER, 0},
        {"F", 0xDABA, "load_playfield_palette", nullptr, load_playfield_palette, REGISTER, 0},
    };
    count = static_cast<int>(std::size(table));
    return table;
}

}  // namespace logic
