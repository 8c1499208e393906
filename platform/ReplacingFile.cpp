#include "platform/ReplacingFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>
#include <cstdio>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A name takes 255 bytes; the temporary one adds seven to the target's.
constexpr qsizetype MaxTemporaryBaseBytes = 240;
constexpr qsizetype ShortTemporaryBase = 60;

// The process's file creation mask, read without changing it (changing it
// for a moment would race with other threads creating files).
mode_t creationMask()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (status.open(QIODevice::ReadOnly)) {
        for (QByteArray line = status.readLine(); !line.isEmpty(); line = status.readLine()) {
            if (!line.startsWith("Umask:"))
                continue;
            bool ok = false;
            const uint mask = line.mid(6).trimmed().toUInt(&ok, 8);
            if (ok)
                return mode_t(mask);
        }
    }
    return 022;
}

// The permissions the new file takes: the old file's, or those a newly created file gets.
mode_t permissionsFor(const QString &target)
{
    struct stat old {};
    if (::stat(QFile::encodeName(target).constData(), &old) == 0)
        return old.st_mode & 07777;
    return 0666 & ~creationMask();
}

QString temporaryPattern(const QString &target)
{
    const QFileInfo info(target);
    QString base = info.fileName();
    if (base.toUtf8().size() > MaxTemporaryBaseBytes)
        base = base.left(ShortTemporaryBase);
    return info.dir().filePath(base + QStringLiteral(".XXXXXX"));
}

} // namespace

ReplacingFile::ReplacingFile(const QString &target) : m_target(target)
{
    const QFileInfo info(target);
    if (info.isSymLink())
        m_target = info.symLinkTarget();
}

ReplacingFile::~ReplacingFile() = default;

bool ReplacingFile::open()
{
    // A write-protected file stays protected, though its folder would let it be replaced.
    const QByteArray target = QFile::encodeName(m_target);
    if (::access(target.constData(), F_OK) == 0 && ::access(target.constData(), W_OK) != 0)
        return false;
    m_file = std::make_unique<QTemporaryFile>(temporaryPattern(m_target));
    m_file->setAutoRemove(true);
    m_finished = false;
    m_written = false;
    return m_file->open();
}

QIODevice &ReplacingFile::device() { return *m_file; }

bool ReplacingFile::finish()
{
    if (m_finished || !m_file || !m_file->isOpen())
        return m_written;
    m_finished = true;
    // Nothing is known to be written until the disk has it: a full disk may
    // only say so now.
    bool written = m_file->flush() && m_file->error() == QFileDevice::NoError;
    const int handle = m_file->handle();
    written = written && ::fsync(handle) == 0;
    written = written && ::fchmod(handle, permissionsFor(m_target)) == 0;
    m_file->close();
    m_written = written && m_file->error() == QFileDevice::NoError;
    return m_written;
}

bool ReplacingFile::replace()
{
    if (!finish())
        return false;
    // rename() puts the new file in the old one's place in one step.
    if (std::rename(QFile::encodeName(m_file->fileName()).constData(), QFile::encodeName(m_target).constData()) != 0)
        return false;
    m_file->setAutoRemove(false);
    return true;
}
