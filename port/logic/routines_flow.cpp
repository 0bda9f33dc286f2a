// The low fixed program: power-on, attract mode and the main loop, per-frame work, division,
// delays, text, sprite lists, the skater's ground physics and contacts.
#include "logic/steps.h"

namespace logic {
namespace {

using namespace op;

constexpr u16 WAIT_VBLANK = 0x8D50;
constexpr u16 DIVIDE_EXT = 0x9034;
constexpr u16 WAIT_FRAMES = 0x8D74;
constexpr u16 FEED_WATCHDOG = 0x917C;
constexpr u16 QUEUE_SOUND = 0x8E78;
constexpr u16 SEND_SOUND_COMMAND = 0x8EA2;
constexpr u16 READ_SOUND_RESPONSE = 0x8ED2;
constexpr u16 READ_SOUND_BYTES = 0x8F0C;
constexpr u16 EXPECT_ANSWER_55 = 0x8F62;
constexpr u16 DRAW_STRING_LARGE = 0x8AB6;
constexpr u16 DRAW_LARGE_CHAR = 0x8B52;
constexpr u16 PUT_SMALL_CHAR = 0x8C12;
constexpr u16 FLUSH_TEXT_LIST = 0xA8FE;

// ---------------------------------------------------------------------------------------------
// The sound-CPU replies and the stick.

// F:8F0C: reads stack argument 1 reply bytes to the address in argument 0, then the closing
// 0x55. Each byte restarts the time-out of 3 x 65536 polls; error 2 when it runs out. The count
// word is decremented in place. R1-R3 kept in the frame (arguments at 10(SP) and 12(SP)).
u16 read_sound_bytes(const Args&) {
    c_save(2, 0x8F10);                                   // 8F0C JSR R1,@#F144
    tstb(at(ram::sound_error), 0x8F14);                  // 8F10 TSTB @#sound_error
    if (!bne(0x8F4E, 0x8F16)) {                          // 8F14 BNE 8F4E
        mov(idx(SP, 10), reg(1), 0x8F1A);                // 8F16 MOV 12(SP),R1
        clr(reg(2), 0x8F1C);                             // 8F1A CLR R2
        mov(imm(3), reg(3), 0x8F20);                     // 8F1C MOV #3,R3
        bool complete = false;
        for (;;) {
            bit(imm(0x10), at(io::SWITCHES), 0x8F26);    // 8F20 BIT #20,@#1800
            if (!beq(0x8F3A, 0x8F28)) {                  // 8F26 BEQ 8F3A
                jsr(0x8F2C, READ_SOUND_RESPONSE);        // 8F28 JSR PC,@#8ED2
                movb(reg(0), post(1), 0x8F2E);           // 8F2C MOVB R0,(R1)+
                dec(idx(SP, 12), 0x8F32);                // 8F2E DEC 14(SP)
                if (beq(0x8F4A, 0x8F34)) {               // 8F32 BEQ 8F4A
                    complete = true;
                    break;
                }
                mov(imm(3), reg(3), 0x8F38);             // 8F34 MOV #3,R3
                clr(reg(2), 0x8F3A);                     // 8F38 CLR R2
            }
            jsr(0x8F3E, FEED_WATCHDOG);                  // 8F3A JSR PC,@#917C
            if (sob(2, 0x8F20, 0x8F40)) continue;        // 8F3E SOB R2,8F20
            if (!sob(3, 0x8F20, 0x8F42)) break;          // 8F40 SOB R3,8F20
        }
        if (complete) {
            jsr(0x8F4E, EXPECT_ANSWER_55);               // 8F4A JSR PC,@#8F62
        } else {
            movb(imm(2), at(ram::sound_error), 0x8F48);  // 8F42 MOVB #2,@#sound_error
            br(0x8F4E);                                  // 8F48 BR 8F4E
        }
    }
    c_restore(2);                                        // 8F4E RTS PC
    return T.r[0];
}

// F:8F50 and F:8F62: one reply byte into R0; error code `code` unless it is `marker`.
void expect_answer(u16 a, u8 marker, u8 code) {
    jsr(static_cast<u16>(a + 4), READ_SOUND_RESPONSE);           // a      JSR PC,@#8ED2
    cmp(reg(0), imm(marker), static_cast<u16>(a + 8));           // a + 4  CMP R0,#marker
    if (!beq(static_cast<u16>(a + 16), static_cast<u16>(a + 10)))  // a + 8  BEQ a + 16
        movb(imm(code), at(ram::sound_error), static_cast<u16>(a + 16));  // a + 10 MOVB #code,@#sound_error
    rts();                                                       // a + 16 RTS PC
}
void expect_answer_aa() { expect_answer(0x8F50, 0xAA, 3); }
void expect_answer_55() { expect_answer(0x8F62, 0x55, 4); }

// F:910C: two random bytes from sound command 0x18 into the pool at the advancing fill index,
// with every interrupt masked; the priority is left at 0 and R2 = 0. The command word's stack
// slot counts the two bytes.
void read_sound_status() {
    mov(imm(0xE0), reg(2), 0x9110);                           // 910C MOV #340,R2
    mtps(2, 0x9112);                                          // 9110 MTPS R2
    mov(imm(0x18), pre(SP), 0x9116);                          // 9112 MOV #30,-(SP)
    jsr(0x911A, SEND_SOUND_COMMAND);                          // 9116 JSR PC,@#8EA2
    mov(imm(2), ind(SP), 0x911E);                             // 911A MOV #2,(SP)
    do {
        movb(at(ram::random_fill), reg(2), 0x9122);           // 911E MOVB @#random_fill,R2
        inc(reg(2), 0x9124);                                  // 9122 INC R2
        bic(imm(0xFFE0), reg(2), 0x9128);                     // 9124 BIC #177740,R2
        clrb(at(ram::random_fill), 0x912C);                   // 9128 CLRB @#random_fill
        bisb(reg(2), at(ram::random_fill), 0x9130);           // 912C BISB R2,@#random_fill
        jsr(0x9134, READ_SOUND_RESPONSE);                     // 9130 JSR PC,@#8ED2
        movb(reg(0), idx(2, ram::random_pool), 0x9138);       // 9134 MOVB R0,random_pool(R2)
        dec(ind(SP), 0x913A);                                 // 9138 DEC (SP)
    } while (bne(0x911E, 0x913C));                            // 913A BNE 911E
    jsr(0x9140, EXPECT_ANSWER_55);                            // 913C JSR PC,@#8F62
    clr(reg(2), 0x9142);                                      // 9140 CLR R2
    mtps(2, 0x9144);                                          // 9142 MTPS R2
    drop(0x9144);                                             // 9144 TST (SP)+
    rts();                                                    // 9146 RTS PC
}

// F:8D86: the stick through sound command 0x17 with every interrupt masked: this frame's turn
// (the step count runs against the angle), its size, and the angle 0-143, calibrated toward 36
// on a centre mark while the turn is 6 counts or less. The priority is left at 0.
void read_controller() {
    constexpr u16 CENTRE = 36, TURN = 144;
    const u16 work = ram::controller_reply;
    mov(imm(0xE0), reg(1), 0x8D8A);                           // 8D86 MOV #340,R1
    mtps(1, 0x8D8C);                                          // 8D8A MTPS R1
    mov(imm(0x17), pre(SP), 0x8D90);                          // 8D8C MOV #27,-(SP)
    jsr(0x8D94, SEND_SOUND_COMMAND);                          // 8D90 JSR PC,@#8EA2
    mov(imm(4), ind(SP), 0x8D98);                             // 8D94 MOV #4,(SP)
    mov(imm(work), pre(SP), 0x8D9C);                          // 8D98 MOV #1044,-(SP)
    jsr(0x8DA0, READ_SOUND_BYTES);                            // 8D9C JSR PC,@#8F0C
    clr(reg(1), 0x8DA2);                                      // 8DA0 CLR R1
    mtps(1, 0x8DA4);                                          // 8DA2 MTPS R1
    neg(at(work), 0x8DA8);                                    // 8DA4 NEG @#0224
    mov(at(work), reg(1), 0x8DAC);                            // 8DA8 MOV @#0224,R1
    mov(reg(1), reg(0), 0x8DAE);                              // 8DAC MOV R1,R0
    if (!bpl(0x8DB2, 0x8DB0))                                 // 8DAE BPL 8DB2
        neg(reg(0), 0x8DB2);                                  // 8DB0 NEG R0
    mov(reg(0), at(ram::dial_turn_abs), 0x8DB6);              // 8DB2 MOV R0,@#dial_turn_abs
    mov(reg(1), at(ram::dial_turn), 0x8DBA);                  // 8DB6 MOV R1,@#dial_turn
    tstb(at(work + 2), 0x8DBE);                               // 8DBA TSTB @#0226
    if (!beq(0x8DFE, 0x8DC0)) {                               // 8DBE BEQ 8DFE
        cmp(reg(0), imm(6), 0x8DC4);                          // 8DC0 CMP R0,#6
        if (!bgt(0x8DFE, 0x8DC6)) {                           // 8DC4 BGT 8DFE
            tstb(at(ram::dial_calibrated), 0x8DCA);           // 8DC6 TSTB @#dial_calibrated
            if (!bne(0x8DD8, 0x8DCC)) {                       // 8DCA BNE 8DD8
                incb(at(ram::dial_calibrated), 0x8DD0);       // 8DCC INCB @#dial_calibrated
                mov(imm(CENTRE), at(ram::dial_angle), 0x8DD6);  // 8DD0 MOV #44,@#dial_angle
                br(0x8DFE);                                   // 8DD6 BR 8DFE
            } else {
                movb(at(work + 3), reg(1), 0x8DDC);           // 8DD8 MOVB @#0227,R1
                mov(at(ram::dial_angle), reg(0), 0x8DE0);     // 8DDC MOV @#dial_angle,R0
                add(reg(1), reg(0), 0x8DE2);                  // 8DE0 ADD R1,R0
                cmp(reg(0), imm(CENTRE), 0x8DE6);             // 8DE2 CMP R0,#44
                if (!ble(0x8DEE, 0x8DE8)) {                   // 8DE6 BLE 8DEE
                    dec(at(ram::dial_angle), 0x8DEC);         // 8DE8 DEC @#dial_angle
                    br(0x8DFE);                               // 8DEC BR 8DFE
                } else {
                    mov(at(ram::dial_angle), reg(0), 0x8DF2);   // 8DEE MOV @#dial_angle,R0
                    sub(reg(1), reg(0), 0x8DF4);                // 8DF2 SUB R1,R0
                    cmp(reg(0), imm(CENTRE), 0x8DF8);           // 8DF4 CMP R0,#44
                    if (!bge(0x8DFE, 0x8DFA))                   // 8DF8 BGE 8DFE
                        inc(at(ram::dial_angle), 0x8DFE);       // 8DFA INC @#dial_angle
                }
            }
        }
    }
    add(at(ram::dial_angle), at(work), 0x8E04);               // 8DFE ADD @#dial_angle,@#0224
    if (!bpl(0x8E0E, 0x8E06)) {                               // 8E04 BPL 8E0E
        add(imm(TURN), at(work), 0x8E0C);                     // 8E06 ADD #220,@#0224
        br(0x8E1C);                                           // 8E0C BR 8E1C
    } else {
        cmp(at(work), imm(TURN), 0x8E14);                     // 8E0E CMP @#0224,#220
        if (!blt(0x8E1C, 0x8E16))                             // 8E14 BLT 8E1C
            sub(imm(TURN), at(work), 0x8E1C);                 // 8E16 SUB #220,@#0224
    }
    copy_w(work, ram::dial_angle, 0x8E22);                    // 8E1C MOV @#0224,@#dial_angle
    drop2(0x8E22);                                            // 8E22 CMP (SP)+,(SP)+
    rts();                                                    // 8E24 RTS PC
}

// F:8A9E: the sound-board fault line: string 25, then string 25 + sound_error.
void show_sound_fault() {
    mov(imm(25), reg(0), 0x8AA2);                             // 8A9E MOV #31,R0
    jsr(0x8AA6, DRAW_STRING_LARGE);                           // 8AA2 JSR PC,@#8AB6
    clr(reg(0), 0x8AA8);                                      // 8AA6 CLR R0
    bisb(at(ram::sound_error), reg(0), 0x8AAC);               // 8AA8 BISB @#sound_error,R0
    add(imm(25), reg(0), 0x8AB0);                             // 8AAC ADD #31,R0
    jsr(0x8AB4, DRAW_STRING_LARGE);                           // 8AB0 JSR PC,@#8AB6
    rts();                                                    // 8AB4 RTS PC
}

// F:9182: queues 0x53, then 0x42, 0x70 and 0x76 through the same stack word.
void queue_four_sounds() {
    static constexpr u16 MORE[3] = {0x42, 0x70, 0x76};
    mov(imm(0x53), pre(SP), 0x9186);                          // 9182 MOV #123,-(SP)
    jsr(0x918A, QUEUE_SOUND);                                 // 9186 JSR PC,@#8E78
    u16 a = 0x918A;
    for (u16 code : MORE) {
        mov(imm(code), ind(SP), static_cast<u16>(a + 4));     // MOV #code,(SP)
        jsr(static_cast<u16>(a + 8), QUEUE_SOUND);            // JSR PC,@#8E78
        a = static_cast<u16>(a + 8);
    }
    drop(0x91A2);                                             // 91A2 TST (SP)+
    rts();                                                    // 91A4 RTS PC
}

// ---------------------------------------------------------------------------------------------
// Strings.

// F:8AB6 and F:8B04: string R0 (bit 7: every character drawn as 35) of the table in
// text_table, page 0x2000 through window A, with the character routine at put_char; window A
// is put back, video page 0 stays selected. R1-R3 kept in the frame.
void draw_string(u16 a, u16 put_char) {
    auto at_ = [a](int offset) { return static_cast<u16>(a + offset); };
    c_save(2, at_(4));                                        // +0  JSR R1,@#F144
    push_w(ram::bank_a_copy, at_(8));                         // +4  MOV @#bank_a_copy,-(SP)
    set_w(ram::bank_a_copy, 0x2000, at_(14));                 // +8  MOV #20000,@#bank_a_copy
    set_w(io::BANK_A, 0x2000, at_(20));                       // +14 MOV #20000,@#1400
    select_video_page0(at_(24));                              // +20 JSR: video page 0
    mov(reg(0), reg(3), at_(26));                             // +24 MOV R0,R3
    asl(reg(0), at_(28));                                     // +26 ASL R0
    bic(imm(0xFF00), reg(0), at_(32));                        // +28 BIC #177400,R0
    add(at(ram::text_table), reg(0), at_(36));                // +32 ADD @#text_table,R0
    mov(ind(0), reg(1), at_(38));                             // +36 MOV (R0),R1
    mov(post(1), reg(2), at_(40));                            // +38 MOV (R1)+,R2
    add(imm(0x2000), reg(2), at_(44));                        // +40 ADD #20000,R2
    mov(reg(2), at(ram::text_cursor), at_(48));               // +44 MOV R2,@#text_cursor
    do {
        movb(ind(1), reg(0), at_(50));                        // +48 MOVB (R1),R0
        tstb(reg(3), at_(52));                                // +50 TSTB R3
        if (!bpl(at_(58), at_(54)))                           // +52 BPL +58
            mov(imm(35), reg(0), at_(58));                    // +54 MOV #43,R0
        jsr(at_(62), put_char);                               // +58 JSR PC,@#char
        tstb(post(1), at_(64));                               // +62 TSTB (R1)+
    } while (bpl(at_(48), at_(66)));                          // +64 BPL +48
    mov(post(SP), at(ram::bank_a_copy), at_(70));             // +66 MOV (SP)+,@#bank_a_copy
    copy_w(ram::bank_a_copy, io::BANK_A, at_(76));            // +70 MOV @#copy,@#1400
    c_restore(2);                                             // +76 RTS PC
}
void draw_string_large() { draw_string(0x8AB6, DRAW_LARGE_CHAR); }
void draw_string_small() { draw_string(0x8B04, PUT_SMALL_CHAR); }

// ---------------------------------------------------------------------------------------------
// Screen wipes.

// The fill of both wipes at a: R3 into the 64 cells of each even row, R2 into each odd row,
// from R1 = 0x2000 on (24 row pairs; R0 and R4 count).
void wipe_rows(u16 a) {
    auto at_ = [a](int offset) { return static_cast<u16>(a + offset); };
    mov(imm(24), reg(0), at_(4));                             // +0  MOV #30,R0
    do {
        mov(imm(64), reg(4), at_(8));                         // +4  MOV #100,R4
        do {
            mov(reg(3), post(1), at_(10));                    // +8  MOV R3,(R1)+
        } while (sob(4, at_(8), at_(12)));                    // +10 SOB R4,+8
        mov(imm(64), reg(4), at_(16));                        // +12 MOV #100,R4
        do {
            mov(reg(2), post(1), at_(18));                    // +16 MOV R2,(R1)+
        } while (sob(4, at_(16), at_(20)));                   // +18 SOB R4,+16
    } while (sob(0, at_(4), at_(22)));                        // +20 SOB R0,+4
}

// One wipe step at a (the step's first instruction): wait 3 frames, the step's colour from
// F:FC9C + 2s into palette word 0x10B6, then the fill at a + 22. R5 = s.
void wipe_step(u16 a) {
    auto at_ = [a](int offset) { return static_cast<u16>(a + offset); };
    constexpr u16 WIPE_COLOURS = 0xFC9C, WIPE_PEN = io::PALETTE + 0xB6;
    mov(imm(0x2000), reg(1), at_(4));                         // +0  MOV #20000,R1
    mov(imm(3), pre(SP), at_(8));                             // +4  MOV #3,-(SP)
    jsr(at_(12), WAIT_FRAMES);                                // +8  JSR PC,@#8D74
    mov(reg(5), reg(0), at_(14));                             // +12 MOV R5,R0
    asl(reg(0), at_(16));                                     // +14 ASL R0
    mov(idx(0, WIPE_COLOURS), at(WIPE_PEN), at_(22));         // +16 MOV FC9C(R0),@#10B6
    wipe_rows(at_(22));                                       // +22
}

// F:8F74: uncovers the screen in steps 7 down to 0, the last clearing the text layer; clears
// wipe_busy. R1-R5 kept in the frame.
u16 wipe_screen_out(const Args&) {
    c_save(4, 0x8F78);                                        // 8F74 JSR R1,@#F162
    select_video_page0(0x8F7C);                               // 8F78 JSR: video page 0
    mov(imm(0xC102), reg(3), 0x8F80);                         // 8F7C MOV #141002,R3
    mov(imm(0xC109), reg(2), 0x8F84);                         // 8F80 MOV #141011,R2
    mov(imm(7), reg(5), 0x8F88);                              // 8F84 MOV #7,R5
    do {
        wipe_step(0x8F88);                                    // 8F88-8FB3
        cmp(reg(5), imm(1), 0x8FB8);                          // 8FB4 CMP R5,#1
        if (!bne(0x8FC0, 0x8FBA)) {                           // 8FB8 BNE 8FC0
            clr(reg(3), 0x8FBC);                              // 8FBA CLR R3
            clr(reg(2), 0x8FBE);                              // 8FBC CLR R2
            br(0x8FC4);                                       // 8FBE BR 8FC4
        } else {
            inc(reg(3), 0x8FC2);                              // 8FC0 INC R3
            inc(reg(2), 0x8FC4);                              // 8FC2 INC R2
        }
        drop(0x8FC4);                                         // 8FC4 TST (SP)+
        dec(reg(5), 0x8FC8);                                  // 8FC6 DEC R5
    } while (bge(0x8F88, 0x8FCA));                            // 8FC8 BGE 8F88
    clrb(at(ram::wipe_busy), 0x8FCE);                         // 8FCA CLRB @#wipe_busy
    c_restore(4);                                             // 8FCE RTS PC
    return T.r[0];
}

// F:8FD0: erases the listed message boxes, then covers the screen in steps 0 to 7, leaving
// 0xC087 in every cell; wipe_busy + 1. R1-R5 kept in the frame.
u16 wipe_screen_in(const Args&) {
    c_save(4, 0x8FD4);                                        // 8FD0 JSR R1,@#F162
    jsr(0x8FD8, FLUSH_TEXT_LIST);                             // 8FD4 JSR PC,@#A8FE
    select_video_page0(0x8FDC);                               // 8FD8 JSR: video page 0
    mov(imm(0xC108), reg(3), 0x8FE0);                         // 8FDC MOV #141010,R3
    mov(imm(0xC10F), reg(2), 0x8FE4);                         // 8FE0 MOV #141017,R2
    clr(reg(5), 0x8FE6);                                      // 8FE4 CLR R5
    do {
        wipe_step(0x8FE6);                                    // 8FE6-9011
        cmp(reg(5), imm(6), 0x9016);                          // 9012 CMP R5,#6
        if (!bne(0x9020, 0x9018)) {                           // 9016 BNE 9020
            mov(imm(0xC087), reg(3), 0x901C);                 // 9018 MOV #140207,R3
            mov(reg(3), reg(2), 0x901E);                      // 901C MOV R3,R2
            br(0x9024);                                       // 901E BR 9024
        } else {
            dec(reg(3), 0x9022);                              // 9020 DEC R3
            dec(reg(2), 0x9024);                              // 9022 DEC R2
        }
        drop(0x9024);                                         // 9024 TST (SP)+
        inc(reg(5), 0x9028);                                  // 9026 INC R5
        cmp(reg(5), imm(7), 0x902C);                          // 9028 CMP R5,#7
    } while (ble(0x8FE6, 0x902E));                            // 902C BLE 8FE6
    incb(at(ram::wipe_busy), 0x9032);                         // 902E INCB @#wipe_busy
    c_restore(4);                                             // 9032 RTS PC
    return T.r[0];
}

// F:9034: shift-and-subtract division of stack argument 3 (dividend) by argument 2 (divisor);
// argument 0 is the mode word: 0 returns the quotient, non-zero the remainder (with the
// dividend's sign). Division by 0 and of 0 give 0. The magnitudes are 15-bit: a dividend of
// -32768 gives quotient 0. R1-R5 are kept in the frame: mode at 14(SP), divisor at 18(SP),
// dividend at 20(SP).
//
// A divisor of -32768 keeps its sign after the negation, and with a dividend of magnitude
// 1-32767 the normalising loop shifts it to 0 and would never stop. Here the loop is left
// when the shift has made the divisor 0, and the routine goes on as after a quotient of 0, so
// the quotient is 0 and the remainder the dividend.
u16 divide_ext(const Args&) {
    c_save(4, 0x9038);                               // 9034 JSR R1,@#F162
    mov(idx(SP, 20), reg(1), 0x903C);                // 9038 MOV 20(SP),R1   dividend
    if (beq(0x90A2, 0x903E)) {                       // 903C BEQ 90A2
        clr(reg(0), 0x90A4);                         // 90A2 CLR R0
        c_restore(4);                                // 90A4 RTS PC
        return T.r[0];
    }
    mov(idx(SP, 18), reg(0), 0x9042);                // 903E MOV 18(SP),R0   divisor
    if (beq(0x90A2, 0x9044)) {                       // 9042 BEQ 90A2
        clr(reg(0), 0x90A4);                         // 90A2 CLR R0
        c_restore(4);                                // 90A4 RTS PC
        return T.r[0];
    }
    clr(reg(5), 0x9046);                             // 9044 CLR R5      divisor sign
    clr(reg(4), 0x9048);                             // 9046 CLR R4      dividend sign
    tst(reg(1), 0x904A);                             // 9048 TST R1
    if (!bge(0x9050, 0x904C)) {                      // 904A BGE 9050
        neg(reg(1), 0x904E);                         // 904C NEG R1
        inc(reg(4), 0x9050);                         // 904E INC R4
    }
    tst(reg(0), 0x9052);                             // 9050 TST R0
    if (!bge(0x9058, 0x9054)) {                      // 9052 BGE 9058
        neg(reg(0), 0x9056);                         // 9054 NEG R0
        inc(reg(5), 0x9058);                         // 9056 INC R5
    }
    clr(reg(3), 0x905A);                             // 9058 CLR R3      shift count
    bool shifted_out = false;
    for (;;) {
        cmp(reg(0), reg(1), 0x905C);                 // 905A CMP R0,R1
        if (bge(0x906A, 0x905E)) break;              // 905C BGE 906A
        bit(imm(0x4000), reg(0), 0x9062);            // 905E BIT #40000,R0
        if (bne(0x906A, 0x9064)) break;              // 9062 BNE 906A
        asl(reg(0), 0x9066);                         // 9064 ASL R0
        inc(reg(3), 0x9068);                         // 9066 INC R3
        if (T.r[0] == 0) {                           // the -32768 divisor: see above
            shifted_out = true;
            break;
        }
        br(0x905A);                                  // 9068 BR 905A
    }
    if (shifted_out) {
        T.r[2] = 0;
        T.r[3] = 0;
    } else {
        clr(reg(2), 0x906C);                         // 906A CLR R2      quotient
        for (;;) {
            asl(reg(2), 0x906E);                     // 906C ASL R2
            cmp(reg(1), reg(0), 0x9070);             // 906E CMP R1,R0
            if (!blt(0x9078, 0x9072)) {              // 9070 BLT 9078
                inc(reg(2), 0x9074);                 // 9072 INC R2
                sub(reg(0), reg(1), 0x9076);         // 9074 SUB R0,R1
                if (beq(0x9080, 0x9078)) break;      // 9076 BEQ 9080
            }
            dec(reg(3), 0x907A);                     // 9078 DEC R3
            if (bmi(0x9080, 0x907C)) break;          // 907A BMI 9080
            asr(reg(0), 0x907E);                     // 907C ASR R0
            br(0x906C);                              // 907E BR 906C
        }
    }
    tst(idx(SP, 14), 0x9084);                        // 9080 TST 14(SP)  mode
    if (!beq(0x9090, 0x9086)) {                      // 9084 BEQ 9090
        tst(reg(4), 0x9088);                         // 9086 TST R4
        if (!beq(0x908C, 0x908A))                    // 9088 BEQ 908C
            neg(reg(1), 0x908C);                     // 908A NEG R1
        mov(reg(1), reg(0), 0x908E);                 // 908C MOV R1,R0   remainder
        br(0x90A4);                                  // 908E BR 90A4
    } else {
        cmp(reg(4), reg(5), 0x9092);                 // 9090 CMP R4,R5
        if (!beq(0x9096, 0x9094))                    // 9092 BEQ 9096
            neg(reg(2), 0x9096);                     // 9094 NEG R2
        for (;;) {                                   // the places left when the loop stopped early
            dec(reg(3), 0x9098);                     // 9096 DEC R3
            if (bmi(0x909E, 0x909A)) break;          // 9098 BMI 909E
            asl(reg(2), 0x909C);                     // 909A ASL R2
            br(0x9096);                              // 909C BR 9096
        }
        mov(reg(2), reg(0), 0x90A0);                 // 909E MOV R2,R0   quotient
        br(0x90A4);                                  // 90A0 BR 90A4
    }
    c_restore(4);                                    // 90A4 RTS PC
    return T.r[0];
}

// F:90A6: stack argument 1 divided by argument 0; R0 = the quotient.
u16 divide(const Args&) {
    clr(pre(SP), 0x90A8);                            // 90A6 CLR -(SP)   mode 0
    jsr(0x90AC, DIVIDE_EXT);                         // 90A8 JSR PC,@#9034
    drop(0x90AC);                                    // 90AC TST (SP)+
    rts();                                           // 90AE RTS PC
    return T.r[0];
}

// F:90B0: the remainder of the same division; the mode word pushed is the PC, 0x90B2.
u16 modulo(const Args&) {
    mov(pc_reg(0x90B2), pre(SP), 0x90B2);            // 90B0 MOV PC,-(SP)
    jsr(0x90B6, DIVIDE_EXT);                         // 90B2 JSR PC,@#9034
    drop(0x90B6);                                    // 90B6 TST (SP)+
    rts();                                           // 90B8 RTS PC
    return T.r[0];
}

// F:8134: a fixed busy loop of 378 cycles; R0 = 0.
void short_delay() {
    mov(imm(20), reg(0), 0x8138);                    // 8134 MOV #20,R0
    while (sob(0, 0x8138, 0x813A)) {                 // 8138 SOB R0,8138
    }
    rts();                                           // 813A RTS PC
}

// F:8D74: waits for stack argument 0 vertical blanks (none for 0 or less). R1 preserved.
u16 wait_frames(const Args&) {
    mov(reg(1), pre(SP), 0x8D76);                    // 8D74 MOV R1,-(SP)
    mov(idx(SP, 4), reg(1), 0x8D7A);                 // 8D76 MOV 4(SP),R1
    if (!ble(0x8D82, 0x8D7C)) {                      // 8D7A BLE 8D82
        do {
            jsr(0x8D80, WAIT_VBLANK);                // 8D7C JSR PC,@#8D50
        } while (sob(1, 0x8D7C, 0x8D82));            // 8D80 SOB R1,8D7C
    }
    mov(post(SP), reg(1), 0x8D84);                   // 8D82 MOV (SP)+,R1
    rts();                                           // 8D84 RTS PC
    return T.r[0];
}

}  // namespace

// Registration table of this file's routines.
const Routine* routines_flow(int& count) {
    static const Routine table[] = {
        {"F", 0x9034, "divide_ext", divide_ext, nullptr, 0, 0},
        {"F", 0x90A6, "divide", divide, nullptr, 0, 0},
        {"F", 0x90B0, "modulo", modulo, nullptr, 0, 0},
        {"F", 0x8AB6, "draw_string_large", nullptr, draw_string_large, REGISTER, 0},
        {"F", 0x8B04, "draw_string_small", nullptr, draw_string_small, REGISTER, 0},
        {"F", 0x8134, "short_delay", nullptr, short_delay, REGISTER, 0},
        {"F", 0x8F50, "expect_answer_aa", nullptr, expect_answer_aa, REGISTER | WAITS, 0},
        {"F", 0x8F62, "expect_answer_55", nullptr, expect_answer_55, REGISTER | WAITS, 0},
        {"F", 0x8F0C, "read_sound_bytes", read_sound_bytes, nullptr, WAITS, 0},
        {"F", 0x8D86, "read_controller", nullptr, read_controller, REGISTER | WAITS, 0},
        {"F", 0x910C, "read_sound_status", nullptr, read_sound_status, REGISTER | WAITS, 0},
        {"F", 0x8D74, "wait_frames", wait_frames, nullptr, WAITS, 0},
        {"F", 0x8F74, "wipe_screen_out", wipe_screen_out, nullptr, WAITS, 0},
        {"F", 0x8FD0, "wipe_screen_in", wipe_screen_in, nullptr, WAITS, 0},
        {"F", 0x8A9E, "show_sound_fault", nullptr, show_sound_fault, REGISTER, 0},
        {"F", 0x9182, "queue_four_sounds", nullptr, queue_four_sounds, REGISTER, 0},
    };
    count = static_cast<int>(std::size(table));
    return table;
}

}  // namespace logic
