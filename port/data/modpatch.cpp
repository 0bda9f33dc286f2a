// The level-mod file: loading, saving, applying to the ROM image, and the mods folder.
#include "data/leveldata.h"

#include "board/readfile.h"
#include "board/replacefile.h"
#include "runtime/t11rt.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <system_error>


namespace {

// Eight characters without a closing zero, so it has to be compared and written by length, not as
// a C string.
constexpr char MAGIC[8] = {'k', 'y', 'x', 'M', 'O', 'D', '0', '1'};
constexpr char const* TRUNCATED = "truncated mod file";
constexpr char const* TOO_LARGE = "mod file grows the image past the largest bank offset";
// A mod holds at most the whole image once with its chunk headers; far more than any saved one.
constexpr u64 MAX_FILE_SIZE = 64 << 20;

// Reads a file's bytes front to back, remembering whether any read came up short.
struct Reader {
    // Only a reference is held, so the vector must outlive the reader.
    std::vector<u8> const& data;
    u64 pos = 0;
    bool failed = false;

    // pos never passes the end, even after a failed read, so the subtraction cannot wrap.
    u64 left() const { return data.size() - pos; }
    bool bytes(void* out, size_t n) {
        // One failed read makes all later ones fail, which lets load read several fields in a row
        // and test failed once.
        if (failed || n > left()) {
            pos = data.size();
            failed = true;
            return false;
        }
        if (n) std::memcpy(out, data.data() + pos, n);  // an empty chunk's buffer may be null
        pos += n;
        return true;
    }
    u32 u32le() {
        // The zeroed buffer makes a failed read return 0 instead of leftover bytes.
        u8 b[4] = {};
        bytes(b, 4);
        // The top byte is widened to unsigned before the shift, since 0x80 or more shifted by 24
        // would not fit a signed int.
        return b[0] | b[1] << 8 | b[2] << 16 | static_cast<u32>(b[3]) << 24;
    }
};

// Writes the low byte first, as u32le reads it: 0x6000 becomes 00 60 00 00.
void put_u32(std::vector<u8>& out, u32 v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<u8>(v >> (8 * i)));
}

}  // namespace

// The layout is the magic, the image size, the two bank bases in one word and the chunk count,
// then an offset, a length and the bytes for each chunk. On failure the patch may already hold
// some of the chunks, so the result must be checked before use.
bool ModPatch::load(std::string const& path, std::string& err, FileSeen* seen) {
    std::vector<u8> data;
    ReadFailure failure;
    if (!read_user_file(path, MAX_FILE_SIZE, data, err, &failure, seen)) {
        // A folder, a FIFO or a file past the limit is named by its reason alone.
        if (failure == ReadFailure::missing) err = "cannot open " + path;
        if (failure == ReadFailure::error) err = "cannot open " + path + ": " + err;
        return false;
    }
    Reader in{data};
    char magic[8];
    if (!in.bytes(magic, 8) || std::memcmp(magic, MAGIC, 8) != 0) {
        err = "not a Kyxride mod file";
        return false;
    }
    u32 size_field = in.u32le();
    u32 bases = in.u32le();
    u32 count = in.u32le();
    if (!in.failed) {
        image_size = size_field;
        town_alt_base = static_cast<u16>(bases);
        // The word 0xA0006000 holds the park base in its upper half and the town base in its
        // lower. An upper half of 0 stands for the default 0xA000.
        park_odd_base = static_cast<u16>(bases >> 16) ? static_cast<u16>(bases >> 16) : 0xA000;
    }
    chunks.clear();
    char const* problem = in.failed ? TRUNCATED : nullptr;
    if (!problem && image_size > MAX_IMAGE_SIZE) problem = TOO_LARGE;
    // The count only bounds the loop: every pass reads at least 8 bytes or stops.
    for (u32 n = 0; n < count && !problem; ++n) {
        Chunk chunk;
        chunk.offset = in.u32le();
        u32 length = in.u32le();
        // The length is compared with what is left before the buffer is sized, so a false length
        // cannot ask for a huge allocation. The end is then summed in 64 bits, because 0xFFFFFFF0
        // + 0x20 would wrap to 0x10 in 32.
        if (in.failed || length > in.left()) {
            problem = TRUNCATED;
        } else if (static_cast<u64>(chunk.offset) + length > MAX_IMAGE_SIZE) {
            problem = TOO_LARGE;
        } else {
            chunk.bytes.resize(length);
            if (!in.bytes(chunk.bytes.data(), length))
                problem = TRUNCATED;
            else
                chunks.push_back(std::move(chunk));
        }
    }
    if (problem) {
        err = problem;
        return false;
    }
    return true;
}

bool ModPatch::save(std::string const& path) const {
    std::string err;
    return save(path, err);
}

// Writes the layout that load reads. The single writes are not checked here; commit decides
// whether saving succeeded, and wrote is filled in only after it has.
bool ModPatch::save(std::string const& path, std::string& err, FileSeen const* over, FileSeen* wrote) const {
    ReplacingFile file;
    if (!file.open(path, err)) return false;
    if (over) file.only_over(*over);
    std::vector<u8> head(MAGIC, MAGIC + 8);
    put_u32(head, image_size);
    put_u32(head, town_alt_base | static_cast<u32>(park_odd_base) << 16);
    put_u32(head, static_cast<u32>(chunks.size()));
    file.write(head.data(), head.size());
    for (Chunk const& c : chunks) {
        std::vector<u8> h;
        put_u32(h, c.offset);
        put_u32(h, static_cast<u32>(c.bytes.size()));
        file.write(h.data(), h.size());
        file.write(c.bytes.data(), c.bytes.size());
    }
    if (!file.commit(err)) return false;
    if (wrote) *wrote = file.written();
    return true;
}

// Chunks are copied in order, so where two overlap the later one wins. The image can grow, with
// zeros in the gaps, but never shrinks.
void ModPatch::apply(RomSet& rom) const {
    // Ends are 64-bit; nothing grows the image past MAX_IMAGE_SIZE (a loaded patch never asks
    // for that: load refuses such files).
    std::vector<u8>& image = rom.main_rom;
    if (image.size() < image_size && image_size <= MAX_IMAGE_SIZE) image.resize(image_size, 0);
    for (Chunk const& c : chunks) {
        u64 end = static_cast<u64>(c.offset) + c.bytes.size();
        // A chunk ending past the limit is left out whole, and the ones after it are still
        // applied.
        if (end > MAX_IMAGE_SIZE) continue;
        if (end > image.size()) image.resize(end, 0);
        std::copy(c.bytes.begin(), c.bytes.end(), image.begin() + c.offset);
    }
}

// Compares what the cells show, not their block numbers: a cell with block 3 in one map equals a
// cell with block 7 in the other if the two blocks are equal.
bool same_map(LevelMap const& a, LevelMap const& b) {
    if (a.width != b.width || a.height != b.height || a.cells.size() != b.cells.size()) return false;
    auto block_at = [](LevelMap const& map, size_t cell) -> LevelBlock const* {
        int i = map.cells[cell];
        // A number without a block gives null; two such cells count as equal, and one against a
        // real block as different.
        return i >= 0 && i < static_cast<int>(map.blocks.size()) ? &map.blocks[static_cast<size_t>(i)] : nullptr;
    };
    for (size_t c = 0; c < a.cells.size(); ++c) {
        LevelBlock const* x = block_at(a, c);
        LevelBlock const* y = block_at(b, c);
        if (!x != !y || (x && !(*x == *y))) return false;
    }
    return true;
}

namespace {

// The levels of `rom` as the game's decoder reads them with the bank bases in force.
LevelSet decode_levels(RomSet const& rom) {
    LevelSet levels;
    // The bases come from globals, so a mod's bases must be set before its levels are decoded.
    levels.town_alt_bank = t11rt::g_patch_town_alt_base;
    levels.park_odd_bank = t11rt::g_patch_park_odd_base;
    std::string err;
    levels.load(rom, err);
    return levels;
}

// The result points into the set and is valid only as long as its maps stay in place.
LevelMap const* find_map(LevelSet const& set, int level, int layout) {
    for (LevelMap const& m : set.maps)
        if (m.level == level && m.layout == layout) return &m;
    return nullptr;
}

// Whether `level` has other maps in `after` than in `before`, or shows other blocks in one.
bool level_changed(LevelSet const& before, LevelSet const& after, int level) {
    auto count = [level](LevelSet const& set) {
        return std::count_if(set.maps.begin(), set.maps.end(), [level](LevelMap const& m) { return m.level == level; });
    };
    // The loop below goes through the maps in after only, so a map that was removed shows up just
    // in this count.
    if (count(before) != count(after)) return true;
    for (LevelMap const& m : after.maps) {
        if (m.level != level) continue;
        LevelMap const* was = find_map(before, m.level, m.layout);
        if (!was || !same_map(*was, m)) return true;
    }
    return false;
}

}  // namespace

// Applies a mod and works out which levels it changed by decoding the image again and comparing it
// with the previous state. That tells which earlier mod's levels it took over.
void AppliedMods::apply(RomSet& rom, ModPatch const& patch, std::string const& name, bool from_folder) {
    // The first call keeps the levels as they are before any patch, so one record must be used for
    // the whole run of mods and start on the unmodified image.
    if (!decoded_) {
        original_ = shown_ = decode_levels(rom);
        decoded_ = true;
    }
    patch.apply(rom);
    // A default base means the mod asks for none, so the base set by an earlier mod stays in
    // force.
    if (patch.town_alt_base != 0x6000) t11rt::g_patch_town_alt_base = patch.town_alt_base;
    if (patch.park_odd_base != 0xA000) t11rt::g_patch_park_odd_base = patch.park_odd_base;
    (from_folder ? folder : options).push_back(name);
    LevelSet now = decode_levels(rom);
    for (int level = 0; level < static_cast<int>(owner_.size()); ++level) {
        if (!level_changed(shown_, now, level)) continue;
        std::string& owner = owner_[static_cast<size_t>(level)];
        if (!owner.empty()) {
            // Levels taken from the same mod one after another share a record. If the owners
            // alternate A, B, A, there are three records, since only the last one is compared.
            if (replaced.empty() || replaced.back().earlier != owner || replaced.back().later != name)
                replaced.push_back({owner, name, {}});
            replaced.back().levels.push_back(LEVEL_NAMES[level]);
        }
        // A mod that puts a level back as it was at the start leaves it without an owner, so a
        // later change to it is not reported as a replacement.
        owner = level_changed(original_, now, level) ? name : std::string();
    }
    shown_ = std::move(now);
}

std::vector<std::string> AppliedMods::replaced_lines() const {
    std::vector<std::string> lines;
    for (Replaced const& r : replaced) {
        std::string line = r.later + " replaces ";
        // Three levels X, Y and Z come out as "B replaces X, Y and Z of A", and two are joined by
        // "and" alone.
        for (size_t i = 0; i < r.levels.size(); ++i)
            line += (i == 0 ? "" : i + 1 == r.levels.size() ? " and " : ", ") + r.levels[i];
        lines.push_back(line + " of " + r.earlier);
    }
    return lines;
}

// Compares with the starting state rather than the previous mod, so a map that was changed and
// then restored is not listed.
std::vector<std::string> AppliedMods::changed_maps() const {
    std::vector<std::string> names;
    for (LevelMap const& m : shown_.maps) {
        LevelMap const* was = find_map(original_, m.level, m.layout);
        if (!was || !same_map(*was, m)) names.push_back(m.name);
    }
    return names;
}

std::vector<std::string> mod_file_names(std::string const& folder) {
    namespace fs = std::filesystem;
    std::vector<std::string> names;
    std::error_code ec;
    if (!fs::is_directory(folder, ec)) return names;
    // The error-code forms keep a folder that cannot be read from throwing. If the scan breaks
    // off, no names are returned rather than some of them.
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        // Problems with a single entry go into their own code, so that entry is skipped and the
        // scan goes on.
        std::error_code kind;
        if (it->path().extension() == ".kyxmod" && it->is_regular_file(kind))
            names.push_back(it->path().filename().string());
    }
    if (ec) return {};
    // Directory order is unspecified, but the order of mods decides which one wins. Names sort by
    // character, so "10.kyxmod" comes before "2.kyxmod".
    std::sort(names.begin(), names.end());
    return names;
}

// A file that fails to load adds a line to errors and is skipped, while the others are still
// applied. Only the names of applied mods are returned.
std::vector<std::string> apply_mod_folder(RomSet& rom, std::string const& folder, std::string& errors,
                                          AppliedMods& applied) {
    std::vector<std::string> names;
    for (std::string const& name : mod_file_names(folder)) {
        ModPatch patch;
        std::string err;
        std::filesystem::path p = std::filesystem::path(folder) / name;
        if (!patch.load(p.string(), err)) {
            errors += name + ": " + err + "\n";
            continue;
        }
        applied.apply(rom, patch, name, true);
        names.push_back(name);
    }
    return names;
}

// The record of owners and replaced levels is dropped on return, but the image and the global bank
// bases stay changed.
std::vector<std::string> apply_mod_folder(RomSet& rom, std::string const& folder, std::string& errors) {
    AppliedMods applied;
    return apply_mod_folder(rom, folder, errors, applied);
}
