// Map view streaming on the level world: the real view set-up, strip streamer and half-block
// decoder against the level-data library's decoding of the cells the camera must show.
#include "support/stream_world.h"

#include <gtest/gtest.h>

namespace {

namespace ram = logic::ram;
using testsupport::StreamWorld;

struct Leg {
    int frames, dx, dy;
};

void scroll(StreamWorld& w, std::initializer_list<Leg> legs, std::vector<int>* rows_seen = nullptr) {
    int n = 0;
    for (const Leg& leg : legs)
        for (int f = 0; f < leg.frames; ++f, ++n) {
            ASSERT_TRUE(w.frame(leg.dx, leg.dy)) << "frame " << n;
            ASSERT_EQ(w.mismatches(), std::vector<std::string>{}) << "frame " << n;
            if (rows_seen) rows_seen->push_back(s8(w.h.ram8(ram::map_row)));
        }
}

TEST(BankAStreamWorld, TheTownStreamsAcrossItsWrap) {
    StreamWorld w;
    ASSERT_TRUE(w.init_view(0, 2, 17).finished);
    EXPECT_EQ(w.mismatches(), std::vector<std::string>{});
    EXPECT_EQ(w.h.ram8(ram::map_row), 21);
    std::vector<int> rows;
    // Down and right over the bottom row's wrap to row 0, back up across it, then left.
    scroll(w, {{40, 0x1C0, 0x2C0}, {40, -0x100, -0x300}, {30, -0x200, 0x80}}, &rows);
    auto at = [&rows](int a, int b) { return std::find(rows.begin(), rows.end(), a) < std::find(rows.begin(), rows.end(), b); };
    EXPECT_TRUE(at(23, 0));
    EXPECT_NE(std::find(rows.begin() + 40, rows.end(), 23), rows.end());  // wrapped back up
}

TEST(BankAStreamWorld, AParkLayoutStreams) {
    StreamWorld w;
    ASSERT_TRUE(w.init_view(2, 2, 2).finished);
    EXPECT_EQ(w.h.ram8(ram::map_stride), StreamWorld::PARK_STRIDE);
    EXPECT_EQ(w.mismatches(), std::vector<std::string>{});
    scroll(w, {{20, 0x300, 0x200}, {24, -0x380, -0x300}, {10, 0x7FF, 0}});
}

}  // namespace
