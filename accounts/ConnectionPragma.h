#pragma once
#include <QString>

// A pragma of democnn set for the object's life; its value before comes
// back with the object, after a failure too.
class ConnectionPragma {
public:
    ConnectionPragma(const QString &name, const QString &value);
    ~ConnectionPragma();
    ConnectionPragma(const ConnectionPragma &) = delete;
    ConnectionPragma &operator=(const ConnectionPragma &) = delete;

private:
    QString m_name;
    QString m_previous;
};

// While one lives, a write transaction of democnn that replaces a whole
// statement lets the other program in sooner: its commit does not wait for
// the disk. A power cut may take such a commit back, never damage the file;
// whoever must be sure of it calls syncWriteAheadLog() once the lock is let
// go. The pages it frees are overwritten with zeros as by every other write:
// the statements are customers' purchases.
class ShortLockWrites {
public:
    ShortLockWrites();

private:
    ConnectionPragma m_unsynced;
};

// After a write transaction of democnn that deleted statement rows: the
// freed pages are zeros in the file, but the write-ahead log still holds
// them as earlier commits wrote them, so it is copied in and emptied. The
// other program waits for that a moment at most; a log it uses longer keeps
// them until the next statement write.
void forgetDeletedRows();
