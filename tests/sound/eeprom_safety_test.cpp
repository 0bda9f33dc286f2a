// The statistics records across the moments that threaten them: a clear landing anywhere in a
// periodic tick, a power loss in the middle of a record write, and an EEPROM whose slots all
// hold newest copies. Every check goes through a power cycle: the EEPROM image read back by
// system_init.
#include "services_fixture.h"

#include <algorithm>
#include <array>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace servicetest;
using testsupport::encode_record;

// Statistics of an operator's machine: every byte in use, a reset countdown (no default scores
// at power-on) and option byte 0x05.
std::vector<u8> lived_statistics() {
    std::vector<u8> st(110);
    for (int i = 0; i < 110; ++i) st[i] = static_cast<u8>(0x21 + 3 * i);
    st[8] = 0xD0;
    st[9] = 0x07;
    st[20] = 0x05;
    return st;
}

// What a clear of the statistics leaves: zeros but the countdown and the option byte.
std::vector<u8> cleared(std::vector<u8> st) {
    for (int i = 0; i < 110; ++i)
        if (i != 8 && i != 9 && i != 20) st[i] = 0;
    return st;
}

// Faults of a sweep by kind: how many sync points, and the first.
struct SweepFaults {
    std::map<std::string, std::pair<int, int>> kinds;
    void add(int k, std::string const& kind) {
        auto& f = kinds[kind];
        if (f.first++ == 0) f.second = k;
    }
    // Every interrupted tick finished, with one handler entry, and no sync point was faulted.
    void expect_clean(testsupport::SoundSweep const& sweep, size_t min_runs) {
        EXPECT_TRUE(sweep.plain.finished);
        EXPECT_GT(sweep.runs.size(), min_runs);
        for (auto const& r : sweep.runs) {
            if (!r.run.finished) add(r.k, "tick hangs");
            EXPECT_EQ(r.handler_entries, 1) << r.k;
        }
        std::string summary;
        for (auto const& [kind, f] : kinds)
            summary += "\n  " + kind + ": " + std::to_string(f.first) + " sync points, first " +
                       std::to_string(f.second);
        EXPECT_TRUE(kinds.empty()) << "of " << sweep.runs.size() << " sync points:" << summary;
    }
};

// A stand-in that runs writer actions until no record is in progress or waiting and no score
// byte waits (at most 400), all in one call.
inline constexpr u16 SETTLE = 0x3F10;

class RecordSafety : public Routines {
protected:
    u8 clear_data = 0x06;

    void SetUp() override {
        Routines::SetUp();
        h.stand_in(SETTLE, [this] {
            for (int i = 0; i < 400 && busy(); ++i) {
                mem(ram::write_delay) = 0;
                sound::jsr(SETTLE, at::eeprom_writer);
            }
            sound::rts();
        });
        h.stand_in(at::delay);  // the clear's waits: only time
        h.stand_in(at::receive_data, [this] {
            mem(ram::receive_buffer) = clear_data;
            sound::rts();
        });
        h.stand_in(at::nmi_done);  // back to the caller of the command
    }
    // Sweep options whose every run starts from the sound RAM and EEPROM as they are now, with
    // a clear run as the NMI runs it (registers kept as the NMI's entry and nmi_done keep them).
    testsupport::SoundSweepOptions clear_sweep() {
        testsupport::SoundSweepOptions o;
        auto ram_before = std::make_shared<std::vector<u8>>(h.board().sound_ram, h.board().sound_ram + 0x1000);
        auto eeprom_before = std::make_shared<std::vector<u8>>(eeprom());
        o.setup = [this, ram_before, eeprom_before] {
            std::copy(ram_before->begin(), ram_before->end(), h.board().sound_ram);
            std::copy(eeprom_before->begin(), eeprom_before->end(), h.board().eeprom);
        };
        o.interrupt.body = [] {
            const u8 a = S.a, x = S.x, y = S.y;
            sound::jsr(0x3F00, at::cmd_clear);
            S.a = a, S.x = x, S.y = y;
        };
        return o;
    }
    std::vector<u8> eeprom() const {
        return std::vector<u8>(h.machine->board.eeprom, h.machine->board.eeprom + 512);
    }
    std::vector<u8> statistics() {
        return std::vector<u8>(h.board().sound_ram + ram::statistics,
                               h.board().sound_ram + ram::statistics + 110);
    }
    // Power off and on with `image` in the EEPROM: system_init restores the statistics.
    void power_on(std::vector<u8> const& image) {
        h.rom.eeprom = image;
        h.machine->reset();
        h.board().chips->rebase(u64(1) << 40);  // the chips stand still: nothing here listens
        S.sp = 0xFF;
        S.p = 0x24;
        call(at::system_init);
    }
    // One writer action; false when it does not come back within a tick's worth of cycles.
    bool writer_action() {
        mem(ram::write_delay) = 0;
        testsupport::SoundOptions o;
        o.budget = 7000;
        o.max_yields = 1;
        return h.call(at::eeprom_writer, o).finished;
    }
    void queue(u8 type) {
        S.a = type;
        call(at::eeprom_queue);
    }
    bool busy() {
        return mem(ram::write_position) != 0xFF ||
               mem(ram::record_queue_head) != mem(ram::record_queue_tail) ||
               mem(ram::score_queue_head) != mem(ram::score_queue_tail);
    }
    // Writer actions until none is needed; false when one hangs.
    bool settle() {
        testsupport::SoundOptions o;
        o.budget = 4000000;
        o.max_yields = 1;
        return h.call(SETTLE, o).finished;
    }
    // The records in which two statistics differ, as "record t".
    static std::string record_differences(std::vector<u8> const& got, std::vector<u8> const& want) {
        std::string out;
        for (int t = 0; t < 11; ++t)
            if (!std::equal(got.begin() + 10 * t, got.begin() + 10 * t + 10, want.begin() + 10 * t))
                out += " record " + std::to_string(t);
        return out;
    }
};

// A clear raised at every sync point of a tick in which a coin gives a credit and the writer
// starts a record while another waits: the credit is given, the queue drains, and after a
// power cycle every record holds the cleared statistics.
TEST_F(RecordSafety, AClearAnywhereInATickLeavesTheCreditAndConsistentRecords) {
    const std::vector<u8> st = lived_statistics();
    // Ticks from the left coin's closure until the tick that gives its credit.
    auto tick = [&] {
        ++mem(ram::irq_count);
        call(at::irq_system);
    };
    auto press = [&] {
        for (int i = 0; i < 3; ++i) mem(ram::coin_switch_timers + i) = 0x1F;  // idle
        h.board().inputs.coin1 = 1;
        for (int i = 0; i < 7; ++i) tick();
        h.board().inputs.coin1 = 0;
    };
    power_on(testsupport::eeprom_image(st));
    press();
    int open_ticks = 0;
    while (mem(ram::credit_count) == 0 && open_ticks < 100) tick(), ++open_ticks;
    ASSERT_EQ(mem(ram::credit_count), 1);
    // An EEPROM with a history: records 1, 2 and 6 rewritten once (sequence 1 in slots 11-13).
    power_on(testsupport::eeprom_image(st));
    for (u8 t : {1, 2, 6}) {
        mem(static_cast<u16>(ram::statistics + 10 * t + 3)) ^= 0xFF;
        queue(t);
    }
    settle();
    const std::vector<u8> history = eeprom();
    const std::vector<u8> want = cleared(statistics());

    // The tick before the credit, with two records waiting.
    power_on(history);
    press();
    for (int i = 0; i < open_ticks - 1; ++i) tick();
    mem(ram::statistics + 20) = 0x83;  // the operator's new option byte waits ...
    queue(2);
    mem(ram::statistics + 66) += 1;    // ... and a count behind it
    queue(6);
    mem(ram::write_delay) = 1;         // the writer acts in the swept tick
    testsupport::SoundSweepOptions o = clear_sweep();
    SweepFaults faults;
    auto fault = [&](int k, std::string const& kind) { faults.add(k, kind); };
    o.after = [&](int k, testsupport::SoundRun const& run) {
        if (!run.finished) return;
        if (mem(ram::credit_count) != 1) fault(k, "credits");
        if (!settle())
            fault(k, "writer hangs");
        else if (mem(ram::write_position) != 0xFF ||
                 mem(ram::record_queue_head) != mem(ram::record_queue_tail))
            fault(k, "queue never drains");
        if (k > 0) {
            std::vector<u8> kept = want;
            kept[20] = 0x83;
            power_on(eeprom());
            const std::string records = record_differences(statistics(), kept);
            if (!records.empty()) fault(k, "wrong after a power cycle:" + records);
        }
    };
    faults.expect_clean(h.sweep(at::irq_system, o), 300u);
}

// The default scores restored (a clear with data bit 0, alone or with the statistics) at every
// sync point of a tick in which the writer takes a waiting score byte with three more behind
// it. The clear drops the bytes that wait, and the one the writer has in hand when it lands:
// once the queue drains, the EEPROM's score area, the tables and the tables read back at
// power-on hold the defaults, and an entry stored after the clear reaches the EEPROM as usual.
// Without the clear, the entered bytes.
TEST_F(RecordSafety, DefaultScoresAnywhereInATickDropTheWaitingScoreBytes) {
    const std::vector<u8> defaults = testsupport::default_score_area();
    std::vector<u8> image = testsupport::eeprom_image(lived_statistics());
    std::vector<u8> lived(defaults);
    for (u8& b : lived) b ^= 0x11;  // an operator's tables
    std::copy(lived.begin(), lived.end(), image.begin() + 0x160);
    std::vector<u8> entered(lived);  // a new top entry: score and letters
    for (int i = 0; i < 4; ++i) entered[i] = static_cast<u8>(defaults[i] ^ 0x22);
    auto score_area = [&] {
        return std::vector<u8>(h.board().eeprom + 0x160, h.board().eeprom + 0x200);
    };
    auto tables = [&] {
        return std::vector<u8>(h.board().sound_ram + ram::score_table,
                               h.board().sound_ram + ram::score_table + 160);
    };
    auto store = [&](std::vector<u8> const& bytes, u8 offset, int n) {
        for (int i = 0; i < n; ++i) {
            S.a = bytes[offset + i];
            S.y = static_cast<u8>(offset + i);
            call(at::score_store);
        }
    };
    // Offsets of the score area that differ from `want`, as " N".
    auto wrong = [](std::vector<u8> const& got, std::vector<u8> const& want) {
        std::string out;
        for (size_t i = 0; i < want.size(); ++i)
            if (got[i] != want[i]) out += " " + std::to_string(i);
        return out;
    };
    for (u8 data : {0x01, 0x07}) {
        SCOPED_TRACE(testing::Message() << "clear data " << int(data));
        clear_data = data;
        power_on(image);
        ASSERT_EQ(tables(), lived);
        store(entered, 0, 4);
        mem(ram::write_delay) = 1;  // the writer acts in the swept tick
        testsupport::SoundSweepOptions o = clear_sweep();
        SweepFaults faults;
        auto fault = [&](int k, std::string const& kind) { faults.add(k, kind); };
        o.after = [&](int k, testsupport::SoundRun const& run) {
            if (!run.finished) return;
            if (!settle()) return fault(k, "writer hangs");
            const std::vector<u8>& want = k > 0 ? defaults : entered;
            const std::string eeprom_wrong = wrong(score_area(), want);
            if (!eeprom_wrong.empty()) fault(k, "EEPROM score area wrong at" + eeprom_wrong);
            const std::string tables_wrong = wrong(tables(), want);
            if (!tables_wrong.empty()) fault(k, "tables wrong at" + tables_wrong);
            // A later entry over the lowest default (entry 19), then the writer alone.
            std::vector<u8> later = want;
            for (int i = 95; i < 100; ++i) later[i] = static_cast<u8>(i);
            store(later, 95, 5);
            if (!settle()) return fault(k, "writer hangs on a later entry");
            const std::string later_wrong = wrong(score_area(), later);
            if (!later_wrong.empty()) fault(k, "later entry's EEPROM wrong at" + later_wrong);
            power_on(eeprom());
            const std::string read_wrong = wrong(tables(), later);
            if (!read_wrong.empty()) fault(k, "wrong after a power cycle at" + read_wrong);
        };
        faults.expect_clean(h.sweep(at::irq_system, o), 150u);
    }
}

// A writer action that writes a score byte costs its instructions alone: 24 cycles more than
// one with nothing waiting (LDA abs,X 4, LDY abs,X 4, STA abs,Y 5, INX and INX 4, CPX # 2,
// BCC 3, STX 3, the BEQ not taken 1 less), 25 where the head goes round (BCC 2, LDX # 2), also
// with the flag a clear left before the byte. A clear that comes upon the byte in hand (from
// its LDX to its STX) adds the repair's 32 cycles (LDX 3, LDA abs,Y 4, STA abs,Y 5, TXA 2,
// AND # 2, STA 3, CPX 3, BNE 2, LDA # 2, STA 3, JMP 3) to that action alone.
TEST_F(RecordSafety, AScoreByteCostsTheRepairOnlyWhenAClearComesUponIt) {
    auto idle = [&](u8 head) {
        mem(ram::write_position) = 0xFF;
        mem(ram::record_queue_head) = mem(ram::record_queue_tail) = 0;
        mem(ram::score_queue_head) = mem(ram::score_queue_tail) = head;
        mem(ram::score_cleared) = 0;
    };
    auto store = [&] {
        S.a = 0x5A;
        S.y = 7;
        call(at::score_store);
    };
    auto cycles = [&] {
        mem(ram::write_delay) = 0;
        const auto r = h.call(at::eeprom_writer);
        EXPECT_TRUE(r.finished);
        return r.cycles;
    };
    idle(0);
    const s64 nothing = cycles();
    // With nothing waiting, the action is its own instructions and the idle step: LDA 3, BNE 2,
    // JSR 6, the step, BCS 2, LDX 3, CPX 3, BEQ 3, LDA # 2, STA 3, RTS 6.
    {
        idle(0);
        const auto step = h.call(at::eeprom_write_step);
        EXPECT_TRUE(step.finished);
        EXPECT_EQ(nothing, 3 + 2 + 6 + step.cycles + 2 + 3 + 3 + 3 + 2 + 3 + 6);
    }
    struct Case {
        const char* what;
        u8 head, flag;
        s64 more;
    };
    for (const Case& c : {Case{"a byte", 0, 0, 24}, Case{"the ring's last pair", 38, 0, 25},
                          Case{"after a clear's flag", 4, 0x84, 24}}) {
        SCOPED_TRACE(c.what);
        idle(c.head);
        store();
        mem(ram::score_cleared) = c.flag;
        eeprom()[0x160 + 7] = 0;
        EXPECT_EQ(cycles() - nothing, c.more);
        EXPECT_EQ(eeprom()[0x160 + 7], 0x5A);
        EXPECT_EQ(mem(ram::score_queue_head), (c.head + 2) % 40);
    }

    // The same action with an NMI at each sync point, once doing nothing and once doing to the
    // score queue what a clear does: by the order of the points, the clear before the byte is
    // taken leaves nothing to write, upon it costs the repair, after it nothing more.
    idle(10);
    store();
    mem(ram::write_delay) = 0;
    testsupport::SoundSweepOptions o = clear_sweep();
    std::map<int, s64> quiet, cleared;
    std::map<int, u16> pc_at;
    std::map<int, u8> written;
    u16 pc = 0;
    o.interrupt.body = [&] { pc = u16(mem(u16(0x102 + S.sp)) | mem(u16(0x103 + S.sp)) << 8); };
    o.after = [&](int k, testsupport::SoundRun const& run) {
        quiet[k] = run.cycles;
        pc_at[k] = pc;
    };
    h.sweep(at::eeprom_writer, o);
    o.interrupt.body = [&] {
        mem(ram::score_queue_head) = mem(ram::score_queue_tail);
        mem(ram::score_cleared) = u8(0x80 | mem(ram::score_queue_tail));
        mem(ram::score_table + 7) = 0x11;
    };
    o.after = [&](int k, testsupport::SoundRun const& run) {
        cleared[k] = run.cycles;
        written[k] = eeprom()[0x160 + 7];
    };
    h.sweep(at::eeprom_writer, o);
    int in_hand = 0, stored = 0;
    for (auto [k, pc] : pc_at) {
        if (pc == 0xF213) in_hand = k;
        if (pc == 0xF22A) stored = k;
    }
    ASSERT_GT(in_hand, 0);
    ASSERT_GT(stored, in_hand);
    for (auto [k, c] : cleared) {
        if (k == 0) continue;
        const bool upon = k >= in_hand && k <= stored;
        const s64 want = k < in_hand ? -24 : upon ? 32 : 0;
        EXPECT_EQ(c - quiet[k], want) << "sync point " << k << " at " << std::hex << pc_at[k];
        if (upon) {
            EXPECT_EQ(written[k], 0x11) << "the table's byte over the one in hand, " << k;
        }
    }
}

// Power lost after each byte of the first record write after a clear: the record comes back
// with its old or its new bytes, never lost, and every other record as the clear left it.
TEST_F(RecordSafety, APowerLossInTheFirstWriteAfterAClearKeepsTheRecord) {
    power_on(testsupport::eeprom_image(lived_statistics()));
    clear_data = 0x02;
    call(at::cmd_clear);
    const std::vector<u8> want = cleared(lived_statistics());
    mem(ram::statistics + 20) = 0x83;
    queue(2);
    std::vector<std::vector<u8>> images = {eeprom()};
    for (int i = 0; i < 40 && (mem(ram::write_position) != 0xFF ||
                               mem(ram::record_queue_head) != mem(ram::record_queue_tail));
         ++i) {
        ASSERT_TRUE(writer_action());
        images.push_back(eeprom());
    }
    EXPECT_EQ(images.size(), 18u);  // a byte an action, then the read-back of position 0
    for (size_t n = 0; n < images.size(); ++n) {
        power_on(images[n]);
        std::vector<u8> got = statistics();
        const u8 option = got[20];
        EXPECT_TRUE(option == 0x05 || option == 0x83) << "after " << n << " bytes: " << int(option);
        got[20] = 0x05;
        EXPECT_EQ(record_differences(got, want), "") << "after " << n << " bytes";
    }
    power_on(images.back());
    EXPECT_EQ(statistics()[20], 0x83);
}

// Every slot holds a newest copy (each record twice with equal sequence numbers): the free-slot
// search gives up after the 22 slots and the record goes over its oldest copy; the ticks go on
// and coins still give credits.
TEST(RecordSafetyMachine, AnEepromOfNewestCopiesOnlyLetsTheTickGoOn) {
    std::vector<u8> st = lived_statistics();
    st[66] = st[67] = 0;
    std::vector<u8> image = testsupport::eeprom_image(st);
    for (int s = 0; s < 22; ++s) {
        const int t = s % 11;
        std::array<u8, 10> bytes{};
        for (int i = 0; i < 10; ++i) bytes[i] = st[10 * t + i];
        const std::array<u8, 16> w = encode_record(static_cast<u8>(t << 4 | 3), bytes);
        std::copy(w.begin(), w.end(), image.begin() + 16 * s);
    }
    testsupport::SoundRom rom = full_rom();
    Started s(rom, image);
    s.ask(testsupport::code::count, {0});  // statistics offset 66: record 6 waits
    for (int i = 0; i < 2; ++i) {
        s.b().board().inputs.coin1 = 1;
        s.b().run(7 * TICK);
        s.b().board().inputs.coin1 = 0;
        s.b().run(10 * TICK);
    }
    EXPECT_EQ(s.b().ram(ram::credit_count), 2);
    s.b().run(100 * TICK);
    EXPECT_EQ(s.b().ram(ram::write_position), 0xFF);
    // The oldest copy of record 6 (the lower slot among equals) took the new one.
    std::array<u8, 10> bytes{};
    for (int i = 0; i < 10; ++i) bytes[i] = st[60 + i];
    bytes[6] = 1;
    const std::array<u8, 16> w = encode_record(0x64, bytes);
    EXPECT_EQ(std::vector<u8>(s.b().board().eeprom + 16 * 6, s.b().board().eeprom + 16 * 7),
              std::vector<u8>(w.begin(), w.end()));
    std::vector<u8> kept(s.b().board().eeprom, s.b().board().eeprom + 512);
    Started again(rom, kept);
    EXPECT_EQ(again.b().ram16(ram::statistics + 66), 1);
}

}  // namespace
