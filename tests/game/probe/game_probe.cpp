// The game program with a stand-in power-on routine: each frame it colours the palette, fills
// the playfield, places a few linked sprites and three objects, steps game_state and level and
// sends a sound command every 20 frames, so the shell has a moving picture and sound to show.
#include "game/shell.h"
#include "runtime/logic.h"
#include "runtime/t11rt.h"

namespace {

void draw_frame(unsigned n) {
    Board& b = *t11rt::B;
    for (int i = 0; i < 256; ++i) b.palette_ram[i] = static_cast<u16>(0x8000 | ((i * 0x0421 + n * 3) & 0x7FFF));
    for (int cell = 0; cell < 0x1000; ++cell) {
        b.playfield_ram[0][cell] = static_cast<u16>((cell + n) & 0x3FF);
        b.playfield_ram[1][cell] = static_cast<u16>((cell * 3 + n) & 0x3FF);
    }
    for (int e = 0; e < 4; ++e) {
        u16* w = &b.mo_ram[4 * e];
        int y = 100 + 40 * e;
        w[0] = static_cast<u16>(((512 - y - 32) & 0x1FF) << 6);
        w[1] = static_cast<u16>((1 << 11) | (e * 16));
        w[2] = static_cast<u16>(((60 + 90 * e + n) % 480) << 6);
        w[3] = static_cast<u16>(((e + 1) & 3) << 3);
    }
    u8* ram = t11rt::RAM;
    for (int slot = 0; slot < 3; ++slot) {
        ram[0x0370 + slot] = 1;
        u16 sx = static_cast<u16>((100 + 120 * slot) << 6), sy = static_cast<u16>(0x8000 - ((150 + 30 * slot) << 6));
        ram[0x0630 + 2 * slot] = static_cast<u8>(sx), ram[0x0631 + 2 * slot] = static_cast<u8>(sx >> 8);
        ram[0x0670 + 2 * slot] = static_cast<u8>(sy), ram[0x0671 + 2 * slot] = static_cast<u8>(sy >> 8);
    }
    ram[0x018F] = static_cast<u8>((n / 60) % 10);  // game_state
    ram[0x0F59] = static_cast<u8>((n / 120) % 8);  // level
}

void power_on() {
    t11rt::ww(0x15A0, 0);  // release the sound CPU
    for (unsigned n = 0;; ++n) {
        draw_frame(n);
        if (n % 20 == 10) t11rt::ww(0x1680, n % 40 == 10 ? 0x17 : 0x21);
        for (int i = 0; i < 13866; ++i) logic::tick(0x8000, 12);
    }
}

}  // namespace

int main(int argc, char** argv) {
    logic::set_stand_in(logic::Routine{"F", 0x8000, "power_on", nullptr, power_on, logic::REGISTER, 0});
    return run_game(argc, argv);
}
