// The self-test's sound screen against a scripted sound board: reset pulses until it answers,
// the status query, the four test sounds and the free choice of a sound.
#include "logic/ram_map.h"
#include "support/logic_harness.h"

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

namespace {

using t11rt::T;
using testsupport::LogicHarness;
namespace ram = logic::ram;

constexpr u16 SOUND_SCREEN = 0xF5D8;
constexpr u16 BUTTON_FLAG = 0x0FE6;

class SelftestSound : public testing::Test {
protected:
    LogicHarness h;
    std::vector<std::string> seen;
    bool answers = true;        // the sound CPU answers 0xFF after a reset pulse
    u16 status = 0;             // reply to command 0x09
    u16 highest = 0xB8;         // reply to command 0x08
    u16 switches = 0x01;        // reply to the 0x12 query
    // 0x100 marks a reset pulse. Commands are read as bytes, so none can take that value.
    u16 last_command = 0;
    std::deque<u16> steps;      // rotary_step results in the free choice
    std::vector<u16> pulse_frames;
    // Optional hook run at each frame wait; left empty, it does nothing.
    std::function<void()> on_vblank;
    int rotary_calls = 0;

    void add(std::string s) { seen.push_back(s); }
    void SetUp() override {
        // Tables that the screen reads from fixed ROM. The bytes 0x30 to 0x33 are the four test
        // sounds, seen in the recordings as "send 48" to "send 51".
        h.image.fixed_words(0xFF44, {0x0001, 0x0002});
        h.image.fixed_bytes(0xFF48, {0x30, 0x31, 0x32, 0x33});
        h.image.fixed_words(0xFF4C, {2, 1, 1, 1});
        h.stand_in("F", 0x8CE8);
        h.stand_in("F", 0x8D2C);
        h.stand_in("F", 0x8D86);
        // Feeds the free choice from the list of steps and works the buttons by what is left: one
        // step left presses jump, none left presses kick. A list that starts empty therefore
        // presses kick at the second call.
        h.stand_in("F", 0x8E2E, [this] {
            T.r[0] = 5;  // the set-up call's result is dropped
            if (rotary_calls++ == 0) return;
            T.r[0] = steps.empty() ? 0 : steps.front();
            if (!steps.empty()) steps.pop_front();
            if (steps.size() == 1) h.set_ram8(ram::input_bits, 0x40);
            if (steps.empty()) h.set_ram8(ram::input_bits, 0x80);
        });
        h.stand_in("F", 0x8D74, [this] { add("frames" + std::to_string(h.ram16(u16(T.r[6] + 2)))); });
        h.stand_in("F", 0x8D50, [this] {
            h.set_ram16(ram::frame_count, u16(h.ram16(ram::frame_count) + 1));
            if (on_vblank) on_vblank();
        });
        h.stand_in("F", 0x8134, [this] {
            // The reset line has to be raised already when the pulse delay begins.
            EXPECT_EQ(h.board().sound_reset_line, 1);
            pulse_frames.push_back(h.ram16(ram::frame_count));
            add("pulse");
            last_command = 0x100;
        });
        h.stand_in("F", 0x8EA2, [this] {
            last_command = h.ram8(u16(T.r[6] + 2));
            add("send " + std::to_string(last_command));
        });
        // Answers according to the last thing sent. A silent board sets the error byte and returns
        // 0 after a pulse; commands other than 0x08 and 0x09 get the switches value.
        h.stand_in("F", 0x8ED2, [this] {
            if (last_command == 0x100 && !answers) {
                h.set_ram8(ram::sound_error, 2);
                T.r[0] = 0;
                return;
            }
            T.r[0] = last_command == 0x100 ? 0xFF : last_command == 0x09 ? status
                     : last_command == 0x08 ? highest : switches;
        });
        h.stand_in("F", 0x8F50, [this] { add("aa"); });
        h.stand_in("F", 0x8F62, [this] { add("55"); });
        h.stand_in("F", 0x8AB6, [this] { add("s" + std::to_string(T.r[0])); });
        // Reads the arguments from the stack, the number itself first (offset 10), then two of the
        // format words, which gives tokens such as n137/3/3.
        h.stand_in("F", 0xBA9A, [this] {
            const u16 sp = T.r[6];
            add("n" + std::to_string(h.ram16(u16(sp + 10))) + "/" + std::to_string(h.ram16(u16(sp + 6))) +
                "/" + std::to_string(h.ram16(u16(sp + 4))));
        });
        h.stand_in("F", 0x8D60, [this] { add("wait"); });
        // Two frames short of 0x40, the count at which the first pulse is expected, so the wait
        // stays short.
        h.set_ram16(ram::frame_count, 0x3E);
        h.set_ram8(BUTTON_FLAG, 1);
        T.r[6] = 0x0F00;
    }
    // Shared run with the checks that hold for every ending: stack balanced, button flag cleared.
    // A failed ASSERT here leaves only this helper, and the calling test goes on.
    void run() {
        auto r = h.call(SOUND_SCREEN);
        ASSERT_TRUE(r.finished);
        EXPECT_EQ(T.r[6], 0x0F00);
        EXPECT_EQ(h.ram8(BUTTON_FLAG), 0);
    }
    // Tokens of a board that answers the first pulse, up to the status reply and the string after
    // it.
    static std::vector<std::string> opening() {
        return {"s33", "frames60", "pulse", "s163", "send 9", "55", "s31"};
    }
    // Each sound gives four tokens: the sound, its string, the same string number with 128 added
    // (41 and 169), and command 5, which stops it.
    static std::vector<std::string> test_sounds() {
        return {"send 48", "s41", "s169", "send 5", "send 49", "s42", "s170", "send 5",
                "send 50", "s43", "s171", "send 5", "send 51", "s44", "s172", "send 5"};
    }
};

TEST_F(SelftestSound, HealthyBoardThroughTheFreeChoice) {
    // One step down, two up, then two of zero. After the fourth step one is left, which presses
    // jump; after the fifth the list is empty, which presses kick.
    steps = {0xFFFF, 1, 1, 0, 0};
    run();
    std::vector<std::string> want = opening();
    for (auto& s : test_sounds()) want.push_back(s);
    // The screen shows the sound less 48. The highest, 0xB8 = 184, gives 184 - 48 + 1 = 137
    // sounds; stepping down from 48 reaches 184, shown as 136, and the steps up give 0 and 1, so
    // jump plays 49.
    for (auto s : {"send 8", "55", "s36", "n137/3/3", "s37", "n0/3/3", "s38", "s39", "s45",
                   // frame 0x48: the switch query (bit 0 set, bit 1 clear); down from 48 wraps
                   "send 18", "aa", "send 64", "send 24", "55", "s174", "s47",
                   "send 5", "s37", "n136/3/3",
                   "send 5", "s37", "n0/3/3",                // up from 0xB8 wraps to 48
                   "send 5", "s37", "n1/3/3",
                   "send 49"})                               // the jump button plays 49
        want.push_back(s);
    EXPECT_EQ(seen, want);
    EXPECT_EQ(h.ram16(ram::next_scroll_y), 17);
    EXPECT_EQ(h.ram16(ram::next_scroll_x), 0);
    EXPECT_EQ(h.board().palette_ram[128], 0x0051);
    EXPECT_EQ(h.ram16(ram::text_table), 0x5C04);
    EXPECT_EQ(pulse_frames, (std::vector<u16>{0x40}));
}

TEST_F(SelftestSound, SweepOfTheFreeChoice) {
    testsupport::SweepOptions o;
    // Puts back what a run uses up: the steps, the count of rotary calls and the frame count. The
    // smaller table words and the start at 0x3F, one frame before the pulse, keep a run short.
    o.setup = [this] {
        steps = {0xFFFF, 1, 1, 0, 0};
        rotary_calls = 0;
        last_command = 0;
        seen.clear();
        h.image.fixed_words(0xFF4C, {1, 0, 0, 0});
        h.set_ram16(ram::frame_count, 0x3F);
        T.r[6] = 0x0F00;
    };
    // The interrupt changes a single byte. That byte is left out of the comparison, and everything
    // else has to match the plain run.
    o.irq.body = [this] { h.set_ram8(0x0700, u8(h.ram8(0x0700) + 1)); };
    auto sweep = h.sweep(SOUND_SCREEN, o);
    ASSERT_TRUE(sweep.plain.finished);
    testsupport::Ignore ignore;
    ignore.ram = {{0x0700, 0x0700}};
    testsupport::expect_sweep_unchanged(sweep, ignore);
}

TEST_F(SelftestSound, SilentBoardGetsTenPulsesSixtyFourFramesApart) {
    answers = false;
    run();
    std::vector<std::string> want = {"s33", "frames60"};
    // Each failed attempt shows its number, 1 to 10; after the tenth the screen draws string 35
    // and waits for a button without sending any command.
    for (int k = 1; k <= 10; ++k) {
        want.push_back("pulse");
        want.push_back("s34");
        want.push_back("n" + std::to_string(k) + "/2/1");
    }
    want.push_back("s35");
    want.push_back("wait");
    EXPECT_EQ(seen, want);
    // The first pulse comes at 0x40 and the tenth at 0x40 + 9 x 64 = 640. The number of pulses is
    // already fixed by the token list.
    for (size_t k = 0; k < pulse_frames.size(); ++k) EXPECT_EQ(pulse_frames[k], 0x40 + 64 * k);
    EXPECT_EQ(h.board().sound_reset_line, 0);
}

TEST_F(SelftestSound, StatusFaultsDrawOneLinePerSetBitAboveBitZero) {
    struct Case {
        u16 status;
        int lines;
    };
    // 0x06 has two bits above bit 0 and 0xFF has seven. 0x01 draws no line but still ends in the
    // wait: a status other than zero keeps the screen from the test sounds.
    for (const Case c : {Case{0x06, 2}, Case{0x01, 0}, Case{0x10, 1}, Case{0xFF, 7}}) {
        seen.clear();
        status = c.status;
        // The run before moved the frame count on, so it is set back for the same short wait.
        h.set_ram16(ram::frame_count, 0x3E);
        T.r[6] = 0x0F00;
        run();
        std::vector<std::string> want = opening();
        for (int k = 0; k < c.lines; ++k) want.push_back("s40");
        want.push_back("wait");
        EXPECT_EQ(seen, want) << c.status;
    }
}

TEST_F(SelftestSound, KickDuringATestSoundStopsItAndLeaves) {
    on_vblank = [this] {
        // 0x31 is 49, the second test sound, so kick goes down while that one plays.
        if (last_command == 0x31) h.set_ram8(ram::input_bits, 0x80);
    };
    run();
    std::vector<std::string> want = opening();
    // After the kick only command 5 follows: string 170 is not drawn, and sounds 50 and 51 are
    // never sent.
    for (auto s : {"send 48", "s41", "s169", "send 5", "send 49", "s42", "send 5"}) want.push_back(s);
    EXPECT_EQ(seen, want);
}

}  // namespace
