// The left panel: the animations list, the image library and the game frames tab.
#include "animator/animator.h"

#include "support/anim_pictures.h"
#include "support/animator_harness.h"
#include "support/files.h"
#include "support/sprite_world.h"
#include "support/test_paths.h"

#include <gtest/gtest.h>
#include <imgui_internal.h>

#include <array>
#include <sstream>

namespace {

using namespace anim;
using animtest::AnimatorHarness;

// Animations walk (next: walk), run (next: walk) in "hero" and idle without category.
void three_anims(App& a) {
    Project p;
    Animation walk = make_animation("walk", "hero");
    walk.next = "walk";
    Animation run = make_animation("run", "hero");
    run.next = "walk";
    p.animations = {walk, run, make_animation("idle", "")};
    a.reset_document(p, "");
}

std::vector<std::string> names(App const& a) {
    std::vector<std::string> out;
    for (auto const& an : a.project.animations) out.push_back(an.name);
    return out;
}

TEST(AnimList, RenameTable) {
    struct Case {
        char const* text;
        char const* name;     // of animation 0 afterwards
        bool step;
        char const* status;   // part of the status, "" for none
    };
    Case const cases[] = {
        {"stroll", "stroll", true, ""},
        {"run", "run 2", true, "An animation is already called \"run\": named it \"run 2\""},
        {"", "walk", false, ""},
        {"walk", "walk", false, ""},
    };
    for (Case const& c : cases) {
        App a;
        three_anims(a);
        a.rename_anim = 0;
        a.rename_animation(0, c.text);
        SCOPED_TRACE(c.text);
        EXPECT_EQ(a.rename_anim, -1);
        EXPECT_EQ(a.project.animations[0].name, c.name);
        EXPECT_EQ(a.undo.size(), c.step ? 1u : 0u);
        EXPECT_NE(a.status.find(c.status), std::string::npos);
        // Every next that named the old name follows the rename.
        EXPECT_EQ(a.project.animations[0].next, c.name);
        EXPECT_EQ(a.project.animations[1].next, c.name);
    }
}

TEST(AnimList, ReorderTable) {
    struct Case {
        int from, to;
        std::vector<std::string> order;
        int sel;
    };
    // Order walk run idle; a row dropped on another goes just before it.
    Case const cases[] = {
        {0, 2, {"run", "walk", "idle"}, 1},
        {2, 0, {"idle", "walk", "run"}, 0},
        {1, 1, {"walk", "run", "idle"}, -1},
        {0, 7, {"walk", "run", "idle"}, -1},
    };
    for (Case const& c : cases) {
        App a;
        three_anims(a);
        a.reorder_animation(c.from, c.to);
        SCOPED_TRACE(c.from * 10 + c.to);
        EXPECT_EQ(names(a), c.order);
        if (c.sel < 0) {
            EXPECT_TRUE(a.undo.empty());
            continue;
        }
        EXPECT_EQ(a.sel_anim, c.sel);
        EXPECT_EQ(a.undo.back().label, "Reorder animations");
        int to_cat = c.to == 2 ? 0 : 1;  // the category of the target row
        EXPECT_EQ(a.project.animations[size_t(c.sel)].category, to_cat ? "hero" : "");
        a.undo_redo(false);
        EXPECT_EQ(names(a), (std::vector<std::string>{"walk", "run", "idle"}));
    }
}

TEST(AnimList, RenameCutsOnACharacterBoundary) {
    std::string s(126, 'a');
    s += "\xC3\xA9x";  // the two-byte character straddles byte 127
    EXPECT_EQ(cut_utf8(s, 127), std::string(126, 'a'));
    EXPECT_EQ(cut_utf8("short", 127), "short");
    std::string exact(125, 'b');
    exact += "\xC3\xA9";
    EXPECT_EQ(cut_utf8(exact + "z", 127), exact);
}

// A category or group that is already there records no step (and keeps the redo stack).
TEST(AnimList, CategoryAndImageGroupStepsOnlyOnAChange) {
    App app;
    Project p;
    p.animations = {make_animation("walk", "hero"), make_animation("run", "")};
    for (char const* g : {"a", "a", "b"}) {
        Image im;
        im.group = g;
        p.add_image(im);
    }
    app.reset_document(p, "");
    struct Case {
        int index;
        char const* category;
        bool step;
    };
    Case const cases[] = {{0, "hero", false}, {1, "", false}, {0, "crew", true}, {1, "crew", true}, {2, "x", false}};
    for (Case const& c : cases) {
        SCOPED_TRACE(c.category);
        size_t steps = app.undo.size();
        EXPECT_EQ(app.set_category(c.index, c.category), c.step);
        EXPECT_EQ(app.undo.size(), steps + c.step);
        if (c.step) {
            EXPECT_EQ(app.project.animations[size_t(c.index)].category, c.category);
        }
    }
    app.undo_redo(false);
    EXPECT_EQ(app.project.animations[1].category, "");
    EXPECT_FALSE(app.set_category(0, "crew"));
    EXPECT_EQ(app.redo.size(), 1u);

    size_t steps = app.undo.size();
    app.sel_images = {1, 2};
    EXPECT_FALSE(app.set_images_group("a"));
    app.sel_images = {};
    EXPECT_FALSE(app.set_images_group("z"));
    EXPECT_EQ(app.undo.size(), steps);
    EXPECT_EQ(app.redo.size(), 1u);
    app.sel_images = {1, 3};
    EXPECT_TRUE(app.set_images_group("a"));
    ASSERT_EQ(app.undo.size(), steps + 1);
    EXPECT_EQ(app.undo.back().label, "Set image group");
    EXPECT_EQ(app.project.images[2].group, "a");
    app.undo_redo(false);
    EXPECT_EQ(app.project.images[2].group, "b");
}

TEST(AnimList, F2AndTypingRenamesInPlace) {
    AnimatorHarness h;
    ASSERT_TRUE(h.ok);
    App& a = h.app;
    three_anims(a);
    a.select_anim(1);
    h.frames(2);
    h.press(ImGuiKey_F2);
    EXPECT_EQ(a.rename_anim, 1);
    EXPECT_STREQ(a.rename_buf, "run");
    h.frames(2);
    ImGuiIO& io = ImGui::GetIO();
    io.AddInputCharactersUTF8("walk");  // replaces the selected text
    h.frames(1);
    h.press(ImGuiKey_Enter);
    EXPECT_EQ(a.rename_anim, -1);
    EXPECT_EQ(a.project.animations[1].name, "walk 2");
    EXPECT_EQ(a.undo.size(), 1u);

    // Escape leaves the name as it was.
    h.press(ImGuiKey_F2);
    h.frames(2);
    io.AddInputCharactersUTF8("zzz");
    h.frames(1);
    h.press(ImGuiKey_Escape);
    EXPECT_EQ(a.rename_anim, -1);
    EXPECT_EQ(a.project.animations[1].name, "walk 2");
    EXPECT_EQ(a.undo.size(), 1u);
}

// The animations list in a harness window: walk and run under "hero", idle under "(no
// category)". Rows are lines of the list child: headers and animations, one font height apart.
struct AnimListUi : ::testing::Test {
    AnimatorHarness h;
    void SetUp() override {
        ASSERT_TRUE(h.ok);
        three_anims(h.app);
        h.app.left_tab_request = 0;
        h.frames(3);
        ASSERT_EQ(h.app.left_tab, 0);
    }
    ImGuiWindow* list() const;
    // The centre of line k of the list (0 is the first header).
    ImVec2 line(int k) const {
        ImGuiWindow* w = list();
        float step = ImGui::GetFontSize() + ImGui::GetStyle().ItemSpacing.y;
        return ImVec2(w->ContentRegionRect.Min.x + 30, w->ContentRegionRect.Min.y + k * step + ImGui::GetFontSize() / 2);
    }
    void click(ImVec2 at) {
        h.mouse_move(at.x, at.y);
        h.frames(1);
        h.mouse_button(0, true);
        h.frames(1);
        h.mouse_button(0, false);
        h.frames(2);
    }
    // Drags from one point to another in steps past the drag threshold, then lets go.
    void drag(ImVec2 from, ImVec2 to) {
        h.mouse_move(from.x, from.y);
        h.frames(1);
        h.mouse_button(0, true);
        h.frames(1);
        for (int i = 1; i <= 4; ++i) {
            h.mouse_move(from.x + (to.x - from.x) * i / 4, from.y + (to.y - from.y) * i / 4 + 12 * (i < 4));
            h.frames(1);
        }
        h.frames(1);
        h.mouse_button(0, false);
        h.frames(2);
    }
    // Types into the search field above the list, replacing its text.
    void search(char const* text) {
        ImGuiWindow* w = list();
        click(ImVec2(w->Pos.x + 40, w->Pos.y - ImGui::GetStyle().ItemSpacing.y - ImGui::GetFrameHeight() / 2));
        AnimatorHarness::mods(ImGuiMod_Ctrl, true);
        h.press(ImGuiKey_A);
        AnimatorHarness::mods(ImGuiMod_Ctrl, false);
        h.press(ImGuiKey_Backspace);
        ImGui::GetIO().AddInputCharactersUTF8(text);
        h.frames(2);
        h.press(ImGuiKey_Enter);
    }
};

ImGuiWindow* child_named(char const* part);

ImGuiWindow* AnimListUi::list() const {
    ImGuiWindow* w = child_named("animlist");
    EXPECT_NE(w, nullptr);
    return w;
}

TEST_F(AnimListUi, SearchFiltersByNameOrCategory) {
    App& a = h.app;
    struct Case {
        char const* text;
        int first;  // animation of the first row under the first header; -1 no row
    };
    // Unfiltered: "(no category)" then idle. A category match keeps the whole folder.
    Case const cases[] = {{"RU", 1}, {"her", 0}, {"idl", 2}, {"zzz", -1}, {"", 2}};
    for (Case const& c : cases) {
        SCOPED_TRACE(c.text);
        search(c.text);
        EXPECT_STREQ(a.anim_filter, c.text);
        a.select_anim(-1);
        h.frames(1);
        click(line(1));
        EXPECT_EQ(a.sel_anim, c.first);
    }
    EXPECT_TRUE(a.undo.empty());
}

TEST_F(AnimListUi, DropOnAFolderHeaderMovesTheAnimation) {
    App& a = h.app;
    struct Case {
        int row, header;    // lines dragged from and dropped on
        int anim;           // the animation dragged
        char const* category;
        bool step;
    };
    // Lines: 0 "(no category)", 1 idle, 2 "hero", 3 walk, 4 run.
    Case const cases[] = {
        {1, 2, 2, "hero", true},
        {4, 0, 1, "", true},
        {3, 2, 0, "hero", false},  // its own folder
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.row * 10 + c.header);
        three_anims(a);
        h.frames(2);
        drag(line(c.row), line(c.header));
        EXPECT_EQ(a.project.animations[size_t(c.anim)].category, c.category);
        EXPECT_EQ(names(a), (std::vector<std::string>{"walk", "run", "idle"}));  // the order stays
        ASSERT_EQ(a.undo.size(), c.step ? 1u : 0u);
        if (!c.step) continue;
        EXPECT_EQ(a.undo.back().label, "Change category");
        std::string shown = c.category[0] ? c.category : "(no category)";
        EXPECT_EQ(a.status, "Moved \"" + a.project.animations[size_t(c.anim)].name + "\" to " + shown);
        a.undo_redo(false);
        EXPECT_EQ(a.project.animations[size_t(c.anim)].category, c.anim == 2 ? "" : "hero");
    }
}

TEST(LeftPanelDraw, FittedScaleTable) {
    AnimatorHarness h;
    ASSERT_TRUE(h.ok);
    SDL_Texture* tex = SDL_CreateTexture(h.app.renderer, SDL_PIXELFORMAT_ABGR8888, SDL_TEXTUREACCESS_STATIC, 4, 4);
    ASSERT_NE(tex, nullptr);
    struct Case {
        int w, h;
        ImVec2 min, max;
        ImVec2 p0, p1;  // the image's corners; p0 == p1: the crossed placeholder
        bool flip_h = false, flip_v = false;
    };
    // Magnified images keep whole multiples, centred on whole pixels; shrunk ones fit exactly.
    Case const cases[] = {
        {16, 16, {10, 10}, {54, 54}, {16, 16}, {48, 48}},          // 2.75: twice
        {8, 8, {0, 0}, {40, 40}, {0, 0}, {40, 40}},                // exactly 5
        {44, 44, {0, 0}, {44, 44}, {0, 0}, {44, 44}},              // exactly 1
        {7, 7, {0, 0}, {40, 40}, {2, 2}, {37, 37}},                // 5.7: 5, offset 2.5 floored
        {10, 20, {0, 0}, {44, 44}, {12, 2}, {32, 42}},             // the height limits: 2
        {80, 40, {0, 0}, {40, 40}, {0, 10}, {40, 30}},             // a half, not floored
        {80, 80, {0.5f, 0.5f}, {40.5f, 40.5f}, {0, 0}, {40, 40}},  // placed on a whole pixel
        {16, 16, {3.5f, 0}, {47.5f, 44}, {9, 6}, {41, 38}, true, true},
        {0, 16, {0, 0}, {40, 40}, {}, {}},
    };
    h.frame_with([&] {
        ImGui::Begin("fitted");
        ImDrawList* dl = ImGui::GetWindowDrawList();
        for (Case const& c : cases) {
            SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
            ImageView v;
            v.texture = tex;
            v.w = c.w;
            v.h = c.h;
            v.drawable = true;
            v.uv0 = {0.25f, 0.5f};
            v.uv1 = {0.75f, 1.0f};
            int first = dl->VtxBuffer.Size;
            draw_fitted(dl, v, c.min, c.max, IM_COL32_WHITE, c.flip_h, c.flip_v);
            int added = dl->VtxBuffer.Size - first;
            if (c.p0.x == c.p1.x) {
                EXPECT_GT(added, 4);  // a frame and two lines
                continue;
            }
            ASSERT_EQ(added, 4);
            ImDrawVert const& a = dl->VtxBuffer[first];
            ImDrawVert const& b = dl->VtxBuffer[first + 2];
            EXPECT_EQ(std::make_tuple(a.pos.x, a.pos.y, b.pos.x, b.pos.y), std::make_tuple(c.p0.x, c.p0.y, c.p1.x, c.p1.y));
            EXPECT_EQ(std::make_pair(a.uv.x, b.uv.x), c.flip_h ? std::make_pair(0.75f, 0.25f) : std::make_pair(0.25f, 0.75f));
            EXPECT_EQ(std::make_pair(a.uv.y, b.uv.y), c.flip_v ? std::make_pair(1.0f, 0.5f) : std::make_pair(0.5f, 1.0f));
        }
        // Not drawable or without a texture: the placeholder, never the texture.
        for (ImageView v : {ImageView{tex, {0, 0}, {1, 1}, 4, 4, 0, 0, false, ""}, ImageView{nullptr, {0, 0}, {1, 1}, 4, 4, 0, 0, true, ""}}) {
            int cmds = dl->CmdBuffer.Size, first = dl->VtxBuffer.Size;
            draw_fitted(dl, v, ImVec2(0, 0), ImVec2(40, 40), IM_COL32_WHITE, false, false);
            EXPECT_GT(dl->VtxBuffer.Size - first, 4);
            for (int k = std::max(cmds - 1, 0); k < dl->CmdBuffer.Size; ++k)
                EXPECT_NE(dl->CmdBuffer[k].TexRef.GetTexID(), ImTextureID(tex));
        }
        ImGui::End();
    });
    SDL_DestroyTexture(tex);
}

// A project of images named `names` whose PNG files do not exist.
Project missing_images(std::initializer_list<char const*> names) {
    Project p;
    for (char const* n : names) {
        Image im;
        im.name = n;
        im.png = "/nowhere/" + std::string(n) + ".png";
        p.add_image(im);
    }
    return p;
}

struct ImageLib : ::testing::Test {
    App a;
    void SetUp() override {
        Project p = missing_images({"a", "b", "c", "d"});
        Animation an = make_animation("walk", "");
        Cel c;
        c.image = 1;
        an.cels[0][0] = {c, c};
        c.image = 3;
        an.cels[0][0].push_back(c);
        p.animations.push_back(an);
        a.reset_document(p, "");
        a.test_run = true;  // no question box
    }
};

TEST_F(ImageLib, DeleteCountsEveryImageOfTheSet) {
    struct Case {
        std::set<int> sel;
        int request;
        std::set<int> gone;
        int uses;
    };
    Case const cases[] = {
        {{1, 2, 3}, 2, {1, 2, 3}, 3},  // the clicked image has no cel; its companions do
        {{1, 2}, 3, {3}, 1},           // not selected: only itself
        {{}, 4, {4}, 0},
    };
    for (Case const& c : cases) {
        SetUp();
        a.sel_images = c.sel;
        int uses = -1;
        EXPECT_EQ(a.images_to_delete(c.request, uses), c.gone);
        EXPECT_EQ(uses, c.uses);
        a.delete_images(c.request);
        EXPECT_EQ(a.project.images.size(), 4u - c.gone.size());
        for (auto const& cel : a.project.animations[0].cels[0][0]) EXPECT_FALSE(c.gone.count(cel.image));
        EXPECT_EQ(a.project.animations[0].cels[0][0].size(), 3u);  // pauses stay
        EXPECT_EQ(a.status, "Deleted " + std::to_string(c.gone.size()) + " image(s)");
        EXPECT_TRUE(a.sel_images.empty());
        a.undo_redo(false);
        EXPECT_EQ(a.project.images.size(), 4u);
        EXPECT_EQ(a.project.animations[0].cels[0][0][2].image, 3);
    }
}

// The library's list child window and its first thumbnail square.
ImGuiWindow* child_named(char const* part) {
    for (ImGuiWindow* w : ImGui::GetCurrentContext()->Windows)
        if (std::string(w->Name).find(part) != std::string::npos && w->Active) return w;
    return nullptr;
}

// The centre of thumbnail k (first row) of the image list at thumbnail size 48.
ImVec2 thumb_centre(ImGuiWindow* list, int k) {
    float fs = ImGui::GetFontSize();
    float t = std::floor(fs * 48 / 13), s = fs * 4 / 13;
    ImVec2 o = list->ContentRegionRect.Min;
    return {o.x + k * (t + s) + t / 2, o.y + ImGui::GetFrameHeight() + ImGui::GetStyle().ItemSpacing.y + t / 2};
}

TEST(ImageLibUi, ClickSelectionAndContextMenu) {
    AnimatorHarness h;
    ASSERT_TRUE(h.ok);
    App& a = h.app;
    Project p = missing_images({"w1", "w2", "w3"});
    a.reset_document(p, "");
    a.thumb = 48;
    a.left_tab_request = 1;
    h.frames(3);
    ASSERT_EQ(a.left_tab, 1);
    ImGuiWindow* list = child_named("imglist");
    ASSERT_NE(list, nullptr);
    auto click = [&](int k, int mods, int button = 0) {
        ImVec2 c = thumb_centre(list, k);
        h.mouse_move(c.x, c.y);
        h.frames(1);
        AnimatorHarness::mods(mods, true);
        h.mouse_button(button, true);
        h.frames(1);
        h.mouse_button(button, false);
        h.frames(1);
        AnimatorHarness::mods(mods, false);
        h.frames(1);
    };
    click(0, 0);
    EXPECT_EQ(a.sel_images, (std::set<int>{1}));
    click(2, ImGuiMod_Shift);
    EXPECT_EQ(a.sel_images, (std::set<int>{1, 2, 3}));
    EXPECT_EQ(a.sel_image, 3);
    click(1, ImGuiMod_Ctrl);
    EXPECT_EQ(a.sel_images, (std::set<int>{1, 3}));
    EXPECT_EQ(a.sel_image, 2);
    // A right click on an unselected image makes it the only one.
    click(1, 0, 1);
    EXPECT_EQ(a.sel_images, (std::set<int>{2}));
    // Escape closes the menu.
    ImGuiContext const& g = *ImGui::GetCurrentContext();
    ASSERT_EQ(g.OpenPopupStack.Size, 1);
    h.press(ImGuiKey_Escape);
    EXPECT_EQ(g.OpenPopupStack.Size, 0);
    // Right click on a selected one keeps the selection.
    a.sel_images = {1, 2, 3};
    click(0, 0, 1);
    EXPECT_EQ(a.sel_images, (std::set<int>{1, 2, 3}));
}

// A drag of a selected image carries the selected images the filter shows, in list order.
TEST(ImageLibUi, DragCarriesTheShownSelection) {
    AnimatorHarness h;
    ASSERT_TRUE(h.ok);
    App& a = h.app;
    Project p = missing_images({"w1", "x2", "w3"});
    a.reset_document(p, "");
    a.thumb = 48;
    a.left_tab_request = 1;
    std::snprintf(a.image_filter, sizeof a.image_filter, "w");
    a.sel_images = {1, 2, 3};
    h.frames(3);
    ImGuiWindow* list = child_named("imglist");
    ASSERT_NE(list, nullptr);
    auto [x, y] = thumb_centre(list, 1);
    h.mouse_move(x, y);  // "w3", the second one shown
    h.frames(1);
    h.mouse_button(0, true);
    h.frames(1);
    for (int i = 1; i <= 4; ++i) {
        h.mouse_move(x + 12 * i, y + 12 * i);
        h.frames(1);
    }
    ImGuiPayload const* pl = ImGui::GetDragDropPayload();
    ASSERT_NE(pl, nullptr);
    EXPECT_TRUE(pl->IsDataType("ANIM_IMAGES"));
    ASSERT_EQ(pl->DataSize, int(sizeof(int)));
    EXPECT_EQ(*static_cast<int const*>(pl->Data), 2);
    EXPECT_EQ(a.drag_images, (std::vector<int>{1, 3}));
    h.mouse_button(0, false);
    h.frames(2);
}

// Thumbnails scrolled out of the list are never drawn, so their files get no texture.
TEST(ImageLibUi, HiddenThumbnailsMakeNoTexture) {
    AnimatorHarness h;
    ASSERT_TRUE(h.ok);
    App& a = h.app;
    Project p;
    Rgba img = animtest::solid(4, 4, 0xFF808080u);
    std::string err;
    int const n = 300;
    for (int i = 0; i < n; ++i) {
        Image im;
        im.name = "t" + std::to_string(i);
        im.png = normalise_path(h.dir.file(im.name + ".png"));
        ASSERT_TRUE(save_png(im.png, img, err)) << err;
        p.add_image(im);
    }
    a.reset_document(p, "");
    a.thumb = 48;
    a.left_tab_request = 1;
    h.frames(3);
    ASSERT_EQ(a.left_tab, 1);
    auto textured = [&](int i) {
        auto it = a.png_files.find(a.project.images[size_t(i)].png);
        return it != a.png_files.end() && it->second.texture != nullptr;
    };
    int made = 0;
    for (int i = 0; i < n; ++i) made += textured(i);
    EXPECT_TRUE(textured(0));
    EXPECT_FALSE(textured(n - 1));
    EXPECT_GT(made, 0);
    EXPECT_LT(made, n / 2);
}

struct RomFrames : ::testing::Test {
    testsupport::SpriteWorld world;
    testsupport::TempDir roms;
    App app;
    void SetUp() override {
        world.add_sample();
        std::string err;
        ASSERT_TRUE(world.write_folder(roms.path(), err)) << err;
        ASSERT_TRUE(app.lib.load(roms.path(), err)) << err;
        Project p;
        p.animations.push_back(make_animation("walk", ""));
        app.reset_document(p, "");
        app.select_anim(0);
    }
};

TEST_F(RomFrames, DoubleClickAddsImageAndCelAsOneStep) {
    RomPalette pal{1, 2};
    app.add_rom_frame(testsupport::SAMPLE_JUMP_FRAME, pal);
    ASSERT_EQ(app.project.images.size(), 1u);
    EXPECT_EQ(app.project.images[0].palette, pal);
    ASSERT_EQ(app.cur_cels()->size(), 1u);
    EXPECT_EQ((*app.cur_cels())[0].image, app.project.images[0].id);
    ASSERT_EQ(app.undo.size(), 1u);
    app.undo_redo(false);
    EXPECT_TRUE(app.project.images.empty());
    EXPECT_TRUE(app.cur_cels()->empty());
    app.undo_redo(true);
    EXPECT_EQ(app.project.images.size(), 1u);
    EXPECT_EQ(app.cur_cels()->size(), 1u);

    // The same frame again reuses its image: one more one-animation step.
    app.add_rom_frame(testsupport::SAMPLE_JUMP_FRAME, pal);
    EXPECT_EQ(app.project.images.size(), 1u);
    EXPECT_EQ(app.cur_cels()->size(), 2u);
    EXPECT_EQ(app.undo.size(), 2u);
}

TEST_F(RomFrames, LockedTrackAddsNothing) {
    app.project.animations[0].tracks[0].locked = true;
    app.add_rom_frame(testsupport::SAMPLE_JUMP_FRAME, RomPalette{});
    EXPECT_TRUE(app.project.images.empty());
    EXPECT_TRUE(app.cur_cels()->empty());
    EXPECT_TRUE(app.undo.empty());
    EXPECT_EQ(app.status, "The track is locked");
    EXPECT_TRUE(app.status_error);
}

TEST(LeftPanel, TabRequestIsConsumed) {
    AnimatorHarness h;
    ASSERT_TRUE(h.ok);
    App& a = h.app;
    EXPECT_EQ(a.left_tab, 0);
    a.left_tab_request = 2;
    h.frames(2);
    EXPECT_EQ(a.left_tab, 2);
    EXPECT_EQ(a.left_tab_request, -1);
    a.left_tab_request = 1;
    h.frames(2);
    EXPECT_EQ(a.left_tab, 1);
}

TEST(LeftPanel, PaletteChoices) {
    EXPECT_STREQ(palette_choice_name(-1), "as in the game");
    EXPECT_STREQ(palette_choice_name(6), "screen 2");
    EXPECT_STREQ(palette_choice_name(8), "player 2");
    EXPECT_EQ(palette_of_choice(3), (RomPalette{0, 3}));
    EXPECT_EQ(palette_of_choice(6), (RomPalette{1, 2}));
    EXPECT_EQ(palette_of_choice(8), (RomPalette{2, 0}));
}

}  // namespace

namespace {

// Counts of each colour in [x0, x1) x [y0, y1) of a PNG, then of the pixels of none of them.
std::vector<int> region_colours(std::string const& png, std::array<int, 4> rect,
                                std::vector<std::string> const& colours) {
    std::vector<std::string> args{png};
    for (int v : rect) args.push_back(std::to_string(v));
    args.insert(args.end(), colours.begin(), colours.end());
    std::string out;
    EXPECT_EQ(testsupport::run_python("animator/region_colours.py", args, &out), 0);
    std::istringstream in(out);
    std::vector<int> counts;
    for (int n; in >> n;) counts.push_back(n);
    EXPECT_EQ(counts.size(), colours.size() + 1) << out;
    counts.resize(colours.size() + 1, -1);
    return counts;
}

// --screenshot of a fixture project with the Images or the Game frames tab in front.
TEST(LeftPanelShot, ImagesAndGameFramesTabs) {
    using testsupport::run_program;
    if (run_program("sh", {"-c", "command -v xvfb-run >/dev/null"}) != 0) GTEST_SKIP() << "xvfb-run is not installed";
    testsupport::TempDir dir, data, roms;
    // Two solid red 8 x 8 images: each thumbnail shows one 5 times magnified (40 x 40).
    Rgba red;
    red.w = red.h = 8;
    red.pixels.assign(64, 0xFF0000FFu);
    std::string err;
    ASSERT_TRUE(save_png(dir.file("a.png"), red, err)) << err;
    ASSERT_TRUE(save_png(dir.file("b.png"), red, err)) << err;
    ASSERT_TRUE(testsupport::write_text(dir.file("fix.kyxanim"),
                                        "kyxANIM 1\n"
                                        "image id=1 name=\"a\" group=\"hero\" png=\"a.png\" pivot=0,0\n"
                                        "image id=2 name=\"b\" group=\"hero\" png=\"b.png\" pivot=0,0\n"));
    testsupport::SpriteWorld world;
    world.add_sample();
    world.draw_pictures();
    ASSERT_TRUE(world.write_folder(roms.path(), err)) << err;
    auto shot = [&](int tab) {
        std::string png = dir.file("tab" + std::to_string(tab) + ".png");
        // Drawn on the virtual X server, not on the dummy driver the suite may run with.
        std::vector<std::string> args{"-a", "env", "-u", "SDL_VIDEODRIVER", "XDG_DATA_HOME=" + data.path(),
                                      testpaths::ANIMATORKYX, "--screenshot", png, "--size", "640x480", "--roms", roms.path(),
                                      "--left-tab", std::to_string(tab), dir.file("fix.kyxanim")};
        EXPECT_EQ(run_program("xvfb-run", args), 0);
        if (char const* keep = std::getenv("KYX_ANIMATOR_SHOTS")) run_program("cp", {png, keep});
        return png;
    };
    // Red and checker pixels of the left panel.
    std::array<int, 4> const panel{0, 20, 250, 450};
    std::vector<int> images = region_colours(shot(1), panel, {"255,0,0", "70,72,80"});
    EXPECT_EQ(images[0], 2 * 40 * 40);
    // The game frames tab fills the panel with checkered thumbnail squares, many more than the
    // two image thumbnails hold.
    std::string frames = shot(2);
    std::vector<int> game = region_colours(frames, panel, {"255,0,0", "70,72,80"});
    EXPECT_EQ(game[0], 0);
    EXPECT_GT(game[1], 5 * images[1]);
    // The first thumbnail (48 x 48 at 8, 169, below the tab buttons and the palette row, which
    // wrap in this narrow panel) shows its 16 x 16 frame twice magnified: the 14 x 14 opaque
    // inside of the picture covers 28 x 28 pixels of checker, frame and border colours.
    std::vector<int> cell = region_colours(frames, {8, 169, 56, 217}, {"58,60,66", "70,72,80", "90,92,100"});
    EXPECT_EQ(cell[3], 28 * 28);
}

// --screenshot of the ROM browser previewing a one-frame direction table.
TEST(LeftPanelShot, RomBrowserPreview) {
    using testsupport::run_program;
    if (run_program("sh", {"-c", "command -v xvfb-run >/dev/null"}) != 0) GTEST_SKIP() << "xvfb-run is not installed";
    testsupport::TempDir dir, data, roms;
    testsupport::SpriteWorld world;
    world.add_sample();
    world.draw_pictures();
    std::string err;
    ASSERT_TRUE(world.write_folder(roms.path(), err)) << err;
    std::string png = dir.file("rom.png");
    EXPECT_EQ(run_program("xvfb-run", {"-a", "env", "-u", "SDL_VIDEODRIVER", "XDG_DATA_HOME=" + data.path(),
                                       testpaths::ANIMATORKYX, "--screenshot", png, "--size", "1280x800", "--roms",
                                       roms.path(), "--show", "rom", "--rom-select", "table 4000"}),
              0);
    if (char const* keep = std::getenv("KYX_ANIMATOR_SHOTS")) run_program("cp", {png, keep});
    // The preview canvas at 3x: the 14 x 14 opaque inside of the frame covers 42 x 42 pixels;
    // only the pivot cross's blended (and, by renderer, smoothed) pixels add to them.
    std::vector<int> canvas = region_colours(png, {680, 180, 1120, 435}, {"64,69,80", "56,61,71"});
    EXPECT_GE(canvas[2], 42 * 42);
    EXPECT_LE(canvas[2], 42 * 42 + 80);
}

}  // namespace
