// The self-test run by --selftest.
#include "animator/animator.h"

#include <cstdio>

namespace anim {

int run_selftest(std::string const& /*rom_dir*/) {
    std::fputs("self-test: not available in this build\n", stderr);
    return 1;
}

}  // namespace anim
