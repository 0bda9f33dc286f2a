// PNG reading in the animation editor: a 69-byte file whose header claims 16384 x 16384 RGBA
// (refused when its data ends), and a 4096 x 4096 sheet as the animator saves it.
#include "animator/animimage.h"

#include "board/romzip.h"
#include "support/files.h"

#include <benchmark/benchmark.h>

#include <random>

namespace {

// Appends one PNG chunk to `out`: the data's length, the four letters of `kind`, the data, then
// the CRC. `kind` must point to at least four characters.
void chunk(std::vector<u8>& out, char const* kind, std::vector<u8> const& data) {
    auto be32 = [&](u32 v) {
        // PNG stores numbers with the high byte first, so a length of 13 goes out as 0, 0, 0, 13.
        for (int s = 24; s >= 0; s -= 8) out.push_back(u8(v >> s));
    };
    be32(u32(data.size()));
    std::vector<u8> body(kind, kind + 4);
    body.insert(body.end(), data.begin(), data.end());
    out.insert(out.end(), body.begin(), body.end());
    // The CRC covers the kind and the data but not the length, which is why those two are joined
    // in `body` first.
    be32(rom_crc32(body.data(), body.size()));
}

void BM_HeaderClaimsAGigabyte(benchmark::State& state) {
    std::vector<u8> file = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    // Width and height are each 0, 0, 0x40, 0, that is 0x4000 = 16384; at 4 bytes a pixel the
    // picture would take 1 GiB.
    chunk(file, "IHDR", {0, 0, 0x40, 0, 0, 0, 0x40, 0, 8, 6, 0, 0, 0});
    chunk(file, "IDAT", {0x78, 0x01, 0x63, 0x60, 0x60, 0x60, 0, 0, 0, 0x04, 0, 0x01});
    chunk(file, "IEND", {});
    for (auto _ : state) {
        anim::Rgba out;
        std::string error;
        benchmark::DoNotOptimize(anim::load_png_memory(file.data(), file.size(), out, error));
    }
    state.counters["file_bytes"] = double(file.size());
}
BENCHMARK(BM_HeaderClaimsAGigabyte)->Unit(benchmark::kMillisecond);

// Sprite-like cells of 16 x 16: flat colours with a little noise, some cells transparent.
void BM_Sheet4096(benchmark::State& state) {
    anim::Rgba sheet;
    sheet.w = sheet.h = 4096;
    sheet.pixels.resize(size_t(4096) * 4096);
    std::mt19937 rng(30);
    for (int y = 0; y < 4096; ++y)
        for (int x = 0; x < 4096; ++x) {
            // Dividing by 16 first gives all pixels of a cell the same value: x 16 to 31 with y 0
            // to 15 gives 2654435761, which is 1 modulo 5 and so opaque, while the cell at the
            // origin gives 0 and is transparent.
            u32 cell = u32(x / 16 * 2654435761u ^ y / 16 * 40503u);
            u32 noise = rng() & 0x030303;
            // The mask clears the low two bits of each colour byte, so noise of 0 to 3 cannot
            // carry into the next one (0xFC + 3 = 0xFF). Transparent pixels get no noise and stay
            // exactly 0.
            sheet.pixels[size_t(y) * 4096 + size_t(x)] = cell % 5 == 0 ? 0 : (0xFF000000u | (cell & 0xFCFCFC)) + noise;
        }
    testsupport::TempDir dir;
    std::string error, path = dir.file("sheet.png");
    if (!anim::save_png(path, sheet, error)) state.SkipWithError(error.c_str());
    std::vector<u8> file = testsupport::read_bytes(path);
    for (auto _ : state) {
        anim::Rgba out;
        if (!anim::load_png_memory(file.data(), file.size(), out, error)) state.SkipWithError(error.c_str());
        benchmark::DoNotOptimize(out.pixels.data());
    }
    state.counters["file_bytes"] = double(file.size());
}
BENCHMARK(BM_Sheet4096)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
