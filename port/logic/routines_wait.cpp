// Waits and the sound-CPU exchange primitives.
#include "logic/steps.h"

namespace logic {
namespace {

using namespace op;

// F:8D50: clears vblank_flag and polls it until a vertical-blank handler bumps it, counting R0
// up once per pass (60 cycles a pass).
void wait_vblank() {
    clrb(at(ram::vblank_flag), 0x8D54);       // 8D50 CLRB @#vblank_flag
    for (;;) {
        tstb(at(ram::vblank_flag), 0x8D58);   // 8D54 TSTB @#vblank_flag
        if (bne(0x8D5E, 0x8D5A)) break;       // 8D58 BNE 8D5E
        inc(reg(0), 0x8D5C);                  // 8D5A INC R0
        br(0x8D54);                           // 8D5C BR 8D54
    }
    rts();                                    // 8D5E RTS PC
}

// F:DC24: stack argument 0 is the wanted fade level. Returns at once with Z set when the level
// is there already; otherwise stores the target and polls it until the fade job has made it
// negative (36 cycles a pass).
void wait_fade() {
    movb(at(ram::fade_level), reg(0), 0xDC28);      // DC24 MOVB @#fade_level,R0
    cmp(reg(0), idx(SP, 2), 0xDC2C);                // DC28 CMP R0,2(SP)
    if (!beq(0xDC3A, 0xDC2E)) {                     // DC2C BEQ DC3A
        movb(idx(SP, 2), at(ram::fade_target), 0xDC34);  // DC2E MOVB 2(SP),@#fade_target
        do {
            movb(at(ram::fade_target), reg(0), 0xDC38);  // DC34 MOVB @#fade_target,R0
        } while (bpl(0xDC34, 0xDC3A));                   // DC38 BPL DC34
    }
    rts();                                          // DC3A RTS PC
}

constexpr u16 FEED_WATCHDOG = 0x917C;

// F:8EA2: writes stack argument 0 into the command latch once the sound CPU has taken the
// previous command; 156 cycles a poll, error 5 after 65000 polls. Nothing is sent while an
// error is stored. R1 preserved.
u16 send_sound_command(const Args&) {
    mov(reg(1), pre(SP), 0x8EA4);                        // 8EA2 MOV R1,-(SP)
    tstb(at(ram::sound_error), 0x8EA8);                  // 8EA4 TSTB @#sound_error
    if (!bne(0x8ECE, 0x8EAA)) {                          // 8EA8 BNE 8ECE
        mov(imm(65000), reg(1), 0x8EAE);                 // 8EAA MOV #65000,R1
        for (;;) {
            bit(imm(0x20), at(io::SWITCHES), 0x8EB4);    // 8EAE BIT #40,@#1800
            if (beq(0x8EC8, 0x8EB6)) {                   // 8EB4 BEQ 8EC8
                mov(idx(SP, 4), at(io::SOUND_COMMAND), 0x8ECE);  // 8EC8 MOV 4(SP),@#1680
                break;
            }
            dec(reg(1), 0x8EB8);                         // 8EB6 DEC R1
            if (beq(0x8EC0, 0x8EBA)) {                   // 8EB8 BEQ 8EC0
                movb(imm(5), at(ram::sound_error), 0x8EC6);  // 8EC0 MOVB #5,@#sound_error
                br(0x8ECE);                              // 8EC6 BR 8ECE
                break;
            }
            jsr(0x8EBE, FEED_WATCHDOG);                  // 8EBA JSR PC,@#917C
            br(0x8EAE);                                  // 8EBE BR 8EAE
        }
    }
    mov(post(SP), reg(1), 0x8ED0);                       // 8ECE MOV (SP)+,R1
    rts();                                               // 8ED0 RTS PC
    return T.r[0];
}

// F:8ED2: one reply byte, zero-extended, or 0 with error 2 after 196,607 polls of 162 cycles
// (R1 counts down from 0; R2 counts the times it reaches 1). Returns 0 at once while an error
// is stored. R1-R3 are kept in the frame.
u16 read_sound_response(const Args&) {
    c_save(2, 0x8ED6);                                   // 8ED2 JSR R1,@#F144
    clr(reg(1), 0x8ED8);                                 // 8ED6 CLR R1
    tstb(at(ram::sound_error), 0x8EDC);                  // 8ED8 TSTB @#sound_error
    if (!bne(0x8EFE, 0x8EDE)) {                          // 8EDC BNE 8EFE
        mov(imm(3), reg(2), 0x8EE2);                     // 8EDE MOV #3,R2
        for (;;) {
            bit(imm(0x10), at(io::SWITCHES), 0x8EE8);    // 8EE2 BIT #20,@#1800
            if (bne(0x8F02, 0x8EEA)) {                   // 8EE8 BNE 8F02
                clr(reg(3), 0x8F04);                     // 8F02 CLR R3
                bisb(at(io::SOUND_REPLY), reg(3), 0x8F08);  // 8F04 BISB @#1C00,R3
                mov(reg(3), reg(0), 0x8F0A);             // 8F08 MOV R3,R0
                c_restore(2);                            // 8F0A RTS PC
                return T.r[0];
            }
            jsr(0x8EEE, FEED_WATCHDOG);                  // 8EEA JSR PC,@#917C
            dec(reg(1), 0x8EF0);                         // 8EEE DEC R1
            cmp(reg(1), imm(1), 0x8EF4);                 // 8EF0 CMP R1,#1
            if (bne(0x8EE2, 0x8EF6)) continue;           // 8EF4 BNE 8EE2
            if (!sob(2, 0x8EE2, 0x8EF8)) break;          // 8EF6 SOB R2,8EE2
        }
        movb(imm(2), at(ram::sound_error), 0x8EFE);      // 8EF8 MOVB #2,@#sound_error
    }
    clr(reg(0), 0x8F00);                                 // 8EFE CLR R0
    c_restore(2);                                        // 8F00 RTS PC
    return T.r[0];
}

}  // namespace

// Registration table of this file's routines.
const Routine* routines_wait(int& count) {
    static const Routine table[] = {
        {"F", 0x8D50, "wait_vblank", nullptr, wait_vblank, REGISTER | WAITS, 0},
        {"F", 0xDC24, "wait_fade", nullptr, wait_fade, REGISTER | WAITS, 0},
        {"F", 0x8EA2, "send_sound_command", send_sound_command, nullptr, WAITS, 0},
        {"F", 0x8ED2, "read_sound_response", read_sound_response, nullptr, WAITS, 0},
    };
    count = static_cast<int>(std::size(table));
    return table;
}

}  // namespace logic
