// The editor's state: start-up, the undo history, documents, the play test and map objects.
#include "editor/editor.h"

#include "board/replacefile.h"
#include "runtime/nativemachine.h"

#include <SDL3/SDL.h>

#include <algorithm>
#include <cmath>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <limits>
#include <map>
#include <system_error>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

// SDL hands over the preference path as an allocated string that ends in a separator, so it is
// copied and freed here. If SDL gives none, the bare name is returned and the file lands in the
// working directory.
std::string pref_file(char const* name) {
    char* base = SDL_GetPrefPath("Orvex", "Kyxride");
    if (!base) return name;
    std::string out = std::string(base) + name;
    SDL_free(base);
    return out;
}

std::string app_dir() {
    // Unlike the preference path, this string belongs to SDL 3 and must not be freed.
    char const* base = SDL_GetBasePath();
    return base ? std::string(base) : std::string("./");
}

// A folder given by the user is taken without a check and only gets its closing slash. Otherwise
// the first usable candidate wins, and when there is none the result is still a path, so the
// caller has to find out by loading from it.
std::string find_rom_dir(std::string const& given) {
    if (!given.empty()) {
        char last = given.back();
        return last == '/' || last == '\\' ? given : given + "/";
    }
    std::string base = app_dir();
    for (std::string const& c : {base + "Game/", base, base + "../Game/", base + "../../Game/",
                                 base + "../../../Game/", std::string("Game/")})
        if (rom_folder_usable(c)) return c;
    return base + "Game/";
}

bool confirm(SDL_Window* window, char const* message, char const* button) {
    return confirm_box(window, "kyxedit", message, button);
}

// Starts a program without waiting for it to end, yet still reports a failed start. True means
// that exec succeeded, not that the program went on to run well.
bool start_detached(std::vector<std::string> const& args, std::string& err) {
    if (args.empty()) {
        err = "nothing to start";
        return false;
    }
    // Everything the children touch is made before forking.
    std::vector<char*> argv;
    // The pointers refer to the strings in `args`, which outlive both forks. execv takes non-const
    // pointers, hence the cast, and needs the null entry that ends the list.
    for (std::string const& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) {
        err = std::strerror(errno);
        return false;
    }
    // The middle process exits at once, so the game is adopted by init and never becomes a
    // zombie of the editor; the pipe closes on a successful exec or carries its errno.
    pid_t middle = ::fork();
    if (middle < 0) {
        err = std::strerror(errno);
        ::close(fds[0]);
        ::close(fds[1]);
        return false;
    }
    if (middle == 0) {
        ::close(fds[0]);
        pid_t game = ::fork();
        if (game == 0) {
            ::setsid();
            ::execv(argv[0], argv.data());
            // errno is saved first because write may change it before the value is sent.
            int e = errno;
            (void)!::write(fds[1], &e, sizeof e);
            ::_exit(127);
        }
        if (game < 0) {
            int e = errno;
            (void)!::write(fds[1], &e, sizeof e);
        }
        ::_exit(0);
    }
    ::close(fds[1]);
    int st = 0;
    // Collects the middle process, which would otherwise stay a zombie itself; a signal that
    // interrupts the wait only causes another try.
    while (::waitpid(middle, &st, 0) < 0 && errno == EINTR) {
    }
    int e = 0;
    ssize_t n;
    // The parent has closed its own write end by now, or this read would never see the end of the
    // pipe. Zero bytes mean that exec closed the last write end, so the game started; a whole int
    // is the errno of a failed fork or exec.
    do n = ::read(fds[0], &e, sizeof e);
    while (n < 0 && errno == EINTR);
    ::close(fds[0]);
    if (n == static_cast<ssize_t>(sizeof e)) {
        err = std::strerror(e);
        return false;
    }
    return true;
}

std::vector<std::string> play_test_args(std::string const& exe, std::string const& rom_dir, bool edits,
                                        std::string const& mod) {
    std::vector<std::string> args{exe, "--roms", rom_dir, "--no-mods"};
    if (edits) {
        args.push_back("--mod");
        args.push_back(mod);
    }
    return args;
}

// ---- Start-up and history --------------------------------------------------------------------

Editor::~Editor() {
    invalidate_all();
    drop_library_textures();
    drop_frame_textures();
    if (all_tiles_texture) SDL_DestroyTexture(all_tiles_texture);
}

// Expects `rom` to be loaded already. The original levels are read first because open_levels()
// compares against them to set the edited flags. Failure to read the sprites is not an error here:
// it only switches off the map objects through sprites_ok.
bool Editor::load_rom(std::string& err) {
    if (!rom_levels.load(rom, err)) return false;
    gfx.decode(rom);
    std::string message;
    sprites_ok = rom_sprites.load(rom, message);
    for (int i = 0; i < 32; ++i) {
        size_t at = 0xFEE2 + i;
        // The bytes are signed, so 0xFF reads as -1, and an offset past the end of a short ROM
        // gives 0.
        floor_variation[i] = static_cast<signed char>(at < rom.main_rom.size() ? rom.main_rom[at] : 0);
    }
    return open_levels("", err);
}

// Copies the whole cell and block arrays of one map together with the object lists and moved
// definitions of all stages. One undo step can therefore take back a map edit or an object edit
// without knowing which it was.
Snapshot Editor::snapshot_of(int map) const {
    Snapshot s;
    s.map_index = map;
    LevelMap const& m = levels.maps[map];
    s.cells = m.cells;
    s.alt_cells = m.cell_alt;
    s.blocks = m.blocks;
    s.edited = m.edited;
    s.object_lists = object_lists;
    s.moved_definitions = moved_definitions;
    return s;
}

std::string Editor::block_label() const {
    return "block " + std::to_string(selected_block) + " of " + levels.maps[map_index].name;
}

// Has to be called before the edit, since it records the state as it is now. A new edit drops the
// redo steps, which would no longer follow from the present state, and past UNDO_LIMIT the oldest
// step goes.
void Editor::push_undo(std::string label) {
    if (!has_map()) return;
    undo_stack.push_back(snapshot_of(map_index));
    undo_stack.back().label = label.empty() ? "Edit of " + current_map().name : std::move(label);
    if (undo_stack.size() > UNDO_LIMIT) undo_stack.erase(undo_stack.begin());
    redo_stack.clear();
    dirty = true;
}

// Serves undo and redo alike, with the stacks swapped. The step is taken off `from`, the present
// state of the same map is put on `to` under the same label, and then the step's contents are
// moved in. The present state has to be saved before that, or the way back would be lost.
void Editor::restore(std::vector<Snapshot>& from, std::vector<Snapshot>& to) {
    if (from.empty()) return;
    Snapshot s = std::move(from.back());
    from.pop_back();
    if (s.map_index < 0 || s.map_index >= static_cast<int>(levels.maps.size())) return;
    to.push_back(snapshot_of(s.map_index));
    to.back().label = s.label;
    object_lists = std::move(s.object_lists);
    moved_definitions = std::move(s.moved_definitions);
    // The lists may now be shorter or hold other entries, so an old selection could name the wrong
    // object.
    selected_list = selected_entry = -1;
    object_selected = false;
    LevelMap& m = levels.maps[s.map_index];
    m.cells = std::move(s.cells);
    m.cell_alt = std::move(s.alt_cells);
    m.blocks = std::move(s.blocks);
    m.edited = s.edited;
    // A step of another map brings that map into view as choosing it does: fitted, with nothing
    // of the map left behind selected in it.
    if (s.map_index != map_index) {
        fit_request = true;
        selected_cell[0] = selected_cell[1] = -1;
        brush_block = selected_block = -1;
    }
    map_index = s.map_index;
    int count = static_cast<int>(m.blocks.size());
    // Undoing a step that appended a block shortens the array: with 11 blocks going back to 10, a
    // selection of block 10 no longer exists.
    if (selected_block >= count) selected_block = -1;
    if (brush_block >= count) brush_block = -1;
    stamp_text_block = -1;
    dirty = true;
    invalidate_all();
    status = (&from == &undo_stack ? "Undo: " : "Redo: ") + s.label;
}

// ---- Documents -------------------------------------------------------------------------------

LevelMap const* Editor::rom_map_like(LevelMap const& map) const {
    for (LevelMap const& r : rom_levels.maps)
        if (r.level == map.level && r.layout == map.layout) return &r;
    return nullptr;
}

namespace {

// Whether a map differs from its ROM counterpart in size, in any cell's block, or in which cells
// share a block (a copy made unique is an edit even while it still holds the original's bytes).
bool differs(LevelMap const& m, LevelMap const* r) {
    if (!r || r->width != m.width || r->height != m.height || r->cells.size() != m.cells.size()) return true;
    auto block_at = [](LevelMap const& map, size_t cell) -> LevelBlock const* {
        if (cell >= map.cells.size()) return nullptr;
        int b = map.cells[cell];
        return b >= 0 && b < static_cast<int>(map.blocks.size()) ? &map.blocks[b] : nullptr;
    };
    // Example: cells 0,1 hold equal blocks where the ROM has cells 0,0. The first cell pairs 0
    // with 0; for the second, from_rom already holds 0 for the ROM's block 0 and not 1, so the map
    // differs. Blocks that no cell uses are not compared.
    std::map<int, int> to_rom, from_rom;  // block of the map <-> block of the ROM, one to one
    for (size_t c = 0; c < m.cells.size(); ++c) {
        LevelBlock const* a = block_at(m, c);
        LevelBlock const* b = block_at(*r, c);
        if (!a != !b || (a && !(*a == *b))) return true;
        if (!a) continue;
        if (to_rom.emplace(m.cells[c], r->cells[c]).first->second != r->cells[c] ||
            from_rom.emplace(r->cells[c], m.cells[c]).first->second != m.cells[c])
            return true;
    }
    return false;
}

}  // namespace

// Opens a mod, or the plain ROM when the path is empty. The mod is applied to a copy of the ROM
// and the levels are read from that copy, all in locals, so a patch or level that fails to load
// leaves the open document untouched.
bool Editor::open_levels(std::string const& path, std::string& err) {
    auto next_rom = std::make_unique<RomSet>(rom);
    LevelSet next;
    FileSeen seen;
    if (!path.empty()) {
        ModPatch patch;
        if (!patch.load(path, err, &seen)) return false;
        patch.apply(*next_rom);
        next.town_alt_bank = patch.town_alt_base;
        next.park_odd_bank = patch.park_odd_base;
    }
    if (!next.load(*next_rom, err)) return false;
    for (LevelMap& m : next.maps)
        m.edited = rom_levels.maps.empty() || differs(m, rom_map_like(m));
    mod_rom = std::move(next_rom);
    if (sprites_ok) {
        std::string message;
        sprites = sprites::SpriteSet{};
        sprites_ok = sprites.load(*mod_rom, message);
        // The editor changes its own copy of the lists; `sprites` keeps them as the mod had them.
        object_lists = sprites.object_lists;
        if (!object_lists.empty() && !object_lists[0].entries.empty())
            place_type = object_lists[0].entries[0].first;
    }
    moved_definitions.clear();
    selected_list = selected_entry = -1;
    object_selected = dragging = placing = false;
    drop_frame_textures();
    levels = std::move(next);
    mod_path = path;
    if (path.empty())
        mod_file.forget();
    else
        mod_file.remember(path, seen);
    if (!path.empty()) {
        std::string name = fs::path(path).filename().string();
        size_t dot = name.rfind('.');
        if (dot != std::string::npos) name.resize(dot);
        std::snprintf(mod_name, sizeof mod_name, "%s", name.c_str());
    }
    map_index = 0;
    selected_cell[0] = selected_cell[1] = -1;
    brush_block = selected_block = -1;
    stamp_text_block = -1;
    undo_stack.clear();
    redo_stack.clear();
    dirty = false;
    fit_request = true;
    // The palettes were set in the level set that has just been replaced, so the captured colours
    // have to be put into the new one.
    apply_capture();
    return true;
}

// Writes the full difference from the original ROM and not from the mod that was opened, so
// earlier edits in that mod are carried along. `over` and `wrote` go straight to the patch's save.
// It does not clear `dirty`; that is left to the caller.
bool Editor::save_mod(std::string const& path, std::string& err, FileSeen const* over, FileSeen* wrote) {
    err.clear();
    ModPatch patch = levels.build_patch(rom, err);
    // build_patch() also puts text in `err` without failing; only text with ERROR in it stops the
    // save.
    if (err.find("ERROR") != std::string::npos) return false;
    if (objects_differ()) {
        std::vector<sprites::SpriteSet::Patch> out;
        bool lists_changed = object_lists.size() != rom_sprites.object_lists.size();
        for (size_t i = 0; !lists_changed && i < object_lists.size(); ++i)
            lists_changed = object_lists[i].entries != rom_sprites.object_lists[i].entries;
        if (lists_changed) {
            std::string message;
            if (!rom_sprites.encode_lists(object_lists, out, message)) {
                err = "objects: " + message;
                return false;
            }
        }
        // A dragged position wins over the one in the opened mod, and the result is compared with
        // the original. A definition dragged back to its old place therefore writes nothing, while
        // one moved by the opened mod is written again.
        for (int d : referenced_definitions()) {
            sprites::Definition now = sprites.definition(d), orig = rom_sprites.definition(d);
            u16 x = now.x, y = now.y;
            if (auto it = moved_definitions.find(d); it != moved_definitions.end())
                std::tie(x, y) = it->second;
            if (x == orig.x && y == orig.y) continue;
            auto moved = rom_sprites.encode_definition_position(d, x, y);
            out.insert(out.end(), moved.begin(), moved.end());
        }
        for (auto& p : out) patch.chunks.push_back({p.rom_offset, std::move(p.bytes)});
    }
    if (patch.chunks.empty()) {
        err = "no level or object differs from the original";
        return false;
    }
    std::error_code ec;
    fs::path parent = fs::path(path).parent_path();
    if (!parent.empty()) fs::create_directories(parent, ec);
    return patch.save(path, err, over, wrote);
}

void Editor::play_test() {
    std::string exe = exe_dir + "kyxride";
    std::error_code ec;
    if (!fs::exists(exe, ec)) {
        status = "Play test: " + exe + " not found (build the game first)";
        return;
    }
    bool edits = objects_differ();
    for (LevelMap const& m : levels.maps) edits = edits || m.edited;
    // The edits go to a separate file in the preference folder, so the user's mod and its unsaved
    // state stay as they are.
    std::string mod = pref_file("playtest.kyxmod");
    std::string err;
    if (edits && !save_mod(mod, err)) {
        status = "Play test: " + err;
        return;
    }
    if (!start_detached(play_test_args(exe, rom_dir, edits, mod), err)) {
        status = "Play test: could not start the game: " + err;
        return;
    }
    status = edits ? "Started the game with your edits (other mods are not loaded)"
                   : "Started the game (no edits yet)";
}

// Slashes and the other listed characters become underscores, so typed text stays a single file
// name: "a/b:c" gives "a_b_c.kyxmod" in the mods folder.
std::string Editor::mod_file_for(std::string const& typed) const {
    std::string name = typed;
    for (char& c : name)
        if (std::strchr("<>:\"/\\|?*", c)) c = '_';
    if (name.empty()) name = "my_level";
    return exe_dir + "mods/" + name + ".kyxmod";
}

// With nothing to ask about, the answer is to replace. Otherwise the ask_save hook, when set,
// answers in place of the message box.
SaveAnswer Editor::save_answer(SaveCheck const& check) {
    if (check.ask == SaveCheck::none) return SaveAnswer::replace;
    return ask_save ? ask_save(check) : ask_in_box(window, "kyxedit", check);
}

std::string Editor::export_map_png(std::string& err, bool* cancelled) {
    if (cancelled) *cancelled = false;
    if (!has_map()) {
        err = "no map is open";
        return {};
    }
    LevelMap const& m = current_map();
    // Refused past 16384 pixels a side: the size is computed in 64 bits and the buffer bounded.
    constexpr s64 MAX_SIDE = 16384;
    // A block is 16 by 16 tiles drawn as 128 by 128 pixels, so the limit of 16384 is reached at
    // 128 blocks a side.
    s64 w = static_cast<s64>(m.width) * 128, h = static_cast<s64>(m.height) * 128;
    if (w <= 0 || h <= 0 || w > MAX_SIDE || h > MAX_SIDE) {
        err = "the map is larger than " + std::to_string(MAX_SIDE) + " pixels a side";
        return {};
    }
    // Starts as opaque black, which is what cells without a block keep in the picture.
    std::vector<u32> pixels(static_cast<size_t>(w * h), 0xFF000000u);
    for (int r = 0; r < m.height; ++r)
        for (int c = 0; c < m.width; ++c) {
            size_t cell = static_cast<size_t>(r) * m.width + c;
            int b = cell < m.cells.size() ? m.cells[cell] : -1;
            if (b < 0 || b >= static_cast<int>(m.blocks.size())) continue;
            std::vector<u32> pic = render_block(gfx, m, floor_variation, m.blocks[b]);
            // Copies the block row by row into the wide picture. In a map 4 blocks wide, 512
            // pixels, the block at column 2, row 1 starts at 128 x 512 + 256 = 65792.
            for (int y = 0; y < 128; ++y)
                std::copy_n(&pic[static_cast<size_t>(y) * 128], 128,
                            &pixels[static_cast<size_t>(r * 128 + y) * w + c * 128]);
        }
    std::string name = m.name;
    for (char& ch : name)
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
    std::error_code ec;
    fs::create_directories(exe_dir + "exports", ec);
    std::string path = exe_dir + "exports/" + name + ".png";
    // The name is the program's: a file there that this run did not write as it stands now is
    // the user's to give up.
    SaveCheck check = check_save(DocumentFile{}, path, true);
    auto const mine = exported_pngs.find(path);
    // A file that still looks the way this run left it is replaced without asking, so repeated
    // exports of a map do not prompt each time.
    if (check.ask != SaveCheck::none && mine != exported_pngs.end() && same_file_seen(check.seen, mine->second))
        check.ask = SaveCheck::none;
    if (save_answer(check) != SaveAnswer::replace) {
        err = save_cancelled_text(path);
        if (cancelled) *cancelled = true;
        return {};
    }
    FileSeen wrote;
    if (!write_png(path, pixels.data(), static_cast<int>(w), static_cast<int>(h), err, check.only_over(), &wrote))
        return {};
    // Remembered only after a successful write, for the comparison on the next export.
    exported_pngs[path] = wrote;
    return path;
}

// Puts the ROM's cells and blocks back as one undoable step; objects are not touched. `r` points
// into rom_levels, which the edit does not change.
void Editor::revert_level() {
    if (!has_map()) return;
    LevelMap const* r = rom_map_like(current_map());
    if (!r) return;
    push_undo("Revert " + current_map().name + " to the original");
    LevelMap& m = current_map();
    m.cells = r->cells;
    m.cell_alt = r->cell_alt;
    m.blocks = r->blocks;
    m.edited = false;
    selected_cell[0] = selected_cell[1] = -1;
    brush_block = selected_block = -1;
    stamp_text_block = -1;
    invalidate_all();
    status = "Reverted " + m.name + " to the original";
}

// ---- Map editing -----------------------------------------------------------------------------

void Editor::choose_map(int index) {
    if (index < 0 || index >= static_cast<int>(levels.maps.size())) return;
    map_index = index;
    invalidate_all();
    stamp_text_block = -1;
    fit_request = true;
    // Block numbers belong to one map, so a selection or brush kept from the last map would name
    // an unrelated block.
    selected_cell[0] = selected_cell[1] = -1;
    brush_block = selected_block = -1;
}

int Editor::cells_using(int block) const {
    if (map_index < 0 || map_index >= static_cast<int>(levels.maps.size())) return 0;
    LevelMap const& m = levels.maps[map_index];
    return static_cast<int>(std::count(m.cells.begin(), m.cells.end(), block));
}

// In map order, blocks come by first appearance in the cells and the unused ones follow by number:
// cells 2,0,2 in a map of 4 blocks give 2,0,1,3. Both orders list each block once.
std::vector<int> Editor::blocks_in_order() const {
    std::vector<int> out;
    if (map_index < 0 || map_index >= static_cast<int>(levels.maps.size())) return out;
    LevelMap const& m = levels.maps[map_index];
    int count = static_cast<int>(m.blocks.size());
    if (!blocks_in_map_order) {
        for (int b = 0; b < count; ++b) out.push_back(b);
        return out;
    }
    std::vector<bool> seen(count, false);
    for (int b : m.cells)
        if (b >= 0 && b < count && !seen[b]) {
            seen[b] = true;
            out.push_back(b);
        }
    for (int b = 0; b < count; ++b)
        if (!seen[b]) out.push_back(b);
    return out;
}

// Writes the brush at a tile position counted over the whole map, and returns whether any tile
// changed. It makes no undo step itself, so the caller has to push one first. A block shared by
// several cells is copied before it is changed, so the other cells keep their look.
bool Editor::stamp_brush(int tx, int ty) {
    if (!has_map()) return false;
    LevelMap& m = current_map();
    Piece brush = brush_as_piece();
    int changed = 0, mismatches = 0;
    for (int r = 0; r < brush.height; ++r) {
        for (int c = 0; c < brush.width; ++c) {
            size_t pc = static_cast<size_t>(r) * brush.width + c;
            u16 word = brush.tiles[pc];
            // 0xFFFF marks a hole in the brush, through which the map's own tile stays.
            if (word == 0xFFFF) continue;
            int x = tx + c, y = ty + r;
            if (x < 0 || y < 0 || x >= m.width * 16 || y >= m.height * 16) continue;
            size_t cell = static_cast<size_t>(y >> 4) * m.width + (x >> 4);
            int b = m.cells[cell];
            if (b < 0 || b >= static_cast<int>(m.blocks.size())) continue;
            // Each half of a block is 16 tiles wide and 8 high. Tile x 37, y 26 lies in cell
            // column 2, row 1; y >> 3 is 3, so it is the bottom half, at index 5 + 2 x 16 = 37.
            int i = (x & 15) + (y & 7) * 16;
            BlockHalf const& target = (y >> 3) & 1 ? m.blocks[b].bottom : m.blocks[b].top;
            // Tested before the copy below, so that stamping what is already there does not split
            // a shared block.
            if (target.tiles[i] == word) continue;
            // After the copy this cell is the sole user of its block, so further tiles of the same
            // stamp go into that copy and make no new one.
            if (cells_using(b) >= 2) {
                LevelBlock copy = m.blocks[b];
                copy.edited = true;
                m.blocks.push_back(std::move(copy));
                b = static_cast<int>(m.blocks.size()) - 1;
                m.cells[cell] = b;
            }
            // Looked up again because push_back may have moved the blocks, which would leave
            // `target` dangling.
            LevelBlock& block = m.blocks[b];
            BlockHalf& half = (y >> 3) & 1 ? block.bottom : block.top;
            half.tiles[i] = word;
            block.edited = true;
            mark_stale(b);
            // Bit 10 picks tile bank 1, whose graphics depend on the half it stands in. The tile
            // is written all the same; the count only feeds the warning below.
            if ((word & 0x400) && half_bank(m, half) != brush.banks[pc]) ++mismatches;
            ++changed;
        }
    }
    if (changed) m.edited = true;
    if (mismatches)
        status = std::to_string(mismatches) +
                 " tile(s) use tile bank 1, which shows other graphics in this zone (see the "
                 "block's zone bytes)";
    return changed > 0;
}

// Lists the squares a line passes through, in order, each sharing a side with the one before. From
// (0.5, 0.5) to (2.5, 1.5), tx starts at 0.25 and ty at 0.5, which gives (0,0), (1,0), (1,1),
// (2,1).
std::vector<std::pair<int, int>> squares_on_segment(double x0, double y0, double x1, double y1) {
    int x = static_cast<int>(std::floor(x0)), y = static_cast<int>(std::floor(y0));
    int const ex = static_cast<int>(std::floor(x1)), ey = static_cast<int>(std::floor(y1));
    double const dx = x1 - x0, dy = y1 - y0;
    int const sx = dx > 0 ? 1 : -1, sy = dy > 0 ? 1 : -1;
    // Where along the segment (0-1) the next column and row lines are crossed, and the steps.
    double const inf = std::numeric_limits<double>::infinity();
    double tx = dx != 0 ? (dx > 0 ? x + 1 - x0 : x0 - x) / std::fabs(dx) : inf;
    double ty = dy != 0 ? (dy > 0 ? y + 1 - y0 : y0 - y) / std::fabs(dy) : inf;
    double const step_x = dx != 0 ? 1 / std::fabs(dx) : inf, step_y = dy != 0 ? 1 / std::fabs(dy) : inf;
    std::vector<std::pair<int, int>> out{{x, y}};
    // Each step moves one axis toward the last square, so the walk ends whatever rounding does.
    while (x != ex || y != ey) {
        // Once a row or column has reached its end, only the other axis may move; otherwise the
        // line crossed first decides, and a tie goes to x.
        if (y == ey || (x != ex && tx <= ty)) {
            x += sx;
            tx += step_x;
        } else {
            y += sy;
            ty += step_y;
        }
        out.emplace_back(x, y);
    }
    return out;
}

// Changes which block the cell shows and leaves the block's contents alone. No undo step is pushed
// here, so the caller has to do that before the first cell of a stroke.
void Editor::paint_cell(int cx, int cy) {
    if (!has_map() || brush_block < 0) return;
    LevelMap& m = current_map();
    if (cx < 0 || cy < 0 || cx >= m.width || cy >= m.height) return;
    int& cell = m.cells[static_cast<size_t>(cy) * m.width + cx];
    if (cell != brush_block) {
        cell = brush_block;
        m.edited = true;
    }
}

void Editor::make_unique() {
    if (!has_map()) return;
    LevelMap& m = current_map();
    int cx = selected_cell[0], cy = selected_cell[1];
    if (cx < 0 || cy < 0 || cx >= m.width || cy >= m.height) return;
    size_t cell = static_cast<size_t>(cy) * m.width + cx;
    int b = m.cells[cell];
    // Only a cell whose index names a block has one to copy.
    if (b < 0 || b >= static_cast<int>(m.blocks.size())) {
        status = "Cell " + std::to_string(cx) + "," + std::to_string(cy) + " holds no block";
        return;
    }
    // Pushed after the checks, so a cell that has nothing to copy leaves no empty step in the
    // history.
    push_undo("Make unique: cell " + std::to_string(cx) + "," + std::to_string(cy) + " of " + m.name);
    LevelBlock copy = m.blocks[b];
    copy.edited = true;
    m.blocks.push_back(std::move(copy));
    int n = static_cast<int>(m.blocks.size()) - 1;
    // The new block is the last one, so existing block numbers stay valid and only this cell is
    // pointed at the copy. Even with equal tiles, differs() sees such a copy as an edit.
    m.cells[cell] = n;
    m.edited = true;
    selected_block = n;
    status = "Cell " + std::to_string(cx) + "," + std::to_string(cy) + " now has its own copy, block " +
             std::to_string(n);
}

void Editor::fit_view(float cw, float ch) {
    if (!has_map()) return;
    LevelMap const& m = current_map();
    float z = MAX_ZOOM;
    // At zoom 1 a block is 128 pixels, and the tighter side decides: 16 by 8 blocks in a view of
    // 1024 by 768 give 0.75 for the height and 0.5 for the width, so 0.5 is used.
    if (m.width > 0 && m.height > 0)
        z = std::min(ch / (m.height * 128.0f), cw / (m.width * 128.0f));
    zoom = std::clamp(z, MIN_ZOOM, MAX_ZOOM);
    scroll[0] = scroll[1] = 0;
    fit_request = false;
}

void Editor::wheel_zoom(float mx, float my, bool up) {
    float old = zoom;
    float z = std::clamp(up ? old * 1.15f : old * 0.86956525f, MIN_ZOOM, MAX_ZOOM);
    float m[2] = {mx, my};
    // Keeps the map point under the mouse in place. With zoom 1, mouse at 300 and scroll 100, the
    // point is 200 / 128 = 1.5625 blocks in; at zoom 1.15 that is 230 pixels, so the scroll
    // becomes 70.
    for (int a = 0; a < 2; ++a) scroll[a] = m[a] - (m[a] - scroll[a]) / (128 * old) * (128 * z);
    zoom = z;
}

// ---- Block editor ----------------------------------------------------------------------------

namespace {

// Gives the stored word itself, so callers can write through it. Both coordinates have to be 0 to
// 15: tile 3,10 is in the bottom half at 2 x 16 + 3 = 35.
u16& block_word(LevelBlock& b, int tx, int ty) {
    return (ty >> 3 ? b.bottom : b.top).tiles[(ty & 7) * 16 + tx];
}

}  // namespace

// Stamps into the selected block itself, so all cells that use the block change with it;
// stamp_brush() is the one that makes copies. Parts of the piece beyond the block's edge are cut
// off.
bool Editor::block_stamp_piece(int tx, int ty) {
    if (!has_map() || brush_piece < 0 || brush_piece >= static_cast<int>(pieces.size())) return false;
    LevelMap& m = current_map();
    if (selected_block < 0 || selected_block >= static_cast<int>(m.blocks.size())) return false;
    push_undo("Stamp in " + block_label());
    Piece const& p = pieces[brush_piece];
    LevelBlock& b = m.blocks[selected_block];
    bool changed = false;
    for (int r = 0; r < p.height; ++r)
        for (int c = 0; c < p.width; ++c) {
            u16 w = p.tiles[static_cast<size_t>(r) * p.width + c];
            if (w == 0xFFFF || tx + c > 15 || ty + r > 15 || tx + c < 0 || ty + r < 0) continue;
            u16& t = block_word(b, tx + c, ty + r);
            if (t != w) {
                t = w;
                changed = true;
            }
        }
    if (!changed) {
        // The undo step had to be pushed before the first write; as nothing was written, it is
        // taken back.
        undo_stack.pop_back();
        return false;
    }
    b.edited = true;
    m.edited = true;
    mark_stale(selected_block);
    return true;
}

// Returns true only when the tile really changed. Like stamp_brush() it leaves the undo step to
// the caller, which lets a whole stroke be one step.
bool Editor::block_paint_tile(int tx, int ty) {
    if (!has_map() || tx < 0 || ty < 0 || tx > 15 || ty > 15) return false;
    LevelMap& m = current_map();
    if (selected_block < 0 || selected_block >= static_cast<int>(m.blocks.size())) return false;
    u16& t = block_word(m.blocks[selected_block], tx, ty);
    if (t == brush_tile) return false;
    t = brush_tile;
    m.blocks[selected_block].edited = true;
    m.edited = true;
    mark_stale(selected_block);
    return true;
}

void Editor::block_pick_tile(int tx, int ty) {
    if (!has_map() || tx < 0 || ty < 0 || tx > 15 || ty > 15) return;
    LevelMap& m = current_map();
    if (selected_block < 0 || selected_block >= static_cast<int>(m.blocks.size())) return;
    u16 w = block_word(m.blocks[selected_block], tx, ty);
    // Dropping the piece makes the brush a single tile again. The fields are then split out of the
    // word: 0x5C05 gives bank 1 (bit 10), palette 3 (bits 11-13) and priority 1 (bits 14-15).
    brush_piece = -1;
    brush_tile = w;
    brush_bank = (w >> 10) & 1;
    brush_priority = (w >> 14) & 3;
    brush_palette = (w >> 11) & 7;
}

void Editor::set_zone(bool top, int value) {
    if (!has_map()) return;
    LevelMap& m = current_map();
    if (selected_block < 0 || selected_block >= static_cast<int>(m.blocks.size())) return;
    LevelBlock& b = m.blocks[selected_block];
    u8 v = static_cast<u8>(top ? value & 0x7F : value & 0xFF);
    u8& stored = top ? b.top.zone : b.bottom.zone;
    // Compared before bit 7 is masked off, so a top byte stored as 0x85 and handed back as 0x85 is
    // left alone and makes no undo step.
    if ((value & 0xFF) == stored) return;
    push_undo(std::string(top ? "Top" : "Bottom") + " zone byte of " + block_label());
    LevelBlock& nb = current_map().blocks[selected_block];
    (top ? nb.top.zone : nb.bottom.zone) = v;
    nb.edited = true;
    current_map().edited = true;
    mark_stale(selected_block);
}

// Splits the text at commas and ignores blank pieces, so "3, ,12x,300" gives 3, 12, 254.
std::vector<u8> Editor::parse_stamps(char const* text) {
    std::vector<u8> out;
    std::string s = text ? text : "";
    size_t start = 0;
    while (start <= s.size()) {
        size_t comma = s.find(',', start);
        std::string piece = s.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        // Moving past the end after the last piece is what ends the loop, whose test still admits
        // start == size.
        start = comma == std::string::npos ? s.size() + 1 : comma + 1;
        if (piece.find_first_not_of(' ') == std::string::npos) continue;
        // Leading blanks skipped, digits read until the first other character, saturating:
        // any number above 254 stores 254, a sign or letter reads as 0.
        size_t i = piece.find_first_not_of(' ');
        long v = 0;
        while (i < piece.size() && piece[i] >= '0' && piece[i] <= '9') {
            // Capped at 1000 on each digit, so a long run of digits cannot overflow before the
            // final limit of 254.
            v = std::min(v * 10 + (piece[i] - '0'), 1000L);
            ++i;
        }
        out.push_back(static_cast<u8>(std::min(v, 254L)));
    }
    return out;
}

void Editor::apply_stamp_text(char const* text) {
    stamp_text_block = -1;
    if (!has_map()) return;
    LevelMap& m = current_map();
    if (selected_block < 0 || selected_block >= static_cast<int>(m.blocks.size())) return;
    std::vector<u8> list = parse_stamps(text);
    // Text that parses to the stored list makes no undo step and does not mark the block as
    // edited.
    if (list == m.blocks[selected_block].stamps) return;
    push_undo("Object stamps of " + block_label());
    LevelBlock& b = current_map().blocks[selected_block];
    b.stamps = std::move(list);
    b.edited = true;
    current_map().edited = true;
}

// ---- Map objects -----------------------------------------------------------------------------

void Editor::apply_move(sprites::MapObject& o) const {
    if (o.definition < 0) return;
    auto it = moved_definitions.find(o.definition);
    if (it == moved_definitions.end()) return;
    double xo = 0, yo = 0;
    if (o.type >= 0 && o.type < static_cast<int>(sprites.types.size())) {
        xo = sprites.types[o.type].x_offset;
        yo = sprites.types[o.type].y_offset;
    }
    // The words count 1/64 units within a cell of 256, with y measured upwards from the cell's
    // lower edge. In cell 2,0 with both words 6400 and no type offset, x is 512 + 100 = 612 and y
    // is 256 - 100 = 156.
    o.x = o.cell_x * 256.0 + (it->second.first + xo) / 64.0;
    o.y = (o.cell_y + 1) * 256.0 - (it->second.second + yo) / 64.0;
}

std::vector<Editor::Shown> Editor::shown_objects() const {
    std::vector<Shown> out;
    if (!sprites_ok || map_index < 0 || map_index >= static_cast<int>(levels.maps.size())) return out;
    int level = levels.maps[map_index].level;
    if (level == 0) {
        for (size_t l = 0; l < object_lists.size(); ++l) {
            sprites::ObjectList const& list = object_lists[l];
            // Of the stage lists, only those of the stage being viewed are shown; the town list
            // belongs to all stages.
            if (list.source == sprites::ObjectSource::StageList && list.stage != town_stage) continue;
            for (size_t k = 0; k < list.entries.size(); ++k) {
                Shown s;
                s.object = sprites.place(list.source, list.stage, static_cast<int>(k),
                                         list.entries[k].first, list.entries[k].second,
                                         list.source == sprites::ObjectSource::TownList, 0);
                apply_move(s.object);
                // The list and entry numbers lead from the picture back to the entry to edit.
                // Objects of the other screens get -1 for both, and drag_selected() refuses those.
                s.list = static_cast<int>(l);
                s.entry = static_cast<int>(k);
                out.push_back(std::move(s));
            }
        }
        for (sprites::MapObject const& o : sprites.map_objects) {
            if (o.source == sprites::ObjectSource::TownFixed ||
                (o.source == sprites::ObjectSource::StageSkaters && o.list == town_stage)) {
                Shown s;
                s.object = o;
                apply_move(s.object);
                out.push_back(std::move(s));
            }
        }
    } else {
        for (sprites::MapObject const& o : sprites.map_objects)
            if (o.source == sprites::ObjectSource::Screen && o.level == level) out.push_back({o, -1, -1});
    }
    return out;
}

// Gathers, sorted and without repeats, the definitions whose positions may need saving. Moved ones
// are added by themselves, so a move is still found after the object that was dragged has been
// removed or retyped.
std::vector<int> Editor::referenced_definitions() const {
    std::vector<int> out;
    for (sprites::ObjectList const& list : object_lists)
        for (size_t k = 0; k < list.entries.size(); ++k)
            out.push_back(sprites.place(list.source, list.stage, static_cast<int>(k),
                                        list.entries[k].first, list.entries[k].second,
                                        list.source == sprites::ObjectSource::TownList, 0)
                              .definition);
    for (sprites::MapObject const& o : sprites.map_objects) out.push_back(o.definition);
    for (auto const& [d, words] : moved_definitions) out.push_back(d);
    std::erase_if(out, [](int d) { return d < 0; });
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
}

// Has to apply the same tests as save_mod(), which skips the objects altogether when this is
// false. Positions are compared by value, so a move that was undone by hand does not count.
bool Editor::objects_differ() const {
    if (!sprites_ok) return false;
    if (object_lists.size() != rom_sprites.object_lists.size()) return true;
    for (size_t i = 0; i < object_lists.size(); ++i)
        if (object_lists[i].entries != rom_sprites.object_lists[i].entries) return true;
    for (int d : referenced_definitions()) {
        sprites::Definition now = sprites.definition(d), orig = rom_sprites.definition(d);
        u16 x = now.x, y = now.y;
        if (auto it = moved_definitions.find(d); it != moved_definitions.end())
            std::tie(x, y) = it->second;
        if (x != orig.x || y != orig.y) return true;
    }
    return false;
}

namespace {

using Entries = std::vector<std::pair<u16, u16>>;

// Whether the object lists can be written into the ROM image; false with the encoder's reason.
bool lists_fit(sprites::SpriteSet const& rom_sprites, std::vector<sprites::ObjectList> const& lists,
               std::string& why) {
    std::vector<sprites::SpriteSet::Patch> out;
    return rom_sprites.encode_lists(lists, out, why);
}

// How many more objects like the last one of list `targets[0]` still fit, added to each of
// `targets` together, counted by adding them one at a time (stage lists share one space, and
// equal lists share their bytes). The game reads at most 128 entries a list, so that bounds the
// count.
int room_left(sprites::SpriteSet const& rom_sprites, std::vector<sprites::ObjectList> lists,
              std::vector<int> const& targets) {
    if (lists[targets[0]].entries.empty()) return 0;
    std::pair<u16, u16> const one = lists[targets[0]].entries.back();
    std::string why;
    int room = 0;
    for (; room < 128; ++room) {
        for (int t : targets) lists[t].entries.push_back(one);
        if (!lists_fit(rom_sprites, lists, why)) break;
    }
    return room;
}

// What the user can do when the lists cannot hold an edit of a list of `source`: room is made
// by removing an object of the same kind of list, when there is one.
char const* room_advice(std::vector<sprites::ObjectList> const& lists, sprites::ObjectSource source) {
    bool town = source == sprites::ObjectSource::TownList;
    bool any = false;
    for (sprites::ObjectList const& other : lists) any = any || (other.source == source && !other.entries.empty());
    return any    ? (town ? "remove an object from the town list first" : "remove an object from a stage list first")
           : town ? "the town list has no room for objects"
                  : "the stage lists have no room for objects";
}

// "stages 2 and 3", "stages 2, 3 and 5": the stages of lists `which`.
std::string stage_names(std::vector<sprites::ObjectList> const& lists, std::vector<int> const& which) {
    std::string out = "stages ";
    for (size_t k = 0; k < which.size(); ++k) {
        if (k) out += k + 1 == which.size() ? " and " : ", ";
        out += std::to_string(lists[size_t(which[k])].stage);
    }
    return out;
}

}  // namespace

// Tries the edit on copies and commits it only when the lists still encode; a refusal or a
// declined question changes nothing but the status. `change` can run several times on different
// lists, so it must depend only on the entries it is given. `changed` receives the lists that were
// really edited.
bool Editor::edit_lists(int target, std::function<void(Entries&)> const& change, ListEdit const& edit,
                        std::vector<int>* changed) {
    if (target < 0 || target >= static_cast<int>(object_lists.size())) return false;
    std::vector<sprites::ObjectList> next = object_lists;
    change(next[size_t(target)].entries);
    std::vector<int> lists{target};
    std::string why;
    if (!lists_fit(rom_sprites, next, why)) {
        // Stage lists equal to the target's are kept once: apart they may not fit where
        // together they do.
        sprites::ObjectList const& t = object_lists[size_t(target)];
        // Includes the target itself, so fewer than two means there is no other list to edit along
        // with it. For the town list it stays empty.
        std::vector<int> sharing;
        for (size_t i = 0; i < object_lists.size(); ++i)
            if (t.source == sprites::ObjectSource::StageList && object_lists[i].source == t.source &&
                object_lists[i].entries == t.entries)
                sharing.push_back(static_cast<int>(i));
        std::vector<sprites::ObjectList> all = object_lists;
        for (int i : sharing) change(all[size_t(i)].entries);
        std::string ignored;
        if (sharing.size() < 2 || !lists_fit(rom_sprites, all, ignored)) {
            status = std::string(edit.refused) + ": " + why + "; " + room_advice(object_lists, t.source);
            return false;
        }
        std::string stages = stage_names(object_lists, sharing);
        std::string message = "S" + stages.substr(1) + " hold the same objects, which the mod keeps once, and the " +
                              "stage lists have no room to keep them apart (" + why + ").\n\n" + edit.offer + stages + "?";
        std::string button = edit.button + stages;
        if (!(ask ? ask(message, button) : confirm(window, message.c_str(), button.c_str()))) {
            status = std::string(edit.refused) + ": " + why + "; " + stages +
                     " share these objects, and the edit fits only made in each of them";
            return false;
        }
        next = std::move(all);
        lists = std::move(sharing);
    }
    // Pushed while object_lists still holds the old contents, after the last point at which the
    // edit can be refused.
    push_undo(edit.label);
    object_lists = std::move(next);
    if (changed) *changed = std::move(lists);
    return true;
}

void Editor::remove_selected_object() {
    if (selected_list < 0 || selected_list >= static_cast<int>(object_lists.size())) return;
    int const entry = selected_entry;
    if (entry < 0 || entry >= static_cast<int>(object_lists[size_t(selected_list)].entries.size())) return;
    std::vector<int> changed;
    // The same entry number can be erased in each list because edit_lists() applies the change to
    // further lists only when their entries equal the target's.
    if (!edit_lists(selected_list, [&](Entries& e) { e.erase(e.begin() + entry); },
                    {"Not removed", "Remove this object from ", "Remove from ", "Remove object"}, &changed))
        return;
    status = changed.size() > 1 ? "Removed the object from " + stage_names(object_lists, changed) : "Removed the object";
    object_selected = false;
    selected_list = selected_entry = -1;
}

void Editor::retype_selected_object(int type) {
    if (selected_list < 0 || selected_list >= static_cast<int>(object_lists.size())) return;
    int const entry = selected_entry;
    if (entry < 0 || entry >= static_cast<int>(object_lists[size_t(selected_list)].entries.size())) return;
    std::vector<int> changed;
    if (!edit_lists(selected_list, [&](Entries& e) { e[size_t(entry)].first = static_cast<u16>(type); },
                    {"Not changed", "Give this object the new type in ", "Change in ", "Object type"}, &changed))
        return;
    if (changed.size() > 1) status = "Changed the object's type in " + stage_names(object_lists, changed);
}

// Adds an object of the chosen type at the place nearest the mouse. Objects cannot stand just
// anywhere: a cell offers a fixed set of places, and the entry stores the cell and the number of
// the place.
void Editor::place_object(double mx, double my) {
    placing = false;
    if (!has_map() || current_map().level != 0) {
        status = "Objects can be added in Vantown only";
        return;
    }
    int target = -1;
    for (size_t l = 0; l < object_lists.size(); ++l) {
        sprites::ObjectList const& list = object_lists[l];
        if (place_list == 0 ? list.source == sprites::ObjectSource::TownList
                            : list.source == sprites::ObjectSource::StageList && list.stage == town_stage)
            target = static_cast<int>(l);
    }
    if (target < 0) return;
    sprites::ObjectList& list = object_lists[target];
    bool town = list.source == sprites::ObjectSource::TownList;
    int cx = static_cast<int>(std::floor(mx / 256)), cy = static_cast<int>(std::floor(my / 256));
    int first = -1, count = 0;
    sprites.cell_definitions(cx, cy, town, first, count);
    if (count < 1) {
        status = "This cell has no places for objects (the game's cells define where objects can stand)";
        return;
    }
    int best = -1;
    double best_d = 0;
    sprites::MapObject best_o;
    // The place number has six bits in the entry word, so places from 64 on cannot be named.
    for (int k = 0; k < std::min(count, 64); ++k) {
        // Bits 0-3 hold the cell's row, 4-8 its column and 9-14 the place: place 3 in cell 5,2
        // gives 1536 + 80 + 2 = 0x652.
        u16 word = static_cast<u16>((k << 9) | ((cx & 31) << 4) | (cy & 15));
        sprites::MapObject o = sprites.place(list.source, town_stage, 0, place_type, word, town, 0);
        if (o.definition < 0) continue;
        // Moves made in this session count too, so the distance is measured to where the object
        // would be drawn.
        apply_move(o);
        double d = (o.x - mx) * (o.x - mx) + (o.y - my) * (o.y - my);
        if (best < 0 || d < best_d) {
            best = k;
            best_d = d;
            best_o = o;
        }
    }
    if (best < 0) return;
    if (town && static_cast<int>(list.entries.size()) >= list.capacity) {
        status = "The town list is full (" + std::to_string(list.capacity) + " objects); remove one first";
        return;
    }
    // Only an object that the mod can hold is added: the lists with it must still encode.
    u16 word = static_cast<u16>(((best << 9) & 0x7E00) | ((cx & 31) << 4) | (cy & 15));
    std::pair<u16, u16> const added(static_cast<u16>(place_type), word);
    std::vector<int> changed;
    if (!edit_lists(target, [&](Entries& e) { e.push_back(added); }, {"Not added", "Add this object to ", "Add to ", "Add object"},
                    &changed))
        return;
    // Counted after the edit on the lists as they now stand, and for all the lists that were
    // changed together.
    int room = room_left(rom_sprites, object_lists, changed);
    sprites::ObjectList& l = object_lists[size_t(target)];
    selected_list = target;
    // The change appended the entry, so the new object is the last one of its list.
    selected_entry = static_cast<int>(l.entries.size()) - 1;
    selected_object = sprites.place(l.source, l.stage, selected_entry, place_type, word, town, 0);
    apply_move(selected_object);
    object_selected = true;
    std::string name = place_type >= 0 && place_type < static_cast<int>(sprites.types.size()) &&
                               !sprites.types[place_type].name.empty()
                           ? sprites.types[place_type].name
                           : "?";
    status = "Added " + name + " (cell " + std::to_string(cx) + "," + std::to_string(cy) + ", place " +
             std::to_string(best) + ")" + (changed.size() > 1 ? " to " + stage_names(object_lists, changed) : "") + "; " +
             (room == 0      ? std::string(town ? "the town list is now full" : "the stage lists are now full")
              : std::string(town ? "the town list has room for " : "the stage lists have room for ") +
                    std::to_string(room) + " more");
}

void Editor::drag_selected(double mx, double my) {
    if (!object_selected || selected_list < 0 || selected_object.definition < 0) return;
    // One undo step covers the whole drag. The flag has to be cleared before the next drag, or
    // that drag would be merged into this step.
    if (!drag_undo_done) {
        push_undo("Move object");
        drag_undo_done = true;
    }
    sprites::MapObject& o = selected_object;
    double xo = 0, yo = 0;
    if (o.type >= 0 && o.type < static_cast<int>(sprites.types.size())) {
        xo = sprites.types[o.type].x_offset;
        yo = sprites.types[o.type].y_offset;
    }
    // The reverse of apply_move(): a wanted x of 612 in cell 2 gives (612 - 512) x 64 = 6400 less
    // the type's offset. grab_offset keeps the object from jumping to the mouse when it is seized
    // off its centre.
    double x = std::round((mx - grab_offset[0] - o.cell_x * 256.0) * 64) - xo;
    double y = std::round(((o.cell_y + 1) * 256.0 - (my - grab_offset[1])) * 64) - yo;
    // At most 16383, or 255.98 units, so the stored position stays within its cell of 256 however
    // far the mouse goes.
    u16 xw = static_cast<u16>(std::clamp(x, 0.0, 16383.0));
    u16 yw = static_cast<u16>(std::clamp(y, 0.0, 16383.0));
    moved_definitions[o.definition] = {xw, yw};
    apply_move(o);
    dirty = true;
}
