// World objects: slot reset and allocation, the held object's return and the chaser's start.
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

}  // namespace

// Registration table of this file's routines.
const Routine* routines_world(int& count) {
    static const Routine table[] = {
        {"F", 0xB56E, "reset_object", reset_object, nullptr, 0, 0},
        {"F", 0xB5B8, "alloc_object_slot", alloc_object_slot, nullptr, 0, 0},
        {"A7", 0x4F42, "spawn_queued_object", spawn_queued_object, nullptr, 0, 0},
        {"F", 0xE0C2, "place_object7", place_object7, nullptr, 0, 0},
    };
    count = static_cast<int>(std::size(table));
    return table;
}

}  // namespace logic
