// Path helpers: cutting paths apart and converting between absolute and relative forms.
#include "animator/animdoc.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

using namespace anim;

// Tables spell out Case on their first entry only; the loop deduces the element type from it.
struct Case {
    char const* in;
    char const* want;
};

TEST(AnimPaths, TextHelpers) {
    // The cut falls after the last slash or backslash, and the folder keeps its separator, so
    // folder plus file name gives the path back.
    for (Case c : {Case{"art/hero.png", "art/"}, {"art\\hero.png", "art\\"}, {"hero.png", ""},
                   {"art/", "art/"}, {"/", "/"}, {"a/b\\c", "a/b\\"}, {"", ""}})
        EXPECT_EQ(path_dir(c.in), c.want) << c.in;
    for (Case c : {Case{"art/", ""}, {"art/hero.png", "hero.png"}, {"hero.png", "hero.png"},
                   {"a\\b", "b"}, {"a/b\\", ""}})
        EXPECT_EQ(path_file(c.in), c.want) << c.in;
    // Only a dot after the last separator counts, and only ASCII letters are lowered: the two
    // UTF-8 bytes pass unchanged. That literal is split because the B would otherwise be read as
    // part of the hex escape.
    for (Case c : {Case{"Hero.PNG", ".png"}, {"a.tar.GZ", ".gz"}, {"dir.d/file", ""},
                   {".png", ".png"}, {"a.d/", ""}, {"x.\xC3\x84" "B", ".\xC3\x84" "b"},
                   {"name.", "."}})
        EXPECT_EQ(path_ext_lower(c.in), c.want) << c.in;
    // A leading dot does not start an extension here, so ".png" is its own stem although
    // path_ext_lower also returns it whole.
    for (Case c : {Case{"dir/walk.1.png", "walk.1"}, {".png", ".png"}, {"walk", "walk"},
                   {"a.d/", ""}, {"a.", "a"}, {"x\\y.PNG", "y"}, {"d/.hidden.png", ".hidden"}})
        EXPECT_EQ(path_stem(c.in), c.want) << c.in;
}

std::string cwd() {
    return std::filesystem::current_path().generic_string();
}

TEST(AnimPaths, NormalisePath) {
    // A final "." or ".." leaves a folder with its slash, and ".." at the root is dropped.
    // Backslashes are ordinary characters here, unlike in the helpers above.
    for (Case c : {Case{"/x/./y//z/../w", "/x/y/w"}, {"", ""}, {"/a/b/..", "/a/"},
                   {"/a/.", "/a/"}, {"/a/b/", "/a/b/"}, {"/..", "/"}, {"/../a", "/a"},
                   {"/a/b/c/../../d/", "/a/d/"}, {"/a\\b", "/a\\b"}})
        EXPECT_EQ(normalise_path(c.in), c.want) << c.in;
    // Relative paths are resolved against the working directory, though an empty path stays empty.
    EXPECT_EQ(normalise_path("a/../b"), cwd() + "/b");
    EXPECT_EQ(normalise_path("."), cwd() + "/");
}

TEST(AnimPaths, AbsolutePath) {
    struct Abs {
        char const* path;
        char const* base;
        char const* want;
    };
    // An absolute path ignores the base, and a relative base gives a relative result.
    for (Abs c : {Abs{"/abs/a.png", "/base/", "/abs/a.png"}, {"a.png", "/base", "/base/a.png"},
                  {"a.png", "/base/", "/base/a.png"}, {"../a.png", "/p/sub/", "/p/a.png"},
                  {"./x//y", "/p/", "/p/x/y"}, {"sub/", "/p/", "/p/sub/"},
                  {"a.png", "rel/dir", "rel/dir/a.png"}, {"../../../a", "/p/", "/a"}})
        EXPECT_EQ(absolute_path(c.path, c.base), c.want) << c.path << " on " << c.base;
    EXPECT_EQ(absolute_path("a.png", ""), cwd() + "/a.png");
}

TEST(AnimPaths, RelativePath) {
    struct Rel {
        char const* path;
        char const* base;
        char const* want;
    };
    // The base is a folder with or without its final slash. From /home/u/proj/ to
    // /home/u/art/walker.png the shared part is /home/u, so one step up and then down into art.
    for (Rel c : {Rel{"/p/walker.png", "/p/sub/", "../walker.png"},
                  {"/p/sub/a.png", "/p/sub", "a.png"},
                  {"/p/sub/a.png", "/p/sub/", "a.png"},
                  {"/p/sub", "/p/sub", "."},
                  {"/p/sub/", "/p/sub", "."},
                  {"/p/sub", "/p/sub/", "."},
                  {"/p/sub/", "/p/", "sub/"},
                  {"/p", "/p/sub/", ".."},
                  {"/p/", "/p/sub", "../"},
                  {"/home/u/art/walker.png", "/home/u/proj/", "../art/walker.png"},
                  {"/a", "/", "a"},
                  {"/p/x/../walker.png", "/p/./", "walker.png"},
                  {"x//y", "", "x/y"}})
        EXPECT_EQ(relative_path(c.path, c.base), c.want) << c.path << " to " << c.base;
    // The path is made absolute first; seen from the root it only loses its leading slash.
    std::string rel = relative_path("a.png", "/");
    EXPECT_EQ(rel, cwd().substr(1) + "/a.png");
}

TEST(AnimPaths, StoredPathsComeBackAbsolute) {
    // Covers the file's own folder, one below it, an unrelated one (stored as
    // ../../../p/walker.png) and the root.
    for (char const* folder : {"/p/", "/p/sub/", "/q/r/s/", "/"}) {
        std::string stored = relative_path("/p/walker.png", folder);
        EXPECT_EQ(absolute_path(stored, folder), "/p/walker.png") << folder << " " << stored;
    }
}

}  // namespace
