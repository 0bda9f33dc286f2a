// Level data: block-half encoding (halves per second) and patch building for a park of about
// 2,000 distinct edited blocks, the level editor's save and play-test latency.
#include "data/leveldata.h"

#include <benchmark/benchmark.h>

#include <random>

namespace {

// Halves like a map's: a ground word with scattered other tiles of the same colour and a few
// of another bank.
BlockHalf make_half(std::mt19937& rng) {
    BlockHalf h;
    u16 ground = static_cast<u16>(rng() & 0x3FFF);
    h.tiles.fill(ground);
    int changes = 1 + rng() % 8;
    for (int k = 0; k < changes; ++k) {
        int i = rng() % 128;
        h.tiles[i] = rng() % 4 ? static_cast<u16>((ground & 0xFF00) | (rng() & 0xFF))
                               : static_cast<u16>(rng() & 0x7FFF);
    }
    h.zone = static_cast<u8>(rng() & 0x7F);
    return h;
}

void encode_half(benchmark::State& state) {
    std::mt19937 rng(1);
    std::vector<BlockHalf> halves;
    for (int i = 0; i < 256; ++i) halves.push_back(make_half(rng));
    size_t i = 0, bytes = 0;
    for (auto _ : state) {
        std::vector<u8> out = LevelSet::encode_half(halves[i++ & 255]);
        bytes += out.size();
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["bytes_per_half"] = static_cast<double>(bytes) / state.iterations();
}
BENCHMARK(encode_half);

// Park 1 with six layouts of 20 x 17 cells, nearly every cell its own edited block.
LevelSet make_park() {
    std::mt19937 rng(2);
    LevelSet levels;
    for (int layout = 0; layout < 6; ++layout) {
        LevelMap m;
        m.level = 1;
        m.layout = layout;
        m.name = "Park 1, layout " + std::to_string(layout + 1);
        m.edited = true;
        m.map_pointer = static_cast<u16>(0x0100 + 0x0400 * layout);
        m.width = 20;
        m.row_stride = 40;
        m.height = 17;
        for (int c = 0; c < m.width * m.height; ++c) {
            if (c % 16 == 15 && !m.blocks.empty()) {  // a few repeats
                m.cells.push_back(static_cast<int>(rng() % m.blocks.size()));
                continue;
            }
            LevelBlock b;
            b.top = make_half(rng);
            b.bottom = make_half(rng);
            if (rng() % 4 == 0) b.stamps = {static_cast<u8>(rng() & 0x7F)};
            b.edited = true;
            m.cells.push_back(static_cast<int>(m.blocks.size()));
            m.blocks.push_back(std::move(b));
        }
        m.cell_alt.assign(m.cells.size(), 0);
        levels.maps.push_back(std::move(m));
    }
    return levels;
}

void build_patch(benchmark::State& state) {
    LevelSet levels = make_park();
    size_t blocks = 0;
    for (LevelMap const& m : levels.maps) blocks += m.blocks.size();
    RomSet rom;
    std::string report;
    for (auto _ : state) {
        ModPatch p = levels.build_patch(rom, report);
        benchmark::DoNotOptimize(p.chunks.data());
    }
    if (report.find("ERROR") != std::string::npos) state.SkipWithError(report.c_str());
    state.counters["blocks"] = static_cast<double>(blocks);
}
BENCHMARK(build_patch)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
