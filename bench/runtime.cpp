// Native CPU runtime: the fiber switch, the cycle charge's fast path, and whole frames of a
// machine whose two programs are idle loops, on a blank and on a busy screen with the chips
// playing.
#include "runtime/coro_posix.h"
#include "runtime/logic.h"
#include "runtime/nativemachine.h"
#include "runtime/sound.h"
#include "support/rom_builder.h"

#include <benchmark/benchmark.h>

namespace {

void* g_bench_host = nullptr;

void bouncing_fiber(void*) {
    for (;;) coro::switch_to(g_bench_host);
}

// One switch into a fiber and one back.
void BM_FiberSwitchRoundTrip(benchmark::State& state) {
    coro::init_thread();
    g_bench_host = coro::current();
    void* f = coro::create(bouncing_fiber, nullptr, 64 * 1024);
    for (auto _ : state) coro::switch_to(f);
    coro::destroy(f);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FiberSwitchRoundTrip);

// logic::tick with budget left and no interrupt check: the path of nearly every instruction.
void BM_TickFastPath(benchmark::State& state) {
    t11rt::T = {};
    for (auto _ : state) {
        t11rt::T.cycles = 1 << 30;
        for (int i = 0; i < 1000; ++i) {
            logic::tick(static_cast<u16>(0x8000 + 2 * i), 12);
            benchmark::DoNotOptimize(t11rt::T.cycles);
        }
    }
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_TickFastPath);

// Main program: releases the sound CPU, then a BR to itself (12 cycles a pass).
void idle_main() {
    t11rt::ww(0x15A0, 0);
    for (;;) logic::tick(0x8004, 12);
}

// Sound program: a JMP to itself (3 cycles a pass).
void idle_sound() {
    for (;;) {
        s65rt::S.cycles += 3;
        sound::step(0x4000);
    }
}

// Frames of the whole machine; "realtime" is machine time over wall time (one frame is 16.64 ms).
void BM_RunFrameIdle(benchmark::State& state) {
    RomSet rom = testsupport::make_rom_set(testsupport::Fill::zero);
    rom.sound_rom[0xFFFC] = 0x00;
    rom.sound_rom[0xFFFD] = 0x40;
    logic::set_stand_in(logic::Routine{"F", 0x8000, "idle_main", nullptr, idle_main, logic::REGISTER, 0});
    sound::set_stand_in(sound::Routine{0x4000, "idle_sound", idle_sound, sound::KIND_RESET});
    auto machine = std::make_unique<NativeMachine>(rom);
    machine->reset();
    machine->run_frame();
    std::vector<s16> samples(8192);
    for (auto _ : state) {
        machine->run_frame();
        machine->board.chips->take_samples(samples.data(), samples.size() / 2);
    }
    state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()),
                                               benchmark::Counter::kIsRate);
    state.counters["realtime"] = benchmark::Counter(
        static_cast<double>(state.iterations()) * 0.01664, benchmark::Counter::kIsRate);
    machine.reset();
    logic::clear_stand_ins();
    sound::clear_stand_ins();
}
BENCHMARK(BM_RunFrameIdle)->Unit(benchmark::kMillisecond);

// The idle programs with a busy screen (all 256 motion objects in one chain, each eight
// pictures tall, over a random playfield and text) and the chips playing: tones on both
// POKEYs and eight YM2151 channels.
void BM_RunFrameBusy(benchmark::State& state) {
    RomSet rom = testsupport::make_rom_set(testsupport::Fill::pattern);
    rom.sound_rom[0xFFFC] = 0x00;
    rom.sound_rom[0xFFFD] = 0x40;
    logic::set_stand_in(logic::Routine{"F", 0x8000, "idle_main", nullptr, idle_main, logic::REGISTER, 0});
    sound::set_stand_in(sound::Routine{0x4000, "idle_sound", idle_sound, sound::KIND_RESET});
    auto machine = std::make_unique<NativeMachine>(rom);
    machine->reset();
    machine->run_frame();
    Board& b = machine->board;
    u32 x = 12345;
    auto next = [&] { return x = x * 1103515245u + 12345u, u16(x >> 16); };
    for (auto& half : b.playfield_ram)
        for (u16& w : half) w = next();
    for (u16& w : b.alpha_ram) w = u16(next() & 0xE3FF);
    for (int n = 0; n < 256; n++) {
        u16* e = &b.mo_ram[4 * n];
        int top = (n * 37) % 400 - 16;
        e[0] = u16(((-top - 128) & 0x1FF) << 6);
        e[1] = u16(7 << 11 | ((n * 8) & 0x7FF));
        e[2] = u16(((n * 53) % 560) << 6);
        e[3] = u16(((n + 1) & 0xFF) << 3 | (n & 3) << 12 | (n & 3) << 14);
    }
    SoundChips& c = *b.chips;
    auto ym = [&](u8 reg, u8 value) {
        c.ym_write(0, reg);
        c.ym_write(1, value);
    };
    for (int chip = 0; chip < 2; chip++) {
        c.pokey_write(chip, 15, 3);
        for (int k = 0; k < 4; k++) {
            c.pokey_write(chip, 2 * k, u8(40 + 30 * k + chip));
            c.pokey_write(chip, 2 * k + 1, k & 1 ? 0x08 : 0xA6);
        }
    }
    for (u8 ch = 0; ch < 8; ch++) {
        ym(u8(0x20 + ch), 0xC0 | ch);
        ym(u8(0x28 + ch), u8(0x30 + 4 * ch));
        for (u8 op = 0; op < 32; op += 8) {
            ym(u8(0x40 + op + ch), 0x01);
            ym(u8(0x60 + op + ch), 0x10);
            ym(u8(0x80 + op + ch), 0x1F);
        }
        ym(0x08, u8(0x78 | ch));
    }
    std::vector<s16> samples(8192);
    for (auto _ : state) {
        machine->run_frame();
        c.take_samples(samples.data(), samples.size() / 2);
    }
    state.counters["realtime"] = benchmark::Counter(
        static_cast<double>(state.iterations()) * 0.01664, benchmark::Counter::kIsRate);
    machine.reset();
    logic::clear_stand_ins();
    sound::clear_stand_ins();
}
BENCHMARK(BM_RunFrameBusy)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
