// Preemption sweeps: a routine run once without an interrupt and once with an interrupt taken
// at each of its sync points must end in the same state, apart from what the handler itself
// does, and charge exactly the interrupt's own cycles more.
#include "logic/ram_map.h"
#include "support/attract_world.h"
#include "support/logic_harness.h"
#include "support/text_world.h"

#include <gtest/gtest.h>

namespace {

using t11rt::T;
using testsupport::Ignore;
using testsupport::LogicHarness;
using testsupport::SweepOptions;
namespace ram = logic::ram;

constexpr int IRQ_COST = 114 + 24;  // entry and the RTI of a handler that charges nothing else
constexpr u16 HANDLER_CELL = 0x0700;  // RAM the sweep's handler counts in

// The handler counts its entries in a RAM word of its own, as a real handler changes RAM.
SweepOptions options(LogicHarness& h, std::function<void()> setup) {
    SweepOptions o;
    o.setup = std::move(setup);
    o.irq.body = [&h] { h.set_ram16(HANDLER_CELL, u16(h.ram16(HANDLER_CELL) + 1)); };
    return o;
}

Ignore handler_ignore() {
    Ignore ignore;
    ignore.ram = {{HANDLER_CELL, HANDLER_CELL + 1}};
    return ignore;
}

TEST(Preemption, Add32) {
    LogicHarness h;
    auto o = options(h, [&h] {
        h.set_ram16(0x0500, 0x0001);
        h.set_ram16(0x0502, 0xFFFF);
        T.r[1] = 0x0500;
        T.r[2] = 0x0502;
        T.r[3] = 0x1234;
        T.r[4] = 0x0001;
        T.r[6] = 0x0F00;
    });
    // What the handler sees of the value: the two words are written separately.
    std::vector<u32> seen;
    o.irq.body = [&h, &seen] { seen.push_back(u32(h.ram16(0x0500)) << 16 | h.ram16(0x0502)); };
    const auto sweep = h.sweep(0x80C8, o);
    ASSERT_TRUE(sweep.plain.finished);
    EXPECT_EQ(sweep.plain.yields, 4);  // ADD, ADC, ADD, RTS
    EXPECT_EQ(h.ram16(0x0500), 0x1236);
    for (const auto& r : sweep.runs) {
        EXPECT_TRUE(r.run.finished) << r.k;
        EXPECT_EQ(r.handler_entries, 1) << r.k;
        EXPECT_EQ(r.run.cycles, sweep.plain.cycles + IRQ_COST) << r.k;
        EXPECT_EQ(testsupport::differences(sweep.plain_state, r.state), std::vector<std::string>{})
            << r.k;
    }
    EXPECT_EQ(seen, (std::vector<u32>{0x00010000, 0x00020000, 0x12360000, 0x12360000}));
}

TEST(Preemption, Mul32) {
    LogicHarness h;
    for (auto [multiplicand, multiplier] : {std::pair<u16, u16>{0x8000, 0x8000}, {0x1234, 0x0FF1}}) {
        auto o = options(h, [&h, m = multiplicand, n = multiplier] {
            T.r[1] = 0x1111;
            T.r[2] = 0x2222;
            T.r[3] = 0x3333;
            T.r[4] = 0x4444;
            T.r[5] = 0x5555;
            T.r[6] = 0x0F00;
            h.push_args({m, n});
        });
        const auto sweep = h.sweep(0x80FA, o);
        ASSERT_TRUE(sweep.plain.finished);
        EXPECT_GT(sweep.plain.yields, 100);
        const u32 product = u32(s32(s16(multiplicand)) * s32(s16(multiplier)));
        EXPECT_EQ(sweep.plain_state.ram[0x0204] | sweep.plain_state.ram[0x0205] << 8 |
                      sweep.plain_state.ram[0x0206] << 16 | u32(sweep.plain_state.ram[0x0207]) << 24,
                  product);
        for (const auto& r : sweep.runs) {
            EXPECT_TRUE(r.run.finished) << r.k;
            EXPECT_EQ(r.handler_entries, 1) << r.k;
            EXPECT_EQ(r.run.cycles, sweep.plain.cycles + IRQ_COST) << r.k;
            EXPECT_EQ(testsupport::differences(sweep.plain_state, r.state, handler_ignore()),
                      std::vector<std::string>{})
                << r.k;
        }
        EXPECT_EQ(logic::left_count("F", 0x80FA), 0u) << "never left early";
    }
}

// wait_vblank ends only through the interrupt: taken at sync point k it returns with R0
// counted once for each pass begun before the flag was set, and nothing else differs.
TEST(Preemption, WaitVblank) {
    LogicHarness h;
    auto o = options(h, [] {
        T.r[0] = 500;
        T.r[1] = 0x1111;
        T.r[6] = 0x0F00;
    });
    o.irq.body = [&h] { h.set_ram8(ram::vblank_flag, 1); };
    o.syncs = 41;
    o.max_yields = 200;
    const auto sweep = h.sweep(0x8D50, o);
    EXPECT_FALSE(sweep.plain.finished) << "no vertical blank, no return";
    ASSERT_EQ(sweep.runs.size(), 41u);
    const auto& first = sweep.runs[0];
    Ignore ignore;
    ignore.registers = 1;  // R0 counts the passes
    for (const auto& r : sweep.runs) {
        ASSERT_TRUE(r.run.finished) << r.k;
        EXPECT_EQ(r.state.r[7], 0xFFF0);
        EXPECT_EQ(r.state.r[0], 500 + (r.k + 2) / 4) << r.k;
        EXPECT_EQ(r.state.ram[ram::vblank_flag], 1) << r.k;
        EXPECT_EQ(testsupport::differences(first.state, r.state, ignore), std::vector<std::string>{})
            << r.k;
        // The clear, the passes and the final test, branch and return.
        const int passes = (r.k + 2) / 4;
        EXPECT_EQ(r.run.cycles, 27 + 60 * passes + 24 + 12 + 21 + IRQ_COST) << r.k;
    }
}

// Every run with an interrupt ends as the plain run did, apart from the handler's cell, and
// costs the interrupt's cycles more.
void expect_unchanged_by_interrupts(const testsupport::Sweep& sweep, Ignore ignore = handler_ignore()) {
    ASSERT_TRUE(sweep.plain.finished);
    ASSERT_FALSE(sweep.runs.empty());
    for (const auto& r : sweep.runs) {
        ASSERT_TRUE(r.run.finished) << r.k;
        EXPECT_EQ(r.handler_entries, 1) << r.k;
        EXPECT_EQ(r.run.cycles, sweep.plain.cycles + IRQ_COST) << r.k;
        EXPECT_EQ(testsupport::differences(sweep.plain_state, r.state, ignore), std::vector<std::string>{})
            << r.k;
    }
}

// A reply byte that turns up after a number of polls of the switch word: the board's reply
// latch is filled at the n-th read after `arm`.
struct LateReplies {
    LogicHarness& h;
    std::vector<u8> bytes;
    int every = 3;
    int reads = 0;
    size_t next = 0;
    void arm() {
        reads = 0;
        next = 0;
        h.board().on_switch_read = [this](u16) {
            if (++reads % every == 0 && next < bytes.size() && !h.board().reply_pending) {
                h.board().reply_latch = bytes[next++];
                h.board().reply_pending = 1;
            }
        };
    }
};

TEST(Preemption, ReplyBytesArrivingLate) {
    LogicHarness h;
    LateReplies late{h, {0x12, 0x34, 0x55}};
    auto o = options(h, [&] {
        late.arm();
        T.r[1] = 0x1111;
        T.r[2] = 0x2222;
        T.r[3] = 0x3333;
        T.r[6] = 0x0F00;
        h.push_args({2, 0x0500});
    });
    o.irq.lines = 0x4;  // a 32V interrupt
    const auto sweep = h.sweep(0x8F0C, o);
    EXPECT_EQ(sweep.plain_state.ram[0x0500], 0x12);
    EXPECT_EQ(sweep.plain_state.ram[0x0501], 0x34);
    EXPECT_EQ(sweep.plain_state.ram[ram::sound_error], 0);
    expect_unchanged_by_interrupts(sweep);
}

TEST(Preemption, DrawString) {
    LogicHarness h;
    testsupport::TextWorld::install(h.image);
    testsupport::TextWorld::strings(h.image, 0x5AC8, 0x5B00, {{0x0100, "A!Z"}});
    auto o = options(h, [&] {
        h.set_ram16(ram::text_table, 0x5AC8);
        h.set_ram16(ram::text_attr, 0x2000);
        h.select_banks(0x3800, 0x3C00);
        T.r[0] = 0;
        T.r[6] = 0x0F00;
    });
    expect_unchanged_by_interrupts(h.sweep(0x8B04, o));
}

TEST(Preemption, FlashAndFade) {
    LogicHarness h;
    for (u16 a = 0x7A9A; a < 0x7EEC; a = u16(a + 2)) h.image.window16(0x1C00, a, a);
    auto o = options(h, [&] {
        h.select_banks(0x1800, 0x1C00);
        h.set_ram8(ram::text_flash, 5);
        h.set_ram8(ram::fade_level, 2);
        T.r[6] = 0x0F00;
    });
    expect_unchanged_by_interrupts(h.sweep(0xDD10, o));
    o.setup = [&, setup = o.setup] {
        setup();
        h.select_banks(0x3800, 0x3C00);
    };
    expect_unchanged_by_interrupts(h.sweep(0xDB00, o));
    expect_unchanged_by_interrupts(h.sweep(0x8036, o));
}

TEST(Preemption, WipeSteps) {
    LogicHarness h;
    h.stand_in("F", 0xA8FE);
    h.stand_in_args("F", 0x8D74, [](const logic::Args&) { return T.r[0]; }, logic::WAITS);
    auto o = options(h, [] { T.r[6] = 0x0F00; });
    o.syncs = 150;
    o.max_yields = 100000;
    const auto sweep = h.sweep(0x8FD0, o);
    expect_unchanged_by_interrupts(sweep);
}

// The normal start up to attract mode, which ends the run; the first syncs only.
TEST(Preemption, PowerOnStart) {
    LogicHarness h;
    for (u16 a : {0x8D2C, 0x8CE8}) h.stand_in("F", a);
    h.stand_in("A7", 0x4B00);
    h.stand_in("F", 0x829E, [] { logic::leave_to(0xFFF0); });
    auto o = options(h, [&] {
        h.board().inputs.self_test = 0;
        T.r[6] = 0x0F00;
    });
    o.syncs = 60;
    o.max_yields = 100000;
    Ignore ignore = handler_ignore();
    ignore.dead_stack = false;
    ignore.ram.push_back({0x0100, 0x017F});  // the interrupt's words on the new stack
    const auto sweep = h.sweep(0x8000, o);
    EXPECT_EQ(sweep.plain_state.ram[ram::button_armed], 1);
    expect_unchanged_by_interrupts(sweep, ignore);
}

// The main loop from Top through one idle step and the seven jobs to the next idle step,
// where a stand-in ends the run.
TEST(Preemption, MainLoopPass) {
    LogicHarness h;
    h.image.fixed_words(0xFC66, {0x000, 0x03A, 0x09A, 0x106, 0x138, 0x14A, 0x164});
    int strips = 0;
    h.stand_in("A5", 0x41CE, [&] {
        if (++strips == 2) logic::leave_to(0xFFF0);
    });
    for (u16 a : {0x5BB8, 0x5248, 0x4C28, 0x4B84, 0x4B3E, 0x435A}) h.stand_in("A7", a);
    for (u16 a : {0x77B4, 0x78BE, 0x79D4}) h.stand_in("B3", a);
    auto o = options(h, [&] {
        strips = 0;
        h.set_ram8(ram::vblank_flag, 1);
        h.set_ram8(ram::not_playing, 1);
        h.set_ram8(ram::game_state, 4);
        h.set_ram16(ram::main_loop_count, 15);  // the pass after restart is the 16th
        T.r[6] = 0x0F00;
    });
    const auto sweep = h.sweep(0x8714, o);
    EXPECT_EQ(sweep.plain_state.ram[ram::main_job_index], 7);
    expect_unchanged_by_interrupts(sweep);
}

// The gameplay frame work with every callee standing in.
TEST(Preemption, GameplayFrameWork) {
    LogicHarness h;
    const std::pair<const char*, u16> callees[] = {
        {"F", 0x8036}, {"B1", 0x7BBC}, {"F", 0xDD10}, {"B3", 0x7F52}, {"B3", 0x7A3A},
        {"A7", 0x4314}, {"A5", 0x454A}, {"F", 0x8D86}, {"A5", 0x5BD2}, {"F", 0x910C},
        {"F", 0xBC52}, {"F", 0xCB24}, {"B6", 0x7B82}, {"F", 0xA510}, {"B1", 0x7AA2},
        {"A7", 0x538E}, {"A7", 0x50F8}, {"F", 0xE036}};
    for (auto [seg, a] : callees) h.stand_in(seg, a);
    auto o = options(h, [&] {
        h.select_banks(0x3800, 0x3C00);
        h.set_ram16(ram::frame_count, 16);
        h.set_ram16(ram::state_timer, 5);
        T.r[6] = 0x0F00;
    });
    expect_unchanged_by_interrupts(h.sweep(0x8512, o));
}

// Linking an object into a list of two, behind entries another object holds.
TEST(Preemption, LinkSprites) {
    LogicHarness h;
    h.image.fixed_bytes(0xFD7C, {0x02, 0x04});
    auto o = options(h, [&] {
        h.board().video_page = 0;
        std::fill(std::begin(h.board().mo_ram), std::end(h.board().mo_ram), 0);
        h.board().mo_ram[4 * 127 + 3] = 0x03F8;
        h.board().mo_ram[4 * 2 + 3] = 0x0018;
        h.set_ram8(ram::sprite_heads, 0xFF);
        h.set_ram8(ram::sprite_heads + 1, 0xFF);
        for (int s = 4; s <= 5; ++s) {
            h.set_ram8(u16(ram::obj_sprite_req + s), 2);
            h.set_ram16(ram::obj_screen_y.at(s), u16(10 * s));
        }
        T.r[6] = 0x0F00;
        h.push_args({0, 5});
    });
    expect_unchanged_by_interrupts(h.sweep(0xAE02, o));
}

// Flushing a text list of three boxes.
TEST(Preemption, FlushTextList) {
    LogicHarness h;
    h.stand_in_args("A7", 0x4D30, [](const logic::Args&) { return T.r[0]; });
    h.stand_in_args("F", 0xEAD4, [](const logic::Args&) { return T.r[0]; });
    h.image.window16(0x2800, 0x6100, 0x0104);
    h.image.window16(0x2800, 0x6200, 0x4A00);
    auto o = options(h, [&] {
        h.select_banks(0x1800, 0x1C00);
        for (int i = 0; i < 3; ++i) h.set_ram16(ram::text_list.at(i), i == 1 ? 0x6200 : 0x6100);
        h.set_ram8(ram::text_list_last, 2);
        T.r[6] = 0x0F00;
    });
    expect_unchanged_by_interrupts(h.sweep(0xA8FE, o));
}

// The equipment-bit loop.
TEST(Preemption, UpdateTicketBits) {
    LogicHarness h;
    for (u8 k = 0; k < 8; ++k) h.image.fixed8(u16(0xFC74 + k), u8(1 << k));
    auto o = options(h, [&] {
        h.select_banks(0x3800, 0x3C00);
        for (int n = 0; n < 4; ++n) h.set_ram8(u16(ram::equipment + n), u8(n + 1));
        h.set_ram8(ram::equipment_bits, 0x15);
        T.r[6] = 0x0F00;
        h.push_args({3});
    });
    expect_unchanged_by_interrupts(h.sweep(0x55DE, o));
}

// The skater placed: the four-slot loop and the state reset.
TEST(Preemption, PlaceSkater) {
    LogicHarness h;
    h.stand_in("F", 0xE238);
    auto o = options(h, [&] {
        T.r[6] = 0x0F00;
        h.push_args({0x3000, 0x2000, 5});
    });
    expect_unchanged_by_interrupts(h.sweep(0x843E, o));
}

// The open-parks loop.
TEST(Preemption, OpenParks) {
    LogicHarness h;
    for (u8 k = 0; k < 8; ++k) h.image.fixed8(u16(0xFC74 + k), u8(1 << k));
    auto o = options(h, [&] {
        h.set_ram8(ram::flow_park_bits, 0x04);
        h.set_ram8(ram::flow_mode, 1);
        h.set_ram8(ram::parks_state, 1);
        T.r[6] = 0x0F00;
    });
    expect_unchanged_by_interrupts(h.sweep(0xE6FE, o));
}

// Slot allocation scanning past used slots.
TEST(Preemption, AllocObjectSlot) {
    LogicHarness h;
    auto o = options(h, [&] {
        for (int s = 8; s < 14; ++s) h.set_ram8(u16(ram::obj_flags + s), 0x80);
        T.r[6] = 0x0F00;
    });
    expect_unchanged_by_interrupts(h.sweep(0xB5B8, o));
}

// A search down the map-slot table.
TEST(Preemption, FindOtherSlot) {
    LogicHarness h;
    auto o = options(h, [&] {
        h.set_ram16(ram::map_slot_ctl.at(3), 9);
        h.set_ram16(ram::map_slot_desc.at(4), 0x8123);
        T.r[6] = 0x0F00;
        h.push_args({0x8123, 0xFFFF});
    });
    expect_unchanged_by_interrupts(h.sweep(0xCDFA, o));
}

// A zone handler's position test and switch.
TEST(Preemption, ZoneSwitch) {
    LogicHarness h;
    h.stand_in_args("F", 0xEEE6, [](const logic::Args&) { return T.r[0]; });
    testsupport::place_zone_tables(h.image);
    auto o = options(h, [&] {
        h.select_banks(0x1800, 0x1C00);
        h.set_ram16(ram::zone_cursor, 6);
        h.set_ram16(ram::zone_cursor.at(1), 3);
        T.r[6] = 0x0F00;
        h.push_args({0x29});
    });
    expect_unchanged_by_interrupts(h.sweep(0x44EC, o));
}

}  // namespace
