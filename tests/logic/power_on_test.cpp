// Power-on into attract mode and the main loop, the self-test path's RAM and interrupt-timing
// checks, and the screens set's vertical-blank work, on a whole machine whose later-issue
// routines are recording stand-ins.
#include "logic/ram_map.h"
#include "support/attract_world.h"
#include "support/text_world.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using t11rt::T;
using testsupport::LogicHarness;
using testsupport::MainOptions;
namespace ram = logic::ram;
namespace tw = testsupport::TextWorld;

// Later-issue routines the power-on road calls.
constexpr u16 RESET_SOUND_CPU = 0x4B00, CLEAR_OBJECTS_AND_TEXT = 0xBA2E, CLEAR_OBJECT_DY = 0xBA5E;
constexpr u16 STEP_PALETTE_FADE = 0xDBE2, RUN_PALETTE_JOB = 0xDDEC, TICK_COUNTDOWN = 0x7A3A;
constexpr u16 DRAW_MAP_STRIP = 0x41CE, GAME_OVER_STATES = 0x5BB8, SHOP_PURCHASE = 0x5248;
constexpr u16 UPDATE_STATUS_DISPLAY = 0x77B4, UPDATE_TIME_BAR = 0x78BE, DRAW_COUNTDOWN = 0x79D4;
constexpr u16 SHOW_NEXT_MESSAGE = 0x4C28, EXPIRE_MESSAGES = 0x4B84, POLL_SOUND_STATUS = 0x4B3E;
constexpr u16 READ_SWITCH_SETTINGS = 0x435A, ENTER_SELFTEST = 0xF372;
constexpr u16 INSTALL_SELFTEST_INTERRUPTS = 0xF3A8, WAIT_BUTTON_PRESS = 0x8D60;
constexpr u16 FADE_SPRITE_PALETTE = 0xDB4E, SELFTEST_ROM_CHECKSUMS = 0xF4D2;
constexpr u16 WAIT_FOREVER = 0xF40A, SELFTEST_LOOP = 0xF43C;

// The job list's callees in the order a full pass calls them at main_loop_count 1.
const std::vector<u16> FIRST_PASS = {DRAW_MAP_STRIP, GAME_OVER_STATES, SHOP_PURCHASE,
                                     DRAW_COUNTDOWN, SHOW_NEXT_MESSAGE, EXPIRE_MESSAGES,
                                     DRAW_MAP_STRIP};

// Self-test strings: string n at row 2 (n mod 16), column 32 (n / 16), text "S" and two digits.
u16 string_position(int n) { return static_cast<u16>((n % 16) * 256 + (n / 16) * 64); }

class PowerOn : public testing::Test {
protected:
    LogicHarness h;
    std::vector<u16> mailbox_jobs;  // the job run_palette_job found posted, each time
    std::vector<u16> main_calls;    // entries of the job list's callees, in order

    void SetUp() override {
        // Vector lists, job offsets; RAM test pages 0, 2, 3 for passes 1-3, then the masks of
        // passes 1-3 (0x0800, 0x0002, 0x0100).
        testsupport::place_attract_tables(h.image);
        tw::install(h.image);
        std::vector<testsupport::TextString> strings;
        for (int n = 0; n < 40; ++n)
            strings.push_back({string_position(n), "S" + std::to_string(n / 10) + std::to_string(n % 10)});
        tw::strings(h.image, 0x5C04, 0x5D00, strings);
        for (u16 a : {CLEAR_OBJECTS_AND_TEXT, CLEAR_OBJECT_DY, STEP_PALETTE_FADE, ENTER_SELFTEST,
                      SELFTEST_ROM_CHECKSUMS, WAIT_BUTTON_PRESS, FADE_SPRITE_PALETTE})
            h.stand_in("F", a);
        h.stand_in("F", RUN_PALETTE_JOB, [this] {
            const u16 job = h.ram16(ram::palette_mailbox);
            if (job) mailbox_jobs.push_back(job);
            h.set_ram16(ram::palette_mailbox, 0);
        });
        h.stand_in("A7", RESET_SOUND_CPU);
        h.stand_in("B3", TICK_COUNTDOWN);
        auto record = [this](const char* seg, u16 a) {
            h.stand_in(seg, a, [this, a] { main_calls.push_back(a); });
        };
        record("A5", DRAW_MAP_STRIP);
        for (u16 a : {GAME_OVER_STATES, SHOP_PURCHASE, SHOW_NEXT_MESSAGE, EXPIRE_MESSAGES,
                      POLL_SOUND_STATUS, READ_SWITCH_SETTINGS})
            record("A7", a);
        for (u16 a : {UPDATE_STATUS_DISPLAY, UPDATE_TIME_BAR, DRAW_COUNTDOWN}) record("B3", a);
        // Stand-ins that never return, as the real ones.
        for (u16 a : {WAIT_FOREVER, SELFTEST_LOOP})
            h.stand_in("F", a, [] {
                for (;;) logic::tick(0xF40A, 18);
            });
        h.machine->reset();
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) h.machine->run_frame();
    }
    int calls_at(u16 a) const { return h.count(a); }
};

TEST_F(PowerOn, NormalStartReachesTheMainLoop) {
    h.set_ram16(0x0008, 0x1234);
    h.set_ram16(0x000A, 0x00E0);
    h.set_ram16(0x0F00, 0x5555);
    frames(12);
    // The normal start: RAM cleared (vectors kept), the trap pair copied, windows A7/B3.
    EXPECT_EQ(h.ram16(0x0004), 0x1234);
    EXPECT_EQ(h.ram16(0x0006), 0x00E0);
    EXPECT_EQ(h.ram16(0x0F00), 0);
    EXPECT_EQ(h.ram8(ram::button_armed), 1);
    EXPECT_EQ(calls_at(RESET_SOUND_CPU), 1);
    // Attract mode: its state, the screens set enabled, four palette jobs, one per frame.
    EXPECT_EQ(h.ram8(ram::game_state), 4);
    EXPECT_EQ(h.ram8(ram::not_playing), 1);
    EXPECT_EQ(h.ram16(ram::text_table), 0x5AC8);
    EXPECT_EQ(h.ram8(ram::message_queue), 0xFF);
    EXPECT_EQ(h.ram16(ram::script_base), 0xFFFF);
    EXPECT_EQ(h.ram16(ram::irq_vectors.at(14)), 0x899C) << "vector 0x4C";
    EXPECT_EQ(h.ram16(ram::irq_enable_copy), 12);
    EXPECT_EQ(mailbox_jobs, (std::vector<u16>{0xDA74, 0xDABA, 0xDC3C, 0xDB4E}));
    EXPECT_EQ(h.ram16(ram::palette_job_args), 15);
    // The main loop: after each restart one idle step, then the seven jobs.
    const u16 count = h.ram16(ram::main_loop_count);
    EXPECT_GE(count, 3);
    ASSERT_GE(main_calls.size(), FIRST_PASS.size());
    EXPECT_EQ(std::vector<u16>(main_calls.begin(), main_calls.begin() + 7), FIRST_PASS);
    EXPECT_EQ(h.ram8(ram::main_job_index), 7);
    EXPECT_EQ(calls_at(UPDATE_STATUS_DISPLAY), 0) << "only on passes 16, 32, ...";
    EXPECT_EQ(calls_at(POLL_SOUND_STATUS), 0);
    // The vertical blank counts every frame.
    const u16 frame = h.ram16(ram::frame_count);
    frames(1);
    EXPECT_EQ(h.ram16(ram::frame_count), frame + 1);
    EXPECT_EQ(h.ram16(ram::main_loop_count), count + 1);
}

TEST_F(PowerOn, MainLoopPacesItsJobsByPassCount) {
    frames(6);
    const u16 first = h.ram16(ram::main_loop_count);
    main_calls.clear();
    h.set_ram8(ram::sound_error, 2);
    // Run to pass 64: the status line every 16th pass, the slow job once.
    while (h.ram16(ram::main_loop_count) < 64) frames(1);
    frames(1);
    const int passes = 64 - first + 1;
    EXPECT_GE(calls_at(DRAW_COUNTDOWN), passes);
    EXPECT_EQ(calls_at(UPDATE_STATUS_DISPLAY), 0) << "game_state 4";
    EXPECT_EQ(calls_at(POLL_SOUND_STATUS), 1);
    EXPECT_EQ(calls_at(READ_SWITCH_SETTINGS), 1);
    EXPECT_EQ(calls_at(RESET_SOUND_CPU), 2) << "the error code asks for a sound reset";
    // Passes 65-128 in game_state 1: the status line on passes 80, 96, 112 and 128, no time
    // bar, and the slow job without the switch settings. The self-test switch turned on
    // meanwhile is noticed at pass 128 only.
    h.set_ram8(ram::game_state, 1);
    h.board().inputs.self_test = 1;
    frames(10);
    EXPECT_EQ(calls_at(ENTER_SELFTEST), 0);
    while (h.ram16(ram::main_loop_count) < 129) frames(1);
    EXPECT_EQ(calls_at(UPDATE_STATUS_DISPLAY), 4);
    EXPECT_EQ(calls_at(UPDATE_TIME_BAR), 0);
    EXPECT_EQ(calls_at(POLL_SOUND_STATUS), 2);
    EXPECT_EQ(calls_at(READ_SWITCH_SETTINGS), 1);
    EXPECT_EQ(calls_at(ENTER_SELFTEST), 1);
}

// One pass of the job list from a restart to the next idle step, in the states that choose
// each job's callees; every callee records itself (a window callee is found only in the page
// its job selects).
TEST(MainLoop, OnePassOfTheJobsByState) {
    constexpr u16 CHECK_SOME_MAP_SLOTS = 0xBBEC, UPDATE_MAP_SLOTS = 0x48CC, SHOW_TICKET_HINT = 0x7F16;
    constexpr u16 SHOW_HINT = 0x7CF6, STEP_PAUSE = 0x7C84, ROLLING_SOUND = 0x5B46;
    constexpr u16 SPAWN_COUNTED_OBJECT = 0xD35E, TICK_MAP_OBJECT_TIMERS = 0xC8AA;
    struct Case {
        const char* what;
        u8 game_state, not_playing, level, map_changed, park_busy, flow_timer, irqs;
        u16 count;  // main_loop_count after the restart
        bool selftest;
        u8 sound_error;
        std::vector<u16> calls;
    };
    const Case cases[] = {
        {"playing in a park", 0, 0, 1, 0, 0, 6, 1, 2, false, 0,
         {DRAW_MAP_STRIP, GAME_OVER_STATES, SHOP_PURCHASE, UPDATE_STATUS_DISPLAY, UPDATE_TIME_BAR,
          DRAW_COUNTDOWN, CHECK_SOME_MAP_SLOTS, SHOW_NEXT_MESSAGE, SHOW_TICKET_HINT, SHOW_HINT,
          STEP_PAUSE, SPAWN_COUNTED_OBJECT, EXPIRE_MESSAGES, TICK_MAP_OBJECT_TIMERS, DRAW_MAP_STRIP}},
        {"the town after a map change, pass 16", 1, 0, 0, 1, 1, 0, 1, 16, false, 0,
         {DRAW_MAP_STRIP, GAME_OVER_STATES, SHOP_PURCHASE, UPDATE_STATUS_DISPLAY, DRAW_COUNTDOWN,
          UPDATE_MAP_SLOTS, SHOW_NEXT_MESSAGE, SPAWN_COUNTED_OBJECT, EXPIRE_MESSAGES, DRAW_MAP_STRIP}},
        {"another level, an odd pass", 0, 0, 2, 1, 0, 0, 1, 3, false, 0,
         {DRAW_MAP_STRIP, GAME_OVER_STATES, SHOP_PURCHASE, DRAW_COUNTDOWN, SHOW_NEXT_MESSAGE,
          SHOW_TICKET_HINT, SHOW_HINT, STEP_PAUSE, ROLLING_SOUND, EXPIRE_MESSAGES, DRAW_MAP_STRIP}},
        {"attract, pass 64, the switch on, a sound error", 4, 1, 0, 0, 0, 0, 0, 64, true, 2,
         {DRAW_MAP_STRIP, GAME_OVER_STATES, SHOP_PURCHASE, DRAW_COUNTDOWN, SHOW_NEXT_MESSAGE,
          EXPIRE_MESSAGES, ENTER_SELFTEST, POLL_SOUND_STATUS, READ_SWITCH_SETTINGS, RESET_SOUND_CPU,
          DRAW_MAP_STRIP}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LogicHarness h;
        testsupport::place_attract_tables(h.image);
        std::vector<u16> calls;
        auto record = [&](const char* seg, u16 a) { h.stand_in(seg, a, [&calls, a] { calls.push_back(a); }); };
        h.stand_in("A5", DRAW_MAP_STRIP, [&] {
            calls.push_back(DRAW_MAP_STRIP);
            if (calls.size() > 1) logic::leave_to(0xFFF0);  // the next idle step ends the run
        });
        for (u16 a : {GAME_OVER_STATES, SHOP_PURCHASE, SHOW_NEXT_MESSAGE, EXPIRE_MESSAGES,
                      POLL_SOUND_STATUS, READ_SWITCH_SETTINGS, RESET_SOUND_CPU})
            record("A7", a);
        for (u16 a : {UPDATE_STATUS_DISPLAY, UPDATE_TIME_BAR, DRAW_COUNTDOWN}) record("B3", a);
        for (u16 a : {SHOW_TICKET_HINT, SHOW_HINT, STEP_PAUSE}) record("B6", a);
        for (u16 a : {UPDATE_MAP_SLOTS, ROLLING_SOUND}) record("A5", a);
        for (u16 a : {CHECK_SOME_MAP_SLOTS, SPAWN_COUNTED_OBJECT, TICK_MAP_OBJECT_TIMERS, ENTER_SELFTEST})
            record("F", a);
        h.set_ram8(ram::vblank_flag, 1);
        h.set_ram16(ram::main_loop_count, u16(c.count - 1));
        h.set_ram8(ram::game_state, c.game_state);
        h.set_ram8(ram::not_playing, c.not_playing);
        h.set_ram8(ram::level, c.level);
        h.set_ram8(ram::stage_params.at(4), c.map_changed);
        h.set_ram16(ram::park_mode_words.at(2), c.park_busy);
        h.set_ram8(ram::flow_restart_timer, c.flow_timer);
        h.set_ram8(ram::gameplay_irqs, c.irqs);
        h.set_ram8(ram::sound_error, c.sound_error);
        h.board().inputs.self_test = c.selftest;
        T.r[6] = 0x0F00;
        EXPECT_TRUE(h.call(0x8714).finished);
        EXPECT_EQ(calls, c.calls);
        EXPECT_EQ(h.ram8(ram::main_job_index), 7);
    }
}

// A job entry that is none of the seven: the loop goes on at that address.
TEST(MainLoop, AnotherJobEntryIsLeftTo) {
    LogicHarness h;
    testsupport::place_attract_tables(h.image);
    h.image.fixed16(0xFC66, u16(0x9000 - 0x874E));
    int elsewhere = 0;
    h.stand_in("A5", DRAW_MAP_STRIP);
    h.stand_in("F", 0x9000, [&] { ++elsewhere; });
    T.r[6] = 0x0F00;
    EXPECT_TRUE(h.call(0x8714).finished);  // the stand-in returns to the loop's caller
    EXPECT_EQ(elsewhere, 1);
    EXPECT_EQ(h.ram8(ram::main_job_index), 0);
}

TEST_F(PowerOn, ScreensVerticalBlankWork) {
    frames(8);
    // Scroll registers: this frame's scroll and banks, the next frame's taken over.
    h.set_ram16(ram::scroll_x, 0x1234);
    h.set_ram16(ram::tile_bank_a, 5);
    h.set_ram16(ram::scroll_y, 0x0041);
    h.set_ram16(ram::tile_bank_b, 3);
    h.set_ram16(ram::next_scroll_x, 0x4000);
    h.set_ram16(ram::next_scroll_y, 0x0080);
    h.set_ram16(ram::game_over_timer, 1);
    h.set_ram16(ram::state_timer, 2);
    frames(1);
    EXPECT_EQ(h.board().hscroll, 0x1205);
    EXPECT_EQ(h.ram16(ram::scroll_x), 0x4000);
    EXPECT_EQ(h.ram16(ram::scroll_y), 0x0080);
    EXPECT_EQ(h.ram16(ram::game_over_timer), 0);
    EXPECT_EQ(h.ram16(ram::state_timer), 1);
    frames(2);
    EXPECT_EQ(h.ram16(ram::game_over_timer), 0xFFFF) << "stops at 0xFFFF";
    EXPECT_EQ(h.ram16(ram::state_timer), 0);
    // Debounced switches: a press of one frame never arrives, one of two frames does.
    h.board().inputs.button1 = 1;
    frames(1);
    h.board().inputs.button1 = 0;
    frames(2);
    EXPECT_EQ(h.ram8(ram::input_bits) & 0x80, 0);
    h.board().inputs.button1 = 1;
    frames(2);
    EXPECT_EQ(h.ram8(ram::input_bits) & 0x80, 0x80);
    EXPECT_EQ(h.ram8(ram::input_bits) & 0x30, 0x30) << "both latches idle";
    // The handler leaves the windows and the video page as the main loop had them.
    EXPECT_EQ(h.ram16(ram::bank_a_copy), 0x1800) << "the idle job's window A5";
    EXPECT_EQ(h.board().video_page, h.ram16(ram::video_page_copy));
}

TEST_F(PowerOn, SelfTestPathTimesTheInterrupts) {
    struct Case { int counts_32v; bool pass; };
    for (Case c : {Case{1, true}, Case{2, false}}) {
        mailbox_jobs.clear();
        // The self-test handlers count frames and 32V interrupts (the vertical blank takes
        // the 32V interrupt of its own line).
        h.stand_in("F", 0x9F00, [this] {
            h.set_ram8(ram::frame_count, u8(h.ram8(ram::frame_count) + 1));
            t11rt::ww(0x15E0, 0);
            t11rt::ww(0x15C0, 0);
        }, logic::REGISTER | logic::INTERRUPT, 24);
        h.stand_in("F", 0x9F10, [this, c] {
            h.set_ram8(ram::irq32_phase, u8(h.ram8(ram::irq32_phase) + c.counts_32v));
            t11rt::ww(0x15C0, 0);
        }, logic::REGISTER | logic::INTERRUPT, 24);
        h.stand_in("F", INSTALL_SELFTEST_INTERRUPTS, [this] {
            for (int v = 0x30; v <= 0x6C; v += 4) {
                h.set_ram16(u16(v), v >= 0x60 || (v >= 0x40 && v < 0x50) ? 0x9F00 : 0x9F10);
                h.set_ram16(u16(v + 2), 0xE0);
            }
        });
        h.machine->reset();
        h.board().inputs.self_test = 1;
        h.calls.clear();
        frames(100);
        EXPECT_EQ(h.ram16(ram::text_table), 0x5C04);
        EXPECT_EQ(h.ram16(ram::irq_enable_copy), c.pass ? 8 : 12) << c.counts_32v;
        EXPECT_EQ(calls_at(SELFTEST_ROM_CHECKSUMS), c.pass ? 1 : 0);
        EXPECT_EQ(calls_at(c.pass ? SELFTEST_LOOP : WAIT_FOREVER), 1);
        EXPECT_EQ(calls_at(FADE_SPRITE_PALETTE), 1);
        // String 14 after the RAM test; 31 (pass) or 13 (fail) after the timing test.
        const u16 last = c.pass ? 31 : 13;
        for (u16 n : {u16(14), last})
            EXPECT_EQ(h.board().alpha_ram[string_position(n) / 2], tw::large_cells('S', 0xE000)[0])
                << n;
        // A failure marks entries 0x41, 0x81 and 0x83; a pass ends with the loaded palettes
        // (all 0 in this image).
        EXPECT_EQ(h.board().palette_ram[0x41], c.pass ? 0 : 0xCCCC);
        EXPECT_EQ(h.board().palette_ram[0x81], c.pass ? 0 : 0x0F0F);
        EXPECT_EQ(h.board().palette_ram[0x83], c.pass ? 0 : 0x0F0F);
    }
}

TEST_F(PowerOn, AStuckVideoRamBitNamesItsChip) {
    h.board().inputs.self_test = 1;
    // Bit 12 of the word at 0x2102 of page 2 (the pass-2 page) reads 1 whatever is written; the
    // address matches pass 2's mask 0x0002.
    MainOptions o;
    o.budget = o.refill = 400;
    o.max_yields = 40000;
    o.on_yield = [this](int) { h.board().playfield_ram[0][0x81] |= 0x1000; };
    T.r[6] = 0x00FE;
    T.psw = 0xE0;
    auto run = h.call(0x8000, o);
    EXPECT_FALSE(run.finished);
    EXPECT_GE(run.pc, 0xF258);
    EXPECT_LE(run.pc, 0xF25E) << "reading the failing word for ever";
    EXPECT_EQ(T.r[0], 0x2102);
    EXPECT_EQ(h.ram16(0x017C), 1) << "pass - 1 in the scratch word";
    const u16 s = tw::large_cells('S', 0xE000)[0];
    EXPECT_EQ(h.board().alpha_ram[string_position(0) / 2], s);
    EXPECT_EQ(h.board().alpha_ram[string_position(8) / 2], s) << "string 1 + chip 7";
    EXPECT_NE(h.board().alpha_ram[string_position(7) / 2], s);
    EXPECT_EQ(h.board().palette_ram[0x81], 0xF00F);
    EXPECT_EQ(h.board().palette_ram[0x41], 0xCCCC);
}

}  // namespace

namespace {

// The benchmark's world: power-on to the main loop beside the running sound program.
TEST(AttractWorld, RunsTheMainLoopBesideTheSoundProgram) {
    testsupport::AttractWorld w;
    std::vector<u8> sent;
    w.machine().board.on_sound_command = [&](u8 c) { sent.push_back(c); };
    w.run_frames(150);
    const u8* ram = w.machine().board.main_ram;
    EXPECT_EQ(ram[ram::game_state], 4);
    EXPECT_GT(ram[ram::main_loop_count] | ram[ram::main_loop_count + 1] << 8, 120);
    EXPECT_EQ(w.machine().board.sound_reset_line, 0) << "released by the sound reset";
    // A queued request reaches the sound program through the screens set's vertical blank.
    w.machine().board.main_ram[ram::game_state] = 0;
    w.machine().board.main_ram[ram::sound_queue] = 0x31;
    w.machine().board.main_ram[ram::sound_queue_write] = 1;
    w.run_frames(2);
    EXPECT_EQ(sent, std::vector<u8>{0x31});
}

}  // namespace
