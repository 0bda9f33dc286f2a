// Bank sequences that recur throughout the high part of the fixed program (F:D000-FFFF). Each
// takes the address its sequence stands at and syncs at the addresses that follow from it.
// Copies are written before registers, so an interrupt that pages the windows back from the
// copies at any sync point leaves the banks the sequence meant.
#pragma once

#include "logic/steps.h"

namespace logic::op {
namespace {

// MOV @#copy A,Ri; MOV @#copy B,Rj (8 bytes): keeps both bank copies.
inline void banks_save(u16 pc, int i, int j) {
    mov(at(ram::bank_a_copy), reg(i), static_cast<u16>(pc + 4));
    mov(at(ram::bank_b_copy), reg(j), static_cast<u16>(pc + 8));
}

// MOV Ri,@#copy A; MOV Rj,@#copy B; MOV @#copy A,@#1400; MOV @#copy B,@#1402 (20 bytes): puts
// back what banks_save kept, copies first, then the registers from the copies.
inline void banks_back(u16 pc, int i, int j) {
    mov(reg(i), at(ram::bank_a_copy), static_cast<u16>(pc + 4));
    mov(reg(j), at(ram::bank_b_copy), static_cast<u16>(pc + 8));
    mov(at(ram::bank_a_copy), at(io::BANK_A), static_cast<u16>(pc + 14));
    mov(at(ram::bank_b_copy), at(io::BANK_B), static_cast<u16>(pc + 20));
}

// CLR @#copy A; CLR @#1400; MOV #2000,R0; MOV R0,@#copy B; MOV R0,@#1402 (20 bytes): the
// object-type data, window A page 0x0000 and window B page 0x0400. R0 = 0x0400 afterwards.
inline void type_banks(u16 pc) {
    clr(at(ram::bank_a_copy), static_cast<u16>(pc + 4));
    clr(at(io::BANK_A), static_cast<u16>(pc + 8));
    mov(imm(0x0400), reg(0), static_cast<u16>(pc + 12));
    mov(reg(0), at(ram::bank_b_copy), static_cast<u16>(pc + 16));
    mov(reg(0), at(io::BANK_B), static_cast<u16>(pc + 20));
}

}  // namespace
}  // namespace logic::op
