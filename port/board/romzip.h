// The ROM set: its images, loading from a folder, ZIP extraction with its own inflater and
// CRC-32, and the PNG screenshot writer.
#pragma once

#include "board/types.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The arcade ROM set as the board and the runtime address it. Sizes after a successful load.
struct RomSet {
    std::vector<u8> main_rom;       // 0x90000: offset = CPU address for 0x8000-0xFFFF, pages from 0x10000
    std::vector<u8> sound_rom;      // 0x10000: offset = 6502 address; 0x0000-0x3FFF zero
    std::vector<u8> playfield_rom;  // 0x40000: the eight tile chips one after another
    std::vector<u8> object_rom;     // 0x100000: motion-object graphics, every byte complemented
    std::vector<u8> char_rom;       // 0x4000: alphanumerics characters
    std::vector<u8> eeprom;         // 512: initial EEPROM content
    // What extracting the missing files from the folder's archives reported at the last load,
    // one line per problem (see extract_rom_zips); the programs log it.
    std::string extraction_notes;

    // Loads all 37 files from `dir` after extracting missing ones from its ZIP archives.
    // False with `err` naming the first file that is missing or has the wrong size, or saying
    // that the folder does not exist or is no folder.
    bool load(std::string const& dir, std::string& err);
};

// One row of the ROM file table, in load order.
struct RomFile {
    enum class Image { main, sound, playfield, objects, characters, eeprom };
    enum class Placement { even, odd, block, halves };
    char const* name;
    size_t size;
    Image image;
    Placement placement;
    u32 start;   // even, odd, block: first image offset; halves: destination of bytes 0x0000-0x7FFF
    u32 second;  // halves: destination of bytes 0x8000-0xFFFF
};
inline constexpr int ROM_FILE_COUNT = 37;
extern RomFile const ROM_FILES[ROM_FILE_COUNT];

// Extracts the folder's missing ROM files from its .zip archives; returns the number written.
// Appends one line per problem to `err` ("<name>: <message>\n"); never clears it. Archives that
// are not regular files, or larger than any ROM-set archive can be, are passed over unread. Only
// the files ROM_FILES names are written, an entry declared larger than its row refused
// undecoded; one line per archive names the other entries it held, which are skipped. Names
// from the folder or an archive are shown on one line, cut at 64 bytes. Within one archive each
// data location (its first byte and method) is decoded once, every record pointing at it
// checked for its size and CRC against what it gave, and a record of a file at another
// location is tried as a later copy; a file that cannot be written is tried once. What one
// archive's decodes take, give and keep (stored data: the bytes its records' CRCs cover) is
// bounded by twice the archive's size and twice the sizes of the set's files it names that the
// folder lacks: past it, records that need more decoding are not tried, which one line
// "<archive>: not decoded, past the archive's bound of N decoded bytes" says. A record whose
// size disagrees with its data says "wrong size", one whose CRC does "checksum mismatch".
// Records of one file that give one cause are one line ending in " (N records)", their
// differing methods listed; when a later copy gave the file, the line is
// "<name> in <archive>: <cause>, a later copy was used". `decoded`, when given, counts the
// data locations decoded.
int extract_rom_zips(std::string const& dir, std::string& err, u64* decoded = nullptr);

// The largest archive that can hold the ROM set: all 37 files stored, each entry with the
// longest name, extra field and comment its two headers allow, and a longest archive comment.
// Larger archives are refused unread, by the extraction and by the installer of picked files.
u64 max_rom_archive_size();

// True when "804213-3126.7lm" is in `dir`, loose or listed by one of its archives.
bool rom_folder_usable(std::string const& dir);

// Decodes a raw DEFLATE stream into `out` (emptied first; `expected` is a capacity hint). True
// when the final block decoded without error; false on bad or short input, and as soon as the
// output passes `limit` bytes (`out` then holds limit + 1). `used`, when given, gets how many
// bytes of `data` the stream took up to its end or where it stopped: a true result comes with
// any `len` of at least that many.
bool inflate_raw(u8 const* data, size_t len, std::vector<u8>& out, size_t expected,
                 size_t limit = SIZE_MAX, size_t* used = nullptr);

struct FileSeen;

// CRC-32 as ZIP, PNG and zlib use it; `crc`, when given, is that of the bytes before `data`,
// which the result continues.
u32 rom_crc32(u8 const* data, size_t len, u32 crc = 0);

// Writes 0xAARRGGBB pixels (alpha ignored) as an uncompressed RGB PNG through the replace-file
// helper. False when the file cannot be created or a write fails, with the helper's message in
// `err`. With `seen`, only over the file as it was seen; `wrote` gets the file as written.
bool write_png(std::string const& path, u32 const* pixels, int width, int height, std::string& err,
               FileSeen const* seen = nullptr, FileSeen* wrote = nullptr);
bool write_png(std::string const& path, u32 const* pixels, int width, int height);
