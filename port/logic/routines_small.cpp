// Small helpers: flags, the watchdog, 32-bit add and subtract in memory, vector and interrupt
// enable changes.
#include "logic/steps.h"

namespace logic {
namespace {

using namespace op;

// The vectors of the 32V line without the vertical blank (codes 4-7), listed in the program.
constexpr u16 IRQ32_VECTOR_LIST = 0xFC5E;
// The 32V handler of the static picture screens.
constexpr u16 IRQ_32V_SPRITES = 0xB8FC;

// F:8E6A and F:8E72: mark a sound-CPU query as running and as done.
void set_flag_01a4() {
    movb(imm(1), at(ram::sound_query_busy), 0x8E70);  // 8E6A MOVB #1,@#sound_query_busy
    rts();                                            // 8E70 RTS PC
}
void clear_flag_01a4() {
    clrb(at(ram::sound_query_busy), 0x8E76);          // 8E72 CLRB @#sound_query_busy
    rts();                                            // 8E76 RTS PC
}

// F:917C: feeds the watchdog.
void feed_watchdog() {
    clrb(at(io::WATCHDOG), 0x9180);  // 917C CLRB @#1800
    rts();                           // 9180 RTS PC
}

// F:E02E: the chaser swarm is released in 120 frames.
void set_0eb4() {
    set_w(ram::chaser_countdown, 120, 0xE034);  // E02E MOV #170,@#chaser_countdown
    rts();                                      // E034 RTS PC
}

// F:D348: counts an event of the kind the caller pushed (none for kind 0) and in the total.
// R0 = the new total.
void count_event() {
    mov(idx(SP, 2), reg(0), 0xD34C);                      // D348 MOV 2(SP),R0
    if (!beq(0xD35C, 0xD34E)) {                           // D34C BEQ D35C
        incb(idx(0, ram::event_counts), 0xD352);          // D34E INCB 0E7D(R0)
        movb(at(ram::event_total), reg(0), 0xD356);       // D352 MOVB @#event_total,R0
        inc(reg(0), 0xD358);                              // D356 INC R0
        movb(reg(0), at(ram::event_total), 0xD35C);       // D358 MOVB R0,@#event_total
    }
    rts();                                                // D35C RTS PC
}

// F:8282: masks the 32V interrupt through the RAM copy of the enable register.
void irq_disable_bit2() {
    bic(imm(4), at(ram::irq_enable_copy), 0x8288);               // 8282 BIC #4,@#irq_enable_copy
    mov(at(ram::irq_enable_copy), at(io::IRQ_ENABLE), 0x828E);   // 8288 MOV @#copy,@#1600
    rts();                                                       // 828E RTS PC
}

// F:80C8: the 32-bit value whose high word R1 and low word R2 address, plus R3:R4. The flags are
// those of the high-word addition.
void add32() {
    add(reg(4), ind(2), 0x80CA);  // 80C8 ADD R4,(R2)
    adc(ind(1), 0x80CC);          // 80CA ADC (R1)
    add(reg(3), ind(1), 0x80CE);  // 80CC ADD R3,(R1)
    rts();                        // 80CE RTS PC
}

// F:80D0: the same value minus R3:R4.
void sub32() {
    sub(reg(4), ind(2), 0x80D2);  // 80D0 SUB R4,(R2)
    sbc(ind(1), 0x80D4);          // 80D2 SBC (R1)
    sub(reg(3), ind(1), 0x80D6);  // 80D4 SUB R3,(R1)
    rts();                        // 80D6 RTS PC
}

// F:8270: points the four 32V vectors at the static picture screens' handler; their PSW words
// stay as they are.
void set_32v_vectors() {
    mov(imm(6), reg(0), 0x8274);                                   // 8270 MOV #6,R0
    do {
        mov(imm(IRQ_32V_SPRITES), idx_ind(0, IRQ32_VECTOR_LIST), 0x827A);  // 8274 MOV #B8FC,@FC5E(R0)
        sub(imm(2), reg(0), 0x827E);                               // 827A SUB #2,R0
    } while (bpl(0x8274, 0x8280));                                 // 827E BPL 8274
    rts();                                                         // 8280 RTS PC
}

// F:E222: the chaser has caught the skater: game state 1 becomes 8 with state_timer 60.
void state1_to_8() {
    cmpb(at(ram::game_state), imm(1), 0xE228);                 // E222 CMPB @#game_state,#1
    if (!bne(0xE236, 0xE22A)) {                                // E228 BNE E236
        set_b(ram::game_state, 8, 0xE230);                     // E22A MOVB #10,@#game_state
        set_w(ram::state_timer, 60, 0xE236);                   // E230 MOV #74,@#state_timer
    }
    rts();                                                     // E236 RTS PC
}


// F:E238: the skater's phase, phase step and frame bytes back to rest; no kick due.
void reset_skater_state() {
    clrb(at(ram::skater_phase), 0xE23C);                       // E238 CLRB @#skater_phase
    clrb(at(ram::skater_move_flags), 0xE240);                  // E23C CLRB @#0330
    set_b(ram::skater_flags, 1, 0xE246);                       // E240 MOVB #1,@#0320
    clrb(at(ram::obj_frame.at(1)), 0xE24A);                    // E246 CLRB @#0771
    clrb(at(ram::obj_frame2.at(1)), 0xE24E);                   // E24A CLRB @#0791
    clrb(at(ram::obj_frame.at(2)), 0xE252);                    // E24E CLRB @#0772
    rts();                                                     // E252 RTS PC
}

// F:E6F0: the body's screen x.
void object1_screen_x() {
    mov(at(ram::obj_x.at(1)), at(ram::obj_screen_x.at(1)), 0xE6F6);  // E6F0 MOV @#06F2,@#0632
    sub(at(ram::scroll_x), at(ram::obj_screen_x.at(1)), 0xE6FC);     // E6F6 SUB @#scroll_x,@#0632
    rts();                                                           // E6FC RTS PC
}

// F:BA5E: clears the y-offset word of every slot, slot 31 first; R0 = -2.
void clear_object_dy() {
    mov(imm(62), reg(0), 0xBA62);                              // BA5E MOV #76,R0
    do {
        clr(idx(0, ram::obj_dy), 0xBA66);                      // BA62 CLR obj_dy(R0)
        sub(imm(2), reg(0), 0xBA6A);                           // BA66 SUB #2,R0
    } while (bpl(0xBA62, 0xBA6C));                             // BA6A BPL BA62
    rts();                                                     // BA6C RTS PC
}

// B3:7AD2: the frame a jump ended in.
void save_frame_counter() {
    copy_w(ram::frame_count, ram::saved_frame, 0x7AD8);        // 7AD2 MOV @#frame_count,@#0FB0
    rts();                                                     // 7AD8 RTS PC
}

}  // namespace

// Registration table of this file's routines.
const Routine* routines_small(int& count) {
    static const Routine table[] = {
        {"B3", 0x7AD2, "save_frame_counter", nullptr, save_frame_counter, REGISTER, 0},
        {"F", 0x8E6A, "set_flag_01a4", nullptr, set_flag_01a4, REGISTER, 0},
        {"F", 0x8E72, "clear_flag_01a4", nullptr, clear_flag_01a4, REGISTER, 0},
        {"F", 0x917C, "feed_watchdog", nullptr, feed_watchdog, REGISTER, 0},
        {"F", 0xE02E, "set_0eb4", nullptr, set_0eb4, REGISTER, 0},
        {"F", 0x8282, "irq_disable_bit2", nullptr, irq_disable_bit2, REGISTER, 0},
        {"F", 0xE6F0, "object1_screen_x", nullptr, object1_screen_x, REGISTER, 0},
        {"F", 0x80C8, "add32", nullptr, add32, REGISTER, 0},
        {"F", 0x80D0, "sub32", nullptr, sub32, REGISTER, 0},
        {"F", 0x8270, "set_32v_vectors", nullptr, set_32v_vectors, REGISTER, 0},
        {"F", 0xBA5E, "clear_object_dy", nullptr, clear_object_dy, REGISTER, 0},
        {"F", 0xE222, "state1_to_8", nullptr, state1_to_8, REGISTER, 0},
        {"F", 0xD348, "count_event", nullptr, count_event, REGISTER, 0},
        {"F", 0xE238, "reset_skater_state", nullptr, reset_skater_state, REGISTER, 0},
    };
    count = static_cast<int>(std::size(table));
    return table;
}

}  // namespace logic
