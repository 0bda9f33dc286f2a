// The sound of the whole machine on GameWorld, heard through the game shell's own audio path
// (each machine frame's samples queued by AudioOut into a recording sink) and judged by python:
// a minute of attract mode, and the town tune's opening notes when a game reaches the town.
#include "game/shell.h"
#include "support/files.h"
#include "support/game_world.h"
#include "support/game_world_sound.h"

#include "runtime/nativemachine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <sstream>

namespace {

using testsupport::TempDir;

constexpr u16 GAME_STATE = 0x018F, LEVEL = 0x0F59;  // main RAM: 4 attract mode, 0 play; 0 the town

// A device stand-in that keeps everything queued and always reports 60 ms waiting, so that the
// queue neither primes again nor drops a frame.
struct RecordingSink : AudioSink {
    std::vector<s16> samples;  // stereo frames, left then right
    int queued_bytes() override { return 55930 * 60 / 1000 * 4; }
    void put(void const* data, int bytes) override {
        auto p = static_cast<s16 const*>(data);
        samples.insert(samples.end(), p, p + bytes / 2);
    }
    void set_frequency_ratio(float) override {}
    void clear() override {}
    size_t frames() const { return samples.size() / 2; }
};

class WholeGameSound : public testing::Test {
protected:
    static inline testsupport::GameWorld* world = nullptr;
    static void SetUpTestSuite() { world = new testsupport::GameWorld; }
    static void TearDownTestSuite() {
        delete world;
        world = nullptr;
    }

    TempDir dir;
    std::unique_ptr<NativeMachine> machine = std::make_unique<NativeMachine>(world->rom);
    GameShell shell;
    RecordingSink sink;
    long frame = 0;
    struct Latched {
        u8 code, game_state, level;
        size_t at;  // sink frames queued by then
    };
    std::vector<Latched> commands;

    void SetUp() override {
        shell.machine = machine.get();
        shell.eeprom_path = dir.file("kyx.eeprom");
        shell.audio.sink = &sink;
        shell.reset();
        machine->board.on_sound_command = [this](u8 c) {
            u8 const* ram = machine->board.main_ram;
            commands.push_back({c, ram[GAME_STATE], ram[LEVEL], sink.frames()});
        };
    }
    // KYX_KEEP_GAME=<folder> keeps the recording as <name>.raw.
    void TearDown() override {
        if (char const* keep = std::getenv("KYX_KEEP_GAME")) {
            std::filesystem::create_directories(keep);
            std::filesystem::copy(dir.path(), keep,
                                  std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
        }
    }

    // Machine frames with the given inputs, up to frame `until` since power-on.
    void run_to(long until, std::function<void(long, InputFrame&)> const& inputs = {}) {
        for (; frame < until; ++frame) {
            shell.frame = InputFrame{};
            if (inputs) inputs(frame, shell.frame);
            shell.machine_frame();
        }
    }
    std::string save(std::string const& name) {
        std::vector<u8> bytes(sink.samples.size() * 2);
        std::memcpy(bytes.data(), sink.samples.data(), bytes.size());
        std::string path = dir.file(name + ".raw");
        EXPECT_TRUE(testsupport::write_bytes(path, bytes));
        return path;
    }
    // Sink frames queued when `code` was first latched in game state `state`, or -1.
    long latched(u8 code, u8 state) const {
        for (Latched const& c : commands)
            if (c.code == code && c.game_state == state) return static_cast<long>(c.at);
        return -1;
    }
};

std::vector<double> numbers(std::string const& text) {
    std::vector<double> out;
    std::istringstream in(text);
    for (double v; in >> v;) out.push_back(v);
    return out;
}

// A minute of attract mode from power-on with one coin: the main program queues no sound there
// (the credit command is the one it sends), yet the machine is heard: the sound program's
// start-up phrase, then the credit jingle once the coin is counted.
TEST_F(WholeGameSound, AMinuteOfAttractModeIsHeard) {
    run_to(3600, [](long f, InputFrame& in) { in.coin1 = f >= 700 && f < 712; });
    EXPECT_EQ(machine->board.main_ram[GAME_STATE], 4);  // still attract mode
    const long credit = latched(testsupport::CREDIT_JINGLE_CODE, 4);
    ASSERT_GT(credit, 0);
    std::string out;
    ASSERT_EQ(testsupport::run_python("game/audio_probe.py", {"seconds", save("attract")}, &out), 0);
    std::vector<double> seconds = numbers(out);
    ASSERT_GE(seconds.size(), 59u);
    double sum = 0;
    for (double r : seconds) sum += r;
    EXPECT_GT(sum, 100);
    // The phrase follows the sound CPU's start-up (frame 64); the jingle the credit command.
    EXPECT_GT(seconds[1], 50);
    const size_t jingle = static_cast<size_t>(credit / 55930);
    EXPECT_GT(seconds[jingle] + seconds[jingle + 1], 50);
}

// Two coins and the start: the first stage's start-of-turn screen, then the town, whose tune
// opens with four notes on one channel. Their pitch, measured from the samples, is that of the
// key codes the world's sound ROM gives those notes, within 3 cents.
TEST_F(WholeGameSound, TheTownTuneOpensOnItsNotes) {
    auto inputs = [](long f, InputFrame& in) {
        in.coin1 = (f >= 700 && f < 712) || (f >= 730 && f < 742);
        in.start1 = f >= 950 && f < 960;
    };
    run_to(1600, inputs);
    while (latched(testsupport::TOWN_TUNE_CODE, 0) < 0 && frame < 2400) run_to(frame + 1, inputs);
    const long start = latched(testsupport::TOWN_TUNE_CODE, 0);
    ASSERT_GT(start, 0) << "the town tune was not queued";
    EXPECT_EQ(machine->board.main_ram[LEVEL], 0);  // the town
    run_to(frame + 150, inputs);
    std::vector<std::string> args{"notes", save("town"), std::to_string(start)};
    for (u8 n : testsupport::TOWN_OPENING) {
        char kc[8];
        std::snprintf(kc, sizeof kc, "%02X", world->rom.sound_rom[0x5A88 + n]);
        args.push_back(kc);
    }
    std::string out;
    ASSERT_EQ(testsupport::run_python("game/audio_probe.py", args, &out), 0);
    std::vector<double> v = numbers(out);
    ASSERT_EQ(v.size(), 3 * testsupport::TOWN_OPENING.size()) << out;
    for (size_t i = 0; i < testsupport::TOWN_OPENING.size(); ++i)
        EXPECT_LT(std::abs(v[3 * i + 2]), 3.0) << "note " << i << ": " << out;
}

}  // namespace
