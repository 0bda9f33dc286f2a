// The game's sprites as the tools see them: frames, object types, animation lists, palettes and
// the objects placed on the maps, decoded from the main-CPU image, with frame rendering.
#pragma once

#include "board/romzip.h"
#include "board/types.h"

#include <string>
#include <utility>
#include <vector>

struct GfxSet;

namespace sprites {

// A read-only view of the main-CPU image as the CPU sees it with two given bank words:
//
//   CPU 0x0000-0x3FFF  RAM, palette, registers, video: no image byte (offset -1, reads 0)
//   CPU 0x4000-0x5FFF  window A: page of bank_a
//   CPU 0x6000-0x7FFF  window B: page of bank_b
//   CPU 0x8000-0xFFFF  fixed program: image offset = address
struct RomView {
    RomSet const* rom = nullptr;
    u16 bank_a = 0;
    u16 bank_b = 0;

    // Image offset a read of `address` reaches (not compared with the image size); -1 below 0x4000.
    long offset(u16 address) const;
    // Byte at `address`; 0 below 0x4000, without a ROM set, or past the end of the image.
    u8 b(u16 address) const;
    // Little-endian word at `address` (any alignment; address + 1 wraps within 16 bits).
    u16 w(u16 address) const;
};

// The animation-list area: CPU 0x4000 up to ANIM_END in the list view.
inline constexpr u16 ANIM_START = 0x4000;
inline constexpr u16 ANIM_END = 0x5BCC;

// The nine animation lists the game's code starts directly.
inline constexpr u16 CODE_LISTS[9] = {0x50FA, 0x576A, 0x5786, 0x578A, 0x57A8,
                                      0x57AA, 0x57AC, 0x571A, 0x5722};

// LevelSet::rom_bank_offset widened to 64 bits.
long bank_offset(u16 bank);

enum class Category : int {
    Skater, Helmet, Skateboard, Chaser, Vehicle, Person, Item, Effect, Sign, Fixture, Screen,
    Blank, NotUsed,
};

enum class ObjectSource : int { TownList, TownFixed, StageList, StageSkaters, Screen };

// Word of a category ("skater", ..., "unused"); "?" for any other value.
char const* category_name(Category category);
// Word of an object source ("town list", ..., "screen"); "?" for any other value.
char const* source_name(ObjectSource source);

// One 16-pixel-wide column of a frame: `rows` pictures stacked downward from `picture`.
struct Column {
    int x = 0;
    int y = 0;
    int picture = 0;
    int rows = 0;
    bool flip = false;
};

// One sprite frame. Its record at frame address a (CPU 0x4000 + a with banks 0x3000 / 0x3400):
//
//   +0  x (signed): left edge of the first column
//   +1  mode: bit 7 one shared y byte follows; bits 3-6 zero; bits 0-2 picture bits 11-13
//   +2  shared y (signed), only with mode bit 7
//   then per column: [y byte without mode bit 7], column word (little-endian)
//       15 last column | 14 flip | 13-11 rows - 1 | 10-0 picture bits 0-10
//   A column's bottom edge is at -y; 1 to 16 columns.
struct Frame {
    u16 address = 0;
    int offset = 0;    // image offset of the record
    int length = 0;    // bytes of the record
    s8 x = 0;
    u8 mode = 0;
    std::vector<Column> columns;
    int left = 0, top = 0, right = 0, bottom = 0;  // box around the origin; right, bottom exclusive
    bool has_velocity = false;  // the three bytes in front of the record are a velocity
    u8 velocity[3] = {};
    bool referenced = false;    // shown by a word of the animation-list area
    u16 first_ref = 0;          // address of the first list word showing it; 0 for gap frames
    Category category = Category::NotUsed;
    std::string name;
    int palette = 0;            // 0-3 within the palettes `screen` chooses
    bool screen = false;        // true: screen_palettes, false: play_palettes
    std::vector<int> types;     // object types whose lists reach the frame, ascending
};

// Palette kinds a frame can be drawn in: the play palettes, the screen palettes and the second
// player's palette. A frame record only ever chooses the first two; the game switches a
// skater to the second player's palette at run time.
inline constexpr u8 PALETTE_PLAY = 0, PALETTE_SCREEN = 1, PALETTE_PLAYER2 = 2;

// The kind of palette the frame's own record chooses.
inline u8 palette_kind(Frame const& frame) { return frame.screen ? PALETTE_SCREEN : PALETTE_PLAY; }

// One animation list of the list area (CPU 0x4000-0x5BCB with banks 0x0000 / 0x0400):
//   0x0000-0x3FFF  a step showing that frame address
//   bit 15 set     a jump to word & 0x7FFF
//   0x4000-0x7FFF  a reference to another list
struct Animation {
    u16 address = 0;
    std::vector<u16> frames;
    int loop = -1;        // step the closing jump returns to; -1 none
    u16 next = 0;         // where a closing jump that is not a loop leads; 0 none
    int step_frames = 0;  // video frames per step; 0 = timed by the game's code
    std::string name;
};

// A named stretch of the animation-list area.
struct AnimRange {
    u16 start = 0;
    u16 end = 0;
    Category category = Category::NotUsed;
    char const* name = "";
    int palette = 0;
    int directions = 0;   // list words that make one set of directions; 0 none
    bool screen = false;  // frames use screen_palettes
};

// The named ranges of the list area, in address order (built once).
std::vector<AnimRange> const& anim_ranges();

// One of the 101 object types.
struct ObjectType {
    int number = 0;
    std::string name;
    Category category = Category::NotUsed;
    u8 flags = 0;          // bit 7 list mode, bit 6 no sprite pieces, bits 4-5 palette
    u8 move_flags = 0;     // bit 0: frames carry a velocity prefix
    u8 byte_623f = 0;
    u8 step_frames = 0;
    u8 piece_count = 0;
    u8 effect_sound = 0;
    int palette = 0;
    s16 x_offset = 0;      // 1/64 pixel
    s16 y_offset = 0;
    u16 anim_table = 0;    // direction table, or in list mode one list
    u16 start_anim = 0;
    u16 word_6110 = 0;
    bool directional = false;
    u16 dir_lists[16] = {};
    u16 dir_anims[16] = {};
    int dir_frames[16] = {};
    u16 dir_frame_words[16] = {};  // address of the list word holding dir_frames[k]; 0 none
    int frame = -1;        // list mode: first step's frame address; -1 none
    std::vector<u16> frames;  // decoded frames the type's lists reach, ascending
};

// One object placed on a map.
struct MapObject {
    ObjectSource source = ObjectSource::TownList;
    int list = 0;          // stage 1-7 for stage lists and skaters
    int index = 0;
    int level = 0;         // screen objects: 5 or 6
    int type = 0;
    u16 cell = 0;          // 15 unused | 14-9 place in cell | 8-4 cell x | 3-0 cell y
    bool town = false;     // looked up in the town tables
    int cell_x = 0, cell_y = 0, place_in_cell = 0;
    int definition = -1;
    u32 world_x = 0, world_y = 0;  // 16-bit world words, 64 units a pixel
    double x = 0, y = 0;           // map pixels, y downward
    int direction = -1;
    u16 animation = 0;
    int frame = -1;
    u32 rom_offset = 0xFFFFFFFF;
    std::string note;
};

// One editable object list: the town list or a stage list.
struct ObjectList {
    ObjectSource source = ObjectSource::TownList;
    int stage = 0;
    u16 address = 0;       // CPU address in window B (bank 0x0400)
    u32 rom_offset = 0;
    int capacity = 0;      // entries when decoded
    bool terminated = true;  // false: cut at the entry limit, no 0xFFFF read; no room for one
    std::vector<std::pair<u16, u16>> entries;  // {type, cell word}
};

// A cell definition: a position in the cell and, for stage definitions, a route record.
struct Definition {
    int index = -1;
    u16 x = 0, y = 0;
    u8 place_byte = 0;
    bool has_route = false;
    u16 route_cell[2] = {};
    u8 route_dir[2] = {};
    u8 route_arg[2] = {};
    u32 x_at = 0, y_at = 0;  // image offsets of the two words
};

struct GateRecord {
    u16 cell = 0;
    int closed_type = 0;
    int open_type = 0;
    int number = 0;
    bool ticket = false;
};

class SpriteSet {
public:
    // Bytes to write into the main image.
    struct Patch {
        u32 rom_offset = 0;
        std::vector<u8> bytes;
    };

    std::vector<Frame> frames;
    std::vector<Animation> animations;
    std::vector<ObjectType> types;
    u16 play_palettes[64] = {};
    u16 screen_palettes[64] = {};
    u16 player2_palette[16] = {};
    std::vector<MapObject> map_objects;
    std::vector<GateRecord> gates;
    std::vector<ObjectList> object_lists;
    int stage_count = 7;
    RomSet const* rom = nullptr;

    // Decodes everything from `set`'s main image. False with "main ROM image too small" or "no
    // sprite frames found".
    bool load(RomSet const& set, std::string& err);
    // The steps of load, in order.
    void decode_frames();
    void decode_types();
    void name_frames();
    void collect_animations();
    void decode_objects();

    // The view of the animation lists and the object tables: banks 0x0000 / 0x0400.
    RomView anim_view() const;
    // The frame or animation at `address`; null when there is none.
    Frame const* frame(u16 address) const;
    Animation const* animation(u16 address) const;
    // At most `max` frame addresses of the list at `start`, in showing order; the address of
    // each word read into `words` when given.
    std::vector<u16> list_frames(u16 start, int max, std::vector<u16>* words = nullptr) const;
    // The 16 colour words of palette `index` (0-3) of a kind; the second player's palette for
    // PALETTE_PLAYER2 whatever the index, the play palettes for an unknown kind.
    u16 const* palette_words(u8 kind, int index) const;
    // Draws `frame` with its origin at (ox, oy) into `width` x `height` 0xFFRRGGBB pixels;
    // `palette` (16 words) null means the frame's own.
    void draw(GfxSet const& gfx, Frame const& frame, u32* pixels, int width, int height, int ox,
              int oy, u16 const* palette) const;
    // The frame's box as 0xAABBGGRR pixels (transparent 0); empty for an empty or negative box.
    std::vector<u32> render(GfxSet const& gfx, Frame const& frame, u16 const* palette = nullptr) const;

    // Map objects and object lists.
    Definition definition(int index) const;
    // First definition number and count of a cell; first -1, count 0 when it has none.
    void cell_definitions(int cell_x, int cell_y, bool town, int& first, int& count) const;
    // Map pixel position of a cell word's definition plus the type's offsets; false (x, y
    // untouched) when the cell has no definition.
    bool descriptor_position(u16 cell, bool town, int type, double& x, double& y) const;
    // The cell and definition words of a map pixel position (the inverse of the above).
    void map_to_cell(double x, double y, int type, int& cell_x, int& cell_y, u16& x_word,
                     u16& y_word) const;
    // A map object for a list entry, with position, animation, first frame and note.
    MapObject place(ObjectSource source, int list, int index, int type, u16 cell, bool town,
                    u32 rom_offset) const;
    // Appends the patches that write `lists` back; false with `error` when a list does not fit
    // or, applied to a copy of the image, the patches would not read back as `lists` through
    // the game's pointers (nothing is then appended).
    bool encode_lists(std::vector<ObjectList> const& lists, std::vector<Patch>& out,
                      std::string& error) const;
    // The two patches that move definition `index` to (x, y); empty for an invalid index.
    std::vector<Patch> encode_definition_position(int index, u16 x, u16 y) const;

private:
    bool encode_lists_unchecked(std::vector<ObjectList> const& lists, std::vector<Patch>& out,
                                std::string& error) const;
    // Empty when the patches of `out` from `first` on read back as `lists`, else the error.
    std::string check_lists(std::vector<ObjectList> const& lists, std::vector<Patch> const& out,
                            size_t first) const;
};

}  // namespace sprites
