// Board video: one frame rendered with a full motion-object chain (reported as a multiple of
// real time, a frame lasting 16.64 ms), an all-zero frame, a frame with water hiding on, and
// the conversion to RGB.
#include "board/board.h"

#include "support/board_support.h"
#include "support/rom_builder.h"

#include <benchmark/benchmark.h>

namespace {

constexpr double FRAME_SECONDS = 416 * 8 * 50 / 10e6;  // 166,400 main-CPU cycles

// A board on pattern graphics with a busy playfield, text everywhere and all 256 motion
// objects linked in one chain, each eight pictures tall.
struct Scene {
    RomSet rom = testsupport::make_rom_set(testsupport::Fill::pattern);
    testsupport::RecordingLink link;
    Board board{rom, link};

    Scene() {
        u32 x = 12345;
        auto next = [&] { return x = x * 1103515245u + 12345u, u16(x >> 16); };
        for (auto& half : board.playfield_ram)
            for (u16& w : half) w = next();
        for (u16& w : board.alpha_ram) w = u16(next() & 0xE3FF);
        for (int n = 0; n < 256; n++) {
            u16* e = &board.mo_ram[4 * n];
            int top = (n * 37) % 400 - 16;
            e[0] = u16(((-top - 128) & 0x1FF) << 6);
            e[1] = u16(7 << 11 | ((n * 8) & 0x7FF));
            e[2] = u16(((n * 53) % 560) << 6);
            e[3] = u16(((n + 1) & 0xFF) << 3 | (n & 3) << 12 | (n & 3) << 14);
        }
        for (int i = 0; i < 256; i++) board.palette_ram[i] = u16(i * 0x0101 | 0x0F);
    }
};

void report_realtime(benchmark::State& state) {
    state.counters["x_realtime"] =
        benchmark::Counter(FRAME_SECONDS * double(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_RenderFrame(benchmark::State& state) {
    Scene s;
    for (auto _ : state) {
        testsupport::run_frames(s.board);
        benchmark::DoNotOptimize(s.board.frame_buffer.data());
    }
    report_realtime(state);
}
BENCHMARK(BM_RenderFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

// A board whose memories are all zero: the frame of an idle machine.
void BM_RenderFrameAllZero(benchmark::State& state) {
    RomSet rom = testsupport::make_rom_set(testsupport::Fill::zero);
    testsupport::RecordingLink link;
    Board board{rom, link};
    for (auto _ : state) {
        testsupport::run_frames(board);
        benchmark::DoNotOptimize(board.frame_buffer.data());
    }
    report_realtime(state);
}
BENCHMARK(BM_RenderFrameAllZero)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_RenderFrameHidingWater(benchmark::State& state) {
    Scene s;
    for (size_t t = 0; t < 8192; t += 7) s.rom.main_rom[0x10000 + t] = 18;
    s.board.hide_water = true;
    for (auto _ : state) {
        testsupport::run_frames(s.board);
        benchmark::DoNotOptimize(s.board.frame_buffer.data());
    }
    report_realtime(state);
}
BENCHMARK(BM_RenderFrameHidingWater)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_FrameRgb(benchmark::State& state) {
    Scene s;
    testsupport::run_frames(s.board);
    std::vector<u32> rgb(size_t(Board::WIDTH) * Board::HEIGHT);
    for (auto _ : state) {
        s.board.frame_rgb(rgb.data());
        benchmark::DoNotOptimize(rgb.data());
    }
    report_realtime(state);
}
BENCHMARK(BM_FrameRgb)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
