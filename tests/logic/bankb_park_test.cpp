// Window-B park turns: the turn machine's states, the way back to the town and the results
// screen.
#include "bankb_support.h"
#include "logic/steps.h"
#include "support/attract_world.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

using testsupport::LogicHarness;
using t11rt::T;
namespace ram = logic::ram;
using Calls = std::vector<std::pair<u16, std::vector<u16>>>;

constexpr u16 BANK_A7 = 0x3800;
constexpr u16 BANK_B3 = 0x3C00;

// Tests the routines one at a time: their callees are recorders, and some of these hand back what
// the routine decides on, through counter_result, step and medal. A test sets RAM and these
// members, makes the call and compares the whole log, so an extra, missing or reordered call
// fails.
class BankBPark : public testing::Test {
protected:
    LogicHarness h;
    bankbtest::CallLog rec{h};
    u16 counter_result = 0;
    u16 step = 4;

    void SetUp() override {
        testsupport::place_jump_tables(h.image);
        h.image.fixed_bytes(0xFC74, {1, 2, 4, 8});
        h.image.fixed_bytes(0xFE6B, {0, 0x61, 0x62, 0x63, 0x64});
        // Indexed by medal level: level 2 gives 3, which the medal case below sees multiplied by
        // step 4 to make 12.
        h.image.fixed_bytes(0xFE8C, {0, 2, 3, 5});
        h.image.fixed_bytes(0xFE9A, {0x70, 0x71, 0x72, 0x73});
        for (u16 pc : {0xE106, 0x820C, 0x8FD0, 0x9182, 0xE730, 0xD0F4, 0xA8FE, 0xD19C, 0x81AA,
                       0x8F74, 0xD15C, 0x8CE8, 0xBA2E, 0x8D50, 0x8AB6, 0x8D2C})
            rec.record("F", pc, 0);
        for (u16 pc : {0x8E78, 0xEF24, 0xF028, 0xEEE6, 0xEDB2, 0xA9FC, 0x8D74, 0xB4B6})
            rec.record("F", pc, 1);
        rec.record("F", 0xA974, 3);
        rec.record("F", 0x8328, 6);
        rec.record("F", 0xBA96, 5);
        rec.record("A7", 0x55DE, 1);
        rec.record("F", 0x90BA, 0, [this] { return step; });
        // On entry the stack pointer is at the return address, so the two arguments lie at +2 and
        // +4. The product has to be real, because the medal bonus and the running total of the
        // results screen are built from it.
        rec.record("F", 0x80D8, 2, [] {
            return u16(t11rt::rw(u16(T.r[6] + 2)) * t11rt::rw(u16(T.r[6] + 4)));
        });
        for (u16 pc : {0x6A6E, 0x7446, 0x78BE, 0x79D4, 0x77B4, 0x7140})
            rec.record("B3", pc, 0);
        rec.record("B3", 0x7DD6, 1);
        rec.record("B3", 0x65D6, 1, [this] { return counter_result; });
        rec.record("B3", 0x6E38, 0, [this] {
            h.set_ram8(u16(ram::medal_levels + 1 + h.ram8(ram::turns_played)), medal);
            return T.r[0];
        });
        h.select_banks(BANK_A7, BANK_B3);
        T.r[6] = 0x0F00;
    }
    u8 medal = 0;

    // The turn routines stand in while park_mode_step is tested.
    void stand_in_turns() {
        // Both routines have tests of their own below. They are recorded on request and not in
        // SetUp, where the recorders would replace the code those tests call.
        rec.record("B3", 0x6E92, 0);
        rec.record("B3", 0x6D40, 0);
    }
    // Makes one call of the turn machine from fixed banks and a fixed stack, and returns its
    // cycles for comparison between runs. EXPECT is used because gtest's ASSERT cannot leave a
    // function that returns a value.
    s64 step_machine() {
        T.r[6] = 0x0F00;
        h.select_banks(BANK_A7, BANK_B3);
        const auto r = h.call(0x65FE);
        EXPECT_TRUE(r.finished);
        EXPECT_EQ(T.r[6], 0x0F00);
        return r.cycles;
    }
};

// Each state once with the state table's entries where the test image keeps it, once with
// 0xFFFF there: the state's code follows from park_state alone, so both runs are the same, cycle
// for cycle.
TEST_F(BankBPark, TurnMachineStates) {
    stand_in_turns();
    // The loop clears the work RAM before a row, so setup writes just what differs from 0, and a
    // row that names no park runs as park 0. The calls are the complete log in order, and check
    // reads what the state left behind.
    struct Case {
        const char* what;
        std::function<void()> setup;
        Calls calls;
        std::function<void()> check;
    };
    // The first two rows have to stay first, because their cycles are checked by position after
    // the loop.
    const Case cases[] = {
        {"state 0", [] {}, {}, [] {}},
        {"state 9", [this] { h.set_ram8(ram::park_state, 9); }, {},
         [this] { EXPECT_EQ(h.ram8(ram::park_state), 9); }},
        {"enter alone",
         [this] {
             h.set_ram8(ram::park_state, 1);
             h.set_ram8(ram::park_number, 2);
             h.set_ram8(ram::game_state, 3);
         },
         {{0xE106, {}}, {0x820C, {}}, {0x8E78, {0x42}}, {0x8FD0, {}}, {0x6A6E, {}}},
         [this] {
             EXPECT_EQ(h.ram8(ram::flow_park_bits), 4);
             EXPECT_EQ(h.ram8(ram::game_state), 0);
         }},
        {"two, phase 0",
         [this] {
             // In phase 0 of a game of two no park is loaded: the machine goes straight from state
             // 1 to the end of the turn in state 7, with the leftover timer of 9 cleared.
             h.set_ram8(ram::park_state, 1);
             h.set_ram8(ram::game_mode_flag, 1);
             h.set_ram16(ram::state_timer, 9);
         },
         {{0xE106, {}}, {0x820C, {}}, {0x9182, {}}, {0xE730, {}}},
         [this] {
             EXPECT_EQ(h.ram8(ram::park_state), 7);
             EXPECT_EQ(h.ram16(ram::state_timer), 0);
         }},
        {"two, phase 1",
         [this] {
             // Phase 1 runs the results routine 0x6E92 before the park is loaded and moves on to
             // phase 2. Phase 3 below loads the park without the calls in between, and phase 5
             // loads none and leaves with game_state 7.
             h.set_ram8(ram::park_state, 1);
             h.set_ram8(ram::game_mode_flag, 1);
             h.set_ram8(ram::turn_phase, 1);
             h.set_ram8(ram::park_number, 1);
         },
         {{0xE106, {}}, {0x820C, {}}, {0x9182, {}}, {0xE730, {}}, {0x6E92, {}}, {0x6A6E, {}}},
         [this] {
             EXPECT_EQ(h.ram8(ram::turn_phase), 2);
             EXPECT_EQ(h.ram8(ram::flow_park_bits), 2);
         }},
        {"two, phase 3",
         [this] {
             h.set_ram8(ram::park_state, 1);
             h.set_ram8(ram::game_mode_flag, 1);
             h.set_ram8(ram::turn_phase, 3);
         },
         {{0xE106, {}}, {0x6A6E, {}}}, [] {}},
        {"two, phase 5",
         [this] {
             h.set_ram8(ram::park_state, 1);
             h.set_ram8(ram::game_mode_flag, 1);
             h.set_ram8(ram::turn_phase, 5);
         },
         {{0xE106, {}}, {0x820C, {}}, {0x9182, {}}, {0x8FD0, {}}, {0xD0F4, {}}, {0xE730, {}}},
         [this] {
             EXPECT_EQ(h.ram8(ram::park_state), 0);
             EXPECT_EQ(h.ram8(ram::game_state), 7);
         }},
        {"two, phase 2", [this] {
             // Phase 2 finds nothing to do in state 1: 0xE106 is called before the phase is looked
             // at, and the state stays.
             h.set_ram8(ram::park_state, 1);
             h.set_ram8(ram::game_mode_flag, 1);
             h.set_ram8(ram::turn_phase, 2);
         },
         {{0xE106, {}}}, [this] { EXPECT_EQ(h.ram8(ram::park_state), 1); }},
        {"early end",
         [this] {
             h.set_ram8(ram::park_state, 2);
             h.set_ram8(ram::park_event_9, 1);
             h.set_ram8(ram::park_number, 3);
             h.set_ram8(ram::level, 4);
         },
         {{0xA8FE, {}}, {0x8E78, {0x64}}},
         [this] {
             EXPECT_EQ(h.ram8(ram::park_state), 3);
             EXPECT_EQ(h.ram8(ram::countdown_frames), 60);
         }},
        {"early end held by the freeze",
         [this] {
             // A nonzero no_time_limit outranks the event and also keeps the counter call 0x65D6
             // away. The timer of 5 avoids the message that the next row gets with its timer at 0.
             h.set_ram8(ram::park_state, 2);
             h.set_ram8(ram::park_event_9, 1);
             h.set_ram16(ram::no_time_limit, 1);
             h.set_ram16(ram::state_timer, 5);
         },
         {}, [this] { EXPECT_EQ(h.ram8(ram::park_state), 2); }},
        {"time taken off",
         [this] {
             // With the timer at 0 the message comes and the timer restarts at 300. The counter
             // gets 0xFFFB, which is -5 as a signed word, and its result of 7 means the turn goes
             // on.
             h.set_ram8(ram::park_state, 2);
             counter_result = 7;
         },
         {{0xA974, {0x766C, 180, 1}}, {0x65D6, {0xFFFB}}, {0x78BE, {}}},
         [this] {
             EXPECT_EQ(h.ram16(ram::state_timer), 300);
             EXPECT_EQ(h.ram8(ram::redraw_flags), 4);
         }},
        {"time used up",
         [this] {
             // A counter result of 0 in state 2 leads directly to state 5, past states 3 and 4.
             // Countdown and timer start at 3 so that their clearing shows.
             h.set_ram8(ram::park_state, 2);
             h.set_ram8(ram::park_number, 2);
             h.set_ram16(ram::park_countdown, 3);
             h.set_ram16(ram::park_timer, 3);
             counter_result = 0;
         },
         {{0xA974, {0x766C, 180, 1}}, {0x65D6, {0xFFFB}}, {0x79D4, {}}},
         [this] {
             EXPECT_EQ(h.ram8(ram::park_state), 5);
             EXPECT_EQ(h.ram16(ram::park_countdown), 0);
             EXPECT_EQ(h.ram16(ram::park_timer), 0);
             EXPECT_EQ(h.ram8(ram::redraw_flags), 0x10);
         }},
        {"running down", [this] {
             h.set_ram8(ram::park_state, 3);
             counter_result = 5;
         },
         {{0x65D6, {0}}}, [this] { EXPECT_EQ(h.ram8(ram::park_state), 3); }},
        {"run out, park 4",
         [this] {
             h.set_ram8(ram::park_state, 3);
             h.set_ram8(ram::park_number, 3);
         },
         {{0x65D6, {0}}, {0x8E78, {0x5E}}}, [this] { EXPECT_EQ(h.ram8(ram::park_state), 4); }},
        {"stopped by event 10",
         [this] {
             // The event is handled before the counter, so no call is logged, and the rest of the
             // countdown is dropped: both values of 9 become 0.
             h.set_ram8(ram::park_state, 3);
             h.set_ram8(ram::park_event_10, 1);
             h.set_ram8(ram::countdown_frames, 9);
             h.set_ram16(ram::park_countdown, 9);
         },
         {},
         [this] {
             EXPECT_EQ(h.ram8(ram::park_state), 4);
             EXPECT_EQ(h.ram16(ram::state_timer), 20);
             EXPECT_EQ(h.ram8(ram::countdown_frames), 0);
             EXPECT_EQ(h.ram16(ram::park_countdown), 0);
         }},
        {"medal",
         [this] {
             // Medal bits 0x80 are level 2, whose factor 3 times step 4 adds 12 to the cash. The
             // turn's byte holds the medal in bits 7-6, the park in bits 5-4 and the step below:
             // 0x80 | 0 << 4 | 4 = 0x84. In park 0 the score comes from park_timer.
             h.set_ram8(ram::park_state, 4);
             h.set_ram16(ram::park_timer, 50);
             h.set_ram8(ram::turns_played, 3);
             h.set_ram16(ram::player_cash, 9995);
             medal = 0x80;
         },
         {{0x820C, {}}, {0x8E78, {0x53}}, {0x6E38, {}}, {0x90BA, {}}, {0x80D8, {3, 4}},
          {0xA974, {0x7676, 192, 0}}, {0x90BA, {}}},
         [this] {
             EXPECT_EQ(h.ram16(ram::park_score), 50);
             EXPECT_EQ(h.ram16(ram::player_cash), 9995 + 12);  // no limit here
             EXPECT_EQ(h.ram8(ram::medal_levels + 4), 0x84);
             EXPECT_EQ(h.ram8(ram::turns_played), 4);
             EXPECT_EQ(h.ram8(ram::park_state), 6);
             EXPECT_EQ(h.ram16(ram::state_timer), 192);
         }},
        {"no medal",
         [this] {
             // In park 2 the score comes from park_points. Without medal bits the machine goes to
             // state 5, which stores the result and counts the turn, so state 4 must not count it
             // as well.
             h.set_ram8(ram::park_state, 4);
             h.set_ram8(ram::park_number, 2);
             h.set_ram16(ram::park_points, 0xFFF0);
         },
         {{0x820C, {}}, {0x8E78, {0x53}}, {0x6E38, {}}},
         [this] {
             EXPECT_EQ(h.ram16(ram::park_score), 0xFFF0);
             EXPECT_EQ(h.ram8(ram::park_state), 5);
         }},
        {"result without medal, turn counted",
         [this] {
             // A turn without a medal still stores its park and step: 3 << 4 | 4 = 0x34. The
             // entries start at 1, so with two turns played the byte goes to entry 3.
             h.set_ram8(ram::park_state, 5);
             h.set_ram8(ram::park_number, 3);
             h.set_ram8(ram::turns_played, 2);
         },
         {{0x820C, {}}, {0x8E78, {0x53}}, {0x90BA, {}}, {0xA8FE, {}}, {0xA974, {0x7696, 220, 0}}},
         [this] {
             EXPECT_EQ(h.ram8(ram::medal_levels + 3), 0x34);
             EXPECT_EQ(h.ram8(ram::turns_played), 3);
             EXPECT_EQ(h.ram16(ram::state_timer), 104);
             EXPECT_EQ(h.ram8(ram::park_state), 6);
         }},
        {"two players in phase 1: not counted",
         [this] {
             h.set_ram8(ram::park_state, 5);
             h.set_ram8(ram::game_mode_flag, 1);
             h.set_ram8(ram::turn_phase, 1);
         },
         {{0x820C, {}}, {0x8E78, {0x53}}, {0x90BA, {}}, {0xA8FE, {}}, {0xA974, {0x7696, 220, 0}}},
         [this] { EXPECT_EQ(h.ram8(ram::turns_played), 0); }},
        {"bonus message, points",
         [this] {
             // Levels 3 and 4 pay out points, levels 1 and 2 time, and the message belongs to a
             // timer of 1. It comes here although park_points is 0, whereas level 1 without time
             // left gets 0xA8FE in its place.
             h.set_ram8(ram::park_state, 6);
             h.set_ram8(ram::level, 3);
             h.set_ram16(ram::state_timer, 1);
         },
         {{0xA974, {0x768C, 0x7FFF, 1}}}, [] {}},
        {"bonus message, no time left",
         [this] {
             h.set_ram8(ram::park_state, 6);
             h.set_ram8(ram::level, 1);
             h.set_ram16(ram::state_timer, 1);
         },
         {{0xA8FE, {}}}, [] {}},
        {"bonus message, time",
         [this] {
             h.set_ram8(ram::park_state, 6);
             h.set_ram8(ram::level, 2);
             h.set_ram16(ram::park_timer, 4);
             h.set_ram16(ram::state_timer, 1);
         },
         {{0xA974, {0x7682, 0x7FFF, 1}}}, [] {}},
        {"time unit, half bonus",
         [this] {
             // With the timer at 0 the payout runs, one unit of park_timer per call, so 2 becomes
             // 1. The nonzero stage_params selects the payment of 50.
             h.set_ram8(ram::park_state, 6);
             h.set_ram8(ram::level, 1);
             h.set_ram16(ram::park_timer, 2);
             h.set_ram8(ram::stage_params, 1);
         },
         {{0xEF24, {50}}, {0x77B4, {}}, {0x78BE, {}}},
         [this] {
             EXPECT_EQ(h.ram16(ram::park_timer), 1);
             EXPECT_EQ(h.ram8(ram::redraw_flags), 4);
         }},
        {"points paid, the rest below 64",
         [this] {
             // The first 32 are paid even when fewer points are left. The rest, 20 - 32 = -12, is
             // below 64 and is paid at once as 0xFFF4, so the two payments add up to 20.
             h.set_ram8(ram::park_state, 6);
             h.set_ram8(ram::level, 4);
             h.set_ram16(ram::park_points, 20);
         },
         {{0xEF24, {32}}, {0xEF24, {0xFFF4}}, {0x77B4, {}}, {0x78BE, {}}},
         [this] { EXPECT_EQ(h.ram16(ram::park_points), 0); }},
        {"points done",
         [this] {
             // A call that finds nothing left to pay makes no payment and moves to state 7, with a
             // timer of 64 after points and 96 after time.
             h.set_ram8(ram::park_state, 6);
             h.set_ram8(ram::level, 4);
         },
         {},
         [this] {
             EXPECT_EQ(h.ram8(ram::park_state), 7);
             EXPECT_EQ(h.ram16(ram::state_timer), 64);
         }},
        {"time done",
         [this] {
             h.set_ram8(ram::park_state, 6);
             h.set_ram8(ram::level, 2);
         },
         {},
         [this] {
             EXPECT_EQ(h.ram8(ram::park_state), 7);
             EXPECT_EQ(h.ram16(ram::state_timer), 96);
         }},
        {"end of turn",
         [this] {
             h.set_ram8(ram::park_state, 7);
             h.set_ram8(ram::turns_played, 15);
         },
         {{0x820C, {}}, {0x6E92, {}}}, [this] { EXPECT_EQ(h.ram8(ram::park_state), 8); }},
        {"game over after 16 turns",
         [this] {
             // The turn limit is checked ahead of the results, so neither 0x820C nor 0x6E92 is
             // called. The mark goes to flow_table_f3a at the index of the current player, here
             // entry 1.
             h.set_ram8(ram::park_state, 7);
             h.set_ram8(ram::turns_played, 16);
             h.set_ram8(ram::current_player, 1);
         },
         {},
         [this] {
             EXPECT_EQ(h.ram8(ram::flow_table_f3a + 1), 1);
             EXPECT_EQ(h.ram8(ram::game_state), 5);
             EXPECT_EQ(h.ram8(ram::park_state), 0);
         }},
        {"two players in phase 2: the other player's results",
         [this] {
             // In phase 2 of a game of two the limit is one turn lower: 14 turns still lead to the
             // results and 15 end the game, while the 15 turns of the single player above do not.
             h.set_ram8(ram::park_state, 7);
             h.set_ram8(ram::turns_played, 14);
             h.set_ram8(ram::game_mode_flag, 1);
             h.set_ram8(ram::turn_phase, 2);
         },
         {{0x820C, {}}, {0xE730, {}}, {0x6E92, {}}},
         [this] { EXPECT_EQ(h.ram8(ram::park_state), 8); }},
        {"two players in phase 2: 15 turns end the game",
         [this] {
             h.set_ram8(ram::park_state, 7);
             h.set_ram8(ram::turns_played, 15);
             h.set_ram8(ram::game_mode_flag, 1);
             h.set_ram8(ram::turn_phase, 2);
         },
         {}, [this] { EXPECT_EQ(h.ram8(ram::game_state), 5); }},
        {"next turn", [this] { h.set_ram8(ram::park_state, 8); }, {{0x6D40, {}}}, [] {}},
        {"two players, phase 2: the other player's park",
         [this] {
             // Phase 2 does not call the next-turn routine 0x6D40. It sets phase 3 and goes back
             // to state 1, where phase 3 loads a park again, so that both players get their turn
             // before the town returns.
             h.set_ram8(ram::park_state, 8);
             h.set_ram8(ram::game_mode_flag, 1);
             h.set_ram8(ram::turn_phase, 2);
         },
         {},
         [this] {
             EXPECT_EQ(h.ram8(ram::park_state), 1);
             EXPECT_EQ(h.ram8(ram::turn_phase), 3);
         }},
        {"two players, phase 1: wait", [this] {
             h.set_ram8(ram::park_state, 8);
             h.set_ram8(ram::game_mode_flag, 1);
             h.set_ram8(ram::turn_phase, 1);
         },
         {}, [this] { EXPECT_EQ(h.ram8(ram::park_state), 8); }},
        {"two players, phase 3", [this] {
             h.set_ram8(ram::park_state, 8);
             h.set_ram8(ram::game_mode_flag, 1);
             h.set_ram8(ram::turn_phase, 3);
         },
         {{0x6D40, {}}}, [] {}},
    };
    std::vector<s64> cycles;
    // The round with the real entries has to come first: filling the tables with 0xFFFF is not
    // undone, and this round collects the cycles that the second is compared with.
    for (bool entries : {true, false}) {
        SCOPED_TRACE(entries ? "table entries" : "table words 0xFFFF");
        if (!entries) testsupport::fill_jump_tables(h.image, 0xFFFF);
        size_t n = 0;
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            // Rows leave states, timers and flags behind, so the RAM is cleared before setup and
            // not after it. The second range includes the stack area; step_machine selects the
            // banks and sets the stack pointer again afterwards.
            for (u16 a = 0x0180; a < 0x0300; ++a) h.set_ram8(a, 0);
            for (u16 a = 0x0E80; a < 0x1000; ++a) h.set_ram8(a, 0);
            rec.log.clear();
            medal = 0;
            counter_result = 0;
            c.setup();
            const s64 used = step_machine();
            if (entries) cycles.push_back(used);
            else EXPECT_EQ(used, cycles[n]);
            ++n;
            EXPECT_EQ(rec.calls(), c.calls);
            c.check();
        }
    }
    // The dispatch alone: MOVB @#park_state,R0 24, JMP @#a 18, CMP R0,#n 18, BHI 12, ASL 12,
    // the table jump 27 and RTS 21 for state 0; above 8 MOVB, JMP, CMP, BHI and RTS.
    EXPECT_EQ(cycles[0], 132);
    EXPECT_EQ(cycles[1], 93);
}

// The first call pays 32 and leaves 68, which is not below 64. The second pays 32, leaves 36 and
// pays that as well, so the payments add up to 100. The state is still 6, because the change to 7
// takes a further call that finds no points.
TEST_F(BankBPark, PointsArePaidThirtyTwoAtATime) {
    stand_in_turns();
    h.set_ram8(ram::park_state, 6);
    h.set_ram8(ram::level, 3);
    h.set_ram16(ram::park_points, 100);
    step_machine();
    step_machine();
    EXPECT_EQ(rec.calls(), (Calls{{0xEF24, {32}}, {0x77B4, {}}, {0x78BE, {}},
                                  {0xEF24, {32}}, {0xEF24, {36}}, {0x77B4, {}}, {0x78BE, {}}}));
    EXPECT_EQ(h.ram8(ram::park_state), 6);
}

TEST_F(BankBPark, NextTurnStartsTheTownAtTheParkLeft) {
    // The first four tables have an entry for each park and a fifth, entry 4, for the first start.
    // Their values carry the index, so a wrong entry shows: entry 2 is 0x1200, 0x2200, 0x32 and
    // 0x42. The table at 0x567A goes by park number, so the first start with park 2 gets 7 too.
    h.image.window_words(BANK_A7, 0x5646, {0x1000, 0x1100, 0x1200, 0x1300, 0x1400});
    h.image.window_words(BANK_A7, 0x5650, {0x2000, 0x2100, 0x2200, 0x2300, 0x2400});
    h.image.window_bytes(BANK_A7, 0x565A, {0x30, 0x31, 0x32, 0x33, 0x34});
    h.image.window_bytes(BANK_A7, 0x5660, {0x40, 0x41, 0x42, 0x43, 0x44});
    h.image.window_words(BANK_A7, 0x567A, {5, 6, 7, 8});
    // The flags choose and time tell whether 0x7140 and 0xF028 open the log. With two players,
    // phase 0 puts the step choice off and becomes 1, phase 3 makes the choice and returns to 0,
    // and phase 4 stays.
    struct Case {
        const char* what;
        u8 parks_done, game_mode, phase, state;
        u16 index;
        bool choose, time;
        u8 phase_after;
    };
    for (const Case& c : {Case{"after a park", 4, 0, 0, 8, 2, true, true, 0},
                          Case{"first start", 0, 0, 0, 0, 4, false, false, 0},
                          Case{"two players, phase 0", 1, 1, 0, 8, 2, false, true, 1},
                          Case{"two players, phase 3", 1, 1, 3, 8, 2, true, true, 0},
                          Case{"two players, phase 4", 1, 1, 4, 8, 2, true, true, 4}}) {
        SCOPED_TRACE(c.what);
        rec.log.clear();
        h.set_ram8(ram::park_number, 2);
        h.set_ram8(ram::flow_park_bits, c.parks_done);
        h.set_ram8(ram::game_mode_flag, c.game_mode);
        h.set_ram8(ram::turn_phase, c.phase);
        h.set_ram8(ram::park_state, c.state);
        // Starting from 0xFF shows which bits survive: the low six are cleared and the top two
        // kept. The nonzero bytes below are there to make their clearing visible.
        h.set_ram8(ram::park_flow_bits, 0xFF);
        h.set_ram8(ram::park_event_9, 1);
        h.set_ram8(ram::ticket_state, 1);
        h.set_ram8(ram::game_state, 3);
        h.set_ram8(ram::gates_open, 3);
        T.r[6] = 0x0F00;
        h.select_banks(BANK_A7, BANK_B3);
        ASSERT_TRUE(h.call(0x6D40).finished);
        EXPECT_EQ(T.r[6], 0x0F00);
        const u16 i = c.index;
        Calls want;
        if (c.choose) want.push_back({0x7140, {}});
        if (c.time) want.push_back({0xF028, {0}});
        want.push_back({0x8328, {u16(0x1000 + 0x100 * i), u16(0x2000 + 0x100 * i), 0, 0,
                                 u16(0x30 + i), u16(0x40 + i)}});
        for (const auto& w : Calls{{0xEEE6, {7}}, {0x7DD6, {0}}, {0x55DE, {3}}, {0xD19C, {}},
                                   {0x81AA, {}}, {0x8F74, {}}, {0x7446, {}}})
            want.push_back(w);
        EXPECT_EQ(rec.calls(), want);
        EXPECT_EQ(h.ram8(ram::turn_phase), c.phase_after);
        EXPECT_EQ(h.ram8(ram::park_state), 0);
        EXPECT_EQ(h.ram8(ram::park_flow_bits), 0xC0);
        EXPECT_EQ(h.ram8(ram::park_event_9), 0);
        EXPECT_EQ(h.ram8(ram::ticket_state), 0);
        EXPECT_EQ(h.ram8(ram::game_state), 0);
        EXPECT_EQ(h.ram8(ram::gates_open), 0);
        EXPECT_EQ(h.ram16(ram::hint_timer), 30);
        EXPECT_EQ(h.ram16(ram::status_word), 1);
    }
}

TEST_F(BankBPark, ResultsScreenShowsOneIconPerTurn) {
    for (int k = 0; k < 8; ++k) {
        h.image.window16(0x2000, u16(0x5DAA + 2 * k), u16(0x0100 * (k + 1)));
        h.image.window16(0x2000, u16(0x5DCA + 2 * k), u16(0x0800 + 0x0100 * k));
        h.image.window16(0x2000, u16(0x5DEA + 2 * k), u16(0x3000 + 0x10 * k));
    }
    // Six turns: medal level, park, step.
    const u8 results[6] = {0xC0 | 0x00 | 3, 0x40 | 0x10 | 5, 0x00 | 0x20 | 7, 0x80 | 0x30 | 2,
                           0x40 | 0x00 | 9, 0xC0 | 0x20 | 1};
    for (int n = 0; n < 6; ++n) h.set_ram8(u16(ram::medal_levels + 1 + n), results[n]);
    h.set_ram8(ram::turns_played, 6);
    h.set_ram16(ram::scroll_x, 0x0010);
    h.set_ram16(ram::scroll_y, 0x0020);
    // The old score must not enter the sum, which starts from 0: medal level times step over the
    // six turns is 9 + 5 + 0 + 4 + 9 + 3 = 30.
    h.set_ram16(ram::player_score2, 999);
    ASSERT_TRUE(h.call(0x6E92).finished);
    EXPECT_EQ(T.r[6], 0x0F00);
    Calls want = {{0x8E78, {0x42}}, {0x8FD0, {}}, {0xD0F4, {}}, {0xD15C, {}}, {0x8CE8, {}},
                  {0xBA2E, {}}, {0x8D50, {}}, {0xEDB2, {0}}, {0x8F74, {}},
                  {0xA9FC, {0x76B0}}, {0xA9FC, {0x769E}}};
    u16 total = 0;
    for (int n = 0; n < 6; ++n) {
        const int m = results[n] >> 6, p = (results[n] >> 4) & 3, q = results[n] & 15;
        // Four turns share a row, and within it the park, not the order of play, gives the place:
        // turn index 5 in park 2 goes to 2 + 4 = 6.
        const int k = p + (n & ~3);
        SCOPED_TRACE(n);
        const int s = 4 + n;
        EXPECT_EQ(h.ram8(u16(ram::obj_type + s)), 0x56);
        EXPECT_EQ(h.ram16(u16(ram::obj_anim + 2 * s)), 0x5A7C + 2 * (m + 4 * p));
        EXPECT_EQ(h.ram8(u16(ram::obj_mode + s)), 0x80);
        // The scroll position is added to x but subtracted from y: place 0 comes out at 0x0100 +
        // 0x10 = 0x0110 and 0x0800 - 0x20 = 0x07E0.
        EXPECT_EQ(h.ram16(u16(ram::obj_x + 2 * s)), 0x0100 * (k + 1) + 0x10);
        EXPECT_EQ(h.ram16(u16(ram::obj_y + 2 * s)), 0x0800 + 0x0100 * k - 0x20);
        EXPECT_EQ(h.board().main_read16(u16(0x3000 + 0x10 * k), 0xFFFF), 0x5EEA + 2 * q);
        EXPECT_EQ(h.board().main_read16(u16(0x3080 + 0x10 * k), 0xFFFF), 0x5EE9 + 2 * q);
        total = u16(total + m * q);
        want.push_back({0xB4B6, {u16(s)}});
        want.push_back({0x8E78, {u16(0x70 + m)}});
        want.push_back({0x80D8, {u16(m), u16(q)}});
        want.push_back({0xBA96, {total, 0, 3, 0, 0}});
        want.push_back({0x8D74, {u16(n < 4 ? 10 : 40)}});  // the last row waits longer
    }
    want.push_back({0x8D74, {180}});
    want.push_back({0x8FD0, {}});
    want.push_back({0xBA2E, {}});
    // Six turns fill object slots 4 to 9, so slot 10 shows that the loop stops in time.
    EXPECT_EQ(h.ram8(ram::obj_type + 10), 0);
    EXPECT_EQ(h.ram16(ram::player_score2), total);
    EXPECT_EQ(h.ram16(ram::bank_a_copy), BANK_A7);
    EXPECT_EQ(rec.calls(), want);
}

TEST_F(BankBPark, ResultsScreenComparesTwoPlayers) {
    h.set_ram8(ram::game_mode_flag, 1);
    h.set_ram8(ram::turn_phase, 3);
    h.set_ram8(ram::turns_played, 2);
    h.set_ram16(ram::text_attr, 0x4000);
    h.set_ram8(ram::medal_levels + 2, 0x80);
    h.set_ram8(ram::other_player_block + (ram::medal_levels - ram::player_block) + 2, 0x40);
    // The own score is the lower one although the own medal is higher, and 0xE730 comes first. The
    // phase test below has the same two medals with 20 against 10 and expects no such call.
    h.set_ram16(ram::park_score, 10);
    h.set_ram16(ram::other_park_score, 20);
    h.board().select_video_page(0);
    ASSERT_TRUE(h.call(0x6E92).finished);
    const Calls& c = rec.calls();
    ASSERT_GE(c.size(), 17u);
    EXPECT_EQ(c[0], (std::pair<u16, std::vector<u16>>{0xE730, {}}));  // the better one shown
    EXPECT_EQ((Calls(c.begin() + 10, c.begin() + 16)),
              (Calls{{0xA9FC, {0x7724}}, {0xA9FC, {0x7766}}, {0x8D74, {240}}, {0x8D2C, {}},
                     {0xA9FC, {0x76B0}}, {0xA9FC, {0x769E}}}));
    EXPECT_EQ(h.board().main_read16(0x2A56, 0xFFFF), 0x407D);
    EXPECT_EQ(c.back().first, 0xBA2E);
}

// The comparison of a game of two before the icons, by turn phase, the two players' medals of
// the turn and their park scores: its scripts and waits, up to the first icon or the end.
TEST_F(BankBPark, ResultsScreenComparisonByPhase) {
    constexpr u16 OTHER_MEDALS = ram::other_player_block + (ram::medal_levels - ram::player_block);
    struct Case {
        const char* what;
        u8 two_players, phase, game_state;
        bool same_medal;
        u16 score, other;
        Calls calls;
    };
    const Calls results = {{0xA9FC, {0x76B0}}, {0xA9FC, {0x769E}}};
    // Appends the two scripts that precede the icons, so a row spells out just its comparison. The
    // rows for phases 1 and 2 do without it, since there the routine ends after the wait and shows
    // no icons.
    auto then = [&results](Calls c) {
        c.insert(c.end(), results.begin(), results.end());
        return c;
    };
    const Case cases[] = {
        {"phase 0", 1, 0, 0, true, 20, 10,
         then({{0xA9FC, {0x7724}}, {0xA9FC, {0x772E}}, {0x8D74, {240}}, {0x8D2C, {}}})},
        {"phase 3, other medals", 1, 3, 0, false, 20, 10,
         then({{0xA9FC, {0x7724}}, {0xA9FC, {0x7766}}, {0x8D74, {240}}, {0x8D2C, {}}})},
        {"phase 3, same medals and scores", 1, 3, 0, true, 15, 15,
         then({{0xA9FC, {0x7724}}, {0xA9FC, {0x7746}}, {0xA9FC, {0x774E}}, {0x8D74, {240}},
               {0x8D2C, {}}})},
        {"phase 3, same medals, other scores", 1, 3, 0, true, 20, 10,
         then({{0xA9FC, {0x7724}}, {0xA9FC, {0x775A}}, {0x8D74, {240}}, {0x8D2C, {}}})},
        {"phase 1: string 20, and the routine ends", 1, 1, 0, true, 20, 10,
         {{0xA9FC, {0x7724}}, {0xA9FC, {0x773C}}, {0x8AB6, {}}, {0x8D74, {240}}, {0x8FD0, {}},
          {0xBA2E, {}}}},
        {"phase 2", 1, 2, 0, true, 20, 10,
         {{0xA9FC, {0x7724}}, {0xA9FC, {0x773C}}, {0x8D74, {240}}, {0x8FD0, {}}, {0xBA2E, {}}}},
        {"phase 4: no comparison", 1, 4, 0, true, 20, 10, results},
        {"game over: neither the comparison nor script 0x76B0", 1, 0, 5, true, 20, 10,
         {{0xA9FC, {0x769E}}}},
        {"a game of one", 0, 0, 0, true, 20, 10, results},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        rec.log.clear();
        h.set_ram8(ram::game_mode_flag, c.two_players);
        h.set_ram8(ram::turn_phase, c.phase);
        h.set_ram8(ram::game_state, c.game_state);
        h.set_ram8(ram::turns_played, 1);
        h.set_ram8(ram::medal_levels + 1, 0x80);
        h.set_ram8(OTHER_MEDALS + 1, c.same_medal ? 0x80 : 0x40);
        h.set_ram16(ram::park_score, c.score);
        h.set_ram16(ram::other_park_score, c.other);
        T.r[6] = 0x0F00;
        h.select_banks(BANK_A7, BANK_B3);
        ASSERT_TRUE(h.call(0x6E92).finished);
        EXPECT_EQ(T.r[6], 0x0F00);
        const Calls& got = rec.calls();
        // None of these rows leads to an opening 0xE730, so the nine opening calls end at index 8.
        // The check there makes sure that the part compared below starts at the right call.
        ASSERT_GE(got.size(), 9u);
        EXPECT_EQ(got[8], (std::pair<u16, std::vector<u16>>{0x8F74, {}}));  // wipe_screen_out
        Calls compared;
        // 0xB4B6 is the first call made for an icon. In phases 1 and 2 it does not come, and the
        // loop runs to the end of the log.
        for (size_t i = 9; i < got.size() && got[i].first != 0xB4B6; ++i) compared.push_back(got[i]);
        EXPECT_EQ(compared, c.calls);
    }
}

TEST_F(BankBPark, PreemptionSweepOfTheResultsLoop) {
    testsupport::SweepOptions o;
    // Two turns make the icon loop repeat, so the interrupt can also fall between two passes. The
    // bytes stand for medal 1, park 1, step 3 and medal 2, park 2, step 1, which total 3 + 2 = 5,
    // and an interrupted run has to reach the same RAM as the plain one.
    o.setup = [this] {
        h.select_banks(BANK_A7, BANK_B3);
        T.r[6] = 0x0F00;
        h.set_ram8(ram::turns_played, 2);
        h.set_ram8(ram::medal_levels + 1, 0x53);
        h.set_ram8(ram::medal_levels + 2, 0xA1);
        h.set_ram16(ram::player_score2, 0);
    };
    o.irq.body = [this] { h.set_ram8(ram::vblank_flag, u8(h.ram8(ram::vblank_flag) + 1)); };
    const auto sweep = h.sweep(0x6E92, o);
    ASSERT_TRUE(sweep.plain.finished);
    EXPECT_GT(sweep.runs.size(), 100u);
    testsupport::Ignore ig;
    ig.ram = {{ram::vblank_flag, ram::vblank_flag}};
    testsupport::expect_sweep_unchanged(sweep, ig);
}
}  // namespace
