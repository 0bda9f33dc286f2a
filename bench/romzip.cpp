// ROM-folder extraction from hostile and damaged archives: the time of one extraction and the
// "decodes", "lines" and "written" files it made.
//   - 65,535 central records that all name one missing ROM file and point at one 64 KiB entry,
//     the records telling of it wrongly in one of several ways (support/repeat_zip.py);
//   - 2,000 records at 2,000 data locations, each 64 KiB of stored bytes one byte further on
//     ("spread": decoding ends at the archive's bound);
//   - two records of one file at two data locations, the first with a wrong CRC and the second
//     right (board/zip_tool.py), the file removed again before each extraction;
//   - 1,000, 30,000 and 65,535 records of one missing file, each at a local header of its own
//     holding an empty deflate block, each with a wrong CRC ("apart");
//   - the whole synthetic set deflated in one archive, its files removed before each extraction.
#include "board/romzip.h"
#include "support/files.h"
#include "support/rom_builder.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <random>

namespace {

std::vector<u8> random_bytes(size_t n) {
    std::mt19937 rng(1);
    std::vector<u8> data(n);
    for (u8& b : data) b = static_cast<u8>(rng());
    return data;
}

// Extracts `folder` once per iteration, the files `removed` taken out of it before each one
// (untimed).
void run(benchmark::State& state, std::string const& folder, std::vector<std::string> const& removed = {}) {
    u64 decoded = 0;
    size_t lines = 0;
    int written = 0;
    for (auto _ : state) {
        if (!removed.empty()) {
            state.PauseTiming();
            for (std::string const& file : removed) std::filesystem::remove(folder + "/" + file);
            state.ResumeTiming();
        }
        std::string err;
        decoded = 0;
        written = extract_rom_zips(folder, err, &decoded);
        benchmark::DoNotOptimize(written);
        lines = static_cast<size_t>(std::count(err.begin(), err.end(), '\n'));
    }
    state.counters["decodes"] = static_cast<double>(decoded);
    state.counters["lines"] = static_cast<double>(lines);
    state.counters["written"] = written;
}

void BM_RepeatedRecords(benchmark::State& state, char const* kind) {
    testsupport::TempDir dir;
    testsupport::write_bytes(dir.file("entry"), random_bytes(0x10000));
    std::string const folder = dir.file("roms");
    std::filesystem::create_directory(folder);
    bool const spread = std::string(kind) == "stored-spread";
    if (!testsupport::make_repeated_zip(folder + "/hostile.zip", dir.file("entry"), spread ? 2000 : 65535, kind,
                                        {"804213-3128.6fh"})) {
        state.SkipWithError("the archive could not be written");
        return;
    }
    run(state, folder);
}
BENCHMARK_CAPTURE(BM_RepeatedRecords, one_wrong_crc, "wrong")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_RepeatedRecords, each_its_crc, "crcs")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_RepeatedRecords, each_its_size, "sizes")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_RepeatedRecords, each_its_method, "methods")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_RepeatedRecords, stored_one_wrong_crc, "stored-wrong")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_RepeatedRecords, stored_each_its_crc, "stored-crcs")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_RepeatedRecords, stored_each_its_size, "stored-sizes")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_RepeatedRecords, stored_each_its_method, "stored-methods")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_RepeatedRecords, stored_each_its_location, "stored-spread")->Unit(benchmark::kMillisecond);

void BM_TwoLocations(benchmark::State& state, char const* first, char const* second) {
    testsupport::TempDir dir;
    std::string const name = "804213-1121.6a";
    testsupport::write_bytes(dir.file("entry"), random_bytes(0x8000));
    std::string const folder = dir.file("roms");
    std::filesystem::create_directory(folder);
    std::string const zip = folder + "/a.zip", old = "old/" + name;
    if (testsupport::run_python("board/zip_tool.py", {zip, std::string(first) + ":" + old + "=" + dir.file("entry"),
                                                      std::string(second) + ":" + name + "=" + dir.file("entry"),
                                                      "--set", old + ":crc=1"}) != 0) {
        state.SkipWithError("the archive could not be written");
        return;
    }
    run(state, folder, {name});
}
BENCHMARK_CAPTURE(BM_TwoLocations, deflated_then_deflated, "deflated", "deflated")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_TwoLocations, deflated_then_stored, "deflated", "stored")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_TwoLocations, stored_then_deflated, "stored", "deflated")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_TwoLocations, stored_then_stored, "stored", "stored")->Unit(benchmark::kMillisecond);

void BM_EmptyStreamsApart(benchmark::State& state) {
    testsupport::TempDir dir;
    testsupport::write_bytes(dir.file("empty"), {});
    std::string const folder = dir.file("roms");
    std::filesystem::create_directory(folder);
    if (!testsupport::make_repeated_zip(folder + "/hostile.zip", dir.file("empty"), int(state.range(0)), "apart",
                                        {"804213-1121.6a"})) {
        state.SkipWithError("the archive could not be written");
        return;
    }
    run(state, folder);
}
BENCHMARK(BM_EmptyStreamsApart)->Arg(1000)->Arg(30000)->Arg(65535)->Unit(benchmark::kMillisecond);

void BM_WholeSet(benchmark::State& state) {
    testsupport::TempDir dir;
    std::vector<std::string> files, names;
    for (int row = 0; row < ROM_FILE_COUNT; ++row) {
        files.push_back(dir.file(ROM_FILES[row].name));
        names.push_back(ROM_FILES[row].name);
        testsupport::write_bytes(files.back(), testsupport::rom_file_bytes(row));
    }
    std::string const folder = dir.file("roms");
    std::filesystem::create_directory(folder);
    if (!testsupport::make_zip(folder + "/set.zip", files)) {
        state.SkipWithError("the archive could not be written");
        return;
    }
    run(state, folder, names);
}
BENCHMARK(BM_WholeSet)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
