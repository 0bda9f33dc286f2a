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

// Tracks read as the music player reads them: at each event slot_track moves on by 2 and an
// opcode goes to note_command, whose carry says whether the next event follows at once. A
// note event ends the reading; a return (duration 0) with an open call goes back to the
// caller as the player does.
class Tracks : public Routines {
protected:
    enum class End { note, stopped, ended, returned };
    struct Reading {
        End how;
        u8 note = 0, duration = 0;
        int opcodes = 0;
    };

    void SetUp() override {
        Routines::SetUp();
        call(at::node_list);
        mem(ram::output_kind) = 2;
        mem(ram::top_slot_flag) = 0;
    }
    // Slot `slot` playing from `start` with the fields a start gives.
    void begin(int slot, u16 start, u8 sound = 1) {
        mem(ram::slot_sound + slot) = sound;
        mem(ram::slot_priority + slot) = 0x0D;
        mem(ram::slot_tempo + slot) = 0x10;
        set_track(slot, start);
    }
    u16 track_of(int slot) {
        return static_cast<u16>(mem(ram::slot_track + slot) | mem(ram::slot_track_hi + slot) << 8);
    }
    void set_track(int slot, u16 a) {
        mem(ram::slot_track + slot) = static_cast<u8>(a);
        mem(ram::slot_track_hi + slot) = static_cast<u8>(a >> 8);
    }
    // Runs one opcode event at slot_track; returns the carry.
    bool opcode(int slot) {
        const u16 t = track_of(slot);
        mem(ram::event_pointer) = static_cast<u8>(t);
        mem(ram::event_pointer + 1) = static_cast<u8>(t >> 8);
        set_track(slot, static_cast<u16>(t + 2));
        S.a = rom.byte(t);
        S.x = static_cast<u8>(slot);
        S.y = 0;
        call(at::note_command);
        EXPECT_EQ(S.x, slot) << "handler of " << std::hex << int(rom.byte(t));
        return carry();
    }
    // Reads events of `slot` until one ends the reading for this tick.
    Reading read(int slot, int limit = 1000) {
        Reading r{End::stopped};
        for (int n = 0; n < limit; ++n) {
            const u16 t = track_of(slot);
            const u8 b = rom.byte(t);
            if (b >= 0x80) {
                ++r.opcodes;
                if (opcode(slot)) continue;
                r.how = mem(ram::slot_sound + slot) == 0xFF ? End::ended : End::stopped;
                return r;
            }
            set_track(slot, static_cast<u16>(t + 2));
            r.note = b;
            r.duration = rom.byte(static_cast<u16>(t + 1));
            if (r.duration) {
                r.how = End::note;
                return r;
            }
            const u8 m = mem(ram::slot_call_stack + slot);
            if (!m) {
                r.how = End::returned;
                return r;
            }
            const u16 node = static_cast<u16>(ram::node_pool + 4 * (m - 1));
            mem(ram::slot_call_stack + slot) = mem(node);
            mem(node) = mem(ram::free_node);
            mem(ram::free_node) = m;
            set_track(slot, static_cast<u16>(mem(node + 1) | mem(node + 2) << 8));
        }
        ADD_FAILURE() << "the track never ends its tick";
        return r;
    }
    // Notes of successive readings until the slot stops sounding, at most `limit`.
    std::vector<u8> notes(int slot, int limit = 300) {
        std::vector<u8> out;
        for (int k = 0; k < limit; ++k) {
            Reading r = read(slot);
            if (r.how != End::note) break;
            out.push_back(r.note);
        }
        return out;
    }
    int free_nodes() {
        int n = 0;
        for (int m = mem(ram::free_node); m && n < 200; m = mem(ram::node_pool + 4 * (m - 1))) ++n;
        return n;
    }
    void place(testsupport::Track const& t) {
        rom.place(t);
        install();
    }
};

}  // namespace soundtest
