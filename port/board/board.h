// The arcade board model that both rewritten CPU programs run against: memories, registers,
// the latches between the CPUs, interrupt lines, video rendering, palette and the sound chips.
// It never runs code: the runtime forwards memory accesses to it and it drives the CPUs
// through CpuLink.
#pragma once

#include "board/romzip.h"
#include "board/soundchips.h"
#include "board/types.h"

#include <functional>
#include <memory>
#include <vector>

// The twelve input bytes the shell writes before each frame. One-bit inputs hold 0 or 1 and
// read inverted (a closed switch reads 0).
struct Inputs {
    u8 coin1 = 0;          // sound status bit 6
    u8 coin2 = 0;          // sound status bit 7
    u8 aux_input = 0;      // sound status bit 5; nothing sets it
    u8 self_test = 0;      // main switch word bit 15, sound status bit 4
    u8 button1 = 0;        // main switch word bit 7
    u8 button2 = 0;        // main switch word bit 6
    u8 freeze = 0;         // main switch word bit 0
    u8 frame_step = 0;     // main switch word bit 2
    u8 rotary_center = 0;  // centre-mark counter, sound I/O 0x10
    u8 rotary_steps = 0;   // step counter, sound I/O 0x11
    u8 dsw0 = 0;           // DIP switches, pot input of POKEY 0
    u8 dsw1 = 0;           // DIP switches, pot input of POKEY 1
};

// How the board drives the two processors; the machine implements it.
class CpuLink {
public:
    virtual ~CpuLink() = default;
    // The main CPU's request lines: bit 0 command taken, 1 reply, 2 32V, 3 VBLANK.
    virtual void main_set_irq_lines(u8 lines) = 0;
    // Ends the main CPU's current run; the rest of its budget is given back.
    virtual void main_end_timeslice() = 0;
    // Level of the sound CPU's NMI line.
    virtual void sound_set_nmi(bool level) = 0;
    // Level of the sound CPU's IRQ line.
    virtual void sound_set_irq(bool level) = 0;
    // Reports the sound CPU's NMI line and its pending edge.
    virtual void sound_nmi_state(bool& line, bool& pending) const { line = pending = false; }
    // Sets the NMI line and pending edge back.
    virtual void restore_sound_nmi(bool line, bool pending) { (void)line; (void)pending; }
    // Level of the sound CPU's reset line (true = held).
    virtual void sound_set_reset(bool held) = 0;
    // Called before the main CPU touches what it shares with the sound CPU (the switch word's
    // latch flags, the reply latch, the command latch, the sound reset, the interrupt
    // acknowledge and enable): a sound CPU left behind catches up first.
    virtual void sound_catch_up() {}
};

// The ROM set's graphics at one byte per pixel.
struct GfxSet {
    static constexpr int TILE_COUNT = 8192;    // playfield, 8 x 8, values 0-15
    static constexpr int OBJECT_COUNT = 8192;  // motion objects, 16 x 16, values 0-15
    static constexpr int CHAR_COUNT = 1024;    // alphanumerics, 8 x 8, values 0-3

    std::vector<u8> tiles;    // tile t, row r, column c at t * 64 + r * 8 + c
    std::vector<u8> objects;  // picture p, row r, column c at p * 256 + r * 16 + c
    std::vector<u8> chars;    // character k, row r, column c at k * 64 + r * 8 + c

    // Sizes the three arrays, zeroes them and decodes the set's graphics; data missing from a
    // short image decodes as 0.
    void decode(RomSet const& set);
};

class Board {
public:
    static constexpr int WIDTH = 512;
    static constexpr int HEIGHT = 384;           // visible lines
    static constexpr int LINES_PER_FRAME = 416;  // 384-415 vertical blank
    static constexpr int MAP_CELLS = 128 * 64;   // playfield map, 128 columns by 64 rows

    int current_line = 0;
    u64 frame_number = 0;
    Inputs inputs;
    bool hide_playfield = false;
    bool hide_sprites = false;
    bool hide_text = false;
    bool record_tile_codes = false;
    bool hide_water = false;
    bool hide_bushes = false;
    std::function<void(u8)> on_sound_command;                    // each sound command latched
    std::function<void(u16, u16, u16)> on_palette_write;         // (addr, value, mask), after
    std::function<void(u16)> on_switch_read;                     // each switch-word read
    std::function<void(u16, u8)> on_sound_io_write;              // before it takes effect
    std::function<void(u16, u8)> on_sound_io_read;               // after it, with the value
    int video_page = 3;
    RomSet const* rom;
    CpuLink* link;
    GfxSet gfx;
    std::unique_ptr<SoundChips> chips;
    u8 main_ram[0x1000];
    u16 palette_ram[256];
    u16 palette_snapshot[256];
    u16 alpha_ram[0xC00];
    u16 mo_ram[0x400];
    u16 playfield_ram[2][0x1000];
    int ground_tile = -1;
    s32 ground_fill[MAP_CELLS];
    s32 shore_fill[MAP_CELLS];
    u8 hazard_pens[128];
    u8 ground_pens[128];
    u8 hazard_only_pens[128];
    bool ground_filled = false;
    u8 sound_ram[0x1000];
    u8 eeprom[512];
    int banks[2] = {0, 0};
    u16 hscroll = 0;
    u16 vscroll = 0;
    int hscroll_px = 0;
    int vscroll_offset = 0;
    int tile_banks[2] = {0, 0};
    int vscroll_latched = -1;
    u8 irq_enable = 0;
    int pending_irq_enable = -1;
    u8 irq_32v = 0;
    u8 irq_vblank = 0;
    u8 irq_reply = 0;
    u8 irq_command_taken = 0;
    u8 command_latch = 0;
    u8 reply_latch = 0;
    u8 command_pending = 0;
    u8 reply_pending = 0;
    u8 sound_reset_line = 1;
    u8 sound_reset_released = 0;
    int rendered_line = -1;
    int mo_last_x = 0;
    std::vector<u16> frame_buffer;  // palette index per pixel, 512 x 384, row-major
    std::vector<u16> mo_line;       // motion-object line buffer, 512
    std::vector<u16> tile_codes;    // playfield tile code per pixel while record_tile_codes

    // Builds the board on the set and the link: memories zero, graphics decoded, chips made.
    // Calls nothing on the link. The set and the link must outlive the board.
    Board(RomSet const& set, CpuLink& link);
    ~Board();
    Board(Board const&) = delete;
    Board& operator=(Board const&) = delete;

    // Board reset: RAMs cleared, EEPROM reloaded, registers and flags to their reset values,
    // sound CPU held in reset, chips reset.
    void reset();
    // Maps video page 0, 2 or 3 at main 0x2000-0x3FFF (other values map nothing).
    void select_video_page(int page);

    // Main-CPU read below 0x8000 (program image above); mask selects the byte lanes.
    u16 main_read16(u16 addr, u16 mask);
    // Main-CPU write; mask 0xFFFF word, 0x00FF even byte, 0xFF00 odd byte (in the high half).
    void main_write16(u16 addr, u16 value, u16 mask);
    // Applies an interrupt-enable value written during the current run.
    void apply_pending();
    // Injects a sound command; false (and nothing done) while a command waits.
    bool debug_send_sound(u8 command);
    // Bank number that a bank-select write of `value` selects.
    static int bank_from_word(u16 value);
    // The main-CPU switch word as the CPU reads it at 0x1800.
    u16 switch_word() const;

    // Sound-CPU read of any address.
    u8 sound_read(u16 addr);
    // Sound-CPU write of any address.
    void sound_write(u16 addr, u8 value);
    // Raises the sound CPU's periodic interrupt.
    void sound_periodic_irq();

    // Start of scanline 0-415: lazy rendering, the 32V and VBLANK events.
    void begin_line(int line);
    // Draws visible line 0-383 into frame_buffer; only through catch_up, which decodes the
    // motion-object chain for the lines it draws.
    void render_line(int line);
    // Draws every line after rendered_line up to `line` (at most 383).
    void catch_up(int line);

    // One palette word to 0xFFRRGGBB.
    static u32 raw_rgb(u16 word);
    // The frame in colours through the palette snapshot: 512 x 384 pixels, row-major.
    void frame_rgb(u32* out) const;

    // Event byte of a tile (18 water, 11 bush, 0 none); 0 beyond the image.
    int tile_event(int code) const;
    // Terrain byte of a tile; 0 beyond the image.
    int tile_terrain(int code) const;
    // True when the tile of a playfield word is plain ground.
    bool plain_floor(u16 word) const;
    // Chooses the ground tile from the cells in view (line 0 of every frame).
    void choose_ground();
    // Works out the replacement and shore words of every hidden region.
    void fill_ground();
    // The word drawn in place of hazard cell `cell`; a cell off the map has no fill of its own.
    int ground_for(int cell);
    // The shore word of cell `cell`, -1 none (and off the map).
    int shore_for(int cell);
    // Marks the pens of the word's tile in hazard_pens or ground_pens.
    void floor_pens(u16 word, bool hazard);

    // Playfield word of map cell `cell` (row * 128 + column).
    u16 playfield_word(int cell) const { return playfield_ram[cell >> 12][cell & 0xFFF]; }
    // Tile code of a playfield word through the tile banks.
    int tile_code(u16 word) const { return ((tile_banks[(word >> 10) & 1] << 10) & 0x1FFF) | (word & 0x3FF); }

private:
    // The motion-object chain as catch_up decodes it once for all the lines it draws, with the
    // entries that can reach each 16-line band of the screen, in chain order.
    struct MoEntry {
        s16 top, bottom;  // first line, one past the last
        s16 x;            // X as the walk leaves it (before the wrap); leading holds excepted
        u16 picture;      // first picture
        u16 pen_base;     // colour x 16 | priority << 12
        u8 position;      // place in the chain
        bool flip, lead;  // lead: a hold before any entry with its own X
    };
    struct MoChain {
        static constexpr int BANDS = HEIGHT / 16;
        MoEntry entries[256];
        int count = 0;
        int last_x = 0;  // X of the last entry, when any entry has its own X
        bool all_hold = false;
        u8 band[BANDS][256];
        int band_count[BANDS] = {};
    };
    MoChain mo_chain_;
    int mo_dirty_lo_ = 0, mo_dirty_hi_ = 0;  // columns of mo_line written on the last line
    void decode_mo_chain();
    void draw_playfield(int y, u16* row, u8* prio);
    bool draw_objects(int y);
    void merge_objects(u16* row, u8 const* prio);
    void draw_text(int y, u16* row);

    struct GroundWork;  // working tables of the ground fill, kept between frames
    struct GroundWorkDeleter {
        void operator()(GroundWork* w) const;
    };
    std::unique_ptr<GroundWork, GroundWorkDeleter> work_;
    GroundWork& work();
    void send_irq_lines();
    bool is_hazard(int code) const;
    u8 sound_io_read(u16 addr);
    void sound_io_write(u16 addr, u8 value);
};
