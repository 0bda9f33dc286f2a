// The mod-file reader built with the undefined-behaviour sanitizer, which ends the test program
// at an undefined operation: empty chunks, whose buffers are null, load with nothing copied.
#include "data/leveldata.h"
#include "support/files.h"

#include <gtest/gtest.h>

namespace {

void put_u32(std::vector<u8>& out, u32 v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<u8>(v >> (8 * i)));
}

TEST(ModFileChecked, EmptyChunksLoadWithNothingCopied) {
    std::vector<u8> file = {'k', 'y', 'x', 'M', 'O', 'D', '0', '1'};
    put_u32(file, 0x90000);
    put_u32(file, 0xA0000009);  // the bases
    put_u32(file, 3);
    put_u32(file, 0x90000);  // an empty chunk between two others
    put_u32(file, 0);
    put_u32(file, 0x10);
    put_u32(file, 1);
    file.push_back(0xFF);
    put_u32(file, 0x20);  // and one at the file's end
    put_u32(file, 0);
    testsupport::TempDir dir;
    ASSERT_TRUE(testsupport::write_bytes(dir.file("empty.kyxmod"), file));

    ModPatch p;
    std::string err;
    ASSERT_TRUE(p.load(dir.file("empty.kyxmod"), err)) << err;
    ASSERT_EQ(p.chunks.size(), 3u);
    EXPECT_EQ(p.chunks[0].offset, 0x90000u);
    EXPECT_TRUE(p.chunks[0].bytes.empty());
    EXPECT_EQ(p.chunks[1].bytes, std::vector<u8>{0xFF});
    EXPECT_EQ(p.chunks[2].offset, 0x20u);
    EXPECT_TRUE(p.chunks[2].bytes.empty());
}

}  // namespace
