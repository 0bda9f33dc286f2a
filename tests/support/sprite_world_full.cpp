#include "support/sprite_world.h"

namespace testsupport {

void SpriteBuilder::add_full_sample() {
    add_sample();

    // Pictures 1-64 solid in pen 0, so every frame made here draws the same opaque square.
    std::vector<u8>& objects = image.rom().object_rom;
    size_t const half = objects.size() / 2;
    for (size_t i = 64; i < 65 * 64; ++i) objects[i] = objects[half + i] = 0;

    FrameSpec risen = simple_frame(3, -8 + 6);
    risen.shared_y = 3;
    put_frame(image, SAMPLE_JUMP_HELMET, risen);

    // "skater riding on slopes": 20 tables of 16 directions, helmet copies beside them.
    std::vector<u16> body = frames(16), helmet = frames(16);
    for (int k = 0; k < 20; ++k) {
        u16 base = static_cast<u16>(0x4030 + 32 * k);
        words(base, body);
        words(static_cast<u16>(base + HELMET_COPY), helmet);
    }

    // 100 one-frame lists closed by a jump back to their start: 96 in "skateboard", 4 in
    // "skateboard tricks".
    u16 shown = frame();
    std::vector<u16> starts;
    for (u16 a = 0x4F84; a + 4 <= 0x5104; a = static_cast<u16>(a + 4)) starts.push_back(a);
    for (u16 a = 0x4E3C; starts.size() < 100; a = static_cast<u16>(a + 4)) starts.push_back(a);
    for (u16 a : starts) list(a, {shown}, 0);

    // Five runs of 16 pointers to them, each run ended by a zero word.
    u16 const runs[5] = {0x5414, 0x5436, 0x5458, 0x547C, 0x549E};
    for (int k = 0; k < 5; ++k)
        words(runs[k], std::vector<u16>(starts.begin() + 16 * k, starts.begin() + 16 * (k + 1)));
}

}  // namespace testsupport
