#pragma once
// Internal: a text fitted into the width of its cell, the same for the painted page and for
// its text layer.
#include <QFont>
#include <QString>

#include <string_view>

namespace reports {

inline constexpr int SmallestNumberPixels = 100;  // 5 pt, in the twips fonts are sized in

struct CellText {
    QString text;  // as painted: whole, ended by "…", or "#" marks
    QFont font;    // the item's font, or a smaller size of it for a number
};

// The beginning of a UTF-8 text that a box of `width` × `height` (in the font's units) can
// show at most, on one line unless it wraps: no character after it could be seen, so none is
// converted or measured. The whole text when it is shorter.
std::string_view showablePart(std::string_view text, const QFont& font, double width, double height, bool wraps);

// A text wider than `width` (in the font's units), or one that wraps and needs more than
// `height`, is cut to end in "…". A number is never cut: it takes a smaller size of its font
// until it fits, down to 5 pt, and below that the cell is filled with "#" marks.
CellText fitCell(std::string_view text, bool number, bool wraps, const QFont& font, double width, double height);

}  // namespace reports
