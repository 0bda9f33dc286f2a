// The project text format and project files: round trips, line-numbered errors, warnings,
// paths relative to the project and the safe save.
#include "animator/animdoc.h"
#include "support/files.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <map>

namespace {

using namespace anim;

// Checks the project reader and writer by comparing whole results: the exact text written, the
// exact error or warning, and full Project equality. Most tests build a Project or a short text in
// memory and pass it through write_project and parse_project; the AnimFiles tests do the same
// through save_project_file and load_project_file inside a temporary folder. rich_project is the
// shared fixture: it is the sample for round trips, and also the known content an output must
// still hold after a refused read. Expected messages carry line numbers, so adding or removing a
// line in a sample text shifts the numbers expected beside it.
Cel cel(int image, int ticks, int x = 0, int y = 0) { return make_cel(image, ticks, x, y); }

// A project that uses every record and every optional key, in the folder /p/.
Project rich_project() {
    // Equality after a round trip is demanded of this value, so it may hold only what the reader
    // gives back unchanged. A carriage return in a name, a speed outside 0.05 to 20 or a loop
    // start past the last tick would come back different and break several tests at once.
    Project p;
    Image sheet;
    sheet.id = 1;
    sheet.name = "walk 1";
    sheet.group = "hero/legs";
    sheet.png = "/p/walker.png";
    sheet.has_rect = true;
    sheet.rect = Rect{24, 0, 24, 32};
    sheet.pivot_x = 12;
    sheet.pivot_y = 32;
    Image whole;
    whole.id = 4;
    // Covers the characters that the writer must escape. The line feed matters most: written raw,
    // it would split the record over two lines.
    whole.name = "odd \"name\" with \\ and\ttab\nand line";
    // Lies outside /p/, so this path tests an image that is not below the project folder.
    whole.png = "/elsewhere/art/big.png";
    whole.pivot_x = -3;
    Image rom;
    rom.id = 7;
    rom.name = "frame";
    rom.kind = 1;
    // The highest ROM frame id the reader takes; 0x4000 is refused as a bad id.
    rom.rom = 0x3FFF;
    rom.palette = RomPalette{1, 2};
    Image p2 = rom;
    p2.id = 8;
    p2.rom = 0x01A0;
    p2.palette = RomPalette{2, 0};
    p.images = {sheet, whole, rom, p2};

    Animation walk = make_animation("walk", "Hero");
    walk.loop = Loop::pingpong;
    // Must stay below the length of the longest direction or the reader changes it. Direction 0
    // lasts 13 ticks (5 + 6 + 2 on its first track), so 3 is kept.
    walk.loop_start = 3;
    walk.speed = 0.1f;
    walk.next = "idle";
    walk.source = "rom set 43C8 dir 2";
    walk.tracks.push_back(Track{"helmet \"top\"", true, true});
    // The second track was pushed straight into tracks, while cels is indexed by direction and
    // then by track. The table has to match the track list before cels[0][1] and cels[2][1] are
    // filled below.
    normalise(walk);
    set_direction_count(walk, 4, false);
    Cel a = cel(1, 5, -2, 7);
    a.flip_h = true;
    a.flip_v = true;
    a.event = "step";
    a.points.push_back(Point{"hand", 3, -10});
    a.boxes.push_back(Box{"hit", -8, -32, 16, 32});
    // An empty name and a zero size are both valid for a box; only a negative width or height is
    // refused.
    a.boxes.push_back(Box{"", 0, 0, 0, 0});
    // The last cel uses image 0, which no image may have as its id. It stands for no image and
    // reads back without a warning.
    walk.cels[0][0] = {a, cel(4, 6), cel(0, 2)};
    walk.cels[0][1] = {cel(7, 11)};
    // The offsets are the largest and smallest integers the reader accepts, so one step further
    // would make the text unreadable.
    walk.cels[2][1] = {cel(8, 1, 100000000, -100000000)};
    Animation idle = make_animation("idle", "");
    idle.speed = 2.5f;
    idle.loop = Loop::once;
    idle.cels[0][0] = {cel(1, 60)};
    // The last animation has an empty name. This still reads because the writer puts the name key
    // on the line with an empty value; the reader refuses an anim line only when the key is
    // absent.
    p.animations = {walk, idle, make_animation("", "Enemy")};
    return p;
}

// Compares in both directions. Equal projects show that no field is lost, and equal text on the
// second write shows that the written form is stable, so loading and saving again leaves a file
// unchanged.
TEST(AnimFormat, RoundTripIsExact) {
    Project p = rich_project();
    std::string text = write_project(p, "/p/");
    Project back;
    std::string error, warnings;
    ASSERT_TRUE(parse_project(text, "/p/", back, error, &warnings)) << error;
    EXPECT_EQ(warnings, "");
    EXPECT_TRUE(back == p);
    EXPECT_EQ(write_project(back, "/p/"), text);
}

// Pins the layout byte for byte, including which keys are left out at their defaults. An empty
// group, a loop start of 0, an empty next and a cel without flips write nothing, while an empty
// name or category is still written.
TEST(AnimFormat, WrittenText) {
    Project p;
    Image sheet;
    sheet.id = 2;
    sheet.name = "a";
    sheet.png = "/p/sub/a.png";
    sheet.has_rect = true;
    sheet.rect = Rect{0, 32, 16, 16};
    sheet.pivot_x = 8;
    sheet.pivot_y = 16;
    Image rom;
    rom.id = 3;
    rom.kind = 1;
    rom.rom = 16383;
    rom.group = "g";
    p.images = {sheet, rom};
    Animation a = make_animation("run \"fast\"", "");
    // The nearest float to 0.1 is not exactly 0.1, yet the text must show speed=0.1 and not a
    // longer run of digits.
    a.speed = 0.1f;
    a.cels[0][0] = {cel(2, 4, 1, -1)};
    a.cels[0][0][0].flip_h = a.cels[0][0][0].flip_v = true;
    a.cels[0][0][0].points.push_back(Point{"p", 1, 2});
    // Adds a second direction after the first was filled. It has no cels, so the text has a bare
    // "dir index=1" with no cels line under it.
    set_direction_count(a, 2, false);
    p.animations = {a};
    EXPECT_EQ(write_project(p, "/p/"),
              "kyxANIM 1\n"
              "# Animation project of the Kyxride animation editor (animatorkyx), see "
              "docs/animator.md.\n"
              "# Durations are in ticks of 1/60 s; coordinates in pixels, x right, y down.\n"
              "\n"
              "image id=2 name=\"a\" png=\"sub/a.png\" rect=0,32,16,16 pivot=8,16\n"
              "image id=3 name=\"\" group=\"g\" rom=0x3FFF palette=play0 pivot=0,0\n"
              "\n"
              "anim name=\"run \\\"fast\\\"\" category=\"\" loop=loop speed=0.1 directions=2\n"
              "track name=\"body\"\n"
              "dir index=0\n"
              "cels track=0\n"
              "cel image=2 ticks=4 x=1 y=-1 flip=hv\n"
              "point name=\"p\" x=1 y=2\n"
              "dir index=1\n"
              "end\n");
}

TEST(AnimFormat, QuoteEscapesAndDropsCarriageReturns) {
    // The two bytes of the accented letter pass through as they are; only quotes, backslashes,
    // line feeds and tabs become escapes, and the carriage return vanishes.
    EXPECT_EQ(quote("a\"b\\c\nd\te\rf\xC3\xA9"), "\"a\\\"b\\\\c\\nd\\te" "f\xC3\xA9\"");
    Project p;
    p.animations = {make_animation("cr\rhere", "")};
    Project back;
    std::string error;
    ASSERT_TRUE(parse_project(write_project(p, ""), "", back, error, nullptr)) << error;
    // The loss of the carriage return is permanent: the project read back has a shorter name than
    // the one written, so such a name cannot round trip exactly.
    EXPECT_EQ(back.animations[0].name, "crhere");
}

// The same text with CR LF line ends, or with a UTF-8 byte order mark in front, must give the same
// project. The line feed inside an image name is written as an escape, so the conversion below
// touches only real line ends.
TEST(AnimFormat, LineEndingsAndByteOrderMark) {
    std::string text = write_project(rich_project(), "/p/");
    std::string crlf;
    for (char c : text)
        crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    Project lf, dos, bom;
    std::string error;
    ASSERT_TRUE(parse_project(text, "/p/", lf, error, nullptr));
    ASSERT_TRUE(parse_project(crlf, "/p/", dos, error, nullptr)) << error;
    ASSERT_TRUE(parse_project("\xEF\xBB\xBF" + text, "/p/", bom, error, nullptr)) << error;
    EXPECT_TRUE(dos == lf);
    EXPECT_TRUE(bom == lf);
}

struct Bad {
    char const* text;
    char const* error;
};

TEST(AnimFormat, MalformedInputsFailOnTheirLine) {
    std::string const h = "kyxANIM 1\n";
    std::string const img = "image id=1 png=a.png\n";
    std::string const an = "anim name=a\n";
    std::string const cels = "anim name=a\ndir 0\ncels track=0\n";
    std::string const one = cels + "cel image=0 ticks=1\n";
    struct Case {
        std::string text;
        std::string error;
    };
    // Every text ends with a line feed: a last line without one that does not read is where a text
    // was cut (ACutTextSaysSo).
    Case const cases[] = {
        {"", "the file is empty"},
        {"\n   \r\n# only a comment\n\t\n", "the file is empty"},
        {h + "\n# c\nanim name=\"walk\n", "line 4: missing closing quote"},
        {h + "anim name=\"walk\\\n", "line 2: missing closing quote"},
        {"image id=1\n", "line 1: not an animation project (the first line must be \"kyxANIM 1\")"},
        {"\n# first\nkyxanim 1\n", "line 3: not an animation project (the first line must be \"kyxANIM 1\")"},
        {"kyxANIM\n", "line 1: missing format version after kyxANIM"},
        {"kyxANIM one\n", "line 1: missing format version after kyxANIM"},
        {"kyxANIM 2\n", "line 1: the file was written by a newer version of the editor (format 2)"},
        {h + "image name=a png=a.png\n", "line 2: missing id"},
        {h + "image id=x png=a.png\n", "line 2: bad number for id"},
        {h + "image id=0 png=a.png\n", "line 2: image id must be 1 or more"},
        {h + img + img, "line 3: image id 1 is used twice"},
        {h + "image id=1 png=a.png rect=1,2,3\n", "line 2: bad rect (expected x,y,w,h)"},
        {h + "image id=1 png=a.png rect=1,2,0,3\n", "line 2: bad rect (expected x,y,w,h)"},
        {h + "image id=1 png=a.png rect=1,,2,3\n", "line 2: bad rect (expected x,y,w,h)"},
        {h + "image id=1 rom=-1\n", "line 2: bad ROM frame id"},
        {h + "image id=1 rom=0x4000\n", "line 2: bad ROM frame id"},
        {h + "image id=1 rom=1 palette=Play0\n", "line 2: unknown palette \"Play0\""},
        {h + "image id=1 name=a\n", "line 2: an image needs png=\"file\" or rom=FRAME"},
        {h + "image id=1 png=a.png pivot=1\n", "line 2: bad pivot (expected x,y)"},
        {h + "anim category=x\n", "line 2: an animation needs a name"},
        {h + "anim name=a loop=forever\n", "line 2: unknown loop mode \"forever\" (loop, once or pingpong)"},
        {h + "anim name=a loop_start=a\n", "line 2: bad number for loop_start"},
        {h + "anim name=a speed=0\n", "line 2: bad speed"},
        {h + "anim name=a speed=-1\n", "line 2: bad speed"},
        {h + "anim name=a speed=100.5\n", "line 2: bad speed"},
        {h + "anim name=a speed=1x\n", "line 2: bad speed"},
        {h + "anim name=a speed=nan\n", "line 2: bad speed"},
        {h + "anim name=a directions=3\n", "line 2: directions must be 1, 2, 4, 8 or 16"},
        {h + "track name=a\n", "line 2: track outside an animation"},
        {h + an + "dir 0\ntrack name=b\n", "line 4: tracks must come before the first dir line"},
        {h + "dir 0\n", "line 2: dir outside an animation"},
        {h + an + "dir index=a\n", "line 3: bad dir index"},
        {h + an + "dir\n", "line 3: missing dir index"},
        {h + an + "dir x\n", "line 3: missing dir index"},
        {h + "anim name=a directions=4\ndir index=4\n", "line 3: dir index 4 is outside directions=4"},
        {h + an + "dir -1\n", "line 3: dir index -1 is outside directions=1"},
        {h + an + "cels track=0\n", "line 3: cels outside a dir"},
        {h + an + "dir 0\ncels\n", "line 4: missing track"},
        {h + an + "dir 0\ncels track=z\n", "line 4: bad number for track"},
        {h + an + "dir 0\ncels track=1\n", "line 4: track 1 does not exist"},
        {h + "cel image=0 ticks=1\n", "line 2: cel outside a cels list"},
        {h + an + "dir 0\ncel image=0 ticks=1\n", "line 4: cel outside a cels list"},
        {h + cels + "cel ticks=1\n", "line 5: missing image"},
        {h + cels + "cel image=0\n", "line 5: missing ticks"},
        {h + cels + "cel image=0 ticks=0\n", "line 5: ticks must be 1 or more"},
        {h + cels + "cel image=0 ticks=1 x=a\n", "line 5: bad x / y"},
        {h + cels + "cel image=0 ticks=1 flip=x\n", "line 5: flip must be h, v or hv"},
        {h + cels + "point x=1\n", "line 5: point outside a cel"},
        {h + one + "point x=1.5\n", "line 6: bad point coordinates"},
        {h + cels + "box w=1\n", "line 5: box outside a cel"},
        {h + one + "box w=a\n", "line 6: bad box coordinates"},
        {h + one + "box w=-1\n", "line 6: box width and height must not be negative"},
        {h + one + "dir 0\npoint x=1\n", "line 7: point outside a cel"},
        {h + "end\n", "line 2: end without an animation"},
        {h + an + "end\nend\n", "line 4: end without an animation"},
    };
    for (Case const& c : cases) {
        // Starts filled, not empty, so that a reader which clears or partly fills its output
        // before finding the error is caught by the comparison below.
        Project p = rich_project();
        // The old text must be replaced: the exact comparison below fails if the reader appends
        // its message. Warnings work the other way and are appended.
        std::string error = "old ", warnings;
        EXPECT_FALSE(parse_project(c.text, "/p/", p, error, &warnings)) << c.text;
        EXPECT_EQ(error, c.error) << c.text;
        EXPECT_TRUE(p == rich_project()) << "project changed by a refused text: " << c.text;
    }
}

TEST(AnimFormat, WarningsInLineOrder) {
    std::string text =
        "kyxANIM 1\n"
        "frobnicate a=1\n"
        "anim name=walk colour=red\n"
        "dir 0\n"
        "cels track=0\n"
        "cel image=7 ticks=3\n"
        "end extra=1\n";
    Project p;
    // Text already in the string must survive, since warnings are added after it.
    std::string error, warnings = "kept\n";
    ASSERT_TRUE(parse_project(text, "/p/", p, error, &warnings)) << error;
    EXPECT_EQ(warnings,
              "kept\n"
              "line 2: unknown line \"frobnicate\" ignored\n"
              "line 3: unknown key \"colour\" ignored\n"
              "line 7: unknown key \"extra\" ignored\n"
              "line 6: cel refers to image 7, which is not defined\n");
    ASSERT_EQ(p.animations.size(), 1u);
    // A reference to an image that is defined nowhere in the text is reset to 0, so the project
    // keeps the cel but holds no dangling id.
    EXPECT_EQ(p.animations[0].cels[0][0][0].image, 0);
}

// With both png and rom on a line, png decides the kind and the rom keys are reported as unknown.
// A rect on a ROM image is reported in the same way.
TEST(AnimFormat, KeysOfTheOtherImageKindAreReported) {
    std::string text =
        "kyxANIM 1\n"
        "image id=1 png=a.png rom=3 palette=play1 pivot=1,2,\n"
        "image id=2 rom=3 rect=0,0,1,1 name=a name=b\n";
    Project p;
    std::string error, warnings;
    ASSERT_TRUE(parse_project(text, "/p/", p, error, &warnings)) << error;
    // The repeated name key and the trailing comma in "pivot=1,2," are accepted without a warning.
    EXPECT_EQ(warnings,
              "line 2: unknown key \"rom\" ignored\n"
              "line 2: unknown key \"palette\" ignored\n"
              "line 3: unknown key \"rect\" ignored\n");
    EXPECT_EQ(p.images[0].kind, 0);
    EXPECT_EQ(p.images[0].png, "/p/a.png");
    EXPECT_EQ(p.images[0].pivot_x, 1);
    EXPECT_EQ(p.images[0].pivot_y, 2);
    EXPECT_EQ(p.images[1].kind, 1);
    EXPECT_EQ(p.images[1].name, "a");  // the first of a repeated key wins
}

// Integers follow the C prefixes: 0x means hexadecimal and a leading 0 means octal, so 010 is 8
// and 08 fails because 8 is no octal digit. A leading space inside quotes is allowed, a trailing
// one is not, and values stop at 100000000 either way.
TEST(AnimFormat, IntegerSyntax) {
    struct Case {
        char const* value;
        bool ok;
        int want;
    };
    Case const cases[] = {
        {"0x1F", true, 31},   {"0X1f", true, 31},  {"010", true, 8},
        {"+7", true, 7},      {"-100000000", true, -100000000},
        {"100000000", true, 100000000},            {"\" 5\"", true, 5},
        {"08", false, 0},     {"1e3", false, 0},   {"\"5 \"", false, 0},
        {"", false, 0},       {"100000001", false, 0},
        {"-100000001", false, 0},                  {"0x", false, 0},
        {"99999999999999999999", false, 0},         {"5a", false, 0},
    };
    for (Case const& c : cases) {
        std::string text = std::string("kyxANIM 1\nanim name=a\ndir 0\ncels track=0\n"
                                       "cel image=0 ticks=1\npoint x=") +
                           c.value + "\n";
        Project p;
        std::string error;
        bool ok = parse_project(text, "", p, error, nullptr);
        EXPECT_EQ(ok, c.ok) << c.value << ": " << error;
        // The point is read only when the parse succeeded; after a failed one the project has no
        // animation to index.
        if (ok && c.ok) {
            EXPECT_EQ(p.animations[0].cels[0][0][0].points[0].x, c.want) << c.value;
        } else if (!c.ok) {
            EXPECT_EQ(error, "line 6: bad point coordinates") << c.value;
        }
    }
}

// Reads a text that should be valid, with /p/ as its folder. It uses EXPECT because ASSERT cannot
// be used in a function that returns a value, so after a failure it still returns the project,
// which may be empty.
Project parse_ok(std::string const& text, std::string* warnings = nullptr) {
    Project p;
    std::string error;
    EXPECT_TRUE(parse_project(text, "/p/", p, error, warnings)) << error;
    return p;
}

TEST(AnimFormat, ValuesAndTheirWrittenForms) {
    // No animation here has an end line; the next anim line closes the one before it. Speed 100 is
    // still accepted and then limited to 20, whereas 100.5 is refused as a bad speed.
    Project p = parse_ok(
        "kyxANIM 1\n"
        "image id=1 rom=16383\n"
        "anim name=a speed=100\nanim name=b speed=0.001\nanim name=c speed=1\n"
        "anim name=d speed=2.5\n"
        "dir 0\ncels track=0\ncel image=1 ticks=1 flip=vh\ncel image=1 ticks=1 flip=\n"
        "cel image=1 ticks=1 flip=hh\n");
    // Speeds are read within 0.05..20, the speeds the editor plays and shows.
    EXPECT_FLOAT_EQ(p.animations[0].speed, MAX_SPEED);
    EXPECT_FLOAT_EQ(p.animations[1].speed, MIN_SPEED);
    std::string text = write_project(p, "/p/");
    EXPECT_NE(text.find("rom=0x3FFF"), std::string::npos);
    // The space after the number is part of the search, so a longer number such as 20.5 would not
    // match.
    EXPECT_NE(text.find("speed=20 "), std::string::npos);
    EXPECT_NE(text.find("speed=0.05 "), std::string::npos);
    EXPECT_NE(text.find("speed=1 "), std::string::npos);
    EXPECT_NE(text.find("speed=2.5 "), std::string::npos);
    auto const& list = p.animations[3].cels[0][0];
    // The order of the letters does not matter, an empty flip means none, and a repeated letter
    // counts once.
    EXPECT_TRUE(list[0].flip_h && list[0].flip_v);
    EXPECT_FALSE(list[1].flip_h || list[1].flip_v);
    EXPECT_TRUE(list[2].flip_h && !list[2].flip_v);
    // The cel read as "vh" is written as "hv", the one form the writer uses.
    EXPECT_NE(text.find("cel image=1 ticks=1 x=0 y=0 flip=hv\n"), std::string::npos);
    EXPECT_NE(text.find("cel image=1 ticks=1 x=0 y=0\n"), std::string::npos);
}

// What the reader takes is what the inspector's fields can show and keep: durations up to
// MAX_TICKS, a loop start on a tick of the longest direction.
TEST(AnimFormat, ValuesReadWithinTheFieldsRanges) {
    Project p = parse_ok(
        "kyxANIM 1\n"
        "image id=1 rom=1\n"
        "anim name=a loop_start=500 directions=2\n"
        "dir 0\ncels track=0\ncel image=1 ticks=50000\ncel image=1 ticks=9999\n"
        "dir 1\ncels track=0\ncel image=1 ticks=3\n"
        "end\n"
        "anim name=b loop_start=-4\ndir 0\ncels track=0\ncel image=1 ticks=6\ncel image=1 ticks=6\nend\n"
        "anim name=c loop_start=7\nend\n");
    ASSERT_EQ(p.animations.size(), 3u);
    Animation const& a = p.animations[0];
    // Too long a duration is cut down to the limit without an error; 50000 becomes 9999.
    EXPECT_EQ(a.cels[0][0][0].ticks, MAX_TICKS);
    EXPECT_EQ(a.cels[0][0][1].ticks, MAX_TICKS);
    EXPECT_EQ(a.loop_start, 500);  // inside the 19998 ticks of direction 0
    // A negative start is raised to the first tick.
    EXPECT_EQ(p.animations[1].loop_start, 0);
    EXPECT_EQ(p.animations[2].loop_start, 0);  // no cels: tick 0 only
    Project q = parse_ok("kyxANIM 1\nimage id=1 rom=1\nanim name=a loop_start=500\ndir 0\ncels track=0\n"
                         "cel image=1 ticks=6\ncel image=1 ticks=6\nend\n");
    // Two cels of 6 ticks last 12 ticks, numbered 0 to 11, so a start of 500 falls back to the
    // last one, 11.
    EXPECT_EQ(q.animations[0].loop_start, 11);
}

TEST(AnimFormat, StructureRules) {
    // Header alone; an older version; a missing end; directions without dir lines.
    EXPECT_TRUE(parse_ok("kyxANIM 1").images.empty());
    // A lower version number is read, and an extra key on the header line does no harm. Only a
    // higher version is refused.
    EXPECT_TRUE(parse_ok("kyxANIM 0 extra=1\n").animations.empty());
    std::string warnings;
    Project p = parse_ok(
        "kyxANIM 1\n"
        "anim name=first directions=4\n"
        "anim name=second\n"
        "track name=t hidden=yes locked=2\n"
        "track name=u hidden=0x1\n"
        "dir 0\ncels track=1\ncel image=5 ticks=2\n"
        "dir 0\ncels track=1\ncel image=5 ticks=3\n"
        "image id=5 png=\"../x.png\"\n",
        &warnings);
    ASSERT_EQ(p.animations.size(), 2u);
    Animation const& first = p.animations[0];
    // The four directions come from the directions key alone; there are no dir lines under this
    // animation.
    EXPECT_EQ(first.cels.size(), 4u);
    ASSERT_EQ(first.tracks.size(), 1u);
    // An animation without a track line still gets one track, named by the reader.
    EXPECT_EQ(first.tracks[0].name, "track 1");
    EXPECT_TRUE(first.empty());
    Animation const& second = p.animations[1];
    ASSERT_EQ(second.tracks.size(), 2u);
    // A flag is set by any number other than 0. "yes" is not a number, so it leaves the flag off,
    // and no warning is given.
    EXPECT_FALSE(second.tracks[0].hidden);
    EXPECT_TRUE(second.tracks[0].locked);
    EXPECT_TRUE(second.tracks[1].hidden);
    ASSERT_EQ(second.cels[0][1].size(), 2u);  // a direction met again appends
    EXPECT_EQ(second.cels[0][1][1].ticks, 3);
    EXPECT_EQ(second.cels[0][1][0].image, 5);  // defined later: kept, but warned about
    // Only the last animation is reported as unfinished. The first also lacks an end line, but the
    // anim line after it closes it silently.
    EXPECT_EQ(warnings,
              "line 8: cel refers to image 5, which is not defined\n"
              "line 11: cel refers to image 5, which is not defined\n"
              "line 12: the file ends inside animation \"second\": it may be cut\n");
    // "../x.png" is resolved from /p/, which leads up to the root.
    EXPECT_EQ(p.images[0].png, "/x.png");

    Project q = parse_ok("kyxANIM 1\nanim name=a directions=4\ndir index=2\ncels track=0\n"
                         "cel image=0 ticks=4\n");
    // Cels land in the direction named by the dir line, and the directions before it stay empty.
    // No track line is given, so "cels track=0" relies on the default track.
    EXPECT_EQ(q.animations[0].length(2), 4);
    EXPECT_EQ(q.animations[0].tracks[0].name, "track 1");
}

TEST(AnimFormat, StrayCharactersStillEndTheLine) {
    // A hand-written "key = value" and a form feed between pairs are read to the end.
    std::string warnings;
    // The form feed and the vertical tab separate pairs like spaces do. The lone "=" and the "=x"
    // have no key and are skipped, and next is still read after them.
    Project p = parse_ok("kyxANIM 1\nanim name=a\fcategory=c = =x\vnext=n\nend\n", &warnings);
    ASSERT_EQ(p.animations.size(), 1u);
    EXPECT_EQ(p.animations[0].category, "c");
    EXPECT_EQ(p.animations[0].next, "n");
    EXPECT_EQ(warnings, "");
}

// A text cut at any byte reads as a whole text when it stops at a line end outside every
// animation; else, past its header, it reads as far as its last line that reads and says that it
// may be cut, naming the line it ends inside (or its last record, cut at a line end inside an
// animation); cut inside the header it is refused, naming line 1. Never silently short.
TEST(AnimFormat, ACutTextSaysSo) {
    Project const whole = rich_project();
    std::string const text = write_project(whole, "/p/");
    struct Line {
        size_t start, end;  // its first byte and its line feed
        int number;
        std::string keyword;  // empty for a blank or comment line
    };
    std::vector<Line> lines;
    // Finds each line by its line feed, so the loop needs the text to end with one; a missing one
    // would make end the largest size_t. Line feeds inside names are escaped and cannot split a
    // record.
    for (size_t pos = 0; pos < text.size();) {
        size_t const end = text.find('\n', pos);
        std::string const l = text.substr(pos, end - pos);
        // A line without a space, such as "end", gives npos here, and substr then takes the whole
        // line.
        std::string const keyword = l.empty() || l[0] == '#' ? "" : l.substr(0, l.find(' '));
        lines.push_back(Line{pos, end, int(lines.size()) + 1, keyword});
        pos = end + 1;
    }
    int opened = 0, said = 0, refused = 0;
    // Runs up to and including the full length, so the uncut text is tested as well.
    for (size_t cut = 0; cut <= text.size(); ++cut) {
        SCOPED_TRACE("cut at " + std::to_string(cut));
        std::string const part = text.substr(0, cut);
        Project p;
        std::string error, warnings, note;
        bool const read = parse_project(part, "/p/", p, error, &warnings, &note);
        if (cut == 0) {
            EXPECT_FALSE(read);
            EXPECT_EQ(error, "the file is empty");
            continue;
        }
        bool const at_line_end = part.back() == '\n';
        Line const* in = nullptr;  // the line the text ends inside
        std::map<std::string, size_t> records;  // whole records by keyword
        Line const* last = nullptr;  // the last whole record
        // Sorts the lines by the cut. A line counts as whole only if its line feed is kept: with a
        // line feed at byte 20, a cut at 21 has the whole line, a cut at 20 ends inside it. A cut
        // exactly at a line's start leaves that line out, so in stays null.
        for (Line const& l : lines) {
            if (l.end < cut) {
                ++records[l.keyword];
                if (!l.keyword.empty()) last = &l;
            } else if (l.start < cut) {
                in = &l;
            }
        }
        // The header "kyxANIM 1" is 9 bytes long. Cuts of 1 to 8 bytes are refused; the cut at 9
        // has all of it but the line feed, so it reads and gets the note.
        if (in && in->number == 1) {
            refused += !read;
            if (read) {
                EXPECT_EQ(part, "kyxANIM 1");
                EXPECT_EQ(note, "line 1: the file ends inside a line: it may be cut");
            } else {
                EXPECT_EQ(error.rfind("line 1: ", 0), 0u) << error;
            }
            continue;
        }
        EXPECT_TRUE(read) << error;
        if (!read) continue;
        // What was read: every whole record, and at most the one the text ends inside.
        auto kept = [&](std::string const& keyword, size_t got) {
            // The line the text ends inside may or may not read: "cel image=1 ti" lacks its ticks,
            // while the same line cut just before its flip key is a valid cel. So the count may be
            // one above the whole records, never below them.
            size_t const at_least = records[keyword], at_most = at_least + (in && in->keyword == keyword);
            EXPECT_GE(got, at_least) << keyword;
            EXPECT_LE(got, at_most) << keyword;
        };
        kept("image", p.images.size());
        kept("anim", p.animations.size());
        size_t cels = 0;
        for (Animation const& a : p.animations)
            for (auto const& d : a.cels)
                for (auto const& list : d) cels += list.size();
        kept("cel", cels);
        // Inside an animation whose anim line was read, up to its whole end line.
        bool const in_anim = p.animations.size() > records["end"] &&
                             !(in && in->keyword == "end" && cut == in->end && part.substr(in->start) == "end");
        std::string want;
        if (!at_line_end || in_anim) {
            // At a line end there is no line to be inside, so the last whole record is named. It
            // exists in that case, because an open animation needs at least its anim line.
            int const number = at_line_end ? last->number : in->number;
            want = "line " + std::to_string(number) + ": the file ends inside " +
                   (in_anim ? "animation \"" + p.animations.back().name + "\"" : std::string("a line")) + ": it may be cut";
        }
        EXPECT_EQ(note, want);
        if (want.empty()) {
            ++opened;
            EXPECT_EQ(warnings, "");
        } else {
            ++said;
            // The note must be the last warning. Others may stand before it, so only the end is
            // compared.
            EXPECT_TRUE(warnings.ends_with(want + "\n")) << warnings;
        }
    }
    // The three counts make sure the loop really reached each outcome; without them a change to
    // the sample could leave a branch untested while the test still passes.
    EXPECT_GT(said, 500);
    EXPECT_GT(opened, 5);  // after the header, an image line or an end line
    EXPECT_GT(refused, 5);
    std::string warnings, note, error;
    Project p;
    ASSERT_TRUE(parse_project(text, "/p/", p, error, &warnings, &note));
    EXPECT_EQ(note, "");
    EXPECT_EQ(warnings, "");
    EXPECT_TRUE(p == whole);
}

// The same absolute path is written differently for each folder: one level down it gains "../",
// and with an empty folder it stays absolute. Reading with the folder used for writing gives the
// absolute path back.
TEST(AnimFormat, PngPathsRelativeToTheFolder) {
    Project p;
    Image im;
    im.id = 1;
    im.png = "/p/walker.png";
    p.images = {im};
    EXPECT_NE(write_project(p, "/p/").find("png=\"walker.png\""), std::string::npos);
    EXPECT_NE(write_project(p, "/p/sub/").find("png=\"../walker.png\""), std::string::npos);
    EXPECT_NE(write_project(p, "").find("png=\"/p/walker.png\""), std::string::npos);
    Project q;
    std::string error;
    ASSERT_TRUE(parse_project(write_project(p, "/p/sub/"), "/p/sub/", q, error, nullptr));
    EXPECT_EQ(q.images[0].png, "/p/walker.png");
}

// ---- Project files ----

TEST(AnimFiles, SaveIntoSubfolderKeepsPointingAtTheSamePng) {
    testsupport::TempDir dir;
    // The folder is made first, since a save does not create missing folders.
    std::filesystem::create_directory(dir.file("sub"));
    Project p = rich_project();
    // Put into normal form because the loaded path is compared with it as a string.
    p.images[0].png = normalise_path(dir.file("walker.png"));
    std::string error;
    ASSERT_TRUE(save_project_file(dir.file("test.kyxanim"), p, error)) << error;
    ASSERT_TRUE(save_project_file(dir.file("sub/test2.kyxanim"), p, error)) << error;
    EXPECT_NE(testsupport::read_text(dir.file("test.kyxanim")).find("png=\"walker.png\""),
              std::string::npos);
    EXPECT_NE(testsupport::read_text(dir.file("sub/test2.kyxanim")).find("png=\"../walker.png\""),
              std::string::npos);
    for (char const* name : {"test.kyxanim", "sub/test2.kyxanim"}) {
        Project back;
        std::string warnings;
        ASSERT_TRUE(load_project_file(dir.file(name), back, error, &warnings)) << error;
        // No PNG is created in the temporary folder, so loading without a warning also shows that
        // a project reads when its image files are absent.
        EXPECT_EQ(warnings, "");
        EXPECT_TRUE(back == p) << name;
        EXPECT_EQ(back.images[0].png, p.images[0].png);
    }
    EXPECT_FALSE(std::filesystem::exists(dir.file("test.kyxanim.tmp")));
}

TEST(AnimFiles, SaveReplacesAnExistingFile) {
    testsupport::TempDir dir;
    std::string path = dir.file("walk.kyxanim");
    ASSERT_TRUE(testsupport::write_text(path, "old content\n"));
    Project p = rich_project();
    std::string error;
    ASSERT_TRUE(save_project_file(path, p, error)) << error;
    // The file must hold exactly what write_project gives for the folder it lies in. The folder is
    // passed with its closing slash, and nothing of the old content may remain.
    EXPECT_EQ(testsupport::read_text(path), write_project(p, normalise_path(dir.path()) + "/"));
    EXPECT_FALSE(std::filesystem::exists(path + ".tmp"));
}

TEST(AnimFiles, Failures) {
    testsupport::TempDir dir;
    Project p = rich_project(), out = rich_project();
    std::string error;

    // Each failure names the path and the system's reason.
    std::string missing_dir = dir.file("nowhere/walk.kyxanim");
    EXPECT_FALSE(save_project_file(missing_dir, p, error));
    EXPECT_EQ(error, "cannot write " + missing_dir + " (" + std::strerror(ENOENT) + ")");
    // A failed save must not create the missing folder on its way.
    EXPECT_FALSE(std::filesystem::exists(dir.file("nowhere")));
    ASSERT_TRUE(testsupport::write_text(dir.file("plain"), "a file, not a folder\n"));
    EXPECT_FALSE(save_project_file(dir.file("plain/walk.kyxanim"), p, error));
    EXPECT_EQ(error, "cannot write " + dir.file("plain/walk.kyxanim") + " (" + std::strerror(ENOTDIR) + ")");

    // Load errors give only the reason, not the path, unlike those of a save.
    EXPECT_FALSE(load_project_file(dir.file("absent.kyxanim"), out, error, nullptr));
    EXPECT_EQ(error, std::string("cannot open the file (") + std::strerror(ENOENT) + ")");
    EXPECT_FALSE(load_project_file(dir.path(), out, error, nullptr));
    EXPECT_EQ(error, "cannot open the file (is a folder)");

    ASSERT_TRUE(testsupport::write_text(dir.file("empty.kyxanim"), ""));
    EXPECT_FALSE(load_project_file(dir.file("empty.kyxanim"), out, error, nullptr));
    EXPECT_EQ(error, "the file is empty");
    EXPECT_TRUE(out == rich_project());

    // A folder in the way of the project file, empty or not, is neither removed nor replaced.
    for (std::string inside : {"", "/inside"}) {
        std::string blocked = dir.file("blocked.kyxanim");
        std::filesystem::create_directories(blocked + inside);
        EXPECT_FALSE(save_project_file(blocked, p, error));
        EXPECT_EQ(error, "cannot write " + blocked + " (" + std::strerror(EISDIR) + ")");
        EXPECT_TRUE(std::filesystem::is_directory(blocked + inside));
        std::filesystem::remove_all(blocked);
    }
}

// A save that fails while writing keeps the previous project byte for byte, and leaves no
// temporary file.
TEST(AnimFiles, FailedWriteKeepsThePreviousFile) {
    testsupport::TempDir dir;
    std::string path = dir.file("walk.kyxanim");
    ASSERT_TRUE(testsupport::write_text(path, "previous project\n"));
    Project p = rich_project();
    std::string error;
    {
        // The sample project is far longer than 64 bytes, so the write fails partway. The block
        // ends the limit before the results are checked.
        testsupport::FileSizeLimit limit(64);
        EXPECT_FALSE(save_project_file(path, p, error));
    }
    // The wording differs from the "cannot write" errors above, which are about a target that
    // cannot be written at all; this one reports a write that failed once begun.
    EXPECT_EQ(error, "writing " + path + " failed (" + std::strerror(EFBIG) + ")");
    EXPECT_EQ(testsupport::read_text(path), "previous project\n");
    // Lists the whole folder instead of testing one name, so a leftover temporary file is found
    // whatever it is called.
    EXPECT_EQ(testsupport::folder_entries(dir.path()), std::vector<std::string>{"walk.kyxanim"});
}

}  // namespace
