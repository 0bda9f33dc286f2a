// A viewer for embedded Markdown documents: parsed once into a title, the blocks before the
// first section and the sections; drawn with a search filter and collapsible sections.
// Understands headings, paragraphs, bullet and numbered lists, notes, pipe tables and fenced
// code; any text is accepted.
#pragma once

#include <string>
#include <vector>

class DocView {
public:
    enum Kind { Paragraph, Bullet, Numbered, Code, Table, Heading, Note };
    struct Block {
        int kind = Paragraph;
        int level = 0;   // list nesting
        int number = 0;  // a Numbered item's number
        std::string text;
        std::vector<std::string> lines;              // Code
        std::vector<std::vector<std::string>> rows;  // Table, header row first
    };
    struct Section {
        std::string title;
        std::vector<Block> blocks;
        std::string search;  // lower-case text the filter searches
    };

    std::string title;
    std::vector<Block> intro;
    std::vector<Section> sections;
    char filter[64] = {};
    int open_request = 0;  // 1 expand all, -1 collapse, 0 none

    // Replaces the content with the parse of `text`; the filter stays.
    void load(std::string const& text);
    // Draws the viewer inside the current ImGui window under the id `id`.
    void draw(char const* id);
    static void draw_blocks(std::vector<Block> const& blocks, int section);
};
