// Terrain events, held objects and shop purchases (page A7).
#include "banka_support.h"

#include <cstdio>
#include <functional>
#include <string>

namespace banka {
namespace {

constexpr u16 HOLD_OBJECT = 0x4ECC;
constexpr u16 SHOP_PURCHASE = 0x5248;

class Held : public BankA {
protected:
    void SetUp() override {
        BankA::SetUp();
        h.select_banks(PAGE_A7, 0x3C00);
        // Each field has its own high digits and the slot number below, so a word taken from the
        // wrong field or slot shows at once: slot 3 has vy 0x4403 and shape 0x2203.
        for (int s = 0; s < 8; ++s) {
            h.set_ram16(ram::obj_info.at(s), u16(0x1100 + s));
            h.set_ram16(ram::obj_shape.at(s), u16(0x2200 + s));
            h.set_ram16(ram::obj_vx.at(s), u16(0x3300 + s));
            h.set_ram16(ram::obj_vy.at(s), u16(0x4400 + s));
            h.set_ram16(ram::obj_anim.at(s), u16(0x5500 + s));
            h.set_ram8(ram::obj_frame.at(s), u8(0x60 + s));
            h.set_ram8(ram::obj_flags.at(s), 0x01);
            h.set_ram8(ram::obj_flags2.at(s), 0x02);
        }
        // The slot-six test needs this start value: finding 0xFF afterwards shows that no slot was
        // recorded.
        h.set_ram8(ram::hold_slot, 0xFF);
    }
    // Stopping zeroes four words and adds 0x40 to obj_flags2, 0x02 | 0x40 = 0x42, keeping the bit
    // already there. Animation, frame and obj_flags are not covered here, so callers check those
    // themselves.
    void expect_stopped(int s) {
        EXPECT_EQ(h.ram16(ram::obj_info.at(s)), 0) << s;
        EXPECT_EQ(h.ram16(ram::obj_shape.at(s)), 0) << s;
        EXPECT_EQ(h.ram16(ram::obj_vx.at(s)), 0) << s;
        EXPECT_EQ(h.ram16(ram::obj_vy.at(s)), 0) << s;
        EXPECT_EQ(h.ram8(ram::obj_flags2.at(s)), 0x42) << s;
    }
};

TEST_F(Held, KeepsTheMotionAndRestartsTheTimer) {
    // A running timer shows that a hold sets 180 outright: adding to it would give 187.
    h.set_ram8(ram::hold_timer, 7);
    T.r[1] = 0x1234;
    run_args(HOLD_OBJECT, {3});
    EXPECT_EQ(T.r[1], 0x1234);
    expect_stopped(3);
    EXPECT_EQ(h.ram16(ram::obj_anim.at(3)), 0x5503);  // the animation stays
    EXPECT_EQ(h.ram8(ram::obj_frame.at(3)), 0x63);
    EXPECT_EQ(h.ram8(ram::obj_flags.at(3)), 0x01);
    EXPECT_EQ(h.ram16(ram::hold_vx), 0x3303);
    EXPECT_EQ(h.ram16(ram::hold_vy), 0x4403);
    EXPECT_EQ(h.ram16(ram::hold_anim), 0x5503);
    EXPECT_EQ(h.ram16(ram::hold_shape), 0x2203);
    EXPECT_EQ(h.ram16(ram::hold_info), 0x1103);
    EXPECT_EQ(h.ram8(ram::hold_timer), 180);
    EXPECT_EQ(h.ram8(ram::hold_frame), 0x63);
    EXPECT_EQ(h.ram8(ram::hold_slot), 3);

    // A second hold while the first runs replaces the kept values.
    h.set_ram8(ram::hold_timer, 20);
    // The second hold does not give object 3 its motion back; it is still stopped afterwards.
    run_args(HOLD_OBJECT, {12});
    expect_stopped(3);
    EXPECT_EQ(h.ram8(ram::hold_slot), 12);
    EXPECT_EQ(h.ram8(ram::hold_timer), 180);
    EXPECT_EQ(h.ram16(ram::hold_info), 0);  // slot 12 was not set up: its zeros are kept
    // Slot 3 is left out because its shape was zeroed by the first hold.
    for (int s : {0, 1, 2, 4, 5, 6, 7}) EXPECT_EQ(h.ram16(ram::obj_shape.at(s)), 0x2200 + s);
}

// Slot 6 is a special case: the routine also writes to object 5 and leaves the hold fields alone,
// so there is no motion to give back later.
TEST_F(Held, SlotSixStopsObjectFiveAndKeepsNothing) {
    run_args(HOLD_OBJECT, {6});
    expect_stopped(6);
    EXPECT_EQ(h.ram16(ram::obj_anim.at(5)), 0x50FA);
    EXPECT_EQ(h.ram8(ram::obj_flags.at(5)), 0x19);
    EXPECT_EQ(h.ram16(ram::obj_vx.at(5)), 0);
    EXPECT_EQ(h.ram16(ram::obj_vy.at(5)), 0);
    EXPECT_EQ(h.ram16(ram::obj_info.at(5)), 0);
    EXPECT_EQ(h.ram16(ram::obj_shape.at(5)), 0x2205);  // object 5 keeps its shape
    // Object 5 does not get the 0x40 bit that a stopped slot gets.
    EXPECT_EQ(h.ram8(ram::obj_flags2.at(5)), 0x02);
    EXPECT_EQ(h.ram8(ram::hold_slot), 0xFF);
    EXPECT_EQ(h.ram8(ram::hold_timer), 0);
    // Slot 6 started with vx 0x3306, so a zero here means its motion was not copied.
    EXPECT_EQ(h.ram16(ram::hold_vx), 0);
}

// The shop's callees are stand-ins: park_at_area answers `area`, add_cash adds its word and
// clears cash_state as the real one does, the rest record their arguments in `calls`.
class Shop : public BankA {
protected:
    u16 area = 0;
    // The low bits choose the sound. A purchase takes 0x2D & 7 = 5, the byte 0x45 in the table at
    // FE1E; a refusal takes 0x2D & 3 = 1, the byte 0x51 at FE26.
    u8 random = 0x2D;
    std::vector<std::string> calls;

    void SetUp() override {
        BankA::SetUp();
        h.select_banks(PAGE_A7, 0x3C00);
        h.stand_in("A7", 0x5326, [this] { T.r[0] = area; });
        h.stand_in("F", 0xA974, [this] {
            calls.push_back(msg("message", arg(2), arg(1), arg(0)));
        });
        h.stand_in("F", 0xF002, [this] {
            calls.push_back(msg("cash", arg(0)));
            h.set_ram16(ram::player_cash, u16(h.ram16(ram::player_cash) + arg(0)));
            h.set_ram8(ram::cash_state, 0);
        });
        h.stand_in("F", 0xD97C, [this] { calls.push_back(msg("gate", arg(1), arg(0))); });
        h.stand_in("F", 0x9152, [this] { T.r[0] = random; });
        h.stand_in("A7", 0x5602, [this] { calls.push_back("ticket_bits"); });
        h.stand_in("F", 0xD8D2, [this] { calls.push_back("entry_types"); });
        for (int i = 0; i < 8; ++i) h.image.fixed8(u16(0xFE1E + i), u8(0x40 + i));
        for (int i = 0; i < 4; ++i) h.image.fixed8(u16(0xFE26 + i), u8(0x50 + i));
        for (int i = 0; i < 4; ++i) h.image.fixed8(u16(0xFC74 + i), u8(1 << i));
        // Park levels 0-3 choose prices 100, 200, 200, 250.
        const u8 index[4] = {2, 4, 4, 5};
        // The price takes two lookups: park level 1 gives index 4, and byte 4 of the table at FE70
        // is 50 * 4 = 200. Index 5 is the highest used, and its 250 still fits a byte.
        for (int i = 0; i < 4; ++i) h.image.fixed8(u16(0xFE7C + i), index[i]);
        for (int i = 0; i < 8; ++i) h.image.fixed8(u16(0xFE70 + i), u8(50 * i));
        h.set_ram8(ram::park_level, 1);
    }
    // Reads an argument from the stack during a call. The return address lies at R6, so k = 0 is
    // the word above it, the last one pushed.
    static u16 arg(int k) { return t11rt::rw(u16(T.r[6] + 2 + 2 * k)); }
    // Recorded and expected lines both come from here, so arguments left out match as zeros: a
    // price of 200 is logged as "cash FF38 0 0".
    static std::string msg(const char* what, u16 a, u16 b = 0, u16 c = 0) {
        char line[64];
        std::snprintf(line, sizeof line, "%s %04X %d %d", what, a, b, c);
        return line;
    }
};

TEST_F(Shop, BuysWhenTheCashCoversThePrice) {
    struct Case {
        // Signed on purpose: -5 must be refused, though the same word read as unsigned, 65531,
        // would cover the price.
        s16 cash;
        // The routine treats this byte as signed. 0xFF counts as -1 and becomes 1, where a plain
        // increment would wrap to 0.
        u8 level;
        int shop, park;
        bool bought;
        u8 level_after;
    };
    const Case cases[] = {
        {200, 1, 0, 1, true, 2},    // exactly the price, leaving 0
        {199, 1, 0, 1, false, 1},   {-5, 0, 2, 1, false, 0},
        {9999, 0x80, 1, 1, true, 1}, {300, 0xFF, 3, 1, true, 1},  // a negative level buys level 1
        {120, 2, 3, 0, true, 3},    {120, 2, 3, 3, false, 2},
    };
    for (const Case& c : cases) {
        // Repeats the result of the price tables in SetUp and must change with them.
        const int price = c.park == 0 ? 100 : c.park == 3 ? 250 : 200;
        calls.clear();
        sounds.clear();
        area = u16(c.shop);
        h.set_ram8(ram::park_level, u8(c.park));
        h.set_ram16(ram::player_cash, u16(c.cash));
        // The other three shops hold 0x33, so a level written to the wrong shop is caught below.
        for (int a = 0; a < 4; ++a) h.set_ram8(ram::equipment.at(a), a == c.shop ? c.level : 0x33);
        // 0x10 is the pending visit and 0x80 an unrelated bit. Both outcomes must clear the first
        // and keep the second.
        h.set_ram8(ram::equipment_bits, 0x10 | 0x80);
        h.set_ram8(ram::cash_state, 0x20);
        T.r[2] = 0x2222;
        T.r[3] = 0x3333;
        run(SHOP_PURCHASE);
        const std::string what = "cash " + std::to_string(c.cash) + " shop " + std::to_string(c.shop);
        EXPECT_EQ(T.r[2], 0x2222) << what;
        EXPECT_EQ(T.r[3], 0x3333) << what;
        EXPECT_EQ(h.ram8(ram::equipment_bits), 0x80) << what;
        EXPECT_EQ(h.ram8(ram::equipment.at(c.shop)), c.level_after) << what;
        for (int a = 0; a < 4; ++a) {
            if (a == c.shop) continue;
            EXPECT_EQ(h.ram8(ram::equipment.at(a)), 0x33) << what;
        }
        std::vector<std::string> expected;
        if (c.bought) {
            // The last gate argument is 0 after a purchase and 1 after a refusal.
            expected = {msg("message", 0x76C8, 210, 1), msg("cash", u16(-price)),
                        msg("gate", u16(c.shop), 0), "ticket_bits", "entry_types"};
            EXPECT_EQ(s16(h.ram16(ram::player_cash)), c.cash - price) << what;
            EXPECT_EQ(h.ram8(ram::cash_state), 0) << what;
            EXPECT_EQ(sounds, std::vector<u8>{0x45}) << what;  // random AND 7
        } else {
            expected = {msg("message", 0x76D6, 240, 1), msg("gate", u16(c.shop), 1)};
            EXPECT_EQ(s16(h.ram16(ram::player_cash)), c.cash) << what;
            EXPECT_EQ(h.ram8(ram::cash_state), 0x20 | (1 << c.shop)) << what;
            EXPECT_EQ(sounds, std::vector<u8>{0x51}) << what;  // random AND 3
        }
        EXPECT_EQ(calls, expected) << what;
    }
}

TEST_F(Shop, NothingWithoutAPendingVisit) {
    // All four shop bits are set but not 0x10, and 500 would cover the price of 200, so only the
    // absent pending bit keeps the routine idle.
    h.set_ram8(ram::equipment_bits, 0x0F);
    h.set_ram16(ram::player_cash, 500);
    T.r[2] = 0x2222;
    run(SHOP_PURCHASE);
    EXPECT_TRUE(calls.empty());
    EXPECT_TRUE(sounds.empty());
    EXPECT_EQ(h.ram8(ram::equipment_bits), 0x0F);
    EXPECT_EQ(h.ram8(ram::cash_state), 0);
    EXPECT_EQ(T.r[2], 0x2222);
}

// Terrain events: the callees are recording stand-ins; park_at_gate answers `gate`,
// park_at_area `area` and difficulty_step `step`.
constexpr u16 TERRAIN_EVENT = 0x538E;

class Terrain : public BankA {
protected:
    u16 gate = 0, area = 0, step = 0;
    u8 random = 0x2E;
    std::vector<std::string> calls;

    static u16 arg(int k) { return t11rt::rw(u16(T.r[6] + 2 + 2 * k)); }
    // Logs the arguments from the highest index down, which is the order they were pushed: "gate
    // 0006 0001" means arg(1) is 6 and arg(0) is 1. The lambda keeps the pointer `what`, not a
    // copy, so pass string literals.
    void record(const char* segment, u16 pc, const char* what, int args) {
        h.stand_in(segment, pc, [this, what, args] {
            std::string line = what;
            // A space, four hex digits and the terminator take 6 of the 8 bytes; a u16 cannot
            // print longer.
            char word[8];
            for (int k = args - 1; k >= 0; --k) {
                std::snprintf(word, sizeof word, " %04X", arg(k));
                line += word;
            }
            calls.push_back(line);
        });
    }
    void SetUp() override {
        BankA::SetUp();
        h.select_banks(PAGE_A7, 0x3C00);
        // Indexed by event number less one: 1-4 are gates, 5-8 shops, 11 and 18 hazards, 20-23
        // park entrances. 12, 15, 24 and 25 share 0x55A8, which does nothing.
        const u16 handlers[25] = {0x539E, 0x539E, 0x539E, 0x539E, 0x5460, 0x5460, 0x5460,
                                  0x5460, 0x547E, 0x5486, 0x548E, 0x55A8, 0x54FA, 0x5502,
                                  0x55A8, 0x550A, 0x5522, 0x548E, 0x555A, 0x5582, 0x5582,
                                  0x5582, 0x5582, 0x55A8, 0x55A8};
        // The table holds offsets from 0x539E, not addresses. Event 9 reads the word at 0x55AC +
        // 16 = 0x55BC, which is 0x547E - 0x539E = 0xE0.
        for (int e = 1; e <= 25; ++e)
            h.image.window16(PAGE_A7, u16(0x55AC + 2 * (e - 1)), u16(handlers[e - 1] - 0x539E));
        for (int i = 0; i < 8; ++i) h.image.fixed8(u16(0xFC74 + i), u8(1 << i));
        // The refusal sound comes from here: 0x2E & 3 = 2 gives 0x72.
        for (int i = 0; i < 4; ++i) h.image.fixed8(u16(0xFE2A + i), u8(0x70 + i));
        h.stand_in("A7", 0x5360, [this] { T.r[0] = gate; });
        h.stand_in("A7", 0x5326, [this] { T.r[0] = area; });
        h.stand_in("A7", 0x52FC, [this] { T.r[0] = step; });
        h.stand_in("F", 0x9152, [this] { T.r[0] = random; });
        record("F", 0xA974, "message", 3);
        record("F", 0xD97C, "gate", 2);
        record("F", 0xDA02, "open", 1);
        record("B3", 0x72CA, "tickets", 1);
        record("A7", 0x50C8, "chaser", 0);
        record("B1", 0x78E4, "rescue", 0);
        record("B3", 0x7A9E, "snapshot", 0);
        record("F", 0xB602, "pieces", 2);
        // In these tests 1 means on the ground and 0 in the air; the hazard, rescue and area flag
        // events act only on the ground.
        h.set_ram8(ram::skater_air, 1);
    }
    // Clears both logs first, so checks after it see this event alone. R1 must come back unchanged
    // from every event run this way.
    void event(u8 e) {
        calls.clear();
        sounds.clear();
        h.set_ram8(ram::tile_events, e);
        T.r[1] = 0x1357;
        run(TERRAIN_EVENT);
        EXPECT_EQ(T.r[1], 0x1357) << int(e);
    }
};

TEST_F(Terrain, GatesTakeATicketOrRefuseOnce) {
    struct Case {
        const char* name;
        std::function<void(testsupport::LogicHarness&)> setup;
        std::vector<std::string> calls;
        std::vector<u8> sounds;
        u8 tickets_after, ticket_state_after;
    };
    // Gate of park 2 (mask 4); one other gate already dealt with (mask 1).
    const Case cases[] = {
        {"refused", [](auto&) {}, {"gate 0006 0001"}, {0x72}, 0, 0x05},
        {"ticket", [](auto& h) { h.set_ram8(ram::park_tickets, 2); },
         {"tickets FFFF", "gate 0006 0000", "open 0002", "chaser"}, {}, 2, 0x05},
        {"dealt with", [](auto& h) { h.set_ram8(ram::ticket_state, 0x05); }, {}, {}, 0, 0x05},
        {"open", [](auto& h) { h.set_ram8(ram::gates_open, 0x04); }, {}, {}, 0, 0x01},
        {"park bits", [](auto& h) { h.set_ram8(ram::flow_park_bits, 0x04); }, {}, {}, 0, 0x01},
        {"message", [](auto& h) {
             // parks_state 3 differs from gate 2, so only the message comes and the two tickets
             // are not spent. The gate's mask is still recorded, 0x01 | 0x04 = 0x05, which keeps
             // it from answering again.
             h.set_ram8(ram::game_mode_flag, 1);
             h.set_ram8(ram::flow_mode, 1);
             h.set_ram8(ram::parks_state, 3);
             h.set_ram8(ram::park_tickets, 2);
         }, {"message 75F4 00B4 0001"}, {}, 2, 0x05},
        {"message, own park", [](auto& h) {
             // parks_state now equals the gate, so the usual ticket check runs, and with no
             // tickets it refuses.
             h.set_ram8(ram::game_mode_flag, 1);
             h.set_ram8(ram::flow_mode, 1);
             h.set_ram8(ram::parks_state, 2);
         }, {"gate 0006 0001"}, {0x72}, 0, 0x05},
    };
    for (const Case& c : cases) {
        // The setups only set what they need, so whatever they or the routine change has to be
        // cleared here; otherwise the 0x04 in gates_open would carry over into later cases.
        for (u16 a : {ram::park_tickets.address, ram::gates_open.address, ram::flow_park_bits.address,
                      ram::game_mode_flag.address, ram::flow_mode.address, ram::parks_state.address,
                      ram::ticket_state_279.address, ram::status_flags.address})
            h.set_ram8(a, 0);
        h.set_ram16(ram::status_word, 0);
        h.set_ram8(ram::ticket_state, 0x01);
        c.setup(h);
        gate = 2;
        event(3);
        EXPECT_EQ(calls, c.calls) << c.name;
        EXPECT_EQ(sounds, c.sounds) << c.name;
        // The park number is stored in every case, even when the gate then gives no answer.
        EXPECT_EQ(h.ram8(ram::park_number), 2) << c.name;
        EXPECT_EQ(h.ram8(ram::park_tickets), c.tickets_after) << c.name;  // add_tickets stands in
        EXPECT_EQ(h.ram8(ram::ticket_state), c.ticket_state_after) << c.name;
        // Taken from the expected calls, so it also covers the own-park case. A refusal sets the
        // flag and starts the status word at 180.
        const bool refused = c.calls == std::vector<std::string>{"gate 0006 0001"};
        EXPECT_EQ(h.ram8(ram::status_flags), refused ? 1 : 0) << c.name;
        EXPECT_EQ(h.ram16(ram::status_word), refused ? 180 : 0) << c.name;
        EXPECT_EQ(h.ram8(ram::ticket_state_279), c.name == std::string("ticket") ? 1 : 0) << c.name;
        // Gate events stay in tile_events, unlike hazard events, which are cleared.
        EXPECT_EQ(h.ram8(ram::tile_events), 3) << c.name;
    }
}

TEST_F(Terrain, ShopVisitOnlyWhenNeitherBitIsSet) {
    struct Case {
        // The mask tested is 1 << area. For area 3 that is 0x08: cash_state 0x0A contains it and
        // blocks the visit, while 0x02 does not, so 0x05 becomes 0x15.
        u8 equipment_bits, cash_state;
        u16 area;
        u8 after;
    };
    const Case cases[] = {
        {0x00, 0x00, 1, 0x10}, {0x02, 0x00, 1, 0x02}, {0x00, 0x02, 1, 0x00},
        {0x05, 0x0A, 3, 0x05}, {0x05, 0x02, 3, 0x15},
    };
    for (const Case& c : cases) {
        h.set_ram8(ram::equipment_bits, c.equipment_bits);
        h.set_ram8(ram::cash_state, c.cash_state);
        area = c.area;
        event(6);
        EXPECT_EQ(h.ram8(ram::equipment_bits), c.after) << int(c.equipment_bits);
        EXPECT_EQ(h.ram8(ram::cash_state), c.cash_state);
    }
}

TEST_F(Terrain, HazardsStartTheRescue) {
    // In the air: the word counts up and the event is cleared, nothing else.
    h.set_ram8(ram::skater_air, 0);
    // Starting at 0x00FF makes the count carry into the high byte, which a byte increment would
    // miss.
    h.set_ram16(ram::hazard_frames, 0x00FF);
    event(11);
    EXPECT_EQ(h.ram16(ram::hazard_frames), 0x0100);
    EXPECT_EQ(h.ram8(ram::tile_events), 0);
    EXPECT_TRUE(calls.empty());
    EXPECT_TRUE(sounds.empty());

    h.set_ram8(ram::skater_air, 1);
    // State 5 holds the rescue back, yet the event is still cleared and the air count does not
    // move.
    h.set_ram8(ram::skater_state, 5);
    event(18);
    EXPECT_EQ(h.ram8(ram::tile_events), 0);
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(h.ram16(ram::hazard_frames), 0x0100);

    h.set_ram8(ram::skater_state, 0);
    for (u8 e : {u8(18), u8(11)}) {
        // The rescue leaves window B on 0x1C00, so the second pass needs the start banks again for
        // its own bank check to mean anything.
        h.select_banks(PAGE_A7, 0x3C00);
        event(e);
        EXPECT_EQ(calls, (std::vector<std::string>{"rescue", "pieces 0002 0012"})) << int(e);
        EXPECT_EQ(sounds, (std::vector<u8>{0x53, u8(e == 18 ? 0x69 : 0x6A)})) << int(e);
        EXPECT_EQ(h.ram16(ram::obj_anim.at(2)), e == 18 ? 0x57A8 : 0x57AA);
        EXPECT_EQ(h.ram16(ram::obj_anim.at(1)), 0x50FA);
        EXPECT_EQ(h.ram16(ram::bank_b_copy), 0x1C00);  // left on the rescue page
        EXPECT_EQ(h.ram8(ram::tile_events), 0);
    }
}

TEST_F(Terrain, RescueStartOnTheGroundOnly) {
    struct Case {
        // The first and third cases differ only in `restart`: 4 still lets the rescue start and 5
        // blocks it.
        u8 air, restart, state;
        bool starts;
    };
    const Case cases[] = {{1, 4, 0, true}, {0, 0, 0, false}, {1, 5, 0, false}, {2, 0, 5, false}};
    for (const Case& c : cases) {
        h.select_banks(PAGE_A7, 0x3C00);
        h.set_ram8(ram::skater_air, c.air);
        h.set_ram8(ram::flow_restart_timer, c.restart);
        h.set_ram8(ram::skater_state, c.state);
        event(19);
        EXPECT_EQ(calls, c.starts ? std::vector<std::string>{"rescue"} : std::vector<std::string>{});
        EXPECT_EQ(h.ram16(ram::bank_b_copy), c.starts ? 0x1C00 : 0x3C00);
        // The event byte is kept here whether or not the rescue starts.
        EXPECT_EQ(h.ram8(ram::tile_events), 19);
        EXPECT_TRUE(sounds.empty());
    }
}

TEST_F(Terrain, MarkersAndEntrances) {
    // No event at all: only R0 and the flags change.
    for (u8 e : {u8(0), u8(0x80), u8(0xFF), u8(12), u8(15), u8(24), u8(25)}) {
        // Stored before the snapshot so that the event byte itself is no difference. 0x80 and 0xFF
        // are negative as signed bytes and are passed over like 0.
        h.set_ram8(ram::tile_events, e);
        T.r[1] = 0x1357;
        const auto before = h.state();
        run(TERRAIN_EVENT);
        testsupport::Ignore ignore;
        // One bit for each register: 0x181 is bits 0, 7 and 8. R1 is not masked, so it must still
        // hold 0x1357.
        ignore.registers = 0x181;  // R0, PC and the PSW
        EXPECT_EQ(testsupport::differences(before, h.state(), ignore), std::vector<std::string>{})
            << int(e);
    }
    event(9);
    EXPECT_EQ(h.ram8(ram::game_flow_state + 2), 1);
    event(10);
    EXPECT_EQ(h.ram8(ram::game_flow_state + 3), 1);
    event(13);
    EXPECT_EQ(h.ram16(ram::course_positions + 2), 0x7800);
    event(14);
    EXPECT_EQ(h.ram16(ram::course_positions + 2), 0x5800);

    // The view row marker needs an advance of two.
    h.set_ram16(ram::park_mode_words, 40);
    // The stored row moves only with a snapshot. At 41 it stays 40, so two single steps add up to
    // the advance that triggers at 42.
    h.set_ram16(ram::view_window + 4, 41);
    event(16);
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(h.ram16(ram::park_mode_words), 40);
    h.set_ram16(ram::view_window + 4, 42);
    event(16);
    EXPECT_EQ(calls, std::vector<std::string>{"snapshot"});
    EXPECT_EQ(h.ram16(ram::park_mode_words), 42);

    // The area flag: on the ground, in states 0-1, once per position class.
    struct Flag {
        u8 air, state, bits;
        u8 bits_after, flag_after;
    };
    const Flag flags[] = {{1, 1, 0x01, 0x89, 1}, {1, 0, 0x08, 0x08, 0}, {0, 0, 0, 0, 0},
                          {1, 2, 0, 0, 0}};
    // Position class 3 gives mask 0x08. The first row goes from 0x01 to 0x01 | 0x08 | 0x80 = 0x89;
    // the second already has 0x08, so nothing changes.
    step = 3;
    for (const Flag& f : flags) {
        h.set_ram8(ram::skater_air, f.air);
        h.set_ram8(ram::game_state, f.state);
        h.set_ram8(ram::game_flow_state + 5, f.bits);
        // Cleared for each row, or the 1 set by the first would still be there in the later ones.
        h.set_ram8(ram::park_mode_words + 4, 0);
        event(17);
        EXPECT_EQ(h.ram8(ram::game_flow_state + 5), f.bits_after) << int(f.bits);
        EXPECT_EQ(h.ram8(ram::park_mode_words + 4), f.flag_after) << int(f.bits);
    }

    // Park entrances: an open gate sounds and sets the restart flag.
    h.set_ram8(ram::game_state, 0);
    h.set_ram8(ram::flow_restart_timer, 0);
    // Mask 0x02 opens gate 1 alone, so event 21 at gate 0 stays silent and event 22 at gate 1
    // acts.
    h.set_ram8(ram::gates_open, 0x02);
    gate = 0;
    event(21);
    EXPECT_TRUE(sounds.empty());
    EXPECT_EQ(h.ram8(ram::park_number), 0);
    EXPECT_EQ(h.ram8(ram::flow_restart_timer), 0);
    gate = 1;
    event(22);
    EXPECT_EQ(sounds, std::vector<u8>{0x53});
    EXPECT_EQ(h.ram8(ram::park_number), 1);
    EXPECT_EQ(h.ram8(ram::flow_restart_timer), 1);
}

TEST_F(Terrain, EventsBeyondTheTableLeaveByTheWordThere) {
    // Event 26 reads the word after the table: here it leads to a stand-in at A7:5602, which
    // returns through the word the routine pushed.
    h.image.window16(PAGE_A7, u16(0x55AC + 50), u16(0x5602 - 0x539E));
    record("A7", 0x5602, "beyond", 0);
    // The 25 words take 50 bytes, so event 26 reads 0x55AC + 50 = 0x55DE. The offset placed there,
    // 0x264, leads to 0x539E + 0x264 = 0x5602.
    h.set_ram8(ram::tile_events, 26);
    T.r[1] = 0xFFF0;
    const auto r = h.call(TERRAIN_EVENT);
    EXPECT_TRUE(r.finished);
    EXPECT_EQ(calls, std::vector<std::string>{"beyond"});
}

}  // namespace
}  // namespace banka
