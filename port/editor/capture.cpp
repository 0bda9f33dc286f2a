// Palette capture: the game core run unthrottled with a random player until the town and the
// attract screens have each been on screen for 90 frames, and the palette cache file.
//
// Cache file "kyx_palettes.bin" (little-endian):
//   0   8        "kyxPAL02"
//   8   4        i32 record count, 1-16 when read
//   12  516 x n  records: i32 level (0-7), 256 u16 palette words; an all-zero palette is
//                read as not captured, and a file of nothing else as no cache
//   then 24      the ROM set the colours were captured from (RomIdentity: six u32 CRC-32s);
//                a cache without it, or of another set, is captured again
#include "editor/editor.h"

#include "board/replacefile.h"
#include "game/settings_file.h"
#include "runtime/nativemachine.h"

#include <SDL3/SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>

namespace {

constexpr char CACHE_MAGIC[8] = {'k', 'y', 'x', 'P', 'A', 'L', '0', '2'};
// A record is the 4-byte level number and 256 palette words of 2 bytes, 4 + 512 = 516. save() and
// read_cache() place the fields by hand, so a change of layout has to be made in both.
constexpr size_t RECORD_BYTES = 516;
constexpr size_t IDENTITY_BYTES = 4 * std::tuple_size_v<RomIdentity>;
constexpr u16 LEVEL_BYTE = 0x0F59;

void put_u32(std::vector<u8>& out, u32 v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<u8>(v >> (8 * i)));
}

// The top byte is widened to u32 before its shift; as a plain int, 0x80 or more would be shifted
// into the sign bit.
u32 get_u32(u8 const* b) { return b[0] | b[1] << 8 | b[2] << 16 | static_cast<u32>(b[3]) << 24; }

}  // namespace

// Applies the items due up to this frame and then works out the dial and random input. The
// position in the list is kept between calls and the loop stops at the first later item, so items
// have to be in frame order and each one is applied once.
void InputScript::apply(int frame, Inputs& in, std::string& png) {
    while (next < items.size() && items[next].frame <= frame) {
        Item const& it = items[next++];
        int v = std::atoi(it.value.c_str());
        u8 on = v != 0;
        if (it.key == "coin1") in.coin1 = on;
        else if (it.key == "coin2") in.coin2 = on;
        else if (it.key == "b1") in.button1 = on;
        else if (it.key == "b2") in.button2 = on;
        else if (it.key == "test") in.self_test = on;
        else if (it.key == "rotate") {
            turn += v;
            in.rotary_steps = static_cast<u8>(turn);
        } else if (it.key == "spin") {
            rotary = true;
            spin += v;
        } else if (it.key == "aim") {
            rotary = true;
            aim = it.value == "none" ? NAN : v;
        } else if (it.key == "png") {
            png = it.value;
        }
    }
    if (rotary) {
        double d = spin;
        if (!std::isnan(aim)) {
            double target = std::fmod(aim / 360 * 144 + 144, 144);
            double here = std::fmod(144000 + position, 144);
            // The shorter way round the 144 steps is taken: from step 140 to step 4 the difference
            // is -136, which becomes +8, and the clamp lets at most 6 of those steps through in
            // one frame.
            double diff = target - here;
            if (diff > 72) diff -= 144;
            if (diff < -72) diff += 144;
            d = std::clamp(diff, -6.0, 6.0) + spin;
        }
        int n = static_cast<int>(d);
        // The fraction of a step that could not be turned is carried to the next frame; dropping
        // it would lose slow movement.
        spin = d - n;
        for (int k = 0; k < std::abs(n); ++k) {
            if (n > 0) {
                if (index == 143) {
                    index = 0;
                } else {
                    if (index == 1 || index == 2 || index == 140 || index == 141) ++center;
                    ++index;
                }
                position += 1;
            } else {
                if (index == 0) {
                    index = 143;
                } else {
                    if (index == 3 || index == 4 || index == 142 || index == 143) --center;
                    --index;
                }
                position -= 1;
            }
        }
        steps += n;
        in.rotary_steps = static_cast<u8>(steps);
        in.rotary_center = static_cast<u8>(center);
    }
    // A non-zero seed turns on the random player, which overwrites the coin, dial and button
    // values that script items set above. The same seed gives the same run, as all draws come from
    // rng.
    if (seed != 0) {
        auto draw = [this] {
            rng = rng * 1664525u + 1013904223u;
            return rng >> 16;
        };
        if (!seeded) {
            rng = static_cast<u32>(seed);
            seeded = true;
        }
        int m = frame % 2400;
        in.coin1 = m >= 100 && m <= 105;
        int c = spin_frames;
        spin_frames = c - 1;
        if (c <= 0) {
            u32 r1 = draw(), r2 = draw();
            spin_rate = static_cast<int>(r1 % 5) - 2;
            // The new rate holds for this frame and the drawn count after it: a draw of 5 gives 6
            // frames before the next choice.
            spin_frames = static_cast<int>(r2 % 60) + 5;
        }
        turn += spin_rate;
        in.rotary_steps = static_cast<u8>(turn);
        // While the button is up, one draw in `chance` presses it for 3 to length + 2 frames, so 3
        // to 22 for button 1. The frame on which the count reaches 0 reports it released, which
        // keeps two presses apart.
        auto button = [&](int& frames, u32 chance, u32 length) {
            if (frames <= 0) {
                if (draw() % chance == 0) frames = static_cast<int>(draw() % length) + 3;
            } else {
                --frames;
            }
            return static_cast<u8>(frames > 0);
        };
        in.button1 = button(button1_frames, 40, 20);
        in.button2 = button(button2_frames, 50, 30);
    }
}

// The order of the images is part of the cache format, because the sums are stored and compared by
// position. The list has to stay as long as RomIdentity.
RomIdentity rom_identity(RomSet const& rom) {
    RomIdentity id{};
    size_t i = 0;
    for (std::vector<u8> const* image : {&rom.main_rom, &rom.sound_rom, &rom.playfield_rom, &rom.object_rom,
                                         &rom.char_rom, &rom.eeprom})
        id[i++] = rom_crc32(image->data(), image->size());
    return id;
}

PaletteCapture::PaletteCapture() = default;
PaletteCapture::~PaletteCapture() = default;

void PaletteCapture::start(RomSet const& rom) {
    palettes.clear();
    done = false;
    frames = 0;
    last_level = -1;
    stable_frames = -1;
    script = InputScript{};
    script.seed = 3;
    identity = rom_identity(rom);
    machine.reset();  // the runtime drives one machine at a time
    machine = std::make_unique<NativeMachine>(rom);
    machine->reset();
    machine->board.chips->output_enabled = false;
}

// Runs one frame and follows the level byte. A change of level restarts the countdown, and the
// palette is copied when it reaches 0 with the level unchanged, so colours still being loaded at a
// switch are not taken. Each level is captured once.
void PaletteCapture::step() {
    if (done || !machine) return;
    std::string png;
    script.apply(frames, machine->board.inputs, png);
    machine->run_frame();
    ++frames;
    int level = machine->board.main_ram[LEVEL_BYTE];
    if (level != last_level) {
        // The value read after the first frame is the byte's power-on value and names no level
        // on screen: the town's number stands there while the first screens show colours of
        // their own (playfield colour 7 from another set than the town's). Levels count from
        // the game's first change of the byte.
        stable_frames = last_level < 0 ? 0 : STABLE_FRAMES;
        last_level = level;
    } else if (stable_frames > 0) {
        if (--stable_frames == 0 && level <= 7 && !palettes.count(level)) {
            CapturedInfo info;
            info.level = level;
            std::memcpy(info.palette.data(), machine->board.palette_ram, sizeof info.palette);
            palettes[level] = info;
        }
    }
    // The frame limit ends a run that never reaches all the wanted screens; what was captured so
    // far stays in `palettes`.
    if (frames >= FRAME_LIMIT || complete()) {
        done = true;
        machine.reset();
    }
}

bool PaletteCapture::complete() const {
    return palettes.count(0) && palettes.count(5) && palettes.count(6) && palettes.count(7);
}

// With nothing captured this writes a count of 0, which read_cache() refuses, so the next start
// captures again.
bool PaletteCapture::save(std::string const& path, std::string& err) const {
    std::vector<u8> out(CACHE_MAGIC, CACHE_MAGIC + 8);
    put_u32(out, static_cast<u32>(palettes.size()));
    for (auto const& [level, info] : palettes) {
        put_u32(out, static_cast<u32>(info.level));
        for (u16 w : info.palette) {
            out.push_back(static_cast<u8>(w));
            out.push_back(static_cast<u8>(w >> 8));
        }
    }
    for (u32 crc : identity) put_u32(out, crc);
    return replace_file(path, out.data(), out.size(), err);
}

// Fills `out` only when the whole file has been accepted; on false the caller's map is as it was.
// If a level occurs twice, the later record with any colour wins.
bool PaletteCapture::read_cache(std::string const& path, std::map<int, CapturedInfo>& out,
                                std::optional<RomIdentity>* identity) {
    std::string file;
    if (read_settings_file(path, 12 + 16 * RECORD_BYTES + IDENTITY_BYTES, file) != SettingsRead::read) return false;
    std::istringstream f(file);
    char magic[8];
    if (!f.read(magic, 8) || std::memcmp(magic, CACHE_MAGIC, 8) != 0) return false;
    u8 b[4];
    if (!f.read(reinterpret_cast<char*>(b), 4)) return false;
    s32 count = static_cast<s32>(get_u32(b));
    if (count < 1 || count > 16) return false;
    std::map<int, CapturedInfo> read;
    std::vector<u8> rec(RECORD_BYTES);
    for (int i = 0; i < count; ++i) {
        if (!f.read(reinterpret_cast<char*>(rec.data()), RECORD_BYTES)) return false;
        u32 level = get_u32(rec.data());
        if (level > 7) return false;
        CapturedInfo info;
        info.level = static_cast<s32>(level);
        for (int k = 0; k < 256; ++k) info.palette[k] = static_cast<u16>(rec[4 + 2 * k] | rec[5 + 2 * k] << 8);
        // An all-black palette (older builds recorded one before any colour was loaded) leaves
        // the level not captured.
        if (std::any_of(info.palette.begin(), info.palette.end(), [](u16 w) { return w != 0; }))
            read[info.level] = info;
    }
    if (read.empty()) return false;
    if (identity) {
        identity->reset();
        size_t at = 12 + static_cast<size_t>(count) * RECORD_BYTES;
        // The identity counts only if the file ends exactly after it: with 4 records it starts at
        // 12 + 4 x 516 = 2076 and the file is 2100 bytes. Otherwise it stays empty, which compares
        // unequal to any ROM set in load_palette_cache().
        if (file.size() == at + IDENTITY_BYTES) {
            RomIdentity id{};
            for (size_t i = 0; i < id.size(); ++i) id[i] = get_u32(reinterpret_cast<u8 const*>(file.data()) + at + 4 * i);
            *identity = id;
        }
    }
    out = std::move(read);
    return true;
}

// Returns 0 when all the wanted levels were captured, 1 when the ROM set does not load and 2 when
// the frame limit came first.
int run_capture_test(std::string const& rom_dir, std::FILE* out, std::FILE* err) {
    RomSet rom;
    std::string message;
    if (!rom.load(rom_dir, message)) {
        std::fprintf(err, "%s\n", message.c_str());
        return 1;
    }
    u64 t0 = SDL_GetTicksNS();
    PaletteCapture capture;
    capture.start(rom);
    while (!capture.done) capture.step();
    std::fprintf(out, "%d frames in %.1f s\n", capture.frames, (SDL_GetTicksNS() - t0) / 1e9);
    for (auto const& [level, info] : capture.palettes)
        std::fprintf(out, "level %d: palette[128..131] %04X %04X %04X %04X\n", level, info.palette[128],
                     info.palette[129], info.palette[130], info.palette[131]);
    return capture.complete() ? 0 : 2;
}

// ---- The editor's side ----------------------------------------------------------------------

void Editor::start_capture() {
    capture.start(rom);
    capturing = true;
}

// True means the colours are already in place; false means a capture has been started and the
// levels get their colours later, through finish_capture().
bool Editor::load_palette_cache() {
    std::map<int, CapturedInfo> read;
    std::optional<RomIdentity> from;
    RomIdentity const here = rom_identity(rom);
    if (PaletteCapture::read_cache(pref_file("kyx_palettes.bin"), read, &from) && from == here) {
        capture.palettes = std::move(read);
        capture.identity = here;
        capture.done = true;
        apply_capture();
        return true;
    }
    start_capture();
    return false;
}

// A failed save costs only the cache: the captured colours are still applied for this session and
// the status gives the reason.
void Editor::finish_capture() {
    std::string err;
    bool kept = capture.save(pref_file("kyx_palettes.bin"), err);
    apply_capture();
    capturing = false;
    status = "Captured colours for " + std::to_string(capture.palettes.size()) + " level(s)";
    if (!kept) status += "; they are not kept: " + err;
}

void Editor::apply_capture() {
    auto const& p = capture.palettes;
    for (int level = 0; level < 8; ++level) {
        auto it = p.find(level);
        // A level without a palette of its own takes the town's, level 0; if that is missing too,
        // the level's palette is left alone.
        if (it == p.end()) it = p.find(0);
        if (it != p.end()) levels.set_palette(level, it->second.palette.data());
    }
    invalidate_all();
}
