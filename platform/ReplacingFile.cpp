#include "platform/ReplacingFile.h"

#include "platform/RegularFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QTemporaryFile>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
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

QString temporaryPattern(const QString &folder, const QString &target)
{
    QString base = QFileInfo(target).fileName();
    if (base.toUtf8().size() > MaxTemporaryBaseBytes)
        base = base.left(ShortTemporaryBase);
    return QDir(folder).filePath(base + QStringLiteral(".XXXXXX"));
}

QString shown(const QString &path) { return QDir::toNativeSeparators(path); }

// The path with its folder resolved as the system resolves it, so the same
// file always has the same name here.
QString withRealFolder(const QString &path)
{
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    const QString folder = slash <= 0 ? QStringLiteral("/") : path.left(slash);
    char real[PATH_MAX];
    if (!::realpath(QFile::encodeName(folder).constData(), real))
        return path;
    const QString realFolder = QFile::decodeName(real);
    return (realFolder.endsWith(QLatin1Char('/')) ? realFolder : realFolder + QLatin1Char('/')) + path.mid(slash + 1);
}

struct LinkEnd {
    QString file;
    QString refusal;
};

// The file a chain of links ends at. A single link may name a file still to
// be made; a longer chain that ends at nothing, or one that comes back to
// itself, names no file the user can have meant.
LinkEnd followLinks(const QString &chosen)
{
    QString path = withRealFolder(QFileInfo(chosen).absoluteFilePath());
    QSet<QString> passed;
    for (;;) {
        const QByteArray name = QFile::encodeName(path);
        struct stat status {};
        if (::lstat(name.constData(), &status) != 0) {
            if (errno == ENOENT && passed.size() > 1)
                return {path, QStringLiteral("文件“%1”是链接，它最终指向的文件“%2”不存在，无法写入！")
                                  .arg(shown(chosen), shown(path))};
            return {path, {}};
        }
        if (!S_ISLNK(status.st_mode))
            return {path, {}};
        if (passed.contains(path))
            return {path, QStringLiteral("文件“%1”是链接，它的链接绕成了一圈，没有指向任何文件，无法写入！").arg(shown(chosen))};
        passed.insert(path);
        QByteArray linked(PATH_MAX, '\0');
        const ssize_t length = ::readlink(name.constData(), linked.data(), linked.size());
        if (length <= 0 || length >= linked.size())
            return {path, {}};
        linked.truncate(length);
        // A relative link is read from the folder the link stands in.
        const QString next = QFile::decodeName(linked);
        path = withRealFolder(QDir::isAbsolutePath(next) ? next : QFileInfo(path).path() + QLatin1Char('/') + next);
    }
}

// Copies count bytes from the start of one file to the start of another.
bool copyStart(int from, int to, qint64 count)
{
    constexpr qint64 Chunk = 1 << 20;
    QByteArray buffer(Chunk, Qt::Uninitialized);
    for (qint64 done = 0; done < count;) {
        const ssize_t read = ::pread(from, buffer.data(), size_t(std::min(Chunk, count - done)), off_t(done));
        if (read < 0 && errno == EINTR)
            continue;
        if (read <= 0)
            return false;
        for (ssize_t put = 0; put < read;) {
            const ssize_t wrote = ::pwrite(to, buffer.constData() + put, size_t(read - put), off_t(done + put));
            if (wrote < 0 && errno == EINTR)
                continue;
            if (wrote <= 0)
                return false;
            put += wrote;
        }
        done += read;
    }
    return true;
}

qint64 sizeOf(int fd)
{
    struct stat status {};
    return ::fstat(fd, &status) == 0 ? qint64(status.st_size) : -1;
}

} // namespace

ReplacingFile::ReplacingFile(const QString &target) : m_target(target)
{
    const LinkEnd end = followLinks(target);
    if (QFileInfo(target).isSymLink() || !end.refusal.isEmpty())
        m_target = end.file;
    m_refusal = end.refusal;
}

ReplacingFile::~ReplacingFile()
{
    if (m_inPlace >= 0)
        ::close(m_inPlace);
}

bool ReplacingFile::open()
{
    if (!m_refusal.isEmpty())
        return false;
    // A write-protected file stays protected, though its folder would let it be replaced.
    const QByteArray target = QFile::encodeName(m_target);
    if (::access(target.constData(), F_OK) == 0 && ::access(target.constData(), W_OK) != 0)
        return false;
    m_file = std::make_unique<QTemporaryFile>(temporaryPattern(QFileInfo(m_target).path(), m_target));
    m_file->setAutoRemove(true);
    m_finished = false;
    m_written = false;
    m_overwrites = false;
    return m_file->open() || openInPlace();
}

bool ReplacingFile::openInPlace()
{
    // Read as well: its old bytes are kept until the new ones are in.
    const int target = openRegularFile(m_target, O_RDWR);
    if (target < 0)
        return false;
    m_file = std::make_unique<QTemporaryFile>(temporaryPattern(QDir::tempPath(), m_target));
    m_file->setAutoRemove(true);
    if (!m_file->open()) {
        ::close(target);
        return false;
    }
    m_inPlace = target;
    m_overwrites = true;
    return true;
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
    written = written && (m_overwrites || ::fchmod(handle, permissionsFor(m_target)) == 0);
    m_file->close();
    m_written = written && m_file->error() == QFileDevice::NoError;
    return m_written;
}

bool ReplacingFile::replace()
{
    if (!finish())
        return false;
    if (m_overwrites)
        return m_inPlace >= 0 && overwriteInPlace();
    // rename() puts the new file in the old one's place in one step.
    if (std::rename(QFile::encodeName(m_file->fileName()).constData(), QFile::encodeName(m_target).constData()) != 0)
        return false;
    m_file->setAutoRemove(false);
    return true;
}

bool ReplacingFile::overwriteInPlace()
{
    const int made = ::open(QFile::encodeName(m_file->fileName()).constData(), O_RDONLY | O_CLOEXEC);
    if (made < 0)
        return false;
    const qint64 newSize = sizeOf(made);
    const qint64 oldSize = sizeOf(m_inPlace);
    // The old bytes are kept until the new ones are all in place.
    QTemporaryFile kept(temporaryPattern(QDir::tempPath(), m_target));
    const bool keptWhole = newSize >= 0 && oldSize >= 0 && kept.open() && copyStart(m_inPlace, kept.handle(), oldSize)
                           && ::fsync(kept.handle()) == 0;
    // Room for all of the new content first, where the file system can say:
    // a full disk then refuses before a byte of the file changes.
    const bool room = keptWhole
                      && (newSize <= oldSize || ::fallocate(m_inPlace, FALLOC_FL_KEEP_SIZE, 0, off_t(newSize)) == 0
                          || errno == EOPNOTSUPP || errno == ENOSYS);
    bool replaced = room && copyStart(made, m_inPlace, newSize) && ::ftruncate(m_inPlace, off_t(newSize)) == 0
                    && ::fsync(m_inPlace) == 0;
    if (keptWhole && !replaced) {
        // Whatever was reserved or written goes; the old bytes come back.
        copyStart(kept.handle(), m_inPlace, oldSize);
        if (::ftruncate(m_inPlace, off_t(oldSize)) == 0)
            ::fsync(m_inPlace);
    }
    ::close(made);
    ::close(m_inPlace);
    m_inPlace = -1;
    return replaced;
}
