// The contact object: where the skater stands on its height map, a new contact landing on top
// or crashing into the side, riding it cell by cell and leaving it, the facing test of a
// directional object, the surface term, the take-off and the ground point's update.
#include "logic/ram_map.h"
#include "support/logic_harness.h"
#include "support/main_image.h"

#include <gtest/gtest.h>

namespace {

using t11rt::T;
using testsupport::LogicHarness;
namespace ram = logic::ram;

constexpr u16 OFFSET = 0xD4E4, CONTACT = 0xD566, ON = 0xD632, SLOPE = 0xD6BE, MOVE_ON = 0xD742,
              UPDATE = 0xD778, FACING = 0xD838;
constexpr u16 MAPS = 0x2400, PHYSICS = 0x2C00;
constexpr u8 SLOT = 9, DIRECTION = 5, TYPE = 40;
constexpr u16 MAP = 0x4500;  // the object's height map (window A 0x2400)

struct ContactObject : testing::Test {
    LogicHarness h;
    testsupport::MainImage image{h.rom};
    std::vector<u16> called;
    std::vector<std::pair<u16, u16>> queued;  // queue_piece_count: type, slot
    u8 in_front = 1;

    void record(u16 pc) { called.push_back(pc); }
    void SetUp() override {
        image.fixed8(0xFDBA + DIRECTION, 6);
        image.window16(MAPS, 0x4354 + 6, MAP);
        image.window16(MAPS, MAP - 4, 0x0200);  // horizontal origin
        image.window16(MAPS, MAP - 2, 0x0800);  // vertical origin
        for (int r = 0; r < 8; ++r) image.window8(MAPS, static_cast<u16>(0x4338 + r), static_cast<u8>(18 * r));
        // Columns 4 and 5, rows 0-2: a climb in front, walls behind.
        const u8 col4[3] = {0x11, 0x83, 0x05}, col5[3] = {0x02, 0x87, 0x05};
        for (int r = 0; r < 3; ++r) {
            image.window8(MAPS, static_cast<u16>(MAP + 18 * r + 4), col4[r]);
            image.window8(MAPS, static_cast<u16>(MAP + 18 * r + 5), col5[r]);
        }
        image.window(PHYSICS, 0x7C90, testsupport::word_bytes({0x0100, 0x0080, 0x0040}));
        h.stand_in("F", 0xAD70, [this] { record(0xAD70); T.r[0] = in_front; });
        for (u16 pc : {0xA2F0, 0xA090, 0x9FB4, 0x9B82})
            h.stand_in_args("F", pc, [this, pc](const logic::Args&) { record(pc); return u16(0); });
        h.stand_in_args("A7", 0x4A66, [this](const logic::Args&) { record(0x4A66); return u16(0); });
        h.stand_in_args("A7", 0x410C, [this](const logic::Args&) {
            record(0x410C);
            EXPECT_EQ(h.ram16(ram::obj_vz.at(1)), 0);  // the board's vertical speed left out
            return u16(0);
        });
        h.stand_in_args("F", 0xB602, [this](const logic::Args& a) {
            queued.push_back({t11rt::rw(u16(a.sp + 2)), t11rt::rw(u16(a.sp + 4))});
            return u16(0);
        });
        h.set_ram8(ram::obj_type.at(SLOT), TYPE);
        h.set_ram8(ram::obj_frame4.at(SLOT), DIRECTION);
        h.set_ram16(ram::obj_x.at(SLOT), 0x0F00);
        h.set_ram16(ram::obj_y.at(SLOT), 0x2000);
        // The ground point at column 4, row offset 36 (row 2).
        stand_at(0x1000, 0x0100);
        h.set_ram16(ram::obj_y.at(0), 0x2000);
        h.set_ram8(ram::equipment.at(1), 1);
    }
    void stand_at(u16 x, u16 height) {
        h.set_ram16(ram::obj_x.at(0), x);
        h.set_ram16(ram::obj_height.at(0), height);
    }
    void run(u16 pc) {
        called.clear();
        queued.clear();
        T.r[6] = 0x0F00;
        ASSERT_TRUE(h.call(pc).finished);
        EXPECT_EQ(T.r[6], 0x0F00);
    }
};

TEST_F(ContactObject, OffsetToTheObjectsMap) {
    struct Case {
        u16 x, height;
        u16 column, raw, r3;
    };
    const std::vector<Case> cases = {
        {0x1000, 0x0100, 4, 0x0400, 36},        // v 0x900; 0x800 - 0x400 = 0x400: row 2
        {0x1001, 0x0100, 4, 0x0400, 36},
        {0x0B00, 0x0100, 2, 0x0400, 36},        // v 0x400
        {0x0500, 0x0100, 0xFFFF, 0x0400, 36},   // v -0x200: column -1
        {0x04FF, 0x0100, 0xFFFE, 0x0400, 36},   // v -0x201 rounds down to -2
        {0x1000, 0x04FF, 4, 0x0001, 0},         // row 0
        {0x1000, 0x0500, 4, 0x0000, 0},         // not positive: kept raw
        {0x1000, 0x0700, 4, 0xFE00, 0xFE00},
    };
    for (const Case& c : cases) {
        stand_at(c.x, c.height);
        h.set_ram8(ram::contact_object.at(0), SLOT);
        T.r[1] = 0x1111;
        h.select_banks(0x1000, 0x1400);
        run(OFFSET);
        EXPECT_EQ(T.r[5], MAP) << c.x;
        EXPECT_EQ(T.r[4], c.column) << c.x;
        EXPECT_EQ(T.r[3], c.r3) << c.x << " " << c.height;
        EXPECT_EQ(T.r[1], 0x1111);
        EXPECT_EQ(h.ram16(ram::contact_offset.at(1)), c.column);
        EXPECT_EQ(h.ram16(ram::contact_offset.at(0)), c.raw);
        EXPECT_EQ(h.ram16(ram::bank_a_copy), MAPS);
        EXPECT_EQ(h.board().banks[1], Board::bank_from_word(0x2800));
    }
}

// A new contact: climbed up the rows from the cell under the skater, landing on top when that
// height is strictly below the board's, else crashing into the side.
TEST_F(ContactObject, NewContactLandsOnTopOrCrashesIntoTheSide) {
    struct Case {
        const char* what;
        u16 x, height;
        u8 front;
        u16 board_height;
        bool landed;
        u16 reached;      // the ground point's height when landed
    };
    const std::vector<Case> cases = {
        {"front: two rows, half a step back", 0x1000, 0x0100, 1, 0x0401, true, 0x0400},
        {"front: equal heights crash", 0x1000, 0x0100, 1, 0x0400, false, 0},
        {"behind: over the wall row", 0x1200, 0x0100, 0, 0x0501, true, 0x0500},
        {"front of the wall column", 0x1200, 0x0100, 1, 0x0401, true, 0x0400},
        {"behind, crash", 0x1200, 0x0100, 0, 0x0500, false, 0},
        {"a zero cell: no climb", 0x1000 + 0x600, 0x0100, 1, 0x0101, true, 0x0100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        in_front = c.front;
        stand_at(c.x, c.height);
        h.set_ram16(ram::obj_height.at(1), c.board_height);
        h.set_ram8(ram::contact_object.at(0), static_cast<u8>(-SLOT));
        h.set_ram8(ram::contact_object.at(1), 0);
        h.set_ram8(ram::skater_direction, 7);
        h.set_ram16(ram::skater_speed, 0x0999);
        run(CONTACT);
        EXPECT_EQ(h.ram8(ram::contact_object.at(2)), 5);
        EXPECT_EQ(h.ram8(ram::contact_object.at(1)), SLOT);
        if (c.landed) {
            EXPECT_EQ(called, std::vector<u16>{0xAD70});
            EXPECT_EQ(h.ram8(ram::contact_object.at(0)), SLOT);
            EXPECT_EQ(h.ram16(ram::obj_height.at(0)), c.reached);
            EXPECT_EQ(queued, (std::vector<std::pair<u16, u16>>{{TYPE, SLOT}}));
        } else {
            EXPECT_EQ(called, (std::vector<u16>{0xAD70, 0xA2F0}));
            EXPECT_EQ(h.ram8(ram::contact_object.at(0)), 0);
            EXPECT_EQ(h.ram8(ram::skater_direction), c.front ? 4 : 12);
            EXPECT_EQ(h.ram16(ram::skater_speed), 0x0080);  // helmet level 1
            EXPECT_EQ(h.ram16(ram::obj_height.at(0)), c.height);
        }
    }
    // Off the map: dropped on the same pass, with the copy and the timer set.
    stand_at(0x0500, 0x0100);
    h.set_ram8(ram::contact_object.at(0), static_cast<u8>(-SLOT));
    run(CONTACT);
    EXPECT_EQ(h.ram8(ram::contact_object.at(0)), 0);
    EXPECT_EQ(h.ram8(ram::contact_object.at(1)), SLOT);
    EXPECT_EQ(h.ram8(ram::contact_object.at(2)), 5);
    EXPECT_EQ(called, std::vector<u16>{0xAD70});
}

TEST_F(ContactObject, RidingTakesTheCellAndLeavingComesDown) {
    struct Case {
        const char* what;
        u16 x, height;
        u16 ground;
    };
    const std::vector<Case> cases = {
        {"a cell", 0x1000, 0x04FF, 0x0011},                       // row 0, column 4
        {"a cell, bit 7 dropped", 0x1000, 0x0300, 0x0003},       // row 1, column 4: 0x83
        {"a wall cell", 0x1200, 0x0300, 0x00F0},                  // row 1, column 5: 0x87
        {"a zero cell", 0x1600, 0x0100, 0x00F0},
        {"column 18", 0x1000 + 14 * 0x200, 0x0100, 0x00F0},
        {"column -1", 0x0500, 0x0100, 0x00F0},
        {"a negative row", 0x1000, 0x0700, 0x00F0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        stand_at(c.x, c.height);
        h.set_ram8(ram::contact_object.at(0), SLOT);
        h.set_ram8(ram::contact_object.at(1), SLOT);
        h.set_ram16(ram::probe_tiles + 2, 0x1234);
        run(ON);
        EXPECT_EQ(h.ram16(ram::probe_tiles + 2), c.ground);
        EXPECT_TRUE(called.empty());
        EXPECT_EQ(h.ram8(ram::contact_object.at(0)), SLOT);
    }
    // No collision this frame: down to height 0, rolling off an edge while on the ground, and
    // touching down unless the board is higher.
    const struct { u8 air; u16 board; std::vector<u16> calls; } leaves[] = {
        {1, 0x0000, {0x9FB4, 0xA090}}, {0, 0x0000, {0xA090}}, {0, 0x0001, {}}};
    for (const auto& l : leaves) {
        stand_at(0x1000, 0x0300);
        h.set_ram8(ram::skater_air, l.air);
        h.set_ram16(ram::obj_height.at(1), l.board);
        h.set_ram16(ram::parked_speed, 0x0777);
        h.set_ram8(ram::contact_object.at(0), SLOT);
        h.set_ram8(ram::contact_object.at(1), 0);
        run(ON);
        EXPECT_EQ(called, l.calls);
        EXPECT_EQ(h.ram16(ram::probe_tiles + 2), 0x0018);
        EXPECT_EQ(h.ram16(ram::obj_height.at(0)), 0);
        EXPECT_EQ(h.ram16(ram::parked_speed), l.air ? 0 : 0x0777);
        EXPECT_EQ(h.ram8(ram::contact_object.at(0)), 0);
        EXPECT_EQ(queued.size(), 1u);
    }
}

// A directional object (bit 6): the skater stays while he rolls within two directions of it.
TEST_F(ContactObject, DirectionalObjectsAcceptFiveDirections) {
    constexpr u8 D = 0x40 | SLOT;
    h.set_ram8(ram::obj_frame4.at(SLOT), 14);
    h.set_ram8(ram::skater_air, 1);
    std::vector<int> accepted;
    for (int d = 0; d < 16; ++d) {
        h.set_ram8(ram::skater_direction, static_cast<u8>(d));
        h.set_ram16(ram::skater_speed, 0x0100);
        h.set_ram8(ram::contact_object.at(1), SLOT);
        run(FACING);
        if (T.r[0] == 1) accepted.push_back(d);
        EXPECT_LE(T.r[0], 1);
        h.set_ram16(ram::skater_speed, static_cast<u16>(-0x0100));
        run(FACING);
        EXPECT_EQ(T.r[0], (d ^ 8) == 12 || (d ^ 8) == 13 || (d ^ 8) == 14 || (d ^ 8) == 15 || (d ^ 8) == 0) << d;
    }
    EXPECT_EQ(accepted, (std::vector<int>{0, 12, 13, 14, 15}));
    h.set_ram8(ram::skater_air, 0);
    h.set_ram8(ram::skater_direction, 14);
    h.set_ram16(ram::skater_speed, 0x0100);
    run(FACING);
    EXPECT_EQ(T.r[0], 0);
    // Riding it: nothing more while he faces it; off it when he turns away.
    h.set_ram8(ram::skater_air, 1);
    h.set_ram8(ram::contact_object.at(0), D);
    h.set_ram16(ram::probe_tiles + 2, 0x1234);
    run(ON);
    EXPECT_EQ(h.ram8(ram::contact_object.at(0)), D);
    EXPECT_EQ(h.ram16(ram::probe_tiles + 2), 0x1234);
    h.set_ram8(ram::skater_direction, 5);
    run(ON);
    EXPECT_EQ(h.ram8(ram::contact_object.at(0)), 0);
    EXPECT_EQ(h.ram16(ram::probe_tiles + 2), 0x0018);
}

TEST_F(ContactObject, SurfaceTermBySignOfTheObjectsDirection) {
    image.window8(0x0400, 0x65CC + TYPE, 3);                            // surface class 3
    image.window16(PHYSICS, static_cast<u16>(0x79A8 + 2 * (2 * 8 + 3)), 0x0050);  // terrain & 3 = 2
    // Selector at ((terrain & 0x18) >> 1) + (direction >> 2): 8 + 1 for terrain 0x12, direction 5.
    image.fixed(0xFDF8, testsupport::word_bytes({0x0000, 0x0002, 0x0004, 0x0010}));
    const struct { s8 selector; u16 added; } cases[] = {
        {-1, 0xFFB0}, {0, 0x0050},
        {2, 0x0050},  // a target none of the three: the term kept
        {1, 0x0000},
    };
    for (const auto& c : cases) {
        image.window8(PHYSICS, 0x79F8 + 9, static_cast<u8>(c.selector));
        h.set_ram8(ram::terrain_code, 0x12);
        h.set_ram8(ram::contact_object.at(0), SLOT);
        h.set_ram16(ram::obj_vz.at(0), 0x1000);
        h.select_banks(0x1800, 0x1C00);
        T.r[1] = 0x1111;
        T.r[2] = 0x2222;
        run(SLOPE);
        EXPECT_EQ(h.ram16(ram::obj_vz.at(0)), u16(0x1000 + c.added)) << int(c.selector);
        EXPECT_EQ(T.r[1], 0x1111);
        EXPECT_EQ(T.r[2], 0x2222);
        EXPECT_EQ(h.ram16(ram::bank_a_copy), 0);
        EXPECT_EQ(h.board().banks[1], Board::bank_from_word(PHYSICS));
    }
    // A directional object gets no term and the banks stay.
    h.set_ram8(ram::contact_object.at(0), 0x40 | SLOT);
    h.select_banks(0x1800, 0x1C00);
    run(SLOPE);
    EXPECT_EQ(h.ram16(ram::obj_vz.at(0)), 0x1000);
    EXPECT_EQ(h.ram16(ram::bank_a_copy), 0x1800);
}

TEST_F(ContactObject, TakeOffAndGroundPointUpdate) {
    h.set_ram16(ram::obj_vz.at(1), 0x0345);
    T.r[1] = 0x1111;
    run(MOVE_ON);
    EXPECT_EQ(called, (std::vector<u16>{0x4A66, 0x9B82, 0x410C}));
    EXPECT_EQ(h.ram16(ram::obj_vz.at(1)), 0x0345);
    EXPECT_EQ(T.r[1], 0x1111);
    EXPECT_EQ(h.ram16(ram::bank_a_copy), 0x3800);
    EXPECT_EQ(h.ram16(ram::bank_b_copy), 0x3C00);

    h.set_ram16(ram::scroll_y, 0x0010);
    h.set_ram16(ram::obj_y.at(0), 0x0200);
    h.set_ram16(ram::obj_height.at(0), 0x0040);
    h.set_ram8(ram::contact_object.at(0), 0x40 | SLOT);
    h.set_ram8(ram::contact_object.at(1), 0x77);
    run(UPDATE);
    EXPECT_EQ(h.ram16(ram::obj_screen_y.at(0)), 0x0250);
    EXPECT_EQ(queued, (std::vector<std::pair<u16, u16>>{{TYPE, SLOT}}));
    EXPECT_EQ(h.ram16(ram::bank_b_copy), 0x0400);
}

TEST_F(ContactObject, SweepOfAClimbKeepsItsResult) {
    testsupport::SweepOptions o;
    o.setup = [this] {
        SetUp();
        in_front = 0;
        stand_at(0x1200, 0x0100);
        h.set_ram16(ram::obj_height.at(1), 0x0501);
        h.set_ram8(ram::contact_object.at(0), static_cast<u8>(-SLOT));
        T.r[6] = 0x0F00;
    };
    const auto sweep = h.sweep(CONTACT, o);
    ASSERT_TRUE(sweep.plain.finished);
    EXPECT_EQ(sweep.plain_state.ram[ram::obj_height.at(0)], 0x00);
    EXPECT_EQ(sweep.plain_state.ram[ram::obj_height.at(0) + 1], 0x05);
    testsupport::expect_sweep_unchanged(sweep, {});
}

}  // namespace
