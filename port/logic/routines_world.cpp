// World objects: slot reset and allocation, the held object's return, the chaser's start, and
// the town's zone handlers.
#include "logic/steps.h"

namespace logic {
namespace {

using namespace op;

// F:B56E: clears object slot argument 0 for reuse (type, info, shape, speeds, screen position
// off screen, busy bits; the list bits 0x02 and 0x04 stay). R0 = the slot; R1 preserved.
u16 reset_object(const Args&) {
    mov(reg(1), pre(SP), 0xB570);                                   // B56E MOV R1,-(SP)
    mov(idx(SP, 4), reg(0), 0xB574);                                // B570 MOV 4(SP),R0
    mov(reg(0), reg(1), 0xB576);                                    // B574 MOV R0,R1
    asl(reg(1), 0xB578);                                            // B576 ASL R1
    clrb(idx(0, ram::obj_type), 0xB57C);                            // B578 CLRB 0370(R0)
    clr(idx(1, ram::obj_info), 0xB580);                             // B57C CLR 0430(R1)
    bicb(imm(0x98), idx(0, ram::obj_flags), 0xB586);                // B580 BICB #230,0490(R0)
    bicb(imm(0x40), idx(0, ram::obj_flags2), 0xB58C);               // B586 BICB #100,04B0(R0)
    mov(imm(0x9000), idx(1, ram::obj_screen_x), 0xB592);            // B58C MOV #110000,0630(R1)
    clr(idx(1, ram::obj_screen_y), 0xB596);                         // B592 CLR 0670(R1)
    mov(imm(0x8200), idx(1, ram::obj_dy), 0xB59C);                  // B596 MOV #101000,05F0(R1)
    clr(idx(1, ram::obj_height), 0xB5A0);                           // B59C CLR 06B0(R1)
    clrb(idx(0, ram::obj_frame), 0xB5A4);                           // B5A0 CLRB 0770(R0)
    clr(idx(1, ram::obj_vy), 0xB5A8);                               // B5A4 CLR 0570(R1)
    clr(idx(1, ram::obj_vx), 0xB5AC);                               // B5A8 CLR 04F0(R1)
    clr(idx(1, ram::obj_vz), 0xB5B0);                               // B5AC CLR 05B0(R1)
    clr(idx(1, ram::obj_shape), 0xB5B4);                            // B5B0 CLR 03F0(R1)
    mov(post(SP), reg(1), 0xB5B6);                                  // B5B4 MOV (SP)+,R1
    rts();                                                          // B5B6 RTS PC
    return T.r[0];
}

// F:B5B8: the first free slot from 8 on (no 0x86 bit in obj_flags), marked just allocated; from
// the main program each candidate is announced in alloc_slot first, and the vertical-blank work
// skips the slot announced there. R0 = the slot, or 0xFFFF past slot 31 (the scan itself has no
// bound). R1 preserved.
u16 alloc_object_slot(const Args&) {
    mov(reg(1), pre(SP), 0xB5BA);                                   // B5B8 MOV R1,-(SP)
    mov(imm(8), reg(0), 0xB5BE);                                    // B5BA MOV #10,R0
    tstb(at(ram::vblank_busy), 0xB5C2);                             // B5BE TSTB @#vblank_busy
    if (!bne(0xB5D4, 0xB5C4)) {                                     // B5C2 BNE B5D4
        for (;;) {
            movb(reg(0), at(ram::alloc_slot), 0xB5C8);              // B5C4 MOVB R0,@#alloc_slot
            bitb(imm(0x86), idx(0, ram::obj_flags), 0xB5CE);        // B5C8 BITB #206,0490(R0)
            if (beq(0xB5E8, 0xB5D0)) break;                         // B5CE BEQ B5E8
            inc(reg(0), 0xB5D2);                                    // B5D0 INC R0
            br(0xB5C4);                                             // B5D2 BR B5C4
        }
    } else {
        movb(at(ram::alloc_slot), reg(1), 0xB5D8);                  // B5D4 MOVB @#alloc_slot,R1
        for (;;) {
            cmp(reg(0), reg(1), 0xB5DA);                            // B5D8 CMP R0,R1
            if (!beq(0xB5E4, 0xB5DC)) {                             // B5DA BEQ B5E4
                bitb(imm(0x86), idx(0, ram::obj_flags), 0xB5E2);    // B5DC BITB #206,0490(R0)
                if (beq(0xB5E8, 0xB5E4)) break;                     // B5E2 BEQ B5E8
            }
            inc(reg(0), 0xB5E6);                                    // B5E4 INC R0
            br(0xB5D8);                                             // B5E6 BR B5D8
        }
    }
    cmp(reg(0), imm(32), 0xB5EC);                                   // B5E8 CMP R0,#40
    if (!blt(0xB5F4, 0xB5EE)) {                                     // B5EC BLT B5F4
        mov(imm(0xFFFF), reg(0), 0xB5F2);                           // B5EE MOV #177777,R0
        br(0xB5FE);                                                 // B5F2 BR B5FE
    } else {
        clrb(idx(0, ram::obj_flags), 0xB5F8);                       // B5F4 CLRB 0490(R0)
        movb(imm(4), idx(0, ram::obj_flags2), 0xB5FE);              // B5F8 MOVB #4,04B0(R0)
    }
    mov(post(SP), reg(1), 0xB600);                                  // B5FE MOV (SP)+,R1
    rts();                                                          // B600 RTS PC
    return T.r[0];
}

// A7:4F42: puts the held object back into its slot, unless the slot was reset meanwhile.
// R1 preserved.
u16 spawn_queued_object(const Args&) {
    mov(reg(1), pre(SP), 0x4F44);                                   // 4F42 MOV R1,-(SP)
    clr(reg(0), 0x4F46);                                            // 4F44 CLR R0
    bisb(at(ram::hold_slot), reg(0), 0x4F4A);                       // 4F46 BISB @#hold_slot,R0
    bitb(imm(0x40), idx(0, ram::obj_flags2), 0x4F50);               // 4F4A BITB #100,04B0(R0)
    if (!beq(0x4F90, 0x4F52)) {                                     // 4F50 BEQ 4F90
        clrb(at(ram::hold_timer), 0x4F56);                          // 4F52 CLRB @#hold_timer
        set_b(ram::hold_slot, 0xFF, 0x4F5C);                        // 4F56 MOVB #377,@#hold_slot
        mov(reg(0), reg(1), 0x4F5E);                                // 4F5C MOV R0,R1
        asl(reg(1), 0x4F60);                                        // 4F5E ASL R1
        mov(at(ram::hold_info), idx(1, ram::obj_info), 0x4F66);     // 4F60 MOV @#0E66,0430(R1)
        movb(at(ram::hold_frame), idx(0, ram::obj_frame), 0x4F6C);  // 4F66 MOVB @#0E69,0770(R0)
        mov(at(ram::hold_vx), idx(1, ram::obj_vx), 0x4F72);         // 4F6C MOV @#0E5E,04F0(R1)
        mov(at(ram::hold_vy), idx(1, ram::obj_vy), 0x4F78);         // 4F72 MOV @#0E60,0570(R1)
        mov(at(ram::hold_anim), idx(1, ram::obj_anim), 0x4F7E);     // 4F78 MOV @#0E62,03B0(R1)
        mov(at(ram::hold_shape), idx(1, ram::obj_shape), 0x4F84);   // 4F7E MOV @#0E64,03F0(R1)
        bisb(imm(0x18), idx(0, ram::obj_flags), 0x4F8A);            // 4F84 BISB #30,0490(R0)
        bicb(imm(0x40), idx(0, ram::obj_flags2), 0x4F90);           // 4F8A BICB #100,04B0(R0)
    }
    mov(post(SP), reg(1), 0x4F92);                                  // 4F90 MOV (SP)+,R1
    rts();                                                          // 4F92 RTS PC
    return T.r[0];
}

// F:E0C2: the chaser swarm (slot 7) starts off screen behind the skater: x = scroll_x + 0x8E00
// or + 0xF200 by his x direction, y = 0x6E00 or 0x1200 less scroll_y by his y direction.
// R0 = the y; R1 preserved.
u16 place_object7(const Args&) {
    mov(reg(1), pre(SP), 0xE0C4);                                   // E0C2 MOV R1,-(SP)
    copy_w(ram::scroll_x, ram::obj_x.at(7), 0xE0CA);                // E0C4 MOV @#scroll_x,@#06FE
    mov(at(ram::scroll_y), reg(1), 0xE0CE);                         // E0CA MOV @#scroll_y,R1
    neg(reg(1), 0xE0D0);                                            // E0CE NEG R1
    mov(reg(1), at(ram::obj_y.at(7)), 0xE0D4);                      // E0D0 MOV R1,@#073E
    mov(at(ram::scroll_x), reg(0), 0xE0D8);                         // E0D4 MOV @#scroll_x,R0
    tst(at(ram::obj_vx), 0xE0DC);                                   // E0D8 TST @#obj_vx
    if (!bpl(0xE0E4, 0xE0DE)) {                                     // E0DC BPL E0E4
        add(imm(0x8E00), reg(0), 0xE0E2);                           // E0DE ADD #107000,R0
        br(0xE0E8);                                                 // E0E2 BR E0E8
    } else {
        add(imm(0xF200), reg(0), 0xE0E8);                           // E0E4 ADD #171000,R0
    }
    mov(reg(0), at(ram::obj_x.at(7)), 0xE0EC);                      // E0E8 MOV R0,@#06FE
    mov(reg(1), reg(0), 0xE0EE);                                    // E0EC MOV R1,R0
    tst(at(ram::obj_vy), 0xE0F2);                                   // E0EE TST @#obj_vy
    if (!bpl(0xE0FA, 0xE0F4)) {                                     // E0F2 BPL E0FA
        add(imm(0x6E00), reg(0), 0xE0F8);                           // E0F4 ADD #67000,R0
        br(0xE0FE);                                                 // E0F8 BR E0FE
    } else {
        add(imm(0x1200), reg(0), 0xE0FE);                           // E0FA ADD #11000,R0
    }
    mov(reg(0), at(ram::obj_y.at(7)), 0xE102);                      // E0FE MOV R0,@#073E
    mov(post(SP), reg(1), 0xE104);                                  // E102 MOV (SP)+,R1
    rts();                                                          // E104 RTS PC
    return T.r[0];
}

// ---------------------------------------------------------------------------------------------
// Town zone handlers: each takes a zone byte (bits 0-2 the kind, 3-7 the second tile bank) and
// switches the tile bank when the view's corner (row 0x0232, column 0x0234 of zone_cursor) has
// crossed its plaza's boundary, dispatching on the kind through a table of offsets.

constexpr u16 SET_TILE_BANK = 0xEEE6;
const u16 ZONE_ROW = ram::zone_cursor, ZONE_COLUMN = ram::zone_cursor.at(1);

// The four instructions ending at pc: R1 = the zone byte at offset(SP), R0 = 2 x its kind.
void zone_mode(u16 pc, u16 offset) {
    mov(idx(SP, offset), reg(1), static_cast<u16>(pc - 8));         // pc-12 MOV offset(SP),R1
    mov(reg(1), reg(0), static_cast<u16>(pc - 6));                  // pc-8  MOV R1,R0
    bic(imm(0xFFF8), reg(0), static_cast<u16>(pc - 2));             // pc-6  BIC #177770,R0
    asl(reg(0), pc);                                                // pc-2  ASL R0
}

// ADD table(R0),PC with R0 = 2 x the kind, next its next address: kinds 0-5 by the six-word
// table; kinds 6 and 7, which never switch, go to `end`, the handler's exit, in the ADD's
// cycles (the words after the table are the next routine's first instructions).
u16 zone_dispatch(u16 table, u16 next, u16 end) {
    if (T.r[0] >= 12) return add_pc_to(idx(0, table), next, end);
    return add_pc(idx(0, table), next);
}

// The switch at pc: the whole zone byte to set_tile_bank.
void switch_zone(u16 pc) {
    mov(reg(1), pre(SP), static_cast<u16>(pc + 2));                 // pc    MOV R1,-(SP)
    jsr(static_cast<u16>(pc + 6), SET_TILE_BANK);                   // pc+2  JSR PC,@#EEE6
    drop(static_cast<u16>(pc + 6));                                 // pc+6  TST (SP)+
}

// A5:43F8: kinds 1 and 5 switch; 2 while column < 14, 3 while row < 7, 4 while row <
// (15 - column) / 2. R1 preserved.
u16 zone_switch_a(const Args&) {
    mov(reg(1), pre(SP), 0x43FA);                                   // 43F8 MOV R1,-(SP)
    zone_mode(0x4406, 4);                                           // 43FA-4405
    const u16 kind = zone_dispatch(0x4436, 0x440A, 0x4432);         // 4406 ADD 4436(R0),PC
    bool test = true;
    switch (kind) {
    case 0x440A:
        cmp(at(ZONE_COLUMN), imm(14), 0x4410);                      // 440A CMP @#0234,#16
        br(0x4428);                                                 // 4410 BR 4428
        break;
    case 0x4412:
        cmp(at(ZONE_ROW), imm(7), 0x4418);                          // 4412 CMP @#0232,#7
        br(0x4428);                                                 // 4418 BR 4428
        break;
    case 0x441A:
        mov(imm(15), reg(0), 0x441E);                               // 441A MOV #17,R0
        sub(at(ZONE_COLUMN), reg(0), 0x4422);                       // 441E SUB @#0234,R0
        asr(reg(0), 0x4424);                                        // 4422 ASR R0
        cmp(at(ZONE_ROW), reg(0), 0x4428);                          // 4424 CMP @#0232,R0
        break;
    case 0x442A: test = false; break;
    case 0x4432: test = false; break;
    default: leave_to(kind);
    }
    if (kind != 0x4432 && !(test && bge(0x4432, 0x442A)))           // 4428 BGE 4432
        switch_zone(0x442A);                                        // 442A-4431
    mov(post(SP), reg(1), 0x4434);                                  // 4432 MOV (SP)+,R1
    rts();                                                          // 4434 RTS PC
    return T.r[0];
}

// A5:4442: kinds 2 and 5 switch; 1 for columns other than 0 and 1, 3 while row <
// ((column - 1) & 15) / 2, 4 while row < 7. R1 preserved.
u16 zone_switch_b(const Args&) {
    mov(reg(1), pre(SP), 0x4444);                                   // 4442 MOV R1,-(SP)
    zone_mode(0x4450, 4);                                           // 4444-444F
    const u16 kind = zone_dispatch(0x448A, 0x4454, 0x4486);         // 4450 ADD 448A(R0),PC
    bool doit = false;
    switch (kind) {
    case 0x4454:
        cmp(at(ZONE_COLUMN), imm(1), 0x445A);                       // 4454 CMP @#0234,#1
        if (beq(0x4486, 0x445C)) break;                             // 445A BEQ 4486
        tst(at(ZONE_COLUMN), 0x4460);                               // 445C TST @#0234
        if (beq(0x4486, 0x4462)) break;                             // 4460 BEQ 4486
        br(0x447E);                                                 // 4462 BR 447E
        doit = true;
        break;
    case 0x4464:
        cmp(at(ZONE_ROW), imm(7), 0x446A);                          // 4464 CMP @#0232,#7
        br(0x447C);                                                 // 446A BR 447C
        doit = !bge(0x4486, 0x447E);                                // 447C BGE 4486
        break;
    case 0x446C:
        mov(at(ZONE_COLUMN), reg(0), 0x4470);                       // 446C MOV @#0234,R0
        dec(reg(0), 0x4472);                                        // 4470 DEC R0
        bic(imm(0xFFF0), reg(0), 0x4476);                           // 4472 BIC #177760,R0
        asr(reg(0), 0x4478);                                        // 4476 ASR R0
        cmp(at(ZONE_ROW), reg(0), 0x447C);                          // 4478 CMP @#0232,R0
        doit = !bge(0x4486, 0x447E);                                // 447C BGE 4486
        break;
    case 0x447E: doit = true; break;
    case 0x4486: break;
    default: leave_to(kind);
    }
    if (doit) switch_zone(0x447E);                                  // 447E-4485
    mov(post(SP), reg(1), 0x4488);                                  // 4486 MOV (SP)+,R1
    rts();                                                          // 4488 RTS PC
    return T.r[0];
}

// A5:4496: kinds 3 and 5 switch; 1 for rows other than 1, 2 while ((row - 1) & 7) > column / 2
// (unsigned), 4 while column < 14. R1-R4 kept in the frame.
u16 zone_switch_c(const Args&) {
    c_save(3, 0x449A);                                              // 4496 JSR R1,@#F152
    zone_mode(0x44A6, 12);                                          // 449A-44A5
    const u16 kind = zone_dispatch(0x44E0, 0x44AA, 0x44DA);         // 44A6 ADD 44E0(R0),PC
    bool doit = false;
    switch (kind) {
    case 0x44AA:
        cmp(at(ZONE_ROW), imm(1), 0x44B0);                          // 44AA CMP @#0232,#1
        if (beq(0x44DA, 0x44B2)) break;                             // 44B0 BEQ 44DA
        br(0x44D2);                                                 // 44B2 BR 44D2
        doit = true;
        break;
    case 0x44B4:
        cmp(at(ZONE_COLUMN), imm(14), 0x44BA);                      // 44B4 CMP @#0234,#16
        if (bge(0x44DA, 0x44BC)) break;                             // 44BA BGE 44DA
        br(0x44D2);                                                 // 44BC BR 44D2
        doit = true;
        break;
    case 0x44BE:
        mov(at(ZONE_ROW), reg(0), 0x44C2);                          // 44BE MOV @#0232,R0
        dec(reg(0), 0x44C4);                                        // 44C2 DEC R0
        bic(imm(0xFFF8), reg(0), 0x44C8);                           // 44C4 BIC #177770,R0
        mov(at(ZONE_COLUMN), reg(2), 0x44CC);                       // 44C8 MOV @#0234,R2
        asr(reg(2), 0x44CE);                                        // 44CC ASR R2
        cmp(reg(0), reg(2), 0x44D0);                                // 44CE CMP R0,R2
        doit = !blos(0x44DA, 0x44D2);                               // 44D0 BLOS 44DA
        break;
    case 0x44D2: doit = true; break;
    case 0x44DA: break;
    default: leave_to(kind);
    }
    if (doit) switch_zone(0x44D2);                                  // 44D2-44D9
    c_restore(3);                                                   // 44DA RTS PC
    return T.r[0];
}

// A5:44EC: kinds 4 and 5 switch; 1 while ((row - 1) & 7) > ((16 - column) & 15) / 2
// (unsigned), 2 for rows other than 1, 3 while column > 2. R1-R4 kept in the frame.
u16 zone_switch_d(const Args&) {
    c_save(3, 0x44F0);                                              // 44EC JSR R1,@#F152
    zone_mode(0x44FC, 12);                                          // 44F0-44FB
    const u16 kind = zone_dispatch(0x453E, 0x4500, 0x4538);         // 44FC ADD 453E(R0),PC
    bool doit = false;
    switch (kind) {
    case 0x4500:
        cmp(at(ZONE_ROW), imm(1), 0x4506);                          // 4500 CMP @#0232,#1
        if (beq(0x4538, 0x4508)) break;                             // 4506 BEQ 4538
        br(0x4530);                                                 // 4508 BR 4530
        doit = true;
        break;
    case 0x450A:
        cmp(at(ZONE_COLUMN), imm(2), 0x4510);                       // 450A CMP @#0234,#2
        if (ble(0x4538, 0x4512)) break;                             // 4510 BLE 4538
        br(0x4530);                                                 // 4512 BR 4530
        doit = true;
        break;
    case 0x4514:
        mov(at(ZONE_ROW), reg(0), 0x4518);                          // 4514 MOV @#0232,R0
        dec(reg(0), 0x451A);                                        // 4518 DEC R0
        bic(imm(0xFFF8), reg(0), 0x451E);                           // 451A BIC #177770,R0
        mov(imm(16), reg(2), 0x4522);                               // 451E MOV #20,R2
        sub(at(ZONE_COLUMN), reg(2), 0x4526);                       // 4522 SUB @#0234,R2
        bic(imm(0xFFF0), reg(2), 0x452A);                           // 4526 BIC #177760,R2
        asr(reg(2), 0x452C);                                        // 452A ASR R2
        cmp(reg(0), reg(2), 0x452E);                                // 452C CMP R0,R2
        doit = !blos(0x4538, 0x4530);                               // 452E BLOS 4538
        break;
    case 0x4530: doit = true; break;
    case 0x4538: break;
    default: leave_to(kind);
    }
    if (doit) switch_zone(0x4530);                                  // 4530-4537
    c_restore(3);                                                   // 4538 RTS PC
    return T.r[0];
}


// A5:5166: the skater's parts take the ground point's x and y velocity; in the rescue state the
// body its vertical velocity too, and parts 2 and 3 the body's. R0 = 2 from the loop.
u16 copy_object0_velocity(const Args&) {
    mov(reg(1), pre(SP), 0x5168);                              // 5166 MOV R1,-(SP)
    mov(imm(3), reg(1), 0x516C);                               // 5168 MOV #3,R1
    do {
        mov(reg(1), reg(0), 0x516E);                           // 516C MOV R1,R0
        asl(reg(0), 0x5170);                                   // 516E ASL R0
        mov(at(ram::obj_vx), idx(0, ram::obj_vx), 0x5176);     // 5170 MOV @#04F0,04F0(R0)
        movb(at(ram::obj_frac_vx), idx(1, ram::obj_frac_vx), 0x517C);  // 5176 MOVB @#07F0,07F0(R1)
        mov(at(ram::obj_vy), idx(0, ram::obj_vy), 0x5182);     // 517C MOV @#0570,0570(R0)
        movb(at(ram::obj_frac_vy), idx(1, ram::obj_frac_vy), 0x5188);  // 5182 MOVB @#07F4,07F4(R1)
    } while (sob(1, 0x516C, 0x518A));                          // 5188 SOB R1,516C
    cmpb(at(ram::skater_state), imm(5), 0x5190);               // 518A CMPB @#skater_state,#5
    if (!bne(0x519E, 0x5192)) {                                // 5190 BNE 519E
        copy_w(ram::obj_vz, ram::obj_vz.at(1), 0x5198);        // 5192 MOV @#05B0,@#05B2
        copy_b(ram::obj_frac_vz, ram::obj_frac_vz.at(1), 0x519E);  // 5198 MOVB @#07F8,@#07F9
    }
    copy_w(ram::obj_vz.at(1), ram::obj_vz.at(2), 0x51A4);      // 519E MOV @#05B2,@#05B4
    copy_b(ram::obj_frac_vz.at(1), ram::obj_frac_vz.at(2), 0x51AA);  // 51A4 MOVB @#07F9,@#07FA
    copy_w(ram::obj_vz.at(2), ram::obj_vz.at(3), 0x51B0);      // 51AA MOV @#05B4,@#05B6
    copy_b(ram::obj_frac_vz.at(2), ram::obj_frac_vz.at(3), 0x51B6);  // 51B0 MOVB @#07FA,@#07FB
    mov(post(SP), reg(1), 0x51B8);                             // 51B6 MOV (SP)+,R1
    rts();                                                     // 51B8 RTS PC
    return T.r[0];
}

constexpr u16 DIRECTION_BITMAP = 0x7988;  // physics page: 16 x 16 bits
constexpr u16 WALL_TABLE = 0x7908;        // physics page: 8 wall facings x 16 directions
constexpr u16 BIT_MASKS = 0xFC74;
constexpr u16 PHYSICS_PAGE = 0x2C00;

// F:A2BE: the bit of the direction bitmap for the first direction a (stack argument) and the
// rolling direction: R0 = the bitmap byte AND the bit's mask. Window B must hold the physics
// page.
u16 direction_bit(const Args&) {
    // Byte (16a + d) >> 3 = 2a + (d >> 3); bit (16a + d) & 7 = d & 7.
    c_save(1, 0xA2C2);                                         // A2BE JSR R1,@#F138
    movb(at(ram::skater_direction), reg(1), 0xA2C6);           // A2C2 MOVB @#skater_direction,R1
    mov(reg(1), reg(2), 0xA2C8);                               // A2C6 MOV R1,R2
    asr(reg(2), 0xA2CA);                                       // A2C8 ASR R2
    asr(reg(2), 0xA2CC);                                       // A2CA ASR R2
    asr(reg(2), 0xA2CE);                                       // A2CC ASR R2
    mov(idx(SP, 8), reg(0), 0xA2D2);                           // A2CE MOV 10(SP),R0
    asl(reg(0), 0xA2D4);                                       // A2D2 ASL R0
    add(reg(0), reg(2), 0xA2D6);                               // A2D4 ADD R0,R2
    clr(reg(0), 0xA2D8);                                       // A2D6 CLR R0
    bisb(idx(2, DIRECTION_BITMAP), reg(0), 0xA2DC);            // A2D8 BISB 7988(R2),R0
    bic(imm(0xFFF8), reg(1), 0xA2E0);                          // A2DC BIC #177770,R1
    movb(idx(1, BIT_MASKS), reg(1), 0xA2E4);                   // A2E0 MOVB FC74(R1),R1
    com(reg(1), 0xA2E6);                                       // A2E4 COM R1
    bic(reg(1), reg(0), 0xA2E8);                               // A2E6 BIC R1,R0
    c_restore(1);                                              // A2E8 RTS PC
    return T.r[0];
}

// F:9E52: the wall table's byte for the wall facing in bits 3-5 of the terrain code (stack
// argument) and the skater's direction, taken reversed when he rolls backwards. The caller's
// window B page is put back.
u16 slope_table_value(const Args&) {
    c_save(1, 0x9E56);                                         // 9E52 JSR R1,@#F138
    mov(at(ram::bank_b_copy), reg(2), 0x9E5A);                 // 9E56 MOV @#bank_b_copy,R2
    select_bank_b(0x9E5A, PHYSICS_PAGE);                       // 9E5A MOV #26000,R0 ...
    movb(at(ram::skater_direction), reg(1), 0x9E6A);           // 9E66 MOVB @#skater_direction,R1
    tst(at(ram::skater_speed), 0x9E6E);                        // 9E6A TST @#skater_speed
    if (!bpl(0x9E76, 0x9E70)) {                                // 9E6E BPL 9E76
        mov(imm(8), reg(0), 0x9E74);                           // 9E70 MOV #10,R0
        xor_(0, reg(1), 0x9E76);                               // 9E74 XOR R0,R1
    }
    mov(idx(SP, 8), reg(0), 0x9E7A);                           // 9E76 MOV 10(SP),R0
    bic(imm(0xFFC7), reg(0), 0x9E7E);                          // 9E7A BIC #177707,R0
    asl(reg(0), 0x9E80);                                       // 9E7E ASL R0
    add(reg(0), reg(1), 0x9E82);                               // 9E80 ADD R0,R1
    movb(idx(1, WALL_TABLE), reg(0), 0x9E86);                  // 9E82 MOVB 7908(R1),R0
    mov(reg(2), at(ram::bank_b_copy), 0x9E8A);                 // 9E86 MOV R2,@#bank_b_copy
    mov(reg(2), at(io::BANK_B), 0x9E8E);                       // 9E8A MOV R2,@#1402
    c_restore(1);                                              // 9E8E RTS PC
    return T.r[0];
}

}  // namespace

// Registration table of this file's routines.
const Routine* routines_world(int& count) {
    static const Routine table[] = {
        {"A5", 0x5166, "copy_object0_velocity", copy_object0_velocity, nullptr, 0, 0},
        {"F", 0xA2BE, "direction_bit", direction_bit, nullptr, 0, 0},
        {"F", 0x9E52, "slope_table_value", slope_table_value, nullptr, 0, 0},
        {"F", 0xB56E, "reset_object", reset_object, nullptr, 0, 0},
        {"F", 0xB5B8, "alloc_object_slot", alloc_object_slot, nullptr, 0, 0},
        {"A7", 0x4F42, "spawn_queued_object", spawn_queued_object, nullptr, 0, 0},
        {"F", 0xE0C2, "place_object7", place_object7, nullptr, 0, 0},
        {"A5", 0x43F8, "zone_switch_a", zone_switch_a, nullptr, 0, 0},
        {"A5", 0x4442, "zone_switch_b", zone_switch_b, nullptr, 0, 0},
        {"A5", 0x4496, "zone_switch_c", zone_switch_c, nullptr, 0, 0},
        {"A5", 0x44EC, "zone_switch_d", zone_switch_d, nullptr, 0, 0},
    };
    count = static_cast<int>(std::size(table));
    return table;
}

}  // namespace logic
