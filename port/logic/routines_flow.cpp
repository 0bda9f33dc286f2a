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
constexpr u16 TOWN_MUSIC = 0x5BD2;  // A5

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
        resume_at(0x9080);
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


// ---------------------------------------------------------------------------------------------
// Sprite lists.

constexpr u16 MO_WORDS = 0x3800;                    // motion-object entry words, page 0
constexpr u16 MO_LINK = 0x3806;                     // link word of the entry at offset c
constexpr u16 LINK_KEEP = 0x07FE;                   // BIC mask keeping bits 0 and 11-15
constexpr u16 TERMINATOR = 0x03F8;                  // offset of entry 127
constexpr u16 LIST_LINKED_BITS = 0xFD7C, LIST_SECOND_BITS = 0xFD7E;
constexpr u16 UNLINK_SPRITES = 0xACE6, LINK_SPRITES = 0xAE02, SPRITE_IN_FRONT = 0xAD70;

// Object A's chain (register a) continues with object B's (register b), at pc: nine
// instructions, 28 bytes; R0, R4 and R5 changed.
void relink(u16 pc, int a, int b) {
    auto at_ = [pc](int offset) { return static_cast<u16>(pc + offset); };
    mov(reg(a), reg(0), at_(2));                              // +0  MOV Ra,R0
    asl(reg(0), at_(4));                                      // +2  ASL R0
    mov(idx(0, ram::sprite_last), reg(4), at_(8));            // +4  MOV 0908(R0),R4
    mov(idx(4, MO_LINK), reg(0), at_(12));                    // +8  MOV 3806(R4),R0
    bic(imm(LINK_KEEP), reg(0), at_(16));                     // +12 BIC #3776,R0
    mov(reg(b), reg(5), at_(18));                             // +16 MOV Rb,R5
    asl(reg(5), at_(20));                                     // +18 ASL R5
    bis(idx(5, ram::sprite_first), reg(0), at_(24));          // +20 BIS 0888(R5),R0
    mov(reg(0), idx(4, MO_LINK), at_(28));                    // +24 MOV R0,3806(R4)
}

// F:ACE6: takes object (argument 0) off list (argument 1) and frees its entries. R1-R5 kept in
// the frame (arguments at 14(SP) and 16(SP)).
u16 unlink_sprites(const Args&) {
    c_save(4, 0xACEA);                                        // ACE6 JSR R1,@#F162
    mov(idx(SP, 14), reg(1), 0xACEE);                         // ACEA MOV 16(SP),R1  id
    movb(idx(1, ram::sprite_prev), reg(2), 0xACF2);           // ACEE MOVB 0848(R1),R2  p
    movb(idx(1, ram::sprite_next), reg(3), 0xACF6);           // ACF2 MOVB 0808(R1),R3  n
    tst(reg(2), 0xACF8);                                      // ACF6 TST R2
    if (!bpl(0xAD0C, 0xACFA)) {                               // ACF8 BPL AD0C
        mov(idx(SP, 16), reg(0), 0xACFE);                     // ACFA MOV 20(SP),R0
        movb(reg(3), idx(0, ram::sprite_heads), 0xAD02);      // ACFE MOVB R3,0988(R0)
        tst(reg(3), 0xAD04);                                  // AD02 TST R3
        if (!bmi(0xAD3A, 0xAD06)) {                           // AD04 BMI AD3A
            movb(reg(2), idx(3, ram::sprite_prev), 0xAD0A);   // AD06 MOVB R2,0848(R3)
            br(0xAD3A);                                       // AD0A BR AD3A
        }
    } else {
        movb(reg(3), idx(2, ram::sprite_next), 0xAD10);       // AD0C MOVB R3,0808(R2)
        mov(reg(2), reg(0), 0xAD12);                          // AD10 MOV R2,R0
        asl(reg(0), 0xAD14);                                  // AD12 ASL R0
        mov(idx(0, ram::sprite_last), reg(4), 0xAD18);        // AD14 MOV 0908(R0),R4
        mov(idx(4, MO_LINK), reg(0), 0xAD1C);                 // AD18 MOV 3806(R4),R0
        bic(imm(LINK_KEEP), reg(0), 0xAD20);                  // AD1C BIC #3776,R0
        tst(reg(3), 0xAD22);                                  // AD20 TST R3
        if (!bmi(0xAD32, 0xAD24)) {                           // AD22 BMI AD32
            mov(reg(3), reg(5), 0xAD26);                      // AD24 MOV R3,R5
            asl(reg(5), 0xAD28);                              // AD26 ASL R5
            bis(idx(5, ram::sprite_first), reg(0), 0xAD2C);   // AD28 BIS 0888(R5),R0
            movb(reg(2), idx(3, ram::sprite_prev), 0xAD30);   // AD2C MOVB R2,0848(R3)
            br(0xAD36);                                       // AD30 BR AD36
        } else {
            bis(imm(TERMINATOR), reg(0), 0xAD36);             // AD32 BIS #1770,R0
        }
        mov(reg(0), idx(4, MO_LINK), 0xAD3A);                 // AD36 MOV R0,3806(R4)
    }
    mov(reg(1), reg(2), 0xAD3C);                              // AD3A MOV R1,R2
    bic(imm(0xFFE0), reg(2), 0xAD40);                         // AD3C BIC #177740,R2
    mov(idx(SP, 16), reg(0), 0xAD44);                         // AD40 MOV 20(SP),R0
    movb(idx(0, LIST_LINKED_BITS), reg(0), 0xAD48);           // AD44 MOVB FD7C(R0),R0
    bicb(reg(0), idx(2, ram::obj_flags), 0xAD4C);             // AD48 BICB R0,0490(R2)
    mov(reg(1), reg(0), 0xAD4E);                              // AD4C MOV R1,R0
    asl(reg(0), 0xAD50);                                      // AD4E ASL R0
    mov(idx(0, ram::sprite_first), reg(2), 0xAD54);           // AD50 MOV 0888(R0),R2  e
    mov(idx(0, ram::sprite_last), reg(3), 0xAD58);            // AD54 MOV 0908(R0),R3
    for (;;) {
        mov(idx(2, MO_LINK), reg(4), 0xAD5C);                 // AD58 MOV 3806(R2),R4
        bic(imm(0xF807), reg(4), 0xAD60);                     // AD5C BIC #174007,R4
        clr(idx(2, MO_LINK), 0xAD64);                         // AD60 CLR 3806(R2)
        cmp(reg(2), reg(3), 0xAD66);                          // AD64 CMP R2,R3
        if (beq(0xAD6C, 0xAD68)) break;                       // AD66 BEQ AD6C
        mov(reg(4), reg(2), 0xAD6A);                          // AD68 MOV R4,R2
        br(0xAD58);                                           // AD6A BR AD58
    }
    c_restore(4);                                             // AD6C RTS PC
    return T.r[0];
}

// F:AD70: R0 = 1 when object A (R0) stays in front of object B (R1), else 0: skater parts by
// slot; the skater against the object he stands on; else by the shapes' depth corners on the
// screen. R1-R4 kept in the frame.
void sprite_in_front() {
    c_save(3, 0xAD74);                                        // AD70 JSR R1,@#F152
    bic(imm(0xFFE0), reg(0), 0xAD78);                         // AD74 BIC #177740,R0
    bic(imm(0xFFE0), reg(1), 0xAD7C);                         // AD78 BIC #177740,R1
    bool front = false, decided = false;
    cmp(reg(0), imm(4), 0xAD80);                              // AD7C CMP R0,#4
    if (!bge(0xAD9A, 0xAD82)) {                               // AD80 BGE AD9A
        cmp(reg(1), imm(4), 0xAD86);                          // AD82 CMP R1,#4
        if (!bge(0xAD8E, 0xAD88)) {                           // AD86 BGE AD8E
            cmp(reg(0), reg(1), 0xAD8A);                      // AD88 CMP R0,R1
            decided = true;
            front = blt(0xADF4, 0xAD8C);                      // AD8A BLT ADF4
            if (!front) br(0xADFA);                           // AD8C BR ADFA
        } else {
            movb(at(ram::contact_object), reg(2), 0xAD92);    // AD8E MOVB @#contact_object,R2
            cmp(reg(1), reg(2), 0xAD94);                      // AD92 CMP R1,R2
            if (beq(0xADFA, 0xAD96)) {                        // AD94 BEQ ADFA
                decided = true;
            } else {
                clr(reg(0), 0xAD98);                          // AD96 CLR R0
                br(0xADAA);                                   // AD98 BR ADAA
            }
        }
    } else {
        cmp(reg(1), imm(4), 0xAD9E);                          // AD9A CMP R1,#4
        if (!bge(0xADAA, 0xADA0)) {                           // AD9E BGE ADAA
            movb(at(ram::contact_object), reg(2), 0xADA4);    // ADA0 MOVB @#contact_object,R2
            cmp(reg(0), reg(2), 0xADA6);                      // ADA4 CMP R0,R2
            if (beq(0xADF4, 0xADA8)) {                        // ADA6 BEQ ADF4
                decided = front = true;
            } else {
                clr(reg(1), 0xADAA);                          // ADA8 CLR R1
            }
        }
    }
    if (!decided) {
        mov(reg(0), reg(2), 0xADAC);                          // ADAA MOV R0,R2
        asl(reg(2), 0xADAE);                                  // ADAC ASL R2
        mov(idx(2, ram::obj_shape), reg(3), 0xADB2);          // ADAE MOV 03F0(R2),R3  SA
        if (beq(0xADF4, 0xADB4)) {                            // ADB2 BEQ ADF4
            front = true;
        } else {
            mov(reg(1), reg(4), 0xADB6);                      // ADB4 MOV R1,R4
            asl(reg(4), 0xADB8);                              // ADB6 ASL R4
            mov(idx(4, ram::obj_shape), reg(1), 0xADBC);      // ADB8 MOV 03F0(R4),R1  SB
            if (!beq(0xADFA, 0xADBE)) {                       // ADBC BEQ ADFA
                mov(idx(2, ram::obj_screen_x), reg(0), 0xADC2);   // ADBE MOV 0630(R2),R0
                add(idx(3, 8), reg(0), 0xADC6);                   // ADC2 ADD 10(R3),R0
                sub(idx(4, ram::obj_screen_x), reg(0), 0xADCA);   // ADC6 SUB 0630(R4),R0
                sub(idx(1, 8), reg(0), 0xADCE);                   // ADCA SUB 10(R1),R0
                if (!bmi(0xADE2, 0xADD0)) {                       // ADCE BMI ADE2
                    mov(idx(2, ram::obj_screen_y), reg(0), 0xADD4);   // ADD0 MOV 0670(R2),R0
                    add(idx(3, 10), reg(0), 0xADD8);                  // ADD4 ADD 12(R3),R0
                    sub(idx(4, ram::obj_screen_y), reg(0), 0xADDC);   // ADD8 SUB 0670(R4),R0
                    sub(idx(1, 12), reg(0), 0xADE0);                  // ADDC SUB 14(R1),R0
                    br(0xADF2);                                       // ADE0 BR ADF2
                } else {
                    mov(idx(2, ram::obj_screen_y), reg(0), 0xADE6);   // ADE2 MOV 0670(R2),R0
                    add(idx(3, 12), reg(0), 0xADEA);                  // ADE6 ADD 14(R3),R0
                    sub(idx(4, ram::obj_screen_y), reg(0), 0xADEE);   // ADEA SUB 0670(R4),R0
                    sub(idx(1, 10), reg(0), 0xADF2);                  // ADEE SUB 12(R1),R0
                }
                front = !bmi(0xADFA, 0xADF4);                 // ADF2 BMI ADFA
            }
        }
    }
    if (front) {
        mov(imm(1), reg(0), 0xADF8);                          // ADF4 MOV #1,R0
        br(0xADFC);                                           // ADF8 BR ADFC
    } else {
        clr(reg(0), 0xADFC);                                  // ADFA CLR R0
    }
    c_restore(3);                                             // ADFC RTS PC
}

// F:AE02: chains object (argument 0) into free entries from entry 1 on, one per piece, and
// inserts it into list (argument 1) before the first object it is in front of. R1-R5 kept in
// the frame (arguments at 14(SP) and 16(SP)). The search for free entries has no bound.
u16 link_sprites(const Args&) {
    c_save(4, 0xAE06);                                        // AE02 JSR R1,@#F162
    mov(idx(SP, 14), reg(1), 0xAE0A);                         // AE06 MOV 16(SP),R1  id
    mov(reg(1), reg(2), 0xAE0C);                              // AE0A MOV R1,R2
    bic(imm(0xFFE0), reg(2), 0xAE10);                         // AE0C BIC #177740,R2  slot
    mov(idx(SP, 16), reg(3), 0xAE14);                         // AE10 MOV 20(SP),R3  list
    bisb(idx(3, LIST_LINKED_BITS), idx(2, ram::obj_flags), 0xAE1A);  // AE14 BISB FD7C(R3),0490(R2)
    bisb(idx(3, LIST_SECOND_BITS), idx(2, ram::obj_flags), 0xAE20);  // AE1A BISB FD7E(R3),0490(R2)
    bicb(imm(4), idx(2, ram::obj_flags2), 0xAE26);            // AE20 BICB #4,04B0(R2)
    clr(reg(4), 0xAE28);                                      // AE26 CLR R4  first
    mov(imm(8), reg(5), 0xAE2C);                              // AE28 MOV #10,R5  c
    clr(reg(0), 0xAE2E);                                      // AE2C CLR R0
    bisb(idx(2, ram::obj_sprite_req), reg(0), 0xAE32);        // AE2E BISB 04D0(R2),R0  count
    if (!beq(0xAE62, 0xAE34)) {                               // AE32 BEQ AE62
        do {
            for (;;) {
                tst(idx(5, MO_LINK), 0xAE38);                 // AE34 TST 3806(R5)
                if (beq(0xAE40, 0xAE3A)) break;               // AE38 BEQ AE40
                add(imm(8), reg(5), 0xAE3E);                  // AE3A ADD #10,R5
                br(0xAE34);                                   // AE3E BR AE34
            }
            tst(reg(4), 0xAE42);                              // AE40 TST R4
            if (!bne(0xAE48, 0xAE44)) {                       // AE42 BNE AE48
                mov(reg(5), reg(4), 0xAE46);                  // AE44 MOV R5,R4
                br(0xAE4C);                                   // AE46 BR AE4C
            } else {
                mov(reg(5), idx(3, MO_LINK), 0xAE4C);         // AE48 MOV R5,3806(R3)
            }
            clr(idx(5, MO_WORDS), 0xAE50);                    // AE4C CLR 3800(R5)
            clr(idx(5, MO_WORDS + 0x400), 0xAE54);            // AE50 CLR 3C00(R5)
            clr(idx(5, MO_WORDS + 2), 0xAE58);                // AE54 CLR 3802(R5)
            mov(reg(5), reg(3), 0xAE5A);                      // AE58 MOV R5,R3  previous
            add(imm(8), reg(5), 0xAE5E);                      // AE5A ADD #10,R5
            dec(reg(0), 0xAE60);                              // AE5E DEC R0
        } while (bne(0xAE34, 0xAE62));                        // AE60 BNE AE34
    }
    mov(reg(1), reg(0), 0xAE64);                              // AE62 MOV R1,R0
    asl(reg(0), 0xAE66);                                      // AE64 ASL R0
    mov(reg(4), idx(0, ram::sprite_first), 0xAE6A);           // AE66 MOV R4,0888(R0)
    mov(reg(3), idx(0, ram::sprite_last), 0xAE6E);            // AE6A MOV R3,0908(R0)
    mov(imm(TERMINATOR | 1), idx(3, MO_LINK), 0xAE74);        // AE6E MOV #1771,3806(R3)
    mov(imm(0xFFFF), reg(2), 0xAE78);                         // AE74 MOV #177777,R2  prev
    mov(idx(SP, 16), reg(3), 0xAE7C);                         // AE78 MOV 20(SP),R3
    movb(idx(3, ram::sprite_heads), reg(3), 0xAE80);          // AE7C MOVB 0988(R3),R3  cur
    for (;;) {
        if (bmi(0xAEF2, 0xAE82)) {                            // AE80 BMI AEF2
            tst(reg(2), 0xAEF4);                              // AEF2 TST R2
            if (!bpl(0xAF00, 0xAEF6)) {                       // AEF4 BPL AF00
                mov(idx(SP, 16), reg(0), 0xAEFA);             // AEF6 MOV 20(SP),R0
                movb(reg(1), idx(0, ram::sprite_heads), 0xAEFE);  // AEFA MOVB R1,0988(R0)
                br(0xAF20);                                   // AEFE BR AF20
            } else {
                movb(reg(1), idx(2, ram::sprite_next), 0xAF04);   // AF00 MOVB R1,0808(R2)
                relink(0xAF04, 2, 1);                         // AF04-AF1F
            }
            movb(reg(2), idx(1, ram::sprite_prev), 0xAF24);   // AF20 MOVB R2,0848(R1)
            movb(reg(3), idx(1, ram::sprite_next), 0xAF28);   // AF24 MOVB R3,0808(R1)
            break;
        }
        mov(reg(1), reg(0), 0xAE84);                          // AE82 MOV R1,R0
        mov(reg(1), pre(SP), 0xAE86);                         // AE84 MOV R1,-(SP)
        mov(reg(3), reg(1), 0xAE88);                          // AE86 MOV R3,R1
        jsr(0xAE8C, SPRITE_IN_FRONT);                         // AE88 JSR PC,@#AD70
        mov(post(SP), reg(1), 0xAE8E);                        // AE8C MOV (SP)+,R1
        tst(reg(0), 0xAE90);                                  // AE8E TST R0
        if (bne(0xAE9A, 0xAE92)) {                            // AE90 BNE AE9A
            tst(reg(2), 0xAE9C);                              // AE9A TST R2
            if (!bpl(0xAEA8, 0xAE9E)) {                       // AE9C BPL AEA8
                mov(idx(SP, 16), reg(0), 0xAEA2);             // AE9E MOV 20(SP),R0
                movb(reg(1), idx(0, ram::sprite_heads), 0xAEA6);  // AEA2 MOVB R1,0988(R0)
                br(0xAEC8);                                   // AEA6 BR AEC8
            } else {
                movb(reg(1), idx(2, ram::sprite_next), 0xAEAC);   // AEA8 MOVB R1,0808(R2)
                relink(0xAEAC, 2, 1);                         // AEAC-AEC7
            }
            movb(reg(1), idx(3, ram::sprite_prev), 0xAECC);   // AEC8 MOVB R1,0848(R3)
            movb(reg(3), idx(1, ram::sprite_next), 0xAED0);   // AECC MOVB R3,0808(R1)
            relink(0xAED0, 1, 3);                             // AED0-AEEB
            movb(reg(2), idx(1, ram::sprite_prev), 0xAEF0);   // AEEC MOVB R2,0848(R1)
            br(0xAF28);                                       // AEF0 BR AF28
            break;
        }
        mov(reg(3), reg(2), 0xAE94);                          // AE92 MOV R3,R2
        movb(idx(3, ram::sprite_next), reg(3), 0xAE98);       // AE94 MOVB 0808(R3),R3
        br(0xAE80);                                           // AE98 BR AE80
    }
    c_restore(4);                                             // AF28 RTS PC
    return T.r[0];
}

// F:AF32: one bubble pass over the list sprite_half: each object not in front of its follower
// is swapped past it. The new follower's number waits on the stack during a swap.
void sort_sprite_list() {
    clr(reg(0), 0xAF34);                                      // AF32 CLR R0
    bisb(at(ram::sprite_half), reg(0), 0xAF38);               // AF34 BISB @#sprite_half,R0
    movb(idx(0, ram::sprite_heads), reg(2), 0xAF3C);          // AF38 MOVB 0988(R0),R2  a
    if (bmi(0xAFEC, 0xAF3E)) return rts();                    // AF3C BMI AFEC; AFEC RTS PC
    movb(idx(2, ram::sprite_next), reg(3), 0xAF42);           // AF3E MOVB 0808(R2),R3  b
    for (;;) {
        tst(reg(3), 0xAF44);                                  // AF42 TST R3
        if (bmi(0xAFEC, 0xAF46)) break;                       // AF44 BMI AFEC
        mov(reg(2), reg(0), 0xAF48);                          // AF46 MOV R2,R0
        mov(reg(3), reg(1), 0xAF4A);                          // AF48 MOV R3,R1
        jsr(0xAF4E, SPRITE_IN_FRONT);                         // AF4A JSR PC,@#AD70
        tst(reg(0), 0xAF50);                                  // AF4E TST R0
        if (!beq(0xAF5A, 0xAF52)) {                           // AF50 BEQ AF5A
            mov(reg(3), reg(2), 0xAF54);                      // AF52 MOV R3,R2
            movb(idx(3, ram::sprite_next), reg(3), 0xAF58);   // AF54 MOVB 0808(R3),R3
            br(0xAF42);                                       // AF58 BR AF42
            continue;
        }
        movb(idx(2, ram::sprite_prev), reg(1), 0xAF5E);       // AF5A MOVB 0848(R2),R1  p
        if (!bpl(0xAF6C, 0xAF60)) {                           // AF5E BPL AF6C
            clr(reg(0), 0xAF62);                              // AF60 CLR R0
            bisb(at(ram::sprite_half), reg(0), 0xAF66);       // AF62 BISB @#sprite_half,R0
            movb(reg(3), idx(0, ram::sprite_heads), 0xAF6A);  // AF66 MOVB R3,0988(R0)
            br(0xAF8C);                                       // AF6A BR AF8C
        } else {
            movb(reg(3), idx(1, ram::sprite_next), 0xAF70);   // AF6C MOVB R3,0808(R1)
            relink(0xAF70, 1, 3);                             // AF70-AF8B
        }
        movb(reg(1), idx(3, ram::sprite_prev), 0xAF90);       // AF8C MOVB R1,0848(R3)
        movb(idx(3, ram::sprite_next), reg(1), 0xAF94);       // AF90 MOVB 0808(R3),R1  c
        mov(reg(1), pre(SP), 0xAF96);                         // AF94 MOV R1,-(SP)
        mov(reg(2), reg(0), 0xAF98);                          // AF96 MOV R2,R0
        asl(reg(0), 0xAF9A);                                  // AF98 ASL R0
        mov(idx(0, ram::sprite_last), reg(4), 0xAF9E);        // AF9A MOV 0908(R0),R4
        mov(idx(4, MO_LINK), reg(0), 0xAFA2);                 // AF9E MOV 3806(R4),R0
        bic(imm(LINK_KEEP), reg(0), 0xAFA6);                  // AFA2 BIC #3776,R0
        tst(reg(1), 0xAFA8);                                  // AFA6 TST R1
        if (!bmi(0xAFB8, 0xAFAA)) {                           // AFA8 BMI AFB8
            movb(reg(2), idx(1, ram::sprite_prev), 0xAFAE);   // AFAA MOVB R2,0848(R1)
            mov(reg(1), reg(5), 0xAFB0);                      // AFAE MOV R1,R5
            asl(reg(5), 0xAFB2);                              // AFB0 ASL R5
            bis(idx(5, ram::sprite_first), reg(0), 0xAFB6);   // AFB2 BIS 0888(R5),R0
            br(0xAFBC);                                       // AFB6 BR AFBC
        } else {
            bis(imm(TERMINATOR), reg(0), 0xAFBC);             // AFB8 BIS #1770,R0
        }
        mov(reg(0), idx(4, MO_LINK), 0xAFC0);                 // AFBC MOV R0,3806(R4)
        movb(reg(1), idx(2, ram::sprite_next), 0xAFC4);       // AFC0 MOVB R1,0808(R2)
        movb(reg(2), idx(3, ram::sprite_next), 0xAFC8);       // AFC4 MOVB R2,0808(R3)
        relink(0xAFC8, 3, 2);                                 // AFC8-AFE3
        movb(reg(3), idx(2, ram::sprite_prev), 0xAFE8);       // AFE4 MOVB R3,0848(R2)
        mov(post(SP), reg(3), 0xAFEA);                        // AFE8 MOV (SP)+,R3  b = c
        br(0xAF42);                                           // AFEA BR AF42
    }
    rts();                                                    // AFEC RTS PC
}

// F:AFF0: applies the queued piece counts to list 0 (relinking objects linked there); a
// request is done when list 1 has no change pending for it either.
void process_sprite_requests() {
    tstb(at(ram::sprite_req_count), 0xAFF4);                  // AFF0 TSTB @#sprite_req_count
    if (beq(0xB034, 0xAFF6)) return rts();                    // AFF4 BEQ B034; B034 RTS PC
    mov(imm(4), reg(1), 0xAFFA);                              // AFF6 MOV #4,R1
    do {
        movb(idx(1, ram::piece_queue_slots - 1), reg(2), 0xAFFE);  // AFFA MOVB 0989(R1),R2  s
        if (beq(0xB032, 0xB000)) continue;                    // AFFE BEQ B032
        movb(idx(1, ram::piece_queue_counts - 1), idx(2, ram::obj_sprite_req), 0xB006);  // B000
        bitb(imm(2), idx(2, ram::obj_flags), 0xB00C);         // B006 BITB #2,0490(R2)
        if (!beq(0xB01C, 0xB00E)) {                           // B00C BEQ B01C
            clr(pre(SP), 0xB010);                             // B00E CLR -(SP)  list 0
            mov(reg(2), pre(SP), 0xB012);                     // B010 MOV R2,-(SP)
            jsr(0xB016, UNLINK_SPRITES);                      // B012 JSR PC,@#ACE6
            jsr(0xB01A, LINK_SPRITES);                        // B016 JSR PC,@#AE02
            drop2(0xB01A);                                    // B01A CMP (SP)+,(SP)+
        }
        bicb(imm(0x20), idx(2, ram::obj_flags), 0xB022);      // B01C BICB #40,0490(R2)
        bitb(imm(0x40), idx(2, ram::obj_flags), 0xB028);      // B022 BITB #100,0490(R2)
        if (!bne(0xB032, 0xB02A)) {                           // B028 BNE B032
            decb(at(ram::sprite_req_count), 0xB02E);          // B02A DECB @#sprite_req_count
            clrb(idx(1, ram::piece_queue_slots - 1), 0xB032); // B02E CLRB 0989(R1)
        }
    } while (sob(1, 0xAFFA, 0xB034));                         // B032 SOB R1,AFFA
    rts();                                                    // B034 RTS PC
}

// ---------------------------------------------------------------------------------------------
// The text-script interpreter.

constexpr u16 MESSAGE_BOX = 0x4D30, DRAW_TILE_BLOCK = 0xEAD4, PARK_AT_AREA = 0x5326;
constexpr u16 DRAW_STRING_SMALL = 0x8B04, NEXT_RANDOM = 0x9152, PARK_LEVEL = 0x90BA;
constexpr u16 MUL16 = 0x80D8, PRINT_NUMBER_LARGE = 0xBA9A, PRINT_NUMBER_SMALL = 0xBA96;
constexpr u16 SCRIPT_LOOP = 0xAA44, LARGE_STRING = 0xAAA2, STRING_PAIR = 0xAACA;
constexpr u16 SCRIPT_END = 0xAAF0, NUMBER_POSITION = 0xABCC, FORMAT_DONE = 0xAC1A;
constexpr u16 PRINT_LARGE = 0xACB4, PRINT_SMALL = 0xACCC;

// The medal of the current park level into R1, at pc (AA74 and AB34 hold the same code): the
// medal byte of the park level (second row while flow_mode is 2), bits 6-7.
void medal_of_park_level(u16 pc) {
    auto at_ = [pc](int offset) { return static_cast<u16>(pc + offset); };
    clr(reg(1), at_(2));                                            // +0  CLR R1
    bisb(at(ram::park_level), reg(1), at_(6));                      // +2  BISB @#park_level,R1
    cmpb(at(ram::flow_mode), imm(2), at_(12));                      // +6  CMPB @#flow_mode,#2
    if (!bne(at_(20), at_(14))) {                                   // +12 BNE +20
        movb(idx(1, ram::medal_levels + 1), reg(1), at_(18));       // +14 MOVB 0262(R1),R1
        br(at_(24));                                                // +18 BR +24
    } else {
        movb(idx(1, ram::medal_levels), reg(1), at_(24));           // +20 MOVB 0261(R1),R1
    }
    for (int k = 0; k < 6; ++k) asr(reg(1), at_(26 + 2 * k));       // +24 ASR R1 (x6)
    bic(imm(0xFFFC), reg(1), at_(40));                              // +36 BIC #177774,R1
}

// F:AAA2: large(R0), back to the command loop.
void large_string() {
    jsr(0xAAA6, DRAW_STRING_LARGE);                                 // AAA2 JSR PC,@#8AB6
    br(SCRIPT_LOOP);                                                // AAA6 BR AA44
}

// F:AACA: large(n + 2k), large(n + 2k + 1) with R0 = k.
void string_pair() {
    asl(reg(0), 0xAACC);                                            // AACA ASL R0
    add(reg(3), reg(0), 0xAACE);                                    // AACC ADD R3,R0
    mov(reg(0), reg(3), 0xAAD0);                                    // AACE MOV R0,R3
    jsr(0xAAD4, DRAW_STRING_LARGE);                                 // AAD0 JSR PC,@#8AB6
    mov(reg(3), reg(0), 0xAAD6);                                    // AAD4 MOV R3,R0
    inc(reg(0), 0xAAD8);                                            // AAD6 INC R0
    br(LARGE_STRING);                                               // AAD8 BR AAA2
    large_string();
}

// A string command at its handler; n = R3 = L.
void string_command(u16 handler) {
    switch (handler) {
    case 0xAA68:
        mov(reg(3), reg(0), 0xAA6A);                                // AA68 MOV R3,R0
        br(LARGE_STRING);                                           // AA6A BR AAA2
        return large_string();
    case 0xAA6C:
        mov(reg(3), reg(0), 0xAA6E);                                // AA6C MOV R3,R0
        jsr(0xAA72, DRAW_STRING_SMALL);                             // AA6E JSR PC,@#8B04
        return br(SCRIPT_LOOP);                                     // AA72 BR AA44
    case 0xAA74:
        medal_of_park_level(0xAA74);                                // AA74-AA9B
        mov(reg(3), reg(0), 0xAA9E);                                // AA9C MOV R3,R0
        add(reg(1), reg(0), 0xAAA0);                                // AA9E ADD R1,R0
        dec(reg(0), 0xAAA2);                                        // AAA0 DEC R0
        return large_string();
    case 0xAAAA:
        jsr(0xAAAE, PARK_AT_AREA);                                  // AAAA JSR PC,@#5326
        break;
    case 0xAAB2:
        movb(at(ram::parks_state), reg(0), 0xAAB6);                 // AAB2 MOVB @#parks_state,R0
        break;
    case 0xAABA:
        movb(at(ram::medal_levels), reg(0), 0xAABE);                // AABA MOVB @#0261,R0
        break;
    case 0xAAC2:
        jsr(0xAAC6, NEXT_RANDOM);                                   // AAC2 JSR PC,@#9152
        bic(imm(0xFFFE), reg(0), STRING_PAIR);                      // AAC6 BIC #177776,R0
        return string_pair();
    case 0xAAE6:
        mov(at(ram::text_number_args), reg(0), 0xAAEA);             // AAE6 MOV @#020A,R0
        bic(imm(0xFFFE), reg(0), 0xAAEE);                           // AAEA BIC #177776,R0
        br(STRING_PAIR);                                            // AAEE BR AACA
        return string_pair();
    default: leave_to(handler);
    }
    // AAAA, AAB2, AABA: large(n + R0).
    const u16 a = static_cast<u16>(handler + 4);
    add(reg(3), reg(0), static_cast<u16>(a + 2));                   // ADD R3,R0
    br(LARGE_STRING);                                               // BR AAA2
    large_string();
}

// A number command's value into R1 at its handler; n = R3 = L. Each goes on at F:ABCC.
void number_value(u16 handler) {
    switch (handler) {
    case 0xAB14:
        movb(at(ram::park_number), pre(SP), 0xAB18);                // AB14 MOVB @#park_number,-(SP)
        mov(reg(3), reg(0), 0xAB1A);                                // AB18 MOV R3,R0
        sub(imm(0x81), reg(0), 0xAB1E);                             // AB1A SUB #201,R0
        movb(reg(0), at(ram::park_number), 0xAB22);                 // AB1E MOVB R0,@#park_number
        jsr(0xAB26, PARK_LEVEL);                                    // AB22 JSR PC,@#90BA
        mov(reg(0), reg(1), 0xAB28);                                // AB26 MOV R0,R1
        movb(post(SP), at(ram::park_number), 0xAB2C);               // AB28 MOVB (SP)+,@#park_number
        return br(NUMBER_POSITION);                                 // AB2C BR ABCC
    case 0xAB2E:
        mov(at(ram::park_mode_words.at(3)), reg(1), 0xAB32);        // AB2E MOV @#0F38,R1
        return br(NUMBER_POSITION);                                 // AB32 BR ABCC
    case 0xAB34:
        medal_of_park_level(0xAB34);                                // AB34-AB5B
        clr(ind(SP), 0xAB5E);                                       // AB5C CLR (SP)
        movb(idx(1, 0xFE8C), ind(SP), 0xAB62);                      // AB5E MOVB FE8C(R1),(SP)
        jsr(0xAB66, PARK_LEVEL);                                    // AB62 JSR PC,@#90BA
        mov(reg(0), pre(SP), 0xAB68);                               // AB66 MOV R0,-(SP)
        jsr(0xAB6C, MUL16);                                         // AB68 JSR PC,@#80D8
        drop(0xAB6C);                                               // AB6C TST (SP)+
        mov(reg(0), reg(1), 0xAB70);                                // AB6E MOV R0,R1
        return br(NUMBER_POSITION);                                 // AB70 BR ABCC
    case 0xAB7A:
        clr(reg(0), 0xAB7C);                                        // AB7A CLR R0
        bisb(at(ram::park_level), reg(0), 0xAB80);                  // AB7C BISB @#park_level,R0
        movb(idx(0, 0xFE7C), reg(0), 0xAB84);                       // AB80 MOVB FE7C(R0),R0
        bic(imm(0xFF00), reg(0), 0xAB88);                           // AB84 BIC #177400,R0
        clr(reg(1), 0xAB8A);                                        // AB88 CLR R1
        bisb(idx(0, 0xFE70), reg(1), 0xAB8E);                       // AB8A BISB FE70(R0),R1
        return br(NUMBER_POSITION);                                 // AB8E BR ABCC
    case 0xAB90:
        clr(reg(1), 0xAB92);                                        // AB90 CLR R1
        bisb(at(ram::credits), reg(1), 0xAB96);                     // AB92 BISB @#credits,R1
        asr(reg(1), 0xAB98);                                        // AB96 ASR R1
        asr(reg(1), 0xAB9A);                                        // AB98 ASR R1
        return br(NUMBER_POSITION);                                 // AB9A BR ABCC
    case 0xAB9C:
        jsr(0xABA0, PARK_LEVEL);                                    // AB9C JSR PC,@#90BA
        mov(reg(0), reg(1), 0xABA2);                                // ABA0 MOV R0,R1
        return br(NUMBER_POSITION);                                 // ABA2 BR ABCC
    case 0xABA4:
        clr(reg(1), 0xABA6);                                        // ABA4 CLR R1
        bisb(at(ram::current_player), reg(1), 0xABAA);              // ABA6 BISB @#current_player,R1
        inc(reg(1), 0xABAC);                                        // ABAA INC R1
        return br(NUMBER_POSITION);                                 // ABAC BR ABCC
    case 0xABAE:
        mov(imm(2), reg(1), 0xABB2);                                // ABAE MOV #2,R1
        clr(reg(0), 0xABB4);                                        // ABB2 CLR R0
        bisb(at(ram::current_player), reg(0), 0xABB8);              // ABB4 BISB @#current_player,R0
        sub(reg(0), reg(1), 0xABBA);                                // ABB8 SUB R0,R1
        return br(NUMBER_POSITION);                                 // ABBA BR ABCC
    case 0xABBC:
        movb(idx(3, ram::tile_bank_b), reg(1), 0xABC0);             // ABBC MOVB 01CE(R3),R1
        if (!bmi(0xABC4, 0xABC2)) return br(NUMBER_POSITION);       // ABC0 BMI ABC4; ABC2 BR ABCC
        [[fallthrough]];
    case 0xABC4:
        clr(reg(1), 0xABC6);                                        // ABC4 CLR R1
        return br(NUMBER_POSITION);                                 // ABC6 BR ABCC
    case 0xABC8:
        mov(at(ram::score_threshold), reg(1), NUMBER_POSITION);     // ABC8 MOV @#0248,R1
        return;
    default: leave_to(handler);
    }
}

// F:ACC0: the large printer with its four words pushed, the words dropped, the next command.
void print_large_call() {
    jsr(0xACC4, PRINT_NUMBER_LARGE);                                // ACC0 JSR PC,@#BA9A
    add(imm(8), reg(SP), 0xACC8);                                   // ACC4 ADD #10,SP
    jmp(SCRIPT_LOOP);                                               // ACC8 JMP @#AA44
}

// F:ACB4 and F:ACCC: the large and small number printers with argument 4 in the scratch word
// (SP); large: R1 the low word, R0 the width, R5 the separator flag, fill 1; small: R4 the high
// word, R0 the width, R5 the separator flag, fill 0.
void print_large_tail() {
    mov(reg(1), ind(SP), 0xACB6);                                   // ACB4 MOV R1,(SP)
    clr(pre(SP), 0xACB8);                                           // ACB6 CLR -(SP)
    mov(reg(0), pre(SP), 0xACBA);                                   // ACB8 MOV R0,-(SP)
    mov(imm(1), pre(SP), 0xACBE);                                   // ACBA MOV #1,-(SP)
    mov(reg(5), pre(SP), 0xACC0);                                   // ACBE MOV R5,-(SP)
    print_large_call();
}
void print_small_tail() {
    mov(reg(4), pre(SP), 0xACCE);                                   // ACCC MOV R4,-(SP)
    mov(reg(0), pre(SP), 0xACD0);                                   // ACCE MOV R0,-(SP)
    clr(pre(SP), 0xACD2);                                           // ACD0 CLR -(SP)
    mov(reg(5), pre(SP), 0xACD4);                                   // ACD2 MOV R5,-(SP)
    jsr(0xACD8, PRINT_NUMBER_SMALL);                                // ACD4 JSR PC,@#BA96
    add(imm(8), reg(SP), 0xACDC);                                   // ACD8 ADD #10,SP
    jmp(SCRIPT_LOOP);                                               // ACDC JMP @#AA44
}

// A number format at its handler, R1 = the value.
void number_format(u16 handler) {
    switch (handler) {
    case 0xAC04:
        cmp(reg(1), imm(9), 0xAC08);                                // AC04 CMP R1,#11
        if (!bgt(0xAC12, 0xAC0A)) {                                 // AC08 BGT AC12
            mov(reg(1), reg(0), 0xAC0C);                            // AC0A MOV R1,R0
            add(imm('0'), reg(0), 0xAC10);                          // AC0C ADD #60,R0
            br(0xAC16);                                             // AC10 BR AC16
        } else {
            mov(imm(61), reg(0), 0xAC16);                           // AC12 MOV #75,R0
        }
        jsr(FORMAT_DONE, DRAW_LARGE_CHAR);                          // AC16 JSR PC,@#8B52
        return jmp(SCRIPT_LOOP);                                    // AC1A JMP @#AA44
    case 0xAC1E:
        // The 2 x 2 glyph: each cell text_attr OR its code, 0x138-0x13B.
        mov(at(ram::text_cursor), reg(0), 0xAC22);                  // AC1E MOV @#text_cursor,R0
        mov(at(ram::text_attr), reg(4), 0xAC26);                    // AC22 MOV @#text_attr,R4
        bis(imm(0x138), reg(4), 0xAC2A);                            // AC26 BIS #470,R4
        mov(reg(4), ind(0), 0xAC2C);                                // AC2A MOV R4,(R0)
        mov(reg(4), reg(5), 0xAC2E);                                // AC2C MOV R4,R5
        bis(imm(1), reg(5), 0xAC32);                                // AC2E BIS #1,R5
        mov(reg(5), idx(0, 2), 0xAC36);                             // AC32 MOV R5,2(R0)
        bis(imm(2), reg(4), 0xAC3A);                                // AC36 BIS #2,R4
        mov(reg(4), idx(0, 0x80), 0xAC3E);                          // AC3A MOV R4,200(R0)
        bis(imm(1), reg(4), 0xAC42);                                // AC3E BIS #1,R4
        mov(reg(4), idx(0, 0x82), 0xAC46);                          // AC42 MOV R4,202(R0)
        add(imm(4), at(ram::text_cursor), 0xAC4C);                  // AC46 ADD #4,@#text_cursor
        mov(reg(1), ind(SP), 0xAC4E);                               // AC4C MOV R1,(SP)
        clr(pre(SP), 0xAC50);                                       // AC4E CLR -(SP)
        mov(imm(3), pre(SP), 0xAC54);                               // AC50 MOV #3,-(SP)
        clr(pre(SP), 0xAC56);                                       // AC54 CLR -(SP)
        mov(imm(1), pre(SP), 0xAC5A);                               // AC56 MOV #1,-(SP)
        br(0xACC0);                                                 // AC5A BR ACC0
        return print_large_call();
    case 0xAC5C:
        mov(imm(4), reg(0), 0xAC60);                                // AC5C MOV #4,R0
        mov(imm(1), reg(5), 0xAC64);                                // AC60 MOV #1,R5
        br(PRINT_LARGE);                                            // AC64 BR ACB4
        return print_large_tail();
    case 0xAC66:
        mov(imm(2), reg(0), 0xAC6A);                                // AC66 MOV #2,R0
        clr(reg(5), 0xAC6C);                                        // AC6A CLR R5
        br(PRINT_LARGE);                                            // AC6C BR ACB4
        return print_large_tail();
    case 0xAC76:
        mov(at(ram::player_score), ind(SP), 0xAC7A);                // AC76 MOV @#023E,(SP)
        mov(at(ram::player_score + 2), reg(4), 0xAC7E);             // AC7A MOV @#0240,R4
        mov(imm(6), reg(0), 0xAC82);                                // AC7E MOV #6,R0
        mov(imm(1), reg(5), 0xAC86);                                // AC82 MOV #1,R5
        br(PRINT_SMALL);                                            // AC86 BR ACCC
        return print_small_tail();
    case 0xAC8A:
        mov(at(ram::player_score2), ind(SP), 0xAC8E);               // AC8A MOV @#0242,(SP)
        clr(reg(4), 0xAC90);                                        // AC8E CLR R4
        mov(imm(3), reg(0), 0xAC94);                                // AC90 MOV #3,R0
        clr(reg(5), 0xAC96);                                        // AC94 CLR R5
        br(PRINT_SMALL);                                            // AC96 BR ACCC
        return print_small_tail();
    case 0xAC9E:
        mov(reg(1), reg(0), 0xACA0);                                // AC9E MOV R1,R0
        add(imm('0'), reg(0), 0xACA4);                              // ACA0 ADD #60,R0
        jsr(0xACA8, PUT_SMALL_CHAR);                                // ACA4 JSR PC,@#8C12
        return jmp(SCRIPT_LOOP);                                    // ACA8 JMP @#AA44
    case 0xACAC:
        mov(imm(5), reg(0), 0xACB0);                                // ACAC MOV #5,R0
        mov(imm(1), reg(5), PRINT_LARGE);                           // ACB0 MOV #1,R5
        return print_large_tail();
    default: leave_to(handler);
    }
}

// F:A9FC: draws the frame of the script at stack argument 0 (a message box, or a tile block
// when the first word is 0x4000 or more as a signed number), then runs its commands up to
// 0xFFFF: strings (low byte below 0x80, dispatched by the high byte through F:FD36) and
// numbers (a value by the low byte through F:FD46, a position, a format by the high byte's
// low three bits through F:FD6C). Window B holds page 0x2800 meanwhile; both windows are put
// back. R1-R5 kept in the frame. The stack holds, from the top: the scratch word, the frame
// call's other argument, the saved bank_b_copy and bank_a_copy.
u16 run_text_script(const Args&) {
    constexpr u16 STRING_HANDLERS = 0xFD36, NUMBER_VALUES = 0xFD46, NUMBER_FORMATS = 0xFD6C;
    c_save(4, 0xAA00);                                              // A9FC JSR R1,@#F162
    push_w(ram::bank_a_copy, 0xAA04);                               // AA00 MOV @#bank_a_copy,-(SP)
    push_w(ram::bank_b_copy, 0xAA08);                               // AA04 MOV @#bank_b_copy,-(SP)
    select_bank_b(0xAA08, 0x2800);                                  // AA08 window B page B6
    mov(idx(SP, 18), reg(2), 0xAA18);                               // AA14 MOV 22(SP),R2
    cmp(ind(2), imm(0x4000), 0xAA1C);                               // AA18 CMP (R2),#40000
    if (!bge(0xAA38, 0xAA1E)) {                                     // AA1C BGE AA38
        select_bank_a(0xAA1E, 0x3800);                              // AA1E window A page A7
        mov(reg(2), pre(SP), 0xAA2C);                               // AA2A MOV R2,-(SP)
        clr(pre(SP), 0xAA2E);                                       // AA2C CLR -(SP)
        jsr(0xAA32, MESSAGE_BOX);                                   // AA2E JSR PC,@#4D30
        add(imm(4), reg(2), 0xAA36);                                // AA32 ADD #4,R2
        br(SCRIPT_LOOP);                                            // AA36 BR AA44
    } else {
        mov(ind(2), pre(SP), 0xAA3A);                               // AA38 MOV (R2),-(SP)
        clr(pre(SP), 0xAA3C);                                       // AA3A CLR -(SP)
        jsr(0xAA40, DRAW_TILE_BLOCK);                               // AA3C JSR PC,@#EAD4
        add(imm(2), reg(2), SCRIPT_LOOP);                           // AA40 ADD #2,R2
    }
    for (;;) {
        mov(post(2), reg(0), 0xAA46);                               // AA44 MOV (R2)+,R0
        mov(reg(0), at(ram::text_number_args.at(1)), 0xAA4A);       // AA46 MOV R0,@#020C
        cmp(reg(0), imm(0xFFFF), 0xAA4E);                           // AA4A CMP R0,#177777
        if (beq(SCRIPT_END, 0xAA50)) break;                         // AA4E BEQ AAF0
        mov(reg(0), reg(3), 0xAA52);                                // AA50 MOV R0,R3
        bic(imm(0xFF00), reg(3), 0xAA56);                           // AA52 BIC #177400,R3
        cmp(reg(3), imm(0x80), 0xAA5A);                             // AA56 CMP R3,#200
        if (!bge(0xAB08, 0xAA5C)) {                                 // AA5A BGE AB08
            swab(reg(0), 0xAA5E);                                   // AA5C SWAB R0
            bic(imm(0xFF00), reg(0), 0xAA62);                       // AA5E BIC #177400,R0
            asl(reg(0), 0xAA64);                                    // AA62 ASL R0
            string_command(add_pc(idx(0, STRING_HANDLERS), 0xAA68));  // AA64 ADD FD36(R0),PC
            continue;
        }
        mov(reg(3), reg(0), 0xAB0A);                                // AB08 MOV R3,R0
        sub(imm(0x80), reg(0), 0xAB0E);                             // AB0A SUB #200,R0
        asl(reg(0), 0xAB10);                                        // AB0E ASL R0
        number_value(add_pc(idx(0, NUMBER_VALUES), 0xAB14));        // AB10 ADD FD46(R0),PC
        clr(reg(4), 0xABCE);                                        // ABCC CLR R4
        bisb(at(ram::text_number_args.at(1) + 1), reg(4), 0xABD2);  // ABCE BISB @#020D,R4
        cmp(reg(4), imm(8), 0xABD6);                                // ABD2 CMP R4,#10
        if (!bcs(0xABEE, 0xABD8)) {                                 // ABD6 BLO ABEE
            mov(reg(4), reg(0), 0xABDA);                            // ABD8 MOV R4,R0
            asr(reg(0), 0xABDC);                                    // ABDA ASR R0
            asr(reg(0), 0xABDE);                                    // ABDC ASR R0
            asr(reg(0), 0xABE0);                                    // ABDE ASR R0
            asl(reg(0), 0xABE2);                                    // ABE0 ASL R0
            asl(reg(0), 0xABE4);                                    // ABE2 ASL R0
            sub(imm(64), reg(0), 0xABE8);                           // ABE4 SUB #100,R0
            add(reg(0), at(ram::text_cursor), 0xABEC);              // ABE8 ADD R0,@#text_cursor
            br(0xABF8);                                             // ABEC BR ABF8
        } else {
            mov(post(2), reg(0), 0xABF0);                           // ABEE MOV (R2)+,R0
            add(imm(0x2000), reg(0), 0xABF4);                       // ABF0 ADD #20000,R0
            mov(reg(0), at(ram::text_cursor), 0xABF8);              // ABF4 MOV R0,@#text_cursor
        }
        mov(reg(4), reg(0), 0xABFA);                                // ABF8 MOV R4,R0
        bic(imm(0xFFF8), reg(0), 0xABFE);                           // ABFA BIC #177770,R0
        asl(reg(0), 0xAC00);                                        // ABFE ASL R0
        number_format(add_pc(idx(0, NUMBER_FORMATS), 0xAC04));      // AC00 ADD FD6C(R0),PC
    }
    // The frame call's two words go, then the saved copies are popped and both registers
    // written from the copies.
    drop2(SCRIPT_END);                                              // AAF0 CMP (SP)+,(SP)+
    mov(post(SP), at(ram::bank_b_copy), 0xAAF6);                    // AAF2 MOV (SP)+,@#bank_b_copy
    mov(post(SP), at(ram::bank_a_copy), 0xAAFA);                    // AAF6 MOV (SP)+,@#bank_a_copy
    copy_w(ram::bank_a_copy, io::BANK_A, 0xAB00);                   // AAFA MOV @#copy,@#1400
    copy_w(ram::bank_b_copy, io::BANK_B, 0xAB06);                   // AB00 MOV @#copy,@#1402
    c_restore(4);                                                   // AB06 RTS PC
    return T.r[0];
}

// ---------------------------------------------------------------------------------------------
// Message queue and text list.

constexpr u16 MESSAGE_SCRIPTS = 0x5AC8;

// F:A974: pushes the script (argument 2) with its display time (argument 1) on the message
// stack of three, the newest replacing the third when full, with interrupts masked; then the
// erase flag (argument 0) and whether the hint table is current go on the two bit stacks. Ends
// at priority 0 whatever the caller's was. R1 preserved.
u16 queue_message(const Args&) {
    mov(reg(1), pre(SP), 0xA976);                                   // A974 MOV R1,-(SP)
    mov(imm(0xE0), reg(1), 0xA97A);                                 // A976 MOV #340,R1
    mtps(1, 0xA97C);                                                // A97A MTPS R1
    incb(at(ram::queued_count), 0xA980);                            // A97C INCB @#queued_count
    cmpb(at(ram::queued_count), imm(3), 0xA986);                    // A980 CMPB @#queued_count,#3
    if (!ble(0xA98E, 0xA988))                                       // A986 BLE A98E
        movb(imm(3), at(ram::queued_count), 0xA98E);                // A988 MOVB #3,@#queued_count
    movb(at(ram::queued_count), reg(1), 0xA992);                    // A98E MOVB @#queued_count,R1
    asl(reg(1), 0xA994);                                            // A992 ASL R1
    mov(idx(SP, 8), idx(1, ram::queued_script), 0xA99A);            // A994 MOV 10(SP),0362(R1)
    mov(idx(SP, 6), idx(1, ram::queued_time), 0xA9A0);              // A99A MOV 6(SP),035A(R1)
    clr(reg(1), 0xA9A2);                                            // A9A0 CLR R1
    mtps(1, 0xA9A4);                                                // A9A2 MTPS R1
    aslb(at(ram::queued_flush_bits), 0xA9A8);                       // A9A4 ASLB @#queued_flush_bits
    bisb(idx(SP, 4), at(ram::queued_flush_bits), 0xA9AE);           // A9A8 BISB 4(SP),@#...
    aslb(at(ram::queued_table_bits), 0xA9B2);                       // A9AE ASLB @#queued_table_bits
    cmp(at(ram::text_table), imm(MESSAGE_SCRIPTS), 0xA9B8);         // A9B2 CMP @#text_table,#55310
    if (!beq(0xA9C0, 0xA9BA))                                       // A9B8 BEQ A9C0
        bisb(imm(1), at(ram::queued_table_bits), 0xA9C0);           // A9BA BISB #1,@#...
    mov(post(SP), reg(1), 0xA9C2);                                  // A9C0 MOV (SP)+,R1
    rts();                                                          // A9C2 RTS PC
    return T.r[0];
}

// F:A8FE: erases every box of the text list (message boxes and tile blocks) and empties it;
// both windows end as they were. R1-R5 kept in the frame.
u16 flush_text_list(const Args&) {
    c_save(4, 0xA902);                                              // A8FE JSR R1,@#F162
    mov(at(ram::bank_a_copy), reg(4), 0xA906);                      // A902 MOV @#bank_a_copy,R4
    mov(at(ram::bank_b_copy), reg(5), 0xA90A);                      // A906 MOV @#bank_b_copy,R5
    clr(reg(1), 0xA90C);                                            // A90A CLR R1
    for (;;) {
        movb(at(ram::text_list_last), reg(0), 0xA910);              // A90C MOVB @#text_list_last,R0
        cmp(reg(1), reg(0), 0xA912);                                // A910 CMP R1,R0
        if (bgt(0xA956, 0xA914)) break;                             // A912 BGT A956
        select_bank_b(0xA914, 0x2800);                              // A914 window B page B6
        mov(reg(1), reg(2), 0xA922);                                // A920 MOV R1,R2
        asl(reg(2), 0xA924);                                        // A922 ASL R2
        mov(idx(2, ram::text_list), reg(3), 0xA928);                // A924 MOV 0348(R2),R3
        cmp(ind(3), imm(0x4000), 0xA92C);                           // A928 CMP (R3),#40000
        if (!bge(0xA946, 0xA92E)) {                                 // A92C BGE A946
            select_bank_a(0xA92E, 0x3800);                          // A92E window A page A7
            mov(reg(3), pre(SP), 0xA93C);                           // A93A MOV R3,-(SP)
            mov(imm(1), pre(SP), 0xA940);                           // A93C MOV #1,-(SP)
            jsr(0xA944, MESSAGE_BOX);                               // A940 JSR PC,@#4D30
            br(0xA950);                                             // A944 BR A950
        } else {
            mov(ind(3), pre(SP), 0xA948);                           // A946 MOV (R3),-(SP)
            mov(imm(1), pre(SP), 0xA94C);                           // A948 MOV #1,-(SP)
            jsr(0xA950, DRAW_TILE_BLOCK);                           // A94C JSR PC,@#EAD4
        }
        drop2(0xA950);                                              // A950 CMP (SP)+,(SP)+
        inc(reg(1), 0xA954);                                        // A952 INC R1
        br(0xA90C);                                                 // A954 BR A90C
    }
    set_b(ram::text_list_last, 0xFF, 0xA95C);                       // A956 MOVB #377,@#text_list_last
    mov(reg(4), at(ram::bank_a_copy), 0xA960);                      // A95C MOV R4,@#bank_a_copy
    mov(reg(5), at(ram::bank_b_copy), 0xA964);                      // A960 MOV R5,@#bank_b_copy
    copy_w(ram::bank_a_copy, io::BANK_A, 0xA96A);                   // A964 MOV @#copy,@#1400
    copy_w(ram::bank_b_copy, io::BANK_B, 0xA970);                   // A96A MOV @#copy,@#1402
    c_restore(4);                                                   // A970 RTS PC
    return T.r[0];
}

// ---------------------------------------------------------------------------------------------
// Power-on, attract mode and the main loop.

constexpr u16 CLEAR_PLAYFIELD = 0x8CE8, CLEAR_PLAYFIELD_RAM = 0x8D2C, CLEAR_TEXT_RAM = 0x8D3E;
constexpr u16 RESET_SOUND_CPU = 0x4B00;  // A7
constexpr u16 ATTRACT_MODE = 0x829E, ATTRACT_LOOP = 0x8714;
constexpr u16 INSTALL_SELFTEST_INTERRUPTS = 0xF3A8, WAIT_BUTTON_PRESS = 0x8D60;
constexpr u16 LOAD_TEXT_PALETTE = 0xDA74, LOAD_PLAYFIELD_PALETTE = 0xDABA;
constexpr u16 FADE_SPRITE_PALETTE = 0xDB4E, LOAD_PALETTE_BLOCK = 0xDC3C;
constexpr u16 SELFTEST_ROM_CHECKSUMS = 0xF4D2, WAIT_FOREVER = 0xF40A, SELFTEST_LOOP = 0xF43C;
constexpr u16 CLEAR_OBJECTS_AND_TEXT = 0xBA2E, INSTALL_INTERRUPTS_B = 0x820C;
constexpr u16 RAM_TEST_PAGES = 0xFF2E, RAM_TEST_MASKS = 0xFF36;
constexpr u16 SELFTEST_STRINGS = 0x5C04, ATTRACT_STRINGS = 0x5AC8;
constexpr u16 WHITE_TEXT = 0xE000;
constexpr u16 PAL_TEST_A = io::PALETTE + 0x100, PAL_TEST_B = io::PALETTE + 0x80;

// The self-test path's RAM test, from F:F1A0: four passes (main RAM, then the three video pages
// the page table names), each filling 0x0101 and sweeping the patterns 0x0202-0x8080 by a shift
// in memory. A failing word never returns: the chip is reported for video passes, then the word
// is read for ever with the watchdog fed.
void ram_test() {
    clr(reg(1), 0xF1A2);                                      // F1A0 CLR R1
    mov(imm(0x0FFE), reg(2), 0xF1A6);                         // F1A2 MOV #7776,R2
    for (;;) {
        cmp(reg(1), imm(3), 0xF1AA);                          // F1A6 CMP R1,#3
        if (bgt(0xF26E, 0xF1AC)) return;                      // F1AA BGT F26E
        clrb(at(io::WATCHDOG), 0xF1B0);                       // F1AC CLRB @#1800
        clr(reg(3), 0xF1B2);                                  // F1B0 CLR R3
        tst(reg(1), 0xF1B4);                                  // F1B2 TST R1
        if (!beq(0xF1BA, 0xF1B6))                             // F1B4 BEQ F1BA
            mov(imm(0x2000), reg(3), 0xF1BA);                 // F1B6 MOV #20000,R3
        mov(reg(3), reg(0), 0xF1BC);                          // F1BA MOV R3,R0
        do {
            mov(imm(0x0101), post(0), 0xF1C0);                // F1BC MOV #401,(R0)+
            cmp(reg(0), reg(2), 0xF1C2);                      // F1C0 CMP R0,R2
        } while (blos(0xF1BC, 0xF1C4));                       // F1C2 BLOS F1BC
        mov(imm(0x0202), reg(4), 0xF1C8);                     // F1C4 MOV #1002,R4
        for (;;) {
            cmp(reg(4), imm(0x0100), 0xF1CC);                 // F1C8 CMP R4,#400
            if (beq(0xF1E4, 0xF1CE)) break;                   // F1CC BEQ F1E4
            clrb(at(io::WATCHDOG), 0xF1D2);                   // F1CE CLRB @#1800
            mov(reg(3), reg(0), 0xF1D4);                      // F1D2 MOV R3,R0
            do {
                asl(ind(0), 0xF1D6);                          // F1D4 ASL (R0)
                cmp(ind(0), reg(4), 0xF1D8);                  // F1D6 CMP (R0),R4
                if (bne(0xF1FA, 0xF1DA)) {                    // F1D8 BNE F1FA
                    clr(at(io::IRQ_ENABLE), 0xF1FE);          // F1FA CLR @#1600
                    set_w(PAL_TEST_A + 2, 0xF00F, 0xF204);    // F1FE MOV #170017,@#11102
                    set_w(PAL_TEST_A + 6, 0xF00F, 0xF20A);    // F204 MOV #170017,@#11106
                    set_w(PAL_TEST_B + 2, 0xCCCC, 0xF210);    // F20A MOV #146314,@#10202
                    clrb(at(io::WATCHDOG), 0xF214);           // F210 CLRB @#1800
                    tst(reg(1), 0xF216);                      // F214 TST R1
                    if (!beq(0xF258, 0xF218)) {               // F216 BEQ F258
                        mov(reg(1), reg(5), 0xF21A);          // F218 MOV R1,R5
                        dec(reg(5), 0xF21C);                  // F21A DEC R5
                        mov(reg(5), ind(SP), 0xF21E);         // F21C MOV R5,(SP)
                        asl(reg(5), 0xF220);                  // F21E ASL R5
                        mov(reg(5), reg(3), 0xF222);          // F220 MOV R5,R3
                        asl(reg(5), 0xF224);                  // F222 ASL R5
                        bit(idx(3, RAM_TEST_MASKS), reg(0), 0xF228);  // F224 BIT FF36(R3),R0
                        if (!beq(0xF22E, 0xF22A))             // F228 BEQ F22E
                            add(imm(2), reg(5), 0xF22E);      // F22A ADD #2,R5
                        mov(ind(0), reg(3), 0xF230);          // F22E MOV (R0),R3
                        xor_(4, reg(3), 0xF232);              // F230 XOR R4,R3
                        bit(imm(0xFF00), reg(3), 0xF236);     // F232 BIT #177400,R3
                        if (!beq(0xF23A, 0xF238))             // F236 BEQ F23A
                            inc(reg(5), 0xF23A);              // F238 INC R5
                        set_w(ram::text_table, SELFTEST_STRINGS, 0xF240);  // F23A MOV #56004,@#text_table
                        set_w(ram::text_attr, WHITE_TEXT, 0xF246);         // F240 MOV #160000,@#text_attr
                        mov(reg(0), reg(2), 0xF248);          // F246 MOV R0,R2
                        clr(reg(0), 0xF24A);                  // F248 CLR R0
                        jsr(0xF24E, DRAW_STRING_LARGE);       // F24A JSR PC,@#8AB6
                        mov(reg(5), reg(0), 0xF250);          // F24E MOV R5,R0
                        inc(reg(0), 0xF252);                  // F250 INC R0
                        jsr(0xF256, DRAW_STRING_LARGE);       // F252 JSR PC,@#8AB6
                        mov(reg(2), reg(0), 0xF258);          // F256 MOV R2,R0
                    }
                    for (;;) {
                        clrb(at(io::WATCHDOG), 0xF25C);       // F258 CLRB @#1800
                        tst(ind(0), 0xF25E);                  // F25C TST (R0)
                        br(0xF258);                           // F25E BR F258
                    }
                }
                tst(post(0), 0xF1DC);                         // F1DA TST (R0)+
                cmp(reg(0), reg(2), 0xF1DE);                  // F1DC CMP R0,R2
            } while (blos(0xF1D4, 0xF1E0));                   // F1DE BLOS F1D4
            asl(reg(4), 0xF1E2);                              // F1E0 ASL R4
            br(0xF1C8);                                       // F1E2 BR F1C8
        }
        inc(reg(1), 0xF1E6);                                  // F1E4 INC R1
        mov(imm(0x3FFE), reg(2), 0xF1EA);                     // F1E6 MOV #37776,R2
        mov(reg(1), reg(0), 0xF1EC);                          // F1EA MOV R1,R0
        asl(reg(0), 0xF1EE);                                  // F1EC ASL R0
        mov(idx(0, RAM_TEST_PAGES), at(ram::video_page_copy), 0xF1F4);  // F1EE MOV FF2E(R0),@#copy
        reselect_video_page(0xF1F8);                          // F1F4 JSR: select that page
        br(0xF1A6);                                           // F1F8 BR F1A6
    }
}

// Palette words 0x1100-0x1120 = a and 0x1080-0x10A0 = 0xCCCC (17 each), at pc.
void test_colours(u16 pc, u16 a) {
    auto at_ = [pc](int offset) { return static_cast<u16>(pc + offset); };
    clr(reg(0), at_(2));                                      // +0  CLR R0
    do {
        mov(imm(a), idx(0, PAL_TEST_A), at_(8));              // +2  MOV #a,11000(R0)
        mov(imm(0xCCCC), idx(0, PAL_TEST_B), at_(14));        // +8  MOV #146314,10200(R0)
        add(imm(2), reg(0), at_(18));                         // +14 ADD #2,R0
        cmp(reg(0), imm(32), at_(22));                        // +18 CMP R0,#40
    } while (ble(at_(2), at_(24)));                           // +22 BLE +2
}

// RAM words 0x0FFE down to 0x0080 cleared, at pc.
void clear_ram(u16 pc) {
    auto at_ = [pc](int offset) { return static_cast<u16>(pc + offset); };
    mov(imm(0x1000), reg(0), at_(4));                         // +0 MOV #10000,R0
    do {
        clr(pre(0), at_(6));                                  // +4 CLR -(R0)
        cmp(reg(0), imm(0x0080), at_(10));                    // +6 CMP R0,#200
    } while (bhi(at_(4), at_(12)));                           // +10 BHI +4
}

// The self-test start, from F:801A: RAM and video RAM test, the interrupt timing test and the
// hand-over to the ROM test and the self-test screens. Never returns.
void selftest_start() {
    select_bank_a(0x801A, 0x3800);                            // 801A window A page A7
    select_bank_b(0x8026, 0x3C00);                            // 8026 window B page B3
    jmp(0xF17E);                                              // 8032 JMP @#F17E
    tst(pre(SP), 0xF180);                                     // F17E TST -(SP)  scratch word
    clr(at(io::IRQ_ENABLE), 0xF184);                          // F180 CLR @#1600
    clrb(at(ram::selftest_state + 2), 0xF188);                // F184 CLRB @#0FE8
    test_colours(0xF188, 0xF00F);                             // F188-F19F
    ram_test();                                               // F1A0-F26D
    clrb(at(io::WATCHDOG), 0xF272);                           // F26E CLRB @#1800
    test_colours(0xF272, 0x0F0F);                             // F272-F289
    clrb(at(io::WATCHDOG), 0xF28E);                           // F28A CLRB @#1800
    clear_ram(0xF28E);                                        // F28E-F299
    set_w(ram::text_table, SELFTEST_STRINGS, 0xF2A0);         // F29A MOV #56004,@#text_table
    set_w(ram::text_attr2, 1, 0xF2A6);                        // F2A0 MOV #1,@#text_attr2
    jsr(0xF2AA, INSTALL_SELFTEST_INTERRUPTS);                 // F2A6 JSR PC,@#F3A8
    set_w(ram::irq_enable_copy, 12, 0xF2B0);                  // F2AA MOV #14,@#irq_enable_copy
    set_w(io::IRQ_ENABLE, 12, 0xF2B6);                        // F2B0 MOV #14,@#1600
    clr(reg(1), 0xF2B8);                                      // F2B6 CLR R1
    mtps(1, 0xF2BA);                                          // F2B8 MTPS R1
    jsr(0xF2BE, CLEAR_PLAYFIELD);                             // F2BA JSR PC,@#8CE8
    jsr(0xF2C2, CLEAR_PLAYFIELD_RAM);                         // F2BE JSR PC,@#8D2C
    jsr(0xF2C6, CLEAR_TEXT_RAM);                              // F2C2 JSR PC,@#8D3E
    jsr(0xF2CA, LOAD_TEXT_PALETTE);                           // F2C6 JSR PC,@#DA74
    jsr(0xF2CE, LOAD_PLAYFIELD_PALETTE);                      // F2CA JSR PC,@#DABA
    jsr(0xF2D2, FADE_SPRITE_PALETTE);                         // F2CE JSR PC,@#DB4E
    set_w(ram::text_attr, WHITE_TEXT, 0xF2D8);                // F2D2 MOV #160000,@#text_attr
    mov(imm(14), reg(0), 0xF2DC);                             // F2D8 MOV #16,R0
    jsr(0xF2E0, DRAW_STRING_LARGE);                           // F2DC JSR PC,@#8AB6
    br(0xF2E6);                                               // F2E0 BR F2E6
    // Interrupt timing: 20001 passes of 81 cycles against the handlers' counts.
    clrb(at(ram::frame_count), 0xF2EA);                       // F2E6 CLRB @#frame_count
    clrb(at(ram::irq32_phase), 0xF2EE);                       // F2EA CLRB @#irq32_phase
    mov(imm(20001), reg(0), 0xF2F2);                          // F2EE MOV #47041,R0
    do {
        movb(at(ram::selftest_state), reg(1), 0xF2F6);        // F2F2 MOVB @#0FE6,R1
        inc(reg(1), 0xF2F8);                                  // F2F6 INC R1
        movb(reg(1), at(ram::selftest_state), 0xF2FC);        // F2F8 MOVB R1,@#0FE6
    } while (sob(0, 0xF2F2, 0xF2FE));                         // F2FC SOB R0,F2F2
    bool pass = false;
    cmpb(at(ram::irq32_phase), imm(54), 0xF304);              // F2FE CMPB @#irq32_phase,#66
    if (!bcs(0xF31E, 0xF306)) {                               // F304 BLO F31E
        cmpb(at(ram::irq32_phase), imm(66), 0xF30C);          // F306 CMPB @#irq32_phase,#102
        if (!bhi(0xF31E, 0xF30E)) {                           // F30C BHI F31E
            cmpb(at(ram::frame_count), imm(9), 0xF314);       // F30E CMPB @#frame_count,#11
            if (!bcs(0xF31E, 0xF316)) {                       // F314 BLO F31E
                cmpb(at(ram::frame_count), imm(11), 0xF31C);  // F316 CMPB @#frame_count,#13
                pass = blos(0xF342, 0xF31E);                  // F31C BLOS F342
            }
        }
    }
    if (!pass) {
        set_w(ram::text_attr, WHITE_TEXT, 0xF324);            // F31E MOV #160000,@#text_attr
        set_w(PAL_TEST_A + 2, 0x0F0F, 0xF32A);                // F324 MOV #7417,@#11102
        set_w(PAL_TEST_A + 6, 0x0F0F, 0xF330);                // F32A MOV #7417,@#11106
        set_w(PAL_TEST_B + 2, 0xCCCC, 0xF336);                // F330 MOV #146314,@#10202
        mov(imm(13), reg(0), 0xF33A);                         // F336 MOV #15,R0
        jsr(0xF33E, DRAW_STRING_LARGE);                       // F33A JSR PC,@#8AB6
        jmp_leave(WAIT_FOREVER);                              // F33E JMP @#F40A
    }
    set_w(ram::irq_enable_copy, 8, 0xF348);                   // F342 MOV #10,@#irq_enable_copy
    set_w(io::IRQ_ENABLE, 8, 0xF34E);                         // F348 MOV #10,@#1600
    jsr(0xF352, SELFTEST_ROM_CHECKSUMS);                      // F34E JSR PC,@#F4D2
    tstb(at(ram::selftest_state + 2), 0xF356);                // F352 TSTB @#0FE8
    if (!beq(0xF35E, 0xF358))                                 // F356 BEQ F35E
        set_w(ram::text_table, SELFTEST_STRINGS, 0xF35E);     // F358 MOV #56004,@#text_table
    mov(imm(31), reg(0), 0xF362);                             // F35E MOV #37,R0
    jsr(0xF366, DRAW_STRING_LARGE);                           // F362 JSR PC,@#8AB6
    jsr(0xF36A, WAIT_BUTTON_PRESS);                           // F366 JSR PC,@#8D60
    jsr(0xF36E, SELFTEST_LOOP);                               // F36A JSR PC,@#F43C
    drop(0xF36E);                                             // F36E TST (SP)+  never reached
    rts();                                                    // F370 RTS PC
}

// F:8000: the power-on entry. SP 0x017E, the trap vector pair copied, then the self-test path
// while the self-test switch (bit 15 of 0x1800) reads 0, else the normal start: RAM cleared,
// playfield cleared, windows A7/B3, the sound CPU reset and attract mode, never to return.
void reset_entry() {
    mov(imm(0x017E), reg(SP), 0x8004);                        // 8000 MOV #577,SP
    copy_w(ram::trap_vectors.at(2), ram::trap_vectors, 0x800A);      // 8004 MOV @#10,@#4
    copy_w(ram::trap_vectors.at(3), ram::trap_vectors.at(1), 0x8010);  // 800A MOV @#12,@#6
    tst(at(io::SWITCHES), 0x8014);                            // 8010 TST @#1800
    if (bpl(0x801A, 0x8016)) return selftest_start();         // 8014 BPL 801A
    jmp(0x8156);                                              // 8016 JMP @#8156
    clr(at(io::IRQ_ENABLE), 0x815A);                          // 8156 CLR @#1600
    clrb(at(io::WATCHDOG), 0x815E);                           // 815A CLRB @#1800
    clr(at(io::IRQ_ENABLE), 0x8162);                          // 815E CLR @#1600
    clear_ram(0x8162);                                        // 8162-816D
    clrb(at(io::WATCHDOG), 0x8172);                           // 816E CLRB @#1800
    jsr(0x8176, CLEAR_PLAYFIELD_RAM);                         // 8172 JSR PC,@#8D2C
    jsr(0x817A, CLEAR_PLAYFIELD);                             // 8176 JSR PC,@#8CE8
    clrb(at(io::WATCHDOG), 0x817E);                           // 817A CLRB @#1800
    set_b(ram::button_armed, 1, 0x8184);                      // 817E MOVB #1,@#button_armed
    select_bank_a(0x8184, 0x3800);                            // 8184 window A page A7
    select_bank_b(0x8190, 0x3C00);                            // 8190 window B page B3
    jsr(0x81A0, RESET_SOUND_CPU);                             // 819C JSR PC,@#4B00
    jsr(0x81A4, ATTRACT_MODE);                                // 81A0 JSR PC,@#829E
    for (;;) br(0x81A4);                                      // 81A4 BR 81A4  never reached
}

// F:829E: the screens interrupt set, the attract state, four palette jobs posted one per frame,
// the playfield cleared, the attract string table, then the main loop.
void attract_mode() {
    jsr(0x82A2, CLEAR_OBJECTS_AND_TEXT);                      // 829E JSR PC,@#BA2E
    jsr(0x82A6, INSTALL_INTERRUPTS_B);                        // 82A2 JSR PC,@#820C
    clr(at(io::ACK_VBLANK), 0x82AA);                          // 82A6 CLR @#15E0
    clr(at(io::ACK_32V), 0x82AE);                             // 82AA CLR @#15C0
    clr(at(io::ACK_LINE0), 0x82B2);                           // 82AE CLR @#1580
    clr(reg(0), 0x82B4);                                      // 82B2 CLR R0
    mtps(0, 0x82B6);                                          // 82B4 MTPS R0
    set_b(ram::game_state, 4, 0x82BC);                        // 82B6 MOVB #4,@#game_state
    set_b(ram::not_playing, 1, 0x82C2);                       // 82BC MOVB #1,@#not_playing
    set_b(ram::game_flow_state, 2, 0x82C8);                   // 82C2 MOVB #2,@#0F25
    clrb(at(ram::fade_level), 0x82CC);                        // 82C8 CLRB @#fade_level
    set_b(ram::fade_target, 0xFF, 0x82D2);                    // 82CC MOVB #377,@#fade_target
    set_w(ram::palette_mailbox, LOAD_TEXT_PALETTE, 0x82D8);   // 82D2 MOV #DA74,@#palette_mailbox
    jsr(0x82DC, WAIT_VBLANK);                                 // 82D8 JSR PC,@#8D50
    set_w(ram::palette_mailbox, LOAD_PLAYFIELD_PALETTE, 0x82E2);  // 82DC MOV #DABA,@#mailbox
    jsr(0x82E6, WAIT_VBLANK);                                 // 82E2 JSR PC,@#8D50
    set_w(ram::palette_mailbox, LOAD_PALETTE_BLOCK, 0x82EC);  // 82E6 MOV #DC3C,@#mailbox
    set_w(ram::palette_job_args, 15, 0x82F2);                 // 82EC MOV #17,@#palette_job_args
    clr(at(ram::palette_job_args.at(1)), 0x82F6);             // 82F2 CLR @#0EAE
    jsr(0x82FA, WAIT_VBLANK);                                 // 82F6 JSR PC,@#8D50
    set_w(ram::palette_mailbox, FADE_SPRITE_PALETTE, 0x8300); // 82FA MOV #DB4E,@#mailbox
    jsr(0x8304, WAIT_VBLANK);                                 // 8300 JSR PC,@#8D50
    jsr(0x8308, CLEAR_PLAYFIELD);                             // 8304 JSR PC,@#8CE8
    set_w(ram::text_table, ATTRACT_STRINGS, 0x830E);          // 8308 MOV #55310,@#text_table
    set_w(ram::text_attr2, 1, 0x8314);                        // 830E MOV #1,@#text_attr2
    set_b(ram::message_queue, 0xFF, 0x831A);                  // 8314 MOVB #377,@#0336
    set_w(ram::script_base, 0xFFFF, 0x8320);                  // 831A MOV #177777,@#script_base
    jsr(0x8324, ATTRACT_LOOP);                                // 8320 JSR PC,@#8714
    rts();                                                    // 8324 RTS PC  never reached
}

// The main loop's jobs. Each is entered at its address and ends by going on at the job-done
// tail F:87E2 (job 1 falls into it).
constexpr u16 JOB_DONE = 0x87E2;

void job_game_flow() {
    select_bank_a(0x874E, 0x3800);                            // 874E windows A7/B3
    select_bank_b(0x875A, 0x3C00);
    jsr(0x876A, 0x5BB8);                                      // 8766 JSR PC,@#5BB8 game_over_states
    select_bank_a(0x876A, 0x3800);                            // 876A windows A7/B3
    select_bank_b(0x8776, 0x3C00);
    jsr(0x8786, 0x5248);                                      // 8782 JSR PC,@#5248 shop_purchase
    br(JOB_DONE);                                             // 8786 BR 87E2
}

void job_status_line() {
    cmpb(at(ram::flow_restart_timer), imm(6), 0x878E);        // 8788 CMPB @#0F26,#6
    bool status = beq(0x8798, 0x8790);                        // 878E BEQ 8798
    if (!status) {
        bit(imm(15), at(ram::main_loop_count), 0x8796);       // 8790 BIT #17,@#main_loop_count
        status = !bne(0x87C6, 0x8798);                        // 8796 BNE 87C6
    }
    if (status) {
        select_bank_a(0x8798, 0x3800);                        // 8798 windows A7/B3
        select_bank_b(0x87A4, 0x3C00);
        cmpb(at(ram::game_state), imm(1), 0x87B6);            // 87B0 CMPB @#game_state,#1
        if (!bhi(0x87C6, 0x87B8)) {                           // 87B6 BHI 87C6
            jsr(0x87BC, 0x77B4);                              // 87B8 JSR PC,@#77B4 update_status_display
            tstb(at(ram::game_state), 0x87C0);                // 87BC TSTB @#game_state
            if (!bne(0x87C6, 0x87C2))                         // 87C0 BNE 87C6
                jsr(0x87C6, 0x78BE);                          // 87C2 JSR PC,@#78BE update_time_bar
        }
    }
    select_bank_a(0x87C6, 0x3800);                            // 87C6 windows A7/B3
    select_bank_b(0x87D2, 0x3C00);
    jsr(0x87E2, 0x79D4);                                      // 87DE JSR PC,@#79D4 draw_countdown
}

void job_messages() {
    cmpb(at(ram::level), imm(1), 0x87EE);                     // 87E8 CMPB @#level,#1
    if (!bne(0x87F6, 0x87F0)) {                               // 87EE BNE 87F6
        jsr(0x87F4, 0xBBEC);                                  // 87F0 JSR PC,@#BBEC check_some_map_slots
        br(0x881E);                                           // 87F4 BR 881E
    } else {
        tstb(at(ram::stage_params.at(4)), 0x87FA);            // 87F6 TSTB @#0E99
        if (!beq(0x881E, 0x87FC)) {                           // 87FA BEQ 881E
            tstb(at(ram::level), 0x8800);                     // 87FC TSTB @#level
            if (!bne(0x881E, 0x8802)) {                       // 8800 BNE 881E
                select_bank_a(0x8802, 0x1800);                // 8802 windows A5/B1
                select_bank_b(0x880E, 0x1C00);
                jsr(0x881E, 0x48CC);                          // 881A JSR PC,@#48CC update_map_slots
            }
        }
    }
    select_bank_a(0x881E, 0x3800);                            // 881E window A7
    jsr(0x882E, 0x4C28);                                      // 882A JSR PC,@#4C28 show_next_message
    tstb(at(ram::not_playing), 0x8832);                       // 882E TSTB @#not_playing
    if (bne(JOB_DONE, 0x8834)) return;                        // 8832 BNE 87E2
    tstb(at(ram::park_mode_words.at(2)), 0x8838);             // 8834 TSTB @#0F36
    if (bne(JOB_DONE, 0x883A)) return;                        // 8838 BNE 87E2
    select_bank_b(0x883A, 0x2800);                            // 883A window B6
    jsr(0x884A, 0x7F16);                                      // 8846 JSR PC,@#7F16 show_ticket_hint
    jsr(0x884E, 0x7CF6);                                      // 884A JSR PC,@#7CF6 show_hint
    jsr(0x8852, 0x7C84);                                      // 884E JSR PC,@#7C84 step_pause
    br(JOB_DONE);                                             // 8852 BR 87E2
}

void job_sound_and_spawning() {
    tstb(at(ram::gameplay_irqs), 0x8858);                     // 8854 TSTB @#gameplay_irqs
    if (beq(JOB_DONE, 0x885A)) return;                        // 8858 BEQ 87E2
    bit(imm(1), at(ram::main_loop_count), 0x8860);            // 885A BIT #1,@#main_loop_count
    if (!beq(0x8880, 0x8862)) {                               // 8860 BEQ 8880
        select_bank_a(0x8862, 0x1800);                        // 8862 windows A5/B1
        select_bank_b(0x886E, 0x1C00);
        jsr(0x887E, 0x5B46);                                  // 887A JSR PC,@#5B46 rolling_sound
        br(JOB_DONE);                                         // 887E BR 87E2
    } else {
        jsr(0x8884, 0xD35E);                                  // 8880 JSR PC,@#D35E spawn_counted_object
        br(JOB_DONE);                                         // 8884 BR 87E2
    }
}

void job_message_expiry() {
    select_bank_a(0x8886, 0x3800);                            // 8886 window A7
    jsr(0x8896, 0x4B84);                                      // 8892 JSR PC,@#4B84 expire_messages
    br(JOB_DONE);                                             // 8896 BR 87E2
}

void job_map_object_timers() {
    mov(at(ram::main_loop_count), reg(0), 0x889C);            // 8898 MOV @#main_loop_count,R0
    add(imm(2), reg(0), 0x88A0);                              // 889C ADD #2,R0
    bit(imm(3), reg(0), 0x88A4);                              // 88A0 BIT #3,R0
    if (bne(JOB_DONE, 0x88A6)) return;                        // 88A4 BNE 87E2
    tstb(at(ram::gameplay_irqs), 0x88AA);                     // 88A6 TSTB @#gameplay_irqs
    if (beq(JOB_DONE, 0x88AC)) return;                        // 88AA BEQ 87E2
    jsr(0x88B0, 0xC8AA);                                      // 88AC JSR PC,@#C8AA tick_map_object_timers
    br(JOB_DONE);                                             // 88B0 BR 87E2
}

void job_slow() {
    bit(imm(0x3F), at(ram::main_loop_count), 0x88B8);         // 88B2 BIT #77,@#main_loop_count
    if (bne(0x890E, 0x88BA)) return jmp(JOB_DONE);            // 88B8 BNE 890E; 890E JMP @#87E2
    tst(at(io::SWITCHES), 0x88BE);                            // 88BA TST @#1800
    if (!bmi(0x88DC, 0x88C0)) {                               // 88BE BMI 88DC
        select_bank_a(0x88C0, 0x3800);                        // 88C0 windows A7/B3
        select_bank_b(0x88CC, 0x3C00);
        jsr(0x88DC, 0xF372);                                  // 88D8 JSR PC,@#F372 enter_selftest
    }
    select_bank_a(0x88DC, 0x3800);                            // 88DC windows A7/B3
    select_bank_b(0x88E8, 0x3C00);
    jsr(0x88F8, 0x4B3E);                                      // 88F4 JSR PC,@#4B3E poll_sound_status
    cmpb(at(ram::game_state), imm(4), 0x88FE);                // 88F8 CMPB @#game_state,#4
    if (!bne(0x8904, 0x8900))                                 // 88FE BNE 8904
        jsr(0x8904, 0x435A);                                  // 8900 JSR PC,@#435A read_switch_settings
    tstb(at(ram::sound_error), 0x8908);                       // 8904 TSTB @#sound_error
    if (!beq(0x890E, 0x890A))                                 // 8908 BEQ 890E
        jsr(0x890E, RESET_SOUND_CPU);                         // 890A JSR PC,@#4B00 reset_sound_cpu
    jmp(JOB_DONE);                                            // 890E JMP @#87E2
}

// F:8714: the main loop. A vertical blank (vblank_flag) restarts the job list; between jobs and
// after the list the idle job draws map strips. Jobs are dispatched through the offsets at
// F:FC66 from F:874E; an offset to anywhere else leaves the loop there.
void attract_loop() {
    constexpr u16 JOB_TABLE = 0xFC66;
    tstb(at(ram::vblank_flag), 0x8718);                       // 8714 TSTB @#vblank_flag
    bool restart = !beq(0x8726, 0x871A);                      // 8718 BEQ 8726
    for (;;) {
        if (restart) {
            clrb(at(ram::vblank_flag), 0x871E);               // 871A CLRB @#vblank_flag
            clrb(at(ram::main_job_index), 0x8722);            // 871E CLRB @#main_job_index
            inc(at(ram::main_loop_count), 0x8726);            // 8722 INC @#main_loop_count
        }
        select_bank_a(0x8726, 0x1800);                        // 8726 window A5
        jsr(0x8736, 0x41CE);                                  // 8732 JSR PC,@#41CE draw_map_strip
        for (;;) {
            tstb(at(ram::vblank_flag), 0x873A);               // 8736 TSTB @#vblank_flag
            if (bne(0x871A, 0x873C)) {                        // 873A BNE 871A
                restart = true;
                break;
            }
            cmpb(at(ram::main_job_index), imm(6), 0x8742);    // 873C CMPB @#main_job_index,#6
            if (bgt(0x8714, 0x8744)) {                        // 8742 BGT 8714
                tstb(at(ram::vblank_flag), 0x8718);           // 8714 TSTB @#vblank_flag
                restart = !beq(0x8726, 0x871A);               // 8718 BEQ 8726
                break;
            }
            movb(at(ram::main_job_index), reg(0), 0x8748);    // 8744 MOVB @#main_job_index,R0
            asl(reg(0), 0x874A);                              // 8748 ASL R0
            const u16 job = add_pc(idx(0, JOB_TABLE), 0x874E);  // 874A ADD FC66(R0),PC
            switch (job) {
            case 0x874E: job_game_flow(); break;
            case 0x8788: job_status_line(); break;
            case 0x87E8: job_messages(); break;
            case 0x8854: job_sound_and_spawning(); break;
            case 0x8886: job_message_expiry(); break;
            case 0x8898: job_map_object_timers(); break;
            case 0x88B2: job_slow(); break;
            default: leave_to(job);
            }
            incb(at(ram::main_job_index), 0x87E6);            // 87E2 INCB @#main_job_index
            br(0x8736);                                       // 87E6 BR 8736
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Vertical-blank handlers and the per-frame work.

// Windows A/B through R0 at pc (24 bytes).
void windows(u16 pc, u16 bank_a, u16 bank_b) {
    select_bank_a(pc, bank_a);
    select_bank_b(static_cast<u16>(pc + 12), bank_b);
}
constexpr u16 A5 = 0x1800, B1 = 0x1C00, A7 = 0x3800, B3 = 0x3C00;

// MOV R0..R5,-(SP) at pc (12 bytes), and the matching pops.
void push_registers(u16 pc) {
    for (int n = 0; n <= 5; ++n) mov(reg(n), pre(SP), static_cast<u16>(pc + 2 * n + 2));
}
void pop_registers(u16 pc) {
    for (int n = 5; n >= 0; --n) mov(post(SP), reg(n), static_cast<u16>(pc + 2 * (5 - n) + 2));
}

// F:84D4: the gameplay set's vertical blank: counts and acknowledges, drops to priority 0 and
// runs the frame's work unless the previous frame's work is still running.
void irq_vblank_attract() {
    push_registers(0x84D4);                                   // 84D4 MOV R0..R5,-(SP)
    inc(at(ram::frame_count), 0x84E4);                        // 84E0 INC @#frame_count
    incb(at(ram::vblank_flag), 0x84E8);                       // 84E4 INCB @#vblank_flag
    clr(at(io::ACK_32V), 0x84EC);                             // 84E8 CLR @#15C0
    clrb(at(ram::irq32_phase), 0x84F0);                       // 84EC CLRB @#irq32_phase
    clr(at(io::ACK_VBLANK), 0x84F4);                          // 84F0 CLR @#15E0
    clr(reg(0), 0x84F6);                                      // 84F4 CLR R0
    mtps(0, 0x84F8);                                          // 84F6 MTPS R0
    tstb(at(ram::vblank_busy), 0x84FC);                       // 84F8 TSTB @#vblank_busy
    if (!bne(0x8502, 0x84FE))                                 // 84FC BNE 8502
        jsr(0x8502, 0x8512);                                  // 84FE JSR PC,@#8512 attract_frame
    pop_registers(0x8502);                                    // 8502 MOV (SP)+,R5..R0
}                                                             // 850E RTI (the runner)

// F:8512: the gameplay set's frame work with interrupts open: scroll registers, palette
// animation, timers, inputs, the sound queue, zone switches, the stick and the random pool,
// and (unless frozen) map objects, contacts and events. The windows, the video page, the text
// cursor and the map-slot words it uses are put back.
void attract_frame() {
    incb(at(ram::vblank_busy), 0x8516);                       // 8512 INCB @#vblank_busy
    push_w(ram::video_page_copy, 0x851A);                     // 8516 MOV @#video_page_copy,-(SP)
    push_w(ram::bank_a_copy, 0x851E);                         // 851A MOV @#bank_a_copy,-(SP)
    push_w(ram::bank_b_copy, 0x8522);                         // 851E MOV @#bank_b_copy,-(SP)
    push_w(ram::text_cursor, 0x8526);                         // 8522 MOV @#text_cursor,-(SP)
    push_w(ram::map_slot_ctl.at(4), 0x852A);                  // 8526 MOV @#09B2,-(SP)
    push_w(ram::map_slot_ctl.at(6), 0x852E);                  // 852A MOV @#09B6,-(SP)
    push_w(ram::map_slot_ctl.at(5), 0x8532);                  // 852E MOV @#09B4,-(SP)
    copy_w(ram::current_map_slot, ram::map_check_index, 0x8538);  // 8532 MOV @#09AA,@#09A8
    jsr(0x853C, 0x8036);                                      // 8538 JSR PC,@#8036 load_scroll_registers
    windows(0x853C, A5, B1);                                  // 853C windows A5/B1
    jsr(0x8558, 0x7BBC);                                      // 8554 JSR PC,@#7BBC animate_palette
    cmpb(at(ram::level), imm(4), 0x855E);                     // 8558 CMPB @#level,#4
    if (!bne(0x8564, 0x8560))                                 // 855E BNE 8564
        jsr(0x8564, 0xDD10);                                  // 8560 JSR PC,@#DD10 flash_text_colours
    tstb(at(ram::game_state), 0x8568);                        // 8564 TSTB @#game_state
    if (!bne(0x857A, 0x856A)) {                               // 8568 BNE 857A
        select_bank_b(0x856A, B3);                            // 856A window B = 0x3C00
        jsr(0x857A, 0x7F52);                                  // 8576 JSR PC,@#7F52 tick_game_timer
    }
    windows(0x857A, A7, B3);                                  // 857A windows A7/B3
    jsr(0x8596, 0x7A3A);                                      // 8592 JSR PC,@#7A3A tick_countdown
    jsr(0x859A, FEED_WATCHDOG);                               // 8596 JSR PC,@#917C
    jsr(0x859E, 0x80A4);                                      // 859A JSR PC,@#80A4 read_input_edges
    tstb(at(ram::sound_query_busy), 0x85A2);                  // 859E TSTB @#sound_query_busy
    if (!bne(0x85C0, 0x85A4)) {                               // 85A2 BNE 85C0
        windows(0x85A4, A7, B3);                              // 85A4 windows A7/B3
        jsr(0x85C0, 0x4314);                                  // 85BC JSR PC,@#4314 send_queued_sound
    }
    tst(at(ram::state_timer), 0x85C4);                        // 85C0 TST @#state_timer
    if (!ble(0x85D0, 0x85C6)) {                               // 85C4 BLE 85D0
        tst(at(ram::no_time_limit), 0x85CA);                  // 85C6 TST @#no_time_limit
        if (!bne(0x85D0, 0x85CC))                             // 85CA BNE 85D0
            dec(at(ram::state_timer), 0x85D0);                // 85CC DEC @#state_timer
    }
    tstb(at(ram::level), 0x85D4);                             // 85D0 TSTB @#level
    if (!bne(0x85F2, 0x85D6)) {                               // 85D4 BNE 85F2
        windows(0x85D6, A5, B1);                              // 85D6 windows A5/B1
        jsr(0x85F2, 0x454A);                                  // 85EE JSR PC,@#454A scan_zone_switches
    }
    tstb(at(ram::sound_query_busy), 0x85F6);                  // 85F2 TSTB @#sound_query_busy
    if (!bne(0x8634, 0x85F8)) {                               // 85F6 BNE 8634
        jsr(0x85FC, 0x8D86);                                  // 85F8 JSR PC,@#8D86 read_controller
        bit(imm(31), at(ram::frame_count), 0x8602);           // 85FC BIT #37,@#frame_count
        if (!bne(0x8622, 0x8604)) {                           // 8602 BNE 8622
            windows(0x8604, A5, B1);                          // 8604 windows A5/B1
            jsr(0x8620, TOWN_MUSIC);                          // 861C JSR PC,@#5BD2 town_music
            br(0x8634);                                       // 8620 BR 8634
        } else {
            mov(at(ram::frame_count), reg(0), 0x8626);        // 8622 MOV @#frame_count,R0
            add(imm(16), reg(0), 0x862A);                     // 8626 ADD #20,R0
            bit(imm(31), reg(0), 0x862E);                     // 862A BIT #37,R0
            if (!bne(0x8634, 0x8630))                         // 862E BNE 8634
                jsr(0x8634, 0x910C);                          // 8630 JSR PC,@#910C read_sound_status
        }
    }
    tstb(at(ram::frozen), 0x8638);                            // 8634 TSTB @#frozen
    if (!bne(0x86CC, 0x863A)) {                               // 8638 BNE 86CC
        tstb(at(ram::level), 0x863E);                         // 863A TSTB @#level
        if (!bne(0x8644, 0x8640))                             // 863E BNE 8644
            jsr(0x8644, 0xBC52);                              // 8640 JSR PC,@#BC52 check_map_objects_in_view
        cmpb(at(ram::level), imm(1), 0x864A);                 // 8644 CMPB @#level,#1
        if (!bhi(0x8650, 0x864C))                             // 864A BHI 8650
            jsr(0x8650, 0xCB24);                              // 864C JSR PC,@#CB24 update_objects
        windows(0x8650, 0x2400, 0x2800);                      // 8650 windows 0x2400/B6
        jsr(0x866C, 0x7B82);                                  // 8668 JSR PC,@#7B82 track_scroll_blocks
        jsr(0x8670, 0xA510);                                  // 866C JSR PC,@#A510 object_contact
        tstb(at(ram::obj_type.at(4)), 0x8674);                // 8670 TSTB @#0374
        if (!beq(0x8692, 0x8676)) {                           // 8674 BEQ 8692
            windows(0x8676, A5, B1);                          // 8676 windows A5/B1
            jsr(0x8692, 0x7AA2);                              // 868E JSR PC,@#7AA2 object4_step
        }
        cmpb(at(ram::game_state), imm(4), 0x8698);            // 8692 CMPB @#game_state,#4
        if (!bne(0x86A8, 0x869A)) {                           // 8698 BNE 86A8
            cmp(at(ram::game_over_timer), imm(0xFFFF), 0x86A0);   // 869A CMP @#game_over_timer,#177777
            if (!beq(0x86CC, 0x86A2)) {                       // 86A0 BEQ 86CC
                dec(at(ram::game_over_timer), 0x86A6);        // 86A2 DEC @#game_over_timer
                br(0x86CC);                                   // 86A6 BR 86CC
            }
        } else {
            windows(0x86A8, A7, B3);                          // 86A8 windows A7/B3
            jsr(0x86C4, 0x538E);                              // 86C0 JSR PC,@#538E terrain_event
            jsr(0x86C8, 0x50F8);                              // 86C4 JSR PC,@#50F8 fallen_skater
            jsr(0x86CC, 0xE036);                              // 86C8 JSR PC,@#E036 countdown_0eb4
        }
    }
    copy_w(ram::map_check_index, ram::current_map_slot, 0x86D2);   // 86CC MOV @#09A8,@#09AA
    copy_sp(0, ram::map_slot_ctl.at(5), 0x86D6);              // 86D2 MOV (SP),@#09B4
    copy_sp(2, ram::map_slot_ctl.at(6), 0x86DC);              // 86D6 MOV 2(SP),@#09B6
    copy_sp(4, ram::map_slot_ctl.at(4), 0x86E2);              // 86DC MOV 4(SP),@#09B2
    copy_sp(6, ram::text_cursor, 0x86E8);                     // 86E2 MOV 6(SP),@#text_cursor
    copy_sp(10, ram::bank_a_copy, 0x86EE);                    // 86E8 MOV 12(SP),@#bank_a_copy
    copy_w(ram::bank_a_copy, io::BANK_A, 0x86F4);             // 86EE MOV @#copy,@#1400
    copy_sp(8, ram::bank_b_copy, 0x86FA);                     // 86F4 MOV 10(SP),@#bank_b_copy
    copy_w(ram::bank_b_copy, io::BANK_B, 0x8700);             // 86FA MOV @#copy,@#1402
    copy_sp(12, ram::video_page_copy, 0x8706);                // 8700 MOV 14(SP),@#video_page_copy
    reselect_video_page(0x870A);                              // 8706 JSR: reselect the page
    decb(at(ram::vblank_busy), 0x870E);                       // 870A DECB @#vblank_busy
    add(imm(14), reg(SP), 0x8712);                            // 870E ADD #16,SP
    rts();                                                    // 8712 RTS PC
}

// F:899C: the screens set's vertical blank, all at the vector's priority 7: palette fade and
// mailbox, the level-7 blink, counts and acknowledges, the music level, timers, inputs, scroll
// registers and the sound queue. Registers, windows, video page and text cursor are put back.
void irq_vblank_play() {
    push_registers(0x899C);                                   // 899C MOV R0..R5,-(SP)
    push_w(ram::video_page_copy, 0x89AC);                     // 89A8 MOV @#video_page_copy,-(SP)
    push_w(ram::bank_a_copy, 0x89B0);                         // 89AC MOV @#bank_a_copy,-(SP)
    push_w(ram::bank_b_copy, 0x89B4);                         // 89B0 MOV @#bank_b_copy,-(SP)
    push_w(ram::text_cursor, 0x89B8);                         // 89B4 MOV @#text_cursor,-(SP)
    jsr(0x89BC, 0xDBE2);                                      // 89B8 JSR PC,@#DBE2 step_palette_fade
    jsr(0x89C0, 0xDDEC);                                      // 89BC JSR PC,@#DDEC run_palette_job
    windows(0x89C0, A5, B1);                                  // 89C0 windows A5/B1
    jsr(0x89DC, 0x7D82);                                      // 89D8 JSR PC,@#7D82 blink_screen7_palette
    jsr(0x89E0, FEED_WATCHDOG);                               // 89DC JSR PC,@#917C
    incb(at(ram::vblank_flag), 0x89E4);                       // 89E0 INCB @#vblank_flag
    clr(at(io::ACK_VBLANK), 0x89E8);                          // 89E4 CLR @#15E0
    clr(at(io::ACK_32V), 0x89EC);                             // 89E8 CLR @#15C0
    clrb(at(ram::irq32_phase), 0x89F0);                       // 89EC CLRB @#irq32_phase
    inc(at(ram::frame_count), 0x89F4);                        // 89F0 INC @#frame_count
    cmp(at(ram::game_over_timer), imm(0xFFFF), 0x89FA);       // 89F4 CMP @#game_over_timer,#177777
    if (!beq(0x8A00, 0x89FC))                                 // 89FA BEQ 8A00
        dec(at(ram::game_over_timer), 0x8A00);                // 89FC DEC @#game_over_timer
    select_bank_a(0x8A00, A5);                                // 8A00 window A5
    jsr(0x8A10, 0x5D86);                                      // 8A0C JSR PC,@#5D86 step_sound_level
    windows(0x8A10, A7, B3);                                  // 8A10 windows A7/B3
    jsr(0x8A2C, 0x7A3A);                                      // 8A28 JSR PC,@#7A3A tick_countdown
    jsr(0x8A30, 0x80A4);                                      // 8A2C JSR PC,@#80A4 read_input_edges
    jsr(0x8A34, 0x8036);                                      // 8A30 JSR PC,@#8036 load_scroll_registers
    tst(at(ram::state_timer), 0x8A38);                        // 8A34 TST @#state_timer
    if (!ble(0x8A44, 0x8A3A)) {                               // 8A38 BLE 8A44
        tst(at(ram::no_time_limit), 0x8A3E);                  // 8A3A TST @#no_time_limit
        if (!bne(0x8A44, 0x8A40))                             // 8A3E BNE 8A44
            dec(at(ram::state_timer), 0x8A44);                // 8A40 DEC @#state_timer
    }
    tstb(at(ram::sound_query_busy), 0x8A48);                  // 8A44 TSTB @#sound_query_busy
    if (!bne(0x8A66, 0x8A4A)) {                               // 8A48 BNE 8A66
        windows(0x8A4A, A7, B3);                              // 8A4A windows A7/B3
        jsr(0x8A66, 0x4314);                                  // 8A62 JSR PC,@#4314 send_queued_sound
    }
    copy_sp(0, ram::text_cursor, 0x8A6A);                     // 8A66 MOV (SP),@#text_cursor
    copy_sp(4, ram::bank_a_copy, 0x8A70);                     // 8A6A MOV 4(SP),@#bank_a_copy
    copy_w(ram::bank_a_copy, io::BANK_A, 0x8A76);             // 8A70 MOV @#copy,@#1400
    copy_sp(2, ram::bank_b_copy, 0x8A7C);                     // 8A76 MOV 2(SP),@#bank_b_copy
    copy_w(ram::bank_b_copy, io::BANK_B, 0x8A82);             // 8A7C MOV @#copy,@#1402
    copy_sp(6, ram::video_page_copy, 0x8A88);                 // 8A82 MOV 6(SP),@#video_page_copy
    reselect_video_page(0x8A8C);                              // 8A88 JSR: reselect the page
    add(imm(8), reg(SP), 0x8A90);                             // 8A8C ADD #10,SP
    pop_registers(0x8A90);                                    // 8A90 MOV (SP)+,R5..R0
}                                                             // 8A9C RTI (the runner)

// F:891E: the self-test set's line-0 handler: acknowledges a stray command-taken interrupt.
void irq_sound_ack() {
    clr(at(io::ACK_LINE0), 0x8922);                           // 891E CLR @#1580
}                                                             // 8922 RTI (the runner)

// ---------------------------------------------------------------------------------------------
// Stage view start.

constexpr u16 INIT_MAP_VIEW = 0x4000, LOAD_SCROLL_REGISTERS = 0x8036, PLACE_SKATER = 0x843E;
constexpr u16 SHOW_OBJECT = 0xB4B6, FILL_SLOTS = 0xE1FA, START_SEQUENCE_A5 = 0x5B18;
constexpr u16 RESET_SKATER_STATE = 0xE238;

// F:8328: draws the view of a stage start (init_map_view with stack arguments 0-2), loads the
// scroll, sets up the skater's four objects at x = argument 5 + scroll_x, y = argument 4 -
// scroll_y, height argument 3, shows them, starts the trail and the stage's sounds, and posts
// the sprite palette between two vertical blanks. Both windows are put back.
void start_view() {
    push_w(ram::bank_a_copy, 0x832C);                               // 8328 MOV @#bank_a_copy,-(SP)
    push_w(ram::bank_b_copy, 0x8330);                               // 832C MOV @#bank_b_copy,-(SP)
    select_bank_a(0x8330, A5);                                      // 8330 window A5
    push_sp(10, 0x8340);                                            // 833C MOV 12(SP),-(SP)  arg 2
    push_sp(10, 0x8344);                                            // 8340 MOV 12(SP),-(SP)  arg 1
    push_sp(10, 0x8348);                                            // 8344 MOV 12(SP),-(SP)  arg 0
    jsr(0x834C, INIT_MAP_VIEW);                                     // 8348 JSR PC,@#4000
    windows(0x834C, A7, B3);                                        // 834C windows A7/B3
    jsr(0x8368, LOAD_SCROLL_REGISTERS);                             // 8364 JSR PC,@#8036
    set_b(ram::obj_type.at(0), 1, 0x836E);                          // 8368 MOVB #1,@#0370
    set_b(ram::obj_type.at(1), 1, 0x8374);                          // 836E MOVB #1,@#0371
    set_b(ram::obj_type.at(2), 2, 0x837A);                          // 8374 MOVB #2,@#0372
    set_b(ram::obj_type.at(3), 3, 0x8380);                          // 837A MOVB #3,@#0373
    set_w(ram::obj_mode.at(0), 16 << 8 | 48, 0x8386);               // 8380 MOV #10060,@#0470
    clr(at(ram::obj_mode.at(2)), 0x838A);                           // 8386 CLR @#0472
    set_w(ram::obj_anim.at(3), 0x50FA, 0x8390);                     // 838A MOV #50372,@#03B6
    mov(idx(SP, 18), ind(SP), 0x8394);                              // 8390 MOV 22(SP),(SP)
    mov(idx(SP, 20), idx(SP, 2), 0x839A);                           // 8394 MOV 24(SP),2(SP)
    sub(at(ram::scroll_y), idx(SP, 2), 0x83A0);                     // 839A SUB @#scroll_y,2(SP)
    mov(idx(SP, 22), idx(SP, 4), 0x83A6);                           // 83A0 MOV 26(SP),4(SP)
    add(at(ram::scroll_x), idx(SP, 4), 0x83AC);                     // 83A6 ADD @#scroll_x,4(SP)
    jsr(0x83B0, PLACE_SKATER);                                      // 83AC JSR PC,@#843E
    clr(pre(SP), 0x83B2);                                           // 83B0 CLR -(SP)  slot
    do {
        mov(ind(SP), reg(0), 0x83B4);                               // 83B2 MOV (SP),R0
        asl(reg(0), 0x83B6);                                        // 83B4 ASL R0
        mov(imm(1), idx(0, ram::obj_shape), 0x83BC);                // 83B6 MOV #1,03F0(R0)
        jsr(0x83C0, SHOW_OBJECT);                                   // 83BC JSR PC,@#B4B6
        inc(ind(SP), 0x83C2);                                       // 83C0 INC (SP)
        cmp(ind(SP), imm(4), 0x83C6);                               // 83C2 CMP (SP),#4
    } while (blt(0x83B2, 0x83C8));                                  // 83C6 BLT 83B2
    push_w(ram::obj_x, 0x83CC);                                     // 83C8 MOV @#obj_x,-(SP)
    push_w(ram::obj_y, 0x83D0);                                     // 83CC MOV @#obj_y,-(SP)
    push_w(ram::obj_height, 0x83D4);                                // 83D0 MOV @#obj_height,-(SP)
    mov(imm(120), pre(SP), 0x83D8);                                 // 83D4 MOV #170,-(SP)
    jsr(0x83DC, FILL_SLOTS);                                        // 83D8 JSR PC,@#E1FA
    clrb(at(ram::trail_index), 0x83E0);                             // 83DC CLRB @#0F13
    clrb(at(ram::trail_index + 1), 0x83E4);                         // 83E0 CLRB @#0F14
    windows(0x83E4, A5, B1);                                        // 83E4 windows A5/B1
    jsr(0x8400, START_SEQUENCE_A5);                                 // 83FC JSR PC,@#5B18
    clrb(at(ram::skater_facing), 0x8404);                           // 8400 CLRB @#skater_facing
    clrb(at(ram::tile_events), 0x8408);                             // 8404 CLRB @#tile_events
    set_b(ram::course_mode, 2, 0x840E);                             // 8408 MOVB #2,@#course_mode
    jsr(0x8412, WAIT_VBLANK);                                       // 840E JSR PC,@#8D50
    set_w(ram::palette_mailbox, FADE_SPRITE_PALETTE, 0x8418);       // 8412 MOV #DB4E,@#palette_mailbox
    jsr(0x841C, WAIT_VBLANK);                                       // 8418 JSR PC,@#8D50
    copy_sp(18, ram::bank_a_copy, 0x8422);                          // 841C MOV 22(SP),@#bank_a_copy
    copy_sp(16, ram::bank_b_copy, 0x8428);                          // 8422 MOV 20(SP),@#bank_b_copy
    copy_w(ram::bank_a_copy, io::BANK_A, 0x842E);                   // 8428 MOV @#copy,@#1400
    copy_w(ram::bank_b_copy, io::BANK_B, 0x8434);                   // 842E MOV @#copy,@#1402
    add(imm(20), reg(SP), 0x8438);                                  // 8434 ADD #24,SP
    rts();                                                          // 8438 RTS PC
}

// F:843E: all four skater objects at x = argument 2, y = argument 1, height argument 0, at rest,
// and the skater's motion state reset. R1 preserved.
u16 place_skater(const Args&) {
    mov(reg(1), pre(SP), 0x8440);                                   // 843E MOV R1,-(SP)
    mov(imm(3), reg(1), 0x8444);                                    // 8440 MOV #3,R1
    do {
        mov(reg(1), reg(0), 0x8446);                                // 8444 MOV R1,R0
        asl(reg(0), 0x8448);                                        // 8446 ASL R0
        mov(idx(SP, 8), idx(0, ram::obj_x), 0x844E);                // 8448 MOV 10(SP),06F0(R0)
        mov(idx(SP, 6), idx(0, ram::obj_y), 0x8454);                // 844E MOV 6(SP),0730(R0)
        mov(idx(SP, 4), idx(0, ram::obj_height), 0x845A);           // 8454 MOV 4(SP),06B0(R0)
        clr(idx(0, ram::obj_vx), 0x845E);                           // 845A CLR 04F0(R0)
        clr(idx(0, ram::obj_vy), 0x8462);                           // 845E CLR 0570(R0)
        clr(idx(0, ram::obj_vz), 0x8466);                           // 8462 CLR 05B0(R0)
        clrb(idx(1, ram::obj_frac_vx), 0x846A);                     // 8466 CLRB 07F0(R1)
        clrb(idx(1, ram::obj_frac_vy), 0x846E);                     // 846A CLRB 07F4(R1)
        clrb(idx(1, ram::obj_frac_vz), 0x8472);                     // 846E CLRB 07F8(R1)
        dec(reg(1), 0x8474);                                        // 8472 DEC R1
    } while (bge(0x8444, 0x8476));                                  // 8474 BGE 8444
    clr(at(ram::skater_speed), 0x847A);                             // 8476 CLR @#skater_speed
    set_b(ram::skater_air, 1, 0x8480);                              // 847A MOVB #1,@#skater_air
    clrb(at(ram::skater_motion_mode), 0x8484);                      // 8480 CLRB @#skater_motion_mode
    set_b(ram::terrain_codes, 0xFE, 0x848A);                        // 8484 MOVB #376,@#0328
    set_b(ram::skater_flags, 1, 0x8490);                            // 848A MOVB #1,@#0320
    clrb(at(ram::skater_state), 0x8494);                            // 8490 CLRB @#skater_state
    clrb(at(ram::skater_flags + 3), 0x8498);                        // 8494 CLRB @#0323
    clrb(at(ram::contact_object), 0x849C);                          // 8498 CLRB @#contact_object
    set_b(ram::wall_state, 0xFF, 0x84A2);                           // 849C MOVB #377,@#031B
    clrb(at(ram::edge_mode_state + 1), 0x84A6);                     // 84A2 CLRB @#032F
    clr(at(ram::push), 0x84AA);                                     // 84A6 CLR @#02FC
    clr(at(ram::push.at(1)), 0x84AE);                               // 84AA CLR @#02FE
    clr(at(ram::vertical_accel), 0x84B2);                           // 84AE CLR @#vertical_accel
    set_b(ram::skater_flags + 5, 0xFF, 0x84B8);                     // 84B2 MOVB #377,@#0325
    clr(at(ram::camera_speed_x), 0x84BC);                           // 84B8 CLR @#camera_speed_x
    clr(at(ram::camera_speed_y), 0x84C0);                           // 84BC CLR @#camera_speed_y
    set_w(ram::course_positions, 0x3800, 0x84C6);                   // 84C0 MOV #34000,@#0ED2
    set_w(ram::course_positions.at(1), 0xA800, 0x84CC);             // 84C6 MOV #124000,@#0ED4
    jsr(0x84D0, RESET_SKATER_STATE);                                // 84CC JSR PC,@#E238
    mov(post(SP), reg(1), 0x84D2);                                  // 84D0 MOV (SP)+,R1
    rts();                                                          // 84D2 RTS PC
    return T.r[0];
}

// F:90BA: the map layout of the current park: a positive override (0x0F2D) as it stands, else
// one of four layouts from the park's base at F:FCAC (shifted by a negative override), at most
// 9 (10 from park level 12 on). R1 and R2 kept in the frame.
u16 park_level(const Args&) {
    c_save(1, 0x90BE);                                              // 90BA JSR R1,@#F138
    movb(at(ram::layout_override), reg(1), 0x90C2);                 // 90BE MOVB @#layout_override,R1
    if (!ble(0x90C8, 0x90C4)) {                                     // 90C2 BLE 90C8
        mov(reg(1), reg(0), 0x90C6);                                // 90C4 MOV R1,R0
        br(0x90F2);                                                 // 90C6 BR 90F2
    } else {
        movb(at(ram::park_number), reg(0), 0x90CC);                 // 90C8 MOVB @#park_number,R0
        movb(idx(0, 0xFCAC), reg(2), 0x90D0);                       // 90CC MOVB FCAC(R0),R2
        bic(imm(0xFF00), reg(2), 0x90D4);                           // 90D0 BIC #177400,R2
        sub(reg(1), reg(2), 0x90D6);                                // 90D4 SUB R1,R2
        dec(reg(2), 0x90D8);                                        // 90D6 DEC R2
        bic(imm(0xFFFC), reg(2), 0x90DC);                           // 90D8 BIC #177774,R2
        sub(reg(1), reg(2), 0x90DE);                                // 90DC SUB R1,R2
        mov(imm(9), reg(0), 0x90E2);                                // 90DE MOV #11,R0
        cmpb(at(ram::park_level), imm(12), 0x90E8);                 // 90E2 CMPB @#park_level,#14
        if (!bcs(0x90EC, 0x90EA))                                   // 90E8 BLO 90EC
            inc(reg(0), 0x90EC);                                    // 90EA INC R0
        cmp(reg(2), reg(0), 0x90EE);                                // 90EC CMP R2,R0
        if (!bgt(0x90F2, 0x90F0))                                   // 90EE BGT 90F2
            mov(reg(2), reg(0), 0x90F2);                            // 90F0 MOV R2,R0
    }
    c_restore(1);                                                   // 90F2 RTS PC
    return T.r[0];
}

// ---------------------------------------------------------------------------------------------
// The ground probe and the terrain codes.

// Working words of the probe at probe_cursors.
constexpr u16 PROBE_STEP = ram::probe_cursors;                   // y offset of the points
constexpr u16 EDGE_COLUMN = ram::probe_cursors + 2;              // last point with bit 14
constexpr u16 PROBE_ROW = ram::probe_cursors + 6;                // row word under the feet
constexpr u16 EDGE_ROW = ram::probe_cursors + 8;
constexpr u16 EDGE_Y = ram::probe_cursors + 10;
constexpr u16 PROBE_Y = ram::probe_cursors + 12;                 // y sum, then row offset
constexpr u16 PROBE_X = ram::probe_cursors + 14;                 // x sum, then column word
constexpr u16 PROBE_BASE = ram::probe_tiles - 2;                 // the four arrays, index 2k
constexpr u16 UNDER_TILE = ram::probe_tile_words + 2;            // point 2's words
constexpr u16 UNDER_ROW_OFFSET = ram::probe_row_offsets + 2;
constexpr u16 UNDER_COLUMN = ram::probe_column_words + 2;
constexpr u16 UNDER_ROW = ram::probe_row_words + 2;
constexpr u16 TERRAIN_PAGE_A = 0x0800, TERRAIN_PAGE_B = 0x0C00;
constexpr u16 TERRAIN_A = 0x4000, TERRAIN_B = 0x6000;             // the two terrain tables

// F:934C: the skater's ground point becomes three playfield cells (ahead, under and behind the
// feet, one direction-vector step apart) with their tile words and video addresses. R5 = the
// x step on return.
void probe_ground() {
    select_bank_a(0x934C, TERRAIN_PAGE_A);                        // 934C MOV #4000,R0 ...
    select_bank_b(0x9358, TERRAIN_PAGE_B);                        // 9358 MOV #6000,R0 ...
    mov(at(ram::obj_x), reg(0), 0x9368);                          // 9364 MOV @#obj_x,R0
    add(imm(0x0A00), reg(0), 0x936C);                             // 9368 ADD #5000,R0
    mov(reg(0), at(PROBE_X), 0x9370);                             // 936C MOV R0,@#0220
    mov(at(ram::obj_y), reg(0), 0x9374);                          // 9370 MOV @#obj_y,R0
    add(at(ram::obj_height), reg(0), 0x9378);                     // 9374 ADD @#obj_height,R0
    add(imm(0x0300), reg(0), 0x937C);                             // 9378 ADD #1400,R0
    mov(reg(0), at(PROBE_Y), 0x9380);                             // 937C MOV R0,@#021E
    movb(at(ram::slope_vector + 1), reg(5), 0x9384);              // 9380 MOVB @#02E3,R5
    asl(reg(5), 0x9386);                                          // 9384 ASL R5
    asl(reg(5), 0x9388);                                          // 9386 ASL R5
    asl(reg(5), 0x938A);                                          // 9388 ASL R5
    movb(at(ram::slope_vector + 3), reg(4), 0x938E);              // 938A MOVB @#02E5,R4
    movb(at(ram::slope_vector + 5), reg(0), 0x9392);              // 938E MOVB @#02E7,R0
    add(reg(0), reg(4), 0x9394);                                  // 9392 ADD R0,R4
    asl(reg(4), 0x9396);                                          // 9394 ASL R4
    asl(reg(4), 0x9398);                                          // 9396 ASL R4
    asl(reg(4), 0x939A);                                          // 9398 ASL R4
    mov(reg(4), at(PROBE_STEP), 0x939E);                          // 939A MOV R4,@#0212
    add(reg(5), at(PROBE_X), 0x93A2);                             // 939E ADD R5,@#0220
    add(reg(4), at(PROBE_Y), 0x93A6);                             // 93A2 ADD R4,@#021E
    clrb(at(ram::edge_mode_state), 0x93AA);                       // 93A6 CLRB @#032E
    movb(imm(0xFD), at(ram::terrain_codes + 1), 0x93B0);          // 93AA MOVB #375,@#0329
    mov(imm(6), reg(3), 0x93B4);                                  // 93B0 MOV #6,R3
    do {
        mov(at(PROBE_X), reg(1), 0x93B8);                         // 93B4 MOV @#0220,R1
        bic(imm(0x01FF), reg(1), 0x93BC);                         // 93B8 BIC #777,R1
        mov(at(PROBE_Y), reg(0), 0x93C0);                         // 93BC MOV @#021E,R0
        asr(reg(0), 0x93C2);                                      // 93C0 ASR R0
        bic(imm(0xC0FF), reg(0), 0x93C6);                         // 93C2 BIC #140377,R0
        neg(reg(0), 0x93C8);                                      // 93C6 NEG R0
        add(imm(0x3F00), reg(0), 0x93CC);                         // 93C8 ADD #37400,R0
        mov(reg(0), at(PROBE_ROW), 0x93D0);                       // 93CC MOV R0,@#0218
        select_video_page_r0(0x93D4);                             // 93D0 JSR PC,@#page(R0)
        bic(imm(0xE0FF), reg(0), 0x93D8);                         // 93D4 BIC #160377,R0
        mov(reg(1), reg(2), 0x93DA);                              // 93D8 MOV R1,R2
        swab(reg(2), 0x93DC);                                     // 93DA SWAB R2
        add(reg(0), reg(2), 0x93DE);                              // 93DC ADD R0,R2
        mov(idx(2, 0x2000), reg(2), 0x93E2);                      // 93DE MOV 20000(R2),R2
        bit(imm(0x4000), reg(2), 0x93E6);                         // 93E2 BIT #40000,R2
        if (!beq(0x93F8, 0x93E8)) {                               // 93E6 BEQ 93F8
            copy_w(PROBE_Y, EDGE_Y, 0x93EE);                      // 93E8 MOV @#021E,@#021C
            mov(reg(1), at(EDGE_COLUMN), 0x93F2);                 // 93EE MOV R1,@#0214
            copy_w(PROBE_ROW, EDGE_ROW, 0x93F8);                  // 93F2 MOV @#0218,@#021A
        }
        swab(reg(2), 0x93FA);                                     // 93F8 SWAB R2
        bisb(reg(2), at(ram::edge_mode_state), 0x93FE);           // 93FA BISB R2,@#032E
        swab(reg(2), 0x9400);                                     // 93FE SWAB R2
        mov(reg(2), idx(3, PROBE_BASE), 0x9404);                  // 9400 MOV R2,0300(R3)
        mov(reg(0), idx(3, PROBE_BASE + 6), 0x9408);              // 9404 MOV R0,0306(R3)
        mov(reg(1), idx(3, PROBE_BASE + 12), 0x940C);             // 9408 MOV R1,030C(R3)
        mov(at(PROBE_ROW), idx(3, PROBE_BASE + 18), 0x9412);      // 940C MOV @#0218,0312(R3)
        sub(reg(5), at(PROBE_X), 0x9416);                         // 9412 SUB R5,@#0220
        sub(reg(4), at(PROBE_Y), 0x941A);                         // 9416 SUB R4,@#021E
        sub(imm(2), reg(3), 0x941E);                              // 941A SUB #2,R3
    } while (bne(0x93B4, 0x9420));                                // 941E BNE 93B4
    copy_w(UNDER_ROW_OFFSET, PROBE_Y, 0x9426);                    // 9420 MOV @#030A,@#021E
    copy_w(UNDER_COLUMN, PROBE_X, 0x942C);                        // 9426 MOV @#0310,@#0220
    copy_w(UNDER_ROW, PROBE_ROW, 0x9432);                         // 942C MOV @#0316,@#0218
    bicb(imm(0x3F), at(ram::edge_mode_state), 0x9438);            // 9432 BICB #77,@#032E
    rts();                                                        // 9438 RTS PC
}

// MOVB 6000(R0),R1 of cell_terrain_codes' event reads, with the extras that clear water and
// bushes (flags as for a moved 0).
void read_tile_event(u16 next) {
    movb(idx(0, TERRAIN_B), reg(1), next);
    const u8 event = static_cast<u8>(T.r[1]);
    if ((event == 18 && g_cheat_no_water) || (event == 11 && g_cheat_no_bushes)) {
        T.r[1] = 0;
        mov8(0);
    }
}

// F:944C: the probe's tile words become terrain-table indexes, then terrain words (the first
// table's byte sign-extended, or on the front layer a replacement byte of the second table);
// the event byte under the feet goes to both tile_events.
void cell_terrain_codes() {
    select_bank_a(0x944C, TERRAIN_PAGE_A);                        // 944C MOV #4000,R0 ...
    select_bank_b(0x9458, TERRAIN_PAGE_B);                        // 9458 MOV #6000,R0 ...
    mov(imm(6), reg(3), 0x9468);                                  // 9464 MOV #6,R3
    do {
        mov(idx(3, PROBE_BASE), reg(0), 0x946C);                  // 9468 MOV 0300(R3),R0
        mov(reg(0), reg(1), 0x946E);                              // 946C MOV R0,R1
        bic(imm(0xFC00), reg(0), 0x9472);                         // 946E BIC #176000,R0
        bit(imm(0x0400), reg(1), 0x9476);                         // 9472 BIT #2000,R1
        if (!beq(0x947E, 0x9478)) {                               // 9476 BEQ 947E
            add(at(ram::terrain_bank_b), reg(0), 0x947C);         // 9478 ADD @#terrain_bank_b,R0
            br(0x9482);                                           // 947C BR 9482
        } else {
            add(at(ram::terrain_bank_a), reg(0), 0x9482);         // 947E ADD @#terrain_bank_a,R0
        }
        mov(reg(0), idx(3, PROBE_BASE), 0x9486);                  // 9482 MOV R0,0300(R3)
        sub(imm(2), reg(3), 0x948A);                              // 9486 SUB #2,R3
    } while (bne(0x9468, 0x948C));                                // 948A BNE 9468
    mov(at(UNDER_TILE), reg(0), 0x9490);                          // 948C MOV @#0304,R0
    read_tile_event(0x9494);                                      // 9490 MOVB 60000(R0),R1
    movb(reg(1), at(ram::tile_events), 0x9498);                   // 9494 MOVB R1,@#032A
    read_tile_event(0x949C);                                      // 9498 MOVB 60000(R0),R1
    movb(reg(1), at(ram::tile_events + 1), 0x94A0);               // 949C MOVB R1,@#032B
    mov(imm(6), reg(3), 0x94A4);                                  // 94A0 MOV #6,R3
    do {
        mov(idx(3, PROBE_BASE), reg(0), 0x94A8);                  // 94A4 MOV 0300(R3),R0
        cmpb(at(ram::edge_mode_state + 1), imm(2), 0x94AE);       // 94A8 CMPB @#032F,#2
        bool replaced = false;
        if (!bne(0x94C0, 0x94B0)) {                               // 94AE BNE 94C0
            movb(idx(0, TERRAIN_B), reg(1), 0x94B4);              // 94B0 MOVB 60000(R0),R1
            if (!bpl(0x94C0, 0x94B6)) {                           // 94B4 BPL 94C0
                bic(imm(0xFF80), reg(1), 0x94BA);                 // 94B6 BIC #177600,R1
                mov(reg(1), idx(3, PROBE_BASE), 0x94BE);          // 94BA MOV R1,0300(R3)
                br(0x94C8);                                       // 94BE BR 94C8
                replaced = true;
            }
        }
        if (!replaced) {
            movb(idx(0, TERRAIN_A), reg(1), 0x94C4);              // 94C0 MOVB 40000(R0),R1
            mov(reg(1), idx(3, PROBE_BASE), 0x94C8);              // 94C4 MOV R1,0300(R3)
        }
        sub(imm(2), reg(3), 0x94CC);                              // 94C8 SUB #2,R3
    } while (bne(0x94A4, 0x94CE));                                // 94CC BNE 94A4
    rts();                                                        // 94CE RTS PC
}

constexpr u16 TRACE_CELLS = 0x9C5E;
constexpr u16 LEVEL_HEIGHTS = 0xFCB0;  // heights of the 16 terrain levels

// F:9C5E: walks from a probe cell one tile row at a time (0x0212: 0x0100 down the screen,
// 0xFF00 up; each row is 512 height units the other way) until it finds the surface that the
// limit (stack argument 0) asks for: 0x7FFE the front structure's top (bit-14 tiles), 0x7FFF a
// replacement terrain byte, any other value a floor or a wall's top, given up once the height
// reaches the limit (code 0x8000). R0 row offset and R1 column word in; R0 = the code and
// traced_height = the height out (0x7FFF after 10 rows in the town, 30 elsewhere).
void trace_cells() {
    // The level lookup at `at`: R0 = the terrain byte in R3 shifted right by three; true with
    // R2 = its level's height, false (at at + 24) for level 15.
    auto level_height = [](u16 at) {
        mov(reg(3), reg(0), u16(at + 2));                          // MOV R3,R0
        asr(reg(0), u16(at + 4));                                  // ASR R0
        asr(reg(0), u16(at + 6));                                  // ASR R0
        asr(reg(0), u16(at + 8));                                  // ASR R0
        cmp(reg(0), imm(15), u16(at + 12));                        // CMP R0,#17
        if (beq(u16(at + 24), u16(at + 14))) return false;         // BEQ at+24
        asl(reg(0), u16(at + 16));                                 // ASL R0
        mov(idx(0, LEVEL_HEIGHTS), reg(2), u16(at + 20));          // MOV FCB0(R0),R2
        return true;
    };
    // The surface under the traced row: the height plus the ground point's offset within its
    // row, bit 0 cleared; the code is R3.
    auto surface = [] {
        mov(at(ram::obj_height), reg(0), 0x9D60);                  // 9D5C MOV @#obj_height,R0
        bic(imm(0xFE00), reg(0), 0x9D64);                          // 9D60 BIC #177000,R0
        add(reg(0), reg(2), 0x9D66);                               // 9D64 ADD R0,R2
        bic(imm(1), reg(2), 0x9D6A);                               // 9D66 BIC #1,R2
        mov(reg(3), reg(0), 0x9D6C);                               // 9D6A MOV R3,R0
    };
    c_save(4, 0x9C62);                                             // 9C5E JSR R1,@#F162
    mov(reg(0), pre(SP), 0x9C64);                                  // 9C62 MOV R0,-(SP)
    mov(reg(1), pre(SP), 0x9C66);                                  // 9C64 MOV R1,-(SP)
    mov(at(PROBE_ROW), reg(0), 0x9C6A);                            // 9C66 MOV @#0218,R0
    select_video_page_r0(0x9C6E);                                  // 9C6A JSR PC,@#page(R0)
    mov(at(ram::obj_height), reg(2), 0x9C72);                      // 9C6E MOV @#obj_height,R2
    mov(imm(10), reg(4), 0x9C76);                                  // 9C72 MOV #12,R4
    tstb(at(ram::level), 0x9C7A);                                  // 9C76 TSTB @#level
    if (!beq(0x9C80, 0x9C7C))                                      // 9C7A BEQ 9C80
        mov(imm(30), reg(4), 0x9C80);                              // 9C7C MOV #36,R4
    mov(idx(SP, 18), reg(5), 0x9C84);                              // 9C80 MOV 22(SP),R5
    // Where the row ends: S the surface, D the result, P a tile passed over.
    enum { NEXT_ROW, SURFACE, DONE, PASSED } end = NEXT_ROW;
    for (;;) {
        cmp(reg(2), reg(5), 0x9C86);                               // 9C84 CMP R2,R5
        if (!blt(0x9C90, 0x9C88)) {                                // 9C86 BLT 9C90
            mov(imm(0x8000), reg(0), 0x9C8C);                      // 9C88 MOV #100000,R0
            jmp(0x9D6C);                                           // 9C8C JMP @#9D6C
            end = DONE;
            break;
        }
        mov(at(PROBE_STEP), reg(3), 0x9C94);                       // 9C90 MOV @#0212,R3
        add(reg(3), idx(SP, 2), 0x9C98);                           // 9C94 ADD R3,2(SP)
        asl(reg(3), 0x9C9A);                                       // 9C98 ASL R3
        sub(reg(3), reg(2), 0x9C9C);                               // 9C9A SUB R3,R2
        bit(imm(0x2000), idx(SP, 2), 0x9CA2);                      // 9C9C BIT #20000,2(SP)
        if (!beq(0x9CB8, 0x9CA4)) {                                // 9CA2 BEQ 9CB8
            bic(imm(0xE0FF), idx(SP, 2), 0x9CAA);                  // 9CA4 BIC #160377,2(SP)
            add(imm(0x2000), at(PROBE_ROW), 0x9CB0);               // 9CAA ADD #20000,@#0218
            mov(at(PROBE_ROW), reg(0), 0x9CB4);                    // 9CB0 MOV @#0218,R0
            select_video_page_r0(0x9CB8);                          // 9CB4 JSR PC,@#page(R0)
        }
        mov(idx(SP, 2), reg(0), 0x9CBC);                           // 9CB8 MOV 2(SP),R0
        bic(imm(0xE0FF), reg(0), 0x9CC0);                          // 9CBC BIC #160377,R0
        mov(ind(SP), reg(1), 0x9CC2);                              // 9CC0 MOV (SP),R1
        swab(reg(1), 0x9CC4);                                      // 9CC2 SWAB R1
        bic(imm(0xFF00), reg(1), 0x9CC8);                          // 9CC4 BIC #177400,R1
        add(reg(1), reg(0), 0x9CCA);                               // 9CC8 ADD R1,R0
        bic(imm(0xE001), reg(0), 0x9CCE);                          // 9CCA BIC #160001,R0
        mov(idx(0, 0x2000), reg(0), 0x9CD2);                       // 9CCE MOV 20000(R0),R0
        mov(reg(0), reg(1), 0x9CD4);                               // 9CD2 MOV R0,R1
        bic(imm(0xFC00), reg(1), 0x9CD8);                          // 9CD4 BIC #176000,R1
        bit(imm(0x0400), reg(0), 0x9CDC);                          // 9CD8 BIT #2000,R0
        if (!beq(0x9CE4, 0x9CDE)) {                                // 9CDC BEQ 9CE4
            add(at(ram::terrain_bank_b), reg(1), 0x9CE2);          // 9CDE ADD @#terrain_bank_b,R1
            br(0x9CF4);                                            // 9CE2 BR 9CF4
        } else {
            add(at(ram::terrain_bank_a), reg(1), 0x9CE8);          // 9CE4 ADD @#terrain_bank_a,R1
            br(0x9CF4);                                            // 9CE8 BR 9CF4
        }
        cmp(reg(5), imm(0x7FFE), 0x9CF8);                          // 9CF4 CMP R5,#77776
        if (!bne(0x9D74, 0x9CFA)) {                                // 9CF8 BNE 9D74
            // The front structure: bit-14 tiles only.
            bit(imm(0x4000), reg(0), 0x9CFE);                      // 9CFA BIT #40000,R0
            if (beq(0x9CEA, 0x9D00)) {                             // 9CFE BEQ 9CEA
                end = PASSED;
            } else {
                movb(idx(1, TERRAIN_A), reg(3), 0x9D04);           // 9D00 MOVB 40000(R1),R3
                bit(imm(7), reg(3), 0x9D08);                       // 9D04 BIT #7,R3
                if (!bne(0x9D22, 0x9D0A) && level_height(0x9D0A)) {  // 9D08 BNE 9D22
                    mov(reg(3), reg(0), 0x9D20);                   // 9D1E MOV R3,R0
                    br(0x9D6C);                                    // 9D20 BR 9D6C
                    end = DONE;
                } else {
                    bic(imm(0xFFC0), reg(3), 0x9D26);              // 9D22 BIC #177700,R3
                    br(0x9D5C);                                    // 9D26 BR 9D5C
                    end = SURFACE;
                }
            }
        } else {
            cmp(reg(5), imm(0x7FFF), 0x9D78);                      // 9D74 CMP R5,#77777
            if (!bne(0x9D28, 0x9D7A)) {                            // 9D78 BNE 9D28
                // A replacement byte.
                movb(idx(1, TERRAIN_B), reg(0), 0x9D7E);           // 9D7A MOVB 60000(R1),R0
                if (bpl(0x9CEA, 0x9D80)) {                         // 9D7E BPL 9CEA
                    end = PASSED;
                } else {
                    bic(imm(0xFF80), reg(0), 0x9D84);              // 9D80 BIC #177600,R0
                    br(0x9D6C);                                    // 9D84 BR 9D6C
                    end = DONE;
                }
            } else {
                // A floor or the top of a wall, on the layer of the edge mode.
                cmpb(at(ram::edge_mode_state + 1), imm(2), 0x9D2E);  // 9D28 CMPB @#032F,#2
                bool replaced = false;
                if (!bne(0x9D3C, 0x9D30)) {                        // 9D2E BNE 9D3C
                    movb(idx(1, TERRAIN_B), reg(3), 0x9D34);       // 9D30 MOVB 60000(R1),R3
                    if (!bpl(0x9D3C, 0x9D36)) {                    // 9D34 BPL 9D3C
                        bic(imm(0xFF80), reg(3), 0x9D3A);          // 9D36 BIC #177600,R3
                        br(0x9D40);                                // 9D3A BR 9D40
                        replaced = true;
                    }
                }
                if (!replaced) movb(idx(1, TERRAIN_A), reg(3), 0x9D40);  // 9D3C MOVB 40000(R1),R3
                mov(reg(3), reg(0), 0x9D42);                       // 9D40 MOV R3,R0
                bic(imm(0xFFF8), reg(0), 0x9D46);                  // 9D42 BIC #177770,R0
                if (beq(0x9DA0, 0x9D48)) {                         // 9D46 BEQ 9DA0
                    if (level_height(0x9DA0)) {
                        mov(reg(3), reg(0), 0x9DB6);               // 9DB4 MOV R3,R0
                        br(0x9D6C);                                // 9DB6 BR 9D6C
                        end = DONE;
                    } else {
                        br(0x9D5C);                                // 9DB8 BR 9D5C
                        end = SURFACE;
                    }
                } else {
                    bic(imm(0xFFC0), reg(3), 0x9D4C);              // 9D48 BIC #177700,R3
                    cmp(reg(0), imm(7), 0x9D50);                   // 9D4C CMP R0,#7
                    end = SURFACE;
                    if (bne(0x9D5C, 0x9D52)) {                     // 9D50 BNE 9D5C
                    } else {
                        cmp(reg(3), imm(63), 0x9D56);              // 9D52 CMP R3,#77
                        if (!beq(0x9D5C, 0x9D58)) {                // 9D56 BEQ 9D5C
                            mov(reg(3), reg(0), 0x9D5A);           // 9D58 MOV R3,R0
                            br(0x9CEA);                            // 9D5A BR 9CEA
                            end = PASSED;
                        }
                    }
                }
            }
        }
        if (end != PASSED) break;
        dec(reg(4), 0x9CEC);                                       // 9CEA DEC R4
        if (bne(0x9C84, 0x9CEE)) {                                 // 9CEC BNE 9C84
            end = NEXT_ROW;
            continue;
        }
        mov(imm(0x7FFF), reg(2), 0x9CF2);                          // 9CEE MOV #77777,R2
        br(0x9D6C);                                                // 9CF2 BR 9D6C
        end = DONE;
        break;
    }
    if (end == SURFACE) surface();
    mov(reg(2), at(ram::traced_height), 0x9D70);                   // 9D6C MOV R2,@#traced_height
    drop2(0x9D70);                                                 // 9D70 CMP (SP)+,(SP)+
    c_restore(4);                                                  // 9D72 RTS PC
}

// F:9DE4: the ground point onto the surface found below the probe point ahead (rolling forward)
// or behind (rolling back). Both windows put back as found; R0 = the code of the surface.
u16 drop_to_level(const Args&) {
    c_save(3, 0x9DE8);                                             // 9DE4 JSR R1,@#F152
    mov(at(ram::bank_a_copy), reg(3), 0x9DEC);                     // 9DE8 MOV @#bank_a_copy,R3
    mov(at(ram::bank_b_copy), reg(4), 0x9DF0);                     // 9DEC MOV @#bank_b_copy,R4
    select_bank_a(0x9DF0, TERRAIN_PAGE_A);                         // 9DF0 MOV #4000,R0 ...
    select_bank_b(0x9DFC, TERRAIN_PAGE_B);                         // 9DFC MOV #6000,R0 ...
    set_w(PROBE_STEP, 0x0100, 0x9E0E);                             // 9E08 MOV #400,@#0212
    mov(imm(6), reg(1), 0x9E12);                                   // 9E0E MOV #6,R1
    tst(at(ram::skater_speed), 0x9E16);                            // 9E12 TST @#skater_speed
    if (!bpl(0x9E1C, 0x9E18))                                      // 9E16 BPL 9E1C
        mov(imm(2), reg(1), 0x9E1C);                               // 9E18 MOV #2,R1
    mov(idx(1, PROBE_BASE + 18), at(PROBE_ROW), 0x9E22);           // 9E1C MOV 0312(R1),@#0218
    mov(imm(0x7FFD), pre(SP), 0x9E26);                             // 9E22 MOV #77775,-(SP)
    mov(idx(1, PROBE_BASE + 6), reg(0), 0x9E2A);                   // 9E26 MOV 0306(R1),R0
    mov(idx(1, PROBE_BASE + 12), reg(1), 0x9E2E);                  // 9E2A MOV 030C(R1),R1
    jsr(0x9E32, TRACE_CELLS);                                      // 9E2E JSR PC,@#9C5E
    drop(0x9E32);                                                  // 9E32 TST (SP)+
    copy_w(ram::traced_height, ram::obj_height, 0x9E3A);           // 9E34 MOV @#0222,@#obj_height
    mov(reg(3), at(ram::bank_a_copy), 0x9E3E);                     // 9E3A MOV R3,@#bank_a_copy
    mov(reg(4), at(ram::bank_b_copy), 0x9E42);                     // 9E3E MOV R4,@#bank_b_copy
    copy_w(ram::bank_a_copy, io::BANK_A, 0x9E48);                  // 9E42 MOV @#bank_a_copy,@#1400
    copy_w(ram::bank_b_copy, io::BANK_B, 0x9E4E);                  // 9E48 MOV @#bank_b_copy,@#1402
    c_restore(3);                                                  // 9E4E RTS PC
    return T.r[0];
}

constexpr u16 SKATER_DEFLECT = 0x9EEE;
constexpr u16 SKATER_MOTION_PARAMS = 0x9B82;
constexpr u16 SKATER_VELOCITY = 0x91A6;
constexpr u16 START_OBJECT4 = 0x7B3E;  // B1
constexpr u16 MUL32 = 0x80FA;
constexpr u16 EDGE_MODES = 0xFCF0;     // offsets from F:9524 by edge mode
constexpr u16 WALL_TIMER = ram::wall_state + 1;
constexpr u16 PAGE_A5 = 0x1800, PAGE_B1 = 0x1C00;

// F:94DC: the layer state machine on the probed tiles' priority bits (latch 0x032E): open
// ground, the layer behind a structure, its front layer. Meeting a structure from behind
// deflects or bounces the skater; he climbs onto its front layer from the air, or drops behind
// it where only bit-15 tiles are. traced_height is left non-zero after such an event.
void edge_mode() {
    select_bank_a(0x94DC, TERRAIN_PAGE_A);                         // 94DC MOV #4000,R0 ...
    select_bank_b(0x94E8, TERRAIN_PAGE_B);                         // 94E8 MOV #6000,R0 ...
    clr(at(ram::traced_height), 0x94F8);                           // 94F4 CLR @#0222
    mov(at(UNDER_TILE), reg(2), 0x94FC);                           // 94F8 MOV @#0304,R2
    mov(reg(2), reg(1), 0x94FE);                                   // 94FC MOV R2,R1
    bic(imm(0xFC00), reg(2), 0x9502);                              // 94FE BIC #176000,R2
    bit(imm(0x0400), reg(1), 0x9506);                              // 9502 BIT #2000,R1
    if (!beq(0x950E, 0x9508)) {                                    // 9506 BEQ 950E
        add(at(ram::terrain_bank_b), reg(2), 0x950C);              // 9508 ADD @#terrain_bank_b,R2
        br(0x9512);                                                // 950C BR 9512
    } else {
        add(at(ram::terrain_bank_a), reg(2), 0x9512);              // 950E ADD @#terrain_bank_a,R2
    }
    movb(at(ram::edge_mode_state), reg(0), 0x9516);                // 9512 MOVB @#032E,R0
    movb(at(ram::edge_mode_state + 1), reg(1), 0x951A);            // 9516 MOVB @#032F,R1
    bic(imm(0xFF00), reg(1), 0x951E);                              // 951A BIC #177400,R1
    asl(reg(1), 0x9520);                                           // 951E ASL R1
    const u16 target = add_pc(idx(1, EDGE_MODES), 0x9524);         // 9520 ADD FCF0(R1),PC
    switch (target) {
    case 0x9524: goto mode_open;
    case 0x9542: goto mode_behind;
    case 0x95D4: goto bounce_back;
    case 0x9668: goto climb;
    case 0x96CA: goto climb_rate;
    case 0x96EA: goto event_tail;
    case 0x9714: goto mode_front;
    case 0x9718: goto front_cleared;
    case 0x971E: goto front_layer;
    case 0x9782: goto front_stays;
    case 0x9796: goto done;
    default: leave_to(target);
    }

mode_open:
    bitb(imm(0x40), reg(0), 0x9528);                               // 9524 BITB #100,R0
    if (!beq(0x9532, 0x952A)) {                                    // 9528 BEQ 9532
        set_b(ram::edge_mode_state + 1, 2, 0x9530);                // 952A MOVB #2,@#032F
        rts();                                                     // 9530 RTS PC
        return;
    }
    cmpb(reg(0), imm(0x80), 0x9536);                               // 9532 CMPB R0,#200
    if (!bne(0x9540, 0x9538)) {                                    // 9536 BNE 9540
        set_b(ram::edge_mode_state + 1, 1, 0x953E);                // 9538 MOVB #1,@#032F
        rts();                                                     // 953E RTS PC
        return;
    }
    rts();                                                         // 9540 RTS PC
    return;

mode_behind:
    tstb(reg(0), 0x9544);                                          // 9542 TSTB R0
    if (!bne(0x954C, 0x9546)) {                                    // 9544 BNE 954C
        clrb(at(ram::edge_mode_state + 1), 0x954A);                // 9546 CLRB @#032F
        rts();                                                     // 954A RTS PC
        return;
    }
    bitb(imm(0x40), reg(0), 0x9550);                               // 954C BITB #100,R0
    if (!bne(0x9554, 0x9552)) {                                    // 9550 BNE 9554
        rts();                                                     // 9552 RTS PC
        return;
    }
    set_b(ram::terrain_codes + 1, 0xFF, 0x955A);                   // 9554 MOVB #377,@#0329
    cmpb(at(ram::terrain_codes), imm(0xFF), 0x9560);               // 955A CMPB @#0328,#377
    if (!bne(0x9564, 0x9562)) {                                    // 9560 BNE 9564
        rts();                                                     // 9562 RTS PC
        return;
    }
    tstb(at(ram::skater_air), 0x9568);                             // 9564 TSTB @#skater_air
    if (bne(0x9650, 0x956A)) {                                     // 9568 BNE 9650
        // On the ground: a structure in the way deflects him head-on.
        tst(at(ram::skater_speed), 0x9654);                        // 9650 TST @#skater_speed
        if (!bmi(0x965E, 0x9656)) {                                // 9654 BMI 965E
            bit(imm(0x4000), at(UNDER_TILE + 2), 0x965C);          // 9656 BIT #40000,@#0306
            br(0x9664);                                            // 965C BR 9664
        } else {
            bit(imm(0x4000), at(UNDER_TILE - 2), 0x9664);          // 965E BIT #40000,@#0302
        }
        if (beq(0x96E8, 0x9666)) {                                 // 9664 BEQ 96E8
            rts();                                                 // 96E8 RTS PC
            return;
        }
        br(0x96FE);                                                // 9666 BR 96FE
        mov(imm(63), pre(SP), 0x9702);                             // 96FE MOV #77,-(SP)
        jsr(0x9706, SKATER_DEFLECT);                               // 9702 JSR PC,@#9EEE
        drop(0x9706);                                              // 9706 TST (SP)+
        set_w(ram::traced_height, 1, 0x970E);                      // 9708 MOV #1,@#0222
        br(0x9790);                                                // 970E BR 9790
        keep_code(0x9790);                                         // 9790 MOVB @#0329,@#0328
        goto done;
    }
    // In the air: the tile one row above the body's drawn point, in the bit-14 column.
    copy_w(EDGE_COLUMN, PROBE_X, 0x9570);                          // 956A MOV @#0214,@#0220
    mov(at(ram::obj_height + 2), reg(0), 0x9574);                  // 9570 MOV @#06B2,R0
    sub(at(ram::obj_height), reg(0), 0x9578);                      // 9574 SUB @#06B0,R0
    add(at(EDGE_Y), reg(0), 0x957C);                               // 9578 ADD @#021C,R0
    asr(reg(0), 0x957E);                                           // 957C ASR R0
    bic(imm(0xC0FF), reg(0), 0x9582);                              // 957E BIC #140377,R0
    neg(reg(0), 0x9584);                                           // 9582 NEG R0
    add(imm(0x3E00), reg(0), 0x9588);                              // 9584 ADD #37000,R0
    mov(reg(0), at(PROBE_ROW), 0x958C);                            // 9588 MOV R0,@#0218
    select_video_page_r0(0x9590);                                  // 958C JSR PC,@#page(R0)
    bic(imm(0xE0FF), reg(0), 0x9594);                              // 9590 BIC #160377,R0
    mov(reg(0), at(PROBE_Y), 0x9598);                              // 9594 MOV R0,@#021E
    mov(at(PROBE_X), reg(1), 0x959C);                              // 9598 MOV @#0220,R1
    swab(reg(1), 0x959E);                                          // 959C SWAB R1
    bic(imm(0xFF00), reg(1), 0x95A2);                              // 959E BIC #177400,R1
    add(reg(0), reg(1), 0x95A4);                                   // 95A2 ADD R0,R1
    mov(idx(1, 0x2000), reg(1), 0x95A8);                           // 95A4 MOV 20000(R1),R1
    mov(reg(1), reg(3), 0x95AA);                                   // 95A8 MOV R1,R3
    bic(imm(0xFC00), reg(1), 0x95AE);                              // 95AA BIC #176000,R1
    bit(imm(0x0400), reg(3), 0x95B2);                              // 95AE BIT #2000,R3
    if (!beq(0x95BA, 0x95B4)) {                                    // 95B2 BEQ 95BA
        add(at(ram::terrain_bank_b), reg(1), 0x95B8);              // 95B4 ADD @#terrain_bank_b,R1
        br(0x95BE);                                                // 95B8 BR 95BE
    } else {
        add(at(ram::terrain_bank_a), reg(1), 0x95BE);              // 95BA ADD @#terrain_bank_a,R1
    }
    movb(idx(2, TERRAIN_B), reg(3), 0x95C2);                       // 95BE MOVB 60000(R2),R3
    tstb(idx(1, TERRAIN_B), 0x95C6);                               // 95C2 TSTB 60000(R1)
    if (!bmi(0x95D4, 0x95C8)) {                                    // 95C6 BMI 95D4
        mov(reg(3), reg(0), 0x95CA);                               // 95C8 MOV R3,R0
        bic(imm(0xFFB8), reg(0), 0x95CE);                          // 95CA BIC #177670,R0
        cmp(reg(0), imm(0x47), 0x95D2);                            // 95CE CMP R0,#107
        if (bne(0x9668, 0x95D4)) goto climb;                       // 95D2 BNE 9668
    }

bounce_back:
    bit(imm(0x40), reg(3), 0x95D8);                                // 95D4 BIT #100,R3
    if (!beq(0x9612, 0x95DA)) {                                    // 95D8 BEQ 9612
        select_bank_a(0x95DA, PAGE_A5);                            // 95DA MOV #14000,R0 ...
        select_bank_b(0x95E6, PAGE_B1);                            // 95E6 MOV #16000,R0 ...
        mov(reg(3), pre(SP), 0x95F4);                              // 95F2 MOV R3,-(SP)
        jsr(0x95F8, START_OBJECT4);                                // 95F4 JSR PC,@#7B3E
        drop(0x95F8);                                              // 95F8 TST (SP)+
        select_bank_a(0x95FA, TERRAIN_PAGE_A);                     // 95FA MOV #4000,R0 ...
        select_bank_b(0x9606, TERRAIN_PAGE_B);                     // 9606 MOV #6000,R0 ...
    }
    mov(imm(0x0800), reg(0), 0x9616);                              // 9612 MOV #4000,R0
    xor_(0, at(WALL_TIMER), 0x961A);                               // 9616 XOR R0,@#031C (direction)
    set_w(ram::skater_speed, 0x0240, 0x9620);                      // 961A MOV #1100,@#skater_speed
    movb(at(ram::terrain_code), reg(0), 0x9624);                   // 9620 MOVB @#terrain_code,R0
    mov(reg(0), at(EDGE_ROW), 0x9628);                             // 9624 MOV R0,@#021A
    clrb(at(ram::terrain_code), 0x962C);                           // 9628 CLRB @#terrain_code
    jsr(0x9630, SKATER_MOTION_PARAMS);                             // 962C JSR PC,@#9B82
    jsr(0x9634, SKATER_VELOCITY);                                  // 9630 JSR PC,@#91A6
    copy_b(EDGE_ROW, ram::terrain_code, 0x963A);                   // 9634 MOVB @#021A,@#terrain_code
    jsr(0x963E, SKATER_MOTION_PARAMS);                             // 963A JSR PC,@#9B82
    tst(at(ram::obj_vz + 2), 0x9642);                              // 963E TST @#05B2
    if (!ble(0x9648, 0x9644))                                      // 9642 BLE 9648
        clr(at(ram::obj_vz + 2), 0x9648);                          // 9644 CLR @#05B2
    set_w(ram::traced_height, 1, 0x964E);                          // 9648 MOV #1,@#0222
    br(0x96B8);                                                    // 964E BR 96B8
    goto climbed;

climb:
    set_b(ram::edge_mode_state + 1, 2, 0x966E);                    // 9668 MOVB #2,@#032F
    tst(reg(3), 0x9670);                                           // 966E TST R3
    if (bpl(0x96CA, 0x9672)) goto climb_rate;                      // 9670 BPL 96CA
    set_w(PROBE_STEP, 0x0100, 0x9678);                             // 9672 MOV #400,@#0212
    copy_w(ram::obj_height + 2, ram::obj_height, 0x967E);          // 9678 MOV @#06B2,@#06B0
    mov(imm(0x7FFF), pre(SP), 0x9682);                             // 967E MOV #77777,-(SP)
    mov(at(PROBE_Y), reg(0), 0x9686);                              // 9682 MOV @#021E,R0
    mov(at(PROBE_X), reg(1), 0x968A);                              // 9686 MOV @#0220,R1
    jsr(0x968E, TRACE_CELLS);                                      // 968A JSR PC,@#9C5E
    drop(0x968E);                                                  // 968E TST (SP)+
    mov(at(ram::traced_height), reg(1), 0x9694);                   // 9690 MOV @#0222,R1
    cmp(reg(1), imm(0x7FFF), 0x9698);                              // 9694 CMP R1,#77777
    if (!bne(0x96A8, 0x969A)) {                                    // 9698 BNE 96A8
        sub(imm(0x0200), at(ram::obj_height), 0x96A0);             // 969A SUB #1000,@#06B0
        set_w(ram::traced_height, 1, 0x96A6);                      // 96A0 MOV #1,@#0222
        br(0x96B8);                                                // 96A6 BR 96B8
    } else {
        mov(reg(0), at(UNDER_TILE), 0x96AC);                       // 96A8 MOV R0,@#0304
        copy_w(ram::traced_height, ram::obj_height, 0x96B2);       // 96AC MOV @#0222,@#06B0
        set_w(ram::traced_height, 0xFFFF, 0x96B8);                 // 96B2 MOV #-1,@#0222
    }
climbed:
    set_b(ram::skater_motion_mode, 2, 0x96BE);                     // 96B8 MOVB #2,@#031E
    set_b(WALL_TIMER, 6, 0x96C4);                                  // 96BE MOVB #6,@#031C
    keep_code(0x96C4);                                             // 96C4 MOVB @#0329,@#0328

climb_rate:
    // The ground point's climb rate from the surface factor and the speed.
    jsr(0x96CE, SKATER_MOTION_PARAMS);                             // 96CA JSR PC,@#9B82
    push_w(ram::skater_speed, 0x96D2);                             // 96CE MOV @#skater_speed,-(SP)
    push_w(ram::air_climb_factor, 0x96D6);                         // 96D2 MOV @#02EC,-(SP)
    jsr(0x96DA, MUL32);                                            // 96D6 JSR PC,@#80FA
    drop2(0x96DA);                                                 // 96DA CMP (SP)+,(SP)+
    copy_w(ram::mul32_result + 2, ram::obj_vz, 0x96E2);            // 96DC MOV @#0206,@#05B0
    copy_b(ram::mul32_result + 1, ram::obj_fraction + 8, 0x96E8);  // 96E2 MOVB @#0205,@#07F8
    rts();                                                         // 96E8 RTS PC
    return;

event_tail:
    set_b(ram::skater_motion_mode, 2, 0x96F0);                     // 96EA MOVB #2,@#031E
    set_b(WALL_TIMER, 6, 0x96F6);                                  // 96F0 MOVB #6,@#031C
    keep_code(0x96F6);                                             // 96F6 MOVB @#0329,@#0328
    rts();                                                         // 96FC RTS PC
    return;

mode_front:
    tstb(reg(0), 0x9716);                                          // 9714 TSTB R0
    if (bne(0x971E, 0x9718)) goto front_layer;                     // 9716 BNE 971E
front_cleared:
    clrb(at(ram::edge_mode_state + 1), 0x971C);                    // 9718 CLRB @#032F
    rts();                                                         // 971C RTS PC
    return;
front_layer:
    tstb(idx(2, TERRAIN_B), 0x9722);                               // 971E TSTB 60000(R2)
    if (bmi(0x9796, 0x9724)) goto done;                            // 9722 BMI 9796
    bitb(imm(0x80), reg(0), 0x9728);                               // 9724 BITB #200,R0
    if (beq(0x9796, 0x972A)) goto done;                            // 9728 BEQ 9796
    set_b(ram::terrain_codes + 1, 0xFF, 0x9730);                   // 972A MOVB #377,@#0329
    cmpb(at(ram::terrain_codes), imm(0xFF), 0x9736);               // 9730 CMPB @#0328,#377
    if (beq(0x9796, 0x9738)) goto done;                            // 9736 BEQ 9796
    set_b(ram::edge_mode_state + 1, 1, 0x973E);                    // 9738 MOVB #1,@#032F
    set_w(PROBE_STEP, 0x0100, 0x9744);                             // 973E MOV #400,@#0212
    mov(imm(0x7FFE), pre(SP), 0x9748);                             // 9744 MOV #77776,-(SP)
    mov(at(PROBE_Y), reg(0), 0x974C);                              // 9748 MOV @#021E,R0
    mov(at(PROBE_X), reg(1), 0x9750);                              // 974C MOV @#0220,R1
    jsr(0x9754, TRACE_CELLS);                                      // 9750 JSR PC,@#9C5E
    drop(0x9754);                                                  // 9754 TST (SP)+
    mov(at(ram::traced_height), reg(1), 0x975A);                   // 9756 MOV @#0222,R1
    cmp(reg(1), imm(0x7FFF), 0x975E);                              // 975A CMP R1,#77777
    if (!beq(0x9782, 0x9760)) {                                    // 975E BEQ 9782
        mov(at(ram::obj_height + 2), reg(3), 0x9764);              // 9760 MOV @#06B2,R3
        sub(reg(1), reg(3), 0x9766);                               // 9764 SUB R1,R3
        tst(reg(3), 0x9768);                                       // 9766 TST R3
        if (!ble(0x9782, 0x976A)) {                                // 9768 BLE 9782
            // He drops behind the structure onto the surface found.
            mov(reg(0), at(UNDER_TILE), 0x976E);                   // 976A MOV R0,@#0304
            mov(reg(1), at(ram::obj_height), 0x9772);              // 976E MOV R1,@#06B0
            set_w(ram::traced_height, 0xFFFF, 0x9778);             // 9772 MOV #-1,@#0222
            br(0x96EA);                                            // 9778 BR 96EA
            goto event_tail;
        }
    }
front_stays:
    set_b(ram::edge_mode_state + 1, 2, 0x9788);                    // 9782 MOVB #2,@#032F
    set_w(ram::traced_height, 1, 0x978E);                          // 9788 MOV #1,@#0222
    rts();                                                         // 978E RTS PC
    return;

done:
    rts();                                                         // 9796 RTS PC
}

constexpr u16 SLOPE_HEIGHT = 0x51EE;           // A5
constexpr u16 SKATER_JUMP = 0x9F8A;
constexpr u16 SKATER_TOUCH_DOWN = 0xA090;
constexpr u16 SCORE_LANDING = 0x7ADA;          // B3
constexpr u16 SCORE_LANDING_SCREEN3 = 0x7E98;  // B3
constexpr u16 SLOPE_OF_OBJECT_0EA0 = 0xD6BE;
constexpr u16 WALL_EXITS = 0xFCE0;             // direction after coming down a wall
constexpr u16 PAGE_A7 = 0x3800, PAGE_B3 = 0x3C00;

// F:9A32: the launch test on the ground (the body above the ground point, or a bend of the
// slope that his speed carries him off), the landing in the air, and a new terrain code
// underfoot taken into the physics.
void check_terrain() {
    mov(at(UNDER_TILE), reg(1), 0x9A36);                           // 9A32 MOV @#0304,R1
    tstb(at(ram::skater_air), 0x9A3A);                             // 9A36 TSTB @#skater_air
    if (!beq(0x9B22, 0x9A3C)) {                                    // 9A3A BEQ 9B22
        mov(at(ram::obj_height + 2), reg(0), 0x9A40);              // 9A3C MOV @#06B2,R0
        sub(at(ram::obj_height), reg(0), 0x9A44);                  // 9A40 SUB @#06B0,R0
        tst(reg(0), 0x9A46);                                       // 9A44 TST R0
        if (!bgt(0x9AA4, 0x9A48)) {                                // 9A46 BGT 9AA4
            movb(at(ram::terrain_code), reg(2), 0x9A4C);           // 9A48 MOVB @#terrain_code,R2
            cmp(reg(2), reg(1), 0x9A4E);                           // 9A4C CMP R2,R1
            if (!beq(0x9AA4, 0x9A50)) {                            // 9A4E BEQ 9AA4
                mov(reg(1), reg(2), 0x9A52);                       // 9A50 MOV R1,R2
                com(reg(2), 0x9A54);                               // 9A52 COM R2
                bit(imm(7), reg(2), 0x9A58);                       // 9A54 BIT #7,R2
                if (!beq(0x9AA4, 0x9A5A)) {                        // 9A58 BEQ 9AA4
                    select_bank_a(0x9A5A, PAGE_A5);                // 9A5A MOV #14000,R0 ...
                    mov(reg(1), pre(SP), 0x9A68);                  // 9A66 MOV R1,-(SP)
                    jsr(0x9A6C, SLOPE_HEIGHT);                     // 9A68 JSR PC,@#51EE
                    drop(0x9A6C);                                  // 9A6C TST (SP)+
                    mov(reg(0), reg(3), 0x9A70);                   // 9A6E MOV R0,R3
                    select_bank_a(0x9A70, TERRAIN_PAGE_A);         // 9A70 MOV #4000,R0 ...
                    mov(reg(3), reg(0), 0x9A7E);                   // 9A7C MOV R3,R0
                    tst(at(ram::skater_speed), 0x9A82);            // 9A7E TST @#skater_speed
                    if (!bpl(0x9A86, 0x9A84))                      // 9A82 BPL 9A86
                        neg(reg(0), 0x9A86);                       // 9A84 NEG R0
                    tst(reg(0), 0x9A88);                           // 9A86 TST R0
                    if (!ble(0x9AA4, 0x9A8A)) {                    // 9A88 BLE 9AA4
                        mov(at(ram::skater_speed), reg(2), 0x9A8E);  // 9A8A MOV @#skater_speed,R2
                        asr(reg(2), 0x9A90);                       // 9A8E ASR R2
                        asr(reg(2), 0x9A92);                       // 9A90 ASR R2
                        swab(reg(3), 0x9A94);                      // 9A92 SWAB R3
                        movb(reg(3), reg(3), 0x9A96);              // 9A94 MOVB R3,R3
                        mov(reg(3), pre(SP), 0x9A98);              // 9A96 MOV R3,-(SP)
                        mov(reg(2), pre(SP), 0x9A9A);              // 9A98 MOV R2,-(SP)
                        jsr(0x9A9E, MUL16);                        // 9A9A JSR PC,@#80D8
                        drop2(0x9A9E);                             // 9A9E CMP (SP)+,(SP)+
                        sub(imm(0x1200), reg(0), 0x9AA4);          // 9AA0 SUB #11000,R0
                    }
                }
            }
        }
        tst(reg(0), 0x9AA6);                                       // 9AA4 TST R0
        if (!ble(0x9AAC, 0x9AA8))                                  // 9AA6 BLE 9AAC
            jsr(0x9AAC, SKATER_JUMP);                              // 9AA8 JSR PC,@#9F8A
    } else {
        // In the air: landing when the body falls onto the ground point within 64 units.
        mov(at(ram::obj_vz + 2), reg(0), 0x9B26);                  // 9B22 MOV @#05B2,R0
        cmp(reg(0), at(ram::obj_vz), 0x9B2A);                      // 9B26 CMP R0,@#05B0
        if (!bge(0x9AAC, 0x9B2C)) {                                // 9B2A BGE 9AAC
            add(at(ram::obj_height + 2), reg(0), 0x9B30);          // 9B2C ADD @#06B2,R0
            sub(at(ram::obj_height), reg(0), 0x9B34);              // 9B30 SUB @#06B0,R0
            sub(at(ram::obj_vz), reg(0), 0x9B38);                  // 9B34 SUB @#05B0,R0
            cmp(reg(0), imm(64), 0x9B3C);                          // 9B38 CMP R0,#100
            if (!bge(0x9AAC, 0x9B3E)) {                            // 9B3C BGE 9AAC
                mov(imm(71), pre(SP), 0x9B42);                     // 9B3E MOV #107,-(SP)
                jsr(0x9B46, QUEUE_SOUND);                          // 9B42 JSR PC,@#8E78
                mov(imm(75), ind(SP), 0x9B4A);                     // 9B46 MOV #113,(SP)
                jsr(0x9B4E, QUEUE_SOUND);                          // 9B4A JSR PC,@#8E78
                mov(reg(1), ind(SP), 0x9B50);                      // 9B4E MOV R1,(SP)
                jsr(0x9B54, SKATER_TOUCH_DOWN);                    // 9B50 JSR PC,@#A090
                select_bank_a(0x9B54, PAGE_A7);                    // 9B54 MOV #34000,R0 ...
                select_bank_b(0x9B60, PAGE_B3);                    // 9B60 MOV #36000,R0 ...
                cmpb(at(ram::level), imm(3), 0x9B72);              // 9B6C CMPB @#level,#3
                if (!bne(0x9B7A, 0x9B74)) {                        // 9B72 BNE 9B7A
                    jsr(0x9B78, SCORE_LANDING_SCREEN3);            // 9B74 JSR PC,@#7E98
                    br(0x9B7E);                                    // 9B78 BR 9B7E
                } else {
                    jsr(0x9B7E, SCORE_LANDING);                    // 9B7A JSR PC,@#7ADA
                }
                drop(0x9B7E);                                      // 9B7E TST (SP)+
                br(0x9AAC);                                        // 9B80 BR 9AAC
            }
        }
    }
    // A new terrain code underfoot (walls are check_wall's).
    movb(at(ram::terrain_code), reg(0), 0x9AB0);                   // 9AAC MOVB @#terrain_code,R0
    cmp(reg(0), reg(1), 0x9AB2);                                   // 9AB0 CMP R0,R1
    if (beq(0x9B20, 0x9AB4)) return rts();                         // 9AB2 BEQ 9B20
    mov(reg(1), reg(2), 0x9AB6);                                   // 9AB4 MOV R1,R2
    com(reg(2), 0x9AB8);                                           // 9AB6 COM R2
    bit(imm(7), reg(2), 0x9ABC);                                   // 9AB8 BIT #7,R2
    if (beq(0x9B20, 0x9ABE)) return rts();                         // 9ABC BEQ 9B20
    cmpb(reg(1), at(ram::previous_terrain), 0x9AC2);               // 9ABE CMPB R1,@#previous_terrain
    if (!bne(0x9ACA, 0x9AC4)) {                                    // 9AC2 BNE 9ACA
        decb(at(ram::terrain_flip_count), 0x9AC8);                 // 9AC4 DECB @#terrain_flip_count
        br(0x9AD0);                                                // 9AC8 BR 9AD0
    } else {
        set_b(ram::terrain_flip_count, 10, 0x9AD0);                // 9ACA MOVB #12,@#terrain_flip_count
    }
    movb(reg(0), at(ram::previous_terrain), 0x9AD4);               // 9AD0 MOVB R0,@#previous_terrain
    mov(reg(0), reg(3), 0x9AD6);                                   // 9AD4 MOV R0,R3
    com(reg(3), 0x9AD8);                                           // 9AD6 COM R3
    bit(imm(7), reg(3), 0x9ADC);                                   // 9AD8 BIT #7,R3
    if (!bne(0x9AEE, 0x9ADE)) {                                    // 9ADC BNE 9AEE
        bit(imm(7), reg(1), 0x9AE2);                               // 9ADE BIT #7,R1
        if (!bne(0x9AEE, 0x9AE4)) {                                // 9AE2 BNE 9AEE
            movb(at(ram::skater_direction), reg(3), 0x9AE8);       // 9AE4 MOVB @#skater_direction,R3
            movb(idx(3, WALL_EXITS), at(ram::skater_direction), 0x9AEE);  // 9AE8 MOVB FCE0(R3),@#dir
        }
    }
    movb(reg(1), at(ram::terrain_code), 0x9AF2);                   // 9AEE MOVB R1,@#terrain_code
    jsr(0x9AF6, SKATER_MOTION_PARAMS);                             // 9AF2 JSR PC,@#9B82
    tstb(at(ram::skater_air), 0x9AFA);                             // 9AF6 TSTB @#skater_air
    if (bne(0x9B20, 0x9AFC)) return rts();                         // 9AFA BNE 9B20
    push_w(ram::skater_speed, 0x9B00);                             // 9AFC MOV @#skater_speed,-(SP)
    push_w(ram::air_climb_factor, 0x9B04);                         // 9B00 MOV @#02EC,-(SP)
    jsr(0x9B08, MUL32);                                            // 9B04 JSR PC,@#80FA
    copy_w(ram::mul32_result + 2, ram::obj_vz, 0x9B0E);            // 9B08 MOV @#0206,@#05B0
    copy_b(ram::mul32_result + 1, ram::obj_fraction + 8, 0x9B14);  // 9B0E MOVB @#0205,@#07F8
    tstb(at(ram::contact_object), 0x9B18);                         // 9B14 TSTB @#0EA0
    if (!beq(0x9B1E, 0x9B1A))                                      // 9B18 BEQ 9B1E
        jsr(0x9B1E, SLOPE_OF_OBJECT_0EA0);                         // 9B1A JSR PC,@#D6BE
    drop2(0x9B1E);                                                 // 9B1E CMP (SP)+,(SP)+
    rts();                                                         // 9B20 RTS PC
}

constexpr u16 SKATER_TAKE_OFF = 0x9FB4;

// F:9F8A: thrown up by a ramp lip or a launching object: the crouch's parked speed back, the
// jump phase, then the take-off.
u16 skater_jump(const Args&) {
    cmpb(at(ram::skater_phase), imm(4), 0x9F90);                   // 9F8A CMPB @#skater_phase,#4
    if (!bne(0x9F98, 0x9F92))                                      // 9F90 BNE 9F98
        copy_w(ram::parked_speed, ram::skater_speed, 0x9F98);      // 9F92 MOV @#02E8,@#skater_speed
    jsr(0x9F9C, RESET_SKATER_STATE);                               // 9F98 JSR PC,@#E238
    set_b(ram::obj_frame3 + 1, 3, 0x9FA2);                         // 9F9C MOVB #3,@#07B1
    set_b(ram::skater_phase, 8, 0x9FA8);                           // 9FA2 MOVB #10,@#skater_phase
    set_b(ram::skater_move_flags, 4, 0x9FAE);                      // 9FA8 MOVB #4,@#0330
    jsr(0x9FB2, SKATER_TAKE_OFF);                                  // 9FAE JSR PC,@#9FB4
    rts();                                                         // 9FB2 RTS PC
    return T.r[0];
}

constexpr u16 PHYSICS_PAGE = 0x2C00;
constexpr u16 VECTOR_X = 0x6048, VECTOR_Y = 0x6588, VECTOR_Z = 0x6AC8;  // physics page tables
constexpr u16 AIR_SPEED_BYTES = 0x7008, CLIMB_FACTORS = 0x7228, GROUND_PULLS = 0x7668;
constexpr u16 SLOPE_OFFSETS = 0x79E8, PULL_LIMITS = 0x7C68;
constexpr u16 KICK_POWERS = 0x7C80, TOP_SPEEDS = 0x7C88, KICK_BONUS = 0x7CB0;
constexpr u16 BOARD = ram::equipment, SHOES = ram::equipment + 3;
constexpr u16 SPEED_CLASS = ram::skater_move_flags + 1, KICK_STATE = ram::skater_move_flags + 3;
constexpr u16 PUSH_SPEED = ram::push, KICK_POWER = ram::push + 2;

// F:9B82: the surface-direction index of the terrain code underfoot and the rolling direction
// (flat: the direction; slopes: 16 x type + the code's offset word + direction; walls: 544 +
// 16 x facing + direction), its direction vector, and the surface's ground pull (on the
// ground) or take-off factors (in the air). R0 = the index.
u16 skater_motion_params(const Args&) {
    c_save(3, 0x9B86);                                             // 9B82 JSR R1,@#F152
    mov(at(ram::bank_b_copy), reg(4), 0x9B8A);                     // 9B86 MOV @#bank_b_copy,R4
    select_bank_b(0x9B8A, PHYSICS_PAGE);                           // 9B8A MOV #26000,R0 ...
    movb(at(ram::skater_direction), reg(2), 0x9B9A);               // 9B96 MOVB @#skater_direction,R2
    movb(at(ram::terrain_code), reg(1), 0x9B9E);                   // 9B9A MOVB @#terrain_code,R1
    mov(reg(1), reg(3), 0x9BA0);                                   // 9B9E MOV R1,R3
    bic(imm(0xFFF8), reg(3), 0x9BA4);                              // 9BA0 BIC #177770,R3
    if (!bne(0x9BAA, 0x9BA6)) {                                    // 9BA4 BNE 9BAA
        clr(reg(0), 0x9BA8);                                       // 9BA6 CLR R0
        br(0x9BD4);                                                // 9BA8 BR 9BD4
    } else {
        cmp(reg(3), imm(7), 0x9BAE);                               // 9BAA CMP R3,#7
        if (!beq(0x9BC8, 0x9BB0)) {                                // 9BAE BEQ 9BC8
            mov(reg(3), reg(0), 0x9BB2);                           // 9BB0 MOV R3,R0
            asl(reg(0), 0x9BB4);                                   // 9BB2 ASL R0
            asl(reg(0), 0x9BB6);                                   // 9BB4 ASL R0
            asl(reg(0), 0x9BB8);                                   // 9BB6 ASL R0
            asl(reg(0), 0x9BBA);                                   // 9BB8 ASL R0
            asr(reg(1), 0x9BBC);                                   // 9BBA ASR R1
            asr(reg(1), 0x9BBE);                                   // 9BBC ASR R1
            asr(reg(1), 0x9BC0);                                   // 9BBE ASR R1
            asl(reg(1), 0x9BC2);                                   // 9BC0 ASL R1
            add(idx(1, SLOPE_OFFSETS), reg(0), 0x9BC6);            // 9BC2 ADD 79E8(R1),R0
            br(0x9BD4);                                            // 9BC6 BR 9BD4
        } else {
            mov(reg(1), reg(0), 0x9BCA);                           // 9BC8 MOV R1,R0
            bic(imm(0xFFC7), reg(0), 0x9BCE);                      // 9BCA BIC #177707,R0
            asl(reg(0), 0x9BD0);                                   // 9BCE ASL R0
            add(imm(0x0220), reg(0), 0x9BD4);                      // 9BD0 ADD #1040,R0
        }
    }
    add(reg(2), reg(0), 0x9BD6);                                   // 9BD4 ADD R2,R0
    mov(reg(0), reg(1), 0x9BD8);                                   // 9BD6 MOV R0,R1
    asl(reg(1), 0x9BDA);                                           // 9BD8 ASL R1
    mov(idx(1, VECTOR_X), at(ram::slope_vector), 0x9BE0);          // 9BDA MOV 6048(R1),@#02E2
    mov(idx(1, VECTOR_Y), at(ram::slope_vector + 2), 0x9BE6);      // 9BE0 MOV 6588(R1),@#02E4
    mov(idx(1, VECTOR_Z), at(ram::slope_vector + 4), 0x9BEC);      // 9BE6 MOV 6AC8(R1),@#02E6
    tstb(at(ram::skater_air), 0x9BF0);                             // 9BEC TSTB @#skater_air
    if (!beq(0x9C1E, 0x9BF2)) {                                    // 9BF0 BEQ 9C1E
        movb(idx(0, GROUND_PULLS), reg(2), 0x9BF6);                // 9BF2 MOVB 7668(R0),R2
        mov(reg(2), at(ram::vertical_accel), 0x9BFA);              // 9BF6 MOV R2,@#vertical_accel
        cmpb(at(ram::level), imm(3), 0x9C00);                      // 9BFA CMPB @#level,#3
        if (bne(0x9C42, 0x9C02)) goto restore;                     // 9C00 BNE 9C42
        tst(reg(2), 0x9C04);                                       // 9C02 TST R2
        if (bpl(0x9C42, 0x9C06)) goto restore;                     // 9C04 BPL 9C42
        mov(at(ram::skater_speed), reg(2), 0x9C0A);                // 9C06 MOV @#skater_speed,R2
        if (ble(0x9C42, 0x9C0C)) goto restore;                     // 9C0A BLE 9C42
        movb(at(BOARD), reg(3), 0x9C10);                           // 9C0C MOVB @#board,R3
        asl(reg(3), 0x9C12);                                       // 9C10 ASL R3
        cmp(reg(2), idx(3, PULL_LIMITS), 0x9C16);                  // 9C12 CMP R2,7C68(R3)
        if (bge(0x9C42, 0x9C18)) goto restore;                     // 9C16 BGE 9C42
        asr(at(ram::vertical_accel), 0x9C1C);                      // 9C18 ASR @#vertical_accel
        br(0x9C42);                                                // 9C1C BR 9C42
    } else {
        cmp(reg(3), imm(7), 0x9C22);                               // 9C1E CMP R3,#7
        if (!beq(0x9C3A, 0x9C24)) {                                // 9C22 BEQ 9C3A
            clr(reg(2), 0x9C26);                                   // 9C24 CLR R2
            bisb(idx(0, AIR_SPEED_BYTES), reg(2), 0x9C2A);         // 9C26 BISB 7008(R0),R2
            if (!beq(0x9C2E, 0x9C2C))                              // 9C2A BEQ 9C2E
                inc(reg(2), 0x9C2E);                               // 9C2C INC R2
            mov(reg(2), at(ram::air_speed_factor), 0x9C32);        // 9C2E MOV R2,@#air_speed_factor
            mov(idx(1, CLIMB_FACTORS), at(ram::air_climb_factor), 0x9C38);  // 9C32 MOV 7228(R1),@#02EC
            br(0x9C42);                                            // 9C38 BR 9C42
        } else {
            clr(at(ram::air_speed_factor), 0x9C3E);                // 9C3A CLR @#air_speed_factor
            clr(at(ram::air_climb_factor), 0x9C42);                // 9C3E CLR @#air_climb_factor
        }
    }
restore:
    mov(reg(4), at(ram::bank_b_copy), 0x9C46);                     // 9C42 MOV R4,@#bank_b_copy
    mov(reg(4), at(io::BANK_B), 0x9C4A);                           // 9C46 MOV R4,@#1402
    c_restore(3);                                                  // 9C4A RTS PC
    return T.r[0];
}

// F:91A6: object 0's x and y velocity from the speed along the rolling direction (speed x
// vector / 65536 with 8 bits of fraction), plus the velocity of the object he rides; the speed
// class min(15, |speed| >> 7). R0 = 2 x |speed|.
u16 skater_velocity(const Args&) {
    c_save(2, 0x91AA);                                             // 91A6 JSR R1,@#F144
    mov(at(ram::bank_a_copy), reg(2), 0x91AE);                     // 91AA MOV @#bank_a_copy,R2
    mov(at(ram::bank_b_copy), reg(3), 0x91B2);                     // 91AE MOV @#bank_b_copy,R3
    push_w(ram::skater_speed, 0x91B6);                             // 91B2 MOV @#skater_speed,-(SP)
    push_w(ram::slope_vector, 0x91BA);                             // 91B6 MOV @#02E2,-(SP)
    jsr(0x91BE, MUL32);                                            // 91BA JSR PC,@#80FA
    copy_w(ram::mul32_result + 2, ram::obj_vx, 0x91C4);            // 91BE MOV @#0206,@#04F0
    copy_b(ram::mul32_result + 1, ram::obj_frac_vx, 0x91CA);       // 91C4 MOVB @#0205,@#07F0
    mov(at(ram::skater_speed), ind(SP), 0x91CE);                   // 91CA MOV @#skater_speed,(SP)
    push_w(ram::slope_vector + 2, 0x91D2);                         // 91CE MOV @#02E4,-(SP)
    jsr(0x91D6, MUL32);                                            // 91D2 JSR PC,@#80FA
    copy_w(ram::mul32_result + 2, ram::obj_vy, 0x91DC);            // 91D6 MOV @#0206,@#0570
    copy_b(ram::mul32_result + 1, ram::obj_frac_vy, 0x91E2);       // 91DC MOVB @#0205,@#07F4
    movb(at(ram::contact_object), reg(1), 0x91E6);                 // 91E2 MOVB @#0EA0,R1
    if (!beq(0x91FA, 0x91E8)) {                                    // 91E6 BEQ 91FA
        bic(imm(0xFFC0), reg(1), 0x91EC);                          // 91E8 BIC #177700,R1
        asl(reg(1), 0x91EE);                                       // 91EC ASL R1
        add(idx(1, ram::obj_vx), at(ram::obj_vx), 0x91F4);         // 91EE ADD 04F0(R1),@#04F0
        add(idx(1, ram::obj_vy), at(ram::obj_vy), 0x91FA);         // 91F4 ADD 0570(R1),@#0570
    }
    mov(at(ram::skater_speed), reg(0), 0x91FE);                    // 91FA MOV @#skater_speed,R0
    if (!bpl(0x9202, 0x9200))                                      // 91FE BPL 9202
        neg(reg(0), 0x9202);                                       // 9200 NEG R0
    asl(reg(0), 0x9204);                                           // 9202 ASL R0
    mov(reg(0), reg(1), 0x9206);                                   // 9204 MOV R0,R1
    swab(reg(1), 0x9208);                                          // 9206 SWAB R1
    movb(reg(1), reg(1), 0x920A);                                  // 9208 MOVB R1,R1
    cmp(reg(1), imm(15), 0x920E);                                  // 920A CMP R1,#17
    if (!ble(0x9214, 0x9210))                                      // 920E BLE 9214
        mov(imm(15), reg(1), 0x9214);                              // 9210 MOV #17,R1
    movb(reg(1), at(SPEED_CLASS), 0x9218);                         // 9214 MOVB R1,@#0331
    mov(reg(2), at(ram::bank_a_copy), 0x921C);                     // 9218 MOV R2,@#bank_a_copy
    mov(reg(3), at(ram::bank_b_copy), 0x9220);                     // 921C MOV R3,@#bank_b_copy
    mov(reg(2), at(io::BANK_A), 0x9224);                           // 9220 MOV R2,@#1400
    mov(reg(3), at(io::BANK_B), 0x9228);                           // 9224 MOV R3,@#1402
    add(imm(6), reg(SP), 0x922C);                                  // 9228 ADD #6,SP
    c_restore(2);                                                  // 922C RTS PC
    return T.r[0];
}

// F:9236: the kick button: each change adds the shoes' kick power and the slow-speed bonus;
// held while the push speed is ahead, it asks for a kick animation (never in a jump, a wall
// event or on steep ground). Every 16th frame the power halves (down to 384) and the push speed
// eases toward the speed, kept between the power and top speed + 128, or loses to friction.
void update_push() {
    select_bank_b(0x9236, PHYSICS_PAGE);                           // 9236 MOV #26000,R0 ...
    movb(at(ram::input_bits), reg(0), 0x9246);                     // 9242 MOVB @#input_bits,R0
    bic(imm(0xFF7F), reg(0), 0x924A);                              // 9246 BIC #177577,R0
    cmpb(reg(0), at(KICK_STATE), 0x924E);                          // 924A CMPB R0,@#0333
    if (!beq(0x926E, 0x9250)) {                                    // 924E BEQ 926E
        movb(reg(0), at(KICK_STATE), 0x9254);                      // 9250 MOVB R0,@#0333
        movb(at(SHOES), reg(1), 0x9258);                           // 9254 MOVB @#shoes,R1
        asl(reg(1), 0x925A);                                       // 9258 ASL R1
        add(idx(1, KICK_POWERS), at(KICK_POWER), 0x9260);          // 925A ADD 7C80(R1),@#02FE
        movb(at(SPEED_CLASS), reg(1), 0x9264);                     // 9260 MOVB @#0331,R1
        clr(reg(2), 0x9266);                                       // 9264 CLR R2
        bisb(idx(1, KICK_BONUS), reg(2), 0x926A);                  // 9266 BISB 7CB0(R1),R2
        add(reg(2), at(KICK_POWER), 0x926E);                       // 926A ADD R2,@#02FE
    }
    movb(at(SHOES), reg(1), 0x9272);                               // 926E MOVB @#shoes,R1
    asl(reg(1), 0x9274);                                           // 9272 ASL R1
    mov(idx(1, TOP_SPEEDS), reg(3), 0x9278);                       // 9274 MOV 7C88(R1),R3
    mov(at(PUSH_SPEED), reg(2), 0x927C);                           // 9278 MOV @#push,R2
    mov(imm(64), reg(4), 0x9280);                                  // 927C MOV #100,R4
    cmp(reg(2), reg(3), 0x9282);                                   // 9280 CMP R2,R3
    if (!ble(0x9286, 0x9284))                                      // 9282 BLE 9286
        clr(reg(4), 0x9286);                                       // 9284 CLR R4
    tstb(at(KICK_STATE), 0x928A);                                  // 9286 TSTB @#0333
    if (!beq(0x92B2, 0x928C)) {                                    // 928A BEQ 92B2
        mov(at(ram::skater_speed), reg(5), 0x9290);                // 928C MOV @#skater_speed,R5
        add(reg(4), reg(5), 0x9292);                               // 9290 ADD R4,R5
        cmp(reg(2), reg(5), 0x9294);                               // 9292 CMP R2,R5
        if (!ble(0x92B2, 0x9296)) {                                // 9294 BLE 92B2
            cmpb(at(ram::level), imm(3), 0x929C);                  // 9296 CMPB @#level,#3
            if (bne(0x92AE, 0x929E)) goto kick;                    // 929C BNE 92AE
            cmp(at(ram::course_state), imm(2), 0x92A4);            // 929E CMP @#0ED0,#2
            if (bgt(0x92AE, 0x92A6)) goto kick;                    // 92A4 BGT 92AE
            cmp(at(ram::skater_speed), imm(u16(-384)), 0x92AC);    // 92A6 CMP @#skater_speed,#-600
            if (blt(0x92B2, 0x92AE)) goto no_kick;                 // 92AC BLT 92B2
        kick:
            clrb(at(ram::skater_flags), 0x92B2);                   // 92AE CLRB @#0320
        }
    }
no_kick:
    cmpb(at(ram::skater_move_flags), imm(4), 0x92B8);              // 92B2 CMPB @#0330,#4
    if (beq(0x92CE, 0x92BA)) goto no_kick_due;                     // 92B8 BEQ 92CE
    tstb(at(ram::skater_motion_mode), 0x92BE);                     // 92BA TSTB @#skater_motion_mode
    if (bne(0x92CE, 0x92C0)) goto no_kick_due;                     // 92BE BNE 92CE
    movb(at(ram::terrain_code), reg(0), 0x92C4);                   // 92C0 MOVB @#terrain_code,R0
    bic(imm(0xFFF8), reg(0), 0x92C8);                              // 92C4 BIC #177770,R0
    cmp(reg(0), imm(4), 0x92CC);                                   // 92C8 CMP R0,#4
    if (blt(0x92D4, 0x92CE)) goto every_16th;                      // 92CC BLT 92D4
no_kick_due:
    set_b(ram::skater_flags, 1, 0x92D4);                           // 92CE MOVB #1,@#0320
every_16th:
    bit(imm(15), at(ram::frame_count), 0x92DA);                    // 92D4 BIT #17,@#frame_count
    if (bne(0x9334, 0x92DC)) return rts();                         // 92DA BNE 9334
    asr(at(KICK_POWER), 0x92E0);                                   // 92DC ASR @#02FE
    mov(at(KICK_POWER), reg(5), 0x92E4);                           // 92E0 MOV @#02FE,R5
    cmp(reg(5), imm(0x0180), 0x92E8);                              // 92E4 CMP R5,#600
    if (!bge(0x92F2, 0x92EA)) {                                    // 92E8 BGE 92F2
        mov(imm(0x0180), reg(5), 0x92EE);                          // 92EA MOV #600,R5
        mov(reg(5), at(KICK_POWER), 0x92F2);                       // 92EE MOV R5,@#02FE
    }
    mov(at(ram::skater_speed), reg(0), 0x92F6);                    // 92F2 MOV @#skater_speed,R0
    cmp(reg(0), reg(3), 0x92F8);                                   // 92F6 CMP R0,R3
    if (!ble(0x92FC, 0x92FA))                                      // 92F8 BLE 92FC
        mov(reg(3), reg(0), 0x92FC);                               // 92FA MOV R3,R0
    cmp(reg(0), reg(5), 0x92FE);                                   // 92FC CMP R0,R5
    if (!bge(0x9302, 0x9300))                                      // 92FE BGE 9302
        mov(reg(5), reg(0), 0x9302);                               // 9300 MOV R5,R0
    mov(reg(3), reg(1), 0x9304);                                   // 9302 MOV R3,R1
    add(imm(128), reg(1), 0x9308);                                 // 9304 ADD #200,R1
    cmp(reg(0), reg(1), 0x930A);                                   // 9308 CMP R0,R1
    if (!ble(0x930E, 0x930C))                                      // 930A BLE 930E
        mov(reg(1), reg(0), 0x930E);                               // 930C MOV R1,R0
    cmp(reg(2), reg(0), 0x9310);                                   // 930E CMP R2,R0
    if (!bge(0x931C, 0x9312)) {                                    // 9310 BGE 931C
        sub(reg(2), reg(0), 0x9314);                               // 9312 SUB R2,R0
        asr(reg(0), 0x9316);                                       // 9314 ASR R0
        add(reg(0), at(PUSH_SPEED), 0x931A);                       // 9316 ADD R0,@#push
        br(0x9334);                                                // 931A BR 9334
        return rts();                                              // 9334 RTS PC
    }
    tstb(at(KICK_STATE), 0x9320);                                  // 931C TSTB @#0333
    if (!beq(0x932E, 0x9322)) {                                    // 9320 BEQ 932E
        tst(reg(4), 0x9324);                                       // 9322 TST R4
        if (!beq(0x932E, 0x9326)) {                                // 9324 BEQ 932E
            add(imm(6), at(PUSH_SPEED), 0x932C);                   // 9326 ADD #6,@#push
            br(0x9334);                                            // 932C BR 9334
            return rts();                                          // 9334 RTS PC
        }
    }
    sub(imm(24), at(PUSH_SPEED), 0x9334);                          // 932E SUB #30,@#push
    rts();                                                         // 9334 RTS PC
}

constexpr u16 SKATER_LAND = 0xA2F0, SKATER_PHASE10 = 0xA45A, DIRECTION_BIT = 0xA2BE;
constexpr u16 COPY_OBJECT0_POSITION = 0x51BA;   // A5
constexpr u16 SAVE_FRAME_COUNTER = 0x7AD2;      // B3
constexpr u16 PROJECT_SPEED = 0x410C;           // A7
constexpr u16 HINT_COUNTDOWNS = 0x7E54;         // B6
constexpr u16 OBJECT1_SCREEN_X = 0xE6F0;
constexpr u16 PAGE_B6 = 0x2800, PAGE_PARKS = 0x2400, PAGE_OBJECT_TYPES = 0x0400;
constexpr u16 HELMET = ram::equipment + 1, PADS = ram::equipment + 2;
// Physics page: landing and crash tables, level-4 respawn places.
constexpr u16 SURFACE_LIMITS = 0x7BE8, IMPACT_LIMITS = 0x7C90, LANDING_VZ_LIMITS = 0x7C98;
constexpr u16 GETUP_TIMES = 0x7CAC;
constexpr u16 RESPAWN_X = 0x7E50, RESPAWN_Y = 0x7E8A, RESPAWN_HEIGHT = 0x7EC4;
constexpr u16 RESPAWN_BASES = 0x4579;           // bank 0x2400, by park layout
// Window A bank 0: the skater's animation lists.
constexpr u16 SLIDE_ANIMS = 0x4428, TUMBLE_ANIMS = 0x4488, WOBBLE_AHEAD = 0x4EAC;
constexpr u16 WOBBLE_BACK = 0x4EBC, CRASH_ANIM = 0x50FA;
constexpr u16 STEEP_DIRECTIONS = 0xFCD0, TUMBLE_SOUNDS = 0xFCF6;

// Reverses a direction byte: MOV #10,Rn; MOVB @#address,R0; XOR R0,Rn; MOVB Rn,@#address (at
// pc). Rn = the new value, R0 = the old byte.
void turn_round(u16 pc, int n, u16 address) {
    mov(imm(8), reg(n), static_cast<u16>(pc + 4));
    movb(at(address), reg(0), static_cast<u16>(pc + 8));
    xor_(0, reg(n), static_cast<u16>(pc + 10));
    movb(reg(n), at(address), static_cast<u16>(pc + 14));
}

// F:9E96: thrown back off a wall (stack argument: the new direction, or 63 for straight back):
// speed 352 with the flat velocity of the new direction, while the surface words stay the real
// surface's; the bounce mode with 6 frames of wall-ignore time.
u16 skater_bounce(const Args&) {
    mov(reg(1), pre(SP), 0x9E98);                                  // 9E96 MOV R1,-(SP)
    cmp(idx(SP, 4), imm(63), 0x9E9E);                              // 9E98 CMP 4(SP),#77
    if (!bne(0x9EB0, 0x9EA0)) {                                    // 9E9E BNE 9EB0
        turn_round(0x9EA0, 1, ram::skater_direction);              // 9EA0 MOV #10,R1 ... MOVB R1,@#skater_direction
        br(0x9EB6);                                                // 9EAE BR 9EB6
    } else {
        movb(idx(SP, 4), at(ram::skater_direction), 0x9EB6);       // 9EB0 MOVB 4(SP),@#skater_direction
    }
    set_w(ram::skater_speed, 352, 0x9EBC);                         // 9EB6 MOV #540,@#skater_speed
    movb(at(ram::terrain_code), reg(1), 0x9EC0);                   // 9EBC MOVB @#terrain_code,R1
    clrb(at(ram::terrain_code), 0x9EC4);                           // 9EC0 CLRB @#terrain_code
    jsr(0x9EC8, SKATER_MOTION_PARAMS);                             // 9EC4 JSR PC,@#9B82
    jsr(0x9ECC, SKATER_VELOCITY);                                  // 9EC8 JSR PC,@#91A6
    movb(reg(1), at(ram::terrain_code), 0x9ED0);                   // 9ECC MOVB R1,@#terrain_code
    jsr(0x9ED4, SKATER_MOTION_PARAMS);                             // 9ED0 JSR PC,@#9B82
    tst(at(ram::obj_vz.at(1)), 0x9ED8);                            // 9ED4 TST @#05B2
    if (!ble(0x9EDE, 0x9EDA))                                      // 9ED8 BLE 9EDE
        clr(at(ram::obj_vz.at(1)), 0x9EDE);                        // 9EDA CLR @#05B2
    set_b(ram::skater_motion_mode, 2, 0x9EE4);                     // 9EDE MOVB #2,@#skater_motion_mode
    set_b(WALL_TIMER, 6, 0x9EEA);                                  // 9EE4 MOVB #6,@#031C
    mov(post(SP), reg(1), 0x9EEC);                                 // 9EEA MOV (SP)+,R1
    rts();                                                         // 9EEC RTS PC
    return T.r[0];
}

// F:9EEE: a glancing hit: the direction to turn to (63: his own, with the sense of the speed
// reversed), a speed of at least 352 in the right sense, a crash out of the wobbly landing, and
// the glancing mode with 8 frames of wall-ignore time.
u16 skater_deflect(const Args&) {
    c_save(1, 0x9EF2);                                             // 9EEE JSR R1,@#F138
    mov(at(ram::skater_speed), reg(2), 0x9EF6);                    // 9EF2 MOV @#skater_speed,R2
    mov(idx(SP, 8), reg(0), 0x9EFA);                               // 9EF6 MOV 10(SP),R0
    cmp(reg(0), imm(63), 0x9EFE);                                  // 9EFA CMP R0,#77
    if (!bne(0x9F16, 0x9F00)) {                                    // 9EFE BNE 9F16
        copy_b(ram::skater_direction, ram::wall_state, 0x9F06);    // 9F00 MOVB @#skater_direction,@#wall_state
        set_w(ram::skater_speed, u16(-352), 0x9F0C);               // 9F06 MOV #-540,@#skater_speed
        tst(reg(2), 0x9F0E);                                       // 9F0C TST R2
        if (bpl(0x9F46, 0x9F10)) goto wobble;                      // 9F0E BPL 9F46
        neg(at(ram::skater_speed), 0x9F14);                        // 9F10 NEG @#skater_speed
        br(0x9F46);                                                // 9F14 BR 9F46
    } else {
        movb(reg(0), at(ram::wall_state), 0x9F1A);                 // 9F16 MOVB R0,@#wall_state
        tst(reg(2), 0x9F1C);                                       // 9F1A TST R2
        if (!bpl(0x9F3A, 0x9F1E)) {                                // 9F1C BPL 9F3A
            turn_round(0x9F1E, 1, ram::wall_state);                // 9F1E MOV #10,R1 ... MOVB R1,@#wall_state
            cmp(reg(2), imm(u16(-352)), 0x9F30);                   // 9F2C CMP R2,#-540
            if (ble(0x9F46, 0x9F32)) goto wobble;                  // 9F30 BLE 9F46
            set_w(ram::skater_speed, u16(-352), 0x9F38);           // 9F32 MOV #-540,@#skater_speed
            br(0x9F46);                                            // 9F38 BR 9F46
            } else {
            cmp(reg(2), imm(352), 0x9F3E);                         // 9F3A CMP R2,#540
            if (!bge(0x9F46, 0x9F40))                              // 9F3E BGE 9F46
                set_w(ram::skater_speed, 352, 0x9F46);             // 9F40 MOV #540,@#skater_speed
        }
    }
wobble:
    cmpb(at(ram::skater_air), imm(2), 0x9F4C);                     // 9F46 CMPB @#skater_air,#2
    if (!bne(0x9F60, 0x9F4E)) {                                    // 9F4C BNE 9F60
        tst(at(ram::skater_speed), 0x9F52);                        // 9F4E TST @#skater_speed
        if (!bpl(0x9F5C, 0x9F54)) {                                // 9F52 BPL 9F5C
            mov(imm(0x0800), reg(1), 0x9F58);                      // 9F54 MOV #4000,R1
            xor_(1, at(ram::wall_state - 1), 0x9F5C);              // 9F58 XOR R1,@#031A (wall_state)
            }
        jsr(0x9F60, SKATER_LAND);                                  // 9F5C JSR PC,@#A2F0
    }
    cmpb(at(ram::skater_state), imm(1), 0x9F66);                   // 9F60 CMPB @#skater_state,#1
    if (!bne(0x9F7A, 0x9F68)) {                                    // 9F66 BNE 9F7A
        tst(at(ram::skater_speed), 0x9F6C);                        // 9F68 TST @#skater_speed
        if (!bpl(0x9F7A, 0x9F6E)) {                                // 9F6C BPL 9F7A
            mov(imm(0x0800), reg(1), 0x9F72);                      // 9F6E MOV #4000,R1
            xor_(1, at(ram::wall_state - 1), 0x9F76);              // 9F72 XOR R1,@#031A (wall_state)
            neg(at(ram::skater_speed), 0x9F7A);                    // 9F76 NEG @#skater_speed
            }
    }
    set_b(ram::skater_motion_mode, 1, 0x9F80);                     // 9F7A MOVB #1,@#skater_motion_mode
    set_b(WALL_TIMER, 8, 0x9F86);                                  // 9F80 MOVB #10,@#031C
    c_restore(1);                                                  // 9F86 RTS PC
    return T.r[0];
}

constexpr u16 SNAPSHOT_SKATER = 0x7A9E;     // B3
constexpr u16 MOVE_ON_OBJECT_0EA0 = 0xD742;

// F:9FB4: into the air: the speed made forward and scaled by the surface's take-off factor,
// the ground point's climb rate from it, the spin words, gravity and the take-off sound. The
// caller's windows are put back.
u16 skater_take_off(const Args&) {
    c_save(2, 0x9FB8);                                             // 9FB4 JSR R1,@#F144
    mov(at(ram::bank_a_copy), reg(1), 0x9FBC);                     // 9FB8 MOV @#bank_a_copy,R1
    mov(at(ram::bank_b_copy), reg(2), 0x9FC0);                     // 9FBC MOV @#bank_b_copy,R2
    clrb(at(ram::skater_air), 0x9FC4);                             // 9FC0 CLRB @#skater_air
    select_bank_a(0x9FC4, PAGE_A7);                                // 9FC4 MOV #34000,R0 ...
    select_bank_b(0x9FD0, PAGE_B3);                                // 9FD0 MOV #36000,R0 ...
    cmpb(at(ram::level), imm(4), 0x9FE2);                          // 9FDC CMPB @#level,#4
    if (!beq(0x9FE8, 0x9FE4))                                      // 9FE2 BEQ 9FE8
        jsr(0x9FE8, SNAPSHOT_SKATER);                              // 9FE4 JSR PC,@#7A9E
    tst(at(ram::skater_speed), 0x9FEC);                            // 9FE8 TST @#skater_speed
    if (!bpl(0xA000, 0x9FEE)) {                                    // 9FEC BPL A000
        turn_round(0x9FEE, 3, ram::skater_direction);              // 9FEE MOV #10,R3 ... MOVB R3,@#skater_direction
        neg(at(ram::skater_speed), 0xA000);                        // 9FFC NEG @#skater_speed
    }
    copy_w(ram::skater_speed, ram::parked_speed, 0xA006);          // A000 MOV @#skater_speed,@#parked_speed
    jsr(0xA00A, SKATER_MOTION_PARAMS);                             // A006 JSR PC,@#9B82
    jsr(0xA00E, SKATER_VELOCITY);                                  // A00A JSR PC,@#91A6
    tstb(at(ram::contact_object), 0xA012);                         // A00E TSTB @#0EA0
    if (!beq(0xA018, 0xA014))                                      // A012 BEQ A018
        jsr(0xA018, MOVE_ON_OBJECT_0EA0);                          // A014 JSR PC,@#D742
    push_w(ram::skater_speed, 0xA01C);                             // A018 MOV @#skater_speed,-(SP)
    push_w(ram::air_speed_factor, 0xA020);                         // A01C MOV @#air_speed_factor,-(SP)
    jsr(0xA024, MUL32);                                            // A020 JSR PC,@#80FA
    copy_b(ram::mul32_result + 1, ram::skater_speed, 0xA02A);      // A024 MOVB @#0205,@#skater_speed
    copy_b(ram::mul32_result + 2, ram::skater_speed + 1, 0xA030);  // A02A MOVB @#0206,@#skater_speed+1
    mov(at(ram::air_climb_factor), ind(SP), 0xA034);               // A030 MOV @#air_climb_factor,(SP)
    push_w(ram::skater_speed, 0xA038);                             // A034 MOV @#skater_speed,-(SP)
    jsr(0xA03C, MUL32);                                            // A038 JSR PC,@#80FA
    copy_w(ram::mul32_result + 2, ram::obj_vz, 0xA042);            // A03C MOV @#0206,@#05B0
    copy_b(ram::mul32_result + 1, ram::obj_frac_vz, 0xA048);       // A042 MOVB @#0205,@#07F8
    tstb(at(ram::contact_object), 0xA04C);                         // A048 TSTB @#0EA0
    if (!beq(0xA052, 0xA04E))                                      // A04C BEQ A052
        jsr(0xA052, SLOPE_OF_OBJECT_0EA0);                         // A04E JSR PC,@#D6BE
    clrb(at(ram::skater_flags + 3), 0xA056);                       // A052 CLRB @#0323
    mov(at(ram::dial_angle), reg(0), 0xA05A);                      // A056 MOV @#dial_angle,R0
    asl(reg(0), 0xA05C);                                           // A05A ASL R0
    mov(reg(0), at(ram::takeoff_values + 4), 0xA060);              // A05C MOV R0,@#02F6
    clr(at(ram::takeoff_values + 2), 0xA064);                      // A060 CLR @#02F4
    clr(at(ram::takeoff_values), 0xA068);                          // A064 CLR @#02F2
    mov(imm(t11rt::g_patch_gravity), at(ram::vertical_accel), 0xA06E); // A068 MOV #14,@#vertical_accel
    mov(imm(0x4A), ind(SP), 0xA072);                               // A06E MOV #112,(SP)
    jsr(0xA076, QUEUE_SOUND);                                      // A072 JSR PC,@#8E78
    mov(reg(1), at(ram::bank_a_copy), 0xA07A);                     // A076 MOV R1,@#bank_a_copy
    mov(reg(2), at(ram::bank_b_copy), 0xA07E);                     // A07A MOV R2,@#bank_b_copy
    mov(reg(1), at(io::BANK_A), 0xA082);                           // A07E MOV R1,@#1400
    mov(reg(2), at(io::BANK_B), 0xA086);                           // A082 MOV R2,@#1402
    add(imm(6), reg(SP), 0xA08A);                                  // A086 ADD #6,SP
    c_restore(2);                                                  // A08A RTS PC
    return T.r[0];
}


// F:A090: the landing judgement when the body comes down onto the ground point (stack argument:
// the landing point's terrain code): on level 4 the rescue trail is reset to the respawn place;
// the parts join the ground point; a spin under way or an impact crashes him, a board across
// the travel wobbles, otherwise he rolls on in his facing at the projected speed.
u16 skater_touch_down(const Args&) {
    c_save(3, 0xA094);                                             // A090 JSR R1,@#F152
    select_bank_b(0xA094, PHYSICS_PAGE);                           // A094 MOV #26000,R0 ...
    cmpb(at(ram::level), imm(4), 0xA0A6);                          // A0A0 CMPB @#level,#4
    if (!bne(0xA0E6, 0xA0A8)) {                                    // A0A6 BNE A0E6
        tstb(at(ram::landing_flag), 0xA0AC);                       // A0A8 TSTB @#landing_flag
        if (!bne(0xA0E6, 0xA0AE)) {                                // A0AC BNE A0E6
            select_bank_a(0xA0AE, PAGE_PARKS);                     // A0AE MOV #22000,R0 ...
            jsr(0xA0BE, PARK_LEVEL);                               // A0BA JSR PC,@#90BA
            clr(reg(1), 0xA0C0);                                   // A0BE CLR R1
            bisb(idx(0, RESPAWN_BASES), reg(1), 0xA0C4);           // A0C0 BISB 4579(R0),R1
            clr(reg(2), 0xA0C6);                                   // A0C4 CLR R2
            bisb(at(ram::landing_mode), reg(2), 0xA0CA);           // A0C6 BISB @#landing_mode,R2
            add(reg(2), reg(1), 0xA0CC);                           // A0CA ADD R2,R1
            asl(reg(1), 0xA0CE);                                   // A0CC ASL R1
            mov(idx(1, RESPAWN_X), pre(SP), 0xA0D2);               // A0CE MOV 7E50(R1),-(SP)
            mov(idx(1, RESPAWN_Y), pre(SP), 0xA0D6);               // A0D2 MOV 7E8A(R1),-(SP)
            mov(idx(1, RESPAWN_HEIGHT), pre(SP), 0xA0DA);          // A0D6 MOV 7EC4(R1),-(SP)
            mov(imm(0x78), pre(SP), 0xA0DE);                       // A0DA MOV #170,-(SP)
            jsr(0xA0E2, FILL_SLOTS);                               // A0DE JSR PC,@#E1FA
            add(imm(8), reg(SP), 0xA0E6);                          // A0E2 ADD #10,SP
        }
    }
    select_bank_a(0xA0E6, PAGE_A5);                                // A0E6 MOV #14000,R0 ...
    jsr(0xA0F6, COPY_OBJECT0_POSITION);                            // A0F2 JSR PC,@#51BA
    movb(at(ram::contact_object), reg(1), 0xA0FA);                 // A0F6 MOVB @#0EA0,R1
    if (!beq(0xA10A, 0xA0FC)) {                                    // A0FA BEQ A10A
        asl(reg(1), 0xA0FE);                                       // A0FC ASL R1
        sub(idx(1, ram::obj_vx), at(ram::obj_vx), 0xA104);         // A0FE SUB 04F0(R1),@#04F0
        sub(idx(1, ram::obj_vy), at(ram::obj_vy), 0xA10A);         // A104 SUB 0570(R1),@#0570
    }
    movb(at(ram::terrain_code), reg(4), 0xA10E);                   // A10A MOVB @#terrain_code,R4
    movb(idx(SP, 12), at(ram::terrain_code), 0xA114);              // A10E MOVB 14(SP),@#terrain_code
    set_b(ram::skater_air, 1, 0xA11A);                             // A114 MOVB #1,@#skater_air
    cmpb(at(ram::skater_move_flags), imm(64), 0xA120);             // A11A CMPB @#0330,#100
    if (!bne(0xA126, 0xA122))                                      // A120 BNE A126
        jsr(0xA126, RESET_SKATER_STATE);                           // A122 JSR PC,@#E238
    mov(idx(SP, 12), reg(0), 0xA12A);                              // A126 MOV 14(SP),R0
    bic(imm(0xFFF8), reg(0), 0xA12E);                              // A12A BIC #177770,R0
    cmp(reg(0), imm(5), 0xA132);                                   // A12E CMP R0,#5
    if (!blt(0xA14E, 0xA134)) {                                    // A132 BLT A14E
        mov(idx(SP, 12), reg(0), 0xA138);                          // A134 MOV 14(SP),R0
        asr(reg(0), 0xA13A);                                       // A138 ASR R0
        asr(reg(0), 0xA13C);                                       // A13A ASR R0
        asr(reg(0), 0xA13E);                                       // A13C ASR R0
        bic(imm(0xFFFC), reg(0), 0xA142);                          // A13E BIC #177774,R0
        movb(idx(0, STEEP_DIRECTIONS), at(ram::skater_direction), 0xA148); // A142 MOVB FCD0(R0),@#skater_direction
        set_b(ram::skater_flags + 5, 127, 0xA14E);                 // A148 MOVB #177,@#0325
    }
    cmpb(at(ram::skater_flags + 3), imm(1), 0xA154);               // A14E CMPB @#0323,#1
    if (!bne(0xA178, 0xA156)) {                                    // A154 BNE A178
        jsr(0xA15A, SKATER_LAND);                                  // A156 JSR PC,@#A2F0
        select_bank_b(0xA15A, PAGE_B6);                            // A15A MOV #24000,R0 ...
        mov(imm(1), pre(SP), 0xA16A);                              // A166 MOV #1,-(SP)
        jsr(0xA16E, HINT_COUNTDOWNS);                              // A16A JSR PC,@#7E54
        drop(0xA16E);                                              // A16E TST (SP)+
        clrb(at(ram::skater_flags + 3), 0xA174);                   // A170 CLRB @#0323
        jmp(0xA28E);                                               // A174 JMP @#A28E
    goto restore;
    } else {
        cmpb(at(ram::skater_state), imm(3), 0xA17E);               // A178 CMPB @#skater_state,#3
        if (beq(0xA174, 0xA180)) {                                 // A17E BEQ A174
            jmp(0xA28E);  // the JMP @#A28E above
            goto restore;
        }
        cmpb(at(ram::skater_state), imm(1), 0xA186);               // A180 CMPB @#skater_state,#1
        if (beq(0xA174, 0xA188)) {                                 // A186 BEQ A174
            jmp(0xA28E);  // the JMP @#A28E above
            goto restore;
        }
        movb(at(ram::skater_facing), reg(0), 0xA18C);              // A188 MOVB @#skater_facing,R0
        mov(reg(0), pre(SP), 0xA18E);                              // A18C MOV R0,-(SP)
        jsr(0xA192, DIRECTION_BIT);                                // A18E JSR PC,@#A2BE
        drop(0xA192);                                              // A192 TST (SP)+
        tst(reg(0), 0xA196);                                       // A194 TST R0
        if (!bne(0xA206, 0xA198)) {                                // A196 BNE A206
            movb(at(ram::skater_direction), reg(3), 0xA19C);       // A198 MOVB @#skater_direction,R3
            copy_b(ram::skater_facing, ram::skater_direction, 0xA1A2); // A19C MOVB @#skater_facing,@#skater_direction
            jsr(0xA1A6, SKATER_MOTION_PARAMS);                     // A1A2 JSR PC,@#9B82
            select_bank_a(0xA1A6, PAGE_A7);                        // A1A6 MOV #34000,R0 ...
            jsr(0xA1B6, PROJECT_SPEED);                            // A1B2 JSR PC,@#410C
            tstb(at(ram::skater_motion_mode), 0xA1BA);             // A1B6 TSTB @#skater_motion_mode
            if (!beq(0xA1C4, 0xA1BC)) {                            // A1BA BEQ A1C4
                mov(reg(3), pre(SP), 0xA1BE);                      // A1BC MOV R3,-(SP)
                jsr(0xA1C2, SKATER_DEFLECT);                       // A1BE JSR PC,@#9EEE
                drop(0xA1C2);                                      // A1C2 TST (SP)+
            }
            cmpb(at(ram::level), imm(3), 0xA1CA);                  // A1C4 CMPB @#level,#3
            if (beq(0xA28E, 0xA1CC)) goto restore;                 // A1CA BEQ A28E
            mov(at(ram::parked_speed), reg(1), 0xA1D0);            // A1CC MOV @#parked_speed,R1
            mov(at(ram::skater_speed), reg(2), 0xA1D4);            // A1D0 MOV @#skater_speed,R2
            if (!bpl(0xA1D8, 0xA1D6))                              // A1D4 BPL A1D8
                neg(reg(2), 0xA1D8);                               // A1D6 NEG R2
            mov(idx(SP, 12), reg(0), 0xA1DC);                      // A1D8 MOV 14(SP),R0
            bic(imm(0xFFF8), reg(0), 0xA1E0);                      // A1DC BIC #177770,R0
            if (!beq(0xA1E6, 0xA1E2)) {                            // A1E0 BEQ A1E6
                cmp(reg(2), reg(1), 0xA1E4);                       // A1E2 CMP R2,R1
                if (blt(0xA1F8, 0xA1E6)) goto parked;              // A1E4 BLT A1F8
            }
            asl(reg(0), 0xA1E8);                                   // A1E6 ASL R0
            asl(reg(0), 0xA1EA);                                   // A1E8 ASL R0
            movb(at(BOARD), reg(3), 0xA1EE);                       // A1EA MOVB @#board,R3
            add(reg(3), reg(0), 0xA1F0);                           // A1EE ADD R3,R0
            asl(reg(0), 0xA1F2);                                   // A1F0 ASL R0
            cmp(reg(2), idx(0, SURFACE_LIMITS), 0xA1F6);           // A1F2 CMP R2,7BE8(R0)
            if (ble(0xA28E, 0xA1F8)) goto restore;                 // A1F6 BLE A28E
parked:
            tst(at(ram::skater_speed), 0xA1FC);                    // A1F8 TST @#skater_speed
            if (!bgt(0xA200, 0xA1FE))                              // A1FC BGT A200
                neg(reg(1), 0xA200);                               // A1FE NEG R1
            mov(reg(1), at(ram::skater_speed), 0xA204);            // A200 MOV R1,@#skater_speed
            br(0xA28E);                                            // A204 BR A28E
        } else {
            jsr(0xA20A, OBJECT1_SCREEN_X);                         // A206 JSR PC,@#E6F0
            jsr(0xA20E, SKATER_MOTION_PARAMS);                     // A20A JSR PC,@#9B82
            mov(at(ram::obj_vz.at(1)), reg(3), 0xA212);            // A20E MOV @#05B2,R3
            select_bank_a(0xA212, PAGE_A7);                        // A212 MOV #34000,R0 ...
            jsr(0xA222, PROJECT_SPEED);                            // A21E JSR PC,@#410C
            movb(at(HELMET), reg(1), 0xA226);                      // A222 MOVB @#helmet,R1
            asl(reg(1), 0xA228);                                   // A226 ASL R1
            cmp(at(ram::skater_speed), idx(1, IMPACT_LIMITS), 0xA22E); // A228 CMP @#skater_speed,7C90(R1)
            if (blt(0xA25A, 0xA230)) goto wobble_landing;          // A22E BLT A25A
            cmp(reg(3), idx(1, LANDING_VZ_LIMITS), 0xA234);        // A230 CMP R3,7C98(R1)
            if (bge(0xA25A, 0xA236)) goto wobble_landing;          // A234 BGE A25A
            cmpb(at(ram::level), imm(3), 0xA23C);                  // A236 CMPB @#level,#3
            if (beq(0xA25A, 0xA23E)) goto wobble_landing;          // A23C BEQ A25A
            jsr(0xA242, SKATER_LAND);                              // A23E JSR PC,@#A2F0
            select_bank_b(0xA242, PAGE_B6);                        // A242 MOV #24000,R0 ...
            mov(imm(2), pre(SP), 0xA252);                          // A24E MOV #2,-(SP)
            jsr(0xA256, HINT_COUNTDOWNS);                          // A252 JSR PC,@#7E54
            drop(0xA256);                                          // A256 TST (SP)+
            br(0xA28E);                                            // A258 BR A28E
            goto restore;
        wobble_landing:
            movb(at(ram::skater_facing), reg(0), 0xA25E);          // A25A MOVB @#skater_facing,R0
            movb(at(ram::skater_direction), reg(1), 0xA262);       // A25E MOVB @#skater_direction,R1
            sub(reg(1), reg(0), 0xA264);                           // A262 SUB R1,R0
            set_w(ram::traced_height, 1, 0xA26A);                  // A264 MOV #1,@#0222
            tst(reg(0), 0xA26C);                                   // A26A TST R0
            if (!bpl(0xA274, 0xA26E)) {                            // A26C BPL A274
                neg(at(ram::traced_height), 0xA272);               // A26E NEG @#0222
                neg(reg(0), 0xA274);                               // A272 NEG R0
            }
            cmp(reg(0), imm(8), 0xA278);                           // A274 CMP R0,#10
            if (!ble(0xA27E, 0xA27A))                              // A278 BLE A27E
                neg(at(ram::traced_height), 0xA27E);               // A27A NEG @#0222
            movb(at(ram::skater_facing), reg(0), 0xA282);          // A27E MOVB @#skater_facing,R0
            mov(reg(0), pre(SP), 0xA284);                          // A282 MOV R0,-(SP)
            push_w(ram::traced_height, 0xA288);                    // A284 MOV @#0222,-(SP)
            jsr(0xA28C, SKATER_PHASE10);                           // A288 JSR PC,@#A45A
            drop2(0xA28C);                                         // A28C CMP (SP)+,(SP)+
        }
    }
restore:
    movb(reg(4), at(ram::terrain_code), 0xA292);                   // A28E MOVB R4,@#terrain_code
    cmpb(at(ram::skater_state), imm(1), 0xA298);                   // A292 CMPB @#skater_state,#1
    if (!beq(0xA2AE, 0xA29A)) {                                    // A298 BEQ A2AE
        select_bank_b(0xA29A, PAGE_B6);                            // A29A MOV #24000,R0 ...
        clr(pre(SP), 0xA2A8);                                      // A2A6 CLR -(SP)
        jsr(0xA2AC, HINT_COUNTDOWNS);                              // A2A8 JSR PC,@#7E54
        drop(0xA2AC);                                              // A2AC TST (SP)+
    }
    c_restore(3);                                                  // A2AE RTS PC
    return T.r[0];
}
// F:A2F0: the crash: down for the pads' get-up time, push and rolling noise gone; in the air
// speed 352 and the velocity recomputed; then a slide (slow, or on a slope: speed kept within
// 384-640, or on level 3's steep ground taken from the fall) or a tumble on flat ground (the
// helmet's speed and a random tumble sound). The caller's windows are put back.
u16 skater_land(const Args&) {
    c_save(2, 0xA2F4);                                             // A2F0 JSR R1,@#F144
    mov(at(ram::bank_a_copy), reg(2), 0xA2F8);                     // A2F4 MOV @#bank_a_copy,R2
    mov(at(ram::bank_b_copy), reg(3), 0xA2FC);                     // A2F8 MOV @#bank_b_copy,R3
    select_bank_b(0xA2FC, PHYSICS_PAGE);                           // A2FC MOV #26000,R0 ...
    jsr(0xA30C, RESET_SKATER_STATE);                               // A308 JSR PC,@#E238
    set_b(ram::skater_state, 1, 0xA312);                           // A30C MOVB #1,@#skater_state
    movb(at(PADS), reg(1), 0xA316);                                // A312 MOVB @#pads,R1
    clr(reg(0), 0xA318);                                           // A316 CLR R0
    bisb(idx(1, GETUP_TIMES), reg(0), 0xA31C);                     // A318 BISB 7CAC(R1),R0
    mov(reg(0), at(ram::getup_timer), 0xA320);                     // A31C MOV R0,@#getup_timer
    cmpb(at(ram::skater_air), imm(2), 0xA326);                     // A320 CMPB @#skater_air,#2
    if (!bne(0xA32E, 0xA328))                                      // A326 BNE A32E
        set_b(ram::skater_air, 1, 0xA32E);                         // A328 MOVB #1,@#skater_air
    set_b(ram::skater_flags + 5, 0xFF, 0xA334);                    // A32E MOVB #377,@#0325
    clr(at(PUSH_SPEED), 0xA338);                                   // A334 CLR @#push
    clr(at(KICK_POWER), 0xA33C);                                   // A338 CLR @#02FE
    clr(at(ram::rolling_sound_level), 0xA340);                     // A33C CLR @#rolling_sound_level
    tstb(at(ram::skater_air), 0xA344);                             // A340 TSTB @#skater_air
    if (!bne(0xA35E, 0xA346)) {                                    // A344 BNE A35E
        set_w(ram::skater_speed, 352, 0xA34C);                     // A346 MOV #540,@#skater_speed
        tst(at(ram::obj_vz.at(1)), 0xA350);                        // A34C TST @#05B2
        if (!ble(0xA356, 0xA352))                                  // A350 BLE A356
            clr(at(ram::obj_vz.at(1)), 0xA356);                    // A352 CLR @#05B2
        jsr(0xA35A, SKATER_MOTION_PARAMS);                         // A356 JSR PC,@#9B82
        jsr(0xA35E, SKATER_VELOCITY);                              // A35A JSR PC,@#91A6
    }
    tst(at(ram::skater_speed), 0xA362);                            // A35E TST @#skater_speed
    if (!bpl(0xA376, 0xA364)) {                                    // A362 BPL A376
        neg(at(ram::skater_speed), 0xA368);                        // A364 NEG @#skater_speed
        turn_round(0xA368, 1, ram::skater_direction);              // A368 MOV #10,R1 ... MOVB R1,@#skater_direction
    }
    mov(at(ram::skater_speed), reg(0), 0xA37A);                    // A376 MOV @#skater_speed,R0
    movb(at(HELMET), reg(1), 0xA37E);                              // A37A MOVB @#helmet,R1
    asl(reg(1), 0xA380);                                           // A37E ASL R1
    cmp(reg(0), idx(1, IMPACT_LIMITS), 0xA384);                    // A380 CMP R0,7C90(R1)
    if (blt(0xA3D0, 0xA386)) goto slide;                           // A384 BLT A3D0
    bitb(imm(7), at(ram::terrain_code), 0xA38C);                   // A386 BITB #7,@#terrain_code
    if (!bne(0xA3D0, 0xA38E)) {                                    // A38C BNE A3D0
        mov(idx(1, IMPACT_LIMITS), at(ram::skater_speed), 0xA394); // A38E MOV 7C90(R1),@#skater_speed
        clr(at(ram::bank_a_copy), 0xA398);                         // A394 CLR @#bank_a_copy
        clr(at(io::BANK_A), 0xA39C);                               // A398 CLR @#1400
        select_bank_b(0xA39C, PAGE_OBJECT_TYPES);                  // A39C MOV #2000,R0 ...
        movb(at(ram::skater_direction), reg(1), 0xA3AC);           // A3A8 MOVB @#skater_direction,R1
        asl(reg(1), 0xA3AE);                                       // A3AC ASL R1
        mov(idx(1, TUMBLE_ANIMS), at(ram::obj_anim.at(2)), 0xA3B4); // A3AE MOV 4488(R1),@#03B4
        set_b(ram::obj_frame2.at(2), 6, 0xA3BA);                   // A3B4 MOVB #6,@#0792
        set_b(ram::obj_frame.at(2), 6, 0xA3C0);                    // A3BA MOVB #6,@#0772
        jsr(0xA3C4, NEXT_RANDOM);                                  // A3C0 JSR PC,@#9152
        bic(imm(0xFFFC), reg(0), 0xA3C8);                          // A3C4 BIC #177774,R0
        movb(idx(0, TUMBLE_SOUNDS), reg(0), 0xA3CC);               // A3C8 MOVB FCF6(R0),R0
        mov(reg(0), pre(SP), 0xA3CE);                              // A3CC MOV R0,-(SP)
        br(0xA424);                                                // A3CE BR A424
    goto queue;
    }
slide:
    movb(at(ram::skater_facing), reg(1), 0xA3D4);                  // A3D0 MOVB @#skater_facing,R1
    asl(reg(1), 0xA3D6);                                           // A3D4 ASL R1
    add(imm(SLIDE_ANIMS), reg(1), 0xA3DA);                         // A3D6 ADD #42050,R1
    mov(reg(1), at(ram::obj_anim.at(2)), 0xA3DE);                  // A3DA MOV R1,@#03B4
    cmpb(at(ram::level), imm(3), 0xA3E4);                          // A3DE CMPB @#level,#3
    if (bne(0xA406, 0xA3E6)) goto clamp;                           // A3E4 BNE A406
    movb(at(ram::terrain_code), reg(1), 0xA3EA);                   // A3E6 MOVB @#terrain_code,R1
    bic(imm(0xFFF8), reg(1), 0xA3EE);                              // A3EA BIC #177770,R1
    cmp(reg(1), imm(5), 0xA3F2);                                   // A3EE CMP R1,#5
    if (blt(0xA406, 0xA3F4)) goto clamp;                           // A3F2 BLT A406
    mov(at(ram::obj_vz.at(1)), reg(1), 0xA3F8);                    // A3F4 MOV @#05B2,R1
    asl(reg(1), 0xA3FA);                                           // A3F8 ASL R1
    neg(reg(1), 0xA3FC);                                           // A3FA NEG R1
    cmp(reg(0), reg(1), 0xA3FE);                                   // A3FC CMP R0,R1
    if (bge(0xA406, 0xA400)) goto clamp;                           // A3FE BGE A406
    mov(reg(1), at(ram::skater_speed), 0xA404);                    // A400 MOV R1,@#skater_speed
    br(0xA420);                                                    // A404 BR A420
    goto slide_sound;
clamp:
    cmp(reg(0), imm(384), 0xA40A);                                 // A406 CMP R0,#600
    if (!bge(0xA414, 0xA40C)) {                                    // A40A BGE A414
        set_w(ram::skater_speed, 384, 0xA412);                     // A40C MOV #600,@#skater_speed
        br(0xA420);                                                // A412 BR A420
    } else {
        cmp(reg(0), imm(640), 0xA418);                             // A414 CMP R0,#1200
        if (!ble(0xA420, 0xA41A))                                  // A418 BLE A420
            set_w(ram::skater_speed, 640, 0xA420);                 // A41A MOV #1200,@#skater_speed
    }
slide_sound:
    mov(imm(0x54), pre(SP), 0xA424);                               // A420 MOV #124,-(SP)
queue:
    jsr(0xA428, QUEUE_SOUND);                                      // A424 JSR PC,@#8E78
    copy_b(ram::skater_direction, ram::skater_facing, 0xA42E);     // A428 MOVB @#skater_direction,@#skater_facing
    set_w(ram::obj_anim, CRASH_ANIM, 0xA434);                      // A42E MOV #50372,@#03B0
    set_w(ram::obj_anim.at(1), CRASH_ANIM, 0xA43A);                // A434 MOV #50372,@#03B2
    mov(reg(2), at(ram::bank_a_copy), 0xA43E);                     // A43A MOV R2,@#bank_a_copy
    mov(reg(3), at(ram::bank_b_copy), 0xA442);                     // A43E MOV R3,@#bank_b_copy
    mov(reg(2), at(io::BANK_A), 0xA446);                           // A442 MOV R2,@#1400
    mov(reg(3), at(io::BANK_B), 0xA44A);                           // A446 MOV R3,@#1402
    drop(0xA44A);                                                  // A44A TST (SP)+
    c_restore(2);                                                  // A44C RTS PC
    return T.r[0];
}
// F:A45A: the wobbly landing (stack arguments: the turn sign, then the facing): the wobble
// animations for the turn's sense, no push, phase 10, and the frame it ended in. The caller's
// windows are put back.
u16 skater_phase10(const Args&) {
    c_save(1, 0xA45E);                                             // A45A JSR R1,@#F138
    mov(at(ram::bank_a_copy), reg(1), 0xA462);                     // A45E MOV @#bank_a_copy,R1
    mov(at(ram::bank_b_copy), reg(2), 0xA466);                     // A462 MOV @#bank_b_copy,R2
    clr(at(ram::bank_a_copy), 0xA46A);                             // A466 CLR @#bank_a_copy
    clr(at(io::BANK_A), 0xA46E);                                   // A46A CLR @#1400
    select_bank_b(0xA46E, PAGE_OBJECT_TYPES);                      // A46E MOV #2000,R0 ...
    mov(idx(SP, 10), reg(0), 0xA47E);                              // A47A MOV 12(SP),R0
    bic(imm(1), reg(0), 0xA482);                                   // A47E BIC #1,R0
    tst(idx(SP, 8), 0xA486);                                       // A482 TST 10(SP)
    if (!bpl(0xA494, 0xA488)) {                                    // A486 BPL A494
        mov(idx(0, WOBBLE_BACK), at(ram::obj_anim.at(1)), 0xA48E); // A488 MOV 4EBC(R0),@#03B2
        add(imm(0x42B0), reg(0), 0xA492);                          // A48E ADD #41260,R0
        br(0xA49E);                                                // A492 BR A49E
    } else {
        mov(idx(0, WOBBLE_AHEAD), at(ram::obj_anim.at(1)), 0xA49A); // A494 MOV 4EAC(R0),@#03B2
        add(imm(0x42C0), reg(0), 0xA49E);                          // A49A ADD #41300,R0
    }
    mov(reg(0), at(ram::obj_anim.at(2)), 0xA4A2);                  // A49E MOV R0,@#03B4
    clr(at(PUSH_SPEED), 0xA4A6);                                   // A4A2 CLR @#push
    jsr(0xA4AA, RESET_SKATER_STATE);                               // A4A6 JSR PC,@#E238
    set_b(ram::skater_phase, 10, 0xA4B0);                          // A4AA MOVB #12,@#skater_phase
    set_b(ram::skater_move_flags, 10, 0xA4B6);                     // A4B0 MOVB #12,@#0330
    clrb(at(ram::obj_frame3.at(1)), 0xA4BA);                       // A4B6 CLRB @#07B1
    set_b(ram::obj_frame2.at(1), 3, 0xA4C0);                       // A4BA MOVB #3,@#0791
    set_b(ram::obj_frame.at(1), 3, 0xA4C6);                        // A4C0 MOVB #3,@#0771
    set_b(ram::skater_air, 2, 0xA4CC);                             // A4C6 MOVB #2,@#skater_air
    select_bank_a(0xA4CC, PAGE_A7);                                // A4CC MOV #34000,R0 ...
    select_bank_b(0xA4D8, PAGE_B3);                                // A4D8 MOV #36000,R0 ...
    jsr(0xA4E8, SAVE_FRAME_COUNTER);                               // A4E4 JSR PC,@#7AD2
    mov(imm(0x57), pre(SP), 0xA4EC);                               // A4E8 MOV #127,-(SP)
    jsr(0xA4F0, QUEUE_SOUND);                                      // A4EC JSR PC,@#8E78
    drop(0xA4F0);                                                  // A4F0 TST (SP)+
    mov(reg(1), at(ram::bank_a_copy), 0xA4F6);                     // A4F2 MOV R1,@#bank_a_copy
    mov(reg(2), at(ram::bank_b_copy), 0xA4FA);                     // A4F6 MOV R2,@#bank_b_copy
    mov(reg(1), at(io::BANK_A), 0xA4FE);                           // A4FA MOV R1,@#1400
    mov(reg(2), at(io::BANK_B), 0xA502);                           // A4FE MOV R2,@#1402
    c_restore(1);                                                  // A502 RTS PC
    return T.r[0];
}

constexpr u16 WALL_SLOT = ram::probe_cursors + 10;  // -1 none, 0 behind, 1 under, 2 ahead
constexpr u16 WALL_CODE = ram::terrain_codes + 1;
constexpr u16 SLOPE_TABLE_VALUE = 0x9E52, SKATER_BOUNCE = 0x9E96;
constexpr u16 START_TRICK = 0x5264;  // A5

// F:979A: a wall tile under the feet, or ahead of or behind him by the sense of his speed,
// looked up in the wall table: on the ground he glances off it or, on a steep slope facing the
// same way, rides up it into the air and a trick; in the air he bounces off a wall at least as
// tall as his body's next height or lands on a lower one under his feet. Where the table says
// he moves away from it, the ground point drops over the edge to the surface below.
void check_wall() {
    select_bank_a(0x979A, TERRAIN_PAGE_A);                         // 979A MOV #4000,R0 ...
    select_bank_b(0x97A6, TERRAIN_PAGE_B);                         // 97A6 MOV #6000,R0 ...
    tst(at(ram::traced_height), 0x97B6);                           // 97B2 TST @#0222
    if (bne(0x9802, 0x97B8)) return rts();                         // 97B6 BNE 9802
    set_w(WALL_SLOT, 0xFFFF, 0x97BE);                              // 97B8 MOV #-1,@#021C
    mov(at(UNDER_TILE), reg(0), 0x97C2);                           // 97BE MOV @#0304,R0
    com(reg(0), 0x97C4);                                           // 97C2 COM R0
    bit(imm(7), reg(0), 0x97C8);                                   // 97C4 BIT #7,R0
    if (!bne(0x97D2, 0x97CA)) {                                    // 97C8 BNE 97D2
        set_w(WALL_SLOT, 1, 0x97D0);                               // 97CA MOV #1,@#021C
        br(0x97FC);                                                // 97D0 BR 97FC
    } else {
        tst(at(ram::skater_speed), 0x97D6);                        // 97D2 TST @#skater_speed
        if (!ble(0x97EC, 0x97D8)) {                                // 97D6 BLE 97EC
            mov(at(UNDER_TILE + 2), reg(0), 0x97DC);               // 97D8 MOV @#0306,R0
            com(reg(0), 0x97DE);                                   // 97DC COM R0
            bit(imm(7), reg(0), 0x97E2);                           // 97DE BIT #7,R0
            if (!bne(0x97FC, 0x97E4))                              // 97E2 BNE 97FC
                set_w(WALL_SLOT, 2, 0x97EA);                       // 97E4 MOV #2,@#021C
            br(0x97FC);                                            // 97EA BR 97FC
            } else {
            mov(at(UNDER_TILE - 2), reg(0), 0x97F0);               // 97EC MOV @#0302,R0
            com(reg(0), 0x97F2);                                   // 97F0 COM R0
            bit(imm(7), reg(0), 0x97F6);                           // 97F2 BIT #7,R0
            if (!bne(0x97FC, 0x97F8))                              // 97F6 BNE 97FC
                clr(at(WALL_SLOT), 0x97FC);                        // 97F8 CLR @#021C
        }
    }
    mov(at(WALL_SLOT), reg(1), 0x9800);                            // 97FC MOV @#021C,R1
    if (!bpl(0x9804, 0x9802)) {                                    // 9800 BPL 9804
        return rts();                                              // 9802 RTS PC
    }
    asl(reg(1), 0x9806);                                           // 9804 ASL R1
    movb(idx(1, ram::probe_tile_words), reg(3), 0x980A);           // 9806 MOVB 0302(R1),R3
    movb(reg(3), at(WALL_CODE), 0x980E);                           // 980A MOVB R3,@#0329
    cmpb(reg(3), at(ram::terrain_codes), 0x9812);                  // 980E CMPB R3,@#0328
    if (beq(0x9802, 0x9814)) return rts();                         // 9812 BEQ 9802
    mov(reg(3), pre(SP), 0x9816);                                  // 9814 MOV R3,-(SP)
    cmp(reg(3), imm(55), 0x981A);                                  // 9816 CMP R3,#67
    if (!bne(0x9824, 0x981C)) {                                    // 981A BNE 9824
        clr(reg(1), 0x981E);                                       // 981C CLR R1
        mov(imm(0xFFFF), reg(2), 0x9822);                          // 981E MOV #-1,R2
        br(0x982E);                                                // 9822 BR 982E
    } else {
        mov(imm(1), reg(1), 0x9828);                               // 9824 MOV #1,R1
        jsr(0x982C, SLOPE_TABLE_VALUE);                            // 9828 JSR PC,@#9E52
        mov(reg(0), reg(2), 0x982E);                               // 982C MOV R0,R2
    }
    tst(reg(2), 0x9830);                                           // 982E TST R2
    if (bpl(0x98FC, 0x9832)) goto hit;                             // 9830 BPL 98FC
    // No hit: moving away from the wall, the ground point may drop over its edge.
    tst(reg(1), 0x9834);                                           // 9832 TST R1
    if (!beq(0x9864, 0x9836)) {                                    // 9834 BEQ 9864
        select_bank_a(0x9836, PAGE_A5);                            // 9836 MOV #14000,R0 ...
        push_w(UNDER_TILE, 0x9846);                                // 9842 MOV @#0304,-(SP)
        jsr(0x984A, SLOPE_HEIGHT);                                 // 9846 JSR PC,@#51EE
        drop(0x984A);                                              // 984A TST (SP)+
        mov(reg(0), reg(2), 0x984E);                               // 984C MOV R0,R2
        select_bank_a(0x984E, TERRAIN_PAGE_A);                     // 984E MOV #4000,R0 ...
        tst(at(ram::skater_speed), 0x985E);                        // 985A TST @#skater_speed
        if (!bpl(0x9872, 0x9860))                                  // 985E BPL 9872
            neg(reg(2), 0x9862);                                   // 9860 NEG R2
        br(0x9872);                                                // 9862 BR 9872
    } else {
        clr(reg(2), 0x9866);                                       // 9864 CLR R2
        cmp(at(WALL_SLOT), imm(1), 0x986C);                        // 9866 CMP @#021C,#1
        if (!bne(0x9872, 0x986E))                                  // 986C BNE 9872
            mov(imm(1), reg(2), 0x9872);                           // 986E MOV #1,R2
    }
    tst(reg(2), 0x9874);                                           // 9872 TST R2
    if (ble(0x98F8, 0x9876)) goto tail;                            // 9874 BLE 98F8
    set_w(PROBE_STEP, 0x0100, 0x987C);                             // 9876 MOV #400,@#0212
    copy_w(UNDER_ROW, PROBE_ROW, 0x9882);                          // 987C MOV @#0316,@#0218
    mov(imm(0x7FFD), pre(SP), 0x9886);                             // 9882 MOV #77775,-(SP)
    mov(at(UNDER_ROW_OFFSET), reg(0), 0x988A);                     // 9886 MOV @#030A,R0
    mov(at(UNDER_COLUMN), reg(1), 0x988E);                         // 988A MOV @#0310,R1
    jsr(0x9892, TRACE_CELLS);                                      // 988E JSR PC,@#9C5E
    drop(0x9892);                                                  // 9892 TST (SP)+
    mov(reg(0), at(UNDER_TILE), 0x9898);                           // 9894 MOV R0,@#0304
    mov(at(ram::obj_height.at(1)), reg(1), 0x989C);                // 9898 MOV @#06B2,R1
    sub(at(ram::traced_height), reg(1), 0x98A0);                   // 989C SUB @#0222,R1
    cmp(reg(1), imm(512), 0x98A4);                                 // 98A0 CMP R1,#1000
    if (!blt(0x98AE, 0x98A6)) {                                    // 98A4 BLT 98AE
        copy_w(ram::traced_height, ram::obj_height, 0x98AC);       // 98A6 MOV @#0222,@#06B0
        br(0x98B4);                                                // 98AC BR 98B4
    } else {
        copy_w(ram::obj_height.at(1), ram::obj_height, 0x98B4);    // 98AE MOV @#06B2,@#06B0
    }
    cmpb(at(ram::level), imm(4), 0x98BA);                          // 98B4 CMPB @#level,#4
    if (!bne(0x98E6, 0x98BC)) {                                    // 98BA BNE 98E6
        mov(at(ram::obj_height.at(1)), reg(1), 0x98C0);            // 98BC MOV @#06B2,R1
        sub(at(ram::obj_height), reg(1), 0x98C4);                  // 98C0 SUB @#06B0,R1
        cmp(reg(1), imm(10240), 0x98C8);                           // 98C4 CMP R1,#24000
        if (!ble(0x98E6, 0x98CA)) {                                // 98C8 BLE 98E6
            select_bank_a(0x98CA, PAGE_A7);                        // 98CA MOV #34000,R0 ...
            select_bank_b(0x98D6, PAGE_B3);                        // 98D6 MOV #36000,R0 ...
            jsr(0x98E6, SNAPSHOT_SKATER);                          // 98E2 JSR PC,@#7A9E
        }
    }
    copy_b(WALL_CODE, ram::terrain_codes, 0x98EC);                 // 98E6 MOVB @#0329,@#0328
    set_b(WALL_TIMER, 2, 0x98F2);                                  // 98EC MOVB #2,@#031C
    set_b(ram::skater_motion_mode, 2, 0x98F8);                     // 98F2 MOVB #2,@#skater_motion_mode
tail:
    drop(0x98F8);                                                  // 98F8 TST (SP)+
    return rts();                                                  // 98FA RTS PC
hit:
    // A hit: the wall point's cell for the trace, and its playfield page.
    mov(at(WALL_SLOT), reg(0), 0x9900);                            // 98FC MOV @#021C,R0
    asl(reg(0), 0x9902);                                           // 9900 ASL R0
    mov(idx(0, ram::probe_row_offsets), at(PROBE_Y), 0x9908);      // 9902 MOV 0308(R0),@#021E
    mov(idx(0, ram::probe_column_words), at(PROBE_X), 0x990E);     // 9908 MOV 030E(R0),@#0220
    mov(idx(0, ram::probe_row_words), reg(0), 0x9912);             // 990E MOV 0314(R0),R0
    mov(reg(0), at(PROBE_ROW), 0x9916);                            // 9912 MOV R0,@#0218
    select_video_page_r0(0x991A);                                  // 9916 JSR PC,@#page(R0)
    tstb(at(ram::skater_air), 0x991E);                             // 991A TSTB @#skater_air
    if (!beq(0x9994, 0x9920)) {                                    // 991E BEQ 9994
        movb(at(ram::terrain_code), reg(0), 0x9924);               // 9920 MOVB @#terrain_code,R0
        mov(reg(0), reg(4), 0x9926);                               // 9924 MOV R0,R4
        bic(imm(0xFFF8), reg(4), 0x992A);                          // 9926 BIC #177770,R4
        cmp(reg(4), imm(4), 0x992E);                               // 992A CMP R4,#4
        if (ble(0x9986, 0x9930)) goto deflect;                     // 992E BLE 9986
        mov(reg(3), reg(4), 0x9932);                               // 9930 MOV R3,R4
        xor_(0, reg(4), 0x9934);                                   // 9932 XOR R0,R4
        bit(imm(0x38), reg(4), 0x9938);                            // 9934 BIT #70,R4
        if (bne(0x9986, 0x993A)) goto deflect;                     // 9938 BNE 9986
        cmp(at(WALL_SLOT), imm(1), 0x9940);                        // 993A CMP @#021C,#1 (the wall under the feet)
        if (bne(0x9A2C, 0x9942)) goto leave;                       // 9940 BNE 9A2C
    // Up the steep ramp's wall into the air and a trick.
        movb(reg(3), at(ram::terrain_code), 0x9946);               // 9942 MOVB R3,@#terrain_code
        jsr(0x994A, SKATER_TAKE_OFF);                              // 9946 JSR PC,@#9FB4
        set_b(ram::skater_motion_mode, 2, 0x9950);                 // 994A MOVB #2,@#skater_motion_mode
        set_b(WALL_TIMER, 2, 0x9956);                              // 9950 MOVB #2,@#031C
        copy_b(WALL_CODE, ram::terrain_codes, 0x995C);             // 9956 MOVB @#0329,@#0328
        select_bank_a(0x995C, PAGE_A5);                            // 995C MOV #14000,R0 ...
        jsr(0x996C, START_TRICK);                                  // 9968 JSR PC,@#5264
        select_bank_a(0x996C, TERRAIN_PAGE_A);                     // 996C MOV #4000,R0 ...
        select_bank_b(0x9978, PHYSICS_PAGE);                       // 9978 MOV #26000,R0 ...
        br(0x9A2C);                                                // 9984 BR 9A2C
    goto leave;
deflect:
        mov(reg(2), ind(SP), 0x9988);                              // 9986 MOV R2,(SP)
        jsr(0x998C, SKATER_DEFLECT);                               // 9988 JSR PC,@#9EEE
        copy_b(WALL_CODE, ram::terrain_codes, 0x9992);             // 998C MOVB @#0329,@#0328
        br(0x9A2C);                                                // 9992 BR 9A2C
    goto leave;
    }
    bit(imm(0x40), reg(3), 0x9998);                                // 9994 BIT #100,R3
    if (!beq(0x99D4, 0x999A)) {                                    // 9998 BEQ 99D4
        select_bank_a(0x999A, PAGE_A5);                            // 999A MOV #14000,R0 ...
        select_bank_b(0x99A6, PAGE_B1);                            // 99A6 MOV #16000,R0 ...
        jsr(0x99B6, START_OBJECT4);                                // 99B2 JSR PC,@#7B3E
        select_bank_a(0x99B6, TERRAIN_PAGE_A);                     // 99B6 MOV #4000,R0 ...
        select_bank_b(0x99C2, TERRAIN_PAGE_B);                     // 99C2 MOV #6000,R0 ...
        mov(imm(0x8000), reg(3), 0x99D2);                          // 99CE MOV #100000,R3
        br(0x99F4);                                                // 99D2 BR 99F4
    } else {
        mov(at(ram::obj_height.at(1)), reg(3), 0x99D8);            // 99D4 MOV @#06B2,R3
        add(at(ram::obj_vz.at(1)), reg(3), 0x99DC);                // 99D8 ADD @#05B2,R3
        set_w(PROBE_STEP, 0xFF00, 0x99E2);                         // 99DC MOV #177400,@#0212
        mov(reg(3), pre(SP), 0x99E4);                              // 99E2 MOV R3,-(SP)
        mov(at(PROBE_Y), reg(0), 0x99E8);                          // 99E4 MOV @#021E,R0
        mov(at(PROBE_X), reg(1), 0x99EC);                          // 99E8 MOV @#0220,R1
        jsr(0x99F0, TRACE_CELLS);                                  // 99EC JSR PC,@#9C5E
        drop(0x99F0);                                              // 99F0 TST (SP)+
        mov(reg(0), reg(3), 0x99F4);                               // 99F2 MOV R0,R3
    }
    cmp(reg(3), imm(0x8000), 0x99F8);                              // 99F4 CMP R3,#100000
    if (!bne(0x9A08, 0x99FA)) {                                    // 99F8 BNE 9A08
        mov(reg(2), ind(SP), 0x99FC);                              // 99FA MOV R2,(SP)
        jsr(0x9A00, SKATER_BOUNCE);                                // 99FC JSR PC,@#9E96
        copy_b(WALL_CODE, ram::terrain_codes, 0x9A06);             // 9A00 MOVB @#0329,@#0328
        br(0x9A2C);                                                // 9A06 BR 9A2C
    goto leave;
    }
    cmp(at(WALL_SLOT), imm(1), 0x9A0E);                            // 9A08 CMP @#021C,#1
    if (bne(0x9A2C, 0x9A10)) goto leave;                           // 9A0E BNE 9A2C
    mov(reg(3), at(UNDER_TILE), 0x9A14);                           // 9A10 MOV R3,@#0304
    copy_w(ram::traced_height, ram::obj_height, 0x9A1A);           // 9A14 MOV @#0222,@#06B0
    set_b(ram::skater_motion_mode, 2, 0x9A20);                     // 9A1A MOVB #2,@#skater_motion_mode
    set_b(WALL_TIMER, 6, 0x9A26);                                  // 9A20 MOVB #6,@#031C
    copy_b(WALL_CODE, ram::terrain_codes, 0x9A2C);                 // 9A26 MOVB @#0329,@#0328
leave:
    drop(0x9A2C);                                                  // 9A2C TST (SP)+
    rts();                                                         // 9A2E RTS PC
}

constexpr u16 CONTACT_Y = ram::contact_box, CONTACT_SHAPE = ram::contact_box + 2;
constexpr u16 CONTACT_COUNTDOWN = ram::contact_object + 2;
constexpr u16 JUMPED_TYPE = ram::contact_state, JUMP_RESULT = ram::contact_state + 1;
constexpr u16 PARK_TIME = ram::park_counters + 4;
constexpr u16 SMALL_SHAPE = 0x7106;                       // window B bank 0x0400
constexpr u16 CONTACT_KINDS = 0x61DA, OBJECT_HEIGHTS = 0x6631;  // by type, bank 0x0400
constexpr u16 PIECE_TYPE = 0x5CDE;                        // window A bank 0
constexpr u16 LAUNCH_BOOSTS = 0x7CA4;                     // physics page, by helmet
constexpr u16 CONTACT_HANDLERS = 0xFD1C;                  // offsets from F:A5B2 by kind
constexpr u16 POINTS = 0xFCFA, CASH_AMOUNTS = 0xFD10;
constexpr u16 MAP_SLOT_FROM_TYPE = ram::obj_map_slot - ram::obj_type;
constexpr u16 FIND_COLLISION = 0x5684, HOLD_OBJECT = 0x4ECC;  // A7
constexpr u16 REMOVE_MAP_OBJECT = 0xCF5E, STATE1_TO_8 = 0xE222;
constexpr u16 START_OBJECT4_F = 0xF064, ADD_SCORE = 0xEF24, START_OBJECT = 0xD47C;
constexpr u16 QUEUE_PIECE_COUNT = 0xB602, ADD_CASH = 0xF002, PARTNER_OBJECT = 0xA8D2;
constexpr u16 FIND_OTHER_SLOT = 0xCDFA;

// F:A510: once a frame, what the object the skater touches does to him: the collision search
// finds it, the type's contact kind picks the handler (knock-down, jump-over for points,
// points or cash pickup, a solid object to ride, a wall-like object, a pair with or without a
// time bonus, a launcher). Three locals: scratch, the address of the object's type byte, and 1
// when he is on the ground. An object lower than his body in the air is passed over.
void object_contact() {
    sub(imm(6), reg(SP), 0xA514);                                  // A510 SUB #6,SP
    copy_w(ram::obj_screen_y, CONTACT_Y, 0xA51A);                  // A514 MOV @#0670,@#0238
    copy_w(ram::obj_shape, CONTACT_SHAPE, 0xA520);                 // A51A MOV @#03F0,@#023A
    tstb(at(CONTACT_COUNTDOWN), 0xA524);                           // A520 TSTB @#0EA2
    if (!beq(0xA532, 0xA526)) {                                    // A524 BEQ A532
        set_w(CONTACT_SHAPE, SMALL_SHAPE, 0xA52C);                 // A526 MOV #70406,@#023A
        sub(at(ram::obj_height), at(CONTACT_Y), 0xA532);           // A52C SUB @#06B0,@#0238
    }
    select_bank_a(0xA532, PAGE_A7);                                // A532 MOV #34000,R0 ...
    select_bank_b(0xA53E, PAGE_OBJECT_TYPES);                      // A53E MOV #2000,R0 ...
    jsr(0xA54E, FIND_COLLISION);                                   // A54A JSR PC,@#5684
    mov(reg(0), reg(4), 0xA550);                                   // A54E MOV R0,R4
    clr(at(ram::bank_a_copy), 0xA554);                             // A550 CLR @#bank_a_copy
    clr(at(io::BANK_A), 0xA558);                                   // A554 CLR @#1400
    tst(reg(4), 0xA55A);                                           // A558 TST R4
    if (!bgt(0xA574, 0xA55C)) {                                    // A55A BGT A574
        tstb(at(CONTACT_COUNTDOWN), 0xA560);                       // A55C TSTB @#0EA2
        if (!beq(0xA566, 0xA562))                                  // A560 BEQ A566
            decb(at(CONTACT_COUNTDOWN), 0xA566);                   // A562 DECB @#0EA2
        clrb(at(ram::contact_object + 1), 0xA56A);                 // A566 CLRB @#0EA1
        clrb(at(ram::last_contact_slot), 0xA56E);                  // A56A CLRB @#last_contact_slot
        add(imm(6), reg(SP), 0xA572);                              // A56E ADD #6,SP
        return rts();                                              // A572 RTS PC
    }
    mov(reg(4), reg(0), 0xA576);                                   // A574 MOV R4,R0
    add(imm(ram::obj_type), reg(0), 0xA57A);                       // A576 ADD #obj_type,R0
    mov(reg(0), idx(SP, 2), 0xA57E);                               // A57A MOV R0,2(SP)
    clr(reg(5), 0xA580);                                           // A57E CLR R5
    bisb(ind(0), reg(5), 0xA582);                                  // A580 BISB (R0),R5
    clr(idx(SP, 4), 0xA586);                                       // A582 CLR 4(SP)
    tstb(at(ram::skater_air), 0xA58A);                             // A586 TSTB @#skater_air
    if (!beq(0xA592, 0xA58C)) {                                    // A58A BEQ A592
        inc(idx(SP, 4), 0xA590);                                   // A58C INC 4(SP)
        br(0xA5A6);                                                // A590 BR A5A6
    } else {
        mov(at(ram::obj_height.at(1)), reg(0), 0xA596);            // A592 MOV @#06B2,R0
        sub(at(ram::obj_height), reg(0), 0xA59A);                  // A596 SUB @#06B0,R0
        clr(reg(1), 0xA59C);                                       // A59A CLR R1
        bisb(idx(5, OBJECT_HEIGHTS), reg(1), 0xA5A0);              // A59C BISB 6631(R5),R1
        swab(reg(1), 0xA5A2);                                      // A5A0 SWAB R1
        cmp(reg(0), reg(1), 0xA5A4);                               // A5A2 CMP R0,R1
        if (bgt(0xA56E, 0xA5A6)) {                                 // A5A4 BGT A56E
                add(imm(6), reg(SP), 0xA572);  // the ADD #6,SP above
                return rts();
            }
    }
    clr(reg(0), 0xA5A8);                                           // A5A6 CLR R0
    bisb(idx(5, CONTACT_KINDS), reg(0), 0xA5AC);                   // A5A8 BISB 61DA(R5),R0
    asl(reg(0), 0xA5AE);                                           // A5AC ASL R0
    const u16 target = add_pc(idx(0, CONTACT_HANDLERS), 0xA5B2);   // A5AE ADD FD1C(R0),PC
    switch (target) {
    case 0xA5B2: goto nothing;
    case 0xA5B8: goto knock_down;
    case 0xA60C: goto jump_over;
    case 0xA6A6: goto points;
    case 0xA6F2: goto solid;
    case 0xA70C: goto cash;
    case 0xA734: goto wall_like;
    case 0xA784: goto pair_bonus;
    case 0xA822: goto pair;
    case 0xA864: goto launcher;
    default: leave_to(target);
    }

nothing:
    jmp(0xA8B4);                                                   // A5B2 JMP @#A8B4
    goto common;

knock_down:
    cmpb(reg(4), at(ram::last_contact_slot), 0xA5BC);              // A5B8 CMPB R4,@#last_contact_slot
    if (beq(0xA5B2, 0xA5BE)) {                                     // A5BC BEQ A5B2
            jmp(0xA8B4);  // the JMP at A5B2
            goto common;
        }
    tstb(at(ram::skater_motion_mode), 0xA5C2);                     // A5BE TSTB @#skater_motion_mode
    if (!bne(0xA5DC, 0xA5C4)) {                                    // A5C2 BNE A5DC
        clr(reg(0), 0xA5C6);                                       // A5C4 CLR R0
        mov(reg(4), reg(1), 0xA5C8);                               // A5C6 MOV R4,R1
        jsr(0xA5CC, SPRITE_IN_FRONT);                              // A5C8 JSR PC,@#AD70
        mov(imm(12), reg(1), 0xA5D0);                              // A5CC MOV #14,R1
        ror(reg(0), 0xA5D2);                                       // A5D0 ROR R0
        if (!bcc(0xA5D8, 0xA5D4))                                  // A5D2 BCC A5D8
            mov(imm(4), reg(1), 0xA5D8);                           // A5D4 MOV #4,R1
        movb(reg(1), at(ram::skater_direction), 0xA5DC);           // A5D8 MOVB R1,@#skater_direction
    }
    copy_b(ram::skater_direction, ram::skater_facing, 0xA5E2);     // A5DC MOVB @#skater_direction,@#skater_facing
    set_w(ram::skater_speed, 1300, 0xA5E8);                        // A5E2 MOV #2424,@#skater_speed
    jsr(0xA5EC, SKATER_LAND);                                      // A5E8 JSR PC,@#A2F0
    cmpb(idx_ind(SP, 2), imm(4), 0xA5F2);                          // A5EC CMPB @2(SP),#4
    if (!bne(0xA608, 0xA5F4)) {                                    // A5F2 BNE A608
        mov(idx(SP, 2), reg(0), 0xA5F8);                           // A5F4 MOV 2(SP),R0
        movb(idx(0, MAP_SLOT_FROM_TYPE), reg(0), 0xA5FC);          // A5F8 MOVB 40(R0),R0 (obj_map_slot)
        mov(reg(0), pre(SP), 0xA5FE);                              // A5FC MOV R0,-(SP)
        jsr(0xA602, REMOVE_MAP_OBJECT);                            // A5FE JSR PC,@#CF5E
        drop(0xA602);                                              // A602 TST (SP)+
        jsr(0xA608, STATE1_TO_8);                                  // A604 JSR PC,@#E222
    }
    br(0xA5B2);                                                    // A608 BR A5B2
    jmp(0xA8B4);  // the JMP at A5B2
    goto common;

jump_over:
    cmpb(reg(4), at(ram::last_contact_slot), 0xA610);              // A60C CMPB R4,@#last_contact_slot
    if (beq(0xA5B2, 0xA612)) {                                     // A610 BEQ A5B2
            jmp(0xA8B4);  // the JMP at A5B2
            goto common;
        }
    mov(at(ram::obj_height.at(1)), reg(0), 0xA616);                // A612 MOV @#06B2,R0
    sub(at(ram::obj_height), reg(0), 0xA61A);                      // A616 SUB @#06B0,R0
    cmp(reg(0), imm(895), 0xA61E);                                 // A61A CMP R0,#1577
    if (!ble(0xA64C, 0xA620)) {                                    // A61E BLE A64C
        movb(at(JUMP_RESULT), reg(0), 0xA624);                     // A620 MOVB @#0E6C,R0
        if (beq(0xA672, 0xA626)) goto held;                        // A624 BEQ A672
        mov(reg(0), pre(SP), 0xA628);                              // A626 MOV R0,-(SP)
        jsr(0xA62C, START_OBJECT4_F);                              // A628 JSR PC,@#F064
        movb(at(JUMP_RESULT), reg(0), 0xA630);                     // A62C MOVB @#0E6C,R0
        asl(reg(0), 0xA632);                                       // A630 ASL R0
        mov(idx(0, POINTS), ind(SP), 0xA636);                      // A632 MOV FCFA(R0),(SP)
        jsr(0xA63A, ADD_SCORE);                                    // A636 JSR PC,@#EF24
        drop(0xA63A);                                              // A63A TST (SP)+
        cmpb(reg(5), at(JUMPED_TYPE), 0xA640);                     // A63C CMPB R5,@#0E6B
        if (!bne(0xA646, 0xA642))                                  // A640 BNE A646
            decb(at(JUMP_RESULT), 0xA646);                         // A642 DECB @#0E6C
        movb(reg(5), at(JUMPED_TYPE), 0xA64A);                     // A646 MOVB R5,@#0E6B
        br(0xA672);                                                // A64A BR A672
    } else {
        clr(reg(0), 0xA64E);                                       // A64C CLR R0
        mov(reg(4), reg(1), 0xA650);                               // A64E MOV R4,R1
        jsr(0xA654, SPRITE_IN_FRONT);                              // A650 JSR PC,@#AD70
        mov(imm(12), reg(1), 0xA658);                              // A654 MOV #14,R1
        ror(reg(0), 0xA65A);                                       // A658 ROR R0
        if (!bcc(0xA660, 0xA65C))                                  // A65A BCC A660
            mov(imm(4), reg(1), 0xA660);                           // A65C MOV #4,R1
        movb(reg(1), at(ram::skater_direction), 0xA664);           // A660 MOVB R1,@#skater_direction
        movb(reg(1), at(ram::skater_facing), 0xA668);              // A664 MOVB R1,@#skater_facing
        set_w(ram::skater_speed, 1300, 0xA66E);                    // A668 MOV #2424,@#skater_speed
        jsr(0xA672, SKATER_LAND);                                  // A66E JSR PC,@#A2F0
    }
held:
    select_bank_a(0xA672, PAGE_A7);                                // A672 MOV #34000,R0 ...
    select_bank_b(0xA67E, PAGE_B3);                                // A67E MOV #36000,R0 ...
    mov(idx(SP, 2), reg(0), 0xA68E);                               // A68A MOV 2(SP),R0
    sub(imm(ram::obj_type), reg(0), 0xA692);                       // A68E SUB #obj_type,R0
    mov(reg(0), pre(SP), 0xA694);                                  // A692 MOV R0,-(SP)
    jsr(0xA698, HOLD_OBJECT);                                      // A694 JSR PC,@#4ECC
    jsr(0xA69C, START_OBJECT);                                     // A698 JSR PC,@#D47C
    drop(0xA69C);                                                  // A69C TST (SP)+
    br(0xA5B2);                                                    // A69E BR A5B2
    jmp(0xA8B4);  // the JMP at A5B2
    goto common;

points:
    mov(imm(0x67), pre(SP), 0xA6AA);                               // A6A6 MOV #147,-(SP)
    jsr(0xA6AE, QUEUE_SOUND);                                      // A6AA JSR PC,@#8E78
    mov(reg(4), reg(3), 0xA6B0);                                   // A6AE MOV R4,R3
    asl(reg(3), 0xA6B2);                                           // A6B0 ASL R3
    clr(idx(3, ram::obj_shape), 0xA6B6);                           // A6B2 CLR 03F0(R3)
    mov(reg(4), ind(SP), 0xA6B8);                                  // A6B6 MOV R4,(SP)
    movb(at(PIECE_TYPE), reg(0), 0xA6BC);                          // A6B8 MOVB @#5CDE,R0
    mov(reg(0), pre(SP), 0xA6BE);                                  // A6BC MOV R0,-(SP)
    jsr(0xA6C2, QUEUE_PIECE_COUNT);                                // A6BE JSR PC,@#B602
    drop(0xA6C2);                                                  // A6C2 TST (SP)+
    bisb(imm(8), idx(4, ram::obj_flags2), 0xA6CA);                 // A6C4 BISB #10,04B0(R4)
    movb(imm(7), idx(4, ram::obj_frame2), 0xA6D0);                 // A6CA MOVB #7,0790(R4)
    movb(imm(7), idx(4, ram::obj_frame), 0xA6D6);                  // A6D0 MOVB #7,0770(R4)
    mov(imm(128), idx(3, ram::obj_info), 0xA6DC);                  // A6D6 MOV #200,0430(R3)
    mov(reg(5), reg(0), 0xA6DE);                                   // A6DC MOV R5,R0
    asl(reg(0), 0xA6E0);                                           // A6DE ASL R0
    mov(idx(0, POINTS - 2 * 72), ind(SP), 0xA6E4);                 // A6E0 MOV FC6A(R0),(SP)
    jsr(0xA6E8, ADD_SCORE);                                        // A6E4 JSR PC,@#EF24
    drop(0xA6E8);                                                  // A6E8 TST (SP)+
    jmp(0xA8B4);                                                   // A6EA JMP @#A8B4
    goto common;

solid:
    tstb(at(ram::contact_object), 0xA6F6);                         // A6F2 TSTB @#0EA0
    if (!bne(0xA708, 0xA6F8)) {                                    // A6F6 BNE A708
        cmpb(at(ram::skater_state), imm(1), 0xA6FE);               // A6F8 CMPB @#skater_state,#1
        if (!beq(0xA708, 0xA700)) {                                // A6FE BEQ A708
            movb(reg(4), reg(0), 0xA702);                          // A700 MOVB R4,R0
            negb(reg(0), 0xA704);                                  // A702 NEGB R0
            movb(reg(0), at(ram::contact_object), 0xA708);         // A704 MOVB R0,@#0EA0
            }
    }
    jmp(0xA8B4);                                                   // A708 JMP @#A8B4
    goto common;

cash:
    mov(imm(0x61), pre(SP), 0xA710);                               // A70C MOV #141,-(SP)
    jsr(0xA714, QUEUE_SOUND);                                      // A710 JSR PC,@#8E78
    movb(idx(5, CASH_AMOUNTS - 56), reg(0), 0xA718);               // A714 MOVB FCD8(R5),R0
    mov(reg(0), ind(SP), 0xA71A);                                  // A718 MOV R0,(SP)
    jsr(0xA71E, ADD_CASH);                                         // A71A JSR PC,@#F002
    movb(idx(4, ram::obj_map_slot), reg(0), 0xA722);               // A71E MOVB 0390(R4),R0
    mov(reg(0), ind(SP), 0xA724);                                  // A722 MOV R0,(SP)
    jsr(0xA728, REMOVE_MAP_OBJECT);                                // A724 JSR PC,@#CF5E
    drop(0xA728);                                                  // A728 TST (SP)+
    jmp(0xA8B4);                                                   // A72A JMP @#A8B4
    goto common;

wall_like:
    mov(imm(15), reg(0), 0xA738);                                  // A734 MOV #17,R0
    cmp(reg(5), imm(20), 0xA73C);                                  // A738 CMP R5,#24
    if (!bne(0xA742, 0xA73E))                                      // A73C BNE A742
        mov(imm(7), reg(0), 0xA742);                               // A73E MOV #7,R0
    movb(reg(0), at(WALL_CODE), 0xA746);                           // A742 MOVB R0,@#0329
    cmpb(reg(0), at(ram::terrain_codes), 0xA74A);                  // A746 CMPB R0,@#0328
    if (!beq(0xA778, 0xA74C)) {                                    // A74A BEQ A778
        movb(reg(0), at(ram::terrain_codes), 0xA750);              // A74C MOVB R0,@#0328
        tst(idx(SP, 4), 0xA754);                                   // A750 TST 4(SP)
        if (!beq(0xA766, 0xA756)) {                                // A754 BEQ A766
            mov(reg(0), pre(SP), 0xA758);                          // A756 MOV R0,-(SP)
            jsr(0xA75C, SLOPE_TABLE_VALUE);                        // A758 JSR PC,@#9E52
            mov(reg(0), ind(SP), 0xA75E);                          // A75C MOV R0,(SP)
            jsr(0xA762, SKATER_DEFLECT);                           // A75E JSR PC,@#9EEE
            drop(0xA762);                                          // A762 TST (SP)+
            br(0xA778);                                            // A764 BR A778
            } else {
            mov(imm(8), reg(1), 0xA76A);                           // A766 MOV #10,R1
            movb(at(ram::skater_direction), reg(0), 0xA76E);       // A76A MOVB @#skater_direction,R0
            xor_(0, reg(1), 0xA770);                               // A76E XOR R0,R1
            mov(reg(1), pre(SP), 0xA772);                          // A770 MOV R1,-(SP)
            jsr(0xA776, SKATER_BOUNCE);                            // A772 JSR PC,@#9E96
            drop(0xA776);                                          // A776 TST (SP)+
            }
    }
    jmp(0xA8B4);                                                   // A778 JMP @#A8B4
    goto common;

pair_bonus:
    mov(reg(4), pre(SP), 0xA786);                                  // A784 MOV R4,-(SP)
    jsr(0xA78A, PARTNER_OBJECT);                                   // A786 JSR PC,@#A8D2
    drop(0xA78A);                                                  // A78A TST (SP)+
    mov(reg(0), ind(SP), 0xA78E);                                  // A78C MOV R0,(SP)
    mov(reg(5), reg(0), 0xA790);                                   // A78E MOV R5,R0
    sub(imm(31), reg(0), 0xA794);                                  // A790 SUB #37,R0
    cmp(reg(0), imm(2), 0xA798);                                   // A794 CMP R0,#2
    if (!blos(0xA7A6, 0xA79A)) {                                   // A798 BLOS A7A6
        clr(reg(0), 0xA79C);                                       // A79A CLR R0
        mov(reg(4), reg(1), 0xA79E);                               // A79C MOV R4,R1
        jsr(0xA7A2, SPRITE_IN_FRONT);                              // A79E JSR PC,@#AD70
        ror(reg(0), 0xA7A4);                                       // A7A2 ROR R0
        if (bcs(0xA7DC, 0xA7A6)) goto no_bonus;                    // A7A4 BCS A7DC
    }
    mov(ind(SP), reg(3), 0xA7A8);                                  // A7A6 MOV (SP),R3
    add(imm(6), at(PARK_TIME), 0xA7AE);                            // A7A8 ADD #6,@#0F20
    cmp(at(PARK_TIME), imm(128), 0xA7B4);                          // A7AE CMP @#0F20,#200
    if (!ble(0xA7BC, 0xA7B6))                                      // A7B4 BLE A7BC
        set_w(PARK_TIME, 128, 0xA7BC);                             // A7B6 MOV #200,@#0F20
    bisb(imm(4), at(ram::redraw_flags), 0xA7C2);                   // A7BC BISB #4,@#redraw_flags
    mov(reg(3), reg(1), 0xA7C4);                                   // A7C2 MOV R3,R1
    asl(reg(1), 0xA7C6);                                           // A7C4 ASL R1
    add(imm(4), idx(1, ram::obj_anim), 0xA7CC);                    // A7C6 ADD #4,03B0(R1)
    mov(reg(4), reg(1), 0xA7CE);                                   // A7CC MOV R4,R1
    asl(reg(1), 0xA7D0);                                           // A7CE ASL R1
    add(imm(4), idx(1, ram::obj_anim), 0xA7D6);                    // A7D0 ADD #4,03B0(R1)
    mov(imm(23), reg(2), 0xA7DA);                                  // A7D6 MOV #27,R2
    br(0xA7F6);                                                    // A7DA BR A7F6
    goto pair_types;
no_bonus:
    mov(ind(SP), reg(3), 0xA7DE);                                  // A7DC MOV (SP),R3
pair_anims:
    mov(reg(3), reg(1), 0xA7E0);                                   // A7DE MOV R3,R1
    asl(reg(1), 0xA7E2);                                           // A7E0 ASL R1
    add(imm(2), idx(1, ram::obj_anim), 0xA7E8);                    // A7E2 ADD #2,03B0(R1)
    mov(reg(4), reg(1), 0xA7EA);                                   // A7E8 MOV R4,R1
    asl(reg(1), 0xA7EC);                                           // A7EA ASL R1
    add(imm(2), idx(1, ram::obj_anim), 0xA7F2);                    // A7EC ADD #2,03B0(R1)
    mov(imm(24), reg(2), 0xA7F6);                                  // A7F2 MOV #30,R2
pair_types:
    movb(reg(2), idx(4, ram::obj_type), 0xA7FA);                   // A7F6 MOVB R2,0370(R4)
    movb(reg(2), idx(3, ram::obj_type), 0xA7FE);                   // A7FA MOVB R2,0370(R3)
    bisb(imm(0x18), idx(4, ram::obj_flags), 0xA804);               // A7FE BISB #30,0490(R4)
    bisb(imm(0x18), idx(3, ram::obj_flags), 0xA80A);               // A804 BISB #30,0490(R3)
    mov(reg(4), reg(1), 0xA80C);                                   // A80A MOV R4,R1
    asl(reg(1), 0xA80E);                                           // A80C ASL R1
    mov(imm(16), idx(1, ram::obj_info), 0xA814);                   // A80E MOV #20,0430(R1)
    mov(reg(3), reg(1), 0xA816);                                   // A814 MOV R3,R1
    asl(reg(1), 0xA818);                                           // A816 ASL R1
    mov(imm(15), idx(1, ram::obj_info), 0xA81E);                   // A818 MOV #17,0430(R1)
    jmp(0xA8B4);                                                   // A81E JMP @#A8B4
    goto common;

pair:
    mov(reg(4), pre(SP), 0xA824);                                  // A822 MOV R4,-(SP)
    jsr(0xA828, PARTNER_OBJECT);                                   // A824 JSR PC,@#A8D2
    drop(0xA828);                                                  // A828 TST (SP)+
    mov(reg(0), reg(3), 0xA82C);                                   // A82A MOV R0,R3
    br(0xA7DE);                                                    // A82C BR A7DE
    goto pair_anims;

launcher:
    cmp(at(ram::obj_height.at(1)), at(ram::obj_height), 0xA86A);   // A864 CMP @#06B2,@#06B0
    if (bne(0xA8B4, 0xA86C)) goto common;                          // A86A BNE A8B4
    mov(at(ram::skater_speed), reg(0), 0xA870);                    // A86C MOV @#skater_speed,R0
    if (!bpl(0xA874, 0xA872))                                      // A870 BPL A874
        neg(reg(0), 0xA874);                                       // A872 NEG R0
    cmp(reg(0), imm(384), 0xA878);                                 // A874 CMP R0,#600
    if (blt(0xA8B4, 0xA87A)) goto common;                          // A878 BLT A8B4
    movb(imm(2), idx(4, ram::obj_frame2), 0xA880);                 // A87A MOVB #2,0790(R4)
    movb(imm(2), idx(4, ram::obj_frame), 0xA886);                  // A880 MOVB #2,0770(R4)
    select_bank_b(0xA886, PHYSICS_PAGE);                           // A886 MOV #26000,R0 ...
    movb(at(HELMET), reg(0), 0xA896);                              // A892 MOVB @#helmet,R0
    asl(reg(0), 0xA898);                                           // A896 ASL R0
    add(idx(0, LAUNCH_BOOSTS), at(ram::obj_vz.at(1)), 0xA89E);     // A898 ADD 7CA4(R0),@#05B2
    cmp(idx(SP, 4), imm(1), 0xA8A4);                               // A89E CMP 4(SP),#1
    if (!bne(0xA8AA, 0xA8A6))                                      // A8A4 BNE A8AA
        jsr(0xA8AA, SKATER_JUMP);                                  // A8A6 JSR PC,@#9F8A
    mov(imm(0x7B), pre(SP), 0xA8AE);                               // A8AA MOV #173,-(SP)
    jsr(0xA8B2, QUEUE_SOUND);                                      // A8AE JSR PC,@#8E78
    drop(0xA8B2);                                                  // A8B2 TST (SP)+
common:
    mov(idx(SP, 2), reg(0), 0xA8B8);                               // A8B4 MOV 2(SP),R0
    sub(imm(ram::obj_type), reg(0), 0xA8BC);                       // A8B8 SUB #obj_type,R0
    movb(reg(0), at(ram::last_contact_slot), 0xA8C0);              // A8BC MOVB R0,@#last_contact_slot
    add(imm(6), reg(SP), 0xA8C4);                                  // A8C0 ADD #6,SP
    rts();                                                         // A8C4 RTS PC
}

// F:A8D2: the object showing the other map slot of a pair (stack argument: an object slot):
// the map slot with the same descriptor, and its object slot from the map slot's type byte.
u16 partner_object(const Args&) {
    mov(reg(1), pre(SP), 0xA8D4);                                  // A8D2 MOV R1,-(SP)
    mov(idx(SP, 4), reg(0), 0xA8D8);                               // A8D4 MOV 4(SP),R0
    clr(reg(1), 0xA8DA);                                           // A8D8 CLR R1
    bisb(idx(0, ram::obj_map_slot), reg(1), 0xA8DE);               // A8DA BISB 0390(R0),R1
    mov(reg(1), reg(0), 0xA8E0);                                   // A8DE MOV R1,R0
    asl(reg(0), 0xA8E2);                                           // A8E0 ASL R0
    mov(idx(0, ram::map_slot_desc), pre(SP), 0xA8E6);                   // A8E2 MOV 0AF8(R0),-(SP)
    mov(reg(1), pre(SP), 0xA8E8);                                  // A8E6 MOV R1,-(SP)
    jsr(0xA8EC, FIND_OTHER_SLOT);                                  // A8E8 JSR PC,@#CDFA
    drop2(0xA8EC);                                                 // A8EC CMP (SP)+,(SP)+
    movb(idx(0, ram::map_slot_type), reg(0), 0xA8F2);                   // A8EE MOVB 09B8(R0),R0
    bic(imm(0xFFE0), reg(0), 0xA8F6);                              // A8F2 BIC #177740,R0
    mov(post(SP), reg(1), 0xA8F8);                                 // A8F6 MOV (SP)+,R1
    rts();                                                         // A8F8 RTS PC
    return T.r[0];
}

}  // namespace

// Registration table of this file's routines.
const Routine* routines_flow(int& count) {
    static const Routine table[] = {
        {"F", 0x9034, "divide_ext", divide_ext, nullptr, 0, 0},
        {"F", 0x90A6, "divide", divide, nullptr, 0, 0},
        {"F", 0x90B0, "modulo", modulo, nullptr, 0, 0},
        {"F", 0x90BA, "park_level", park_level, nullptr, 0, 0},
        {"F", 0x8AB6, "draw_string_large", nullptr, draw_string_large, REGISTER, 0},
        {"F", 0x8B04, "draw_string_small", nullptr, draw_string_small, REGISTER, 0},
        {"F", 0x9F8A, "skater_jump", skater_jump, nullptr, 0, 0},
        {"F", 0xAFF0, "process_sprite_requests", nullptr, process_sprite_requests, REGISTER, 0},
        {"F", 0xA974, "queue_message", queue_message, nullptr, 0, 0},
        {"F", 0xA8FE, "flush_text_list", flush_text_list, nullptr, 0, 0},
        {"F", 0x91A6, "skater_velocity", skater_velocity, nullptr, 0, 0},
        {"F", 0x843E, "place_skater", place_skater, nullptr, 0, 0},
        {"F", 0xA45A, "skater_phase10", skater_phase10, nullptr, 0, 0},
        {"F", 0xACE6, "unlink_sprites", unlink_sprites, nullptr, 0, 0},
        {"F", 0xAE02, "link_sprites", link_sprites, nullptr, 0, 0},
        {"F", 0xAF32, "sort_sprite_list", nullptr, sort_sprite_list, REGISTER, 0},
        {"F", 0x944C, "cell_terrain_codes", nullptr, cell_terrain_codes, REGISTER, 0},
        {"F", 0x934C, "probe_ground", nullptr, probe_ground, REGISTER, 0},
        {"F", 0x9B82, "skater_motion_params", skater_motion_params, nullptr, 0, 0},
        {"F", 0x9FB4, "skater_take_off", skater_take_off, nullptr, 0, 0},
        {"F", 0x9236, "update_push", nullptr, update_push, REGISTER, 0},
        {"F", 0x899C, "irq_vblank_play", nullptr, irq_vblank_play, REGISTER | INTERRUPT, RTI_CYCLES},
        {"F", 0xA2F0, "skater_land", skater_land, nullptr, 0, 0},
        {"F", 0xA090, "skater_touch_down", skater_touch_down, nullptr, 0, 0},
        {"F", 0x94DC, "edge_mode", nullptr, edge_mode, REGISTER, 0},
        {"F", 0x979A, "check_wall", nullptr, check_wall, REGISTER, 0},
        {"F", 0xA9FC, "run_text_script", run_text_script, nullptr, 0, 0},
        {"F", 0xA510, "object_contact", nullptr, object_contact, REGISTER, 0},
        {"F", 0x9E96, "skater_bounce", skater_bounce, nullptr, 0, 0},
        {"F", 0x9EEE, "skater_deflect", skater_deflect, nullptr, 0, 0},
        {"F", 0xAD70, "sprite_in_front", nullptr, sprite_in_front, REGISTER, 0},
        {"F", 0x9C5E, "trace_cells", nullptr, trace_cells, REGISTER, 0},
        {"F", 0x9A32, "check_terrain", nullptr, check_terrain, REGISTER, 0},
        {"F", 0x8000, "reset_entry", nullptr, reset_entry, REGISTER | WAITS, 0},
        {"F", 0x8134, "short_delay", nullptr, short_delay, REGISTER, 0},
        {"F", 0x829E, "attract_mode", nullptr, attract_mode, REGISTER | WAITS, 0},
        {"F", 0x8714, "attract_loop", nullptr, attract_loop, REGISTER | WAITS, 0},
        {"F", 0x8F50, "expect_answer_aa", nullptr, expect_answer_aa, REGISTER | WAITS, 0},
        {"F", 0x8F62, "expect_answer_55", nullptr, expect_answer_55, REGISTER | WAITS, 0},
        {"F", 0x8F0C, "read_sound_bytes", read_sound_bytes, nullptr, WAITS, 0},
        {"F", 0x8D86, "read_controller", nullptr, read_controller, REGISTER | WAITS, 0},
        {"F", 0x910C, "read_sound_status", nullptr, read_sound_status, REGISTER | WAITS, 0},
        {"F", 0x8D74, "wait_frames", wait_frames, nullptr, WAITS, 0},
        {"F", 0x8F74, "wipe_screen_out", wipe_screen_out, nullptr, WAITS, 0},
        {"F", 0x8FD0, "wipe_screen_in", wipe_screen_in, nullptr, WAITS, 0},
        {"F", 0x8328, "start_view", nullptr, start_view, REGISTER | WAITS, 0},
        {"F", 0x891E, "irq_sound_ack", nullptr, irq_sound_ack, REGISTER | INTERRUPT, RTI_CYCLES},
        {"F", 0x8A9E, "show_sound_fault", nullptr, show_sound_fault, REGISTER, 0},
        {"F", 0x9182, "queue_four_sounds", nullptr, queue_four_sounds, REGISTER, 0},
        {"F", 0xA8D2, "partner_object", partner_object, nullptr, 0, 0},
        {"F", 0x9DE4, "drop_to_level", drop_to_level, nullptr, 0, 0},
        {"F", 0x8512, "attract_frame", nullptr, attract_frame, REGISTER | WAITS, 0},
        {"F", 0x84D4, "irq_vblank_attract", nullptr, irq_vblank_attract,
         REGISTER | WAITS | INTERRUPT, RTI_CYCLES},
    };
    count = static_cast<int>(std::size(table));
    return table;
}

}  // namespace logic
