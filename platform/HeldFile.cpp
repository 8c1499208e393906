/*
 * Writes small files durably and keeps an exclusive flock on them for as long as a HeldFile owns
 * the descriptor. create writes under a ".part" name, locks and syncs the file, renames it into
 * place and syncs the folder. takeLeftBehind locks the files of a folder that no running process
 * holds and removes the unfinished ".part" ones. The lock lasts until release closes the
 * descriptor, which the destructor, moveTo and remove do; a moved-from object keeps fd -1.
 * Failures throw AppError with the system's error text.
 */
#include "platform/HeldFile.h"

#include "platform/Errors.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace {

// Marks a file still being written; takeLeftBehind removes those it can lock.
const QString PartialSuffix = QStringLiteral(".part");

QByteArray native(const QString &path) { return QFile::encodeName(path); }

[[noreturn]] void fail(const QString &what, const QString &path, int error)
{
    throw AppError(QStringLiteral("%1“%2”：%3").arg(what, QDir::toNativeSeparators(path),
                                                 QString::fromLocal8Bit(std::strerror(error))));
}

// A rename or a removal is on disk only once its folder is synced.
bool syncFolderOf(const QString &path)
{
    // fsync on the folder's own descriptor commits the name changes in it.
    const int fd = ::open(native(QFileInfo(path).absolutePath()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool synced = ::fsync(fd) == 0;
    ::close(fd);
    return synced;
}

bool writeAll(int fd, const QByteArray &bytes)
{
    qsizetype written = 0;
    while (written < bytes.size()) {
        // Short writes go on from where they stopped; EINTR is retried, and zero or another error
        // gives false.
        const ssize_t n = ::write(fd, bytes.constData() + written, size_t(bytes.size() - written));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        written += n;
    }
    return true;
}

// True while fd is still the file of that name: neither removed nor
// replaced since it was opened.
bool stillNamed(int fd, const QByteArray &path)
{
    struct stat opened{};
    struct stat named{};
    // A link count of 0 means the opened file was unlinked; a different device or inode means the
    // name now belongs to another file.
    return ::fstat(fd, &opened) == 0 && opened.st_nlink > 0 && ::stat(path.constData(), &named) == 0 &&
           opened.st_dev == named.st_dev && opened.st_ino == named.st_ino;
}

// The file opened and held, or -1 when a running process holds it or it went.
int holdUnlessHeld(const QByteArray &path)
{
    const int fd = ::open(path.constData(), O_RDWR | O_CLOEXEC);
    if (fd < 0)
        return -1;
    // LOCK_NB skips a file another process holds instead of waiting. The check after locking
    // catches a holder that removed or replaced the file just before it let go.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0 || !stillNamed(fd, path)) {
        ::close(fd);
        return -1;
    }
    return fd;
}

} // namespace

HeldFile::HeldFile(HeldFile &&other) noexcept
    : m_path(std::move(other.m_path)), m_fd(std::exchange(other.m_fd, -1))
{
}

HeldFile &HeldFile::operator=(HeldFile &&other) noexcept
{
    // Without this guard, release would close the descriptor that is being kept.
    if (this != &other) {
        release();
        m_path = std::move(other.m_path);
        m_fd = std::exchange(other.m_fd, -1);
    }
    return *this;
}

HeldFile::~HeldFile() { release(); }

void HeldFile::release()
{
    if (m_fd >= 0)
        ::close(std::exchange(m_fd, -1));
}

HeldFile HeldFile::create(const QString &path, const QByteArray &content)
{
    const QByteArray partial = native(path + PartialSuffix);
    const QByteArray named = native(path);
    // O_TRUNC overwrites a partial file left from an earlier attempt.
    const int fd = ::open(partial.constData(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        fail(QStringLiteral("无法写入文件"), path, errno);
    // Owned from here, so the fail below closes the descriptor through the destructor.
    HeldFile held(path, fd);
    // Held before it has its name: a process looking for files left behind
    // never finds it free.
    const bool written = ::flock(fd, LOCK_EX) == 0 && writeAll(fd, content) && ::fsync(fd) == 0 &&
                         ::rename(partial.constData(), named.constData()) == 0 && syncFolderOf(path);
    if (!written) {
        // Copied before the unlinks can change errno. Both names are removed because the failure
        // may come before or after the rename.
        const int error = errno;
        ::unlink(partial.constData());
        ::unlink(named.constData());
        fail(QStringLiteral("无法写入文件"), path, error);
    }
    return held;
}

std::vector<HeldFile> HeldFile::takeLeftBehind(const QString &folder, const QString &suffix)
{
    std::vector<HeldFile> taken;
    const QDir dir(folder);
    const QStringList names =
        dir.entryList({QLatin1Char('*') + suffix, QLatin1Char('*') + suffix + PartialSuffix}, QDir::Files, QDir::Name);
    for (const QString &name : names) {
        const QString path = dir.filePath(name);
        const int fd = holdUnlessHeld(native(path));
        if (fd < 0)
            continue;
        HeldFile file(path, fd);
        if (name.endsWith(PartialSuffix)) {
            ::unlink(native(path).constData());
            continue;
        }
        taken.push_back(std::move(file));
    }
    return taken;
}

QByteArray HeldFile::content(qsizetype limit) const
{
    QByteArray bytes;
    char buffer[4096];
    off_t offset = 0;
    // Stops only once the data passes limit, so the result may exceed it by up to one buffer. With
    // limit 10 and a 5000-byte file, the first read brings 4096 bytes and the loop ends there.
    while (bytes.size() <= limit) {
        const ssize_t n = ::pread(m_fd, buffer, sizeof buffer, offset);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            fail(QStringLiteral("无法读取文件"), m_path, errno);
        if (n == 0)
            break;
        bytes.append(buffer, n);
        offset += n;
    }
    return bytes;
}

void HeldFile::empty()
{
    if (m_fd < 0)
        return;
    int result = 0;
    do
        result = ::ftruncate(m_fd, 0);
    while (result != 0 && errno == EINTR);
    if (result != 0 || ::fsync(m_fd) != 0)
        fail(QStringLiteral("无法写入文件"), m_path, errno);
}

void HeldFile::moveTo(const QString &path)
{
    if (m_fd < 0)
        return;
    if (::rename(native(m_path).constData(), native(path).constData()) != 0 || !syncFolderOf(path))
        fail(QStringLiteral("无法改名文件"), m_path, errno);
    // Set before release, so path() reports the new name afterwards.
    m_path = path;
    release();
}

void HeldFile::remove()
{
    if (m_fd < 0)
        return;
    // A file that is already gone counts as removed, but the folder is still synced.
    if ((::unlink(native(m_path).constData()) != 0 && errno != ENOENT) || !syncFolderOf(m_path))
        fail(QStringLiteral("无法删除文件"), m_path, errno);
    release();
}
