// The board's two memory maps: bank windows, registers, latches, interrupt flags and the
// sound CPU's RAM, EEPROM and I/O.
#include "board/board.h"
#include "support/board_support.h"
#include "support/rom_builder.h"

#include <gtest/gtest.h>

namespace {

using testsupport::RecordingLink;

// Builds the all-zero image once, on the first call, and hands out the same const set afterwards.
// Tests that need other contents change their fixture's copy, so one test cannot disturb the next.
RomSet const& zero_set() {
    static RomSet const set = testsupport::make_rom_set(testsupport::Fill::zero);
    return set;
}

// Drives a Board through its CPU-facing calls and checks the effects in its public fields and in
// what the RecordingLink noted. No CPU code runs here, so a test itself makes the steps a run
// would make, such as apply_pending().
class BoardMap : public ::testing::Test {
protected:
    // A private copy, declared before `board` because members are built in declaration order and
    // the board is constructed from it. The board goes on reading this object, so a test can edit
    // or resize the image after construction and see the change through the memory map.
    RomSet rom = zero_set();
    RecordingLink link;
    Board board{rom, link};

    // The last argument of main_read16 and main_write16 is a lane mask: 0x00FF is the byte at the
    // even address, 0xFF00 the one at the odd address, 0xFFFF both.
    u16 rd(u16 a) { return board.main_read16(a, 0xFFFF); }
    void wr(u16 a, u16 v) { board.main_write16(a, v, 0xFFFF); }
    void wr_even(u16 a, u8 v) { board.main_write16(a, v, 0x00FF); }
    // An odd byte travels in the high half of the word at the even address below it:
    // wr_odd(0x0103, 0x78) becomes a write of 0x7800 to 0x0102 with mask 0xFF00.
    void wr_odd(u16 a, u8 v) { board.main_write16(a & 0xFFFE, u16(v << 8), 0xFF00); }
};

// Bank number of a bank word, from the per-bit description: bank bit 0 = d12, bit 1 = d13,
// bit 2 = NOT d10, bit 3 = NOT d11, bits 4-5 = d14-15, bits 6-15 = d0-9.
int bank_by_bits(u16 d) {
    auto bit = [&](int n) { return (d >> n) & 1; };
    // For 0x0000 the two inverted bits give 4 + 8 = 12. For 0x5400 (d14, d12 and d10 set) bit 0
    // gives 1, the clear d11 gives 8 and d14 gives 16, so 25.
    return bit(12) | bit(13) << 1 | (bit(10) ^ 1) << 2 | (bit(11) ^ 1) << 3 | bit(14) << 4 |
           bit(15) << 5 | (d & 0x3FF) << 6;
}

TEST_F(BoardMap, BankWindowsShowThePageOfTheBankWord) {
    // Every word of the image says which 8 KB page it is on (bits 9-15) and where in the page
    // it lies (bits 0-8).
    for (size_t o = 0; o + 1 < rom.main_rom.size(); o += 2) {
        // The page number takes seven bits. Only the low nine bits of the word index fit beside
        // it, so within a page the tag repeats every 1 KB.
        u16 tag = u16((o >> 13) << 9 | ((o & 0x1FFF) >> 1 & 0x1FF));
        // Low byte first, as the main CPU's words are stored in the image.
        rom.main_rom[o] = u8(tag);
        rom.main_rom[o + 1] = u8(tag >> 8);
    }
    struct Case {
        u16 word;
        int bank;  // -1: outside the image
    };
    Case const cases[] = {
        {0x0000, 12}, {0x0C00, 0},  {0x0400, 8},  {0x0800, 4},  {0x1C00, 1},  {0x2C00, 2},
        {0x3C00, 3},  {0x4C00, 16}, {0x8C00, 32}, {0xF000, 63}, {0xFC00, 51}, {0x5400, 25},
        {0x0001, -1}, {0x0200, -1}, {0xFFFF, -1},
    };
    u16 const offsets[] = {0x0000, 0x0002, 0x0ABC, 0x1FFE};
    for (Case const& c : cases) {
        SCOPED_TRACE(c.word);
        // The board's conversion is held against the bit-by-bit one for every case, including
        // those outside the image. The literal bank numbers below then guard against both formulas
        // being wrong in the same way.
        ASSERT_EQ(Board::bank_from_word(c.word), bank_by_bits(c.word));
        if (c.bank >= 0) {
            ASSERT_EQ(Board::bank_from_word(c.word), c.bank);
        }
        // Window A gets the case's word, window B its complement's bank, then the other way.
        u16 other = u16(~c.word & 0xFC00);
        // The complement flips all six bits that choose banks 0-63, so where the case's bank is in
        // the image the two banks add up to 63, as 12 and 51 do. The mask 0xFC00 keeps the other
        // bank inside the image even when the case's is not.
        for (int swap = 0; swap < 2; swap++) {
            // 0x1400 sets the window at 0x4000 and 0x1402 the one at 0x6000. Both are written
            // before either is read, so a register that moved the wrong window would show.
            wr(swap ? 0x1402 : 0x1400, c.word);
            wr(swap ? 0x1400 : 0x1402, other);
            u16 win = swap ? 0x6000 : 0x4000;
            u16 win_other = swap ? 0x4000 : 0x6000;
            for (u16 off : offsets) {
                // Bank 0 starts at 0x10000, which is page 8 of the image, hence the + 8. Bank 12
                // at offset 0x0ABC expects 20 << 9 | 0x15E = 0x295E. A bank outside the image
                // reads 0.
                u16 expect = c.bank < 0 ? 0 : u16((c.bank + 8) << 9 | (off >> 1 & 0x1FF));
                EXPECT_EQ(rd(u16(win + off)), expect);
                int ob = Board::bank_from_word(other);
                EXPECT_EQ(rd(u16(win_other + off)), u16((ob + 8) << 9 | (off >> 1 & 0x1FF)));
            }
        }
    }
}

// The image shrinks while the board is using it, so the bounds must come from its size at the time
// of the read and not from a size kept at construction.
TEST_F(BoardMap, BankWindowsStayInsideAShortImage) {
    rom.main_rom.resize(0x28001);  // bank 12's page starts at 0x28000; one byte of it is there
    rom.main_rom[0x28000] = 0x34;
    wr(0x1400, 0x0000);
    EXPECT_EQ(rd(0x4000), 0x0034);  // the byte that is there; the high byte past the end reads 0
    // This word selects bank 65523, far past the end, where both bytes read 0.
    wr(0x1400, 0xFFFF);
    EXPECT_EQ(rd(0x5FFE), 0);
    rom.main_rom.clear();
    EXPECT_EQ(rd(0x4000), 0);
    // The program area at 0x8000 is not banked, but it needs the same bounds check once the image
    // is empty.
    EXPECT_EQ(rd(0x8000), 0);
}

TEST_F(BoardMap, WritesIntoWindowsAndProgramChangeNothing) {
    rom.main_rom[0x10000] = 0x11;  // bank number 0 after construction: the page at 0x10000
    wr(0x4000, 0xBEEF);
    wr(0x8000, 0xBEEF);
    EXPECT_EQ(rom.main_rom[0x10000], 0x11);
    EXPECT_EQ(rd(0x4000), 0x0011);
    EXPECT_EQ(rom.main_rom[0x8000], 0);
}

TEST_F(BoardMap, RamAndPaletteTakeByteLanes) {
    wr(0x0100, 0x1234);
    wr_even(0x0102, 0x56);
    wr_odd(0x0103, 0x78);
    EXPECT_EQ(rd(0x0100), 0x1234);
    // The two byte writes share one word, and each must leave the other's lane as it was.
    EXPECT_EQ(rd(0x0102), 0x7856);
    EXPECT_EQ(board.main_ram[0x0101], 0x12);

    std::vector<std::array<u16, 3>> seen;
    board.on_palette_write = [&](u16 a, u16 v, u16 m) { seen.push_back({a, v, m}); };
    wr(0x1010, 0xABCD);
    // The write must replace only the high byte of 0xABCD, giving 0x99CD.
    wr_odd(0x1211, 0x99);  // mirror of 0x1011: the same palette word, high lane
    EXPECT_EQ(board.palette_ram[8], 0x99CD);
    EXPECT_EQ(rd(0x1210), 0x99CD);
    ASSERT_EQ(seen.size(), 2u);
    // The observer gets the address as the CPU used it, with the mirror not folded back, and the
    // raw value and mask, not the merged palette word.
    EXPECT_EQ(seen[1], (std::array<u16, 3>{0x1210, 0x9900, 0xFF00}));
    // These addresses do not read back what was written: the range gives all ones.
    EXPECT_EQ(rd(0x1400), 0xFFFF);
    EXPECT_EQ(rd(0x17FE), 0xFFFF);
}

TEST_F(BoardMap, SwitchWordShowsInputsInvertedAndLatchState) {
    std::vector<u16> reads;
    board.on_switch_read = [&](u16 w) { reads.push_back(w); };
    // At rest the active-low switch bits are 1, while bits 4 and 5, which show the two latches,
    // are 0 because nothing is pending.
    EXPECT_EQ(rd(0x1800), 0xFFCF);
    struct Case {
        u8 Inputs::*field;
        u16 cleared;
    };
    Case const cases[] = {{&Inputs::freeze, 0x0001},  {&Inputs::frame_step, 0x0004},
                          {&Inputs::button2, 0x0040}, {&Inputs::button1, 0x0080},
                          {&Inputs::self_test, 0x8000}};
    for (Case const& c : cases) {
        board.inputs.*c.field = 1;
        // 0x1BFE is a mirror of 0x1800. Each input is put back to 0 after its read, so a case sees
        // just its own bit cleared.
        EXPECT_EQ(rd(0x1BFE), 0xFFCF & ~c.cleared);
        board.inputs.*c.field = 0;
    }
    board.command_pending = 1;
    board.reply_pending = 1;
    EXPECT_EQ(rd(0x1800), 0xFFFF);
    // One read at rest, five in the loop and one with both latches pending: the observer is called
    // once per read.
    EXPECT_EQ(reads.size(), 7u);
    EXPECT_EQ(reads.back(), 0xFFFF);
}

TEST_F(BoardMap, VideoPagesMapAlphaObjectsAndPlayfieldHalves) {
    struct Case {
        int page;
        u16 addr;
        u16* cell;
    };
    Case const cases[] = {
        {0, 0x2000, &board.alpha_ram[0]},     {0, 0x37FE, &board.alpha_ram[0xBFF]},
        {0, 0x3800, &board.mo_ram[0]},        {0, 0x3FFE, &board.mo_ram[0x3FF]},
        {2, 0x2002, &board.playfield_ram[0][1]}, {3, 0x3FFE, &board.playfield_ram[1][0xFFF]},
    };
    u16 v = 0x1111;
    for (Case const& c : cases) {
        // The same addresses from 0x2000 to 0x3FFF reach different RAM depending on the page, so
        // the page has to be chosen before the access.
        board.select_video_page(c.page);
        wr(c.addr, v);
        EXPECT_EQ(*c.cell, v);
        EXPECT_EQ(rd(c.addr), v);
        wr_even(c.addr, 0xEE);
        EXPECT_EQ(*c.cell, (v & 0xFF00) | 0xEE);
        // A new value per case, so that a cell left over from an earlier case cannot pass for a
        // fresh write.
        v = u16(v + 0x1111);
    }
    // Page 1 has no RAM behind it: reads give all ones and writes are dropped. The last check
    // finds alpha cell 0 still holding 0x11EE from the first case, so the write did not fall
    // through to page 0 either.
    board.select_video_page(1);
    u16 before = board.playfield_ram[0][0];
    wr(0x2000, 0x4242);
    EXPECT_EQ(rd(0x2000), 0xFFFF);
    EXPECT_EQ(board.playfield_ram[0][0], before);
    EXPECT_EQ(board.alpha_ram[0], 0x11EE);
}

TEST_F(BoardMap, InterruptFlagsTakeTheEnableBitAtTheirEvent) {
    board.select_video_page(0);
    wr_even(0x1600, 0x03);  // enable command taken and reply
    EXPECT_EQ(board.irq_enable, 0) << "applied only when the run stops";
    // The register write also asks the link to end the timeslice, so the run stops and the new
    // enable can be applied.
    EXPECT_EQ(link.end_timeslices, 1);
    board.apply_pending();
    EXPECT_EQ(board.irq_enable, 3);
    // -1 stands for "nothing pending", because 0 is itself a value that can be waiting, as used
    // further down.
    EXPECT_EQ(board.pending_irq_enable, -1);

    wr_even(0x1680, 0x42);
    // Reading the command is the event that raises the command-taken flag, and writing the reply
    // at 0x1874 raises the reply flag. Both enable bits are on, so lines becomes 0x03: bit 0 for
    // command taken, bit 1 for reply.
    EXPECT_EQ(board.sound_read(0x1860), 0x42);
    EXPECT_EQ(board.irq_command_taken, 1);
    board.sound_write(0x1874, 0x99);
    EXPECT_EQ(board.irq_reply, 1);
    EXPECT_EQ(link.lines, 0x03);

    // The reply read clears its flag whatever the lane.
    EXPECT_EQ(board.main_read16(0x1C00, 0xFF00), 0xFF99);
    EXPECT_EQ(board.irq_reply, 0);
    EXPECT_EQ(board.reply_pending, 0);
    EXPECT_EQ(link.lines, 0x01);

    // A pending 0 is applied too; the next command read then clears the stale flag.
    wr_even(0x1600, 0x00);
    board.apply_pending();
    EXPECT_EQ(board.irq_enable, 0);
    EXPECT_EQ(board.irq_command_taken, 1) << "changing the enable leaves the flags";
    board.sound_read(0x1860);
    EXPECT_EQ(board.irq_command_taken, 0);
    EXPECT_EQ(link.lines, 0);

    // Acknowledges act on the low lane only.
    board.irq_32v = board.irq_vblank = board.irq_command_taken = 1;
    wr_odd(0x15C1, 0xFF);
    EXPECT_EQ(board.irq_32v, 1);
    // The data is 0 in all three writes: the access itself acknowledges, not a bit in the value.
    wr_even(0x15C0, 0);
    wr_even(0x15E0, 0);
    wr_even(0x1580, 0);
    EXPECT_EQ(board.irq_32v + board.irq_vblank + board.irq_command_taken, 0);
    EXPECT_EQ(link.lines, 0);
}

TEST_F(BoardMap, SoundCommandLatchOverwritesAndDebugInjectionWaits) {
    std::vector<u8> seen;
    board.on_sound_command = [&](u8 c) { seen.push_back(c); };
    wr_even(0x1680, 0x10);
    wr_even(0x1680, 0x20);
    EXPECT_EQ(board.command_latch, 0x20);
    EXPECT_EQ(link.end_timeslices, 2);
    EXPECT_TRUE(link.nmi);
    // Injection is refused while a command waits, unlike the main CPU's write, which overwrites
    // it. The sound CPU has to read the latch first.
    EXPECT_FALSE(board.debug_send_sound(0x30));
    EXPECT_EQ(board.sound_read(0x1860), 0x20);
    EXPECT_FALSE(link.nmi);
    EXPECT_EQ(board.command_pending, 0);
    // A read with nothing pending still returns the last command and drops the NMI line.
    link.nmi = true;
    EXPECT_EQ(board.sound_read(0x186F), 0x20);
    EXPECT_FALSE(link.nmi);
    EXPECT_TRUE(board.debug_send_sound(0x30));
    EXPECT_EQ(link.end_timeslices, 2) << "injection does not end the slice";
    EXPECT_EQ(board.command_latch, 0x30);
    // The overwritten 0x10 was still reported, and the refused injection was not, so 0x30 appears
    // once.
    EXPECT_EQ(seen, (std::vector<u8>{0x10, 0x20, 0x30}));
}

TEST_F(BoardMap, SoundResetActsOnEdgesOnly) {
    // Moves the YM gain off its reset value, so that a reset of the chips can be seen in it.
    board.chips->mixer_w(0xFF);
    wr_even(0x15A0, 1);  // already held: nothing
    EXPECT_EQ(link.reset_calls, 0);
    EXPECT_EQ(board.chips->ym_gain, 1.0);
    wr_even(0x15A0, 0);
    EXPECT_EQ(link.reset_calls, 1);
    EXPECT_FALSE(link.reset_held);
    EXPECT_EQ(board.sound_reset_released, 1);
    // Cleared by hand so that a second release, if the next write wrongly caused one, would set it
    // again.
    board.sound_reset_released = 0;
    wr_even(0x15A0, 2);  // bit 0 still clear
    EXPECT_EQ(board.sound_reset_released, 0);
    wr_even(0x15A0, 1);
    EXPECT_TRUE(link.reset_held);
    EXPECT_EQ(board.chips->ym_gain, SoundChips::YM_GAIN_0) << "holding the CPU resets the chips";
}

TEST_F(BoardMap, ResetReloadsEepromAndKeepsVideoAndLatches) {
    // The pattern differs from zeroed memory and between neighbours. The last byte is 511 * 7 =
    // 3577, which is 249 as a u8.
    for (int i = 0; i < 512; i++) rom.eeprom[size_t(i)] = u8(i * 7);
    board.main_ram[5] = 1;
    board.sound_ram[5] = 1;
    board.palette_ram[3] = 0x1234;
    board.reply_latch = 0x77;
    board.command_pending = 1;
    board.irq_enable = 0xF;
    board.banks[1] = 5;
    // Moves the chips' clock away from 0, or the check after the reset would prove nothing.
    board.chips->sync(100000);
    board.reset();
    EXPECT_EQ(board.chips->cycle, 0u) << "the chips' clock restarts with the machine's count";
    EXPECT_EQ(board.main_ram[5], 0);
    EXPECT_EQ(board.sound_ram[5], 0);
    EXPECT_EQ(board.eeprom[511], u8(511 * 7));
    EXPECT_EQ(board.palette_ram[3], 0x1234);
    EXPECT_EQ(board.reply_latch, 0x77);
    EXPECT_EQ(board.command_pending, 0);
    EXPECT_EQ(board.irq_enable, 0);
    EXPECT_EQ(board.banks[1], 0);
    EXPECT_EQ(board.video_page, 3);
    EXPECT_TRUE(link.reset_held);
    // Clearing the enable is not enough: the link must also have been told that the interrupt
    // lines are down.
    EXPECT_EQ(link.line_changes.back().lines, 0);
}

TEST_F(BoardMap, ResetCopiesNoMoreEepromThanTheImageHolds) {
    rom.eeprom.assign(100, 0xAB);
    // A stale byte beyond the 100 that the image holds. Reset must clear it to 0, not leave it.
    board.eeprom[200] = 0x55;
    board.reset();
    EXPECT_EQ(board.eeprom[99], 0xAB);
    EXPECT_EQ(board.eeprom[100], 0);
    EXPECT_EQ(board.eeprom[200], 0);
    rom.eeprom.assign(4096, 0xCD);  // longer than the EEPROM: only 512 bytes are taken
    board.reset();
    EXPECT_EQ(board.eeprom[511], 0xCD);
}

TEST_F(BoardMap, SoundMapMirrorsRamAndEeprom) {
    rom.sound_rom[0x4000] = 0x4C;
    rom.sound_rom[0xFFFC] = 0x12;
    board.sound_write(0x0005, 0x5A);
    EXPECT_EQ(board.sound_read(0x2005), 0x5A);
    board.sound_write(0x2FFF, 0x77);
    EXPECT_EQ(board.sound_ram[0xFFF], 0x77);
    board.sound_write(0x1005, 0x33);
    EXPECT_EQ(board.sound_read(0x1205), 0x33);
    // RAM and EEPROM repeat 0x2000 higher, and the 512-byte EEPROM also repeats within its own
    // range: 0x3605 & 0x1FF is 5, the same byte as 0x1005.
    EXPECT_EQ(board.sound_read(0x3605), 0x33);
    EXPECT_EQ(board.eeprom[5], 0x33);
    EXPECT_EQ(board.sound_read(0x4000), 0x4C);
    EXPECT_EQ(board.sound_read(0xFFFC), 0x12);
    board.sound_write(0x5000, 0x99);
    EXPECT_EQ(rom.sound_rom[0x5000], 0);
    rom.sound_rom.resize(0x8000);
    EXPECT_EQ(board.sound_read(0xFFFC), 0) << "a short image reads 0 past its end";
}

TEST_F(BoardMap, SoundIoReadsInputsStatusAndFixedValues) {
    board.inputs.rotary_center = 0x21;
    board.inputs.rotary_steps = 0x43;
    EXPECT_EQ(board.sound_read(0x1810), 0x21);
    EXPECT_EQ(board.sound_read(0x1891), 0x43);  // I/O repeats every 0x80
    EXPECT_EQ(board.sound_read(0x1812), 0xFF);
    EXPECT_EQ(board.sound_read(0x1813), 0xFF);
    EXPECT_EQ(board.sound_read(0x1820), 0xFF);
    EXPECT_EQ(board.sound_read(0x1870), 0xFF);
    // Bits 4-7 are active-low inputs, 1 at rest. Bits 0-2 are status, 1 when set.
    EXPECT_EQ(board.sound_read(0x1840), 0xF0);
    struct Case {
        u8 Inputs::*field;
        u8 cleared;
    };
    Case const cases[] = {{&Inputs::self_test, 0x10}, {&Inputs::aux_input, 0x20},
                          {&Inputs::coin1, 0x40}, {&Inputs::coin2, 0x80}};
    for (Case const& c : cases) {
        board.inputs.*c.field = 1;
        EXPECT_EQ(board.sound_read(0x3840), 0xF0 & ~c.cleared);
        board.inputs.*c.field = 0;
    }
    board.command_pending = 1;
    board.reply_pending = 1;
    // Bit 0 is the waiting command and bit 1 the waiting reply. Both stay set below, where the
    // busy speech chip adds bit 2 and makes 0xF7.
    EXPECT_EQ(board.sound_read(0x184F), 0xF3);
    board.chips->tms_data_w(0x60);
    board.sound_write(0x1873, 0);  // strobe asserted: the speech chip is busy
    EXPECT_EQ(board.sound_read(0x1840), 0xF7);
}

TEST_F(BoardMap, PokeyPotInputsAreTheDipSwitches) {
    board.inputs.dsw0 = 0x3C;
    // The second chip's expected value below rests on this default. It differs from dsw0, so
    // swapped chips would fail.
    EXPECT_EQ(board.inputs.dsw1, 0x55);
    board.sound_write(0x180F, 0x03);  // SKCTL out of reset
    board.sound_write(0x183F, 0x03);
    EXPECT_EQ(board.sound_read(0x1808), 0x3C);
    EXPECT_EQ(board.sound_read(0x1838), 0x55);
}

TEST_F(BoardMap, SoundIoObserversSeeEachAccessOnce) {
    std::vector<std::pair<u16, u8>> writes, reads;
    board.on_sound_io_write = [&](u16 a, u8 v) {
        writes.push_back({a, v});
        // The write about to happen sets reply_pending, so finding 0 here proves the order of the
        // call.
        EXPECT_EQ(board.reply_pending, 0) << "called before the write takes effect";
    };
    board.on_sound_io_read = [&](u16 a, u8 v) { reads.push_back({a, v}); };
    board.sound_write(0x1874, 0x5A);
    board.sound_write(0x0010, 1);  // RAM: not I/O
    // The reply just written shows as bit 1 of the status, and the observer must be given this
    // same value.
    EXPECT_EQ(board.sound_read(0x1840), 0xF2);
    board.sound_read(0x0010);
    ASSERT_EQ(writes.size(), 1u);
    EXPECT_EQ(writes[0], (std::pair<u16, u8>{0x1874, 0x5A}));
    ASSERT_EQ(reads.size(), 1u);
    EXPECT_EQ(reads[0], (std::pair<u16, u8>{0x1840, 0xF2}));
}

TEST_F(BoardMap, SoundIoWritesReachTheirRegisters) {
    board.sound_periodic_irq();
    EXPECT_TRUE(link.irq);
    board.sound_write(0x1878, 0);
    EXPECT_FALSE(link.irq);

    board.sound_write(0x1874, 0x11);
    board.sound_write(0x1874, 0x22);  // no queue: the second overwrites the first
    EXPECT_EQ(board.main_read16(0x1C00, 0xFFFF), 0xFF22);

    // Full speech gain first, so that the write to 0x187E below can be seen to bring it back to
    // SPEECH_GAIN_0.
    board.sound_write(0x187A, 0xFF);
    EXPECT_EQ(board.chips->speech_gain, 1.0);
    board.sound_write(0x187C, 0x20);
    EXPECT_NEAR(board.chips->tms->clock, 833333.33, 0.01);
    board.sound_write(0x187E, 1);
    EXPECT_EQ(board.chips->sndrst, 1);
    EXPECT_EQ(board.chips->speech_gain, SoundChips::SPEECH_GAIN_0);
    board.sound_write(0x1870, 0xAB);
    EXPECT_EQ(board.chips->tms->data, 0xAB);
    // The strobe's level comes from the address, 0x1873 for low and 0x1872 for high. The data is 0
    // both times.
    board.sound_write(0x1873, 0);
    EXPECT_EQ(board.chips->tms->wsq_level, 0);
    board.sound_write(0x1872, 0);
    EXPECT_EQ(board.chips->tms->wsq_level, 1);
    board.sound_write(0x1850, 0x14);
    board.sound_write(0x1801, 0x1F);
    board.sound_write(0x1831, 0x1F);
    // All four counters end at 1, so the two POKEY writes, equal in value, went to separate chips.
    EXPECT_EQ(board.chips->write_counts[0], 1u);
    EXPECT_EQ(board.chips->write_counts[1], 1u);
    EXPECT_EQ(board.chips->write_counts[2], 1u);
    EXPECT_EQ(board.chips->write_counts[3], 1u);
    EXPECT_EQ(board.chips->pokeys[1].ch[0].audc, 0x1F);

    // A snapshot of the whole sound RAM. The three writes that follow hit I/O addresses with no
    // effect to show here, and must change neither RAM nor the reply latch, which still holds 0x22
    // although the main CPU has read it.
    u8 before[0x1000];
    std::copy(std::begin(board.sound_ram), std::end(board.sound_ram), before);
    board.sound_write(0x1876, 0xFF);
    board.sound_write(0x1820, 0xFF);
    board.sound_write(0x1860, 0xFF);
    EXPECT_TRUE(std::equal(std::begin(before), std::end(before), board.sound_ram));
    EXPECT_EQ(board.reply_latch, 0x22);
}

}  // namespace
