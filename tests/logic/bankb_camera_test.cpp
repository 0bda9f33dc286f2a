// Window-B camera: the dead zone, the town's easing, the scroll rounding and the scroll blocks.
#include "logic/steps.h"
#include "support/logic_harness.h"

#include <gtest/gtest.h>

namespace {

using testsupport::LogicHarness;
using t11rt::T;
namespace ram = logic::ram;

constexpr u16 BANK_A24 = 0x2400;
constexpr u16 BANK_B6 = 0x2800;

class BankBCamera : public testing::Test {
protected:
    LogicHarness h;

    void SetUp() override {
        // divide: quotient of the magnitudes, negative when the signs differ.
        h.stand_in_args("F", 0x90A6, [](const logic::Args& a) {
            const int divisor = s16(t11rt::rw(u16(a.sp + 2))), dividend = s16(t11rt::rw(u16(a.sp + 4)));
            return u16(divisor ? dividend / divisor : 0);
        });
    }
    void run(u16 pc) {
        h.select_banks(BANK_A24, BANK_B6);
        T.r[6] = 0x0F00;
        ASSERT_TRUE(h.call(pc).finished);
        EXPECT_EQ(T.r[6], 0x0F00);
    }
    // Skater at screen position (x, y) one frame ahead with no speed and no height.
    void skater(u16 x, u16 y, u8 level) {
        h.set_ram8(ram::level, level);
        h.set_ram16(ram::next_scroll_x, 0x1000);
        h.set_ram16(ram::next_scroll_y, 0x0800);
        h.set_ram16(ram::obj_x, u16(x + 0x1000));
        h.set_ram16(ram::obj_y, u16(y - 0x0800));
    }
    s16 want_x() { return s16(h.ram16(ram::probe_cursors.at(1))); }
    s16 want_y() { return s16(h.ram16(ram::probe_cursors.at(2))); }
};

TEST_F(BankBCamera, DeadZoneEdgesAndHardBox) {
    struct Case {
        const char* what;
        u16 x, y;
        s16 vx, vy;
    };
    const Case cases[] = {
        {"at rest inside", 0x3B00, 0x4400, 0, 0},
        {"right edge", 0x5000, 0x3C00, (0x5000 - 0x1E00 - 0x3000) / 5 * 2, -(0x5000 - 0x1E00 - 0x3000) / 5},
        {"top-left edge", 0x2800, 0x3800, -(0x4600 - 0x2800 - 0x1C00) / 5 * 2, -(0x4600 - 0x2800 - 0x1C00) / 5},
        {"left edge", 0x2800, 0x4C00, -(0x2600 - 0x2800 + 0x200) / 5 * 2, (0x2600 - 0x2800 + 0x200) / 5},
        {"left edge, hard box left", 0x2000, 0x4C00, 0x2000 - 0x2600, (0x2600 - 0x2000 + 0x200) / 5},
        {"bottom limit", 0x3B00, 0x5800, 0, 0x800},
        {"hard box left", 0x2500, 0x4400, -0x100, 0},
        {"top limit", 0x3B00, 0x3000, 0, -0x800},
        {"x at 0x5000: no catch-up", 0x5000, 0x4400, 0, 0},
        {"bottom-right edge, hard box right", 0x5800, 0x4400, 0x800, (0x5800 + 0x2200 - 0x7400) / 5},
        // Overshoots of exactly 0 push nothing.
        {"right edge, overshoot 0", 0x4E00, 0x3C00, 0, 0},
        {"top-left edge, overshoot 0", 0x2800, 0x3C00, 0, 0},
        {"bottom-right edge, overshoot 0", 0x5200, 0x4400, 0x200, 0},
        // (448, 272) px: x + y/2 passes 0x8000, and the overshoot is still positive by its
        // sign bit: the camera moves 24 px down.
        {"bottom-right edge past 0x8000", 0x7000, 0x4400, 0x2000, 24 * 64},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        skater(c.x, c.y, 1);
        h.set_ram8(ram::terrain_code, 0);
        run(0x7942);
        EXPECT_EQ(h.ram16(ram::camera_aim_x), c.x);
        EXPECT_EQ(want_x(), c.vx);
        EXPECT_EQ(want_y(), c.vy);
        EXPECT_EQ(s16(h.ram16(ram::camera_speed_x)), c.vx);  // a park: the camera snaps
        EXPECT_EQ(s16(h.ram16(ram::camera_speed_y)), c.vy);
    }
}

TEST_F(BankBCamera, TownEasesDownAndRoundsTheScroll) {
    skater(0x3B00, 0x4400, 0);
    h.set_ram16(ram::camera_speed_x, 40);
    h.set_ram16(ram::camera_speed_y, 0);
    for (s16 expect : {32, 24, 0}) {
        h.set_ram16(ram::next_scroll_x, 0x1000);
        h.set_ram16(ram::obj_x, 0x3B00 + 0x1000);
        run(0x7942);
        EXPECT_EQ(s16(h.ram16(ram::camera_speed_x)), expect);
        EXPECT_EQ(h.ram16(ram::next_scroll_x) & 15, 0);
    }
    // A rise is taken at once.
    skater(0x5000, 0x3C00, 0);
    h.set_ram16(ram::camera_speed_x, 10);
    run(0x7942);
    EXPECT_EQ(s16(h.ram16(ram::camera_speed_x)), want_x());
}

TEST_F(BankBCamera, HeightTermsAndSlopes) {
    struct Case {
        u8 level;
        s16 height;
        s16 term;
    };
    for (const Case& c : {Case{1, 0x0400, 0x0400}, Case{2, 0, -0x1800}, Case{4, 0x0400, -0x1400},
                          Case{0, 0x1000, 0}, Case{3, 0x1400, 0x0400}}) {
        SCOPED_TRACE(int(c.level));
        skater(0x3B00, 0x4000, c.level);
        h.set_ram16(ram::obj_height.at(1), u16(c.height));
        run(0x7942);
        EXPECT_EQ(h.ram16(ram::probe_cursors.at(0)), u16(0x4000 + c.term));
    }
    // On a park's slope the scroll moves by the exact speed.
    skater(0x4F00, 0x4C00, 3);
    h.set_ram16(ram::obj_height.at(1), 0);
    h.set_ram8(ram::terrain_code, 2);
    run(0x7942);
    EXPECT_EQ(h.ram16(ram::next_scroll_x), u16(0x1000 + want_x()));
    EXPECT_EQ(want_x(), 102);
}

TEST_F(BankBCamera, ScrollBlocksStepAndWrap) {
    auto setup = [this](u16 sx, u16 sy, u16 row, u16 limit) {
        h.set_ram16(ram::next_scroll_x, sx);
        h.set_ram16(ram::next_scroll_y, sy);
        h.set_ram16(ram::scroll_blocks.at(1), 0x4000);
        h.set_ram16(ram::scroll_blocks.at(2), 0x8000);
        h.set_ram16(ram::view_window.at(0), 100);
        h.set_ram16(ram::view_window.at(1), 200);
        h.set_ram16(ram::view_window.at(2), u16(row + 3));
        h.set_ram16(ram::view_window.at(3), row);
        h.set_ram16(ram::scroll_blocks.at(0), limit);
        h.set_ram8(ram::map_changed, 0);
        h.set_ram8(ram::stage_params + 6, 5);
    };
    // A column to the right, more than a block at once: one step, the origin re-based.
    setup(0x8123, 0x8000, 5, 12);
    run(0x7B82);
    EXPECT_EQ(h.ram16(ram::view_window.at(0)), 116);
    EXPECT_EQ(h.ram16(ram::view_window.at(1)), 216);
    EXPECT_EQ(h.ram16(ram::scroll_blocks.at(1)), 0x8000);
    EXPECT_EQ(h.ram16(ram::scroll_blocks.at(3)), 0x0123);
    EXPECT_EQ(h.ram8(ram::map_changed), 1);
    // Left.
    setup(0x3FFF, 0x8000, 5, 12);
    run(0x7B82);
    EXPECT_EQ(h.ram16(ram::view_window.at(0)), 84);
    // A row on past the town's limit: row 1, columns 80 on, the wrap count one lower.
    setup(0x4000, 0x3FFF, 12, 12);
    run(0x7B82);
    EXPECT_EQ(h.ram16(ram::view_window.at(3)), 1);
    EXPECT_EQ(h.ram16(ram::view_window.at(2)), 4);
    EXPECT_EQ(h.ram16(ram::view_window.at(0)), 180);
    EXPECT_EQ(h.ram16(ram::view_window.at(1)), 280);
    EXPECT_EQ(h.ram8(ram::stage_params + 6), 4);
    EXPECT_EQ(h.ram16(ram::scroll_blocks.at(2)), 0x0000);
    EXPECT_EQ(h.ram16(ram::scroll_blocks.at(4)), 0x3FFF - 0x3FFF);
    EXPECT_EQ(h.ram8(ram::map_changed), 1);
    // Row 0 back: row 11, columns 80 back, the wrap count one higher.
    setup(0x4000, 0x7FFF, 0, 12);
    run(0x7B82);
    EXPECT_EQ(h.ram16(ram::view_window.at(3)), 11);
    EXPECT_EQ(h.ram16(ram::view_window.at(2)), 14);
    EXPECT_EQ(h.ram16(ram::view_window.at(0)), 20);
    EXPECT_EQ(h.ram8(ram::stage_params + 6), 6);
    // Inside the block: nothing.
    setup(0x5000, 0x8000, 5, 12);
    run(0x7B82);
    EXPECT_EQ(h.ram8(ram::map_changed), 0);
    EXPECT_EQ(h.ram16(ram::view_window.at(0)), 100);
}

}  // namespace
