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
// the disk, and the pages it frees are not overwritten with zeros, since the
// statement replacing them fills them again. A power cut may take such a
// commit back, never damage the file; whoever must be sure of it calls
// syncWriteAheadLog() once the lock is let go.
class ShortLockWrites {
public:
    ShortLockWrites();

private:
    ConnectionPragma m_unsynced;
    ConnectionPragma m_unzeroed;
};
