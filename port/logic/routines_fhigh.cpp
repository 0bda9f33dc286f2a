// The high part of the fixed program (F:D000-FFFF): map block decoding, tile stamps and tile
// blocks; stage set-up, wandering objects, object starts, scoring and the player swap, the
// chaser, palette jobs and the picture screens.
#include "logic/bank_steps.h"
#include "logic/steps.h"

namespace logic {
namespace {

using namespace op;

constexpr u16 NEXT_RANDOM = 0x9152;
constexpr u16 PARK_LEVEL = 0x90BA;
constexpr u16 DRAW_MAP_OBJECT = 0xEC20;
constexpr u16 SHOW_OBJECT = 0xB4B6;
constexpr u16 QUEUE_SOUND = 0x8E78;

// Fixed-program tables of the map decoder.
constexpr u16 LEVEL_BLOCK_BANKS = 0xFEA2;    // word per level: bank of the block data
constexpr u16 LEVEL_MAP_BANKS = 0xFEB2;      // word per level: bank of the map page
constexpr u16 GROUND_VARIANTS = 0xFEE2;      // 32 signed bytes added to ground tiles
constexpr u16 MAP_RUN_ENTRIES = 0xFF02;      // word per run mode: offset from F:E9CA
constexpr u16 BLOCK_RUN_ENTRIES = 0xFF0A;    // word per run mode: offset from F:EBA6
constexpr u16 STAMP_KIND_ENTRIES = 0xFF12;   // word per stamp kind: offset from F:EC9A
constexpr u16 KIND_ITEM_MASKS = 0xFC70;      // equipment mask per kind (the mask table at FC74)
constexpr u16 KIND_LEVEL_MASKS = 0xFC6C;     // equipment mask per kind (FC74 for kinds 8-11)
constexpr u16 PARK_LEVEL_VARIANTS = 0xFE7C;  // variant + 1 per park-level count

// Tile-stamp tables in window A, page 0x8000.
constexpr u16 STAMP_PAGE = 0x8000;
constexpr u16 STAMP_ENTRIES = 0x4B58;        // kind, shape, column offset, row offset
constexpr u16 SHAPE_HEIGHTS = 0x4BC0;
constexpr u16 SHAPE_WIDTHS = 0x4BCB;
constexpr u16 SHAPE_PAGES = 0x4BD6;          // 0: data base 0x4000, else 0x6000
constexpr u16 SHAPE_VARIANTS = 0x4BE2;       // word: offset from 0x4000 of the variant list

constexpr u16 TRANSPARENT_CHAR = 0x149;

// MOV Rn,@a: stores Rn at the address held in the word at a (relative deferred).
void mov_deferred(int n, u16 pointer, u16 next) {
    const u16 v = T.r[n];
    t11rt::ww(t11rt::rw(pointer), v);
    fl::mov(v);
    KYX_LAYOUT(next, 4);
    tick(next, double_cost(reg(n), idx_ind(0, 0), true));
}

// MOV @#copy A,@#1400; MOV @#copy B,@#1402: the bank registers from their RAM copies.
void banks_from_copies(u16 pc) {
    mov(at(ram::bank_a_copy), at(io::BANK_A), static_cast<u16>(pc + 6));
    mov(at(ram::bank_b_copy), at(io::BANK_B), static_cast<u16>(pc + 12));
}

// Opening of a run, shared by the map and the tile-block decoder (same code at two places):
// control byte to `count` (R3 or R0) through (Rp)+, the first low byte, and the mode in
// run_mode. `mode_reg` holds the sign-extended control byte. Returns where the run's tile
// follows: pc + 0x68 (the tile) or pc + 0x5C (mode 2: read the high byte first).
u16 open_run(u16 pc, int count, int p, int mode_reg) {
    auto a = [pc](int k) { return static_cast<u16>(pc + k); };
    movb(post(p), reg(count), a(0x02));                     // MOVB (Rp)+,count
    movb(reg(count), at(ram::run_mode), a(0x06));           // MOVB count,@#run_mode
    bic(imm(0xFFC0), reg(count), a(0x0A));                  // BIC #FFC0,count
    movb(post(p), at(ram::map_tile_word), a(0x0E));         // MOVB (Rp)+,@#tile word
    movb(at(ram::run_mode), reg(mode_reg), a(0x12));        // MOVB @#run_mode,Rm
    clr(reg(5), a(0x14));                                   // CLR R5
    bitb(imm(0x40), at(ram::run_mode), a(0x1A));            // BITB #100,@#run_mode
    if (!beq(a(0x1E), a(0x1C))) inc(reg(5), a(0x1E));       // BEQ +2; INC R5
    tst(reg(mode_reg), a(0x20));                            // TST Rm
    if (!bpl(a(0x36), a(0x22))) {                           // BPL
        tst(reg(5), a(0x24));                               // TST R5
        if (!beq(a(0x2E), a(0x26))) {                       // BEQ
            set_b(ram::run_mode, 3, a(0x2C));               // MOVB #3,@#run_mode
            br(a(0x68));                                    // BR tile
            return a(0x68);
        }
        set_b(ram::run_mode, 2, a(0x34));                   // MOVB #2,@#run_mode
        br(a(0x5C));                                        // BR high byte
        return a(0x5C);
    }
    ror(reg(5), a(0x38));                                   // ROR R5
    if (!bcc(a(0x42), a(0x3A))) {                           // BCC
        set_b(ram::run_mode, 1, a(0x40));                   // MOVB #1,@#run_mode
        br(a(0x68));
        return a(0x68);
    }
    clr_b(ram::run_mode, a(0x46));                          // CLRB @#run_mode
    br(a(0x68));
    return a(0x68);
}

// The continuation of a run at `entry` (base + 0, 6, 10, 18, or the tile at base + 22), data
// through (Rp)+. Returns true at the tile; false for any other target (the caller leaves).
bool continue_run(u16 base, u16 entry, int p) {
    auto a = [base](int k) { return static_cast<u16>(base + k); };
    if (entry == a(0)) {
        movb(post(p), at(ram::map_tile_word), a(4));           // MOVB (Rp)+,@#tile word
        br(a(22));
        return true;
    }
    if (entry == a(6)) {
        movb(post(p), at(ram::map_tile_word), a(10));          // MOVB (Rp)+,@#tile word
        entry = a(10);
    }
    if (entry == a(10)) {
        movb(post(p), at(ram::map_tile_word + 1), a(14));      // MOVB (Rp)+,@#tile word + 1
        br(a(22));                                             // (the word at +16 is not reached)
        return true;
    }
    if (entry == a(18)) {
        inc(at(ram::map_tile_word), a(22));                    // INC @#tile word
        return true;
    }
    return entry == a(22);
}

// ---------------------------------------------------------------------------------------------
// Object scripts: the scripted skater (object slots 5 and 6) follows four byte streams, x and
// y moves (channels 0, 1) and animation words (channels 2, 3).

constexpr u16 LANE_CHOICE = 0xDDFE;
constexpr u16 LOCATE_MAP_OBJECT = 0xBE10;
constexpr u16 SCRIPT_DESTINATIONS = 0xFE06;  // word per channel: address of the word it changes
constexpr u16 LANE_OFFSETS = 0xFDB2;         // word per lane 0-3: added to x
constexpr u16 SCRIPT_ENTRY_BY_STAGE = 0xFDE3;  // byte per stage: entry of the script record
constexpr u16 SCRIPT_RECORDS = 0x4652;       // window A 0x2400: word per script number
constexpr u16 PLACE_BYTES = 0x4000;          // window A 0x1000: byte per place
constexpr u16 SCRIPT_ANIM_STEP = 0xA2;       // added to slot 5's animation word
constexpr u16 WORK_X = ram::controller_reply, WORK_Y = ram::controller_reply + 2;

// F:DE28 run_object_scripts: one frame of the four channels, then both objects at the work
// position. R0 = the work y.
u16 run_object_scripts(const Args&) {
    c_save(4, 0xDE2C);                                              // DE28 JSR R1,@#F162
    tst(pre(SP), 0xDE2E);                                           // DE2C TST -(SP)
    select_bank_a(0xDE2E, 0x2400);                                  // DE2E
    select_bank_b(0xDE3A, 0x2800);                                  // DE3A window B: B6
    copy_w(ram::obj_x.at(5), WORK_X, 0xDE4C);                       // DE46 MOV @#06FA,@#0224
    copy_w(ram::obj_y.at(6), WORK_Y, 0xDE52);                       // DE4C MOV @#073C,@#0226
    clr(reg(1), 0xDE54);                                            // DE52 CLR R1
    enum class Next { ENTRY, STEP, CHANNEL };
    do {
        mov(reg(1), reg(2), 0xDE56);                                // DE54 MOV R1,R2
        asl(reg(2), 0xDE58);                                        // DE56 ASL R2
        mov(idx(2, SCRIPT_DESTINATIONS), reg(3), 0xDE5C);           // DE58 MOV FE06(R2),R3
        mov(idx(2, ram::script_base), reg(4), 0xDE60);              // DE5C MOV 0EC2(R2),R4
        decb(idx(1, ram::script_counters), 0xDE64);                 // DE60 DECB 0ECA(R1)
        Next next = Next::ENTRY;
        if (bne(0xDEC8, 0xDE66)) {                                  // DE64 BNE DEC8
            cmp(reg(1), imm(2), 0xDECC);                            // DEC8 CMP R1,#2
            next = bge(0xDEDE, 0xDECE) ? Next::CHANNEL : Next::STEP;  // DECC BGE DEDE
        }
        while (next != Next::CHANNEL) {
            if (next == Next::ENTRY) {
                inc(reg(4), 0xDE68);                                // DE66 INC R4
                clr(reg(0), 0xDE6A);                                // DE68 CLR R0
                bisb(post(4), reg(0), 0xDE6C);                      // DE6A BISB (R4)+,R0
                cmp(reg(0), imm(0xFF), 0xDE70);                     // DE6C CMP R0,#377
                if (!bne(0xDE9E, 0xDE72)) {                         // DE70 BNE DE9E
                    // Loop: back by the distance from the byte that holds it; the word there
                    // is the new value.
                    clr(reg(5), 0xDE74);                            // DE72 CLR R5
                    bisb(ind(4), reg(5), 0xDE76);                   // DE74 BISB (R4),R5
                    sub(reg(5), reg(4), 0xDE78);                    // DE76 SUB R5,R4
                    movb(post(4), ind(3), 0xDE7A);                  // DE78 MOVB (R4)+,(R3)
                    movb(post(4), idx(3, 1), 0xDE7E);               // DE7A MOVB (R4)+,1(R3)
                    tst(reg(1), 0xDE80);                            // DE7E TST R1
                    if (!bne(0xDE8E, 0xDE82)) {                     // DE80 BNE DE8E
                        jsr(0xDE86, LANE_CHOICE);                   // DE82 JSR PC,@#DDFE
                        asl(reg(0), 0xDE88);                        // DE86 ASL R0
                        add(idx(0, LANE_OFFSETS), at(WORK_X), 0xDE8E);  // DE88 ADD FDB2(R0),@#0224
                    }
                    cmp(reg(1), imm(2), 0xDE92);                    // DE8E CMP R1,#2
                    if (!bne(0xDE9A, 0xDE94))                       // DE92 BNE DE9A
                        add(imm(SCRIPT_ANIM_STEP), at(ram::obj_anim.at(5)), 0xDE9A);  // DE94 ADD #242,@#03BA
                    clr(reg(0), 0xDE9C);                            // DE9A CLR R0
                    bisb(post(4), reg(0), 0xDE9E);                  // DE9C BISB (R4)+,R0
                }
                movb(reg(0), idx(1, ram::script_counters), 0xDEA2); // DE9E MOVB R0,0ECA(R1)
                cmp(reg(1), imm(2), 0xDEA6);                        // DEA2 CMP R1,#2
                if (blt(0xDECE, 0xDEA8)) {                          // DEA6 BLT DECE
                    next = Next::STEP;
                    continue;
                }
                tst(reg(0), 0xDEAA);                                // DEA8 TST R0
                if (!beq(0xDEB4, 0xDEAC)) {                         // DEAA BEQ DEB4
                    movb(ind(4), reg(5), 0xDEAE);                   // DEAC MOVB (R4),R5
                    asl(reg(5), 0xDEB0);                            // DEAE ASL R5
                    add(reg(5), ind(3), 0xDEB2);                    // DEB0 ADD R5,(R3)
                    br(0xDED8);                                     // DEB2 BR DED8
                } else {
                    movb(post(4), ind(3), 0xDEB6);                  // DEB4 MOVB (R4)+,(R3)
                    movb(ind(4), idx(3, 1), 0xDEBA);                // DEB6 MOVB (R4),1(R3)
                    cmp(reg(1), imm(2), 0xDEBE);                    // DEBA CMP R1,#2
                    if (!bne(0xDED8, 0xDEC0)) {                     // DEBE BNE DED8
                        add(imm(SCRIPT_ANIM_STEP), at(ram::obj_anim.at(5)), 0xDEC6);  // DEC0 ADD #242,@#03BA
                        br(0xDED8);                                 // DEC6 BR DED8
                    }
                }
            } else {
                // Channels 0 and 1: every frame of the entry, and again for each entry read.
                movb(ind(4), reg(0), 0xDED0);                       // DECE MOVB (R4),R0
                asl(reg(0), 0xDED2);                                // DED0 ASL R0
                asl(reg(0), 0xDED4);                                // DED2 ASL R0
                asl(reg(0), 0xDED6);                                // DED4 ASL R0
                add(reg(0), ind(3), 0xDED8);                        // DED6 ADD R0,(R3)
            }
            // An entry of 0 frames: the next one in the same frame.
            movb(idx(1, ram::script_counters), ind(SP), 0xDEDC);    // DED8 MOVB 0ECA(R1),(SP)
            next = beq(0xDE66, 0xDEDE) ? Next::ENTRY : Next::CHANNEL;  // DEDC BEQ DE66
        }
        mov(reg(4), idx(2, ram::script_base), 0xDEE2);              // DEDE MOV R4,0EC2(R2)
        inc(reg(1), 0xDEE4);                                        // DEE2 INC R1
        cmp(reg(1), imm(4), 0xDEE8);                                // DEE4 CMP R1,#4
    } while (blt(0xDE54, 0xDEEA));                                  // DEE8 BLT DE54
    mov(at(WORK_X), reg(0), 0xDEEE);                                // DEEA MOV @#0224,R0
    mov(reg(0), at(ram::obj_x.at(5)), 0xDEF2);                      // DEEE MOV R0,@#06FA
    mov(reg(0), at(ram::obj_x.at(6)), 0xDEF6);                      // DEF2 MOV R0,@#06FC
    mov(at(WORK_Y), reg(0), 0xDEFA);                                // DEF6 MOV @#0226,R0
    mov(reg(0), at(ram::obj_y.at(5)), 0xDEFE);                      // DEFA MOV R0,@#073A
    mov(reg(0), at(ram::obj_y.at(6)), 0xDF02);                      // DEFE MOV R0,@#073C
    bisb(imm(0x18), at(ram::obj_flags.at(5)), 0xDF08);              // DF02 BISB #30,@#0495
    bisb(imm(0x18), at(ram::obj_flags.at(6)), 0xDF0E);              // DF08 BISB #30,@#0496
    set_w(ram::obj_info.at(5), 1, 0xDF14);                          // DF0E MOV #1,@#043A
    drop(0xDF14);                                                   // DF14 TST (SP)+
    c_restore(4);                                                   // DF16 RTS PC (restore)
    return T.r[0];
}

// F:DF40 start_object_scripts: stack argument 0 the address that receives the start y, 1 the
// one for the start x. Starts the four channels of the script that the current map slot's
// place names, for the stage's entry of its record, and shows the skater on his lane.
u16 start_object_scripts(const Args&) {
    c_save(2, 0xDF44);                                              // DF40 JSR R1,@#F144
    select_bank_a(0xDF44, 0x1000);                                  // DF44
    select_bank_b(0xDF50, 0x1400);                                  // DF50
    jsr(0xDF60, LOCATE_MAP_OBJECT);                                 // DF5C JSR PC,@#BE10
    mov(at(ram::slot_place), reg(0), 0xDF64);                       // DF60 MOV @#slot_place,R0
    movb(idx(0, PLACE_BYTES), reg(1), 0xDF68);                      // DF64 MOVB 4000(R0),R1
    bic(imm(0xFFF0), reg(1), 0xDF6C);                               // DF68 BIC #177760,R1
    select_bank_a(0xDF6C, 0x2400);                                  // DF6C
    select_bank_b(0xDF78, 0x2800);                                  // DF78 window B: B6
    asl(reg(1), 0xDF86);                                            // DF84 ASL R1
    mov(idx(1, SCRIPT_RECORDS), reg(2), 0xDF8A);                    // DF86 MOV 4652(R1),R2
    clr(reg(0), 0xDF8C);                                            // DF8A CLR R0
    bisb(at(ram::stage), reg(0), 0xDF90);                           // DF8C BISB @#stage,R0
    clr(reg(1), 0xDF92);                                            // DF90 CLR R1
    bisb(idx(0, SCRIPT_ENTRY_BY_STAGE), reg(1), 0xDF96);            // DF92 BISB FDE3(R0),R1
    asl(reg(1), 0xDF98);                                            // DF96 ASL R1
    asl(reg(1), 0xDF9A);                                            // DF98 ASL R1
    asl(reg(1), 0xDF9C);                                            // DF9A ASL R1
    add(reg(1), reg(2), 0xDF9E);                                    // DF9C ADD R1,R2
    sub(imm(8), reg(2), 0xDFA2);                                    // DF9E SUB #10,R2
    clr(reg(1), 0xDFA4);                                            // DFA2 CLR R1
    do {
        mov(post(2), reg(0), 0xDFA6);                               // DFA4 MOV (R2)+,R0
        mov(idx(1, SCRIPT_DESTINATIONS), reg(3), 0xDFAA);           // DFA6 MOV FE06(R1),R3
        movb(post(0), ind(3), 0xDFAC);                              // DFAA MOVB (R0)+,(R3)
        movb(ind(0), idx(3, 1), 0xDFB0);                            // DFAC MOVB (R0),1(R3)
        mov(reg(0), idx(1, ram::script_base), 0xDFB4);              // DFB0 MOV R0,0EC2(R1)
        asr(reg(1), 0xDFB6);                                        // DFB4 ASR R1
        movb(imm(1), idx(1, ram::script_counters), 0xDFBC);         // DFB6 MOVB #1,0ECA(R1)
        asl(reg(1), 0xDFBE);                                        // DFBC ASL R1
        add(imm(2), reg(1), 0xDFC2);                                // DFBE ADD #2,R1
        cmp(reg(1), imm(8), 0xDFC6);                                // DFC2 CMP R1,#10
    } while (blt(0xDFA4, 0xDFC8));                                  // DFC6 BLT DFA4
    add(imm(SCRIPT_ANIM_STEP), at(ram::obj_anim.at(5)), 0xDFCE);    // DFC8 ADD #242,@#03BA
    jsr(0xDFD2, LANE_CHOICE);                                       // DFCE JSR PC,@#DDFE
    asl(reg(0), 0xDFD4);                                            // DFD2 ASL R0
    mov(at(WORK_X), reg(1), 0xDFD8);                                // DFD4 MOV @#0224,R1
    add(idx(0, LANE_OFFSETS), reg(1), 0xDFDC);                      // DFD8 ADD FDB2(R0),R1
    mov(reg(1), at(ram::obj_x.at(5)), 0xDFE0);                      // DFDC MOV R1,@#06FA
    mov(reg(1), at(ram::obj_x.at(6)), 0xDFE4);                      // DFE0 MOV R1,@#06FC
    mov(reg(1), idx_ind(SP, 12), 0xDFE8);                           // DFE4 MOV R1,@14(SP)
    mov(at(WORK_Y), reg(1), 0xDFEC);                                // DFE8 MOV @#0226,R1
    mov(reg(1), at(ram::obj_y.at(5)), 0xDFF0);                      // DFEC MOV R1,@#073A
    mov(reg(1), at(ram::obj_y.at(6)), 0xDFF4);                      // DFF0 MOV R1,@#073C
    mov(reg(1), idx_ind(SP, 10), 0xDFF8);                           // DFF4 MOV R1,@12(SP)
    set_b(ram::obj_mode.at(5), 0xF0, 0xDFFE);                       // DFF8 MOVB #360,@#0475
    set_b(ram::obj_mode.at(6), 0xF0, 0xE004);                       // DFFE MOVB #360,@#0476
    clr_w(ram::obj_shape.at(5), 0xE008);                            // E004 CLR @#03FA
    set_w(ram::obj_shape.at(6), 0x7114, 0xE00E);                    // E008 MOV #70424,@#03FC
    set_b(ram::obj_type.at(6), 2, 0xE014);                          // E00E MOVB #2,@#0376
    clr_w(ram::obj_info.at(6), 0xE018);                             // E014 CLR @#043C
    set_w(ram::obj_info.at(5), 1, 0xE01E);                          // E018 MOV #1,@#043A
    mov(imm(6), pre(SP), 0xE022);                                   // E01E MOV #6,-(SP)
    jsr(0xE026, SHOW_OBJECT);                                       // E022 JSR PC,@#B4B6
    drop(0xE026);                                                   // E026 TST (SP)+
    c_restore(2);                                                   // E028 RTS PC (restore)
    return T.r[0];
}

// ---------------------------------------------------------------------------------------------
// The skater's animation phase and his board's and figure's frames.

constexpr u16 UPDATE_PUSH = 0x9236;
constexpr u16 RESET_SKATER_STATE = 0xE238;
constexpr u16 SKATER_TAKE_OFF = 0x9FB4;
constexpr u16 FRAME_DELTA_BONUS = 0x7E44;     // B3
constexpr u16 TRICK_MOVES = 0x54CE;           // A5
constexpr u16 SKATER_ANIM_A = 0xE5D2, SKATER_ANIM_B = 0xE648;
constexpr u16 PHASE_OFFSETS = 0xFE54;         // word per phase: offset from F:E448
constexpr u16 PUSH_STEP_FRAMES = 0xFE3E;      // signed byte per push-off index
constexpr u16 BOARD_SLOPE_OFFSETS = 0xFE2D;   // byte per terrain type
constexpr u16 FIGURE_SLOPE_OFFSETS = 0xFE35;  // byte per terrain type
constexpr u16 JUMP_LIFT = 0x7C70;             // physics bank: byte per shoes level
constexpr u16 PHYSICS_BANK = 0x2C00;
constexpr u16 GROUND_SHAPES = 0x70F0;         // type banks: word per facing & 7
constexpr u16 BOARD_RIDING = 0x4F64, BOARD_SLOPE_ROWS = 0x4C4C, BOARD_JUMPS = 0x4F44;
constexpr u16 BOARD_HARD_TURN_A = 0x4E1C, BOARD_HARD_TURN_B = 0x4E2C;
constexpr u16 FIGURE_RIDING = 0x4000, FIGURE_SLOPE_ROWS = 0x4020, FIGURE_JUMPS = 0x43C8;
constexpr u16 FIGURE_FAST_A = 0x43E8, FIGURE_FAST_B = 0x4408, FIGURE_PUSHES = 0x4330;
constexpr u16 FIGURE_HARD_TURN_A = 0x42B0, FIGURE_HARD_TURN_B = 0x42C0;
constexpr u16 STILL_ANIM = 0x50FA;            // the ground point after a fall, no helmet
constexpr u16 HELMET_OFFSET = 0x061E;         // the helmet's lists follow the figure's

// F:E5D2 skater_anim_a: stack argument 0 a word with a terrain code in its low byte. R0 = the
// board's animation word for the facing: all 16 on flat ground, facing & 7 on a slope.
u16 skater_anim_a(const Args&) {
    c_save(4, 0xE5D6);                                              // E5D2 JSR R1,@#F162
    banks_save(0xE5D6, 3, 4);                                       // E5D6
    type_banks(0xE5DE);                                             // E5DE
    mov(idx(SP, 14), reg(1), 0xE5F6);                               // E5F2 MOV 16(SP),R1
    mov(reg(1), reg(2), 0xE5F8);                                    // E5F6 MOV R1,R2
    bic(imm(0xFFF8), reg(2), 0xE5FC);                               // E5F8 BIC #177770,R2
    if (!bne(0xE60A, 0xE5FE)) {                                     // E5FC BNE E60A
        movb(at(ram::skater_facing), reg(0), 0xE602);               // E5FE MOVB @#facing,R0
        asl(reg(0), 0xE604);                                        // E602 ASL R0
        add(imm(BOARD_RIDING), reg(0), 0xE608);                     // E604 ADD #47544,R0
        br(0xE62A);                                                 // E608 BR E62A
    } else {
        asr(reg(1), 0xE60C);                                        // E60A ASR R1
        asr(reg(1), 0xE60E);                                        // E60C ASR R1
        asr(reg(1), 0xE610);                                        // E60E ASR R1
        asl(reg(1), 0xE612);                                        // E610 ASL R1
        mov(idx(1, BOARD_SLOPE_ROWS), reg(0), 0xE616);              // E612 MOV 4C4C(R1),R0
        clr(reg(1), 0xE618);                                        // E616 CLR R1
        bisb(idx(2, BOARD_SLOPE_OFFSETS), reg(1), 0xE61C);          // E618 BISB FE2D(R2),R1
        add(reg(1), reg(0), 0xE61E);                                // E61C ADD R1,R0
        movb(at(ram::skater_facing), reg(1), 0xE622);               // E61E MOVB @#facing,R1
        bic(imm(0xFFF8), reg(1), 0xE626);                           // E622 BIC #177770,R1
        asl(reg(1), 0xE628);                                        // E626 ASL R1
        add(reg(1), reg(0), 0xE62A);                                // E628 ADD R1,R0
    }
    banks_back(0xE62A, 3, 4);                                       // E62A
    c_restore(4);                                                   // E63E RTS PC (restore)
    return T.r[0];
}

// F:E648 skater_anim_b: stack argument 0 a word with a terrain code in its low byte. R0 = the
// figure's animation word for the facing; the fast frames go by terrain_code itself.
u16 skater_anim_b(const Args&) {
    c_save(4, 0xE64C);                                              // E648 JSR R1,@#F162
    mov(at(ram::bank_a_copy), reg(5), 0xE650);                      // E64C MOV @#copy A,R5
    push_w(ram::bank_b_copy, 0xE654);                               // E650 MOV @#copy B,-(SP)
    type_banks(0xE654);                                             // E654
    movb(at(ram::skater_facing), reg(3), 0xE66C);                   // E668 MOVB @#facing,R3
    asl(reg(3), 0xE66E);                                            // E66C ASL R3
    mov(idx(SP, 16), reg(1), 0xE672);                               // E66E MOV 20(SP),R1
    mov(reg(1), reg(2), 0xE674);                                    // E672 MOV R1,R2
    bic(imm(0xFFF8), reg(2), 0xE678);                               // E674 BIC #177770,R2
    if (!bne(0xE682, 0xE67A)) {                                     // E678 BNE E682
        mov(reg(3), reg(0), 0xE67C);                                // E67A MOV R3,R0
        add(imm(FIGURE_RIDING), reg(0), 0xE680);                    // E67C ADD #40000,R0
        br(0xE6C4);                                                 // E680 BR E6C4
    } else {
        bool fast = false;
        cmpb(at(ram::terrain_code), imm(2), 0xE688);                // E682 CMPB @#terrain,#2
        if (beq(0xE692, 0xE68A)) {                                  // E688 BEQ E692
            fast = true;
        } else {
            cmpb(at(ram::terrain_code), imm(10), 0xE690);           // E68A CMPB @#terrain,#12
            fast = !bne(0xE6AE, 0xE692);                            // E690 BNE E6AE
        }
        if (fast) {
            cmp(at(ram::skater_speed), imm(0x500), 0xE698);         // E692 CMP @#speed,#2400
            fast = !blt(0xE6AE, 0xE69A);                            // E698 BLT E6AE
        }
        if (fast) {
            mov(imm(FIGURE_FAST_A), reg(0), 0xE69E);                // E69A MOV #41750,R0
            cmpb(at(ram::terrain_code), imm(2), 0xE6A4);            // E69E CMPB @#terrain,#2
            if (!beq(0xE6AA, 0xE6A6))                               // E6A4 BEQ E6AA
                mov(imm(FIGURE_FAST_B), reg(0), 0xE6AA);            // E6A6 MOV #42010,R0
            add(reg(3), reg(0), 0xE6AC);                            // E6AA ADD R3,R0
            br(0xE6C4);                                             // E6AC BR E6C4
        } else {
            asr(reg(1), 0xE6B0);                                    // E6AE ASR R1
            asr(reg(1), 0xE6B2);                                    // E6B0 ASR R1
            asr(reg(1), 0xE6B4);                                    // E6B2 ASR R1
            asl(reg(1), 0xE6B6);                                    // E6B4 ASL R1
            mov(idx(1, FIGURE_SLOPE_ROWS), reg(0), 0xE6BA);         // E6B6 MOV 4020(R1),R0
            clr(reg(1), 0xE6BC);                                    // E6BA CLR R1
            bisb(idx(2, FIGURE_SLOPE_OFFSETS), reg(1), 0xE6C0);     // E6BC BISB FE35(R2),R1
            add(reg(1), reg(0), 0xE6C2);                            // E6C0 ADD R1,R0
            add(reg(3), reg(0), 0xE6C4);                            // E6C2 ADD R3,R0
        }
    }
    mov(reg(5), at(ram::bank_a_copy), 0xE6C8);                      // E6C4 MOV R5,@#copy A
    mov(post(SP), at(ram::bank_b_copy), 0xE6CC);                    // E6C8 MOV (SP)+,@#copy B
    banks_from_copies(0xE6CC);                                      // E6CC, E6D2
    c_restore(4);                                                   // E6D8 RTS PC (restore)
    return T.r[0];
}

// The phase handler of update_skater_phase (F:E43C-E596): R3 = the phase; the handler the
// phase table names, then the board's and figure's animation words by the running move.
void phase_step() {
    const u16 phase = ram::skater_phase, move = ram::skater_move_flags.at(0);
    const u16 steps1 = ram::obj_frame3.at(1), steps2 = ram::obj_frame3.at(2);
    // E52A: the phase advance; E4FE: the phase and step advance.
    auto advance = [&] {
        mov(reg(3), reg(0), 0xE52C);                                // E52A MOV R3,R0
        inc(reg(0), 0xE52E);                                        // E52C INC R0
        movb(reg(0), at(phase), 0xE532);                            // E52E MOVB R0,@#phase
        br(0xE536);                                                 // E532 BR E536
    };
    auto advance_step = [&] {
        mov(reg(3), reg(0), 0xE500);                                // E4FE MOV R3,R0
        inc(reg(0), 0xE502);                                        // E500 INC R0
        movb(reg(0), at(phase), 0xE506);                            // E502 MOVB R0,@#phase
        incb(at(steps1), 0xE50A);                                   // E506 INCB @#07B1
        br(0xE536);                                                 // E50A BR E536
    };
    auto reset_state = [&](u16 pc) {
        jsr(static_cast<u16>(pc + 4), RESET_SKATER_STATE);          // JSR PC,@#E238
        br(0xE536);                                                 // BR E536
    };
    mov(imm(steps2), reg(1), 0xE440);                               // E43C MOV #3662,R1
    mov(reg(3), reg(0), 0xE442);                                    // E440 MOV R3,R0
    asl(reg(0), 0xE444);                                            // E442 ASL R0
    switch (add_pc(idx(0, PHASE_OFFSETS), 0xE448)) {                // E444 ADD FE54(R0),PC
    case 0xE448: {  // riding: the frames by terrain, or the hard-turn frames
        bitb(imm(0x07), at(ram::terrain_code), 0xE44E);             // E448 BITB #7,@#terrain
        bool by_terrain = bne(0xE458, 0xE450);                      // E44E BNE E458
        if (!by_terrain) {
            cmp(at(ram::dial_turn_abs), imm(8), 0xE456);            // E450 CMP @#turn,#10
            by_terrain = !bge(0xE464, 0xE458);                      // E456 BGE E464
        }
        if (by_terrain) {
            movb(at(ram::terrain_code), ind(SP), 0xE45C);           // E458 MOVB @#terrain,(SP)
            jsr(0xE460, SKATER_ANIM_B);                             // E45C JSR PC,@#E648
            mov(reg(0), reg(1), 0xE462);                            // E460 MOV R0,R1
            br(0xE490);                                             // E462 BR E490
        } else {
            movb(at(ram::skater_facing), reg(0), 0xE468);           // E464 MOVB @#facing,R0
            bic(imm(1), reg(0), 0xE46C);                            // E468 BIC #1,R0
            tstb(at(ram::skater_flags.at(1)), 0xE470);              // E46C TSTB @#0321
            if (!bpl(0xE480, 0xE472)) {                             // E470 BPL E480
                mov(imm(FIGURE_HARD_TURN_A), reg(1), 0xE476);       // E472 MOV #41260,R1
                add(reg(0), reg(1), 0xE478);                        // E476 ADD R0,R1
                mov(imm(BOARD_HARD_TURN_A), reg(2), 0xE47C);        // E478 MOV #47034,R2
                add(reg(0), reg(2), 0xE47E);                        // E47C ADD R0,R2
                br(0xE48C);                                         // E47E BR E48C
            } else {
                mov(imm(FIGURE_HARD_TURN_B), reg(1), 0xE484);       // E480 MOV #41300,R1
                add(reg(0), reg(1), 0xE486);                        // E484 ADD R0,R1
                mov(imm(BOARD_HARD_TURN_B), reg(2), 0xE48A);        // E486 MOV #47054,R2
                add(reg(0), reg(2), 0xE48C);                        // E48A ADD R0,R2
            }
            mov(reg(2), at(ram::obj_anim.at(0)), 0xE490);           // E48C MOV R2,@#03B0
        }
        mov(reg(2), at(ram::obj_anim.at(1)), 0xE494);               // E490 MOV R2,@#03B2
        mov(reg(1), at(ram::obj_anim.at(2)), 0xE498);               // E494 MOV R1,@#03B4
        br(0xE536);                                                 // E498 BR E536
        break;
    }
    case 0xE49C:  // push-off: on after two steps
        cmpb(at(steps2), imm(2), 0xE4A2);                           // E49C CMPB @#07B2,#2
        if (beq(0xE52A, 0xE4A4))                                    // E4A2 BEQ E52A
            advance();
        else
            br(0xE536);                                             // E4A4 BR E536
        break;
    case 0xE4A6:  // push-off: done after three steps
        cmpb(ind(1), imm(3), 0xE4AA);                               // E4A6 CMPB (R1),#3
        if (beq(0xE514, 0xE4AC))                                    // E4AA BEQ E514
            reset_state(0xE514);
        else
            br(0xE536);                                             // E4AC BR E536
        break;
    case 0xE4AE:  // crouch: the jump once the first step is done
        tstb(at(steps1), 0xE4B2);                                   // E4AE TSTB @#07B1
        if (!beq(0xE4C6, 0xE4B4)) {                                 // E4B2 BEQ E4C6
            jsr(0xE4B8, RESET_SKATER_STATE);                        // E4B4 JSR PC,@#E238
            set_b(move, 4, 0xE4BE);                                 // E4B8 MOVB #4,@#0330
            set_b(phase, 5, 0xE4C4);                                // E4BE MOVB #5,@#phase
            br(0xE536);                                             // E4C4 BR E536
        } else {
            set_w(ram::obj_anim.at(0), STILL_ANIM, 0xE4CC);         // E4C6 MOV #50372,@#03B0
            br(0xE536);                                             // E4CC BR E536
        }
        break;
    case 0xE4CE:  // rising: on once the board falls faster than the ground point
        mov(at(ram::obj_vz.at(1)), reg(0), 0xE4D2);                 // E4CE MOV @#05B2,R0
        sub(at(ram::obj_vz.at(0)), reg(0), 0xE4D6);                 // E4D2 SUB @#05B0,R0
        if (bmi(0xE4FE, 0xE4D8))                                    // E4D6 BMI E4FE
            advance_step();
        else
            br(0xE536);                                             // E4D8 BR E536
        break;
    case 0xE4DA:  // falling: on within 0x600 of the ground point
        mov(at(ram::obj_height.at(1)), reg(0), 0xE4DE);             // E4DA MOV @#06B2,R0
        sub(at(ram::obj_height.at(0)), reg(0), 0xE4E2);             // E4DE SUB @#06B0,R0
        cmp(reg(0), imm(0x600), 0xE4E6);                            // E4E2 CMP R0,#3000
        if (ble(0xE4FE, 0xE4E8))                                    // E4E6 BLE E4FE
            advance_step();
        else
            br(0xE536);                                             // E4E8 BR E536
        break;
    case 0xE4EA:  // landing: 20-frame steps from touch-down
        cmpb(at(ram::skater_air), imm(1), 0xE4F0);                  // E4EA CMPB @#air,#1
        if (!bne(0xE536, 0xE4F2)) {                                 // E4F0 BNE E536
            set_b(ram::obj_frame2.at(1), 20, 0xE4F8);               // E4F2 MOVB #24,@#0791
            set_b(ram::obj_frame.at(1), 20, 0xE4FE);                // E4F8 MOVB #24,@#0771
            advance_step();
        }
        break;
    case 0xE50C:  // landed: done when the step's countdown reaches 2
        cmpb(at(ram::obj_frame2.at(1)), imm(2), 0xE512);            // E50C CMPB @#0791,#2
        if (!bne(0xE536, 0xE514)) reset_state(0xE514);              // E512 BNE E536
        break;
    case 0xE51A:  // six steps: the step timing cleared
        cmpb(at(steps1), imm(6), 0xE520);                           // E51A CMPB @#07B1,#6
        if (!bne(0xE536, 0xE522)) {                                 // E520 BNE E536
            clr_b(ram::obj_frame2.at(1), 0xE526);                   // E522 CLRB @#0791
            clr_b(ram::obj_frame.at(1), 0xE52A);                    // E526 CLRB @#0771
            advance();
        }
        break;
    default:  // any other target: as F:E534
        resume_at(0xE534);
        clr(reg(1), 0xE536);                                        // E534 CLR R1
        break;
    }
    // The move's animation words for the board (slot 1) and the figure (slot 2).
    cmpb(at(move), imm(4), 0xE53C);                                 // E536 CMPB @#0330,#4
    if (!bne(0xE572, 0xE53E)) {                                     // E53C BNE E572
        clr(reg(1), 0xE540);                                        // E53E CLR R1
        bisb(at(steps1), reg(1), 0xE544);                           // E540 BISB @#07B1,R1
        asl(reg(1), 0xE546);                                        // E544 ASL R1
        movb(at(ram::skater_facing), reg(0), 0xE54A);               // E546 MOVB @#facing,R0
        asl(reg(0), 0xE54C);                                        // E54A ASL R0
        cmpb(at(phase), imm(8), 0xE552);                            // E54C CMPB @#phase,#10
        if (!bgt(0xE560, 0xE554)) {                                 // E552 BGT E560
            mov(idx(0, BOARD_JUMPS), reg(2), 0xE558);               // E554 MOV 4F44(R0),R2
            add(reg(1), reg(2), 0xE55A);                            // E558 ADD R1,R2
            mov(reg(2), at(ram::obj_anim.at(1)), 0xE55E);           // E55A MOV R2,@#03B2
            br(0xE566);                                             // E55E BR E566
        } else {
            copy_w(ram::obj_anim.at(0), ram::obj_anim.at(1), 0xE566);  // E560 MOV @#03B0,@#03B2
        }
        mov(idx(0, FIGURE_JUMPS), reg(2), 0xE56A);                  // E566 MOV 43C8(R0),R2
        add(reg(1), reg(2), 0xE56C);                                // E56A ADD R1,R2
        mov(reg(2), at(ram::obj_anim.at(2)), 0xE570);               // E56C MOV R2,@#03B4
        br(0xE596);                                                 // E570 BR E596
    } else {
        cmpb(at(move), imm(1), 0xE578);                             // E572 CMPB @#0330,#1
        if (!bne(0xE596, 0xE57A)) {                                 // E578 BNE E596
            copy_w(ram::obj_anim.at(0), ram::obj_anim.at(1), 0xE580);  // E57A MOV @#03B0,@#03B2
            clr(reg(1), 0xE582);                                    // E580 CLR R1
            bisb(at(steps2), reg(1), 0xE586);                       // E582 BISB @#07B2,R1
            asl(reg(1), 0xE588);                                    // E586 ASL R1
            movb(at(ram::skater_facing), reg(0), 0xE58C);           // E588 MOVB @#facing,R0
            asl(reg(0), 0xE58E);                                    // E58C ASL R0
            add(idx(0, FIGURE_PUSHES), reg(1), 0xE592);             // E58E ADD 4330(R0),R1
            mov(reg(1), at(ram::obj_anim.at(2)), 0xE596);           // E592 MOV R1,@#03B4
        }
    }
}

// F:E254 update_skater_phase: the kick, push-off, crouch and jump start from the button, the
// phase handler of the phase table, and the animation words of the skater's four objects.
void update_skater_phase() {
    const u16 phase = ram::skater_phase, state = ram::skater_state;
    const u16 kick = ram::skater_flags.at(0), move = ram::skater_move_flags.at(0),
              push_index = ram::skater_move_flags.at(1), button = ram::skater_move_flags.at(2);
    const u16 helmet = ram::equipment.at(1), shoes = ram::equipment.at(3);
    jsr(0xE258, UPDATE_PUSH);                                       // E254 JSR PC,@#9236
    type_banks(0xE258);                                             // E258
    tstb(at(state), 0xE270);                                        // E26C TSTB @#state
    if (bne(0xE32E, 0xE272)) {                                      // E270 BNE E32E
        br(0xE3E4);                                                 // E32E BR E3E4
    } else {
        // The button: 2 on the frame it goes down, 1 while held.
        bitb(imm(0x40), at(ram::input_bits), 0xE278);               // E272 BITB #100,@#input
        if (!beq(0xE29A, 0xE27A)) {                                 // E278 BEQ E29A
            mov(imm(2), reg(0), 0xE27E);                            // E27A MOV #2,R0
            tstb(at(button), 0xE282);                               // E27E TSTB @#0332
            if (!beq(0xE286, 0xE284)) dec(reg(0), 0xE286);          // E282 BEQ E286; E284 DEC R0
            movb(reg(0), at(button), 0xE28A);                       // E286 MOVB R0,@#0332
            bitb(imm(0x04), at(ram::terrain_code), 0xE290);         // E28A BITB #4,@#terrain
            if (!beq(0xE29E, 0xE292)) {                             // E290 BEQ E29E
                bisb(imm(0x80), at(ram::skater_flags.at(4)), 0xE298);  // E292 BISB #200,@#0324
                br(0xE29E);                                         // E298 BR E29E
            }
        } else {
            clr_b(button, 0xE29E);                                  // E29A CLRB @#0332
        }
        tstb(at(kick), 0xE2A2);                                     // E29E TSTB @#0320
        bool push_off = !bne(0xE330, 0xE2A4);                       // E2A2 BNE E330
        if (push_off) {
            cmpb(at(move), imm(1), 0xE2AA);                         // E2A4 CMPB @#0330,#1
            push_off = !beq(0xE330, 0xE2AC);                        // E2AA BEQ E330
        }
        if (push_off) {
            cmpb(at(ram::skater_air), imm(2), 0xE2B2);              // E2AC CMPB @#air,#2
            if (!bne(0xE308, 0xE2B4)) {                             // E2B2 BNE E308
                // Getting going after a fall.
                tst(at(ram::skater_speed), 0xE2B8);                 // E2B4 TST @#speed
                if (!bpl(0xE2BE, 0xE2BA)) neg(at(ram::skater_speed), 0xE2BE);  // E2B8 BPL; E2BA NEG
                copy_b(ram::skater_facing, ram::skater_direction, 0xE2C4);  // E2BE MOVB @#facing,@#dir
                set_b(ram::skater_air, 1, 0xE2CA);                  // E2C4 MOVB #1,@#air
                jsr(0xE2CE, RESET_SKATER_STATE);                    // E2CA JSR PC,@#E238
                mov(imm(0x58), pre(SP), 0xE2D2);                    // E2CE MOV #130,-(SP)
                jsr(0xE2D6, QUEUE_SOUND);                           // E2D2 JSR PC,@#8E78
                select_bank_a(0xE2D6, 0x3800);                      // E2D6 window A: A7
                select_bank_b(0xE2E2, 0x3C00);                      // E2E2 window B: B3
                jsr(0xE2F2, FRAME_DELTA_BONUS);                     // E2EE JSR PC,@#7E44
                type_banks(0xE2F2);                                 // E2F2
                drop(0xE306);                                       // E306 TST (SP)+
            }
            set_b(kick, 1, 0xE30E);                                 // E308 MOVB #1,@#0320
            set_b(phase, 1, 0xE314);                                // E30E MOVB #1,@#phase
            set_b(move, 1, 0xE31A);                                 // E314 MOVB #1,@#0330
            clr_b(ram::obj_frame3.at(2), 0xE31E);                   // E31A CLRB @#07B2
            movb(at(push_index), reg(0), 0xE322);                   // E31E MOVB @#0331,R0
            movb(idx(0, PUSH_STEP_FRAMES), reg(0), 0xE326);         // E322 MOVB FE3E(R0),R0
            movb(reg(0), at(ram::obj_frame2.at(2)), 0xE32A);        // E326 MOVB R0,@#0792
            movb(reg(0), at(ram::obj_frame.at(2)), 0xE32E);         // E32A MOVB R0,@#0772
            br(0xE3E4);                                             // E32E BR E3E4
        } else {
            // A jump: the button just went down, on the ground, terrain type 0-2, not level 3.
            cmpb(at(button), imm(2), 0xE336);                       // E330 CMPB @#0332,#2
            bool jump = !bne(0xE3E4, 0xE338);                       // E336 BNE E3E4
            if (jump) {
                cmpb(at(ram::skater_air), imm(1), 0xE33E);          // E338 CMPB @#air,#1
                jump = !bne(0xE3E4, 0xE340);                        // E33E BNE E3E4
            }
            if (jump) {
                movb(at(ram::terrain_code), reg(0), 0xE344);        // E340 MOVB @#terrain,R0
                bic(imm(0xFFF8), reg(0), 0xE348);                   // E344 BIC #177770,R0
                cmp(reg(0), imm(3), 0xE34C);                        // E348 CMP R0,#3
                jump = !bge(0xE3E4, 0xE34E);                        // E34C BGE E3E4
            }
            if (jump) {
                cmpb(at(ram::level), imm(3), 0xE354);               // E34E CMPB @#level,#3
                jump = !beq(0xE3E4, 0xE356);                        // E354 BEQ E3E4
            }
            if (jump) {
                jsr(0xE35A, RESET_SKATER_STATE);                    // E356 JSR PC,@#E238
                set_b(move, 4, 0xE360);                             // E35A MOVB #4,@#0330
                cmp(at(ram::obj_vz.at(1)), imm(0x30), 0xE366);      // E360 CMP @#05B2,#60
                if (!ble(0xE3AA, 0xE368)) {                         // E366 BLE E3AA
                    // Off at once, lifted by the shoes.
                    set_b(phase, 6, 0xE36E);                        // E368 MOVB #6,@#phase
                    set_b(ram::obj_frame3.at(1), 1, 0xE374);        // E36E MOVB #1,@#07B1
                    jsr(0xE378, SKATER_TAKE_OFF);                   // E374 JSR PC,@#9FB4
                    select_bank_b(0xE378, PHYSICS_BANK);            // E378 window B: physics
                    movb(at(shoes), reg(0), 0xE388);                // E384 MOVB @#shoes,R0
                    movb(idx(0, JUMP_LIFT), reg(1), 0xE38C);        // E388 MOVB 7C70(R0),R1
                    bic(imm(0xFF00), reg(1), 0xE390);               // E38C BIC #177400,R1
                    add(reg(1), at(ram::obj_vz.at(1)), 0xE394);     // E390 ADD R1,@#05B2
                    select_bank_b(0xE394, 0x0400);                  // E394 window B: types
                    br(0xE3E4);                                     // E3A0 BR E3E4
                } else {
                    // The crouch: the speed parked, a short step when it was fast.
                    set_b(phase, 4, 0xE3B0);                        // E3AA MOVB #4,@#phase
                    clr_b(ram::obj_frame3.at(1), 0xE3B4);           // E3B0 CLRB @#07B1
                    copy_w(ram::skater_speed, ram::parked_speed, 0xE3BA);  // E3B4 MOV @#speed,@#parked
                    clr_w(ram::skater_speed, 0xE3BE);               // E3BA CLR @#speed
                    mov(imm(8), reg(0), 0xE3C2);                    // E3BE MOV #10,R0
                    mov(at(ram::parked_speed), reg(1), 0xE3C6);     // E3C2 MOV @#parked,R1
                    if (!bpl(0xE3CA, 0xE3C8)) neg(reg(1), 0xE3CA);  // E3C6 BPL E3CA; E3C8 NEG R1
                    cmp(reg(1), imm(0x1BF), 0xE3CE);                // E3CA CMP R1,#677
                    if (!ble(0xE3D4, 0xE3D0)) mov(imm(2), reg(0), 0xE3D4);  // E3CE BLE; E3D0 MOV #2,R0
                    movb(reg(0), at(ram::obj_frame2.at(1)), 0xE3D8);  // E3D4 MOVB R0,@#0791
                    movb(reg(0), at(ram::obj_frame.at(1)), 0xE3DC);   // E3D8 MOVB R0,@#0771
                    movb(reg(0), at(ram::obj_frame2.at(2)), 0xE3E0);  // E3DC MOVB R0,@#0792
                    movb(reg(0), at(ram::obj_frame.at(2)), 0xE3E4);   // E3E0 MOVB R0,@#0772
                }
            }
        }
    }
    // The animation work, unless the skater is crashed or being rescued.
    cmpb(at(state), imm(1), 0xE3EA);                                // E3E4 CMPB @#state,#1
    bool skip = beq(0xE3A2, 0xE3EC);                                // E3EA BEQ E3A2
    if (!skip) {
        cmpb(at(state), imm(5), 0xE3F2);                            // E3EC CMPB @#state,#5
        skip = beq(0xE3A2, 0xE3F4);                                 // E3F2 BEQ E3A2
    }
    if (skip) {
        jmp(0xE598);                                                // E3A2 JMP @#E598
    } else {
        movb(at(ram::skater_facing), reg(0), 0xE3F8);               // E3F4 MOVB @#facing,R0
        bic(imm(0xFFF8), reg(0), 0xE3FC);                           // E3F8 BIC #177770,R0
        asl(reg(0), 0xE3FE);                                        // E3FC ASL R0
        mov(idx(0, GROUND_SHAPES), at(ram::obj_shape.at(0)), 0xE404);  // E3FE MOV 70F0(R0),@#03F0
        clr(pre(SP), 0xE406);                                       // E404 CLR -(SP)
        movb(at(ram::terrain_code), ind(SP), 0xE40A);               // E406 MOVB @#terrain,(SP)
        jsr(0xE40E, SKATER_ANIM_A);                                 // E40A JSR PC,@#E5D2
        mov(reg(0), reg(2), 0xE410);                                // E40E MOV R0,R2
        cmpb(at(ram::skater_air), imm(2), 0xE416);                  // E410 CMPB @#air,#2
        bool still = beq(0xE42C, 0xE418);                           // E416 BEQ E42C
        if (!still) {
            movb(at(ram::terrain_code), reg(0), 0xE41C);            // E418 MOVB @#terrain,R0
            bic(imm(0xFFF8), reg(0), 0xE420);                       // E41C BIC #177770,R0
            cmp(reg(0), imm(7), 0xE424);                            // E420 CMP R0,#7
            still = beq(0xE42C, 0xE426);                            // E424 BEQ E42C
        }
        if (still) {
            set_w(ram::obj_anim.at(0), STILL_ANIM, 0xE432);         // E42C MOV #50372,@#03B0
        } else {
            mov(reg(2), at(ram::obj_anim.at(0)), 0xE42A);           // E426 MOV R2,@#03B0
            br(0xE432);                                             // E42A BR E432
        }
        movb(at(phase), reg(3), 0xE436);                            // E432 MOVB @#phase,R3
        bit(imm(0x40), reg(3), 0xE43A);                             // E436 BIT #100,R3
        if (bne(0xE3A6, 0xE43C)) {                                  // E43A BNE E3A6
            // A trick phase: the trick sequencer's.
            jmp(0xE5BC);                                            // E3A6 JMP @#E5BC
            select_bank_a(0xE5BC, 0x1800);                          // E5BC window A: A5
            jsr(0xE5CC, TRICK_MOVES);                               // E5C8 JSR PC,@#54CE
            br(0xE596);                                             // E5CC BR E596
        } else {
            phase_step();
        }
        drop(0xE596);                                               // E596 TST (SP)+
    }
    // The helmet mirrors the figure.
    tstb(at(helmet), 0xE59C);                                       // E598 TSTB @#helmet
    bool none = beq(0xE5B4, 0xE59E);                                // E59C BEQ E5B4
    if (!none) {
        cmpb(at(state), imm(5), 0xE5A4);                            // E59E CMPB @#state,#5
        none = beq(0xE5B4, 0xE5A6);                                 // E5A4 BEQ E5B4
    }
    if (none) {
        set_w(ram::obj_anim.at(3), STILL_ANIM, 0xE5BA);             // E5B4 MOV #50372,@#03B6
    } else {
        mov(at(ram::obj_anim.at(2)), reg(0), 0xE5AA);               // E5A6 MOV @#03B4,R0
        add(imm(HELMET_OFFSET), reg(0), 0xE5AE);                    // E5AA ADD #3036,R0
        mov(reg(0), at(ram::obj_anim.at(3)), 0xE5B2);               // E5AE MOV R0,@#03B6
    }
    rts();                                                          // E5B2 / E5BA RTS PC
}

// ---------------------------------------------------------------------------------------------
// The contact object: a solid object the skater runs into or rides on (contact_object: the
// slot, its copy and the contact timer).

constexpr u16 SPRITE_IN_FRONT = 0xAD70;
constexpr u16 SKATER_LAND = 0xA2F0, SKATER_TOUCH_DOWN = 0xA090, SKATER_MOTION_PARAMS = 0x9B82;
constexpr u16 VELOCITY_DIRECTION = 0x4A66, PROJECT_SPEED = 0x410C;  // A7
constexpr u16 QUEUE_PIECE_COUNT = 0xB602;
constexpr u16 OFFSET_TO_OBJECT = 0xD4E4, UPDATE_OBJECT = 0xD778, FACING_OBJECT = 0xD838;
constexpr u16 MAP_OFFSETS = 0xFDBA;          // signed byte per direction: into the map pointers
constexpr u16 MAP_POINTERS = 0x4354;         // window A 0x2400: height map addresses
constexpr u16 ROW_OFFSETS = 0x4338;          // window A 0x2400: byte offset of each row
constexpr u16 SURFACE_CLASSES = 0x65CC;      // type banks: byte per type
constexpr u16 SURFACE_TERMS = 0x79A8;        // physics bank: word by terrain & 3 and class
constexpr u16 SURFACE_SIGNS = 0x79F8;        // physics bank: selector -1, 0, 1
constexpr u16 SIGN_ENTRIES = 0xFDF8;         // word per selector + 1: offset from F:D736
constexpr u16 CRASH_SPEEDS = 0x7C90;         // physics bank: word per helmet level
constexpr u16 MAP_ROW = 18;                  // cell bytes per height-map row
constexpr u16 CONTACT_SLOT = ram::contact_object.at(0), CONTACT_COPY = ram::contact_object.at(1),
          CONTACT_TIMER = ram::contact_object.at(2);
constexpr u16 GROUND_TILE = ram::probe_tiles + 2;  // the probe word the terrain routines read

// F:D4E4 offset_to_object_0ea0: where the skater's ground point stands on the contact
// object's height map. R5 = the map, R4 = the column, R3 = the row's offset in the map (or the
// raw vertical offset when that is not positive); R1 kept.
void offset_to_object_0ea0() {
    mov(reg(1), pre(SP), 0xD4E6);                                   // D4E4 MOV R1,-(SP)
    select_bank_a(0xD4E6, 0x2400);                                  // D4E6
    select_bank_b(0xD4F2, 0x2800);                                  // D4F2 window B: B6
    movb(at(CONTACT_SLOT), reg(1), 0xD502);                              // D4FE MOVB @#0EA0,R1
    clr(reg(0), 0xD504);                                            // D502 CLR R0
    bisb(idx(1, ram::obj_frame4), reg(0), 0xD508);                  // D504 BISB 07D0(R1),R0
    movb(idx(0, MAP_OFFSETS), reg(5), 0xD50C);                      // D508 MOVB FDBA(R0),R5
    add(imm(MAP_POINTERS), reg(5), 0xD510);                         // D50C ADD #41524,R5
    mov(ind(5), reg(5), 0xD512);                                    // D510 MOV (R5),R5
    asl(reg(1), 0xD514);                                            // D512 ASL R1
    mov(at(ram::obj_x.at(0)), reg(4), 0xD518);                      // D514 MOV @#06F0,R4
    sub(idx(1, ram::obj_x), reg(4), 0xD51C);                        // D518 SUB 06F0(R1),R4
    add(imm(0x0A00), reg(4), 0xD520);                               // D51C ADD #5000,R4
    sub(idx(5, 0xFFFC), reg(4), 0xD524);                            // D520 SUB -4(R5),R4
    swab(reg(4), 0xD526);                                           // D524 SWAB R4
    movb(reg(4), reg(4), 0xD528);                                   // D526 MOVB R4,R4
    asr(reg(4), 0xD52A);                                            // D528 ASR R4
    mov(at(ram::obj_y.at(0)), reg(0), 0xD52E);                      // D52A MOV @#0730,R0
    add(at(ram::obj_height.at(0)), reg(0), 0xD532);                 // D52E ADD @#06B0,R0
    sub(idx(1, ram::obj_y), reg(0), 0xD536);                        // D532 SUB 0730(R1),R0
    add(imm(0x0300), reg(0), 0xD53A);                               // D536 ADD #1400,R0
    mov(idx(5, 0xFFFE), reg(3), 0xD53E);                            // D53A MOV -2(R5),R3
    sub(reg(0), reg(3), 0xD540);                                    // D53E SUB R0,R3
    mov(reg(4), at(ram::contact_offset.at(1)), 0xD544);             // D540 MOV R4,@#0E9E
    mov(reg(3), at(ram::contact_offset.at(0)), 0xD548);             // D544 MOV R3,@#0E9C
    if (!ble(0xD55A, 0xD54A)) {                                     // D548 BLE D55A
        mov(reg(3), reg(0), 0xD54C);                                // D54A MOV R3,R0
        swab(reg(0), 0xD54E);                                       // D54C SWAB R0
        bic(imm(0xFF00), reg(0), 0xD552);                           // D54E BIC #177400,R0
        asr(reg(0), 0xD554);                                        // D552 ASR R0
        clr(reg(3), 0xD556);                                        // D554 CLR R3
        bisb(idx(0, ROW_OFFSETS), reg(3), 0xD55A);                  // D556 BISB 4338(R0),R3
    }
    mov(post(SP), reg(1), 0xD55C);                                  // D55A MOV (SP)+,R1
    rts();                                                          // D55C RTS PC
}

// F:D566 contact_object_0ea0: a new contact. The skater lands on top when the height he climbs
// to over the map's cells is below his board's; otherwise he has run into the side.
void contact_object_0ea0() {
    tst(pre(SP), 0xD568);                                           // D566 TST -(SP)
    type_banks(0xD568);                                             // D568
    movb(at(CONTACT_SLOT), reg(1), 0xD580);                              // D57C MOVB @#0EA0,R1
    neg(reg(1), 0xD582);                                            // D580 NEG R1
    clr(reg(0), 0xD584);                                            // D582 CLR R0
    jsr(0xD588, SPRITE_IN_FRONT);                                   // D584 JSR PC,@#AD70
    mov(reg(0), ind(SP), 0xD58A);                                   // D588 MOV R0,(SP)
    negb(at(CONTACT_SLOT), 0xD58E);                                      // D58A NEGB @#0EA0
    copy_b(CONTACT_SLOT, CONTACT_COPY, 0xD594);                          // D58E MOVB @#0EA0,@#0EA1
    set_b(CONTACT_TIMER, 5, 0xD59A);                                // D594 MOVB #5,@#0EA2
    jsr(0xD59E, OFFSET_TO_OBJECT);                                  // D59A JSR PC,@#D4E4
    tst(reg(4), 0xD5A0);                                            // D59E TST R4
    bool outside = bmi(0xD62A, 0xD5A2);                             // D5A0 BMI D62A
    if (!outside) {
        tst(reg(3), 0xD5A4);                                        // D5A2 TST R3
        outside = bmi(0xD62A, 0xD5A6);                              // D5A4 BMI D62A
    }
    if (outside) {
        clr_b(CONTACT_SLOT, 0xD62E);                                     // D62A CLRB @#0EA0
    } else {
        mov(at(ram::obj_height.at(0)), reg(0), 0xD5AA);             // D5A6 MOV @#06B0,R0
        mov(reg(5), reg(2), 0xD5AC);                                // D5AA MOV R5,R2
        add(reg(3), reg(2), 0xD5AE);                                // D5AC ADD R3,R2
        add(reg(4), reg(2), 0xD5B0);                                // D5AE ADD R4,R2
        tstb(ind(2), 0xD5B2);                                       // D5B0 TSTB (R2)
        if (!beq(0xD5E6, 0xD5B4)) {                                 // D5B2 BEQ D5E6
            // Up the rows while the cells go on (in front) or are walls (behind).
            for (;;) {
                sub(imm(MAP_ROW), reg(3), 0xD5B8);                  // D5B4 SUB #22,R3
                add(imm(0x200), reg(0), 0xD5BC);                    // D5B8 ADD #1000,R0
                mov(reg(5), reg(2), 0xD5BE);                        // D5BC MOV R5,R2
                add(reg(3), reg(2), 0xD5C0);                        // D5BE ADD R3,R2
                add(reg(4), reg(2), 0xD5C2);                        // D5C0 ADD R4,R2
                movb(ind(2), reg(2), 0xD5C4);                       // D5C2 MOVB (R2),R2
                bic(imm(0xFF80), reg(2), 0xD5C8);                   // D5C4 BIC #177600,R2
                bit(imm(1), ind(SP), 0xD5CC);                       // D5C8 BIT #1,(SP)
                if (!beq(0xD5DC, 0xD5CE)) {                         // D5CC BEQ D5DC
                    tst(reg(2), 0xD5D0);                            // D5CE TST R2
                    bool half = beq(0xD5D6, 0xD5D2);                // D5D0 BEQ D5D6
                    if (!half) {
                        tst(reg(3), 0xD5D4);                        // D5D2 TST R3
                        half = !bgt(0xD5B4, 0xD5D6);                // D5D4 BGT D5B4
                    }
                    if (half) {
                        sub(imm(0x100), reg(0), 0xD5DA);            // D5D6 SUB #400,R0
                        br(0xD5E6);                                 // D5DA BR D5E6
                        break;
                    }
                } else {
                    bic(imm(0xFFF8), reg(2), 0xD5E0);               // D5DC BIC #177770,R2
                    cmp(reg(2), imm(7), 0xD5E4);                    // D5E0 CMP R2,#7
                    if (!beq(0xD5B4, 0xD5E6)) break;                // D5E4 BEQ D5B4
                }
            }
        }
        cmp(reg(0), at(ram::obj_height.at(1)), 0xD5EA);             // D5E6 CMP R0,@#06B2
        if (!bge(0xD5F6, 0xD5EC)) {                                 // D5EA BGE D5F6
            mov(reg(0), at(ram::obj_height.at(0)), 0xD5F0);         // D5EC MOV R0,@#06B0
            jsr(0xD5F4, UPDATE_OBJECT);                             // D5F0 JSR PC,@#D778
            br(0xD62E);                                             // D5F4 BR D62E
        } else {
            // Into the side: turned away, slowed by the helmet's table.
            clr_b(CONTACT_SLOT, 0xD5FA);                                 // D5F6 CLRB @#0EA0
            mov(imm(4), reg(0), 0xD5FE);                            // D5FA MOV #4,R0
            bit(imm(1), ind(SP), 0xD602);                           // D5FE BIT #1,(SP)
            if (!bne(0xD608, 0xD604)) mov(imm(12), reg(0), 0xD608); // D602 BNE; D604 MOV #14,R0
            movb(reg(0), at(ram::skater_direction), 0xD60C);        // D608 MOVB R0,@#direction
            select_bank_b(0xD60C, PHYSICS_BANK);                    // D60C window B: physics
            movb(at(ram::equipment.at(1)), reg(0), 0xD61C);         // D618 MOVB @#helmet,R0
            asl(reg(0), 0xD61E);                                    // D61C ASL R0
            mov(idx(0, CRASH_SPEEDS), at(ram::skater_speed), 0xD624);  // D61E MOV 7C90(R0),@#speed
            jsr(0xD628, SKATER_LAND);                               // D624 JSR PC,@#A2F0
            br(0xD62E);                                             // D628 BR D62E
        }
    }
    drop(0xD62E);                                                   // D62E TST (SP)+
    rts();                                                          // D630 RTS PC
}

// F:D632 on_object_0ea0: every frame on the contact object: the cell under the skater as the
// ground word, or off the object when the contact ends.
void on_object_0ea0() {
    bool leave = false;
    bitb(imm(0x40), at(CONTACT_SLOT), 0xD638);                           // D632 BITB #100,@#0EA0
    if (!beq(0xD642, 0xD63A)) {                                     // D638 BEQ D642
        jsr(0xD63E, FACING_OBJECT);                                 // D63A JSR PC,@#D838
        ror(reg(0), 0xD640);                                        // D63E ROR R0
        leave = bcc(0xD690, 0xD642);                                // D640 BCC D690
    }
    if (!leave) {
        tstb(at(CONTACT_COPY), 0xD646);                             // D642 TSTB @#0EA1
        leave = beq(0xD690, 0xD648);                                // D646 BEQ D690
    }
    if (!leave) {
        bitb(imm(0x40), at(CONTACT_SLOT), 0xD64E);                       // D648 BITB #100,@#0EA0
        if (bne(0xD68E, 0xD650)) return rts();                      // D64E BNE D68E
        jsr(0xD654, OFFSET_TO_OBJECT);                              // D650 JSR PC,@#D4E4
        cmp(reg(4), imm(MAP_ROW), 0xD658);                          // D654 CMP R4,#22
        bool flat = bcc(0xD688, 0xD65A);                            // D658 BHIS D688
        if (!flat) {
            tst(reg(3), 0xD65C);                                    // D65A TST R3
            flat = bmi(0xD688, 0xD65E);                             // D65C BMI D688
        }
        if (!flat) {
            select_bank_b(0xD65E, 0x2800);                          // D65E window B: B6
            add(reg(3), reg(5), 0xD66C);                            // D66A ADD R3,R5
            add(reg(4), reg(5), 0xD66E);                            // D66C ADD R4,R5
            movb(ind(5), reg(0), 0xD670);                           // D66E MOVB (R5),R0
            bic(imm(0xFF80), reg(0), 0xD674);                       // D670 BIC #177600,R0
            flat = beq(0xD688, 0xD676);                             // D674 BEQ D688
            if (!flat) {
                mov(reg(0), reg(1), 0xD678);                        // D676 MOV R0,R1
                bic(imm(0xFFF8), reg(1), 0xD67C);                   // D678 BIC #177770,R1
                cmp(reg(1), imm(7), 0xD680);                        // D67C CMP R1,#7
                flat = beq(0xD688, 0xD682);                         // D680 BEQ D688
            }
            if (!flat) {
                mov(reg(0), at(GROUND_TILE), 0xD686);               // D682 MOV R0,@#0304
                return rts();                                       // D686 RTS PC
            }
        }
        set_w(GROUND_TILE, 0x00F0, 0xD68E);                         // D688 MOV #360,@#0304
        return rts();                                               // D68E RTS PC
    }
    // Off the object: down to the ground, rolling off an edge or touching down.
    set_w(GROUND_TILE, 0x0018, 0xD696);                             // D690 MOV #30,@#0304
    clr_w(ram::obj_height.at(0), 0xD69A);                           // D696 CLR @#06B0
    jsr(0xD69E, UPDATE_OBJECT);                                     // D69A JSR PC,@#D778
    tstb(at(ram::skater_air), 0xD6A2);                              // D69E TSTB @#air
    if (!beq(0xD6AC, 0xD6A4)) {                                     // D6A2 BEQ D6AC
        clr_w(ram::parked_speed, 0xD6A8);                           // D6A4 CLR @#parked
        jsr(0xD6AC, SKATER_TAKE_OFF);                               // D6A8 JSR PC,@#9FB4
    }
    cmp(at(ram::obj_height.at(1)), at(ram::obj_height.at(0)), 0xD6B2);  // D6AC CMP @#06B2,@#06B0
    if (!bgt(0xD6B8, 0xD6B4)) jsr(0xD6B8, SKATER_TOUCH_DOWN);       // D6B2 BGT; D6B4 JSR PC,@#A090
    clr_b(CONTACT_SLOT, 0xD6BC);                                         // D6B8 CLRB @#0EA0
    rts();                                                          // D6BC RTS PC
}

// F:D6BE slope_of_object_0ea0: the ground point's vertical speed gets the surface term of the
// object type and terrain, with the sign the object's direction gives.
u16 slope_of_object_0ea0(const Args&) {
    c_save(1, 0xD6C2);                                              // D6BE JSR R1,@#F138
    movb(at(CONTACT_SLOT), reg(2), 0xD6C6);                              // D6C2 MOVB @#0EA0,R2
    bit(imm(0x40), reg(2), 0xD6CA);                                 // D6C6 BIT #100,R2
    if (!bne(0xD740, 0xD6CC)) {                                     // D6CA BNE D740
        type_banks(0xD6CC);                                         // D6CC
        movb(idx(2, ram::obj_type), reg(1), 0xD6E4);                // D6E0 MOVB 0370(R2),R1
        bic(imm(0xFF00), reg(1), 0xD6E8);                           // D6E4 BIC #177400,R1
        movb(idx(1, SURFACE_CLASSES), reg(0), 0xD6EC);              // D6E8 MOVB 65CC(R1),R0
        bic(imm(0xFF00), reg(0), 0xD6F0);                           // D6EC BIC #177400,R0
        // Window B: the physics bank, by immediates (R0 holds the class).
        set_w(ram::bank_b_copy, PHYSICS_BANK, 0xD6F6);              // D6F0 MOV #26000,@#copy B
        set_w(io::BANK_B, PHYSICS_BANK, 0xD6FC);                    // D6F6 MOV #26000,@#1402
        movb(at(ram::terrain_code), reg(1), 0xD700);                // D6FC MOVB @#terrain,R1
        bic(imm(0xFFFC), reg(1), 0xD704);                           // D700 BIC #177774,R1
        asl(reg(1), 0xD706);                                        // D704 ASL R1
        asl(reg(1), 0xD708);                                        // D706 ASL R1
        asl(reg(1), 0xD70A);                                        // D708 ASL R1
        add(reg(0), reg(1), 0xD70C);                                // D70A ADD R0,R1
        asl(reg(1), 0xD70E);                                        // D70C ASL R1
        mov(idx(1, SURFACE_TERMS), reg(0), 0xD712);                 // D70E MOV 79A8(R1),R0
        movb(at(ram::terrain_code), reg(1), 0xD716);                // D712 MOVB @#terrain,R1
        bic(imm(0xFFE7), reg(1), 0xD71A);                           // D716 BIC #177747,R1
        asr(reg(1), 0xD71C);                                        // D71A ASR R1
        movb(idx(2, ram::obj_frame4), reg(2), 0xD720);              // D71C MOVB 07D0(R2),R2
        bic(imm(0xFF00), reg(2), 0xD724);                           // D720 BIC #177400,R2
        asr(reg(2), 0xD726);                                        // D724 ASR R2
        asr(reg(2), 0xD728);                                        // D726 ASR R2
        add(reg(2), reg(1), 0xD72A);                                // D728 ADD R2,R1
        movb(idx(1, SURFACE_SIGNS), reg(1), 0xD72E);                // D72A MOVB 79F8(R1),R1
        inc(reg(1), 0xD730);                                        // D72E INC R1
        asl(reg(1), 0xD732);                                        // D730 ASL R1
        const u16 entry = add_pc(idx(1, SIGN_ENTRIES), 0xD736);     // D732 ADD FDF8(R1),PC
        if (entry == 0xD736) {
            neg(reg(0), 0xD738);                                    // D736 NEG R0
            br(0xD73C);                                             // D738 BR D73C
        } else if (entry == 0xD738) {
            br(0xD73C);                                             // D738 BR D73C
        } else if (entry == 0xD73A) {
            clr(reg(0), 0xD73C);                                    // D73A CLR R0
        } else {
            resume_at(0xD73C);                                      // any other: the term kept
        }
        add(reg(0), at(ram::obj_vz.at(0)), 0xD740);                 // D73C ADD R0,@#05B0
    }
    c_restore(1);                                                   // D740 RTS PC (restore)
    return T.r[0];
}

// F:D742 move_on_object_0ea0: the take-off from an object: the direction and speeds from the
// ground point's velocity, the board's vertical speed kept out of the projection.
void move_on_object_0ea0() {
    mov(reg(1), pre(SP), 0xD744);                                   // D742 MOV R1,-(SP)
    select_bank_a(0xD744, 0x3800);                                  // D744 window A: A7
    select_bank_b(0xD750, 0x3C00);                                  // D750 window B: B3
    jsr(0xD760, VELOCITY_DIRECTION);                                // D75C JSR PC,@#4A66
    jsr(0xD764, SKATER_MOTION_PARAMS);                              // D760 JSR PC,@#9B82
    mov(at(ram::obj_vz.at(1)), reg(1), 0xD768);                     // D764 MOV @#05B2,R1
    clr_w(ram::obj_vz.at(1), 0xD76C);                               // D768 CLR @#05B2
    jsr(0xD770, PROJECT_SPEED);                                     // D76C JSR PC,@#410C
    mov(reg(1), at(ram::obj_vz.at(1)), 0xD774);                     // D770 MOV R1,@#05B2
    mov(post(SP), reg(1), 0xD776);                                  // D774 MOV (SP)+,R1
    rts();                                                          // D776 RTS PC
}

// F:D778 update_object_0ea0: the ground point's screen y from its height, and the contact
// object's sprite pieces queued again.
void update_object_0ea0() {
    type_banks(0xD778);                                             // D778
    mov(at(ram::obj_y.at(0)), reg(0), 0xD790);                      // D78C MOV @#0730,R0
    add(at(ram::scroll_y), reg(0), 0xD794);                         // D790 ADD @#scroll_y,R0
    add(at(ram::obj_height.at(0)), reg(0), 0xD798);                 // D794 ADD @#06B0,R0
    mov(reg(0), at(ram::obj_screen_y.at(0)), 0xD79C);               // D798 MOV R0,@#0670
    mov(at(CONTACT_SLOT), reg(0), 0xD7A0);                               // D79C MOV @#0EA0,R0
    bic(imm(0xFFC0), reg(0), 0xD7A4);                               // D7A0 BIC #177700,R0
    mov(reg(0), pre(SP), 0xD7A6);                                   // D7A4 MOV R0,-(SP)
    clr(pre(SP), 0xD7A8);                                           // D7A6 CLR -(SP)
    movb(idx(0, ram::obj_type), ind(SP), 0xD7AC);                   // D7A8 MOVB 0370(R0),(SP)
    jsr(0xD7B0, QUEUE_PIECE_COUNT);                                 // D7AC JSR PC,@#B602
    drop2(0xD7B0);                                                  // D7B0 CMP (SP)+,(SP)+
    rts();                                                          // D7B2 RTS PC
}

// F:D838 facing_object_0ea0: R0 = 1 when the skater, on the ground, rolls within two
// directions of the contact object's (the reverse of his facing when his speed is negative).
u16 facing_object_0ea0(const Args&) {
    c_save(1, 0xD83C);                                              // D838 JSR R1,@#F138
    clr(reg(0), 0xD83E);                                            // D83C CLR R0
    tstb(at(ram::skater_air), 0xD842);                              // D83E TSTB @#air
    if (!beq(0xD87C, 0xD844)) {                                     // D842 BEQ D87C
        clr(reg(1), 0xD846);                                        // D844 CLR R1
        bisb(at(ram::skater_direction), reg(1), 0xD84A);            // D846 BISB @#direction,R1
        tst(at(ram::skater_speed), 0xD84E);                         // D84A TST @#speed
        if (!bpl(0xD856, 0xD850)) {                                 // D84E BPL D856
            mov(imm(8), reg(2), 0xD854);                            // D850 MOV #10,R2
            xor_(2, reg(1), 0xD856);                                // D854 XOR R2,R1
        }
        movb(at(CONTACT_COPY), reg(2), 0xD85A);                     // D856 MOVB @#0EA1,R2
        movb(idx(2, ram::obj_frame4), reg(2), 0xD85E);              // D85A MOVB 07D0(R2),R2
        bic(imm(0xFF00), reg(2), 0xD862);                           // D85E BIC #177400,R2
        sub(reg(2), reg(1), 0xD864);                                // D862 SUB R2,R1
        if (!bpl(0xD868, 0xD866)) neg(reg(1), 0xD868);              // D864 BPL; D866 NEG R1
        cmp(reg(1), imm(9), 0xD86C);                                // D868 CMP R1,#11
        if (!blt(0xD874, 0xD86E)) {                                 // D86C BLT D874
            neg(reg(1), 0xD870);                                    // D86E NEG R1
            add(imm(16), reg(1), 0xD874);                           // D870 ADD #20,R1
        }
        cmp(reg(1), imm(2), 0xD878);                                // D874 CMP R1,#2
        if (!bgt(0xD87C, 0xD87A)) inc(reg(0), 0xD87C);              // D878 BGT; D87A INC R0
    }
    c_restore(1);                                                   // D87C RTS PC (restore)
    return T.r[0];
}

// F:E82E: decodes the half-block that the map cursors name into the playfield, with its zone
// byte, the ground tiles and the block's stamps.
void unpack_map_block() {
    sub(imm(10), reg(SP), 0xE832);                                  // E82E SUB #12,SP
    jsr(0xE836, NEXT_RANDOM);                                       // E832 JSR PC,@#next_random
    add(at(ram::variant_counter), reg(0), 0xE83A);                  // E836 ADD @#variant,R0
    mov(reg(0), at(ram::variant_counter), 0xE83E);                  // E83A MOV R0,@#variant
    mov(at(ram::map_half_addr), reg(0), 0xE842);                    // E83E MOV @#half,R0
    select_video_page_r0(0xE846);                                   // E842 JSR: page by R0
    // The map page of the block's entry.
    mov(at(ram::map_block_cursor), reg(4), 0xE84A);                 // E846 MOV @#cursor,R4
    mov(reg(4), reg(0), 0xE84C);                                    // E84A MOV R4,R0
    asr(reg(0), 0xE84E);                                            // E84C ASR R0
    asr(reg(0), 0xE850);                                            // E84E ASR R0
    asr(reg(0), 0xE852);                                            // E850 ASR R0
    bic(imm(0xE3FF), reg(0), 0xE856);                               // E852 BIC #E3FF,R0
    clr(reg(5), 0xE858);                                            // E856 CLR R5
    bisb(at(ram::level), reg(5), 0xE85C);                           // E858 BISB @#level,R5
    mov(reg(5), reg(3), 0xE85E);                                    // E85C MOV R5,R3
    asl(reg(3), 0xE860);                                            // E85E ASL R3
    add(idx(3, LEVEL_MAP_BANKS), reg(0), 0xE864);                   // E860 ADD FEB2(R3),R0
    mov(reg(0), reg(2), 0xE866);                                    // E864 MOV R0,R2
    mov(reg(2), at(ram::bank_a_copy), 0xE86A);                      // E866 MOV R2,@#copy A
    add(imm(0x400), reg(0), 0xE86E);                                // E86A ADD #2000,R0
    mov(reg(0), at(ram::bank_b_copy), 0xE872);                      // E86E MOV R0,@#copy B
    banks_from_copies(0xE872);                                      // E872, E878
    bic(imm(0xE000), reg(4), 0xE882);                               // E87E BIC #E000,R4
    add(imm(0x4000), reg(4), 0xE886);                               // E882 ADD #40000,R4
    mov(ind(4), reg(4), 0xE888);                                    // E886 MOV (R4),R4
    // The town's second-bank bitmap is in page 0x2C00.
    mov(imm(0x2C00), reg(1), 0xE88C);                               // E888 MOV #2C00,R1
    mov(reg(1), at(ram::bank_b_copy), 0xE890);                      // E88C MOV R1,@#copy B
    mov(reg(1), at(io::BANK_B), 0xE894);                            // E890 MOV R1,@#1402
    // The block-data base: the bitmap bit wins on every level, then a park's odd address.
    mov(at(ram::town_cell), reg(0), 0xE898);                        // E894 MOV @#town_cell,R0
    bitb(at(ram::town_cell_bit), ind(0), 0xE89C);                   // E898 BITB @#bit,(R0)
    if (bne(0xE8B6, 0xE89E)) {                                      // E89C BNE E8B6
        mov(imm(t11rt::g_patch_town_alt_base), reg(2), 0xE8BA);     // E8B6 MOV #6000,R2
    } else {
        mov(idx(3, LEVEL_BLOCK_BANKS), reg(2), 0xE8A2);             // E89E MOV FEA2(R3),R2
        bit(imm(1), reg(4), 0xE8A6);                                // E8A2 BIT #1,R4
        if (!beq(0xE8BA, 0xE8A8)) {                                 // E8A6 BEQ E8BA
            dec(reg(5), 0xE8AA);                                    // E8A8 DEC R5
            cmp(reg(5), imm(3), 0xE8AE);                            // E8AA CMP R5,#3
            if (!bhi(0xE8BA, 0xE8B0)) {                             // E8AE BHI E8BA
                mov(imm(t11rt::g_patch_park_odd_base), reg(2), 0xE8B4);  // E8B0 MOV #A000,R2
                br(0xE8BA);                                         // E8B4 BR E8BA
            }
        }
    }
    mov(at(ram::map_half_addr), reg(0), 0xE8BE);                    // E8BA MOV @#half,R0
    select_video_page_r0(0xE8C2);                                   // E8BE JSR: page by R0
    // The block's page pair.
    mov(reg(4), reg(0), 0xE8C4);                                    // E8C2 MOV R4,R0
    asr(reg(0), 0xE8C6);                                            // E8C4 ASR R0
    asr(reg(0), 0xE8C8);                                            // E8C6 ASR R0
    asr(reg(0), 0xE8CA);                                            // E8C8 ASR R0
    bic(imm(0xE3FF), reg(0), 0xE8CE);                               // E8CA BIC #E3FF,R0
    add(reg(2), reg(0), 0xE8D0);                                    // E8CE ADD R2,R0
    mov(reg(0), reg(2), 0xE8D2);                                    // E8D0 MOV R0,R2
    mov(reg(2), at(ram::bank_a_copy), 0xE8D6);                      // E8D2 MOV R2,@#copy A
    add(imm(0x400), reg(0), 0xE8DA);                                // E8D6 ADD #2000,R0
    mov(reg(0), at(ram::bank_b_copy), 0xE8DE);                      // E8DA MOV R0,@#copy B
    banks_from_copies(0xE8DE);                                      // E8DE, E8E4
    bic(imm(0xE000), reg(4), 0xE8EE);                               // E8EA BIC #E000,R4
    add(imm(0x4000), reg(4), 0xE8F2);                               // E8EE ADD #40000,R4
    // Stamp flag and where the stamp list lies.
    movb(ind(4), reg(0), 0xE8F4);                                   // E8F2 MOVB (R4),R0
    clr(idx(SP, 8), 0xE8F8);                                        // E8F4 CLR 10(SP)
    tst(reg(0), 0xE8FA);                                            // E8F8 TST R0
    if (!bpl(0xE908, 0xE8FC)) {                                     // E8FA BPL E908
        inc(idx(SP, 8), 0xE900);                                    // E8FC INC 10(SP)
        mov(reg(4), idx(SP, 6), 0xE904);                            // E900 MOV R4,6(SP)
        mov(reg(2), idx(SP, 4), 0xE908);                            // E904 MOV R2,4(SP)
    }
    // Video address of the half's first tile.
    copy_b(ram::map_half_addr + 1, ram::map_video_addr + 1, 0xE90E);  // E908 MOVB @#F43,@#F51
    bisb(imm(0x20), at(ram::map_video_addr + 1), 0xE914);           // E90E BISB #40,@#F51
    copy_b(ram::map_column_byte, ram::map_video_addr, 0xE91A);      // E914 MOVB @#F45,@#F50
    // Zone byte and tile data of the half.
    bit(imm(0x800), at(ram::map_half_addr), 0xE920);                // E91A BIT #4000,@#half
    if (!beq(0xE932, 0xE922)) {                                     // E920 BEQ E932
        clr(reg(1), 0xE924);                                        // E922 CLR R1
        bisb(idx(4, 1), reg(1), 0xE928);                            // E924 BISB 1(R4),R1
        clr(reg(0), 0xE92A);                                        // E928 CLR R0
        bisb(idx(4, 2), reg(0), 0xE92E);                            // E92A BISB 2(R4),R0
        add(reg(0), reg(4), 0xE930);                                // E92E ADD R0,R4
        br(0xE938);                                                 // E930 BR E938
    } else {
        movb(ind(4), reg(1), 0xE934);                               // E932 MOVB (R4),R1
        bic(imm(0xFF80), reg(1), 0xE938);                           // E934 BIC #FF80,R1
    }
    movb(at(ram::map_column_byte), reg(0), 0xE93C);                 // E938 MOVB @#F45,R0
    bic(imm(0xFF1F), reg(0), 0xE940);                               // E93C BIC #FF1F,R0
    for (u16 pc = 0xE940; pc < 0xE94A; pc += 2)                     // E940 ASR R0 (five times)
        asr(reg(0), static_cast<u16>(pc + 2));
    mov(at(ram::map_half_addr), reg(5), 0xE94E);                    // E94A MOV @#half,R5
    clrb(reg(5), 0xE950);                                           // E94E CLRB R5
    swab(reg(5), 0xE952);                                           // E950 SWAB R5
    bic(imm(0xFFC7), reg(5), 0xE956);                               // E952 BIC #FFC7,R5
    add(reg(0), reg(5), 0xE958);                                    // E956 ADD R0,R5
    movb(reg(1), idx(5, ram::zone_table), 0xE95C);                  // E958 MOVB R1,zone(R5)
    // Decoder set-up.
    clr(reg(3), 0xE95E);                                            // E95C CLR R3
    clr(at(ram::map_tile_word), 0xE962);                            // E95E CLR @#tile word
    clr(reg(2), 0xE964);                                            // E962 CLR R2
    clr(reg(0), 0xE966);                                            // E964 CLR R0
    add(imm(3), reg(4), 0xE96A);                                    // E966 ADD #3,R4
    mov(imm(8), ind(SP), 0xE96E);                                   // E96A MOV #10,(SP)
    do {
        mov(imm(16), idx(SP, 2), 0xE974);                           // E96E MOV #20,2(SP)
        do {
            tst(reg(3), 0xE976);                                    // E974 TST R3
            u16 entry;
            if (bne(0xE9C0, 0xE978)) {                              // E976 BNE E9C0
                movb(at(ram::run_mode), reg(1), 0xE9C4);            // E9C0 MOVB @#run_mode,R1
                asl(reg(1), 0xE9C6);                                // E9C4 ASL R1
                entry = add_pc(idx(1, MAP_RUN_ENTRIES), 0xE9CA);    // E9C6 ADD FF02(R1),PC
            } else {
                entry = open_run(0xE978, 3, 4, 1);                  // E978-E9BE
            }
            if (entry != 0xE9E2) {
                if (!continue_run(0xE9CA, entry, 4)) leave_to(entry);  // E9CA-E9DC
                inc(reg(0), 0xE9E2);                                // E9E0 INC R0
            }
            // The tile word: ground codes 0-15 through the level's ground table.
            bool varied = false;
            tst(reg(0), 0xE9E4);                                    // E9E2 TST R0
            if (!beq(0xEA10, 0xE9E6)) {                             // E9E4 BEQ EA10
                clr(reg(0), 0xE9E8);                                // E9E6 CLR R0
                mov(at(ram::map_tile_word), reg(2), 0xE9EC);        // E9E8 MOV @#tile word,R2
                bic(imm(0xF800), reg(2), 0xE9F0);                   // E9EC BIC #F800,R2
                cmp(reg(2), imm(15), 0xE9F4);                       // E9F0 CMP R2,#17
                if (!bhi(0xEA0C, 0xE9F6)) {                         // E9F4 BHI EA0C
                    asl(reg(2), 0xE9F8);                            // E9F6 ASL R2
                    add(at(ram::map_ground_table), reg(2), 0xE9FC); // E9F8 ADD @#ground,R2
                    mov(ind(2), reg(2), 0xE9FE);                    // E9FC MOV (R2),R2
                    if (!beq(0xEA30, 0xEA00)) {                     // E9FE BEQ EA30
                        mov(at(ram::map_tile_word), reg(1), 0xEA04);  // EA00 MOV @#tile word,R1
                        bic(imm(0x07FF), reg(1), 0xEA08);           // EA04 BIC #3777,R1
                        bis(reg(1), reg(2), 0xEA0A);                // EA08 BIS R1,R2
                        br(0xEA14);                                 // EA0A BR EA14
                        varied = true;
                    }
                } else {
                    clr(reg(2), 0xEA0E);                            // EA0C CLR R2
                    br(0xEA30);                                     // EA0E BR EA30
                }
            } else {
                tst(reg(2), 0xEA12);                                // EA10 TST R2
                varied = !beq(0xEA30, 0xEA14);                      // EA12 BEQ EA30
            }
            if (varied) {
                mov(at(ram::variant_counter), reg(5), 0xEA18);      // EA14 MOV @#variant,R5
                inc(reg(5), 0xEA1A);                                // EA18 INC R5
                mov(reg(5), at(ram::variant_counter), 0xEA1E);      // EA1A MOV R5,@#variant
                bic(imm(0xFFE0), at(ram::variant_counter), 0xEA24); // EA1E BIC #FFE0,@#variant
                mov(at(ram::variant_counter), reg(5), 0xEA28);      // EA24 MOV @#variant,R5
                movb(idx(5, GROUND_VARIANTS), reg(1), 0xEA2C);      // EA28 MOVB FEE2(R5),R1
                add(reg(2), reg(1), 0xEA2E);                        // EA2C ADD R2,R1
                br(0xEA34);                                         // EA2E BR EA34
            } else {
                mov(at(ram::map_tile_word), reg(1), 0xEA34);        // EA30 MOV @#tile word,R1
            }
            mov_deferred(1, ram::map_video_addr, 0xEA38);           // EA34 MOV R1,@video addr
            incb(at(ram::map_video_addr), 0xEA3C);                  // EA38 INCB @#F50
            incb(at(ram::map_video_addr), 0xEA40);                  // EA3C INCB @#F50
            dec(reg(3), 0xEA42);                                    // EA40 DEC R3
            dec(idx(SP, 2), 0xEA46);                                // EA42 DEC 2(SP)
        } while (bne(0xE974, 0xEA48));                              // EA46 BNE E974
        // Row end: back 32 column bytes (within the row), one cell row down.
        clr(reg(1), 0xEA4A);                                        // EA48 CLR R1
        bisb(at(ram::map_video_addr), reg(1), 0xEA4E);              // EA4A BISB @#F50,R1
        sub(imm(32), reg(1), 0xEA52);                               // EA4E SUB #40,R1
        movb(reg(1), at(ram::map_video_addr), 0xEA56);              // EA52 MOVB R1,@#F50
        incb(at(ram::map_video_addr + 1), 0xEA5A);                  // EA56 INCB @#F51
        dec(ind(SP), 0xEA5C);                                       // EA5A DEC (SP)
    } while (bne(0xE96E, 0xEA5E));                                  // EA5C BNE E96E
    // The stamp list below the block start, read through window B of the pair one page down.
    bit(imm(1), idx(SP, 8), 0xEA64);                                // EA5E BIT #1,10(SP)
    if (!beq(0xEAB6, 0xEA66)) {                                     // EA64 BEQ EAB6
        mov(idx(SP, 6), reg(4), 0xEA6A);                            // EA66 MOV 6(SP),R4
        add(imm(0x1FFF), reg(4), 0xEA6E);                           // EA6A ADD #17777,R4
        sub(imm(0x400), idx(SP, 4), 0xEA74);                        // EA6E SUB #2000,4(SP)
        mov(idx(SP, 4), at(ram::bank_a_copy), 0xEA7A);              // EA74 MOV 4(SP),@#copy A
        mov(idx(SP, 4), reg(1), 0xEA7E);                            // EA7A MOV 4(SP),R1
        add(imm(0x400), reg(1), 0xEA82);                            // EA7E ADD #2000,R1
        mov(reg(1), at(ram::bank_b_copy), 0xEA86);                  // EA82 MOV R1,@#copy B
        banks_from_copies(0xEA86);                                  // EA86, EA8C
        do {
            movb(ind(4), reg(0), 0xEA94);                           // EA92 MOVB (R4),R0
            mov(reg(0), pre(SP), 0xEA96);                           // EA94 MOV R0,-(SP)
            jsr(0xEA9A, DRAW_MAP_OBJECT);                           // EA96 JSR PC,@#EC20
            mov(idx(SP, 6), at(ram::bank_a_copy), 0xEAA0);          // EA9A MOV 6(SP),@#copy A
            mov(reg(1), at(ram::bank_b_copy), 0xEAA4);              // EAA0 MOV R1,@#copy B
            banks_from_copies(0xEAA4);                              // EAA4, EAAA
            drop(0xEAB0);                                           // EAB0 TST (SP)+
            movb(pre(4), reg(0), 0xEAB4);                           // EAB2 MOVB -(R4),R0
        } while (bpl(0xEA92, 0xEAB6));                              // EAB4 BPL EA92
    }
    select_bank_a(0xEAB6, 0x1800);                                  // EAB6 window A: A5
    select_bank_b(0xEAC2, 0x3C00);                                  // EAC2 window B: B3
    add(imm(10), reg(SP), 0xEAD2);                                  // EACE ADD #12,SP
    rts();                                                          // EAD2 RTS PC
}

// F:EAD4 draw_tile_block: stack argument 0 the erase flag, 1 the header address (advanced by
// 6 in place). Draws or erases a run-coded rectangle of text cells; the caller's banks come
// back, video page 0 stays.
u16 draw_tile_block(const Args&) {
    c_save(4, 0xEAD8);                                              // EAD4 JSR R1,@#F162
    sub(imm(12), reg(SP), 0xEADC);                                  // EAD8 SUB #14,SP
    mov(at(ram::bank_a_copy), idx(SP, 10), 0xEAE2);                 // EADC MOV @#copy A,12(SP)
    mov(at(ram::bank_b_copy), idx(SP, 8), 0xEAE8);                  // EAE2 MOV @#copy B,10(SP)
    select_bank_a(0xEAE8, 0x1800);                                  // EAE8 window A: A5
    select_bank_b(0xEAF4, 0x1C00);                                  // EAF4 window B: B1
    select_video_page0(0xEB04);                                     // EB00 JSR: page 0
    // Header.
    mov(idx_ind(SP, 28), reg(3), 0xEB08);                           // EB04 MOV @34(SP),R3
    add(imm(2), idx(SP, 28), 0xEB0E);                               // EB08 ADD #2,34(SP)
    mov(idx_ind(SP, 28), reg(2), 0xEB12);                           // EB0E MOV @34(SP),R2
    bic(imm(0x007F), reg(2), 0xEB16);                               // EB12 BIC #177,R2
    mov(idx_ind(SP, 28), reg(1), 0xEB1A);                           // EB16 MOV @34(SP),R1
    bic(imm(0xFF81), reg(1), 0xEB1E);                               // EB1A BIC #177601,R1
    add(imm(2), idx(SP, 28), 0xEB24);                               // EB1E ADD #2,34(SP)
    mov(idx_ind(SP, 28), reg(4), 0xEB28);                           // EB24 MOV @34(SP),R4
    add(imm(2), idx(SP, 28), 0xEB2E);                               // EB28 ADD #2,34(SP)
    mov(idx_ind(SP, 28), idx(SP, 6), 0xEB34);                       // EB2E MOV @34(SP),6(SP)
    clr(reg(0), 0xEB36);                                            // EB34 CLR R0
    clr(at(ram::map_tile_word), 0xEB3A);                            // EB36 CLR @#tile word
    mov(idx(SP, 6), idx(SP, 4), 0xEB40);                            // EB3A MOV 6(SP),4(SP)
    asl(idx(SP, 4), 0xEB44);                                        // EB40 ASL 4(SP)
    mov(reg(4), idx(SP, 2), 0xEB48);                                // EB44 MOV R4,2(SP)
    if (!ble(0xEC02, 0xEB4A)) {                                     // EB48 BLE EC02
        do {
            mov(idx(SP, 6), ind(SP), 0xEB4E);                       // EB4A MOV 6(SP),(SP)
            if (!ble(0xEBF4, 0xEB50)) {                             // EB4E BLE EBF4
                do {
                    tst(reg(0), 0xEB52);                            // EB50 TST R0
                    u16 entry;
                    if (bne(0xEB9C, 0xEB54)) {                      // EB52 BNE EB9C
                        movb(at(ram::run_mode), reg(4), 0xEBA0);    // EB9C MOVB @#run_mode,R4
                        asl(reg(4), 0xEBA2);                        // EBA0 ASL R4
                        entry = add_pc(idx(4, BLOCK_RUN_ENTRIES), 0xEBA6);  // EBA2 ADD FF0A(R4),PC
                    } else {
                        entry = open_run(0xEB54, 0, 3, 4);          // EB54-EB9A
                    }
                    if (!continue_run(0xEBA6, entry, 3)) leave_to(entry);  // EBA6-EBB8
                    // The cell, unless transparent.
                    mov(at(ram::map_tile_word), reg(4), 0xEBC0);    // EBBC MOV @#tile word,R4
                    bic(imm(0xFC00), reg(4), 0xEBC4);               // EBC0 BIC #176000,R4
                    cmp(reg(4), imm(TRANSPARENT_CHAR), 0xEBC8);     // EBC4 CMP R4,#511
                    if (!beq(0xEBEA, 0xEBCA)) {                     // EBC8 BEQ EBEA
                        tst(idx(SP, 26), 0xEBCE);                   // EBCA TST 32(SP)
                        if (!bne(0xEBE2, 0xEBD0)) {                 // EBCE BNE EBE2
                            bis(at(ram::text_attr), at(ram::map_tile_word), 0xEBD6);  // EBD0 BIS
                            clr(reg(4), 0xEBD8);                    // EBD6 CLR R4
                            bisb(reg(1), reg(4), 0xEBDA);           // EBD8 BISB R1,R4
                            bis(reg(2), reg(4), 0xEBDC);            // EBDA BIS R2,R4
                            mov(at(ram::map_tile_word), ind(4), 0xEBE0);  // EBDC MOV @#tile word,(R4)
                            br(0xEBEA);                             // EBE0 BR EBEA
                        } else {
                            clr(reg(4), 0xEBE4);                    // EBE2 CLR R4
                            bisb(reg(1), reg(4), 0xEBE6);           // EBE4 BISB R1,R4
                            bis(reg(2), reg(4), 0xEBE8);            // EBE6 BIS R2,R4
                            clr(ind(4), 0xEBEA);                    // EBE8 CLR (R4)
                        }
                    }
                    add(imm(2), reg(1), 0xEBEE);                    // EBEA ADD #2,R1
                    dec(reg(0), 0xEBF0);                            // EBEE DEC R0
                    dec(ind(SP), 0xEBF2);                           // EBF0 DEC (SP)
                } while (bne(0xEB50, 0xEBF4));                      // EBF2 BNE EB50
            }
            sub(idx(SP, 4), reg(1), 0xEBF8);                        // EBF4 SUB 4(SP),R1
            add(imm(0x80), reg(2), 0xEBFC);                         // EBF8 ADD #200,R2
            dec(idx(SP, 2), 0xEC00);                                // EBFC DEC 2(SP)
        } while (bne(0xEB4A, 0xEC02));                              // EC00 BNE EB4A
    }
    mov(idx(SP, 10), at(ram::bank_a_copy), 0xEC08);                 // EC02 MOV 12(SP),@#copy A
    mov(idx(SP, 8), at(ram::bank_b_copy), 0xEC0E);                  // EC08 MOV 10(SP),@#copy B
    banks_from_copies(0xEC0E);                                      // EC0E, EC14
    add(imm(12), reg(SP), 0xEC1E);                                  // EC1A ADD #14,SP
    c_restore(4);                                                   // EC1E RTS PC (restore)
    return T.r[0];
}

// F:EC20 draw_map_object: stack argument 0 the stamp number. Draws the stamp's variant into
// the half-block just decoded, clipped to the half, each cell taking the colour and priority
// of the map tile under it.
u16 draw_map_object(const Args&) {
    c_save(4, 0xEC24);                                              // EC20 JSR R1,@#F162
    cmp(pre(SP), pre(SP), 0xEC26);                                  // EC24 CMP -(SP),-(SP)
    select_bank_a(0xEC26, STAMP_PAGE);                              // EC26 window A: 0x8000
    mov(idx(SP, 18), reg(0), 0xEC36);                               // EC32 MOV 22(SP),R0
    asl(reg(0), 0xEC38);                                            // EC36 ASL R0
    asl(reg(0), 0xEC3A);                                            // EC38 ASL R0
    add(imm(STAMP_ENTRIES), reg(0), 0xEC3E);                        // EC3A ADD #4B58,R0
    mov(reg(0), reg(3), 0xEC40);                                    // EC3E MOV R0,R3
    clr(reg(4), 0xEC42);                                            // EC40 CLR R4
    bisb(post(0), reg(4), 0xEC44);                                  // EC42 BISB (R0)+,R4  kind
    clr(reg(1), 0xEC46);                                            // EC44 CLR R1
    bisb(post(0), reg(1), 0xEC48);                                  // EC46 BISB (R0)+,R1  shape
    movb(idx(1, SHAPE_HEIGHTS), pre(SP), 0xEC4C);                   // EC48 MOVB 4BC0(R1),-(SP)
    clrb(idx(SP, 1), 0xEC50);                                       // EC4C CLRB 1(SP)
    movb(idx(1, SHAPE_WIDTHS), pre(SP), 0xEC54);                    // EC50 MOVB 4BCB(R1),-(SP)
    clrb(idx(SP, 1), 0xEC58);                                       // EC54 CLRB 1(SP)
    tstb(idx(1, SHAPE_PAGES), 0xEC5C);                              // EC58 TSTB 4BD6(R1)
    if (!beq(0xEC64, 0xEC5E)) {                                     // EC5C BEQ EC64
        mov(imm(0x6000), reg(5), 0xEC62);                           // EC5E MOV #60000,R5
        br(0xEC68);                                                 // EC62 BR EC68
    } else {
        mov(imm(0x4000), reg(5), 0xEC68);                           // EC64 MOV #40000,R5
    }
    mov(reg(1), reg(2), 0xEC6A);                                    // EC68 MOV R1,R2
    asl(reg(2), 0xEC6C);                                            // EC6A ASL R2
    mov(idx(2, SHAPE_VARIANTS), reg(1), 0xEC70);                    // EC6C MOV 4BE2(R2),R1
    // Column byte and row address of the stamp.
    clr(reg(0), 0xEC72);                                            // EC70 CLR R0
    bisb(idx(3, 2), reg(0), 0xEC76);                                // EC72 BISB 2(R3),R0
    asl(reg(0), 0xEC78);                                            // EC76 ASL R0
    clr(reg(2), 0xEC7A);                                            // EC78 CLR R2
    bisb(at(ram::map_column_byte), reg(2), 0xEC7E);                 // EC7A BISB @#F45,R2
    add(reg(2), reg(0), 0xEC80);                                    // EC7E ADD R2,R0
    mov(reg(0), idx(SP, 6), 0xEC84);                                // EC80 MOV R0,6(SP)
    clr(reg(2), 0xEC86);                                            // EC84 CLR R2
    bisb(idx(3, 3), reg(2), 0xEC8A);                                // EC86 BISB 3(R3),R2
    swab(reg(2), 0xEC8C);                                           // EC8A SWAB R2
    add(at(ram::map_half_addr), reg(2), 0xEC90);                    // EC8C ADD @#half,R2
    // The variant by the stamp's kind.
    mov(reg(4), reg(0), 0xEC92);                                    // EC90 MOV R4,R0
    asl(reg(0), 0xEC94);                                            // EC92 ASL R0
    mov(idx(0, STAMP_KIND_ENTRIES), reg(0), 0xEC98);                // EC94 MOV FF12(R0),R0
    const u16 entry = add_pc(reg(0), 0xEC9A);                       // EC98 ADD R0,PC
    bool draw = true;
    if (entry == 0xEC9A) {
        // The park whose number is the kind, at its current layout.
        mov(at(ram::park_number), idx(SP, 4), 0xECA0);              // EC9A MOV @#park,4(SP)
        movb(reg(4), at(ram::park_number), 0xECA4);                 // ECA0 MOVB R4,@#park
        jsr(0xECA8, PARK_LEVEL);                                    // ECA4 JSR PC,@#park_level
        mov(reg(0), reg(3), 0xECAA);                                // ECA8 MOV R0,R3
        dec(reg(3), 0xECAC);                                        // ECAA DEC R3
        mov(idx(SP, 4), reg(0), 0xECB0);                            // ECAC MOV 4(SP),R0
        movb(reg(0), at(ram::park_number), 0xECB4);                 // ECB0 MOVB R0,@#park
        jmp(0xECE6);                                                // ECB4 JMP @#ECE6
    } else if (entry == 0xECB8) {
        // An equipment item: not drawn once owned, else by its level 0-2.
        bitb(idx(4, KIND_ITEM_MASKS), at(ram::equipment_bits), 0xECBE);  // ECB8 BITB FC70(R4),@#bits
        if (bne(0xEDAC, 0xECC0)) {                                  // ECBE BNE EDAC
            draw = false;
        } else {
            movb(idx(4, ram::equipment - 4), reg(3), 0xECC4);       // ECC0 MOVB 0258(R4),R3
            bool zero = bmi(0xECCC, 0xECC6);                        // ECC4 BMI ECCC
            if (!zero) {
                cmp(reg(3), imm(3), 0xECCA);                        // ECC6 CMP R3,#3
                zero = !blt(0xECE6, 0xECCC);                        // ECCA BLT ECE6
            }
            if (zero) {
                clr(reg(3), 0xECCE);                                // ECCC CLR R3
                br(0xECE6);                                         // ECCE BR ECE6
            }
        }
    } else if (entry == 0xECD0) {
        // By the park-level counter.
        bitb(idx(4, KIND_LEVEL_MASKS), at(ram::equipment_bits), 0xECD6);  // ECD0 BITB FC6C(R4),@#bits
        if (bne(0xEDAC, 0xECD8)) {                                  // ECD6 BNE EDAC
            draw = false;
        } else {
            clr(reg(0), 0xECDA);                                    // ECD8 CLR R0
            bisb(at(ram::park_level), reg(0), 0xECDE);              // ECDA BISB @#F31,R0
            clr(reg(3), 0xECE0);                                    // ECDE CLR R3
            bisb(idx(0, PARK_LEVEL_VARIANTS), reg(3), 0xECE4);      // ECE0 BISB FE7C(R0),R3
            dec(reg(3), 0xECE6);                                    // ECE4 DEC R3
        }
    } else {
        leave_to(entry);
    }
    if (draw) {
        // The variant's data pages.
        mov(reg(3), reg(0), 0xECE8);                                // ECE6 MOV R3,R0
        asl(reg(0), 0xECEA);                                        // ECE8 ASL R0
        add(reg(1), reg(0), 0xECEC);                                // ECEA ADD R1,R0
        mov(idx(0, 0x4000), reg(3), 0xECF0);                        // ECEC MOV 40000(R0),R3
        mov(reg(3), reg(0), 0xECF2);                                // ECF0 MOV R3,R0
        asr(reg(0), 0xECF4);                                        // ECF2 ASR R0
        asr(reg(0), 0xECF6);                                        // ECF4 ASR R0
        asr(reg(0), 0xECF8);                                        // ECF6 ASR R0
        bic(imm(0xE3FF), reg(0), 0xECFC);                           // ECF8 BIC #E3FF,R0
        add(reg(5), reg(0), 0xECFE);                                // ECFC ADD R5,R0
        mov(reg(0), reg(5), 0xED00);                                // ECFE MOV R0,R5
        mov(reg(5), at(ram::bank_a_copy), 0xED04);                  // ED00 MOV R5,@#copy A
        add(imm(0x400), reg(0), 0xED08);                            // ED04 ADD #2000,R0
        mov(reg(0), at(ram::bank_b_copy), 0xED0C);                  // ED08 MOV R0,@#copy B
        banks_from_copies(0xED0C);                                  // ED0C, ED12
        bic(imm(0xE000), reg(3), 0xED1C);                           // ED18 BIC #E000,R3
        add(imm(0x4000), reg(3), 0xED20);                           // ED1C ADD #40000,R3
        // A bottom half skips the rows above it, with their data.
        mov(at(ram::map_half_addr), reg(4), 0xED24);                // ED20 MOV @#half,R4
        bic(imm(0xF7FF), reg(4), 0xED28);                           // ED24 BIC #F7FF,R4
        if (!beq(0xED44, 0xED2A)) {                                 // ED28 BEQ ED44
            sub(imm(0x800), reg(2), 0xED2E);                        // ED2A SUB #4000,R2
            mov(ind(SP), reg(0), 0xED30);                           // ED2E MOV (SP),R0
            asl(reg(0), 0xED32);                                    // ED30 ASL R0
            for (;;) {
                bit(imm(0x800), reg(2), 0xED36);                    // ED32 BIT #4000,R2
                if (bne(0xED44, 0xED38)) break;                     // ED36 BNE ED44
                add(imm(0x100), reg(2), 0xED3C);                    // ED38 ADD #400,R2
                dec(idx(SP, 2), 0xED40);                            // ED3C DEC 2(SP)
                add(reg(0), reg(3), 0xED42);                        // ED40 ADD R0,R3
                br(0xED32);                                         // ED42 BR ED32
            }
        }
        mov(reg(2), reg(0), 0xED46);                                // ED44 MOV R2,R0
        select_video_page_r0(0xED4A);                               // ED46 JSR: page by R0
        bic(imm(0xE000), reg(2), 0xED4E);                           // ED4A BIC #E000,R2
        bic(imm(0x00FF), reg(2), 0xED52);                           // ED4E BIC #377,R2
        add(imm(0x2000), reg(2), 0xED56);                           // ED52 ADD #20000,R2
        tst(idx(SP, 2), 0xED5A);                                    // ED56 TST 2(SP)
        if (!ble(0xEDAC, 0xED5C)) {                                 // ED5A BLE EDAC
            for (;;) {
                mov(reg(2), reg(0), 0xED5E);                        // ED5C MOV R2,R0
                bic(imm(0xF7FF), reg(0), 0xED62);                   // ED5E BIC #F7FF,R0
                cmp(reg(0), reg(4), 0xED64);                        // ED62 CMP R0,R4
                if (bne(0xEDAC, 0xED66)) break;                     // ED64 BNE EDAC
                mov(idx(SP, 6), reg(1), 0xED6A);                    // ED66 MOV 6(SP),R1
                mov(ind(SP), idx(SP, 4), 0xED6E);                   // ED6A MOV (SP),4(SP)
                if (!ble(0xEDA2, 0xED70)) {                         // ED6E BLE EDA2
                    for (;;) {
                        mov(post(3), reg(0), 0xED72);               // ED70 MOV (R3)+,R0
                        if (!beq(0xED98, 0xED74)) {                 // ED72 BEQ ED98
                            cmp(reg(0), imm(0x800), 0xED78);        // ED74 CMP R0,#4000
                            if (!blt(0xED82, 0xED7A)) {             // ED78 BLT ED82
                                bic(imm(0xFC00), reg(0), 0xED7E);   // ED7A BIC #176000,R0
                                add(imm(0x400), reg(0), 0xED82);    // ED7E ADD #2000,R0
                            }
                            mov(reg(1), reg(5), 0xED84);            // ED82 MOV R1,R5
                            bic(imm(0xFF00), reg(5), 0xED88);       // ED84 BIC #177400,R5
                            bis(reg(2), reg(5), 0xED8A);            // ED88 BIS R2,R5
                            mov(ind(5), pre(SP), 0xED8C);           // ED8A MOV (R5),-(SP)
                            bic(imm(0x07FF), ind(SP), 0xED90);      // ED8C BIC #3777,(SP)
                            bis(post(SP), reg(0), 0xED92);          // ED90 BIS (SP)+,R0
                            mov(reg(0), ind(5), 0xED94);            // ED92 MOV R0,(R5)
                            add(imm(2), reg(1), 0xED98);            // ED94 ADD #2,R1
                        }
                        dec(idx(SP, 4), 0xED9C);                    // ED98 DEC 4(SP)
                        if (beq(0xEDA2, 0xED9E)) break;             // ED9C BEQ EDA2
                        jmp(0xED70);                                // ED9E JMP @#ED70
                    }
                }
                add(imm(0x100), reg(2), 0xEDA6);                    // EDA2 ADD #400,R2
                dec(idx(SP, 2), 0xEDAA);                            // EDA6 DEC 2(SP)
                if (!bne(0xED5C, 0xEDAC)) break;                    // EDAA BNE ED5C
            }
        }
    }
    add(imm(8), reg(SP), 0xEDB0);                                   // EDAC ADD #10,SP
    c_restore(4);                                                   // EDB0 RTS PC (restore)
    return T.r[0];
}

// ---------------------------------------------------------------------------------------------
// Self-test: entry, screen cycle, ROM check, sound screen and the controls screens

constexpr u16 ST_INSTALL_INTERRUPTS = 0xF3A8;
constexpr u16 ST_INIT_DISPLAY_B6 = 0xF40C;
constexpr u16 ST_LOOP = 0xF43C;
constexpr u16 ST_PRINT_BAD = 0xF482;
constexpr u16 ST_PRINT_OK = 0xF4C0;
constexpr u16 ST_SOUND_SCREEN = 0xF5D8;
constexpr u16 ST_CENTER_ROTARY = 0xFA00;
constexpr u16 ST_MARK_SECTOR = 0xFA9E;
constexpr u16 ST_ROTATE_SECTORS = 0xFADE;
constexpr u16 ST_CONTROLS_SCREEN = 0xFB5E;
constexpr u16 ST_SCROLL_SCREEN = 0xF90E;
constexpr u16 ST_ITEMS_SCREEN = 0xF98E;
constexpr u16 ST_DRAW_STRING_LARGE = 0x8AB6;
constexpr u16 ST_DRAW_LARGE_CHAR = 0x8B52;
constexpr u16 ST_CLEAR_PLAYFIELD = 0x8CE8;
constexpr u16 ST_CLEAR_PLAYFIELD_RAM = 0x8D2C;
constexpr u16 ST_CLEAR_TEXT_RAM = 0x8D3E;
constexpr u16 ST_WAIT_VBLANK = 0x8D50;
constexpr u16 ST_WAIT_BUTTON_PRESS = 0x8D60;
constexpr u16 ST_WAIT_FRAMES = 0x8D74;
constexpr u16 ST_READ_CONTROLLER = 0x8D86;
constexpr u16 ST_ROTARY_STEP = 0x8E2E;
constexpr u16 ST_SEND_SOUND_COMMAND = 0x8EA2;
constexpr u16 ST_READ_SOUND_RESPONSE = 0x8ED2;
constexpr u16 ST_EXPECT_AA = 0x8F50;
constexpr u16 ST_EXPECT_55 = 0x8F62;
constexpr u16 ST_SHORT_DELAY = 0x8134;
constexpr u16 ST_DIVIDE = 0x90A6;
constexpr u16 ST_PRINT_NUMBER_LARGE = 0xBA9A;
constexpr u16 ST_LOAD_PLAYFIELD_PALETTE = 0xDABA;
// Page B6.
constexpr u16 ST_COLOUR_BARS_SCREEN = 0x7388;
constexpr u16 ST_SPRITE_SCREEN = 0x74E4;
constexpr u16 ST_CHARSET_SCREEN = 0x706A;
constexpr u16 ST_PLAYFIELD_SCREEN = 0x713E;
constexpr u16 ST_COLOUR_SCREEN = 0x72B0;
constexpr u16 ST_BOX_ENTRIES = 0x7798;       // 8-byte entries: first word the text-layer offset

constexpr u16 ST_BANK_A7 = 0x3800, ST_BANK_B6 = 0x2800;
constexpr u16 ST_BUTTON_FLAG = ram::selftest_state.at(0);
constexpr u16 ST_ROM_FAULT = ram::selftest_state.at(2);

// Fixed-program tables of the ROM check, the sound screen and the sector test.
constexpr u16 ST_BANKED_EVEN_SUMS = 0xFF3B;  // + pair 1-3
constexpr u16 ST_BANKED_ODD_SUMS = 0xFF3F;   // + pair 1-3
constexpr u16 ST_STATUS_MASKS = 0xFF44;      // two words
constexpr u16 ST_TEST_SOUNDS = 0xFF48;       // four command bytes
constexpr u16 ST_TEST_TIMES = 0xFF4C;        // four words, frames
constexpr u16 ST_SECTOR_MASKS = 0xFC7C;      // word per sector 0-16

// MOV #n,R0; JSR PC,@#8AB6 at pc: string n in the large font.
void st_string(u16 pc, u16 n) {
    mov(imm(n), reg(0), static_cast<u16>(pc + 4));
    jsr(static_cast<u16>(pc + 8), ST_DRAW_STRING_LARGE);
}

// MOV #139,R0; BITB #100,@#input_bits; BEQ +4; MOV #11,R0; JSR PC,@#8AB6 at pc: the button
// string, 11 while the jump button is down.
void st_button_string(u16 pc) {
    auto a = [pc](int k) { return static_cast<u16>(pc + k); };
    mov(imm(139), reg(0), a(4));                                  // MOV #213,R0
    bitb(imm(0x40), at(ram::input_bits), a(10));                  // BITB #100,@#input_bits
    if (!beq(a(16), a(12)))                                       // BEQ +4
        mov(imm(11), reg(0), a(16));                              // MOV #13,R0
    jsr(a(20), ST_DRAW_STRING_LARGE);                             // JSR PC,@#8AB6
}

// F:F372: from the running game: the self-test set, every line acknowledged, priority 0, tile
// banks 0, text_attr2 1, the video cleared, the operator screens, then the screen cycle.
void enter_selftest() {
    jsr(0xF376, ST_INSTALL_INTERRUPTS);                           // F372 JSR PC,@#F3A8
    clr(at(io::ACK_VBLANK), 0xF37A);                              // F376 CLR @#15E0
    clr(at(io::ACK_32V), 0xF37E);                                 // F37A CLR @#15C0
    clr(at(io::ACK_LINE0), 0xF382);                               // F37E CLR @#1580
    clr(reg(0), 0xF384);                                          // F382 CLR R0
    mtps(0, 0xF386);                                              // F384 MTPS R0
    clr(at(ram::tile_bank_b), 0xF38A);                            // F386 CLR @#tile_bank_b
    clr(at(ram::tile_bank_a), 0xF38E);                            // F38A CLR @#tile_bank_a
    set_w(ram::text_attr2, 1, 0xF394);                            // F38E MOV #1,@#text_attr2
    jsr(0xF398, ST_CLEAR_TEXT_RAM);                               // F394 JSR PC,@#8D3E
    jsr(0xF39C, ST_CLEAR_PLAYFIELD);                              // F398 JSR PC,@#8CE8
    jsr(0xF3A0, ST_INIT_DISPLAY_B6);                              // F39C JSR PC,@#F40C
    jsr(0xF3A4, ST_LOOP);                                         // F3A0 JSR PC,@#F43C
    for (;;) br(0xF3A4);                                          // F3A4 BR F3A4 (not reached)
}

// F:F40A: BR to itself, for ever; interrupts enter at its sync point.
void wait_forever() {
    for (;;) br(0xF40A);                                          // F40A BR F40A
}

// F:F43C: the screen cycle, for ever.
void selftest_loop() {
    for (;;) {
        jsr(0xF440, ST_SOUND_SCREEN);                             // F43C JSR PC,@#F5D8
        jsr(0xF444, ST_CONTROLS_SCREEN);                          // F440 JSR PC,@#FB5E
        select_bank_b(0xF444, ST_BANK_B6);                        // F444 window B: B6
        jsr(0xF454, ST_COLOUR_BARS_SCREEN);                       // F450 JSR PC,@#7388
        jsr(0xF458, ST_SPRITE_SCREEN);                            // F454 JSR PC,@#74E4
        jsr(0xF45C, ST_CLEAR_PLAYFIELD_RAM);                      // F458 JSR PC,@#8D2C
        jsr(0xF460, ST_CHARSET_SCREEN);                           // F45C JSR PC,@#706A
        jsr(0xF464, ST_SCROLL_SCREEN);                            // F460 JSR PC,@#F90E
        select_bank_b(0xF464, ST_BANK_B6);                        // F464 window B: B6
        jsr(0xF474, ST_PLAYFIELD_SCREEN);                         // F470 JSR PC,@#713E
        jsr(0xF478, ST_LOAD_PLAYFIELD_PALETTE);                   // F474 JSR PC,@#DABA
        jsr(0xF47C, ST_COLOUR_SCREEN);                            // F478 JSR PC,@#72B0
        jsr(0xF480, ST_INIT_DISPLAY_B6);                          // F47C JSR PC,@#F40C
        br(0xF43C);                                               // F480 BR F43C
    }
}

// F:F482: "BAD " and the word above the return address in three large digits; ROM fault flag 1.
void print_bad() {
    static constexpr char BAD[4] = {'B', 'A', 'D', ' '};
    for (int k = 0; k < 4; ++k) {                                 // F482-F4A1
        const u16 pc = static_cast<u16>(0xF482 + 8 * k);
        mov(imm(static_cast<u16>(BAD[k])), reg(0), static_cast<u16>(pc + 4));  // MOV #c,R0
        jsr(static_cast<u16>(pc + 8), ST_DRAW_LARGE_CHAR);        // JSR PC,@#8B52
    }
    mov(idx(SP, 2), pre(SP), 0xF4A6);                             // F4A2 MOV 2(SP),-(SP)
    clr(pre(SP), 0xF4A8);                                         // F4A6 CLR -(SP)
    mov(imm(3), pre(SP), 0xF4AC);                                 // F4A8 MOV #3,-(SP)
    mov(ind(SP), pre(SP), 0xF4AE);                                // F4AC MOV (SP),-(SP)
    clr(pre(SP), 0xF4B0);                                         // F4AE CLR -(SP)
    jsr(0xF4B4, ST_PRINT_NUMBER_LARGE);                           // F4B0 JSR PC,@#BA9A
    set_b(ST_ROM_FAULT, 1, 0xF4BA);                               // F4B4 MOVB #1,@#0FE8
    add(imm(10), reg(SP), 0xF4BE);                                // F4BA ADD #12,SP
    rts();                                                        // F4BE RTS PC
}

// The report of one chip at pc: sum in Rn (low byte kept), string n drawn before; OK when the
// sum's low byte equals R0, else "BAD " and the sum. `against_r0` false: OK when it is 0.
void st_report(u16 pc, int n, bool against_r0) {
    auto a = [pc](int k) { return static_cast<u16>(pc + k); };
    if (against_r0) {
        cmp(reg(n), reg(0), a(2));                                // CMP Rn,R0
        if (!bne(a(10), a(4))) {                                  // BNE bad
            jsr(a(8), ST_PRINT_OK);                               // JSR PC,@#F4C0
            br(a(18));                                            // BR next
            return;
        }
        mov(reg(n), pre(SP), a(12));                              // bad: MOV Rn,-(SP)
        jsr(a(16), ST_PRINT_BAD);                                 // JSR PC,@#F482
        drop(a(16));                                              // TST (SP)+
        return;
    }
    bic(imm(0xFF00), reg(n), a(4));                               // BIC #177400,Rn
    if (!beq(a(0x10), a(6))) {                                    // BEQ ok
        mov(reg(n), pre(SP), a(8));                               // MOV Rn,-(SP)
        jsr(a(12), ST_PRINT_BAD);                                 // JSR PC,@#F482
        drop(a(12));                                              // TST (SP)+
        br(a(0x14));                                              // BR next
        return;
    }
    jsr(a(0x14), ST_PRINT_OK);                                    // ok: JSR PC,@#F4C0
}

// F:F4D2: the even and odd byte sums of the fixed ROM (each must be a multiple of 256) and of
// the three banked chip pairs (against F:FF3C-FF42), each reported OK or BAD after its string.
void selftest_rom_checksums() {
    select_bank_a(0xF4D2, ST_BANK_A7);                            // F4D2 window A: A7
    clr(reg(2), 0xF4E0);                                          // F4DE CLR R2
    clr(reg(1), 0xF4E2);                                          // F4E0 CLR R1
    mov(imm(0x8000), reg(0), 0xF4E6);                             // F4E2 MOV #100000,R0
    do {
        clr(reg(3), 0xF4E8);                                      // F4E6 CLR R3
        bisb(post(0), reg(3), 0xF4EA);                            // F4E8 BISB (R0)+,R3
        add(reg(3), reg(2), 0xF4EC);                              // F4EA ADD R3,R2
        clr(reg(3), 0xF4EE);                                      // F4EC CLR R3
        bisb(post(0), reg(3), 0xF4F0);                            // F4EE BISB (R0)+,R3
        add(reg(3), reg(1), 0xF4F2);                              // F4F0 ADD R3,R1
        tst(reg(0), 0xF4F4);                                      // F4F2 TST R0
    } while (bne(0xF4E6, 0xF4F6));                                // F4F4 BNE F4E6
    st_string(0xF4F6, 15);                                        // F4F6 string 15
    st_report(0xF4FE, 2, false);                                  // F4FE-F511
    st_string(0xF512, 20);                                        // F512 string 20
    st_report(0xF51A, 1, false);                                  // F51A-F52D
    clr(reg(5), 0xF530);                                          // F52E CLR R5
    mov(imm(1), reg(3), 0xF534);                                  // F530 MOV #1,R3
    do {
        clr(reg(2), 0xF536);                                      // F534 CLR R2
        clr(reg(1), 0xF538);                                      // F536 CLR R1
        mov(imm(8), reg(4), 0xF53C);                              // F538 MOV #10,R4
        do {
            mov(reg(5), at(ram::bank_a_copy), 0xF540);            // F53C MOV R5,@#bank_a_copy
            mov(reg(5), at(ram::bank_b_copy), 0xF544);            // F540 MOV R5,@#bank_b_copy
            add(imm(0x0400), at(ram::bank_b_copy), 0xF54A);       // F544 ADD #2000,@#bank_b_copy
            copy_w(ram::bank_a_copy, io::BANK_A, 0xF550);         // F54A MOV @#copy,@#1400
            copy_w(ram::bank_b_copy, io::BANK_B, 0xF556);         // F550 MOV @#copy,@#1402
            mov(imm(0x4000), reg(0), 0xF55A);                     // F556 MOV #40000,R0
            do {
                movb(post(0), pre(SP), 0xF55C);                   // F55A MOVB (R0)+,-(SP)
                clrb(idx(SP, 1), 0xF560);                         // F55C CLRB 1(SP)
                add(post(SP), reg(2), 0xF562);                    // F560 ADD (SP)+,R2
                movb(post(0), pre(SP), 0xF564);                   // F562 MOVB (R0)+,-(SP)
                clrb(idx(SP, 1), 0xF568);                         // F564 CLRB 1(SP)
                add(post(SP), reg(1), 0xF56A);                    // F568 ADD (SP)+,R1
                cmp(reg(0), imm(0x7FFE), 0xF56E);                 // F56A CMP R0,#77776
            } while (blos(0xF55A, 0xF570));                       // F56E BLOS F55A
            add(imm(0x0800), reg(5), 0xF574);                     // F570 ADD #4000,R5
        } while (sob(4, 0xF53C, 0xF576));                         // F574 SOB R4,F53C
        bic(imm(0xFF00), reg(2), 0xF57A);                         // F576 BIC #177400,R2
        mov(reg(3), reg(0), 0xF57C);                              // F57A MOV R3,R0
        add(imm(15), reg(0), 0xF580);                             // F57C ADD #17,R0
        jsr(0xF584, ST_DRAW_STRING_LARGE);                        // F580 JSR PC,@#8AB6
        select_bank_a(0xF584, ST_BANK_A7);                        // F584 window A: A7
        clr(reg(0), 0xF592);                                      // F590 CLR R0
        bisb(idx(3, ST_BANKED_EVEN_SUMS), reg(0), 0xF596);        // F592 BISB 177473(R3),R0
        st_report(0xF596, 2, true);                               // F596-F5A7
        bic(imm(0xFF00), reg(1), 0xF5AC);                         // F5A8 BIC #177400,R1
        mov(reg(3), reg(0), 0xF5AE);                              // F5AC MOV R3,R0
        add(imm(20), reg(0), 0xF5B2);                             // F5AE ADD #24,R0
        jsr(0xF5B6, ST_DRAW_STRING_LARGE);                        // F5B2 JSR PC,@#8AB6
        clr(reg(0), 0xF5B8);                                      // F5B6 CLR R0
        bisb(idx(3, ST_BANKED_ODD_SUMS), reg(0), 0xF5BC);         // F5B8 BISB 177477(R3),R0
        st_report(0xF5BC, 1, true);                               // F5BC-F5CD
        inc(reg(3), 0xF5D0);                                      // F5CE INC R3
        cmp(reg(3), imm(3), 0xF5D4);                              // F5D0 CMP R3,#3
    } while (blos(0xF534, 0xF5D6));                               // F5D4 BLOS F534
    rts();                                                        // F5D6 RTS PC
}

// F:F5D8: the sound board test. Locals L0-L3 above the argument word at SP: L0 the status,
// L1 the selection, L2 the highest sound number, L3 the reset count, then the previous choice.
void selftest_sound_screen() {
    // MOV #n,(SP); JSR PC,@#8EA2 at pc.
    auto send = [](u16 pc, u16 n) {
        mov(imm(n), ind(SP), static_cast<u16>(pc + 4));
        jsr(static_cast<u16>(pc + 8), ST_SEND_SOUND_COMMAND);
    };
    // MOV x(SP),(SP); SUB #c,(SP); CLR -(SP); MOV #3,-(SP); MOV #3,-(SP); CLR -(SP);
    // JSR PC,@#BA9A at pc: the frame word minus c in three digits, the four words left pushed.
    auto print3 = [](u16 pc, u16 x, u16 c) {
        auto a = [pc](int k) { return static_cast<u16>(pc + k); };
        mov(idx(SP, x), ind(SP), a(4));
        sub(imm(c), ind(SP), a(8));
        clr(pre(SP), a(10));
        mov(imm(3), pre(SP), a(14));
        mov(imm(3), pre(SP), a(18));
        clr(pre(SP), a(20));
        jsr(a(24), ST_PRINT_NUMBER_LARGE);
    };
    auto leave = [] {
        clrb(at(ST_BUTTON_FLAG), 0xF88E);                         // F88A CLRB @#0FE6
        add(imm(10), reg(SP), 0xF892);                            // F88E ADD #12,SP
        rts();                                                    // F892 RTS PC
    };
    auto jmp_leave_ = [&] {
        jmp(0xF88A);                                              // JMP @#F88A
        leave();
    };
    sub(imm(8), reg(SP), 0xF5DC);                                 // F5D8 SUB #10,SP
    jsr(0xF5E0, ST_CLEAR_PLAYFIELD);                              // F5DC JSR PC,@#8CE8
    jsr(0xF5E4, ST_CLEAR_PLAYFIELD_RAM);                          // F5E0 JSR PC,@#8D2C
    jsr(0xF5E8, ST_ROTARY_STEP);                                  // F5E4 JSR PC,@#8E2E
    set_w(ram::next_scroll_y, 17, 0xF5EE);                        // F5E8 MOV #21,@#next_scroll_y
    clr(at(ram::next_scroll_x), 0xF5F2);                          // F5EE CLR @#next_scroll_x
    set_w(io::PALETTE + 0x100, 0x0051, 0xF5F8);                   // F5F2 MOV #121,@#1100
    set_w(ram::text_attr, 0xE000, 0xF5FE);                        // F5F8 MOV #160000,@#text_attr
    set_w(ram::text_table, 0x5C04, 0xF604);                       // F5FE MOV #56004,@#text_table
    st_string(0xF604, 33);                                        // F604 string 33
    mov(imm(60), pre(SP), 0xF610);                                // F60C MOV #74,-(SP)
    jsr(0xF614, ST_WAIT_FRAMES);                                  // F610 JSR PC,@#8D74

    // Reset pulses until the sound CPU answers 0xFF, at most ten, one every 64 frames.
    mov(imm(10), idx(SP, 8), 0xF61A);                             // F614 MOV #12,10(SP)
    for (;;) {
        tst(idx(SP, 8), 0xF61E);                                  // F61A TST 10(SP)
        if (ble(0xF688, 0xF620)) break;                           // F61E BLE F688
        do {
            jsr(0xF624, ST_WAIT_VBLANK);                          // F620 JSR PC,@#8D50
            bit(imm(0x3F), at(ram::frame_count), 0xF62A);         // F624 BIT #77,@#frame_count
        } while (bne(0xF620, 0xF62C));                            // F62A BNE F620
        set_w(io::SOUND_RESET, 1, 0xF632);                        // F62C MOV #1,@#15A0
        jsr(0xF636, ST_SHORT_DELAY);                              // F632 JSR PC,@#8134
        clr(at(io::SOUND_RESET), 0xF63A);                         // F636 CLR @#15A0
        clrb(at(ram::sound_error), 0xF63E);                       // F63A CLRB @#sound_error
        clr(idx(SP, 2), 0xF642);                                  // F63E CLR 2(SP)
        movb(at(io::SOUND_REPLY), idx(SP, 2), 0xF648);            // F642 MOVB @#1C00,2(SP)
        jsr(0xF64C, ST_READ_SOUND_RESPONSE);                      // F648 JSR PC,@#8ED2
        mov(reg(0), idx(SP, 2), 0xF650);                          // F64C MOV R0,2(SP)
        cmp(reg(0), imm(0xFF), 0xF654);                           // F650 CMP R0,#377
        if (!bne(0xF65E, 0xF656)) {                               // F654 BNE F65E
            mov(imm(0xFFFF), idx(SP, 8), 0xF65C);                 // F656 MOV #177777,10(SP)
            br(0xF688);                                           // F65C BR F688
            break;
        }
        dec(idx(SP, 8), 0xF662);                                  // F65E DEC 10(SP)
        st_string(0xF662, 34);                                    // F662 string 34
        mov(imm(10), ind(SP), 0xF66E);                            // F66A MOV #12,(SP)
        sub(idx(SP, 8), ind(SP), 0xF672);                         // F66E SUB 10(SP),(SP)
        clr(pre(SP), 0xF674);                                     // F672 CLR -(SP)
        mov(imm(2), pre(SP), 0xF678);                             // F674 MOV #2,-(SP)
        mov(imm(1), pre(SP), 0xF67C);                             // F678 MOV #1,-(SP)
        clr(pre(SP), 0xF67E);                                     // F67C CLR -(SP)
        jsr(0xF682, ST_PRINT_NUMBER_LARGE);                       // F67E JSR PC,@#BA9A
        add(imm(8), reg(SP), 0xF686);                             // F682 ADD #10,SP
        br(0xF61A);                                               // F686 BR F61A
    }
    tst(idx(SP, 8), 0xF68C);                                      // F688 TST 10(SP)
    bool failed = !bne(0xF698, 0xF68E);                           // F68C BNE F698
    if (failed) {
        st_string(0xF68E, 35);                                    // F68E string 35
        br(0xF6E6);                                               // F696 BR F6E6
    } else {
        // The status query.
        st_string(0xF698, 163);                                   // F698 string 163
        jsr(0xF6A4, ST_WAIT_VBLANK);                              // F6A0 JSR PC,@#8D50
        jsr(0xF6A8, ST_WAIT_VBLANK);                              // F6A4 JSR PC,@#8D50
        send(0xF6A8, 0x09);                                       // F6A8 send 0x09
        jsr(0xF6B4, ST_READ_SOUND_RESPONSE);                      // F6B0 JSR PC,@#8ED2
        mov(reg(0), idx(SP, 2), 0xF6B8);                          // F6B4 MOV R0,2(SP)
        jsr(0xF6BC, ST_EXPECT_55);                                // F6B8 JSR PC,@#8F62
        st_string(0xF6BC, 31);                                    // F6BC string 31
        bit(imm(0x1F), idx(SP, 2), 0xF6CA);                       // F6C4 BIT #37,2(SP)
        failed = !beq(0xF6EE, 0xF6CC);                            // F6CA BEQ F6EE
        if (failed) {
            mov(imm(7), reg(1), 0xF6D0);                          // F6CC MOV #7,R1
            do {
                asr(idx(SP, 2), 0xF6D4);                          // F6D0 ASR 2(SP)
                bit(imm(1), idx(SP, 2), 0xF6DA);                  // F6D4 BIT #1,2(SP)
                if (!beq(0xF6E4, 0xF6DC)) st_string(0xF6DC, 40);  // F6DA BEQ F6E4; string 40
            } while (sob(1, 0xF6D0, 0xF6E6));                     // F6E4 SOB R1,F6D0
        }
    }
    if (failed) {
        jsr(0xF6EA, ST_WAIT_BUTTON_PRESS);                        // F6E6 JSR PC,@#8D60
        return jmp_leave_();                                     // F6EA JMP @#F88A
    }

    // The four test sounds, each for its time unless the kick button leaves.
    clr(reg(1), 0xF6F0);                                          // F6EE CLR R1
    do {
        movb(idx(1, ST_TEST_SOUNDS), ind(SP), 0xF6F4);            // F6F0 MOVB 177510(R1),(SP)
        jsr(0xF6F8, ST_SEND_SOUND_COMMAND);                       // F6F4 JSR PC,@#8EA2
        mov(reg(1), reg(0), 0xF6FA);                              // F6F8 MOV R1,R0
        add(imm(41), reg(0), 0xF6FE);                             // F6FA ADD #51,R0
        jsr(0xF702, ST_DRAW_STRING_LARGE);                        // F6FE JSR PC,@#8AB6
        mov(reg(1), reg(2), 0xF704);                              // F702 MOV R1,R2
        asl(reg(2), 0xF706);                                      // F704 ASL R2
        mov(idx(2, ST_TEST_TIMES), reg(2), 0xF70A);               // F706 MOV 177514(R2),R2
        for (;;) {
            tst(reg(2), 0xF70C);                                  // F70A TST R2
            if (ble(0xF728, 0xF70E)) break;                       // F70C BLE F728
            jsr(0xF712, ST_WAIT_VBLANK);                          // F70E JSR PC,@#8D50
            tstb(at(ram::input_bits), 0xF716);                    // F712 TSTB @#input_bits
            if (!bpl(0xF724, 0xF718)) {                           // F716 BPL F724
                send(0xF718, 0x05);                               // F718 send 0x05
                return jmp_leave_();                             // F720 JMP @#F88A
            }
            dec(reg(2), 0xF726);                                  // F724 DEC R2
            br(0xF70A);                                           // F726 BR F70A
        }
        mov(reg(1), reg(0), 0xF72A);                              // F728 MOV R1,R0
        add(imm(169), reg(0), 0xF72E);                            // F72A ADD #251,R0
        jsr(0xF732, ST_DRAW_STRING_LARGE);                        // F72E JSR PC,@#8AB6
        send(0xF732, 0x05);                                       // F732 send 0x05
        inc(reg(1), 0xF73C);                                      // F73A INC R1
        cmp(reg(1), imm(3), 0xF740);                              // F73C CMP R1,#3
    } while (ble(0xF6F0, 0xF742));                                // F740 BLE F6F0

    // Free choice of a sound from 48 to the highest number.
    send(0xF742, 0x08);                                           // F742 send 0x08
    jsr(0xF74E, ST_READ_SOUND_RESPONSE);                          // F74A JSR PC,@#8ED2
    mov(reg(0), idx(SP, 6), 0xF752);                              // F74E MOV R0,6(SP)
    jsr(0xF756, ST_EXPECT_55);                                    // F752 JSR PC,@#8F62
    st_string(0xF756, 36);                                        // F756 string 36
    print3(0xF75E, 6, 47);                                        // F75E L2 - 47
    mov(imm(48), idx(SP, 12), 0xF77C);                            // F776 MOV #60,14(SP)
    st_string(0xF77C, 37);                                        // F77C string 37
    print3(0xF784, 12, 48);                                       // F784 L1 - 48
    st_string(0xF79C, 38);                                        // F79C string 38
    st_string(0xF7A4, 39);                                        // F7A4 string 39
    st_string(0xF7AC, 45);                                        // F7AC string 45
    // From here L0 = 18(SP), L1 = 20(SP), L2 = 22(SP), L3 = 24(SP).
    for (;;) {
        tstb(at(ram::input_bits), 0xF7B8);                        // F7B4 TSTB @#input_bits
        if (bmi(0xF886, 0xF7BA)) break;                           // F7B8 BMI F886
        jsr(0xF7BE, ST_WAIT_VBLANK);                              // F7BA JSR PC,@#8D50
        bit(imm(7), at(ram::frame_count), 0xF7C4);                // F7BE BIT #7,@#frame_count
        if (!bne(0xF812, 0xF7C6)) {                               // F7C4 BNE F812
            send(0xF7C6, 0x12);                                   // F7C6 send 0x12
            jsr(0xF7D2, ST_EXPECT_AA);                            // F7CE JSR PC,@#8F50
            send(0xF7D2, 0x40);                                   // F7D2 send 0x40
            send(0xF7DA, 0x18);                                   // F7DA send 0x18
            jsr(0xF7E6, ST_READ_SOUND_RESPONSE);                  // F7E2 JSR PC,@#8ED2
            mov(reg(0), idx(SP, 18), 0xF7EA);                     // F7E6 MOV R0,22(SP)
            jsr(0xF7EE, ST_EXPECT_55);                            // F7EA JSR PC,@#8F62
            clr(reg(1), 0xF7F0);                                  // F7EE CLR R1
            do {
                mov(reg(1), reg(2), 0xF7F2);                      // F7F0 MOV R1,R2
                asl(reg(2), 0xF7F4);                              // F7F2 ASL R2
                mov(imm(46), reg(0), 0xF7F8);                     // F7F4 MOV #56,R0
                bit(idx(2, ST_STATUS_MASKS), idx(SP, 18), 0xF7FE);  // F7F8 BIT 177504(R2),22(SP)
                if (!beq(0xF804, 0xF800))                         // F7FE BEQ F804
                    mov(imm(174), reg(0), 0xF804);                // F800 MOV #256,R0
                add(reg(1), reg(0), 0xF806);                      // F804 ADD R1,R0
                jsr(0xF80A, ST_DRAW_STRING_LARGE);                // F806 JSR PC,@#8AB6
                inc(reg(1), 0xF80C);                              // F80A INC R1
                cmp(reg(1), imm(1), 0xF810);                      // F80C CMP R1,#1
            } while (ble(0xF7F0, 0xF812));                        // F810 BLE F7F0
        }
        mov(idx(SP, 20), idx(SP, 24), 0xF818);                    // F812 MOV 24(SP),30(SP)
        jsr(0xF81C, ST_READ_CONTROLLER);                          // F818 JSR PC,@#8D86
        jsr(0xF820, ST_ROTARY_STEP);                              // F81C JSR PC,@#8E2E
        add(reg(0), idx(SP, 20), 0xF824);                         // F820 ADD R0,24(SP)
        cmp(idx(SP, 20), imm(48), 0xF82A);                        // F824 CMP 24(SP),#60
        if (!bge(0xF832, 0xF82C))                                 // F82A BGE F832
            mov(idx(SP, 22), idx(SP, 20), 0xF832);                // F82C MOV 26(SP),24(SP)
        cmp(idx(SP, 20), idx(SP, 22), 0xF838);                    // F832 CMP 24(SP),26(SP)
        if (!ble(0xF840, 0xF83A))                                 // F838 BLE F840
            mov(imm(48), idx(SP, 20), 0xF840);                    // F83A MOV #60,24(SP)
        cmp(idx(SP, 20), idx(SP, 24), 0xF846);                    // F840 CMP 24(SP),30(SP)
        if (!beq(0xF874, 0xF848)) {                               // F846 BEQ F874
            send(0xF848, 0x05);                                   // F848 send 0x05
            st_string(0xF850, 37);                                // F850 string 37
            print3(0xF858, 20, 48);                               // F858 L1 - 48
            add(imm(8), reg(SP), 0xF874);                         // F870 ADD #10,SP
        }
        bitb(imm(0x40), at(ram::input_bits), 0xF87A);             // F874 BITB #100,@#input_bits
        if (!beq(0xF884, 0xF87C)) {                               // F87A BEQ F884
            mov(idx(SP, 20), ind(SP), 0xF880);                    // F87C MOV 24(SP),(SP)
            jsr(0xF884, ST_SEND_SOUND_COMMAND);                   // F880 JSR PC,@#8EA2
        }
        br(0xF7B4);                                               // F884 BR F7B4
    }
    add(imm(16), reg(SP), 0xF88A);                                // F886 ADD #20,SP
    leave();
}

// F:FA9E: the marker of the sector in the word above the return address: character 0x87 in
// text_attr's palette as a 2 x 2 block inside the corner of message-box entry `sector` of B6.
void mark_rotary_sector() {
    mov(reg(1), pre(SP), 0xFAA0);                                 // FA9E MOV R1,-(SP)
    select_video_page0(0xFAA4);                                   // FAA0 JSR: video page 0
    select_bank_b(0xFAA4, ST_BANK_B6);                            // FAA4 window B: B6
    mov(idx(SP, 4), reg(0), 0xFAB4);                              // FAB0 MOV 4(SP),R0
    asl(reg(0), 0xFAB6);                                          // FAB4 ASL R0
    asl(reg(0), 0xFAB8);                                          // FAB6 ASL R0
    asl(reg(0), 0xFABA);                                          // FAB8 ASL R0
    mov(idx(0, ST_BOX_ENTRIES), reg(0), 0xFABE);                  // FABA MOV 73630(R0),R0
    add(imm(0x2082), reg(0), 0xFAC2);                             // FABE ADD #20202,R0
    mov(at(ram::text_attr), reg(1), 0xFAC6);                      // FAC2 MOV @#text_attr,R1
    bisb(imm(0x87), reg(1), 0xFACA);                              // FAC6 BISB #207,R1
    mov(reg(1), idx(0, 130), 0xFACE);                             // FACA MOV R1,202(R0)
    mov(reg(1), idx(0, 128), 0xFAD2);                             // FACE MOV R1,200(R0)
    mov(reg(1), idx(0, 2), 0xFAD6);                               // FAD2 MOV R1,2(R0)
    mov(reg(1), ind(0), 0xFAD8);                                  // FAD6 MOV R1,(R0)
    mov(post(SP), reg(1), 0xFADA);                                // FAD8 MOV (SP)+,R1
    rts();                                                        // FADA RTS PC
}

// F:FA00: waits until the stick has stood still within 32-40 for six frames (at once when it
// is there already); the self-test button leaves early with its flag set.
u16 selftest_center_rotary(const Args&) {
    c_save(4, 0xFA04);                                            // FA00 JSR R1,@#F162
    tst(pre(SP), 0xFA06);                                         // FA04 TST -(SP)
    mov(at(ram::dial_angle), reg(0), 0xFA0A);                     // FA06 MOV @#dial_angle,R0
    cmp(reg(0), imm(32), 0xFA0E);                                 // FA0A CMP R0,#40
    bool centred = false;
    if (!blt(0xFA18, 0xFA10)) {                                   // FA0E BLT FA18
        cmp(reg(0), imm(40), 0xFA14);                             // FA10 CMP R0,#50
        if (!bgt(0xFA18, 0xFA16)) {                               // FA14 BGT FA18
            br(0xFA98);                                           // FA16 BR FA98
            centred = true;
        }
    }
    if (!centred) {
        clr(reg(0), 0xFA1A);                                      // FA18 CLR R0
        jsr(0xFA1E, ST_DRAW_STRING_LARGE);                        // FA1A JSR PC,@#8AB6
        st_string(0xFA1E, 7);                                     // FA1E string 7
        mov(imm(6), ind(SP), 0xFA2A);                             // FA26 MOV #6,(SP)
        bool left = false;
        do {
            jsr(0xFA2E, ST_WAIT_VBLANK);                          // FA2A JSR PC,@#8D50
            jsr(0xFA32, ST_READ_CONTROLLER);                      // FA2E JSR PC,@#8D86
            bool moved = true;
            tst(at(ram::dial_turn), 0xFA36);                      // FA32 TST @#dial_turn
            if (!bne(0xFA4C, 0xFA38)) {                           // FA36 BNE FA4C
                cmp(at(ram::dial_angle), imm(32), 0xFA3E);        // FA38 CMP @#dial_angle,#40
                if (!blt(0xFA4C, 0xFA40)) {                       // FA3E BLT FA4C
                    cmp(at(ram::dial_angle), imm(40), 0xFA46);    // FA40 CMP @#dial_angle,#50
                    if (!bgt(0xFA4C, 0xFA48)) {                   // FA46 BGT FA4C
                        dec(ind(SP), 0xFA4A);                     // FA48 DEC (SP)
                        br(0xFA50);                               // FA4A BR FA50
                        moved = false;
                    }
                }
            }
            if (moved) mov(imm(6), ind(SP), 0xFA50);              // FA4C MOV #6,(SP)
            st_button_string(0xFA50);                             // FA50-FA63
            tstb(at(ST_BUTTON_FLAG), 0xFA68);                     // FA64 TSTB @#0FE6
            if (bne(0xFA98, 0xFA6A)) {                            // FA68 BNE FA98
                left = true;
                break;
            }
            tst(ind(SP), 0xFA6C);                                 // FA6A TST (SP)
        } while (bne(0xFA2A, 0xFA6E));                            // FA6C BNE FA2A
        if (!left) {
            st_string(0xFA6E, 128);                               // FA6E string 128
            st_string(0xFA76, 135);                               // FA76 string 135
            st_string(0xFA7E, 1);                                 // FA7E string 1
            mov(imm(120), pre(SP), 0xFA8A);                       // FA86 MOV #170,-(SP)
            jsr(0xFA8E, ST_WAIT_FRAMES);                          // FA8A JSR PC,@#8D74
            st_string(0xFA8E, 129);                               // FA8E string 129
            drop(0xFA96);                                         // FA96 TST (SP)+
        }
    }
    drop(0xFA98);                                                 // FA98 TST (SP)+
    c_restore(4);                                                 // FA9A RTS PC
    return T.r[0];
}

// F:FADE: marks every sector (dial_angle + 4) / 9 the stick passes until the sector masks
// of F:FC7C cover all 16 bits, or the self-test button (its flag left set).
u16 selftest_rotate_sectors(const Args&) {
    c_save(4, 0xFAE2);                                            // FADE JSR R1,@#F162
    cmp(pre(SP), pre(SP), 0xFAE4);                                // FAE2 CMP -(SP),-(SP)
    clr(idx(SP, 2), 0xFAE8);                                      // FAE4 CLR 2(SP)   mask seen
    clr(reg(0), 0xFAEA);                                          // FAE8 CLR R0
    for (;;) {
        jsr(0xFAEE, ST_WAIT_VBLANK);                              // FAEA JSR PC,@#8D50
        jsr(0xFAF2, ST_READ_CONTROLLER);                          // FAEE JSR PC,@#8D86
        mov(at(ram::dial_angle), pre(SP), 0xFAF6);                // FAF2 MOV @#dial_angle,-(SP)
        add(imm(4), ind(SP), 0xFAFA);                             // FAF6 ADD #4,(SP)
        mov(imm(9), pre(SP), 0xFAFE);                             // FAFA MOV #11,-(SP)
        jsr(0xFB02, ST_DIVIDE);                                   // FAFE JSR PC,@#90A6
        mov(reg(0), idx(SP, 4), 0xFB06);                          // FB02 MOV R0,4(SP)
        mov(reg(0), reg(1), 0xFB08);                              // FB06 MOV R0,R1
        asl(reg(1), 0xFB0A);                                      // FB08 ASL R1
        bit(idx(1, ST_SECTOR_MASKS), idx(SP, 6), 0xFB10);         // FB0A BIT 176174(R1),6(SP)
        if (!bne(0xFB1E, 0xFB12)) {                               // FB10 BNE FB1E
            mov(reg(0), ind(SP), 0xFB14);                         // FB12 MOV R0,(SP)
            jsr(0xFB18, ST_MARK_SECTOR);                          // FB14 JSR PC,@#FA9E
            bis(idx(1, ST_SECTOR_MASKS), idx(SP, 6), 0xFB1E);     // FB18 BIS 176174(R1),6(SP)
        }
        st_button_string(0xFB1E);                                 // FB1E-FB31
        drop2(0xFB32);                                            // FB32 CMP (SP)+,(SP)+
        tstb(at(ST_BUTTON_FLAG), 0xFB38);                         // FB34 TSTB @#0FE6
        if (bne(0xFB54, 0xFB3A)) break;                           // FB38 BNE FB54
        cmp(idx(SP, 2), imm(0xFFFF), 0xFB40);                     // FB3A CMP 2(SP),#177777
        if (bne(0xFAEA, 0xFB42)) continue;                        // FB40 BNE FAEA
        st_string(0xFB42, 5);                                     // FB42 string 5
        mov(imm(120), pre(SP), 0xFB4E);                           // FB4A MOV #170,-(SP)
        jsr(0xFB52, ST_WAIT_FRAMES);                              // FB4E JSR PC,@#8D74
        drop(0xFB52);                                             // FB52 TST (SP)+
        break;
    }
    drop2(0xFB54);                                                // FB54 CMP (SP)+,(SP)+
    c_restore(4);                                                 // FB56 RTS PC
    return T.r[0];
}

// F:FB5E: the stick and button test: calibration, stillness, then passes of centring and a
// full turn through the sectors, with the button string every frame; the self-test button ends.
u16 selftest_controls_screen_f(const Args&) {
    c_save(4, 0xFB62);                                            // FB5E JSR R1,@#F162
    tst(pre(SP), 0xFB64);                                         // FB62 TST -(SP)
    jsr(0xFB68, ST_ITEMS_SCREEN);                                 // FB64 JSR PC,@#F98E
    clrb(at(ram::dial_calibrated), 0xFB6C);                       // FB68 CLRB @#dial_calibrated
    st_string(0xFB6C, 2);                                         // FB6C string 2
    st_string(0xFB74, 3);                                         // FB74 string 3
    st_string(0xFB7C, 8);                                         // FB7C string 8
    for (;;) {
        tstb(at(ram::dial_calibrated), 0xFB88);                   // FB84 TSTB @#dial_calibrated
        if (bne(0xFBB4, 0xFB8A)) break;                           // FB88 BNE FBB4
        jsr(0xFB8E, ST_WAIT_VBLANK);                              // FB8A JSR PC,@#8D50
        jsr(0xFB92, ST_READ_CONTROLLER);                          // FB8E JSR PC,@#8D86
        st_button_string(0xFB92);                                 // FB92-FBA5
        tstb(at(ST_BUTTON_FLAG), 0xFBAA);                         // FBA6 TSTB @#0FE6
        if (beq(0xFB84, 0xFBAC)) continue;                        // FBAA BEQ FB84
        clrb(at(ST_BUTTON_FLAG), 0xFBB0);                         // FBAC CLRB @#0FE6
        drop(0xFBB0);                                             // FBB0 TST (SP)+
        c_restore(4);                                             // FBB2 RTS PC
        return T.r[0];
    }
    st_string(0xFBB4, 9);                                         // FBB4 string 9
    mov(imm(120), pre(SP), 0xFBC0);                               // FBBC MOV #170,-(SP)
    jsr(0xFBC4, ST_WAIT_FRAMES);                                  // FBC0 JSR PC,@#8D74
    mov(imm(6), idx(SP, 2), 0xFBCA);                              // FBC4 MOV #6,2(SP)
    bool ended = false;
    for (;;) {
        jsr(0xFBCE, ST_WAIT_VBLANK);                              // FBCA JSR PC,@#8D50
        jsr(0xFBD2, ST_READ_CONTROLLER);                          // FBCE JSR PC,@#8D86
        tst(at(ram::dial_turn), 0xFBD6);                          // FBD2 TST @#dial_turn
        if (!beq(0xFBE0, 0xFBD8)) {                               // FBD6 BEQ FBE0
            mov(imm(6), idx(SP, 2), 0xFBDE);                      // FBD8 MOV #6,2(SP)
            br(0xFBE4);                                           // FBDE BR FBE4
        } else {
            dec(idx(SP, 2), 0xFBE4);                              // FBE0 DEC 2(SP)
        }
        tstb(at(ST_BUTTON_FLAG), 0xFBE8);                         // FBE4 TSTB @#0FE6
        if (bne(0xFC44, 0xFBEA)) {                                // FBE8 BNE FC44
            ended = true;
            break;
        }
        tst(idx(SP, 2), 0xFBEE);                                  // FBEA TST 2(SP)
        if (!bne(0xFBCA, 0xFBF0)) break;                          // FBEE BNE FBCA
    }
    while (!ended) {
        // One pass each way: centre, then a turn through every sector.
        struct Pass {
            u16 pc, second, argument;
        };
        for (const Pass p : {Pass{0xFBF0, 10, 1}, Pass{0xFC1A, 6, 0xFFFF}}) {
            auto a = [&p](int k) { return static_cast<u16>(p.pc + k); };
            jsr(a(4), ST_ITEMS_SCREEN);                           // JSR PC,@#F98E
            jsr(a(8), ST_READ_CONTROLLER);                        // JSR PC,@#8D86
            jsr(a(12), ST_CENTER_ROTARY);                         // JSR PC,@#FA00
            st_string(a(12), 4);                                  // string 4
            st_string(a(20), p.second);                           // string 10 or 6
            mov(imm(p.argument), ind(SP), a(32));                 // MOV #1 or #-1,(SP)
            jsr(a(36), ST_ROTATE_SECTORS);                        // JSR PC,@#FADE
            tstb(at(ST_BUTTON_FLAG), a(40));                      // TSTB @#0FE6
            const bool first = p.pc == 0xFBF0;
            if (first ? bne(0xFC44, a(42)) : !beq(0xFBF0, a(42))) {  // BNE FC44 / BEQ FBF0
                ended = true;
                break;
            }
        }
    }
    clrb(at(ST_BUTTON_FLAG), 0xFC48);                             // FC44 CLRB @#0FE6
    drop2(0xFC48);                                                // FC48 CMP (SP)+,(SP)+
    c_restore(4);                                                 // FC4A RTS PC
    return T.r[0];
}

// ---------------------------------------------------------------------------------------------
// Stage set-up, wandering objects, object starts, scoring, the chaser, palette jobs and the
// picture screens.

constexpr u16 ADD32 = 0x80C8, SUB32 = 0x80D0;
constexpr u16 WAIT_VBLANK = 0x8D50;
constexpr u16 SET_FLAG_01A4 = 0x8E6A, CLEAR_FLAG_01A4 = 0x8E72;
constexpr u16 SEND_SOUND_COMMAND = 0x8EA2, READ_SOUND_RESPONSE = 0x8ED2;
constexpr u16 EXPECT_ANSWER_AA = 0x8F50, EXPECT_ANSWER_55 = 0x8F62;
constexpr u16 SET_32V_VECTORS = 0x8270;
constexpr u16 RESET_OBJECT = 0xB56E;
constexpr u16 RELEASE_MAP_DEFINITION = 0xBF18, MAP_OBJECT_LEAVES = 0xC3E6;
constexpr u16 CREATE_MAP_OBJECT = 0xC4E4, FIND_OTHER_SLOT = 0xCDFA;
constexpr u16 ADD_MAP_OBJECT = 0xCE24, REMOVE_MAP_OBJECT = 0xCF5E;
constexpr u16 SET_TICKET_ENTRY_TYPES = 0xD8D2, SET_PARK_ENTRY_TYPES = 0xD880;
constexpr u16 LOAD_PLAYFIELD_PALETTE = 0xDABA, FADE_PLAYFIELD_PALETTE = 0xDB00;
constexpr u16 FADE_SPRITE_PALETTE = 0xDB4E, LOAD_PALETTE_BLOCK = 0xDC3C;
constexpr u16 OPEN_PARKS = 0xE6FE;
constexpr u16 UPDATE_MAP_SLOTS = 0x48CC;  // A5
constexpr u16 INIT_MAP_VIEW = 0x4000;     // A5
constexpr u16 CHASER_STEP = 0x5018;       // A7
constexpr u16 ADD_TICKETS = 0x72CA;       // B3

// Type-bank tables (window A page 0x0000, window B page 0x0400).
constexpr u16 TYPE_SHOW_FLAGS = 0x6438;      // bit 0: the object stays when the stage changes
constexpr u16 FIXED_OBJECT_TYPES = 0x70E4;   // slots 0-3
constexpr u16 FIXED_OBJECT_CELLS = 0x70E8;
constexpr u16 STAGE_GATE_CELLS = 0x7084;     // 4 descriptors a record
constexpr u16 STAGE_OBJECT_LISTS = 0x6B9E;   // word per stage: {type, descriptor}..., 0xFFFF
constexpr u16 STAGE_COUNTERS = 0x68D0;       // word per stage: 9 counter bytes
constexpr u16 TICKET_CELLS = 0x70AA;         // word per ticket entry 1-4
constexpr u16 TICKET_TYPES_CLEAR = 0x70BB, TICKET_TYPES_SET = 0x70BF;
constexpr u16 TICKET_ANIMS = 0x5B82;         // window A
constexpr u16 ENTRANCE_CELLS = 0x70C4, ENTRANCE_CLOSED = 0x70D4, ENTRANCE_OPEN = 0x70DC;
constexpr u16 GROUP_ENDS = 0x672C, GROUP_STARTS = 0x6738;
constexpr u16 KIND_CELL_LISTS = 0x6948, STAGE_KIND_TYPES = 0x6862, KIND_TYPES = 0x6935;
constexpr u16 START_ANIMS = 0x6046, START_SOUNDS = 0x6567;
constexpr u16 SCREEN_TYPES = 0x7D94, SCREEN_ANIMS = 0x7D9A, SCREEN_XS = 0x7DA4, SCREEN_YS = 0x7DAE;
constexpr u16 FORMATION_ANIMS = 0x5238, SINGLE_ANIMS = 0x527E;  // window A page 0
// Fixed-program tables.
constexpr u16 ENTRY_MASKS = 0xFC74;          // the shared mask table (entry i - 1 at FC73 + i)
constexpr u16 STAGE_GATE_RECORDS = 0xFDE3;   // byte per stage
constexpr u16 KIND_MASKS = 0xFD95;           // byte per kind
constexpr u16 START_SOUND_COMMANDS = 0xFDED;
constexpr u16 FORMATIONS = 0xFE18;           // byte per swarm shape
constexpr u16 LAYOUT_GROUPS = 0xFE8F;
constexpr u16 SCREEN_LAST_SLOTS = 0xFF2A;
// Other windows.
constexpr u16 AWARD_STEPS = 0x5212;          // window A page 0x3800
constexpr u16 CHASER_X_SPEEDS = 0x4138, CHASER_Y_SPEEDS = 0x4238;  // window A page 0x2400
constexpr u16 TOWN_COLOUR_1092 = 0x5ED2;     // window A page 0x2000
constexpr u16 FADED_SPRITES = 0x7F2C, FADED_SPRITES_END = 0x7FAC;
constexpr u16 PLAYFIELD_SETS = 0x7EAC, SPRITE_SETS = 0x7F0C, TEXT_SETS = 0x7F6C;  // page 0x1C00

constexpr u16 COLOUR_1092 = io::PALETTE + 0x92;

// Object-table cells of the fixed slots.
constexpr u16 slot_cell(u16 array, int slot, int width = 1) {
    return static_cast<u16>(array + width * slot);
}

// JSR PC,(R0): the routine whose address R0 holds, dispatched through the registry.
void jsr_r0(u16 ret) {
    KYX_LAYOUT(ret, 2);
    const u16 target = T.r[0];
    t11rt::push(ret);
    T.r[PC] = target;
    tick(target, 24);
    t11rt::shadow_push(ret);
    t11rt::dispatch();
    t11rt::shadow_pop();
    if (T.r[PC] != ret) unwind();
}

// F:D052 spawn_level_objects: the persistent park objects of level 1's layout, from slot 175.
u16 spawn_level_objects(const Args&) {
    c_save(3, 0xD056);                                              // D052 JSR R1,@#F152
    banks_save(0xD056, 3, 4);                                       // D056
    set_b(ram::first_persistent_slot, 0xAF, 0xD064);                // D05E MOVB #257,@#first
    cmpb(at(ram::level), imm(1), 0xD06A);                           // D064 CMPB @#level,#1
    if (!bne(0xD0DA, 0xD06C)) {                                     // D06A BNE D0DA
        type_banks(0xD06C);                                         // D06C
        set_b(ram::persistent_budget, 24, 0xD086);                  // D080 MOVB #30,@#budget
        clr_b(ram::stage_params, 0xD08A);                           // D086 CLRB @#0E95
        clr_w(ram::map_scan_slot, 0xD08E);                          // D08A CLR @#scan
        set_b(ram::map_scan_slot, 0xAF, 0xD094);                    // D08E MOVB #257,@#scan
        jsr(0xD098, PARK_LEVEL);                                    // D094 JSR PC,@#park_level
        clr(reg(1), 0xD09A);                                        // D098 CLR R1
        bisb(idx(0, LAYOUT_GROUPS), reg(1), 0xD09E);                // D09A BISB FE8F(R0),R1
        asl(reg(1), 0xD0A0);                                        // D09E ASL R1
        mov(idx(1, GROUP_ENDS), reg(2), 0xD0A4);                    // D0A0 MOV 672C(R1),R2
        mov(idx(1, GROUP_STARTS), reg(1), 0xD0A8);                  // D0A4 MOV 6738(R1),R1
        do {
            incb(at(ram::stage_params), 0xD0AC);                    // D0A8 INCB @#0E95
            mov(ind(1), pre(SP), 0xD0AE);                           // D0AC MOV (R1),-(SP)
            mov(idx(1, 2), pre(SP), 0xD0B2);                        // D0AE MOV 2(R1),-(SP)
            mov(imm(1), pre(SP), 0xD0B6);                           // D0B2 MOV #1,-(SP)
            jsr(0xD0BA, ADD_MAP_OBJECT);                            // D0B6 JSR PC,@#add
            mov(imm(0x19), idx(SP, 4), 0xD0C0);                     // D0BA MOV #31,4(SP)
            mov(idx(1, 2), idx(SP, 2), 0xD0C6);                     // D0C0 MOV 2(R1),2(SP)
            mov(imm(1), ind(SP), 0xD0CA);                           // D0C6 MOV #1,(SP)
            jsr(0xD0CE, ADD_MAP_OBJECT);                            // D0CA JSR PC,@#add
            add(imm(6), reg(SP), 0xD0D2);                           // D0CE ADD #6,SP
            add(imm(4), reg(1), 0xD0D6);                            // D0D2 ADD #4,R1
            cmp(reg(1), reg(2), 0xD0D8);                            // D0D6 CMP R1,R2
        } while (bne(0xD0A8, 0xD0DA));                              // D0D8 BNE D0A8
    }
    banks_back(0xD0DA, 3, 4);                                       // D0DA
    c_restore(3);                                                   // D0EE RTS PC
    return T.r[0];
}

// F:D0F4 update_marked_slots: every shown map object of slots 174-0 leaves the view; object
// slot 4 is freed.
u16 update_marked_slots(const Args&) {
    c_save(1, 0xD0F8);                                              // D0F4 JSR R1,@#F138
    banks_save(0xD0F8, 1, 2);                                       // D0F8
    select_bank_a(0xD100, 0x1000);                                  // D100
    select_bank_b(0xD10C, 0x1400);                                  // D10C
    set_w(ram::current_map_slot, 174, 0xD11E);                      // D118 MOV #256,@#current
    do {
        mov(at(ram::current_map_slot), reg(0), 0xD122);             // D11E MOV @#current,R0
        asl(reg(0), 0xD124);                                        // D122 ASL R0
        tst(idx(0, ram::map_slot_desc), 0xD128);                    // D124 TST 0AF8(R0)
        if (!bpl(0xD12E, 0xD12A)) jsr(0xD12E, MAP_OBJECT_LEAVES);   // D128 BPL; D12A JSR
        dec(at(ram::current_map_slot), 0xD132);                     // D12E DEC @#current
    } while (bpl(0xD11E, 0xD134));                                  // D132 BPL D11E
    tstb(at(slot_cell(ram::obj_type, 4)), 0xD138);                  // D134 TSTB @#0374
    if (!beq(0xD144, 0xD13A)) {                                     // D138 BEQ D144
        mov(imm(4), pre(SP), 0xD13E);                               // D13A MOV #4,-(SP)
        jsr(0xD142, RESET_OBJECT);                                  // D13E JSR PC,@#reset_object
        drop(0xD142);                                               // D142 TST (SP)+
    }
    banks_back(0xD144, 1, 2);                                       // D144
    c_restore(1);                                                   // D158 RTS PC
    return T.r[0];
}

// F:D15C update_high_slots: removes every map object of slots 254-175.
u16 update_high_slots(const Args&) {
    c_save(2, 0xD160);                                              // D15C JSR R1,@#F144
    banks_save(0xD160, 2, 3);                                       // D160
    mov(imm(254), reg(1), 0xD16C);                                  // D168 MOV #376,R1
    do {
        tstb(idx(1, ram::map_slot_type), 0xD170);                   // D16C TSTB 09B8(R1)
        if (!beq(0xD17A, 0xD172)) {                                 // D170 BEQ D17A
            mov(reg(1), pre(SP), 0xD174);                           // D172 MOV R1,-(SP)
            jsr(0xD178, REMOVE_MAP_OBJECT);                         // D174 JSR PC,@#remove
            drop(0xD178);                                           // D178 TST (SP)+
        }
        dec(reg(1), 0xD17C);                                        // D17A DEC R1
        cmp(reg(1), imm(175), 0xD180);                              // D17C CMP R1,#257
    } while (bge(0xD16C, 0xD182));                                  // D180 BGE D16C
    banks_back(0xD182, 2, 3);                                       // D182
    c_restore(2);                                                   // D196 RTS PC
    return T.r[0];
}

// F:D19C setup_level_slots: the map-object table for the stage in `stage`: the entry types,
// slots 0-3 anew, the stage's objects and counters when the stage grew, then what is in view.
u16 setup_level_slots(const Args&) {
    c_save(4, 0xD1A0);                                              // D19C JSR R1,@#F162
    push_w(ram::bank_a_copy, 0xD1A4);                               // D1A0 MOV @#copy A,-(SP)
    push_w(ram::bank_b_copy, 0xD1A8);                               // D1A4 MOV @#copy B,-(SP)
    set_b(ram::first_persistent_slot, 0x40, 0xD1AE);                // D1A8 MOVB #100,@#first
    set_w(ram::persistent_budget, 0x020E, 0xD1B4);                  // D1AE MOV #1016,@#budgets
    clr_w(ram::map_scan_slot, 0xD1B8);                              // D1B4 CLR @#scan
    set_b(ram::contact_state, 0xFF, 0xD1BE);                        // D1B8 MOVB #377,@#0E6B
    set_b(ram::contact_state + 1, 5, 0xD1C4);                       // D1BE MOVB #5,@#0E6C
    clr_b(ram::hold_timer, 0xD1C8);                                 // D1C4 CLRB @#0E68
    set_b(ram::hold_slot, 0xFF, 0xD1CE);                            // D1C8 MOVB #377,@#0E6A
    jsr(0xD1D2, SET_TICKET_ENTRY_TYPES);                            // D1CE JSR PC,@#D8D2
    jsr(0xD1D6, SET_PARK_ENTRY_TYPES);                              // D1D2 JSR PC,@#D880
    // The four fixed objects anew.
    mov(imm(3), reg(1), 0xD1DA);                                    // D1D6 MOV #3,R1
    do {
        tstb(idx(1, ram::map_slot_type), 0xD1DE);                   // D1DA TSTB 09B8(R1)
        if (!beq(0xD1E8, 0xD1E0)) {                                 // D1DE BEQ D1E8
            mov(reg(1), pre(SP), 0xD1E2);                           // D1E0 MOV R1,-(SP)
            jsr(0xD1E6, REMOVE_MAP_OBJECT);                         // D1E2 JSR PC,@#remove
            drop(0xD1E6);                                           // D1E6 TST (SP)+
        }
        dec(reg(1), 0xD1EA);                                        // D1E8 DEC R1
    } while (bpl(0xD1DA, 0xD1EC));                                  // D1EA BPL D1DA
    type_banks(0xD1EC);                                             // D1EC
    mov(imm(3), reg(1), 0xD204);                                    // D200 MOV #3,R1
    do {
        clr(reg(0), 0xD206);                                        // D204 CLR R0
        bisb(idx(1, FIXED_OBJECT_TYPES), reg(0), 0xD20A);           // D206 BISB 70E4(R1),R0
        mov(reg(0), pre(SP), 0xD20C);                               // D20A MOV R0,-(SP)
        mov(reg(1), reg(0), 0xD20E);                                // D20C MOV R1,R0
        asl(reg(0), 0xD210);                                        // D20E ASL R0
        mov(idx(0, FIXED_OBJECT_CELLS), pre(SP), 0xD214);           // D210 MOV 70E8(R0),-(SP)
        clr(pre(SP), 0xD216);                                       // D214 CLR -(SP)
        jsr(0xD21A, ADD_MAP_OBJECT);                                // D216 JSR PC,@#add
        add(imm(6), reg(SP), 0xD21E);                               // D21A ADD #6,SP
        dec(reg(1), 0xD220);                                        // D21E DEC R1
    } while (bpl(0xD204, 0xD222));                                  // D220 BPL D204
    // The stage's own objects and counters, once per higher stage.
    clr(reg(0), 0xD224);                                            // D222 CLR R0
    bisb(at(ram::stage), reg(0), 0xD228);                           // D224 BISB @#stage,R0
    movb(at(ram::setup_stage), reg(1), 0xD22C);                // D228 MOVB @#0E94,R1
    cmp(reg(0), reg(1), 0xD22E);                                    // D22C CMP R0,R1
    if (!ble(0xD30A, 0xD230)) {                                     // D22E BLE D30A
        mov(imm(174), reg(1), 0xD234);                              // D230 MOV #256,R1
        do {
            tstb(idx(1, ram::map_slot_type), 0xD238);               // D234 TSTB 09B8(R1)
            if (!beq(0xD262, 0xD23A)) {                             // D238 BEQ D262
                type_banks(0xD23A);                                 // D23A
                movb(idx(1, ram::map_slot_type), reg(0), 0xD252);   // D24E MOVB 09B8(R1),R0
                bitb(imm(1), idx(0, TYPE_SHOW_FLAGS), 0xD258);      // D252 BITB #1,6438(R0)
                if (!bne(0xD262, 0xD25A)) {                         // D258 BNE D262
                    mov(reg(1), pre(SP), 0xD25C);                   // D25A MOV R1,-(SP)
                    jsr(0xD260, REMOVE_MAP_OBJECT);                 // D25C JSR PC,@#remove
                    drop(0xD260);                                   // D260 TST (SP)+
                }
            }
            dec(reg(1), 0xD264);                                    // D262 DEC R1
            cmp(reg(1), imm(4), 0xD268);                            // D264 CMP R1,#4
        } while (bge(0xD234, 0xD26A));                              // D268 BGE D234
        type_banks(0xD26A);                                         // D26A
        clr(reg(0), 0xD280);                                        // D27E CLR R0
        bisb(at(ram::stage), reg(0), 0xD284);                       // D280 BISB @#stage,R0
        clr(reg(1), 0xD286);                                        // D284 CLR R1
        bisb(idx(0, STAGE_GATE_RECORDS), reg(1), 0xD28A);           // D286 BISB FDE3(R0),R1
        asl(reg(1), 0xD28C);                                        // D28A ASL R1
        asl(reg(1), 0xD28E);                                        // D28C ASL R1
        asl(reg(1), 0xD290);                                        // D28E ASL R1
        add(imm(STAGE_GATE_CELLS), reg(1), 0xD294);                 // D290 ADD #7084,R1
        mov(imm(4), reg(2), 0xD298);                                // D294 MOV #4,R2
        do {
            mov(imm(1), pre(SP), 0xD29C);                           // D298 MOV #1,-(SP)
            mov(post(1), pre(SP), 0xD29E);                          // D29C MOV (R1)+,-(SP)
            clr(pre(SP), 0xD2A0);                                   // D29E CLR -(SP)
            jsr(0xD2A4, ADD_MAP_OBJECT);                            // D2A0 JSR PC,@#add
            add(imm(6), reg(SP), 0xD2A8);                           // D2A4 ADD #6,SP
        } while (sob(2, 0xD298, 0xD2AA));                           // D2A8 SOB R2,D298
        clr(reg(0), 0xD2AC);                                        // D2AA CLR R0
        bisb(at(ram::stage), reg(0), 0xD2B0);                       // D2AC BISB @#stage,R0
        asl(reg(0), 0xD2B2);                                        // D2B0 ASL R0
        mov(idx(0, STAGE_OBJECT_LISTS), reg(1), 0xD2B6);            // D2B2 MOV 6B9E(R0),R1
        for (;;) {
            cmp(ind(1), imm(0xFFFF), 0xD2BA);                       // D2B6 CMP (R1),#-1
            if (beq(0xD2CC, 0xD2BC)) break;                         // D2BA BEQ D2CC
            mov(post(1), pre(SP), 0xD2BE);                          // D2BC MOV (R1)+,-(SP)
            mov(post(1), pre(SP), 0xD2C0);                          // D2BE MOV (R1)+,-(SP)
            clr(pre(SP), 0xD2C2);                                   // D2C0 CLR -(SP)
            jsr(0xD2C6, ADD_MAP_OBJECT);                            // D2C2 JSR PC,@#add
            add(imm(6), reg(SP), 0xD2CA);                           // D2C6 ADD #6,SP
            br(0xD2B6);                                             // D2CA BR D2B6
        }
        clr_b(ram::event_total, 0xD2D0);                            // D2CC CLRB @#0E93
        mov(imm(ram::event_counts + 21), reg(1), 0xD2D4);           // D2D0 MOV #0E92,R1
        mov(imm(20), reg(2), 0xD2D8);                               // D2D4 MOV #24,R2
        do clrb(pre(1), 0xD2DA);                                    // D2D8 CLRB -(R1)
        while (sob(2, 0xD2D8, 0xD2DC));                             // D2DA SOB R2,D2D8
        clr(reg(0), 0xD2DE);                                        // D2DC CLR R0
        bisb(at(ram::stage), reg(0), 0xD2E2);                       // D2DE BISB @#stage,R0
        asl(reg(0), 0xD2E4);                                        // D2E2 ASL R0
        mov(idx(0, STAGE_COUNTERS), reg(1), 0xD2E8);                // D2E4 MOV 68D0(R0),R1
        mov(imm(9), reg(2), 0xD2EC);                                // D2E8 MOV #11,R2
        do {
            mov(reg(1), reg(0), 0xD2EE);                            // D2EC MOV R1,R0
            add(reg(2), reg(0), 0xD2F0);                            // D2EE ADD R2,R0
            movb(idx(0, 0xFFFF), reg(3), 0xD2F4);                   // D2F0 MOVB -1(R0),R3
            movb(reg(3), idx(2, ram::event_counts), 0xD2F8);        // D2F4 MOVB R3,0E7D(R2)
            movb(at(ram::event_total), reg(4), 0xD2FC);             // D2F8 MOVB @#0E93,R4
            add(reg(3), reg(4), 0xD2FE);                            // D2FC ADD R3,R4
            movb(reg(4), at(ram::event_total), 0xD302);             // D2FE MOVB R4,@#0E93
        } while (sob(2, 0xD2EC, 0xD304));                           // D302 SOB R2,D2EC
        copy_b(ram::stage, ram::setup_stage, 0xD30A);          // D304 MOVB @#stage,@#0E94
    }
    select_bank_a(0xD30A, 0x1800);                                  // D30A window A: A5
    select_bank_b(0xD316, 0x1C00);                                  // D316 window B: B1
    jsr(0xD326, UPDATE_MAP_SLOTS);                                  // D322 JSR PC,@#48CC
    copy_sp(2, ram::bank_a_copy, 0xD32C);                           // D326 MOV 2(SP),@#copy A
    mov(post(SP), at(ram::bank_b_copy), 0xD330);                    // D32C MOV (SP)+,@#copy B
    banks_from_copies(0xD330);                                      // D330
    drop(0xD33C);                                                   // D33C TST (SP)+
    c_restore(4);                                                   // D33E RTS PC
    return T.r[0];
}

// F:D880 set_park_entry_types: each park entrance's type by whether open_parks reports its
// park open. The type banks stay selected.
u16 set_park_entry_types(const Args&) {
    c_save(2, 0xD884);                                              // D880 JSR R1,@#F144
    jsr(0xD888, OPEN_PARKS);                                        // D884 JSR PC,@#open_parks
    mov(reg(0), reg(1), 0xD88A);                                    // D888 MOV R0,R1
    type_banks(0xD88A);                                             // D88A
    mov(imm(7), reg(2), 0xD8A2);                                    // D89E MOV #7,R2
    do {
        mov(reg(2), reg(3), 0xD8A4);                                // D8A2 MOV R2,R3
        asl(reg(3), 0xD8A6);                                        // D8A4 ASL R3
        mov(idx(3, ENTRANCE_CELLS), pre(SP), 0xD8AA);               // D8A6 MOV 70C4(R3),-(SP)
        mov(imm(0xFFFF), pre(SP), 0xD8AE);                          // D8AA MOV #177777,-(SP)
        jsr(0xD8B2, FIND_OTHER_SLOT);                               // D8AE JSR PC,@#CDFA
        drop2(0xD8B2);                                              // D8B2 CMP (SP)+,(SP)+
        mov(reg(2), reg(3), 0xD8B6);                                // D8B4 MOV R2,R3
        asr(reg(3), 0xD8B8);                                        // D8B6 ASR R3
        bitb(idx(3, ENTRY_MASKS), reg(1), 0xD8BC);                  // D8B8 BITB FC74(R3),R1
        if (!beq(0xD8C6, 0xD8BE)) {                                 // D8BC BEQ D8C6
            movb(idx(2, ENTRANCE_OPEN), idx(0, ram::map_slot_type), 0xD8C4);    // D8BE MOVB
            br(0xD8CC);                                             // D8C4 BR D8CC
        } else {
            movb(idx(2, ENTRANCE_CLOSED), idx(0, ram::map_slot_type), 0xD8CC);  // D8C6 MOVB
        }
        dec(reg(2), 0xD8CE);                                        // D8CC DEC R2
    } while (bpl(0xD8A2, 0xD8D0));                                  // D8CE BPL D8A2
    c_restore(2);                                                   // D8D0 RTS PC
    return T.r[0];
}

// F:D8D2 set_ticket_entry_types: each ticket entry's type by its equipment bit; one that is
// on screen gets its sprite object's type (and animation while the bit is clear).
u16 set_ticket_entry_types(const Args&) {
    c_save(4, 0xD8D6);                                              // D8D2 JSR R1,@#F162
    banks_save(0xD8D6, 4, 5);                                       // D8D6
    type_banks(0xD8DE);                                             // D8DE
    mov(imm(4), reg(1), 0xD8F6);                                    // D8F2 MOV #4,R1
    do {
        mov(reg(1), reg(2), 0xD8F8);                                // D8F6 MOV R1,R2
        asl(reg(2), 0xD8FA);                                        // D8F8 ASL R2
        mov(idx(2, TICKET_CELLS), reg(3), 0xD8FE);                  // D8FA MOV 70AA(R2),R3
        mov(reg(3), pre(SP), 0xD900);                               // D8FE MOV R3,-(SP)
        mov(imm(0xFFFF), pre(SP), 0xD904);                          // D900 MOV #177777,-(SP)
        jsr(0xD908, FIND_OTHER_SLOT);                               // D904 JSR PC,@#CDFA
        tst(reg(0), 0xD90A);                                        // D908 TST R0
        if (!bmi(0xD924, 0xD90C)) {                                 // D90A BMI D924
            bitb(idx(1, ENTRY_MASKS - 1), at(ram::equipment_bits), 0xD912);  // D90C BITB FC73(R1),@#
            if (!beq(0xD91C, 0xD914)) {                             // D912 BEQ D91C
                movb(idx(1, TICKET_TYPES_SET), idx(0, ram::map_slot_type), 0xD91A);    // D914
                br(0xD95E);                                         // D91A BR D95E
            } else {
                movb(idx(1, TICKET_TYPES_CLEAR), idx(0, ram::map_slot_type), 0xD922);  // D91C
                br(0xD95E);                                         // D922 BR D95E
            }
        } else {
            // On screen: the sprite object named by the slot found (unchecked).
            bis(imm(0x8000), reg(3), 0xD928);                       // D924 BIS #100000,R3
            mov(reg(3), idx(SP, 2), 0xD92C);                        // D928 MOV R3,2(SP)
            jsr(0xD930, FIND_OTHER_SLOT);                           // D92C JSR PC,@#CDFA
            movb(idx(0, ram::map_slot_type), reg(0), 0xD934);       // D930 MOVB 09B8(R0),R0
            bic(imm(0xFFC0), reg(0), 0xD938);                       // D934 BIC #177700,R0
            bitb(idx(1, ENTRY_MASKS - 1), at(ram::equipment_bits), 0xD93E);  // D938 BITB FC73(R1),@#
            if (!beq(0xD948, 0xD940)) {                             // D93E BEQ D948
                movb(idx(1, TICKET_TYPES_SET), idx(0, ram::obj_type), 0xD946);    // D940
                br(0xD958);                                         // D946 BR D958
            } else {
                movb(idx(1, TICKET_TYPES_CLEAR), idx(0, ram::obj_type), 0xD94E);  // D948
                mov(reg(0), reg(3), 0xD950);                        // D94E MOV R0,R3
                asl(reg(3), 0xD952);                                // D950 ASL R3
                mov(idx(2, TICKET_ANIMS), idx(3, ram::obj_anim), 0xD958);  // D952 MOV 5B82(R2),03B0(R3)
            }
            bisb(imm(0x18), idx(0, ram::obj_flags), 0xD95E);        // D958 BISB #30,0490(R0)
        }
        drop2(0xD95E);                                              // D95E CMP (SP)+,(SP)+
        dec(reg(1), 0xD962);                                        // D960 DEC R1
    } while (bgt(0xD8F6, 0xD964));                                  // D962 BGT D8F6
    banks_back(0xD964, 4, 5);                                       // D964
    c_restore(4);                                                   // D978 RTS PC
    return T.r[0];
}

// F:D35E spawn_counted_object: for the highest kind still to place whose try succeeds, one
// object at a random cell of its list, not in the player's zone (kinds 1-3) or in the view.
// Locals: 0(SP) the counter's address, 2(SP) persistent flag, 4(SP) type, 6(SP) refusals.
void spawn_counted_object() {
    sub(imm(8), reg(SP), 0xD362);                                   // D35E SUB #10,SP
    tstb(at(ram::event_total), 0xD366);                             // D362 TSTB @#0E93
    if (bne(0xD36A, 0xD368)) {                                      // D366 BNE D36A
        mov(imm(19), reg(4), 0xD36E);                               // D36A MOV #23,R4
        for (;;) {
            mov(reg(4), reg(0), 0xD370);                            // D36E MOV R4,R0
            add(imm(ram::event_counts), reg(0), 0xD374);            // D370 ADD #0E7D,R0
            mov(reg(0), ind(SP), 0xD376);                           // D374 MOV R0,(SP)
            tstb(ind(0), 0xD378);                                   // D376 TSTB (R0)
            bool placed = false;
            if (!beq(0xD460, 0xD37A)) {                             // D378 BEQ D460
                type_banks(0xD37A);                                 // D37A
                clr(idx(SP, 6), 0xD392);                            // D38E CLR 6(SP)
                jsr(0xD396, NEXT_RANDOM);                           // D392 JSR PC,@#next_random
                movb(at(ram::spawn_counted_work), reg(1), 0xD39A);  // D396 MOVB @#0E92,R1
                add(reg(0), reg(1), 0xD39C);                        // D39A ADD R0,R1
                movb(reg(1), at(ram::spawn_counted_work), 0xD3A0);  // D39C MOVB R1,@#0E92
                mov(at(ram::spawn_counted_work), reg(1), 0xD3A4);   // D3A0 MOV @#0E92,R1
                movb(idx(4, KIND_MASKS), reg(0), 0xD3A8);           // D3A4 MOVB FD95(R4),R0
                com(reg(0), 0xD3AA);                                // D3A8 COM R0
                bic(reg(0), reg(1), 0xD3AC);                        // D3AA BIC R0,R1
                movb(reg(1), reg(1), 0xD3AE);                       // D3AC MOVB R1,R1
                mov(reg(4), reg(0), 0xD3B0);                        // D3AE MOV R4,R0
                asl(reg(0), 0xD3B2);                                // D3B0 ASL R0
                mov(idx(0, KIND_CELL_LISTS), reg(2), 0xD3B6);       // D3B2 MOV 6948(R0),R2
                mov(reg(1), reg(3), 0xD3B8);                        // D3B6 MOV R1,R3
                asl(reg(3), 0xD3BA);                                // D3B8 ASL R3
                add(reg(3), reg(2), 0xD3BC);                        // D3BA ADD R3,R2
                mov(ind(2), reg(5), 0xD3BE);                        // D3BC MOV (R2),R5
                cmp(reg(4), imm(3), 0xD3C2);                        // D3BE CMP R4,#3
                if (!bgt(0xD3E2, 0xD3C4)) {                         // D3C2 BGT D3E2
                    // Kinds 1-3: not in the zone the player is in.
                    mov(reg(1), reg(0), 0xD3C6);                    // D3C4 MOV R1,R0
                    asr(reg(0), 0xD3C8);                            // D3C6 ASR R0
                    asr(reg(0), 0xD3CA);                            // D3C8 ASR R0
                    asr(reg(0), 0xD3CC);                            // D3CA ASR R0
                    asr(reg(0), 0xD3CE);                            // D3CC ASR R0
                    bic(imm(0xFFFC), reg(0), 0xD3D2);               // D3CE BIC #177774,R0
                    mov(at(ram::tile_bank_b), reg(3), 0xD3D6);      // D3D2 MOV @#01CE,R3
                    dec(reg(3), 0xD3D8);                            // D3D6 DEC R3
                    cmp(reg(0), reg(3), 0xD3DA);                    // D3D8 CMP R0,R3
                    if (!bne(0xD40A, 0xD3DC)) {                     // D3DA BNE D40A
                        inc(idx(SP, 6), 0xD3E0);                    // D3DC INC 6(SP)
                        br(0xD40A);                                 // D3E0 BR D40A
                    }
                } else {
                    // Kinds 4-19: not inside the view.
                    mov(reg(5), reg(0), 0xD3E4);                    // D3E2 MOV R5,R0
                    bic(imm(0xFFF0), reg(0), 0xD3E8);               // D3E4 BIC #177760,R0
                    cmp(reg(0), at(ram::view_window.at(2)), 0xD3EC);  // D3E8 CMP R0,@#099A
                    if (!blt(0xD40A, 0xD3EE)) {                     // D3EC BLT D40A
                        cmp(reg(0), at(ram::view_window.at(3)), 0xD3F2);  // D3EE CMP R0,@#099C
                        if (!bgt(0xD40A, 0xD3F4)) {                 // D3F2 BGT D40A
                            mov(reg(5), reg(0), 0xD3F6);            // D3F4 MOV R5,R0
                            bic(imm(0xFE0F), reg(0), 0xD3FA);       // D3F6 BIC #177017,R0
                            cmp(reg(0), at(ram::view_window.at(0)), 0xD3FE);  // D3FA CMP R0,@#0996
                            if (!blt(0xD40A, 0xD400)) {             // D3FE BLT D40A
                                cmp(reg(0), at(ram::view_window.at(1)), 0xD404);  // D400 CMP R0,@#0998
                                if (!bge(0xD40A, 0xD406))           // D404 BGE D40A
                                    inc(idx(SP, 6), 0xD40A);        // D406 INC 6(SP)
                            }
                        }
                    }
                }
                tst(idx(SP, 6), 0xD40E);                            // D40A TST 6(SP)
                if (!bne(0xD460, 0xD410)) {                         // D40E BNE D460
                    cmp(reg(4), imm(10), 0xD414);                   // D410 CMP R4,#12
                    if (!bgt(0xD432, 0xD416)) {                     // D414 BGT D432
                        clr(reg(0), 0xD418);                        // D416 CLR R0
                        bisb(at(ram::stage), reg(0), 0xD41C);       // D418 BISB @#stage,R0
                        asl(reg(0), 0xD41E);                        // D41C ASL R0
                        mov(idx(0, STAGE_KIND_TYPES), reg(0), 0xD422);  // D41E MOV 6862(R0),R0
                        add(reg(4), reg(0), 0xD424);                // D422 ADD R4,R0
                        clr(reg(3), 0xD426);                        // D424 CLR R3
                        bisb(idx(0, 0xFFFF), reg(3), 0xD42A);       // D426 BISB -1(R0),R3
                        mov(imm(1), idx(SP, 2), 0xD430);            // D42A MOV #1,2(SP)
                        br(0xD43C);                                 // D430 BR D43C
                    } else {
                        clr(reg(3), 0xD434);                        // D432 CLR R3
                        bisb(idx(4, KIND_TYPES), reg(3), 0xD438);   // D434 BISB 6935(R4),R3
                        clr(idx(SP, 2), 0xD43C);                    // D438 CLR 2(SP)
                    }
                    mov(reg(3), idx(SP, 4), 0xD440);                // D43C MOV R3,4(SP)
                    push_sp(4, 0xD444);                             // D440 MOV 4(SP),-(SP)
                    mov(reg(5), pre(SP), 0xD446);                   // D444 MOV R5,-(SP)
                    push_sp(6, 0xD44A);                             // D446 MOV 6(SP),-(SP)
                    jsr(0xD44E, ADD_MAP_OBJECT);                    // D44A JSR PC,@#add
                    add(imm(6), reg(SP), 0xD452);                   // D44E ADD #6,SP
                    tst(reg(0), 0xD454);                            // D452 TST R0
                    if (!bne(0xD460, 0xD456)) {                     // D454 BNE D460
                        mov(ind(SP), reg(0), 0xD458);               // D456 MOV (SP),R0
                        decb(ind(0), 0xD45A);                       // D458 DECB (R0)
                        decb(at(ram::event_total), 0xD45E);         // D45A DECB @#0E93
                        br(0xD464);                                 // D45E BR D464
                        placed = true;
                    }
                }
            }
            if (placed) break;
            dec(reg(4), 0xD462);                                    // D460 DEC R4
            if (!bgt(0xD36E, 0xD464)) break;                        // D462 BGT D36E
        }
    } else {
        br(0xD464);                                                 // D368 BR D464
    }
    add(imm(8), reg(SP), 0xD468);                                   // D464 ADD #10,SP
    rts();                                                          // D468 RTS PC
}

// F:D47C start_object: stack argument 0 the object slot. Restarts the object from its type
// (frame timers, start animation, start sound) and frees its map place. The type banks stay.
u16 start_object(const Args&) {
    c_save(2, 0xD480);                                              // D47C JSR R1,@#F144
    type_banks(0xD480);                                             // D480
    mov(idx(SP, 10), reg(1), 0xD498);                               // D494 MOV 12(SP),R1
    movb(imm(8), idx(1, ram::obj_frame2), 0xD49E);                  // D498 MOVB #10,0790(R1)
    movb(imm(8), idx(1, ram::obj_frame), 0xD4A4);                   // D49E MOVB #10,0770(R1)
    clr(reg(2), 0xD4A6);                                            // D4A4 CLR R2
    bisb(idx(1, ram::obj_type), reg(2), 0xD4AA);                    // D4A6 BISB 0370(R1),R2
    mov(reg(2), reg(3), 0xD4AC);                                    // D4AA MOV R2,R3
    asl(reg(3), 0xD4AE);                                            // D4AC ASL R3
    mov(reg(1), reg(0), 0xD4B0);                                    // D4AE MOV R1,R0
    asl(reg(0), 0xD4B2);                                            // D4B0 ASL R0
    mov(idx(3, START_ANIMS), idx(0, ram::obj_anim), 0xD4B8);        // D4B2 MOV 6046(R3),03B0(R0)
    bisb(imm(0x18), idx(1, ram::obj_flags), 0xD4BE);                // D4B8 BISB #30,0490(R1)
    movb(idx(2, START_SOUNDS), reg(0), 0xD4C2);                     // D4BE MOVB 6567(R2),R0
    if (!beq(0xD4D0, 0xD4C4)) {                                     // D4C2 BEQ D4D0
        movb(idx(0, START_SOUND_COMMANDS), reg(0), 0xD4C8);         // D4C4 MOVB FDED(R0),R0
        mov(reg(0), pre(SP), 0xD4CA);                               // D4C8 MOV R0,-(SP)
        jsr(0xD4CE, QUEUE_SOUND);                                   // D4CA JSR PC,@#queue_sound
        drop(0xD4CE);                                               // D4CE TST (SP)+
    }
    clr_w(ram::current_map_slot, 0xD4D4);                           // D4D0 CLR @#current
    movb(idx(1, ram::obj_map_slot), at(ram::current_map_slot), 0xD4DA);  // D4D4 MOVB 0390(R1),@#
    jsr(0xD4DE, RELEASE_MAP_DEFINITION);                            // D4DA JSR PC,@#BF18
    c_restore(2);                                                   // D4DE RTS PC
    return T.r[0];
}

// F:F064 start_object4: stack argument 0 the landing result. Starts the points sign in object
// slot 4 beside the skater (shown only when the slot was free); R0 = the result as used.
u16 start_object4(const Args&) {
    c_save(1, 0xF068);                                              // F064 JSR R1,@#F138
    cmpb(at(ram::level), imm(7), 0xF06E);                           // F068 CMPB @#level,#7
    if (!bne(0xF076, 0xF070)) mov(imm(0xFFFF), idx(SP, 8), 0xF076); // F06E BNE; F070 MOV #-1,10(SP)
    mov(idx(SP, 8), reg(0), 0xF07A);                                // F076 MOV 10(SP),R0
    if (!bmi(0xF12C, 0xF07C)) {                                     // F07A BMI F12C
        cmp(reg(0), imm(9), 0xF080);                                // F07C CMP R0,#11
        if (!ble(0xF088, 0xF082)) mov(imm(9), idx(SP, 8), 0xF088);  // F080 BLE; F082 MOV #11,10(SP)
        set_w(slot_cell(ram::obj_info, 4, 2), 30, 0xF08E);          // F088 MOV #36,@#0438
        set_w(slot_cell(ram::obj_screen_x, 4, 2), 0x8040, 0xF094);  // F08E MOV #100100,@#0638
        mov(at(ram::obj_x), reg(0), 0xF098);                        // F094 MOV @#06F0,R0
        add(imm(0x0400), reg(0), 0xF09C);                           // F098 ADD #2000,R0
        mov(reg(0), at(slot_cell(ram::obj_x, 4, 2)), 0xF0A0);       // F09C MOV R0,@#06F8
        mov(at(ram::obj_y), reg(0), 0xF0A4);                        // F0A0 MOV @#0730,R0
        add(imm(0x0300), reg(0), 0xF0A8);                           // F0A4 ADD #1400,R0
        movb(at(ram::terrain_code), reg(1), 0xF0AC);                // F0A8 MOVB @#0327,R1
        bic(imm(0xFFF8), reg(1), 0xF0B0);                           // F0AC BIC #177770,R1
        cmp(reg(1), imm(5), 0xF0B4);                                // F0B0 CMP R1,#5
        if (!blt(0xF0BA, 0xF0B6)) add(imm(0x0800), reg(0), 0xF0BA); // F0B4 BLT; F0B6 ADD #4000,R0
        mov(reg(0), at(slot_cell(ram::obj_y, 4, 2)), 0xF0BE);       // F0BA MOV R0,@#0738
        copy_w(ram::obj_height, slot_cell(ram::obj_height, 4, 2), 0xF0C4);  // F0BE MOV @#06B0,@#06B8
        set_w(slot_cell(ram::obj_anim, 4, 2), 0x576A, 0xF0CA);      // F0C4 MOV #53552,@#03B8
        movb(idx(SP, 8), at(slot_cell(ram::obj_map_slot, 4)), 0xF0D0);  // F0CA MOVB 10(SP),@#0394
        set_b(slot_cell(ram::obj_frame2, 4), 3, 0xF0D6);            // F0D0 MOVB #3,@#0794
        set_b(slot_cell(ram::obj_frame, 4), 3, 0xF0DC);             // F0D6 MOVB #3,@#0774
        clr_b(slot_cell(ram::obj_frame3, 4), 0xF0E0);               // F0DC CLRB @#07B4
        clr_w(slot_cell(ram::obj_shape, 4, 2), 0xF0E4);             // F0E0 CLR @#03F8
        movb(at(ram::obj_mode), reg(0), 0xF0E8);                    // F0E4 MOVB @#0470,R0
        bic(imm(0xFF3F), reg(0), 0xF0EC);                           // F0E8 BIC #177477,R0
        bis(imm(0x20), reg(0), 0xF0F0);                             // F0EC BIS #40,R0
        movb(reg(0), at(slot_cell(ram::obj_mode, 4)), 0xF0F4);      // F0F0 MOVB R0,@#0474
        bisb(imm(0x18), at(slot_cell(ram::obj_flags, 4)), 0xF0FA);  // F0F4 BISB #30,@#0494
        tstb(at(slot_cell(ram::obj_type, 4)), 0xF0FE);              // F0FA TSTB @#0374
        if (!bne(0xF12C, 0xF100)) {                                 // F0FE BNE F12C
            banks_save(0xF100, 1, 2);                               // F100
            set_b(slot_cell(ram::obj_type, 4), 0x53, 0xF10E);       // F108 MOVB #123,@#0374
            mov(imm(4), pre(SP), 0xF112);                           // F10E MOV #4,-(SP)
            jsr(0xF116, SHOW_OBJECT);                               // F112 JSR PC,@#show_object
            banks_back(0xF116, 1, 2);                               // F116
            drop(0xF12A);                                           // F12A TST (SP)+
        }
    }
    mov(idx(SP, 8), reg(0), 0xF130);                                // F12C MOV 10(SP),R0
    c_restore(1);                                                   // F130 RTS PC
    return T.r[0];
}

// F:EF24 add_score: stack argument 0 the points (unsigned). Adds them to the score; every
// threshold reached is an award: the threshold rises by the step of the award count, and a
// ticket is given outside game state 5. R0 = the high word of threshold minus score.
u16 add_score(const Args&) {
    c_save(4, 0xEF28);                                              // EF24 JSR R1,@#F162
    push_w(ram::bank_a_copy, 0xEF2C);                               // EF28 MOV @#copy A,-(SP)
    push_w(ram::bank_b_copy, 0xEF30);                               // EF2C MOV @#copy B,-(SP)
    bisb(imm(1), at(ram::redraw_flags), 0xEF36);                    // EF30 BISB #1,@#redraw
    mov(imm(ram::player_score + 2), reg(1), 0xEF3A);                // EF36 MOV #0240,R1
    mov(imm(ram::player_score), reg(2), 0xEF3E);                    // EF3A MOV #023E,R2
    clr(reg(3), 0xEF40);                                            // EF3E CLR R3
    mov(idx(SP, 18), reg(4), 0xEF44);                               // EF40 MOV 22(SP),R4
    jsr(0xEF48, ADD32);                                             // EF44 JSR PC,@#add32
    copy_w(ram::player_stats + 2, ram::score_threshold + 2, 0xEF4E);  // EF48 MOV @#0246,@#024A
    copy_w(ram::player_stats, ram::score_threshold, 0xEF54);        // EF4E MOV @#0244,@#0248
    for (;;) {
        mov(imm(ram::score_threshold + 2), reg(1), 0xEF58);         // EF54 MOV #024A,R1
        mov(imm(ram::score_threshold), reg(2), 0xEF5C);             // EF58 MOV #0248,R2
        mov(at(ram::player_score + 2), reg(3), 0xEF60);             // EF5C MOV @#0240,R3
        mov(at(ram::player_score), reg(4), 0xEF64);                 // EF60 MOV @#023E,R4
        jsr(0xEF68, SUB32);                                         // EF64 JSR PC,@#sub32
        mov(at(ram::score_threshold + 2), reg(0), 0xEF6C);          // EF68 MOV @#024A,R0
        if (!bmi(0xEF76, 0xEF6E)) {                                 // EF6C BMI EF76
            if (bne(0xEFE8, 0xEF70)) break;                         // EF6E BNE EFE8
            tst(at(ram::score_threshold), 0xEF74);                  // EF70 TST @#0248
            if (bne(0xEFE8, 0xEF76)) break;                         // EF74 BNE EFE8
        }
        // An award.
        bisb(imm(2), at(ram::redraw_flags), 0xEF7C);                // EF76 BISB #2,@#redraw
        cmpb(at(ram::player_flags), imm(4), 0xEF82);                // EF7C CMPB @#025A,#4
        adcb(at(ram::player_flags), 0xEF86);                        // EF82 ADCB @#025A
        select_bank_a(0xEF86, 0x3800);                              // EF86 window A: A7
        select_bank_b(0xEF92, 0x3C00);                              // EF92 window B: B3
        clr(reg(0), 0xEFA0);                                        // EF9E CLR R0
        bisb(at(ram::player_flags), reg(0), 0xEFA4);                // EFA0 BISB @#025A,R0
        clr(reg(1), 0xEFA6);                                        // EFA4 CLR R1
        bisb(at(ram::game_options), reg(1), 0xEFAA);                // EFA6 BISB @#0FE3,R1
        add(reg(1), reg(0), 0xEFAC);                                // EFAA ADD R1,R0
        asl(reg(0), 0xEFAE);                                        // EFAC ASL R0
        mov(idx(0, AWARD_STEPS), reg(4), 0xEFB2);                   // EFAE MOV 5212(R0),R4
        clr(reg(3), 0xEFB4);                                        // EFB2 CLR R3
        mov(imm(ram::player_stats + 2), reg(1), 0xEFB8);            // EFB4 MOV #0246,R1
        mov(imm(ram::player_stats), reg(2), 0xEFBC);                // EFB8 MOV #0244,R2
        jsr(0xEFC0, ADD32);                                         // EFBC JSR PC,@#add32
        copy_w(ram::player_stats + 2, ram::score_threshold + 2, 0xEFC6);  // EFC0 MOV @#0246,@#024A
        copy_w(ram::player_stats, ram::score_threshold, 0xEFCC);    // EFC6 MOV @#0244,@#0248
        cmpb(at(ram::game_state), imm(5), 0xEFD2);                  // EFCC CMPB @#state,#5
        if (beq(0xEF54, 0xEFD4)) continue;                          // EFD2 BEQ EF54
        mov(at(ram::text_attr), reg(5), 0xEFD8);                    // EFD4 MOV @#text_attr,R5
        mov(imm(1), pre(SP), 0xEFDC);                               // EFD8 MOV #1,-(SP)
        jsr(0xEFE0, ADD_TICKETS);                                   // EFDC JSR PC,@#72CA
        mov(reg(5), at(ram::text_attr), 0xEFE4);                    // EFE0 MOV R5,@#text_attr
        drop(0xEFE4);                                               // EFE4 TST (SP)+
        br(0xEF54);                                                 // EFE6 BR EF54
    }
    copy_sp(2, ram::bank_a_copy, 0xEFEE);                           // EFE8 MOV 2(SP),@#copy A
    mov(post(SP), at(ram::bank_b_copy), 0xEFF2);                    // EFEE MOV (SP)+,@#copy B
    banks_from_copies(0xEFF2);                                      // EFF2
    drop(0xEFFE);                                                   // EFFE TST (SP)+
    c_restore(4);                                                   // F000 RTS PC
    return T.r[0];
}

// F:E730 swap_players: exchanges the two player blocks and tells the sound CPU who is up.
u16 swap_players(const Args&) {
    c_save(1, 0xE734);                                              // E730 JSR R1,@#F138
    mov(imm(ram::player_block), reg(2), 0xE738);                    // E734 MOV #023E,R2
    mov(imm(ram::other_player_block), reg(1), 0xE73C);              // E738 MOV #027C,R1
    do {
        movb(ind(2), reg(0), 0xE73E);                               // E73C MOVB (R2),R0
        movb(ind(1), post(2), 0xE740);                              // E73E MOVB (R1),(R2)+
        movb(reg(0), post(1), 0xE742);                              // E740 MOVB R0,(R1)+
        cmp(reg(2), imm(ram::other_player_block), 0xE746);          // E742 CMP R2,#027C
    } while (bne(0xE73C, 0xE748));                                  // E746 BNE E73C
    movb(at(ram::current_player), reg(0), 0xE74C);                  // E748 MOVB @#01F5,R0
    mov(imm(1), reg(1), 0xE750);                                    // E74C MOV #1,R1
    xor_(1, reg(0), 0xE752);                                        // E750 XOR R1,R0
    movb(reg(0), at(ram::current_player), 0xE756);                  // E752 MOVB R0,@#01F5
    jsr(0xE75A, WAIT_VBLANK);                                       // E756 JSR PC,@#wait_vblank
    mov(imm(ram::stage_scores + 32), reg(0), 0xE75E);               // E75A MOV #0FD4,R0
    mov(imm(32), reg(1), 0xE762);                                   // E75E MOV #40,R1
    do clrb(pre(0), 0xE764);                                        // E762 CLRB -(R0)
    while (sob(1, 0xE762, 0xE766));                                 // E764 SOB R1,E762
    jsr(0xE76A, SET_FLAG_01A4);                                     // E766 JSR PC,@#8E6A
    mov(imm(0x0C), pre(SP), 0xE76E);                                // E76A MOV #14,-(SP)
    jsr(0xE772, SEND_SOUND_COMMAND);                                // E76E JSR PC,@#8EA2
    jsr(0xE776, EXPECT_ANSWER_AA);                                  // E772 JSR PC,@#8F50
    movb(at(ram::current_player), reg(0), 0xE77A);                  // E776 MOVB @#01F5,R0
    inc(reg(0), 0xE77C);                                            // E77A INC R0
    mov(reg(0), ind(SP), 0xE77E);                                   // E77C MOV R0,(SP)
    jsr(0xE782, SEND_SOUND_COMMAND);                                // E77E JSR PC,@#8EA2
    jsr(0xE786, EXPECT_ANSWER_55);                                  // E782 JSR PC,@#8F62
    jsr(0xE78A, CLEAR_FLAG_01A4);                                   // E786 JSR PC,@#8E72
    drop(0xE78A);                                                   // E78A TST (SP)+
    c_restore(1);                                                   // E78C RTS PC
    return T.r[0];
}

// F:E78E query_on_button_press: a start press asks the sound CPU for a game; R0 = 1 when it
// was granted (outside state 9 the game state moves on to 6 or 7).
u16 query_on_button_press(const Args&) {
    c_save(1, 0xE792);                                              // E78E JSR R1,@#F138
    bitb(imm(0xC0), at(ram::input_bits), 0xE798);                   // E792 BITB #300,@#input
    if (!bne(0xE7A2, 0xE79A)) {                                     // E798 BNE E7A2
        clr_b(ram::button_armed, 0xE79E);                           // E79A CLRB @#0190
        clr(reg(0), 0xE7A0);                                        // E79E CLR R0
        br(0xE82C);                                                 // E7A0 BR E82C
        c_restore(1);                                               // E82C RTS PC
        return T.r[0];
    }
    tstb(at(ram::button_armed), 0xE7A6);                            // E7A2 TSTB @#0190
    if (!beq(0xE7AC, 0xE7A8)) {                                     // E7A6 BEQ E7AC
        clr(reg(0), 0xE7AA);                                        // E7A8 CLR R0
        br(0xE82C);                                                 // E7AA BR E82C
        c_restore(1);                                               // E82C RTS PC
        return T.r[0];
    }
    jsr(0xE7B0, SET_FLAG_01A4);                                     // E7AC JSR PC,@#8E6A
    mov(imm(0x0A), pre(SP), 0xE7B4);                                // E7B0 MOV #12,-(SP)
    jsr(0xE7B8, SEND_SOUND_COMMAND);                                // E7B4 JSR PC,@#8EA2
    jsr(0xE7BC, EXPECT_ANSWER_AA);                                  // E7B8 JSR PC,@#8F50
    cmpb(at(ram::game_state), imm(9), 0xE7C2);                      // E7BC CMPB @#state,#11
    if (!bne(0xE7D4, 0xE7C4)) {                                     // E7C2 BNE E7D4
        clr(reg(0), 0xE7C6);                                        // E7C4 CLR R0
        bisb(at(ram::stage), reg(0), 0xE7CA);                       // E7C6 BISB @#stage,R0
        dec(reg(0), 0xE7CC);                                        // E7CA DEC R0
        bisb(imm(0x80), reg(0), 0xE7D0);                            // E7CC BISB #200,R0
        mov(reg(0), ind(SP), 0xE7D2);                               // E7D0 MOV R0,(SP)
        br(0xE7EC);                                                 // E7D2 BR E7EC
    } else {
        tstb(at(ram::input_bits), 0xE7D8);                          // E7D4 TSTB @#input
        if (!bpl(0xE7E4, 0xE7DA)) {                                 // E7D8 BPL E7E4
            mov(imm(1), ind(SP), 0xE7DE);                           // E7DA MOV #1,(SP)
            mov(imm(6), reg(1), 0xE7E2);                            // E7DE MOV #6,R1
            br(0xE7EC);                                             // E7E2 BR E7EC
        } else {
            mov(imm(2), ind(SP), 0xE7E8);                           // E7E4 MOV #2,(SP)
            mov(imm(7), reg(1), 0xE7EC);                            // E7E8 MOV #7,R1
        }
    }
    jsr(0xE7F0, SEND_SOUND_COMMAND);                                // E7EC JSR PC,@#8EA2
    jsr(0xE7F4, READ_SOUND_RESPONSE);                               // E7F0 JSR PC,@#8ED2
    mov(reg(0), reg(2), 0xE7F6);                                    // E7F4 MOV R0,R2
    jsr(0xE7FA, READ_SOUND_RESPONSE);                               // E7F6 JSR PC,@#8ED2
    jsr(0xE7FE, READ_SOUND_RESPONSE);                               // E7FA JSR PC,@#8ED2
    jsr(0xE802, READ_SOUND_RESPONSE);                               // E7FE JSR PC,@#8ED2
    jsr(0xE806, READ_SOUND_RESPONSE);                               // E802 JSR PC,@#8ED2
    jsr(0xE80A, EXPECT_ANSWER_55);                                  // E806 JSR PC,@#8F62
    jsr(0xE80E, CLEAR_FLAG_01A4);                                   // E80A JSR PC,@#8E72
    clr(reg(0), 0xE810);                                            // E80E CLR R0
    tstb(reg(2), 0xE812);                                           // E810 TSTB R2
    if (!bpl(0xE82A, 0xE814)) {                                     // E812 BPL E82A
        cmpb(at(ram::game_state), imm(9), 0xE81A);                  // E814 CMPB @#state,#11
        if (!beq(0xE822, 0xE81C)) {                                 // E81A BEQ E822
            movb(reg(1), at(ram::game_state), 0xE820);              // E81C MOVB R1,@#state
            br(0xE828);                                             // E820 BR E828
            inc(reg(0), 0xE82A);                                    // E828 INC R0
        } else {
            bitb(imm(0x40), reg(2), 0xE826);                        // E822 BITB #100,R2
            if (!beq(0xE82A, 0xE828)) inc(reg(0), 0xE82A);          // E826 BEQ E82A; E828 INC R0
        }
    }
    drop(0xE82A);                                                   // E82A TST (SP)+
    c_restore(1);                                                   // E82C RTS PC
    return T.r[0];
}

// F:E036 countdown_0eb4: counts the chaser's release down (game state 1, skater state 0, slot
// 7 free) and at zero creates it as map object type 4 and starts its pursuit.
u16 countdown_0eb4(const Args&) {
    cmpb(at(ram::game_state), imm(1), 0xE03C);                      // E036 CMPB @#state,#1
    if (bne(0xE0BC, 0xE03E)) return rts(), T.r[0];                  // E03C BNE E0BC
    tstb(at(ram::skater_state), 0xE042);                            // E03E TSTB @#031F
    if (bne(0xE0BC, 0xE044)) return rts(), T.r[0];                  // E042 BNE E0BC
    tstb(at(slot_cell(ram::obj_type, 7)), 0xE048);                  // E044 TSTB @#0377
    if (bne(0xE0BC, 0xE04A)) return rts(), T.r[0];                  // E048 BNE E0BC
    dec(at(ram::chaser_countdown), 0xE04E);                         // E04A DEC @#0EB4
    if (bne(0xE0BC, 0xE050)) return rts(), T.r[0];                  // E04E BNE E0BC
    mov(imm(4), pre(SP), 0xE054);                                   // E050 MOV #4,-(SP)
    clr(pre(SP), 0xE056);                                           // E054 CLR -(SP)
    clr(pre(SP), 0xE058);                                           // E056 CLR -(SP)
    jsr(0xE05C, ADD_MAP_OBJECT);                                    // E058 JSR PC,@#add
    jsr(0xE060, CREATE_MAP_OBJECT);                                 // E05C JSR PC,@#create
    bisb(imm(0xC0), at(slot_cell(ram::obj_mode, 7)), 0xE066);       // E060 BISB #300,@#0477
    movb(at(slot_cell(ram::obj_frame, 7)), reg(0), 0xE06A);         // E066 MOVB @#0777,R0
    bic(imm(0xFF80), reg(0), 0xE06E);                               // E06A BIC #177600,R0
    clr_b(slot_cell(ram::obj_frame, 7), 0xE072);                    // E06E CLRB @#0777
    bisb(reg(0), at(slot_cell(ram::obj_frame, 7)), 0xE076);         // E072 BISB R0,@#0777
    set_b(slot_cell(ram::obj_frame4, 7), 0xFF, 0xE07C);             // E076 MOVB #377,@#07D7
    set_b(ram::chaser_tier, 1, 0xE082);                             // E07C MOVB #1,@#0EB2
    clr_w(ram::chaser_countdown, 0xE086);                           // E082 CLR @#0EB4
    set_w(ram::state_timer, 250, 0xE08C);                           // E086 MOV #372,@#0F22
    incb(at(ram::chaser_shape), 0xE090);                       // E08C INCB @#0EB3
    cmpb(at(ram::chaser_shape), imm(6), 0xE096);               // E090 CMPB @#0EB3,#6
    if (!blt(0xE09C, 0xE098)) clr_b(ram::chaser_shape, 0xE09C);  // E096 BLT; E098 CLRB
    select_bank_a(0xE09C, 0x3800);                                  // E09C window A: A7
    select_bank_b(0xE0A8, 0x3C00);                                  // E0A8 window B: B3
    jsr(0xE0B8, CHASER_STEP);                                       // E0B4 JSR PC,@#5018
    add(imm(6), reg(SP), 0xE0BC);                                   // E0B8 ADD #6,SP
    rts();                                                          // E0BC RTS PC
    return T.r[0];
}

// F:E13A set_object7_motion: stack arguments 0 y addend, 1 x addend, 2 speed tier, 3
// direction. The chaser's velocity from the speed tables; on a new direction its animation
// by formation. Windows A7 and B3 on return, R0 = 0x3C00.
u16 set_object7_motion(const Args&) {
    mov(reg(2), pre(SP), 0xE13C);                                   // E13A MOV R2,-(SP)
    select_bank_a(0xE13C, 0x2400);                                  // E13C window A: 0x2400
    mov(idx(SP, 10), reg(0), 0xE14C);                               // E148 MOV 12(SP),R0
    asl(reg(0), 0xE14E);                                            // E14C ASL R0
    asl(reg(0), 0xE150);                                            // E14E ASL R0
    asl(reg(0), 0xE152);                                            // E150 ASL R0
    add(idx(SP, 8), reg(0), 0xE156);                                // E152 ADD 10(SP),R0
    asl(reg(0), 0xE158);                                            // E156 ASL R0
    mov(idx(0, CHASER_X_SPEEDS), reg(2), 0xE15C);                   // E158 MOV 4138(R0),R2
    asl(reg(2), 0xE15E);                                            // E15C ASL R2
    add(idx(SP, 6), reg(2), 0xE162);                                // E15E ADD 6(SP),R2
    mov(reg(2), at(slot_cell(ram::obj_vx, 7, 2)), 0xE166);          // E162 MOV R2,@#04FE
    mov(idx(0, CHASER_Y_SPEEDS), reg(2), 0xE16A);                   // E166 MOV 4238(R0),R2
    asl(reg(2), 0xE16C);                                            // E16A ASL R2
    add(idx(SP, 4), reg(2), 0xE170);                                // E16C ADD 4(SP),R2
    mov(reg(2), at(slot_cell(ram::obj_vy, 7, 2)), 0xE174);          // E170 MOV R2,@#057E
    mov(idx(SP, 10), reg(2), 0xE178);                               // E174 MOV 12(SP),R2
    cmpb(at(slot_cell(ram::obj_frame4, 7)), reg(2), 0xE17C);        // E178 CMPB @#07D7,R2
    if (!beq(0xE1DC, 0xE17E)) {                                     // E17C BEQ E1DC
        type_banks(0xE17E);                                         // E17E
        clr(reg(0), 0xE194);                                        // E192 CLR R0
        cmp(idx(SP, 8), imm(3), 0xE19A);                            // E194 CMP 10(SP),#3
        if (!ble(0xE1A8, 0xE19C)) {                                 // E19A BLE E1A8
            movb(at(ram::chaser_shape), reg(0), 0xE1A0);       // E19C MOVB @#0EB3,R0
            movb(idx(0, FORMATIONS), reg(0), 0xE1A4);               // E1A0 MOVB FE18(R0),R0
            bic(imm(0xFF00), reg(0), 0xE1A8);                       // E1A4 BIC #177400,R0
        }
        cmp(reg(0), imm(5), 0xE1AC);                                // E1A8 CMP R0,#5
        if (!bge(0xE1C2, 0xE1AE)) {                                 // E1AC BGE E1C2
            asl(reg(0), 0xE1B0);                                    // E1AE ASL R0
            asl(reg(0), 0xE1B2);                                    // E1B0 ASL R0
            asl(reg(0), 0xE1B4);                                    // E1B2 ASL R0
            asr(reg(2), 0xE1B6);                                    // E1B4 ASR R2
            add(reg(2), reg(0), 0xE1B8);                            // E1B6 ADD R2,R0
            asl(reg(0), 0xE1BA);                                    // E1B8 ASL R0
            mov(idx(0, FORMATION_ANIMS), at(slot_cell(ram::obj_anim, 7, 2)), 0xE1C0);  // E1BA MOV
            br(0xE1CA);                                             // E1C0 BR E1CA
        } else {
            asl(reg(0), 0xE1C4);                                    // E1C2 ASL R0
            mov(idx(0, SINGLE_ANIMS), at(slot_cell(ram::obj_anim, 7, 2)), 0xE1CA);     // E1C4 MOV
        }
        set_b(slot_cell(ram::obj_frame2, 7), 4, 0xE1D0);            // E1CA MOVB #4,@#0797
        set_b(slot_cell(ram::obj_frame, 7), 4, 0xE1D6);             // E1D0 MOVB #4,@#0777
        movb(idx(SP, 10), at(slot_cell(ram::obj_frame4, 7)), 0xE1DC);  // E1D6 MOVB 12(SP),@#07D7
    }
    select_bank_a(0xE1DC, 0x3800);                                  // E1DC window A: A7
    select_bank_b(0xE1E8, 0x3C00);                                  // E1E8 window B: B3
    mov(post(SP), reg(2), 0xE1F6);                                  // E1F4 MOV (SP)+,R2
    rts();                                                          // E1F6 RTS PC
    return T.r[0];
}

// F:DB4E fade_sprite_palette: the sprite colours from the faded tables minus the fade level;
// group 0 from page 0x1C00 for player 2. Banks as on entry.
void fade_sprite_palette() {
    push_w(ram::bank_a_copy, 0xDB52);                               // DB4E MOV @#copy A,-(SP)
    push_w(ram::bank_b_copy, 0xDB56);                               // DB52 MOV @#copy B,-(SP)
    type_banks(0xDB56);                                             // DB56
    movb(at(ram::fade_level), reg(3), 0xDB6E);                      // DB6A MOVB @#0EA7,R3
    mov(imm(FADED_SPRITES_END), reg(2), 0xDB72);                    // DB6E MOV #77654,R2
    mov(imm(47), reg(5), 0xDB76);                                   // DB72 MOV #57,R5
    mov(imm(0x1E), reg(0), 0xDB7A);                                 // DB76 MOV #36,R0
    do {
        mov(pre(2), reg(1), 0xDB7C);                                // DB7A MOV -(R2),R1
        sub(reg(3), reg(1), 0xDB7E);                                // DB7C SUB R3,R1
        mov(reg(5), reg(4), 0xDB80);                                // DB7E MOV R5,R4
        asl(reg(4), 0xDB82);                                        // DB80 ASL R4
        xor_(0, reg(4), 0xDB84);                                    // DB82 XOR R0,R4
        mov(reg(1), idx(4, io::PALETTE + 0x20), 0xDB88);            // DB84 MOV R1,1020(R4)
        dec(reg(5), 0xDB8A);                                        // DB88 DEC R5
    } while (bpl(0xDB7A, 0xDB8C));                                  // DB8A BPL DB7A
    tstb(at(ram::current_player), 0xDB90);                          // DB8C TSTB @#01F5
    if (!beq(0xDBAE, 0xDB92)) {                                     // DB90 BEQ DBAE
        select_bank_a(0xDB92, 0x1800);                              // DB92 window A: A5
        select_bank_b(0xDB9E, 0x1C00);                              // DB9E window B: B1
        mov(imm(FADED_SPRITES + 0x20), reg(2), 0xDBAE);             // DBAA MOV #77514,R2
    }
    mov(imm(0x1E), reg(0), 0xDBB2);                                 // DBAE MOV #36,R0
    mov(imm(15), reg(5), 0xDBB6);                                   // DBB2 MOV #17,R5
    do {
        mov(pre(2), reg(1), 0xDBB8);                                // DBB6 MOV -(R2),R1
        sub(reg(3), reg(1), 0xDBBA);                                // DBB8 SUB R3,R1
        mov(reg(5), reg(4), 0xDBBC);                                // DBBA MOV R5,R4
        asl(reg(4), 0xDBBE);                                        // DBBC ASL R4
        xor_(0, reg(4), 0xDBC0);                                    // DBBE XOR R0,R4
        mov(reg(1), idx(4, io::PALETTE), 0xDBC4);                   // DBC0 MOV R1,1000(R4)
        dec(reg(5), 0xDBC6);                                        // DBC4 DEC R5
    } while (bpl(0xDBB6, 0xDBC8));                                  // DBC6 BPL DBB6
    copy_sp(2, ram::bank_a_copy, 0xDBCE);                           // DBC8 MOV 2(SP),@#copy A
    mov(post(SP), at(ram::bank_b_copy), 0xDBD2);                    // DBCE MOV (SP)+,@#copy B
    banks_from_copies(0xDBD2);                                      // DBD2
    drop(0xDBDE);                                                   // DBDE TST (SP)+
    rts();                                                          // DBE0 RTS PC
}

// F:DBE2 step_palette_fade: odd frames move the level one step toward the target and fade
// the sprites; even frames end a fade at its target and fade the playfield.
void step_palette_fade() {
    tstb(at(ram::fade_target), 0xDBE6);                             // DBE2 TSTB @#0EA8
    if (bmi(0xDC0E, 0xDBE8)) return rts();                          // DBE6 BMI DC0E
    movb(at(ram::fade_level), reg(0), 0xDBEC);                      // DBE8 MOVB @#0EA7,R0
    bit(imm(1), at(ram::frame_count), 0xDBF2);                      // DBEC BIT #1,@#frame_count
    if (!beq(0xDC10, 0xDBF4)) {                                     // DBF2 BEQ DC10
        movb(at(ram::fade_target), reg(1), 0xDBF8);                 // DBF4 MOVB @#0EA8,R1
        cmp(reg(0), reg(1), 0xDBFA);                                // DBF8 CMP R0,R1
        if (!bge(0xDC02, 0xDBFC)) {                                 // DBFA BGE DC02
            mov(reg(0), reg(1), 0xDBFE);                            // DBFC MOV R0,R1
            inc(reg(1), 0xDC00);                                    // DBFE INC R1
            br(0xDC06);                                             // DC00 BR DC06
        } else {
            mov(reg(0), reg(1), 0xDC04);                            // DC02 MOV R0,R1
            dec(reg(1), 0xDC06);                                    // DC04 DEC R1
        }
        movb(reg(1), at(ram::fade_level), 0xDC0A);                  // DC06 MOVB R1,@#0EA7
        jsr(0xDC0E, FADE_SPRITE_PALETTE);                           // DC0A JSR PC,@#DB4E
        return rts();                                               // DC0E RTS PC
    }
    cmpb(reg(0), at(ram::fade_target), 0xDC14);                     // DC10 CMPB R0,@#0EA8
    if (!bne(0xDC1C, 0xDC16)) set_b(ram::fade_target, 0xFF, 0xDC1C);  // DC14 BNE; DC16 MOVB #377
    jsr(0xDC20, FADE_PLAYFIELD_PALETTE);                            // DC1C JSR PC,@#DB00
    rts();                                                          // DC20 RTS PC
}

// F:DC3C load_palette_block: colour group palette_job_args[0] (0-7 text, 8-15 playfield, 16
// and up sprites) from set palette_job_args[1] of page 0x1C00. Banks as on entry.
void load_palette_block() {
    mov(at(ram::bank_a_copy), reg(5), 0xDC40);                      // DC3C MOV @#copy A,R5
    push_w(ram::bank_b_copy, 0xDC44);                               // DC40 MOV @#copy B,-(SP)
    mov(at(ram::palette_job_args), reg(1), 0xDC48);                 // DC44 MOV @#0EAC,R1
    mov(at(ram::palette_job_args.at(1)), reg(0), 0xDC4C);           // DC48 MOV @#0EAE,R0
    set_w(ram::bank_a_copy, 0x1800, 0xDC52);                        // DC4C MOV #14000,@#copy A
    mov(imm(0x1800), at(io::BANK_A), 0xDC58);                       // DC52 MOV #14000,@#1400
    set_w(ram::bank_b_copy, 0x1C00, 0xDC5E);                        // DC58 MOV #16000,@#copy B
    mov(imm(0x1C00), at(io::BANK_B), 0xDC64);                       // DC5E MOV #16000,@#1402
    cmp(reg(1), imm(7), 0xDC68);                                    // DC64 CMP R1,#7
    if (!bgt(0xDC92, 0xDC6A)) {                                     // DC68 BGT DC92
        // A text group.
        mov(reg(1), reg(3), 0xDC6C);                                // DC6A MOV R1,R3
        asl(reg(3), 0xDC6E);                                        // DC6C ASL R3
        asl(reg(3), 0xDC70);                                        // DC6E ASL R3
        mov(reg(0), reg(4), 0xDC72);                                // DC70 MOV R0,R4
        asl(reg(4), 0xDC74);                                        // DC72 ASL R4
        asl(reg(4), 0xDC76);                                        // DC74 ASL R4
        mov(imm(3), reg(2), 0xDC7A);                                // DC76 MOV #3,R2
        do {
            mov(reg(2), reg(0), 0xDC7C);                            // DC7A MOV R2,R0
            add(reg(4), reg(0), 0xDC7E);                            // DC7C ADD R4,R0
            asl(reg(0), 0xDC80);                                    // DC7E ASL R0
            mov(reg(2), reg(1), 0xDC82);                            // DC80 MOV R2,R1
            add(reg(3), reg(1), 0xDC84);                            // DC82 ADD R3,R1
            asl(reg(1), 0xDC86);                                    // DC84 ASL R1
            mov(idx(0, TEXT_SETS), idx(1, io::PALETTE + 0x80), 0xDC8C);  // DC86 MOV 7F6C(R0),1080(R1)
            dec(reg(2), 0xDC8E);                                    // DC8C DEC R2
        } while (bpl(0xDC7A, 0xDC90));                              // DC8E BPL DC7A
        br(0xDCF4);                                                 // DC90 BR DCF4
    } else {
        cmp(reg(1), imm(15), 0xDC96);                               // DC92 CMP R1,#17
        if (!bgt(0xDCC8, 0xDC98)) {                                 // DC96 BGT DCC8
            // A playfield group.
            sub(imm(8), reg(1), 0xDC9C);                            // DC98 SUB #10,R1
            for (u16 pc = 0xDC9C; pc < 0xDCA4; pc += 2)             // DC9C ASL R1 (four times)
                asl(reg(1), static_cast<u16>(pc + 2));
            for (u16 pc = 0xDCA4; pc < 0xDCAC; pc += 2)             // DCA4 ASL R0 (four times)
                asl(reg(0), static_cast<u16>(pc + 2));
            mov(imm(15), reg(2), 0xDCB0);                           // DCAC MOV #17,R2
            do {
                mov(reg(2), reg(3), 0xDCB2);                        // DCB0 MOV R2,R3
                add(reg(0), reg(3), 0xDCB4);                        // DCB2 ADD R0,R3
                asl(reg(3), 0xDCB6);                                // DCB4 ASL R3
                mov(reg(2), reg(4), 0xDCB8);                        // DCB6 MOV R2,R4
                add(reg(1), reg(4), 0xDCBA);                        // DCB8 ADD R1,R4
                asl(reg(4), 0xDCBC);                                // DCBA ASL R4
                mov(idx(3, PLAYFIELD_SETS), idx(4, io::PALETTE + 0x100), 0xDCC2);  // DCBC MOV
                dec(reg(2), 0xDCC4);                                // DCC2 DEC R2
            } while (bpl(0xDCB0, 0xDCC6));                          // DCC4 BPL DCB0
            br(0xDCF4);                                             // DCC6 BR DCF4
        } else {
            // A sprite group, stored last colour first: colour 15 - k from word k.
            sub(imm(16), reg(1), 0xDCCC);                           // DCC8 SUB #20,R1
            for (u16 pc = 0xDCCC; pc < 0xDCD6; pc += 2)             // DCCC ASL R1 (five times)
                asl(reg(1), static_cast<u16>(pc + 2));
            add(imm(io::PALETTE), reg(1), 0xDCDA);                  // DCD6 ADD #10000,R1
            for (u16 pc = 0xDCDA; pc < 0xDCE2; pc += 2)             // DCDA ASL R0 (four times)
                asl(reg(0), static_cast<u16>(pc + 2));
            mov(imm(15), reg(2), 0xDCE6);                           // DCE2 MOV #17,R2
            do {
                mov(reg(2), reg(3), 0xDCE8);                        // DCE6 MOV R2,R3
                add(reg(0), reg(3), 0xDCEA);                        // DCE8 ADD R0,R3
                asl(reg(3), 0xDCEC);                                // DCEA ASL R3
                mov(idx(3, SPRITE_SETS), post(1), 0xDCF0);          // DCEC MOV 7F0C(R3),(R1)+
                dec(reg(2), 0xDCF2);                                // DCF0 DEC R2
            } while (bpl(0xDCE6, 0xDCF4));                          // DCF2 BPL DCE6
        }
    }
    mov(reg(5), at(ram::bank_a_copy), 0xDCF8);                      // DCF4 MOV R5,@#copy A
    mov(post(SP), at(ram::bank_b_copy), 0xDCFC);                    // DCF8 MOV (SP)+,@#copy B
    banks_from_copies(0xDCFC);                                      // DCFC
    rts();                                                          // DD08 RTS PC
}

// F:DD5C set_colour_1092: the colour word 0x1092: the town's ROM colour, or in a park one of
// four colours by the medal thresholds the park value has reached.
u16 set_colour_1092(const Args&) {
    c_save(1, 0xDD60);                                              // DD5C JSR R1,@#F138
    tstb(at(ram::level), 0xDD64);                                   // DD60 TSTB @#level
    if (!bne(0xDDA2, 0xDD66)) {                                     // DD64 BNE DDA2
        banks_save(0xDD66, 1, 2);                                   // DD66
        select_bank_a(0xDD6E, 0x2000);                              // DD6E window A: 0x2000
        select_bank_b(0xDD7A, 0x2400);                              // DD7A window B: 0x2400
        copy_w(TOWN_COLOUR_1092, COLOUR_1092, 0xDD8C);              // DD86 MOV @#5ED2,@#1092
        banks_back(0xDD8C, 1, 2);                                   // DD8C
        br(0xDDEA);                                                 // DDA0 BR DDEA
    } else {
        cmpb(at(ram::park_state), imm(6), 0xDDA8);                  // DDA2 CMPB @#0F26,#6
        if (!bcc(0xDDEA, 0xDDAA)) {                                 // DDA8 BHIS DDEA
            cmpb(at(ram::park_number), imm(2), 0xDDB0);             // DDAA CMPB @#park,#2
            if (!bcc(0xDDB8, 0xDDB2)) {                             // DDB0 BHIS DDB8
                mov(at(ram::park_timer), reg(0), 0xDDB6);           // DDB2 MOV @#0F20,R0
                br(0xDDBC);                                         // DDB6 BR DDBC
            } else {
                mov(at(ram::park_points), reg(0), 0xDDBC);          // DDB8 MOV @#0F34,R0
            }
            // CMP R0,@#threshold; BLT next; MOV #colour,R0; BR DDE6 (x the CMP's address).
            auto reached = [](u16 x, int level, u16 colour) {
                cmp(reg(0), at(ram::medal_thresholds.at(level)), static_cast<u16>(x + 4));
                if (blt(static_cast<u16>(x + 12), static_cast<u16>(x + 6))) return false;
                mov(imm(colour), reg(0), static_cast<u16>(x + 10));
                br(0xDDE6);
                return true;
            };
            bool done = false;
            if (!beq(0xDDE2, 0xDDBE))                               // DDBC BEQ DDE2
                done = reached(0xDDBE, 3, 0xFF19) ||                // DDBE
                       reached(0xDDCA, 2, 0xEEFA) ||                // DDCA
                       reached(0xDDD6, 1, 0xC73A);                  // DDD6
            if (!done) mov(imm(0x800F), reg(0), 0xDDE6);            // DDE2 MOV #100017,R0
            mov(reg(0), at(COLOUR_1092), 0xDDEA);                   // DDE6 MOV R0,@#1092
        }
    }
    c_restore(1);                                                   // DDEA RTS PC
    return T.r[0];
}

// F:DDEC run_palette_job: runs the routine posted in palette_mailbox, then empties it.
void run_palette_job() {
    mov(at(ram::palette_mailbox), reg(0), 0xDDF0);                  // DDEC MOV @#0EB0,R0
    if (!beq(0xDDF8, 0xDDF2)) {                                     // DDF0 BEQ DDF8
        jsr_r0(0xDDF4);                                             // DDF2 JSR PC,(R0)
        clr_w(ram::palette_mailbox, 0xDDF8);                        // DDF4 CLR @#0EB0
    }
    rts();                                                          // DDF8 RTS PC
}

// F:EDB2 show_screen_objects: stack argument 0 the screen number. Loads the screen's colours
// through the mailbox, draws the map of level screen + 5, shows the screen's objects and
// installs the sprites-only 32V handler. Windows A7 and B3 on return, R0 = 0x3C00.
u16 show_screen_objects(const Args&) {
    c_save(2, 0xEDB6);                                              // EDB2 JSR R1,@#F144
    set_w(ram::palette_mailbox, LOAD_PALETTE_BLOCK, 0xEDBC);        // EDB6 MOV #156074,@#0EB0
    set_w(ram::palette_job_args, 16, 0xEDC2);                       // EDBC MOV #20,@#0EAC
    clr_w(ram::palette_job_args.at(1), 0xEDC6);                     // EDC2 CLR @#0EAE
    jsr(0xEDCA, WAIT_VBLANK);                                       // EDC6 JSR PC,@#wait_vblank
    set_w(ram::palette_mailbox, LOAD_PALETTE_BLOCK, 0xEDD0);        // EDCA MOV #156074,@#0EB0
    set_w(ram::palette_job_args, 17, 0xEDD6);                       // EDD0 MOV #21,@#0EAC
    set_w(ram::palette_job_args.at(1), 2, 0xEDDC);                  // EDD6 MOV #2,@#0EAE
    jsr(0xEDE0, WAIT_VBLANK);                                       // EDDC JSR PC,@#wait_vblank
    mov(idx(SP, 10), reg(1), 0xEDE4);                               // EDE0 MOV 12(SP),R1
    if (!beq(0xEDF8, 0xEDE6)) {                                     // EDE4 BEQ EDF8
        set_w(ram::palette_job_args, 15, 0xEDEC);                   // EDE6 MOV #17,@#0EAC
        clr_w(ram::palette_job_args.at(1), 0xEDF0);                 // EDEC CLR @#0EAE
        set_w(ram::palette_mailbox, LOAD_PALETTE_BLOCK, 0xEDF6);    // EDF0 MOV #156074,@#0EB0
        br(0xEE2A);                                                 // EDF6 BR EE2A
    } else {
        bool whole = false;
        cmpb(at(ram::flow_mode), imm(1), 0xEDFE);                   // EDF8 CMPB @#0F2B,#1
        bool one_or_two = beq(0xEE08, 0xEE00);                      // EDFE BEQ EE08
        if (!one_or_two) {
            cmpb(at(ram::flow_mode), imm(2), 0xEE06);               // EE00 CMPB @#0F2B,#2
            one_or_two = !bne(0xEE18, 0xEE08);                      // EE06 BNE EE18
        }
        if (one_or_two) {
            cmpb(at(ram::game_state), imm(5), 0xEE0E);              // EE08 CMPB @#state,#5
            if (!beq(0xEE18, 0xEE10)) {                             // EE0E BEQ EE18
                set_w(ram::palette_mailbox, LOAD_PLAYFIELD_PALETTE, 0xEE16);  // EE10 MOV #155272,@#
                br(0xEE2A);                                         // EE16 BR EE2A
                whole = true;
            }
        }
        if (!whole) {
            set_w(ram::palette_job_args, 15, 0xEE1E);               // EE18 MOV #17,@#0EAC
            set_w(ram::palette_job_args.at(1), 1, 0xEE24);          // EE1E MOV #1,@#0EAE
            set_w(ram::palette_mailbox, LOAD_PALETTE_BLOCK, 0xEE2A);  // EE24 MOV #156074,@#0EB0
        }
    }
    jsr(0xEE2E, WAIT_VBLANK);                                       // EE2A JSR PC,@#wait_vblank
    select_bank_a(0xEE2E, 0x1800);                                  // EE2E window A: A5
    mov(reg(1), reg(0), 0xEE3C);                                    // EE3A MOV R1,R0
    add(imm(5), reg(0), 0xEE40);                                    // EE3C ADD #5,R0
    mov(reg(0), pre(SP), 0xEE42);                                   // EE40 MOV R0,-(SP)
    mov(imm(3), pre(SP), 0xEE46);                                   // EE42 MOV #3,-(SP)
    clr(pre(SP), 0xEE48);                                           // EE46 CLR -(SP)
    jsr(0xEE4C, INIT_MAP_VIEW);                                     // EE48 JSR PC,@#4000
    clr_w(ram::next_scroll_y, 0xEE50);                              // EE4C CLR @#01AE
    set_w(ram::next_scroll_x, 0x2000, 0xEE56);                      // EE50 MOV #20000,@#01AC
    type_banks(0xEE56);                                             // EE56
    mov(idx(SP, 16), reg(0), 0xEE6E);                               // EE6A MOV 20(SP),R0
    movb(idx(0, SCREEN_LAST_SLOTS), reg(1), 0xEE72);                // EE6E MOVB FF2A(R0),R1
    bic(imm(0xFF00), reg(1), 0xEE76);                               // EE72 BIC #177400,R1
    clr(reg(2), 0xEE78);                                            // EE76 CLR R2
    do {
        movb(idx(2, SCREEN_TYPES), idx(2, ram::obj_type), 0xEE7E);  // EE78 MOVB 7D94(R2),0370(R2)
        mov(reg(2), reg(3), 0xEE80);                                // EE7E MOV R2,R3
        asl(reg(3), 0xEE82);                                        // EE80 ASL R3
        mov(idx(3, SCREEN_ANIMS), idx(3, ram::obj_anim), 0xEE88);   // EE82 MOV 7D9A(R3),03B0(R3)
        mov(idx(3, SCREEN_XS), idx(3, ram::obj_x), 0xEE8E);         // EE88 MOV 7DA4(R3),06F0(R3)
        mov(idx(3, SCREEN_YS), idx(3, ram::obj_y), 0xEE94);         // EE8E MOV 7DAE(R3),0730(R3)
        mov(imm(3), reg(0), 0xEE98);                                // EE94 MOV #3,R0
        mov(imm(0x80), reg(3), 0xEE9C);                             // EE98 MOV #200,R3
        cmp(reg(2), imm(3), 0xEEA0);                                // EE9C CMP R2,#3
        if (!ble(0xEEA8, 0xEEA2)) {                                 // EEA0 BLE EEA8
            inc(reg(0), 0xEEA4);                                    // EEA2 INC R0
            mov(imm(0x90), reg(3), 0xEEA8);                         // EEA4 MOV #220,R3
        }
        movb(reg(0), idx(2, ram::obj_frame), 0xEEAC);               // EEA8 MOVB R0,0770(R2)
        movb(reg(0), idx(2, ram::obj_frame2), 0xEEB0);              // EEAC MOVB R0,0790(R2)
        movb(reg(3), idx(2, ram::obj_mode), 0xEEB4);                // EEB0 MOVB R3,0470(R2)
        mov(reg(2), ind(SP), 0xEEB6);                               // EEB4 MOV R2,(SP)
        jsr(0xEEBA, SHOW_OBJECT);                                   // EEB6 JSR PC,@#show_object
        inc(reg(2), 0xEEBC);                                        // EEBA INC R2
        cmp(reg(2), reg(1), 0xEEBE);                                // EEBC CMP R2,R1
    } while (ble(0xEE78, 0xEEC0));                                  // EEBE BLE EE78
    jsr(0xEEC4, SET_32V_VECTORS);                                   // EEC0 JSR PC,@#8270
    select_bank_a(0xEEC4, 0x3800);                                  // EEC4 window A: A7
    select_bank_b(0xEED0, 0x3C00);                                  // EED0 window B: B3
    add(imm(6), reg(SP), 0xEEE0);                                   // EEDC ADD #6,SP
    c_restore(2);                                                   // EEE0 RTS PC
    return T.r[0];
}

}  // namespace

// Registration table of this file's routines (the records built so far).
const Routine* routines_fhigh(int& count) {
    static const Routine table[] = {
        {"F", 0xD0F4, "update_marked_slots", update_marked_slots, nullptr, 0, 0},
        {"F", 0xD15C, "update_high_slots", update_high_slots, nullptr, 0, 0},
        {"F", 0xD880, "set_park_entry_types", set_park_entry_types, nullptr, 0, 0},
        {"F", 0xD8D2, "set_ticket_entry_types", set_ticket_entry_types, nullptr, 0, 0},
        {"F", 0xD47C, "start_object", start_object, nullptr, 0, 0},
        {"F", 0xDD5C, "set_colour_1092", set_colour_1092, nullptr, 0, 0},
        {"F", 0xDE28, "run_object_scripts", run_object_scripts, nullptr, 0, 0},
        {"F", 0xDF40, "start_object_scripts", start_object_scripts, nullptr, 0, 0},
        {"F", 0xE036, "countdown_0eb4", countdown_0eb4, nullptr, 0, 0},
        {"F", 0xE13A, "set_object7_motion", set_object7_motion, nullptr, 0, 0},
        {"F", 0xE5D2, "skater_anim_a", skater_anim_a, nullptr, 0, 0},
        {"F", 0xE648, "skater_anim_b", skater_anim_b, nullptr, 0, 0},
        {"F", 0xEF24, "add_score", add_score, nullptr, 0, 0},
        {"F", 0xF064, "start_object4", start_object4, nullptr, 0, 0},
        {"F", 0xD19C, "setup_level_slots", setup_level_slots, nullptr, 0, 0},
        {"F", 0xE78E, "query_on_button_press", query_on_button_press, nullptr, WAITS, 0},
        {"F", 0xD35E, "spawn_counted_object", nullptr, spawn_counted_object, REGISTER, 0},
        {"F", 0xD4E4, "offset_to_object_0ea0", nullptr, offset_to_object_0ea0, REGISTER, 0},
        {"F", 0xD566, "contact_object_0ea0", nullptr, contact_object_0ea0, REGISTER, 0},
        {"F", 0xDB4E, "fade_sprite_palette", nullptr, fade_sprite_palette, REGISTER, 0},
        {"F", 0xDBE2, "step_palette_fade", nullptr, step_palette_fade, REGISTER, 0},
        {"F", 0xDC3C, "load_palette_block", nullptr, load_palette_block, REGISTER, 0},
        {"F", 0xDDEC, "run_palette_job", nullptr, run_palette_job, REGISTER, 0},
        {"F", 0xE254, "update_skater_phase", nullptr, update_skater_phase, REGISTER, 0},
        {"F", 0xEAD4, "draw_tile_block", draw_tile_block, nullptr, 0, 0},
        {"F", 0xEC20, "draw_map_object", draw_map_object, nullptr, 0, 0},
        {"F", 0xE82E, "unpack_map_block", nullptr, unpack_map_block, REGISTER, 0},
        {"F", 0xD052, "spawn_level_objects", spawn_level_objects, nullptr, 0, 0},
        {"F", 0xD632, "on_object_0ea0", nullptr, on_object_0ea0, REGISTER, 0},
        {"F", 0xD6BE, "slope_of_object_0ea0", slope_of_object_0ea0, nullptr, 0, 0},
        {"F", 0xD742, "move_on_object_0ea0", nullptr, move_on_object_0ea0, REGISTER, 0},
        {"F", 0xD778, "update_object_0ea0", nullptr, update_object_0ea0, REGISTER, 0},
        {"F", 0xD838, "facing_object_0ea0", facing_object_0ea0, nullptr, 0, 0},
        {"F", 0xE730, "swap_players", swap_players, nullptr, WAITS, 0},
        {"F", 0xEDB2, "show_screen_objects", show_screen_objects, nullptr, WAITS, 0},
        {"F", 0xF372, "enter_selftest", nullptr, enter_selftest, REGISTER | WAITS, 0},
        {"F", 0xF40A, "wait_forever", nullptr, wait_forever, REGISTER | WAITS, 0},
        {"F", 0xF43C, "selftest_loop", nullptr, selftest_loop, REGISTER | WAITS, 0},
        {"F", 0xF482, "print_bad", nullptr, print_bad, REGISTER, 0},
        {"F", 0xF4D2, "selftest_rom_checksums", nullptr, selftest_rom_checksums, REGISTER, 0},
        {"F", 0xF5D8, "selftest_sound_screen", nullptr, selftest_sound_screen, REGISTER | WAITS, 0},
        {"F", 0xFA00, "selftest_center_rotary", selftest_center_rotary, nullptr, WAITS, 0},
        {"F", 0xFA9E, "mark_rotary_sector", nullptr, mark_rotary_sector, REGISTER, 0},
        {"F", 0xFADE, "selftest_rotate_sectors", selftest_rotate_sectors, nullptr, WAITS, 0},
        {"F", 0xFB5E, "selftest_controls_screen", selftest_controls_screen_f, nullptr, WAITS, 0},
    };
    count = static_cast<int>(std::size(table));
    return table;
}

}  // namespace logic
