// The debug menu: settings files, the hooks around each machine frame, the physics values, the
// sprite-box walk, the terrain colours, the Memory tab's search and drawing every tab.
#include "game/audio_out.h"
#include "game/debugui.h"
#include "game/input_config.h"
#include "game/run_control.h"
#include "game/touch.h"
#include "game/uiscale.h"
#include "imgui_support.h"
#include "runtime/logic.h"
#include "runtime/nativemachine.h"
#include "runtime/t11rt.h"
#include "support/files.h"
#include "support/imgui_typing.h"
#include "support/rom_builder.h"

#include <gtest/gtest.h>
#include <imgui_internal.h>

#include <functional>
#include <sstream>
#include <tuple>

namespace {

using testsupport::TempDir;

// Runs the debug menu against a NativeMachine and a ROM set made for the tests, and checks what it
// changes in the ROM, the board's RAM, the sound chips and the runtime's global switches. Most
// tests call DebugUI's methods directly: attach installs the hooks, after_frame does the work due
// after a machine frame, and the results are read back from the board. The later tests draw the
// menu in a headless ImGui context, type into its fields and compare the text shown with the value
// in use. DebugUI writes into the fixture's ROM, and some switches are globals, so state has to be
// restored between cases and tests.
class DebugMenu : public testing::Test {
protected:
    TempDir dir;
    RomSet rom = testsupport::make_rom_set();
    std::unique_ptr<NativeMachine> m = std::make_unique<NativeMachine>(rom);
    // The rom above must be declared before this and the machine, since members are built in order
    // of declaration and both take it in their constructors.
    std::unique_ptr<DebugUI> d = std::make_unique<DebugUI>(rom);
    // Refers into the machine that m owns, so a test that replaced m would leave it dangling;
    // replacing d, as some tests do, is fine.
    Board& b = m->board;
    // These are globals that outlive the fixture. Without the reset, a cheat or a gravity set by
    // one test would still apply in the next one run by the same process.
    void TearDown() override {
        logic::g_cheat_no_water = logic::g_cheat_no_bushes = false;
        logic::g_fix_subpixel_carry = logic::g_fix_hazard_bonus = false;
        t11rt::g_patch_gravity = 12;
        t11rt::g_patch_kick_speed = 384;
    }
};

TEST_F(DebugMenu, UiFileSizesAndWrites) {
    // The size is a percentage clamped to 100 to 250, so 50 gives 1.0 and 300 gives 2.5. The rows
    // of zeros probe the read limit: the key with its equals sign takes 10 bytes, so after 245
    // zeros just the "1" of 150 fits into 256 bytes, while after 240 zeros the whole text is 253
    // bytes long and reads as 150.
    struct Case {
        std::string text;
        float scale;
    } const cases[] = {
        {"menu_size=300\n", 2.5f},
        {"menu_size=50", 1.0f},
        {"menu_size=175\nmore", 1.75f},
        {"# menu_size=200\n", 1.0f},
        {"menu_size=" + std::string(245, '0') + "150", 1.0f},  // only 256 bytes are read: "...01"
        {"menu_size=" + std::string(240, '0') + "150", 1.5f},
        {"menu_size=" + std::string(20, '9'), 2.5f},  // too long for an int: clamped all the same
        {"menu_size=-" + std::string(20, '9'), 1.0f},
        {"menu_size=abc", 1.0f},
    };
    for (Case const& c : cases) {
        DebugUI u(rom);
        ASSERT_TRUE(testsupport::write_text(dir.file("ui.cfg"), c.text));
        u.load_ui(dir.file("ui.cfg"));
        EXPECT_FLOAT_EQ(u.menu_scale, c.scale) << c.text.substr(0, 20);
    }
    DebugUI u(rom);
    // A missing file leaves the size at 1.0, but its path is remembered: the choice of 1.25 below
    // creates the file there.
    u.load_ui(dir.file("missing.cfg"));
    EXPECT_EQ(u.menu_scale, 1.0f);
    EXPECT_FALSE(u.choose_menu_size(1.005f));  // the size in force: nothing changes or is written
    EXPECT_FALSE(testsupport::read_bytes(dir.file("missing.cfg")).size());
    EXPECT_TRUE(u.choose_menu_size(1.25f));
    EXPECT_EQ(testsupport::read_text(dir.file("missing.cfg")), "menu_size=125\n");
    EXPECT_EQ(u.previous_menu_scale, 1.0f);
    // Choosing a size raises two requests besides the new scale; the second one asks for the
    // window to be brought back inside the display.
    EXPECT_TRUE(u.menu_scale_changed && u.clamp_on_open);
}

TEST_F(DebugMenu, ExtrasFileMissingEmptyAndSaved) {
    // The order matters: the null pass runs while no file exists, and the pass with "" then writes
    // the empty file.
    for (char const* text : {(char const*)nullptr, ""}) {
        DebugUI u(rom);
        if (text) {
            ASSERT_TRUE(testsupport::write_text(dir.file("extras.cfg"), text));
        }
        u.load_extras(dir.file("extras.cfg"));
        ExtrasSettings want;
        want.fix_helmet = true;
        // Comparing the saved text of both compares all settings at once. A missing file and an
        // empty one give the same result: the plain defaults with fix_helmet switched on.
        EXPECT_EQ(u.extras.settings.save(), want.save());
    }
    DebugUI u(rom);
    u.load_extras(dir.file("extras.cfg"));
    u.extras.settings.dev_pause = true;
    u.save_extras();
    std::string saved = testsupport::read_text(dir.file("extras.cfg"));
    std::istringstream lines(saved);
    std::vector<std::string> all;
    for (std::string l; std::getline(lines, l);) all.push_back(l);
    ASSERT_EQ(all.size(), 10u);
    EXPECT_EQ(all[0][0], '#');
    for (int i = 0; i < EXTRAS_COUNT; ++i) EXPECT_EQ(all[i + 1].substr(0, all[i + 1].find(' ')), SETTINGS[i].key);
    EXPECT_EQ(all[1], "dev_pause 1");
    EXPECT_EQ(all[9], "fix_helmet 1");
}

TEST_F(DebugMenu, ApplyInputsTable) {
    // With dev_pause off, both inputs are cleared whatever the keys say, though waiting steps
    // still count down, as 2 becomes 1. With it on, freeze comes from F7 or the menu's own freeze,
    // and frame_step from F8 or a waiting step: frozen with 3 waiting gives freeze 1, step 1 and 2
    // left.
    struct Case {
        bool dev_pause, frozen, f7, f8;
        int pending;
        u8 freeze, step;
        int pending_after;
    } const cases[] = {
        {false, true, true, true, 0, 0, 0, 0},   {false, false, false, false, 2, 0, 0, 1},
        {true, false, false, false, 0, 0, 0, 0}, {true, false, true, false, 0, 1, 0, 0},
        {true, true, false, false, 0, 1, 0, 0},  {true, false, false, true, 0, 0, 1, 0},
        {true, true, false, false, 3, 1, 1, 2},  {true, false, false, false, 1, 0, 1, 0},
    };
    for (Case const& c : cases) {
        bool keys[SDL_SCANCODE_COUNT] = {};
        keys[SDL_SCANCODE_F7] = c.f7;
        keys[SDL_SCANCODE_F8] = c.f8;
        d->extras.settings.dev_pause = c.dev_pause;
        d->menu_frozen = c.frozen;
        d->pending_steps = c.pending;
        Inputs in;
        // Both start at 1, so the rows that expect 0 prove that apply_inputs clears them and does
        // not just leave them alone.
        in.freeze = in.frame_step = 1;
        d->apply_inputs(in, keys);
        EXPECT_EQ(in.freeze, c.freeze) << c.dev_pause << c.frozen << c.f7 << c.f8 << c.pending;
        EXPECT_EQ(in.frame_step, c.step) << c.dev_pause << c.frozen << c.f7 << c.f8 << c.pending;
        EXPECT_EQ(d->pending_steps, c.pending_after);
    }
    // "Step one frame" holds the input for three frames, F8 or not.
    d->extras.settings.dev_pause = d->menu_frozen = true;
    d->pending_steps = 3;
    bool keys[SDL_SCANCODE_COUNT] = {};
    int held = 0;
    for (int i = 0; i < 5; ++i) {
        Inputs in;
        d->apply_inputs(in, keys);
        // Over five calls the input is 1, 1, 1, 0, 0, which adds up to the three expected below.
        held += in.frame_step;
    }
    EXPECT_EQ(held, 3);
}

TEST_F(DebugMenu, SoundHookKeepsTheLast200Commands) {
    d->attach(*m);
    for (int i = 0; i < 250; ++i) {
        // No machine frame runs here, so the frame number that the hook stores beside each command
        // is set by hand.
        d->frames = static_cast<u64>(i);
        b.on_sound_command(static_cast<u8>(i % 7));
    }
    EXPECT_EQ(d->recent_commands.size(), 200u);
    // Of 250 entries the oldest 50 are dropped, so the list starts at frame 50 with command 50 % 7
    // = 1.
    EXPECT_EQ(d->recent_commands.front(), std::make_pair(u64{50}, 50 % 7));
    EXPECT_EQ(d->recent_commands.back(), std::make_pair(u64{249}, 249 % 7));
    int total = 0;
    for (auto [c, n] : d->command_counts) total += n;
    // The counts are not trimmed with the list: they still cover all 250 commands. Command 0 came
    // at 0, 7, and so on up to 245, which makes 36 times.
    EXPECT_EQ(total, 250);
    EXPECT_EQ(d->command_counts[0], 36);
    // An injected command is heard too; a second one while the first waits is refused.
    EXPECT_TRUE(b.debug_send_sound(0x21));
    EXPECT_FALSE(b.debug_send_sound(0x22));
    EXPECT_EQ(d->command_counts[0x21], 1);
    // Asked with count, because operator[] on the map would itself insert an entry for 0x22.
    EXPECT_EQ(d->command_counts.count(0x22), 0u);
}

TEST_F(DebugMenu, MetersAgainstTheModel) {
    struct Case {
        double sums[4];
        u64 count;
    } const cases[] = {
        {{1e6, 0, 2.5e9, 7}, 1000},
        {{0, 0, 0, 0}, 0},
        {{1.0e12, 3.3e3, 1, 0}, 7333},
    };
    std::string script;
    // The model gets one line per chip with the sum and the number of samples, and answers in the
    // same order, so the loop below can read its results one by one. The row with no samples
    // covers the division by zero.
    for (Case const& c : cases)
        for (double s : c.sums) script += std::to_string(s) + " " + std::to_string(c.count) + "\n";
    ASSERT_TRUE(testsupport::write_text(dir.file("m.txt"), script));
    std::string out;
    ASSERT_EQ(testsupport::run_python("game/shell_models.py", {"meter", dir.file("m.txt")}, &out), 0);
    std::istringstream want(out);
    SoundChips& c = *b.chips;
    for (Case const& k : cases) {
        // The meters are worked out on each fifteenth frame, so fourteen are run off before the
        // sums are planted. Planted earlier in the first case, they would have to survive those
        // frames as well.
        for (int f = 0; f < 14; ++f) d->after_frame(*m);
        std::copy(k.sums, k.sums + 4, c.levels);
        c.level_samples = k.count;
        c.write_counts[0] = 5;
        d->after_frame(*m);  // the fifteenth
        for (int i = 0; i < 4; ++i) {
            double w;
            ASSERT_TRUE(want >> w);
            EXPECT_NEAR(d->chip_levels[i], w, 1e-3) << i;
        }
        // A reading also empties the sums, the sample count and the write counts, so that the next
        // fifteen frames are measured on their own.
        EXPECT_EQ(c.level_samples, 0u);
        EXPECT_EQ(c.levels[2], 0);
        EXPECT_EQ(c.write_counts[0], 0u);
    }
}

// A muted chip's meter shows it silent (the tab's "silent"), though the chips sum their levels
// before the mutes: a tone on the YM2151 and on both POKEYs and sums of the speech chip read
// -99 dB while muted, and their levels again once the mutes are off; the tab then shows
// "silent" for each muted chip and the levels again after.
TEST_F(DebugMenu, MutedChipsMeterAsSilent) {
    SoundChips& c = *b.chips;
    // The YM2151 takes a register number on port 0 and its value on port 1, so the two writes have
    // to come in this order.
    auto ym = [&](u8 reg, u8 value) {
        c.ym_write(0, reg);
        c.ym_write(1, value);
    };
    ym(0x20, 0xC7);  // channel 0: both sides, the four operators summed
    ym(0x28, 0x4A);
    // The four operators of channel 0 lie 8 registers apart in each register group.
    for (u8 op : {0, 8, 16, 24}) {
        ym(0x40 + op, 0x01);  // multiple 1
        ym(0x60 + op, 0x00);  // loudest
        ym(0x80 + op, 0x1F);  // fastest attack, no decay
        ym(0xE0 + op, 0x0F);
    }
    ym(0x08, 0x78);  // key on
    c.pokey_write(0, 15, 3);  // a tone on the first channel of each POKEY
    c.pokey_write(0, 1, 0x1F);
    c.pokey_write(1, 15, 3);
    c.pokey_write(1, 1, 0x1F);
    std::string drawn;
    auto meter = [&](bool muted) {
        d->mute_ym2151 = d->mute_pokeys = d->mute_speech = muted;
        // Fifteen frames make up one meter reading, so chip_levels has been refreshed once with
        // the new mutes when the tab is drawn.
        for (int f = 0; f < 15; ++f) {
            c.sync(c.cycle + 32 * 60);
            // The sync covers 60 samples of 32 cycles, and this adds 0.01 for each of them. The
            // mean is then 0.01, and 10 * log10(0.01) is -20 dB.
            c.levels[3] += 60 * 0.01;  // the speech chip at -20 dB
            d->after_frame(*m);
        }
        gametest::HeadlessImGui ui(1280, 960);
        for (int i = 0; i < 2; ++i)
            ui.frame([&] {
                ImGui::Begin("tab");
                ImGui::LogToBuffer();
                d->tab_sound(*m);
                // The text has to be copied before LogFinish, which clears ImGui's log buffer. The
                // second frame overwrites the first one's copy.
                drawn = ImGui::GetCurrentContext()->LogBuffer.c_str();
                ImGui::LogFinish();
                ImGui::End();
            });
    };
    meter(true);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(d->chip_levels[i], -99.0f) << i << " muted";
    size_t silent = 0;
    for (size_t at = drawn.find("silent"); at != std::string::npos; at = drawn.find("silent", at + 1)) ++silent;
    // Three mutes give four silent meters, since mute_pokeys covers both POKEYs.
    EXPECT_EQ(silent, 4u) << drawn;
    meter(false);
    // The bound lies just above the -99 that stands for silence, so any real level passes without
    // its exact value being fixed here.
    for (int i = 0; i < 4; ++i) EXPECT_GT(d->chip_levels[i], -98.0f) << i << " heard again";
    EXPECT_EQ(drawn.find("silent"), std::string::npos) << drawn;
}

TEST_F(DebugMenu, AfterFrameWritesHeldValuesMutesAndCheats) {
    d->freeze_timer = true;
    d->held_timer = 0x1234;
    // A watch lists its address, whether it is a word, whether it is held, the held value and a
    // name. The word writes both of its bytes, the byte watch writes just the low 0xAA of 0x77AA
    // and leaves 0x0311 at 0, and the one not held writes nothing.
    d->watches.push_back({0x0300, true, true, 0xBEEF, "w"});
    d->watches.push_back({0x0310, false, true, 0x77AA, "b"});
    d->watches.push_back({0x0320, true, false, 0x5555, "free"});
    d->mute_pokeys = true;
    logic::g_cheat_no_water = true;
    d->after_frame(*m);
    u8 const* ram = b.main_ram;
    // Words lie in RAM with the low byte first, so 0x1234 is 0x34 at 0x0254 and 0x12 at 0x0255.
    EXPECT_EQ(ram[0x0254] | ram[0x0255] << 8, 0x1234);
    EXPECT_EQ(ram[0x0300] | ram[0x0301] << 8, 0xBEEF);
    EXPECT_EQ(ram[0x0310], 0xAA);
    EXPECT_EQ(ram[0x0311], 0);
    EXPECT_EQ(ram[0x0320], 0);
    // The chips' mutes are factors, not flags: 0 silences a chip and 1 lets it through.
    EXPECT_EQ(b.chips->pokey_mute, 0.0f);
    EXPECT_EQ(b.chips->ym_mute, 1.0f);
    // The cheat switch is a global of the logic; after_frame carries it over to the board, which
    // has its own flag for hiding water.
    EXPECT_TRUE(b.hide_water);
    EXPECT_FALSE(b.hide_bushes);
    EXPECT_EQ(d->frames, 1u);
}

TEST_F(DebugMenu, PhysicsAgainstTheModel) {
    size_t o = static_cast<size_t>(d->physics_offset);
    ASSERT_EQ(o, 0x14000u + 0x1C70u);
    u8 const jumps[4] = {0, 200, 45, 127};
    u16 const kicks[4] = {0x3000, 0, 333, 0x7FFF};
    u16 const tops[4] = {1001, 3, 0x2000, 77};
    // The tables start at the physics offset: four jump bytes, then from 0x10 four kick words and
    // from 0x18 four top speed words, each with the low byte first.
    for (int i = 0; i < 4; ++i) {
        rom.main_rom[o + i] = jumps[i];
        rom.main_rom[o + 0x10 + 2 * i] = static_cast<u8>(kicks[i]);
        rom.main_rom[o + 0x11 + 2 * i] = static_cast<u8>(kicks[i] >> 8);
        rom.main_rom[o + 0x18 + 2 * i] = static_cast<u8>(tops[i]);
        rom.main_rom[o + 0x19 + 2 * i] = static_cast<u8>(tops[i] >> 8);
    }
    // Built after the tables are filled, so that these values are the bases its percentages are
    // taken from.
    DebugUI u(rom);
    float const percents[][3] = {{150, 300, 25}, {33.3f, 77.7f, 250.5f}, {25, 25, 300}, {100, 100, 100}};
    std::string script;
    for (auto const& p : percents)
        for (int i = 0; i < 4; ++i) {
            char line[160];
            // Each line gives the model a base, a percentage and the limits of the result. Jumps
            // stay within 1 to 255, so 200 at 150 % would be 300 and becomes 255, and a base of 0
            // becomes 1; the words stay within 0 to 32767. Nine significant digits carry a float
            // over exactly.
            std::snprintf(line, sizeof line, "%d %.9g 1 255\n%d %.9g 0 32767\n%d %.9g 0 32767\n", jumps[i], p[0], kicks[i],
                          p[1], tops[i], p[2]);
            script += line;
        }
    ASSERT_TRUE(testsupport::write_text(dir.file("p.txt"), script));
    std::string out;
    ASSERT_EQ(testsupport::run_python("game/shell_models.py", {"physics", dir.file("p.txt")}, &out), 0);
    std::istringstream want(out);
    auto word = [&](size_t at) { return rom.main_rom[at] | rom.main_rom[at + 1] << 8; };
    for (auto const& p : percents) {
        u.jump_power_percent = p[0], u.kick_power_percent = p[1], u.top_speed_percent = p[2];
        u.apply_physics();
        u.apply_physics();  // repeated changes never compound
        for (int i = 0; i < 4; ++i) {
            int j, k, t;
            // The three numbers match the three lines written per index above: jump, kick, top
            // speed.
            ASSERT_TRUE(want >> j >> k >> t);
            EXPECT_EQ(rom.main_rom[o + i], j) << p[0] << " " << i;
            EXPECT_EQ(word(o + 0x10 + 2 * i), k) << p[1] << " " << i;
            EXPECT_EQ(word(o + 0x18 + 2 * i), t) << p[2] << " " << i;
        }
    }
    EXPECT_EQ(rom.main_rom[o], 1);  // a base of 0 at any percentage
    // A reset writes them again, with the two runtime values.
    u.gravity = 5;
    u.kick_start_speed = 1000;
    // The 9 stands in for a table overwritten since the last change. The percentages in force are
    // 100, so attach has to bring back the base of 200.
    rom.main_rom[o + 1] = 9;
    u.attach(*m);
    EXPECT_EQ(rom.main_rom[o + 1], 200);
    EXPECT_EQ(t11rt::g_patch_gravity, 5);
    EXPECT_EQ(t11rt::g_patch_kick_speed, 1000);
    // A short image is left alone.
    RomSet small;
    // The last top speed word ends at offset 0x1F, so a full set of tables needs 0x20 bytes from
    // the start; this image is one byte short.
    small.main_rom.resize(o + 0x1F, 0x44);
    DebugUI s(small);
    s.apply_physics();
    EXPECT_EQ(small.main_rom[o], 0x44);
}

TEST(DebugMenuSpriteBoxes, WalkLinksWrapsAndLimits) {
    u16 mo[1024] = {};
    // Packs one entry of four words. A height code n means (n + 1) * 16 pixels, so 0 is 16 and 7
    // is 128. The position counts upwards from the bottom, which is why the calls below pass 512
    // minus the wanted y minus the height, cut to 9 bits.
    auto set = [&](int e, int ypos, int hcode, bool cont, int xpos, int link) {
        mo[4 * e] = static_cast<u16>(ypos << 6);
        mo[4 * e + 1] = static_cast<u16>((cont ? 0x8000 : 0) | hcode << 11);
        mo[4 * e + 2] = static_cast<u16>(xpos << 6);
        mo[4 * e + 3] = static_cast<u16>(link << 3);
    };
    // 0 -> 5 -> 9 -> 5: the walk ends at the revisited entry. Entry 5 continues right of 0.
    set(0, (512 - 100 - 16) & 0x1FF, 0, false, 40, 5);
    set(5, (512 - 120 - 32) & 0x1FF, 1, true, 0, 9);
    set(9, (512 - 420 - 16) & 0x1FF, 0, false, 1000, 5);  // y 420, height 16: off screen; x -24 too
    std::vector<SpriteBox> boxes = sprite_boxes(mo);
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].index, 0);
    EXPECT_EQ(boxes[0].x, 40);
    EXPECT_EQ(boxes[0].y, 100);
    EXPECT_EQ(boxes[1].index, 5);
    // A continued entry takes its x from the one before it, 40 + 16 = 56; its own x of 0 is not
    // used.
    EXPECT_EQ(boxes[1].x, 56);
    EXPECT_EQ(boxes[1].y, 120);
    EXPECT_EQ(boxes[1].h, 32);
    // Height 128 at y 420 shows from -92.
    set(9, (512 - 420 - 128) & 0x1FF, 7, false, 300, 5);
    boxes = sprite_boxes(mo);
    ASSERT_EQ(boxes.size(), 3u);
    // Positions wrap at 512: 420 + 128 is 548, past the wrap, so the box starts at 420 - 512 = -92
    // and its lowest 36 lines are in view. The 16 pixel box at 420 ends at 436, before the wrap,
    // and was left out.
    EXPECT_EQ(boxes[2].y, -92);
    EXPECT_EQ(boxes[2].h, 128);
    // A chain through all 256 entries that never returns is cut after 256.
    for (int e = 0; e < 256; ++e) set(e, (512 - 10 - 16) & 0x1FF, 0, false, e, (e + 1) & 0xFF);
    EXPECT_EQ(sprite_boxes(mo).size(), 256u);
}

TEST(DebugMenuTerrain, Colours) {
    // The terrain byte is read in parts: the low three bits are a slope type, bits 3 to 6 a level
    // and bit 7 a flag that goes before both. So 0x18, level 3, is clear, yet with 0x80 added it
    // has a colour. The value -1 means no terrain byte and is drawn like level 0. The second
    // argument becomes the alpha in the top byte.
    struct Case {
        int terrain;
        u32 colour;
    } const cases[] = {
        {-1, 0x80003CFF},         {0x80 | 0x18, 0x80FF2828}, {0x01, 0x80FF00FF}, {0x02, 0x80BE00FF},
        {0x03, 0x80783CFF},       {0x04, 0x80FF50B4},        {0x05, 0x80FF8CDC}, {0x06, 0x80C878FF},
        {0x07, 0x809696FF},       {0x00, 0x80003CFF},        {0x08, 0x80006EFF}, {0x10, 0x8000A0FF},
        {0x18, 0x00000000},       {0x7F - 7, 0x80FFFFFF},
    };
    for (Case const& c : cases) EXPECT_EQ(height_color(c.terrain, 0x80), c.colour) << std::hex << c.terrain;
    // Red and green for levels 4 to 14: red climbs by 51 a level up to yellow at level 9, then
    // green falls by about as much down to pure red at level 14. Blue stays 0.
    int const rg[11][2] = {{0, 255},   {51, 255},  {102, 255}, {153, 255}, {204, 255}, {255, 255},
                           {255, 203}, {255, 153}, {255, 101}, {255, 51},  {255, 0}};
    for (int level = 4; level <= 14; ++level) {
        u32 c = height_color(level << 3, 0xFF);
        EXPECT_EQ(c, 0xFF000000u | static_cast<u32>(rg[level - 4][0]) << 16 | static_cast<u32>(rg[level - 4][1]) << 8)
            << level;
    }
}

TEST_F(DebugMenu, TerrainMapFromTileCodes) {
    // Both tables are indexed by tile code. The highest code, 0x1FFF, makes each of them 0x2000
    // bytes long.
    size_t primary = 0x18000, secondary = 0x10000;
    rom.main_rom[primary + 5] = 0x18;         // ground: clear
    rom.main_rom[primary + 0x1FFF] = 0x01;    // a slope
    rom.main_rom[secondary + 5] = 0x80;       // flagged in the other table
    // One code for each pixel of a 512 by 384 picture; pixel 1000 alone gets another code, so its
    // neighbour shows that the colour does not spread.
    b.tile_codes.assign(512 * 384, 5);
    b.tile_codes[1000] = 0x1FFF;
    d->terrain_opacity = 0.1f;
    d->build_terrain_map(b);
    EXPECT_EQ(d->terrain_pixels[0], 0u);
    EXPECT_EQ(d->terrain_pixels[1000], 0x19FF00FFu);  // alpha 25
    EXPECT_EQ(d->terrain_pixels[1001], 0u);
    d->show_secondary_terrain = true;
    d->build_terrain_map(b);
    // The same tile code 5 is now looked up in the secondary table, finds the flag there and turns
    // from clear to coloured, with the same alpha.
    EXPECT_EQ(d->terrain_pixels[0], 0x19FF2828u);
    EXPECT_EQ(d->terrain_byte(0x2005, false), 0x18);  // codes are masked to 13 bits
    RomSet small;
    // This image ends exactly where the primary table would begin, so the lookup has no byte to
    // return and gives -1.
    small.main_rom.resize(0x18000);
    DebugUI s(small);
    EXPECT_EQ(s.terrain_byte(5, false), -1);
}

TEST_F(DebugMenu, MemorySearch) {
    u8* ram = b.main_ram;
    std::fill(ram, ram + 0x1000, 0);
    ram[0x0254] = 0xFF, ram[0x0255] = 0x00;
    EXPECT_EQ(d->read_value(b, 0x0254, true), 255);
    ram[0x0254] = 0x00, ram[0x0255] = 0xFF;
    // Words are read as signed: 0xFF00 is 65280 without a sign and -256 with one.
    EXPECT_EQ(d->read_value(b, 0x0254, true), -256);

    // Word search for -1 keeps the even addresses whose word is 0xFFFF.
    ram[0x0100] = ram[0x0101] = 0xFF;
    ram[0x0201] = ram[0x0202] = 0xFF;  // an odd pair: not a candidate
    ram[0x0400] = ram[0x0401] = 0xFF;
    d->search_word = true;
    d->new_search(b);
    // The RAM has 0x1000 bytes. A word search looks at even addresses, which makes 2048
    // candidates, and a byte search at all 4096.
    EXPECT_EQ(d->candidates.size(), 2048u);
    d->search_value = -1;
    d->filter_search(b, DebugUI::EQUAL);
    EXPECT_EQ(d->candidates, (std::vector<u16>{0x0100, 0x0400}));

    // Byte mode: 250 -> 3 is not "up"; a word going 0x7FFF -> 0x8000 is "down".
    d->search_word = false;
    ram[0x0500] = 250;
    d->new_search(b);
    EXPECT_EQ(d->candidates.size(), 4096u);
    // Bytes compare without a sign. Read as signed, 250 would be -6, and going to 3 would wrongly
    // count as up.
    ram[0x0500] = 3;
    d->filter_search(b, DebugUI::UP);
    EXPECT_EQ(std::count(d->candidates.begin(), d->candidates.end(), 0x0500), 0);
    d->search_word = true;
    ram[0x0600] = 0xFF, ram[0x0601] = 0x7F;
    d->new_search(b);
    // Words do compare with a sign: 0x7FFF is 32767 and 0x8000 is -32768, so the value went down.
    ram[0x0600] = 0x00, ram[0x0601] = 0x80;
    d->filter_search(b, DebugUI::DOWN);
    EXPECT_EQ(d->candidates, (std::vector<u16>{0x0600}));

    // Every step replaces the snapshot: "changed" twice without a frame leaves nothing.
    d->search_word = false;
    d->new_search(b);
    ram[0x0700] = 9;
    d->filter_search(b, DebugUI::CHANGED);
    EXPECT_EQ(d->candidates, (std::vector<u16>{0x0700}));
    d->filter_search(b, DebugUI::CHANGED);
    EXPECT_TRUE(d->candidates.empty());

    // A byte search switched to words drops 0x0FFF, whose word would reach past the RAM.
    d->new_search(b);
    d->search_word = true;
    d->filter_search(b, DebugUI::SAME);
    EXPECT_EQ(d->candidates.back(), 0x0FFE);
    // One candidate of 4096 goes. The odd addresses below it stay, although a search begun in word
    // mode would not have listed them.
    EXPECT_EQ(d->candidates.size(), 4095u);
    // A word watch on the last byte of the RAM: writing 0x1234 stores just the low 0x34, and
    // reading gives that byte alone. The palette byte is compared before and after, to catch a
    // high byte that landed there.
    DebugUI::Watch w{0x0FFF, true, false, 0, ""};
    u8 past = b.palette_ram[0] & 0xFF;
    d->write_watch(b, w, 0x1234);
    EXPECT_EQ(ram[0x0FFF], 0x34);
    EXPECT_EQ(b.palette_ram[0] & 0xFF, past);
    EXPECT_EQ(d->read_value(b, 0x0FFF, true), 0x34);
}

TEST_F(DebugMenu, Cheats) {
    u8* ram = b.main_ram;
    auto word = [&](int a) { return ram[a] | ram[a + 1] << 8; };
    // Cash is kept within 0 to 9999 and the score within 0 to 0xFFFF, so 70000 is cut differently
    // for the two.
    struct Case {
        int value, cash, score;
    } const cases[] = {{-5, 0, 0}, {12345, 9999, 12345}, {70000, 9999, 0xFFFF}, {500, 500, 500}};
    for (Case const& c : cases) {
        ram[0x0240] = 0x77;  // the score's high word stays
        DebugUI::cheat_set_cash(b, c.value);
        DebugUI::cheat_set_score(b, c.value);
        EXPECT_EQ(word(0x0256), c.cash) << c.value;
        EXPECT_EQ(word(0x023E), c.score) << c.value;
        EXPECT_EQ(ram[0x0240], 0x77);
    }
    ram[0x025B] = 3;
    DebugUI::cheat_add_ticket(b);
    DebugUI::cheat_add_ticket(b);
    // Two tickets were added to 3 but the count stops at 4, its upper limit.
    EXPECT_EQ(ram[0x025B], 4);
    // A timer below 20 is held at 124, another at its value.
    for (auto [timer, held] : {std::pair{5, 124}, std::pair{19, 124}, std::pair{20, 20}, std::pair{300, 300}}) {
        ram[0x0254] = static_cast<u8>(timer), ram[0x0255] = static_cast<u8>(timer >> 8);
        d->cheat_freeze_timer(b, true);
        EXPECT_EQ(d->held_timer, held) << timer;
        d->after_frame(*m);
        EXPECT_EQ(word(0x0254), held);
    }
    d->cheat_freeze_timer(b, false);
    ram[0x0254] = 1;
    d->after_frame(*m);
    // With the freeze off, after_frame leaves the timer alone, so the 1 written by hand is still
    // there.
    EXPECT_EQ(ram[0x0254], 1);
    d->cheat_refill_timer(b);
    EXPECT_EQ(word(0x0254), 124);
}

// The SDL overlays drawn with a software renderer into a surface.
TEST_F(DebugMenu, TerrainMapIsDrawnOverTheGameRectangle) {
    SDL_Surface* target = SDL_CreateSurface(300, 200, SDL_PIXELFORMAT_ARGB8888);
    ASSERT_NE(target, nullptr);
    SDL_Renderer* r = SDL_CreateSoftwareRenderer(target);
    ASSERT_NE(r, nullptr);
    rom.main_rom[0x18000 + 9] = 0x01;  // slope type 1: magenta
    b.tile_codes.assign(512 * 384, 9);
    SDL_SetRenderDrawColor(r, 0, 0, 0, 255);
    SDL_RenderClear(r);
    // The game rectangle is half the size of the 512 by 384 map, so the map has to be scaled down
    // to fill it.
    d->draw_sdl_overlays(*m, r, SDL_FRect{0, 0, 256, 192});
    EXPECT_FALSE(b.record_tile_codes);  // off: nothing recorded, nothing drawn
    EXPECT_EQ(d->terrain_texture, nullptr);
    d->show_terrain = true;
    d->terrain_opacity = 1.0f;
    d->draw_sdl_overlays(*m, r, SDL_FRect{0, 0, 256, 192});
    EXPECT_TRUE(b.record_tile_codes);
    // SDL queues its drawing commands; presenting runs them, so that the surface holds the picture
    // before its pixels are read.
    SDL_RenderPresent(r);
    // The pitch is in bytes and a pixel takes four of them, hence the division. The mask drops the
    // alpha, leaving red, green and blue to compare.
    auto pixel = [&](int x, int y) { return static_cast<u32 const*>(target->pixels)[y * target->pitch / 4 + x] & 0xFFFFFF; };
    EXPECT_EQ(pixel(10, 10), 0xFF00FFu);
    // The last pixel inside the rectangle, whose right and lower edges are at 256 and 192.
    EXPECT_EQ(pixel(255, 191), 0xFF00FFu);
    EXPECT_EQ(pixel(270, 100), 0u);  // outside the game rectangle
    // Has to come before the renderer is destroyed, which frees its textures too and would leave
    // the menu holding a dead pointer.
    d->release_textures();
    SDL_DestroyRenderer(r);
    SDL_DestroySurface(target);
}

// In the order of the numbers requested_tab takes; the field tests below also use these names as
// part of an item's ID.
char const* const TAB_NAMES[10] = {"Game", "Overlays", "Skater", "Objects", "Physics",
                                   "Cheats", "Sound", "Memory", "Extras", "Tricks"};

TEST_F(DebugMenu, EveryTabDrawsAndTheWindowIsPulledInside) {
    gametest::HeadlessImGui ui(1280, 720);
    RunControl run;
    AudioOut audio;
    d->open = true;
    d->show_sprite_boxes = d->show_terrain = true;
    b.tile_codes.assign(512 * 384, 0);
    b.main_ram[0x0F59] = 9;
    for (int tab = 0; tab < 10; ++tab) {
        d->requested_tab = tab;
        ui.frame([&] { d->draw(*m, SDL_FRect{0, 0, 1024, 768}, run, audio, 60.1); });
        // A request is used up by the frame that handles it; otherwise the menu would force the
        // same tab again and the user could not leave it.
        EXPECT_EQ(d->requested_tab, -1);
        // ImGui applies a selected tab with a delay, so the selection is read after a second
        // frame.
        ui.frame([&] { d->draw(*m, SDL_FRect{0, 0, 1024, 768}, run, audio, 60.1); });
        ImGuiTabBar* bar = ImGui::GetCurrentContext()->TabBars.GetByIndex(0);
        ASSERT_NE(bar, nullptr);
        ImGuiTabItem* item = ImGui::TabBarFindTabByID(bar, bar->SelectedTabId);
        ASSERT_NE(item, nullptr);
        EXPECT_STREQ(ImGui::TabBarGetTabName(bar, item), TAB_NAMES[tab]);
    }
    EXPECT_FALSE(d->tricks.sections.empty() && d->tricks.intro.empty());

    // Closed, moved partly off a smaller display and opened again: pulled back inside.
    ImGuiWindow* w = ImGui::FindWindowByName("Debug (Tab)");
    ASSERT_NE(w, nullptr);
    ImGui::SetWindowPos(w, ImVec2(1000, 400));
    d->open = false;
    // A frame drawn while closed lets the menu notice the reopening that follows.
    ui.frame([&] { d->draw(*m, SDL_FRect{0, 0, 1024, 768}, run, audio, 60.1); });
    ImGui::GetIO().DisplaySize = ImVec2(640, 400);
    d->open = true;
    ui.frame([&] { d->draw(*m, SDL_FRect{0, 0, 640, 400}, run, audio, 60.1); });
    ui.frame([&] { d->draw(*m, SDL_FRect{0, 0, 640, 400}, run, audio, 60.1); });  // the new size shows
    EXPECT_FALSE(d->clamp_on_open);
    // The window keeps a margin of 10 pixels on each side: 400 - 20 = 380 for the height and 640 -
    // 10 = 630 for the right edge.
    EXPECT_LE(w->Size.y, 380.0f);
    EXPECT_LE(w->Pos.x + w->Size.x, 630.0f);
    EXPECT_GE(w->Pos.x, 10.0f);
    EXPECT_EQ(w->Pos.y, 10.0f);
}

// In touch mode the menu's windows keep off the MENU and PAUSE buttons, in both layouts of the
// small buttons and at the largest menu size, so that a tap on either, with the menu, the
// tricks document and the Controls window open, reaches the button and not a window.
TEST_F(DebugMenu, InTouchModeTheWindowsKeepOffMenuAndPause) {
    struct Case {
        float w, h, scale;
    } const cases[] = {{1024, 768, 1}, {1920, 1080, 1}, {1024, 768, 2.5f}, {800, 600, 2.5f}};
    for (Case const& c : cases) {
        std::string what = std::to_string(int(c.w)) + " x " + std::to_string(int(c.h)) + " at " + std::to_string(c.scale);
        gametest::HeadlessImGui ui(c.w, c.h);
        apply_ui_scale(c.scale, 1);
        TouchControls t;
        t.enabled = true;
        // The largest 4:3 picture that fits, centred by the call below. At 1920 x 1080 it is 1440
        // x 1080 with bars of 240 pixels at the sides; the other sizes are 4:3 themselves and
        // leave no bars.
        float gw = std::min(c.w, c.h * 4 / 3), gh = gw * 3 / 4;
        t.layout(c.w, c.h, {0, 0, c.w, c.h}, {(c.w - gw) / 2, (c.h - gh) / 2, gw, gh}, 1);
        DebugUI menu(rom);
        menu.open = true;
        menu.tricks_window = true;
        // Taken after the layout, because the area to keep clear follows from where the two
        // buttons were placed.
        menu.keep_clear = t.reach(TouchControls::MENU, TouchControls::PAUSE);
        RunControl run;
        AudioOut audio;
        Input controls;
        bool controls_open = true;
        // The windows get a few frames to settle their size and position before they are measured.
        for (int i = 0; i < 4; ++i)
            ui.frame([&] {
                menu.draw(*m, SDL_FRect{0, 0, c.w, c.h}, run, audio, 60.1);
                controls.draw_window(&controls_open, menu.keep_clear);
            });
        for (char const* name : {"Debug (Tab)", "Programming tricks of Kyxride", "Controls"}) {
            ImGuiWindow* w = ImGui::FindWindowByName(name);
            ASSERT_NE(w, nullptr) << what << " " << name;
            // A least size is asked for, so that a window cannot pass by shrinking to almost
            // nothing beside the buttons.
            EXPECT_GE(w->Size.x, 100) << what << " " << name;
            EXPECT_GE(w->Size.y, 100) << what << " " << name;
            EXPECT_TRUE(w->Pos.x >= 0 && w->Pos.y >= 0 && w->Pos.x + w->Size.x <= c.w && w->Pos.y + w->Size.y <= c.h)
                << what << " " << name << " lies outside the display";
            for (TouchControls::Button b : {TouchControls::MENU, TouchControls::PAUSE}) {
                TouchControls::Shape const& s = t.buttons[b];
                // Two rectangles are apart when one lies wholly to the left, right, above or below
                // the other, so one true part is enough. A button is given by its centre and half
                // its width and height.
                bool apart = w->Pos.x >= s.cx + s.hw || w->Pos.x + w->Size.x <= s.cx - s.hw || w->Pos.y >= s.cy + s.hh ||
                             w->Pos.y + w->Size.y <= s.cy - s.hh;
                EXPECT_TRUE(apart) << what << ": " << name << " covers " << s.label;
            }
        }
        for (TouchControls::Button b : {TouchControls::MENU, TouchControls::PAUSE}) {
            SDL_Event e{};
            e.type = SDL_EVENT_FINGER_DOWN;
            e.tfinger.touchID = 1;
            e.tfinger.fingerID = 3;
            // SDL gives finger positions as fractions of the window, from 0 to 1, hence the
            // division by its size.
            e.tfinger.x = t.buttons[b].cx / c.w;
            e.tfinger.y = t.buttons[b].cy / c.h;
            EXPECT_TRUE(t.handle_event(e));
            EXPECT_TRUE(t.take_tap(b)) << what << ": a tap on " << t.buttons[b].label;
            // The finger is lifted before the next button is tried, as both presses use the same
            // finger ID.
            e.type = SDL_EVENT_FINGER_UP;
            t.handle_event(e);
        }
    }
}

// Every number field of the menu typed into as a user does, past its range and with "nan": the
// field then shows a value inside its range, and that value is the one the game uses.
TEST_F(DebugMenu, NumberFieldsKeepTypedValuesInTheirRange) {
    size_t o = static_cast<size_t>(d->physics_offset);
    // The bases are round, so the expected percentages come out whole: 150 % of 40, 50, 60, 70 is
    // 60, 75, 90, 105, and 25 % of 400 to 1600 is 100 to 400.
    for (int i = 0; i < 4; ++i) {
        rom.main_rom[o + i] = static_cast<u8>(40 + 10 * i);
        u16 kick = static_cast<u16>(1000 * (i + 1)), top = static_cast<u16>(400 * (i + 1));
        rom.main_rom[o + 0x10 + 2 * i] = static_cast<u8>(kick), rom.main_rom[o + 0x11 + 2 * i] = static_cast<u8>(kick >> 8);
        rom.main_rom[o + 0x18 + 2 * i] = static_cast<u8>(top), rom.main_rom[o + 0x19 + 2 * i] = static_cast<u8>(top >> 8);
    }
    std::vector<u8> const image = rom.main_rom;  // each case starts from these tables
    u8* ram = b.main_ram;
    auto word = [&](size_t at) { return rom.main_rom[at] | rom.main_rom[at + 1] << 8; };
    auto four = [&](std::function<int(int)> const& value) {
        return std::to_string(value(0)) + "/" + std::to_string(value(1)) + "/" + std::to_string(value(2)) + "/" +
               std::to_string(value(3));
    };
    auto launch = [&] { return four([&](int i) { return rom.main_rom[o + i]; }); };
    auto kicks = [&] { return four([&](int i) { return word(o + 0x10 + 2 * i); }); };
    auto tops = [&] { return four([&](int i) { return word(o + 0x18 + 2 * i); }); };
    RunControl run;
    // The first four characters keep two decimals: "1.000000" becomes "1.00", the form the field
    // shows.
    auto speed = [&] { return std::to_string(run.speed_used()).substr(0, 4); };
    // The reference is captured, so the value is read when the check runs, after the typing. The
    // plus sign turns a small integer type into an int for to_string.
    auto number = [](auto const& v) { return [&v] { return std::to_string(+v); }; };
    auto ram_byte = [&](int a) { return [&, a] { return std::to_string(ram[a]); }; };
    auto ram_word = [&](int a) { return [&, a] { return std::to_string(static_cast<s16>(ram[a] | ram[a + 1] << 8)); }; };
    auto none = [] { return std::string(); };
    auto opacity = [&] { return std::to_string(d->terrain_opacity).substr(0, 4); };
    // The text left in the field and the value behind it are checked apart, since a field could
    // show a clamped number while the game still used the typed one. Cash and score pass an empty
    // result, so for them just the text is compared.
    struct Case {
        int tab;
        int watch;  // the row of a watch's field, -1 for the others
        char const* label;
        char const* typed;
        char const* shown;
        std::function<std::string()> used;
        char const* want;
    };
    Case const cases[] = {
        {0, -1, "Game speed", "nan", "1.00", speed, "1.00"},
        {0, -1, "Game speed", "100", "4.00", speed, "4.00"},
        {1, -1, "opacity", "nan", "0.55", opacity, "0.55"},
        {1, -1, "opacity", "5", "1.00", opacity, "1.00"},
        {4, -1, "Jump power", "nan", "100", launch, "40/50/60/70"},
        {4, -1, "Jump power", "1000", "150", launch, "60/75/90/105"},
        {4, -1, "Gravity", "99", "40", number(t11rt::g_patch_gravity), "40"},
        {4, -1, "Gravity", "-3", "1", number(t11rt::g_patch_gravity), "1"},
        {4, -1, "Kick power", "nan", "100", kicks, "1000/2000/3000/4000"},
        {4, -1, "Kick power", "1e9", "300", kicks, "3000/6000/9000/12000"},
        {4, -1, "Top speed", "-50", "25", tops, "100/200/300/400"},
        {4, -1, "Kick start speed", "99999", "1536", number(t11rt::g_patch_kick_speed), "1536"},
        {5, -1, "##cash", "12345", "9999", none, ""},
        {5, -1, "##cash", "-5", "0", none, ""},
        {5, -1, "##cash", "2147483648", "9999", none, ""},  // past 32 bits
        {5, -1, "##score", "70000", "65535", none, ""},
        {5, -1, "Equipment level", "7", "3", ram_byte(0x025F), "3"},
        {6, -1, "Command (hex)", "1FF", "FF", [&] { return std::to_string(d->sound_command); }, "255"},
        {6, -1, "Command (hex)", "FFFFFFFFFFFFFFFFFFFF", "FF", [&] { return std::to_string(d->sound_command); }, "255"},
        {7, -1, "value", "99999", "32767", [&] { return std::to_string(d->search_value); }, "32767"},
        {7, 0, "##v", "300", "255", ram_byte(0x0300), "255"},
        {7, 1, "##v", "40000", "32767", ram_word(0x0302), "32767"},
        {7, 1, "##v", "-99999", "-32768", ram_word(0x0302), "-32768"},
        {7, 1, "##v", "-2147483649", "-32768", ram_word(0x0302), "-32768"},
        {7, 0, "##v", "1e99", "255", ram_byte(0x0300), "255"},  // read whole, not as its "1"
        {7, 1, "##v", "1e3", "1000", ram_word(0x0302), "1000"},
        {7, 1, "##v", "-1e99", "-32768", ram_word(0x0302), "-32768"},
        {5, -1, "##cash", "1e3", "1000", none, ""},
    };
    for (Case const& c : cases) {
        gametest::HeadlessImGui ui(1280, 720);
        ImGui::GetIO().ConfigInputTrickleEventQueue = false;
        // The tables have to be restored before the new DebugUI is built; otherwise it would take
        // the numbers scaled by the previous case as its bases.
        rom.main_rom = image;
        d = std::make_unique<DebugUI>(rom);
        d->attach(*m);
        d->open = true;
        d->requested_tab = c.tab;
        // Rows 0 and 1 that the watch column of the table refers to: a byte, limited to 0 to 255,
        // and a signed word, limited to -32768 to 32767.
        d->watches = {{0x0300, false, false, 0, "byte"}, {0x0302, true, false, 0, "word"}};
        run = RunControl{};
        AudioOut audio;
        auto draw = [&] { ui.frame([&] { d->draw(*m, SDL_FRect{0, 0, 1024, 768}, run, audio, 60); }); };
        draw();
        draw();
        std::string what = std::string(TAB_NAMES[c.tab]) + " " + c.label + " typed " + c.typed;
        ImGuiWindow* w = ImGui::FindWindowByName("Debug (Tab)");
        ASSERT_NE(w, nullptr);
        // Watch fields share the label "##v", so their ID has the row number as an extra step
        // between the tab and the label.
        ImGuiID id = c.watch >= 0 ? testsupport::item_id(w, {"tabs", TAB_NAMES[c.tab], c.watch, c.label})
                                  : testsupport::item_id(w, {"tabs", TAB_NAMES[c.tab], c.label});
        ImRect r;
        ASSERT_TRUE(testsupport::item_rect(w, id, draw, r)) << what;
        testsupport::type_into_field(r.GetCenter(), draw, c.typed);
        EXPECT_EQ(testsupport::field_text(r.GetCenter(), draw), c.shown) << what;
        EXPECT_EQ(c.used(), c.want) << what;
    }
    // The RAM's cells: bytes, whatever is typed.
    gametest::HeadlessImGui ui(1280, 720);
    ImGui::GetIO().ConfigInputTrickleEventQueue = false;
    AudioOut audio;
    // Goes on with the menu left by the last case; its tab is switched to Memory, where the RAM
    // cells are drawn.
    d->requested_tab = 7;
    auto draw = [&] { ui.frame([&] { d->draw(*m, SDL_FRect{0, 0, 1024, 768}, run, audio, 60); }); };
    draw();
    draw();
    // The cells lie in a child window, which starts its own ID path, so they are looked up there
    // and not in the menu's window.
    ImGuiWindow* hex = testsupport::find_window("Debug (Tab)/hex");
    ASSERT_NE(hex, nullptr);
    ImRect r;
    // Row 1, column 2 of a table with 16 bytes a row is address 0x0012.
    ASSERT_TRUE(testsupport::item_rect(hex, testsupport::item_id(hex, {1, 2, "##b"}), draw, r));
    testsupport::type_into_field(r.GetCenter(), draw, "1FF");
    EXPECT_EQ(ram[0x0012], 0xFF);
}

// The Memory tab's watch address: four hexadecimal digits, all in view at any menu size, and
// what is typed kept inside the RAM.
TEST_F(DebugMenu, WatchAddressFieldShowsTheAddress) {
    // The smallest and the largest menu size; a box with a fixed width in pixels would cut off the
    // digits at the larger one.
    for (float scale : {1.0f, 2.5f}) {
        gametest::HeadlessImGui ui(1024, 768);
        ImGui::GetIO().ConfigInputTrickleEventQueue = false;
        apply_ui_scale(scale, 1);
        RunControl run;
        AudioOut audio;
        d = std::make_unique<DebugUI>(rom);
        d->open = true;
        d->requested_tab = 7;
        auto draw = [&] { ui.frame([&] { d->draw(*m, SDL_FRect{0, 0, 1024, 768}, run, audio, 60); }); };
        draw();
        draw();
        ImGuiWindow* w = ImGui::FindWindowByName("Debug (Tab)");
        ASSERT_NE(w, nullptr);
        ImRect r;
        ASSERT_TRUE(testsupport::item_rect(w, testsupport::item_id(w, {"tabs", "Memory", "##addr"}), draw, r));
        std::string what = std::to_string(scale);
        EXPECT_EQ(testsupport::field_text(r.GetCenter(), draw), "0254") << what;
        // The box needs room for the four digits and for the frame's padding on both sides.
        float needed = ImGui::CalcTextSize("0FFE").x + 2 * ImGui::GetStyle().FramePadding.x;
        EXPECT_GE(r.GetWidth(), needed) << what << ": the box shows " << r.GetWidth() << " of " << needed << " px";
        // 0x1234 lies past the RAM and becomes 0x0FFE, the last address at which a whole word
        // fits. The short "3f" is accepted and shown filled up to four digits in capitals.
        for (auto [typed, shown, address] : {std::tuple{"1234", "0FFE", 0x0FFE}, {"3f", "003F", 0x003F}}) {
            testsupport::type_into_field(r.GetCenter(), draw, typed);
            EXPECT_EQ(d->watch_address, address) << what << " " << typed;
            EXPECT_EQ(testsupport::field_text(r.GetCenter(), draw), shown) << what << " " << typed;
        }
    }
}

}  // namespace
