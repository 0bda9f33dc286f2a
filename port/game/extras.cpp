/*
 * Turns the switches into reversible edits of the program image. One function per patching extra
 * lists its edits through a Builder, which compares the image with what it expects and only
 * records; build turns a fully accepted record into patches holding the found and the new bytes.
 * apply writes one or the other when a switch and its set disagree, building a set the first time
 * it is needed and keeping it, so that switching off restores what was there.
 */
#include "game/extras.h"

#include "data/sprites.h"
#include "runtime/logic.h"

#include <cstdio>
#include <set>
#include <sstream>

// save writes in this order, while load looks keys up by name, so entries may be reordered; a
// renamed key is ignored in existing files.
ExtrasSetting const SETTINGS[EXTRAS_COUNT] = {
    {"dev_pause", &ExtrasSettings::dev_pause},   {"point_flags", &ExtrasSettings::point_flags},
    {"cut_cast", &ExtrasSettings::cut_cast},     {"hex_labels", &ExtrasSettings::hex_labels},
    {"fix_subpixel", &ExtrasSettings::fix_subpixel}, {"fix_roller", &ExtrasSettings::fix_roller},
    {"fix_hazard", &ExtrasSettings::fix_hazard}, {"fix_dir3", &ExtrasSettings::fix_dir3},
    {"fix_helmet", &ExtrasSettings::fix_helmet},
};

// Indexed by the enum in Extras, as are BUILDERS and the switch list in apply: all must keep the
// same order.
char const* const Extras::NAMES[PATCH_COUNT] = {"point flags", "cut pedestrians", "roller skater fix",
                                                "direction 3 fix", "helmet fix"};

std::string ExtrasSettings::save() const {
    std::string t = "# Kyxride extras (debug menu, Extras tab): 1 = on\n";
    for (ExtrasSetting const& s : SETTINGS) t += std::string(s.key) + " " + (this->*s.flag ? "1" : "0") + "\n";
    return t;
}

// Keys missing from the text keep their present value, an unknown key is skipped with its number,
// and the last of repeated keys wins.
void ExtrasSettings::load(std::string const& text) {
    std::istringstream in(text);
    std::string word;
    while (in >> word) {
        if (word[0] == '#') {
            std::getline(in, word);
            continue;
        }
        long value = 0;
        // A word such as "on" leaves 0 here and ends the reading, as does a key with nothing after
        // it.
        if (!(in >> value)) {
            // A number too long for a long is still a number: the stream stores it saturated.
            if (value == 0) return;
            // Without this the next read would fail too and end the loop; 99999999999999999999
            // thus counts as on and the following keys are still read.
            in.clear();
        }
        for (ExtrasSetting const& s : SETTINGS)
            if (word == s.key) this->*s.flag = value != 0;
    }
}

namespace {

constexpr u16 BANK_A = 0x0000, BANK_B = 0x0400;

// Records the changes of one extra, checking every byte it replaces; keeps the first failure.
class Builder {
public:
    // Only a reference is kept, so the image must outlive the builder; it is const, so a refused
    // extra leaves no half-made edits.
    explicit Builder(RomSet const& r) : rom(r) {}
    RomSet const& rom;
    std::vector<std::pair<s64, u16>> word_changes;
    std::vector<std::pair<s64, u8>> byte_changes;
    std::string error;

    s64 resolve(u16 address, u16 bank_b = BANK_B) const {
        return sprites::RomView{&rom, BANK_A, bank_b}.offset(address);
    }
    bool inside(s64 offset, s64 size) const {
        return offset >= 0 && offset + size <= static_cast<s64>(rom.main_rom.size());
    }
    // Low byte first: C6 57 reads as 0x57C6. The caller has to check inside(o, 2) beforehand.
    u16 word_at(s64 o) const { return static_cast<u16>(rom.main_rom[o] | rom.main_rom[o + 1] << 8); }
    void fail(char const* format, unsigned a, unsigned b, unsigned c = 0) {
        if (!error.empty()) return;
        char buf[64];
        std::snprintf(buf, sizeof buf, format, a, b, c);
        error = buf;
    }

    void put_byte(u16 address, u8 expected, u8 value) {
        s64 o = resolve(address);
        if (inside(o, 1) && rom.main_rom[o] == expected) byte_changes.push_back({o, value});
        else fail("%04X holds %02X instead of %02X", address, inside(o, 1) ? rom.main_rom[o] : 0, expected);
    }
    void put(u16 address, u16 expected, u16 value, u16 bank_b = BANK_B) {
        s64 o = resolve(address, bank_b);
        if (inside(o, 2) && word_at(o) == expected) word_changes.push_back({o, value});
        else fail("%04X holds %04X instead of %04X", address, inside(o, 2) ? word_at(o) : 0xFFFF, expected);
    }
    // Requires a value without altering it: the recorded change writes back the same word, but a
    // mismatch refuses the whole extra.
    void check(u16 address, u16 expected, u16 bank_b = BANK_B) { put(address, expected, expected, bank_b); }
    // Looser than put: whatever is replaced need only lie in 0x0001 to 0x3FFF, and build saves it
    // for the way back. The new value is not tested, so 0 may be written.
    void frame(u16 address, u16 value) {
        s64 o = resolve(address);
        u16 w = inside(o, 2) ? word_at(o) : 0xFFFF;
        if (inside(o, 2) && w >= 0x0001 && w <= 0x3FFF) word_changes.push_back({o, value});
        else fail("%04X holds %04X, not a frame", address, w);
    }
    void frames(u16 address, std::initializer_list<u16> values) {
        for (u16 v : values) {
            frame(address, v);
            address += 2;
        }
    }
};

// Fills eleven lists, 0x18 bytes apart, with one frame each. For k = 2 the pointer at 0x6010 must
// hold 0x57F6, the eleven words from there become 0x2666, and the bytes at 0x6482 and 0x5CE0
// change.
void point_flags(Builder& b) {
    for (int k = 0; k <= 10; ++k) {
        u16 list = static_cast<u16>(0x57C6 + 0x18 * k);
        b.check(static_cast<u16>(0x600C + 2 * k), list);
        u16 f = k == 0 ? 0x3474 : static_cast<u16>(0x2650 + 11 * k);
        for (int j = 0; j <= 10; ++j) b.frame(static_cast<u16>(list + 2 * j), f);
        b.put_byte(static_cast<u16>(0x6480 + k), 0xC0, 0x80);
        if (k >= 1) b.put_byte(static_cast<u16>(0x5CDE + k), 0x02, 0x03);
    }
    b.frame(0x57BE, 0);
    b.frame(0x57C0, 0);
}

// The two checks make sure the tables are where the fixed addresses below assume. The runs start
// 10 bytes apart but write four words, so a fifth word, such as the one at 0x5484, stays as it is.
void cut_cast(Builder& b) {
    b.check(0x603E, 0x5EEC);
    b.check(0x5FE0, 0x5F1C);
    std::initializer_list<u16> P = {0x31BA, 0x31CE, 0x31E2, 0x31F8}, Q = {0x31C4, 0x31D8, 0x31ED, 0x3202};
    b.frames(0x547C, Q);
    b.frames(0x5486, P);
    b.frames(0x5490, Q);
    b.frames(0x549A, P);
    b.frames(0x54A4, Q);
    b.frames(0x54AE, P);
    for (auto [a, v] : {std::pair<u16, u16>{0x54B8, 0x31BA}, {0x54BC, 0x31C4}, {0x54C0, 0x31C4}, {0x54C8, 0x3154},
                        {0x54CC, 0x31BA}, {0x54D0, 0x314A}, {0x54D4, 0x31C4}, {0x54E8, 0x3209}})
        b.frame(a, v);
    std::initializer_list<u16> P2 = {0x323A, 0x3250, 0x3266, 0x327C}, Q2 = {0x3245, 0x325B, 0x3271, 0x3283};
    b.frames(0x55C2, Q2);
    b.frames(0x55CC, P2);
    b.frames(0x55D6, P2);
    b.frames(0x55E0, Q2);
    for (u16 a : {0x55EA, 0x55EE}) b.frame(a, 0x3245);
    for (u16 a : {0x55F2, 0x55F6, 0x55FA, 0x55FE}) b.frame(a, 0x323A);
    for (u16 a : {0x5602, 0x5606}) b.frame(a, 0x3245);
    b.frame(0x560E, 0x322F);
    for (u16 a : {0x5612, 0x5616, 0x561A}) b.frame(a, 0x3224);
    for (u16 a : {0x561E, 0x5622}) b.frame(a, 0x322F);
    for (u16 a : {0x5636, 0x5638}) b.frame(a, 0x3224);
    for (u16 a : {0x563A, 0x563C}) b.frame(a, 0x322F);
    b.put_byte(0x646A, 0x20, 0x10);
}

// Follows seven pointers, each to a list that ends at 0xFFFF or after 64 entries. The test against
// 0x4000 also stops an address that wraps past 0xFFFF. Lists may share entries, so the set records
// each address once.
void fix_roller(Builder& b) {
    constexpr int MAX_ENTRIES = 64;  // a list spans 0x100 bytes of 4-byte entries
    sprites::RomView view{&b.rom, BANK_A, BANK_B};
    std::set<u16> changed;
    for (u16 pointer = 0x6BA0; pointer <= 0x6BAC; pointer += 2) {
        u16 a = view.w(pointer);
        u16 end = static_cast<u16>(a + 0x100);
        for (int n = 0; n < MAX_ENTRIES && a != end && a >= 0x4000; ++n, a = static_cast<u16>(a + 4)) {
            if (view.w(a) == 0xFFFF) break;
            if (view.w(a) == 0x0033 && view.w(static_cast<u16>(a + 2)) == 0x02E1 && changed.insert(a).second)
                b.put(static_cast<u16>(a + 2), 0x02E1, 0x02E5);
        }
    }
    // A list without the entry raises no mismatch by itself; this turns finding none at all into a
    // refusal.
    if (b.error.empty() && changed.empty()) b.error = "no stage list holds the missing roller skater";
}

// Both words are resolved with 0x2C00 as the second bank instead of the default BANK_B.
void fix_dir3(Builder& b) {
    b.put(0x604E, 0x1BB0, 0x1C7C, 0x2C00);
    b.put(0x658E, 0x2609, 0x25E4, 0x2C00);
}

// The checks come with the edit because the new word, 0x1A21, is the one already held at 0x4992.
void fix_helmet(Builder& b) {
    b.check(0x4370, 0x0761);
    b.check(0x4374, 0x0770);
    b.check(0x4992, 0x1A21);
    b.put(0x498E, 0x1A17, 0x1A21);
}

void (*const BUILDERS[Extras::PATCH_COUNT])(Builder&) = {point_flags, cut_cast, fix_roller, fix_dir3, fix_helmet};

// Writes bytes at an offset that still lies inside the image.
void write(RomSet& rom, s64 offset, std::vector<u8> const& bytes) {
    // A patch that does not fit is skipped whole, never written in part.
    if (offset < 0 || offset + static_cast<s64>(bytes.size()) > static_cast<s64>(rom.main_rom.size())) return;
    std::copy(bytes.begin(), bytes.end(), rom.main_rom.begin() + offset);
}

}  // namespace

void Extras::build(int extra, RomSet const& rom) {
    if (extra < 0 || extra >= PATCH_COUNT) return;
    Builder b(rom);
    BUILDERS[extra](b);
    PatchSet& set = sets[extra];
    // Set even when the extra is refused, so apply does not build it again and add the same
    // message on each call.
    set.built = true;
    set.usable = b.error.empty();
    set.patches.clear();
    if (!set.usable) {
        message += std::string(NAMES[extra]) + ": the ROM differs from the original (" + b.error + "), not applied\n";
        return;
    }
    // Stored low byte first, matching word_at: 0x1C7C becomes 7C 1C. The found bytes are copied
    // before anything of this set is written.
    for (auto [o, v] : b.word_changes)
        set.patches.push_back({o, {rom.main_rom[o], rom.main_rom[o + 1]}, {static_cast<u8>(v), static_cast<u8>(v >> 8)}});
    for (auto [o, v] : b.byte_changes) set.patches.push_back({o, {rom.main_rom[o]}, {v}});
}

void Extras::apply(RomSet& rom) {
    bool const on[PATCH_COUNT] = {settings.point_flags, settings.cut_cast, settings.fix_roller, settings.fix_dir3,
                                  settings.fix_helmet};
    for (int i = 0; i < PATCH_COUNT; ++i) {
        PatchSet& p = sets[i];
        // Nothing is written while switch and image agree, so repeated calls are harmless to the
        // saved bytes.
        if (on[i] == p.applied) continue;
        if (on[i]) {
            if (!p.built) build(i, rom);
            // A refused extra stays unapplied although its switch remains on, so switching it off
            // later writes nothing.
            if (!p.usable) continue;
            for (Patch const& patch : p.patches) write(rom, patch.offset, patch.patched);
            p.applied = true;
        } else {
            for (Patch const& patch : p.patches) write(rom, patch.offset, patch.found);
            p.applied = false;
        }
    }
    logic::g_fix_subpixel_carry = settings.fix_subpixel;
    logic::g_fix_hazard_bonus = settings.fix_hazard;
}

namespace {
// Stops at the first byte outside 32 to 126, at `max` characters or at the end of the image; a
// start past the end gives an empty string.
std::string printable_run(RomSet const& rom, size_t start, size_t step, size_t max) {
    std::string s;
    for (size_t o = start; s.size() < max && o < rom.main_rom.size(); o += step) {
        u8 c = rom.main_rom[o];
        if (c < 32 || c > 126) break;
        s += static_cast<char>(c);
    }
    return s;
}
}  // namespace

// Only the low bit of `chip` counts: 0 reads 0x21FAC, 0x21FAE and so on, 1 starts at 0x21FAD.
std::string Extras::rom_message(RomSet const& rom, int chip) { return printable_run(rom, 0x21FAC + (chip & 1), 2, 40); }

std::string Extras::cpu_view(RomSet const& rom) { return printable_run(rom, 0x21FAC, 1, 46); }
