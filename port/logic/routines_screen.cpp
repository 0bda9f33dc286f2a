// Screen routines: large characters, video clears, the screens' 32V handler, text flashes.
#include "logic/char_steps.h"
#include "logic/steps.h"

namespace logic {
namespace {

using namespace op;

constexpr u16 SPRITE_LINK = 0xB1C8;

// F:8B52: one character of the 2 x 2 font, R0 = its code (bit 7 dropped). Glyphs are four
// character bytes at A:4000 + offset in the page window A holds; digits use the digit font,
// ',' is one cell wide, '-' and '=' take characters 256 up. Code 0 skips two cells. R1-R3
// kept in the frame.
void draw_large_char() {
    constexpr u16 GLYPH_OFFSETS = 0x8C86;
    tst(reg(0), 0x8B54);                                      // 8B52 TST R0
    if (!bne(0x8B5E, 0x8B56)) {                               // 8B54 BNE 8B5E
        add(imm(4), at(ram::text_cursor), 0x8B5C);            // 8B56 ADD #4,@#text_cursor
        return rts();                                         // 8B5C RTS PC
    }
    c_save(2, 0x8B62);                                        // 8B5E JSR R1,@#F144
    bic(imm(0xFF80), reg(0), 0x8B66);                         // 8B62 BIC #177600,R0
    mov(at(ram::text_attr), reg(3), 0x8B6A);                  // 8B66 MOV @#text_attr,R3
    cmp(reg(0), imm('0'), 0x8B6E);                            // 8B6A CMP R0,#60
    if (!blt(0x8B7A, 0x8B70)) {                               // 8B6E BLT 8B7A
        cmp(reg(0), imm('9'), 0x8B74);                        // 8B70 CMP R0,#71
        if (!bgt(0x8B7A, 0x8B76)) {                           // 8B74 BGT 8B7A
            jmp(0x8C5A);                                      // 8B76 JMP @#8C5A
            big_char_cells();                                 // 8C5A-8C83
            c_restore(2);                                     // 8C84 RTS PC
            return;
        }
    }
    cmp(reg(0), imm(','), 0x8B7E);                            // 8B7A CMP R0,#54
    if (!bne(0x8B9C, 0x8B80)) {                               // 8B7E BNE 8B9C
        mov(at(ram::text_cursor), reg(1), 0x8B84);            // 8B80 MOV @#text_cursor,R1
        mov(imm(135), reg(2), 0x8B88);                        // 8B84 MOV #207,R2
        bis(reg(3), reg(2), 0x8B8A);                          // 8B88 BIS R3,R2
        mov(reg(2), post(1), 0x8B8C);                         // 8B8A MOV R2,(R1)+
        mov(reg(1), at(ram::text_cursor), 0x8B90);            // 8B8C MOV R1,@#text_cursor
        mov(imm(125), reg(2), 0x8B94);                        // 8B90 MOV #175,R2
        bis(reg(3), reg(2), 0x8B96);                          // 8B94 BIS R3,R2
        mov(reg(2), idx(1, 126), 0x8B9A);                     // 8B96 MOV R2,176(R1)
        c_restore(2);                                         // 8B9A RTS PC
        return;
    }
    cmp(reg(0), imm(31), 0x8BA0);                             // 8B9C CMP R0,#37
    if (!bne(0x8BA8, 0x8BA2)) {                               // 8BA0 BNE 8BA8
        mov(imm(116), reg(0), 0x8BA6);                        // 8BA2 MOV #164,R0
        br(0x8BDA);                                           // 8BA6 BR 8BDA
    } else {
        cmp(reg(0), imm('-'), 0x8BAC);                        // 8BA8 CMP R0,#55
        if (!bne(0x8BB8, 0x8BAE)) {                           // 8BAC BNE 8BB8
            bis(imm(0x0100), reg(3), 0x8BB2);                 // 8BAE BIS #400,R3
            mov(imm(132), reg(0), 0x8BB6);                    // 8BB2 MOV #204,R0
            br(0x8BDA);                                       // 8BB6 BR 8BDA
        } else {
            cmp(reg(0), imm('='), 0x8BBC);                    // 8BB8 CMP R0,#75
            if (!bne(0x8BC2, 0x8BBE))                         // 8BBC BNE 8BC2
                bis(imm(0x0100), reg(3), 0x8BC2);             // 8BBE BIS #400,R3
            cmp(reg(0), imm(64), 0x8BC6);                     // 8BC2 CMP R0,#100
            if (!blos(0x8BD2, 0x8BC8)) {                      // 8BC6 BLOS 8BD2
                sub(imm(65), reg(0), 0x8BCC);                 // 8BC8 SUB #101,R0
                asl(reg(0), 0x8BCE);                          // 8BCC ASL R0
                asl(reg(0), 0x8BD0);                          // 8BCE ASL R0
                br(0x8BDA);                                   // 8BD0 BR 8BDA
            } else {
                movb(idx(0, GLYPH_OFFSETS - 32), reg(0), 0x8BD6);  // 8BD2 MOVB 8C66(R0),R0
                bic(imm(0xFF00), reg(0), 0x8BDA);                  // 8BD6 BIC #177400,R0
            }
        }
    }
    add(imm(0x4000), reg(0), 0x8BDE);                         // 8BDA ADD #40000,R0
    mov(at(ram::text_cursor), reg(1), 0x8BE2);                // 8BDE MOV @#text_cursor,R1
    // One cell: CLR R2; BISB (R0)+,R2; BIS R3,R2; MOV R2,dst.
    auto cell = [](u16 a, Operand dst, u16 after) {
        clr(reg(2), static_cast<u16>(a + 2));
        bisb(post(0), reg(2), static_cast<u16>(a + 4));
        bis(reg(3), reg(2), static_cast<u16>(a + 6));
        mov(reg(2), dst, after);
    };
    cell(0x8BE2, post(1), 0x8BEA);                            // 8BE2-8BE9 top left
    cell(0x8BEA, post(1), 0x8BF2);                            // 8BEA-8BF1 top right
    mov(reg(1), at(ram::text_cursor), 0x8BF6);                // 8BF2 MOV R1,@#text_cursor
    cell(0x8BF6, idx(1, 124), 0x8C00);                        // 8BF6-8BFF bottom left
    cell(0x8C00, idx(1, 126), 0x8C0A);                        // 8C00-8C09 bottom right
    c_restore(2);                                             // 8C0A RTS PC
}

// The body of the two page-0 clears at the routine's address a: page 0, then the words first
// to last cleared (51 cycles a word).
void clear_video(u16 a, u16 first, u16 last) {
    select_video_page0(static_cast<u16>(a + 4));              // a      JSR: video page 0
    mov(imm(first), reg(0), static_cast<u16>(a + 8));         // a + 4  MOV #first,R0
    do {
        clr(post(0), static_cast<u16>(a + 10));               // a + 8  CLR (R0)+
        cmp(reg(0), imm(last), static_cast<u16>(a + 14));     // a + 10 CMP R0,#last
    } while (blos(static_cast<u16>(a + 8), static_cast<u16>(a + 16)));  // a + 14 BLOS a + 8
    rts();                                                    // a + 16 RTS PC
}

// F:8D2C: clears the text layer (0x2000-0x37FE); R0 = 0x3800.
void clear_playfield_ram() { clear_video(0x8D2C, 0x2000, 0x37FE); }

// F:8D3E: clears the motion-object memory (0x3800-0x3FFE); R0 = 0x4000.
void clear_text_ram() { clear_video(0x8D3E, 0x3800, 0x3FFE); }

// F:DD10: every 4th frame while text_flash counts, entries 225-227 take the next three of the
// four cycle colours at B1:7A9A; the last step puts back the loaded colours from B1:7E6E.
void flash_text_colours() {
    constexpr u16 CYCLE = 0x7A9A, LOADED = 0x7E6C, ENTRY_224 = io::PALETTE + 2 * 224;
    tstb(at(ram::text_flash), 0xDD14);                        // DD10 TSTB @#text_flash
    if (beq(0xDD44, 0xDD16)) return rts();                    // DD14 BEQ DD44; DD44 RTS PC
    bit(imm(3), at(ram::frame_count), 0xDD1C);                // DD16 BIT #3,@#frame_count
    if (bne(0xDD44, 0xDD1E)) return rts();                    // DD1C BNE DD44
    decb(at(ram::text_flash), 0xDD22);                        // DD1E DECB @#text_flash
    if (!beq(0xDD46, 0xDD24)) {                               // DD22 BEQ DD46
        mov(imm(3), reg(1), 0xDD28);                          // DD24 MOV #3,R1
        do {
            clr(reg(2), 0xDD2A);                              // DD28 CLR R2
            bisb(at(ram::text_flash), reg(2), 0xDD2E);        // DD2A BISB @#text_flash,R2
            add(reg(1), reg(2), 0xDD30);                      // DD2E ADD R1,R2
            dec(reg(2), 0xDD32);                              // DD30 DEC R2
            bic(imm(0xFFFC), reg(2), 0xDD36);                 // DD32 BIC #177774,R2
            asl(reg(2), 0xDD38);                              // DD36 ASL R2
            mov(reg(1), reg(3), 0xDD3A);                      // DD38 MOV R1,R3
            asl(reg(3), 0xDD3C);                              // DD3A ASL R3
            mov(idx(2, CYCLE), idx(3, ENTRY_224), 0xDD42);    // DD3C MOV 75232(R2),11700(R3)
        } while (sob(1, 0xDD28, 0xDD44));                     // DD42 SOB R1,DD28
        return rts();                                         // DD44 RTS PC
    }
    mov(imm(3), reg(1), 0xDD4A);                              // DD46 MOV #3,R1
    do {
        mov(reg(1), reg(3), 0xDD4C);                          // DD4A MOV R1,R3
        asl(reg(3), 0xDD4E);                                  // DD4C ASL R3
        mov(idx(3, LOADED), idx(3, ENTRY_224), 0xDD54);       // DD4E MOV 77154(R3),11700(R3)
    } while (sob(1, 0xDD4A, 0xDD56));                         // DD54 SOB R1,DD4A
    rts();                                                    // DD56 RTS PC
}

// F:B9D4: the screens set's 32V handler, entered with PSW 0xC0. It acknowledges and counts the
// interrupt, drops to priority 0 (so the vertical blank and later 32V interrupts nest inside
// it), and on phases 1 and 4 hands the hardware the other sprite list. All registers and the
// video page are restored; the runner performs the RTI.
void irq_32v_play() {
    mov(reg(0), pre(SP), 0xB9D6);                        // B9D4 MOV R0,-(SP)
    mov(reg(1), pre(SP), 0xB9D8);                        // B9D6 MOV R1,-(SP)
    mov(reg(2), pre(SP), 0xB9DA);                        // B9D8 MOV R2,-(SP)
    mov(reg(3), pre(SP), 0xB9DC);                        // B9DA MOV R3,-(SP)
    mov(reg(4), pre(SP), 0xB9DE);                        // B9DC MOV R4,-(SP)
    mov(reg(5), pre(SP), 0xB9E0);                        // B9DE MOV R5,-(SP)
    clr(at(io::ACK_32V), 0xB9E4);                        // B9E0 CLR @#15C0
    incb(at(ram::irq32_phase), 0xB9E8);                  // B9E4 INCB @#irq32_phase
    clr(reg(0), 0xB9EA);                                 // B9E8 CLR R0
    mtps(0, 0xB9EC);                                     // B9EA MTPS R0
    mov(at(ram::video_page_copy), pre(SP), 0xB9F0);      // B9EC MOV @#video_page_copy,-(SP)
    select_video_page0(0xB9F4);                          // B9F0 JSR: select video page 0
    cmpb(at(ram::irq32_phase), imm(1), 0xB9FA);          // B9F4 CMPB @#irq32_phase,#1
    if (!bne(0xBA06, 0xB9FC)) {                          // B9FA BNE BA06
        movb(imm(1), at(ram::sprite_half), 0xBA02);      // B9FC MOVB #1,@#sprite_half
        jsr(0xBA06, SPRITE_LINK);                        // BA02 JSR PC,@#B1C8
    }
    // Phase 1 falls through into the phase-4 test, which then fails.
    cmpb(at(ram::irq32_phase), imm(4), 0xBA0C);          // BA06 CMPB @#irq32_phase,#4
    if (!bne(0xBA16, 0xBA0E)) {                          // BA0C BNE BA16
        clrb(at(ram::sprite_half), 0xBA12);              // BA0E CLRB @#sprite_half
        jsr(0xBA16, SPRITE_LINK);                        // BA12 JSR PC,@#B1C8
    }
    mov(ind(SP), at(ram::video_page_copy), 0xBA1A);      // BA16 MOV (SP),@#video_page_copy
    reselect_video_page(0xBA1E);                         // BA1A JSR: reselect the page
    tst(post(SP), 0xBA20);                               // BA1E TST (SP)+
    mov(post(SP), reg(5), 0xBA22);                       // BA20 MOV (SP)+,R5
    mov(post(SP), reg(4), 0xBA24);                       // BA22 MOV (SP)+,R4
    mov(post(SP), reg(3), 0xBA26);                       // BA24 MOV (SP)+,R3
    mov(post(SP), reg(2), 0xBA28);                       // BA26 MOV (SP)+,R2
    mov(post(SP), reg(1), 0xBA2A);                       // BA28 MOV (SP)+,R1
    mov(post(SP), reg(0), 0xBA2C);                       // BA2A MOV (SP)+,R0
}                                                        // BA2C RTI (the runner)

}  // namespace

// Registration table of this file's routines.
const Routine* routines_screen(int& count) {
    static const Routine table[] = {
        {"F", 0x8B52, "draw_large_char", nullptr, draw_large_char, REGISTER, 0},
        {"F", 0x8D2C, "clear_playfield_ram", nullptr, clear_playfield_ram, REGISTER, 0},
        {"F", 0x8D3E, "clear_text_ram", nullptr, clear_text_ram, REGISTER, 0},
        {"F", 0xB9D4, "irq_32v_play", nullptr, irq_32v_play, REGISTER | INTERRUPT, RTI_CYCLES},
        {"F", 0xDD10, "flash_text_colours", nullptr, flash_text_colours, REGISTER, 0},
    };
    count = static_cast<int>(std::size(table));
    return table;
}

}  // namespace logic
