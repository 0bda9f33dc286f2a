// The palette cache of the settings folder as a FIFO: refused without waiting for a writer, so
// the editor captures the colours again.
#include "editor/editor.h"
#include "support/files.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

TEST(PaletteCacheFile, AFifoIsRefusedWithoutWaiting) {
    testsupport::TempDir dir;
    std::string const fifo = dir.file("kyx_palettes.bin");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    std::map<int, CapturedInfo> read;
    bool ok = true;
    EXPECT_TRUE(testsupport::returns_despite_fifo(fifo, [&] { ok = PaletteCapture::read_cache(fifo, read); }));
    EXPECT_FALSE(ok);
    EXPECT_TRUE(read.empty());
}

}  // namespace
