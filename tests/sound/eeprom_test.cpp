// The EEPROM's statistics records: the error-corrected slot reading, the power-on restore of
// the newest copies, the record writer and its queue, the score byte queue, and the two safe
// forms (a full ring refuses, record types 11-15 are unreadable). An outside python reader
// judges the codewords the writer leaves in the image.
#include "services_fixture.h"
#include "support/files.h"

#include <array>
#include <sstream>
#include <string>

namespace {

using namespace servicetest;
using testsupport::encode_record;

class Records : public Routines {
protected:
    void SetUp() override {
        Routines::SetUp();
        // The state system_init leaves on an erased EEPROM.
        for (int i = 0; i < 512; ++i) eeprom()[i] = 0xFF;
        for (int s = 0; s < 22; ++s) mem(static_cast<u16>(ram::slot_headers + s)) = 0xFF;
        for (int t = 0; t < 11; ++t) mem(static_cast<u16>(ram::record_sequence + t)) = 0xFF;
        mem(ram::write_position) = 0xFF;
    }
    std::array<u8, 10> data = {0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88, 0x99, 0xAA};
    u8* eeprom() { return h.board().eeprom; }
    void put_slot(int s, std::array<u8, 16> const& w) {
        for (int i = 0; i < 16; ++i) eeprom()[16 * s + i] = w[i];
    }
    // eeprom_read of slot s: the header it returns.
    u8 read_slot(int s) {
        S.x = static_cast<u8>(s);
        call(at::eeprom_read);
        EXPECT_EQ(mem(static_cast<u16>(ram::slot_headers + s)), S.a);
        return S.a;
    }
    std::array<u8, 10> decoded() {
        std::array<u8, 10> d{};
        for (int i = 0; i < 10; ++i) d[i] = mem(static_cast<u16>(ram::decoded_record + i));
        return d;
    }
    // One writer action, its pacing skipped.
    void writer_action() {
        mem(ram::write_delay) = 0;
        call(at::eeprom_writer);
    }
    void queue(u8 type) {
        S.a = type;
        call(at::eeprom_queue);
    }
    // The python reader's line for every slot of the board's image.
    std::vector<std::string> outside_reading() {
        testsupport::TempDir dir;
        const std::string path = dir.file("image.bin");
        EXPECT_TRUE(testsupport::write_bytes(path, std::vector<u8>(eeprom(), eeprom() + 512)));
        std::string positions;
        for (u8 p : testsupport::RECORD_POSITIONS)
            positions += (positions.empty() ? "" : ",") + std::to_string(p);
        std::string out;
        EXPECT_EQ(testsupport::run_python("sound/eeprom_decode.py", {path, positions}, &out), 0);
        std::vector<std::string> lines;
        std::istringstream in(out);
        for (std::string l; std::getline(in, l);) lines.push_back(l);
        EXPECT_EQ(lines.size(), 22u);
        return lines;
    }
    static std::string hex(std::array<u8, 10> const& d) {
        std::string s;
        char b[3];
        for (u8 v : d) std::snprintf(b, sizeof b, "%02x", v), s += b;
        return s;
    }
};

TEST_F(Records, EveryOneBitErrorIsCorrected) {
    const std::array<u8, 16> clean = encode_record(0x27, data);
    put_slot(3, clean);
    EXPECT_EQ(read_slot(3), 0x27);
    EXPECT_EQ(decoded(), data);
    for (int p = 0; p < 16; ++p)
        for (int bit = 0; bit < 8; ++bit) {
            std::array<u8, 16> w = clean;
            w[p] ^= static_cast<u8>(1 << bit);
            put_slot(3, w);
            EXPECT_EQ(read_slot(3), 0x27) << "position " << p << " bit " << bit;
            EXPECT_EQ(decoded(), data) << "position " << p << " bit " << bit;
        }
    // One wrong bit in each of several planes, in different bytes.
    std::array<u8, 16> w = clean;
    w[5] ^= 0x01;
    w[12] ^= 0x40;
    w[2] ^= 0x08;
    put_slot(3, w);
    EXPECT_EQ(read_slot(3), 0x27);
    EXPECT_EQ(decoded(), data);
}

TEST_F(Records, TwoErrorsInOnePlane) {
    std::array<u8, 16> w = encode_record(0x27, data);
    w[5] ^= 0x04;
    w[9] ^= 0x04;  // plane 2: parity right, syndrome 5 ^ 9
    put_slot(0, w);
    EXPECT_EQ(read_slot(0), 0xFF);  // unreadable when no plane has a parity error
    w[7] ^= 0x80;  // plane 7: one error, so the scan runs and takes plane 2 as it stands
    put_slot(0, w);
    EXPECT_EQ(read_slot(0), 0x27);
    std::array<u8, 10> want = data;
    for (int i = 0; i < 10; ++i) {
        if (testsupport::RECORD_POSITIONS[i] == 5) want[i] ^= 0x04;
        if (testsupport::RECORD_POSITIONS[i] == 9) want[i] ^= 0x04;
    }
    EXPECT_EQ(decoded(), want);
}

TEST_F(Records, ErasedZeroAndImpossibleHeaders) {
    put_slot(1, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                 0xFF, 0xFF});
    EXPECT_EQ(read_slot(1), 0xFF);  // erased: empty
    put_slot(2, {});
    EXPECT_EQ(read_slot(2), 0x00);  // sixteen zeros: record 0, sequence 0, all zero
    for (u8 type = 11; type < 16; ++type) {
        put_slot(4, encode_record(static_cast<u8>(type << 4 | 3), data));
        EXPECT_EQ(read_slot(4), 0xFF) << int(type);  // there are records 0-10 only
    }
}

TEST_F(Records, PowerOnTakesTheNewestCopyOfEachRecord) {
    for (int s = 0; s < 22; ++s)
        put_slot(s, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                     0xFF, 0xFF, 0xFF});
    auto rec = [&](u8 v) {
        std::array<u8, 10> d{};
        d.fill(v);
        return d;
    };
    std::array<u8, 10> r0 = rec(0);
    r0[8] = 0xD0;  // a reset countdown: no default scores at this power-on
    r0[9] = 0x07;
    put_slot(0, encode_record(0x00, r0));
    put_slot(5, encode_record(0x2F, rec(0x21)));   // record 2: 15 ...
    put_slot(9, encode_record(0x20, rec(0x22)));   // ... and 0 after it
    put_slot(2, encode_record(0x33, rec(0x31)));   // record 3: 3 and 11, 8 apart:
    put_slot(12, encode_record(0x3B, rec(0x32)));  // the higher slot wins
    put_slot(6, encode_record(0x45, rec(0x41)));   // record 4: equal numbers,
    put_slot(8, encode_record(0x45, rec(0x42)));   // the lower slot stays
    put_slot(7, encode_record(0xC5, rec(0x51)));   // type 12: ignored
    call(at::system_init);
    EXPECT_EQ(mem(ram::statistics + 20), 0x22);
    EXPECT_EQ(mem(ram::statistics + 30), 0x32);
    EXPECT_EQ(mem(ram::statistics + 40), 0x41);
    EXPECT_EQ(mem(ram::record_sequence + 2), 0);
    EXPECT_EQ(mem(ram::record_sequence + 3), 11);
    EXPECT_EQ(mem(ram::record_sequence + 5), 0xFF);
    EXPECT_EQ(stat16(8), 0x07D0);
    EXPECT_EQ(mem(ram::write_position), 0xFF);
    for (int i = 0; i < 160; ++i)
        EXPECT_EQ(mem(static_cast<u16>(ram::score_table + i)), eeprom()[0x160 + i]);
}

TEST_F(Records, TheWriterLeavesCodewordsThatAnOutsideReaderDecodes) {
    for (int i = 0; i < 110; ++i)
        mem(static_cast<u16>(ram::statistics + i)) = static_cast<u8>(3 * i + 1);
    // Records 1, 4 and 10, then record 1 again with new bytes: three copies in all.
    for (u8 t : {1, 4, 10}) queue(t);
    for (int i = 0; i < 16 * 3 + 1; ++i) writer_action();
    mem(ram::statistics + 12) = 0xEE;
    queue(1);
    for (int i = 0; i < 16 + 1; ++i) writer_action();
    EXPECT_EQ(mem(ram::write_position), 0xFF);
    EXPECT_EQ(mem(ram::record_queue_head), mem(ram::record_queue_tail));
    auto stats_of = [&](int t) {
        std::array<u8, 10> d{};
        for (int i = 0; i < 10; ++i) d[i] = mem(static_cast<u16>(ram::statistics + 10 * t + i));
        return d;
    };
    // The outside reader's view of every slot, from the headers and statistics in RAM.
    auto expected = [&](bool fixed) {
        std::vector<std::string> want;
        for (int s = 0; s < 22; ++s) {
            const u8 header = mem(static_cast<u16>(ram::slot_headers + s));
            if (header == 0xFF) {
                want.push_back(std::to_string(s) + " erased");
                continue;
            }
            std::array<u8, 10> d = stats_of(header >> 4);
            if (header == 0x10) d[2] = static_cast<u8>(3 * 12 + 1);  // record 1's first copy
            char h[4];
            std::snprintf(h, sizeof h, "%02x", header);
            want.push_back(std::to_string(s) + (fixed ? " fixed " : " ok ") + h + " " + hex(d));
        }
        return want;
    };
    EXPECT_EQ(outside_reading(), expected(false));
    int copies = 0;
    for (int s = 0; s < 22; ++s) copies += mem(static_cast<u16>(ram::slot_headers + s)) != 0xFF;
    EXPECT_EQ(copies, 4);  // records 1 (twice), 4 and 10
    // One flipped bit in every slot that holds a copy: the outside reader and eeprom_read both
    // get the records back.
    std::vector<u8> headers(22);
    for (int s = 0; s < 22; ++s) {
        headers[s] = mem(static_cast<u16>(ram::slot_headers + s));
        if (headers[s] != 0xFF) eeprom()[16 * s + (s * 7) % 16] ^= static_cast<u8>(1 << (s % 8));
    }
    std::vector<std::string> want = expected(true);
    EXPECT_EQ(outside_reading(), want);
    for (int s = 0; s < 22; ++s) {
        if (headers[s] != 0xFF) {
            EXPECT_EQ(read_slot(s), headers[s]) << s;
        }
    }
}

TEST_F(Records, ASlotThatDoesNotKeepItsBytesIsGivenUpAfterTenTries) {
    for (int i = 0; i < 10; ++i)
        mem(static_cast<u16>(ram::statistics + 30 + i)) = static_cast<u8>(0x40 + i);
    queue(3);
    writer_action();  // encodes record 3 and writes its position 15 into the slot chosen
    const int bad = mem(ram::write_slot);
    for (int i = 0; i < 10; ++i) {
        for (int k = 0; k < 16; ++k) eeprom()[16 * bad + k] = 0xFF;  // the byte does not stay
        writer_action();
    }
    EXPECT_EQ(mem(static_cast<u16>(ram::slot_headers + bad)), 0xFF);
    const int good = mem(ram::write_slot);
    EXPECT_NE(good, bad);
    for (int i = 0; i < 17; ++i) writer_action();
    EXPECT_EQ(mem(ram::write_position), 0xFF);
    std::array<u8, 16> want =
        encode_record(0x30, {0x40, 0x41, 0x42, 0x43, 0x44, 0x45, 0x46, 0x47, 0x48, 0x49});
    EXPECT_EQ(std::vector<u8>(eeprom() + 16 * good, eeprom() + 16 * good + 16),
              std::vector<u8>(want.begin(), want.end()));
    EXPECT_EQ(mem(ram::record_sequence + 3), 1);  // advanced a second time by the new choice
}

TEST_F(Records, QueueingRefreshesAWaitingEntryButNotTheHead) {
    mem(ram::statistics + 10) = 0x01;
    queue(1);  // the head entry: taken next by the writer
    mem(ram::statistics + 10) = 0x02;
    queue(1);  // a second entry
    mem(ram::statistics + 10) = 0x03;
    queue(1);  // refreshes the second
    EXPECT_EQ(mem(ram::record_queue_tail), 2);
    EXPECT_EQ(mem(ram::record_staging + 0), 0x01);
    EXPECT_EQ(mem(ram::record_staging + 10), 0x03);
}

TEST_F(Records, AFullRecordRingRefusesTheNewRecordAndKeepsTheWaitingOnes) {
    // The head entry is never reused, so record 0 twice and records 1-9 fill eleven entries;
    // the twelfth, record 10, would make the ring read empty and is refused.
    queue(0);
    for (u8 t = 0; t <= 10; ++t) queue(t);
    EXPECT_EQ(mem(ram::record_queue_head), 0);
    EXPECT_EQ(mem(ram::record_queue_tail), 11);
    for (int q = 0; q < 11; ++q)
        EXPECT_EQ(mem(static_cast<u16>(ram::record_queue + q)), q == 0 ? 0 : q - 1);
    for (int i = 0; i < 11 * 16 + 1; ++i) writer_action();
    int copies = 0;
    for (int s = 0; s < 22; ++s) copies += mem(static_cast<u16>(ram::slot_headers + s)) != 0xFF;
    EXPECT_EQ(copies, 11);  // every waiting record reached the EEPROM
    EXPECT_EQ(mem(ram::record_queue_head), 11);
}

// stat_inc counts a 16-bit statistic, its high byte only on a carry out of the low byte.
TEST_F(Records, StatisticsCountWithTheirCarry) {
    for (u16 before : {0x0041, 0x00FF, 0xFFFF}) {
        mem(ram::statistics + 66) = static_cast<u8>(before);
        mem(ram::statistics + 67) = static_cast<u8>(before >> 8);
        S.y = 66;
        call(at::stat_inc);
        EXPECT_EQ(stat16(66), static_cast<u16>(before + 1)) << before;
    }
}

// eeprom_oldest: of two copies of record 2 (slots 21 and 5, scanned from 21 down), the one whose
// sequence number is older in the 4-bit count that wraps; equal numbers: the lower slot.
TEST_F(Records, TheOldestCopyByItsSequenceNumber) {
    struct Case {
        u8 high, low;  // sequence numbers in slots 21 and 5
        u8 oldest;
    } const cases[] = {{5, 2, 5}, {3, 11, 21}, {1, 12, 5}, {12, 1, 21}, {4, 4, 5}};
    for (Case const& c : cases) {
        mem(ram::slot_headers + 21) = static_cast<u8>(0x20 | c.high);
        mem(ram::slot_headers + 5) = static_cast<u8>(0x20 | c.low);
        mem(ram::slot_headers + 9) = 0x31;  // another record
        mem(ram::record_type) = 2;
        call(at::eeprom_oldest);
        EXPECT_EQ(S.x, c.oldest) << int(c.high) << " and " << int(c.low);
    }
}

// Every slot holds the newest copy of its record and none holds this record: the record goes
// to the slot at the free-slot cursor, which moves on.
TEST_F(Records, WithEverySlotNewestARecordOfNoCopyTakesTheSlotAtTheCursor) {
    for (int i = 0; i < 22; ++i) mem(static_cast<u16>(ram::slot_headers + i)) = 0x00;
    mem(ram::record_sequence) = 0;
    mem(ram::free_slot_cursor) = 7;
    queue(3);
    writer_action();
    EXPECT_EQ(mem(ram::write_slot), 7);
    EXPECT_EQ(mem(ram::slot_headers + 7), 0x30);
    EXPECT_EQ(mem(ram::free_slot_cursor), 8);
    EXPECT_EQ(mem(ram::record_sequence + 3), 0);
    for (int i = 0; i < 16; ++i) writer_action();
    read_slot(7);
    EXPECT_EQ(mem(ram::decoded_record + 10), 0x30);
}

// A record whose oldest copy is six or more numbers behind its newest reuses that copy's slot
// (rather than the first erased one).
TEST_F(Records, AnOldCopySixOrMoreBehindIsReused) {
    for (u8 oldest : {1, 4}) {
        for (int i = 0; i < 22; ++i) mem(static_cast<u16>(ram::slot_headers + i)) = 0xFF;
        mem(ram::slot_headers + 4) = static_cast<u8>(0x30 | oldest);
        mem(ram::slot_headers + 6) = 0x38;
        mem(ram::record_sequence + 3) = 8;
        mem(ram::free_slot_cursor) = 0;
        mem(ram::write_position) = 0xFF;
        mem(ram::record_queue_head) = mem(ram::record_queue_tail) = 0;
        queue(3);
        writer_action();
        EXPECT_EQ(mem(ram::write_slot), oldest == 1 ? 4 : 0) << int(oldest);  // 7 apart; 4 apart: searched
        EXPECT_EQ(mem(ram::record_sequence + 3), 9);
    }
}

// The record ring wraps: the writer's head and the queue's scan for an entry to refresh go on
// from entry 11 to entry 0.
TEST_F(Records, TheRecordRingWraps) {
    mem(ram::record_queue_head) = mem(ram::record_queue_tail) = 11;
    queue(4);
    EXPECT_EQ(mem(ram::record_queue_tail), 0);
    writer_action();
    EXPECT_EQ(mem(ram::record_queue_head), 0);
    EXPECT_EQ(mem(ram::record_type), 4);
    // Entries 10, 11 and 0 wait (records 5, 6, 7): record 7 refreshes entry 0.
    mem(ram::record_queue_head) = 10;
    mem(ram::record_queue_tail) = 1;
    const u8 types[] = {5, 6, 7};
    for (int i = 0; i < 3; ++i) mem(static_cast<u16>(ram::record_queue + (10 + i) % 12)) = types[i];
    mem(ram::statistics + 70) = 0x5D;
    queue(7);
    EXPECT_EQ(mem(ram::record_queue_tail), 1);
    EXPECT_EQ(mem(ram::record_staging), 0x5D);
}

TEST_F(Records, ScoreBytesWaitBehindRecordsAndAFullRingRefuses) {
    for (int i = 0; i < 20; ++i) {
        S.a = static_cast<u8>(0xA0 + i);
        S.y = static_cast<u8>(10 + i);
        S.x = 0x5A;
        call(at::score_store);
        EXPECT_EQ(S.y, 11 + i);
        EXPECT_EQ(S.x, 0x5A);
        EXPECT_EQ(mem(static_cast<u16>(ram::score_table + 10 + i)), 0xA0 + i);  // RAM at once
    }
    EXPECT_EQ(mem(ram::score_queue_tail), 38);  // 19 pairs wait; the 20th was refused
    queue(2);
    for (int i = 0; i < 16; ++i) writer_action();
    EXPECT_EQ(eeprom()[0x160 + 10], 0xFF);  // the record goes first
    for (int i = 0; i < 25; ++i) writer_action();
    for (int i = 0; i < 19; ++i) EXPECT_EQ(eeprom()[0x160 + 10 + i], 0xA0 + i) << i;
    EXPECT_EQ(eeprom()[0x160 + 29], 0xFF);
    EXPECT_EQ(mem(ram::score_queue_head), 38);
    // The ring goes on from its last pair to its first.
    S.a = 0x5E;
    S.y = 40;
    call(at::score_store);
    EXPECT_EQ(mem(ram::score_queue_tail), 0);
    writer_action();
    EXPECT_EQ(eeprom()[0x160 + 40], 0x5E);
    EXPECT_EQ(mem(ram::score_queue_head), 0);
}

}  // namespace
