#include "platform/FileSystemKind.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <sys/vfs.h>

namespace FileSystemKind {
namespace {

std::function<Mount(const QString &)> testProbe;

// Magic numbers of the kernel's network file systems (linux/magic.h and the
// file systems' own sources).
constexpr qint64 NetworkMagics[] = {
    0x6969,     // NFS
    0x517B,     // SMB
    0xFF534D42, // CIFS
    0xFE534D42, // SMB2
    0x01021997, // 9p
    0x5346414F, // AFS (OpenAFS)
    0x6B414653, // AFS (kernel)
    0x73757245, // Coda
    0x564C,     // NCP
    0x00C36400, // Ceph
    0x0BD00BD0, // Lustre
};

// Mount-table types that reach another computer, kernel or FUSE.
const QStringList NetworkTypes = {
    QStringLiteral("nfs"),           QStringLiteral("nfs4"),           QStringLiteral("cifs"),
    QStringLiteral("smb3"),          QStringLiteral("smbfs"),          QStringLiteral("9p"),
    QStringLiteral("afs"),           QStringLiteral("ceph"),           QStringLiteral("coda"),
    QStringLiteral("ncpfs"),         QStringLiteral("lustre"),         QStringLiteral("davfs"),
    QStringLiteral("glusterfs"),     QStringLiteral("fuse.glusterfs"), QStringLiteral("fuse.sshfs"),
    QStringLiteral("fuse.rclone"),   QStringLiteral("fuse.s3fs"),      QStringLiteral("fuse.gvfsd-fuse"),
    QStringLiteral("fuse.curlftpfs"), QStringLiteral("fuse.smbnetfs"), QStringLiteral("fuse.ceph-fuse"),
    QStringLiteral("fuse.davfs"),
};

// A mount point of the mount table with its "\040"-style escapes undone.
QString unescaped(const QByteArray &field)
{
    QByteArray out;
    for (qsizetype i = 0; i < field.size(); ++i) {
        if (field.at(i) == '\\' && i + 3 < field.size()) {
            out.append(char(field.mid(i + 1, 3).toInt(nullptr, 8)));
            i += 3;
        } else {
            out.append(field.at(i));
        }
    }
    return QString::fromUtf8(out);
}

bool holds(const QString &mountPoint, const QString &path)
{
    return mountPoint == QLatin1String("/") || path == mountPoint ||
           path.startsWith(mountPoint + QLatin1Char('/'));
}

// The path as the mount table names it: absolute, symbolic links resolved.
QString resolved(const QString &path)
{
    const QFileInfo info(path);
    const QString canonical = info.canonicalFilePath();
    return canonical.isEmpty() ? QDir::cleanPath(info.absoluteFilePath()) : canonical;
}

} // namespace

QString typeInMountTable(const QByteArray &mountinfo, const QString &path)
{
    const QString file = resolved(path);
    QString type;
    qsizetype longest = -1;
    for (const QByteArray &line : mountinfo.split('\n')) {
        // id parent major:minor root mount-point options [optional...] - type source super-options
        const QList<QByteArray> fields = line.trimmed().split(' ');
        const qsizetype dash = fields.indexOf("-", 6);
        if (dash < 0 || dash + 1 >= fields.size())
            continue;
        const QString point = unescaped(fields.at(4));
        // A later line with the same mount point was mounted over the earlier one.
        if (holds(point, file) && point.size() >= longest) {
            longest = point.size();
            type = QString::fromUtf8(fields.at(dash + 1));
        }
    }
    return type;
}

QByteArray mountTable()
{
    QFile table(QStringLiteral("/proc/self/mountinfo"));
    if (!table.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return {};
    // Files under /proc report a size of 0: read until a read gives nothing.
    QByteArray text;
    char chunk[16384];
    qint64 got;
    while ((got = table.read(chunk, sizeof chunk)) > 0)
        text.append(chunk, got);
    return text;
}

bool isNetwork(const Mount &mount)
{
    for (qint64 magic : NetworkMagics)
        if (mount.magic == magic)
            return true;
    if (NetworkTypes.contains(mount.type))
        return true;
    // Any other FUSE file system is taken as local (ntfs-3g, exfat, ...).
    return false;
}

Mount of(const QString &path)
{
    if (testProbe)
        return testProbe(path);
    Mount mount;
    struct statfs info {};
    if (::statfs(QFile::encodeName(path).constData(), &info) == 0)
        mount.magic = qint64(static_cast<unsigned long>(info.f_type) & 0xFFFFFFFFul);
    mount.type = typeInMountTable(mountTable(), path);
    return mount;
}

bool onNetworkShare(const QString &path) { return isNetwork(of(path)); }

void setProbeForTests(std::function<Mount(const QString &)> probe) { testProbe = std::move(probe); }

} // namespace FileSystemKind
