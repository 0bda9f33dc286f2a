// Window-B rescue trail: positions recorded at their distances, and the flight back.
#include "bankb_support.h"
#include "logic/steps.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using testsupport::LogicHarness;
using t11rt::T;
namespace ram = logic::ram;

constexpr u16 BANK_A5 = 0x1800;
constexpr u16 BANK_B1 = 0x1C00;

class BankBTrail : public testing::Test {
protected:
    LogicHarness h;
    bankbtest::CallLog rec{h};
    int placed = 0;

    void SetUp() override {
        // place_skater: the four skater objects at the pushed position, at rest, state 0.
        h.stand_in_args("F", 0x843E, [this](const logic::Args& a) {
            const u16 height = t11rt::rw(u16(a.sp + 2)), y = t11rt::rw(u16(a.sp + 4)),
                      x = t11rt::rw(u16(a.sp + 6));
            for (int s = 0; s < 4; ++s) {
                h.set_ram16(u16(ram::obj_x + 2 * s), x);
                h.set_ram16(u16(ram::obj_y + 2 * s), y);
                h.set_ram16(u16(ram::obj_height + 2 * s), height);
                h.set_ram16(u16(ram::obj_vx + 2 * s), 0);
                h.set_ram16(u16(ram::obj_vy + 2 * s), 0);
                h.set_ram16(u16(ram::obj_vz + 2 * s), 0);
            }
            h.set_ram8(ram::skater_state, 0);
            ++placed;
            return T.r[0];
        });
        rec.record("F", 0xB602, 2);
    }
    void run(u16 pc) {
        h.select_banks(BANK_A5, BANK_B1);
        T.r[6] = 0x0170;  // the stack area: the trail lies at 0x0EDA
        ASSERT_TRUE(h.call(pc).finished);
        EXPECT_EQ(T.r[6], 0x0170);
    }
    void entry(int i, u16 x, u16 y, u16 height, u8 terrain) {
        h.set_ram16(u16(ram::trail_x + 2 * i), x);
        h.set_ram16(u16(ram::trail_y + 2 * i), y);
        h.set_ram16(u16(ram::trail_height + 2 * i), height);
        h.set_ram8(u16(ram::trail_terrain + i), terrain);
    }
    void skater(u16 x, u16 y, u16 height) {
        h.set_ram16(ram::obj_x, x);
        h.set_ram16(ram::obj_y, y);
        h.set_ram16(ram::obj_height, height);
    }
    // The rescue's frames until it ends, with the get-up timer counted down and the objects
    // moved by a quarter of their speed a frame: frames of each phase and the glide's speeds.
    struct Flight {
        int climb = 0, glide = 0, drop = 0;
        s16 speed_x = 0, speed_y = 0;
    };
    Flight fly() {
        Flight f;
        for (int frames = 0; h.ram8(ram::skater_state) == 5 && frames < 400; ++frames) {
            if (h.ram16(ram::getup_timer) > 1) h.set_ram16(ram::getup_timer, u16(h.ram16(ram::getup_timer) - 1));
            run(0x792A);
            const s16 vx = s16(h.ram16(ram::obj_vx)), vy = s16(h.ram16(ram::obj_vy)),
                      vz = s16(h.ram16(ram::obj_vz));
            f.climb += vz > 0;
            f.glide += vz == 0 && (vx || vy);
            f.drop += vz < 0;
            if (vz == 0 && f.glide == 1) f.speed_x = vx, f.speed_y = vy;
            h.set_ram16(ram::obj_x, u16(h.ram16(ram::obj_x) + vx / 4));
            h.set_ram16(ram::obj_y, u16(h.ram16(ram::obj_y) + vy / 4));
            h.set_ram16(ram::obj_height, u16(h.ram16(ram::obj_height) + vz / 4));
        }
        return f;
    }
};

TEST_F(BankBTrail, RecordsBeyondTheDistance) {
    struct Case {
        const char* what;
        s16 dx, dy;
        u8 state, stop, timer;
        u16 probe;
        bool recorded;
        u8 timer_after;
    };
    const Case cases[] = {
        {"0x600 both ways", 0x600, -0x600, 0, 0, 1, 0, false, 1},
        {"0x601 in x", 0x601, 0, 0, 0, 1, 0, true, 1},
        {"-0x601 in x", -0x601, 0, 0, 0, 1, 0, true, 1},
        {"-0x601 in y", 0, -0x601, 0, 0, 1, 0, true, 1},
        {"rescue under way", 0x2000, 0, 5, 0, 1, 0, false, 1},
        {"stop event", 0x2000, 0, 0, 1, 1, 0, false, 1},
        {"probe low bits set", 0x2000, 0, 0, 0, 1, 0x000F, false, 1},
        {"probe bits not all set", 0x2000, 0, 0, 0, 1, 0x0006, true, 1},
        {"timer running", 0x2000, 0, 0, 0, 3, 0, false, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (int i = 0; i < 8; ++i) entry(i, 0x1000, 0x2000, 0x0100, 9);
        h.set_ram8(ram::trail_index, 7);
        h.set_ram8(ram::trail_index + 1, 6);
        h.set_ram8(ram::skater_state, c.state);
        h.set_ram8(ram::tile_events + 1, c.stop);
        h.set_ram8(ram::trail_timer, c.timer);
        h.set_ram16(ram::probe_tile_words.at(1), c.probe);
        h.set_ram8(ram::terrain_code, 0x33);
        skater(u16(0x1000 + c.dx), u16(0x2000 + c.dy), 0x0440);
        run(0x7854);
        EXPECT_EQ(h.ram8(ram::trail_timer), c.recorded ? 1 : c.timer_after);
        if (c.recorded) {
            // Entry 7 was the newest: the ring wraps to entry 0.
            EXPECT_EQ(h.ram8(ram::trail_index), 0);
            EXPECT_EQ(h.ram8(ram::trail_index + 1), 7);
            EXPECT_EQ(h.ram16(ram::trail_x), u16(0x1000 + c.dx));
            EXPECT_EQ(h.ram16(ram::trail_y), u16(0x2000 + c.dy));
            EXPECT_EQ(h.ram16(ram::trail_height), 0x0440);
            EXPECT_EQ(h.ram8(ram::trail_terrain), 0x33);
        } else {
            EXPECT_EQ(h.ram8(ram::trail_index), 7);
            EXPECT_EQ(h.ram16(ram::trail_x), 0x1000);
        }
    }
}

// The full rescue: lying while the get-up timer runs, the climb to 0x0C00 above the target,
// the glide along both axes (the target's x equal to the skater's, so x overshoots one step),
// the drop, and the landing exactly on the target; then 29 frames without recording.
TEST_F(BankBTrail, FlightBackToTheTarget) {
    for (int i = 0; i < 8; ++i) entry(i, u16(0x4000 + 0x100 * i), u16(0x3000 + 0x80 * i), 0x0200, u8(i));
    h.set_ram8(ram::trail_index, 1);      // newest 1, the one before 0: target 7
    h.set_ram8(ram::trail_index + 1, 0);
    skater(0x4700, 0x3800, 0x0100);
    h.set_ram8(ram::skater_state, 1);
    run(0x78E4);
    EXPECT_EQ(T.r[0], 0xFFFF);
    EXPECT_EQ(h.ram8(ram::trail_index + 1), 7);
    EXPECT_EQ(h.ram8(ram::skater_state), 5);
    EXPECT_EQ(h.ram16(ram::getup_timer), 30);
    EXPECT_EQ(h.ram16(ram::obj_anim), 0x50FA);
    EXPECT_EQ(h.ram16(ram::obj_anim.at(2)), 0x50FA);
    EXPECT_EQ(placed, 1);

    const Flight f = fly();
    EXPECT_EQ(h.ram8(ram::skater_state), 0);
    EXPECT_EQ(rec.calls(), (std::vector<std::pair<u16, std::vector<u16>>>{{0xB602, {2, 2}}}));
    EXPECT_EQ(h.ram16(ram::obj_anim.at(1)), 0x57AC);
    EXPECT_EQ(h.ram8(ram::obj_frame + 1), 1);
    EXPECT_EQ(h.ram8(ram::obj_frame2 + 1), 1);
    EXPECT_GT(f.climb, 0);
    EXPECT_GT(f.glide, 0);
    EXPECT_GT(f.drop, 0);
    EXPECT_EQ(f.speed_x, -256);   // the target's x equal to the skater's: x overshoots
    EXPECT_EQ(f.speed_y, -128);
    EXPECT_EQ(placed, 2);
    EXPECT_EQ(h.ram16(ram::obj_x), 0x4700);
    EXPECT_EQ(h.ram16(ram::obj_y), 0x3380);
    EXPECT_EQ(h.ram16(ram::obj_height), 0x0200);
    EXPECT_EQ(h.ram8(ram::terrain_code), 7);
    EXPECT_EQ(h.ram8(ram::tile_events), 0);
    EXPECT_EQ(h.ram8(ram::trail_timer), 30);

    // 29 frames with the skater far away record nothing; the 30th does.
    skater(0x7000, 0x7000, 0);
    for (int f = 1; f <= 30; ++f) {
        run(0x7854);
        EXPECT_EQ(h.ram8(ram::trail_index), f < 30 ? 1 : 2) << f;
    }
}

// A target to the right and below: the glide's speeds are +256 and +128.
TEST_F(BankBTrail, FlightBackRightAndDown) {
    for (int i = 0; i < 8; ++i) entry(i, 0x5000, 0x4000, 0x0300, 3);
    h.set_ram8(ram::trail_index, 1);
    h.set_ram8(ram::trail_index + 1, 0);
    skater(0x4000, 0x3000, 0x0100);
    run(0x78E4);
    const Flight f = fly();
    EXPECT_EQ(h.ram8(ram::skater_state), 0);
    EXPECT_EQ(f.speed_x, 256);
    EXPECT_EQ(f.speed_y, 128);
    EXPECT_EQ(h.ram16(ram::obj_x), 0x5000);
    EXPECT_EQ(h.ram16(ram::obj_y), 0x4000);
    EXPECT_EQ(h.ram16(ram::obj_height), 0x0300);
}

TEST_F(BankBTrail, PreemptionSweepOfTheDrop) {
    testsupport::SweepOptions o;
    o.setup = [this] {
        h.select_banks(BANK_A5, BANK_B1);
        T.r[6] = 0x0170;  // the stack area: the trail lies at 0x0EDA
        entry(3, 0x1000, 0x2000, 0x0300, 4);
        h.set_ram8(ram::trail_index + 1, 3);
        skater(0x1000, 0x2000, 0x0280);
        h.set_ram16(ram::obj_vz, 0xFF40);
        h.set_ram16(ram::getup_timer, 0);
        h.set_ram8(ram::skater_state, 5);
    };
    o.irq.body = [this] { h.set_ram8(ram::vblank_flag, u8(h.ram8(ram::vblank_flag) + 1)); };
    const auto sweep = h.sweep(0x792A, o);
    ASSERT_TRUE(sweep.plain.finished);
    EXPECT_GT(sweep.runs.size(), 15u);
    testsupport::Ignore ig;
    ig.ram = {{ram::vblank_flag, ram::vblank_flag}};
    testsupport::expect_sweep_unchanged(sweep, ig);
}

}  // namespace
