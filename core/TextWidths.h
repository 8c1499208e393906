#pragma once
#include <QString>

// Widths of the text columns, in characters. Every edit that feeds a column
// takes at most its width, and imports cut longer texts to it: a name of
// thousands of characters would hold the announcer for an hour.
namespace TextWidths {

// A waiting person's name (x_waitb.xm), and so a called name (x_pdhmb.pdhm).
inline constexpr int PersonName = 50;

// A customer name (khmc) where windows and reports lay it out. The column
// itself keeps whatever was stored; a name of 255 characters is already far
// past any real one, and laying out a pasted page of text would hold the window.
inline constexpr int CustomerName = 255;

// The text cut to that many characters, never inside a character pair.
inline QString cut(const QString &text, int width)
{
    if (text.size() <= width)
        return text;
    return text.left(text.at(width - 1).isHighSurrogate() ? width - 1 : width);
}

} // namespace TextWidths
