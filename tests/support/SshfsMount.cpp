#include "support/SshfsMount.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>
#include <utility>

namespace {

constexpr int StepTimeoutMs = 30000;

bool runTool(const QString &program, const QStringList &arguments, QString *output = nullptr)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    const bool ended = process.waitForFinished(StepTimeoutMs);
    if (output)
        *output = QString::fromLocal8Bit(process.readAll()).trimmed();
    return ended && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

// The SFTP server lives outside every search path.
QString findSftpServer()
{
    for (const char *path : {"/usr/lib/openssh/sftp-server", "/usr/libexec/openssh/sftp-server",
                             "/usr/libexec/sftp-server"}) {
        const QFileInfo server(QString::fromLatin1(path));
        if (server.isFile() && server.isExecutable())
            return server.filePath();
    }
    return {};
}

// Why this process cannot use FUSE at all; empty when it can.
QString fuseUnavailable()
{
    const int device = ::open("/dev/fuse", O_RDWR | O_CLOEXEC);
    if (device < 0)
        return QStringLiteral("FUSE is not available here (/dev/fuse: %1)")
            .arg(QString::fromLocal8Bit(std::strerror(errno)));
    ::close(device);
    return {};
}

} // namespace

SshfsMount::SshfsMount()
{
    const QString sshfs = QStandardPaths::findExecutable(QStringLiteral("sshfs"));
    const QString sftpServer = findSftpServer();
    m_unmount = QStandardPaths::findExecutable(QStringLiteral("fusermount3"));
    const std::pair<QString, const char *> tools[] = {
        {sshfs, "sshfs (package sshfs)"},
        {sftpServer, "sftp-server (package openssh-sftp-server)"},
        {m_unmount, "fusermount3 (package fuse3)"}};
    for (const auto &[path, name] : tools) {
        if (path.isEmpty()) {
            m_failure = QString::fromLatin1(name) + QStringLiteral(" is not installed (scripts/setup.sh --tests installs it)");
            return;
        }
    }
    m_skipReason = fuseUnavailable();
    if (!m_skipReason.isEmpty())
        return;
    if (!m_dir.isValid() || !QDir(m_dir.path()).mkdir(QStringLiteral("server")) ||
        !QDir(m_dir.path()).mkdir(QStringLiteral("mount"))) {
        m_failure = QStringLiteral("no temporary folder");
        return;
    }
    mount(sshfs, sftpServer);
}

SshfsMount::~SshfsMount()
{
    if (m_mounted)
        runTool(m_unmount, {QStringLiteral("-u"), QDir::cleanPath(mountPoint())});
}

QString SshfsMount::serverFolder() const { return m_dir.filePath(QStringLiteral("server")) + QLatin1Char('/'); }

QString SshfsMount::mountPoint() const { return m_dir.filePath(QStringLiteral("mount")) + QLatin1Char('/'); }

void SshfsMount::mount(const QString &sshfs, const QString &sftpServer)
{
    // sshfs runs its "ssh command" with ssh's options and the host after it;
    // this one ignores them and serves SFTP on the pipe sshfs gave it. Run
    // through sh, so that a temporary folder mounted noexec does not matter.
    const QString server = m_dir.filePath(QStringLiteral("sftp.sh"));
    QFile script(server);
    if (!script.open(QIODevice::WriteOnly) ||
        script.write(QStringLiteral("exec '%1'\n").arg(sftpServer).toUtf8()) < 0) {
        m_failure = QStringLiteral("cannot write ") + server;
        return;
    }
    script.close();
    QString output;
    // sshfs returns once the folder is mounted and goes on in the background.
    m_mounted = runTool(sshfs,
                        {QStringLiteral("-o"), QStringLiteral("ssh_command=/bin/sh ") + server,
                         QStringLiteral("localhost:") + QDir::cleanPath(serverFolder()),
                         QDir::cleanPath(mountPoint())},
                        &output);
    if (m_mounted)
        return;
    // libfuse and fusermount say so first when the kernel or a container
    // refuses the mount itself.
    if (output.startsWith(QLatin1String("fuse")))
        m_skipReason = QStringLiteral("FUSE cannot mount here: ") + output;
    else
        m_failure = QStringLiteral("sshfs could not mount: ") + output;
}
