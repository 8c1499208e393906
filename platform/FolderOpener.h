#pragma once
#include <QString>
#include <functional>

// Opens a folder in the desktop's file manager (after an export, for the
// import templates and the help folder). Tests replace the opener.
void openFolderInFileManager(const QString &folder);
// nullptr-like empty function restores the desktop opener.
void setFolderOpener(std::function<void(const QString &)> opener);
