// Palette capture with the real main and sound programs on the synthetic GameWorld: the levels
// that attract mode reaches are recorded with the colours the game loaded, and the cache file
// written from them reads back the same.
#include "editor/editor.h"
#include "support/files.h"
#include "support/game_world.h"

#include <gtest/gtest.h>

namespace {

TEST(EdCaptureWorld, AttractLevelsAreRecordedAndCached) {
    testsupport::GameWorld world;
    PaletteCapture c;
    c.start(world.rom);
    // The town (level 0 from power-on) and the first picture screen (level 6) come within the
    // first 400 frames.
    while (!c.done && c.frames < 400 && c.palettes.size() < 2) c.step();
    ASSERT_EQ(c.palettes.count(0), 1u);
    ASSERT_EQ(c.palettes.count(6), 1u);
    // The picture screen shows the text colours GameWorld gives pens 64-95.
    std::array<u16, 256> const& p = c.palettes[6].palette;
    EXPECT_EQ(p[65], 0xFFFF);
    EXPECT_EQ(p[66], 0xFF0F);
    EXPECT_EQ(p[67], 0x0FFF);

    testsupport::TempDir dir;
    std::string path = dir.file("kyx_palettes.bin");
    c.save(path);
    std::map<int, CapturedInfo> read;
    ASSERT_TRUE(PaletteCapture::read_cache(path, read));
    ASSERT_EQ(read.size(), c.palettes.size());
    for (auto const& [level, info] : c.palettes) EXPECT_EQ(read[level].palette, info.palette) << level;
}

}  // namespace
