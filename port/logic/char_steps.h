// The digit cells of the 2 x 2 fonts, F:8C5A-F:8C83: the body of draw_big_char, which
// draw_large_char also jumps into for '0'-'9'. R0 = the code on entry; the cells are
// text_attr | text_attr2 + 4 x (code - 48) + 0..3, top row at the cursor, bottom row 128 bytes
// below; the cursor moves two cells. The caller ends with its own restore chain.
#pragma once

#include "logic/steps.h"

namespace logic::op {
namespace {

inline void big_char_cells() {
    sub(imm(48), reg(0), 0x8C5E);                         // 8C5A SUB #60,R0
    asl(reg(0), 0x8C60);                                  // 8C5E ASL R0
    asl(reg(0), 0x8C62);                                  // 8C60 ASL R0
    bis(at(ram::text_attr), reg(0), 0x8C66);              // 8C62 BIS @#text_attr,R0
    mov(at(ram::text_cursor), reg(1), 0x8C6A);            // 8C66 MOV @#text_cursor,R1
    add(at(ram::text_attr2), reg(0), 0x8C6E);             // 8C6A ADD @#text_attr2,R0
    mov(reg(0), post(1), 0x8C70);                         // 8C6E MOV R0,(R1)+
    inc(reg(0), 0x8C72);                                  // 8C70 INC R0
    mov(reg(0), post(1), 0x8C74);                         // 8C72 MOV R0,(R1)+
    mov(reg(1), at(ram::text_cursor), 0x8C78);            // 8C74 MOV R1,@#text_cursor
    inc(reg(0), 0x8C7A);                                  // 8C78 INC R0
    mov(reg(0), idx(1, 124), 0x8C7E);                     // 8C7A MOV R0,174(R1)
    inc(reg(0), 0x8C80);                                  // 8C7E INC R0
    mov(reg(0), idx(1, 126), 0x8C84);                     // 8C80 MOV R0,176(R1)
}                                                         // 8C84 RTS PC into the restore chain

}  // namespace
}  // namespace logic::op
