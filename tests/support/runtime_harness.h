// Test harness for rewritten routines: runs one main-CPU or sound-CPU routine on a fiber of its
// own against a real board, from a state the test sets up, with a chosen cycle budget, actions
// (interrupts, RAM changes) at chosen yields, and recording stand-ins at any arcade address.
//
// Header only: it links wherever the runtime does, whichever test folder includes it.
//
//   testsupport::MainHarness h;
//   h.stand_in("F", 0x8E78);                     // record calls of 0x8E78, return at once
//   T.r[6] = 0x0F00; T.r[0] = 5;                 // the state the routine starts from
//   auto run = h.call(0x8D50, {.budget = 200, .irq_at_yield = 1, .irq_lines = 0x8});
//   EXPECT_TRUE(run.finished); EXPECT_EQ(h.count(0x8E78), 1);
#pragma once

#include "runtime/coro_posix.h"
#include "runtime/logic.h"
#include "runtime/nativemachine.h"
#include "runtime/sound.h"
#include "support/rom_builder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace testsupport {

inline constexpr std::size_t HARNESS_STACK = 4194304;

#ifdef KYX_STEP_CHECK
// A routine fault of the checked build (a next address that does not follow from the
// instruction's length, an argument-form routine without its return step) fails the test that
// ran the routine. Each harness installs this sink; without one the fault line aborts.
inline void fail_routine_fault(const char* line) { ADD_FAILURE() << "routine fault: " << line; }
#endif

// ---------------------------------------------------------------------------------------------
// Main CPU

struct MainOptions {
    s32 budget = 1000000;     // cycles of the first run
    s32 refill = 1000000;     // cycles given at every resume
    int max_yields = 10000;   // after this many yields the run stops (the fiber is dropped)
    int irq_at_yield = -1;    // at this yield (1 = the first) the lines become irq_lines
    u8 irq_lines = 0;
    std::function<void(int)> on_yield;  // called at every yield with its number, before resuming
    u16 return_pc = 0xFFF0;   // return address that call() pushes
};

struct MainRun {
    bool finished = false;    // the routine came back (returned, or left to an awaited address)
    bool restarted = false;   // the program restarted from its power-on entry
    int yields = 0;           // times the routine yielded to the frame loop
    s64 cycles = 0;           // cycles charged in all
    u16 pc = 0;               // PC when the run ended
};

// One entry into a recording stand-in: where, and the registers at entry.
struct MainCall {
    u16 pc;
    t11rt::Regs regs;
};

class MainHarness {
public:
    RomSet rom;
    std::unique_ptr<NativeMachine> machine;
    std::vector<MainCall> calls;

    explicit MainHarness(Fill fill = Fill::zero) : rom(make_rom_set(fill)) {
        machine = std::make_unique<NativeMachine>(rom);
        machine->reset();
        current() = this;
#ifdef KYX_STEP_CHECK
        logic::layout::set_sink(&fail_routine_fault);
#endif
    }
    ~MainHarness() {
        coro::destroy(fiber_);
        logic::clear_stand_ins();
        if (current() == this) current() = nullptr;
    }
    MainHarness(MainHarness const&) = delete;
    MainHarness& operator=(MainHarness const&) = delete;

    Board& board() { return machine->board; }

    // A recording stand-in of register form at segment ("F", "A5", "B3" ...) and address. The
    // body runs at every entry (none: return at once; the runner pops the return address).
    void stand_in(const char* segment, u16 address, std::function<void()> body = {},
                  u8 flags = logic::REGISTER, int cycles = 0) {
        Entry& e = entries_[key(segment, address)];
        e.body = std::move(body);
        e.args_body = nullptr;
        logic::set_stand_in(logic::Routine{segment, address, "stand_in", nullptr, &tramp, flags, cycles});
    }

    // A recording stand-in of argument form; its body's result becomes R0.
    void stand_in_args(const char* segment, u16 address,
                       std::function<u16(const logic::Args&)> body, u8 flags = 0) {
        Entry& e = entries_[key(segment, address)];
        e.body = nullptr;
        e.args_body = std::move(body);
        logic::set_stand_in(logic::Routine{segment, address, "stand_in", &tramp_args, nullptr, flags, 0});
    }

    // Entries recorded at address.
    int count(u16 address) const {
        int n = 0;
        for (const MainCall& c : calls) n += c.pc == address;
        return n;
    }

    // Runs the routine at pc as a JSR would enter it (return address pushed, no cycles charged)
    // until it comes back, the program restarts, or max_yields is reached.
    MainRun call(u16 pc, const MainOptions& o = {}) {
        t11rt::push(o.return_pc);
        t11rt::T.r[t11rt::PC] = pc;
        return start(o, true);
    }

    // Runs the routine registered at the current PC with the stack as it stands (as after a jump
    // or an interrupt entry).
    MainRun run(const MainOptions& o = {}) { return start(o, false); }

private:
    struct Entry {
        std::function<void()> body;
        std::function<u16(const logic::Args&)> args_body;
    };

    static MainHarness*& current() {
        static MainHarness* h = nullptr;
        return h;
    }
    static u32 key(const char* segment, u16 address) {
        if (segment[0] == 'F') return address;
        return (segment[0] == 'A' ? 1u : 2u) << 24 | (u32(std::atoi(segment + 1)) & 0xFF) << 16 | address;
    }
    Entry& entry_at_pc() {
        const u16 pc = t11rt::T.r[t11rt::PC];
        calls.push_back(MainCall{pc, t11rt::T});
        u32 k = pc;
        if (pc < 0x8000) {
            const int w = (pc >> 13) & 1;
            k = u32(w + 1) << 24 | (u32(board().banks[w]) & 0xFF) << 16 | pc;
        }
        return entries_[k];
    }
    static void tramp() {
        Entry& e = current()->entry_at_pc();
        if (e.body) e.body();
    }
    // An argument-form stand-in returns as the routine it stands for would: when its body has
    // not returned, the stand-in pops the return address itself (no cycles).
    static u16 tramp_args(const logic::Args& a) {
        Entry& e = current()->entry_at_pc();
        const u16 r0 = e.args_body ? e.args_body(a) : t11rt::T.r[0];
        if (t11rt::T.r[t11rt::SP] == a.sp) logic::returned(t11rt::pop());
        return r0;
    }

    static void fiber_entry(void* arg) {
        auto* h = static_cast<MainHarness*>(arg);
        t11rt::g_dispatch_depth = 0;
        if (h->with_return_) t11rt::shadow_push(h->return_pc_);
        bool restarted = false;
        try {
            t11rt::dispatch();
        } catch (const t11rt::Restart&) {
            restarted = true;
        }
        h->run_.restarted = restarted;
        h->run_.finished = !restarted;
        for (;;) coro::switch_to(h->host_);
    }

    MainRun start(const MainOptions& o, bool with_return) {
        coro::destroy(fiber_);
        current() = this;
        run_ = MainRun{};
        with_return_ = with_return;
        return_pc_ = o.return_pc;
        t11rt::shadow_top = 0;
#ifdef KYX_STEP_CHECK
        logic::layout::reset();
#endif
        fiber_ = coro::create(&fiber_entry, this, HARNESS_STACK);
        host_ = coro::current();
        t11rt::g_host_fiber = host_;
        s32 given = o.budget;
        t11rt::T.cycles = given;
        for (;;) {
            coro::switch_to(fiber_);
            run_.cycles += given - t11rt::T.cycles - t11rt::T.given_back;
            t11rt::T.given_back = 0;
            if (run_.finished || run_.restarted) break;
            ++run_.yields;
            if (run_.yields == o.irq_at_yield) machine->main_set_irq_lines(o.irq_lines);
            if (o.on_yield) o.on_yield(run_.yields);
            if (run_.yields >= o.max_yields) break;
            given = o.refill;
            t11rt::T.cycles = given;
        }
        run_.pc = t11rt::T.r[t11rt::PC];
        return run_;
    }

    std::map<u32, Entry> entries_;
    void* fiber_ = nullptr;
    void* host_ = nullptr;
    bool with_return_ = false;
    u16 return_pc_ = 0;
    MainRun run_;
};

// ---------------------------------------------------------------------------------------------
// Sound CPU

struct SoundOptions {
    s32 budget = 1000000;     // cycles of the first run
    s32 refill = 1000000;     // cycles given at every resume
    int max_yields = 10000;
    int nmi_at_yield = -1;    // at this yield an NMI edge is raised
    int irq_at_yield = -1;    // at this yield the IRQ line goes up
    s32 refill_after = 0;     // cycles given at every resume once an interrupt was raised (0: refill)
    int max_after = 0;        // resumes once an interrupt was raised before the run stops (0: any)
    std::function<void(int)> on_yield;
    u16 site = 0xFFF0;        // address of the JSR that call() emulates
};

struct SoundRun {
    bool finished = false;    // the routine came back to site + 3
    bool left = false;        // it was left to another address (sound::Unwound at the top)
    int yields = 0;
    s64 cycles = 0;
    u16 pc = 0;
};

struct SoundCall {
    u16 pc;
    s65rt::Regs regs;
};

// The interrupt a sound sweep raises: an NMI edge or the IRQ line, taken through a handler at
// an address no routine of the tables uses (the vector is pointed at it). The handler runs
// `body`, lowers the IRQ line, and returns with RTI.
struct SoundSweepInterrupt {
    bool nmi = true;
    u16 handler = 0x3F00;
    std::function<void()> body;
};

struct SoundSweepOptions {
    std::function<void()> setup;   // the state of every run, after a machine reset
    SoundSweepInterrupt interrupt;
    int syncs = 0;                 // sync points to sweep; 0: those of the plain run
    int max_yields = 100000;
    s32 refill_after = 1000000;    // cycles a resume once the interrupt is raised ...
    int max_after = 20;            // ... and the resumes after it before the run is given up
    std::function<void(int, const SoundRun&)> after;  // after run k (0: the plain run), on its state
};

struct SoundSweepRun {
    int k;                         // the interrupt was raised at this sync point (1 = the first)
    SoundRun run;
    int handler_entries;
};

struct SoundSweep {
    SoundRun plain;
    std::vector<SoundSweepRun> runs;
};

class SoundHarness {
public:
    RomSet rom;
    std::unique_ptr<NativeMachine> machine;
    std::vector<SoundCall> calls;

    explicit SoundHarness(Fill fill = Fill::zero) : rom(make_rom_set(fill)) {
        machine = std::make_unique<NativeMachine>(rom);
        machine->reset();
        current() = this;
#ifdef KYX_STEP_CHECK
        logic::layout::set_sink(&fail_routine_fault);
#endif
    }
    ~SoundHarness() {
        coro::destroy(fiber_);
        sound::clear_stand_ins();
        if (current() == this) current() = nullptr;
    }
    SoundHarness(SoundHarness const&) = delete;
    SoundHarness& operator=(SoundHarness const&) = delete;

    Board& board() { return machine->board; }

    // A recording stand-in at address; the body runs at every entry (none: RTS at once).
    void stand_in(u16 address, std::function<void()> body = {}, u8 kind = sound::KIND_SUBROUTINE) {
        bodies_[address] = std::move(body);
        sound::set_stand_in(sound::Routine{address, "stand_in", &tramp, kind});
    }

    int count(u16 address) const {
        int n = 0;
        for (const SoundCall& c : calls) n += c.pc == address;
        return n;
    }

    // Runs the routine at target as a JSR at o.site would (return address pushed, no cycles
    // charged) until it comes back to site + 3 or max_yields is reached.
    SoundRun call(u16 target, const SoundOptions& o = {}) {
        const u16 last = static_cast<u16>(o.site + 2);
        s65rt::push(static_cast<u8>(last >> 8));
        s65rt::push(static_cast<u8>(last));
        s65rt::S.pc = target;
        return start(o, true);
    }

    // Runs the routine at S.pc with the stack as it stands.
    SoundRun run(const SoundOptions& o = {}) { return start(o, false); }

    // Runs the routine at target from the state `o.setup` makes, once without an interrupt and
    // once with o.interrupt raised at sync point k for k = 1 .. o.syncs (one cycle a resume up
    // to the interrupt, so every instruction boundary is a sync point). Each run starts from a
    // machine reset with SP 0xFF and P 0x24.
    SoundSweep sweep(u16 target, const SoundSweepOptions& o) {
        const SoundSweepInterrupt irq = o.interrupt;
        stand_in(irq.handler, [this, irq] {
            ++handler_entries_;
            if (irq.body) irq.body();
            if (!irq.nmi) machine->sound_set_irq(false);
            sound::rti();
        }, sound::KIND_INTERRUPT);
        auto one = [&](int k) {
            machine->reset();
            s65rt::S.sp = 0xFF;
            s65rt::S.p = 0x24;
            const size_t vector = irq.nmi ? 0xFFFA : 0xFFFE;
            rom.sound_rom[vector] = static_cast<u8>(irq.handler);
            rom.sound_rom[vector + 1] = static_cast<u8>(irq.handler >> 8);
            if (o.setup) o.setup();
            calls.clear();
            handler_entries_ = 0;
            SoundOptions so;
            so.budget = 1;
            so.refill = 1;
            so.refill_after = o.refill_after;
            so.max_after = o.max_after;
            so.max_yields = o.max_yields;
            (irq.nmi ? so.nmi_at_yield : so.irq_at_yield) = k;
            SoundRun run = call(target, so);
            if (o.after) o.after(k < 0 ? 0 : k, run);
            return run;
        };
        SoundSweep s;
        s.plain = one(-1);
        const int n = o.syncs > 0 ? o.syncs : s.plain.yields;
        for (int k = 1; k <= n; ++k) {
            SoundRun run = one(k);
            s.runs.push_back(SoundSweepRun{k, run, handler_entries_});
        }
        return s;
    }

private:
    static SoundHarness*& current() {
        static SoundHarness* h = nullptr;
        return h;
    }
    static void tramp() {
        SoundHarness* h = current();
        const u16 pc = s65rt::S.pc;
        h->calls.push_back(SoundCall{pc, s65rt::S});
        auto it = h->bodies_.find(pc);
        if (it != h->bodies_.end() && it->second)
            it->second();
        else
            sound::rts();
    }

    static void fiber_entry(void* arg) {
        auto* h = static_cast<SoundHarness*>(arg);
        const u16 ret = static_cast<u16>(h->site_ + 3);
        if (h->with_return_) {
            const u8 sp0 = static_cast<u8>(s65rt::S.sp + 2);
            s65rt::sshadow_push(ret);
            s65rt::sdispatch();
            while (s65rt::S.pc != ret && s65rt::S.sp < sp0) s65rt::sdispatch();
            s65rt::sshadow_pop();
            h->run_.finished = s65rt::S.pc == ret;
            h->run_.left = !h->run_.finished;
        } else {
            s65rt::sdispatch();
            h->run_.finished = true;
        }
        h->done_ = true;
        for (;;) coro::switch_to(h->host_);
    }

    SoundRun start(const SoundOptions& o, bool with_return) {
        coro::destroy(fiber_);
        current() = this;
        run_ = SoundRun{};
        done_ = false;
        with_return_ = with_return;
        site_ = o.site;
        s65rt::sshadow_top = 0;
#ifdef KYX_STEP_CHECK
        sound::layout::reset();
#endif
        fiber_ = coro::create(&fiber_entry, this, HARNESS_STACK);
        host_ = coro::current();
        s65rt::g_host = host_;
        s65rt::S.cycles = 0;
        s65rt::S.target = o.budget;
        s32 refill = o.refill;
        int after = -1;
        for (;;) {
            coro::switch_to(fiber_);
            run_.cycles += s65rt::S.cycles;
            if (done_) break;
            ++run_.yields;
            const bool nmi = run_.yields == o.nmi_at_yield, irq = run_.yields == o.irq_at_yield;
            if (nmi) machine->sound_set_nmi(false), machine->sound_set_nmi(true);
            if (irq) machine->sound_set_irq(true);
            if ((nmi || irq) && o.refill_after > 0) refill = o.refill_after;
            if (nmi || irq) after = 0;
            if (o.on_yield) o.on_yield(run_.yields);
            if (run_.yields >= o.max_yields) break;
            if (after >= 0 && o.max_after > 0 && after++ >= o.max_after) break;
            s65rt::S.cycles = 0;
            s65rt::S.target = refill;
        }
        run_.pc = s65rt::S.pc;
        return run_;
    }

    std::map<u16, std::function<void()>> bodies_;
    void* fiber_ = nullptr;
    void* host_ = nullptr;
    bool with_return_ = false;
    bool done_ = false;
    int handler_entries_ = 0;
    u16 site_ = 0;
    SoundRun run_;
};

}  // namespace testsupport
