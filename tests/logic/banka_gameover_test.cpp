// Game-flow state machine (page A7 with its continuation in page B3): the dispatch, the local
// word kept to the end of the pass and the park-mode step that closes every pass.
#include "banka_support.h"

#include <string>
#include <tuple>

namespace banka {
namespace {

constexpr u16 GAME_OVER_STATES = 0x5BB8;
constexpr u16 PARK_MODE_STEP = 0x65FE;
constexpr u16 PAGE_B3 = 0x3C00;
constexpr u16 PARK_ENTRY = 0x0F36;  // set by terrain_event
constexpr u16 STEP_OFFSETS[3] = {0x60A8 - 0x60A8, 0x611A - 0x60A8, 0x618C - 0x60A8};

class BankAGameOver : public BankA {
protected:
    std::string calls;          // one letter per recorded call
    std::vector<u16> step_sp;   // SP seen by park_mode_step
    std::vector<u16> local;     // the local word at that point

    std::vector<u16> args;      // first stack argument of the recorded callees, in order
    u16 grant = 0;              // R0 of query_on_button_press
    u8 granted_state = 6;       // the state it sets in attract mode when granting
    struct Pair { char c; u16 a0, a1; };
    std::vector<Pair> pairs;    // both stack arguments of draw_tile_block, message_box, credit_messages
    std::vector<u16> view;      // the six arguments of start_view
    u16 difficulty = 0;         // R0 of difficulty_step
    int stage_at_add_time = -1;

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
        // callees of the attract screens, the start of a turn and the park entry
        for (auto [seg, pc, c] : {std::tuple<const char*, u16, char>{"F", 0x8F74, 'O'},
                                  {"F", 0xBA2E, 'J'}, {"F", 0x8CE8, 'L'}, {"F", 0x8282, 'q'},
                                  {"A7", 0x4516, 'h'}, {"B3", 0x7446, 'T'}, {"F", 0xD19C, 'l'},
                                  {"B3", 0x71DA, 'p'}, {"B3", 0x78BE, 'r'}, {"B3", 0x7A9E, 'n'},
                                  {"B3", 0x7AD2, 'm'}})
            rec(seg, pc, c);
        for (auto [seg, pc, c] : {std::tuple<const char*, u16, char>{"F", 0xEDB2, 'j'},
                                  {"B3", 0x6A1C, 'd'}, {"A7", 0x55DE, 'b'}, {"B3", 0x7DD6, 'f'},
                                  {"F", 0xDC24, 'F'}})
            rec(seg, pc, c, true);
        for (auto [seg, pc, c] : {std::tuple<const char*, u16, char>{"F", 0xEAD4, 'D'},
                                  {"A7", 0x4D30, 'M'}, {"A7", 0x5A7E, '$'}})
            h.stand_in(seg, pc, [this, c = c] {
                calls += c;
                args.push_back(arg());
                pairs.push_back({c, arg(0), arg(1)});
            });
        h.stand_in("F", 0x8328, [this] {
            calls += 'v';
            view.clear();
            for (int k = 0; k < 6; ++k) view.push_back(arg(k));
        });
        h.stand_in("A7", 0x52FC, [this] { calls += 'y'; T.r[0] = difficulty; });
        h.stand_in("F", 0xF028, [this] {
            calls += 't';
            args.push_back(arg());
            stage_at_add_time = h.ram8(ram::stage);
        });
        rec("F", 0x8FD0, 'I');
        h.stand_in("B3", 0x654C, [this] {  // starts the 8-second start countdown
            calls += 'G';
            h.set_ram8(ram::countdown_frames, 60);
        });
        rec("F", 0xA8FE, 'X');
        rec("F", 0xE106, 'K');
        rec("F", 0x820C, 'B');
        rec("F", 0x81AA, 'A');
        rec("A7", 0x435A, 'W');
        rec("F", 0xA9FC, 'S', true);
        rec("B3", 0x79D4, 'C');
        h.stand_in("F", 0x8AB6, [this] { calls += 's'; args.push_back(T.r[0]); });
        rec("F", 0xBA9A, 'N', true);
        h.stand_in("F", 0xE78E, [this] {
            calls += 'Q';
            T.r[0] = grant;
            if (grant && h.ram8(ram::game_state) == 4) h.set_ram8(ram::game_state, granted_state);
        });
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
        // attract_step_table: picture, scores, demo
        for (int k = 0; k < 3; ++k) h.image.window16(PAGE_B3, u16(0x6546 + 2 * k), STEP_OFFSETS[k]);
    }

    // A pass in the offer's fifth second with a start granted, for a player with one continue
    // used, no park ticket, the score and the previous next-ticket score given, next-ticket
    // score 2000 and ticket step 1.
    void take_continue(u16 score, u16 prev_low, u16 prev_high) {
        h.set_ram8(ram::countdown_frames, 30);
        h.set_ram16(ram::park_countdown, 5);
        h.set_ram8(ram::player_byte_027b, 1);
        h.set_ram8(ram::park_tickets, 0);
        h.set_ram16(ram::player_score, score);
        h.set_ram16(ram::player_score + 2, 0);
        h.set_ram16(ram::player_words_024c, prev_low);
        h.set_ram16(ram::player_words_024c + 2, prev_high);
        h.set_ram16(ram::player_stats, 2000);
        h.set_ram16(ram::player_stats + 2, 0);
        h.set_ram8(ram::player_flags, 1);
        h.set_ram8(ram::game_options, 0);
        grant = 1;
        pass(9);
    }

    void pass(u8 state) {
        calls.clear();
        args.clear();
        pairs.clear();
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

// States that wait, and the start of a game: a new game is set up and waits for its start
// countdown; a second player's turn only has the countdown stopped and starts at once.
TEST_F(BankAGameOver, WaitingStatesAndGameStart) {
    struct Case { u8 state; u16 timer; u8 frames; u8 mode, progress; const char* calls; u8 next; };
    for (const Case c : {Case{4, 0, 0, 0, 0, "QP", 4}, Case{8, 3, 0, 0, 0, "P", 8},
                         Case{9, 0, 30, 0, 0, "P", 9}, Case{2, 0, 30, 0, 0, "P", 2},
                         Case{6, 0, 0, 0, 5, "BIGP", 2}, Case{6, 0, 0, 0, 0, "BIGP", 2},
                         Case{7, 0, 30, 1, 4, "BvbtlAfOTP", 0}, Case{7, 0, 0, 0, 0, "BIGP", 2}}) {
        SCOPED_TRACE(int(c.state));
        h.set_ram16(ram::state_timer, c.timer);
        h.set_ram16(ram::game_over_timer, 5);
        h.set_ram8(ram::countdown_frames, c.frames);
        h.set_ram16(ram::park_countdown, 10);
        h.set_ram8(ram::game_mode_flag, c.mode);
        h.set_ram8(ram::flow_mode, c.progress);
        h.set_ram8(ram::current_player, 1);
        h.set_ram8(ram::tile_events, 0);
        pass(c.state);
        EXPECT_EQ(calls, c.calls);
        EXPECT_EQ(h.ram8(ram::game_state), c.next);
        EXPECT_EQ(step_sp.back(), STACK_TOP - 6);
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
    h.set_ram8(ram::redraw_flags, 0x10);
    take_continue(1000, 500, 0);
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

// The first pass of each second of the offer: in odd seconds the price prompt by the switch
// settings, in even ones the credits (whole, the fraction glyph of the quarters, ORed with
// text_attr at the cursor and the row below) with their closing strings.
TEST_F(BankAGameOver, OfferSecondsShowThePriceOrTheCredits) {
    h.stand_in("F", 0xBA9A, [this] {
        calls += 'N';
        args.push_back(arg(4));  // the value
    });
    h.image.window_bytes(PAGE_A7, 0x5A49, {4, 0});
    h.image.window_words(PAGE_A7, 0x5A66, {0x0111, 0x0122, 0, 0, 0x0123, 0x0145});
    struct Case {
        const char* what;
        u16 second;
        u8 settings, credits, state;
        std::vector<u16> args;
        u16 upper, lower;
    };
    const Case cases[] = {
        {"odd second: prompt 108", 9, 0x80, 0, 0, {108}, 0, 0},
        {"odd second: prompt 107", 9, 0x40, 0, 0, {107}, 0, 0},
        {"one credit", 8, 0, 4, 0, {102, 1, 105, 106}, 0, 0},
        {"one credit and a quarter", 8, 0, 5, 0, {102, 1, 103, 106}, 0xE123, 0xE145},
        {"a quarter, glyph index 0", 8, 0, 1, 1, {102, 0, 105, 104}, 0xE111, 0xE122},
    };
    constexpr u16 CURSOR = 0x2400, GLYPH = CURSOR - 44;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        h.board().select_video_page(0);
        h.board().main_write16(GLYPH, 0, 0xFFFF);
        h.board().main_write16(GLYPH + 128, 0, 0xFFFF);
        h.set_ram16(ram::text_cursor, CURSOR);
        h.set_ram8(ram::countdown_frames, 60);
        h.set_ram16(ram::park_countdown, c.second);
        h.set_ram8(ram::switch_settings, c.settings);
        h.set_ram8(ram::credits, c.credits);
        h.set_ram8(ram::credits + 1, c.state);
        pass(9);
        EXPECT_EQ(args, c.args);
        EXPECT_EQ(h.board().main_read16(GLYPH, 0xFFFF), c.upper);
        EXPECT_EQ(h.board().main_read16(GLYPH + 128, 0xFFFF), c.lower);
        EXPECT_EQ(h.ram8(ram::game_state), 9);
    }
}

// The ticket of a continue with no tickets left: the next-ticket score moves on a step when
// the score has reached the previous one (the difference negative or 0); otherwise 0x024C-0x024F
// keep the difference.
TEST_F(BankAGameOver, ContinueTicketMovesTheNextTicketScoreOnlyWhenReached) {
    h.image.window16(PAGE_A7, 0x5212 + 4, 0x1234);
    struct Case {
        u16 prev_low, prev_high, score;
        bool moved;
        u16 low_after, high_after;
    };
    const Case cases[] = {
        {3000, 0, 1000, false, 2000, 0},
        {0, 2, 1000, false, u16(0x20000 - 1000), 1},
        {1000, 0, 1000, true, 2000, 0},
        {500, 0, 1000, true, 2000, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.prev_low + 0x10000 * c.prev_high);
        h.set_ram8(ram::redraw_flags, 0);
        take_continue(c.score, c.prev_low, c.prev_high);
        EXPECT_EQ(h.ram8(ram::game_state), 0);
        EXPECT_EQ(h.ram16(ram::player_words_024c), c.low_after);
        EXPECT_EQ(h.ram16(ram::player_words_024c + 2), c.high_after);
        EXPECT_EQ(h.ram8(ram::player_flags), c.moved ? 2 : 1);
        EXPECT_EQ(h.ram16(ram::player_stats), c.moved ? 2000 + 0x1234 : 2000);
        EXPECT_EQ(h.ram8(ram::redraw_flags) & 0x02, c.moved ? 0x02 : 0);
    }
}

// The offer's countdown run out: the offer box is erased, the countdown drawn at 0 and the
// game-over sequence follows in the same pass; the buttons are not polled again, so a start
// granted then takes no continue (the poll that grants here is attract mode's, after it).
TEST_F(BankAGameOver, OfferRunOutEndsTheGameWithoutAPoll) {
    h.set_ram8(ram::countdown_frames, 0);
    h.set_ram16(ram::park_countdown, 1);
    h.set_ram8(ram::player_byte_027b, 1);
    h.set_ram8(ram::not_playing, 1);
    h.set_ram16(ram::player_cash, 0);
    h.set_ram8(ram::game_mode_flag, 0);
    grant = 1;
    pass(9);
    // offer erased, countdown; the game-over box, screens set, its text, a wait, the end screen
    EXPECT_EQ(calls.substr(0, 7), "MCMBSwe") << calls;
    ASSERT_FALSE(pairs.empty());
    EXPECT_EQ(pairs[0].a0, 1);
    EXPECT_EQ(pairs[0].a1, 0x7708);
    EXPECT_EQ(h.ram8(ram::player_byte_027b), 1);  // no continue taken
    EXPECT_EQ(step_sp.back(), STACK_TOP - 6);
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
    EXPECT_EQ(calls, "MBSweZBvbtlAfOTP");  // on through the second player's start (7, 2) to play
    EXPECT_EQ(sounds, (std::vector<u8>{0x05}));
    EXPECT_EQ(h.ram8(ram::game_state), 0);
    EXPECT_EQ(h.ram8(ram::first_player_stage), 3);
    EXPECT_EQ(h.ram8(ram::flow_mode), 4);
    EXPECT_EQ(step_sp.back(), STACK_TOP - 6);

    h.set_ram8(ram::current_player, 1);
    h.set_ram8(ram::stage, 6);
    h.set_ram16(ram::player_score, 0x8000);
    h.set_ram16(ram::player_score + 2, 0);
    h.set_ram16(ram::other_player_score, 0x7FFF);
    h.set_ram16(ram::other_player_score + 2, 0);
    pass(5);
    // then the first attract screen: the score step, not wiped in
    EXPECT_EQ(calls, "MBSwe[c(cc)]ZRHHZRHHZVVQqVLJOVhWMM$P");
    const std::vector<u16> report(args.begin() + 3, args.begin() + 6);
    EXPECT_EQ(report, (std::vector<u16>{0x0E, 2, 5}));
    EXPECT_EQ(h.ram8(ram::game_state), 4);
    EXPECT_EQ(h.ram16(ram::game_over_timer), 480);
    EXPECT_EQ(h.ram8(ram::attract_step), 1);
    EXPECT_EQ(h.ram8(ram::flow_mode), 0);
    EXPECT_EQ(h.ram8(ram::not_playing), 1);
    EXPECT_EQ(step_sp.back(), STACK_TOP - 6);
}

// The game over of a player of two while the other still has turns to come (progress neither 5
// nor 4): play resumes with the other player, in his park (progress not 0: park state 1) or at
// the end of his park turn (progress 0: park state 7, one park less in the circuit).
TEST_F(BankAGameOver, PlayerChangeByTheProgressByte) {
    struct Case { u8 progress, park_state, circuit; };
    for (const Case c : {Case{1, 1, 3}, Case{0, 7, 2}}) {
        SCOPED_TRACE(int(c.progress));
        h.set_ram8(ram::not_playing, 1);
        h.set_ram16(ram::player_cash, 0);
        h.set_ram8(ram::game_mode_flag, 1);
        h.set_ram8(ram::flow_mode, c.progress);
        h.set_ram8(ram::circuit_parks, 3);
        h.set_ram8(ram::park_state, 0);
        pass(5);
        EXPECT_EQ(calls, "MBSweZP");
        EXPECT_EQ(h.ram8(ram::game_state), 0);
        EXPECT_EQ(h.ram8(ram::park_state), c.park_state);
        EXPECT_EQ(h.ram8(ram::circuit_parks), c.circuit);
        EXPECT_EQ(h.ram8(ram::flow_mode), 4);
        EXPECT_EQ(step_sp.back(), STACK_TOP - 6);
    }
}

// A two-player start granted while a game of two runs and its progress is above 4: the progress
// becomes 1 and the start countdown stops; the turn starts at once.
TEST_F(BankAGameOver, AStartDuringAGameOfTwoSetsProgressOne) {
    h.set_ram8(ram::game_mode_flag, 1);
    h.set_ram8(ram::flow_mode, 5);
    h.set_ram8(ram::countdown_frames, 30);
    pass(7);
    EXPECT_EQ(calls, "BvbtlAfOTP");
    EXPECT_EQ(h.ram8(ram::flow_mode), 1);
    EXPECT_EQ(h.ram8(ram::countdown_frames), 0);
    EXPECT_EQ(h.ram8(ram::game_state), 0);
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

// ---------------------------------------------------------------------------------------------
// Attract mode, the start of a turn and the park entry

class BankAAttract : public BankAGameOver {
protected:
    std::vector<u16> scripts;   // run_text_script's argument
    std::vector<u16> tables;    // text_table at the time

    void SetUp() override {
        BankAGameOver::SetUp();
        h.stand_in("F", 0xA9FC, [this] {
            calls += 'S';
            scripts.push_back(arg());
            tables.push_back(h.ram16(ram::text_table));
        });
        // as the real one: R2 ends as the old credit count bits
        h.stand_in("A7", 0x435A, [this] {
            calls += 'W';
            T.r[2] = h.ram8(ram::credits) & 0x7C;
        });
        for (int n = 0; n < 4; ++n) h.image.window16(PAGE_A7, u16(0x5672 + 2 * n), u16(0x7A00 + n));
        h.set_ram16(ram::text_table, 0x5AC8);
    }
    void attract_pass() {
        scripts.clear();
        tables.clear();
        pass(4);
    }
};

// After a game over (timer -10, step 0, cycle 0) the score step comes first and is not wiped
// in; then demo, picture, and the score step again only in even cycles: its cycle-2 text, the
// fourth-cycle picture and the table.
TEST_F(BankAAttract, StepOrderAfterAGameOver) {
    h.set_ram16(ram::game_over_timer, 0xFFF6);
    h.set_ram8(ram::attract_step, 0);
    h.set_ram8(ram::attract_cycle, 0);
    h.set_ram8(ram::credits, 0);
    struct Row { u8 step, cycle; u16 timer; const char* calls; u16 script; };
    const Row rows[] = {
        {1, 0, 480, "QqVLJOVhWMM$P", 0},          {2, 0, 420, "QIVVVdAOTSMM$P", 0x7A00},
        {0, 1, 180, "QIBJjOSWMM$P", 0x78A8},      {2, 1, 420, "QIVVVdAOTSMM$P", 0x7A01},
        {0, 2, 180, "QIBJjOSWMM$P", 0x78A8},      {1, 2, 480, "QIqVLJOSWMM$P", 0x78B4},
        {2, 2, 420, "QIVVVdAOTSMM$P", 0x7A02},    {0, 3, 180, "QIBJjOSWMM$P", 0x78A8},
        {2, 3, 420, "QIVVVdAOTSMM$P", 0x7A03},    {0, 4, 480, "QIBJLOSWMM$P", 0x7910},
        {1, 4, 480, "QIqVLJOVhWMM$P", 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(int(&r - rows));
        attract_pass();
        EXPECT_EQ(calls, r.calls);
        EXPECT_EQ(h.ram8(ram::attract_step), r.step);
        EXPECT_EQ(h.ram8(ram::attract_cycle), r.cycle);
        EXPECT_EQ(h.ram16(ram::game_over_timer), r.timer);
        EXPECT_EQ(h.ram8(ram::game_state), 4);
        EXPECT_EQ(step_sp.back(), STACK_TOP - 6);
        EXPECT_EQ(h.ram16(ram::text_table), 0x5AC8);
        if (r.script) {
            ASSERT_EQ(scripts.size(), 1u);
            EXPECT_EQ(scripts[0], r.script);
            EXPECT_EQ(tables[0], r.script == 0x7910 ? 0x5CD2 : 0x5AC8);
        }
        if (r.step == 2) {
            EXPECT_EQ(args[0], r.cycle & 3);  // the demo's park
            EXPECT_EQ(h.ram8(ram::stage), 9);
            EXPECT_EQ(h.ram16(ram::palette_mailbox), 0xDABA);
        }
        if (calls.find('h') != std::string::npos) {
            EXPECT_EQ(h.ram16(ram::palette_mailbox), 0xDC3C);
            EXPECT_EQ(h.ram16(ram::palette_job_args), 7);
            EXPECT_EQ(h.ram16(ram::palette_job_args + 2), 1);
        }
        if (r.step == 1) {
            EXPECT_EQ(h.board().palette_ram[0x80], 0x004F);
        }
        // both boxes, then the credit lines
        ASSERT_EQ(pairs.size(), 3u);
        EXPECT_EQ(pairs[0].a1, 0x78A0);
        EXPECT_EQ(pairs[1].a1, 0x78A6);
        EXPECT_EQ(pairs[0].a0 | pairs[1].a0, 0);
        h.set_ram16(ram::game_over_timer, 0xFFFF);  // the screen's time has run out
    }
}

// The credit lines' arguments (line, closing): from the screens, and from the refresh every 32
// frames; the demo passes R2 and R3 as they were. A start granted in attract mode goes on to
// the start of a game in the same pass.
TEST_F(BankAAttract, CreditArguments) {
    struct Case { u16 timer; u8 step, credits; u16 line, closing; const char* calls; };
    for (const Case c : {Case{0xFFFF, 2, 0, 64, 0, "QIBJjOSWMM$P"}, Case{0xFFFF, 2, 9, 0, 0, "QIBJjOSWMM$P"},
                         Case{0xFFFF, 0, 0, 128, 0, "QIqVLJOVhWMM$P"}, Case{0xFFFF, 0, 8, 0, 0, "QIqVLJOVhWMM$P"},
                         Case{0xFFFF, 1, 5, 0x1234, 0x5678, "QIVVVdAOTSMM$P"},
                         Case{0x0040, 0, 0, 32, 0, "Q$P"}, Case{0x0020, 0, 0, 32, 32, "Q$P"},
                         Case{0x0000, 0, 0, 32, 0, "Q$P"}, Case{0x0040, 0, 4, 0, 0, "Q$P"},
                         Case{0x01E0, 0, 4, 32, 32, "Q$P"}, Case{0x0021, 0, 0, 0, 0, "QP"}}) {
        SCOPED_TRACE(testing::Message() << c.timer << " " << int(c.step) << " " << int(c.credits));
        h.set_ram16(ram::game_over_timer, c.timer);
        h.set_ram8(ram::attract_step, c.step);
        h.set_ram8(ram::attract_cycle, 4);
        h.set_ram8(ram::credits, c.credits);
        h.set_ram16(ram::dial_turn, 0);
        T.r[2] = 0x1234;
        T.r[3] = 0x5678;
        attract_pass();
        EXPECT_EQ(calls, c.calls);
        if (calls.find('$') != std::string::npos) {
            EXPECT_EQ(pairs.back().c, '$');
            EXPECT_EQ(pairs.back().a0, c.line);
            EXPECT_EQ(pairs.back().a1, c.closing);
        }
    }

    grant = 1;
    granted_state = 7;
    h.set_ram16(ram::game_over_timer, 0xFFFF);
    attract_pass();
    EXPECT_EQ(calls, "QBIGP");
    EXPECT_EQ(h.ram8(ram::game_state), 2);
    EXPECT_EQ(h.ram8(ram::game_mode_flag), 1);
    EXPECT_EQ(h.ram8(ram::flow_mode), 5);
}

// A stick spun by more than 6 in a sampled frame cuts a picture or a demo short: the next pass
// shows the score step, the table after a positive turn, the cycle-2 text after a negative one.
// A spin of 6, or one while the score step is on screen, is ignored.
TEST_F(BankAAttract, StickSpinJumpsToTheScoreStep) {
    struct Case { s16 turn; u8 step; bool spun; u8 cycle; };
    for (const Case c : {Case{6, 0, false, 0x0D}, Case{7, 0, true, 0x08}, Case{-7, 2, true, 0x0A},
                         Case{-6, 2, false, 0x0D}, Case{7, 1, false, 0x0D}, Case{-7, 1, false, 0x0D},
                         Case{-300, 0, true, 0x0A}}) {
        SCOPED_TRACE(testing::Message() << c.turn << " " << int(c.step));
        h.set_ram16(ram::game_over_timer, 0x0080);
        h.set_ram8(ram::attract_step, c.step);
        h.set_ram8(ram::attract_cycle, 0x0D);
        h.set_ram16(ram::dial_turn, u16(c.turn));
        attract_pass();
        EXPECT_EQ(calls, c.spun ? "Q$BP" : "Q$P");
        EXPECT_EQ(h.ram8(ram::attract_cycle), c.cycle);
        EXPECT_EQ(h.ram8(ram::attract_step), c.spun ? 0 : c.step);
        EXPECT_EQ(h.ram16(ram::game_over_timer), c.spun ? 0xFFFF : 0x0080);
        if (!c.spun) continue;
        h.set_ram16(ram::dial_turn, 0);
        attract_pass();
        EXPECT_EQ(h.ram8(ram::attract_step), 1);
        EXPECT_EQ(calls, c.turn > 0 ? "QIqVLJOVhWMM$P" : "QIqVLJOSWMM$P");
    }
}

// An attract-step offset leading elsewhere leaves for that address.
TEST_F(BankAAttract, OtherStepAddressLeaves) {
    h.image.window16(PAGE_B3, 0x6548, u16(0x6300 - 0x60A8));
    h.stand_in("B3", 0x6300, [this] {
        calls += '?';
        step_sp.push_back(T.r[6]);
        T.r[6] = u16(T.r[6] + 2);  // the local word
    });
    h.set_ram16(ram::game_over_timer, 0xFFFF);
    h.set_ram8(ram::attract_step, 0);
    h.set_ram8(ram::attract_cycle, 0);
    attract_pass();
    EXPECT_EQ(calls, "Q?");
    EXPECT_EQ(step_sp.back(), STACK_TOP - 4);
    EXPECT_EQ(local.size(), 0u);
}

// The start of a turn: waits for the start countdown unless the skater reached event 24 or 25;
// the first turn of a game ends the countdown, pauses and reports to the sound CPU; a second
// player's turn goes straight to the start view. Every turn: the start view from the ROM's
// parameters, tickets, time, slots, the cleared turn bytes, the status line and the hint delay.
TEST_F(BankAAttract, StartOfATurn) {
    h.image.window16(PAGE_A7, 0x564E, 0x1234);
    h.image.window16(PAGE_A7, 0x5658, 0x5678);
    h.image.window8(PAGE_A7, 0x565E, 0x9A);
    h.image.window8(PAGE_A7, 0x5664, 0xBC);
    struct Case { u8 progress, mode, player, frames, tile, idle; const char* calls;
                  std::vector<u16> report; u8 layout; bool sound; u16 hint; };
    const Case cases[] = {
        {0, 0, 0, 0, 0, 1, "CBwIV[c(c)]vbtlAfOTP", {0x1A, 0}, 1, true, 15},
        {0, 0, 0, 30, 0, 1, "P", {}, 0x33, false, 0x77},
        {0, 0, 0, 30, 24, 1, "CBwIV[c(c)]vbtlAfOTP", {0x1A, 0}, 1, true, 15},
        {0, 0, 0, 30, 25, 1, "CBwIV[c(c)]vbtlAfOTP", {0x1A, 1}, 0xFF, true, 15},
        {5, 1, 0, 0, 0, 1, "CBwIV[c(c)]vbtlAfOTP", {0x1A, 0}, 1, true, 15},
        {4, 1, 1, 0, 0, 0, "vbtlAfOTP", {}, 0x33, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(&c - cases));
        h.set_ram8(ram::flow_mode, c.progress);
        h.set_ram8(ram::game_mode_flag, c.mode);
        h.set_ram8(ram::current_player, c.player);
        h.set_ram8(ram::countdown_frames, c.frames);
        h.set_ram8(ram::tile_events, u8(c.tile));
        h.set_ram8(ram::not_playing, c.idle);
        h.set_ram8(ram::redraw_flags, 0);
        h.set_ram8(ram::layout_override, 0x33);
        h.set_ram16(ram::hint_timer, 0x77);
        h.set_ram8(ram::stage, 7);
        for (u16 a : {ram::equipment_bits, ram::cash_state, ram::gates_open, ram::ticket_state,
                      ram::park_flow_bits, ram::ticket_state_279})
            h.set_ram8(a, 0x5A);
        h.set_ram8(PARK_ENTRY, 0);
        view.clear();
        pass(2);
        EXPECT_EQ(calls, c.calls);
        EXPECT_EQ(h.ram8(ram::layout_override), c.layout);
        EXPECT_EQ(h.ram16(ram::hint_timer), c.hint);
        EXPECT_EQ(sounds, c.sound ? std::vector<u8>{0x44} : std::vector<u8>{});
        EXPECT_EQ(step_sp.back(), STACK_TOP - 6);
        if (c.calls[0] == 'P') {
            EXPECT_EQ(h.ram8(ram::game_state), 2);
            EXPECT_EQ(h.ram8(ram::countdown_frames), c.frames);
            continue;
        }
        if (!c.report.empty()) {
            // w(120), c(0x1A), c(idle), b(3), t(0), f(0)
            EXPECT_EQ(args, (std::vector<u16>{120, c.report[0], c.report[1], 3, 0, 0}));
            EXPECT_EQ(h.ram8(ram::countdown_frames), 0);
            EXPECT_EQ(h.ram8(ram::redraw_flags), 0x10);
            EXPECT_EQ(h.ram8(ram::not_playing), c.report[1]);
        } else {
            EXPECT_EQ(args, (std::vector<u16>{3, 0, 0}));
        }
        EXPECT_EQ(view, (std::vector<u16>{0xBC, 0x9A, 0, 0, 0x5678, 0x1234}));
        EXPECT_EQ(stage_at_add_time, 0);
        EXPECT_EQ(h.ram8(ram::stage), 1);
        EXPECT_EQ(h.ram8(ram::game_state), 0);
        for (u16 a : {ram::equipment_bits, ram::cash_state, ram::gates_open, ram::ticket_state,
                      ram::park_flow_bits, ram::ticket_state_279})
            EXPECT_EQ(h.ram8(a), 0) << std::hex << a;
    }
}

// The park entry: the start screen first; then the park waits for its countdown, or for the
// button once it reads 9 or less. The panels are erased in their order, the countdown box
// removed and the time bar (or the time-out panel) drawn; a two-player game's first park sets
// the status line.
TEST_F(BankAAttract, ParkEntry) {
    difficulty = 3;
    struct Case { u8 bits, frames; u16 countdown; u8 button, mode; u16 timer; const char* calls; bool status; };
    for (const Case c : {Case{0x80, 30, 5, 0x80, 0, 100, "pP", false},
                         Case{0x00, 30, 10, 0x80, 0, 100, "P", false},
                         Case{0x00, 30, 9, 0x00, 0, 100, "P", false},
                         Case{0x00, 30, 9, 0x80, 0, 100, "VDDDyDDDMDrFnmAP", false},
                         Case{0x01, 0, 30, 0x00, 1, 0, "VDDDyDDDMDFnmAP", false},
                         Case{0x40, 0, 30, 0x00, 1, 100, "VDDDyDDDMDrFnmAP", true}}) {
        SCOPED_TRACE(testing::Message() << int(c.bits) << " " << c.countdown << " " << c.timer);
        h.set_ram8(PARK_ENTRY, 1);
        h.set_ram8(ram::park_flow_bits, c.bits);
        h.set_ram8(ram::countdown_frames, c.frames);
        h.set_ram16(ram::park_countdown, c.countdown);
        h.set_ram8(ram::input_bits, c.button);
        h.set_ram8(ram::game_mode_flag, c.mode);
        h.set_ram16(ram::player_timer, c.timer);
        h.set_ram8(ram::redraw_flags, 0x11);
        h.set_ram8(ram::status_flags, 0);
        h.set_ram16(ram::status_word, 0);
        h.set_ram8(ram::sound_level, 3);
        h.set_ram8(ram::skater_state, 4);
        pass(0);
        EXPECT_EQ(calls, c.calls);
        EXPECT_EQ(step_sp.back(), STACK_TOP - 6);
        if (calls.size() < 3) {
            EXPECT_EQ(h.ram8(PARK_ENTRY), 1);
            EXPECT_EQ(h.ram8(ram::countdown_frames), c.frames);
            continue;
        }
        const u16 last = c.timer ? 0x5DEE : 0x5F06;
        std::vector<std::tuple<char, u16, u16>> got, want = {
            {'D', 1, 0x5E46}, {'D', 1, 0x5E3E}, {'D', 1, 0x5DFE}, {'D', 1, 0x5E1E},
            {'D', 1, 0x5E4E}, {'D', 1, 0x5E36}, {'M', 1, 0x76FC}, {'D', 0, last}};
        for (const Pair& p : pairs) got.emplace_back(p.c, p.a0, p.a1);
        EXPECT_EQ(got, want);
        EXPECT_EQ(h.ram8(PARK_ENTRY), 0);
        EXPECT_EQ(h.ram8(ram::countdown_frames), 0);
        EXPECT_EQ(h.ram16(ram::park_countdown), 0);
        EXPECT_EQ(h.ram8(ram::redraw_flags), c.timer ? 0x05 : 0x01);
        EXPECT_EQ(h.ram16(ram::text_attr), c.timer ? 0x4000 : 0x6000);
        EXPECT_EQ(h.ram8(ram::status_flags), c.status ? 2 : 0);
        EXPECT_EQ(h.ram16(ram::status_word), c.status ? 180 : 0);
        EXPECT_EQ(h.ram8(ram::sound_level), 0);
        EXPECT_EQ(h.ram8(ram::skater_state), 0);
        EXPECT_EQ(args.back(), 0);  // wait_fade(0)
    }
}

// The park entry's panel loops through interrupts at every sync point.
TEST_F(BankAAttract, ParkEntrySurvivesPreemption) {
    difficulty = 2;
    testsupport::SweepOptions o;
    o.setup = [this] {
        T.r[6] = STACK_TOP;
        h.select_banks(PAGE_A7, PAGE_B3);
        h.set_ram8(ram::game_state, 1);
        h.set_ram8(PARK_ENTRY, 1);
        h.set_ram8(ram::countdown_frames, 0);
        h.set_ram16(ram::player_timer, 50);
        h.set_ram8(ram::game_mode_flag, 1);
        pairs.clear();
    };
    o.irq.body = [this] { h.set_ram16(0x0C10, u16(h.ram16(0x0C10) + 1)); };
    const auto sweep = h.sweep(GAME_OVER_STATES, o);
    ASSERT_TRUE(sweep.plain.finished);
    ASSERT_GT(sweep.runs.size(), 60u);
    EXPECT_EQ(pairs.size(), 8u);
    testsupport::Ignore ignore;
    ignore.ram = {{0x0C10, 0x0C11}};
    testsupport::expect_sweep_unchanged(sweep, ignore);
}

// An attract pass that shows the demo, then the credit lines, through interrupts at every sync
// point.
TEST_F(BankAAttract, DemoStepSurvivesPreemption) {
    testsupport::SweepOptions o;
    o.setup = [this] {
        T.r[6] = STACK_TOP;
        T.r[2] = 0x20;
        T.r[3] = 0x20;
        h.select_banks(PAGE_A7, PAGE_B3);
        h.set_ram8(ram::game_state, 4);
        h.set_ram16(ram::game_over_timer, 0xFFFF);
        h.set_ram8(ram::attract_step, 1);
        h.set_ram8(ram::attract_cycle, 3);
        h.set_ram16(ram::text_table, 0x5AC8);
        pairs.clear();
    };
    o.irq.body = [this] { h.set_ram16(0x0C10, u16(h.ram16(0x0C10) + 1)); };
    const auto sweep = h.sweep(GAME_OVER_STATES, o);
    ASSERT_TRUE(sweep.plain.finished);
    ASSERT_GT(sweep.runs.size(), 40u);
    EXPECT_EQ(h.ram8(ram::attract_step), 2);
    EXPECT_EQ(h.ram16(ram::game_over_timer), 420);
    testsupport::Ignore ignore;
    ignore.ram = {{0x0C10, 0x0C11}};
    testsupport::expect_sweep_unchanged(sweep, ignore);
}

}  // namespace
}  // namespace banka
