// The high part of the fixed program (F:D000-FFFF): map block decoding, tile stamps and tile
// blocks.
#include "logic/bank_steps.h"
#include "logic/steps.h"

namespace logic {
namespace {

using namespace op;

constexpr u16 NEXT_RANDOM = 0x9152;
constexpr u16 PARK_LEVEL = 0x90BA;
constexpr u16 DRAW_MAP_OBJECT = 0xEC20;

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
constexpr u16 SHOW_OBJECT = 0xB4B6;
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

}  // namespace

// Registration table of this file's routines (the records built so far).
const Routine* routines_fhigh(int& count) {
    static const Routine table[] = {
        // Object scripts, skater phase and animation, the contact object.
        {"F", 0xDE28, "run_object_scripts", run_object_scripts, nullptr, 0, 0},
        {"F", 0xDF40, "start_object_scripts", start_object_scripts, nullptr, 0, 0},
        // Map block decoding, tile stamps and tile blocks.
        {"F", 0xEAD4, "draw_tile_block", draw_tile_block, nullptr, 0, 0},
        {"F", 0xEC20, "draw_map_object", draw_map_object, nullptr, 0, 0},
        {"F", 0xE82E, "unpack_map_block", nullptr, unpack_map_block, REGISTER, 0},
    };
    count = static_cast<int>(std::size(table));
    return table;
}

}  // namespace logic
