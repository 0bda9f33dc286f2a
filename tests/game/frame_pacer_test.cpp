// The shared frame pacer's deadlines, on a made-up clock.
#include "game/frame_pacer.h"

#include <gtest/gtest.h>

// The first pass starts the count, a pass that ran late is followed by shorter waits until they
// are on time, a stall of more than 8 periods starts the count afresh.
TEST(FramePacer, HoldsPassesToTheFramePeriod) {
    u64 const F = FramePacer::FRAME_NS, ms = 1000000, t = 5000 * ms;
    struct Step {
        u64 now, wait;
    } const steps[] = {
        {t, 0},                               // the first pass: the next one is due at once
        {t + 4 * ms, F - 4 * ms},             // a pass of 4 ms waits for the rest of its period
        {t + 2 * F + 3 * ms, 0},              // 3 ms late: no wait
        {t + 2 * F + 8 * ms, F - 8 * ms},     // and the next catches up
        {t + 3 * F + 1000 * ms, 0},           // a stall of a second
        {t + 3 * F + 1002 * ms, F - 2 * ms},  // counts from where it ended
    };
    FramePacer pacer;
    for (Step const& s : steps) EXPECT_EQ(pacer.wait(s.now), s.wait) << (s.now - t) / ms;
}
