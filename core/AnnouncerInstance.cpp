#include "core/AnnouncerInstance.h"

#include "platform/ProgramFolder.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QLocalSocket>
#include <QThread>

namespace {

QString lockFilePath() { return QDir::temp().filePath(AnnouncerInstance::serverName() + QStringLiteral(".lock")); }

} // namespace

AnnouncerInstance::AnnouncerInstance() : m_lock(lockFilePath())
{
    // Held for a whole run: only a holder that no longer runs makes it stale.
    m_lock.setStaleLockTime(0);
}

bool AnnouncerInstance::claimFolder() { return m_lock.tryLock(0); }

bool AnnouncerInstance::notifyRunning(int timeoutMs)
{
    const QDeadlineTimer deadline(timeoutMs);
    QLocalSocket socket;
    // The running one may still be on its way to listening.
    for (;;) {
        socket.connectToServer(serverName());
        if (socket.waitForConnected(int(std::max<qint64>(1, deadline.remainingTime()))))
            break;
        if (deadline.hasExpired())
            return false;
        QThread::msleep(50);
    }
    socket.write(RunningMessage);
    if (!socket.waitForBytesWritten(int(std::max<qint64>(1, deadline.remainingTime()))))
        return false;
    // The running one hangs up once it has read the message.
    return socket.state() == QLocalSocket::UnconnectedState ||
           socket.waitForDisconnected(int(std::max<qint64>(1, deadline.remainingTime())));
}

QString AnnouncerInstance::serverName()
{
    QString folder = QFileInfo(ProgramFolder::path()).canonicalFilePath();
    if (folder.isEmpty())
        folder = ProgramFolder::path();
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    const QByteArray folderKey = QCryptographicHash::hash(folder.toUtf8(), QCryptographicHash::Sha1).toHex().left(16);
    return QStringLiteral("kqr-announcer-") + QString::fromLatin1(folderKey);
}
