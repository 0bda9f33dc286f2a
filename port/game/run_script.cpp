/*
 * Turns a script's lines into items sorted by frame and, as the machine runs, plays them: inputs
 * go into `held`, `test` and the caller's rotation, outputs are written from the board's state.
 * load must succeed before apply is called, and the frame numbers given to apply must not go down,
 * because `next` only moves forward through the sorted list. A bad line fails the whole load,
 * while an output that cannot be written sets `failed` and lets the run go on.
 */
#include "game/run_script.h"

#include "board/board.h"
#include "board/readfile.h"
#include "board/replacefile.h"
#include "board/romzip.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <sstream>

namespace {

bool* input_of(InputFrame& f, std::string const& key) {
    if (key == "coin1") return &f.coin1;
    if (key == "coin2") return &f.coin2;
    if (key == "start1") return &f.start1;
    if (key == "start2") return &f.start2;
    if (key == "kick") return &f.kick;
    if (key == "jump") return &f.jump;
    return nullptr;
}

// A key listed here needs its branch in RunScript::apply: without one, load would accept it and
// apply would pass over it silently.
bool known_key(std::string const& key) {
    static char const* const OTHERS[] = {"test", "spin", "aim", "png", "text", "ram", "hash", "quit"};
    InputFrame f;
    if (input_of(f, key)) return true;
    return std::find_if(std::begin(OTHERS), std::end(OTHERS), [&](char const* k) { return key == k; }) != std::end(OTHERS);
}

bool write_text_layer(std::string const& path, Board const& b, std::string& err) {
    std::string text;
    char cell[8];
    // 0xC00 cells in rows of 64 make 48 lines.
    for (int row = 0; row < 0xC00 / 64; ++row) {
        for (int col = 0; col < 64; ++col) {
            std::snprintf(cell, sizeof cell, col ? " %04X" : "%04X", b.alpha_ram[row * 64 + col]);
            text += cell;
        }
        text += '\n';
    }
    return replace_file(path, text.data(), text.size(), err);
}

}  // namespace

bool RunScript::load(std::string const& path, std::string& err) {
    // A script is a line per input or output by frame: written by hand or by a test, far less.
    constexpr u64 MAX_SCRIPT_FILE = u64(16) << 20;
    std::string text;
    if (!read_user_file(path, MAX_SCRIPT_FILE, text, err)) {
        err = "cannot read " + path + ": " + err;
        return false;
    }
    std::istringstream in(text);
    items.clear();
    next = 0;
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
        line = line.substr(0, line.find('#'));
        std::istringstream words(line);
        Item item;
        std::string frame;
        if (!(words >> frame)) continue;
        char* end = nullptr;
        // strtoll sets errno only on an error, so an old ERANGE must be cleared first.
        errno = 0;
        item.frame = std::strtoll(frame.c_str(), &end, 10);
        bool past_range = errno == ERANGE;  // strtoll gives its end value for those
        // `*end` refuses trailing characters, so "12x coin1 1" is an error and not frame 12.
        if (*end || past_range || item.frame < 0 || !(words >> item.key) || !known_key(item.key)) {
            err = path + ":" + std::to_string(number) + ": not an item";
            return false;
        }
        // A missing value stays empty and reads as 0, so "100 coin1" releases the coin input at
        // frame 100. Only one word is taken: a path ends at its first space.
        words >> item.value;
        // Degrees of rotation or aim read as no finite number ("nan", "inf") are refused.
        bool degrees = item.key == "spin" || (item.key == "aim" && item.value != "none");
        if (degrees && !std::isfinite(std::strtod(item.value.c_str(), nullptr))) {
            err = path + ":" + std::to_string(number) + ": not a finite number of degrees";
            return false;
        }
        items.push_back(item);
    }
    std::stable_sort(items.begin(), items.end(), [](Item const& a, Item const& b) { return a.frame < b.frame; });
    return true;
}

void RunScript::apply(long long frame, Board const& b, double& rotation, std::FILE* out) {
    for (; next < items.size() && items[next].frame <= frame; ++next) {
        Item const& it = items[next];
        bool on = std::atoi(it.value.c_str()) != 0, written = true;
        std::string err;
        if (bool* input = input_of(held, it.key)) *input = on;
        else if (it.key == "test") test = on;
        else if (it.key == "spin") rotation += std::strtod(it.value.c_str(), nullptr);
        else if (it.key == "aim") {
            held.aiming = it.value != "none";
            held.aim = held.aiming ? std::strtod(it.value.c_str(), nullptr) : 0;
        } else if (it.key == "png") {
            std::vector<u32> pixels(Board::WIDTH * Board::HEIGHT);
            b.frame_rgb(pixels.data());
            written = write_png(it.value, pixels.data(), Board::WIDTH, Board::HEIGHT, err);
        } else if (it.key == "text") {
            written = write_text_layer(it.value, b, err);
        } else if (it.key == "ram") {
            written = replace_file(it.value, b.main_ram, sizeof b.main_ram, err);
        } else if (it.key == "hash") {
            std::fprintf(out, "frame %lld hash %016llx\n", frame, picture_hash(b));
        } else if (it.key == "quit") {
            // Only a flag: items still due in this call are applied as well.
            quit = true;
        }
        if (!written) {
            std::fprintf(stderr, "%s\n", err.c_str());
            failed = true;
        }
    }
}

unsigned long long picture_hash(Board const& b) {
    std::vector<u32> pixels(Board::WIDTH * Board::HEIGHT);
    b.frame_rgb(pixels.data());
    unsigned long long h = 0xCBF29CE484222325ull;
    for (u32 p : pixels)
        for (int k = 0; k < 4; ++k) {
            // Low byte first, so 0x00112233 is hashed as 33, 22, 11, 00 whatever the machine's
            // byte order; the product wraps at 64 bits, as FNV-1a expects.
            h ^= (p >> (8 * k)) & 0xFF;
            h *= 0x100000001B3ull;
        }
    return h;
}
