#include "support/game_world_over.h"

#include "support/game_world_sprites.h"

#include "support/logic_harness.h"
#include "support/main_image.h"

namespace testsupport {
namespace {

constexpr u16 PAGE_B6 = 0x2800, PAGE_B1 = 0x1C00;

std::vector<u16> script(std::vector<u16> words, std::vector<u16> const& commands = {}) {
    words.insert(words.end(), commands.begin(), commands.end());
    words.push_back(0xFFFF);
    return words;
}

}  // namespace

void place_game_over_screens(RomSet& rom) {
    ProgramImage image(rom);
    // Each block fits below the next one of the page, and an end word just below it (where
    // that word is free) closes whatever script of the page runs on into it.
    MainImage raw(rom);
    auto words = [&](u16 at, std::vector<u16> const& w) {
        u32 below = MainImage::window_offset(PAGE_B6, static_cast<u16>(at - 2));
        if (raw.get16(below) == 0) raw.put16(below, 0xFFFF);
        image.window_words(PAGE_B6, at, w);
    };
    words(0x7708, script(message_box(30, 20, 3, 24)));  // the continue offer
    words(0x76E0, script(message_box(16, 20, 3, 24)));  // game over
    words(0x76E8, script(message_box(24, 20, 3, 24)));  // cash into points
    words(0x78EC, script(message_box(26, 20, 3, 24)));  // game over, further text
    words(0x78F8, script(message_box(20, 4, 3, 56)));   // closing screen
    words(0x78D2, script(message_box(4, 4, 3, 56)));    // entry screen of a two-player game
    words(0x78DC, script(message_box(40, 4, 3, 56)));   // entry prompts
    words(0x78C8, script(message_box(44, 4, 3, 56)));
    words(0x78E6, message_box(2, 56, 3, 6));            // countdown box
    // The result screen after a game or a park turn, and its texts of a two-player game.
    words(0x769E, script(message_box(10, 20, 3, 24)));
    words(0x76B0, script(message_box(14, 20, 3, 24)));
    for (u16 at : {0x7724, 0x772E, 0x773C, 0x7746, 0x774E, 0x775A, 0x7766}) words(at, script(message_box(36, 4, 3, 56)));
    for (int r = 0; r < 15; ++r)
        image.window16(PAGE_B1, static_cast<u16>(0x7FB8 + 2 * r), static_cast<u16>(hiscore_row(r) * 128 + HISCORE_COL * 2));
}

}  // namespace testsupport
