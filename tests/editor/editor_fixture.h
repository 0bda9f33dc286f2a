// An Editor started on LevelWorld's synthetic levels, without a window or renderer.
#pragma once

#include "editor/editor.h"
#include "support/files.h"
#include "support/level_builder.h"
#include "support/level_world.h"
#include "support/software_editor.h"

#include <SDL3/SDL.h>
#include <gtest/gtest.h>
#include <zlib.h>

namespace edtest {

inline constexpr u16 TOWN_CELL = 0x0013;  // cell x 1, y 3: town definitions 829-832, stage ones 5-8

// Sprite data over LevelWorld's levels: type 20 showing frame 0x0100, two town-list objects
// on one place of the town cell above, one on stage 1's list, empty lists for stages 2-7.
inline void add_town_objects(testsupport::MainImage& image) {
    using namespace testsupport;
    constexpr u16 F = 0x0100;
    put_frame(image, F, simple_frame(1));
    put_list(image, 0x5800, {F, static_cast<u16>(0x8000 | 0x5800)});
    put_type(image, 20, {.anim_table = 0x5800, .x_offset = 64, .y_offset = -128, .flags = 0x80});
    fill_cell_starts(image, true, 0x8000);
    fill_cell_starts(image, false, 0x8000);
    put_cell_start(image, true, 19, 5);
    put_cell_start(image, true, 20, 9);
    put_cell_start(image, false, 19, 5);  // the same cell in the stage table: 5-8
    put_cell_start(image, false, 20, 9);
    for (int i = 0; i < 4; ++i) {
        put_definition(image, 829 + i, static_cast<u16>(0x0400 + 0x1000 * i), 0x0800);
        put_definition(image, 5 + i, static_cast<u16>(0x0400 + 0x1000 * i), 0x0800);
    }
    // Two town objects on place 1 (definition 830).
    put_town_list(image, {{20, TOWN_CELL | 1 << 9}, {20, TOWN_CELL | 1 << 9}});
    put_stage_list(image, 1, 0x6C00, {{20, TOWN_CELL}});
    for (int s = 2; s <= 7; ++s) put_stage_list(image, s, static_cast<u16>(0x6C10 + 0x10 * (s - 2)), {});
}

// SDL's video on the dummy driver, unless the run names another, with no display for message
// boxes: a question then fails at once, which counts as Cancel, as on CI. SDL keeps its own copy
// of the environment, so both are set.
inline void video_without_display() {
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    SDL_SetEnvironmentVariable(SDL_GetEnvironment(), "SDL_VIDEODRIVER", getenv("SDL_VIDEODRIVER"), true);
    for (char const* v : {"DISPLAY", "WAYLAND_DISPLAY"}) {
        unsetenv(v);
        SDL_UnsetEnvironmentVariable(SDL_GetEnvironment(), v);
    }
}

// Points the settings folder at `dir` while it lives (SDL keeps its own copy of the
// environment, so both are set).
struct DataHome {
    explicit DataHome(std::string const& dir) { set(dir.c_str()); }
    ~DataHome() { set(nullptr); }
    static void set(char const* dir) {
        SDL_Environment* env = SDL_GetEnvironment();
        if (dir) {
            setenv("XDG_DATA_HOME", dir, 1);
            SDL_SetEnvironmentVariable(env, "XDG_DATA_HOME", dir, true);
        } else {
            unsetenv("XDG_DATA_HOME");
            SDL_UnsetEnvironmentVariable(env, "XDG_DATA_HOME");
        }
    }
};

// The identity a palette cache of `rom` carries, by zlib's CRC-32: the main program, sound
// program, playfield, motion-object, character and EEPROM images.
inline RomIdentity zlib_identity(RomSet const& rom) {
    RomIdentity id{};
    size_t i = 0;
    for (std::vector<u8> const* image : {&rom.main_rom, &rom.sound_rom, &rom.playfield_rom, &rom.object_rom,
                                         &rom.char_rom, &rom.eeprom})
        id[i++] = static_cast<u32>(crc32(0, image->data(), static_cast<uInt>(image->size())));
    return id;
}

struct EdWorld : ::testing::Test {
    testsupport::LevelWorld world;
    Editor ed;

    void SetUp() override { start(); }
    void start() {
        ed.rom = world.rom;
        std::string err;
        ASSERT_TRUE(ed.load_rom(err)) << err;
    }
    LevelMap& town() { return ed.levels.maps[0]; }
    int map_named(std::string const& name) const {
        for (size_t i = 0; i < ed.levels.maps.size(); ++i)
            if (ed.levels.maps[i].name == name) return static_cast<int>(i);
        return -1;
    }
};

}  // namespace edtest
