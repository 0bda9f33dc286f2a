// The bank sequences of the high fixed program: their effects, costs and sync addresses, and
// the copy-before-register order under an interrupt that pages the windows from the copies.
#include "logic/bank_steps.h"
#include "support/logic_harness.h"

#include <gtest/gtest.h>

namespace {

using namespace logic::op;
using testsupport::LogicHarness;
namespace ram = logic::ram;

struct BankStepsRun {
    std::vector<u16> syncs;
    s64 cycles;
};

// Runs `body` as a routine at F:9000 (ending in RTS at `end`) with a one-cycle budget.
BankStepsRun run_at_9000(LogicHarness& h, std::function<void()> body, u16 end) {
    h.stand_in("F", 0x9000, [body, end] {
        body();
        resume_at(end);
        rts();
    });
    BankStepsRun r;
    testsupport::MainOptions o;
    o.budget = 1;
    o.refill = 1;
    o.on_yield = [&](int) { r.syncs.push_back(T.r[7]); };
    T.r[6] = 0x0F00;
    const auto run = h.call(0x9000, o);
    EXPECT_TRUE(run.finished);
    r.cycles = run.cycles - RTS_CYCLES;
    r.syncs.pop_back();  // the return
    return r;
}

TEST(FhighBankSteps, TypeBanksPagesTheTypeDataCopiesFirst) {
    LogicHarness h;
    h.select_banks(0x1800, 0x3C00);
    T.psw = t11rt::PSW_C | t11rt::PSW_N;
    const auto r = run_at_9000(h, [] { type_banks(0x9000); }, 0x9014);
    EXPECT_EQ(r.syncs, (std::vector<u16>{0x9004, 0x9008, 0x900C, 0x9010, 0x9014}));
    EXPECT_EQ(r.cycles, 27 + 27 + 18 + 27 + 27);
    EXPECT_EQ(T.r[0], 0x0400);
    EXPECT_EQ(h.ram16(ram::bank_a_copy), 0);
    EXPECT_EQ(h.ram16(ram::bank_b_copy), 0x0400);
    EXPECT_EQ(h.board().banks[0], Board::bank_from_word(0));
    EXPECT_EQ(h.board().banks[1], Board::bank_from_word(0x0400));
    EXPECT_EQ(T.psw & 0xF, 0);  // the CLRs clear C, the moves keep it; N Z from 0x0400
}

TEST(FhighBankSteps, SaveThenBackRestoresCopiesAndRegisters) {
    LogicHarness h;
    h.select_banks(0x1000, 0x1400);
    const auto r = run_at_9000(h, [] {
        banks_save(0x9000, 3, 4);
        select_bank_a(0x9008, 0x2400);
        select_bank_b(0x9014, 0x2800);
        banks_back(0x9020, 3, 4);
    }, 0x9034);
    EXPECT_EQ(r.syncs, (std::vector<u16>{0x9004, 0x9008, 0x900C, 0x9010, 0x9014, 0x9018, 0x901C,
                                         0x9020, 0x9024, 0x9028, 0x902E, 0x9034}));
    EXPECT_EQ(r.cycles, 24 + 24 + 2 * (18 + 27 + 27) + 27 + 27 + 39 + 39);
    EXPECT_EQ(T.r[3], 0x1000);
    EXPECT_EQ(T.r[4], 0x1400);
    EXPECT_EQ(h.ram16(ram::bank_a_copy), 0x1000);
    EXPECT_EQ(h.ram16(ram::bank_b_copy), 0x1400);
    EXPECT_EQ(h.board().banks[0], Board::bank_from_word(0x1000));
    EXPECT_EQ(h.board().banks[1], Board::bank_from_word(0x1400));
}

// A handler that pages both windows from the copies, taken at every sync point: the end state
// never changes, and one taken after the second copy store finds the copies back while the
// registers still show the borrowed pages.
TEST(FhighBankSteps, InterruptPagingFromTheCopiesKeepsTheIntendedBanks) {
    LogicHarness h;
    h.stand_in("F", 0x9000, [] {
        banks_save(0x9000, 1, 2);
        select_bank_a(0x9008, 0x2400);
        select_bank_b(0x9014, 0x2800);
        banks_back(0x9020, 1, 2);
        type_banks(0x9034);
        resume_at(0x9048);
        rts();
    });
    int early = 0;
    testsupport::SweepOptions o;
    o.setup = [&] {
        h.select_banks(0x1000, 0x1400);
        T.r[6] = 0x0F00;
    };
    o.irq.body = [&] {
        Board& b = h.board();
        if (t11rt::rw(T.r[6]) == 0x9028) {
            ++early;
            EXPECT_EQ(h.ram16(ram::bank_a_copy), 0x1000);
            EXPECT_EQ(h.ram16(ram::bank_b_copy), 0x1400);
            EXPECT_EQ(b.banks[0], Board::bank_from_word(0x2400));
            EXPECT_EQ(b.banks[1], Board::bank_from_word(0x2800));
        }
        b.banks[0] = Board::bank_from_word(h.ram16(ram::bank_a_copy));
        b.banks[1] = Board::bank_from_word(h.ram16(ram::bank_b_copy));
    };
    const auto sweep = h.sweep(0x9000, o);
    EXPECT_EQ(sweep.plain.yields, 18);
    EXPECT_EQ(early, 1);
    testsupport::expect_sweep_unchanged(sweep, {});
    EXPECT_EQ(sweep.plain_state.banks[0], Board::bank_from_word(0));
    EXPECT_EQ(sweep.plain_state.banks[1], Board::bank_from_word(0x0400));
}

}  // namespace
