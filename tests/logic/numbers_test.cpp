// The shared number printer in both fonts: digits, fillers, separators and field widths.
#include "logic/ram_map.h"
#include "support/logic_harness.h"

#include <gtest/gtest.h>

namespace {

using t11rt::T;
using testsupport::LogicHarness;
namespace ram = logic::ram;

constexpr u16 PRINT_SMALL = 0xBA96, PRINT_LARGE = 0xBA9A;
constexpr u16 PUT_SMALL_CHAR = 0x8C12, DRAW_LARGE_CHAR = 0x8B52, DRAW_BIG_CHAR = 0x8C56;

// What the drawing routines were asked for, one character each: small font as itself ('_'
// for the filler), large characters ',' as ';' and the filler as '~', big digits as digits.
// A large character drawn one cell back from where the last one ended shows as '<'.
struct Numbers : testing::Test {
    LogicHarness h;
    std::string out;
    u16 expected_cursor = 0;

    void SetUp() override {
        // The power table 10^0 .. 10^9 (high word first) and the word after it.
        u32 p = 1;
        for (int k = 0; k < 10; ++k, p *= 10) {
            h.image.fixed16(u16(0xBA6A + 4 * k), u16(p >> 16));
            h.image.fixed16(u16(0xBA6C + 4 * k), u16(p));
        }
        h.image.fixed_words(0xBA92, {0xFFFF, 0xFFFF});
        auto draw = [this](char zero, char comma, bool digits_as_is) {
            return [=, this] {
                const u16 cursor = h.ram16(ram::text_cursor);
                if (cursor != expected_cursor) out += '<';
                const u8 c = u8(T.r[0]);
                out += c == 0 ? zero : c == ',' ? comma : digits_as_is ? char(c) : '?';
                h.set_ram16(ram::text_cursor, u16(cursor + 2));
                expected_cursor = u16(cursor + 2);
                T.r[0] = 0x5555;  // the drawing routines leave R0 changed
            };
        };
        h.stand_in("F", PUT_SMALL_CHAR, draw('_', ',', true));
        h.stand_in("F", DRAW_LARGE_CHAR, draw('~', ';', false));
        h.stand_in("F", DRAW_BIG_CHAR, draw('?', '?', true));
    }

    std::string print(bool large, u32 value, u16 width, u16 minimum, u16 separators) {
        out.clear();
        h.set_ram16(ram::text_cursor, 0x2100);
        expected_cursor = 0x2100;
        h.board().select_video_page(3);
        T.r[6] = 0x0F00;
        for (int r = 1; r <= 5; ++r) T.r[r] = u16(0x1000 * r);
        h.push_args({u16(value), u16(value >> 16), width, minimum, separators});
        EXPECT_TRUE(h.call(large ? PRINT_LARGE : PRINT_SMALL).finished);
        EXPECT_EQ(T.r[6], 0x0F00 - 10);
        for (int r = 1; r <= 5; ++r) EXPECT_EQ(T.r[r], u16(0x1000 * r)) << r;
        EXPECT_EQ(h.board().video_page, 0);
        return out;
    }
};

TEST_F(Numbers, TableOfValuesWidthsFillersAndSeparators) {
    struct Case {
        bool large;
        u32 value;
        u16 width, minimum, separators;
        std::string printed;
    };
    const Case cases[] = {
        {false, 0, 5, 0, 0, "0____"},                 // left-aligned: fillers after the number
        {false, 42, 5, 0, 0, "42___"},
        {false, 42, 0x0105, 0, 0, "42" + std::string(259, '_')},  // the whole word 3 counts
        {false, 12345, 3, 1, 0, "345"},               // too wide: modulo 10^w, all digits
        {false, 10023, 3, 1, 0, "023"},
        {false, 1234567, 5, 1, 0, "34567"},           // 10^6 taken off, its high word borrows
        {false, 0xFFFFFFFF, 10, 0, 0, "4294967295"},  // at the word after the table: no modulo
        {false, 7, 3, 3, 0, "007"},
        {false, 7, 3, 2, 0, "_07"},
        {false, 1234567, 8, 1, 1, "_1,234,567"},
        {false, 42, 8, 1, 0, "________42"},           // extra fillers at the separator places
        {true, 42, 8, 1, 0, "~~~~~~42"},
        {true, 42, 8, 1, 1, "~~<~~~~<~~42"},          // a filler at a separator place: one back
        {true, 1234567, 8, 1, 1, "~1;234;567"},
        {false, 7, 0, 0, 0, "0"},                     // w = 0: one '0'
        {false, 1234567890, 10, 0, 1, "1,234,567,890"},
        {false, 905, 12, 0, 0, "905_________"},       // width 12: ten digits at most
        {true, 5, 4, 0, 1, "5~~~"},
        {false, 0, 3, 1, 0, "__0"},
        {false, 100000, 10, u16(-2), 0, "______100000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.large ? "large " : "small ") << c.value << " w "
                                        << c.width << " f " << s16(c.minimum) << " sep " << c.separators);
        EXPECT_EQ(print(c.large, c.value, c.width, c.minimum, c.separators), c.printed);
    }
}

// A width of 10 compares the value with the four bytes after the table: at or above them,
// leading zeros print as '0' instead of fillers.
TEST_F(Numbers, WidthTenAtTheWordAfterTheTablePrintsEveryDigit) {
    h.image.fixed_words(0xBA92, {0, 0});
    EXPECT_EQ(print(false, 42, 10, 1, 0), "0000000042");
    EXPECT_EQ(print(false, 42, 10, 1, 1), "0,000,000,042");
}

TEST_F(Numbers, SweepOfTheSmallPrinter) {
    testsupport::SweepOptions o;
    o.setup = [this] {
        h.set_ram16(ram::text_cursor, 0x2100);
        T.r[6] = 0x0F00;
        h.push_args({u16(123456), u16(123456 >> 16), 8, 1, 1});
    };
    o.irq.body = [this] { h.set_ram16(0x0700, u16(h.ram16(0x0700) + 1)); };
    auto sweep = h.sweep(PRINT_SMALL, o);
    ASSERT_TRUE(sweep.plain.finished);
    testsupport::Ignore ignore;
    ignore.ram = {{0x0700, 0x0701}};
    testsupport::expect_sweep_unchanged(sweep, ignore);
}

}  // namespace

namespace {

// The two registration functions hand out one table each, the same at every call.
TEST(Registration, MiddleAndHighTablesAreBuiltOnce) {
    int a = 0, b = 0;
    const logic::Routine* first = logic::routines_fmid(a);
    EXPECT_EQ(logic::routines_fmid(b), first);
    EXPECT_EQ(a, b);
    EXPECT_GE(a, 18);
    EXPECT_LE(a, 34);
    const int middle = a;
    const logic::Routine* high = logic::routines_fhigh(a);
    EXPECT_EQ(logic::routines_fhigh(b), high);
    EXPECT_GE(a, 3);
    EXPECT_LE(a, 45);
    for (int i = 0; i < middle; ++i) EXPECT_NE(first[i].fn == nullptr, first[i].fn_void == nullptr) << i;
}

}  // namespace
