// Game-flow state machine (page A7 with its continuation in page B3): the dispatch, the local
// word kept to the end of the pass and the park-mode step that closes every pass.
#include "banka_support.h"

#include <string>

namespace banka {
namespace {

constexpr u16 GAME_OVER_STATES = 0x5BB8;
constexpr u16 PARK_MODE_STEP = 0x65FE;
constexpr u16 PAGE_B3 = 0x3C00;

class BankAGameOver : public BankA {
protected:
    std::string calls;          // one letter per recorded call
    std::vector<u16> step_sp;   // SP seen by park_mode_step
    std::vector<u16> local;     // the local word at that point

    void SetUp() override {
        BankA::SetUp();
        h.select_banks(PAGE_A7, PAGE_B3);
        h.stand_in("B3", PARK_MODE_STEP, [this] {
            calls += 'P';
            step_sp.push_back(T.r[6]);
            local.push_back(t11rt::rw(u16(T.r[6] + 2)));
        });
    }
};

// Play (states 0 and 1) goes straight to the park checks; with no park entry pending the pass
// is the park-mode step alone, above the local word, and returns with the registers untouched
// but R0 (the state).
TEST_F(BankAGameOver, PlayStatesRunOnlyTheParkModeStep) {
    for (u8 state : {0, 1}) {
        SCOPED_TRACE(state);
        calls.clear();
        step_sp.clear();
        local.clear();
        h.set_ram8(ram::game_state, state);
        h.set_ram16(ram::state_timer, 0);
        h.set_ram8(u16(0x0F36), 0);
        for (int n = 0; n < 6; ++n) T.r[n] = u16(0x1111 * (n + 1));
        T.r[6] = STACK_TOP;
        run(GAME_OVER_STATES);
        EXPECT_EQ(calls, "P");
        ASSERT_EQ(step_sp.size(), 1u);
        EXPECT_EQ(step_sp[0], STACK_TOP - 6);  // return address, local word, call
        EXPECT_EQ(local[0], 0);
        EXPECT_EQ(T.r[0], state);
        for (int n = 1; n < 6; ++n) EXPECT_EQ(T.r[n], u16(0x1111 * (n + 1))) << n;
        EXPECT_EQ(h.ram8(ram::game_state), state);
        EXPECT_EQ(h.ram8(ram::bank_a_copy + 1), PAGE_A7 >> 8);
    }
}

}  // namespace
}  // namespace banka
