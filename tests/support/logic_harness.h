// Test harness for the rewritten main-CPU routines of the game logic, on top of MainHarness:
// a builder of the synthetic main-program image (fixed program, and window pages under a bank
// value through the board's bank formula), RAM and register helpers, state snapshots with a
// readable difference, and the preemption sweep: a routine run once without an interrupt and
// once with an interrupt taken at each of its sync points.
//
// Header only, like the runtime harness: it links wherever the runtime does.
//
// The test suites link the routines built with KYX_STEP_CHECK: any run whose routine names a
// next address that does not follow from the instruction's length, or whose argument-form
// routine ends without its return step, fails the test with a "routine fault:" line naming
// the routine and the instruction's address (port/logic/steps.h tells how the check follows
// branches and calls). The sweep's interrupt handler is a stand-in at SWEEP_HANDLER (F:FFE0),
// past every entry of tests/logic/routine_names.txt, so it never hides a routine the one under
// test calls; tests with handlers of their own use the same address.
//
//   testsupport::LogicHarness h;
//   h.image.fixed_words(0xFC5E, {0x50, 0x54, 0x58, 0x5C});   // a ROM table
//   h.image.window16(0x2C00, 0x6048, 0x1234);                 // a word of data page 0x2C00
//   h.stand_in("F", 0xBA5E);                                  // a callee that returns at once
//   T.r[6] = 0x0F00;
//   h.push_args({7, 3});                                      // first pushed first
//   auto run = h.call(0x80D8);
//
//   testsupport::SweepOptions o;
//   o.setup = [] { T.r[1] = 0x0400; ... };
//   o.irq.body = [&] { RAM[ram::vblank_flag]++; };
//   auto sweep = h.sweep(0x8D50, o);
//   for (auto& r : sweep.runs) EXPECT_EQ(testsupport::differences(base, r.state, ignore), {});
#pragma once

#include "logic/ram_map.h"
#include "support/runtime_harness.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <functional>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

namespace testsupport {

// Image offset that a window address reads with the bank register holding `bank`: the board's
// page number from the written value, 8 KB a page after the 64 KB of the fixed program.
inline u32 window_image_offset(u16 bank, u16 address) {
    return (static_cast<u32>(Board::bank_from_word(bank)) + 8) << 13 | (address & 0x1FFFu);
}

// Places bytes and words in a set's main-program image at the addresses the main CPU reads
// them from. A write outside the image fails the test (the image is never lengthened: the
// runtime reads it in place).
class ProgramImage {
public:
    explicit ProgramImage(RomSet& rom) : rom_(rom) {}

    void put8(u32 offset, u8 value) {
        if (offset >= rom_.main_rom.size()) {
            ADD_FAILURE() << "image write beyond the main program image at " << offset;
            return;
        }
        rom_.main_rom[offset] = value;
    }

    // Fixed program, 0x8000-0xFFFF (image offset = address).
    void fixed8(u16 address, u8 value) { put8(address, value); }
    void fixed16(u16 address, u16 value) { fixed_bytes(address, {u8(value), u8(value >> 8)}); }
    void fixed_bytes(u16 address, std::vector<u8> const& bytes) {
        for (size_t i = 0; i < bytes.size(); ++i) put8(static_cast<u16>(address + i), bytes[i]);
    }
    void fixed_words(u16 address, std::vector<u16> const& words) {
        for (size_t i = 0; i < words.size(); ++i) fixed16(static_cast<u16>(address + 2 * i), words[i]);
    }

    // A window page: `address` in 0x4000-0x7FFF as seen while `bank` is in its window's
    // register. Bytes past the end of the window wrap within the page.
    void window8(u16 bank, u16 address, u8 value) { put8(window_image_offset(bank, address), value); }
    void window16(u16 bank, u16 address, u16 value) {
        window_bytes(bank, address, {u8(value), u8(value >> 8)});
    }
    void window_bytes(u16 bank, u16 address, std::vector<u8> const& bytes) {
        for (size_t i = 0; i < bytes.size(); ++i) window8(bank, static_cast<u16>(address + i), bytes[i]);
    }
    void window_words(u16 bank, u16 address, std::vector<u16> const& words) {
        for (size_t i = 0; i < words.size(); ++i)
            window16(bank, static_cast<u16>(address + 2 * i), words[i]);
    }

private:
    RomSet& rom_;
};

// What a routine may change: the main CPU's registers and PSW, the game RAM, both windows'
// pages, the video page and the interrupt-enable value written.
struct MainState {
    std::array<u16, 8> r{};
    u8 psw = 0;
    std::array<u8, 0x1000> ram{};
    int banks[2] = {0, 0};
    int video_page = 0;
    int pending_irq_enable = -1;
};

inline MainState capture(const Board& board) {
    MainState s;
    for (int i = 0; i < 8; ++i) s.r[static_cast<size_t>(i)] = t11rt::T.r[i];
    s.psw = t11rt::T.psw;
    for (size_t i = 0; i < s.ram.size(); ++i) s.ram[i] = board.main_ram[i];
    s.banks[0] = board.banks[0];
    s.banks[1] = board.banks[1];
    s.video_page = board.video_page;
    s.pending_irq_enable = board.pending_irq_enable;
    return s;
}

// What two states may differ in without it counting: registers by bit (bit n = Rn, bit 8 the
// PSW), RAM ranges [first, last], and the dead stack: the DEAD_STACK bytes below SP, which
// interrupts and the routine's own pushes leave behind.
struct Ignore {
    static constexpr u16 DEAD_STACK = 0x100;
    unsigned registers = 0;
    std::vector<std::pair<u16, u16>> ram;
    bool dead_stack = true;
};

// One line per difference ("R3 0001 0002", "RAM 0192 00 01", "bank A 5 7", ...); empty when
// the states agree.
inline std::vector<std::string> differences(const MainState& a, const MainState& b,
                                            const Ignore& ignore = {}) {
    std::vector<std::string> out;
    char line[64];
    for (int i = 0; i < 8; ++i) {
        if (ignore.registers & (1u << i)) continue;
        if (a.r[size_t(i)] != b.r[size_t(i)]) {
            std::snprintf(line, sizeof line, "R%d %04X %04X", i, a.r[size_t(i)], b.r[size_t(i)]);
            out.push_back(line);
        }
    }
    if (!(ignore.registers & 0x100) && a.psw != b.psw) {
        std::snprintf(line, sizeof line, "PSW %02X %02X", a.psw, b.psw);
        out.push_back(line);
    }
    const u16 sp = a.r[6];
    for (u32 i = 0; i < a.ram.size(); ++i) {
        if (a.ram[i] == b.ram[i]) continue;
        if (ignore.dead_stack && i < sp && i + Ignore::DEAD_STACK >= sp) continue;
        bool skip = false;
        for (const auto& range : ignore.ram) skip |= i >= range.first && i <= range.second;
        if (skip) continue;
        std::snprintf(line, sizeof line, "RAM %04X %02X %02X", i, a.ram[i], b.ram[i]);
        out.push_back(line);
    }
    const char* names[2] = {"bank A", "bank B"};
    for (int w = 0; w < 2; ++w) {
        if (a.banks[w] != b.banks[w]) {
            std::snprintf(line, sizeof line, "%s %d %d", names[w], a.banks[w], b.banks[w]);
            out.push_back(line);
        }
    }
    if (a.video_page != b.video_page) {
        std::snprintf(line, sizeof line, "video page %d %d", a.video_page, b.video_page);
        out.push_back(line);
    }
    if (a.pending_irq_enable != b.pending_irq_enable) {
        std::snprintf(line, sizeof line, "irq enable %d %d", a.pending_irq_enable,
                      b.pending_irq_enable);
        out.push_back(line);
    }
    return out;
}

// Entry of the sweep's interrupt handler: F:FFE0, past the last routine entry of the fixed
// program (tests/logic/routine_names.txt lists every entry), so a stand-in there never hides
// a real routine that the routine under test calls. Tests with interrupt handlers of their own
// use it too.
inline constexpr u16 SWEEP_HANDLER = 0xFFE0;

// The interrupt a sweep raises: its lines, the handler the vector names (a stand-in of
// interrupt form, 24 cycles for its RTI) and what the handler does. The handler lowers the
// lines when its body has run.
struct SweepInterrupt {
    u8 lines = 0x8;         // VBLANK
    u16 handler = SWEEP_HANDLER;
    u8 psw = 0xE0;          // PSW word of the vector
    std::function<void()> body;
};

struct SweepOptions {
    std::function<void()> setup;  // the state of every run, after a machine reset and PSW 0
    SweepInterrupt irq;
    int syncs = 0;                // sync points to sweep; 0: those of the plain run
    int max_yields = 100000;
};

struct SweepRun {
    int k;                  // the interrupt was taken at this sync point (1 = the first)
    MainRun run;
    MainState state;
    int handler_entries;
};

struct Sweep {
    MainRun plain;          // the run without an interrupt
    MainState plain_state;
    std::vector<SweepRun> runs;
};

// Every interrupted run of a sweep finished with the plain run's state, but for `ignore`.
inline void expect_sweep_unchanged(const Sweep& sweep, const Ignore& ignore) {
    for (const auto& r : sweep.runs) {
        ASSERT_TRUE(r.run.finished) << r.k;
        EXPECT_EQ(differences(sweep.plain_state, r.state, ignore), std::vector<std::string>{}) << r.k;
    }
}

// Vector of each combination of the four interrupt lines (bit 3 VBLANK, 2 32V, 1 reply,
// 0 command taken).
inline constexpr u8 IRQ_VECTORS[16] = {0x00, 0x38, 0x34, 0x30, 0x5C, 0x58, 0x54, 0x50,
                                       0x4C, 0x48, 0x44, 0x40, 0x6C, 0x68, 0x64, 0x60};

class LogicHarness : public MainHarness {
public:
    ProgramImage image;

    explicit LogicHarness(Fill fill = Fill::zero) : MainHarness(fill), image(rom) {}

    u8 ram8(u16 address) const { return machine->board.main_ram[address & 0xFFF]; }
    u16 ram16(u16 address) const {
        const u16 a = address & 0xFFE;
        return static_cast<u16>(machine->board.main_ram[a] | machine->board.main_ram[a + 1] << 8);
    }
    void set_ram8(u16 address, u8 value) { machine->board.main_ram[address & 0xFFF] = value; }
    void set_ram16(u16 address, u16 value) {
        const u16 a = address & 0xFFE;
        machine->board.main_ram[a] = static_cast<u8>(value);
        machine->board.main_ram[a + 1] = static_cast<u8>(value >> 8);
    }

    // Pushes words on the emulated stack, the first of the list first (so the last is stack
    // argument 0 of the routine called next).
    void push_args(std::initializer_list<u16> words) {
        for (u16 w : words) t11rt::push(w);
    }

    // Puts bank values in both windows as a routine would: RAM copies, then the registers.
    void select_banks(u16 bank_a, u16 bank_b) {
        set_ram16(logic::ram::bank_a_copy, bank_a);
        set_ram16(logic::ram::bank_b_copy, bank_b);
        board().banks[0] = Board::bank_from_word(bank_a);
        board().banks[1] = Board::bank_from_word(bank_b);
    }

    MainState state() { return capture(board()); }

    // Runs the routine at pc from the state `o.setup` makes, once without an interrupt and once
    // with o.irq taken at sync point k for k = 1 .. o.syncs (every instruction boundary is a sync
    // point: the budget is one cycle). Each run starts from a machine reset.
    Sweep sweep(u16 pc, const SweepOptions& o) {
        stand_in("F", o.irq.handler, [this, body = o.irq.body] {
            ++handler_entries_;
            if (body) body();
            machine->main_set_irq_lines(0);
        }, logic::REGISTER | logic::INTERRUPT, 24);

        auto one = [&](int k) {
            machine->reset();
            t11rt::T.psw = 0;
            calls.clear();
            handler_entries_ = 0;
            if (o.setup) o.setup();
            const u16 vector = IRQ_VECTORS[o.irq.lines & 0xF];
            set_ram16(vector, o.irq.handler);
            set_ram16(static_cast<u16>(vector + 2), o.irq.psw);
            MainOptions m;
            m.budget = 1;
            m.refill = 1;
            m.max_yields = o.max_yields;
            m.irq_at_yield = k;
            m.irq_lines = o.irq.lines;
            return call(pc, m);
        };

        Sweep s;
        s.plain = one(-1);
        s.plain_state = state();
        const int n = o.syncs > 0 ? o.syncs : s.plain.yields;
        for (int k = 1; k <= n; ++k) {
            MainRun run = one(k);
            s.runs.push_back(SweepRun{k, run, state(), handler_entries_});
        }
        return s;
    }

private:
    int handler_entries_ = 0;
};

}  // namespace testsupport
