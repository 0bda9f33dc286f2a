// The rule of saving a document over a file: what a save asks first, for the document's own file
// as it was opened or saved, another program's save of it, and a file under a name the program
// made by adding the extension.
#include "game/document_file.h"

#include "board/readfile.h"
#include "support/files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <functional>

namespace {

namespace fs = std::filesystem;
using testsupport::TempDir;

// The document's own file "song.kyxsong", opened; then `change` acts before the save to `target`;
// a save that asks nothing then writes.
struct Case {
    char const* what;
    std::function<void(TempDir const&)> change;
    char const* target;
    bool appended;
    SaveCheck::Ask ask;
    bool over;  // a file stands at the target: the save writes only over it
};

TEST(DocumentFile, WhatASaveAsksFirst) {
    auto text = [](char const* name, char const* bytes) {
        return [=](TempDir const& d) { ASSERT_TRUE(testsupport::write_text(d.file(name), bytes)); };
    };
    Case const cases[] = {
        {"its own file, unchanged", [](TempDir const&) {}, "song.kyxsong", false, SaveCheck::none, true},
        {"its own file by another name", [](TempDir const&) {}, "sub/../song.kyxsong", false, SaveCheck::none, true},
        {"its own file through a link",
         [](TempDir const& d) { fs::create_symlink(d.file("song.kyxsong"), d.file("link.kyxsong")); }, "link.kyxsong",
         false, SaveCheck::none, true},
        {"its own file, the extension added", [](TempDir const&) {}, "song.kyxsong", true, SaveCheck::none, true},
        {"written over in place", text("song.kyxsong", "their notes"), "song.kyxsong", false, SaveCheck::changed, true},
        {"the same size, other bytes", text("song.kyxsong", "notes of B"), "song.kyxsong", false, SaveCheck::changed,
         true},
        {"the same bytes in a file put in its place",
         [](TempDir const& d) {
             ASSERT_TRUE(testsupport::write_text(d.file("new"), "notes of A"));
             fs::rename(d.file("new"), d.file("song.kyxsong"));
         },
         "song.kyxsong", false, SaveCheck::changed, true},
        {"removed", [](TempDir const& d) { fs::remove(d.file("song.kyxsong")); }, "song.kyxsong", false,
         SaveCheck::none, false},
        {"another file, the extension added", text("other.kyxsong", "theirs"), "other.kyxsong", true,
         SaveCheck::unasked, true},
        {"another file the dialog asked about", text("other.kyxsong", "theirs"), "other.kyxsong", false,
         SaveCheck::none, true},
        {"nothing there, the extension added", [](TempDir const&) {}, "new.kyxsong", true, SaveCheck::none, false},
        {"a folder there", [](TempDir const& d) { fs::create_directory(d.file("dir.kyxsong")); }, "dir.kyxsong", true,
         SaveCheck::none, false},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        fs::create_directory(dir.file("sub"));
        ASSERT_TRUE(testsupport::write_text(dir.file("song.kyxsong"), "notes of A"));
        DocumentFile own;
        std::string text, err;
        FileSeen seen;
        ASSERT_TRUE(read_user_file(dir.file("song.kyxsong"), 1 << 20, text, err, nullptr, &seen)) << err;
        own.remember(dir.file("song.kyxsong"), seen);
        c.change(dir);
        std::string const target = dir.file(c.target);
        SaveCheck const check = check_save(own, target, c.appended);
        EXPECT_EQ(check.ask, c.ask);
        EXPECT_EQ(check.over, c.over);
        if (c.ask != SaveCheck::none) {
            EXPECT_EQ(check.question.rfind(target + " ", 0), 0u) << check.question;
        }
        std::vector<SaveAnswer> const offered = check.answers();
        EXPECT_EQ(std::find(offered.begin(), offered.end(), SaveAnswer::save_as) != offered.end(),
                  c.ask == SaveCheck::changed);
        // A save that asks nothing writes, over what was checked (through a link too).
        if (c.ask == SaveCheck::none && (check.over || !fs::exists(target))) {
            EXPECT_TRUE(replace_file(target, "ours", 4, err, check.only_over())) << err;
            EXPECT_EQ(testsupport::read_text(target), "ours");
        }
    }
}

// Saved through the check, the document remembers the file as written: a second save asks
// nothing; another program's save after it does, and a change between that question and the
// write keeps the newest file.
TEST(DocumentFile, ASaveRemembersWhatItWrote) {
    TempDir dir;
    std::string const path = dir.file("walk.kyxanim");
    DocumentFile own;
    std::string err;
    for (char const* version : {"ours 1", "ours 2"}) {
        SaveCheck const check = check_save(own, path, false);
        ASSERT_EQ(check.ask, SaveCheck::none) << version;
        FileSeen wrote;
        ASSERT_TRUE(replace_file(path, version, std::strlen(version), err, check.only_over(), &wrote)) << err;
        own.remember(path, wrote);
    }
    ASSERT_TRUE(testsupport::write_text(path, "theirs"));
    SaveCheck const asked = check_save(own, path, false);
    ASSERT_EQ(asked.ask, SaveCheck::changed);
    ASSERT_TRUE(testsupport::write_text(path, "theirs, later"));
    EXPECT_FALSE(replace_file(path, "ours 3", 6, err, asked.only_over()));
    EXPECT_EQ(err, "write failed: " + path + ": it changed after it was checked; it is kept as it is now");
    EXPECT_EQ(testsupport::read_text(path), "theirs, later");
}

}  // namespace
