#pragma once
#include <QByteArray>
#include <QString>

#include <functional>

// Which file system a file lies on. SQLite's write-ahead log needs memory
// shared between the programs on one computer, which a network file system
// does not give: two computers on one such file can damage it.
namespace FileSystemKind {

// The file system as the kernel names it: its magic number (statfs) and its
// type in the mount table ("nfs4", "cifs", "fuse.sshfs", ...).
struct Mount {
    qint64 magic = 0;
    QString type;
};

// True for NFS, SMB/CIFS, 9p, AFS, Ceph and the like, and for FUSE file
// systems that reach another computer (sshfs, rclone, glusterfs, ...).
bool isNetwork(const Mount &mount);

// The file system of the existing file at path.
Mount of(const QString &path);

// The type of the mount holding path in a mount table of the form of
// /proc/self/mountinfo: the longest mount point that holds the path with its
// symbolic links resolved, the one mounted last where several share it.
// Empty when no line holds it.
QString typeInMountTable(const QByteArray &mountinfo, const QString &path);

// This process's mount table, read to its end.
QByteArray mountTable();

// True when the file at path lies on a network file system.
bool onNetworkShare(const QString &path);

// Tests answer for every path instead of the kernel; an empty function
// restores the kernel's answer.
void setProbeForTests(std::function<Mount(const QString &)> probe);

} // namespace FileSystemKind
