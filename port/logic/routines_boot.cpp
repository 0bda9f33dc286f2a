// Self-test mode: its interrupt set and handlers, the input steps the test screens share (kick
// press, jump-button hold timer, stick steps and sectors), the operator screens' sequence and
// the colour, scroll and message-box test screens.
#include "logic/steps.h"

namespace logic {
namespace {

using namespace op;

constexpr u16 IRQ_VBLANK_SELFTEST = 0x8938;
constexpr u16 IRQ_32V_COUNT = 0x8924;
constexpr u16 IRQ_SOUND_ACK = 0x891E;
constexpr u16 POWER_ON = 0x8000;
constexpr u16 LOAD_SCROLL_REGISTERS = 0x8036;
constexpr u16 READ_INPUT_EDGES = 0x80A4;
constexpr u16 FEED_WATCHDOG = 0x917C;
constexpr u16 WAIT_VBLANK = 0x8D50;
constexpr u16 READ_CONTROLLER = 0x8D86;
constexpr u16 DRAW_STRING_LARGE = 0x8AB6;
constexpr u16 DRAW_LARGE_CHAR = 0x8B52;
constexpr u16 CLEAR_PLAYFIELD = 0x8CE8;
constexpr u16 CLEAR_PLAYFIELD_RAM = 0x8D2C;
constexpr u16 LOAD_TEXT_PALETTE = 0xDA74;
constexpr u16 LOAD_PLAYFIELD_PALETTE = 0xDABA;
constexpr u16 FADE_SPRITE_PALETTE = 0xDB4E;
constexpr u16 BUTTON_HOLD_TIMER = 0xF8EA;
constexpr u16 ROTARY_ZONE_STEP = 0xF896;
constexpr u16 INIT_MAP_VIEW = 0x4000;        // page A5
constexpr u16 MESSAGE_BOX = 0x4D30;          // page A7
// The operator screens of page B6.
constexpr u16 SELFTEST_STATISTICS_SCREEN = 0x69B2;
constexpr u16 STATISTICS_SCREENS = 0x6F48;
constexpr u16 SELFTEST_CONTROLS_B6 = 0x6B7E;
constexpr u16 SELFTEST_SWITCHES_SCREEN = 0x6CFC;

constexpr u16 BANK_A5 = 0x1800, BANK_A7 = 0x3800, BANK_B3 = 0x3C00, BANK_B6 = 0x2800;

// The self-test state's button flag and hold timer.
constexpr u16 BUTTON_FLAG = ram::selftest_state.at(0);
constexpr u16 HOLD_TIMER = ram::selftest_state.at(1);

// ROM data of page B6.
constexpr u16 SCREEN_COLOURS = 0x7050;       // three colour words
constexpr u16 BOX_ENTRIES = 0x7798;          // 16 message-box entries of 8 bytes

constexpr u16 TEXT_LAYER = 0x2000;
constexpr u16 STRINGS_SELFTEST = 0x5BBC, STRINGS_OPERATOR = 0x5C04, STRINGS_MESSAGES = 0x5CD2;

void push_registers(u16 pc) {
    for (int n = 0; n <= 5; ++n) mov(reg(n), pre(SP), static_cast<u16>(pc + 2 * n + 2));
}
void pop_registers(u16 pc) {
    for (int n = 5; n >= 0; --n) mov(post(SP), reg(n), static_cast<u16>(pc + 2 * (5 - n) + 2));
}

// ---------------------------------------------------------------------------------------------
// The interrupt set

// F:F3A8: vertical blank and 32V vectors of the self-test set, the line-0 vector, interrupt
// enable 8 (vertical blank only). The priority is left alone. R1 preserved.
u16 install_selftest_interrupts(const Args&) {
    mov(reg(1), pre(SP), 0xF3AA);                                 // F3A8 MOV R1,-(SP)
    clr(at(io::IRQ_ENABLE), 0xF3AE);                              // F3AA CLR @#1600
    clr(at(io::ACK_LINE0), 0xF3B2);                               // F3AE CLR @#1580
    clr(at(io::ACK_VBLANK), 0xF3B6);                              // F3B2 CLR @#15E0
    clr(at(io::ACK_32V), 0xF3BA);                                 // F3B6 CLR @#15C0
    steps::vector_loops(0xF3BA, IRQ_VBLANK_SELFTEST, IRQ_32V_COUNT);  // F3BA-F3ED
    mov(imm(IRQ_SOUND_ACK), at(0x0038), 0xF3F4);                  // F3EE MOV #104436,@#70
    mov(imm(0x00A0), at(0x003A), 0xF3FA);                         // F3F4 MOV #240,@#72
    mov(imm(8), at(ram::irq_enable_copy), 0xF400);                // F3FA MOV #10,@#irq_enable_copy
    mov(imm(8), at(io::IRQ_ENABLE), 0xF406);                      // F400 MOV #10,@#1600
    mov(post(SP), reg(1), 0xF408);                                // F406 MOV (SP)+,R1
    rts();                                                        // F408 RTS PC
    return T.r[0];
}

// F:8924: counts 32V interrupts in irq32_phase (only the power-on timing test enables them).
void irq_32v_count() {
    mov(reg(0), pre(SP), 0x8926);                                 // 8924 MOV R0,-(SP)
    movb(at(ram::irq32_phase), reg(0), 0x892A);                   // 8926 MOVB @#irq32_phase,R0
    inc(reg(0), 0x892C);                                          // 892A INC R0
    movb(reg(0), at(ram::irq32_phase), 0x8930);                   // 892C MOVB R0,@#irq32_phase
    clr(at(io::ACK_32V), 0x8934);                                 // 8930 CLR @#15C0
    mov(post(SP), reg(0), 0x8936);                                // 8934 MOV (SP)+,R0
}                                                                 // 8936 RTI (the runner)

// F:8938: the self-test vertical blank: scroll registers, frame count, and with the self-test
// switch off a restart at the power-on entry; else watchdog, inputs and the kick-press flag.
void irq_vblank_selftest() {
    push_registers(0x8938);                                       // 8938 MOV R0..R5,-(SP)
    clr(at(io::ACK_VBLANK), 0x8948);                              // 8944 CLR @#15E0
    jsr(0x894C, LOAD_SCROLL_REGISTERS);                           // 8948 JSR PC,@#8036
    inc(at(ram::frame_count), 0x8950);                            // 894C INC @#frame_count
    incb(at(ram::vblank_flag), 0x8954);                           // 8950 INCB @#vblank_flag
    bit(imm(0x8000), at(io::SWITCHES), 0x895A);                   // 8954 BIT #100000,@#1800
    if (!beq(0x8960, 0x895C))                                     // 895A BEQ 8960
        jsr(0x8960, POWER_ON);                                    // 895C JSR PC,@#8000 (restarts)
    jsr(0x8964, FEED_WATCHDOG);                                   // 8960 JSR PC,@#917C
    jsr(0x8968, READ_INPUT_EDGES);                                // 8964 JSR PC,@#80A4
    tstb(at(ram::input_bits), 0x896C);                            // 8968 TSTB @#input_bits
    if (bpl(0x8982, 0x896E)) {                                    // 896C BPL 8982
        clrb(at(ram::button_armed), 0x8986);                      // 8982 CLRB @#button_armed
    } else {
        tstb(at(ram::button_armed), 0x8972);                      // 896E TSTB @#button_armed
        if (!bne(0x8986, 0x8974)) {                               // 8972 BNE 8986
            set_b(ram::button_armed, 1, 0x897A);                  // 8974 MOVB #1,@#button_armed
            set_b(BUTTON_FLAG, 1, 0x8980);                        // 897A MOVB #1,@#0FE6
            br(0x8986);                                           // 8980 BR 8986
        }
    }
    clr(at(io::ACK_32V), 0x898A);                                 // 8986 CLR @#15C0
    reselect_video_page(0x898E);                                  // 898A JSR: reselect the page
    pop_registers(0x898E);                                        // 898E MOV (SP)+,R5..R0
}                                                                 // 899A RTI (the runner)

// ---------------------------------------------------------------------------------------------
// Input steps

// F:8D60: waits for a new kick press (the flag is cleared first) and consumes it.
void wait_button_press() {
    clrb(at(BUTTON_FLAG), 0x8D64);                                // 8D60 CLRB @#0FE6
    do {
        jsr(0x8D68, WAIT_VBLANK);                                 // 8D64 JSR PC,@#8D50
        tstb(at(BUTTON_FLAG), 0x8D6C);                            // 8D68 TSTB @#0FE6
    } while (beq(0x8D64, 0x8D6E));                                // 8D6C BEQ 8D64
    clrb(at(BUTTON_FLAG), 0x8D72);                                // 8D6E CLRB @#0FE6
    rts();                                                        // 8D72 RTS PC
}

// F:F8EA: the jump-button hold timer (60 while up, counting down to 0 while held), then the
// stick read; R0 as read_controller leaves it.
u16 button_hold_timer(const Args&) {
    c_save(4, 0xF8EE);                                            // F8EA JSR R1,@#F162
    bitb(imm(0x40), at(ram::input_bits), 0xF8F4);                 // F8EE BITB #100,@#input_bits
    if (!beq(0xF902, 0xF8F6)) {                                   // F8F4 BEQ F902
        tstb(at(HOLD_TIMER), 0xF8FA);                             // F8F6 TSTB @#0FE7
        if (!beq(0xF908, 0xF8FC)) {                               // F8FA BEQ F908
            decb(at(HOLD_TIMER), 0xF900);                         // F8FC DECB @#0FE7
            br(0xF908);                                           // F900 BR F908
        }
    } else {
        set_b(HOLD_TIMER, 60, 0xF908);                            // F902 MOVB #74,@#0FE7
    }
    jsr(0xF90C, READ_CONTROLLER);                                 // F908 JSR PC,@#8D86
    c_restore(4);                                                 // F90C RTS PC
    return T.r[0];
}

// F:8E2E: one step per 16 counts of the stick from the angle of the last step, along the
// shorter way round the 144-count dial: R0 = +1, -1 or 0. R1 preserved.
u16 rotary_step(const Args&) {
    mov(reg(1), pre(SP), 0x8E30);                                 // 8E2E MOV R1,-(SP)
    mov(at(ram::dial_angle), reg(1), 0x8E34);                     // 8E30 MOV @#dial_angle,R1
    sub(at(ram::dial_reference), reg(1), 0x8E38);                 // 8E34 SUB @#dial_reference,R1
    if (!bmi(0x8E40, 0x8E3A)) {                                   // 8E38 BMI 8E40
        mov(imm(1), reg(0), 0x8E3E);                              // 8E3A MOV #1,R0
        br(0x8E46);                                               // 8E3E BR 8E46
    } else {
        mov(imm(0xFFFF), reg(0), 0x8E44);                         // 8E40 MOV #-1,R0
        neg(reg(1), 0x8E46);                                      // 8E44 NEG R1
    }
    cmp(reg(1), imm(72), 0x8E4A);                                 // 8E46 CMP R1,#110
    if (!ble(0x8E54, 0x8E4C)) {                                   // 8E4A BLE 8E54
        neg(reg(0), 0x8E4E);                                      // 8E4C NEG R0
        neg(reg(1), 0x8E50);                                      // 8E4E NEG R1
        add(imm(144), reg(1), 0x8E54);                            // 8E50 ADD #220,R1
    }
    cmp(reg(1), imm(16), 0x8E58);                                 // 8E54 CMP R1,#20
    if (!blt(0x8E62, 0x8E5A)) {                                   // 8E58 BLT 8E62
        copy_w(ram::dial_angle, ram::dial_reference, 0x8E60);     // 8E5A MOV @#dial_angle,@#ref
        br(0x8E64);                                               // 8E60 BR 8E64
    } else {
        clr(reg(0), 0x8E64);                                      // 8E62 CLR R0
    }
    mov(post(SP), reg(1), 0x8E66);                                // 8E64 MOV (SP)+,R1
    rts();                                                        // 8E66 RTS PC
    return T.r[0];
}

// F:F896: stack argument 0 selects the axis (0 vertical, else horizontal): +64, -64 or 0 by
// the stick's sector, 0 while the jump button has not been held for 60 frames. R1 preserved.
u16 rotary_zone_step(const Args&) {
    mov(reg(1), pre(SP), 0xF898);                                 // F896 MOV R1,-(SP)
    clr(reg(0), 0xF89A);                                          // F898 CLR R0
    auto out = [] {
        mov(post(SP), reg(1), 0xF8E8);                            // F8E6 MOV (SP)+,R1
        rts();                                                    // F8E8 RTS PC
        return T.r[0];
    };
    auto minus = [&] {
        mov(imm(0xFFC0), reg(0), 0xF8C6);                         // F8C2 MOV #-100,R0
        br(0xF8E6);                                               // F8C6 BR F8E6
        return out();
    };
    auto plus = [&] {
        mov(imm(64), reg(0), 0xF8CC);                             // F8C8 MOV #100,R0
        br(0xF8E6);                                               // F8CC BR F8E6
        return out();
    };
    tstb(at(HOLD_TIMER), 0xF89E);                                 // F89A TSTB @#0FE7
    if (bne(0xF8E6, 0xF8A0)) return out();                        // F89E BNE F8E6
    mov(at(ram::dial_angle), reg(1), 0xF8A4);                     // F8A0 MOV @#dial_angle,R1
    tst(idx(SP, 4), 0xF8A8);                                      // F8A4 TST 4(SP)
    if (!bne(0xF8CE, 0xF8AA)) {                                   // F8A8 BNE F8CE
        cmp(reg(1), imm(10), 0xF8AE);                             // F8AA CMP R1,#12
        if (blt(0xF8E6, 0xF8B0)) return out();                    // F8AE BLT F8E6
        cmp(reg(1), imm(62), 0xF8B4);                             // F8B0 CMP R1,#76
        if (ble(0xF8C8, 0xF8B6)) return plus();                   // F8B4 BLE F8C8
        cmp(reg(1), imm(82), 0xF8BA);                             // F8B6 CMP R1,#122
        if (blt(0xF8E6, 0xF8BC)) return out();                    // F8BA BLT F8E6
        cmp(reg(1), imm(134), 0xF8C0);                            // F8BC CMP R1,#206
        if (bgt(0xF8E6, 0xF8C2)) return out();                    // F8C0 BGT F8E6
        return minus();
    }
    cmp(reg(1), imm(27), 0xF8D2);                                 // F8CE CMP R1,#33
    if (blt(0xF8C8, 0xF8D4)) return plus();                       // F8D2 BLT F8C8
    cmp(reg(1), imm(118), 0xF8D8);                                // F8D4 CMP R1,#166
    if (bge(0xF8C8, 0xF8DA)) return plus();                       // F8D8 BGE F8C8
    cmp(reg(1), imm(46), 0xF8DE);                                 // F8DA CMP R1,#56
    if (blt(0xF8E6, 0xF8E0)) return out();                        // F8DE BLT F8E6
    cmp(reg(1), imm(98), 0xF8E4);                                 // F8E0 CMP R1,#142
    if (ble(0xF8C2, 0xF8E6)) return minus();                      // F8E4 BLE F8C2
    return out();
}

// F:F4C0: "OK" in the large font at the text cursor.
void print_ok() {
    mov(imm('O'), reg(0), 0xF4C4);                                // F4C0 MOV #117,R0
    jsr(0xF4C8, DRAW_LARGE_CHAR);                                 // F4C4 JSR PC,@#8B52
    mov(imm('K'), reg(0), 0xF4CC);                                // F4C8 MOV #113,R0
    jsr(0xF4D0, DRAW_LARGE_CHAR);                                 // F4CC JSR PC,@#8B52
    rts();                                                        // F4D0 RTS PC
}

// F:F40C: the palettes, then the four operator screens of page B6 (window B left on B6).
void init_display_b6() {
    jsr(0xF410, LOAD_PLAYFIELD_PALETTE);                          // F40C JSR PC,@#DABA
    jsr(0xF414, LOAD_TEXT_PALETTE);                               // F410 JSR PC,@#DA74
    jsr(0xF418, FADE_SPRITE_PALETTE);                             // F414 JSR PC,@#DB4E
    set_w(ram::text_attr, 0xE000, 0xF41E);                        // F418 MOV #160000,@#text_attr
    select_bank_b(0xF41E, BANK_B6);                               // F41E window B: B6
    jsr(0xF42E, SELFTEST_STATISTICS_SCREEN);                      // F42A JSR PC,@#69B2
    jsr(0xF432, STATISTICS_SCREENS);                              // F42E JSR PC,@#6F48
    jsr(0xF436, SELFTEST_CONTROLS_B6);                            // F432 JSR PC,@#6B7E
    jsr(0xF43A, SELFTEST_SWITCHES_SCREEN);                        // F436 JSR PC,@#6CFC
    rts();                                                        // F43A RTS PC
}

// ---------------------------------------------------------------------------------------------
// Test screens

// B6:72B0: the whole text layer in character 0x134; each jump press (at its release) steps text
// colour 3 through the three colours of B6:7050; a kick press ends the screen.
void selftest_colour_screen() {
    clr(at(ram::text_attr), 0x72B4);                              // 72B0 CLR @#text_attr
    clrb(at(io::WATCHDOG), 0x72B8);                               // 72B4 CLRB @#1800
    select_video_page0(0x72BC);                                   // 72B8 JSR: video page 0
    clr(at(io::PALETTE + 0x100), 0x72C0);                         // 72BC CLR @#1100
    mov(imm(TEXT_LAYER), reg(0), 0x72C4);                         // 72C0 MOV #20000,R0
    mov(imm(3072), reg(1), 0x72C8);                               // 72C4 MOV #6000,R1
    do {
        mov(imm(0x0134), post(0), 0x72CC);                        // 72C8 MOV #464,(R0)+
    } while (sob(1, 0x72C8, 0x72CE));                             // 72CC SOB R1,72C8
    clr(reg(2), 0x72D0);                                          // 72CE CLR R2
    for (;;) {
        mov(idx(2, SCREEN_COLOURS), at(io::PALETTE + 0x86), 0x72D6);  // 72D0 MOV 70120(R2),@#1086
        for (;;) {
            bitb(imm(0x40), at(ram::input_bits), 0x72DC);         // 72D6 BITB #100,@#input_bits
            if (bne(0x72EA, 0x72DE)) break;                       // 72DC BNE 72EA
            tstb(at(BUTTON_FLAG), 0x72E2);                        // 72DE TSTB @#0FE6
            if (!beq(0x72D6, 0x72E4)) {                           // 72E2 BEQ 72D6
                clrb(at(BUTTON_FLAG), 0x72E8);                    // 72E4 CLRB @#0FE6
                return rts();                                     // 72E8 RTS PC
            }
        }
        do {
            bitb(imm(0x40), at(ram::input_bits), 0x72F0);         // 72EA BITB #100,@#input_bits
        } while (bne(0x72EA, 0x72F2));                            // 72F0 BNE 72EA
        add(imm(2), reg(2), 0x72F6);                              // 72F2 ADD #2,R2
        cmp(reg(2), imm(6), 0x72FA);                              // 72F6 CMP R2,#6
        if (!bne(0x72D0, 0x72FC)) {                               // 72FA BNE 72D0
            clr(reg(2), 0x72FE);                                  // 72FC CLR R2
            br(0x72D0);                                           // 72FE BR 72D0
        }
    }
}

// F:F90E: the town map drawn at (21, 14) through page A5 and scrolled by the stick once the
// jump button has been held for 60 frames; a kick press ends it (windows A5 and B3 stay).
void selftest_scroll_screen() {
    jsr(0xF912, CLEAR_PLAYFIELD);                                 // F90E JSR PC,@#8CE8
    set_b(ram::layout_override, 1, 0xF918);                       // F912 MOVB #1,@#0F2D
    select_bank_a(0xF918, BANK_A5);                               // F918 window A: A5
    select_bank_b(0xF924, BANK_B3);                               // F924 window B: B3
    clr(pre(SP), 0xF932);                                         // F930 CLR -(SP)     level 0
    mov(imm(14), pre(SP), 0xF936);                                // F932 MOV #16,-(SP)
    mov(imm(21), pre(SP), 0xF93A);                                // F936 MOV #25,-(SP)
    jsr(0xF93E, INIT_MAP_VIEW);                                   // F93A JSR PC,@#4000
    set_w(ram::text_table, STRINGS_SELFTEST, 0xF944);             // F93E MOV #55674,@#text_table
    mov(imm(32), reg(0), 0xF948);                                 // F944 MOV #40,R0
    jsr(0xF94C, DRAW_STRING_LARGE);                               // F948 JSR PC,@#8AB6
    set_w(ram::text_table, STRINGS_OPERATOR, 0xF952);             // F94C MOV #56004,@#text_table
    mov(imm(31), reg(0), 0xF956);                                 // F952 MOV #37,R0
    jsr(0xF95A, DRAW_STRING_LARGE);                               // F956 JSR PC,@#8AB6
    for (;;) {
        tstb(at(BUTTON_FLAG), 0xF95E);                            // F95A TSTB @#0FE6
        if (bne(0xF980, 0xF960)) break;                           // F95E BNE F980
        jsr(0xF964, WAIT_VBLANK);                                 // F960 JSR PC,@#8D50
        jsr(0xF968, BUTTON_HOLD_TIMER);                           // F964 JSR PC,@#F8EA
        clr(ind(SP), 0xF96A);                                     // F968 CLR (SP)
        jsr(0xF96E, ROTARY_ZONE_STEP);                            // F96A JSR PC,@#F896
        sub(reg(0), at(ram::next_scroll_y), 0xF972);              // F96E SUB R0,@#next_scroll_y
        mov(imm(1), ind(SP), 0xF976);                             // F972 MOV #1,(SP)
        jsr(0xF97A, ROTARY_ZONE_STEP);                            // F976 JSR PC,@#F896
        add(reg(0), at(ram::next_scroll_x), 0xF97E);              // F97A ADD R0,@#next_scroll_x
        br(0xF95A);                                               // F97E BR F95A
    }
    clrb(at(BUTTON_FLAG), 0xF984);                                // F980 CLRB @#0FE6
    add(imm(6), reg(SP), 0xF988);                                 // F984 ADD #6,SP
    rts();                                                        // F988 RTS PC
}

// F:F98E: the 16 message boxes of B6:7798, entry 15 first, each with a 2 x 2 blank block inside
// its top-left corner; windows A7 and B6 stay selected, text_table = 0x5CD2.
u16 selftest_items_screen(const Args&) {
    c_save(1, 0xF992);                                            // F98E JSR R1,@#F138
    select_video_page0(0xF996);                                   // F992 JSR: video page 0
    jsr(0xF99A, CLEAR_PLAYFIELD_RAM);                             // F996 JSR PC,@#8D2C
    jsr(0xF99E, CLEAR_PLAYFIELD);                                 // F99A JSR PC,@#8CE8
    set_w(ram::text_table, STRINGS_OPERATOR, 0xF9A4);             // F99E MOV #56004,@#text_table
    mov(imm(31), reg(0), 0xF9A8);                                 // F9A4 MOV #37,R0
    jsr(0xF9AC, DRAW_STRING_LARGE);                               // F9A8 JSR PC,@#8AB6
    set_w(ram::text_table, STRINGS_MESSAGES, 0xF9B2);             // F9AC MOV #56322,@#text_table
    mov(imm(15), reg(2), 0xF9B6);                                 // F9B2 MOV #17,R2
    do {
        mov(reg(2), reg(1), 0xF9B8);                              // F9B6 MOV R2,R1
        asl(reg(1), 0xF9BA);                                      // F9B8 ASL R1
        asl(reg(1), 0xF9BC);                                      // F9BA ASL R1
        asl(reg(1), 0xF9BE);                                      // F9BC ASL R1
        add(imm(BOX_ENTRIES), reg(1), 0xF9C2);                    // F9BE ADD #73630,R1
        select_bank_a(0xF9C2, BANK_A7);                           // F9C2 window A: A7
        select_bank_b(0xF9CE, BANK_B6);                           // F9CE window B: B6
        mov(reg(1), pre(SP), 0xF9DC);                             // F9DA MOV R1,-(SP)
        clr(pre(SP), 0xF9DE);                                     // F9DC CLR -(SP)
        jsr(0xF9E2, MESSAGE_BOX);                                 // F9DE JSR PC,@#4D30
        mov(ind(1), reg(1), 0xF9E4);                              // F9E2 MOV (R1),R1
        add(imm(0x2082), reg(1), 0xF9E8);                         // F9E4 ADD #20202,R1
        clr(idx(1, 130), 0xF9EC);                                 // F9E8 CLR 202(R1)
        clr(idx(1, 128), 0xF9F0);                                 // F9EC CLR 200(R1)
        clr(idx(1, 2), 0xF9F4);                                   // F9F0 CLR 2(R1)
        clr(ind(1), 0xF9F6);                                      // F9F4 CLR (R1)
        drop2(0xF9F6);                                            // F9F6 CMP (SP)+,(SP)+
        dec(reg(2), 0xF9FA);                                      // F9F8 DEC R2
    } while (bge(0xF9B6, 0xF9FC));                                // F9FA BGE F9B6
    c_restore(1);                                                 // F9FC RTS PC
    return T.r[0];
}

}  // namespace

// Registration table of this file's routines.
const Routine* routines_boot(int& count) {
    static const Routine table[] = {
        {"F", 0xF3A8, "install_selftest_interrupts", install_selftest_interrupts, nullptr, 0, 0},
        {"F", 0x8924, "irq_32v_count", nullptr, irq_32v_count, REGISTER | INTERRUPT, RTI_CYCLES},
        {"F", 0x8D60, "wait_button_press", nullptr, wait_button_press, REGISTER | WAITS, 0},
        {"F", 0xF40C, "init_display_b6", nullptr, init_display_b6, REGISTER, 0},
        {"F", 0xF4C0, "print_ok", nullptr, print_ok, REGISTER, 0},
        {"F", 0xF8EA, "button_hold_timer", button_hold_timer, nullptr, 0, 0},
        {"F", 0x8E2E, "rotary_step", rotary_step, nullptr, 0, 0},
        {"B6", 0x72B0, "selftest_colour_screen", nullptr, selftest_colour_screen, REGISTER | WAITS, 0},
        {"F", 0xF896, "rotary_zone_step", rotary_zone_step, nullptr, 0, 0},
        {"F", 0x8938, "irq_vblank_selftest", nullptr, irq_vblank_selftest, REGISTER | INTERRUPT, RTI_CYCLES},
        {"F", 0xF90E, "selftest_scroll_screen", nullptr, selftest_scroll_screen, REGISTER | WAITS, 0},
        {"F", 0xF98E, "selftest_items_screen", selftest_items_screen, nullptr, 0, 0},
    };
    count = static_cast<int>(std::size(table));
    return table;
}

}  // namespace logic
