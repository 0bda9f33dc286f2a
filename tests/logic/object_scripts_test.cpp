// Object scripts: the scripted skater started from his place's script record and followed
// frame by frame, all four channels against a model of the channel rules (timed, immediate,
// set and loop entries, lane offsets at the loops), the 255-frame wait of a counter found at
// 0, and an interrupt at every sync point of a frame.
#include "logic/ram_map.h"
#include "support/logic_harness.h"
#include "support/main_image.h"

#include <gtest/gtest.h>

#include <array>

namespace {

using t11rt::T;
using testsupport::LogicHarness;
namespace ram = logic::ram;

constexpr u16 RUN = 0xDE28, START = 0xDF40;
constexpr u16 SCRIPT_A = 0x2400, SCRIPT_B = 0x2800;
constexpr u16 WORK_X = 0x0224, WORK_Y = 0x0226;
constexpr std::array<u16, 4> DESTINATIONS = {WORK_X, WORK_Y, 0x03BA, 0x03BC};
constexpr std::array<u16, 4> LANE_OFFSETS = {0x0000, 0x0100, 0x0200, 0xFF00};
constexpr u16 STREAMS = 0x6100;  // window B 0x2800: the four channels' scripts
constexpr u16 OUT_X = 0x0C00, OUT_Y = 0x0C02;

// The four channels' streams: the initial word, then entries; each loops back to its start.
// Channel 0: 3 frames of +2, an immediate -1, 2 frames of +5, loop.
// Channel 1: immediates +3 and -2, 4 frames of +1, loop.
// Channel 2: set 0x5234, 3 frames of one word on, 2 frames of one back, loop.
// Channel 3: 5 frames of two words on, set 0x5300, loop.
const std::array<std::vector<u8>, 4> SCRIPTS = {{
    {0x00, 0x10, 3, 2, 0, 0xFF, 2, 5, 0xFF, 9},
    {0x00, 0x20, 0, 3, 0, 0xFE, 4, 1, 0xFF, 9},
    {0x00, 0x50, 0, 0x34, 0x52, 3, 1, 2, 0xFF, 0xFF, 10},
    {0x00, 0x51, 5, 2, 0, 0x00, 0x53, 0xFF, 8},
}};

u16 stream_at(int c) { return static_cast<u16>(STREAMS + 0x20 * c); }

// The channel rules, written out over a copy of the RAM and the script bytes.
struct ScriptModel {
    std::array<u8, 0x1000> ram{};
    int lane = 0;

    u16 r16(u16 a) const { return static_cast<u16>(ram[a] | ram[a + 1] << 8); }
    void w16(u16 a, u16 v) {
        ram[a] = static_cast<u8>(v);
        ram[a + 1] = static_cast<u8>(v >> 8);
    }
    static u8 byte(u16 p) {
        for (int c = 0; c < 4; ++c) {
            const int off = p - stream_at(c);
            if (off >= 0 && off < 0x20)
                return off < int(SCRIPTS[size_t(c)].size()) ? SCRIPTS[size_t(c)][size_t(off)] : 0;
        }
        ADD_FAILURE() << "script read outside the streams at " << p;
        return 0;
    }

    void frame() {
        w16(WORK_X, r16(ram::obj_x.at(5)));
        w16(WORK_Y, r16(ram::obj_y.at(6)));
        for (int c = 0; c < 4; ++c) {
            const u16 dest = DESTINATIONS[size_t(c)];
            u16 p = r16(ram::script_base.at(c));
            u8& count = ram[ram::script_counters.at(c)];
            bool read = --count == 0;
            for (;;) {
                if (read) {
                    ++p;
                    u8 n = byte(p++);
                    if (n == 0xFF) {
                        p = static_cast<u16>(p - byte(p));
                        w16(dest, static_cast<u16>(byte(p) | byte(static_cast<u16>(p + 1)) << 8));
                        p = static_cast<u16>(p + 2);
                        if (c == 0) w16(WORK_X, static_cast<u16>(r16(WORK_X) + LANE_OFFSETS[size_t(lane)]));
                        if (c == 2) w16(ram::obj_anim.at(5), static_cast<u16>(r16(ram::obj_anim.at(5)) + 0xA2));
                        n = byte(p++);
                    }
                    count = n;
                    if (c >= 2) {
                        const s8 v = static_cast<s8>(byte(p));
                        if (n) {
                            w16(dest, static_cast<u16>(r16(dest) + 2 * v));
                        } else {
                            const u8 low = byte(p++);
                            w16(dest, static_cast<u16>(byte(p) << 8 | low));
                            if (c == 2) w16(ram::obj_anim.at(5), static_cast<u16>(r16(ram::obj_anim.at(5)) + 0xA2));
                        }
                    }
                }
                if (c < 2) w16(dest, static_cast<u16>(r16(dest) + 8 * static_cast<s8>(byte(p))));
                if (count != 0) break;
                read = true;
            }
            w16(ram::script_base.at(c), p);
        }
        for (int s : {5, 6}) {
            w16(ram::obj_x.at(s), r16(WORK_X));
            w16(ram::obj_y.at(s), r16(WORK_Y));
            ram[ram::obj_flags.at(s)] |= 0x18;
        }
        w16(ram::obj_info.at(5), 1);
    }
};

struct ObjectScripts : testing::Test {
    LogicHarness h;
    testsupport::MainImage image{h.rom};
    int lane = 1;
    std::vector<u16> shown;

    void SetUp() override {
        image.fixed(0xFE06, testsupport::word_bytes({DESTINATIONS[0], DESTINATIONS[1],
                                                     DESTINATIONS[2], DESTINATIONS[3]}));
        image.fixed(0xFDB2, testsupport::word_bytes({LANE_OFFSETS[0], LANE_OFFSETS[1],
                                                     LANE_OFFSETS[2], LANE_OFFSETS[3]}));
        image.fixed(0xFDE3, {1, 4, 2});                 // entry of the record by stage
        image.window8(0x1000, 0x4000 + 0x31, 0xF3);     // place 0x31: script 3 (low 4 bits)
        image.window16(SCRIPT_A, 0x4652 + 6, 0x4700);   // script 3's record
        image.window_words(SCRIPT_A, 0x4700 + 8, {stream_at(0), stream_at(1), stream_at(2), stream_at(3)});
        for (int c = 0; c < 4; ++c) image.window(SCRIPT_B, stream_at(c), SCRIPTS[size_t(c)]);
        h.stand_in("F", 0xBE10, [this] { h.set_ram16(ram::slot_place, 0x31); });
        h.stand_in_args("F", 0xDDFE, [this](const logic::Args&) { return static_cast<u16>(lane); });
        h.stand_in_args("F", 0xB4B6, [this](const logic::Args& a) {
            shown.push_back(t11rt::rw(static_cast<u16>(a.sp + 2)));
            return u16(0x5A5A);
        });
    }

    void start() {
        h.set_ram8(ram::stage, 2);
        h.set_ram16(WORK_X, 0x7777);
        h.set_ram16(WORK_Y, 0x6666);
        h.set_ram16(ram::obj_anim.at(5), 0x1111);
        T.r[6] = 0x0F00;
        h.push_args({OUT_X, OUT_Y});
        ASSERT_TRUE(h.call(START).finished);
        T.r[6] = 0x0F00;
    }

    ScriptModel model() {
        ScriptModel m;
        for (u16 a = 0; a < 0x1000; ++a) m.ram[a] = h.ram8(a);
        m.lane = lane;
        return m;
    }
};

TEST_F(ObjectScripts, StartLoadsTheStageEntryOfThePlacesScript) {
    T.r[1] = 0x0101;
    T.r[2] = 0x0202;
    T.r[3] = 0x0303;
    start();
    EXPECT_EQ(T.r[0], 0x5A5A);  // show_object's result
    EXPECT_EQ(T.r[1], 0x0101);
    EXPECT_EQ(T.r[2], 0x0202);
    EXPECT_EQ(T.r[3], 0x0303);
    EXPECT_EQ(shown, std::vector<u16>{6});
    for (int c = 0; c < 4; ++c) {
        EXPECT_EQ(h.ram16(ram::script_base.at(c)), stream_at(c) + 1) << c;
        EXPECT_EQ(h.ram8(ram::script_counters.at(c)), 1) << c;
    }
    // The initial words; the lane offset goes to the objects' x only.
    EXPECT_EQ(h.ram16(WORK_X), 0x1000);
    EXPECT_EQ(h.ram16(WORK_Y), 0x2000);
    EXPECT_EQ(h.ram16(ram::obj_anim.at(5)), 0x5000 + 0xA2);
    EXPECT_EQ(h.ram16(ram::obj_anim.at(6)), 0x5100);
    for (int s : {5, 6}) {
        EXPECT_EQ(h.ram16(ram::obj_x.at(s)), 0x1100) << s;
        EXPECT_EQ(h.ram16(ram::obj_y.at(s)), 0x2000) << s;
        EXPECT_EQ(h.ram8(ram::obj_mode.at(s)), 0xF0) << s;
    }
    EXPECT_EQ(h.ram16(OUT_X), 0x1100);
    EXPECT_EQ(h.ram16(OUT_Y), 0x2000);
    EXPECT_EQ(h.ram16(ram::obj_shape.at(5)), 0);
    EXPECT_EQ(h.ram16(ram::obj_shape.at(6)), 0x7114);
    EXPECT_EQ(h.ram8(ram::obj_type.at(6)), 2);
    EXPECT_EQ(h.ram16(ram::obj_info.at(5)), 1);
    EXPECT_EQ(h.ram16(ram::obj_info.at(6)), 0);
    EXPECT_EQ(h.ram16(ram::bank_a_copy), SCRIPT_A);
    EXPECT_EQ(h.ram16(ram::bank_b_copy), SCRIPT_B);
    EXPECT_EQ(h.board().banks[0], Board::bank_from_word(SCRIPT_A));
    EXPECT_EQ(h.board().banks[1], Board::bank_from_word(SCRIPT_B));
}

TEST_F(ObjectScripts, FourChannelsFollowTheirScriptsFrameByFrame) {
    start();
    // Hand-checked frames of channels 0 and 1: an entry's first frame is the one it is read on;
    // entries of 0 frames act at once; the loop adds the lane chosen then.
    struct Frame {
        int n;
        u16 x, y;
    };
    const std::vector<Frame> hand = {
        {1, 0x1110, 0x2010},  // x +16 (from slot 5, lane offset included); y +24 -16 +8
        {3, 0x1130, 0x2020},
        {4, 0x1150, 0x2028},  // x -8 then +40
        {5, 0x1178, 0x2010},  // y loops back to its initial 0x2000, then +24 -16 +8
    };
    size_t next_hand = 0;
    for (int f = 1; f <= 40; ++f) {
        lane = (f / 7) % 4;
        ScriptModel m = model();
        m.frame();
        ASSERT_TRUE(h.call(RUN).finished) << f;
        EXPECT_EQ(T.r[0], m.r16(WORK_Y)) << f;
        EXPECT_EQ(T.r[6], 0x0F00) << f;
        for (u16 a = 0x0200; a < 0x0ED0; ++a) ASSERT_EQ(h.ram8(a), m.ram[a]) << "frame " << f << " RAM " << std::hex << a;
        if (next_hand < hand.size() && hand[next_hand].n == f) {
            EXPECT_EQ(h.ram16(ram::obj_x.at(6)), hand[next_hand].x) << f;
            EXPECT_EQ(h.ram16(ram::obj_y.at(5)), hand[next_hand].y) << f;
            ++next_hand;
        }
        EXPECT_EQ(h.board().banks[1], Board::bank_from_word(SCRIPT_B));
    }
    EXPECT_EQ(next_hand, hand.size());
}

TEST_F(ObjectScripts, ACounterFoundAtZeroWaits255Frames) {
    start();
    for (int c = 0; c < 4; ++c) h.set_ram8(ram::script_counters.at(c), 0);
    const u16 anim6 = h.ram16(ram::obj_anim.at(6));
    ASSERT_TRUE(h.call(RUN).finished);
    for (int c = 0; c < 4; ++c) {
        EXPECT_EQ(h.ram8(ram::script_counters.at(c)), 0xFF) << c;
        EXPECT_EQ(h.ram16(ram::script_base.at(c)), stream_at(c) + 1) << c;
    }
    // Channels 0 and 1 still move by the byte they stand on (the initial word's high byte).
    EXPECT_EQ(h.ram16(ram::obj_x.at(5)), 0x1100 + 8 * 0x10);
    EXPECT_EQ(h.ram16(ram::obj_y.at(5)), 0x2000 + 8 * 0x20);
    EXPECT_EQ(h.ram16(ram::obj_anim.at(6)), anim6);
}

TEST_F(ObjectScripts, SweepOfAFrameWithLoopsKeepsItsResult) {
    start();
    for (int f = 0; f < 4; ++f) ASSERT_TRUE(h.call(RUN).finished);
    const auto saved = h.state();
    testsupport::SweepOptions o;
    o.setup = [&] {
        for (u16 a = 0; a < 0x1000; ++a) h.set_ram8(a, saved.ram[a]);
        h.select_banks(0x1000, 0x1400);
        T.r[6] = 0x0F00;
    };
    const auto sweep = h.sweep(RUN, o);
    ASSERT_TRUE(sweep.plain.finished);
    EXPECT_GT(sweep.plain.yields, 100);
    testsupport::expect_sweep_unchanged(sweep, {});
}

}  // namespace
