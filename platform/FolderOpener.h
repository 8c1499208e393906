#pragma once
#include <QString>
#include <functional>

// Opens a folder in the desktop's file manager (after an export, for the
// import templates and the help folder) through xdg-open. When it cannot
// (no xdg-open, no file manager), the user is told where the folder is.
// Tests replace the opener.
void openFolderInFileManager(const QString &folder);
// An empty function restores the desktop opener.
void setFolderOpener(std::function<void(const QString &)> opener);

// Opens a file with the desktop's default program for it; false when none
// took it. Tests replace the opener.
bool openFileWithDefaultProgram(const QString &file);
// An empty function restores the desktop opener.
void setFileOpener(std::function<bool(const QString &)> opener);
