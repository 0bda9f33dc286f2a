// Game frames as project images: the cache of rendered frames with their textures, and the
// editable copy that turns a game image into a PNG file in "images/" beside the project.
#include "animator/animator.h"

#include <SDL3/SDL_filesystem.h>

namespace anim {

namespace {

// Makes the editable copy of one image and rewrites the image; true for images that are no
// game frames.
bool convert_image(App& app, Image& image, std::string& err) {
    if (image.kind != 1) return true;
    App::RomTex& tex = app.rom_render(image.rom, image.palette);
    if (!tex.ok) {
        err = "frame " + hex4(image.rom) + " cannot be drawn (are the game's ROMs loaded?)";
        return false;
    }
    std::string const folder = path_dir(app.project_path) + "images/";
    SDL_CreateDirectory(folder.c_str());  // writing the file tells whether it worked
    std::string const path = folder + "rom_" + hex4(image.rom) + "_" + palette_token(image.palette) + ".png";
    SDL_PathInfo info;
    bool reuse = SDL_GetPathInfo(path.c_str(), &info) && info.type == SDL_PATHTYPE_FILE &&
                 info.modify_time != 0;
    std::string const key = normalise_path(path);
    if (reuse) {
        // An earlier copy is kept, perhaps painted on since; one that does not read as a PNG
        // is neither used nor overwritten.
        PngFile const& f = app.read_png_file(key);
        if (!f.loaded) {
            err = "images/" + path_file(path) + " is there already but cannot be read: " + f.error +
                  "; rename or delete it for a new copy";
            return false;
        }
    } else {
        Rgba pixels = tex.pixels;
        if (pixels.w < 1 || pixels.h < 1) pixels = Rgba{1, 1, {0}};
        if (!save_png(path, pixels, err)) return false;
    }
    image.kind = 0;
    image.png = key;
    image.has_rect = false;
    if (image.group.rfind("ROM ", 0) == 0) image.group = "copies of " + image.group.substr(4);
    return true;
}

}  // namespace

unsigned App::rom_key(u16 frame, RomPalette palette) {
    return unsigned(frame) | unsigned(palette.kind) << 16 | unsigned(palette.index & 3) << 20;
}

App::RomTex& App::rom_render(u16 frame, RomPalette palette) {
    unsigned const key = rom_key(frame, palette);
    auto it = rom_textures.find(key);
    if (it != rom_textures.end()) return it->second;
    RomTex tex;
    if (lib.loaded) tex.ok = lib.render(frame, palette, tex.pixels, tex.pivot_x, tex.pivot_y);
    return rom_textures.emplace(key, std::move(tex)).first->second;
}

SDL_Texture* App::rom_texture(u16 frame, RomPalette palette, int* w, int* h) {
    RomTex& tex = rom_render(frame, palette);
    if (!tex.ok) return nullptr;
    if (!tex.texture && tex.pixels.w > 0 && tex.pixels.h > 0) {
        tex.texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ABGR8888,
                                        SDL_TEXTUREACCESS_STATIC, tex.pixels.w, tex.pixels.h);
        if (tex.texture) {
            SDL_SetTextureScaleMode(tex.texture, SDL_SCALEMODE_NEAREST);
            SDL_SetTextureBlendMode(tex.texture, SDL_BLENDMODE_BLEND);
            SDL_UpdateTexture(tex.texture, nullptr, tex.pixels.pixels.data(), tex.pixels.w * 4);
        }
    }
    if (w) *w = tex.pixels.w;
    if (h) *h = tex.pixels.h;
    return tex.texture;
}

void App::convert_to_png(int id) {
    Image* im = project.image(id);
    if (!im || im->kind != 1) return;
    if (project_path.empty()) {
        pending_image = id;
        set_status("Save the project first: the editable copy is stored in an images folder next to it");
        show_dialog(9);
        return;
    }
    // Converted on a copy first: a failed copy changes nothing and records no step.
    Image copy = *im;
    std::string err;
    if (!convert_image(*this, copy, err)) {
        set_status("The copy failed: " + err, true);
        return;
    }
    edit_doc("Make an editable copy", 0);
    im = project.image(id);
    *im = copy;
    touched();
    set_status("\"" + im->name + "\" is now the editable PNG " +
               relative_path(im->png, path_dir(project_path)));
}

void App::convert_anim_rom_images() {
    Animation* a = cur_anim();
    if (!a) return;
    std::set<int> ids;
    for (auto const& dir : a->cels)
        for (auto const& list : dir)
            for (Cel const& c : list) {
                Image const* im = c.image > 0 ? project.image(c.image) : nullptr;
                if (im && im->kind == 1) ids.insert(im->id);
            }
    if (ids.empty()) {
        set_status("The animation shows no game images");
        return;
    }
    if (project_path.empty()) {
        set_status("Save the project first: the editable copies are stored in an images folder next to it", true);
        show_dialog(2);
        return;
    }
    std::vector<Image> done;
    std::string err;
    for (int id : ids) {
        Image copy = *project.image(id);
        if (!convert_image(*this, copy, err)) break;
        done.push_back(std::move(copy));
    }
    if (!done.empty()) {
        edit_doc("Make editable copies", 0);
        for (Image const& im : done) *project.image(im.id) = im;
        touched();
    }
    if (done.size() < ids.size()) {
        set_status("A copy failed: " + err, true);
        return;
    }
    set_status(std::to_string(done.size()) + " game image(s) are now editable PNG files in " +
               path_dir(project_path) + "images/");
}

}  // namespace anim
