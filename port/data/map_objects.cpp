// Map objects: the town's and the attract screens' placed objects, cell definitions, and the
// encoding of edited object lists and definition positions.
//
// Cell word: 15 unused | 14-9 place in the cell | 8-4 cell x | 3-0 cell y; the cell number is
// the low nine bits. A cell spans 0x4000 world units (256 pixels) each way; a definition's x
// counts from the cell's left edge, its y upward from the cell's bottom edge.
//
// Tables (CPU addresses; banks A / B):
//   definitions  0x1000 / 0x1400   town cell starts 0x7D00 + 2 cell (from 824), stage cell starts
//                                  0x7A00 + 2 cell (from 0); bit 15: none. x words 0x4AC0 + 2i,
//                                  y words 0x5580 + 2i, bytes 0x4560 + i (i = 0-1375); route
//                                  records 0x6040 + 8i (i = 0-823): 2 x {cell, direction, arg}
//   objects      0x0000 / 0x0400   town list 0x6696 ({type, cell}, ends at type 0xFFFF, 64 at
//                                  most); town fixed objects: types 0x70E4 + i, cells 0x70E8 +
//                                  2i; stage skater cells 0x7084 + 8k + 2j, k = F:FDE3 + s;
//                                  stage list pointers 0x6B9E + 2s (128 entries at most); park
//                                  gates 0x70C4 / 0x70D4 / 0x70DC; ticket gates 0x70AA / 0x70BB
//                                  / 0x70BF; screen objects 0x7D94 type, 0x7D9A animation,
//                                  0x7DA4 x, 0x7DAE y; counts F:FF2A (screen 5), F:FF2B (6)
#include "data/sprites.h"

#include "data/leveldata.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>

namespace sprites {

namespace {

// The tables lie end to end, and the counts follow from their addresses: 1376 bytes from 0x4560
// end at 0x4AC0, 1376 words from there end at 0x5580, and 1376 more end at 0x6040, where the route
// records begin.
constexpr int DEFINITIONS = 1376;
// The 824 route records of 8 bytes run from 0x6040 to 0x7A00, where the stage cell starts begin.
// Town cell starts count from this number, so a town start of 0 means definition 824.
constexpr int STAGE_DEFINITIONS = 824;
constexpr int TOWN_LIST_LIMIT = 64;
constexpr int STAGE_LIST_LIMIT = 128;

constexpr char const* NO_DEFINITION =
    "cell without definition: the game does not place it (F:CE24 refuses it)";

RomView definition_view(RomSet const* rom) { return {rom, 0x1000, 0x1400}; }

// Returns the raw word: callers test bit 15 before using it as a start, and add STAGE_DEFINITIONS
// themselves for a town cell.
u16 cell_start(RomView const& view, bool town, int cell) {
    return view.w(static_cast<u16>((town ? 0x7D00 : 0x7A00) + 2 * cell));
}

u32 offset_u32(long offset) { return static_cast<u32>(offset); }

// A list's bytes: {type, cell} pairs, then 0xFFFF unless `room` (bytes) leaves no space for it.
std::vector<u8> encode_entries(std::vector<std::pair<u16, u16>> const& entries, size_t room) {
    // Words go out low byte first, so the entry {0x0001, 0x0203} becomes 01 00 03 02.
    std::vector<u8> out;
    for (auto const& [type, cell] : entries)
        out.insert(out.end(), {static_cast<u8>(type), static_cast<u8>(type >> 8),
                               static_cast<u8>(cell), static_cast<u8>(cell >> 8)});
    // With a room of 14 bytes, three entries still get their 0xFFFF. With 12 bytes they fill the
    // space and get none, while two entries are closed in either case.
    if (out.size() + 2 <= room) out.insert(out.end(), {0xFF, 0xFF});
    return out;
}

// Bytes a decoded list may occupy: its entries and, when it had one, its terminator.
size_t list_room(ObjectList const& decoded) {
    return 4 * static_cast<size_t>(decoded.capacity) + (decoded.terminated ? 2 : 0);
}

using Entries = std::vector<std::pair<u16, u16>>;

// The {type, cell} entries of the list at `address`, up to its 0xFFFF or `limit` entries;
// `terminated` tells whether a 0xFFFF ends it, also one that follows right after the limit.
Entries read_entries(RomView const& view, u16 address, int limit, bool& terminated) {
    Entries entries;
    terminated = false;
    for (int n = 0; n < limit && !terminated; ++n) {
        u16 a = static_cast<u16>(address + 4 * n);
        u16 type = view.w(a);
        // 0xFFFF ends the list only where a type is expected; the same value in a cell word is
        // kept as data.
        if (type == 0xFFFF)
            terminated = true;
        else
            entries.emplace_back(type, view.w(static_cast<u16>(a + 2)));
    }
    if (!terminated && view.w(static_cast<u16>(address + 4 * limit)) == 0xFFFF) terminated = true;
    return entries;
}

}  // namespace

Definition SpriteSet::definition(int index) const {
    Definition d;
    // An index outside 0-1375 gives a default Definition; encode_definition_position tests for a
    // negative index to recognise it.
    if (index < 0 || index >= DEFINITIONS) return d;
    RomView view = definition_view(rom);
    d.index = index;
    u16 xa = static_cast<u16>(0x4AC0 + 2 * index), ya = static_cast<u16>(0x5580 + 2 * index);
    d.x = view.w(xa);
    d.y = view.w(ya);
    // x_at counts from address 0x4000 in bank 0x1000, so index 0 lies 0xAC0 bytes into that bank.
    // The y offset is left to the view, which holds both banks.
    d.x_at = static_cast<u32>(LevelSet::rom_bank_offset(0x1000) + (xa - 0x4000));
    d.y_at = offset_u32(view.offset(ya));
    d.place_byte = view.b(static_cast<u16>(0x4560 + index));
    // A record for index 824 would start at 0x7A00, inside the cell starts, so town definitions
    // get no route. place checks has_route before it takes a direction.
    if (index < STAGE_DEFINITIONS) {
        d.has_route = true;
        for (int e = 0; e < 2; ++e) {
            u16 at = static_cast<u16>(0x6040 + 8 * index + 4 * e);
            d.route_cell[e] = view.w(at);
            d.route_dir[e] = view.b(static_cast<u16>(at + 2));
            d.route_arg[e] = view.b(static_cast<u16>(at + 3));
        }
    }
    return d;
}

// The tables store no counts, so a cell's definitions are taken to run up to the next higher start
// of any cell. A cell without definitions gives first -1 and count 0.
void SpriteSet::cell_definitions(int cell_x, int cell_y, bool town, int& first, int& count) const {
    first = -1;
    count = 0;
    RomView view = definition_view(rom);
    u16 s = cell_start(view, town, (cell_x & 0x1F) * 16 + (cell_y & 0xF));
    if (s & 0x8000) return;
    int next = -1;
    // The starts need not ascend with the cell number, so all 384 cells are searched. With starts
    // 10, 4, 10 and 7, the cell starting at 4 ends at 7 and has three definitions.
    for (int c = 0; c < 384; ++c) {
        u16 m = cell_start(view, town, c);
        if (!(m & 0x8000) && m > s && (next < 0 || m < next)) next = m;
    }
    first = s + (town ? STAGE_DEFINITIONS : 0);
    // The highest start has no successor to end its run, so it counts as one definition.
    count = next > 0 ? next - s : 1;
}

// Turns a cell word into map pixels, with y growing downward. It returns false and leaves x and y
// untouched when the cell has no definitions.
bool SpriteSet::descriptor_position(u16 cell, bool town, int type, double& x, double& y) const {
    RomView view = definition_view(rom);
    u16 s = cell_start(view, town, cell & 0x1FF);
    if (s & 0x8000) return false;
    int index = static_cast<u16>(s + ((cell >> 9) & 0x3F)) + (town ? STAGE_DEFINITIONS : 0);
    Definition d = definition(index);
    // The words are read as signed here, unlike in place, so a value with bit 15 set moves the
    // point left of the cell or below it.
    int dx = static_cast<s16>(d.x), dy = static_cast<s16>(d.y);
    if (type >= 0 && type < static_cast<int>(types.size())) {
        dx += types[type].x_offset;
        dy += types[type].y_offset;
    }
    // There are 64 units to a pixel. Cell x 2, y 3 with definition x 0x2000 and y 0x1000 gives x =
    // 512 + 128 = 640 and y = 1024 - 64 = 960; the + 1 selects the cell's bottom edge, from which
    // y is measured.
    x = ((cell & 0x1FF) >> 4) * 256.0 + dx / 64.0;
    y = ((cell & 0xF) + 1) * 256.0 - dy / 64.0;
    return true;
}

// Undoes descriptor_position for a point on the map: it removes the type's offsets, finds the
// cell, and gives the definition words that would put the object there.
void SpriteSet::map_to_cell(double x, double y, int type, int& cell_x, int& cell_y, u16& x_word,
                            u16& y_word) const {
    double oy = 0;
    if (type >= 0 && type < static_cast<int>(types.size())) {
        x -= types[type].x_offset / 64.0;
        // A type's y offset moves the object up, which lowers its map y, so it is added back here
        // while the x offset is subtracted.
        oy = types[type].y_offset / 64.0;
    }
    double y2 = y + oy;
    // Clamped in floating point first, so that no position overflows the conversions.
    auto to_int = [](double v, int lo, int hi) {
        return std::clamp(static_cast<int>(std::clamp(v, lo - 1.0, hi + 1.0)), lo, hi);
    };
    cell_x = to_int(x / 256, 0, 31);
    // A point on the line between two cells belongs to the upper one, where its y word is 0: y 256
    // gives ceil(1) - 1 = 0. Rounding down instead would give cell 1 and need a y word of 0x4000,
    // one more than fits.
    cell_y = to_int(std::ceil(y2 / 256) - 1, 0, 15);
    // Adding 0.5 rounds to the nearest unit. The limit 0x3FFF keeps the result within the cell's
    // span even when the point lies outside the map.
    x_word = static_cast<u16>(to_int((x - cell_x * 256) * 64 + 0.5, 0, 0x3FFF));
    y_word = static_cast<u16>(to_int(((cell_y + 1) * 256 - y2) * 64 + 0.5, 0, 0x3FFF));
}

// Resolves one cell word into a complete object: cell parts, definition, world and map position,
// and a picture where the type supplies one. What can't be resolved keeps its default values, and
// a note tells of a missing definition.
MapObject SpriteSet::place(ObjectSource source, int list, int index, int type, u16 cell, bool town,
                           u32 rom_offset) const {
    MapObject o;
    o.source = source;
    o.list = list;
    o.index = index;
    o.type = type;
    o.cell = cell;
    o.town = town;
    o.rom_offset = rom_offset;
    o.cell_x = (cell >> 4) & 0x1F;
    o.cell_y = cell & 0xF;
    o.place_in_cell = (cell >> 9) & 0x3F;
    ObjectType const* t = type >= 0 && type < static_cast<int>(types.size()) ? &types[type] : nullptr;

    u16 s = cell_start(definition_view(rom), town, cell & 0x1FF);
    if (s & 0x8000) {
        o.note = NO_DEFINITION;
        if (!t) return o;
        if (!t->directional) {
            o.animation = t->anim_table;
            o.frame = t->frame;
        }
    } else {
        o.definition = static_cast<u16>(s + o.place_in_cell) + (town ? STAGE_DEFINITIONS : 0);
        Definition d = definition(o.definition);
        int tx = t ? t->x_offset : 0, ty = t ? t->y_offset : 0;
        // World positions are 16 bits and wrap after four cells: cell x 5 starts at 0x14000, kept
        // as 0x4000. The map position below is computed separately and does not wrap.
        o.world_x = static_cast<u32>(o.cell_x * 0x4000 + d.x + tx) & 0xFFFF;
        // World y grows upward, so it falls by 0x4000 per cell row: row 1 with definition y 0x1000
        // and no offset gives 0x6000 - 0x4000 + 0x1000 = 0x3000.
        o.world_y = static_cast<u32>(0x6000 - o.cell_y * 0x4000 + d.y + ty) & 0xFFFF;
        descriptor_position(cell, town, type, o.x, o.y);
        if (!t) return o;
        if (!t->directional) {
            o.animation = t->anim_table;
            o.frame = t->frame;
        } else {
            // A directional type faces the way of its definition's first route entry. Directions
            // above 15 have no row in the type's tables, so the object then gets no animation from
            // them.
            if (d.has_route) o.direction = d.route_dir[0];
            if (o.direction >= 0 && o.direction <= 15) {
                o.animation = t->dir_anims[o.direction];
                o.frame = t->dir_frames[o.direction];
            }
        }
    }
    if (type == 1) o.note = "scripted skater (F:DF40 sets its position and animation)";
    // t is set here, since both branches above return when the type has no row. This note comes
    // last and so replaces an earlier one.
    if (t->flags & 0x40) o.note = "no sprite pieces (invisible)";
    return o;
}

// The town list has to be read first, because encode_lists_unchecked expects it at
// object_lists[0]. The gates come after the objects, whose notes are then filled in by matching
// cells.
void SpriteSet::decode_objects() {
    RomView view = anim_view();
    auto offset = [&](u16 a) { return offset_u32(view.offset(a)); };
    map_objects.clear();
    object_lists.clear();

    // Reads a list of {type, cell} entries up to its 0xFFFF or `limit` entries.
    auto read_list = [&](ObjectSource source, int stage, u16 address, int limit, bool town) {
        ObjectList list;
        list.source = source;
        list.stage = stage;
        list.address = address;
        list.rom_offset = offset(address);
        list.entries = read_entries(view, address, limit, list.terminated);
        for (size_t n = 0; n < list.entries.size(); ++n) {
            auto [type, cell] = list.entries[n];
            map_objects.push_back(place(source, stage, static_cast<int>(n), type, cell, town,
                                        offset(static_cast<u16>(address + 4 * n))));
        }
        // Capacity is the number of entries found, so an edited town list can shrink or keep its
        // length but not grow.
        list.capacity = static_cast<int>(list.entries.size());
        object_lists.push_back(std::move(list));
    };

    read_list(ObjectSource::TownList, 0, 0x6696, TOWN_LIST_LIMIT, true);
    // The cells of these four objects are looked up in the stage tables, hence the false for town,
    // although the source is TownFixed.
    for (int i = 0; i < 4; ++i)
        map_objects.push_back(place(ObjectSource::TownFixed, 0, i, view.b(static_cast<u16>(0x70E4 + i)),
                                    view.w(static_cast<u16>(0x70E8 + 2 * i)), false,
                                    offset(static_cast<u16>(0x70E4 + i))));
    for (int s = 1; s <= stage_count; ++s) {
        // The byte selects a row of four cell words, and several stages may name the same row: k =
        // 2 reads 0x7094, 0x7096, 0x7098 and 0x709A. The row holds no types; type 1 is supplied
        // here.
        int k = view.b(static_cast<u16>(0xFDE3 + s));
        for (int j = 0; j < 4; ++j) {
            u16 a = static_cast<u16>(0x7084 + 8 * k + 2 * j);
            map_objects.push_back(place(ObjectSource::StageSkaters, s, j, 1, view.w(a), false, offset(a)));
        }
        read_list(ObjectSource::StageList, s, view.w(static_cast<u16>(0x6B9E + 2 * s)),
                  STAGE_LIST_LIMIT, false);
    }

    gates.clear();
    // Two records in a row share a park number (0, 0, 1, 1 and so on), while the ticket gates
    // below count from 1, so their first cell is at 0x70AC.
    for (int i = 0; i < 8; ++i)
        gates.push_back({view.w(static_cast<u16>(0x70C4 + 2 * i)), view.b(static_cast<u16>(0x70D4 + i)),
                         view.b(static_cast<u16>(0x70DC + i)), i / 2, false});
    for (int k = 1; k <= 4; ++k)
        gates.push_back({view.w(static_cast<u16>(0x70AA + 2 * k)), view.b(static_cast<u16>(0x70BB + k)),
                         view.b(static_cast<u16>(0x70BF + k)), k, true});
    for (MapObject& o : map_objects) {
        if (o.source != ObjectSource::TownList) continue;
        for (GateRecord const& g : gates) {
            // The whole cell word has to match, including the place within the cell. Only the note
            // changes; the object keeps the type stored in its list.
            if (g.cell != o.cell) continue;
            char note[96];
            std::snprintf(note, sizeof note,
                          "type set at start: %d (%s %d closed / no ticket), %d (open / ticket)",
                          g.closed_type, g.ticket ? "ticket" : "park", g.number, g.open_type);
            o.note = note;
        }
    }

    for (int screen : {5, 6}) {
        // The byte is the index of the last object, not a count, so 0 still means one object. The
        // cap of 4 fits the tables: five words from 0x7D9A end at 0x7DA4, where the x words start.
        int n = std::min<int>(view.b(static_cast<u16>(screen == 5 ? 0xFF2A : 0xFF2B)), 4);
        for (int l = 0; l <= n; ++l) {
            MapObject o;
            o.source = ObjectSource::Screen;
            o.index = l;
            o.level = screen;
            o.type = view.b(static_cast<u16>(0x7D94 + l));
            o.animation = view.w(static_cast<u16>(0x7D9A + 2 * l));
            std::vector<u16> first = list_frames(o.animation, 1);
            o.frame = first.empty() ? -1 : first[0];
            o.world_x = view.w(static_cast<u16>(0x7DA4 + 2 * l));
            o.world_y = view.w(static_cast<u16>(0x7DAE + 2 * l));
            o.x = o.world_x / 64.0;
            o.y = 128 - o.world_y / 64.0;
            while (o.y < 0) o.y += 512;
            o.rom_offset = offset(static_cast<u16>(0x7D94 + l));
            o.note = l == 4 ? "palette 1 of the screen's colour set" : "palette 0 of the screen's colour set";
            map_objects.push_back(std::move(o));
        }
    }
}

// Appends the patches to out and accepts them only if the lists read back as asked. When that
// check fails, out is cut back to the length it had on entry.
bool SpriteSet::encode_lists(std::vector<ObjectList> const& lists, std::vector<Patch>& out,
                             std::string& error) const {
    size_t first = out.size();
    if (!encode_lists_unchecked(lists, out, error)) return false;
    std::string wrong = check_lists(lists, out, first);
    if (wrong.empty()) return true;
    out.resize(first);
    error = wrong;
    return false;
}

// Writes the new patches into a copy of the image and reads the lists from it with the same reader
// as decode_objects, so the real image stays untouched. An empty string means success.
std::string SpriteSet::check_lists(std::vector<ObjectList> const& lists,
                                   std::vector<Patch> const& out, size_t first) const {
    RomSet copy;
    if (rom) copy.main_rom = rom->main_rom;
    for (size_t i = first; i < out.size(); ++i) {
        Patch const& p = out[i];
        // The sum is taken in 64 bits, so an offset near the top of the 32-bit range cannot wrap
        // and pass.
        if (u64{p.rom_offset} + p.bytes.size() > copy.main_rom.size())
            return "the object lists would be written outside the image";
        std::copy(p.bytes.begin(), p.bytes.end(), copy.main_rom.begin() + p.rom_offset);
    }
    RomView view{&copy, anim_view().bank_a, anim_view().bank_b};
    for (ObjectList const& d : object_lists) {
        bool stage = d.source == ObjectSource::StageList;
        if (!stage && d.source != ObjectSource::TownList) continue;
        // A list that was not handed in must still read as it was decoded, which catches a packed
        // list that overwrites another. Of two lists for the same stage the last counts, as in the
        // encoder.
        Entries const* want = &d.entries;
        for (ObjectList const& l : lists)
            if (l.source == d.source && (!stage || l.stage == d.stage)) want = &l.entries;
        // A stage's address is read from the patched copy, so the new pointer table is tested
        // along with the lists. An entry of type 0xFFFF is also caught here, since it reads as an
        // end.
        u16 address = stage ? view.w(static_cast<u16>(0x6B9E + 2 * d.stage)) : d.address;
        bool terminated;
        if (read_entries(view, address, stage ? STAGE_LIST_LIMIT : TOWN_LIST_LIMIT, terminated) != *want)
            return stage ? "stage " + std::to_string(d.stage) + "'s list does not read back as written"
                         : std::string("the town list does not read back as written");
    }
    return {};
}

// The town list is rewritten in place, while the stage lists are packed anew into the space they
// shared, with new pointers. If no stage list is given, that space and the pointers stay as they
// are.
bool SpriteSet::encode_lists_unchecked(std::vector<ObjectList> const& lists,
                                       std::vector<Patch>& out, std::string& error) const {
    RomView view = anim_view();
    if (object_lists.empty() || object_lists[0].source != ObjectSource::TownList) {
        error = "object lists not decoded";
        return false;
    }
    ObjectList const& town = object_lists[0];
    for (ObjectList const& l : lists) {
        if (l.source != ObjectSource::TownList) continue;
        if (static_cast<int>(l.entries.size()) > town.capacity) {
            error = "the town list holds at most " + std::to_string(town.capacity) + " objects";
            return false;
        }
        out.push_back({town.rom_offset, encode_entries(l.entries, list_room(town))});
    }

    // Both are indexed by stage number, so slot 0 stays empty.
    std::vector<ObjectList const*> given(stage_count + 1, nullptr), decoded(stage_count + 1, nullptr);
    bool any = false;
    for (ObjectList const& l : lists)
        if (l.source == ObjectSource::StageList && l.stage >= 1 && l.stage <= stage_count) {
            given[l.stage] = &l;
            any = true;
        }
    if (!any) return true;
    for (ObjectList const& l : object_lists)
        if (l.source == ObjectSource::StageList && l.stage >= 1 && l.stage <= stage_count)
            decoded[l.stage] = &l;

    for (int s = 1; s <= stage_count; ++s)
        if (!decoded[s]) {
            error = "object lists not decoded";
            return false;
        }
    int lo = 0xFFFF, hi = 0;
    for (int s = 1; s <= stage_count; ++s) {
        ObjectList const& d = *decoded[s];
        // lo and hi enclose the decoded stage lists with their terminators; the packed lists must
        // fit between them.
        lo = std::min<int>(lo, d.address);
        hi = std::max<int>(hi, static_cast<u16>(d.address + list_room(d)));
    }
    std::vector<u8> packed;
    std::vector<std::vector<u8>> sequences;
    std::vector<u16> addresses;
    std::vector<u16> at;  // address of each distinct sequence
    for (int s = 1; s <= stage_count; ++s) {
        ObjectList const& d = *decoded[s];
        ObjectList const& l = given[s] ? *given[s] : d;
        // A terminated list gets its 0xFFFF at any length, because another list may follow it
        // directly after packing. It may therefore outgrow its old size as long as the total fits.
        std::vector<u8> bytes = encode_entries(l.entries, d.terminated ? SIZE_MAX : list_room(d));
        // Stages with identical bytes share one copy: lists of 14, 6 and the same 14 bytes take 20
        // in all. Emptied lists share a single FF FF.
        auto same = std::find(sequences.begin(), sequences.end(), bytes);
        if (same != sequences.end()) {
            addresses.push_back(at[same - sequences.begin()]);
            continue;
        }
        u16 address = static_cast<u16>(lo + packed.size());
        addresses.push_back(address);
        at.push_back(address);
        packed.insert(packed.end(), bytes.begin(), bytes.end());
        sequences.push_back(std::move(bytes));
    }
    if (lo + static_cast<long>(packed.size()) > hi) {
        error = "the stage lists need " + std::to_string(packed.size()) + " bytes, " +
                std::to_string(hi - lo) + " are available";
        return false;
    }
    // Padding to the full span overwrites what is left of the old lists with 0xFF, which reads as
    // an end of list.
    packed.resize(hi - lo, 0xFF);
    out.push_back({offset_u32(view.offset(static_cast<u16>(lo))), std::move(packed)});
    std::vector<u8> pointers;
    for (u16 a : addresses) pointers.insert(pointers.end(), {static_cast<u8>(a), static_cast<u8>(a >> 8)});
    // Stage 1 has its pointer at 0x6B9E + 2 = 0x6BA0. Shared lists still add an address per stage,
    // so the table stays in stage order.
    out.push_back({offset_u32(view.offset(0x6BA0)), std::move(pointers)});
    return true;
}

// Gives one two-byte patch for x and one for y, low byte first, or none for an index out of range.
// An object refers to a definition by number, so a change moves all objects that use it.
std::vector<SpriteSet::Patch> SpriteSet::encode_definition_position(int index, u16 x, u16 y) const {
    Definition d = definition(index);
    if (d.index < 0) return {};
    return {{d.x_at, {static_cast<u8>(x), static_cast<u8>(x >> 8)}},
            {d.y_at, {static_cast<u8>(y), static_cast<u8>(y >> 8)}}};
}

}  // namespace sprites
