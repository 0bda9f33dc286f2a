// The operator screens of page B6: time statistics with their averages, the clearing screen's
// request and the switch-settings pages with the option byte they send.
#include "logic/ram_map.h"
#include "support/attract_world.h"
#include "support/logic_harness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace {

using t11rt::T;
using testsupport::LogicHarness;
using testsupport::MainOptions;
namespace ram = logic::ram;

constexpr u16 STATISTICS_SCREEN = 0x69B2, CLEARING_SCREEN = 0x6B7E, SWITCHES_SCREEN = 0x6CFC;
constexpr u16 B6 = 0x2800, A7 = 0x3800, BUTTON_FLAG = 0x0FE6;

// One scripted frame: the inputs seen from it on, the stick step, a kick press.
struct Frame {
    u8 inputs = 0;
    u16 step = 0;
    bool kick = false;
};

class SelftestOperator : public testing::Test {
protected:
    LogicHarness h;
    std::vector<std::string> seen;
    std::map<int, Frame> script;
    int frame = 0;
    int fail_55 = 0;   // expect_answer_55 calls that store error 4

    void add(std::string s) { seen.push_back(s); }
    u16 arg(int k) { return h.ram16(u16(T.r[6] + 2 + 2 * k)); }
    void SetUp() override {
        h.stand_in("F", 0x8D2C, [this] { add("clear"); });
        h.stand_in("F", 0x8D86);
        h.stand_in("F", 0x8E2E, [this] {
            auto it = script.find(frame);
            T.r[0] = it == script.end() ? 0 : it->second.step;
        });
        h.stand_in("F", 0x8D50, [this] {
            ++frame;
            h.set_ram16(ram::frame_count, u16(h.ram16(ram::frame_count) + 1));
            auto it = script.find(frame);
            h.set_ram8(ram::input_bits, it == script.end() ? 0 : it->second.inputs);
            if (it != script.end() && it->second.kick) h.set_ram8(BUTTON_FLAG, 1);
        });
        h.stand_in("F", 0x8AB6, [this] { add("s" + std::to_string(T.r[0])); });
        h.stand_in("F", 0x8B52, [this] { add("c" + std::to_string(T.r[0])); });
        h.stand_in("F", 0x8EA2, [this] { add("send " + std::to_string(arg(0) & 0xFF)); });
        h.stand_in("F", 0x8F50, [this] { add("aa"); });
        h.stand_in("F", 0x8F62, [this] {
            add("55");
            if (fail_55 > 0) {
                --fail_55;
                h.set_ram8(ram::sound_error, 4);
            }
        });
        h.stand_in("F", 0x8A9E, [this] { add("fault"); });
        h.stand_in("F", 0x8D60, [this] { add("wait"); });
        h.select_banks(A7, B6);
        T.r[6] = 0x0F00;
    }
    // Runs a screen; the jump button is released at the next yield after it was pressed.
    // Returns the cycles it took.
    s64 run(u16 pc) {
        frame = 0;
        seen.clear();
        T.r[6] = 0x0F00;
        MainOptions o;
        o.budget = o.refill = 3000;
        o.on_yield = [this](int) { h.set_ram8(ram::input_bits, h.ram8(ram::input_bits) & ~0xC0); };
        auto r = h.call(pc, o);
        EXPECT_TRUE(r.finished);
        EXPECT_EQ(T.r[6], 0x0F00);
        EXPECT_EQ(h.ram8(BUTTON_FLAG), 0);
        return r.cycles;
    }
    // The tokens after the last frame's wait: what a frame drew.
    std::vector<std::string> tail(size_t n) {
        return std::vector<std::string>(seen.end() - long(std::min(n, seen.size())), seen.end());
    }
};

// ---------------------------------------------------------------------------------------------
// Statistics

class SelftestOperatorStatistics : public SelftestOperator {
protected:
    std::vector<u8> reply;
    void SetUp() override {
        SelftestOperator::SetUp();
        testsupport::place_jump_tables(h.image);
        h.stand_in("F", 0x8F0C, [this] {
            add("read " + std::to_string(arg(1)) + " to " + std::to_string(arg(0)));
            for (size_t k = 0; k < reply.size(); ++k) h.set_ram8(u16(arg(0) + k), reply[k]);
        });
        h.stand_in("F", 0xBA9A, [this] {
            add("n" + std::to_string(arg(4)) + "/" + std::to_string(arg(2)) + "/" + std::to_string(arg(1)) +
                "/" + std::to_string(arg(0)));
        });
        h.stand_in("B6", 0x68E2, [this] {
            const u16 at = arg(0);
            add("t" + std::to_string(h.ram16(at)) + ":" + std::to_string(h.ram16(u16(at + 2))) + ":" +
                std::to_string(h.ram16(u16(at + 4))));
        });
    }
    static std::vector<u8> make_reply(std::vector<u16> counts, std::vector<std::vector<u16>> times) {
        std::vector<u8> r;
        for (u16 c : counts) r.insert(r.end(), {u8(c), u8(c >> 8)});
        for (auto& t : times) r.insert(r.end(), {u8(t[0]), u8(t[0] >> 8), u8(t[1]), u8(t[2])});
        return r;
    }
};

// Each case once with the count lines' jump table where the test image keeps it and once with
// 0xFFFF there: lines 3-5 pick their case by the line number alone, so both runs draw the same
// in the same cycles.
TEST_F(SelftestOperatorStatistics, CountsTimesAndTheTwoAverages) {
    struct Case {
        std::vector<u16> counts;
        std::string average_c, average_d;
    };
    const Case cases[] = {
        {{10, 20, 3, 4, 5}, "t1:0:0", "t1:10:0"},     // C / (4 + 2 x 5), D / 3
        {{0, 0, 0, 0, 0}, "t0:0:0", "t0:0:0"},        // divisors 0: zero times
        {{0xFFFF, 1, 6, 0x8000, 0x4000}, "t0:0:0", "t0:35:0"},  // 0x8000 + 0x8000 wraps to 0
    };
    std::vector<s64> cycles;
    for (bool entries : {true, false}) {
        SCOPED_TRACE(entries ? "table entries" : "table words 0xFFFF");
        if (!entries) testsupport::fill_jump_tables(h.image, 0xFFFF);
        size_t n = 0;
        for (const Case& c : cases) {
            reply = make_reply(c.counts, {{1, 2, 3}, {4, 5, 6}, {14, 0, 0}, {3, 30, 0}});
            h.set_ram16(ram::text_table, 0);
            const s64 used = run(STATISTICS_SCREEN);
            if (entries) cycles.push_back(used);
            else EXPECT_EQ(used, cycles[n]) << c.counts[0];
            ++n;
            std::vector<std::string> want = {"clear", "s31", "s48", "send 20", "read 26 to 880"};
            for (int k = 0; k < 5; ++k) {
                want.push_back("s" + std::to_string(49 + k));
                want.push_back("n" + std::to_string(c.counts[size_t(k)]) + "/5/1/1");
            }
            for (auto s : {"s54", "t1:2:3", "s55", "t4:5:6", "s57", "s58"}) want.push_back(s);
            want.push_back(c.average_c);
            want.push_back("s59");
            want.push_back("s60");
            want.push_back(c.average_d);
            want.push_back("wait");
            EXPECT_EQ(seen, want) << c.counts[0];
            EXPECT_EQ(h.ram16(ram::bank_a_copy), A7);
            EXPECT_EQ(h.board().banks[0], Board::bank_from_word(A7));
            EXPECT_EQ(h.ram16(ram::text_table), 0x5C04);
        }
    }
}

// The count lines' cycles, from one line's string to the next's: MOV @6(SP),(SP) 42, CLR -(SP)
// 24, three pushes of 30, JSR 30, CMP R1,#3 18 and BLT 12 (216); lines 1 and 2 then ADD #2,16(SP)
// 36, ADD #8,SP 18, INC 12, CMP 18, BLE 12, MOV R1,R0 12, ADD #n,R0 18 and JSR 30 (156). Lines
// 3-5 also MOV R1,R0 12, ASL 12 and the table jump 27, then line 3 MOV 10(SP),14(SP) 45 and
// BR 12, line 4 MOV 10(SP),R2 27 and BR 12, line 5 MOV 10(SP),R0 27, ASL 12 and ADD R0,R2 12,
// whose string 54 comes by MOV #n,R0 18 and JSR 30 after BLE.
TEST_F(SelftestOperatorStatistics, CountLinesCostTheirInstructions) {
    reply = make_reply({10, 20, 3, 4, 5}, {{1, 2, 3}, {4, 5, 6}, {14, 0, 0}, {3, 30, 0}});
    std::map<u16, s32> left;  // cycles left in the one slice at each string's call
    h.stand_in("F", 0x8AB6, [&] { left[T.r[0]] = T.cycles; });
    T.r[6] = 0x0F00;
    MainOptions o;
    o.budget = 10000000;
    ASSERT_TRUE(h.call(STATISTICS_SCREEN, o).finished);
    const s32 want[5] = {372, 372, 480, 462, 462};
    for (u16 line = 1; line <= 5; ++line)
        EXPECT_EQ(left[u16(48 + line)] - left[u16(49 + line)], want[line - 1]) << "line " << line;
}

TEST_F(SelftestOperatorStatistics, SweepOfTheScreen) {
    reply = make_reply({10, 20, 3, 4, 5}, {{1, 2, 3}, {4, 5, 6}, {14, 0, 0}, {3, 30, 0}});
    testsupport::SweepOptions o;
    o.setup = [this] {
        seen.clear();
        h.select_banks(A7, B6);
        T.r[6] = 0x0F00;
    };
    o.irq.body = [this] { h.set_ram8(0x0700, u8(h.ram8(0x0700) + 1)); };
    auto sweep = h.sweep(STATISTICS_SCREEN, o);
    ASSERT_TRUE(sweep.plain.finished);
    testsupport::Ignore ignore;
    ignore.ram = {{0x0700, 0x0700}};
    testsupport::expect_sweep_unchanged(sweep, ignore);
}

// ---------------------------------------------------------------------------------------------
// Clearing screen

TEST_F(SelftestOperator, SweepOfTheClearingScreen) {
    testsupport::SweepOptions o;
    o.setup = [this] {
        frame = 0;
        script = {{1, {0, 1, false}}, {2, {0, 0, true}}};
        h.select_banks(A7, B6);
        T.r[6] = 0x0F00;
    };
    o.irq.body = [this] { h.set_ram8(0x0700, u8(h.ram8(0x0700) + 1)); };
    auto sweep = h.sweep(CLEARING_SCREEN, o);
    ASSERT_TRUE(sweep.plain.finished);
    testsupport::Ignore ignore;
    ignore.ram = {{0x0700, 0x0700}};
    testsupport::expect_sweep_unchanged(sweep, ignore);
}

TEST_F(SelftestOperator, ClearingScreenSendsTheChosenItems) {
    struct Case {
        std::map<int, Frame> frames;
        int request;  // -1: nothing sent
    };
    const Frame jump{0x40, 0, false}, step_jump{0x40, 1, false}, kick{0, 0, true};
    const Case cases[] = {
        {{{1, kick}}, -1},
        {{{1, jump}, {2, kick}}, 1},
        {{{1, step_jump}, {2, kick}}, 6},
        {{{1, jump}, {3, step_jump}, {4, kick}}, 7},
        {{{1, jump}, {2, jump}, {3, kick}}, -1},  // chosen and unchosen again
    };
    for (const Case& c : cases) {
        script = c.frames;
        fail_55 = 2;
        run(CLEARING_SCREEN);
        std::vector<std::string> want = {"clear", "s31", "s61", "s62", "s63", "s64", "s65", "s66"};
        ASSERT_GE(seen.size(), want.size());
        EXPECT_EQ(std::vector<std::string>(seen.begin(), seen.begin() + 8), want);
        if (c.request < 0) {
            EXPECT_EQ(seen.back(), "c35") << "returns after the frame of the kick press";
            continue;
        }
        const std::vector<std::string> request = {
            "clear", "s71", "s72", "send 22", "aa", "send " + std::to_string(c.request),
            "55", "55", "55", "s328", "s73", "s31", "wait"};
        EXPECT_EQ(tail(request.size()), request) << c.request;
    }
}

TEST_F(SelftestOperator, ClearingScreenMarksAndTexts) {
    // Frame 1: first item on (cursor on it); frame 2: the cursor moves to the second item.
    script = {{1, {0x40, 0, false}}, {2, {0, 0xFFFF, true}}};
    fail_55 = 11;
    run(CLEARING_SCREEN);
    const std::vector<std::string> frame1 = {"s68", "c63", "s69", "c35"};
    const std::vector<std::string> frame2 = {"s68", "c35", "s69", "c63"};
    auto at = std::find(seen.begin(), seen.end(), "s68");
    ASSERT_NE(at, seen.end());
    EXPECT_EQ(std::vector<std::string>(at, at + 4), frame1);
    EXPECT_EQ(std::vector<std::string>(at + 4, at + 8), frame2);
    // No closing 0x55 in eleven waits: the fault line in place of string 73.
    EXPECT_EQ(std::count(seen.begin(), seen.end(), "55"), 11);
    EXPECT_EQ(tail(4), (std::vector<std::string>{"s328", "fault", "s31", "wait"}));
}

// ---------------------------------------------------------------------------------------------
// Switch settings

class SelftestOperatorSwitches : public SelftestOperator {
protected:
    u8 dip0 = 0xB6, dip1 = 0xC5, option = 0;
    void SetUp() override {
        SelftestOperator::SetUp();
        h.stand_in("A7", 0x435A, [this] {
            add("query");
            h.set_ram8(ram::credits + 1, dip0);
            h.set_ram8(ram::switch_settings, dip1);
            h.set_ram8(ram::switch_settings + 1, option);
        });
        h.set_ram16(ram::frame_count, 0x0F);   // frame 1 has the low four bits 0
    }
    // The option byte sent when the second page ends.
    int sent() {
        for (size_t i = 0; i + 2 < seen.size(); ++i)
            if (seen[i] == "send 27" && seen[i + 1] == "aa") return std::stoi(seen[i + 2].substr(5));
        return -1;
    }
};

TEST_F(SelftestOperatorSwitches, FirstPageShowsBothDipSwitchBytes) {
    script = {{1, {}}, {2, {0, 0, true}}, {3, {0, 0, true}}};
    option = 0;
    run(SWITCHES_SCREEN);
    const std::vector<std::string> page1 = {"clear", "s31", "s74", "s75", "s76", "s77", "s78", "query",
                                            "s81", "s83", "s85", "s88", "s90", "s96", "s102"};
    EXPECT_EQ(std::vector<std::string>(seen.begin(), seen.begin() + long(page1.size())), page1);
    const std::vector<std::string> page2 = {"clear", "s31", "s92", "s92", "s93"};
    auto at = std::find(seen.begin() + long(page1.size()), seen.end(), "clear");
    ASSERT_NE(at, seen.end());
    EXPECT_EQ(std::vector<std::string>(at, at + 5), page2);
    // Second page, one frame: the second byte's three fields, then the two option fields.
    EXPECT_EQ(tail(12), (std::vector<std::string>{"query", "s81", "s85", "s88", "s103", "c63",
                                                  "s106", "c35", "send 27", "aa", "send 0", "55"}));
    EXPECT_EQ(h.ram16(ram::text_table), 0x5C04);
}

TEST_F(SelftestOperatorSwitches, OptionFieldsByPressesAndTheByteSent) {
    struct Case {
        u8 option;
        int first_presses, second_presses;
        std::string first_shown, second_shown;
        int sent;
    };
    const Case cases[] = {
        {0x00, 0, 0, "s103", "s106", 0x00}, {0x40, 0, 0, "s103", "s107", 0x80},
        {0x40, 0, 1, "s103", "s106", 0x00}, {0x80, 0, 0, "s103", "s107", 0x00},
        {0x80, 0, 1, "s103", "s107", 0x80}, {0xC0, 0, 0, "s103", "s107", 0x80},
        {0xC0, 0, 1, "s103", "s107", 0x00}, {0x01, 0, 0, "s102", "s106", 0x01},
        {0x00, 1, 0, "s104", "s106", 0x02}, {0x00, 2, 0, "s105", "s106", 0x03},
        {0x00, 3, 0, "s102", "s106", 0x01}, {0x3F, 0, 0, "s105", "s106", 0x03},
    };
    for (const Case& c : cases) {
        option = c.option;
        // Page 1 ends in frame 1; then the first field's presses, a step to the second field
        // and its presses, one frame apart, and the kick press.
        script = {{1, {0, 0, true}}};
        int f = 2;
        for (int k = 0; k < c.first_presses; ++k) script[f++] = {0x40, 0, false};
        script[f++] = {0, 1, false};
        for (int k = 0; k < c.second_presses; ++k) script[f++] = {0x40, 0, false};
        script[f] = {0, 0, true};
        h.set_ram16(ram::frame_count, 0x0F);
        run(SWITCHES_SCREEN);
        SCOPED_TRACE(testing::Message() << int(c.option) << " " << c.first_presses << " " << c.second_presses);
        EXPECT_EQ(sent(), c.sent);
        const auto last = tail(8);
        EXPECT_EQ(last[0], c.first_shown);
        EXPECT_EQ(last[2], c.second_shown);
        EXPECT_EQ(last[1], "c35") << "the cursor on the second field";
        EXPECT_EQ(last[3], "c63");
    }
}

}  // namespace
