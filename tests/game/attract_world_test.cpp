// Attract mode of the whole machine on GameWorld, from power-on: the first cycle's picture
// screen (its objects, boxes and titles) and the set-up of the demo that follows it.
// KYX_KEEP_GAME=<folder> keeps the screenshots.
#include "support/files.h"
#include "support/game_world.h"
#include "support/game_world_sprites.h"
#include "support/text_world.h"

#include "logic/ram_map.h"
#include "runtime/nativemachine.h"

#include <gtest/gtest.h>
#include <png.h>

#include <cstdlib>
#include <filesystem>
#include <memory>

namespace {

namespace ram = logic::ram;
namespace tw = testsupport::TextWorld;

class AttractScreens : public testing::Test {
protected:
    static inline testsupport::GameWorld* world = nullptr;
    static inline std::unique_ptr<NativeMachine> machine;
    static inline long frames = 0;

    static void SetUpTestSuite() {
        world = new testsupport::GameWorld;
        machine = std::make_unique<NativeMachine>(world->rom);
        machine->reset();
    }
    static void TearDownTestSuite() {
        machine.reset();
        delete world;
        world = nullptr;
    }

    // Runs the machine on to frame n since power-on.
    static void run_to(long n) {
        for (; frames < n; ++frames) machine->run_frame();
    }
    static u8 ram8(u16 a) { return machine->board.main_ram[a]; }
    static u16 cell(int row, int col) { return machine->board.alpha_ram[row * 64 + col]; }
    static bool large_text_at(int row, int col, std::string const& text, u16 attr) {
        for (size_t i = 0; i < text.size(); ++i) {
            std::array<u16, 4> c = tw::large_cells(text[i], attr);
            int x = col + 2 * static_cast<int>(i);
            if (cell(row, x) != c[0] || cell(row, x + 1) != c[1] || cell(row + 1, x) != c[2] || cell(row + 1, x + 1) != c[3])
                return false;
        }
        return true;
    }

    // The picture as RGB words, written as a PNG where KYX_KEEP_GAME names a folder.
    static std::vector<u32> picture(std::string const& name) {
        std::vector<u32> px(Board::WIDTH * Board::HEIGHT);
        machine->board.frame_rgb(px.data());
        if (char const* keep = std::getenv("KYX_KEEP_GAME")) {
            std::filesystem::create_directories(keep);
            std::vector<u8> rgb;
            for (u32 p : px) rgb.insert(rgb.end(), {u8(p >> 16), u8(p >> 8), u8(p)});
            png_image img{};
            img.version = PNG_IMAGE_VERSION;
            img.width = Board::WIDTH;
            img.height = Board::HEIGHT;
            img.format = PNG_FORMAT_RGB;
            EXPECT_TRUE(png_image_write_to_file(&img, (std::string(keep) + "/" + name).c_str(), 0, rgb.data(), 0, nullptr));
        }
        return px;
    }
    static u32 at(std::vector<u32> const& px, int x, int y) { return px[size_t(y) * Board::WIDTH + size_t(x)] & 0xFFFFFF; }
};

// Frame 250: the picture step of the first cycle (screen 1 over level 6): the three screen
// objects shown with one sprite piece each, both attract boxes, the picture's box and its two
// titles, and the credit lines, for 180 frames.
TEST_F(AttractScreens, FirstCycleShowsThePicture) {
    run_to(250);
    EXPECT_EQ(ram8(ram::game_state), 4);
    EXPECT_EQ(ram8(ram::level), 6);
    EXPECT_EQ(ram8(ram::attract_cycle), 1);
    for (int s = 0; s < 3; ++s) {
        EXPECT_EQ(ram8(ram::obj_type.at(s)), 1 + s) << s;
        EXPECT_EQ(ram8(ram::obj_sprite_req.at(s)), 1) << s;
        EXPECT_TRUE(ram8(ram::obj_flags.at(s)) & 0x80) << s;
    }
    EXPECT_EQ(ram8(ram::obj_type.at(3)), 0);
    for (int n : {1, 2})
        EXPECT_TRUE(large_text_at(testsupport::attract_title_row(n), testsupport::attract_title_col(n),
                                  testsupport::ATTRACT_TITLES[n], 0xE000)) << n;
    EXPECT_EQ(cell(36, 2), 0xE110);  // the picture's box, top left
    EXPECT_EQ(cell(42, 2), 0xE110);  // attract box 0x78A0
    EXPECT_EQ(cell(1, 2), 0xE110);   // attract box 0x78A6
    std::vector<u32> px = picture("picture.png");
    EXPECT_EQ(at(px, 300, 150), 0u);  // the empty playfield of level 6
    EXPECT_NE(at(px, 8 * 8 + 3, 8 * 10 + 3), 0u);  // a glyph box of the first title
}

// Frame 400: the picture's time has run out and, in this odd cycle, the demo step follows at
// once: demo 1 over the town with the stage byte 9.
TEST_F(AttractScreens, PictureGivesWayToTheDemo) {
    run_to(400);
    EXPECT_EQ(ram8(ram::game_state), 4);
    EXPECT_EQ(ram8(ram::level), 0);
    EXPECT_EQ(ram8(ram::stage), 9);
    picture("demo.png");
}

}  // namespace
