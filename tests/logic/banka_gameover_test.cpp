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

    std::vector<u16> args;      // first stack argument of the recorded callees, in order
    u16 grant = 0;              // R0 of query_on_button_press

    u16 arg(int k = 0) const { return t11rt::rw(u16(T.r[6] + 2 + 2 * k)); }
    void rec(const char* seg, u16 pc, char c, bool with_arg = false) {
        h.stand_in(seg, pc, [this, c, with_arg] {
            calls += c;
            if (with_arg) args.push_back(arg());
        });
    }

    void SetUp() override {
        BankA::SetUp();
        h.select_banks(PAGE_A7, PAGE_B3);
        h.stand_in("B3", PARK_MODE_STEP, [this] {
            calls += 'P';
            step_sp.push_back(T.r[6]);
            local.push_back(t11rt::rw(u16(T.r[6] + 2)));
        });
        // attract screens and the start of a turn: drop the local word, return to the main loop
        for (auto [pc, c] : {std::pair<u16, char>{0x606E, '>'}, {0x62F2, '<'}})
            h.stand_in("B3", pc, [this, c = c] {
                calls += c;
                step_sp.push_back(T.r[6]);
                T.r[6] = u16(T.r[6] + 2);
            });
        rec("F", 0x8FD0, 'I');
        rec("B3", 0x654C, 'G');
        rec("F", 0xA8FE, 'X');
        rec("F", 0xE106, 'K');
        rec("F", 0x820C, 'B');
        rec("F", 0x81AA, 'A');
        rec("A7", 0x435A, 'W');
        rec("F", 0xA9FC, 'S', true);
        rec("F", 0xEAD4, 'D', true);
        rec("A7", 0x4D30, 'M', true);
        rec("B3", 0x79D4, 'C');
        h.stand_in("F", 0x8AB6, [this] { calls += 's'; args.push_back(T.r[0]); });
        rec("F", 0xBA9A, 'N', true);
        h.stand_in("F", 0xE78E, [this] { calls += 'Q'; T.r[0] = grant; });
        rec("F", 0xF028, 't', true);
        rec("B3", 0x72CA, 'k', true);
        rec("F", 0xEF24, 'a', true);
        rec("F", 0x8D74, 'w', true);
        rec("B3", 0x77B4, 'u');
        rec("B3", 0x6E92, 'e');
        rec("F", 0x8E6A, '[');
        rec("F", 0x8E72, ']');
        rec("F", 0x8EA2, 'c', true);
        rec("F", 0x8F50, '(');
        rec("F", 0x8F62, ')');
        rec("F", 0xE730, 'Z');
        rec("A7", 0x4476, 'R');
        rec("A7", 0x45B0, 'H', true);
        rec("F", 0x8D50, 'V');
        h.image.window8(0x3C00, 0, 0);  // keep window B mapped
    }

    void pass(u8 state) {
        calls.clear();
        args.clear();
        step_sp.clear();
        local.clear();
        sounds.clear();
        h.set_ram8(ram::game_state, state);
        T.r[6] = STACK_TOP;
        run(GAME_OVER_STATES);
    }
};

// Play (states 0 and 1) goes straight to the park checks; with no park entry pending the pass
// is the park-mode step alone, above the local word, and returns with the registers untouched
// but R0 (the state).
TEST_F(BankAGameOver, PlayStatesRunOnlyTheParkModeStep) {
    for (u8 state : {0, 1}) {
        SCOPED_TRACE(state);

        h.set_ram16(ram::state_timer, 0);
        h.set_ram8(u16(0x0F36), 0);
        for (int n = 0; n < 6; ++n) T.r[n] = u16(0x1111 * (n + 1));
        pass(state);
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

// States that wait, and the start of a game: a new game is set up, a second player's turn only
// has the countdown stopped; both go on to the start of the turn.
TEST_F(BankAGameOver, WaitingStatesAndGameStart) {
    struct Case { u8 state; u16 timer; u8 frames; u8 mode, progress; const char* calls; u8 next; };
    for (const Case c : {Case{4, 0, 0, 0, 0, ">", 4}, Case{8, 3, 0, 0, 0, "P", 8},
                         Case{9, 0, 30, 0, 0, "P", 9}, Case{2, 0, 0, 0, 0, "<", 2},
                         Case{6, 0, 0, 0, 5, "BIG<", 2}, Case{6, 0, 0, 0, 0, "BIG<", 2}, Case{7, 0, 30, 1, 4, "B<", 2},
                         Case{7, 0, 0, 0, 0, "BIG<", 2}}) {
        SCOPED_TRACE(int(c.state));
        h.set_ram16(ram::state_timer, c.timer);
        h.set_ram8(ram::countdown_frames, c.frames);
        h.set_ram16(ram::park_countdown, 10);
        h.set_ram8(ram::game_mode_flag, c.mode);
        h.set_ram8(ram::flow_mode, c.progress);
        h.set_ram8(ram::current_player, 1);
        pass(c.state);
        EXPECT_EQ(calls, c.calls);
        EXPECT_EQ(h.ram8(ram::game_state), c.next);
        EXPECT_EQ(step_sp.back(), calls.back() == 'P' ? STACK_TOP - 6 : STACK_TOP - 4);
        if (c.state == 6 || (c.state == 7 && c.calls[1] == 'I')) {
            EXPECT_EQ(h.ram8(ram::current_player), 0);
            EXPECT_EQ(h.ram8(ram::game_mode_flag), c.state == 7 ? 1 : 0);
            EXPECT_EQ(h.ram8(ram::flow_mode), c.state == 7 ? 5 : 0);
        }
        if (c.state == 7 && c.calls[1] != 'I') {
            EXPECT_EQ(h.ram8(ram::countdown_frames), 0);
        }
    }
}

// The end of play: over the continue limit the game-over sequence follows in the same pass; within
// it the offer is drawn, the countdown set to 10 and the first second of the offer drawn at once.
TEST_F(BankAGameOver, EndOfPlayOffersAContinueWithinTheLimit) {
    const u8 limits[4] = {0, 1, 2, 3};
    for (int i = 0; i < 4; ++i) h.image.fixed8(u16(0xFE9E + i), limits[i]);
    struct Case { u8 settings; u8 used; bool offered; };
    for (const Case c : {Case{0x00, 1, false}, Case{0x10, 1, true}, Case{0x10, 2, false},
                         Case{0x30, 3, true}, Case{0x30, 4, false}}) {
        SCOPED_TRACE(int(c.settings) * 100 + c.used);
        h.set_ram8(ram::switch_settings, c.settings);
        h.set_ram8(ram::player_byte_027b, c.used);
        h.set_ram16(ram::state_timer, 0);
        h.set_ram16(ram::skater_speed, 0x123);
        h.set_ram8(ram::credits, 0);
        h.set_ram8(ram::not_playing, 1);
        h.set_ram16(ram::player_cash, 0);
        h.set_ram8(ram::game_mode_flag, 0);
        pass(8);
        if (c.offered) {
            // offer: chaser off, screens set, settings, sounds, box, panel erased, countdown box,
            // countdown drawn; then the first second: settings, 102, number, 103, 104
            EXPECT_EQ(calls, "XKBWSDMCWsNssP");
            EXPECT_EQ(sounds, (std::vector<u8>{0x70, 0x76, 0x53}));
            EXPECT_EQ(h.ram8(ram::game_state), 9);
            EXPECT_EQ(h.ram16(ram::park_countdown), 10);
            EXPECT_EQ(h.ram8(ram::countdown_frames), 60);
            EXPECT_EQ(h.ram16(ram::skater_speed), 0);
            EXPECT_EQ(args, (std::vector<u16>{0x7708, 1, 0, 102, 0, 103, 104}));
        } else {
            EXPECT_EQ(calls.substr(0, 2), "XM");
            EXPECT_EQ(h.ram8(ram::game_state), 4);
        }
    }
}

// A granted start during the countdown takes the continue: boxes erased, time bar drawn, time
// reloaded and, with no tickets left, one ticket with the next-ticket score moved on a step.
TEST_F(BankAGameOver, ContinueTakenRestartsPlay) {
    h.image.window16(PAGE_A7, 0x5212 + 4, 0x1234);
    h.set_ram8(ram::countdown_frames, 30);
    h.set_ram16(ram::park_countdown, 5);
    h.set_ram8(ram::redraw_flags, 0x10);
    h.set_ram8(ram::player_byte_027b, 1);
    h.set_ram8(ram::park_tickets, 0);
    h.set_ram16(ram::player_score, 1000);
    h.set_ram16(ram::player_score + 2, 0);
    h.set_ram16(ram::player_words_024c, 500);
    h.set_ram16(ram::player_words_024c + 2, 0);
    h.set_ram16(ram::player_stats, 2000);
    h.set_ram16(ram::player_stats + 2, 0);
    h.set_ram8(ram::player_flags, 1);
    h.set_ram8(ram::game_options, 0);
    grant = 1;
    pass(9);
    EXPECT_EQ(calls, "QMMDtkAP");
    EXPECT_EQ(args, (std::vector<u16>{1, 1, 0, 0, 1}));
    EXPECT_EQ(h.ram8(ram::game_state), 0);
    EXPECT_EQ(h.ram8(ram::player_byte_027b), 2);
    EXPECT_EQ(h.ram16(ram::park_countdown), 0);
    EXPECT_EQ(h.ram8(ram::redraw_flags), 0x02);
    EXPECT_EQ(h.ram16(ram::text_attr), 0x4000);
    EXPECT_EQ(h.ram8(ram::player_flags), 2);
    EXPECT_EQ(h.ram16(ram::player_words_024c), 2000);
    EXPECT_EQ(h.ram16(ram::player_stats), 2000 + 0x1234);
    EXPECT_EQ(h.ram16(ram::score_threshold), 2000 + 0x1234);

    // in the first second of the offer the buttons are not polled
    h.set_ram16(ram::park_countdown, 10);
    h.set_ram8(ram::countdown_frames, 30);
    pass(9);
    EXPECT_EQ(calls, "P");
    EXPECT_EQ(h.ram8(ram::game_state), 9);
}

// The game over of a two-player game: the first player's hands over to the second; the second
// player's reports both stages, enters the higher score first and goes to attract mode.
TEST_F(BankAGameOver, TwoPlayerGameOver) {
    h.set_ram8(ram::not_playing, 1);
    h.set_ram16(ram::player_cash, 0);
    h.set_ram8(ram::game_mode_flag, 1);
    h.set_ram8(ram::flow_mode, 5);
    h.set_ram8(ram::stage, 3);
    pass(5);
    EXPECT_EQ(calls, "MBSweZB<");  // on through the second player's start (state 7) to 2
    EXPECT_EQ(sounds, (std::vector<u8>{0x05}));
    EXPECT_EQ(h.ram8(ram::game_state), 2);
    EXPECT_EQ(h.ram8(ram::first_player_stage), 3);
    EXPECT_EQ(h.ram8(ram::flow_mode), 4);
    EXPECT_EQ(step_sp.back(), STACK_TOP - 4);

    h.set_ram8(ram::current_player, 1);
    h.set_ram8(ram::stage, 6);
    h.set_ram16(ram::player_score, 0x8000);
    h.set_ram16(ram::player_score + 2, 0);
    h.set_ram16(ram::other_player_score, 0x7FFF);
    h.set_ram16(ram::other_player_score + 2, 0);
    pass(5);
    EXPECT_EQ(calls, "MBSwe[c(cc)]ZRHHZRHHZVV>");
    const std::vector<u16> report(args.begin() + 3, args.begin() + 6);
    EXPECT_EQ(report, (std::vector<u16>{0x0E, 2, 5}));
    EXPECT_EQ(h.ram8(ram::game_state), 4);
    EXPECT_EQ(h.ram16(ram::game_over_timer), 0xFFF6);
    EXPECT_EQ(h.ram8(ram::flow_mode), 0);
    EXPECT_EQ(h.ram8(ram::not_playing), 1);
    EXPECT_EQ(step_sp.back(), STACK_TOP - 4);
}

// Cash turned into points a frame at a time (25 cash: 14, 3, 2, 1, 0), through interrupts at
// every sync point of the game-over sequence.
TEST_F(BankAGameOver, CashConversionSurvivesPreemption) {
    h.stand_in("F", 0xEF24, [this] {
        h.set_ram16(0x0C00, u16(h.ram16(0x0C00) + arg()));
        h.set_ram8(u16(0x0C04 + h.ram8(0x0C02)), u8(h.ram16(ram::player_cash)));
        h.set_ram8(0x0C02, u8(h.ram8(0x0C02) + 1));
    });
    testsupport::SweepOptions o;
    o.setup = [this] {
        T.r[6] = STACK_TOP;
        h.select_banks(PAGE_A7, PAGE_B3);
        h.set_ram8(ram::game_state, 5);
        h.set_ram8(ram::not_playing, 1);
        h.set_ram8(ram::game_mode_flag, 0);
        h.set_ram16(ram::player_cash, 25);
    };
    o.irq.body = [this] { h.set_ram16(0x0C10, u16(h.ram16(0x0C10) + 1)); };
    const auto sweep = h.sweep(GAME_OVER_STATES, o);
    ASSERT_TRUE(sweep.plain.finished);
    ASSERT_GT(sweep.runs.size(), 100u);
    EXPECT_EQ(h.ram16(0x0C00), 250);
    testsupport::Ignore ignore;
    ignore.ram = {{0x0C10, 0x0C11}};
    testsupport::expect_sweep_unchanged(sweep, ignore);
}

}  // namespace
}  // namespace banka
