#pragma once

// An edit or editable combo box that gets the focus from the program (the
// Enter chain, a handler's focus move) or as its window opens or becomes
// active selects its whole text, as Tab already does, so typing replaces the
// old text. A mouse click still places the cursor, also a click that makes
// its window active. Installed once for the whole application; calling it
// again changes nothing.
void selectTextOnProgramFocus();
