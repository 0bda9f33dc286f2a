/*
 * Builds ROM sets from per-file contents and takes them apart again, with ROM_FILES saying where
 * each file's bytes belong. Assembling and splitting mirror each other case by case, so a change
 * to a placement in one must be made in the other too. Writing a folder goes through the split, so
 * the files on disk are derived from the images and not from the generator.
 */
#include "support/rom_builder.h"

#include <cstdio>
#include <cstring>

namespace testsupport {

// The result depends on row and i alone, so a test can work out an expected byte again without
// keeping the file. The u32 arithmetic wraps, as the mixing needs.
u8 pattern_byte(int row, size_t i) {
    // A small integer hash: neighbouring bytes and files differ, and no two files share content.
    u32 x = static_cast<u32>(i) * 0x9E3779B1u ^ static_cast<u32>(row + 1) * 0x85EBCA77u;
    x ^= x >> 15;
    x *= 0x2C1B3C6Du;
    x ^= x >> 12;
    return static_cast<u8>(x);
}

std::vector<u8> rom_file_bytes(int row, Fill fill) {
    std::vector<u8> bytes(ROM_FILES[row].size, 0);
    if (fill == Fill::pattern)
        for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = pattern_byte(row, i);
    return bytes;
}

namespace {

std::vector<u8>& image_of(RomSet& set, RomFile::Image image) {
    switch (image) {
    case RomFile::Image::main: return set.main_rom;
    case RomFile::Image::sound: return set.sound_rom;
    case RomFile::Image::playfield: return set.playfield_rom;
    case RomFile::Image::objects: return set.object_rom;
    case RomFile::Image::characters: return set.char_rom;
    case RomFile::Image::eeprom: break;
    }
    return set.eeprom;
}

std::vector<u8> const& image_of(RomSet const& set, RomFile::Image image) {
    // The cast only selects the overload above, which does not modify the set; the result is const
    // again for the caller.
    return image_of(const_cast<RomSet&>(set), image);
}

}  // namespace

// Needs a list for each row of ROM_FILES, in that order, and none longer than its place in the
// image, as the copies are not bounds-checked.
RomSet assemble_rom_set(std::vector<std::vector<u8>> const& files) {
    RomSet set;
    // The character and EEPROM images get no size here, because their files replace them whole
    // below.
    set.main_rom.assign(0x90000, 0);
    set.sound_rom.assign(0x10000, 0);
    set.playfield_rom.assign(0x40000, 0);
    set.object_rom.assign(0x100000, 0);
    for (int row = 0; row < ROM_FILE_COUNT; ++row) {
        RomFile const& f = ROM_FILES[row];
        std::vector<u8> const& src = files[row];
        std::vector<u8>& img = image_of(set, f.image);
        switch (f.placement) {
        case RomFile::Placement::even:
        case RomFile::Placement::odd: {
            u32 base = f.start + (f.placement == RomFile::Placement::odd ? 1 : 0);
            // A pair of files interleaves into one image: with start 0x10000, an odd file's bytes
            // go to 0x10001, 0x10003 and so on.
            for (size_t i = 0; i < src.size(); ++i) img[base + 2 * i] = src[i];
            break;
        }
        case RomFile::Placement::block:
            if (f.image == RomFile::Image::characters || f.image == RomFile::Image::eeprom)
                img = src;
            else
                std::memcpy(img.data() + f.start, src.data(), src.size());
            break;
        case RomFile::Placement::halves:
            for (size_t i = 0; i < src.size(); ++i)
                img[(i < 0x8000 ? f.start + i : f.second + (i - 0x8000))] = static_cast<u8>(~src[i]);
            break;
        }
    }
    return set;
}

std::vector<std::vector<u8>> split_rom_set(RomSet const& set) {
    std::vector<std::vector<u8>> files(ROM_FILE_COUNT);
    for (int row = 0; row < ROM_FILE_COUNT; ++row) {
        RomFile const& f = ROM_FILES[row];
        std::vector<u8> const& img = image_of(set, f.image);
        std::vector<u8>& out = files[row];
        out.assign(f.size, 0);
        switch (f.placement) {
        case RomFile::Placement::even:
        case RomFile::Placement::odd: {
            u32 base = f.start + (f.placement == RomFile::Placement::odd ? 1 : 0);
            for (size_t i = 0; i < f.size; ++i) out[i] = img[base + 2 * i];
            break;
        }
        case RomFile::Placement::block:
            if (f.image == RomFile::Image::characters || f.image == RomFile::Image::eeprom)
                out = img;
            else
                std::memcpy(out.data(), img.data() + f.start, f.size);
            break;
        case RomFile::Placement::halves:
            for (size_t i = 0; i < f.size; ++i)
                out[i] = static_cast<u8>(~img[i < 0x8000 ? f.start + i : f.second + (i - 0x8000)]);
            break;
        }
    }
    return files;
}

RomSet make_rom_set(Fill fill) {
    std::vector<std::vector<u8>> files;
    for (int row = 0; row < ROM_FILE_COUNT; ++row) files.push_back(rom_file_bytes(row, fill));
    return assemble_rom_set(files);
}

// The folder must already exist, since fopen does not create it. Work stops at the first failure
// with err set, and files written before it stay; err is left as it was on success.
bool write_rom_folder(std::string const& dir, RomSet const& set, std::string& err) {
    std::vector<std::vector<u8>> files = split_rom_set(set);
    for (int row = 0; row < ROM_FILE_COUNT; ++row) {
        std::string path = dir + "/" + ROM_FILES[row].name;
        FILE* f = std::fopen(path.c_str(), "wb");
        bool ok = f && std::fwrite(files[row].data(), 1, files[row].size(), f) == files[row].size();
        // Buffered data may reach the disk only at the close, so a failed close counts as a failed
        // write.
        if (f && std::fclose(f) != 0) ok = false;
        if (!ok) {
            err = "cannot write " + path;
            return false;
        }
    }
    return true;
}

// The match is exact, including case. The -1 for an unknown name must be checked before it is used
// as an index.
int rom_row(std::string const& name) {
    for (int row = 0; row < ROM_FILE_COUNT; ++row)
        if (name == ROM_FILES[row].name) return row;
    return -1;
}

}  // namespace testsupport
