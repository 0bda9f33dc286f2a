// Window-B routines: the wrappers and compiler frame against the fixed program's save and
// restore steps, the town timer and the freshness table, the time bar and the park countdown.
#include "logic/bankb_frame.h"
#include "support/logic_harness.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

using namespace logic::op;
using testsupport::LogicHarness;
namespace ram = logic::ram;

constexpr u16 BANK_A7 = 0x3800;
constexpr u16 BANK_B3 = 0x3C00;

// The same compiled routine at F:9000 written both ways: CLR R0 between the frame's save and
// its restore.
template <int N>
u16 with_c_steps(const logic::Args&) {
    // These steps take N - 1 where SteppedFrame takes N, so both forms cover the same registers
    // for a given N.
    c_save(N - 1, 0x9004);           // 9000 JSR R1,@#helper
    clr(reg(0), 0x9006);             // 9004 CLR R0
    c_restore(N - 1);                // 9006 RTS PC
    return T.r[0];
}
template <int N>
void stepped_body(const logic::Args&) {
    // The frame saves on construction and restores in leave(), so the CLR has to stand between the
    // two for its sync to fall at the same point as in the other form.
    SteppedFrame frame(N, 0x9004);   // 9000 JSR R1,@#helper
    clr(reg(0), 0x9006);             // 9004 CLR R0
    frame.leave();                   // 9006 RTS PC
}

// What one run exposes for comparison: the program counter at each yield, the cycles used and the
// machine state at the end.
struct Trace {
    std::vector<u16> syncs;
    s64 cycles = 0;
    testsupport::MainState state;
};

Trace trace_of(LogicHarness& h, u16 (*fn)(const logic::Args&)) {
    h.machine->reset();
    logic::clear_stand_ins();
    logic::set_stand_in(logic::Routine{"F", 0x9000, "frame", fn, nullptr, 0, 0});
    // Distinct values make a lost or swapped register visible after the restore.
    for (int i = 1; i <= 5; ++i) T.r[i] = static_cast<u16>(0x1111 * i);
    T.r[6] = 0x0F00;
    Trace t;
    testsupport::MainOptions o;
    // A budget of 1, refilled by 1, makes the run yield as often as it can, so the recorded
    // addresses show where each form syncs and not just what it computes.
    o.budget = 1;
    o.refill = 1;
    o.on_yield = [&](int) { t.syncs.push_back(T.r[7]); };
    const auto run = h.call(0x9000, o);
    EXPECT_TRUE(run.finished);
    t.cycles = run.cycles;
    t.state = h.state();
    return t;
}

// Runs both forms for one N. Equal end states alone would not be enough: a sync at another address
// or a different cycle count would let interrupts in at other points.
template <int N>
void compare_frames(LogicHarness& h) {
    SCOPED_TRACE(N);
    const Trace a = trace_of(h, with_c_steps<N>);
    const Trace b = trace_of(h, c_with_rts<stepped_body<N>>);
    EXPECT_EQ(a.syncs, b.syncs);
    EXPECT_EQ(a.cycles, b.cycles);
    testsupport::Ignore none;
    // Words below the stack pointer are compared as well, so the frame must leave the same saved
    // values in the same places.
    none.dead_stack = false;
    EXPECT_EQ(testsupport::differences(a.state, b.state, none), std::vector<std::string>{});
    EXPECT_EQ(b.state.r[6], 0x0F00);
    for (int i = 1; i <= 5; ++i) EXPECT_EQ(b.state.r[size_t(i)], 0x1111 * i);
}

// One harness serves the four sizes, because each trace resets the machine before it runs.
TEST(BankBFrame, SteppedFrameAndWrapperMatchTheFixedProgramSteps) {
    LogicHarness h;
    compare_frames<2>(h);
    compare_frames<3>(h);
    compare_frames<4>(h);
    compare_frames<5>(h);
}

// The stack pointer is set once per test. A test that calls a routine with a pushed argument sets
// it again before the next call, since the argument is left on the stack.
class BankB : public testing::Test {
protected:
    LogicHarness h;

    void SetUp() override {
        T.r[6] = 0x0F00;
        h.select_banks(BANK_A7, BANK_B3);
    }
    testsupport::MainRun call(u16 pc) {
        const auto run = h.call(pc);
        EXPECT_TRUE(run.finished);
        return run;
    }
    // Copies the whole 32-byte table, so a change in one counter can be told from a change in its
    // neighbours.
    std::vector<u8> counters() {
        std::vector<u8> c;
        for (int k = 0; k < 32; ++k) c.push_back(h.ram8(ram::stage_scores + k));
        return c;
    }
};

// A nonzero n is added to each counter and results above 3 become 3. The limit applies to gains
// only: -1 turns 0 into 0xFF, and with n = 1 that kind of value becomes 3 again. An n of 0 is not
// an addition of nothing but a request to refill the table.
TEST_F(BankB, FreshnessTableGainsAndRefills) {
    struct Case {
        s16 n;
        std::vector<u8> before, after;  // counters 0-3
    };
    const Case cases[] = {
        {2, {0, 1, 2, 3}, {2, 3, 3, 3}},
        {-1, {0, 1, 2, 3}, {0xFF, 0, 1, 2}},
        {1, {0xFE, 4, 9, 0}, {3, 3, 3, 1}},  // read unsigned: 0xFE + 1 is above 3
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.n);
        for (int k = 0; k < 32; ++k) h.set_ram8(ram::stage_scores + k, k < 4 ? c.before[k] : 3);
        T.r[6] = 0x0F00;
        h.push_args({u16(c.n)});
        call(0x7DD6);
        const std::vector<u8> now = counters();
        EXPECT_EQ(std::vector<u8>(now.begin(), now.begin() + 4), c.after);
        // The last counter shows that the loop reaches the end of the table: with n = -1 it must
        // go from 3 to 2.
        EXPECT_EQ(h.ram8(ram::stage_scores + 31), c.n < 0 ? 3 + c.n : 3);
    }
    // n = 0: every counter 3, the refill count of the step from the data page 0x2400, both
    // banks back; the four bytes behind the counters untouched.
    h.image.window8(0x2400, 0x4649 + 5, 7);
    h.set_ram8(ram::park_step, 5);
    // Four bytes more than the table are filled, so that a write past counter 31 would show.
    for (int k = 0; k < 36; ++k) h.set_ram8(ram::stage_scores + k, 0x55);
    h.select_banks(BANK_A7, BANK_B3);
    T.r[6] = 0x0F00;
    T.r[2] = 0x2222;
    h.push_args({0});
    call(0x7DD6);
    EXPECT_EQ(counters(), std::vector<u8>(32, 3));
    EXPECT_EQ(h.ram8(ram::stage_scores + 32), 0x55);
    EXPECT_EQ(h.ram8(ram::freshness_refill), 7);
    EXPECT_EQ(h.ram16(ram::bank_a_copy), BANK_A7);
    // The board's bank registers are checked beside the RAM copy, since restoring just one of them
    // would leave the two in disagreement.
    EXPECT_EQ(h.board().banks[0], Board::bank_from_word(BANK_A7));
    EXPECT_EQ(h.board().banks[1], Board::bank_from_word(BANK_B3));
    EXPECT_EQ(T.r[2], 0x2222);
    EXPECT_EQ(T.r[6], 0x0EFE);  // the argument is the caller's to drop
}

// The first rate byte counts down once per call and is reloaded from the second when it reaches 0,
// which also takes one unit. With rate 3 and reload 3, nine frames take three units. With reload 0
// the byte wraps through 0xFF, so after the unit on frame 1 the next comes on frame 257.
TEST_F(BankB, TownTimerLosesAUnitAtEachReload) {
    std::vector<u16> add_time_args;
    h.stand_in("F", 0xDD5C);
    // Stands in for the routine that changes the timer, so units are counted by calls and the
    // timer word itself plays no part.
    h.stand_in_args("F", 0xF028, [&](const logic::Args& a) {
        add_time_args.push_back(t11rt::rw(a.sp + 2));
        return u16(0x0042);
    });
    struct Case {
        u8 park_state, contact, rate, reload;
        int frames, units;
    };
    const Case cases[] = {
        {0, 0, 3, 3, 9, 3},     // every third frame
        {0, 0, 1, 1, 5, 5},     // reload 1: every frame
        {0, 0, 1, 0, 257, 2},   // reload 0: the next unit 256 frames later
        {2, 0, 1, 1, 5, 0},     // in a park the rates stand still
        {0, 1, 1, 1, 5, 0},     // against a solid object too
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.frames);
        add_time_args.clear();
        h.set_ram8(ram::park_state, c.park_state);
        h.set_ram8(ram::contact_object, c.contact);
        h.set_ram8(ram::timer_rates, c.rate);
        h.set_ram8(ram::timer_rates + 1, c.reload);
        for (int f = 0; f < c.frames; ++f) {
            T.r[6] = 0x0F00;
            call(0x7F52);
        }
        EXPECT_EQ(int(add_time_args.size()), c.units);
        // Each unit is passed as -1.
        for (u16 a : add_time_args) EXPECT_EQ(a, 0xFFFF);
        // When the timer stands still the rate byte is not touched, and R0 holds the value that
        // stopped it.
        if (c.park_state | c.contact) {
            EXPECT_EQ(h.ram8(ram::timer_rates), c.rate);
            EXPECT_EQ(T.r[0], c.park_state | c.contact);
        }
    }
    // 0xDD5C is called once per frame in every case, including those where the timer stands still.
    EXPECT_EQ(h.count(0xDD5C), 9 + 5 + 257 + 5 + 5);
}

// Text-layer cells of the bar's two rows, columns first..last.
std::vector<u16> bar_row(LogicHarness& h, int row, int first, int last) {
    // Reads from the current text page, with both end columns included.
    std::vector<u16> cells;
    for (int col = first; col <= last; ++col)
        cells.push_back(h.board().main_read16(static_cast<u16>(0x2000 + 2 * (64 * row + col)), 0xFFFF));
    return cells;
}

// Each cell stands for 8 units. The town bar has 16 cells from column 24, the park bar 20 from
// column 22. Park number 0 shows the park timer; numbers 2 and 3 show the points divided by 64 and
// 32, so 64 * 12 and 32 * 12 both give 12, one full cell and a remainder of 4. A negative timer
// gives an empty bar.
TEST_F(BankB, TimeBarCellsForTownAndParks) {
    struct Case {
        const char* what;
        u8 park_state, park_number;
        u16 timer, park_timer, points;
        int first, last;
        std::vector<u16> codes;  // upper row
    };
    // Builds the expected upper row: full cells are 150, empty ones 158, and the cell after the
    // full ones is 158 minus the remainder. Timer 21 is two full cells and 5 left over, so 153;
    // timer 8 leaves 0, so the next cell is simply empty.
    auto fill = [](int n, int full, u16 partial) {
        std::vector<u16> v(size_t(n), 158);
        for (int i = 0; i < full && i < n; ++i) v[size_t(i)] = 150;
        if (full < n) v[size_t(full)] = partial;
        return v;
    };
    const Case cases[] = {
        {"town full", 0, 0, 127, 0, 0, 24, 39, fill(16, 15, 151)},
        {"town 8", 0, 0, 8, 0, 0, 24, 39, fill(16, 1, 158)},
        {"town 21", 0, 0, 21, 0, 0, 24, 39, fill(16, 2, 153)},
        {"park 1 timer", 2, 0, 50, 83, 0, 22, 41, fill(20, 10, 155)},
        {"park 3 points", 2, 2, 50, 0, 64 * 12, 22, 41, fill(20, 1, 154)},
        {"park 4 points", 2, 3, 50, 0, 32 * 12, 22, 41, fill(20, 1, 154)},
        {"negative", 2, 1, 50, 0xFFF0, 0, 22, 41, std::vector<u16>(20, 158)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        h.set_ram16(ram::player_timer, c.timer);
        h.set_ram8(ram::park_state, c.park_state);
        h.set_ram8(ram::park_number, c.park_number);
        h.set_ram16(ram::park_timer, c.park_timer);
        h.set_ram16(ram::park_points, c.points);
        h.set_ram8(ram::redraw_flags, 0x15);
        T.r[6] = 0x0F00;
        call(0x78BE);
        // Only the bar's own bit, 4, is cleared; the other requests stay.
        EXPECT_EQ(h.ram8(ram::redraw_flags), 0x11);
        std::vector<u16> upper, lower;
        for (u16 code : c.codes) {
            upper.push_back(u16(0x4000 | code));
            // The lower half of each cell is the upper code plus 9.
            lower.push_back(u16(0x4000 | (code + 9)));
        }
        EXPECT_EQ(bar_row(h, 4, c.first, c.last), upper);
        EXPECT_EQ(bar_row(h, 5, c.first, c.last), lower);
        EXPECT_EQ(h.board().video_page, 0);
    }
    // The hold byte keeps the bar and its redraw bit.
    h.set_ram8(ram::park_mode_words + 4, 1);
    h.set_ram8(ram::redraw_flags, 4);
    h.set_ram16(ram::player_timer, 16);
    h.set_ram8(ram::park_state, 0);
    T.r[6] = 0x0F00;
    call(0x78BE);
    EXPECT_EQ(h.ram8(ram::redraw_flags), 4);
    EXPECT_EQ(bar_row(h, 4, 24, 24), std::vector<u16>{0x4000 | 158});  // still the park's bar
}

TEST_F(BankB, TownTimeUpWaitsForTheSkaterAndTheFlag) {
    h.stand_in("F", 0xEAD4);
    h.stand_in("F", 0x8AB6);
    h.stand_in("F", 0xE02E);
    std::vector<u16> sounds;
    h.stand_in_args("F", 0x8E78, [&](const logic::Args& a) {
        sounds.push_back(t11rt::rw(a.sp + 2));
        return T.r[0];
    });
    h.set_ram16(ram::player_timer, 0);
    h.set_ram8(ram::skater_state, 1);
    call(0x78BE);
    EXPECT_EQ(h.count(0xEAD4), 0);
    h.set_ram8(ram::skater_state, 0);
    h.set_ram16(ram::no_time_limit, 1);
    T.r[6] = 0x0F00;
    call(0x78BE);
    EXPECT_EQ(h.count(0xEAD4), 0);
    h.set_ram16(ram::no_time_limit, 0);
    T.r[6] = 0x0F00;
    call(0x78BE);
    EXPECT_EQ(h.ram8(ram::game_state), 1);
    // The counts run over the whole test, so exactly 2 also confirms that the two earlier calls
    // added none.
    ASSERT_EQ(h.count(0xEAD4), 2);
    EXPECT_EQ(h.calls[0].pc, 0xEAD4);
    EXPECT_EQ(h.count(0x8AB6), 1);
    EXPECT_EQ(h.count(0xE02E), 1);
    EXPECT_EQ(sounds, std::vector<u16>{161});
    EXPECT_EQ(h.ram16(ram::text_attr), 0x6000);
    EXPECT_EQ(T.r[6], 0x0F00);
}

// Covers both halves of the countdown: 0x79D4 prints the number when bit 0x10 asks for it, and
// 0x7A3A counts frames and sets that bit when the number changes.
TEST_F(BankB, CountdownDigitsAndTicks) {
    std::vector<std::vector<u16>> prints;
    h.stand_in_args("F", 0xBA9A, [&](const logic::Args& a) {
        std::vector<u16> w;
        // Reads the five words from the deepest up, so they appear in the order they were pushed;
        // the cursor is added as a sixth.
        for (int k = 4; k >= 0; --k) w.push_back(t11rt::rw(a.sp + 2 + 2 * k));
        w.push_back(h.ram16(ram::text_cursor));
        prints.push_back(w);
        return T.r[0];
    });
    std::vector<u16> blanks;
    h.stand_in("F", 0x8B52, [&] { blanks.push_back(h.ram16(ram::text_cursor)); });
    struct Case {
        u8 level;
        s16 value;
        u16 cursor;
        bool blank;
    };
    // Levels 3 and 4 print at another position than 0 and 7. Values below 10 also need a blank
    // over the old tens digit, four columns to the left: for cursor 0x35BC that is 0x35B4.
    for (const Case& c : {Case{3, 12, 0x35BC, false}, Case{4, 7, 0x35BC, true},
                          Case{0, 8, 0x213C, true}, Case{7, 10, 0x213C, false}}) {
        SCOPED_TRACE(c.value);
        prints.clear();
        blanks.clear();
        h.set_ram8(ram::level, c.level);
        h.set_ram16(ram::park_countdown, u16(c.value));
        h.set_ram8(ram::redraw_flags, 0x14);
        T.r[6] = 0x0F00;
        call(0x79D4);
        ASSERT_EQ(prints.size(), 1u);
        EXPECT_EQ(prints[0], (std::vector<u16>{u16(c.value), 0, 2, 1, 0, c.cursor}));
        EXPECT_EQ(blanks, c.blank ? std::vector<u16>{u16(c.cursor - 8)} : std::vector<u16>{});
        // The countdown's bit is taken away and the bar's bit 4 left for its own routine.
        EXPECT_EQ(h.ram8(ram::redraw_flags), 0x04);
        EXPECT_EQ(h.ram16(ram::text_attr), 0xC000);
        EXPECT_EQ(T.r[6], 0x0F00);
    }
    // Without the request bit the routine must print nothing.
    h.set_ram8(ram::redraw_flags, 0);
    prints.clear();
    call(0x79D4);
    EXPECT_TRUE(prints.empty());

    // The countdown: one second every 60 frames; it stops at 0.
    h.set_ram8(ram::level, 3);
    h.set_ram16(ram::park_countdown, 2);
    h.set_ram8(ram::countdown_frames, 60);
    int redraws = 0;
    for (int f = 0; f < 200; ++f) {
        // Cleared before each frame, so the counter below adds one for each frame that asks for a
        // redraw.
        h.set_ram8(ram::redraw_flags, 0);
        T.r[6] = 0x0F00;
        call(0x7A3A);
        redraws += (h.ram8(ram::redraw_flags) & 0x10) != 0;
        if (f == 59) {
            EXPECT_EQ(h.ram16(ram::park_countdown), 1);
        }
    }
    // From 2, the seconds run out on calls 60 and 120. The remaining 80 calls must change nothing,
    // so there are exactly two redraws and the frame counter stays at 0.
    EXPECT_EQ(h.ram16(ram::park_countdown), 0);
    EXPECT_EQ(h.ram8(ram::countdown_frames), 0);
    EXPECT_EQ(redraws, 2);

    // Park 1: the timer every 16 frames in state 3, not while rescued; the countdown stays.
    h.set_ram8(ram::level, 1);
    h.set_ram8(ram::park_state, 3);
    h.set_ram16(ram::park_timer, 10);
    h.set_ram16(ram::park_countdown, 5);
    // One frame short of a second, so a countdown that ran here by mistake would drop to 4 on the
    // first call.
    h.set_ram8(ram::countdown_frames, 1);
    for (int f = 0; f < 64; ++f) {
        h.set_ram16(ram::frame_count, u16(f));
        // Frame counts 0, 16, 32 and 48 are multiples of 16, but state 5 covers the last two, so
        // the timer goes from 10 to 8.
        h.set_ram8(ram::skater_state, f >= 32 ? 5 : 0);
        T.r[6] = 0x0F00;
        call(0x7A3A);
    }
    EXPECT_EQ(h.ram16(ram::park_timer), 8);
    EXPECT_EQ(h.ram16(ram::park_countdown), 5);
    EXPECT_EQ(h.ram8(ram::countdown_frames), 1);
}

// Interrupts taken at every sync point of the looping routines leave the same result.
TEST_F(BankB, PreemptionSweepOfTheLoops) {
    struct Sweep {
        u16 pc;
        std::function<void()> setup;
    };
    const Sweep sweeps[] = {
        {0x7DD6, [this] {
             h.select_banks(BANK_A7, BANK_B3);
             T.r[6] = 0x0F00;
             // The counters start at 0 to 3 in turn, so a gain of 1 takes both the plain path and
             // the limit.
             for (int k = 0; k < 32; ++k) h.set_ram8(ram::stage_scores + k, u8(k & 3));
             h.push_args({1});
         }},
        {0x78BE, [this] {
             h.select_banks(BANK_A7, BANK_B3);
             T.r[6] = 0x0F00;
             // Timer 77 gives nine full cells and a remainder of 5, so the loop draws full,
             // partial and empty cells while being interrupted.
             h.set_ram16(ram::player_timer, 77);
             h.set_ram8(ram::redraw_flags, 4);
         }},
    };
    for (const Sweep& s : sweeps) {
        SCOPED_TRACE(s.pc);
        testsupport::SweepOptions o;
        o.setup = s.setup;
        // The handler leaves a trace in one byte, which is then excluded from the comparison.
        o.irq.body = [this] { h.set_ram8(ram::vblank_flag, u8(h.ram8(ram::vblank_flag) + 1)); };
        const auto sweep = h.sweep(s.pc, o);
        ASSERT_TRUE(sweep.plain.finished);
        EXPECT_GT(sweep.runs.size(), 20u);
        testsupport::Ignore ig;
        ig.ram = {{ram::vblank_flag, ram::vblank_flag}};
        for (const auto& r : sweep.runs) {
            EXPECT_TRUE(r.run.finished) << r.k;
            // Each run must have taken exactly one interrupt; without this check, a run in which
            // none arrived would match the plain one for no reason.
            EXPECT_EQ(r.handler_entries, 1) << r.k;
            EXPECT_EQ(testsupport::differences(sweep.plain_state, r.state, ig),
                      std::vector<std::string>{}) << r.k;
        }
    }
}

}  // namespace
