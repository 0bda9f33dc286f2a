// The high part of the fixed program (F:D000-FFFF): map block decoding, tile stamps and tile
// blocks.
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

}  // namespace

// Registration table of this file's routines (the records built so far).
const Routine* routines_fhigh(int& count) {
    static const Routine table[] = {
        {"F", 0xEAD4, "draw_tile_block", draw_tile_block, nullptr, 0, 0},
        {"F", 0xEC20, "draw_map_object", draw_map_object, nullptr, 0, 0},
        {"F", 0xE82E, "unpack_map_block", nullptr, unpack_map_block, REGISTER, 0},
        // Self-test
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
        // End of the self-test rows
    };
    count = static_cast<int>(std::size(table));
    return table;
}

}  // namespace logic
