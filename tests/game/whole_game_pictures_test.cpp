// What the whole game draws on GameWorld, judged from its screenshots by python3: at named
// moments of attract mode and of play an object's sprite stands where the object is (its
// frame's own decoded picture found in the frame at the object's screen position), and the
// town's tiles are drawn at the scroll position.
#include "whole_game_fixture.h"

#include "support/game_world_map.h"
#include "support/game_world_pictures.h"
#include "support/map_view_area.h"
#include "support/sprite_on_screen.h"

#include "data/leveldata.h"
#include "data/sprites.h"

namespace {

using namespace wholegame;

// Object slot arrays of main RAM (words by slot).
using testsupport::OBJ_ANIM;
constexpr int FIGURE = 2;  // the skater's figure; slot 0 of a picture screen holds type 1
// Pixels a sprite may stand off the place its object's RAM gives at the end of the frame: the
// sprite lists are built from the positions of the frame's earlier interrupts.
constexpr int SLACK = 3;

// The scroll and the map view's tile banks (main RAM).
constexpr u16 SCROLL_X = 0x01A8, SCROLL_Y = 0x01AA, TILE_BANK_A = 0x01CC, TILE_BANK_B = 0x01CE;

// White, which no playfield colour is (the brightest component of a colour word is 240).
constexpr u32 UNJUDGED = 0xFFFFFFFFu;

u16 word(std::vector<u8> const& ram, u16 a) { return static_cast<u16>(ram[a] | ram[a + 1] << 8); }

// The playfield (1024 x 512 pixels, wrapping) as the town's map says it stands drawn in `ram`
// (the map view's area, map_view_area.h). Each half as the tools read the town's blocks, ground codes through its ground table, tiles through the tile banks of `ram`, in the
// world's tile patterns and colours. Halves the tools do not read as blocks are UNJUDGED, and
// tiles_at.py fails on any such pixel it would judge (the map view of GameWorld stays inside
// the town's grid, so there are none).
std::vector<u32> town_playfield(RomSet const& rom, std::vector<u8> const& ram) {
    LevelSet levels;
    std::string err;
    EXPECT_TRUE(levels.load(rom, err)) << err;
    auto town = std::find_if(levels.maps.begin(), levels.maps.end(), [](LevelMap const& m) { return m.level == 0; });
    if (town == levels.maps.end()) return {};
    u16 const map_bank = levels.r16(0xFEB2);
    int const banks[2] = {word(ram, TILE_BANK_A) & 15, word(ram, TILE_BANK_B) & 15};
    std::vector<u32> px(1024 * 512, UNJUDGED);
    testsupport::for_each_drawn_half(ram.data(), [&](testsupport::DrawnHalf const& h) {
        LevelBlock block;
        if (!levels.decode_block(block, 0, levels.cell_pointer(map_bank, h.cell), levels.town_cell_alt(h.cell), err)) return;
        BlockHalf const& half = h.row & 1 ? block.bottom : block.top;
        for (int i = 0; i < 128; ++i) {
            u16 w = half.tiles[size_t(i)];
            if ((w & 0x07F0) == 0 && town->ground_tiles[w & 15]) w = static_cast<u16>(town->ground_tiles[w & 15] | (w & 0xF800));
            int t = ((banks[w >> 10 & 1] << 10) | (w & 0x3FF)) & 0x1FFF;
            for (int r = 0; r < 8; ++r)
                for (int c = 0; c < 8; ++c)
                    px[size_t(h.row * 64 + i / 16 * 8 + r) * 1024 + size_t(h.column * 128 + i % 16 * 8 + c)] =
                        level_palette_rgb(testsupport::world_tile_colour(w >> 11 & 7, testsupport::world_tile_pixel(rom, t, r, c)));
        }
    });
    return px;
}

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

    // Where the frame `slot` shows in the RAM dump `ram` stands on the screen: where the
    // motion-object hardware puts the object, x = screen x / 64 + the frame's x, the bottom edge
    // of its columns at minus screen y / 64 less their y bytes (nine bits of line).
    using Placed = testsupport::PlacedObject;
    static Placed place(std::vector<u8> const& ram, int slot) { return testsupport::placed_object(*set, ram, slot); }

    // The frame `slot` shows in `ram` is written as a picture file beside the screenshot `shot`,
    // and sprite_at.py looks for it where place() puts it.
    std::string judge(std::string const& shot, std::vector<u8> const& ram, int slot, u16* frame_word = nullptr) {
        Placed p = place(ram, slot);
        if (frame_word) *frame_word = p.frame_word;
        return testsupport::drawn_where_placed(*set, *gfx, p, shot, SLACK);
    }

    // Script lines that write, for each frame f, the screenshot <tag>f.png and the RAM dumps
    // <tag>f.bin of that frame and <tag>fb.bin of the frame before it.
    static std::string shots(std::string const& tag, std::vector<int> const& frames) {
        std::string script;
        for (int f : frames) {
            std::string n = std::to_string(f);
            script += n + " png " + tag + n + ".png\n" + n + " ram " + tag + n + ".bin\n" + std::to_string(f - 1) + " ram " + tag + n +
                      "b.bin\n";
        }
        return script;
    }
    // The RAM dump <tag>f.bin (all zero when missing, after a failure).
    std::vector<u8> ram(std::string const& tag, int f) const {
        std::vector<u8> bytes = testsupport::read_bytes(out(tag + std::to_string(f) + ".bin"));
        EXPECT_EQ(bytes.size(), 0x1000u) << tag << f;
        if (bytes.size() != 0x1000u) bytes.assign(0x1000, 0);
        return bytes;
    }
    // judge() of `slot` in the screenshot of shots(): the lists are built during the frame, from
    // the positions and the animation word the frame before it ended with, or, when nothing moved
    // in between, its own.
    std::string judge_shot(std::string const& tag, int f, int slot) {
        std::string n = tag + std::to_string(f), verdict;
        for (char const* dump : {"b.bin", ".bin"}) {
            verdict = judge(out(n + ".png"), testsupport::read_bytes(out(n + dump)), slot);
            if (verdict.rfind("ok ", 0) == 0) break;
        }
        return verdict;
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

// A quarter spin as the skater leaves the ground lands him wobbly: the board (slot 1) takes the
// list that the wobble tables name for his facing and turn sign (ahead or back), steps through
// its frames, and each frame's picture stands where the board is.
TEST_F(WholeGamePictures, WobblyLandingShowsTheBoardListTheTablesName) {
    constexpr u16 SKATER_AIR = 0x01EA, SKATER_FACING = 0x01F8, SKATER_DIRECTION = 0x031D;
    constexpr int BOARD = 1, LANDED = 2076, FRAMES[] = {LANDED, LANDED + 4};
    std::string script = rolling_start() + "2060 jump 1\n2070 jump 0\n2071 spin 36\n";
    for (int f : FRAMES) {
        std::string n = std::to_string(f);
        script += n + " png w" + n + ".png\n" + n + " ram w" + n + ".bin\n" + std::to_string(f - 1) + " ram w" + n + "b.bin\n";
    }
    script += std::to_string(FRAMES[1]) + " quit\n";
    GameRun r = run(script);
    expect_clean(r);
    std::vector<u8> landed = testsupport::read_bytes(out("w" + std::to_string(LANDED) + ".bin"));
    ASSERT_EQ(landed.size(), 0x1000u);
    ASSERT_EQ(landed[SKATER_AIR], 2) << "a wobbly landing";
    // The turn sign: the shorter way from the rolling direction to the facing.
    int const facing = landed[SKATER_FACING], turn = static_cast<s8>(facing) - static_cast<s8>(landed[SKATER_DIRECTION]);
    bool const back = (turn < 0) != (std::abs(turn) > 8);
    int const list = testsupport::WOBBLE_LISTS + 2 * (testsupport::WOBBLE_STEPS + 1) * ((back ? 8 : 0) + facing / 2);
    for (int step = 0; step < 2; ++step) {
        std::string n = std::to_string(FRAMES[step]);
        std::vector<u8> ram = testsupport::read_bytes(out("w" + n + ".bin"));
        ASSERT_EQ(ram.size(), 0x1000u);
        EXPECT_EQ(word(ram, static_cast<u16>(OBJ_ANIM + 2 * BOARD)), list + 2 * step)
            << "animation word at frame " << n << ", facing " << facing;
        std::string verdict;
        for (char const* dump : {"b.bin", ".bin"}) {
            verdict = judge(out("w" + n + ".png"), testsupport::read_bytes(out("w" + n + dump)), BOARD);
            if (verdict.rfind("ok ", 0) == 0) break;
        }
        EXPECT_EQ(verdict.rfind("ok ", 0), 0u) << "frame " << n << ": " << verdict;
        std::printf("board at frame %s: %s", n.c_str(), verdict.c_str());
    }
}

// A spin still under way at the touch-down is a slow crash: a slide. The figure (slot 2) stays on
// the frame the slide table holds for the facing he came down in, and its picture stands where
// the figure is until he gets up (the board and the ground point show the blank frame).
TEST_F(WholeGamePictures, CrashSlideShowsTheFrameOfItsFacing) {
    constexpr u16 SKATER_STATE = 0x031F, SKATER_FACING = 0x01F8;
    constexpr int TOUCH_DOWN = 2074;
    std::vector<int> const frames = {2080, 2150};
    GameRun r = run(rolling_start() + "2060 jump 1\n2070 jump 0\n2072 spin 40\n" + shots("c", frames) + std::to_string(TOUCH_DOWN) +
                    " ram c" + std::to_string(TOUCH_DOWN) + ".bin\n2150 quit\n");
    expect_clean(r);
    int const facing = ram("c", TOUCH_DOWN)[SKATER_FACING];
    for (int f : frames) {
        std::vector<u8> now = ram("c", f);
        ASSERT_EQ(now[SKATER_STATE], 1) << "down at frame " << f;
        EXPECT_EQ(word(now, static_cast<u16>(OBJ_ANIM + 2 * FIGURE)), testsupport::SLIDE_FRAMES + 2 * facing)
            << "animation word at frame " << f << ", facing " << facing;
        std::string verdict = judge_shot("c", f, FIGURE);
        EXPECT_EQ(verdict.rfind("ok ", 0), 0u) << "frame " << f << ": " << verdict;
        std::printf("slide at frame %d, facing %d: %s", f, facing, verdict.c_str());
    }
}

// The chaser knocks the standing skater down at speed: a tumble. The figure plays the list that
// the tumble table names for the direction he is thrown in, steps on and loops back, and each
// frame's picture stands where the figure is.
TEST_F(WholeGamePictures, ChaserTumblesTheSkaterThroughTheTumbleList) {
    constexpr u16 SKATER_STATE = 0x031F, SKATER_DIRECTION = 0x031D;
    struct Moment {
        int frame, step;
    };
    Moment const moments[] = {{2806, 0}, {2813, 1}, {2820, 0}};
    std::vector<int> frames;
    for (Moment const& m : moments) frames.push_back(m.frame);
    GameRun r = run(std::string(TWO_COINS) + "950 start1 1\n960 start1 0\n" + shots("t", frames) + "2820 quit\n");
    expect_clean(r);
    for (Moment const& m : moments) {
        std::vector<u8> now = ram("t", m.frame);
        ASSERT_EQ(now[SKATER_STATE], 1) << "caught by frame " << m.frame;
        int const direction = now[SKATER_DIRECTION];
        int const list = testsupport::TUMBLE_LISTS + 2 * (testsupport::TUMBLE_STEPS + 1) * direction;
        EXPECT_EQ(word(now, static_cast<u16>(OBJ_ANIM + 2 * FIGURE)), list + 2 * m.step)
            << "animation word at frame " << m.frame << ", direction " << direction;
        std::string verdict = judge_shot("t", m.frame, FIGURE);
        EXPECT_EQ(verdict.rfind("ok ", 0), 0u) << "frame " << m.frame << ": " << verdict;
        std::printf("tumble at frame %d, direction %d: %s", m.frame, direction, verdict.c_str());
    }
}

// The first landing's points sign (slot 4, the shortest jump's result 1): it flashes through the
// frames from SIGN_FLASH, shows the sign that the sign table holds for the result, and ends on
// the frame at SIGN_END; each picture stands where the sign is.
TEST_F(WholeGamePictures, LandingSignFlashesShowsItsResultAndEnds) {
    constexpr u16 SIGN_RESULT = 0x0394;
    constexpr int SIGN = 4;
    struct Moment {
        int frame;
        char const* name;
        u16 anim;
    };
    Moment const moments[] = {
        {2021, "flash", static_cast<u16>(testsupport::SIGN_FLASH + 2)},
        {2040, "sign", static_cast<u16>(testsupport::SIGNS + 2 * 1)},
        {2095, "end", testsupport::SIGN_END},
    };
    std::vector<int> frames;
    for (Moment const& m : moments) frames.push_back(m.frame);
    GameRun r = run(rolling_start() + "2000 jump 1\n2010 jump 0\n" + shots("s", frames) + "2095 quit\n");
    expect_clean(r);
    for (Moment const& m : moments) {
        std::vector<u8> now = ram("s", m.frame);
        EXPECT_EQ(now[SIGN_RESULT], 1) << m.name;
        EXPECT_EQ(word(now, static_cast<u16>(OBJ_ANIM + 2 * SIGN)), m.anim) << "animation word of the " << m.name;
        std::string verdict = judge_shot("s", m.frame, SIGN);
        EXPECT_EQ(verdict.rfind("ok ", 0), 0u) << m.name << " at frame " << m.frame << ": " << verdict;
        std::printf("sign's %s at frame %d: %s", m.name, m.frame, verdict.c_str());
    }
}

// In the town, standing and rolling with the camera following, the playfield shows the town's
// tiles where the scroll registers put them: every pixel outside the text and the skater's
// sprites is the colour of the world's tile at that place of the drawn playfield. The registers
// are loaded in the vertical blank before the frame, from the scroll words the RAM held at the
// end of the frame before that (the vertical blank then moves the next frame's words in).
TEST_F(WholeGamePictures, TownTilesStandAtTheScrollPosition) {
    int const MOMENTS[] = {1950, 2100, 2200};
    std::string script = rolling_start();
    for (int f : MOMENTS) {
        std::string n = std::to_string(f);
        script += n + " png t" + n + ".png\n" + n + " text t" + n + ".txt\n" + n + " ram t" + n + ".bin\n" + std::to_string(f - 2) +
                  " ram t" + n + "-2.bin\n";
    }
    script += "2200 quit\n";
    GameRun r = run(script);
    expect_clean(r);
    for (int f : MOMENTS) {
        std::string n = std::to_string(f);
        std::vector<u8> now = testsupport::read_bytes(out("t" + n + ".bin")), before = testsupport::read_bytes(out("t" + n + "-2.bin"));
        ASSERT_EQ(now.size(), 0x1000u);
        ASSERT_EQ(before.size(), 0x1000u);
        std::vector<u32> field = town_playfield(world->rom, before);
        ASSERT_TRUE(write_png(out("t" + n + "-field.png"), field.data(), 1024, 512));
        std::vector<std::string> args{out("t" + n + ".png"), out("t" + n + "-field.png"), out("t" + n + ".txt"),
                                      std::to_string(word(before, SCROLL_X) >> 6), std::to_string(word(before, SCROLL_Y) >> 6)};
        // The skater's ground point, board, figure and helmet (slots 0-3).
        for (int slot = 0; slot < 4; ++slot) {
            Placed p = place(now, slot);
            if (!p.frame) continue;
            args.push_back(std::to_string(p.x - SLACK) + "," + std::to_string(p.top - SLACK) + "," +
                           std::to_string(p.x + p.frame->right - p.frame->left + SLACK) + "," +
                           std::to_string(p.top + p.frame->bottom - p.frame->top + SLACK));
        }
        std::string verdict;
        EXPECT_EQ(testsupport::run_python("game/tiles_at.py", args, &verdict), 0) << f << ": " << verdict;
        std::printf("frame %d: %s", f, verdict.c_str());
    }
}

// The town list's sign on the ride's cell comes on screen from the right edge as the view
// follows the skater rolling right: in every frame of the ride in which its place is on the
// screen, its picture stands at the place against the scroll, pixel for pixel, the part of it
// inside the screen while it crosses the edge. The picture is the frame the world's sprite data
// shows for the sign's animation, decoded and coloured with the play palettes by the tools'
// renderer; the place is the cell's place words on the cell's corner, less the scroll words of
// two frames before (the frame before ends with the objects' screen places taken from those,
// and the sprite lists are built from them). The lists take in an object two frames after its
// screen place has come on screen, so a frame is compared once the place stood on screen by the
// scroll words of four frames before as well; once the time is up the objects' screen places
// are no longer moved with the scroll, and the comparison ends.
TEST_F(WholeGamePictures, RideBringsTheTownSignOnScreenFrameByFrame) {
    constexpr int FIRST = 2320, LAST = 2400;
    std::string script = rolling_start();
    for (int f = FIRST; f <= LAST; ++f) script += std::to_string(f) + " png g" + std::to_string(f) + ".png\n";
    for (int f = FIRST - 4; f <= LAST; ++f) script += std::to_string(f) + " ram g" + std::to_string(f) + ".bin\n";
    GameRun r = run(script + std::to_string(LAST) + " quit\n");
    expect_clean(r);

    sprites::ObjectType const& type = set->types.at(size_t(testsupport::RIDE_SIGN));
    sprites::Frame const* frame = set->frame(set->anim_view().w(testsupport::sign_anim(testsupport::RIDE_SIGN)));
    ASSERT_NE(frame, nullptr);
    int const width = frame->right - frame->left, height = frame->bottom - frame->top;
    std::vector<u32> const picture = set->render(*gfx, *frame, set->play_palettes);
    ASSERT_EQ(picture.size(), size_t(width * height));
    u16 const place_x = static_cast<u16>(testsupport::RIDE_CELL_X * 0x4000 + testsupport::place_x_word(0) + type.x_offset);
    u16 const place_y = static_cast<u16>(0x6000 - testsupport::RIDE_CELL_Y * 0x4000 + testsupport::PLACE_Y_WORD + type.y_offset);

    // The place's screen x by the scroll words of `ram`.
    auto origin = [&](std::vector<u8> const& ram) {
        int x = static_cast<u16>(place_x - word(ram, SCROLL_X)) >> 6 & 0x3FF;
        return x > 639 ? x - 1024 : x;
    };
    auto on_screen = [](int x) { return x >= 0 && x < Board::WIDTH; };
    int partly = 0, whole = 0;
    for (int f = FIRST; f <= LAST; ++f) {
        std::vector<u8> const scrolled = ram("g", f - 2), now = ram("g", f);
        if (now[GAME_STATE] != 0) break;
        if (!on_screen(origin(scrolled)) || !on_screen(origin(ram("g", f - 4)))) continue;
        int const x = origin(scrolled) + frame->left;
        int top = (-(static_cast<u16>(place_y + word(scrolled, SCROLL_Y)) >> 6) + frame->top) & 0x1FF;
        if (top > 415) top -= 512;
        std::vector<u8> const shot = read_picture(out("g" + std::to_string(f) + ".png"));
        ASSERT_FALSE(shot.empty()) << "frame " << f;
        int compared = 0, opaque = 0, wrong = 0;
        std::string first;
        for (int row = 0; row < height; ++row)
            for (int col = 0; col < width; ++col) {
                u32 const want = picture[size_t(row * width + col)];
                if (want >> 24 == 0) continue;
                ++opaque;
                int const sx = x + col, sy = top + row;
                if (sx < 0 || sx >= Board::WIDTH || sy < 0 || sy >= Board::HEIGHT) continue;
                ++compared;
                // The renderer's words are 0xAABBGGRR, the screenshot's RGB.
                u32 const rgb = (want & 0xFF) << 16 | (want & 0xFF00) | (want >> 16 & 0xFF), got = pixel(shot, sx, sy);
                if (got != rgb && wrong++ == 0) {
                    char text[64];
                    std::snprintf(text, sizeof text, "(%d, %d) shows %06X, the picture %06X", sx, sy, got, rgb);
                    first = text;
                }
            }
        EXPECT_EQ(wrong, 0) << "frame " << f << ", the sign at (" << x << ", " << top << "): " << wrong << " of " << compared
                            << " pixels differ, first " << first;
        if (compared == opaque) ++whole;
        else if (compared > 0) ++partly;
    }
    // The ride takes the sign across the right edge into the screen.
    EXPECT_GT(partly, 0);
    EXPECT_GT(whole, 0);
    std::printf("the sign partly on screen in %d frames, whole in %d\n", partly, whole);
}

}  // namespace
