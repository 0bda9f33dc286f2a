// A scripted run of the game: cabinet inputs and outputs by machine frame number, read from a
// text file, one item a line ("<frame> <key> [value]", '#' starts a comment). An item at frame
// F takes effect when F machine frames have run: inputs before frame F + 1, outputs showing the
// machine after frame F. A scripted run is not paced: frames run as fast as the machine allows.
//
//   key                    effect
//   coin1 coin2 start1     the input held (value 1) or released (0) from frame F on
//   start2 kick jump
//   test                   the self-test switch on (1) or off (0)
//   spin N                 N rotary steps (either sign), spread as the joystick turns
//   aim DEG|none           the joystick pulled toward DEG degrees (0 up, 90 right), or let go
//   png PATH               the game picture (512 x 384) written as a PNG
//   text PATH              the text layer written as rows of hex words (64 cells a row)
//   ram PATH               the main CPU's 4 KB of RAM written as they stand
//   hash                   "frame F hash H" on standard output, H the picture's FNV-1a hash
//   quit                   the program ends (the EEPROM file is saved as on every exit)
#pragma once

#include "game/input_config.h"

#include <cstdio>
#include <string>
#include <vector>

class Board;

struct RunScript {
    struct Item {
        long long frame = 0;
        std::string key, value;
    };
    std::vector<Item> items;  // in frame order (stable for items of one frame)
    size_t next = 0;
    InputFrame held;          // the scripted inputs in force
    bool test = false;
    bool quit = false;
    bool failed = false;      // an output could not be written (its message went to standard error)

    // Reads the file; false with `err` on a missing file or a line that does not parse.
    bool load(std::string const& path, std::string& err);
    // Applies the items due when `frame` frames have run: inputs into `held` and `test`, and
    // the outputs of `b`'s state (hash lines go to `out`). The one-shot rotation lands in
    // `rotation`; an aim sets `held.aiming`.
    void apply(long long frame, Board const& b, double& rotation, std::FILE* out);
};

// FNV-1a (64 bits) of the picture's 512 x 384 pixels.
unsigned long long picture_hash(Board const& b);
