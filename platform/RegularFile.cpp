/*
 * Opens with O_NONBLOCK so a FIFO never blocks, then keeps the descriptor only when fstat shows a
 * regular file.
 */
#include "platform/RegularFile.h"

#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

int openRegularFile(const QString &path, int access, qint64 *size)
{
    const int fd = ::open(QFile::encodeName(path).constData(), access | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return -1;
    struct stat status {};
    // Any other kind is closed here, so a refusal leaves no open descriptor.
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        ::close(fd);
        return -1;
    }
    if (size)
        *size = qint64(status.st_size);
    return fd;
}
