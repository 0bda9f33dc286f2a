// The whole game from power-on: the shipped program, headless, on the synthetic world of
// GameWorld, driven by a script of inputs and outputs by frame number (--script). The fixture
// and readers the whole-game suites share.
#pragma once

#include "support/files.h"
#include "support/game_world.h"
#include "support/sound_rom_tables.h"
#include "support/text_world.h"

#include "board/board.h"
#include "support/test_paths.h"

#include <gtest/gtest.h>
#include <png.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>

namespace wholegame {

namespace fs = std::filesystem;
namespace tw = testsupport::TextWorld;
using testsupport::TempDir;

struct GameRun {
    int status = -1;
    std::string out, err;
    std::map<long long, std::string> hashes;  // frame -> picture hash
    std::vector<u8> eeprom;                   // the file saved at exit
};

// The text layer a "text" item wrote: 48 rows of 64 cell words.
using TextLayer = std::vector<std::vector<u16>>;

inline TextLayer read_text_layer(std::string const& path) {
    TextLayer rows;
    std::istringstream in(testsupport::read_text(path));
    for (std::string line; std::getline(in, line);) {
        std::istringstream words(line);
        std::vector<u16> row;
        for (std::string w; words >> w;) row.push_back(static_cast<u16>(std::stoul(w, nullptr, 16)));
        rows.push_back(row);
    }
    return rows;
}

// True when `text` stands in the large font at cell row `row`, column `col`.
inline bool large_text_at(TextLayer const& t, int row, int col, std::string const& text, u16 attr) {
    if (row + 1 >= static_cast<int>(t.size())) return false;
    for (size_t i = 0; i < text.size(); ++i) {
        std::array<u16, 4> cells = tw::large_cells(text[i], attr);
        size_t c = static_cast<size_t>(col) + 2 * i;
        if (c + 1 >= t[size_t(row)].size()) return false;
        if (t[size_t(row)][c] != cells[0] || t[size_t(row)][c + 1] != cells[1] || t[size_t(row) + 1][c] != cells[2] ||
            t[size_t(row) + 1][c + 1] != cells[3])
            return false;
    }
    return true;
}

// True when `text` stands in the small font at cell row `row`, column `col`.
inline bool small_text_at(TextLayer const& t, int row, int col, std::string const& text, u16 attr) {
    if (row >= static_cast<int>(t.size())) return false;
    for (size_t i = 0; i < text.size(); ++i) {
        size_t c = static_cast<size_t>(col) + i;
        if (c >= t[size_t(row)].size() || t[size_t(row)][c] != tw::small_cell(text[i], attr)) return false;
    }
    return true;
}

// RGB pixels of a PNG read with libpng; empty when unreadable or not 512 x 384.
inline std::vector<u8> read_picture(std::string const& path) {
    png_image img{};
    img.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&img, path.c_str())) return {};
    img.format = PNG_FORMAT_RGB;
    std::vector<u8> buf(PNG_IMAGE_SIZE(img));
    if (!png_image_finish_read(&img, nullptr, buf.data(), 0, nullptr) || img.width != 512 || img.height != 384) return {};
    return buf;
}

inline u32 pixel(std::vector<u8> const& rgb, int x, int y) {
    size_t i = (static_cast<size_t>(y) * 512 + static_cast<size_t>(x)) * 3;
    return static_cast<u32>(rgb[i] << 16 | rgb[i + 1] << 8 | rgb[i + 2]);
}

class WholeGame : public testing::Test {
public:
    static inline testsupport::GameWorld* world = nullptr;
    TempDir dir;
    std::string bin = dir.path() + "/bin";
    std::string data = dir.path() + "/data";
    std::string prefs = data + "/Orvex/Kyxride/";

    static void SetUpTestSuite() { world = new testsupport::GameWorld; }
    static void TearDownTestSuite() {
        delete world;
        world = nullptr;
    }

    void SetUp() override {
        fs::create_directories(bin);
        fs::create_directories(prefs);
        fs::copy_file(testpaths::KYXRIDE, bin + "/kyxride");
        fs::permissions(bin + "/kyxride", fs::perms::owner_all);
        std::string err;
        ASSERT_TRUE(world->write_folder(bin + "/Game", err)) << err;
    }

    // KYX_KEEP_GAME=<folder> keeps the program, its Game folder and the outputs.
    void TearDown() override {
        if (char const* keep = std::getenv("KYX_KEEP_GAME"))
            fs::copy(dir.path(), keep, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    }

    std::string out(std::string const& name) const { return dir.file(name); }

    // Runs the program on `script` (its outputs named relative to the temporary folder) on
    // SDL's dummy drivers, with `args` after it; a fresh settings folder unless `keep_settings`.
    GameRun run(std::string const& script, bool keep_settings = false, std::vector<std::string> const& args = {}) {
        if (!keep_settings) {
            fs::remove_all(data);
            fs::create_directories(prefs);
        }
        EXPECT_TRUE(testsupport::write_text(dir.file("script.txt"), script));
        std::string cmd = "cd '" + dir.path() + "' && XDG_DATA_HOME='" + data +
                          "' SDL_AUDIODRIVER=dummy SDL_VIDEODRIVER=dummy '" + bin + "/kyxride' --script script.txt";
        for (std::string const& a : args) cmd += " '" + a + "'";
        cmd += " 2>stderr.txt";
        GameRun r;
        r.status = testsupport::run_program("sh", {"-c", cmd}, &r.out);
        r.err = testsupport::read_text(dir.file("stderr.txt"));
        std::istringstream lines(r.out);
        for (std::string l; std::getline(lines, l);) {
            long long frame = 0;
            char hash[32] = {};
            if (std::sscanf(l.c_str(), "frame %lld hash %31s", &frame, hash) == 2) r.hashes[frame] = hash;
        }
        r.eeprom = testsupport::read_bytes(prefs + "kyx.eeprom");
        return r;
    }

    // A named moment of a run: the text-layer word at (row, col), a pixel inside a box drawn then
    // (lit, or exactly `rgb` when that is not negative) and a pixel where no box is then (its
    // text cell holds no character, and it shows black or the playfield's tiles, no text colour).
    struct Moment {
        int frame;
        char const* name;
        int row, col;
        u16 cell;
        int x, y;
        int dark_x, dark_y;
        long rgb = -1;
    };

    // The script lines that write each moment's picture and text layer.
    static std::string moment_outputs(std::vector<Moment> const& moments) {
        std::string script;
        for (Moment const& m : moments) {
            std::string f = std::to_string(m.frame);
            script += f + " png m" + f + ".png\n" + f + " text m" + f + ".txt\n";
        }
        return script;
    }

    void expect_moments(std::vector<Moment> const& moments) const {
        for (Moment const& m : moments) {
            std::string f = std::to_string(m.frame);
            TextLayer t = read_text_layer(out("m" + f + ".txt"));
            ASSERT_EQ(t.size(), 48u) << m.name;
            EXPECT_EQ(t[size_t(m.row)][size_t(m.col)], m.cell) << m.name;
            std::vector<u8> rgb = read_picture(out("m" + f + ".png"));
            ASSERT_FALSE(rgb.empty()) << m.name;
            if (m.rgb < 0)
                EXPECT_NE(pixel(rgb, m.x, m.y), 0u) << m.name;
            else
                EXPECT_EQ(pixel(rgb, m.x, m.y), static_cast<u32>(m.rgb)) << m.name;
            // Off the box: no character, and none of the text colours white, yellow and cyan,
            // which no tile colour of the world shows (world_tile_colour).
            EXPECT_EQ(t[size_t(m.dark_y / 8)][size_t(m.dark_x / 8)] & 0x3FF, 0) << m.name << ": a character off the box";
            u32 off = pixel(rgb, m.dark_x, m.dark_y);
            for (int pen = 1; pen < 4; ++pen)
                EXPECT_NE(off, Board::raw_rgb(testsupport::GameWorld::TEXT_PENS[pen]) & 0xFFFFFF)
                    << m.name << ": text colour " << pen << " off the box";
        }
    }

    // No fatal stop, no routine left where the program does not expect it.
    static void expect_clean(GameRun const& r) {
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.err.find("FATAL"), std::string::npos) << r.err;
        EXPECT_EQ(r.err.find("was left at"), std::string::npos) << r.err;
    }
};

// Self-test strings (GameWorld): string n at cell row 2 + 2 (n mod 16), column 2 + 28 (n / 16).
inline int string_row(int n) { return 2 + 2 * (n % 16); }
inline int string_col(int n) { return 2 + 28 * (n / 16); }

// Bytes of main RAM the tests read.
constexpr u16 NOT_PLAYING = 0x018E, GAME_STATE = 0x018F, SOUND_ERROR = 0x01A2, CREDITS = 0x01F9, LEVEL = 0x0F59,
              PLAYER_TIMER = 0x0254;

// Two coins in the left slot.
constexpr char const* TWO_COINS = "700 coin1 1\n712 coin1 0\n730 coin1 1\n742 coin1 0\n";

// Two coins, the start, and two kicks that set the skater rolling along the town's row from
// about frame 1980: he crosses the park gate's tiles from about x 14000 (frame 2045) to 22000,
// then the entrance tiles.
inline std::string rolling_start() {
    return std::string(TWO_COINS) + "950 start1 1\n960 start1 0\n1960 kick 1\n1965 kick 0\n1980 kick 1\n1985 kick 0\n";
}


}  // namespace wholegame
