// The main-CPU routine registry and its runner.
#include "board/board.h"
#include "runtime/logic.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <set>
#include <string>
#include <vector>

namespace logic {
namespace {

using t11rt::T;
using t11rt::PC;
using t11rt::SP;

struct Table {
    const Routine* (*fn)(int& count);
    const char* file;
};

constexpr Table TABLES[] = {
    {routines_core, "core"},     {routines_small, "small"},   {routines_misc, "misc"},
    {routines_world, "world"},   {routines_system, "system"}, {routines_wait, "wait"},
    {routines_screen, "screen"}, {routines_boot, "boot"},     {routines_parks, "parks"},
    {routines_scores, "scores"}, {routines_fhigh, "fhigh"},   {routines_banka, "banka"},
    {routines_bankb, "bankb"},   {routines_flow, "flow"},     {routines_fmid, "fmid"},
};

struct Slot {
    const Routine* routine;
    u64 left;
};

// Open-addressing map from lookup key to slot index; key 0 never occurs (fixed-program keys
// are at least 0x8000, window keys carry the window in bits 24-31).
class KeyMap {
public:
    void build(const std::vector<u32>& keys) {
        size_t size = 64;
        while (size < keys.size() * 2) size *= 2;
        keys_.assign(size, 0);
        values_.assign(size, -1);
        mask_ = size - 1;
        for (size_t i = 0; i < keys.size(); ++i)
            if (keys[i]) insert(keys[i], static_cast<int>(i));  // 0: not to be found
    }
    void insert(u32 key, int value) {
        size_t i = hash(key) & mask_;
        while (keys_[i] != 0 && keys_[i] != key) i = (i + 1) & mask_;
        keys_[i] = key;
        values_[i] = value;  // a later record replaces an earlier one
    }
    int find(u32 key) const {
        if (keys_.empty()) return -1;
        size_t i = hash(key) & mask_;
        while (keys_[i] != 0) {
            if (keys_[i] == key) return values_[i];
            i = (i + 1) & mask_;
        }
        return -1;
    }

private:
    static size_t hash(u32 key) { return (key * 0x9E3779B1u) >> 8; }
    std::vector<u32> keys_;
    std::vector<int> values_;
    size_t mask_ = 0;
};

std::vector<Routine>& registry() {
    static std::vector<Routine> r;
    return r;
}

std::vector<Slot> g_slots;
KeyMap g_entries;
bool g_inited = false;
bool g_returned = false;

// Stand-ins of the tests: checked before the tables while there are any.
std::deque<Routine> g_stand_in_records;
std::deque<Slot> g_stand_in_slots;
KeyMap g_stand_in_entries;
std::vector<u32> g_stand_in_keys;

// Lookup key of a record: the address for "F"; window (1 = A, 2 = B) << 24 | page << 16 |
// address for a window page.
u32 record_key(const Routine& r) {
    if (!r.segment || r.segment[0] == 'F') return r.address;
    const u32 window = r.segment[0] == 'A' ? 1 : 2;
    const u32 page = static_cast<u32>(std::atoi(r.segment + 1)) & 0xFF;
    return window << 24 | page << 16 | r.address;
}

void init() {
    std::vector<Routine>& r = registry();
    if (r.empty()) {
        for (const Table& t : TABLES) {
            int count = 0;
            const Routine* rows = t.fn(count);
            for (int i = 0; rows && i < count; ++i) r.push_back(rows[i]);
        }
    }
    g_slots.clear();
    std::vector<u32> keys;
    for (const Routine& rec : r) {
        g_slots.push_back(Slot{&rec, 0});
        // A record without a function cannot run: its address stays unknown.
        keys.push_back(rec.fn || rec.fn_void ? record_key(rec) : 0);
    }
    g_entries.build(keys);
    g_inited = true;
}

// Key of a program counter, 0 when no routine can be there.
u32 pc_key(u16 pc) {
    if (pc >= 0x8000) return pc;
    if (pc < 0x4000) return 0;
    const u32 w = (pc >> 13) & 1;
    const u32 page = t11rt::B ? static_cast<u32>(t11rt::B->banks[w]) & 0xFF : 0;
    return (w + 1) << 24 | page << 16 | pc;
}

void report_left(Slot& s) {
    if (s.left++ == 0) {
        const Routine& r = *s.routine;
        std::fprintf(stderr, "logic: %s:%04X %s was left at %04X by an interrupt\n", r.segment,
                     r.address, r.name, T.r[PC]);
    }
}

#ifdef KYX_STEP_CHECK
layout::Sink g_sink = nullptr;

// Puts back the routine a nested run interrupted, whichever way the nested run ends.
struct Running {
    const Routine* outer;
    explicit Running(const Routine* r) : outer(layout::g_running) { layout::g_running = r; }
    ~Running() { layout::g_running = outer; }
    Running(const Running&) = delete;
    Running& operator=(const Running&) = delete;
};
#endif

// Runs one routine and performs what its record says after it. An Unwound is caught here and
// handled only after the handler has been left: the continuation may yield, and a fiber must
// never switch away while it is inside a catch handler.
void run(Slot& s) {
    const Routine& r = *s.routine;
    const bool outer_returned = g_returned;
    g_returned = false;
    bool left = false;
    u16 result = 0;
#ifdef KYX_STEP_CHECK
    Running running(&r);
    layout::g_at = T.r[PC];
#endif
    try {
        if (r.fn)
            result = r.fn(Args{T.r[SP]});
        else
            r.fn_void();
    } catch (const Unwound&) {
        left = true;
    }
    const bool did_return = g_returned;
    g_returned = outer_returned;
#ifdef KYX_STEP_CHECK
    if (r.fn && !did_return && !left) layout::fault("ends without its return step");
#endif
    if (left) {
        report_left(s);
        if (!t11rt::in_shadow(T.r[PC])) t11rt::dispatch();
        return;
    }
    if (r.fn) {
        if (!(r.flags & KEEP_R0)) T.r[0] = result;
        const u16 r1 = T.r[1];
        T.psw = static_cast<u8>((T.psw & 0xF1) | (r1 & 0x8000 ? t11rt::PSW_N : 0) |
                                (r1 == 0 ? t11rt::PSW_Z : 0));
    }
    if (!did_return) T.r[PC] = t11rt::pop();
    T.cycles -= r.cycles;
#ifdef KYX_STEP_CHECK
    layout::g_at = T.r[PC];  // the caller, or the interrupted routine, goes on there
#endif
    if (r.flags & INTERRUPT) {
        T.psw = static_cast<u8>(t11rt::pop());
        T.irq_check = 1;
        t11rt::sync_slow(T.r[PC]);
    }
}

Slot* find_slot(u32 key) {
    if (!g_stand_in_slots.empty()) {
        const int i = g_stand_in_entries.find(key);
        if (i >= 0) return &g_stand_in_slots[static_cast<size_t>(i)];
    }
    const int i = g_entries.find(key);
    return i >= 0 ? &g_slots[static_cast<size_t>(i)] : nullptr;
}

}  // namespace

bool run_entry(u16 pc) {
    if (!g_inited) init();
    const u32 key = pc_key(pc);
    if (!key) return false;
    Slot* s = find_slot(key);
    if (!s) return false;
    run(*s);
    return true;
}

void returned(u16 pc) {
    T.r[PC] = pc;
    g_returned = true;
}

void set_stand_in(const Routine& routine) {
    const u32 key = record_key(routine);
    for (size_t i = 0; i < g_stand_in_keys.size(); ++i) {
        if (g_stand_in_keys[i] == key) {
            g_stand_in_records[i] = routine;
            g_stand_in_slots[i] = Slot{&g_stand_in_records[i], 0};
            return;
        }
    }
    g_stand_in_records.push_back(routine);
    g_stand_in_slots.push_back(Slot{&g_stand_in_records.back(), 0});
    g_stand_in_keys.push_back(key);
    g_stand_in_entries.build(g_stand_in_keys);
}

void clear_stand_ins() {
    g_stand_in_records.clear();
    g_stand_in_slots.clear();
    g_stand_in_keys.clear();
    g_stand_in_entries.build({});
}

#ifdef KYX_STEP_CHECK
namespace layout {

u32 g_at = UNKNOWN;
const Routine* g_running = nullptr;

void reset() {
    g_running = nullptr;
    g_at = UNKNOWN;
}

// Lines reported since the sink was set: a fault inside a loop is reported once.
std::set<std::string> g_reported;

void set_sink(Sink sink) {
    g_sink = sink;
    g_reported.clear();
}

void fault(const char* what) {
    char line[200];
    if (g_running)
        std::snprintf(line, sizeof line, "%s:%04X %s: %s", g_running->segment, g_running->address,
                      g_running->name, what);
    else
        std::snprintf(line, sizeof line, "outside any routine: %s", what);
    report(line);
}

void report(const char* line) {
    if (g_sink) {
        if (g_reported.insert(line).second) g_sink(line);
        return;
    }
    std::fprintf(stderr, "routine fault: %s\n", line);
    std::abort();
}

void bad_next(u16 next, int length) {
    char what[96];
    if (length == 0)
        std::snprintf(what, sizeof what, "the instruction at %04X is written at %04X",
                      static_cast<unsigned>(g_at), next);
    else
        std::snprintf(what, sizeof what,
                      "the instruction at %04X (%d bytes) names next %04X, not %04X",
                      static_cast<unsigned>(g_at), length, next,
                      static_cast<unsigned>((g_at + static_cast<u32>(length)) & 0xFFFF));
    fault(what);
}

void bad_reach(u16 target, u16 next) {
    char what[96];
    std::snprintf(what, sizeof what, "the branch at %04X cannot reach %04X",
                  static_cast<unsigned>((next - 2) & 0xFFFF), target);
    fault(what);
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

unsigned long long left_count(const char* segment, u16 address) {
    if (!g_inited) init();
    const u32 key = record_key(Routine{segment, address, nullptr, nullptr, nullptr, 0, 0});
    Slot* s = find_slot(key);
    return s ? s->left : 0;
}

}  // namespace logic
