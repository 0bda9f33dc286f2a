// The machine's frame loop and sound chips against the oracles they replaced
// (support/reference_machine.cpp), compared frame by frame: both RAMs, the video memories, the
// picture, both CPUs' registers, the frame loop's counters and every sound sample. The whole
// game from power-on on GameWorld with coins, the start and play inputs; and two programs
// that touch everything the CPUs share at random moments.
#include "runtime/logic.h"
#include "runtime/sound.h"
#include "runtime/t11rt.h"
#include "support/game_world.h"
#include "support/reference_machine.h"
#include "support/rom_builder.h"

#include <gtest/gtest.h>

#include <random>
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
std::vector<u64> play(RomSet const& rom, int frames, bool reference) {
    NativeMachine m(rom);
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
    std::vector<u64> fast = play(world.rom, FRAMES, false);
    std::vector<u64> ref = play(world.rom, FRAMES, true);
    for (int f = 0; f < FRAMES; f++) ASSERT_EQ(fast[size_t(f)], ref[size_t(f)]) << "frame " << f + 1;
}

// Each CPU's program draws from a generator of its own, so that what it does depends only on
// what it has seen.
std::mt19937 g_main_rng, g_sound_rng;

using t11rt::T;
using s65rt::S;

// Main program: commands, interrupt enables (the command-taken and reply interrupts now and
// then), acknowledges, switch-word and reply reads, the sound CPU held and released,
// interrupts taken or held off; what it reads goes to RAM. Every interrupt enters one handler
// that acknowledges all four lines.
void shared_state_main() {
    for (u16 v = 0x30; v <= 0x6C; v += 4) {
        t11rt::ww(v, 0x9000);
        t11rt::ww(v + 2u, 0x00E0);
    }
    T.psw = 0;
    static constexpr u16 ENABLES[] = {0, 1, 2, 3, 8, 12, 15, 0, 0, 12};
    for (u16 n = 0;; n++) {
        u16 seen = 0;
        switch (g_main_rng() % 12) {
        case 0: t11rt::ww(0x1680, g_main_rng() & 0xFF); break;
        case 1: case 2: seen = t11rt::rw(0x1800); break;
        case 3: seen = t11rt::rw(0x1C00); break;
        case 4: t11rt::ww(0x1580, 0); break;
        case 5: t11rt::ww(0x1600, ENABLES[g_main_rng() % std::size(ENABLES)]); break;
        case 6: if (g_main_rng() % 6 == 0) t11rt::ww(0x15A0, g_main_rng() % 3 == 0); break;
        case 7: T.psw = g_main_rng() % 2 ? 0 : 0xE0; break;  // interrupts taken, or held off
        default: break;
        }
        t11rt::ww(0x0200 + 2u * (n & 0xFF), seen);
        logic::tick(0x8000, static_cast<int>(4 + g_main_rng() % (g_main_rng() % 4 ? 60 : 900)));
    }
}

void shared_state_handler() {
    t11rt::ww(0x0400, static_cast<u16>(t11rt::rw(0x0400) + 1));
    t11rt::ww(0x0402, t11rt::rw(0x1C00));
    t11rt::ww(0x1580, 0);
    t11rt::ww(0x15C0, 0);
    t11rt::ww(0x15E0, 0);
}

// Sound program: command-latch and status reads, replies, interrupt acknowledges; what it
// reads goes to RAM. Its NMI reads the command; its IRQ acknowledges; both count.
void shared_state_sound() {
    S.p &= static_cast<u8>(~s65rt::P_I);
    for (u8 n = 0;; n++) {
        u8 seen = 0;
        switch (g_sound_rng() % 10) {
        case 0: seen = s65rt::srd(0x1860); break;
        case 1: case 2: seen = s65rt::srd(0x1840); break;
        case 3: s65rt::swr(0x1874, static_cast<u8>(g_sound_rng())); break;
        case 4: s65rt::swr(0x1878, 0); break;
        default: break;
        }
        s65rt::SR[0x300 + n] = seen;
        S.cycles += static_cast<s32>(2 + g_sound_rng() % (g_sound_rng() % 4 ? 8 : 300));
        sound::step(0x4000);
    }
}

void sound_nmi() {
    ++s65rt::SR[0x400];
    s65rt::SR[0x401] = s65rt::srd(0x1860);
    S.cycles += 6;
    sound::rti();
}

void sound_irq() {
    ++s65rt::SR[0x402];
    s65rt::swr(0x1878, 0);
    S.cycles += 6;
    sound::rti();
}

TEST(MachineEquivalence, SharedStateTouchedAtRandomMomentsAsTheStraightforwardFrameLoop) {
    RomSet rom = testsupport::make_rom_set(testsupport::Fill::zero);
    u8 const vectors[] = {0x00, 0x41, 0x00, 0x40, 0x00, 0x42};  // NMI 0x4100, reset 0x4000, IRQ 0x4200
    std::copy(std::begin(vectors), std::end(vectors), rom.sound_rom.begin() + 0xFFFA);
    logic::set_stand_in(logic::Routine{"F", 0x8000, "main", nullptr, shared_state_main, logic::REGISTER, 0});
    logic::set_stand_in(logic::Routine{"F", 0x9000, "handler", nullptr, shared_state_handler,
                                       logic::REGISTER | logic::INTERRUPT, 24});
    sound::set_stand_in(sound::Routine{0x4000, "main", shared_state_sound, sound::KIND_RESET});
    sound::set_stand_in(sound::Routine{0x4100, "nmi", sound_nmi, sound::KIND_INTERRUPT});
    sound::set_stand_in(sound::Routine{0x4200, "irq", sound_irq, sound::KIND_INTERRUPT});
    constexpr int FRAMES = 60;
    for (unsigned seed = 1; seed <= 6; seed++) {
        SCOPED_TRACE(seed);
        g_main_rng.seed(seed);
        g_sound_rng.seed(seed + 100);
        std::vector<u64> fast = play(rom, FRAMES, false);
        g_main_rng.seed(seed);
        g_sound_rng.seed(seed + 100);
        std::vector<u64> ref = play(rom, FRAMES, true);
        for (int f = 0; f < FRAMES; f++) ASSERT_EQ(fast[size_t(f)], ref[size_t(f)]) << "frame " << f + 1;
    }
    logic::clear_stand_ins();
    sound::clear_stand_ins();
}

}  // namespace
