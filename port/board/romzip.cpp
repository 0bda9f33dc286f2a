#include "board/romzip.h"

#include "board/readfile.h"

#include <cerrno>
#include <cstring>
#include <utility>

#include <sys/stat.h>

using Img = RomFile::Image;
using Pl = RomFile::Placement;

RomFile const ROM_FILES[ROM_FILE_COUNT] = {
    {"804213-3126.7lm", 0x4000, Img::main, Pl::even, 0x8000, 0},
    {"804213-3127.7mn", 0x4000, Img::main, Pl::odd, 0x8000, 0},
    {"804213-3128.6fh", 0x10000, Img::main, Pl::even, 0x10000, 0},
    {"804213-4131.6mn", 0x10000, Img::main, Pl::odd, 0x10000, 0},
    {"804213-1129.6hj", 0x10000, Img::main, Pl::even, 0x30000, 0},
    {"804213-1132.6p", 0x10000, Img::main, Pl::odd, 0x30000, 0},
    {"804213-1130.6k", 0x10000, Img::main, Pl::even, 0x50000, 0},
    {"804213-1133.6r", 0x10000, Img::main, Pl::odd, 0x50000, 0},
    {"804213-2134.2a", 0x4000, Img::sound, Pl::block, 0x4000, 0},
    {"804213-1135.2b", 0x4000, Img::sound, Pl::block, 0x8000, 0},
    {"804213-2136.2cd", 0x4000, Img::sound, Pl::block, 0xC000, 0},
    {"804213-1121.6a", 0x8000, Img::playfield, Pl::block, 0x00000, 0},
    {"804213-1122.6b", 0x8000, Img::playfield, Pl::block, 0x08000, 0},
    {"804213-1123.7a", 0x8000, Img::playfield, Pl::block, 0x10000, 0},
    {"804213-1124.7b", 0x8000, Img::playfield, Pl::block, 0x18000, 0},
    {"804213-1117.6c", 0x8000, Img::playfield, Pl::block, 0x20000, 0},
    {"804213-1118.6d", 0x8000, Img::playfield, Pl::block, 0x28000, 0},
    {"804213-1119.7d", 0x8000, Img::playfield, Pl::block, 0x30000, 0},
    {"804213-1120.7c", 0x8000, Img::playfield, Pl::block, 0x38000, 0},
    {"804213-1109.6t", 0x10000, Img::objects, Pl::halves, 0x20000, 0x00000},
    {"804213-1110.6sr", 0x10000, Img::objects, Pl::halves, 0x28000, 0x08000},
    {"804213-1111.6p", 0x10000, Img::objects, Pl::halves, 0x30000, 0x10000},
    {"804213-1112.6n", 0x10000, Img::objects, Pl::halves, 0x38000, 0x18000},
    {"804213-1113.6m", 0x10000, Img::objects, Pl::halves, 0x60000, 0x40000},
    {"804213-1114.6l", 0x10000, Img::objects, Pl::halves, 0x68000, 0x48000},
    {"804213-1115.6kj", 0x10000, Img::objects, Pl::halves, 0x70000, 0x50000},
    {"804213-1116.6jh", 0x10000, Img::objects, Pl::halves, 0x78000, 0x58000},
    {"804213-1101.5t", 0x10000, Img::objects, Pl::halves, 0xA0000, 0x80000},
    {"804213-1102.5sr", 0x10000, Img::objects, Pl::halves, 0xA8000, 0x88000},
    {"804213-1103.5p", 0x10000, Img::objects, Pl::halves, 0xB0000, 0x90000},
    {"804213-1104.5n", 0x10000, Img::objects, Pl::halves, 0xB8000, 0x98000},
    {"804213-1105.5m", 0x10000, Img::objects, Pl::halves, 0xE0000, 0xC0000},
    {"804213-1106.5l", 0x10000, Img::objects, Pl::halves, 0xE8000, 0xC8000},
    {"804213-1107.5kj", 0x10000, Img::objects, Pl::halves, 0xF0000, 0xD0000},
    {"804213-1108.5jh", 0x10000, Img::objects, Pl::halves, 0xF8000, 0xD8000},
    {"804213-1125.4t", 0x4000, Img::characters, Pl::block, 0, 0},
    {"kyx-eeprom.bin", 0x200, Img::eeprom, Pl::block, 0, 0},
};

namespace {

// Reads the file into `out` and checks its length. Only a regular file of at most `size` bytes
// is read: a longer one, a folder, a FIFO or a device is refused unread, without waiting on it.
// A file that cannot be read leaves `out` as it was; a shorter one leaves the bytes read.
bool read_file(std::string const& path, std::vector<u8>& out, size_t size, std::string& err) {
    std::vector<u8> bytes;
    std::string reason;
    ReadFailure failure;
    if (!read_user_file(path, size, bytes, reason, &failure)) {
        err = failure == ReadFailure::missing     ? "missing ROM file: " + path
              : failure == ReadFailure::too_large ? "unexpected size: " + path
                                                  : "cannot read ROM file " + path + ": " + reason;
        return false;
    }
    out = std::move(bytes);
    if (out.size() != size) {
        err = "unexpected size: " + path;
        return false;
    }
    return true;
}

// The path of `name` in the folder `dir`, with one "/" between them however `dir` ends. Only
// "/" separates: a backslash is part of a name.
std::string in_folder(std::string const& dir, char const* name) {
    bool ends = !dir.empty() && dir.back() == '/';
    return dir + (ends ? "" : "/") + name;
}

void make_zeroed(std::vector<u8>& image, size_t size) {
    image.assign(size, 0);
    image.shrink_to_fit();
}

// Reads the rows [first, last) of ROM_FILES into `image`, which is first made `size` zero bytes.
bool load_rows(std::string const& dir, int first, int last, std::vector<u8>& image, size_t size,
               std::string& err) {
    make_zeroed(image, size);
    std::vector<u8> buf;
    for (int row = first; row < last; ++row) {
        RomFile const& f = ROM_FILES[row];
        if (!read_file(in_folder(dir, f.name), buf, f.size, err)) return false;
        switch (f.placement) {
        case Pl::even:
        case Pl::odd: {
            size_t base = f.start + (f.placement == Pl::odd ? 1 : 0);
            for (size_t i = 0; i < buf.size(); ++i) image[base + 2 * i] = buf[i];
            break;
        }
        case Pl::block:
            std::memcpy(image.data() + f.start, buf.data(), buf.size());
            break;
        case Pl::halves:
            std::memcpy(image.data() + f.start, buf.data(), 0x8000);
            std::memcpy(image.data() + f.second, buf.data() + 0x8000, 0x8000);
            break;
        }
    }
    return true;
}

// A missing first file's message, replaced by what `dir` is when it is no folder at all.
void when_no_folder(std::string const& dir, std::string& err) {
    struct stat st;
    if (::stat(dir.c_str(), &st) == 0) {
        if (!S_ISDIR(st.st_mode)) err = "the ROM folder is not a folder: " + dir;
    } else if (errno == ENOENT || errno == ENOTDIR) {
        err = "the ROM folder does not exist: " + dir;
    }
}

}  // namespace

bool RomSet::load(std::string const& dir, std::string& err) {
    extraction_notes.clear();
    extract_rom_zips(dir, extraction_notes);

    if (!load_rows(dir, 0, 8, main_rom, 0x90000, err)) {
        if (err.rfind("missing ROM file: ", 0) == 0) when_no_folder(dir, err);
        return false;
    }
    if (!load_rows(dir, 8, 11, sound_rom, 0x10000, err)) return false;
    if (!load_rows(dir, 11, 19, playfield_rom, 0x40000, err)) return false;
    if (!load_rows(dir, 19, 35, object_rom, 0x100000, err)) return false;
    for (u8& b : object_rom) b = static_cast<u8>(~b);
    // The last two files are read straight into their images: a missing or unreadable one leaves
    // its image unchanged, a shorter one leaves the bytes read.
    if (!read_file(in_folder(dir, ROM_FILES[35].name), char_rom, ROM_FILES[35].size, err)) return false;
    return read_file(in_folder(dir, ROM_FILES[36].name), eeprom, ROM_FILES[36].size, err);
}
