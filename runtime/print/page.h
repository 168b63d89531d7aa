// Pages as display lists: what a report run produces and what the preview,
// the printer and PDF draw, so that all three show the same pages.
//
// Positions are in 1/1000 inch from the paper's top-left edge. Texts are
// already formatted through their pictures; a text item is clipped to its
// rectangle when drawn.
#pragma once

#include "runtime/print/report_model.h"

#include <memory>
#include <string>
#include <vector>

namespace rt::print {

enum class ItemKind { Text, Box, Line, Image };

struct Item {
    ItemKind kind = ItemKind::Text;
    Rect rect;
    std::string text;                     // Text: the text; Image: the file
    std::shared_ptr<const FontSpec> font; // shared by the items of one control
    Align align = Align::Left;
    int rotation = 0;
    bool filled = false;
    Rgb fill = kWhite;
    Mils penWidth = 0;
    Rgb penColor = kBlack;
    bool ownSize = false;
    bool wrap = false; // Text: wrapped in its rectangle
};

struct Page {
    Paper paper;
    int number = 0; // 1-based
    std::vector<Item> items;

    // Text items, top to bottom and left to right, for tests and searching.
    std::vector<const Item*> Texts() const;
    // The first text item holding exactly `text`; nullptr when none.
    const Item* FindText(std::string_view text) const;
};

} // namespace rt::print
