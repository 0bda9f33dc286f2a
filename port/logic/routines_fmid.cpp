// The middle part of the fixed program (F:B000-CFFF): the 32V interrupt handlers, the sprite
// lists and the piece queue, object motion and clearing, and number printing.
#include "logic/steps.h"

namespace logic {
namespace {

using namespace op;

// Routines called by address.
constexpr u16 PROCESS_SPRITE_REQUESTS = 0xAFF0;
constexpr u16 SORT_SPRITE_LIST = 0xAF32;
constexpr u16 UNLINK_SPRITES = 0xACE6;
constexpr u16 LINK_SPRITES = 0xAE02;
constexpr u16 SPRITE_LINK = 0xB1C8;
constexpr u16 APPLY_QUEUED_PIECE_COUNTS = 0xB03C;
constexpr u16 UPDATE_CHAINS_A = 0xB092;
constexpr u16 UPDATE_CHAINS_B = 0xB120;
constexpr u16 BUILD_SPRITE_PIECES = 0xB1EA;
constexpr u16 MOVE_OBJECTS = 0xB378;
constexpr u16 CLEAR_TEXT_RAM = 0x8D3E;
constexpr u16 PUT_SMALL_CHAR = 0x8C12;
constexpr u16 DRAW_LARGE_CHAR = 0x8B52;
constexpr u16 DRAW_BIG_CHAR = 0x8C56;
constexpr u16 PROBE_GROUND = 0x934C;
constexpr u16 CELL_TERRAIN_CODES = 0x944C;
constexpr u16 EDGE_MODE = 0x94DC;
constexpr u16 CHECK_WALL = 0x979A;
constexpr u16 CHECK_TERRAIN = 0x9A32;
constexpr u16 CONTACT_OBJECT_0EA0 = 0xD566;
constexpr u16 ON_OBJECT_0EA0 = 0xD632;
constexpr u16 UPDATE_SKATER_PHASE = 0xE254;
constexpr u16 FOLLOW_SKATER_SCROLL = 0x7942;   // B6
constexpr u16 MOVE_OBJECTS_0_3 = 0x4098;       // A7
constexpr u16 DOWNHILL_ZONE = 0x58D0;          // A5
constexpr u16 DOWNHILL_HEIGHT = 0x5A50;        // A5
constexpr u16 SKATER_PHYSICS = 0x4A2A;         // A5
constexpr u16 COPY_OBJECT0_VELOCITY = 0x5166;  // A5
constexpr u16 RECORD_POSITION_TRAIL = 0x7854;  // B1
constexpr u16 TRAIL_RETURN_STEP = 0x792A;      // B1

// Fixed-program tables.
constexpr u16 LIST_MEMBER_BITS = 0xFD7C;  // byte per list: the bits link_sprites sets
constexpr u16 LIST_REBUILD_BITS = 0xFD7E; // byte per list: rebuild request bits
constexpr u16 LIST_HOLD_BITS = 0xFD80;    // byte per list: bits that keep an object as it is
constexpr u16 POWER_TABLE = 0xBA6A;       // 10^k, 32 bits, high word first
constexpr u16 POWER_9 = 0xBA8E;

// Type-bank tables (window A, bank 0x0000).
constexpr u16 TYPE_Y_REACH = 0x5BCC;      // word per type: y reach of the chain tests
constexpr u16 TYPE_PIECE_COUNTS = 0x5C96; // byte per type

constexpr u16 MO_BASE = 0x3800;           // motion-object entries (video page 0)
constexpr u16 FRAME_BANK_A = 0x3000, FRAME_BANK_B = 0x3400;
constexpr u16 TYPE_BANK_A = 0x0000, TYPE_BANK_B = 0x0400;

// ---------------------------------------------------------------------------------------------
// Fragments and instruction forms of this file.

// JSR PC,target with a PC-relative target: as steps::jsr, but 33 cycles.
void jsr_rel(u16 return_pc, u16 target) {
    T.cycles -= 3;
    jsr(return_pc, target);
}

// The page-0 selection called PC-relative.
void select_video_page0_rel(u16 next) {
    T.cycles -= 3;
    select_video_page0(next);
}

// MTPS #v: 4 bytes, 30 cycles; the next sync point examines the interrupt lines.
void mtps_imm(u8 v, u16 next) {
    T.psw = static_cast<u8>((v & 0xEF) | (T.psw & 0x10));
    T.irq_check = 1;
    KYX_LAYOUT(next, 4);
    tick(next, MTPS_REG_CYCLES + 6);
}

// MFPS Rn: the PSW sign-extended into Rn; N and Z from it, V clear.
void mfps(int n, u16 next) {
    const u8 v = T.psw;
    T.r[n] = static_cast<u16>(static_cast<s16>(static_cast<s8>(v)));
    mov8(v);
    KYX_LAYOUT(next, 2);
    tick(next, single_cost(reg(0), true));
}

// CLR @#1400; MOV #0400,@#1402: the type banks by register only (10 bytes).
void type_bank_registers(u16 pc) {
    clr(at(io::BANK_A), static_cast<u16>(pc + 4));
    mov(imm(TYPE_BANK_B), at(io::BANK_B), static_cast<u16>(pc + 10));
}

// ---------------------------------------------------------------------------------------------
// The 32V handlers' frame. Below SP after the prologue: the saved video page, bank B and
// bank A copies (written by the opening), then R5 ... R0, PC and PSW.

// Pushes R0-R5, reserves three words, acknowledges and counts the interrupt. True when another
// handler's body runs (the caller takes the busy path at entry + 30).
bool irq32_busy(u16 entry, u16 body) {
    for (int n = 0; n <= 5; ++n) mov(reg(n), pre(SP), static_cast<u16>(entry + 2 + 2 * n));
    sub(imm(6), reg(SP), static_cast<u16>(entry + 16));
    clr(at(io::ACK_32V), static_cast<u16>(entry + 20));
    incb(at(ram::irq32_phase), static_cast<u16>(entry + 24));
    tstb(at(ram::irq32_depth), static_cast<u16>(entry + 28));
    return !beq(body, static_cast<u16>(entry + 30));
}

// Saves the interrupted code's banks and page in the frame, drops to priority 0 and pages in
// video page 0 and the type banks (registers only).
void irq32_open(u16 pc) {
    auto a = [pc](int k) { return static_cast<u16>(pc + k); };
    incb(at(ram::irq32_depth), a(4));
    mov(at(ram::bank_a_copy), idx(SP, 4), a(10));
    mov(at(ram::bank_b_copy), idx(SP, 2), a(16));
    mov(at(ram::video_page_copy), ind(SP), a(20));
    clr(reg(0), a(22));
    // PSW from R0 (trace bit kept): priority 0; the sync point after it is always taken.
    T.psw = static_cast<u8>((T.r[0] & 0xEF) | (T.psw & 0x10));
    T.irq_check = 1;
    KYX_LAYOUT(a(26), 4);
    tick(a(26), 30);
    select_video_page0(a(30));
    type_bank_registers(a(30));
}

// Puts back the saved page and banks (copies, then registers) and leaves the body.
void irq32_close(u16 pc) {
    auto a = [pc](int k) { return static_cast<u16>(pc + k); };
    mov(ind(SP), at(ram::video_page_copy), a(4));
    mov(idx(SP, 4), at(ram::bank_a_copy), a(10));
    mov(at(ram::bank_a_copy), at(io::BANK_A), a(16));
    mov(idx(SP, 2), at(ram::bank_b_copy), a(22));
    mov(at(ram::bank_b_copy), at(io::BANK_B), a(28));
    reselect_video_page(a(32));
    decb(at(ram::irq32_depth), a(36));
}

// Frees the three words and pops R5-R0; the runner's RTI follows at pc + 16.
void irq32_restore(u16 pc) {
    add(imm(6), reg(SP), static_cast<u16>(pc + 4));
    for (int n = 5; n >= 0; --n) mov(post(SP), reg(n), static_cast<u16>(pc + 16 - 2 * n));
}

// F:B66E: the gameplay set's 32V handler. Phase 1 (scanline 0) shows list 0 and rebuilds
// list 1, runs the freeze and frame step, the camera, the skater's phase and the motion;
// phase 4 (scanline 192) shows list 1, rebuilds list 0 and runs the skater's contact, ground
// probes and physics.
void irq_32v_game() {
    if (irq32_busy(0xB66E, 0xB694)) {
        reselect_video_page(0xB690);                                   // B68C JSR: reselect
        jmp(0xB8EA);                                                   // B690 JMP @#B8EA
        irq32_restore(0xB8EA);
        return;
    }
    irq32_open(0xB694);
    cmpb(at(ram::irq32_phase), imm(1), 0xB6C2);                        // B6BC CMPB @#phase,#1
    if (!bne(0xB7B6, 0xB6C4)) {                                        // B6C2 BNE B7B6
        set_b(ram::sprite_half, 1, 0xB6CA);                            // B6C4 MOVB #1,@#half
        // Developer freeze and frame step.
        bitb(imm(1), at(ram::input_bits), 0xB6D0);                     // B6CA BITB #1,@#input
        if (!bne(0xB6D8, 0xB6D2)) {                                    // B6D0 BNE B6D8
            clr_b(ram::frozen, 0xB6D6);                                // B6D2 CLRB @#frozen
            br(0xB71E);                                                // B6D6 BR B71E
        } else {
            set_w(ram::no_time_limit, 1, 0xB6DE);                      // B6D8 MOV #1,@#no_time_limit
            set_b(ram::frozen, 1, 0xB6E4);                             // B6DE MOVB #1,@#frozen
            bitb(imm(4), at(ram::input_bits), 0xB6EA);                 // B6E4 BITB #4,@#input
            if (!bne(0xB6F8, 0xB6EC)) {                                // B6EA BNE B6F8
                set_b(ram::step_timer, 60, 0xB6F2);                    // B6EC MOVB #74,@#step_timer
                clr_b(ram::step_latch, 0xB6F6);                        // B6F2 CLRB @#step_latch
                br(0xB71E);                                            // B6F6 BR B71E
            } else {
                decb(at(ram::step_timer), 0xB6FC);                     // B6F8 DECB @#step_timer
                bool step = beq(0xB708, 0xB6FE);                       // B6FC BEQ B708
                if (!step) {
                    tstb(at(ram::step_latch), 0xB702);                 // B6FE TSTB @#step_latch
                    step = beq(0xB708, 0xB704);                        // B702 BEQ B708
                    if (!step) jmp(0xB71E);                            // B704 JMP @#B71E
                }
                if (step) {
                    set_b(ram::step_latch, 1, 0xB70E);                 // B708 MOVB #1,@#step_latch
                    clr_b(ram::frozen, 0xB712);                        // B70E CLRB @#frozen
                    tstb(at(ram::step_timer), 0xB716);                 // B712 TSTB @#step_timer
                    if (!bne(0xB71E, 0xB718))                          // B716 BNE B71E
                        set_b(ram::step_timer, 2, 0xB71E);             // B718 MOVB #2,@#step_timer
                }
            }
        }
        jsr(0xB722, SPRITE_LINK);                                      // B71E JSR PC,@#B1C8
        tstb(at(ram::frozen), 0xB726);                                 // B722 TSTB @#frozen
        if (!bne(0xB73A, 0xB728)) {                                    // B726 BNE B73A
            jsr(0xB72C, APPLY_QUEUED_PIECE_COUNTS);                    // B728 JSR PC,@#B03C
            jsr(0xB730, BUILD_SPRITE_PIECES);                          // B72C JSR PC,@#B1EA
            type_bank_registers(0xB730);                               // B730, B734
        }
        bit(imm(1), at(ram::frame_count), 0xB740);                     // B73A BIT #1,@#frame_count
        if (!beq(0xB748, 0xB742)) {                                    // B740 BEQ B748
            jsr(0xB746, UPDATE_CHAINS_B);                              // B742 JSR PC,@#B120
            br(0xB754);                                                // B746 BR B754
        } else {
            bit(imm(3), at(ram::frame_count), 0xB74E);                 // B748 BIT #3,@#frame_count
            if (!bne(0xB754, 0xB750)) jsr(0xB754, SORT_SPRITE_LIST);   // B74E BNE; B750 JSR
        }
        tstb(at(ram::frozen), 0xB758);                                 // B754 TSTB @#frozen
        if (!bne(0xB7B2, 0xB75A)) {                                    // B758 BNE B7B2
            cmpb(at(ram::game_state), imm(4), 0xB760);                 // B75A CMPB @#game_state,#4
            if (!beq(0xB7A4, 0xB762)) {                                // B760 BEQ B7A4
                cmpb(at(ram::level), imm(7), 0xB768);                  // B762 CMPB @#level,#7
                if (!beq(0xB786, 0xB76A)) {                            // B768 BEQ B786
                    select_bank_a(0xB76A, 0x2400);                     // B76A
                    select_bank_b(0xB776, 0x2800);                     // B776 window B: B6
                    jsr(0xB786, FOLLOW_SKATER_SCROLL);                 // B782 JSR PC,@#B6:7942
                }
                jsr(0xB78A, UPDATE_SKATER_PHASE);                      // B786 JSR PC,@#E254
                select_bank_a(0xB78A, 0x3800);                         // B78A window A: A7
                jsr(0xB79A, MOVE_OBJECTS_0_3);                         // B796 JSR PC,@#A7:4098
                type_bank_registers(0xB79A);                           // B79A, B79E
            }
            type_bank_registers(0xB7A4);                               // B7A4, B7A8
            jsr(0xB7B2, MOVE_OBJECTS);                                 // B7AE JSR PC,@#B378
        }
        jmp(0xB8C6);                                                   // B7B2 JMP @#B8C6
    } else {
        cmpb(at(ram::irq32_phase), imm(4), 0xB7BC);                    // B7B6 CMPB @#phase,#4
        if (bne(0xB7B2, 0xB7BE)) {                                     // B7BC BNE B7B2
            jmp(0xB8C6);                                               // B7B2 JMP @#B8C6
        } else {
            clr_b(ram::sprite_half, 0xB7C2);                           // B7BE CLRB @#half
            jsr(0xB7C6, SPRITE_LINK);                                  // B7C2 JSR PC,@#B1C8
            tstb(at(ram::frozen), 0xB7CA);                             // B7C6 TSTB @#frozen
            if (!bne(0xB7DE, 0xB7CC)) {                                // B7CA BNE B7DE
                jsr(0xB7D0, PROCESS_SPRITE_REQUESTS);                  // B7CC JSR PC,@#AFF0
                jsr(0xB7D4, BUILD_SPRITE_PIECES);                      // B7D0 JSR PC,@#B1EA
                type_bank_registers(0xB7D4);                           // B7D4, B7D8
            }
            mov(at(ram::frame_count), reg(0), 0xB7E2);                 // B7DE MOV @#frame_count,R0
            inc(reg(0), 0xB7E4);                                       // B7E2 INC R0
            bit(imm(1), reg(0), 0xB7E8);                               // B7E4 BIT #1,R0
            if (!beq(0xB7F0, 0xB7EA)) {                                // B7E8 BEQ B7F0
                jsr(0xB7EE, UPDATE_CHAINS_A);                          // B7EA JSR PC,@#B092
                br(0xB7FA);                                            // B7EE BR B7FA
            } else {
                bit(imm(3), reg(0), 0xB7F4);                           // B7F0 BIT #3,R0
                if (!bne(0xB7FA, 0xB7F6)) jsr(0xB7FA, SORT_SPRITE_LIST);  // B7F4 BNE; B7F6 JSR
            }
            cmpb(at(ram::game_state), imm(4), 0xB800);                 // B7FA CMPB @#game_state,#4
            bool skip = beq(0xB8C6, 0xB802);                           // B800 BEQ B8C6
            if (!skip) {
                tstb(at(ram::frozen), 0xB806);                         // B802 TSTB @#frozen
                skip = bne(0xB8C6, 0xB808);                            // B806 BNE B8C6
            }
            if (!skip) {
                cmpb(at(ram::skater_state), imm(5), 0xB80E);           // B808 CMPB @#skater_state,#5
                if (beq(0xB89A, 0xB810)) {                             // B80E BEQ B89A
                    select_bank_a(0xB89A, 0x1800);                     // B89A window A: A5
                    select_bank_b(0xB8A6, 0x1C00);                     // B8A6 window B: B1
                    jsr(0xB8B6, TRAIL_RETURN_STEP);                    // B8B2 JSR PC,@#B1:792A
                } else {
                    // The contact object; a byte with bit 7 set arms the contact test.
                    tstb(at(ram::contact_object), 0xB814);             // B810 TSTB @#contact
                    if (!bpl(0xB81E, 0xB816)) {                        // B814 BPL B81E
                        jsr(0xB81A, CONTACT_OBJECT_0EA0);              // B816 JSR PC,@#D566
                        tstb(at(ram::contact_object), 0xB81E);         // B81A TSTB @#contact
                    }
                    if (bne(0xB864, 0xB820)) {                         // B81E BNE B864
                        jsr(0xB868, ON_OBJECT_0EA0);                   // B864 JSR PC,@#D632
                    } else {
                        jsr(0xB824, PROBE_GROUND);                     // B820 JSR PC,@#934C
                        select_bank_a(0xB824, 0x1800);                 // B824 window A: A5
                        cmpb(at(ram::level), imm(3), 0xB836);          // B830 CMPB @#level,#3
                        bool edge = bne(0xB856, 0xB838);               // B836 BNE B856
                        if (!edge) {
                            jsr(0xB83C, DOWNHILL_ZONE);                // B838 JSR PC,@#A5:58D0
                            tst(reg(0), 0xB83E);                       // B83C TST R0
                            edge = bne(0xB856, 0xB840);                // B83E BNE B856
                        }
                        if (edge) {
                            jsr(0xB85A, EDGE_MODE);                    // B856 JSR PC,@#94DC
                            jsr(0xB85E, CELL_TERRAIN_CODES);           // B85A JSR PC,@#944C
                        } else {
                            jsr(0xB844, CELL_TERRAIN_CODES);           // B840 JSR PC,@#944C
                            select_bank_a(0xB844, 0x1800);             // B844 window A: A5
                            jsr(0xB854, DOWNHILL_HEIGHT);              // B850 JSR PC,@#A5:5A50
                            br(0xB85E);                                // B854 BR B85E
                        }
                        jsr(0xB862, CHECK_WALL);                       // B85E JSR PC,@#979A
                        br(0xB868);                                    // B862 BR B868
                    }
                    jsr(0xB86C, CHECK_TERRAIN);                        // B868 JSR PC,@#9A32
                    select_bank_a(0xB86C, 0x1800);                     // B86C window A: A5
                    select_bank_b(0xB878, 0x1C00);                     // B878 window B: B1
                    jsr(0xB888, RECORD_POSITION_TRAIL);                // B884 JSR PC,@#B1:7854
                    select_bank_a(0xB888, 0x1800);                     // B888 window A: A5
                    jsr(0xB898, SKATER_PHYSICS);                       // B894 JSR PC,@#A5:4A2A
                    br(0xB8B6);                                        // B898 BR B8B6
                }
                select_bank_a(0xB8B6, 0x1800);                         // B8B6 window A: A5
                jsr(0xB8C6, COPY_OBJECT0_VELOCITY);                    // B8C2 JSR PC,@#A5:5166
            }
        }
    }
    irq32_close(0xB8C6);
    irq32_restore(0xB8EA);
}                                                                      // B8FA RTI (the runner)

// F:B8FC: the static screens' 32V handler: both lists rebuilt, chained and shown every frame,
// objects moved; no game logic.
void irq_32v_sprites() {
    if (irq32_busy(0xB8FC, 0xB920)) {
        reselect_video_page(0xB91E);                                   // B91A JSR: reselect
        br(0xB9C2);                                                    // B91E BR B9C2
        irq32_restore(0xB9C2);
        return;
    }
    irq32_open(0xB920);
    cmpb(at(ram::irq32_phase), imm(1), 0xB94E);                        // B948 CMPB @#phase,#1
    if (!bne(0xB97C, 0xB950)) {                                        // B94E BNE B97C
        set_b(ram::sprite_half, 1, 0xB956);                            // B950 MOVB #1,@#half
        jsr(0xB95A, SPRITE_LINK);                                      // B956 JSR PC,@#B1C8
        jsr(0xB95E, BUILD_SPRITE_PIECES);                              // B95A JSR PC,@#B1EA
        type_bank_registers(0xB95E);                                   // B95E, B962
        jsr(0xB96C, MOVE_OBJECTS);                                     // B968 JSR PC,@#B378
        type_bank_registers(0xB96C);                                   // B96C, B970
        jsr(0xB97A, UPDATE_CHAINS_B);                                  // B976 JSR PC,@#B120
        br(0xB99E);                                                    // B97A BR B99E
    } else {
        cmpb(at(ram::irq32_phase), imm(4), 0xB982);                    // B97C CMPB @#phase,#4
        if (!bne(0xB99E, 0xB984)) {                                    // B982 BNE B99E
            clr_b(ram::sprite_half, 0xB988);                           // B984 CLRB @#half
            jsr(0xB98C, SPRITE_LINK);                                  // B988 JSR PC,@#B1C8
            jsr(0xB990, BUILD_SPRITE_PIECES);                          // B98C JSR PC,@#B1EA
            type_bank_registers(0xB990);                               // B990, B994
            jsr(0xB99E, UPDATE_CHAINS_A);                              // B99A JSR PC,@#B092
        }
    }
    irq32_close(0xB99E);
    irq32_restore(0xB9C2);
}                                                                      // B9D2 RTI (the runner)

// ---------------------------------------------------------------------------------------------
// Sprite lists.

// chain_y_test: R4 = 2 x slot (R3), R0 = 0x4F80 - the type's (R1) y reach; flags of
// obj_screen_y - R0.
void chain_y_test(u16 pc) {
    auto a = [pc](int k) { return static_cast<u16>(pc + k); };
    mov(reg(3), reg(4), a(2));                                         // MOV R3,R4
    asl(reg(4), a(4));                                                 // ASL R4
    mov(reg(1), reg(0), a(6));                                         // MOV R1,R0
    asl(reg(0), a(8));                                                 // ASL R0
    mov(idx(0, TYPE_Y_REACH), reg(0), a(12));                          // MOV 5BCC(R0),R0
    neg(reg(0), a(14));                                                // NEG R0
    add(imm(0x4F80), reg(0), a(18));                                   // ADD #47600,R0
    cmp(idx(4, ram::obj_screen_y), reg(0), a(22));                     // CMP 0670(R4),R0
}

// chain_x_test: R0 = 2 x slot (R3); flags of obj_screen_x - 0xD400.
void chain_x_test(u16 pc) {
    mov(reg(3), reg(0), static_cast<u16>(pc + 2));                     // MOV R3,R0
    asl(reg(0), static_cast<u16>(pc + 4));                             // ASL R0
    cmp(idx(0, ram::obj_screen_x), imm(0xD400), static_cast<u16>(pc + 10));  // CMP 0630(R0),#152000
}

// The y tests of list 1 from R3 = slot, R1 = type: true (branch taken to `out`) when
// obj_screen_y > 0x5080 or obj_screen_y + the type's reach < 0x2000 (both unsigned).
bool list1_y_out(u16 pc, u16 out, bool zero_extend) {
    auto a = [pc](int k) { return static_cast<u16>(pc + k); };
    mov(reg(3), reg(4), a(2));                                         // MOV R3,R4
    asl(reg(4), a(4));                                                 // ASL R4
    cmp(idx(4, ram::obj_screen_y), imm(0x5080), a(10));                // CMP 0670(R4),#50200
    if (bhi(out, a(12))) return true;                                  // BHI out
    mov(reg(1), reg(0), a(14));                                        // MOV R1,R0
    int k = 14;
    if (zero_extend) {
        bic(imm(0xFF00), reg(0), a(18));                               // BIC #177400,R0
        k = 18;
    }
    asl(reg(0), a(k + 2));                                             // ASL R0
    mov(idx(0, TYPE_Y_REACH), reg(0), a(k + 6));                       // MOV 5BCC(R0),R0
    add(idx(4, ram::obj_screen_y), reg(0), a(k + 10));                 // ADD 0670(R4),R0
    cmp(reg(0), imm(0x2000), a(k + 14));                               // CMP R0,#20000
    return bcs(out, a(k + 16));                                        // BLO out
}

// F:B092: links objects of the upper band into sprite list 0 and unlinks those that left it.
void update_chains_a() {
    movb(at(ram::object_chain), reg(3), 0xB096);                       // B092 MOVB @#chain,R3
    if (!bpl(0xB09A, 0xB098)) {                                        // B096 BPL B09A
        rts();                                                         // B098 RTS PC
        return;
    }
    do {
        movb(idx(3, ram::obj_type), reg(1), 0xB09E);                   // B09A MOVB 0370(R3),R1
        movb(idx(3, ram::obj_flags), reg(2), 0xB0A2);                  // B09E MOVB 0490(R3),R2
        bitb(imm(0x02), reg(2), 0xB0A6);                               // B0A2 BITB #2,R2
        if (!beq(0xB0DE, 0xB0A8)) {                                    // B0A6 BEQ B0DE
            bitb(imm(0x80), reg(2), 0xB0AC);                           // B0A8 BITB #200,R2
            bool out = beq(0xB0D2, 0xB0AE);                            // B0AC BEQ B0D2
            if (!out) {
                chain_y_test(0xB0AE);                                  // B0AE-B0C2
                out = blt(0xB0D2, 0xB0C6);                             // B0C4 BLT B0D2
            }
            if (!out) {
                chain_x_test(0xB0C6);                                  // B0C6-B0CE
                out = !bge(0xB11A, 0xB0D2);                            // B0D0 BGE B11A
            }
            if (out) {
                clr(pre(SP), 0xB0D4);                                  // B0D2 CLR -(SP)
                mov(reg(3), pre(SP), 0xB0D6);                          // B0D4 MOV R3,-(SP)
                jsr(0xB0DA, UNLINK_SPRITES);                           // B0D6 JSR PC,@#ACE6
                cmp(post(SP), post(SP), 0xB0DC);                       // B0DA CMP (SP)+,(SP)+
                br(0xB11A);                                            // B0DC BR B11A
            }
        } else {
            tst(reg(2), 0xB0E0);                                       // B0DE TST R2
            bool skip = bpl(0xB11A, 0xB0E2);                           // B0E0 BPL B11A
            if (!skip) {
                tstb(idx(3, ram::obj_sprite_req), 0xB0E6);             // B0E2 TSTB 04D0(R3)
                skip = beq(0xB11A, 0xB0E8);                            // B0E6 BEQ B11A
            }
            if (!skip) {
                bit(imm(0x02), reg(2), 0xB0EC);                        // B0E8 BIT #2,R2 (never set)
                chain_y_test(0xB0EC);                                  // B0EC-B100
                skip = ble(0xB11A, 0xB104);                            // B102 BLE B11A
            }
            if (!skip) {
                chain_x_test(0xB104);                                  // B104-B10C
                skip = blt(0xB11A, 0xB110);                            // B10E BLT B11A
            }
            if (!skip) {
                clr(pre(SP), 0xB112);                                  // B110 CLR -(SP)
                mov(reg(3), pre(SP), 0xB114);                          // B112 MOV R3,-(SP)
                jsr(0xB118, LINK_SPRITES);                             // B114 JSR PC,@#AE02
                cmp(post(SP), post(SP), 0xB11A);                       // B118 CMP (SP)+,(SP)+
            }
        }
        dec(reg(3), 0xB11C);                                           // B11A DEC R3
    } while (bpl(0xB09A, 0xB11E));                                     // B11C BPL B09A
    rts();                                                             // B11E RTS PC
}

// F:B120: the same for the lower band and sprite list 1.
void update_chains_b() {
    movb(at(ram::object_chain), reg(3), 0xB124);                       // B120 MOVB @#chain,R3
    if (!bpl(0xB128, 0xB126)) {                                        // B124 BPL B128
        rts();                                                         // B126 RTS PC
        return;
    }
    do {
        movb(idx(3, ram::obj_type), reg(1), 0xB12C);                   // B128 MOVB 0370(R3),R1
        movb(idx(3, ram::obj_flags), reg(2), 0xB130);                  // B12C MOVB 0490(R3),R2
        bitb(imm(0x04), reg(2), 0xB134);                               // B130 BITB #4,R2
        if (!beq(0xB17C, 0xB136)) {                                    // B134 BEQ B17C
            bitb(imm(0x80), reg(2), 0xB13A);                           // B136 BITB #200,R2
            bool out = beq(0xB16A, 0xB13C);                            // B13A BEQ B16A
            if (!out) out = list1_y_out(0xB13C, 0xB16A, true);         // B13C-B15C
            if (!out) {
                chain_x_test(0xB15E);                                  // B15E-B166
                out = !bge(0xB1C2, 0xB16A);                            // B168 BGE B1C2
            }
            if (out) {
                mov(imm(1), pre(SP), 0xB16E);                          // B16A MOV #1,-(SP)
                mov(reg(3), pre(SP), 0xB170);                          // B16E MOV R3,-(SP)
                add(imm(32), ind(SP), 0xB174);                         // B170 ADD #40,(SP)
                jsr(0xB178, UNLINK_SPRITES);                           // B174 JSR PC,@#ACE6
                cmp(post(SP), post(SP), 0xB17A);                       // B178 CMP (SP)+,(SP)+
                br(0xB1C2);                                            // B17A BR B1C2
            }
        } else {
            bitb(imm(0x80), reg(2), 0xB180);                           // B17C BITB #200,R2
            bool skip = beq(0xB1C2, 0xB182);                           // B180 BEQ B1C2
            if (!skip) {
                tstb(idx(3, ram::obj_sprite_req), 0xB186);             // B182 TSTB 04D0(R3)
                skip = beq(0xB1C2, 0xB188);                            // B186 BEQ B1C2
            }
            if (!skip) skip = list1_y_out(0xB188, 0xB1C2, false);      // B188-B1A4
            if (!skip) {
                chain_x_test(0xB1A6);                                  // B1A6-B1AE
                skip = ble(0xB1C2, 0xB1B2);                            // B1B0 BLE B1C2
            }
            if (!skip) {
                mov(imm(1), pre(SP), 0xB1B6);                          // B1B2 MOV #1,-(SP)
                mov(reg(3), pre(SP), 0xB1B8);                          // B1B6 MOV R3,-(SP)
                add(imm(32), ind(SP), 0xB1BC);                         // B1B8 ADD #40,(SP)
                jsr(0xB1C0, LINK_SPRITES);                             // B1BC JSR PC,@#AE02
                cmp(post(SP), post(SP), 0xB1C2);                       // B1C0 CMP (SP)+,(SP)+
            }
        }
        dec(reg(3), 0xB1C4);                                           // B1C2 DEC R3
    } while (bpl(0xB128, 0xB1C6));                                     // B1C4 BPL B128
    rts();                                                             // B1C6 RTS PC
}

// next_piece_row: the next frame byte through R1 is a row: row word = base + 64 x byte.
void next_piece_row(u16 pc) {
    movb(post(1), reg(0), static_cast<u16>(pc + 2));                   // MOVB (R1)+,R0
    for (int k = 0; k < 6; ++k) asl(reg(0), static_cast<u16>(pc + 4 + 2 * k));  // ASL R0 x6
    add(at(ram::piece_work.at(3)), reg(0), static_cast<u16>(pc + 18)); // ADD @#base row,R0
    mov(reg(0), at(ram::piece_work.at(5)), static_cast<u16>(pc + 22)); // MOV R0,@#row
}

// F:B1EA: walks the list being rebuilt (sprite_half) and writes each object's hardware
// entries: rebuilt from its frame where a rebuild is asked for, otherwise moved by its x
// position and y change.
void build_sprite_pieces() {
    const u16 entry = ram::piece_work.at(0), last_raw = ram::piece_work.at(1),
              picture = ram::piece_work.at(2), base_row = ram::piece_work.at(3),
              control = ram::piece_work.at(4), row = ram::piece_work.at(5),
              link_bits = ram::piece_work.at(6);
    movb(at(ram::sprite_half), reg(0), 0xB1EE);                        // B1EA MOVB @#half,R0
    mov(reg(0), pre(SP), 0xB1F0);                                      // B1EE MOV R0,-(SP)
    movb(idx(0, ram::sprite_heads), reg(5), 0xB1F4);                   // B1F0 MOVB 0988(R0),R5
    mov(reg(5), at(entry), 0xB1F8);                                    // B1F4 MOV R5,@#0FEE
    while (bpl(0xB1FE, 0xB1FA)) {                                      // B1F8 BPL B1FE
        mov(reg(5), reg(4), 0xB200);                                   // B1FE MOV R5,R4
        bic(imm(0xFFE0), reg(4), 0xB204);                              // B200 BIC #177740,R4
        movb(idx(4, ram::obj_flags), reg(3), 0xB208);                  // B204 MOVB 0490(R4),R3
        mov(ind(SP), reg(0), 0xB20A);                                  // B208 MOV (SP),R0
        bitb(idx(0, LIST_HOLD_BITS), reg(3), 0xB20E);                  // B20A BITB FD80(R0),R3
        if (!beq(0xB214, 0xB210)) {                                    // B20E BEQ B214
            jmp(0xB362);                                               // B210 JMP @#B362
        } else {
            mov(ind(SP), pre(SP), 0xB216);                             // B214 MOV (SP),-(SP)
            add(imm(LIST_REBUILD_BITS), ind(SP), 0xB21A);              // B216 ADD #FD7E,(SP)
            movb(post_ind(SP), reg(0), 0xB21C);                        // B21A MOVB @(SP)+,R0
            com(reg(0), 0xB21E);                                       // B21C COM R0
            mov(reg(3), reg(1), 0xB220);                               // B21E MOV R3,R1
            bic(reg(0), reg(1), 0xB222);                               // B220 BIC R0,R1  (r)
            mov(reg(5), reg(0), 0xB224);                               // B222 MOV R5,R0
            asl(reg(0), 0xB226);                                       // B224 ASL R0
            mov(idx(0, ram::sprite_first), reg(2), 0xB22A);            // B226 MOV 0888(R0),R2
            clr(reg(5), 0xB22C);                                       // B22A CLR R5
            bisb(idx(4, ram::obj_sprite_req), reg(5), 0xB230);         // B22C BISB 04D0(R4),R5
            mov(reg(4), reg(3), 0xB232);                               // B230 MOV R4,R3
            asl(reg(3), 0xB234);                                       // B232 ASL R3
            tst(reg(1), 0xB236);                                       // B234 TST R1
            if (!bne(0xB23C, 0xB238)) {                                // B236 BNE B23C
                // Moved: x word of the first entry, row words by the y change.
                jmp(0xB346);                                           // B238 JMP @#B346
                mov(idx(3, ram::obj_screen_x), reg(0), 0xB34A);        // B346 MOV 0630(R3),R0
                add(idx(3, ram::obj_sprite_dx), reg(0), 0xB34E);       // B34A ADD 0530(R3),R0
                mov(reg(0), idx(2, MO_BASE + 4), 0xB352);              // B34E MOV R0,3804(R2)
                do {
                    add(idx(3, ram::obj_dy), idx(2, MO_BASE), 0xB358); // B352 ADD 05F0(R3),3800(R2)
                    mov(idx(2, MO_BASE + 6), reg(2), 0xB35C);          // B358 MOV 3806(R2),R2
                    bic(imm(0xF807), reg(2), 0xB360);                  // B35C BIC #174007,R2
                } while (sob(5, 0xB352, 0xB362));                      // B360 SOB R5,B352
            } else {
                // Rebuilt from the frame.
                bicb(reg(1), idx(4, ram::obj_flags), 0xB240);          // B23C BICB R1,0490(R4)
                type_bank_registers(0xB240);                           // B240, B244
                mov(idx(3, ram::obj_anim), reg(1), 0xB24E);            // B24A MOV 03B0(R3),R1
                mov(ind(1), reg(1), 0xB250);                           // B24E MOV (R1),R1
                add(imm(0x4000), reg(1), 0xB254);                      // B250 ADD #40000,R1
                mov(imm(FRAME_BANK_A), at(io::BANK_A), 0xB25A);        // B254 MOV #30000,@#1400
                mov(imm(FRAME_BANK_B), at(io::BANK_B), 0xB260);        // B25A MOV #32000,@#1402
                movb(post(1), at(row + 1), 0xB264);                    // B260 MOVB (R1)+,@#0FF9
                clrb(at(row), 0xB268);                                 // B264 CLRB @#0FF8
                mov(at(row), reg(0), 0xB26C);                          // B268 MOV @#0FF8,R0
                asr(reg(0), 0xB26E);                                   // B26C ASR R0
                asr(reg(0), 0xB270);                                   // B26E ASR R0
                mov(reg(0), idx(3, ram::obj_sprite_dx), 0xB274);       // B270 MOV R0,0530(R3)
                mov(idx(3, ram::obj_screen_x), idx(2, MO_BASE + 4), 0xB27A);   // B274
                add(idx(3, ram::obj_sprite_dx), idx(2, MO_BASE + 4), 0xB280);  // B27A
                movb(post(1), reg(0), 0xB282);                         // B280 MOVB (R1)+,R0
                mov(reg(0), at(control), 0xB286);                      // B282 MOV R0,@#0FF6
                mov(idx(3, ram::obj_screen_y), at(base_row), 0xB28C);  // B286 MOV 0670(R3),@#0FF4
                bic(imm(7), at(base_row), 0xB292);                     // B28C BIC #7,@#0FF4
                mov(at(control), reg(0), 0xB296);                      // B292 MOV @#0FF6,R0
                bic(imm(0xFFF8), reg(0), 0xB29A);                      // B296 BIC #177770,R0
                bis(reg(0), at(base_row), 0xB29E);                     // B29A BIS R0,@#0FF4
                mov(at(base_row), at(row), 0xB2A4);                    // B29E MOV @#0FF4,@#0FF8
                tst(at(control), 0xB2A8);                              // B2A4 TST @#0FF6
                if (!bpl(0xB2C0, 0xB2AA)) next_piece_row(0xB2AA);      // B2A8 BPL; B2AA-B2BE
                movb(idx(4, ram::obj_mode), at(link_bits + 1), 0xB2C6);  // B2C0 MOVB 0470(R4),@#0FFB
                add(imm(MO_BASE), reg(2), 0xB2CA);                     // B2C6 ADD #34000,R2
                clr(at(last_raw), 0xB2CE);                             // B2CA CLR @#0FF0
                clr(reg(3), 0xB2D0);                                   // B2CE CLR R3
                do {
                    tst(at(last_raw), 0xB2D4);                         // B2D0 TST @#0FF0
                    if (bmi(0xB32E, 0xB2D6)) {                         // B2D4 BMI B32E
                        clr(idx(2, 2), 0xB332);                        // B32E CLR 2(R2)
                        mov(idx(2, 6), reg(0), 0xB336);                // B332 MOV 6(R2),R0
                    } else {
                        tst(at(control), 0xB2DA);                      // B2D6 TST @#0FF6
                        if (!bmi(0xB2F2, 0xB2DC)) next_piece_row(0xB2DC);  // B2DA BMI; B2DC-B2F0
                        movb(post(1), at(picture), 0xB2F6);            // B2F2 MOVB (R1)+,@#0FF2
                        movb(post(1), at(picture + 1), 0xB2FA);        // B2F6 MOVB (R1)+,@#0FF3
                        mov(at(picture), at(last_raw), 0xB300);        // B2FA MOV @#0FF2,@#0FF0
                        bic(imm(0x8000), at(picture), 0xB306);         // B300 BIC #100000,@#0FF2
                        tst(reg(3), 0xB308);                           // B306 TST R3
                        if (!beq(0xB310, 0xB30A))                      // B308 BEQ B310
                            bis(imm(0x8000), at(picture), 0xB310);     // B30A BIS #100000,@#0FF2
                        mov(at(row), ind(2), 0xB314);                  // B310 MOV @#0FF8,(R2)
                        mov(at(picture), idx(2, 2), 0xB31A);           // B314 MOV @#0FF2,2(R2)
                        mov(idx(2, 6), reg(3), 0xB31E);                // B31A MOV 6(R2),R3
                        bic(imm(0xF000), reg(3), 0xB322);              // B31E BIC #170000,R3
                        bis(at(link_bits), reg(3), 0xB326);            // B322 BIS @#0FFA,R3
                        mov(reg(3), idx(2, 6), 0xB32A);                // B326 MOV R3,6(R2)
                        mov(reg(3), reg(0), 0xB32C);                   // B32A MOV R3,R0
                        br(0xB336);                                    // B32C BR B336
                    }
                    bic(imm(0xF807), reg(0), 0xB33A);                  // B336 BIC #174007,R0
                    add(imm(MO_BASE), reg(0), 0xB33E);                 // B33A ADD #34000,R0
                    mov(reg(0), reg(2), 0xB340);                       // B33E MOV R0,R2
                } while (sob(5, 0xB2D0, 0xB342));                      // B340 SOB R5,B2D0
                jmp(0xB362);                                           // B342 JMP @#B362
            }
        }
        // Next list entry.
        mov(at(entry), pre(SP), 0xB366);                               // B362 MOV @#0FEE,-(SP)
        add(imm(ram::sprite_next), ind(SP), 0xB36A);                   // B366 ADD #4010,(SP)
        movb(post_ind(SP), reg(5), 0xB36C);                            // B36A MOVB @(SP)+,R5
        mov(reg(5), at(entry), 0xB370);                                // B36C MOV R5,@#0FEE
        jmp(0xB1F8);                                                   // B370 JMP @#B1F8
    }
    jmp(0xB374);                                                       // B1FA JMP @#B374
    tst(post(SP), 0xB376);                                             // B374 TST (SP)+
    rts();                                                             // B376 RTS PC
}

// ---------------------------------------------------------------------------------------------
// Object motion.

// frame_velocity: Rd = the signed frame byte at (R0)+ x 16, through the second reserved word.
void frame_velocity(u16 pc, int d) {
    auto a = [pc](int k) { return static_cast<u16>(pc + k); };
    movb(post(0), pre(SP), a(2));                                      // MOVB (R0)+,-(SP)
    tstb(ind(SP), a(4));                                               // TSTB (SP)
    sxt(idx(SP, 4), a(8));                                             // SXT 4(SP)
    movb(post(SP), idx(SP, 2), a(12));                                 // MOVB (SP)+,2(SP)
    asl(idx(SP, 2), a(16));                                            // ASL 2(SP)
    asl(idx(SP, 2), a(20));                                            // ASL 2(SP)
    mov(idx(SP, 2), reg(d), a(24));                                    // MOV 2(SP),Rd
    asl(reg(d), a(26));                                                // ASL Rd
    asl(reg(d), a(28));                                                // ASL Rd
}

// F:B378: steps every object's animation, moves objects 4 and up by their velocities (or a
// frame's own step) and sets the screen positions the sprite builder uses.
void move_objects() {
    cmp(pre(SP), pre(SP), 0xB37A);                                     // B378 CMP -(SP),-(SP)
    movb(at(ram::object_chain), reg(5), 0xB37E);                       // B37A MOVB @#chain,R5
    if (bpl(0xB384, 0xB380)) {                                         // B37E BPL B384
        for (;;) {
            tstb(idx(5, ram::obj_type), 0xB388);                       // B384 TSTB 0370(R5)
            if (!bne(0xB38E, 0xB38A)) {                                // B388 BNE B38E
                jmp(0xB4AA);                                           // B38A JMP @#B4AA
            } else {
                mov(reg(5), reg(4), 0xB390);                           // B38E MOV R5,R4
                asl(reg(4), 0xB392);                                   // B390 ASL R4
                mov(idx(4, ram::obj_vx), reg(3), 0xB396);              // B392 MOV 04F0(R4),R3
                mov(idx(4, ram::obj_vy), reg(2), 0xB39A);              // B396 MOV 0570(R4),R2
                mov(reg(5), ind(SP), 0xB39C);                          // B39A MOV R5,(SP)
                add(imm(ram::obj_frame), ind(SP), 0xB3A0);             // B39C ADD #3560,(SP)
                // The animation: a new frame every delay + 1 frames.
                tstb(idx_ind(SP, 0), 0xB3A4);                          // B3A0 TSTB @0(SP)
                bool step = !ble(0xB45C, 0xB3A6);                      // B3A4 BLE B45C
                if (step) {
                    tstb(idx(5, ram::obj_frame2), 0xB3AA);             // B3A6 TSTB 0790(R5)
                    if (!beq(0xB3B2, 0xB3AC)) {                        // B3AA BEQ B3B2
                        decb(idx(5, ram::obj_frame2), 0xB3B0);         // B3AC DECB 0790(R5)
                        br(0xB45C);                                    // B3B0 BR B45C
                        step = false;
                    }
                }
                if (step) {
                    movb(idx_ind(SP, 0), idx(5, ram::obj_frame2), 0xB3B8);  // B3B2 MOVB @0(SP),0790(R5)
                    mov(idx(4, ram::obj_anim), reg(1), 0xB3BC);        // B3B8 MOV 03B0(R4),R1
                    tst(post(1), 0xB3BE);                              // B3BC TST (R1)+
                    incb(idx(5, ram::obj_frame3), 0xB3C2);             // B3BE INCB 07B0(R5)
                    tst(ind(1), 0xB3C4);                               // B3C2 TST (R1)
                    if (!bpl(0xB3DC, 0xB3C6)) {                        // B3C4 BPL B3DC
                        mov(ind(1), reg(1), 0xB3C8);                   // B3C6 MOV (R1),R1
                        bic(imm(0x8000), reg(1), 0xB3CC);              // B3C8 BIC #100000,R1
                        clrb(idx(5, ram::obj_frame3), 0xB3D0);         // B3CC CLRB 07B0(R5)
                        bitb(imm(0x20), idx(5, ram::obj_flags2), 0xB3D6);  // B3D0 BITB #40,04B0(R5)
                        if (!beq(0xB3DC, 0xB3D8))                      // B3D6 BEQ B3DC
                            clrb(idx_ind(SP, 0), 0xB3DC);              // B3D8 CLRB @0(SP)
                    }
                    bitb(imm(0x01), idx(5, ram::obj_flags), 0xB3E2);   // B3DC BITB #1,0490(R5)
                    if (!beq(0xB452, 0xB3E4)) {                        // B3E2 BEQ B452
                        // The frame's movement prefix replaces the velocity for this frame.
                        mov(ind(1), reg(0), 0xB3E6);                   // B3E4 MOV (R1),R0
                        add(imm(0x3FFD), reg(0), 0xB3EA);              // B3E6 ADD #37775,R0
                        mov(imm(FRAME_BANK_A), at(io::BANK_A), 0xB3F0);  // B3EA MOV #30000,@#1400
                        mov(imm(FRAME_BANK_B), at(io::BANK_B), 0xB3F6);  // B3F0 MOV #32000,@#1402
                        frame_velocity(0xB3F6, 3);                     // B3F6-B410
                        frame_velocity(0xB412, 2);                     // B412-B42C
                        tstb(ind(0), 0xB430);                          // B42E TSTB (R0)
                        if (!beq(0xB448, 0xB432)) {                    // B430 BEQ B448
                            movb(ind(0), pre(SP), 0xB434);             // B432 MOVB (R0),-(SP)
                            clrb(idx(SP, 1), 0xB438);                  // B434 CLRB 1(SP)
                            sub(post(SP), idx(4, ram::obj_info), 0xB43C);  // B438 SUB (SP)+,0430(R4)
                            movb(idx_ind(SP, 0), pre(SP), 0xB440);     // B43C MOVB @0(SP),-(SP)
                            clrb(idx(SP, 1), 0xB444);                  // B440 CLRB 1(SP)
                            add(post(SP), idx(4, ram::obj_info), 0xB448);  // B444 ADD (SP)+,0430(R4)
                        }
                        type_bank_registers(0xB448);                   // B448, B44C
                    }
                    mov(reg(1), idx(4, ram::obj_anim), 0xB456);        // B452 MOV R1,03B0(R4)
                    bisb(imm(0x18), idx(5, ram::obj_flags), 0xB45C);   // B456 BISB #30,0490(R5)
                }
                // The move: objects 4 and up only.
                cmp(reg(5), imm(4), 0xB460);                           // B45C CMP R5,#4
                if (!blt(0xB472, 0xB462)) {                            // B460 BLT B472
                    add(reg(3), idx(4, ram::obj_x), 0xB466);           // B462 ADD R3,06F0(R4)
                    add(reg(2), idx(4, ram::obj_y), 0xB46A);           // B466 ADD R2,0730(R4)
                    add(idx(4, ram::obj_vz), idx(4, ram::obj_height), 0xB470);  // B46A
                    br(0xB478);                                        // B470 BR B478
                } else {
                    bisb(imm(0x18), idx(5, ram::obj_flags), 0xB478);   // B472 BISB #30,0490(R5)
                }
                // Screen position and the y change in whole rows of 8.
                mov(idx(4, ram::obj_x), reg(0), 0xB47C);               // B478 MOV 06F0(R4),R0
                sub(at(ram::scroll_x), reg(0), 0xB480);                // B47C SUB @#scroll_x,R0
                mov(reg(0), idx(4, ram::obj_screen_x), 0xB484);        // B480 MOV R0,0630(R4)
                mov(idx(4, ram::obj_y), reg(0), 0xB488);               // B484 MOV 0730(R4),R0
                add(at(ram::scroll_y), reg(0), 0xB48C);                // B488 ADD @#scroll_y,R0
                add(idx(4, ram::obj_height), reg(0), 0xB490);          // B48C ADD 06B0(R4),R0
                mov(reg(0), reg(1), 0xB492);                           // B490 MOV R0,R1
                bic(imm(7), reg(1), 0xB496);                           // B492 BIC #7,R1
                mov(idx(4, ram::obj_screen_y), reg(2), 0xB49A);        // B496 MOV 0670(R4),R2
                bic(imm(7), reg(2), 0xB49E);                           // B49A BIC #7,R2
                mov(reg(1), idx(4, ram::obj_dy), 0xB4A2);              // B49E MOV R1,05F0(R4)
                sub(reg(2), idx(4, ram::obj_dy), 0xB4A6);              // B4A2 SUB R2,05F0(R4)
                mov(reg(0), idx(4, ram::obj_screen_y), 0xB4AA);        // B4A6 MOV R0,0670(R4)
            }
            dec(reg(5), 0xB4AC);                                       // B4AA DEC R5
            if (bmi(0xB4B2, 0xB4AE)) break;                            // B4AC BMI B4B2
            jmp(0xB384);                                               // B4AE JMP @#B384
        }
    } else {
        jmp(0xB4B2);                                                   // B380 JMP @#B4B2
    }
    cmp(post(SP), post(SP), 0xB4B4);                                   // B4B2 CMP (SP)+,(SP)+
    rts();                                                             // B4B4 RTS PC
}

// F:BA2E clear_objects_and_text: with every interrupt masked, clears the motion-object RAM
// and all object, sprite-list and piece-queue RAM; entry 127 links to itself, both lists are
// empty. Returns at priority 0 with R0 = 0x0995.
u16 clear_objects_and_text(const Args&) {
    mov(reg(1), pre(SP), 0xBA30);                                      // BA2E MOV R1,-(SP)
    mtps_imm(0xE0, 0xBA34);                                            // BA30 MTPS #340
    select_video_page0(0xBA38);                                        // BA34 JSR: page 0
    jsr(0xBA3C, CLEAR_TEXT_RAM);                                       // BA38 JSR PC,@#8D3E
    mov(imm(ram::obj_type), reg(0), 0xBA40);                           // BA3C MOV #1560,R0
    do {
        clrb(post(0), 0xBA42);                                         // BA40 CLRB (R0)+
        cmp(reg(0), imm(ram::frozen), 0xBA46);                         // BA42 CMP R0,#4625
    } while (bne(0xBA40, 0xBA48));                                     // BA46 BNE BA40
    mov(imm(0x03F8), reg(1), 0xBA4C);                                  // BA48 MOV #1770,R1
    mov(reg(1), at(MO_BASE + 8 * 127 + 6), 0xBA50);                    // BA4C MOV R1,@#3BFE
    // Both heads as one word: a list 1 head left at 0 would hold id 0 linked to itself, and
    // the next list-1 rebuild or link would walk it for ever.
    set_w(ram::sprite_heads, 0xFFFF, 0xBA56);                          // BA50 MOV #177777,@#0988
    mtps_imm(0, 0xBA5A);                                               // BA56 MTPS #0
    mov(post(SP), reg(1), 0xBA5C);                                     // BA5A MOV (SP)+,R1
    rts();                                                             // BA5C RTS PC
    return T.r[0];
}

// ---------------------------------------------------------------------------------------------
// The sprite-piece queue and the object chain.

// F:B4B6 show_object: stack argument 0 the slot (bit 7: no sprite pieces). Raises or
// recomputes object_chain, sets the piece count and first screen position, marks the slot
// shown. R0 = 2 x slot.
u16 show_object(const Args&) {
    c_save(3, 0xB4BA);                                                 // B4B6 JSR R1,@#F152
    mov(at(ram::bank_a_copy), reg(2), 0xB4BE);                         // B4BA MOV @#copy A,R2
    mov(at(ram::bank_b_copy), reg(3), 0xB4C2);                         // B4BE MOV @#copy B,R3
    clr(at(ram::bank_a_copy), 0xB4C6);                                 // B4C2 CLR @#copy A
    clr(at(io::BANK_A), 0xB4CA);                                       // B4C6 CLR @#1400
    mov(imm(TYPE_BANK_B), at(ram::bank_b_copy), 0xB4D0);               // B4CA MOV #2000,@#copy B
    mov(imm(TYPE_BANK_B), at(io::BANK_B), 0xB4D6);                     // B4D0 MOV #2000,@#1402
    mov(idx(SP, 12), reg(4), 0xB4DA);                                  // B4D6 MOV 14(SP),R4
    mov(reg(4), reg(1), 0xB4DC);                                       // B4DA MOV R4,R1
    bic(imm(0x80), reg(1), 0xB4E0);                                    // B4DC BIC #200,R1
    movb(at(ram::object_chain), reg(0), 0xB4E4);                       // B4E0 MOVB @#chain,R0
    cmp(reg(1), reg(0), 0xB4E6);                                       // B4E4 CMP R1,R0
    if (!blt(0xB4EE, 0xB4E8)) {                                        // B4E6 BLT B4EE
        movb(reg(1), at(ram::object_chain), 0xB4EC);                   // B4E8 MOVB R1,@#chain
        br(0xB50A);                                                    // B4EC BR B50A
    } else {
        tst(reg(0), 0xB4F0);                                           // B4EE TST R0
        if (!bmi(0xB50A, 0xB4F2)) {                                    // B4F0 BMI B50A
            for (;;) {
                tstb(idx(0, ram::obj_type), 0xB4F6);                   // B4F2 TSTB 0370(R0)
                bool hit = bne(0xB506, 0xB4F8);                        // B4F6 BNE B506
                if (!hit) {
                    bitb(imm(0x86), idx(0, ram::obj_flags), 0xB4FE);   // B4F8 BITB #206,0490(R0)
                    hit = bne(0xB506, 0xB500);                         // B4FE BNE B506
                }
                if (hit) {
                    movb(reg(0), at(ram::object_chain), 0xB50A);       // B506 MOVB R0,@#chain
                    break;
                }
                dec(reg(0), 0xB502);                                   // B500 DEC R0
                if (!bpl(0xB4F2, 0xB504)) {                            // B502 BPL B4F2
                    br(0xB50A);                                        // B504 BR B50A
                    break;
                }
            }
        }
    }
    cmp(reg(4), reg(1), 0xB50C);                                       // B50A CMP R4,R1
    if (!bne(0xB51C, 0xB50E)) {                                        // B50C BNE B51C
        clr(reg(0), 0xB510);                                           // B50E CLR R0
        bisb(idx(1, ram::obj_type), reg(0), 0xB514);                   // B510 BISB 0370(R1),R0
        movb(idx(0, TYPE_PIECE_COUNTS), idx(1, ram::obj_sprite_req), 0xB51A);  // B514
        br(0xB520);                                                    // B51A BR B520
    } else {
        clrb(idx(1, ram::obj_sprite_req), 0xB520);                     // B51C CLRB 04D0(R1)
    }
    mov(reg(1), reg(0), 0xB522);                                       // B520 MOV R1,R0
    asl(reg(0), 0xB524);                                               // B522 ASL R0
    mov(idx(0, ram::obj_x), idx(0, ram::obj_screen_x), 0xB52A);        // B524 MOV 06F0(R0),0630(R0)
    sub(at(ram::scroll_x), idx(0, ram::obj_screen_x), 0xB530);         // B52A SUB @#scroll_x,0630(R0)
    mov(at(ram::scroll_y), idx(0, ram::obj_screen_y), 0xB536);         // B530 MOV @#scroll_y,0670(R0)
    add(idx(0, ram::obj_y), idx(0, ram::obj_screen_y), 0xB53C);        // B536 ADD 0730(R0),0670(R0)
    clr(idx(0, ram::obj_dy), 0xB540);                                  // B53C CLR 05F0(R0)
    bisb(imm(0x80), idx(1, ram::obj_flags), 0xB546);                   // B540 BISB #200,0490(R1)
    // The allocation mark is given up only when no interrupt priority is raised.
    mfps(0, 0xB548);                                                   // B546 MFPS R0
    bit(imm(0xE0), reg(0), 0xB54C);                                    // B548 BIT #340,R0
    if (!bne(0xB554, 0xB54E)) set_b(ram::alloc_slot, 0xFF, 0xB554);    // B54C BNE; B54E MOVB
    mov(reg(2), at(ram::bank_a_copy), 0xB558);                         // B554 MOV R2,@#copy A
    mov(reg(3), at(ram::bank_b_copy), 0xB55C);                         // B558 MOV R3,@#copy B
    mov(at(ram::bank_a_copy), at(io::BANK_A), 0xB562);                 // B55C MOV @#copy A,@#1400
    mov(at(ram::bank_b_copy), at(io::BANK_B), 0xB568);                 // B562 MOV @#copy B,@#1402
    mov(reg(1), reg(0), 0xB56A);                                       // B568 MOV R1,R0
    asl(reg(0), 0xB56C);                                               // B56A ASL R0
    c_restore(3);                                                      // B56C RTS PC (restore)
    return T.r[0];
}

// F:B602 queue_piece_count: stack argument 0 the type, 1 the slot. Takes a free queue entry
// (4 down to 1) with interrupts masked; a full queue drops the request (R0 = 0x0400).
u16 queue_piece_count(const Args&) {
    c_save(4, 0xB606);                                                 // B602 JSR R1,@#F162
    mov(at(ram::bank_a_copy), reg(4), 0xB60A);                         // B606 MOV @#copy A,R4
    mov(at(ram::bank_b_copy), reg(5), 0xB60E);                         // B60A MOV @#copy B,R5
    clr(at(ram::bank_a_copy), 0xB612);                                 // B60E CLR @#copy A
    clr(at(io::BANK_A), 0xB616);                                       // B612 CLR @#1400
    mov(imm(TYPE_BANK_B), reg(0), 0xB61A);                             // B616 MOV #2000,R0
    mov(reg(0), at(ram::bank_b_copy), 0xB61E);                         // B61A MOV R0,@#copy B
    mov(reg(0), at(io::BANK_B), 0xB622);                               // B61E MOV R0,@#1402
    mtps_imm(0xE0, 0xB626);                                            // B622 MTPS #340
    mov(imm(4), reg(1), 0xB62A);                                       // B626 MOV #4,R1
    do {
        tstb(idx(1, ram::piece_queue_slots - 1), 0xB62E);              // B62A TSTB 0989(R1)
        if (!bne(0xB652, 0xB630)) {                                    // B62E BNE B652
            movb(idx(SP, 16), idx(1, ram::piece_queue_slots - 1), 0xB636);  // B630 MOVB 20(SP),0989(R1)
            mov(idx(SP, 14), reg(2), 0xB63A);                          // B636 MOV 16(SP),R2
            movb(idx(2, TYPE_PIECE_COUNTS), idx(1, ram::piece_queue_counts - 1), 0xB640);  // B63A
            mov(idx(SP, 16), reg(2), 0xB644);                          // B640 MOV 20(SP),R2
            bisb(imm(0x60), idx(2, ram::obj_flags), 0xB64A);           // B644 BISB #140,0490(R2)
            incb(at(ram::sprite_req_count), 0xB64E);                   // B64A INCB @#0992
            mov(reg(2), reg(0), 0xB650);                               // B64E MOV R2,R0
            br(0xB654);                                                // B650 BR B654
            break;
        }
    } while (sob(1, 0xB62A, 0xB654));                                  // B652 SOB R1,B62A
    mtps_imm(0, 0xB658);                                               // B654 MTPS #0
    mov(reg(4), at(ram::bank_a_copy), 0xB65C);                         // B658 MOV R4,@#copy A
    mov(reg(5), at(ram::bank_b_copy), 0xB660);                         // B65C MOV R5,@#copy B
    mov(at(ram::bank_a_copy), at(io::BANK_A), 0xB666);                 // B660 MOV @#copy A,@#1400
    mov(at(ram::bank_b_copy), at(io::BANK_B), 0xB66C);                 // B666 MOV @#copy B,@#1402
    c_restore(4);                                                      // B66C RTS PC (restore)
    return T.r[0];
}

// F:B03C: the list-1 half of the piece queue: each waiting entry's count goes to its object,
// whose list-1 chain is relinked with it; the entry is freed once list 0 has taken it too.
void apply_queued_piece_counts() {
    tstb(at(ram::sprite_req_count), 0xB040);                           // B03C TSTB @#0992
    if (!beq(0xB090, 0xB042)) {                                        // B040 BEQ B090
        mov(imm(4), reg(2), 0xB046);                                   // B042 MOV #4,R2
        do {
            movb(idx(2, ram::piece_queue_slots - 1), reg(1), 0xB04A);  // B046 MOVB 0989(R2),R1
            if (beq(0xB08E, 0xB04C)) continue;                         // B04A BEQ B08E
            movb(idx(2, ram::piece_queue_counts - 1), idx(1, ram::obj_sprite_req), 0xB052);  // B04C
            bitb(imm(0x04), idx(1, ram::obj_flags), 0xB058);           // B052 BITB #4,0490(R1)
            if (!beq(0xB078, 0xB05A)) {                                // B058 BEQ B078
                mov(reg(1), reg(3), 0xB05C);                           // B05A MOV R1,R3
                add(imm(32), reg(3), 0xB060);                          // B05C ADD #40,R3
                mov(imm(1), pre(SP), 0xB064);                          // B060 MOV #1,-(SP)
                mov(reg(3), pre(SP), 0xB066);                          // B064 MOV R3,-(SP)
                jsr(0xB06A, UNLINK_SPRITES);                           // B066 JSR PC,@#ACE6
                mov(imm(1), ind(SP), 0xB06E);                          // B06A MOV #1,(SP)
                mov(reg(3), pre(SP), 0xB070);                          // B06E MOV R3,-(SP)
                jsr(0xB074, LINK_SPRITES);                             // B070 JSR PC,@#AE02
                add(imm(6), reg(SP), 0xB078);                          // B074 ADD #6,SP
            }
            bicb(imm(0x40), idx(1, ram::obj_flags), 0xB07E);           // B078 BICB #100,0490(R1)
            bitb(imm(0x20), idx(1, ram::obj_flags), 0xB084);           // B07E BITB #40,0490(R1)
            if (!bne(0xB08E, 0xB086)) {                                // B084 BNE B08E
                decb(at(ram::sprite_req_count), 0xB08A);               // B086 DECB @#0992
                clrb(idx(2, ram::piece_queue_slots - 1), 0xB08E);      // B08A CLRB 0989(R2)
            }
        } while (sob(2, 0xB046, 0xB090));                              // B08E SOB R2,B046
    }
    rts();                                                             // B090 RTS PC
}

// ---------------------------------------------------------------------------------------------
// Number printing.

// Subtracts the 32-bit power at R1 from R3:R2 as often as it goes (low word, borrow, high
// word; a borrow undoes the last subtraction), counting in R0 when `count`. pc: the first SUB.
void subtract_power(u16 pc, bool count) {
    auto a = [pc](int k) { return static_cast<u16>(pc + k); };
    const int undo = count ? 0x10 : 0x0C, low = count ? 0x12 : 0x0E;
    for (;;) {
        sub(idx(1, 2), reg(2), a(4));                                  // SUB 2(R1),R2
        sbc(reg(3), a(6));                                             // SBC R3
        if (bcs(a(low), a(8))) break;                                  // BCS undo low
        sub(ind(1), reg(3), a(10));                                    // SUB (R1),R3
        if (count) {
            if (bcs(a(undo), a(12))) {                                 // BCS undo high
                add(ind(1), reg(3), a(undo + 2));                      // ADD (R1),R3
                break;
            }
            inc(reg(0), a(14));                                        // INC R0
            br(pc);                                                    // BR loop
        } else {
            if (bcc(pc, a(12))) continue;                              // BCC loop
            add(ind(1), reg(3), a(undo + 2));                          // ADD (R1),R3
            break;
        }
    }
    add(idx(1, 2), reg(2), a(low + 4));                                // ADD 2(R1),R2
    adc(reg(3), a(low + 6));                                           // ADC R3
}

// Draws R0 with the small font (R4 bit 15 clear) or `large` with the large one.
void draw_by_font(u16 pc, u16 large) {
    auto a = [pc](int k) { return static_cast<u16>(pc + k); };
    tst(reg(4), a(2));                                                 // TST R4
    if (bpl(a(10), a(4))) {                                            // BPL small
        jsr_rel(a(14), PUT_SMALL_CHAR);                                // JSR PC,put_small_char
    } else {
        jsr_rel(a(8), large);                                          // JSR PC,large
        br(a(14));                                                     // BR on
    }
}

// F:BA9E print_number: the five stack words (separators, minimum digits, width, value high,
// value low) and the font in R0 bit 15; prints at text_cursor on video page 0.
void print_number() {
    c_save(4, 0xBAA2);                                                 // BA9E JSR R1,@#F162
    mov(reg(0), pre(SP), 0xBAA4);                                      // BAA2 MOV R0,-(SP)
    select_video_page0_rel(0xBAA8);                                    // BAA4 JSR: page 0
    mov(post(SP), reg(4), 0xBAAA);                                     // BAA8 MOV (SP)+,R4
    mov(idx(SP, 22), reg(2), 0xBAAE);                                  // BAAA MOV 26(SP),R2
    mov(idx(SP, 20), reg(3), 0xBAB2);                                  // BAAE MOV 24(SP),R3
    bisb(idx(SP, 18), reg(4), 0xBAB6);                                 // BAB2 BISB 22(SP),R4
    cmpb(reg(4), imm(10), 0xBABA);                                     // BAB6 CMPB R4,#12
    if (!blos(0xBAC2, 0xBABC)) {                                       // BABA BLOS BAC2
        clrb(reg(4), 0xBABE);                                          // BABC CLRB R4
        bisb(imm(10), reg(4), 0xBAC2);                                 // BABE BISB #12,R4
    }
    movb(idx(SP, 16), reg(0), 0xBAC6);                                 // BAC2 MOVB 20(SP),R0
    if (!bne(0xBACC, 0xBAC8)) mov(imm(0x8001), reg(0), 0xBACC);        // BAC6 BNE; BAC8 MOV
    movb(reg(4), reg(5), 0xBACE);                                      // BACC MOVB R4,R5
    sub(reg(0), reg(5), 0xBAD0);                                       // BACE SUB R0,R5
    movb(reg(4), reg(1), 0xBAD2);                                      // BAD0 MOVB R4,R1
    asl(reg(1), 0xBAD4);                                               // BAD2 ASL R1
    asl(reg(1), 0xBAD6);                                               // BAD4 ASL R1
    add(imm(POWER_TABLE), reg(1), 0xBADA);                             // BAD6 ADD #BA6A,R1
    // A value of w digits or more: no fillers, and the value is taken modulo 10^w.
    cmp(ind(1), reg(3), 0xBADC);                                       // BADA CMP (R1),R3
    bool fits = bcs(0xBAE6, 0xBADE);                                   // BADC BLO BAE6
    if (!fits && !bhi(0xBB1E, 0xBAE0)) {                               // BADE BHI BB1E
        cmp(idx(1, 2), reg(2), 0xBAE4);                                // BAE0 CMP 2(R1),R2
        fits = !bhi(0xBB1E, 0xBAE6);                                   // BAE4 BHI BB1E
    }
    if (fits) {
        clrb(reg(5), 0xBAE8);                                          // BAE6 CLRB R5
        mov(reg(1), reg(0), 0xBAEA);                                   // BAE8 MOV R1,R0
        bool subtract = true;
        for (;;) {
            cmp(reg(1), imm(POWER_9), 0xBAEE);                         // BAEA CMP R1,#BA8E
            if (bhi(0xBB16, 0xBAF0)) {                                 // BAEE BHI BB16
                subtract = false;
                break;
            }
            if (beq(0xBB02, 0xBAF2)) break;                            // BAF0 BEQ BB02
            cmp(post(1), post(1), 0xBAF4);                             // BAF2 CMP (R1)+,(R1)+
            cmp(ind(1), reg(3), 0xBAF6);                               // BAF4 CMP (R1),R3
            if (bcs(0xBAEA, 0xBAF8)) continue;                         // BAF6 BLO BAEA
            bool back = bhi(0xBB00, 0xBAFA);                           // BAF8 BHI BB00
            if (!back) {
                cmp(idx(1, 2), reg(2), 0xBAFE);                        // BAFA CMP 2(R1),R2
                back = !blos(0xBAEA, 0xBB00);                          // BAFE BLOS BAEA
            }
            if (back) {
                cmp(pre(1), pre(1), 0xBB02);                           // BB00 CMP -(R1),-(R1)
                break;
            }
        }
        for (;;) {
            if (subtract) subtract_power(0xBB02, false);               // BB02-BB14
            subtract = true;
            cmp(pre(1), pre(1), 0xBB18);                               // BB16 CMP -(R1),-(R1)
            cmp(reg(1), reg(0), 0xBB1A);                               // BB18 CMP R1,R0
            if (bcc(0xBB02, 0xBB1C)) continue;                         // BB1A BHIS BB02
            cmp(post(1), post(1), 0xBB1E);                             // BB1C CMP (R1)+,(R1)+
            break;
        }
    }
    decb(reg(4), 0xBB20);                                              // BB1E DECB R4
    // One digit position a pass, n (R4 low byte) from w - 1 down to 0; with w = 0 the one
    // pass prints the last digit.
    do {
        tstb(reg(4), 0xBB22);                                          // BB20 TSTB R4
        enum { PRINT_DIGIT, SEPARATOR, COUNT, SKIP } next = PRINT_DIGIT;
        if (ble(0xBB6C, 0xBB24)) {                                     // BB22 BLE BB6C
            mov(reg(2), reg(0), 0xBB6E);                               // BB6C MOV R2,R0
            br(0xBB72);                                                // BB6E BR BB72
        } else {
            cmp(pre(1), pre(1), 0xBB26);                               // BB24 CMP -(R1),-(R1)
            clr(reg(0), 0xBB28);                                       // BB26 CLR R0
            subtract_power(0xBB28, true);                              // BB28-BB3E
            tst(reg(0), 0xBB42);                                       // BB40 TST R0
            if (bne(0xBB70, 0xBB44)) {                                 // BB42 BNE BB70
                clrb(reg(5), 0xBB72);                                  // BB70 CLRB R5
            } else {
                decb(reg(5), 0xBB46);                                  // BB44 DECB R5
                if (!bpl(0xBB4C, 0xBB48)) {                            // BB46 BPL BB4C
                    clrb(reg(5), 0xBB4A);                              // BB48 CLRB R5
                    br(0xBB72);                                        // BB4A BR BB72
                } else {
                    tst(reg(5), 0xBB4E);                               // BB4C TST R5
                    if (bmi(0xBBBC, 0xBB50)) {                         // BB4E BMI BBBC
                        next = SKIP;
                    } else {
                        // A leading zero as a filler.
                        clr(reg(0), 0xBB52);                           // BB50 CLR R0
                        tst(reg(4), 0xBB54);                           // BB52 TST R4
                        if (!bpl(0xBB64, 0xBB56)) {                    // BB54 BPL BB64
                            jsr_rel(0xBB5A, DRAW_LARGE_CHAR);          // BB56 JSR PC,draw_large_char
                            tst(idx(SP, 14), 0xBB5E);                  // BB5A TST 16(SP)
                            if (beq(0xBBB8, 0xBB60)) {                 // BB5E BEQ BBB8
                                next = COUNT;
                            } else {
                                clr(reg(0), 0xBB62);                   // BB60 CLR R0
                                br(0xBB8E);                            // BB62 BR BB8E
                                next = SEPARATOR;
                            }
                        } else {
                            jsr_rel(0xBB68, PUT_SMALL_CHAR);           // BB64 JSR PC,put_small_char
                            clr(reg(0), 0xBB6A);                       // BB68 CLR R0
                            br(0xBB8E);                                // BB6A BR BB8E
                            next = SEPARATOR;
                        }
                    }
                }
            }
        }
        if (next == PRINT_DIGIT) {
            add(imm('0'), reg(0), 0xBB76);                             // BB72 ADD #60,R0
            draw_by_font(0xBB76, DRAW_BIG_CHAR);                       // BB76-BB80
            tst(idx(SP, 14), 0xBB88);                                  // BB84 TST 16(SP)
            if (beq(0xBBB8, 0xBB8A)) {                                 // BB88 BEQ BBB8
                next = COUNT;
            } else {
                mov(imm(','), reg(0), 0xBB8E);                         // BB8A MOV #54,R0
                next = SEPARATOR;
            }
        }
        if (next == SEPARATOR) {
            // After the digits of 10^3, 10^6 and 10^9.
            cmp(reg(1), imm(POWER_TABLE + 4 * 3), 0xBB92);             // BB8E CMP R1,#BA76
            bool sep = beq(0xBBA0, 0xBB94);                            // BB92 BEQ BBA0
            if (!sep) {
                cmp(reg(1), imm(POWER_TABLE + 4 * 6), 0xBB98);         // BB94 CMP R1,#BA82
                sep = beq(0xBBA0, 0xBB9A);                             // BB98 BEQ BBA0
            }
            if (!sep) {
                cmp(reg(1), imm(POWER_9), 0xBB9E);                     // BB9A CMP R1,#BA8E
                sep = !bne(0xBBB8, 0xBBA0);                            // BB9E BNE BBB8
            }
            if (sep) {
                tst(reg(4), 0xBBA2);                                   // BBA0 TST R4
                if (!bpl(0xBBB4, 0xBBA4)) {                            // BBA2 BPL BBB4
                    tst(reg(0), 0xBBA6);                               // BBA4 TST R0
                    if (!bne(0xBBAE, 0xBBA8))                          // BBA6 BNE BBAE
                        sub(imm(2), at(ram::text_cursor), 0xBBAE);     // BBA8 SUB #2,@#text_cursor
                    jsr_rel(0xBBB2, DRAW_LARGE_CHAR);                  // BBAE JSR PC,draw_large_char
                    br(0xBBB8);                                        // BBB2 BR BBB8
                } else {
                    jsr_rel(0xBBB8, PUT_SMALL_CHAR);                   // BBB4 JSR PC,put_small_char
                }
            }
        }
        if (next != SKIP) add(imm(0x0100), reg(5), 0xBBBC);            // BBB8 ADD #400,R5
        decb(reg(4), 0xBBBE);                                          // BBBC DECB R4
    } while (bpl(0xBB20, 0xBBC0));                                     // BBBE BPL BB20
    // Fillers after a left-aligned number, up to the field width.
    tst(reg(5), 0xBBC2);                                               // BBC0 TST R5
    if (!bpl(0xBBE8, 0xBBC4)) {                                        // BBC2 BPL BBE8
        mov(reg(5), reg(0), 0xBBC6);                                   // BBC4 MOV R5,R0
        swab(reg(0), 0xBBC8);                                          // BBC6 SWAB R0
        bic(imm(0xFFC0), reg(0), 0xBBCC);                              // BBC8 BIC #177700,R0
        mov(idx(SP, 18), reg(3), 0xBBD0);                              // BBCC MOV 22(SP),R3
        sub(reg(0), reg(3), 0xBBD2);                                   // BBD0 SUB R0,R3
        if (!beq(0xBBE8, 0xBBD4)) {                                    // BBD2 BEQ BBE8
            do {
                clr(reg(0), 0xBBD6);                                   // BBD4 CLR R0
                draw_by_font(0xBBD6, DRAW_LARGE_CHAR);                 // BBD6-BBE0
                dec(reg(3), 0xBBE6);                                   // BBE4 DEC R3
            } while (bgt(0xBBD4, 0xBBE8));                             // BBE6 BGT BBD4
        }
    }
    c_restore(4);                                                      // BBE8 RTS PC (restore)
}

// F:BA96 print_number_small: CLR R0 and on into print_number.
u16 print_number_small(const Args&) {
    clr(reg(0), 0xBA98);                                               // BA96 CLR R0
    br(0xBA9E);                                                        // BA98 BR BA9E
    print_number();
    return T.r[0];
}

// F:BA9A print_number_large: the large font.
u16 print_number_large(const Args&) {
    mov(imm(0x8000), reg(0), 0xBA9E);                                  // BA9A MOV #100000,R0
    print_number();
    return T.r[0];
}


// ---------------------------------------------------------------------------------------------
// The map-object table and places. Place data: window A page 0x1000, window B page 0x1400.

constexpr u16 RESET_OBJECT = 0xB56E;
constexpr u16 COUNT_EVENT = 0xD348;
constexpr u16 LOCATE_MAP_OBJECT = 0xBE10;
constexpr u16 MAP_OBJECT_STATE = 0xBE7C;
constexpr u16 RELEASE_MAP_DEFINITION = 0xBF18;
constexpr u16 ADD_MAP_OBJECT = 0xCE24;
constexpr u16 BIT_MASKS = 0xFC74;            // mask byte of bit k
constexpr u16 PLACE_BANK_A = 0x1000, PLACE_BANK_B = 0x1400;
constexpr u16 PLACE_KINDS = 0x4000;          // byte per place: restriction, lane, pool kind
constexpr u16 PLACE_GROUPS = 0x4560;         // byte per place: group, mode bit, alternating
constexpr u16 PLACE_RECORDS = 0x6040;        // 8 bytes per transient place: two route entries
constexpr u16 TRANSIENT_CELLS = 0x7A00;      // s16 per cell: first place index
constexpr u16 PERSISTENT_PLACE_OFFSET = 0x338;
constexpr u16 TYPE_SHOW_FLAGS = 0x6438;      // type banks: bit 1 no occupancy bit
constexpr u16 TYPE_FLAGS = 0x649D;           // type banks: bit 7 no timer
constexpr u16 TOWN_LIST = 0x6696;            // {type, descriptor} words, ended by type 0xFFFF
constexpr u16 SLOTS = 255;

// cell_entry: Rk (2 x cell) becomes the address of the cell's word in the transient or, for a
// slot of 64 and up, the persistent cell table; R3 = 1 for the persistent one.
void cell_entry(u16 pc, int k) {
    auto a = [pc](int n) { return static_cast<u16>(pc + n); };
    clr(reg(3), a(2));                                                 // CLR R3
    cmp(at(ram::current_map_slot), imm(64), a(8));                     // CMP @#current,#100
    if (!blt(a(20), a(10))) {                                          // BLT +8
        inc(reg(3), a(12));                                            // INC R3
        add(imm(0x180), reg(k), a(16));                                // ADD #600,Rk
        add(imm(0x180), reg(k), a(20));                                // ADD #600,Rk
    }
    add(imm(TRANSIENT_CELLS), reg(k), a(24));                          // ADD #75000,Rk
}

// cell_offset: R2 = the place within the cell of the descriptor in Rv (bits 9-14, minus 64
// with bit 15).
void cell_offset(u16 pc, int v) {
    auto a = [pc](int n) { return static_cast<u16>(pc + n); };
    mov(reg(v), reg(2), a(2));                                         // MOV Rv,R2
    asr(reg(2), a(4));                                                 // ASR R2
    clrb(reg(2), a(6));                                                // CLRB R2
    swab(reg(2), a(8));                                                // SWAB R2
    movb(reg(2), reg(2), a(10));                                       // MOVB R2,R2
}

// A place index split for its bit: MOV Rfrom,Rto; ASR x3; BIC #177770: the register that
// shifts (Rto when `to_divides`, else Rfrom) ends as the byte offset p / 8, the other as p & 7.
void place_bit(u16 pc, int from, int to, bool to_divides) {
    auto a = [pc](int n) { return static_cast<u16>(pc + n); };
    const int div = to_divides ? to : from, bitno = to_divides ? from : to;
    mov(reg(from), reg(to), a(2));                                     // MOV Rfrom,Rto
    asr(reg(div), a(4));                                               // ASR Rdiv
    asr(reg(div), a(6));                                               // ASR Rdiv
    asr(reg(div), a(8));                                               // ASR Rdiv
    bic(imm(0xFFF8), reg(bitno), a(12));                               // BIC #177770,Rbit
}

// F:BE10 locate_map_object: slot_place of current_map_slot (and place_ptr, the place record,
// for a transient slot); R0 = the cell-table word's address. The caller pages the place data.
u16 locate_map_object(const Args&) {
    c_save(2, 0xBE14);                                                 // BE10 JSR R1,@#F144
    mov(at(ram::current_map_slot), reg(0), 0xBE18);                    // BE14 MOV @#current,R0
    asl(reg(0), 0xBE1A);                                               // BE18 ASL R0
    mov(idx(0, ram::map_slot_desc), reg(1), 0xBE1E);                   // BE1A MOV 0AF8(R0),R1
    bic(imm(0x8000), reg(1), 0xBE22);                                  // BE1E BIC #100000,R1
    mov(reg(1), reg(0), 0xBE24);                                       // BE22 MOV R1,R0
    bic(imm(0xFE00), reg(0), 0xBE28);                                  // BE24 BIC #177000,R0
    asl(reg(0), 0xBE2A);                                               // BE28 ASL R0
    cell_entry(0xBE2A, 0);                                             // BE2A-BE40
    cell_offset(0xBE42, 1);                                            // BE42-BE4A
    add(ind(0), reg(2), 0xBE4E);                                       // BE4C ADD (R0),R2
    tst(reg(3), 0xBE50);                                               // BE4E TST R3
    if (!beq(0xBE5C, 0xBE52)) {                                        // BE50 BEQ BE5C
        add(imm(PERSISTENT_PLACE_OFFSET), reg(2), 0xBE56);             // BE52 ADD #1470,R2
        mov(reg(2), at(ram::slot_place), 0xBE5A);                      // BE56 MOV R2,@#slot_place
        br(0xBE70);                                                    // BE5A BR BE70
    } else {
        mov(reg(2), at(ram::slot_place), 0xBE60);                      // BE5C MOV R2,@#slot_place
        mov(reg(2), reg(1), 0xBE62);                                   // BE60 MOV R2,R1
        asl(reg(1), 0xBE64);                                           // BE62 ASL R1
        asl(reg(1), 0xBE66);                                           // BE64 ASL R1
        asl(reg(1), 0xBE68);                                           // BE66 ASL R1
        add(imm(PLACE_RECORDS), reg(1), 0xBE6C);                       // BE68 ADD #60100,R1
        mov(reg(1), at(ram::place_ptr), 0xBE70);                       // BE6C MOV R1,@#place_ptr
    }
    c_restore(2);                                                      // BE70 RTS PC (restore)
    return T.r[0];
}

// F:BE7C map_object_state: whether the place named by the word at place_ptr is free for
// current_map_slot (R0 = 0) or taken; target_place = its index.
u16 map_object_state(const Args&) {
    c_save(2, 0xBE80);                                                 // BE7C JSR R1,@#F144
    mov(at(ram::place_ptr), reg(1), 0xBE84);                           // BE80 MOV @#place_ptr,R1
    mov(ind(1), reg(0), 0xBE86);                                       // BE84 MOV (R1),R0
    mov(reg(0), reg(1), 0xBE88);                                       // BE86 MOV R0,R1
    bic(imm(0xFE00), reg(1), 0xBE8C);                                  // BE88 BIC #177000,R1
    asl(reg(1), 0xBE8E);                                               // BE8C ASL R1
    cell_entry(0xBE8E, 1);                                             // BE8E-BEA4
    mov(ind(1), reg(1), 0xBEA8);                                       // BEA6 MOV (R1),R1
    if (!bpl(0xBEAE, 0xBEAA)) {                                        // BEA8 BPL BEAE
        mov(reg(1), reg(0), 0xBEAC);                                   // BEAA MOV R1,R0 (no places)
        br(0xBF06);                                                    // BEAC BR BF06
    } else {
        cell_offset(0xBEAE, 0);                                        // BEAE-BEB6
        mov(reg(1), reg(0), 0xBEBA);                                   // BEB8 MOV R1,R0
        add(reg(2), reg(0), 0xBEBC);                                   // BEBA ADD R2,R0
        tst(reg(3), 0xBEBE);                                           // BEBC TST R3
        if (!beq(0xBEC4, 0xBEC0))                                      // BEBE BEQ BEC4
            add(imm(PERSISTENT_PLACE_OFFSET), reg(0), 0xBEC4);         // BEC0 ADD #1470,R0
        mov(reg(0), at(ram::target_place), 0xBEC8);                    // BEC4 MOV R0,@#target_place
        movb(idx(0, PLACE_GROUPS), reg(1), 0xBECC);                    // BEC8 MOVB 4560(R0),R1
        bic(imm(0xFFF0), reg(1), 0xBED0);                              // BECC BIC #177760,R1
        if (!beq(0xBEEE, 0xBED2)) {                                    // BED0 BEQ BEEE
            // A grouped place: free when nobody or this slot holds the group.
            clr(reg(2), 0xBED4);                                       // BED2 CLR R2
            bisb(idx(1, ram::group_holder - 1), reg(2), 0xBED8);       // BED4 BISB 0E6D(R1),R2
            bool free = beq(0xBEEA, 0xBEDA);                           // BED8 BEQ BEEA
            if (!free) {
                mov(at(ram::current_map_slot), reg(1), 0xBEDE);        // BEDA MOV @#current,R1
                inc(reg(1), 0xBEE0);                                   // BEDE INC R1
                cmp(reg(2), reg(1), 0xBEE2);                           // BEE0 CMP R2,R1
                free = beq(0xBEEA, 0xBEE4);                            // BEE2 BEQ BEEA
            }
            if (free) {
                clr(reg(0), 0xBEEC);                                   // BEEA CLR R0
                br(0xBF06);                                            // BEEC BR BF06
            } else {
                mov(imm(1), reg(0), 0xBEE8);                           // BEE4 MOV #1,R0
                br(0xBF06);                                            // BEE8 BR BF06
            }
        } else {
            // Its own occupancy bit, sign-extended.
            place_bit(0xBEEE, 0, 1, true);                             // BEEE-BEF6
            movb(idx(0, BIT_MASKS), reg(2), 0xBEFE);                   // BEFA MOVB FC74(R0),R2
            com(reg(2), 0xBF00);                                       // BEFE COM R2
            movb(idx(1, ram::place_occupied), reg(0), 0xBF04);         // BF00 MOVB 0CF6(R1),R0
            bic(reg(2), reg(0), 0xBF06);                               // BF04 BIC R2,R0
        }
    }
    c_restore(2);                                                      // BF06 RTS PC (restore)
    return T.r[0];
}

// F:BF18 release_map_definition: frees the place of current_map_slot (its group holder and its
// occupancy bit). Leaves the place data paged in.
u16 release_map_definition(const Args&) {
    mov(reg(1), pre(SP), 0xBF1A);                                      // BF18 MOV R1,-(SP)
    select_bank_a(0xBF1A, PLACE_BANK_A);                               // BF1A
    select_bank_b(0xBF26, PLACE_BANK_B);                               // BF26
    jsr(0xBF36, LOCATE_MAP_OBJECT);                                    // BF32 JSR PC,@#BE10
    mov(at(ram::slot_place), reg(0), 0xBF3A);                          // BF36 MOV @#slot_place,R0
    movb(idx(0, PLACE_GROUPS), reg(1), 0xBF3E);                        // BF3A MOVB 4560(R0),R1
    bic(imm(0xFFF0), reg(1), 0xBF42);                                  // BF3E BIC #177760,R1
    if (!beq(0xBF48, 0xBF44)) clrb(idx(1, ram::group_holder - 1), 0xBF48);  // BF42 BEQ; BF44 CLRB
    place_bit(0xBF48, 0, 1, true);                                     // BF48-BF50
    bicb(idx(0, BIT_MASKS), idx(1, ram::place_occupied), 0xBF5A);      // BF54 BICB FC74(R0),0CF6(R1)
    mov(post(SP), reg(1), 0xBF5C);                                     // BF5A MOV (SP)+,R1
    rts();                                                             // BF5C RTS PC
    return T.r[0];
}

// F:CF5E remove_map_object: stack argument 0 the slot. Frees its sprite object when shown,
// its place, its timer (transient) or gives it back to its pool (persistent), and the slot.
// R0 = the place's kind byte.
u16 remove_map_object(const Args&) {
    mov(reg(1), pre(SP), 0xCF60);                                      // CF5E MOV R1,-(SP)
    mov(idx(SP, 4), at(ram::current_map_slot), 0xCF66);                // CF60 MOV 4(SP),@#current
    mov(at(ram::current_map_slot), reg(0), 0xCF6A);                    // CF66 MOV @#current,R0
    asl(reg(0), 0xCF6C);                                               // CF6A ASL R0
    tst(idx(0, ram::map_slot_desc), 0xCF70);                           // CF6C TST 0AF8(R0)
    if (!bpl(0xCF86, 0xCF72)) {                                        // CF70 BPL CF86
        mov(at(ram::current_map_slot), reg(1), 0xCF76);                // CF72 MOV @#current,R1
        movb(idx(1, ram::map_slot_type), reg(0), 0xCF7A);              // CF76 MOVB 09B8(R1),R0
        bic(imm(0xFFC0), reg(0), 0xCF7E);                              // CF7A BIC #177700,R0
        mov(reg(0), pre(SP), 0xCF80);                                  // CF7E MOV R0,-(SP)
        jsr(0xCF84, RESET_OBJECT);                                     // CF80 JSR PC,@#B56E
        drop(0xCF84);                                                  // CF84 TST (SP)+
    }
    jsr(0xCF8A, RELEASE_MAP_DEFINITION);                               // CF86 JSR PC,@#BF18
    mov(at(ram::current_map_slot), reg(0), 0xCF8E);                    // CF8A MOV @#current,R0
    cmp(reg(0), imm(64), 0xCF92);                                      // CF8E CMP R0,#100
    if (!bge(0xCF9A, 0xCF94)) {                                        // CF92 BGE CF9A
        clrb(idx(0, ram::map_slot_timer), 0xCF98);                     // CF94 CLRB 0AB8(R0)
        br(0xCFAE);                                                    // CF98 BR CFAE
    } else {
        mov(at(ram::slot_place), reg(1), 0xCF9E);                      // CF9A MOV @#slot_place,R1
        movb(idx(1, PLACE_KINDS), reg(1), 0xCFA2);                     // CF9E MOVB 4000(R1),R1
        bic(imm(0xFFF0), reg(1), 0xCFA6);                              // CFA2 BIC #177760,R1
        mov(reg(1), pre(SP), 0xCFA8);                                  // CFA6 MOV R1,-(SP)
        jsr(0xCFAC, COUNT_EVENT);                                      // CFA8 JSR PC,@#D348
        drop(0xCFAC);                                                  // CFAC TST (SP)+
    }
    mov(at(ram::current_map_slot), reg(0), 0xCFB2);                    // CFAE MOV @#current,R0
    clrb(idx(0, ram::map_slot_type), 0xCFB6);                          // CFB2 CLRB 09B8(R0)
    asl(reg(0), 0xCFB8);                                               // CFB6 ASL R0
    clr(idx(0, ram::map_slot_desc), 0xCFBC);                           // CFB8 CLR 0AF8(R0)
    mov(at(ram::slot_place), reg(0), 0xCFC0);                          // CFBC MOV @#slot_place,R0
    movb(idx(0, PLACE_KINDS), reg(0), 0xCFC4);                         // CFC0 MOVB 4000(R0),R0
    mov(post(SP), reg(1), 0xCFC6);                                     // CFC4 MOV (SP)+,R1
    rts();                                                             // CFC6 RTS PC
    return T.r[0];
}

// F:CE24 add_map_object: stack argument 0 the persistent flag, 1 the descriptor, 2 the type.
// Takes the lowest free slot of the range for a free place: R0 = 0 (current_map_slot = the
// slot), or 0xFFFF with nothing changed but the work words.
u16 add_map_object(const Args&) {
    c_save(4, 0xCE28);                                                 // CE24 JSR R1,@#F162
    mov(at(ram::bank_a_copy), pre(SP), 0xCE2C);                        // CE28 MOV @#copy A,-(SP)
    mov(at(ram::bank_b_copy), pre(SP), 0xCE30);                        // CE2C MOV @#copy B,-(SP)
    select_bank_a(0xCE30, PLACE_BANK_A);                               // CE30
    select_bank_b(0xCE3C, PLACE_BANK_B);                               // CE3C
    mov(reg(SP), reg(0), 0xCE4A);                                      // CE48 MOV SP,R0
    add(imm(20), reg(0), 0xCE4E);                                      // CE4A ADD #24,R0
    mov(reg(0), at(ram::place_ptr), 0xCE52);                           // CE4E MOV R0,@#place_ptr
    clr(reg(5), 0xCE54);                                               // CE52 CLR R5
    tst(idx(SP, 18), 0xCE58);                                          // CE54 TST 22(SP)
    if (!bne(0xCE68, 0xCE5A)) {                                        // CE58 BNE CE68
        inc(reg(5), 0xCE5C);                                           // CE5A INC R5
        clr(reg(4), 0xCE5E);                                           // CE5C CLR R4
        mov(imm(ram::transient_top), reg(3), 0xCE62);                  // CE5E MOV #transient_top,R3
        clr(at(ram::current_map_slot), 0xCE66);                        // CE62 CLR @#current
        br(0xCE78);                                                    // CE66 BR CE78
    } else {
        clr(reg(4), 0xCE6A);                                           // CE68 CLR R4
        bisb(at(ram::first_persistent_slot), reg(4), 0xCE6E);          // CE6A BISB @#first,R4
        mov(imm(ram::persistent_top), reg(3), 0xCE72);                 // CE6E MOV #persistent_top,R3
        set_w(ram::current_map_slot, 64, 0xCE78);                      // CE72 MOV #100,@#current
    }
    jsr(0xCE7C, MAP_OBJECT_STATE);                                     // CE78 JSR PC,@#BE7C
    tst(reg(0), 0xCE7E);                                               // CE7C TST R0
    bool refused = bne(0xCF2E, 0xCE80);                                // CE7E BNE CF2E
    if (!refused) {
        // The lowest free slot from the start. The search has no bound; past the last slot the
        // add is refused by a guard of the port's own, which charges nothing.
        for (;;) {
            if (T.r[4] >= SLOTS) {
                refused = true;
                resume_at(0xCF2E);
                break;
            }
            tstb(idx(4, ram::map_slot_type), 0xCE84);                  // CE80 TSTB 09B8(R4)
            if (beq(0xCE8A, 0xCE86)) break;                            // CE84 BEQ CE8A
            inc(reg(4), 0xCE88);                                       // CE86 INC R4
            br(0xCE80);                                                // CE88 BR CE80
        }
    }
    if (!refused) {
        mov(reg(4), reg(0), 0xCE8C);                                   // CE8A MOV R4,R0
        asl(reg(0), 0xCE8E);                                           // CE8C ASL R0
        mov(idx(SP, 20), idx(0, ram::map_slot_desc), 0xCE94);          // CE8E MOV 24(SP),0AF8(R0)
        mov(reg(4), at(ram::current_map_slot), 0xCE98);                // CE94 MOV R4,@#current
        jsr(0xCE9C, LOCATE_MAP_OBJECT);                                // CE98 JSR PC,@#BE10
        select_bank_a(0xCE9C, TYPE_BANK_A);                            // CE9C
        select_bank_b(0xCEA8, TYPE_BANK_B);                            // CEA8
        mov(idx(SP, 22), reg(0), 0xCEB8);                              // CEB4 MOV 26(SP),R0
        bitb(imm(0x02), idx(0, TYPE_SHOW_FLAGS), 0xCEBE);              // CEB8 BITB #2,6438(R0)
        if (!bne(0xCED6, 0xCEC0)) {                                    // CEBE BNE CED6
            mov(at(ram::slot_place), reg(1), 0xCEC4);                  // CEC0 MOV @#slot_place,R1
            place_bit(0xCEC4, 1, 2, false);                            // CEC4-CECC
            bisb(idx(2, BIT_MASKS), idx(1, ram::place_occupied), 0xCED6);  // CED0 BISB FC74(R2),0CF6(R1)
        }
        tst(reg(5), 0xCED8);                                           // CED6 TST R5
        if (!beq(0xCEEC, 0xCEDA)) {                                    // CED8 BEQ CEEC
            tstb(idx(0, TYPE_FLAGS), 0xCEDE);                          // CEDA TSTB 649D(R0)
            if (!bmi(0xCEEC, 0xCEE0)) {                                // CEDE BMI CEEC
                movb(at(ram::map_clock), reg(1), 0xCEE4);              // CEE0 MOVB @#map_clock,R1
                add(imm(8), reg(1), 0xCEE8);                           // CEE4 ADD #10,R1
                movb(reg(1), idx(4, ram::map_slot_timer), 0xCEEC);     // CEE8 MOVB R1,0AB8(R4)
            }
        }
        movb(idx(SP, 22), idx(4, ram::map_slot_type), 0xCEF2);         // CEEC MOVB 26(SP),09B8(R4)
        select_bank_a(0xCEF2, TYPE_BANK_A);                            // CEF2
        select_bank_b(0xCEFE, TYPE_BANK_B);                            // CEFE
        mov(reg(4), at(ram::current_map_slot), 0xCF0E);                // CF0A MOV R4,@#current
        // The top word follows the highest occupied slot of the range.
        cmp(reg(4), ind(3), 0xCF10);                                   // CF0E CMP R4,(R3)
        if (!ble(0xCF16, 0xCF12)) {                                    // CF10 BLE CF16
            mov(reg(4), ind(3), 0xCF14);                               // CF12 MOV R4,(R3)
            br(0xCF24);                                                // CF14 BR CF24
        } else {
            mov(ind(3), reg(1), 0xCF18);                               // CF16 MOV (R3),R1
            for (;;) {
                tstb(idx(1, ram::map_slot_type), 0xCF1C);              // CF18 TSTB 09B8(R1)
                if (bne(0xCF22, 0xCF1E)) break;                        // CF1C BNE CF22
                dec(reg(1), 0xCF20);                                   // CF1E DEC R1
                br(0xCF18);                                            // CF20 BR CF18
            }
            mov(reg(1), ind(3), 0xCF24);                               // CF22 MOV R1,(R3)
        }
        set_b(ram::map_changed, 1, 0xCF2A);                            // CF24 MOVB #1,@#map_changed
        clr(reg(0), 0xCF2C);                                           // CF2A CLR R0
        br(0xCF32);                                                    // CF2C BR CF32
    } else {
        mov(imm(0xFFFF), reg(0), 0xCF32);                              // CF2E MOV #177777,R0
    }
    mov(post(SP), at(ram::bank_b_copy), 0xCF36);                       // CF32 MOV (SP)+,@#copy B
    mov(post(SP), at(ram::bank_a_copy), 0xCF3A);                       // CF36 MOV (SP)+,@#copy A
    mov(at(ram::bank_a_copy), at(io::BANK_A), 0xCF40);                 // CF3A MOV @#copy A,@#1400
    mov(at(ram::bank_b_copy), at(io::BANK_B), 0xCF46);                 // CF40 MOV @#copy B,@#1402
    c_restore(4);                                                      // CF46 RTS PC (restore)
    return T.r[0];
}

// F:CFD6 init_map_objects: clears the map-object area and adds the town's list as persistent
// objects (a refused entry is skipped). The caller's banks come back.
u16 init_map_objects(const Args&) {
    c_save(2, 0xCFDA);                                                 // CFD6 JSR R1,@#F144
    mov(at(ram::bank_a_copy), reg(2), 0xCFDE);                         // CFDA MOV @#copy A,R2
    mov(at(ram::bank_b_copy), reg(3), 0xCFE2);                         // CFDE MOV @#copy B,R3
    mov(imm(ram::current_map_slot), reg(0), 0xCFE6);                   // CFE2 MOV #4652,R0
    do {
        clrb(post(0), 0xCFE8);                                         // CFE6 CLRB (R0)+
        cmp(reg(0), imm(ram::map_clock), 0xCFEC);                      // CFE8 CMP R0,#7232
    } while (blos(0xCFE6, 0xCFEE));                                    // CFEC BLOS CFE6
    clrb(at(ram::event_total), 0xCFF2);                                // CFEE CLRB @#0E93
    com(at(ram::transient_top), 0xCFF6);                               // CFF2 COM @#transient_top
    set_w(ram::persistent_top, 63, 0xCFFC);                            // CFF6 MOV #77,@#persistent_top
    set_b(ram::first_persistent_slot, 64, 0xD002);                     // CFFC MOVB #100,@#first
    select_bank_a(0xD002, TYPE_BANK_A);                                // D002
    select_bank_b(0xD00E, TYPE_BANK_B);                                // D00E
    mov(imm(TOWN_LIST), reg(1), 0xD01E);                               // D01A MOV #63226,R1
    for (;;) {
        cmp(ind(1), imm(0xFFFF), 0xD022);                              // D01E CMP (R1),#177777
        if (beq(0xD03C, 0xD024)) break;                                // D022 BEQ D03C
        mov(ind(1), pre(SP), 0xD026);                                  // D024 MOV (R1),-(SP)
        mov(idx(1, 2), pre(SP), 0xD02A);                               // D026 MOV 2(R1),-(SP)
        mov(imm(1), pre(SP), 0xD02E);                                  // D02A MOV #1,-(SP)
        jsr(0xD032, ADD_MAP_OBJECT);                                   // D02E JSR PC,@#CE24
        add(imm(4), reg(1), 0xD036);                                   // D032 ADD #4,R1
        add(imm(6), reg(SP), 0xD03A);                                  // D036 ADD #6,SP
        br(0xD01E);                                                    // D03A BR D01E
    }
    mov(reg(2), at(ram::bank_a_copy), 0xD040);                         // D03C MOV R2,@#copy A
    mov(reg(3), at(ram::bank_b_copy), 0xD044);                         // D040 MOV R3,@#copy B
    mov(at(ram::bank_a_copy), at(io::BANK_A), 0xD04A);                 // D044 MOV @#copy A,@#1400
    mov(at(ram::bank_b_copy), at(io::BANK_B), 0xD050);                 // D04A MOV @#copy B,@#1402
    c_restore(2);                                                      // D050 RTS PC (restore)
    return T.r[0];
}


// ---------------------------------------------------------------------------------------------
// Map objects entering and leaving the view.

constexpr u16 SHOW_OBJECT = 0xB4B6;
constexpr u16 ALLOC_OBJECT_SLOT = 0xB5B8;
constexpr u16 PLACE_OBJECT7 = 0xE0C2;
constexpr u16 START_OBJECT_SCRIPTS = 0xDF40;
constexpr u16 REMOVE_MAP_OBJECT = 0xCF5E;
constexpr u16 MAP_OBJECT_POSITION = 0xBF5E;
constexpr u16 CHECK_MAP_OBJECT_VIEW = 0xBCB8;
constexpr u16 MAP_OBJECT_ENTERS = 0xBD78;
constexpr u16 CREATE_MAP_OBJECT = 0xC4E4;
constexpr u16 MAP_OBJECT_LEAVES = 0xC3E6;
constexpr u16 QUEUE_EFFECT_SOUND = 0x5CC0;     // A5
constexpr u16 STOP_EFFECT_SOUND = 0x5D08;      // A5
constexpr u16 CODE_PAGE_A5 = 0x1800;
constexpr u16 DIRECTION_OFFSETS = 0xFDBA;      // byte per direction
constexpr u16 PLACE_X = 0x4AC0, PLACE_Y = 0x5580;  // word per place: offsets within the cell
// Type banks.
constexpr u16 TYPE_TURN_TABLES = 0x5F7C;       // word per type: animation or direction table
constexpr u16 TYPE_SHAPES = 0x6110;            // word per type: shape or shape table
constexpr u16 TYPE_STATES = 0x623F;            // byte per type
constexpr u16 TYPE_X_OFFSETS = 0x62A4, TYPE_Y_OFFSETS = 0x636E;
constexpr u16 TYPE_TURN_MODE = 0x6502;         // byte per type
constexpr u16 CHASER_TYPE = 4;

// The view window into view_copy: first row, last row, first column, last column.
void fill_view_copy(u16 pc) {
    mov(at(ram::view_window + 4), at(ram::view_copy), static_cast<u16>(pc + 6));
    mov(at(ram::view_window + 6), at(ram::view_copy + 2), static_cast<u16>(pc + 12));
    mov(at(ram::view_window), at(ram::view_copy + 4), static_cast<u16>(pc + 18));
    mov(at(ram::view_window + 2), at(ram::view_copy + 6), static_cast<u16>(pc + 24));
}

// F:BBEC check_some_map_slots: the level-1 main-loop job: the next 8 slots of the persistent
// range (wrapping from persistent_top to first_persistent_slot) against the view.
void check_some_map_slots() {
    select_bank_a(0xBBEC, PLACE_BANK_A);                               // BBEC
    select_bank_b(0xBBF8, PLACE_BANK_B);                               // BBF8
    fill_view_copy(0xBC04);                                            // BC04-BC1A
    mov(imm(8), pre(SP), 0xBC20);                                      // BC1C MOV #10,-(SP)
    do {
        inc(at(ram::map_scan_slot), 0xBC24);                           // BC20 INC @#scan
        cmp(at(ram::map_scan_slot), at(ram::persistent_top), 0xBC2A);  // BC24 CMP @#scan,@#top
        if (!ble(0xBC36, 0xBC2C)) {                                    // BC2A BLE BC36
            clr(at(ram::map_scan_slot), 0xBC30);                       // BC2C CLR @#scan
            bisb(at(ram::first_persistent_slot), at(ram::map_scan_slot), 0xBC36);  // BC30 BISB
        }
        mov(at(ram::map_scan_slot), at(ram::current_map_slot), 0xBC3C);  // BC36 MOV @#scan,@#current
        mov(at(ram::current_map_slot), reg(0), 0xBC40);                // BC3C MOV @#current,R0
        tstb(idx(0, ram::map_slot_type), 0xBC44);                      // BC40 TSTB 09B8(R0)
        if (!beq(0xBC4A, 0xBC46)) jsr(0xBC4A, CHECK_MAP_OBJECT_VIEW);  // BC44 BEQ; BC46 JSR
        dec(ind(SP), 0xBC4C);                                          // BC4A DEC (SP)
    } while (bne(0xBC20, 0xBC4E));                                     // BC4C BNE BC20
    drop(0xBC4E);                                                      // BC4E TST (SP)+
    rts();                                                             // BC50 RTS PC
}

// F:BC52 check_map_objects_in_view: the town's per-frame job: 4 transient slots from
// map_scan_slot (not the one the interrupted code works on, none above transient_top).
void check_map_objects_in_view() {
    select_bank_a(0xBC52, PLACE_BANK_A);                               // BC52
    select_bank_b(0xBC5E, PLACE_BANK_B);                               // BC5E
    fill_view_copy(0xBC6A);                                            // BC6A-BC80
    mov(imm(4), pre(SP), 0xBC86);                                      // BC82 MOV #4,-(SP)
    do {
        mov(at(ram::map_scan_slot), at(ram::current_map_slot), 0xBC8C);  // BC86 MOV @#scan,@#current
        inc(at(ram::map_scan_slot), 0xBC90);                           // BC8C INC @#scan
        mov(at(ram::current_map_slot), reg(0), 0xBC94);                // BC90 MOV @#current,R0
        cmp(reg(0), at(ram::map_check_index), 0xBC98);                 // BC94 CMP R0,@#check
        if (beq(0xBCAA, 0xBC9A)) continue;                             // BC98 BEQ BCAA
        cmp(reg(0), at(ram::transient_top), 0xBC9E);                   // BC9A CMP R0,@#top
        if (bgt(0xBCAA, 0xBCA0)) continue;                             // BC9E BGT BCAA
        tstb(idx(0, ram::map_slot_type), 0xBCA4);                      // BCA0 TSTB 09B8(R0)
        if (beq(0xBCAA, 0xBCA6)) continue;                             // BCA4 BEQ BCAA
        jsr(0xBCAA, CHECK_MAP_OBJECT_VIEW);                            // BCA6 JSR PC,@#BCB8
    } while ((dec(ind(SP), 0xBCAC), bne(0xBC86, 0xBCAE)));             // BCAA DEC (SP); BNE
    bic(imm(0xFFC0), at(ram::map_scan_slot), 0xBCB4);                  // BCAE BIC #177700,@#scan
    drop(0xBCB4);                                                      // BCB4 TST (SP)+
    rts();                                                             // BCB6 RTS PC
}

// F:BCB8 check_map_object_view: a shown slot leaves when its object's screen position passed
// the far side (the slot byte's bits 7 and 6 tell which side it was on); a hidden one is tried
// against the view copy, and in the town across the wrap seam once more.
void check_map_object_view() {
    mov(at(ram::current_map_slot), reg(0), 0xBCBC);                    // BCB8 MOV @#current,R0
    mov(reg(0), reg(1), 0xBCBE);                                       // BCBC MOV R0,R1
    asl(reg(0), 0xBCC0);                                               // BCBE ASL R0
    tst(idx(0, ram::map_slot_desc), 0xBCC4);                           // BCC0 TST 0AF8(R0)
    if (bpl(0xBD2E, 0xBCC6)) {                                         // BCC4 BPL BD2E
        jsr(0xBD32, MAP_OBJECT_ENTERS);                                // BD2E JSR PC,@#BD78
        tst(at(ram::view_window + 4), 0xBD36);                         // BD32 TST @#099A
        if (bpl(0xBD6C, 0xBD38)) { rts(); return; }                    // BD36 BPL BD6C
        add(imm(12), at(ram::view_copy), 0xBD3E);                      // BD38 ADD #14,@#0224
        add(imm(12), at(ram::view_copy + 2), 0xBD44);                  // BD3E ADD #14,@#0226
        sub(imm(80), at(ram::view_copy + 4), 0xBD4A);                  // BD44 SUB #120,@#0228
        sub(imm(80), at(ram::view_copy + 6), 0xBD50);                  // BD4A SUB #120,@#022A
        jsr(0xBD54, MAP_OBJECT_ENTERS);                                // BD50 JSR PC,@#BD78
        fill_view_copy(0xBD54);                                        // BD54-BD6A
        rts();                                                         // BD6C RTS PC
        return;
    }
    add(imm(ram::map_slot_type), reg(1), 0xBCCA);                      // BCC6 ADD #09B8,R1
    movb(ind(1), reg(0), 0xBCCC);                                      // BCCA MOVB (R1),R0
    bic(imm(0xFFC0), reg(0), 0xBCD0);                                  // BCCC BIC #177700,R0
    asl(reg(0), 0xBCD2);                                               // BCD0 ASL R0
    mov(reg(0), reg(2), 0xBCD4);                                       // BCD2 MOV R0,R2
    mov(idx(0, ram::obj_screen_x), reg(0), 0xBCD8);                    // BCD4 MOV 0630(R0),R0
    bool leave = false;
    if (!bmi(0xBCEC, 0xBCDA)) {                                        // BCD8 BMI BCEC
        cmp(reg(0), imm(0x4000), 0xBCDE);                              // BCDA CMP R0,#40000
        if (!bcc(0xBCE6, 0xBCE0)) {                                    // BCDE BHIS BCE6
            bicb(imm(0x80), ind(1), 0xBCE4);                           // BCE0 BICB #200,(R1)
            br(0xBCFC);                                                // BCE4 BR BCFC
        } else {
            bisb(imm(0x80), ind(1), 0xBCEA);                           // BCE6 BISB #200,(R1)
            br(0xBCFC);                                                // BCEA BR BCFC
        }
    } else {
        cmp(reg(0), imm(0xC000), 0xBCF0);                              // BCEC CMP R0,#140000
        if (!bcs(0xBCF8, 0xBCF2)) {                                    // BCF0 BLO BCF8
            tstb(ind(1), 0xBCF4);                                      // BCF2 TSTB (R1)
            leave = bmi(0xBD28, 0xBCF6);                               // BCF4 BMI BD28
            if (!leave) br(0xBCFC);                                    // BCF6 BR BCFC
        } else {
            tstb(ind(1), 0xBCFA);                                      // BCF8 TSTB (R1)
            leave = bpl(0xBD28, 0xBCFC);                               // BCFA BPL BD28
        }
    }
    if (!leave) {
        mov(idx(2, ram::obj_screen_y), reg(0), 0xBD00);                // BCFC MOV 0670(R2),R0
        if (!ble(0xBD14, 0xBD02)) {                                    // BD00 BLE BD14
            cmp(reg(0), imm(0x4000), 0xBD06);                          // BD02 CMP R0,#40000
            if (!bcc(0xBD0E, 0xBD08)) {                                // BD06 BHIS BD0E
                bicb(imm(0x40), ind(1), 0xBD0C);                       // BD08 BICB #100,(R1)
                br(0xBD2C);                                            // BD0C BR BD2C
            } else {
                bisb(imm(0x40), ind(1), 0xBD12);                       // BD0E BISB #100,(R1)
                br(0xBD2C);                                            // BD12 BR BD2C
            }
        } else {
            cmp(reg(0), imm(0xC000), 0xBD18);                          // BD14 CMP R0,#140000
            if (!bcs(0xBD22, 0xBD1A)) {                                // BD18 BLO BD22
                bitb(imm(0x40), ind(1), 0xBD1E);                       // BD1A BITB #100,(R1)
                leave = bne(0xBD28, 0xBD20);                           // BD1E BNE BD28
                if (!leave) br(0xBD2C);                                // BD20 BR BD2C
            } else {
                bitb(imm(0x40), ind(1), 0xBD26);                       // BD22 BITB #100,(R1)
                leave = !bne(0xBD2C, 0xBD28);                          // BD26 BNE BD2C
            }
        }
    }
    if (leave) jsr(0xBD2C, MAP_OBJECT_LEAVES);                         // BD28 JSR PC,@#C3E6
    rts();                                                             // BD2C RTS PC
}

// F:BD78 map_object_enters: creates the sprite object when the slot's place lies inside the
// view copy; in the window's edge cells the place's offset is compared with the scroll blocks.
void map_object_enters() {
    mov(at(ram::current_map_slot), reg(0), 0xBD7C);                    // BD78 MOV @#current,R0
    asl(reg(0), 0xBD7E);                                               // BD7C ASL R0
    mov(idx(0, ram::map_slot_desc), reg(1), 0xBD82);                   // BD7E MOV 0AF8(R0),R1
    mov(reg(1), reg(4), 0xBD84);                                       // BD82 MOV R1,R4
    bic(imm(0xFFF0), reg(4), 0xBD88);                                  // BD84 BIC #177760,R4
    const u16 out = 0xBDFE;
    auto done = [&] { rts(); };                                        // BDFE RTS PC
    cmp(reg(4), at(ram::view_copy), 0xBD8C);                           // BD88 CMP R4,@#0224
    if (blt(out, 0xBD8E)) return done();                               // BD8C BLT BDFE
    cmp(reg(4), at(ram::view_copy + 2), 0xBD92);                       // BD8E CMP R4,@#0226
    if (bgt(out, 0xBD94)) return done();                               // BD92 BGT BDFE
    mov(reg(1), reg(3), 0xBD96);                                       // BD94 MOV R1,R3
    bic(imm(0xFE0F), reg(3), 0xBD9A);                                  // BD96 BIC #177017,R3
    cmp(reg(3), at(ram::view_copy + 4), 0xBD9E);                       // BD9A CMP R3,@#0228
    if (blt(out, 0xBDA0)) return done();                               // BD9E BLT BDFE
    cmp(reg(3), at(ram::view_copy + 6), 0xBDA4);                       // BDA0 CMP R3,@#022A
    if (bgt(out, 0xBDA6)) return done();                               // BDA4 BGT BDFE
    mov(reg(1), reg(0), 0xBDA8);                                       // BDA6 MOV R1,R0
    bic(imm(0xFE00), reg(0), 0xBDAC);                                  // BDA8 BIC #177000,R0
    asl(reg(0), 0xBDAE);                                               // BDAC ASL R0
    bic(imm(0x8000), reg(1), 0xBDB2);                                  // BDAE BIC #100000,R1
    cell_offset(0xBDB2, 1);                                            // BDB2-BDBA
    add(idx(0, TRANSIENT_CELLS), reg(2), 0xBDC0);                      // BDBC ADD 7A00(R0),R2
    asl(reg(2), 0xBDC2);                                               // BDC0 ASL R2
    cmp(reg(4), at(ram::view_copy), 0xBDC6);                           // BDC2 CMP R4,@#0224
    if (!bne(0xBDD0, 0xBDC8)) {                                        // BDC6 BNE BDD0
        cmp(idx(2, PLACE_Y), at(ram::scroll_blocks + 8), 0xBDCE);      // BDC8 CMP 5580(R2),@#09A6
        if (bcc(out, 0xBDD0)) return done();                           // BDCE BHIS BDFE
    }
    cmp(reg(4), at(ram::view_copy + 2), 0xBDD4);                       // BDD0 CMP R4,@#0226
    if (!bne(0xBDDE, 0xBDD6)) {                                        // BDD4 BNE BDDE
        cmp(idx(2, PLACE_Y), at(ram::scroll_blocks + 8), 0xBDDC);      // BDD6 CMP 5580(R2),@#09A6
        if (bcs(out, 0xBDDE)) return done();                           // BDDC BLO BDFE
    }
    cmp(reg(3), at(ram::view_copy + 6), 0xBDE2);                       // BDDE CMP R3,@#022A
    if (!bne(0xBDEC, 0xBDE4)) {                                        // BDE2 BNE BDEC
        cmp(idx(2, PLACE_X), at(ram::scroll_blocks + 6), 0xBDEA);      // BDE4 CMP 4AC0(R2),@#09A4
        if (bcc(out, 0xBDEC)) return done();                           // BDEA BHIS BDFE
    }
    cmp(reg(3), at(ram::view_copy + 4), 0xBDF0);                       // BDEC CMP R3,@#0228
    if (!bne(0xBDFA, 0xBDF2)) {                                        // BDF0 BNE BDFA
        cmp(idx(2, PLACE_X), at(ram::scroll_blocks + 6), 0xBDF8);      // BDF2 CMP 4AC0(R2),@#09A4
        if (bcs(out, 0xBDFA)) return done();                           // BDF8 BLO BDFE
    }
    jsr(0xBDFE, CREATE_MAP_OBJECT);                                    // BDFA JSR PC,@#C4E4
    done();
}

// F:C3E6 map_object_leaves: the slot's sprite object goes (the chaser stays shown); the
// budgets get theirs back, and a transient slot turns the object's countdown back into a timer.
// An object marked for it is removed from the table instead.
u16 map_object_leaves(const Args&) {
    c_save(4, 0xC3EA);                                                 // C3E6 JSR R1,@#F162
    mov(at(ram::bank_a_copy), reg(4), 0xC3EE);                         // C3EA MOV @#copy A,R4
    mov(at(ram::bank_b_copy), reg(5), 0xC3F2);                         // C3EE MOV @#copy B,R5
    select_bank_a(0xC3F2, TYPE_BANK_A);                                // C3F2
    select_bank_b(0xC3FE, TYPE_BANK_B);                                // C3FE
    mov(at(ram::current_map_slot), reg(3), 0xC40E);                    // C40A MOV @#current,R3
    movb(idx(3, ram::map_slot_type), reg(1), 0xC412);                  // C40E MOVB 09B8(R3),R1
    bic(imm(0xFFC0), reg(1), 0xC416);                                  // C412 BIC #177700,R1
    clr(reg(2), 0xC418);                                               // C416 CLR R2
    bisb(idx(1, ram::obj_type), reg(2), 0xC41C);                       // C418 BISB 0370(R1),R2
    cmp(reg(2), imm(CHASER_TYPE), 0xC420);                             // C41C CMP R2,#4
    if (!beq(0xC4AE, 0xC422)) {                                        // C420 BEQ C4AE
        bitb(imm(0x40), idx(2, TYPE_FLAGS), 0xC428);                   // C422 BITB #100,649D(R2)
        if (!beq(0xC42E, 0xC42A)) incb(at(ram::transient_budget), 0xC42E);  // C428 BEQ; C42A INCB
        bitb(imm(0x10), idx(2, TYPE_FLAGS), 0xC434);                   // C42E BITB #20,649D(R2)
        if (!beq(0xC43A, 0xC436)) incb(at(ram::persistent_budget), 0xC43A); // C434 BEQ; C436 INCB
        bitb(imm(0x10), idx(1, ram::obj_flags2), 0xC440);              // C43A BITB #20,04B0(R1)
        if (!beq(0xC44C, 0xC442)) {                                    // C440 BEQ C44C
            mov(reg(3), pre(SP), 0xC444);                              // C442 MOV R3,-(SP)
            jsr(0xC448, REMOVE_MAP_OBJECT);                            // C444 JSR PC,@#CF5E
            drop(0xC448);                                              // C448 TST (SP)+
            br(0xC4AE);                                                // C44A BR C4AE
        } else {
            movb(reg(2), idx(3, ram::map_slot_type), 0xC450);          // C44C MOVB R2,09B8(R3)
            mov(reg(1), reg(0), 0xC452);                               // C450 MOV R1,R0
            asl(reg(0), 0xC454);                                       // C452 ASL R0
            mov(idx(0, ram::obj_info), pre(SP), 0xC458);               // C454 MOV 0430(R0),-(SP)
            mov(reg(1), pre(SP), 0xC45A);                              // C458 MOV R1,-(SP)
            jsr(0xC45E, RESET_OBJECT);                                 // C45A JSR PC,@#B56E
            cmp(reg(1), imm(5), 0xC462);                               // C45E CMP R1,#5
            if (!bne(0xC46C, 0xC464)) {                                // C462 BNE C46C
                mov(imm(6), ind(SP), 0xC468);                          // C464 MOV #6,(SP)
                jsr(0xC46C, RESET_OBJECT);                             // C468 JSR PC,@#B56E
            }
            drop(0xC46C);                                              // C46C TST (SP)+
            mov(reg(3), reg(0), 0xC470);                               // C46E MOV R3,R0
            asl(reg(0), 0xC472);                                       // C470 ASL R0
            bic(imm(0x8000), idx(0, ram::map_slot_desc), 0xC478);      // C472 BIC #100000,0AF8(R0)
            cmp(reg(3), imm(64), 0xC47C);                              // C478 CMP R3,#100
            if (bge(0xC4AC, 0xC47E)) {                                 // C47C BGE C4AC
                drop(0xC4AC);                                          // C4AC TST (SP)+
            } else {
                tstb(idx(2, TYPE_FLAGS), 0xC482);                      // C47E TSTB 649D(R2)
                if (!bmi(0xC496, 0xC484)) {                            // C482 BMI C496
                    mov(ind(SP), reg(0), 0xC486);                      // C484 MOV (SP),R0
                    asr(reg(0), 0xC488);                               // C486 ASR R0
                    asr(reg(0), 0xC48A);                               // C488 ASR R0
                    mov(reg(0), ind(SP), 0xC48C);                      // C48A MOV R0,(SP)
                    movb(at(ram::map_clock), reg(0), 0xC490);          // C48C MOVB @#clock,R0
                    add(ind(SP), reg(0), 0xC492);                      // C490 ADD (SP),R0
                    movb(reg(0), idx(3, ram::map_slot_timer), 0xC496); // C492 MOVB R0,0AB8(R3)
                }
                select_bank_a(0xC496, CODE_PAGE_A5);                   // C496
                mov(reg(2), ind(SP), 0xC4A4);                          // C4A2 MOV R2,(SP)
                jsr(0xC4A8, STOP_EFFECT_SOUND);                        // C4A4 JSR PC,@#5D08
                drop(0xC4A8);                                          // C4A8 TST (SP)+
                br(0xC4AE);                                            // C4AA BR C4AE
            }
        }
    }
    mov(reg(4), at(ram::bank_a_copy), 0xC4B2);                         // C4AE MOV R4,@#copy A
    mov(reg(5), at(ram::bank_b_copy), 0xC4B6);                         // C4B2 MOV R5,@#copy B
    mov(at(ram::bank_a_copy), at(io::BANK_A), 0xC4BC);                 // C4B6 MOV @#copy A,@#1400
    mov(at(ram::bank_b_copy), at(io::BANK_B), 0xC4C2);                 // C4BC MOV @#copy B,@#1402
    c_restore(4);                                                      // C4C2 RTS PC (restore)
    return T.r[0];
}

// Pushes the addresses of the two frame words: X first, then Y (map_object_position and
// start_object_scripts take y through argument 0 and x through argument 1).
void push_frame_word_addresses(u16 pc) {
    auto a = [pc](int n) { return static_cast<u16>(pc + n); };
    mov(reg(SP), reg(0), a(2));                                        // MOV SP,R0
    add(imm(2), reg(0), a(6));                                         // ADD #2,R0
    mov(reg(0), pre(SP), a(8));                                        // MOV R0,-(SP)
    mov(reg(SP), reg(0), a(10));                                       // MOV SP,R0
    add(imm(2), reg(0), a(14));                                        // ADD #2,R0
    mov(reg(0), pre(SP), a(16));                                       // MOV R0,-(SP)
}

// F:C4E4 create_map_object: makes the sprite object of current_map_slot from its type and
// place (budgets first: a transient object over its budget goes back to its pool), shows it and
// marks the slot shown with the side bits of its cell in the view copy.
u16 create_map_object(const Args&) {
    c_save(4, 0xC4E8);                                                 // C4E4 JSR R1,@#F162
    mov(at(ram::bank_a_copy), pre(SP), 0xC4EC);                        // C4E8 MOV @#copy A,-(SP)
    mov(at(ram::bank_b_copy), pre(SP), 0xC4F0);                        // C4EC MOV @#copy B,-(SP)
    cmp(pre(SP), pre(SP), 0xC4F2);                                     // C4F0 CMP -(SP),-(SP): X, Y
    select_bank_a(0xC4F2, TYPE_BANK_A);                                // C4F2
    select_bank_b(0xC4FE, TYPE_BANK_B);                                // C4FE
    mov(at(ram::current_map_slot), reg(5), 0xC50E);                    // C50A MOV @#current,R5
    movb(idx(5, ram::map_slot_type), reg(4), 0xC512);                  // C50E MOVB 09B8(R5),R4
    const u16 exit = 0xC7D0, exit_jmp = 0xC55E;  // early exits branch to the JMP at C55E
    bool go = true;
    cmp(reg(5), imm(64), 0xC516);                                      // C512 CMP R5,#100
    if (!blt(0xC52C, 0xC518)) {                                        // C516 BLT C52C
        bitb(imm(0x10), idx(4, TYPE_FLAGS), 0xC51E);                   // C518 BITB #20,649D(R4)
        if (!beq(0xC586, 0xC520)) {                                    // C51E BEQ C586
            tstb(at(ram::persistent_budget), 0xC524);                  // C520 TSTB @#0E96
            go = !beq(exit_jmp, 0xC526);                               // C524 BEQ C55E
            if (!go) jmp(exit);                                        // C55E JMP @#C7D0
            if (go) {
                decb(at(ram::persistent_budget), 0xC52A);              // C526 DECB @#0E96
                br(0xC586);                                            // C52A BR C586
            }
        }
    } else {
        bitb(imm(0x40), idx(4, TYPE_FLAGS), 0xC532);                   // C52C BITB #100,649D(R4)
        if (!beq(0xC586, 0xC534)) {                                    // C532 BEQ C586
            tstb(at(ram::transient_budget), 0xC538);                   // C534 TSTB @#0E97
            if (!bne(0xC562, 0xC53A)) {                                // C538 BNE C562
                // No budget: back to the pool of the type's kind, out of the table.
                mov(reg(4), reg(0), 0xC53C);                           // C53A MOV R4,R0
                sub(imm(10), reg(0), 0xC540);                          // C53C SUB #12,R0
                cmp(reg(4), imm(47), 0xC544);                          // C540 CMP R4,#57
                if (!bge(0xC54C, 0xC546)) {                            // C544 BGE C54C
                    add(imm(11), reg(0), 0xC54A);                      // C546 ADD #13,R0
                    br(0xC550);                                        // C54A BR C550
                } else {
                    sub(imm(19), reg(0), 0xC550);                      // C54C SUB #23,R0
                }
                mov(reg(0), pre(SP), 0xC552);                          // C550 MOV R0,-(SP)
                jsr(0xC556, COUNT_EVENT);                              // C552 JSR PC,@#D348
                mov(reg(5), ind(SP), 0xC558);                          // C556 MOV R5,(SP)
                jsr(0xC55C, REMOVE_MAP_OBJECT);                        // C558 JSR PC,@#CF5E
                drop(0xC55C);                                          // C55C TST (SP)+
                jmp(exit);                                             // C55E JMP @#C7D0
                go = false;
            } else {
                decb(at(ram::transient_budget), 0xC566);               // C562 DECB @#0E97
                select_bank_a(0xC566, CODE_PAGE_A5);                   // C566
                mov(reg(4), pre(SP), 0xC574);                          // C572 MOV R4,-(SP)
                jsr(0xC578, QUEUE_EFFECT_SOUND);                       // C574 JSR PC,@#5CC0
                drop(0xC578);                                          // C578 TST (SP)+
                select_bank_a(0xC57A, TYPE_BANK_A);                    // C57A
            }
        }
    }
    if (go) {
        // The object slot: 5 for type 1 (when free), 7 for the chaser, else a free one.
        cmp(reg(4), imm(1), 0xC58A);                                   // C586 CMP R4,#1
        if (!bne(0xC598, 0xC58C)) {                                    // C58A BNE C598
            tstb(at(ram::obj_type + 5), 0xC590);                       // C58C TSTB @#0375
            go = !bne(exit_jmp, 0xC592);                               // C590 BNE C55E
            if (!go) jmp(exit);                                        // C55E JMP @#C7D0
            if (go) {
                mov(imm(5), reg(3), 0xC596);                           // C592 MOV #5,R3
                br(0xC5AC);                                            // C596 BR C5AC
            }
        } else {
            cmp(reg(4), imm(CHASER_TYPE), 0xC59C);                     // C598 CMP R4,#4
            if (!bne(0xC5A4, 0xC59E)) {                                // C59C BNE C5A4
                mov(imm(7), reg(3), 0xC5A2);                           // C59E MOV #7,R3
                br(0xC5AC);                                            // C5A2 BR C5AC
            } else {
                jsr(0xC5A8, ALLOC_OBJECT_SLOT);                        // C5A4 JSR PC,@#B5B8
                mov(reg(0), reg(3), 0xC5AA);                           // C5A8 MOV R0,R3
                go = !bmi(exit_jmp, 0xC5AC);                           // C5AA BMI C55E
                if (!go) jmp(exit);                                    // C55E JMP @#C7D0
            }
        }
    }
    if (go) {
        movb(reg(4), idx(3, ram::obj_type), 0xC5B0);                   // C5AC MOVB R4,0370(R3)
        movb(reg(5), idx(3, ram::obj_map_slot), 0xC5B4);               // C5B0 MOVB R5,0390(R3)
        movb(idx(4, TYPE_SHOW_FLAGS), reg(0), 0xC5B8);                 // C5B4 MOVB 6438(R4),R0
        bic(imm(0xFFCF), reg(0), 0xC5BC);                              // C5B8 BIC #177717,R0
        movb(reg(0), idx(3, ram::obj_mode), 0xC5C0);                   // C5BC MOVB R0,0470(R3)
        mov(reg(3), reg(2), 0xC5C2);                                   // C5C0 MOV R3,R2
        asl(reg(2), 0xC5C4);                                           // C5C2 ASL R2
        cmp(reg(4), imm(1), 0xC5C8);                                   // C5C4 CMP R4,#1
        if (!bne(0xC5E4, 0xC5CA)) {                                    // C5C8 BNE C5E4
            // The scripted skater places himself.
            push_frame_word_addresses(0xC5CA);                         // C5CA-C5D8
            jsr(0xC5DE, START_OBJECT_SCRIPTS);                         // C5DA JSR PC,@#DF40
            drop(0xC5DE);                                              // C5DE TST (SP)+
            jmp(0xC752);                                               // C5E0 JMP @#C752
        } else {
            mov(reg(4), reg(1), 0xC5E6);                               // C5E4 MOV R4,R1
            asl(reg(1), 0xC5E8);                                       // C5E6 ASL R1
            mov(idx(1, TYPE_X_OFFSETS), idx(2, ram::obj_x), 0xC5EE);   // C5E8 MOV 62A4(R1),06F0(R2)
            mov(idx(1, TYPE_Y_OFFSETS), idx(2, ram::obj_y), 0xC5F4);   // C5EE MOV 636E(R1),0730(R2)
            movb(idx(4, TYPE_TURN_MODE), idx(3, ram::obj_frame), 0xC5FA);   // C5F4 MOVB 6502(R4),0770(R3)
            movb(idx(4, TYPE_TURN_MODE), idx(3, ram::obj_frame2), 0xC600);  // C5FA MOVB 6502(R4),0790(R3)
            select_bank_a(0xC600, PLACE_BANK_A);                       // C600
            select_bank_b(0xC60C, PLACE_BANK_B);                       // C60C
            jsr(0xC61C, LOCATE_MAP_OBJECT);                            // C618 JSR PC,@#BE10
            bisb(imm(0x40), idx(3, ram::obj_mode), 0xC622);            // C61C BISB #100,0470(R3)
            mov(at(ram::slot_place), reg(0), 0xC626);                  // C622 MOV @#slot_place,R0
            bitb(imm(0x20), idx(0, PLACE_GROUPS), 0xC62C);             // C626 BITB #40,4560(R0)
            if (!beq(0xC634, 0xC62E)) bisb(imm(0x80), idx(3, ram::obj_mode), 0xC634);  // C62C; C62E
            cmp(reg(4), imm(CHASER_TYPE), 0xC638);                     // C634 CMP R4,#4
            if (!bne(0xC652, 0xC63A)) {                                // C638 BNE C652
                mov(reg(3), pre(SP), 0xC63C);                          // C63A MOV R3,-(SP)
                jsr(0xC640, PLACE_OBJECT7);                            // C63C JSR PC,@#E0C2
                mov(idx(2, ram::obj_x), idx(SP, 4), 0xC646);           // C640 MOV 06F0(R2),4(SP)
                mov(idx(2, ram::obj_y), idx(SP, 2), 0xC64C);           // C646 MOV 0730(R2),2(SP)
                mov(imm(6), reg(0), 0xC650);                           // C64C MOV #6,R0
                br(0xC680);                                            // C650 BR C680
            } else {
                push_frame_word_addresses(0xC652);                     // C652-C660
                jsr(0xC666, MAP_OBJECT_POSITION);                      // C662 JSR PC,@#BF5E
                add(idx(SP, 6), idx(2, ram::obj_x), 0xC66C);           // C666 ADD 6(SP),06F0(R2)
                add(idx(SP, 4), idx(2, ram::obj_y), 0xC672);           // C66C ADD 4(SP),0730(R2)
                mov(at(ram::place_ptr), reg(0), 0xC676);               // C672 MOV @#place_ptr,R0
                clr(reg(1), 0xC678);                                   // C676 CLR R1
                bisb(idx(0, 2), reg(1), 0xC67C);                       // C678 BISB 2(R0),R1
                mov(reg(1), reg(0), 0xC67E);                           // C67C MOV R1,R0
                drop(0xC67E);                                          // C67E TST (SP)+
            }
            movb(reg(0), idx(3, ram::obj_frame4), 0xC684);             // C680 MOVB R0,07D0(R3)
            select_bank_a(0xC684, TYPE_BANK_A);                        // C684
            select_bank_b(0xC690, TYPE_BANK_B);                        // C690
            mov(reg(4), reg(1), 0xC69E);                               // C69C MOV R4,R1
            asl(reg(1), 0xC6A0);                                       // C69E ASL R1
            tstb(idx(4, TYPE_SHOW_FLAGS), 0xC6A4);                     // C6A0 TSTB 6438(R4)
            if (!bpl(0xC6DA, 0xC6A6)) {                                // C6A4 BPL C6DA
                // Fixed animation and shape.
                mov(idx(1, TYPE_TURN_TABLES), idx(2, ram::obj_anim), 0xC6AC);  // C6A6 MOV 5F7C(R1),03B0(R2)
                mov(idx(1, TYPE_SHAPES), idx(2, ram::obj_shape), 0xC6B2);      // C6AC MOV 6110(R1),03F0(R2)
                bitb(imm(0x04), idx(4, TYPE_SHOW_FLAGS), 0xC6B8);      // C6B2 BITB #4,6438(R4)
                if (!beq(0xC6C0, 0xC6BA)) bisb(imm(0x20), idx(3, ram::obj_flags2), 0xC6C0);  // C6B8; C6BA
                cmp(reg(4), imm(87), 0xC6C4);                          // C6C0 CMP R4,#127
                if (!bne(0xC710, 0xC6C6)) {                            // C6C4 BNE C710
                    tstb(at(ram::music_state + 1), 0xC6CA);            // C6C6 TSTB @#01E7
                    if (!beq(0xC710, 0xC6CC)) {                        // C6CA BEQ C710
                        movb(imm(5), idx(3, ram::obj_frame2), 0xC6D2); // C6CC MOVB #5,0790(R3)
                        movb(imm(5), idx(3, ram::obj_frame), 0xC6D8);  // C6D2 MOVB #5,0770(R3)
                        br(0xC710);                                    // C6D8 BR C710
                    }
                }
            } else {
                // By direction.
                clr(reg(0), 0xC6DC);                                   // C6DA CLR R0
                bisb(idx(3, ram::obj_frame4), reg(0), 0xC6E0);         // C6DC BISB 07D0(R3),R0
                movb(idx(0, DIRECTION_OFFSETS), reg(0), 0xC6E4);       // C6E0 MOVB FDBA(R0),R0
                bic(imm(0xFF00), reg(0), 0xC6E8);                      // C6E4 BIC #177400,R0
                mov(idx(1, TYPE_TURN_TABLES), reg(5), 0xC6EC);         // C6E8 MOV 5F7C(R1),R5
                add(reg(0), reg(5), 0xC6EE);                           // C6EC ADD R0,R5
                mov(ind(5), reg(5), 0xC6F0);                           // C6EE MOV (R5),R5
                tstb(idx(4, TYPE_TURN_MODE), 0xC6F4);                  // C6F0 TSTB 6502(R4)
                if (!beq(0xC6FE, 0xC6F6)) {                            // C6F4 BEQ C6FE
                    mov(ind(5), reg(5), 0xC6F8);                       // C6F6 MOV (R5),R5
                    bisb(imm(0x80), idx(3, ram::obj_frame), 0xC6FE);   // C6F8 BISB #200,0770(R3)
                }
                mov(reg(5), idx(2, ram::obj_anim), 0xC702);            // C6FE MOV R5,03B0(R2)
                mov(idx(1, TYPE_SHAPES), reg(5), 0xC706);              // C702 MOV 6110(R1),R5
                add(reg(0), reg(5), 0xC708);                           // C706 ADD R0,R5
                mov(ind(5), idx(2, ram::obj_shape), 0xC70C);           // C708 MOV (R5),03F0(R2)
                mov(at(ram::current_map_slot), reg(5), 0xC710);        // C70C MOV @#current,R5
            }
            movb(idx(4, TYPE_FLAGS), reg(0), 0xC714);                  // C710 MOVB 649D(R4),R0
            bic(imm(0xFFFE), reg(0), 0xC718);                          // C714 BIC #177776,R0
            bisb(reg(0), idx(3, ram::obj_flags), 0xC71C);              // C718 BISB R0,0490(R3)
            // The remaining timer into the countdown, unless the type's state keeps it.
            tstb(idx(4, TYPE_STATES), 0xC720);                         // C71C TSTB 623F(R4)
            if (!beq(0xC752, 0xC722)) {                                // C720 BEQ C752
                cmpb(idx(4, TYPE_STATES), imm(6), 0xC728);             // C722 CMPB 623F(R4),#6
                if (!beq(0xC752, 0xC72A)) {                            // C728 BEQ C752
                    cmp(reg(5), imm(64), 0xC72E);                      // C72A CMP R5,#100
                    if (!bge(0xC74C, 0xC730)) {                        // C72E BGE C74C
                        movb(idx(5, ram::map_slot_timer), reg(0), 0xC734);  // C730 MOVB 0AB8(R5),R0
                        movb(at(ram::map_clock), reg(1), 0xC738);      // C734 MOVB @#clock,R1
                        sub(reg(1), reg(0), 0xC73A);                   // C738 SUB R1,R0
                        bic(imm(0xFF00), reg(0), 0xC73E);              // C73A BIC #177400,R0
                        asl(reg(0), 0xC740);                           // C73E ASL R0
                        asl(reg(0), 0xC742);                           // C740 ASL R0
                        mov(reg(0), idx(2, ram::obj_info), 0xC746);    // C742 MOV R0,0430(R2)
                        clrb(idx(5, ram::map_slot_timer), 0xC74A);     // C746 CLRB 0AB8(R5)
                        br(0xC752);                                    // C74A BR C752
                    } else {
                        mov(imm(16), idx(2, ram::obj_info), 0xC752);   // C74C MOV #20,0430(R2)
                    }
                }
            }
        }
        select_bank_a(0xC752, TYPE_BANK_A);                            // C752
        select_bank_b(0xC75E, TYPE_BANK_B);                            // C75E
        bitb(imm(0x08), idx(4, TYPE_SHOW_FLAGS), 0xC770);              // C76A BITB #10,6438(R4)
        if (!beq(0xC778, 0xC772)) bisb(imm(0x10), idx(3, ram::obj_flags2), 0xC778);  // C770; C772
        mov(reg(3), reg(0), 0xC77A);                                   // C778 MOV R3,R0
        bitb(imm(0x40), idx(4, TYPE_SHOW_FLAGS), 0xC780);              // C77A BITB #100,6438(R4)
        if (!beq(0xC786, 0xC782)) add(imm(0x80), reg(0), 0xC786);      // C780 BEQ; C782 ADD #200,R0
        mov(reg(0), ind(SP), 0xC788);                                  // C786 MOV R0,(SP)
        jsr(0xC78C, SHOW_OBJECT);                                      // C788 JSR PC,@#B4B6
        movb(reg(3), idx(5, ram::map_slot_type), 0xC790);              // C78C MOVB R3,09B8(R5)
        mov(reg(5), reg(0), 0xC792);                                   // C790 MOV R5,R0
        asl(reg(0), 0xC794);                                           // C792 ASL R0
        bis(imm(0x8000), idx(0, ram::map_slot_desc), 0xC79A);          // C794 BIS #100000,0AF8(R0)
        // Side bits from the cell's place in the view copy.
        mov(idx(0, ram::map_slot_desc), reg(1), 0xC79E);               // C79A MOV 0AF8(R0),R1
        bic(imm(0xFE0F), reg(1), 0xC7A2);                              // C79E BIC #177017,R1
        mov(at(ram::view_copy + 4), reg(2), 0xC7A6);                   // C7A2 MOV @#0228,R2
        add(imm(32), reg(2), 0xC7AA);                                  // C7A6 ADD #40,R2
        cmp(reg(1), reg(2), 0xC7AC);                                   // C7AA CMP R1,R2
        if (!blt(0xC7B4, 0xC7AE)) bisb(imm(0x80), idx(5, ram::map_slot_type), 0xC7B4);  // C7AC; C7AE
        mov(idx(0, ram::map_slot_desc), reg(1), 0xC7B8);               // C7B4 MOV 0AF8(R0),R1
        bic(imm(0xFFF0), reg(1), 0xC7BC);                              // C7B8 BIC #177760,R1
        mov(at(ram::view_copy), reg(2), 0xC7C0);                       // C7BC MOV @#0224,R2
        add(imm(2), reg(2), 0xC7C4);                                   // C7C0 ADD #2,R2
        cmp(reg(1), reg(2), 0xC7C6);                                   // C7C4 CMP R1,R2
        if (!bcc(0xC7CE, 0xC7C8)) bisb(imm(0x40), idx(5, ram::map_slot_type), 0xC7CE);  // C7C6; C7C8
        drop(0xC7CE);                                                  // C7CE TST (SP)+
    }
    cmp(post(SP), post(SP), 0xC7D2);                                   // C7D0 CMP (SP)+,(SP)+
    mov(post(SP), at(ram::bank_b_copy), 0xC7D6);                       // C7D2 MOV (SP)+,@#copy B
    mov(post(SP), at(ram::bank_a_copy), 0xC7DA);                       // C7D6 MOV (SP)+,@#copy A
    mov(at(ram::bank_a_copy), at(io::BANK_A), 0xC7E0);                 // C7DA MOV @#copy A,@#1400
    mov(at(ram::bank_b_copy), at(io::BANK_B), 0xC7E6);                 // C7E0 MOV @#copy B,@#1402
    c_restore(4);                                                      // C7E6 RTS PC (restore)
    return T.r[0];
}


// ---------------------------------------------------------------------------------------------
// Map-object routes.

constexpr u16 TURN_MAP_OBJECT = 0xC114;
constexpr u16 SLOT_VALUE = 0xC0D8;
constexpr u16 MOVE_MAP_OBJECT = 0xBFBC;
constexpr u16 CELL_Y_BASES = 0xFDAA;           // word by row & 3
constexpr u16 CELL_X_BASES = 0xFDB2;           // word by (column + shift) & 3
constexpr u16 RESTRICTED_TYPES = 0xFD91;       // byte by restriction 1-15

// F:BF5E map_object_position: the map position of current_map_slot's place: x into the word
// argument 1 names, y into the word argument 0 names. R0 = 2 x (row & 3).
u16 map_object_position(const Args&) {
    c_save(2, 0xBF62);                                                 // BF5E JSR R1,@#F144
    mov(at(ram::current_map_slot), reg(0), 0xBF66);                    // BF62 MOV @#current,R0
    asl(reg(0), 0xBF68);                                               // BF66 ASL R0
    mov(idx(0, ram::map_slot_desc), reg(1), 0xBF6C);                   // BF68 MOV 0AF8(R0),R1
    bic(imm(0xFE00), reg(1), 0xBF70);                                  // BF6C BIC #177000,R1
    mov(reg(1), reg(2), 0xBF72);                                       // BF70 MOV R1,R2
    bic(imm(0xFFF0), reg(2), 0xBF76);                                  // BF72 BIC #177760,R2
    for (int k = 0; k < 4; ++k) asr(reg(1), static_cast<u16>(0xBF78 + 2 * k));  // BF76 ASR R1 x4
    movb(at(ram::stage_params + 6), reg(3), 0xBF82);                   // BF7E MOVB @#0E9B,R3
    cmp(reg(2), at(ram::view_window + 6), 0xBF86);                     // BF82 CMP R2,@#099C
    if (!blos(0xBF8A, 0xBF88)) inc(reg(3), 0xBF8A);                    // BF86 BLOS; BF88 INC R3
    add(reg(3), reg(1), 0xBF8C);                                       // BF8A ADD R3,R1
    bic(imm(0xFFFC), reg(1), 0xBF90);                                  // BF8C BIC #177774,R1
    asl(reg(1), 0xBF92);                                               // BF90 ASL R1
    mov(idx(1, CELL_X_BASES), reg(1), 0xBF96);                         // BF92 MOV FDB2(R1),R1
    mov(at(ram::slot_place), reg(3), 0xBF9A);                          // BF96 MOV @#slot_place,R3
    asl(reg(3), 0xBF9C);                                               // BF9A ASL R3
    add(idx(3, PLACE_X), reg(1), 0xBFA0);                              // BF9C ADD 4AC0(R3),R1
    bic(imm(0xFFFC), reg(2), 0xBFA4);                                  // BFA0 BIC #177774,R2
    asl(reg(2), 0xBFA6);                                               // BFA4 ASL R2
    mov(reg(2), reg(0), 0xBFA8);                                       // BFA6 MOV R2,R0
    mov(idx(0, CELL_Y_BASES), reg(2), 0xBFAC);                         // BFA8 MOV FDAA(R0),R2
    add(idx(3, PLACE_Y), reg(2), 0xBFB0);                              // BFAC ADD 5580(R3),R2
    mov(reg(1), idx_ind(SP, 12), 0xBFB4);                              // BFB0 MOV R1,@14(SP)
    mov(reg(2), idx_ind(SP, 10), 0xBFB8);                              // BFB4 MOV R2,@12(SP)
    c_restore(2);                                                      // BFB8 RTS PC (restore)
    return T.r[0];
}

// F:BFBC move_map_object: a shown object turns toward the step (turn_map_object), a hidden one
// restarts its timer (slot_value); once either says go, the slot's claim and descriptor move to
// the place of the route entry at place_ptr. R0 = 0x1400 refused, else the old shown bit.
u16 move_map_object(const Args&) {
    c_save(4, 0xBFC0);                                                 // BFBC JSR R1,@#F162
    tst(pre(SP), 0xBFC2);                                              // BFC0 TST -(SP)
    mov(at(ram::current_map_slot), reg(0), 0xBFC6);                    // BFC2 MOV @#current,R0
    asl(reg(0), 0xBFC8);                                               // BFC6 ASL R0
    tst(idx(0, ram::map_slot_desc), 0xBFCC);                           // BFC8 TST 0AF8(R0)
    if (!bgt(0xBFD4, 0xBFCE)) {                                        // BFCC BGT BFD4
        jsr(0xBFD2, TURN_MAP_OBJECT);                                  // BFCE JSR PC,@#C114
        br(0xBFD8);                                                    // BFD2 BR BFD8
    } else {
        jsr(0xBFD8, SLOT_VALUE);                                       // BFD4 JSR PC,@#C0D8
    }
    mov(reg(0), reg(5), 0xBFDA);                                       // BFD8 MOV R0,R5
    select_bank_a(0xBFDA, PLACE_BANK_A);                               // BFDA
    select_bank_b(0xBFE6, PLACE_BANK_B);                               // BFE6
    tst(reg(5), 0xBFF4);                                               // BFF2 TST R5
    if (!beq(0xBFFA, 0xBFF6)) {                                        // BFF4 BEQ BFFA
        br(0xC0B6);                                                    // BFF6 BR C0B6
    } else {
        // Release the old place (a group only when the target has none).
        mov(at(ram::slot_place), reg(1), 0xBFFE);                      // BFFA MOV @#slot_place,R1
        movb(idx(1, PLACE_GROUPS), reg(2), 0xC002);                    // BFFE MOVB 4560(R1),R2
        bic(imm(0xFFF0), reg(2), 0xC006);                              // C002 BIC #177760,R2
        if (!beq(0xC01C, 0xC008)) {                                    // C006 BEQ C01C
            mov(at(ram::target_place), reg(3), 0xC00C);                // C008 MOV @#target,R3
            movb(idx(3, PLACE_GROUPS), reg(3), 0xC010);                // C00C MOVB 4560(R3),R3
            bic(imm(0xFFF0), reg(3), 0xC014);                          // C010 BIC #177760,R3
            if (!bne(0xC02E, 0xC016)) {                                // C014 BNE C02E
                clrb(idx(2, ram::group_holder - 1), 0xC01A);           // C016 CLRB 0E6D(R2)
                br(0xC02E);                                            // C01A BR C02E
            }
        } else {
            place_bit(0xC01C, 1, 2, false);                            // C01C-C026
            bicb(idx(2, BIT_MASKS), idx(1, ram::place_occupied), 0xC02E);  // C028 BICB FC74(R2),0CF6(R1)
        }
        mov(at(ram::current_map_slot), reg(0), 0xC032);                // C02E MOV @#current,R0
        asl(reg(0), 0xC034);                                           // C032 ASL R0
        mov(idx(0, ram::map_slot_desc), ind(SP), 0xC038);              // C034 MOV 0AF8(R0),(SP)
        if (!bpl(0xC070, 0xC03A)) {                                    // C038 BPL C070
            // Shown: obj_mode bit 7 follows the target place's bit 5.
            mov(at(ram::current_map_slot), reg(1), 0xC03E);            // C03A MOV @#current,R1
            movb(idx(1, ram::map_slot_type), reg(1), 0xC042);          // C03E MOVB 09B8(R1),R1
            bic(imm(0xFFC0), reg(1), 0xC046);                          // C042 BIC #177700,R1
            mov(at(ram::target_place), reg(2), 0xC04A);                // C046 MOV @#target,R2
            movb(idx(2, PLACE_GROUPS), reg(2), 0xC04E);                // C04A MOVB 4560(R2),R2
            aslb(reg(2), 0xC050);                                      // C04E ASLB R2
            aslb(reg(2), 0xC052);                                      // C050 ASLB R2
            movb(idx(1, ram::obj_mode), reg(3), 0xC056);               // C052 MOVB 0470(R1),R3
            xor_(2, reg(3), 0xC058);                                   // C056 XOR R2,R3
            tstb(reg(3), 0xC05A);                                      // C058 TSTB R3
            if (!bpl(0xC070, 0xC05C)) {                                // C05A BPL C070
                bicb(imm(0x80), idx(1, ram::obj_mode), 0xC062);        // C05C BICB #200,0470(R1)
                bic(imm(0xFF7F), reg(2), 0xC066);                      // C062 BIC #177577,R2
                bisb(reg(2), idx(1, ram::obj_mode), 0xC06A);           // C066 BISB R2,0470(R1)
                bisb(imm(0x18), idx(1, ram::obj_flags), 0xC070);       // C06A BISB #30,0490(R1)
            }
        }
        // Claim the target place.
        mov(at(ram::target_place), reg(1), 0xC074);                    // C070 MOV @#target,R1
        movb(idx(1, PLACE_GROUPS), reg(2), 0xC078);                    // C074 MOVB 4560(R1),R2
        bic(imm(0xFFF0), reg(2), 0xC07C);                              // C078 BIC #177760,R2
        if (!beq(0xC08A, 0xC07E)) {                                    // C07C BEQ C08A
            mov(at(ram::current_map_slot), reg(0), 0xC082);            // C07E MOV @#current,R0
            inc(reg(0), 0xC084);                                       // C082 INC R0
            movb(reg(0), idx(2, ram::group_holder - 1), 0xC088);       // C084 MOVB R0,0E6D(R2)
            br(0xC09C);                                                // C088 BR C09C
        } else {
            place_bit(0xC08A, 1, 2, false);                            // C08A-C094
            bisb(idx(2, BIT_MASKS), idx(1, ram::place_occupied), 0xC09C);  // C096 BISB FC74(R2),0CF6(R1)
        }
        mov(at(ram::place_ptr), reg(1), 0xC0A0);                       // C09C MOV @#place_ptr,R1
        mov(ind(1), reg(1), 0xC0A2);                                   // C0A0 MOV (R1),R1
        mov(ind(SP), reg(2), 0xC0A4);                                  // C0A2 MOV (SP),R2
        bic(imm(0x7FFF), reg(2), 0xC0A8);                              // C0A4 BIC #077777,R2
        bis(reg(2), reg(1), 0xC0AA);                                   // C0A8 BIS R2,R1
        mov(at(ram::current_map_slot), reg(0), 0xC0AE);                // C0AA MOV @#current,R0
        asl(reg(0), 0xC0B0);                                           // C0AE ASL R0
        mov(reg(1), idx(0, ram::map_slot_desc), 0xC0B4);               // C0B0 MOV R1,0AF8(R0)
        mov(reg(2), reg(0), 0xC0B6);                                   // C0B4 MOV R2,R0
    }
    drop(0xC0B6);                                                      // C0B6 TST (SP)+
    c_restore(4);                                                      // C0B8 RTS PC (restore)
    return T.r[0];
}

// F:C850 try_map_object_move: follows the route entry at place_ptr when its place is free.
// R0 = 1 (moved or turning), -1 taken.
void try_map_object_move() {
    jsr(0xC854, MAP_OBJECT_STATE);                                     // C850 JSR PC,@#BE7C
    tst(reg(0), 0xC856);                                               // C854 TST R0
    if (!beq(0xC85E, 0xC858)) {                                        // C856 BEQ C85E
        mov(imm(0xFFFF), reg(0), 0xC85C);                              // C858 MOV #-1,R0
        rts();                                                         // C85C RTS PC
        return;
    }
    jsr(0xC862, MOVE_MAP_OBJECT);                                      // C85E JSR PC,@#BFBC
    mov(imm(1), reg(0), 0xC866);                                       // C862 MOV #1,R0
    rts();                                                             // C866 RTS PC
}

// F:C868 try_next_map_definition: stack argument 0 the object's type. Steps place_ptr on to the
// second route entry and follows it when its place is free and admits the type. R0 = 0 moved,
// -1 refused; place_ptr stays advanced.
u16 try_next_map_definition(const Args&) {
    mov(reg(1), pre(SP), 0xC86A);                                      // C868 MOV R1,-(SP)
    add(imm(4), at(ram::place_ptr), 0xC870);                           // C86A ADD #4,@#place_ptr
    jsr(0xC874, MAP_OBJECT_STATE);                                     // C870 JSR PC,@#BE7C
    tst(reg(0), 0xC876);                                               // C874 TST R0
    bool refused = bne(0xC89A, 0xC878);                                // C876 BNE C89A
    if (!refused) {
        mov(at(ram::target_place), reg(0), 0xC87C);                    // C878 MOV @#target,R0
        movb(idx(0, PLACE_KINDS), reg(1), 0xC880);                     // C87C MOVB 4000(R0),R1
        bic(imm(0xFFF0), reg(1), 0xC884);                              // C880 BIC #177760,R1
        if (!beq(0xC892, 0xC886)) {                                    // C884 BEQ C892
            clr(reg(0), 0xC888);                                       // C886 CLR R0
            bisb(idx(1, RESTRICTED_TYPES), reg(0), 0xC88C);            // C888 BISB FD91(R1),R0
            cmp(reg(0), idx(SP, 4), 0xC890);                           // C88C CMP R0,4(SP)
            refused = bne(0xC89A, 0xC892);                             // C890 BNE C89A
        }
    }
    if (!refused) {
        jsr(0xC896, MOVE_MAP_OBJECT);                                  // C892 JSR PC,@#BFBC
        clr(reg(0), 0xC898);                                           // C896 CLR R0
        br(0xC89E);                                                    // C898 BR C89E
    } else {
        mov(imm(0xFFFF), reg(0), 0xC89E);                              // C89A MOV #-1,R0
    }
    mov(post(SP), reg(1), 0xC8A0);                                     // C89E MOV (SP)+,R1
    rts();                                                             // C8A0 RTS PC
    return T.r[0];
}


constexpr u16 TRY_MAP_OBJECT_MOVE = 0xC850;
constexpr u16 TRY_NEXT_MAP_DEFINITION = 0xC868;
constexpr u16 TYPE_TIMER_CLASS = 0x65CC;       // byte per type
constexpr u16 MAP_WAIT_TIMES = 0xFD8A;         // byte per timer class

// F:CA4C update_map_object_slot: the step of a shown map object whose countdown ran out: a turn
// goes on; otherwise the route entries are tried (the second first where the place's alternate
// bit is set; places with bit 6 alternate), and with none to follow the object waits.
void update_map_object_slot() {
    mov(at(ram::map_object_work), reg(1), 0xCA50);                     // CA4C MOV @#update_slot,R1
    mov(reg(1), reg(5), 0xCA52);                                       // CA50 MOV R1,R5
    add(imm(ram::obj_flags2), reg(5), 0xCA56);                         // CA52 ADD #04B0,R5
    bitb(imm(0x01), ind(5), 0xCA5A);                                   // CA56 BITB #1,(R5)
    if (!beq(0xCA72, 0xCA5C)) {                                        // CA5A BEQ CA72
        bitb(imm(0x02), ind(5), 0xCA60);                               // CA5C BITB #2,(R5)
        if (!beq(0xCA68, 0xCA62)) add(imm(4), at(ram::place_ptr), 0xCA68);  // CA60 BEQ; CA62 ADD
        jsr(0xCA6C, MAP_OBJECT_STATE);                                 // CA68 JSR PC,@#BE7C
        jsr(0xCA70, MOVE_MAP_OBJECT);                                  // CA6C JSR PC,@#BFBC
        rts();                                                         // CA70 RTS PC
        return;
    }
    mov(at(ram::slot_place), reg(2), 0xCA76);                          // CA72 MOV @#slot_place,R2
    mov(reg(2), reg(3), 0xCA78);                                       // CA76 MOV R2,R3
    bic(imm(0xFFF8), reg(3), 0xCA7C);                                  // CA78 BIC #177770,R3
    mov(reg(2), reg(4), 0xCA7E);                                       // CA7C MOV R2,R4
    asr(reg(4), 0xCA80);                                               // CA7E ASR R4
    asr(reg(4), 0xCA82);                                               // CA80 ASR R4
    asr(reg(4), 0xCA84);                                               // CA82 ASR R4
    add(imm(ram::place_alternate), reg(4), 0xCA88);                    // CA84 ADD #0DAA,R4
    bitb(idx(3, BIT_MASKS), ind(4), 0xCA8C);                           // CA88 BITB FC74(R3),(R4)
    if (!beq(0xCAB0, 0xCA8E)) {                                        // CA8C BEQ CAB0
        bicb(idx(3, BIT_MASKS), ind(4), 0xCA92);                       // CA8E BICB FC74(R3),(R4)
        clr(reg(0), 0xCA94);                                           // CA92 CLR R0
        bisb(idx(1, ram::obj_type), reg(0), 0xCA98);                   // CA94 BISB 0370(R1),R0
        mov(reg(0), pre(SP), 0xCA9A);                                  // CA98 MOV R0,-(SP)
        jsr(0xCA9E, TRY_NEXT_MAP_DEFINITION);                          // CA9A JSR PC,@#C868
        tst(reg(0), 0xCAA0);                                           // CA9E TST R0
        if (!bpl(0xCAAC, 0xCAA2)) {                                    // CAA0 BPL CAAC
            sub(imm(4), at(ram::place_ptr), 0xCAA8);                   // CAA2 SUB #4,@#place_ptr
            jsr(0xCAAC, TRY_MAP_OBJECT_MOVE);                          // CAA8 JSR PC,@#C850
        }
        drop(0xCAAC);                                                  // CAAC TST (SP)+
        br(0xCAD2);                                                    // CAAE BR CAD2
    } else {
        jsr(0xCAB4, TRY_MAP_OBJECT_MOVE);                              // CAB0 JSR PC,@#C850
        bitb(imm(0x40), idx(2, PLACE_GROUPS), 0xCABA);                 // CAB4 BITB #100,4560(R2)
        if (!beq(0xCAD2, 0xCABC)) {                                    // CABA BEQ CAD2
            bisb(idx(3, BIT_MASKS), ind(4), 0xCAC0);                   // CABC BISB FC74(R3),(R4)
            tst(reg(0), 0xCAC2);                                       // CAC0 TST R0
            if (!bpl(0xCAD2, 0xCAC4)) {                                // CAC2 BPL CAD2
                clr(reg(0), 0xCAC6);                                   // CAC4 CLR R0
                bisb(idx(1, ram::obj_type), reg(0), 0xCACA);           // CAC6 BISB 0370(R1),R0
                mov(reg(0), pre(SP), 0xCACC);                          // CACA MOV R0,-(SP)
                jsr(0xCAD0, TRY_NEXT_MAP_DEFINITION);                  // CACC JSR PC,@#C868
                drop(0xCAD0);                                          // CAD0 TST (SP)+
            }
        }
    }
    tst(reg(0), 0xCAD4);                                               // CAD2 TST R0
    if (!bpl(0xCB12, 0xCAD6)) {                                        // CAD4 BPL CB12
        // Nothing to follow: wait where it stands.
        clr(at(ram::bank_a_copy), 0xCADA);                             // CAD6 CLR @#copy A
        clr(at(io::BANK_A), 0xCADE);                                   // CADA CLR @#1400
        mov(imm(TYPE_BANK_B), at(ram::bank_b_copy), 0xCAE4);           // CADE MOV #2000,@#copy B
        mov(imm(TYPE_BANK_B), at(io::BANK_B), 0xCAEA);                 // CAE4 MOV #2000,@#1402
        clr(reg(2), 0xCAEC);                                           // CAEA CLR R2
        bisb(idx(1, ram::obj_type), reg(2), 0xCAF0);                   // CAEC BISB 0370(R1),R2
        movb(idx(2, TYPE_TIMER_CLASS), reg(2), 0xCAF4);                // CAF0 MOVB 65CC(R2),R2
        mov(reg(1), reg(0), 0xCAF6);                                   // CAF4 MOV R1,R0
        asl(reg(0), 0xCAF8);                                           // CAF6 ASL R0
        clr(idx(0, ram::obj_info), 0xCAFC);                            // CAF8 CLR 0430(R0)
        bisb(idx(2, MAP_WAIT_TIMES), idx(0, ram::obj_info), 0xCB02);   // CAFC BISB FD8A(R2),0430(R0)
        clr(idx(0, ram::obj_vx), 0xCB06);                              // CB02 CLR 04F0(R0)
        clr(idx(0, ram::obj_vy), 0xCB0A);                              // CB06 CLR 0570(R0)
        bisb(imm(0x80), idx(1, ram::obj_frame), 0xCB10);               // CB0A BISB #200,0770(R1)
        rts();                                                         // CB10 RTS PC
        return;
    }
    if (!bne(0xCB1A, 0xCB14)) {                                        // CB12 BNE CB1A
        bisb(imm(0x02), ind(5), 0xCB18);                               // CB14 BISB #2,(R5)
        rts();                                                         // CB18 RTS PC
        return;
    }
    mov(imm(0xFF02), reg(0), 0xCB1E);                                  // CB1A MOV #177402,R0
    bicb(reg(0), ind(5), 0xCB20);                                      // CB1E BICB R0,(R5)
    rts();                                                             // CB20 RTS PC
}


constexpr u16 STEP_BANK_A = 0x2400;            // step tables: velocities and step times
constexpr u16 STEP_VX = 0x4138, STEP_VY = 0x4238;  // word by 8 x direction + class
constexpr u16 STEP_TIMES = 0x3FF8;             // byte by 8 x code + class
constexpr u16 FRAME_STEP_TIMES = 0x40F8;       // word by code
constexpr u16 WAIT_CODE = 24;

// Ring step: Rn += the step word at 4(SP); a link word there is followed.
void ring_step(u16 pc, int n) {
    auto a = [pc](int k) { return static_cast<u16>(pc + k); };
    add(idx(SP, 4), reg(n), a(4));                                     // ADD 4(SP),Rn
    tst(ind(n), a(6));                                                 // TST (Rn)
    if (!bpl(a(14), a(8))) {                                           // BPL +6
        mov(ind(n), reg(n), a(10));                                    // MOV (Rn),Rn
        bic(imm(0x8000), reg(n), a(14));                               // BIC #100000,Rn
    }
}

// The type banks by their immediate values (copy, then register).
void type_banks_direct(u16 pc) {
    auto a = [pc](int k) { return static_cast<u16>(pc + k); };
    clr(at(ram::bank_a_copy), a(4));                                   // CLR @#copy A
    clr(at(io::BANK_A), a(8));                                         // CLR @#1400
    mov(imm(TYPE_BANK_B), reg(0), a(12));                              // MOV #2000,R0
    mov(reg(0), at(ram::bank_b_copy), a(16));                          // MOV R0,@#copy B
    mov(reg(0), at(io::BANK_B), a(20));                                // MOV R0,@#1402
}

// F:C114 turn_map_object: turns a shown object one ring step (two with a turn mode) toward the
// direction of the route entry at place_ptr, the short way, drifting it toward its place; once
// it faces that way it gets the step's velocity (or frame-driven motion) and step time.
// R0 = 1 still turning, 0 set off.
u16 turn_map_object(const Args&) {
    c_save(4, 0xC118);                                                 // C114 JSR R1,@#F162
    sub(imm(12), reg(SP), 0xC11C);                                     // C118 SUB #14,SP
    mov(at(ram::place_ptr), reg(0), 0xC120);                           // C11C MOV @#place_ptr,R0
    clr(reg(5), 0xC122);                                               // C120 CLR R5
    bisb(idx(0, 2), reg(5), 0xC126);                                   // C122 BISB 2(R0),R5: D
    type_banks_direct(0xC126);                                         // C126-C138
    mov(at(ram::current_map_slot), reg(1), 0xC13E);                    // C13A MOV @#current,R1
    movb(idx(1, ram::map_slot_type), reg(1), 0xC142);                  // C13E MOVB 09B8(R1),R1
    bic(imm(0xFFC0), reg(1), 0xC146);                                  // C142 BIC #177700,R1
    clr(reg(0), 0xC148);                                               // C146 CLR R0
    bisb(idx(1, ram::obj_type), reg(0), 0xC14C);                       // C148 BISB 0370(R1),R0
    clr(pre(SP), 0xC14E);                                              // C14C CLR -(SP): pending
    asl(reg(0), 0xC150);                                               // C14E ASL R0
    mov(reg(0), pre(SP), 0xC152);                                      // C150 MOV R0,-(SP): 2 x type
    mov(idx(0, TYPE_TURN_TABLES), reg(2), 0xC156);                     // C152 MOV 5F7C(R0),R2
    movb(idx(5, DIRECTION_OFFSETS), reg(3), 0xC15A);                   // C156 MOVB FDBA(R5),R3
    bic(imm(0xFF00), reg(3), 0xC15E);                                  // C15A BIC #177400,R3
    add(reg(2), reg(3), 0xC160);                                       // C15E ADD R2,R3
    mov(ind(3), reg(3), 0xC162);                                       // C160 MOV (R3),R3: T
    movb(idx(1, ram::obj_frame4), reg(4), 0xC166);                     // C162 MOVB 07D0(R1),R4: C
    mov(reg(5), reg(0), 0xC168);                                       // C166 MOV R5,R0
    sub(reg(4), reg(0), 0xC16A);                                       // C168 SUB R4,R0
    // Facing D already: on to the setting off, out of a branch's reach.
    const bool turning = bne(0xC170, 0xC16C);                          // C16A BNE C170
    if (!turning) jmp(0xC2BE);                                         // C16C JMP @#C2BE
    if (turning) {
        // The step: toward the sign of d, reversed past half a turn.
        mov(imm(2), idx(SP, 4), 0xC176);                               // C170 MOV #2,4(SP)
        tst(reg(0), 0xC178);                                           // C176 TST R0
        if (!bpl(0xC180, 0xC17A)) {                                    // C178 BPL C180
            neg(idx(SP, 4), 0xC17E);                                   // C17A NEG 4(SP)
            neg(reg(0), 0xC180);                                       // C17E NEG R0
        }
        cmp(reg(0), imm(8), 0xC184);                                   // C180 CMP R0,#10
        if (!ble(0xC18A, 0xC186)) neg(idx(SP, 4), 0xC18A);             // C184 BLE; C186 NEG 4(SP)
        clr(idx(SP, 6), 0xC18E);                                       // C18A CLR 6(SP)
        bitb(imm(0x01), idx(1, ram::obj_flags2), 0xC194);              // C18E BITB #1,04B0(R1)
        if (!beq(0xC1A4, 0xC196)) {                                    // C194 BEQ C1A4
            mov(reg(1), reg(0), 0xC198);                               // C196 MOV R1,R0
            asl(reg(0), 0xC19A);                                       // C198 ASL R0
            mov(idx(0, ram::obj_anim), reg(0), 0xC19E);                // C19A MOV 03B0(R0),R0
            inc(idx(SP, 6), 0xC1A2);                                   // C19E INC 6(SP)
            br(0xC1B0);                                                // C1A2 BR C1B0
        } else {
            movb(idx(4, DIRECTION_OFFSETS), reg(0), 0xC1A8);           // C1A4 MOVB FDBA(R4),R0
            bic(imm(0xFF00), reg(0), 0xC1AC);                          // C1A8 BIC #177400,R0
            add(reg(2), reg(0), 0xC1AE);                               // C1AC ADD R2,R0
            mov(ind(0), reg(0), 0xC1B0);                               // C1AE MOV (R0),R0
        }
        ring_step(0xC1B0, 0);                                          // C1B0-C1BC
        mov(reg(5), reg(2), 0xC1C0);                                   // C1BE MOV R5,R2
        bis(reg(4), reg(2), 0xC1C2);                                   // C1C0 BIS R4,R2
        bit(imm(1), reg(2), 0xC1C6);                                   // C1C2 BIT #1,R2
        if (!beq(0xC1CA, 0xC1C8)) mov(reg(3), reg(0), 0xC1CA);         // C1C6 BEQ; C1C8 MOV R3,R0
        cmp(reg(0), reg(3), 0xC1CC);                                   // C1CA CMP R0,R3
        if (!bne(0xC1D6, 0xC1CE)) {                                    // C1CC BNE C1D6
            bicb(imm(0x01), idx(1, ram::obj_flags2), 0xC1D4);          // C1CE BICB #1,04B0(R1)
            br(0xC1DC);                                                // C1D4 BR C1DC
        } else {
            mov(imm(1), idx(SP, 2), 0xC1DC);                           // C1D6 MOV #1,2(SP)
        }
        mov(ind(SP), reg(2), 0xC1DE);                                  // C1DC MOV (SP),R2
        asr(reg(2), 0xC1E0);                                           // C1DE ASR R2
        tstb(idx(2, TYPE_TURN_MODE), 0xC1E4);                          // C1E0 TSTB 6502(R2)
        if (!beq(0xC204, 0xC1E6)) {                                    // C1E4 BEQ C204
            tst(idx(SP, 2), 0xC1EA);                                   // C1E6 TST 2(SP)
            if (!beq(0xC202, 0xC1EC)) {                                // C1EA BEQ C202
                tst(idx(SP, 6), 0xC1F0);                               // C1EC TST 6(SP)
                if (!beq(0xC204, 0xC1F2)) {                            // C1F0 BEQ C204
                    ring_step(0xC1F2, 0);                              // C1F2-C1FE
                    br(0xC204);                                        // C200 BR C204
                }
            } else {
                mov(ind(0), reg(0), 0xC204);                           // C202 MOV (R0),R0
            }
        }
        mov(reg(1), reg(2), 0xC206);                                   // C204 MOV R1,R2
        asl(reg(2), 0xC208);                                           // C206 ASL R2
        cmp(reg(0), idx(2, ram::obj_anim), 0xC20C);                    // C208 CMP R0,03B0(R2)
        if (!beq(0xC22E, 0xC20E)) {                                    // C20C BEQ C22E
            mov(reg(0), idx(2, ram::obj_anim), 0xC212);                // C20E MOV R0,03B0(R2)
            bisb(imm(0x18), idx(1, ram::obj_flags), 0xC218);           // C212 BISB #30,0490(R1)
            mov(ind(SP), reg(3), 0xC21A);                              // C218 MOV (SP),R3
            mov(idx(3, TYPE_SHAPES), reg(3), 0xC21E);                  // C21A MOV 6110(R3),R3
            if (!beq(0xC22E, 0xC220)) {                                // C21E BEQ C22E
                movb(idx(5, DIRECTION_OFFSETS), reg(0), 0xC224);       // C220 MOVB FDBA(R5),R0
                bic(imm(0xFF00), reg(0), 0xC228);                      // C224 BIC #177400,R0
                add(reg(0), reg(3), 0xC22A);                           // C228 ADD R0,R3
                mov(ind(3), idx(2, ram::obj_shape), 0xC22E);           // C22A MOV (R3),03F0(R2)
            }
        }
        tst(idx(SP, 2), 0xC232);                                       // C22E TST 2(SP)
        if (!beq(0xC2BE, 0xC234)) {                                    // C232 BEQ C2BE
            // Still turning: drift toward the place.
            select_bank_a(0xC234, PLACE_BANK_A);                       // C234
            select_bank_b(0xC240, PLACE_BANK_B);                       // C240
            mov(reg(SP), reg(0), 0xC24E);                              // C24C MOV SP,R0
            add(imm(10), reg(0), 0xC252);                              // C24E ADD #12,R0: x word
            mov(reg(0), pre(SP), 0xC254);                              // C252 MOV R0,-(SP)
            sub(imm(2), reg(0), 0xC258);                               // C254 SUB #2,R0: y word
            mov(reg(0), pre(SP), 0xC25A);                              // C258 MOV R0,-(SP)
            jsr(0xC25E, MAP_OBJECT_POSITION);                          // C25A JSR PC,@#BF5E
            drop2(0xC25E);                                             // C25E CMP (SP)+,(SP)+
            type_banks_direct(0xC260);                                 // C260-C272
            mov(ind(SP), reg(3), 0xC276);                              // C274 MOV (SP),R3
            mov(idx(3, TYPE_X_OFFSETS), reg(0), 0xC27A);               // C276 MOV 62A4(R3),R0
            sub(idx(2, ram::obj_x), reg(0), 0xC27E);                   // C27A SUB 06F0(R2),R0
            add(idx(SP, 10), reg(0), 0xC282);                          // C27E ADD 12(SP),R0
            for (int k = 0; k < 4; ++k) asr(reg(0), static_cast<u16>(0xC284 + 2 * k));  // C282 ASR x4
            mov(reg(0), idx(2, ram::obj_vx), 0xC28E);                  // C28A MOV R0,04F0(R2)
            mov(idx(3, TYPE_Y_OFFSETS), reg(0), 0xC292);               // C28E MOV 636E(R3),R0
            sub(idx(2, ram::obj_y), reg(0), 0xC296);                   // C292 SUB 0730(R2),R0
            add(idx(SP, 8), reg(0), 0xC29A);                           // C296 ADD 10(SP),R0
            for (int k = 0; k < 4; ++k) asr(reg(0), static_cast<u16>(0xC29C + 2 * k));  // C29A ASR x4
            mov(reg(0), idx(2, ram::obj_vy), 0xC2A6);                  // C2A2 MOV R0,0570(R2)
            mov(imm(6), idx(2, ram::obj_info), 0xC2AC);                // C2A6 MOV #6,0430(R2)
            bisb(imm(0x80), idx(1, ram::obj_frame), 0xC2B2);           // C2AC BISB #200,0770(R1)
            bisb(imm(0x01), idx(1, ram::obj_flags2), 0xC2B8);          // C2B2 BISB #1,04B0(R1)
            mov(imm(1), reg(0), 0xC2BC);                               // C2B8 MOV #1,R0
            br(0xC378);                                                // C2BC BR C378
            add(imm(16), reg(SP), 0xC37C);                             // C378 ADD #20,SP
            c_restore(4);                                              // C37C RTS PC (restore)
            return T.r[0];
        }
    }
    // Facing D: set off.
    mov(reg(1), reg(2), 0xC2C0);                                       // C2BE MOV R1,R2
    asl(reg(2), 0xC2C2);                                               // C2C0 ASL R2
    mov(ind(SP), reg(3), 0xC2C4);                                      // C2C2 MOV (SP),R3
    asr(reg(3), 0xC2C6);                                               // C2C4 ASR R3
    movb(idx(3, TYPE_FLAGS), reg(4), 0xC2CA);                          // C2C6 MOVB 649D(R3),R4
    bic(imm(0xFFFE), reg(4), 0xC2CE);                                  // C2CA BIC #177776,R4
    if (!beq(0xC2DE, 0xC2D0)) {                                        // C2CE BEQ C2DE
        bit(imm(1), reg(5), 0xC2D4);                                   // C2D0 BIT #1,R5
        if (!beq(0xC2DE, 0xC2D6)) {                                    // C2D4 BEQ C2DE
            clr(reg(4), 0xC2D8);                                       // C2D6 CLR R4
            bicb(imm(0x01), idx(1, ram::obj_flags), 0xC2DE);           // C2D8 BICB #1,0490(R1)
        }
    }
    movb(idx(3, TYPE_TIMER_CLASS), reg(3), 0xC2E2);                    // C2DE MOVB 65CC(R3),R3
    bicb(imm(0x80), idx(1, ram::obj_frame), 0xC2E8);                   // C2E2 BICB #200,0770(R1)
    mov(imm(PLACE_BANK_A), idx(SP, 14), 0xC2EE);                       // C2E8 MOV #10000,16(SP)
    mov(idx(SP, 14), at(ram::bank_a_copy), 0xC2F4);                    // C2EE MOV 16(SP),@#copy A
    mov(idx(SP, 14), at(io::BANK_A), 0xC2FA);                          // C2F4 MOV 16(SP),@#1400
    mov(imm(PLACE_BANK_B), at(ram::bank_b_copy), 0xC300);              // C2FA MOV #12000,@#copy B
    mov(imm(PLACE_BANK_B), at(io::BANK_B), 0xC306);                    // C300 MOV #12000,@#1402
    mov(at(ram::place_ptr), reg(0), 0xC30A);                           // C306 MOV @#place_ptr,R0
    movb(idx(0, 3), reg(0), 0xC30E);                                   // C30A MOVB 3(R0),R0
    bic(imm(0xFF00), reg(0), 0xC312);                                  // C30E BIC #177400,R0: code
    mov(imm(STEP_BANK_A), at(ram::bank_a_copy), 0xC318);               // C312 MOV #22000,@#copy A
    mov(imm(STEP_BANK_A), at(io::BANK_A), 0xC31E);                     // C318 MOV #22000,@#1400
    tst(reg(4), 0xC320);                                               // C31E TST R4
    if (!bne(0xC35C, 0xC322)) {                                        // C320 BNE C35C
        mov(reg(5), reg(4), 0xC324);                                   // C322 MOV R5,R4
        asl(reg(4), 0xC326);                                           // C324 ASL R4
        asl(reg(4), 0xC328);                                           // C326 ASL R4
        asl(reg(4), 0xC32A);                                           // C328 ASL R4
        add(reg(3), reg(4), 0xC32C);                                   // C32A ADD R3,R4
        asl(reg(4), 0xC32E);                                           // C32C ASL R4
        mov(idx(4, STEP_VX), idx(2, ram::obj_vx), 0xC334);             // C32E MOV 4138(R4),04F0(R2)
        mov(idx(4, STEP_VY), idx(2, ram::obj_vy), 0xC33A);             // C334 MOV 4238(R4),0570(R2)
        cmp(reg(0), imm(WAIT_CODE), 0xC33E);                           // C33A CMP R0,#30
        if (!bne(0xC346, 0xC340)) {                                    // C33E BNE C346
            movb(idx(3, MAP_WAIT_TIMES), reg(0), 0xC344);              // C340 MOVB FD8A(R3),R0
            br(0xC352);                                                // C344 BR C352
        } else {
            asl(reg(0), 0xC348);                                       // C346 ASL R0
            asl(reg(0), 0xC34A);                                       // C348 ASL R0
            asl(reg(0), 0xC34C);                                       // C34A ASL R0
            add(reg(3), reg(0), 0xC34E);                               // C34C ADD R3,R0
            movb(idx(0, STEP_TIMES), reg(0), 0xC352);                  // C34E MOVB 3FF8(R0),R0
        }
        bic(imm(0xFF00), reg(0), 0xC356);                              // C352 BIC #177400,R0
        mov(reg(0), idx(2, ram::obj_info), 0xC35A);                    // C356 MOV R0,0430(R2)
        br(0xC372);                                                    // C35A BR C372
    } else {
        asl(reg(0), 0xC35E);                                           // C35C ASL R0
        add(idx(0, FRAME_STEP_TIMES), idx(2, ram::obj_info), 0xC364);  // C35E ADD 40F8(R0),0430(R2)
        clr(idx(2, ram::obj_vx), 0xC368);                              // C364 CLR 04F0(R2)
        clr(idx(2, ram::obj_vy), 0xC36C);                              // C368 CLR 0570(R2)
        bisb(imm(0x01), idx(1, ram::obj_flags), 0xC372);               // C36C BISB #1,0490(R1)
    }
    movb(reg(5), idx(1, ram::obj_frame4), 0xC376);                     // C372 MOVB R5,07D0(R1)
    clr(reg(0), 0xC378);                                               // C376 CLR R0
    add(imm(16), reg(SP), 0xC37C);                                     // C378 ADD #20,SP
    c_restore(4);                                                      // C37C RTS PC (restore)
    return T.r[0];
}


// ---------------------------------------------------------------------------------------------
// Map-object timers and animation.

constexpr u16 FIND_SLOT_WITH = 0xCDD0;
constexpr u16 RESTART_OBJECT_ANIMATION = 0xC98E;

// F:C8AA tick_map_object_timers: advances map_clock; every transient slot whose timer equals it
// takes its next route entry (tried as update_map_object_slot does), or tries again 8 ticks on.
void tick_map_object_timers() {
    tst(pre(SP), 0xC8AC);                                              // C8AA TST -(SP)
    incb(at(ram::map_clock), 0xC8B0);                                  // C8AC INCB @#clock
    movb(at(ram::map_clock), reg(0), 0xC8B4);                          // C8B0 MOVB @#clock,R0
    if (!beq(0xC97E, 0xC8B6)) {                                        // C8B4 BEQ C97E
        mov(at(ram::transient_top), at(ram::current_map_slot), 0xC8BC);  // C8B6 MOV @#top,@#current
        clr(reg(1), 0xC8BE);                                           // C8BC CLR R1
        bisb(reg(0), reg(1), 0xC8C0);                                  // C8BE BISB R0,R1
        for (;;) {
            mov(at(ram::current_map_slot), reg(0), 0xC8C4);            // C8C0 MOV @#current,R0
            if (bmi(0xC97E, 0xC8C6)) break;                            // C8C4 BMI C97E
            cmpb(idx(0, ram::map_slot_timer), reg(1), 0xC8CA);         // C8C6 CMPB 0AB8(R0),R1
            if (!bne(0xC978, 0xC8CC)) {                                // C8CA BNE C978
                select_bank_a(0xC8CC, PLACE_BANK_A);                   // C8CC
                select_bank_b(0xC8D8, PLACE_BANK_B);                   // C8D8
                jsr(0xC8E8, LOCATE_MAP_OBJECT);                        // C8E4 JSR PC,@#BE10
                mov(imm(0xFFFF), ind(SP), 0xC8EC);                     // C8E8 MOV #-1,(SP)
                mov(at(ram::slot_place), reg(2), 0xC8F0);              // C8EC MOV @#slot_place,R2
                mov(reg(2), reg(3), 0xC8F2);                           // C8F0 MOV R2,R3
                bic(imm(0xFFF8), reg(3), 0xC8F6);                      // C8F2 BIC #177770,R3
                mov(reg(2), reg(4), 0xC8F8);                           // C8F6 MOV R2,R4
                asr(reg(4), 0xC8FA);                                   // C8F8 ASR R4
                asr(reg(4), 0xC8FC);                                   // C8FA ASR R4
                asr(reg(4), 0xC8FE);                                   // C8FC ASR R4
                add(imm(ram::place_alternate), reg(4), 0xC902);        // C8FE ADD #0DAA,R4
                bitb(idx(3, BIT_MASKS), ind(4), 0xC906);               // C902 BITB FC74(R3),(R4)
                if (!beq(0xC932, 0xC908)) {                            // C906 BEQ C932
                    bicb(idx(3, BIT_MASKS), ind(4), 0xC90C);           // C908 BICB FC74(R3),(R4)
                    mov(at(ram::current_map_slot), reg(0), 0xC910);    // C90C MOV @#current,R0
                    movb(idx(0, ram::map_slot_type), reg(0), 0xC914);  // C910 MOVB 09B8(R0),R0
                    mov(reg(0), pre(SP), 0xC916);                      // C914 MOV R0,-(SP)
                    jsr(0xC91A, TRY_NEXT_MAP_DEFINITION);              // C916 JSR PC,@#C868
                    mov(reg(0), idx(SP, 2), 0xC91E);                   // C91A MOV R0,2(SP)
                    if (!bpl(0xC92E, 0xC920)) {                        // C91E BPL C92E
                        sub(imm(4), at(ram::place_ptr), 0xC926);       // C920 SUB #4,@#place_ptr
                        jsr(0xC92A, TRY_MAP_OBJECT_MOVE);              // C926 JSR PC,@#C850
                        mov(reg(0), idx(SP, 2), 0xC92E);               // C92A MOV R0,2(SP)
                    }
                    drop(0xC92E);                                      // C92E TST (SP)+
                    br(0xC95C);                                        // C930 BR C95C
                } else {
                    jsr(0xC936, TRY_MAP_OBJECT_MOVE);                  // C932 JSR PC,@#C850
                    mov(reg(0), ind(SP), 0xC938);                      // C936 MOV R0,(SP)
                    bitb(imm(0x40), idx(2, PLACE_GROUPS), 0xC93E);     // C938 BITB #100,4560(R2)
                    if (!beq(0xC95C, 0xC940)) {                        // C93E BEQ C95C
                        bisb(idx(3, BIT_MASKS), ind(4), 0xC944);       // C940 BISB FC74(R3),(R4)
                        tst(reg(0), 0xC946);                           // C944 TST R0
                        if (!bpl(0xC95C, 0xC948)) {                    // C946 BPL C95C
                            mov(at(ram::current_map_slot), reg(0), 0xC94C);   // C948 MOV @#current,R0
                            movb(idx(0, ram::map_slot_type), reg(0), 0xC950); // C94C MOVB 09B8(R0),R0
                            mov(reg(0), pre(SP), 0xC952);              // C950 MOV R0,-(SP)
                            jsr(0xC956, TRY_NEXT_MAP_DEFINITION);      // C952 JSR PC,@#C868
                            mov(reg(0), idx(SP, 2), 0xC95A);           // C956 MOV R0,2(SP)
                            drop(0xC95A);                              // C95A TST (SP)+
                        }
                    }
                }
                mov(at(ram::current_map_slot), reg(0), 0xC960);        // C95C MOV @#current,R0
                tst(ind(SP), 0xC962);                                  // C960 TST (SP)
                if (!bpl(0xC96E, 0xC964)) {                            // C962 BPL C96E
                    mov(reg(1), reg(2), 0xC966);                       // C964 MOV R1,R2
                    add(imm(8), reg(2), 0xC96A);                       // C966 ADD #10,R2
                    movb(reg(2), idx(0, ram::map_slot_timer), 0xC96E); // C96A MOVB R2,0AB8(R0)
                }
                tstb(idx(0, ram::map_slot_timer), 0xC972);             // C96E TSTB 0AB8(R0)
                if (!bne(0xC978, 0xC974)) incb(idx(0, ram::map_slot_timer), 0xC978);  // C972; C974 INCB
            }
            dec(at(ram::current_map_slot), 0xC97C);                    // C978 DEC @#current
            br(0xC8C0);                                                // C97C BR C8C0
        }
    }
    drop(0xC97E);                                                      // C97E TST (SP)+
    rts();                                                             // C980 RTS PC
}

// F:C98E restart_object_animation: stack argument 0 the frame delay, 1 the map slot. Advances
// the shown object's animation list one entry (not the held object's) and restarts its frame
// delay and timer; the caller's banks come back. R0 = the object slot.
u16 restart_object_animation(const Args&) {
    c_save(3, 0xC992);                                                 // C98E JSR R1,@#F152
    mov(at(ram::bank_a_copy), reg(3), 0xC996);                         // C992 MOV @#copy A,R3
    mov(at(ram::bank_b_copy), reg(4), 0xC99A);                         // C996 MOV @#copy B,R4
    type_banks_direct(0xC99A);                                         // C99A-C9AC
    mov(idx(SP, 14), reg(0), 0xC9B2);                                  // C9AE MOV 16(SP),R0
    movb(idx(0, ram::map_slot_type), reg(0), 0xC9B6);                  // C9B2 MOVB 09B8(R0),R0
    bic(imm(0xFFC0), reg(0), 0xC9BA);                                  // C9B6 BIC #177700,R0
    mov(reg(0), idx(SP, 14), 0xC9BE);                                  // C9BA MOV R0,16(SP)
    clr(reg(2), 0xC9C0);                                               // C9BE CLR R2
    bisb(at(ram::hold_slot), reg(2), 0xC9C4);                          // C9C0 BISB @#0E6A,R2
    cmp(reg(0), reg(2), 0xC9C6);                                       // C9C4 CMP R0,R2
    if (!beq(0xC9F6, 0xC9C8)) {                                        // C9C6 BEQ C9F6
        mov(reg(0), reg(2), 0xC9CA);                                   // C9C8 MOV R0,R2
        asl(reg(2), 0xC9CC);                                           // C9CA ASL R2
        add(imm(2), idx(2, ram::obj_anim), 0xC9D2);                    // C9CC ADD #2,03B0(R2)
        mov(idx(2, ram::obj_anim), reg(1), 0xC9D6);                    // C9D2 MOV 03B0(R2),R1
        tst(ind(1), 0xC9D8);                                           // C9D6 TST (R1)
        if (!bpl(0xC9E4, 0xC9DA)) {                                    // C9D8 BPL C9E4
            mov(ind(1), idx(2, ram::obj_anim), 0xC9DE);                // C9DA MOV (R1),03B0(R2)
            bic(imm(0x8000), idx(2, ram::obj_anim), 0xC9E4);           // C9DE BIC #100000,03B0(R2)
        }
        bisb(imm(0x18), idx(0, ram::obj_flags), 0xC9EA);               // C9E4 BISB #30,0490(R0)
        movb(idx(SP, 12), idx(0, ram::obj_frame2), 0xC9F0);            // C9EA MOVB 14(SP),0790(R0)
        movb(idx(SP, 12), idx(0, ram::obj_frame), 0xC9F6);             // C9F0 MOVB 14(SP),0770(R0)
    }
    mov(reg(3), at(ram::bank_a_copy), 0xC9FA);                         // C9F6 MOV R3,@#copy A
    mov(reg(4), at(ram::bank_b_copy), 0xC9FE);                         // C9FA MOV R4,@#copy B
    mov(at(ram::bank_a_copy), at(io::BANK_A), 0xCA04);                 // C9FE MOV @#copy A,@#1400
    mov(at(ram::bank_b_copy), at(io::BANK_B), 0xCA0A);                 // CA04 MOV @#copy B,@#1402
    c_restore(3);                                                      // CA0A RTS PC (restore)
    return T.r[0];
}

// F:CA0C animate_map_object: an object at rest on an animation-trigger place restarts the
// animation of another transient map object on the same place (delay 5).
void animate_map_object() {
    mov(at(ram::map_object_work), reg(0), 0xCA10);                     // CA0C MOV @#update_slot,R0
    bitb(imm(0x01), idx(0, ram::obj_flags2), 0xCA16);                  // CA10 BITB #1,04B0(R0)
    if (bne(0xCA4A, 0xCA18)) return rts();                             // CA16 BNE CA4A
    mov(at(ram::slot_place), reg(0), 0xCA1C);                          // CA18 MOV @#slot_place,R0
    bitb(imm(0x10), idx(0, PLACE_KINDS), 0xCA22);                      // CA1C BITB #20,4000(R0)
    if (beq(0xCA4A, 0xCA24)) return rts();                             // CA22 BEQ CA4A
    mov(at(ram::current_map_slot), reg(0), 0xCA28);                    // CA24 MOV @#current,R0
    asl(reg(0), 0xCA2A);                                               // CA28 ASL R0
    mov(idx(0, ram::map_slot_desc), pre(SP), 0xCA2E);                  // CA2A MOV 0AF8(R0),-(SP)
    mov(at(ram::current_map_slot), pre(SP), 0xCA32);                   // CA2E MOV @#current,-(SP)
    jsr(0xCA36, FIND_SLOT_WITH);                                       // CA32 JSR PC,@#CDD0
    cmp(reg(0), imm(0xFFFF), 0xCA3A);                                  // CA36 CMP R0,#-1
    if (!beq(0xCA48, 0xCA3C)) {                                        // CA3A BEQ CA48
        mov(reg(0), ind(SP), 0xCA3E);                                  // CA3C MOV R0,(SP)
        mov(imm(5), pre(SP), 0xCA42);                                  // CA3E MOV #5,-(SP)
        jsr(0xCA46, RESTART_OBJECT_ANIMATION);                         // CA42 JSR PC,@#C98E
        drop(0xCA46);                                                  // CA46 TST (SP)+
    }
    drop2(0xCA48);                                                     // CA48 CMP (SP)+,(SP)+
    rts();                                                             // CA4A RTS PC
}

// ---------------------------------------------------------------------------------------------
// The once-a-frame state step of the objects from the top of the chain down to slot 5.

constexpr u16 SPAWN_QUEUED_OBJECT = 0x4F42;    // A7
constexpr u16 CHASER_STEP = 0x5018;            // A7
constexpr u16 RUN_OBJECT_SCRIPTS = 0xDE28;
constexpr u16 UPDATE_MAP_OBJECT_SLOT = 0xCA4C;
constexpr u16 ANIMATE_MAP_OBJECT = 0xCA0C;
constexpr u16 TYPE_ANIM_LISTS = 0x5408;        // type banks: word per type from 43
constexpr u16 STATE_OFFSETS = 0xFDCA;          // word per state: handler offset from F:CBD4
constexpr u16 PLACE_OFFSETS = 0xFDDE;          // word per place byte & 15: offset from F:CC9E
constexpr u16 GATE_MASKS = BIT_MASKS - 1;      // gate g: the mask byte at F:FC73 + g
constexpr u16 NEXT_OBJECT = 0xCC50;

// F:CB24 update_objects: finishes a held object whose hold ran out, then visits the objects
// from object_chain down to 5 and gives each whose countdown starts or runs out its type's
// state step.
void update_objects() {
    const u16 slot = ram::map_object_work;
    // The common step: the route step of a map object; then the next object.
    auto common = [&] {
        jsr(0xCCEA, UPDATE_MAP_OBJECT_SLOT);                           // CCE6 JSR PC,@#CA4C
        br(NEXT_OBJECT);                                               // CCEA BR CC50
    };
    tst(pre(SP), 0xCB26);                                              // CB24 TST -(SP)
    tstb(at(ram::hold_timer), 0xCB2A);                                 // CB26 TSTB @#0E68
    if (!beq(0xCB4E, 0xCB2C)) {                                        // CB2A BEQ CB4E
        decb(at(ram::hold_timer), 0xCB30);                             // CB2C DECB @#0E68
        if (!bne(0xCB4E, 0xCB32)) {                                    // CB30 BNE CB4E
            select_bank_a(0xCB32, 0x3800);                             // CB32 window A: A7
            select_bank_b(0xCB3E, 0x3C00);                             // CB3E window B: B3
            jsr(0xCB4E, SPAWN_QUEUED_OBJECT);                          // CB4A JSR PC,@#4F42
        }
    }
    movb(at(ram::object_chain), reg(0), 0xCB52);                       // CB4E MOVB @#chain,R0
    mov(reg(0), at(slot), 0xCB56);                                     // CB52 MOV R0,@#update_slot
    for (;;) {
        mov(at(slot), reg(0), 0xCB5A);                                 // CB56 MOV @#update_slot,R0
        cmp(reg(0), imm(5), 0xCB5E);                                   // CB5A CMP R0,#5
        if (!bge(0xCB64, 0xCB60)) {                                    // CB5E BGE CB64
            drop(0xCB60);                                              // CB60 TST (SP)+
            rts();                                                     // CB62 RTS PC
            return;
        }
        bool step = false;
        mov(reg(0), reg(1), 0xCB66);                                   // CB64 MOV R0,R1
        asl(reg(1), 0xCB68);                                           // CB66 ASL R1
        tst(idx(1, ram::obj_info), 0xCB6C);                            // CB68 TST 0430(R1)
        if (!beq(NEXT_OBJECT, 0xCB6E)) {                               // CB6C BEQ CC50
            dec(idx(1, ram::obj_info), 0xCB72);                        // CB6E DEC 0430(R1)
            step = ble(0xCB7C, 0xCB74);                                // CB72 BLE CB7C
            if (!step) {
                bitb(imm(0x0C), idx(0, ram::obj_flags2), 0xCB7A);      // CB74 BITB #14,04B0(R0)
                step = !bne(NEXT_OBJECT, 0xCB7C);                      // CB7A BNE CC50
            }
        }
        if (step) {
            bisb(imm(0x08), idx(0, ram::obj_flags2), 0xCB82);          // CB7C BISB #10,04B0(R0)
            type_banks_direct(0xCB82);                                 // CB82-CB94
            mov(at(slot), reg(1), 0xCB9A);                             // CB96 MOV @#update_slot,R1
            clr(reg(0), 0xCB9C);                                       // CB9A CLR R0
            bisb(idx(1, ram::obj_type), reg(0), 0xCBA0);               // CB9C BISB 0370(R1),R0
            clr(ind(SP), 0xCBA2);                                      // CBA0 CLR (SP)
            bisb(idx(0, TYPE_STATES), ind(SP), 0xCBA6);                // CBA2 BISB 623F(R0),(SP)
            select_bank_a(0xCBA6, PLACE_BANK_A);                       // CBA6
            select_bank_b(0xCBB2, PLACE_BANK_B);                       // CBB2
            clr(reg(0), 0xCBC0);                                       // CBBE CLR R0
            bisb(idx(1, ram::obj_map_slot), reg(0), 0xCBC4);           // CBC0 BISB 0390(R1),R0
            mov(reg(0), at(ram::current_map_slot), 0xCBC8);            // CBC4 MOV R0,@#current
            jsr(0xCBCC, LOCATE_MAP_OBJECT);                            // CBC8 JSR PC,@#BE10
            mov(ind(SP), reg(0), 0xCBCE);                              // CBCC MOV (SP),R0
            asl(reg(0), 0xCBD0);                                       // CBCE ASL R0
            switch (add_pc(idx(0, STATE_OFFSETS), 0xCBD4)) {           // CBD0 ADD FDCA(R0),PC
            case 0xCBD4:  // idle
                mov(at(slot), reg(0), 0xCBD8);                         // CBD4 MOV @#update_slot,R0
                asl(reg(0), 0xCBDA);                                   // CBD8 ASL R0
                clr(idx(0, ram::obj_info), 0xCBDE);                    // CBDA CLR 0430(R0)
                br(NEXT_OBJECT);                                       // CBDE BR CC50
                break;
            case 0xCBE0:  // the scripted skater
                jsr(0xCBE4, RUN_OBJECT_SCRIPTS);                       // CBE0 JSR PC,@#DE28
                br(NEXT_OBJECT);                                       // CBE4 BR CC50
                break;
            case 0xCBE6:  // an animation trigger
                jsr(0xCBEA, ANIMATE_MAP_OBJECT);                       // CBE6 JSR PC,@#CA0C
                br(0xCCE6);                                            // CBEA BR CCE6
                common();
                break;
            case 0xCBEC:  // the chaser
                select_bank_a(0xCBEC, 0x3800);                         // CBEC window A: A7
                select_bank_b(0xCBF8, 0x3C00);                         // CBF8 window B: B3
                jsr(0xCC08, CHASER_STEP);                              // CC04 JSR PC,@#5018
                br(NEXT_OBJECT);                                       // CC08 BR CC50
                break;
            case 0xCC0A:  // a view check every 16 frames
                mov(at(slot), reg(0), 0xCC0E);                         // CC0A MOV @#update_slot,R0
                asl(reg(0), 0xCC10);                                   // CC0E ASL R0
                mov(imm(16), idx(0, ram::obj_info), 0xCC16);           // CC10 MOV #20,0430(R0)
                jsr(0xCC1A, CHECK_MAP_OBJECT_VIEW);                    // CC16 JSR PC,@#BCB8
                br(NEXT_OBJECT);                                       // CC1A BR CC50
                break;
            case 0xCC1C:  // removal
                type_banks_direct(0xCC1C);                             // CC1C-CC2E
                mov(at(slot), reg(0), 0xCC34);                         // CC30 MOV @#update_slot,R0
                clr(reg(1), 0xCC36);                                   // CC34 CLR R1
                bisb(idx(0, ram::obj_type), reg(1), 0xCC3A);           // CC36 BISB 0370(R0),R1
                bitb(imm(0x10), idx(1, TYPE_FLAGS), 0xCC40);           // CC3A BITB #20,649D(R1)
                if (!beq(0xCC46, 0xCC42))                              // CC40 BEQ CC46
                    incb(at(ram::persistent_budget), 0xCC46);          // CC42 INCB @#0E96
                push_w(ram::current_map_slot, 0xCC4A);                 // CC46 MOV @#current,-(SP)
                jsr(0xCC4E, REMOVE_MAP_OBJECT);                        // CC4A JSR PC,@#CF5E
                drop(0xCC4E);                                          // CC4E TST (SP)+
                break;
            case 0xCC5A:  // a gate: through while open, else stopped
                mov(at(slot), reg(1), 0xCC5E);                         // CC5A MOV @#update_slot,R1
                asl(reg(1), 0xCC60);                                   // CC5E ASL R1
                mov(at(ram::slot_place), reg(0), 0xCC64);              // CC60 MOV @#slot_place,R0
                movb(idx(0, PLACE_KINDS), reg(0), 0xCC68);             // CC64 MOVB 4000(R0),R0
                bic(imm(0xFFF0), reg(0), 0xCC6C);                      // CC68 BIC #177760,R0
                if (!beq(0xCC7C, 0xCC6E)) {                            // CC6C BEQ CC7C
                    bitb(idx(0, GATE_MASKS), at(ram::gates_open), 0xCC74);  // CC6E BITB FC73(R0),@#0EA4
                    if (!beq(0xCC7C, 0xCC76)) {                        // CC74 BEQ CC7C
                        clr(idx(1, ram::obj_shape), 0xCC7A);           // CC76 CLR 03F0(R1)
                        br(0xCCE6);                                    // CC7A BR CCE6
                        common();
                        break;
                    }
                }
                clr(idx(1, ram::obj_vx), 0xCC80);                      // CC7C CLR 04F0(R1)
                clr(idx(1, ram::obj_vy), 0xCC84);                      // CC80 CLR 0570(R1)
                clr(idx(1, ram::obj_info), 0xCC88);                    // CC84 CLR 0430(R1)
                br(NEXT_OBJECT);                                       // CC88 BR CC50
                break;
            case 0xCC8C:  // by the place
                mov(at(ram::slot_place), reg(0), 0xCC90);              // CC8C MOV @#slot_place,R0
                movb(idx(0, PLACE_KINDS), reg(0), 0xCC94);             // CC90 MOVB 4000(R0),R0
                bic(imm(0xFFF0), reg(0), 0xCC98);                      // CC94 BIC #177760,R0
                asl(reg(0), 0xCC9A);                                   // CC98 ASL R0
                switch (add_pc(idx(0, PLACE_OFFSETS), 0xCC9E)) {       // CC9A ADD FDDE(R0),PC
                case 0xCC9E:  // the type's animation list
                    type_banks_direct(0xCC9E);                         // CC9E-CCB0
                    mov(at(slot), reg(1), 0xCCB6);                     // CCB2 MOV @#update_slot,R1
                    clr(reg(0), 0xCCB8);                               // CCB6 CLR R0
                    bisb(idx(1, ram::obj_type), reg(0), 0xCCBC);       // CCB8 BISB 0370(R1),R0
                    sub(imm(43), reg(0), 0xCCC0);                      // CCBC SUB #53,R0
                    asl(reg(0), 0xCCC2);                               // CCC0 ASL R0
                    asl(reg(1), 0xCCC4);                               // CCC2 ASL R1
                    mov(idx(0, TYPE_ANIM_LISTS), idx(1, ram::obj_anim), 0xCCCA);  // CCC4 MOV 5408(R0),03B0(R1)
                    select_bank_a(0xCCCA, PLACE_BANK_A);               // CCCA
                    select_bank_b(0xCCD6, PLACE_BANK_B);               // CCD6
                    br(0xCCE6);                                        // CCE2 BR CCE6
                    common();
                    break;
                case 0xCCEC: {  // wakes a held neighbour on the same place
                    mov(at(slot), reg(0), 0xCCF0);                     // CCEC MOV @#update_slot,R0
                    bitb(imm(0x01), idx(0, ram::obj_flags2), 0xCCF6);  // CCF0 BITB #1,04B0(R0)
                    if (!bne(0xCD62, 0xCCF8)) {                        // CCF6 BNE CD62
                        mov(at(ram::current_map_slot), reg(0), 0xCCFC);  // CCF8 MOV @#current,R0
                        asl(reg(0), 0xCCFE);                           // CCFC ASL R0
                        mov(idx(0, ram::map_slot_desc), reg(1), 0xCD02);  // CCFE MOV 0AF8(R0),R1
                        mov(reg(1), reg(2), 0xCD04);                   // CD02 MOV R1,R2
                        add(imm(0x400), reg(2), 0xCD08);               // CD04 ADD #2000,R2
                        mov(reg(2), pre(SP), 0xCD0A);                  // CD08 MOV R2,-(SP)
                        push_w(ram::current_map_slot, 0xCD0E);         // CD0A MOV @#current,-(SP)
                        jsr(0xCD12, FIND_SLOT_WITH);                   // CD0E JSR PC,@#CDD0
                        drop2(0xCD12);                                 // CD12 CMP (SP)+,(SP)+
                        cmp(reg(0), imm(0xFFFF), 0xCD18);              // CD14 CMP R0,#-1
                        bool found = bne(0xCD30, 0xCD1A);              // CD18 BNE CD30
                        if (!found) {
                            add(imm(0x600), reg(1), 0xCD1E);           // CD1A ADD #3000,R1
                            mov(reg(1), pre(SP), 0xCD20);              // CD1E MOV R1,-(SP)
                            push_w(ram::current_map_slot, 0xCD24);     // CD20 MOV @#current,-(SP)
                            jsr(0xCD28, FIND_SLOT_WITH);               // CD24 JSR PC,@#CDD0
                            drop2(0xCD28);                             // CD28 CMP (SP)+,(SP)+
                            cmp(reg(0), imm(0xFFFF), 0xCD2E);          // CD2A CMP R0,#-1
                            found = !beq(0xCD62, 0xCD30);              // CD2E BEQ CD62
                        }
                        if (found) {
                            clr(reg(1), 0xCD32);                       // CD30 CLR R1
                            bisb(idx(0, ram::map_slot_type), reg(1), 0xCD36);  // CD32 BISB 09B8(R0),R1
                            bic(imm(0xFFC0), reg(1), 0xCD3A);          // CD36 BIC #177700,R1
                            bitb(imm(0x80), idx(1, ram::obj_frame), 0xCD40);  // CD3A BITB #200,0770(R1)
                            if (!beq(0xCD62, 0xCD42)) {                // CD40 BEQ CD62
                                mov(reg(0), pre(SP), 0xCD44);          // CD42 MOV R0,-(SP)
                                mov(imm(4), pre(SP), 0xCD48);          // CD44 MOV #4,-(SP)
                                jsr(0xCD4C, RESTART_OBJECT_ANIMATION); // CD48 JSR PC,@#C98E
                                drop2(0xCD4C);                         // CD4C CMP (SP)+,(SP)+
                                asl(reg(1), 0xCD50);                   // CD4E ASL R1
                                mov(imm(0x0700), idx(1, ram::obj_info), 0xCD56);  // CD50 MOV #3400,0430(R1)
                                br(0xCD62);                            // CD56 BR CD62
                            }
                        }
                    }
                    jsr(0xCD66, UPDATE_MAP_OBJECT_SLOT);               // CD62 JSR PC,@#CA4C
                    mov(at(slot), reg(0), 0xCD6A);                     // CD66 MOV @#update_slot,R0
                    bitb(imm(0x01), idx(0, ram::obj_flags2), 0xCD70);  // CD6A BITB #1,04B0(R0)
                    if (!bne(0xCD58, 0xCD72)) {                        // CD70 BNE CD58
                        bisb(imm(0x80), idx(0, ram::obj_frame), 0xCD78);  // CD72 BISB #200,0770(R0)
                        asl(reg(0), 0xCD7A);                           // CD78 ASL R0
                        mov(imm(0x7FFF), idx(0, ram::obj_info), 0xCD80);  // CD7A MOV #77777,0430(R0)
                        br(0xCD58);                                    // CD80 BR CD58
                    }
                    jmp(NEXT_OBJECT);                                  // CD58 JMP @#CC50
                    break;
                }
                default:  // any other offset: the common step
                    resume_at(0xCCE6);
                    common();
                    break;
                }
                break;
            case 0xCD82:  // leaves once off screen
                mov(at(slot), reg(0), 0xCD86);                         // CD82 MOV @#update_slot,R0
                bitb(imm(0x06), idx(0, ram::obj_flags), 0xCD8C);       // CD86 BITB #6,0490(R0)
                if (!beq(0xCD9A, 0xCD8E)) {                            // CD8C BEQ CD9A
                    asl(reg(0), 0xCD90);                               // CD8E ASL R0
                    mov(imm(15), idx(0, ram::obj_info), 0xCD96);       // CD90 MOV #17,0430(R0)
                    br(0xCD58);                                        // CD96 BR CD58
                } else {
                    type_banks_direct(0xCD9A);                         // CD9A-CDAC
                    push_w(ram::current_map_slot, 0xCDB2);             // CDAE MOV @#current,-(SP)
                    jsr(0xCDB6, REMOVE_MAP_OBJECT);                    // CDB2 JSR PC,@#CF5E
                    drop(0xCDB6);                                      // CDB6 TST (SP)+
                    incb(at(ram::persistent_budget), 0xCDBC);          // CDB8 INCB @#0E96
                    br(0xCD58);                                        // CDBC BR CD58
                }
                jmp(NEXT_OBJECT);                                      // CD58 JMP @#CC50
                break;
            default:  // any other offset: the common step
                resume_at(0xCCE6);
                common();
                break;
            }
        }
        dec(at(slot), 0xCC54);                                         // CC50 DEC @#update_slot
        br(0xCB56);                                                    // CC54 BR CB56
    }
}

}  // namespace

// Registration table of this file's routines (the records built so far).
const Routine* routines_fmid(int& count) {
    static const Routine table[] = {
        {"F", 0xB03C, "apply_queued_piece_counts", nullptr, apply_queued_piece_counts, REGISTER, 0},
        {"F", 0xB092, "update_chains_a", nullptr, update_chains_a, REGISTER, 0},
        {"F", 0xB120, "update_chains_b", nullptr, update_chains_b, REGISTER, 0},
        {"F", 0xB1EA, "build_sprite_pieces", nullptr, build_sprite_pieces, REGISTER, 0},
        {"F", 0xB378, "move_objects", nullptr, move_objects, REGISTER, 0},
        {"F", 0xB4B6, "show_object", show_object, nullptr, 0, 0},
        {"F", 0xB602, "queue_piece_count", queue_piece_count, nullptr, 0, 0},
        {"F", 0xBA2E, "clear_objects_and_text", clear_objects_and_text, nullptr, 0, 0},
        {"F", 0xC98E, "restart_object_animation", restart_object_animation, nullptr, 0, 0},
        {"F", 0xBE10, "locate_map_object", locate_map_object, nullptr, 0, 0},
        {"F", 0xBE7C, "map_object_state", map_object_state, nullptr, 0, 0},
        {"F", 0xBF5E, "map_object_position", map_object_position, nullptr, 0, 0},
        {"F", 0xBD78, "map_object_enters", nullptr, map_object_enters, REGISTER, 0},
        {"F", 0xBA96, "print_number_small", print_number_small, nullptr, 0, 0},
        {"F", 0xBA9A, "print_number_large", print_number_large, nullptr, 0, 0},
        {"F", 0xBF18, "release_map_definition", release_map_definition, nullptr, 0, 0},
        {"F", 0xC114, "turn_map_object", turn_map_object, nullptr, 0, 0},
        {"F", 0xCF5E, "remove_map_object", remove_map_object, nullptr, 0, 0},
        {"F", 0xCE24, "add_map_object", add_map_object, nullptr, 0, 0},
        {"F", 0xCFD6, "init_map_objects", init_map_objects, nullptr, 0, 0},
        {"F", 0xC3E6, "map_object_leaves", map_object_leaves, nullptr, 0, 0},
        {"F", 0xBCB8, "check_map_object_view", nullptr, check_map_object_view, REGISTER, 0},
        {"F", 0xBFBC, "move_map_object", move_map_object, nullptr, 0, 0},
        {"F", 0xC4E4, "create_map_object", create_map_object, nullptr, 0, 0},
        {"F", 0xB8FC, "irq_32v_sprites", nullptr, irq_32v_sprites, REGISTER | INTERRUPT, RTI_CYCLES},
        {"F", 0xB66E, "irq_32v_game", nullptr, irq_32v_game, REGISTER | INTERRUPT, RTI_CYCLES},
        {"F", 0xC850, "try_map_object_move", nullptr, try_map_object_move, REGISTER, 0},
        {"F", 0xC868, "try_next_map_definition", try_next_map_definition, nullptr, 0, 0},
        {"F", 0xCA4C, "update_map_object_slot", nullptr, update_map_object_slot, REGISTER, 0},
        {"F", 0xBC52, "check_map_objects_in_view", nullptr, check_map_objects_in_view, REGISTER, 0},
        {"F", 0xC8AA, "tick_map_object_timers", nullptr, tick_map_object_timers, REGISTER, 0},
        {"F", 0xCB24, "update_objects", nullptr, update_objects, REGISTER, 0},
        {"F", 0xBBEC, "check_some_map_slots", nullptr, check_some_map_slots, REGISTER, 0},
        {"F", 0xCA0C, "animate_map_object", nullptr, animate_map_object, REGISTER, 0},
    };
    count = static_cast<int>(std::size(table));
    return table;
}

}  // namespace logic
