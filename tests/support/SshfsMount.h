#pragma once
#include <QString>
#include <QTemporaryDir>

// A folder of this machine reached over sshfs: a real network mount of the
// kind a shop may use. sshfs talks SFTP to an sftp-server it starts itself
// through a pipe, so no ssh server runs and nothing listens on the network.
// failure() names a tool that is missing or does not work; skipReason() says
// why FUSE cannot mount here (no FUSE device, no permission to mount). Where
// either is set, nothing is mounted.
class SshfsMount {
public:
    SshfsMount();
    ~SshfsMount();
    SshfsMount(const SshfsMount &) = delete;
    SshfsMount &operator=(const SshfsMount &) = delete;

    // Both empty once mounted.
    QString failure() const { return m_failure; }
    QString skipReason() const { return m_skipReason; }
    // The folder as the server keeps it, and the same folder through the
    // mount; both end with "/".
    QString serverFolder() const;
    QString mountPoint() const;

private:
    void mount(const QString &sshfs, const QString &sftpServer);

    QTemporaryDir m_dir;
    QString m_unmount;
    bool m_mounted = false;
    QString m_failure;
    QString m_skipReason;
};
