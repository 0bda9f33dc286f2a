// Shared ground of the sound-program tests: a synthetic sound ROM, the routines of other
// routine files replaced by recording stand-ins, and helpers to run one routine from a state.
#pragma once

#include "sound/program.h"
#include "support/runtime_harness.h"
#include "support/sound_rom_builder.h"

#include <gtest/gtest.h>

#include <vector>

namespace soundtest {

using s65rt::S;
namespace ram = sound::ram;
namespace at = sound::at;

// Routines of the music, speech and system files that the first half calls.
inline constexpr u16 OTHER_FILES[] = {at::speech_init, at::speech, at::player, at::system_init,
                                      at::irq_system, at::cmd_speak};

// Stand-ins that return at once for every routine of OTHER_FILES.
template <typename Bench>
void stub_other_files(Bench& b) {
    for (u16 a : OTHER_FILES) b.stand_in(a);
}

// One routine at a time against a synthetic sound ROM.
class Routines : public testing::Test {
protected:
    testsupport::SoundHarness h;
    testsupport::SoundRom rom;

    void SetUp() override {
        stub_other_files(h);
        S.sp = 0xFF;
        S.p = 0x24;
    }
    // Copies the ROM image into the harness's ROM set (call after changing `rom`).
    void install() { rom.install(h.rom); }
    u8& mem(u16 addr) { return h.board().sound_ram[addr & 0xFFF]; }
    // Runs the routine at `address` as a JSR would enter it; the run must come back.
    testsupport::SoundRun call(u16 address) {
        install();
        auto r = h.call(address);
        EXPECT_TRUE(r.finished) << "routine " << std::hex << address << " left to " << r.pc;
        return r;
    }
    bool carry() const { return S.p & s65rt::P_C; }
};

}  // namespace soundtest
