// Game frames as project images: the rendering cache, textures and editable PNG copies.
#include "animator/animator.h"

#include "support/files.h"
#include "support/sprite_world.h"

#include <SDL3/SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <tuple>

namespace {

using namespace anim;
using testsupport::SAMPLE_JUMP_FRAME;
using testsupport::SAMPLE_JUMP_HELMET;

// Checks how an App turns game frames into cached renderings, renderer textures, drawable views
// and PNG files on disk. Each test gets a fresh App whose library is loaded from a generated
// sample ROM folder, plus an empty work folder for projects and their images. Tests add frame
// images straight to the project, call the App, then compare its status text, undo list and files
// with what they expect. Dialogs are never opened: their kinds are recorded, and a test supplies
// the answers through dialog_results and process_dialogs. Conversions need a project path, so a
// test either sets one with saved_at or checks what the App asks for.
struct RomImages : ::testing::Test {
    testsupport::SpriteWorld world;
    testsupport::TempDir roms, work;
    App app;
    std::vector<int> dialogs;

    void SetUp() override {
        world.add_sample();
        // The pictures have to be drawn before the folder is written, and the folder written
        // before the library loads it. ASSERT stops the setup at the first step that fails.
        world.draw_pictures();
        std::string err;
        ASSERT_TRUE(world.write_folder(roms.path(), err)) << err;
        ASSERT_TRUE(app.lib.load(roms.path(), err)) << err;
        app.open_dialog = [this](int kind) { dialogs.push_back(kind); };
    }
    // A game image added as it is, without looking for an equal one.
    int add(u16 frame, RomPalette palette, std::string const& group = "ROM skater") {
        Image im;
        // Kind 1 marks a game frame, and a conversion turns it into kind 0. The fixed pivot 3, 4
        // lets a test tell the image's own pivot from the one a rendering reports.
        im.kind = 1;
        im.rom = frame;
        im.palette = palette;
        im.name = "hero " + hex4(frame);
        im.group = group;
        im.pivot_x = 3;
        im.pivot_y = 4;
        return app.project.add_image(im);
    }
    void saved_at(std::string const& file) {
        // Only the path and the saved mark are set; no project file is written. The folder listing
        // in CopyFailuresRecordNothing relies on that.
        app.project_path = work.file(file);
        app.mark_saved();
    }
    // The pixels python3 decodes from a PNG file, in Rgba's byte order.
    Rgba decoded(std::string const& path) {
        std::string out;
        EXPECT_EQ(testsupport::run_python("animator/png_pixels.py", {path}, &out), 0);
        std::istringstream in(out);
        Rgba img;
        std::string hex;
        in >> img.w >> img.h >> hex;
        // Eight hex digits make one pixel, with the first byte in the lowest bits: "01020304"
        // becomes 0x04030201. An incomplete group at the end is ignored.
        for (size_t i = 0; i + 8 <= hex.size(); i += 8) {
            u32 p = 0;
            for (int k = 0; k < 4; ++k) p |= u32(std::stoul(hex.substr(i + 2 * k, 2), nullptr, 16)) << (8 * k);
            img.pixels.push_back(p);
        }
        return img;
    }
};

TEST_F(RomImages, RenderingsAreCachedByFrameAndPalette) {
    // The frame takes the low 16 bits of the key, the first palette field starts at bit 16 and the
    // second at bit 20. A second field of 7 yields the same key part as 3, so it cannot spill into
    // higher bits.
    EXPECT_EQ(App::rom_key(0x1234, {2, 0}), 0x21234u);
    EXPECT_EQ(App::rom_key(0x1234, {1, 3}), 0x1234u | 0x10000u | 0x300000u);
    EXPECT_EQ(App::rom_key(0x1234, {0, 7}), 0x301234u);

    App::RomTex& t = app.rom_render(SAMPLE_JUMP_FRAME, {});
    ASSERT_TRUE(t.ok);
    Rgba direct;
    int px = 0, py = 0;
    ASSERT_TRUE(app.lib.render(SAMPLE_JUMP_FRAME, {}, direct, px, py));
    EXPECT_EQ(t.pixels.pixels, direct.pixels);
    EXPECT_EQ(std::tie(t.pivot_x, t.pivot_y), std::make_tuple(px, py));
    // The same address shows that the second call returned the stored entry and did not render
    // again.
    EXPECT_EQ(&app.rom_render(SAMPLE_JUMP_FRAME, {}), &t);
    EXPECT_FALSE(app.rom_render(0x3000, {}).ok);  // unknown: cached as failed
    // One entry is the good rendering and the other the failed one, so a failure takes up a place
    // in the cache too.
    EXPECT_EQ(app.rom_textures.size(), 2u);

    // Without a library every rendering fails, until the cache is dropped and a load succeeds.
    App bare;
    EXPECT_FALSE(bare.rom_render(SAMPLE_JUMP_FRAME, {}).ok);
    std::string err;
    ASSERT_TRUE(bare.lib.load(roms.path(), err));
    EXPECT_FALSE(bare.rom_render(SAMPLE_JUMP_FRAME, {}).ok);
    bare.drop_textures();
    EXPECT_TRUE(bare.rom_textures.empty());
    EXPECT_TRUE(bare.rom_render(SAMPLE_JUMP_FRAME, {}).ok);

    // Pixels and views of game images go through the cache.
    int id = add(SAMPLE_JUMP_FRAME, {});
    Rgba out;
    ASSERT_TRUE(app.image_pixels(id, out, px, py));
    EXPECT_EQ(out.pixels, direct.pixels);
    EXPECT_EQ(std::tie(px, py), std::make_tuple(3, 4));  // the image's own pivot
    EXPECT_FALSE(app.image_pixels(add(0x3000, {}), out, px, py));
    ImageView v = app.image_view(add(0x3000, {}));
    EXPECT_EQ(v.reason, "the ROM set has no frame 3000");
    // A frame that cannot be drawn still reports a size of 16 by 16, together with the reason.
    EXPECT_EQ(std::tie(v.w, v.h, v.drawable), std::make_tuple(16, 16, false));
}

TEST_F(RomImages, TexturesAreMadeOnceOnTheRenderer) {
    SDL_Surface* surface = SDL_CreateSurface(64, 64, SDL_PIXELFORMAT_RGBA32);
    ASSERT_NE(surface, nullptr);
    app.renderer = SDL_CreateSoftwareRenderer(surface);
    ASSERT_NE(app.renderer, nullptr) << SDL_GetError();

    // The -1 values show whether the call wrote the sizes. A failed lookup leaves them alone,
    // while an empty frame sets both to 0.
    int w = -1, h = -1;
    SDL_Texture* tex = app.rom_texture(SAMPLE_JUMP_FRAME, {}, &w, &h);
    ASSERT_NE(tex, nullptr);
    EXPECT_EQ(std::tie(w, h), std::make_tuple(16, 16));
    EXPECT_EQ(app.rom_texture(SAMPLE_JUMP_FRAME, {}, nullptr, nullptr), tex);
    w = h = -1;
    EXPECT_EQ(app.rom_texture(0x3000, {}, &w, &h), nullptr);
    EXPECT_EQ(std::tie(w, h), std::make_tuple(-1, -1));

    // An empty frame is drawable without a texture.
    for (sprites::Frame& f : app.lib.sprites.frames)
        if (f.address == SAMPLE_JUMP_HELMET) f.bottom = f.top;
    // The helmet frame has not been rendered in this test yet, so the changed bounds are seen. An
    // earlier rendering would still be in the cache.
    EXPECT_EQ(app.rom_texture(SAMPLE_JUMP_HELMET, {}, &w, &h), nullptr);
    EXPECT_EQ(std::tie(w, h), std::make_tuple(0, 0));
    ImageView v = app.image_view(add(SAMPLE_JUMP_HELMET, {}));
    EXPECT_TRUE(v.drawable);
    EXPECT_EQ(v.texture, nullptr);
    EXPECT_EQ(app.image_view(add(SAMPLE_JUMP_FRAME, {})).texture, tex);

    // Textures belong to the renderer and the software renderer draws into the surface, so they
    // are released in that order.
    app.drop_textures();
    EXPECT_TRUE(app.rom_textures.empty());
    SDL_DestroyRenderer(app.renderer);
    SDL_DestroySurface(surface);
}

TEST_F(RomImages, EditableCopyWritesTheRenderingOnceAndReusesIt) {
    saved_at("x.kyxanim");
    int id = add(SAMPLE_JUMP_HELMET, {1, 2});
    int twin = add(SAMPLE_JUMP_HELMET, {1, 2});
    int roms_group = add(SAMPLE_JUMP_FRAME, {}, "ROMs");
    int lower_group = add(SAMPLE_JUMP_FRAME, {1, 0}, "rom skater");
    // This is a copy, not a reference, because the conversion changes the image in place.
    Image const before = *app.project.image(id);

    app.convert_to_png(id);
    std::string const file = work.file("images/rom_1A17_screen2.png");
    EXPECT_EQ(app.status, "\"hero 1A17\" is now the editable PNG images/rom_1A17_screen2.png");
    EXPECT_FALSE(app.status_error);
    Image const& im = *app.project.image(id);
    EXPECT_EQ(im.kind, 0);
    EXPECT_EQ(im.png, normalise_path(file));
    EXPECT_FALSE(im.has_rect);
    // The leading "ROM " is replaced by "copies of ". The match needs the space and the capitals,
    // so "ROMs" and "rom skater" further down keep their names.
    EXPECT_EQ(im.group, "copies of skater");
    EXPECT_EQ(std::tie(im.name, im.pivot_x, im.pivot_y),
              std::tie(before.name, before.pivot_x, before.pivot_y));
    Rgba drawn = decoded(file);
    App::RomTex const& t = app.rom_render(SAMPLE_JUMP_HELMET, {1, 2});
    EXPECT_EQ(std::tie(drawn.w, drawn.h), std::tie(t.pixels.w, t.pixels.h));
    EXPECT_EQ(drawn.pixels, t.pixels.pixels);
    // The drawing covers 14 by 14 of the 16 by 16 pixels, which leaves 256 - 196 = 60 fully
    // transparent ones.
    EXPECT_EQ(std::count(drawn.pixels.begin(), drawn.pixels.end(), 0u), 16 * 16 - 14 * 14);  // the margin
    ASSERT_EQ(app.undo.size(), 1u);
    EXPECT_EQ(app.undo.back().label, "Make an editable copy");
    EXPECT_TRUE(app.modified);

    // The same frame and palette again: the file there is kept as it is, used when it reads as
    // a PNG (perhaps painted on since), refused when it does not.
    ASSERT_TRUE(testsupport::write_bytes(file, {1, 2, 3}));
    app.convert_to_png(twin);
    EXPECT_EQ(app.status.rfind("The copy failed: images/rom_1A17_screen2.png is there already but cannot be "
                               "read: not a readable PNG image",
                               0),
              0u)
        << app.status;
    EXPECT_TRUE(app.status_error);
    EXPECT_EQ(app.project.image(twin)->kind, 1);
    EXPECT_EQ(app.undo.size(), 1u);
    EXPECT_EQ(testsupport::read_bytes(file), (std::vector<u8>{1, 2, 3}));
    std::string err;
    // One opaque red pixel stands for a repainted file. Its size and colour differ from the
    // rendering, so reuse depends on the file being readable and not on its contents matching.
    ASSERT_TRUE(save_png(file, Rgba{1, 1, {0xFF0000FFu}}, err)) << err;
    std::vector<u8> const painted = testsupport::read_bytes(file);
    app.convert_to_png(twin);
    EXPECT_FALSE(app.status_error) << app.status;
    EXPECT_EQ(testsupport::read_bytes(file), painted);
    EXPECT_EQ(app.project.image(twin)->png, im.png);

    app.convert_to_png(roms_group);
    app.convert_to_png(lower_group);
    EXPECT_EQ(app.project.image(roms_group)->group, "ROMs");
    EXPECT_EQ(app.project.image(lower_group)->group, "rom skater");
    EXPECT_EQ(app.project.image(roms_group)->png, normalise_path(work.file("images/rom_0761_play0.png")));

    // An empty frame becomes one transparent pixel.
    for (sprites::Frame& f : app.lib.sprites.frames)
        if (f.address == SAMPLE_JUMP_HELMET) f.right = f.left;
    // Palette {2, 0} has its own cache key, so this renders the narrowed frame afresh. With {1, 2}
    // the earlier 16 by 16 rendering would come back.
    app.convert_to_png(add(SAMPLE_JUMP_HELMET, {2, 0}));
    Rgba one = decoded(work.file("images/rom_1A17_player2.png"));
    EXPECT_EQ(std::tie(one.w, one.h, one.pixels), std::make_tuple(1, 1, std::vector<u32>{0}));

    // Images that are no game frames, or ids of none, do nothing.
    size_t steps = app.undo.size();
    // The first image is already a PNG by now, and 99 is no image's id.
    app.convert_to_png(id);
    app.convert_to_png(99);
    EXPECT_EQ(app.undo.size(), steps);

    // Five conversions succeeded: the first image, its twin, the two group cases and the empty
    // frame. Five undo steps therefore lead back to before the first one.
    for (int i = 0; i < 5; ++i) app.undo_redo(false);
    EXPECT_EQ(app.project.image(id)->kind, 1);
    EXPECT_EQ(testsupport::read_bytes(file), painted);  // the file outlives the conversion
}

TEST_F(RomImages, CopyFailuresRecordNothing) {
    saved_at("x.kyxanim");
    ASSERT_TRUE(testsupport::write_bytes(work.file("images"), {0}));  // no folder can be made
    int id = add(SAMPLE_JUMP_FRAME, {});
    app.convert_to_png(id);
    EXPECT_TRUE(app.status_error);
    // Only the start of the message is compared, since the rest depends on the work folder.
    EXPECT_EQ(app.status.rfind("The copy failed: cannot write ", 0), 0u) << app.status;
    EXPECT_TRUE(app.undo.empty());  // nothing changed, nothing recorded
    EXPECT_EQ(app.project.image(id)->kind, 1);

    int unknown = add(0x3000, {});
    app.convert_to_png(unknown);
    EXPECT_EQ(app.status, "The copy failed: frame 3000 cannot be drawn (are the game's ROMs loaded?)");
    // The blocking file is the sole entry, so neither failed conversion left anything behind.
    EXPECT_EQ(testsupport::folder_entries(work.path()), std::vector<std::string>{"images"});
}

TEST_F(RomImages, UnsavedProjectAsksForAFileFirst) {
    int id = add(SAMPLE_JUMP_FRAME, {});
    app.convert_to_png(id);
    EXPECT_EQ(dialogs, std::vector<int>{9});
    // The waiting image id is what lets the conversion carry on once a file has been chosen.
    EXPECT_EQ(app.pending_image, id);
    EXPECT_EQ(app.status, "Save the project first: the editable copy is stored in an images folder next to it");
    EXPECT_TRUE(app.undo.empty());

    app.dialog_results.push_back({9, {}, "", true});  // cancelled: no copy, still waiting
    app.process_dialogs();
    EXPECT_EQ(app.pending_image, id);
    EXPECT_EQ(app.project.image(id)->kind, 1);

    app.dialog_results.push_back({9, {work.file("p.kyxanim")}, "", false});
    // One call handles the whole answer: it takes the chosen path, converts the waiting image and
    // clears the id to 0. The copy lands in the images folder beside the new project file.
    app.process_dialogs();
    EXPECT_EQ(app.pending_image, 0);
    EXPECT_EQ(app.project_path, work.file("p.kyxanim"));
    EXPECT_EQ(app.project.image(id)->kind, 0);
    EXPECT_NE(testsupport::read_bytes(work.file("images/rom_0761_play0.png")).size(), 0u);
}

TEST_F(RomImages, CopiesForAnAnimation) {
    app.convert_anim_rom_images();  // no animation selected
    EXPECT_EQ(app.status, "");

    Animation a = make_animation("jump", "");
    a.tracks.push_back({"hidden", true, false});
    // The second track was added by hand, and normalise gives it the cels that cels[0][1] uses
    // later.
    normalise(a);
    int good = add(SAMPLE_JUMP_FRAME, {});
    int bad = add(0x3000, {});
    int png = app.project.add_image(Image{});
    auto cels = [](std::vector<int> const& ids) {
        std::vector<Cel> out(ids.size());
        for (size_t i = 0; i < ids.size(); ++i) out[i].image = ids[i];
        return out;
    };
    // None of these leads to a game image: one is a PNG image, and 0 and 77 match no image in the
    // project.
    a.cels[0][0] = cels({png, 0, 77});
    app.project.animations.push_back(a);
    app.select_anim(0);
    app.convert_anim_rom_images();
    EXPECT_EQ(app.status, "The animation shows no game images");

    // The failing image comes first and the good one twice, so the checks below also cover the
    // order of work and repeated ids.
    app.project.animations[0].cels[0][1] = cels({bad, good, good});  // hidden track
    app.convert_anim_rom_images();
    EXPECT_EQ(app.status, "Save the project first: the editable copies are stored in an images folder next to it");
    EXPECT_TRUE(app.status_error);
    EXPECT_EQ(dialogs, std::vector<int>{2});
    // Unlike the single copy, nothing is left waiting here, so the conversion has to be called
    // again after saving.
    EXPECT_EQ(app.pending_image, 0);

    saved_at("x.kyxanim");
    app.convert_anim_rom_images();
    EXPECT_EQ(app.status, "A copy failed: frame 3000 cannot be drawn (are the game's ROMs loaded?)");
    // A failure does not take back the copies made before it; they form an undo step, which the
    // next line reverts.
    EXPECT_EQ(app.project.image(good)->kind, 0);  // the lower id went first

    app.undo_redo(false);
    EXPECT_EQ(app.project.image(good)->kind, 1);
    // The failing image now points to a frame that can be drawn, so the next obstacle is the file
    // already lying under its name.
    app.project.image(bad)->rom = SAMPLE_JUMP_HELMET;
    std::string const left = work.file("images/rom_1A17_play0.png");  // a file of that name that is no PNG
    ASSERT_TRUE(testsupport::write_text(left, "not a picture"));
    app.convert_anim_rom_images();
    EXPECT_EQ(app.status.rfind("A copy failed: images/rom_1A17_play0.png is there already but cannot be read", 0), 0u)
        << app.status;
    EXPECT_EQ(app.project.image(bad)->kind, 1);
    app.undo_redo(false);
    // With the unreadable file gone the name is free again. The good image's PNG is still there
    // from the first attempt and is used as it is.
    std::filesystem::remove(left);
    app.convert_anim_rom_images();
    // The count is of images, not cels: three cels show two different images.
    EXPECT_EQ(app.status, "2 game image(s) are now editable PNG files in " + work.path() + "/images/");
    EXPECT_FALSE(app.status_error);
    EXPECT_EQ(app.undo.back().label, "Make editable copies");
    EXPECT_EQ(app.project.image(bad)->kind, 0);
}

}  // namespace
