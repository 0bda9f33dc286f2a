#include "support/attract_world.h"

#include "logic/ram_map.h"
#include "runtime/logic.h"

#include <iterator>
#include <vector>

namespace testsupport {
namespace {

void stub() {}

// reset_sound_cpu: holds the sound CPU in reset and lets it go.
void reset_sound_cpu() {
    // Both writes are needed in this order: ending on 1 would leave the sound CPU held.
    t11rt::ww(0x15A0, 1);
    t11rt::ww(0x15A0, 0);
}

// run_palette_job: takes the posted job off the mailbox.
void run_palette_job() { t11rt::ww(logic::ram::palette_mailbox, 0); }

// Segment and address together identify the replaced routine; fn runs in its place.
struct StandIn {
    const char* segment;
    u16 address;
    void (*fn)();
};

const StandIn STAND_INS[] = {
    {"A7", 0x4B00, reset_sound_cpu},  {"F", 0xDDEC, run_palette_job},
    {"F", 0xBA2E, stub},  // clear_objects_and_text
    {"F", 0xBA5E, stub},  // clear_object_dy
    {"F", 0xDBE2, stub},  // step_palette_fade
    {"B3", 0x7A3A, stub}, // tick_countdown
    {"A5", 0x41CE, stub}, // draw_map_strip
    {"A7", 0x5BB8, stub}, {"A7", 0x5248, stub}, {"B3", 0x77B4, stub}, {"B3", 0x78BE, stub},
    {"B3", 0x79D4, stub}, {"A7", 0x4C28, stub}, {"A7", 0x4B84, stub}, {"A7", 0x4B3E, stub},
    {"A7", 0x435A, stub}, {"F", 0xF372, stub},
};

struct JumpTable {
    u16 bank;
    u16 address;
    std::vector<u16> entries;
};

// The number of entries also sets how many words fill_jump_tables overwrites, so a shortened list
// leaves part of its place unfilled.
const JumpTable JUMP_TABLES[4] = {
    {0x3C00, 0x6CD4, {0x6A08, 0x660A, 0x66BA, 0x674A, 0x6792, 0x685E, 0x68BC, 0x6976, 0x69D2}},
    {0x0400, 0x7EEC, {0x7E18, 0x7E22, 0x7E2E, 0x7E3C, 0x7E4C, 0x7E5C, 0x7E6A, 0x7E76,
                      0x7E80, 0x7E8E, 0x7E9E, 0x7EB0, 0x7EC0, 0x7ECE, 0x7EDA, 0x7EE4,
                      0x7E16, 0x7E14, 0x7E12, 0x7E10, 0x7E0E, 0x7E0C, 0x7E0A, 0x7DFE,
                      0x7DF8, 0x7DF6, 0x7DF4, 0x7DF2, 0x7DF0, 0x7DE2, 0x7DD6, 0x7DCC}},
    {0x1C00, 0x7BD6, {0x7BE2, 0x7C0E, 0x7C36, 0x7C58, 0x7CA0, 0x7D0A}},
    {0x2800, 0x6A28, {0x6A2E, 0x6A36, 0x6A3C}},
};

// Kind tables of the zone handlers: the case of each kind 0-5 from `base`, then the next
// routine's first words (MOV R1,-(SP); MOV 4(SP),R1 / JSR R1,@#F152 / SUB #8,SP).
struct ZoneTable {
    // The base is also the lowest case address, so no offset goes below zero.
    u16 address, base;
    u16 cases[6];
    u16 next_code[2];
};

const ZoneTable ZONE_TABLES[4] = {
    {0x4436, 0x440A, {0x4432, 0x442A, 0x440A, 0x4412, 0x441A, 0x442A}, {0x1066, 0x1D81}},
    {0x448A, 0x4454, {0x4486, 0x4454, 0x447E, 0x446C, 0x4464, 0x447E}, {0x085F, 0xF152}},
    {0x44E0, 0x44AA, {0x44DA, 0x44AA, 0x44BE, 0x44D2, 0x44B4, 0x44D2}, {0x085F, 0xF152}},
    {0x453E, 0x4500, {0x4538, 0x4514, 0x4500, 0x450A, 0x4530, 0x4530}, {0xE5C6, 0x0008}},
};

}  // namespace

void place_zone_tables(ProgramImage& image) {
    for (const ZoneTable& t : ZONE_TABLES) {
        std::vector<u16> words;
        // In the first table kind 0 becomes 0x4432 - 0x440A = 0x28 and kind 2 becomes 0. The six
        // offsets take 12 bytes, which puts the following routine's words at 0x4442.
        for (u16 c : t.cases) words.push_back(static_cast<u16>(c - t.base));
        words.insert(words.end(), std::begin(t.next_code), std::end(t.next_code));
        image.window_words(0x1800, t.address, words);
    }
}

void place_attract_tables(ProgramImage& image) {
    // The first three lists adjoin: eight words from FC4E end at FC5E, and four more end at FC66.
    // Lengthening one would overwrite the next.
    image.fixed_words(0xFC4E, {0x40, 0x44, 0x48, 0x4C, 0x60, 0x64, 0x68, 0x6C});
    image.fixed_words(0xFC5E, {0x50, 0x54, 0x58, 0x5C});
    image.fixed_words(0xFC66, {0x000, 0x03A, 0x09A, 0x106, 0x138, 0x14A, 0x164});
    image.fixed_words(0xFF2E, {0, 0, 2, 3, 0x0800, 0x0002, 0x0100});
    fill_jump_tables(image, 0xFFFF);
    place_zone_tables(image);
}

void place_jump_tables(ProgramImage& image) {
    for (const JumpTable& t : JUMP_TABLES) image.window_words(t.bank, t.address, t.entries);
}

void fill_jump_tables(ProgramImage& image, u16 word) {
    for (const JumpTable& t : JUMP_TABLES)
        image.window_words(t.bank, t.address, std::vector<u16>(t.entries.size(), word));
}

AttractWorld::AttractWorld() {
    logic::clear_stand_ins();  // the scenario's scripted main program
    ProgramImage image(sound.rom);
    place_attract_tables(image);
    for (const StandIn& s : STAND_INS)
        logic::set_stand_in(logic::Routine{s.segment, s.address, "stand_in", nullptr, s.fn,
                                           logic::REGISTER, 0});
    sound.machine->reset();
    sound.machine->board.inputs.dsw1 = 0x00;
}

AttractWorld::~AttractWorld() { logic::clear_stand_ins(); }

}  // namespace testsupport
