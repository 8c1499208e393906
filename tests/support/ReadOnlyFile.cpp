/*
 * Makes a file or folder unwritable for this process while an object lives. As root, which
 * permissions do not stop, the effective uid switches to the one named Nobody and switches back
 * before the permissions are restored.
 */
#include "support/ReadOnlyFile.h"

#include <QFile>
#include <QFileInfo>
#include <unistd.h>

namespace {

// Root writes anywhere: it must act as somebody the permissions stop.
bool actAsNobodyWhenRoot()
{
    constexpr uid_t Nobody = 65534;
    // True only when the switch happened, so the destructor switches back only then.
    return geteuid() == 0 && seteuid(Nobody) == 0;
}

void actAsRootAgain(bool actedAsNobody)
{
    if (actedAsNobody && seteuid(0) != 0)
        qFatal("cannot act as root again");
}

constexpr QFileDevice::Permissions ReadableByAll =
    QFile::ReadOwner | QFile::ReadUser | QFile::ReadGroup | QFile::ReadOther;

} // namespace

ReadOnlyFile::ReadOnlyFile(const QString &path) : m_path(path)
{
    if (m_path.isEmpty())
        return;
    m_permissions = QFile::permissions(m_path);
    QFile::setPermissions(m_path, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
    if (geteuid() == 0) {
        const QString folder = QFileInfo(m_path).absolutePath();
        m_folderPermissions = QFile::permissions(folder);
        // 0x7777 sets every read, write and execute flag of QFileDevice, so the switched uid can
        // still reach the folder.
        QFile::setPermissions(folder, QFileDevice::Permissions(0x7777));
        m_actedAsNobody = actAsNobodyWhenRoot();
    }
}

ReadOnlyFile::~ReadOnlyFile()
{
    if (m_path.isEmpty())
        return;
    // Root is taken back first, so permissions are restored with the rights they were changed
    // with.
    actAsRootAgain(m_actedAsNobody);
    if (m_folderPermissions)
        QFile::setPermissions(QFileInfo(m_path).absolutePath(), m_folderPermissions);
    QFile::setPermissions(m_path, m_permissions);
}

ReadOnlyFolder::ReadOnlyFolder(const QString &folder) : m_folder(folder), m_permissions(QFile::permissions(folder))
{
    // Read and execute without write: the folder can be listed and entered, but no entry added,
    // renamed or removed.
    QFile::setPermissions(m_folder, ReadableByAll | QFile::ExeOwner | QFile::ExeUser | QFile::ExeGroup |
                                        QFile::ExeOther);
    m_actedAsNobody = actAsNobodyWhenRoot();
}

ReadOnlyFolder::~ReadOnlyFolder()
{
    actAsRootAgain(m_actedAsNobody);
    QFile::setPermissions(m_folder, m_permissions);
}
