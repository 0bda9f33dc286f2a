// The text-script interpreter: a message-box script and a tile-block script with string and
// number commands of every kind, their callees standing in and recording what they are given.
#include "logic/ram_map.h"
#include "support/text_world.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using t11rt::T;
using testsupport::LogicHarness;
namespace ram = logic::ram;

constexpr u16 RUN_TEXT_SCRIPT = 0xA9FC, SCRIPT = 0x6100;  // the script in page B6
constexpr u16 B6 = 0x2800;

// Handlers in the order of the dispatch tables of this image.
const std::vector<u16> STRING_HANDLERS = {0xAA68, 0xAA6C, 0xAA74, 0xAAAA,
                                          0xAAB2, 0xAABA, 0xAAC2, 0xAAE6};
const std::vector<u16> VALUE_HANDLERS = {0xAB9C, 0xAB14, 0xAB14, 0xAB14, 0xAB14, 0xAB2E, 0xAB34,
                                         0xAB7A, 0xAB90, 0xABA4, 0xABAE, 0xABC4, 0xABC8, 0xABC4,
                                         0xABBC, 0xABBC, 0xABBC, 0xABBC, 0xABC4};
const std::vector<u16> FORMAT_HANDLERS = {0xAC04, 0xAC1E, 0xAC5C, 0xAC66,
                                          0xAC76, 0xAC8A, 0xAC9E, 0xACAC};

std::vector<u16> offsets(const std::vector<u16>& handlers, u16 base) {
    std::vector<u16> out;
    for (u16 a : handlers) out.push_back(static_cast<u16>(a - base));
    return out;
}

class Script : public testing::Test {
protected:
    LogicHarness h;
    std::vector<std::string> log;

    void SetUp() override {
        h.image.fixed_words(0xFD36, offsets(STRING_HANDLERS, 0xAA68));
        h.image.fixed_words(0xFD46, offsets(VALUE_HANDLERS, 0xAB14));
        h.image.fixed_words(0xFD6C, offsets(FORMAT_HANDLERS, 0xAC04));
        h.image.fixed8(0xFE8C + 2, 25);       // medal 2's factor
        h.image.fixed8(0xFE7C + 3, 5);        // park level 3 -> entry 5
        h.image.fixed8(0xFE70 + 5, 0x99);
        auto note = [this](const char* what, u16 v) { log.push_back(what + std::to_string(v)); };
        h.stand_in("F", 0x8AB6, [=] { note("L", T.r[0]); });
        h.stand_in("F", 0x8B04, [=] { note("S", T.r[0]); });
        h.stand_in("F", 0x8B52, [=] { note("C", T.r[0]); });
        h.stand_in("F", 0x8C12, [=] { note("c", T.r[0]); });
        h.stand_in("F", 0x9152, [] { T.r[0] = 0x0013; });  // next_random: bit 0 set
        h.stand_in("F", 0x90BA, [this] { T.r[0] = u16(h.ram8(ram::park_number) * 10 + 7); });
        h.stand_in("A7", 0x5326, [] { T.r[0] = 2; });
        auto args = [this](const char* what) {
            return [this, what](const logic::Args& a) {
                std::string s = what;
                for (int k = 0; k < 5; ++k) s += " " + std::to_string(t11rt::rw(u16(a.sp + 2 + 2 * k)));
                log.push_back(s);
                return T.r[0];
            };
        };
        h.stand_in_args("A7", 0x4D30, [this](const logic::Args& a) {
            log.push_back("box " + std::to_string(t11rt::rw(u16(a.sp + 2))) + " " +
                          std::to_string(t11rt::rw(u16(a.sp + 4))));
            h.set_ram16(ram::text_attr, 0xE000);
            return T.r[0];
        });
        h.stand_in_args("F", 0xEAD4, [this](const logic::Args& a) {
            log.push_back("tiles " + std::to_string(t11rt::rw(u16(a.sp + 2))) + " " +
                          std::to_string(t11rt::rw(u16(a.sp + 4))));
            return T.r[0];
        });
        h.stand_in_args("F", 0xBA9A, args("large"));
        h.stand_in_args("F", 0xBA96, args("small"));
        h.stand_in_args("F", 0x80D8, [](const logic::Args& a) {
            return u16(t11rt::rw(u16(a.sp + 2)) * t11rt::rw(u16(a.sp + 4)));
        });
        T.r[6] = 0x0F00;
        h.select_banks(0x1800, 0x1C00);
    }
    testsupport::MainRun run(u16 script) {
        for (int r = 1; r <= 5; ++r) T.r[r] = u16(0x1111 * r);
        h.push_args({script});
        auto run = h.call(RUN_TEXT_SCRIPT);
        EXPECT_TRUE(run.finished);
        for (int r = 1; r <= 5; ++r) EXPECT_EQ(T.r[r], u16(0x1111 * r)) << r;
        EXPECT_EQ(T.r[6], 0x0F00 - 2);
        EXPECT_EQ(h.ram16(ram::bank_a_copy), 0x1800);
        EXPECT_EQ(h.ram16(ram::bank_b_copy), 0x1C00);
        EXPECT_EQ(h.board().banks[0], Board::bank_from_word(0x1800));
        EXPECT_EQ(h.board().banks[1], Board::bank_from_word(0x1C00));
        EXPECT_EQ(h.ram16(ram::text_number_args.at(1)), 0xFFFF);
        return run;
    }
};

TEST_F(Script, MessageBoxScriptWithEveryKindOfCommand) {
    h.set_ram16(ram::text_number_args, 1);   // the alternate string pair
    h.set_ram8(ram::parks_state, 2);
    h.set_ram8(ram::park_level, 3);
    h.set_ram8(ram::flow_mode, 2);
    h.set_ram8(u16(ram::medal_levels + 1 + 3), 0x80);  // second row, level 3: medal 2
    h.set_ram8(ram::current_player, 1);
    h.set_ram8(ram::park_number, 3);
    h.set_ram16(ram::park_mode_words.at(3), 1234);
    h.set_ram16(ram::player_score2, 77);
    h.set_ram8(ram::equipment, 0x83);  // bit 7: read as 0
    h.image.window_words(B6, SCRIPT, {
        0x3FFF, 0x0203,   // a message box at 0x3FFF (below 0x4000: box) and its two size bytes
        0x0005,           // large(5)
        0x0103,           // small(3)
        0x0702,           // large(2 + 2), large(3 + 2): the alternate pair
        0x0610,           // large(0x10 + 2r), r = 1: large(0x12), large(0x13)
        0x0410,           // large(0x10 + parks_state)
        0x0309,           // large(9 + area 2)
        0x0208,           // large(8 + medal 2 - 1)
        0x8089,           // current player + 1, relative 0 cells, one large digit
        0x0286, 0x0300,   // park level x factor of medal 2, at 0x0300, print(1,1,4,0,...)
        0x0D8E,           // equipment byte with bit 7 -> 0, 30 cells left, small(0,0,3,0,0242)
        0x0185, 0x0400,   // word 0F38, at 0x0400, the 2 x 2 glyph and print(1,0,3,0,...)
        0x0682, 0x0500,   // park level of park 1, at 0x0500, one small digit
        0x0387, 0x0600,   // the ROM byte chain, at 0x0600, print(0,1,2,0,...)
        0xFF8A,           // 2 - current player, 30 cells right, print(1,1,5,0,...)
        0xFFFF});
    h.set_ram16(ram::text_cursor, 0x2010);
    h.board().video_page = 0;  // as the message box leaves it
    run(SCRIPT);
    EXPECT_EQ(log, (std::vector<std::string>{
                       "box 0 " + std::to_string(SCRIPT), "L5", "S3", "L4", "L5", "L18", "L19", "L18", "L11", "L9",
                       "C50",
                       "large 1 1 4 0 " + std::to_string(37 * 25),
                       "small 0 0 3 0 77",
                       "large 1 0 3 0 1234",
                       "c" + std::to_string('0' + 17),
                       "large 0 1 2 0 153",
                       "large 1 1 5 0 1"}));
    EXPECT_EQ(h.ram8(ram::park_number), 3) << "put back";
    // The glyph at 0x0400 with the box's attribute, the cursor moved on by two cells.
    for (int k = 0; k < 4; ++k) {
        const u16 at = u16((0x0400 + (k & 1) * 2 + (k >> 1) * 128) / 2);
        EXPECT_EQ(h.board().alpha_ram[at], 0xE000 | (0x138 + k)) << k;
    }
}

TEST_F(Script, TileBlockScriptAndRelativePositions) {
    h.image.window_words(B6, SCRIPT, {0x4000, 0x8080, 0x0888, 0xF88C, 0xFFFF});
    h.set_ram8(ram::credits, 13);
    h.set_ram16(ram::score_threshold, 4321);
    h.set_ram16(ram::text_cursor, 0x2200);
    std::vector<u16> cursors;
    h.stand_in("F", 0x8B52, [&] {
        cursors.push_back(h.ram16(ram::text_cursor));
        log.push_back("C" + std::to_string(T.r[0]));
    });
    run(SCRIPT);
    // 0x8080: park level 7, no move, '7'; 0x0888: 30 cells left, credits / 4 = '3';
    // 0xF88C: 30 cells right, the threshold word 4321 (10 or more: character 61).
    EXPECT_EQ(log, (std::vector<std::string>{"tiles 0 16384", "C55", "C51", "C61"}));
    EXPECT_EQ(cursors, (std::vector<u16>{0x2200, u16(0x2200 - 60), 0x2200}));
}

// The glyph format: each of its four cells is text_attr OR the cell's code 0x138-0x13B, so the
// attribute's low bits stay as they are; the cursor moves on by two cells.
TEST_F(Script, GlyphCellsAreTheAttributeOrTheirCodes) {
    h.image.window_words(B6, SCRIPT, {0x4000, 0x0185, 0x0400, 0xFFFF});  // word 0F38 at 0x0400
    h.set_ram16(ram::park_mode_words.at(3), 42);
    for (u16 attr : {0xE000, 0x4001, 0x2002, 0x6003, 0x013F}) {
        SCOPED_TRACE(attr);
        log.clear();
        h.set_ram16(ram::text_attr, attr);
        h.board().video_page = 0;
        T.r[6] = 0x0F00;
        run(SCRIPT);
        for (int k = 0; k < 4; ++k) {
            const u16 at = u16((0x0400 + (k & 1) * 2 + (k >> 1) * 128) / 2);
            EXPECT_EQ(h.board().alpha_ram[at], attr | (0x138 + k)) << k;
        }
        EXPECT_EQ(log, (std::vector<std::string>{"tiles 0 16384", "large 1 0 3 0 42"}));
        EXPECT_EQ(h.ram16(ram::text_cursor), 0x2404);
    }
}

// Outside the second flow mode the medal comes from the first row; the string of handler
// F:AABA adds the byte at 0x0261; format F:AC76 prints the player's score whatever the value;
// a player-block byte without bit 7 is its own value.
TEST_F(Script, FirstMedalRowFirstMedalByteAndTheScore) {
    h.set_ram8(ram::park_level, 3);
    h.set_ram8(ram::flow_mode, 1);
    h.set_ram8(ram::medal_levels, 2);
    h.set_ram8(u16(ram::medal_levels + 3), 0xC0);      // first row, level 3: medal 3
    h.set_ram8(u16(ram::medal_levels + 1 + 3), 0x40);  // the second row is not read
    h.set_ram16(ram::player_score, 0x5678);
    h.set_ram16(u16(ram::player_score + 2), 0x0012);
    h.image.window_words(B6, SCRIPT, {
        0x3FFF, 0x0203,
        0x0208,           // large(8 + medal 3 - 1)
        0x0504,           // large(4 + byte 0x0261)
        0x848B,           // value 0, no move, the score in 6 small digits
        0x868F,           // the byte 0x025D (bit 7 clear), one small digit
        0xFFFF});
    h.set_ram8(u16(ram::equipment + 1), 7);
    h.set_ram16(ram::text_cursor, 0x2010);
    run(SCRIPT);
    EXPECT_EQ(log, (std::vector<std::string>{"box 0 " + std::to_string(SCRIPT), "L10", "L6",
                                             "small 1 0 6 18 22136", "c" + std::to_string('0' + 7)}));
}

// A dispatch table word naming an address outside the handlers: the script goes on there (the
// stand-in there ends the run).
TEST_F(Script, ADispatchElsewhereGoesOnThere) {
    int elsewhere = 0;
    h.stand_in("F", 0x9000, [&] {
        ++elsewhere;
        logic::leave_to(0xFFF0);
    });
    const struct { u16 table, base, command; } cases[] = {
        {0xFD36, 0xAA68, 0x0005},   // string command, H = 0
        {0xFD46, 0xAB14, 0x8080},   // number command, value of L = 0x80
        {0xFD6C, 0xAC04, 0x8881},   // number format of H & 7 = 0
    };
    for (const auto& c : cases) {
        SetUp();
        h.image.fixed16(c.table, u16(0x9000 - c.base));
        h.image.window_words(B6, SCRIPT, {0x3FFF, 0x0203, c.command, 0xFFFF});
        elsewhere = 0;
        h.push_args({SCRIPT});
        EXPECT_TRUE(h.call(RUN_TEXT_SCRIPT).finished) << std::hex << c.table;
        EXPECT_EQ(elsewhere, 1) << std::hex << c.table;
    }
}

}  // namespace
