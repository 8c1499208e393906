#include "core/DataMod.h"
#include "platform/FileSystemKind.h"
#include "platform/ProgramFolder.h"
#include "support/SshfsMount.h"
#include "support/TempProgramFolder.h"
#include "support/TestDatabase.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtTest>

// A real network mount on this machine. Its own suite, so that ctest lists
// it as skipped, with the reason, where FUSE cannot mount.
class TestNetworkShare : public QObject {
    Q_OBJECT
private slots:
    // A database file reached over sshfs is refused, and nothing is written
    // beside it on the share.
    void aDatabaseOnSshfsIsRefused()
    {
        SshfsMount share;
        QVERIFY2(share.failure().isEmpty(), qPrintable(share.failure()));
        if (!share.skipReason().isEmpty())
            QSKIP(qPrintable(share.skipReason()));
        TempProgramFolder folder;
        const QString onServer = share.serverFolder() + TDemoDM::DatabaseFileName;
        createTestDatabase(onServer);
        const QByteArray before = hash(onServer);
        ProgramFolder::setPath(share.mountPoint());
        const QString path = TDemoDM::databasePath();
        QVERIFY(QFileInfo(path).isFile());
        QCOMPARE(FileSystemKind::of(path).type, QStringLiteral("fuse.sshfs"));
        TDemoDM dm;
        QVERIFY(!dm.Connect());
        QCOMPARE(dm.refusal(), TDemoDM::networkShareRefusal());
        QCOMPARE(QDir(share.serverFolder()).entryList(QDir::Files), QStringList{TDemoDM::DatabaseFileName});
        QCOMPARE(hash(onServer), before);
    }

private:
    static QByteArray hash(const QString &path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha1)
                                              : QByteArray();
    }
};

QTEST_MAIN(TestNetworkShare)
#include "tst_networkshare.moc"
