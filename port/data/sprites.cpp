// Sprite set loading: the ROM view, palettes, frame records, frame lookup and rendering.
//
// Where the sprite data lies (bank words for windows A / B):
//   list view    0x0000 / 0x0400  animation lists 0x4000-0x5BCB, object-type tables, play palettes
//   frame view   0x3000 / 0x3400  frame records at CPU 0x4000 + frame address
//   screen view  0x1800 / 0x1C00  screen palettes 0 and 1, the second player's palette
#include "data/sprites.h"

#include "board/board.h"
#include "data/leveldata.h"

#include <algorithm>
#include <map>

namespace sprites {

namespace {

RomView frame_view(RomSet const* rom) { return {rom, 0x3000, 0x3400}; }
RomView screen_view(RomSet const* rom) { return {rom, 0x1800, 0x1C00}; }

// Reads the 16 words of a palette stored from colour 15 down to colour 0.
void read_palette(RomView const& view, u16 address, u16* out) {
    // Colour 15 comes first in the image, so the word at `address` lands in out[15] and the one at
    // address + 30 in out[0].
    for (int k = 0; k < 16; ++k) out[15 - k] = view.w(static_cast<u16>(address + 2 * k));
}

// Parses the frame record at frame address `a`; false when there is no well-formed record.
bool parse_frame(RomView const& view, u16 a, Frame& frame) {
    // The two header bytes must both lie in the 0x4000-byte window, which makes 0x3FFE the last
    // address that gets past this test.
    if (a >= 0x3FFF) return false;
    auto byte = [&](int rel) { return view.b(static_cast<u16>(0x4000 + a + rel)); };
    u8 x = byte(0), mode = byte(1);
    if (mode & 0x78) return false;
    bool shared = mode & 0x80;
    int pos = 2;
    s8 shared_y = 0;
    if (shared) {
        if (a + 2 > 0x3FFF) return false;
        shared_y = static_cast<s8>(byte(2));
        pos = 3;
    }
    // Reset only after the header passes. A later failure leaves `frame` half filled, so callers
    // must use it only when the result is true.
    frame = Frame{};
    frame.address = a;
    frame.x = static_cast<s8>(x);
    frame.mode = mode;
    for (int i = 0;; ++i) {
        int need = shared ? 2 : 3;
        // Tests the column's last byte before reading any of it. Past 0x3FFF the CPU address would
        // reach 0x8000, which is fixed program and not frame data.
        if (a + pos + need - 1 > 0x3FFF) return false;
        s8 y = shared_y;
        if (!shared) y = static_cast<s8>(byte(pos++));
        u16 word = static_cast<u16>(byte(pos) | byte(pos + 1) << 8);
        pos += 2;
        Column c;
        c.x = frame.x + 16 * i;
        // With mode 1, y byte 16 and word 0x9005, bits 13-11 hold 2, giving 3 rows; y is -16 - 48
        // = -64, the bottom edge is -16, the picture is 0x805, and bit 15 ends the record.
        c.rows = ((word >> 11) & 7) + 1;
        c.y = -y - 16 * c.rows;
        c.picture = (word & 0x7FF) | (mode & 7) << 11;
        c.flip = word & 0x4000;
        frame.columns.push_back(c);
        if (word & 0x8000) break;
        // A sixteenth column without the last-column bit means this is no frame record. The limit
        // also stops a parse that runs through unrelated data.
        if (i == 15) return false;
    }
    frame.length = pos;
    frame.offset = static_cast<int>(view.offset(static_cast<u16>(0x4000 + a)));
    // Extreme start values let the first column set all four edges. At least one column exists
    // once the loop above has ended by its break.
    frame.left = frame.top = 1 << 30;
    frame.right = frame.bottom = -(1 << 30);
    for (Column const& c : frame.columns) {
        frame.left = std::min(frame.left, c.x);
        frame.top = std::min(frame.top, c.y);
        frame.right = std::max(frame.right, c.x + 16);
        frame.bottom = std::max(frame.bottom, c.y + 16 * c.rows);
    }
    return true;
}

}  // namespace

long bank_offset(u16 bank) { return LevelSet::rom_bank_offset(bank); }

long RomView::offset(u16 address) const {
    if (address >= 0x8000) return address;
    if (address >= 0x6000) return bank_offset(bank_b) + (address - 0x6000);
    if (address >= 0x4000) return bank_offset(bank_a) + (address - 0x4000);
    return -1;
}

u8 RomView::b(u16 address) const {
    if (address < 0x4000 || !rom) return 0;
    long o = offset(address);
    // The cast turns a negative offset into a huge number, so one comparison rejects it along with
    // offsets past the end.
    return static_cast<unsigned long>(o) < rom->main_rom.size() ? rom->main_rom[o] : 0;
}

u16 RomView::w(u16 address) const {
    // Each byte is mapped on its own, so a word at 0x5FFF takes its low byte from window A and its
    // high byte from window B.
    return static_cast<u16>(b(address) | b(static_cast<u16>(address + 1)) << 8);
}

char const* category_name(Category category) {
    // Indexed by the enum's value, so the names must stay in the order of Category, and the bound
    // 12 below must grow with them.
    static char const* const NAMES[] = {"skater", "helmet", "skateboard", "chaser", "vehicle",
                                        "person", "item",   "effect",     "sign",   "fixture",
                                        "screen", "blank",  "unused"};
    int i = static_cast<int>(category);
    return i >= 0 && i <= 12 ? NAMES[i] : "?";
}

char const* source_name(ObjectSource source) {
    static char const* const NAMES[] = {"town list", "town fixed", "stage list", "stage skaters",
                                        "screen"};
    int i = static_cast<int>(source);
    return i >= 0 && i <= 4 ? NAMES[i] : "?";
}

bool SpriteSet::load(RomSet const& set, std::string& err) {
    // Keeps a pointer, not a copy: `set` must outlive this object, since list_frames and other
    // later calls still read through it.
    rom = &set;
    if (set.main_rom.size() < 0x90000) {
        err = "main ROM image too small";
        return false;
    }
    RomView list = anim_view(), screen = screen_view(rom);
    for (int p = 0; p < 4; ++p) read_palette(list, static_cast<u16>(0x7F2C + 32 * p), play_palettes + 16 * p);
    // The copy must come before the two screen reads below, which replace palettes 0 and 1; screen
    // palettes 2 and 3 stay equal to the play palettes.
    std::copy(play_palettes, play_palettes + 64, screen_palettes);
    read_palette(screen, 0x7F0C, screen_palettes);
    read_palette(screen, 0x7F2C, player2_palette);
    read_palette(screen, 0x7F4C, screen_palettes + 16);
    decode_frames();
    if (frames.empty()) {
        err = "no sprite frames found";
        return false;
    }
    // Needs the sorted frames from decode_frames, because it looks up each address it finds with
    // frame().
    decode_types();
    name_frames();
    collect_animations();
    decode_objects();
    return true;
}

void SpriteSet::decode_frames() {
    RomView list = anim_view(), view = frame_view(rom);
    std::map<u16, u16> first;  // frame address -> first list word showing it
    Frame scratch;
    for (u32 p = ANIM_START; p < ANIM_END; p += 2) {
        u16 v = list.w(static_cast<u16>(p));
        // Jumps and list references are above 0x3FFF and drop out here. Words are scanned upward,
        // so the one kept for a frame is the lowest that shows it.
        if (v <= 0x3FFF && !first.count(v) && parse_frame(view, v, scratch))
            first.emplace(v, static_cast<u16>(p));
    }
    frames.clear();
    // The map yields addresses in ascending order, which the gap scan relies on when it takes the
    // next element as the end of a gap.
    for (auto const& [address, ref] : first) {
        Frame f;
        parse_frame(view, address, f);
        f.referenced = true;
        f.first_ref = ref;
        frames.push_back(std::move(f));
    }
    // Gap scan: records between referenced frames that no list shows. Three bytes just in
    // front of a frame are its velocity prefix, so a gap of exactly 3 is left alone.
    std::vector<Frame> found;
    for (size_t i = 0; i < frames.size(); ++i) {
        int u = frames[i].address + frames[i].length;
        int w = i + 1 < frames.size() ? frames[i + 1].address : 0x4000;
        while (u < w && w - u != 3) {
            Frame c;
            bool ok = parse_frame(view, static_cast<u16>(u), c) && u + c.length <= w;
            // When nothing parses at the gap's start, a velocity prefix may come first, so the
            // parse is tried again three bytes on. After a frame at 0x100 of length 5, that means
            // 0x105 and then 0x108.
            if (!ok && u + 3 < w)
                ok = parse_frame(view, static_cast<u16>(u + 3), c) && c.address + c.length <= w;
            if (!ok) break;
            bool zero = true;
            for (int k = 0; k < c.length && zero; ++k)
                zero = view.b(static_cast<u16>(0x4000 + c.address + k)) == 0;
            if (zero) break;
            // Continues right behind the record just found, so several records in one gap are
            // picked up in turn.
            u = c.address + c.length;
            found.push_back(std::move(c));
        }
    }
    // Added only after the scan, because growing `frames` during it would change the neighbours
    // that bound each gap.
    for (Frame& f : found) frames.push_back(std::move(f));
    // Restores the address order that the binary search in frame() depends on.
    std::sort(frames.begin(), frames.end(),
              [](Frame const& a, Frame const& b) { return a.address < b.address; });
}

RomView SpriteSet::anim_view() const { return {rom, 0x0000, 0x0400}; }

// The pointer refers into `frames` and goes stale when that vector is rebuilt or resized, as a new
// load does.
Frame const* SpriteSet::frame(u16 address) const {
    auto it = std::lower_bound(frames.begin(), frames.end(), address,
                               [](Frame const& f, u16 a) { return f.address < a; });
    return it != frames.end() && it->address == address ? &*it : nullptr;
}

Animation const* SpriteSet::animation(u16 address) const {
    auto it = std::lower_bound(animations.begin(), animations.end(), address,
                               [](Animation const& f, u16 a) { return f.address < a; });
    return it != animations.end() && it->address == address ? &*it : nullptr;
}

// Follows jumps but stops at a reference to another list, at a word already read, or outside the
// list area. A list of two frames that jumps back to its start gives two entries even when `max`
// is 10.
std::vector<u16> SpriteSet::list_frames(u16 start, int max, std::vector<u16>* words) const {
    std::vector<u16> out;
    if (words) words->clear();
    if (max <= 0) return out;
    RomView view = anim_view();
    std::vector<bool> visited(ANIM_END - ANIM_START);
    u16 a = start;
    for (long steps = 0; static_cast<int>(out.size()) < max;) {
        // The range test must come first, since it keeps the index into `visited` valid.
        if (a < ANIM_START || a >= ANIM_END || visited[a - ANIM_START]) break;
        visited[a - ANIM_START] = true;
        u16 w = view.w(a);
        if (w & 0x8000) {
            a = w & 0x7FFF;
        } else if (w > 0x3FFF) {
            break;
        } else {
            out.push_back(w);
            if (words) words->push_back(a);
            a = static_cast<u16>(a + 2);
        }
        // Jumps add no frame, so the words read are capped too: with `max` 1, four jumps in a row
        // end the walk with an empty result.
        if (++steps >= 4L * max) break;
    }
    return out;
}

u16 const* SpriteSet::palette_words(u8 kind, int index) const {
    if (kind == PALETTE_PLAYER2) return player2_palette;
    // The mask keeps the index within the four palettes, so 5 selects palette 1.
    return (kind == PALETTE_SCREEN ? screen_palettes : play_palettes) + 16 * (index & 3);
}

void SpriteSet::draw(GfxSet const& gfx, Frame const& frame, u32* pixels, int width, int height,
                     int ox, int oy, u16 const* palette) const {
    if (!palette) palette = palette_words(palette_kind(frame), frame.palette);
    u32 colours[16];
    for (int i = 0; i < 16; ++i) colours[i] = level_palette_rgb(palette[i]);
    for (Column const& c : frame.columns) {
        for (int r = 0; r < c.rows; ++r) {
            // Each picture takes 256 bytes, one per pixel. The number is cut to 13 bits, so the
            // row after picture 0x1FFF uses picture 0.
            size_t picture = static_cast<size_t>((c.picture + r) & 0x1FFF) * 256;
            if (picture + 256 > gfx.objects.size()) continue;  // graphics not decoded
            for (int py = 0; py < 16; ++py) {
                int y = oy + c.y + 16 * r + py;
                if (y < 0 || y >= height) continue;
                for (int px = 0; px < 16; ++px) {
                    int x = ox + c.x + px;
                    if (x < 0 || x >= width) continue;
                    // Flip mirrors the pixels inside a column: px 0 reads byte 15 of the row. The
                    // column's own position does not change.
                    u8 pen = gfx.objects[picture + 16 * py + (c.flip ? 15 - px : px)];
                    // Pen 15 is transparent and leaves the pixel as it was, which lets callers
                    // draw over existing content.
                    if (pen != 15) pixels[static_cast<size_t>(y) * width + x] = colours[pen & 15];
                }
            }
        }
    }
}

std::vector<u32> SpriteSet::render(GfxSet const& gfx, Frame const& frame, u16 const* palette) const {
    int w = frame.right - frame.left, h = frame.bottom - frame.top;
    if (w <= 0 || h <= 0) return {};
    std::vector<u32> pixels(static_cast<size_t>(w) * h, 0);
    // Shifting the origin by the box's corner puts its top left at pixel (0, 0); with left = -8,
    // ox is 8 and that column starts at x 0.
    draw(gfx, frame, pixels.data(), w, h, -frame.left, -frame.top, palette);
    // Swaps red and blue, so 0xFF112233 becomes 0xFF332211. Pixels not drawn are 0 and stay
    // transparent.
    for (u32& p : pixels) p = (p & 0xFF00FF00u) | ((p >> 16) & 0xFF) | ((p << 16) & 0xFF0000u);
    return pixels;
}

}  // namespace sprites
