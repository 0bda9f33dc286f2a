// An Editor started on LevelWorld's synthetic levels, without a window or renderer.
#pragma once

#include "editor/editor.h"
#include "support/files.h"
#include "support/level_world.h"

#include <gtest/gtest.h>

namespace edtest {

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
