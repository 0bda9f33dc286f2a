#include "support/game_world.h"

#include "support/attract_world.h"
#include "support/game_world_levels.h"
#include "support/game_world_map.h"
#include "support/game_world_over.h"
#include "support/game_world_pictures.h"
#include "support/game_world_sound.h"
#include "support/game_world_sprites.h"
#include "support/game_world_play.h"
#include "support/board_support.h"
#include "support/logic_harness.h"
#include "support/level_builder.h"
#include "support/main_image.h"
#include "support/selftest_world.h"
#include "support/sound_rom_builder.h"
#include "support/sound_rom_tables.h"
#include "support/text_world.h"

#include "data/leveldata.h"

#include <array>
#include <filesystem>

namespace testsupport {
namespace {

namespace tw = TextWorld;

constexpr u8 TIMER_RATE = 4;

// Handlers of the text scripts' commands, in the order their codes select them.
constexpr u16 SCRIPT_STRINGS[8] = {0xAA68, 0xAA6C, 0xAA74, 0xAAAA, 0xAAB2, 0xAABA, 0xAAC2, 0xAAE6};
constexpr u16 SCRIPT_NUMBERS[19] = {0xAB2E, 0xAB14, 0xAB14, 0xAB14, 0xAB14, 0xAB34, 0xAB7A,
                                    0xAB90, 0xAB9C, 0xABA4, 0xABAE, 0xABC4, 0xABC8, 0xABBC,
                                    0xABBC, 0xABBC, 0xABBC, 0xABBC, 0xABBC};
constexpr u16 SCRIPT_FORMATS[8] = {0xAC04, 0xAC1E, 0xAC5C, 0xAC66, 0xAC76, 0xAC8A, 0xAC9E, 0xACAC};

// Self-test messages (table 0x5C04), drawn in the large font (two cell rows, two cells a
// character): string n at cell row 2 + 2 x (n mod 16), column 2 + 28 x (n / 16).
std::vector<TextString> selftest_strings() {
    static char const* const TEXT[40] = {
        "RAM BAD",     "CHIP 1",     "CHIP 2",     "CHIP 3",      "CHIP 4",       "CHIP 5",
        "CHIP 6",      "CHIP 7",     "CHIP 8",     "CHIP 9",      "CHIP 10",      "CHIP 11",
        "CHIP 12",     "IRQ BAD",    "RAM OK",     "FIXED EVEN ", "BANK 1 EVEN ", "BANK 2 EVEN ",
        "BANK 3 EVEN ", "S19",       "FIXED ODD ", "BANK 1 ODD ", "BANK 2 ODD ",  "BANK 3 ODD ",
        "S24",         "S25",        "S26",        "S27",         "S28",          "S29",
        "S30",         "PRESS KICK", "S32",        "S33",         "S34",          "S35",
        "S36",         "S37",        "S38",        "S39"};
    std::vector<TextString> list;
    for (int n = 0; n < 40; ++n)
        list.push_back({static_cast<u16>((1 + n % 16) * 256 + (2 + 28 * (n / 16)) * 2), TEXT[n]});
    return list;
}

// Both windows' sums of banked pair n (1-3) as the ROM check reads them: even bytes, odd bytes.
std::pair<u8, u8> pair_sums(MainImage const& image, int n) {
    u16 bank = static_cast<u16>(0x4000 * (n - 1));
    unsigned even = 0, odd = 0;
    for (int i = 0; i < 8; ++i, bank = static_cast<u16>(bank + 0x0800))
        for (u32 a = 0x4000; a < 0x8000; a += 2) {
            even += image.get8(static_cast<u32>(MainImage::view_offset(bank, static_cast<u16>(bank + 0x400), static_cast<u16>(a))));
            odd += image.get8(static_cast<u32>(MainImage::view_offset(bank, static_cast<u16>(bank + 0x400), static_cast<u16>(a + 1))));
        }
    return {static_cast<u8>(even), static_cast<u8>(odd)};
}

// The ROM check's expected sums of the banked pairs, then the fixed program's even and odd
// bytes brought to multiples of 256 through F:FFFE and F:FFFF.
void fix_rom_checksums(MainImage& image) {
    for (int n = 1; n <= 3; ++n) {
        auto [even, odd] = pair_sums(image, n);
        image.fixed8(static_cast<u16>(0xFF3B + n), even);
        image.fixed8(static_cast<u16>(0xFF3F + n), odd);
    }
    image.fixed16(0xFFFE, 0);
    unsigned even = 0, odd = 0;
    for (u32 a = 0x8000; a < 0x10000; a += 2) {
        even += image.get8(a);
        odd += image.get8(a + 1);
    }
    image.fixed8(0xFFFE, static_cast<u8>(-even));
    image.fixed8(0xFFFF, static_cast<u8>(-odd));
}

}  // namespace

GameWorld::GameWorld() {
    place_world_levels(levels);
    place_picture_levels(levels.image, {6, 7});
    ProgramImage image(rom);
    place_attract_tables(image);
    tw::install(image);
    // The ROM check's "OK" and "BAD " are drawn with window A on page 0x3800: the glyph bytes
    // there as well.
    for (int o = 0; o < 256 + 4; ++o) image.window8(0x3800, static_cast<u16>(0x4000 + o), tw::glyph_byte(o, 0));
    // Powers of ten for number printing (F:BA6A, 32 bits, high word first); the eleventh entry
    // only caps a width of 10.
    for (int k = 0; k <= 10; ++k) {
        u32 p = 1;
        for (int i = 0; i < k; ++i) p *= 10;
        if (k == 10) p = 0xFFFFFFFF;
        image.fixed_words(static_cast<u16>(0xBA6A + 4 * k), {static_cast<u16>(p >> 16), static_cast<u16>(p)});
    }
    // Their texts below the message table's (0x5600 on), clear of the table itself.
    tw::strings(image, SELFTEST_STRINGS, 0x5480, selftest_strings());
    place_selftest_tables(image);

    // Text colours (A:5EC0 of page 0x2000, pens 64-95), each group of four pens by TEXT_PENS
    // (the playfield's are the world's pictures').
    for (int p = 0; p < 32; ++p) image.window16(tw::STRING_PAGE, static_cast<u16>(0x5EC0 + 2 * p), TEXT_PENS[p & 3]);

    // Every character but 0 a 6 x 6 box of pen 1 + (k mod 3), so text shows as blocks.
    for (int k = 1; k < GfxSet::CHAR_COUNT; ++k) {
        u8 px[64] = {};
        for (int r = 1; r < 7; ++r)
            for (int c = 1; c < 7; ++c) px[r * 8 + c] = static_cast<u8>(1 + k % 3);
        put_char(rom, k, px);
    }

    SoundRom s;
    service_tables(s);
    player_tables(s);
    place_world_sounds(s);
    // The system commands under the codes the main program sends: its status query is 0x09
    // and its town-music query 0x0D.
    std::array<u8, 20> codes = SYSTEM_CODES;
    codes[0] = 0x09;
    codes[8] = 0x0D;
    for (size_t i = 0; i < codes.size(); ++i) s.system(codes[i], static_cast<u8>(i));
    s.fix_checksums();
    s.install(rom);
    rom.eeprom = eeprom_image();

    // Jump powers of the four trick heights (page 0x2C00 + 0x1C70); the game's debug menu
    // holds them to 1-255 when it applies its physics settings, so none is 0.
    MainImage(rom).put(static_cast<u32>(LevelSet::rom_bank_offset(0x2C00) + 0x1C70), {24, 32, 40, 48});

    // One sprite piece for every object type the sprite data below does not define: a count
    // of 0 would have build_sprite_pieces run its piece loop 65,536 times per object.
    for (int t = 0; t <= 100; ++t) image.window8(LIST_BANK_A, static_cast<u16>(0x5C96 + t), 1);

    // The text scripts' dispatch tables (F:FD36 strings by H, F:FD46 numbers by L - 0x80,
    // F:FD6C formats by H & 7): offsets from the word after each dispatch.
    for (size_t h = 0; h < std::size(SCRIPT_STRINGS); ++h)
        image.fixed16(static_cast<u16>(0xFD36 + 2 * h), static_cast<u16>(SCRIPT_STRINGS[h] - 0xAA68));
    for (size_t l = 0; l < std::size(SCRIPT_NUMBERS); ++l)
        image.fixed16(static_cast<u16>(0xFD46 + 2 * l), static_cast<u16>(SCRIPT_NUMBERS[l] - 0xAB14));
    for (size_t h = 0; h < std::size(SCRIPT_FORMATS); ++h)
        image.fixed16(static_cast<u16>(0xFD6C + 2 * h), static_cast<u16>(SCRIPT_FORMATS[h] - 0xAC04));

    // The bit-mask tables: bytes 1 << k at F:FC74 (parks, sectors), words 1 << k at F:FC7C
    // (rotary sectors, town tunes).
    for (int k = 0; k < 8; ++k) image.fixed8(static_cast<u16>(0xFC74 + k), static_cast<u8>(1 << k));
    for (int k = 0; k < 16; ++k) image.fixed16(static_cast<u16>(0xFC7C + 2 * k), static_cast<u16>(1 << k));

    // The town timer loses a unit every TIMER_RATE frames at every stage and option
    // (A7:51E6 + stage + option): 127 units last about 8 seconds.
    for (int i = 0; i < 16; ++i) image.window8(0x3800, static_cast<u16>(0x51E6 + i), TIMER_RATE);

    place_attract_screens(rom);
    place_map_objects(rom);
    place_game_over_screens(rom);
    place_play_tables(rom);
    place_world_pictures(rom);

    // The sums are those of the image the loader assembles from the files.
    rom = assemble_rom_set(split_rom_set(rom));
    MainImage main(rom);
    fix_rom_checksums(main);
}

bool GameWorld::write_folder(std::string const& dir, std::string& err) const {
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    return write_rom_folder(dir, rom, err);
}

}  // namespace testsupport
