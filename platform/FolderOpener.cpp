/*
 * Opens a folder or a file for the user, either through a replacement function kept in a
 * function-local static or through the desktop. Folders go to an xdg-open process whose failed
 * start or failing exit shows the user a message naming the folder. Files go to QDesktopServices,
 * and the caller learns whether it took them. setFolderOpener and setFileOpener store the
 * replacements, and an empty function brings back the desktop path.
 */
#include "platform/FolderOpener.h"

#include "platform/Prompts.h"

#include <QDesktopServices>
#include <QDir>
#include <QProcess>
#include <QUrl>

namespace {
std::function<void(const QString &)> &replacement()
{
    // Shared by every call and empty until setFolderOpener stores a function.
    static std::function<void(const QString &)> opener;
    return opener;
}

// Otherwise the desktop's refusal reaches only the terminal.
void tellFolderNotOpened(const QString &folder)
{
    showMessage(QStringLiteral("无法打开文件夹，请在文件管理器中打开：%1").arg(QDir::toNativeSeparators(folder)));
}

// xdg-open, as Qt's own opener would start it, but watched: it ends with a
// failure when the desktop has no file manager, which Qt does not report.
void openWithDesktopOpener(const QString &folder)
{
    // Has no parent: one of the two handlers below frees it with deleteLater.
    auto *opener = new QProcess;
    opener->setProcessChannelMode(QProcess::ForwardedChannels);
    QObject::connect(opener, &QProcess::finished, opener, [opener, folder](int status, QProcess::ExitStatus how) {
        opener->deleteLater();
        if (how != QProcess::NormalExit || status != 0)
            tellFolderNotOpened(folder);
    });
    QObject::connect(opener, &QProcess::errorOccurred, opener, [opener, folder](QProcess::ProcessError error) {
        // Other errors, such as a crash, are followed by finished, which frees and reports; after
        // a failed start finished does not come, so that case is handled here.
        if (error != QProcess::FailedToStart)
            return;
        opener->deleteLater();
        tellFolderNotOpened(folder);
    });
    opener->start(QStringLiteral("xdg-open"), {folder});
}

} // namespace

void openFolderInFileManager(const QString &folder)
{
    if (replacement())
        replacement()(folder);
    else
        openWithDesktopOpener(folder);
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
