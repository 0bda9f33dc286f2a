// The rows of both CPUs' registration tables: well-formed records, one routine per entry, and
// the main-CPU rows against the list of routines the routine files must reach
// (routine_names.txt), in its order, with the number registered so far.
#include "runtime/logic.h"
#include "runtime/sound.h"
#include "support/logic_harness.h"
#include "support/test_paths.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

// One row of the list: six words parted by blanks, in the order of these fields. The form word
// becomes register_form, which disagreements() holds against fn_void of the registered row.
struct Listed {
    std::string segment;
    u16 address;
    std::string name;
    bool register_form;
    int flags;
    // Name without the "routines_" prefix, since it is compared directly with TableRow::file, as
    // in "wait".
    std::string file;
};

using Key = std::pair<std::string, u16>;

// Gives text such as "F:8D50". It labels failures, and the order test also compares rows by it, so
// the format must stay the same for both sides there.
std::string key_text(const Key& k) {
    char text[32];
    std::snprintf(text, sizeof text, "%s:%04X", k.first.c_str(), k.second);
    return text;
}

// The rows of routine_names.txt, in the list's order.
std::vector<Listed> read_list() {
    std::vector<Listed> out;
    std::ifstream in(std::string(testpaths::TEST_DIR) + "/routine_names.txt");
    // A missing file is a non-fatal failure: the function returns a value, so it cannot use
    // ASSERT. The loop then reads nothing and callers get an empty list.
    EXPECT_TRUE(in) << "routine_names.txt missing";
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        // Counted before the skip below, so that blank and '#' lines count too and a reported
        // number matches the line in the file.
        ++number;
        if (line.empty() || line[0] == '#') continue;
        std::istringstream words(line);
        Listed l;
        std::string address, form;
        // The address is read as text because it is hexadecimal and is converted further down. One
        // missing or unreadable word leaves the stream failed, so a single test after the chain
        // covers all six.
        words >> l.segment >> address >> l.name >> form >> l.flags >> l.file;
        if (!words || (form != "argument" && form != "register")) {
            // A bad row is reported and left out, and reading goes on, so one run shows every such
            // row.
            ADD_FAILURE() << "routine_names.txt line " << number << " unreadable: " << line;
            continue;
        }
        l.address = static_cast<u16>(std::stoul(address, nullptr, 16));
        l.register_form = form == "register";
        out.push_back(l);
    }
    return out;
}

// The list by segment and address.
std::map<Key, Listed> read_names() {
    std::map<Key, Listed> out;
    for (const Listed& l : read_list()) {
        // emplace keeps the first row of a repeated key and drops the later one, so the size of
        // the map counts distinct routines, not rows.
        const bool fresh = out.emplace(Key{l.segment, l.address}, l).second;
        EXPECT_TRUE(fresh) << key_text(Key{l.segment, l.address}) << " is listed twice";
    }
    return out;
}

// Segment and address agree: "F" from 0x8000, window A pages in 0x4000-0x5FFF, window B pages
// in 0x6000-0x7FFF; entries are even.
bool placed(const std::string& segment, u16 address) {
    static const std::set<std::string> PAGES_A = {"A5", "A7"};
    static const std::set<std::string> PAGES_B = {"B1", "B3", "B6", "B8"};
    // Routines start on a word boundary, so an odd address is refused before the segment is looked
    // at.
    if (address & 1) return false;
    if (segment == "F") return address >= 0x8000;
    if (PAGES_A.count(segment)) return address >= 0x4000 && address < 0x6000;
    if (PAGES_B.count(segment)) return address >= 0x6000 && address < 0x8000;
    // Any other segment name is refused, including the empty string that the tests put in place of
    // a null segment.
    return false;
}

TEST(RegistryRows, MainRowsAreWellFormed) {
    // The flag combinations a row may have. A new combination must be added here before a routine
    // can register with it.
    static const std::set<int> FLAGS = {0, 2, 4, 6, 10, 14};
    std::set<Key> seen;
    for (const logic::TableRow& t : logic::table_rows()) {
        const logic::Routine& r = t.row;
        // A std::string must not be built from a null pointer, so a null segment becomes "", which
        // placed() then refuses.
        const Key key{r.segment ? r.segment : "", r.address};
        SCOPED_TRACE(key_text(key) + " " + (r.name ? r.name : "?") + " in " + t.file);
        EXPECT_TRUE(r.name && *r.name);
        EXPECT_TRUE(placed(key.first, r.address));
        // The two null tests must differ: with both functions set, or neither, they are equal and
        // the row fails.
        EXPECT_NE(r.fn == nullptr, r.fn_void == nullptr) << "exactly one function";
        EXPECT_TRUE(FLAGS.count(r.flags)) << "flags " << int(r.flags);
        // The REGISTER flag and the void function go together. A row with flags 6 must fill
        // fn_void, and one with flags 4 must fill fn.
        EXPECT_EQ((r.flags & logic::REGISTER) != 0, r.fn_void != nullptr) << "form and flag 2";
        const bool handler = r.flags & logic::INTERRUPT;
        // Only interrupt handlers carry a cycle count of their own in the row, and it is 24; every
        // other row must hold 0.
        EXPECT_EQ(r.cycles, handler ? 24 : 0);
        EXPECT_TRUE(seen.insert(key).second) << "registered twice";
    }
}

TEST(RegistryRows, SoundRowsAreWellFormed) {
    static const std::set<int> KINDS = {sound::KIND_SUBROUTINE, sound::KIND_INTERRUPT,
                                        sound::KIND_RESET,      sound::KIND_JUMPED,
                                        sound::KIND_RESTART,    sound::KIND_SYSTEM_COMMAND};
    // The sound program is registered whole: rows per file.
    const std::map<std::string, int> FILES = {{"core", 11},  {"main", 7},   {"command", 21},
                                              {"speech", 3}, {"music", 8},  {"notes", 61},
                                              {"system", 46}};
    // Counts the rows under each file name as they are met, for the comparison with FILES at the
    // end.
    std::map<std::string, int> per_file;
    std::set<u16> seen;
    for (const sound::TableRow& t : sound::table_rows()) {
        const sound::Routine& r = t.row;
        char where[48];
        std::snprintf(where, sizeof where, "%04X %s in %s", r.address, r.name ? r.name : "?",
                      t.file);
        SCOPED_TRACE(where);
        EXPECT_TRUE(r.name && *r.name);
        EXPECT_NE(r.fn, nullptr);
        EXPECT_TRUE(KINDS.count(r.kind)) << "kind " << int(r.kind);
        EXPECT_GE(r.address, 0x4000);
        // Sound rows have no segment, so the address alone identifies a routine.
        EXPECT_TRUE(seen.insert(r.address).second) << "registered twice";
        ++per_file[t.file];
    }
    // Comparing whole maps catches a wrong count, a file that registered nothing and a file name
    // not in FILES. The counts add up to 157, so adding or moving a sound routine means changing
    // FILES as well.
    EXPECT_EQ(per_file, FILES);
}

// How a registered row disagrees with the list; empty when it is the listed routine.
std::vector<std::string> disagreements(const logic::TableRow& t, const std::map<Key, Listed>& names) {
    const logic::Routine& r = t.row;
    const auto it = names.find(Key{r.segment ? r.segment : "", r.address});
    // With no listed routine at the key there is nothing to compare, so this is the only message
    // given.
    if (it == names.end()) return {"no listed routine at this segment and address"};
    const Listed& l = it->second;
    std::vector<std::string> out;
    // The checks run in a fixed order: name, file, form, flags. The test of this function compares
    // the whole vector, so reordering them breaks it.
    if (l.name != (r.name ? r.name : "")) out.push_back("listed as " + l.name);
    if (l.file != t.file) out.push_back("listed in routines_" + l.file);
    if (l.register_form != (r.fn_void != nullptr))
        out.push_back(l.register_form ? "listed as register form" : "listed as argument form");
    if (l.flags != r.flags) out.push_back("listed with flags " + std::to_string(l.flags));
    return out;
}

// These two only supply non-null pointers, so that a made-up row has one form or the other.
// disagreements() looks at the pointers and does not call them.
u16 nothing(const logic::Args&) { return 0; }
void nothing_void() {}

TEST(RegistryRows, DisagreementsWithTheListAreNamed) {
    const std::map<Key, Listed> names = read_names();
    struct Case {
        logic::TableRow row;
        std::vector<std::string> expected;
    };
    // The first row agrees with the list. The next two miss it by address (8D52 for 8D50) and by
    // segment (B3 for F), as both belong to the key. The fourth finds its key but differs in all
    // four checks. The last two share the name start_object4: at B1:7B3E it is listed in register
    // form, at F:F064 in argument form with flags 0, so a name alone does not identify a routine.
    const Case cases[] = {
        {{{"F", 0x8D50, "wait_vblank", nullptr, nothing_void, 6, 0}, "wait"}, {}},
        {{{"F", 0x8D52, "wait_vblank", nullptr, nothing_void, 6, 0}, "wait"},
         {"no listed routine at this segment and address"}},
        {{{"B3", 0x8D50, "wait_vblank", nullptr, nothing_void, 6, 0}, "wait"},
         {"no listed routine at this segment and address"}},
        {{{"F", 0x8D50, "wait_vblank2", nothing, nullptr, 4, 0}, "small"},
         {"listed as wait_vblank", "listed in routines_wait", "listed as register form",
          "listed with flags 6"}},
        {{{"B1", 0x7B3E, "start_object4", nullptr, nothing_void, 2, 0}, "bankb"}, {}},
        {{{"F", 0xF064, "start_object4", nullptr, nothing_void, 2, 0}, "fhigh"},
         {"listed as argument form", "listed with flags 0"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row.row.name);
        EXPECT_EQ(disagreements(c.row, names), c.expected);
    }
}

TEST(RegistryRows, MainRowsAreListedRoutines) {
    const std::map<Key, Listed> names = read_names();
    // A guard on the list itself: a lost, unreadable or repeated row changes this number. It must
    // be updated when the list grows.
    ASSERT_EQ(names.size(), 314u);
    EXPECT_FALSE(names.count(Key{"F", testsupport::SWEEP_HANDLER})) << "the sweep's handler";
    std::map<std::string, std::pair<int, int>> per_file;  // registered, listed
    // Enters every listed file first, so that one with no registered rows is still printed, as "0
    // of n".
    for (const auto& [key, l] : names) ++per_file[l.file].second;
    int registered = 0;
    for (const logic::TableRow& t : logic::table_rows()) {
        const logic::Routine& r = t.row;
        const Key key{r.segment ? r.segment : "", r.address};
        SCOPED_TRACE(key_text(key) + " " + (r.name ? r.name : "?") + " in " + t.file);
        EXPECT_EQ(disagreements(t, names), std::vector<std::string>{});
        ++registered;
        const auto it = names.find(key);
        // Counted under the file the list names, not the one that registered the row. A row at an
        // unlisted address adds to the total only.
        if (it != names.end()) ++per_file[it->second.file].first;
    }
    // The total is reported, not tested. A listed routine that is not registered fails in
    // MainRowsStandInTheListsOrder instead.
    std::printf("main-CPU routines registered: %d of %zu\n", registered, names.size());
    for (const auto& [file, n] : per_file)
        std::printf("  routines_%s: %d of %d\n", file.c_str(), n.first, n.second);
    RecordProperty("registered", registered);
}

// Each file registers its rows in the order the list gives them (its Part's table order).
TEST(RegistryRows, MainRowsStandInTheListsOrder) {
    std::map<std::string, std::vector<std::string>> listed, registered;
    // Uses read_list() because the map from read_names() is sorted by segment and address and has
    // lost the order of the file.
    for (const Listed& l : read_list())
        listed[l.file].push_back(key_text(Key{l.segment, l.address}) + " " + l.name);
    for (const logic::TableRow& t : logic::table_rows()) {
        const logic::Routine& r = t.row;
        registered[t.file].push_back(key_text(Key{r.segment ? r.segment : "", r.address}) + " " +
                                     (r.name ? r.name : "?"));
    }
    for (const auto& [file, rows] : listed) {
        // For a file that registered nothing, operator[] gives an empty vector, and the message
        // below says "registers nothing".
        const std::vector<std::string>& got = registered[file];
        // Stops at the first difference, counting from 0. With three listed rows and only the
        // first two registered, i ends at 2: it equals got.size() but not rows.size(), so the test
        // fails and names the third row.
        size_t i = 0;
        while (i < rows.size() && i < got.size() && rows[i] == got[i]) ++i;
        EXPECT_TRUE(i == rows.size() && i == got.size())
            << "routines_" << file << " row " << i << ": registers "
            << (i < got.size() ? got[i] : "nothing") << ", the list has "
            << (i < rows.size() ? rows[i] : "nothing");
    }
}

}  // namespace
