#include "support/SshfsMount.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTcpServer>

#include <cerrno>
#include <cstring>
#include <pwd.h>
#include <sys/stat.h>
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

// The user sshd lets in: the one running the test.
QString userName()
{
    const passwd *entry = ::getpwuid(::getuid());
    return entry ? QString::fromLocal8Bit(entry->pw_name) : QStringLiteral("root");
}

// Also where sshd lives, outside an ordinary user's search path.
QString findTool(const QString &name)
{
    const QString found = QStandardPaths::findExecutable(name);
    return found.isEmpty()
               ? QStandardPaths::findExecutable(name, {QStringLiteral("/usr/sbin"), QStringLiteral("/sbin")})
               : found;
}

int freeLoopbackPort()
{
    QTcpServer probe;
    return probe.listen(QHostAddress::LocalHost) ? probe.serverPort() : 0;
}

} // namespace

SshfsMount::SshfsMount()
{
    const QString sshd = findTool(QStringLiteral("sshd"));
    const QString keygen = findTool(QStringLiteral("ssh-keygen"));
    const QString sshfs = findTool(QStringLiteral("sshfs"));
    m_unmount = findTool(QStringLiteral("fusermount3"));
    if (m_unmount.isEmpty())
        m_unmount = findTool(QStringLiteral("fusermount"));
    const std::pair<QString, const char *> tools[] = {
        {sshfs, "sshfs"}, {sshd, "sshd"}, {keygen, "ssh-keygen"}, {m_unmount, "fusermount"}};
    for (const auto &[path, name] : tools) {
        if (path.isEmpty()) {
            m_skipReason = QString::fromLatin1(name) + QStringLiteral(" is not installed (scripts/setup.sh installs it)");
            return;
        }
    }
    if (::access("/dev/fuse", R_OK | W_OK) != 0) {
        m_skipReason = QStringLiteral("FUSE is not available here (/dev/fuse)");
        return;
    }
    // sshd refuses to start without its privilege-separation folder, which
    // the system makes only when it starts the service itself.
    const QString privilegeSeparation = QStringLiteral("/run/sshd");
    if (!QFileInfo(privilegeSeparation).isDir() &&
        ::mkdir(QFile::encodeName(privilegeSeparation).constData(), 0755) != 0 &&
        !QFileInfo(privilegeSeparation).isDir()) {
        m_skipReason = QStringLiteral("sshd cannot start: /run/sshd is missing and could not be made (%1)")
                           .arg(QString::fromLocal8Bit(std::strerror(errno)));
        return;
    }
    if (!m_dir.isValid() || !QDir(m_dir.path()).mkdir(QStringLiteral("server")) ||
        !QDir(m_dir.path()).mkdir(QStringLiteral("mount"))) {
        m_skipReason = QStringLiteral("no temporary folder");
        return;
    }
    if (startServer(sshd, keygen))
        mount(sshfs);
}

SshfsMount::~SshfsMount()
{
    if (m_mounted)
        runTool(m_unmount, {QStringLiteral("-u"), QDir::cleanPath(mountPoint())});
    if (m_server.state() != QProcess::NotRunning) {
        m_server.terminate();
        if (!m_server.waitForFinished(StepTimeoutMs))
            m_server.kill();
    }
}

QString SshfsMount::serverFolder() const { return m_dir.filePath(QStringLiteral("server")) + QLatin1Char('/'); }

QString SshfsMount::mountPoint() const { return m_dir.filePath(QStringLiteral("mount")) + QLatin1Char('/'); }

bool SshfsMount::startServer(const QString &sshd, const QString &keygen)
{
    const QString hostKey = m_dir.filePath(QStringLiteral("host_key"));
    const QString userKey = m_dir.filePath(QStringLiteral("user_key"));
    for (const QString &key : {hostKey, userKey}) {
        QString output;
        if (!runTool(keygen, {"-q", "-t", "ed25519", "-N", "", "-f", key}, &output)) {
            m_skipReason = QStringLiteral("ssh-keygen failed: ") + output;
            return false;
        }
    }
    const QString authorized = m_dir.filePath(QStringLiteral("authorized_keys"));
    QFile::copy(userKey + QStringLiteral(".pub"), authorized);
    m_port = freeLoopbackPort();
    const QString configPath = m_dir.filePath(QStringLiteral("sshd_config"));
    QFile config(configPath);
    if (m_port == 0 || !config.open(QIODevice::WriteOnly)) {
        m_skipReason = QStringLiteral("no loopback port for sshd");
        return false;
    }
    config.write(QStringLiteral("Port %1\nListenAddress 127.0.0.1\nHostKey %2\nAuthorizedKeysFile %3\n"
                                "PidFile %4\nUsePAM no\nStrictModes no\nPasswordAuthentication no\n"
                                "Subsystem sftp internal-sftp\n")
                     .arg(m_port)
                     .arg(hostKey, authorized, m_dir.filePath(QStringLiteral("sshd.pid")))
                     .toUtf8());
    config.close();
    m_server.setProcessChannelMode(QProcess::MergedChannels);
    m_server.start(sshd, {QStringLiteral("-D"), QStringLiteral("-e"), QStringLiteral("-f"), configPath});
    QByteArray said;
    const QDeadlineTimer deadline(StepTimeoutMs);
    while (!said.contains("Server listening")) {
        if (deadline.hasExpired() || !m_server.waitForReadyRead(int(deadline.remainingTime()))) {
            m_skipReason = QStringLiteral("sshd did not start: ") + QString::fromLocal8Bit(said + m_server.readAll());
            return false;
        }
        said += m_server.readAll();
    }
    return true;
}

bool SshfsMount::mount(const QString &sshfs)
{
    const QString options = QStringLiteral("IdentityFile=%1,StrictHostKeyChecking=no,UserKnownHostsFile=/dev/null,"
                                           "BatchMode=yes,LogLevel=ERROR")
                                .arg(m_dir.filePath(QStringLiteral("user_key")));
    QString output;
    // sshfs returns once the folder is mounted and goes on in the background.
    const bool ran = runTool(sshfs,
                             {QStringLiteral("-p"), QString::number(m_port), QStringLiteral("-o"), options,
                              QStringLiteral("%1@127.0.0.1:%2").arg(userName(), QDir::cleanPath(serverFolder())),
                              QDir::cleanPath(mountPoint())},
                             &output);
    m_mounted = ran;
    if (!ran)
        m_skipReason = QStringLiteral("sshfs could not mount: ") + output;
    return ran;
}
