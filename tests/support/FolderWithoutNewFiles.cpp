#include "support/FolderWithoutNewFiles.h"

#include <QDir>
#include <QFile>
#include <fcntl.h>
#include <unistd.h>

FolderWithoutNewFiles::FolderWithoutNewFiles(const QString &folder, const QString &file)
    : m_folder(folder), m_file(file), m_folderPermissions(QFile::permissions(folder)),
      m_filePermissions(QFile::permissions(file))
{
    const auto readable = QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther;
    const auto searchable = QFile::ExeOwner | QFile::ExeGroup | QFile::ExeOther;
    const auto writable = QFile::WriteOwner | QFile::WriteGroup | QFile::WriteOther;
    QFile::setPermissions(m_folder, readable | searchable);
    QFile::setPermissions(m_file, readable | writable);
    if (geteuid() == 0) {
        constexpr uid_t Nobody = 65534;
        m_actedAsNobody = seteuid(Nobody) == 0;
    }
}

FolderWithoutNewFiles::~FolderWithoutNewFiles()
{
    if (m_actedAsNobody && seteuid(0) != 0)
        qFatal("cannot act as root again");
    QFile::setPermissions(m_folder, m_folderPermissions);
    QFile::setPermissions(m_file, m_filePermissions);
}

bool FolderWithoutNewFiles::takesNoNewFile() const
{
    const QByteArray probe = QFile::encodeName(QDir(m_folder).filePath(QStringLiteral("probe")));
    const int fd = ::open(probe.constData(), O_WRONLY | O_CREAT | O_EXCL, 0600);
    if (fd < 0)
        return true;
    ::close(fd);
    ::unlink(probe.constData());
    return false;
}
