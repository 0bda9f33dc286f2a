/*
 * Finds, checks and installs the ROM set, and runs the screen that asks for it. Picked paths
 * travel from SDL's dialog callback through one mutex-guarded record to the next pass of the
 * screen, which installs them and then reloads the whole folder; a successful load, not the number
 * of files written, ends the screen. Loose files are recognised by size and checksum, archives by
 * their first bytes, and a file that fails adds a line to the message without stopping the others.
 * A pass handles events first, then the dialog's answer, then draws.
 */
#include "game/romsetup.h"

#include "board/readfile.h"
#include "board/replacefile.h"
#include "game/file_dialog.h"

#include <imgui.h>
#include <imgui_impl_sdl3.h>
#include <imgui_impl_sdlrenderer3.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

RomChecksum const ROM_CHECKSUMS[ROM_CHECKSUM_COUNT] = {
    {"804213-1101.5t", 0x10000, 0x2AC77B80},  {"804213-1102.5sr", 0x10000, 0xF19C3B06},
    {"804213-1103.5p", 0x10000, 0x78F9AB90},  {"804213-1104.5n", 0x10000, 0x77CE4A7F},
    {"804213-1105.5m", 0x10000, 0xBEF5A025},  {"804213-1106.5l", 0x10000, 0x92A159C8},
    {"804213-1107.5kj", 0x10000, 0x0A94A3EF}, {"804213-1108.5jh", 0x10000, 0x9815EDA6},
    {"804213-1109.6t", 0x10000, 0x0A46B693},  {"804213-1110.6sr", 0x10000, 0x457D7E38},
    {"804213-1111.6p", 0x10000, 0xFFAD0A5B},  {"804213-1112.6n", 0x10000, 0x06664580},
    {"804213-1113.6m", 0x10000, 0x7445DC0F},  {"804213-1114.6l", 0x10000, 0x23EACEB0},
    {"804213-1115.6kj", 0x10000, 0x0CC8DE53}, {"804213-1116.6jh", 0x10000, 0x2D8F1369},
    {"804213-1117.6c", 0x8000, 0x5A55F149},   {"804213-1118.6d", 0x8000, 0x9BB2429E},
    {"804213-1119.7d", 0x8000, 0x8F7B20E5},   {"804213-1120.7c", 0x8000, 0x46AF6D35},
    {"804213-1121.6a", 0x8000, 0x7ADB5F9A},   {"804213-1122.6b", 0x8000, 0x41B60141},
    {"804213-1123.7a", 0x8000, 0x501881D5},   {"804213-1124.7b", 0x8000, 0x096F2574},
    {"804213-1125.4t", 0x4000, 0x6B7E2328},   {"804213-1129.6hj", 0x10000, 0xEABF0B01},
    {"804213-1130.6k", 0x10000, 0x93FBA845},  {"804213-1132.6p", 0x10000, 0xA24F333E},
    {"804213-1133.6r", 0x10000, 0x53C177BE},  {"804213-1135.2b", 0x4000, 0xB1F157D0},
    {"804213-2134.2a", 0x4000, 0x0DB4CA28},   {"804213-2136.2cd", 0x4000, 0x00B06BEC},
    {"804213-3126.7lm", 0x4000, 0x43ABD367},  {"804213-3127.7mn", 0x4000, 0x772E1E5B},
    {"804213-3128.6fh", 0x10000, 0xBF6F425B}, {"804213-4131.6mn", 0x10000, 0x2EA8A20F},
    {"kyx-eeprom.bin", 0x200, 0xCFE1C24E},
};

// ---- ROM folder search ----

std::string rom_install_folder() {
    char const* base = SDL_GetBasePath();
    return base ? std::string(base) + "Game" : "Game";
}

// SDL's base path ends with a separator, which is why the names are appended directly: "/a/b/"
// gives "/a/b/Game" first and "/a/b/../Game" third. The two relative entries at the end depend on
// the working directory and keep the list from being empty when `base` is null.
std::vector<std::string> rom_folders_from(char const* base) {
    std::vector<std::string> list;
    if (base) {
        std::string b = base;
        list = {b + "Game", b, b + "../Game", b + "../../Game", b + "../../../Game"};
    }
    list.push_back("Game");
    list.push_back(".");
    return list;
}

std::vector<std::string> rom_folders() { return rom_folders_from(SDL_GetBasePath()); }

std::string find_roms(std::string const& given) {
    if (!given.empty()) return given;
    for (std::string const& f : rom_folders())
        if (rom_folder_usable(f)) return f;
    return rom_install_folder();
}

bool load_rom_set(RomSet& rom, std::string const& folder, std::string& err) {
    // Lines of the archives' reasons a failure message shows; the log has them all.
    constexpr int SHOWN_LINES = 8;
    bool ok = rom.load(folder, err);
    size_t at = 0;
    int lines = 0;
    std::string shown;
    std::string const& notes = rom.extraction_notes;
    while (at < notes.size()) {
        // A last line without a newline runs to the end of the notes; `at` then passes the size
        // and the loop stops.
        size_t end = notes.find('\n', at);
        if (end == std::string::npos) end = notes.size();
        std::string const line = notes.substr(at, end - at);
        SDL_Log("ROM folder: %s", line.c_str());
        if (lines++ < SHOWN_LINES) shown += "\n" + line;
        at = end + 1;
    }
    // With 11 lines, 8 are shown and this adds "... and 3 more in the log".
    if (lines > SHOWN_LINES) shown += "\n... and " + std::to_string(lines - SHOWN_LINES) + " more in the log";
    if (!ok && lines > 0) err += "\nfrom the folder's archives:" + shown;
    return ok;
}

// ---- installer ----

namespace {

// The letters PK, then 3 and 4: the local file header that an ordinary ZIP archive starts with.
constexpr u8 ZIP_SIGNATURE[4] = {0x50, 0x4B, 0x03, 0x04};
constexpr int MAX_ARCHIVE_NUMBER = 9999;

// Saves the archive's bytes under the first free "picked<N>.zip", replacing nothing. An empty
// result is success; otherwise the message tail (" could not be saved: " and why).
std::string copy_archive(std::vector<u8> const& bytes, std::string const& folder) {
    // A taken name is reported as EEXIST and moves the search on to the next number: with
    // picked1.zip and picked2.zip present the archive becomes picked3.zip. Any other error, such
    // as a full disk, is not about the name, so it ends the search at once.
    for (int n = 1; n <= MAX_ARCHIVE_NUMBER; ++n) {
        ReplacingFile file;
        std::string err;
        if (file.open(folder + "/picked" + std::to_string(n) + ".zip", err, ReplacingFile::Mode::create)) {
            file.write(bytes.data(), bytes.size());
            if (file.commit(err)) return "";
        }
        if (file.failed_errno() != EEXIST) return " could not be saved: " + err;
    }
    return " could not be saved: every picked<N>.zip name is taken";
}

// Writes a recognised ROM file under its set name, replacing what is there. A symbolic link
// planted under that name is replaced itself, not followed.
std::string save_rom_file(std::string const& target, std::vector<u8> const& bytes) {
    struct stat st;
    // lstat looks at the link itself, where stat would report its target. When nothing is there
    // lstat fails, the rest of the test is skipped, and the file is simply written.
    if (::lstat(target.c_str(), &st) == 0 && S_ISLNK(st.st_mode) && ::unlink(target.c_str()) != 0)
        return std::string(" could not be saved: ") + std::strerror(errno);
    std::string err;
    if (!replace_file(target, bytes.data(), bytes.size(), err)) return " could not be saved: " + err;
    return "";
}

}  // namespace

std::string install(std::vector<std::string> const& paths, std::string const& folder, int& installed,
                    std::span<RomChecksum const> table) {
    std::string messages;
    installed = 0;
    SDL_CreateDirectory(folder.c_str());
    for (size_t i = 0; i < paths.size(); ++i) {
        std::string who = paths.size() == 1 ? "The file" : "File " + std::to_string(i + 1);
        std::string const& path = paths[i];
        UserFile file;
        std::string reason;
        // The largest file taken is the largest archive of the set; ROM files are at most 64 KiB.
        if (!file.open(path, max_rom_archive_size(), reason)) {
            messages += who + " could not be read: " + reason + "\n";
            continue;
        }
        // Only an archive or a file of a size in the table is read; anything else is refused unread.
        u64 const size = file.size();
        u8 head[4] = {};
        size_t got = 0;
        // A file under 4 bytes skips this read, leaving `got` at 0, so it cannot pass for an
        // archive below.
        if (size > 3 && !file.read_at(0, head, 4, got, reason)) {
            messages += who + " could not be read: " + reason + "\n";
            continue;
        }
        bool const archive = got == 4 && std::memcmp(head, ZIP_SIGNATURE, 4) == 0;
        bool const sized = std::any_of(table.begin(), table.end(), [&](RomChecksum const& r) { return r.size == size; });
        std::vector<u8> bytes;
        if ((archive || sized) && !file.read_all(bytes, reason)) {
            messages += who + " could not be read: " + reason + "\n";
            continue;
        }
        std::string failure;
        // The archive test comes first: a ZIP that happens to be 0x8000 bytes long is copied
        // whole, not matched against the table.
        if (archive) {
            failure = copy_archive(bytes, folder);
        } else {
            RomChecksum const* row = nullptr;
            u32 const crc = sized ? rom_crc32(bytes.data(), bytes.size()) : 0;
            for (RomChecksum const& r : table)
                if (sized && r.size == bytes.size() && r.crc == crc) row = &r;
            if (!row) {
                messages += who + " is not part of the kyx ROM set (rev 4).\n";
                continue;
            }
            failure = save_rom_file(folder + "/" + row->name, bytes);
        }
        if (failure.empty()) ++installed;
        else messages += who + failure + "\n";
    }
    return messages;
}

// ---- setup screen ----

namespace {
Picked& g_picked = *new Picked;  // outlives every callback SDL may still make
}

Picked& picked_files() { return g_picked; }

void SDLCALL on_picked(void* round, char const* const* filelist, int) {
    // `filelist` belongs to SDL and lasts only for the callback, so it is turned into an answer
    // before anything else. The lambda is the one place that fills the shared record, and `ready`
    // is set under the same lock as the paths and the error, so a pass sees the whole answer or
    // none of it.
    DialogAnswer answer = read_dialog_answer(filelist);
    deliver_dialog_answer(static_cast<unsigned>(reinterpret_cast<uintptr_t>(round)), [&] {
        std::lock_guard<std::mutex> lock(g_picked.mutex);
        g_picked.paths = std::move(answer.paths);
        g_picked.error = std::move(answer.error);
        g_picked.ready = true;
    });
}

RomSetupScreen::RomSetupScreen(SDL_Window* w, SDL_Renderer* r, std::string install, std::string shown,
                               std::string first_problem)
    : window(w), renderer(r), install_folder(std::move(install)), shown_folder(std::move(shown)),
      problem(std::move(first_problem)) {}

namespace {
// ImGui reports the item submitted last, so this must directly follow the widget it measures,
// before another one is added.
void rect_of_last_item(float* out) {
    ImVec2 a = ImGui::GetItemRectMin(), b = ImGui::GetItemRectMax();
    out[0] = a.x;
    out[1] = a.y;
    out[2] = b.x;
    out[3] = b.y;
}
}  // namespace

RomSetupScreen::Pass RomSetupScreen::pass(RomSet& roms, SDL_Surface** shot) {
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        ImGui_ImplSDL3_ProcessEvent(&e);
        bool quit = e.type == SDL_EVENT_QUIT || e.type == SDL_EVENT_WINDOW_CLOSE_REQUESTED ||
                    (e.type == SDL_EVENT_KEY_DOWN && (e.key.key == SDLK_ESCAPE || e.key.key == SDLK_AC_BACK));
        if (quit) return end();
    }
    {
        // The lock is held through install and load, so a callback cannot swap the paths while
        // they are read.
        std::lock_guard<std::mutex> lock(g_picked.mutex);
        if (g_picked.ready) {
            g_picked.ready = false;
            if (!g_picked.error.empty()) {
                problem = "The file dialog failed: " + g_picked.error;
            } else if (!g_picked.paths.empty()) {
                int count = 0;
                std::string messages = install(g_picked.paths, install_folder, count);
                std::string load_error;
                // The load is tried even when no file was written, which also picks up files
                // copied into the folder by hand meanwhile. On success the messages about refused
                // files are dropped.
                if (load_rom_set(roms, install_folder, load_error)) {
                    waiting = false;
                    return Pass::loaded;
                }
                problem = messages + (count > 0 ? "The ROM set is still incomplete:\n" : "") + load_error;
            }
            // A cancelled dialog has neither error nor paths and arrives here directly: the button
            // works again and the earlier problem text stays.
            waiting = false;
        }
    }

    ImGui_ImplSDLRenderer3_NewFrame();
    ImGui_ImplSDL3_NewFrame();
    ImGui::NewFrame();
    // Sizes scale with the font, 13 pixels giving 1: at 26 pixels k is 2, the margin is 32 pixels
    // a side and the Choose button is 440 by 88. The window loses 32 * k in each direction, twice
    // the 16 * k offset, which keeps it centred.
    float k = ImGui::GetFontSize() / 13.0f;
    ImGuiViewport const* vp = ImGui::GetMainViewport();
    ImGui::SetNextWindowPos(ImVec2(vp->Pos.x + 16 * k, vp->Pos.y + 16 * k));
    ImGui::SetNextWindowSize(ImVec2(vp->Size.x - 32 * k, vp->Size.y - 32 * k));
    bool quit = false;
    ImGui::Begin("Kyxride - ROM files", nullptr,
                 ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoCollapse |
                     ImGuiWindowFlags_NoSavedSettings);
    ImGui::TextWrapped("%s", "Kyxride needs the ROM files of the arcade game: the arcade ROM set 'kyx' (rev 4), "
                             "36 ROM files and kyx-eeprom.bin.  They are not included with the game.");
    ImGui::Spacing();
    ImGui::TextWrapped("%s", "Choose the set's kyx.zip, or select all the loose files at once.  The game keeps a copy.");
    ImGui::Spacing();
    ImGui::BeginDisabled(waiting);
    if (ImGui::Button(waiting ? "Waiting for the file dialog..." : "Choose ROM files...", ImVec2(220 * k, 44 * k))) {
        // Set before the dialog opens and cleared only when a pass takes the answer or ends the
        // screen, so a second dialog cannot be opened meanwhile. EndDisabled below is called
        // whatever `waiting` has become, which keeps it paired with BeginDisabled.
        waiting = true;
        // The round travels as the user data, so that an answer after the screen ended is dropped.
        void* round = reinterpret_cast<void*>(static_cast<uintptr_t>(file_dialog_round()));
        SDL_ShowOpenFileDialog(on_picked, round, window, nullptr, 0, nullptr, true);
    }
    rect_of_last_item(choose_button);
    ImGui::EndDisabled();
    ImGui::SameLine();
    if (ImGui::Button("Quit", ImVec2(120 * k, 44 * k))) quit = true;
    rect_of_last_item(quit_button);
    ImGui::Spacing();
    ImGui::TextWrapped("%s", "Or copy the files into this folder and start the game again:");
    ImGui::Indent();
    ImGui::TextWrapped("%s", shown_folder.c_str());
    ImGui::Unindent();
    if (!problem.empty()) {
        ImGui::Spacing();
        ImGui::Separator();
        ImGui::PushStyleColor(ImGuiCol_Text, ImVec4(1.0f, 0.75f, 0.4f, 1.0f));
        ImGui::TextWrapped("%s", problem.c_str());
        ImGui::PopStyleColor();
    }
    ImGui::End();
    ImGui::Render();
    if (quit) return end();
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    SDL_RenderClear(renderer);
    ImGui_ImplSDLRenderer3_RenderDrawData(ImGui::GetDrawData(), renderer);
    // The back buffer is undefined after presenting, so the pixels are read first. The surface is
    // null when the read fails; otherwise the caller destroys it.
    if (shot) *shot = SDL_RenderReadPixels(renderer, nullptr);
    SDL_RenderPresent(renderer);
    return Pass::go_on;
}

RomSetupScreen::Pass RomSetupScreen::end() {
    end_file_dialogs();  // a chooser still open would stay on the screen after the game
    waiting = false;
    return Pass::quit;
}

bool rom_setup_screen(SDL_Window* window, SDL_Renderer* renderer, RomSet& roms, std::string& folder,
                      std::string problem, FramePacer& pacer) {
    RomSetupScreen screen(window, renderer, rom_install_folder(), rom_folders().front(), std::move(problem));
    for (;;) {
        pacer.await(interface_busy());
        RomSetupScreen::Pass p = screen.pass(roms);
        // end_pass comes before the result is looked at, so each await is matched by one, on the
        // last pass too.
        pacer.end_pass();
        if (p == RomSetupScreen::Pass::quit) return false;
        if (p == RomSetupScreen::Pass::loaded) {
            folder = screen.install_folder;
            return true;
        }
    }
}
