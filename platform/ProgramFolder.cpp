/*
 * Answers the program folder and the executable's name from the running application, unless a
 * setter has stored an override in the file-level strings that every caller shares.
 */
#include "platform/ProgramFolder.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace {
QString folderOverride;
QString nameOverride;

QString withSeparator(QString folder)
{
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return folder;
}
} // namespace

QString ProgramFolder::path()
{
    if (!folderOverride.isEmpty())
        return folderOverride;
    return withSeparator(QCoreApplication::applicationDirPath());
}

void ProgramFolder::setPath(const QString &folder)
{
    // An empty folder clears the override, and the executable's folder answers again.
    folderOverride = folder.isEmpty() ? QString() : withSeparator(folder);
}

QString ProgramFolder::programName()
{
    if (!nameOverride.isEmpty())
        return nameOverride;
    return QFileInfo(QCoreApplication::applicationFilePath()).fileName();
}

void ProgramFolder::setProgramName(const QString &name) { nameOverride = name; }
