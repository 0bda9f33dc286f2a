// The game flow on a whole machine beside the real sound program: the game-flow state machine
// and the routines it reaches run for real; only drawing, screen set-up and world loading are
// returning stand-ins. The test loop does the vertical-blank work of the interrupt handlers
// (vblank_flag, frame_count, the switches in input_bits) between machine frames.
#include "logic/ram_map.h"
#include "runtime/logic.h"
#include "runtime/t11rt.h"
#include "support/files.h"
#include "support/logic_harness.h"
#include "support/sound_rom_tables.h"
#include "support/sound_scenario.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace gameflow {
namespace {

using t11rt::T;
namespace ram = logic::ram;

constexpr u16 PAGE_A7 = 0x3800, PAGE_B3 = 0x3C00;
constexpr u16 GAME_OVER_STATES = 0x5BB8;
constexpr u16 STACK_TOP = 0x017E;

// What the stand-ins saw, for the running test.
struct Record {
    std::string calls;          // one letter per stood-in call
    std::vector<u16> scripts;   // run_text_script's argument
    u64 entry_frame = 0;        // the frame the initials entry began (its entry script)
    NativeMachine* machine = nullptr;
};
Record* g_rec = nullptr;

u16 arg(int k) { return t11rt::rw(u16(T.r[6] + 2 + 2 * k)); }

template <char C>
void letter() { g_rec->calls += C; }

void text_script() {
    g_rec->calls += 'S';
    g_rec->scripts.push_back(arg(0));
    if ((arg(0) == 0x78DC || arg(0) == 0x78C8) && !g_rec->entry_frame)
        g_rec->entry_frame = g_rec->machine->board.frame_number;
}

// start_game_town: the new game set up by the real start_game, then the start countdown (one
// second here).
void start_game_town() {
    g_rec->calls += 'G';
    logic::steps::jsr(0x6550, 0x419A);
    t11rt::ww(ram::park_countdown, 1);
    t11rt::RAM[ram::countdown_frames] = 60;
}

struct StandIn {
    const char* segment;
    u16 address;
    void (*fn)();
};

// Drawing, screens, interrupts and the world: data this test does not build.
const StandIn STAND_INS[] = {
    {"A7", 0x4D30, letter<'M'>},  // message_box
    {"F", 0xA9FC, text_script},
    {"F", 0x820C, letter<'B'>},   // install_interrupts_b
    {"F", 0x81AA, letter<'A'>},   // install_interrupts_a
    {"B3", 0x6E92, letter<'e'>},  // end_of_park_screen
    {"B3", 0x65FE, letter<'P'>},  // park_mode_step
    {"F", 0x8B52, letter<'c'>},   // draw_large_char
    {"F", 0x8AB6, letter<'s'>},   // draw_string_large
    {"F", 0x8C56, letter<'g'>},   // draw_big_char
    {"F", 0xBA9A, letter<'n'>},   // print_number_large
    {"F", 0xBA96, letter<'n'>},   // print_number_small
    {"F", 0x8C12, letter<'c'>},   // put_small_char
    {"F", 0xEAD4, letter<'D'>},   // draw_tile_block
    {"F", 0xBA2E, letter<'J'>},   // clear_objects_and_text
    {"F", 0x8F74, letter<'O'>},   // wipe_screen_out
    {"F", 0x8FD0, letter<'I'>},   // wipe_screen_in
    {"A7", 0x5A7E, letter<'$'>},  // credit_messages
    {"F", 0xA8FE, letter<'X'>},   // flush_text_list
    {"F", 0xCFD6, letter<'i'>},   // init_map_objects
    {"F", 0xDC24, letter<'F'>},   // wait_fade
    {"F", 0xEDB2, letter<'j'>},   // show_screen_objects
    {"B3", 0x6A1C, letter<'d'>},  // load_demo_park
    {"B3", 0x7446, letter<'T'>},  // draw_status_line
    {"F", 0x8328, letter<'v'>},   // start_view
    {"F", 0xD19C, letter<'l'>},   // setup_level_slots
    {"B3", 0x7DD6, letter<'f'>},  // update_table_0fb4
    {"B3", 0x79D4, letter<'C'>},  // draw_countdown
    {"B3", 0x77B4, letter<'u'>},  // update_status_display
    {"B3", 0x72CA, letter<'k'>},  // add_tickets
    {"B3", 0x654C, start_game_town},
};

class GameFlow : public ::testing::Test {
protected:
    testsupport::SoundScenario s;
    Record rec;

    void SetUp() override {
        g_rec = &rec;
        rec.machine = s.machine.get();
        testsupport::ProgramImage image(s.rom);
        // attract_step_table: picture, scores, demo
        image.window_words(PAGE_B3, 0x6546, {0x0000, 0x0072, 0x00E4});
        // the score steps between awards (A7:5212, a word per award count and option)
        for (int k = 0; k < 16; ++k) image.window16(PAGE_A7, u16(0x5212 + 2 * k), 5000);
        for (const StandIn& si : STAND_INS)
            logic::set_stand_in(logic::Routine{si.segment, si.address, "stand_in", nullptr, si.fn,
                                               logic::REGISTER, 0});
    }
    void TearDown() override { g_rec = nullptr; }

    NativeMachine& m() { return *s.machine; }
    u8 ram8(u16 a) { return m().board.main_ram[a & 0xFFF]; }
    u16 ram16(u16 a) { return u16(ram8(a) | ram8(u16(a + 1)) << 8); }
    void set8(u16 a, u8 v) { m().board.main_ram[a & 0xFFF] = v; }
    void set16(u16 a, u16 v) {
        set8(a, u8(v));
        set8(u16(a + 1), u8(v >> 8));
    }

    // The main program's start as the main loop leaves it: stack, sound CPU running, windows A7
    // and B3 selected with their RAM copies.
    void begin_main() {
        T.r[6] = STACK_TOP;
        T.psw = 0;
        s.start_sound();
        t11rt::ww(ram::bank_a_copy, PAGE_A7);
        t11rt::ww(0x1400, PAGE_A7);
        t11rt::ww(ram::bank_b_copy, PAGE_B3);
        t11rt::ww(0x1402, PAGE_B3);
    }

    // One machine frame, then the vertical-blank work: the flag, the frame counter, the button.
    void frame(bool button) {
        s.run_frames(1);
        set8(ram::vblank_flag, u8(ram8(ram::vblank_flag) + 1));
        set16(ram::frame_count, u16(ram16(ram::frame_count) + 1));
        set8(ram::input_bits, button ? 0x80 : 0);
    }

    // The EEPROM's score area through the outside reader: "TABLE INDEX VALUE LETTERS" lines.
    std::vector<std::string> eeprom_scores() {
        testsupport::TempDir dir;
        const std::string path = dir.file("eeprom.bin");
        EXPECT_TRUE(testsupport::write_bytes(
            path, std::vector<u8>(m().board.eeprom, m().board.eeprom + 512)));
        std::string out;
        EXPECT_EQ(testsupport::run_python("sound/eeprom_decode.py", {path, "scores"}, &out), 0);
        std::vector<std::string> lines;
        std::istringstream in(out);
        for (std::string l; std::getline(in, l);) lines.push_back(l);
        return lines;
    }
};

// Entry i of the main CPU's two tables as read back from the sound CPU: value and initials.
std::string table_entry(const u8* table, int i) {
    const u8* e = table + 8 * i;
    const u32 v = u32(e[0] | e[1] << 8) << 16 | u32(e[2] | e[3] << 8);
    return std::to_string(v) + " " + std::string(reinterpret_cast<const char*>(e + 4), 3);
}

// A one-player game over with a score for both tables: the tables fetched from the sound CPU,
// initials entered with the stick through the sound CPU's counter and the button (A; one step
// on to B; three steps back past the blank and the rub-out to Z), both entries sent, kept in
// the EEPROM by the sound program (read by the outside reader) and found in the tables the
// first attract screen reads back.
TEST_F(GameFlow, GameOverIntoTheHighScoreEntry) {
    std::vector<u8> table;
    bool done = false;
    s.main_body = [&] {
        begin_main();
        t11rt::RAM[ram::game_state] = 5;
        t11rt::RAM[ram::not_playing] = 1;
        t11rt::RAM[ram::game_mode_flag] = 0;
        t11rt::RAM[ram::current_player] = 0;
        t11rt::ww(ram::player_cash, 0);
        t11rt::ww(ram::player_score, 45000);  // rank 3 of 50000 - 2000 k
        t11rt::ww(u16(ram::player_score + 2), 0);
        t11rt::ww(ram::player_score2, 195);   // rank 1 of 200 - 7 k
        t11rt::RAM[ram::stage] = 3;
        testsupport::SoundScenario::call(GAME_OVER_STATES);
        table.assign(t11rt::RAM + ram::high_score_table, t11rt::RAM + ram::high_score_table + 240);
        done = true;
    };
    // Slots of 8 frames from the entry's start: a stick move at a slot's start, the button held
    // in its second half.
    struct Slot { int turn; bool press; };
    const Slot slots[] = {{0, false}, {0, true}, {-20, false}, {0, true},
                          {20, false}, {20, false}, {20, false}, {0, true}};
    for (int f = 0; f < 3000 && !done; ++f) {
        bool button = false;
        if (rec.entry_frame) {
            const u64 k = m().board.frame_number - rec.entry_frame;
            const u64 slot = k / 8;
            if (slot < std::size(slots)) {
                if (k % 8 == 0) m().board.inputs.rotary_steps = u8(m().board.inputs.rotary_steps + slots[slot].turn);
                button = slots[slot].press && k % 8 >= 4;
            }
        }
        frame(button);
    }
    ASSERT_TRUE(done) << rec.calls;
    EXPECT_EQ(ram8(ram::sound_error), 0);
    EXPECT_EQ(ram8(ram::game_state), 4);
    EXPECT_EQ(ram8(ram::attract_step), 1);  // the first attract screen: the tables
    EXPECT_EQ(ram16(ram::game_over_timer), 480);

    // the tables the score screen read back from the sound CPU
    ASSERT_EQ(table.size(), 240u);
    EXPECT_EQ(table_entry(table.data(), 2), "46000 " + std::string(testsupport::default_score(2).letters, 3));
    EXPECT_EQ(table_entry(table.data(), 3), "45000 ABZ");
    EXPECT_EQ(table_entry(table.data(), 4), "44000 " + std::string(testsupport::default_score(3).letters, 3));
    EXPECT_EQ(table_entry(table.data(), 15 + 1), "195 ABZ");
    EXPECT_EQ(table_entry(table.data(), 15 + 2), "193 " + std::string(testsupport::default_score2(1).letters, 3));

    // the EEPROM, once the sound program's writer has caught up: each new entry in place of
    // its table's lowest, the rest as they were (the sound program sorts when it sends)
    for (int f = 0; f < 120; ++f) frame(false);
    std::vector<std::string> want;
    for (int k = 0; k < 19; ++k) {
        const auto d = testsupport::default_score(k);
        want.push_back("1 " + std::to_string(k) + " " + std::to_string(d.score) + " " + std::string(d.letters, 3));
    }
    want.push_back("1 19 45000 ABZ");
    for (int k = 0; k < 19; ++k) {
        const auto d = testsupport::default_score2(k);
        want.push_back("2 " + std::to_string(k) + " " + std::to_string(d.value) + " " + std::string(d.letters, 3));
    }
    want.push_back("2 19 195 ABZ");
    EXPECT_EQ(eeprom_scores(), want);
}

// The scripted flow: attract screens cycling (the tables, a demo, a picture), a coin counted
// by the sound program and the start button granted by it, a new game and its first turn
// (countdown, pause, the report to the sound CPU), play until the time runs out, the end of
// play without a continue, the game over with the cash counted and the stages reported, the
// high-score fetch for a score that does not qualify, and attract mode again.
TEST_F(GameFlow, AttractGameAndBackToAttract) {
    std::vector<std::string> trace;  // game_state and attract_step after each pass, when changed
    int passes = 0, play = 0;
    u16 timer_after = 0;
    bool back = false;
    bool started = false;
    s.main_body = [&] {
        begin_main();
        t11rt::RAM[ram::game_state] = 4;  // as a game over leaves it
        t11rt::ww(ram::game_over_timer, 0xFFF6);
        t11rt::RAM[ram::not_playing] = 1;
        t11rt::ww(ram::text_table, 0x5AC8);
        for (; passes < 3000 && !back; ++passes) {
            testsupport::SoundScenario::call(0x8D50);  // wait_vblank
            testsupport::SoundScenario::call(GAME_OVER_STATES);
            ASSERT_EQ(T.r[6], STACK_TOP);
            const u8 state = t11rt::RAM[ram::game_state];
            std::string now = std::to_string(state);
            if (state == 4) now += "/" + std::to_string(t11rt::RAM[ram::attract_step]);
            if (trace.empty() || trace.back() != now) trace.push_back(now);
            if (state != 4) started = true;
            if (state == 0 && ++play == 30) t11rt::RAM[ram::game_state] = 8;  // the time is up
            back = started && state == 4;
            timer_after = t11rt::rw(ram::game_over_timer);
        }
    };
    int coin_at = -1;
    for (int f = 0; f < 6000 && !back; ++f) {
        Inputs& in = m().board.inputs;
        // the coin once the picture is on (cycle 1), the start button 20 frames later
        if (coin_at < 0 && ram8(ram::attract_cycle) == 1 && ram8(ram::attract_step) == 0) coin_at = f;
        in.coin1 = coin_at >= 0 && f >= coin_at && f < coin_at + 2;
        frame(coin_at >= 0 && f >= coin_at + 20 && f < coin_at + 26);
        if (ram8(ram::game_state) == 4 && ram16(ram::game_over_timer) != 0xFFFF) {
            // the screens' time, four frames a frame here
            const u16 t = ram16(ram::game_over_timer);
            set16(ram::game_over_timer, t >= 4 || t >= 0x8000 ? u16(t - 4) : 0xFFFF);
        }
        if (ram8(ram::countdown_frames) && !--m().board.main_ram[ram::countdown_frames]) {
            // tick_countdown: one second
            set16(ram::park_countdown, u16(ram16(ram::park_countdown) - 1));
            if (s16(ram16(ram::park_countdown)) > 0) set8(ram::countdown_frames, 60);
        }
    }
    ASSERT_TRUE(back) << rec.calls;
    EXPECT_EQ(ram8(ram::sound_error), 0);
    // attract: tables, demo, picture (the coin), then the start; the start countdown; play;
    // attract again at the tables
    EXPECT_EQ(trace, (std::vector<std::string>{"4/1", "4/2", "4/0", "2", "0", "4/1"}));
    // the screens of the cycle, the new game, its first turn, the game over
    const std::string& c = rec.calls;
    const auto at = [&c](const std::string& what) { return c.find(what); };
    EXPECT_EQ(c.rfind("JOSSScccn", 0), 0u);          // the tables first, not wiped in
    EXPECT_NE(at("IdAOTSMM$"), std::string::npos);  // the demo
    EXPECT_NE(at("IBJjOSMM$"), std::string::npos);  // the picture
    const auto game = at("BIGJiF");                 // start_game inside start_game_town
    ASSERT_NE(game, std::string::npos);
    EXPECT_LT(at("IBJjOSMM$"), game);
    const auto turn = c.find("CBIvlAfOT", game);    // countdown out, pause, report, start view
    EXPECT_NE(turn, std::string::npos);
    const auto over = c.find("XMBS", turn);         // end of play straight into the game over
    EXPECT_NE(over, std::string::npos);
    EXPECT_EQ(ram16(ram::player_cash), 0);
    EXPECT_EQ(ram16(ram::player_score), 1000);      // 100 cash in points
    EXPECT_EQ(ram16(ram::high_score_rank), 0xFFFF);  // not in the tables
    EXPECT_EQ(ram8(ram::not_playing), 1);
    EXPECT_EQ(ram8(ram::game_mode_flag), 0);
    EXPECT_EQ(ram8(ram::credits) & 0x7C, 0);         // the credit went into the game
    EXPECT_EQ(timer_after, 480);
}

}  // namespace
}  // namespace gameflow
