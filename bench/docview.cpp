// The document viewer drawing a 50 KB document each frame with a search text, as the debug
// menu's Tricks tab does while the user filters.
#include "game/docview.h"
#include "game/imgui_support.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <string>

namespace {

// Adds whole sections until the text has at least `bytes` bytes, so the result runs slightly over
// and the last section is complete. A section takes a little over 200 bytes, which makes more than
// 200 of them in 50 KB.
std::string document(size_t bytes) {
    std::string t = "# Document\nIntro paragraph with **marks** and `code`.\n";
    for (int s = 0; t.size() < bytes; ++s) {
        t += "## Section " + std::to_string(s) + "\n";
        t += "Some text about tiles and sprites, [a link](target), and more words to wrap.\n\n";
        t += "- a bullet\n  - nested bullet\n1. numbered item\n> a note line\n";
        t += "| Name | Value |\n|---|---|\n| tile | " + std::to_string(s) + " |\n";
        t += "```\ncode line " + std::to_string(s) + "\n```\n";
    }
    return t;
}

void BM_DocViewFilteredDraw(benchmark::State& state) {
    gametest::HeadlessImGui ui;
    DocView d;
    // Loaded once before the loop, so the iterations time the frames and not the parsing, which
    // BM_DocViewLoad measures.
    d.load(document(50 * 1024));
    std::strcpy(d.filter, "section 1");
    for (auto _ : state) {
        ui.frame([&] {
            // ImGui applies this size to the next window begun, so it has to come before Begin.
            ImGui::SetNextWindowSize(ImVec2(800, 600));
            ImGui::Begin("doc");
            d.draw("tab");
            ImGui::End();
        });
    }
}
BENCHMARK(BM_DocViewFilteredDraw);

void BM_DocViewLoad(benchmark::State& state) {
    std::string text = document(50 * 1024);
    for (auto _ : state) {
        // A new viewer for each iteration makes every load start from an empty one; its
        // construction and destruction are timed too.
        DocView d;
        d.load(text);
        benchmark::DoNotOptimize(d.sections.data());
    }
}
BENCHMARK(BM_DocViewLoad);

}  // namespace

BENCHMARK_MAIN();
