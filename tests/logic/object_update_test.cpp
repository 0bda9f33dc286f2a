// The once-a-frame object update: the hold countdown, the countdowns that give a state step,
// the visit from the top of the chain down to slot 5, each state handler and place
// sub-handler with the routines they reach, the neighbour wake-up, and a sweep.
#include "logic/ram_map.h"
#include "support/logic_harness.h"
#include "support/main_image.h"

#include <gtest/gtest.h>

#include <map>

namespace {

using t11rt::T;
using testsupport::LogicHarness;
namespace ram = logic::ram;

constexpr u16 UPDATE = 0xCB24;
// Bank words for the two page pairs. The same window address means different bytes on different
// pages, so image writes name the page, and the checks compare these words with the RAM copies to
// see which pair was mapped at a call.
constexpr u16 TYPE_A = 0x0000, TYPE_B = 0x0400, PLACE_A = 0x1000, PLACE_B = 0x1400;
// SLOT has to be 5 or more, since the walk stops before slot 4. TYPE has to be at least 43,
// because the animation-list case indexes its table with TYPE - 43, here 7.
constexpr u16 SLOT = 7, MAP_SLOT = 3, TYPE = 50;

struct Call {
    u16 pc;
    u16 slot;      // update_slot
    u16 current;   // current_map_slot
    u16 bank_a, bank_b;
    u16 arg0, arg1;
    bool operator==(const Call&) const = default;
};

struct ObjectUpdate : testing::Test {
    LogicHarness h;
    // Built from h.rom, so h has to stay declared above it: members are constructed in declaration
    // order.
    testsupport::MainImage image{h.rom};
    std::vector<Call> calls;
    // SetUp() doesn't empty this, so a test that loops over cases has to clear it itself. A
    // descriptor with no entry is answered with 0xFFFF.
    std::map<u16, u16> found;        // descriptor -> map slot find_slot_with answers
    std::function<void()> on_route;  // what update_map_object_slot does

    Call call_at(u16 pc, u16 arg0 = 0, u16 arg1 = 0) {
        return Call{pc, h.ram16(ram::map_object_work), h.ram16(ram::current_map_slot),
                    h.ram16(ram::bank_a_copy), h.ram16(ram::bank_b_copy), arg0, arg1};
    }
    void record(u16 pc) { calls.push_back(call_at(pc)); }
    // The word at the stack pointer is the return address, so argument 0 is at sp + 2 and argument
    // 1 at sp + 4.
    static u16 arg(const logic::Args& a, int k) { return t11rt::rw(static_cast<u16>(a.sp + 2 + 2 * k)); }

    // Also called by hand after a machine reset inside the case loops, so it has to put back
    // everything a case relies on.
    void SetUp() override {
        h.stand_in("A7", 0x4F42, [this] { record(0x4F42); });
        // Besides recording, it supplies the place index that the handlers read next: map slot 3
        // gives 0x23. place_byte() writes at 0x4000 + 0x20 + map slot, so the two formulas have to
        // stay in step.
        h.stand_in("F", 0xBE10, [this] {
            record(0xBE10);
            h.set_ram16(ram::slot_place, static_cast<u16>(0x20 + h.ram16(ram::current_map_slot)));
        });
        h.stand_in_args("F", 0xDE28, [this](const logic::Args&) { record(0xDE28); return u16(0); });
        h.stand_in("F", 0xCA0C, [this] { record(0xCA0C); });
        h.stand_in_args("A7", 0x5018, [this](const logic::Args&) { record(0x5018); return u16(0); });
        h.stand_in("F", 0xBCB8, [this] { record(0xBCB8); });
        // Records before running the hook, so the snapshot shows the state before the hook's
        // changes.
        h.stand_in("F", 0xCA4C, [this] {
            record(0xCA4C);
            if (on_route) on_route();
        });
        h.stand_in_args("F", 0xCF5E, [this](const logic::Args& a) {
            calls.push_back(call_at(0xCF5E, arg(a, 0)));
            return u16(0);
        });
        h.stand_in_args("F", 0xC98E, [this](const logic::Args& a) {
            calls.push_back(call_at(0xC98E, arg(a, 0), arg(a, 1)));
            return u16(0);
        });
        h.stand_in_args("F", 0xCDD0, [this](const logic::Args& a) {
            calls.push_back(call_at(0xCDD0, arg(a, 0), arg(a, 1)));
            auto it = found.find(arg(a, 1));
            return it == found.end() ? u16(0xFFFF) : it->second;
        });
        // Gate 0 has an empty mask, so no value of gates_open can open it; gate 3 reads FC76 and
        // gets 0x04.
        image.fixed(0xFC73, {0x00, 0x01, 0x02, 0x04, 0x08});  // gate g: mask at FC73 + g
        // 4 is just below the last slot visited, so nothing is stepped until object() raises the
        // chain head.
        h.set_ram8(ram::object_chain, 4);
        h.set_ram8(ram::hold_timer, 0);
        T.r[6] = 0x0F00;
    }

    // Object `slot` of `type` on map slot `map_slot`, state `state` jumping to `offset` from
    // F:CBD4, countdown `info`.
    void object(u16 slot, u8 type, u8 map_slot, u8 state, u16 offset, u16 info = 1) {
        // Two lookups lead to a handler: the type gives the state, the state gives the offset.
        // Type 50 is read at 0x6271, and state 9 at 0xFDDC. State 10 would land on 0xFDDE, the
        // first word of the place sub-handler table, so states here have to stay at 9 or below.
        // Objects that share a state also share its offset, and the last one written wins.
        image.window8(TYPE_B, static_cast<u16>(0x623F + type), state);
        image.fixed16(static_cast<u16>(0xFDCA + 2 * state), offset);
        h.set_ram8(static_cast<u16>(ram::obj_type + slot), type);
        h.set_ram8(static_cast<u16>(ram::obj_map_slot + slot), map_slot);
        h.set_ram16(ram::obj_info.at(slot), info);
        // Only ever raises the head, so a test that wants a shorter chain has to set it after its
        // object() calls.
        if (h.ram8(ram::object_chain) < slot) h.set_ram8(ram::object_chain, static_cast<u8>(slot));
    }
    void place_byte(u8 map_slot, u8 value) { image.window8(PLACE_A, static_cast<u16>(0x4000 + 0x20 + map_slot), value); }

    // One frame. The stack pointer is set before the call and compared after it, so unbalanced
    // pushes in the update show up. A failing ASSERT here leaves only this helper, and the calling
    // test goes on.
    void run() {
        calls.clear();
        T.r[6] = 0x0F00;
        ASSERT_TRUE(h.call(UPDATE).finished);
        EXPECT_EQ(T.r[6], 0x0F00);
    }
    std::vector<u16> called() const {
        std::vector<u16> out;
        for (const Call& c : calls) out.push_back(c.pc);
        return out;
    }
};

// Each state handler on one object (slot 7, map slot 3), stepped once.
TEST_F(ObjectUpdate, StateHandlersDoTheirWork) {
    struct Case {
        const char* what;
        u16 offset;
        // Runs after the common seeding and object(), so it can override either.
        std::function<void()> setup;
        std::vector<u16> calls;  // after locate_map_object
        std::function<void()> check;
    };
    const u16 info = ram::obj_info.at(SLOT);
    const std::vector<Case> cases = {
        {"idle", 0x0000, [] {}, {}, [&] { EXPECT_EQ(h.ram16(info), 0); }},
        {"scripts", 0x000C, [] {}, {0xDE28}, [] {}},
        {"animation", 0x0012, [] {}, {0xCA0C, 0xCA4C}, [] {}},
        {"chaser", 0x0018, [] {}, {0x5018}, [&] {
             EXPECT_EQ(calls.back().bank_a, 0x3800);
             EXPECT_EQ(calls.back().bank_b, 0x3C00);
             // Unlike the two recorded words above, this reads the board after the frame has
             // ended, so the chaser's page is still mapped then.
             EXPECT_EQ(h.board().banks[0], Board::bank_from_word(0x3800));
         }},
        {"view check", 0x0036, [] {}, {0xBCB8}, [&] { EXPECT_EQ(h.ram16(info), 16); }},
        {"removal, budgeted type", 0x0048,
         [&] { image.window8(TYPE_B, 0x649D + TYPE, 0x10); },
         {0xCF5E}, [&] {
             // The seeded budget is 2. The type byte 0x10 raises it to 3, while 0xEF in the next
             // case, which is every bit but 0x10, leaves it at 2; so that single bit decides.
             EXPECT_EQ(h.ram8(ram::persistent_budget), 3);
             EXPECT_EQ(calls.back().arg0, MAP_SLOT);
             EXPECT_EQ(calls.back().bank_a, TYPE_A);
             EXPECT_EQ(calls.back().bank_b, TYPE_B);
         }},
        {"removal, other type", 0x0048, [&] { image.window8(TYPE_B, 0x649D + TYPE, 0xEF); },
         {0xCF5E}, [&] { EXPECT_EQ(h.ram8(ram::persistent_budget), 2); }},
        {"gate 0 stops", 0x0086, [&] { place_byte(MAP_SLOT, 0xF0); h.set_ram8(ram::gates_open, 0xFF); },
         {}, [&] {
             // The place byte 0xF0 counts as gate 0 through its low four bits. Its mask is 0, so
             // the object stops even with gates_open at 0xFF. The shape keeps its seed, unlike in
             // the open-gate case.
             EXPECT_EQ(h.ram16(ram::obj_vx.at(SLOT)), 0);
             EXPECT_EQ(h.ram16(ram::obj_vy.at(SLOT)), 0);
             EXPECT_EQ(h.ram16(info), 0);
             EXPECT_EQ(h.ram16(ram::obj_shape.at(SLOT)), 0x5555);
         }},
        {"gate 3 closed stops", 0x0086, [&] { place_byte(MAP_SLOT, 0x03); h.set_ram8(ram::gates_open, 0xFB); },
         {}, [&] { EXPECT_EQ(h.ram16(ram::obj_vx.at(SLOT)), 0); EXPECT_EQ(h.ram16(info), 0); }},
        {"gate 3 open lets through", 0x0086, [&] { place_byte(MAP_SLOT, 0x03); h.set_ram8(ram::gates_open, 0x04); },
         {0xCA4C}, [&] {
             // Mask 0x04 meets gates_open 0x04: the shape is cleared, the velocity survives and
             // the route step follows. The closed case uses 0xFB, which has every gate bit but
             // this one.
             EXPECT_EQ(h.ram16(ram::obj_shape.at(SLOT)), 0);
             EXPECT_EQ(h.ram16(ram::obj_vx.at(SLOT)), 0x1234);
         }},
        {"place: the type's animation list", 0x00B8, [&] {
             place_byte(MAP_SLOT, 0x02);
             image.fixed16(0xFDDE + 4, 0x0000);
             image.window16(TYPE_A, 0x5408 + 2 * (TYPE - 43), 0x4ABC);
         }, {0xCA4C}, [&] {
             // Place byte 2 picks the word at 0xFDDE + 4, offset 0. The list word then comes from
             // 0x5408 + 2 * 7 = 0x5416 on the TYPE_A page.
             EXPECT_EQ(h.ram16(ram::obj_anim.at(SLOT)), 0x4ABC);
             // The list is on a type page, yet the route step has to see the place pages again.
             EXPECT_EQ(calls.back().bank_a, PLACE_A);
             EXPECT_EQ(calls.back().bank_b, PLACE_B);
         }},
        {"place: other offset", 0x00B8, [&] { place_byte(MAP_SLOT, 0x05); image.fixed16(0xFDDE + 10, 0x0010); },
         {0xCA4C}, [&] { EXPECT_EQ(h.ram16(ram::obj_anim.at(SLOT)), 0); }},
        {"leave: on screen waits", 0x01AE, [&] { h.set_ram8(ram::obj_flags.at(SLOT), 0x04); },
         {}, [&] { EXPECT_EQ(h.ram16(info), 15); EXPECT_EQ(h.ram8(ram::persistent_budget), 2); }},
        {"leave: off screen goes", 0x01AE, [&] { h.set_ram8(ram::obj_flags.at(SLOT), 0x99); },
         {0xCF5E}, [&] {
             // 0x99 has bit 0x04 clear, the bit that made the previous case wait 15 frames.
             // Leaving gives one back to the budget, 2 to 3.
             EXPECT_EQ(h.ram8(ram::persistent_budget), 3);
             EXPECT_EQ(calls.back().arg0, MAP_SLOT);
             EXPECT_EQ(calls.back().bank_b, TYPE_B);
         }},
        {"other offset", 0x0100, [] {}, {0xCA4C}, [] {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from a reset machine, and SetUp() has to follow the reset because it
        // writes the chain head, hold timer and stack pointer.
        h.machine->reset();
        SetUp();
        h.set_ram8(ram::persistent_budget, 2);
        // Non-zero seeds, so a handler that clears these words can be told from one that leaves
        // them alone. The animation word is seeded with 0 for the opposite reason.
        h.set_ram16(ram::obj_vx.at(SLOT), 0x1234);
        h.set_ram16(ram::obj_vy.at(SLOT), 0x2345);
        h.set_ram16(ram::obj_shape.at(SLOT), 0x5555);
        h.set_ram16(ram::obj_anim.at(SLOT), 0);
        // A countdown of 1 runs out in this very frame, so one run() is enough to reach the
        // handler.
        object(SLOT, TYPE, MAP_SLOT, 9, c.offset, 1);
        c.setup();
        run();
        std::vector<u16> expected = {0xBE10};
        expected.insert(expected.end(), c.calls.begin(), c.calls.end());
        EXPECT_EQ(called(), expected);
        for (const Call& k : calls) {
            EXPECT_EQ(k.slot, SLOT);
            EXPECT_EQ(k.current, MAP_SLOT);
        }
        EXPECT_EQ(calls.front().bank_a, PLACE_A);  // locate_map_object sees the place pages
        EXPECT_EQ(calls.front().bank_b, PLACE_B);
        // Bit 0x08 marks the countdown as started; without it the object would get a starting step
        // again on the next frame.
        EXPECT_EQ(h.ram8(ram::obj_flags2.at(SLOT)) & 0x08, 0x08);
        c.check();
    }
}

// Slots from object_chain down to 5, each once; slots below 5 never; idle slots skipped.
TEST_F(ObjectUpdate, VisitsTheChainFromTheTopDownToFive) {
    // Offset 0x0100 does no more than the route step, and a countdown of 1 makes each visited
    // object step, so the log shows exactly which slots the walk reached.
    for (u16 s = 0; s <= 12; ++s) object(s, static_cast<u8>(60 + s), static_cast<u8>(s), 1, 0x0100, 1);
    h.set_ram16(ram::obj_info.at(9), 0);
    h.set_ram8(ram::object_chain, 12);
    run();
    std::vector<u16> slots;
    for (const Call& c : calls)
        if (c.pc == 0xBE10) slots.push_back(c.slot);
    EXPECT_EQ(slots, (std::vector<u16>{12, 11, 10, 8, 7, 6, 5}));
    // The work slot is left on the first value below 5, where the loop stopped.
    EXPECT_EQ(h.ram16(ram::map_object_work), 4);
    // Still 1, so the low slots aren't even counted down.
    for (u16 s = 0; s < 5; ++s) EXPECT_EQ(h.ram16(ram::obj_info.at(s)), 1) << s;
    // A chain head below 5, or negative, steps nothing.
    for (u8 head : {4, 0x80}) {
        h.set_ram8(ram::object_chain, head);
        run();
        EXPECT_TRUE(calls.empty()) << int(head);
        // The head is sign-extended: 0x80 becomes 0xFF80, which compares as below 5. Read as
        // unsigned it would be slot 128.
        EXPECT_EQ(h.ram16(ram::map_object_work), static_cast<u16>(static_cast<s8>(head)));
    }
}

// Countdowns: steps when a countdown starts (bits 0x0C clear) and when it runs out; a negative
// one every frame.
TEST_F(ObjectUpdate, CountdownsGiveStepsAtTheirStartAndEnd) {
    struct Case {
        u16 info;
        u8 flags2;
        // For a countdown of 3 with flags2 0x00, frame 1 steps because neither start bit is set,
        // frame 2 only counts, frame 3 steps as the count reaches 0, and frame 4 finds an idle
        // object. With bit 0x04 already set the first step drops out.
        std::vector<bool> stepped;  // frame by frame
    };
    const std::vector<Case> cases = {
        {2, 0x00, {true, true, false}},
        {1, 0x00, {true, false}},
        {3, 0x04, {false, false, true, false}},
        {3, 0x00, {true, false, true, false}},  // the first step sets bit 0x08
        {0xFFFE, 0x0C, {true, true, true}},
        {0, 0x00, {false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.info);
        object(SLOT, TYPE, MAP_SLOT, 1, 0x0100, c.info);
        // There is no reset between cases, and an earlier step leaves bit 0x08 set, so both the
        // countdown and the flags have to be written anew.
        h.set_ram8(ram::obj_flags2.at(SLOT), c.flags2);
        // Nothing is seeded again between frames, so the countdown carries over. run() empties the
        // log, so any entry means a step in this frame.
        for (size_t f = 0; f < c.stepped.size(); ++f) {
            run();
            EXPECT_EQ(!calls.empty(), c.stepped[f]) << f;
        }
    }
}

// The timer goes 2, 1, 0. Only the frame that brings it to 0 calls 0x4F42, with the 0x3800 and
// 0x3C00 pages mapped, and the normal walk still follows in that frame.
TEST_F(ObjectUpdate, HoldRunningOutFinishesTheHeldObjectFirst) {
    object(SLOT, TYPE, MAP_SLOT, 1, 0x0100, 1);
    h.set_ram8(ram::hold_timer, 2);
    run();
    EXPECT_EQ(h.ram8(ram::hold_timer), 1);
    EXPECT_EQ(called(), (std::vector<u16>{0xBE10, 0xCA4C}));
    // The first frame used up the countdown, so it is armed again to show the object stepping
    // after the hold routine.
    h.set_ram16(ram::obj_info.at(SLOT), 1);
    run();
    EXPECT_EQ(h.ram8(ram::hold_timer), 0);
    ASSERT_EQ(called(), (std::vector<u16>{0x4F42, 0xBE10, 0xCA4C}));
    EXPECT_EQ(calls[0].bank_a, 0x3800);
    EXPECT_EQ(calls[0].bank_b, 0x3C00);
}

// The neighbour wake-up: a held neighbour (delay bit 7) found by either descriptor is
// restarted; the searching object is held unless its route step left it turning.
TEST_F(ObjectUpdate, NeighbourWakeUpRestartsOnlyAHeldNeighbour) {
    struct Case {
        const char* what;
        u8 flags2;              // of the searching object
        bool second;            // found by descriptor + 0x600 only
        u8 neighbour_delay;
        bool turning_after;     // update_map_object_slot sets bit 0x01
        std::vector<u16> calls;
        bool restarted, held;
    };
    const std::vector<Case> cases = {
        {"first search, held", 0x00, false, 0x85, false, {0xCDD0, 0xC98E, 0xCA4C}, true, true},
        {"second search, held", 0x00, true, 0x80, false, {0xCDD0, 0xCDD0, 0xC98E, 0xCA4C}, true, true},
        {"neighbour not held", 0x00, false, 0x05, false, {0xCDD0, 0xCA4C}, false, true},
        {"none found", 0x00, true, 0x80, false, {0xCDD0, 0xCDD0, 0xCA4C}, false, true},
        {"turning: no search", 0x01, false, 0x80, false, {0xCA4C}, false, false},
        {"turning after the step", 0x00, false, 0x80, true, {0xCDD0, 0xC98E, 0xCA4C}, true, false},
    };
    // Slot 9 is above the chain head, which object() sets to 7, so the walk doesn't visit the
    // neighbour and its countdown can change only through the wake-up.
    constexpr u16 DESC = 0x1234, NEIGHBOUR_MAP = 20, NEIGHBOUR = 9;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        h.machine->reset();
        SetUp();
        found.clear();
        object(SLOT, TYPE, MAP_SLOT, 1, 0x00B8, 1);
        place_byte(MAP_SLOT, 0x07);
        // Place byte 7 selects the word at 0xFDDE + 2 * 7, which leads to the neighbour search.
        image.fixed16(0xFDDE + 14, 0x004E);
        h.set_ram8(ram::obj_flags2.at(SLOT), c.flags2);
        h.set_ram8(ram::obj_frame.at(SLOT), 0x03);
        h.set_ram16(ram::map_slot_desc.at(MAP_SLOT), DESC);
        // The object number is in the low bits: 0xC9 has to be reduced to 9 before it can index
        // the object tables.
        h.set_ram8(ram::map_slot_type.at(NEIGHBOUR_MAP), 0xC0 | NEIGHBOUR);
        h.set_ram8(ram::obj_frame.at(NEIGHBOUR), c.neighbour_delay);
        h.set_ram16(ram::obj_info.at(NEIGHBOUR), 0);
        // Descriptor 0x1234 is searched for as 0x1634, then as 0x1834. With no entry for either,
        // both searches answer 0xFFFF.
        if (std::string(c.what) != "none found") found[c.second ? DESC + 0x600 : DESC + 0x400] = NEIGHBOUR_MAP;
        // Sets the turning bit after the search but before the hold decision, which shows that the
        // bit is tested again after the route step. The case is captured by value, so the hook
        // doesn't depend on the loop variable.
        on_route = [&, c] {
            if (c.turning_after) h.set_ram8(ram::obj_flags2.at(SLOT), 0x01);
        };
        run();
        std::vector<u16> expected = {0xBE10};
        expected.insert(expected.end(), c.calls.begin(), c.calls.end());
        EXPECT_EQ(called(), expected);
        for (const Call& k : calls) {
            if (k.pc == 0xCDD0) {
                EXPECT_EQ(k.arg0, MAP_SLOT);
            }
            if (k.pc == 0xC98E) {
                EXPECT_EQ(k.arg0, 4);
                EXPECT_EQ(k.arg1, NEIGHBOUR_MAP);
            }
        }
        if (c.calls.size() > 1 && c.calls[0] == 0xCDD0) {
            // calls[0] is the locate call, so the first search is calls[1] and a second one
            // calls[2].
            EXPECT_EQ(calls[1].arg1, DESC + 0x400);
        }
        if (c.second) {
            EXPECT_EQ(calls[2].arg1, DESC + 0x600);
        }
        EXPECT_EQ(h.ram16(ram::obj_info.at(NEIGHBOUR)), c.restarted ? 0x0700 : 0);
        // Holding sets bit 7 on the frame byte, 0x03 to 0x83, and loads the longest positive
        // countdown. An object that isn't held keeps its byte, and its countdown has simply run
        // out.
        EXPECT_EQ(h.ram8(ram::obj_frame.at(SLOT)), c.held ? 0x83 : 0x03);
        EXPECT_EQ(h.ram16(ram::obj_info.at(SLOT)), c.held ? 0x7FFF : 0);
    }
}

TEST_F(ObjectUpdate, SweepKeepsTheResult) {
    testsupport::SweepOptions o;
    o.setup = [this] {
        // Four objects with four different handlers, plus an expiring hold, go through one frame.
        // Each has its own type and state, because a shared state would overwrite another object's
        // offset.
        object(12, 61, 4, 1, 0x0036, 1);
        object(10, 62, 5, 2, 0x0086, 2);
        place_byte(5, 0x00);
        // A negative countdown, so this object steps whatever its flags are.
        object(8, 63, 6, 3, 0x0048, 0xFFFF);
        object(6, 64, 7, 4, 0x00B8, 1);
        place_byte(7, 0x01);
        image.fixed16(0xFDDE + 2, 0x004E);
        h.set_ram16(ram::map_slot_desc.at(7), 0x0300);
        // 0x0300 + 0x400, the first descriptor slot 6 searches for. It leads through map slot 30
        // to object 11, whose delay bit 7 is set, so the wake-up is part of the swept path.
        found[0x0700] = 30;
        h.set_ram8(ram::map_slot_type.at(30), 11);
        h.set_ram8(ram::obj_frame.at(11), 0x80);
        h.set_ram8(ram::hold_timer, 1);
        h.set_ram8(ram::object_chain, 12);
        T.r[6] = 0x0F00;
    };
    const auto sweep = h.sweep(UPDATE, o);
    ASSERT_TRUE(sweep.plain.finished);
    // Guards against a setup that steps next to nothing, which would let the comparison pass
    // without testing much.
    EXPECT_GT(sweep.plain.yields, 100);
    testsupport::expect_sweep_unchanged(sweep, {});
}

}  // namespace
