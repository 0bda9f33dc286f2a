/*
 * Feeds the input to a Python model and compares the lines it prints with the results already
 * collected in got, stopping early if the model cannot be run or prints too many lines.
 */
#include "support/model_check.h"

#include "support/files.h"

#include <gtest/gtest.h>

#include <sstream>

namespace testsupport {

void expect_model_frames(std::string const& script, std::string const& input,
                         std::vector<std::string> const& got, int shown) {
    TempDir dir;
    ASSERT_TRUE(write_text(dir.file("input.txt"), input));
    std::string want;
    ASSERT_EQ(run_python(script, {dir.file("input.txt")}, &want), 0);
    std::istringstream lines(want);
    std::string line;
    size_t k = 0;
    int mismatches = 0;
    while (std::getline(lines, line)) {
        ASSERT_LT(k, got.size());
        // The count rises for every differing line, while only the first few are printed; the
        // final check still sees them all.
        if (line != got[k] && ++mismatches <= shown)
            ADD_FAILURE() << "frame " << k << "\n routine " << got[k] << "\n model   " << line;
        ++k;
    }
    EXPECT_EQ(k, got.size());
    EXPECT_EQ(mismatches, 0);
}

}  // namespace testsupport
