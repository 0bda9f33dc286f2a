// The self-test's sound and operator screens against the real sound program: one NativeMachine
// with the synthetic sound ROM, the screens called by arcade address from the scripted main
// program; drawing, the stick and the vertical blank are recording stand-ins.
#include "logic/ram_map.h"
#include "runtime/logic.h"
#include "sound/program.h"
#include "support/files.h"
#include "support/main_image.h"
#include "support/sound_rom_tables.h"
#include "support/sound_scenario.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

using t11rt::T;
using testsupport::SoundScenario;
namespace ram = logic::ram;

constexpr u16 SOUND_SCREEN = 0xF5D8, STATISTICS_SCREEN = 0x69B2, SWITCHES_SCREEN = 0x6CFC;
constexpr u16 READ_SWITCH_SETTINGS = 0x435A;
constexpr u16 A7 = 0x3800, B6 = 0x2800, BUTTON_FLAG = 0x0FE6;

// Stand-ins with state: one trampoline per address into a table of bodies.
std::map<u16, std::function<void()>> g_bodies;
template <u16 A>
void trampoline() {
    g_bodies[A]();
}
template <u16 A>
void stand_in(const char* segment, std::function<void()> body) {
    g_bodies[A] = std::move(body);
    logic::set_stand_in(logic::Routine{segment, A, "stand_in", nullptr, &trampoline<A>, logic::REGISTER, 0});
}

u8 ram8(u16 a) { return t11rt::RAM[a]; }
u16 ram16(u16 a) { return static_cast<u16>(t11rt::RAM[a] | t11rt::RAM[a + 1] << 8); }
u16 arg(int k) { return ram16(u16(T.r[6] + 2 + 2 * k)); }

// One scripted frame: the inputs seen from it on, the stick step, a kick press.
struct Frame {
    u8 inputs = 0;
    u16 step = 0;
    bool kick = false;
};

// The codes the main program sends, answered by the sound program's own system commands and
// sounds: 0x09 status, 0x08 the 0xB9 reply, 0x12 a peek, 0x1B the option byte, 0x16 a clear, 0x30-0x33
// sounds 1-4 and 0x05 stopping sound 1.
void main_program_codes(testsupport::SoundRom& r) {
    r.system(0x09, 0);
    r.system(0x08, 1);
    r.system(0x12, 13);
    r.system(0x1B, 4);
    r.system(0x16, 19);
    for (u8 k = 2; k <= 4; ++k) r.sound(k, 1);
    for (u8 k = 0; k < 4; ++k) r.queued(u8(0x30 + k), testsupport::CMD_START_SOUND, u8(k + 1));
    r.queued(0x05, testsupport::CMD_STOP_SOUND, 1);
}

class SelftestLive : public testing::Test {
protected:
    SoundScenario s{main_program_codes};
    std::vector<std::string> seen;
    std::map<int, Frame> script;
    int frame = 0;
    bool done = false;
    std::function<void()> on_frame;
    bool release_buttons = false;  // the buttons let go at the end of the machine frame

    void add(std::string t) { seen.push_back(std::move(t)); }
    void SetUp() override {
        stand_in<0x8D2C>("F", [this] { add("clear"); });
        stand_in<0x8D86>("F", [] {});
        stand_in<0x8E2E>("F", [this] {
            auto it = script.find(frame);
            T.r[0] = it == script.end() ? 0 : it->second.step;
        });
        // The vertical blank: one machine frame, the frame count, the scripted inputs.
        stand_in<0x8D50>("F", [this] {
            s.wait_frames(1);
            ++frame;
            t11rt::ww(ram::frame_count, u16(ram16(ram::frame_count) + 1));
            auto it = script.find(frame);
            t11rt::RAM[ram::input_bits] = it == script.end() ? 0 : it->second.inputs;
            if (it != script.end() && it->second.kick) t11rt::RAM[BUTTON_FLAG] = 1;
            if (on_frame) on_frame();
        });
        stand_in<0x8AB6>("F", [this] { add("s" + std::to_string(T.r[0])); });
        stand_in<0x8B52>("F", [this] { add("c" + std::to_string(T.r[0])); });
        stand_in<0x8A9E>("F", [this] { add("fault"); });
        stand_in<0x8D60>("F", [this] { add("wait"); });
        stand_in<0xBA9A>("F", [this] { add("n" + std::to_string(arg(4))); });
    }
    void select_banks() {
        t11rt::ww(ram::bank_a_copy, A7);
        t11rt::ww(ram::bank_b_copy, B6);
        s.machine->board.banks[0] = Board::bank_from_word(A7);
        s.machine->board.banks[1] = Board::bank_from_word(B6);
    }
    // Runs body on the scripted main program after the sound CPU's start-up.
    void run(std::function<void()> body, int frames) {
        done = false;
        s.main_body = [this, body] {
            T.r[6] = 0x0F00;
            T.psw = 0;
            s.start_sound();
            select_banks();
            body();
            done = true;
        };
        for (int f = 0; f < frames; ++f) {
            s.run_frames(1);
            if (release_buttons) t11rt::RAM[ram::input_bits] &= 0x3F;
        }
        ASSERT_TRUE(done);
        EXPECT_EQ(ram8(ram::sound_error), 0) << "every reply framed by 0xAA and 0x55";
    }
    void screen(u16 pc) {
        frame = 0;
        T.r[6] = 0x0F00;
        SoundScenario::call(pc);
        EXPECT_EQ(T.r[6], 0x0F00);
    }
};

// The sound screen on a healthy board: the reset pulse answered, the status query clean, the
// four test sounds started by the sound program in turn, then the free choice left by a kick.
TEST_F(SelftestLive, SoundScreenWithTheSoundProgramAnswering) {
    testsupport::MainImage image(s.rom);
    image.fixed16(0xFF44, 0x0001);
    image.fixed16(0xFF46, 0x0002);
    image.fixed(0xFF48, {0x30, 0x31, 0x32, 0x33});
    for (u16 k = 0; k < 4; ++k) image.fixed16(u16(0xFF4C + 2 * k), k == 0 ? 2 : 1);
    std::vector<u8> started;
    on_frame = [&] {
        const u8 n = s.machine->board.sound_ram[sound::ram::start_sound];
        if (started.empty() || started.back() != n) started.push_back(n);
    };
    std::vector<u8> sent;
    s.machine->board.on_sound_command = [&](u8 c) { sent.push_back(c); };
    // The free choice: two stick calls, the jump button, then the kick.
    int choice = 0;
    stand_in<0x8E2E>("F", [&] {
        T.r[0] = 0;
        if (++choice == 2) t11rt::RAM[ram::input_bits] = 0x40;
        if (choice == 3) t11rt::RAM[ram::input_bits] = 0x80;
    });
    run([&] {
        s.machine->board.sound_ram[sound::ram::start_sound] = 0;
        sent.clear();
        t11rt::ww(ram::frame_count, 0x3E);
        t11rt::RAM[BUTTON_FLAG] = 1;
        screen(SOUND_SCREEN);
    }, SoundScenario::START_FRAMES + 900);
    // Opening, the four test sounds, the highest sound number (0xB9 less 47), the free choice
    // with the sound board's status bits peeked (s46), left by the kick.
    EXPECT_EQ(seen, (std::vector<std::string>{"clear", "s33", "s163", "s31", "s41", "s169", "s42",
                                              "s170", "s43", "s171", "s44", "s172", "s36", "n138",
                                              "s37", "n0", "s38", "s39", "s45", "s46", "s47"}));
    // The jump button in the free choice plays the selected code, 0x30 again.
    EXPECT_EQ(started, (std::vector<u8>{0, 1, 2, 3, 4, 1}));
    EXPECT_EQ(sent, (std::vector<u8>{0x09, 0x30, 0x05, 0x31, 0x05, 0x32, 0x05, 0x33, 0x05, 0x08,
                                     0x12, 0x40, 0x18, 0x30}));
    EXPECT_EQ(t11rt::RAM[BUTTON_FLAG], 0);
}

// The statistics screen reads the counts the sound program restored from the EEPROM at its
// start-up: coin counts (offsets 2-7), game counts (10-13) and play times, printed and averaged.
TEST_F(SelftestLive, StatisticsScreenPrintsTheKeptCounts) {
    std::vector<u8> stats(110, 0);
    const std::vector<std::pair<int, u16>> counts = {{2, 1234}, {4, 7}, {6, 300}, {10, 25}, {12, 5}};
    for (auto [at, v] : counts) {
        stats[size_t(at)] = u8(v);
        stats[size_t(at + 1)] = u8(v >> 8);
    }
    stats[8] = 0xD0;  // the reset countdown, 2000
    stats[9] = 0x07;
    // Times packed in three bytes: hours (12 bits), minutes (6), seconds (6).
    for (auto [at, packed] : std::vector<std::pair<size_t, std::vector<u8>>>{
             {17, {0x01, 0x97, 0xAD}},   // 25:30:45
             {24, {0x02, 0x30, 0x00}},   // 35:00:00
             {27, {0x00, 0xA0, 0x00}}})  // 10:00:00
        std::copy(packed.begin(), packed.end(), stats.begin() + long(at));
    s.rom.eeprom = testsupport::eeprom_image(stats);
    s.machine->reset();
    s.machine->board.inputs.dsw1 = 0x00;
    stand_in<0x68E2>("B6", [this] {
        const u16 at = arg(0);
        add("t" + std::to_string(ram16(at)) + ":" + std::to_string(ram16(u16(at + 2))) + ":" +
            std::to_string(ram16(u16(at + 4))));
    });
    run([&] { screen(STATISTICS_SCREEN); }, SoundScenario::START_FRAMES + 20);
    // The times as kept; the powered time runs from this power-on (under a second); the
    // averages 35:00:00 / (25 + 2 x 5) and 10:00:00 / 300.
    EXPECT_EQ(seen, (std::vector<std::string>{"clear", "s31", "s48", "s49", "n1234", "s50", "n7", "s51",
                                              "n300", "s52", "n25", "s53", "n5", "s54", "t25:30:45",
                                              "s55", "t0:0:0", "s57", "s58", "t1:0:0", "s59", "s60",
                                              "t0:2:0", "wait"}));
}

// The bar-chart pages chart statistics offsets 30-65 and 70-105 as the sound program sends them.
TEST_F(SelftestLive, BarPagesChartTheKeptCounts) {
    std::vector<u8> stats(110, 0);
    stats[8] = 0xD0;
    stats[9] = 0x07;
    std::vector<u16> page1, page2;
    for (u16 k = 0; k < 18; ++k) {
        page1.push_back(u16(20 + 3 * k));
        page2.push_back(u16(1000 + 257 * k));
        stats[size_t(30 + 2 * k)] = u8(page1.back());
        stats[size_t(31 + 2 * k)] = u8(page1.back() >> 8);
        stats[size_t(70 + 2 * k)] = u8(page2.back());
        stats[size_t(71 + 2 * k)] = u8(page2.back() >> 8);
    }
    s.rom.eeprom = testsupport::eeprom_image(stats);
    s.machine->reset();
    s.machine->board.inputs.dsw1 = 0x00;
    // Each row label puts the cursor at row 2i, column 10; a number takes four cells.
    int labels = 0;
    std::vector<u16> printed;
    stand_in<0x8B04>("F", [&] {
        if (labels++ > 0) t11rt::ww(ram::text_cursor, u16(0x2000 + 256 * (labels - 1) + 20));
        t11rt::ww(ram::video_page_copy, 0);  // as the string routine: the text layer stays mapped
        t11rt::B->select_video_page(0);
    });
    stand_in<0xBA96>("F", [&] {
        printed.push_back(arg(4));
        t11rt::ww(ram::text_cursor, u16(ram16(ram::text_cursor) + 8));
    });
    stand_in<0x8D60>("F", [&] {
        add("wait");
        labels = 0;
    });
    run([&] { screen(0x6F48); }, SoundScenario::START_FRAMES + 20);
    std::vector<u16> both = page1;
    both.insert(both.end(), page2.begin(), page2.end());
    EXPECT_EQ(printed, both);
    EXPECT_EQ(std::count(seen.begin(), seen.end(), "fault"), 0);
    EXPECT_EQ(std::count(seen.begin(), seen.end(), "wait"), 2);
    // the bar cells are on the text layer, none on the playfield
    const auto cells = [](const u16* w, size_t n) { return std::count_if(w, w + n, [](u16 c) { return c == 0x96; }); };
    const Board& b = s.machine->board;
    EXPECT_GT(cells(b.alpha_ram, std::size(b.alpha_ram)), 0);
    EXPECT_EQ(cells(b.playfield_ram[0], 0x1000) + cells(b.playfield_ram[1], 0x1000), 0);
}

// The switch-settings screen's option byte goes to the sound program, which keeps it in the
// EEPROM: after a power cycle the sound CPU reports it again, and the outside record reader
// finds it in a newer copy of record 2 (statistics offsets 20-29).
TEST_F(SelftestLive, SwitchSettingKeptInTheEepromOverAPowerCycle) {
    // Page 1 left at frame 1; the first option field stepped once (0 to 2), the kick sends it.
    script = {{1, {0, 0, true}}, {2, {0x40, 0, false}}, {3, {0, 1, false}}, {4, {0, 0, true}}};
    std::vector<u8> sent;
    s.machine->board.on_sound_command = [&](u8 c) { sent.push_back(c); };
    u8 before = 0xFF;
    release_buttons = true;
    run([&] {
        t11rt::ww(ram::frame_count, 0x0F);
        t11rt::RAM[BUTTON_FLAG] = 0;
        screen(SWITCHES_SCREEN);
        before = ram8(ram::switch_settings + 1);
        s.wait_frames(120);  // the record writer's pace
    }, SoundScenario::START_FRAMES + 200);
    EXPECT_EQ(before, 0x00);
    auto at = std::find(sent.begin(), sent.end(), u8(0x1B));
    ASSERT_NE(at, sent.end());
    ASSERT_GE(sent.end() - at, 2);
    EXPECT_EQ(at[1], 0x02);

    // Power cycle: the board keeps its EEPROM.
    s.rom.eeprom.assign(s.machine->board.eeprom, s.machine->board.eeprom + 512);
    s.machine->reset();
    s.machine->board.inputs.dsw1 = 0x00;
    u8 after = 0xFF;
    run([&] {
        T.r[1] = 0;
        SoundScenario::call(READ_SWITCH_SETTINGS);
        after = ram8(ram::switch_settings + 1);
    }, SoundScenario::START_FRAMES + 10);
    EXPECT_EQ(after, 0x02);

    testsupport::TempDir dir;
    const std::string path = dir.file("eeprom.bin");
    ASSERT_TRUE(testsupport::write_bytes(path, s.rom.eeprom));
    std::string positions;
    for (u8 p : testsupport::RECORD_POSITIONS) positions += (positions.empty() ? "" : ",") + std::to_string(p);
    std::string out;
    ASSERT_EQ(testsupport::run_python("sound/eeprom_decode.py", {path, positions}, &out), 0);
    std::vector<std::string> lines;
    std::istringstream in(out);
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    ASSERT_EQ(lines.size(), 22u);
    // The first copy stays in slot 2; the new one, sequence 1, takes the first free slot.
    EXPECT_EQ(lines[2], "2 ok 20 00000000000000000000");
    EXPECT_EQ(lines[11], "11 ok 21 02000000000000000000");
    for (size_t k = 12; k < 22; ++k) EXPECT_EQ(lines[k], std::to_string(k) + " erased");
}

// The clearing screen's statistics request: the sound program zeroes them (the countdown and
// the option byte stay) and rewrites every slot; the outside reader judges the image.
TEST_F(SelftestLive, ClearedStatisticsReachTheEeprom) {
    std::vector<u8> stats(110, 0);
    stats[2] = 0xD2;
    stats[3] = 0x04;
    stats[8] = 0xD0;
    stats[9] = 0x07;
    stats[20] = 0x02;
    stats[45] = 0x77;
    s.rom.eeprom = testsupport::eeprom_image(stats);
    s.machine->reset();
    s.machine->board.inputs.dsw1 = 0x00;
    script = {{1, {0x40, 1, false}}, {2, {0, 0, true}}};
    release_buttons = true;
    run([&] {
        t11rt::RAM[BUTTON_FLAG] = 0;
        screen(0x6B7E);
        s.wait_frames(10);
    }, SoundScenario::START_FRAMES + 900);
    EXPECT_EQ(std::count(seen.begin(), seen.end(), "fault"), 0);
    testsupport::TempDir dir;
    const std::string path = dir.file("eeprom.bin");
    ASSERT_TRUE(testsupport::write_bytes(path, std::vector<u8>(s.machine->board.eeprom, s.machine->board.eeprom + 512)));
    std::string positions;
    for (u8 p : testsupport::RECORD_POSITIONS) positions += (positions.empty() ? "" : ",") + std::to_string(p);
    std::string out;
    ASSERT_EQ(testsupport::run_python("sound/eeprom_decode.py", {path, positions}, &out), 0);
    std::vector<std::string> lines;
    std::istringstream in(out);
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    ASSERT_EQ(lines.size(), 22u);
    EXPECT_EQ(lines[0], "0 ok 00 0000000000000000d007");
    EXPECT_EQ(lines[2], "2 ok 20 02000000000000000000");
    EXPECT_EQ(lines[4], "4 ok 40 00000000000000000000");
}

}  // namespace
