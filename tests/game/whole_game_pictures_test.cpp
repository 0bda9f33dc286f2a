// What the whole game draws on GameWorld, judged from its screenshots by python3: at named
// moments of attract mode and of play an object's sprite stands where the object is (its
// frame's own decoded picture found in the frame at the object's screen position), and the
// town's tiles are drawn at the scroll position.
#include "whole_game_fixture.h"

#include "support/game_world_pictures.h"

#include "data/sprites.h"

namespace {

using namespace wholegame;

// Object slot arrays of main RAM (words by slot).
constexpr u16 OBJ_ANIM = 0x03B0, OBJ_SCREEN_X = 0x0630, OBJ_SCREEN_Y = 0x0670;
constexpr int FIGURE = 2;  // the skater's figure; slot 0 of a picture screen holds type 1
// Pixels a sprite may stand off the place its object's RAM gives at the end of the frame: the
// sprite lists are built from the positions of the frame's earlier interrupts.
constexpr int SLACK = 3;

u16 word(std::vector<u8> const& ram, u16 a) { return static_cast<u16>(ram[a] | ram[a + 1] << 8); }

class WholeGamePictures : public WholeGame {
protected:
    static inline sprites::SpriteSet* set = nullptr;
    static inline GfxSet* gfx = nullptr;

    static void SetUpTestSuite() {
        WholeGame::SetUpTestSuite();
        set = new sprites::SpriteSet;
        std::string err;
        ASSERT_TRUE(set->load(world->rom, err)) << err;
        gfx = new GfxSet;
        gfx->decode(world->rom);
    }
    static void TearDownTestSuite() {
        delete set;
        delete gfx;
        set = nullptr;
        gfx = nullptr;
        WholeGame::TearDownTestSuite();
    }

    // The frame `slot` shows in the RAM dump `ram` is written as a picture file beside the
    // screenshot `shot`, and sprite_at.py looks for it where the motion-object hardware puts
    // the object: x = screen x / 64 + the frame's x, the bottom edge of its columns at minus
    // screen y / 64 less their y bytes (nine bits of line).
    std::string judge(std::string const& shot, std::vector<u8> const& ram, int slot, u16* frame_word = nullptr) {
        u16 anim = word(ram, static_cast<u16>(OBJ_ANIM + 2 * slot));
        u16 f = set->anim_view().w(anim);
        if (frame_word) *frame_word = f;
        sprites::Frame const* frame = set->frame(f);
        if (!frame) return "no frame at " + std::to_string(f) + " (animation word " + std::to_string(anim) + ")";
        std::vector<u32> px = set->render(*gfx, *frame, set->play_palettes);
        int w = frame->right - frame->left, h = frame->bottom - frame->top;
        std::string text = std::to_string(w) + " " + std::to_string(h) + "\n";
        for (u32 p : px) {
            char hex[12];
            std::snprintf(hex, sizeof hex, "%08X\n", p);
            text += hex;
        }
        std::string picture = shot + ".frame.txt";
        EXPECT_TRUE(testsupport::write_text(picture, text));
        int x = (word(ram, static_cast<u16>(OBJ_SCREEN_X + 2 * slot)) >> 6 & 0x3FF) + frame->left;
        if (x > 639) x -= 1024;
        int origin = -(word(ram, static_cast<u16>(OBJ_SCREEN_Y + 2 * slot)) >> 6);
        int top = (origin + frame->top) & 0x1FF;
        if (top > 415) top -= 512;
        std::string result;
        testsupport::run_python("game/sprite_at.py", {shot, picture, std::to_string(x), std::to_string(top), std::to_string(SLACK)},
                                &result);
        return result;
    }
};

struct SpriteMoment {
    int frame;
    char const* name;
    int slot;
};

// Attract mode's first picture screen shows type 1 in slot 0; in play the skater's figure
// stands on his board before the kicks, then crouches and flies in the jump. (While he rolls
// between the kicks and the jump his figure crosses line 192, where the two sprite lists meet
// and the halves are built at different moments: the arcade's picture is torn there.)
TEST_F(WholeGamePictures, SpritesStandWhereTheirObjectsAre) {
    SpriteMoment const MOMENTS[] = {
        {250, "attract: the first picture screen's object", 0},
        {1950, "town: the skater waiting", FIGURE},
        {2004, "town: the skater crouching for the jump", FIGURE},
        {2012, "town: the skater in the air", FIGURE},
    };
    std::string script = rolling_start();
    for (SpriteMoment const& m : MOMENTS) {
        std::string f = std::to_string(m.frame);
        script += f + " png s" + f + ".png\n" + f + " ram s" + f + ".bin\n" + std::to_string(m.frame - 1) + " ram s" + f + "b.bin\n";
    }
    script += "2000 jump 1\n2010 jump 0\n2012 quit\n";
    GameRun r = run(script);
    expect_clean(r);
    for (SpriteMoment const& m : MOMENTS) {
        std::string f = std::to_string(m.frame);
        // The lists are built during the frame: from the positions and the animation word the
        // frame before it ended with, or, when nothing moved in between, its own.
        std::string verdict;
        u16 frame = 0;
        for (char const* dump : {"b.bin", ".bin"}) {
            std::vector<u8> ram = testsupport::read_bytes(out("s" + f + dump));
            ASSERT_EQ(ram.size(), 0x1000u) << m.name;
            verdict = judge(out("s" + f + ".png"), ram, m.slot, &frame);
            if (verdict.rfind("ok ", 0) == 0) break;
        }
        EXPECT_EQ(verdict.rfind("ok ", 0), 0u) << m.name << ": " << verdict;
        std::printf("%s: frame %04X, %s", m.name, frame, verdict.c_str());
    }
}

}  // namespace
