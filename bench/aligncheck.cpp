// The alignment check after one edit of a long animation (a body and a helmet track of N cels
// each), as the editor runs it after every change: the whole check, and the kept check that
// compares again only the pairs of tracks the edit touched. Edits: a cel moved by a pixel in the
// middle, a cel's duration changed in the middle, a cel appended at the end.
// And the wide projects (thousands of tracks, few cels) opened by the real animatorkyx on SDL's
// dummy video driver for two frames of a script: its peak resident memory, read from outside.
// And the projects whose check finds a place for nearly every pair of tracks: the kept check
// after an edit, the project check whole and in a frame's steps, and the real animatorkyx
// opening them, with and without the project check.
#include "animator/animator.h"
#include "animator/animexport.h"
#include "support/files.h"
#include "support/wide_projects.h"

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>
#include <filesystem>

namespace {

// Eight body pictures and eight helmets, 32 x 40 with the pivot at the bottom centre.
anim::ImageInfo info(int id) {
    anim::ImageInfo i;
    if (id < 1 || id > 16) return i;
    i.ok = true;
    i.hash = 0x9E3779B97F4A7C15ull * u64(id);
    i.w = 32;
    i.h = 40;
    i.pivot_x = 16;
    i.pivot_y = 40;
    i.bounds = anim::Rect{id % 5, 4, 24, 32};
    return i;
}

// The body cycles through its pictures; the helmet follows it, a pixel off now and then.
anim::Project ride(int cels) {
    anim::Animation a = anim::make_animation("ride", "");
    a.tracks = {{"body", false, false}, {"helmet", false, false}};
    a.cels.assign(1, std::vector<std::vector<anim::Cel>>(2));
    for (int f = 0; f < cels; ++f)
        for (int t = 0; t < 2; ++t) {
            anim::Cel c = anim::make_cel(1 + t * 8 + f % 8, 4, t == 1 && f % 97 == 0 ? 1 : 0, t * -12);
            a.cels[0][size_t(t)].push_back(c);
        }
    anim::Project p;
    p.animations = {a};
    return p;
}

enum Edit { NUDGE, DURATION, APPEND };

// Makes edit `kind` (number `n` of the run) on the helmet track.
void edit(anim::Project& p, Edit kind, int n) {
    std::vector<anim::Cel>& helmet = p.animations[0].cels[0][1];
    size_t const mid = helmet.size() / 2;
    if (kind == NUDGE) helmet[mid].x += n % 2 ? 1 : -1;
    if (kind == DURATION) helmet[mid].ticks = n % 2 ? 5 : 4;
    if (kind == APPEND) helmet.push_back(anim::make_cel(9 + n % 8, 4));
}

void run(benchmark::State& state, Edit kind, bool kept) {
    anim::Project p = ride(int(state.range(0)));
    anim::AlignmentCheck check;
    check.update(p, 0, info);
    size_t found = 0;
    int n = 0;
    for (auto _ : state) {
        edit(p, kind, ++n);
        found = kept ? check.update(p, 0, info).size() : anim::check_alignment(p, 0, info).size();
        benchmark::DoNotOptimize(found);
    }
    state.counters["issues"] = double(found);
}

void BM_WholeCheckAfterNudge(benchmark::State& s) { run(s, NUDGE, false); }
void BM_WholeCheckAfterDuration(benchmark::State& s) { run(s, DURATION, false); }
void BM_WholeCheckAfterAppend(benchmark::State& s) { run(s, APPEND, false); }
void BM_KeptCheckAfterNudge(benchmark::State& s) { run(s, NUDGE, true); }
void BM_KeptCheckAfterDuration(benchmark::State& s) { run(s, DURATION, true); }
void BM_KeptCheckAfterAppend(benchmark::State& s) { run(s, APPEND, true); }

BENCHMARK(BM_WholeCheckAfterNudge)->Arg(20000)->Arg(200000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WholeCheckAfterDuration)->Arg(20000)->Arg(200000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WholeCheckAfterAppend)->Arg(20000)->Arg(200000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_KeptCheckAfterNudge)->Arg(20000)->Arg(200000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_KeptCheckAfterDuration)->Arg(20000)->Arg(200000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_KeptCheckAfterAppend)->Arg(20000)->Arg(200000)->Unit(benchmark::kMicrosecond);

// The whole check of 400 tracks that all show pictures in 50 cels each, just within the check's
// limit (400 x 399 x 50 cels of pairs of tracks): every pair compared.
void BM_WholeCheckNearTheLimit(benchmark::State& state) {
    anim::Animation a = anim::make_animation("wide", "");
    a.tracks.assign(400, anim::Track{"t", false, false});
    anim::normalise(a);
    for (size_t t = 0; t < a.tracks.size(); ++t)
        for (int i = 0; i < 50; ++i) a.cels[0][t].push_back(anim::make_cel(1 + (i + int(t)) % 16, 2, int(t % 2) * (i % 7 == 3), 0));
    anim::Project p;
    p.animations = {a};
    size_t found = 0;
    for (auto _ : state) {
        found = anim::check_alignment(p, 0, info).size();
        benchmark::DoNotOptimize(found);
    }
    state.counters["work"] = double(anim::alignment_work(p, 0, info));
    state.counters["issues"] = double(found);
}
BENCHMARK(BM_WholeCheckNearTheLimit)->Unit(benchmark::kMillisecond);

// The projects of findings (wide_projects.h) in memory, their pictures 2 x 2 and each of its own
// pixels.
anim::Project findings_project(animtest::FindingsShape const& shape, std::string& err) {
    anim::Project p;
    std::string warnings;
    anim::parse_project(animtest::findings_project_text(shape), "", p, err, &warnings);
    return p;
}

anim::ImageInfo dot_info(int id) {
    anim::ImageInfo i;
    if (id < 1 || id > 64) return i;
    i.ok = true;
    i.hash = 0x9E3779B97F4A7C15ull * u64(id);
    i.w = i.h = 2;
    i.pivot_x = 1;
    i.pivot_y = 2;
    i.bounds = anim::Rect{0, 0, 2, 2};
    return i;
}

// The kept check of a project of findings, as the editor keeps it for the selected animation
// (50 findings whole, 50 marks at a frame start), after an edit: cel 0 of the last track moved a
// pixel right, and back at the next iteration.
void BM_KeptCheckOnFindings(benchmark::State& state) {
    animtest::FindingsShape const& shape = animtest::FINDINGS_SHAPES[size_t(state.range(0))];
    state.SetLabel(shape.name);
    std::string err;
    anim::Project p = findings_project(shape, err);
    if (p.animations.empty()) {
        state.SkipWithError(err.c_str());
        return;
    }
    anim::AlignmentCheck check(50, 50);
    check.update(p, 0, dot_info);
    int n = 0;
    for (auto _ : state) {
        p.animations[0].cels[0].back()[0].x += ++n % 2 ? 1 : -1;
        benchmark::DoNotOptimize(check.update(p, 0, dot_info).size());
    }
    state.counters["findings"] = double(check.findings().count());
    state.counters["keeps_places"] = check.keeps_places();
}
BENCHMARK(BM_KeptCheckOnFindings)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The project check of every animation of a project of findings (8 and 16 animations), as the
// editor runs it: the whole of it, and steps of the work a frame gives it; the longest step.
void BM_ProjectCheckOnFindings(benchmark::State& state) {
    animtest::FindingsShape const& shape = animtest::FINDINGS_SHAPES[size_t(state.range(0))];
    state.SetLabel(shape.name);
    std::string err;
    anim::Project const p = findings_project(shape, err);
    if (p.animations.empty()) {
        state.SkipWithError(err.c_str());
        return;
    }
    u64 const work = state.range(1) ? anim::CHECK_FRAME_WORK : UINT64_MAX;
    double longest = 0;
    int steps = 0;
    anim::AlignmentRun run;
    for (auto _ : state) {
        run.start(p, anim::CHECK_LISTED);
        steps = 0;
        for (bool done = false; !done; ++steps) {
            auto const t0 = std::chrono::steady_clock::now();
            done = run.step(dot_info, work, work);
            longest = std::max(longest, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
        }
    }
    state.counters["steps"] = steps;
    state.counters["longest_step_ms"] = longest;
    state.counters["findings"] = double(run.findings().count());
}
BENCHMARK(BM_ProjectCheckOnFindings)
    ->ArgNames({"shape", "stepped"})
    ->ArgsProduct({{3, 4}, {0, 1}})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

// The animatorkyx built beside this benchmark.
std::string animatorkyx() {
    std::error_code ec;
    auto const self = std::filesystem::read_symlink("/proc/self/exe", ec);
    return (self.parent_path().parent_path() / "bin" / "animatorkyx").string();
}

// Runs the editor with `args`; its peak resident set in KiB, -1 when it failed.
long peak_kib(std::string const& program, std::vector<std::string> const& args, std::string const& data) {
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (std::string const& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t const pid = fork();
    if (pid < 0)
        return -1;
    if (pid == 0) {
        int const null = open("/dev/null", O_WRONLY);
        dup2(null, 1);
        dup2(null, 2);
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        setenv("XDG_DATA_HOME", data.c_str(), 1);
        execv(program.c_str(), argv.data());
        _exit(127);
    }
    int status = 0;
    rusage use{};
    if (wait4(pid, &status, 0, &use) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return -1;
    return use.ru_maxrss;
}

// Each iteration runs the editor with `args` on `project`; the largest peak as "peak_MiB".
// False when a run failed.
bool peak_runs(benchmark::State& state, std::vector<std::string> const& args, std::string const& data,
               std::string const& project) {
    long peak = 0;
    for (auto _ : state) {
        long const kib = peak_kib(animatorkyx(), args, data);
        if (kib < 0) {
            state.SkipWithError(("animatorkyx failed on " + project).c_str());
            return false;
        }
        peak = std::max(peak, kib);
    }
    state.counters["peak_MiB"] = double(peak) / 1024;
    return true;
}

// The script of two frames beside `project`; "" with the benchmark skipped where the project
// (whose writing said `err`) or the script could not be written.
std::string open_script(benchmark::State& state, testsupport::TempDir const& dir, std::string const& project,
                        std::string const& err) {
    std::string const script = dir.file("open.txt");
    if (!project.empty() && testsupport::write_text(script, "wait 2\nquit\n")) return script;
    state.SkipWithError(("cannot write the project: " + err).c_str());
    return "";
}

void BM_OpenWideProject(benchmark::State& state) {
    animtest::WideShape const& shape = animtest::WIDE_SHAPES[size_t(state.range(0))];
    state.SetLabel(shape.name);
    testsupport::TempDir dir, data;
    std::string err;
    std::string const project = animtest::write_wide_project(dir.path(), shape, err);
    std::string const script = open_script(state, dir, project, err);
    if (script.empty()) return;
    if (!peak_runs(state, {"--script", script, project}, data.path(), project))
        return;
    state.counters["alignment_work"] = 0;
    anim::Project p;
    if (anim::load_project_file(project, p, err, nullptr)) {
        auto const info = [](int id) {
            anim::ImageInfo i;
            if (id != 1) return i;
            i.ok = true;
            i.w = i.h = 2;
            i.pivot_x = 1;
            i.pivot_y = 2;
            i.bounds = anim::Rect{0, 0, 2, 2};
            return i;
        };
        state.counters["alignment_work"] = double(anim::alignment_work(p, 0, info));
    }
}

BENCHMARK(BM_OpenWideProject)
    ->DenseRange(0, int(std::size(animtest::WIDE_SHAPES)) - 1)
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

// The projects of findings opened by the real animatorkyx as the wide ones are: for two frames
// of a script (check 0), or with the check window of the project check (--show check) until the
// picture of --screenshot, which waits for that check's end (check 1). Its peak resident memory
// read from outside, and the time of the whole run.
void BM_OpenFindingsProject(benchmark::State& state) {
    animtest::FindingsShape const& shape = animtest::FINDINGS_SHAPES[size_t(state.range(0))];
    state.SetLabel(shape.name);
    testsupport::TempDir dir, data;
    std::string err;
    std::string const project = animtest::write_findings_project(dir.path(), shape, err);
    std::string const script = open_script(state, dir, project, err);
    if (script.empty()) return;
    std::vector<std::string> const args = state.range(1)
                                              ? std::vector<std::string>{"--show", "check", "--screenshot",
                                                                         dir.file("shot.png"), project}
                                              : std::vector<std::string>{"--script", script, project};
    if (!peak_runs(state, args, data.path(), project))
        return;
    state.counters["project_KiB"] = double(std::filesystem::file_size(project)) / 1024;
}

BENCHMARK(BM_OpenFindingsProject)
    ->ArgNames({"shape", "check"})
    ->Args({0, 0})
    ->Args({1, 0})
    ->Args({2, 0})
    ->Args({0, 1})
    ->Args({3, 1})
    ->Args({4, 1})
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
