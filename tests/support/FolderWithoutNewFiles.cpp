/*
 * The named file is made writable by all before the folder is closed. Members are destroyed in
 * reverse, so the folder reopens, with root back, before the file's permissions return.
 */
#include "support/FolderWithoutNewFiles.h"

#include <QDir>
#include <QFile>
#include <fcntl.h>
#include <unistd.h>

FolderWithoutNewFiles::WritableByAll::WritableByAll(const QString &file)
    : m_file(file), m_permissions(QFile::permissions(file))
{
    QFile::setPermissions(m_file, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther | QFile::WriteOwner |
                                      QFile::WriteGroup | QFile::WriteOther);
}

FolderWithoutNewFiles::WritableByAll::~WritableByAll() { QFile::setPermissions(m_file, m_permissions); }

FolderWithoutNewFiles::FolderWithoutNewFiles(const QString &folder, const QString &file)
    : m_folderPath(folder), m_file(file), m_folder(folder)
{
}

bool FolderWithoutNewFiles::takesNoNewFile() const
{
    const QByteArray probe = QFile::encodeName(QDir(m_folderPath).filePath(QStringLiteral("probe")));
    // O_CREAT with O_EXCL creates the probe only if absent; any failure counts as closed, and a
    // created probe is removed again.
    const int fd = ::open(probe.constData(), O_WRONLY | O_CREAT | O_EXCL, 0600);
    if (fd < 0)
        return true;
    ::close(fd);
    ::unlink(probe.constData());
    return false;
}
