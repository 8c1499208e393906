#pragma once

// Widths of the text columns, in characters. Every edit that feeds a column
// takes at most its width, and imports cut longer texts to it: a name of
// thousands of characters would hold the announcer for an hour.
namespace TextWidths {

// A waiting person's name (x_waitb.xm), and so a called name (x_pdhmb.pdhm).
inline constexpr int PersonName = 50;

} // namespace TextWidths
