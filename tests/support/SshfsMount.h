#pragma once
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

// A folder of this machine reached over sshfs through an sshd of its own on
// the loopback address: a real network mount of the kind a shop may use.
// It needs sshfs, sshd, ssh-keygen, fusermount and FUSE; where one is
// missing, skipReason() says which and nothing is mounted.
class SshfsMount {
public:
    SshfsMount();
    ~SshfsMount();
    SshfsMount(const SshfsMount &) = delete;
    SshfsMount &operator=(const SshfsMount &) = delete;

    // Empty once mounted.
    QString skipReason() const { return m_skipReason; }
    // The folder as the server keeps it, and the same folder through the
    // mount; both end with "/".
    QString serverFolder() const;
    QString mountPoint() const;

private:
    bool startServer(const QString &sshd, const QString &keygen);
    bool mount(const QString &sshfs);

    QTemporaryDir m_dir;
    QProcess m_server;
    QString m_unmount;
    int m_port = 0;
    bool m_mounted = false;
    QString m_skipReason;
};
