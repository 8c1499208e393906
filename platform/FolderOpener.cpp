#include "platform/FolderOpener.h"

#include <QDesktopServices>
#include <QUrl>

namespace {
std::function<void(const QString &)> &replacement()
{
    static std::function<void(const QString &)> opener;
    return opener;
}
} // namespace

void openFolderInFileManager(const QString &folder)
{
    if (replacement()) {
        replacement()(folder);
        return;
    }
    QDesktopServices::openUrl(QUrl::fromLocalFile(folder));
}

void setFolderOpener(std::function<void(const QString &)> opener) { replacement() = std::move(opener); }

namespace {
std::function<bool(const QString &)> &fileReplacement()
{
    static std::function<bool(const QString &)> opener;
    return opener;
}
} // namespace

bool openFileWithDefaultProgram(const QString &file)
{
    if (fileReplacement())
        return fileReplacement()(file);
    return QDesktopServices::openUrl(QUrl::fromLocalFile(file));
}

void setFileOpener(std::function<bool(const QString &)> opener) { fileReplacement() = std::move(opener); }
