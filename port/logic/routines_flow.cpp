// The low fixed program: power-on, attract mode and the main loop, per-frame work, division,
// delays, text, sprite lists, the skater's ground physics and contacts.
#include "logic/steps.h"

namespace logic {
namespace {

using namespace op;

constexpr u16 WAIT_VBLANK = 0x8D50;
constexpr u16 DIVIDE_EXT = 0x9034;

// F:9034: shift-and-subtract division of stack argument 3 (dividend) by argument 2 (divisor);
// argument 0 is the mode word: 0 returns the quotient, non-zero the remainder (with the
// dividend's sign). Division by 0 and of 0 give 0. The magnitudes are 15-bit: a dividend of
// -32768 gives quotient 0. R1-R5 are kept in the frame: mode at 14(SP), divisor at 18(SP),
// dividend at 20(SP).
//
// A divisor of -32768 keeps its sign after the negation, and with a dividend of magnitude
// 1-32767 the normalising loop shifts it to 0 and would never stop. Here the loop is left
// when the shift has made the divisor 0, and the routine goes on as after a quotient of 0, so
// the quotient is 0 and the remainder the dividend.
u16 divide_ext(const Args&) {
    c_save(4, 0x9038);                               // 9034 JSR R1,@#F162
    mov(idx(SP, 20), reg(1), 0x903C);                // 9038 MOV 20(SP),R1   dividend
    if (beq(0x90A2, 0x903E)) {                       // 903C BEQ 90A2
        clr(reg(0), 0x90A4);                         // 90A2 CLR R0
        c_restore(4);                                // 90A4 RTS PC
        return T.r[0];
    }
    mov(idx(SP, 18), reg(0), 0x9042);                // 903E MOV 18(SP),R0   divisor
    if (beq(0x90A2, 0x9044)) {                       // 9042 BEQ 90A2
        clr(reg(0), 0x90A4);                         // 90A2 CLR R0
        c_restore(4);                                // 90A4 RTS PC
        return T.r[0];
    }
    clr(reg(5), 0x9046);                             // 9044 CLR R5      divisor sign
    clr(reg(4), 0x9048);                             // 9046 CLR R4      dividend sign
    tst(reg(1), 0x904A);                             // 9048 TST R1
    if (!bge(0x9050, 0x904C)) {                      // 904A BGE 9050
        neg(reg(1), 0x904E);                         // 904C NEG R1
        inc(reg(4), 0x9050);                         // 904E INC R4
    }
    tst(reg(0), 0x9052);                             // 9050 TST R0
    if (!bge(0x9058, 0x9054)) {                      // 9052 BGE 9058
        neg(reg(0), 0x9056);                         // 9054 NEG R0
        inc(reg(5), 0x9058);                         // 9056 INC R5
    }
    clr(reg(3), 0x905A);                             // 9058 CLR R3      shift count
    bool shifted_out = false;
    for (;;) {
        cmp(reg(0), reg(1), 0x905C);                 // 905A CMP R0,R1
        if (bge(0x906A, 0x905E)) break;              // 905C BGE 906A
        bit(imm(0x4000), reg(0), 0x9062);            // 905E BIT #40000,R0
        if (bne(0x906A, 0x9064)) break;              // 9062 BNE 906A
        asl(reg(0), 0x9066);                         // 9064 ASL R0
        inc(reg(3), 0x9068);                         // 9066 INC R3
        if (T.r[0] == 0) {                           // the -32768 divisor: see above
            shifted_out = true;
            break;
        }
        br(0x905A);                                  // 9068 BR 905A
    }
    if (shifted_out) {
        T.r[2] = 0;
        T.r[3] = 0;
        resume_at(0x9080);
    } else {
        clr(reg(2), 0x906C);                         // 906A CLR R2      quotient
        for (;;) {
            asl(reg(2), 0x906E);                     // 906C ASL R2
            cmp(reg(1), reg(0), 0x9070);             // 906E CMP R1,R0
            if (!blt(0x9078, 0x9072)) {              // 9070 BLT 9078
                inc(reg(2), 0x9074);                 // 9072 INC R2
                sub(reg(0), reg(1), 0x9076);         // 9074 SUB R0,R1
                if (beq(0x9080, 0x9078)) break;      // 9076 BEQ 9080
            }
            dec(reg(3), 0x907A);                     // 9078 DEC R3
            if (bmi(0x9080, 0x907C)) break;          // 907A BMI 9080
            asr(reg(0), 0x907E);                     // 907C ASR R0
            br(0x906C);                              // 907E BR 906C
        }
    }
    tst(idx(SP, 14), 0x9084);                        // 9080 TST 14(SP)  mode
    if (!beq(0x9090, 0x9086)) {                      // 9084 BEQ 9090
        tst(reg(4), 0x9088);                         // 9086 TST R4
        if (!beq(0x908C, 0x908A))                    // 9088 BEQ 908C
            neg(reg(1), 0x908C);                     // 908A NEG R1
        mov(reg(1), reg(0), 0x908E);                 // 908C MOV R1,R0   remainder
        br(0x90A4);                                  // 908E BR 90A4
    } else {
        cmp(reg(4), reg(5), 0x9092);                 // 9090 CMP R4,R5
        if (!beq(0x9096, 0x9094))                    // 9092 BEQ 9096
            neg(reg(2), 0x9096);                     // 9094 NEG R2
        for (;;) {                                   // the places left when the loop stopped early
            dec(reg(3), 0x9098);                     // 9096 DEC R3
            if (bmi(0x909E, 0x909A)) break;          // 9098 BMI 909E
            asl(reg(2), 0x909C);                     // 909A ASL R2
            br(0x9096);                              // 909C BR 9096
        }
        mov(reg(2), reg(0), 0x90A0);                 // 909E MOV R2,R0   quotient
        br(0x90A4);                                  // 90A0 BR 90A4
    }
    c_restore(4);                                    // 90A4 RTS PC
    return T.r[0];
}

// F:90A6: stack argument 1 divided by argument 0; R0 = the quotient.
u16 divide(const Args&) {
    clr(pre(SP), 0x90A8);                            // 90A6 CLR -(SP)   mode 0
    jsr(0x90AC, DIVIDE_EXT);                         // 90A8 JSR PC,@#9034
    drop(0x90AC);                                    // 90AC TST (SP)+
    rts();                                           // 90AE RTS PC
    return T.r[0];
}

// F:90B0: the remainder of the same division; the mode word pushed is the PC, 0x90B2.
u16 modulo(const Args&) {
    mov(pc_reg(0x90B2), pre(SP), 0x90B2);            // 90B0 MOV PC,-(SP)
    jsr(0x90B6, DIVIDE_EXT);                         // 90B2 JSR PC,@#9034
    drop(0x90B6);                                    // 90B6 TST (SP)+
    rts();                                           // 90B8 RTS PC
    return T.r[0];
}

// F:8134: a fixed busy loop of 378 cycles; R0 = 0.
void short_delay() {
    mov(imm(20), reg(0), 0x8138);                    // 8134 MOV #20,R0
    while (sob(0, 0x8138, 0x813A)) {                 // 8138 SOB R0,8138
    }
    rts();                                           // 813A RTS PC
}

// F:8D74: waits for stack argument 0 vertical blanks (none for 0 or less). R1 preserved.
u16 wait_frames(const Args&) {
    mov(reg(1), pre(SP), 0x8D76);                    // 8D74 MOV R1,-(SP)
    mov(idx(SP, 4), reg(1), 0x8D7A);                 // 8D76 MOV 4(SP),R1
    if (!ble(0x8D82, 0x8D7C)) {                      // 8D7A BLE 8D82
        do {
            jsr(0x8D80, WAIT_VBLANK);                // 8D7C JSR PC,@#8D50
        } while (sob(1, 0x8D7C, 0x8D82));            // 8D80 SOB R1,8D7C
    }
    mov(post(SP), reg(1), 0x8D84);                   // 8D82 MOV (SP)+,R1
    rts();                                           // 8D84 RTS PC
    return T.r[0];
}

}  // namespace

// Registration table of this file's routines.
const Routine* routines_flow(int& count) {
    static const Routine table[] = {
        {"F", 0x9034, "divide_ext", divide_ext, nullptr, 0, 0},
        {"F", 0x90A6, "divide", divide, nullptr, 0, 0},
        {"F", 0x90B0, "modulo", modulo, nullptr, 0, 0},
        {"F", 0x8134, "short_delay", nullptr, short_delay, REGISTER, 0},
        {"F", 0x8D74, "wait_frames", wait_frames, nullptr, WAITS, 0},
    };
    count = static_cast<int>(std::size(table));
    return table;
}

}  // namespace logic
