// Operator statistics of page B6: play times printed and averaged, the two bar-chart pages of
// the sound CPU's counters; the colour test pattern and the character-set screen.
#include "logic/steps.h"

namespace logic {
namespace {

using namespace op;

constexpr u16 MUL16 = 0x80D8;
constexpr u16 DIVIDE = 0x90A6;
constexpr u16 MODULO = 0x90B0;
constexpr u16 DRAW_STRING_LARGE = 0x8AB6;
constexpr u16 DRAW_STRING_SMALL = 0x8B04;
constexpr u16 DRAW_LARGE_CHAR = 0x8B52;
constexpr u16 PUT_SMALL_CHAR = 0x8C12;
constexpr u16 DRAW_BIG_CHAR = 0x8C56;
constexpr u16 CLEAR_PLAYFIELD = 0x8CE8;
constexpr u16 CLEAR_PLAYFIELD_RAM = 0x8D2C;
constexpr u16 WAIT_BUTTON_PRESS = 0x8D60;
constexpr u16 SEND_SOUND_COMMAND = 0x8EA2;
constexpr u16 READ_SOUND_BYTES = 0x8F0C;
constexpr u16 SHOW_SOUND_FAULT = 0x8A9E;
constexpr u16 PRINT_NUMBER_SMALL = 0xBA96;
constexpr u16 PRINT_NUMBER_LARGE = 0xBA9A;
constexpr u16 DRAW_BAR_TABLE = 0x6FAE;       // page B6

constexpr u16 BUTTON_FLAG = ram::selftest_state.at(0);
constexpr u16 COUNT_POINTER = ram::text_number_args.at(1);   // 0x020C
constexpr u16 STATISTICS_REPLY = ram::obj_type;              // 0x0370, 90 bytes
constexpr u16 FIRST_PAGE_COUNTS = STATISTICS_REPLY + 10;     // 0x037A

constexpr u16 STRINGS_SELFTEST = 0x5BBC, STRINGS_OPERATOR = 0x5C04;

// ---------------------------------------------------------------------------------------------
// Times and statistics

// B6:68E2: the time record at stack argument 0 as hhhh:mm:ss in the large font.
u16 print_time(const Args&) {
    c_save(1, 0x68E6);                                            // 68E2 JSR R1,@#F138
    mov(idx(SP, 8), reg(2), 0x68EA);                              // 68E6 MOV 10(SP),R2
    mov(ind(2), pre(SP), 0x68EC);                                 // 68EA MOV (R2),-(SP)
    clr(pre(SP), 0x68EE);                                         // 68EC CLR -(SP)
    mov(imm(4), pre(SP), 0x68F2);                                 // 68EE MOV #4,-(SP)
    mov(ind(SP), pre(SP), 0x68F4);                                // 68F2 MOV (SP),-(SP)
    clr(pre(SP), 0x68F6);                                         // 68F4 CLR -(SP)
    jsr(0x68FA, PRINT_NUMBER_LARGE);                              // 68F6 JSR PC,@#BA9A
    for (u16 a = 0x68FA, field = 2; field <= 4; a = static_cast<u16>(a + 0x1C), field += 2) {
        auto at_ = [a](int k) { return static_cast<u16>(a + k); };
        mov(imm(':'), reg(0), at_(4));                            // MOV #72,R0
        jsr(at_(8), DRAW_LARGE_CHAR);                             // JSR PC,@#8B52
        movb(idx(2, field), reg(1), at_(12));                     // MOVB field(R2),R1
        mov(reg(1), ind(SP), at_(14));                            // MOV R1,(SP)
        clr(pre(SP), at_(16));                                    // CLR -(SP)
        mov(imm(2), pre(SP), at_(20));                            // MOV #2,-(SP)
        mov(ind(SP), pre(SP), at_(22));                           // MOV (SP),-(SP)
        clr(pre(SP), at_(24));                                    // CLR -(SP)
        jsr(at_(28), PRINT_NUMBER_LARGE);                         // JSR PC,@#BA9A
    }
    add(imm(26), reg(SP), 0x6936);                                // 6932 ADD #32,SP
    c_restore(1);                                                 // 6936 RTS PC
    return T.r[0];
}

// B6:6938: result record (stack argument 0) = source record (argument 2) / n (argument 1), unit
// by unit with the remainders carried at 60 a unit; n = 0 gives 0:00:00. The arguments stay.
void divide_time() {
    mov(idx(SP, 2), reg(1), 0x693C);                              // 6938 MOV 2(SP),R1
    mov(reg(1), reg(3), 0x693E);                                  // 693C MOV R1,R3
    add(imm(4), reg(3), 0x6942);                                  // 693E ADD #4,R3
    mov(idx(SP, 4), reg(5), 0x6946);                              // 6942 MOV 4(SP),R5
    if (!bne(0x6950, 0x6948)) {                                   // 6946 BNE 6950
        clr(post(1), 0x694A);                                     // 6948 CLR (R1)+
        clr(post(1), 0x694C);                                     // 694A CLR (R1)+
        clr(ind(1), 0x694E);                                      // 694C CLR (R1)
        return rts();                                             // 694E RTS PC
    }
    mov(idx(SP, 6), reg(2), 0x6954);                              // 6950 MOV 6(SP),R2
    mov(ind(2), pre(SP), 0x6956);                                 // 6954 MOV (R2),-(SP)
    mov(reg(5), pre(SP), 0x6958);                                 // 6956 MOV R5,-(SP)
    jsr(0x695C, DIVIDE);                                          // 6958 JSR PC,@#90A6
    mov(reg(0), ind(1), 0x695E);                                  // 695C MOV R0,(R1)
    jsr(0x6962, MODULO);                                          // 695E JSR PC,@#90B0
    mov(reg(0), pre(SP), 0x6964);                                 // 6962 MOV R0,-(SP)
    mov(imm(60), pre(SP), 0x6968);                                // 6964 MOV #74,-(SP)
    jsr(0x696C, MUL16);                                           // 6968 JSR PC,@#80D8
    add(idx(2, 2), reg(0), 0x6970);                               // 696C ADD 2(R2),R0
    mov(reg(0), pre(SP), 0x6972);                                 // 6970 MOV R0,-(SP)
    mov(reg(5), pre(SP), 0x6974);                                 // 6972 MOV R5,-(SP)
    jsr(0x6978, DIVIDE);                                          // 6974 JSR PC,@#90A6
    mov(reg(0), idx(1, 2), 0x697C);                               // 6978 MOV R0,2(R1)
    jsr(0x6980, MODULO);                                          // 697C JSR PC,@#90B0
    mov(reg(0), pre(SP), 0x6982);                                 // 6980 MOV R0,-(SP)
    mov(imm(60), pre(SP), 0x6986);                                // 6982 MOV #74,-(SP)
    jsr(0x698A, MUL16);                                           // 6986 JSR PC,@#80D8
    add(idx(2, 4), reg(0), 0x698E);                               // 698A ADD 4(R2),R0
    mov(reg(0), idx(SP, 2), 0x6992);                              // 698E MOV R0,2(SP)
    mov(reg(5), ind(SP), 0x6994);                                 // 6992 MOV R5,(SP)
    jsr(0x6998, DIVIDE);                                          // 6994 JSR PC,@#90A6
    tst(reg(0), 0x699A);                                          // 6998 TST R0
    if (!bpl(0x69A0, 0x699C))                                     // 699A BPL 69A0
        add(imm(60), reg(0), 0x69A0);                             // 699C ADD #74,R0
    mov(reg(0), ind(3), 0x69A2);                                  // 69A0 MOV R0,(R3)
    add(imm(16), reg(SP), 0x69A6);                                // 69A2 ADD #20,SP
    rts();                                                        // 69A6 RTS PC
}

// B6:6FAE: a bar-chart page: strings 1, 0 and k2 at the top, then k1 rows of label (string
// k2 + row), count (the word 0x020C points at, 0x020C += 2) and bar, the bar on the next text
// row when k0 = 0: a cell 0x96 per 8 counts and an end cell 0x9E minus the rest.
u16 draw_bar_table(const Args&) {
    c_save(1, 0x6FB2);                                            // 6FAE JSR R1,@#F138
    jsr(0x6FB6, CLEAR_PLAYFIELD_RAM);                             // 6FB2 JSR PC,@#8D2C
    mov(imm(1), reg(0), 0x6FBA);                                  // 6FB6 MOV #1,R0
    jsr(0x6FBE, DRAW_STRING_LARGE);                               // 6FBA JSR PC,@#8AB6
    clr(reg(0), 0x6FC0);                                          // 6FBE CLR R0
    jsr(0x6FC4, DRAW_STRING_SMALL);                               // 6FC0 JSR PC,@#8B04
    mov(idx(SP, 12), reg(0), 0x6FC8);                             // 6FC4 MOV 14(SP),R0
    jsr(0x6FCC, DRAW_STRING_LARGE);                               // 6FC8 JSR PC,@#8AB6
    mov(imm(1), reg(1), 0x6FD0);                                  // 6FCC MOV #1,R1
    for (;;) {
        cmp(reg(1), idx(SP, 10), 0x6FD4);                         // 6FD0 CMP R1,12(SP)
        if (bgt(0x7038, 0x6FD6)) break;                           // 6FD4 BGT 7038
        mov(reg(1), reg(0), 0x6FD8);                              // 6FD6 MOV R1,R0
        add(idx(SP, 12), reg(0), 0x6FDC);                         // 6FD8 ADD 14(SP),R0
        jsr(0x6FE0, DRAW_STRING_SMALL);                           // 6FDC JSR PC,@#8B04
        mov(at(COUNT_POINTER), reg(2), 0x6FE4);                   // 6FE0 MOV @#020C,R2
        mov(ind(2), reg(2), 0x6FE6);                              // 6FE4 MOV (R2),R2
        add(imm(2), at(COUNT_POINTER), 0x6FEC);                   // 6FE6 ADD #2,@#020C
        mov(reg(2), pre(SP), 0x6FEE);                             // 6FEC MOV R2,-(SP)
        clr(pre(SP), 0x6FF0);                                     // 6FEE CLR -(SP)
        mov(imm(4), pre(SP), 0x6FF4);                             // 6FF0 MOV #4,-(SP)
        mov(imm(1), pre(SP), 0x6FF8);                             // 6FF4 MOV #1,-(SP)
        mov(imm(1), pre(SP), 0x6FFC);                             // 6FF8 MOV #1,-(SP)
        jsr(0x7000, PRINT_NUMBER_SMALL);                          // 6FFC JSR PC,@#BA96
        tst(idx(SP, 18), 0x7004);                                 // 7000 TST 22(SP)
        if (!bne(0x7012, 0x7006)) {                               // 7004 BNE 7012
            add(imm(128), at(ram::text_cursor), 0x700C);          // 7006 ADD #200,@#text_cursor
            bic(imm(0x7F), at(ram::text_cursor), 0x7012);         // 700C BIC #177,@#text_cursor
        }
        mov(at(ram::text_cursor), reg(0), 0x7016);                // 7012 MOV @#text_cursor,R0
        for (;;) {
            cmp(reg(2), imm(8), 0x701A);                          // 7016 CMP R2,#10
            if (blt(0x7026, 0x701C)) break;                       // 701A BLT 7026
            mov(imm(0x0096), post(0), 0x7020);                    // 701C MOV #226,(R0)+
            sub(imm(8), reg(2), 0x7024);                          // 7020 SUB #10,R2
            br(0x7016);                                           // 7024 BR 7016
        }
        mov(reg(0), at(ram::text_cursor), 0x702A);                // 7026 MOV R0,@#text_cursor
        mov(imm(0x009E), ind(0), 0x702E);                         // 702A MOV #236,(R0)
        sub(reg(2), ind(0), 0x7030);                              // 702E SUB R2,(R0)
        add(imm(10), reg(SP), 0x7034);                            // 7030 ADD #12,SP
        inc(reg(1), 0x7036);                                      // 7034 INC R1
        br(0x6FD0);                                               // 7036 BR 6FD0
    }
    c_restore(1);                                                 // 7038 RTS PC
    return T.r[0];
}

// B6:6F48: the statistics block of sound command 0x15 into 0x0370 and its two bar-chart pages
// of 18 counts, each left by a kick press.
void statistics_screens() {
    jsr(0x6F4C, CLEAR_PLAYFIELD_RAM);                             // 6F48 JSR PC,@#8D2C
    set_w(ram::text_table, STRINGS_SELFTEST, 0x6F52);             // 6F4C MOV #55674,@#text_table
    mov(imm(0x15), pre(SP), 0x6F56);                              // 6F52 MOV #25,-(SP)
    jsr(0x6F5A, SEND_SOUND_COMMAND);                              // 6F56 JSR PC,@#8EA2
    mov(imm(90), ind(SP), 0x6F5E);                                // 6F5A MOV #132,(SP)
    mov(imm(STATISTICS_REPLY), pre(SP), 0x6F62);                  // 6F5E MOV #1560,-(SP)
    jsr(0x6F66, READ_SOUND_BYTES);                                // 6F62 JSR PC,@#8F0C
    set_w(COUNT_POINTER, FIRST_PAGE_COUNTS, 0x6F6C);              // 6F66 MOV #1572,@#020C
    tstb(at(ram::sound_error), 0x6F70);                           // 6F6C TSTB @#sound_error
    if (!beq(0x6F76, 0x6F72))                                     // 6F70 BEQ 6F76
        jsr(0x6F76, SHOW_SOUND_FAULT);                            // 6F72 JSR PC,@#8A9E
    mov(imm(2), ind(SP), 0x6F7A);                                 // 6F76 MOV #2,(SP)
    mov(imm(18), pre(SP), 0x6F7E);                                // 6F7A MOV #22,-(SP)
    clr(pre(SP), 0x6F80);                                         // 6F7E CLR -(SP)
    jsr(0x6F84, DRAW_BAR_TABLE);                                  // 6F80 JSR PC,@#6FAE
    jsr(0x6F88, WAIT_BUTTON_PRESS);                               // 6F84 JSR PC,@#8D60
    add(imm(4), at(COUNT_POINTER), 0x6F8E);                       // 6F88 ADD #4,@#020C
    mov(imm(2), ind(SP), 0x6F92);                                 // 6F8E MOV #2,(SP)
    mov(imm(18), pre(SP), 0x6F96);                                // 6F92 MOV #22,-(SP)
    clr(pre(SP), 0x6F98);                                         // 6F96 CLR -(SP)
    jsr(0x6F9C, DRAW_BAR_TABLE);                                  // 6F98 JSR PC,@#6FAE
    mov(imm(24), reg(0), 0x6FA0);                                 // 6F9C MOV #30,R0
    jsr(0x6FA4, DRAW_STRING_LARGE);                               // 6FA0 JSR PC,@#8AB6
    jsr(0x6FA8, WAIT_BUTTON_PRESS);                               // 6FA4 JSR PC,@#8D60
    add(imm(12), reg(SP), 0x6FAC);                                // 6FA8 ADD #14,SP
    rts();                                                        // 6FAC RTS PC
}

// ---------------------------------------------------------------------------------------------
// Test pictures

// B6:7304: big digits 0-3 on text rows 8-9, and on playfield page 2 rows 3-10 four blocks of 8
// cells: tiles 11, 10, 9, 8 with priorities 0-3. Video page 2 stays selected.
u16 colour_test_pattern(const Args&) {
    c_save(4, 0x7308);                                            // 7304 JSR R1,@#F162
    cmp(pre(SP), pre(SP), 0x730A);                                // 7308 CMP -(SP),-(SP)
    jsr(0x730E, CLEAR_PLAYFIELD);                                 // 730A JSR PC,@#8CE8
    jsr(0x7312, CLEAR_PLAYFIELD_RAM);                             // 730E JSR PC,@#8D2C
    set_w(ram::text_cursor, 0x2411, 0x7318);                      // 7312 MOV #22021,@#text_cursor
    mov(imm('0'), reg(1), 0x731C);                                // 7318 MOV #60,R1
    do {
        mov(reg(1), reg(0), 0x731E);                              // 731C MOV R1,R0
        jsr(0x7322, DRAW_BIG_CHAR);                               // 731E JSR PC,@#8C56
        add(imm(24), at(ram::text_cursor), 0x7328);               // 7322 ADD #30,@#text_cursor
        inc(reg(1), 0x732A);                                      // 7328 INC R1
        cmp(reg(1), imm('4'), 0x732E);                            // 732A CMP R1,#64
    } while (blt(0x731C, 0x7330));                                // 732E BLT 731C
    mov(imm(0x4000), reg(0), 0x7334);                             // 7330 MOV #40000,R0
    select_video_page_r0(0x7338);                                 // 7334 JSR: video page 2
    mov(imm(0x430C), reg(5), 0x733C);                             // 7338 MOV #41414,R5
    mov(imm(8), ind(SP), 0x7340);                                 // 733C MOV #10,(SP)
    do {
        mov(imm(0x000B), reg(4), 0x7344);                         // 7340 MOV #13,R4
        do {
            mov(imm(8), reg(3), 0x7348);                          // 7344 MOV #10,R3
            do {
                mov(reg(5), reg(2), 0x734A);                      // 7348 MOV R5,R2
                bic(imm(0xE001), reg(2), 0x734E);                 // 734A BIC #160001,R2
                add(imm(0x2000), reg(2), 0x7352);                 // 734E ADD #20000,R2
                mov(reg(2), idx(SP, 2), 0x7356);                  // 7352 MOV R2,2(SP)
                mov(reg(4), idx_ind(SP, 2), 0x735A);              // 7356 MOV R4,@2(SP)
                add(imm(2), reg(5), 0x735E);                      // 735A ADD #2,R5
            } while (sob(3, 0x7348, 0x7360));                     // 735E SOB R3,7348
            add(imm(12), reg(5), 0x7364);                         // 7360 ADD #14,R5
            add(imm(0x3FFF), reg(4), 0x7368);                     // 7364 ADD #37777,R4
            cmp(reg(4), imm(7), 0x736C);                          // 7368 CMP R4,#7
        } while (bne(0x7344, 0x736E));                            // 736C BNE 7344
        add(imm(144), reg(5), 0x7372);                            // 736E ADD #220,R5
        dec(ind(SP), 0x7374);                                     // 7372 DEC (SP)
    } while (bne(0x7340, 0x7376));                                // 7374 BNE 7340
    drop2(0x7376);                                                // 7376 CMP (SP)+,(SP)+
    c_restore(4);                                                 // 7378 RTS PC
    return T.r[0];
}

// One group of ten characters per text palette: before every tenth character the cursor jumps
// by `jump` bytes and the palette steps (the counter in R2, the code in R1). `a` is the
// address of the group loop's first instruction.
void charset_letters(u16 a, u16 jump, u16 put_char) {
    auto at_ = [a](int k) { return static_cast<u16>(a + k); };
    mov(imm(10), reg(2), at_(4));                                 // MOV #12,R2
    mov(imm('A'), reg(1), at_(8));                                // MOV #101,R1
    do {
        cmp(reg(2), imm(10), at_(12));                            // CMP R2,#12
        if (!bne(at_(28), at_(14))) {                             // BNE +
            add(imm(jump), at(ram::text_cursor), at_(20));        // ADD #jump,@#text_cursor
            clr(reg(2), at_(22));                                 // CLR R2
            add(imm(0x2000), at(ram::text_attr), at_(28));        // ADD #20000,@#text_attr
        }
        inc(reg(2), at_(30));                                     // INC R2
        mov(reg(1), reg(0), at_(32));                             // MOV R1,R0
        jsr(at_(36), put_char);                                   // JSR PC,@#put_char
        add(imm(2), at(ram::text_cursor), at_(42));               // ADD #2,@#text_cursor
        inc(reg(1), at_(44));                                     // INC R1
        cmp(reg(1), imm('_'), at_(48));                           // CMP R1,#137
    } while (blt(at_(8), at_(50)));                               // BLT
}

// B6:706A: the digits and letters '0'-'9' and 'A'-'^' in the big, large and small fonts, in the
// eight text palettes, until a kick press.
void selftest_charset_screen() {
    set_w(ram::text_table, STRINGS_SELFTEST, 0x7070);             // 706A MOV #55674,@#text_table
    mov(imm(31), reg(0), 0x7074);                                 // 7070 MOV #37,R0
    jsr(0x7078, DRAW_STRING_LARGE);                               // 7074 JSR PC,@#8AB6
    set_w(ram::text_table, STRINGS_OPERATOR, 0x707E);             // 7078 MOV #56004,@#text_table
    mov(imm(31), reg(0), 0x7082);                                 // 707E MOV #37,R0
    jsr(0x7086, DRAW_STRING_LARGE);                               // 7082 JSR PC,@#8AB6
    set_w(ram::text_cursor, 0x2322, 0x708C);                      // 7086 MOV #21442,@#text_cursor
    clr(at(ram::text_attr), 0x7090);                              // 708C CLR @#text_attr
    mov(imm('0'), reg(1), 0x7094);                                // 7090 MOV #60,R1
    do {
        mov(reg(1), reg(0), 0x7096);                              // 7094 MOV R1,R0
        jsr(0x709A, DRAW_BIG_CHAR);                               // 7096 JSR PC,@#8C56
        add(imm(2), at(ram::text_cursor), 0x70A0);                // 709A ADD #2,@#text_cursor
        inc(reg(1), 0x70A2);                                      // 70A0 INC R1
        cmp(reg(1), imm(':'), 0x70A6);                            // 70A2 CMP R1,#72
    } while (blt(0x7094, 0x70A8));                                // 70A6 BLT 7094
    charset_letters(0x70A8, 324, DRAW_LARGE_CHAR);                // 70A8-70D9
    set_w(ram::text_cursor, 0x2F2C, 0x70E0);                      // 70DA MOV #27454,@#text_cursor
    add(imm(0x2000), at(ram::text_attr), 0x70E6);                 // 70E0 ADD #20000,@#text_attr
    mov(imm('0'), reg(1), 0x70EA);                                // 70E6 MOV #60,R1
    do {
        mov(reg(1), reg(0), 0x70EC);                              // 70EA MOV R1,R0
        jsr(0x70F0, PUT_SMALL_CHAR);                              // 70EC JSR PC,@#8C12
        add(imm(2), at(ram::text_cursor), 0x70F6);                // 70F0 ADD #2,@#text_cursor
        inc(reg(1), 0x70F8);                                      // 70F6 INC R1
        cmp(reg(1), imm(':'), 0x70FC);                            // 70F8 CMP R1,#72
    } while (blt(0x70EA, 0x70FE));                                // 70FC BLT 70EA
    charset_letters(0x70FE, 344, PUT_SMALL_CHAR);                 // 70FE-712F
    jsr(0x7134, WAIT_BUTTON_PRESS);                               // 7130 JSR PC,@#8D60
    jsr(0x7138, CLEAR_PLAYFIELD_RAM);                             // 7134 JSR PC,@#8D2C
    clrb(at(BUTTON_FLAG), 0x713C);                                // 7138 CLRB @#0FE6
    rts();                                                        // 713C RTS PC
}

}  // namespace

// Registration table of this file's routines.
const Routine* routines_scores(int& count) {
    static const Routine table[] = {
        {"B6", 0x68E2, "print_time", print_time, nullptr, 0, 0},
        {"B6", 0x6938, "divide_time", nullptr, divide_time, REGISTER, 0},
        {"B6", 0x6FAE, "draw_bar_table", draw_bar_table, nullptr, 0, 0},
        {"B6", 0x6F48, "statistics_screens", nullptr, statistics_screens, REGISTER | WAITS, 0},
        {"B6", 0x7304, "colour_test_pattern", colour_test_pattern, nullptr, 0, 0},
        {"B6", 0x706A, "selftest_charset_screen", nullptr, selftest_charset_screen, REGISTER | WAITS, 0},
    };
    count = static_cast<int>(std::size(table));
    return table;
}

}  // namespace logic
