// Bank A routines: the registration table and window A's dispatch by page, the town's music and
// the rolling and effect sounds, speed projection, velocity direction and object motion, the
// crash slide, the slope tables and the downhill course.
#include "banka_support.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

namespace {

using namespace banka;

constexpr u16 TOWN_MUSIC = 0x5BD2;
constexpr u16 ROLLING_SOUND = 0x5B46;
constexpr u16 STOP_EFFECT_SOUND = 0x5D08;
constexpr u16 PROJECT_SPEED = 0x410C;
constexpr u16 VELOCITY_DIRECTION = 0x4A66;
constexpr u16 MOVE_OBJECTS_0_3 = 0x4098;
constexpr u16 FALLEN_SKATER = 0x50F8;
constexpr u16 SLOPE_HEIGHT = 0x51EE;
constexpr u16 SLOPE_EVENT = 0x5844;
constexpr u16 DOWNHILL_ZONE = 0x58D0;
constexpr u16 DOWNHILL_HEIGHT = 0x5A50;

// ---------------------------------------------------------------------------------------------
// Registration and dispatch

TEST(BankATable, RecordsOnceEachInTheirPages) {
    int count = 0, again = 0;
    const logic::Routine* table = logic::routines_banka(count);
    EXPECT_EQ(logic::routines_banka(again), table);
    EXPECT_EQ(again, count);
    ASSERT_GE(count, 31);
    ASSERT_LE(count, 45);
    const std::map<std::string, int> flags = {
        {"town_music", 6},         {"start_game", 6},        {"game_over_states", 6},
        {"poll_sound_status", 4},  {"reset_sound_cpu", 4},   {"read_switch_settings", 4},
        {"read_high_scores", 4},   {"show_high_scores", 4},  {"enter_high_score", 4}};
    std::set<std::string> keys;
    for (int i = 0; i < count; ++i) {
        const logic::Routine& r = table[i];
        const std::string seg = r.segment;
        EXPECT_TRUE(seg == "A5" || seg == "A7") << r.name;
        EXPECT_TRUE(r.address >= 0x4000 && r.address < 0x6000) << r.name;
        EXPECT_NE(!r.fn, !r.fn_void) << r.name;
        const auto f = flags.find(r.name);
        EXPECT_EQ(r.flags, f != flags.end() ? f->second : r.fn_void ? 2 : 0) << r.name;
        EXPECT_EQ(r.cycles, 0) << r.name;
        EXPECT_TRUE(keys.insert(std::to_string(r.address)).second) << r.name;  // no address twice
    }
}

// One address, two pages: the routine of the page that window A holds runs.
TEST_F(BankA, WindowARunsTheRoutineOfItsPage) {
    h.stand_in("A7", TOWN_MUSIC);
    h.set_ram8(ram::level, 1);  // town_music returns at once outside the town
    run(TOWN_MUSIC);
    EXPECT_EQ(h.count(TOWN_MUSIC), 0);
    page(PAGE_A7);
    run(TOWN_MUSIC);
    EXPECT_EQ(h.count(TOWN_MUSIC), 1);
}

TEST(BankADeathTest, APageWithoutTheRoutineStops) {
    EXPECT_DEATH(
        {
            testsupport::LogicHarness h;
            h.select_banks(PAGE_A7, PHYSICS);
            T.r[6] = STACK_TOP;
            h.call(TOWN_MUSIC);
        },
        "FATAL: the main program reached code that is neither rewritten nor translated at "
        "PC=5BD2 \\(bank A=7");
}

// ---------------------------------------------------------------------------------------------
// Town music, effect and rolling sounds

TEST_F(BankA, RollingSoundFollowsTheSpeedInStepsOf27) {
    struct Case {
        s16 level, speed, new_level;
        int command;  // -1: none
    };
    const Case cases[] = {
        {0, 49, 0, -1},   {0, 50, 27, 0x46},  {27, 120, 54, 0x48}, {54, -60, 54, -1},
        {27, 0, 27, -1},  {81, 10, 0, 0x53},  {81, 200, 108, 0x48}, {200, 130, 173, 0x49},
        {-30, 40, -3, 0x46}, {27, -127, 54, 0x48}, {100, 20, 0, 0x53},
    };
    for (const Case& c : cases) {
        sounds.clear();
        h.set_ram16(ram::rolling_sound_level, u16(c.level));
        h.set_ram16(ram::skater_speed, u16(c.speed));
        T.r[1] = 0x1111;
        T.r[2] = 0x2222;
        T.r[3] = 0x3333;
        run(ROLLING_SOUND);
        EXPECT_EQ(s16(h.ram16(ram::rolling_sound_level)), c.new_level) << c.level << " " << c.speed;
        EXPECT_EQ(sounds, c.command < 0 ? std::vector<u8>{} : std::vector<u8>{u8(c.command)})
            << c.level << " " << c.speed;
        EXPECT_EQ(T.r[1], 0x1111);
        EXPECT_EQ(T.r[3], 0x3333);
    }
    // Down or in a jump or kick: nothing.
    h.set_ram16(ram::skater_speed, 500);
    h.set_ram8(ram::skater_move_flags, 1);
    sounds.clear();
    run(ROLLING_SOUND);
    h.set_ram8(ram::skater_move_flags, 0);
    h.set_ram8(ram::skater_state, 1);
    run(ROLLING_SOUND);
    EXPECT_TRUE(sounds.empty());
}

class TownMusic : public BankA {
protected:
    u8 answer = 1;      // the sound CPU's answer to command 0x0D
    u8 random = 0;
    std::vector<u8> sent;

    void SetUp() override {
        BankA::SetUp();
        h.select_banks(PAGE_A5, 0x1C00);
        for (int a = 0; a < 14; ++a) h.image.window8(PAGE_A5, u16(0x5AF6 + a), u8(0x20 + a));
        for (int k = 0; k < 8; ++k) {
            h.image.window8(PAGE_A5, u16(0x5B04 + k), u8(0x30 + k));
            h.image.fixed16(u16(0xFC7C + 2 * k), u16(1 << k));
        }
        h.stand_in("F", 0x8EA2, [this] { sent.push_back(u8(t11rt::rw(T.r[6] + 2u))); });
        h.stand_in("F", 0x8ED2, [this] { T.r[0] = answer; });
        h.stand_in("F", 0x8F62);
        h.stand_in("F", 0x9152, [this] { T.r[0] = random; });
        h.stand_in("F", 0xC98E);
        h.set_ram8(ram::music_state, 0xFF);
        h.set_ram16(ram::frame_count, 0x0120);
    }
    void view(s16 x, s16 y) {
        h.set_ram16(ram::view_window, u16(x));
        h.set_ram16(ram::view_window + 4, u16(y));
    }
};

TEST_F(TownMusic, AreaTuneFollowsTheView) {
    struct Case {
        s16 x, y;
        int area;
    };
    const Case cases[] = {{144, 5, 0}, {192, 5, 3}, {144, 9, 8}, {100, 20, 13},
                          {100, -3, 8}, {96, 4, 3}, {400, 5, 13}};
    for (const Case& c : cases) {
        h.set_ram8(ram::music_state, 0xFF);
        sounds.clear();
        view(c.x, c.y);
        run(TOWN_MUSIC);
        EXPECT_EQ(sounds, std::vector<u8>{u8(0x20 + c.area)}) << c.x << "," << c.y;
        EXPECT_EQ(h.ram8(ram::music_state), c.area);
        // The same area again: no request.
        sounds.clear();
        run(TOWN_MUSIC);
        EXPECT_TRUE(sounds.empty());
    }
    EXPECT_TRUE(sent.empty());  // no query outside frames with a low byte of 0
    h.set_ram8(ram::level, 2);
    h.set_ram8(ram::music_state, 0xFF);
    run(TOWN_MUSIC);
    EXPECT_TRUE(sounds.empty());
}

TEST_F(TownMusic, RandomTuneEvery256Frames) {
    view(144, 5);
    h.set_ram8(ram::music_state, 0);
    h.set_ram16(ram::frame_count, 0x0300);
    h.set_ram16(ram::map_slot_desc.at(64), 0x8000);
    T.psw = 0xE0;
    // Answer 1: music plays, nothing queued, interrupts open again.
    run(TOWN_MUSIC);
    EXPECT_EQ(sent, std::vector<u8>{0x0D});
    EXPECT_TRUE(sounds.empty());
    EXPECT_EQ(T.psw & 0xE0, 0);
    // Answer 0 with an empty mask: the mask refills and loses the chosen tune. Random 0x0D
    // tries tune 5 first; with tunes 5 and 6 played, tune 7 is chosen.
    answer = 0;
    random = 0x0D;
    h.set_ram8(ram::town_tune_mask, 0);
    run(TOWN_MUSIC);
    EXPECT_EQ(sounds, std::vector<u8>{0x35});
    EXPECT_EQ(h.ram8(ram::town_tune_mask), 0xDF);
    EXPECT_EQ(h.count(0xC98E), 1);  // the first random tune restarts map object 64
    const u16 sp = h.calls.back().regs.r[6];  // frame delay 5, map-object slot 64
    EXPECT_EQ(t11rt::rw(sp + 2u), 5);
    EXPECT_EQ(t11rt::rw(sp + 4u), 64);
    EXPECT_EQ(h.ram8(ram::music_state + 1), 1);
    sounds.clear();
    h.set_ram8(ram::town_tune_mask, 0x80 | 0x0F);
    run(TOWN_MUSIC);
    EXPECT_EQ(sounds, std::vector<u8>{0x37});
    EXPECT_EQ(h.ram8(ram::town_tune_mask), 0x0F);
    EXPECT_EQ(h.count(0xC98E), 1);
    EXPECT_EQ(h.ram8(ram::music_state + 1), 1);
}

TEST_F(BankA, StopEffectSoundFreesTheSlotOfTheType) {
    struct Case {
        u8 effect, current, next;
        std::vector<u8> sounds;
        u8 current_after, next_after;
    };
    const Case cases[] = {
        {0x41, 0x41, 0x41, {0x70}, 0, 0x41},
        {0x41, 0x12, 0x41, {0x76}, 0x12, 0},
        {0x41, 0x12, 0x13, {}, 0x12, 0x13},
        {0x00, 0x00, 0x00, {}, 0, 0},
    };
    for (const Case& c : cases) {
        sounds.clear();
        h.image.window8(0x0400, 0x6567 + 9, c.effect);
        h.set_ram8(ram::effect_sounds, c.current);
        h.set_ram8(ram::effect_sounds + 1, c.next);
        T.r[1] = 0xBEEF;
        run_args(STOP_EFFECT_SOUND, {9});
        EXPECT_EQ(sounds, c.sounds);
        EXPECT_EQ(h.ram8(ram::effect_sounds), c.current_after);
        EXPECT_EQ(h.ram8(ram::effect_sounds + 1), c.next_after);
        EXPECT_EQ(T.r[1], 0xBEEF);
        EXPECT_EQ(h.ram16(ram::bank_b_copy), 0x0400);
        EXPECT_EQ(h.board().banks[1], Board::bank_from_word(0x0400));
    }
}

// ---------------------------------------------------------------------------------------------
// Speed projection, velocity direction and object motion

TEST_F(BankA, VelocityDirectionOfTheSixteen) {
    page(PAGE_A7);
    struct Case {
        s16 vx, vy;
        int d;
    };
    const Case cases[] = {{0, 0, 12},    {0, 5, 4},      {0, -5, 12},    {100, 13, 0},
                          {100, 25, 1},  {-100, 50, 6},  {-100, -50, 10}, {100, -50, 14},
                          {100, -5, 0},  {-100, -5, 8},  {10, 100, 4},   {100, 80, 2},
                          {100, 2047, 4}, {100, 2048, 0}, {-7, 2048, 8}};
    for (const Case& c : cases) {
        h.set_ram16(ram::obj_vx, u16(c.vx));
        h.set_ram16(ram::obj_vy, u16(c.vy));
        T.r[1] = 0x4321;
        run(VELOCITY_DIRECTION);
        EXPECT_EQ(h.ram8(ram::skater_direction), c.d) << c.vx << "," << c.vy;
        EXPECT_EQ(T.r[1], 0x4321);
    }
}

// speed = (vz1 dz + floor(3 (vx0 dx + 2 vy0 dy) / 4)) >> 12, 32-bit sums, 16 bits kept.
TEST_F(BankA, ProjectSpeedInvertsTheVelocity) {
    page(PAGE_A7);
    struct Case {
        s16 vx, vy, vz1, dx, dy, dz;
    };
    const Case cases[] = {{0, 0, 0, 100, 100, 100},    {4096, 0, 0, 4096, 0, 0},
                          {-300, 200, 50, 30000, -12000, 8000},
                          {32767, 32767, 32767, 32767, 32767, 32767},
                          {-32768, -32768, -32768, 32767, -32768, 1},
                          {7, -3, 0, -1, -1, 0}};
    for (const Case& c : cases) {
        h.set_ram16(ram::obj_vx, u16(c.vx));
        h.set_ram16(ram::obj_vy, u16(c.vy));
        h.set_ram16(ram::obj_vz + 2, u16(c.vz1));
        h.set_ram16(ram::slope_vector, u16(c.dx));
        h.set_ram16(ram::slope_vector + 2, u16(c.dy));
        h.set_ram16(ram::slope_vector + 4, u16(c.dz));
        run(PROJECT_SPEED);
        const s32 r = s32(u32(s64(c.vx) * c.dx + 2 * (s64(c.vy) * c.dy)));
        const s32 r3 = s32(u32(3 * s64(r))) >> 2;
        const u32 total = u32(s64(c.vz1) * c.dz + r3);
        EXPECT_EQ(h.ram16(ram::skater_speed), u16(s32(total) >> 12)) << c.vx;
        EXPECT_EQ(h.ram16(ram::mul32_result + 2), u16(total >> 16)) << c.vx;
    }
    h.set_ram16(ram::obj_vx, 4096);
    h.set_ram16(ram::obj_vy, 0);
    h.set_ram16(ram::obj_vz + 2, 0);
    h.set_ram16(ram::slope_vector, 4096);
    run(PROJECT_SPEED);
    EXPECT_EQ(h.ram16(ram::skater_speed), 3072);
}

TEST_F(BankA, MoveObjectsAddsVelocitiesAndFractions) {
    page(PAGE_A7);
    for (bool fix : {false, true}) {
        logic::g_fix_subpixel_carry = fix;
        for (int s = 0; s < 4; ++s) {
            h.set_ram16(ram::obj_x.at(s), u16(1000 * s));
            h.set_ram16(ram::obj_vx.at(s), u16(s - 2));
            h.set_ram8(ram::obj_frac_vx + s, 0x80);
            h.set_ram8(ram::obj_frac_x + s, u8(0x40 * s));
            h.set_ram16(ram::obj_y.at(s), 0xFFFF);
            h.set_ram16(ram::obj_vy.at(s), 1);
            h.set_ram8(ram::obj_frac_vy + s, 0xFF);
            h.set_ram8(ram::obj_frac_y + s, 0x01);
            h.set_ram16(ram::obj_height.at(s), 0x100);
            h.set_ram16(ram::obj_vz.at(s), u16(-0x20));
            h.set_ram8(ram::obj_frac_vz + s, 0);
            h.set_ram8(ram::obj_frac_height + s, 0x33);
        }
        h.set_ram16(ram::obj_x.at(4), 0x7777);
        run(MOVE_OBJECTS_0_3);
        for (int s = 0; s < 4; ++s) {
            const int carry_x = (0x80 + 0x40 * s) >> 8;
            EXPECT_EQ(h.ram16(ram::obj_x.at(s)), u16(1000 * s + s - 2 + (fix ? carry_x : 0))) << s;
            EXPECT_EQ(h.ram8(ram::obj_frac_x + s), u8(0x80 + 0x40 * s)) << s;
            EXPECT_EQ(h.ram16(ram::obj_y.at(s)), fix ? 1 : 0) << s;  // wraps at 16 bits
            EXPECT_EQ(h.ram8(ram::obj_frac_y + s), 0);
            EXPECT_EQ(h.ram16(ram::obj_height.at(s)), 0xE0);
            EXPECT_EQ(h.ram8(ram::obj_frac_height + s), 0x33);
        }
        EXPECT_EQ(h.ram16(ram::obj_x.at(4)), 0x7777);  // slot 4 is not moved here
    }
    logic::g_fix_subpixel_carry = false;
}

// ---------------------------------------------------------------------------------------------
// Crash slide and get-up

class Fallen : public BankA {
protected:
    std::vector<std::pair<u16, u16>> pieces;  // queue_piece_count's (argument 1, argument 0)
    void SetUp() override {
        BankA::SetUp();
        h.select_banks(PAGE_A7, 0x3C00);
        h.stand_in("F", 0xB602, [this] {
            pieces.push_back({t11rt::rw(T.r[6] + 4u), t11rt::rw(T.r[6] + 2u)});
        });
        h.stand_in("F", 0x9B82);
        h.stand_in("F", 0xE238);
        for (int i = 0; i < 32; ++i) h.image.fixed8(u16(0xFCD0 + i), u8((i * 5 + 3) & 15));
    }
};

TEST_F(Fallen, SlideSlowsOnFlatGroundAndStops) {
    // A skater who is not down: nothing, not even the timer.
    h.set_ram16(ram::getup_timer, 100);
    h.set_ram16(ram::skater_speed, 45);
    run(FALLEN_SKATER);
    EXPECT_EQ(h.ram16(ram::getup_timer), 100);
    EXPECT_EQ(h.ram16(ram::skater_speed), 45);
    h.set_ram8(ram::skater_state, 1);
    h.set_ram16(ram::getup_timer, 100);
    h.set_ram16(ram::skater_speed, 45);
    const s16 speeds[] = {25, 5, 0, 0};
    for (s16 v : speeds) {
        sounds.clear();
        run(FALLEN_SKATER);
        EXPECT_EQ(s16(h.ram16(ram::skater_speed)), v);
        EXPECT_EQ(sounds, v ? std::vector<u8>{} : std::vector<u8>{0x55});
    }
    h.set_ram16(ram::skater_speed, u16(-200));
    run(FALLEN_SKATER);
    EXPECT_EQ(h.ram16(ram::skater_speed), 0);
    // A glancing or bouncing slide keeps its speed.
    h.set_ram8(ram::skater_motion_mode, 1);
    h.set_ram16(ram::skater_speed, 300);
    run(FALLEN_SKATER);
    EXPECT_EQ(h.ram16(ram::skater_speed), 300);
    EXPECT_EQ(h.ram16(ram::getup_timer), 94);
    EXPECT_EQ(h.count(0xE238), 0);
}

TEST_F(Fallen, GetsUpWhenTheTimerEnds) {
    struct Case {
        u16 timer, push;
        int calls;
    };
    for (const Case& c : {Case{10, 0x037F, 10}, Case{10, 0x0380, 5}, Case{0, 0, 1}, Case{11, 0x0400, 6}}) {
        h.calls.clear();
        h.set_ram8(ram::skater_state, 1);
        h.set_ram16(ram::getup_timer, c.timer);
        h.set_ram16(ram::push, c.push);
        h.set_ram16(ram::skater_speed, 1000);
        h.set_ram8(ram::skater_motion_mode, 1);
        int n = 0;
        while (h.ram8(ram::skater_state) && n < 20) {
            run(FALLEN_SKATER);
            ++n;
        }
        EXPECT_EQ(n, c.calls) << c.timer << " " << c.push;
        EXPECT_EQ(pieces, (std::vector<std::pair<u16, u16>>{{2, 2}}));  // slot 2, type 2
        EXPECT_EQ(h.count(0xE238), 1);
        EXPECT_EQ(sounds, std::vector<u8>{0x55});
        pieces.clear();
        sounds.clear();
        EXPECT_EQ(h.ram8(ram::skater_state), 0);
    }
}

TEST_F(Fallen, TurnsDownTheSlopeAndHeldSkaterStandsStill) {
    // Sliding on a slope: straight down, once.
    h.set_ram8(ram::skater_state, 1);
    h.set_ram16(ram::getup_timer, 50);
    h.set_ram8(ram::terrain_code, 0x93);  // row 0x12 unsigned
    h.set_ram16(ram::skater_speed, 40);
    run(FALLEN_SKATER);
    const u8 down = u8((0x12 * 5 + 3) & 15);
    EXPECT_EQ(h.ram8(ram::skater_direction), down);
    EXPECT_EQ(h.ram8(ram::skater_facing), down);
    EXPECT_EQ(h.count(0x9B82), 1);
    EXPECT_EQ(h.ram16(ram::skater_speed), 40);
    run(FALLEN_SKATER);
    EXPECT_EQ(h.count(0x9B82), 1);
    // Held still: speed 0; up on a flat surface only the state and the wall byte change.
    h.set_ram8(ram::skater_state, 2);
    h.set_ram8(ram::terrain_code, 0x0B);  // type 3
    h.set_ram16(ram::getup_timer, 1);
    h.set_ram8(ram::skater_flags + 5, 5);
    h.set_ram8(ram::skater_direction, 9);
    run(FALLEN_SKATER);
    EXPECT_EQ(h.ram16(ram::skater_speed), 0);
    EXPECT_EQ(h.ram8(ram::skater_state), 0);
    EXPECT_EQ(h.ram8(ram::wall_state), 63);
    EXPECT_EQ(h.ram8(ram::skater_flags + 5), 5);
    EXPECT_EQ(h.ram8(ram::skater_direction), 9);
    EXPECT_EQ(h.count(0xE238), 1);
    // On a type 4 or steeper the turn sequence ends and he faces down the slope.
    h.set_ram8(ram::skater_state, 2);
    h.set_ram8(ram::terrain_code, 0x9C);
    run(FALLEN_SKATER);
    EXPECT_EQ(h.ram8(ram::skater_flags + 5), 127);
    EXPECT_EQ(h.ram8(ram::skater_direction), (0x13 * 5 + 3) & 15);
    // Any other state only runs the timer down.
    h.set_ram8(ram::skater_state, 5);
    h.set_ram16(ram::getup_timer, 3);
    h.set_ram16(ram::skater_speed, 77);
    run(FALLEN_SKATER);
    EXPECT_EQ(h.ram16(ram::getup_timer), 2);
    EXPECT_EQ(h.ram16(ram::skater_speed), 77);
}

// ---------------------------------------------------------------------------------------------
// Slope tables

TEST_F(BankA, SlopeHeightReadsTheRowOfTheSurface) {
    h.select_banks(PAGE_A5, 0x1400);
    for (int row = 0; row < 700; ++row) physics16(u16(0x6AC8 + 2 * row), u16(row * 3));
    for (int k = 0; k < 32; ++k) physics16(u16(0x79E8 + 2 * k), u16(100 + 20 * k));
    h.set_ram16(ram::slope_vector + 4, 5000);
    struct Case {
        u16 code;
        s8 direction;
        int row;
    };
    const Case cases[] = {{0x00, 3, 3},  {0x10, 3, 3},   {0x28, 7, 7},   {0x0F, 3, 563},
                          {0x3F, 0, 544 + 112}, {0x09, 2, 16 + 120 + 2}, {0x0E, 2, 96 + 120 + 2},
                          {0x1A, 5, 32 + 160 + 5}};
    for (const Case& c : cases) {
        h.set_ram8(ram::skater_direction, u8(c.direction));
        T.r[1] = 0x0101;
        T.r[2] = 0x0202;
        run_args(SLOPE_HEIGHT, {c.code});
        EXPECT_EQ(T.r[0], u16(5000 - 3 * c.row)) << c.code;
        EXPECT_EQ(T.r[1], 0x0101);
        EXPECT_EQ(T.r[2], 0x0202);
        EXPECT_EQ(T.psw & 0x0C, 0);  // N and Z describe R1
        EXPECT_EQ(h.ram16(ram::bank_b_copy), 0x0C00);
        EXPECT_EQ(h.board().banks[1], Board::bank_from_word(0x0C00));
    }
}

class SlopeEvent : public BankA {
protected:
    std::vector<std::pair<u16, u16>> wall_calls;  // (routine, argument)
    void SetUp() override {
        BankA::SetUp();
        h.stand_in_args("F", 0x9E52, [](const logic::Args& a) {
            return u16(t11rt::rw(a.sp + 2u) + 0x100);
        });
        for (u16 at : {u16(0x9EEE), u16(0x9E96)})
            h.stand_in("F", at, [this, at] { wall_calls.push_back({at, t11rt::rw(T.r[6] + 2u)}); });
    }
};

TEST_F(SlopeEvent, EdgeReflectionInTheAir) {
    h.set_ram8(ram::skater_air, 0);
    h.set_ram16(ram::obj_vx, 100);
    h.set_ram16(ram::obj_vy, 60);
    h.set_ram8(ram::skater_direction, 1);
    h.set_ram8(ram::terrain_codes, 0x22);
    T.r[1] = 0x5151;
    run_args(SLOPE_EVENT, {15});
    EXPECT_EQ(s16(h.ram16(ram::obj_vx)), -50);
    EXPECT_EQ(s16(h.ram16(ram::obj_vy)), -30);
    EXPECT_EQ(h.ram8(ram::skater_direction), 3);
    EXPECT_EQ(h.ram16(ram::traced_height), 1);
    EXPECT_EQ(T.r[1], 0x5151);
    // r = 2 vy - vx <= 0: only traced_height.
    h.set_ram16(ram::traced_height, 7);
    h.set_ram16(ram::obj_vx, 100);
    h.set_ram16(ram::obj_vy, 50);
    run_args(SLOPE_EVENT, {15});
    EXPECT_EQ(h.ram16(ram::obj_vx), 100);
    EXPECT_EQ(h.ram16(ram::traced_height), 1);
    EXPECT_EQ(h.ram8(ram::terrain_codes), 0x22);
    EXPECT_EQ(h.ram8(ram::terrain_codes + 1), 0);
    EXPECT_TRUE(wall_calls.empty());
}

TEST_F(SlopeEvent, SurfaceChangeDeflectsOrBounces) {
    struct Case {
        u8 air;
        u16 code;
        u8 last;
        int routine;  // 0 none
        u8 last_after;
    };
    const Case cases[] = {
        {1, 15, 0x22, 0x9EEE, 15},   {0, 0x2F, 0x22, 0x9E96, 0x2F}, {1, 0x2F, 0x2F, 0, 0x2F},
        {0, 0x2F, 0x2F, 0, 0x2F},    {1, 0x122, 0x22, 0x9EEE, 0x22},
    };
    for (const Case& c : cases) {
        wall_calls.clear();
        h.set_ram8(ram::skater_air, c.air);
        h.set_ram8(ram::terrain_codes, c.last);
        run_args(SLOPE_EVENT, {c.code});
        EXPECT_EQ(h.ram8(ram::terrain_codes + 1), u8(c.code));
        EXPECT_EQ(h.ram8(ram::terrain_codes), c.last_after);
        if (c.routine) {
            ASSERT_EQ(wall_calls.size(), 1u) << c.code;
            EXPECT_EQ(wall_calls[0], (std::pair<u16, u16>{u16(c.routine), u16(c.code + 0x100)}));
        } else {
            EXPECT_TRUE(wall_calls.empty()) << c.code;
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Downhill course

class Downhill : public BankA {
protected:
    void SetUp() override {
        BankA::SetUp();
        h.select_banks(PAGE_A5, 0x0C00);
        // Event offsets: 0 height, 1 drop, 2 slope event, 3 climb test, 4 none, 5 unknown.
        const u16 offsets[] = {0, 14, 20, 32, 70, 12};
        for (int e = 0; e < 6; ++e) a5_16(u16(0x5A3E + 2 * e), offsets[e]);
        for (int m = 0; m < 8; ++m) physics16(u16(0x7D06 + 2 * m), 0x0FFF);
        h.stand_in("F", 0x9DE4);
        h.stand_in("A5", 0x5844);
    }
    // The zone table maps every zone of `mode` to mode `next` with event 4 (none), except
    // zone `marked`, which gets `byte`.
    void zones(int mode, int next, int marked = -1, u8 byte = 0) {
        for (int z = 0; z < 8; ++z)
            physics8(u16(0x7CD6 + 8 * mode + z), z == marked ? byte : u8(4 << 3 | next));
    }
    // Course positions that give U and V with a still skater on a level surface.
    void place(u16 u, u16 v) {
        h.set_ram16(ram::course_positions + 2, u);
        h.set_ram16(ram::course_positions, v);
    }
};

TEST_F(Downhill, ZonesOfTheCourse) {
    struct Case {
        u16 u, v;
        int zone;
    };
    const Case cases[] = {{0x5000, 0x4000, 0}, {0x9000, 0x4000, 1}, {0x1000, 0x4000, 2},
                          {0xB000, 0x6C00, 2}, {0x3800, 0, 1},       {0x7800, 0, 1},
                          {0x1400, 0, 2},      {0xA200, 0, 2},       {0xB700, 0x1000, 6},
                          {0xC000, 0x1000, 4}, {0x2000, 0x7000, 5},  {0x2000, 0xB000, 3},
                          {0xFFFF, 0xFFFF, 3}, {0xBE00, 0, 4}};
    for (const Case& c : cases) {
        // Each zone sends mode 6 to mode 3 + zone % 5 with no event: the new mode tells the zone.
        for (int z = 0; z < 8; ++z) physics8(u16(0x7CD6 + 48 + z), u8(4 << 3 | (z == c.zone ? 7 : 3)));
        h.set_ram8(ram::course_mode, 6);
        place(c.u, c.v);
        run(DOWNHILL_ZONE);
        EXPECT_EQ(h.ram8(ram::course_mode), 7) << std::hex << c.u << " " << c.v;
        EXPECT_EQ(T.r[0], 1);
        EXPECT_EQ(T.r[2], c.u);
    }
}

TEST_F(Downhill, PositionsFollowTheVelocityAndTheSlope) {
    h.set_ram16(ram::obj_vx, 0x0100);
    h.set_ram16(ram::obj_vy, u16(-0x0040));
    h.set_ram8(ram::slope_vector + 1, 0x10);   // a
    h.set_ram8(ram::slope_vector + 3, 0xF8);   // b = -8
    place(0x4000, 0x2000);
    zones(3, 3);
    h.set_ram8(ram::course_mode, 3);
    run(DOWNHILL_ZONE);
    EXPECT_EQ(h.ram16(ram::course_positions + 2), 0x4000 - 0x80 + 0x100);
    EXPECT_EQ(h.ram16(ram::course_positions), 0x2000 - 0x80 - 0x100);
    EXPECT_EQ(T.r[2], u16(0x4080 + 8 * (0x10 - 16)));
    EXPECT_EQ(h.ram16(ram::bank_b_copy), PHYSICS);
}

TEST_F(Downhill, ModesEventsAndTheGroundResult) {
    // Mode 2, table byte 0x11: mode 1, event 2 (slope event with (0x11 - 32) | 7).
    zones(2, 2, 0, 0x11);
    h.set_ram8(ram::course_mode, 2);
    h.set_ram8(ram::edge_mode_state, 9);
    place(0x5000, 0x4000);
    run(DOWNHILL_ZONE);
    EXPECT_EQ(h.ram8(ram::course_mode), 1);
    EXPECT_EQ(h.count(0x5844), 1);
    EXPECT_EQ(t11rt::rw(h.calls.back().regs.r[6] + 2u), u16((0x11 - 32) | 7));
    EXPECT_EQ(T.r[0], 0);
    EXPECT_EQ(T.r[3], u16(0x11 - 32));
    EXPECT_EQ(h.ram8(ram::edge_mode_state), 0);
    EXPECT_EQ(h.ram8(ram::edge_mode_state + 1), 1);
    EXPECT_TRUE(T.psw & 0x04);
    // U above 0x5800 in mode 1 gives edge mode 0; mode 2 always does.
    zones(1, 1);
    place(0x6000, 0x4000);
    run(DOWNHILL_ZONE);
    EXPECT_EQ(h.ram8(ram::edge_mode_state + 1), 0);
    // A mode of 3-7: result 1, edge bytes alone.
    h.set_ram8(ram::edge_mode_state, 9);
    zones(1, 4);
    h.set_ram8(ram::course_mode, 1);
    run(DOWNHILL_ZONE);
    EXPECT_EQ(T.r[0], 1);
    EXPECT_EQ(h.ram8(ram::edge_mode_state), 9);
    // Event 0: height and body speed; event 1: drop_to_level.
    zones(4, 4, 0, 0 << 3 | 4);
    h.set_ram8(ram::course_mode, 4);
    place(0x5000, 0x4000);
    run(DOWNHILL_ZONE);
    EXPECT_EQ(h.ram16(ram::obj_height), 0x1500);
    EXPECT_EQ(h.ram16(ram::obj_vz + 2), 0xFF80);
    zones(4, 4, 0, 1 << 3 | 4);
    run(DOWNHILL_ZONE);
    EXPECT_EQ(h.count(0x9DE4), 1);
}

TEST_F(Downhill, ClimbEventAndHeightHold) {
    physics16(0x7D06 + 2 * 5, 0x2222);
    physics16(0x7D06 + 2 * 6, 0x3333);
    zones(6, 6, 0, 3 << 3 | 6);
    place(0x5000, 0x4000);
    // Below 0x2800: slope event 15, the table's mode holds.
    h.set_ram8(ram::course_mode, 6);
    h.set_ram16(ram::obj_height + 2, 0x27FF);
    run(DOWNHILL_ZONE);
    EXPECT_EQ(h.count(0x5844), 1);
    EXPECT_EQ(t11rt::rw(h.calls.back().regs.r[6] + 2u), 15);
    EXPECT_EQ(h.ram8(ram::course_mode), 6);
    EXPECT_EQ(h.ram16(ram::obj_height), 0x3333);
    // At 0x2800: mode 5 and its height.
    h.set_ram16(ram::obj_height + 2, 0x2800);
    run(DOWNHILL_ZONE);
    EXPECT_EQ(h.count(0x5844), 1);
    EXPECT_EQ(h.ram8(ram::course_mode), 5);
    EXPECT_EQ(h.ram8(ram::terrain_codes), 15);
    EXPECT_EQ(h.ram8(ram::wall_state + 1), 3);
    EXPECT_EQ(h.ram16(ram::obj_height), 0x2222);
}

// An event whose offset is none of the routine's goes on at that address.
TEST_F(Downhill, UnknownEventLeavesToItsAddress) {
    h.stand_in("A5", 0x59B4 + 12, [] { logic::returned(0xFFF0); T.r[6] += 2; });
    zones(3, 3, 0, 5 << 3 | 3);
    h.set_ram8(ram::course_mode, 3);
    place(0x5000, 0x4000);
    auto r = h.call(DOWNHILL_ZONE);
    EXPECT_TRUE(r.finished);
    EXPECT_EQ(h.count(0x59B4 + 12), 1);
}

TEST_F(Downhill, HeightCodeOfTheCourse) {
    for (int s = 0; s < 128; ++s) physics8(u16(0x7C48 + s), u8(s ^ 0x40));
    struct Case {
        u8 mode, edge;
        s16 height, height1;
        s8 dz;
        u16 code, height_after, position;
    };
    const Case cases[] = {
        {1, 0, 0x1500, 0, 0, 23 ^ 0x40, 0x1500, 0x1234},
        {1, 1, 0x1700, 0x1801, 0, (23 ^ 0x40) | 16, 0x1500, 0x1400},
        {1, 0, 0x1000, 0x1801, -3, 0x10 ^ 0x40, 0x1000, 0xA200},
        {1, 0, -0x0100, 0, 5, 0x40, u16(-0x0100), 0x1234},
        {2, 0, 0x1000, 0, 0, 120, 0x1000, 0x1234},
        {5, 0, 0x1000, 0, 0, 120, 0x1000, 0x1234},
        {0, 0, 0x1000, 0x2000, 0, 0x0ABC, 0x1000, 0x1234},
    };
    for (const Case& c : cases) {
        h.set_ram8(ram::course_mode, c.mode);
        h.set_ram8(ram::edge_mode_state + 1, c.edge);
        h.set_ram16(ram::obj_height, u16(c.height));
        h.set_ram16(ram::obj_height + 2, u16(c.height1));
        h.set_ram8(ram::slope_vector + 5, u8(c.dz));
        h.set_ram16(ram::probe_tile_words + 2, 0x0ABC);
        h.set_ram16(ram::course_positions + 2, 0x1234);
        h.set_ram16(ram::traced_height, 9);
        run(DOWNHILL_HEIGHT);
        for (int w = 0; w < 3; ++w) EXPECT_EQ(h.ram16(ram::probe_tile_words.at(w)), c.code) << int(c.mode);
        EXPECT_EQ(h.ram16(ram::obj_height), c.height_after);
        EXPECT_EQ(h.ram16(ram::course_positions + 2), c.position);
        EXPECT_EQ(h.ram16(ram::traced_height), c.mode == 1 ? 0 : 9);
    }
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Chaser pursuit

namespace {

constexpr u16 DIRECTION_FROM_OBJECT7 = 0x4F98;
constexpr u16 CHASER_STEP = 0x5018;

class Chaser : public BankA {
protected:
    struct Motion {
        u16 direction, tier, vx, vy;
        bool operator==(const Motion&) const = default;
    };
    std::vector<Motion> motions;
    u8 random = 0x37;

    void SetUp() override {
        BankA::SetUp();
        h.select_banks(PAGE_A7, 0x3C00);
        h.stand_in("F", 0xE13A, [this] {
            const u16 sp = T.r[6];
            motions.push_back({t11rt::rw(sp + 8u), t11rt::rw(sp + 6u), t11rt::rw(sp + 4u),
                               t11rt::rw(sp + 2u)});
            T.r[0] = 0x00AB;
        });
        h.stand_in("F", 0x9152, [this] { T.r[0] = random; });
        for (int s = 0; s < 8; ++s) h.image.fixed8(u16(0xFE0D + s), u8(100 + s));
        // The swarm 0x2000 units left of the skater and level with him: direction 0.
        h.set_ram16(ram::obj_x, 0x3000);
        h.set_ram16(ram::obj_x.at(7), 0x1000);
        h.set_ram16(ram::obj_y, 0x2000);
        h.set_ram16(ram::obj_y.at(7), u16(0x2000 + 0x500));
        h.set_ram16(ram::state_timer, 100);
    }
};

TEST_F(Chaser, DirectionTowardTheSkater) {
    struct Case {
        s16 dx, dy;  // ax before its 0x500 bias and the sawtooth; ay
        u16 frame;
        int d;
    };
    const Case cases[] = {
        {-0x500, 0x100, 0, 4},    {-0x500, -0x600, 0, 12},  {-0x500 + 511, 0, 0, 4},
        {-0x500 + 1, 0, 511, 0},  {-0x500, 0, 512, 4},      {0x100, -0x1FF, 0, 0},
        {-0x800, -0x1FF, 0, 8},   {0x100, 0x200, 0, 2},     {0x100, -0x800, 0, 14},
        {-0x900, 0x300, 0, 6},    {-0x900, -0x900, 0, 10},  {-0x500 + 200, 0, 312, 0},
        {-0x500 + 200, 0, 311, 4},
        {s16(0x8000 - 0x500), 0x1000, 0, 4},
    };
    for (const Case& c : cases) {
        h.set_ram16(ram::obj_x, u16(0x1000 + c.dx));
        h.set_ram16(ram::obj_y, u16(0x2000 + c.dy));
        h.set_ram16(ram::frame_count, u16(0x0600 | c.frame));
        T.r[1] = 0x1111;
        run(DIRECTION_FROM_OBJECT7);
        EXPECT_EQ(T.r[0], c.d) << c.dx << "," << c.dy << " frame " << c.frame;
        EXPECT_EQ(T.r[1], 0x1111);
    }
}

TEST_F(Chaser, ReAimsAtReleaseThenEveryFewFrames) {
    h.set_ram16(ram::obj_screen_x.at(7), 0x1000);
    h.set_ram16(ram::obj_screen_y.at(7), 0x1000);
    h.set_ram16(ram::chaser_countdown, 0);
    h.set_ram8(ram::chaser_tier, 2);
    run(CHASER_STEP);  // release: -1, re-aim, next in 5 frames
    EXPECT_EQ(motions, (std::vector<Motion>{{0, 2, 0, 0}}));
    EXPECT_EQ(T.r[0], 0x00AB);
    EXPECT_EQ(h.ram16(ram::chaser_countdown), 5);
    EXPECT_EQ(h.ram16(ram::obj_info.at(7)), 1);
    for (int f = 0; f < 4; ++f) {
        run(CHASER_STEP);
        EXPECT_EQ(T.r[0], 0);
    }
    EXPECT_EQ(motions.size(), 1u);
    run(CHASER_STEP);  // the countdown reached 0: re-aim, next in 16 + (random AND 15)
    EXPECT_EQ(motions.size(), 2u);
    EXPECT_EQ(h.ram16(ram::chaser_countdown), 16 + 7);
    EXPECT_EQ(T.r[0], 0x00AB);
    EXPECT_EQ(h.ram8(ram::chaser_tier), 2);  // the speed-up clock has not run out
}

TEST_F(Chaser, CatchUpRangeAddsTheSkatersVelocity) {
    h.set_ram16(ram::obj_vx, 0x30);
    h.set_ram16(ram::obj_vy, 0x40);
    h.set_ram16(ram::obj_vz, u16(-0x08));
    struct Case {
        u16 x, y;
        bool catch_up;
    };
    const Case cases[] = {{0x8201, 0x1000, true},  {0x8200, 0x1000, false}, {0xEFFF, 0x1000, true},
                          {0xF000, 0x1000, false}, {0x1000, 0x9001, true},  {0x1000, 0x9000, false},
                          {0x1000, 0xFFFF, true},  {0x1000, 0x0FFF, false}};
    for (const Case& c : cases) {
        motions.clear();
        h.set_ram16(ram::chaser_countdown, 10);
        h.set_ram16(ram::obj_screen_x.at(7), c.x);
        h.set_ram16(ram::obj_screen_y.at(7), c.y);
        run(CHASER_STEP);
        if (c.catch_up) {
            EXPECT_EQ(motions, (std::vector<Motion>{{0, 0, 0x30, 0x38}})) << std::hex << c.x << " " << c.y;
            EXPECT_EQ(h.ram16(ram::chaser_countdown), 5);
        } else {
            EXPECT_TRUE(motions.empty()) << std::hex << c.x << " " << c.y;
            EXPECT_EQ(h.ram16(ram::chaser_countdown), 9);
        }
    }
}

TEST_F(Chaser, SpeedTiersRiseWhenTheClockRunsOut) {
    h.set_ram8(ram::stage, 3);
    h.set_ram16(ram::obj_screen_x.at(7), 0x8300);  // re-aim every frame
    for (int tier : {0, 1, 2, 3, 4, 5, 6, 7, 7}) {
        motions.clear();
        h.set_ram16(ram::state_timer, 0);
        run(CHASER_STEP);
        ASSERT_EQ(motions.size(), 1u);
        EXPECT_EQ(motions[0].tier, std::min(tier + 1, 7));
        EXPECT_EQ(h.ram16(ram::state_timer), 103);
    }
    // With the clock still running the tier stays and the clock is left alone.
    motions.clear();
    run(CHASER_STEP);
    EXPECT_EQ(motions[0].tier, 7);
    EXPECT_EQ(h.ram16(ram::state_timer), 103);
    // A tier byte read as signed: 0xFF rises to 0.
    h.set_ram8(ram::chaser_tier, 0xFF);
    h.set_ram16(ram::state_timer, u16(-3));
    motions.clear();
    run(CHASER_STEP);
    EXPECT_EQ(motions[0].tier, 0);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Collision search and shape masks

namespace {

constexpr u16 FIND_COLLISION = 0x5684;
constexpr u16 SKATER_SHAPE = 0x6900;
constexpr u16 SHAPE_PAGE = 0x0400;

class Collision : public BankA {
protected:
    void SetUp() override {
        BankA::SetUp();
        h.select_banks(PAGE_A7, SHAPE_PAGE);
        // shift_rounded as its callers know it: left for 0-15, right with the last bit out
        // added for -16..-1, else 0.
        h.stand_in("B8", 0x7DB8, [] {
            const s16 k = s16(T.r[1]);
            const u16 v = T.r[0];
            if (k >= 0 && k <= 15) T.r[0] = u16(v << k);
            else if (k >= -16 && k <= -1) T.r[0] = u16((v >> -k) + ((v >> (-k - 1)) & 1));
            else T.r[0] = 0;
            T.r[1] = 0x7777;
        });
        h.set_ram16(ram::obj_screen_x, 0x1000);
        h.set_ram16(ram::contact_box, 0x2000);
        h.set_ram16(ram::contact_box + 2, SKATER_SHAPE);
        h.set_ram8(ram::object_chain, 9);
    }
    // A shape record at addr with its mask strips below it (strip s, row r at
    // addr - 2 - 2 rows s - 2 r).
    void shape(u16 addr, u16 columns, std::vector<std::vector<u16>> strips) {
        const u16 rows = u16(strips[0].size());
        h.image.window_words(SHAPE_PAGE, addr, {0, 0, u16(columns << 8), u16(rows << 8)});
        for (size_t s = 0; s < strips.size(); ++s)
            for (u16 r = 0; r < rows; ++r)
                h.image.window16(SHAPE_PAGE, u16(addr - 2 - 2 * rows * s - 2 * r), strips[s][r]);
    }
    void object(int slot, u16 addr, s16 dx, s16 dy) {
        h.set_ram16(ram::obj_shape.at(slot), addr);
        h.set_ram16(ram::obj_screen_x.at(slot), u16(0x1000 + dx));
        h.set_ram16(ram::obj_screen_y.at(slot), u16(0x2000 + dy));
    }
    u16 found() {
        T.r[1] = 0x0101;
        T.r[5] = 0x0505;
        run(FIND_COLLISION);
        EXPECT_EQ(T.r[1], 0x0101);
        EXPECT_EQ(T.r[5], 0x0505);
        return T.r[0];
    }
};

TEST_F(Collision, BoxesThenMasks) {
    shape(SKATER_SHAPE, 16, {{0x000F, 0x000F, 0x000F, 0x000F}});
    struct Case {
        const char* what;
        std::vector<u16> mask;
        s16 dx, dy;
        u16 slot;
    };
    const Case cases[] = {
        {"full masks overlapping", {0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF}, 0x0400, 0, 5},
        {"4 columns right: the skater's right columns meet the object's", {0x00F0, 0, 0, 0}, 0x0400, 0, 5},
        {"4 columns right, the object's bits elsewhere", {0x0F00, 0x0F00, 0, 0}, 0x0400, 0, 0},
        {"boxes touching at the edge", {0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF}, 0x1000, 0, 0},
        {"one unit inside the edge", {0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF}, 0x0FFF, 0, 5},
        {"object to the left, edge", {0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF}, -0x1000, 0, 0},
        {"object to the left, its right column on the skater's", {0x0001, 0, 0, 0}, -0x0C00, 0, 0},
        {"object 12 columns left, its columns 12-15 on the skater's 0-3", {0x000F, 0, 0, 0}, -0x0C00, 0, 0},
        {"object below the skater's box", {0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF}, 0, 0x0400, 0},
        {"object 2 rows lower meets skater row 2", {0x000F, 0, 0, 0}, 0, 0x0200, 5},
    };
    for (const Case& c : cases) {
        shape(0x6800, 16, {c.mask});
        object(5, 0x6800, c.dx, c.dy);
        EXPECT_EQ(found(), c.slot) << c.what;
    }
}

TEST_F(Collision, RowsAlignByTheLowerTop) {
    // The skater's mask only in row 0: an object two rows lower never meets it; one whose
    // top is level meets it in its row 0.
    shape(SKATER_SHAPE, 16, {{0xFFFF, 0, 0, 0}});
    shape(0x6800, 16, {{0xFFFF, 0xFFFF}});
    object(5, 0x6800, 0, 0x0200);
    EXPECT_EQ(found(), 0);
    object(5, 0x6800, 0, 0);
    EXPECT_EQ(found(), 5);
    // The object higher up: the skater is box A from its row 0, the object from the row level
    // with it (row 1 for a difference of 0x100).
    shape(0x6800, 16, {{0xFFFF, 0x0000}});
    object(5, 0x6800, 0, -0x0100);
    EXPECT_EQ(found(), 0);
    shape(0x6800, 16, {{0x0000, 0x8000}});
    EXPECT_EQ(found(), 5);
    // Overlap of less than 0x40 units counts no row.
    shape(SKATER_SHAPE, 16, {{0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF}});
    shape(0x6800, 16, {{0xFFFF, 0xFFFF}});
    object(5, 0x6800, 0, 0x03C1);
    EXPECT_EQ(found(), 0);
    object(5, 0x6800, 0, 0x03C0);
    EXPECT_EQ(found(), 5);
}

TEST_F(Collision, SearchOrderAndSkippedSlots) {
    shape(SKATER_SHAPE, 16, {{0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF}});
    shape(0x6800, 16, {{0xFFFF, 0xFFFF}});
    object(5, 0x6800, 0, 0);
    object(8, 0x6800, 0x100, 0);
    EXPECT_EQ(found(), 8);  // the highest slot wins
    h.set_ram16(ram::obj_shape.at(8), 0);
    EXPECT_EQ(found(), 5);
    h.set_ram8(ram::object_chain, 4);
    EXPECT_EQ(found(), 0);
    h.set_ram8(ram::object_chain, 0xFF);
    EXPECT_EQ(found(), 0);
    object(4, 0x6800, 0, 0);  // slots below 5 are never searched
    EXPECT_EQ(found(), 0);
}

TEST_F(Collision, WideMasksByStrip) {
    shape(SKATER_SHAPE, 16, {{0x8000, 0x8000}});  // the skater's column 0
    // 24 columns: strip 0 holds columns 8-23, strip 1 columns 0-15. Column 20 set in strip 0.
    shape(0x6800, 24, {{0x0008, 0x0008}, {0, 0}});
    object(5, 0x6800, -20 * 256, 0);
    EXPECT_EQ(found(), 5);
    object(5, 0x6800, -21 * 256, 0);
    EXPECT_EQ(found(), 0);
    // The same column in strip 1 is found by the first pass.
    shape(0x6800, 24, {{0, 0}, {0x0010, 0x0010}});
    object(5, 0x6800, -11 * 256, 0);
    EXPECT_EQ(found(), 5);
    // 40 columns: strips at columns 24, 8 and 0; column 30 set in strip 0 (third pass).
    shape(0x6800, 40, {{0x0200}, {0}, {0}});
    object(5, 0x6800, -30 * 256, 0);
    EXPECT_EQ(found(), 5);
    object(5, 0x6800, -29 * 256, 0);
    EXPECT_EQ(found(), 0);
    // 40 columns with the skater within the last strip (columns 0-15): the first pass reads
    // that strip, two strips below strip 0.
    shape(0x6800, 40, {{0}, {0}, {0x0400}});
    object(5, 0x6800, -5 * 256, 0);
    EXPECT_EQ(found(), 5);
    object(5, 0x6800, -6 * 256, 0);
    EXPECT_EQ(found(), 0);
    // The middle strip of 40 columns (columns 8-23), found by the second pass: column 20.
    shape(0x6800, 40, {{0}, {0x0008}, {0}});
    object(5, 0x6800, -20 * 256, 0);
    EXPECT_EQ(found(), 5);
    object(5, 0x6800, -21 * 256, 0);
    EXPECT_EQ(found(), 0);
    // The object lower than the skater: the object is box A, shifted the other way.
    shape(SKATER_SHAPE, 16, {{0x8000, 0x8000, 0x8000}});
    shape(0x6800, 24, {{0x0008}, {0}});
    object(5, 0x6800, -20 * 256, 0x0100);
    EXPECT_EQ(found(), 5);
    object(5, 0x6800, -19 * 256, 0x0100);
    EXPECT_EQ(found(), 0);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Tile-bank zone switches

namespace {

constexpr u16 SCAN_ZONE_SWITCHES = 0x454A;

class ZoneScan : public BankA {
protected:
    using Log = std::vector<std::string>;
    std::vector<std::string> log;  // "a r,c" corner handler, "s r,c" set_tile_bank, by block
    int changing = -1;             // set_tile_bank for this block index changes the terrain bank

    void SetUp() override {
        BankA::SetUp();
        h.select_banks(PAGE_A5, 0x1C00);
        const char* names = "abcd";
        const u16 handlers[] = {0x43F8, 0x4442, 0x4496, 0x44EC};
        for (int i = 0; i < 4; ++i)
            h.stand_in("A5", handlers[i], [this, c = names[i]] {
                if (note(c) == changing) h.set_ram16(ram::zone_cursor + 4, 1);
            });
        h.stand_in("F", 0xEEE6, [this] {
            if (note('s') == changing) h.set_ram16(ram::zone_cursor + 4, 1);
        });
        // Offsets by mode: 0 the conditional switch, 1 switch, 2 none, 4 unknown.
        const u16 top[] = {0, 8, 12, 12, 99}, bottom[] = {0, 8, 12, 12, 99};
        const u16 left[] = {0, 8, 16, 16, 99}, right[] = {0, 14, 4, 4, 99};
        for (int m = 0; m < 5; ++m) {
            a5_16(u16(0x4864 + 2 * m), top[m]);
            a5_16(u16(0x4870 + 2 * m), bottom[m]);
            a5_16(u16(0x487C + 2 * m), left[m]);
            a5_16(u16(0x4888 + 2 * m), right[m]);
        }
        for (int i = 0; i < 64; ++i) h.set_ram8(u16(ram::zone_table + i), byte(i, 1));
    }
    // Zone bytes tell their block apart for the blocks one edge scan meets.
    static u8 byte(int i, int m) { return u8((i * 7 + 3) % 32 << 3 | m); }
    int note(char c) {
        const u8 z = u8(t11rt::rw(T.r[6] + 2u));
        log.push_back(std::string(1, c) + " " + std::to_string(z));
        for (int i = 0; i < 64; ++i)
            if (h.ram8(u16(ram::zone_table + i)) == z) return i;
        return -1;
    }
    // The log entries expected: handler letter, row and column of each block.
    Log expect(std::initializer_list<std::tuple<char, int, int>> blocks) {
        Log out;
        for (auto [c, r, col] : blocks)
            out.push_back(std::string(1, c) + " " + std::to_string(h.ram8(u16(ram::zone_table + 8 * r + col))));
        return out;
    }
    void mode(int row, int column, int m) {
        h.set_ram8(u16(ram::zone_table + 8 * row + column), byte(8 * row + column, m));
    }
    // The last scan at (x0, y0), this frame at (x, y); L1's word below SP as given.
    void scan(u16 x0, u16 y0, u16 x, u16 y, s16 stale_l1 = 0) {
        h.set_ram16(ram::map_draw_work + 2, u16(y0 & 0xFE00));
        h.set_ram16(ram::map_draw_work + 4, u16(x0 & 0xFE00));
        h.set_ram16(ram::scroll_x, x);
        h.set_ram16(ram::scroll_y, y);
        h.set_ram16(STACK_TOP - 6, u16(stale_l1));
        log.clear();
        run(SCAN_ZONE_SWITCHES);
    }
};

TEST_F(ZoneScan, NothingWithinTheSameRowAndColumn) {
    h.set_ram16(ram::zone_cursor + 4, 7);
    scan(0x4000, 0x3000, 0x41FF, 0x31FF);
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(h.ram16(ram::zone_cursor + 4), 7);
}

TEST_F(ZoneScan, RowEdges) {
    // Up into half-block row 2 (tile row 6), left block column 1: corners and three middle
    // blocks, right to left.
    mode(2, 3, 0);
    scan(0x2000, 0x2E00, 0x2000, 0x2C00);
    EXPECT_EQ(log, expect({{'a', 2, 1}, {'s', 2, 4}, {'s', 2, 3}, {'s', 2, 2}, {'b', 2, 5}}));
    EXPECT_EQ(h.ram16(ram::zone_cursor), 6);
    EXPECT_EQ(h.ram16(ram::zone_cursor + 2), 0);
    EXPECT_EQ(h.ram16(ram::map_draw_work + 2), 0x2C00);
    EXPECT_EQ(h.ram16(ram::map_draw_work + 4), 0x2000);
    // Tile row 7: the conditional block keeps its bank; mode 2 never switches, mode 4 acts as
    // the last row.
    mode(2, 2, 2);
    mode(2, 4, 4);
    scan(0x2000, 0x3000, 0x2000, 0x2E00);
    EXPECT_EQ(log, expect({{'a', 2, 1}, {'b', 2, 5}}));
    // Down with the top edge on a row line: row R + 5; otherwise R + 6 (wrapping).
    scan(0x2000, 0x1E00, 0x2000, 0x2000);
    EXPECT_EQ(log, expect({{'c', 7, 1}, {'s', 7, 2}, {'s', 7, 3}, {'s', 7, 4}, {'d', 7, 5}}));
    mode(0, 2, 0);
    scan(0x2000, 0x2000, 0x2000, 0x2200);  // tile row 1: the conditional block keeps its bank
    EXPECT_EQ(log, expect({{'c', 0, 1}, {'s', 0, 3}, {'s', 0, 4}, {'d', 0, 5}}));
}

TEST_F(ZoneScan, ATerrainBankChangeEndsTheScan) {
    changing = 8 * 2 + 3;
    scan(0x2000, 0x2E00, 0x2200, 0x2C00);
    EXPECT_EQ(log, expect({{'a', 2, 1}, {'s', 2, 4}, {'s', 2, 3}}));
    EXPECT_EQ(h.ram16(ram::map_draw_work + 4), 0x2000);  // the columns wait for a later frame
    EXPECT_EQ(h.ram16(ram::map_draw_work + 2), 0x2C00);
}

TEST_F(ZoneScan, ACornerChangeAndTheLeftEdge) {
    // Up, and the top-left corner's handler changes the terrain bank: nothing after it.
    changing = 8 * 2 + 1;
    scan(0x2000, 0x2E00, 0x2000, 0x2C00);
    EXPECT_EQ(log, expect({{'a', 2, 1}}));
    changing = -1;
    // Left with a positive stale L1: five blocks down the left edge, then the bottom-left corner
    // (row R + 6); a conditional block switches at tile column 13, not at 14.
    mode(3, 1, 0);
    scan(0x3E00, 0x2000, 0x3C00, 0x2000, 5);
    EXPECT_EQ(log, expect({{'s', 4, 1}, {'s', 5, 1}, {'s', 6, 1}, {'s', 7, 1}, {'c', 0, 1}}));
    scan(0x3C00, 0x2000, 0x3A00, 0x2000, 5);
    EXPECT_EQ(log, expect({{'s', 3, 1}, {'s', 4, 1}, {'s', 5, 1}, {'s', 6, 1}, {'s', 7, 1}, {'c', 0, 1}}));
}

TEST_F(ZoneScan, ColumnEdges) {
    // Right by one column with the rows unchanged and L1 stale and positive: no top corner,
    // five blocks down the right edge (E = C + 4), then the bottom corner (row R + 6).
    scan(0x2000, 0x2000, 0x2200, 0x2000, 5);
    EXPECT_EQ(log, expect({{'s', 3, 5}, {'s', 4, 5}, {'s', 5, 5}, {'s', 6, 5}, {'s', 7, 5}, {'d', 0, 5}}));
    EXPECT_EQ(h.ram16(ram::map_draw_work + 4), 0x2200);
    // Right onto a column line: E = C + 3; a stale L1 of 0 gives both corners.
    scan(0x1E00, 0x2000, 0x2000, 0x2000, 0);
    EXPECT_EQ(log, expect({{'b', 2, 4}, {'s', 3, 4}, {'s', 4, 4}, {'s', 5, 4}, {'s', 6, 4}, {'s', 7, 4}, {'d', 0, 4}}));
    // Left with a negative stale L1: the top corner only; mode 2 keeps, mode 4 keeps and skips
    // the change check.
    mode(3, 1, 2);
    mode(4, 1, 4);
    changing = 8 * 4 + 1;
    scan(0x2200, 0x2000, 0x2000, 0x2000, -3);
    EXPECT_EQ(log, expect({{'a', 2, 1}, {'s', 5, 1}, {'s', 6, 1}, {'s', 7, 1}}));
    // The right edge's conditional switch: not at tile columns 1 and 2.
    for (int r = 0; r < 8; ++r) mode(r, 5, 0);
    scan(0x2000, 0x2000, 0x2400, 0x2000, 5);  // tile column 2
    EXPECT_EQ(log, expect({{'d', 0, 5}}));
    scan(0x2000, 0x2000, 0x2600, 0x2000, 5);  // tile column 3
    EXPECT_EQ(log.size(), 6u);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Map-object visibility

namespace {

class MapSlotWindow : public BankA {
protected:
    std::vector<std::pair<char, u16>> calls;  // ('c' create / 'l' leaves, slot in 0x09AA)

    void SetUp() override {
        BankA::SetUp();
        h.select_banks(PAGE_A5, 0x1C00);
        h.stand_in("F", 0xC4E4, [this] {
            const u16 n = h.ram16(ram::current_map_slot);
            calls.push_back({'c', n});
            h.set_ram16(ram::map_slot_desc.at(n), u16(h.ram16(ram::map_slot_desc.at(n)) | 0x8000));
        });
        h.stand_in("F", 0xC3E6, [this] {
            const u16 n = h.ram16(ram::current_map_slot);
            calls.push_back({'l', n});
            h.set_ram16(ram::map_slot_desc.at(n), u16(h.ram16(ram::map_slot_desc.at(n)) & 0x7FFF));
        });
        window(2, 5, 0x40, 0x90);  // rows 2-5, column values 0x40-0x8F
        h.set_ram8(ram::stage_params + 3, 10);
        h.set_ram16(ram::map_slot_ctl.at(3), 14);
        h.set_ram8(ram::stage_params + 4, 3);
    }
    void window(s16 y0, s16 y1, s16 x0, s16 x1) {
        h.set_ram16(ram::view_window + 4, u16(y0));
        h.set_ram16(ram::view_window + 6, u16(y1));
        h.set_ram16(ram::view_window, u16(x0));
        h.set_ram16(ram::view_window + 2, u16(x1));
    }
    void slot(int n, u8 type, u16 desc) {
        h.set_ram8(u16(ram::map_slot_type + n), type);
        h.set_ram16(ram::map_slot_desc.at(n), desc);
    }
    using Calls = std::vector<std::pair<char, u16>>;
};

TEST_F(MapSlotWindow, ObjectsFollowTheWindow) {
    slot(14, 3, 0x0045);           // row 5 (y1), column 0x40 (x0): in view, appears
    slot(13, 3, 0x8095);           // column 0x90 (x1): out of view, leaves
    slot(12, 3, 0x8083);           // in view, already shown: left alone
    slot(11, 0, 0x0043);           // free: skipped
    slot(10, 3, 0x0046);           // row 6: out of view, not shown: left alone
    slot(9, 3, 0x0043);            // below the first persistent slot: not visited
    run(0x48CC);
    EXPECT_EQ(calls, (Calls{{'c', 14}, {'l', 13}}));
    EXPECT_EQ(h.ram16(ram::current_map_slot), 9);
    EXPECT_EQ(h.ram8(ram::stage_params + 4), 0);
    // No persistent slot in use: nothing visited.
    calls.clear();
    h.set_ram16(ram::map_slot_ctl.at(3), 9);
    h.set_ram8(ram::stage_params + 4, 1);
    run(0x48CC);
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(h.ram16(ram::current_map_slot), 9);
    EXPECT_EQ(h.ram8(ram::stage_params + 4), 0);
}

// Slot numbers compare as signed words with the zero-extended first persistent slot: from slot
// 0 the walk ends at -1, a highest slot of 0x8000 or more visits nothing, and a first slot of
// 128 stays 128. Each run has a cycle budget, so a compare that walks on past -1 (an unsigned
// one never ends) fails instead of hanging.
TEST_F(MapSlotWindow, SlotNumbersCompareAsSignedWords) {
    struct Case { u8 first; u16 highest; Calls calls; };
    const Case cases[] = {
        {0, 2, {{'c', 2}, {'c', 0}}},
        {10, 0xFFFF, {}},
        {0, 0xFFFF, {}},
        {10, 0x8000, {}},
        {128, 129, {{'c', 129}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "first " << int(c.first) << ", highest " << std::hex << c.highest);
        calls.clear();
        for (int n = 0; n < 320; ++n) slot(n, 0, 0);
        for (int n : {0, 2, 127, 129}) slot(n, 3, 0x0043);  // all in view
        h.set_ram8(ram::stage_params + 3, c.first);
        h.set_ram16(ram::map_slot_ctl.at(3), c.highest);
        T.r[6] = STACK_TOP;
        testsupport::MainOptions m;
        m.budget = 20000;  // a few slots cost about 100 cycles each
        m.max_yields = 1;
        const auto r = h.call(0x48CC, m);
        EXPECT_TRUE(r.finished) << "not back after " << r.cycles << " cycles";
        if (!r.finished) continue;
        EXPECT_EQ(T.r[6], STACK_TOP);
        EXPECT_EQ(calls, c.calls);
        EXPECT_EQ(h.ram16(ram::current_map_slot), c.calls.empty() ? c.highest : u16(c.first - 1));
    }
}

TEST_F(MapSlotWindow, WindowAboveTheTownLooksAcrossTheWrap) {
    window(-1, 2, 192, 256);  // becomes rows 11-14, column values 112-175
    slot(14, 3, 0x0070 | 11);  // row 11, column 0x70: in view
    slot(13, 3, 0x0070 | 0);   // row 0: out of view
    slot(12, 3, 0x80B0 | 12);  // column 0xB0 = 176: out, leaves
    run(0x48CC);
    EXPECT_EQ(calls, (Calls{{'c', 14}, {'l', 12}}));
    // x below 192: no shift.
    calls.clear();
    window(-1, 2, 176, 256);
    slot(14, 3, 0x00B0 | 0);
    slot(12, 3, 0x0070 | 12);
    run(0x48CC);
    EXPECT_EQ(calls, (Calls{{'c', 14}}));
}

}  // namespace
