// Fixture of the bank A routine tests: a logic harness with window A on page A5 and window B on
// the physics page, the sound queue recorded, and helpers for the tables of the physics page.
#pragma once

#include "logic/ram_map.h"
#include "support/logic_harness.h"

#include <gtest/gtest.h>

#include <vector>

namespace banka {

using t11rt::T;
namespace ram = logic::ram;

inline constexpr u16 PAGE_A5 = 0x1800;
inline constexpr u16 PAGE_A7 = 0x3800;
inline constexpr u16 PHYSICS = 0x2C00;
inline constexpr u16 STACK_TOP = 0x0F00;
inline constexpr u16 QUEUE_SOUND = 0x8E78;

class BankA : public ::testing::Test {
protected:
    testsupport::LogicHarness h;
    std::vector<u8> sounds;  // commands queued through queue_sound, in order

    void SetUp() override {
        T.r[6] = STACK_TOP;
        h.select_banks(PAGE_A5, PHYSICS);
        h.stand_in("F", QUEUE_SOUND, [this] { sounds.push_back(u8(t11rt::rw(T.r[6] + 2u))); });
    }

    // Selects window A's page (copy, then register) as the callers do.
    void page(u16 bank_a) { h.select_banks(bank_a, h.ram16(ram::bank_b_copy)); }

    // Runs the routine at pc to its return and checks that it came back with the stack level.
    testsupport::MainRun run(u16 pc) {
        const u16 sp = T.r[6];
        auto r = h.call(pc);
        EXPECT_TRUE(r.finished) << std::hex << pc;
        EXPECT_EQ(T.r[7], 0xFFF0) << std::hex << pc;
        EXPECT_EQ(T.r[6], sp) << std::hex << pc;
        return r;
    }
    // The same with stack arguments (first pushed first); drops them afterwards.
    testsupport::MainRun run_args(u16 pc, std::initializer_list<u16> args) {
        h.push_args(args);
        auto r = run(pc);
        T.r[6] = static_cast<u16>(T.r[6] + 2 * args.size());
        return r;
    }

    void physics8(u16 address, u8 value) { h.image.window8(PHYSICS, address, value); }
    void physics16(u16 address, u16 value) { h.image.window16(PHYSICS, address, value); }
    void a5_16(u16 address, u16 value) { h.image.window16(PAGE_A5, address, value); }
};

}  // namespace banka
