// Script files of a scripted run: lines that do not parse are refused with their line number.
#include "game/run_script.h"
#include "support/files.h"

#include <gtest/gtest.h>

namespace {

TEST(RunScriptFile, BadLinesAreRefusedWithTheirNumber) {
    testsupport::TempDir dir;
    std::string const path = dir.file("script.txt");
    struct Case {
        char const* text;
        char const* error;  // empty: the script loads
    } const cases[] = {
        {"-5 quit\n", ":1: not an item"},
        {"10 coin1 1\n99999999999999999999999 quit\n", ":2: not an item"},  // past the integer range
        {"-99999999999999999999999 quit\n", ":1: not an item"},
        {"9223372036854775807 quit\n", ""},  // the largest frame number there is
        {"12x quit\n", ":1: not an item"},
        {"10 coin3 1\n", ":1: not an item"},
        {"10 spin inf\n", ":1: not a finite number of degrees"},
    };
    for (Case const& c : cases) {
        ASSERT_TRUE(testsupport::write_text(path, c.text));
        RunScript s;
        std::string err;
        bool loaded = s.load(path, err);
        EXPECT_EQ(loaded, !*c.error) << c.text;
        if (*c.error) {
            EXPECT_EQ(err, path + c.error) << c.text;
        }
    }
}

}  // namespace
