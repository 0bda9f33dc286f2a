// Pictures of blocks, frames and pieces as cached textures, and the Library's build: parts,
// prefabs, the tile catalogue and its cover.
#include "editor/editor.h"

#include <SDL3/SDL.h>
#include <imgui.h>

#include <algorithm>
#include <set>

// Draws a block's two halves, each 16 x 8 tiles of 8 x 8 pixels, one above the other into a 128 x
// 128 picture. k numbers the tiles across both halves, so the bottom half starts at 128, which is
// pixel row 64.
std::vector<u32> render_block(GfxSet const& gfx, LevelMap const& map, signed char const* variation,
                              LevelBlock const& block) {
    std::vector<u32> px(128 * 128, 0xFF000000u);
    for (int h = 0; h < 2; ++h) {
        BlockHalf const& half = h ? block.bottom : block.top;
        int zone_bank = half_bank(map, half);
        for (int i = 0; i < 128; ++i) {
            int k = h * 128 + i;
            u16 w = half.tiles[i];
            // A word with bits 4 to 10 clear stands for one of the map's 16 ground tiles. The
            // entry replaces the low bits and the word keeps its top five: 0x0803 with entry 3
            // equal to 0x0120 becomes 0x0920, plus the variation. A zero entry leaves the word as
            // it is. The variation index runs 5, 18, 31, 12 and so on; as 13 is odd, 32 tiles in a
            // row use each of the 32 values once.
            if ((w & 0x07F0) == 0) {
                u16 f = map.ground_tiles[w & 15];
                if (f) w = static_cast<u16>((f | (w & 0xF800)) + (variation ? variation[(13 * k + 5) & 31] : 0));
            }
            // Bit 10 is tested after the ground substitution, so the substituted tile picks the
            // bank. A bank is 1024 tiles and the mask wraps at eight banks: bank 2 with tile 5
            // gives 2053, and bank 9 reads the same tiles as bank 1.
            int bank = w & 0x400 ? zone_bank : map.tile_banks[0];
            size_t t = static_cast<size_t>(((bank << 10) | (w & 0x3FF)) & 0x1FFF);
            // Bits 11 to 13 pick one of eight rows of 16 colours in the palette's upper half: row
            // 3 starts at entry 176.
            int pal = 128 + 16 * ((w >> 11) & 7);
            int ox = (k % 16) * 8, oy = (k / 16) * 8;
            for (int y = 0; y < 8; ++y)
                for (int x = 0; x < 8; ++x) {
                    size_t src = t * 64 + y * 8 + x;
                    // A tile past the end of the graphics draws in colour 0 of its row instead of
                    // reading out of range.
                    int q = src < gfx.tiles.size() ? gfx.tiles[src] & 15 : 0;
                    px[static_cast<size_t>(oy + y) * 128 + ox + x] = level_palette_rgb(map.palette[pal + q]);
                }
        }
    }
    return px;
}

// Without pixels the texture's contents are undefined until the caller fills them with
// SDL_UpdateTexture. Null comes back without a renderer, for an empty size or when SDL fails, and
// the caller has to destroy what it gets.
SDL_Texture* Editor::make_texture(int w, int h, u32 const* pixels, bool abgr) {
    if (!renderer || w <= 0 || h <= 0) return nullptr;
    SDL_Texture* t = SDL_CreateTexture(renderer, abgr ? SDL_PIXELFORMAT_ABGR8888 : SDL_PIXELFORMAT_ARGB8888,
                                       SDL_TEXTUREACCESS_STATIC, w, h);
    if (!t) return nullptr;
    SDL_SetTextureScaleMode(t, SDL_SCALEMODE_NEAREST);
    SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    if (pixels) SDL_UpdateTexture(t, nullptr, pixels, w * 4);
    return t;
}

// Only sets a flag; block_picture redraws the block when it is next asked for. A number beyond the
// list needs no flag, since entries added later start out stale.
void Editor::mark_stale(int block) {
    if (block >= 0 && block < static_cast<int>(block_stale.size())) block_stale[block] = 1;
}

namespace {

// A slot holds a picture with a one-texel border that repeats its edge, so that a sample that
// falls just outside the picture (a texel tie at a scaled size) reads the picture's own edge, as
// a texture of its own would, and never the next slot's.
constexpr int SLOT = 130;

// A page's side in texels: a power of two, so that texture coordinates inside it are exact and a
// picture samples as a texture of its own does.
int page_side(int slots) {
    // Eight slots need 1040 texels, so the side is 2048.
    int side = 1;
    while (side < slots * SLOT) side *= 2;
    return side;
}

// Slots a side of a block page: BLOCK_PAGE_SLOTS, or as many as the renderer's largest texture
// holds.
int page_slots(SDL_Renderer* renderer) {
    // A renderer that reports no limit gives 0, which leaves the slot count as it is.
    s64 limit = SDL_GetNumberProperty(SDL_GetRendererProperties(renderer), SDL_PROP_RENDERER_MAX_TEXTURE_SIZE_NUMBER, 0);
    int slots = Editor::BLOCK_PAGE_SLOTS;
    while (slots > 1 && limit > 0 && page_side(slots) > limit) slots /= 2;
    return slots;
}

// A 128 x 128 picture in its slot: the picture with its edge rows and columns repeated around it.
std::vector<u32> with_border(std::vector<u32> const& px) {
    std::vector<u32> out(SLOT * SLOT);
    for (int y = 0; y < SLOT; ++y) {
        // Output rows 0 and 1 both read source row 0, and rows 128 and 129 both read row 127.
        // Columns work the same way, so the corners are filled too.
        int const sy = std::clamp(y - 1, 0, 127);
        for (int x = 0; x < SLOT; ++x)
            out[static_cast<size_t>(y) * SLOT + x] = px[static_cast<size_t>(sy) * 128 + std::clamp(x - 1, 0, 127)];
    }
    return out;
}

// Rows of slots a page of `blocks` pictures has: a power of two or `slots`, so that a page grows
// seldom as blocks are added.
int page_rows(int blocks, int slots) {
    // With 8 slots a side, 20 blocks get 4 rows, and the page keeps that size until the 33rd
    // block.
    int rows = 1;
    while (rows < slots && rows * slots < blocks) rows = std::min(rows * 2, slots);
    return rows;
}

}  // namespace

// Finds the page and slot of a block, redraws the slot if it is stale, and returns the texture
// with the picture's coordinates in it. Stale flags go by block number alone, so a change of map
// or graphics shows only after invalidate_all or mark_stale. A later call may destroy the returned
// texture when the block count changes.
Editor::BlockPicture Editor::block_picture(int block) {
    if (!has_map() || !renderer) return {};
    LevelMap const& m = current_map();
    int const count = static_cast<int>(m.blocks.size());
    // The slot count is chosen only while there are no pages, because every page and coordinate is
    // laid out by it.
    if (block_pages.empty()) block_slots_ = page_slots(renderer);
    int const slots = block_slots_, per_page = slots * slots;
    size_t const pages = static_cast<size_t>((count + per_page - 1) / per_page);
    // Pages beyond what the block count needs are destroyed before the resize drops their
    // pointers. This upkeep runs even when the block asked for is out of range.
    for (size_t p = pages; p < block_pages.size(); ++p)
        if (block_pages[p]) SDL_DestroyTexture(block_pages[p]);
    block_pages.resize(pages, nullptr);
    block_page_rows_.resize(pages, 0);
    block_stale.resize(static_cast<size_t>(count), 1);
    if (block < 0 || block >= count) return {};
    int const page = block / per_page, slot = block % per_page;
    // Only the last page can be short: at 64 blocks a page, 70 blocks leave 6 on page 1, which
    // needs a single row.
    int const rows = page_rows(std::min(per_page, count - page * per_page), slots);
    SDL_Texture*& t = block_pages[page];
    if (t && block_page_rows_[page] != rows) {
        // A page that has to hold more rows is made anew, with all of its pictures.
        SDL_DestroyTexture(t);
        t = nullptr;
    }
    if (!t) {
        t = make_texture(page_side(slots), page_side(rows), nullptr);
        if (!t) return {};
        block_page_rows_[page] = rows;
        // The new texture holds nothing yet, so each block on the page is marked; the others are
        // drawn when they are asked for.
        for (int b = page * per_page; b < std::min(count, (page + 1) * per_page); ++b) block_stale[b] = 1;
    }
    SDL_Rect const r{(slot % slots) * SLOT, (slot / slots) * SLOT, SLOT, SLOT};
    if (block_stale[block]) {
        std::vector<u32> px = with_border(render_block(gfx, m, floor_variation, m.blocks[block]));
        SDL_UpdateTexture(t, &r, px.data(), SLOT * 4);
        block_stale[block] = 0;
        // Tells map_picture that a page changed, which equal quads would not show.
        ++picture_changes_;
    }
    // The coordinates leave out the border: slot 1 on a 2048-texel page runs from 131/2048 to
    // 259/2048 across.
    float const pw = float(page_side(slots)), ph = float(page_side(rows));
    return {t, (r.x + 1) / pw, (r.y + 1) / ph, (r.x + 129) / pw, (r.y + 129) / ph};
}

// Draws the quads into a texture the size of the display and returns it, reusing the last drawing
// while nothing in it has changed. The editor keeps ownership. Block pictures have to be brought
// up to date through block_picture first, as the quads only refer to their pages.
SDL_Texture* Editor::map_picture(std::vector<MapQuad> const& quads, u32 background, float clip_x0, float clip_y0,
                                 float clip_x1, float clip_y1) {
    if (!renderer || !ImGui::GetCurrentContext()) return nullptr;
    // The clipping rectangle and the drawing's size as the interface's renderer makes them.
    ImGuiIO const& io = ImGui::GetIO();
    float rsx = 1, rsy = 1;
    SDL_GetRenderScale(renderer, &rsx, &rsy);
    ImVec2 const scale(rsx == 1 ? io.DisplayFramebufferScale.x : 1, rsy == 1 ? io.DisplayFramebufferScale.y : 1);
    int const w = static_cast<int>(io.DisplaySize.x * scale.x), h = static_cast<int>(io.DisplaySize.y * scale.y);
    ImVec2 const at = ImGui::GetMainViewport()->Pos;
    float const x0 = std::max(0.0f, (clip_x0 - at.x) * scale.x), y0 = std::max(0.0f, (clip_y0 - at.y) * scale.y);
    float const x1 = std::min(float(w), (clip_x1 - at.x) * scale.x), y1 = std::min(float(h), (clip_y1 - at.y) * scale.y);
    if (w <= 0 || h <= 0 || x1 <= x0 || y1 <= y0) return nullptr;
    // Position and size are each cut to whole pixels: 10.6 to 50.2 gives x 10 and width 39.
    int const clip[4] = {int(x0), int(y0), int(x1 - x0), int(y1 - y0)};

    if (map_texture_ && (map_size_[0] != w || map_size_[1] != h)) {
        SDL_DestroyTexture(map_texture_);
        map_texture_ = nullptr;
    }
    if (!map_texture_) {
        map_texture_ = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, w, h);
        if (!map_texture_) return nullptr;
        SDL_SetTextureScaleMode(map_texture_, SDL_SCALEMODE_NEAREST);
        SDL_SetTextureBlendMode(map_texture_, SDL_BLENDMODE_NONE);
        map_size_[0] = w;
        map_size_[1] = h;
        map_quads_.clear();
        // A new target has no drawing in it, so the counter is set to differ and the reuse test
        // below fails, even for an empty list of quads.
        map_changes_ = picture_changes_ - 1;
    }
    if (quads == map_quads_ && background == map_background_ && std::equal(clip, clip + 4, map_clip_) &&
        map_changes_ == picture_changes_)
        return map_texture_;

    // Drawn as the interface draws the canvas in the window: its background, then the quads with
    // the same vertices in the same order, one call a page.
    SDL_Texture* target = SDL_GetRenderTarget(renderer);
    Uint8 cr = 0, cg = 0, cb = 0, ca = 0;
    SDL_GetRenderDrawColor(renderer, &cr, &cg, &cb, &ca);
    if (!SDL_SetRenderTarget(renderer, map_texture_)) return nullptr;
    SDL_SetRenderDrawColor(renderer, background >> 16 & 0xFF, background >> 8 & 0xFF, background & 0xFF,
                           background >> 24);
    SDL_RenderClear(renderer);
    SDL_Rect const r{clip[0], clip[1], clip[2], clip[3]};
    SDL_SetRenderClipRect(renderer, &r);
    std::vector<SDL_Vertex> vertices;
    std::vector<int> indices;
    // Joins only neighbouring quads with the same texture, which keeps the drawing order: pages A,
    // A, B, A take three calls. The inner loop always takes quad i itself, so the outer one moves
    // on.
    for (size_t i = 0; i < quads.size();) {
        size_t j = i;
        vertices.clear();
        indices.clear();
        for (; j < quads.size() && quads[j].texture == quads[i].texture; ++j) {
            MapQuad const& q = quads[j];
            int const n = static_cast<int>(vertices.size());
            SDL_FColor const white{1, 1, 1, 1};
            vertices.push_back({{q.x0, q.y0}, white, {q.u0, q.v0}});
            vertices.push_back({{q.x1, q.y0}, white, {q.u1, q.v0}});
            vertices.push_back({{q.x1, q.y1}, white, {q.u1, q.v1}});
            vertices.push_back({{q.x0, q.y1}, white, {q.u0, q.v1}});
            // Two triangles share the diagonal from corner 0 to corner 2; the second quad of a run
            // uses 4, 5, 6 and 4, 6, 7.
            indices.insert(indices.end(), {n, n + 1, n + 2, n, n + 2, n + 3});
        }
        SDL_RenderGeometry(renderer, quads[i].texture, vertices.data(), static_cast<int>(vertices.size()),
                           indices.data(), static_cast<int>(indices.size()));
        i = j;
    }
    SDL_SetRenderClipRect(renderer, nullptr);
    SDL_SetRenderTarget(renderer, target);
    SDL_SetRenderDrawColor(renderer, cr, cg, cb, ca);
    // The inputs are recorded only after drawing, so an early return above never passes for a
    // finished picture.
    map_quads_ = quads;
    map_background_ = background;
    std::copy(clip, clip + 4, map_clip_);
    map_changes_ = picture_changes_;
    return map_texture_;
}

SDL_Texture* Editor::frame_texture(u16 address) {
    if (auto it = frame_textures.find(address); it != frame_textures.end()) return it->second;
    SDL_Texture* t = nullptr;
    if (sprites::Frame const* f = sprites.frame(address); f && f->left < f->right && f->top < f->bottom) {
        std::vector<u32> px = sprites.render(gfx, *f);
        t = make_texture(f->right - f->left, f->bottom - f->top, px.data(), true);
    }
    // Null is stored too, so an unknown or empty frame is looked up once and not again until
    // drop_frame_textures.
    frame_textures[address] = t;
    return t;
}

// Makes the picture on first request and keeps it under the piece's index. A null entry means not
// made yet, so a failed creation is tried again on the next call.
SDL_Texture* Editor::piece_texture(int index) {
    if (index < 0 || index >= static_cast<int>(pieces.size()) || !has_map()) return nullptr;
    if (piece_textures.size() != pieces.size()) piece_textures.assign(pieces.size(), nullptr);
    SDL_Texture*& t = piece_textures[index];
    if (!t) {
        std::vector<u32> px;
        Piece const& p = pieces[index];
        render_piece(gfx, current_map(), floor_variation, p, px);
        t = make_texture(8 * p.width, 8 * p.height, px.data());
    }
    return t;
}

// Cover pieces are whole blocks of 16 x 16 tiles, hence the fixed 128 x 128 size.
SDL_Texture* Editor::cover_texture(int index) {
    if (index < 0 || index >= static_cast<int>(cover_pieces.size()) || !has_map()) return nullptr;
    if (cover_textures.size() != cover_pieces.size()) cover_textures.assign(cover_pieces.size(), nullptr);
    SDL_Texture*& t = cover_textures[index];
    if (!t) {
        std::vector<u32> px;
        render_piece(gfx, current_map(), floor_variation, cover_pieces[index], px);
        t = make_texture(128, 128, px.data());
    }
    return t;
}

SDL_Texture* Editor::brush_texture() {
    if (!brush_tex_) {
        brush_tex_ = make_texture(8, 8, nullptr);
        brush_key_ = -1;
    }
    if (!brush_tex_ || !has_map()) return brush_tex_;
    // The map sits above the 16-bit tile word, so map 2 with tile 0x0123 gives 0x20123. The -1 set
    // for a new texture matches no such key and forces the first upload.
    int key = (map_index << 16) | brush_tile;
    if (key != brush_key_) {
        std::vector<u32> px;
        render_piece(gfx, current_map(), floor_variation, brush_as_piece(), px);
        SDL_UpdateTexture(brush_tex_, nullptr, px.data(), 32);
        brush_key_ = key;
    }
    return brush_tex_;
}

namespace {

// Leaves `size` null entries, which the texture getters take as pictures still to be made.
void destroy_all(std::vector<SDL_Texture*>& list, size_t size) {
    for (SDL_Texture* t : list)
        if (t) SDL_DestroyTexture(t);
    list.assign(size, nullptr);
}

}  // namespace

// Drops the pictures drawn from the map: pages, canvas, pieces, cover and brush. Frame textures
// stay and have their own drop. Texture pointers handed out earlier must not be used after this.
void Editor::invalidate_all() {
    destroy_all(block_pages, 0);
    block_page_rows_.clear();
    if (map_texture_) SDL_DestroyTexture(map_texture_);
    map_texture_ = nullptr;
    // With the flags gone, block_picture refills the list with ones and so redraws each block it
    // is asked for.
    block_stale.clear();
    destroy_all(piece_textures, pieces.size());
    all_tiles_key = -1;
    destroy_all(cover_textures, cover_pieces.size());
    if (brush_tex_) SDL_DestroyTexture(brush_tex_);
    brush_tex_ = nullptr;
}

// To be called after pieces or cover_pieces change, since the textures are matched to them by
// index alone.
void Editor::drop_library_textures() {
    destroy_all(piece_textures, pieces.size());
    destroy_all(cover_textures, cover_pieces.size());
}

void Editor::drop_frame_textures() {
    for (auto& [address, t] : frame_textures)
        if (t) SDL_DestroyTexture(t);
    frame_textures.clear();
}

// Gives the chosen library piece, or a single-tile piece made from brush_tile when brush_piece is
// out of range.
Piece Editor::brush_as_piece() const {
    if (brush_piece >= 0 && brush_piece < static_cast<int>(pieces.size())) return pieces[brush_piece];
    Piece p;
    p.width = p.height = 1;
    p.tiles = {brush_tile};
    p.kind = PieceKind::Marking;
    int b = 0;
    if (map_index >= 0 && map_index < static_cast<int>(levels.maps.size())) {
        LevelMap const& m = levels.maps[map_index];
        // The map's second bank is the default. In a town the selected block can override it: bits
        // 3 to 6 of the top zone count if they are neither 0 nor the default, else those of the
        // bottom zone if not 0. A zone of 0x2B gives bank 5.
        b = m.tile_banks[1];
        if (selected_block >= 0 && selected_block < static_cast<int>(m.blocks.size()) && m.town) {
            int e = (m.blocks[selected_block].top.zone >> 3) & 15;
            int g = (m.blocks[selected_block].bottom.zone >> 3) & 15;
            if (e != 0 && e != m.tile_banks[1]) b = e;
            else if (g != 0) b = g;
        }
    }
    p.banks = {static_cast<u8>(b)};
    return p;
}

// Does its work only when the current map's level differs from the one last built. It gathers the
// maps of that level from rom_levels, not from levels, then fills the pieces, the tile catalogue
// and the cover.
void Editor::build_library() {
    if (!has_map() || current_map().level == library_level) return;
    library_level = current_map().level;
    std::vector<LevelMap const*> maps;
    for (LevelMap const& m : rom_levels.maps)
        if (m.level == library_level) maps.push_back(&m);
    pieces = extract_pieces(rom, maps);
    std::vector<Piece> prefabs = extract_prefabs(rom, maps);
    pieces.insert(pieces.end(), std::make_move_iterator(prefabs.begin()),
                  std::make_move_iterator(prefabs.end()));
    // The old index would point at some other piece in the new list.
    brush_piece = -1;
    std::map<std::pair<u16, u8>, LibTile> catalogue;
    for (LevelMap const* m : maps) {
        // Cells hold block numbers, so a block counts as often as it is placed: a tile found 3
        // times in a block placed 10 times has 30 uses.
        for (int b : m->cells) {
            if (b < 0 || b >= static_cast<int>(m->blocks.size())) continue;
            for (int h = 0; h < 2; ++h) {
                BlockHalf const& half = h ? m->blocks[b].bottom : m->blocks[b].top;
                u8 bank = static_cast<u8>(half_bank(*m, half));
                for (u16 w : half.tiles) {
                    // The top two bits are left out of the key, so 0x4123 and 0x0123 in the same
                    // bank share an entry. Its kind comes from the first word met.
                    auto key = std::make_pair(static_cast<u16>(w & 0x3FFF), bank);
                    auto it = catalogue.find(key);
                    if (it != catalogue.end()) {
                        ++it->second.uses;
                        continue;
                    }
                    LibTile t;
                    t.tile = key.first;
                    t.bank = bank;
                    t.kind = (w & 0x07F0) == 0 ? static_cast<u8>(PieceKind::Floor)
                                               : static_cast<u8>(terrain_kind(tile_terrain(rom, *m, w, bank)));
                    t.uses = 1;
                    catalogue.emplace(key, t);
                }
            }
        }
    }
    lib_tiles.clear();
    for (auto const& [key, t] : catalogue) lib_tiles.push_back(t);
    build_tile_cover(maps, catalogue);
    // Comes last because it sizes the texture lists to the new pieces and cover pieces.
    drop_library_textures();
}

// For each kind, picks blocks that between them show every catalogued tile of that kind. cover[k]
// holds indices into cover_pieces, and cover_kinds gives the kind of each tile in those blocks.
void Editor::build_tile_cover(std::vector<LevelMap const*> const& maps,
                              std::map<std::pair<u16, u8>, LibTile> const& catalogue) {
    cover_pieces.clear();
    cover_kinds.clear();
    cover.assign(PIECE_KINDS, {});
    std::map<std::pair<u16, u8>, int> number;
    std::vector<u8> kinds;
    for (auto const& [key, t] : catalogue) {
        // Tiles get consecutive numbers in key order, so a number indexes both kinds and the
        // covered flags below.
        number.emplace(key, static_cast<int>(kinds.size()));
        kinds.push_back(t.kind);
    }
    std::vector<std::vector<int>> lists;
    std::set<std::pair<std::vector<u16>, std::vector<u8>>> seen;
    for (LevelMap const* m : maps) {
        std::set<int> used;
        for (int b : m->cells)
            if (b >= 0 && b < static_cast<int>(m->blocks.size())) used.insert(b);
        for (int b : used) {
            Piece p;
            p.width = p.height = 16;
            p.tiles.resize(256);
            p.banks.resize(256);
            std::vector<u8> kb(256, static_cast<u8>(PieceKind::Floor));
            std::vector<int> nums;
            for (int h = 0; h < 2; ++h) {
                BlockHalf const& half = h ? m->blocks[b].bottom : m->blocks[b].top;
                u8 bank = static_cast<u8>(half_bank(*m, half));
                for (int i = 0; i < 128; ++i) {
                    int k = h * 128 + i;
                    p.tiles[k] = half.tiles[i];
                    p.banks[k] = bank;
                    auto it = number.find({static_cast<u16>(half.tiles[i] & 0x3FFF), bank});
                    if (it == number.end()) continue;
                    kb[k] = kinds[it->second];
                    nums.push_back(it->second);
                }
            }
            // Blocks with equal tiles and banks are kept once, even across maps. The set takes
            // copies, so p can still be moved below.
            if (!seen.emplace(p.tiles, p.banks).second) continue;
            // Repeats are removed so that a tile counts once towards a block's score: 7, 3, 7
            // becomes 3, 7.
            std::sort(nums.begin(), nums.end());
            nums.erase(std::unique(nums.begin(), nums.end()), nums.end());
            cover_pieces.push_back(std::move(p));
            cover_kinds.push_back(std::move(kb));
            lists.push_back(std::move(nums));
        }
    }
    // Greedy choice: each round takes the block with the most tiles of this kind not yet covered,
    // the earlier one on a tie. With blocks {1,2,3}, {3,4} and {4}, the first wins with 3, then
    // the second with 1, and the third is never needed. Each round covers at least one new tile,
    // so the loop ends; a kind without tiles gets an empty list.
    for (int k = 0; k < PIECE_KINDS; ++k) {
        std::vector<bool> covered(kinds.size(), false);
        for (;;) {
            int best = -1, best_count = 0;
            for (size_t j = 0; j < lists.size(); ++j) {
                int n = 0;
                for (int e : lists[j]) n += kinds[e] == k && !covered[e];
                if (n > best_count) {
                    best = static_cast<int>(j);
                    best_count = n;
                }
            }
            if (best < 0) break;
            cover[k].push_back(best);
            for (int e : lists[best])
                if (kinds[e] == k) covered[e] = true;
        }
    }
}
