/*
 * Fills in string tables that the self-test and operator screens read. place_selftest_tables
 * writes strings 40 to 102 and the screen strings into the image, while message_strings only
 * returns its list for the caller to place. Each text encodes its own number and its position
 * comes from the row and column functions, so a test can work out what is drawn where.
 */
#include "support/selftest_world.h"

#include "support/text_world.h"

#include <string>

namespace testsupport {

namespace {

constexpr u16 STRING_TABLE = 0x5C04;   // its last entry ends where the message table starts
constexpr u16 STRING_DATA = 0x5300;    // free space of page 0x2000
constexpr u16 SCREEN_STRING_DATA = 0x5900;
constexpr int FIRST = 40, LAST = 102;

// "M" or "T" and the number n with the letters A-J for its digits.
std::string lettered(char first, int n) {
    std::string text(1, first);
    for (char d : std::to_string(n)) text += static_cast<char>('A' + (d - '0'));
    return text;
}

}  // namespace

void place_selftest_tables(ProgramImage& image) {
    namespace tw = TextWorld;
    u16 at = STRING_DATA;
    for (int n = FIRST; n <= LAST; ++n) {
        // A record is a position word and then the text, its last byte marked with bit 7; the
        // start is rounded up to an even address for the word. String 40 gets row 18, column 2, so
        // its word is 18 * 128 + 4 = 0x904.
        at = static_cast<u16>((at + 1) & ~1);
        image.window16(tw::STRING_PAGE, static_cast<u16>(STRING_TABLE + 2 * n), at);
        image.window16(tw::STRING_PAGE, at, static_cast<u16>(selftest_string_row(n) * 128 + selftest_string_col(n) * 2));
        at = static_cast<u16>(at + 2);
        std::string text = "S" + std::to_string(n);
        for (size_t i = 0; i < text.size(); ++i, ++at)
            image.window8(tw::STRING_PAGE, at, static_cast<u8>(text[i] | (i + 1 == text.size() ? 0x80 : 0)));
    }
    std::vector<TextString> screen;
    for (int n = 0; n < SCREEN_STRING_COUNT; ++n)
        screen.push_back({static_cast<u16>(screen_string_row(n) * 128 + screen_string_col(n) * 2), screen_string_text(n)});
    tw::strings(image, SCREEN_TABLE, SCREEN_STRING_DATA, screen);
}

std::string screen_string_text(int n) { return lettered('T', n); }

int screen_string_row(int n) {
    if (n <= 2) return n == 0 ? 2 : 0;
    if (n <= 20) return 4 + 2 * (n - 3);
    if (n == 24) return 42;
    return n == 34 ? 46 : 44;
}

std::string message_text(int n) { return lettered('M', n); }

int message_string_row(int n) {
    if (n < 80) return 2 + 2 * (n % 20);
    if (n < 92) return 8 + 4 * ((n - 80) / 4);
    if (n < 102) return 4 + 4 * (n - 92);
    return n < 106 ? 20 : 24;
}

std::vector<TextString> message_strings() {
    std::vector<TextString> list;
    // String 0 is left out, so list[0] is string 1.
    for (int n = 1; n < MESSAGE_COUNT; ++n)
        list.push_back({static_cast<u16>(message_string_row(n) * 128 + message_string_col(n) * 2), message_text(n)});
    return list;
}

}  // namespace testsupport
