// The sound-CPU routine registry, its runner and the control-flow steps.
#include "runtime/sound.h"
#include "runtime/logic.h"

#include <cstdio>
#include <cstring>
#include <deque>
#include <unordered_map>
#include <vector>

namespace sound {
namespace {

using s65rt::S;

struct Table {
    const Routine* (*fn)(int& count);
    const char* file;
};

constexpr Table TABLES[] = {
    {sound_core, "core"},   {sound_main, "main"},   {sound_command, "command"},
    {sound_speech, "speech"}, {sound_music, "music"}, {sound_notes, "notes"},
    {sound_system, "system"},
};

struct Slot {
    const Routine* routine;
    u64 left;
};

std::vector<Routine>& registry() {
    static std::vector<Routine> r;
    return r;
}

// Once the registry holds rows, later calls return at the first test, so the record pointers in
// g_slots stay valid. A table that returns null adds no rows.
void fill_registry() {
    std::vector<Routine>& r = registry();
    if (!r.empty()) return;
    for (const Table& t : TABLES) {
        int count = 0;
        const Routine* rows = t.fn(count);
        for (int i = 0; rows && i < count; ++i) r.push_back(rows[i]);
    }
}

// Slot index by address, -1 none; a flat table is the cheapest map for 16-bit keys.
std::vector<Slot> g_slots;
std::vector<int> g_entries;
bool g_inited = false;
std::vector<void (*)()> g_native;  // address -> routine for jump_to
bool g_native_built = false;

// Records and slots share one index, kept in g_stand_in_entries. A deque does not move its
// elements on push_back, so each slot's pointer to its record survives later additions.
std::deque<Routine> g_stand_in_records;
std::deque<Slot> g_stand_in_slots;
std::unordered_map<u16, size_t> g_stand_in_entries;

void init() {
    fill_registry();
    const std::vector<Routine>& r = registry();
    g_slots.clear();
    for (const Routine& rec : r) g_slots.push_back(Slot{&rec, 0});
    g_entries.assign(0x10000, -1);
    for (size_t i = 0; i < r.size(); ++i)
        if (r[i].fn) g_entries[r[i].address] = static_cast<int>(i);  // a later record wins
    g_inited = true;
}

void build_native() {
    fill_registry();
    g_native.assign(0x10000, nullptr);
    for (const Routine& rec : registry())
        if (rec.fn) g_native[rec.address] = rec.fn;
    g_native_built = true;
}

Slot* find_slot(u16 pc) {
    if (!g_stand_in_slots.empty()) {
        auto it = g_stand_in_entries.find(pc);
        if (it != g_stand_in_entries.end()) return &g_stand_in_slots[it->second];
    }
    const int i = g_entries[pc];
    return i >= 0 ? &g_slots[static_cast<size_t>(i)] : nullptr;
}

// Runs one routine. An Unwound is caught here and handled only after the handler has been
// left: the continuation may yield, and a fiber must never switch away while it is inside a
// catch handler.
#ifdef KYX_STEP_CHECK
// The harnesses' recording stand-ins ("stand_in") run test code of any layout: not checked.
const Routine* checked_routine(const Routine* r) {
    return r->name && std::strcmp(r->name, "stand_in") == 0 ? nullptr : r;
}

// Puts back the routine a nested run interrupted, whichever way the nested run ends.
struct Running {
    const Routine* outer;
    explicit Running(const Routine* r) : outer(layout::g_running) {
        layout::g_running = checked_routine(r);
    }
    ~Running() {
        layout::g_running = outer;
        layout::g_at = S.pc;  // the caller, or the interrupted routine, goes on there
    }
    Running(const Running&) = delete;
    Running& operator=(const Running&) = delete;
};
#endif

void run(Slot& s) {
    bool left = false;
#ifdef KYX_STEP_CHECK
    Running running(s.routine);
    layout::g_at = S.pc;
#endif
    try {
        s.routine->fn();
    } catch (const Unwound&) {
        left = true;
    }
    if (!left) return;
    if (s.left++ == 0)
        std::fprintf(stderr, "sound: %04X %s was left at %04X by an interrupt\n",
                     s.routine->address, s.routine->name, S.pc);
    // When a waiting jsr or take_int expects S.pc, returning lets its loop see the address and
    // finish. Otherwise no native frame resumes there, so the routine at S.pc is run from here.
    if (!s65rt::sin_shadow(S.pc)) s65rt::sdispatch();
}

}  // namespace

void unwind() { throw Unwound{}; }

bool run_entry(u16 pc) {
    if (!g_inited) init();
    Slot* s = find_slot(pc);
    if (!s) return false;
    run(*s);
    return true;
}

void set_stand_in(const Routine& routine) {
    auto it = g_stand_in_entries.find(routine.address);
    if (it != g_stand_in_entries.end()) {
        g_stand_in_records[it->second] = routine;
        g_stand_in_slots[it->second] = Slot{&g_stand_in_records[it->second], 0};
        return;
    }
    g_stand_in_records.push_back(routine);
    g_stand_in_slots.push_back(Slot{&g_stand_in_records.back(), 0});
    g_stand_in_entries[routine.address] = g_stand_in_records.size() - 1;
}

void clear_stand_ins() {
    g_stand_in_records.clear();
    g_stand_in_slots.clear();
    g_stand_in_entries.clear();
}

#ifdef KYX_STEP_CHECK
namespace layout {

u32 g_at = UNKNOWN;
const Routine* g_running = nullptr;

void reset() {
    g_running = nullptr;
    g_at = UNKNOWN;
}

void bad_next(u16 next, int length) {
    char line[200];
    const u32 want = (g_at + static_cast<u32>(length)) & 0xFFFF;
    if (length == 0)
        std::snprintf(line, sizeof line, "sound %04X %s: the instruction at %04X is written at %04X",
                      g_running->address, g_running->name, static_cast<unsigned>(g_at), next);
    else
        std::snprintf(line, sizeof line,
                      "sound %04X %s: the instruction at %04X (%d bytes) names next %04X, not %04X",
                      g_running->address, g_running->name, static_cast<unsigned>(g_at), length,
                      next, static_cast<unsigned>(want));
    logic::layout::report(line);
}

}  // namespace layout

std::vector<TableRow> table_rows() {
    std::vector<TableRow> out;
    for (const Table& t : TABLES) {
        int count = 0;
        const Routine* rows = t.fn(count);
        for (int i = 0; rows && i < count; ++i) out.push_back(TableRow{rows[i], t.file});
    }
    return out;
}
#endif

unsigned long long left_count(u16 address) {
    if (!g_inited) init();
    Slot* s = find_slot(address);
    return s ? s->left : 0;
}

void jsr(u16 site, u16 target) {
    KYX_SOUND_LAYOUT(site, 0);
    S.cycles += 6;
    const u8 sp0 = S.sp;
    // The 6502 pushes the address of the JSR's last byte, high byte first: a JSR at 8000 pushes 80
    // then 02, and rts adds 1 to 8002 to reach ret, 8003.
    const u16 last = static_cast<u16>(site + 2);
    const u16 ret = static_cast<u16>(site + 3);
    s65rt::push(static_cast<u8>(last >> 8));
    s65rt::push(static_cast<u8>(last));
    // The sync comes before the shadow push, so an Unwound thrown here leaves the shadow stack
    // balanced.
    step(target);
    S.pc = target;
    s65rt::sshadow_push(ret);
    // A callee's C++ function may return before the 6502 subroutine is over, so dispatching goes
    // on while S.pc is elsewhere and the pushed return address is still on the stack (S.sp below
    // sp0).
    s65rt::sdispatch();
    while (S.pc != ret && S.sp < sp0) s65rt::sdispatch();
    s65rt::sshadow_pop();
    // The stack is back at its old level but the program is not at ret, as when a callee drops its
    // return address, so the calling routine must be left too.
    if (S.pc != ret) unwind();
#ifdef KYX_STEP_CHECK
    layout::g_at = ret;
#endif
}

void rts() {
    S.cycles += 6;
    const u8 lo = s65rt::pull();
    const u8 hi = s65rt::pull();
    S.pc = static_cast<u16>((hi << 8 | lo) + 1);
    // The sync's result is ignored: S.pc already says where to go on, and the loop in jsr or
    // take_int tests it.
    if (s65rt::sync_due()) s65rt::sync6_slow(S.pc);
}

void rti() {
    S.cycles += 6;
    S.p = static_cast<u8>((s65rt::pull() & ~s65rt::P_B) | s65rt::P_ONE);
    const u8 lo = s65rt::pull();
    const u8 hi = s65rt::pull();
    // No 1 is added, unlike in rts: an interrupt pushes the exact address to resume at.
    S.pc = static_cast<u16>(hi << 8 | lo);
    if (s65rt::sync_due()) s65rt::sync6_slow(S.pc);
}

void jmp(u16 target) {
    S.cycles += 3;
    // Interrupts are taken while S.pc is the target; if one moves it, step throws and the jump is
    // not made.
    step(target);
    jump_to(target);
}

// Calls the target inside the current run, with no slot or catch of its own, so an Unwound from it
// goes to the enclosing runner and counts against the routine entered there. An address without a
// native function falls to sdispatch, which stops the machine if nothing is registered.
void jump_to(u16 addr) {
    if (!g_native_built) build_native();
    S.pc = addr;
#ifdef KYX_STEP_CHECK
    layout::g_at = addr;
#endif
    if (!g_stand_in_slots.empty()) {
        auto it = g_stand_in_entries.find(addr);
        if (it != g_stand_in_entries.end()) {
#ifdef KYX_STEP_CHECK
            Running running(&g_stand_in_records[it->second]);
#endif
            g_stand_in_records[it->second].fn();
            return;
        }
    }
    if (void (*fn)() = g_native[addr]) {
        fn();
        return;
    }
    s65rt::sdispatch();
}

void rts_jump() {
    S.cycles += 6;
    const u8 lo = s65rt::pull();
    const u8 hi = s65rt::pull();
    S.pc = static_cast<u16>((hi << 8 | lo) + 1);
    if (s65rt::sync_due()) s65rt::sync6_slow(S.pc);
    jump_to(S.pc);
}

bool branch(u16 site, bool taken, u16 target) {
    KYX_SOUND_LAYOUT(site, 0);
    S.cycles += 2;
    const u16 after = static_cast<u16>(site + 2);
    if (taken) {
        S.cycles += 1;
        // The target's page is compared with that of the following instruction: for a branch at
        // 80F0, after is 80F2, and a taken branch to 8105 costs 2 + 1 + 1 = 4 cycles.
        if ((target ^ after) & 0xFF00) S.cycles += 1;
    }
    step(taken ? target : after);
    return taken;
}

}  // namespace sound
