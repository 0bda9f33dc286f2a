// The Markdown subset parser and the viewer's filter and open requests on headless ImGui.
#include "game/docview.h"
#include "imgui_support.h"

#include <gtest/gtest.h>
#include <imgui_internal.h>

#include <cstring>
#include <random>

namespace {

using DV = DocView;

// Writes blocks as one string, so a case can state its whole parse: [kind:level:number:text, then
// a bar before each code line, a slash before each table row and angle brackets around each cell.
// An empty code line or cell therefore still shows. The kind prints as its number: in the cases
// below 0 is a paragraph, 1 a bullet, 2 a numbered item, 3 code, 4 a table, 5 a heading and 6 a
// quote.
std::string describe(std::vector<DV::Block> const& blocks) {
    std::string s;
    for (DV::Block const& b : blocks) {
        s += "[" + std::to_string(b.kind) + ":" + std::to_string(b.level) + ":" + std::to_string(b.number) + ":" + b.text;
        for (std::string const& l : b.lines) s += "|" + l;
        for (auto const& row : b.rows) {
            s += "/";
            for (std::string const& c : row) s += "<" + c + ">";
        }
        s += "]";
    }
    return s;
}

TEST(DocParse, BlocksOfTheIntro) {
    // Four spaces before a bullet give level 2 and three give level 1. A marker needs the space
    // after it, so "12.twelve" and "-item" join the item above. A number too big for an int stops
    // at 2147483647, and the dashes under a table's header make no row.
    struct Case { char const* text; char const* blocks; } const cases[] = {
        {"Line one\nline two", "[0:0:0:Line one line two]"},
        {"Line one\n\nline two\n", "[0:0:0:Line one][0:0:0:line two]"},
        {"- item\n  more", "[1:0:0:item more]"},
        {"    - deep\n   3. step", "[1:2:0:deep][2:1:3:step]"},
        {"12. twelve\n12.twelve\n-item", "[2:0:12:twelve 12.twelve -item]"},
        {"99999999999999999999. big", "[2:0:2147483647:big]"},
        {"> a\n> b\n\n> c\n>\n>", "[6:0:0:a b][6:0:0:c]"},
        {">\n>", ""},
        {"```cpp\n  **x** `y`\n\n```\nafter", "[3:0:0:|  **x** `y`|][0:0:0:after]"},
        {"```\nrest\nof text", "[3:0:0:|rest|of text]"},
        {"| H1 | H2 |\n|---|:-:|\n| a | b |\n|c|d|e|", "[4:0:0:/<H1><H2>/<a><b>/<c><d><e>]"},
        {"| x \\| y |\nnext", "[4:0:0:/<x | y>][0:0:0:next]"},
        {"**bold** text `code` [label](target) a \\* b 2 * 3 [draft]", "[0:0:0:bold text code label a * b 2 * 3 [draft]]"},
        {"[a\nb](c)", "[0:0:0:a b]"},
        {"###\n###### Same\n### Same", "[5:0:0:][5:0:0:Same][5:0:0:Same]"},
        {"", ""},
    };
    for (Case const& c : cases) {
        DV d;
        d.load(c.text);
        EXPECT_EQ(describe(d.intro), c.blocks) << c.text;
        EXPECT_TRUE(d.sections.empty());
    }
}

// The first "# " line becomes the title and a second one a plain heading. The search text is the
// lower-case title, then a newline and the text for each block, then a newline before each code
// line or cell. A table has no text of its own, hence the empty line before "tile".
TEST(DocParse, TitleSectionsAndSearchText) {
    DV d;
    d.load("# Doc\n# Other\nintro text\n## First **one**\npara\n| Tile | x |\n## Second\n```\nCODE Line\n```\n");
    EXPECT_EQ(d.title, "Doc");
    EXPECT_EQ(describe(d.intro), "[5:0:0:Other][0:0:0:intro text]");
    ASSERT_EQ(d.sections.size(), 2u);
    EXPECT_EQ(d.sections[0].title, "First one");
    EXPECT_EQ(d.sections[0].search, "first one\npara\n\ntile\nx");
    EXPECT_EQ(d.sections[1].search, "second\n\ncode line");
    std::strcpy(d.filter, "kept");
    d.load("");
    EXPECT_TRUE(d.title.empty() && d.intro.empty() && d.sections.empty());
    EXPECT_STREQ(d.filter, "kept");

    // The fixed seed gives the same texts on each run. The literal has 19 characters, so index 19
    // picks its closing zero and puts zero bytes into the text as well. Odd rounds use arbitrary
    // bytes instead.
    std::mt19937 rng(3);
    for (int round = 0; round < 200; ++round) {
        std::string text;
        for (int i = 0; i < 300; ++i) text += "#|>-*`[]()\\ 1.\n\r\tab"[rng() % 20];
        if (round % 2) for (char& c : text) c = static_cast<char>(rng());
        d.load(text);  // never fails
    }
}

struct Drawn {
    std::vector<std::string> open, shown;
    bool nothing = false;
};

// Draws the viewer once in a window and reports which sections were drawn and which open.
Drawn draw(gametest::HeadlessImGui& ui, DV& d) {
    Drawn out;
    ui.frame([&] {
        ImGui::SetNextWindowSize(ImVec2(600, 400));
        ImGui::Begin("doc window");
        d.draw("tab");
        ImGui::End();
    });
    // Dear ImGui builds a child window's name from its parent's name, a slash and its own, which
    // is how the viewer's inner window is found.
    ImGuiWindow* child = nullptr;
    for (ImGuiWindow* w : ImGui::GetCurrentContext()->Windows)
        if (std::string(w->Name).find("/doc_") != std::string::npos) child = w;
    if (!child) return out;
    // ImGui keeps a header's open state in its window's storage, under a hash of the whole label
    // seeded with the window's id. The label must match the viewer's exactly; the index after ##
    // keeps equal titles apart. A header with no stored state reads as closed.
    for (size_t i = 0; i < d.sections.size(); ++i) {
        std::string label = d.sections[i].title + "##s" + std::to_string(i);
        ImGuiID id = ImHashStr(label.c_str(), 0, child->ID);
        if (child->StateStorage.GetInt(id, 0)) out.open.push_back(d.sections[i].title);
    }
    return out;
}

TEST(DocDraw, FilterAndOpenRequests) {
    gametest::HeadlessImGui ui;
    DV d;
    d.load("# T\nintro\n## Alpha\nabout Tile work\n## Beta\nnothing\n## Gamma\n| a | Tile |\n");
    draw(ui, d);
    Drawn s = draw(ui, d);
    EXPECT_EQ(s.open, std::vector<std::string>{"Alpha"});  // the first starts open
    // The filter ignores case and outer spaces. Gamma matches through a table cell and is opened
    // by the match.
    std::strcpy(d.filter, "  TILE ");
    s = draw(ui, d);
    EXPECT_EQ(s.open, (std::vector<std::string>{"Alpha", "Gamma"}));
    d.filter[0] = 0;
    // 1 opens all sections and -1 closes them. Drawing uses the request up and sets it back to 0,
    // and the result is read from the draw after it.
    d.open_request = 1;
    s = draw(ui, d);
    EXPECT_EQ(d.open_request, 0);
    s = draw(ui, d);
    EXPECT_EQ(s.open, (std::vector<std::string>{"Alpha", "Beta", "Gamma"}));
    d.open_request = -1;
    draw(ui, d);
    EXPECT_TRUE(draw(ui, d).open.empty());
    // Tables too wide, odd tables, code and every other kind draw without trouble.
    std::string wide = "|";
    for (int i = 0; i < 17; ++i) wide += " c |";
    // The three table lines follow each other without a gap, so they form one table with rows of
    // 17, 2 and 3 cells.
    d.load("## S\n" + wide + "\n| a | b |\n| 1 | 2 | 3 |\n```\n\nlong line\n```\n- b\n1. n\n> note\n### h\n");
    d.open_request = 1;
    draw(ui, d);
    // The percent signs would be harmful if the filter were used as a printf format; it must be
    // handled as plain text.
    std::strcpy(d.filter, "no such text %s%n");
    draw(ui, d);
}

}  // namespace
