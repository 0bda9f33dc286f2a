// The machine's frame loop and sound chips against the oracles they replaced
// (reference_machine.cpp): the whole game from power-on on GameWorld, with coins, the start
// and play inputs, compared frame by frame: both RAMs, the video memories, the picture, both
// CPUs' registers, the frame loop's counters and every sound sample.
#include "reference_machine.h"

#include "runtime/t11rt.h"
#include "support/game_world.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct Digest {
    u64 h = 0xCBF29CE484222325ull;
    void add(void const* p, size_t n) {
        for (size_t i = 0; i < n; i++) h = (h ^ static_cast<u8 const*>(p)[i]) * 0x100000001B3ull;
    }
    template <class T> void value(T v) { add(&v, sizeof v); }
};

// Digests of frames 1..frames of a run; `reference` runs the oracles.
std::vector<u64> play(testsupport::GameWorld const& world, int frames, bool reference) {
    NativeMachine m(world.rom);
    if (reference) reference::use_reference_chips(m);
    m.reset();
    std::vector<u64> digests;
    std::vector<s16> samples(8192);
    for (int f = 1; f <= frames; f++) {
        Inputs& in = m.board.inputs;
        in.coin1 = (f > 700 && f <= 712) || (f > 730 && f <= 742);
        in.button1 = (f > 950 && f <= 960) || (f > 1100 && f % 60 < 6);
        in.button2 = f > 1100 && f % 40 < 4;
        if (f > 1100 && f % 2) in.rotary_steps = u8(in.rotary_steps + (f / 50 % 2 ? 1 : -1));
        if (reference)
            reference::run_frame(m);
        else
            m.run_frame();
        Digest d;
        d.add(m.board.main_ram, sizeof m.board.main_ram);
        d.add(m.board.sound_ram, sizeof m.board.sound_ram);
        d.add(m.board.palette_ram, sizeof m.board.palette_ram);
        d.add(m.board.alpha_ram, sizeof m.board.alpha_ram);
        d.add(m.board.mo_ram, sizeof m.board.mo_ram);
        d.add(m.board.playfield_ram, sizeof m.board.playfield_ram);
        d.add(m.board.frame_buffer.data(), m.board.frame_buffer.size() * sizeof(u16));
        d.add(t11rt::T.r, sizeof t11rt::T.r);
        d.value(t11rt::T.psw), d.value(t11rt::T.irq_lines), d.value(t11rt::T.irq_check);
        d.value(s65rt::S.a), d.value(s65rt::S.x), d.value(s65rt::S.y), d.value(s65rt::S.sp);
        d.value(s65rt::S.p), d.value(s65rt::S.pc), d.value(s65rt::S.cycles);
        d.value(m.slice_carry), d.value(m.sound_done), d.value(m.sound_target), d.value(m.next_sound_irq);
        d.value(m.board.chips->cycle);
        for (size_t n; (n = m.board.chips->take_samples(samples.data(), samples.size() / 2)) > 0;)
            d.add(samples.data(), n * 2 * sizeof(s16));
        digests.push_back(d.h);
    }
    return digests;
}

TEST(MachineEquivalence, ScriptedGameRunsAsTheStraightforwardFrameLoop) {
    testsupport::GameWorld world;
    constexpr int FRAMES = 1300;
    std::vector<u64> fast = play(world, FRAMES, false);
    std::vector<u64> ref = play(world, FRAMES, true);
    for (int f = 0; f < FRAMES; f++) ASSERT_EQ(fast[size_t(f)], ref[size_t(f)]) << "frame " << f + 1;
}

}  // namespace
