// Pictures over the game: sprite boxes, the terrain map and its probe, object numbers.
#include "data/leveldata.h"
#include "game/debugui.h"
#include "runtime/nativemachine.h"

#include <imgui.h>

#include <algorithm>

namespace {

// Slope types 1-7 as (R, G, B).
constexpr u8 SLOPES[8][3] = {{0, 0, 0},          {0xFF, 0x00, 0xFF}, {0xBE, 0x00, 0xFF}, {0x78, 0x3C, 0xFF},
                             {0xFF, 0x50, 0xB4}, {0xFF, 0x8C, 0xDC}, {0xC8, 0x78, 0xFF}, {0x96, 0x96, 0xFF}};

// Packs the channels without masking them, so r, g and b must already lie in 0-255; a negative or
// larger value would spill into the neighbouring channels and the alpha.
u32 argb(u8 a, int r, int g, int b) {
    return static_cast<u32>(a) << 24 | static_cast<u32>(r) << 16 | static_cast<u32>(g) << 8 | static_cast<u32>(b);
}

int clamp_channel(float v) { return static_cast<int>(std::clamp(v, 0.0f, 255.0f)); }

}  // namespace

// Walks the list at four words an entry and stops at the first entry seen before, so a looping
// list still ends. The position p outlives the loop body because a chained entry is placed
// relative to the one before it.
std::vector<SpriteBox> sprite_boxes(u16 const* mo) {
    std::vector<SpriteBox> out;
    bool visited[256] = {};
    int p = 0;
    int e = 0;
    for (int n = 0; n < 256 && !visited[e]; ++n) {
        visited[e] = true;
        u16 w0 = mo[4 * e], w1 = mo[4 * e + 1], w2 = mo[4 * e + 2], w3 = mo[4 * e + 3];
        // Bits 11-13 give 1 to 8 rows of 16 lines. The y field counts upward, modulo 512, so a
        // field of 256 with a height of 16 gives -272 & 511 = 240 as the top line.
        int h = (((w1 >> 11) & 7) + 1) * 16;
        int y = (-((w0 >> 6) & 0x1FF) - h) & 0x1FF;
        // With bit 15 set the entry ignores its own x field and sits 16 pixels right of the last
        // position, modulo 1024.
        if (w1 & 0x8000)
            p = (p + 16) & 0x3FF;
        else
            p = w2 >> 6;
        // Positions 640-1023 lie left of the picture: 1014 becomes -10, which leaves 6 of the
        // sprite's 16 columns in view.
        int x = p > 639 ? p - 1024 : p;
        if (x >= -15 && x <= 511) {
            // A top line past 415 has wrapped above the picture: y 500 with height 16 becomes -12
            // and shows 4 lines. Tops from 384 to 415 are dropped.
            if (y <= 383)
                out.push_back({e, x, y, h});
            else if (y > 415 && (y - 512) + h > 0)
                out.push_back({e, x, y - 512, h});
        }
        e = (w3 >> 3) & 0xFF;
    }
    return out;
}

u32 height_color(int t, u8 a) {
    // The negative test must come first, since -1 also has bit 7 set and would come out red. After
    // it the flag wins over the slope, and the slope over the height level.
    if (t < 0) return argb(a, 0x00, 0x3C, 0xFF);
    if (t & 0x80) return argb(a, 0xFF, 0x28, 0x28);
    int slope = t & 7, level = (t >> 3) & 15;
    if (slope) return argb(a, SLOPES[slope][0], SLOPES[slope][1], SLOPES[slope][2]);
    if (level <= 2) return argb(a, 0x00, 0x3C + 0x32 * level, 0xFF);
    if (level == 3) return 0;
    if (level == 15) return argb(a, 0xFF, 0xFF, 0xFF);
    // Levels 4 to 14 take f from 0 to 2, from green through yellow to red: level 4 gives (0, 255,
    // 0), level 9 (255, 255, 0) and level 14 (255, 0, 0).
    float f = 2.0f * static_cast<float>(level - 4) / 10.0f;
    return argb(a, clamp_channel(255.0f * f), clamp_channel(255.0f * (2.0f - f)), 0);
}

int DebugUI::terrain_byte(int tile, bool secondary) const {
    // The code is cut to 13 bits, which gives 8192 possible table entries.
    size_t o = static_cast<size_t>(LevelSet::rom_bank_offset(secondary ? 0x0C00 : 0x0800)) + static_cast<size_t>(tile & 0x1FFF);
    return o < rom.main_rom.size() ? rom.main_rom[o] : -1;
}

void DebugUI::draw_sprite_overlay(NativeMachine& m, SDL_FRect g) {
    ImDrawList* dl = ImGui::GetBackgroundDrawList();
    float sx = g.w / 512, sy = g.h / 384;
    dl->PushClipRect(ImVec2(g.x, g.y), ImVec2(g.x + g.w, g.y + g.h), true);
    for (SpriteBox const& s : sprite_boxes(m.board.mo_ram)) {
        ImVec2 a(g.x + s.x * sx, g.y + s.y * sy), b(g.x + (s.x + 16) * sx, g.y + (s.y + s.h) * sy);
        dl->AddRect(a, b, IM_COL32(0x00, 0xFF, 0xFF, 0xDC), 0, 0, 1);
        if (!show_sprite_labels) continue;
        char text[40];
        std::snprintf(text, sizeof text, "%d (%d,%d)", s.index, s.x, s.y);
        dl->AddText(ImVec2(a.x + 1, a.y - 13), IM_COL32(0, 0, 0, 0xFF), text);
        dl->AddText(ImVec2(a.x, a.y - 14), IM_COL32(0x00, 0xFF, 0xFF, 0xFF), text);
    }
    dl->PopClipRect();
}

void DebugUI::draw_height_probe(NativeMachine& m, SDL_FRect g) {
    ImGuiIO const& io = ImGui::GetIO();
    if (io.WantCaptureMouse || g.w <= 0 || g.h <= 0) return;
    float fx = (io.MousePos.x - g.x) * 512 / g.w, fy = (io.MousePos.y - g.y) * 384 / g.h;
    // Written as a negated range test so that the cast below only sees positions inside the 512 x
    // 384 picture.
    if (!(fx >= 0 && fx < 512 && fy >= 0 && fy < 384)) return;
    int px = static_cast<int>(fx), py = static_cast<int>(fy);
    std::vector<u16> const& codes = m.board.tile_codes;
    size_t i = static_cast<size_t>(py) * 512 + static_cast<size_t>(px);
    if (i >= codes.size()) return;
    int tile = codes[i];
    int t = terrain_byte(tile, false), s = terrain_byte(tile, true);
    // A byte beyond the image reads as 00 here, while the terrain map paints it in the colour for
    // -1.
    if (t < 0) t = 0;
    if (s < 0) s = 0;
    int level = (t >> 3) & 15;
    ImGui::SetTooltip("pixel %d,%d  tile %d (bank %d, index %d)\nterrain %02X: height level %d = %d, slope %d%s\nsecondary %02X",
                      px, py, tile, tile >> 10, tile & 0x3FF, t, level, HEIGHTS[level], t & 7,
                      (t & 0x80) ? ", flagged" : "", s);
}

void DebugUI::build_terrain_map(Board const& b) {
    terrain_pixels.resize(512 * 384);
    u8 a = static_cast<u8>(std::clamp(255.0f * terrain_opacity, 0.0f, 255.0f));
    std::vector<u16> const& codes = b.tile_codes;
    int last = -1;
    u32 colour = 0;
    for (size_t i = 0; i < terrain_pixels.size(); ++i) {
        int code = i < codes.size() ? codes[i] : 0;
        // Neighbouring pixels mostly share a tile, so the colour is looked up again only when the
        // code changes. Pixels without a recorded code count as tile 0.
        if (code != last || i == 0) {
            colour = height_color(terrain_byte(code, show_secondary_terrain), a);
            last = code;
        }
        terrain_pixels[i] = colour;
    }
}

void DebugUI::draw_sdl_overlays(NativeMachine& m, SDL_Renderer* r, SDL_FRect game) {
    if (extras.settings.hex_labels) draw_hex_labels(m, r, game);
    // Set before the early return, so switching the map off also stops the board recording tile
    // codes.
    m.board.record_tile_codes = show_terrain;
    if (!show_terrain) return;
    if (!terrain_texture) {
        terrain_texture = SDL_CreateTexture(r, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, 512, 384);
        if (!terrain_texture) return;
        SDL_SetTextureBlendMode(terrain_texture, SDL_BLENDMODE_BLEND);
        SDL_SetTextureScaleMode(terrain_texture, SDL_SCALEMODE_NEAREST);
    }
    build_terrain_map(m.board);
    SDL_UpdateTexture(terrain_texture, nullptr, terrain_pixels.data(), 2048);
    SDL_RenderTexture(r, terrain_texture, nullptr, &game);
}

void DebugUI::draw_hex_labels(NativeMachine& m, SDL_Renderer* r, SDL_FRect g) {
    // A failed load is remembered, otherwise the whole decode would run again on each call.
    if (sprite_set_failed) return;
    if (!sprite_set) {
        gfx = std::make_unique<GfxSet>();
        gfx->decode(rom);
        sprite_set = std::make_unique<sprites::SpriteSet>();
        std::string err;
        if (!sprite_set->load(rom, err)) {
            sprite_set_failed = true;
            return;
        }
    }
    for (int k = 0; k < 16; ++k) {
        if (digit_textures[k]) continue;
        sprites::Frame const* f = sprite_set->frame(static_cast<u16>(0x2085 + 5 * k));
        if (!f) continue;
        int w = f->right - f->left, h = f->bottom - f->top;
        if (w <= 0 || h <= 0) continue;
        std::vector<u32> px = sprite_set->render(*gfx, *f, sprite_set->play_palettes + 32);
        // The upload reads w * h pixels, so a shorter buffer must not reach it.
        if (px.size() < static_cast<size_t>(w) * static_cast<size_t>(h)) continue;
        SDL_Texture* t = SDL_CreateTexture(r, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, w, h);
        if (!t) return;
        SDL_SetTextureScaleMode(t, SDL_SCALEMODE_NEAREST);
        SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
        SDL_UpdateTexture(t, nullptr, px.data(), w * 4);
        digit_textures[k] = t;
    }
    SDL_Rect clip{static_cast<int>(g.x), static_cast<int>(g.y), static_cast<int>(g.w), static_cast<int>(g.h)};
    SDL_SetRenderClipRect(r, &clip);
    u8 const* ram = m.board.main_ram;
    float sx = g.w / 512, sy = g.h / 384;
    for (int slot = 0; slot < 32; ++slot) {
        if (!ram[0x0370 + slot]) continue;
        s16 screen_x = static_cast<s16>(ram[0x0630 + 2 * slot] | ram[0x0631 + 2 * slot] << 8);
        u16 screen_y = static_cast<u16>(ram[0x0670 + 2 * slot] | ram[0x0671 + 2 * slot] << 8);
        int x = screen_x >> 6;
        // Positions are in 1/64 pixel and y runs downward from 0x8000: 0x7000 gives 0x1000 >> 6 =
        // 64. A value above 0x8000 wraps to a large y; 0x8040 gives 1023 and is skipped below.
        int y = static_cast<int>(static_cast<u16>(0x8000 - screen_y)) >> 6;
        if (x < -32 || x > 528 || y < -16 || y > 384) continue;
        // Slot 26 is drawn as 1 and A, in two 16-pixel cells that meet at the object's x.
        int digits[2] = {slot >> 4, slot & 15};
        for (int d = 0; d < 2; ++d) {
            SDL_Texture* t = digit_textures[digits[d]];
            if (!t) continue;
            SDL_FRect dst{g.x + static_cast<float>(x - 16 + 16 * d) * sx, g.y + static_cast<float>(y + 2) * sy, 16 * sx, 16 * sy};
            SDL_RenderTexture(r, t, nullptr, &dst);
        }
    }
    SDL_SetRenderClipRect(r, nullptr);
}
