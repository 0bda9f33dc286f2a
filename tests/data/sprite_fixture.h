// A zero-filled main image that sprite tests fill with frames, lists and tables before loading.
#pragma once

#include "data/sprites.h"
#include "support/level_builder.h"
#include "support/rom_builder.h"

#include <gtest/gtest.h>

struct SpriteImage : ::testing::Test {
    RomSet rom = testsupport::make_rom_set(testsupport::Fill::zero);
    testsupport::MainImage image{rom};
    sprites::SpriteSet set;

    // A one-column frame at `address` shown by the list word at `word`.
    void shown_frame(u16 address, u16 word, u16 picture = 1) {
        testsupport::put_frame(image, address, testsupport::simple_frame(picture));
        testsupport::put_list(image, word, {address});
    }
    void load() {
        std::string err;
        ASSERT_TRUE(set.load(rom, err)) << err;
    }
    sprites::Frame const& frame(u16 address) {
        sprites::Frame const* f = set.frame(address);
        EXPECT_NE(f, nullptr) << std::hex << address;
        static sprites::Frame const none;
        return f ? *f : none;
    }
};
