// Bank A, pages A5 and A7: the skater's movement, tricks, slopes and the downhill course, the
// town's music and the rolling and effect sounds.
#include "logic/steps.h"

namespace logic {
namespace {

using namespace op;

// Callees outside this file.
constexpr u16 MUL32 = 0x80FA;
constexpr u16 QUEUE_SOUND = 0x8E78;
constexpr u16 SEND_SOUND_COMMAND = 0x8EA2;
constexpr u16 READ_SOUND_RESPONSE = 0x8ED2;
constexpr u16 EXPECT_ANSWER_55 = 0x8F62;
constexpr u16 DIVIDE = 0x90A6;
constexpr u16 NEXT_RANDOM = 0x9152;
constexpr u16 SKATER_VELOCITY = 0x91A6;
constexpr u16 SKATER_MOTION_PARAMS = 0x9B82;
constexpr u16 DROP_TO_LEVEL = 0x9DE4;
constexpr u16 SLOPE_TABLE_VALUE = 0x9E52;
constexpr u16 SKATER_BOUNCE = 0x9E96;
constexpr u16 SKATER_DEFLECT = 0x9EEE;
constexpr u16 SKATER_TAKE_OFF = 0x9FB4;
constexpr u16 DIRECTION_BIT = 0xA2BE;
constexpr u16 SKATER_PHASE10 = 0xA45A;
constexpr u16 QUEUE_PIECE_COUNT = 0xB602;
constexpr u16 RESTART_OBJECT_ANIMATION = 0xC98E;
constexpr u16 RESET_SKATER_STATE = 0xE238;
constexpr u16 SKATER_ANIM_A = 0xE5D2;
constexpr u16 SKATER_ANIM_B = 0xE648;
constexpr u16 FOLD_DIRECTION = 0x4A0A;          // A5
constexpr u16 COPY_OBJECT0_VELOCITY = 0x5166;   // A5
constexpr u16 FRAME_DELTA_BONUS = 0x7E44;       // B3

// Entries of this file's routines that other routines here call.
constexpr u16 TRICK_FACING = 0x5388;
constexpr u16 TRICK_LANDING = 0x53A8;
constexpr u16 NEXT_TRICK_FRAME = 0x543E;
constexpr u16 TRICK_STEP = 0x5462;
constexpr u16 SLOPE_EVENT = 0x5844;
constexpr u16 ROLLING_SOUND = 0x5B46;

// Banks.
constexpr u16 PHYSICS_PAGE = 0x2C00;
constexpr u16 EFFECT_PAGE = 0x0400;
constexpr u16 PAGE_B1 = 0x1C00;
constexpr u16 PAGE_B3 = 0x3C00;
constexpr u16 TERRAIN_PAGE = 0x0C00;

// Tables of the physics page (window B, bank 0x2C00).
constexpr u16 DIRECTION_BY_ANGLE = 0x6000;   // byte per half stick angle
constexpr u16 SURFACE_DZ = 0x6AC8;           // word per surface row
constexpr u16 SURFACE_ROW_BASE = 0x79E8;     // word per (code ASR 3)
constexpr u16 TURN_SEQUENCE_ROWS = 0x7A08;   // word per (code ASR 3): address of 16 words
constexpr u16 SLOPE_SPEED_LIMIT = 0x7BE8;    // word per 4 x slope type + board
constexpr u16 SLOPE_GAIN = 0x7C28;           // word per slope type, every 16th frame
constexpr u16 SLOPE_GAIN_COURSE = 0x7C38;    // word per slope type, level 3
constexpr u16 COURSE_HEIGHT_TILES = 0x7C48;  // byte per height step
constexpr u16 FRICTION = 0x7C64;             // byte per board level
constexpr u16 COURSE_TOP_SPEED = 0x7C68;     // word per board level
constexpr u16 LAUNCH_VZ = 0x7C70;            // byte per shoes level
constexpr u16 TRICK_VZ_BASE = 0x7C74;        // byte per shoes level
constexpr u16 TRICK_VZ_LIMIT = 0x7C78;       // word per shoes level
constexpr u16 BACKWARD_KICK = 0x7C80;        // word per shoes level
constexpr u16 SPIN_RATE = 0x7CA0;            // byte per helmet level
constexpr u16 TURN_RATE = 0x7CC0;            // byte per speed class
constexpr u16 LEVEL_HEIGHT_STEP = 0x7CD0;    // byte per level
constexpr u16 COURSE_ZONE_TABLE = 0x7CD6;    // byte per mode x 8 + zone
constexpr u16 COURSE_MODE_HEIGHTS = 0x7D06;  // word per course mode
constexpr u16 TRICK_OFFSET = 0x7D12;         // signed byte per direction AND 7
constexpr u16 TRICK_FIRST_PHASE = 0x7D1A;    // byte per trick
constexpr u16 TRICK_EXIT = 0x7D2C;           // byte per trick
constexpr u16 TRICK_SEQUENCE = 0x7D3E;       // word per trick
constexpr u16 TRICK_ANIM_1 = 0x7D62;         // word per trick (+18 on a wall facing)
constexpr u16 TRICK_ANIM_2 = 0x7DAA;

// Tables of the effect page (window B, bank 0x0400).
constexpr u16 EFFECT_SOUND_TABLE = 0x6567;   // byte per object type

// Tables of page A5 and the fixed program.
constexpr u16 TRICK_DIVIDENDS = 0x525E;      // A5: word per speed class
constexpr u16 TOWN_AREA_TUNES = 0x5AF6;      // A5: byte per music area
constexpr u16 TOWN_RANDOM_TUNES = 0x5B04;    // A5: byte per random tune
constexpr u16 MOTION_MODE_OFFSETS = 0x5160;  // A5: skater_physics' dispatch on the motion mode
constexpr u16 TRICK_PHASES_A = 0x5814;       // A5: trick phases 64-69
constexpr u16 TRICK_PHASES_B = 0x5820;       // A5: trick phases 70-87
constexpr u16 COURSE_EVENT_OFFSETS = 0x5A3E; // A5: word per course event
constexpr u16 WORD_MASKS = 0xFC7C;           // word per bit number
constexpr u16 TERRAIN_HEIGHTS = 0xFCB0;      // word per height level
constexpr u16 DOWNHILL_DIRECTION = 0xFCD0;   // byte per terrain code shifted right 3

// Map-object slot 64's descriptor, tested by town_music.
constexpr u16 SLOT64_DESCRIPTOR = ram::map_slot_desc.at(64);

// ---------------------------------------------------------------------------------------------
// Sounds

// A5:5B46: moves rolling_sound_level 27 toward the speed's magnitude when they are 50 or more
// apart, queueing the rolling noise's start, rise, stop or fall.
u16 rolling_sound(const Args&) {
    c_save(2, 0x5B4A);                                      // 5B46 JSR R1,@#F144
    tstb(at(ram::skater_state), 0x5B4E);                    // 5B4A TSTB @#skater_state
    if (!bne(0x5BB8, 0x5B50)) {                             // 5B4E BNE 5BB8
        tstb(at(ram::skater_move_flags), 0x5B54);           // 5B50 TSTB @#skater_move_flags
        if (!bne(0x5BB8, 0x5B56)) {                         // 5B54 BNE 5BB8
            mov(at(ram::skater_speed), reg(1), 0x5B5A);     // 5B56 MOV @#skater_speed,R1
            if (!bpl(0x5B5E, 0x5B5C)) neg(reg(1), 0x5B5E);  // 5B5A BPL 5B5E; 5B5C NEG R1
            mov(reg(1), reg(2), 0x5B60);                    // 5B5E MOV R1,R2
            sub(at(ram::rolling_sound_level), reg(2), 0x5B64);  // 5B60 SUB @#level,R2
            mov(reg(2), reg(3), 0x5B66);                    // 5B64 MOV R2,R3
            if (!bpl(0x5B6A, 0x5B68)) neg(reg(3), 0x5B6A);  // 5B66 BPL 5B6A; 5B68 NEG R3
            cmp(reg(3), imm(50), 0x5B6E);                   // 5B6A CMP R3,#50
            if (!blt(0x5BB8, 0x5B70)) {                     // 5B6E BLT 5BB8
                tst(reg(2), 0x5B72);                        // 5B70 TST R2
                if (!bmi(0x5B92, 0x5B74)) {                 // 5B72 BMI 5B92
                    tst(at(ram::rolling_sound_level), 0x5B78);   // 5B74 TST @#level
                    if (bgt(0x5B80, 0x5B7A)) {              // 5B78 BGT 5B80
                        mov(imm(0x48), pre(SP), 0x5B84);    // 5B80 MOV #48,-(SP)
                    } else {
                        mov(imm(0x46), pre(SP), 0x5B7E);    // 5B7A MOV #46,-(SP)
                        br(0x5B84);                         // 5B7E BR 5B84
                    }
                    jsr(0x5B88, QUEUE_SOUND);               // 5B84 JSR PC,@#8E78
                    drop(0x5B88);                           // 5B88 TST (SP)+
                    add(imm(27), at(ram::rolling_sound_level), 0x5B90);  // 5B8A ADD #27,@#level
                    br(0x5BB8);                             // 5B90 BR 5BB8
                } else {
                    sub(imm(27), at(ram::rolling_sound_level), 0x5B98);  // 5B92 SUB #27,@#level
                    cmp(reg(1), imm(128), 0x5B9C);          // 5B98 CMP R1,#128
                    bool stop = false;
                    if (!bge(0x5BAE, 0x5B9E)) {             // 5B9C BGE 5BAE
                        tst(at(ram::rolling_sound_level), 0x5BA2);  // 5B9E TST @#level
                        stop = !beq(0x5BAE, 0x5BA4);        // 5BA2 BEQ 5BAE
                    }
                    if (stop) {
                        clr(at(ram::rolling_sound_level), 0x5BA8);  // 5BA4 CLR @#level
                        mov(imm(0x53), pre(SP), 0x5BAC);    // 5BA8 MOV #53,-(SP)
                        br(0x5BB2);                         // 5BAC BR 5BB2
                    } else {
                        mov(imm(0x49), pre(SP), 0x5BB2);    // 5BAE MOV #49,-(SP)
                    }
                    jsr(0x5BB6, QUEUE_SOUND);               // 5BB2 JSR PC,@#8E78
                    drop(0x5BB6);                           // 5BB6 TST (SP)+
                }
            }
        }
    }
    c_restore(2);                                           // 5BB8 RTS PC
    return T.r[0];
}

// A5:5BD2: in the town, queues the tune of the music area that the view is in when it changed,
// and every 256 frames asks the sound CPU (command 0x0D) whether music plays; with answer 0 it
// queues a random tune not yet played from the mask in town_tune_mask.
void town_music() {
    tstb(at(ram::level), 0x5BD6);                           // 5BD2 TSTB @#level
    if (bne(0x5CB8, 0x5BD8)) {                              // 5BD6 BNE 5CB8
        rts();                                              // 5CB8 RTS PC
        return;
    }
    mov(at(ram::view_window), reg(1), 0x5BDC);              // 5BD8 MOV @#view x,R1
    mov(at(ram::view_window + 4), reg(0), 0x5BE0);          // 5BDC MOV @#view y,R0
    if (!bpl(0x5BEA, 0x5BE2)) {                             // 5BE0 BPL 5BEA
        add(imm(80), reg(1), 0x5BE6);                       // 5BE2 ADD #80,R1
        add(imm(12), reg(0), 0x5BEA);                       // 5BE6 ADD #12,R0
    }
    mov(reg(1), reg(2), 0x5BEC);                            // 5BEA MOV R1,R2
    sub(imm(144), reg(2), 0x5BF0);                          // 5BEC SUB #144,R2
    if (!bpl(0x5BF4, 0x5BF2)) neg(reg(2), 0x5BF4);          // 5BF0 BPL 5BF4; 5BF2 NEG R2
    asr(reg(2), 0x5BF6);                                    // 5BF4 ASR R2
    asr(reg(2), 0x5BF8);                                    // 5BF6 ASR R2
    asr(reg(2), 0x5BFA);                                    // 5BF8 ASR R2
    asr(reg(2), 0x5BFC);                                    // 5BFA ASR R2
    mov(reg(2), reg(1), 0x5BFE);                            // 5BFC MOV R2,R1
    mov(reg(0), reg(2), 0x5C00);                            // 5BFE MOV R0,R2
    sub(imm(5), reg(2), 0x5C04);                            // 5C00 SUB #5,R2
    if (!bpl(0x5C08, 0x5C06)) neg(reg(2), 0x5C08);          // 5C04 BPL 5C08; 5C06 NEG R2
    asl(reg(2), 0x5C0A);                                    // 5C08 ASL R2
    mov(reg(2), reg(0), 0x5C0C);                            // 5C0A MOV R2,R0
    cmp(reg(1), reg(0), 0x5C0E);                            // 5C0C CMP R1,R0
    if (!bgt(0x5C12, 0x5C10)) mov(reg(0), reg(1), 0x5C12);  // 5C0E BGT 5C12; 5C10 MOV R0,R1
    cmp(reg(1), imm(13), 0x5C16);                           // 5C12 CMP R1,#13
    if (!ble(0x5C1C, 0x5C18)) mov(imm(13), reg(1), 0x5C1C); // 5C16 BLE 5C1C; 5C18 MOV #13,R1
    clr(reg(0), 0x5C1E);                                    // 5C1C CLR R0
    bisb(at(ram::music_state), reg(0), 0x5C22);             // 5C1E BISB @#music_state,R0
    cmp(reg(1), reg(0), 0x5C24);                            // 5C22 CMP R1,R0
    if (!beq(0x5C36, 0x5C26)) {                             // 5C24 BEQ 5C36
        clr(pre(SP), 0x5C28);                               // 5C26 CLR -(SP)
        movb(idx(1, TOWN_AREA_TUNES), ind(SP), 0x5C2C);     // 5C28 MOVB 5AF6(R1),(SP)
        jsr(0x5C30, QUEUE_SOUND);                           // 5C2C JSR PC,@#8E78
        movb(reg(1), at(ram::music_state), 0x5C34);         // 5C30 MOVB R1,@#music_state
        drop(0x5C34);                                       // 5C34 TST (SP)+
    }
    tstb(at(ram::frame_count), 0x5C3A);                     // 5C36 TSTB @#frame_count
    if (bne(0x5CB8, 0x5C3C)) {                              // 5C3A BNE 5CB8
        rts();                                              // 5CB8 RTS PC
        return;
    }
    mov(imm(0xE0), reg(0), 0x5C40);                         // 5C3C MOV #E0,R0
    mtps(0, 0x5C42);                                        // 5C40 MTPS R0
    mov(imm(0x0D), pre(SP), 0x5C46);                        // 5C42 MOV #0D,-(SP)
    jsr(0x5C4A, SEND_SOUND_COMMAND);                        // 5C46 JSR PC,@#8EA2
    jsr(0x5C4E, READ_SOUND_RESPONSE);                       // 5C4A JSR PC,@#8ED2
    mov(reg(0), reg(1), 0x5C50);                            // 5C4E MOV R0,R1
    jsr(0x5C54, EXPECT_ANSWER_55);                          // 5C50 JSR PC,@#8F62
    clr(reg(0), 0x5C56);                                    // 5C54 CLR R0
    mtps(0, 0x5C58);                                        // 5C56 MTPS R0
    tst(reg(1), 0x5C5A);                                    // 5C58 TST R1
    if (!bne(0x5CB6, 0x5C5C)) {                             // 5C5A BNE 5CB6
        tstb(at(ram::town_tune_mask), 0x5C60);              // 5C5C TSTB @#town_tune_mask
        if (!bne(0x5C68, 0x5C62))                           // 5C60 BNE 5C68
            set_b(ram::town_tune_mask, 0xFF, 0x5C68);       // 5C62 MOVB #FF,@#town_tune_mask
        jsr(0x5C6C, NEXT_RANDOM);                           // 5C68 JSR PC,@#9152
        // The first tune from R0 AND 7 on whose mask the free bits meet.
        for (;;) {
            mov(reg(0), reg(1), 0x5C6E);                    // 5C6C MOV R0,R1
            bic(imm(0xFFF8), reg(1), 0x5C72);               // 5C6E BIC #FFF8,R1
            mov(reg(1), reg(2), 0x5C74);                    // 5C72 MOV R1,R2
            asl(reg(2), 0x5C76);                            // 5C74 ASL R2
            bitb(idx(2, WORD_MASKS), at(ram::town_tune_mask), 0x5C7C);  // 5C76 BITB FC7C(R2),@#mask
            if (bne(0x5C84, 0x5C7E)) break;                 // 5C7C BNE 5C84
            mov(reg(1), reg(0), 0x5C80);                    // 5C7E MOV R1,R0
            inc(reg(0), 0x5C82);                            // 5C80 INC R0
            br(0x5C6C);                                     // 5C82 BR 5C6C
        }
        bicb(idx(2, WORD_MASKS), at(ram::town_tune_mask), 0x5C8A);  // 5C84 BICB FC7C(R2),@#mask
        movb(idx(1, TOWN_RANDOM_TUNES), reg(1), 0x5C8E);    // 5C8A MOVB 5B04(R1),R1
        bic(imm(0xFF00), reg(1), 0x5C92);                   // 5C8E BIC #FF00,R1
        mov(reg(1), ind(SP), 0x5C94);                       // 5C92 MOV R1,(SP)
        jsr(0x5C98, QUEUE_SOUND);                           // 5C94 JSR PC,@#8E78
        tstb(at(ram::music_state + 1), 0x5C9C);             // 5C98 TSTB @#music_state+1
        if (!bne(0x5CB6, 0x5C9E)) {                         // 5C9C BNE 5CB6
            tst(at(SLOT64_DESCRIPTOR), 0x5CA2);             // 5C9E TST @#slot 64 descriptor
            if (!bpl(0x5CB2, 0x5CA4)) {                     // 5CA2 BPL 5CB2
                mov(imm(64), ind(SP), 0x5CA8);              // 5CA4 MOV #64,(SP)
                mov(imm(5), pre(SP), 0x5CAC);               // 5CA8 MOV #5,-(SP)
                jsr(0x5CB0, RESTART_OBJECT_ANIMATION);      // 5CAC JSR PC,@#C98E
                drop(0x5CB0);                               // 5CB0 TST (SP)+
            }
            incb(at(ram::music_state + 1), 0x5CB6);         // 5CB2 INCB @#music_state+1
        }
    }
    drop(0x5CB6);                                           // 5CB6 TST (SP)+
    rts();                                                  // 5CB8 RTS PC
}

// A5:5D08: stack argument 0 is an object type; when its effect sound is in one of the two
// effect slots, frees the slot and queues that slot's stop (0x70 current, 0x76 next). Leaves
// window B on the effect page.
u16 stop_effect_sound(const Args&) {
    mov(reg(1), pre(SP), 0x5D0A);                           // 5D08 MOV R1,-(SP)
    select_bank_b(0x5D0A, EFFECT_PAGE);                     // 5D0A MOV #0400,R0 ...
    mov(idx(SP, 4), reg(0), 0x5D1A);                        // 5D16 MOV 4(SP),R0
    movb(idx(0, EFFECT_SOUND_TABLE), reg(0), 0x5D1E);       // 5D1A MOVB 6567(R0),R0
    bic(imm(0xFF00), reg(0), 0x5D22);                       // 5D1E BIC #FF00,R0
    if (!beq(0x5D48, 0x5D24)) {                             // 5D22 BEQ 5D48
        cmpb(reg(0), at(ram::effect_sounds), 0x5D28);       // 5D24 CMPB R0,@#effect_sounds
        if (!bne(0x5D34, 0x5D2A)) {                         // 5D28 BNE 5D34
            clrb(at(ram::effect_sounds), 0x5D2E);           // 5D2A CLRB @#effect_sounds
            mov(imm(0x70), pre(SP), 0x5D32);                // 5D2E MOV #70,-(SP)
            br(0x5D42);                                     // 5D32 BR 5D42
            jsr(0x5D46, QUEUE_SOUND);                       // 5D42 JSR PC,@#8E78
            drop(0x5D46);                                   // 5D46 TST (SP)+
        } else {
            cmpb(reg(0), at(ram::effect_sounds + 1), 0x5D38);   // 5D34 CMPB R0,@#effect_sounds+1
            if (!bne(0x5D48, 0x5D3A)) {                     // 5D38 BNE 5D48
                clrb(at(ram::effect_sounds + 1), 0x5D3E);   // 5D3A CLRB @#effect_sounds+1
                mov(imm(0x76), pre(SP), 0x5D42);            // 5D3E MOV #76,-(SP)
                jsr(0x5D46, QUEUE_SOUND);                   // 5D42 JSR PC,@#8E78
                drop(0x5D46);                               // 5D46 TST (SP)+
            }
        }
    }
    mov(post(SP), reg(1), 0x5D4A);                          // 5D48 MOV (SP)+,R1
    rts();                                                  // 5D4A RTS PC
    return T.r[0];
}

// ---------------------------------------------------------------------------------------------
// Speed projection, velocity direction and the motion of objects 0-3 (page A7)

// A7:410C: skater_speed = (vz1 dz + (3 (vx0 dx + 2 vy0 dy)) / 4) / 4096 in 32 bits, the
// quotients rounded down; mul32_result's high word is left holding the total's.
u16 project_speed(const Args&) {
    c_save(2, 0x4110);                                      // 410C JSR R1,@#F144
    mov(at(ram::slope_vector + 2), pre(SP), 0x4114);        // 4110 MOV @#dy,-(SP)
    mov(at(ram::obj_vy), pre(SP), 0x4118);                  // 4114 MOV @#vy0,-(SP)
    jsr(0x411C, MUL32);                                     // 4118 JSR PC,@#80FA
    mov(at(ram::mul32_result), reg(3), 0x4120);             // 411C MOV @#product,R3
    mov(at(ram::mul32_result + 2), reg(2), 0x4124);         // 4120 MOV @#product+2,R2
    asl(reg(3), 0x4126);                                    // 4124 ASL R3
    rol(reg(2), 0x4128);                                    // 4126 ROL R2
    mov(at(ram::slope_vector), idx(SP, 2), 0x412E);         // 4128 MOV @#dx,2(SP)
    mov(at(ram::obj_vx), ind(SP), 0x4132);                  // 412E MOV @#vx0,(SP)
    jsr(0x4136, MUL32);                                     // 4132 JSR PC,@#80FA
    add(reg(3), at(ram::mul32_result), 0x413A);             // 4136 ADD R3,@#product
    adc(at(ram::mul32_result + 2), 0x413E);                 // 413A ADC @#product+2
    add(reg(2), at(ram::mul32_result + 2), 0x4142);         // 413E ADD R2,@#product+2
    mov(at(ram::mul32_result), reg(3), 0x4146);             // 4142 MOV @#product,R3
    mov(at(ram::mul32_result + 2), reg(2), 0x414A);         // 4146 MOV @#product+2,R2
    asl(reg(3), 0x414C);                                    // 414A ASL R3
    rol(reg(2), 0x414E);                                    // 414C ROL R2
    add(at(ram::mul32_result), reg(3), 0x4152);             // 414E ADD @#product,R3
    adc(reg(2), 0x4154);                                    // 4152 ADC R2
    add(at(ram::mul32_result + 2), reg(2), 0x4158);         // 4154 ADD @#product+2,R2
    asr(reg(2), 0x415A);                                    // 4158 ASR R2
    ror(reg(3), 0x415C);                                    // 415A ROR R3
    asr(reg(2), 0x415E);                                    // 415C ASR R2
    ror(reg(3), 0x4160);                                    // 415E ROR R3
    mov(at(ram::slope_vector + 4), idx(SP, 2), 0x4166);     // 4160 MOV @#dz,2(SP)
    mov(at(ram::obj_vz + 2), ind(SP), 0x416A);              // 4166 MOV @#vz1,(SP)
    jsr(0x416E, MUL32);                                     // 416A JSR PC,@#80FA
    add(at(ram::mul32_result), reg(3), 0x4172);             // 416E ADD @#product,R3
    adc(reg(2), 0x4174);                                    // 4172 ADC R2
    add(at(ram::mul32_result + 2), reg(2), 0x4178);         // 4174 ADD @#product+2,R2
    mov(reg(2), at(ram::mul32_result + 2), 0x417C);         // 4178 MOV R2,@#product+2
    drop2(0x417C);                                          // 417C CMP (SP)+,(SP)+
    for (u16 pc = 0x417E; pc < 0x418E; pc = static_cast<u16>(pc + 4)) {
        asl(reg(3), static_cast<u16>(pc + 2));              // 417E.. ASL R3
        rol(reg(2), static_cast<u16>(pc + 4));              // 4180.. ROL R2
    }
    mov(reg(2), at(ram::skater_speed), 0x4192);             // 418E MOV R2,@#skater_speed
    c_restore(2);                                           // 4192 RTS PC
    return T.r[0];
}

// A7:4A66: skater_direction = the direction of object 0's velocity, from the slope 16 vy / vx.
u16 velocity_direction(const Args&) {
    c_save(1, 0x4A6A);                                      // 4A66 JSR R1,@#F138
    mov(at(ram::obj_vx), reg(1), 0x4A6E);                   // 4A6A MOV @#vx0,R1
    if (!bne(0x4A80, 0x4A70)) {                             // 4A6E BNE 4A80
        mov(imm(4), reg(2), 0x4A74);                        // 4A70 MOV #4,R2
        tst(at(ram::obj_vy), 0x4A78);                       // 4A74 TST @#vy0
        if (!bgt(0x4AE8, 0x4A7A)) {                         // 4A78 BGT 4AE8
            mov(imm(12), reg(2), 0x4A7E);                   // 4A7A MOV #12,R2
            br(0x4AE8);                                     // 4A7E BR 4AE8
        }
    } else {
        mov(at(ram::obj_vy), reg(2), 0x4A84);               // 4A80 MOV @#vy0,R2
        asl(reg(2), 0x4A86);                                // 4A84 ASL R2
        asl(reg(2), 0x4A88);                                // 4A86 ASL R2
        asl(reg(2), 0x4A8A);                                // 4A88 ASL R2
        asl(reg(2), 0x4A8C);                                // 4A8A ASL R2
        mov(reg(2), pre(SP), 0x4A8E);                       // 4A8C MOV R2,-(SP)
        mov(reg(1), pre(SP), 0x4A90);                       // 4A8E MOV R1,-(SP)
        jsr(0x4A94, DIVIDE);                                // 4A90 JSR PC,@#90A6
        mov(reg(0), reg(1), 0x4A96);                        // 4A94 MOV R0,R1    q
        if (!bpl(0x4A9A, 0x4A98)) neg(reg(0), 0x4A9A);      // 4A96 BPL 4A9A; 4A98 NEG R0
        if (!bne(0x4AA8, 0x4A9C)) {                         // 4A9A BNE 4AA8
            clr(reg(2), 0x4A9E);                            // 4A9C CLR R2
            tst(ind(SP), 0x4AA0);                           // 4A9E TST (SP)     vx
            if (!bgt(0x4AD4, 0x4AA2)) {                     // 4AA0 BGT 4AD4
                mov(imm(8), reg(2), 0x4AA6);                // 4AA2 MOV #8,R2
                br(0x4AD4);                                 // 4AA6 BR 4AD4
            }
        } else {
            clr(reg(2), 0x4AAA);                            // 4AA8 CLR R2
            // The direction's distance from the x axis by the slope's size.
            constexpr u16 LIMITS[4] = {2, 6, 13, 50};
            u16 pc = 0x4AAA;
            bool done = false;
            for (u16 limit : LIMITS) {
                cmp(reg(0), imm(limit), static_cast<u16>(pc + 4));   // CMP R0,#limit
                if (ble(0x4ACA, static_cast<u16>(pc + 6))) {         // BLE 4ACA
                    done = true;
                    break;
                }
                inc(reg(2), static_cast<u16>(pc + 8));               // INC R2
                pc = static_cast<u16>(pc + 8);
            }
            (void)done;
            tst(reg(1), 0x4ACC);                            // 4ACA TST R1
            if (!bpl(0x4AD4, 0x4ACE)) {                     // 4ACC BPL 4AD4
                neg(reg(2), 0x4AD0);                        // 4ACE NEG R2
                add(imm(8), reg(2), 0x4AD4);                // 4AD0 ADD #8,R2
            }
        }
        tst(at(ram::obj_vy), 0x4AD8);                       // 4AD4 TST @#vy0
        if (!bpl(0x4AE6, 0x4ADA)) {                         // 4AD8 BPL 4AE6
            tst(reg(1), 0x4ADC);                            // 4ADA TST R1
            if (!beq(0x4AE6, 0x4ADE)) {                     // 4ADC BEQ 4AE6
                add(imm(8), reg(2), 0x4AE2);                // 4ADE ADD #8,R2
                bic(imm(0xFFF0), reg(2), 0x4AE6);           // 4AE2 BIC #FFF0,R2
            }
        }
        drop2(0x4AE6);                                      // 4AE6 CMP (SP)+,(SP)+
    }
    movb(reg(2), at(ram::skater_direction), 0x4AEC);        // 4AE8 MOVB R2,@#skater_direction
    c_restore(1);                                           // 4AEC RTS PC
    return T.r[0];
}

// A7:4098: objects 3 down to 0 move by their velocities on x, y and height. The fraction bytes
// add as unsigned bytes and their carry is dropped unless the sub-pixel fix is on.
void move_objects_0_3() {
    struct Axis {
        u16 velocity_fraction, position_fraction, velocity, position;
    };
    static constexpr Axis AXES[3] = {
        {ram::obj_frac_vx, ram::obj_frac_x, ram::obj_vx, ram::obj_x},
        {ram::obj_frac_vy, ram::obj_frac_y, ram::obj_vy, ram::obj_y},
        {ram::obj_frac_vz, ram::obj_frac_height, ram::obj_vz, ram::obj_height},
    };
    mov(imm(3), reg(0), 0x409C);                            // 4098 MOV #3,R0
    do {
        mov(reg(0), reg(1), 0x409E);                        // 409C MOV R0,R1
        asl(reg(1), 0x40A0);                                // 409E ASL R1
        u16 pc = 0x40A0;
        for (const Axis& a : AXES) {
            clr(reg(3), static_cast<u16>(pc + 2));                          // CLR R3
            bisb(idx(0, a.velocity_fraction), reg(3), static_cast<u16>(pc + 6));  // BISB vf(R0),R3
            clr(reg(2), static_cast<u16>(pc + 8));                          // CLR R2
            bisb(idx(0, a.position_fraction), reg(2), static_cast<u16>(pc + 12)); // BISB pf(R0),R2
            add(reg(2), reg(3), static_cast<u16>(pc + 14));                 // ADD R2,R3
            movb(reg(3), idx(0, a.position_fraction), static_cast<u16>(pc + 18));  // MOVB R3,pf(R0)
            if (g_fix_subpixel_carry && (T.r[3] & 0x100)) {
                const u16 p = static_cast<u16>(a.position + T.r[1]);
                t11rt::ww(p, static_cast<u16>(t11rt::rw(p) + 1));
            }
            add(idx(1, a.velocity), idx(1, a.position), static_cast<u16>(pc + 24));  // ADD v(R1),p(R1)
            pc = static_cast<u16>(pc + 24);
        }
        dec(reg(0), 0x40EA);                                // 40E8 DEC R0
    } while (bpl(0x409C, 0x40EC));                          // 40EA BPL 409C
    rts();                                                  // 40EC RTS PC
}

// ---------------------------------------------------------------------------------------------
// Crash slide and get-up (page A7)

// A7:50F8: runs getup_timer down; a sliding skater (state 1) slows on flat ground or turns
// down the slope and gets up when the timer ends; a held skater (state 2) stands still until
// then.
void fallen_skater() {
    movb(at(ram::skater_state), reg(1), 0x50FC);            // 50F8 MOVB @#skater_state,R1
    if (beq(0x51DC, 0x50FE)) {                              // 50FC BEQ 51DC
        rts();                                              // 51DC RTS PC
        return;
    }
    tst(at(ram::getup_timer), 0x5102);                      // 50FE TST @#getup_timer
    if (!beq(0x5108, 0x5104)) dec(at(ram::getup_timer), 0x5108);  // 5102 BEQ 5108; 5104 DEC
    cmpb(reg(1), imm(1), 0x510C);                           // 5108 CMPB R1,#1
    if (!bne(0x5190, 0x510E)) {                             // 510C BNE 5190
        cmp(at(ram::push), imm(0x0380), 0x5114);            // 510E CMP @#push,#0380
        if (!blt(0x5120, 0x5116)) {                         // 5114 BLT 5120
            tst(at(ram::getup_timer), 0x511A);              // 5116 TST @#getup_timer
            if (!beq(0x5120, 0x511C)) dec(at(ram::getup_timer), 0x5120);  // 511A BEQ; 511C DEC
        }
        tst(at(ram::getup_timer), 0x5124);                  // 5120 TST @#getup_timer
        if (!bne(0x5140, 0x5126)) {                         // 5124 BNE 5140
            mov(imm(2), pre(SP), 0x512A);                   // 5126 MOV #2,-(SP)
            mov(imm(2), pre(SP), 0x512E);                   // 512A MOV #2,-(SP)
            jsr(0x5132, QUEUE_PIECE_COUNT);                 // 512E JSR PC,@#B602
            clrb(at(ram::skater_state), 0x5136);            // 5132 CLRB @#skater_state
            mov(imm(0x55), ind(SP), 0x513A);                // 5136 MOV #55,(SP)
            jsr(0x513E, QUEUE_SOUND);                       // 513A JSR PC,@#8E78
            drop2(0x513E);                                  // 513E CMP (SP)+,(SP)+
        }
        movb(at(ram::terrain_code), reg(0), 0x5144);        // 5140 MOVB @#terrain_code,R0
        bic(imm(0xFFF8), reg(0), 0x5148);                   // 5144 BIC #FFF8,R0
        if (!bne(0x516A, 0x514A)) {                         // 5148 BNE 516A
            tstb(at(ram::skater_motion_mode), 0x514E);      // 514A TSTB @#motion_mode
            if (!bne(0x51D2, 0x5150)) {                     // 514E BNE 51D2
                sub(imm(20), at(ram::skater_speed), 0x5156);    // 5150 SUB #20,@#skater_speed
                bool stop = beq(0x515A, 0x5158);            // 5156 BEQ 515A
                if (!stop) stop = !bpl(0x51D2, 0x515A);     // 5158 BPL 51D2
                if (stop) {
                    clr(at(ram::skater_speed), 0x515E);     // 515A CLR @#skater_speed
                    mov(imm(0x55), pre(SP), 0x5162);        // 515E MOV #55,-(SP)
                    jsr(0x5166, QUEUE_SOUND);               // 5162 JSR PC,@#8E78
                    drop(0x5166);                           // 5166 TST (SP)+
                    br(0x51D2);                             // 5168 BR 51D2
                }
            }
        } else {
            movb(at(ram::terrain_code), reg(0), 0x516E);    // 516A MOVB @#terrain_code,R0
            bic(imm(0xFF00), reg(0), 0x5172);               // 516E BIC #FF00,R0
            asr(reg(0), 0x5174);                            // 5172 ASR R0
            asr(reg(0), 0x5176);                            // 5174 ASR R0
            asr(reg(0), 0x5178);                            // 5176 ASR R0
            movb(idx(0, DOWNHILL_DIRECTION), reg(0), 0x517C);   // 5178 MOVB FCD0(R0),R0
            cmpb(reg(0), at(ram::skater_direction), 0x5180);    // 517C CMPB R0,@#direction
            if (!beq(0x51D2, 0x5182)) {                     // 5180 BEQ 51D2
                movb(reg(0), at(ram::skater_direction), 0x5186);  // 5182 MOVB R0,@#direction
                movb(reg(0), at(ram::skater_facing), 0x518A);     // 5186 MOVB R0,@#facing
                jsr(0x518E, SKATER_MOTION_PARAMS);          // 518A JSR PC,@#9B82
                br(0x51D2);                                 // 518E BR 51D2
            }
        }
    } else {
        cmpb(reg(1), imm(2), 0x5194);                       // 5190 CMPB R1,#2
        if (!bne(0x51D2, 0x5196)) {                         // 5194 BNE 51D2
            clr(at(ram::skater_speed), 0x519A);             // 5196 CLR @#skater_speed
            tst(at(ram::getup_timer), 0x519E);              // 519A TST @#getup_timer
            if (!bne(0x51D2, 0x51A0)) {                     // 519E BNE 51D2
                set_b(ram::wall_state, 63, 0x51A6);         // 51A0 MOVB #63,@#wall_state
                clrb(at(ram::skater_state), 0x51AA);        // 51A6 CLRB @#skater_state
                movb(at(ram::terrain_code), reg(0), 0x51AE);    // 51AA MOVB @#terrain_code,R0
                bic(imm(0xFFF8), reg(0), 0x51B2);           // 51AE BIC #FFF8,R0
                cmp(reg(0), imm(4), 0x51B6);                // 51B2 CMP R0,#4
                if (!bcs(0x51D2, 0x51B8)) {                 // 51B6 BLO 51D2
                    set_b(ram::skater_flags + 5, 127, 0x51BE);  // 51B8 MOVB #127,@#flags+5
                    movb(at(ram::terrain_code), reg(0), 0x51C2);    // 51BE MOVB @#terrain_code,R0
                    bic(imm(0xFF00), reg(0), 0x51C6);       // 51C2 BIC #FF00,R0
                    asr(reg(0), 0x51C8);                    // 51C6 ASR R0
                    asr(reg(0), 0x51CA);                    // 51C8 ASR R0
                    asr(reg(0), 0x51CC);                    // 51CA ASR R0
                    movb(idx(0, DOWNHILL_DIRECTION), at(ram::skater_direction), 0x51D2);  // 51CC MOVB FCD0(R0),@#direction
                }
            }
        }
    }
    tstb(at(ram::skater_state), 0x51D6);                    // 51D2 TSTB @#skater_state
    if (!bne(0x51DC, 0x51D8)) jsr(0x51DC, RESET_SKATER_STATE);  // 51D6 BNE 51DC; 51D8 JSR E238
    rts();                                                  // 51DC RTS PC
}

// ---------------------------------------------------------------------------------------------
// Slope tables (page A5)

// A5:51EE: stack argument 0 is a surface code; R0 = the skater's dz less the dz of that
// surface in his rolling direction. Window B ends on the terrain page.
u16 slope_height(const Args&) {
    c_save(1, 0x51F2);                                      // 51EE JSR R1,@#F138
    select_bank_b(0x51F2, PHYSICS_PAGE);                    // 51F2 MOV #2C00,R0 ...
    mov(idx(SP, 8), reg(1), 0x5202);                        // 51FE MOV 8(SP),R1     code
    movb(at(ram::skater_direction), reg(2), 0x5206);        // 5202 MOVB @#direction,R2
    mov(reg(1), reg(0), 0x5208);                            // 5206 MOV R1,R0
    bic(imm(0xFFF8), reg(0), 0x520C);                       // 5208 BIC #FFF8,R0
    if (!beq(0x523A, 0x520E)) {                             // 520C BEQ 523A
        cmp(reg(0), imm(7), 0x5212);                        // 520E CMP R0,#7
        if (!bne(0x5224, 0x5214)) {                         // 5212 BNE 5224
            mov(reg(1), reg(0), 0x5216);                    // 5214 MOV R1,R0
            bic(imm(0xFFC7), reg(0), 0x521A);               // 5216 BIC #FFC7,R0
            asl(reg(0), 0x521C);                            // 521A ASL R0
            add(reg(0), reg(2), 0x521E);                    // 521C ADD R0,R2
            add(imm(544), reg(2), 0x5222);                  // 521E ADD #544,R2
            br(0x523A);                                     // 5222 BR 523A
        } else {
            asl(reg(0), 0x5226);                            // 5224 ASL R0
            asl(reg(0), 0x5228);                            // 5226 ASL R0
            asl(reg(0), 0x522A);                            // 5228 ASL R0
            asl(reg(0), 0x522C);                            // 522A ASL R0
            add(reg(0), reg(2), 0x522E);                    // 522C ADD R0,R2
            asr(reg(1), 0x5230);                            // 522E ASR R1
            asr(reg(1), 0x5232);                            // 5230 ASR R1
            asr(reg(1), 0x5234);                            // 5232 ASR R1
            asl(reg(1), 0x5236);                            // 5234 ASL R1
            add(idx(1, SURFACE_ROW_BASE), reg(2), 0x523A);  // 5236 ADD 79E8(R1),R2
        }
    }
    asl(reg(2), 0x523C);                                    // 523A ASL R2
    mov(at(ram::slope_vector + 4), reg(0), 0x5240);         // 523C MOV @#dz,R0
    sub(idx(2, SURFACE_DZ), reg(0), 0x5244);                // 5240 SUB 6AC8(R2),R0
    mov(imm(TERRAIN_PAGE), reg(1), 0x5248);                 // 5244 MOV #0C00,R1
    mov(reg(1), at(ram::bank_b_copy), 0x524C);              // 5248 MOV R1,@#bank_b_copy
    mov(reg(1), at(io::BANK_B), 0x5250);                    // 524C MOV R1,@#1402
    c_restore(1);                                           // 5250 RTS PC
    return T.r[0];
}

// A5:5844: stack argument 0 is a surface code. In the air, code 15 reflects the skater off
// the course's edge; otherwise a code that differs from the one last met deflects him (on the
// ground) or bounces him (in the air) by the wall table.
u16 slope_event(const Args&) {
    mov(reg(1), pre(SP), 0x5846);                           // 5844 MOV R1,-(SP)
    set_w(ram::traced_height, 1, 0x584C);                   // 5846 MOV #1,@#traced_height
    mov(idx(SP, 4), reg(1), 0x5850);                        // 584C MOV 4(SP),R1
    tstb(at(ram::skater_air), 0x5854);                      // 5850 TSTB @#skater_air
    bool edge = false;
    if (!bne(0x588E, 0x5856)) {                             // 5854 BNE 588E
        cmp(reg(1), imm(15), 0x585A);                       // 5856 CMP R1,#15
        edge = !bne(0x588E, 0x585C);                        // 585A BNE 588E
    }
    if (edge) {
        mov(at(ram::obj_vy), reg(0), 0x5860);               // 585C MOV @#vy0,R0
        asl(reg(0), 0x5862);                                // 5860 ASL R0
        sub(at(ram::obj_vx), reg(0), 0x5866);               // 5862 SUB @#vx0,R0
        tst(reg(0), 0x5868);                                // 5866 TST R0
        if (!ble(0x58BA, 0x586A)) {                         // 5868 BLE 58BA
            asr(at(ram::obj_vx), 0x586E);                   // 586A ASR @#vx0
            neg(at(ram::obj_vx), 0x5872);                   // 586E NEG @#vx0
            asr(at(ram::obj_vy), 0x5876);                   // 5872 ASR @#vy0
            neg(at(ram::obj_vy), 0x587A);                   // 5876 NEG @#vy0
            movb(at(ram::skater_direction), reg(0), 0x587E);    // 587A MOVB @#direction,R0
            neg(reg(0), 0x5880);                            // 587E NEG R0
            add(imm(4), reg(0), 0x5884);                    // 5880 ADD #4,R0
            bic(imm(0xFFF0), reg(0), 0x5888);               // 5884 BIC #FFF0,R0
            movb(reg(0), at(ram::skater_direction), 0x588C);    // 5888 MOVB R0,@#direction
            br(0x58BA);                                     // 588C BR 58BA
        }
    } else {
        movb(reg(1), at(ram::terrain_codes + 1), 0x5892);   // 588E MOVB R1,@#codes+1
        clr(reg(0), 0x5894);                                // 5892 CLR R0
        bisb(at(ram::terrain_codes), reg(0), 0x5898);       // 5894 BISB @#codes,R0
        cmp(reg(1), reg(0), 0x589A);                        // 5898 CMP R1,R0
        if (!beq(0x58BA, 0x589C)) {                         // 589A BEQ 58BA
            movb(reg(1), at(ram::terrain_codes), 0x58A0);   // 589C MOVB R1,@#codes
            mov(reg(1), pre(SP), 0x58A2);                   // 58A0 MOV R1,-(SP)
            jsr(0x58A6, SLOPE_TABLE_VALUE);                 // 58A2 JSR PC,@#9E52
            mov(reg(0), ind(SP), 0x58A8);                   // 58A6 MOV R0,(SP)
            tstb(at(ram::skater_air), 0x58AC);              // 58A8 TSTB @#skater_air
            if (!beq(0x58B4, 0x58AE)) {                     // 58AC BEQ 58B4
                jsr(0x58B2, SKATER_DEFLECT);                // 58AE JSR PC,@#9EEE
                br(0x58B8);                                 // 58B2 BR 58B8
            } else {
                jsr(0x58B8, SKATER_BOUNCE);                 // 58B4 JSR PC,@#9E96
            }
            drop(0x58B8);                                   // 58B8 TST (SP)+
        }
    }
    mov(post(SP), reg(1), 0x58BC);                          // 58BA MOV (SP)+,R1
    rts();                                                  // 58BC RTS PC
    return T.r[0];
}

// ---------------------------------------------------------------------------------------------
// Downhill course (page A5)

// A5:58D0: advances the course positions by the skater's velocity, finds his zone, takes the
// course's next mode and event from the zone table, runs the event, holds his height where the
// mode says so; R0 = 0 while the course gives the ground (modes 0-2), else 1.
void downhill_zone() {
    select_bank_b(0x58D0, PHYSICS_PAGE);                    // 58D0 MOV #2C00,R0 ...
    movb(at(ram::slope_vector + 1), reg(4), 0x58E0);        // 58DC MOVB @#02E3,R4    a
    movb(at(ram::slope_vector + 3), reg(5), 0x58E4);        // 58E0 MOVB @#02E5,R5    b
    asl(reg(5), 0x58E6);                                    // 58E4 ASL R5
    mov(at(ram::obj_vy), reg(0), 0x58EA);                   // 58E6 MOV @#vy0,R0
    asl(reg(0), 0x58EC);                                    // 58EA ASL R0
    mov(reg(0), reg(1), 0x58EE);                            // 58EC MOV R0,R1
    add(at(ram::obj_vx), reg(1), 0x58F2);                   // 58EE ADD @#vx0,R1
    add(reg(1), at(ram::course_positions + 2), 0x58F6);     // 58F2 ADD R1,@#0ED4
    sub(at(ram::obj_vx), reg(0), 0x58FA);                   // 58F6 SUB @#vx0,R0
    add(reg(0), at(ram::course_positions), 0x58FE);         // 58FA ADD R0,@#0ED2
    mov(reg(5), reg(2), 0x5900);                            // 58FE MOV R5,R2
    add(reg(4), reg(2), 0x5902);                            // 5900 ADD R4,R2
    asl(reg(2), 0x5904);                                    // 5902 ASL R2
    asl(reg(2), 0x5906);                                    // 5904 ASL R2
    asl(reg(2), 0x5908);                                    // 5906 ASL R2
    add(at(ram::course_positions + 2), reg(2), 0x590C);     // 5908 ADD @#0ED4,R2     U
    sub(reg(4), reg(5), 0x590E);                            // 590C SUB R4,R5
    asl(reg(5), 0x5910);                                    // 590E ASL R5
    asl(reg(5), 0x5912);                                    // 5910 ASL R5
    asl(reg(5), 0x5914);                                    // 5912 ASL R5
    add(at(ram::course_positions), reg(5), 0x5918);         // 5914 ADD @#0ED2,R5     V
    cmp(reg(2), imm(0xB600), 0x591C);                       // 5918 CMP R2,#B600
    bool outer = bhi(0x5924, 0x591E);                       // 591C BHI 5924
    if (!outer) {
        cmp(reg(5), imm(0x6C00), 0x5922);                   // 591E CMP R5,#6C00
        outer = !blos(0x594C, 0x5924);                      // 5922 BLOS 594C
    }
    if (outer) {
        cmp(reg(5), imm(0xB000), 0x5928);                   // 5924 CMP R5,#B000
        if (!bcs(0x5930, 0x592A)) {                         // 5928 BLO 5930
            mov(imm(3), reg(0), 0x592E);                    // 592A MOV #3,R0
            br(0x596A);                                     // 592E BR 596A
        } else {
            cmp(reg(2), imm(0xB600), 0x5934);               // 5930 CMP R2,#B600
            if (!bhi(0x593C, 0x5936)) {                     // 5934 BHI 593C
                mov(imm(5), reg(0), 0x593A);                // 5936 MOV #5,R0
                br(0x596A);                                 // 593A BR 596A
            } else {
                mov(imm(6), reg(0), 0x5940);                // 593C MOV #6,R0
                cmp(reg(2), imm(0xBE00), 0x5944);           // 5940 CMP R2,#BE00
                if (!bcs(0x596A, 0x5946)) {                 // 5944 BLO 596A
                    mov(imm(4), reg(0), 0x594A);            // 5946 MOV #4,R0
                    br(0x596A);                             // 594A BR 596A
                }
            }
        }
    } else {
        clr(reg(0), 0x594E);                                // 594C CLR R0
        cmp(reg(2), imm(0x3800), 0x5952);                   // 594E CMP R2,#3800
        bool zone0 = false;
        if (!blos(0x595A, 0x5954)) {                        // 5952 BLOS 595A
            cmp(reg(2), imm(0x7800), 0x5958);               // 5954 CMP R2,#7800
            zone0 = bcs(0x596A, 0x595A);                    // 5958 BLO 596A
        }
        if (!zone0) {
            inc(reg(0), 0x595C);                            // 595A INC R0
            cmp(reg(2), imm(0x1400), 0x5960);               // 595C CMP R2,#1400
            bool zone1 = false;
            if (!blos(0x5968, 0x5962)) {                    // 5960 BLOS 5968
                cmp(reg(2), imm(0xA200), 0x5966);           // 5962 CMP R2,#A200
                zone1 = bcs(0x596A, 0x5968);                // 5966 BLO 596A
            }
            if (!zone1) inc(reg(0), 0x596A);                // 5968 INC R0
        }
    }
    movb(at(ram::course_mode), reg(1), 0x596E);             // 596A MOVB @#course_mode,R1
    mov(reg(1), reg(3), 0x5970);                            // 596E MOV R1,R3
    asl(reg(3), 0x5972);                                    // 5970 ASL R3
    asl(reg(3), 0x5974);                                    // 5972 ASL R3
    asl(reg(3), 0x5976);                                    // 5974 ASL R3
    add(reg(0), reg(3), 0x5978);                            // 5976 ADD R0,R3
    movb(idx(3, COURSE_ZONE_TABLE), reg(3), 0x597C);        // 5978 MOVB 7CD6(R3),R3
    bic(imm(0xFF00), reg(3), 0x5980);                       // 597C BIC #FF00,R3      T
    mov(reg(3), reg(0), 0x5982);                            // 5980 MOV R3,R0
    bic(imm(0xFFF8), reg(0), 0x5986);                       // 5982 BIC #FFF8,R0      n
    cmpb(reg(0), reg(1), 0x5988);                           // 5986 CMPB R0,R1
    if (!beq(0x598E, 0x598A)) movb(reg(0), at(ram::course_mode), 0x598E);  // 5988 BEQ; 598A MOVB
    mov(reg(0), reg(1), 0x5990);                            // 598E MOV R0,R1
    mov(reg(3), reg(0), 0x5992);                            // 5990 MOV R3,R0
    asr(reg(0), 0x5994);                                    // 5992 ASR R0
    asr(reg(0), 0x5996);                                    // 5994 ASR R0
    asr(reg(0), 0x5998);                                    // 5996 ASR R0
    asl(reg(0), 0x599A);                                    // 5998 ASL R0
    br(0x59B0);                                             // 599A BR 59B0
    // The call of slope_event that events 20 and 32 share: 599C MOV R0,-(SP); 599E JSR PC,
    // @#5844; 59A2 TST (SP)+; 59A4 BR 59FA.
    auto call_slope_event = [] {
        mov(reg(0), pre(SP), 0x599E);                       // 599C MOV R0,-(SP)
        jsr(0x59A2, SLOPE_EVENT);                           // 599E JSR PC,@#5844
        drop(0x59A2);                                       // 59A2 TST (SP)+
        br(0x59FA);                                         // 59A4 BR 59FA
    };
    const u16 event = add_pc(idx(0, COURSE_EVENT_OFFSETS), 0x59B4);  // 59B0 ADD 5A3E(R0),PC
    switch (event) {
    case 0x59B4:
        set_w(ram::obj_height, 0x1500, 0x59BA);             // 59B4 MOV #1500,@#height0
        set_w(ram::obj_vz + 2, 0xFF80, 0x59C0);             // 59BA MOV #FF80,@#vz1
        br(0x59FA);                                         // 59C0 BR 59FA
        break;
    case 0x59C2:
        jsr(0x59C6, DROP_TO_LEVEL);                         // 59C2 JSR PC,@#9DE4
        br(0x59FA);                                         // 59C6 BR 59FA
        break;
    case 0x59C8:
        sub(imm(32), reg(3), 0x59CC);                       // 59C8 SUB #32,R3
        mov(reg(3), reg(0), 0x59CE);                        // 59CC MOV R3,R0
        bis(imm(7), reg(0), 0x59D2);                        // 59CE BIS #7,R0
        br(0x599C);                                         // 59D2 BR 599C
        call_slope_event();
        break;
    case 0x59D4:
        cmp(at(ram::obj_height + 2), imm(0x2800), 0x59DA);  // 59D4 CMP @#height1,#2800
        if (!blt(0x59F0, 0x59DC)) {                         // 59DA BLT 59F0
            set_b(ram::terrain_codes, 15, 0x59E2);          // 59DC MOVB #15,@#codes
            set_b(ram::wall_state + 1, 3, 0x59E8);          // 59E2 MOVB #3,@#wall timer
            set_b(ram::course_mode, 5, 0x59EE);             // 59E8 MOVB #5,@#course_mode
            br(0x59FA);                                     // 59EE BR 59FA
        } else {
            mov(imm(15), reg(0), 0x59F4);                   // 59F0 MOV #15,R0
            br(0x599C);                                     // 59F4 BR 599C
            call_slope_event();
        }
        break;
    case 0x59FA:
        break;
    default:
        leave_to(event);
    }
    movb(at(ram::course_mode), reg(0), 0x59FE);             // 59FA MOVB @#course_mode,R0
    asl(reg(0), 0x5A00);                                    // 59FE ASL R0
    mov(idx(0, COURSE_MODE_HEIGHTS), reg(0), 0x5A04);       // 5A00 MOV 7D06(R0),R0
    cmp(reg(0), imm(0x0FFF), 0x5A08);                       // 5A04 CMP R0,#0FFF
    if (!beq(0x5A0E, 0x5A0A)) mov(reg(0), at(ram::obj_height), 0x5A0E);  // 5A08 BEQ; 5A0A MOV
    clr(reg(4), 0x5A10);                                    // 5A0E CLR R4
    cmp(reg(1), imm(2), 0x5A14);                            // 5A10 CMP R1,#2
    if (bgt(0x5A34, 0x5A16)) {                              // 5A14 BGT 5A34
        inc(reg(4), 0x5A36);                                // 5A34 INC R4
    } else {
        clrb(at(ram::edge_mode_state), 0x5A1A);             // 5A16 CLRB @#edge latch
        cmp(reg(1), imm(2), 0x5A1E);                        // 5A1A CMP R1,#2
        bool open = beq(0x5A2E, 0x5A20);                    // 5A1E BEQ 5A2E
        if (!open) {
            cmp(reg(2), imm(0x5800), 0x5A24);               // 5A20 CMP R2,#5800
            open = bhi(0x5A2E, 0x5A26);                     // 5A24 BHI 5A2E
        }
        if (open) {
            clrb(at(ram::edge_mode_state + 1), 0x5A32);     // 5A2E CLRB @#edge mode
            br(0x5A36);                                     // 5A32 BR 5A36
        } else {
            set_b(ram::edge_mode_state + 1, 1, 0x5A2C);     // 5A26 MOVB #1,@#edge mode
            br(0x5A36);                                     // 5A2C BR 5A36
        }
    }
    mov(reg(4), reg(0), 0x5A38);                            // 5A36 MOV R4,R0
    rts();                                                  // 5A38 RTS PC
}

// A5:5A50: the ground code of the course: in mode 1 from the height table by the skater's
// height (OR 16 behind the layer), in modes 2 and 5 code 120; stored in the three probe words.
void downhill_height() {
    mov(at(ram::probe_tile_words + 2), reg(0), 0x5A54);     // 5A50 MOV @#0304,R0
    movb(at(ram::course_mode), reg(2), 0x5A58);             // 5A54 MOVB @#course_mode,R2
    cmpb(reg(2), imm(5), 0x5A5C);                           // 5A58 CMPB R2,#5
    bool flat = beq(0x5A64, 0x5A5E);                        // 5A5C BEQ 5A64
    if (!flat) {
        cmpb(reg(2), imm(2), 0x5A62);                       // 5A5E CMPB R2,#2
        flat = !bne(0x5A6A, 0x5A64);                        // 5A62 BNE 5A6A
    }
    if (flat) {
        mov(imm(120), reg(0), 0x5A68);                      // 5A64 MOV #120,R0
        br(0x5AD2);                                         // 5A68 BR 5AD2
    } else {
        cmpb(reg(2), imm(1), 0x5A6E);                       // 5A6A CMPB R2,#1
        if (!bne(0x5AD2, 0x5A70)) {                         // 5A6E BNE 5AD2
            select_bank_b(0x5A70, PHYSICS_PAGE);            // 5A70 MOV #2C00,R0 ...
            mov(imm(23), reg(1), 0x5A80);                   // 5A7C MOV #23,R1
            cmp(at(ram::obj_height), imm(0x1500), 0x5A86);  // 5A80 CMP @#height0,#1500
            if (!blt(0x5A90, 0x5A88)) {                     // 5A86 BLT 5A90
                set_w(ram::obj_height, 0x1500, 0x5A8E);     // 5A88 MOV #1500,@#height0
                br(0x5AAA);                                 // 5A8E BR 5AAA
            } else {
                movb(at(ram::slope_vector + 5), reg(1), 0x5A94);    // 5A90 MOVB @#02E7,R1
                if (!bpl(0x5A98, 0x5A96)) neg(reg(1), 0x5A98);      // 5A94 BPL; 5A96 NEG R1
                asl(reg(1), 0x5A9A);                        // 5A98 ASL R1
                asl(reg(1), 0x5A9C);                        // 5A9A ASL R1
                asl(reg(1), 0x5A9E);                        // 5A9C ASL R1
                add(at(ram::obj_height), reg(1), 0x5AA2);   // 5A9E ADD @#height0,R1
                swab(reg(1), 0x5AA4);                       // 5AA2 SWAB R1
                movb(reg(1), reg(1), 0x5AA6);               // 5AA4 MOVB R1,R1
                if (!bpl(0x5AAA, 0x5AA8)) clr(reg(1), 0x5AAA);  // 5AA6 BPL 5AAA; 5AA8 CLR R1
            }
            movb(idx(1, COURSE_HEIGHT_TILES), reg(2), 0x5AAE);  // 5AAA MOVB 7C48(R1),R2
            mov(reg(2), reg(0), 0x5AB0);                    // 5AAE MOV R2,R0
            mov(imm(0xA200), reg(1), 0x5AB4);               // 5AB0 MOV #A200,R1
            tstb(at(ram::edge_mode_state + 1), 0x5AB8);     // 5AB4 TSTB @#edge mode
            if (!beq(0x5AC2, 0x5ABA)) {                     // 5AB8 BEQ 5AC2
                bis(imm(16), reg(0), 0x5ABE);               // 5ABA BIS #16,R0
                mov(imm(0x1400), reg(1), 0x5AC2);           // 5ABE MOV #1400,R1
            }
            cmp(at(ram::obj_height + 2), imm(0x1800), 0x5AC8);  // 5AC2 CMP @#height1,#1800
            if (!ble(0x5ACE, 0x5ACA))                       // 5AC8 BLE 5ACE
                mov(reg(1), at(ram::course_positions + 2), 0x5ACE);  // 5ACA MOV R1,@#0ED4
            clr(at(ram::traced_height), 0x5AD2);            // 5ACE CLR @#traced_height
        }
    }
    mov(reg(0), at(ram::probe_tile_words + 4), 0x5AD6);     // 5AD2 MOV R0,@#0306
    mov(reg(0), at(ram::probe_tile_words + 2), 0x5ADA);     // 5AD6 MOV R0,@#0304
    mov(reg(0), at(ram::probe_tile_words), 0x5ADE);         // 5ADA MOV R0,@#0302
    rts();                                                  // 5ADE RTS PC
}

// ---------------------------------------------------------------------------------------------
// Trick start, landing and sequencer (page A5)

// A5:5264: sets up the trick that the body's vertical speed, the rolling direction, the
// surface code and the trick flags select, holds both body objects with its frame timing and
// queues its sound. Window B ends on the physics page.
u16 start_trick(const Args&) {
    c_save(1, 0x5268);                                      // 5264 JSR R1,@#F138
    select_bank_b(0x5268, PHYSICS_PAGE);                    // 5268 MOV #2C00,R0 ...
    mov(at(ram::obj_vz + 2), reg(2), 0x5278);               // 5274 MOV @#vz1,R2
    clr(reg(1), 0x527A);                                    // 5278 CLR R1        class
    cmp(reg(2), imm(288), 0x527E);                          // 527A CMP R2,#288
    if (!blt(0x528A, 0x5280)) {                             // 527E BLT 528A
        inc(reg(1), 0x5282);                                // 5280 INC R1
        cmp(reg(2), imm(384), 0x5286);                      // 5282 CMP R2,#384
        if (!blt(0x528A, 0x5288)) inc(reg(1), 0x528A);      // 5286 BLT 528A; 5288 INC R1
    }
    mov(reg(1), reg(0), 0x528C);                            // 528A MOV R1,R0
    asl(reg(0), 0x528E);                                    // 528C ASL R0
    mov(idx(0, TRICK_DIVIDENDS), pre(SP), 0x5292);          // 528E MOV 525E(R0),-(SP)
    mov(reg(2), pre(SP), 0x5294);                           // 5292 MOV R2,-(SP)
    jsr(0x5298, DIVIDE);                                    // 5294 JSR PC,@#90A6
    cmp(reg(0), imm(9), 0x529C);                            // 5298 CMP R0,#9
    if (!ble(0x52A2, 0x529E)) mov(imm(9), reg(0), 0x52A2);  // 529C BLE 52A2; 529E MOV #9,R0
    cmp(reg(0), imm(5), 0x52A6);                            // 52A2 CMP R0,#5
    if (!bge(0x52AC, 0x52A8)) mov(imm(5), reg(0), 0x52AC);  // 52A6 BGE 52AC; 52A8 MOV #5,R0
    movb(reg(0), at(ram::obj_frame2 + 2), 0x52B0);          // 52AC MOVB R0,@#0792
    movb(reg(0), at(ram::obj_frame2 + 1), 0x52B4);          // 52B0 MOVB R0,@#0791
    bis(imm(0x80), reg(0), 0x52B8);                         // 52B4 BIS #80,R0
    movb(reg(0), at(ram::obj_frame + 2), 0x52BC);           // 52B8 MOVB R0,@#0772
    movb(reg(0), at(ram::obj_frame + 1), 0x52C0);           // 52BC MOVB R0,@#0771
    clrb(at(ram::obj_frame3 + 1), 0x52C4);                  // 52C0 CLRB @#07B1
    cmp(reg(1), imm(2), 0x52C8);                            // 52C4 CMP R1,#2
    if (!bne(0x52E6, 0x52CA)) {                             // 52C8 BNE 52E6
        clrb(at(ram::obj_frac_vx), 0x52CE);                 // 52CA CLRB @#07F0
        clrb(at(ram::obj_frac_vy), 0x52D2);                 // 52CE CLRB @#07F4
        asr(at(ram::obj_vy), 0x52D6);                       // 52D2 ASR @#vy0
        mov(at(ram::obj_vy), reg(0), 0x52DA);               // 52D6 MOV @#vy0,R0
        asl(reg(0), 0x52DC);                                // 52DA ASL R0
        neg(reg(0), 0x52DE);                                // 52DC NEG R0
        mov(reg(0), at(ram::obj_vx), 0x52E2);               // 52DE MOV R0,@#vx0
        jsr(0x52E6, COPY_OBJECT0_VELOCITY);                 // 52E2 JSR PC,@#5166
    }
    mov(reg(1), reg(2), 0x52E8);                            // 52E6 MOV R1,R2
    asl(reg(2), 0x52EA);                                    // 52E8 ASL R2
    add(reg(1), reg(2), 0x52EC);                            // 52EA ADD R1,R2
    movb(at(ram::skater_direction), reg(0), 0x52F0);        // 52EC MOVB @#direction,R0
    bic(imm(0xFFF8), reg(0), 0x52F4);                       // 52F0 BIC #FFF8,R0
    movb(idx(0, TRICK_OFFSET), reg(0), 0x52F8);             // 52F4 MOVB 7D12(R0),R0
    add(reg(0), reg(2), 0x52FA);                            // 52F8 ADD R0,R2     trick
    tstb(at(ram::skater_flags + 4), 0x52FE);                // 52FA TSTB @#trick flags
    if (!bpl(0x530C, 0x5300)) {                             // 52FE BPL 530C
        cmp(at(ram::obj_vz), imm(416), 0x5306);             // 5300 CMP @#vz0,#416
        if (!bge(0x530C, 0x5308)) add(imm(9), reg(2), 0x530C);  // 5306 BGE; 5308 ADD #9,R2
    }
    movb(idx(2, TRICK_FIRST_PHASE), reg(0), 0x5310);        // 530C MOVB 7D1A(R2),R0
    movb(reg(0), at(ram::skater_phase), 0x5314);            // 5310 MOVB R0,@#skater_phase
    inc(reg(0), 0x5316);                                    // 5314 INC R0
    movb(reg(0), at(ram::trick_next_phase), 0x531A);        // 5316 MOVB R0,@#next phase
    movb(idx(2, TRICK_EXIT), at(ram::trick_exit), 0x5320);  // 531A MOVB 7D2C(R2),@#exit
    mov(reg(2), reg(0), 0x5322);                            // 5320 MOV R2,R0
    asl(reg(0), 0x5324);                                    // 5322 ASL R0
    mov(idx(0, TRICK_SEQUENCE), at(ram::trick_sequence), 0x532A);  // 5324 MOV 7D3E(R0),@#sequence
    bitb(imm(0x38), at(ram::terrain_code), 0x5330);         // 532A BITB #38,@#terrain_code
    if (!beq(0x533E, 0x5332)) {                             // 5330 BEQ 533E
        set_w(ram::trick_height, 0x1800, 0x5338);           // 5332 MOV #1800,@#mark
        add(imm(18), reg(2), 0x533C);                       // 5338 ADD #18,R2
        br(0x5344);                                         // 533C BR 5344
    } else {
        set_w(ram::trick_height, 0x1900, 0x5344);           // 533E MOV #1900,@#mark
    }
    movb(reg(2), at(ram::trick_kind), 0x5348);              // 5344 MOVB R2,@#trick_kind
    asl(reg(2), 0x534A);                                    // 5348 ASL R2
    mov(idx(2, TRICK_ANIM_1), at(ram::trick_anim_next), 0x5350);      // 534A MOV 7D62(R2),@#01E2
    mov(idx(2, TRICK_ANIM_2), at(ram::trick_anim_next + 2), 0x5356);  // 5350 MOV 7DAA(R2),@#01E4
    clrb(at(ram::trick_segment), 0x535A);                   // 5356 CLRB @#segment
    cmpb(at(ram::skater_phase), imm(69), 0x5360);           // 535A CMPB @#skater_phase,#69
    if (!bne(0x5368, 0x5362)) bisb(imm(0x40), at(ram::skater_flags + 4), 0x5368);  // 5360; 5362 BISB
    set_b(ram::skater_move_flags, 64, 0x536E);              // 5368 MOVB #64,@#0330
    mov(imm(0x4C), ind(SP), 0x5372);                        // 536E MOV #4C,(SP)
    jsr(0x5376, QUEUE_SOUND);                               // 5372 JSR PC,@#8E78
    drop2(0x5376);                                          // 5376 CMP (SP)+,(SP)+
    c_restore(1);                                           // 5378 RTS PC
    return T.r[0];
}

// A5:5388: R0 = 1 when the facing AND 7 is 4-7 (the move's second variant), else 0.
u16 trick_facing(const Args&) {
    movb(at(ram::skater_facing), reg(0), 0x538C);           // 5388 MOVB @#facing,R0
    bic(imm(0xFFF8), reg(0), 0x5390);                       // 538C BIC #FFF8,R0
    sub(imm(6), reg(0), 0x5394);                            // 5390 SUB #6,R0
    if (!bpl(0x5398, 0x5396)) neg(reg(0), 0x5398);          // 5394 BPL 5398; 5396 NEG R0
    cmp(reg(0), imm(2), 0x539C);                            // 5398 CMP R0,#2
    if (bgt(0x53A4, 0x539E)) {                              // 539C BGT 53A4
        clr(reg(0), 0x53A6);                                // 53A4 CLR R0
        rts();                                              // 53A6 RTS PC
    } else {
        mov(imm(1), reg(0), 0x53A2);                        // 539E MOV #1,R0
        rts();                                              // 53A2 RTS PC
    }
    return T.r[0];
}

// A5:53A8: stack argument 0 is a frame's sequence byte. The trick goes on while the skater on
// wall ground faces within 2 notches of the frame's facing (no test once it has ended or with
// flag bit 2); otherwise it ends: the exit code, both body objects held, gravity given back.
u16 trick_landing(const Args&) {
    c_save(2, 0x53AC);                                      // 53A8 JSR R1,@#F144
    clr(reg(3), 0x53AE);                                    // 53AC CLR R3        mismatch
    tstb(at(ram::trick_exit), 0x53B2);                      // 53AE TSTB @#exit
    if (!bne(0x53F0, 0x53B4)) {                             // 53B2 BNE 53F0
        bitb(imm(4), at(ram::skater_flags + 4), 0x53BA);    // 53B4 BITB #4,@#trick flags
        if (!bne(0x53F0, 0x53BC)) {                         // 53BA BNE 53F0
            mov(idx(SP, 10), reg(1), 0x53C0);               // 53BC MOV 10(SP),R1
            bic(imm(0xFFF0), reg(1), 0x53C4);               // 53C0 BIC #FFF0,R1
            bitb(imm(0x10), at(ram::terrain_code), 0x53CA); // 53C4 BITB #10,@#terrain_code
            if (!beq(0x53D2, 0x53CC)) {                     // 53CA BEQ 53D2
                mov(imm(8), reg(2), 0x53D0);                // 53CC MOV #8,R2
                xor_(2, reg(1), 0x53D2);                    // 53D0 XOR R2,R1
            }
            movb(at(ram::skater_facing), reg(2), 0x53D6);   // 53D2 MOVB @#facing,R2
            sub(reg(2), reg(1), 0x53D8);                    // 53D6 SUB R2,R1
            if (!bpl(0x53DC, 0x53DA)) neg(reg(1), 0x53DC);  // 53D8 BPL 53DC; 53DA NEG R1
            cmp(reg(1), imm(8), 0x53E0);                    // 53DC CMP R1,#8
            if (!ble(0x53E8, 0x53E2)) {                     // 53E0 BLE 53E8
                neg(reg(1), 0x53E4);                        // 53E2 NEG R1
                add(imm(16), reg(1), 0x53E8);               // 53E4 ADD #16,R1
            }
            cmp(reg(1), imm(2), 0x53EC);                    // 53E8 CMP R1,#2
            if (!ble(0x53F0, 0x53EE)) inc(reg(3), 0x53F0);  // 53EC BLE 53F0; 53EE INC R3
        }
    }
    movb(at(ram::terrain_code), reg(0), 0x53F4);            // 53F0 MOVB @#terrain_code,R0
    bic(imm(0xFFF8), reg(0), 0x53F8);                       // 53F4 BIC #FFF8,R0
    tst(reg(3), 0x53FA);                                    // 53F8 TST R3
    bool goes_on = false;
    if (!bne(0x5402, 0x53FC)) {                             // 53FA BNE 5402
        cmp(reg(0), imm(7), 0x5400);                        // 53FC CMP R0,#7
        goes_on = beq(0x5434, 0x5402);                      // 5400 BEQ 5434
    }
    if (!goes_on) {
        mov(imm(7), reg(1), 0x5406);                        // 5402 MOV #7,R1
        tst(reg(0), 0x5408);                                // 5406 TST R0
        if (!bne(0x540E, 0x540A)) mov(imm(4), reg(1), 0x540E);  // 5408 BNE 540E; 540A MOV #4,R1
        movb(reg(1), at(ram::trick_exit), 0x5412);          // 540E MOVB R1,@#exit
        movb(at(ram::obj_frame + 2), reg(0), 0x5416);       // 5412 MOVB @#0772,R0
        bis(imm(0x80), reg(0), 0x541A);                     // 5416 BIS #80,R0
        movb(reg(0), at(ram::obj_frame + 2), 0x541E);       // 541A MOVB R0,@#0772
        movb(reg(0), at(ram::obj_frame + 1), 0x5422);       // 541E MOVB R0,@#0771
        tst(at(ram::vertical_accel), 0x5426);               // 5422 TST @#vertical_accel
        if (!bne(0x5434, 0x5428)) {                         // 5426 BNE 5434
            set_w(ram::vertical_accel, 12, 0x542E);         // 5428 MOV #12,@#vertical_accel
            copy_w(ram::trick_saved_vz, ram::obj_vz + 2, 0x5434);  // 542E MOV @#saved,@#vz1
        }
    }
    c_restore(2);                                           // 5434 RTS PC
    return T.r[0];
}

// A5:543E: moves trick_segment and both frame-list cursors past the end byte of the segment
// that starts at frame 0x07B2; R0 = the end byte's address.
u16 next_trick_frame(const Args&) {
    clr(reg(0), 0x5440);                                    // 543E CLR R0
    bisb(at(ram::obj_frame3 + 2), reg(0), 0x5444);          // 5440 BISB @#07B2,R0
    add(at(ram::trick_sequence), reg(0), 0x5448);           // 5444 ADD @#sequence,R0
    dec(reg(0), 0x544A);                                    // 5448 DEC R0
    do {
        inc(reg(0), 0x544C);                                // 544A INC R0
        add(imm(2), at(ram::trick_anim_next), 0x5452);      // 544C ADD #2,@#01E2
        add(imm(2), at(ram::trick_anim_next + 2), 0x5458);  // 5452 ADD #2,@#01E4
        incb(at(ram::trick_segment), 0x545C);               // 5458 INCB @#segment
        tstb(ind(0), 0x545E);                               // 545C TSTB (R0)
    } while (bpl(0x544A, 0x5460));                          // 545E BPL 544A
    rts();                                                  // 5460 RTS PC
    return T.r[0];
}

// A5:5462: starts the trick's next segment on both body objects, judges its first frame when
// an exit is pending, and commits trick_next_phase.
u16 trick_step(const Args&) {
    mov(reg(1), pre(SP), 0x5464);                           // 5462 MOV R1,-(SP)
    clrb(at(ram::obj_frame3 + 1), 0x5468);                  // 5464 CLRB @#07B1
    copy_w(ram::trick_anim_next, ram::obj_anim + 2, 0x546E);        // 5468 MOV @#01E2,@#03B2
    copy_w(ram::trick_anim_next + 2, ram::obj_anim + 4, 0x5474);    // 546E MOV @#01E4,@#03B4
    copy_b(ram::trick_segment, ram::obj_frame3 + 2, 0x547A);        // 5474 MOVB @#segment,@#07B2
    clr(reg(1), 0x547C);                                    // 547A CLR R1
    bisb(at(ram::obj_frame3 + 2), reg(1), 0x5480);          // 547C BISB @#07B2,R1
    add(at(ram::trick_sequence), reg(1), 0x5484);           // 5480 ADD @#sequence,R1
    movb(ind(1), reg(1), 0x5486);                           // 5484 MOVB (R1),R1
    if (!bmi(0x5498, 0x5488)) {                             // 5486 BMI 5498
        mov(at(ram::obj_frame + 2), reg(0), 0x548C);        // 5488 MOV @#0772,R0
        bic(imm(0xFF80), reg(0), 0x5490);                   // 548C BIC #FF80,R0
        movb(reg(0), at(ram::obj_frame + 2), 0x5494);       // 5490 MOVB R0,@#0772
        movb(reg(0), at(ram::obj_frame + 1), 0x5498);       // 5494 MOVB R0,@#0771
    }
    jsr(0x549C, NEXT_TRICK_FRAME);                          // 5498 JSR PC,@#543E
    tstb(at(ram::trick_exit), 0x54A0);                      // 549C TSTB @#exit
    bool count = true;
    if (!beq(0x54B4, 0x54A2)) {                             // 54A0 BEQ 54B4
        clrb(at(ram::trick_exit), 0x54A6);                  // 54A2 CLRB @#exit
        mov(reg(1), pre(SP), 0x54A8);                       // 54A6 MOV R1,-(SP)
        jsr(0x54AC, TRICK_LANDING);                         // 54A8 JSR PC,@#53A8
        drop(0x54AC);                                       // 54AC TST (SP)+
        tstb(at(ram::trick_exit), 0x54B2);                  // 54AE TSTB @#exit
        count = !bne(0x54B8, 0x54B4);                       // 54B2 BNE 54B8
    }
    if (count) incb(at(ram::landing_flag), 0x54B8);         // 54B4 INCB @#landing_flag
    tstb(at(ram::trick_next_phase), 0x54BC);                // 54B8 TSTB @#next phase
    if (!beq(0x54C8, 0x54BE)) {                             // 54BC BEQ 54C8
        copy_b(ram::trick_next_phase, ram::skater_phase, 0x54C4);  // 54BE MOVB @#next,@#phase
        clrb(at(ram::trick_next_phase), 0x54C8);            // 54C4 CLRB @#next phase
    }
    mov(post(SP), reg(1), 0x54CA);                          // 54C8 MOV (SP)+,R1
    rts();                                                  // 54CA RTS PC
    return T.r[0];
}

// Where the phase handlers of trick_moves begin: the offset tables at 5814 and 5820 (ROM
// data) are read for the emulated PC, the handler is chosen by the phase.
constexpr u16 PHASE_HANDLERS_A[6] = {0x5534, 0x5596, 0x55B0, 0x55BC, 0x5602, 0x5620};
constexpr u16 PHASE_HANDLERS_B[18] = {0x5668, 0x5674, 0x569A, 0x56C8, 0x56D0, 0x5700,
                                      0x5706, 0x5708, 0x5716, 0x5722, 0x5730, 0x577E,
                                      0x5780, 0x5794, 0x579A, 0x57A8, 0x57B0, 0x57B8};

// A5:54CE: one frame of a running trick: the frame check through trick_landing, the handler of
// the trick phase (64-69, then 70-87, so that a commit into 70-87 runs at once), and the
// ordinary body animation once the trick has ended. Window B ends on the physics page.
u16 trick_moves(const Args&) {
    c_save(1, 0x54D2);                                      // 54CE JSR R1,@#F138
    select_bank_b(0x54D2, PHYSICS_PAGE);                    // 54D2 MOV #2C00,R0 ...
    mov(at(ram::trick_sequence), reg(1), 0x54E2);           // 54DE MOV @#sequence,R1
    if (!beq(0x5516, 0x54E4)) {                             // 54E2 BEQ 5516
        movb(at(ram::obj_frame3 + 2), reg(0), 0x54E8);      // 54E4 MOVB @#07B2,R0
        bic(imm(0xFF00), reg(0), 0x54EC);                   // 54E8 BIC #FF00,R0
        add(reg(0), reg(1), 0x54EE);                        // 54EC ADD R0,R1
        movb(ind(1), reg(1), 0x54F0);                       // 54EE MOVB (R1),R1
        tstb(at(ram::obj_frame3 + 1), 0x54F4);              // 54F0 TSTB @#07B1
        if (!beq(0x550E, 0x54F6)) {                         // 54F4 BEQ 550E
            clrb(at(ram::obj_frame3 + 1), 0x54FA);          // 54F6 CLRB @#07B1
            tst(reg(1), 0x54FC);                            // 54FA TST R1
            if (!bpl(0x550E, 0x54FE)) {                     // 54FC BPL 550E
                movb(at(ram::obj_frame + 2), reg(0), 0x5502);   // 54FE MOVB @#0772,R0
                bis(imm(0x80), reg(0), 0x5506);             // 5502 BIS #80,R0
                movb(reg(0), at(ram::obj_frame + 2), 0x550A);   // 5506 MOVB R0,@#0772
                movb(reg(0), at(ram::obj_frame + 1), 0x550E);   // 550A MOVB R0,@#0771
            }
        }
        mov(reg(1), pre(SP), 0x5510);                       // 550E MOV R1,-(SP)
        jsr(0x5514, TRICK_LANDING);                         // 5510 JSR PC,@#53A8
        drop(0x5514);                                       // 5514 TST (SP)+
    }

    // Phases 64-69.
    movb(at(ram::skater_phase), reg(0), 0x551A);            // 5516 MOVB @#skater_phase,R0
    cmp(reg(0), imm(64), 0x551E);                           // 551A CMP R0,#64
    if (!bge(0x5524, 0x5520)) {                             // 551E BGE 5524
        jmp(0x564A);                                        // 5520 JMP @#564A
    } else {
        cmp(reg(0), imm(69), 0x5528);                       // 5524 CMP R0,#69
        if (bgt(0x5520, 0x552A)) {                          // 5528 BGT 5520
            jmp(0x564A);
        } else {
            const int phase = static_cast<s16>(T.r[0]);
            sub(imm(64), reg(0), 0x552E);                   // 552A SUB #64,R0
            asl(reg(0), 0x5530);                            // 552E ASL R0
            add_pc(idx(0, TRICK_PHASES_A), 0x5534);         // 5530 ADD 5814(R0),PC
            resume_at(PHASE_HANDLERS_A[phase - 64]);
            switch (phase) {
            case 64:
                cmp(at(ram::obj_height + 2), at(ram::trick_height), 0x553A);  // 5534 CMP @#h1,@#mark
                if (blt(0x5520, 0x553C)) {                  // 553A BLT 5520
                    jmp(0x564A);
                    break;
                }
                jsr(0x5540, TRICK_STEP);                    // 553C JSR PC,@#5462
                tstb(at(ram::trick_exit), 0x5544);          // 5540 TSTB @#exit
                if (!beq(0x554E, 0x5546)) {                 // 5544 BEQ 554E
                    set_b(ram::skater_phase, 69, 0x554C);   // 5546 MOVB #69,@#phase
                    br(0x564A);                             // 554C BR 564A
                    break;
                }
                bitb(imm(1), at(ram::skater_flags + 4), 0x5554);  // 554E BITB #1,@#trick flags
                if (beq(0x564A, 0x5556)) break;             // 5554 BEQ 564A
                copy_w(ram::obj_vz + 2, ram::trick_saved_vz, 0x555C);  // 5556 MOV @#vz1,@#saved
                clr(at(ram::obj_vz + 2), 0x5560);           // 555C CLR @#vz1
                mov(imm(0xE000), reg(0), 0x5564);           // 5560 MOV #E000,R0
                cmpb(at(ram::terrain_code), imm(7), 0x556A);    // 5564 CMPB @#terrain_code,#7
                if (!bne(0x5570, 0x556C)) mov(imm(0x2600), reg(0), 0x5570);  // 556A; 556C MOV #2600,R0
                mov(at(ram::obj_x + 2), reg(1), 0x5574);    // 5570 MOV @#x1,R1
                asr(reg(1), 0x5576);                        // 5574 ASR R1
                add(at(ram::obj_y + 2), reg(1), 0x557A);    // 5576 ADD @#y1,R1
                sub(reg(1), reg(0), 0x557C);                // 557A SUB R1,R0
                add(at(ram::trick_height), reg(0), 0x5580); // 557C ADD @#mark,R0
                sub(imm(256), reg(0), 0x5584);              // 5580 SUB #256,R0
                mov(reg(0), at(ram::obj_height + 2), 0x5588);   // 5584 MOV R0,@#h1
                mov(reg(0), at(ram::obj_height + 4), 0x558C);   // 5588 MOV R0,@#h2
                mov(reg(0), at(ram::obj_height + 6), 0x5590);   // 558C MOV R0,@#h3
                clr(at(ram::vertical_accel), 0x5594);       // 5590 CLR @#vertical_accel
                br(0x564A);                                 // 5594 BR 564A
                break;
            case 65:
                bisb(imm(0x40), at(ram::skater_flags + 4), 0x559C);   // 5596 BISB #40,@#flags
                cmp(at(ram::obj_height + 2), at(ram::trick_height), 0x55A2);  // 559C CMP @#h1,@#mark
                if (bgt(0x564A, 0x55A4)) break;             // 55A2 BGT 564A
                set_b(ram::skater_phase, 69, 0x55AA);       // 55A4 MOVB #69,@#phase
                jsr(0x55AE, TRICK_STEP);                    // 55AA JSR PC,@#5462
                br(0x564A);                                 // 55AE BR 564A
                break;
            case 66:
                tst(at(ram::obj_vz + 2), 0x55B4);           // 55B0 TST @#vz1
                if (bgt(0x564A, 0x55B6)) break;             // 55B4 BGT 564A
                jsr(0x55BA, TRICK_STEP);                    // 55B6 JSR PC,@#5462
                br(0x564A);                                 // 55BA BR 564A
                break;
            case 67:
                clr(reg(0), 0x55BE);                        // 55BC CLR R0
                bisb(at(ram::obj_frame3 + 2), reg(0), 0x55C2);  // 55BE BISB @#07B2,R0
                clr(reg(1), 0x55C4);                        // 55C2 CLR R1
                bisb(at(ram::trick_next_phase), reg(1), 0x55C8);    // 55C4 BISB @#next,R1
                cmp(reg(0), reg(1), 0x55CA);                // 55C8 CMP R0,R1
                if (bne(0x564A, 0x55CC)) break;             // 55CA BNE 564A
                cmpb(at(ram::trick_next_phase), imm(4), 0x55D2);    // 55CC CMPB @#next,#4
                if (!beq(0x55E2, 0x55D4)) {                 // 55D2 BEQ 55E2
                    mov(at(ram::trick_saved_vz), reg(0), 0x55D8);   // 55D4 MOV @#saved,R0
                    neg(reg(0), 0x55DA);                    // 55D8 NEG R0
                    mov(reg(0), at(ram::obj_vz + 4), 0x55DE);   // 55DA MOV R0,@#vz2
                    mov(reg(0), at(ram::obj_vz + 2), 0x55E2);   // 55DE MOV R0,@#vz1
                }
                set_w(ram::vertical_accel, 12, 0x55E8);     // 55E2 MOV #12,@#vertical_accel
                set_b(ram::skater_phase, 69, 0x55EE);       // 55E8 MOVB #69,@#phase
                cmpb(at(ram::trick_next_phase), imm(5), 0x55F4);    // 55EE CMPB @#next,#5
                if (bne(0x564A, 0x55F6)) break;             // 55F4 BNE 564A
                mov(imm(0x59), pre(SP), 0x55FA);            // 55F6 MOV #59,-(SP)
                jsr(0x55FE, QUEUE_SOUND);                   // 55FA JSR PC,@#8E78
                drop(0x55FE);                               // 55FE TST (SP)+
                br(0x564A);                                 // 5600 BR 564A
                break;
            case 68:
                dec(at(ram::obj_info + 2), 0x5606);         // 5602 DEC @#0432
                if (!beq(0x560E, 0x5608)) {                 // 5606 BEQ 560E
                    tstb(at(ram::trick_exit), 0x560C);      // 5608 TSTB @#exit
                    if (beq(0x564A, 0x560E)) break;         // 560C BEQ 564A
                }
                jsr(0x5612, TRICK_STEP);                    // 560E JSR PC,@#5462
                set_b(ram::trick_next_phase, 4, 0x5618);    // 5612 MOVB #4,@#next
                set_b(ram::skater_phase, 67, 0x561E);       // 5618 MOVB #67,@#phase
                br(0x564A);                                 // 561E BR 564A
                break;
            default:  // 69
                bitb(imm(8), at(ram::skater_flags + 4), 0x5626);    // 5620 BITB #8,@#flags
                if (beq(0x564A, 0x5628)) break;             // 5626 BEQ 564A
                cmp(at(ram::obj_vz + 2), imm(320), 0x562E); // 5628 CMP @#vz1,#320
                if (blt(0x564A, 0x5630)) break;             // 562E BLT 564A
                cmp(at(ram::obj_height + 2), imm(0x2400), 0x5636);  // 5630 CMP @#h1,#2400
                if (blt(0x564A, 0x5638)) break;             // 5636 BLT 564A
                bicb(imm(8), at(ram::skater_flags + 4), 0x563E);    // 5638 BICB #8,@#flags
                jsr(0x5642, TRICK_STEP);                    // 563E JSR PC,@#5462
                set_b(ram::trick_kind, 18, 0x5648);         // 5642 MOVB #18,@#trick_kind
                br(0x564A);                                 // 5648 BR 564A
                break;
            }
        }
    }

    // Phases 70-87. Handlers end in the shared phase store at 57D4 (R0 = the phase) or go
    // straight on to the exit animation at 57D8.
    movb(at(ram::skater_phase), reg(0), 0x564E);            // 564A MOVB @#skater_phase,R0
    cmp(reg(0), imm(70), 0x5652);                           // 564E CMP R0,#70
    if (!bge(0x5658, 0x5654)) {                             // 5652 BGE 5658
        jmp(0x57D8);                                        // 5654 JMP @#57D8
    } else {
        cmp(reg(0), imm(87), 0x565C);                       // 5658 CMP R0,#87
        if (bgt(0x5654, 0x565E)) {                          // 565C BGT 5654
            jmp(0x57D8);
        } else {
            const int phase = static_cast<s16>(T.r[0]);
            sub(imm(70), reg(0), 0x5662);                   // 565E SUB #70,R0
            asl(reg(0), 0x5664);                            // 5662 ASL R0
            add_pc(idx(0, TRICK_PHASES_B), 0x5668);         // 5664 ADD 5820(R0),PC
            resume_at(PHASE_HANDLERS_B[phase - 70]);
            bool store = true;
            auto to64 = [] {
                mov(imm(64), reg(0), 0x5672);               // 566E MOV #64,R0
                br(0x56FE);                                 // 5672 BR 56FE, its BR 57D4
                br(0x57D4);
            };
            auto to65 = [] {
                mov(imm(65), reg(0), 0x56FE);               // 56FA MOV #65,R0
                br(0x57D4);                                 // 56FE BR 57D4
            };
            auto to67 = [] {
                mov(imm(67), reg(0), 0x56C6);               // 56C2 MOV #67,R0
                br(0x56FE);                                 // 56C6 BR 56FE, its BR 57D4
                br(0x57D4);
            };
            auto to69 = [] {
                mov(imm(69), reg(0), 0x5798);               // 5794 MOV #69,R0
                br(0x57D4);                                 // 5798 BR 57D4
            };
            auto hold_frames = [](u16 pc) {                 // MOVB R0 into 0791, 0771, 0792, 0772
                movb(reg(0), at(ram::obj_frame2 + 1), static_cast<u16>(pc + 4));
                movb(reg(0), at(ram::obj_frame + 1), static_cast<u16>(pc + 8));
                movb(reg(0), at(ram::obj_frame2 + 2), static_cast<u16>(pc + 12));
                movb(reg(0), at(ram::obj_frame + 2), static_cast<u16>(pc + 16));
            };
            switch (phase) {
            case 70:
                bisb(imm(5), at(ram::skater_flags + 4), 0x566E);    // 5668 BISB #5,@#flags
                to64();
                break;
            case 71:
                store = false;
                cmpb(at(ram::obj_frame3 + 2), imm(5), 0x567A);  // 5674 CMPB @#07B2,#5
                if (bne(0x5654, 0x567C)) {                  // 567A BNE 5654
                    jmp(0x57D8);
                    break;
                }
                movb(at(ram::obj_frame + 1), reg(0), 0x5680);   // 567C MOVB @#0771,R0
                asl(reg(0), 0x5682);                        // 5680 ASL R0
                asl(reg(0), 0x5684);                        // 5682 ASL R0
                hold_frames(0x5684);                        // 5684-5690 MOVB R0,...
                incb(at(ram::skater_phase), 0x5698);        // 5694 INCB @#phase
                br(0x5654);                                 // 5698 BR 5654
                jmp(0x57D8);
                break;
            case 72:
                cmpb(at(ram::obj_frame3 + 2), imm(5), 0x56A0);  // 569A CMPB @#07B2,#5
                if (beq(0x5654, 0x56A2)) {                  // 56A0 BEQ 5654
                    jmp(0x57D8);
                    store = false;
                    break;
                }
                clr(reg(0), 0x56A4);                        // 56A2 CLR R0
                bisb(at(ram::obj_frame + 1), reg(0), 0x56A8);   // 56A4 BISB @#0771,R0
                asr(reg(0), 0x56AA);                        // 56A8 ASR R0
                asr(reg(0), 0x56AC);                        // 56AA ASR R0
                hold_frames(0x56AC);                        // 56AC-56B8 MOVB R0,...
                set_b(ram::trick_next_phase, 9, 0x56C2);    // 56BC MOVB #9,@#next
                to67();
                break;
            case 73:
                bisb(imm(1), at(ram::skater_flags + 4), 0x56CE);    // 56C8 BISB #1,@#flags
                br(0x566E);                                 // 56CE BR 566E
                to64();
                break;
            case 74:
                tstb(at(ram::obj_frame3 + 2), 0x56D4);      // 56D0 TSTB @#07B2
                if (beq(0x5654, 0x56D6)) {                  // 56D4 BEQ 5654
                    jmp(0x57D8);
                    store = false;
                    break;
                }
                movb(at(ram::equipment + 3), reg(0), 0x56DA);   // 56D6 MOVB @#shoes,R0
                clr(reg(1), 0x56DC);                        // 56DA CLR R1
                bisb(idx(0, TRICK_VZ_BASE), reg(1), 0x56E0);    // 56DC BISB 7C74(R0),R1
                add(at(ram::trick_saved_vz), reg(1), 0x56E4);   // 56E0 ADD @#saved,R1
                asl(reg(0), 0x56E6);                        // 56E4 ASL R0
                cmp(reg(1), idx(0, TRICK_VZ_LIMIT), 0x56EA);    // 56E6 CMP R1,7C78(R0)
                if (!ble(0x56F0, 0x56EC)) mov(idx(0, TRICK_VZ_LIMIT), reg(1), 0x56F0);  // 56EA; 56EC MOV
                mov(reg(1), at(ram::obj_vz + 2), 0x56F4);   // 56F0 MOV R1,@#vz1
                set_w(ram::vertical_accel, 12, 0x56FA);     // 56F4 MOV #12,@#vertical_accel
                to65();
                break;
            case 75:
                mov(imm(66), reg(0), 0x5704);               // 5700 MOV #66,R0
                br(0x57D4);                                 // 5704 BR 57D4
                break;
            case 76:
                br(0x56FA);                                 // 5706 BR 56FA
                to65();
                break;
            case 77:
                bisb(imm(1), at(ram::skater_flags + 4), 0x570E);    // 5708 BISB #1,@#flags
                add(imm(256), at(ram::trick_height), 0x5714);       // 570E ADD #256,@#mark
                br(0x566E);                                 // 5714 BR 566E
                to64();
                break;
            case 78:
                clr(at(ram::trick_saved_vz), 0x571A);       // 5716 CLR @#saved
                set_b(ram::trick_next_phase, 5, 0x5720);    // 571A MOVB #5,@#next
                br(0x56C2);                                 // 5720 BR 56C2
                to67();
                break;
            case 79:
                bisb(imm(5), at(ram::skater_flags + 4), 0x5728);    // 5722 BISB #5,@#flags
                add(imm(512), at(ram::trick_height), 0x572E);       // 5728 ADD #512,@#mark
                br(0x566E);                                 // 572E BR 566E
                to64();
                break;
            case 80:
                store = false;
                bicb(imm(4), at(ram::skater_flags + 4), 0x5736);    // 5730 BICB #4,@#flags
                jsr(0x573A, TRICK_FACING);                  // 5736 JSR PC,@#5388
                tst(reg(0), 0x573C);                        // 573A TST R0
                if (!beq(0x575C, 0x573E)) {                 // 573C BEQ 575C
                    add(imm(10), at(ram::obj_anim + 2), 0x5744);        // 573E ADD #10,@#03B2
                    add(imm(10), at(ram::obj_anim + 4), 0x574A);        // 5744 ADD #10,@#03B4
                    add(imm(10), at(ram::trick_anim_next), 0x5750);     // 574A ADD #10,@#01E2
                    add(imm(10), at(ram::trick_anim_next + 2), 0x5756); // 5750 ADD #10,@#01E4
                    add(imm(5), at(ram::trick_sequence), 0x575C);       // 5756 ADD #5,@#01E0
                }
                set_w(ram::obj_info + 2, 40, 0x5762);       // 575C MOV #40,@#0432
                set_b(ram::skater_phase, 68, 0x5768);       // 5762 MOVB #68,@#phase
                mov(at(ram::obj_vx), reg(0), 0x576C);       // 5768 MOV @#vx0,R0
                asr(reg(0), 0x576E);                        // 576C ASR R0
                add(reg(0), at(ram::obj_vx), 0x5772);       // 576E ADD R0,@#vx0
                mov(at(ram::obj_vy), reg(0), 0x5776);       // 5772 MOV @#vy0,R0
                asr(reg(0), 0x5778);                        // 5776 ASR R0
                add(reg(0), at(ram::obj_vy), 0x577C);       // 5778 ADD R0,@#vy0
                br(0x57D8);                                 // 577C BR 57D8
                break;
            case 81:
                br(0x5714);                                 // 577E BR 5714, its BR 566E
                br(0x566E);
                to64();
                break;
            case 82:
                store = false;
                set_b(ram::skater_phase, 65, 0x5786);       // 5780 MOVB #65,@#phase
                set_b(ram::trick_exit, 4, 0x578C);          // 5786 MOVB #4,@#exit
                set_b(ram::trick_next_phase, 83, 0x5792);   // 578C MOVB #83,@#next
                br(0x57D8);                                 // 5792 BR 57D8
                break;
            case 83:
                to69();
                break;
            case 84:
                store = false;
                set_b(ram::skater_phase, 66, 0x57A0);       // 579A MOVB #66,@#phase
                set_w(ram::vertical_accel, 9, 0x57A6);      // 57A0 MOV #9,@#vertical_accel
                br(0x57D8);                                 // 57A6 BR 57D8
                break;
            case 85:
                set_b(ram::trick_next_phase, 86, 0x57AE);   // 57A8 MOVB #86,@#next
                br(0x56FA);                                 // 57AE BR 56FA
                to65();
                break;
            case 86:
                add(imm(96), at(ram::obj_vz + 2), 0x57B6);  // 57B0 ADD #96,@#vz1
                br(0x5794);                                 // 57B6 BR 5794
                to69();
                break;
            default: {  // 87
                cmpb(at(ram::terrain_code), imm(7), 0x57BE);    // 57B8 CMPB @#terrain_code,#7
                bool wall = !bne(0x57CE, 0x57C0);           // 57BE BNE 57CE
                if (wall) {
                    cmpb(at(ram::skater_facing), imm(2), 0x57C6);   // 57C0 CMPB @#facing,#2
                    if (!bne(0x57CE, 0x57C8))               // 57C6 BNE 57CE
                        bisb(imm(0x0C), at(ram::skater_flags + 4), 0x57CE);  // 57C8 BISB #0C,@#flags
                }
                clrb(at(ram::trick_next_phase), 0x57D2);    // 57CE CLRB @#next
                br(0x5794);                                 // 57D2 BR 5794
                to69();
                break;
            }
            }
            if (store) movb(reg(0), at(ram::skater_phase), 0x57D8);  // 57D4 MOVB R0,@#phase
        }
    }

    // The ordinary animation of the surface the trick ended on.
    tstb(at(ram::trick_exit), 0x57DC);                      // 57D8 TSTB @#exit
    if (!beq(0x5804, 0x57DE)) {                             // 57DC BEQ 5804
        clr(reg(0), 0x57E0);                                // 57DE CLR R0
        bisb(at(ram::trick_exit), reg(0), 0x57E4);          // 57E0 BISB @#exit,R0
        cmp(at(ram::course_positions + 2), imm(0x5C00), 0x57EA);  // 57E4 CMP @#0ED4,#5C00
        if (!bcc(0x57F0, 0x57EC)) bis(imm(16), reg(0), 0x57F0);   // 57EA BHIS 57F0; 57EC BIS
        mov(reg(0), pre(SP), 0x57F2);                       // 57F0 MOV R0,-(SP)
        jsr(0x57F6, SKATER_ANIM_A);                         // 57F2 JSR PC,@#E5D2
        mov(reg(0), at(ram::obj_anim + 2), 0x57FA);         // 57F6 MOV R0,@#03B2
        jsr(0x57FE, SKATER_ANIM_B);                         // 57FA JSR PC,@#E648
        mov(reg(0), at(ram::obj_anim + 4), 0x5802);         // 57FE MOV R0,@#03B4
        drop(0x5802);                                       // 5802 TST (SP)+
    }
    c_restore(1);                                           // 5804 RTS PC
    return T.r[0];
}

// ---------------------------------------------------------------------------------------------
// Map-object visibility (page A5)

constexpr u16 CREATE_MAP_OBJECT = 0xC4E4;
constexpr u16 MAP_OBJECT_LEAVES = 0xC3E6;
constexpr u16 FIRST_PERSISTENT_SLOT = ram::stage_params + 3;  // byte 0x0E98
constexpr u16 MAP_RESCAN = ram::stage_params + 4;             // byte 0x0E99
constexpr u16 HIGHEST_SLOT = ram::map_slot_ctl.at(3);         // word 0x09B0

// A5:48CC: every occupied persistent map-object slot, from the highest down, gets its sprite
// object when its cell is in the view window and loses it when not; above the town's top row
// the window looks across the wrap.
void update_map_slots() {
    tst(pre(SP), 0x48CE);                                   // 48CC TST -(SP)      F
    clrb(at(MAP_RESCAN), 0x48D2);                           // 48CE CLRB @#0E99
    copy_w(HIGHEST_SLOT, ram::current_map_slot, 0x48D8);    // 48D2 MOV @#09B0,@#09AA
    mov(at(ram::view_window + 4), reg(1), 0x48DC);          // 48D8 MOV @#099A,R1  y0
    mov(at(ram::view_window + 6), reg(2), 0x48E0);          // 48DC MOV @#099C,R2  y1
    mov(at(ram::view_window), reg(3), 0x48E4);              // 48E0 MOV @#0996,R3  x0
    mov(at(ram::view_window + 2), reg(4), 0x48E8);          // 48E4 MOV @#0998,R4  x1
    tst(reg(1), 0x48EA);                                    // 48E8 TST R1
    if (!bpl(0x4902, 0x48EC)) {                             // 48EA BPL 4902
        cmp(reg(3), imm(192), 0x48F0);                      // 48EC CMP R3,#192
        if (!blt(0x4902, 0x48F2)) {                         // 48F0 BLT 4902
            add(imm(12), reg(1), 0x48F6);                   // 48F2 ADD #12,R1
            add(imm(12), reg(2), 0x48FA);                   // 48F6 ADD #12,R2
            sub(imm(80), reg(3), 0x48FE);                   // 48FA SUB #80,R3
            sub(imm(80), reg(4), 0x4902);                   // 48FE SUB #80,R4
        }
    }
    for (;;) {
        mov(at(ram::current_map_slot), reg(5), 0x4906);     // 4902 MOV @#09AA,R5     n
        clr(reg(0), 0x4908);                                // 4906 CLR R0
        bisb(at(FIRST_PERSISTENT_SLOT), reg(0), 0x490C);    // 4908 BISB @#0E98,R0
        cmp(reg(5), reg(0), 0x490E);                        // 490C CMP R5,R0
        if (blt(0x4958, 0x4910)) break;                     // 490E BLT 4958
        tstb(idx(5, ram::map_slot_type), 0x4914);           // 4910 TSTB 09B8(R5)
        if (!beq(0x4952, 0x4916)) {                         // 4914 BEQ 4952
            clr(ind(SP), 0x4918);                           // 4916 CLR (SP)
            asl(reg(5), 0x491A);                            // 4918 ASL R5
            mov(idx(5, ram::map_slot_desc), reg(0), 0x491E);    // 491A MOV 0AF8(R5),R0   d
            mov(reg(0), reg(5), 0x4920);                    // 491E MOV R0,R5
            bic(imm(0xFFF0), reg(5), 0x4924);               // 4920 BIC #FFF0,R5   row
            bool in = false;
            cmp(reg(5), reg(1), 0x4926);                    // 4924 CMP R5,R1
            if (!blt(0x493C, 0x4928)) {                     // 4926 BLT 493C
                cmp(reg(5), reg(2), 0x492A);                // 4928 CMP R5,R2
                if (!bgt(0x493C, 0x492C)) {                 // 492A BGT 493C
                    mov(reg(0), reg(5), 0x492E);            // 492C MOV R0,R5
                    bic(imm(0xFE0F), reg(5), 0x4932);       // 492E BIC #FE0F,R5   column x 16
                    cmp(reg(5), reg(3), 0x4934);            // 4932 CMP R5,R3
                    if (!blt(0x493C, 0x4936)) {             // 4934 BLT 493C
                        cmp(reg(5), reg(4), 0x4938);        // 4936 CMP R5,R4
                        in = !bge(0x493C, 0x493A);          // 4938 BGE 493C
                        if (in) inc(ind(SP), 0x493C);       // 493A INC (SP)
                    }
                }
            }
            tst(ind(SP), 0x493E);                           // 493C TST (SP)
            if (!beq(0x494A, 0x4940)) {                     // 493E BEQ 494A
                tst(reg(0), 0x4942);                        // 4940 TST R0
                if (!bmi(0x4952, 0x4944)) {                 // 4942 BMI 4952
                    jsr(0x4948, CREATE_MAP_OBJECT);         // 4944 JSR PC,@#C4E4
                    br(0x4952);                             // 4948 BR 4952
                }
            } else {
                tst(reg(0), 0x494C);                        // 494A TST R0
                if (!bpl(0x4952, 0x494E)) jsr(0x4952, MAP_OBJECT_LEAVES);  // 494C BPL; 494E JSR C3E6
            }
        }
        dec(at(ram::current_map_slot), 0x4956);             // 4952 DEC @#09AA
        br(0x4902);                                         // 4956 BR 4902
    }
    drop(0x4958);                                           // 4958 TST (SP)+
    rts();                                                  // 495A RTS PC
}

// ---------------------------------------------------------------------------------------------
// Tile-bank zone switches (page A5)

constexpr u16 SET_TILE_BANK = 0xEEE6;
constexpr u16 ZONE_SWITCH_A = 0x43F8;  // top-left corner
constexpr u16 ZONE_SWITCH_B = 0x4442;  // top-right
constexpr u16 ZONE_SWITCH_C = 0x4496;  // bottom-left
constexpr u16 ZONE_SWITCH_D = 0x44EC;  // bottom-right
constexpr u16 ZONE_SCAN_Y = ram::map_draw_work + 2;  // scroll y AND 0xFE00 at the last scan
constexpr u16 ZONE_SCAN_X = ram::map_draw_work + 4;
constexpr u16 EDGE_TILE_ROW = ram::zone_cursor;
constexpr u16 EDGE_TILE_COLUMN = ram::zone_cursor + 2;
constexpr u16 BANK_CHANGE_COUNT = ram::zone_cursor + 4;
constexpr u16 ZONE_ACTIONS_TOP = 0x4864;  // A5: branch offset per zone mode
constexpr u16 ZONE_ACTIONS_BOTTOM = 0x4870;
constexpr u16 ZONE_ACTIONS_LEFT = 0x487C;
constexpr u16 ZONE_ACTIONS_RIGHT = 0x4888;

// R0 = zone_table[R2] (zero-extended): CLR R0; BISB 0F60(R2),R0 at pc.
void zone_byte(u16 pc) {
    clr(reg(0), static_cast<u16>(pc + 2));
    bisb(idx(2, ram::zone_table), reg(0), static_cast<u16>(pc + 6));
}

// R2 = (Rn + add) AND 7 shifted left 3 (a half-block row's index), at pc: MOV Rn,R2;
// ADD #add,R2; BIC #FFF8,R2; ASL R2 x 3.
void row_index(int n, u16 add_, u16 pc) {
    mov(reg(n), reg(2), static_cast<u16>(pc + 2));
    add(imm(add_), reg(2), static_cast<u16>(pc + 6));
    bic(imm(0xFFF8), reg(2), static_cast<u16>(pc + 10));
    asl(reg(2), static_cast<u16>(pc + 12));
    asl(reg(2), static_cast<u16>(pc + 14));
    asl(reg(2), static_cast<u16>(pc + 16));
}

// The action of a middle half-block (zone byte in R0) by the table of its edge: R4 = the mode's
// offset (MOV R0,R4; BIC #FFF8,R4; ASL R4; ADD table(R4),PC at pc). Returns the offset, or -1
// for one the edge does not know, which acts like the table's last row.
int zone_action(u16 pc, u16 table) {
    mov(reg(0), reg(4), static_cast<u16>(pc + 2));
    bic(imm(0xFFF8), reg(4), static_cast<u16>(pc + 6));
    asl(reg(4), static_cast<u16>(pc + 8));
    const u16 base = static_cast<u16>(pc + 12);
    return static_cast<u16>(add_pc(idx(4, table), base) - base);
}

// MOV R0,-(SP); JSR PC,@#EEE6; TST (SP)+ at pc: set_tile_bank with the zone byte.
void switch_bank(u16 pc) {
    mov(reg(0), pre(SP), static_cast<u16>(pc + 2));
    jsr(static_cast<u16>(pc + 6), SET_TILE_BANK);
    drop(static_cast<u16>(pc + 6));
}

// A5:454A: in the town, when the scroll has crossed an 8-pixel line, the half-blocks of the
// edge it moves toward may switch the second tile bank to their zone's: the corners through
// the zone handlers, the middle ones by the edge's action table; the scan ends at the first
// change of the terrain bank. Rows come before columns. Four stack words: L3 (SP), L2 2(SP),
// L1 4(SP), L0 6(SP), each 2 further while a zone byte is pushed above them.
void scan_zone_switches() {
    sub(imm(8), reg(SP), 0x454E);                           // 454A SUB #8,SP
    mov(at(ram::scroll_y), reg(0), 0x4552);                 // 454E MOV @#scroll_y,R0
    bic(imm(0x01FF), reg(0), 0x4556);                       // 4552 BIC #01FF,R0    Y
    clr(reg(5), 0x4558);                                    // 4556 CLR R5
    cmp(reg(0), at(ZONE_SCAN_Y), 0x455C);                   // 4558 CMP R0,@#0F52
    if (!bne(0x4572, 0x455E)) {                             // 455C BNE 4572
        mov(at(ram::scroll_x), reg(1), 0x4562);             // 455E MOV @#scroll_x,R1
        bic(imm(0x01FF), reg(1), 0x4566);                   // 4562 BIC #01FF,R1
        cmp(reg(1), at(ZONE_SCAN_X), 0x456A);               // 4566 CMP R1,@#0F54
        if (!bne(0x4574, 0x456C)) {                         // 456A BNE 4574
            add(imm(8), reg(SP), 0x4570);                   // 456C ADD #8,SP
            rts();                                          // 4570 RTS PC
            return;
        }
    } else {
        inc(reg(5), 0x4574);                                // 4572 INC R5     rows changed
    }
    clr(at(BANK_CHANGE_COUNT), 0x4578);                     // 4574 CLR @#0236
    mov(at(ram::scroll_y), reg(1), 0x457C);                 // 4578 MOV @#scroll_y,R1
    swab(reg(1), 0x457E);                                   // 457C SWAB R1
    asr(reg(1), 0x4580);                                    // 457E ASR R1
    mov(reg(1), reg(2), 0x4582);                            // 4580 MOV R1,R2
    bic(imm(0xFFF8), reg(2), 0x4586);                       // 4582 BIC #FFF8,R2
    mov(reg(2), at(EDGE_TILE_ROW), 0x458A);                 // 4586 MOV R2,@#0232
    asr(reg(1), 0x458C);                                    // 458A ASR R1
    asr(reg(1), 0x458E);                                    // 458C ASR R1
    asr(reg(1), 0x4590);                                    // 458E ASR R1
    bic(imm(0xFFF8), reg(1), 0x4594);                       // 4590 BIC #FFF8,R1    R
    mov(at(ram::scroll_x), reg(3), 0x4598);                 // 4594 MOV @#scroll_x,R3
    swab(reg(3), 0x459A);                                   // 4598 SWAB R3
    asr(reg(3), 0x459C);                                    // 459A ASR R3
    mov(reg(3), reg(2), 0x459E);                            // 459C MOV R3,R2
    bic(imm(0xFFF0), reg(2), 0x45A2);                       // 459E BIC #FFF0,R2
    mov(reg(2), at(EDGE_TILE_COLUMN), 0x45A6);              // 45A2 MOV R2,@#0234
    asr(reg(3), 0x45A8);                                    // 45A6 ASR R3
    asr(reg(3), 0x45AA);                                    // 45A8 ASR R3
    asr(reg(3), 0x45AC);                                    // 45AA ASR R3
    asr(reg(3), 0x45AE);                                    // 45AC ASR R3
    bic(imm(0xFFF8), reg(3), 0x45B2);                       // 45AE BIC #FFF8,R3    C
    tst(reg(5), 0x45B4);                                    // 45B2 TST R5
    // Where the scan ends: 4834 with the zone byte still pushed, 4836 without.
    bool pushed = false;
    auto end = [&pushed] {
        if (pushed) drop(0x4834);                           // 4834 TST (SP)+
        add(imm(8), reg(SP), 0x483A);                       // 4836 ADD #8,SP
        rts();                                              // 483A RTS PC
    };
    if (!bne(0x45BA, 0x45B6)) {                             // 45B4 BNE 45BA
        jmp(0x46EE);                                        // 45B6 JMP @#46EE
    } else {
        mov(at(ram::scroll_y), reg(2), 0x45BE);             // 45BA MOV @#scroll_y,R2
        sub(at(ZONE_SCAN_Y), reg(2), 0x45C2);               // 45BE SUB @#0F52,R2
        mov(reg(2), idx(SP, 4), 0x45C6);                    // 45C2 MOV R2,4(SP)    L1
        mov(reg(0), at(ZONE_SCAN_Y), 0x45CA);               // 45C6 MOV R0,@#0F52
        mov(reg(3), reg(2), 0x45CC);                        // 45CA MOV R3,R2
        add(imm(4), reg(2), 0x45D0);                        // 45CC ADD #4,R2
        mov(reg(2), idx(SP, 6), 0x45D4);                    // 45D0 MOV R2,6(SP)    L0
        tst(idx(SP, 4), 0x45D8);                            // 45D4 TST 4(SP)
        if (!bpl(0x4658, 0x45DA)) {                         // 45D8 BPL 4658
            // Up: the top edge, row R.
            mov(reg(1), reg(2), 0x45DC);                    // 45DA MOV R1,R2
            asl(reg(2), 0x45DE);                            // 45DC ASL R2
            asl(reg(2), 0x45E0);                            // 45DE ASL R2
            asl(reg(2), 0x45E2);                            // 45E0 ASL R2
            mov(reg(2), ind(SP), 0x45E4);                   // 45E2 MOV R2,(SP)     L3
            add(reg(3), reg(2), 0x45E6);                    // 45E4 ADD R3,R2
            zone_byte(0x45E6);                              // 45E6 CLR R0; BISB 0F60(R2),R0
            mov(reg(0), pre(SP), 0x45EE);                   // 45EC MOV R0,-(SP)
            pushed = true;
            jsr(0x45F2, ZONE_SWITCH_A);                     // 45EE JSR PC,@#43F8
            tst(at(BANK_CHANGE_COUNT), 0x45F6);             // 45F2 TST @#0236
            if (!beq(0x45FC, 0x45F8)) {                         // 45F6 BEQ 45FC
                jmp(0x4834);                                    // 45F8 JMP @#4834
                return end();
            }
            mov(imm(3), idx(SP, 4), 0x4602);                // 45FC MOV #3,4(SP)    L2
            do {
                mov(idx(SP, 4), reg(2), 0x4606);            // 4602 MOV 4(SP),R2
                add(reg(3), reg(2), 0x4608);                // 4606 ADD R3,R2
                bic(imm(0xFFF8), reg(2), 0x460C);           // 4608 BIC #FFF8,R2
                add(idx(SP, 2), reg(2), 0x4610);            // 460C ADD 2(SP),R2
                zone_byte(0x4610);                          // 4610 CLR R0; BISB 0F60(R2),R0
                const int action = zone_action(0x4616, ZONE_ACTIONS_TOP);  // 4616-4621
                if (action == 0) {
                    cmp(at(EDGE_TILE_ROW), imm(6), 0x4628); // 4622 CMP @#0232,#6
                    if (!bgt(0x4632, 0x462A)) switch_bank(0x462A);  // 4628 BGT; 462A-4631
                } else if (action == 8) {
                    switch_bank(0x462A);                    // 462A MOV R0,-(SP) ...
                } else {
                    resume_at(0x4632);
                }
                tst(at(BANK_CHANGE_COUNT), 0x4636);         // 4632 TST @#0236
                if (bne(0x45F8, 0x4638)) {  // 4636 BNE 45F8, its JMP @#4834
                    jmp(0x4834);
                    return end();
                }
                dec(idx(SP, 4), 0x463C);                    // 4638 DEC 4(SP)
            } while (bne(0x4602, 0x463E));                  // 463C BNE 4602
            mov(idx(SP, 8), reg(2), 0x4642);                // 463E MOV 8(SP),R2    L0
            bic(imm(0xFFF8), reg(2), 0x4646);               // 4642 BIC #FFF8,R2
            add(idx(SP, 2), reg(2), 0x464A);                // 4646 ADD 2(SP),R2
            zone_byte(0x464A);                              // 464A CLR R0; BISB 0F60(R2),R0
            mov(reg(0), ind(SP), 0x4652);                   // 4650 MOV R0,(SP)
            jsr(0x4656, ZONE_SWITCH_B);                     // 4652 JSR PC,@#4442
            br(0x46E6);                                     // 4656 BR 46E6
        } else {
            // Down: the bottom edge, six rows below the top (five on a row line).
            mov(reg(1), reg(2), 0x465A);                    // 4658 MOV R1,R2
            add(imm(6), reg(2), 0x465E);                    // 465A ADD #6,R2
            tst(at(EDGE_TILE_ROW), 0x4662);                 // 465E TST @#0232
            if (!bne(0x4666, 0x4664)) dec(reg(2), 0x4666);  // 4662 BNE 4666; 4664 DEC R2
            bic(imm(0xFFF8), reg(2), 0x466A);               // 4666 BIC #FFF8,R2
            asl(reg(2), 0x466C);                            // 466A ASL R2
            asl(reg(2), 0x466E);                            // 466C ASL R2
            asl(reg(2), 0x4670);                            // 466E ASL R2
            mov(reg(2), ind(SP), 0x4672);                   // 4670 MOV R2,(SP)     L3
            add(reg(3), reg(2), 0x4674);                    // 4672 ADD R3,R2
            zone_byte(0x4674);                              // 4674 CLR R0; BISB 0F60(R2),R0
            mov(reg(0), pre(SP), 0x467C);                   // 467A MOV R0,-(SP)
            pushed = true;
            jsr(0x4680, ZONE_SWITCH_C);                     // 467C JSR PC,@#4496
            tst(at(BANK_CHANGE_COUNT), 0x4684);             // 4680 TST @#0236
            if (bne(0x45F8, 0x4686)) {  // 4684 BNE 45F8, its JMP @#4834
                jmp(0x4834);
                return end();
            }
            mov(imm(1), idx(SP, 4), 0x468C);                // 4686 MOV #1,4(SP)    L2
            do {
                mov(idx(SP, 4), reg(2), 0x4690);            // 468C MOV 4(SP),R2
                add(reg(3), reg(2), 0x4692);                // 4690 ADD R3,R2
                bic(imm(0xFFF8), reg(2), 0x4696);           // 4692 BIC #FFF8,R2
                add(idx(SP, 2), reg(2), 0x469A);            // 4696 ADD 2(SP),R2
                zone_byte(0x469A);                          // 469A CLR R0; BISB 0F60(R2),R0
                const int action = zone_action(0x46A0, ZONE_ACTIONS_BOTTOM);  // 46A0-46AB
                if (action == 0) {
                    cmp(at(EDGE_TILE_ROW), imm(1), 0x46B2); // 46AC CMP @#0232,#1
                    if (!beq(0x46BC, 0x46B4)) switch_bank(0x46B4);  // 46B2 BEQ; 46B4-46BB
                } else if (action == 8) {
                    switch_bank(0x46B4);                    // 46B4 MOV R0,-(SP) ...
                } else {
                    resume_at(0x46BC);
                }
                tst(at(BANK_CHANGE_COUNT), 0x46C0);         // 46BC TST @#0236
                if (bne(0x45F8, 0x46C2)) {  // 46C0 BNE 45F8, its JMP @#4834
                    jmp(0x4834);
                    return end();
                }
                inc(idx(SP, 4), 0x46C6);                    // 46C2 INC 4(SP)
                cmp(idx(SP, 4), imm(4), 0x46CC);            // 46C6 CMP 4(SP),#4
            } while (blt(0x468C, 0x46CE));                  // 46CC BLT 468C
            mov(idx(SP, 8), reg(2), 0x46D2);                // 46CE MOV 8(SP),R2    L0
            bic(imm(0xFFF8), reg(2), 0x46D6);               // 46D2 BIC #FFF8,R2
            add(idx(SP, 2), reg(2), 0x46DA);                // 46D6 ADD 2(SP),R2
            zone_byte(0x46DA);                              // 46DA CLR R0; BISB 0F60(R2),R0
            mov(reg(0), ind(SP), 0x46E2);                   // 46E0 MOV R0,(SP)
            jsr(0x46E6, ZONE_SWITCH_D);                     // 46E2 JSR PC,@#44EC
        }
        tst(at(BANK_CHANGE_COUNT), 0x46EA);                 // 46E6 TST @#0236
        if (bne(0x45F8, 0x46EC)) {  // 46EA BNE 45F8, its JMP @#4834
            jmp(0x4834);
            return end();
        }
        drop(0x46EC);                                       // 46EC TST (SP)+
        pushed = false;
    }
    // The columns.
    mov(at(ram::scroll_x), reg(0), 0x46F2);                 // 46EE MOV @#scroll_x,R0
    bic(imm(0x01FF), reg(0), 0x46F6);                       // 46F2 BIC #01FF,R0
    cmp(reg(0), at(ZONE_SCAN_X), 0x46FA);                   // 46F6 CMP R0,@#0F54
    if (!bne(0x4700, 0x46FC)) {                             // 46FA BNE 4700
        jmp(0x4836);                                        // 46FC JMP @#4836
        return end();
    }
    mov(at(ram::scroll_x), reg(2), 0x4704);                 // 4700 MOV @#scroll_x,R2
    sub(at(ZONE_SCAN_X), reg(2), 0x4708);                   // 4704 SUB @#0F54,R2   D
    mov(reg(0), at(ZONE_SCAN_X), 0x470C);                   // 4708 MOV R0,@#0F54
    mov(reg(1), reg(0), 0x470E);                            // 470C MOV R1,R0
    asl(reg(0), 0x4710);                                    // 470E ASL R0
    asl(reg(0), 0x4712);                                    // 4710 ASL R0
    asl(reg(0), 0x4714);                                    // 4712 ASL R0
    mov(reg(0), ind(SP), 0x4716);                           // 4714 MOV R0,(SP)     L3
    tst(reg(2), 0x4718);                                    // 4716 TST R2
    if (!bpl(0x4798, 0x471A)) {                             // 4718 BPL 4798
        // Left: column C.
        tst(idx(SP, 4), 0x471E);                            // 471A TST 4(SP)       L1
        if (!bgt(0x4732, 0x4720)) {                         // 471E BGT 4732
            mov(ind(SP), reg(2), 0x4722);                   // 4720 MOV (SP),R2
            add(reg(3), reg(2), 0x4724);                    // 4722 ADD R3,R2
            zone_byte(0x4724);                              // 4724 CLR R0; BISB 0F60(R2),R0
            mov(reg(0), pre(SP), 0x472C);                   // 472A MOV R0,-(SP)
            jsr(0x4730, ZONE_SWITCH_A);                     // 472C JSR PC,@#43F8
            drop(0x4730);                                   // 4730 TST (SP)+
        }
        mov(ind(SP), reg(2), 0x4734);                       // 4732 MOV (SP),R2
        add(reg(3), reg(2), 0x4736);                        // 4734 ADD R3,R2
        mov(imm(5), idx(SP, 2), 0x473C);                    // 4736 MOV #5,2(SP)    L2
        do {
            add(imm(8), reg(2), 0x4740);                    // 473C ADD #8,R2
            bic(imm(0xFFC0), reg(2), 0x4744);               // 4740 BIC #FFC0,R2
            zone_byte(0x4744);                              // 4744 CLR R0; BISB 0F60(R2),R0
            const int action = zone_action(0x474A, ZONE_ACTIONS_LEFT);  // 474A-4755
            bool check = true;
            if (action == 0) {
                cmp(at(EDGE_TILE_COLUMN), imm(13), 0x475C); // 4756 CMP @#0234,#13
                if (!bgt(0x4766, 0x475E)) switch_bank(0x475E);  // 475C BGT; 475E-4765
            } else if (action == 8) {
                switch_bank(0x475E);                        // 475E MOV R0,-(SP) ...
            } else if (action != 16) {
                check = false;
                resume_at(0x476C);
            }
            if (check) {
                tst(at(BANK_CHANGE_COUNT), 0x476A);         // 4766 TST @#0236
                if (bne(0x4836, 0x476C)) return end();      // 476A BNE 4836
            }
            dec(idx(SP, 2), 0x4770);                        // 476C DEC 2(SP)
        } while (bne(0x473C, 0x4772));                      // 4770 BNE 473C
        tst(idx(SP, 4), 0x4776);                            // 4772 TST 4(SP)
        if (bmi(0x4836, 0x4778)) return end();              // 4776 BMI 4836
        row_index(1, 6, 0x4778);                            // 4778-4787
        add(reg(3), reg(2), 0x478A);                        // 4788 ADD R3,R2
        zone_byte(0x478A);                                  // 478A CLR R0; BISB 0F60(R2),R0
        mov(reg(0), pre(SP), 0x4792);                       // 4790 MOV R0,-(SP)
        pushed = true;
        jsr(0x4796, ZONE_SWITCH_C);                         // 4792 JSR PC,@#4496
        br(0x4834);                                         // 4796 BR 4834
        return end();
    }
    // Right: four block columns right of the left edge (three on a column line).
    mov(reg(3), reg(4), 0x479A);                            // 4798 MOV R3,R4
    add(imm(4), reg(4), 0x479E);                            // 479A ADD #4,R4
    tst(at(EDGE_TILE_COLUMN), 0x47A2);                      // 479E TST @#0234
    if (!bne(0x47A6, 0x47A4)) dec(reg(4), 0x47A6);          // 47A2 BNE 47A6; 47A4 DEC R4
    bic(imm(0xFFF8), reg(4), 0x47AA);                       // 47A6 BIC #FFF8,R4    E
    tst(idx(SP, 4), 0x47AE);                                // 47AA TST 4(SP)       L1
    if (!bgt(0x47C8, 0x47B0)) {                             // 47AE BGT 47C8
        mov(ind(SP), reg(2), 0x47B2);                       // 47B0 MOV (SP),R2
        add(reg(4), reg(2), 0x47B4);                        // 47B2 ADD R4,R2
        zone_byte(0x47B4);                                  // 47B4 CLR R0; BISB 0F60(R2),R0
        mov(reg(0), pre(SP), 0x47BC);                       // 47BA MOV R0,-(SP)
        pushed = true;
        jsr(0x47C0, ZONE_SWITCH_B);                         // 47BC JSR PC,@#4442
        tst(at(BANK_CHANGE_COUNT), 0x47C4);                 // 47C0 TST @#0236
        if (bne(0x4834, 0x47C6)) return end();              // 47C4 BNE 4834
        drop(0x47C6);                                       // 47C6 TST (SP)+
        pushed = false;
    }
    mov(ind(SP), reg(2), 0x47CA);                           // 47C8 MOV (SP),R2
    add(reg(4), reg(2), 0x47CC);                            // 47CA ADD R4,R2
    mov(reg(4), reg(3), 0x47CE);                            // 47CC MOV R4,R3
    mov(imm(5), idx(SP, 2), 0x47D4);                        // 47CE MOV #5,2(SP)    L2
    do {
        add(imm(8), reg(2), 0x47D8);                        // 47D4 ADD #8,R2
        bic(imm(0xFFC0), reg(2), 0x47DC);                   // 47D8 BIC #FFC0,R2
        zone_byte(0x47DC);                                  // 47DC CLR R0; BISB 0F60(R2),R0
        const int action = zone_action(0x47E2, ZONE_ACTIONS_RIGHT);  // 47E2-47ED
        if (action == 0) {
            tst(at(EDGE_TILE_COLUMN), 0x47F2);              // 47EE TST @#0234
            bool on = beq(0x47FC, 0x47F4);                  // 47F2 BEQ 47FC
            if (!on) {
                cmp(at(EDGE_TILE_COLUMN), imm(2), 0x47FA);  // 47F4 CMP @#0234,#2
                on = !ble(0x4804, 0x47FC);                  // 47FA BLE 4804
            }
            if (on) switch_bank(0x47FC);                    // 47FC-4803
        } else if (action == 14) {
            switch_bank(0x47FC);                            // 47FC MOV R0,-(SP) ...
        } else {
            resume_at(0x4804);
        }
        tst(at(BANK_CHANGE_COUNT), 0x4808);                 // 4804 TST @#0236
        if (bne(0x4836, 0x480A)) return end();              // 4808 BNE 4836
        dec(idx(SP, 2), 0x480E);                            // 480A DEC 2(SP)
    } while (bne(0x47D4, 0x4810));                          // 480E BNE 47D4
    tst(idx(SP, 4), 0x4814);                                // 4810 TST 4(SP)
    if (bmi(0x4836, 0x4816)) return end();                  // 4814 BMI 4836
    row_index(1, 6, 0x4816);                                // 4816-4825
    add(reg(3), reg(2), 0x4828);                            // 4826 ADD R3,R2
    zone_byte(0x4828);                                      // 4828 CLR R0; BISB 0F60(R2),R0
    mov(reg(0), pre(SP), 0x4830);                           // 482E MOV R0,-(SP)
    pushed = true;
    jsr(0x4834, ZONE_SWITCH_D);                             // 4830 JSR PC,@#44EC
    end();
}

// ---------------------------------------------------------------------------------------------
// Collision search and shape masks (page A7)

constexpr u16 SHAPES_TOUCH = 0x572A;
constexpr u16 SHIFT_ROUNDED = 0x7DB8;  // B8

// A7:5684: R0 = the highest slot from object_chain down to 5 whose box overlaps the skater's
// and whose mask touches his, else 0. R1-R5 are kept.
u16 find_collision(const Args&) {
    c_save(4, 0x5688);                                      // 5684 JSR R1,@#F162
    movb(at(ram::object_chain), reg(1), 0x568C);            // 5688 MOVB @#object_chain,R1
    for (;;) {
        cmp(reg(1), imm(5), 0x5690);                        // 568C CMP R1,#5
        if (blt(0x5700, 0x5692)) {                          // 5690 BLT 5700
            clr(reg(0), 0x5702);                            // 5700 CLR R0
            break;
        }
        bool touch = false;
        mov(reg(1), reg(2), 0x5694);                        // 5692 MOV R1,R2
        asl(reg(2), 0x5696);                                // 5694 ASL R2
        mov(idx(2, ram::obj_shape), reg(3), 0x569A);        // 5696 MOV 03F0(R2),R3    O
        if (!beq(0x56FC, 0x569C)) {                         // 569A BEQ 56FC
            mov(at(ram::contact_box + 2), reg(5), 0x56A0);  // 569C MOV @#023A,R5      S
            mov(idx(2, ram::obj_screen_x), reg(0), 0x56A4); // 56A0 MOV 0630(R2),R0
            add(ind(3), reg(0), 0x56A6);                    // 56A4 ADD (R3),R0
            sub(at(ram::obj_screen_x), reg(0), 0x56AA);     // 56A6 SUB @#0630,R0
            sub(ind(5), reg(0), 0x56AC);                    // 56AA SUB (R5),R0     dx
            bool overlap;
            if (!bmi(0x56B6, 0x56AE)) {                     // 56AC BMI 56B6
                cmp(reg(0), idx(5, 4), 0x56B2);             // 56AE CMP R0,4(R5)
                overlap = !bcc(0x56FC, 0x56B4);             // 56B2 BHIS 56FC
                if (overlap) br(0x56BE);                    // 56B4 BR 56BE
            } else {
                neg(reg(0), 0x56B8);                        // 56B6 NEG R0
                cmp(reg(0), idx(3, 4), 0x56BC);             // 56B8 CMP R0,4(R3)
                overlap = !bcc(0x56FC, 0x56BE);             // 56BC BHIS 56FC
            }
            if (overlap) {
                mov(idx(2, ram::obj_screen_y), reg(0), 0x56C2);     // 56BE MOV 0670(R2),R0
                add(idx(3, 2), reg(0), 0x56C6);             // 56C2 ADD 2(R3),R0
                sub(at(ram::contact_box), reg(0), 0x56CA);  // 56C6 SUB @#0238,R0
                sub(idx(5, 2), reg(0), 0x56CE);             // 56CA SUB 2(R5),R0    dy
                if (!bmi(0x56D8, 0x56D0)) {                 // 56CE BMI 56D8
                    cmp(reg(0), idx(5, 6), 0x56D4);         // 56D0 CMP R0,6(R5)
                    overlap = !bcc(0x56FC, 0x56D6);         // 56D4 BHIS 56FC
                    if (overlap) br(0x56E2);                // 56D6 BR 56E2
                } else {
                    mov(reg(0), reg(4), 0x56DA);            // 56D8 MOV R0,R4
                    neg(reg(4), 0x56DC);                    // 56DA NEG R4
                    cmp(reg(4), idx(3, 6), 0x56E0);         // 56DC CMP R4,6(R3)
                    overlap = !bcc(0x56FC, 0x56E2);         // 56E0 BHIS 56FC
                }
            }
            if (overlap) {
                mov(reg(1), pre(SP), 0x56E4);               // 56E2 MOV R1,-(SP)
                mov(reg(2), pre(SP), 0x56E6);               // 56E4 MOV R2,-(SP)
                mov(reg(2), pre(SP), 0x56E8);               // 56E6 MOV R2,-(SP)    2i
                mov(reg(0), pre(SP), 0x56EA);               // 56E8 MOV R0,-(SP)    dy
                jsr(0x56EE, SHAPES_TOUCH);                  // 56EA JSR PC,@#572A
                drop2(0x56EE);                              // 56EE CMP (SP)+,(SP)+
                mov(post(SP), reg(2), 0x56F2);              // 56F0 MOV (SP)+,R2
                mov(post(SP), reg(1), 0x56F4);              // 56F2 MOV (SP)+,R1
                tst(reg(0), 0x56F6);                        // 56F4 TST R0
                touch = !beq(0x56FC, 0x56F8);               // 56F6 BEQ 56FC
            }
        }
        if (touch) {
            mov(reg(1), reg(0), 0x56FA);                    // 56F8 MOV R1,R0
            br(0x5702);                                     // 56FA BR 5702
            break;
        }
        dec(reg(1), 0x56FE);                                // 56FC DEC R1
        br(0x568C);                                         // 56FE BR 568C
    }
    c_restore(4);                                           // 5702 RTS PC
    return T.r[0];
}

// hb(R): the high byte of Rn as a signed byte, by SWAB Rn; MOVB Rn,Rn at pc.
void high_byte(int n, u16 pc) {
    swab(reg(n), static_cast<u16>(pc + 2));
    movb(reg(n), reg(n), static_cast<u16>(pc + 4));
}

// The rows of one wide-mask pass at b: R0 = the pass's shift, R1 = the object strip's
// distance below strip 0, R2 and R3 the starting rows of boxes A and B, the A-is-the-object
// flag at (SP). True when a row touches (the shift and the row count still stacked).
bool wide_pass(u16 b) {
    const auto a = [b](int offset) { return static_cast<u16>(b + offset); };
    mov(reg(2), reg(4), a(2));                              // b+0  MOV R2,R4
    mov(reg(3), reg(5), a(4));                              // b+2  MOV R3,R5
    tst(ind(SP), a(6));                                     // b+4  TST (SP)
    if (!beq(a(12), a(8))) {                                // b+6  BEQ b+12
        sub(reg(1), reg(4), a(10));                         // b+8  SUB R1,R4
        br(a(14));                                          // b+10 BR b+14
    } else {
        sub(reg(1), reg(5), a(14));                         // b+12 SUB R1,R5
    }
    mov(reg(0), pre(SP), a(16));                            // b+14 MOV R0,-(SP)
    mov(at(ram::shape_rows), pre(SP), a(20));               // b+16 MOV @#shape_rows,-(SP)
    for (;;) {
        tst(ind(SP), a(22));                                // b+20 TST (SP)
        if (ble(a(50), a(24))) break;                       // b+22 BLE b+50
        mov(ind(4), reg(0), a(26));                         // b+24 MOV (R4),R0
        mov(idx(SP, 2), reg(1), a(30));                     // b+26 MOV 2(SP),R1
        jsr(a(34), SHIFT_ROUNDED);                          // b+30 JSR PC,@#7DB8
        bit(ind(5), reg(0), a(36));                         // b+34 BIT (R5),R0
        if (bne(0x5924, a(38))) return true;                // b+36 BNE 5924
        sub(imm(2), reg(4), a(42));                         // b+38 SUB #2,R4
        sub(imm(2), reg(5), a(46));                         // b+42 SUB #2,R5
        dec(ind(SP), a(48));                                // b+46 DEC (SP)
        br(a(20));                                          // b+48 BR b+20
    }
    drop2(a(50));                                           // b+50 CMP (SP)+,(SP)+
    return false;
}

// The shift of a wide pass whose strip starts at column W - first: c - k with the object as
// box A, c + k with the skater as box A; at pc.
void strip_shift(u16 pc, u16 first) {
    const auto a = [pc](int offset) { return static_cast<u16>(pc + offset); };
    mov(at(ram::zone_cursor + 2), reg(1), a(4));            // MOV @#0234,R1
    sub(imm(first), reg(1), a(8));                          // SUB #first,R1     k
    mov(at(ram::zone_cursor), reg(0), a(12));               // MOV @#0232,R0     c
    tst(ind(SP), a(14));                                    // TST (SP)
    if (!beq(a(20), a(16))) {                               // BEQ +4
        sub(reg(1), reg(0), a(18));                         // SUB R1,R0
        br(a(22));                                          // BR +2
    } else {
        add(reg(1), reg(0), a(22));                         // ADD R1,R0
    }
}

// A7:572A: stack word 1 (2 x slot) names the object whose box overlaps the skater's; R0 = 1
// when a row of the object's mask and of the skater's meets, over the rows where the boxes
// overlap, else 0. Box A is the one whose top is lower on the screen.
void shapes_touch() {
    mov(idx(SP, 4), reg(0), 0x572E);                        // 572A MOV 4(SP),R0    2i
    mov(idx(0, ram::obj_shape), reg(5), 0x5732);            // 572E MOV 03F0(R0),R5    O
    mov(idx(SP, 2), reg(1), 0x5736);                        // 5732 MOV 2(SP),R1
    mov(at(ram::contact_box + 2), reg(4), 0x573A);          // 5736 MOV @#023A,R4      S
    mov(idx(0, ram::obj_screen_x), reg(2), 0x573E);         // 573A MOV 0630(R0),R2
    add(ind(5), reg(2), 0x5740);                            // 573E ADD (R5),R2     xo
    mov(idx(0, ram::obj_screen_y), reg(3), 0x5744);         // 5740 MOV 0670(R0),R3
    add(idx(5, 2), reg(3), 0x5748);                         // 5744 ADD 2(R5),R3    yo
    movb(idx(5, 5), reg(0), 0x574C);                        // 5748 MOVB 5(R5),R0   W
    mov(reg(0), at(ram::zone_cursor + 2), 0x5750);          // 574C MOV R0,@#0234
    movb(idx(5, 7), reg(0), 0x5754);                        // 5750 MOVB 7(R5),R0   h
    asl(reg(0), 0x5756);                                    // 5754 ASL R0
    mov(reg(0), at(ram::zone_cursor + 4), 0x575A);          // 5756 MOV R0,@#0236
    mov(reg(3), reg(0), 0x575C);                            // 575A MOV R3,R0
    add(idx(5, 6), reg(0), 0x5760);                         // 575C ADD 6(R5),R0
    mov(reg(0), at(ram::shape_rows), 0x5764);               // 5760 MOV R0,@#shape_rows
    mov(at(ram::obj_screen_x), reg(1), 0x5768);             // 5764 MOV @#0630,R1
    add(ind(4), reg(1), 0x576A);                            // 5768 ADD (R4),R1     xs
    mov(at(ram::contact_box), reg(0), 0x576E);              // 576A MOV @#0238,R0
    add(idx(4, 2), reg(0), 0x5772);                         // 576E ADD 2(R4),R0    ys
    mov(reg(0), pre(SP), 0x5774);                           // 5772 MOV R0,-(SP)
    add(idx(4, 6), reg(0), 0x5778);                         // 5774 ADD 6(R4),R0
    cmp(reg(0), at(ram::shape_rows), 0x577C);               // 5778 CMP R0,@#shape_rows
    if (!bge(0x5782, 0x577E)) mov(reg(0), at(ram::shape_rows), 0x5782);  // 577C BGE; 577E MOV
    mov(ind(SP), reg(0), 0x5784);                           // 5782 MOV (SP),R0
    sub(reg(3), reg(0), 0x5786);                            // 5784 SUB R3,R0       d
    if (!bpl(0x57BC, 0x5788)) {                             // 5786 BPL 57BC
        sub(reg(2), reg(1), 0x578A);                        // 5788 SUB R2,R1       xs - xo
        mov(reg(1), at(ram::zone_cursor), 0x578E);          // 578A MOV R1,@#0232
        mov(at(ram::shape_rows), reg(1), 0x5792);           // 578E MOV @#shape_rows,R1
        sub(reg(3), reg(1), 0x5794);                        // 5792 SUB R3,R1
        add(imm(0xC0), reg(1), 0x5798);                     // 5794 ADD #C0,R1
        high_byte(1, 0x5798);                               // 5798 SWAB R1; 579A MOVB R1,R1
        mov(reg(1), at(ram::shape_rows), 0x57A0);           // 579C MOV R1,@#shape_rows
        mov(reg(5), reg(2), 0x57A2);                        // 57A0 MOV R5,R2
        sub(imm(2), reg(2), 0x57A6);                        // 57A2 SUB #2,R2       A: object
        neg(reg(0), 0x57A8);                                // 57A6 NEG R0
        add(imm(256), reg(0), 0x57AC);                      // 57A8 ADD #256,R0
        high_byte(0, 0x57AC);                               // 57AC SWAB R0; 57AE MOVB R0,R0
        asl(reg(0), 0x57B2);                                // 57B0 ASL R0
        mov(reg(4), reg(3), 0x57B4);                        // 57B2 MOV R4,R3
        sub(reg(0), reg(3), 0x57B6);                        // 57B4 SUB R0,R3       B: skater
        mov(imm(1), ind(SP), 0x57BA);                       // 57B6 MOV #1,(SP)
        br(0x57EA);                                         // 57BA BR 57EA
    } else {
        sub(reg(1), reg(2), 0x57BE);                        // 57BC SUB R1,R2       xo - xs
        mov(reg(2), at(ram::zone_cursor), 0x57C2);          // 57BE MOV R2,@#0232
        mov(at(ram::shape_rows), reg(1), 0x57C6);           // 57C2 MOV @#shape_rows,R1
        sub(ind(SP), reg(1), 0x57C8);                       // 57C6 SUB (SP),R1
        add(imm(0xC0), reg(1), 0x57CC);                     // 57C8 ADD #C0,R1
        high_byte(1, 0x57CC);                               // 57CC SWAB R1; 57CE MOVB R1,R1
        mov(reg(1), at(ram::shape_rows), 0x57D4);           // 57D0 MOV R1,@#shape_rows
        mov(reg(4), reg(2), 0x57D6);                        // 57D4 MOV R4,R2
        sub(imm(2), reg(2), 0x57DA);                        // 57D6 SUB #2,R2       A: skater
        add(imm(256), reg(0), 0x57DE);                      // 57DA ADD #256,R0
        high_byte(0, 0x57DE);                               // 57DE SWAB R0; 57E0 MOVB R0,R0
        asl(reg(0), 0x57E4);                                // 57E2 ASL R0
        mov(reg(5), reg(3), 0x57E6);                        // 57E4 MOV R5,R3
        sub(reg(0), reg(3), 0x57E8);                        // 57E6 SUB R0,R3       B: object
        clr(ind(SP), 0x57EA);                               // 57E8 CLR (SP)
    }
    bool hit = false;
    cmp(at(ram::zone_cursor + 2), imm(16), 0x57F0);         // 57EA CMP @#0234,#16
    if (!bgt(0x5864, 0x57F2)) {                             // 57F0 BGT 5864
        // A narrow object: the row of the box further left is shifted by the column gap.
        mov(at(ram::zone_cursor), reg(1), 0x57F6);          // 57F2 MOV @#0232,R1
        const bool a_left = !bmi(0x5826, 0x57F8);           // 57F6 BMI 5826
        const u16 b = a_left ? 0x57F8 : 0x5828;
        if (!a_left) neg(reg(1), 0x5828);                   // 5826 NEG R1
        high_byte(1, b);                                    // SWAB R1; MOVB R1,R1
        mov(reg(1), at(ram::zone_cursor), static_cast<u16>(b + 8));   // MOV R1,@#0232
        mov(reg(2), reg(4), static_cast<u16>(b + 10));      // MOV R2,R4
        mov(reg(3), reg(5), static_cast<u16>(b + 12));      // MOV R3,R5
        mov(at(ram::shape_rows), pre(SP), static_cast<u16>(b + 16));  // MOV @#rows,-(SP)
        const auto a = [b](int offset) { return static_cast<u16>(b + offset); };
        for (;;) {
            tst(ind(SP), a(18));                            // TST (SP)
            if (ble(0x585E, a(20))) break;                  // BLE 585E
            mov(ind(a_left ? 4 : 5), reg(0), a(22));        // MOV (R4),R0 / MOV (R5),R0
            mov(at(ram::zone_cursor), reg(1), a(26));       // MOV @#0232,R1
            jsr(a(30), SHIFT_ROUNDED);                      // JSR PC,@#7DB8
            bit(ind(a_left ? 5 : 4), reg(0), a(32));        // BIT (R5),R0 / BIT (R4),R0
            if (bne(0x5856, a(34))) {                       // BNE 5856
                hit = true;
                break;
            }
            sub(imm(2), reg(4), a(38));                     // SUB #2,R4
            sub(imm(2), reg(5), a(42));                     // SUB #2,R5
            dec(ind(SP), a(44));                            // DEC (SP)
            br(a(16));                                      // BR loop
        }
        drop2(hit ? 0x5856 : 0x585E);                       // 5856/585E CMP (SP)+,(SP)+
        if (hit) {
            mov(imm(1), reg(0), 0x585C);                    // 5858 MOV #1,R0
            rts();                                          // 585C RTS PC
        } else {
            clr(reg(0), 0x5862);                            // 5860 CLR R0
            rts();                                          // 5862 RTS PC
        }
        return;
    }
    // A wide object: a pass per strip, the last strip first.
    mov(at(ram::zone_cursor), reg(1), 0x5868);              // 5864 MOV @#0232,R1
    high_byte(1, 0x5868);                                   // 5868 SWAB R1; 586A MOVB R1,R1
    mov(reg(1), at(ram::zone_cursor), 0x5870);              // 586C MOV R1,@#0232    c
    mov(at(ram::zone_cursor), reg(0), 0x5874);              // 5870 MOV @#0232,R0
    cmp(reg(0), imm(0xFFF1), 0x5878);                       // 5874 CMP R0,#-15
    bool run = !blt(0x58C2, 0x587A);                        // 5878 BLT 58C2
    if (run) {
        cmp(reg(0), imm(15), 0x587E);                       // 587A CMP R0,#15
        run = !bgt(0x58C2, 0x5880);                         // 587E BGT 58C2
    }
    if (run) {
        mov(at(ram::zone_cursor + 4), reg(1), 0x5884);      // 5880 MOV @#0236,R1     2h
        cmp(at(ram::zone_cursor + 2), imm(32), 0x588A);     // 5884 CMP @#0234,#32
        if (!ble(0x588E, 0x588C)) asl(reg(1), 0x588E);      // 588A BLE 588E; 588C ASL R1
        hit = wide_pass(0x588E);                            // 588E-58C1
    }
    if (!hit) {
        cmp(at(ram::zone_cursor + 2), imm(32), 0x58C8);     // 58C2 CMP @#0234,#32
        if (!bgt(0x592E, 0x58CA)) {                         // 58C8 BGT 592E
            strip_shift(0x58CA, 16);                        // 58CA-58DF
            cmp(reg(0), imm(0xFFF1), 0x58E4);               // 58E0 CMP R0,#-15
            if (!blt(0x59DA, 0x58E6)) {                     // 58E4 BLT 59DA
                cmp(reg(0), imm(15), 0x58EA);               // 58E6 CMP R0,#15
                if (!bgt(0x59DA, 0x58EC)) {                 // 58EA BGT 59DA
                    clr(reg(1), 0x58EE);                    // 58EC CLR R1
                    hit = wide_pass(0x58EE);                // 58EE-5921
                    if (!hit) br(0x59DA);                   // 5922 BR 59DA
                }
            }
            // 5924-592D: the passes' exit on a touch (below), within every pass's reach
        } else {
            strip_shift(0x592E, 32);                        // 592E-5943
            cmp(reg(0), imm(0xFFF1), 0x5948);               // 5944 CMP R0,#-15
            bool second = !blt(0x5988, 0x594A);             // 5948 BLT 5988
            if (second) {
                cmp(reg(0), imm(15), 0x594E);               // 594A CMP R0,#15
                second = !bgt(0x5988, 0x5950);              // 594E BGT 5988
            }
            if (second) {
                mov(at(ram::zone_cursor + 4), reg(1), 0x5954);  // 5950 MOV @#0236,R1
                hit = wide_pass(0x5954);                    // 5954-5987
            }
            if (!hit) {
                strip_shift(0x5988, 16);                    // 5988-599D
                cmp(reg(0), imm(0xFFF0), 0x59A2);           // 599E CMP R0,#-16
                if (!ble(0x59DA, 0x59A4)) {                 // 59A2 BLE 59DA
                    clr(reg(1), 0x59A6);                    // 59A4 CLR R1
                    hit = wide_pass(0x59A6);                // 59A6-59D9
                }
            }
        }
    }
    if (hit) {
        add(imm(6), reg(SP), 0x5928);                       // 5924 ADD #6,SP
        mov(imm(1), reg(0), 0x592C);                        // 5928 MOV #1,R0
        rts();                                              // 592C RTS PC
    } else {
        drop(0x59DA);                                       // 59DA TST (SP)+
        clr(reg(0), 0x59DE);                                // 59DC CLR R0
        rts();                                              // 59DE RTS PC
    }
}

// ---------------------------------------------------------------------------------------------
// Chaser pursuit (page A7)

constexpr u16 SET_OBJECT7_MOTION = 0xE13A;
constexpr u16 DIRECTION_FROM_OBJECT7 = 0x4F98;
constexpr u16 CHASER_SPEEDUP_PERIODS = 0xFE0D;  // byte per stage
constexpr u16 SWARM = 7;                         // the chaser's object slot

// A7:4F98: R0 = the even direction from the swarm toward the skater; the x difference carries
// a sawtooth of the frame counter, and each axis has a dead zone of 512 units.
u16 direction_from_object7(const Args&) {
    c_save(1, 0x4F9C);                                      // 4F98 JSR R1,@#F138
    mov(at(ram::obj_x), reg(1), 0x4FA0);                    // 4F9C MOV @#x0,R1
    sub(at(ram::obj_x.at(SWARM)), reg(1), 0x4FA4);          // 4FA0 SUB @#x7,R1
    add(imm(0x0500), reg(1), 0x4FA8);                       // 4FA4 ADD #0500,R1
    mov(at(ram::frame_count), reg(0), 0x4FAC);              // 4FA8 MOV @#frame_count,R0
    bic(imm(0xFE00), reg(0), 0x4FB0);                       // 4FAC BIC #FE00,R0
    add(reg(0), reg(1), 0x4FB2);                            // 4FB0 ADD R0,R1       ax
    mov(at(ram::obj_y), reg(2), 0x4FB6);                    // 4FB2 MOV @#y0,R2
    sub(at(ram::obj_y.at(SWARM)), reg(2), 0x4FBA);          // 4FB6 SUB @#y7,R2
    add(at(ram::obj_height), reg(2), 0x4FBE);               // 4FBA ADD @#height0,R2
    add(imm(0x0500), reg(2), 0x4FC2);                       // 4FBE ADD #0500,R2    ay
    mov(reg(1), reg(0), 0x4FC4);                            // 4FC2 MOV R1,R0
    if (!bpl(0x4FC8, 0x4FC6)) neg(reg(0), 0x4FC8);          // 4FC4 BPL 4FC8; 4FC6 NEG R0
    cmp(reg(0), imm(512), 0x4FCC);                          // 4FC8 CMP R0,#512
    if (!bge(0x4FDC, 0x4FCE)) {                             // 4FCC BGE 4FDC
        mov(imm(4), reg(0), 0x4FD2);                        // 4FCE MOV #4,R0
        tst(reg(2), 0x4FD4);                                // 4FD2 TST R2
        if (!bpl(0x5012, 0x4FD6)) {                         // 4FD4 BPL 5012
            mov(imm(12), reg(0), 0x4FDA);                   // 4FD6 MOV #12,R0
            br(0x5012);                                     // 4FDA BR 5012
        }
    } else {
        mov(reg(2), reg(0), 0x4FDE);                        // 4FDC MOV R2,R0
        if (!bpl(0x4FE2, 0x4FE0)) neg(reg(0), 0x4FE2);      // 4FDE BPL 4FE2; 4FE0 NEG R0
        cmp(reg(0), imm(512), 0x4FE6);                      // 4FE2 CMP R0,#512
        if (!bge(0x4FF4, 0x4FE8)) {                         // 4FE6 BGE 4FF4
            clr(reg(0), 0x4FEA);                            // 4FE8 CLR R0
            tst(reg(1), 0x4FEC);                            // 4FEA TST R1
            if (!bpl(0x5012, 0x4FEE)) {                     // 4FEC BPL 5012
                mov(imm(8), reg(0), 0x4FF2);                // 4FEE MOV #8,R0
                br(0x5012);                                 // 4FF2 BR 5012
            }
        } else {
            tst(reg(1), 0x4FF6);                            // 4FF4 TST R1
            if (!bmi(0x5006, 0x4FF8)) {                     // 4FF6 BMI 5006
                mov(imm(2), reg(0), 0x4FFC);                // 4FF8 MOV #2,R0
                tst(reg(2), 0x4FFE);                        // 4FFC TST R2
                if (!bpl(0x5012, 0x5000)) {                 // 4FFE BPL 5012
                    mov(imm(14), reg(0), 0x5004);           // 5000 MOV #14,R0
                    br(0x5012);                             // 5004 BR 5012
                }
            } else {
                mov(imm(6), reg(0), 0x500A);                // 5006 MOV #6,R0
                tst(reg(2), 0x500C);                        // 500A TST R2
                if (!bpl(0x5012, 0x500E)) mov(imm(10), reg(0), 0x5012);  // 500C BPL; 500E MOV #10
            }
        }
    }
    c_restore(1);                                           // 5012 RTS PC
    return T.r[0];
}

// A7:5018: one pursuit step: counts the re-aim down (forced while the swarm is in the catch-up
// range off the screen, with the skater's velocity added); at a re-aim raises the speed tier
// when the speed-up clock has run out and sets the swarm's motion.
u16 chaser_step(const Args&) {
    c_save(1, 0x501C);                                      // 5018 JSR R1,@#F138
    set_w(ram::obj_info.at(SWARM), 1, 0x5022);              // 501C MOV #1,@#info7
    dec(at(ram::chaser_countdown), 0x5026);                 // 5022 DEC @#0EB4
    clr(reg(0), 0x5028);                                    // 5026 CLR R0
    clr(reg(1), 0x502A);                                    // 5028 CLR R1
    clr(reg(2), 0x502C);                                    // 502A CLR R2
    cmp(at(ram::obj_screen_x.at(SWARM)), imm(0x8200), 0x5032);  // 502C CMP @#sx7,#8200
    bool catch_up = false;
    if (!blos(0x503C, 0x5034)) {                            // 5032 BLOS 503C
        cmp(at(ram::obj_screen_x.at(SWARM)), imm(0xEFFF), 0x503A);  // 5034 CMP @#sx7,#EFFF
        catch_up = blos(0x504C, 0x503C);                    // 503A BLOS 504C
    }
    if (!catch_up) {
        cmp(at(ram::obj_screen_y.at(SWARM)), imm(0x1000), 0x5042);  // 503C CMP @#sy7,#1000
        if (!bge(0x505E, 0x5044)) {                         // 5042 BGE 505E
            cmp(at(ram::obj_screen_y.at(SWARM)), imm(0x9000), 0x504A);  // 5044 CMP @#sy7,#9000
            catch_up = !blos(0x505E, 0x504C);               // 504A BLOS 505E
        }
    }
    if (catch_up) {
        mov(at(ram::obj_vx), reg(1), 0x5050);               // 504C MOV @#vx0,R1
        mov(at(ram::obj_vy), reg(2), 0x5054);               // 5050 MOV @#vy0,R2
        add(at(ram::obj_vz), reg(2), 0x5058);               // 5054 ADD @#vz0,R2
        set_w(ram::chaser_countdown, 0xFFFF, 0x505E);       // 5058 MOV #-1,@#0EB4
    }
    tst(at(ram::chaser_countdown), 0x5062);                 // 505E TST @#0EB4
    if (!bgt(0x50C0, 0x5064)) {                             // 5062 BGT 50C0
        tst(at(ram::state_timer), 0x5068);                  // 5064 TST @#state_timer
        if (!bgt(0x5086, 0x506A)) {                         // 5068 BGT 5086
            cmpb(at(ram::chaser_tier), imm(6), 0x5070);     // 506A CMPB @#tier,#6
            if (!bgt(0x5076, 0x5072)) incb(at(ram::chaser_tier), 0x5076);  // 5070 BGT; 5072 INCB
            clr(reg(0), 0x5078);                            // 5076 CLR R0
            bisb(at(ram::stage), reg(0), 0x507C);           // 5078 BISB @#stage,R0
            movb(idx(0, CHASER_SPEEDUP_PERIODS), at(ram::state_timer), 0x5082);  // 507C MOVB FE0D(R0),@#timer
            clrb(at(ram::state_timer + 1), 0x5086);         // 5082 CLRB @#timer+1
        }
        jsr(0x508A, DIRECTION_FROM_OBJECT7);                // 5086 JSR PC,@#4F98
        mov(reg(0), pre(SP), 0x508C);                       // 508A MOV R0,-(SP)
        movb(at(ram::chaser_tier), reg(0), 0x5090);         // 508C MOVB @#tier,R0
        mov(reg(0), pre(SP), 0x5092);                       // 5090 MOV R0,-(SP)
        mov(reg(1), pre(SP), 0x5094);                       // 5092 MOV R1,-(SP)
        mov(reg(2), pre(SP), 0x5096);                       // 5094 MOV R2,-(SP)
        jsr(0x509A, SET_OBJECT7_MOTION);                    // 5096 JSR PC,@#E13A
        tst(at(ram::chaser_countdown), 0x509E);             // 509A TST @#0EB4
        if (!bpl(0x50A8, 0x50A0)) {                         // 509E BPL 50A8
            set_w(ram::chaser_countdown, 5, 0x50A6);        // 50A0 MOV #5,@#0EB4
            br(0x50BC);                                     // 50A6 BR 50BC
        } else {
            mov(reg(0), reg(1), 0x50AA);                    // 50A8 MOV R0,R1
            jsr(0x50AE, NEXT_RANDOM);                       // 50AA JSR PC,@#9152
            bic(imm(0xFFF0), reg(0), 0x50B2);               // 50AE BIC #FFF0,R0
            add(imm(16), reg(0), 0x50B6);                   // 50B2 ADD #16,R0
            mov(reg(0), at(ram::chaser_countdown), 0x50BA); // 50B6 MOV R0,@#0EB4
            mov(reg(1), reg(0), 0x50BC);                    // 50BA MOV R1,R0
        }
        add(imm(8), reg(SP), 0x50C0);                       // 50BC ADD #8,SP
    }
    c_restore(1);                                           // 50C0 RTS PC
    return T.r[0];
}

// ---------------------------------------------------------------------------------------------
// Held objects and shop purchases (page A7)

constexpr u16 QUEUE_MESSAGE = 0xA974;
constexpr u16 SET_TICKET_ENTRY_TYPES = 0xD8D2;
constexpr u16 SET_GATE_ANIMATION = 0xD97C;
constexpr u16 ADD_CASH = 0xF002;
constexpr u16 PARK_AT_AREA = 0x5326;        // A7
constexpr u16 SET_TICKET_BITS = 0x5602;     // A7
constexpr u16 BIT_MASKS = 0xFC74;           // mask byte of bit k
constexpr u16 SHOP_PRICE_INDEX = 0xFE7C;    // byte per park level
constexpr u16 SHOP_PRICES = 0xFE70;         // byte per price index
constexpr u16 PURCHASE_SOUNDS = 0xFE1E;     // 8 sound commands
constexpr u16 SHOP_REFUSAL_SOUNDS = 0xFE26; // 4 sound commands
constexpr u16 SHOP_REQUEST = 0x10;          // equipment_bits: a shop visit is pending
constexpr u16 FELL_ANIMATION = 0x50FA;      // object 5's animation when slot 6 is held
constexpr u16 BOUGHT_TEXT = 0x76C8;
constexpr u16 REFUSED_TEXT = 0x76D6;

// A7:4ECC: stack argument 0 is a slot; stops it (no shape, no velocity, held flag). Slot 6
// stops object 5 with its fall animation instead of keeping anything; any other slot keeps its
// motion in hold_block for 180 frames.
u16 hold_object(const Args&) {
    mov(reg(1), pre(SP), 0x4ECE);                           // 4ECC MOV R1,-(SP)
    mov(idx(SP, 4), reg(1), 0x4ED2);                        // 4ECE MOV 4(SP),R1
    cmp(reg(1), imm(6), 0x4ED6);                            // 4ED2 CMP R1,#6
    if (!bne(0x4EF2, 0x4ED8)) {                             // 4ED6 BNE 4EF2
        set_w(ram::obj_anim.at(5), FELL_ANIMATION, 0x4EDE); // 4ED8 MOV #50FA,@#anim5
        bisb(imm(0x18), at(ram::obj_flags.at(5)), 0x4EE4);  // 4EDE BISB #18,@#flags5
        clr_w(ram::obj_vx.at(5), 0x4EE8);                   // 4EE4 CLR @#vx5
        clr_w(ram::obj_vy.at(5), 0x4EEC);                   // 4EE8 CLR @#vy5
        clr_w(ram::obj_info.at(5), 0x4EF0);                 // 4EEC CLR @#info5
        br(0x4F24);                                         // 4EF0 BR 4F24
    } else {
        movb(reg(1), at(ram::hold_slot), 0x4EF6);           // 4EF2 MOVB R1,@#hold_slot
        set_b(ram::hold_timer, 180, 0x4EFC);                // 4EF6 MOVB #180,@#hold_timer
        mov(reg(1), reg(0), 0x4EFE);                        // 4EFC MOV R1,R0
        asl(reg(0), 0x4F00);                                // 4EFE ASL R0
        mov(idx(0, ram::obj_info), at(ram::hold_info), 0x4F06);    // 4F00 MOV info(R0),@#..
        movb(idx(1, ram::obj_frame), at(ram::hold_frame), 0x4F0C); // 4F06 MOVB frame(R1),@#..
        mov(idx(0, ram::obj_vx), at(ram::hold_vx), 0x4F12);        // 4F0C MOV vx(R0),@#..
        mov(idx(0, ram::obj_vy), at(ram::hold_vy), 0x4F18);        // 4F12 MOV vy(R0),@#..
        mov(idx(0, ram::obj_anim), at(ram::hold_anim), 0x4F1E);    // 4F18 MOV anim(R0),@#..
        mov(idx(0, ram::obj_shape), at(ram::hold_shape), 0x4F24);  // 4F1E MOV shape(R0),@#..
    }
    mov(reg(1), reg(0), 0x4F26);                            // 4F24 MOV R1,R0
    asl(reg(0), 0x4F28);                                    // 4F26 ASL R0
    clr(idx(0, ram::obj_info), 0x4F2C);                     // 4F28 CLR info(R0)
    bisb(imm(0x40), idx(1, ram::obj_flags2), 0x4F32);       // 4F2C BISB #40,flags2(R1)
    clr(idx(0, ram::obj_shape), 0x4F36);                    // 4F32 CLR shape(R0)
    clr(idx(0, ram::obj_vx), 0x4F3A);                       // 4F36 CLR vx(R0)
    clr(idx(0, ram::obj_vy), 0x4F3E);                       // 4F3A CLR vy(R0)
    mov(post(SP), reg(1), 0x4F40);                          // 4F3E MOV (SP)+,R1
    rts();                                                  // 4F40 RTS PC
    return T.r[0];
}

// A7:5248: serves a pending shop visit: the shop of the view's area sells its item at the park
// level's price when the cash covers it, or refuses; a message, the shop's animation and a
// random sound either way.
u16 shop_purchase(const Args&) {
    c_save(2, 0x524C);                                      // 5248 JSR R1,@#F144
    bitb(imm(SHOP_REQUEST), at(ram::equipment_bits), 0x5252);  // 524C BITB #10,@#0ED7
    if (!beq(0x52FA, 0x5254)) {                             // 5252 BEQ 52FA
        jsr(0x5258, PARK_AT_AREA);                          // 5254 JSR PC,@#5326
        mov(reg(0), reg(2), 0x525A);                        // 5258 MOV R0,R2        shop
        bisb(idx(2, BIT_MASKS), at(ram::cash_state), 0x5260);  // 525A BISB FC74(R2),@#0ED8
        clr(reg(0), 0x5262);                                // 5260 CLR R0
        bisb(at(ram::park_level), reg(0), 0x5266);          // 5262 BISB @#park_level,R0
        clr(reg(1), 0x5268);                                // 5266 CLR R1
        bisb(idx(0, SHOP_PRICE_INDEX), reg(1), 0x526C);     // 5268 BISB FE7C(R0),R1
        clr(reg(3), 0x526E);                                // 526C CLR R3
        bisb(idx(1, SHOP_PRICES), reg(3), 0x5272);          // 526E BISB FE70(R1),R3  price
        cmp(at(ram::player_cash), reg(3), 0x5276);          // 5272 CMP @#player_cash,R3
        if (!bge(0x52A6, 0x5278)) {                         // 5276 BGE 52A6
            // refused
            mov(imm(REFUSED_TEXT), pre(SP), 0x527C);        // 5278 MOV #76D6,-(SP)
            mov(imm(240), pre(SP), 0x5280);                 // 527C MOV #240,-(SP)
            mov(imm(1), pre(SP), 0x5284);                   // 5280 MOV #1,-(SP)
            jsr(0x5288, QUEUE_MESSAGE);                     // 5284 JSR PC,@#A974
            mov(reg(2), pre(SP), 0x528A);                   // 5288 MOV R2,-(SP)
            mov(imm(1), pre(SP), 0x528E);                   // 528A MOV #1,-(SP)
            jsr(0x5292, SET_GATE_ANIMATION);                // 528E JSR PC,@#D97C
            jsr(0x5296, NEXT_RANDOM);                       // 5292 JSR PC,@#9152
            bic(imm(0xFFFC), reg(0), 0x529A);               // 5296 BIC #FFFC,R0
            movb(idx(0, SHOP_REFUSAL_SOUNDS), reg(0), 0x529E);  // 529A MOVB FE26(R0),R0
            mov(reg(0), pre(SP), 0x52A0);                   // 529E MOV R0,-(SP)
            jsr(0x52A4, QUEUE_SOUND);                       // 52A0 JSR PC,@#8E78
            br(0x52F0);                                     // 52A4 BR 52F0
        } else {
            tstb(idx(2, ram::equipment), 0x52AA);           // 52A6 TSTB equipment(R2)
            if (!bpl(0x52B0, 0x52AC)) clrb(idx(2, ram::equipment), 0x52B0);  // 52AA BPL; 52AC CLRB
            incb(idx(2, ram::equipment), 0x52B4);           // 52B0 INCB equipment(R2)
            mov(imm(BOUGHT_TEXT), pre(SP), 0x52B8);         // 52B4 MOV #76C8,-(SP)
            mov(imm(210), pre(SP), 0x52BC);                 // 52B8 MOV #210,-(SP)
            mov(imm(1), pre(SP), 0x52C0);                   // 52BC MOV #1,-(SP)
            jsr(0x52C4, QUEUE_MESSAGE);                     // 52C0 JSR PC,@#A974
            mov(reg(3), pre(SP), 0x52C6);                   // 52C4 MOV R3,-(SP)
            neg(ind(SP), 0x52C8);                           // 52C6 NEG (SP)
            jsr(0x52CC, ADD_CASH);                          // 52C8 JSR PC,@#F002
            drop(0x52CC);                                   // 52CC TST (SP)+
            mov(reg(2), pre(SP), 0x52D0);                   // 52CE MOV R2,-(SP)
            clr(pre(SP), 0x52D2);                           // 52D0 CLR -(SP)
            jsr(0x52D6, SET_GATE_ANIMATION);                // 52D2 JSR PC,@#D97C
            jsr(0x52DA, NEXT_RANDOM);                       // 52D6 JSR PC,@#9152
            bic(imm(0xFFF8), reg(0), 0x52DE);               // 52DA BIC #FFF8,R0
            movb(idx(0, PURCHASE_SOUNDS), reg(0), 0x52E2);  // 52DE MOVB FE1E(R0),R0
            mov(reg(0), pre(SP), 0x52E4);                   // 52E2 MOV R0,-(SP)
            jsr(0x52E8, QUEUE_SOUND);                       // 52E4 JSR PC,@#8E78
            jsr(0x52EC, SET_TICKET_BITS);                   // 52E8 JSR PC,@#5602
            jsr(0x52F0, SET_TICKET_ENTRY_TYPES);            // 52EC JSR PC,@#D8D2
        }
        add(imm(12), reg(SP), 0x52F4);                      // 52F0 ADD #12,SP
        bicb(imm(SHOP_REQUEST), at(ram::equipment_bits), 0x52FA);  // 52F4 BICB #10,@#0ED7
    }
    c_restore(2);                                           // 52FA RTS PC
    return T.r[0];
}

// ---------------------------------------------------------------------------------------------
// Terrain events (page A7)

constexpr u16 START_TRAIL_RETURN = 0x78E4;   // B1
constexpr u16 ADD_TICKETS = 0x72CA;          // B3
constexpr u16 SNAPSHOT_SKATER = 0x7A9E;      // B3
constexpr u16 OPEN_PARK_GATE = 0xDA02;
constexpr u16 A7_50C8 = 0x50C8;              // A7: re-aims the chaser
constexpr u16 DIFFICULTY_STEP = 0x52FC;      // A7
constexpr u16 PARK_AT_GATE = 0x5360;         // A7
constexpr u16 TERRAIN_EVENT_TABLE = 0x55AC;  // A7: word per event 1-25, handler - 539E
constexpr u16 GATE_REFUSAL_SOUNDS = 0xFE2A;  // 4 sound commands
constexpr u16 GATE_MESSAGE_TEXT = 0x75F4;
constexpr u16 TERRAIN_EXIT = 0x55A8;
constexpr u16 GATE_EXIT_JUMP = 0x545C;       // JMP @#55A8, shared by the far exits
constexpr u16 HAZARD_ANIMATION_WATER = 0x57A8;
constexpr u16 HAZARD_ANIMATION_BUSH = 0x57AA;
constexpr u16 HAZARD_EVENT_WATER = 18;
constexpr u16 RESCUE_SOUND = 0x53;
constexpr u16 HAZARD_PIECE_TYPE = 18;
// game_flow_state bytes of the markers.
constexpr u16 FLOW_MARK_9 = ram::game_flow_state + 2;    // 0F27
constexpr u16 FLOW_MARK_10 = ram::game_flow_state + 3;   // 0F28
constexpr u16 FLOW_AREA_BITS = ram::game_flow_state + 5; // 0F2A
constexpr u16 FLOW_AREA_FLAG = ram::park_mode_words + 4; // 0F36
constexpr u16 VIEW_ROW = ram::view_window + 4;           // 099A
constexpr u16 COURSE_MARK = ram::course_positions + 2;   // 0ED4

// A7:538E: the action of the event byte under the skater (tile_events): park gates and
// entrances, shops, hazards and the rescue, and the markers of the game flow and the course.
// Events 1-25 dispatch through the table at 55AC; 0 and negative ones do nothing.
u16 terrain_event(const Args&) {
    mov(reg(1), pre(SP), 0x5390);                           // 538E MOV R1,-(SP)
    movb(at(ram::tile_events), reg(0), 0x5394);             // 5390 MOVB @#tile_events,R0
    if (ble(GATE_EXIT_JUMP, 0x5396)) {                      // 5394 BLE 545C
        jmp(TERRAIN_EXIT);                                  // 545C JMP @#55A8
    } else {
        dec(reg(0), 0x5398);                                // 5396 DEC R0
        asl(reg(0), 0x539A);                                // 5398 ASL R0
        const u16 handler = add_pc(idx(0, TERRAIN_EVENT_TABLE), 0x539E);  // 539A ADD 55AC(R0),PC
        switch (handler) {
        case 0x539E: {  // park gate
            jsr(0x53A2, PARK_AT_GATE);                      // 539E JSR PC,@#5360
            movb(reg(0), at(ram::park_number), 0x53A6);     // 53A2 MOVB R0,@#park_number
            movb(idx(0, BIT_MASKS), reg(1), 0x53AA);        // 53A6 MOVB FC74(R0),R1   m
            bitb(reg(1), at(ram::gates_open), 0x53AE);      // 53AA BITB R1,@#gates_open
            if (bne(GATE_EXIT_JUMP, 0x53B0)) {              // 53AE BNE 545C
                jmp(TERRAIN_EXIT);
                break;
            }
            movb(at(ram::ticket_state), reg(0), 0x53B4);    // 53B0 MOVB @#ticket_state,R0
            bisb(at(ram::flow_park_bits), reg(0), 0x53B8);  // 53B4 BISB @#0F29,R0
            bitb(reg(1), reg(0), 0x53BA);                   // 53B8 BITB R1,R0
            if (bne(GATE_EXIT_JUMP, 0x53BC)) {              // 53BA BNE 545C
                jmp(TERRAIN_EXIT);
                break;
            }
            bool message = false;
            tstb(at(ram::game_mode_flag), 0x53C0);          // 53BC TSTB @#game_mode_flag
            if (!beq(0x53E8, 0x53C2)) {                     // 53C0 BEQ 53E8
                cmpb(at(ram::flow_mode), imm(1), 0x53C8);   // 53C2 CMPB @#0F2B,#1
                if (!bne(0x53E8, 0x53CA)) {                 // 53C8 BNE 53E8
                    cmpb(at(ram::parks_state), at(ram::park_number), 0x53D0);  // 53CA CMPB
                    message = !beq(0x53E8, 0x53D2);         // 53D0 BEQ 53E8
                }
            }
            if (message) {
                mov(imm(GATE_MESSAGE_TEXT), pre(SP), 0x53D6);  // 53D2 MOV #75F4,-(SP)
                mov(imm(180), pre(SP), 0x53DA);             // 53D6 MOV #180,-(SP)
                mov(imm(1), pre(SP), 0x53DE);               // 53DA MOV #1,-(SP)
                jsr(0x53E2, QUEUE_MESSAGE);                 // 53DE JSR PC,@#A974
                add(imm(6), reg(SP), 0x53E6);               // 53E2 ADD #6,SP
                br(0x5458);                                 // 53E6 BR 5458
            } else {
                tstb(at(ram::park_tickets), 0x53EC);        // 53E8 TSTB @#park_tickets
                if (!bne(0x5426, 0x53EE)) {                 // 53EC BNE 5426
                    set_b(ram::status_flags, 1, 0x53F4);    // 53EE MOVB #1,@#status_flags
                    set_w(ram::status_word, 180, 0x53FA);   // 53F4 MOV #180,@#status_word
                    clr(reg(0), 0x53FC);                    // 53FA CLR R0
                    bisb(at(ram::park_number), reg(0), 0x5400);  // 53FC BISB @#park_number,R0
                    add(imm(4), reg(0), 0x5404);            // 5400 ADD #4,R0
                    mov(reg(0), pre(SP), 0x5406);           // 5404 MOV R0,-(SP)
                    mov(imm(1), pre(SP), 0x540A);           // 5406 MOV #1,-(SP)
                    jsr(0x540E, SET_GATE_ANIMATION);        // 540A JSR PC,@#D97C
                    jsr(0x5412, NEXT_RANDOM);               // 540E JSR PC,@#9152
                    bic(imm(0xFFFC), reg(0), 0x5416);       // 5412 BIC #FFFC,R0
                    movb(idx(0, GATE_REFUSAL_SOUNDS), reg(0), 0x541A);  // 5416 MOVB FE2A(R0),R0
                    mov(reg(0), pre(SP), 0x541C);           // 541A MOV R0,-(SP)
                    jsr(0x5420, QUEUE_SOUND);               // 541C JSR PC,@#8E78
                    add(imm(6), reg(SP), 0x5424);           // 5420 ADD #6,SP
                    br(0x5458);                             // 5424 BR 5458
                } else {
                    mov(imm(0xFFFF), pre(SP), 0x542A);      // 5426 MOV #-1,-(SP)
                    jsr(0x542E, ADD_TICKETS);               // 542A JSR PC,@#72CA
                    bisb(imm(1), at(ram::ticket_state_279), 0x5434);  // 542E BISB #1,@#0279
                    clr(reg(0), 0x5436);                    // 5434 CLR R0
                    bisb(at(ram::park_number), reg(0), 0x543A);  // 5436 BISB @#park_number,R0
                    add(imm(4), reg(0), 0x543E);            // 543A ADD #4,R0
                    mov(reg(0), pre(SP), 0x5440);           // 543E MOV R0,-(SP)
                    clr(pre(SP), 0x5442);                   // 5440 CLR -(SP)
                    jsr(0x5446, SET_GATE_ANIMATION);        // 5442 JSR PC,@#D97C
                    movb(at(ram::park_number), reg(0), 0x544A);  // 5446 MOVB @#park_number,R0
                    mov(reg(0), pre(SP), 0x544C);           // 544A MOV R0,-(SP)
                    jsr(0x5450, OPEN_PARK_GATE);            // 544C JSR PC,@#DA02
                    jsr(0x5454, A7_50C8);                   // 5450 JSR PC,@#50C8
                    add(imm(8), reg(SP), 0x5458);           // 5454 ADD #8,SP
                }
            }
            bisb(reg(1), at(ram::ticket_state), GATE_EXIT_JUMP);  // 5458 BISB R1,@#ticket_state
            jmp(TERRAIN_EXIT);                              // 545C JMP @#55A8
            break;
        }
        case 0x5460:  // shop area
            clr(reg(1), 0x5462);                            // 5460 CLR R1
            bisb(at(ram::equipment_bits), reg(1), 0x5466);  // 5462 BISB @#equipment_bits,R1
            bisb(at(ram::cash_state), reg(1), 0x546A);      // 5466 BISB @#cash_state,R1
            jsr(0x546E, PARK_AT_AREA);                      // 546A JSR PC,@#5326
            bitb(idx(0, BIT_MASKS), reg(1), 0x5472);        // 546E BITB FC74(R0),R1
            if (!bne(0x547A, 0x5474))                       // 5472 BNE 547A
                bisb(imm(SHOP_REQUEST), at(ram::equipment_bits), 0x547A);  // 5474 BISB #10,@#..
            jmp(TERRAIN_EXIT);                              // 547A JMP @#55A8
            break;
        case 0x547E:
            set_b(FLOW_MARK_9, 1, 0x5484);                  // 547E MOVB #1,@#0F27
            br(0x547A);                                     // 5484 BR 547A
            jmp(TERRAIN_EXIT);                              // 547A JMP @#55A8
            break;
        case 0x5486:
            set_b(FLOW_MARK_10, 1, 0x548C);                 // 5486 MOVB #1,@#0F28
            br(0x547A);                                     // 548C BR 547A
            jmp(TERRAIN_EXIT);                              // 547A JMP @#55A8
            break;
        case 0x548E:  // hazard
            tstb(at(ram::skater_air), 0x5492);              // 548E TSTB @#skater_air
            if (!bne(0x549A, 0x5494)) {                     // 5492 BNE 549A
                inc(at(ram::hazard_frames), 0x5498);        // 5494 INC @#hazard_frames
                br(0x54F4);                                 // 5498 BR 54F4
            } else {
                cmpb(at(ram::skater_state), imm(5), 0x54A0);  // 549A CMPB @#skater_state,#5
                if (!beq(0x54F4, 0x54A2)) {                 // 54A0 BEQ 54F4
                    mov(imm(RESCUE_SOUND), pre(SP), 0x54A6);  // 54A2 MOV #83,-(SP)
                    jsr(0x54AA, QUEUE_SOUND);               // 54A6 JSR PC,@#8E78
                    drop(0x54AA);                           // 54AA TST (SP)+
                    select_bank_b(0x54AC, PAGE_B1);         // 54AC MOV #1C00,R0; copy; register
                    jsr(0x54BC, START_TRAIL_RETURN);        // 54B8 JSR PC,@#78E4
                    mov(imm(HAZARD_ANIMATION_BUSH), reg(1), 0x54C0);  // 54BC MOV #57AA,R1
                    mov(imm(106), reg(0), 0x54C4);          // 54C0 MOV #106,R0
                    cmpb(at(ram::tile_events), imm(HAZARD_EVENT_WATER), 0x54CA);  // 54C4 CMPB
                    if (!bne(0x54D4, 0x54CC)) {             // 54CA BNE 54D4
                        mov(imm(HAZARD_ANIMATION_WATER), reg(1), 0x54D0);  // 54CC MOV #57A8,R1
                        mov(imm(105), reg(0), 0x54D4);      // 54D0 MOV #105,R0
                    }
                    mov(reg(0), pre(SP), 0x54D6);           // 54D4 MOV R0,-(SP)
                    jsr(0x54DA, QUEUE_SOUND);               // 54D6 JSR PC,@#8E78
                    drop(0x54DA);                           // 54DA TST (SP)+
                    mov(reg(1), at(ram::obj_anim.at(2)), 0x54E0);  // 54DC MOV R1,@#anim2
                    set_w(ram::obj_anim.at(1), FELL_ANIMATION, 0x54E6);  // 54E0 MOV #50FA,@#anim1
                    mov(imm(2), pre(SP), 0x54EA);           // 54E6 MOV #2,-(SP)
                    mov(imm(HAZARD_PIECE_TYPE), pre(SP), 0x54EE);  // 54EA MOV #18,-(SP)
                    jsr(0x54F2, QUEUE_PIECE_COUNT);         // 54EE JSR PC,@#B602
                    drop2(0x54F2);                          // 54F2 CMP (SP)+,(SP)+
                }
            }
            clr_b(ram::tile_events, 0x54F8);                // 54F4 CLRB @#tile_events
            br(TERRAIN_EXIT);                               // 54F8 BR 55A8
            break;
        case 0x54FA:
            set_w(COURSE_MARK, 0x7800, 0x5500);             // 54FA MOV #7800,@#0ED4
            br(TERRAIN_EXIT);                               // 5500 BR 55A8
            break;
        case 0x5502:
            set_w(COURSE_MARK, 0x5800, 0x5508);             // 5502 MOV #5800,@#0ED4
            br(TERRAIN_EXIT);                               // 5508 BR 55A8
            break;
        case 0x550A:  // view-row marker
            mov(at(ram::park_mode_words), reg(0), 0x550E);  // 550A MOV @#0F32,R0
            inc(reg(0), 0x5510);                            // 550E INC R0
            cmp(reg(0), at(VIEW_ROW), 0x5514);              // 5510 CMP R0,@#099A
            if (!bge(0x5520, 0x5516)) {                     // 5514 BGE 5520
                copy_w(VIEW_ROW, ram::park_mode_words, 0x551C);  // 5516 MOV @#099A,@#0F32
                jsr(0x5520, SNAPSHOT_SKATER);               // 551C JSR PC,@#7A9E
            }
            br(TERRAIN_EXIT);                               // 5520 BR 55A8
            break;
        case 0x5522:  // area flag
            tstb(at(ram::skater_air), 0x5526);              // 5522 TSTB @#skater_air
            if (!beq(0x5558, 0x5528)) {                     // 5526 BEQ 5558
                clr(reg(0), 0x552A);                        // 5528 CLR R0
                bisb(at(ram::game_state), reg(0), 0x552E);  // 552A BISB @#game_state,R0
                cmp(reg(0), imm(1), 0x5532);                // 552E CMP R0,#1
                if (!bhi(0x5558, 0x5534)) {                 // 5532 BHI 5558
                    jsr(0x5538, DIFFICULTY_STEP);           // 5534 JSR PC,@#52FC
                    clr(reg(1), 0x553A);                    // 5538 CLR R1
                    bisb(idx(0, BIT_MASKS), reg(1), 0x553E);  // 553A BISB FC74(R0),R1
                    bitb(reg(1), at(FLOW_AREA_BITS), 0x5542);  // 553E BITB R1,@#0F2A
                    if (!bne(0x5558, 0x5544)) {             // 5542 BNE 5558
                        set_b(FLOW_AREA_FLAG, 1, 0x554A);   // 5544 MOVB #1,@#0F36
                        movb(at(FLOW_AREA_BITS), reg(0), 0x554E);  // 554A MOVB @#0F2A,R0
                        bisb(reg(1), reg(0), 0x5550);       // 554E BISB R1,R0
                        bisb(imm(0x80), reg(0), 0x5554);    // 5550 BISB #200,R0
                        movb(reg(0), at(FLOW_AREA_BITS), 0x5558);  // 5554 MOVB R0,@#0F2A
                    }
                }
            }
            br(TERRAIN_EXIT);                               // 5558 BR 55A8
            break;
        case 0x555A:  // rescue start
            tstb(at(ram::skater_air), 0x555E);              // 555A TSTB @#skater_air
            if (!beq(0x5580, 0x5560)) {                     // 555E BEQ 5580
                cmpb(at(ram::flow_restart_timer), imm(4), 0x5566);  // 5560 CMPB @#0F26,#4
                if (!bhi(0x5580, 0x5568)) {                 // 5566 BHI 5580
                    cmpb(at(ram::skater_state), imm(5), 0x556E);  // 5568 CMPB @#skater_state,#5
                    if (!beq(0x5580, 0x5570)) {             // 556E BEQ 5580
                        select_bank_b(0x5570, PAGE_B1);     // 5570 MOV #1C00,R0; copy; register
                        jsr(0x5580, START_TRAIL_RETURN);    // 557C JSR PC,@#78E4
                    }
                }
            }
            br(TERRAIN_EXIT);                               // 5580 BR 55A8
            break;
        case 0x5582:  // park entrance
            jsr(0x5586, PARK_AT_GATE);                      // 5582 JSR PC,@#5360
            movb(reg(0), at(ram::park_number), 0x558A);     // 5586 MOVB R0,@#park_number
            clr(reg(1), 0x558C);                            // 558A CLR R1
            bisb(idx(0, BIT_MASKS), reg(1), 0x5590);        // 558C BISB FC74(R0),R1
            bitb(reg(1), at(ram::gates_open), 0x5594);      // 5590 BITB R1,@#gates_open
            if (!beq(TERRAIN_EXIT, 0x5596)) {               // 5594 BEQ 55A8
                mov(imm(RESCUE_SOUND), pre(SP), 0x559A);    // 5596 MOV #83,-(SP)
                jsr(0x559E, QUEUE_SOUND);                   // 559A JSR PC,@#8E78
                add(imm(2), reg(SP), 0x55A2);               // 559E ADD #2,SP
                set_b(ram::flow_restart_timer, 1, TERRAIN_EXIT);  // 55A2 MOVB #1,@#0F26
            }
            break;
        case TERRAIN_EXIT:  // events 12, 15, 24 and 25
            break;
        default:
            leave_to(handler);
        }
    }
    mov(post(SP), reg(1), 0x55AA);                          // 55A8 MOV (SP)+,R1
    rts();                                                  // 55AA RTS PC
    return T.r[0];
}

// ---------------------------------------------------------------------------------------------
// Map strip streaming (page A5)

constexpr u16 UNPACK_MAP_BLOCK = 0xE82E;
constexpr u16 TOWN_ALT_CELL_BIT = 0x4894;   // A5
constexpr u16 STEP_MAP_ROW = 0x42BC;
constexpr u16 STEP_MAP_COLUMN = 0x438C;
constexpr u16 DRAW_MAP_STRIP = 0x41CE;
constexpr u16 MUL16 = 0x80D8;
constexpr u16 PARK_LEVEL = 0x90BA;
constexpr u16 LEVEL_TILE_BANKS_A = 0xFEC2;  // byte per level
constexpr u16 LEVEL_TILE_BANKS_B = 0xFECA;
constexpr u16 TERRAIN_BANK_TABLE = 0xFED2;  // word per tile bank
constexpr u16 LAYOUT_SLOTS = 0xFE8F;        // byte per park layout
constexpr u16 GROUND_TILE_TABLES = 0xFF54;  // word per level
constexpr u16 LEVEL_MAPS = 0x7F8C;          // page B3: word per level
constexpr u16 LEVEL_STRIDES = 0x7F9C;       // page B3: byte per level

// A5:4000: sets up the view of level L (low byte of argument 2) with block column c (argument
// 0) at the left and map row r + 1 (argument 1 = r + 4, left holding r) at the top: scroll,
// tile banks, map cursors and view window, then draws the eight row strips from the top down.
u16 init_map_view(const Args&) {
    c_save(2, 0x4004);                                      // 4000 JSR R1,@#F144
    tst(pre(SP), 0x4006);                                   // 4004 TST -(SP)         count
    // (SP) count, 10(SP) return, 12(SP) c, 14(SP) r + 4, 16(SP) L
    movb(idx(SP, 16), at(ram::level), 0x400C);              // 4006 MOVB 16(SP),@#level
    sub(imm(4), idx(SP, 14), 0x4012);                       // 400C SUB #4,14(SP)
    mov(idx(SP, 14), reg(2), 0x4016);                       // 4012 MOV 14(SP),R2      r
    movb(reg(2), at(ram::map_row), 0x401A);                 // 4016 MOVB R2,@#map_row
    mov(idx(SP, 12), reg(1), 0x401E);                       // 401A MOV 12(SP),R1      c
    mov(reg(1), reg(0), 0x4020);                            // 401E MOV R1,R0
    bic(imm(0xFFF8), reg(0), 0x4024);                       // 4020 BIC #FFF8,R0
    swab(reg(0), 0x4026);                                   // 4024 SWAB R0
    for (u16 pc = 0x4026; pc < 0x4030; pc += 2) asl(reg(0), u16(pc + 2));  // 4026-402E ASL R0
    add(imm(0x2000), reg(0), 0x4034);                       // 4030 ADD #2000,R0
    mov(reg(0), at(ram::scroll_x), 0x4038);                 // 4034 MOV R0,@#scroll_x
    mov(reg(0), at(ram::next_scroll_x), 0x403C);            // 4038 MOV R0,@#next_scroll_x
    bic(imm(0x1FFF), reg(0), 0x4040);                       // 403C BIC #1FFF,R0
    mov(reg(0), at(ram::strip_scroll_x), 0x4044);           // 4040 MOV R0,@#strip x
    mov(reg(2), reg(0), 0x4046);                            // 4044 MOV R2,R0
    bic(imm(0xFFF8), reg(0), 0x404A);                       // 4046 BIC #FFF8,R0
    swab(reg(0), 0x404C);                                   // 404A SWAB R0
    for (u16 pc = 0x404C; pc < 0x4056; pc += 2) asl(reg(0), u16(pc + 2));  // 404C-4054 ASL R0
    add(imm(0x1000), reg(0), 0x405A);                       // 4056 ADD #1000,R0
    mov(reg(0), at(ram::scroll_y), 0x405E);                 // 405A MOV R0,@#scroll_y
    mov(reg(0), at(ram::next_scroll_y), 0x4062);            // 405E MOV R0,@#next_scroll_y
    bic(imm(0x0FFF), reg(0), 0x4066);                       // 4062 BIC #0FFF,R0
    mov(reg(0), at(ram::strip_scroll_y), 0x406A);           // 4066 MOV R0,@#strip y
    clr_w(ram::camera_speed_x, 0x406E);                     // 406A CLR @#camera_speed_x
    clr_w(ram::camera_speed_y, 0x4072);                     // 406E CLR @#camera_speed_y
    // Tile banks.
    clr(reg(3), 0x4074);                                    // 4072 CLR R3
    bisb(at(ram::level), reg(3), 0x4078);                   // 4074 BISB @#level,R3    L
    clr(reg(0), 0x407A);                                    // 4078 CLR R0
    bisb(idx(3, LEVEL_TILE_BANKS_A), reg(0), 0x407E);       // 407A BISB FEC2(R3),R0
    mov(reg(0), at(ram::tile_bank_a), 0x4082);              // 407E MOV R0,@#tile_bank_a
    asl(reg(0), 0x4084);                                    // 4082 ASL R0
    mov(idx(0, TERRAIN_BANK_TABLE), at(ram::terrain_bank_a), 0x408A);  // 4084 MOV FED2(R0),@#..
    clr(reg(0), 0x408C);                                    // 408A CLR R0
    bisb(idx(3, LEVEL_TILE_BANKS_B), reg(0), 0x4090);       // 408C BISB FECA(R3),R0
    mov(reg(0), at(ram::tile_bank_b), 0x4094);              // 4090 MOV R0,@#tile_bank_b
    asl(reg(0), 0x4096);                                    // 4094 ASL R0
    mov(idx(0, TERRAIN_BANK_TABLE), at(ram::terrain_bank_b), 0x409C);  // 4096 MOV FED2(R0),@#..
    // The map: M in R3.
    asl(reg(3), 0x409E);                                    // 409C ASL R3
    mov(idx(3, LEVEL_MAPS), reg(3), 0x40A2);                // 409E MOV 7F8C(R3),R3    M
    movb(at(ram::level), reg(0), 0x40A6);                   // 40A2 MOVB @#level,R0
    dec(reg(0), 0x40A8);                                    // 40A6 DEC R0
    cmp(reg(0), imm(3), 0x40AC);                            // 40A8 CMP R0,#3
    if (!bhi(0x40D6, 0x40AE)) {                             // 40AC BHI 40D6
        // A park: the stride and grid of its current layout.
        jsr(0x40B2, PARK_LEVEL);                            // 40AE JSR PC,@#90BA
        movb(idx(0, LAYOUT_SLOTS), reg(0), 0x40B6);         // 40B2 MOVB FE8F(R0),R0
        bic(imm(0xFF00), reg(0), 0x40BA);                   // 40B6 BIC #FF00,R0
        add(reg(3), reg(0), 0x40BC);                        // 40BA ADD R3,R0
        movb(idx(0, 12), at(ram::map_stride), 0x40C2);      // 40BC MOVB 12(R0),@#map_stride
        jsr(0x40C6, PARK_LEVEL);                            // 40C2 JSR PC,@#90BA
        movb(idx(0, LAYOUT_SLOTS), reg(0), 0x40CA);         // 40C6 MOVB FE8F(R0),R0
        bic(imm(0xFF00), reg(0), 0x40CE);                   // 40CA BIC #FF00,R0
        asl(reg(0), 0x40D0);                                // 40CE ASL R0
        add(reg(0), reg(3), 0x40D2);                        // 40D0 ADD R0,R3
        mov(ind(3), reg(3), 0x40D4);                        // 40D2 MOV (R3),R3
        br(0x40DC);                                         // 40D4 BR 40DC
    } else {
        movb(idx(0, LEVEL_STRIDES + 1), at(ram::map_stride), 0x40DC);  // 40D6 MOVB 7F9D(R0),@#..
    }
    // map_cursor = M + r x stride + 2c; the two words stay stacked.
    mov(reg(2), pre(SP), 0x40DE);                           // 40DC MOV R2,-(SP)
    clr(pre(SP), 0x40E0);                                   // 40DE CLR -(SP)
    bisb(at(ram::map_stride), ind(SP), 0x40E4);             // 40E0 BISB @#map_stride,(SP)
    jsr(0x40E8, MUL16);                                     // 40E4 JSR PC,@#80D8
    add(reg(3), reg(0), 0x40EA);                            // 40E8 ADD R3,R0
    add(reg(1), reg(0), 0x40EC);                            // 40EA ADD R1,R0
    add(reg(1), reg(0), 0x40EE);                            // 40EC ADD R1,R0
    mov(reg(0), at(ram::map_cursor), 0x40F2);               // 40EE MOV R0,@#map_cursor
    mov(reg(2), reg(0), 0x40F4);                            // 40F2 MOV R2,R0
    swab(reg(0), 0x40F6);                                   // 40F4 SWAB R0
    clrb(reg(0), 0x40F8);                                   // 40F6 CLRB R0
    for (u16 pc = 0x40F8; pc < 0x4100; pc += 2) asl(reg(0), u16(pc + 2));  // 40F8-40FE ASL R0
    sub(imm(0x0800), reg(0), 0x4104);                       // 4100 SUB #800,R0
    mov(reg(0), at(ram::edge_row_vram), 0x4108);            // 4104 MOV R0,@#edge row
    mov(reg(1), reg(0), 0x410A);                            // 4108 MOV R1,R0
    for (u16 pc = 0x410A; pc < 0x4114; pc += 2) asl(reg(0), u16(pc + 2));  // 410A-4112 ASL R0
    movb(reg(0), at(ram::edge_column), 0x4118);             // 4114 MOVB R0,@#edge column
    // View window.
    mov(reg(2), reg(0), 0x411A);                            // 4118 MOV R2,R0
    asr(reg(0), 0x411C);                                    // 411A ASR R0
    mov(reg(0), at(ram::view_window.at(2)), 0x4120);        // 411C MOV R0,@#099A
    add(imm(3), reg(0), 0x4124);                            // 4120 ADD #3,R0
    mov(reg(0), at(ram::view_window.at(3)), 0x4128);        // 4124 MOV R0,@#099C
    mov(reg(1), reg(0), 0x412A);                            // 4128 MOV R1,R0
    dec(reg(0), 0x412C);                                    // 412A DEC R0
    asr(reg(0), 0x412E);                                    // 412C ASR R0
    for (u16 pc = 0x412E; pc < 0x4136; pc += 2) asl(reg(0), u16(pc + 2));  // 412E-4134 ASL R0
    mov(reg(0), at(ram::view_window.at(0)), 0x413A);        // 4136 MOV R0,@#0996
    add(imm(64), reg(0), 0x413E);                           // 413A ADD #64,R0
    mov(reg(0), at(ram::view_window.at(1)), 0x4142);        // 413E MOV R0,@#0998
    clr(reg(0), 0x4144);                                    // 4142 CLR R0
    bisb(at(ram::level), reg(0), 0x4148);                   // 4144 BISB @#level,R0
    asl(reg(0), 0x414A);                                    // 4148 ASL R0
    mov(idx(0, GROUND_TILE_TABLES), at(ram::map_ground_table), 0x4150);  // 414A MOV FF54(R0),@#..
    set_w(ram::scroll_blocks, 0x0FFF, 0x4156);              // 4150 MOV #0FFF,@#099E
    tstb(at(ram::level), 0x415A);                           // 4156 TSTB @#level
    if (!bne(0x4162, 0x415C)) set_w(ram::scroll_blocks, 12, 0x4162);  // 415A BNE; 415C MOV #12
    clr_b(ram::stage_params + 6, 0x4166);                   // 4162 CLRB @#0E9B
    mov(at(ram::scroll_x), reg(0), 0x416A);                 // 4166 MOV @#scroll_x,R0
    bic(imm(0x3FFF), reg(0), 0x416E);                       // 416A BIC #3FFF,R0
    mov(reg(0), at(ram::scroll_blocks.at(1)), 0x4172);      // 416E MOV R0,@#09A0
    mov(at(ram::scroll_y), reg(0), 0x4176);                 // 4172 MOV @#scroll_y,R0
    bic(imm(0x3FFF), reg(0), 0x417A);                       // 4176 BIC #3FFF,R0
    mov(reg(0), at(ram::scroll_blocks.at(2)), 0x417E);      // 417A MOV R0,@#09A2
    clr_b(ram::town_cell_bit, 0x4182);                      // 417E CLRB @#town_cell_bit
    // Eight row strips, each stepped down and drawn at once.
    mov(imm(8), idx(SP, 4), 0x4188);                        // 4182 MOV #8,4(SP)
    do {
        mov(imm(0xFFFF), ind(SP), 0x418C);                  // 4188 MOV #-1,(SP)
        jsr(0x4190, STEP_MAP_ROW);                          // 418C JSR PC,@#42BC
        jsr(0x4194, TOWN_ALT_CELL_BIT);                     // 4190 JSR PC,@#4894
        jsr(0x4198, DRAW_MAP_STRIP);                        // 4194 JSR PC,@#41CE
        dec(idx(SP, 4), 0x419C);                            // 4198 DEC 4(SP)
    } while (bne(0x4188, 0x419E));                          // 419C BNE 4188
    add(imm(6), reg(SP), 0x41A2);                           // 419E ADD #6,SP
    c_restore(2);                                           // 41A2 RTS PC
    return T.r[0];
}


// A5:41CE: draws the pending strip to its end, then steps the drawn area by one half-block row
// (first) or one block column when the scroll has crossed a line; the strip of that step is
// drawn by the next call.
void draw_map_strip() {
    clr(pre(SP), 0x41D0);                                   // 41CE CLR -(SP)          L
    movb(at(ram::strip_left), ind(SP), 0x41D4);             // 41D0 MOVB @#left,(SP)
    if (!beq(0x4242, 0x41D6)) {                             // 41D4 BEQ 4242
        for (;;) {
            decb(at(ram::strip_left), 0x41DA);              // 41D6 DECB @#left
            bic(imm(0xC001), at(ram::map_half_addr), 0x41E0);  // 41DA BIC #C001,@#vram
            jsr(0x41E4, UNPACK_MAP_BLOCK);                  // 41E0 JSR PC,@#E82E
            add(at(ram::strip_row_step), at(ram::map_half_addr), 0x41EA);  // 41E4 ADD @#step,@#vram
            mov(at(ram::strip_row_step), reg(0), 0x41EE);   // 41EA MOV @#step,R0
            com(reg(0), 0x41F0);                            // 41EE COM R0
            mov(at(ram::map_half_addr), reg(1), 0x41F4);    // 41F0 MOV @#vram,R1
            bic(reg(0), reg(1), 0x41F6);                    // 41F4 BIC R0,R1
            bit(imm(0x0800), reg(1), 0x41FA);               // 41F6 BIT #800,R1
            if (!beq(0x420C, 0x41FC)) {                     // 41FA BEQ 420C
                clr(reg(0), 0x41FE);                        // 41FC CLR R0
                bisb(at(ram::map_stride), reg(0), 0x4202);  // 41FE BISB @#stride,R0
                sub(reg(0), at(ram::map_block_cursor), 0x4206);  // 4202 SUB R0,@#cursor
                sub(imm(6), at(ram::town_cell), 0x420C);    // 4206 SUB #6,@#town_cell
            }
            movb(at(ram::strip_column_step), reg(0), 0x4210);  // 420C MOVB @#column step,R0
            movb(at(ram::map_column_byte), reg(1), 0x4214); // 4210 MOVB @#column,R1
            add(reg(0), reg(1), 0x4216);                    // 4214 ADD R0,R1
            movb(reg(1), at(ram::map_column_byte), 0x421A); // 4216 MOVB R1,@#column
            tst(reg(0), 0x421C);                            // 421A TST R0
            if (!beq(0x4238, 0x421E)) {                     // 421C BEQ 4238
                add(imm(2), at(ram::map_block_cursor), 0x4224);  // 421E ADD #2,@#cursor
                tstb(at(ram::town_cell_bit), 0x4228);       // 4224 TSTB @#town_cell_bit
                if (!beq(0x4238, 0x422A)) {                 // 4228 BEQ 4238
                    aslb(at(ram::town_cell_bit), 0x422E);   // 422A ASLB @#town_cell_bit
                    if (!bne(0x4238, 0x4230)) {             // 422E BNE 4238
                        incb(at(ram::town_cell_bit), 0x4234);  // 4230 INCB @#town_cell_bit
                        inc(at(ram::town_cell), 0x4238);    // 4234 INC @#town_cell
                    }
                }
            }
            movb(at(ram::strip_left), ind(SP), 0x423C);     // 4238 MOVB @#left,(SP)
            if (!bne(0x41D6, 0x423E)) break;                // 423C BNE 41D6
        }
        incb(at(ram::strips_drawn), 0x4242);                // 423E INCB @#strips_drawn
    }
    mov(at(ram::scroll_y), reg(0), 0x4246);                 // 4242 MOV @#scroll_y,R0
    add(imm(0x0800), reg(0), 0x424A);                       // 4246 ADD #800,R0
    bic(imm(0x0FFF), reg(0), 0x424E);                       // 424A BIC #0FFF,R0
    mov(at(ram::strip_scroll_y), reg(1), 0x4252);           // 424E MOV @#strip y,R1
    sub(reg(0), reg(1), 0x4254);                            // 4252 SUB R0,R1
    mov(reg(1), ind(SP), 0x4256);                           // 4254 MOV R1,(SP)
    if (!beq(0x4272, 0x4258)) {                             // 4256 BEQ 4272
        mov(reg(1), pre(SP), 0x425A);                       // 4258 MOV R1,-(SP)
        jsr(0x425E, STEP_MAP_ROW);                          // 425A JSR PC,@#42BC
        tst(ind(SP), 0x4260);                               // 425E TST (SP)
        if (!ble(0x426A, 0x4262)) {                         // 4260 BLE 426A
            sub(imm(0x1000), at(ram::strip_scroll_y), 0x4268);  // 4262 SUB #1000,@#strip y
            br(0x42A2);                                     // 4268 BR 42A2
        } else {
            add(imm(0x1000), at(ram::strip_scroll_y), 0x4270);  // 426A ADD #1000,@#strip y
            br(0x42A2);                                     // 4270 BR 42A2
        }
    } else {
        mov(at(ram::scroll_x), reg(0), 0x4276);             // 4272 MOV @#scroll_x,R0
        add(imm(0x1000), reg(0), 0x427A);                   // 4276 ADD #1000,R0
        bic(imm(0x1FFF), reg(0), 0x427E);                   // 427A BIC #1FFF,R0
        sub(at(ram::strip_scroll_x), reg(0), 0x4282);       // 427E SUB @#strip x,R0
        mov(reg(0), ind(SP), 0x4284);                       // 4282 MOV R0,(SP)
        if (!bne(0x428A, 0x4286)) {                         // 4284 BNE 428A
            drop(0x4286);                                   // 4286 TST (SP)+
            rts();                                          // 4288 RTS PC
            return;
        }
        mov(reg(0), pre(SP), 0x428C);                       // 428A MOV R0,-(SP)
        jsr(0x4290, STEP_MAP_COLUMN);                       // 428C JSR PC,@#438C
        tst(ind(SP), 0x4292);                               // 4290 TST (SP)
        if (!ble(0x429C, 0x4294)) {                         // 4292 BLE 429C
            add(imm(0x2000), at(ram::strip_scroll_x), 0x429A);  // 4294 ADD #2000,@#strip x
            br(0x42A2);                                     // 429A BR 42A2
        } else {
            sub(imm(0x2000), at(ram::strip_scroll_x), 0x42A2);  // 429C SUB #2000,@#strip x
        }
    }
    jsr(0x42A6, TOWN_ALT_CELL_BIT);                         // 42A2 JSR PC,@#4894
    drop2(0x42A6);                                          // 42A6 CMP (SP)+,(SP)+
    rts();                                                  // 42A8 RTS PC
}

// A5:42BC: moves the drawn area one half-block row up (the word at SP + 2 above 0) or down and
// sets up the row strip that comes in, with the town's wrap between its bottom and top rows.
void step_map_row() {
    clr(reg(1), 0x42BE);                                    // 42BC CLR R1
    bisb(at(ram::map_stride), reg(1), 0x42C2);              // 42BE BISB @#stride,R1
    tst(idx(SP, 2), 0x42C6);                                // 42C2 TST 2(SP)
    if (!ble(0x4316, 0x42C8)) {                             // 42C6 BLE 4316
        sub(imm(0x0800), at(ram::edge_row_vram), 0x42CE);   // 42C8 SUB #800,@#edge row
        bit(imm(0x0800), at(ram::edge_row_vram), 0x42D4);   // 42CE BIT #800,@#edge row
        if (!beq(0x42F8, 0x42D6)) {                         // 42D4 BEQ 42F8
            sub(reg(1), at(ram::map_cursor), 0x42DA);       // 42D6 SUB R1,@#map_cursor
            decb(at(ram::map_row), 0x42DE);                 // 42DA DECB @#map_row
            if (!bpl(0x42F2, 0x42E0)) {                     // 42DE BPL 42F2
                set_b(ram::map_row, 23, 0x42E6);            // 42E0 MOVB #23,@#map_row
                sub(imm(384), at(ram::map_cursor), 0x42EC); // 42E6 SUB #384,@#map_cursor
                add(imm(2668), at(ram::map_cursor), 0x42F2);  // 42EC ADD #2668,@#map_cursor
            }
            mov(imm(3), reg(0), 0x42F6);                    // 42F2 MOV #3,R0
            br(0x42FC);                                     // 42F6 BR 42FC
        } else {
            mov(imm(4), reg(0), 0x42FC);                    // 42F8 MOV #4,R0
        }
        copy_w(ram::map_cursor, ram::map_block_cursor, 0x4302);  // 42FC MOV @#map_cursor,@#cursor
        do {
            sub(reg(1), at(ram::map_block_cursor), 0x4306); // 4302 SUB R1,@#cursor
        } while (sob(0, 0x4302, 0x4308));                   // 4306 SOB R0,4302
        mov(at(ram::edge_row_vram), reg(0), 0x430C);        // 4308 MOV @#edge row,R0
        sub(imm(0x3800), reg(0), 0x4310);                   // 430C SUB #3800,R0
        mov(reg(0), at(ram::map_half_addr), 0x4314);        // 4310 MOV R0,@#vram
        br(0x4356);                                         // 4314 BR 4356
    } else {
        add(imm(0x0800), at(ram::edge_row_vram), 0x431C);   // 4316 ADD #800,@#edge row
        bit(imm(0x0800), at(ram::edge_row_vram), 0x4322);   // 431C BIT #800,@#edge row
        if (!bne(0x434A, 0x4324)) {                         // 4322 BNE 434A
            add(reg(1), at(ram::map_cursor), 0x4328);       // 4324 ADD R1,@#map_cursor
            incb(at(ram::map_row), 0x432C);                 // 4328 INCB @#map_row
            movb(at(ram::map_row), reg(0), 0x4330);         // 432C MOVB @#map_row,R0
            sub(at(ram::scroll_blocks), reg(0), 0x4334);    // 4330 SUB @#099E,R0
            cmp(reg(0), at(ram::scroll_blocks), 0x4338);    // 4334 CMP R0,@#099E
            if (!bne(0x434A, 0x433A)) {                     // 4338 BNE 434A
                clr_b(ram::map_row, 0x433E);                // 433A CLRB @#map_row
                sub(imm(2688), at(ram::map_cursor), 0x4344);  // 433E SUB #2688,@#map_cursor
                add(imm(404), at(ram::map_cursor), 0x434A); // 4344 ADD #404,@#map_cursor
            }
        }
        copy_w(ram::edge_row_vram, ram::map_half_addr, 0x4350);  // 434A MOV @#edge row,@#vram
        copy_w(ram::map_cursor, ram::map_block_cursor, 0x4356);  // 4350 MOV @#map_cursor,@#cursor
    }
    copy_b(ram::edge_column, ram::map_column_byte, 0x435C);  // 4356 MOVB @#edge column,@#column
    set_b(ram::strip_column_step, 32, 0x4362);              // 435C MOVB #32,@#column step
    clr_w(ram::strip_row_step, 0x4366);                     // 4362 CLR @#row step
    set_b(ram::strip_left, 6, 0x436C);                      // 4366 MOVB #6,@#left
    rts();                                                  // 436C RTS PC
}

// A5:438C: stack argument 0 above 0 moves the drawn area one block column right, else left,
// and sets up the column strip that comes in, drawn from the bottom row upward.
u16 step_map_column(const Args&) {
    tst(idx(SP, 2), 0x4390);                                // 438C TST 2(SP)
    if (!ble(0x43BA, 0x4392)) {                             // 4390 BLE 43BA
        movb(at(ram::edge_column), reg(0), 0x4396);         // 4392 MOVB @#edge column,R0
        add(imm(32), reg(0), 0x439A);                       // 4396 ADD #32,R0
        movb(reg(0), at(ram::edge_column), 0x439E);         // 439A MOVB R0,@#edge column
        add(imm(2), at(ram::map_cursor), 0x43A4);           // 439E ADD #2,@#map_cursor
        add(imm(160), reg(0), 0x43A8);                      // 43A4 ADD #160,R0
        movb(reg(0), at(ram::map_column_byte), 0x43AC);     // 43A8 MOVB R0,@#column
        mov(at(ram::map_cursor), reg(0), 0x43B0);           // 43AC MOV @#map_cursor,R0
        add(imm(10), reg(0), 0x43B4);                       // 43B0 ADD #10,R0
        mov(reg(0), at(ram::map_block_cursor), 0x43B8);     // 43B4 MOV R0,@#cursor
        br(0x43D6);                                         // 43B8 BR 43D6
    } else {
        movb(at(ram::edge_column), reg(0), 0x43BE);         // 43BA MOVB @#edge column,R0
        sub(imm(32), reg(0), 0x43C2);                       // 43BE SUB #32,R0
        movb(reg(0), at(ram::edge_column), 0x43C6);         // 43C2 MOVB R0,@#edge column
        movb(reg(0), at(ram::map_column_byte), 0x43CA);     // 43C6 MOVB R0,@#column
        sub(imm(2), at(ram::map_cursor), 0x43D0);           // 43CA SUB #2,@#map_cursor
        copy_w(ram::map_cursor, ram::map_block_cursor, 0x43D6);  // 43D0 MOV @#map_cursor,@#cursor
    }
    copy_w(ram::edge_row_vram, ram::map_half_addr, 0x43DC); // 43D6 MOV @#edge row,@#vram
    set_b(ram::strip_left, 8, 0x43E2);                      // 43DC MOVB #8,@#left
    clr_b(ram::strip_column_step, 0x43E6);                  // 43E2 CLRB @#column step
    set_w(ram::strip_row_step, 0xF800, 0x43EC);             // 43E6 MOV #F800,@#row step
    rts();                                                  // 43EC RTS PC
    return T.r[0];
}

// ---------------------------------------------------------------------------------------------
// Skater physics (page A5)

// Stage 1 of skater_physics from the ground steering on: the gentle surfaces (types 0-4).
void steer_gentle() {
    set_b(ram::skater_flags + 5, 0xFF, 0x4B98);             // 4B92 MOVB #FF,@#turn state
    clrb(at(ram::skater_flags + 4), 0x4B9C);                // 4B98 CLRB @#trick flags
    movb(at(ram::skater_facing), reg(2), 0x4BA0);           // 4B9C MOVB @#facing,R2
    movb(at(ram::skater_direction), reg(0), 0x4BA4);        // 4BA0 MOVB @#direction,R0
    sub(reg(0), reg(2), 0x4BA6);                            // 4BA4 SUB R0,R2
    jsr(0x4BAA, FOLD_DIRECTION);                            // 4BA6 JSR PC,@#4A0A
    cmp(reg(2), imm(4), 0x4BAE);                            // 4BAA CMP R2,#4
    if (!ble(0x4BC2, 0x4BB0)) {                             // 4BAE BLE 4BC2
        neg(at(ram::skater_speed), 0x4BB4);                 // 4BB0 NEG @#skater_speed
        movb(at(ram::skater_direction), reg(0), 0x4BB8);    // 4BB4 MOVB @#direction,R0
        mov(imm(8), reg(3), 0x4BBC);                        // 4BB8 MOV #8,R3
        xor_(3, reg(0), 0x4BBE);                            // 4BBC XOR R3,R0
        movb(reg(0), at(ram::skater_direction), 0x4BC2);    // 4BBE MOVB R0,@#direction
    }
    cmp(at(ram::dial_turn_abs), imm(4), 0x4BC8);            // 4BC2 CMP @#dial_turn_abs,#4
    if (!blt(0x4BD0, 0x4BCA))                               // 4BC8 BLT 4BD0
        copy_b(ram::dial_turn + 1, ram::skater_flags + 1, 0x4BD0);  // 4BCA MOVB @#01CB,@#0321
    cmpb(at(ram::skater_air), imm(2), 0x4BD6);              // 4BD0 CMPB @#skater_air,#2
    if (!bne(0x4C18, 0x4BD8)) {                             // 4BD6 BNE 4C18
        mov(at(ram::skater_speed), reg(0), 0x4BDC);         // 4BD8 MOV @#skater_speed,R0
        if (!bpl(0x4BE0, 0x4BDE)) neg(reg(0), 0x4BE0);      // 4BDC BPL 4BE0; 4BDE NEG R0
        cmp(reg(0), imm(128), 0x4BE4);                      // 4BE0 CMP R0,#128
        bool ends = true;
        if (!bge(0x4BEE, 0x4BE6)) {                         // 4BE4 BGE 4BEE
            copy_b(ram::skater_facing, ram::skater_direction, 0x4BEC);  // 4BE6 MOVB @#facing,@#dir
            br(0x4BF2);                                     // 4BEC BR 4BF2
        } else {
            tst(reg(2), 0x4BF0);                            // 4BEE TST R2
            ends = !bne(0x4C6A, 0x4BF2);                    // 4BF0 BNE 4C6A
        }
        if (ends) {
            set_b(ram::skater_air, 1, 0x4BF8);              // 4BF2 MOVB #1,@#skater_air
            jsr(0x4BFC, RESET_SKATER_STATE);                // 4BF8 JSR PC,@#E238
            mov(imm(0x58), pre(SP), 0x4C00);                // 4BFC MOV #58,-(SP)
            jsr(0x4C04, QUEUE_SOUND);                       // 4C00 JSR PC,@#8E78
            select_bank_b(0x4C04, PAGE_B3);                 // 4C04 MOV #3C00,R0 ...
            jsr(0x4C14, FRAME_DELTA_BONUS);                 // 4C10 JSR PC,@#7E44
            drop(0x4C14);                                   // 4C14 TST (SP)+
            br(0x4C6A);                                     // 4C16 BR 4C6A
        }
    } else {
        cmp(at(ram::dial_turn_abs), imm(8), 0x4C1E);        // 4C18 CMP @#dial_turn_abs,#8
        if (!bge(0x4C6A, 0x4C20)) {                         // 4C1E BGE 4C6A
            movb(at(ram::skater_facing), reg(0), 0x4C24);   // 4C20 MOVB @#facing,R0
            mov(reg(0), pre(SP), 0x4C26);                   // 4C24 MOV R0,-(SP)
            jsr(0x4C2A, DIRECTION_BIT);                     // 4C26 JSR PC,@#A2BE
            drop(0x4C2A);                                   // 4C2A TST (SP)+
            tst(reg(0), 0x4C2E);                            // 4C2C TST R0
            if (!beq(0x4C44, 0x4C30)) {                     // 4C2E BEQ 4C44
                movb(at(ram::skater_facing), reg(0), 0x4C34);   // 4C30 MOVB @#facing,R0
                mov(reg(0), pre(SP), 0x4C36);               // 4C34 MOV R0,-(SP)
                movb(at(ram::skater_flags + 1), reg(0), 0x4C3A);    // 4C36 MOVB @#0321,R0
                mov(reg(0), pre(SP), 0x4C3C);               // 4C3A MOV R0,-(SP)
                jsr(0x4C40, SKATER_PHASE10);                // 4C3C JSR PC,@#A45A
                drop2(0x4C40);                              // 4C40 CMP (SP)+,(SP)+
                br(0x4C6A);                                 // 4C42 BR 4C6A
            } else {
                movb(at(ram::skater_move_flags + 1), reg(0), 0x4C48);   // 4C44 MOVB @#0331,R0
                clr(reg(3), 0x4C4A);                        // 4C48 CLR R3
                bisb(idx(0, TURN_RATE), reg(3), 0x4C4E);    // 4C4A BISB 7CC0(R0),R3
                movb(at(ram::skater_flags + 2), reg(0), 0x4C52);    // 4C4E MOVB @#turn counter,R0
                add(reg(3), reg(0), 0x4C54);                // 4C52 ADD R3,R0
                movb(reg(0), at(ram::skater_flags + 2), 0x4C58);    // 4C54 MOVB R0,@#turn counter
                if (!bpl(0x4C6A, 0x4C5A)) {                 // 4C58 BPL 4C6A
                    bicb(imm(0x80), at(ram::skater_flags + 2), 0x4C60);  // 4C5A BICB #80,@#counter
                    movb(at(ram::skater_direction), reg(0), 0x4C64);     // 4C60 MOVB @#dir,R0
                    add(reg(1), reg(0), 0x4C66);            // 4C64 ADD R1,R0
                    movb(reg(0), at(ram::skater_direction), 0x4C6A);     // 4C66 MOVB R0,@#dir
                }
            }
        }
    }
    bicb(imm(0xF0), at(ram::skater_direction), 0x4C70);     // 4C6A BICB #F0,@#direction
    jmp(0x4E34);                                            // 4C70 JMP @#4E34
}

// Steep surfaces (types 5-7): the scripted turn sequence of the surface and direction.
void steer_steep() {
    tstb(at(ram::skater_flags + 5), 0x4C78);                // 4C74 TSTB @#turn state
    if (!bpl(0x4CF6, 0x4C7A)) {                             // 4C78 BPL 4CF6
        jsr(0x4C7E, RESET_SKATER_STATE);                    // 4C7A JSR PC,@#E238
        movb(at(ram::skater_direction), reg(2), 0x4C82);    // 4C7E MOVB @#direction,R2
        mov(at(ram::skater_speed), reg(1), 0x4C86);         // 4C82 MOV @#skater_speed,R1
        if (!bpl(0x4C9E, 0x4C88)) {                         // 4C86 BPL 4C9E
            neg(reg(1), 0x4C8A);                            // 4C88 NEG R1
            movb(at(ram::equipment + 3), reg(0), 0x4C8E);   // 4C8A MOVB @#shoes,R0
            asl(reg(0), 0x4C90);                            // 4C8E ASL R0
            add(idx(0, BACKWARD_KICK), at(ram::skater_speed), 0x4C96);  // 4C90 ADD 7C80(R0),@#speed
            mov(imm(8), reg(0), 0x4C9A);                    // 4C96 MOV #8,R0
            xor_(0, reg(2), 0x4C9C);                        // 4C9A XOR R0,R2
            br(0x4CB2);                                     // 4C9C BR 4CB2
        } else {
            cmp(reg(1), at(ram::push), 0x4CA2);             // 4C9E CMP R1,@#push
            if (!bge(0x4CB2, 0x4CA4)) {                     // 4CA2 BGE 4CB2
                mov(at(ram::push), reg(0), 0x4CA8);         // 4CA4 MOV @#push,R0
                sub(reg(1), reg(0), 0x4CAA);                // 4CA8 SUB R1,R0
                asr(reg(0), 0x4CAC);                        // 4CAA ASR R0
                add(reg(1), reg(0), 0x4CAE);                // 4CAC ADD R1,R0
                mov(reg(0), at(ram::skater_speed), 0x4CB2); // 4CAE MOV R0,@#skater_speed
            }
        }
        movb(at(ram::terrain_code), reg(0), 0x4CB6);        // 4CB2 MOVB @#terrain_code,R0
        asr(reg(0), 0x4CB8);                                // 4CB6 ASR R0
        asr(reg(0), 0x4CBA);                                // 4CB8 ASR R0
        asr(reg(0), 0x4CBC);                                // 4CBA ASR R0
        asl(reg(0), 0x4CBE);                                // 4CBC ASL R0
        mov(idx(0, TURN_SEQUENCE_ROWS), reg(0), 0x4CC2);    // 4CBE MOV 7A08(R0),R0
        asl(reg(2), 0x4CC4);                                // 4CC2 ASL R2
        add(reg(2), reg(0), 0x4CC6);                        // 4CC4 ADD R2,R0
        mov(ind(0), at(ram::slope_turn_ptr), 0x4CCA);       // 4CC6 MOV (R0),@#slope_turn_ptr
        cmp(at(ram::slope_turn_ptr), imm(0xFFFF), 0x4CD0);  // 4CCA CMP @#ptr,#FFFF
        if (!bne(0x4CDA, 0x4CD2)) {                         // 4CD0 BNE 4CDA
            set_b(ram::skater_flags + 5, 127, 0x4CD8);      // 4CD2 MOVB #127,@#turn state
            br(0x4CF6);                                     // 4CD8 BR 4CF6
        } else {
            mov(imm(0x0580), pre(SP), 0x4CDE);              // 4CDA MOV #0580,-(SP)
            mov(reg(1), pre(SP), 0x4CE0);                   // 4CDE MOV R1,-(SP)
            jsr(0x4CE4, DIVIDE);                            // 4CE0 JSR PC,@#90A6
            drop2(0x4CE4);                                  // 4CE4 CMP (SP)+,(SP)+
            tstb(reg(0), 0x4CE8);                           // 4CE6 TSTB R0
            if (!bne(0x4CEE, 0x4CEA)) mov(imm(1), reg(0), 0x4CEE);  // 4CE8 BNE; 4CEA MOV #1,R0
            movb(reg(0), at(ram::skater_flags + 5), 0x4CF2);    // 4CEE MOVB R0,@#turn state
            movb(reg(0), at(ram::slope_turn_count), 0x4CF6);    // 4CF2 MOVB R0,@#count
        }
    }
    movb(at(ram::skater_flags + 5), reg(0), 0x4CFA);        // 4CF6 MOVB @#turn state,R0
    cmp(reg(0), imm(127), 0x4CFE);                          // 4CFA CMP R0,#127
    if (!beq(0x4D76, 0x4D00)) {                             // 4CFE BEQ 4D76
        cmp(reg(0), imm(126), 0x4D04);                      // 4D00 CMP R0,#126
        if (!bne(0x4D30, 0x4D06)) {                         // 4D04 BNE 4D30
            movb(at(ram::terrain_code), reg(1), 0x4D0A);    // 4D06 MOVB @#terrain_code,R1
            bic(imm(0xFFE7), reg(1), 0x4D0E);               // 4D0A BIC #FFE7,R1
            asr(reg(1), 0x4D10);                            // 4D0E ASR R1
            asr(reg(1), 0x4D12);                            // 4D10 ASR R1
            asr(reg(1), 0x4D14);                            // 4D12 ASR R1
            movb(idx(1, DOWNHILL_DIRECTION), reg(1), 0x4D18);   // 4D14 MOVB FCD0(R1),R1
            tst(at(ram::skater_speed), 0x4D1C);             // 4D18 TST @#skater_speed
            if (!bpl(0x4D24, 0x4D1E)) {                     // 4D1C BPL 4D24
                mov(imm(8), reg(2), 0x4D22);                // 4D1E MOV #8,R2
                xor_(2, reg(1), 0x4D24);                    // 4D22 XOR R2,R1
            }
            movb(reg(1), at(ram::skater_direction), 0x4D28);    // 4D24 MOVB R1,@#direction
            set_b(ram::skater_flags + 5, 127, 0x4D2E);      // 4D28 MOVB #127,@#turn state
            br(0x4D76);                                     // 4D2E BR 4D76
        } else {
            movb(at(ram::slope_turn_count), reg(1), 0x4D34);    // 4D30 MOVB @#count,R1
            sub(reg(0), reg(1), 0x4D36);                    // 4D34 SUB R0,R1
            movb(reg(1), at(ram::slope_turn_count), 0x4D3A);    // 4D36 MOVB R1,@#count
            // Pairs (count, direction) while the countdown is used up; a negative count ends.
            for (;;) {
                tstb(at(ram::slope_turn_count), 0x4D3E);    // 4D3A TSTB @#count
                if (bgt(0x4D76, 0x4D40)) break;             // 4D3E BGT 4D76
                mov(at(ram::slope_turn_ptr), reg(2), 0x4D44);   // 4D40 MOV @#ptr,R2
                movb(post(2), reg(1), 0x4D46);              // 4D44 MOVB (R2)+,R1
                if (!bpl(0x4D54, 0x4D48)) {                 // 4D46 BPL 4D54
                    set_b(ram::skater_flags + 5, 127, 0x4D4E);  // 4D48 MOVB #127,@#turn state
                    mov(reg(2), at(ram::slope_turn_ptr), 0x4D52);   // 4D4E MOV R2,@#ptr
                    br(0x4D76);                             // 4D52 BR 4D76
                    break;
                }
                movb(post(2), reg(0), 0x4D56);              // 4D54 MOVB (R2)+,R0
                tst(at(ram::skater_speed), 0x4D5A);         // 4D56 TST @#skater_speed
                if (!bpl(0x4D62, 0x4D5C)) {                 // 4D5A BPL 4D62
                    mov(imm(8), reg(3), 0x4D60);            // 4D5C MOV #8,R3
                    xor_(3, reg(0), 0x4D62);                // 4D60 XOR R3,R0
                }
                movb(reg(0), at(ram::skater_direction), 0x4D66);    // 4D62 MOVB R0,@#direction
                movb(at(ram::slope_turn_count), reg(0), 0x4D6A);    // 4D66 MOVB @#count,R0
                add(reg(1), reg(0), 0x4D6C);                // 4D6A ADD R1,R0
                movb(reg(0), at(ram::slope_turn_count), 0x4D70);    // 4D6C MOVB R0,@#count
                mov(reg(2), at(ram::slope_turn_ptr), 0x4D74);   // 4D70 MOV R2,@#ptr
                br(0x4D3A);                                 // 4D74 BR 4D3A
            }
        }
    }
    bicb(imm(0xF0), at(ram::skater_direction), 0x4D7C);     // 4D76 BICB #F0,@#direction
    jmp(0x4E34);                                            // 4D7C JMP @#4E34
}

// Motion mode 1, a glancing wall hit: the board follows the stick while the wall-contact timer
// runs down; then stage 2.
void steer_glancing() {
    tstb(at(ram::skater_phase), 0x4D84);                    // 4D80 TSTB @#skater_phase
    if (!beq(0x4D8A, 0x4D86)) jsr(0x4D8A, RESET_SKATER_STATE);  // 4D84 BEQ; 4D86 JSR E238
    tstb(at(ram::skater_flags + 5), 0x4D8E);                // 4D8A TSTB @#turn state
    if (!ble(0x4D96, 0x4D90)) set_b(ram::skater_flags + 5, 126, 0x4D96);  // 4D8E BLE; 4D90 MOVB #126
    copy_b(ram::steer_direction, ram::skater_facing, 0x4D9C);   // 4D96 MOVB @#steer,@#facing
    cmpb(at(ram::skater_facing), at(ram::wall_state), 0x4DA2);  // 4D9C CMPB @#facing,@#wall
    if (!bne(0x4DC2, 0x4DA4)) {                             // 4DA2 BNE 4DC2
        cmpb(at(ram::terrain_codes + 1), at(ram::terrain_codes), 0x4DAA);  // 4DA4 CMPB @#0329,@#0328
        if (!beq(0x4DC2, 0x4DAC)) {                         // 4DAA BEQ 4DC2
            decb(at(ram::wall_state + 1), 0x4DB0);          // 4DAC DECB @#wall timer
            if (!bne(0x4DC2, 0x4DB2)) {                     // 4DB0 BNE 4DC2
                set_b(ram::wall_state, 63, 0x4DB8);         // 4DB2 MOVB #63,@#wall
                clrb(at(ram::skater_motion_mode), 0x4DBC);  // 4DB8 CLRB @#motion_mode
                set_b(ram::terrain_codes, 0xFE, 0x4DC2);    // 4DBC MOVB #FE,@#0328
            }
        }
    }
    tstb(at(ram::wall_state), 0x4DC6);                      // 4DC2 TSTB @#wall
    if (!bpl(0x4DD2, 0x4DC8)) {                             // 4DC6 BPL 4DD2
        clrb(at(ram::skater_motion_mode), 0x4DCC);          // 4DC8 CLRB @#motion_mode
        set_b(ram::terrain_codes, 0xFE, 0x4DD2);            // 4DCC MOVB #FE,@#0328
    }
    tstb(at(ram::skater_air), 0x4DD6);                      // 4DD2 TSTB @#skater_air
    if (!beq(0x4DDE, 0x4DD8))                               // 4DD6 BEQ 4DDE
        copy_b(ram::skater_facing, ram::skater_direction, 0x4DDE);  // 4DD8 MOVB @#facing,@#dir
    jmp(0x4E34);                                            // 4DDE JMP @#4E34
}

// Stage 1: steering.
void steer() {
    select_bank_b(0x4A2A, PHYSICS_PAGE);                    // 4A2A MOV #2C00,R0 ...
    mov(at(ram::dial_angle), reg(0), 0x4A3A);               // 4A36 MOV @#dial_angle,R0
    asr(reg(0), 0x4A3C);                                    // 4A3A ASR R0
    movb(idx(0, DIRECTION_BY_ANGLE), at(ram::steer_direction), 0x4A42);  // 4A3C MOVB 6000(R0),@#steer
    movb(at(ram::wall_state), reg(0), 0x4A46);              // 4A42 MOVB @#wall,R0
    if (!bmi(0x4A86, 0x4A48)) {                             // 4A46 BMI 4A86
        cmpb(reg(0), imm(63), 0x4A4C);                      // 4A48 CMPB R0,#63
        if (!bge(0x4A62, 0x4A4E)) {                         // 4A4C BGE 4A62
            cmpb(at(ram::skater_air), imm(1), 0x4A54);      // 4A4E CMPB @#skater_air,#1
            if (!beq(0x4A5C, 0x4A56)) set_b(ram::wall_state, 63, 0x4A5C);  // 4A54 BEQ; 4A56 MOVB #63
            movb(at(ram::wall_state), reg(2), 0x4A60);      // 4A5C MOVB @#wall,R2
            br(0x4A72);                                     // 4A60 BR 4A72
        } else {
            movb(at(ram::steer_direction), reg(2), 0x4A66); // 4A62 MOVB @#steer,R2
            cmpb(reg(2), at(ram::skater_facing), 0x4A6A);   // 4A66 CMPB R2,@#facing
            if (!bne(0x4A72, 0x4A6C)) set_b(ram::wall_state, 0xFF, 0x4A72);  // 4A6A BNE; 4A6C MOVB #FF
        }
        movb(at(ram::skater_facing), reg(0), 0x4A76);       // 4A72 MOVB @#facing,R0
        sub(reg(0), reg(2), 0x4A78);                        // 4A76 SUB R0,R2
        jsr(0x4A7C, FOLD_DIRECTION);                        // 4A78 JSR PC,@#4A0A
        add(reg(1), reg(0), 0x4A7E);                        // 4A7C ADD R1,R0
        bic(imm(0xFFF0), reg(0), 0x4A82);                   // 4A7E BIC #FFF0,R0
        movb(reg(0), at(ram::steer_direction), 0x4A86);     // 4A82 MOVB R0,@#steer
    }
    movb(at(ram::skater_motion_mode), reg(3), 0x4A8A);      // 4A86 MOVB @#motion_mode,R3
    if (!beq(0x4AB6, 0x4A8C)) {                             // 4A8A BEQ 4AB6
        mov(at(ram::skater_speed), reg(0), 0x4A90);         // 4A8C MOV @#skater_speed,R0
        if (!bpl(0x4A94, 0x4A92)) neg(reg(0), 0x4A94);      // 4A90 BPL 4A94; 4A92 NEG R0
        cmp(reg(0), imm(128), 0x4A98);                      // 4A94 CMP R0,#128
        if (!bge(0x4AB0, 0x4A9A)) {                         // 4A98 BGE 4AB0
            set_b(ram::wall_state + 1, 3, 0x4AA0);          // 4A9A MOVB #3,@#wall timer
            mov(imm(0x0160), reg(0), 0x4AA4);               // 4AA0 MOV #0160,R0
            tst(at(ram::wall_speed), 0x4AA8);               // 4AA4 TST @#wall_speed
            if (!bpl(0x4AAC, 0x4AAA)) neg(reg(0), 0x4AAC);  // 4AA8 BPL 4AAC; 4AAA NEG R0
            mov(reg(0), at(ram::skater_speed), 0x4AB0);     // 4AAC MOV R0,@#skater_speed
        }
        copy_w(ram::skater_speed, ram::wall_speed, 0x4AB6); // 4AB0 MOV @#speed,@#wall_speed
    }
    mov(reg(3), reg(0), 0x4AB8);                            // 4AB6 MOV R3,R0
    cmp(reg(0), imm(2), 0x4ABC);                            // 4AB8 CMP R0,#2
    if (!bhi(0x4AC4, 0x4ABE)) {                             // 4ABC BHI 4AC4
        asl(reg(0), 0x4AC0);                                // 4ABE ASL R0
        // The offset table (ROM data) sets the emulated PC; mode 1 takes the glancing-hit
        // steering at 4D80, modes 0 and 2 go on at 4AC4.
        add_pc(idx(0, MOTION_MODE_OFFSETS), 0x4AC4);        // 4AC0 ADD 5160(R0),PC
        if (T.r[3] == 1) {
            resume_at(0x4D80);
            steer_glancing();
            return;
        }
    }
    cmpb(reg(3), imm(2), 0x4AC8);                           // 4AC4 CMPB R3,#2
    if (!bne(0x4AE2, 0x4ACA)) {                             // 4AC8 BNE 4AE2
        cmpb(at(ram::terrain_codes + 1), at(ram::terrain_codes), 0x4AD0);  // 4ACA CMPB @#0329,@#0328
        if (!beq(0x4AE2, 0x4AD2)) {                         // 4AD0 BEQ 4AE2
            decb(at(ram::wall_state + 1), 0x4AD6);          // 4AD2 DECB @#wall timer
            if (!bne(0x4AE2, 0x4AD8)) {                     // 4AD6 BNE 4AE2
                clrb(at(ram::skater_motion_mode), 0x4ADC);  // 4AD8 CLRB @#motion_mode
                set_b(ram::terrain_codes, 0xFE, 0x4AE2);    // 4ADC MOVB #FE,@#0328
            }
        }
    }
    tstb(at(ram::skater_state), 0x4AE6);                    // 4AE2 TSTB @#skater_state
    if (!beq(0x4AEC, 0x4AE8)) {                             // 4AE6 BEQ 4AEC
        jmp(0x4E34);                                        // 4AE8 JMP @#4E34
        return;
    }
    tstb(at(ram::skater_air), 0x4AF0);                      // 4AEC TSTB @#skater_air
    if (bne(0x4B7E, 0x4AF2)) {                              // 4AF0 BNE 4B7E
        copy_b(ram::steer_direction, ram::skater_facing, 0x4B84);  // 4B7E MOVB @#steer,@#facing
        movb(at(ram::terrain_code), reg(0), 0x4B88);        // 4B84 MOVB @#terrain_code,R0
        bic(imm(0xFFF8), reg(0), 0x4B8C);                   // 4B88 BIC #FFF8,R0
        cmp(reg(0), imm(5), 0x4B90);                        // 4B8C CMP R0,#5
        if (bge(0x4C74, 0x4B92))                            // 4B90 BGE 4C74
            steer_steep();
        else
            steer_gentle();
        return;
    }
    // In the air: a fast stick turn starts a spin at the helmet's rate; the spin angle turns
    // the board until the spin has caught up with the stick.
    movb(at(ram::skater_flags + 3), reg(0), 0x4AF6);        // 4AF2 MOVB @#spin,R0
    if (!bne(0x4B26, 0x4AF8)) {                             // 4AF6 BNE 4B26
        movb(at(ram::equipment + 1), reg(0), 0x4AFC);       // 4AF8 MOVB @#helmet,R0
        clr(reg(1), 0x4AFE);                                // 4AFC CLR R1
        bisb(idx(0, SPIN_RATE), reg(1), 0x4B02);            // 4AFE BISB 7CA0(R0),R1
        mov(at(ram::dial_turn_abs), reg(0), 0x4B06);        // 4B02 MOV @#dial_turn_abs,R0
        asl(reg(0), 0x4B08);                                // 4B06 ASL R0
        cmp(reg(0), reg(1), 0x4B0A);                        // 4B08 CMP R0,R1
        if (!blt(0x4B1E, 0x4B0C)) {                         // 4B0A BLT 4B1E
            set_b(ram::skater_flags + 3, 1, 0x4B12);        // 4B0C MOVB #1,@#spin
            tst(at(ram::dial_turn), 0x4B16);                // 4B12 TST @#dial_turn
            if (!bgt(0x4B1A, 0x4B18)) neg(reg(1), 0x4B1A);  // 4B16 BGT 4B1A; 4B18 NEG R1
            movb(reg(1), at(ram::skater_flags + 1), 0x4B1E);    // 4B1A MOVB R1,@#spin rate
        }
        copy_b(ram::steer_direction, ram::skater_facing, 0x4B24);  // 4B1E MOVB @#steer,@#facing
        br(0x4B74);                                         // 4B24 BR 4B74
    } else {
        cmpb(reg(0), imm(1), 0x4B2A);                       // 4B26 CMPB R0,#1
        if (!bne(0x4B74, 0x4B2C)) {                         // 4B2A BNE 4B74
            movb(at(ram::skater_flags + 1), reg(1), 0x4B30);    // 4B2C MOVB @#spin rate,R1
            add(reg(1), at(ram::takeoff_values + 2), 0x4B34);   // 4B30 ADD R1,@#02F4
            mov(at(ram::dial_turn), reg(0), 0x4B38);        // 4B34 MOV @#dial_turn,R0
            asl(reg(0), 0x4B3A);                            // 4B38 ASL R0
            add(reg(0), at(ram::takeoff_values), 0x4B3E);   // 4B3A ADD R0,@#02F2
            mov(at(ram::takeoff_values + 4), reg(0), 0x4B42);   // 4B3E MOV @#02F6,R0
            add(reg(1), reg(0), 0x4B44);                    // 4B42 ADD R1,R0
            if (!bpl(0x4B4C, 0x4B46)) {                     // 4B44 BPL 4B4C
                add(imm(288), reg(0), 0x4B4A);              // 4B46 ADD #288,R0
                br(0x4B56);                                 // 4B4A BR 4B56
            } else {
                cmp(reg(0), imm(288), 0x4B50);              // 4B4C CMP R0,#288
                if (!blt(0x4B56, 0x4B52)) sub(imm(288), reg(0), 0x4B56);  // 4B50 BLT; 4B52 SUB #288
            }
            mov(reg(0), at(ram::takeoff_values + 4), 0x4B5A);   // 4B56 MOV R0,@#02F6
            asr(reg(0), 0x4B5C);                            // 4B5A ASR R0
            asr(reg(0), 0x4B5E);                            // 4B5C ASR R0
            movb(idx(0, DIRECTION_BY_ANGLE), at(ram::skater_facing), 0x4B64);  // 4B5E MOVB 6000(R0),@#facing
            mov(at(ram::takeoff_values + 2), reg(0), 0x4B68);   // 4B64 MOV @#02F4,R0
            sub(at(ram::takeoff_values), reg(0), 0x4B6C);   // 4B68 SUB @#02F2,R0
            xor_(1, reg(0), 0x4B6E);                        // 4B6C XOR R1,R0
            if (!bmi(0x4B74, 0x4B70)) clrb(at(ram::skater_flags + 3), 0x4B74);  // 4B6E BMI; 4B70 CLRB
        }
    }
    bicb(imm(0xF0), at(ram::skater_facing), 0x4B7A);        // 4B74 BICB #F0,@#facing
    jmp(0x4E34);                                            // 4B7A JMP @#4E34
}

// Stage 2: take-off, speed on the ground, velocities, height velocity and draw layer.
void speed_and_height() {
    cmpb(at(ram::skater_phase), imm(5), 0x4E3A);            // 4E34 CMPB @#skater_phase,#5
    if (!bne(0x4E8E, 0x4E3C)) {                             // 4E3A BNE 4E8E
        mov(at(ram::parked_speed), reg(0), 0x4E40);         // 4E3C MOV @#parked_speed,R0
        if (!bmi(0x4E4E, 0x4E42)) {                         // 4E40 BMI 4E4E
            cmp(reg(0), imm(128), 0x4E46);                  // 4E42 CMP R0,#128
            if (!bgt(0x4E58, 0x4E48)) {                     // 4E46 BGT 4E58
                add(imm(256), reg(0), 0x4E4C);              // 4E48 ADD #256,R0
                br(0x4E58);                                 // 4E4C BR 4E58
            }
        } else {
            cmp(reg(0), imm(0xFF80), 0x4E52);               // 4E4E CMP R0,#-128
            if (!blt(0x4E58, 0x4E54)) sub(imm(256), reg(0), 0x4E58);  // 4E52 BLT; 4E54 SUB #256
        }
        mov(reg(0), at(ram::skater_speed), 0x4E5C);         // 4E58 MOV R0,@#skater_speed
        select_bank_b(0x4E5C, PAGE_B1);                     // 4E5C MOV #1C00,R0 ...
        jsr(0x4E6C, ROLLING_SOUND);                         // 4E68 JSR PC,@#5B46
        jsr(0x4E70, SKATER_TAKE_OFF);                       // 4E6C JSR PC,@#9FB4
        incb(at(ram::skater_phase), 0x4E74);                // 4E70 INCB @#skater_phase
        select_bank_b(0x4E74, PHYSICS_PAGE);                // 4E74 MOV #2C00,R0 ...
        movb(at(ram::equipment + 3), reg(0), 0x4E84);       // 4E80 MOVB @#shoes,R0
        clr(reg(1), 0x4E86);                                // 4E84 CLR R1
        bisb(idx(0, LAUNCH_VZ), reg(1), 0x4E8A);            // 4E86 BISB 7C70(R0),R1
        mov(reg(1), at(ram::obj_vz + 2), 0x4E8E);           // 4E8A MOV R1,@#vz1
    }
    tstb(at(ram::skater_air), 0x4E92);                      // 4E8E TSTB @#skater_air
    const bool ground = bne(0x4E98, 0x4E94);                // 4E92 BNE 4E98
    if (ground) {
        jsr(0x4E9C, SKATER_MOTION_PARAMS);                  // 4E98 JSR PC,@#9B82
        tstb(at(ram::skater_state), 0x4EA0);                // 4E9C TSTB @#skater_state
        if (!beq(0x4EA6, 0x4EA2)) {                         // 4EA0 BEQ 4EA6
            jmp(0x4FFE);                                    // 4EA2 JMP @#4FFE
        } else {
            tstb(at(ram::contact_object), 0x4EAA);          // 4EA6 TSTB @#contact_object
            if (!bne(0x4EB2, 0x4EAC))                       // 4EAA BNE 4EB2
                add(at(ram::vertical_accel), at(ram::skater_speed), 0x4EB2);  // 4EAC ADD @#accel,@#speed
            // The change a (R2): skid braking, the backward kick, or the push toward 0x02FC.
            clr(reg(2), 0x4EB4);                            // 4EB2 CLR R2
            movb(at(ram::skater_phase), reg(0), 0x4EB8);    // 4EB4 MOVB @#skater_phase,R0
            cmp(reg(0), imm(10), 0x4EBC);                   // 4EB8 CMP R0,#10
            bool skid = beq(0x4EC4, 0x4EBE);                // 4EBC BEQ 4EC4
            if (!skid) {
                cmp(reg(0), imm(11), 0x4EC2);               // 4EBE CMP R0,#11
                skid = !bne(0x4ED8, 0x4EC4);                // 4EC2 BNE 4ED8
            }
            if (skid) {
                tstb(at(ram::skater_motion_mode), 0x4EC8);  // 4EC4 TSTB @#motion_mode
                skid = !bne(0x4ED8, 0x4ECA);                // 4EC8 BNE 4ED8
            }
            if (skid) {
                mov(imm(16), reg(2), 0x4ECE);               // 4ECA MOV #16,R2
                tst(at(ram::skater_speed), 0x4ED2);         // 4ECE TST @#skater_speed
                if (!ble(0x4ED6, 0x4ED4)) neg(reg(2), 0x4ED6);  // 4ED2 BLE 4ED6; 4ED4 NEG R2
                br(0x4F4E);                                 // 4ED6 BR 4F4E
            } else {
                tst(at(ram::skater_speed), 0x4EDC);         // 4ED8 TST @#skater_speed
                bool back_kick = false;
                if (!bpl(0x4EF0, 0x4EDE)) {                 // 4EDC BPL 4EF0
                    cmp(reg(0), imm(1), 0x4EE2);            // 4EDE CMP R0,#1
                    if (!bne(0x4EF0, 0x4EE4)) {             // 4EE2 BNE 4EF0
                        tstb(at(ram::obj_frame3 + 2), 0x4EE8);  // 4EE4 TSTB @#07B2
                        back_kick = !beq(0x4EF0, 0x4EEA);   // 4EE8 BEQ 4EF0
                    }
                }
                if (back_kick) {
                    mov(imm(16), reg(2), 0x4EEE);           // 4EEA MOV #16,R2
                    br(0x4F4E);                             // 4EEE BR 4F4E
                } else {
                    cmp(reg(0), imm(2), 0x4EF4);            // 4EF0 CMP R0,#2
                    if (!bne(0x4F2E, 0x4EF6)) {             // 4EF4 BNE 4F2E
                        set_b(ram::skater_phase, 3, 0x4EFC);    // 4EF6 MOVB #3,@#skater_phase
                        select_bank_b(0x4EFC, PAGE_B1);     // 4EFC MOV #1C00,R0 ...
                        jsr(0x4F0C, ROLLING_SOUND);         // 4F08 JSR PC,@#5B46
                        select_bank_b(0x4F0C, PHYSICS_PAGE);    // 4F0C MOV #2C00,R0 ...
                        mov(imm(0x52), pre(SP), 0x4F1C);    // 4F18 MOV #52,-(SP)
                        jsr(0x4F20, QUEUE_SOUND);           // 4F1C JSR PC,@#8E78
                        tst(at(ram::skater_speed), 0x4F24); // 4F20 TST @#skater_speed
                        if (!bgt(0x4F2C, 0x4F26))           // 4F24 BGT 4F2C
                            mov(imm(t11rt::g_patch_kick_speed), at(ram::skater_speed), 0x4F2C);  // 4F26 MOV #0180,@#speed
                        drop(0x4F2C);                       // 4F2C TST (SP)+
                    }
                    cmpb(at(ram::skater_phase), imm(3), 0x4F34);    // 4F2E CMPB @#skater_phase,#3
                    if (!bne(0x4F4E, 0x4F36)) {             // 4F34 BNE 4F4E
                        mov(at(ram::push), reg(2), 0x4F3A); // 4F36 MOV @#push,R2
                        sub(at(ram::skater_speed), reg(2), 0x4F3E);  // 4F3A SUB @#speed,R2
                        if (!bge(0x4F44, 0x4F40)) {         // 4F3E BGE 4F44
                            clr(reg(2), 0x4F42);            // 4F40 CLR R2
                            br(0x4F4E);                     // 4F42 BR 4F4E
                        } else {
                            cmp(reg(2), imm(80), 0x4F48);   // 4F44 CMP R2,#80
                            if (!ble(0x4F4E, 0x4F4A)) mov(imm(80), reg(2), 0x4F4E);  // 4F48 BLE; 4F4A MOV #80
                        }
                    }
                }
            }
            // The slope's pull above the speed limit, or friction, against the motion.
            mov(at(ram::skater_speed), reg(1), 0x4F52);     // 4F4E MOV @#skater_speed,R1
            if (!beq(0x4FD2, 0x4F54)) {                     // 4F52 BEQ 4FD2
                if (!bpl(0x4F58, 0x4F56)) neg(reg(1), 0x4F58);  // 4F54 BPL 4F58; 4F56 NEG R1
                movb(at(ram::terrain_code), reg(3), 0x4F5C);    // 4F58 MOVB @#terrain_code,R3
                bic(imm(0xFFF8), reg(3), 0x4F60);           // 4F5C BIC #FFF8,R3   t
                movb(at(ram::equipment), reg(4), 0x4F64);   // 4F60 MOVB @#board,R4      b
                mov(reg(3), reg(0), 0x4F66);                // 4F64 MOV R3,R0
                asl(reg(0), 0x4F68);                        // 4F66 ASL R0
                asl(reg(0), 0x4F6A);                        // 4F68 ASL R0
                add(reg(4), reg(0), 0x4F6C);                // 4F6A ADD R4,R0
                asl(reg(0), 0x4F6E);                        // 4F6C ASL R0
                cmp(reg(1), idx(0, SLOPE_SPEED_LIMIT), 0x4F72); // 4F6E CMP R1,7BE8(R0)
                bool above = !ble(0x4FBA, 0x4F74);          // 4F72 BLE 4FBA
                if (above) {
                    mov(at(ram::vertical_accel), reg(0), 0x4F78);   // 4F74 MOV @#accel,R0
                    mov(at(ram::skater_speed), reg(5), 0x4F7C);     // 4F78 MOV @#speed,R5
                    xor_(0, reg(5), 0x4F7E);                // 4F7C XOR R0,R5
                    above = !bmi(0x4FBA, 0x4F80);           // 4F7E BMI 4FBA
                }
                if (above) {
                    asl(reg(3), 0x4F82);                    // 4F80 ASL R3
                    cmpb(at(ram::level), imm(3), 0x4F88);   // 4F82 CMPB @#level,#3
                    if (!bne(0x4F9E, 0x4F8A)) {             // 4F88 BNE 4F9E
                        asl(reg(4), 0x4F8C);                // 4F8A ASL R4
                        cmp(at(ram::skater_speed), idx(4, COURSE_TOP_SPEED), 0x4F92);  // 4F8C CMP @#speed,7C68(R4)
                        if (!blt(0x4F98, 0x4F94)) {         // 4F92 BLT 4F98
                            clr(reg(5), 0x4F96);            // 4F94 CLR R5
                            br(0x4FAC);                     // 4F96 BR 4FAC
                        } else {
                            mov(idx(3, SLOPE_GAIN_COURSE), reg(5), 0x4F9C);  // 4F98 MOV 7C38(R3),R5
                            br(0x4FAC);                     // 4F9C BR 4FAC
                        }
                    } else {
                        clr(reg(5), 0x4FA0);                // 4F9E CLR R5
                        bit(imm(15), at(ram::frame_count), 0x4FA6);  // 4FA0 BIT #15,@#frame_count
                        if (!bne(0x4FAC, 0x4FA8)) mov(idx(3, SLOPE_GAIN), reg(5), 0x4FAC);  // 4FA6; 4FA8 MOV
                    }
                    tst(reg(0), 0x4FAE);                    // 4FAC TST R0
                    if (!bpl(0x4FB2, 0x4FB0)) neg(reg(0), 0x4FB2);  // 4FAE BPL 4FB2; 4FB0 NEG R0
                    sub(reg(5), reg(0), 0x4FB4);            // 4FB2 SUB R5,R0
                    if (!bge(0x4FB8, 0x4FB6)) clr(reg(0), 0x4FB8);  // 4FB4 BGE 4FB8; 4FB6 CLR R0
                    br(0x4FC8);                             // 4FB8 BR 4FC8
                } else {
                    clr(reg(0), 0x4FBC);                    // 4FBA CLR R0
                    bit(imm(15), at(ram::frame_count), 0x4FC2);  // 4FBC BIT #15,@#frame_count
                    if (!bne(0x4FC8, 0x4FC4)) bisb(idx(4, FRICTION), reg(0), 0x4FC8);  // 4FC2; 4FC4 BISB
                }
                tst(at(ram::skater_speed), 0x4FCC);         // 4FC8 TST @#skater_speed
                if (!ble(0x4FD0, 0x4FCE)) neg(reg(0), 0x4FD0);  // 4FCC BLE 4FD0; 4FCE NEG R0
                add(reg(0), reg(2), 0x4FD2);                // 4FD0 ADD R0,R2
            }
            // The snap to standstill: within 127 of 0 on flat ground, at a change of sign on a
            // slope.
            clr(reg(0), 0x4FD4);                            // 4FD2 CLR R0
            bitb(imm(7), at(ram::terrain_code), 0x4FDA);    // 4FD4 BITB #7,@#terrain_code
            if (!bne(0x4FE0, 0x4FDC)) mov(imm(128), reg(0), 0x4FE0);  // 4FDA BNE; 4FDC MOV #128,R0
            mov(at(ram::skater_speed), reg(1), 0x4FE4);     // 4FE0 MOV @#skater_speed,R1
            if (!bmi(0x4FF0, 0x4FE6)) {                     // 4FE4 BMI 4FF0
                add(reg(2), reg(1), 0x4FE8);                // 4FE6 ADD R2,R1
                cmp(reg(1), reg(0), 0x4FEA);                // 4FE8 CMP R1,R0
                if (!bge(0x4FFA, 0x4FEC)) {                 // 4FEA BGE 4FFA
                    clr(reg(1), 0x4FEE);                    // 4FEC CLR R1
                    br(0x4FFA);                             // 4FEE BR 4FFA
                }
            } else {
                add(reg(2), reg(1), 0x4FF2);                // 4FF0 ADD R2,R1
                neg(reg(0), 0x4FF4);                        // 4FF2 NEG R0
                cmp(reg(1), reg(0), 0x4FF6);                // 4FF4 CMP R1,R0
                if (!ble(0x4FFA, 0x4FF8)) clr(reg(1), 0x4FFA);  // 4FF6 BLE 4FFA; 4FF8 CLR R1
            }
            mov(reg(1), at(ram::skater_speed), 0x4FFE);     // 4FFA MOV R1,@#skater_speed
        }
        jsr(0x5002, SKATER_VELOCITY);                       // 4FFE JSR PC,@#91A6
        movb(at(ram::terrain_code), reg(0), 0x5006);        // 5002 MOVB @#terrain_code,R0
        bic(imm(0xFFF8), reg(0), 0x500A);                   // 5006 BIC #FFF8,R0
        if (!beq(0x5028, 0x500C)) {                         // 500A BEQ 5028
            push_w(ram::skater_speed, 0x5010);              // 500C MOV @#skater_speed,-(SP)
            push_w(ram::slope_vector + 4, 0x5014);          // 5010 MOV @#dz,-(SP)
            jsr(0x5018, MUL32);                             // 5014 JSR PC,@#80FA
            copy_b(ram::mul32_result + 1, ram::obj_frac_vz, 0x501E);    // 5018 MOVB @#0205,@#07F8
            copy_w(ram::mul32_result + 2, ram::obj_vz, 0x5024);         // 501E MOV @#0206,@#vz0
            drop2(0x5024);                                  // 5024 CMP (SP)+,(SP)+
            br(0x5098);                                     // 5026 BR 5098
        } else {
            tstb(at(ram::contact_object), 0x502C);          // 5028 TSTB @#contact_object
            if (!bne(0x5098, 0x502E)) {                     // 502C BNE 5098
                clrb(at(ram::obj_frac_vx), 0x5032);         // 502E CLRB @#07F0
                clrb(at(ram::obj_frac_vy), 0x5036);         // 5032 CLRB @#07F4
                add(imm(8), at(ram::obj_vx), 0x503C);       // 5036 ADD #8,@#vx0
                bic(imm(15), at(ram::obj_vx), 0x5042);      // 503C BIC #15,@#vx0
                add(imm(8), at(ram::obj_vy), 0x5048);       // 5042 ADD #8,@#vy0
                bic(imm(15), at(ram::obj_vy), 0x504E);      // 5048 BIC #15,@#vy0
                tst(at(ram::skater_speed), 0x5052);         // 504E TST @#skater_speed
                bool still = beq(0x5064, 0x5054);           // 5052 BEQ 5064
                if (!still) {
                    movb(at(ram::terrain_code), reg(1), 0x5058);    // 5054 MOVB @#terrain_code,R1
                    asr(reg(1), 0x505A);                    // 5058 ASR R1
                    asr(reg(1), 0x505C);                    // 505A ASR R1
                    asr(reg(1), 0x505E);                    // 505C ASR R1
                    cmp(reg(1), imm(15), 0x5062);           // 505E CMP R1,#15
                    still = !bne(0x506A, 0x5064);           // 5062 BNE 506A
                }
                if (still) {
                    clr(at(ram::obj_vz), 0x5068);           // 5064 CLR @#vz0
                    br(0x5098);                             // 5068 BR 5098
                } else {
                    clrb(at(ram::obj_frac_vz), 0x506E);     // 506A CLRB @#07F8
                    asl(reg(1), 0x5070);                    // 506E ASL R1
                    mov(idx(1, TERRAIN_HEIGHTS), reg(0), 0x5074);   // 5070 MOV FCB0(R1),R0
                    sub(at(ram::obj_height), reg(0), 0x5078);       // 5074 SUB @#height0,R0
                    clr(reg(2), 0x507A);                    // 5078 CLR R2
                    bisb(at(ram::level), reg(2), 0x507E);   // 507A BISB @#level,R2
                    clr(reg(1), 0x5080);                    // 507E CLR R1
                    bisb(idx(2, LEVEL_HEIGHT_STEP), reg(1), 0x5084);    // 5080 BISB 7CD0(R2),R1
                    cmp(reg(0), reg(1), 0x5086);            // 5084 CMP R0,R1
                    if (!ble(0x508C, 0x5088)) {             // 5086 BLE 508C
                        mov(reg(1), reg(0), 0x508A);        // 5088 MOV R1,R0
                        br(0x5094);                         // 508A BR 5094
                    } else {
                        neg(reg(1), 0x508E);                // 508C NEG R1
                        cmp(reg(0), reg(1), 0x5090);        // 508E CMP R0,R1
                        if (!bge(0x5094, 0x5092)) mov(reg(1), reg(0), 0x5094);  // 5090 BGE; 5092 MOV
                    }
                    mov(reg(0), at(ram::obj_vz), 0x5098);   // 5094 MOV R0,@#vz0
                }
            }
        }
        copy_w(ram::obj_vz, ram::obj_vz + 2, 0x509E);       // 5098 MOV @#vz0,@#vz1
        copy_b(ram::obj_frac_vz, ram::obj_frac_vz + 1, 0x50A4);     // 509E MOVB @#07F8,@#07F9
        br(0x513A);                                         // 50A4 BR 513A
    } else {
        jmp(0x511E);                                        // 4E94 JMP @#511E
        sub(at(ram::vertical_accel), at(ram::obj_vz + 2), 0x5124);  // 511E SUB @#accel,@#vz1
        cmp(at(ram::obj_vz + 2), imm(0xFE00), 0x512A);      // 5124 CMP @#vz1,#FE00
        if (!bge(0x513A, 0x512C)) {                         // 512A BGE 513A
            cmpb(at(ram::level), imm(3), 0x5132);           // 512C CMPB @#level,#3
            if (!beq(0x513A, 0x5134)) set_w(ram::obj_vz + 2, 0xFE00, 0x513A);  // 5132 BEQ; 5134 MOV
        }
    }
    mov(imm(0xC0), reg(0), 0x513E);                         // 513A MOV #C0,R0
    cmpb(at(ram::edge_mode_state + 1), imm(1), 0x5144);     // 513E CMPB @#edge mode,#1
    if (!bne(0x514A, 0x5146)) mov(imm(0x40), reg(0), 0x514A);   // 5144 BNE 514A; 5146 MOV #40,R0
    clr(reg(1), 0x514C);                                    // 514A CLR R1
    do {
        bicb(imm(0xC0), idx(1, ram::obj_mode), 0x5152);     // 514C BICB #C0,0470(R1)
        bisb(reg(0), idx(1, ram::obj_mode), 0x5156);        // 5152 BISB R0,0470(R1)
        inc(reg(1), 0x5158);                                // 5156 INC R1
        cmp(reg(1), imm(4), 0x515C);                        // 5158 CMP R1,#4
    } while (blt(0x514C, 0x515E));                          // 515C BLT 514C
    rts();                                                  // 515E RTS PC
}

// A5:4A2A: the skater's movement in a frame: steering, then speed and height. Window B ends on
// the physics page (page B3 in the frame in which a skid ends).
void skater_physics() {
    steer();
    speed_and_height();
}

// ---------------------------------------------------------------------------------------------
// Message boxes (page A7)

constexpr u16 MESSAGE_BOX = 0x4D30;
constexpr u16 DRAW_TILE_BLOCK = 0xEAD4;
constexpr u16 PRINT_NUMBER_SMALL = 0xBA96;
constexpr u16 RUN_TEXT_SCRIPT = 0xA9FC;
constexpr u16 FLUSH_TEXT_LIST = 0xA8FE;
constexpr u16 SCRIPT_PAGE = 0x2800;         // window B: scripts and box descriptors
constexpr u16 TICKET_PANEL = 0x5DF6;        // A5: the next-ticket panel's tile block
constexpr u16 TICKET_NUMBER_AT = 0x3746;    // text address of its number
constexpr u16 HINT_TABLE = 0x5CD2;
constexpr u16 ATTRACT_TABLE = 0x5AC8;

// One row of a drawn box at pc: W | left, C - 2 words W | inner, W | right, from A (R1)
// upward; then A = the address reached - 2 C + 128. W in R0, C in R2; R4 and R5 scratch.
void box_row(u16 pc, u16 left, u16 inner, u16 right) {
    mov(reg(0), reg(5), u16(pc + 2));                       // MOV R0,R5
    bis(imm(left), reg(5), u16(pc + 6));                    // BIS #left,R5
    mov(reg(5), post(1), u16(pc + 8));                      // MOV R5,(R1)+
    mov(reg(2), reg(4), u16(pc + 10));                      // MOV R2,R4
    sub(imm(2), reg(4), u16(pc + 14));                      // SUB #2,R4
    if (!ble(u16(pc + 26), u16(pc + 16))) {                 // BLE right
        mov(reg(0), reg(5), u16(pc + 18));                  // MOV R0,R5
        bis(imm(inner), reg(5), u16(pc + 22));              // BIS #inner,R5
        do {
            mov(reg(5), post(1), u16(pc + 24));             // MOV R5,(R1)+
        } while (sob(4, u16(pc + 22), u16(pc + 26)));       // SOB R4,.-2
    }
    mov(reg(0), reg(5), u16(pc + 28));                      // MOV R0,R5
    bis(imm(right), reg(5), u16(pc + 32));                  // BIS #right,R5
    mov(reg(5), post(1), u16(pc + 34));                     // MOV R5,(R1)+
    sub(reg(2), reg(1), u16(pc + 36));                      // SUB R2,R1
    sub(reg(2), reg(1), u16(pc + 38));                      // SUB R2,R1
    add(imm(128), reg(1), u16(pc + 42));                    // ADD #128,R1
}

// A7:4D30: stack argument 1 is a box descriptor (position, rows, columns); argument 0 zero
// draws the framed box, otherwise erases its cells (and redraws the next-ticket panel in the
// town when the box covered it). R0 = 0xE000 after a draw, the new box_cover_mask after an
// erase. The caller's banks come back; video page 0 stays.
u16 message_box(const Args&) {
    c_save(4, 0x4D34);                                      // 4D30 JSR R1,@#F162
    push_w(ram::bank_a_copy, 0x4D38);                       // 4D34 MOV @#bank_a_copy,-(SP)
    push_w(ram::bank_b_copy, 0x4D3C);                       // 4D38 MOV @#bank_b_copy,-(SP)
    // (SP) bank B, 2(SP) bank A, 18(SP) erase flag, 20(SP) descriptor
    select_bank_b(0x4D3C, SCRIPT_PAGE);                     // 4D3C MOV #2800,R0 ...
    select_video_page0(0x4D4C);                             // 4D48 JSR: page 0
    set_w(ram::text_attr, 0xE000, 0x4D52);                  // 4D4C MOV #E000,@#text_attr
    mov(idx(SP, 20), reg(5), 0x4D56);                       // 4D52 MOV 20(SP),R5
    mov(ind(5), reg(4), 0x4D58);                            // 4D56 MOV (R5),R4        P
    clr(reg(3), 0x4D5A);                                    // 4D58 CLR R3
    bisb(idx(5, 2), reg(3), 0x4D5E);                        // 4D5A BISB 2(R5),R3      rows
    clr(reg(2), 0x4D60);                                    // 4D5E CLR R2
    bisb(idx(5, 3), reg(2), 0x4D64);                        // 4D60 BISB 3(R5),R2      columns
    mov(reg(4), reg(1), 0x4D66);                            // 4D64 MOV R4,R1
    add(imm(0x2000), reg(1), 0x4D6A);                       // 4D66 ADD #2000,R1
    bic(imm(1), reg(1), 0x4D6E);                            // 4D6A BIC #1,R1          A
    tst(idx(SP, 18), 0x4D72);                               // 4D6E TST 18(SP)
    if (!beq(0x4DD6, 0x4D74)) {                             // 4D72 BEQ 4DD6
        // Erase.
        tst(reg(3), 0x4D76);                                // 4D74 TST R3
        if (!beq(0x4D88, 0x4D78)) {                         // 4D76 BEQ 4D88
            do {
                mov(reg(1), reg(0), 0x4D7A);                // 4D78 MOV R1,R0
                mov(reg(2), reg(5), 0x4D7C);                // 4D7A MOV R2,R5
                if (!beq(0x4D82, 0x4D7E)) {                 // 4D7C BEQ 4D82
                    do {
                        clr(post(0), 0x4D80);               // 4D7E CLR (R0)+
                    } while (sob(5, 0x4D7E, 0x4D82));       // 4D80 SOB R5,4D7E
                }
                add(imm(128), reg(1), 0x4D86);              // 4D82 ADD #128,R1
            } while (sob(3, 0x4D78, 0x4D88));               // 4D86 SOB R3,4D78
        }
        cmpb(at(ram::box_cover_mask), imm(1), 0x4D8E);      // 4D88 CMPB @#mask,#1
        if (!bne(0x4DC8, 0x4D90)) {                         // 4D8E BNE 4DC8
            tstb(at(ram::level), 0x4D94);                   // 4D90 TSTB @#level
            if (!bne(0x4DC8, 0x4D96)) {                     // 4D94 BNE 4DC8
                set_w(ram::text_attr, 0xA000, 0x4D9C);      // 4D96 MOV #A000,@#text_attr
                mov(imm(TICKET_PANEL), pre(SP), 0x4DA0);    // 4D9C MOV #5DF6,-(SP)
                clr(pre(SP), 0x4DA2);                       // 4DA0 CLR -(SP)
                jsr(0x4DA6, DRAW_TILE_BLOCK);               // 4DA2 JSR PC,@#EAD4
                drop2(0x4DA6);                              // 4DA6 CMP (SP)+,(SP)+
                set_w(ram::text_cursor, TICKET_NUMBER_AT, 0x4DAE);  // 4DA8 MOV #3746,@#cursor
                push_w(ram::player_stats, 0x4DB2);          // 4DAE MOV @#0244,-(SP)
                push_w(ram::player_stats + 2, 0x4DB6);      // 4DB2 MOV @#0246,-(SP)
                mov(imm(8), pre(SP), 0x4DBA);               // 4DB6 MOV #8,-(SP)
                clr(pre(SP), 0x4DBC);                       // 4DBA CLR -(SP)
                mov(imm(1), pre(SP), 0x4DC0);               // 4DBC MOV #1,-(SP)
                jsr(0x4DC4, PRINT_NUMBER_SMALL);            // 4DC0 JSR PC,@#BA96
                add(imm(10), reg(SP), 0x4DC8);              // 4DC4 ADD #10,SP
            }
        }
        clr(reg(0), 0x4DCA);                                // 4DC8 CLR R0
        bisb(at(ram::box_cover_mask), reg(0), 0x4DCE);      // 4DCA BISB @#mask,R0
        asr(reg(0), 0x4DD0);                                // 4DCE ASR R0
        movb(reg(0), at(ram::box_cover_mask), 0x4DD4);      // 4DD0 MOVB R0,@#mask
        br(0x4E7E);                                         // 4DD4 BR 4E7E
    } else {
        // Draw.
        aslb(at(ram::box_cover_mask), 0x4DDA);              // 4DD6 ASLB @#mask
        bit(imm(1), reg(4), 0x4DDE);                        // 4DDA BIT #1,R4
        if (!beq(0x4DF4, 0x4DE0)) {                         // 4DDE BEQ 4DF4
            bisb(imm(1), at(ram::box_cover_mask), 0x4DE6);  // 4DE0 BISB #1,@#mask
            mov(imm(TICKET_PANEL), pre(SP), 0x4DEA);        // 4DE6 MOV #5DF6,-(SP)
            mov(imm(1), pre(SP), 0x4DEE);                   // 4DEA MOV #1,-(SP)
            jsr(0x4DF2, DRAW_TILE_BLOCK);                   // 4DEE JSR PC,@#EAD4
            drop2(0x4DF2);                                  // 4DF2 CMP (SP)+,(SP)+
        }
        mov(at(ram::text_attr), reg(0), 0x4DF8);            // 4DF4 MOV @#text_attr,R0  W
        box_row(0x4DF8, 0x110, 0x111, 0x112);               // 4DF8-4E21 top row
        sub(imm(2), reg(3), 0x4E26);                        // 4E22 SUB #2,R3
        if (!ble(0x4E54, 0x4E28)) {                         // 4E26 BLE 4E54
            do {
                box_row(0x4E28, 0x113, 0x87, 0x114);        // 4E28-4E51 middle row
            } while (sob(3, 0x4E28, 0x4E54));               // 4E52 SOB R3,4E28
        }
        box_row(0x4E54, 0x115, 0x116, 0x117);               // 4E54-4E7D bottom row
    }
    mov(post(SP), at(ram::bank_b_copy), 0x4E82);            // 4E7E MOV (SP)+,@#bank_b_copy
    mov(post(SP), at(ram::bank_a_copy), 0x4E86);            // 4E82 MOV (SP)+,@#bank_a_copy
    copy_w(ram::bank_a_copy, io::BANK_A, 0x4E8C);           // 4E86 MOV @#copy,@#1400
    copy_w(ram::bank_b_copy, io::BANK_B, 0x4E92);           // 4E8C MOV @#copy,@#1402
    c_restore(4);                                           // 4E92 RTS PC
    return T.r[0];
}

// Erases the text-list entry whose script R1 names: its box when the script's first word is
// below 0x4000, else the tile block that word names. At pc: CMP (R1),#4000 ... CMP (SP)+,(SP)+.
void erase_entry(u16 pc) {
    cmp(ind(1), imm(0x4000), u16(pc + 4));                  // CMP (R1),#4000
    if (!bge(u16(pc + 18), u16(pc + 6))) {                  // BGE tile
        mov(reg(1), pre(SP), u16(pc + 8));                  // MOV R1,-(SP)
        mov(imm(1), pre(SP), u16(pc + 12));                 // MOV #1,-(SP)
        jsr(u16(pc + 16), MESSAGE_BOX);                     // JSR PC,@#4D30
        br(u16(pc + 28));                                   // BR done
    } else {
        mov(ind(1), pre(SP), u16(pc + 20));                 // tile: MOV (R1),-(SP)
        mov(imm(1), pre(SP), u16(pc + 24));                 // MOV #1,-(SP)
        jsr(u16(pc + 28), DRAW_TILE_BLOCK);                 // JSR PC,@#EAD4
    }
    drop2(u16(pc + 28));                                    // done: CMP (SP)+,(SP)+
}

// A7:4C28: shows the newest queued message: room made in a full text list (its oldest entry
// erased), the list flushed first when the message's bit asks, its script run (with the hint
// table when its bit asks), and the message entered in the list with its expiry time.
void show_next_message() {
    movb(at(ram::queued_count), reg(0), 0x4C2C);            // 4C28 MOVB @#queued_count,R0
    asl(reg(0), 0x4C2E);                                    // 4C2C ASL R0
    tst(idx(0, ram::queued_script), 0x4C32);                // 4C2E TST 0362(R0)
    if (!bne(0x4C36, 0x4C34)) return rts();                 // 4C32 BNE 4C36; 4C34 RTS PC
    cmpb(at(ram::text_list_last), imm(7), 0x4C3C);          // 4C36 CMPB @#last,#7
    if (!bne(0x4CA6, 0x4C3E)) {                             // 4C3C BNE 4CA6
        mov(at(ram::bank_a_copy), reg(3), 0x4C42);          // 4C3E MOV @#bank_a_copy,R3
        mov(at(ram::bank_b_copy), reg(4), 0x4C46);          // 4C42 MOV @#bank_b_copy,R4
        select_bank_b(0x4C46, SCRIPT_PAGE);                 // 4C46 MOV #2800,R0 ...
        mov(at(ram::text_list), reg(1), 0x4C56);            // 4C52 MOV @#0348,R1
        erase_entry(0x4C56);                                // 4C56-4C73
        clr(reg(0), 0x4C76);                                // 4C74 CLR R0
        do {
            mov(idx(0, ram::text_list + 2), idx(0, ram::text_list), 0x4C7C);  // 4C76 MOV 034A(R0),0348(R0)
            mov(idx(0, ram::text_list_expiry + 2), idx(0, ram::text_list_expiry), 0x4C82);  // 4C7C
            add(imm(2), reg(0), 0x4C86);                    // 4C82 ADD #2,R0
            cmp(reg(0), imm(14), 0x4C8A);                   // 4C86 CMP R0,#14
        } while (blt(0x4C76, 0x4C8C));                      // 4C8A BLT 4C76
        set_b(ram::text_list_last, 6, 0x4C92);              // 4C8C MOVB #6,@#last
        mov(reg(3), at(ram::bank_a_copy), 0x4C96);          // 4C92 MOV R3,@#bank_a_copy
        mov(reg(4), at(ram::bank_b_copy), 0x4C9A);          // 4C96 MOV R4,@#bank_b_copy
        copy_w(ram::bank_a_copy, io::BANK_A, 0x4CA0);       // 4C9A MOV @#copy,@#1400
        copy_w(ram::bank_b_copy, io::BANK_B, 0x4CA6);       // 4CA0 MOV @#copy,@#1402
    }
    bitb(imm(1), at(ram::queued_flush_bits), 0x4CAC);       // 4CA6 BITB #1,@#flush bits
    if (!beq(0x4CB2, 0x4CAE)) jsr(0x4CB2, FLUSH_TEXT_LIST); // 4CAC BEQ 4CB2; 4CAE JSR PC,@#A8FE
    clr(reg(0), 0x4CB4);                                    // 4CB2 CLR R0
    bisb(at(ram::queued_flush_bits), reg(0), 0x4CB8);       // 4CB4 BISB @#flush bits,R0
    asr(reg(0), 0x4CBA);                                    // 4CB8 ASR R0
    movb(reg(0), at(ram::queued_flush_bits), 0x4CBE);       // 4CBA MOVB R0,@#flush bits
    clr(reg(0), 0x4CC0);                                    // 4CBE CLR R0
    bisb(at(ram::queued_table_bits), reg(0), 0x4CC4);       // 4CC0 BISB @#table bits,R0
    asr(reg(0), 0x4CC6);                                    // 4CC4 ASR R0
    if (!bcc(0x4CCE, 0x4CC8)) set_w(ram::text_table, HINT_TABLE, 0x4CCE);  // 4CC6 BCC; 4CC8 MOV
    movb(reg(0), at(ram::queued_table_bits), 0x4CD2);       // 4CCE MOVB R0,@#table bits
    movb(at(ram::queued_count), reg(0), 0x4CD6);            // 4CD2 MOVB @#queued_count,R0
    asl(reg(0), 0x4CD8);                                    // 4CD6 ASL R0
    mov(idx(0, ram::queued_script), pre(SP), 0x4CDC);       // 4CD8 MOV 0362(R0),-(SP)
    jsr(0x4CE0, RUN_TEXT_SCRIPT);                           // 4CDC JSR PC,@#A9FC
    drop(0x4CE0);                                           // 4CE0 TST (SP)+
    set_w(ram::text_table, ATTRACT_TABLE, 0x4CE8);          // 4CE2 MOV #5AC8,@#text_table
    incb(at(ram::text_list_last), 0x4CEC);                  // 4CE8 INCB @#last
    movb(at(ram::text_list_last), reg(1), 0x4CF0);          // 4CEC MOVB @#last,R1      i
    asl(reg(1), 0x4CF2);                                    // 4CF0 ASL R1
    movb(at(ram::queued_count), reg(0), 0x4CF6);            // 4CF2 MOVB @#queued_count,R0
    mov(reg(0), reg(2), 0x4CF8);                            // 4CF6 MOV R0,R2
    asl(reg(0), 0x4CFA);                                    // 4CF8 ASL R0
    mov(idx(0, ram::queued_script), idx(1, ram::text_list), 0x4D00);  // 4CFA MOV 0362(R0),0348(R1)
    mov(idx(0, ram::queued_time), reg(3), 0x4D04);          // 4D00 MOV 035A(R0),R3
    add(at(ram::message_clock), reg(3), 0x4D08);            // 4D04 ADD @#message_clock,R3
    mov(reg(3), idx(1, ram::text_list_expiry), 0x4D0C);     // 4D08 MOV R3,0338(R1)
    clr(idx(0, ram::queued_script), 0x4D10);                // 4D0C CLR 0362(R0)
    dec(reg(2), 0x4D12);                                    // 4D10 DEC R2
    movb(reg(2), at(ram::queued_count), 0x4D16);            // 4D12 MOVB R2,@#queued_count
    rts();                                                  // 4D16 RTS PC
}

// A7:4B84: while the text list holds entries, advances message_clock and erases the entries
// whose expiry time it reached, closing the list over each (the entry moved into the slot is
// next examined in a later run). The caller's banks come back.
void expire_messages() {
    movb(at(ram::text_list_last), reg(5), 0x4B88);          // 4B84 MOVB @#last,R5      L
    if (!bpl(0x4B8C, 0x4B8A)) return rts();                 // 4B88 BPL 4B8C; 4B8A RTS PC
    push_w(ram::bank_a_copy, 0x4B90);                       // 4B8C MOV @#bank_a_copy,-(SP)
    push_w(ram::bank_b_copy, 0x4B94);                       // 4B90 MOV @#bank_b_copy,-(SP)
    inc(at(ram::message_clock), 0x4B98);                    // 4B94 INC @#message_clock
    clr(reg(4), 0x4B9A);                                    // 4B98 CLR R4          2 i
    do {
        cmp(idx(4, ram::text_list_expiry), at(ram::message_clock), 0x4BA0);  // 4B9A CMP 0338(R4),@#clock
        if (!bne(0x4BF4, 0x4BA2)) {                         // 4BA0 BNE 4BF4
            select_bank_b(0x4BA2, SCRIPT_PAGE);             // 4BA2 MOV #2800,R0 ...
            mov(idx(4, ram::text_list), reg(1), 0x4BB2);    // 4BAE MOV 0348(R4),R1
            erase_entry(0x4BB2);                            // 4BB2-4BCF
            decb(at(ram::text_list_last), 0x4BD4);          // 4BD0 DECB @#last
            movb(at(ram::text_list_last), reg(3), 0x4BD8);  // 4BD4 MOVB @#last,R3      n
            if (!bmi(0x4BF4, 0x4BDA)) {                     // 4BD8 BMI 4BF4
                mov(reg(4), reg(2), 0x4BDC);                // 4BDA MOV R4,R2       2 j
                asl(reg(3), 0x4BDE);                        // 4BDC ASL R3
                for (;;) {
                    cmp(reg(2), reg(3), 0x4BE0);            // 4BDE CMP R2,R3
                    if (bgt(0x4BF4, 0x4BE2)) break;         // 4BE0 BGT 4BF4
                    mov(idx(2, ram::text_list + 2), idx(2, ram::text_list), 0x4BE8);  // 4BE2
                    mov(idx(2, ram::text_list_expiry + 2), idx(2, ram::text_list_expiry), 0x4BEE);  // 4BE8
                    add(imm(2), reg(2), 0x4BF2);            // 4BEE ADD #2,R2
                    br(0x4BDE);                             // 4BF2 BR 4BDE
                }
            }
        }
        add(imm(2), reg(4), 0x4BF8);                        // 4BF4 ADD #2,R4
        mov(reg(5), reg(0), 0x4BFA);                        // 4BF8 MOV R5,R0
        asl(reg(0), 0x4BFC);                                // 4BFA ASL R0
        cmp(reg(4), reg(0), 0x4BFE);                        // 4BFC CMP R4,R0
    } while (ble(0x4B9A, 0x4C00));                          // 4BFE BLE 4B9A
    mov(post(SP), at(ram::bank_b_copy), 0x4C04);            // 4C00 MOV (SP)+,@#bank_b_copy
    mov(post(SP), at(ram::bank_a_copy), 0x4C08);            // 4C04 MOV (SP)+,@#bank_a_copy
    copy_w(ram::bank_a_copy, io::BANK_A, 0x4C0E);           // 4C08 MOV @#copy,@#1400
    copy_w(ram::bank_b_copy, io::BANK_B, 0x4C14);           // 4C0E MOV @#copy,@#1402
    rts();                                                  // 4C14 RTS PC
}

// ---------------------------------------------------------------------------------------------
// Sound-CPU upkeep (page A7)

constexpr u16 SET_FLAG_01A4 = 0x8E6A;
constexpr u16 CLEAR_FLAG_01A4 = 0x8E72;
constexpr u16 POWER_ON = 0x8000;
constexpr u16 STATUS_QUERY = 0x09;
constexpr u16 SWITCH_QUERY = 0x0B;
constexpr u16 CREDIT_UP = 0x68;

// A7:4B00: pulses the sound CPU's reset and waits for its start-up answer 0xFF, up to five
// tries; after the fifth failure the main program starts again at its power-on entry. R0 = the
// last reply byte; R1 is kept, R2 left changed by the pulse's delay loop.
u16 reset_sound_cpu(const Args&) {
    mov(reg(1), pre(SP), 0x4B02);                           // 4B00 MOV R1,-(SP)
    clr_b(ram::sound_error, 0x4B06);                        // 4B02 CLRB @#sound_error
    mov(imm(5), reg(1), 0x4B0A);                            // 4B06 MOV #5,R1
    for (;;) {
        mov(at(io::SOUND_REPLY), reg(0), 0x4B0E);           // 4B0A MOV @#1C00,R0
        clr(reg(2), 0x4B10);                                // 4B0E CLR R2
        bisb(ind(0), reg(2), 0x4B12);                       // 4B10 BISB (R0),R2
        set_w(io::SOUND_RESET, 1, 0x4B18);                  // 4B12 MOV #1,@#15A0
        mov(imm(201), reg(0), 0x4B1C);                      // 4B18 MOV #201,R0
        do {
            inc(reg(2), 0x4B1E);                            // 4B1C INC R2
        } while (sob(0, 0x4B1C, 0x4B20));                   // 4B1E SOB R0,4B1C
        clr_w(io::SOUND_RESET, 0x4B24);                     // 4B20 CLR @#15A0
        jsr(0x4B28, READ_SOUND_RESPONSE);                   // 4B24 JSR PC,@#8ED2
        cmp(reg(0), imm(0xFF), 0x4B2C);                     // 4B28 CMP R0,#377
        if (!bne(0x4B36, 0x4B2E)) {                         // 4B2C BNE 4B36
            clr_b(ram::sound_status, 0x4B32);               // 4B2E CLRB @#sound_status
            break;
        }
        if (sob(1, 0x4B0A, 0x4B38)) continue;               // 4B36 SOB R1,4B0A
        jsr(0x4B3C, POWER_ON);                              // 4B38 JSR PC,@#8000
        br(0x4B32);                                         // 4B3C BR 4B32  never reached
        break;
    }
    mov(post(SP), reg(1), 0x4B34);                          // 4B32 MOV (SP)+,R1
    rts();                                                  // 4B34 RTS PC
    return T.r[0];
}

// A7:4B3E: on frames whose count is a multiple of 128, asks the sound CPU for its status (0x09);
// a fault bit (0-2) set in this and the previous status makes error 1. R1 is kept.
u16 poll_sound_status(const Args&) {
    mov(reg(1), pre(SP), 0x4B40);                           // 4B3E MOV R1,-(SP)
    bitb(imm(0x7F), at(ram::frame_count), 0x4B46);          // 4B40 BITB #177,@#frame_count
    if (!bne(0x4B80, 0x4B48)) {                             // 4B46 BNE 4B80
        jsr(0x4B4C, SET_FLAG_01A4);                         // 4B48 JSR PC,@#8E6A
        mov(imm(STATUS_QUERY), pre(SP), 0x4B50);            // 4B4C MOV #9,-(SP)
        jsr(0x4B54, SEND_SOUND_COMMAND);                    // 4B50 JSR PC,@#8EA2
        jsr(0x4B58, READ_SOUND_RESPONSE);                   // 4B54 JSR PC,@#8ED2
        mov(reg(0), reg(1), 0x4B5A);                        // 4B58 MOV R0,R1       new status
        jsr(0x4B5E, EXPECT_ANSWER_55);                      // 4B5A JSR PC,@#8F62
        jsr(0x4B62, CLEAR_FLAG_01A4);                       // 4B5E JSR PC,@#8E72
        clr(reg(0), 0x4B64);                                // 4B62 CLR R0
        bisb(at(ram::sound_status), reg(0), 0x4B68);        // 4B64 BISB @#sound_status,R0
        com(reg(1), 0x4B6A);                                // 4B68 COM R1
        bic(reg(1), reg(0), 0x4B6C);                        // 4B6A BIC R1,R0       R0 AND R1
        com(reg(1), 0x4B6E);                                // 4B6C COM R1
        bit(imm(7), reg(0), 0x4B72);                        // 4B6E BIT #7,R0
        if (!beq(0x4B7A, 0x4B74)) set_b(ram::sound_error, 1, 0x4B7A);  // 4B72 BEQ; 4B74 MOVB #1
        movb(reg(1), at(ram::sound_status), 0x4B7E);        // 4B7A MOVB R1,@#sound_status
        drop(0x4B7E);                                       // 4B7E TST (SP)+
    }
    mov(post(SP), reg(1), 0x4B82);                          // 4B80 MOV (SP)+,R1
    rts();                                                  // 4B82 RTS PC
    return T.r[0];
}

// A7:435A: reads the credit state and switch settings (0x0B: five bytes and the closing 0x55)
// and sends 0x68 when the credit count (bits 2-6 of the third byte) went up. R0 = the new count
// bits; R1 is kept.
u16 read_switch_settings(const Args&) {
    mov(reg(1), pre(SP), 0x435C);                           // 435A MOV R1,-(SP)
    jsr(0x4360, SET_FLAG_01A4);                             // 435C JSR PC,@#8E6A
    mov(imm(SWITCH_QUERY), pre(SP), 0x4364);                // 4360 MOV #13,-(SP)
    jsr(0x4368, SEND_SOUND_COMMAND);                        // 4364 JSR PC,@#8EA2
    jsr(0x436C, READ_SOUND_RESPONSE);                       // 4368 JSR PC,@#8ED2   dropped
    jsr(0x4370, READ_SOUND_RESPONSE);                       // 436C JSR PC,@#8ED2
    movb(reg(0), at(ram::credits + 1), 0x4374);             // 4370 MOVB R0,@#01FA
    jsr(0x4378, READ_SOUND_RESPONSE);                       // 4374 JSR PC,@#8ED2
    mov(reg(0), reg(1), 0x437A);                            // 4378 MOV R0,R1
    jsr(0x437E, READ_SOUND_RESPONSE);                       // 437A JSR PC,@#8ED2
    movb(reg(0), at(ram::switch_settings), 0x4382);         // 437E MOVB R0,@#01F3
    jsr(0x4386, READ_SOUND_RESPONSE);                       // 4382 JSR PC,@#8ED2
    movb(reg(0), at(ram::switch_settings + 1), 0x438A);     // 4386 MOVB R0,@#01F4
    jsr(0x438E, EXPECT_ANSWER_55);                          // 438A JSR PC,@#8F62
    mov(reg(1), reg(0), 0x4390);                            // 438E MOV R1,R0
    bic(imm(0xFF83), reg(0), 0x4394);                       // 4390 BIC #177603,R0  new count
    clr(reg(2), 0x4396);                                    // 4394 CLR R2
    bisb(at(ram::credits), reg(2), 0x439A);                 // 4396 BISB @#credits,R2
    bic(imm(0xFF83), reg(2), 0x439E);                       // 439A BIC #177603,R2  old count
    cmp(reg(0), reg(2), 0x43A0);                            // 439E CMP R0,R2
    if (!ble(0x43AA, 0x43A2)) {                             // 43A0 BLE 43AA
        mov(imm(CREDIT_UP), ind(SP), 0x43A6);               // 43A2 MOV #150,(SP)
        jsr(0x43AA, SEND_SOUND_COMMAND);                    // 43A6 JSR PC,@#8EA2
    }
    movb(reg(1), at(ram::credits), 0x43AE);                 // 43AA MOVB R1,@#credits
    jsr(0x43B2, CLEAR_FLAG_01A4);                           // 43AE JSR PC,@#8E72
    drop(0x43B2);                                           // 43B2 TST (SP)+
    mov(post(SP), reg(1), 0x43B6);                          // 43B4 MOV (SP)+,R1
    rts();                                                  // 43B6 RTS PC
    return T.r[0];
}

// ---------------------------------------------------------------------------------------------
// Text blocks (page A5) and credit messages (page A7)

constexpr u16 MUL16_A = 0x80D8;
constexpr u16 DRAW_STRING_SMALL = 0x8B04;
constexpr u16 TEXT_BLOCK_CELLS = 0x495C;       // A5: two blocks of 9 character codes
constexpr u16 TEXT_BLOCK_ORIGINS = 0x4980;     // A5: word per player
constexpr u16 CREDIT_THRESHOLDS = 0x5A46;      // A7: byte per switch mode
constexpr u16 FRACTION_GLYPH_START = 0x5A49;   // A7: byte per credit state
constexpr u16 FRACTION_GLYPHS = 0x5A4E;        // A7: word pairs

// A5:4984: draws 3 x 3 block 0 (argument 0 zero) or 1 in slot argument 1 (384 bytes a slot) of
// the column that origin argument 2 names, each code ORed with text_attr. R0 = the last row's
// address; text_cursor ends just below the block.
u16 draw_text_block_3x3(const Args&) {
    c_save(2, 0x4988);                                      // 4984 JSR R1,@#F144
    // 10(SP) block, 12(SP) slot, 14(SP) origin
    select_video_page0(0x498C);                             // 4988 JSR: page 0
    push_sp(12, 0x4990);                                    // 498C MOV 12(SP),-(SP)
    mov(imm(384), pre(SP), 0x4994);                         // 4990 MOV #384,-(SP)
    jsr(0x4998, MUL16_A);                                   // 4994 JSR PC,@#80D8
    mov(idx(SP, 18), reg(1), 0x499C);                       // 4998 MOV 18(SP),R1
    asl(reg(1), 0x499E);                                    // 499C ASL R1
    add(idx(1, TEXT_BLOCK_ORIGINS), reg(0), 0x49A2);        // 499E ADD 4980(R1),R0
    mov(reg(0), at(ram::text_cursor), 0x49A6);              // 49A2 MOV R0,@#text_cursor
    add(imm(0x1E80), at(ram::text_cursor), 0x49AC);         // 49A6 ADD #1E80,@#text_cursor
    clr(reg(1), 0x49AE);                                    // 49AC CLR R1
    tst(idx(SP, 14), 0x49B2);                               // 49AE TST 14(SP)
    if (!beq(0x49B8, 0x49B4)) mov(imm(18), reg(1), 0x49B8); // 49B2 BEQ 49B8; 49B4 MOV #18,R1
    mov(imm(3), reg(2), 0x49BC);                            // 49B8 MOV #3,R2
    do {
        mov(at(ram::text_cursor), reg(0), 0x49C0);          // 49BC MOV @#text_cursor,R0
        mov(idx(1, TEXT_BLOCK_CELLS), reg(3), 0x49C4);      // 49C0 MOV 495C(R1),R3
        bis(at(ram::text_attr), reg(3), 0x49C8);            // 49C4 BIS @#text_attr,R3
        mov(reg(3), ind(0), 0x49CA);                        // 49C8 MOV R3,(R0)
        mov(idx(1, TEXT_BLOCK_CELLS + 2), reg(3), 0x49CE);  // 49CA MOV 495E(R1),R3
        bis(at(ram::text_attr), reg(3), 0x49D2);            // 49CE BIS @#text_attr,R3
        mov(reg(3), idx(0, 2), 0x49D6);                     // 49D2 MOV R3,2(R0)
        mov(idx(1, TEXT_BLOCK_CELLS + 4), reg(3), 0x49DA);  // 49D6 MOV 4960(R1),R3
        bis(at(ram::text_attr), reg(3), 0x49DE);            // 49DA BIS @#text_attr,R3
        mov(reg(3), idx(0, 4), 0x49E2);                     // 49DE MOV R3,4(R0)
        add(imm(6), reg(1), 0x49E6);                        // 49E2 ADD #6,R1
        add(imm(128), at(ram::text_cursor), 0x49EC);        // 49E6 ADD #128,@#text_cursor
    } while (sob(2, 0x49BC, 0x49EE));                       // 49EC SOB R2,49BC
    drop2(0x49EE);                                          // 49EE CMP (SP)+,(SP)+
    c_restore(2);                                           // 49F0 RTS PC
    return T.r[0];
}

// R2 = the switch mode, bits 6-7 of switch_settings, at pc: CLR R2; BISB @#01F3,R2; ASR R2 x 6.
void switch_mode(u16 pc) {
    clr(reg(2), u16(pc + 2));
    bisb(at(ram::switch_settings), reg(2), u16(pc + 6));
    for (u16 k = 0; k < 6; ++k) asr(reg(2), u16(pc + 8 + 2 * k));
}

// String R0 = s through draw_string_small at pc: MOV #s,R0; JSR PC,@#8B04.
void draw_string_at(u16 pc, u16 s) {
    mov(imm(s), reg(0), u16(pc + 4));
    jsr(u16(pc + 8), DRAW_STRING_SMALL);
}

// A7:5A7E: the credit lines between games: argument 0 zero draws the credit count (whole
// credits and the fraction glyphs), otherwise the settings line; argument 1 zero closes with
// string 0x52, otherwise with 0x4F-0x51 by the count against the switch mode's threshold.
u16 credit_messages(const Args&) {
    c_save(2, 0x5A82);                                      // 5A7E JSR R1,@#F144
    // 10(SP) line, 12(SP) closing
    set_w(ram::text_attr, 0xE000, 0x5A88);                  // 5A82 MOV #E000,@#text_attr
    clr(reg(1), 0x5A8A);                                    // 5A88 CLR R1
    bisb(at(ram::credits), reg(1), 0x5A8E);                 // 5A8A BISB @#credits,R1   C
    tst(idx(SP, 10), 0x5A92);                               // 5A8E TST 10(SP)
    if (!bne(0x5B08, 0x5A94)) {                             // 5A92 BNE 5B08
        draw_string_at(0x5A94, 0x53);                       // 5A94 MOV #123,R0; JSR
        cmp(reg(1), imm(4), 0x5AA0);                        // 5A9C CMP R1,#4
        if (!blos(0x5AAA, 0x5AA2)) draw_string_at(0x5AA2, 0x5A);  // 5AA0 BLOS; 5AA2-5AA9
        sub(imm(24), at(ram::text_cursor), 0x5AB0);         // 5AAA SUB #24,@#text_cursor
        mov(reg(1), reg(0), 0x5AB2);                        // 5AB0 MOV R1,R0
        asr(reg(0), 0x5AB4);                                // 5AB2 ASR R0
        asr(reg(0), 0x5AB6);                                // 5AB4 ASR R0
        mov(reg(0), pre(SP), 0x5AB8);                       // 5AB6 MOV R0,-(SP)    value low
        clr(pre(SP), 0x5ABA);                               // 5AB8 CLR -(SP)       value high
        mov(imm(2), pre(SP), 0x5ABE);                       // 5ABA MOV #2,-(SP)    width
        mov(imm(1), pre(SP), 0x5AC2);                       // 5ABE MOV #1,-(SP)
        clr(pre(SP), 0x5AC4);                               // 5AC2 CLR -(SP)
        jsr(0x5AC8, PRINT_NUMBER_SMALL);                    // 5AC4 JSR PC,@#BA96
        add(imm(10), reg(SP), 0x5ACC);                      // 5AC8 ADD #10,SP
        mov(reg(1), reg(0), 0x5ACE);                        // 5ACC MOV R1,R0
        bic(imm(0xFFFC), reg(0), 0x5AD2);                   // 5ACE BIC #177774,R0  C AND 3
        if (!beq(0x5B4A, 0x5AD4)) {                         // 5AD2 BEQ 5B4A
            movb(at(ram::credits + 1), reg(3), 0x5AD8);     // 5AD4 MOVB @#01FA,R3
            bic(imm(0xFFFC), reg(3), 0x5ADC);               // 5AD8 BIC #177774,R3
            movb(idx(3, FRACTION_GLYPH_START), reg(3), 0x5AE0);  // 5ADC MOVB 5A49(R3),R3
            bic(imm(0xFF00), reg(3), 0x5AE4);               // 5AE0 BIC #177400,R3  s
            add(reg(0), reg(3), 0x5AE6);                    // 5AE4 ADD R0,R3
            add(reg(0), reg(3), 0x5AE8);                    // 5AE6 ADD R0,R3
            sub(imm(2), reg(3), 0x5AEC);                    // 5AE8 SUB #2,R3       p
            asl(reg(3), 0x5AEE);                            // 5AEC ASL R3
            mov(at(ram::text_cursor), reg(0), 0x5AF2);      // 5AEE MOV @#text_cursor,R0
            mov(idx(3, FRACTION_GLYPHS), reg(2), 0x5AF6);   // 5AF2 MOV 5A4E(R3),R2
            bis(at(ram::text_attr), reg(2), 0x5AFA);        // 5AF6 BIS @#text_attr,R2
            mov(reg(2), post(0), 0x5AFC);                   // 5AFA MOV R2,(R0)+
            mov(idx(3, FRACTION_GLYPHS + 2), reg(2), 0x5B00);  // 5AFC MOV 5A50(R3),R2
            bis(at(ram::text_attr), reg(2), 0x5B04);        // 5B00 BIS @#text_attr,R2
            mov(reg(2), ind(0), 0x5B06);                    // 5B04 MOV R2,(R0)
            br(0x5B4A);                                     // 5B06 BR 5B4A
        }
    } else {
        movb(at(ram::credits + 1), reg(0), 0x5B0C);         // 5B08 MOVB @#01FA,R0
        bic(imm(0xFF1F), reg(0), 0x5B10);                   // 5B0C BIC #177437,R0
        cmp(reg(0), imm(0xE0), 0x5B14);                     // 5B10 CMP R0,#340
        if (!bne(0x5B20, 0x5B16)) {                         // 5B14 BNE 5B20
            draw_string_at(0x5B16, 0x59);                   // 5B16-5B1D
            br(0x5B4A);                                     // 5B1E BR 5B4A
        } else {
            switch_mode(0x5B20);                            // 5B20-5B31
            mov(reg(2), reg(0), 0x5B34);                    // 5B32 MOV R2,R0
            add(imm(0x54), reg(0), 0x5B38);                 // 5B34 ADD #124,R0
            jsr(0x5B3C, DRAW_STRING_SMALL);                 // 5B38 JSR PC,@#8B04
            cmp(reg(2), imm(1), 0x5B40);                    // 5B3C CMP R2,#1
            if (!beq(0x5B4A, 0x5B42)) draw_string_at(0x5B42, 0x58);  // 5B40 BEQ; 5B42-5B49
        }
    }
    tst(idx(SP, 12), 0x5B4E);                               // 5B4A TST 12(SP)
    if (!bne(0x5B5A, 0x5B50)) {                             // 5B4E BNE 5B5A
        draw_string_at(0x5B50, 0x52);                       // 5B50-5B57
        br(0x5B88);                                         // 5B58 BR 5B88
    } else {
        switch_mode(0x5B5A);                                // 5B5A-5B6B
        clr(reg(3), 0x5B6E);                                // 5B6C CLR R3
        bisb(idx(2, CREDIT_THRESHOLDS), reg(3), 0x5B72);    // 5B6E BISB 5A46(R2),R3  N
        mov(imm(0x51), reg(0), 0x5B76);                     // 5B72 MOV #121,R0
        cmp(reg(1), reg(3), 0x5B78);                        // 5B76 CMP R1,R3
        if (!blt(0x5B84, 0x5B7A)) {                         // 5B78 BLT 5B84
            dec(reg(0), 0x5B7C);                            // 5B7A DEC R0       0x50
            asl(reg(3), 0x5B7E);                            // 5B7C ASL R3       2 N
            cmp(reg(1), reg(3), 0x5B80);                    // 5B7E CMP R1,R3
            if (!blt(0x5B84, 0x5B82)) dec(reg(0), 0x5B84);  // 5B80 BLT 5B84; 5B82 DEC R0
        }
        jsr(0x5B88, DRAW_STRING_SMALL);                     // 5B84 JSR PC,@#8B04
    }
    c_restore(2);                                           // 5B88 RTS PC
    return T.r[0];
}

// ---------------------------------------------------------------------------------------------
// High-score tables (page A7)

constexpr u16 PUT_SMALL_CHAR = 0x8C12;
constexpr u16 READ_HIGH_SCORES = 0x4476;
constexpr u16 SCORE_QUERY = 0x11;
constexpr u16 SCORE_SCREEN_POSITIONS = 0x7F7C;  // page B1: text offset per entry row
constexpr u16 SCORE_SCRIPTS[3] = {0x7710, 0x7718, 0x771E};

// A7:43C0: places the value (argument 2 high, argument 1 low) in the table of 15 entries from
// index argument 0, below every entry it does not beat; R0 = its index, or -1 when it beats
// none. The moved-down entries keep their initials; the new entry keeps those it found.
u16 insert_high_score(const Args&) {
    constexpr u16 HS = ram::high_score_table;
    constexpr u16 SUB32 = 0x80D0;
    c_save(4, 0x43C4);                                      // 43C0 JSR R1,@#F162
    sub(imm(4), reg(SP), 0x43C8);                           // 43C4 SUB #4,SP   (SP) high, 2(SP) low
    // 18(SP) first index, 20(SP) value low, 22(SP) value high
    mov(reg(SP), reg(1), 0x43CA);                           // 43C8 MOV SP,R1
    mov(reg(SP), reg(2), 0x43CC);                           // 43CA MOV SP,R2
    tst(post(2), 0x43CE);                                   // 43CC TST (R2)+
    mov(idx(SP, 22), reg(3), 0x43D2);                       // 43CE MOV 22(SP),R3
    mov(idx(SP, 20), reg(4), 0x43D6);                       // 43D2 MOV 20(SP),R4
    mov(idx(SP, 18), reg(5), 0x43DA);                       // 43D6 MOV 18(SP),R5   i
    mov(reg(5), reg(0), 0x43DC);                            // 43DA MOV R5,R0
    asl(reg(0), 0x43DE);                                    // 43DC ASL R0
    asl(reg(0), 0x43E0);                                    // 43DE ASL R0
    asl(reg(0), 0x43E2);                                    // 43E0 ASL R0        8 i
    bool found = false;
    for (;;) {
        mov(idx(0, HS), ind(SP), 0x43E6);                   // 43E2 MOV 0370(R0),(SP)
        mov(idx(0, HS + 2), idx(SP, 2), 0x43EC);            // 43E6 MOV 0372(R0),2(SP)
        jsr(0x43F0, SUB32);                                 // 43EC JSR PC,@#80D0
        tst(ind(SP), 0x43F2);                               // 43F0 TST (SP)
        if (bmi(0x4410, 0x43F4)) {                          // 43F2 BMI 4410
            found = true;
            break;
        }
        add(imm(8), reg(0), 0x43F8);                        // 43F4 ADD #8,R0
        inc(reg(5), 0x43FA);                                // 43F8 INC R5
        sub(idx(SP, 18), reg(5), 0x43FE);                   // 43FA SUB 18(SP),R5
        cmp(reg(5), imm(14), 0x4402);                       // 43FE CMP R5,#14
        if (bgt(0x440A, 0x4404)) break;                     // 4402 BGT 440A
        add(idx(SP, 18), reg(5), 0x4408);                   // 4404 ADD 18(SP),R5
        br(0x43E2);                                         // 4408 BR 43E2
    }
    if (!found) {
        mov(imm(0xFFFF), reg(5), 0x440E);                   // 440A MOV #-1,R5
        br(0x4454);                                         // 440E BR 4454
    } else {
        mov(idx(SP, 18), reg(0), 0x4414);                   // 4410 MOV 18(SP),R0
        add(imm(14), reg(0), 0x4418);                       // 4414 ADD #14,R0
        asl(reg(0), 0x441A);                                // 4418 ASL R0
        asl(reg(0), 0x441C);                                // 441A ASL R0
        asl(reg(0), 0x441E);                                // 441C ASL R0        8 j
        mov(reg(5), reg(1), 0x4420);                        // 441E MOV R5,R1
        asl(reg(1), 0x4422);                                // 4420 ASL R1
        asl(reg(1), 0x4424);                                // 4422 ASL R1
        asl(reg(1), 0x4426);                                // 4424 ASL R1        8 result
        for (;;) {
            cmp(reg(0), reg(1), 0x4428);                    // 4426 CMP R0,R1
            if (ble(0x4448, 0x442A)) break;                 // 4428 BLE 4448
            for (u16 k = 0; k < 4; ++k)                     // 442A-4441 entry j - 1 over entry j
                mov(idx(0, u16(HS - 8 + 2 * k)), idx(0, u16(HS + 2 * k)), u16(0x4430 + 6 * k));
            sub(imm(8), reg(0), 0x4446);                    // 4442 SUB #8,R0
            br(0x4426);                                     // 4446 BR 4426
        }
        mov(idx(SP, 22), idx(1, HS), 0x444E);               // 4448 MOV 22(SP),0370(R1)
        mov(idx(SP, 20), idx(1, HS + 2), 0x4454);           // 444E MOV 20(SP),0372(R1)
    }
    mov(reg(5), reg(0), 0x4456);                            // 4454 MOV R5,R0
    add(imm(4), reg(SP), 0x445A);                           // 4456 ADD #4,SP
    c_restore(4);                                           // 445A RTS PC
    return T.r[0];
}

constexpr u16 INSERT_HIGH_SCORE = 0x43C0;
constexpr u16 CLEAR_PLAYFIELD = 0x8CE8;
constexpr u16 CLEAR_PLAYFIELD_RAM = 0x8D2C;
constexpr u16 DRAW_STRING_LARGE = 0x8AB6;
constexpr u16 DRAW_LARGE_CHAR = 0x8B52;
constexpr u16 DRAW_BIG_CHAR = 0x8C56;
constexpr u16 PRINT_NUMBER_LARGE = 0xBA9A;
constexpr u16 WAIT_VBLANK = 0x8D50;
constexpr u16 WAIT_FRAMES = 0x8D74;
constexpr u16 READ_CONTROLLER = 0x8D86;
constexpr u16 ROTARY_STEP = 0x8E2E;
constexpr u16 EXPECT_ANSWER_AA = 0x8F50;
constexpr u16 SCORE_ENTRY = 0x0F;               // sound command: new score-table entry, 6 bytes
constexpr u16 SECOND_ENTRY = 0x10;              // sound command: new second-table entry, 5 bytes
constexpr u16 CLOSING_SOUND = 0x45;
constexpr u16 CLOSING_SCRIPT = 0x78F8;          // page B2 scripts and boxes
constexpr u16 TWO_PLAYER_SCRIPT = 0x78D2;
constexpr u16 ENTRY_SCRIPTS[2] = {0x78DC, 0x78C8};
constexpr u16 HURRY_BOX = 0x78E6;
constexpr u16 TABLE_FRAME = 0x5F1E;             // tile block, bank 0x1800
constexpr u16 ENTRY_SCREEN_POSITIONS = 0x7FB8;  // page B1: text offset per table row

// A7:45B0: places the value (argument 2 high, argument 1 low) in the table from index
// argument 0 (0 score table, 15 second table). A qualifying value gets the table screen with a
// gap at its row, initials chosen with the stick and button against a countdown (copied from
// the score-table entry in the second-table call of a player who has one) and is sent to the
// sound CPU. The score-table call shows the closing screen first for a player marked in
// flow_table_f3a. R0 = 0x3C00; window B ends on page B3.
u16 enter_high_score(const Args&) {
    constexpr u16 HS = ram::high_score_table;
    c_save(4, 0x45B4);                                      // 45B0 JSR R1,@#F162
    sub(imm(16), reg(SP), 0x45B8);                          // 45B4 SUB #16,SP    locals
    select_bank_b(0x45B8, PAGE_B1);                         // 45B8 MOV #1C00,R0 ...
    push_sp(34, 0x45C8);                                    // 45C4 MOV 34(SP),-(SP)  value high
    push_sp(34, 0x45CC);                                    // 45C8 MOV 34(SP),-(SP)  value low
    push_sp(34, 0x45D0);                                    // 45CC MOV 34(SP),-(SP)  first index
    // 6(SP) entry offset, 8 symbol, 10 position, 12 countdown, 14 row, 16 position pointer,
    // 18 last index, 20 score-table flag; 36(SP) first index, 38 value low, 40 value high
    jsr(0x45D4, INSERT_HIGH_SCORE);                         // 45D0 JSR PC,@#43C0
    mov(reg(0), reg(5), 0x45D6);                            // 45D4 MOV R0,R5       new index
    set_w(ram::text_table, HINT_TABLE, 0x45DC);             // 45D6 MOV #5CD2,@#text_table
    clr(reg(0), 0x45DE);                                    // 45DC CLR R0
    bisb(at(ram::current_player), reg(0), 0x45E2);          // 45DE BISB @#current_player,R0
    tstb(idx(0, ram::flow_table_f3a), 0x45E6);              // 45E2 TSTB 0F3A(R0)
    if (!beq(0x4646, 0x45E8)) {                             // 45E6 BEQ 4646
        tst(idx(SP, 36), 0x45EC);                           // 45E8 TST 36(SP)
        if (!bne(0x4646, 0x45EE)) {                         // 45EC BNE 4646
            jsr(0x45F2, CLEAR_PLAYFIELD);                   // 45EE JSR PC,@#8CE8
            jsr(0x45F6, CLEAR_PLAYFIELD_RAM);               // 45F2 JSR PC,@#8D2C
            mov(imm(CLOSING_SOUND), ind(SP), 0x45FA);       // 45F6 MOV #105,(SP)
            jsr(0x45FE, QUEUE_SOUND);                       // 45FA JSR PC,@#8E78
            set_w(ram::text_attr, 0xE000, 0x4604);          // 45FE MOV #160000,@#text_attr
            mov(imm(CLOSING_SCRIPT), ind(SP), 0x4608);      // 4604 MOV #78F8,(SP)
            jsr(0x460C, RUN_TEXT_SCRIPT);                   // 4608 JSR PC,@#A9FC
            tstb(at(ram::game_mode_flag), 0x4610);          // 460C TSTB @#game_mode_flag
            if (!bne(0x4622, 0x4612)) {                     // 4610 BNE 4622
                set_w(ram::text_cursor, 0x275E, 0x4618);    // 4612 MOV #275E,@#text_cursor
                mov(imm(33), reg(0), 0x461C);               // 4618 MOV #41,R0    '!'
                jsr(0x4620, DRAW_LARGE_CHAR);               // 461C JSR PC,@#8B52
                br(0x463E);                                 // 4620 BR 463E
            } else {
                mov(imm(50), reg(0), 0x4626);               // 4622 MOV #62,R0
                jsr(0x462A, DRAW_STRING_LARGE);             // 4626 JSR PC,@#8AB6
                sub(imm(8), at(ram::text_cursor), 0x4630);  // 462A SUB #10,@#text_cursor
                clr(reg(0), 0x4632);                        // 4630 CLR R0
                bisb(at(ram::current_player), reg(0), 0x4636);  // 4632 BISB @#current_player,R0
                add(imm(49), reg(0), 0x463A);               // 4636 ADD #61,R0    '1' or '2'
                jsr(0x463E, DRAW_BIG_CHAR);                 // 463A JSR PC,@#8C56
            }
            mov(imm(600), ind(SP), 0x4642);                 // 463E MOV #1130,(SP)
            jsr(0x4646, WAIT_FRAMES);                       // 4642 JSR PC,@#8D74
        }
    }
    clr(idx(SP, 20), 0x464A);                               // 4646 CLR 20(SP)
    tst(idx(SP, 36), 0x464E);                               // 464A TST 36(SP)
    if (!bne(0x4658, 0x4650)) {                             // 464E BNE 4658
        inc(idx(SP, 20), 0x4654);                           // 4650 INC 20(SP)
        mov(reg(5), at(ram::high_score_rank), 0x4658);      // 4654 MOV R5,@#high_score_rank
    }
    tst(reg(5), 0x465A);                                    // 4658 TST R5
    if (!bpl(0x4660, 0x465C)) {                             // 465A BPL 4660
        jmp(0x4A34);                                        // 465C JMP @#4A34
    } else {
        jsr(0x4664, CLEAR_PLAYFIELD);                       // 4660 JSR PC,@#8CE8
        jsr(0x4668, CLEAR_PLAYFIELD_RAM);                   // 4664 JSR PC,@#8D2C
        set_w(ram::text_attr, 0xE000, 0x466E);              // 4668 MOV #160000,@#text_attr
        mov(imm(TABLE_FRAME), ind(SP), 0x4672);             // 466E MOV #5F1E,(SP)
        clr(pre(SP), 0x4674);                               // 4672 CLR -(SP)      kept to the end
        jsr(0x4678, DRAW_TILE_BLOCK);                       // 4674 JSR PC,@#EAD4
        // 8(SP) entry offset, 10 symbol, 12 position, 14 countdown, 16 row, 18 position
        // pointer, 20 last index, 22 score-table flag; 38(SP) first index
        mov(imm(53), reg(0), 0x467C);                       // 4678 MOV #65,R0
        tst(idx(SP, 22), 0x4680);                           // 467C TST 22(SP)
        if (!bne(0x4684, 0x4682))                           // 4680 BNE 4684
            inc(reg(0), 0x4684);                            // 4682 INC R0
        jsr(0x4688, DRAW_STRING_LARGE);                     // 4684 JSR PC,@#8AB6
        tstb(at(ram::game_mode_flag), 0x468C);              // 4688 TSTB @#game_mode_flag
        if (!beq(0x4696, 0x468E)) {                         // 468C BEQ 4696
            mov(imm(TWO_PLAYER_SCRIPT), ind(SP), 0x4692);   // 468E MOV #78D2,(SP)
            jsr(0x4696, RUN_TEXT_SCRIPT);                   // 4692 JSR PC,@#A9FC
        }
        mov(idx(SP, 38), reg(4), 0x469A);                   // 4696 MOV 38(SP),R4   e
        mov(reg(4), reg(0), 0x469C);                        // 469A MOV R4,R0
        add(imm(14), reg(0), 0x46A0);                       // 469C ADD #16,R0
        mov(reg(0), idx(SP, 20), 0x46A4);                   // 46A0 MOV R0,20(SP)
        for (;;) {
            cmp(reg(4), idx(SP, 20), 0x46A8);               // 46A4 CMP R4,20(SP)
            if (bgt(0x4758, 0x46AA)) break;                 // 46A8 BGT 4758
            set_w(ram::text_attr, 0xE000, 0x46B0);          // 46AA MOV #160000,@#text_attr
            cmp(reg(4), reg(5), 0x46B2);                    // 46B0 CMP R4,R5
            if (!bne(0x46BA, 0x46B4))                       // 46B2 BNE 46BA
                set_w(ram::text_attr, 0x4000, 0x46BA);      // 46B4 MOV #40000,@#text_attr
            mov(reg(4), reg(2), 0x46BC);                    // 46BA MOV R4,R2
            sub(idx(SP, 38), reg(2), 0x46C0);               // 46BC SUB 38(SP),R2   row
            mov(reg(2), reg(1), 0x46C2);                    // 46C0 MOV R2,R1
            asl(reg(1), 0x46C4);                            // 46C2 ASL R1
            mov(idx(1, ENTRY_SCREEN_POSITIONS), at(ram::text_cursor), 0x46CA);  // 46C4 MOV 7FB8(R1),@#text_cursor
            add(imm(0x1FF8), at(ram::text_cursor), 0x46D0);  // 46CA ADD #17770,@#text_cursor
            mov(reg(2), ind(SP), 0x46D2);                   // 46D0 MOV R2,(SP)
            inc(ind(SP), 0x46D4);                           // 46D2 INC (SP)        rank number
            clr(pre(SP), 0x46D6);                           // 46D4 CLR -(SP)
            mov(imm(2), pre(SP), 0x46DA);                   // 46D6 MOV #2,-(SP)    width
            clr(pre(SP), 0x46DC);                           // 46DA CLR -(SP)
            clr(pre(SP), 0x46DE);                           // 46DC CLR -(SP)
            jsr(0x46E2, PRINT_NUMBER_LARGE);                // 46DE JSR PC,@#BA9A
            cmp(reg(2), imm(8), 0x46E6);                    // 46E2 CMP R2,#10
            if (!blt(0x46EE, 0x46E8))                       // 46E6 BLT 46EE
                add(imm(4), at(ram::text_cursor), 0x46EE);  // 46E8 ADD #4,@#text_cursor
            mov(reg(4), reg(3), 0x46F0);                    // 46EE MOV R4,R3
            asl(reg(3), 0x46F2);                            // 46F0 ASL R3
            asl(reg(3), 0x46F4);                            // 46F2 ASL R3
            asl(reg(3), 0x46F6);                            // 46F4 ASL R3          8 e
            cmp(reg(4), reg(5), 0x46F8);                    // 46F6 CMP R4,R5
            if (!beq(0x472C, 0x46FA)) {                     // 46F8 BEQ 472C
                clr(reg(0), 0x46FC);                        // 46FA CLR R0
                bisb(idx(3, HS + 4), reg(0), 0x4700);       // 46FC BISB 0374(R3),R0
                if (!bne(0x4706, 0x4702))                   // 4700 BNE 4706
                    mov(imm(32), reg(0), 0x4706);           // 4702 MOV #40,R0
                jsr(0x470A, DRAW_LARGE_CHAR);               // 4706 JSR PC,@#8B52
                clr(reg(0), 0x470C);                        // 470A CLR R0
                bisb(idx(3, HS + 5), reg(0), 0x4710);       // 470C BISB 0375(R3),R0
                if (!bne(0x4716, 0x4712))                   // 4710 BNE 4716
                    mov(imm(32), reg(0), 0x4716);           // 4712 MOV #40,R0
                jsr(0x471A, DRAW_LARGE_CHAR);               // 4716 JSR PC,@#8B52
                clr(reg(0), 0x471C);                        // 471A CLR R0
                bisb(idx(3, HS + 6), reg(0), 0x4720);       // 471C BISB 0376(R3),R0
                if (!bne(0x4726, 0x4722))                   // 4720 BNE 4726
                    mov(imm(32), reg(0), 0x4726);           // 4722 MOV #40,R0
                jsr(0x472A, DRAW_LARGE_CHAR);               // 4726 JSR PC,@#8B52
                br(0x4732);                                 // 472A BR 4732
            } else {
                add(imm(12), at(ram::text_cursor), 0x4732);  // 472C ADD #14,@#text_cursor
            }
            add(imm(4), at(ram::text_cursor), 0x4738);      // 4732 ADD #4,@#text_cursor
            mov(idx(3, HS + 2), ind(SP), 0x473C);           // 4738 MOV 0372(R3),(SP)  value low
            mov(idx(3, HS), pre(SP), 0x4740);               // 473C MOV 0370(R3),-(SP) value high
            mov(imm(6), pre(SP), 0x4744);                   // 4740 MOV #6,-(SP)
            mov(imm(1), pre(SP), 0x4748);                   // 4744 MOV #1,-(SP)
            mov(imm(1), pre(SP), 0x474C);                   // 4748 MOV #1,-(SP)
            jsr(0x4750, PRINT_NUMBER_LARGE);                // 474C JSR PC,@#BA9A
            add(imm(16), reg(SP), 0x4754);                  // 4750 ADD #20,SP
            inc(reg(4), 0x4756);                            // 4754 INC R4
            br(0x46A4);                                     // 4756 BR 46A4
        }
        set_w(ram::text_attr, 0x4000, 0x475E);              // 4758 MOV #40000,@#text_attr
        mov(reg(5), reg(0), 0x4760);                        // 475E MOV R5,R0
        asl(reg(0), 0x4762);                                // 4760 ASL R0
        asl(reg(0), 0x4764);                                // 4762 ASL R0
        asl(reg(0), 0x4766);                                // 4764 ASL R0
        mov(reg(0), idx(SP, 8), 0x476A);                    // 4766 MOV R0,8(SP)    entry offset
        mov(reg(5), reg(2), 0x476C);                        // 476A MOV R5,R2
        sub(idx(SP, 38), reg(2), 0x4770);                   // 476C SUB 38(SP),R2
        mov(reg(2), idx(SP, 16), 0x4774);                   // 4770 MOV R2,16(SP)   row
        asl(reg(2), 0x4776);                                // 4774 ASL R2
        add(imm(ENTRY_SCREEN_POSITIONS), reg(2), 0x477A);   // 4776 ADD #7FB8,R2
        mov(reg(2), idx(SP, 18), 0x477E);                   // 477A MOV R2,18(SP)   position pointer
        mov(idx(SP, 8), reg(3), 0x4782);                    // 477E MOV 8(SP),R3
        cmp(at(ram::high_score_rank), imm(0xFFFF), 0x4788);  // 4782 CMP @#high_score_rank,#-1
        bool copy = false;
        if (!beq(0x47EA, 0x478A)) {                         // 4788 BEQ 47EA
            tst(idx(SP, 22), 0x478E);                       // 478A TST 22(SP)
            copy = !bne(0x47EA, 0x4790);                    // 478E BNE 47EA
        }
        if (copy) {
            mov(idx_ind(SP, 18), at(ram::text_cursor), 0x4796);  // 4790 MOV @18(SP),@#text_cursor
            add(imm(0x2000), at(ram::text_cursor), 0x479C);  // 4796 ADD #20000,@#text_cursor
            cmp(idx(SP, 16), imm(7), 0x47A2);               // 479C CMP 16(SP),#7
            if (!ble(0x47AA, 0x47A4))                       // 47A2 BLE 47AA
                add(imm(4), at(ram::text_cursor), 0x47AA);  // 47A4 ADD #4,@#text_cursor
            mov(at(ram::high_score_rank), reg(1), 0x47AE);  // 47AA MOV @#high_score_rank,R1
            asl(reg(1), 0x47B0);                            // 47AE ASL R1
            asl(reg(1), 0x47B2);                            // 47B0 ASL R1
            asl(reg(1), 0x47B4);                            // 47B2 ASL R1
            clr(reg(0), 0x47B6);                            // 47B4 CLR R0
            bisb(idx(1, HS + 4), reg(0), 0x47BA);           // 47B6 BISB 0374(R1),R0
            movb(reg(0), idx(3, HS + 4), 0x47BE);           // 47BA MOVB R0,0374(R3)
            jsr(0x47C2, DRAW_LARGE_CHAR);                   // 47BE JSR PC,@#8B52
            clr(reg(0), 0x47C4);                            // 47C2 CLR R0
            bisb(idx(1, HS + 5), reg(0), 0x47C8);           // 47C4 BISB 0375(R1),R0
            movb(reg(0), idx(3, HS + 5), 0x47CC);           // 47C8 MOVB R0,0375(R3)
            jsr(0x47D0, DRAW_LARGE_CHAR);                   // 47CC JSR PC,@#8B52
            clr(reg(0), 0x47D2);                            // 47D0 CLR R0
            bisb(idx(1, HS + 6), reg(0), 0x47D6);           // 47D2 BISB 0376(R1),R0
            movb(reg(0), idx(3, HS + 6), 0x47DA);           // 47D6 MOVB R0,0376(R3)
            jsr(0x47DE, DRAW_LARGE_CHAR);                   // 47DA JSR PC,@#8B52
            mov(imm(300), ind(SP), 0x47E2);                 // 47DE MOV #454,(SP)
            jsr(0x47E6, WAIT_FRAMES);                       // 47E2 JSR PC,@#8D74
            jmp(0x4996);                                    // 47E6 JMP @#4996
        } else {
            clr(reg(0), 0x47EC);                            // 47EA CLR R0
            bisb(at(ram::current_player), reg(0), 0x47F0);  // 47EC BISB @#current_player,R0
            tstb(idx(0, ram::flow_table_f3a), 0x47F4);      // 47F0 TSTB 0F3A(R0)
            if (!bne(0x47FE, 0x47F6)) {                     // 47F4 BNE 47FE
                mov(imm(CLOSING_SOUND), ind(SP), 0x47FA);   // 47F6 MOV #105,(SP)
                jsr(0x47FE, QUEUE_SOUND);                   // 47FA JSR PC,@#8E78
            }
            mov(imm(ENTRY_SCRIPTS[0]), ind(SP), 0x4802);    // 47FE MOV #78DC,(SP)
            jsr(0x4806, RUN_TEXT_SCRIPT);                   // 4802 JSR PC,@#A9FC
            mov(imm(ENTRY_SCRIPTS[1]), ind(SP), 0x480A);    // 4806 MOV #78C8,(SP)
            jsr(0x480E, RUN_TEXT_SCRIPT);                   // 480A JSR PC,@#A9FC
            set_w(ram::text_attr, 0x4000, 0x4814);          // 480E MOV #40000,@#text_attr
            movb(imm(' '), idx(3, HS + 4), 0x481A);         // 4814 MOVB #40,0374(R3)
            movb(imm(' '), idx(3, HS + 5), 0x4820);         // 481A MOVB #40,0375(R3)
            movb(imm(' '), idx(3, HS + 6), 0x4826);         // 4820 MOVB #40,0376(R3)
            clr(idx(SP, 12), 0x482A);                       // 4826 CLR 12(SP)      position
            mov(imm('A'), idx(SP, 10), 0x4830);             // 482A MOV #101,10(SP) symbol
            movb(imm(30), idx(SP, 14), 0x4836);             // 4830 MOVB #36,14(SP) countdown
            jsr(0x483A, READ_CONTROLLER);                   // 4836 JSR PC,@#8D86
            jsr(0x483E, ROTARY_STEP);                       // 483A JSR PC,@#8E2E
            for (;;) {
                cmp(idx(SP, 12), imm(3), 0x4844);           // 483E CMP 12(SP),#3
                bool out = bge(0x484C, 0x4846);             // 4844 BGE 484C
                if (!out) {
                    tstb(idx(SP, 14), 0x484A);              // 4846 TSTB 14(SP)
                    out = !bpl(0x4850, 0x484C);             // 484A BPL 4850
                }
                if (out) {
                    jmp(0x4996);                            // 484C JMP @#4996
                    break;
                }
                do {
                    jsr(0x4854, WAIT_VBLANK);               // 4850 JSR PC,@#8D50
                    bit(imm(0x3F), at(ram::frame_count), 0x485A);  // 4854 BIT #77,@#frame_count
                    if (!bne(0x489C, 0x485C)) {             // 485A BNE 489C
                        decb(idx(SP, 14), 0x4860);          // 485C DECB 14(SP)
                        if (!bmi(0x489C, 0x4862)) {         // 4860 BMI 489C
                            cmpb(idx(SP, 14), imm(10), 0x4868);  // 4862 CMPB 14(SP),#12
                            if (!bge(0x489C, 0x486A)) {     // 4868 BGE 489C
                                set_w(ram::text_attr, 0xE000, 0x4870);  // 486A MOV #160000,@#text_attr
                                cmpb(idx(SP, 14), imm(9), 0x4876);  // 4870 CMPB 14(SP),#11
                                if (!bne(0x4884, 0x4878)) {  // 4876 BNE 4884
                                    mov(imm(HURRY_BOX), ind(SP), 0x487C);  // 4878 MOV #78E6,(SP)
                                    clr(pre(SP), 0x487E);   // 487C CLR -(SP)
                                    jsr(0x4882, MESSAGE_BOX);  // 487E JSR PC,@#4D30
                                    drop(0x4882);           // 4882 TST (SP)+
                                }
                                set_w(ram::text_cursor, 0x20F0, 0x488A);  // 4884 MOV #20360,@#text_cursor
                                movb(idx(SP, 14), reg(0), 0x488E);  // 488A MOVB 14(SP),R0
                                add(imm('0'), reg(0), 0x4892);  // 488E ADD #60,R0
                                jsr(0x4896, DRAW_BIG_CHAR);  // 4892 JSR PC,@#8C56
                                set_w(ram::text_attr, 0x4000, 0x489C);  // 4896 MOV #40000,@#text_attr
                            }
                        }
                    }
                    jsr(0x48A0, READ_CONTROLLER);           // 489C JSR PC,@#8D86
                    jsr(0x48A4, ROTARY_STEP);               // 48A0 JSR PC,@#8E2E
                    movb(idx(SP, 10), reg(1), 0x48A8);      // 48A4 MOVB 10(SP),R1
                    add(reg(0), reg(1), 0x48AA);            // 48A8 ADD R0,R1
                    movb(reg(1), idx(SP, 10), 0x48AE);      // 48AA MOVB R1,10(SP)
                    cmpb(idx(SP, 10), imm(63), 0x48B4);     // 48AE CMPB 10(SP),#77
                    if (!bcc(0x48BC, 0x48B6))               // 48B4 BHIS 48BC
                        movb(imm('Z'), idx(SP, 10), 0x48BC);  // 48B6 MOVB #132,10(SP)
                    cmpb(idx(SP, 10), imm('Z'), 0x48C2);    // 48BC CMPB 10(SP),#132
                    if (!blos(0x48CA, 0x48C4))              // 48C2 BLOS 48CA
                        movb(imm(63), idx(SP, 10), 0x48CA);  // 48C4 MOVB #77,10(SP)
                    mov(idx_ind(SP, 18), reg(0), 0x48CE);   // 48CA MOV @18(SP),R0
                    mov(idx(SP, 12), reg(1), 0x48D2);       // 48CE MOV 12(SP),R1
                    asl(reg(1), 0x48D4);                    // 48D2 ASL R1
                    asl(reg(1), 0x48D6);                    // 48D4 ASL R1
                    add(reg(1), reg(0), 0x48D8);            // 48D6 ADD R1,R0
                    add(imm(0x2000), reg(0), 0x48DC);       // 48D8 ADD #20000,R0
                    cmp(idx(SP, 16), imm(8), 0x48E2);       // 48DC CMP 16(SP),#10
                    if (!blt(0x48E8, 0x48E4))               // 48E2 BLT 48E8
                        add(imm(4), reg(0), 0x48E8);        // 48E4 ADD #4,R0
                    mov(reg(0), at(ram::text_cursor), 0x48EC);  // 48E8 MOV R0,@#text_cursor
                    clr(reg(0), 0x48EE);                    // 48EC CLR R0
                    bisb(idx(SP, 10), reg(0), 0x48F2);      // 48EE BISB 10(SP),R0
                    cmp(reg(0), imm('A'), 0x48F6);          // 48F2 CMP R0,#101
                    if (!bcc(0x48FC, 0x48F8))               // 48F6 BHIS 48FC
                        sub(imm(32), reg(0), 0x48FC);       // 48F8 SUB #40,R0
                    jsr(0x4900, DRAW_LARGE_CHAR);           // 48FC JSR PC,@#8B52
                    tstb(at(ram::input_bits), 0x4904);      // 4900 TSTB @#input_bits
                    if (!bmi(0x490C, 0x4906)) {             // 4904 BMI 490C
                        clrb(at(ram::button_armed), 0x490A);  // 4906 CLRB @#button_armed
                        br(0x4992);                         // 490A BR 4992
                        break;
                    }
                    tstb(at(ram::button_armed), 0x4910);    // 490C TSTB @#button_armed
                    if (bne(0x4992, 0x4912)) break;         // 4910 BNE 4992
                    cmpb(idx(SP, 10), imm(63), 0x4918);     // 4912 CMPB 10(SP),#77
                    if (!bne(0x4968, 0x491A)) {             // 4918 BNE 4968
                        tst(idx(SP, 12), 0x491E);           // 491A TST 12(SP)
                        if (!ble(0x4986, 0x4920)) {         // 491E BLE 4986
                            movb(imm(' '), idx(SP, 10), 0x4926);  // 4920 MOVB #40,10(SP)
                            mov(idx_ind(SP, 18), reg(0), 0x492A);  // 4926 MOV @18(SP),R0
                            mov(idx(SP, 12), reg(1), 0x492E);  // 492A MOV 12(SP),R1
                            asl(reg(1), 0x4930);            // 492E ASL R1
                            asl(reg(1), 0x4932);            // 4930 ASL R1
                            add(reg(1), reg(0), 0x4934);    // 4932 ADD R1,R0
                            add(imm(0x2000), reg(0), 0x4938);  // 4934 ADD #20000,R0
                            mov(idx(SP, 20), reg(2), 0x493C);  // 4938 MOV 20(SP),R2
                            sub(idx(SP, 38), reg(2), 0x4940);  // 493C SUB 38(SP),R2  always 14
                            cmp(reg(2), imm(8), 0x4944);    // 4940 CMP R2,#10
                            if (!blt(0x494A, 0x4946))       // 4944 BLT 494A
                                add(imm(4), reg(0), 0x494A);  // 4946 ADD #4,R0
                            mov(reg(0), at(ram::text_cursor), 0x494E);  // 494A MOV R0,@#text_cursor
                            mov(imm(' '), reg(0), 0x4952);  // 494E MOV #40,R0
                            jsr(0x4956, DRAW_LARGE_CHAR);   // 4952 JSR PC,@#8B52
                            mov(idx(SP, 12), reg(1), 0x495A);  // 4956 MOV 12(SP),R1
                            add(reg(3), reg(1), 0x495C);    // 495A ADD R3,R1
                            movb(imm(' '), idx(1, HS + 4), 0x4962);  // 495C MOVB #40,0374(R1)
                            dec(idx(SP, 12), 0x4966);       // 4962 DEC 12(SP)
                        }
                        br(0x4986);                         // 4966 BR 4986
                    } else {
                        cmpb(idx(SP, 10), imm(64), 0x496E);  // 4968 CMPB 10(SP),#100
                        if (!bne(0x4976, 0x4970))           // 496E BNE 4976
                            movb(imm(' '), idx(SP, 10), 0x4976);  // 4970 MOVB #40,10(SP)
                        mov(idx(SP, 12), reg(1), 0x497A);   // 4976 MOV 12(SP),R1
                        add(reg(3), reg(1), 0x497C);        // 497A ADD R3,R1
                        movb(idx(SP, 10), idx(1, HS + 4), 0x4982);  // 497C MOVB 10(SP),0374(R1)
                        inc(idx(SP, 12), 0x4986);           // 4982 INC 12(SP)
                    }
                    movb(imm('A'), idx(SP, 10), 0x498C);    // 4986 MOVB #101,10(SP)
                    movb(imm(1), at(ram::button_armed), 0x4992);  // 498C MOVB #1,@#button_armed
                } while (false);
                jmp(0x483E);                                // 4992 JMP @#483E
            }
        }
        jsr(0x499A, SET_FLAG_01A4);                         // 4996 JSR PC,@#8E6A
        mov(imm(SCORE_ENTRY), ind(SP), 0x499E);             // 499A MOV #17,(SP)
        tst(idx(SP, 22), 0x49A2);                           // 499E TST 22(SP)
        if (!bne(0x49A8, 0x49A4))                           // 49A2 BNE 49A8
            mov(imm(SECOND_ENTRY), ind(SP), 0x49A8);        // 49A4 MOV #20,(SP)
        jsr(0x49AC, SEND_SOUND_COMMAND);                    // 49A8 JSR PC,@#8EA2
        jsr(0x49B0, EXPECT_ANSWER_AA);                      // 49AC JSR PC,@#8F50
        mov(idx(SP, 8), reg(3), 0x49B4);                    // 49B0 MOV 8(SP),R3
        tst(idx(SP, 22), 0x49B8);                           // 49B4 TST 22(SP)
        if (!beq(0x49F8, 0x49BA)) {                         // 49B8 BEQ 49F8
            clr(ind(SP), 0x49BC);                           // 49BA CLR (SP)
            movb(idx(3, HS + 0), ind(SP), 0x49C0);          // 49BC MOVB 1560(R3),(SP)
            jsr(0x49C4, SEND_SOUND_COMMAND);                // 49C0 JSR PC,@#8EA2
            clr(ind(SP), 0x49C6);                           // 49C4 CLR (SP)
            movb(idx(3, HS + 3), ind(SP), 0x49CA);          // 49C6 MOVB 1563(R3),(SP)
            jsr(0x49CE, SEND_SOUND_COMMAND);                // 49CA JSR PC,@#8EA2
            clr(ind(SP), 0x49D0);                           // 49CE CLR (SP)
            movb(idx(3, HS + 2), ind(SP), 0x49D4);          // 49D0 MOVB 1562(R3),(SP)
            jsr(0x49D8, SEND_SOUND_COMMAND);                // 49D4 JSR PC,@#8EA2
            clr(ind(SP), 0x49DA);                           // 49D8 CLR (SP)
            movb(idx(3, HS + 4), ind(SP), 0x49DE);          // 49DA MOVB 1564(R3),(SP)
            jsr(0x49E2, SEND_SOUND_COMMAND);                // 49DE JSR PC,@#8EA2
            clr(ind(SP), 0x49E4);                           // 49E2 CLR (SP)
            movb(idx(3, HS + 5), ind(SP), 0x49E8);          // 49E4 MOVB 1565(R3),(SP)
            jsr(0x49EC, SEND_SOUND_COMMAND);                // 49E8 JSR PC,@#8EA2
            clr(ind(SP), 0x49EE);                           // 49EC CLR (SP)
            movb(idx(3, HS + 6), ind(SP), 0x49F2);          // 49EE MOVB 1566(R3),(SP)
            jsr(0x49F6, SEND_SOUND_COMMAND);                // 49F2 JSR PC,@#8EA2
            br(0x4A2A);                                     // 49F6 BR 4A2A
        } else {
            clr(ind(SP), 0x49FA);                           // 49F8 CLR (SP)
            movb(idx(3, HS + 2), ind(SP), 0x49FE);          // 49FA MOVB 1562(R3),(SP)
            jsr(0x4A02, SEND_SOUND_COMMAND);                // 49FE JSR PC,@#8EA2
            clr(ind(SP), 0x4A04);                           // 4A02 CLR (SP)
            movb(idx(3, HS + 3), ind(SP), 0x4A08);          // 4A04 MOVB 1563(R3),(SP)
            jsr(0x4A0C, SEND_SOUND_COMMAND);                // 4A08 JSR PC,@#8EA2
            clr(ind(SP), 0x4A0E);                           // 4A0C CLR (SP)
            movb(idx(3, HS + 4), ind(SP), 0x4A12);          // 4A0E MOVB 1564(R3),(SP)
            jsr(0x4A16, SEND_SOUND_COMMAND);                // 4A12 JSR PC,@#8EA2
            clr(ind(SP), 0x4A18);                           // 4A16 CLR (SP)
            movb(idx(3, HS + 5), ind(SP), 0x4A1C);          // 4A18 MOVB 1565(R3),(SP)
            jsr(0x4A20, SEND_SOUND_COMMAND);                // 4A1C JSR PC,@#8EA2
            clr(ind(SP), 0x4A22);                           // 4A20 CLR (SP)
            movb(idx(3, HS + 6), ind(SP), 0x4A26);          // 4A22 MOVB 1566(R3),(SP)
            jsr(0x4A2A, SEND_SOUND_COMMAND);                // 4A26 JSR PC,@#8EA2
        }
        jsr(0x4A2E, EXPECT_ANSWER_55);                      // 4A2A JSR PC,@#8F62
        jsr(0x4A32, CLEAR_FLAG_01A4);                       // 4A2E JSR PC,@#8E72
        drop(0x4A32);                                       // 4A32 TST (SP)+
    }
    set_w(ram::text_table, ATTRACT_TABLE, 0x4A3A);          // 4A34 MOV #5AC8,@#text_table
    select_bank_b(0x4A3A, PAGE_B3);                         // 4A3A MOV #3C00,R0 ...
    add(imm(22), reg(SP), 0x4A4A);                          // 4A46 ADD #26,SP
    c_restore(4);                                           // 4A4A RTS PC
    return T.r[0];
}

// A7:4476: fetches both high-score tables from the sound CPU (0x11: 15 entries of 6 bytes,
// 30 spare bytes, 15 entries of 5 bytes, 25 spare bytes, the closing 0x55) into
// high_score_table. R0 = the closing byte read.
u16 read_high_scores(const Args&) {
    c_save(2, 0x447A);                                      // 4476 JSR R1,@#F144
    jsr(0x447E, SET_FLAG_01A4);                             // 447A JSR PC,@#8E6A
    mov(imm(SCORE_QUERY), pre(SP), 0x4482);                 // 447E MOV #21,-(SP)
    jsr(0x4486, SEND_SOUND_COMMAND);                        // 4482 JSR PC,@#8EA2
    clr(reg(1), 0x4488);                                    // 4486 CLR R1          i
    mov(imm(ram::high_score_table), reg(2), 0x448C);        // 4488 MOV #0370,R2     entry
    auto read = [](u16 pc) { jsr(u16(pc + 4), READ_SOUND_RESPONSE); };
    do {
        clr(ind(2), 0x448E);                                // 448C CLR (R2)
        cmp(reg(1), imm(14), 0x4492);                       // 448E CMP R1,#14
        if (!bgt(0x44AC, 0x4494)) {                         // 4492 BGT 44AC
            read(0x4494);                                   // 4494 JSR PC,@#8ED2
            movb(reg(0), ind(2), 0x449A);                   // 4498 MOVB R0,(R2)     bits 16-23
            read(0x449A);                                   // 449A JSR PC,@#8ED2
            movb(reg(0), idx(2, 3), 0x44A2);                // 449E MOVB R0,3(R2)    bits 8-15
            read(0x44A2);                                   // 44A2 JSR PC,@#8ED2
            movb(reg(0), idx(2, 2), 0x44AA);                // 44A6 MOVB R0,2(R2)    bits 0-7
            br(0x44C2);                                     // 44AA BR 44C2
        } else {
            read(0x44AC);                                   // 44AC JSR PC,@#8ED2
            movb(reg(0), idx(2, 2), 0x44B4);                // 44B0 MOVB R0,2(R2)
            read(0x44B4);                                   // 44B4 JSR PC,@#8ED2
            movb(reg(0), idx(2, 3), 0x44BC);                // 44B8 MOVB R0,3(R2)
            bicb(imm(0xFE), idx(2, 3), 0x44C2);             // 44BC BICB #376,3(R2)
        }
        read(0x44C2);                                       // 44C2 JSR PC,@#8ED2
        movb(reg(0), idx(2, 4), 0x44CA);                    // 44C6 MOVB R0,4(R2)
        read(0x44CA);                                       // 44CA JSR PC,@#8ED2
        movb(reg(0), idx(2, 5), 0x44D2);                    // 44CE MOVB R0,5(R2)
        clr(idx(2, 6), 0x44D6);                             // 44D2 CLR 6(R2)
        read(0x44D6);                                       // 44D6 JSR PC,@#8ED2
        movb(reg(0), idx(2, 6), 0x44DE);                    // 44DA MOVB R0,6(R2)
        cmp(reg(1), imm(14), 0x44E2);                       // 44DE CMP R1,#14
        if (!bne(0x44EE, 0x44E4)) {                         // 44E2 BNE 44EE
            mov(imm(30), reg(3), 0x44E8);                   // 44E4 MOV #30,R3
            do {
                read(0x44E8);                               // 44E8 JSR PC,@#8ED2
            } while (sob(3, 0x44E8, 0x44EE));               // 44EC SOB R3,44E8
        }
        add(imm(8), reg(2), 0x44F2);                        // 44EE ADD #8,R2
        inc(reg(1), 0x44F4);                                // 44F2 INC R1
        cmp(reg(1), imm(30), 0x44F8);                       // 44F4 CMP R1,#30
    } while (blt(0x448C, 0x44FA));                          // 44F8 BLT 448C
    mov(imm(25), reg(3), 0x44FE);                           // 44FA MOV #25,R3
    do {
        read(0x44FE);                                       // 44FE JSR PC,@#8ED2
    } while (sob(3, 0x44FE, 0x4504));                       // 4502 SOB R3,44FE
    jsr(0x4508, EXPECT_ANSWER_55);                          // 4504 JSR PC,@#8F62
    jsr(0x450C, CLEAR_FLAG_01A4);                           // 4508 JSR PC,@#8E72
    drop(0x450C);                                           // 450C TST (SP)+
    c_restore(2);                                           // 450E RTS PC
    return T.r[0];
}

// A7:4516: fetches the tables and draws the table screen: the three screen scripts, then per
// entry its initials and its value in 7 digits at its row. Window B ends on page B3.
u16 show_high_scores(const Args&) {
    c_save(2, 0x451A);                                      // 4516 JSR R1,@#F144
    jsr(0x451E, READ_HIGH_SCORES);                          // 451A JSR PC,@#4476
    mov(imm(SCORE_SCRIPTS[0]), pre(SP), 0x4522);            // 451E MOV #7710,-(SP)
    jsr(0x4526, RUN_TEXT_SCRIPT);                           // 4522 JSR PC,@#A9FC
    mov(imm(SCORE_SCRIPTS[1]), ind(SP), 0x452A);            // 4526 MOV #7718,(SP)
    jsr(0x452E, RUN_TEXT_SCRIPT);                           // 452A JSR PC,@#A9FC
    mov(imm(SCORE_SCRIPTS[2]), ind(SP), 0x4532);            // 452E MOV #771E,(SP)
    jsr(0x4536, RUN_TEXT_SCRIPT);                           // 4532 JSR PC,@#A9FC
    select_bank_b(0x4536, PAGE_B1);                         // 4536 MOV #1C00,R0 ...
    clr(reg(1), 0x4544);                                    // 4542 CLR R1          2 i
    mov(imm(ram::high_score_table), reg(2), 0x4548);        // 4544 MOV #0370,R2
    do {
        mov(idx(1, SCORE_SCREEN_POSITIONS), at(ram::text_cursor), 0x454E);  // 4548 MOV 7F7C(R1),@#..
        add(imm(0x2000), at(ram::text_cursor), 0x4554);     // 454E ADD #2000,@#text_cursor
        for (u16 k = 0; k < 3; ++k) {                       // 4554-4571 the initials
            const u16 pc = u16(0x4554 + 10 * k);
            clr(reg(0), u16(pc + 2));                       // CLR R0
            bisb(idx(2, u16(4 + k)), reg(0), u16(pc + 6));  // BISB 4+k(R2),R0
            jsr(u16(pc + 10), PUT_SMALL_CHAR);              // JSR PC,@#8C12
        }
        add(imm(6), at(ram::text_cursor), 0x4578);          // 4572 ADD #6,@#text_cursor
        mov(idx(2, 2), ind(SP), 0x457C);                    // 4578 MOV 2(R2),(SP)    value low
        mov(ind(2), pre(SP), 0x457E);                       // 457C MOV (R2),-(SP)    value high
        mov(imm(7), pre(SP), 0x4582);                       // 457E MOV #7,-(SP)
        mov(imm(1), pre(SP), 0x4586);                       // 4582 MOV #1,-(SP)
        clr(pre(SP), 0x4588);                               // 4586 CLR -(SP)
        jsr(0x458C, PRINT_NUMBER_SMALL);                    // 4588 JSR PC,@#BA96
        add(imm(8), reg(SP), 0x4590);                       // 458C ADD #8,SP
        add(imm(8), reg(2), 0x4594);                        // 4590 ADD #8,R2
        add(imm(2), reg(1), 0x4598);                        // 4594 ADD #2,R1
        cmp(reg(1), imm(60), 0x459C);                       // 4598 CMP R1,#60
    } while (blt(0x4548, 0x459E));                          // 459C BLT 4548
    select_bank_b(0x459E, PAGE_B3);                         // 459E MOV #3C00,R0 ...
    drop(0x45AA);                                           // 45AA TST (SP)+
    c_restore(2);                                           // 45AC RTS PC
    return T.r[0];
}

// ---------------------------------------------------------------------------------------------
// New-game set-up (page A7)

constexpr u16 PAGE_A7 = 0x3800;
constexpr u16 START_TICKET_TABLE = 0x523A;     // A7: byte per ticket setting
constexpr u16 TICKET_SCORE_STEPS = 0x5212;     // A7: words
constexpr u16 HINT_COUNTER_STARTS = 0x7C7A;    // window B, bank 0x2800: five bytes
constexpr u16 SWAP_PLAYERS = 0xE730;
constexpr u16 CLEAR_OBJECTS_AND_TEXT = 0xBA2E;
constexpr u16 INIT_MAP_OBJECTS = 0xCFD6;
constexpr u16 WAIT_FADE = 0xDC24;
constexpr u16 LOAD_PLAYFIELD_PALETTE = 0xDABA;
constexpr u16 LOAD_TEXT_PALETTE = 0xDA74;
constexpr u16 READ_SOUND_STATUS = 0x910C;
constexpr u16 POOL_REFILLS = 32;

// A7:419A: fresh player blocks for a new game (both in a two-player game, swapping after each
// so player 0 ends active), then the game-wide state, objects, text, map objects, palettes and
// 32 refills of the random pool. R1 and R2 are left as the player loop's counter and limit; the
// bank copies and registers get back their entry values.
void start_game() {
    clr(pre(SP), 0x419C);                                   // 419A CLR -(SP)      refill count
    mov(at(ram::bank_a_copy), pre(SP), 0x41A0);             // 419C MOV @#bank_a_copy,-(SP)
    mov(at(ram::bank_b_copy), pre(SP), 0x41A4);             // 41A0 MOV @#bank_b_copy,-(SP)
    clr(reg(2), 0x41A6);                                    // 41A4 CLR R2
    bisb(at(ram::game_mode_flag), reg(2), 0x41AA);          // 41A6 BISB @#game_mode_flag,R2
    clr(reg(1), 0x41AC);                                    // 41AA CLR R1
    for (;;) {
        cmp(reg(1), reg(2), 0x41AE);                        // 41AC CMP R1,R2
        if (bgt(0x428E, 0x41B0)) break;                     // 41AE BGT 428E
        clr(pre(SP), 0x41B2);                               // 41B0 CLR -(SP)
        bisb(at(ram::switch_settings), ind(SP), 0x41B6);    // 41B2 BISB @#01F3,(SP)
        bic(imm(0xFFFC), ind(SP), 0x41BA);                  // 41B6 BIC #177774,(SP)
        mov(imm(5), pre(SP), 0x41BE);                       // 41BA MOV #5,-(SP)
        jsr(0x41C2, MUL16);                                 // 41BE JSR PC,@#80D8
        movb(reg(0), at(ram::game_options), 0x41C6);        // 41C2 MOVB R0,@#0FE3
        clr(ind(SP), 0x41C8);                               // 41C6 CLR (SP)
        bisb(at(ram::switch_settings), ind(SP), 0x41CC);    // 41C8 BISB @#01F3,(SP)
        asr(ind(SP), 0x41CE);                               // 41CC ASR (SP)
        asr(ind(SP), 0x41D0);                               // 41CE ASR (SP)
        bic(imm(0xFFFC), ind(SP), 0x41D4);                  // 41D0 BIC #177774,(SP)
        mov(imm(11), pre(SP), 0x41D8);                      // 41D4 MOV #13,-(SP)
        jsr(0x41DC, MUL16);                                 // 41D8 JSR PC,@#80D8
        movb(reg(0), at(ram::game_options + 1), 0x41E0);    // 41DC MOVB R0,@#0FE4
        clr(reg(0), 0x41E2);                                // 41E0 CLR R0
        bisb(at(ram::switch_settings + 1), reg(0), 0x41E6);  // 41E2 BISB @#01F4,R0
        bic(imm(0xFFFC), reg(0), 0x41EA);                   // 41E6 BIC #177774,R0
        movb(idx(0, START_TICKET_TABLE), reg(0), 0x41EE);   // 41EA MOVB 523A(R0),R0
        movb(reg(0), at(ram::park_tickets), 0x41F2);        // 41EE MOVB R0,@#park_tickets
        movb(reg(0), at(ram::game_options + 2), 0x41F6);    // 41F2 MOVB R0,@#0FE5
        clr_b(ram::player_flags, 0x41FA);                   // 41F6 CLRB @#player_flags
        select_bank_a(0x41FA, PAGE_A7);                     // 41FA MOV #3800,R0 ...
        clr(reg(0), 0x4208);                                // 4206 CLR R0
        bisb(at(ram::game_options), reg(0), 0x420C);        // 4208 BISB @#0FE3,R0
        asl(reg(0), 0x420E);                                // 420C ASL R0
        mov(idx(0, TICKET_SCORE_STEPS), reg(0), 0x4212);    // 420E MOV 5212(R0),R0
        mov(reg(0), at(ram::player_stats), 0x4216);         // 4212 MOV R0,@#0244
        clr_w(ram::player_stats + 2, 0x421A);               // 4216 CLR @#0246
        mov(reg(0), at(ram::score_threshold), 0x421E);      // 421A MOV R0,@#0248
        clr_w(ram::score_threshold + 2, 0x4222);            // 421E CLR @#024A
        clr_w(ram::player_words_024c, 0x4226);              // 4222 CLR @#024C
        clr_w(ram::player_words_024c + 2, 0x422A);          // 4226 CLR @#024E
        clr_w(ram::player_score, 0x422E);                   // 422A CLR @#023E
        clr_w(ram::player_score + 2, 0x4232);               // 422E CLR @#0240
        set_w(ram::player_cash, 100, 0x4238);               // 4232 MOV #144,@#player_cash
        clr_b(ram::circuit_parks, 0x423C);                  // 4238 CLRB @#0F30
        clr_b(ram::park_level, 0x4240);                     // 423C CLRB @#0F31
        set_b(ram::player_byte_027b, 1, 0x4246);            // 4240 MOVB #1,@#027B  continues
        select_bank_b(0x4246, SCRIPT_PAGE);                 // 4246 MOV #2800,R0 ...
        mov(imm(4), reg(0), 0x4256);                        // 4252 MOV #4,R0
        do {
            movb(idx(0, HINT_COUNTER_STARTS), idx(0, ram::hint_counters), 0x425C);  // 4256 MOVB 7C7A(R0),0274(R0)
            dec(reg(0), 0x425E);                            // 425C DEC R0
        } while (bpl(0x4256, 0x4260));                      // 425E BPL 4256
        clr_b(ram::equipment + 3, 0x4264);                  // 4260 CLRB @#025F
        clr_b(ram::equipment, 0x4268);                      // 4264 CLRB @#025C
        clr_b(ram::equipment + 2, 0x426C);                  // 4268 CLRB @#025E
        clr_b(ram::equipment + 1, 0x4270);                  // 426C CLRB @#025D
        clrb(idx(1, ram::flow_table_f3a), 0x4274);          // 4270 CLRB 0F3A(R1)
        jsr(0x4278, NEXT_RANDOM);                           // 4274 JSR PC,@#9152
        movb(reg(0), at(ram::medal_levels), 0x427C);        // 4278 MOVB R0,@#0261
        tstb(at(ram::game_mode_flag), 0x4280);              // 427C TSTB @#game_mode_flag
        if (!beq(0x4286, 0x4282))                           // 4280 BEQ 4286
            jsr(0x4286, SWAP_PLAYERS);                      // 4282 JSR PC,@#E730
        add(imm(6), reg(SP), 0x428A);                       // 4286 ADD #6,SP
        inc(reg(1), 0x428C);                                // 428A INC R1
        br(0x41AC);                                         // 428C BR 41AC
    }
    inc(at(ram::text_number_args), 0x4292);                 // 428E INC @#020A     games begun
    clr_b(ram::flow_park_bits, 0x4296);                     // 4292 CLRB @#0F29
    clr_b(ram::park_flow_bits, 0x429A);                     // 4296 CLRB @#0F2A
    clr_b(ram::ticket_state, 0x429E);                       // 429A CLRB @#0ED6
    clr_b(ram::gates_open, 0x42A2);                         // 429E CLRB @#0EA4
    clr_b(ram::game_flow_state + 0x12, 0x42A6);             // 42A2 CLRB @#0F37
    clr_b(ram::equipment_bits, 0x42AA);                     // 42A6 CLRB @#0ED7
    clr_b(ram::cash_state, 0x42AE);                         // 42AA CLRB @#0ED8
    clr_b(ram::ticket_state_279, 0x42B2);                   // 42AE CLRB @#0279
    clr_b(ram::medal_levels + 17, 0x42B6);                  // 42B2 CLRB @#0272
    clr_w(ram::tile_bank_b, 0x42BA);                        // 42B6 CLR @#tile_bank_b
    jsr(0x42BE, CLEAR_OBJECTS_AND_TEXT);                    // 42BA JSR PC,@#BA2E
    jsr(0x42C2, INIT_MAP_OBJECTS);                          // 42BE JSR PC,@#CFD6
    clr(pre(SP), 0x42C4);                                   // 42C2 CLR -(SP)      kept to the end
    jsr(0x42C8, WAIT_FADE);                                 // 42C4 JSR PC,@#DC24
    set_w(ram::palette_mailbox, LOAD_PLAYFIELD_PALETTE, 0x42CE);  // 42C8 MOV #DABA,@#0EB0
    jsr(0x42D2, WAIT_VBLANK);                               // 42CE JSR PC,@#8D50
    set_w(ram::palette_mailbox, LOAD_TEXT_PALETTE, 0x42D8);  // 42D2 MOV #DA74,@#0EB0
    jsr(0x42DC, WAIT_VBLANK);                               // 42D8 JSR PC,@#8D50
    // 2(SP) bank_b_copy, 4 bank_a_copy, 6 refill count
    jsr(0x42E0, SET_FLAG_01A4);                             // 42DC JSR PC,@#8E6A
    mov(imm(POOL_REFILLS), idx(SP, 6), 0x42E6);             // 42E0 MOV #40,6(SP)
    do {
        jsr(0x42EA, READ_SOUND_STATUS);                     // 42E6 JSR PC,@#910C
        dec(idx(SP, 6), 0x42EE);                            // 42EA DEC 6(SP)
    } while (bne(0x42E6, 0x42F0));                          // 42EE BNE 42E6
    jsr(0x42F4, CLEAR_FLAG_01A4);                           // 42F0 JSR PC,@#8E72
    mov(idx(SP, 2), at(ram::bank_b_copy), 0x42FA);          // 42F4 MOV 2(SP),@#bank_b_copy
    mov(idx(SP, 4), at(ram::bank_a_copy), 0x4300);          // 42FA MOV 4(SP),@#bank_a_copy
    mov(at(ram::bank_a_copy), at(io::BANK_A), 0x4306);      // 4300 MOV @#bank_a_copy,@#1400
    mov(at(ram::bank_b_copy), at(io::BANK_B), 0x430C);      // 4306 MOV @#bank_b_copy,@#1402
    add(imm(8), reg(SP), 0x4310);                           // 430C ADD #8,SP
    rts();                                                  // 4310 RTS PC
}


// ---------------------------------------------------------------------------------------------
// Game-flow state machine (page A7, continued in page B3 through window B)

constexpr u16 PARK_MODE_STEP = 0x65FE;                     // B3
constexpr u16 START_GAME_TOWN = 0x654C;         // B3
constexpr u16 WIPE_SCREEN_IN = 0x8FD0;
constexpr u16 CALL_CF5E_KEEP_BANKS = 0xE106;
constexpr u16 INSTALL_INTERRUPTS_A = 0x81AA;
constexpr u16 INSTALL_INTERRUPTS_B = 0x820C;
constexpr u16 QUERY_ON_BUTTON_PRESS = 0xE78E;
constexpr u16 ADD_TIME = 0xF028;
constexpr u16 ADD_SCORE = 0xEF24;
constexpr u16 SUB32 = 0x80D0;
constexpr u16 ADD32 = 0x80C8;
constexpr u16 DRAW_COUNTDOWN = 0x79D4;          // B3
constexpr u16 UPDATE_STATUS_DISPLAY = 0x77B4;   // B3
constexpr u16 END_OF_PARK_SCREEN = 0x6E92;      // B3
constexpr u16 CONTINUE_LIMIT_TABLE = 0xFE9E;    // F: byte per limit setting
constexpr u16 LARGE_FRACTION_GLYPHS = 0x5A66;   // A7: upper and lower word per glyph
constexpr u16 OFFER_BOX = 0x7708, COUNTDOWN_BOX = 0x76FC;     // scripts and boxes, window B
constexpr u16 GAME_OVER_SCRIPT = 0x76E0, CASH_SCRIPT = 0x76E8, FINAL_SCORE_SCRIPT = 0x78EC;
constexpr u16 PANEL_TIME_BAR = 0x5DEE, PANEL_TIME_OUT = 0x5F06;  // tile blocks
constexpr u16 READ_SWITCH_SETTINGS = 0x435A, ENTER_HIGH_SCORE = 0x45B0;
constexpr u16 PARK_ENTRY_PENDING = ram::park_mode_words.at(2);  // byte 0x0F36
constexpr u16 WIPE_SCREEN_OUT = 0x8F74;
constexpr u16 SHOW_SCREEN_OBJECTS = 0xEDB2;
constexpr u16 IRQ_DISABLE_BIT2 = 0x8282;
constexpr u16 SHOW_HIGH_SCORES = 0x4516;
constexpr u16 CREDIT_MESSAGES = 0x5A7E;
constexpr u16 START_VIEW = 0x8328;
constexpr u16 SETUP_LEVEL_SLOTS = 0xD19C;
constexpr u16 UPDATE_TICKET_BITS = 0x55DE;      // A7
constexpr u16 LOAD_DEMO_PARK = 0x6A1C;          // B3
constexpr u16 DRAW_STATUS_LINE = 0x7446;        // B3
constexpr u16 UPDATE_TABLE_0FB4 = 0x7DD6;       // B3
constexpr u16 PARK_START_SCREEN = 0x71DA;       // B3
constexpr u16 UPDATE_TIME_BAR = 0x78BE;         // B3
constexpr u16 SAVE_FRAME_COUNTER = 0x7AD2;      // B3
constexpr u16 FADE_SPRITE_PALETTE = 0xDB4E, LOAD_PALETTE_BLOCK = 0xDC3C;
constexpr u16 ATTRACT_STEP_TABLE = 0x6546;      // B3: offset from 0x60A8 per attract step
constexpr u16 PICTURE_STEP = 0x60A8, SCORE_STEP = 0x611A, DEMO_STEP = 0x618C;
constexpr u16 DEMO_SCRIPT_TABLE = 0x5672;       // A7: text script per demo
constexpr u16 TOWN_START_VIEW = 0x564E;         // A7: words 564E, 5658; bytes 565E, 5664
constexpr u16 ATTRACT_BOX_A = 0x78A0, ATTRACT_BOX_B = 0x78A6;  // scripts and boxes, window B
constexpr u16 PICTURE_SCRIPT = 0x78A8, FOURTH_CYCLE_SCRIPT = 0x7910, SCORE_STEP_SCRIPT = 0x78B4;
constexpr u16 PANEL_START = 0x5DFE, PANEL_DIFFICULTY = 0x5E06, PANEL_PARKS = 0x5E36;  // tile blocks
constexpr u16 TURN_START_REPORT = 0x1A, TURN_START_SOUND = 0x44;
constexpr u16 SCREEN_PALETTE_WORD = io::PALETTE + 0x100;

// B3:606E-6273: one pass of attract mode. R0 is the screen's timer; a negative one shows the
// next step (picture, scores or demo, by attract_step_table), otherwise every 32 frames the
// credit lines are redrawn and a hard stick spin jumps to the score step. Ends at 6274; true
// when a start was granted (on through the JMP at 606A).
bool attract_mode() {
    jsr(0x6072, QUERY_ON_BUTTON_PRESS);                      // 606E JSR PC,@#E78E
    tst(reg(0), 0x6074);                                     // 6072 TST R0
    if (bne(0x606A, 0x6076)) return true;                    // 6074 BNE 606A
    mov(at(ram::game_over_timer), reg(0), 0x607A);           // 6076 MOV @#game_over_timer,R0
    if (bmi(0x6080, 0x607C)) {                               // 607A BMI 6080
        // the next step: 0, 1, 2, 0, ...; 1 only in even cycles
        clr(reg(1), 0x6082);                                 // 6080 CLR R1
        bisb(at(ram::attract_step), reg(1), 0x6086);         // 6082 BISB @#attract_step,R1
        inc(reg(1), 0x6088);                                 // 6086 INC R1
        cmp(reg(1), imm(3), 0x608C);                         // 6088 CMP R1,#3
        if (!bne(0x6092, 0x608E)) {                          // 608C BNE 6092
            clr(reg(1), 0x6090);                             // 608E CLR R1
            br(0x60A0);                                      // 6090 BR 60A0
        } else {
            cmp(reg(1), imm(1), 0x6096);                     // 6092 CMP R1,#1
            if (!bne(0x60A0, 0x6098)) {                      // 6096 BNE 60A0
                bitb(reg(1), at(ram::attract_cycle), 0x609C);  // 6098 BITB R1,@#attract_cycle
                if (!beq(0x60A0, 0x609E)) inc(reg(1), 0x60A0);  // 609C BEQ 60A0; 609E INC R1
            }
        }
        mov(reg(1), ind(SP), 0x60A2);                        // 60A0 MOV R1,(SP)   local word
        asl(reg(1), 0x60A4);                                 // 60A2 ASL R1
        const u16 step = add_pc(idx(1, ATTRACT_STEP_TABLE), 0x60A8);  // 60A4 ADD 6546(R1),PC
        if (step == PICTURE_STEP) {
            jsr(0x60AC, WIPE_SCREEN_IN);                     // 60A8 JSR PC,@#8FD0
            jsr(0x60B0, INSTALL_INTERRUPTS_B);               // 60AC JSR PC,@#820C
            jsr(0x60B4, CLEAR_OBJECTS_AND_TEXT);             // 60B0 JSR PC,@#BA2E
            incb(at(ram::attract_cycle), 0x60B8);            // 60B4 INCB @#attract_cycle
            bitb(imm(3), at(ram::attract_cycle), 0x60BE);    // 60B8 BITB #3,@#attract_cycle
            if (!beq(0x60DE, 0x60C0)) {                      // 60BE BEQ 60DE
                mov(imm(1), pre(SP), 0x60C4);                // 60C0 MOV #1,-(SP)
                jsr(0x60C8, SHOW_SCREEN_OBJECTS);            // 60C4 JSR PC,@#EDB2
                jsr(0x60CC, WIPE_SCREEN_OUT);                // 60C8 JSR PC,@#8F74
                mov(imm(PICTURE_SCRIPT), ind(SP), 0x60D0);   // 60CC MOV #78A8,(SP)
                jsr(0x60D4, RUN_TEXT_SCRIPT);                // 60D0 JSR PC,@#A9FC
                drop(0x60D4);                                // 60D4 TST (SP)+
                set_w(ram::game_over_timer, 180, 0x60DC);    // 60D6 MOV #264,@#game_over_timer
                br(0x6102);                                  // 60DC BR 6102
            } else {
                jsr(0x60E2, CLEAR_PLAYFIELD);                // 60DE JSR PC,@#8CE8
                jsr(0x60E6, WIPE_SCREEN_OUT);                // 60E2 JSR PC,@#8F74
                set_w(ram::text_table, HINT_TABLE, 0x60EC);  // 60E6 MOV #5CD2,@#text_table
                mov(imm(FOURTH_CYCLE_SCRIPT), pre(SP), 0x60F0);  // 60EC MOV #7910,-(SP)
                jsr(0x60F4, RUN_TEXT_SCRIPT);                // 60F0 JSR PC,@#A9FC
                drop(0x60F4);                                // 60F4 TST (SP)+
                set_w(ram::text_table, ATTRACT_TABLE, 0x60FC);  // 60F6 MOV #5AC8,@#text_table
                set_w(ram::game_over_timer, 480, 0x6102);    // 60FC MOV #740,@#game_over_timer
            }
            // R3 and R2 are cleared after the read, which leaves the old credit bits in R2: with
            // credits both credit arguments are 0; only without credits is the first non-zero.
            jsr(0x6106, READ_SWITCH_SETTINGS);               // 6102 JSR PC,@#435A
            clr(reg(3), 0x6108);                             // 6106 CLR R3
            clr(reg(2), 0x610A);                             // 6108 CLR R2
            tstb(at(ram::credits), 0x610E);                  // 610A TSTB @#credits
            if (!bne(0x6114, 0x6110)) mov(imm(64), reg(2), 0x6114);  // 610E BNE 6114; 6110 MOV #100,R2
            br(0x61E2);                                      // 6114 BR 61E2
            // 6116-6119 unused
        } else if (step == SCORE_STEP) {
            cmp(reg(0), imm(0xFFF6), 0x611E);                // 611A CMP R0,#177766
            if (!ble(0x6124, 0x6120)) jsr(0x6124, WIPE_SCREEN_IN);  // 611E BLE 6124; 6120 JSR
            jsr(0x6128, IRQ_DISABLE_BIT2);                   // 6124 JSR PC,@#8282
            jsr(0x612C, WAIT_VBLANK);                        // 6128 JSR PC,@#8D50
            set_w(SCREEN_PALETTE_WORD, 0x004F, 0x6132);      // 612C MOV #117,@#1100
            jsr(0x6136, CLEAR_PLAYFIELD);                    // 6132 JSR PC,@#8CE8
            jsr(0x613A, CLEAR_OBJECTS_AND_TEXT);             // 6136 JSR PC,@#BA2E
            jsr(0x613E, WIPE_SCREEN_OUT);                    // 613A JSR PC,@#8F74
            movb(at(ram::attract_cycle), reg(1), 0x6142);    // 613E MOVB @#attract_cycle,R1
            bic(imm(0xFFF8), reg(1), 0x6146);                // 6142 BIC #177770,R1
            cmp(reg(1), imm(2), 0x614A);                     // 6146 CMP R1,#2
            if (!bne(0x6158, 0x614C)) {                      // 614A BNE 6158
                mov(imm(SCORE_STEP_SCRIPT), pre(SP), 0x6150);  // 614C MOV #78B4,-(SP)
                jsr(0x6154, RUN_TEXT_SCRIPT);                // 6150 JSR PC,@#A9FC
                drop(0x6154);                                // 6154 TST (SP)+
                br(0x6172);                                  // 6156 BR 6172
            } else {
                set_w(ram::palette_job_args, 7, 0x615E);     // 6158 MOV #7,@#0EAC
                set_w(ram::palette_job_args + 2, 1, 0x6164); // 615E MOV #1,@#0EAE
                set_w(ram::palette_mailbox, LOAD_PALETTE_BLOCK, 0x616A);  // 6164 MOV #DC3C,@#0EB0
                jsr(0x616E, WAIT_VBLANK);                    // 616A JSR PC,@#8D50
                jsr(0x6172, SHOW_HIGH_SCORES);               // 616E JSR PC,@#4516
            }
            jsr(0x6176, READ_SWITCH_SETTINGS);               // 6172 JSR PC,@#435A (as above)
            clr(reg(3), 0x6178);                             // 6176 CLR R3
            clr(reg(2), 0x617A);                             // 6178 CLR R2
            tstb(at(ram::credits), 0x617E);                  // 617A TSTB @#credits
            if (!bne(0x6184, 0x6180)) mov(imm(128), reg(2), 0x6184);  // 617E BNE 6184; 6180 MOV #200,R2
            set_w(ram::game_over_timer, 480, 0x618A);        // 6184 MOV #740,@#game_over_timer
            br(0x61E2);                                      // 618A BR 61E2
        } else if (step == DEMO_STEP) {
            set_w(ram::game_over_timer, 420, 0x6192);        // 618C MOV #644,@#game_over_timer
            jsr(0x6196, WIPE_SCREEN_IN);                     // 6192 JSR PC,@#8FD0
            set_w(ram::palette_mailbox, LOAD_TEXT_PALETTE, 0x619C);  // 6196 MOV #DA74,@#0EB0
            jsr(0x61A0, WAIT_VBLANK);                        // 619C JSR PC,@#8D50
            set_w(ram::palette_mailbox, FADE_SPRITE_PALETTE, 0x61A6);  // 61A0 MOV #DB4E,@#0EB0
            jsr(0x61AA, WAIT_VBLANK);                        // 61A6 JSR PC,@#8D50
            set_w(ram::palette_mailbox, LOAD_PLAYFIELD_PALETTE, 0x61B0);  // 61AA MOV #DABA,@#0EB0
            jsr(0x61B4, WAIT_VBLANK);                        // 61B0 JSR PC,@#8D50
            set_b(ram::stage, 9, 0x61BA);                    // 61B4 MOVB #11,@#0F2E
            clr(reg(1), 0x61BC);                             // 61BA CLR R1
            bisb(at(ram::attract_cycle), reg(1), 0x61C0);    // 61BC BISB @#attract_cycle,R1
            bic(imm(0xFFFC), reg(1), 0x61C4);                // 61C0 BIC #177774,R1  demo
            mov(reg(1), pre(SP), 0x61C6);                    // 61C4 MOV R1,-(SP)
            jsr(0x61CA, LOAD_DEMO_PARK);                     // 61C6 JSR PC,@#6A1C
            jsr(0x61CE, INSTALL_INTERRUPTS_A);               // 61CA JSR PC,@#81AA
            jsr(0x61D2, WIPE_SCREEN_OUT);                    // 61CE JSR PC,@#8F74
            jsr(0x61D6, DRAW_STATUS_LINE);                   // 61D2 JSR PC,@#7446
            asl(reg(1), 0x61D8);                             // 61D6 ASL R1
            mov(idx(1, DEMO_SCRIPT_TABLE), ind(SP), 0x61DC); // 61D8 MOV 5672(R1),(SP)
            jsr(0x61E0, RUN_TEXT_SCRIPT);                    // 61DC JSR PC,@#A9FC
            drop(0x61E0);                                    // 61E0 TST (SP)+
        } else {
            leave_to(step);
        }
        // common end: the two boxes and the credit lines (R2, R3)
        mov(imm(ATTRACT_BOX_A), pre(SP), 0x61E6);            // 61E2 MOV #78A0,-(SP)
        clr(pre(SP), 0x61E8);                                // 61E6 CLR -(SP)
        jsr(0x61EC, MESSAGE_BOX);                            // 61E8 JSR PC,@#4D30
        mov(imm(ATTRACT_BOX_B), idx(SP, 2), 0x61F2);         // 61EC MOV #78A6,2(SP)
        clr(ind(SP), 0x61F4);                                // 61F2 CLR (SP)
        jsr(0x61F8, MESSAGE_BOX);                            // 61F4 JSR PC,@#4D30
        mov(reg(3), pre(SP), 0x61FA);                        // 61F8 MOV R3,-(SP)
        mov(reg(2), pre(SP), 0x61FC);                        // 61FA MOV R2,-(SP)
        jsr(0x6200, CREDIT_MESSAGES);                        // 61FC JSR PC,@#5A7E
        movb(idx(SP, 8), at(ram::attract_step), 0x6206);     // 6200 MOVB 10(SP),@#attract_step
        add(imm(8), reg(SP), 0x620A);                        // 6206 ADD #10,SP
        br(0x6274);                                          // 620A BR 6274
        return false;
    }
    jmp(0x620C);                                             // 607C JMP @#620C
    bit(imm(0x1F), reg(0), 0x6210);                          // 620C BIT #37,R0
    if (bne(0x6274, 0x6212)) return false;                   // 6210 BNE 6274
    mov(reg(0), reg(3), 0x6214);                             // 6212 MOV R0,R3
    bic(imm(0xFFDF), reg(3), 0x6218);                        // 6214 BIC #177737,R3
    mov(reg(3), reg(2), 0x621A);                             // 6218 MOV R3,R2
    tstb(at(ram::credits), 0x621E);                          // 621A TSTB @#credits
    if (!bne(0x6224, 0x6220)) mov(imm(32), reg(2), 0x6224);  // 621E BNE 6224; 6220 MOV #40,R2
    mov(reg(3), pre(SP), 0x6226);                            // 6224 MOV R3,-(SP)
    mov(reg(2), pre(SP), 0x6228);                            // 6226 MOV R2,-(SP)
    jsr(0x622C, CREDIT_MESSAGES);                            // 6228 JSR PC,@#5A7E
    mov(at(ram::dial_turn), reg(1), 0x6230);                 // 622C MOV @#dial_turn,R1
    if (!bpl(0x6234, 0x6232)) neg(reg(1), 0x6234);           // 6230 BPL 6234; 6232 NEG R1
    cmp(reg(1), imm(6), 0x6238);                             // 6234 CMP R1,#6
    if (!ble(0x6262, 0x623A)) {                              // 6238 BLE 6262
        cmpb(at(ram::attract_step), imm(1), 0x6240);         // 623A CMPB @#attract_step,#1
        if (!beq(0x6262, 0x6242)) {                          // 6240 BEQ 6262
            // a hard spin: the score step at once
            set_w(ram::game_over_timer, 0xFFFF, 0x6248);     // 6242 MOV #177777,@#game_over_timer
            clr_b(ram::attract_step, 0x624C);                // 6248 CLRB @#attract_step
            jsr(0x6250, INSTALL_INTERRUPTS_B);               // 624C JSR PC,@#820C
            bicb(imm(7), at(ram::attract_cycle), 0x6256);    // 6250 BICB #7,@#attract_cycle
            tst(at(ram::dial_turn), 0x625A);                 // 6256 TST @#dial_turn
            if (!bpl(0x6262, 0x625C))                        // 625A BPL 6262
                bisb(imm(2), at(ram::attract_cycle), 0x6262);  // 625C BISB #2,@#attract_cycle
        }
    }
    drop2(0x6262);                                           // 6262 CMP (SP)+,(SP)+
    br(0x6274);                                              // 6264 BR 6274
    return false;                                            // 6266-6273 unused
}

// B3:62F2-6413: the start of a turn (game_state 2) once the start countdown has run out or the
// skater stands on event 24 or 25. The first turn of a game also ends the countdown, waits 120
// frames and reports the start to the sound CPU. Ends at 6414, or leaves for it at 6308.
void start_of_turn() {
    tstb(at(ram::countdown_frames), 0x62F6);                 // 62F2 TSTB @#0F1E
    if (!beq(0x630C, 0x62F8)) {                              // 62F6 BEQ 630C
        cmpb(at(ram::tile_events), imm(24), 0x62FE);         // 62F8 CMPB @#tile_events,#30
        if (!beq(0x630C, 0x6300)) {                          // 62FE BEQ 630C
            cmpb(at(ram::tile_events), imm(25), 0x6306);     // 6300 CMPB @#tile_events,#31
            if (!beq(0x630C, 0x6308)) {                      // 6306 BEQ 630C
                jmp(0x6414);                                 // 6308 JMP @#6414
                return;
            }
        }
    }
    bool first = false;
    cmpb(at(ram::flow_mode), imm(5), 0x6312);                // 630C CMPB @#0F2B,#5
    if (beq(0x631A, 0x6314)) {                               // 6312 BEQ 631A
        first = true;
    } else {
        tstb(at(ram::game_mode_flag), 0x6318);               // 6314 TSTB @#game_mode_flag
        first = !bne(0x6384, 0x631A);                        // 6318 BNE 6384
    }
    if (first) {
        clr_b(ram::countdown_frames, 0x631E);                // 631A CLRB @#0F1E
        bisb(imm(0x10), at(ram::redraw_flags), 0x6324);      // 631E BISB #20,@#redraw_flags
        jsr(0x6328, DRAW_COUNTDOWN);                         // 6324 JSR PC,@#79D4
        cmpb(at(ram::tile_events), imm(25), 0x632E);         // 6328 CMPB @#tile_events,#31
        if (!beq(0x6334, 0x6330)) clr_b(ram::not_playing, 0x6334);  // 632E BEQ 6334; 6330 CLRB
        jsr(0x6338, INSTALL_INTERRUPTS_B);                   // 6334 JSR PC,@#820C
        mov(imm(120), pre(SP), 0x633C);                      // 6338 MOV #170,-(SP)
        jsr(0x6340, WAIT_FRAMES);                            // 633C JSR PC,@#8D74
        jsr(0x6344, WIPE_SCREEN_IN);                         // 6340 JSR PC,@#8FD0
        set_w(ram::palette_mailbox, LOAD_PLAYFIELD_PALETTE, 0x634A);  // 6344 MOV #DABA,@#0EB0
        jsr(0x634E, WAIT_VBLANK);                            // 634A JSR PC,@#8D50
        jsr(0x6352, SET_FLAG_01A4);                          // 634E JSR PC,@#8E6A
        mov(imm(TURN_START_REPORT), ind(SP), 0x6356);        // 6352 MOV #32,(SP)
        jsr(0x635A, SEND_SOUND_COMMAND);                     // 6356 JSR PC,@#8EA2
        jsr(0x635E, EXPECT_ANSWER_AA);                       // 635A JSR PC,@#8F50
        clr(ind(SP), 0x6360);                                // 635E CLR (SP)
        movb(at(ram::not_playing), ind(SP), 0x6364);         // 6360 MOVB @#not_playing,(SP)
        jsr(0x6368, SEND_SOUND_COMMAND);                     // 6364 JSR PC,@#8EA2
        jsr(0x636C, EXPECT_ANSWER_55);                       // 6368 JSR PC,@#8F62
        jsr(0x6370, CLEAR_FLAG_01A4);                        // 636C JSR PC,@#8E72
        drop(0x6370);                                        // 6370 TST (SP)+
        set_b(ram::layout_override, 1, 0x6378);              // 6372 MOVB #1,@#0F2D
        tstb(at(ram::not_playing), 0x637C);                  // 6378 TSTB @#not_playing
        if (!beq(0x6384, 0x637E)) set_b(ram::layout_override, 0xFF, 0x6384);  // 637C BEQ; 637E MOVB #377
    }
    // the start view: six words, the last pushed first
    push_w(TOWN_START_VIEW, 0x6388);                         // 6384 MOV @#564E,-(SP)
    push_w(TOWN_START_VIEW + 10, 0x638C);                    // 6388 MOV @#5658,-(SP)
    clr(pre(SP), 0x638E);                                    // 638C CLR -(SP)
    clr(pre(SP), 0x6390);                                    // 638E CLR -(SP)
    clr(pre(SP), 0x6392);                                    // 6390 CLR -(SP)
    bisb(at(TOWN_START_VIEW + 16), ind(SP), 0x6396);         // 6392 BISB @#565E,(SP)
    clr(pre(SP), 0x6398);                                    // 6396 CLR -(SP)
    bisb(at(TOWN_START_VIEW + 22), ind(SP), 0x639C);         // 6398 BISB @#5664,(SP)
    jsr(0x63A0, START_VIEW);                                 // 639C JSR PC,@#8328
    clr_b(ram::ticket_state_279, 0x63A4);                    // 63A0 CLRB @#0279
    mov(imm(3), ind(SP), 0x63A8);                            // 63A4 MOV #3,(SP)
    jsr(0x63AC, UPDATE_TICKET_BITS);                         // 63A8 JSR PC,@#55DE
    clr_b(ram::stage, 0x63B0);                               // 63AC CLRB @#0F2E
    clr(ind(SP), 0x63B2);                                    // 63B0 CLR (SP)
    jsr(0x63B6, ADD_TIME);                                   // 63B2 JSR PC,@#F028
    set_b(ram::stage, 1, 0x63BC);                            // 63B6 MOVB #1,@#0F2E
    jsr(0x63C0, SETUP_LEVEL_SLOTS);                          // 63BC JSR PC,@#D19C
    jsr(0x63C4, INSTALL_INTERRUPTS_A);                       // 63C0 JSR PC,@#81AA
    clr(ind(SP), 0x63C6);                                    // 63C4 CLR (SP)
    jsr(0x63CA, UPDATE_TABLE_0FB4);                          // 63C6 JSR PC,@#7DD6
    clr_b(ram::game_state, 0x63CE);                          // 63CA CLRB @#game_state
    clr_b(ram::equipment_bits, 0x63D2);                      // 63CE CLRB @#0ED7
    clr_b(ram::cash_state, 0x63D6);                          // 63D2 CLRB @#0ED8
    clr_b(ram::gates_open, 0x63DA);                          // 63D6 CLRB @#0EA4
    clr_b(ram::ticket_state, 0x63DE);                        // 63DA CLRB @#0ED6
    clr_b(ram::park_flow_bits, 0x63E2);                      // 63DE CLRB @#0F2A
    jsr(0x63E6, WIPE_SCREEN_OUT);                            // 63E2 JSR PC,@#8F74
    cmpb(at(ram::flow_mode), imm(5), 0x63EC);                // 63E6 CMPB @#0F2B,#5
    bool sound = beq(0x63F4, 0x63EE);                        // 63EC BEQ 63F4
    if (!sound) {
        tstb(at(ram::game_mode_flag), 0x63F2);               // 63EE TSTB @#game_mode_flag
        sound = !bne(0x63FC, 0x63F4);                        // 63F2 BNE 63FC
    }
    if (sound) {
        mov(imm(TURN_START_SOUND), ind(SP), 0x63F8);         // 63F4 MOV #104,(SP)
        jsr(0x63FC, QUEUE_SOUND);                            // 63F8 JSR PC,@#8E78
    }
    jsr(0x6400, DRAW_STATUS_LINE);                           // 63FC JSR PC,@#7446
    clr_w(ram::hint_timer, 0x6404);                          // 6400 CLR @#hint_timer
    tstb(at(ram::current_player), 0x6408);                   // 6404 TSTB @#current_player
    if (!bne(0x6410, 0x640A)) set_w(ram::hint_timer, 15, 0x6410);  // 6408 BNE 6410; 640A MOV #17
    add(imm(12), reg(SP), 0x6414);                           // 6410 ADD #14,SP
}

// B3:641E-653D: the park entry once terrain_event has flagged it: first the park's start
// screen, then, when its countdown has run out or the button is pressed at 9 or below, the
// panels erased, the countdown box removed, the time bar or time-out panel drawn and play
// resumed. Ends at 653E.
void park_entry() {
    tstb(at(ram::park_flow_bits), 0x6422);                   // 641E TSTB @#0F2A
    if (!bpl(0x642A, 0x6424)) {                              // 6422 BPL 642A
        jsr(0x6428, PARK_START_SCREEN);                      // 6424 JSR PC,@#71DA
        br(0x643E);                                          // 6428 BR 643E
        jmp(0x653E);                                         // 643E JMP @#653E
        return;
    }
    tstb(at(ram::countdown_frames), 0x642E);                 // 642A TSTB @#0F1E
    if (!beq(0x6442, 0x6430)) {                              // 642E BEQ 6442
        cmp(at(ram::park_countdown), imm(9), 0x6436);        // 6430 CMP @#0F1C,#11
        bool wait = bgt(0x643E, 0x6438);                     // 6436 BGT 643E
        if (!wait) {
            tstb(at(ram::input_bits), 0x643C);               // 6438 TSTB @#input_bits
            wait = !bmi(0x6442, 0x643E);                     // 643C BMI 6442
        }
        if (wait) {
            jmp(0x653E);                                     // 643E JMP @#653E
            return;
        }
    }
    clr_b(ram::countdown_frames, 0x6446);                    // 6442 CLRB @#0F1E
    clr_w(ram::park_countdown, 0x644A);                      // 6446 CLR @#0F1C
    clr_b(PARK_ENTRY_PENDING, 0x644E);                       // 644A CLRB @#0F36
    bitb(imm(0x3F), at(ram::park_flow_bits), 0x6454);        // 644E BITB #77,@#0F2A
    if (!bne(0x6468, 0x6456)) {                              // 6454 BNE 6468
        tstb(at(ram::game_mode_flag), 0x645A);               // 6456 TSTB @#game_mode_flag
        if (!beq(0x6468, 0x645C)) {                          // 645A BEQ 6468
            set_b(ram::status_flags, 2, 0x6462);             // 645C MOVB #2,@#status_flags
            set_w(ram::status_word, 180, 0x6468);            // 6462 MOV #264,@#status_word
        }
    }
    bicb(imm(0x10), at(ram::redraw_flags), 0x646E);          // 6468 BICB #20,@#redraw_flags
    jsr(0x6472, WAIT_VBLANK);                                // 646E JSR PC,@#8D50
    // the start-screen panels erased
    clr(pre(SP), 0x6474);                                    // 6472 CLR -(SP)
    mov(imm(1), pre(SP), 0x6478);                            // 6474 MOV #1,-(SP)
    mov(imm(2), reg(1), 0x647C);                             // 6478 MOV #2,R1
    do {
        mov(reg(1), reg(0), 0x647E);                         // 647C MOV R1,R0
        asl(reg(0), 0x6480);                                 // 647E ASL R0
        asl(reg(0), 0x6482);                                 // 6480 ASL R0
        asl(reg(0), 0x6484);                                 // 6482 ASL R0
        add(imm(PANEL_PARKS), reg(0), 0x6488);               // 6484 ADD #5E36,R0
        mov(reg(0), idx(SP, 2), 0x648C);                     // 6488 MOV R0,2(SP)
        jsr(0x6490, DRAW_TILE_BLOCK);                        // 648C JSR PC,@#EAD4
    } while (sob(1, 0x647C, 0x6492));                        // 6490 SOB R1,647C
    mov(imm(PANEL_START), idx(SP, 2), 0x6498);               // 6492 MOV #5DFE,2(SP)
    jsr(0x649C, DRAW_TILE_BLOCK);                            // 6498 JSR PC,@#EAD4
    jsr(0x64A0, DIFFICULTY_STEP);                            // 649C JSR PC,@#52FC
    asl(reg(0), 0x64A2);                                     // 64A0 ASL R0
    asl(reg(0), 0x64A4);                                     // 64A2 ASL R0
    asl(reg(0), 0x64A6);                                     // 64A4 ASL R0
    add(imm(PANEL_DIFFICULTY), reg(0), 0x64AA);              // 64A6 ADD #5E06,R0
    mov(reg(0), idx(SP, 2), 0x64AE);                         // 64AA MOV R0,2(SP)
    jsr(0x64B2, DRAW_TILE_BLOCK);                            // 64AE JSR PC,@#EAD4
    mov(imm(3), reg(1), 0x64B6);                             // 64B2 MOV #3,R1
    do {
        mov(reg(1), reg(0), 0x64B8);                         // 64B6 MOV R1,R0
        asl(reg(0), 0x64BA);                                 // 64B8 ASL R0
        asl(reg(0), 0x64BC);                                 // 64BA ASL R0
        asl(reg(0), 0x64BE);                                 // 64BC ASL R0
        add(imm(PANEL_PARKS), reg(0), 0x64C2);               // 64BE ADD #5E36,R0
        mov(reg(0), idx(SP, 2), 0x64C6);                     // 64C2 MOV R0,2(SP)
        jsr(0x64CA, DRAW_TILE_BLOCK);                        // 64C6 JSR PC,@#EAD4
        sub(imm(3), reg(1), 0x64CE);                         // 64CA SUB #3,R1
    } while (bpl(0x64B6, 0x64D0));                           // 64CE BPL 64B6
    clr_w(ram::park_countdown, 0x64D4);                      // 64D0 CLR @#0F1C
    clr_b(ram::countdown_frames, 0x64D8);                    // 64D4 CLRB @#0F1E
    bicb(imm(0x10), at(ram::redraw_flags), 0x64DE);          // 64D8 BICB #20,@#redraw_flags
    mov(imm(COUNTDOWN_BOX), pre(SP), 0x64E2);                // 64DE MOV #76FC,-(SP)
    mov(imm(1), pre(SP), 0x64E6);                            // 64E2 MOV #1,-(SP)
    jsr(0x64EA, MESSAGE_BOX);                                // 64E6 JSR PC,@#4D30
    tst(at(ram::player_timer), 0x64EE);                      // 64EA TST @#player_timer
    if (!beq(0x650E, 0x64F0)) {                              // 64EE BEQ 650E
        set_w(ram::text_attr, 0x4000, 0x64F6);               // 64F0 MOV #40000,@#text_attr
        mov(imm(PANEL_TIME_BAR), idx(SP, 2), 0x64FC);        // 64F6 MOV #5DEE,2(SP)
        clr(ind(SP), 0x64FE);                                // 64FC CLR (SP)
        jsr(0x6502, DRAW_TILE_BLOCK);                        // 64FE JSR PC,@#EAD4
        bisb(imm(0x04), at(ram::redraw_flags), 0x6508);      // 6502 BISB #4,@#redraw_flags
        jsr(0x650C, UPDATE_TIME_BAR);                        // 6508 JSR PC,@#78BE
        br(0x6520);                                          // 650C BR 6520
    } else {
        set_w(ram::text_attr, 0x6000, 0x6514);               // 650E MOV #60000,@#text_attr
        mov(imm(PANEL_TIME_OUT), idx(SP, 2), 0x651A);        // 6514 MOV #5F06,2(SP)
        clr(ind(SP), 0x651C);                                // 651A CLR (SP)
        jsr(0x6520, DRAW_TILE_BLOCK);                        // 651C JSR PC,@#EAD4
    }
    clr_b(ram::sound_level, 0x6524);                         // 6520 CLRB @#sound_level
    clr(pre(SP), 0x6526);                                    // 6524 CLR -(SP)
    jsr(0x652A, WAIT_FADE);                                  // 6526 JSR PC,@#DC24
    jsr(0x652E, SNAPSHOT_SKATER);                            // 652A JSR PC,@#7A9E
    jsr(0x6532, SAVE_FRAME_COUNTER);                         // 652E JSR PC,@#7AD2
    jsr(0x6536, INSTALL_INTERRUPTS_A);                       // 6532 JSR PC,@#81AA
    clr_b(ram::skater_state, 0x653A);                        // 6536 CLRB @#skater_state
    add(imm(10), reg(SP), 0x653E);                           // 653A ADD #12,SP
}


// B3:6000-6544, the rest of every pass of game_over_states, entered at `pc` (0x6000, 0x601E,
// 0x6062 or 0x62E6; any other value counts as 0x62E6). Ends with the pop of the local word and
// the RTS.
void game_over_tail(u16 pc) {
    if (pc == 0x6000 || pc == 0x601E) {
    resume_at(pc);
    if (pc == 0x6000) {
        jsr(0x6004, WAIT_VBLANK);                            // 6000 JSR PC,@#8D50
        set_b(ram::game_state, 4, 0x600A);                   // 6004 MOVB #4,@#game_state
        set_w(ram::palette_mailbox, LOAD_TEXT_PALETTE, 0x6010); // 600A MOV #DA74,@#0EB0
        jsr(0x6014, WAIT_VBLANK);                            // 6010 JSR PC,@#8D50
        clr_b(ram::attract_step, 0x6018);                    // 6014 CLRB @#attract_step
        clr_b(ram::attract_cycle, 0x601C);                   // 6018 CLRB @#attract_cycle
        br(0x605E);                                          // 601C BR 605E
    } else {
        cmpb(at(ram::flow_mode), imm(5), 0x6024);            // 601E CMPB @#0F2B,#5
        if (!bne(0x6034, 0x6026)) {                          // 6024 BNE 6034
            copy_b(ram::stage, ram::first_player_stage, 0x602C); // 6026 MOVB @#0F2E,@#0F2F
            set_b(ram::game_state, 7, 0x6032);               // 602C MOVB #7,@#game_state
            br(0x6054);                                      // 6032 BR 6054
        } else {
            set_b(ram::game_state, 0, 0x603A);               // 6034 MOVB #0,@#game_state
            cmpb(at(ram::flow_mode), imm(0), 0x6040);        // 603A CMPB @#0F2B,#0
            if (!beq(0x604A, 0x6042)) {                      // 6040 BEQ 604A
                set_b(ram::park_state, 1, 0x6048);           // 6042 MOVB #1,@#0F26
                br(0x6054);                                  // 6048 BR 6054
            } else {
                set_b(ram::park_state, 7, 0x6050);           // 604A MOVB #7,@#0F26
                decb(at(ram::circuit_parks), 0x6054);        // 6050 DECB @#0F30
            }
        }
        set_b(ram::flow_mode, 4, 0x605A);                    // 6054 MOVB #4,@#0F2B
        jsr(0x605E, SWAP_PLAYERS);                           // 605A JSR PC,@#E730
    }
    add(imm(4), reg(SP), 0x6062);                            // 605E ADD #4,SP
        pc = 0x6062;
    }
    if (pc == 0x6062) {
    resume_at(0x6062);
    cmpb(at(ram::game_state), imm(4), 0x6068);               // 6062 CMPB @#game_state,#4
    if (!beq(0x606E, 0x606A) || attract_mode())              // 6068 BEQ 606E
        jmp(0x6274);                                         // 606A JMP @#6274
    cmpb(at(ram::game_state), imm(6), 0x627A);               // 6274 CMPB @#game_state,#6
    if (!beq(0x6286, 0x627C)) {                              // 627A BEQ 6286
    cmpb(at(ram::game_state), imm(7), 0x6282);               // 627C CMPB @#game_state,#7
    if (!beq(0x6286, 0x6284)) {                              // 6282 BEQ 6286
        br(0x62E6);                                          // 6284 BR 62E6
        goto turn;
    }
    }
    jsr(0x628A, INSTALL_INTERRUPTS_B);                       // 6286 JSR PC,@#820C
    cmpb(at(ram::flow_mode), imm(4), 0x6290);                // 628A CMPB @#0F2B,#4
    if (!bcs(0x62B4, 0x6292)) {                              // 6290 BLO 62B4
    tstb(at(ram::game_mode_flag), 0x6296);                   // 6292 TSTB @#game_mode_flag
    if (!beq(0x62B4, 0x6298)) {                              // 6296 BEQ 62B4
        cmpb(at(ram::game_mode_flag), imm(1), 0x629E);       // 6298 CMPB @#game_mode_flag,#1
        if (!bne(0x62AE, 0x62A0)) {                          // 629E BNE 62AE
        cmpb(at(ram::flow_mode), imm(4), 0x62A6);            // 62A0 CMPB @#0F2B,#4
        if (!beq(0x62AE, 0x62A8))                            // 62A6 BEQ 62AE
            set_b(ram::flow_mode, 1, 0x62AE);                // 62A8 MOVB #1,@#0F2B
        }
        clr_b(ram::countdown_frames, 0x62B2);                // 62AE CLRB @#0F1E
        br(0x62E0);                                          // 62B2 BR 62E0
        goto set2;
    }
    }
    jsr(0x62B8, WIPE_SCREEN_IN);                             // 62B4 JSR PC,@#8FD0
    set_b(ram::current_player, 0, 0x62BE);                   // 62B8 MOVB #0,@#current_player
    cmpb(at(ram::game_state), imm(6), 0x62C4);               // 62BE CMPB @#game_state,#6
    if (!bne(0x62D0, 0x62C6)) {                              // 62C4 BNE 62D0
        clr_b(ram::game_mode_flag, 0x62CA);                  // 62C6 CLRB @#game_mode_flag
        clr_b(ram::flow_mode, 0x62CE);                       // 62CA CLRB @#0F2B
        br(0x62DC);                                          // 62CE BR 62DC
    } else {
        set_b(ram::game_mode_flag, 1, 0x62D6);               // 62D0 MOVB #1,@#game_mode_flag
        set_b(ram::flow_mode, 5, 0x62DC);                    // 62D6 MOVB #5,@#0F2B
    }
    jsr(0x62E0, START_GAME_TOWN);                            // 62DC JSR PC,@#654C
 set2:
    set_b(ram::game_state, 2, 0x62E6);                       // 62E0 MOVB #2,@#game_state
    } else {
        resume_at(0x62E6);
    }
turn:
    // start of a turn
    cmpb(at(ram::game_state), imm(2), 0x62EC);             // 62E6 CMPB @#game_state,#2
    if (beq(0x62F2, 0x62EE))                               // 62EC BEQ 62F2
        start_of_turn();
    else
        jmp(0x6414);                                       // 62EE JMP @#6414
    // park entry
    tstb(at(PARK_ENTRY_PENDING), 0x6418);                  // 6414 TSTB @#0F36
    if (bne(0x641E, 0x641A))                               // 6418 BNE 641E
        park_entry();
    else
        jmp(0x653E);                                       // 641A JMP @#653E
    // end of the pass
    jsr(0x6542, PARK_MODE_STEP);                           // 653E JSR PC,@#65FE
    drop(0x6542);                                          // 6542 TST (SP)+   local word
    rts();                                                 // 6544 RTS PC
}

// A7:5BB8: the game-flow state machine, run once per main-loop pass: the end of play (state 8),
// the continue offer (9) and the game-over sequence (5); every pass ends in game_over_tail. The
// local word reserved at entry is popped there. 0x5E54-0x5E93 is unused.
void game_over_states() {
    clr(pre(SP), 0x5BBA);                                    // 5BB8 CLR -(SP)   local word
    clr(reg(0), 0x5BBC);                                     // 5BBA CLR R0
    bisb(at(ram::game_state), reg(0), 0x5BC0);               // 5BBC BISB @#game_state,R0
    cmp(reg(0), imm(1), 0x5BC4);                             // 5BC0 CMP R0,#1
    if (!bhi(0x5BCA, 0x5BC6)) {                              // 5BC4 BHI 5BCA
        jmp(0x62E6);                                         // 5BC6 JMP @#62E6
        game_over_tail(0x62E6);
        return;
    }
    tst(at(ram::state_timer), 0x5BCE);                       // 5BCA TST @#state_timer
    if (!bne(0x5C62, 0x5BD0)) {                              // 5BCE BNE 5C62
    cmp(reg(0), imm(8), 0x5BD4);                             // 5BD0 CMP R0,#10
    if (!bne(0x5C62, 0x5BD6)) {                              // 5BD4 BNE 5C62
        // end of play
        jsr(0x5BDA, FLUSH_TEXT_LIST);                        // 5BD6 JSR PC,@#A8FE
        clr(reg(1), 0x5BDC);                                 // 5BDA CLR R1
        bisb(at(ram::switch_settings), reg(1), 0x5BE0);      // 5BDC BISB @#01F3,R1
        asr(reg(1), 0x5BE2);                                 // 5BE0 ASR R1
        asr(reg(1), 0x5BE4);                                 // 5BE2 ASR R1
        asr(reg(1), 0x5BE6);                                 // 5BE4 ASR R1
        asr(reg(1), 0x5BE8);                                 // 5BE6 ASR R1
        bic(imm(0xFFFC), reg(1), 0x5BEC);                    // 5BE8 BIC #177774,R1
        cmpb(at(ram::player_byte_027b), idx(1, CONTINUE_LIMIT_TABLE), 0x5BF2); // 5BEC CMPB @#027B,FE9E(R1)
        if (!blos(0x5BFC, 0x5BF4)) {                         // 5BF2 BLOS 5BFC
            set_b(ram::game_state, 5, 0x5BFA);               // 5BF4 MOVB #5,@#game_state
            br(0x5C62);                                      // 5BFA BR 5C62
        } else {
            jsr(0x5C00, CALL_CF5E_KEEP_BANKS);               // 5BFC JSR PC,@#E106
            jsr(0x5C04, INSTALL_INTERRUPTS_B);               // 5C00 JSR PC,@#820C
            jsr(0x5C08, READ_SWITCH_SETTINGS);               // 5C04 JSR PC,@#435A
            clr_w(ram::skater_speed, 0x5C0C);                // 5C08 CLR @#skater_speed
            mov(imm(0x70), pre(SP), 0x5C10);                 // 5C0C MOV #160,-(SP)
            jsr(0x5C14, QUEUE_SOUND);                        // 5C10 JSR PC,@#8E78
            mov(imm(0x76), ind(SP), 0x5C18);                 // 5C14 MOV #166,(SP)
            jsr(0x5C1C, QUEUE_SOUND);                        // 5C18 JSR PC,@#8E78
            mov(imm(0x53), ind(SP), 0x5C20);                 // 5C1C MOV #123,(SP)
            jsr(0x5C24, QUEUE_SOUND);                        // 5C20 JSR PC,@#8E78
            mov(imm(OFFER_BOX), ind(SP), 0x5C28);            // 5C24 MOV #7708,(SP)
            jsr(0x5C2C, RUN_TEXT_SCRIPT);                    // 5C28 JSR PC,@#A9FC
            mov(imm(PANEL_TIME_OUT), ind(SP), 0x5C30);       // 5C2C MOV #5F06,(SP)
            mov(imm(1), pre(SP), 0x5C34);                    // 5C30 MOV #1,-(SP)
            jsr(0x5C38, DRAW_TILE_BLOCK);                    // 5C34 JSR PC,@#EAD4
            set_w(ram::park_countdown, 10, 0x5C3E);          // 5C38 MOV #12,@#0F1C
            mov(imm(COUNTDOWN_BOX), ind(SP), 0x5C42);        // 5C3E MOV #76FC,(SP)
            clr(pre(SP), 0x5C44);                            // 5C42 CLR -(SP)
            jsr(0x5C48, MESSAGE_BOX);                        // 5C44 JSR PC,@#4D30
            bisb(imm(0x10), at(ram::redraw_flags), 0x5C4E);  // 5C48 BISB #20,@#redraw_flags
            jsr(0x5C52, DRAW_COUNTDOWN);                     // 5C4E JSR PC,@#79D4
            set_b(ram::countdown_frames, 60, 0x5C58);        // 5C52 MOVB #74,@#0F1E
            set_b(ram::game_state, 9, 0x5C5E);               // 5C58 MOVB #11,@#game_state
            add(imm(6), reg(SP), 0x5C62);                    // 5C5E ADD #6,SP
        }
    }
    }
    cmpb(at(ram::game_state), imm(9), 0x5C68);               // 5C62 CMPB @#game_state,#11
    if (!beq(0x5C6E, 0x5C6A)) {                              // 5C68 BEQ 5C6E
        jmp(0x5E46);                                         // 5C6A JMP @#5E46
    } else {
        // continue offer
        set_w(ram::text_attr, 0xE000, 0x5C74);               // 5C6E MOV #160000,@#text_attr
        cmpb(at(ram::countdown_frames), imm(60), 0x5C7A);    // 5C74 CMPB @#0F1E,#74
        if (!bne(0x5D46, 0x5C7C)) {                          // 5C7A BNE 5D46
            bit(imm(1), at(ram::park_countdown), 0x5C82);    // 5C7C BIT #1,@#0F1C
            if (!beq(0x5CA4, 0x5C84)) {                      // 5C82 BEQ 5CA4
                clr(reg(0), 0x5C86);                         // 5C84 CLR R0
                bisb(at(ram::switch_settings), reg(0), 0x5C8A); // 5C86 BISB @#01F3,R0
                bic(imm(0xFF3F), reg(0), 0x5C8E);            // 5C8A BIC #177477,R0
                cmp(reg(0), imm(0x80), 0x5C92);              // 5C8E CMP R0,#200
                if (!bne(0x5C9A, 0x5C94)) {                  // 5C92 BNE 5C9A
                    mov(imm(108), reg(0), 0x5C98);           // 5C94 MOV #154,R0
                    br(0x5C9E);                              // 5C98 BR 5C9E
                } else {
                    mov(imm(107), reg(0), 0x5C9E);           // 5C9A MOV #153,R0
                }
                jsr(0x5CA2, DRAW_STRING_LARGE);              // 5C9E JSR PC,@#8AB6
                br(0x5D46);                                  // 5CA2 BR 5D46
            } else {
                jsr(0x5CA8, READ_SWITCH_SETTINGS);           // 5CA4 JSR PC,@#435A
                clr(reg(0), 0x5CAA);                         // 5CA8 CLR R0
                bisb(at(ram::credits), reg(0), 0x5CAE);      // 5CAA BISB @#credits,R0
                asr(reg(0), 0x5CB0);                         // 5CAE ASR R0
                asr(reg(0), 0x5CB2);                         // 5CB0 ASR R0
                mov(reg(0), ind(SP), 0x5CB4);                // 5CB2 MOV R0,(SP)
                mov(imm(102), reg(0), 0x5CB8);               // 5CB4 MOV #146,R0
                jsr(0x5CBC, DRAW_STRING_LARGE);              // 5CB8 JSR PC,@#8AB6
                sub(imm(44), at(ram::text_cursor), 0x5CC2);  // 5CBC SUB #54,@#text_cursor
                mov(ind(SP), pre(SP), 0x5CC4);               // 5CC2 MOV (SP),-(SP)
                clr(pre(SP), 0x5CC6);                        // 5CC4 CLR -(SP)
                mov(imm(2), pre(SP), 0x5CCA);                // 5CC6 MOV #2,-(SP)
                mov(imm(1), pre(SP), 0x5CCE);                // 5CCA MOV #1,-(SP)
                clr(pre(SP), 0x5CD0);                        // 5CCE CLR -(SP)
                jsr(0x5CD4, PRINT_NUMBER_LARGE);             // 5CD0 JSR PC,@#BA9A
                add(imm(10), reg(SP), 0x5CD8);               // 5CD4 ADD #12,SP
                clr(reg(0), 0x5CDA);                         // 5CD8 CLR R0
                bisb(at(ram::credits), reg(0), 0x5CDE);      // 5CDA BISB @#credits,R0
                bic(imm(0xFFFC), reg(0), 0x5CE2);            // 5CDE BIC #177774,R0
                if (!beq(0x5D18, 0x5CE4)) {                  // 5CE2 BEQ 5D18
                    asl(reg(0), 0x5CE6);                     // 5CE4 ASL R0
                    clr(reg(1), 0x5CE8);                     // 5CE6 CLR R1
                    bisb(at(ram::credits + 1), reg(1), 0x5CEC); // 5CE8 BISB @#01FA,R1
                    bic(imm(0xFFFC), reg(1), 0x5CF0);        // 5CEC BIC #177774,R1
                    movb(idx(1, FRACTION_GLYPH_START), reg(1), 0x5CF4); // 5CF0 MOVB 5A49(R1),R1
                    add(reg(1), reg(0), 0x5CF6);             // 5CF4 ADD R1,R0
                    dec(reg(0), 0x5CF8);                     // 5CF6 DEC R0
                    dec(reg(0), 0x5CFA);                     // 5CF8 DEC R0
                    mov(reg(0), ind(SP), 0x5CFC);            // 5CFA MOV R0,(SP)
                    asl(reg(0), 0x5CFE);                     // 5CFC ASL R0
                    mov(at(ram::text_cursor), reg(1), 0x5D02); // 5CFE MOV @#text_cursor,R1
                    mov(idx(0, LARGE_FRACTION_GLYPHS), reg(2), 0x5D06); // 5D02 MOV 5A66(R0),R2
                    bis(at(ram::text_attr), reg(2), 0x5D0A); // 5D06 BIS @#text_attr,R2
                    mov(reg(2), ind(1), 0x5D0C);             // 5D0A MOV R2,(R1)
                    mov(idx(0, u16(LARGE_FRACTION_GLYPHS + 2)), reg(2), 0x5D10); // 5D0C MOV 5A68(R0),R2
                    bis(at(ram::text_attr), reg(2), 0x5D14); // 5D10 BIS @#text_attr,R2
                    mov(reg(2), idx(1, 128), 0x5D18);        // 5D14 MOV R2,200(R1)
                }
                clr(reg(0), 0x5D1A);                         // 5D18 CLR R0
                bisb(at(ram::credits), reg(0), 0x5D1E);      // 5D1A BISB @#credits,R0
                dec(reg(0), 0x5D20);                         // 5D1E DEC R0
                cmp(reg(0), imm(3), 0x5D24);                 // 5D20 CMP R0,#3
                if (!bhi(0x5D2C, 0x5D26)) {                  // 5D24 BHI 5D2C
                    mov(imm(105), reg(0), 0x5D2A);           // 5D26 MOV #151,R0
                    br(0x5D30);                              // 5D2A BR 5D30
                } else {
                    mov(imm(103), reg(0), 0x5D30);           // 5D2C MOV #147,R0
                }
                jsr(0x5D34, DRAW_STRING_LARGE);              // 5D30 JSR PC,@#8AB6
                tst(ind(SP), 0x5D36);                        // 5D34 TST (SP)
                if (!ble(0x5D3E, 0x5D38)) {                  // 5D36 BLE 5D3E
                    mov(imm(106), reg(0), 0x5D3C);           // 5D38 MOV #152,R0
                    br(0x5D42);                              // 5D3C BR 5D42
                } else {
                    mov(imm(104), reg(0), 0x5D42);           // 5D3E MOV #150,R0
                }
                jsr(0x5D46, DRAW_STRING_LARGE);              // 5D42 JSR PC,@#8AB6
            }
        }
        tstb(at(ram::countdown_frames), 0x5D4A);             // 5D46 TSTB @#0F1E
        if (!bne(0x5D70, 0x5D4C)) {                          // 5D4A BNE 5D70
            mov(imm(OFFER_BOX), pre(SP), 0x5D50);            // 5D4C MOV #7708,-(SP)
            mov(imm(1), pre(SP), 0x5D54);                    // 5D50 MOV #1,-(SP)
            jsr(0x5D58, MESSAGE_BOX);                        // 5D54 JSR PC,@#4D30
            clr_w(ram::park_countdown, 0x5D5C);              // 5D58 CLR @#0F1C
            bisb(imm(0x10), at(ram::redraw_flags), 0x5D62);  // 5D5C BISB #20,@#redraw_flags
            jsr(0x5D66, DRAW_COUNTDOWN);                     // 5D62 JSR PC,@#79D4
            set_b(ram::game_state, 5, 0x5D6C);               // 5D66 MOVB #5,@#game_state
            drop2(0x5D6C);                                   // 5D6C CMP (SP)+,(SP)+
            br(0x5E46);                                      // 5D6E BR 5E46
            goto state5;
        }
        cmp(at(ram::park_countdown), imm(9), 0x5D76);        // 5D70 CMP @#0F1C,#11
        if (!bgt(0x5E46, 0x5D78)) {                          // 5D76 BGT 5E46
            jsr(0x5D7C, QUERY_ON_BUTTON_PRESS);              // 5D78 JSR PC,@#E78E
            tst(reg(0), 0x5D7E);                             // 5D7C TST R0
            if (!beq(0x5E46, 0x5D80)) {                      // 5D7E BEQ 5E46
                // the continue is taken
                clr_w(ram::park_countdown, 0x5D84);          // 5D80 CLR @#0F1C
                clr_b(ram::countdown_frames, 0x5D88);        // 5D84 CLRB @#0F1E
                bicb(imm(0x10), at(ram::redraw_flags), 0x5D8E); // 5D88 BICB #20,@#redraw_flags
                incb(at(ram::player_byte_027b), 0x5D92);     // 5D8E INCB @#027B
                mov(imm(OFFER_BOX), pre(SP), 0x5D96);        // 5D92 MOV #7708,-(SP)
                mov(imm(1), pre(SP), 0x5D9A);                // 5D96 MOV #1,-(SP)
                jsr(0x5D9E, MESSAGE_BOX);                    // 5D9A JSR PC,@#4D30
                mov(imm(COUNTDOWN_BOX), idx(SP, 2), 0x5DA4); // 5D9E MOV #76FC,2(SP)
                jsr(0x5DA8, MESSAGE_BOX);                    // 5DA4 JSR PC,@#4D30
                set_w(ram::text_attr, 0x4000, 0x5DAE);       // 5DA8 MOV #40000,@#text_attr
                mov(imm(PANEL_TIME_BAR), pre(SP), 0x5DB2);   // 5DAE MOV #5DEE,-(SP)
                clr(pre(SP), 0x5DB4);                        // 5DB2 CLR -(SP)
                jsr(0x5DB8, DRAW_TILE_BLOCK);                // 5DB4 JSR PC,@#EAD4
                clr(ind(SP), 0x5DBA);                        // 5DB8 CLR (SP)
                jsr(0x5DBE, ADD_TIME);                       // 5DBA JSR PC,@#F028
                tstb(at(ram::park_tickets), 0x5DC2);         // 5DBE TSTB @#park_tickets
                if (!bne(0x5E3A, 0x5DC4)) {                  // 5DC2 BNE 5E3A
                    mov(imm(1), ind(SP), 0x5DC8);            // 5DC4 MOV #1,(SP)
                    jsr(0x5DCC, ADD_TICKETS);                // 5DC8 JSR PC,@#72CA
                    mov(imm(ram::player_words_024c + 2), reg(1), 0x5DD0); // 5DCC MOV #24E,R1
                    mov(imm(ram::player_words_024c), reg(2), 0x5DD4); // 5DD0 MOV #24C,R2
                    mov(at(ram::player_score + 2), reg(3), 0x5DD8); // 5DD4 MOV @#0240,R3
                    mov(at(ram::player_score), reg(4), 0x5DDC); // 5DD8 MOV @#023E,R4
                    jsr(0x5DE0, SUB32);                      // 5DDC JSR PC,@#80D0
                    tst(at(ram::player_words_024c + 2), 0x5DE4); // 5DE0 TST @#024E
                    if (!bmi(0x5DEE, 0x5DE6)) {              // 5DE4 BMI 5DEE
                    if (bne(0x5E3A, 0x5DE8)) goto ints;      // 5DE6 BNE 5E3A
                    tst(at(ram::player_words_024c), 0x5DEC); // 5DE8 TST @#024C
                    if (bne(0x5E3A, 0x5DEE)) goto ints;      // 5DEC BNE 5E3A
                    }
                    copy_w(ram::player_stats, ram::player_words_024c, 0x5DF4); // 5DEE MOV @#0244,@#024C
                    copy_w(ram::player_stats + 2, ram::player_words_024c + 2, 0x5DFA); // 5DF4 MOV @#0246,@#024E
                    bisb(imm(0x02), at(ram::redraw_flags), 0x5E00); // 5DFA BISB #2,@#redraw_flags
                    cmpb(at(ram::player_flags), imm(4), 0x5E06); // 5E00 CMPB @#player_flags,#4
                    if (!bcc(0x5E0C, 0x5E08))                // 5E06 BHIS 5E0C
                        incb(at(ram::player_flags), 0x5E0C); // 5E08 INCB @#player_flags
                    clr(reg(0), 0x5E0E);                     // 5E0C CLR R0
                    bisb(at(ram::player_flags), reg(0), 0x5E12); // 5E0E BISB @#player_flags,R0
                    clr(reg(1), 0x5E14);                     // 5E12 CLR R1
                    bisb(at(ram::game_options), reg(1), 0x5E18); // 5E14 BISB @#0FE3,R1
                    add(reg(1), reg(0), 0x5E1A);             // 5E18 ADD R1,R0
                    asl(reg(0), 0x5E1C);                     // 5E1A ASL R0
                    mov(idx(0, TICKET_SCORE_STEPS), reg(4), 0x5E20); // 5E1C MOV 5212(R0),R4
                    clr(reg(3), 0x5E22);                     // 5E20 CLR R3
                    mov(imm(ram::player_stats + 2), reg(1), 0x5E26); // 5E22 MOV #246,R1
                    mov(imm(ram::player_stats), reg(2), 0x5E2A); // 5E26 MOV #244,R2
                    jsr(0x5E2E, ADD32);                      // 5E2A JSR PC,@#80C8
                    copy_w(ram::player_stats + 2, ram::score_threshold + 2, 0x5E34); // 5E2E MOV @#0246,@#024A
                    copy_w(ram::player_stats, ram::score_threshold, 0x5E3A); // 5E34 MOV @#0244,@#0248
                }
            ints:
                jsr(0x5E3E, INSTALL_INTERRUPTS_A);           // 5E3A JSR PC,@#81AA
                clr_b(ram::game_state, 0x5E42);              // 5E3E CLRB @#game_state
                add(imm(8), reg(SP), 0x5E46);                // 5E42 ADD #10,SP
            }
        }
    }
state5:
    cmpb(at(ram::game_state), imm(5), 0x5E4C);               // 5E46 CMPB @#game_state,#5
    if (!beq(0x5E94, 0x5E4E)) {                              // 5E4C BEQ 5E94
        jmp(0x6062);                                         // 5E4E JMP @#6062
        game_over_tail(0x6062);
        return;
    }
    resume_at(0x5E94);  // bytes up to here unused
    // game-over sequence
    mov(imm(OFFER_BOX), pre(SP), 0x5E98);                    // 5E94 MOV #7708,-(SP)
    mov(imm(1), pre(SP), 0x5E9C);                            // 5E98 MOV #1,-(SP)
    jsr(0x5EA0, MESSAGE_BOX);                                // 5E9C JSR PC,@#4D30
    mov(imm(0x05), ind(SP), 0x5EA4);                         // 5EA0 MOV #5,(SP)
    jsr(0x5EA8, QUEUE_SOUND);                                // 5EA4 JSR PC,@#8E78
    jsr(0x5EAC, INSTALL_INTERRUPTS_B);                       // 5EA8 JSR PC,@#820C
    mov(imm(GAME_OVER_SCRIPT), ind(SP), 0x5EB0);             // 5EAC MOV #76E0,(SP)
    jsr(0x5EB4, RUN_TEXT_SCRIPT);                            // 5EB0 JSR PC,@#A9FC
    tstb(at(ram::not_playing), 0x5EB8);                      // 5EB4 TSTB @#not_playing
    if (!bne(0x5EDA, 0x5EBA)) {                              // 5EB8 BNE 5EDA
        clr(reg(0), 0x5EBC);                                 // 5EBA CLR R0
        bisb(at(ram::switch_settings), reg(0), 0x5EC0);      // 5EBC BISB @#01F3,R0
        bic(imm(0xFFCF), reg(0), 0x5EC4);                    // 5EC0 BIC #177717,R0
        cmp(reg(0), imm(0x10), 0x5EC8);                      // 5EC4 CMP R0,#20
        if (!beq(0x5EDA, 0x5ECA)) {                          // 5EC8 BEQ 5EDA
            mov(imm(FINAL_SCORE_SCRIPT), ind(SP), 0x5ECE);   // 5ECA MOV #78EC,(SP)
            jsr(0x5ED2, RUN_TEXT_SCRIPT);                    // 5ECE JSR PC,@#A9FC
            mov(imm(120), ind(SP), 0x5ED6);                  // 5ED2 MOV #170,(SP)
            jsr(0x5EDA, WAIT_FRAMES);                        // 5ED6 JSR PC,@#8D74
        }
    }
    mov(imm(120), ind(SP), 0x5EDE);                          // 5EDA MOV #170,(SP)
    jsr(0x5EE2, WAIT_FRAMES);                                // 5EDE JSR PC,@#8D74
    tst(at(ram::player_cash), 0x5EE6);                       // 5EE2 TST @#player_cash
    if (!ble(0x5F42, 0x5EE8)) {                              // 5EE6 BLE 5F42
        mov(imm(FINAL_SCORE_SCRIPT), idx(SP, 2), 0x5EEE);    // 5EE8 MOV #78EC,2(SP)
        mov(imm(1), ind(SP), 0x5EF2);                        // 5EEE MOV #1,(SP)
        jsr(0x5EF6, MESSAGE_BOX);                            // 5EF2 JSR PC,@#4D30
        mov(imm(CASH_SCRIPT), ind(SP), 0x5EFA);              // 5EF6 MOV #76E8,(SP)
        jsr(0x5EFE, RUN_TEXT_SCRIPT);                        // 5EFA JSR PC,@#A9FC
        for (;;) {
            tst(at(ram::player_cash), 0x5F02);               // 5EFE TST @#player_cash
            if (beq(0x5F3A, 0x5F04)) break;                  // 5F02 BEQ 5F3A
            dec(at(ram::player_cash), 0x5F08);               // 5F04 DEC @#player_cash
            mov(imm(10), ind(SP), 0x5F0C);                   // 5F08 MOV #12,(SP)
            jsr(0x5F10, ADD_SCORE);                          // 5F0C JSR PC,@#EF24
            cmp(at(ram::player_cash), imm(10), 0x5F16);      // 5F10 CMP @#player_cash,#12
            if (!ble(0x5F26, 0x5F18)) {                      // 5F16 BLE 5F26
                sub(imm(10), at(ram::player_cash), 0x5F1E);  // 5F18 SUB #12,@#player_cash
                mov(imm(100), ind(SP), 0x5F22);              // 5F1E MOV #144,(SP)
                jsr(0x5F26, ADD_SCORE);                      // 5F22 JSR PC,@#EF24
            }
            set_b(ram::redraw_flags, 9, 0x5F2C);             // 5F26 MOVB #11,@#redraw_flags
            jsr(0x5F30, UPDATE_STATUS_DISPLAY);              // 5F2C JSR PC,@#77B4
            mov(imm(1), ind(SP), 0x5F34);                    // 5F30 MOV #1,(SP)
            jsr(0x5F38, WAIT_FRAMES);                        // 5F34 JSR PC,@#8D74
            br(0x5EFE);                                      // 5F38 BR 5EFE
        }
        mov(imm(60), ind(SP), 0x5F3E);                       // 5F3A MOV #74,(SP)
        jsr(0x5F42, WAIT_FRAMES);                            // 5F3E JSR PC,@#8D74
    }
    jsr(0x5F46, END_OF_PARK_SCREEN);                         // 5F42 JSR PC,@#6E92
    tstb(at(ram::game_mode_flag), 0x5F4A);                   // 5F46 TSTB @#game_mode_flag
    if (!beq(0x5F58, 0x5F4C)) {                              // 5F4A BEQ 5F58
        cmpb(at(ram::flow_mode), imm(4), 0x5F52);  // 5F4C CMPB @#0F2B,#4
        if (!beq(0x5F58, 0x5F54)) {                          // 5F52 BEQ 5F58
            jmp(0x601E);                                     // 5F54 JMP @#601E
            game_over_tail(0x601E);
            return;
        }
    }
    jsr(0x5F5C, SET_FLAG_01A4);                              // 5F58 JSR PC,@#8E6A
    mov(imm(0x0E), ind(SP), 0x5F60);                         // 5F5C MOV #16,(SP)
    jsr(0x5F64, SEND_SOUND_COMMAND);                         // 5F60 JSR PC,@#8EA2
    jsr(0x5F68, EXPECT_ANSWER_AA);                           // 5F64 JSR PC,@#8F50
    tstb(at(ram::current_player), 0x5F6C);                   // 5F68 TSTB @#current_player
    if (!beq(0x5F78, 0x5F6E)) {                              // 5F6C BEQ 5F78
        movb(at(ram::first_player_stage), reg(0), 0x5F72);   // 5F6E MOVB @#0F2F,R0
        movb(at(ram::stage), reg(1), 0x5F76);           // 5F72 MOVB @#0F2E,R1
        br(0x5F80);                                          // 5F76 BR 5F80
    } else {
        movb(at(ram::stage), reg(0), 0x5F7C);           // 5F78 MOVB @#0F2E,R0
        movb(at(ram::first_player_stage), reg(1), 0x5F80);   // 5F7C MOVB @#0F2F,R1
    }
    dec(reg(0), 0x5F82);                                     // 5F80 DEC R0
    mov(reg(0), ind(SP), 0x5F84);                            // 5F82 MOV R0,(SP)
    jsr(0x5F88, SEND_SOUND_COMMAND);                         // 5F84 JSR PC,@#8EA2
    dec(reg(1), 0x5F8A);                                     // 5F88 DEC R1
    mov(reg(1), ind(SP), 0x5F8C);                            // 5F8A MOV R1,(SP)
    jsr(0x5F90, SEND_SOUND_COMMAND);                         // 5F8C JSR PC,@#8EA2
    jsr(0x5F94, EXPECT_ANSWER_55);                           // 5F90 JSR PC,@#8F62
    jsr(0x5F98, CLEAR_FLAG_01A4);                            // 5F94 JSR PC,@#8E72
    set_b(ram::not_playing, 1, 0x5F9E);                      // 5F98 MOVB #1,@#not_playing
    tstb(at(ram::game_mode_flag), 0x5FA2);                   // 5F9E TSTB @#game_mode_flag
    if (!beq(0x5FBA, 0x5FA4)) {                              // 5FA2 BEQ 5FBA
        cmp(at(u16(ram::other_player_score + 2)), at(u16(ram::player_score + 2)), 0x5FAA); // 5FA4 CMP @#027E,@#0240
        if (!bgt(0x5FB6, 0x5FAC)) {                          // 5FAA BGT 5FB6
            if (bne(0x5FBA, 0x5FAE)) goto hs;                // 5FAC BNE 5FBA
            cmp(at(ram::other_player_score), at(ram::player_score), 0x5FB4); // 5FAE CMP @#027C,@#023E
            if (ble(0x5FBA, 0x5FB6)) goto hs;                // 5FB4 BLE 5FBA
        }
        jsr(0x5FBA, SWAP_PLAYERS);                           // 5FB6 JSR PC,@#E730
    }
hs:
    clr(reg(1), 0x5FBC);                                     // 5FBA CLR R1
    bisb(at(ram::game_mode_flag), reg(1), 0x5FC0);           // 5FBC BISB @#game_mode_flag,R1
    inc(reg(1), 0x5FC2);                                     // 5FC0 INC R1
    do {
        jsr(0x5FC6, READ_HIGH_SCORES);                       // 5FC2 JSR PC,@#4476
        push_w(u16(ram::player_score + 2), 0x5FCA);          // 5FC6 MOV @#0240,-(SP)
        push_w(ram::player_score, 0x5FCE);                   // 5FCA MOV @#023E,-(SP)
        clr(pre(SP), 0x5FD0);                                // 5FCE CLR -(SP)
        jsr(0x5FD4, ENTER_HIGH_SCORE);                       // 5FD0 JSR PC,@#45B0
        clr(idx(SP, 4), 0x5FD8);                             // 5FD4 CLR 4(SP)
        mov(at(ram::player_score2), idx(SP, 2), 0x5FDE);     // 5FD8 MOV @#0242,2(SP)
        mov(imm(15), ind(SP), 0x5FE2);                       // 5FDE MOV #17,(SP)
        jsr(0x5FE6, ENTER_HIGH_SCORE);                       // 5FE2 JSR PC,@#45B0
        add(imm(6), reg(SP), 0x5FEA);                        // 5FE6 ADD #6,SP
        tstb(at(ram::game_mode_flag), 0x5FEE);               // 5FEA TSTB @#game_mode_flag
        if (!beq(0x5FF4, 0x5FF0))                            // 5FEE BEQ 5FF4
            jsr(0x5FF4, SWAP_PLAYERS);                       // 5FF0 JSR PC,@#E730
    } while (sob(1, 0x5FC2, 0x5FF6));                        // 5FF4 SOB R1,5FC2
    set_w(ram::game_over_timer, 0xFFF6, 0x5FFC);             // 5FF6 MOV #177766,@#game_over_timer
    clr_b(ram::flow_mode, 0x6000);                 // 5FFC CLRB @#0F2B
    game_over_tail(0x6000);
}

}  // namespace

// Registration table of this file's routines.
const Routine* routines_banka(int& count) {
    static const Routine table[] = {
        {"A5", 0x438C, "step_map_column", step_map_column, nullptr, 0, 0},
        {"A5", 0x42BC, "step_map_row", nullptr, step_map_row, REGISTER, 0},
        {"A5", 0x41CE, "draw_map_strip", nullptr, draw_map_strip, REGISTER, 0},
        {"A5", 0x4000, "init_map_view", init_map_view, nullptr, 0, 0},
        {"A5", 0x48CC, "update_map_slots", nullptr, update_map_slots, REGISTER, 0},
        {"A5", 0x5D08, "stop_effect_sound", stop_effect_sound, nullptr, 0, 0},
        {"A5", 0x5B46, "rolling_sound", rolling_sound, nullptr, 0, 0},
        {"A5", 0x5BD2, "town_music", nullptr, town_music, REGISTER | WAITS, 0},
        {"A5", 0x4984, "draw_text_block_3x3", draw_text_block_3x3, nullptr, 0, 0},
        {"A5", 0x51EE, "slope_height", slope_height, nullptr, 0, 0},
        {"A7", 0x4098, "move_objects_0_3", nullptr, move_objects_0_3, REGISTER, 0},
        {"A7", 0x410C, "project_speed", project_speed, nullptr, 0, 0},
        {"A7", 0x4F98, "direction_from_object7", direction_from_object7, nullptr, 0, 0},
        {"A7", 0x4ECC, "hold_object", hold_object, nullptr, 0, 0},
        {"A7", 0x4D30, "message_box", message_box, nullptr, 0, 0},
        {"A7", 0x4B84, "expire_messages", nullptr, expire_messages, REGISTER, 0},
        {"A7", 0x4C28, "show_next_message", nullptr, show_next_message, REGISTER, 0},
        {"A7", 0x5A7E, "credit_messages", credit_messages, nullptr, 0, 0},
        {"A7", 0x5018, "chaser_step", chaser_step, nullptr, 0, 0},
        {"A7", 0x5248, "shop_purchase", shop_purchase, nullptr, 0, 0},
        {"A7", 0x43C0, "insert_high_score", insert_high_score, nullptr, 0, 0},
        {"A7", 0x5684, "find_collision", find_collision, nullptr, 0, 0},
        {"A7", 0x50F8, "fallen_skater", nullptr, fallen_skater, REGISTER, 0},
        {"A7", 0x4B3E, "poll_sound_status", poll_sound_status, nullptr, WAITS, 0},
        {"A5", 0x454A, "scan_zone_switches", nullptr, scan_zone_switches, REGISTER, 0},
        {"A7", 0x538E, "terrain_event", terrain_event, nullptr, 0, 0},
        {"A7", 0x572A, "shapes_touch", nullptr, shapes_touch, REGISTER, 0},
        {"A7", 0x4B00, "reset_sound_cpu", reset_sound_cpu, nullptr, WAITS, 0},
        {"A7", 0x435A, "read_switch_settings", read_switch_settings, nullptr, WAITS, 0},
        {"A7", 0x4476, "read_high_scores", read_high_scores, nullptr, WAITS, 0},
        {"A7", 0x4516, "show_high_scores", show_high_scores, nullptr, WAITS, 0},
        {"A7", 0x419A, "start_game", nullptr, start_game, REGISTER | WAITS, 0},
        {"A5", 0x5844, "slope_event", slope_event, nullptr, 0, 0},
        {"A5", 0x58D0, "downhill_zone", nullptr, downhill_zone, REGISTER, 0},
        {"A5", 0x5A50, "downhill_height", nullptr, downhill_height, REGISTER, 0},
        {"A5", 0x5388, "trick_facing", trick_facing, nullptr, 0, 0},
        {"A5", 0x543E, "next_trick_frame", next_trick_frame, nullptr, 0, 0},
        {"A5", 0x53A8, "trick_landing", trick_landing, nullptr, 0, 0},
        {"A5", 0x5462, "trick_step", trick_step, nullptr, 0, 0},
        {"A5", 0x5264, "start_trick", start_trick, nullptr, 0, 0},
        {"A5", 0x54CE, "trick_moves", trick_moves, nullptr, 0, 0},
        {"A7", 0x4A66, "velocity_direction", velocity_direction, nullptr, 0, 0},
        {"A5", 0x4A2A, "skater_physics", nullptr, skater_physics, REGISTER, 0},
        {"A7", 0x45B0, "enter_high_score", enter_high_score, nullptr, WAITS, 0},
        {"A7", 0x5BB8, "game_over_states", nullptr, game_over_states, REGISTER | WAITS, 0},
    };
    count = static_cast<int>(std::size(table));
    return table;
}

}  // namespace logic
