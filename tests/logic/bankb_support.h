// Test support of the window-B routines: recording stand-ins that keep each call's stack words
// (in the order they were pushed) with the text state and the window-A bank at that moment.
#pragma once

#include "logic/ram_map.h"
#include "support/logic_harness.h"

#include <ostream>
#include <vector>

namespace bankbtest {

struct Call {
    u16 pc;
    std::vector<u16> args;
    u16 cursor = 0, attr = 0, attr2 = 0, bank_a = 0;
    bool operator==(const Call&) const = default;
};

inline std::ostream& operator<<(std::ostream& os, const Call& c) {
    os << std::hex << c.pc << " [";
    for (u16 a : c.args) os << a << ' ';
    return os << "] cursor " << c.cursor << " attr " << c.attr << " attr2 " << c.attr2 << " bank "
              << c.bank_a;
}

// Records calls of argument-form stand-ins into `log`; `result` gives R0 (default: unchanged).
class CallLog {
public:
    explicit CallLog(testsupport::LogicHarness& h) : h_(h) {}
    std::vector<Call> log;

    void record(const char* segment, u16 pc, int words, std::function<u16()> result = {}) {
        h_.stand_in_args(segment, pc, [this, pc, words, result](const logic::Args& a) {
            namespace ram = logic::ram;
            Call c{pc, {}, h_.ram16(ram::text_cursor), h_.ram16(ram::text_attr),
                   h_.ram16(ram::text_attr2), h_.ram16(ram::bank_a_copy)};
            for (int k = words - 1; k >= 0; --k) c.args.push_back(t11rt::rw(u16(a.sp + 2 + 2 * k)));
            log.push_back(c);
            return result ? result() : t11rt::T.r[0];
        });
    }
    // The calls' addresses and stack words only.
    std::vector<std::pair<u16, std::vector<u16>>> calls() const {
        std::vector<std::pair<u16, std::vector<u16>>> v;
        for (const Call& c : log) v.emplace_back(c.pc, c.args);
        return v;
    }

private:
    testsupport::LogicHarness& h_;
};

}  // namespace bankbtest

namespace bankbtest {

// The park tables load_park reads, with values that name their entry: step layouts, the
// start_view words of layout i and park p (bank 0x2000), the threshold records, the park times
// and the countdown seconds (page A7).
struct ParkTables {
    static u8 layout(int step) { return u8(step % 6); }
    static u16 start_a(int i) { return u16(0x1000 + i); }
    static u16 start_b(int i) { return u16(0x2000 + i); }
    static u16 start_c(int p) { return u16(0x3000 + p); }
    static u8 start_d(int i) { return u8(0x40 + i); }
    static u8 start_e(int i) { return u8(0x80 + i); }
    static u8 record(int park, int step) { return u8((park + step) % 3); }
    static u8 threshold(int r, int k) { return u8(10 * r + k + 1); }
    static u8 park_time(int park, int step) { return u8(0x90 + 16 * park + step); }
    static u16 seconds(int park, int step) { return u16(100 * park + step); }

    static void put(testsupport::ProgramImage& image) {
        for (int s = 0; s <= 10; ++s) image.fixed8(u16(0xFE8F + s), layout(s));
        for (int i = 0; i < 24; ++i) {
            image.window16(0x2000, u16(0x5F66 + 2 * i), start_a(i));
            image.window16(0x2000, u16(0x5F96 + 2 * i), start_b(i));
            image.window8(0x2000, u16(0x5FCE + i), start_d(i));
            image.window8(0x2000, u16(0x5FE6 + i), start_e(i));
        }
        const u16 steps[4] = {0x5E83, 0x5E8D, 0x5EA1, 0x5E97};
        for (int p = 0; p < 4; ++p) {
            image.window16(0x2000, u16(0x5FC6 + 2 * p), start_c(p));
            for (int s = 0; s < 10; ++s) {
                image.window8(0x2000, u16(steps[p] + s), record(p, s));
                image.window16(0x3800, u16(0x55F4 + 2 * (10 * p + s)), seconds(p, s));
            }
        }
        for (int r = 0; r < 3; ++r) {
            image.window16(0x2000, u16(0x5E28 + 2 * r), u16(0x5D00 + 4 * r));
            image.window16(0x2000, u16(0x5E6C + 2 * r), u16(0x5D40 + 4 * r));
            for (int k = 0; k < 4; ++k) {
                if (k < 3) image.window8(0x2000, u16(0x5D00 + 4 * r + k), threshold(r, k));
                image.window8(0x2000, u16(0x5D40 + 4 * r + k), threshold(r, k));
            }
        }
        for (int s = 0; s < 10; ++s) {
            image.window8(0x2000, u16(0x5EAB + s), park_time(0, s));
            image.window8(0x2000, u16(0x5EB5 + s), park_time(1, s));
        }
    }
};

}  // namespace bankbtest
