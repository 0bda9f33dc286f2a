// ROM-folder extraction from an archive of 65,535 central records that all name one missing ROM
// file and point at one 64 KiB entry, the records telling of it wrongly in one of several ways
// (support/repeat_zip.py): the time of one extraction and the "decodes" and "lines" it made.
#include "board/romzip.h"
#include "support/files.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <random>

namespace {

void BM_RepeatedRecords(benchmark::State& state, char const* kind) {
    testsupport::TempDir dir;
    std::mt19937 rng(1);
    std::vector<u8> data(0x10000);
    for (u8& b : data) b = static_cast<u8>(rng());
    testsupport::write_bytes(dir.file("entry"), data);
    std::string const folder = dir.file("roms");
    std::filesystem::create_directory(folder);
    if (!testsupport::make_repeated_zip(folder + "/hostile.zip", dir.file("entry"), 65535, kind, {"804213-3128.6fh"})) {
        state.SkipWithError("the archive could not be written");
        return;
    }
    u64 decoded = 0;
    size_t lines = 0;
    for (auto _ : state) {
        std::string err;
        decoded = 0;
        benchmark::DoNotOptimize(extract_rom_zips(folder, err, &decoded));
        lines = static_cast<size_t>(std::count(err.begin(), err.end(), '\n'));
    }
    state.counters["decodes"] = static_cast<double>(decoded);
    state.counters["lines"] = static_cast<double>(lines);
}
BENCHMARK_CAPTURE(BM_RepeatedRecords, one_wrong_crc, "wrong")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_RepeatedRecords, each_its_crc, "crcs")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_RepeatedRecords, each_its_size, "sizes")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_RepeatedRecords, stored_each_its_crc, "stored-crcs")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_RepeatedRecords, each_its_method, "methods")->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
