// Shared ground of the music, speech and input-service tests: a sound ROM with every table
// those routines read, and a bench that has run the whole sound program through its start-up.
#pragma once

#include "sound/program.h"
#include "support/runtime_harness.h"
#include "support/sound_rom_builder.h"
#include "support/sound_rom_tables.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace servicetest {

using s65rt::S;
namespace ram = sound::ram;
namespace at = sound::at;

inline constexpr double START_UP = 3000000;  // sound cycles: power-on tests, first reply
inline constexpr double TICK = 7330.908672;  // sound cycles per periodic interrupt

// Every table, the system codes and correct checksums (call fix_checksums again after
// placing more data).
inline testsupport::SoundRom full_rom() {
    testsupport::SoundRom r;
    testsupport::service_tables(r);
    testsupport::player_tables(r);
    testsupport::system_codes(r);
    r.fix_checksums();
    return r;
}

// The sound program from reset on a saved EEPROM image, with both switch banks 0, run until its
// first reply has been read and the start-up phrase is over; the speech chip runs at `speech_hz`
// from then on (fast, so that tests need not wait for real-time speech).
struct Started {
    std::unique_ptr<testsupport::SoundBench> bench;
    testsupport::IoLog io;

    explicit Started(testsupport::SoundRom rom,
                     std::vector<u8> eeprom = testsupport::eeprom_image(), double speech_hz = 40e6)
        : speech_hz(speech_hz) {
        rom.fix_checksums();
        bench = std::make_unique<testsupport::SoundBench>(rom);
        b().rom.eeprom = eeprom;
        b().machine->reset();
        b().board().inputs.dsw1 = 0x00;  // lowest prices (the board's default is 0x55)
        b().release();
        u8 first = 0;
        EXPECT_TRUE(b().reply(first, START_UP));
        EXPECT_EQ(first, 0xFF);
        for (int i = 0; i < 100 && b().ram(ram::speech_state) == 0; ++i) b().run(TICK);
        for (int i = 0; i < 2000 && b().ram(ram::speech_state) != 0; ++i) ticks(1);
        EXPECT_EQ(b().ram(ram::speech_state), 0) << "start-up phrase still playing";
        io.attach(b().board());
    }
    double speech_hz;
    testsupport::SoundBench& b() { return *bench; }
    // Runs n periodic ticks with the speech chip at speech_hz (a phrase set-up writes the
    // switch register, which sets the chip's own clock again; it is sped up after each tick).
    void ticks(int n) {
        for (int i = 0; i < n; ++i) {
            b().board().chips->tms->clock = speech_hz;
            b().run(TICK);
        }
    }
    u8& mem(u16 addr) { return bench->board().sound_ram[addr & 0xFFF]; }
    // A system command (SoundBench::exchange), then a moment for the sound program to return to
    // command mode: a command byte written while the closing routine is still between its 0x55
    // and the end of the NMI would be taken as a data byte.
    std::vector<u8> ask(u8 code, std::vector<u8> const& data = {}, int count = -1,
                        double timeout = 400000) {
        std::vector<u8> got = b().exchange(code, data, count, timeout);
        b().run(400);
        return got;
    }
    // Periodic interrupts acknowledged so far in the log (each tick writes 0x1878 once).
    int acks() const { return static_cast<int>(io.values(sound::io::irq_ack).size()); }
};

// One routine at a time on a harness machine with full_rom().
class Routines : public testing::Test {
protected:
    testsupport::SoundHarness h;
    testsupport::SoundRom rom = full_rom();

    void SetUp() override {
        rom.install(h.rom);
        S.sp = 0xFF;
        S.p = 0x24;
    }
    u8& mem(u16 addr) { return h.board().sound_ram[addr & 0xFFF]; }
    u16 stat16(int offset) {
        return static_cast<u16>(mem(static_cast<u16>(ram::statistics + offset)) |
                                mem(static_cast<u16>(ram::statistics + offset + 1)) << 8);
    }
    // Runs the routine as a JSR would enter it; it must come back.
    void call(u16 routine) {
        auto r = h.call(routine);
        ASSERT_TRUE(r.finished) << std::hex << routine << " left to " << r.pc;
    }
};

}  // namespace servicetest
