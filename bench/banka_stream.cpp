// The map view streaming a full scroll across the town: the view set-up, the strip streamer
// and the half-block decoder on the level world's full-size town, as host time per frame.
#include "support/stream_world.h"

#include <benchmark/benchmark.h>

namespace {

// The camera sweeps right over 36 block columns and back at 8 pixels a frame while it rolls
// down over the town's wrap and up again at 4 pixels a frame.
void BM_TownStreamingFrame(benchmark::State& state) {
    testsupport::StreamWorld w;
    w.init_view(0, 2, 17);
    int dx = 0x200, dy = 0x100, x = 0, y = 0;
    for (auto _ : state) {
        if (x + dx < 0 || x + dx > 36 * 0x2000) dx = -dx;
        if (y + dy < 0 || y + dy > 16 * 0x2000) dy = -dy;
        x += dx;
        y += dy;
        if (!w.frame(dx, dy)) state.SkipWithError("the streamer did not settle");
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_TownStreamingFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
