#include "support/ReadOnlyFile.h"

#include <QFile>
#include <QFileInfo>
#include <unistd.h>

ReadOnlyFile::ReadOnlyFile(const QString &path) : m_path(path)
{
    if (m_path.isEmpty())
        return;
    m_permissions = QFile::permissions(m_path);
    QFile::setPermissions(m_path, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
    if (geteuid() == 0) {
        const QString folder = QFileInfo(m_path).absolutePath();
        m_folderPermissions = QFile::permissions(folder);
        QFile::setPermissions(folder, QFileDevice::Permissions(0x7777));
        constexpr uid_t Nobody = 65534;
        m_actedAsNobody = seteuid(Nobody) == 0;
    }
}

ReadOnlyFile::~ReadOnlyFile()
{
    if (m_path.isEmpty())
        return;
    if (m_actedAsNobody && seteuid(0) != 0)
        qFatal("cannot act as root again");
    if (m_folderPermissions)
        QFile::setPermissions(QFileInfo(m_path).absolutePath(), m_folderPermissions);
    QFile::setPermissions(m_path, m_permissions);
}
