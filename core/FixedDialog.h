#pragma once

class QWidget;

// A dialog with a fixed frame: its size follows its layout and the user
// cannot resize it.
void fixDialogSize(QWidget &dialog);
// Places a window in the middle of the screen it is on.
void centreOnScreen(QWidget &window);
// Escape no longer closes the dialog; its buttons and the window's close
// button still do.
void keepOpenOnEscape(QWidget &dialog);
