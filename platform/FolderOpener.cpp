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
