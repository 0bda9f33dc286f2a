// The map-slot search that two routines of the program share instruction for instruction,
// differing only in their entry and the top-slot word they start from: F:CDD0 starts at the
// highest transient slot in use (0x09AE), F:CDFA at the highest slot in use (0x09B0). It finds
// the highest slot from there down whose descriptor is the word stack argument 1 (shown bit
// included), other than the slot stack argument 0. R0 = the slot or -1; R1 preserved.
#pragma once

#include "logic/steps.h"

namespace logic::op {
namespace {

inline void find_slot_below(u16 entry, u16 top_cell) {
    auto at_ = [entry](int offset) { return static_cast<u16>(entry + offset); };
    mov(reg(1), pre(SP), at_(2));                                   // +0  MOV R1,-(SP)
    mov(at(top_cell), reg(1), at_(6));                              // +2  MOV @#top,R1
    bool found = false;
    if (!bmi(at_(30), at_(8))) {                                    // +6  BMI +30
        do {
            mov(reg(1), reg(0), at_(10));                           // +8  MOV R1,R0
            asl(reg(0), at_(12));                                   // +10 ASL R0
            cmp(idx(0, ram::map_slot_desc), idx(SP, 6), at_(18));   // +12 CMP 0AF8(R0),6(SP)
            if (!bne(at_(26), at_(20))) {                           // +18 BNE +26
                cmp(reg(1), idx(SP, 4), at_(24));                   // +20 CMP R1,4(SP)
                if (bne(at_(36), at_(26))) {                        // +24 BNE +36
                    found = true;
                    break;
                }
            }
            dec(reg(1), at_(28));                                   // +26 DEC R1
        } while (bge(at_(8), at_(30)));                             // +28 BGE +8
    }
    if (found) {
        mov(reg(1), reg(0), at_(38));                               // +36 MOV R1,R0
    } else {
        mov(imm(0xFFFF), reg(0), at_(34));                          // +30 MOV #177777,R0
        br(at_(38));                                                // +34 BR +38
    }
    mov(post(SP), reg(1), at_(40));                                 // +38 MOV (SP)+,R1
    rts();                                                          // +40 RTS PC
}

}  // namespace
}  // namespace logic::op
