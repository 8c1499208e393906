/*
 * Mounts a 1 MB tmpfs on a fresh temporary folder in the constructor, and on failure keeps the
 * errno text in m_reason. fill() then writes a file until no byte is left, and makeReadOnly()
 * remounts the same folder read-only; both act on the mount made in the constructor. The
 * destructor detaches the mount only when it was made.
 */
#include "support/SmallMount.h"

#include <QFile>
#include <cerrno>
#include <cstring>
#include <sys/mount.h>

namespace {
const char *const FileSystem = "tmpfs";
const char *const Size = "size=1m";
} // namespace

SmallMount::SmallMount()
{
    const QByteArray where = QFile::encodeName(m_dir.path());
    // The string "tmpfs" is both source and type; mount returns 0 on success, and errno is read
    // right away, before anything else can change it.
    m_mounted = ::mount(FileSystem, where.constData(), FileSystem, 0, Size) == 0;
    if (!m_mounted)
        m_reason = QStringLiteral("mounting a 1 MB tmpfs on %1 failed (%2); it needs root")
                       .arg(m_dir.path(), QString::fromLocal8Bit(std::strerror(errno)));
}

SmallMount::~SmallMount()
{
    // Lazily, should a file on it still be open.
    if (m_mounted)
        ::umount2(QFile::encodeName(m_dir.path()).constData(), MNT_DETACH);
}

bool SmallMount::fill()
{
    QFile filling(file(QStringLiteral("filling")));
    if (!filling.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return false;
    const QByteArray block(4096, 'x');
    // Whole 4 KB blocks go first; the unbuffered file makes each short write show at once, and the
    // single-byte loop then takes the bytes a whole block no longer fits.
    while (filling.write(block) == block.size()) {
    }
    // The last page may take a few bytes more.
    while (filling.write("x", 1) == 1) {
    }
    return true;
}

bool SmallMount::makeReadOnly()
{
    // MS_REMOUNT changes the flags of the existing mount in place, keeping the same 1 MB size.
    return ::mount(FileSystem, QFile::encodeName(m_dir.path()).constData(), FileSystem, MS_REMOUNT | MS_RDONLY,
                   Size) == 0;
}
