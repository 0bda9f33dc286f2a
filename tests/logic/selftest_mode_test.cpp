// Self-test mode from power-on with the switch on, on the whole machine: the power-on tests,
// the ROM check, and one full cycle of the screens driven by kick presses every 100 frames,
// each screen rendered as PNG before the press that leaves it. Routines of other issues and
// the sound board's answers are recording stand-ins.
#include "board/romzip.h"
#include "logic/ram_map.h"
#include "support/attract_world.h"
#include "support/board_support.h"
#include "support/sound_rom_tables.h"
#include "support/files.h"
#include "support/text_world.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using t11rt::T;
using testsupport::LogicHarness;
namespace ram = logic::ram;
namespace tw = testsupport::TextWorld;

TEST(SelftestMode, PowerOnThroughEveryScreenAndBackToTheSoundTest) {
    LogicHarness h;
    testsupport::place_attract_tables(h.image);
    tw::install(h.image);
    // One string per word from 0x5BBC on, so every table the screens use finds a string: word
    // w at row 2 (w % 23), column 8 ((w / 23) % 8), text "T" and the word's number.
    u16 data = 0x4200;
    for (int w = 0; w < 400; ++w) {
        h.image.window16(tw::STRING_PAGE, u16(0x5BBC + 2 * w), data);
        h.image.window16(tw::STRING_PAGE, data, u16(256 * (w % 23) + 16 * ((w / 23) % 8)));
        const std::string text = "T" + std::to_string(w);
        for (size_t i = 0; i < text.size(); ++i)
            h.image.window8(tw::STRING_PAGE, u16(data + 2 + i), u8(text[i] | (i + 1 == text.size() ? 0x80 : 0)));
        data = u16((data + 2 + text.size() + 1) & ~1);
    }
    for (int ch = 0; ch < 1024; ++ch) {
        u8 px[64];
        for (int i = 0; i < 64; ++i) px[i] = ch && (i % 8 == 0 || i / 8 == 0 || (i + ch) % 5 == 0) ? u8(1 + ch % 3) : 0;
        testsupport::put_char(h.rom, ch, px);
    }
    h.board().gfx.decode(h.rom);
    // The number printer's powers of ten; the text and playfield colours the palettes load.
    u32 p = 1;
    for (int k = 0; k < 10; ++k, p *= 10) {
        h.image.fixed16(u16(0xBA6A + 4 * k), u16(p >> 16));
        h.image.fixed16(u16(0xBA6C + 4 * k), u16(p));
    }
    h.image.fixed_words(0xBA92, {0xFFFF, 0xFFFF});
    for (int e = 0; e < 32; ++e) h.image.window16(0x2000, u16(0x5EC0 + 2 * e), u16(0x0888 | (e * 0x0F11)));
    for (int e = 0; e < 128; ++e) h.image.window16(0x1C00, u16(0x7DAC + 2 * e), u16(e * 0x0111));

    // A sound program of full tables, for the sound CPU that the reset pulses release.
    testsupport::SoundRom sound;
    testsupport::service_tables(sound);
    testsupport::player_tables(sound);
    testsupport::system_codes(sound);
    sound.fix_checksums();
    sound.install(h.rom);
    h.rom.eeprom = testsupport::eeprom_image();

    // What the cycle passes, recorded at routines that each screen calls once.
    std::vector<std::string> seen;
    auto note = [&](const char* segment, u16 pc, std::string what) {
        h.stand_in(segment, pc, [&seen, what] {
            if (seen.empty() || seen.back() != what) seen.push_back(what);
        });
    };
    note("A7", 0x4D30, "message boxes");
    note("A5", 0x4000, "town view");
    note("F", 0xDB4E, "sprite palette");
    // The sound board: 0xFF after a reset pulse, status 0, 64 as the highest sound, zeros else.
    u16 last_command = 0;
    bool pulsed = false;
    h.stand_in("F", 0x8134, [&] { pulsed = true; });
    h.stand_in("F", 0x8EA2, [&] { last_command = h.ram16(u16(T.r[6] + 2)) & 0xFF; });
    h.stand_in("F", 0x8ED2, [&] {
        T.r[0] = pulsed ? 0xFF : last_command == 0x08 ? 64 : 0;
        if (pulsed) seen.push_back("sound test");
        pulsed = false;
    });
    h.stand_in("F", 0x8F0C, [&] {
        seen.push_back("statistics " + std::to_string(last_command));
        for (u16 k = 0; k < h.ram16(u16(T.r[6] + 4)); ++k) h.set_ram8(u16(h.ram16(u16(T.r[6] + 2)) + k), u8(k));
    });
    for (u16 pc : {0x8F50, 0x8F62}) h.stand_in("F", pc);
    h.stand_in("A7", 0x435A, [&] {
        if (seen.back() != "switches") seen.push_back("switches");
        h.set_ram8(ram::credits + 1, 0x5A);
        h.set_ram8(ram::switch_settings, 0x41);
        h.set_ram8(ram::switch_settings + 1, 0x40);
    });
    // The stick: calibrated, still, at 36.
    h.stand_in("F", 0x8D86, [&] {
        h.set_ram8(ram::dial_calibrated, 1);
        h.set_ram16(ram::dial_turn, 0);
        h.set_ram16(ram::dial_angle, 36);
    });

    h.machine->reset();
    h.board().inputs.self_test = 1;
    testsupport::TempDir dir;
    const char* keep = std::getenv("KYX_KEEP_PNG");
    int shots = 0, sound_tests = 0;
    for (int frame = 1; frame <= 3000 && sound_tests < 2; ++frame) {
        if (frame > 300 && frame % 100 == 0) {
            std::vector<u32> rgb(512 * 384);
            h.board().frame_rgb(rgb.data());
            const std::string name = "screen" + std::to_string(shots++) + ".png";
            ASSERT_TRUE(write_png(dir.file(name), rgb.data(), 512, 384));
            if (keep) write_png(std::string(keep) + "-" + name, rgb.data(), 512, 384);
        }
        h.board().inputs.button1 = frame > 300 && frame % 100 < 4 ? 1 : 0;
        h.machine->run_frame();
        sound_tests = int(std::count(seen.begin(), seen.end(), "sound test"));
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"sprite palette", "sound test", "message boxes",
                                              "sprite palette", "town view", "sprite palette",
                                              "statistics 20", "statistics 21", "switches",
                                              "sound test"}));
    EXPECT_EQ(h.ram16(ram::irq_enable_copy), 8);
}

}  // namespace
