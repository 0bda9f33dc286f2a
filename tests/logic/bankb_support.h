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
