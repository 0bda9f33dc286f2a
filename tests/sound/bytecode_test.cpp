// The track byte-code: event lengths and the handlers' carry, calls and repeats through the
// node pool, variables, sources and branches, jump tables, sync groups and the fade.
#include "program_fixture.h"

namespace {

using namespace soundtest;
using testsupport::Track;

constexpr u16 T0 = 0x8000;

class Bytecode : public Tracks {};

// Every handler on a playing YM2151 slot heard on its list: whether it goes on, and where the
// slot's track points afterwards (the event's length, or where a jump leads).
TEST_F(Bytecode, HandlersKeepTheCarryContractAndConsumeTheirOperands) {
    struct Case {
        std::vector<u8> event;
        bool carry;
        int next;  // offset from the event; -1: the jump target 0x8123
    };
    const Case cases[] = {
        {{0x80, 0x41}, true, 2}, {{0x81, 0x41}, true, 2}, {{0x82, 0x05}, true, 2},
        {{0x83, 0x03}, true, 2}, {{0x84, 0x02}, true, 2}, {{0x85, 0x02}, true, 2},
        {{0x86, 1, 2}, true, 3}, {{0x87, 1, 2}, true, 3}, {{0x88, 0}, true, 2},
        {{0x89, 7}, true, 2},    {{0x8A, 0xA0}, true, 2}, {{0x8B, 0x09}, true, 2},
        {{0x8C, 4}, true, 2},    {{0x8D, 0x23, 0x81}, true, -1}, {{0x8E, 2}, true, 2},
        {{0x8F, 0}, true, 2},    {{0x90, 0}, true, 2},    {{0x91, 1}, true, 2},
        {{0x96, 0x42}, true, 2}, {{0x97, 0}, true, 2},    {{0x99, 0x23, 0x81}, true, -1},
        {{0x9A, 3}, true, 2},    {{0x9B, 0x01}, true, 2}, {{0x9C, 0}, true, 2},
        {{0x9D, 0xA8, 0xB4}, true, 3}, {{0x9E, 0xA8, 0xB4}, true, 3}, {{0x9F, 0xA8, 0xB4}, true, 3},
        {{0xA0, 3}, true, 2},    {{0xA1, 4}, true, 2},    {{0xA2, 4}, true, 2},
        {{0xA3, 4}, true, 2},    {{0xA4, 0x11, 0xF0}, true, 3}, {{0xA6, 4}, true, 2},
        {{0xA7, 4}, true, 2},    {{0xA8, 1}, true, 2},    {{0xA9, 1}, true, 2},
        {{0xAA, 1}, true, 2},    {{0xAB, 1}, true, 2},    {{0xAC, 1}, true, 2},
        {{0xAD, 1}, true, 2},    {{0xAE, 0x23, 0x81}, true, -1}, {{0xAF, 0x23, 0x81}, true, -1},
        {{0xB0, 7}, true, 2},    {{0xB1, 7}, true, 2},    {{0xB2, 6}, true, 2},
        {{0xB3, 1}, true, 2},    {{0xB4, 1}, true, 2},    {{0xB5, 0, 0x23, 0x81}, true, 4},
        {{0xB6, 0, 0x23, 0x81}, true, -1}, {{0xB7, 0, 0x23, 0x81}, true, -1},
        {{0xB8, 0, 0x23, 0x81}, true, 4}, {{0xB9, 6}, true, 2}, {{0xBA, 6}, true, 2},
        {{0xBB}, false, 1},      {{0xFF}, false, 1},
    };
    for (Case const& c : cases) {
        rom.put(T0, c.event);
        begin(5, T0);
        mem(ram::slot_variable + 5) = 0;
        mem(ram::slot_voice + 5) = 0xA8;
        mem(ram::slot_voice_hi + 5) = 0xB4;
        const bool went_on = opcode(5);
        const int delta = track_of(5) - T0;
        EXPECT_EQ(went_on, c.carry) << std::hex << int(c.event[0]);
        if (c.next < 0) {
            EXPECT_EQ(track_of(5), 0x8123) << std::hex << int(c.event[0]);
        } else if (c.carry) {
            EXPECT_EQ(delta, c.next) << std::hex << int(c.event[0]);
        }
        const u8 end = mem(ram::slot_sound + 5);
        EXPECT_EQ(end == 0xFF, c.event[0] >= 0xBB) << std::hex << int(c.event[0]);
        EXPECT_EQ(end == 0xFE, c.event[0] == 0x97) << std::hex << int(c.event[0]);
    }
}

TEST_F(Bytecode, TempoAndTranspose) {
    Track t(T0);
    t.tempo(0x41).tempo_add(0x41).transpose(0xFE).transpose_add(0x03).note(1, 1);
    place(t);
    begin(2, T0);
    Reading r = read(2);
    EXPECT_EQ(r.how, End::note);
    EXPECT_EQ(r.opcodes, 4);
    EXPECT_EQ(mem(ram::slot_tempo + 2), 0x10 + 0x41);
    EXPECT_EQ(mem(ram::slot_transpose + 2), 0x01);
}

TEST_F(Bytecode, CallsAndRepeatsNestThroughTheNodePool) {
    Track t(T0);
    t.call("sub").note(10, 1).repeat(2).call("sub").repeat_end().end();
    t.label("sub").repeat(3).note(20, 1).repeat(2).note(21, 1).repeat_end().repeat_end().ret();
    place(t);
    begin(4, T0);
    const int nodes = free_nodes();
    const std::vector<u8> one = {20, 21, 21, 20, 21, 21, 20, 21, 21};
    std::vector<u8> expect = one;
    expect.push_back(10);
    for (int k = 0; k < 2; ++k) expect.insert(expect.end(), one.begin(), one.end());
    EXPECT_EQ(notes(4), expect);
    EXPECT_EQ(mem(ram::slot_sound + 4), 0xFF);  // ended by its end code
    EXPECT_EQ(free_nodes(), nodes);              // every node came back
    EXPECT_EQ(mem(ram::slot_call_stack + 4), 0);
    EXPECT_EQ(mem(ram::slot_repeat_stack + 4), 0);
}

TEST_F(Bytecode, RepeatCountsAndAStrayRepeatEnd) {
    Track t(T0);
    t.repeat_end().repeat(1).note(30, 1).repeat_end().repeat(0).note(31, 1).repeat_end().end();
    place(t);
    begin(1, T0);
    std::vector<u8> got = notes(1, 400);
    ASSERT_EQ(got.size(), 257u);
    EXPECT_EQ(got[0], 30);
    EXPECT_EQ(std::count(got.begin(), got.end(), 31), 256);
}

TEST_F(Bytecode, WithoutAFreeNodeCallsAndRepeatsSkipThemselves) {
    Track t(T0);
    t.call("sub").repeat(3).note(40, 1).repeat_end().note(41, 1).end();
    t.label("sub").note(50, 1).ret();
    place(t);
    begin(0, T0);
    mem(ram::free_node) = 187;  // only the last node, which is never given
    EXPECT_EQ(notes(0), (std::vector<u8>{40, 41}));
    EXPECT_EQ(mem(ram::free_node), 187);
}

TEST_F(Bytecode, VariableOpcodes) {
    struct Case {
        std::vector<u8> ops;
        u8 variable, result;
    };
    const Case cases[] = {
        {{0xA9, 0x30, 0xA9, 0xE0}, 0x10, 0x10},   // add, wrapping
        {{0xA9, 0x05, 0xAA, 0x07}, 0xFE, 0xFE},   // sub
        {{0xA9, 0xF3, 0xAB, 0x3C}, 0x30, 0x30},   // and
        {{0xA9, 0x03, 0xAC, 0x50}, 0x53, 0x53},   // or
        {{0xA9, 0xFF, 0xAD, 0x0F}, 0xF0, 0xF0},   // eor
        {{0xA9, 0x90, 0xB3, 0x03}, 0x12, 0x12},   // shift right 3
        {{0xA9, 0x03, 0xB4, 0x06}, 0xC0, 0xC0},   // shift left 6
        {{0xA9, 0x90, 0xB3, 0x00}, 0x90, 0x90},   // shift 0: nothing
        {{0xA9, 0x90, 0xB4, 0x08}, 0x90, 0x90},   // shift 8: nothing
        {{0xA9, 0x09, 0xBA, 0x0C}, 0x09, 0xFD},   // compare: result only
        {{0xA9, 0x09, 0xB9, 0x00}, 0x09, 0x08},   // compare with source 0 on the YM2151: one less
        {{0xA9, 0x09, 0xB9, 0x01}, 0x09, 0xF9},   // compare with slot_tempo 0x10
        {{0xA9, 0x44, 0xB2, 0x01}, 0x10, 0x10},   // load slot_tempo
        {{0xA9, 0x44, 0xB2, 0x07}, 0x66, 0x66},   // load track_globals[1]
    };
    for (Case const& c : cases) {
        std::vector<u8> bytes = c.ops;
        bytes.insert(bytes.end(), {1, 1});
        rom.put(T0, bytes);
        install();
        begin(3, T0);
        mem(ram::slot_variable + 3) = 0;
        mem(ram::slot_result + 3) = 0;
        mem(ram::track_globals + 1) = 0x66;
        EXPECT_EQ(read(3).how, End::note);
        EXPECT_EQ(mem(ram::slot_variable + 3), c.variable) << std::hex << int(c.ops[2]);
        EXPECT_EQ(mem(ram::slot_result + 3), c.result) << std::hex << int(c.ops[2]);
    }
}

TEST_F(Bytecode, StoreDestinations) {
    struct Case {
        u8 opcode, destination;
        u16 changed;  // the byte that changes, 0 none
        u8 value;
    };
    const Case cases[] = {
        {0xB0, 7, 0x0019, 0x48},                   // track_globals[1]
        {0xB0, 21, 0x0027, 0x48},                  // track_globals[15]
        {0xB0, 5, 0, 0},   {0xB0, 30, 0, 0},       // nothing
        {0xB0, 1, ram::slot_tempo + 3, 0x12},      // op80: slot_variable >> 2
        {0xB0, 2, ram::slot_transpose + 3, 0x48},  // op84
        {0xB1, 2, ram::slot_transpose + 3, 0x49},  // op85: added to 1
        {0xB1, 1, ram::slot_tempo + 3, 0x58},      // op81: added to 0x10
        {0xB1, 7, 0, 0},   {0xB1, 5, 0, 0},        // store_add never reaches the globals
    };
    for (Case const& c : cases) {
        rom.put(T0, {c.opcode, c.destination, 1, 1});
        install();
        begin(3, T0);
        mem(ram::slot_variable + 3) = 0x48;
        mem(ram::slot_transpose + 3) = 1;
        std::vector<u8> before(std::begin(h.board().sound_ram), std::end(h.board().sound_ram));
        EXPECT_EQ(read(3).how, End::note);
        for (u16 a = 0; a < 0x1000; ++a) {
            if (a == ram::event_pointer || a == ram::event_pointer + 1 || a == ram::saved_x ||
                a == ram::slot_track + 3 || (a >= 0x0100 && a < 0x0200))
                continue;
            const u8 expect = a == c.changed ? c.value : before[a];
            ASSERT_EQ(mem(a), expect) << std::hex << int(c.opcode) << " " << int(c.destination)
                                      << " at " << a;
        }
    }
}

// Destination 4 of the store opcodes on a YM2151 slot: opB0 sets the key fraction to
// slot_variable << 2 (opA6_fraction), opB1 bends by it (opA7_bend: x 4 into slot_fraction, the
// carry and the step's high byte into slot_transpose); on other outputs neither changes.
TEST_F(Bytecode, StoreDestinationFourIsTheKeyFraction) {
    struct Case {
        u8 kind, opcode, fraction, transpose;
    } const cases[] = {{2, 0xB0, 0x20, 0x01}, {2, 0xB1, 0x30, 0x02}, {0, 0xB0, 0x10, 0x01}, {0, 0xB1, 0x10, 0x01}};
    for (Case const& c : cases) {
        rom.put(T0, {c.opcode, 4, 1, 1});
        install();
        begin(3, T0);
        mem(ram::output_kind) = c.kind;
        mem(ram::slot_variable + 3) = 0x48;
        mem(ram::slot_fraction + 3) = 0x10;
        mem(ram::slot_transpose + 3) = 1;
        EXPECT_EQ(read(3).how, End::note);
        EXPECT_EQ(mem(ram::slot_fraction + 3), c.fraction) << std::hex << int(c.opcode) << " kind " << int(c.kind);
        EXPECT_EQ(mem(ram::slot_transpose + 3), c.transpose) << std::hex << int(c.opcode) << " kind " << int(c.kind);
    }
}

// source_value by selector and output kind: the value in A with its N and Z, Y kept, the carry
// clear only for selector 0 on YM2151 slots; selector 5 is the POKEY's random register.
TEST_F(Bytecode, SourceValuesBySelector) {
    mem(ram::slot_result + 4) = 0x81;
    mem(ram::slot_fraction + 4) = 0x24;
    mem(ram::slot_volume + 4) = 0xF0;
    mem(ram::slot_transpose + 4) = 0x05;
    mem(ram::slot_tempo + 4) = 0x10;
    mem(ram::track_globals + 3) = 0x33;
    struct Case {
        u8 kind, selector, value;
        bool carry;
    } const cases[] = {
        {2, 40, 0x81, true}, {2, 9, 0x33, true},  {2, 4, 0x24, true},  {0, 4, 0x81, true},
        {2, 3, 0xF0, true},  {0, 3, 0x81, true},  {2, 2, 0x05, true},  {0, 2, 0x05, true},
        {2, 1, 0x10, true},  {0, 1, 0x10, true},  {2, 0, 0x00, false}, {0, 0, 0x24, false},
    };
    for (Case const& c : cases) {
        mem(ram::output_kind) = c.kind;
        S.a = c.selector;
        S.x = 4;
        S.y = 3;
        call(at::source_value);
        const std::string what = "kind " + std::to_string(c.kind) + " selector " + std::to_string(c.selector);
        EXPECT_EQ(S.a, c.value) << what;
        EXPECT_EQ(S.y, 3) << what;
        EXPECT_EQ(carry(), c.carry) << what;
        if (c.kind != 2 || c.selector != 0) {
            EXPECT_EQ((S.p & s65rt::P_N) != 0, (c.value & 0x80) != 0) << what;
            EXPECT_EQ((S.p & s65rt::P_Z) != 0, c.value == 0) << what;
        }
    }
    std::vector<u8> random;
    h.board().on_sound_io_read = [&](u16 addr, u8 v) {
        if (addr == sound::io::pokey0_random) random.push_back(v);
    };
    S.a = 5;
    call(at::source_value);
    h.board().on_sound_io_read = nullptr;
    ASSERT_EQ(random.size(), 1u);
    EXPECT_EQ(S.a, random[0]);
    EXPECT_TRUE(carry());
}

// Operands that run across a page boundary: note_byte carries into slot_track's high byte,
// and a waiting sync steps slot_track back across it.
TEST_F(Bytecode, OperandsAcrossAPageBoundary) {
    Track t(0x80FD);
    t.jump("on").label("on").note(33, 1);
    place(t);
    begin(2, 0x80FD);
    EXPECT_EQ(read(2).note, 33);
    EXPECT_EQ(track_of(2), 0x8102);

    Track w(0x80FD);
    w.sync_group(4).sync().note(60, 1);  // the sync event at 0x80FF
    place(w);
    begin(5, 0x80FD);
    begin(9, 0x80FD);
    mem(ram::slot_sync_group + 9) = 4;  // a member that has not arrived
    EXPECT_EQ(read(5).how, End::stopped);
    EXPECT_EQ(track_of(5), 0x80FF);
}

TEST_F(Bytecode, BranchesTestTheSourceFlags) {
    struct Case {
        u8 kind, opcode, source, fraction;
        bool jumps;
    };
    const Case cases[] = {
        {2, 0xB5, 0, 0, false},    // YM2151 source 0: not zero (Y = 1)
        {2, 0xB6, 0, 0, true},
        {2, 0xB7, 0, 0, true},     // plus
        {2, 0xB8, 0, 0, false},
        {0, 0xB5, 0, 0, true},     // other outputs: source 0 is slot_fraction
        {0, 0xB5, 0, 3, false},
        {0, 0xB8, 0, 0x80, true},
        {2, 0xB5, 4, 0, true},     // YM2151 source 4: slot_fraction
        {0, 0xB6, 4, 0, true},     // other outputs source 4: slot_result (0x21)
        {2, 0xB8, 22, 0, false},   // slot_result 0x21
        {0, 0xB6, 0, 0, false},    // zero: no jump
        {0, 0xB7, 0, 0x80, false}, // minus: no jump
    };
    for (Case const& c : cases) {
        Track t(T0);
        switch (c.opcode) {
        case 0xB5: t.if_zero(c.source, "yes"); break;
        case 0xB6: t.if_nonzero(c.source, "yes"); break;
        case 0xB7: t.if_plus(c.source, "yes"); break;
        default: t.if_minus(c.source, "yes"); break;
        }
        t.note(1, 1).label("yes").note(2, 1);
        place(t);
        begin(6, T0);
        mem(ram::output_kind) = c.kind;
        mem(ram::slot_fraction + 6) = c.fraction;
        mem(ram::slot_result + 6) = 0x21;
        Reading r = read(6);
        EXPECT_EQ(r.note, c.jumps ? 2 : 1) << std::hex << int(c.opcode) << " kind " << int(c.kind)
                                           << " source " << int(c.source);
    }
}

TEST_F(Bytecode, JumpTablesTakeTheEntryOfTheVariable) {
    Track t(T0);
    t.jump_table({"a", "b", "c", "d"}).label("a").note(1, 1).label("b").note(2, 1);
    t.label("c").note(3, 1).label("d").note(4, 1);
    t.label("next").jump_table_next({"a", "b", "c", "d"});
    place(t);
    begin(2, T0);
    mem(ram::slot_variable + 2) = 2;
    EXPECT_EQ(read(2).note, 3);
    set_track(2, static_cast<u16>(t.address("next")));
    EXPECT_EQ(read(2).note, 3);
    EXPECT_EQ(mem(ram::slot_variable + 2), 3);
    EXPECT_EQ(mem(ram::slot_result + 2), 3);
}

TEST_F(Bytecode, SyncGroupMembersWaitForEachOther) {
    Track t(T0);
    t.sync_group(4).label("wait").sync().note(60, 1);
    place(t);
    begin(5, T0);
    begin(9, T0);
    mem(ram::slot_sync_group + 9) = 4;   // a member that has not read the group yet
    mem(ram::slot_sync_group + 11) = 4;  // a member not in use never holds the group back
    mem(ram::slot_priority + 11) = 0;
    mem(ram::slot_time + 5) = 0x33;
    Reading r = read(5);
    EXPECT_EQ(r.how, End::stopped);
    EXPECT_EQ(track_of(5), t.address("wait"));
    EXPECT_EQ(mem(ram::slot_time + 5), 0);
    EXPECT_EQ(mem(ram::slot_sync_state + 5), 4);
    // Still waiting on the next tick.
    EXPECT_EQ(read(5).how, End::stopped);
    // The last member arrives and goes on at once; the first passes at its next reading.
    r = read(9);
    EXPECT_EQ(r.how, End::note);
    EXPECT_EQ(r.note, 60);
    EXPECT_EQ(mem(ram::slot_sync_state + 9), 0);
    EXPECT_EQ(mem(ram::slot_sync_state + 5), 0xFF);
    EXPECT_EQ(mem(ram::slot_sync_state + 11), 0xFF);
    EXPECT_EQ(read(5).note, 60);
    EXPECT_EQ(mem(ram::slot_sync_state + 5), 0);
}

TEST_F(Bytecode, AFadingSlotStopsAtVolumeAndSlideAndEndsAtAVoice) {
    Track t(T0);
    t.fade().label("vol").volume(3).label("add").volume_add(2).label("slide").slide(0x11, 0xF0);
    t.label("voice").voice(testsupport::SoundRom::voice_address(0));
    place(t);
    begin(7, T0);
    Reading r = read(7);
    EXPECT_EQ(r.how, End::stopped);
    EXPECT_EQ(r.opcodes, 2);
    EXPECT_EQ(mem(ram::slot_sound + 7), 0xFE);
    EXPECT_EQ(mem(ram::slot_slide_time_hi + 7), 0x02);
    EXPECT_EQ(mem(ram::slot_slide_delta_hi + 7), 0xD0);
    for (const char* at : {"add", "slide"}) {
        set_track(7, static_cast<u16>(t.address(at)));
        EXPECT_EQ(read(7).how, End::stopped);
    }
    EXPECT_EQ(track_of(7), t.address("voice"));  // the slide's three bytes were consumed
    EXPECT_EQ(mem(ram::slot_slide_delta_hi + 7), 0xD0);
    r = read(7);
    EXPECT_EQ(r.how, End::ended);
    EXPECT_EQ(track_of(7), t.address("voice") + 3);
}

TEST_F(Bytecode, SlideSetsTheVolumeSlide) {
    Track t(T0);
    t.slide(0x2B, 0xF4).note(1, 1);
    place(t);
    begin(1, T0);
    mem(ram::slot_slide_accumulator + 1) = 0x55;
    EXPECT_EQ(read(1).how, End::note);
    EXPECT_EQ(mem(ram::slot_slide_delta_hi + 1), 0xF4);
    EXPECT_EQ(mem(ram::slot_slide_delta + 1), 0x60);  // (0x2B & 7) << 5
    EXPECT_EQ(mem(ram::slot_slide_time_hi + 1), 0x05);
    EXPECT_EQ(mem(ram::slot_slide_time + 1), 0x00);
    EXPECT_EQ(mem(ram::slot_slide_accumulator + 1), 0x00);
}

TEST_F(Bytecode, PairOpcodesAndReplies) {
    Track t(T0);
    t.pair_first().note(1, 1).pair_second(1).note(2, 1).pair_second_raw().note(3, 1).reply(0x42).note(4, 1);
    place(t);
    begin(8, T0);
    mem(ram::slot_priority + 8) = 0x0D;
    mem(ram::slot_half) = 1;
    mem(ram::half_priority + 1) = 0x0D;
    read(8);
    EXPECT_EQ(mem(ram::slot_priority + 8), 0x0C);
    EXPECT_EQ(mem(ram::slot_half), 0);
    EXPECT_EQ(mem(ram::half_priority + 1), 0);
    EXPECT_EQ(mem(ram::half_priority), 0x0C);
    read(8);
    EXPECT_EQ(mem(ram::slot_priority + 8), 0x0D);
    EXPECT_EQ(mem(ram::slot_half), 1);
    EXPECT_EQ(mem(ram::half_priority + 1), 0x0D);
    read(8);
    EXPECT_EQ(mem(ram::slot_priority + 8), 0x0E);
    EXPECT_EQ(mem(ram::slot_half), 0);
    read(8);
    EXPECT_EQ(mem(ram::reply_tail), 1);
    EXPECT_EQ(mem(ram::reply_queue), 0x42);
}

TEST_F(Bytecode, AudctlBitsOnPokeySlots) {
    struct Case {
        u8 kind, opcode, v, aux_lo, aux_hi, ctl_bits, lo_after, hi_after;
    };
    const Case cases[] = {
        {0, 0x8B, 0x81, 0xFF, 0x10, 0x00, 0xFF, 0x91},
        {3, 0x8B, 0xFF, 0xFF, 0x00, 0x66, 0xFF, 0x6F},  // bits 0, 3 of v, the rest of half 0
        {0, 0x9B, 0x81, 0xFF, 0xFF, 0x00, 0x7E, 0xFF},
        {3, 0x9B, 0xFF, 0xFF, 0xFF, 0x00, 0xFF, 0xF6},
    };
    for (Case const& c : cases) {
        rom.put(T0, {c.opcode, c.v, 1, 1});
        install();
        begin(2, T0);
        mem(ram::output_kind) = c.kind;
        mem(ram::slot_aux + 2) = c.aux_lo;
        mem(ram::slot_aux_hi + 2) = c.aux_hi;
        mem(ram::half_ctl_bits) = c.ctl_bits;
        read(2);
        EXPECT_EQ(mem(ram::slot_aux + 2), c.lo_after) << std::hex << int(c.opcode);
        EXPECT_EQ(mem(ram::slot_aux_hi + 2), c.hi_after) << std::hex << int(c.opcode);
    }
}

}  // namespace
