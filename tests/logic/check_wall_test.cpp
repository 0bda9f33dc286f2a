// The wall test on the three probe points: which wall counts, the lock, glancing and riding
// up on the ground, bouncing or landing on its top in the air, and the drop over an edge when
// the skater moves away from a wall. The skater routines it calls are recorded stand-ins.
#include "logic/ram_map.h"
#include "support/logic_harness.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using t11rt::T;
using testsupport::LogicHarness;
namespace ram = logic::ram;

constexpr u16 CHECK_WALL = 0x979A, DEFLECT = 0x9EEE, BOUNCE = 0x9E96, TAKE_OFF = 0x9FB4;
constexpr u16 TRACE = 0x9C5E, START_TRICK = 0x5264, START_OBJECT4 = 0x7B3E, SLOPE_HEIGHT = 0x51EE;
constexpr u16 SNAPSHOT = 0x7A9E, PHYSICS = 0x2C00;
constexpr u16 BEHIND = 0x0302, UNDER = 0x0304, AHEAD = 0x0306;

class CheckWall : public testing::Test {
protected:
    LogicHarness h;
    std::vector<std::string> log;  // the calls with their arguments
    u16 trace_code = 0, trace_height = 0, slope = 0;

    void SetUp() override {
        auto arg = [](const logic::Args& a) { return t11rt::rw(u16(a.sp + 2)); };
        auto note = [this](const char* name, u16 v) {
            char line[40];
            std::snprintf(line, sizeof line, "%s %X", name, v);
            log.push_back(line);
        };
        h.stand_in_args("F", DEFLECT, [=, this](const logic::Args& a) { note("deflect", arg(a)); return u16(0); });
        h.stand_in_args("F", BOUNCE, [=, this](const logic::Args& a) { note("bounce", arg(a)); return u16(0); });
        h.stand_in_args("F", TAKE_OFF, [=, this](const logic::Args&) { note("take_off", h.ram8(ram::terrain_code)); return u16(0); });
        h.stand_in_args("A5", START_TRICK, [=, this](const logic::Args&) { note("trick", 0); return u16(0); });
        h.stand_in_args("B1", START_OBJECT4, [=, this](const logic::Args& a) { note("object4", arg(a)); return u16(0); });
        h.stand_in_args("B3", SNAPSHOT, [=, this](const logic::Args&) { note("snapshot", 0); return u16(0); });
        h.stand_in_args("A5", SLOPE_HEIGHT, [=, this](const logic::Args& a) { note("slope", arg(a)); return slope; });
        h.stand_in("F", TRACE, [=, this] {
            char line[64];
            std::snprintf(line, sizeof line, "trace %X %X %X %X", t11rt::rw(u16(T.r[6] + 2)), T.r[0], T.r[1],
                          h.ram16(0x0212));
            log.push_back(line);
            T.r[0] = trace_code;
            h.set_ram16(ram::traced_height, trace_height);
        });
        // Wall table: facing 1 hits everything with the direction's value; facing 2 never hits.
        for (int d = 0; d < 16; ++d) {
            h.image.window8(PHYSICS, u16(0x7908 + 16 + d), u8(d == 9 ? 63 : d));
            h.image.window8(PHYSICS, u16(0x7908 + 32 + d), 0xFF);
        }
        for (int k = 0; k < 3; ++k) {
            h.set_ram16(u16(0x0308 + 2 * k), u16(0x0100 + k));  // row offsets
            h.set_ram16(u16(0x030E + 2 * k), u16(0x0200 + k));  // column words
            h.set_ram16(u16(0x0314 + 2 * k), u16(0x2300 + k));  // row words (page 3)
        }
        h.set_ram8(ram::skater_air, 1);
        h.set_ram8(ram::skater_direction, 4);
        h.set_ram16(ram::skater_speed, 500);
        h.set_ram8(ram::terrain_code, 0x01);
        h.set_ram8(ram::terrain_codes, 0x77);
    }
    void run(bool layer_event = false) {
        log.clear();
        if (!layer_event) h.set_ram16(ram::traced_height, 0);
        T.r[6] = 0x0F00;
        ASSERT_TRUE(h.call(CHECK_WALL).finished);
        EXPECT_EQ(T.r[6], 0x0F00);
    }
};

TEST_F(CheckWall, WhichWallAndTheLock) {
    h.set_ram16(ram::traced_height, 1);  // a layer event this frame
    h.set_ram16(UNDER, 0x0F);
    run(true);
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(h.ram8(0x0329), 0);
    struct Case {
        u16 behind, under, ahead;
        s16 speed;
        s16 slot;
        const char* call;
    };
    const Case CASES[] = {
        {0x0F, 0x0F, 0x0F, 500, 1, "deflect 4"},
        {0x0F, 0x01, 0x0F, 500, 2, "deflect 4"},
        {0x0F, 0x01, 0x0F, 0, 0, "deflect 4"},   // speed 0: behind only
        {0x01, 0x01, 0x0F, 0, -1, nullptr},
        {0x0F, 0x01, 0x01, 500, -1, nullptr},
    };
    for (const Case& c : CASES) {
        SCOPED_TRACE(testing::Message() << c.speed << " " << c.slot);
        h.set_ram16(BEHIND, c.behind);
        h.set_ram16(UNDER, c.under);
        h.set_ram16(AHEAD, c.ahead);
        h.set_ram16(ram::skater_speed, u16(c.speed));
        h.set_ram8(ram::terrain_codes, 0x77);
        run();
        EXPECT_EQ(s16(h.ram16(0x021C)), c.slot);
        EXPECT_EQ(log, c.call ? std::vector<std::string>{c.call} : std::vector<std::string>{});
        EXPECT_EQ(h.ram8(ram::terrain_codes), c.call ? 0x0F : 0x77);
        if (c.call) {
            EXPECT_EQ(h.ram16(0x021E), 0x0100 + c.slot);
            EXPECT_EQ(h.ram16(0x0220), 0x0200 + c.slot);
            EXPECT_EQ(h.ram16(0x0218), 0x2300 + c.slot);
            EXPECT_EQ(h.board().video_page, 3);
        }
    }
    // The locked wall is ignored but still recorded.
    h.set_ram16(UNDER, 0x0F);
    h.set_ram8(ram::terrain_codes, 0x0F);
    h.set_ram8(0x0329, 0);
    run();
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(h.ram8(0x0329), 0x0F);
}

TEST_F(CheckWall, RideUpASteepRamp) {
    h.set_ram8(ram::terrain_code, 0x0D);  // steep slope facing 1, as the wall
    h.set_ram16(UNDER, 0x01);
    h.set_ram16(AHEAD, 0x0F);
    run();
    EXPECT_TRUE(log.empty());  // not yet under the feet
    EXPECT_EQ(h.ram8(ram::terrain_codes), 0x77);
    h.set_ram16(UNDER, 0x0F);
    run();
    EXPECT_EQ(log, (std::vector<std::string>{"take_off F", "trick 0"}));
    EXPECT_EQ(h.ram8(ram::skater_motion_mode), 2);
    EXPECT_EQ(h.ram8(0x031C), 2);
    EXPECT_EQ(h.ram8(ram::terrain_codes), 0x0F);
    EXPECT_EQ(h.ram16(ram::bank_a_copy), 0x0800);
    EXPECT_EQ(h.ram16(ram::bank_b_copy), PHYSICS);
    // A steep slope facing elsewhere glances.
    h.set_ram8(ram::terrain_code, 0x15);
    h.set_ram8(ram::terrain_codes, 0x77);
    run();
    EXPECT_EQ(log, std::vector<std::string>{"deflect 4"});
}

TEST_F(CheckWall, InTheAir) {
    h.set_ram8(ram::skater_air, 0);
    h.set_ram16(ram::obj_height.at(1), 0x0800);
    h.set_ram16(ram::obj_vz.at(1), u16(-0x20));
    h.set_ram16(ram::obj_height, 0x0100);
    h.set_ram8(ram::skater_direction, 9);
    // At least as tall as the body: bounce straight back.
    h.set_ram16(UNDER, 0x0F);
    trace_code = 0x8000;
    run();
    EXPECT_EQ(log, (std::vector<std::string>{"trace 7E0 101 201 FF00", "bounce 3F"}));
    EXPECT_EQ(h.ram8(ram::terrain_codes), 0x0F);
    // Lower, under the feet: the ground point onto its top.
    h.set_ram8(ram::terrain_codes, 0x77);
    trace_code = 0x0021;
    trace_height = 0x0600;
    run();
    EXPECT_EQ(h.ram16(UNDER), 0x0021);
    EXPECT_EQ(h.ram16(ram::obj_height), 0x0600);
    EXPECT_EQ(h.ram8(ram::skater_motion_mode), 2);
    EXPECT_EQ(h.ram8(0x031C), 6);
    EXPECT_EQ(h.ram8(ram::terrain_codes), 0x0F);
    // Lower and ahead: nothing.
    h.set_ram16(UNDER, 0x01);
    h.set_ram16(AHEAD, 0x0F);
    h.set_ram8(ram::terrain_codes, 0x77);
    h.set_ram16(ram::obj_height, 0x0100);
    h.set_ram8(ram::skater_motion_mode, 0);
    run();
    EXPECT_EQ(log, std::vector<std::string>{"trace 7E0 102 202 FF00"});
    EXPECT_EQ(h.ram16(ram::obj_height), 0x0100);
    EXPECT_EQ(h.ram8(ram::skater_motion_mode), 0);
    EXPECT_EQ(h.ram8(ram::terrain_codes), 0x77);
    // A wall with bit 6: its object first, then the bounce without a trace.
    h.set_ram16(AHEAD, 0x4F);
    run();
    EXPECT_EQ(log, (std::vector<std::string>{"object4 4F", "bounce 3F"}));
    EXPECT_EQ(h.ram16(ram::bank_a_copy), 0x0800);
    EXPECT_EQ(h.ram16(ram::bank_b_copy), 0x0C00);
}

// Away from the wall: the ground point falls to the surface below when it is 512 or more under
// the body, else it takes the body's height.
TEST_F(CheckWall, OverTheEdge) {
    struct Case {
        u16 under, ahead;
        s16 speed, slope;
        u8 level;
        s16 body, found;
        bool drops;
        s16 height;
        bool snapshot;
    };
    const Case CASES[] = {
        {0x17, 0x01, 500, 0x100, 0, 0x1000, 0x0C00, true, 0x0C00, false},
        {0x17, 0x01, 500, 0x100, 0, 0x1000, 0x0E01, true, 0x1000, false},
        {0x17, 0x01, -500, 0x100, 0, 0x1000, 0x0C00, false, 0, false},   // negated: toward it
        {0x17, 0x01, 500, 0, 0, 0x1000, 0x0C00, false, 0, false},
        {0x37, 0x01, 500, 0, 0, 0x1000, 0x0C00, true, 0x0C00, false},    // byte 55 underfoot
        {0x01, 0x37, 500, 0, 0, 0x1000, 0x0C00, false, 0, false},        // byte 55 ahead
        {0x17, 0x01, 500, 0x100, 4, 0x3000, 0x0400, true, 0x0400, true}, // level 4, a long fall
        {0x17, 0x01, 500, 0x100, 4, 0x2C00, 0x0400, true, 0x0400, false},
    };
    for (const Case& c : CASES) {
        SCOPED_TRACE(testing::Message() << std::hex << c.under << " " << c.slope << " " << c.found);
        h.set_ram16(UNDER, c.under);
        h.set_ram16(AHEAD, c.ahead);
        h.set_ram16(ram::skater_speed, u16(c.speed));
        h.set_ram8(ram::level, c.level);
        h.set_ram16(ram::obj_height.at(1), u16(c.body));
        h.set_ram16(ram::obj_height, 0x5555);
        h.set_ram8(ram::terrain_codes, 0x77);
        h.set_ram8(ram::skater_motion_mode, 0);
        slope = u16(c.slope);
        trace_code = 0x0042;
        trace_height = u16(c.found);
        run();
        std::vector<std::string> want;
        if ((c.under & 0x3F) == 0x17 || (c.ahead & 0x3F) == 0x17) want.push_back("slope " + std::string(c.under == 0x17 ? "17" : "1"));
        if (c.drops) {
            want.push_back("trace 7FFD 101 201 100");
            if (c.snapshot) want.push_back("snapshot 0");
            EXPECT_EQ(h.ram16(UNDER), 0x0042);
            EXPECT_EQ(h.ram16(ram::obj_height), u16(c.height));
            EXPECT_EQ(h.ram16(0x0218), 0x2301);
            EXPECT_EQ(h.ram8(ram::terrain_codes), c.under);
            EXPECT_EQ(h.ram8(0x031C), 2);
            EXPECT_EQ(h.ram8(ram::skater_motion_mode), 2);
        } else {
            EXPECT_EQ(h.ram16(ram::obj_height), 0x5555);
            EXPECT_EQ(h.ram8(ram::terrain_codes), 0x77);
        }
        EXPECT_EQ(log, want);
    }
}

}  // namespace
