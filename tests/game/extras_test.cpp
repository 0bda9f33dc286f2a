// The extras file, and each checked ROM patch on a synthetic image laid out by a python copy
// of the patch tables: the patches and changed offsets agree with it, switching on then off
// restores the image byte for byte, and one wrong byte refuses the extra with its message.
#include "game/extras.h"
#include "runtime/logic.h"
#include "support/files.h"
#include "support/rom_builder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>

namespace {

TEST(ExtrasFile, ReadAndWritten) {
    // The text is read as pairs of key and number, where any number but 0 means on, so 2 and -1
    // both switch on. A # hides the rest of its line, an unknown key is passed over with its
    // number, and the last value for a key wins. A value that is no number ends the reading: after
    // "dev_pause x" the roller fix stays off. A key without a number changes nothing.
    struct Case { char const* text; char const* on; } const cases[] = {
        {"", ""},
        {"fix_helmet 0 fix_roller 1", "fix_roller"},
        {"fix_helmet 2\ncut_cast 1 # fix_dir3 1\nfix_dir3", "cut_cast fix_helmet"},
        {"dev_pause x fix_roller 1", ""},
        {"# comment fix_roller 1\nhex_labels 1 hex_labels 0 unknown 5 fix_hazard -1", "fix_hazard"},
        // Numbers too long for a long are numbers all the same, and the reading goes on.
        {"dev_pause 99999999999999999999 fix_dir3 -99999999999999999999 fix_roller 1", "dev_pause fix_roller fix_dir3"},
    };
    for (Case const& c : cases) {
        ExtrasSettings s;
        s.load(c.text);
        std::string on;
        // Names are collected in the order of SETTINGS, not of the text, so the expected strings
        // follow the table.
        for (ExtrasSetting const& e : SETTINGS)
            if (s.*e.flag) on += (on.empty() ? "" : " ") + std::string(e.key);
        EXPECT_EQ(on, c.on) << c.text;
        ExtrasSettings again;
        again.load(s.save());
        for (ExtrasSetting const& e : SETTINGS) EXPECT_EQ(again.*e.flag, s.*e.flag);
    }
    ExtrasSettings s;
    s.dev_pause = true;
    // Settings that are off are written too, in table order.
    EXPECT_EQ(s.save(), "# Kyxride extras (debug menu, Extras tab): 1 = on\ndev_pause 1\npoint_flags 0\ncut_cast 0\n"
                        "hex_labels 0\nfix_subpixel 0\nfix_roller 0\nfix_hazard 0\nfix_dir3 0\nfix_helmet 0\n");
}

// One expected patch. Kind W covers two bytes, low byte first; other kinds cover one. The address
// is the one named in messages, while the offset indexes main_rom.
struct Change {
    char kind;
    unsigned address, offset, expected, value;
};

// The python tables' fixture for one extra, placed on a pattern-filled image.
std::vector<Change> fixture(int extra, RomSet& rom) {
    std::string out;
    // ASSERT macros need a function returning void, so a failed script is only recorded here; the
    // list then stays empty if nothing was printed.
    EXPECT_EQ(testsupport::run_python("game/extras_tables.py", {std::to_string(extra)}, &out), 0);
    std::istringstream in(out);
    std::vector<Change> changes;
    char kind;
    while (in >> kind) {
        Change c{kind, 0, 0, 0, 0};
        // An R line only sets a word the patch code has to find in the image. It is not a change,
        // so it is left out of the list.
        if (kind == 'R') {
            in >> std::hex >> c.offset >> c.value;
            rom.main_rom[c.offset] = static_cast<u8>(c.value);
            rom.main_rom[c.offset + 1] = static_cast<u8>(c.value >> 8);
            continue;
        }
        in >> std::hex >> c.address >> c.offset >> c.expected >> c.value;
        // The expected bytes go into the image because an extra is refused where they differ. The
        // word 0x0123 is stored as 23 01.
        rom.main_rom[c.offset] = static_cast<u8>(c.expected);
        if (kind == 'W') rom.main_rom[c.offset + 1] = static_cast<u8>(c.expected >> 8);
        changes.push_back(c);
    }
    return changes;
}

void set_extra(Extras& x, int extra, bool on) {
    // The order must follow the patch numbers in Extras. A patch added there without an entry here
    // would leave a null pointer to write through.
    bool* flags[Extras::PATCH_COUNT] = {&x.settings.point_flags, &x.settings.cut_cast, &x.settings.fix_roller,
                                        &x.settings.fix_dir3, &x.settings.fix_helmet};
    *flags[extra] = on;
}

TEST(ExtrasPatches, EachAgreesWithTheTablesAndRestores) {
    for (int extra = 0; extra < Extras::PATCH_COUNT; ++extra) {
        RomSet rom = testsupport::make_rom_set();
        std::vector<Change> changes = fixture(extra, rom);
        ASSERT_FALSE(changes.empty());
        // Copied after the fixture has placed its bytes, since this is the state that switching
        // off must bring back.
        std::vector<u8> before = rom.main_rom;
        Extras x;
        set_extra(x, extra, true);
        x.apply(rom);
        EXPECT_EQ(x.message, "") << extra;
        // A reference, so the last check of this round sees the state after the second apply.
        Extras::PatchSet const& set = x.sets[extra];
        ASSERT_TRUE(set.usable && set.applied);
        ASSERT_EQ(set.patches.size(), changes.size()) << extra;
        std::vector<u8> want = before;
        for (size_t i = 0; i < changes.size(); ++i) {
            Change const& c = changes[i];
            Extras::Patch const& p = set.patches[i];
            EXPECT_EQ(p.offset, c.offset) << extra << " " << i;
            std::vector<u8> val = {static_cast<u8>(c.value)}, exp = {static_cast<u8>(c.expected)};
            if (c.kind == 'W') {
                val.push_back(static_cast<u8>(c.value >> 8));
                exp.push_back(static_cast<u8>(c.expected >> 8));
            }
            EXPECT_EQ(p.patched, val);
            EXPECT_EQ(p.found, exp);
            std::copy(val.begin(), val.end(), want.begin() + c.offset);
        }
        // Comparing the whole image also catches a write outside the listed changes.
        EXPECT_EQ(rom.main_rom, want) << extra;
        set_extra(x, extra, false);
        x.apply(rom);
        EXPECT_EQ(rom.main_rom, before) << extra;
        EXPECT_FALSE(set.applied);
    }
}

TEST(ExtrasPatches, OneWrongByteRefusesTheExtra) {
    for (int extra = 0; extra < Extras::PATCH_COUNT; ++extra) {
        if (extra == Extras::FIX_ROLLER) continue;  // a spoiled entry is merely not the skater's
        RomSet rom = testsupport::make_rom_set();
        std::vector<Change> changes = fixture(extra, rom);
        // Spoil the first change that is not the fixture frame, and a later one too: only the
        // first failure is reported.
        size_t bad = 0;
        while (changes[bad].kind == 'W' && changes[bad].expected == 0x0123) ++bad;
        Change const& c = changes[bad];
        // Flipping one bit is sure to make the byte differ. In a word it alters the low byte:
        // 0x1234 would be found as 0x1274. The two spoiled offsets must differ, or the second flip
        // would undo the first.
        rom.main_rom[c.offset] ^= 0x40;
        rom.main_rom[changes.back().offset] ^= 0x40;
        // Taken after the spoiling, so the comparison at the end shows that a refused extra wrote
        // none of its changes, not even those ahead of the bad one.
        std::vector<u8> before = rom.main_rom;
        char msg[96];
        // Puts the word together low byte first, as the message shows it: four hex digits for a
        // word, two for a byte.
        unsigned found = rom.main_rom[c.offset] | (c.kind == 'W' ? rom.main_rom[c.offset + 1] << 8 : 0);
        std::snprintf(msg, sizeof msg, c.kind == 'W' ? "%04X holds %04X instead of %04X" : "%04X holds %02X instead of %02X",
                      c.address, found, c.expected);
        Extras x;
        set_extra(x, extra, true);
        x.apply(rom);
        x.apply(rom);  // not rebuilt, no second line
        EXPECT_EQ(x.message, std::string(Extras::NAMES[extra]) + ": the ROM differs from the original (" + msg +
                                 "), not applied\n");
        EXPECT_EQ(rom.main_rom, before);
        EXPECT_FALSE(x.sets[extra].applied);
    }
    // A frame word that holds no frame, and a roller list without the skater.
    RomSet rom = testsupport::make_rom_set();
    std::vector<Change> changes = fixture(Extras::CUT_CAST, rom);
    // The third change of this extra is a frame word. The bytes 00 40 make it 0x4000, which is
    // refused for not being a frame, with a message of its own.
    Change const& f = changes[2];
    rom.main_rom[f.offset] = 0x00;
    rom.main_rom[f.offset + 1] = 0x40;
    Extras x;
    x.build(Extras::CUT_CAST, rom);
    char msg[64];
    std::snprintf(msg, sizeof msg, "(%04X holds 4000, not a frame)", f.address);
    EXPECT_NE(x.message.find(msg), std::string::npos) << x.message;
    rom = testsupport::make_rom_set(testsupport::Fill::zero);
    // Messages add up across builds, so the earlier one is cleared before the exact comparison.
    x.message.clear();
    x.build(Extras::FIX_ROLLER, rom);
    EXPECT_EQ(x.message, "roller skater fix: the ROM differs from the original (no stage list holds the missing "
                         "roller skater), not applied\n");
}

TEST(ExtrasFlags, ApplySetsTheLogicFlagsAndRomText) {
    RomSet rom = testsupport::make_rom_set(testsupport::Fill::zero);
    Extras x;
    x.settings.fix_subpixel = true;
    x.apply(rom);
    EXPECT_TRUE(logic::g_fix_subpixel_carry);
    EXPECT_FALSE(logic::g_fix_hazard_bonus);
    // The logic flags are globals that outlive this test. Applying the default settings checks
    // that they go off and also leaves them off for later tests.
    x.settings = ExtrasSettings{};
    x.apply(rom);
    EXPECT_FALSE(logic::g_fix_subpixel_carry);

    std::string text = "HELLO THERE";
    for (size_t i = 0; i < text.size(); ++i) rom.main_rom[0x21FAC + i] = static_cast<u8>(text[i]);
    // Message 0 takes the characters at even places and message 1 those at odd places: H, L, O, T,
    // E, E and E, L, space, H, R. The CPU view gives them in their stored order.
    EXPECT_EQ(Extras::rom_message(rom, 0), "HLOTEE");
    EXPECT_EQ(Extras::rom_message(rom, 1), "EL HR");
    EXPECT_EQ(Extras::cpu_view(rom), text);
    // 0x7F is not a printable character, and as the first one it makes the message empty.
    rom.main_rom[0x21FAC] = 0x7F;
    EXPECT_EQ(Extras::rom_message(rom, 0), "");
    // The image now ends just where the text would begin, so the view must come back empty instead
    // of reading past the end.
    rom.main_rom.resize(0x21FAC);
    EXPECT_EQ(Extras::cpu_view(rom), "");
}

}  // namespace
