// Object contact: the collision search's slot, the pass-over in the air, and each contact
// kind's handler on objects placed in slots, with the routines they call recorded.
#include "logic/ram_map.h"
#include "support/logic_harness.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using t11rt::T;
using testsupport::LogicHarness;
namespace ram = logic::ram;

constexpr u16 CONTACT = 0xA510, PARTNER = 0xA8D2, TYPES_B = 0x0400, PHYSICS = 0x2C00;
enum Kind { NOTHING, KNOCK_DOWN, JUMP_OVER, POINTS, SOLID, CASH, WALL_LIKE, PAIR_BONUS, PAIR, LAUNCHER };
// Indexed by Kind, so both lists must keep the same order. The values are byte distances from
// 0xA5B2, where the handlers begin: KNOCK_DOWN's 6 leads to 0xA5B8 and LAUNCHER's 690 (0x2B2) to
// 0xA864.
const u16 OFFSETS[] = {0, 6, 90, 244, 320, 346, 386, 466, 624, 690};

class ObjectContact : public testing::Test {
protected:
    LogicHarness h;
    std::vector<std::string> log;
    u16 found = 0, in_front = 0, partner = 0, wall_value = 0;

    // The value is printed in upper-case hex without a prefix, so 500 appears in an expected line
    // as 1F4 and slot 10 as A.
    void note(const char* name, u16 v) {
        char line[40];
        std::snprintf(line, sizeof line, "%s %X", name, v);
        log.push_back(line);
    }
    void SetUp() override {
        // The word at sp itself is skipped, so argument 0 is at sp + 2 and argument 1 at sp + 4.
        auto arg = [](const logic::Args& a, int k) { return t11rt::rw(u16(a.sp + 2 + 2 * k)); };
        auto record = [&, this](const char* seg, u16 pc, const char* name, int args) {
            // The inner lambda copies arg, name and args, because it is called after SetUp has
            // returned and its locals are gone.
            h.stand_in_args(seg, pc, [=, this](const logic::Args& a) {
                std::string line = name;
                for (int k = 0; k < args; ++k) {
                    char v[8];
                    std::snprintf(v, sizeof v, " %X", arg(a, k));
                    line += v;
                }
                log.push_back(line);
                return u16(0);
            });
        };
        // Returns the slot chosen by place(); 0 stands for nothing touching.
        h.stand_in_args("A7", 0x5684, [this](const logic::Args&) { return found; });
        h.stand_in("F", 0xAD70, [this] {
            note("depth", T.r[1]);
            T.r[0] = in_front;
        });
        // Logs the direction byte as it is at the moment of the call. A line such as "land 4"
        // therefore also proves that the direction was stored before landing.
        h.stand_in_args("F", 0xA2F0, [this](const logic::Args&) {
            note("land", h.ram8(ram::skater_direction));
            return u16(0);
        });
        h.stand_in_args("F", 0x9E52, [this, arg](const logic::Args& a) {
            note("wall", arg(a, 0));
            return wall_value;
        });
        record("F", 0xCF5E, "remove", 1);
        record("F", 0xE222, "caught", 0);
        record("F", 0xF064, "sign", 1);
        record("F", 0xEF24, "score", 1);
        record("A7", 0x4ECC, "hold", 1);
        record("F", 0xD47C, "start", 1);
        record("F", 0x8E78, "sound", 1);
        record("F", 0xB602, "pieces", 2);
        record("F", 0xF002, "cash", 1);
        record("F", 0x9EEE, "deflect", 1);
        record("F", 0x9E96, "bounce", 1);
        record("F", 0x9F8A, "jump", 0);
        h.stand_in_args("F", PARTNER, [this](const logic::Args&) { return partner; });
        for (int k = 0; k < 10; ++k) h.image.fixed16(u16(0xFD1C + 2 * k), OFFSETS[k]);
        // Points by jump result, 100 for each step: result 5 reads 500, which the log shows as
        // "score 1F4".
        for (int i = 0; i < 11; ++i) h.image.fixed16(u16(0xFCFA + 2 * i), u16(100 * i));
        // Signed amounts from -30 to 40 in steps of 10. Entry 1 is -20, the value the cash pickup
        // of type 57 is expected to pass on.
        for (int i = 0; i < 8; ++i) h.image.fixed8(u16(0xFD10 + i), u8(i * 10 - 30));
        h.image.window8(0, 0x5CDE, 0x2A);
        h.image.window_words(PHYSICS, 0x7CA4, {0x100, 0x180, 0x200, 0x280});
        // 1 means not in the air, so the height comparison stays out of the way unless a test
        // clears this byte.
        h.set_ram8(ram::skater_air, 1);
        h.set_ram8(ram::equipment + 1, 2);
        h.set_ram16(ram::obj_screen_y, 0x1234);
        h.set_ram16(ram::obj_shape, 0x5678);
    }
    // Slot s holds an object of type t whose contact kind is k and height byte `height`.
    void place(int s, u8 t, Kind k, u8 height = 0) {
        // Makes the collision search report this slot. The kind and height are stored per type,
        // not per slot, so placing a second object of the same type also changes what the first
        // one is.
        found = u16(s);
        h.set_ram8(ram::obj_type.at(s), t);
        h.image.window8(TYPES_B, u16(0x61DA + t), u8(k));
        h.image.window8(TYPES_B, u16(0x6631 + t), height);
    }
    // Also checks that the routine leaves the stack pointer where it found it. The ASSERT ends
    // only this helper, so the calling test goes on to its own checks after a failed call.
    void run() {
        log.clear();
        T.r[6] = 0x017E;
        ASSERT_TRUE(h.call(CONTACT).finished);
        EXPECT_EQ(T.r[6], 0x017E);
    }
    std::vector<std::string> calls(std::initializer_list<const char*> l) { return {l.begin(), l.end()}; }
};

// Starts with found at 0, where the routine forgets the last contact and clears the byte after
// contact_object. While the next byte counts down from 2, the word at 0x0238 is the screen y less
// 0x100 (0x1234 gives 0x1134); at 0 the plain values are used and the count stays 0 instead of
// wrapping.
TEST_F(ObjectContact, NothingTouchingAndThePassOver) {
    h.set_ram8(ram::contact_object + 1, 9);
    h.set_ram8(ram::contact_object + 2, 2);
    h.set_ram8(ram::last_contact_slot, 7);
    h.set_ram16(ram::obj_height, 0x0100);
    run();
    EXPECT_EQ(h.ram16(0x023A), 0x7106);  // the countdown's fixed shape
    EXPECT_EQ(h.ram16(0x0238), 0x1134);
    EXPECT_EQ(h.ram8(ram::contact_object + 2), 1);
    EXPECT_EQ(h.ram8(ram::contact_object + 1), 0);
    EXPECT_EQ(h.ram8(ram::last_contact_slot), 0);
    EXPECT_EQ(h.ram16(ram::bank_a_copy), 0);
    EXPECT_EQ(h.ram16(ram::bank_b_copy), TYPES_B);
    h.set_ram8(ram::contact_object + 2, 0);
    run();
    EXPECT_EQ(h.ram16(0x023A), 0x5678);
    EXPECT_EQ(h.ram16(0x0238), 0x1234);
    EXPECT_EQ(h.ram8(ram::contact_object + 2), 0);
    // In the air over an object of height 3 (768): touched at 768, passed over at 769.
    h.set_ram8(ram::skater_air, 0);
    place(9, 60, CASH, 3);
    for (int above : {768, 769}) {
        // Resetting this to 5 in each pass separates the outcomes: 9 means the contact was taken,
        // 5 that the routine left before remembering anything, and 0 would mean nothing was found.
        h.set_ram8(ram::last_contact_slot, 5);
        h.set_ram16(ram::obj_height.at(1), u16(0x0100 + above));
        run();
        EXPECT_EQ(h.ram8(ram::last_contact_slot), above == 768 ? 9 : 5);
        EXPECT_EQ(log.empty(), above == 769);
    }
    // An object of the contact kind that does nothing is only remembered.
    h.set_ram8(ram::skater_air, 1);
    place(11, 61, NOTHING);
    run();
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(h.ram8(ram::last_contact_slot), 11);
    // A handler table word naming an address outside the handlers: the routine goes on there
    // (the stand-in there ends the run).
    int elsewhere = 0;
    h.stand_in("F", 0x9000, [&] {
        ++elsewhere;
        logic::leave_to(0xFFF0);
    });
    // The subtraction wraps to 0xEA4E, and adding 0xA5B2 to that in 16 bits gives 0x9000 again, so
    // a handler word can lead backwards as well as forwards.
    h.image.fixed16(u16(0xFD1C + 2 * NOTHING), u16(0x9000 - 0xA5B2));
    place(12, 61, NOTHING);
    // Called directly because run() would also demand the old stack pointer, which is not part of
    // what is checked when the run ends through leave_to.
    EXPECT_TRUE(h.call(CONTACT).finished);
    EXPECT_EQ(elsewhere, 1);
}

// The depth answer picks the direction he lands in: 1 gives 4 and 0 gives 0xC. Of the two types
// tried, only type 4 is also removed from the map and followed by the "caught" call.
TEST_F(ObjectContact, KnockDownOnce) {
    place(6, 4, KNOCK_DOWN);
    h.set_ram8(ram::obj_map_slot.at(6), 0x33);
    in_front = 1;
    run();
    EXPECT_EQ(log, calls({"depth 6", "land 4", "remove 33", "caught"}));
    EXPECT_EQ(h.ram8(ram::skater_facing), 4);
    EXPECT_EQ(h.ram16(ram::skater_speed), 1300);
    EXPECT_EQ(h.ram8(ram::last_contact_slot), 6);
    run();  // the same object again
    EXPECT_TRUE(log.empty());
    // Another type, behind him, while a wall event is on: no depth test, the direction kept.
    place(7, 5, KNOCK_DOWN);
    h.set_ram8(ram::skater_motion_mode, 2);
    h.set_ram8(ram::skater_direction, 9);
    run();
    EXPECT_EQ(log, calls({"land 9"}));
    EXPECT_EQ(h.ram8(ram::skater_facing), 9);
    h.set_ram8(ram::skater_motion_mode, 0);
    place(8, 5, KNOCK_DOWN);
    in_front = 0;
    run();
    EXPECT_EQ(log, calls({"depth 8", "land C"}));
}

// The limit is exact: a body height of 896 clears the object and 895 does not. The sign and score
// use the result as it was before the call, so the second jump still earns 500 although the stored
// result then drops to 4.
TEST_F(ObjectContact, JumpOver) {
    h.set_ram16(ram::obj_height.at(1), 896);
    h.set_ram8(ram::contact_state, 11);
    h.set_ram8(ram::contact_state + 1, 5);
    place(10, 12, JUMP_OVER);
    run();
    EXPECT_EQ(log, calls({"sign 5", "score 1F4", "hold A", "start A"}));
    EXPECT_EQ(h.ram8(ram::contact_state), 12);
    EXPECT_EQ(h.ram8(ram::contact_state + 1), 5);
    EXPECT_EQ(h.ram16(ram::bank_a_copy), 0x3800);
    EXPECT_EQ(h.ram16(ram::bank_b_copy), 0x3C00);
    place(11, 12, JUMP_OVER);
    run();
    EXPECT_EQ(log, calls({"sign 5", "score 1F4", "hold B", "start B"}));
    EXPECT_EQ(h.ram8(ram::contact_state + 1), 4);
    // Result 0: nothing scored. Too low: knocked down.
    h.set_ram8(ram::contact_state + 1, 0);
    place(12, 12, JUMP_OVER);
    run();
    EXPECT_EQ(log, calls({"hold C", "start C"}));
    run();  // the same object again
    EXPECT_TRUE(log.empty());
    h.set_ram16(ram::obj_height.at(1), 895);
    place(13, 12, JUMP_OVER);
    in_front = 1;
    run();
    EXPECT_EQ(log, calls({"depth D", "land 4", "hold D", "start D"}));
    EXPECT_EQ(h.ram8(ram::skater_facing), 4);
}

TEST_F(ObjectContact, PickupsAndSolid) {
    place(5, 75, POINTS);
    h.set_ram16(ram::obj_shape.at(5), 0x4444);
    h.set_ram8(ram::obj_flags2.at(5), 0x41);
    run();
    EXPECT_EQ(log, calls({"sound 67", "pieces 2A 5", "score 12C"}));
    EXPECT_EQ(h.ram16(ram::obj_shape.at(5)), 0);
    // 0x41 becomes 0x49: bit 3 is set and the bits already there survive.
    EXPECT_EQ(h.ram8(ram::obj_flags2.at(5)), 0x49);
    EXPECT_EQ(h.ram8(ram::obj_frame.at(5)), 7);
    EXPECT_EQ(h.ram8(ram::obj_frame2.at(5)), 7);
    EXPECT_EQ(h.ram16(ram::obj_info.at(5)), 128);

    place(6, 57, CASH);
    h.set_ram8(ram::obj_map_slot.at(6), 0x12);
    run();
    EXPECT_EQ(log, calls({"sound 61", "cash FFEC", "remove 12"}));  // -20

    place(7, 30, SOLID);
    run();
    // Riding is stored as the negated slot in one byte, so slot 7 gives 0xF9. The next object, in
    // slot 8, must not replace it.
    EXPECT_EQ(h.ram8(ram::contact_object), u8(-7));
    place(8, 30, SOLID);
    run();  // already riding
    EXPECT_EQ(h.ram8(ram::contact_object), u8(-7));
    h.set_ram8(ram::contact_object, 0);
    h.set_ram8(ram::skater_state, 1);
    run();  // down
    EXPECT_EQ(h.ram8(ram::contact_object), 0);
}

TEST_F(ObjectContact, WallLikeObject) {
    h.set_ram8(ram::skater_direction, 3);
    h.set_ram8(ram::terrain_codes, 0x55);
    wall_value = 6;
    place(4, 20, WALL_LIKE);
    run();
    EXPECT_EQ(log, calls({"wall 7", "deflect 6"}));
    EXPECT_EQ(h.ram8(ram::terrain_codes), 7);
    EXPECT_EQ(h.ram8(0x0329), 7);
    run();  // the same code again
    EXPECT_TRUE(log.empty());
    h.set_ram8(ram::skater_air, 0);
    h.set_ram16(ram::obj_height.at(1), 0);
    place(5, 21, WALL_LIKE);
    run();
    // In the air the wall lookup is not called at all; the bounce gets direction 3 + 8 = 0xB.
    EXPECT_EQ(log, calls({"bounce B"}));
    EXPECT_EQ(h.ram8(ram::terrain_codes), 15);
}

TEST_F(ObjectContact, Pairs) {
    struct Case {
        u8 type;
        Kind kind;
        u16 in_front, time;
        bool bonus;
        u16 time_after;
    };
    const Case CASES[] = {
        {31, PAIR_BONUS, 1, 125, true, 128},   // r = 5: the bonus whatever the depth test
        {28, PAIR_BONUS, 0, 100, true, 106},   // r = 2: bonus when the test says behind
        {28, PAIR_BONUS, 1, 100, false, 100},
        {40, PAIR, 0, 100, false, 100},
    };
    for (const Case& c : CASES) {
        SCOPED_TRACE(int(c.type));
        // Slot 9 serves all the cases and last_contact_slot is not reset between them, so the pair
        // handlers have to act even when the same slot comes up again.
        place(9, c.type, c.kind);
        partner = 14;
        in_front = c.in_front;
        h.set_ram16(ram::park_counters.at(2), c.time);
        h.set_ram8(ram::redraw_flags, 0);
        h.set_ram16(ram::obj_anim.at(9), 0x1000);
        h.set_ram16(ram::obj_anim.at(14), 0x2000);
        h.set_ram8(ram::obj_flags.at(9), 0x02);
        h.set_ram8(ram::obj_flags.at(14), 0x04);
        h.set_ram8(ram::obj_type.at(14), 99);
        run();
        // With the bonus both animation addresses move on by 4 bytes and both types become 23;
        // without it they move by 2 and become 24. Flags only gain bits 0x18: 0x02 turns into 0x1A
        // and 0x04 into 0x1C.
        const u16 step = c.bonus ? 4 : 2;
        EXPECT_EQ(h.ram16(ram::park_counters.at(2)), c.time_after);
        EXPECT_EQ(h.ram8(ram::redraw_flags), c.bonus ? 4 : 0);
        EXPECT_EQ(h.ram16(ram::obj_anim.at(9)), 0x1000 + step);
        EXPECT_EQ(h.ram16(ram::obj_anim.at(14)), 0x2000 + step);
        EXPECT_EQ(h.ram8(ram::obj_type.at(9)), c.bonus ? 23 : 24);
        EXPECT_EQ(h.ram8(ram::obj_type.at(14)), c.bonus ? 23 : 24);
        EXPECT_EQ(h.ram8(ram::obj_flags.at(9)), 0x1A);
        EXPECT_EQ(h.ram8(ram::obj_flags.at(14)), 0x1C);
        EXPECT_EQ(h.ram16(ram::obj_info.at(9)), 16);
        EXPECT_EQ(h.ram16(ram::obj_info.at(14)), 15);
    }
}

// The speed counts by size, not sign: -384 launches and 383 does not. A launch adds 0x200 to the
// vertical speed (0x0010 becomes 0x0210), and the jump call comes before the sound, but only if he
// was not already in the air.
TEST_F(ObjectContact, Launcher) {
    struct Case {
        s16 speed;
        u8 air;
        s16 above;
        bool launches, jumps;
    };
    const Case CASES[] = {
        {383, 1, 0, false, false},
        {-384, 1, 0, true, true},
        {384, 0, 0, true, false},   // in the air, level with the ground point
        {500, 1, 10, false, false}, // the body above the ground point
    };
    for (const Case& c : CASES) {
        SCOPED_TRACE(c.speed);
        // Height byte 1 is 256 units, so the body 10 above the ground point still touches the
        // launcher and is turned down by the handler itself.
        place(3, 50, LAUNCHER, 1);
        h.set_ram16(ram::skater_speed, u16(c.speed));
        h.set_ram8(ram::skater_air, c.air);
        h.set_ram16(ram::obj_height, 0x0400);
        h.set_ram16(ram::obj_height.at(1), u16(0x0400 + c.above));
        h.set_ram16(ram::obj_vz.at(1), 0x0010);
        h.set_ram8(ram::obj_frame.at(3), 0);
        h.set_ram8(ram::obj_frame2.at(3), 0);
        run();
        EXPECT_EQ(h.ram16(ram::obj_vz.at(1)), c.launches ? 0x0210 : 0x0010);
        EXPECT_EQ(h.ram8(ram::obj_frame.at(3)), c.launches ? 2 : 0);
        EXPECT_EQ(h.ram8(ram::obj_frame2.at(3)), c.launches ? 2 : 0);
        std::vector<std::string> want;
        if (c.jumps) want.push_back("jump");
        if (c.launches) want.push_back("sound 7B");
        EXPECT_EQ(log, want);
        EXPECT_EQ(h.ram8(ram::last_contact_slot), 3);
    }
}

TEST(PartnerObject, OtherSlotOfThePair) {
    LogicHarness h;
    u16 other = 0;
    std::vector<u16> args;
    h.stand_in("F", 0xCDFA, [&] {
        // The lookup gets the object's map slot, widened without sign (0x85, not 0xFF85), and that
        // map slot's descriptor.
        args = {t11rt::rw(u16(T.r[6] + 2)), t11rt::rw(u16(T.r[6] + 4))};
        T.r[0] = other;
    });
    h.set_ram8(ram::obj_map_slot.at(6), 0x85);
    h.set_ram16(ram::map_slot_desc.at(0x85), 0x8123);
    h.set_ram8(ram::map_slot_type.at(0x40), 0xE9);
    h.set_ram8(0x09B7, 0x7C);
    for (u16 o : {u16(0x40), u16(0xFFFF)}) {
        other = o;
        T.r[6] = 0x017E;
        h.push_args({6});
        T.r[1] = 0x1357;
        ASSERT_TRUE(h.call(PARTNER).finished);
        EXPECT_EQ(args, (std::vector<u16>{0x85, 0x8123}));
        // The low five bits of the type byte are the partner's slot: 0xE9 gives 9. For the answer
        // 0xFFFF the byte at 0x09B7 is used in the same way, and 0x7C gives 0x1C.
        EXPECT_EQ(T.r[0], o == 0x40 ? 0x09 : 0x1C);
        EXPECT_EQ(T.r[1], 0x1357);
        // The argument is still on the stack after the call, one word below the 0x017E set before
        // the push; removing it is the caller's job.
        EXPECT_EQ(T.r[6], 0x017C);
    }
}

}  // namespace
