/*
 * Parses Markdown-like text into blocks and draws them with Dear ImGui under a search field.
 * load() goes line by line, gathering running text in one pending block, and files the blocks
 * under the intro or the latest "## " section; it then builds a lowercase search string for each
 * section. draw() works from that result each frame, skips the sections that do not hold the
 * query, and leaves the blocks to draw_blocks(). Markup is stripped while loading, so searching
 * and drawing see the same plain text.
 */
#include "game/docview.h"

#include <imgui.h>

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdio>

namespace {

ImVec4 const TITLE_COLOUR(1.0f, 0.85f, 0.35f, 1.0f);
ImVec4 const HEAD_COLOUR(0.55f, 0.85f, 1.0f, 1.0f);
ImVec4 const CODE_COLOUR(0.75f, 0.95f, 0.75f, 1.0f);
ImVec4 const NOTE_COLOUR(0.85f, 0.85f, 0.65f, 1.0f);

bool blank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

// Newlines are not trimmed, but a carriage return is. A string of blanks only gives an empty one,
// since both ends stop at the same index.
std::string trim(std::string const& s) {
    size_t a = 0, b = s.size();
    while (a < b && blank(s[a])) ++a;
    while (b > a && blank(s[b - 1])) --b;
    return s.substr(a, b - a);
}

std::string lower(std::string s) {
    // The cast matters: tolower() is undefined for negative char values, which bytes of non-ASCII
    // text can be.
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// rfind() with position 0 can match only at the start, so the rest of the string is not scanned.
bool starts(std::string const& s, char const* p) { return s.rfind(p, 0) == 0; }

// Strips inline markup in one pass: a backslash yields the next character literally, backquotes
// and "**" vanish, and a link leaves its label. A single "*" and a backslash at the very end stay
// as they are.
std::string plain(std::string const& s) {
    std::string out;
    size_t i = 0, n = s.size();
    while (i < n) {
        char c = s[i];
        if (c == '\\' && i + 1 < n) {
            out += s[i + 1];
            i += 2;
        } else if (c == '`') {
            ++i;
        } else if (c == '*' && i + 1 < n && s[i + 1] == '*') {
            i += 2;
        } else if (c == '[') {
            size_t mid = s.find("](", i + 1);
            size_t close = mid == std::string::npos ? std::string::npos : s.find(')', mid + 2);
            // With no newline, find() gives npos, which is greater than any index, so the test
            // passes. For "see [the guide](a.md)", i is 4, mid 14 and close 20: the label is the 9
            // characters from 5, and reading resumes at 21. The label goes through plain() again,
            // so markup inside it is stripped too.
            if (close != std::string::npos && s.find('\n', i) > close) {
                out += plain(s.substr(i + 1, mid - i - 1));
                i = close + 1;
            } else {
                out += c;
                ++i;
            }
        } else {
            out += c;
            ++i;
        }
    }
    return out;
}

// Splits a row at its bars after dropping the outer ones: "| a | b |" gives "a" and "b". A closing
// bar preceded by a backslash belongs to the cell and is kept.
std::vector<std::string> table_cells(std::string const& line) {
    std::string u = trim(line);
    if (!u.empty() && u[0] == '|') u.erase(0, 1);
    if (!u.empty() && u.back() == '|' && !(u.size() >= 2 && u[u.size() - 2] == '\\')) u.pop_back();
    if (u.empty()) return {""};
    std::vector<std::string> cells;
    std::string cell;
    for (size_t i = 0; i < u.size(); ++i) {
        if (u[i] == '\\' && i + 1 < u.size() && u[i + 1] == '|') {
            // The backslash stays in the cell for now; plain() removes it when the cell is stored,
            // leaving a bare bar.
            cell += "\\|";
            ++i;
        } else if (u[i] == '|') {
            cells.push_back(plain(trim(cell)));
            cell.clear();
        } else {
            cell += u[i];
        }
    }
    cells.push_back(plain(trim(cell)));
    return cells;
}

// True for a row such as "|---|:--:|", which load() leaves out of the table. A row with only bars
// and blanks also counts.
bool alignment_row(std::string const& t) {
    return std::all_of(t.begin(), t.end(), [](char c) { return c == '|' || c == '-' || c == ':' || blank(c); });
}

// Lines of one paragraph, list item or note are joined by one space, whatever the line breaks
// were.
void append_text(std::string& text, std::string const& piece) {
    if (!text.empty()) text += ' ';
    text += piece;
}

}  // namespace

// Replaces the whole content but leaves the filter text alone, so a query typed earlier applies to
// the new document.
void DocView::load(std::string const& text) {
    title.clear();
    intro.clear();
    sections.clear();
    std::vector<std::string> lines;
    size_t pos = 0;
    for (;;) {
        size_t nl = text.find('\n', pos);
        std::string line = text.substr(pos, nl == std::string::npos ? std::string::npos : nl - pos);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
        if (nl == std::string::npos) break;
        pos = nl + 1;
    }

    // Where finished blocks go: the intro until the first "## ", then the newest section. Adding a
    // section may move the others in memory, so the pointer is set anew after each push_back.
    std::vector<Block>* list = &intro;
    Block current;
    // Files the pending block and starts an empty paragraph. Markup is stripped only here, after
    // the lines are joined, so emphasis or a link may run over a line break. A block without text
    // is dropped.
    auto flush = [&] {
        if (!current.text.empty()) {
            current.text = plain(current.text);
            list->push_back(current);
        }
        current = Block{};
    };
    for (size_t i = 0; i < lines.size(); ++i) {
        std::string const& line = lines[i];
        std::string t = trim(line);
        int indent = 0;
        while (indent < static_cast<int>(line.size()) && line[indent] == ' ') ++indent;
        if (t.empty()) {
            flush();
        } else if (starts(t, "```")) {
            flush();
            Block code;
            code.kind = Code;
            // Code lines are kept raw, with their indentation and markup. The loop ends on the
            // closing fence, which the outer ++i then steps past; without one, the rest of the
            // document is code.
            for (++i; i < lines.size() && !starts(trim(lines[i]), "```"); ++i) code.lines.push_back(lines[i]);
            list->push_back(code);
        } else if (starts(t, "# ") && title.empty()) {
            // Only the first "# " line with text becomes the title; later ones fall through to the
            // plain heading case below.
            flush();
            title = plain(t.substr(2));
        } else if (starts(t, "## ")) {
            // Must come before `list` changes, or the last paragraph of the old section would land
            // in the new one.
            flush();
            sections.push_back(Section{plain(t.substr(3)), {}, {}});
            list = &sections.back().blocks;
        } else if (t[0] == '#') {
            flush();
            Block h;
            h.kind = Heading;
            h.text = plain(trim(t.substr(t.find_first_not_of('#') == std::string::npos ? t.size() : t.find_first_not_of('#'))));
            list->push_back(h);
        } else if (t[0] == '|') {
            flush();
            Block table;
            table.kind = Table;
            for (; i < lines.size(); ++i) {
                std::string u = trim(lines[i]);
                if (u.empty() || u[0] != '|') break;
                if (!alignment_row(u)) table.rows.push_back(table_cells(lines[i]));
            }
            --i;  // the first line after the table is parsed afresh
            list->push_back(table);
        } else if (starts(t, "> ") || t == ">") {
            // Consecutive ">" lines stay in one note; any other pending block is finished first. A
            // bare ">" adds no text and does not split the note.
            if (current.kind != Note) flush();
            current.kind = Note;
            std::string piece = trim(t.substr(1));
            if (!piece.empty()) append_text(current.text, piece);
        } else if (starts(t, "- ") || starts(t, "* ")) {
            flush();
            current.kind = Bullet;
            // Two spaces make one level here, three for numbered items: four spaces give a bullet
            // level 2. Tabs are not counted.
            current.level = indent / 2;
            current.text = trim(t.substr(2));
        } else if (std::isdigit(static_cast<unsigned char>(t[0])) &&
                   t.compare(t.find_first_not_of("0123456789") == std::string::npos ? t.size() : t.find_first_not_of("0123456789"), 2, ". ") == 0) {
            flush();
            size_t d = t.find_first_not_of("0123456789");
            long long number = 0;
            // Clamped at every digit, so a very long number stops at INT_MAX instead of
            // overflowing. For "12. Save", d is 2, the number 12, and the text starts at index 4,
            // after the dot and space.
            for (size_t k = 0; k < d; ++k) number = std::min<long long>(number * 10 + (t[k] - '0'), INT_MAX);
            current.kind = Numbered;
            current.level = indent / 3;
            current.number = static_cast<int>(number);
            current.text = trim(t.substr(d + 2));
        } else {
            // Continues whatever is pending, so an unmarked line after a bullet, numbered item or
            // note joins it until a blank line or a new marker.
            append_text(current.text, t);
        }
    }
    flush();

    for (Section& s : sections) {
        std::string all = s.title;
        for (Block const& b : s.blocks) {
            // The newline between pieces keeps a query from matching across the end of one and the
            // start of the next.
            all += "\n" + b.text;
            for (std::string const& l : b.lines) all += "\n" + l;
            for (auto const& row : b.rows)
                for (std::string const& c : row) all += "\n" + c;
        }
        s.search = lower(all);
    }
}

void DocView::draw(char const* id) {
    ImGui::PushID(id);
    // Scales the pixel sizes from a 13-pixel font: at 26 pixels, k is 2, so 380 pixels are left
    // for the buttons and the field is at least 240 wide.
    float k = ImGui::GetFontSize() / 13.0f;
    if (!title.empty()) {
        ImGui::PushStyleColor(ImGuiCol_Text, TITLE_COLOUR);
        ImGui::TextWrapped("%s", title.c_str());
        ImGui::PopStyleColor();
    }
    ImGui::SetNextItemWidth(std::max(ImGui::GetContentRegionAvail().x - 190 * k, 120 * k));
    ImGui::InputTextWithHint("##filter", "search...", filter, sizeof filter);
    ImGui::SameLine();
    if (ImGui::SmallButton("Expand all")) open_request = 1;
    ImGui::SameLine();
    if (ImGui::SmallButton("Collapse")) open_request = -1;
    ImGui::Separator();
    if (ImGui::BeginChild("doc", ImVec2(0, 0))) {
        // Lowercased like Section::search, so case is ignored. A filter of blanks only counts as
        // empty and shows everything, the intro included.
        std::string q = lower(trim(filter));
        if (q.empty()) draw_blocks(intro, -1);
        int shown = 0;
        for (size_t i = 0; i < sections.size(); ++i) {
            Section const& s = sections[i];
            if (!q.empty() && s.search.find(q) == std::string::npos) continue;
            ++shown;
            // A button's request outranks the query, which holds matching sections open each
            // frame. With neither, the first section is opened once and then stays as the user
            // leaves it.
            if (open_request != 0) ImGui::SetNextItemOpen(open_request == 1, ImGuiCond_Always);
            else if (!q.empty()) ImGui::SetNextItemOpen(true, ImGuiCond_Always);
            else if (i == 0) ImGui::SetNextItemOpen(true, ImGuiCond_Once);
            ImGui::PushStyleColor(ImGuiCol_Text, HEAD_COLOUR);
            // ImGui hides what follows "##" but uses it in the id, so two sections with the same
            // title open and close separately.
            bool open = ImGui::CollapsingHeader((s.title + "##s" + std::to_string(i)).c_str());
            ImGui::PopStyleColor();
            if (open) {
                ImGui::Indent(6);
                draw_blocks(s.blocks, static_cast<int>(i));
                ImGui::Unindent(6);
            }
        }
        if (!q.empty() && shown == 0) ImGui::TextDisabled("Nothing matches \"%s\".", filter);
        // Cleared only after the sections have seen it. If BeginChild() returns false, the request
        // waits for a later frame.
        open_request = 0;
    }
    // ImGui requires EndChild() whatever BeginChild() returned, unlike EndTable(), which is called
    // only after a successful BeginTable().
    ImGui::EndChild();
    ImGui::PopID();
}

// `section` only makes the ids of code and table blocks distinct; the intro passes -1, which no
// section index uses.
void DocView::draw_blocks(std::vector<Block> const& blocks, int section) {
    char id[48];
    for (size_t k = 0; k < blocks.size(); ++k) {
        Block const& b = blocks[k];
        ImGui::PushID(static_cast<int>(k));
        switch (b.kind) {
        case Paragraph:
            // Document text is passed as an argument to "%s", so a percent sign in it is not read
            // as a format.
            ImGui::TextWrapped("%s", b.text.c_str());
            ImGui::Spacing();
            break;
        case Bullet:
        case Numbered: {
            float in = b.level * ImGui::GetStyle().IndentSpacing;
            if (in > 0) ImGui::Indent(in);
            if (b.kind == Bullet) ImGui::Bullet();
            else ImGui::Text("%d.", b.number);
            ImGui::SameLine();
            ImGui::TextWrapped("%s", b.text.c_str());
            if (in > 0) ImGui::Unindent(in);
            break;
        }
        case Code:
            ImGui::PushStyleColor(ImGuiCol_ChildBg, ImVec4(0.07f, 0.07f, 0.09f, 1.0f));
            std::snprintf(id, sizeof id, "code%d_%d", section, static_cast<int>(k) + 1);
            // A height of 0 with AutoResizeY fits the box to its lines; long lines scroll sideways
            // instead of wrapping.
            if (ImGui::BeginChild(id, ImVec2(0, 0), ImGuiChildFlags_Borders | ImGuiChildFlags_AutoResizeY,
                                  ImGuiWindowFlags_HorizontalScrollbar)) {
                ImGui::PushStyleColor(ImGuiCol_Text, CODE_COLOUR);
                for (std::string const& l : b.lines) ImGui::TextUnformatted(l.empty() ? " " : l.c_str());
                ImGui::PopStyleColor();
            }
            ImGui::EndChild();
            ImGui::PopStyleColor();
            ImGui::Spacing();
            break;
        case Table: {
            size_t columns = 0;
            for (auto const& row : b.rows) columns = std::max(columns, row.size());
            // Also guards rows[0] below, as a table without rows has no columns. The break leaves
            // only the switch, so PopID() still runs.
            if (columns == 0 || columns > 16) break;
            std::snprintf(id, sizeof id, "table%d_%d", section, static_cast<int>(k) + 1);
            if (ImGui::BeginTable(id, static_cast<int>(columns),
                                  ImGuiTableFlags_RowBg | ImGuiTableFlags_Borders | ImGuiTableFlags_SizingStretchProp)) {
                for (size_t c = 0; c < columns; ++c)
                    ImGui::TableSetupColumn(c < b.rows[0].size() ? b.rows[0][c].c_str() : "");
                ImGui::TableHeadersRow();
                for (size_t r = 1; r < b.rows.size(); ++r) {
                    ImGui::TableNextRow();
                    for (size_t c = 0; c < b.rows[r].size(); ++c) {
                        ImGui::TableSetColumnIndex(static_cast<int>(c));
                        ImGui::TextWrapped("%s", b.rows[r][c].c_str());
                    }
                }
                ImGui::EndTable();
            }
            ImGui::Spacing();
            break;
        }
        case Heading:
            ImGui::Spacing();
            ImGui::PushStyleColor(ImGuiCol_Text, HEAD_COLOUR);
            ImGui::TextWrapped("%s", b.text.c_str());
            ImGui::PopStyleColor();
            break;
        case Note:
            ImGui::Indent();
            ImGui::PushStyleColor(ImGuiCol_Text, NOTE_COLOUR);
            ImGui::TextWrapped("%s", b.text.c_str());
            ImGui::PopStyleColor();
            ImGui::Unindent();
            ImGui::Spacing();
            break;
        }
        ImGui::PopID();
    }
}
