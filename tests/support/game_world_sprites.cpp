#include "support/game_world_sprites.h"

#include "support/logic_harness.h"
#include "support/selftest_world.h"
#include "support/text_world.h"

#include <cstdio>
#include <string>

namespace testsupport {
namespace {

namespace tw = TextWorld;

constexpr u16 PAGE_A7 = 0x3800, PAGE_B3 = 0x3C00, PAGE_B6 = 0x2800, PAGE_B1 = 0x1C00;

// Tile-block run continuations of modes 0-3 (offsets from F:EBA6).
constexpr u16 BLOCK_RUNS[4] = {0, 22, 6, 18};

// The strings of the attract table and the hint table.
void place_strings(ProgramImage& image) {
    std::vector<TextString> attract;
    for (int n = 0; n < 0x7A; ++n) {
        char name[8];
        std::snprintf(name, sizeof name, "S%02X", n);
        if (n == TIME_UP_STRING)
            attract.push_back({static_cast<u16>(TIME_UP_ROW * 128 + TIME_UP_COL * 2), TIME_UP_TEXT});
        else if (n >= 1 && n <= 7)
            attract.push_back({static_cast<u16>(attract_title_row(n) * 128 + attract_title_col(n) * 2), ATTRACT_TITLES[n]});
        else
            attract.push_back({static_cast<u16>((2 + n % 40) * 128 + (40 + 8 * (n / 40)) * 2), name});
    }
    tw::strings(image, 0x5AC8, 0x5000, attract);
    std::vector<TextString> messages = {{static_cast<u16>(attract_title_row(1) * 128 + 16), FOURTH_CYCLE_TITLE}};
    for (TextString const& m : message_strings()) messages.push_back(m);
    tw::strings(image, MESSAGE_TABLE, 0x5600, messages);
}

// Text scripts of page B6: a box (or the box of a neighbouring descriptor, where the attract
// code's addresses overlap), then string commands, closed by 0xFFFF.
void place_scripts(ProgramImage& image) {
    auto words = [&](u16 at, std::vector<u16> const& w) { image.window_words(PAGE_B6, at, w); };
    auto cat = [](std::vector<u16> a, std::vector<u16> const& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    // The game's other scripts of this page (hints, messages) are zero words, which run as
    // string commands: an end word just below each block here keeps them out of it.
    for (u16 at : {u16(0x75E8), u16(0x76FA), u16(0x770E), u16(0x789E), u16(0x790E)}) words(at, {0xFFFF});
    // 78A0 and 78A6: the two boxes every attract step draws. 78A8, the picture text, starts
    // with the rows and columns of 78A6 as its box position; 78AC (the town start) with the
    // picture's two commands: a box at row 2, column 56, out of the way of the play screens.
    words(0x78A0, message_box(20, 8, 3, 3));
    words(0x78A6, {static_cast<u16>(1 * 128 + 2 * 2)});  // box at row 1, column 2: rows 4, columns 18
    words(0x78A8, {0x1204, 0x2803, 0x0170, 0x0001, 0xFFFF});
    words(0x78B4, cat(message_box(16, 4, 4, 40), {0x0003, 0xFFFF}));                   // score-step text
    words(0x7910, cat(message_box(4, 4, 4, 40), {0x0000, 0xFFFF}));                    // fourth cycle
    words(0x76FC, message_box(20, 20, 3, 12));                                         // countdown box
    words(0x75EA, cat(message_box(24, 20, 3, 12), {0xFFFF}));                          // two players
    words(0x7710, cat(message_box(0, 0, 3, 30), {0x0003, 0xFFFF}));                    // score table
    words(0x7718, cat(message_box(0, 32, 3, 30), {0xFFFF}));
    words(0x771E, cat(message_box(44, 0, 3, 64), {0xFFFF}));
    for (int n = 0; n < 4; ++n) {
        u16 at = static_cast<u16>(0x7920 + 16 * n);
        words(at, cat(message_box(4, 4, 4, 40), {static_cast<u16>(4 + n), 0xFFFF}));
        image.window16(PAGE_A7, static_cast<u16>(0x5672 + 2 * n), at);
    }
    // Rows of the score table (bank B1): entry i at row 4 + i (first table), then the second
    // table in the right half.
    for (int i = 0; i < 30; ++i)
        image.window16(PAGE_B1, static_cast<u16>(0x7F7C + 2 * i),
                       static_cast<u16>((4 + i % 15 * 2) * 128 + (i < 15 ? 4 : 36) * 2));
}

}  // namespace

void place_attract_screens(RomSet& rom) {
    ProgramImage image(rom);
    for (int m = 0; m < 4; ++m) image.fixed16(static_cast<u16>(0xFF0A + 2 * m), BLOCK_RUNS[m]);
    // Colour sets the picture and score screens load (bank B1): sprite sets 0 and 2 red (colour
    // 14, the pictures' corner mark, a darker red), text set 1 white, colour 0 of each black.
    for (int j = 0; j < 15; ++j) {
        u16 red = j == 1 ? 0xF008 : 0xF00F;
        image.window16(PAGE_B1, static_cast<u16>(0x7F0C + 2 * j), red);
        image.window16(PAGE_B1, static_cast<u16>(0x7F4C + 2 * j), red);
    }
    image.window_words(PAGE_B1, 0x7F74, {0x0000, 0xFFFF, 0xFFFF, 0xFFFF});
    // Attract steps: picture 0x60A8, score 0x611A, demo 0x618C as offsets from 0x60A8.
    image.window_words(PAGE_B3, 0x6546, {0x0000, 0x0072, 0x00E4});
    place_strings(image);
    place_scripts(image);
}

}  // namespace testsupport
