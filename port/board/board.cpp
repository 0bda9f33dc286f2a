// Board construction and reset, the main-CPU map with its registers, the interrupt lines,
// the latches between the CPUs and the sound-CPU map.
#include "board/board.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr u16 SWITCH_FIXED = 0x7F0A;  // bits 1, 3 and 8-14 always read 1
constexpr int MO_LINK_WORD = 0xC03;   // page 0 word of motion-object entry 0's link

}  // namespace

Board::Board(RomSet const& set, CpuLink& cpu_link)
    : rom(&set), link(&cpu_link), chips(std::make_unique<SoundChips>()),
      frame_buffer(size_t(WIDTH) * HEIGHT, 0), mo_line(WIDTH, 0xFFFF),
      tile_codes(size_t(WIDTH) * HEIGHT, 0) {
    inputs.dsw1 = 0x55;
    std::memset(main_ram, 0, sizeof main_ram);
    std::memset(palette_ram, 0, sizeof palette_ram);
    std::memset(palette_snapshot, 0, sizeof palette_snapshot);
    std::memset(alpha_ram, 0, sizeof alpha_ram);
    std::memset(mo_ram, 0, sizeof mo_ram);
    std::memset(playfield_ram, 0, sizeof playfield_ram);
    std::fill(std::begin(ground_fill), std::end(ground_fill), -1);
    std::fill(std::begin(shore_fill), std::end(shore_fill), -1);
    std::memset(hazard_pens, 0, sizeof hazard_pens);
    std::memset(ground_pens, 0, sizeof ground_pens);
    std::memset(hazard_only_pens, 0, sizeof hazard_only_pens);
    std::memset(sound_ram, 0, sizeof sound_ram);
    std::memset(eeprom, 0, sizeof eeprom);
    gfx.decode(set);
}

Board::~Board() = default;

void Board::reset() {
    std::memset(main_ram, 0, sizeof main_ram);
    std::memset(sound_ram, 0, sizeof sound_ram);
    // The image is copied only as far as it goes; the rest of the EEPROM stays clear.
    std::memset(eeprom, 0, sizeof eeprom);
    std::memcpy(eeprom, rom->eeprom.data(), std::min(rom->eeprom.size(), sizeof eeprom));
    pending_irq_enable = -1;
    irq_32v = irq_vblank = irq_reply = irq_command_taken = 0;
    irq_enable = 0;
    video_page = 3;
    command_pending = reply_pending = 0;
    banks[0] = banks[1] = 0;
    sound_reset_line = 1;
    link->sound_set_reset(true);
    chips->reset();
    // The machine's sound cycle count restarts at 0 with its reset; the chips follow it, or
    // they would stay silent until the new count passed the old one.
    chips->rebase(0);
    link->main_set_irq_lines(0);
    current_line = 0;
    rendered_line = -1;
    frame_number = 0;
}

void Board::select_video_page(int page) { video_page = page; }

void Board::send_irq_lines() {
    link->main_set_irq_lines(u8(irq_vblank << 3 | irq_32v << 2 | irq_reply << 1 | irq_command_taken));
}

// Bank select, 0x1400 (window A) / 0x1402 (window B), the whole word written:
//   fedcba9876543210
//   ------xxxxxxxxxx  bank bits 6-15 (any of them set puts the window outside the image)
//   -----x----------  NOT bank bit 2        ---x------------  bank bit 0
//   ----x-----------  NOT bank bit 3        --x-------------  bank bit 1
//   xx--------------  bank bits 4-5
// The window shows image offset ((bank + 8) << 13) + (address & 0x1FFF).
int Board::bank_from_word(u16 d) {
    int y = ((d >> 10) ^ 3) & 0x3F;
    int p = (y & 0x30) | ((y & 1) << 2) | ((y & 2) << 2) | ((y >> 2) & 1) | ((y >> 2) & 2);
    return ((d & 0x3FF) << 6) + p;
}

// Switch word, 0x1800:
//   fedcba9876543210
//   x---------------  NOT self_test          -------------x--  NOT frame_step
//   -xxxxxxx----x-x-  always 1               ---------------x  NOT freeze
//   --------x-------  NOT button1            ----------x-----  command_pending
//   ---------x------  NOT button2            -----------x----  reply_pending
u16 Board::switch_word() const {
    u16 w = SWITCH_FIXED;
    if (!inputs.freeze) w |= 0x0001;
    if (!inputs.frame_step) w |= 0x0004;
    if (reply_pending) w |= 0x0010;
    if (command_pending) w |= 0x0020;
    if (!inputs.button2) w |= 0x0040;
    if (!inputs.button1) w |= 0x0080;
    if (!inputs.self_test) w |= 0x8000;
    return w;
}

// Main-CPU map below 0x8000 (the runtime serves the program image above):
//   0x0000-0x0FFF RAM                     0x1800-0x1BFF switch word (read)
//   0x1000-0x13FF palette (0x1200 mirror)  0x1C00-0x1FFF reply latch (read)
//   0x1400-0x147F bank select A / B        0x2000-0x3FFF video page 0, 2 or 3
//   0x1580 ack command taken              0x4000-0x5FFF window A
//   0x15A0 sound-CPU reset (bit 0)         0x6000-0x7FFF window B
//   0x15C0 ack 32V   0x15E0 ack VBLANK
//   0x1600 interrupt enable (at the end of the run)
//   0x1680 sound command  0x1700 horizontal scroll  0x1780 vertical scroll
u16 Board::main_read16(u16 addr, u16 mask) {
    (void)mask;
    if (addr < 0x1000) {
        unsigned a = addr & 0xFFE;
        return u16(main_ram[a] | main_ram[a + 1] << 8);
    }
    if (addr < 0x1400) return palette_ram[(addr >> 1) & 0xFF];
    if (addr < 0x1800) return 0xFFFF;
    if (addr < 0x2000) link->sound_catch_up();
    if (addr < 0x1C00) {
        u16 w = switch_word();
        if (on_switch_read) on_switch_read(w);
        return w;
    }
    if (addr < 0x2000) {
        irq_reply = 0;
        send_irq_lines();
        reply_pending = 0;
        return u16(0xFF00 | reply_latch);
    }
    if (addr < 0x4000) {
        unsigned w = (addr - 0x2000u) >> 1;
        switch (video_page) {
        case 0: return w < 0xC00 ? alpha_ram[w] : mo_ram[w - 0xC00];
        case 2: return playfield_ram[0][w];
        case 3: return playfield_ram[1][w];
        default: return 0xFFFF;
        }
    }
    std::vector<u8> const& image = rom->main_rom;
    size_t o;
    if (addr < 0x8000)
        o = (size_t(banks[(addr >> 13) & 1]) + 8) << 13 | (addr & 0x1FFF);
    else
        o = addr;
    // Byte by byte, as the tools read the image: a level mod may end it on an odd offset, and
    // the last byte of its block data must not read as 0.
    auto at = [&](size_t k) { return k < image.size() ? image[k] : u8(0); };
    return u16(at(o) | at(o + 1) << 8);
}

void Board::main_write16(u16 addr, u16 value, u16 mask) {
    auto merge = [&](u16 old) { return u16((value & mask) | (old & ~mask)); };
    bool low = (mask & 0x00FF) != 0;
    if (addr < 0x1000) {
        unsigned a = addr & 0xFFE;
        if (mask & 0x00FF) main_ram[a] = u8(value);
        if (mask & 0xFF00) main_ram[a + 1] = u8(value >> 8);
        return;
    }
    if (addr < 0x1400) {
        u16& p = palette_ram[(addr >> 1) & 0xFF];
        p = merge(p);
        if (on_palette_write) on_palette_write(addr, value, mask);
        return;
    }
    if (addr < 0x1480) {
        banks[(addr >> 1) & 1] = bank_from_word(value);
        return;
    }
    if (addr < 0x1580) return;
    if (addr < 0x1700 && !low) return;
    if (addr < 0x1700) link->sound_catch_up();
    if (addr < 0x15A0) {
        irq_command_taken = 0;
        send_irq_lines();
    } else if (addr < 0x15C0) {
        u8 b = value & 1;
        if (b == sound_reset_line) return;
        sound_reset_line = b;
        link->sound_set_reset(b != 0);
        if (b)
            chips->reset();
        else
            sound_reset_released = 1;
    } else if (addr < 0x15E0) {
        irq_32v = 0;
        send_irq_lines();
    } else if (addr < 0x1600) {
        irq_vblank = 0;
        send_irq_lines();
    } else if (addr < 0x1680) {
        pending_irq_enable = value & 0xFF;
        link->main_end_timeslice();
    } else if (addr < 0x1700) {
        command_latch = u8(value);
        command_pending = 1;
        link->sound_set_nmi(true);
        if (on_sound_command) on_sound_command(command_latch);
        link->main_end_timeslice();
    } else if (addr < 0x1780) {
        u16 n = merge(hscroll);
        if (n != hscroll) catch_up(std::min(current_line, HEIGHT - 1));
        hscroll = n;
        hscroll_px = n >> 6;
        tile_banks[0] = n & 0xF;
    } else if (addr < 0x1800) {
        u16 n = merge(vscroll);
        if (n != vscroll) catch_up(std::min(current_line, HEIGHT - 1));
        if (n & 0x10)
            vscroll_latched = n >> 6;
        else
            vscroll_offset = (n >> 6) - current_line;
        vscroll = n;
        tile_banks[1] = n & 0xF;
    } else if (addr < 0x2000) {
        return;  // no watchdog is modelled
    } else if (addr < 0x4000) {
        unsigned w = (addr - 0x2000u) >> 1;
        u16* cell;
        switch (video_page) {
        case 0:
            if (w == MO_LINK_WORD) catch_up(std::min(current_line, HEIGHT - 1));
            cell = w < 0xC00 ? &alpha_ram[w] : &mo_ram[w - 0xC00];
            break;
        case 2: cell = &playfield_ram[0][w]; break;
        case 3: cell = &playfield_ram[1][w]; break;
        default: return;
        }
        *cell = merge(*cell);
    }
}

void Board::apply_pending() {
    if (pending_irq_enable >= 0) {
        irq_enable = u8(pending_irq_enable);
        pending_irq_enable = -1;
    }
}

bool Board::debug_send_sound(u8 command) {
    link->sound_catch_up();
    if (command_pending) return false;
    command_latch = command;
    command_pending = 1;
    link->sound_set_nmi(true);
    if (on_sound_command) on_sound_command(command);
    return true;
}

// Sound-CPU map (first match wins):
//   a >= 0x4000               program image (writes ignored)
//   (a & 0xDFFF) <  0x1000    RAM, sound_ram[a & 0xFFF] (mirror at 0x2000)
//   (a & 0xD9FF) in 0x1000-0x11FF  EEPROM, eeprom[a & 0x1FF]
//   (a & 0xD800) == 0x1800    I/O, register a & 0x7F
u8 Board::sound_read(u16 a) {
    if (a >= 0x4000) return a < rom->sound_rom.size() ? rom->sound_rom[a] : 0;
    if ((a & 0xDFFF) < 0x1000) return sound_ram[a & 0xFFF];
    if ((a & 0xD800) != 0x1800) return eeprom[a & 0x1FF];
    if (!on_sound_io_read) return sound_io_read(a);
    // Set aside during the read, so that a read nested in it does not report twice; called
    // through the local copy, which stays alive whatever the observer does to the member.
    auto observer = std::move(on_sound_io_read);
    on_sound_io_read = nullptr;
    u8 v = sound_io_read(a);
    on_sound_io_read = observer;
    observer(a, v);
    return v;
}

void Board::sound_write(u16 a, u8 value) {
    if (a >= 0x4000) return;
    if ((a & 0xDFFF) < 0x1000) {
        sound_ram[a & 0xFFF] = value;
    } else if ((a & 0xD800) != 0x1800) {
        eeprom[a & 0x1FF] = value;
    } else {
        if (on_sound_io_write) on_sound_io_write(a, value);
        sound_io_write(a, value);
    }
}

// Sound status, I/O 0x40:
//   76543210
//   -------x command_pending     ----x--- 0
//   ------x- reply_pending       ---x---- NOT self_test
//   -----x-- speech chip busy    --x----- NOT aux_input
//                                -x------ NOT coin1     x------- NOT coin2
u8 Board::sound_io_read(u16 addr) {
    int r = addr & 0x7F;
    switch (r >> 4) {
    case 0: return chips->pokey_read(0, r & 0xF, inputs.dsw0);
    case 1:
        switch (r & 3) {
        case 0: return inputs.rotary_center;
        case 1: return inputs.rotary_steps;
        default: return 0xFF;
        }
    case 2: return 0xFF;
    case 3: return chips->pokey_read(1, r & 0xF, inputs.dsw1);
    case 4: {
        u8 s = u8(command_pending | reply_pending << 1 | (chips->tms_readyq() ? 4 : 0));
        if (!inputs.self_test) s |= 0x10;
        if (!inputs.aux_input) s |= 0x20;
        if (!inputs.coin1) s |= 0x40;
        if (!inputs.coin2) s |= 0x80;
        return s;
    }
    case 5: return chips->ym_read(r & 1);
    case 6:
        irq_command_taken = irq_enable & 1;
        send_irq_lines();
        command_pending = 0;
        link->sound_set_nmi(false);
        return command_latch;
    default: return 0xFF;
    }
}

// Sound I/O writes: 0x00 POKEY 0, 0x30 POKEY 1, 0x50/0x51 YM2151 address/data, and by
// r & 0x0E of 0x70-0x7F: 0 speech data, 2 speech strobe (0x1872 released, 0x1873 asserted),
// 4 reply, 6 nothing, 8 periodic interrupt ack, A mixer, C speech clock switch, E chip reset.
void Board::sound_io_write(u16 addr, u8 value) {
    int r = addr & 0x7F;
    switch (r >> 4) {
    case 0: chips->pokey_write(0, r & 0xF, value); return;
    case 3: chips->pokey_write(1, r & 0xF, value); return;
    case 5: chips->ym_write(r & 1, value); return;
    case 7: break;
    default: return;
    }
    switch (r & 0x0E) {
    case 0x0: chips->tms_data_w(value); break;
    case 0x2: chips->tms_wsq_w((addr & 1) ? 0 : 1); break;
    case 0x4:
        irq_reply = (irq_enable >> 1) & 1;
        send_irq_lines();
        reply_latch = value;
        reply_pending = 1;
        break;
    case 0x6: break;
    case 0x8: link->sound_set_irq(false); break;
    case 0xA: chips->mixer_w(value); break;
    case 0xC: chips->switch_w(value); break;
    default: chips->sndrst_w(value); break;
    }
}

void Board::sound_periodic_irq() { link->sound_set_irq(true); }
